// setup/steps.hpp: the step routines the task drivers (app/) call, the DATE record writer DATINF, and the
// data the steps share.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/record_words.hpp"
#include "setup/run_parameters.hpp"

namespace setup {

/// KDSUPL: superelement reference numbers shared by the set-up, the search and the transfer.
using SuperelementList = std::array<std::int32_t, 10000>;
/// The work areas the steps share. Rule: each step fills what it reads before it reads it; nothing in them
/// is kept from one step to the next except KDSUPL, which the set-up steps fill for the later ones. (The
/// FORCES task keeps its own state with its routines.)
struct WorkAreas {
  SuperelementList KDSUPL{};
  std::array<float, 10000> KDRBUF{};  // the record buffer (word 1 the record's length)
  std::array<float, 1000> KDHBUF{};   // the buffer of HIERARCH, GNODE and GELMNT1 reads
};
WorkAreas& work_areas();
inline SuperelementList& kdsupl() { return work_areas().KDSUPL; }
inline std::array<float, 10000>& kdrbuf() { return work_areas().KDRBUF; }
inline std::array<float, 1000>& kdhbuf() { return work_areas().KDHBUF; }
/// The global model as its set-up (KDCSET) found it. Rule: filled by KDCSET (the ELE ids by GNXELX), read
/// by the result-case names (RESNAM), the ELE walk and the stops that name the file.
struct GlobalModel {
  bool ONE_GLOBAL_SUP = false;  // the global model has exactly one first-level superelement
  std::vector<std::int32_t> superelements;  // the access list: references of the first-level superelements
                                            // in scope, as many as the file holds
  std::string file;             // the global results file's full name
  struct {
    std::int32_t table = 0, ext = 0, in = 0, tag = 0;
  } ele;                        // the ELE table's ids, looked up by GNXELX's first call
};
GlobalModel& global_model();
/// Type and index of global superelement REF as the superelement table (SUP) holds them; zeros when it has
/// no SUP record. Reads the work database only: the result set selected stays.
std::array<std::int32_t, 2> global_type_index(std::int32_t ref);
/// The line that names global superelement REF in a message, as its SUP record gives type and index:
/// "Global superelement: type      1, index      1, file ref.      1".
std::string global_superelement_line(std::int32_t ref);
/// Stops the run as ROUTINE (MSGSYS, exit code 1) with the lines that say which record of the global
/// results file could not be read (RECORD with reference REF) and the record library's STATUS.
void stop_on_global_record(std::string_view routine, std::string_view record, std::int32_t ref, std::int32_t status);

/// The sub-model hierarchy arrays, entry i describing first-level superelement KDSUPL(i): its reference,
/// type, index, the reference of the first-level superelement of its type with index 1 (its own when
/// there is none), and the largest index of its type.
struct SubmodelHierarchy {
  std::vector<std::int32_t> IHREF_L, ISUPTYP_L, ISUPIND_L, IHREFP_L, ISUPTYP_LARGEST_INDX_L;
};
SubmodelHierarchy& sub_hierarchy();

// ---- records of the results files ---------------------------------------------------------------------

/// A record that ends before the last word its reader takes, or that does not carry the reference values it
/// was read by, is treated as one that could not be read, with the record library's own status for a record
/// that is empty, destroyed or too short.
inline constexpr std::int32_t kRecordTooShort = -ifrecords::kRecordDestroyed;
/// 0 when a record of NWR words holds word LAST (1-based), else kRecordTooShort.
inline std::int32_t words_held(std::int32_t nwr, std::int64_t last) { return last <= nwr ? 0 : kRecordTooShort; }
/// Reads the record NAME with the reference values REFS (GRES73: one, or two for result records) of the
/// selected result set into BUF and checks that it holds words 1 to LAST and carries REFS where the group's
/// standard layout puts them (iftoolkit::check_record_references). The status: GRES73's, 0 also for a
/// record longer than BUF (cut to it), or kRecordTooShort for a record read that ends before word LAST or
/// carries other references. NWR: the words in BUF.
std::int32_t read_record(std::string_view name, std::span<const std::int32_t> refs, std::int32_t last,
                         std::span<float> buf, std::int32_t& nwr);

/// A BNBCD record as the coupling-node searches read it: the node (word 2), its number of degrees of
/// freedom NDOF (word 3), how many of its fix codes (words 4 to 3 + NDOF) are 2 (prescribed), and their
/// decimal mask (a digit 1 for each prescribed one among the first six, the first degree the leading digit).
struct BoundaryCodes {
  std::int32_t node = 0, ndof = 0, prescribed = 0;
  std::int64_t mask = 0;
};
/// The BoundaryCodes of the BNBCD record of NWR words in REC: 0, or kRecordTooShort when it ends before
/// word 3 or before its last fix code.
std::int32_t boundary_codes(std::span<const float> rec, std::int32_t nwr, BoundaryCodes& codes);
/// The first of the first N codes of CODES (numbered from 1) that is not a DOF position from 1 to MOST (at
/// most 6) or repeats an earlier one; 0 when each is a position of its own.
std::int32_t first_misplaced(std::span<const std::int32_t> codes, std::int32_t n, std::int32_t most);
struct StepFrame;
/// The BoundaryCodes of the BNBCD record of NWR words in REC, read in the selected data set, checked against
/// the model: its node has a GNODE record (read into KDHBUF; EXTERNAL its word 2) of the same number of DOFs,
/// it holds its fix codes, and no fix code is below 0. False after STEP was stopped: with a message naming
/// the record, or with the status of a GNODE read that failed.
bool model_boundary_codes(StepFrame& step, std::span<const float> rec, std::int32_t nwr, BoundaryCodes& codes,
                          std::int32_t& external);

/// Stops STEP after the message of a sub-model node (INTERNAL, EXTERNAL its GNODE word 2) that has no
/// GCOORD record: false.
bool node_without_coordinates(StepFrame& step, std::int32_t internal, std::int32_t external);

/// Where a sub-model's data sets came from, for the messages that name their records: its FEM files
/// (DISPLAS: the top file PREFIX NAME, each other superelement's T<type>, read again on UNIT for a record's
/// line while DATA_BASE holds them), or, with NAME empty, a results file (FORCES: the superelement names them).
struct ModelSource {
  std::string prefix, name;
  std::int32_t unit = 0, data_base = 0;
  std::string results;  // without a model file (NAME blank): the results file the model was copied from
};
/// Whether the elements (GELMNT1, word 3) of the data sets of the LIST of first-level superelements of the
/// current input (index 1 or 0: the others share them) and their references (GELREF1, word 2) pair as a
/// model holds them, checked with one walk of each group's pointer table: a GELREF1 of an element without
/// GELMNT1 stops STEP after a message naming the element and where the record came from (SOURCE): false.
/// Elements without GELREF1 in a data set that holds GELREF1 records get a warning naming the first and
/// their number; a GELREF1 whose material or section no record of the data set holds stops STEP naming it
/// (its records read in the file's order), and materials beside elements without any GELREF1 get a warning.
/// The first result set is selected afterwards; a read that failed leaves its status in STEP (false).
bool elements_keep_references(StepFrame& step, std::span<const std::int32_t> list, const ModelSource& source);
/// The line that names sub-model superelement REF of TYPE and INDEX in a message:
/// "Superelement:        2, Type:        1, Index:        1".
std::string submodel_superelement_line(std::int32_t ref, std::int32_t type, std::int32_t index);
/// Reads placement record NAME (RSUPTRAN or HSUPTRAN) of reference REF of the selected data set into BUF,
/// words 1 to 18 (read_record): its status. One that ends before word 18, the last of its matrix, gets a
/// message (severity 2) naming it, its words and the superelement, which the line WHO gives names.
std::int32_t read_placement(std::string_view name, std::int32_t ref, std::span<float> buf,
                            const std::function<std::string()>& who);
/// Whether the first result set (selected) of the current input places superelement REF by an HSUPTRAN record
/// of its own, which its HIERARCH record names (word 6), read into BUF (read_placement, WHO naming REF): 1 when
/// it does, 0 when it has no HIERARCH or no such HSUPTRAN (RSUPTRAN alone places it), or the status of a read
/// that failed (kRecordTooShort for a HIERARCH without word 6).
std::int32_t placed_by_hsuptran(std::int32_t ref, std::span<float> buf, const std::function<std::string()>& who);
/// Stops STEP after the message of a sub-model superelement (REF, TYPE, INDEX) whose RSUPTRAN matrix has no
/// inverse: false.
bool placement_without_inverse(StepFrame& step, std::int32_t ref, std::int32_t type, std::int32_t index);

/// After the sub-model's files were copied into a results file (the record library's NotCopied area cleared
/// before the copies): 0 when every record was copied. Otherwise an error message naming the first record
/// left out (an earlier record has its identification) and their number, and one naming the file and
/// telling (ifrecords::damage_text) where a file that contradicts its own layout stopped the copy; then the
/// record library's status: of that damage (-7326, -7327, -7336), else -7307 (a record already established
/// with its reference values), as an error.
std::int32_t every_record_copied();

/// Whether every HIERARCH record of the current input (its first result set, selected afterwards) fits the
/// toolkit's hierarchy buffer of 1000 words: 8 words and at most 992 children. Otherwise STEP stops after a
/// message naming the superelement, its children and the way round: false.
bool hierarchy_records_fit(StepFrame& step);
/// The records of GROUP in the selected result set (0 when it has none).
std::int32_t count_of(std::string_view group);
/// The first-level superelements of the sub-model in the current input into KDSUPL (VIFGLS "FIRST-LEVEL"),
/// their count N. More than KDSUPL holds stop STEP naming the limit, and a failed walk leaves its status in
/// STEP: false.
bool list_first_level(StepFrame& step, std::int32_t& n);
/// Type, index and parent (HIERARCH words 3, 4, 7) of superelement REF from its HIERARCH record, read
/// into BUF; a file without HIERARCH records is one superelement: the type from IDENT record 1, index 1,
/// parent 1. The read status (0 when found; kRecordTooShort for a record that ends before those words).
std::int32_t superelement_type_index(std::int32_t ref, std::span<float> buf, std::int32_t& type, std::int32_t& index,
                                     std::int32_t& parent);

/// Whether superelement REF of a sub-model, of TYPE and INDEX (HIERARCH or IDENT), can be written out: its
/// type names its new file (T<type>) and tells the instances of one type apart, its index (0: numbered by
/// the toolkit) its instance. Otherwise STEP stops after a message naming the superelement: false.
bool superelement_words_hold(StepFrame& step, std::int32_t ref, std::int32_t type, std::int32_t index);
/// The largest index of a DISPLAS sub-model's superelement: as many as it can list. Each index up to the
/// largest of its type takes a block of load cases in the pointer tables of the new file's data set.
inline constexpr std::int32_t kMostSubmodelIndex = static_cast<std::int32_t>(std::tuple_size_v<SuperelementList>);
/// The most basic cases of a combined result case: the transfer's combination list holds no more.
inline constexpr std::int32_t kMostBasicCases = 1000;
/// The error box (status IERR) of combined result case IRES whose NBASIC basic cases are more than
/// kMostBasicCases, issued by CALLER after a call of CALLEE.
void too_many_basic_cases(std::string_view CALLER, std::string_view CALLEE, std::int32_t IRES, std::int32_t NBASIC,
                          std::int32_t IERR);
/// The largest load case number of the sub-model: every one up to it is exact in a record's 4-byte real words.
inline constexpr std::int32_t kMostLoadCase = iftoolkit::kMostExactWhole;
/// Whether the load cases of every sub-model instance are exact: instance k of a type takes (k - 1) x NRES + 1
/// to k x NRES, at most kMostLoadCase. Otherwise an error message names the HIERARCH record of the first
/// instance beyond (false).
bool load_cases_exact(std::int32_t NRES);
/// The error message (severity 2) of sub-model superelement REF, of TYPE and INDEX, whose instance's NRES result
/// cases would be load cases beyond kMostLoadCase.
void say_load_cases_beyond(std::int32_t ref, std::int32_t type, std::int32_t index, std::int32_t nres);

/// How far apart two placements put a superelement's nodes. Both are 4 x 4 matrices by columns that carry
/// top-level points into the superelement's axes: R its RSUPTRAN, H the product CHAIN[0] x CHAIN[1] x ...
/// of its HSUPTRAN matrix and those of the superelements up to the top (taken in double precision).
struct PlacementGap {
  double distance = 0;       // the largest distance between the two top-level places of a corner of the box of
                             // its nodes; infinite when a matrix has no inverse or a word is no number
  double rounding = 0;       // what rounding the words of the matrices to single precision moves a corner by:
                             // three times the root-sum-square of each word's move by 2^-24 of it (first order)
  std::int32_t word = 0;     // the word (3 to 18, as in the records) whose difference moves the corners most;
                             // 0 when no word differs
  double in_rsuptran = 0;    // that word of R
  double by_hsuptran = 0;    // that word of H
  /// What a run with the coordinate tolerance TOL accepts: half of TOL, or ROUNDING where that is more.
  double allowed(float TOL) const { return std::max(0.5 * static_cast<double>(TOL), rounding); }
  /// Whether the placements agree: their distance within allowed(TOL).
  bool agree(float TOL) const { return distance <= allowed(TOL); }
};
/// The gap between placement R (16 words) and the product of CHAIN for the box LO to HI of the
/// superelement's nodes in its own axes (an empty box, LO above HI, gives a gap of 0).
PlacementGap placement_gap(std::span<const float> R, std::span<const std::array<float, 16>> CHAIN,
                           const std::array<double, 3>& LO, const std::array<double, 3>& HI);

// ---- DATE record -------------------------------------------------------------------------------------

/// Puts a fresh DATE record into the selected data set of the current output. IERR 0 (7305 too) or the
/// record library's status after the interface-file box.
void DATINF(std::int32_t& IERR);

// ---- steps ---------------------------------------------------------------------------------------------

void KDINP(std::int32_t ISUB, std::int32_t IFEM, FileNames& FILE_PREFIX, FileNames& FILE_NAME, FileNames& FILE_EXT,
           std::int32_t& NCOUPL, std::int32_t& IERR);
void KDCSET(std::int32_t IGLOB, const std::string& PREFIX, const std::string& NAME, const std::string& EXT,
            std::int32_t& IERR);
void KDLST(std::int32_t IPRINT, std::int32_t& IERR);
void KDCSIN(const std::string& PREFIX, const std::string& NAME, const std::string& EXT, std::int32_t IGLOB,
            std::int32_t ISUB, std::int32_t& IERR);
void KDBCBF(std::int32_t& NCOUPL, std::int32_t& IERR);
void KDNEBC(std::int32_t& IERR);
/// The first-level superelements' hierarchy arrays (IERR 0 or -1).
void KDC_SUB_SUPH(std::int32_t N, std::span<const std::int32_t> KDSUPL, std::int32_t& IERR);
/// One LGC record per coupling node of the N listed superelements; NCOUP their number. IERR 0 or -1.
void KDCLGC(std::int32_t N, std::span<const std::int32_t> KDSUPL, std::int32_t& NCOUP, std::int32_t& IERR);
/// ALIAS := the first listed superelement of type ITYPE with index 1 (-1 and IERR -1 when none).
void KDFOCC(std::int32_t ITYPE, std::int32_t N, std::span<const std::int32_t> KDSUPL, std::int32_t& ALIAS,
            std::int32_t& IERR);
/// The SUP records of the N listed global superelements (IERR 0, -1 a HIERARCH read failed, -2 a record
/// could not be made); nothing when SUP holds records already.
void KDCSUP(std::int32_t N, std::span<const std::int32_t> KDSUPL, std::int32_t& IERR);
/// Reduces the list to the global superelement scope and tags those in scope. IERR 0 or -1.
void KDSCOP(std::int32_t& N, std::span<std::int32_t> KDSUPL, std::int32_t& IERR);
/// One ELE record per element of the superelements in the access list (IERR 0, -1, -2).
void PWCELE(std::int32_t N, std::span<const std::int32_t> KDSUPL, std::int32_t& IERR);
/// The next ELE record after CURSOR (0 or -1: the first) whose tag is TAG (-1 any): its superelement
/// reference, external and internal element number; CURSOR -1 and zeros when none is left. IERR 0.
void GNXELX(std::int32_t& CURSOR, std::int32_t TAG, std::int32_t& IREF, std::int32_t& IEXT, std::int32_t& IINT,
            std::int32_t& IERR);
/// One RES record per result case of the global results file. IERR 0.
void PWCRES(std::int32_t N, std::span<const std::int32_t> KDSUPL, std::int32_t LBUF, std::span<float> RBUF,
            std::int32_t& IERR);
/// The design code word "API".
void PWGCOD(std::int32_t, std::string& CODE, std::int32_t& IERR);
/// Name and descriptive text of result case IRES of run IRUN with analysis type ITYP. IERR 0, -1 (type
/// outside 0..9), -2 (number too big) or a text read's status.
void RESNAM(std::int32_t IRUN, std::int32_t IRES, std::int32_t ITYP, std::string& NAME, std::string& TEXT,
            std::int32_t& IERR);
void KDNFEM(const std::string& PREFIX, std::string& NAME, const std::string& EXTLIST, std::int32_t IUNIT,
            std::int32_t IFIL2, std::int32_t& IERR);

}  // namespace setup

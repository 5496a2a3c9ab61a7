// iftoolkit/hierarchy.hpp: the superelement hierarchy of a results database. HIERARCH records (one per
// superelement, in the first result set), HSUPTRAN records (placement in the parent, first result set) and
// RSUPTRAN records (placement in the top-level superelement, in the superelement's own set) are created
// here; the queries list superelements of the tree, give a superelement's route from the top and print the
// superelement table. Every routine works on the current input and output of the record library, which
// must both be the results database.
//
// Record words (1-based; integers stored as reals):
//   HIERARCH  1 length 8+n, 2 index, 3 type, 4 index among its type (0 until UPDHIR), 5 level,
//             6 HSUPTRAN reference (= 2), 7 parent index (1 for the top), 8 n, 9..8+n the children
//   HSUPTRAN  1 = 18, 2 index, 3..18 the 4 x 4 placement in the parent, column by column
//   RSUPTRAN  1 = 18, 2 = 1, 3..18 the 4 x 4 placement in the top-level superelement
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace iftoolkit {

/// HIERBF: the toolkit's record buffer. The hierarchy routines and the look-ups read records into it, so
/// every toolkit call may change it; callers read the last record from it.
struct HIERBF {
  std::array<float, 1000> words{};
};
HIERBF& hierbf();

// ---- hierarchy records --------------------------------------------------------------------------------------

/// Creates the HIERARCH record of the superelement whose result set is IREF (0: the first set), with
/// parent IPARENT and children numbered from ISTART; N its number of children. RBUF (NBUF words, at least
/// 8 + N) is the record buffer. Leaves the superelement's own set selected. IERR 0, 1 (a first-level
/// superelement asked for with IREF 0: nothing written) or -1 with a message.
void CREHIR(std::int32_t IPARENT, std::int32_t IREF, std::int32_t ISTART, std::int32_t& N, std::int32_t NBUF,
            std::span<float> RBUF, std::int32_t& IERR);
/// Creates the HSUPTRAN record of superelement INDEX from the GELMNT2 record at position IPOS (1-based)
/// in its parent's set, which must name type ITYPE. IERR 0 or -1.
void CREHSU(std::int32_t IPARENT, std::int32_t INDEX, std::int32_t ITYPE, std::int32_t IPOS, std::int32_t& IERR);
/// Creates the RSUPTRAN record of superelement INDEX (and an IDENT record when it has no result set).
/// MODE "IFDATA": only when the set exists; "IFEMPTY": only when it does not; any other text: always.
/// Nothing is written when the set already holds an RSUPTRAN record. IERR 0, -4 (an HSUPTRAN record of its
/// chain ends before word 18, named in a message) or -1.
void CRERSU(std::int32_t INDEX, std::string_view MODE, std::int32_t& IERR);
/// Gives superelement INDEX its index among the superelements of its type (HIERARCH word 4) when it has
/// none yet: the largest of the others of that type plus 1. ITYPIX the index. IERR 0 or the failing
/// call's status (-1 for a record word that is not a whole number).
void UPDHIR(std::int32_t INDEX, std::int32_t& ITYPIX, std::int32_t& IERR);
/// The status of VIFTRN, each_placement and CRERSU for an HSUPTRAN record that ends before word 18.
inline constexpr std::int32_t kPlacementCutShort = -4;
/// TMAT (4 x 4, column by column) := H(INDEX) x H(parent) x ... x H(child of IANCES), the HSUPTRAN
/// matrices up the parent chain. IERR 0, -1 (a selection or read failed), -2 (the top was reached without
/// meeting IANCES), -3 (the chain repeats a superelement or runs beyond 100 levels), -4 (an HSUPTRAN record
/// ends before word 18, the last of its matrix: a message names it, its words and its superelement).
void VIFTRN(std::int32_t INDEX, std::int32_t IANCES, std::span<float> TMAT, std::int32_t& IERR);
/// The HSUPTRAN matrices (16 words, column by column) of VIFTRN's chain, from INDEX's up to the child of
/// IANCES, handed to TAKE one by one with the record's reference, the first result set selected. The status
/// as VIFTRN's IERR.
std::int32_t each_placement(std::int32_t INDEX, std::int32_t IANCES,
                            const std::function<void(std::span<const float>, std::int32_t)>& TAKE);

// ---- tree-walk stack ----------------------------------------------------------------------------------------

/// The stack of the tree walks: 200 entries and a depth. Overflow and underflow end the run.
void IPINIT();
void IPUSH(std::int32_t VALUE);
/// -1 (true) when the stack is empty, else 0.
std::int32_t IPEMPT();
void IPOP(std::int32_t& VALUE);

// ---- hierarchy queries ----------------------------------------------------------------------------------------

/// The first-level superelements met in a depth-first walk from ISTART (the start included), at most
/// LIST's size of them. IERR 0, 1 (the list is full) or the failing read's status (N 0).
void GESLST(std::int32_t ISTART, std::span<std::int32_t> LIST, std::int32_t& N, std::int32_t& IERR);
/// The superelements below ISTART (the start included) that OPTION asks for: "FIRST-LEVEL" (level 1),
/// "HIGHER-LEVEL" (above 1) or "ALL", at most MAXN (and LIST's size). IERR 0, 1 (full) or the failing
/// read's status (N 0).
void VIFGLS(std::int32_t ISTART, std::string_view OPTION, std::int32_t MAXN, std::span<std::int32_t> LIST,
            std::int32_t& N, std::int32_t& IERR);
/// The route of superelement INDEX from the top: positions among siblings (MODE 0) or superelement indices
/// (other modes), the top first. IPAR its parent, or 0 to read it. IERR 0, a failing read's status, or -3
/// (the parent chain repeats a superelement or runs beyond 100 levels, or ROUTE is full).
void VIFRTR(std::int32_t INDEX, std::int32_t IPAR, std::int32_t MODE, std::span<std::int32_t> ROUTE, std::int32_t& N,
            std::int32_t& IERR);
/// Prints the superelement table of the N superelements in LIST on IUNIT (1 or more), or as messages
/// (a negative unit). Leaves the first result set selected; a record that cannot be read ends the run.
void VIFLST(std::int32_t IUNIT, std::span<const std::int32_t> LIST, std::int32_t N);

/// The four header lines of the superelement table.
std::array<std::string, 4> superelement_table_header();
/// The 80-character table row I of superelement INDEX (type T, type index X, parent PARENT): its route
/// from the top (VIFRTR, mode 0) marked "+" when its result set can be selected and "-" when not, or the
/// retrack error. The first result set is selected again afterwards; a failure there issues "LABEL =" with
/// the status and ends the run under ROUTINE. A type below 1 marks columns 12 and 20 with "?".
std::string superelement_row(std::int32_t I, std::int32_t T, std::int32_t X, std::int32_t INDEX, std::int32_t PARENT,
                             std::string_view ROUTINE, std::string_view LABEL);

}  // namespace iftoolkit

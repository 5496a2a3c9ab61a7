// iftoolkit/model_files.hpp: model files in and out of a results database ("the data base": the run's
// direct-access results file on MD-file IDBU). FEM files (formatted or unformatted, one per superelement
// type, "T<type>"), VIF and VIU files are named, opened and copied into the result set of a superelement;
// a superelement hierarchy is read from its FEM files; a result set is written out as an interface file.
//
// Print switch IPRINT of the readers: the record library's print switch becomes IPRINT - 2 (0 below 1).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace iftoolkit {

// ---- names and opening ---------------------------------------------------------------------------------------

/// The extension of file type FILTYP ("FEM", "VIF", "VIU", "VIN" by their first three characters) into
/// EXT (cut or blank-padded); "SET-FEM" ... "SET-VIN" store EXT's first 20 characters as that extension.
/// Another type: a message and a blank EXT.
void VIFEXT(std::string_view FILTYP, std::string& EXT);
/// The VIF/VIU file stem of superelement INDEX of type NUMBER into NAME (its length is the field): "R12"
/// for index 1, else "R3H7", else "H7" when that alone fits. IERR 0, -1 (too short), -2 (INDEX < 1), -3
/// (NUMBER < 1).
void VIFFNM(std::int32_t INDEX, std::int32_t NUMBER, std::string& NAME, std::int32_t& IERR);
/// The full name (512 characters) of FEM file PREFIX NAME[NUMBER]: NUMBER's digits follow NAME when it is
/// 1 or more, then the FEM extension.
std::string fem_file_name(std::string_view PREFIX, std::string_view NAME, std::int32_t NUMBER);
/// Opens FEM file PREFIX NAME[NUMBER] on IUNIT, reading its first record in FORM and, when that fails, in
/// the other form (announced when MSGSW > 0). FORM returns the form that worked (11 characters); FULL the
/// full name (512). IERR 0, the open status, or the read status (-1 an empty file; the file is then
/// closed when neither form could be read).
void VIFOPF(std::string_view PREFIX, std::string_view NAME, std::int32_t NUMBER, std::string& FORM,
            std::int32_t IUNIT, std::int32_t MSGSW, std::string& FULL, std::int32_t& IERR);

/// Where the first record RECORD of FEM file PREFIX NAME[NUMBER] (opened as VIFOPF opens it, on IUNIT) whose
/// word WORD (2 to 5, on its first line) is VALUE begins: its line, or in an unformatted file its record's
/// number (FORMATTED false); 0 when the file has no such record or cannot be read again. The file is read
/// from its start and closed; the data base IDBU is the current input and output afterwards (no result set
/// selected). For naming, in a message, a record the data base holds of that file.
std::int64_t record_line(std::string_view PREFIX, std::string_view NAME, std::int32_t NUMBER, std::int32_t IUNIT,
                         std::int32_t IDBU, std::string_view RECORD, std::int32_t WORD, std::int32_t VALUE,
                         bool& FORMATTED);

// ---- reading into the data base ----------------------------------------------------------------------------

/// Reads the top-level file (FILTYP "FEM", "VIF", "VIU"; PREFIX NAME when NUMBER < 1, else "T"/"R" and
/// NUMBER) into result set 1, and its "L" file when LFORM is not "NONE". IERR 0 or -1.
void VIFREH(std::string_view PREFIX, std::string_view NAME, std::int32_t NUMBER, std::string_view FILTYP,
            std::string_view LFORM, std::int32_t IDBU, std::int32_t IUNIT, std::int32_t IPRINT, std::int32_t& IERR);
/// Reads the file of superelement INDEX of type ITYPE (below 1: looked up in HIERARCH, or IDENT for the
/// top) into its result set. IERR 0 or -1.
void VIFRET(std::string_view PREFIX, std::int32_t INDEX, std::int32_t ITYPE, std::string_view FILTYP,
            std::int32_t IDBU, std::int32_t IUNIT, std::int32_t IPRINT, std::int32_t& IERR);
/// Adds the records of superelement INDEX's "L<type>" file (form LFORM) to its result set. IERR 0, 1 (the
/// file could not be opened or read) or -1.
void VIFRDL(std::string_view PREFIX, std::int32_t INDEX, std::string_view LFORM, std::int32_t IDBU,
            std::int32_t IUNIT, std::int32_t IPRINT, std::int32_t& IERR);

// ---- hierarchy transfer ------------------------------------------------------------------------------------

/// Reads the top-level FEM file PREFIX NAME (NUMBER < 1) or "T"NUMBER into result set 1 and, when it holds
/// no HIERARCH records, every superelement's FEM file down the tree (breadth first), creating the
/// HIERARCH, HSUPTRAN and RSUPTRAN records; UPDOPT "UPDATE" numbers the superelements by type. The first
/// two texts are not used. IERR 0, 1 (the top file held HIERARCH records; nothing else done) or -1.
void VIFHIR(std::string_view FIRST, std::string_view SECOND, std::string_view UPDOPT, std::string_view PREFIX,
            std::string_view NAME, std::int32_t NUMBER, std::string_view LFORM, std::int32_t IDBU,
            std::int32_t IUNIT, std::int32_t IPRINT, std::int32_t& IERR);
/// Reads the model files of the N listed superelements (SELECT "ONE": one per type) and creates their
/// RSUPTRAN records (RSUMOD "NONE": none; "ALL" as "ALWAYS"). IERR 0, -2 (numbering failed), -3 (CRERSU
/// failed) or a selection status.
void VIFVIN(std::span<const std::int32_t> LIST, std::int32_t N, std::string_view SELECT, std::string_view RSUMOD,
            std::string_view UPDOPT, std::string_view PREFIX, std::string_view FILTYP, std::string_view LFORM,
            std::int32_t IDBU, std::int32_t IUNIT, std::int32_t IPRINT, std::int32_t& IERR);

// ---- writing an interface file -----------------------------------------------------------------------------

/// Writes the selected result set of the current input to the current output, data type by data type in
/// the record-type dictionary's order, only the NCLASS classes in CLASSES (none: all; IDENT, TEXT, DATE,
/// UNITS always), then IEND. ISTART is the read order given to each type. IOPT, BLANK, IFIVE and ISIX are
/// not used. IERR 0 or the failing call's status (the file is then left without IEND).
void VIFMOV(std::int32_t IOPT, std::span<const std::string> CLASSES, std::int32_t NCLASS, std::string_view BLANK,
            std::int32_t IFIVE, std::int32_t ISIX, std::int32_t ISTART, std::int32_t& IERR);
/// Records of one data type that the caller holds outside the result set, each whole (word 1 its length), in
/// ascending order of their reference values (the last fastest, as read order 1 walks a table).
struct HeldRecords {
  std::string name;                                // the data type, 8 characters
  std::vector<const std::vector<float>*> records;
};
/// VIFMOV with the records HELD written at their data type's place, merged with the result set's own records
/// of that type by their reference values (ISTART 1), each after the set's records of the same values.
void VIFMOV(std::int32_t IOPT, std::span<const std::string> CLASSES, std::int32_t NCLASS, std::string_view BLANK,
            std::int32_t IFIVE, std::int32_t ISIX, std::int32_t ISTART, const HeldRecords& HELD, std::int32_t& IERR);

}  // namespace iftoolkit

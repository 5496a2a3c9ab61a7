// ifrecords/ifrecords.hpp: the interface file record library: status codes and their texts, the
// data-group directory with the predefined groups, the results-file table and the look-ups of a group for
// the current input and output files.
//
// Conventions: every routine ending in "73" reports through its last argument: 0 done, 7301 to 7356 a
// status the caller decides on, -7301 to -7356 an error (already reported on the print unit). Text
// arguments are fields whose length travels with them. Directory entries are addressed by IND, the first
// word (1-based) of the entry: IND = 18 (b - 1) + 1 for entry b.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ifrecords {

using I4 = std::int32_t;
using I8 = std::int64_t;

// ---- statuses -------------------------------------------------------------------------------------------

// The status word of the record library: 0 done; a code below as a status the caller decides on; its
// negative as an error already reported on the print unit. The numbers are what files and listings show.
inline constexpr I4 kEndOfFile = 7301;             // end of the results file
inline constexpr I4 kEndOfSuperelement = 7302;     // end of the superelement (sequential files)
inline constexpr I4 kEndOfGroup = 7303;            // end of the data group (direct-access files)
inline constexpr I4 kLongerThanBuffer = 7304;      // record longer than the caller's array: more to come
inline constexpr I4 kOutsideTable = 7305;          // reference outside the pointer table
inline constexpr I4 kRecordEmpty = 7306;           // record empty or never written
inline constexpr I4 kAlreadyEstablished = 7307;    // a record with the same reference exists
inline constexpr I4 kWrongFileType = 7308;         // the file's kind does not allow the operation
inline constexpr I4 kNoTable = 7309;               // no pointer table (no directory entry) for the file
inline constexpr I4 kTableExists = 7310;           // the pointer table exists already
inline constexpr I4 kScratchNotLocated = 7311;     // no scratch array for a temporary table
inline constexpr I4 kTableNotCreated = 7312;       // the pointer table could not be created
inline constexpr I4 kTableAllocation = 7313;       // space for the pointer table could not be allocated
inline constexpr I4 kTableWrite = 7314;            // writing the pointer table failed
inline constexpr I4 kAddressableWrite = 7315;      // writing the direct-access results file failed
inline constexpr I4 kFormattedWrite = 7316;        // writing the formatted file failed
inline constexpr I4 kUnformattedWrite = 7317;      // writing the unformatted file failed
inline constexpr I4 kRecordAllocation = 7318;      // space for a record could not be allocated
inline constexpr I4 kWriteNotAllowed = 7319;       // the file is read only
inline constexpr I4 kTableTemporary = 7321;        // the pointer table is temporary, not completed
inline constexpr I4 kTableNotReleased = 7322;      // the pointer table could not be released
inline constexpr I4 kTableRead = 7324;             // reading the pointer table failed
inline constexpr I4 kAddressableRead = 7325;       // reading the direct-access results file failed
inline constexpr I4 kFormattedRead = 7326;         // reading the formatted file failed
inline constexpr I4 kUnformattedRead = 7327;       // reading the unformatted file failed
inline constexpr I4 kRecordNotReleased = 7328;     // the record's space could not be given back
inline constexpr I4 kUnknownGroup = 7331;          // the data group is known nowhere
inline constexpr I4 kPointerOutsideRecord = 7332;  // word pointer beyond the record
inline constexpr I4 kReductionIgnored = 7333;      // a smaller pointer table was asked for: kept
inline constexpr I4 kTooManyHeaders = 7334;        // no room for another pointer-table header
inline constexpr I4 kReferenceTooLarge = 7335;     // reference value beyond the table's maximum
inline constexpr I4 kReferenceNotPositive = 7336;  // reference value zero or negative
inline constexpr I4 kTableCorrupted = 7337;        // pointer table empty or damaged
inline constexpr I4 kWrongReferenceCount = 7338;   // wrong number of reference values
inline constexpr I4 kUnsupportedGroupType = 7339;  // the group type is not supported here
inline constexpr I4 kNoResultBase = 7341;          // the file holds no result set
inline constexpr I4 kSetReplaced = 7342;           // a result set of the same reference was replaced
inline constexpr I4 kKeyTableUpdate = 7344;        // the file key table could not be updated
inline constexpr I4 kSetNotFound = 7345;           // no result set of that reference
inline constexpr I4 kResultNotFound = 7346;        // result data not found
inline constexpr I4 kResultExists = 7347;          // result data of the same reference exists
inline constexpr I4 kCloseFailed = 7349;           // closing a direct-access results file failed
inline constexpr I4 kMoreRecords = 7351;           // more records of the same identification follow
inline constexpr I4 kLastRecord = 7352;            // the last record of this identification
inline constexpr I4 kNotExtendable = 7353;         // a type-5 record cannot be extended by PREM73
inline constexpr I4 kPrecisionChanged = 7354;      // the data precision has changed
inline constexpr I4 kRecordDestroyed = 7356;       // record empty or destroyed
// Codes without a text of their own (EMSG73 gives the fallback with the number):
inline constexpr I4 kNoFreeSlot = 7399;      // SRES73: the results-file table is full
inline constexpr I4 kStructureError = 7399;  // a pointer-table header or record chain is wrong

// ---- status texts --------------------------------------------------------------------------------------

/// STATXT (a field of its own length) := the 60-character text of status ISTAT (either sign), blank-padded
/// or cut; a text holding "$" (the fallback "ERROR MESSAGE NOT DEFINED, $$$$$$$$$") gets ISTAT as I9 over
/// columns 28 to 36, as far as the field reaches.
void EMSG73(I4 ISTAT, std::string& STATXT);

// ---- data-group type codes --------------------------------------------------------------------------------

/// Number of reference values of a type code (its remainder by 10, with the code's sign).
inline I4 code_nref(I8 code) { return static_cast<I4>(code % 10); }
/// Group type of a type code (remainder by 100, divided by 10).
inline I4 code_group_type(I8 code) { return static_cast<I4>((code % 100) / 10); }
/// Precision of a type code: 1 single, 2 double (codes below 200 count as single).
inline I4 code_precision(I8 code) { return code / 100 <= 1 ? 1 : static_cast<I4>(code / 100); }
/// Whether CODE is a type code a table can have: precision 0 to 2, group type 0 to 5, 0 to 3 references.
inline bool valid_type_code(I8 code) {
  return code >= 0 && code < 300 && code_nref(code) <= 3 && code_group_type(code) <= 5;
}
/// Word positions (1-based) of a record's first, second and third reference values for group type GT
/// with NREF references: word 2 (word 3 for group type 3 with one reference), word 3 (word 6 for group
/// type 5 with two), word 4.
inline std::array<I8, 3> reference_words(I4 GT, I4 NREF) {
  return {GT == 3 && NREF == 1 ? 3 : 2, GT == 5 && NREF == 2 ? 6 : 3, 4};
}

// ---- the predefined groups --------------------------------------------------------------------------------

struct PredefinedGroup {
  std::string_view name;  // up to 8 characters; blank for an empty slot
  I8 code;                // type code; 0 for an empty slot
};
/// PRDG73: the 200 slots in order (slot s is element s - 1). Never written.
const std::array<PredefinedGroup, 200>& PRDG73();

// ---- element types ------------------------------------------------------------------------------------------

/// One entry of the element type table of the model files (a GELMNT1's word 4): entries 1 to 70 are the
/// types 1 to 70, entry 71 the general hexahedra 100 to 163. setup's ELB* routines are its look-ups.
struct ElementType {
  I4 defined;        // 1 a type, 0 a number that is no type
  const char* name;  // four characters
  I4 nodes;          // -1 variable, -2 computed from the code (entry 71)
  I4 cls;            // class code 0..14
};
/// The table index of type IELTYP into INDEX (1..70 itself, 71 for 100..163; left as it was outside those)
/// and 0, or -1 for a number that is no type.
I4 element_type_index(I4 IELTYP, I4& index);
/// Entry INDEX (1..71) of the table; an undefined entry outside those.
const ElementType& element_type_entry(I4 index);
/// The nodes of type IELTYP into NODES (-1 variable; 21 plus the one-bits of IELTYP - 100 for the general
/// hexahedra) and 0; 0 nodes and -1 for a number that is no type.
I4 element_nodes(I4 IELTYP, I4& nodes);

// ---- the data-group directory -------------------------------------------------------------------------------

/// Word offsets of a directory entry (word IND + offset).
enum Entry : int {
  IATAB = 0,   // CD-array holding the pointer table in core; 0 when it lies on the MD-file
  IPTAB = 1,   // position of the pointer table in that array or on that file
  NWTAB = 2,   // used extent of the first reference value (no reference values: record count)
  NWALL = 3,   // allocated extent of the first reference value; -1 temporary table still collecting
  IDSEQ = 4,   // first reference value of the last record handled (temporary 2/3-ref: records collected)
  IFTAB = 5,   // unit (MD-file number) of the group's file
  NRTAB = 6,   // type code
  IPSEQ = 7,   // table position of the entry last filled
  IORDER = 8,  // sequential read order for 2 or 3 reference values
  IPHED = 9,   // header position on the MD-file; 0 none written
  IPDIR = 10,  // position of the group's word in the stored PTAB record of its set; 0 none
  IRSET = 11,  // reference of the result set the entry was read from; 0 created in this run
  NWTB2 = 12, NWTB3 = 13,  // used extents of reference values 2 and 3
  NWAL2 = 14, NWAL3 = 15,  // allocated extents of reference values 2 and 3
  IDSQ2 = 16, IDSQ3 = 17   // reference values 2 and 3 of the last record handled
};

/// RDIR73: at most 200 groups over all open files. Invariants: (1) 0 <= NGROUP <= 200; (2) a released
/// entry (a blank name) below NGROUP holds no table of any file: IATAB, IPTAB and IFTAB are 0. Most releases
/// zero all 18 words; RSEL73 zeroes +0 to +11 and leaves +12 to +17 (the extents and places of references 2
/// and 3) as they stood, and PSEL73 leaves the "PTAB" entry it releases with its words but IFTAB and IPTAB.
/// No routine reads those words again: a new group or a selection that takes the entry sets all 18;
/// (3) a group is identified by name and IFTAB together; (4) for a table on the MD-file the used extents do
/// not exceed the allocated ones.
struct RDIR73 {
  static constexpr int MAX_GROUPS = 200, WORDS = 18;
  I8 NGROUP = 0;
  std::array<I8, MAX_GROUPS * WORDS> words{};  // entry b from index 18 (b - 1)

  constexpr RDIR73() { names_.fill(std::string(8, ' ')); }
  /// IND, the first word (1-based) of entry b, and back: IND = 18 (b - 1) + 1, b = (IND + 17) / 18.
  static constexpr I8 ind_of(I8 b) { return WORDS * (b - 1) + 1; }
  static constexpr I8 number_of(I8 IND) { return (IND + WORDS - 1) / WORDS; }
  /// Word IND + K of the directory (IND as the routines pass it, 1-based).
  I8& at(I8 IND, int k) { return words[static_cast<std::size_t>(IND - 1 + k)]; }
  I8 at(I8 IND, int k) const { return words[static_cast<std::size_t>(IND - 1 + k)]; }
  const std::string& name_of(I8 IND) const { return names_[static_cast<std::size_t>(number_of(IND) - 1)]; }
  /// The name of entry b (1-based).
  const std::string& entry_name(I8 b) const { return names_[static_cast<std::size_t>(b - 1)]; }
  /// Sets the name of entry IND (stored as given).
  void set_name(I8 IND, std::string_view name) { names_[static_cast<std::size_t>(number_of(IND) - 1)].assign(name); }
  /// The position of the table entry of reference values R (each from 1; NREF of them count) of entry IND:
  /// IPTAB plus table_offset with the entry's allocated extents.
  I8 table_entry(I8 IND, I4 nref, const std::array<I8, 3>& r) const;
  /// Whether entry IND holds a table's sizes but no table: none in a CD-array and no place on the file (the
  /// reservation of its table failed). No entry of it has a place: the routines that read or write a group's
  /// entries answer -7337 for it (detail::lacks_table) and touch nothing.
  bool sizes_without_table(I8 IND) const { return at(IND, IATAB) <= 0 && at(IND, NWALL) != 0 && at(IND, IPTAB) < 1; }
  /// Whether entry IND holds sizes whose table PTAB73 could not lay out (its reservation or first writing
  /// failed): IPHED -1 marks it. PHED73 refuses it (-7337); PTAB73 asked again lays the table out.
  bool layout_failed(I8 IND) const { return sizes_without_table(IND) && at(IND, IPHED) == -1; }
  /// Releases entry IND: zero words, blank name; NGROUP shrinks past released entries at its end.
  void release(I8 IND);
  /// Every numbered invariant that does not need the file (1 to 3).
  bool consistent() const;

 private:
  std::array<std::string, MAX_GROUPS> names_;  // 8 characters each, name b beside entry b
};
/// The one directory (constant-initialised: usable from any initialiser).
extern RDIR73 the_rdir73;
inline RDIR73& rdir73() { return the_rdir73; }

/// Where the entry of reference values R (each from 1) lies in a pointer table whose second and third
/// allocated extents are D2 and D3, counted from the table's word 0: r1 for 0 or 1 reference values,
/// (r1 - 1) D2 + r2 for 2, ((r1 - 1) D2 + r2 - 1) D3 + r3 for 3.
inline I8 table_offset(I4 nref, const std::array<I8, 3>& r, I8 D2, I8 D3) {
  if (nref <= 1) return r[0];
  if (nref == 2) return (r[0] - 1) * D2 + r[1];
  return ((r[0] - 1) * D2 + r[1] - 1) * D3 + r[2];
}
inline I8 RDIR73::table_entry(I8 IND, I4 nref, const std::array<I8, 3>& r) const {
  return at(IND, IPTAB) + table_offset(nref, r, at(IND, NWAL2), at(IND, NWAL3));
}

// ---- the results-file table ---------------------------------------------------------------------------------

/// Whether FIELD holds WORD (neither empty nor ending in a blank or NUL) followed by blanks and NULs only,
/// as a fixed-length field compares with a word.
inline bool is_field(std::string_view field, std::string_view word) {
  if (field.size() < word.size() || field.compare(0, word.size(), word) != 0) return false;
  for (std::size_t k = word.size(); k < field.size(); ++k)
    if (field[k] != ' ' && field[k] != '\0') return false;
  return true;
}

/// The kinds of file a slot holds, named by its type word.
enum class FileKind { none, direct, formatted, unformatted };
/// The kind the type word TYPE names: "TREMAL" the direct-access results file, "FORMATTED" and
/// "UNFORMATTED" the sequential interface files (blanks and NULs after the word not counted); any other
/// word none. Every routine of the library tells a file's kind by it.
inline FileKind file_kind(std::string_view type) {
  if (type == "TREMAL     ") return FileKind::direct;  // the slots' own 11-character form, at once
  if (is_field(type, "TREMAL")) return FileKind::direct;
  if (is_field(type, "FORMATTED")) return FileKind::formatted;
  if (is_field(type, "UNFORMATTED")) return FileKind::unformatted;
  return FileKind::none;
}

/// The count words of a record read from a sequential input: the words that say how long it is (a
/// counted record's word 1, a text record's line counts, a model record's DOFs or element type), each by
/// its place in the record and its value as read (told rounded). At most four.
struct CountWords {
  int n = 0;
  std::array<I8, 4> word{};
  std::array<double, 4> value{};
  I8 fixed = 0;  // a record of a length the format fixes: its words (it has no count words)
  void add(I8 w, double v) {
    if (n >= static_cast<int>(word.size())) return;
    word[static_cast<std::size_t>(n)] = w;
    value[static_cast<std::size_t>(n++)] = v;
  }
};

/// How the record a sequential input took last ended: not by a length the reader knew (none yet, or a
/// line group the next name ends); by its count (a counted or text record, a control record); by its model
/// layout (a fixed length or its own count words); as a table line, at the words its word 1 gives. A line
/// after a record whose count or layout the reader knew adds nothing when it holds only zeros; after a table
/// line, which is never continued, it stops the reading.
enum class RecordEnd : std::uint8_t { kNone, kCount, kLayout, kTable };

/// Where a record cut with 7304 goes on: the partial get and put continue it from here.
struct Resume {
  I8 words_left = 0;  // words of a cut counted record still on the file
  I8 next_line = 0;   // the next text line of a cut text record
  I8 line_count = 0;  // the text lines of that record
  // A counted record that counts its items too (RDRESCMB, HIERARCH, ...: record_layouts.cpp): the word of
  // that count (0: the record has none), and once it is read the words it gives the record (-1: none, a
  // count that is no whole number), whatever words of the record a get takes.
  I8 item_word = 0;
  I8 items_end = 0;
};

/// One slot of the results-file table.
struct FileSlot {
  I8 unit = 0;                       // unit; the MD-file number of a direct-access file; 0 free
  std::string type = std::string(11, ' ');  // "TREMAL", "FORMATTED" or "UNFORMATTED", blank-padded
  I4 width = 0;                      // record field width 16 or 24 (0 counts as 16): 0 at the start and
                                     // for each file read from its start, whose FORMAT records switch it
  I4 record_size = 0;                // values per unformatted record; 1024 once a file is assigned
  std::string look_ahead = std::string(8, ' ');  // name of the record read ahead; blank when none
  std::array<float, 4> ahead4{};     // its four values as 4-byte reals
  std::array<double, 4> ahead8{};    // and as 8-byte reals
  Resume resume;                     // a record cut on this input (text records also when written)
  // Where the record gets stand in this input, for naming a damaged record: lines (unformatted: records)
  // read since the file became an input, counting each read that did not meet the end of the file.
  I8 lines_read = 0;
  I8 ahead_at = 0;                   // the line of the look-ahead
  std::string head = std::string(8, ' ');  // the name of the last first line taken (blank: none yet)
  I8 head_at = 0;                    // its line
  CountWords counts{};               // its count words, as far as its reader has taken them
  RecordEnd ended = RecordEnd::kNone;  // how it ended

  FileKind kind() const { return file_kind(type); }
  /// The slot becomes an input from its start: no look-ahead, no line read, the width of a file's start
  /// (a width that another file's FORMAT24 set would change the meaning of this one's lines).
  void start_reading() {
    width = 0;
    look_ahead = std::string(8, ' ');
    lines_read = ahead_at = head_at = 0;
    head = std::string(8, ' ');
    counts = {};
    ended = RecordEnd::kNone;
  }
};

/// RFIL73: the results-file table. Invariants: (1) the current slots are 0 or 1..10 and name a slot with
/// a unit; (2) one file uses one slot, whether input, output or both; (3) a lent scratch array is
/// negative in the pool and names its group.
struct RFIL73 {
  static constexpr int SLOTS = 10;
  bool started = false;              // set by the first results-file assignment
  int input = 0, output = 0;         // current input and output slots; 0 none
  std::array<FileSlot, SLOTS> slot{};
  I4 print_switch = 0;               // a message is written when the switch exceeds its threshold
  I4 read_order = 1;                 // default sequential read order of new groups
  I8 last_input = 0, last_output = 0;  // entry numbers b of the last groups found; 0 none
  I4 type1_array = 0;                // CD-array of the in-core tables of group type 1 (7 or 45)
  int pool_count = 0;                // scratch arrays reserved for temporary tables (0 until the first
                                     // direct-access assignment, then 2 or 5)
  std::array<I4, 5> pool{};          // their numbers (8, 9 or 46..50), negative while lent
  std::array<I8, 5> pool_group{};    // IND of the group holding each lent array
  Resume no_input_resume;            // a text record cut on output while no input is current
  // Scratch of the sequential get and put, kept for its capacity only (nothing in it carries over from
  // one call to the next): two lines read (the last head line, lines_in[head_line], and the one being
  // read) and the lines laid out for one write.
  std::array<std::string, 2> lines_in{};
  int head_line = 1;
  std::string line_out{};

  /// The current input (output) slot; nullptr when none.
  FileSlot* input_slot() { return input > 0 ? &slot[static_cast<std::size_t>(input - 1)] : nullptr; }
  const FileSlot* input_slot() const { return input > 0 ? &slot[static_cast<std::size_t>(input - 1)] : nullptr; }
  FileSlot* output_slot() { return output > 0 ? &slot[static_cast<std::size_t>(output - 1)] : nullptr; }
  const FileSlot* output_slot() const { return output > 0 ? &slot[static_cast<std::size_t>(output - 1)] : nullptr; }
  /// The kind of the current input (output) file; none when no slot is current.
  FileKind input_kind() const { return input > 0 ? input_slot()->kind() : FileKind::none; }
  FileKind output_kind() const { return output > 0 ? output_slot()->kind() : FileKind::none; }
  /// The unit of the current input (output) slot, 0 when none.
  I8 input_unit() const { return input > 0 ? input_slot()->unit : 0; }
  I8 output_unit() const { return output > 0 ? output_slot()->unit : 0; }
  /// Where a cut text record resumes: the current input's state, or the table's own when none is current.
  Resume& text_resume() { return input > 0 ? input_slot()->resume : no_input_resume; }
};
/// The one results-file table (constant-initialised as the directory is).
extern RFIL73 the_rfil73;
inline RFIL73& rfil73() { return the_rfil73; }

// ---- assigning, opening and closing files ----------------------------------------------------------------

/// Makes unit or MD-file IN (type INTYPE: "TREMAL", "FORMATTED", "UNFORMATTED"; "DEFAULT" keeps the current
/// file, "CURRENT" returns its number) the current input and OUT the current output; a negative number
/// releases that file's slot (a file no slot holds: nothing). IPSW becomes the print switch. IERR 0, 7341
/// (the first direct-access input has no result set), 7399 (no free slot). Temporary pointer tables are
/// completed before the current output changes and when the current output becomes the input.
void SRES73(I4& IN, std::string_view INTYPE, I4& OUT, std::string_view OUTTYPE, I4 IPSW, I4& IERR);
/// Opens direct-access results file IFILE (an MD-file of the toolkit's list) named PREFIX NAME EXT with
/// STATUS ("OLD", "READ": current input, STATUS "RESULTS"; otherwise current output, STATUS as MAOP02
/// returns it); "ERROR" when it cannot be opened.
void OPEN73(I4 IFILE, std::string_view PREFIX, std::string_view NAME, std::string_view EXT, std::string& STATUS);
/// Releases every data group, closes the current direct-access files (a shared one once) and formatted
/// files, gives the record-space chunks back; a negative IFLAG also ends the run environment under the
/// toolkit's name. IERR 0, -7311, -7349.
void CLOS73(I4 IFLAG, I4& IERR);

// ---- group look-ups -----------------------------------------------------------------------------------------

/// Looks up group IDGR for the current input file (previous hit first, then the directory for the input
/// unit, then for the output unit, then the predefined table). IND the entry's first word or 0; NREF, IREC
/// the reference-value count and group type of the code found. IERR 0 found; 7309 known elsewhere; 7331
/// unknown. Traces on the print unit from print switch 4.
void FGRI73(std::string_view IDGR, I8& IND, I4& NREF, I4& IREC, I4& IERR);

/// The same for the current output file; a group of the same name on another file lends its code (7309).
void FGRO73(std::string_view IDGR, I8& IND, I4& NREF, I4& IREC, I4& IERR);

// ---- pointer-table headers ------------------------------------------------------------------------------------

/// The header form of a table: L 5 compatible (extents packed), 7 or 9 expanded.
struct HeaderForm {
  int L;
  bool compatible;
};
/// The form for NREF reference values and the allocated extents: 2 references compatible up to
/// (21473, 99999), 3 up to (2147, 999, 999); 0 and 1 always compatible.
HeaderForm header_form(I4 nref, I8 nwall, I8 nwal2, I8 nwal3);
/// Words of a pointer table (word 0 included): NWALL + 1, NWALL NWAL2 + 1 or NWALL NWAL2 NWAL3 + 1.
I8 table_words(I4 nref, I8 nwall, I8 nwal2, I8 nwal3);
/// Writes the header of directory entry IND on its MD-file (reserving header and table together, setting
/// IPHED and IPTAB), or rewrites the used extents of the header already there after checking its name.
/// IERR 0, -7308 (output not direct access), -7337 (also for an entry whose table PTAB73 could not lay out,
/// reading and writing nothing), -7399, -7324, -7313, -7314, -7319.
void PHED73(std::string_view IDGR, I8 IND, I4 NREF, I4& IERR);

// ---- pointer tables -------------------------------------------------------------------------------------------

/// Creates the pointer table of group IDGR on the current direct-access output file, or re-creates it with
/// the sizes ITAB (3; a size below 1: not given, then the records are collected in a temporary table),
/// carrying the entries over. NTAB: the type code when neither the directory nor the predefined table has
/// one. IERR 0, 7310 (existed), 7333 (reduction ignored), -7311, -7312, -7313, -7314, -7319, -7322,
/// -7334, -7335, or PHED73's status. Sequential outputs: nothing here.
void PTAB73(std::string_view IDGR, std::span<const I4> ITAB, I4 NTAB, I4& IERR);
/// Completes the temporary table of IDGR on the current direct-access output file: sized to the
/// reference values met, written with its header, the scratch array given back. IERR 0, 7307 (a second
/// record with one identification, not entered), or negative.
void PTCL73(std::string_view IDGR, I4& IERR);

// ---- putting records ------------------------------------------------------------------------------------------

/// Puts the record RDATA (word 1 its length NW, reference values as its group type places them) of group
/// NAME on the current output file; NWR words given, MAXW of them available (fewer: only MAXW written,
/// 7304). Direct access: the place from the group's pointer table (a temporary one made, or the table
/// widened: 7305, the record written all the same), 7307 when taken (nothing written), group type 5
/// chained. IERR also -7308, -7312, -7314, -7315, -7318, -7319, -7324, -7335, -7336, -7337, -7339 or a
/// status of PTAB73, PHED73, CHNK73. Formatted and unformatted files: the record's lines or records in
/// file order (cut at MAXW with 7304, MAXW then the words written; -7304 when an unformatted record
/// cannot be cut there; -7316, -7317 write errors). Every kind refuses a record whose words to be written
/// hold a number that is not finite (not a text record's packed lines), writing nothing: the kind's write
/// error (-7315, -7316, -7317), the record noted in not_finite(); PREM73 refuses such a piece so.
void PRES73(std::string_view NAME, I4 NWR, std::span<const float> RDATA, I4& MAXW, I4& IERR);
void PRES73_R(std::string_view NAME, I4 NWR, std::span<const float> RDATA, I4& MAXW, I4& IERR);
void PRES73_D(std::string_view NAME, I4 NWR, std::span<const double> RDATA, I4& MAXW, I4& IERR);

// ---- getting records -------------------------------------------------------------------------------------------

/// The next record of group NAME on the current direct-access input file, walking its pointer table in
/// the group's read order (records of a type-5 chain one by one: 7351 more follow, 7352 the last). NWR
/// the words delivered into RDATA (at most MAXW: 7304). IERR also 7303 end of the group (the next call
/// starts again; a read order the walk does not know ends it too), 7309 no table, 7321 temporary table,
/// -7324, -7325, -7337 (sizes without a table), -7356. Formatted and unformatted files: the next record of
/// the file into RDATA, its name into NAME, with the control records handled (7301, 7302, -7301 at the end;
/// 7354 when the width switches away from the array's; definition records establish tables on the current
/// output).
void GREC73(std::string& NAME, I4& NWR, std::span<float> RDATA, I4& MAXW, I4& IERR);
void GREC73_R(std::string& NAME, I4& NWR, std::span<float> RDATA, I4& MAXW, I4& IERR);
void GREC73_D(std::string& NAME, I4& NWR, std::span<double> RDATA, I4& MAXW, I4& IERR);
/// The same for a caller that names the group and does not take the name read back.
void GREC73(std::string_view NAME, I4& NWR, std::span<float> RDATA, I4& MAXW, I4& IERR);
void GREC73_D(std::string_view NAME, I4& NWR, std::span<double> RDATA, I4& MAXW, I4& IERR);
/// The record of group IDGR with the reference values IREF (NIREF given; the group's own count is used)
/// on the current direct-access input file, into RDATA (at most MAXW words: 7304); NWR words read. The
/// record's own reference words must equal those asked for (-7356 otherwise, or when it is too short to
/// hold them). IERR also 7305 outside the table, 7306 no record, 7309 no table, 7351/7352 on a type-5
/// chain, -7308, -7324, -7325, -7337.
void GRES73(std::string_view IDGR, I4& NWR, std::span<const I4> IREF, I4 NIREF, std::span<float> RDATA, I4 MAXW,
            I4& IERR);
/// GRES73 of the record of group IDGR at PLACE, the place its pointer table holds for the reference values IREF
/// (row_places gives a row's places): the same words, statuses and lines, without reading the table's entry
/// again; PLACE below 1 is an empty entry (7306). The table's current indices stay as they were.
void get_record_at(std::string_view IDGR, I8 PLACE, std::span<const I4> IREF, std::span<float> RDATA, I4 MAXW, I4& NWR,
                   I4& IERR);
/// get_record_at of records of group IDGR read one after another: the group found at the first read, where
/// get_record_at finds it at each. The same words, statuses and lines, while the results-file table and its
/// directory stay as they are between its reads (a reader lives for one walk of places, nothing but its reads
/// between them).
class RecordsAt {
 public:
  explicit RecordsAt(std::string_view IDGR) : name_(IDGR) {}
  void get(I8 PLACE, std::span<const I4> IREF, std::span<float> RDATA, I4 MAXW, I4& NWR, I4& IERR);

 private:
  std::string_view name_;
  I8 ind_ = -1;  // the group's directory entry: -1 not yet found, 0 not found (each read then takes get_record_at)
  I4 nref_ = 0, gt_ = 0;
};
/// NREC records of group IDGR on the current direct-access input (type-5 chains counted whole), the used
/// range of each of its NREF reference values in RANGES. IERR 0, 7309, 7331, -7308, -7324, -7337.
void GNRC73(std::string_view IDGR, I4& NREC, std::span<I4> RANGES, I4& NREF, I4& IERR);
/// The first record of row FIRST (its first reference value) of the two-reference group IDGR on the current
/// direct-access input: SECOND its second reference value, 0 when the row holds none. Only the row's pointer
/// table entries are read, no record. IERR 0; 7305 FIRST outside the table's used rows; 7309 no table, 7331
/// an unknown group; 7338 a group of another number of reference values; -7308, -7324, -7337.
void first_in_row(std::string_view IDGR, I4 FIRST, I4& SECOND, I4& IERR);
/// Where the records of row FIRST of the two-reference group IDGR on the current direct-access input lie: for
/// each second reference value SECONDS[k], PLACES[k] the record's position on the file (0: none, or outside
/// the table). Only pointer table entries are read, no record. IERR 0; 7305 FIRST outside the table; 7309 no
/// table, 7331 an unknown group; 7338 a group of another number of reference values; -7308, -7324, -7337.
void row_places(std::string_view IDGR, I4 FIRST, std::span<const I4> SECONDS, std::span<I8> PLACES, I4& IERR);
/// Entries P to P + OUT.size() - 1 (at most 1024) of the pointer table of directory entry IND, one after
/// another as a row's lie: from its CD-array, else its MD-file, in one read. False on a failed read.
bool read_table_entries(I8 IND, I8 P, std::span<std::int64_t> OUT);
/// Resets the walk of group IDGR on the current direct-access input file; IORDER not 0 becomes its read
/// order and the default. IERR 0, 7303 (no records), 7309 (no table). Sequential inputs: nothing.
void SFIR73(std::string_view IDGR, I4 IORDER, I4& IERR);

// ---- records in pieces ------------------------------------------------------------------------------------------

/// Puts a piece of a record. Direct access: RDATA (NW words) from word IPREC of the record that the NIREF
/// reference values IREF select, the record made NWR words long first when it is shorter (its old words
/// kept; -7353 for group type 5); 7304 when the record goes on beyond the piece, 7305, 7306, 7309, 7332,
/// -7337.
/// Sequential files: the next NWR words of the record PRES73 started (NW lowered to the words taken with
/// 7304), or the next text lines; the caller's array is never changed.
void PREM73(std::string_view NAME, I4 NWR, std::span<const I4> IREF, I4 NIREF, I4 IPREC, std::span<const float> RDATA,
            I4& NW, I4& IERR);
/// Gets a piece of a record: direct access NWR words from word IPREC (7304 more follow, 7332 IPREC beyond
/// the record with NWR its length; -7337); sequential files the next words of the record GREC73 left with 7304.
void GREM73(std::string_view NAME, I4& NWR, std::span<const I4> IREF, I4 NIREF, I4 IPREC, std::span<float> RDATA, I4& NW,
            I4& IERR);
/// The copies of the whole-file copy: as PREM73 and GREM73, but a two-reference record outside the table
/// gives 7305 with nothing changed, and the 8-byte copies refuse text groups on the sequential kinds
/// (-7339).
void PREM73_R(std::string_view NAME, I4 NWR, std::span<const I4> IREF, I4 NIREF, I4 IPREC, std::span<const float> RDATA,
              I4& NW, I4& IERR);
void PREM73_D(std::string_view NAME, I4 NWR, std::span<const I4> IREF, I4 NIREF, I4 IPREC, std::span<const double> RDATA,
              I4& NW, I4& IERR);
void GREM73_R(std::string_view NAME, I4& NWR, std::span<const I4> IREF, I4 NIREF, I4 IPREC, std::span<float> RDATA,
              I4& NW, I4& IERR);
void GREM73_D(std::string_view NAME, I4& NWR, std::span<const I4> IREF, I4 NIREF, I4 IPREC, std::span<double> RDATA,
              I4& NW, I4& IERR);

// ---- text records -----------------------------------------------------------------------------------------------

/// Writes a text record of group NAME (type 4) from NLINE lines (their declared length the first line's):
/// without reference value IREF(1), IREF(2) (0 when ISW is 1) and the lines; with one the reference, the
/// name TNAME NT times and the lines (at most 64 characters). A results-file record holds at most 1024
/// words (-7304 beyond, before anything is packed). IERR 0, PRES73's status, 7309/7331 on sequential
/// files, -7301 (not a text group), -7339 (two or three references), -7308, -7316, -7317.
void PTXT73(std::string_view NAME, std::span<const I4> IREF, I4 ISW, std::string_view TNAME, I4 NT,
            std::span<const std::string> LINES, I4 NLINE, I4& IERR);
/// Reads the text record of group NAME with the reference values IREF from the current results file into
/// TNAME (NT 0 or 1) and at most MAXL LINES (NLINE), each kept at its own length. IERR 0, 7305, 7306,
/// 7309, -7301, -7308, -7325, -7335 (a damaged record).
void GTXT73(std::string_view NAME, std::span<const I4> IREF, I4 NIREF, std::string& TNAME, I4& NT, I4 MAXL,
            std::span<std::string> LINES, I4& NLINE, I4& IERR);

// ---- deleting records and groups -----------------------------------------------------------------------------

/// Deletes the record of group NAME with the reference values IREF on the current direct-access input:
/// the table entry cleared, the record's (or its whole type-5 chain's) whole blocks given back; NWR the
/// words of the (last) record released. IERR 0, 7305, 7306, 7309, -7308, -7324, -7325, -7328, -7337.
void DREC73(std::string_view NAME, I4& NWR, std::span<const I4> IREF, I4 NIREF, I4& IERR);
/// Deletes group NAME on the current direct-access file: its records, its table (a temporary table's
/// scratch array freed) and its directory entry; HIERARCH and HSUPTRAN are kept. IERR 0, 7306 (empty
/// cells), 7309, -7308, -7322, -7324, -7328, -7337.
void DTAB73(std::string_view NAME, I4& IERR);

// ---- whole-file copy ---------------------------------------------------------------------------------------------

/// Copies the current input file to the current output file (each of any kind): from a results file the
/// selected set group by group (IOPT mod 10: 1 all but HIERARCH and HSUPTRAN, 2 only those, else all; IOPT
/// below 10 with a results-file output releases the current groups first), from an interface file every
/// record to its end mark. An unformatted output starts with IRECSIZE (2, 1024, 0, 0); a sequential output
/// ends with IEND. Records that the output refuses as a second record of one identification are counted
/// and reported, and so is an IDENT of a sequential input after the copy's first. IERR 0, 7305, 7307, 7301,
/// 7302, 7308 (the same file), or a called routine's failure.
void MRES73(I4 IOPT, I4& IERR);
/// Where a record get found a sequential input contradicting its own layout, so that the copy stopped
/// (GREC73 and GREM73 return -7326 or -7327 there): a line without a name where a record begins, a count
/// that takes in a line that begins a record or runs past the end of the file, a line beyond the words a
/// model record's layout gives (its fixed length or its own count words) that holds a number other than 0,
/// a continuation line of a record that counts its words holding fewer numbers than the count puts on it or,
/// as a record's last, a number other than 0 beyond its words, a field that does not read as a number, a
/// table line whose words no table can have, a record after the end mark IEND, an IEND whose word 1 is none
/// of an end mark's (0, 1, 2, 4) where the copy would take it for a record, a numeric line holding
/// anything but blanks past its last field (where a fifth number would be lost), or such a line that holds
/// a CR before its text ends (a file whose lines end in CR alone reads as one line), a word other than 0 after
/// the words that a counted record's count of its items gives it (RDRESCMB, HIERARCH, ...); where the copy into a
/// results file met a reference value below 1 (-7336); or where the file ended without its end mark IEND
/// (-7301). Positions count lines (unformatted files: records) from 1.
struct DamagedInput {
  enum Fault : int {
    kNone, kNoName, kTakesInRecord, kPastEnd, kBeyondCount, kReferenceBelowOne, kShortLine, kNumberBeyondCount,
    kNoEndMark, kBadNumber, kTableLine, kAfterEnd, kPastFields, kLengthBelowOne, kHoldsCr, kTabInName,
    kCountLeavesWords, kStrayByte, kEndMarkWord
  };
  /// kTableLine: what is wrong with its word: a type code of no data group, a table size below 0, or a number
  /// other than 0 beyond the words its word 1 gives it.
  enum TableFault : int { kTypeCode, kSizeBelowZero, kBeyondWords };
  Fault fault = kNone;
  std::string file;                        // the input file's name
  bool formatted = true;                   // positions are lines (else unformatted records)
  std::string name = std::string(8, ' ');  // the record read (kNoName: the one before; blank when none;
                                           // kAfterEnd: IEND)
  I8 first = 0;                            // the line of its name (0: none)
  I8 at = 0;                               // the line found wrong (kNoEndMark: the file's last)
  std::string next = std::string(8, ' ');  // kTakesInRecord, kAfterEnd: the name that line begins with
  CountWords counts{};                     // the record's count words or fixed length (kTakesInRecord,
                                           // kPastEnd, kBeyondCount, kShortLine, kNumberBeyondCount,
                                           // kCountLeavesWords)
  I8 reference_word = 0, reference = 0;    // kReferenceBelowOne: the word and its value rounded;
                                           // kLengthBelowOne: word 1 rounded in REFERENCE;
                                           // kCountLeavesWords: the words its item count gives in
                                           // REFERENCE
  I8 place = 0;                            // kShortLine: the numbers the count puts on the line;
                                           // kNumberBeyondCount: the number's place on the line;
                                           // kBadNumber, kTableLine, kCountLeavesWords: the record's
                                           // word;
                                           // kPastFields: the last field's last column (72, 104);
                                           // kHoldsCr: the column of the CR;
                                           // kTabInName: the column of the tab;
                                           // kStrayByte: the column of the byte
  I8 held = 0;                             // kShortLine: the numbers the line holds;
                                           // kCountLeavesWords: the word's number on its line
  std::string value;                       // kStrayByte: what the byte is; kNumberBeyondCount,
                                           // kBadNumber, kTableLine, kLengthBelowOne, kCountLeavesWords,
                                           // kEndMarkWord: the field as the file has it; kPastFields: what
                                           // stands past the fields
  int ios = 0;                             // kBadNumber: the run time's status (64 no number, 981 range)
  TableFault table_fault = kTypeCode;      // kTableLine: what is wrong with its word
  /// The status the copy stops with: -7326 formatted, -7327 unformatted; -7336 for a reference below 1;
  /// -7301 for a file without its end mark.
  I4 status() const {
    if (fault == kReferenceBelowOne) return -kReferenceNotPositive;
    if (fault == kNoEndMark) return -kEndOfFile;
    return formatted ? -kFormattedRead : -kUnformattedRead;
  }
};
/// The text of a damaged input D, the one every program shows, without the file's name: for example
/// "RDRESREF at line 111: its count (word 1: 26) takes in line 113, which begins RDRESREF", "Line 159 has
/// no record name where a record begins (after BNDISPL at line 158)", "BNBCD at line 106: its count (word
/// 3: 6) ends before line 108, which has no record name", "GCOORD at line 55: its 5 words end before line
/// 56, which has no record name", "BNDISPL at line 158: its reference value (word 6) is 0, below 1",
/// "RVNODDIS at line 121: its count (word 1: 11) puts 4 numbers on line 122, which holds 3", "RVNODDIS at
/// line 121: its count (word 1: 11) ends before number 4 of line 123, 2.00000000E-04", "GCOORD at line 30:
/// word 3 is not a number, 1.000I0000E+05", "RVNODDIS at line 120: word 2 of its table line, 1000, is not
/// a type code of a data group", "GCOORD at line 30: line 30 holds 9.00000000E+00 past column 72", "IDENT at
/// line 1: line 1 holds a CR at column 73: the file's lines end in CR alone, where LF or CR LF must end them",
/// "IDENT at line 1: line 1 holds a tab at column 6, in its name field: a tab moves the numbers after it out
/// of their columns; write blanks in its place", "Line 1 holds a UTF-8 byte-order mark (EF BB BF) at column 1:
/// no line of the file holds it; remove it",
/// "RDRESCMB at line 117: its count (word 4: 1) gives it 7 words where its word 1 gives 10: word 8, number 4
/// of line 118, is 2.00000000E+00, not 0",
/// "BNBCD at line 157 follows the end mark IEND at line 156", "IEND at line 283: its word 1 is 1.02E+04, no end
/// mark's value: 0, 2 or 4 ends the file's data, 1 a superelement's", "The file ends
/// at line 209 without IEND" (an unformatted file counts records in place of lines). Empty for kNone.
std::string damage_text(const DamagedInput& d);
/// The records MRES73 left out, since the area was last cleared: those the output refused because it
/// already held one of their identification (the put's 7307; from a sequential input also an IDENT after
/// the first of the copy, a file holding one superelement), how many and the first of them, its group, its
/// reference values and, from a sequential input, its file and line (the copy goes on without them); the
/// first damaged record of a sequential input, where the copy stopped; and the first record or table line
/// of a sequential input whose table would need more entries than the input can hold, where the copy
/// stopped with -7335. A caller that needs every record clears the area before its copies and looks at it
/// after them.
struct NotCopied {
  I8 count = 0;
  std::string name = std::string(8, ' ');
  std::array<I4, 3> IREF{};
  I4 NREF = 0;
  std::string file;        // the sequential input the first came from (empty: another kind)
  bool formatted = true;   // LINE counts lines (else unformatted records)
  I8 line = 0;             // the line of its name
  DamagedInput damaged{};
  // The -7335 stop told as the listing tells it, for example "GNODE at line 4: more table entries than the
  // input file can hold (at most 33554432)" (an unformatted input counts records); empty: none.
  std::string beyond_table_limit;
};
NotCopied& not_copied();
/// The record a put (PRES73, PREM73, a copy's piece) refused last for a word that holds a number but not a
/// finite one (NaN, Infinity): its name and reference values (of a group without them, on a results file, its
/// number in the group), the word (from 1) and its value; WORD 0: none since a caller cleared the area.
struct NotFinite {
  std::string name = std::string(8, ' ');
  I4 NREF = 0;
  std::array<I4, 3> IREF{};
  I8 number = 0;  // with NREF 0: the record's number in its group, 0 where not known
  I8 word = 0;
  double value = 0;
};
NotFinite& not_finite();
/// The first of the words V (from 1) that is not a finite number (NaN, Infinity), 0 when every one is.
I8 first_not_finite(std::span<const float> V);
I8 first_not_finite(std::span<const double> V);

// ---- result sets ----------------------------------------------------------------------------------------------

/// Closes the result set written on the current direct-access output under reference IREF: temporary
/// tables completed, every group's header written, the set's directory ("PTAB") written and entered in
/// the file key table (a set of the same reference replaced: 7342; a full key-table area extended through
/// "IEXT"). IERR also -7314, -7315, -7318, -7324, -7325, -7344.
void PSEL73(I4 IREF, I4& IERR);
/// Selects the result set IREF (0: the first, returned in IREF) on the current direct-access input: the
/// input's groups are forgotten (the hierarchy groups stay) and the set's groups restored from their
/// headers. IERR 0, 7337 (a group skipped), 7345 (no such set), -7324, -7325, -7334, -7337 (a damaged
/// directory or header; the other groups stay usable), -7346.
void CSEL73(I4& IREF, I4& IERR);
/// Selects result set REF of the current input file (CSEL73, REF left as given); the status.
inline I4 select_result_set(I4 ref) {
  I4 ierr = 0;
  CSEL73(ref, ierr);
  return ierr;
}
/// Releases the groups of the current files from the directory (HIERARCH and HSUPTRAN stay). IERR 0, -7311.
void RSEL73(I4& IERR);

// ---- record space and the selection mode ---------------------------------------------------------------------

/// Record space in single-precision units on MD-file IFILE, out of one chunk of 2 NWR units per record
/// KIND (at most 50 slots; more kinds share them in order). IFILE < 0: nothing; 0: the free whole blocks
/// of every chunk go back to the file's account and the chunks are forgotten; NWORDS <= 0: only declares
/// KIND kinds; otherwise IPOS := the start of NWORDS units (even-rounded). IERR 0, -7318, -7319.
void CHNK73(std::string_view IDGR, I4 KIND, I8 UNUSED, I8 IFILE, I8& IPOS, I8 NWORDS, I4& IERR);
/// The chunk state, for tests and traces.
struct ChunkState {
  I8 file, kinds, size;
  std::array<I8, 50> position, left;
};
ChunkState chunk_state();
/// OPER "PUT" stores VALUE as the selection mode (false); "GET" answers whether the mode contains every
/// part named by KEYWORD ("SPLIT", "SPLIT+SUPER", "MATRIX", "SPLIT+MATRIX", "SPLIT+SUPER+MATRIX"), with
/// VALUE := the mode (0 for another keyword).
bool RMOD73(std::string_view OPER, std::string_view KEYWORD, I8& VALUE);

}  // namespace ifrecords

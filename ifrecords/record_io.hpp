// ifrecords/record_io.hpp: what the record routines share (internal): their message line, the 8-character
// name field, the data handling system's failure tests, and record words on a direct-access results file
// (the chain link in front of a record, its length word, its words in the file's precision converted in
// pieces of 1028, a pointer-table entry, whole blocks given back).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "dhs/dhs.hpp"
#include "ifrecords/held_table.hpp"
#include "ifrecords/ifrecords.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"

namespace ifrecords::detail {

/// One line on the data handling system's print unit, where the library writes its messages.
inline void print(std::string_view text) {
  platform::recio::write_line(static_cast<std::int32_t>(dhs::dhscom().IW), text);
}
/// The line that ends every error report of ROUTINE: " *** ERROR RETURN FROM ", the routine's name,
/// ", ERROR FLAG =" and STATUS as I6.
inline std::string error_return_line(std::string_view routine, I4 status) {
  return " *** ERROR RETURN FROM " + std::string(routine) + ", ERROR FLAG =" + platform::edit::fmt_i(status, 6);
}
inline void print_error_return(std::string_view routine, I4 status) { print(error_return_line(routine, status)); }
/// The put routines' form of that line: the data handling system's error word follows STATUS, as I6.
inline void print_error_return_with_dhs(std::string_view routine, I4 status) {
  print(error_return_line(routine, status) + platform::edit::fmt_i(dhs::dhscom().IERR, 6));
}
/// IERR := STATUS, and ROUTINE's error-return line.
inline void error_return(std::string_view routine, I4 status, I4& IERR) {
  IERR = status;
  print_error_return(routine, status);
}
/// NAME cut or blank-padded to the 8 characters of a record name.
inline std::string eight(std::string_view name) { return runenv::fit(name, 8); }
/// TEXT (at most 8 characters) blank-padded to 8 as one word of the bytes in memory order, and in MASK the
/// bytes TEXT fills. Built in registers: a text of 4 to 8 characters in two loads of 4 bytes, the second
/// ending at its last character (the loads overlap where it is shorter than 8, on the same bytes), a shorter
/// one byte by byte; the look-ups and the sequential put take it for every record's name.
inline std::uint64_t padded_word(std::string_view text, std::uint64_t& mask) {
  constexpr bool little = std::endian::native == std::endian::little;
  const std::size_t n = std::min<std::size_t>(text.size(), 8);
  std::uint64_t bytes = 0;
  if (little && n >= 4) {
    std::uint32_t head = 0, tail = 0;
    std::memcpy(&head, text.data(), 4);
    std::memcpy(&tail, text.data() + n - 4, 4);
    bytes = head | std::uint64_t{tail} << (8 * (n - 4));
  } else {
    for (std::size_t i = 0; i < n; ++i)
      bytes |= std::uint64_t{static_cast<unsigned char>(text[i])} << (little ? 8 * i : 56 - 8 * i);
  }
  mask = n == 8 ? ~0ull : little ? (1ull << (8 * n)) - 1 : ~(~0ull >> (8 * n));
  return (bytes & mask) | (0x2020202020202020ull & ~mask);
}
/// The status of a group without a table on the current input: IERR := 7309, and "Pointer table does not
/// exist" with the group's name when the print switch is above 0.
inline void no_table(std::string_view name, I4& IERR) {
  IERR = kNoTable;
  if (rfil73().print_switch > 0) print("     Pointer table does not exist, IDGR:" + eight(name));
}
/// The lines of -7337 for group NAME's directory entry IND: "Pointer table is empty or corrupted, IDGR:" with the
/// name, then words +0 to +7 of the entry, each after its name right-aligned in 14 columns, in 10 digits.
inline void report_corrupted_table(std::string_view name, I8 IND) {
  print("     Pointer table is empty or corrupted, IDGR:" + eight(name));
  const char* names[] = {"IATAB", "IPTAB", "NWTAB", "NWALL", "IDSEQ", "IFTAB", "NRTAB", "IPSEQ"};
  for (int k = 0; k < 8; ++k)
    print(platform::edit::fmt_a(names[k], 14) + platform::edit::fmt_i(rdir73().at(IND, k), 10));
}
/// PHED73 without its refusal of an entry of sizes without a table: the header of entry IND written, its
/// header and table reserved together where it has none (the way PTAB73 and PTCL73 lay a table out), or its
/// used extents rewritten. Statuses and lines as PHED73's.
void write_header(std::string_view IDGR, I8 IND, I4 NREF, I4& IERR);
/// Whether group NAME's entry IND holds sizes but no table (RDIR73::sizes_without_table), with the lines of -7337
/// when it does: the caller answers -7337 having read and written nothing.
inline bool lacks_table(std::string_view name, I8 IND) {
  if (!rdir73().sizes_without_table(IND)) return false;
  report_corrupted_table(name, IND);
  return true;
}
/// Group NAME on the current input (FGRI73): its entry IND, reference count NREF and group type GT. False,
/// with no_table's status and line, when the input holds no table of it.
inline bool find_input_table(std::string_view name, I8& IND, I4& NREF, I4& GT, I4& IERR) {
  I4 s = 0;
  FGRI73(name, IND, NREF, GT, s);
  if (IND > 0) return true;
  no_table(name, IERR);
  return false;
}
/// Group IDGR of two reference values on the current direct-access input (FGRI73): its entry IND. False with
/// IERR set otherwise: -7308 and ROUTINE's error line for an input of another kind, FGRI73's status for a group
/// without a table or known nowhere, 7338 for a group of another number of reference values, -7337 with its
/// lines and ROUTINE's error line for an entry of sizes without a table.
inline bool find_two_reference_group(std::string_view routine, std::string_view IDGR, I8& IND, I4& IERR) {
  const auto fail = [&](I4 status, std::string_view text) {
    IERR = status;
    print(" *** ERROR " + std::string(routine) + ", FLAG=" + platform::edit::fmt_i(IERR, 6) + std::string(text));
    return false;
  };
  if (rfil73().input_kind() != FileKind::direct) return fail(-kWrongFileType, " Impossible file type for operation.");
  I4 NREF = 0, GT = 0, s = 0;
  FGRI73(IDGR, IND, NREF, GT, s);
  if (IND <= 0) {
    IERR = s;
    return false;
  }
  if (NREF != 2) {
    IERR = kWrongReferenceCount;
    return false;
  }
  if (lacks_table(IDGR, IND)) return fail(-kTableCorrupted, "     Pointer table is empty or corrupted.");
  return true;
}
inline bool dhs_failed() { return dhs::dhscom().IERR < 0; }
/// The status of a failed transfer or reservation: a file the data handling system reports as read only
/// (its error -219 on a write, -319 on a reservation) gives -7319 with its error word reset; any other
/// failure gives FALLBACK.
inline I4 read_only_status(I4 fallback) {
  dhs::DHSCOM& d = dhs::dhscom();
  if (d.IERR == -219 || d.IERR == -319) {
    d.IERR = 0;
    return -kWriteNotAllowed;
  }
  return fallback;
}
/// One entry of an MD-file's key table at half-word POS: its key and its n half-words from POS + 3 (h[0]
/// is n, the data words follow). A count outside 1..100 is kept alone, nothing more is read.
struct KeyEntry {
  std::string key;
  std::vector<std::int32_t> h;
  I8 n() const { return h.empty() ? 0 : h[0]; }
  std::int32_t data(int k) const { return k >= 0 && k < static_cast<int>(h.size()) ? h[static_cast<std::size_t>(k)] : 0; }
  /// Data words 2 and 3 as one position (8-byte on a file of integer type 2, else word 2 alone).
  I8 position(I8 itype) const {
    return itype == 2 ? (static_cast<I8>(static_cast<std::uint32_t>(data(2))) | (static_cast<I8>(data(3)) << 32))
                      : data(2);
  }
};
/// Reads the key-table entry at POS of MD-file F (the key turned for a byte-swapped file); false on a
/// failed transfer.
bool read_key(I8 F, I8 pos, KeyEntry& e);

/* THE RESULT-SET INDEX (result_sets.cpp): the key tables of the direct-access files as far as they were
** walked, so that a result set is found by its reference without walking the table again.
** (1) entries are the entries of MD-file F's key table from half-word 1 on, in the walk's order, each with
**     its position and the integer data type in force there; the walk goes on at next, having counted
**     other entries of other kinds.
** (2) sets holds, for each reference among them, its first "RESULTS " entry; first is the first of all.
** (3) ended: the last entry is "IEND    " (the whole table is known); otherwise the walk goes on at next.
** (4) A walk that breaks (an unreadable entry, a continuation backwards, too many entries) commits nothing
**     of the entry where it broke: the next search meets it again.
** (5) PSEL73 keeps (1)-(3) for what it writes; OPEN73 and CLOS73 forget a file, the first direct-access
**     assignment of a run forgets all. What the index says is read back from the file before it is used
**     (the entry found, or "IEND"); a file that no longer says so is walked again from half-word 1.
** What the index cannot see: a key-table entry changed by a writer other than PSEL73 (the data handling
** system's transfers called on the open file, another program between OPEN73 and CLOS73) among the entries
** it passed, while the entry it reads back still says what the index says. So a "RESULTS " entry of the
** reference asked for written ahead of the one known, or over an entry of another reference or kind, is
** not found, and an "IEND" written ahead of the entry known is passed over. Seen, and the table walked
** again: the entry used changed (another key or reference), the last entry no longer "IEND".
*/
struct ResultSetIndex {
  struct Entry {
    std::string key;  // its 8 characters
    I8 pos = 0;       // its half-word
    I8 itype = 1;     // the integer data type in force there
  };
  struct File {
    std::vector<Entry> entries;
    std::unordered_map<I4, std::size_t> sets;  // reference -> its first "RESULTS " entry
    std::size_t first = NONE;                   // the first "RESULTS " entry
    std::vector<std::size_t> allocate;          // the "ALLOCATE" entries (sizes of new table areas)
    I8 next = 1;                                // where the walk goes on
    int other = 0;                              // entries of other kinds walked
    I8 itype = 1;                               // the integer data type at next
    I8 limit = 512;                             // the last half-word of the area that next lies in
    bool ended = false;                         // the last entry is "IEND    "
  };
  static constexpr std::size_t NONE = static_cast<std::size_t>(-1);
  std::map<I8, File> files;  // by MD-file number
  void reset() { files.clear(); }
  void forget(I8 file) { files.erase(file); }
  /// Checks (1)-(3) for every file against its key table read afresh; used in tests.
  bool consistent() const;
};
ResultSetIndex& result_set_index();

/* A SELECTION KEPT (result_sets.cpp): CSEL73 of the set it selected last on the same input file, with
** nothing since that could change the selection or a group, costs nothing: the entries of the set's groups
** get back what a selection gives the words that gets move (their walks at the start, the walking order in
** force now), and the same reference comes back with status 0, without a read of the file.
** (1) Kept: a CSEL73 that ended with status 0. Used: the same input file and reference (or 0 again, when it
**     was asked for with 0), the print switch at 0 or below (a selection would print nothing), the data
**     handling system's error flag clear.
** (2) What ends it (end_kept_selection): any select, put, release or delete of any set or group on any file:
**     CSEL73 itself (another set, or a failure), PSEL73, RSEL73; the puts PRES73, PREM73, PTXT73 (MRES73
**     puts through them); DREC73, DTAB73; whatever writes the directory RDIR73 or a pointer table: PTAB73,
**     PTCL73, PHED73; OPEN73, CLOS73, and SRES73 where it changes a current file or slot (one given up, a
**     new one taken, the input moved to another). Each ends it itself at its start, also where a routine it
**     calls would (PSEL73 calls PTAB73 and PHED73) or one that must follow would (a slot given up is taken
**     again by SRES73): no end rests on another path. Gets (GRES73, GREC73, GREM73, GTXT73, GNRC73, SFIR73)
**     do not: they move only what a reselection sets back.
** (3) What it cannot see: the file or the directory changed by another way than the library's routines
**     (the data handling system's transfers called on the file, another program).
*/
struct KeptSelection {
  bool kept = false;        // (1): a selection ended with 0 and nothing of (2) since
  I8 file = 0;              // the input's MD-file
  I4 asked = 0, ref = 0;    // the reference asked for (0: the first set) and the set's own
  I8 ngroup = 0;            // NGROUP after the selection
  std::vector<I8> entries;  // each directory entry the selection restored, in order
  /// Forgets everything: a run's first direct-access assignment, as it resets the result-set index.
  void reset() { *this = {}; }
};
KeptSelection& kept_selection();
/// Ends the selection kept (2).
void end_kept_selection();

/// LINE with the tabs of its first N fields of WIDTH columns from column 9 made blanks in each field that
/// holds nothing but blanks and tabs (a tab among a number's characters stays).
std::string tabs_of_empty_fields_blank(std::string_view line, int width, std::size_t n);
/// Values of a formatted interface-file line: fields of WIDTH columns from column 9 into V. A field that
/// is no number (a field of blanks and tabs alone is blank) gives the run time's conversion status; a value
/// out of range, one that the caller's reals (REAL) cannot hold, or one that is not finite (NaN, Inf,
/// Infinity in any case, as the run time reads them and a diverged analysis writes them), IOS_NUMERIC_RANGE.
/// A blank field reads as 0, as the run time reads it.
template <class Real, class T>
int read_fields(std::string_view line, int width, std::span<T> v) {
  int ios = platform::edit::parse_fields(line, 8, width, v);
  // A field of blanks and tabs alone is blank, as a line of them is nothing (a tab left after a short line).
  if (ios != 0 && line.find('\t') != std::string_view::npos)
    ios = platform::edit::parse_fields(tabs_of_empty_fields_blank(line, width, v.size()), 8, width, v);
  if (ios != 0) return ios;
  for (const T x : v)
    if (!std::isfinite(static_cast<Real>(x))) return platform::recio::IOS_NUMERIC_RANGE;
  return 0;
}
/// Values of an unformatted record: V.size() reals of SIZE bytes (4 or 8) from byte SKIP of B. A record
/// too short for them gives IOS_END_OF_RECORD, before anything is taken; a value that REAL cannot hold, or a
/// bit pattern of NaN or an infinity, IOS_NUMERIC_RANGE.
template <class Real, class T>
int record_fields(const std::vector<std::byte>& b, std::size_t skip, std::size_t size, std::span<T> v) {
  if (b.size() < skip || (b.size() - skip) / size < v.size()) return platform::recio::IOS_END_OF_RECORD;
  for (std::size_t k = 0; k < v.size(); ++k) {
    double x = 0;
    if (size == 8) {
      std::memcpy(&x, b.data() + skip + 8 * k, 8);
    } else {
      float y = 0;
      std::memcpy(&y, b.data() + skip + 4 * k, 4);
      x = y;
    }
    if (!std::isfinite(static_cast<Real>(x))) return platform::recio::IOS_NUMERIC_RANGE;
    v[k] = static_cast<T>(x);
  }
  return 0;
}
/// The 8-character name at the start of an unformatted head record; false when the record is shorter.
inline bool record_name(const std::vector<std::byte>& b, std::string& name) {
  name.assign(8, ' ');
  if (b.size() < 8) return false;
  std::memcpy(name.data(), b.data(), 8);
  return true;
}
/// The status a line read of the record gets gives for a line that holds a name in columns 1-8 where a
/// continuation line or an (8X,A) text line belongs: the line begins a record. No status of the run time
/// has this value.
inline constexpr int kLineBeginsRecord = -2;
/// How a line of a record fits the words it should hold: kNone, kShortLine (PLACE the numbers due, HELD
/// those the line holds), kNumberBeyondCount (PLACE the number's place on the line, VALUE the number as
/// written) or kBadNumber (PLACE the record's word, VALUE what the field holds, IOS the run time's status),
/// as DamagedInput tells them.
struct LineFit {
  DamagedInput::Fault fault = DamagedInput::kNone;
  I8 place = 0, held = 0;
  std::string value;
  I8 at = 0;    // the line (0: the line read last)
  int ios = 0;  // kBadNumber: the read's status
};
/// The record gets' LineFit, kept for the capacity of its text: a get clears its fault as it starts.
LineFit& line_fit_scratch();
/// The status a line read of the record gets gives for a line whose LineFit is not kNone (the reader keeps
/// the fit). No status of the run time has this value.
inline constexpr int kLineOffCount = -3;
/// The fit of the formatted continuation line L (fields of WIDTH columns from column 9) on which the count
/// puts M numbers (at most 4): a field among the first M that is blank makes it kShortLine; as the record's
/// last line (LAST), a field after them that holds anything but 0 makes it kNumberBeyondCount. The writer's
/// line, each field ending in a digit and the last line written short, is told by a look at one column per
/// field.
LineFit line_fit_of(std::string_view l, int width, std::size_t m, bool last);
inline LineFit formatted_line_fit(std::string_view l, int width, std::size_t m, bool last) {
  const std::size_t w = static_cast<std::size_t>(width), end = 8 + m * w;
  bool usual = l.size() >= end && (!last || l.size() == end);
  for (std::size_t k = 1; usual && k <= m; ++k) usual = l[8 + k * w - 1] != ' ';
  return usual ? LineFit{} : line_fit_of(l, width, m, last);
}
/// Whether the lines read of a record are those of one that counts its words: not, or those before its
/// last, or up to its last.
enum class Counted { kNot, kGoesOn, kEnds };
/// The fits of the lines of a count, the first that does not fit told. A line holding fewer numbers than
/// the count puts on it is told once the count ends within the record's lines (at a number beyond it, or
/// at its end): where a later line begins a record, or the file ends, the count itself took in too many
/// lines, which the reader tells instead.
struct CountedLines {
  LineFit first_short;
  /// The fit F of the line AT: kLineOffCount, with FIT the line to tell, where the read stops here.
  int line(const LineFit& f, I8 at, LineFit& fit) {
    if (f.fault == DamagedInput::kNumberBeyondCount) {
      fit = first_short.fault != DamagedInput::kNone ? first_short : f;
      return kLineOffCount;
    }
    if (f.fault == DamagedInput::kShortLine && first_short.fault == DamagedInput::kNone) {
      first_short = f;
      first_short.at = at;
    }
    return 0;
  }
  /// At the end of the lines read: 0, or kLineOffCount with FIT the first short line.
  int end(LineFit& fit) const {
    if (first_short.fault == DamagedInput::kNone) return 0;
    fit = first_short;
    return kLineOffCount;
  }
};
/// The fit of a line's values V (at most four), of which the record takes the first M: a value after them
/// other than 0 makes it kNumberBeyondCount, told as the formatted LINE has it (fields of WIDTH columns from
/// column 9), or as the writer writes it where LINE is empty (an unformatted record).
LineFit beyond_fit(std::span<const double> v, std::size_t m, std::string_view line = {}, int width = 16);
/// The next line (unformatted: record) of the sequential input S, counted in S.lines_read unless the
/// file ended.
inline int next_line(FileSlot& s, std::string& line) {
  const int ios = platform::recio::read_line(static_cast<int>(s.unit), line);
  if (ios != platform::recio::IOS_EOF) ++s.lines_read;
  return ios;
}
int next_record(FileSlot& s, std::vector<std::byte>& b);
/// A line read IOS that failed inside record S.head (its first line S.head_at) of the sequential input S:
/// the end of the file (the record's count runs past it) or kLineBeginsRecord (the count takes in the line
/// read last, which begins record TAKEN_IN), both noted in not_copied().damaged when no damage is noted
/// there yet; or another status, a line that does not read. Writes the messages: the file kind's read
/// error line, then the fault; for a line that does not read the I/O status and unit (unformatted: and the
/// record size; a value out of range its own lines first) and the status text. Returns the status: -7326
/// formatted, -7327 unformatted. IOS kLineOffCount: the line read last does not FIT the numbers the count
/// of record S.head puts on it, noted likewise. A field that does not read (FIT kBadNumber with the
/// status IOS) is noted after the read error's lines.
I4 sequential_read_failure(FileSlot& s, int ios, std::string_view taken_in = {}, const LineFit& fit = {});
/// The same for the line read last, which has no name where a record begins: the line after record
/// S.head. The status.
I4 line_without_name(FileSlot& s);
/// The same for the line read last, which has no name but lies beyond the words that the count words of
/// record S.head give (S.counts). The status.
I4 line_beyond_count(FileSlot& s);
/// Notes and tells that record S.head, taken from the sequential input S, has a reference value below 1:
/// VALUE (rounded) in word WORD. The copy that met it stops with -7336.
void reference_below_one(const FileSlot& s, I8 word, I8 value);
/// The same for the line read last, NEXT its name (blank: none), which follows the end mark IEND of record
/// S.head: a record after the end of the file's data. The status.
I4 line_after_end_mark(FileSlot& s, std::string_view next);
/// The same for word WORD of the table line S.head, which holds VALUE (as the file has it, or rounded): a
/// type code no table can have, a table size below 0, or a number beyond the words its word 1 gives (FAULT).
/// The status.
I4 table_line_fault(FileSlot& s, I8 word, std::string value, DamagedInput::TableFault fault);
/// The same for the counted record S.head, whose word 1 (VALUE as the file has it) rounds to LENGTH, below 1:
/// no record's length (and no table line's, which is -1 or below). The status.
I4 length_below_one(FileSlot& s, I8 length, std::string value);
/// The same for the end mark IEND, record S.head, whose word 1 (VALUE as the file has it) is none of an end
/// mark's values (0, 1, 2, 4): a record of more words than its one line holds, or one the copy would take in.
/// The status.
I4 end_mark_word(FileSlot& s, std::string value);
/// What follows the end mark of the file's data, IEND (record S.head), on the sequential input S: lines
/// that hold nothing, lines of zeros without a name and further end marks (IEND, ENDFILE) are read to the
/// end of the file; anything else is a record after the end, noted and told. 0, or the status (-7326
/// formatted, -7327 unformatted).
I4 after_end_mark(FileSlot& s);
/// Notes and tells that the sequential input S ended (at its line read last) before its end mark IEND,
/// where the copy of it stops. The status (-7301).
I4 no_end_mark(const FileSlot& s);
/// Where a record read from a sequential file ends (the table of record layouts, record_layouts.cpp, the one
/// place that decides it): kWordOne its word 1 (counted records: group types 0 and 1, groups the library
/// does not know); kText its text lines' counts (TEXT and DATE: word 4 lines of 72 characters; the
/// name-and-text records of group type 4: words 3 and 4); kLegacy its words 4 and 5 (BNWALO, BEWALO1); kFixed
/// a length the format fixes (GNODE, GCOORD, IDENT, ...); kOwnCount its own count words (BNBCD, BNDISPL,
/// BNLOAD, GELMNT1, GELREF1); kOpen the next line with a name (every other line group, as MISOSEL).
enum class Ends : std::uint8_t { kWordOne, kText, kLegacy, kFixed, kOwnCount, kOpen };
inline constexpr I8 kNotYet = -1;  // layout_words: a count word lies beyond the words given
inline constexpr I8 kNoEnd = -2;   // layout_words: the words give no end (open)
/// The first N words of a record as the reader holds them, in 4-byte (F) or 8-byte (D) reals: word k (from
/// 1) is W(k), 0 beyond them.
struct FirstWords {
  const float* f = nullptr;
  const double* d = nullptr;
  I8 n = 0;
  double operator()(I8 k) const { return k < 1 || k > n ? 0.0 : f ? static_cast<double>(f[k - 1]) : d[k - 1]; }
};
/// The lines of a text record: in each of two blocks LINES lines of CHARS characters, (A72) lines of 72
/// characters (TEXT, DATE: the first block alone), or lines behind 8 blanks (BEHIND_BLANKS: the name and
/// text lines of a name-and-text record).
struct TextLines {
  bool behind_blanks = false;
  std::array<I8, 2> lines{}, chars{};
};
struct Layout {
  Ends ends;
  I8 first_word;  // the record's word that the first number of its first line is (1, or 2: word 1 unwritten)
  I8 fixed;       // kFixed: the record's words
  I8 needs;       // kWordOne, kText, kLegacy, kOwnCount: the words that hold its count words
  I8 (*words)(const FirstWords& w, CountWords& counts);      // kWordOne, kLegacy, kOwnCount: its words
  TextLines (*lines)(const FirstWords& w, CountWords& counts);  // kText: its lines
};
/// The 8 characters of a record name as the one word they are compared as.
constexpr std::uint64_t name_key(const char (&word)[9]) {
  return std::bit_cast<std::uint64_t>(std::array<char, 8>{word[0], word[1], word[2], word[3], word[4], word[5], word[6], word[7]});
}
/// The layout of the name of KEY among the names that decide a layout alone; null for any other.
const Layout* layout_of_name(std::uint64_t key);
/// The layout of record NAME (8 characters) decided by its name alone (TEXT, DATE, BNWALO, BEWALO1, of any
/// group); null for any other name (told by four word comparisons).
inline const Layout* layout_by_name(std::string_view name) {
  if (name.size() != 8) return nullptr;
  std::uint64_t key = 0;
  std::memcpy(&key, name.data(), 8);
  if (key != name_key("TEXT    ") && key != name_key("DATE    ") && key != name_key("BNWALO  ") &&
      key != name_key("BEWALO1 "))
    return nullptr;
  return layout_of_name(key);
}
/// The layout of record NAME (8 characters), not one of layout_by_name's, of group type GT (0 for a group the
/// library does not know): a name-and-text record (4), a line group (2, 3, 5) by its row or open, a counted
/// record (any other).
const Layout& layout_of_group(std::string_view name, I4 GT);
/// The layout of record NAME (8 characters), its group looked up on the current input (FGRI73, its status
/// not kept) where its name alone does not give it.
const Layout& layout_of(std::string_view name);
/// The words the layout L gives a record whose first words are W (word k W(k)), the count words added to
/// COUNTS: kFixed its length (COUNTS.fixed); kWordOne, kLegacy and kOwnCount what its count words give,
/// kNotYet while they lie beyond W, kNoEnd where they give no length (fewer than 0 DOFs, another complex flag,
/// an element type of no fixed number of nodes, a GELREF1 with node-wise lists); kNoEnd for kOpen.
inline I8 layout_words(const Layout& l, const FirstWords& w, CountWords& counts) {
  if (l.ends == Ends::kFixed) {
    counts.fixed = l.fixed;
    return l.fixed;
  }
  if (!l.words) return kNoEnd;
  return w.n < l.needs ? kNotYet : l.words(w, counts);
}
/// The lines the kText layout L gives a record whose first words (the first line's) are W, the count words
/// added to COUNTS.
TextLines layout_lines(const Layout& l, const FirstWords& w, CountWords& counts);
/// A counted record that counts its items as well as its words: the count in word WORD, the record's words
/// BASE + PER x the count; word 1 may give more only where the words after those are 0 (padding).
struct ItemCount {
  I8 word, base, per;
};
/// The item count of the counted record NAME (8 characters): RDRESCMB (word 4 basic cases of three words
/// after word 4), HIERARCH (word 8 children after word 8), RDNODRES and RDELNFOR (word 3 component codes
/// after word 3); null for any other name. Out of line.
const ItemCount* item_count_named(std::string_view name);
/// The same, any name that does not begin with RD or HI (the results' values, RV...) told by one comparison.
inline const ItemCount* item_count_of(std::string_view name) {
  if (name.size() < 2 || !((name[0] == 'R' && name[1] == 'D') || (name[0] == 'H' && name[1] == 'I'))) [[likely]]
    return nullptr;
  return item_count_named(name);
}
/// Whether the words FROM, FROM + 1, ... (V) of the counted record S.head, the numbers of its line AT (LINE
/// its text, empty where the file is unformatted or the line was read before this get), lie within the words
/// its item count gives it (S.resume): the count word among them sets that end (and is added to S.counts).
/// False with FIT kCountLeavesWords for the first word after the end that is not 0.
template <class T>
bool items_fit(FileSlot& s, I8 from, std::span<const T> v, std::string_view line, int width, I8 at, LineFit& fit);
/// The same for the usual record, which counts no items: one comparison.
template <class T>
inline bool within_items(FileSlot& s, I8 from, std::span<const T> v, std::string_view line, int width, I8 at,
                         LineFit& fit) {
  return s.resume.item_word == 0 || items_fit(s, from, v, line, width, at, fit);
}
/// The words of a table line (a pointer-table definition) whose word 1 is NW (below 0): 3 for the short form
/// of older files (-1, -2, -3: word 1 and two sizes), -NW otherwise.
I8 table_line_words(I8 NW);
/// Field K (from 0) of the formatted line L in fields of WIDTH columns from column 9, blanks at either end
/// taken off (empty where the line is shorter).
std::string field_text(std::string_view l, int width, std::size_t k);
/// The columns of a formatted numeric line that hold its name and four fields of WIDTH columns: 72, or 104
/// in the E24.16 form. The next kSequenceColumns (73-80, 105-112) are a card's sequence columns, which hold
/// no data (a sequence number, a short note).
constexpr std::size_t data_columns(int width) { return 8 + 4 * static_cast<std::size_t>(width); }
inline constexpr std::size_t kSequenceColumns = 8;
/// Whether the formatted line L holds nothing in its fields of WIDTH columns and after the card's sequence
/// columns: no character but blanks, tabs and CR there (an empty line, or a CR alone, which the run time
/// takes off, a line of blanks and tabs, a card with its sequence number alone). Out of line.
bool nothing_in_columns(std::string_view l, int width);
/// The same, the usual line told by a look at its first field's last column (a character above the blank
/// is no white space).
inline bool holds_nothing(std::string_view l, int width) {
  if (l.size() > 23 && static_cast<unsigned char>(l[23]) > ' ') return false;
  return nothing_in_columns(l, width);
}
/// The fit of the formatted line L (fields of WIDTH columns from column 9), line AT of the file, after its
/// fields and the card's sequence columns: kPastFields (PLACE the last field's last column, VALUE what stands
/// after it, from its first character that is not blank) where anything but blanks, tabs and CR stands past
/// the sequence columns, kHoldsCr (PLACE the CR's column) where such a line holds a CR before its text ends
/// (its lines end in CR alone), else kNone. Out of line: the usual line ends before.
LineFit past_fields_fit(std::string_view l, int width, I8 at);
/// Whether the numeric line L holds something past its four fields of WIDTH columns and the card's sequence
/// columns after them, FIT then telling it (a fifth number in the line's form reaches past them). The usual
/// line, at most as long as a card, costs one length comparison.
inline bool past_fields(std::string_view l, int width, I8 at, LineFit& fit) {
  if (l.size() <= data_columns(width) + kSequenceColumns) [[likely]] return false;
  fit = past_fields_fit(l, width, at);
  return fit.fault != DamagedInput::kNone;
}
/// The first field among the N of WIDTH columns from column 9 of the formatted line L that does not read as
/// a value of REAL: kBadNumber, its place the record's word FIRST_WORD plus the field's (from 0), what it
/// holds, the read status, AT the line; kStrayByte (its place the byte's column, IOS kLineOffCount) where that
/// field holds a byte no line of text holds (a NUL of padding, a ^Z), which the field's text would not show;
/// kNone when all read.
template <class Real>
LineFit bad_number(std::string_view l, int width, std::size_t n, I8 first_word, I8 at) {
  LineFit fit;
  for (std::size_t k = 0; k < n; ++k) {
    const std::string_view from = l.substr(std::min(l.size(), k * static_cast<std::size_t>(width)));
    std::array<double, 1> v{};
    const int ios = read_fields<Real>(from, width, std::span<double>(v));
    if (ios == 0) continue;
    fit.at = at;
    const std::size_t column = 8 + k * static_cast<std::size_t>(width);
    if (const runenv::StrayByte b = runenv::stray_byte(from.substr(std::min(from.size(), std::size_t{8}), width));
        !b.name.empty()) {
      fit.fault = DamagedInput::kStrayByte;
      fit.place = static_cast<I8>(column + b.column);
      fit.value = std::string(b.name);
      fit.ios = kLineOffCount;
      break;
    }
    fit.fault = DamagedInput::kBadNumber;
    fit.place = first_word + static_cast<I8>(k);
    fit.value = field_text(l, width, k);
    fit.ios = ios;
    break;
  }
  return fit;
}
/// The first value among the N of SIZE bytes (4 or 8) from byte SKIP of the unformatted record B that REAL
/// cannot hold, where record_fields gives IOS_NUMERIC_RANGE: kBadNumber, its place the record's word
/// FIRST_WORD plus the value's (from 0), what it holds (NaN or an infinity with its bit pattern, another
/// value written out), the status, AT the record; kNone when all read.
LineFit bad_word(const std::vector<std::byte>& b, std::size_t skip, std::size_t size, std::size_t n, I8 first_word,
                 I8 at, bool single);
template <class Real>
LineFit bad_word(const std::vector<std::byte>& b, std::size_t skip, std::size_t size, std::size_t n, I8 first_word,
                 I8 at) {
  return bad_word(b, skip, size, n, first_word, at, std::is_same_v<Real, float>);
}
/// The fault of a name field whose characters the fast look of name_field_fault did not pass (a tab, a byte
/// no line of text holds), FIT telling it; false for another byte (a CR, a NUL after a name, a letter beyond
/// ASCII). Out of line.
bool odd_name_field(std::string_view l, I8 at, LineFit& fit);
/// Whether the name field (columns 1-8) of the formatted line L, line AT, holds a tab (FIT then kTabInName,
/// its place the tab's column) or a byte that no line of text holds (kStrayByte, its place the byte's column,
/// its value what it is: a UTF-8 byte-order mark, a ^Z, a form feed, or a NUL where the line begins, the
/// padding of a file). The one judgement of a name field's characters beyond a name or blanks, for every line
/// read by its columns (a line that holds nothing aside): the format counts columns, and a tab there (an
/// editor's for blanks, or a name padded with one) moves every number after it out of its field, a sign even
/// into the name field, so no name is read from such a line; a stray byte is named for what it is, where it
/// would make a name of no record or a line of no name.
inline bool name_field_fault(std::string_view l, I8 at, LineFit& fit) {
  // The field's 8 bytes in one word (blanks beyond a short line): every byte from 0x20 to 0x7F, no tab, no
  // control byte and none beyond ASCII, told at once.
  std::uint64_t w = 0x2020202020202020u;
  if (l.size() >= 8) [[likely]]
    std::memcpy(&w, l.data(), 8);
  else
    for (std::size_t i = 0; i < l.size(); ++i)
      w = (w & ~(std::uint64_t{0xff} << 8 * i)) | std::uint64_t{static_cast<unsigned char>(l[i])} << 8 * i;
  if ((((w - 0x2020202020202020u) | w) & 0x8080808080808080u) == 0) [[likely]] return false;
  return odd_name_field(l, at, fit);
}
/// The next formatted line of the sequential input S that holds something into LINE, the lines that hold
/// nothing passed over; the read status, or kLineOffCount where its name field holds a tab or a stray byte
/// (FIT tells it).
inline int next_line_holding(FileSlot& s, std::string& line, LineFit& fit) {
  const int width = s.width == 24 ? 24 : 16;
  int ios = 0;
  while ((ios = next_line(s, line)) == 0 && holds_nothing(line, width)) {
  }
  if (ios == 0 && name_field_fault(line, s.lines_read, fit)) return kLineOffCount;
  return ios;
}

/// Entries a results-file table made from the sequential file on UNIT may have: 8 for every byte of the
/// file, at least 2^25 (no bound when the file's size is unknown). A reference or a table size read from
/// such a file that needs more is refused before any table is sized.
I8 table_limit(I8 unit);
/// The message of a table size beyond TABLE_LIMIT: the group, its sizes and the limit, then where the
/// record (or table line) that asked for it stands in the sequential input S: its first line (unformatted:
/// record) and the file. Noted in not_copied().beyond_table_limit (the first since the area was cleared).
void report_table_limit(std::string_view name, std::span<const I8> sizes, I8 limit, const FileSlot& s);

/// Follows the type-5 chain from the record at FIRST: LAST its last record, COUNT its records, and where
/// FIRST_LINK is given the link in front of FIRST as read. False when a link comes back to a record already
/// passed (the chain would never end) or a read fails (the data handling system's error flag then tells which).
bool walk_chain(I8 file, int precision, I8 first, I8& last, I8& count, I8* first_link = nullptr);
/// The message lines of a chain that comes back to a record already passed.
void report_chain_loop(std::string_view name, I8 pointer);

/// The chain link in front of the record at POINTER (precision 2: one 8-byte word; else one file integer).
I8 read_link(I8 file, int precision, I8 pointer);
/// Word 1 of the record at POINTER, as a real.
double read_length(I8 file, int precision, I8 pointer);
/// A length word rounded to the nearest integer (0 when it is no length at all).
I8 nint_length(double v);
/// V rounded to the nearest integer, halves away from zero: std::llround's value for every V, without
/// its library call where V is below 2^52 (there the truncation and the remainder are exact).
[[gnu::always_inline]] inline I8 nearest(double v) {
  if (std::fabs(v) < 4.0e15) {  // false for NaN
    const I8 t = static_cast<I8>(v);
    const double r = v - static_cast<double>(t);
    return t + (r >= 0.5 ? 1 : 0) - (r <= -0.5 ? 1 : 0);
  }
  return static_cast<I8>(std::llround(v));
}
/// Whether NAME holds only blanks and NULs (no name, as trimmed would leave it empty); an 8-character
/// name is tested as one word.
inline bool blank_name(std::string_view name) {
  if (name.size() != 8) return runenv::trimmed(name).empty();
  std::uint64_t x = 0;
  std::memcpy(&x, name.data(), 8);
  return (x | 0x2020202020202020u) == 0x2020202020202020u;  // every byte 0x20 or 0x00
}
/// Whether the record name NAME is the 8-character WORD, compared as one 8-byte word.
inline bool is_name(std::string_view name, const char (&word)[9]) {
  if (name.size() != 8) return false;
  std::uint64_t a = 0, b = 0;
  std::memcpy(&a, name.data(), 8);
  std::memcpy(&b, word, 8);
  return a == b;
}
/// Whether the formatted line L holds a name in columns 1-8, where a continuation line has blanks.
inline bool begins_record(std::string_view l) { return !blank_name(l.substr(0, std::min<std::size_t>(8, l.size()))); }
/// The type word of slot S for a message; blank when there is no slot.
inline std::string type_word(const FileSlot* s) { return s ? s->type : std::string(11, ' '); }
/// TO becomes FROM; an 8-character name over an 8-character one is copied in place (record names are
/// set once per record, and the general assignment costs more than the copy).
inline void copy_name(std::string& to, std::string_view from) {
  if (to.size() == 8 && from.size() == 8) std::memcpy(to.data(), from.data(), 8);
  else to.assign(from);
}
/// The first line of record NAME, line AT of the sequential input S, is taken: a damage found later names
/// it.
[[gnu::always_inline]] inline void take_head(FileSlot& s, std::string_view name, I8 at) {
  if (name.size() == 8 && s.head.size() == 8) std::memcpy(s.head.data(), name.data(), 8);
  else s.head = eight(name);
  s.head_at = at;
  s.counts.n = 0;
  s.counts.fixed = 0;
  s.resume.item_word = 0;
}
/// Where the line L whose name field holds a tab (FIT, kTabInName) has a name before the tab, the record of
/// that name, taken at the line read last of S, is the one the message names.
inline void take_name_before_tab(FileSlot& s, std::string_view l, const LineFit& fit) {
  const std::string_view before = l.substr(0, static_cast<std::size_t>(std::max<I8>(fit.place - 1, 0)));
  if (!runenv::trimmed(before).empty()) take_head(s, eight(before), s.lines_read);
}
/// N words of the record at POINTER into OUT; false on a failed transfer.
template <class Real>
bool read_words(I8 file, int precision, I8 pointer, I8 n, std::span<Real> out);
/// The entry at P of the table of group IND (its CD-array, else its MD-file); false on a failed read.
bool read_entry(I8 IND, I8 P, I8& value);
/// Writes DATA from the file position AT (a record's word 1 at its pointer) in the group's precision,
/// converted in pieces of 1028; false on a failed transfer.
template <class Real>
bool write_words(I8 file, int precision, I8 at, std::span<const Real> data);

/// Whether a word of V has every exponent bit set (NaN, an infinity), as a 4-byte real where NARROWED: one pass
/// of an and, an add and an or a word, which carries a full exponent into the sign bit; two words at a time, as
/// the halves of one 8-byte word (a record of a few words takes no vector set-up).
inline bool any_not_finite(std::span<const float> v, bool = false) {
  constexpr std::uint64_t exponents = 0x7F8000007F800000u, carry = 0x0080000000800000u;
  std::uint64_t acc = 0;
  const float* p = v.data();
  const std::size_t n = v.size();
  std::size_t k = 0;
  for (; k + 2 <= n; k += 2) {
    std::uint64_t a = 0;
    std::memcpy(&a, p + k, 8);
    acc |= (a & exponents) + carry;
  }
  if (k < n) acc |= (std::bit_cast<std::uint32_t>(p[k]) & 0x7F800000u) + 0x00800000u;
  return (acc & 0x8000000080000000u) != 0;
}
inline bool any_not_finite(std::span<const double> v, bool narrowed) {
  std::uint64_t acc = 0;
  if (narrowed) {
    for (const double x : v) acc |= (std::bit_cast<std::uint32_t>(static_cast<float>(x)) & 0x7F800000u) + 0x00800000u;
    return (acc & 0x80000000u) != 0;
  }
  for (const double x : v) acc |= (std::bit_cast<std::uint64_t>(x) & 0x7FF0000000000000u) + 0x0010000000000000u;
  return (acc & 0x8000000000000000u) != 0;
}
/// The first of V (from 1) that any_not_finite finds; 0 when none.
template <class Real>
I8 place_not_finite(std::span<const Real> v, bool narrowed);
/// Of the words DATA of a record of group type GT with NREF reference values, DATA[0] its word FROM, the
/// first (its word in the record) that holds a number and is not finite, or becomes infinite written as a
/// 4-byte real (NARROWED); 0 when none. Every word holds a number but a text record's packed lines (group
/// type 4: from word 6, a name-and-text record's from word 5): those are characters, whatever reals their
/// bits make.
template <class Real>
inline I8 first_not_finite_word(I4 GT, I4 NREF, I8 from, std::span<const Real> data, bool narrowed) {
  std::size_t n = data.size();
  if (GT == 4) n = static_cast<std::size_t>(std::clamp<I8>((NREF == 0 ? 6 : 5) - from, 0, static_cast<I8>(n)));
  if (!any_not_finite(data.first(n), narrowed)) return 0;
  return from - 1 + place_not_finite(data.first(n), narrowed);
}
/// A put's refusal of record NAME (NREF reference values REF; without them its NUMBER in the group where
/// known), its word WORD of VALUE not being finite: noted in not_finite() and told in the library's lines,
/// before the caller's error return.
void refuse_not_finite(std::string_view name, I4 NREF, const std::array<I8, 3>& ref, I8 word, double value, I8 number = 0);

/// Where a record lies on a direct-access results file: its MD-file, the position of its word 1 (0: no
/// record) and its group's precision.
struct RecordPlace {
  I8 file = 0;
  I8 pointer = 0;
  int precision = 1;
};
/// The record the last direct-access record get delivered (GREC73's walk) and the record the last
/// direct-access record put wrote (pointer 0 when the put wrote none). A record behind the first of a
/// type-5 chain has no table entry of its own, so the whole-file copy continues a cut record at these
/// places instead of through the pointer table, which leads to the chain's first record.
struct LastPlaces {
  RecordPlace got, put;
  void reset() { *this = {}; }
};
LastPlaces& last_places();

/// The blocks the record gets keep between calls, each found again while its buffer holds it in the pool's
/// opening it was found in (dhs::HeldBlock), else looked up: the block of the chain link read last, of the
/// record read last, of the table entry read last and of the entries a walk read last.
struct ReadBlocks {
  dhs::HeldBlock link, record, entry, walk;
};
ReadBlocks& read_blocks();

/// Gives the scratch array ARRAY of a temporary table back: to the pool when it is a lent pool array, else
/// to the toolkit. 0, or -7311 when the toolkit does not know it.
I4 release_scratch_array(I8 array);
/// Whether the scratch arrays and the temporary tables agree: a temporary table's entry (NWALL -1) that holds
/// an array names one that no other entry names, lent to it (a pool array held negative with the entry as its
/// group, or a toolkit array that PTAB73 took); a lent pool array is named by its group's entry. The tests check
/// it after every call; the debug build asserts at each hand-out that no entry names the array handed out.
bool scratch_arrays_consistent();

/// Gives back to FILE's account the whole blocks of the single-precision units [P, P + N), from the first
/// block start at or after P: the allocator takes only whole blocks, the rest of a block stays reserved.
void give_back_whole_blocks(I8 file, I8 p, I8 n);

/// Space for a record of N single-precision units on FILE: with packed placement carved out of the file's
/// current area (an even number of units), else straight from the account (IAMS03). The half-word
/// pointer; 0 after a failure of the allocator, whose error word stays set.
I8 record_units(I8 file, I8 n);
/// The pointer record_units(FILE, N) gives when it takes the space from the file's current area without
/// the allocator; 0 when it would not (nothing is changed either way).
I8 carved_units(I8 file, I8 n);
/// The same for a record of N file units (precision 2): the file-unit pointer (packed only where the
/// unit factor is 1, else IAMD03).
I8 record_words(I8 file, I8 n);
/// Forgets FILE's current area without giving it back (the file is opened anew).
void forget_record_area(I8 file);
/// Forgets every file's current area and the chunks without giving them back: the files of a run before (the
/// first direct-access assignment of a run calls it).
void forget_record_space();

}  // namespace ifrecords::detail

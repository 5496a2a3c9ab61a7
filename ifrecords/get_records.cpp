// ifrecords/get_records.cpp: getting records of a data group from the current direct-access input file
// by walking its pointer table (GREC73 into 4-byte reals, GREC73_R likewise, GREC73_D into 8-byte
// reals), the records of a type-5 chain one by one; and the reset of a group's walk (SFIR73). One core
// serves the three variants.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>

#include "dhs/dhs.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"
#include "runenv/files.hpp"

namespace ifrecords {

namespace {

using namespace std::string_view_literals;

using detail::is_name;
// Whether NAME begins with "FORMAT" (the width switch records).
bool is_format_name(std::string_view name) { return name.size() >= 6 && std::memcmp(name.data(), "FORMAT", 6) == 0; }

using detail::blank_name;
using detail::dhs_failed;
using detail::eight;
using detail::print;
using detail::read_fields;
using detail::record_fields;
using detail::record_name;
using detail::report_chain_loop;
using detail::walk_chain;
namespace ed = platform::edit;
}  // namespace

namespace detail {

constexpr I8 conversion_buffer = 1028;  // words converted per transfer

// The chain link in front of the record at POINTER (precision 2: one 8-byte word; else one file integer).
I8 read_link(I8 file, int precision, I8 pointer) {
  if (precision == 2) {
    std::array<std::int64_t, 1> w{};
    I8 p = pointer - 1;
    dhs::MARD02(file, p, 1, w);
    return w[0];
  }
  const I8 L = dhs::MDIP02(file);
  // In a buffered block: in one look (a 4-byte link, or an 8-byte one on a word of its own).
  if (I8 link = 0; (L == 1 || (L == 2 && pointer % 2 == 1)) &&
                   dhs::read_held_integers(file, L == 1 ? pointer - 1 : (pointer - 1) / 2, 1, link) == 1)
    return link;
  std::array<std::int32_t, 2> w{};
  I8 p = pointer - L;
  dhs::MARS02(file, p, L, std::span<std::int32_t>(w.data(), static_cast<std::size_t>(L)));
  I8 link = 0;
  if (L == 2) std::memcpy(&link, w.data(), 8);
  else link = w[0];
  return link;
}

// Word 1 of the record at POINTER as a real.
double read_length(I8 file, int precision, I8 pointer) {
  I8 p = pointer;
  if (precision == 2) {
    std::array<std::int64_t, 1> w{};
    dhs::MARD02(file, p, 1, w);
    return std::bit_cast<double>(w[0]);
  }
  std::array<std::int32_t, 1> w{};
  dhs::MARS02(file, p, 1, w);
  return std::bit_cast<float>(w[0]);
}

I8 nint_length(double v) {
  return std::fabs(v) < 2.0e9 ? nearest(v) : 0;
}

// N words of the record at POINTER into OUT, converted from the file's precision in pieces of the buffer.
template <class Real>
bool read_words(I8 file, int precision, I8 pointer, I8 n, std::span<Real> out) {
  I8 p = pointer;
  for (I8 done = 0; done < n; done += conversion_buffer) {
    const I8 m = std::min(conversion_buffer, n - done);
    if (precision == 2) {
      std::array<std::int64_t, conversion_buffer> w;  // only the M words used are set
      std::fill_n(w.begin(), m, 0);
      dhs::MARD02(file, p, m, std::span<std::int64_t>(w.data(), static_cast<std::size_t>(m)));
      for (I8 k = 0; k < m; ++k)
        out[static_cast<std::size_t>(done + k)] = static_cast<Real>(std::bit_cast<double>(w[static_cast<std::size_t>(k)]));
    } else if constexpr (std::is_same_v<Real, float>) {
      // The values keep their bits: read straight into the caller's reals (zeros where a failed read stops).
      float* const to = out.data() + done;
      std::memset(to, 0, static_cast<std::size_t>(m) * sizeof(float));
      dhs::MARS02(file, p, m, std::span<std::int32_t>(reinterpret_cast<std::int32_t*>(to), static_cast<std::size_t>(m)));
    } else {
      std::array<std::int32_t, conversion_buffer> w;  // only the M words used are set
      std::fill_n(w.begin(), m, 0);
      dhs::MARS02(file, p, m, std::span<std::int32_t>(w.data(), static_cast<std::size_t>(m)));
      for (I8 k = 0; k < m; ++k)
        out[static_cast<std::size_t>(done + k)] = static_cast<Real>(std::bit_cast<float>(w[static_cast<std::size_t>(k)]));
    }
    if (dhs_failed()) return false;
  }
  return true;
}

// The record of 4-byte values at POINTER in one look at the buffer pool, when its block is held and
// nothing is traced (dhs::read_counted_halves): NW its length, N the values put into OUT, at most ROOM,
// as read_length and read_words would give them. False, with nothing read, otherwise (among others a
// length below 1 or values beyond one conversion buffer).
bool read_held_record(I8 file, I8 pointer, I8 room, std::span<float> out, I8& NW, I8& n) {
  struct Lengths {
    I8 room, NW;
  } lengths{std::max<I8>(room, 0), 0};
  const auto count = [](std::int32_t first, void* context) -> std::int64_t {
    Lengths& l = *static_cast<Lengths*>(context);
    l.NW = nint_length(std::bit_cast<float>(first));
    const I8 m = std::min(l.NW, l.room);
    return l.NW < 1 || m > conversion_buffer ? -1 : m;
  };
  // The values keep their bits: they are copied, not converted, into the caller's reals.
  const std::span<std::int32_t> halves(reinterpret_cast<std::int32_t*>(out.data()), out.size());
  n = dhs::read_counted_halves(file, pointer, halves, count, &lengths);
  NW = lengths.NW;
  return n >= 0;
}

// The table entry at P of group IND: from its CD-array, else its MD-file. False on a failed read.
bool read_entry(I8 IND, I8 P, I8& value) {
  RDIR73& d = rdir73();
  std::array<std::int64_t, 1> w{};
  I8 p = P;
  if (d.at(IND, IATAB) >= 1) dhs::NCDR01(d.at(IND, IATAB), p, 1, w);
  else if (d.at(IND, IFTAB) > 0 && dhs::read_held_integers(d.at(IND, IFTAB), p, 1, w[0]) == 0) dhs::MARI02(d.at(IND, IFTAB), p, 1, w);
  value = w[0];
  return !dhs_failed();
}

bool walk_chain(I8 file, int precision, I8 first, I8& last, I8& count) {
  // Brent's test: the position SAVED is renewed after 1, 2, 4 ... steps; a chain that comes back to a
  // record it passed meets SAVED again within twice its length, so the walk ends on any damage.
  last = first;
  count = first > 0 ? 1 : 0;
  I8 saved = first, power = 1, steps = 0;
  for (I8 at = first; at > 0;) {
    const I8 next = read_link(file, precision, at);
    if (dhs_failed()) return false;
    if (next <= 0) return true;
    if (next == saved) return false;
    if (++steps == power) saved = next, power *= 2, steps = 0;
    last = at = next;
    ++count;
  }
  return true;
}

void report_chain_loop(std::string_view name, I8 pointer) {
  print("     Record is empty or destroyed. IDGR:" + eight(name));
  print("     Record chain comes back to a record already passed. POINTER:" + ed::fmt_i(pointer, 12));
}

I8 table_limit(I8 unit) {
  const std::string file = platform::recio::file_of(static_cast<int>(unit));
  std::error_code ec;
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return INT64_MAX;
  const auto bytes = std::filesystem::file_size(file, ec);
  if (ec) return INT64_MAX;
  return std::max<I8>(I8{1} << 25, 8 * static_cast<I8>(std::min<std::uintmax_t>(bytes, std::uintmax_t{1} << 56)));
}

void report_table_limit(std::string_view name, std::span<const I8> sizes, I8 limit, const FileSlot& s) {
  std::string l = "     Maximum reference value exceeded. IDGR: " + eight(name) + " ITAB:";
  for (const I8 v : sizes) l += ed::fmt_i(v, 12);
  print(l);
  print("     More table entries than the input file can hold:" + ed::fmt_i(limit, 14));
  if (s.head_at < 1) return;
  const std::string file = platform::recio::file_of(static_cast<int>(s.unit));
  print("     " + std::string(runenv::trimmed(s.head)) + (s.kind() == FileKind::formatted ? " at line " : " at record ") +
        std::to_string(s.head_at) + (file.empty() ? "" : " of " + file));
}

int next_line(FileSlot& s, std::string& line) {
  const int ios = platform::recio::read_line(static_cast<int>(s.unit), line);
  if (ios != platform::recio::IOS_EOF) ++s.lines_read;
  return ios;
}
LineFit& line_fit_scratch() {
  static LineFit fit;
  return fit;
}

int next_line_holding(FileSlot& s, std::string& line) {
  int ios = 0;
  while ((ios = next_line(s, line)) == 0 && holds_nothing(line)) {
  }
  return ios;
}
int next_record(FileSlot& s, std::vector<std::byte>& b) {
  const int ios = platform::recio::read_record(static_cast<int>(s.unit), b);
  if (ios != platform::recio::IOS_EOF) ++s.lines_read;
  return ios;
}

namespace {

// The damage D of the sequential input S noted for the copy's callers (the first since the area was
// cleared) and its text written, after the read error's first line when READ_ERROR; the status.
I4 note(const FileSlot& s, DamagedInput d, bool read_error) {
  d.formatted = s.kind() == FileKind::formatted;
  d.file = platform::recio::file_of(static_cast<int>(s.unit));
  if (read_error)
    print(d.formatted ? "     Error reading formatted results file." : "     Error reading unformatted results file.");
  print("     " + damage_text(d) + ".");
  NotCopied& n = not_copied();
  if (n.damaged.fault == DamagedInput::kNone) n.damaged = d;
  return d.status();
}
I4 note_damage(const FileSlot& s, const DamagedInput& d) { return note(s, d, true); }

// A damage of kind FAULT in the record the slot S took last, found at the line read last.
DamagedInput damage_in(const FileSlot& s, DamagedInput::Fault fault) {
  DamagedInput d;
  d.fault = fault;
  d.name = eight(s.head);
  d.first = s.head_at;
  d.at = s.lines_read;
  d.counts = s.counts;
  return d;
}

}  // namespace

I4 sequential_read_failure(FileSlot& s, int ios, std::string_view taken_in, const LineFit& fit) {
  DamagedInput d = damage_in(s, DamagedInput::kNone);
  if (ios == kLineOffCount) {
    if (fit.at > 0) d.at = fit.at;
    d.fault = fit.fault;
    d.place = fit.place;
    d.held = fit.held;
    d.value = fit.value;
    return note_damage(s, d);
  }
  if (ios == platform::recio::IOS_EOF) {
    d.fault = DamagedInput::kPastEnd;
    return note_damage(s, d);
  }
  if (ios == kLineBeginsRecord) {
    d.fault = DamagedInput::kTakesInRecord;
    d.next = eight(taken_in);
    return note_damage(s, d);
  }
  const bool formatted = s.kind() == FileKind::formatted;
  if (ios == platform::recio::IOS_NUMERIC_RANGE) {
    print("     Overflow or Underflow occurred when reading");
    print(formatted ? " formatted results file." : " unformatted results file.");
  }
  if (formatted) {
    print("     Error reading formatted results file.");
    print("     Fortran I/O Status value:" + ed::fmt_i(ios, 6) + " Unit" + ed::fmt_i(s.unit, 4));
  } else {
    print("     Error reading unformatted results file.");
    print("     Status" + ed::fmt_i(ios, 8) + " Unit" + ed::fmt_i(s.unit, 4) + " Record length" + ed::fmt_i(s.record_size, 8));
  }
  std::string text(72, ' ');
  runenv::IOSTXT(ios, text);
  print("     " + text);
  if (fit.fault == DamagedInput::kBadNumber && fit.ios == ios) {
    d.fault = DamagedInput::kBadNumber;
    if (fit.at > 0) d.at = fit.at;
    d.place = fit.place;
    d.value = fit.value;
    d.ios = ios;
    note(s, d, false);
  }
  return formatted ? -kFormattedRead : -kUnformattedRead;
}

I4 line_without_name(FileSlot& s) { return note_damage(s, damage_in(s, DamagedInput::kNoName)); }

I4 line_beyond_count(FileSlot& s) { return note_damage(s, damage_in(s, DamagedInput::kBeyondCount)); }

I4 line_after_end_mark(FileSlot& s, std::string_view next) {
  DamagedInput d = damage_in(s, DamagedInput::kAfterEnd);
  d.next = eight(next);
  return note_damage(s, d);
}

I4 table_line_fault(FileSlot& s, I8 word, I8 value, bool type_code) {
  DamagedInput d = damage_in(s, DamagedInput::kTableLine);
  d.at = s.head_at;
  d.place = word;
  d.value = std::to_string(value);
  d.type_code = type_code;
  return note_damage(s, d);
}

void reference_below_one(const FileSlot& s, I8 word, I8 value) {
  DamagedInput d = damage_in(s, DamagedInput::kReferenceBelowOne);
  d.reference_word = word;
  d.reference = value;
  note(s, d, false);
}

I4 no_end_mark(const FileSlot& s) {
  DamagedInput d;  // of the file, not of a record
  d.fault = DamagedInput::kNoEndMark;
  d.at = s.lines_read;
  return note(s, d, false);
}

template bool read_words<float>(I8, int, I8, I8, std::span<float>);
template bool read_words<double>(I8, int, I8, I8, std::span<double>);

void give_back_whole_blocks(I8 file, I8 p, I8 n) {
  const I8 block = std::abs(dhs::NWSI02(file));  // words
  if (block < 1 || n < 1) return;
  const I8 words_before = (p / 2 + block - 1) / block * block;
  const I8 start = 2 * words_before + 1;
  const I8 whole = (p + n - start) / (2 * block) * (2 * block);
  if (whole > 0) dhs::REMS03(file, start, whole);
}

}  // namespace detail

using namespace detail;

namespace {




bool direct_input() { return rfil73().input_kind() == FileKind::direct; }

// One step of a walk over a table of extents D (1-based indices X, 0 before the start); false at the end.
// Order 1: the last index fastest; 2: for two references the first fastest, for three the third, then
// the first, then the second; 3: first, then second, then third. Any other order ends the walk.
bool step(I4 nref, I8 order, const std::array<I8, 3>& D, std::array<I8, 3>& x) {
  I8 &i = x[0], &j = x[1], &k = x[2];
  if (nref == 2) {
    if (order == 1) {
      if (i == 0) i = j = 1;
      else if (j < D[1]) ++j;
      else if (i < D[0]) ++i, j = 1;
      else return i = 1, j = 0, false;
      return true;
    }
    if (order == 2) {
      if (j == 0) i = j = 1;
      else if (i < D[0]) ++i;
      else if (j < D[1]) ++j, i = 1;
      else return i = 0, j = 1, false;
      return true;
    }
    return i = j = 0, false;
  }
  const bool start = order == 1 ? i == 0 : j == 0;
  if (start && (order >= 1 && order <= 3)) {
    i = j = k = 1;
    return true;
  }
  switch (order) {
    case 1:
      if (k < D[2]) ++k;
      else if (j < D[1]) ++j, k = 1;
      else if (i < D[0]) ++i, j = k = 1;
      else break;
      return true;
    case 2:
      if (k < D[2]) ++k;
      else if (i < D[0]) ++i, k = 1;
      else if (j < D[1]) ++j, i = k = 1;
      else break;
      return true;
    case 3:
      if (i < D[0]) ++i;
      else if (j < D[1]) ++j, i = 1;
      else if (k < D[2]) ++k, i = j = 1;
      else break;
      return true;
    default: break;
  }
  i = j = k = 0;
  return false;
}

template <class Real>
struct Get {
  std::string_view NAME;
  I4& NWR;
  std::span<Real> RDATA;
  I4& MAXW;
  I4& IERR;
  std::string_view routine;  // "GREC73_R" or "GREC73"
  int trace_blanks;

  RDIR73& d = rdir73();
  RFIL73& f = rfil73();
  I8 IND = 0;
  I4 NREF = 0, GT = 0;

  void error_line(I4 status) { detail::error_return(routine, status, IERR); }
  std::array<I8, 3> indices() const { return {d.at(IND, IDSEQ), d.at(IND, IDSQ2), d.at(IND, IDSQ3)}; }

  void direct() {
    if (f.print_switch > 3) print("     " + std::string(routine) + ", IDGR: " + eight(NAME));
    detail::last_places().got = {};
    I4 s = 0;
    FGRI73(NAME, IND, NREF, GT, s);
    IERR = 0;
    if (IND <= 0) {
      IERR = kNoTable;
      if (f.print_switch > 0) print("     Pointer table does not exist. IDGR: " + eight(NAME));
      return;
    }
    const I8 code = d.at(IND, NRTAB);
    const int precision = code_precision(code);
    const I8 file = d.at(IND, IFTAB);
    I8 pointer = 0;
    if (GT == 5 && d.at(IND, IPSEQ) >= 1) {
      pointer = d.at(IND, IPSEQ);
    } else {
      for (;;) {
        I8 P = 0;
        if (NREF <= 1) {
          const I8 i = d.at(IND, IDSEQ) + 1;
          if (i > d.at(IND, NWTAB)) return end_of_group(0, {0, 0, 0});
          P = d.table_entry(IND, NREF, {i, 0, 0});
          if (d.at(IND, IATAB) < 1 && d.at(IND, IFTAB) > 0) {
            // The entries up to the next record, as far as one buffered block holds them, in one look.
            I8 value = 0;
            if (const I8 k = dhs::read_held_integers(d.at(IND, IFTAB), P, d.at(IND, NWTAB) - i + 1, value); k > 0) {
              d.at(IND, IDSEQ) = i + k - 1;
              if (value > 0) {
                pointer = value;
                break;
              }
              continue;
            }
          }
          d.at(IND, IDSEQ) = i;
        } else {
          if (d.at(IND, NWALL) < 1) {
            IERR = kTableTemporary;
            if (f.print_switch > 0) print("     Pointer table is temporary and not completed. IDGR: " + eight(NAME));
            return;
          }
          const std::array<I8, 3> D{d.at(IND, NWALL), d.at(IND, NWAL2), NREF == 3 ? d.at(IND, NWAL3) : 1};
          std::array<I8, 3> x = indices();
          const bool more = step(NREF, d.at(IND, IORDER), D, x);
          d.at(IND, IDSEQ) = x[0];
          d.at(IND, IDSQ2) = x[1];
          if (NREF == 3) d.at(IND, IDSQ3) = x[2];
          if (!more) return end_of_group(0, x);
          P = d.table_entry(IND, NREF, x);
          // Where the last index runs fastest, the entries to the end of its row lie one after another: those
          // up to the next record, as far as one buffered block holds them, in one look.
          const std::size_t last = NREF == 2 ? 1 : 2;
          const I8 order = d.at(IND, IORDER);
          if ((order == 1 || (NREF == 3 && order == 2)) && d.at(IND, IATAB) < 1 && d.at(IND, IFTAB) > 0 &&
              x[last] >= 1 && x[last] <= D[last]) {
            I8 value = 0;
            if (const I8 k = dhs::read_held_integers(d.at(IND, IFTAB), P, D[last] - x[last] + 1, value); k > 0) {
              x[last] += k - 1;
              d.at(IND, NREF == 2 ? IDSQ2 : IDSQ3) = x[last];
              if (value > 0) {
                pointer = value;
                break;
              }
              continue;
            }
          }
        }
        I8 value = 0;
        if (!read_entry(IND, P, value)) {
          print("     Error reading pointer table.");
          return error_line(-kTableRead);
        }
        if (value > 0) {
          pointer = value;
          break;
        }
      }
    }
    if (GT == 5) {
      // A chain is checked once, from its first record: the calls that follow it then end.
      I8 last = 0, count = 0;
      if (d.at(IND, IPSEQ) < 1 && !walk_chain(file, precision, pointer, last, count)) {
        if (dhs_failed()) return read_failure();
        report_chain_loop(NAME, pointer);
        return error_line(-kRecordDestroyed);
      }
      const I8 link = read_link(file, precision, pointer);
      d.at(IND, IPSEQ) = link;
      IERR = link > 0 ? kMoreRecords : kLastRecord;
    }
    detail::last_places().got = {file, pointer, precision};
    read_record(precision, file, pointer);
  }

  void end_of_group(int, const std::array<I8, 3>&) {
    IERR = kEndOfGroup;
    if (f.print_switch > 0) print("     End of data group type. IDGR: " + eight(NAME));
  }

  void read_record(int precision, I8 file, I8 pointer) {
    const I8 room = std::min<I8>(MAXW, static_cast<I8>(RDATA.size()));
    if constexpr (std::is_same_v<Real, float>) {
      I8 NW = 0, n = 0;
      if (precision != 2 && read_held_record(file, pointer, room, RDATA, NW, n)) {
        if (NW > room) IERR = kLongerThanBuffer;
        NWR = static_cast<I4>(n);
        return record_read(file, n);
      }
    }
    const double first = read_length(file, precision, pointer);
    if (dhs_failed()) return read_failure();
    const I8 NW = nint_length(first);
    if (NW < 1) {
      NWR = static_cast<I4>(NW);
      const std::array<I8, 3> x = indices();
      print("     Record is empty or destroyed. IDGR:" + eight(NAME));
      print("     POINTER:" + ed::fmt_i(pointer, 12) + " NWG:" + ed::fmt_i(NW, 8));
      print("     NREF:" + ed::fmt_i(NREF, 4) + " IREF:" + ed::fmt_i(x[0], 8) + ed::fmt_i(x[1], 8) + ed::fmt_i(x[2], 8));
      return error_line(-kRecordDestroyed);
    }
    I8 n = NW;
    if (NW > room) {
      IERR = kLongerThanBuffer;
      n = std::max<I8>(room, 0);
    }
    NWR = static_cast<I4>(n);
    if (!read_words(file, precision, pointer, n, RDATA)) return read_failure();
    record_read(file, n);
  }

  // The N values of a record read: texts turned back, the trace line.
  void record_read(I8 file, I8 n) {
    // Text records of a file whose 4-byte units were turned are put back (a query first: most files are not).
    if constexpr (std::is_same_v<Real, float>)
      if (dhs::SWST00(0, file) > 0) dhs::SWTX00(eight(NAME), file, RDATA, n);
    if (f.print_switch > 3) {
      std::string l = std::string(static_cast<std::size_t>(trace_blanks), ' ') + eight(NAME);
      for (I8 k = 0; k < 4 && k < n; ++k) l += ed::fmt_e(RDATA[static_cast<std::size_t>(k)], 16, 8);
      print(l);
    }
  }

  void read_failure() {
    print("     Error reading addressable results file. IDGR:" + eight(NAME) + ed::fmt_i(NREF, 8) + ed::fmt_i(GT, 8) +
          ed::fmt_i(IND, 8) + ed::fmt_i(d.at(IND, IDSEQ), 8));
    error_line(-kAddressableRead);
  }
};

// The sequential kinds: the next record of the file, whatever its name, with the control records handled.
// Where a record ends comes from the table of record layouts (layout_of): the lines it holds are taken to
// there, lines that hold nothing are passed over, and a line that contradicts the layout stops the read
// with the record and the line named.
template <class Real>
struct SequentialGet {
  std::string* NAME;  // receives the record's name (may be null)
  I4& NWR;
  std::span<Real> RDATA;
  I4& MAXW;
  I4& IERR;
  std::string_view routine;
  bool double_array;
  bool is_formatted;  // the slot's type is FORMATTED (it stays during a call)
  FileSlot& slot;
  RFIL73& f = rfil73();

  bool formatted() const { return is_formatted; }
  int width() const { return slot.width == 24 ? 24 : 16; }
  I8 room() const { return std::min<I8>(MAXW, static_cast<I8>(RDATA.size())); }
  void set(I8 k, double v) {  // word K (1-based), never beyond the caller's array
    if (k >= 1 && k <= static_cast<I8>(RDATA.size())) RDATA[static_cast<std::size_t>(k - 1)] = static_cast<Real>(v);
  }
  double word(I8 k) const {
    return k >= 1 && k <= static_cast<I8>(RDATA.size()) ? static_cast<double>(RDATA[static_cast<std::size_t>(k - 1)]) : 0.0;
  }
  void error_line(I4 status) { detail::error_return(routine, status, IERR); }
  std::string taken_in{};  // the name of a line that begins a record where the count goes on (kLineBeginsRecord)
  // A line that does not hold what the record's words put on it (kLineOffCount), or a field that does not
  // read (kBadNumber): the table's scratch, its fault cleared as the call starts.
  LineFit& fit = line_fit_scratch();
  void read_failure(int ios) { IERR = sequential_read_failure(slot, ios, taken_in, fit); }

  // The table's two line buffers: the last head line of this call, and the line being read.
  std::string& head_text() const { return f.lines_in[static_cast<std::size_t>(f.head_line)]; }
  std::string& read_text() const { return f.lines_in[static_cast<std::size_t>(1 - f.head_line)]; }
  bool have_head = false;               // a head line was read in this call (formatted: head_text())
  std::vector<std::byte> last_bytes{};  // the last head record read (unformatted)

  // The head values of the last head line again in the 16-column (4-byte) form, the form every text
  // record's first line has whatever the width.
  void narrow_head(std::array<double, 4>& v) const {
    v = {};
    if (formatted()) read_fields<Real>(have_head ? std::string_view(head_text()) : std::string_view(), 16, std::span<double>(v));
    else record_fields<Real>(last_bytes, 8, 4, std::span<double>(v));
  }

  std::string short_name{};  // the name of a head line under 8 characters, or of an unformatted record

  // One head-form line: a name field and four values; formatted lines that hold nothing are passed over.
  // Returns the I/O status (IOS_EOF at the end); a value that does not read (FIT kBadNumber, its place the
  // field from 0), or a record too short for its values, is a read error; a line holding something past its
  // fields is kLineOffCount (FIT kPastFields), its record taken where the line has a name. NAME is left as
  // it was where nothing was read, else shows the name where it stands (valid until the next head line).
  int head_line(std::string_view& name, std::array<double, 4>& v) {
    v = {};
    if (!formatted()) return head_record(name, v);
    // The call's first head line goes straight to its place (nothing there is valid yet); a later one
    // keeps the one before until it has read.
    const int ios = next_line_holding(slot, have_head ? read_text() : head_text());
    if (ios != 0) return ios;
    if (have_head) f.head_line = 1 - f.head_line;
    have_head = true;
    const std::string& l = head_text();
    if (l.size() >= 8) name = std::string_view(l).substr(0, 8);
    else name = short_name = eight(l);
    if (past_fields(l, width(), slot.lines_read, fit)) return past_fields_stop(name);
    // The usual line, four fields as the writer gives them, in one pass (its values fit any reals).
    if (width() == 16 && ed::parse_pe16_fields(l, 8, v)) return 0;
    return head_fields(l, name, v);
  }
  // Anything past the last field of the head line NAME would be lost: its record (its own, where the line
  // has a name) stops there. kLineOffCount.
  [[gnu::noinline]] int past_fields_stop(std::string_view name) {
    if (!blank_name(name)) taken(name, slot.lines_read);
    return kLineOffCount;
  }
  // The values of the head line L named NAME where they are not the usual four 16-column fields.
  [[gnu::noinline]] int head_fields(const std::string& l, std::string_view name, std::array<double, 4>& v) {
    // End marks, width switches and the first lines of text records are written in 16 columns
    // whatever the width (another writer's may have the file's width).
    if (width() == 24 && name != "        " && (is_name(name, "IEND    ") || is_format_name(name) || is_text(name)) &&
        read_fields<Real>(l, 16, std::span<double>(v)) == 0)
      return 0;
    const int ios = read_fields<Real>(l, width(), std::span<double>(v));
    if (ios != 0) fit = detail::bad_number<Real>(l, width(), 4, 0, slot.lines_read);
    return ios;
  }
  // head_line on an unformatted file: one record of the name and four values.
  [[gnu::noinline]] int head_record(std::string_view& name, std::array<double, 4>& v) {
    std::vector<std::byte> b;
    const int ios = next_record(slot, b);
    if (ios != 0) return ios;
    last_bytes = b;
    const bool named = record_name(b, short_name);
    name = short_name;
    if (!named) return platform::recio::IOS_END_OF_RECORD;
    return record_fields<Real>(b, 8, width() == 24 ? 8 : 4, std::span<double>(v));
  }
  // Counted continuation values: formatted lines of four behind 8 blanks (lines that hold nothing passed
  // over; a line with a name there begins a record: kLineBeginsRecord), or one unformatted record that must hold all N of them (WHOLE:
  // exactly those, as the writer puts a record's values in records of the record size). The lines of a
  // record that counts its words (COUNTED) hold the numbers the count puts on them, and nothing but 0
  // beyond it on the record's last line when it is the last read here (kEnds): kLineOffCount otherwise.
  int values(I8 from, I8 n, Counted counted, bool whole = false) {
    if (n <= 0) return 0;
    if (formatted()) {
      std::string& l = read_text();
      CountedLines lines;
      for (I8 k = from; k < from + n; k += 4) {
        const int ios = next_line_holding(slot, l);
        if (ios != 0) return ios;
        if (begins_record(l)) return taken_in = eight(l), kLineBeginsRecord;
        if (past_fields(l, width(), slot.lines_read, fit)) return kLineOffCount;
        std::array<double, 4> v{};
        const std::size_t m = static_cast<std::size_t>(std::min<I8>(4, from + n - k));
        if (const int bad = read_fields<Real>(l, width(), std::span<double>(v).first(m)); bad != 0)
          return fit = detail::bad_number<Real>(l, width(), m, k, slot.lines_read), bad;
        if (counted != Counted::kNot) {
          const bool last = counted == Counted::kEnds && k + 4 >= from + n;
          if (lines.line(formatted_line_fit(l, width(), m, last), slot.lines_read, fit) != 0) return kLineOffCount;
        }
        for (std::size_t j = 0; j < m; ++j) set(k + static_cast<I8>(j), v[j]);
      }
      return lines.end(fit);
    }
    std::vector<std::byte> b;
    const int ios = next_record(slot, b);
    if (ios != 0) return ios;
    const std::size_t size = width() == 24 ? 8 : 4;
    if (whole && b.size() > static_cast<std::size_t>(n) * size) return platform::recio::IOS_BAD_UNFORMATTED;
    std::vector<double> v(static_cast<std::size_t>(n));
    if (const int bad = record_fields<Real>(b, 0, size, std::span<double>(v)); bad != 0) return bad;
    for (I8 j = 0; j < n; ++j) set(from + j, v[static_cast<std::size_t>(j)]);
    return 0;
  }
  // A text line: (A72), any text, or (8X,A) of CHARS characters (a name in columns 1-8 begins a record:
  // kLineBeginsRecord); unformatted a record of its characters.
  int text(std::string& line, bool block, I8 chars) {
    std::string l;
    int ios = 0;
    if (formatted()) {
      ios = next_line(slot, l);
      if (ios != 0) return ios;
      if (block && begins_record(l)) return taken_in = eight(l), kLineBeginsRecord;
      if (block) l = l.size() > 8 ? l.substr(8) : std::string();
    } else {
      std::vector<std::byte> b;
      ios = next_record(slot, b);
      if (ios != 0) return ios;
      l.assign(b.size(), ' ');
      if (!b.empty()) std::memcpy(l.data(), b.data(), b.size());
    }
    const std::size_t n = static_cast<std::size_t>(block ? std::clamp<I8>(chars, 0, 64) : 72);
    // An unformatted line record holds all its characters; a shorter one is cut (the next record would
    // otherwise be taken as the rest).
    if (!formatted() && l.size() < n) return platform::recio::IOS_END_OF_RECORD;
    line = l.substr(0, std::min(l.size(), n));
    line.resize(n, ' ');
    return ios;
  }
  // Packs LINE into the words from T on; false (nothing written) when they would end beyond the room.
  bool pack(const std::string& line, I8& t) {
    std::vector<std::int32_t> w(21, 0);
    std::string copy = line;
    I8 nchar = static_cast<I8>(line.size()), nwords = 0;
    dhs::PKTX00(copy, nchar, w, nwords, 1);
    if (t + nwords - 1 > room()) return false;
    for (I8 k = 0; k < nwords; ++k) {
      if constexpr (std::is_same_v<Real, float>) {
        RDATA[static_cast<std::size_t>(t - 1 + k)] = std::bit_cast<float>(w[static_cast<std::size_t>(k)]);
      } else {
        RDATA[static_cast<std::size_t>(t - 1 + k)] = static_cast<double>(std::bit_cast<float>(w[static_cast<std::size_t>(k)]));
      }
    }
    t += nwords;
    return true;
  }
  void resume_at(I8 next_line, I8 count) {
    slot.resume.next_line = next_line;
    slot.resume.line_count = count;
  }

  // The first line of record NAME, line AT of the file, is taken: a damage found later names it.
  void taken(std::string_view name, I8 at) {
    copy_name(slot.head, name.size() == 8 ? name : std::string_view(eight(name)));
    slot.head_at = at;
    slot.counts.n = 0;
    slot.counts.fixed = 0;
  }

  // Out of line: the direct get, inlined in the same dispatch, does not carry this one's frame. Every
  // pass takes the look-ahead or reads a line, so control lines are bounded by the file alone.
  [[gnu::noinline]] void run() {
    fit.fault = DamagedInput::kNone;
    char taken_name[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};  // the record's name (no string built)
    const std::string_view name(taken_name, 8);
    const auto take_name = [&](std::string_view from) {
      std::memset(taken_name, ' ', 8);
      if (!from.empty()) std::memcpy(taken_name, from.data(), std::min<std::size_t>(from.size(), 8));
    };
    for (;;) {
      std::array<double, 4> v{};
      if (!blank_name(slot.look_ahead)) {
        take_name(slot.look_ahead);
        if (slot.look_ahead.size() == 8) std::memset(slot.look_ahead.data(), ' ', 8);
        else slot.look_ahead = std::string(8, ' ');
        for (std::size_t k = 0; k < 4; ++k) v[k] = width() == 24 && !formatted() ? slot.ahead8[k] : slot.ahead4[k];
        taken(name, slot.ahead_at);
      } else {
        std::string_view head;
        const int ios = head_line(head, v);
        take_name(head);
        if (ios == platform::recio::IOS_EOF) {
          IERR = -kEndOfFile;
          print("     End of result file data.");
          return;
        }
        if (ios == kLineOffCount) return read_failure(ios);
        if (blank_name(name)) {
          // A line without a name where a record begins: after a record whose end the reader knew, one of
          // zeros adds nothing (the padding the format gives missing words); any other continues no record,
          // the record before it having ended earlier than its lines.
          if (ios == 0 && slot.ended != RecordEnd::kNone && zeros(v)) continue;
          if (ios == 0 && slot.ended == RecordEnd::kLayout) return void(IERR = line_beyond_count(slot));
          if (ios == 0 || formatted()) return void(IERR = line_without_name(slot));
        }
        taken(name, slot.lines_read);
        if (ios != 0) {
          if (fit.fault == DamagedInput::kBadNumber) fit.place += first_word(name);
          return read_failure(ios);
        }
      }
      slot.ended = RecordEnd::kCount;  // a line group's reader says otherwise
      if (width() == 24 && blank_name(slot.look_ahead) && is_text(name)) narrow_head(v);
      if (NAME) copy_name(*NAME, name);
      if (room() < 1) {
        IERR = kLongerThanBuffer;
        NWR = 0;
        return;
      }
      for (std::size_t k = 0; k < 4; ++k) set(static_cast<I8>(k) + 1, v[k]);
      if (f.print_switch > 1) print("     GREC73, IDGR: " + std::string(name));
      NWR = static_cast<I4>(nearest(std::clamp(v[0], -2.0e9, 2.0e9)));
      if (v[0] < 0 && !ordinary_despite_sign(name)) {
        slot.counts.add(1, v[0]);
        if (!definition(name, v)) return;
        continue;
      }
      if (is_name(name, "IEND    ")) {
        const I8 mark = std::llround(std::clamp(v[0], -2.0e9, 2.0e9));
        if (mark == 0 || mark == 2 || mark == 4) {
          IERR = kEndOfFile;
          if (f.print_switch > 0) print("     End of result file data.");
        } else if (mark == 1) {
          IERR = kEndOfSuperelement;
          if (f.print_switch > 0) print("     End of superelement results.");
        }
        return;
      }
      if (is_name(name, "ENDFILE ")) {
        IERR = -kEndOfFile;
        print("     End of result file data.");
        return;
      }
      if (is_name(name, "IRECSIZE")) {
        slot.record_size = static_cast<I4>(std::llround(std::clamp(v[1], -2.0e9, 2.0e9)));
        continue;
      }
      if (is_format_name(name)) {
        const I8 wv = static_cast<I8>(std::trunc(std::clamp(v[1], -2.0e9, 2.0e9)));
        if (wv <= 16 || wv == 24) {
          const int now = wv == 24 ? 24 : static_cast<int>(wv);
          slot.width = now;
          // The routine of the other array width is told; its own width goes on.
          if ((now == 24) != double_array) {
            IERR = kPrecisionChanged;
            NWR = 0;
            return;
          }
          continue;
        }
      }
      if (is_name(name, "TEXT    ") || is_name(name, "DATE    ")) return text_record(name, v);
      if (is_name(name, "BNWALO  ") || is_name(name, "BEWALO1 ")) return legacy(name, v);
      return data_record(name, v);
    }
  }

  static bool zeros(const std::array<double, 4>& v) { return v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0; }

  // The record's word that the first number of its first line is: 2 for line groups and the text records
  // whose first line holds words 2 to 5, else 1.
  static I8 first_word(std::string_view name) {
    if (is_name(name, "TEXT    ") || is_name(name, "DATE    ") || is_name(name, "BNWALO  ") || is_name(name, "BEWALO1 "))
      return 2;
    I8 ind = 0;
    I4 nref = 0, gt = 0, s = 0;
    FGRI73(name, ind, nref, gt, s);
    return gt == 2 || gt == 3 || gt == 5 ? 2 : 1;
  }

  // After the end mark of the file's data (IEND, record S.head): lines that hold nothing, lines of zeros
  // without a name and further end marks (IEND, ENDFILE) to the end of the file. 0, or the status with the
  // line after it noted.
  I4 after_end_mark() {
    fit.fault = DamagedInput::kNone;
    for (;;) {
      std::string_view next;
      std::array<double, 4> w{};
      const int ios = head_line(next, w);
      if (ios == platform::recio::IOS_EOF) return 0;
      if (ios == kLineOffCount) return sequential_read_failure(slot, ios, {}, fit);
      if (ios == 0 && (blank_name(next) ? zeros(w) : is_name(next, "IEND    ") || is_name(next, "ENDFILE "))) continue;
      return line_after_end_mark(slot, blank_name(next) ? std::string(8, ' ') : eight(next));
    }
  }

  // GREC73_R alone takes a negative first value on a formatted file as an ordinary record when the group
  // already has a table there, or is of group type 2, 3 or 4.
  bool ordinary_despite_sign(std::string_view name) const {
    if (routine != "GREC73_R"sv || !formatted()) return false;
    I8 ind = 0;
    I4 nref = 0, gt = 0, s = 0;
    FGRI73(name, ind, nref, gt, s);
    return (ind != 0 && s == 0) || gt == 2 || gt == 3 || gt == 4;
  }

  static bool is_text(std::string_view name) {
    if (is_name(name, "TEXT    ") || is_name(name, "DATE    ")) return true;
    I8 ind = 0;
    I4 nref = 0, gt = 0, s = 0;
    FGRI73(name, ind, nref, gt, s);
    return gt == 4;
  }

  // A table line (a pointer-table definition record): its code and sizes, read to its last word, establish
  // the group's table on the current output. Words no table can have (a type code of no data group, a
  // size below 0) stop the read here, where the output's table would otherwise take them.
  bool definition(std::string_view name, const std::array<double, 4>& v) {
    const auto whole = [](double x) { return std::llround(std::clamp(x, -2.0e9, 2.0e9)); };
    const I8 w1 = std::llround(std::clamp(v[0], -1.0e6, 0.0));
    std::array<I8, 3> dims{};
    std::array<I8, 3> dim_words{};  // the words that hold them
    I8 code = 0;
    if (w1 >= -3) {
      code = -1 - w1;
      dims = {whole(v[1]), whole(v[2]), 0};
      dim_words = {2, 3, 0};
    } else {
      code = whole(v[1]);
      dims = {whole(v[2]), whole(v[3]), 0};
      dim_words = {3, 4, 0};
      if (w1 < -4) {
        const I8 more = std::min<I8>(-w1 - 4, 1000);
        std::vector<Real> rest(static_cast<std::size_t>(4 + more));
        std::span<Real> keep = RDATA;
        RDATA = rest;
        const int ios = values(5, more, more == -w1 - 4 ? Counted::kEnds : Counted::kGoesOn);
        RDATA = keep;
        if (ios != 0) {
          read_failure(ios);
          return false;
        }
        dims[2] = whole(static_cast<double>(rest[4]));
        dim_words[2] = 5;
      }
      if (!valid_type_code(code)) {
        IERR = table_line_fault(slot, 2, code, true);
        return false;
      }
    }
    for (std::size_t k = 0; k < 3; ++k)
      if (dim_words[k] > 0 && dims[k] < 0) {
        IERR = table_line_fault(slot, dim_words[k], dims[k], false);
        return false;
      }
    // The table goes to the current output, never into the file being read (one slot for both).
    if (f.output < 1 || f.output == f.input) return true;
    // Its sizes come from the file: no more entries than the file could fill.
    const I8 limit = table_limit(slot.unit);
    const std::size_t nref = static_cast<std::size_t>(std::clamp<I4>(code_nref(code), 1, 3));
    const std::array<I8, 3> sizes{dims[0], dims[1], dims[2]};
    I8 entries = 1;
    for (std::size_t k = 0; k < nref; ++k) entries = std::min<I8>(entries * std::max<I8>(sizes[k], 1), I8{1} << 62);
    if (entries > limit) {
      report_table_limit(name, std::span<const I8>(sizes).first(nref), limit, slot);
      error_line(-kReferenceTooLarge);
      return false;
    }
    // The output keeps the input's width: a dimension never becomes a width.
    f.output_slot()->width = slot.width;
    const std::array<I4, 3> sizes4{static_cast<I4>(dims[0]), static_cast<I4>(dims[1]), static_cast<I4>(dims[2])};
    I4 s = 0;
    PTAB73(name, sizes4, static_cast<I4>(code), s);
    if (s < 0) {
      error_line(s);
      return false;
    }
    return true;
  }

  // The read-only legacy records: their length from the first line's third and fourth values, the rest
  // always in 16-column fields or 4-byte reals.
  void legacy(std::string_view name, const std::array<double, 4>& v) {
    for (std::size_t k = 0; k < 4; ++k) set(static_cast<I8>(k) + 2, v[k]);
    slot.counts.add(4, v[2]);
    slot.counts.add(5, v[3]);
    const I8 a = std::llround(std::clamp(v[2], -1.0e6, 1.0e6)), b = std::llround(std::clamp(v[3], -1.0e6, 1.0e6));
    const I8 NW = is_name(name, "BNWALO  ") ? b * (a + 1) + 5 : b * (3 * a + 4) + 6;
    set(1, static_cast<double>(NW));
    I8 n = NW;
    if (NW > room()) {
      n = room();
      IERR = kLongerThanBuffer;
    }
    NWR = static_cast<I4>(n);
    if (n < 6) return;
    const int keep = slot.width;
    slot.width = 16;
    const int ios = values(6, n - 5, Counted::kNot);  // other programs write their lines short
    slot.width = keep;
    if (ios != 0) read_failure(ios);
  }

  void text_record(std::string_view name, const std::array<double, 4>& v) {
    if (f.print_switch > 0) print(std::string(19, ' ') + std::string(name));
    for (std::size_t k = 0; k < 4; ++k) set(static_cast<I8>(k) + 2, v[k]);
    I8 t = 6;
    NWR = 5;
    slot.counts.add(4, v[2]);
    const I8 L = std::llround(std::clamp(v[2], -2.0e9, 2.0e9));
    for (I8 i = 1; i <= L; ++i) {
      std::string line;
      const int ios = text(line, false, 72);
      if (ios != 0) return read_failure(ios);  // also the end of the file before the last line
      if (f.print_switch > 0) print("     " + line);
      if (!pack(line, t)) {  // the line does not fit: the rest for the partial get
        IERR = kLongerThanBuffer;
        MAXW = static_cast<I4>(t - 1);
        NWR = MAXW;
        set(1, static_cast<double>(NWR));
        resume_at(i, L);
        return;
      }
      NWR = static_cast<I4>(t - 1);
    }
    set(1, static_cast<double>(NWR));
  }

  // The formatted head line of the record being read, where it was read in this call (else empty: the
  // record came from the look-ahead).
  std::string_view head_line_text() const {
    return formatted() && have_head && slot.head_at == slot.lines_read ? std::string_view(head_text()) : std::string_view();
  }

  // A line-group record: words 2 to 5 from the first line V, four more from each line without a name. Its
  // LAYOUT says where it ends: a record of a fixed length or of its own count words is read to there (a
  // line with a name, or the end of the file, before it is a damaged record, and so is a number other than
  // 0 beyond it on its last line; a line after it is the next record's business); any other ends at the
  // next line with a name, which waits in the look-ahead.
  void line_group(const std::array<double, 4>& v, const Layout& layout) {
    for (std::size_t k = 0; k < 4; ++k) set(static_cast<I8>(k) + 2, v[k]);
    set(1, 5);
    NWR = 5;
    I8 end = layout.ends == Ends::kFixed ? layout.fixed : layout.ends == Ends::kOwnCount ? kNotYet : kNoEnd;
    if (layout.ends == Ends::kFixed) slot.counts.fixed = layout.fixed;
    slot.ended = end == kNoEnd ? RecordEnd::kNone : RecordEnd::kLayout;
    slot.resume.words_left = 0;
    std::string_view next;  // each line's name
    for (;;) {
      if (end == kNotYet && NWR >= layout.needs) {
        FirstWords first;
        first.n = std::min<I8>(NWR, static_cast<I8>(RDATA.size()));
        if constexpr (std::is_same_v<Real, float>) first.f = RDATA.data();
        else first.d = RDATA.data();
        end = layout_words(layout, first, slot.counts);
        if (end == kNoEnd) slot.ended = RecordEnd::kNone;
      }
      if (end >= 0 && NWR >= end) return last_line_padding(end);
      if (NWR + 4 > room()) {
        IERR = kLongerThanBuffer;
        MAXW = NWR;
        // The partial get reads the rest to the end the layout gives, where it knows one.
        if (end >= 0) slot.resume.words_left = end - NWR;
        return;
      }
      std::array<double, 4> w{};
      const int ios = head_line(next, w);
      if (ios == platform::recio::IOS_EOF) {
        if (end >= 0) return read_failure(ios);
        slot.look_ahead = "ENDFILE ";
        slot.ahead4 = {};
        slot.ahead8 = {};
        return;
      }
      if (ios != 0) {
        if (fit.fault == DamagedInput::kBadNumber) {
          if (blank_name(next)) {
            fit.place += NWR + 1;
          } else {  // the next record's first line
            taken(next, slot.lines_read);
            fit.place += first_word(next);
          }
        }
        return read_failure(ios);
      }
      if (!blank_name(next)) {
        if (end >= 0) {
          taken_in = eight(next);
          return read_failure(kLineBeginsRecord);
        }
        copy_name(slot.look_ahead, next);
        slot.ahead_at = slot.lines_read;
        for (std::size_t k = 0; k < 4; ++k) {
          slot.ahead4[k] = static_cast<float>(w[k]);
          slot.ahead8[k] = w[k];
        }
        return;
      }
      // Words NWR + 1 to NWR + 4 lie within the room checked above (NWR is at least 5).
      Real* const to = RDATA.data() + NWR;
      for (std::size_t k = 0; k < 4; ++k) to[k] = static_cast<Real>(w[k]);
      NWR += 4;
      set(1, NWR);
    }
  }
  // The record ends at word END, the words after it to NWR being the padding of its last line: a number
  // other than 0 there stops at that line.
  void last_line_padding(I8 end) {
    if (NWR == end) return;
    const I8 first = NWR == 5 ? 2 : NWR - 3;  // the last line's first word
    std::array<double, 4> last{};
    for (std::size_t k = 0; k < 4; ++k) last[k] = word(first + static_cast<I8>(k));
    const std::string_view line = NWR == 5 ? head_line_text() : formatted() ? std::string_view(head_text()) : std::string_view();
    fit = beyond_fit(last, static_cast<std::size_t>(end - first + 1), line, width());
    if (fit.fault == DamagedInput::kNone) return;
    fit.at = NWR == 5 ? slot.head_at : slot.lines_read;
    read_failure(kLineOffCount);
  }

  void data_record(std::string_view name, const std::array<double, 4>& v) {
    I8 IND = 0;
    I4 NREF = 0, GT = 0;
    FGRI73(name, IND, NREF, GT, IERR);
    if (IERR != kNoTable && IERR != kUnknownGroup) IERR = 0;
    if (GT == 4) {
      slot.counts.add(3, v[2]);
      slot.counts.add(4, v[3]);
      const I8 c1 = std::llround(std::clamp(v[2], -2.0e9, 2.0e9)), c2 = std::llround(std::clamp(v[3], -2.0e9, 2.0e9));
      I8 t = 5;
      for (int blockno = 0; blockno < 2; ++blockno) {
        const I8 c = blockno == 0 ? c1 : c2;
        for (I8 i = 1; i <= c / 100; ++i) {
          std::string line;
          const int ios = text(line, true, c % 100);
          if (ios != 0) return read_failure(ios);
          if (f.print_switch > 2) print(std::string(8, ' ') + line);
          if (!pack(line, t)) {
            IERR = kLongerThanBuffer;
            MAXW = NWR = static_cast<I4>(t - 1);
            set(1, static_cast<double>(NWR));
            resume_at(i, c / 100);
            return;
          }
        }
      }
      NWR = static_cast<I4>(t - 1);
      set(1, static_cast<double>(NWR));
      return;
    }
    if (GT == 2 || GT == 3 || GT == 5) return line_group(v, layout_of(name, GT));
    // A counted record. Its first line holds words 1 to 4: a number beyond its count there would be lost.
    slot.counts.add(1, v[0]);
    const I8 NW = NWR;
    if (NW >= 1 && NW < 4) {
      fit = beyond_fit(v, static_cast<std::size_t>(NW), head_line_text(), width());
      if (fit.fault != DamagedInput::kNone) {
        fit.at = slot.head_at;
        return read_failure(kLineOffCount);
      }
    }
    if (NW < 1) return;
    if (formatted() || slot.record_size < 1) {
      I8 n = NW;
      if (NW > room()) {
        n = 4 * (room() / 4);
        IERR = kLongerThanBuffer;
        slot.resume.words_left = NW - n;
      } else {
        slot.resume.words_left = 0;
      }
      NWR = static_cast<I4>(n);
      if (formatted()) {
        const int ios = values(5, n - 4, n == NW ? Counted::kEnds : Counted::kGoesOn);
        if (ios != 0) return read_failure(ios);
        return;
      }
      for (I8 k = 5; k <= n; k += 4) {
        std::string_view next;
        std::array<double, 4> w{};
        const int ios = head_line(next, w);
        // A record with a name, or the end of the file, before the count is complete: the record is damaged.
        if (ios == 0 && !blank_name(next)) {
          taken_in = eight(next);
          return read_failure(kLineBeginsRecord);
        }
        if (ios != 0) return read_failure(ios);
        if (n == NW && k + 4 > n) fit = beyond_fit(w, static_cast<std::size_t>(std::min<I8>(4, n - k + 1)));
        if (fit.fault != DamagedInput::kNone) return read_failure(kLineOffCount);
        for (I8 j = 0; j < 4 && k + j <= n; ++j) set(k + j, w[static_cast<std::size_t>(j)]);
      }
      return;
    }
    I8 k = 5;
    while (k <= NW) {
      const I8 c = std::min<I8>(NW - k + 1, slot.record_size);
      if (k + c - 1 > room()) {
        NWR = static_cast<I4>(k - 1);
        slot.resume.words_left = NW - (k - 1);
        IERR = kLongerThanBuffer;
        return;
      }
      const int ios = values(k, c, Counted::kNot, true);
      if (ios != 0) return read_failure(ios);
      if (f.print_switch > 2)
        print("     GREC73, IDGR: " + std::string(name) + ed::fmt_i(k, 8) + ed::fmt_i(k + c - 1, 8) + ed::fmt_i(c, 8));
      k += c;
    }
    slot.resume.words_left = 0;
    NWR = static_cast<I4>(NW);
  }
};

template <class Real>
void get(std::string_view NAME, I4& NWR, std::span<Real> RDATA, I4& MAXW, I4& IERR, std::string_view routine, int blanks,
         std::string* name_out) {
  IERR = 0;
  RFIL73& f = rfil73();
  const FileKind kind = f.input_kind();
  if (kind == FileKind::direct) return Get<Real>{NAME, NWR, RDATA, MAXW, IERR, routine, blanks}.direct();
  if (kind != FileKind::none) {
    SequentialGet<Real> q{name_out, NWR, RDATA, MAXW, IERR, routine, std::is_same_v<Real, double>,
                          kind == FileKind::formatted, *f.input_slot()};
    return q.run();
  }
  print("     Impossible file type for operation. " + detail::type_word(f.input_slot()));
  Get<Real>{NAME, NWR, RDATA, MAXW, IERR, routine, blanks}.error_line(-kWrongFileType);
}

}  // namespace

void GREC73(std::string& NAME, I4& NWR, std::span<float> RDATA, I4& MAXW, I4& IERR) {
  get<float>(NAME, NWR, RDATA, MAXW, IERR, "GREC73", 19, &NAME);
}
void GREC73_R(std::string& NAME, I4& NWR, std::span<float> RDATA, I4& MAXW, I4& IERR) {
  get<float>(NAME, NWR, RDATA, MAXW, IERR, "GREC73_R", 21, &NAME);
}
void GREC73_D(std::string& NAME, I4& NWR, std::span<double> RDATA, I4& MAXW, I4& IERR) {
  get<double>(NAME, NWR, RDATA, MAXW, IERR, "GREC73", 19, &NAME);
}
// The name of a record read from a sequential file is not handed back through a string_view.
void GREC73(std::string_view NAME, I4& NWR, std::span<float> RDATA, I4& MAXW, I4& IERR) {
  get<float>(NAME, NWR, RDATA, MAXW, IERR, "GREC73", 19, nullptr);
}
void GREC73_D(std::string_view NAME, I4& NWR, std::span<double> RDATA, I4& MAXW, I4& IERR) {
  get<double>(NAME, NWR, RDATA, MAXW, IERR, "GREC73", 19, nullptr);
}

namespace detail {

I4 after_end_mark(FileSlot& s) {
  I4 NWR = 0, MAXW = 0, IERR = 0;
  SequentialGet<float> q{nullptr, NWR, {}, MAXW, IERR, "GREC73", false, s.kind() == FileKind::formatted, s};
  return q.after_end_mark();
}

}  // namespace detail

void GRES73(std::string_view IDGR, I4& NWR, std::span<const I4> IREF, I4 NIREF, std::span<float> RDATA, I4 MAXW,
            I4& IERR) {
  IERR = 0;
  NWR = 0;
  RFIL73& f = rfil73();
  auto error_line = [&](I4 status) { detail::error_return("GRES73", status, IERR); };
  if (!direct_input()) {
    print("     Impossible file type for operation." + detail::type_word(f.input_slot()));
    return error_line(-kWrongFileType);
  }
  std::array<I8, 3> r{};
  for (std::size_t k = 0; k < 3 && k < IREF.size(); ++k) r[k] = IREF[k];
  auto refs = [&](I4 n) {
    std::string t;
    for (int k = 0; k < std::max<I4>(n, 1) && k < 3; ++k) t += ed::fmt_i(r[static_cast<std::size_t>(k)], 8);
    return t;
  };
  if (f.print_switch > 3) print("     GRES73, IDGR: " + eight(IDGR) + refs(NIREF));
  I8 IND = 0;
  I4 NREF = 0, GT = 0, s = 0;
  FGRI73(IDGR, IND, NREF, GT, s);
  if (IND <= 0) {
    IERR = kNoTable;
    if (f.print_switch > 0) print("     Pointer table does not exist, IDGR:" + eight(IDGR));
    return;
  }
  if (NIREF != NREF && NREF > 0)
    print("     Wrong number of Reference values. IDGR:" + eight(IDGR) + " NIREF:" + ed::fmt_i(NIREF, 4) + " NREF:" +
          ed::fmt_i(NREF, 4));
  RDIR73& d = rdir73();
  if (NREF > 3) {  // the tables hold at most three reference values
    IERR = kOutsideTable;
    return;
  }
  const I8 D1 = d.at(IND, NWALL), D2 = d.at(IND, NWAL2), D3 = d.at(IND, NWAL3);
  bool inside = true;
  if (NREF <= 1) inside = d.at(IND, NWTAB) != 0 && r[0] >= 1 && r[0] <= d.at(IND, NWTAB);
  else if (NREF == 2) inside = D1 >= 1 && r[0] >= 1 && r[0] <= D1 && r[1] >= 1 && r[1] <= D2;
  else inside = D1 >= 1 && r[0] >= 1 && r[0] <= D1 && r[1] >= 1 && r[1] <= D2 && r[2] >= 1 && r[2] <= D3;
  const I8 P = d.table_entry(IND, NREF, r);
  if (!inside) {
    IERR = kOutsideTable;
    if (f.print_switch > 0)
      print("     Reference outside pointer table. IDGR:" + eight(IDGR) + " NREF:" + ed::fmt_i(NREF, 4) + " IREF:" +
            refs(NREF));
    return;
  }
  d.at(IND, IDSEQ) = r[0];
  if (NREF >= 2) d.at(IND, IDSQ2) = r[1];
  if (NREF >= 3) d.at(IND, IDSQ3) = r[2];
  I8 pointer = 0;
  if (!read_entry(IND, P, pointer)) {
    print("     Error reading from pointer table.");
    return error_line(-kTableRead);
  }
  if (pointer < 1) {
    IERR = kRecordEmpty;
    if (f.print_switch > 0)
      print("     Record does not exist. IDGR:" + eight(IDGR) + " NREF:" + ed::fmt_i(NREF, 4) + " IREF:" + refs(NREF));
    return;
  }
  const int precision = code_precision(d.at(IND, NRTAB));
  const I8 file = d.at(IND, IFTAB);
  if (GT == 5) {
    // The walk may go on along the chain from here: it must end.
    I8 last = 0, count = 0;
    if (!walk_chain(file, precision, pointer, last, count)) {
      if (dhs_failed()) {
        print("     Error reading from results file.");
        return error_line(-kAddressableRead);
      }
      report_chain_loop(IDGR, pointer);
      return error_line(-kRecordDestroyed);
    }
    const I8 link = read_link(file, precision, pointer);
    d.at(IND, IPSEQ) = link;
    IERR = link > 0 ? kMoreRecords : kLastRecord;
  }
  // The length and values in one look at the pool where a buffered block holds them, else read in turn.
  const I8 room = std::min<I8>(MAXW, static_cast<I8>(RDATA.size()));
  I8 L = 0, n = 0;
  const bool held = precision != 2 && read_held_record(file, pointer, room, RDATA, L, n);
  if (!held) L = nint_length(read_length(file, precision, pointer));
  auto destroyed = [&](I8 n) {
    print("     Record is empty or destroyed. IDGR:" + eight(IDGR));
    print("     POINTER:" + ed::fmt_i(pointer, 12) + " NWG:" + ed::fmt_i(L, 8));
    print("     NREF:" + ed::fmt_i(NREF, 4) + " IREF:" + refs(NREF));
    std::string line = "     RECORD:";
    for (I8 k = 0; k < std::min<I8>(n, 6); ++k) {
      if (k == 5) {
        print(line);
        line = "            ";
      }
      line += ed::fmt_e(RDATA[static_cast<std::size_t>(k)], 12, 4, 1);
    }
    print(line);
    error_line(-kRecordDestroyed);
  };
  if (dhs_failed()) {
    print("     Error reading from results file.");
    return error_line(-kAddressableRead);
  }
  if (L < 1 || room < 1) return destroyed(0);
  n = L;
  if (room < L) {
    n = room;
    IERR = kLongerThanBuffer;
  }
  if (!held && !read_words(file, precision, pointer, n, RDATA)) {
    print("     Error reading from results file.");
    return error_line(-kAddressableRead);
  }
  // The references the record carries, read from the file when the caller's array did not take them.
  const std::array<I8, 3> at = reference_words(GT, NREF);
  for (int k = 0; k < NREF; ++k) {
    const I8 w = at[static_cast<std::size_t>(k)];
    if (w > L) return destroyed(n);  // too short to hold its references
    float v = 0;
    if (w <= n) {
      v = RDATA[static_cast<std::size_t>(w - 1)];
    } else {
      std::array<float, 1> one{};
      if (!read_words(file, precision, pointer + (w - 1) * 1, 1, std::span<float>(one))) {
        print("     Error reading from results file.");
        return error_line(-kAddressableRead);
      }
      v = one[0];
    }
    if (nearest(static_cast<double>(v)) != r[static_cast<std::size_t>(k)]) return destroyed(n);
  }
  // Text records of a file whose 4-byte units were turned are put back (a query first: most files are not).
  if (dhs::SWST00(0, file) > 0) dhs::SWTX00(eight(IDGR), file, RDATA, n);
  if (f.print_switch > 2) {
    std::string line = std::string(19, ' ') + eight(IDGR);
    for (I8 k = 0; k < 4 && k < n; ++k) line += ed::fmt_e(RDATA[static_cast<std::size_t>(k)], 16, 8, 1);
    print(line);
  }
  NWR = static_cast<I4>(n);
}

void GNRC73(std::string_view IDGR, I4& NREC, std::span<I4> RANGES, I4& NREF, I4& IERR) {
  IERR = 0;
  NREC = 0;
  RFIL73& f = rfil73();
  auto range = [&](std::size_t k, I8 v) {
    if (k < RANGES.size()) RANGES[k] = static_cast<I4>(v);
  };
  if (!direct_input()) {
    IERR = -kWrongFileType;
    print(" *** ERROR GNRC73, FLAG=" + ed::fmt_i(IERR, 6) + " Impossible file type for operation.");
    return;
  }
  I8 IND = 0;
  I4 GT = 0, s = 0;
  FGRI73(IDGR, IND, NREF, GT, s);
  if (IND <= 0) {
    IERR = s;
    if (s == kNoTable) {
      if (f.print_switch > 0) print(" No records of type " + eight(IDGR));
      for (std::size_t k = 0; k < static_cast<std::size_t>(std::clamp<I4>(NREF, 1, 3)); ++k) range(k, 0);
    } else if (s == kUnknownGroup) {
      if (f.print_switch > 0) print(" Unknown data group type " + eight(IDGR));
      range(0, 0);
    }
    return;
  }
  RDIR73& d = rdir73();
  const I8 used[3] = {d.at(IND, NWTAB), d.at(IND, NWTB2), d.at(IND, NWTB3)};
  const int precision = code_precision(d.at(IND, NRTAB));
  bool looped = false;  // a damaged chain, not a failed read, ended the count
  // Counts the positive entries of N consecutive slots from P (in runs of 300), following type-5 chains.
  auto count = [&](I8 P, I8 n) {
    std::array<std::int64_t, 300> w{};
    for (I8 done = 0; done < n; done += 300) {
      const I8 m = std::min<I8>(300, n - done);
      I8 p = P + done;
      if (d.at(IND, IATAB) >= 1) dhs::NCDR01(d.at(IND, IATAB), p, m, std::span<std::int64_t>(w.data(), static_cast<std::size_t>(m)));
      else dhs::MARI02(d.at(IND, IFTAB), p, m, std::span<std::int64_t>(w.data(), static_cast<std::size_t>(m)));
      if (dhs_failed()) return false;
      for (I8 k = 0; k < m; ++k) {
        I8 pos = w[static_cast<std::size_t>(k)];
        if (pos <= 0) continue;
        ++NREC;
        if (GT == 5 && NREF == 2) {
          I8 last = 0, n = 0;
          if (!walk_chain(d.at(IND, IFTAB), precision, pos, last, n)) {
            looped = !dhs_failed();
            if (looped) report_chain_loop(IDGR, pos);
            return false;
          }
          if (NREC + n - 1 > 2147483647) return looped = true, false;  // more records than a count holds
          NREC += static_cast<I4>(n - 1);
        }
      }
    }
    return true;
  };
  bool ok = true;
  if (NREF == 0) {
    range(0, used[0]);
    NREC = static_cast<I4>(used[0]);
  } else if (NREF == 1) {
    range(0, used[0]);
    ok = count(d.table_entry(IND, 1, {1, 0, 0}), used[0]);
  } else if (NREF == 2) {
    range(0, used[0]);
    range(1, used[1]);
    if (used[0] && used[1] && d.at(IND, NWALL) && d.at(IND, NWAL2))
      for (I8 i = 1; ok && i <= used[0]; ++i) ok = count(d.table_entry(IND, 2, {i, 1, 0}), used[1]);
  } else if (NREF == 3) {
    for (std::size_t k = 0; k < 3; ++k) range(k, used[k]);
    if (used[0] && used[1] && used[2] && d.at(IND, NWALL) && d.at(IND, NWAL2) && d.at(IND, NWAL3))
      for (I8 i = 1; ok && i <= used[0]; ++i)
        for (I8 j = 1; ok && j <= used[1]; ++j) ok = count(d.table_entry(IND, 3, {i, j, 1}), used[2]);
  }
  if (!ok && looped) {
    IERR = -kRecordDestroyed;
    print(" *** ERROR GNRC73, FLAG=" + ed::fmt_i(IERR, 6) + "     Record is empty or destroyed.");
    return;
  }
  if (!ok) {
    IERR = -kTableRead;
    print(" *** ERROR GNRC73, FLAG=" + ed::fmt_i(IERR, 6) + "     Error reading pointer table.");
    return;
  }
  if (f.print_switch > 3) {
    std::string l = "     GNRC73, IDGR: " + eight(IDGR) + " NREC:" + ed::fmt_i(NREC, 8) + " IREF:";
    for (int k = 0; k < std::clamp<I4>(NREF, 1, 3); ++k) l += ed::fmt_i(used[k], 8);
    print(l);
  }
}

void first_in_row(std::string_view IDGR, I4 FIRST, I4& SECOND, I4& IERR) {
  IERR = 0;
  SECOND = 0;
  I8 IND = 0;
  if (!detail::find_two_reference_group("first_in_row", IDGR, IND, IERR)) return;
  RDIR73& d = rdir73();
  if (FIRST < 1 || FIRST > d.at(IND, NWTAB)) {
    IERR = kOutsideTable;
    return;
  }
  const I8 columns = d.at(IND, NWTB2);
  if (columns < 1 || d.at(IND, NWALL) < 1 || d.at(IND, NWAL2) < 1) return;
  // The row's entries lie one after another: read in runs, as GNRC73 counts them.
  const I8 P = d.table_entry(IND, 2, {FIRST, 1, 0});
  std::array<std::int64_t, 1024> w{};
  for (I8 done = 0; done < columns; done += static_cast<I8>(w.size())) {
    const I8 m = std::min<I8>(static_cast<I8>(w.size()), columns - done);
    I8 p = P + done;
    const std::span<std::int64_t> run(w.data(), static_cast<std::size_t>(m));
    if (d.at(IND, IATAB) >= 1) dhs::NCDR01(d.at(IND, IATAB), p, m, run);
    else dhs::MARI02(d.at(IND, IFTAB), p, m, run);
    if (dhs_failed()) {
      IERR = -kTableRead;
      print(" *** ERROR first_in_row, FLAG=" + ed::fmt_i(IERR, 6) + "     Error reading pointer table.");
      return;
    }
    for (I8 k = 0; k < m; ++k)
      if (w[static_cast<std::size_t>(k)] > 0) {
        SECOND = static_cast<I4>(done + k + 1);
        return;
      }
  }
}

void SFIR73(std::string_view IDGR, I4 IORDER, I4& IERR) {
  IERR = 0;
  if (!direct_input()) return;
  RFIL73& f = rfil73();
  if (IORDER != 0) f.read_order = IORDER;
  I8 IND = 0;
  I4 NREF = 0, GT = 0, s = 0;
  FGRI73(IDGR, IND, NREF, GT, s);
  if (IND <= 0) {
    IERR = kNoTable;
    if (f.print_switch > 0) print("     Pointer table does not exist, IDGR: " + eight(IDGR));
    return;
  }
  RDIR73& d = rdir73();
  if (IORDER != 0) d.at(IND, Entry::IORDER) = IORDER;
  if (d.at(IND, NWTAB) == 0) {
    IERR = kEndOfGroup;
    if (f.print_switch > 0) print("     End of data group type. IDGR: " + eight(IDGR));
    return;
  }
  d.at(IND, IDSEQ) = 0;
  d.at(IND, IPSEQ) = 0;
  if (NREF >= 2) d.at(IND, IDSQ2) = 0;
  if (NREF >= 3) d.at(IND, IDSQ3) = 0;
}

}  // namespace ifrecords

// ifrecords/line_checks.cpp: what a line of a sequential input holds against what its record's layout puts
// on it (a field that does not read, a line short of its numbers, a number beyond a count, anything past the
// fields and the card's sequence columns, a line that holds nothing), the lines and records read with their
// count, and a damaged input noted and told in damage_text's words where the reader stops.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"
#include "runenv/files.hpp"

namespace ifrecords::detail {

namespace ed = platform::edit;

namespace {

std::string_view stripped(std::string_view t) {
  t = runenv::trimmed(t);
  return t.substr(std::min(t.find_first_not_of(' '), t.size()));
}

constexpr std::string_view kBlanks = " \t\r";  // what a line holds as nothing

bool blank(std::string_view l) { return l.find_first_not_of(kBlanks) == std::string_view::npos; }

// Field K (from 0) of the line L in fields of WIDTH columns from column 9, as it stands (empty where the line
// is shorter).
std::string_view field_of(std::string_view l, int width, std::size_t k) {
  const std::size_t at = 8 + k * static_cast<std::size_t>(width);
  return at < l.size() ? l.substr(at, static_cast<std::size_t>(width)) : std::string_view();
}

}  // namespace

std::string field_text(std::string_view l, int width, std::size_t k) { return std::string(stripped(field_of(l, width, k))); }

std::string tabs_of_empty_fields_blank(std::string_view line, int width, std::size_t n) {
  std::string l(line);
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t at = 8 + k * static_cast<std::size_t>(width);
    if (at >= l.size()) break;
    const std::size_t end = std::min(l.size(), at + static_cast<std::size_t>(width));
    if (!blank(std::string_view(l).substr(at, end - at))) continue;
    std::replace(l.begin() + static_cast<std::ptrdiff_t>(at), l.begin() + static_cast<std::ptrdiff_t>(end), '\t', ' ');
  }
  return l;
}

LineFit line_fit_of(std::string_view l, int width, std::size_t m, bool last) {
  LineFit fit;
  for (std::size_t k = 0; k < m; ++k)
    if (!blank(field_of(l, width, k))) ++fit.held;
  if (fit.held < static_cast<I8>(m)) {
    fit.fault = DamagedInput::kShortLine;
    fit.place = static_cast<I8>(m);
    return fit;
  }
  fit.held = 0;
  for (std::size_t k = m; last && k < 4; ++k) {
    if (blank(field_of(l, width, k))) continue;
    const std::string text = field_text(l, width, k);
    std::array<double, 1> v{};
    if (platform::edit::parse_fields(l, 8 + k * static_cast<std::size_t>(width), width, std::span<double>(v)) == 0 &&
        v[0] == 0.0)
      continue;
    fit.fault = DamagedInput::kNumberBeyondCount;
    fit.place = static_cast<I8>(k + 1);
    fit.value = text;
    return fit;
  }
  return fit;
}

bool nothing_in_columns(std::string_view l, int width) {
  const std::size_t fields = data_columns(width);
  return blank(l.substr(0, std::min(fields, l.size()))) && (l.size() <= fields + kSequenceColumns ||
                                                            blank(l.substr(fields + kSequenceColumns)));
}

LineFit past_fields_fit(std::string_view l, int width, I8 at) {
  LineFit fit;
  const std::size_t end = data_columns(width);
  if (l.size() <= end + kSequenceColumns || blank(l.substr(end + kSequenceColumns))) return fit;
  // What stands after the fields as the file has it, a long run cut so that the message stays one line.
  constexpr std::size_t shown = 40;
  const std::string_view after = l.substr(end);
  std::string_view rest = after.substr(after.find_first_not_of(kBlanks));
  rest = rest.substr(0, rest.find_last_not_of(kBlanks) + 1);
  fit.at = at;
  // A CR with text after it ended a line where the file was written: its lines end in CR alone, which ends
  // no line here, and the file reads as one line.
  if (const std::size_t cr = l.find('\r'); cr < l.find_last_not_of(kBlanks)) {
    fit.fault = DamagedInput::kHoldsCr;
    fit.place = static_cast<I8>(cr + 1);
    return fit;
  }
  fit.fault = DamagedInput::kPastFields;
  fit.place = static_cast<I8>(end);
  fit.value = rest.size() > shown ? std::string(rest.substr(0, shown)) + " ..." : std::string(rest);
  return fit;
}

bool odd_name_field(std::string_view l, I8 at, LineFit& fit) {
  const std::string_view field = l.substr(0, std::min<std::size_t>(8, l.size()));
  const std::size_t tab = field.find('\t');
  // A NUL after a name is nothing (a name's padding); one where the line begins is a padded file's.
  runenv::StrayByte stray = runenv::stray_byte(field, false);
  if (!field.empty() && field[0] == '\0') stray = {"a NUL (00, padding)", 1};
  if (tab == std::string_view::npos && stray.name.empty()) return false;
  fit = LineFit{};
  fit.at = at;
  if (tab != std::string_view::npos && (stray.name.empty() || tab + 1 < stray.column)) {
    fit.fault = DamagedInput::kTabInName;
    fit.place = static_cast<I8>(tab) + 1;
  } else {
    fit.fault = DamagedInput::kStrayByte;
    fit.place = static_cast<I8>(stray.column);
    fit.value = std::string(stray.name);
  }
  return true;
}

LineFit beyond_fit(std::span<const double> v, std::size_t m, std::string_view line, int width) {
  LineFit fit;
  for (std::size_t k = m; k < v.size(); ++k) {
    if (v[k] == 0.0) continue;
    fit.fault = DamagedInput::kNumberBeyondCount;
    fit.place = static_cast<I8>(k + 1);
    fit.value = line.empty() ? std::string(stripped(platform::edit::fmt_e(v[k], 16, 8, 1))) : field_text(line, width, k);
    return fit;
  }
  return fit;
}

LineFit bad_word(const std::vector<std::byte>& b, std::size_t skip, std::size_t size, std::size_t n, I8 first_word,
                 I8 at, bool single) {
  LineFit fit;
  for (std::size_t k = 0; k < n && skip + (k + 1) * size <= b.size(); ++k) {
    std::uint64_t bits = 0;
    double x = 0;
    if (size == 8) {
      std::memcpy(&bits, b.data() + skip + 8 * k, 8);
      x = std::bit_cast<double>(bits);
    } else {
      std::uint32_t four = 0;
      std::memcpy(&four, b.data() + skip + 4 * k, 4);
      bits = four;
      x = std::bit_cast<float>(four);
    }
    if (single ? std::isfinite(static_cast<float>(x)) : std::isfinite(x)) continue;
    fit.fault = DamagedInput::kBadNumber;
    fit.place = first_word + static_cast<I8>(k);
    if (std::isfinite(x)) {
      fit.value = std::string(stripped(ed::fmt_e(x, 16, 8, 1)));
    } else {
      fit.value = std::isnan(x) ? "NaN" : x > 0 ? "Infinity" : "-Infinity";
      char pattern[24];
      std::snprintf(pattern, sizeof pattern, "%0*llX", static_cast<int>(2 * size), static_cast<unsigned long long>(bits));
      fit.value += std::string(" (bit pattern ") + pattern + ")";
    }
    fit.ios = platform::recio::IOS_NUMERIC_RANGE;
    fit.at = at;
    break;
  }
  return fit;
}

int next_record(FileSlot& s, std::vector<std::byte>& b) {
  const int ios = platform::recio::read_record(static_cast<int>(s.unit), b);
  if (ios != platform::recio::IOS_EOF) ++s.lines_read;
  return ios;
}

LineFit& line_fit_scratch() {
  static LineFit fit;
  return fit;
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
    if (d.fault == DamagedInput::kCountLeavesWords) d.reference = s.resume.items_end;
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

I4 table_line_fault(FileSlot& s, I8 word, std::string value, DamagedInput::TableFault fault) {
  DamagedInput d = damage_in(s, DamagedInput::kTableLine);
  d.at = s.head_at;
  d.place = word;
  d.value = std::move(value);
  d.table_fault = fault;
  return note_damage(s, d);
}

namespace {

// A damage of kind FAULT in word 1 of record S.head, which holds VALUE.
DamagedInput word_one_damage(const FileSlot& s, DamagedInput::Fault fault, std::string value) {
  DamagedInput d = damage_in(s, fault);
  d.at = s.head_at;
  d.value = std::move(value);
  return d;
}

}  // namespace

I4 length_below_one(FileSlot& s, I8 length, std::string value) {
  DamagedInput d = word_one_damage(s, DamagedInput::kLengthBelowOne, std::move(value));
  d.reference = length;
  return note_damage(s, d);
}

I4 end_mark_word(FileSlot& s, std::string value) {
  return note_damage(s, word_one_damage(s, DamagedInput::kEndMarkWord, std::move(value)));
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
  const std::string record =
      std::string(runenv::trimmed(s.head_at < 1 ? name : std::string_view(s.head))) +
      (s.head_at < 1 ? "" : (s.kind() == FileKind::formatted ? " at line " : " at record ") + std::to_string(s.head_at));
  NotCopied& n = not_copied();
  if (n.beyond_table_limit.empty())
    n.beyond_table_limit = record + ": more table entries than the input file can hold (at most " + std::to_string(limit) + ")";
  if (s.head_at < 1) return;
  const std::string file = platform::recio::file_of(static_cast<int>(s.unit));
  print("     " + record + (file.empty() ? "" : " of " + file));
}

}  // namespace ifrecords::detail

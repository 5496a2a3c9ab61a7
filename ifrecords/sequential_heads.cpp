// ifrecords/sequential_heads.cpp: the record get on the sequential kinds, its heads: the next record's first
// line (from the look-ahead, or read), the control records (IEND, ENDFILE, IRECSIZE, the width switches),
// the table lines that establish a group's table on the current output, what may follow the end mark, and
// the layout each data record is read by (record_layouts.cpp); sequential_records.cpp reads it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "ifrecords/sequential_get.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"

namespace ifrecords::detail {

namespace {

namespace ed = platform::edit;

bool zeros(const std::array<double, 4>& v) { return v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0; }

I8 whole(double x) { return std::llround(std::clamp(x, -2.0e9, 2.0e9)); }

}  // namespace

// Anything past the fields and the card's sequence columns of the head line NAME would be lost: its record
// (its own, where the line has a name) stops there. kLineOffCount.
template <class Real>
int SequentialGet<Real>::past_fields_stop(std::string_view name) {
  if (!blank_name(name)) taken(name, slot.lines_read);
  return kLineOffCount;
}

// The values of the head line L named NAME where they are not the usual four 16-column fields. A field that
// does not read gives its own status, the first such field's (FIT kBadNumber).
template <class Real>
int SequentialGet<Real>::head_fields(const std::string& l, std::string_view name, std::array<double, 4>& v) {
  const bool named = !blank_name(name);
  // End marks and width switches are written (A8,4F16.2) whatever the width (another writer's may have the
  // file's width).
  if (width() == 24 && named && (is_name(name, "IEND    ") || is_format_name(name)) &&
      read_fields<Real>(l, 16, std::span<double>(v)) == 0)
    return 0;
  int ios = read_fields<Real>(l, width(), std::span<double>(v));
  if (ios == 0) return 0;
  // A text record's first line has the file's width as the writer writes it; older writers' 16 columns
  // read too (two or more 16-column fields never read as 24-column ones).
  if (width() == 24 && named && layout_of(name).ends == Ends::kText && read_fields<Real>(l, 16, std::span<double>(v)) == 0)
    return 0;
  fit = bad_number<Real>(l, width(), 4, 0, slot.lines_read);
  if (fit.fault == DamagedInput::kStrayByte) return past_fields_stop(name);
  if (fit.fault == DamagedInput::kBadNumber) ios = fit.ios;
  return ios;
}

// head_line on an unformatted file: one record of the name and four values, of the file's width; a text
// record's first record of 4-byte values (24 bytes, as older writers write it at any width) is read so.
template <class Real>
int SequentialGet<Real>::head_record(std::string_view& name, std::array<double, 4>& v) {
  std::vector<std::byte> b;
  const int ios = next_record(slot, b);
  if (ios != 0) return ios;
  const bool named = record_name(b, short_name);
  name = short_name;
  if (!named) return platform::recio::IOS_END_OF_RECORD;
  std::size_t size = width() == 24 ? 8 : 4;
  if (size == 8 && b.size() == 8 + 4 * 4 && !blank_name(name) && layout_of(name).ends == Ends::kText) size = 4;
  const int bad = record_fields<Real>(b, 8, size, std::span<double>(v));
  if (bad != 0) fit = bad_word<Real>(b, 8, size, 4, 0, slot.lines_read);
  return bad;
}

// Value K of the first line as the file has it: its field where the line was read in this call, else V as
// the writer writes it.
template <class Real>
std::string SequentialGet<Real>::written(std::size_t k, double v) const {
  const std::string_view line = head_line_text();
  if (!line.empty()) return field_text(line, width(), k);
  std::string t = ed::fmt_e(v, 16, 8, 1);
  return t.substr(std::min(t.find_first_not_of(' '), t.size()));
}

// A data record of name NAME, first line V: read by its layout (sequential_records.cpp). The group's look-up
// status (7309 for a predefined group without a table, 7331 for a group known nowhere) stays as the get's
// status unless a later step sets another; the records whose name alone gives their layout are not looked
// up.
template <class Real>
[[gnu::always_inline]] inline void SequentialGet<Real>::data_record(std::string_view name, const std::array<double, 4>& v) {
  const Layout* by_name = layout_by_name(name);
  I4 GT = 0;
  if (!by_name) {
    I8 IND = 0;
    I4 NREF = 0;
    FGRI73(name, IND, NREF, GT, IERR);
    if (IERR != kNoTable && IERR != kUnknownGroup) IERR = 0;
  }
  const Layout& layout = by_name ? *by_name : layout_of_group(name, GT);
  switch (layout.ends) {
    case Ends::kWordOne: return counted(name, v, layout);
    case Ends::kText: return text_record(name, v, layout);
    case Ends::kLegacy: return legacy(v, layout);
    case Ends::kFixed:
    case Ends::kOwnCount:
    case Ends::kOpen: return line_group(v, layout);
  }
}

// Out of line: the direct get, inlined in the same dispatch, does not carry this one's frame. Every pass
// takes the look-ahead or reads a line, so control lines are bounded by the file alone.
template <class Real>
void SequentialGet<Real>::run() {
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
      // The values of the head as it was read: at width 24 the 8-byte ones.
      for (std::size_t k = 0; k < 4; ++k) v[k] = width() == 24 ? slot.ahead8[k] : slot.ahead4[k];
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
        // the record before it having ended earlier than its lines. A table line holds its words alone.
        if (ios == 0 && (slot.ended == RecordEnd::kCount || slot.ended == RecordEnd::kLayout) && zeros(v)) continue;
        if (ios == 0 && slot.ended == RecordEnd::kLayout) return void(IERR = line_beyond_count(slot));
        if (ios == 0 || formatted()) return void(IERR = line_without_name(slot));
      }
      taken(name, slot.lines_read);
      if (ios != 0) {
        if (fit.fault == DamagedInput::kBadNumber) fit.place += layout_of(name).first_word;
        return read_failure(ios);
      }
    }
    slot.ended = RecordEnd::kCount;  // a line group's reader and a table line say otherwise
    if (NAME) copy_name(*NAME, name);
    if (room() < 1) {
      IERR = kLongerThanBuffer;
      NWR = 0;
      return;
    }
    for (std::size_t k = 0; k < 4; ++k) set(static_cast<I8>(k) + 1, v[k]);
    if (f.print_switch > 1) print("     GREC73, IDGR: " + std::string(name));
    NWR = static_cast<I4>(nearest(std::clamp(v[0], -2.0e9, 2.0e9)));
    // A word 1 that rounds below 0 makes the line a table line (a length is at least 1).
    if (NWR < 0 && !ordinary_despite_sign(name)) {
      if (!definition(name, v)) return;
      continue;
    }
    if (is_name(name, "IEND    ")) {
      const I8 mark = whole(v[0]);
      if (mark == 0 || mark == 2 || mark == 4) {
        IERR = kEndOfFile;
        if (f.print_switch > 0) print("     End of result file data.");
      } else if (mark == 1) {
        IERR = kEndOfSuperelement;
        if (f.print_switch > 0) print("     End of superelement results.");
      } else if (NWR > 4) {
        // Another word 1 is an ordinary record of the words its one line holds: a larger count asks for
        // words the file never gave.
        NWR = 0;
        IERR = end_mark_word(slot, written(0, v[0]));
      }
      return;
    }
    if (is_name(name, "ENDFILE ")) {
      IERR = -kEndOfFile;
      print("     End of result file data.");
      return;
    }
    if (is_name(name, "IRECSIZE")) {
      slot.record_size = static_cast<I4>(whole(v[1]));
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
    return data_record(name, v);
  }
}

// After the end mark of the file's data (IEND, record S.head): lines that hold nothing, lines of zeros
// without a name and further end marks (IEND, ENDFILE) to the end of the file. 0, or the status with the
// line after it noted.
template <class Real>
I4 SequentialGet<Real>::after_end_mark() {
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
template <class Real>
bool SequentialGet<Real>::ordinary_despite_sign(std::string_view name) const {
  if (routine != "GREC73_R" || !formatted()) return false;
  I8 ind = 0;
  I4 nref = 0, gt = 0, s = 0;
  FGRI73(name, ind, nref, gt, s);
  return (ind != 0 && s == 0) || gt == 2 || gt == 3 || gt == 4;
}

// A table line (a pointer-table definition record), word 1 NWR: its code and sizes, read to its last word,
// establish the group's table on the current output. Its words are those its word 1 gives (the short form
// of older files, -1 to -3: word 1 and two sizes, nothing but 0 after them on its line); words no table can
// have (a type code of no data group, a size below 0) or a number beyond them stop the read here, where the
// output's table would otherwise take them, and so does a line after it that has no name.
template <class Real>
bool SequentialGet<Real>::definition(std::string_view name, const std::array<double, 4>& v) {
  slot.counts.add(1, v[0]);
  const I8 w1 = std::max<I8>(NWR, -1000000);
  std::array<I8, 3> dims{};
  std::array<I8, 3> dim_words{};  // the words that hold them
  I8 code = 0;
  if (table_line_words(w1) == 3) {
    code = -1 - w1;
    dims = {whole(v[1]), whole(v[2]), 0};
    dim_words = {2, 3, 0};
    if (v[3] != 0) {
      IERR = table_line_fault(slot, 4, written(3, v[3]), DamagedInput::kBeyondWords);
      return false;
    }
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
      IERR = table_line_fault(slot, 2, std::to_string(code), DamagedInput::kTypeCode);
      return false;
    }
  }
  for (std::size_t k = 0; k < 3; ++k)
    if (dim_words[k] > 0 && dims[k] < 0) {
      IERR = table_line_fault(slot, dim_words[k], std::to_string(dims[k]), DamagedInput::kSizeBelowZero);
      return false;
    }
  slot.ended = RecordEnd::kTable;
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

template struct SequentialGet<float>;
template struct SequentialGet<double>;

I4 after_end_mark(FileSlot& s) {
  I4 NWR = 0, MAXW = 0, IERR = 0;
  SequentialGet<float> q{nullptr, NWR, {}, MAXW, IERR, "GREC73", false, s.kind() == FileKind::formatted, s};
  return q.after_end_mark();
}

}  // namespace ifrecords::detail

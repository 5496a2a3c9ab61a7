// ifrecords/sequential_get.hpp: the record get on the sequential kinds (internal): the next record of a
// formatted or unformatted interface file, whatever its name, read to the end its layout gives it (the table
// of record layouts, record_layouts.cpp). Heads, control records and table lines: sequential_heads.cpp;
// counted, line-group, text and legacy records: sequential_records.cpp; what a line holds against what its
// record puts on it: line_checks.cpp. Lines that hold nothing are passed over, and a line that contradicts
// the layout stops the read with the record and the line named.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"

namespace ifrecords::detail {

/// Whether NAME begins with "FORMAT" (the width switch records).
inline bool is_format_name(std::string_view name) { return name.size() >= 6 && std::memcmp(name.data(), "FORMAT", 6) == 0; }

/// One record get on the sequential input SLOT into RDATA (4-byte or 8-byte reals), for the routine ROUTINE
/// (DOUBLE_ARRAY: the 8-byte one). Built for one call.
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
  /// The first N words of the caller's array (at most its size), as the layouts read them.
  FirstWords first_words(I8 n) const {
    FirstWords w;
    w.n = std::min<I8>(n, static_cast<I8>(RDATA.size()));
    if constexpr (std::is_same_v<Real, float>) w.f = RDATA.data();
    else w.d = RDATA.data();
    return w;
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
  bool have_head = false;  // a head line was read in this call (formatted: head_text())

  std::string short_name{};  // the name of a head line under 8 characters, or of an unformatted record

  // One head-form line: a name field and four values; formatted lines that hold nothing are passed over.
  // Returns the I/O status (IOS_EOF at the end); a value that does not read (FIT kBadNumber, its place the
  // field from 0), or a record too short for its values, is a read error; a line holding something past its
  // fields and the card's sequence columns is kLineOffCount (FIT kPastFields), its record taken where the
  // line has a name, and so is one whose name field holds a tab (FIT kTabInName, the name before it taken).
  // NAME is left as it was where nothing was read, else shows the name where it stands (valid until the next
  // head line). Every line of a record read here passes this way.
  [[gnu::always_inline]] int head_line(std::string_view& name, std::array<double, 4>& v) {
    v = {};
    if (!formatted()) return head_record(name, v);
    // The call's first head line goes straight to its place (nothing there is valid yet); a later one
    // keeps the one before until it has read.
    std::string& into = have_head ? read_text() : head_text();
    const int ios = next_line_holding(slot, into, fit);
    if (ios == kLineOffCount) take_name_before_tab(slot, into, fit);
    if (ios != 0) return ios;
    if (have_head) f.head_line = 1 - f.head_line;
    have_head = true;
    const std::string& l = head_text();
    if (l.size() >= 8) name = std::string_view(l).substr(0, 8);
    else name = short_name = eight(l);
    if (past_fields(l, width(), slot.lines_read, fit)) return past_fields_stop(name);
    // The usual line, four fields as the writer gives them, in one pass (its values fit any reals).
    if (width() == 16 && platform::edit::parse_pe16_fields(l, 8, v)) return 0;
    return head_fields(l, name, v);
  }
  int past_fields_stop(std::string_view name);
  int head_fields(const std::string& l, std::string_view name, std::array<double, 4>& v);
  int head_record(std::string_view& name, std::array<double, 4>& v);

  // The first line of record NAME, line AT of the file, is taken: a damage found later names it.
  void taken(std::string_view name, I8 at) { take_head(slot, name, at); }

  // The formatted head line of the record being read, where it was read in this call (else empty: the
  // record came from the look-ahead).
  std::string_view head_line_text() const {
    return formatted() && have_head && slot.head_at == slot.lines_read ? std::string_view(head_text()) : std::string_view();
  }
  // Value K (from 0) of the record's first line, V, as the file has it (the writer's form where the line
  // was not read in this call).
  std::string written(std::size_t k, double v) const;

  // sequential_heads.cpp: the next record, control records, table lines, and the layout a data record is
  // read by.
  void run();
  I4 after_end_mark();
  bool definition(std::string_view name, const std::array<double, 4>& v);
  bool ordinary_despite_sign(std::string_view name) const;

  void data_record(std::string_view name, const std::array<double, 4>& v);

  // sequential_records.cpp: a data record read by its layout.
  void counted(std::string_view name, const std::array<double, 4>& v, const Layout& layout);
  void line_group(const std::array<double, 4>& v, const Layout& layout);
  void last_line_padding(I8 end);
  void text_record(std::string_view name, const std::array<double, 4>& v, const Layout& layout);
  void legacy(const std::array<double, 4>& v, const Layout& layout);
  int values(I8 from, I8 n, Counted counted, bool whole = false);
  int text(std::string& line, bool behind_blanks, I8 chars);
  bool pack(const std::string& line, I8& t);
};

}  // namespace ifrecords::detail

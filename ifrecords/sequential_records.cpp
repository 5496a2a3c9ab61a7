// ifrecords/sequential_records.cpp: the record get on the sequential kinds, its data records, each read to
// the end its layout gives it (record_layouts.cpp): a counted record to its word 1, a line group to a length
// the format fixes, to its own count or to the next name, a text record to its lines' counts, a legacy wall
// load to its computed length. A record longer than the caller's array is cut for the partial get.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "dhs/dhs.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "ifrecords/sequential_get.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"

namespace ifrecords::detail {

namespace ed = platform::edit;

// A counted record: words 1 to 4 on its first line, the rest on continuation lines (formatted, or
// unformatted without a record size) or in records of the record size, to its word 1.
template <class Real>
void SequentialGet<Real>::counted(std::string_view name, const std::array<double, 4>& v, const Layout& layout) {
  const std::array<double, 4> first{v[0], 0, 0, 0};
  const I8 NW = layout_words(layout, FirstWords{nullptr, first.data(), 1}, slot.counts);
  // A length below 1 holds not even its own word: no record has it.
  if (NW < 1) return void(IERR = length_below_one(slot, NW, written(0, v[0])));
  // A record that counts its items too holds nothing but 0 after the words that count gives it.
  slot.resume.items_end = 0;
  if (const ItemCount* c = item_count_of(name)) {
    slot.resume.item_word = c->word;
    if (!items_fit(slot, 1, std::span<const double>(v).first(static_cast<std::size_t>(std::min<I8>(NW, 4))),
                   head_line_text(), width(), slot.head_at, fit))
      return read_failure(kLineOffCount);
  }
  // Its first line holds words 1 to 4: a number beyond its count there would be lost.
  if (NW < 4) {
    fit = beyond_fit(v, static_cast<std::size_t>(NW), head_line_text(), width());
    if (fit.fault != DamagedInput::kNone) {
      fit.at = slot.head_at;
      return read_failure(kLineOffCount);
    }
  }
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
      const std::size_t m = static_cast<std::size_t>(std::min<I8>(4, n - k + 1));
      if (n == NW && k + 4 > n) fit = beyond_fit(w, m);
      if (fit.fault != DamagedInput::kNone ||
          !within_items(slot, k, std::span<const double>(w).first(m), {}, width(), slot.lines_read, fit))
        return read_failure(kLineOffCount);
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

// A line-group record: words 2 to 5 from the first line V, four more from each line without a name. Its
// LAYOUT says where it ends: a record of a fixed length or of its own count words is read to there (a
// line with a name, or the end of the file, before it is a damaged record, and so is a number other than
// 0 beyond it on its last line; a line after it is the next record's business); any other ends at the
// next line with a name, which waits in the look-ahead.
template <class Real>
void SequentialGet<Real>::line_group(const std::array<double, 4>& v, const Layout& layout) {
  for (std::size_t k = 0; k < 4; ++k) set(static_cast<I8>(k) + 2, v[k]);
  set(1, 5);
  NWR = 5;
  I8 end = layout.ends == Ends::kOpen ? kNoEnd : kNotYet;
  slot.ended = end == kNoEnd ? RecordEnd::kNone : RecordEnd::kLayout;
  slot.resume.words_left = 0;
  std::string_view next;  // each line's name
  for (;;) {
    if (end == kNotYet) {
      end = layout_words(layout, first_words(NWR), slot.counts);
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
          fit.place += layout_of(next).first_word;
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
template <class Real>
void SequentialGet<Real>::last_line_padding(I8 end) {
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

// A text record: its first line's four values from the layout's first word on (TEXT and DATE: words 2 to 5;
// a name-and-text record: words 1 to 4), then the lines its counts give, packed from the word after them. A
// line that would not fit the caller's array cuts the record there for the partial get.
template <class Real>
void SequentialGet<Real>::text_record(std::string_view name, const std::array<double, 4>& v, const Layout& layout) {
  std::array<double, 5> head{};
  for (std::size_t k = 0; k < 4; ++k) head[static_cast<std::size_t>(layout.first_word - 1) + k] = v[k];
  const TextLines lines = layout_lines(layout, FirstWords{nullptr, head.data(), 5}, slot.counts);
  const bool named = lines.behind_blanks;
  if (!named && f.print_switch > 0) print(std::string(19, ' ') + std::string(name));
  for (std::size_t k = 0; k < 4; ++k) set(layout.first_word + static_cast<I8>(k), v[k]);
  I8 t = layout.first_word + 4;
  NWR = static_cast<I4>(t - 1);
  for (std::size_t block = 0; block < 2; ++block) {
    for (I8 i = 1; i <= lines.lines[block]; ++i) {
      std::string line;
      const int ios = text(line, named, lines.chars[block]);
      if (ios != 0) return read_failure(ios);  // also the end of the file before the last line
      if (named ? f.print_switch > 2 : f.print_switch > 0) print((named ? std::string(8, ' ') : "     ") + line);
      if (!pack(line, t)) {  // the line does not fit: the rest for the partial get
        IERR = kLongerThanBuffer;
        MAXW = NWR = static_cast<I4>(t - 1);
        set(1, static_cast<double>(NWR));
        slot.resume.next_line = i;
        slot.resume.line_count = lines.lines[block];
        return;
      }
      NWR = static_cast<I4>(t - 1);
    }
  }
  set(1, static_cast<double>(NWR));
}

// The read-only legacy records: their length from the first line's third and fourth values, the rest
// always in 16-column fields or 4-byte reals.
template <class Real>
void SequentialGet<Real>::legacy(const std::array<double, 4>& v, const Layout& layout) {
  for (std::size_t k = 0; k < 4; ++k) set(static_cast<I8>(k) + 2, v[k]);
  const std::array<double, 5> head{0, v[0], v[1], v[2], v[3]};
  const I8 NW = layout_words(layout, FirstWords{nullptr, head.data(), 5}, slot.counts);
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

// Counted continuation values: formatted lines of four behind 8 blanks (lines that hold nothing passed
// over; a line with a name there begins a record: kLineBeginsRecord), or one unformatted record that must
// hold all N of them (WHOLE: exactly those, as the writer puts a record's values in records of the record
// size). The lines of a record that counts its words (COUNTED) hold the numbers the count puts on them, and
// nothing but 0 beyond it on the record's last line when it is the last read here (kEnds): kLineOffCount
// otherwise. A field that does not read gives its own status (FIT kBadNumber).
template <class Real>
int SequentialGet<Real>::values(I8 from, I8 n, Counted counted, bool whole) {
  if (n <= 0) return 0;
  // Whether the record counts its items too, judged once (the usual record does not).
  const bool items = slot.resume.item_word != 0;
  if (formatted()) {
    std::string& l = read_text();
    CountedLines lines;
    for (I8 k = from; k < from + n; k += 4) {
      const int ios = next_line_holding(slot, l, fit);
      if (ios != 0) return ios;
      if (begins_record(l)) return taken_in = eight(l), kLineBeginsRecord;
      if (past_fields(l, width(), slot.lines_read, fit)) return kLineOffCount;
      std::array<double, 4> v{};
      const std::size_t m = static_cast<std::size_t>(std::min<I8>(4, from + n - k));
      if (const int bad = read_fields<Real>(l, width(), std::span<double>(v).first(m)); bad != 0) {
        fit = bad_number<Real>(l, width(), m, k, slot.lines_read);
        return fit.fault != DamagedInput::kNone ? fit.ios : bad;
      }
      if (counted != Counted::kNot) {
        const bool last = counted == Counted::kEnds && k + 4 >= from + n;
        if (lines.line(formatted_line_fit(l, width(), m, last), slot.lines_read, fit) != 0) return kLineOffCount;
      }
      if (items && !items_fit(slot, k, std::span<const double>(v).first(m), l, width(), slot.lines_read, fit))
        return kLineOffCount;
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
  if (const int bad = record_fields<Real>(b, 0, size, std::span<double>(v)); bad != 0) {
    fit = bad_word<Real>(b, 0, size, static_cast<std::size_t>(n), from, slot.lines_read);
    return bad;
  }
  if (items && !items_fit(slot, from, std::span<const double>(v), {}, width(), slot.lines_read, fit)) return kLineOffCount;
  for (I8 j = 0; j < n; ++j) set(from + j, v[static_cast<std::size_t>(j)]);
  return 0;
}

// A text line: (A72), any text, or (8X,A) of CHARS characters (BEHIND_BLANKS; a name in columns 1-8 begins a
// record: kLineBeginsRecord; a tab or a stray byte there is kLineOffCount, FIT telling it); unformatted a record of its
// characters.
template <class Real>
int SequentialGet<Real>::text(std::string& line, bool behind_blanks, I8 chars) {
  std::string l;
  int ios = 0;
  if (formatted()) {
    ios = next_line(slot, l);
    if (ios != 0) return ios;
    if (behind_blanks && name_field_fault(l, slot.lines_read, fit)) return kLineOffCount;
    if (behind_blanks && begins_record(l)) return taken_in = eight(l), kLineBeginsRecord;
    if (behind_blanks) l = l.size() > 8 ? l.substr(8) : std::string();
  } else {
    std::vector<std::byte> b;
    ios = next_record(slot, b);
    if (ios != 0) return ios;
    l.assign(b.size(), ' ');
    if (!b.empty()) std::memcpy(l.data(), b.data(), b.size());
  }
  const std::size_t n = static_cast<std::size_t>(behind_blanks ? std::clamp<I8>(chars, 0, 64) : 72);
  // An unformatted line record holds all its characters; a shorter one is cut (the next record would
  // otherwise be taken as the rest).
  if (!formatted() && l.size() < n) return platform::recio::IOS_END_OF_RECORD;
  line = l.substr(0, std::min(l.size(), n));
  line.resize(n, ' ');
  return ios;
}

// Packs LINE into the words from T on; false (nothing written) when they would end beyond the room.
template <class Real>
bool SequentialGet<Real>::pack(const std::string& line, I8& t) {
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

#define KELDAR_SEQUENTIAL_RECORDS(Real)                                                                         \
  template void SequentialGet<Real>::counted(std::string_view, const std::array<double, 4>&, const Layout&);    \
  template void SequentialGet<Real>::line_group(const std::array<double, 4>&, const Layout&);                    \
  template void SequentialGet<Real>::last_line_padding(I8);                                                       \
  template void SequentialGet<Real>::text_record(std::string_view, const std::array<double, 4>&, const Layout&); \
  template void SequentialGet<Real>::legacy(const std::array<double, 4>&, const Layout&);                        \
  template int SequentialGet<Real>::values(I8, I8, Counted, bool);                                                \
  template int SequentialGet<Real>::text(std::string&, bool, I8);                                                 \
  template bool SequentialGet<Real>::pack(const std::string&, I8&);
KELDAR_SEQUENTIAL_RECORDS(float)
KELDAR_SEQUENTIAL_RECORDS(double)
#undef KELDAR_SEQUENTIAL_RECORDS

}  // namespace ifrecords::detail

// iftoolkit/record_words.hpp: whole numbers stored as reals in interface records, the reference values a
// record read by them must carry, and reading a record by them. The toolkit's readers and the application's
// set-up and transfer read records through them.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "ifrecords/ifrecords.hpp"

namespace iftoolkit {

/// VALUE rounded to the nearest integer, halves away from zero (2.5 gives 3, -2.5 gives -3). False, and
/// OUT 0, for a value that is not finite or lies outside the 4-byte integers: a damaged record.
inline bool round_word(double value, std::int32_t& out) {
  out = 0;
  if (!(value > -2147483648.5 && value < 2147483647.5)) return false;  // NaN and infinities too
  // The whole part (toward zero), then one further where the fraction left is a half or more: the fraction is
  // exact, so this is std::round without a library call (the readers round millions of words).
  const auto whole = static_cast<std::int64_t>(value);
  const double fraction = value - static_cast<double>(whole);
  out = static_cast<std::int32_t>(whole + (fraction >= 0.5) - (fraction <= -0.5));
  return true;
}

/// Word K (1-based) of RECORD rounded as above; false when K lies outside it or the word is no number.
inline bool record_word_int(std::span<const float> record, std::int64_t k, std::int32_t& out) {
  out = 0;
  if (k < 1 || k > static_cast<std::int64_t>(record.size())) return false;
  return round_word(record[static_cast<std::size_t>(k - 1)], out);
}

/// Every whole number up to this in magnitude (2^24) is exact in a record's 4-byte real word; of those above
/// it a word holds only some, so that two numbers written there can read as one.
inline constexpr std::int32_t kMostExactWhole = 16777216;

/// Word K (1-based) of RECORD as a whole number that the word holds exactly, at most kMostExactWhole in
/// magnitude: false, and OUT 0, for a word with a fraction (0.5), one beyond them (1.00000000E+09) or no
/// number, which rounded would name another number or none. A word beyond the record is 0 (true): the format
/// pads a record's missing words with 0.
inline bool record_word_whole(std::span<const float> record, std::int64_t k, std::int32_t& out) {
  out = 0;
  if (k < 1 || k > static_cast<std::int64_t>(record.size())) return true;
  const double value = record[static_cast<std::size_t>(k - 1)];
  if (!(std::fabs(value) <= kMostExactWhole) || std::trunc(value) != value) return false;
  out = static_cast<std::int32_t>(value);
  return true;
}

/// The first word of RECORD (NWR words held) after its first USED words that is not 0 (1-based), or 0 when
/// all are 0: a count that gives the record USED words and leaves such a word unread contradicts the record's
/// length, and what stands there would be lost. Zeros after them are padding (a line group's last line).
inline std::int64_t word_beyond_count(std::span<const float> record, std::int64_t nwr, std::int64_t used) {
  const std::int64_t held = std::min<std::int64_t>(nwr, static_cast<std::int64_t>(record.size()));
  for (std::int64_t k = std::max<std::int64_t>(used, 0) + 1; k <= held; ++k)
    if (record[static_cast<std::size_t>(k - 1)] != 0.0f) return k;
  return 0;
}

/// Word K (1-based) of RECORD rounded as above; 0 when K lies outside it or the word is no number.
inline std::int32_t record_word_int_or_zero(std::span<const float> record, std::int64_t k) {
  std::int32_t v = 0;
  record_word_int(record, k, v);
  return v;
}

/// Where the records of a group carry their reference values: COUNT of them, the I-th in word AT[I]
/// (1-based). Example: GNODE, one in word 3; BNDISPL, two in words 2 and 6.
struct ReferenceLayout {
  std::int32_t count = 0;
  std::array<std::int32_t, 3> at{};
};
/// The reference words of group NAME by its standard layout, the one its readers rely on: a predefined
/// group's from its type code (none for a group whose records are numbered in order, as IDENT's), any
/// other group's in words 2, 3 and 4.
ReferenceLayout reference_layout(std::string_view name);
/// Whether the record read by the reference values REFS (REC, NWR words held) carries them: each of the
/// first min(REFS.size(), LAYOUT.count) rounded from its word of LAYOUT. 0, or -7356 (a record empty or
/// destroyed) when one differs or lies beyond the words held. Every read of a record by its references
/// checks with it what it got: the record library finds the record through the group's own reference count
/// and layout, which a damaged file can set otherwise, and then hands over another record.
inline std::int32_t check_record_references(const ReferenceLayout& layout, std::span<const float> rec, std::int32_t nwr,
                                     std::span<const std::int32_t> refs) {
  const std::int64_t held = std::min<std::int64_t>(static_cast<std::int64_t>(rec.size()), nwr);
  const std::size_t n = std::min(refs.size(), static_cast<std::size_t>(std::clamp(layout.count, 0, 3)));
  for (std::size_t k = 0; k < n; ++k) {
    const std::int32_t w = layout.at[k];
    std::int32_t v = 0;
    if (w < 1 || w > held || !round_word(rec[static_cast<std::size_t>(w - 1)], v) || v != refs[k])
      return -ifrecords::kRecordDestroyed;
  }
  return 0;
}

/// The record NAME read by its reference values REFS (GRES73) into OUT, at most MAXW words (NWR read), and
/// checked with check_record_references: GRES73's status, or -7356 when the record read does not carry REFS.
inline std::int32_t read_record_by_references(std::string_view name, std::span<const std::int32_t> refs, std::span<float> out,
                                       std::int32_t maxw, std::int32_t& nwr) {
  std::int32_t ierr = 0;
  const std::int32_t room = static_cast<std::int32_t>(std::min<std::size_t>(out.size(), 0x7fffffff));
  ifrecords::GRES73(name, nwr, refs, static_cast<std::int32_t>(refs.size()), out, std::min(maxw, room), ierr);
  // GRES73 counts the words only of a record it read.
  if (nwr > 0 && check_record_references(reference_layout(name), out, nwr, refs) != 0) return -ifrecords::kRecordDestroyed;
  return ierr;
}

}  // namespace iftoolkit

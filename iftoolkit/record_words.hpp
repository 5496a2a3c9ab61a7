// iftoolkit/record_words.hpp (internal): whole numbers stored as reals in interface records, the selection
// of a result set, and the toolkit's one-line messages. The application's set-up reads records through
// them too.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "ifrecords/ifrecords.hpp"
#include "runenv/message.hpp"

namespace iftoolkit::detail {

/// VALUE rounded to the nearest integer, halves away from zero (2.5 gives 3, -2.5 gives -3). False, and
/// OUT 0, for a value that is not finite or lies outside the 4-byte integers: a damaged record.
inline bool nint_word(double value, std::int32_t& out) {
  out = 0;
  if (!std::isfinite(value) || value <= -2147483648.5 || value >= 2147483647.5) return false;
  out = static_cast<std::int32_t>(std::round(value));
  return true;
}

/// Word K (1-based) of RECORD rounded as above; false when K lies outside it or the word is no number.
inline bool record_int(std::span<const float> record, std::int64_t k, std::int32_t& out) {
  out = 0;
  if (k < 1 || k > static_cast<std::int64_t>(record.size())) return false;
  return nint_word(record[static_cast<std::size_t>(k - 1)], out);
}

/// Word K (1-based) of RECORD rounded as above; 0 when K lies outside it or the word is no number.
inline std::int32_t int_word(std::span<const float> record, std::int64_t k) {
  std::int32_t v = 0;
  record_int(record, k, v);
  return v;
}

/// Selects result set REF of the current input file (CSEL73); the status.
inline std::int32_t select_set(std::int32_t ref) {
  std::int32_t ierr = 0;
  ifrecords::CSEL73(ref, ierr);
  return ierr;
}

/// Issues TEXT as one message of severity ISEV, its "$" field (if it has one) filled with VALUE.
inline void say(std::string_view text, std::int32_t value, std::int32_t isev) {
  runenv::MSGPUT(text);
  if (text.find('$') != std::string_view::npos) runenv::MSGINT(value);
  runenv::MSGUSE(isev);
}

}  // namespace iftoolkit::detail

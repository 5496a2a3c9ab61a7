// runenv/char_codes.hpp (internal to runenv): texts as arrays of character codes, one per 4-byte word,
// the form in which the system services take and give texts.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace runenv {

inline std::vector<std::int32_t> to_codes(std::string_view s) {
  std::vector<std::int32_t> codes(s.size());
  std::transform(s.begin(), s.end(), codes.begin(), [](char c) { return static_cast<unsigned char>(c); });
  return codes;
}

/// The first LEN codes (bounded by the array) as a text; each code's lowest byte is the character.
inline std::string from_codes(std::span<const std::int32_t> codes, std::int32_t len) {
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(len, 0)), codes.size());
  std::string s(n, ' ');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(codes[i] & 0xFF);
  return s;
}

/// Copies TEXT into CODES, at most LEN characters and never past the array; LEN becomes the count.
inline void put_codes(std::string_view text, std::span<std::int32_t> codes, std::int32_t& len) {
  const std::size_t n = std::min({text.size(), codes.size(), static_cast<std::size_t>(std::max(len, 0))});
  for (std::size_t i = 0; i < n; ++i) codes[i] = static_cast<unsigned char>(text[i]);
  len = static_cast<std::int32_t>(n);
}

}  // namespace runenv

// runenv/fields.hpp: blank-padded text fields. Texts passed between routines are std::string values whose
// size is the field length; trailing blanks and NUL characters count as absent.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace runenv {

/// Number of characters up to the last one that is neither blank nor NUL (0 when none).
inline std::size_t trimmed_length(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  return n;
}
inline std::string_view trimmed(std::string_view s) { return s.substr(0, trimmed_length(s)); }

/// S cut or blank-padded to LEN characters.
inline std::string fit(std::string_view s, std::size_t len) {
  std::string out(s.substr(0, len));
  out.resize(len, ' ');
  return out;
}
/// Stores S into the field F, cut or blank-padded to F's length.
inline void assign_field(std::string& f, std::string_view s) { f = fit(s, f.size()); }

/// Whole-field comparison: equal when equal after trailing blanks and NULs are dropped.
inline bool same_field(std::string_view a, std::string_view b) { return trimmed(a) == trimmed(b); }

}  // namespace runenv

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

/// A byte of a text file that no line of it holds, as an editor, a transfer or a padded file leaves it: a
/// UTF-8 byte-order mark at the line's start, a ^Z (an old end-of-file mark), a form feed (a page break), or
/// (NUL) a NUL (padding). NAME says what it is, empty for none; COLUMN where it stands (from 1).
struct StrayByte {
  std::string_view name;
  std::size_t column = 0;
};
inline StrayByte stray_byte(std::string_view line, bool nul = true) {
  if (line.substr(0, 3) == "\xEF\xBB\xBF") return {"a UTF-8 byte-order mark (EF BB BF)", 1};
  for (std::size_t k = 0; k < line.size(); ++k) {
    if (line[k] == '\x1A') return {"a ^Z (1A, an end-of-file mark)", k + 1};
    if (line[k] == '\f') return {"a form feed (0C, a page break)", k + 1};
    if (line[k] == '\0' && nul) return {"a NUL (00, padding)", k + 1};
  }
  return {};
}

}  // namespace runenv

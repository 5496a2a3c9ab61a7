// platform/edit.cpp: Fortran edit descriptors (first cut: Iw).
#include "platform/edit.hpp"

#include <string>

namespace platform::edit {

std::string fmt_i(std::int64_t v, int w, int m) {
  std::string digits = std::to_string(v < 0 ? -(v + 1) + 1ULL : static_cast<unsigned long long>(v));
  if (m >= 0 && static_cast<int>(digits.size()) < m) digits.insert(0, m - digits.size(), '0');
  if (m == 0 && v == 0) digits.clear();
  if (v < 0) digits.insert(0, 1, '-');
  if (static_cast<int>(digits.size()) > w) return std::string(w, '*');
  return std::string(w - digits.size(), ' ') + digits;
}

}  // namespace platform::edit

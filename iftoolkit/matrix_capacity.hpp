// iftoolkit/matrix_capacity.hpp: capacity checks of the matrix routines (internal). A span shorter than
// the dimensions ask for is refused in every build: the routine writes nothing (and returns its error
// status where it has one).
#pragma once

#include <cstdint>
#include <limits>
#include <span>

namespace iftoolkit {

/// Words of a packed N x M matrix (leading dimension N); 0 when empty.
inline std::int64_t words(std::int64_t n, std::int64_t m) {
  if (n <= 0 || m <= 0) return 0;
  return n * m;
}

/// Words of an N x M matrix stored with leading dimension LD; 0 when empty. A negative leading dimension
/// would address words before the array: no array holds such a matrix.
inline std::int64_t words(std::int64_t n, std::int64_t m, std::int64_t ld) {
  if (n <= 0 || m <= 0) return 0;
  if (ld < 0 && m > 1) return std::numeric_limits<std::int64_t>::max();
  return ld * (m - 1) + n;
}

template <class T>
inline bool holds(std::span<T> s, std::int64_t n) {
  return n <= static_cast<std::int64_t>(s.size());
}

}  // namespace iftoolkit

// iftoolkit/matrix_capacity.hpp: capacity checks of the matrix routines (internal). A span shorter than
// the dimensions ask for is the caller's bug: asserted, and in a release build the routine writes nothing.
#pragma once

#include <cassert>
#include <cstdint>
#include <span>

namespace iftoolkit {

/// Words of an N x M matrix stored with leading dimension LD (LD = N for a packed one); 0 when empty.
inline std::int64_t words(std::int64_t n, std::int64_t m, std::int64_t ld = -1) {
  if (n <= 0 || m <= 0) return 0;
  if (ld < 0) ld = n;
  return ld * (m - 1) + n;
}

template <class T>
inline bool holds(std::span<T> s, std::int64_t n) {
  const bool ok = n <= static_cast<std::int64_t>(s.size());
  assert(ok && "matrix routine: array shorter than its dimensions");
  return ok;
}

}  // namespace iftoolkit

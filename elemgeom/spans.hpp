// elemgeom/spans.hpp: capacity checks of the library's array arguments (internal). An array shorter than
// the element needs is refused in every build: a routine with a status returns SHORT_ARRAY, one without
// writes nothing.
#pragma once

#include <cstddef>
#include <initializer_list>

namespace elemgeom {

inline bool all_hold(std::size_t n, std::initializer_list<std::size_t> sizes) {
  for (std::size_t s : sizes)
    if (s < n) return false;
  return true;
}


}  // namespace elemgeom

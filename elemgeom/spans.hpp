// elemgeom/spans.hpp: capacity checks of the library's array arguments (internal). An array shorter than
// the element needs is the caller's bug: asserted, and in a release build the routine then writes nothing.
#pragma once

#include <cassert>
#include <cstddef>
#include <initializer_list>

namespace elemgeom {

inline bool all_hold(std::size_t n, std::initializer_list<std::size_t> sizes) {
  for (std::size_t s : sizes)
    if (s < n) {
      assert(!"element geometry: array shorter than the element needs");
      return false;
    }
  return true;
}

}  // namespace elemgeom

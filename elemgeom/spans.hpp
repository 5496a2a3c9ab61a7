// elemgeom/spans.hpp: capacity checks of the library's array arguments (internal). An array shorter than
// the element needs is refused in every build: a routine with a status returns SHORT_ARRAY, one without
// writes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace elemgeom {

inline bool all_hold(std::size_t n, std::initializer_list<std::size_t> sizes) {
  for (std::size_t s : sizes)
    if (s < n) return false;
  return true;
}

/// The slot of a cache of SLOTS slots for a key of N words (their exact bits).
inline std::size_t key_slot(const std::uint64_t* key, std::size_t n, std::size_t slots) {
  std::uint64_t h = 14695981039346656037ull;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ key[i]) * 1099511628211ull;
  return (h ^ (h >> 29)) % slots;
}

}  // namespace elemgeom

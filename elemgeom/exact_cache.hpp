// elemgeom/exact_cache.hpp: a small cache of values keyed by the exact bits of a routine's inputs, for
// results that depend on nothing else (the 8-node solid's condensation, the first Newton step).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace elemgeom {

/// The slot of a cache of SLOTS slots for a key of N words (their exact bits).
/// Four independent FNV-style lanes over words i, i+4, ... keep the chain of multiplications short.
template <std::size_t N>
std::size_t key_slot(const std::array<std::uint64_t, N>& key, std::size_t slots) {
  constexpr std::uint64_t prime = 1099511628211ull;
  std::uint64_t h[4] = {14695981039346656037ull, 0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full, 0x165667b19e3779f9ull};
  for (std::size_t i = 0; i + 4 <= N; i += 4)
    for (std::size_t j = 0; j < 4; ++j) h[j] = (h[j] ^ key[i + j]) * prime;
  for (std::size_t i = N / 4 * 4; i < N; ++i) h[0] = (h[0] ^ key[i]) * prime;
  std::uint64_t r = h[0];
  for (std::size_t j = 1; j < 4; ++j) r = (r ^ (r >> 29) ^ h[j]) * prime;
  return (r ^ (r >> 29)) % slots;
}

/// A cache of VALUEs keyed by N words of exact bits, one slot per hash (a miss takes the slot over).
/// ENABLED false: callers compute every time (the tests compare both ways). HITS and MISSES count for
/// benchmarks.
template <std::size_t N, class Value, std::size_t Slots = 2048>
struct ExactKeyCache {
  using Key = std::array<std::uint64_t, N>;
  bool enabled = true;
  std::uint64_t hits = 0, misses = 0;
  /// The value held for KEY (counted as a hit), or null (counted as a miss).
  const Value* find(const Key& key) {
    const Slot& s = slots_[key_slot(key, Slots)];
    if (s.held && s.key == key) {
      ++hits;
      return &s.value;
    }
    ++misses;
    return nullptr;
  }
  void store(const Key& key, const Value& value) {
    Slot& s = slots_[key_slot(key, Slots)];
    s.key = key;
    s.value = value;
    s.held = true;
  }
  /// Empties every slot and the counts.
  void reset() {
    for (Slot& s : slots_) s.held = false;
    hits = misses = 0;
  }

 private:
  struct Slot {
    Key key{};
    Value value{};
    bool held = false;
  };
  std::array<Slot, Slots> slots_{};
};

}  // namespace elemgeom

// platform/edit_digits.hpp: the digit writer the edit descriptors' files share (not for other folders).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace platform::edit::detail {

// The 8 decimal digits of V < 10^8 at OUT, a byte each of one 64-bit word: its halves of four digits in the
// word's two 32-bit lanes, their hundreds in four 16-bit lanes, then their tens in the eight bytes (each
// division a multiplication and a shift, exact for lanes this small).
[[gnu::always_inline]] inline void put_eight_digits(char* out, std::uint32_t v) {
  const std::uint64_t merged = (v / 10000) | (static_cast<std::uint64_t>(v % 10000) << 32);
  const std::uint64_t top = ((merged * 10486) >> 20) & 0x0000007F0000007Full;  // each lane / 100
  const std::uint64_t hundreds = ((merged - 100 * top) << 16) + top;
  std::uint64_t tens = ((hundreds * 103) >> 10) & 0x000F000F000F000Full;        // each lane / 10
  tens += (hundreds - 10 * tens) << 8;
  tens |= 0x3030303030303030ull;  // the bytes in the order of the digits on a little-endian processor
  static_assert(std::endian::native == std::endian::little);
  std::memcpy(out, &tens, 8);
}

}  // namespace platform::edit::detail

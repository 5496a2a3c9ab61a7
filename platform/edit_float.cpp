// platform/edit_float.cpp: 1PEw.8 of a 4-byte real, the interface files' field for single-precision values.
// Its nine significant digits come from the float's own bits with one 64-bit product, exactly, rounded to
// nearest with ties to even; values the product cannot take go through the double writer, which gives a
// widened float the same text.
//
// A normal float is M * 2^(E-150), M its significand with the leading bit (2^23 <= M < 2^24) and E its
// biased exponent. With X the decimal exponent of its first digit, its digits are M * 10^(8-X) * 2^(E-150)
// rounded to an integer of nine digits. For 0 <= 8 - X <= 17, that is M * 5^(8-X) (below 2^64) times or
// divided by a power of two: an exact integer and an exact remainder. Each binade (one E) holds at most one
// power of ten, so X is the binade's own exponent, or one more from a least significand on.
#include <array>
#include <cmath>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/edit.hpp"
#include "platform/edit_digits.hpp"

namespace platform::edit {

namespace {

using U128 = unsigned __int128;

// The binades whose every value lies in [1e-9, 1e9): [2^-29, 2^-28) to [2^28, 2^29).
constexpr int kFirstFast = 98, kLastFast = 155;

struct Binade {
  std::uint64_t factor[2];  // for X0 and X0 + 1: 5^(8-X), times 2^(E-150+8-X+1) where that power is whole
  std::uint32_t next;       // the least M whose value reaches 10^(X0+1); 2^24 where none does
  std::uint8_t shift[2];    // the power of two that divides where it is not whole, else 1
  std::int8_t x0;           // the decimal exponent of the binade's least value, 2^(E-127)
};

constexpr U128 power(U128 base, int n) {
  U128 p = 1;
  for (int i = 0; i < n; ++i) p *= base;
  return p;
}

constexpr std::array<Binade, kLastFast - kFirstFast + 1> kBinades = [] {
  std::array<Binade, kLastFast - kFirstFast + 1> table{};
  constexpr U128 kTop = U128{1} << 24;
  for (int E = kFirstFast; E <= kLastFast; ++E) {
    Binade& b = table[static_cast<std::size_t>(E - kFirstFast)];
    const int p = E - 127, e2 = E - 150;
    // 10^x <= 2^p, both sides multiplied up to integers.
    const auto at_most = [p](int x) {
      return power(10, x > 0 ? x : 0) * power(2, p < 0 ? -p : 0) <= power(2, p > 0 ? p : 0) * power(10, x < 0 ? -x : 0);
    };
    int x0 = -10;
    while (at_most(x0 + 1)) ++x0;
    if (!at_most(x0) || x0 < -9 || x0 > 8) throw "a fast binade beyond 10^-9 .. 10^9";
    b.x0 = static_cast<std::int8_t>(x0);
    // The least M with M * 2^e2 >= 10^j, j = X0 + 1: M * A >= B in integers.
    const int j = x0 + 1;
    const U128 A = power(2, e2 > 0 ? e2 : 0) * power(10, j < 0 ? -j : 0);
    const U128 B = power(10, j > 0 ? j : 0) * power(2, e2 < 0 ? -e2 : 0);
    const U128 least = (B + A - 1) / A;
    if (least < (U128{1} << 23)) throw "a power of ten below the binade";
    b.next = static_cast<std::uint32_t>(least < kTop ? least : kTop);
    for (int up = 0; up < 2; ++up) {
      const int s = 8 - (x0 + up), t = e2 + s;
      if (up == 1 && b.next == kTop) break;  // no value of the binade takes X0 + 1
      if (s < 0 || s > 17 || t <= -64) throw "a fast binade beyond one 64-bit product";
      // A whole power of two goes into the factor with one bit more, so that every shift is at least 1.
      const U128 factor = power(5, s) << (t >= 0 ? t + 1 : 0);
      const int shift = t < 0 ? -t : 1;
      if ((kTop - 1) * factor + (U128{1} << (shift - 1)) >= U128{1} << 64) throw "a product and a half beyond 64 bits";
      b.factor[up] = static_cast<std::uint64_t>(factor);
      b.shift[up] = static_cast<std::uint8_t>(shift);
    }
  }
  return table;
}();

// "E-09" to "E+09", the exponents a fast binade's values can have, as little-endian words.
constexpr std::array<std::uint32_t, 19> kExponents = [] {
  std::array<std::uint32_t, 19> e{};
  for (int x = -9; x <= 9; ++x)
    e[static_cast<std::size_t>(x + 9)] =
        'E' | (x < 0 ? '-' : '+') << 8 | '0' << 16 | static_cast<std::uint32_t>('0' + (x < 0 ? -x : x)) << 24;
  return e;
}();

// The 16 columns of 1PE16.8 of V, " [ -]d.ddddddddE[+-]0d", for 0 and for a value of a fast binade; false,
// with nothing written, for any other value.
[[gnu::always_inline]] inline bool put_pe16(char* out, float v) {
  static_assert(std::endian::native == std::endian::little);
  const auto bits = std::bit_cast<std::uint32_t>(v);
  std::uint64_t q = 0;
  int x = 0;
  if ((bits & 0x7FFFFFFFu) != 0) {  // 0 is written with nine zeros and the exponent 0
    const std::uint32_t i = ((bits >> 23) & 0xFFu) - kFirstFast;
    if (i >= kBinades.size()) return false;
    const Binade& b = kBinades[i];
    const std::uint64_t m = (bits & 0x7FFFFFu) | 0x800000u;
    const int up = m >= b.next;
    x = b.x0 + up;
    const std::uint64_t product = m * b.factor[up];
    const int sh = b.shift[up];
    // Rounded to nearest, ties to even: below half, the sum stays under the next multiple of 2^SH; at half,
    // it reaches it when the quotient is odd.
    q = (product + ((std::uint64_t{1} << (sh - 1)) - 1) + ((product >> sh) & 1)) >> sh;
    if (q == 1000000000) {  // 9.999999995 and above round up to the next power of ten
      q = 100000000;
      ++x;
    }
  }
  const auto first = static_cast<std::uint32_t>(q / 100000000);
  const std::uint32_t head = ' ' | ((bits >> 31) != 0 ? '-' : ' ') << 8 | ('0' + first) << 16 | '.' << 24;
  std::memcpy(out, &head, 4);
  detail::put_eight_digits(out + 4, static_cast<std::uint32_t>(q - first * std::uint64_t{100000000}));
  std::memcpy(out + 12, &kExponents[static_cast<std::size_t>(x + 9)], 4);
  return true;
}

}  // namespace

bool put_pe_fields(char* out, std::span<const float> v, int w, int d) {
  bool finite = true;
  if (d != 8 || w != 16) {
    for (float x : v) finite = std::isfinite(x) && finite, put_pe(out, x, w, d), out += w;
    return finite;
  }
  // A value the fast field does not take (beyond its binades, NaN, the infinities) is asked once.
  for (float x : v) {
    if (!put_pe16(out, x)) finite = std::isfinite(x) && finite, put_pe(out, static_cast<double>(x), 16, 8);
    out += 16;
  }
  return finite;
}

void put_pe(char* out, float v, int w, int d) {
  if (d == 8 && w >= 16 && put_pe16(out + (w - 16), v)) {
    if (w > 16) std::memset(out, ' ', static_cast<std::size_t>(w - 16));
    return;
  }
  put_pe(out, static_cast<double>(v), w, d);
}

}  // namespace platform::edit

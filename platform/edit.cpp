// platform/edit.cpp: Fortran edit descriptors. Every real writer fills exactly W characters of a buffer
// (put_f, put_e, put_g below), so the string-returning functions and the fast line writers share one code.
//
// Digits come from std::to_chars with a precision, which rounds the exact binary value to nearest with
// ties to even: the rounding a Fortran run time uses by default (0.125 in F5.2 gives " 0.12"). A float
// passed to the double functions widens exactly, so it is converted from its own exact value.
#include "platform/edit.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/edit_digits.hpp"
#include "platform/recio.hpp"

namespace platform::edit {

namespace {

using detail::put_eight_digits;

// A double's exact decimal expansion has at most 767 significant digits and at most 1074 digits after
// the point; beyond these bounds every digit is 0, so conversions stop there and zeros are appended.
constexpr int kMaxSignificant = 800;
constexpr int kMaxFraction = 1080;
constexpr int kBuffer = 310 + kMaxFraction + 16;   // 309 integer digits, point, fraction, exponent

// N characters of scratch space, on the stack for the usual sizes.
class Scratch {
 public:
  explicit Scratch(int n) : data_(n > kLocal ? grow(n) : local_) {}
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  char* data() { return data_; }
 private:
  static constexpr int kLocal = 256;
  char* grow(int n) {
    heap_.resize(static_cast<std::size_t>(n));
    return heap_.data();
  }
  char local_[kLocal];
  std::string heap_;
  char* data_;
};

void fill_stars(char* out, int w) { std::memset(out, '*', static_cast<std::size_t>(w)); }

// Writes TEXT right-justified into the W-character field, or asterisks when it does not fit.
void put_right(char* out, int w, std::string_view text) {
  const int len = static_cast<int>(text.size());
  if (len > w) return fill_stars(out, w);
  std::memset(out, ' ', static_cast<std::size_t>(w - len));
  std::memcpy(out + (w - len), text.data(), text.size());
}

// Infinity and NaN as a Fortran run time writes them in any real field ("Inf" when "Infinity" does not
// fit). Returns false for a finite value.
bool put_special(char* out, int w, double v) {
  if (std::isnan(v)) {
    put_right(out, w, "NaN");
  } else if (std::isinf(v)) {
    if (v < 0) put_right(out, w, w >= 9 ? "-Infinity" : "-Inf");
    else put_right(out, w, w >= 8 ? "Infinity" : "Inf");
  } else {
    return false;
  }
  return true;
}

// The digits of significant_digits for N <= kFastSignificant, from the shortest text that reads back as A
// (much cheaper than an exact conversion to N digits). That text S lies within half a unit in the last
// place of A, at most 1.2e-16 * 10^N units of the N-digit grid: a text of at most N digits is the correct
// result itself, and a longer one rounds as A does unless its digits after the N-th lie within 1e-3 of a
// half unit (they begin 499 or 500). False in that case and for subnormal A; the caller converts exactly.
constexpr int kFastSignificant = 12;

// The decimal exponent of a to_chars scientific text from Q on: 'e', a sign, then its digits up to END.
int exponent_of(const char* q, const char* end) {
  assert(*q == 'e');
  const bool neg = q[1] == '-';
  int x = 0;
  for (q += 2; q < end; ++q) x = x * 10 + (*q - '0');
  return neg ? -x : x;
}

bool shortest_digits(double a, int n, char* digits, int& x) {
  if (n > kFastSignificant || a < std::numeric_limits<double>::min()) return false;
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
  assert(r.ec == std::errc());
  // buf: "d.ddde+XX" or "de+XX"; at most 17 digits
  char m[20];
  int k = 0;
  m[k++] = buf[0];
  const char* q = buf + 1;
  if (*q == '.')
    for (++q; *q != 'e'; ++q) m[k++] = *q;
  x = exponent_of(q, r.ptr);
  if (k <= n) {
    std::memcpy(digits, m, static_cast<std::size_t>(k));
    std::memset(digits + k, '0', static_cast<std::size_t>(n - k));
    return true;
  }
  char tail[3];
  for (int i = 0; i < 3; ++i) tail[i] = n + i < k ? m[n + i] : '0';
  if (std::memcmp(tail, "499", 3) == 0 || std::memcmp(tail, "500", 3) == 0) return false;
  std::memcpy(digits, m, static_cast<std::size_t>(n));
  if (m[n] >= '5') {
    int i = n - 1;
    for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {  // 9.99...9 rounds up to 1.00...0 times the next power of ten
      digits[0] = '1';
      ++x;
    }
  }
  return true;
}

using U128 = unsigned __int128;

constexpr int kMaxScaled = 18;  // significant digits the integer path gives: 10^19 still fits 64 bits

constexpr std::array<std::uint64_t, 20> kIntPow10 = [] {
  std::array<std::uint64_t, 20> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

constexpr int kMaxPow5 = 55;  // 5^55 < 2^128
constexpr std::array<U128, kMaxPow5 + 1> kPow5 = [] {
  std::array<U128, kMaxPow5 + 1> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
  return p;
}();

int bit_length(U128 v) {
  const auto hi = static_cast<std::uint64_t>(v >> 64);
  return hi ? 128 - std::countl_zero(hi) : 64 - std::countl_zero(static_cast<std::uint64_t>(v));
}

// The integer part of M * 2^E2 * 10^S in Q and where the fraction lies against one half in HALF (-1 below,
// 0 a tie, 1 above), with 128-bit integers; false when the numbers do not fit them.
bool scale_wide(std::uint64_t m, int e2, int s, std::uint64_t& q, int& half) {
  U128 whole = 0;
  if (s >= 0) {
    if (s > kMaxPow5) return false;
    U128 num;
    if (s <= 27) {  // 5^27 < 2^63: one 64 x 64-bit product
      num = static_cast<U128>(m) * static_cast<std::uint64_t>(kPow5[static_cast<std::size_t>(s)]);
    } else if (__builtin_mul_overflow(static_cast<U128>(m), kPow5[static_cast<std::size_t>(s)], &num)) {
      return false;
    }
    const int t = e2 + s;  // num * 2^t
    if (t >= 0) {
      if (bit_length(num) + t > 64) return false;
      whole = num << t;
      half = -1;
    } else {
      const int sh = -t;
      if (sh >= 128) return false;
      whole = num >> sh;
      const U128 rest = num & ((U128{1} << sh) - 1), mid = U128{1} << (sh - 1);
      half = rest < mid ? -1 : rest > mid ? 1 : 0;
    }
  } else {
    if (-s > kMaxPow5) return false;
    // M * 2^(E2 + S) / 5^-S: the power of two goes on top or into the divisor.
    const int t = e2 + s;
    U128 num = m, den = kPow5[static_cast<std::size_t>(-s)];
    if (t >= 0) {
      if (bit_length(num) + t > 127) return false;
      num <<= t;
    } else {
      if (bit_length(den) - t > 127) return false;  // twice the remainder must fit
      den <<= -t;
    }
    whole = num / den;
    const U128 rest2 = 2 * (num % den);
    half = rest2 < den ? -1 : rest2 > den ? 1 : 0;
  }
  if (whole >> 64) return false;
  q = static_cast<std::uint64_t>(whole);
  return true;
}

// scale_wide's Q and HALF, in 64 bits where they hold the product: a value of few significant bits (a float
// widened, a whole number) scaled by a small power of ten, as the interface files' numbers are.
[[gnu::always_inline]] inline bool scale_exactly(std::uint64_t m, int e2, int s, std::uint64_t& q, int& half) {
  if (std::uint64_t num = 0;
      s >= 0 && s <= 27 && !__builtin_mul_overflow(m, static_cast<std::uint64_t>(kPow5[static_cast<std::size_t>(s)]), &num)) {
    const int t = e2 + s;  // num * 2^t
    if (t <= 0 && t > -64) {
      const int sh = -t;
      q = num >> sh;
      if (sh == 0) {
        half = -1;
      } else {
        const std::uint64_t rest = num & ((std::uint64_t{1} << sh) - 1), mid = std::uint64_t{1} << (sh - 1);
        half = rest < mid ? -1 : rest > mid ? 1 : 0;
      }
      return true;
    }
    if (t > 0 && t < 64 && (num >> (64 - t)) == 0) {
      q = num << t;
      half = -1;
      return true;
    }
  }
  return scale_wide(m, e2, s, q, half);
}

// 10^k for -kTenSpan <= k <= kTenSpan, each the double nearest to it.
constexpr int kTenSpan = 40;
constexpr std::array<double, 2 * kTenSpan + 1> kTens = {
    1e-40, 1e-39, 1e-38, 1e-37, 1e-36, 1e-35, 1e-34, 1e-33, 1e-32, 1e-31, 1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24,
    1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,
    1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,
    1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22,  1e23,  1e24,
    1e25,  1e26,  1e27,  1e28,  1e29,  1e30,  1e31,  1e32,  1e33,  1e34,  1e35,  1e36,  1e37,  1e38,  1e39,  1e40};

// A > 0 (finite) rounded to N <= kMaxScaled significant digits, nearest with ties to even, as the integer
// Q (10^(N-1) <= Q < 10^N) and the exponent X of its first digit (A ~ Q * 10^(X-N+1)), from the exact
// binary value with integer arithmetic. False where the numbers outgrow 128 bits (far from 1: about
// 1e-23 and below at 9 digits); the caller converts by the general path.
[[gnu::always_inline]] inline bool scaled_digits(double a, int n, std::uint64_t& q, int& x) {
  if (n < 1 || n > kMaxScaled) return false;
  const auto bits = std::bit_cast<std::uint64_t>(a);
  const int biased = static_cast<int>(bits >> 52) & 0x7ff;
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int e2 = -1074;
  if (biased != 0) {
    m |= std::uint64_t{1} << 52;
    e2 = biased - 1075;
  }
  if (m == 0 || biased == 0x7ff) return false;
  // The trailing zero bits go into the exponent: the products below then stay small where they can.
  const int zeros = std::countr_zero(m);
  m >>= zeros;
  e2 += zeros;
  const int top = 63 - std::countl_zero(m) + e2;  // 2^top <= A < 2^(top+1)
  x = (top * 78913) >> 18;                        // floor(top * log10(2)): the exponent or one below it
  // A first guess from the nearest doubles to the powers of ten; the integers below settle it.
  if (x >= -kTenSpan && x < kTenSpan && a >= kTens[static_cast<std::size_t>(x + 1 + kTenSpan)]) ++x;
  const std::uint64_t lo = kIntPow10[static_cast<std::size_t>(n - 1)], hi = kIntPow10[static_cast<std::size_t>(n)];
  for (int tries = 0; tries < 3; ++tries) {
    std::uint64_t whole = 0;
    int half = 0;
    if (!scale_exactly(m, e2, n - 1 - x, whole, half)) return false;
    if (whole >= hi) {  // the guess was one low
      ++x;
      continue;
    }
    if (whole < lo) {  // one high
      --x;
      continue;
    }
    if (half > 0 || (half == 0 && whole % 2 == 1)) ++whole;
    if (whole == hi) {  // 9.99...95 rounds up to the next power of ten
      whole = lo;
      ++x;
    }
    q = whole;
    return true;
  }
  return false;
}

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The N decimal digits of Q (leading zeros included) into OUT, eight at a time from the last.
[[gnu::always_inline]] inline void put_digits(char* out, int n, std::uint64_t q) {
  int i = n;
  for (; i >= 8; i -= 8, q /= 100000000) put_eight_digits(out + i - 8, static_cast<std::uint32_t>(q % 100000000));
  auto r = static_cast<std::uint32_t>(q);
  for (; i >= 2; i -= 2, r /= 100) std::memcpy(out + i - 2, kPairs + 2 * (r % 100), 2);
  if (i == 1) out[0] = static_cast<char>('0' + r % 10);
}

// |V| rounded to N significant digits (N >= 1): DIGITS gets the N digits, the result is the exponent X
// of the first digit (|V| ~ d1.d2d3... * 10^X). Zero gives N zeros and X = 0.
int significant_digits(double a, int n, char* digits) {
  assert(n >= 1);
  const int p = std::min(n, kMaxSignificant);
  if (a == 0) {
    std::memset(digits, '0', static_cast<std::size_t>(n));
    return 0;
  }
  std::uint64_t scaled = 0;
  int x = 0;
  if (scaled_digits(a, n, scaled, x)) {
    put_digits(digits, n, scaled);
    return x;
  }
  if (shortest_digits(a, n, digits, x)) return x;
  char buf[kMaxSignificant + 16];
  const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, p - 1);
  assert(r.ec == std::errc());
  // buf: "d.ddde+XX" or "de+XX" when p is 1
  digits[0] = buf[0];
  const char* q = buf + 1;
  if (*q == '.') {
    std::memcpy(digits + 1, q + 1, static_cast<std::size_t>(p - 1));
    q += p;
  }
  if (n > p) std::memset(digits + p, '0', static_cast<std::size_t>(n - p));
  return exponent_of(q, r.ptr);
}

// Fw.d
void put_f(char* out, int w, double v, int d) {
  if (w <= 0) return;
  if (d < 0) return fill_stars(out, w);
  if (put_special(out, w, v)) return;
  const bool neg = std::signbit(v);
  char buf[kBuffer];
  const int p = std::min(d, kMaxFraction);
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, p);
  assert(r.ec == std::errc());
  const int int_len = static_cast<int>((p > 0 ? static_cast<const char*>(std::memchr(buf, '.', r.ptr - buf))
                                              : r.ptr) - buf);
  // The integer part "0" is optional when digits follow the point; it goes first when space is short.
  const bool drop_zero = int_len == 1 && buf[0] == '0' && d > 0 && neg + int_len + 1 + d > w;
  const int len = neg + int_len + 1 + d - (drop_zero ? 1 : 0);
  if (len > w) return fill_stars(out, w);
  char* o = out;
  std::memset(o, ' ', static_cast<std::size_t>(w - len));
  o += w - len;
  if (neg) *o++ = '-';
  if (!drop_zero) o = std::copy(buf, buf + int_len, o);
  *o++ = '.';
  if (p > 0) o = std::copy(buf + int_len + 1, buf + int_len + 1 + p, o);
  std::memset(o, '0', static_cast<std::size_t>(d - p));
}

// 1PEw.d (D >= 0) with a two-digit exponent, the interface files' field, straight from the scaled integer
// of its digits. False where the general path must write it: a value that is not finite or needs the
// exact conversion, an exponent beyond 99, a field too narrow.
[[gnu::always_inline]] inline bool put_pe_digits(char* out, int w, double v, int d, char letter) {
  const int n = d + 1;
  if (n > kMaxScaled) return false;
  const double a = std::fabs(v);
  std::uint64_t q = 0;
  int x = 0;
  if (a != 0 && !scaled_digits(a, n, q, x)) return false;
  if (x < -99 || x > 99) return false;
  const bool neg = std::signbit(v);
  const int len = neg + d + 2 + 4;  // sign, "d.", d digits, "E+xx"
  if (len > w) return false;
  char* o = out;
  if (const int pad = w - len; pad <= 2) {  // the usual one or two blanks, set without a call
    if (pad > 0) o[0] = ' ';
    if (pad > 1) o[1] = ' ';
  } else {
    std::memset(o, ' ', static_cast<std::size_t>(pad));
  }
  o += w - len;
  if (neg) *o++ = '-';
  put_digits(o + 1, n, q);  // the first digit then moves in front of the point
  o[0] = o[1];
  o[1] = '.';
  o += d + 2;
  const int mag = std::abs(x);
  o[0] = letter;
  o[1] = x < 0 ? '-' : '+';
  o[2] = static_cast<char>('0' + mag / 10);
  o[3] = static_cast<char>('0' + mag % 10);
  return true;
}

[[gnu::always_inline]] inline bool put_pe_short(char* out, int w, double v, int d, char letter) {
  // The interface files' 8 digits: their count a constant through the code inlined, each division by a power
  // of ten a multiplication.
  if (d == 8) return put_pe_digits(out, w, v, 8, letter);
  return put_pe_digits(out, w, v, d, letter);
}

// Ew.d, Ew.dEe (E > 0) and Dw.d with scale factor K; LETTER is 'E' or 'D'.
void put_e(char* out, int w, double v, int d, int k, int e, char letter) {
  if (w <= 0) return;
  // A scale factor outside -d < k < d + 2 leaves no significant digit: no valid field.
  if (d < 0 || e < 0 || k <= -d || k >= d + 2) return fill_stars(out, w);
  if (k == 1 && e == 0 && put_pe_short(out, w, v, d, letter)) return;
  if (put_special(out, w, v)) return;
  const bool neg = std::signbit(v);
  const double a = std::fabs(v);
  const int n = k > 0 ? d + 1 : d + k;           // significant digits shown
  Scratch digits(n);
  const int x = significant_digits(a, n, digits.data());
  const int expo = a == 0 ? 0 : x + 1 - k;         // the exponent printed

  // Exponent part: "E+dd", or "+ddd" for 99 < |expo| <= 999; with Ee, the letter and E digits.
  char ex[16];
  int ex_len = 0;
  const int mag = std::abs(expo);
  const int ex_digits = e > 0 ? e : (mag <= 99 ? 2 : 3);
  if (ex_digits > 9) return fill_stars(out, w);
  int room = 1;
  for (int i = 0; i < ex_digits; ++i) room *= 10;
  if (mag >= room) return fill_stars(out, w);
  if (e > 0 || mag <= 99) ex[ex_len++] = letter;
  ex[ex_len++] = expo < 0 ? '-' : '+';
  for (int i = ex_digits - 1, m = mag; i >= 0; --i, m /= 10) ex[ex_len + i] = static_cast<char>('0' + m % 10);
  ex_len += ex_digits;

  // Mantissa: k <= 0: "0." then -k zeros and the n digits; k > 0: k digits, the point, n - k digits.
  const bool zero_lead = k <= 0;
  const bool drop_zero = zero_lead && neg + 2 + d + ex_len > w;
  const int len = neg + (zero_lead ? (drop_zero ? 1 : 2) + d : d + 2) + ex_len;
  if (len > w) return fill_stars(out, w);
  char* o = out;
  std::memset(o, ' ', static_cast<std::size_t>(w - len));
  o += w - len;
  if (neg) *o++ = '-';
  if (zero_lead) {
    if (!drop_zero) *o++ = '0';
    *o++ = '.';
    std::memset(o, '0', static_cast<std::size_t>(-k));
    o += -k;
    o = std::copy(digits.data(), digits.data() + n, o);
  } else {
    o = std::copy(digits.data(), digits.data() + k, o);
    *o++ = '.';
    o = std::copy(digits.data() + k, digits.data() + n, o);
  }
  std::memcpy(o, ex, static_cast<std::size_t>(ex_len));
}

// Gw.d with scale factor K: F(w-4).(d-s) and 4 blanks when |v| rounded to d significant digits is 0 or
// lies in [10^(s-1), 10^s) with 0 <= s <= d; otherwise kPEw.d. Gw.0 is always the E form.
void put_g(char* out, int w, double v, int d, int k) {
  if (w <= 0) return;
  if (d <= 0) return put_e(out, w, v, d, k, 0, 'E');
  if (put_special(out, w, v)) return;
  constexpr int n_blanks = 4;
  int s = 1;                                       // a zero is written F(w-4).(d-1)
  if (v != 0) {
    Scratch digits(d);
    s = significant_digits(std::fabs(v), d, digits.data()) + 1;
    if (s < 0 || s > d) return put_e(out, w, v, d, k, 0, 'E');
  }
  if (w - n_blanks <= 0) return fill_stars(out, w);
  put_f(out, w - n_blanks, v, d - s);
  if (out[0] == '*') return fill_stars(out, w);
  std::memset(out + (w - n_blanks), ' ', n_blanks);
}

template <class Fn>
std::string field(int w, Fn put) {
  std::string s(static_cast<std::size_t>(std::max(w, 0)), ' ');
  put(s.data());
  return s;
}

template <class Fn>
void append_field(std::string& out, int w, Fn put) {
  if (w <= 0) return;
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(w));
  put(out.data() + at);
}

// Decimal places of the interface-file numeric fields: 1PE16.8 and 1PE24.16.
int vif_decimals(int width) { return width == 24 ? 16 : 8; }

// "Inf", "Infinity" and "NaN" in any case (NaN with an optional tail in parentheses), the words that the
// writers put in a field for a value that is not finite. REST starts after the sign and the blanks behind
// it; only blanks may follow the word. False when REST holds no such word.
template <class T>
bool read_special(std::string_view rest, bool neg, T& v) {
  auto starts_with = [&](std::string_view word) {
    if (rest.size() < word.size()) return false;
    for (std::size_t j = 0; j < word.size(); ++j)
      if ((rest[j] | 0x20) != word[j]) return false;
    return true;
  };
  std::size_t n = 0;
  T value = std::numeric_limits<T>::infinity();
  if (starts_with("infinity")) {
    n = 8;
  } else if (starts_with("inf")) {
    n = 3;
  } else if (starts_with("nan")) {
    n = 3;
    value = std::numeric_limits<T>::quiet_NaN();
    if (n < rest.size() && rest[n] == '(') {
      n = rest.find(')', n);
      if (n == std::string_view::npos) return false;
      ++n;
    }
  } else {
    return false;
  }
  if (rest.find_first_not_of(' ', n) != std::string_view::npos) return false;
  v = std::copysign(value, neg ? T(-1) : T(1));
  return true;
}

// The powers of ten that are exact doubles.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The usual shape of a written real field, "[blanks][sign]digits.digits[E[sign]digits][blanks]" with at
// most 15 significant digits and a decimal scale within 10^22: the digits are an exact double and so is
// the power of ten, and one correctly rounded product or quotient gives the correctly rounded value.
// False for any other field (the general reader takes it).
bool read_plain_double(std::string_view f, double& v) {
  const char* p = f.data();
  const char* const end = p + f.size();
  while (p < end && *p == ' ') ++p;
  if (p == end) return false;
  const bool neg = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  std::uint64_t m = 0;
  int significant = 0, after_point = 0;
  bool point = false, any_digit = false;
  for (; p < end; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      any_digit = true;
      if (m != 0 || c != '0') {
        if (++significant > 15) return false;
        m = m * 10 + static_cast<std::uint64_t>(c - '0');
      }
      after_point += point;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!point || !any_digit) return false;
  int expo = 0;
  if (p < end && (*p == 'E' || *p == 'e')) {
    ++p;
    const bool expo_neg = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-')) ++p;
    if (p == end || *p < '0' || *p > '9') return false;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
      if ((expo = expo * 10 + (*p - '0')) > 1000) return false;
    if (expo_neg) expo = -expo;
  }
  for (; p < end; ++p)
    if (*p != ' ') return false;
  const int scale = expo - after_point;
  if (scale < -22 || scale > 22) return false;
  const double x = static_cast<double>(m);
  const double a = scale >= 0 ? x * kPow10[scale] : x / kPow10[-scale];
  if (!std::isfinite(a)) return false;
  v = neg ? -a : a;
  return true;
}

// Eight ASCII digits, known to be digits, loaded as one little-endian word: their number (the first byte
// the most significant digit).
std::uint32_t fold_digits(std::uint64_t x) {
  x -= 0x3030303030303030u;
  x = x * 10 + (x >> 8);  // pairs of digits in every other byte
  x = ((x & 0x000000FF000000FFu) * (100 + (1000000ull << 32)) +
       ((x >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32))) >> 32;
  return static_cast<std::uint32_t>(x);
}

// Eight ASCII digits at P as their number (the first the most significant), read as one word; false
// when any of the eight is no digit.
bool eight_digits(const char* p, std::uint32_t& out) {
  std::uint64_t x = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&x, p, 8);
    if ((x & 0xF0F0F0F0F0F0F0F0u) != 0x3030303030303030u ||
        ((x + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) != 0x3030303030303030u)
      return false;
    out = fold_digits(x);
    return true;
  }
  for (int i = 0; i < 8; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
    x = x * 10 + static_cast<std::uint64_t>(p[i] - '0');
  }
  out = static_cast<std::uint32_t>(x);
  return true;
}

#if defined(__SSE2__)
// The 16 columns at F each against their range for the written shape (between LO and HI, both excluded):
// the digits, the blank, the point and the E exactly; the two signs roughly (read_pe16_checked checks
// them exactly). A byte of the result is all ones where the column is in its range.
inline __m128i pe16_columns(const char* f) {
  const __m128i lo = _mm_setr_epi8(0x1F, 0x1F, 0x2F, 0x2D, 0x2F, 0x2F, 0x2F, 0x2F, 0x2F, 0x2F, 0x2F, 0x2F, 0x44, 0x2A, 0x2F, 0x2F);
  const __m128i hi = _mm_setr_epi8(0x21, 0x2E, 0x3A, 0x2F, 0x3A, 0x3A, 0x3A, 0x3A, 0x3A, 0x3A, 0x3A, 0x3A, 0x46, 0x2E, 0x3A, 0x3A);
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f));
  return _mm_and_si128(_mm_cmpgt_epi8(x, lo), _mm_cmplt_epi8(x, hi));
}
constexpr bool pe16_vector = std::endian::native == std::endian::little;
#else
constexpr bool pe16_vector = false;
#endif

// The value of the written shape at F with the eight digits after the point FRACTION: false when its
// scale is beyond the one exact scaling.
inline bool pe16_value(const char* f, std::uint32_t fraction, double& v) {
  const int expo = (f[14] - '0') * 10 + (f[15] - '0');
  const int scale = (f[13] == '-' ? -expo : expo) - 8;
  if (scale < -22 || scale > 22) return false;
  const double x = static_cast<double>(static_cast<std::uint64_t>(f[2] - '0') * 100000000ull + fraction);
  const double a = scale >= 0 ? x * kPow10[scale] : x / kPow10[-scale];
  v = f[1] == '-' ? -a : a;
  return true;
}

// The value of the 16 columns at F, whose every column pe16_columns found in its range: false when a
// sign column or the scale is not the written one.
inline bool read_pe16_checked(const char* f, double& v) {
  if ((f[1] != ' ' && f[1] != '-') || f[13] == ',') return false;
  std::uint64_t d = 0;
  std::memcpy(&d, f + 4, 8);
  return pe16_value(f, fold_digits(d), v);
}

// The 16 columns exactly as the 1PE16.8 writer fills them for a two-digit exponent:
// " [ -]d.ddddddddE[+-]dd". Gives the value read_plain_double gives the same text, when that one
// takes it (the same nine-digit integer and the same one scaling); false for any other field or
// scale, which the general reader then takes.
bool read_pe16(const char* f, double& v) {
#if defined(__SSE2__)
  if constexpr (pe16_vector) return _mm_movemask_epi8(pe16_columns(f)) == 0xFFFF && read_pe16_checked(f, v);
#endif
  std::uint32_t fraction = 0;
  if (f[0] != ' ' || (f[1] != ' ' && f[1] != '-') || f[3] != '.' || f[12] != 'E' || (f[13] != '+' && f[13] != '-'))
    return false;
  const auto digit = [](char c) { return static_cast<unsigned>(c - '0') <= 9; };
  if (!digit(f[2]) || !digit(f[14]) || !digit(f[15]) || !eight_digits(f + 4, fraction)) return false;
  return pe16_value(f, fraction, v);
}

// Reads a real field into T (double or float). The field is rebuilt as "[-]digits.digits" with a
// decimal exponent that takes in the implied point, and converted with correct rounding to T.
template <class T>
int read_real(std::string_view f, int d, T& v) {
  if constexpr (std::is_same_v<T, double>)
    if (read_plain_double(f, v)) return recio::IOS_OK;
  v = 0;
  const std::size_t n = f.size();
  std::size_t i = 0;
  auto skip_blanks = [&] { while (i < n && f[i] == ' ') ++i; };
  skip_blanks();
  if (i == n) return recio::IOS_OK;                 // all blank: 0
  Scratch text(static_cast<int>(n) + 32);            // sign, "0", the field, exponent
  char* const buf = text.data();
  char* o = buf;
  const bool neg = f[i] == '-';
  if (f[i] == '+' || f[i] == '-') {
    if (neg) *o++ = '-';
    ++i;
    skip_blanks();
    if (i == n) return recio::IOS_OK;              // a sign alone reads as 0
  }
  if (const char c = static_cast<char>(f[i] | 0x20); c == 'i' || c == 'n')
    return read_special(f.substr(i), neg, v) ? recio::IOS_OK : recio::IOS_CONVERSION;
  *o++ = '0';                                      // so that ".5" and "." convert
  bool seen_point = false, seen_exponent = false;
  for (; i < n; ++i) {
    const char c = f[i];
    if (c >= '0' && c <= '9') {
      *o++ = c;
    } else if (c == '.') {
      if (seen_point) return recio::IOS_CONVERSION;
      seen_point = true;
      *o++ = '.';
    } else if (c == ' ') {
      // blanks inside the field are ignored
    } else if (c == '+' || c == '-') {
      seen_exponent = true;
      break;
    } else if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q') {
      seen_exponent = true;
      ++i;
      break;
    } else {
      return recio::IOS_CONVERSION;
    }
  }
  long long expo = 0;
  if (seen_exponent) {
    skip_blanks();
    bool expo_neg = false;
    if (i < n && (f[i] == '+' || f[i] == '-')) {
      expo_neg = f[i] == '-';
      ++i;
    }
    bool any_digit = false;
    for (; i < n; ++i) {
      const char c = f[i];
      if (c == ' ') continue;
      if (c < '0' || c > '9') return recio::IOS_CONVERSION;
      any_digit = true;
      if (expo < 1000000) expo = expo * 10 + (c - '0');   // far beyond any range; keeps the sum small
    }
    if (!any_digit) return recio::IOS_CONVERSION;
    if (expo_neg) expo = -expo;
  }
  if (!seen_point) expo -= d;                      // implied decimal point
  if (expo != 0) {
    *o++ = 'e';
    const auto r = std::to_chars(o, buf + n + 32, expo);
    o = r.ptr;
  }
  T value{};
  const auto r = std::from_chars(buf, o, value);
  if (r.ec == std::errc::result_out_of_range) return recio::IOS_NUMERIC_RANGE;
  if (r.ec != std::errc() || r.ptr != o) return recio::IOS_CONVERSION;
  v = value;
  return recio::IOS_OK;
}

// The 8-character NAME field (blanks on a continuation line), then at most four 1PEw.d values.
template <class T>
void append_line(std::string& out, std::string_view name, std::span<const T> v, int width) {
  const std::string_view cut = name.substr(0, 8);
  out.append(cut).append(8 - cut.size(), ' ');
  const std::size_t count = std::min<std::size_t>(v.size(), 4);
  const int d = vif_decimals(width);
  for (std::size_t i = 0; i < count; ++i) append_field(out, width, [&](char* o) { put_pe(o, v[i], width, d); });
}

template <class T>
int parse_values(std::string_view line, std::size_t pos, int width, std::span<T> v) {
  const int d = vif_decimals(width);
  int status = recio::IOS_OK;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const std::size_t at = pos + i * static_cast<std::size_t>(width);
    if constexpr (std::is_same_v<T, double>)
      if (width == 16 && at + 16 <= line.size() && read_pe16(line.data() + at, v[i])) continue;
    const std::string_view f = at < line.size() ? line.substr(at, static_cast<std::size_t>(width)) : "";
    const int st = read_real(f, d, v[i]);
    if (status == recio::IOS_OK) status = st;
  }
  return status;
}

}  // namespace

std::string fmt_i(std::int64_t v, int w, int m) {
  if (w <= 0) return {};
  std::string digits = std::to_string(v < 0 ? -(v + 1) + 1ULL : static_cast<unsigned long long>(v));
  if (m >= 0 && static_cast<int>(digits.size()) < m) digits.insert(0, m - digits.size(), '0');
  if (m == 0 && v == 0) digits.clear();
  if (v < 0) digits.insert(0, 1, '-');
  if (static_cast<int>(digits.size()) > w) return std::string(w, '*');
  return std::string(w - digits.size(), ' ') + digits;
}

std::string fmt_f(double v, int w, int d) {
  return field(w, [&](char* o) { put_f(o, w, v, d); });
}

std::string fmt_e(double v, int w, int d, int k, int e) {
  return field(w, [&](char* o) { put_e(o, w, v, d, k, e, 'E'); });
}

std::string fmt_d(double v, int w, int d, int k) {
  return field(w, [&](char* o) { put_e(o, w, v, d, k, 0, 'D'); });
}

std::string fmt_g(double v, int w, int d, int k) {
  return field(w, [&](char* o) { put_g(o, w, v, d, k); });
}

std::string fmt_a(std::string_view s, int w) {
  if (w <= 0) return {};
  const auto width = static_cast<std::size_t>(w);
  if (s.size() >= width) return std::string(s.substr(0, width));
  return std::string(width - s.size(), ' ').append(s);
}

std::string fmt_l(bool v, int w) {
  if (w <= 0) return {};
  std::string s(static_cast<std::size_t>(w), ' ');
  s.back() = v ? 'T' : 'F';
  return s;
}

int read_i(std::string_view field, std::int64_t& v) {
  v = 0;
  std::size_t i = 0;
  const std::size_t n = field.size();
  while (i < n && field[i] == ' ') ++i;
  if (i == n) return recio::IOS_OK;                // all blank: 0
  bool neg = false;
  if (field[i] == '+' || field[i] == '-') {
    neg = field[i] == '-';
    ++i;
  }
  // Magnitude accumulated as unsigned so that the most negative value reads too.
  const std::uint64_t limit = neg ? 9223372036854775808ULL : 9223372036854775807ULL;
  std::uint64_t mag = 0;
  bool any_digit = false;
  for (; i < n; ++i) {
    const char c = field[i];
    if (c == ' ') continue;                        // blanks inside the field are ignored
    if (c < '0' || c > '9') return recio::IOS_CONVERSION;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (mag > (limit - digit) / 10) {
      // keep scanning: a later character that is no digit makes it a conversion error instead
      for (++i; i < n; ++i)
        if (field[i] != ' ' && (field[i] < '0' || field[i] > '9')) return recio::IOS_CONVERSION;
      return recio::IOS_NUMERIC_RANGE;
    }
    mag = mag * 10 + digit;
    any_digit = true;
  }
  if (!any_digit) return recio::IOS_CONVERSION;    // a sign needs a digit after it
  v = neg ? static_cast<std::int64_t>(0 - mag) : static_cast<std::int64_t>(mag);
  return recio::IOS_OK;
}

int read_f(std::string_view field, int d, double& v) { return read_real(field, d, v); }
int read_f(std::string_view field, int d, float& v) { return read_real(field, d, v); }

void put_pe(char* out, double v, int w, int d) {
  if (w <= 0) return;
  // Fields written lately, by value, width and digits: a model's coordinates, counts and case numbers come again
  // and again, and each is converted once while it stays here.
  constexpr std::size_t kWidest = 24;  // the widest field kept
  struct Written {
    std::uint64_t bits = 0;
    int w = 0, d = 0;  // w 0: nothing here
    std::array<char, kWidest> text;
  };
  static thread_local std::array<Written, 8> written;
  const auto bits = std::bit_cast<std::uint64_t>(v);
  Written* const at = static_cast<std::size_t>(w) <= kWidest
                          ? &written[static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 61)]
                          : nullptr;
  // W columns copied, the interface files' widths as copies of a known length.
  const auto copy = [w](char* to, const char* from) {
    if (w == 16) std::memcpy(to, from, 16);
    else if (w == 24) std::memcpy(to, from, 24);
    else std::memcpy(to, from, static_cast<std::size_t>(w));
  };
  if (at != nullptr && at->w == w && at->d == d && at->bits == bits) return copy(out, at->text.data());
  if (d < 0 || !put_pe_short(out, w, v, d, 'E')) return put_e(out, w, v, d, 1, 0, 'E');
  if (at != nullptr) {  // the short path sets every column of the field
    at->bits = bits, at->w = w, at->d = d;
    copy(at->text.data(), out);
  }
}

bool put_pe_fields(char* out, std::span<const double> v, int w, int d) {
  bool finite = true;
  for (double x : v) finite = std::isfinite(x) && finite, put_pe(out, x, w, d), out += w;
  return finite;
}

void append_pe(std::string& out, double v, int w, int d) {
  append_field(out, w, [&](char* o) { put_pe(o, v, w, d); });
}

void append_f(std::string& out, double v, int w, int d) {
  append_field(out, w, [&](char* o) { put_f(o, w, v, d); });
}

void append_vif_first(std::string& out, std::string_view name, std::span<const double> v, int width) {
  append_line(out, name, v, width);
}

void append_vif_first(std::string& out, std::string_view name, std::span<const float> v, int width) {
  append_line(out, name, v, width);
}

void append_vif_cont(std::string& out, std::span<const double> v, int width) { append_line(out, "", v, width); }

void append_vif_cont(std::string& out, std::span<const float> v, int width) { append_line(out, "", v, width); }

int parse_fields(std::string_view line, std::size_t pos, int width, std::span<double> v) {
  return parse_values(line, pos, width, v);
}

int parse_fields(std::string_view line, std::size_t pos, int width, std::span<float> v) {
  return parse_values(line, pos, width, v);
}

bool parse_pe16_fields(std::string_view line, std::size_t pos, std::span<double, 4> v) {
  if (pos > line.size() || line.size() - pos < 64) return false;
  const char* const f = line.data() + pos;
#if defined(__SSE2__)
  // The column ranges of all four fields in one test, then each field's signs and scale.
  if constexpr (pe16_vector) {
    const __m128i in = _mm_and_si128(_mm_and_si128(pe16_columns(f), pe16_columns(f + 16)),
                                     _mm_and_si128(pe16_columns(f + 32), pe16_columns(f + 48)));
    return _mm_movemask_epi8(in) == 0xFFFF && read_pe16_checked(f, v[0]) && read_pe16_checked(f + 16, v[1]) &&
           read_pe16_checked(f + 32, v[2]) && read_pe16_checked(f + 48, v[3]);
  }
#endif
  return read_pe16(f, v[0]) && read_pe16(f + 16, v[1]) && read_pe16(f + 32, v[2]) && read_pe16(f + 48, v[3]);
}

}  // namespace platform::edit

// The fast interface-line writers and parsers against the general edit functions, round trips through
// the line shapes, and the input statuses and argument choices where the Fortran compiler is no oracle.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/edit.hpp"
#include "platform/recio.hpp"

namespace {

using namespace platform::edit;
using platform::recio::IOS_CONVERSION;
using platform::recio::IOS_NUMERIC_RANGE;

// Finite and special values of every magnitude, both signs, and short decimals.
std::vector<double> sample_doubles(std::size_t n) {
  std::mt19937_64 gen(7);
  std::vector<double> v = {0.0, -0.0, 1.0, -1.0, 0.1, 1e100, -1e-100, std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  std::uniform_int_distribution<int> digits(-999999, 999999), scale(-3, 8);
  while (v.size() < n) {
    v.push_back(std::bit_cast<double>(gen()));
    v.push_back(digits(gen) / std::pow(10.0, scale(gen)));
  }
  return v;
}

TEST(EditLines, FastWritersGiveTheGeneralText) {
  const std::vector<double> values = sample_doubles(20000);
  for (int width : {16, 24}) {
    const int d = width == 24 ? 16 : 8;
    for (std::size_t i = 0; i + 4 <= values.size(); i += 4) {
      const std::span<const double> four(values.data() + i, 4);
      std::string want_first = "GCOORD  ", want_cont = "        ";
      for (double x : four) {
        want_first += fmt_e(x, width, d, 1);
        want_cont += fmt_e(x, width, d, 1);
      }
      std::string first, cont;
      append_vif_first(first, "GCOORD", four, width);
      append_vif_cont(cont, four, width);
      ASSERT_EQ(first, want_first) << "values from " << i;
      ASSERT_EQ(cont, want_cont) << "values from " << i;

      const float f[4] = {static_cast<float>(four[0]), static_cast<float>(four[1]), static_cast<float>(four[2]),
                          static_cast<float>(four[3])};
      std::string want_f = "        ", got_f;
      for (float x : f) want_f += fmt_e(x, width, d, 1);
      append_vif_cont(got_f, std::span<const float>(f), width);
      ASSERT_EQ(got_f, want_f) << "float values from " << i;
    }
  }
  for (double x : values) {
    std::string f16, f8;
    append_f(f16, x, 16, 2);
    append_f(f8, x, 8, 2);
    ASSERT_EQ(f16, fmt_f(x, 16, 2)) << x;
    ASSERT_EQ(f8, fmt_f(x, 8, 2)) << x;
  }
}

TEST(EditLines, NameIsCutOrPaddedAndAtMostFourValuesGo) {
  const double five[5] = {1, 2, 3, 4, 5};
  std::string line;
  append_vif_first(line, "HIERARCHY", five, 16);
  EXPECT_EQ(line, "HIERARCH" + fmt_e(1, 16, 8, 1) + fmt_e(2, 16, 8, 1) + fmt_e(3, 16, 8, 1) + fmt_e(4, 16, 8, 1));
  line.clear();
  append_vif_first(line, "IEND", std::span<const double>(five, 1), 16);
  EXPECT_EQ(line, "IEND      1.00000000E+00");
}

// 1PE24.16 carries 17 significant digits and 1PE16.8 nine: a double, or a float, comes back bit for bit.
TEST(EditLines, WrittenLinesParseBackExactly) {
  const std::vector<double> values = sample_doubles(8000);
  for (std::size_t i = 0; i + 4 <= values.size(); i += 4) {
    double in[4];
    float in_f[4];
    for (int j = 0; j < 4; ++j) {
      in[j] = std::isfinite(values[i + j]) ? values[i + j] : 0.5;
      const float f = static_cast<float>(in[j]);
      in_f[j] = std::isfinite(f) ? f : 0.25f;
    }
    std::string wide, narrow;
    append_vif_first(wide, "BNDISPL", in, 24);
    append_vif_cont(narrow, std::span<const float>(in_f), 16);
    double out[4];
    float out_f[4];
    ASSERT_EQ(parse_fields(wide, 8, 24, out), 0) << wide;
    ASSERT_EQ(parse_fields(narrow, 8, 16, out_f), 0) << narrow;
    for (int j = 0; j < 4; ++j) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(out[j]), std::bit_cast<std::uint64_t>(in[j])) << wide;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(out_f[j]), std::bit_cast<std::uint32_t>(in_f[j])) << narrow;
    }
  }
}

// Values that are not finite go out as words ("Infinity", "NaN") and come back as such.
TEST(EditLines, InfinityAndNanReadBack) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const double in[4] = {inf, -inf, nan, -1.5};
  for (int width : {16, 24}) {
    SCOPED_TRACE(width);
    std::string line;
    append_vif_first(line, "BNDISPL", in, width);
    double out[4] = {};
    float out_f[4] = {};
    ASSERT_EQ(parse_fields(line, 8, width, out), 0) << line;
    ASSERT_EQ(parse_fields(line, 8, width, out_f), 0) << line;
    EXPECT_EQ(out[0], inf);
    EXPECT_EQ(out[1], -inf);
    EXPECT_TRUE(std::isnan(out[2]));
    EXPECT_EQ(out[3], -1.5);
    EXPECT_EQ(out_f[0], std::numeric_limits<float>::infinity());
    EXPECT_EQ(out_f[1], -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(out_f[2]));
    EXPECT_EQ(out_f[3], -1.5f);
  }
}

TEST(EditLines, ParseFieldsReadsEachFieldAsReadF) {
  struct Case {
    const char* id;
    std::string line;
    int width;
    int status;
    std::vector<double> want;
  };
  const std::string one = "  1.00000000E+00";
  const std::vector<Case> cases = {
      {"four fields", "NAME    " + one + one + "  2.50000000E-01" + " -3.00000000E+02", 16, 0, {1, 1, 0.25, -300}},
      {"short line", "IEND            1.00", 16, 0, {1, 0, 0, 0}},
      {"cut field", "TEXT      1.5", 16, 0, {1.5, 0, 0, 0}},
      {"no point: scaled by 1e-8", "X                      1", 16, 0, {1e-8, 0, 0, 0}},
      {"no point: scaled by 1e-16", "X                              1", 24, 0, {1e-16, 0, 0, 0}},
      {"3-digit exponent", "X        1.00000000-100", 16, 0, {1e-100, 0, 0, 0}},
      {"bad then out of range", "X       " + one + "      1.0x      " + "         1.0E999" + one, 16, IOS_CONVERSION,
       {1, 0, 0, 1}},
      {"out of range", "X       " + one + "         1.0E999", 16, IOS_NUMERIC_RANGE, {1, 0, 0, 0}},
      {"line shorter than the position", "ABC", 16, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    double v[4] = {-7, -7, -7, -7};
    EXPECT_EQ(parse_fields(c.line, 8, c.width, v), c.status);
    for (int j = 0; j < 4; ++j) EXPECT_DOUBLE_EQ(v[j], c.want[j]) << "field " << j + 1;
  }
}

// A value beyond the type's range, or nonzero digits that vanish, is a range error (the compiler used as
// the oracle returns Infinity or 0 there instead); subnormal values are kept. The value is 0 after any error.
TEST(EditLines, ReadRangeAndConversionStatuses) {
  struct Case {
    const char* field;
    int d;
    int status_double, status_float;
  };
  const Case cases[] = {
      {"1e400", 0, IOS_NUMERIC_RANGE, IOS_NUMERIC_RANGE}, {"-1.0D+309", 0, IOS_NUMERIC_RANGE, IOS_NUMERIC_RANGE},
      {"1e39", 0, 0, IOS_NUMERIC_RANGE},                  {"1e-400", 0, IOS_NUMERIC_RANGE, IOS_NUMERIC_RANGE},
      {"1e-50", 0, 0, IOS_NUMERIC_RANGE},                 {"1e-310", 0, 0, IOS_NUMERIC_RANGE},
      {"1.4e-45", 0, 0, 0},                               {"0e-9999", 0, 0, 0},
      {"1", 400, IOS_NUMERIC_RANGE, IOS_NUMERIC_RANGE},   {"1.5e3.0", 0, IOS_CONVERSION, IOS_CONVERSION},
      {"1.5 x", 0, IOS_CONVERSION, IOS_CONVERSION},       {"1e99999999999", 0, IOS_NUMERIC_RANGE, IOS_NUMERIC_RANGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    double v = -7;
    float f = -7;
    EXPECT_EQ(read_f(c.field, c.d, v), c.status_double);
    EXPECT_EQ(read_f(c.field, c.d, f), c.status_float);
    if (c.status_double != 0) {
      EXPECT_EQ(v, 0);
    }
    if (c.status_float != 0) {
      EXPECT_EQ(f, 0);
    }
  }
  std::int64_t i = -7;
  EXPECT_EQ(read_i("99999999999999999999x", i), IOS_CONVERSION);
  EXPECT_EQ(i, 0);
}

// Precisions far beyond a double's digits, against the C library's exact conversion (for |exponent| <= 99
// its "%E" is the 1PE layout): the exact digits, then zeros, and nothing written outside the field.
TEST(EditLines, LongFieldsCarryTheExactDigits) {
  char buf[2100];
  for (double x : {0.1, -1.0 / 3, 1e-300 * 1e-20, 123456.789}) {
    std::snprintf(buf, sizeof buf, "%1200.1100f", x);
    EXPECT_EQ(fmt_f(x, 1200, 1100), buf);
    if (std::abs(std::log10(std::abs(x))) < 99) {
      std::snprintf(buf, sizeof buf, "%1000.900E", x);
      EXPECT_EQ(fmt_e(x, 1000, 900, 1), buf);
    }
  }
  const std::string digits(5000, '1');
  double v = 0;
  EXPECT_EQ(read_f("0." + digits, 0, v), 0);
  EXPECT_EQ(v, 0.11111111111111111);
  EXPECT_EQ(read_f(digits + "e-4999", 0, v), 0);
  EXPECT_EQ(v, 1.1111111111111111);
}

// 1PEw.d from the C library's correctly rounded "%.*E", laid out as the Fortran run time does (the E
// dropped before a 3-digit exponent).
std::string printf_pe(double v, int w, int d) {
  char b[64];
  std::snprintf(b, sizeof b, "%#.*E", d, v);  // '#': the point stays when D is 0, as Fortran writes it
  const std::string s = b;
  const std::size_t e = s.find('E');
  const int expo = std::stoi(s.substr(e + 1));
  char ex[8];
  std::snprintf(ex, sizeof ex, std::abs(expo) <= 99 ? "E%+03d" : "%+04d", expo);
  const std::string f = s.substr(0, e) + ex;
  return f.size() > static_cast<std::size_t>(w) ? std::string(w, '*') : std::string(w - f.size(), ' ') + f;
}

// Many values of every magnitude, whole numbers of every length, values a hair either side of a tie at the
// last digit written, and runs of nines that carry.
const std::vector<double>& short_digit_values() {
  static const std::vector<double> values = [] {
    std::mt19937_64 gen(35);
    std::uniform_int_distribution<long long> digits(0, 999999999999LL);
    std::uniform_int_distribution<int> expo(-330, 308);
    std::vector<double> v;
    for (int i = 0; i < 20000; ++i) {
      double d;
      do d = std::bit_cast<double>(gen()); while (!std::isfinite(d));
      v.push_back(d);
      float f;
      do f = std::bit_cast<float>(static_cast<std::uint32_t>(gen())); while (!std::isfinite(f));
      v.push_back(f);
      char b[64];
      // a tie after 10 or 13 significant digits, and its neighbours
      std::snprintf(b, sizeof b, "%lld5e%d", digits(gen) % (i % 2 ? 1000000000LL : 1000000000000LL), expo(gen));
      const double tie = std::strtod(b, nullptr);
      v.insert(v.end(), {tie, std::nextafter(tie, 1e300), std::nextafter(tie, -1e300)});
      std::snprintf(b, sizeof b, "-9.99999999999%llde%d", digits(gen) % 1000, expo(gen));
      v.push_back(std::strtod(b, nullptr));
      // whole numbers of every length: their own digits where they fit the field, rounded where not
      v.push_back(double(gen() >> (11 + i % 53)));
    }
    for (double w : {1.0, 9.0, 10.0, 99999.0, 999999999.0, 1e9, 1000000001.0, 99999999995.0, 123456789012.0,
                     1e17, 99999999999999984.0, 1e18, 9007199254740993.0})
      v.insert(v.end(), {w, -w});
    return v;
  }();
  return values;
}

class EditLinesShort : public testing::TestWithParam<int> {};

// The writers take their digits from the shortest text of a value where that is safe, and the readers
// convert plain fields with one multiplication: the values above against the C library's conversions, every
// fourth value to a test.
TEST_P(EditLinesShort, ShortDigitPathsMatchTheCLibrary) {
  const std::vector<double>& values = short_digit_values();
  for (std::size_t i = static_cast<std::size_t>(GetParam()); i < values.size(); i += 4) {
    const double v = values[i];
    if (!std::isfinite(v)) continue;
    for (int d : {4, 8, 11}) ASSERT_EQ(fmt_e(v, d + 8, d, 1), printf_pe(v, d + 8, d)) << std::hexfloat << v << " d " << d;
    std::string line;
    append_pe(line, v, 16, 8);
    ASSERT_EQ(line, printf_pe(v, 16, 8)) << std::hexfloat << v;
  }
  for (std::size_t i = static_cast<std::size_t>(GetParam()); i < values.size(); i += 4) {
    const double v = values[i];
    char b[80];
    if (i % 2) std::snprintf(b, sizeof b, "  %.*E  ", 1 + static_cast<int>(i % 16), v);
    else std::snprintf(b, sizeof b, "%.*f", 1 + static_cast<int>(i % 19), std::fmod(v, 1e9));
    if (!std::isfinite(std::strtod(b, nullptr))) continue;
    double got = -7;
    ASSERT_EQ(read_f(b, 8, got), 0) << b;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(std::strtod(b, nullptr))) << b;
  }
}

INSTANTIATE_TEST_SUITE_P(Quarters, EditLinesShort, testing::Range(0, 4));

// The same values again and again, in fields of other widths and digits between them (as a record's counts
// and case numbers come): each field as the C library writes it.
TEST(EditLines, RepeatedValuesKeepTheirOwnFields) {
  std::vector<double> values;
  for (int k = 1; k <= 40; ++k) values.insert(values.end(), {double(k), -double(k), 1.0 / k, 1e-3 * k});
  const int fields[][2] = {{16, 8}, {16, 4}, {12, 4}, {24, 15}, {8, 1}, {19, 8}, {24, 8}, {16, 8}};
  for (int round = 0; round < 3; ++round)
    for (std::size_t i = 0; i < values.size(); ++i)
      for (const auto& f : fields) {
        const double v = values[(i * 7 + static_cast<std::size_t>(round)) % values.size()];
        std::string line;
        append_pe(line, v, f[0], f[1]);
        ASSERT_EQ(line, printf_pe(v, f[0], f[1])) << v << " in " << f[0] << "." << f[1];
      }
}

// 16-column fields as the 1PE16.8 writer gives them (read word-wise), and the same fields with one
// character changed (blanks, signs, D exponents, letters, a lost point or digit), each read in a line by
// parse_fields as read_f reads it alone: the same status and the same bits, as doubles and as floats.
// Fields in the written shape also match the C library's conversion.
TEST(EditLines, WrittenShapeFieldsReadAsTheGeneralReader) {
  std::mt19937_64 gen(61);
  std::vector<double> values = sample_doubles(4000);
  for (double x : {5.01e2, -1.23456789e-3, 1e22, 1e23, 9.99999999e-15, 1e-15, 1e-14, 3.4028235e38, 3.4028236e38,
                   1.17549435e-38, 1.4e-45, 7e-46, 1e-300, 4.9e-324, 1e300, 1.7976931348623157e308})
    values.insert(values.end(), {x, -x});
  const std::string alphabet = " 0123456789+-.EeDdQx";
  std::uniform_int_distribution<std::size_t> column(0, 15), letter(0, alphabet.size() - 1);
  auto written = [](const std::string& f) {
    auto digits = [&](std::size_t from, std::size_t n) { return f.find_first_not_of("0123456789", from) >= from + n; };
    return f[0] == ' ' && (f[1] == ' ' || f[1] == '-') && digits(2, 1) && f[3] == '.' && digits(4, 8) &&
           f[12] == 'E' && (f[13] == '+' || f[13] == '-') && digits(14, 2);
  };
  std::size_t written_shape = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::vector<std::string> fields = {fmt_e(values[i], 16, 8, 1)};
    for (int k = 0; k < 6; ++k) {
      std::string m = fields[0];
      m[column(gen)] = alphabet[letter(gen)];
      fields.push_back(m);
    }
    for (const std::string& field : fields) {
      const std::string line = "BNDISPL " + field;
      double want = -7, got[1] = {-7};
      float want_f = -7, got_f[1] = {-7};
      ASSERT_EQ(parse_fields(line, 8, 16, got), read_f(field, 8, want)) << field;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(got[0]), std::bit_cast<std::uint64_t>(want)) << field;
      ASSERT_EQ(parse_fields(line, 8, 16, got_f), read_f(field, 8, want_f)) << field;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(got_f[0]), std::bit_cast<std::uint32_t>(want_f)) << field;
      if (written(field)) {
        ++written_shape;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(want), std::bit_cast<std::uint64_t>(std::strtod(field.c_str(), nullptr)))
            << field;
      }
    }
  }
  EXPECT_GT(written_shape, values.size() / 2);
}

// The one-pass reader of four 1PE16.8 fields takes a line only where each field has the written shape,
// and then gives parse_fields' values bit for bit, each finite as a 4-byte real too; lines cut short,
// damaged in any column or carrying other shapes are left to parse_fields.
TEST(EditLines, FourFieldLinesReadAsParseFields) {
  std::mt19937_64 gen(67);
  const std::vector<double> values = sample_doubles(6000);
  const std::string alphabet = std::string(" 0123456789+-.EeDx,", 19) + std::string(1, '\0');
  std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1), letter(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> digits(-999999999, 999999999), scale(-25, 25);
  std::size_t taken = 0, lines = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string line = "BNDISPL ";
    for (int k = 0; k < 4; ++k)
      append_pe(line, gen() % 4 == 0 ? values[pick(gen)] : digits(gen) * std::pow(10.0, scale(gen)), 16, 8);
    if (i % 3 == 1) line[8 + gen() % 64] = alphabet[letter(gen)];
    if (i % 7 == 2) line.resize(gen() % line.size());
    if (i % 11 == 3) line += std::string(gen() % 20, i % 2 ? ' ' : 'x');
    for (const std::size_t pos : {std::size_t{8}, std::size_t{0}, line.size() + 1}) {
      ++lines;
      double fast[4] = {-7, -7, -7, -7}, general[4] = {-7, -7, -7, -7};
      if (!parse_pe16_fields(line, pos, fast)) continue;
      ++taken;
      ASSERT_EQ(parse_fields(line, pos, 16, general), 0) << line;
      for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(std::bit_cast<std::uint64_t>(fast[k]), std::bit_cast<std::uint64_t>(general[k])) << line << " field " << k;
        ASSERT_TRUE(std::isfinite(static_cast<float>(fast[k]))) << line;
      }
    }
  }
  EXPECT_GT(taken, lines / 20);
}

// Values for 1PEw.d's integer path: exact ties at the last digit written, powers of ten and their
// neighbours, runs of nines that carry into the exponent, subnormal and extreme values, signed zero and the
// non-finite words.
const std::vector<double>& scaled_digit_values() {
  static const std::vector<double> values = [] {
    std::mt19937_64 gen(91);
    std::vector<double> v = {0.0, -0.0, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                             std::numeric_limits<float>::max(), std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                             0.5, 2.5, 0.125, 9.5, 99999999.5, 999999999.5, 9999999995.0, 1e22, 1e23};
    for (int p = -45; p <= 45; ++p) {
      const double t = std::pow(10.0, p);
      v.insert(v.end(), {t, std::nextafter(t, 0.0), std::nextafter(t, 1e300), static_cast<float>(t),
                         std::nextafter(static_cast<float>(t), 0.0f), 9.999999995 * t, 9.9999999949 * t});
    }
    std::uniform_int_distribution<long long> nine(100000000, 999999999);
    for (int i = 0; i < 4000; ++i) {
      // N / 2^t with 10 significant digits, the last a 5: an exact tie at 9 digits.
      const int t = 1 + i % 12;
      long long five = 1;
      for (int k = 0; k < t; ++k) five *= 5;
      const long long lo = 1000000000LL / five + 1, hi = 9999999999LL / five;
      long long odd = std::uniform_int_distribution<long long>(lo, hi)(gen) | 1;
      if (odd * five > 9999999999LL) odd -= 2;
      v.push_back(std::ldexp(static_cast<double>(odd), -t));
      // An integer tie, and one scaled by a power of ten that keeps it exact.
      v.push_back(static_cast<double>(nine(gen) * 10 + 5) * std::pow(10.0, i % 7));
      v.push_back(std::bit_cast<double>(gen()));
      v.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(gen())));
      v.push_back(std::ldexp(static_cast<double>(nine(gen)), static_cast<int>(gen() % 200) - 100));
    }
    const std::size_t plain = v.size();
    for (std::size_t i = 0; i < plain; ++i) v.push_back(-v[i]);
    v.insert(v.end(), {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()});
    return v;
  }();
  return values;
}

class EditLinesScaled : public testing::TestWithParam<int> {};

// 1PEw.d takes its digits from the value scaled to an integer where 128 bits hold it: the values above
// against the C library's conversion at every digit count the integer path serves and one beyond it, every
// fourth value to a test.
TEST_P(EditLinesScaled, ScaledDigitPathMatchesTheCLibrary) {
  const std::vector<double>& values = scaled_digit_values();
  for (std::size_t i = static_cast<std::size_t>(GetParam()); i < values.size(); i += 4) {
    const double v = values[i];
    std::string line;
    append_pe(line, v, 16, 8);
    if (!std::isfinite(v)) {
      ASSERT_EQ(line, fmt_e(v, 16, 8, 1));
      ASSERT_EQ(line.find_first_not_of(' '), line.find_first_of("-IN")) << line;
      continue;
    }
    ASSERT_EQ(line, printf_pe(v, 16, 8)) << std::hexfloat << v;
    for (int d = 0; d <= 18; ++d)
      ASSERT_EQ(fmt_e(v, d + 8, d, 1), printf_pe(v, d + 8, d)) << std::hexfloat << v << " d " << d;
  }
}

INSTANTIATE_TEST_SUITE_P(Quarters, EditLinesScaled, testing::Range(0, 4));

// Floats of every class: signed zeros, subnormals, the normal limits, the non-finite values, every power of
// two and of ten within the floats with their neighbours, values just below a power of ten that round up to
// it, and exact ties at the ninth digit (an odd J over 2^T with ten digits, the last a 5).
std::vector<float> float_classes() {
  const auto up = [](float f) { return std::nextafter(f, std::numeric_limits<float>::infinity()); };
  const auto down = [](float f) { return std::nextafter(f, -std::numeric_limits<float>::infinity()); };
  std::vector<float> v = {0.0f, std::numeric_limits<float>::denorm_min(), std::bit_cast<float>(0x007FFFFFu),
                          std::numeric_limits<float>::min(), std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::signaling_NaN(), 1.001953125f, 1.0f, 3.0f, 123.0f};
  for (int p = -149; p <= 127; ++p) {
    const float t = std::ldexp(1.0f, p);
    v.insert(v.end(), {t, up(t), down(t)});
  }
  for (int p = -45; p <= 38; ++p) {
    const float t = static_cast<float>(std::pow(10.0, p));
    const float nines = static_cast<float>(9.999999995 * std::pow(10.0, p - 1));
    v.insert(v.end(), {t, up(t), up(up(t)), down(t), down(down(t)), nines, up(nines), down(nines)});
  }
  std::mt19937_64 gen(113);
  for (int i = 0; i < 2000; ++i) {
    const int t = 4 + i % 10;
    long long five = 1;
    for (int k = 0; k < t; ++k) five *= 5;
    const long long j = std::uniform_int_distribution<long long>(1000000000LL / five + 1, 9999999999LL / five)(gen) | 1;
    if (j * five > 9999999999LL) continue;
    const float tie = std::ldexp(static_cast<float>(j), -t);
    v.insert(v.end(), {tie, std::ldexp(tie, static_cast<int>(gen() % 60) - 30)});
  }
  const std::size_t plain = v.size();
  for (std::size_t i = 0; i < plain; ++i) v.push_back(-v[i]);
  return v;
}

// A float's 1PEw.d field against the C library's conversion of the same value widened: the classes above
// and a million random bit patterns, at 1PE16.8 and beside it (wider, narrower, more digits).
TEST(EditLines, FloatFieldsAsTheCLibraryWritesThem) {
  std::vector<float> values = float_classes();
  std::mt19937_64 gen(127);
  for (int i = 0; i < 1000000; ++i) values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(gen())));
  const int fields[][2] = {{16, 8}, {20, 8}, {15, 8}, {24, 16}, {16, 7}};
  for (std::size_t i = 0; i < values.size(); ++i) {
    const float v = values[i];
    for (const auto& f : fields) {
      if (i >= 20000 && f[0] != 16) break;  // the other shapes only for the classes and the first patterns
      std::string got(static_cast<std::size_t>(f[0]), '#');
      put_pe(got.data(), v, f[0], f[1]);
      const std::string want = std::isfinite(v) ? printf_pe(v, f[0], f[1]) : fmt_e(v, f[0], f[1], 1);
      ASSERT_EQ(got, want) << std::hexfloat << v << " (" << std::bit_cast<std::uint32_t>(v) << ") in " << f[0] << "." << f[1];
    }
  }
}

// Arguments that a Fortran run time refuses with a run-time error give a field of asterisks here.
TEST(EditLines, RefusedDescriptorsFillTheFieldWithAsterisks) {
  EXPECT_EQ(fmt_e(1.5, 10, 3, -3), "**********");   // scale factor leaves no significant digit
  EXPECT_EQ(fmt_e(1.5, 10, 3, 5), "**********");
  EXPECT_EQ(fmt_e(1.5, 10, 0), "**********");       // E10.0
  EXPECT_EQ(fmt_g(3.0, 10, 0), "**********");       // G10.0 is E10.0
  EXPECT_EQ(fmt_f(1.5, 6, -1), "******");
  EXPECT_EQ(fmt_f(1.5, 0, 2), "");
  EXPECT_EQ(fmt_e(1.5, -4, 2), "");
  EXPECT_EQ(fmt_i(5, -1), "");
}

}  // namespace

// Edit descriptors checked byte for byte against a Fortran compiler's own run time: the test writes a
// table of (descriptor, value) cases, a small Fortran program writes or reads each one, and every line
// must equal what platform::edit gives. Values travel as bit patterns, so both sides see the same number.
#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "common/test_support.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"

namespace {

using namespace platform::edit;

// Reads cases.txt: columns 1-3 the kind, 5-24 the descriptor, from 26 the payload (hex bits, or a text
// between bars). Writes one line per case.
const char* const kOracle = R"(program oracle
  implicit none
  character(len=200) :: line
  character(len=3) :: kind
  character(len=20) :: desc
  character(len=:), allocatable :: fld, fmt
  integer(8) :: i8
  integer(4) :: i4
  real(8) :: r8
  real(4) :: r4
  integer :: ios, u, n
  open(newunit=u, file='cases.txt', status='old', action='read')
  do
    read(u, '(A)', iostat=ios) line
    if (ios /= 0) exit
    kind = line(1:3)
    desc = line(5:24)
    fmt = '("[",' // trim(desc) // ',"]")'
    n = index(line(27:), '|') - 1
    if (n >= 0) fld = line(27:26+n)
    select case (kind)
    case ('R8 ')
      read(line(26:41), '(Z16)') i8
      write(*, fmt) transfer(i8, r8)
    case ('R4 ')
      read(line(26:33), '(Z8)') i4
      write(*, fmt) transfer(i4, r4)
    case ('I8 ')
      read(line(26:41), '(Z16)') i8
      write(*, fmt) i8
    case ('L  ')
      write(*, fmt) line(26:26) == 'T'
    case ('A  ')
      write(*, fmt) fld
    case ('X  ')
      write(*, fmt)
    case ('RR8')
      r8 = 0
      read(fld, '(' // trim(desc) // ')', iostat=ios) r8
      write(*, '(I0,1X,Z16.16)') ios, r8
    case ('RR4')
      r4 = 0
      read(fld, '(' // trim(desc) // ')', iostat=ios) r4
      write(*, '(I0,1X,Z8.8)') ios, r4
    case ('RI8')
      i8 = 0
      read(fld, '(' // trim(desc) // ')', iostat=ios) i8
      write(*, '(I0,1X,I0)') ios, i8
    end select
  end do
end program
)";

// gfortran's IOSTAT numbers for "bad value" and "value overflowed" on input.
constexpr int kFortranBadValue = 5010;
constexpr int kFortranOverflow = 5011;

struct Descriptor {
  char letter = 0;
  int w = 0, d = -1, k = 0, e = 0;
};

// "1PE16.8", "-2PE10.3", "E10.3E3", "G14.6", "I5.3", "L3", "A8", "3X".
Descriptor parse_descriptor(const std::string& s) {
  Descriptor r;
  std::size_t i = 0;
  if (const auto p = s.find('P'); p != std::string::npos) {
    r.k = std::stoi(s.substr(0, p));
    i = p + 1;
  }
  if (s.back() == 'X') {
    r.letter = 'X';
    r.w = std::stoi(s);
    return r;
  }
  r.letter = s[i++];
  std::size_t used = 0;
  r.w = std::stoi(s.substr(i), &used);
  i += used;
  if (i < s.size() && s[i] == '.') {
    r.d = std::stoi(s.substr(i + 1), &used);
    i += 1 + used;
  }
  if (i < s.size() && s[i] == 'E') r.e = std::stoi(s.substr(i + 1));
  return r;
}

std::string write_real(const Descriptor& f, double v) {
  switch (f.letter) {
    case 'F': return fmt_f(v, f.w, f.d);
    case 'E': return fmt_e(v, f.w, f.d, f.k, f.e);
    case 'D': return fmt_d(v, f.w, f.d, f.k);
    case 'G': return fmt_g(v, f.w, f.d, f.k);
  }
  ADD_FAILURE() << "no real descriptor " << f.letter;
  return {};
}

std::string hex(std::uint64_t bits, int digits) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%0*" PRIX64, digits, bits);
  return buf;
}

std::string decimal(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

std::string padded(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// The cases file and, beside it, what our functions give for each line.
struct Oracle {
  std::string cases;
  std::vector<std::string> expected, labels;

  void add(const std::string& kind, const std::string& desc, const std::string& payload, std::string want) {
    cases += padded(kind, 4) + padded(desc, 21) + payload + "\n";
    labels.push_back(kind + " " + desc + " " + payload);
    expected.push_back(std::move(want));
  }
  void real8(const std::string& desc, double v) {
    add("R8", desc, hex(std::bit_cast<std::uint64_t>(v), 16), std::string("[").append(write_real(parse_descriptor(desc), v)) + "]");
    labels.back() += " (" + decimal(v) + ")";
  }
  void real4(const std::string& desc, float v) {
    // a float goes to the double functions unchanged: the widening is exact
    add("R4", desc, hex(std::bit_cast<std::uint32_t>(v), 8), std::string("[").append(write_real(parse_descriptor(desc), v)) + "]");
    labels.back() += " (" + decimal(v) + ")";
  }
  void integer(const std::string& desc, std::int64_t v) {
    const Descriptor f = parse_descriptor(desc);
    add("I8", desc, hex(static_cast<std::uint64_t>(v), 16), std::string("[").append(fmt_i(v, f.w, f.d)) + "]");
  }
  static std::string status_text(int ours) {
    if (ours == platform::recio::IOS_CONVERSION) return std::to_string(kFortranBadValue);
    if (ours == platform::recio::IOS_NUMERIC_RANGE) return std::to_string(kFortranOverflow);
    return std::to_string(ours);
  }
  // Reads TEXT, blank-padded to the descriptor's width, into T (double for "RR8", float for "RR4").
  template <class T>
  void read_real(const std::string& desc, const std::string& text) {
    using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
    const Descriptor f = parse_descriptor(desc);
    const std::string fld = padded(text, static_cast<std::size_t>(f.w));
    T v = 0;
    const int st = read_f(fld, f.d, v);
    add(sizeof(T) == 8 ? "RR8" : "RR4", desc, "|" + fld + "|",
        status_text(st) + (st == 0 ? std::string(" ").append(hex(std::bit_cast<Bits>(v), 2 * sizeof(T))) : ""));
  }
  void read_int(const std::string& desc, const std::string& text) {
    const Descriptor f = parse_descriptor(desc);
    const std::string fld = padded(text, static_cast<std::size_t>(f.w));
    std::int64_t v = 0;
    const int st = read_i(fld, v);
    add("RI8", desc, "|" + fld + "|", status_text(st) + (st == 0 ? std::string(" ").append(std::to_string(v)) : ""));
  }

  // Compiles and runs the program; compares every line. Values after a failed read are not compared.
  void check() const {
    const std::string fc = KELDAR_GFORTRAN;
    if (fc.empty()) GTEST_SKIP() << "no Fortran compiler found: the edit descriptors are not checked against one";
    keldar_test::TempDir dir;
    keldar_test::write_file("oracle.f90", kOracle);
    keldar_test::write_file("cases.txt", cases);
    const auto build = keldar_test::run_command(fc + " -o oracle oracle.f90");
    ASSERT_EQ(build.exit_code, 0) << build.err;
    const auto run = keldar_test::run_command("./oracle");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::vector<std::string> got;
    std::size_t start = 0;
    for (std::size_t nl; (nl = run.out.find('\n', start)) != std::string::npos; start = nl + 1)
      got.push_back(run.out.substr(start, nl - start));
    ASSERT_EQ(got.size(), expected.size());
    int failures = 0;
    for (std::size_t i = 0; i < got.size() && failures < 30; ++i) {
      std::string want = expected[i];
      std::string have = got[i];
      if (labels[i][0] == 'R' && labels[i][1] != '8' && labels[i][1] != '4' && have.rfind("0 ", 0) != 0)
        have = have.substr(0, have.find(' '));                 // a failed read: the status alone
      if (have != want) {
        ++failures;
        ADD_FAILURE() << labels[i] << "\n  Fortran: " << have << "\n  ours:    " << want;
      }
    }
  }
};

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kTiny = std::numeric_limits<double>::denorm_min();
const double kHuge = std::numeric_limits<double>::max();

struct RealRow {
  const char* desc;
  std::vector<double> values;
};

// Negative values, zeros, ties and rounding at the last digit, 3-digit exponents, fields too narrow,
// the optional leading zero, scale factors, G inside and outside its F range, Inf and NaN.
const std::vector<RealRow> kReals = {
    {"F5.2", {0.125, 0.375, -0.001, -0.0, 0.0, 1.005, -9.995, 99.994, 99.995, 999.999}},
    {"F3.0", {2.5, 0.5, 0.3, -0.3, -0.0, 3.5}},
    {"F2.0", {0.3, -0.3}},
    {"F1.0", {0.3}},
    {"F4.2", {-0.5, -0.001, 0.5}},
    {"F3.2", {0.5, -0.001, 0.001}},
    {"F2.1", {0.3, -0.3}},
    {"F5.1", {-0.04, -0.05, 0.25, 0.35}},
    {"F16.2", {1.0, 24.16, -1.0, 2.0, 4.0, 1e13, 1e14, -12345.675}},
    {"F8.2", {24.16, 16.8, 2.0, -99999.99, 99999.995, 123456.78}},
    {"F10.2", {1e300, kInf, -kInf, kNaN}},
    {"F3.1", {-kInf, kInf}},
    {"F8.1", {kInf, -kInf}},
    {"F9.1", {-kInf}},
    {"F30.20", {0.1, -1.0 / 3}},
    {"F12.3", {1e-5, -1e-5}},
    {"E10.3", {0.0, -0.0, 1234.5, 1e-150, -1e100, 9.9996, 0.5, kInf, kNaN}},
    {"E9.3", {1234.5, 1e-150, -1.5}},
    {"E8.3", {-1.5}},
    {"E10.4", {-123.4}},
    {"E11.4", {-123.4}},
    {"E10.3E3", {1e-150, 1.5}},
    {"E10.3E1", {1e-15, 1.5}},
    {"E12.4E4", {-1e100, 0.0}},
    {"E5.1", {0.0}},
    {"E6.1", {-0.0}},
    {"E7.1", {-1e100}},
    {"E16.8", {1.0, -0.1, 1e-150, kTiny, -kHuge}},
    {"1PE16.8", {0.0, -0.0, 1.0, -1.0, 0.1, 123456789.5, 9.999999995, 1e-150, 1.5e200, -2.5e-300, 1e100,
                 1e-100, kTiny, kHuge, M_PI, -M_E, 1e-99, 9.9999999996e99}},
    {"1PE24.16", {0.0, -0.0, 1.0, -1.0, 0.1, 123456789.5, 9.999999995, 1e-150, 1.5e200, -2.5e-300, 1e100,
                  1e-100, kTiny, kHuge, M_PI, -M_E, 0.30000000000000004}},
    {"1PE9.3", {1e-150}},
    {"1PE10.0", {1.5, 2.5, 1e100}},
    {"1PE6.0", {1e100}},
    {"1PE12.4", {0.0}},
    {"-1PE10.3", {1.5, -0.0}},
    {"-2PE10.3", {1.5, 1e-150}},
    {"2PE10.3", {1.5, -1e-150}},
    {"4PE10.3", {1.5}},
    {"D10.3", {1.5, 1.5e200, -0.0}},
    {"1PD12.4", {123.456}},
    {"D24.16", {1.0 / 3}},
    {"G10.3", {0.0, -0.0, 0.1, 0.09996, 0.09995, 0.0999, 999.4, 999.5, 999.6, 1e-5, 2.5e6, -2.5, 1.0, 100.0,
               0.5, kInf, -kInf, kNaN}},
    {"1PG10.3", {999.6, 0.05, -2.5, 1234.5, 0.0, 0.1}},
    {"2PG10.3", {250.0, 2.5e6}},
    {"1PG12.5", {123.456, 99999.5, 99999.4}},
    {"G8.3", {0.1, -0.1, 2.5e6}},
    {"G9.3", {-2.5e6}},
    {"G6.3", {3.0}},
    {"G7.3", {3.0, 0.0999}},
    {"G5.1", {5.0, 0.0}},
    {"G6.1", {0.0}},
    {"1PG10.0", {3.0}},
    {"1PG5.0", {3.0}},
    {"G14.7", {9999999.4, 9999999.5, 9999999.6, 0.1, 1e7}},
    {"1PG16.8", {1.0, 0.01, 12345678.0, 123456789.0, -1e-150}},
    {"G24.16", {0.1, 1.0 / 3}},
};

// 4-byte values, written from their exact value.
const std::vector<const char*> kFloatDescriptors = {"E16.8", "1PE16.8", "1PE24.16", "E24.16", "F20.10", "G14.6"};
const std::vector<float> kFloats = {0.1f, 1.0f / 3, -1e-38f, 3.4028235e38f, 16777216.0f, 1.4e-45f, -0.0f, 2.5f,
                                    123456.789f};

TEST(EditDescriptors, WriteAndReadAsFortranDoes) {
  Oracle o;
  for (const RealRow& row : kReals)
    for (double v : row.values) o.real8(row.desc, v);
  for (const char* desc : kFloatDescriptors)
    for (float v : kFloats) o.real4(desc, v);

  const std::int64_t lo = std::numeric_limits<std::int64_t>::min(), hi = std::numeric_limits<std::int64_t>::max();
  const std::vector<std::pair<const char*, std::vector<std::int64_t>>> ints = {
      {"I5", {0, -12, 12345, -1234, 123456, -12345}}, {"I5.3", {7, -7, 0, 12345}}, {"I3.0", {0}},
      {"I5.0", {5}}, {"I5.5", {-1, 1}}, {"I1", {-1, 0}}, {"I20", {lo, hi}}, {"I19", {lo}}};
  for (const auto& [desc, values] : ints)
    for (std::int64_t v : values) o.integer(desc, v);
  o.add("L", "L1", "T", std::string("[").append(fmt_l(true, 1)) + "]");
  o.add("L", "L3", "F", std::string("[").append(fmt_l(false, 3)) + "]");
  o.add("A", "A3", "|abcdef|", std::string("[").append(fmt_a("abcdef", 3)) + "]");
  o.add("A", "A8", "|abc|", std::string("[").append(fmt_a("abc", 8)) + "]");
  o.add("A", "A3", "|abc|", std::string("[").append(fmt_a("abc", 3)) + "]");
  o.add("X", "3X", "", std::string("[").append(fmt_x(3)) + "]");

  // Reading: blanks inside, implied point, E/D/Q and sign-only exponents, bad characters, all blank.
  for (const char* t : {"1.5+3", "  1 2 . 5", "12345", "-", "-.", ".", "1.5E", "E5", "1.5D-3", "1.5q2", "abc",
                        "1.5e3x", "+", "1.2.3", "1-", "1- 5", "1.5E+ 3", "1.5E+", "1.5E 3", "1.5E3 4", "   -1 5",
                        "", "-0", "1d 2 1", "1e  -", "1 - 5", "-5-", " 1.0e-5", "0.1", "-123456789", "1.5e-310"})
    o.read_real<double>("F10.2", t);
  for (const char* t : {"  1.00000000E+00", "               1", " -1.23456789E+02", "  1.23456789-100",
                        "            1.00", "  9.99999999E+99"})
    o.read_real<double>("E16.8", t);
  for (const char* t : {"  1.0000000000000000E-01", "-1.7976931348623157E+308", " 1.0000000000000001E-01",
                        "  4.9406564584124654-324", "                      17"})
    o.read_real<double>("E24.16", t);
  // Infinity and NaN, the words written for values that are not finite, in any case and with a sign.
  for (const char* t : {"        Infinity", "       -Infinity", "             NaN", "             Inf", "  +inf", "nan",
                        "INFINITY", "   infinit", " NaN(0x1)", "in f", "-nan", "Infx", "- Inf", "nan()", "NaN(abc"})
    o.read_real<double>("E16.8", t);
  for (const char* t : {"        Infinity", "-nan", "   infinit"}) o.read_real<float>("E16.8", t);
  for (const char* t : {"0.1", "1.5e-45", "3.4028235E38", "-.", "1.5+3", "12345"}) o.read_real<float>("F10.2", t);
  // float midpoints: the text is converted to 4 bytes directly, not through a double
  for (const char* t : {"1.00000005960464477539062500", "1.0000000596046447753906251", "16777217", "16777219"})
    o.read_real<float>("F30.0", t);
  for (const char* t : {"  12 3", "-", "+5", "1e3", "- 5", "", "   -1 5", "1.5", "+", "-0", "abc", "12a"})
    o.read_int("I10", t);
  for (const char* t : {"99999999999999999999", "-9223372036854775808", "9223372036854775808",
                        " 9223372036854775807", "-9223372036854775809"})
    o.read_int("I20", t);
  o.check();
}

// Many values of every magnitude under the descriptors the program uses most: catches rounding faults
// that a hand-picked table misses.
TEST(EditDescriptors, RandomValuesAsFortranWritesThem) {
  Oracle o;
  std::mt19937_64 gen(20210630);
  std::vector<double> values;
  for (int i = 0; i < 300; ++i) {
    double v;
    do v = std::bit_cast<double>(gen()); while (!std::isfinite(v));
    values.push_back(v);
  }
  std::uniform_int_distribution<int> digits(0, 999999), scale(0, 12);
  for (int i = 0; i < 300; ++i)   // short decimals: ties and near-ties at the last digit
    values.push_back((i % 2 ? -1 : 1) * digits(gen) / std::pow(10.0, scale(gen)));
  for (const char* desc : {"1PE16.8", "1PE24.16", "E16.8", "F12.3", "G14.6", "1PG14.6", "F8.2", "E10.3E3", "D12.4"})
    for (double v : values) o.real8(desc, v);
  for (int i = 0; i < 200; ++i) {
    float f;
    do f = std::bit_cast<float>(static_cast<std::uint32_t>(gen())); while (!std::isfinite(f));
    o.real4("1PE16.8", f);
    o.real4("1PE24.16", f);
  }
  o.check();
}

}  // namespace

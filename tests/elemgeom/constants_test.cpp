// The constants area and the Gauss table, checked through the identities the rules must satisfy
// (polynomials integrated exactly, barycentric points and weights summing to 1), and the 6-column
// matrix print.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom_fixtures.hpp"

namespace {

using namespace elemgeom;

// Integral over [-1, 1] of x^p by the rule (points x, weights w), against 2/(p+1) or 0.
void expect_exact_to_degree(const double* x, const double* w, int n, int degree) {
  for (int p = 0; p <= degree; ++p) {
    double s = 0;
    for (int k = 0; k < n; ++k) s += w[k] * std::pow(x[k], p);
    EXPECT_NEAR(s, p % 2 ? 0.0 : 2.0 / (p + 1), 1e-15) << n << " points, x^" << p;
  }
}

TEST(Constants, AreaAfterStartUp) {
  CNST30();
  const ELCONS& c = elcons();
  EXPECT_EQ(c.entry(35), 1e-8);
  EXPECT_EQ(c.entry(2), 0.0);
  EXPECT_EQ(c.entry(1), 3.141592653589793);
  for (int k = 3; k <= 11; ++k) EXPECT_EQ(c.entry(k), k - 2) << k;
  const int den[8] = {2, 3, 4, 5, 6, 8, 15, 20};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(c.entry(12 + k), 1.0 / den[k]) << 12 + k;
  const double tenths[11] = {1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-10, 1e-12, 1e-15, 1e-17, 1e-20};
  for (int k = 0; k < 11; ++k) EXPECT_EQ(c.entry(30 + k), tenths[k]) << 30 + k;

  // Gauss-Legendre rules of 2 to 5 points (entries 47 to 62) integrate polynomials exactly.
  const double x2[2] = {c.entry(47), -c.entry(47)}, w2[2] = {c.entry(48), c.entry(48)};
  const double x3[3] = {c.entry(49), c.entry(50), -c.entry(49)}, w3[3] = {c.entry(51), c.entry(52), c.entry(51)};
  const double x4[4] = {c.entry(53), c.entry(54), -c.entry(54), -c.entry(53)},
               w4[4] = {c.entry(55), c.entry(56), c.entry(56), c.entry(55)};
  const double x5[5] = {c.entry(57), c.entry(58), c.entry(59), -c.entry(58), -c.entry(57)},
               w5[5] = {c.entry(60), c.entry(61), c.entry(62), c.entry(61), c.entry(60)};
  expect_exact_to_degree(x2, w2, 2, 3);
  expect_exact_to_degree(x3, w3, 3, 5);
  expect_exact_to_degree(x4, w4, 4, 7);
  expect_exact_to_degree(x5, w5, 5, 9);
  EXPECT_DOUBLE_EQ(c.entry(63), c.entry(51) * c.entry(51));
  EXPECT_DOUBLE_EQ(c.entry(64), c.entry(51) * c.entry(52));
  EXPECT_DOUBLE_EQ(c.entry(65), c.entry(52) * c.entry(52));

  // Barycentric rule points sum to 1; triangle rule weights sum to 1 (the 7-point rule with the centre
  // weight 0.225 of entry 25).
  EXPECT_NEAR(c.entry(45) + 3 * c.entry(46), 1.0, 1e-12);  // stored with 12 digits
  EXPECT_NEAR(c.entry(75) + 2 * c.entry(76), 1.0, 1e-15);
  EXPECT_NEAR(c.entry(77) + 2 * c.entry(78), 1.0, 1e-15);
  EXPECT_NEAR(3 * c.entry(79) + 3 * c.entry(80), 1.0, 1e-15);
  EXPECT_NEAR(c.entry(86) + 2 * c.entry(87), 1.0, 1e-15);
  EXPECT_NEAR(c.entry(89) + 2 * c.entry(90), 1.0, 1e-15);
  EXPECT_NEAR(c.entry(25) + 3 * c.entry(88) + 3 * c.entry(91), 1.0, 1e-15);
  EXPECT_NEAR(c.entry(70) + c.entry(71) + c.entry(72), 1.0, 1e-8);   // 8 digits as listed
  EXPECT_NEAR(c.entry(82) + c.entry(83) + c.entry(84), 1.0, 1e-7);
  EXPECT_EQ(c.entry(66), 25.0 / 96);
  EXPECT_EQ(c.entry(68), -0.5625);
  EXPECT_EQ(c.entry(74), 1.0 / 30);
  EXPECT_EQ(c.entry(85), 5.0 / 48);
}

TEST(Constants, EveryEntryAsListed) {
  // The values as the library's description lists them, entry by entry: the identities above leave the
  // last digits of the stored rule values and the plain numbers unchecked.
  CNST30();
  const ELCONS& c = elcons();
  struct Entry { int k; double v; };
  const Entry listed[] = {
      {20, 0.6}, {21, 1.5}, {22, 5.0 / 9}, {23, 8.0 / 9}, {24, 0.075}, {25, 0.225}, {26, 1.0 / 24}, {27, 0.4},
      {28, 0.1}, {29, 0.01}, {41, 10.0}, {42, 100.0}, {43, 1000.0}, {44, 100000.0},
      {45, 0.585410196625}, {46, 0.138196601125}, {47, 0.5773502691896257}, {48, 1.0},
      {49, 0.7745966692414834}, {50, 0.0}, {51, 5.0 / 9}, {52, 8.0 / 9},
      {53, 0.8611363115940526}, {54, 0.33998104358485626}, {55, 0.34785484513745385}, {56, 0.6521451548625461},
      {57, 0.906179845938664}, {58, 0.5384693101056831}, {59, 0.0}, {60, 0.23692688505618908},
      {61, 0.47862867049936647}, {62, 0.5688888888888889}, {63, 25.0 / 81}, {64, 40.0 / 81}, {65, 64.0 / 81},
      {66, 25.0 / 96}, {67, 0.28125}, {68, -0.5625}, {69, 25.0 / 48},
      {70, 0.65902762}, {71, 0.23193337}, {72, 0.10903901}, {73, 0.3}, {74, 1.0 / 30},
      {75, 0.8168475729804585}, {76, 0.09157621350977073}, {77, 0.1081030181680702}, {78, 0.4459484909159649},
      {79, 0.1099517436553218}, {80, 0.2233815896780115}, {81, 0.375}, {82, 0.7367125}, {83, 0.23793237},
      {84, 0.02535513}, {85, 5.0 / 48}, {86, 0.7974269853530873}, {87, 0.10128650732345634},
      {88, 0.12593918054482714}, {89, 0.05971587178976982}, {90, 0.4701420641051151}, {91, 0.1323941527885062}};
  for (const Entry& e : listed) EXPECT_EQ(c.entry(e.k), e.v) << "entry " << e.k;
}

TEST(Constants, GaussTable) {
  for (int n = 2; n <= 4; ++n) {
    double x[4], w[4];
    GAUS30(x, w, n);
    for (int k = 1; k < n; ++k) EXPECT_GT(x[k - 1], x[k]);  // descending
    expect_exact_to_degree(x, w, n, 2 * n - 1);
  }
  for (int n : {1, 5, 0, -2}) {
    std::array<double, 6> x, w;
    x.fill(3);
    w.fill(4);
    GAUS30(x, w, n);
    for (int k = 0; k < 6; ++k) {
      EXPECT_EQ(x[k], 3);
      EXPECT_EQ(w[k], 4);
    }
  }
}

TEST(MatrixPrints, SixColumnBlocks) {
  // 2 x 7: a block of columns 1 to 6 and a block with column 7.
  std::vector<double> a(14);
  for (int k = 0; k < 14; ++k) a[k] = k + 1;  // column-major: A(i, j) = i + 2 (j - 1)
  const auto lines = elemgeom_test::printed([&] { PRMS30(a, 2, 7, 6); });
  const std::vector<std::string> want = {
      "",
      "                    1                    2                    3                    4                    5"
      "                    6",
      "    1  1.0000000000000E+00  3.0000000000000E+00  5.0000000000000E+00  7.0000000000000E+00  9.0000000000000E+00"
      "  1.1000000000000E+01",
      "    2  2.0000000000000E+00  4.0000000000000E+00  6.0000000000000E+00  8.0000000000000E+00  1.0000000000000E+01"
      "  1.2000000000000E+01",
      "",
      "                    7",
      "    1  1.3000000000000E+01",
      "    2  1.4000000000000E+01"};
  EXPECT_EQ(lines, want);
  EXPECT_TRUE(elemgeom_test::printed([&] { PRMS30(a, 2, 0, 6); }).empty());
  // More digits than the other prints: 14 significant digits, negative values in full.
  const double v[1] = {-0.12345678901234567};
  EXPECT_EQ(elemgeom_test::printed([&] { PRMS30(v, 1, 1, 6); }),
            (std::vector<std::string>{"", "                    1", "    1 -1.2345678901235E-01"}));
}

}  // namespace

// The toolkit's matrix routines against independent computations: LAPACK's own LU in double precision,
// products summed in long double, and small cases worked by hand.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "iftoolkit/matrix.hpp"

extern "C" void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b,
                       const int* ldb, int* info);

namespace {

using iftoolkit::MTXDET;
using iftoolkit::MTXINV;
using iftoolkit::MTXLUD;
using iftoolkit::MTXLUS;
using I32 = std::int32_t;

// A reproducible, well-conditioned test matrix (column-major), diagonally weighted but with pivoting
// needed in the first column.
std::vector<float> sample_matrix(int n) {
  std::vector<float> a(static_cast<std::size_t>(n * n));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) a[i + n * j] = static_cast<float>(((i * 7 + j * 3) % 11) - 5) / 4.0f;
  for (int i = 0; i < n; ++i) a[i + n * i] += (i == 0) ? 0.0f : 6.0f;
  a[0] = 0.0f;
  return a;
}

// The inverse by LAPACK in double precision: an oracle computed another way.
std::vector<double> lapack_inverse(const std::vector<float>& a, int n) {
  std::vector<double> m(a.begin(), a.end()), b(static_cast<std::size_t>(n * n), 0.0);
  for (int i = 0; i < n; ++i) b[i + n * i] = 1.0;
  std::vector<int> ipiv(static_cast<std::size_t>(n));
  int info = -1;
  dgesv_(&n, &n, m.data(), &n, ipiv.data(), b.data(), &n, &info);
  EXPECT_EQ(info, 0);
  return b;
}

double lapack_determinant(const std::vector<float>& a, int n) {
  std::vector<double> m(a.begin(), a.end()), b(static_cast<std::size_t>(n), 0.0);
  std::vector<int> ipiv(static_cast<std::size_t>(n));
  int info = -1, one = 1;
  dgesv_(&n, &one, m.data(), &n, ipiv.data(), b.data(), &n, &info);
  double d = 1.0;
  for (int i = 0; i < n; ++i) d *= (ipiv[i] != i + 1 ? -1.0 : 1.0) * m[i + n * i];
  return d;
}

TEST(SingleMatrices, InverseAndDeterminantAgreeWithLapack) {
  for (int n : {1, 2, 3, 4, 6}) {
    SCOPED_TRACE(n);
    const std::vector<float> a = n == 1 ? std::vector<float>{-2.5f} : sample_matrix(n);
    const std::vector<float> keep = a;
    std::vector<float> ainv(static_cast<std::size_t>(n * n), -9.0f), w(static_cast<std::size_t>(n * (n + 2)));
    std::vector<I32> ipvt(static_cast<std::size_t>(n));
    I32 ierr = 99;
    MTXINV(a, n, ainv, w, ipvt, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(a, keep);
    const std::vector<double> want = lapack_inverse(a, n);
    for (int k = 0; k < n * n; ++k) EXPECT_NEAR(ainv[k], want[k], 2e-6 * (1 + std::fabs(want[k]))) << k;

    float det = 0;
    MTXDET(a, n, w, ipvt, det);
    const double dwant = lapack_determinant(a, n);
    EXPECT_NEAR(det, dwant, 1e-5 * std::fabs(dwant));
    for (int k = 0; k < n; ++k) EXPECT_EQ(ipvt[k], k + 1);  // returned sorted
  }
}

TEST(SingleMatrices, PermutationMatrix) {
  // [[0, 1], [1, 0]]: the pivot moves, the determinant is -1, and the solution of A x = (3, 5) is stored
  // in permuted order.
  std::array<float, 4> a{0, 1, 1, 0};
  std::array<I32, 2> ipvt{};
  I32 ierr = 9;
  MTXLUD(a, ipvt, 2, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(ipvt, (std::array<I32, 2>{2, 1}));
  std::array<float, 2> x{}, b{3, 5};
  MTXLUS(a, ipvt, 2, x, b, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(x[1], 5.0f);  // X(IPVT(1)) = X(2): component 1
  EXPECT_EQ(x[0], 3.0f);
  EXPECT_EQ(b, (std::array<float, 2>{3, 5}));

  const std::array<float, 4> p{0, 1, 1, 0};
  std::array<float, 4> w{};
  float det = 0;
  MTXDET(p, 2, w, ipvt, det);
  EXPECT_EQ(det, -1.0f);
  EXPECT_EQ(ipvt, (std::array<I32, 2>{1, 2}));
}

TEST(SingleMatrices, SingularMatrix) {
  // [[2, 4], [1, 2]]: pivot 2 in column 1, then an exact zero pivot in column 2.
  const std::array<float, 4> a{2, 1, 4, 2};
  std::array<float, 4> lu = a, ainv{7, 7, 7, 7}, w4{};
  std::array<float, 8> w{};
  std::array<I32, 2> ipvt{};
  I32 ierr = 0;
  MTXLUD(lu, ipvt, 2, ierr);
  EXPECT_EQ(ierr, -2);
  MTXINV(a, 2, ainv, w, ipvt, ierr);
  EXPECT_EQ(ierr, -2);
  EXPECT_EQ(ainv, (std::array<float, 4>{7, 7, 7, 7}));  // no column finished
  float det = 5;
  MTXDET(a, 2, w4, ipvt, det);
  EXPECT_EQ(det, 0.0f);
}

TEST(SingleMatrices, PivotTiesAndStatuses) {
  // Column 1 = (1, -1, 1): equal magnitudes keep the first row.
  std::array<float, 9> a{1, -1, 1, 0, 2, 0, 0, 0, 3};
  std::array<I32, 3> ipvt{};
  I32 ierr = 0;
  MTXLUD(a, ipvt, 3, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(ipvt[0], 1);
  MTXLUD(a, ipvt, 0, ierr);
  EXPECT_EQ(ierr, -1);
  std::array<float, 1> x{}, b{1};
  MTXLUS(a, ipvt, 0, x, b, ierr);
  EXPECT_EQ(ierr, -1);
  std::array<float, 1> w{};
  MTXINV(a, 0, x, w, ipvt, ierr);
  EXPECT_EQ(ierr, -1);

  // A zero diagonal of U met by the solver: factors handed over by hand.
  const std::array<float, 4> u{1, 0, 0, 0}, a2_identity{1, 0, 0, 1};
  const std::array<I32, 2> id{1, 2};
  std::array<float, 2> xs{}, bs{1, 1};
  MTXLUS(u, id, 2, xs, bs, ierr);
  EXPECT_EQ(ierr, -2);

  // Pivot indexes outside 1..N would address rows that do not exist: refused, X untouched.
  for (const std::array<I32, 2>& bad : {std::array<I32, 2>{1, 3}, std::array<I32, 2>{0, 1}}) {
    std::array<float, 2> xb{7, 7};
    MTXLUS(a2_identity, bad, 2, xb, bs, ierr);
    EXPECT_EQ(ierr, -1);
    EXPECT_EQ(xb, (std::array<float, 2>{7, 7}));
  }
}

TEST(SingleMatrices, IdentityProductCopyExtract) {
  std::array<float, 6> id;
  id.fill(5);
  iftoolkit::MTXIDN(id, 2, 3);
  EXPECT_EQ(id, (std::array<float, 6>{1, 0, 0, 1, 0, 0}));

  // Product against a long-double sum, and R := 0 when K <= 0.
  const std::array<float, 6> a{1.5f, -2, 0.25f, 3, 7, -1};  // 2 x 3
  const std::array<float, 3> b{0.5f, 2, -4};                // 3 x 1
  std::array<float, 2> r{9, 9};
  iftoolkit::MTXMUL(a, b, r, 2, 3, 1);
  for (int i = 0; i < 2; ++i) {
    long double s = 0;
    for (int l = 0; l < 3; ++l) s += static_cast<long double>(a[i + 2 * l]) * b[l];
    EXPECT_EQ(r[i], static_cast<float>(s));
  }
  iftoolkit::MTXMUL(a, b, r, 2, 0, 1);
  EXPECT_EQ(r, (std::array<float, 2>{0, 0}));

  std::array<float, 6> c{};
  iftoolkit::MTXCOP(a, c, 2, 3);
  EXPECT_EQ(c, a);

  // The 3 x 3 block from row 4, column 4 of a 6 x 6 matrix; a block that does not fit leaves B alone.
  std::array<float, 36> big;
  for (int k = 0; k < 36; ++k) big[k] = static_cast<float>(k);
  std::array<float, 9> blk{};
  I32 ierr = 9;
  iftoolkit::MTXEXT(big, blk, 6, 6, 3, 3, 4, 4, ierr);
  EXPECT_EQ(ierr, 0);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(blk[(i - 1) + 3 * (j - 1)], big[(3 + i - 1) + 6 * (3 + j - 1)]);
  std::array<float, 9> untouched;
  untouched.fill(-1);
  struct Bad { const char* id; I32 nra, nca, nrb, ncb, irow, icol; };
  for (const Bad& c2 : {Bad{"row-overrun", 6, 6, 3, 3, 5, 1}, Bad{"col-overrun", 6, 6, 3, 3, 1, 5},
                        Bad{"zero-row", 6, 6, 3, 3, 0, 1}, Bad{"zero-dim", 6, 0, 3, 3, 1, 1}}) {
    SCOPED_TRACE(c2.id);
    std::array<float, 9> bb = untouched;
    iftoolkit::MTXEXT(big, bb, c2.nra, c2.nca, c2.nrb, c2.ncb, c2.irow, c2.icol, ierr);
    EXPECT_EQ(ierr, -1);
    EXPECT_EQ(bb, untouched);
  }
}

TEST(SingleMatrices, FillAndMachineConstants) {
  std::array<I32, 4> v{1, 2, 3, 4};
  iftoolkit::IFILL(3, 0, v);
  EXPECT_EQ(v, (std::array<I32, 4>{0, 0, 0, 4}));
  iftoolkit::IFILL(0, 7, v);
  EXPECT_EQ(v[0], 0);

  EXPECT_EQ(iftoolkit::RMACON(4), std::ldexp(1.0f, -23));
  EXPECT_EQ(iftoolkit::RMACON(2), std::ldexp(1.0f, 127));
  EXPECT_EQ(iftoolkit::RMACON(3), std::ldexp(1.0f, -24));
  EXPECT_EQ(iftoolkit::RMACON(1), std::nextafter(std::ldexp(1.0f, -126), 1.0f));
  EXPECT_EQ(std::bit_cast<std::uint32_t>(iftoolkit::RMACON(5)) + 2, std::bit_cast<std::uint32_t>(std::log10(2.0f)));
  EXPECT_EQ(iftoolkit::RMACON(0), 0.0f);
  EXPECT_EQ(iftoolkit::RMACON(6), 0.0f);
}

// ---- double precision ----

long double dot_ld(const double* a, int sa, const double* b, int sb, int n) {
  long double s = 0;
  for (int k = 0; k < n; ++k) s += static_cast<long double>(a[k * sa]) * b[k * sb];
  return s;
}

TEST(DoubleMatrices, KernelGroupingSkipsZeroGroups) {
  // N2 = 7 with X = (0, 1, 0, 0, 0, 0, 0): only the pair (2, 3) contributes. A NaN in a skipped column
  // shows whether a group was skipped (its product would turn Y into NaN).
  const double nan = std::nan("");
  std::array<double, 14> am{};  // 2 x 7
  for (int j = 0; j < 7; ++j) am[2 * j] = am[2 * j + 1] = nan;
  am[2 * 1] = 3;
  am[2 * 1 + 1] = 4;
  am[2 * 2] = am[2 * 2 + 1] = 100;  // column 3, coefficient 0, in the pair with column 2
  std::array<double, 7> x{0, 1, 0, 0, 0, 0, 0};
  std::array<double, 2> y{1, 1};
  iftoolkit::MTDAC1(2, y, 7, 2, x, am);
  EXPECT_EQ(y, (std::array<double, 2>{4, 5}));

  // A NaN coefficient is not zero: its group is applied.
  std::array<double, 1> one{nan}, amn{2}, y1{1};
  iftoolkit::MTDAC1(1, y1, 1, 1, one, amn);
  EXPECT_TRUE(std::isnan(y1[0]));
}

TEST(DoubleMatrices, KernelsAgainstLongDoubleSums) {
  for (int n2 : {1, 2, 3, 4, 5, 6, 7, 9}) {
    SCOPED_TRACE(n2);
    const int n1 = 3, ldm = 5;
    std::vector<double> am(static_cast<std::size_t>(ldm * n2)), x(static_cast<std::size_t>(n2));
    for (std::size_t k = 0; k < am.size(); ++k) am[k] = std::sin(1.0 + static_cast<double>(k));
    for (int j = 0; j < n2; ++j) x[j] = std::cos(2.0 + j);
    std::vector<double> y{0.5, -1, 2};
    iftoolkit::MTDAC1(n1, y, n2, ldm, x, am);
    for (int i = 0; i < n1; ++i)
      EXPECT_NEAR(y[i], (std::vector<double>{0.5, -1, 2}[i]) + (double)dot_ld(&am[i], ldm, x.data(), 1, n2), 1e-14);

    // Transposed: AM of N2 rows (LDM 5 >= N2 only when n2 <= 5; use LDM = N2 + 1).
    const int ld2 = n2 + 1;
    std::vector<double> amt(static_cast<std::size_t>(ld2 * n1));
    for (std::size_t k = 0; k < amt.size(); ++k) amt[k] = std::cos(0.3 * static_cast<double>(k));
    std::vector<double> y2{1, 2, 3};
    iftoolkit::MTDAC2(n1, y2, n2, ld2, x, amt);
    for (int i = 0; i < n1; ++i)
      EXPECT_NEAR(y2[i], (i + 1) + (double)dot_ld(&amt[ld2 * i], 1, x.data(), 1, n2), 1e-14);

    // Strided and subtracting: Y every 2nd word, X every 3rd word.
    std::vector<double> xs(static_cast<std::size_t>(3 * n2), 99.0);
    for (int j = 0; j < n2; ++j) xs[3 * j] = x[j];
    std::vector<double> y3{1, 77, 2, 77, 3};
    iftoolkit::MTDAC3(n1, 2, y3, n2, 3, xs, ld2, amt);
    for (int i = 0; i < n1; ++i)
      EXPECT_NEAR(y3[2 * i], (i + 1) - (double)dot_ld(&amt[ld2 * i], 1, x.data(), 1, n2), 1e-14);
    EXPECT_EQ(y3[1], 77);
    EXPECT_EQ(y3[3], 77);
  }
}

TEST(DoubleMatrices, ProductModes) {
  // 3 x 3 with leading dimension 4 for A and R.
  std::array<double, 12> a{}, r{};
  std::array<double, 9> b{};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      a[i + 4 * j] = 1 + i + 3 * j;
      b[i + 3 * j] = (i == j ? 2.0 : 0.5) - j;
    }
  auto ab = [&](int i, int j) { return (double)dot_ld(&a[i], 4, &b[3 * j], 1, 3); };

  r.fill(1);
  iftoolkit::MTDMUL(a, 4, 3, 3, b, 3, 3, r, 4, 1);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(r[i + 4 * j], ab(i, j));
  EXPECT_EQ(r[3], 1);  // the word between columns is not touched

  r.fill(1);
  iftoolkit::MTDMUL(a, 4, 3, 3, b, 3, 3, r, 4, 2);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(r[i + 4 * j], 1 + ab(i, j));

  for (int mode : {10, 20}) {
    SCOPED_TRACE(mode);
    r.fill(1);
    iftoolkit::MTDMUL(a, 4, 3, 3, b, 3, 3, r, 4, mode);
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        if (i < j) EXPECT_EQ(r[i + 4 * j], 1);  // above the diagonal: as it was
        else EXPECT_DOUBLE_EQ(r[i + 4 * j], (mode == 20 ? 1 : 0) + ab(i, j));
      }
  }
  for (int mode : {0, 3, -1, -10}) {
    r.fill(1);
    iftoolkit::MTDMUL(a, 4, 3, 3, b, 3, 3, r, 4, mode);
    for (double v : r) EXPECT_EQ(v, 1);
  }
}

TEST(DoubleMatrices, NegativeLeadingDimensionIsRefused) {
  // A negative leading dimension would address words before the arrays: the call is refused in every build
  // (nothing written) instead of reading or writing out of bounds.
  const std::array<double, 4> a{1, 2, 3, 4}, b{1, 0, 0, 1};
  const std::array<double, 4> keep{7, 7, 7, 7};
  std::array<double, 4> r = keep;
  iftoolkit::MTDMUL(a, -2, 2, 2, b, 2, 2, r, 2, 1);
  EXPECT_EQ(r, keep);
  iftoolkit::MTDMUL(a, 2, 2, 2, b, 2, 2, r, -2, 1);
  EXPECT_EQ(r, keep);
  std::array<double, 2> y{5, 5};
  const std::array<double, 2> x{1, 1};
  iftoolkit::MTDAC2(2, y, 2, -2, x, a);
  EXPECT_EQ(y, (std::array<double, 2>{5, 5}));
  std::array<double, 2> w{};
  iftoolkit::MTDTRP(a, -2, 2, 2, b, 2, w, r, 2, 1);
  EXPECT_EQ(r, keep);
  // With one column the leading dimension is never used.
  std::array<double, 2> r1{7, 7};
  iftoolkit::MTDMUL(a, 2, 2, 1, b, -5, 1, r1, -5, 1);
  EXPECT_EQ(r1, (std::array<double, 2>{1, 2}));
}

TEST(DoubleMatrices, TripleProduct) {
  // A = identity: R is B with its upper triangle replaced by the mirrored lower triangle.
  std::array<double, 9> id{1, 0, 0, 0, 1, 0, 0, 0, 1}, b{1, 2, 3, 4, 5, 6, 7, 8, 9}, r{}, w{};
  iftoolkit::MTDTRP(id, 3, 3, 3, b, 3, w, r, 3, 1);
  EXPECT_EQ(r, (std::array<double, 9>{1, 2, 3, 2, 5, 6, 3, 6, 9}));

  // A rectangular 3 x 2 against long-double sums for a symmetric B.
  const std::array<double, 6> a{0.5, -1, 2, 3, 0.25, -4};
  const std::array<double, 9> s{4, 1, -2, 1, 3, 0.5, -2, 0.5, 5};
  std::array<double, 4> r2{};
  iftoolkit::MTDTRP(a, 3, 3, 2, s, 3, w, r2, 2, 1);
  for (int j = 0; j < 2; ++j)
    for (int k = 0; k < 2; ++k) {
      long double v = 0;
      for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q) v += (long double)a[p + 3 * k] * s[p + 3 * q] * a[q + 3 * j];
      EXPECT_NEAR(r2[k + 2 * j], (double)v, 1e-13);
    }
  EXPECT_EQ(r2[1], r2[2]);

  std::array<double, 9> keep;
  keep.fill(-3);
  std::array<double, 9> r3 = keep;
  iftoolkit::MTDTRP(id, 3, 3, 3, b, 3, w, r3, 3, 2);
  EXPECT_EQ(r3, keep);
}

TEST(DoubleMatrices, IdentityCopyTransposeZero) {
  std::array<double, 6> id;
  id.fill(4);
  iftoolkit::MTDIDN(id, 3, 2);
  EXPECT_EQ(id, (std::array<double, 6>{1, 0, 0, 0, 1, 0}));

  std::array<double, 9> m{1, 2, 3, 4, 5, 6, 7, 8, 9};
  iftoolkit::MTDTRN(m, 3);
  EXPECT_EQ(m, (std::array<double, 9>{1, 4, 7, 2, 5, 8, 3, 6, 9}));
  std::array<double, 1> one{5};
  iftoolkit::MTDTRN(one, 1);
  EXPECT_EQ(one[0], 5);

  std::array<double, 9> c{};
  iftoolkit::MTDCOP(m, c, 3, 3);
  EXPECT_EQ(c, m);

  iftoolkit::MTDZER(m, 2, 3);
  EXPECT_EQ(m, (std::array<double, 9>{0, 0, 0, 0, 0, 0, 3, 6, 9}));
  iftoolkit::MTDZER(c, 0, 3);
  EXPECT_EQ(c[0], 1);
}

}  // namespace

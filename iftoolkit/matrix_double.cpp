// iftoolkit/matrix_double.cpp: the double-precision matrix routines (MTD*). Products are built on three
// column kernels that take the coefficients singly, as a pair, then in fours, and skip a group whose
// coefficients are all zero, which makes products with sparse transformation and elasticity matrices cheap.
#include <cstdint>

#include "iftoolkit/matrix.hpp"
#include "iftoolkit/matrix_capacity.hpp"

namespace iftoolkit {

namespace {

inline std::size_t at(std::int64_t i, std::int64_t j, std::int64_t ld) {
  return static_cast<std::size_t>((i - 1) + ld * (j - 1));
}

// The grouping of the kernels: for N2 coefficients x(1..N2), first x(1) alone when N2 is odd, then the pair
// r-1, r when r = N2 mod 4 is at least 2, then fours from r + 1 on. APPLY(j, n) adds the group of the n
// columns from j; a group whose coefficients all compare equal to 0.0 is skipped (a NaN is not zero).
template <class Coef, class Apply>
void in_groups(std::int32_t N2, Coef x, Apply apply) {
  auto all_zero = [&](std::int32_t j, std::int32_t n) {
    for (std::int32_t c = j; c < j + n; ++c)
      if (!(x(c) == 0.0)) return false;
    return true;
  };
  if (N2 % 2 == 1 && !all_zero(1, 1)) apply(1, 1);
  const std::int32_t r = N2 % 4;
  if (r >= 2 && !all_zero(r - 1, 2)) apply(r - 1, 2);
  for (std::int32_t j = r + 1; j + 3 <= N2; j += 4)
    if (!all_zero(j, 4)) apply(j, 4);
}

// The kernel family: Y(i) := Y(i) + sum over j of X(j) AM(i, j) (AM(j, i) when TRANSPOSED; subtracted
// when SUBTRACT), element i of Y at Y(1 + (i-1) INCY), element j of X at X(1 + (j-1) INCX); the terms are
// added in column order, group by group.
void column_kernel(std::int32_t N1, std::span<double> Y, std::int32_t INCY, std::int32_t N2,
                   std::span<const double> X, std::int32_t INCX, std::int32_t LDM, std::span<const double> AM,
                   bool transposed, bool subtract) {
  if (N1 <= 0 || N2 <= 0) return;
  if (INCY < 1 || INCX < 1 || !holds(Y, words(1, N1, INCY)) || !holds(X, words(1, N2, INCX)) ||
      !holds(AM, transposed ? words(N2, N1, LDM) : words(N1, N2, LDM)))
    return;
  auto x = [&](std::int32_t j) { return X[static_cast<std::size_t>((j - 1) * INCX)]; };
  in_groups(N2, x, [&](std::int32_t j, std::int32_t n) {
    for (std::int32_t i = 1; i <= N1; ++i) {
      double& y = Y[static_cast<std::size_t>((i - 1) * INCY)];
      double v = y;
      for (std::int32_t c = j; c < j + n; ++c) {
        const double a = transposed ? AM[at(c, i, LDM)] : AM[at(i, c, LDM)];
        if (subtract) v = v - x(c) * a;
        else v = v + x(c) * a;
      }
      y = v;
    }
  });
}

}  // namespace

void MTDIDN(std::span<double> A, std::int32_t N, std::int32_t M) {
  if (N <= 0 || M <= 0 || !holds(A, words(N, M))) return;
  for (std::int32_t j = 1; j <= M; ++j)
    for (std::int32_t i = 1; i <= N; ++i) A[at(i, j, N)] = (i == j) ? 1.0 : 0.0;
}

void MTDCOP(std::span<const double> A, std::span<double> B, std::int32_t N, std::int32_t M) {
  const std::int64_t n = words(N, M);
  if (n == 0 || !holds(A, n) || !holds(B, n)) return;
  for (std::int64_t k = 0; k < n; ++k) B[static_cast<std::size_t>(k)] = A[static_cast<std::size_t>(k)];
}

void MTDTRN(std::span<double> A, std::int32_t N) {
  if (N < 2 || !holds(A, words(N, N))) return;
  for (std::int32_t c = 2; c <= N; ++c)
    for (std::int32_t r = 1; r <= c - 1; ++r) std::swap(A[at(c, r, N)], A[at(r, c, N)]);
}

void MTDZER(std::span<double> A, std::int32_t M, std::int32_t N) {
  const std::int64_t n = words(M, N);
  if (n == 0 || !holds(A, n)) return;
  for (std::int64_t k = 0; k < n; ++k) A[static_cast<std::size_t>(k)] = 0.0;
}

void MTDAC1(std::int32_t N1, std::span<double> Y, std::int32_t N2, std::int32_t LDM,
            std::span<const double> X, std::span<const double> AM) {
  column_kernel(N1, Y, 1, N2, X, 1, LDM, AM, false, false);
}

void MTDAC2(std::int32_t N1, std::span<double> Y, std::int32_t N2, std::int32_t LDM,
            std::span<const double> X, std::span<const double> AM) {
  column_kernel(N1, Y, 1, N2, X, 1, LDM, AM, true, false);
}

void MTDAC3(std::int32_t N1, std::int32_t INCY, std::span<double> Y, std::int32_t N2, std::int32_t INCX,
            std::span<const double> X, std::int32_t LDM, std::span<const double> AM) {
  column_kernel(N1, Y, INCY, N2, X, INCX, LDM, AM, true, true);
}

void MTDMUL(std::span<const double> A, std::int32_t LDA, std::int32_t M, std::int32_t K,
            std::span<const double> B, std::int32_t LDB, std::int32_t N, std::span<double> R,
            std::int32_t LDR, std::int32_t MODE) {
  if (MODE != 1 && MODE != 2 && MODE != 10 && MODE != 20) return;
  if (M <= 0 || N <= 0 || !holds(R, words(M, N, LDR))) return;
  if (K > 0 && (!holds(A, words(M, K, LDA)) || !holds(B, words(K, N, LDB)))) return;
  const bool lower = (MODE == 10 || MODE == 20);
  const bool clear = (MODE == 1 || MODE == 10);
  for (std::int32_t j = 1; j <= N; ++j) {
    const std::int32_t first = lower ? j : 1;     // first row of the column that is formed
    if (first > M) continue;
    std::span<double> col = R.subspan(at(first, j, LDR));
    if (clear)
      for (std::int32_t i = 0; i <= M - first; ++i) col[static_cast<std::size_t>(i)] = 0.0;
    if (K <= 0) continue;
    MTDAC1(M - first + 1, col, K, LDA, B.subspan(at(1, j, LDB)), A.subspan(at(first, 1, LDA)));
  }
}

void MTDTRP(std::span<const double> A, std::int32_t LDA, std::int32_t M, std::int32_t N,
            std::span<const double> B, std::int32_t LDB, std::span<double> W, std::span<double> R,
            std::int32_t LDR, std::int32_t MODE) {
  if (MODE != 1 || M <= 0 || N <= 0) return;
  if (!holds(A, words(M, N, LDA)) || !holds(B, words(M, M, LDB)) || !holds(W, M) ||
      !holds(R, words(N, N, LDR)))
    return;
  for (std::int32_t j = 1; j <= N; ++j) {
    for (std::int32_t k = j; k <= N; ++k) R[at(k, j, LDR)] = 0.0;
    for (std::int32_t k = 0; k < M; ++k) W[static_cast<std::size_t>(k)] = 0.0;
    const std::span<const double> aj = A.subspan(at(1, j, LDA));
    MTDAC1(M, W, M, LDB, aj, B);
    MTDAC2(N - j + 1, R.subspan(at(j, j, LDR)), M, LDA, W, aj);
    for (std::int32_t k = j + 1; k <= N; ++k) R[at(j, k, LDR)] = R[at(k, j, LDR)];
  }
}

}  // namespace iftoolkit

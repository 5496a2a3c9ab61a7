// iftoolkit/matrix_single.cpp: the single-precision matrix routines (MTX*), the integer fill and the
// machine-constant table. The inverse and the determinant go through MTXLUD/MTXLUS, a row-pivoting
// elimination that leaves the rows in place, so results round the way the toolkit's callers expect.
#include <bit>
#include <cmath>
#include <cstdint>

#include "iftoolkit/matrix.hpp"
#include "iftoolkit/matrix_capacity.hpp"

namespace iftoolkit {

namespace {

// Element (i, j), both 1-based, of a column-major matrix with N rows.
inline std::size_t at(std::int32_t i, std::int32_t j, std::int32_t n) {
  // Both factors are widened before the multiplication, so a large matrix does not overflow 32
  // bits. With n = 4, element (2, 3) is at 1 + 4 * 2 = 9. Nothing is range-checked here: callers
  // test the span first.
  return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(n) * static_cast<std::size_t>(j - 1);
}

}  // namespace

void MTXIDN(std::span<float> A, std::int32_t N, std::int32_t M) {
  if (N <= 0 || M <= 0 || !holds(A, words(N, M))) return;
  for (std::int32_t j = 1; j <= M; ++j)
    for (std::int32_t i = 1; i <= N; ++i) A[at(i, j, N)] = (i == j) ? 1.0f : 0.0f;
}

void MTXMUL(std::span<const float> A, std::span<const float> B, std::span<float> R, std::int32_t N,
            std::int32_t K, std::int32_t M) {
  // R must not overlap A or B, because each element of R is stored while later ones still have to
  // be formed from A and B.
  if (N <= 0 || M <= 0 || !holds(R, words(N, M))) return;
  if (K > 0 && (!holds(A, words(N, K)) || !holds(B, words(K, M)))) return;
  for (std::int32_t j = 1; j <= M; ++j)
    for (std::int32_t i = 1; i <= N; ++i) {
      float s = 0.0f;
      // With K <= 0 this loop does not run and R is filled with zeros, which is why A and B are
      // only checked for K > 0.
      for (std::int32_t l = 1; l <= K; ++l) s += A[at(i, l, N)] * B[at(l, j, K)];
      R[at(i, j, N)] = s;
    }
}

void MTXCOP(std::span<const float> A, std::span<float> B, std::int32_t N, std::int32_t M) {
  if (N <= 0 || M <= 0) return;
  const std::int64_t n = words(N, M);
  if (!holds(A, n) || !holds(B, n)) return;
  for (std::int64_t k = 0; k < n; ++k) B[static_cast<std::size_t>(k)] = A[static_cast<std::size_t>(k)];
}

// On success IPVT(k) names the stored row that served as k-th pivot. Row IPVT(i) holds the upper
// factor from column i on and the multipliers before it; the unit diagonal of the lower factor is
// not stored. After IERR = -2, A is left partly eliminated.
void MTXLUD(std::span<float> A, std::span<std::int32_t> IPVT, std::int32_t N, std::int32_t& IERR) {
  if (N <= 0) { IERR = -1; return; }
  if (!holds(A, words(N, N)) || !holds(IPVT, N)) { IERR = -1; return; }
  auto a = [&](std::int32_t i, std::int32_t j) -> float& { return A[at(i, j, N)]; };
  auto pv = [&](std::int32_t k) -> std::int32_t& { return IPVT[static_cast<std::size_t>(k - 1)]; };
  for (std::int32_t k = 1; k <= N; ++k) pv(k) = k;
  for (std::int32_t i = 1; i <= N; ++i) {
    std::int32_t k = i;                           // first candidate of strictly largest magnitude
    float big = std::fabs(a(pv(i), i));
    for (std::int32_t c = i + 1; c <= N; ++c) {
      const float v = std::fabs(a(pv(c), i));
      // The strict comparison keeps the earliest candidate on a tie, which fixes the pivot order
      // and with it the rounding.
      if (v > big) { big = v; k = c; }
    }
    // Only the indices change places, so every later access to a row must go through pv.
    std::swap(pv(i), pv(k));
    const float p = a(pv(i), i);
    if (p == 0.0f) { IERR = -2; return; }        // a NaN pivot is not zero
    for (std::int32_t r = i + 1; r <= N; ++r) {
      const std::int32_t s = pv(r);
      const float t = a(s, i) / p;
      // The multiplier takes the place of the element it eliminates, where MTXLUS finds it. For
      // rows (1, 2) and (3, 4) the pivot is row 2, t = 1/3 is stored in row 1, and a(1, 2) becomes
      // 2 - 4/3 = 2/3.
      a(s, i) = t;
      for (std::int32_t j = i + 1; j <= N; ++j) a(s, j) = a(s, j) - a(pv(i), j) * t;
    }
  }
  IERR = 0;
}

// Takes A and IPVT as MTXLUD leaves them. Unknown i is returned in X(IPVT(i)), not in X(i), so the
// caller has to reorder the result.
void MTXLUS(std::span<const float> A, std::span<const std::int32_t> IPVT, std::int32_t N,
            std::span<float> X, std::span<const float> B, std::int32_t& IERR) {
  if (N < 1) { IERR = -1; return; }
  if (!holds(A, words(N, N)) || !holds(IPVT, N) || !holds(X, N) || !holds(B, N)) { IERR = -1; return; }
  // A pivot index outside 1..N would address rows that do not exist.
  for (std::int32_t k = 0; k < N; ++k)
    if (IPVT[static_cast<std::size_t>(k)] < 1 || IPVT[static_cast<std::size_t>(k)] > N) { IERR = -1; return; }
  auto a = [&](std::int32_t i, std::int32_t j) { return A[at(i, j, N)]; };
  auto pv = [&](std::int32_t k) { return IPVT[static_cast<std::size_t>(k - 1)]; };
  auto x = [&](std::int32_t k) -> float& { return X[static_cast<std::size_t>(k - 1)]; };
  // Forward substitution in pivot order; there is no division because the lower factor has a unit
  // diagonal.
  for (std::int32_t i = 1; i <= N; ++i) {
    const std::int32_t v = pv(i);
    float g = B[static_cast<std::size_t>(v - 1)];
    for (std::int32_t j = 1; j < i; ++j) g -= a(v, j) * x(pv(j));
    x(v) = g;
  }
  // Back substitution runs from the last pivot up, since each unknown needs those after it. X
  // already holds intermediate values if a zero diagonal ends it early.
  for (std::int32_t i = N; i >= 1; --i) {
    const std::int32_t v = pv(i);
    float g = x(v);
    for (std::int32_t j = i + 1; j <= N; ++j) g -= a(v, j) * x(pv(j));
    if (a(v, i) == 0.0f) { IERR = -2; return; }
    x(v) = g / a(v, i);
  }
  IERR = 0;
}

void MTXINV(std::span<const float> A, std::int32_t N, std::span<float> AINV, std::span<float> W,
            std::span<std::int32_t> IPVT, std::int32_t& IERR) {
  IERR = 0;
  if (N <= 0) { IERR = -1; return; }
  // W takes the factored copy plus two columns, the solution and the unit vector: 9 + 3 + 3 = 15
  // words for N = 3.
  if (!holds(A, words(N, N)) || !holds(AINV, words(N, N)) || !holds(W, words(N, N + 2)) ||
      !holds(IPVT, N)) {
    IERR = -1;
    return;
  }
  const std::size_t n = static_cast<std::size_t>(N);
  MTXCOP(A, W, N, N);
  std::span<float> lu = W.first(n * n);
  MTXLUD(lu, IPVT, N, IERR);
  if (IERR != 0) return;
  std::span<float> x = W.subspan(n * n, n);      // column N + 1
  std::span<float> e = W.subspan(n * (n + 1), n);  // column N + 2
  for (std::int32_t c = 1; c <= N; ++c) {
    for (std::size_t k = 0; k < n; ++k) e[k] = 0.0f;
    e[static_cast<std::size_t>(c - 1)] = 1.0f;
    MTXLUS(lu, IPVT, N, x, e, IERR);
    if (IERR != 0) return;
    // Undoes the row order of MTXLUS: component k of the solution sits at the k-th pivot row.
    for (std::int32_t k = 1; k <= N; ++k)
      AINV[at(k, c, N)] = x[static_cast<std::size_t>(IPVT[static_cast<std::size_t>(k - 1)] - 1)];
  }
}

void MTXEXT(std::span<const float> A, std::span<float> B, std::int32_t NRA, std::int32_t NCA,
            std::int32_t NRB, std::int32_t NCB, std::int32_t IROW, std::int32_t ICOL, std::int32_t& IERR) {
  // The sums are formed in 64 bits so that large arguments cannot wrap past the test. With NRA = 5
  // and NRB = 2, IROW = 4 ends at row 5 and is accepted, while IROW = 5 is refused.
  if (NRA < 1 || NCA < 1 || NRB < 1 || NCB < 1 || IROW < 1 || ICOL < 1 ||
      static_cast<std::int64_t>(IROW) + NRB - 1 > NRA || static_cast<std::int64_t>(ICOL) + NCB - 1 > NCA) {
    IERR = -1;
    return;
  }
  if (!holds(A, words(NRA, NCA)) || !holds(B, words(NRB, NCB))) { IERR = -1; return; }
  for (std::int32_t j = 1; j <= NCB; ++j)
    for (std::int32_t i = 1; i <= NRB; ++i) B[at(i, j, NRB)] = A[at(IROW + i - 1, ICOL + j - 1, NRA)];
  IERR = 0;
}

void MTXDET(std::span<const float> A, std::int32_t N, std::span<float> W, std::span<std::int32_t> IPVT,
            float& DET) {
  std::int32_t ierr = 0;
  // There is no status argument, so refused input and a zero pivot both give 0. A short IPVT is
  // caught by MTXLUD and ends the same way.
  if (N <= 0 || !holds(A, words(N, N)) || !holds(W, words(N, N))) { DET = 0.0f; return; }
  MTXCOP(A, W, N, N);
  MTXLUD(W, IPVT, N, ierr);
  if (ierr != 0) { DET = 0.0f; return; }
  auto pv = [&](std::int32_t k) -> std::int32_t& { return IPVT[static_cast<std::size_t>(k - 1)]; };
  float d = 1.0f;
  for (std::int32_t k = 1; k <= N; ++k) d *= W[at(pv(k), k, N)];
  float s = 1.0f;                                // parity of the pivot vector, sorting it on the way
  for (std::int32_t i = 1; i <= N - 1; ++i) {
    if (pv(i) == i) continue;
    // The last position needs no test: i is in the vector and not before j = N, so it must be
    // there.
    std::int32_t j = i + 1;
    while (j < N && pv(j) != i) ++j;
    // One exchange puts i in its place and flips the sign. Pivots (2, 3, 1) become (1, 3, 2), then
    // (1, 2, 3): two exchanges, sign +1. IPVT ends up sorted, so it no longer fits the factors in
    // W for a later MTXLUS.
    pv(j) = pv(i);
    pv(i) = i;
    s = -s;
  }
  DET = d * s;
}

void IFILL(std::int32_t N, std::int32_t IVALUE, std::span<std::int32_t> IARRAY) {
  if (N <= 0 || !holds(IARRAY, N)) return;
  for (std::int32_t k = 0; k < N; ++k) IARRAY[static_cast<std::size_t>(k)] = IVALUE;
}

float RMACON(std::int32_t I) {
  // Bit patterns exact: entry 1 is 2^-126 plus one unit in the last place, entry 2 is 2^127, entry 5 is
  // log10(2) two units below its nearest single-precision value.
  static constexpr std::uint32_t bits[5] = {0x00800001u, 0x7F000000u, 0x33800000u, 0x34000000u, 0x3E9A2099u};
  if (I < 1 || I > 5) return 0.0f;
  return std::bit_cast<float>(bits[I - 1]);
}

}  // namespace iftoolkit

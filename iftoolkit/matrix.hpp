// iftoolkit/matrix.hpp: the toolkit's small dense-matrix routines. MTX* work on 4-byte reals, MTD* on
// 8-byte reals; matrices are stored by columns. The single-precision routines and MTDIDN, MTDCOP, MTDTRN,
// MTDZER take the row count as leading dimension; MTDMUL, MTDTRP and the column kernels take explicit
// leading dimensions. Nothing is allocated, printed or kept between calls.
//
// Arrays are the caller's spans. A span too short for the dimensions passed, or a negative leading
// dimension, is refused in every build: the routine then writes nothing (a routine with a status returns
// -1).
#pragma once

#include <cstdint>
#include <span>

namespace iftoolkit {

// ---- single precision -----------------------------------------------------------------------------

/// A (N x M) := identity (ones on the diagonal up to min(N, M)); nothing when N <= 0 or M <= 0.
void MTXIDN(std::span<float> A, std::int32_t N, std::int32_t M);
/// R (N x M) := A (N x K) . B (K x M), sums in single precision; R := 0 when K <= 0; nothing when N <= 0
/// or M <= 0. R must not share storage with A or B.
void MTXMUL(std::span<const float> A, std::span<const float> B, std::span<float> R, std::int32_t N,
            std::int32_t K, std::int32_t M);
/// B (N x M) := A (N x M).
void MTXCOP(std::span<const float> A, std::span<float> B, std::int32_t N, std::int32_t M);
/// AINV (N x N) := inverse of A by MTXLUD/MTXLUS; A unchanged. W: N*(N+2) words of work, IPVT: N.
/// IERR 0, -1 (N <= 0), -2 (singular: a zero pivot). After a failure AINV holds the finished columns.
void MTXINV(std::span<const float> A, std::int32_t N, std::span<float> AINV, std::span<float> W,
            std::span<std::int32_t> IPVT, std::int32_t& IERR);
/// B (NRB x NCB) := block of A (NRA x NCA) from 1-based row IROW, column ICOL. IERR 0, or -1 when a
/// dimension or position is below 1 or the block does not fit (B untouched).
void MTXEXT(std::span<const float> A, std::span<float> B, std::int32_t NRA, std::int32_t NCA,
            std::int32_t NRB, std::int32_t NCB, std::int32_t IROW, std::int32_t ICOL, std::int32_t& IERR);
/// DET := determinant of A (N x N); W (N*N) and IPVT (N) are work. DET = 0 when the decomposition fails.
/// IPVT comes back sorted.
void MTXDET(std::span<const float> A, std::int32_t N, std::span<float> W, std::span<std::int32_t> IPVT,
            float& DET);
/// LU decomposition of A (N x N) in place with row pivoting; rows are not moved: IPVT(k) is the storage
/// row of permuted row k. IERR 0, -1 (N <= 0), -2 (zero pivot; factors left as they are).
void MTXLUD(std::span<float> A, std::span<std::int32_t> IPVT, std::int32_t N, std::int32_t& IERR);
/// Solves A.x = B with the factors of MTXLUD. Component i of x is stored in X(IPVT(i)). B unchanged.
/// IERR 0, -1 (N < 1, or a pivot index outside 1..N: X untouched), -2 (zero diagonal element of U).
void MTXLUS(std::span<const float> A, std::span<const std::int32_t> IPVT, std::int32_t N,
            std::span<float> X, std::span<const float> B, std::int32_t& IERR);
/// IARRAY(1..N) := IVALUE; nothing when N <= 0.
void IFILL(std::int32_t N, std::int32_t IVALUE, std::span<std::int32_t> IARRAY);
/// Entry I (1..5) of the single-precision machine-constant table; I = 4 gives 2^-23. Any other I is not
/// in the table and gives 0.0.
float RMACON(std::int32_t I);

// ---- double precision -----------------------------------------------------------------------------

/// A (N x M) := identity; nothing when N <= 0 or M <= 0.
void MTDIDN(std::span<double> A, std::int32_t N, std::int32_t M);
/// B (N x M) := A (N x M).
void MTDCOP(std::span<const double> A, std::span<double> B, std::int32_t N, std::int32_t M);
/// A (N x N) := transpose of A, in place; nothing when N < 2.
void MTDTRN(std::span<double> A, std::int32_t N);
/// The M*N words of A := 0.0; nothing when M <= 0 or N <= 0.
void MTDZER(std::span<double> A, std::int32_t M, std::int32_t N);
/// Product of A (M x K, leading dimension LDA) and B (K x N, LDB) into R (M x N, LDR), column by column:
/// MODE 1 R := A.B; 2 R := R + A.B; 10 the lower triangle with the diagonal of A.B into a cleared lower
/// triangle of R; 20 that lower triangle added to R. Any other MODE: nothing.
void MTDMUL(std::span<const double> A, std::int32_t LDA, std::int32_t M, std::int32_t K,
            std::span<const double> B, std::int32_t LDB, std::int32_t N, std::span<double> R,
            std::int32_t LDR, std::int32_t MODE);
/// MODE 1: R (N x N, LDR) := A^T . B . A with A (M x N, LDA), B (M x M, LDB) and W work of M words;
/// the lower triangle is computed and mirrored. Any other MODE: nothing.
void MTDTRP(std::span<const double> A, std::int32_t LDA, std::int32_t M, std::int32_t N,
            std::span<const double> B, std::int32_t LDB, std::span<double> W, std::span<double> R,
            std::int32_t LDR, std::int32_t MODE);
/// Y(1..N1) := Y + AM.X, AM of N1 rows and N2 columns (leading dimension LDM).
void MTDAC1(std::int32_t N1, std::span<double> Y, std::int32_t N2, std::int32_t LDM,
            std::span<const double> X, std::span<const double> AM);
/// Y(1..N1) := Y + AM^T.X, AM of N2 rows and N1 columns (leading dimension LDM).
void MTDAC2(std::int32_t N1, std::span<double> Y, std::int32_t N2, std::int32_t LDM,
            std::span<const double> X, std::span<const double> AM);
/// Y := Y - AM^T.X with strides: element i of Y is Y(1 + (i-1)*INCY), element j of X is X(1 + (j-1)*INCX);
/// AM of N2 rows and N1 columns. Strides are at least 1.
void MTDAC3(std::int32_t N1, std::int32_t INCY, std::span<double> Y, std::int32_t N2, std::int32_t INCX,
            std::span<const double> X, std::int32_t LDM, std::span<const double> AM);

}  // namespace iftoolkit

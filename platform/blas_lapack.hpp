// platform/blas_lapack.hpp: the BLAS and LAPACK routines the system calls, through their Fortran interface
// (arguments by address, column-major arrays, hidden string lengths last).
#pragma once

#include <cstddef>

extern "C" {
void dposv_(const char* uplo, const int* n, const int* nrhs, double* a, const int* lda, double* b,
            const int* ldb, int* info, std::size_t uplo_len);
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
            const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
            const double* beta, double* c, const int* ldc, std::size_t transa_len, std::size_t transb_len);
void slascl_(const char* type, const int* kl, const int* ku, const float* cfrom, const float* cto,
             const int* m, const int* n, float* a, const int* lda, int* info, std::size_t type_len);
}

// The build links every library and BLAS/LAPACK.
#include <gtest/gtest.h>

#include "platform/blas_lapack.hpp"

TEST(Build, LapackSolvesASmallSystem) {
  double a[4] = {4, 1, 1, 3};  // symmetric positive definite, column-major
  double b[2] = {1, 2};
  const int n = 2, nrhs = 1;
  int info = -1;
  dposv_("U", &n, &nrhs, a, &n, b, &n, &info, 1);
  ASSERT_EQ(info, 0);
  EXPECT_NEAR(b[0], 1.0 / 11.0, 1e-15);
  EXPECT_NEAR(b[1], 7.0 / 11.0, 1e-15);
}

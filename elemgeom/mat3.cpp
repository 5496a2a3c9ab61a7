// elemgeom/mat3.cpp: determinant and cofactor matrix of 4 x 4 systems.
#include "elemgeom/mat3.hpp"

namespace elemgeom {

namespace {

double el4(const M4& a, int i, int j) { return a[static_cast<std::size_t>((i - 1) + 4 * (j - 1))]; }

// Cofactor (i, j) of a 4 x 4 matrix: the signed determinant of the 3 x 3 minor without row i, column j.
double cofactor4(const M4& a, int i, int j) {
  M3 m{};
  int r = 0;
  for (int ii = 1; ii <= 4; ++ii) {
    if (ii == i) continue;
    ++r;
    int c = 0;
    for (int jj = 1; jj <= 4; ++jj) {
      if (jj == j) continue;
      ++c;
      at(m, r, c) = el4(a, ii, jj);
    }
  }
  const double d = det3(m);
  return ((i + j) % 2 == 0) ? d : -d;
}

}  // namespace

double det4(const M4& a) {
  double d = 0;
  for (int j = 1; j <= 4; ++j) d += el4(a, 1, j) * cofactor4(a, 1, j);
  return d;
}

M4 adjugate4(const M4& a) {
  M4 r{};
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) r[static_cast<std::size_t>((j - 1) + 4 * (i - 1))] = cofactor4(a, i, j);
  return r;
}

}  // namespace elemgeom

// elemgeom/mat3.hpp: determinants and inverses by cofactors for the 3 x 3 and 4 x 4 systems of the
// library (internal). Matrices are column-major arrays; element (i, j), 1-based, is a[(i-1) + n*(j-1)].
#pragma once

#include <array>
#include <cstddef>

namespace elemgeom {

using M3 = std::array<double, 9>;
using M4 = std::array<double, 16>;

inline double& at(M3& a, int i, int j) { return a[static_cast<std::size_t>((i - 1) + 3 * (j - 1))]; }
inline double at(const M3& a, int i, int j) { return a[static_cast<std::size_t>((i - 1) + 3 * (j - 1))]; }

/// a11 (a22 a33 - a23 a32) + a12 (a23 a31 - a21 a33) + a13 (a21 a32 - a22 a31).
inline double det3(const M3& a) {
  return at(a, 1, 1) * (at(a, 2, 2) * at(a, 3, 3) - at(a, 2, 3) * at(a, 3, 2)) +
         at(a, 1, 2) * (at(a, 2, 3) * at(a, 3, 1) - at(a, 2, 1) * at(a, 3, 3)) +
         at(a, 1, 3) * (at(a, 2, 1) * at(a, 3, 2) - at(a, 2, 2) * at(a, 3, 1));
}

/// The transposed cofactor matrix: adj(i, j) = cofactor(j, i), so that a^-1 = adj / det.
inline M3 adjugate3(const M3& a) {
  M3 r{};
  // cofactor (i, j) goes to (j, i)
  at(r, 1, 1) = at(a, 2, 2) * at(a, 3, 3) - at(a, 2, 3) * at(a, 3, 2);
  at(r, 2, 1) = at(a, 2, 3) * at(a, 3, 1) - at(a, 2, 1) * at(a, 3, 3);
  at(r, 3, 1) = at(a, 2, 1) * at(a, 3, 2) - at(a, 2, 2) * at(a, 3, 1);
  at(r, 1, 2) = at(a, 1, 3) * at(a, 3, 2) - at(a, 1, 2) * at(a, 3, 3);
  at(r, 2, 2) = at(a, 1, 1) * at(a, 3, 3) - at(a, 1, 3) * at(a, 3, 1);
  at(r, 3, 2) = at(a, 1, 2) * at(a, 3, 1) - at(a, 1, 1) * at(a, 3, 2);
  at(r, 1, 3) = at(a, 1, 2) * at(a, 2, 3) - at(a, 1, 3) * at(a, 2, 2);
  at(r, 2, 3) = at(a, 1, 3) * at(a, 2, 1) - at(a, 1, 1) * at(a, 2, 3);
  at(r, 3, 3) = at(a, 1, 1) * at(a, 2, 2) - at(a, 1, 2) * at(a, 2, 1);
  return r;
}

/// Determinant of a 4 x 4 matrix by cofactors along its first row.
double det4(const M4& a);
/// The transposed cofactor matrix of a 4 x 4 matrix.
M4 adjugate4(const M4& a);

}  // namespace elemgeom

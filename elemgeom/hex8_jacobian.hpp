// elemgeom/hex8_jacobian.hpp: the 8-node hexahedron's Jacobian in closed form from its twelve edge
// differences (internal): LHJA30's computation, and the condensation's, which takes the edges once per
// element for the Jacobian at many points.
#pragma once

#include <algorithm>
#include <cstddef>

#include "elemgeom/mat3.hpp"

namespace elemgeom {

// Per coordinate x1-x2, x3-x4, x5-x6, x7-x8 (d/dxi), x2-x3, x1-x4, x6-x7, x5-x8 (d/det), x1-x5, x2-x6,
// x3-x7, x4-x8 (d/dze).
struct Hex8Edges {
  double d[3][12];
  Hex8Edges(const double* XG, const double* YG, const double* ZG) {
    const double* xyz[3] = {XG, YG, ZG};
    for (std::size_t c = 0; c < 3; ++c) {
      const double* v = xyz[c];
      const double x1 = v[0], x2 = v[1], x3 = v[2], x4 = v[3], x5 = v[4], x6 = v[5], x7 = v[6], x8 = v[7];
      const double e[12] = {x1 - x2, x3 - x4, x5 - x6, x7 - x8, x2 - x3, x1 - x4,
                            x6 - x7, x5 - x8, x1 - x5, x2 - x6, x3 - x7, x4 - x8};
      std::copy_n(e, 12, d[c]);
    }
  }
  /// The Jacobian at (XI, ET, ZE).
  M3 jacobian(double xi, double et, double ze) const {
    M3 aj{};
    for (int c = 0; c < 3; ++c) {
      const double* e = d[c];
      at(aj, 1, c + 1) = ((e[0] * (1 + et) - e[1] * (1 - et)) * (1 - ze) + (e[2] * (1 + et) - e[3] * (1 - et)) * (1 + ze)) / 8;
      at(aj, 2, c + 1) = ((e[4] * (1 - xi) + e[5] * (1 + xi)) * (1 - ze) + (e[6] * (1 - xi) + e[7] * (1 + xi)) * (1 + ze)) / 8;
      at(aj, 3, c + 1) = -((e[8] * (1 + xi) + e[9] * (1 - xi)) * (1 + et) + (e[10] * (1 - xi) + e[11] * (1 + xi)) * (1 - et)) / 8;
    }
    return aj;
  }
  /// LHJA30 with IOPT 1: the determinant DETJ and AJINV, the inverse when it is positive, else zero.
  void inverse(double xi, double et, double ze, M3& ajinv, double& detj) const {
    const M3 aj = jacobian(xi, et, ze);
    const double det = det3(aj);
    detj = det;
    ajinv = M3{};
    if (det > 0) {
      const M3 adj = adjugate3(aj);
      const double rdet = 1.0 / det;
      for (std::size_t k = 0; k < 9; ++k) ajinv[k] = adj[k] * rdet;
    }
  }
};

}  // namespace elemgeom

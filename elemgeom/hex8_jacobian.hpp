// elemgeom/hex8_jacobian.hpp: the 8-node hexahedron's Jacobian in closed form from its twelve edge
// differences (internal): LHJA30's computation, and the condensation's, which takes the edges once per
// element for the Jacobian at many points.
#pragma once

#include <cstddef>

#include "elemgeom/geometries.hpp"
#include "elemgeom/mat3.hpp"

namespace elemgeom {

// Per coordinate x1-x2, x3-x4, x5-x6, x7-x8 (d/dxi), x2-x3, x1-x4, x6-x7, x5-x8 (d/det), x1-x5, x2-x6,
// x3-x7, x4-x8 (d/dze), from the 8 node values V.
inline void hex8_edges(const double* v, double* e) {
  const double x1 = v[0], x2 = v[1], x3 = v[2], x4 = v[3], x5 = v[4], x6 = v[5], x7 = v[6], x8 = v[7];
  e[0] = x1 - x2, e[1] = x3 - x4, e[2] = x5 - x6, e[3] = x7 - x8, e[4] = x2 - x3, e[5] = x1 - x4;
  e[6] = x6 - x7, e[7] = x5 - x8, e[8] = x1 - x5, e[9] = x2 - x6, e[10] = x3 - x7, e[11] = x4 - x8;
}

// Column C (0-based) of the Jacobian at (XI, ET, ZE) from that coordinate's edges E.
inline void hex8_jacobian_column(const double* e, double xi, double et, double ze, M3& aj, int c) {
  at(aj, 1, c + 1) = ((e[0] * (1 + et) - e[1] * (1 - et)) * (1 - ze) + (e[2] * (1 + et) - e[3] * (1 - et)) * (1 + ze)) / 8;
  at(aj, 2, c + 1) = ((e[4] * (1 - xi) + e[5] * (1 + xi)) * (1 - ze) + (e[6] * (1 - xi) + e[7] * (1 + xi)) * (1 + ze)) / 8;
  at(aj, 3, c + 1) = -((e[8] * (1 + xi) + e[9] * (1 - xi)) * (1 + et) + (e[10] * (1 - xi) + e[11] * (1 + xi)) * (1 - et)) / 8;
}

// AJINV := the inverse of AJ when DET (its determinant) is positive, else zero: LHJA30 with IOPT 1.
template <class Out>
inline void hex8_inverse(const M3& aj, double det, Out& ajinv) {
  if (!(det > 0)) {
    for (std::size_t k = 0; k < 9; ++k) ajinv[k] = 0.0;
    return;
  }
  const M3 adj = adjugate3(aj);
  const double rdet = 1.0 / det;
  for (std::size_t k = 0; k < 9; ++k) ajinv[k] = adj[k] * rdet;
}

// The edges of an element, taken once, for its Jacobian at many points.
struct Hex8Edges {
  double d[3][12];
  Hex8Edges(const double* XG, const double* YG, const double* ZG) {
    hex8_edges(XG, d[0]);
    hex8_edges(YG, d[1]);
    hex8_edges(ZG, d[2]);
  }
  /// The Jacobian at (XI, ET, ZE).
  M3 jacobian(double xi, double et, double ze) const {
    M3 aj{};
    for (int c = 0; c < 3; ++c) hex8_jacobian_column(d[c], xi, et, ze, aj, c);
    return aj;
  }
  /// LHJA30 with IOPT 1: the determinant DETJ and AJINV, the inverse when it is positive, else zero.
  void inverse(double xi, double et, double ze, M3& ajinv, double& detj) const {
    const M3 aj = jacobian(xi, et, ze);
    detj = det3(aj);
    hex8_inverse(aj, detj, ajinv);
  }
  /// The first node (1 to 8, in order) at whose corner the Jacobian determinant is negative: the element is
  /// numbered inside out there (everywhere when mirrored). 0 when there is none; a zero determinant, as at
  /// the corners of a collapsed element, passes.
  int inverted_corner() const {
    for (std::size_t k = 0; k < Hex8::node_at.size(); ++k) {
      const auto& c = Hex8::node_at[k];
      if (det3(jacobian(c[0], c[1], c[2])) < 0) return static_cast<int>(k + 1);
    }
    return 0;
  }
};

}  // namespace elemgeom

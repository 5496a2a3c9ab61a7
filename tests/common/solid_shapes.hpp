// tests/common/solid_shapes.hpp: the solids (LHEX, TPRI) of the tests of their integration points, in the
// element library's tests and in FORCES runs: boxes and right prisms in their node orders, turned and placed
// far from the origin as a results file holds them, with two nodes exchanged, and which integration points
// such an exchange turns over.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "elemgeom/geometries.hpp"

namespace keldar_test {

struct SolidNodes {
  std::vector<double> x, y, z;
};

/// A box A x B x C as an LHEX, node k at the corner of its natural coordinates' signs.
inline SolidNodes hex_box(double a, double b, double c) {
  SolidNodes n;
  for (const auto& k : elemgeom::Hex8::node_at) {
    n.x.push_back(a * (1 + k[0]) / 2);
    n.y.push_back(b * (1 + k[1]) / 2);
    n.z.push_back(c * (1 + k[2]) / 2);
  }
  return n;
}

/// A right prism as a TPRI: its triangle (A, 0), (0, B), (0, 0) at z 0, then at z C.
inline SolidNodes right_prism(double a, double b, double c) {
  return {{a, 0, 0, a, 0, 0}, {0, b, 0, 0, b, 0}, {0, 0, 0, c, c, c}};
}

/// N turned in space (40 degrees about the axis (1, 2, 3)) and moved to (1e5, 5e4, 1e3), each coordinate
/// written to DIGITS significant digits when given, then held in single precision as a results file holds it.
inline SolidNodes turned_at_1e5(SolidNodes n, int digits = 0) {
  const double a = 40 * std::acos(-1.0) / 180, c = std::cos(a), s = std::sin(a), len = std::sqrt(14.0);
  const double u[3] = {1 / len, 2 / len, 3 / len};
  double r[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double cross = (i == j) ? 0 : ((j == (i + 1) % 3) ? -u[(i + 2) % 3] : u[(i + 1) % 3]);
      r[i][j] = (i == j ? c : 0) + (1 - c) * u[i] * u[j] + s * cross;
    }
  const double at[3] = {1e5, 5e4, 1e3};
  for (std::size_t k = 0; k < n.x.size(); ++k) {
    const double p[3] = {n.x[k], n.y[k], n.z[k]};
    double q[3];
    for (int i = 0; i < 3; ++i) {
      q[i] = at[i] + r[i][0] * p[0] + r[i][1] * p[1] + r[i][2] * p[2];
      if (digits > 0) {
        char b[40];
        std::snprintf(b, sizeof b, "%.*E", digits - 1, q[i]);
        q[i] = std::stod(b);
      }
      q[i] = double(float(q[i]));
    }
    n.x[k] = q[0], n.y[k] = q[1], n.z[k] = q[2];
  }
  return n;
}

/// N with its nodes I and J (from 0) exchanged.
inline SolidNodes exchanged(SolidNodes n, std::size_t i, std::size_t j) {
  for (std::vector<double>* v : {&n.x, &n.y, &n.z}) std::swap((*v)[i], (*v)[j]);
  return n;
}

/// The integration points (from 0, numbered as the corner each lies nearest) at which a sound solid of TYPE
/// (21 LHEX, 32 TPRI) with its nodes I < J (from 0) exchanged turns negative: those nearest the nodes of
/// the smallest edge, face or body holding the two. Along an LHEX's edge the two at its ends, across a face
/// that face's four, across the body all eight; along a TPRI's edge between its triangles those two, within a
/// triangle that triangle's three, else all six.
inline std::vector<std::size_t> turned_over(int type, std::size_t i, std::size_t j) {
  std::vector<std::size_t> k;
  for (std::size_t m = 0; m < (type == 21 ? 8u : 6u); ++m) {
    bool on = true;
    if (type == 21) {
      const auto& at = elemgeom::Hex8::node_at;
      for (std::size_t c = 0; c < 3; ++c) on = on && (at[i][c] != at[j][c] || at[m][c] == at[i][c]);
    } else if (j == i + 3) {
      on = m == i || m == j;
    } else if ((i < 3) == (j < 3)) {
      on = (m < 3) == (i < 3);
    }
    if (on) k.push_back(m);
  }
  return k;
}

}  // namespace keldar_test

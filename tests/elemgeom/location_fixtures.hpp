// Fixtures of the location tests: one element of every located type, its point at natural coordinates
// by the library's point routines, and the location routine of its family.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom/geometries.hpp"
#include "elemgeom_fixtures.hpp"

namespace elemgeom_test {

using namespace elemgeom;
using P3 = std::array<double, 3>;

inline constexpr double newton_eps = 1e-8;  // the matching's Newton tolerance

// One element of a type, with everything the location and the point routines take.
struct Elem {
  I4 type;
  Nodes n;                          // node coordinates (type 15: the orientation point third)
  std::vector<double> th1, th2;     // shells: thickness; beams: THY, THZ
  std::vector<double> telm = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  Region region;
};

template <class G>
inline Elem make(I4 type, double scale, double offset) {
  Elem e{type, distorted<G>(), {}, {}, {0, 0, 1, 0, 0, 1, 0, 0, 1}, elemgeom::element_type(type)->region};
  for (auto* v : {&e.n.x, &e.n.y, &e.n.z})
    for (double& c : *v) c = offset + scale * c;
  const std::size_t n = G::nodes;
  e.th1.assign(n, 0.4 * scale);
  e.th2.assign(n, 0.3 * scale);
  if (type == 15) {  // orientation point above node 1
    e.n.x.push_back(e.n.x[0]);
    e.n.y.push_back(e.n.y[0]);
    e.n.z.push_back(e.n.z[0] + 4 * scale);
  }
  return e;
}

// The point of the element at natural coordinates C, by the library's point routines.
inline P3 forward(const Elem& e, const P3& c) {
  P3 p{};
  I4 s = 0;
  double lamb[27], l3 = 0;
  const Nodes& n = e.n;
  switch (e.type) {
    case 15: {  // x1 + (xi + 1) a + eta THY/2 y' + zeta THZ/2 z'
      double t[9];
      DCGP30(t, n.x, n.y, n.z);
      const double x1[3] = {n.x[0], n.y[0], n.z[0]}, x2[3] = {n.x[1], n.y[1], n.z[1]};
      for (std::size_t i = 0; i < 3; ++i)
        p[i] = x1[i] + (c[0] + 1) * (x2[i] - x1[i]) / 2 + c[1] * e.th1[0] / 2 * t[1 + 3 * i] +
               c[2] * e.th2[0] / 2 * t[2 + 3 * i];
      break;
    }
    case 22: XYZ103(p[0], p[1], p[2], lamb, n.x, n.y, n.z, e.telm, c[0], c[1], c[2], e.th1, e.th2, 1, 6, -1, s); break;
    case 24: XYZ204(p[0], p[1], p[2], n.x, n.y, n.z, c[0], c[1], c[2], e.th1, 1, 6, -1, s); break;
    case 25: XYZ203(p[0], p[1], p[2], n.x, n.y, n.z, c[0], c[1], c[2], e.th1, 1, 6, -1, s); break;
    case 26: XYZ206(p[0], p[1], p[2], n.x, n.y, n.z, c[0], c[1], c[2], e.th1, 1, 6, -1, s); break;
    case 28: XYZ208(p[0], p[1], p[2], n.x, n.y, n.z, c[0], c[1], c[2], e.th1, 1, 6, -1, s); break;
    case 20: XYZ20(p[0], p[1], p[2], n.x, n.y, n.z, c[0], c[1], c[2], 1, 6, -1); break;
    case 21: XYZ08(p[0], p[1], p[2], n.x, n.y, n.z, c[0], c[1], c[2], 1, 6, -1); break;
    case 30: XYZ15(p[0], p[1], p[2], n.x, n.y, n.z, c[0], c[1], 1 - c[0] - c[1], c[2], 1, 6, -1); break;
    case 31: XYZ10(p[0], p[1], p[2], n.x, n.y, n.z, c[0], c[1], c[2], 1 - c[0] - c[1] - c[2], 1, 6, -1); break;
    case 32: XYZ06(p[0], p[1], p[2], n.x, n.y, n.z, c[0], c[1], l3, c[2], 1, 6, -1); break;
    default: XYZ04(p[0], p[1], p[2], n.x, n.y, n.z, c[0], c[1], c[2], 1, 6, -1); break;
  }
  EXPECT_EQ(s, 0);
  return p;
}

struct Located {
  I4 ierr;
  P3 c;
};

inline Located locate(const Elem& e, const P3& q, I4 ipsw = -1) {
  Located r{99, {-7, -7, -7}};
  const Nodes& n = e.n;
  if (e.region == Region::Beam)
    XHZ130(r.c[0], r.c[1], r.c[2], n.x, n.y, n.z, e.telm, e.th1, e.th2, q[0], q[1], q[2], q[0], q[1], q[2], newton_eps,
           e.type, 1, 3, 6, ipsw, r.ierr);
  else if (e.type == 24 || e.type == 25 || e.type == 26 || e.type == 28 || e.type == 59 || e.type == 60)
    XHZ230(r.c[0], r.c[1], r.c[2], n.x, n.y, n.z, e.th1, q[0], q[1], q[2], q[0], q[1], q[2], newton_eps, e.type, 1,
           static_cast<I4>(e.th1.size()), 6, ipsw, r.ierr);
  else
    XHZ330(r.c[0], r.c[1], r.c[2], n.x, n.y, n.z, q[0], q[1], q[2], newton_eps, e.type, 1,
           static_cast<I4>(n.x.size()), 6, ipsw, r.ierr);
  return r;
}

// One element of every located type, of size SCALE at OFFSET from the origin.
inline std::vector<Elem> every_type(double scale, double offset) {
  return {make<Beam2>(15, scale, offset),   make<Beam3>(22, scale, offset),   make<Quad4>(24, scale, offset),
          make<Tri3>(25, scale, offset),    make<Tri6>(26, scale, offset),    make<Quad8>(28, scale, offset),
          make<Hex20>(20, scale, offset),   make<Hex8>(21, scale, offset),    make<Prism15>(30, scale, offset),
          make<Tet10>(31, scale, offset),   make<Prism6>(32, scale, offset),  make<Tet4>(33, scale, offset)};
}

}  // namespace elemgeom_test


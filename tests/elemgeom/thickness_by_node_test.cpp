// Shells and beams with a thickness or a section given per node, on every type the shell and beam location
// take: a point is measured across the element in the thickness or section at the point (interpolated with
// the element's shape functions), so that a point at 0.95 of it lies inside and one at 1.05 outside, and a
// rigid motion of the nodes carried by the weights moves the located point (a beam's axis point) rigidly.
// Near the origin and at 1e5, the thick node first and last, with and without eccentricities. A shell's
// thickness at the point counts by its size where it is zero or negative (zero: only the mid-surface); a
// beam's section there gives a status. Curved shells whose map folds beside a thin node, and random curved
// shells and 3-node beams with a thickness or section per node, have their inner points found inside.
//
// The oracle is the geometry itself: planar shells in a tilted plane (every nodal normal is the plane's)
// and straight beams, the point built from the mid-surface or axis point, the interpolated thickness and
// the normal or a direction across the axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom/geometries.hpp"
#include "elemgeom_fixtures.hpp"

namespace {

using namespace elemgeom;
using V = std::vector<double>;
using P3 = std::array<double, 3>;

P3 add(P3 a, const P3& b, double f = 1) {
  for (std::size_t i = 0; i < 3; ++i) a[i] += f * b[i];
  return a;
}
double dot(const P3& a, const P3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
P3 cross(const P3& a, const P3& b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
P3 unit(const P3& a) { return add({0, 0, 0}, a, 1 / std::sqrt(dot(a, a))); }

constexpr double band = 0.01;   // the matching's tolerance in natural units for these cases
constexpr double newton = 1e-8; // the matching's Newton tolerance

// A rigid motion: the translation u0 plus the rotation w about c; the rotation w everywhere.
struct Rigid {
  P3 u0{0.01, -0.02, 0.03}, w{2e-3, -1e-3, 1.5e-3}, c;
  std::array<double, 6> at(const P3& x) const {
    const P3 r = add(u0, cross(w, add(x, c, -1)));
    return {r[0], r[1], r[2], w[0], w[1], w[2]};
  }
};

// The point values of the weights (RN when NWDOF is 1, else the 6 x 6 blocks) applied to the motion of the
// NODES (the nodes proper, not moved by their eccentricities).
void expect_carried(const Rigid& m, const std::vector<P3>& nodes, I4 nwdof, const V& rn, const V& rnmat,
                    const P3& at) {
  std::array<double, 6> got{};
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const std::array<double, 6> u = m.at(nodes[i]);
    for (std::size_t row = 0; row < 6; ++row)
      for (std::size_t j = 0; j < 6; ++j)
        got[row] += nwdof == 1 ? (row == j ? rn[i] * u[j] : 0.0) : rnmat[row + 6 * (6 * i + j)] * u[j];
  }
  const std::array<double, 6> want = m.at(at);
  for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(got[k], want[k], 1e-12) << "degree of freedom " << k + 1;
}

// Whether the matching's inside test accepts the coordinates.
bool in_band(I4 type, double XI, double ET, double ZE) {
  I4 inside = 0, status = 0;
  CHCK30(inside, XI, ET, ZE, band, type, 1, 6, -1, status);
  return inside != 0 && status == 0;
}

// One row: where the element lies, which node is thick, whether the nodes sit off the element's surface.
struct Setting {
  double offset;
  bool thick_first;
  bool eccentric;
  std::string id() const {
    return std::string(offset == 0 ? "near the origin" : "at 1e5") + (thick_first ? ", thick node first" : ", thin node first") +
           (eccentric ? ", eccentric" : "");
  }
};

// N values rising from V0 to 1.7 V0 in node order, or falling.
V by_node(std::size_t n, double v0, bool falling) {
  V v(n);
  for (std::size_t k = 0; k < n; ++k) v[falling ? n - 1 - k : k] = v0 * (1 + 0.7 * double(k) / double(n - 1));
  return v;
}

// Eccentricities of the nodes (3 per node), or none.
V eccentricities(std::size_t n, bool eccentric) {
  V e(3 * n, 0.0);
  if (eccentric)
    for (std::size_t k = 0; k < n; ++k) {
      e[3 * k] = 0.01 * double((k * 7) % 5) - 0.02;
      e[3 * k + 1] = 0.015 * double((k * 3) % 4) - 0.02;
      e[3 * k + 2] = 0.02 * double((k * 5) % 3) - 0.02;
    }
  return e;
}

struct Split {
  V x, y, z;
};
Split split(const std::vector<P3>& p) {
  Split s;
  for (const P3& q : p) {
    s.x.push_back(q[0]);
    s.y.push_back(q[1]);
    s.z.push_back(q[2]);
  }
  return s;
}

// A planar shell of geometry G in a tilted plane; its point at (C, s times the half-thickness there).
template <class G>
void check_shell(I4 type, const Setting& set) {
  constexpr std::size_t n = G::nodes;
  const P3 o{set.offset + 0.3, set.offset - 0.2, set.offset + 0.1};
  const P3 e1 = unit({2, 1, 0.5}), b0{-0.5, 1.5, 0.8};
  const P3 e2 = unit(add(b0, e1, -dot(b0, e1)));
  std::vector<P3> surface, nodes;  // the reference surface's nodes; the nodes proper, ECC away from them
  const V t = by_node(n, 0.1, set.thick_first), ecc = eccentricities(n, set.eccentric);
  for (std::size_t k = 0; k < n; ++k) {
    const double a = G::node_at[k][0], b = G::node_at[k][1];
    const double u = 1.0 + 2.0 * a + 0.3 * b + 0.1 * a * b, v = -0.5 + 1.7 * b + 0.2 * a * a;
    surface.push_back(add(add(o, e1, u), e2, v));
    nodes.push_back(add(surface[k], {ecc[3 * k], ecc[3 * k + 1], ecc[3 * k + 2]}, -1));
  }
  // The top face's normal: the corners 1, 2, 3 (the 8-node element's 1, 3, 5) go counter-clockwise round it.
  const std::size_t c2 = n == 8 ? 2 : 1, c3 = n == 8 ? 4 : 2;
  const P3 normal = unit(cross(add(surface[c2], surface[0], -1), add(surface[c3], surface[0], -1)));
  const typename G::Coords c = n == 3 || n == 6 ? typename G::Coords{0.2, 0.3} : typename G::Coords{0.3, -0.4};
  const auto N = G::shape(c);
  P3 mid{};
  double tp = 0;
  for (std::size_t k = 0; k < n; ++k) {
    mid = add(mid, surface[k], N[k]);
    tp += N[k] * t[k];
  }
  const Split s = split(surface);
  const Rigid motion{{0.01, -0.02, 0.03}, {2e-3, -1e-3, 1.5e-3}, o};
  for (const double across : {-1.05, -0.95, 0.95, 1.05}) {
    SCOPED_TRACE("at " + std::to_string(across) + " of the half-thickness");
    const P3 q = add(mid, normal, across * tp / 2);
    double XI = 0, ET = 0, ZE = 0;
    I4 ierr = 99;
    XHZ230(XI, ET, ZE, s.x, s.y, s.z, t, q[0], q[1], q[2], q[0], q[1], q[2], newton, type, 1, I4(n), 6, -1, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_NEAR(XI, c[0], 1e-8);
    EXPECT_NEAR(ET, c[1], 1e-8);
    EXPECT_NEAR(ZE, across, 1e-8);
    const bool inside = in_band(type, XI, ET, ZE);
    EXPECT_EQ(inside, std::fabs(across) < 1);
    if (!inside) continue;
    V rn(n), rnmat(36 * n);
    I4 nwdof = 0;
    WGT230(rn, rnmat, nwdof, XI, ET, ZE, s.x, s.y, s.z, t, ecc, set.eccentric ? 1 : 0, 7, type, 1, I4(n), 6, -1, ierr);
    ASSERT_EQ(ierr, 0);
    expect_carried(motion, nodes, nwdof, rn, rnmat, q);
  }
}

// A straight beam of geometry G (the 3-node one's middle node off the middle); its point at XI 0.3 and
// s times the accepted distance from the axis, band times the section r at the point, across the axis.
template <class G>
void check_beam(I4 type, const Setting& set) {
  constexpr std::size_t n = G::nodes;
  const P3 x1{set.offset + 0.2, set.offset - 0.1, set.offset + 0.3}, axis = unit({3, 1, -0.5});
  const double length = 4;
  const P3 guide_dir = unit({0.2, -0.4, 1});  // the nodes' unit vector, not along the beam
  const P3 across_dir = unit(add(guide_dir, axis, -dot(guide_dir, axis)));
  std::vector<P3> ends{x1};
  if (n == 3) ends.push_back(add(x1, axis, 0.45 * length));
  ends.push_back(add(x1, axis, length));
  const V r = by_node(n, 0.1, set.thick_first), ecc = eccentricities(n, set.eccentric);
  V area;
  std::vector<P3> nodes;
  for (std::size_t k = 0; k < n; ++k) {
    area.push_back(r[k] * r[k]);
    nodes.push_back(add(ends[k], {ecc[3 * k], ecc[3 * k + 1], ecc[3 * k + 2]}, -1));
  }
  const double xi = 0.3;
  const auto N = G::shape({xi});
  P3 on_axis{};
  double rp = 0;
  for (std::size_t k = 0; k < n; ++k) {
    on_axis = add(on_axis, ends[k], N[k]);
    rp += N[k] * r[k];
  }
  std::vector<P3> points = ends;
  if (n == 2) points.push_back(add(x1, guide_dir, length));  // the 2-node beam's orientation point
  const Split s = split(points);
  const V telm{guide_dir[0], guide_dir[1], guide_dir[2], guide_dir[0], guide_dir[1], guide_dir[2],
               guide_dir[0], guide_dir[1], guide_dir[2]};
  const Rigid motion{{0.01, -0.02, 0.03}, {2e-3, -1e-3, 1.5e-3}, x1};
  for (const double across : {-1.05, -0.95, 0.95, 1.05}) {
    SCOPED_TRACE("at " + std::to_string(across) + " of the accepted distance");
    const P3 q = add(on_axis, across_dir, across * band * rp);
    double XI = 0, ET = 0, ZE = 0;
    I4 ierr = 99;
    XHZ130(XI, ET, ZE, s.x, s.y, s.z, telm, r, r, q[0], q[1], q[2], q[0], q[1], q[2], newton, type, 1, I4(n), 6, -1,
           ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_NEAR(XI, xi, 1e-8);
    // The section is a square of side r: the offset along one of its axes is 2 band s in ET or ZE.
    EXPECT_NEAR(std::fmax(std::fabs(ET), std::fabs(ZE)), 2 * band * std::fabs(across), 1e-9);
    EXPECT_NEAR(std::fmin(std::fabs(ET), std::fabs(ZE)), 0, 1e-9);
    const bool inside = in_band(type, XI, ET, ZE);
    EXPECT_EQ(inside, std::fabs(across) < 1);
    if (!inside) continue;
    V rn(n), rnmat(36 * n);
    I4 nwdof = 0;
    WGT130(rn, rnmat, nwdof, XI, ET, ZE, s.x, s.y, s.z, area, ecc, set.eccentric ? 1 : 0, 7, type, 1, I4(n), 6, -1,
           ierr);
    ASSERT_EQ(ierr, 0);
    expect_carried(motion, nodes, nwdof, rn, rnmat, on_axis);  // a beam carries its axis point
  }
}

TEST(ThicknessByNode, EveryShellAndBeamTypeMeasuresAcrossAtThePoint) {
  for (const I4 type : {24, 60, 25, 59, 26, 34, 28, 35, 15, 22, 23})
    for (const double offset : {0.0, 1e5})
      for (const bool thick_first : {false, true})
        for (const bool eccentric : {false, true}) {
          const Setting set{offset, thick_first, eccentric};
          SCOPED_TRACE("type " + std::to_string(type) + ", " + set.id());
          switch (element_type(type)->geometry) {
            case Geometry::Quad4: check_shell<Quad4>(type, set); break;
            case Geometry::Tri3: check_shell<Tri3>(type, set); break;
            case Geometry::Tri6: check_shell<Tri6>(type, set); break;
            case Geometry::Quad8: check_shell<Quad8>(type, set); break;
            case Geometry::Beam2: check_beam<Beam2>(type, set); break;
            default: check_beam<Beam3>(type, set); break;
          }
        }
}

// A curved 8-node quadrilateral with a thickness per node and nodal eccentricities, and a point at 0.95 of
// the half-thickness above its thin corner node 3 (natural coordinates about (1, -1, -0.95); the point is
// given to 5 decimals). Its map folds just outside that corner, and the iteration from the centre converges
// on a second root there, (1.32, -1.24, 5.04): the point is found inside nonetheless, silently, and the
// weights carry a rigid motion of the nodes to it. Near the origin and from 1e2 to 1e5.
TEST(ThicknessByNode, APointBesideTheThinCornerOfACurvedQuadrilateralIsFoundInside) {
  const P3 nodes[8] = {{0, 0, 0},           {0.2791, -0.0644, -0.3683}, {0.3826, -0.3674, -0.7415},
                       {0.7626, -0.4842, -0.4021}, {1.0132, -0.7767, -0.0664}, {0.7566, -0.4799, 0.2884},
                       {0.4126, -0.3017, 0.6407},  {0.2440, -0.0996, 0.3214}};
  const V ecc{0.0055, 0.0456, -0.006, -0.0019, -0.0014, 0.0123,  -0.0167, 0.0053, 0.0348, 0.0198, 0.0398, -0.0027,
              0.0117, -0.0038, -0.0342, -0.0258, -0.0198, 0.0177, -0.0019, -0.0067, -0.013, -0.0237, 0.0054, 0.016};
  const V t{0.1645, 0.2333, 0.1085, 0.2116, 0.1359, 0.1137, 0.1608, 0.1066};
  for (const double offset : {0.0, 1e2, 1e3, 1e5}) {
    SCOPED_TRACE("at " + std::to_string(offset));
    std::vector<P3> proper;  // the nodes proper; XG, YG, ZG are their mid-surface points
    V x, y, z;
    for (std::size_t k = 0; k < 8; ++k) {
      proper.push_back(add(nodes[k], {offset, offset, offset}));
      x.push_back(proper[k][0] + ecc[3 * k]);
      y.push_back(proper[k][1] + ecc[3 * k + 1]);
      z.push_back(proper[k][2] + ecc[3 * k + 2]);
    }
    const P3 q = add({0.38436, -0.33001, -0.74255}, {offset, offset, offset});
    double XI = 0, ET = 0, ZE = 0;
    I4 ierr = 99;
    const auto lines = elemgeom_test::printed([&] {
      XHZ230(XI, ET, ZE, x, y, z, t, q[0], q[1], q[2], q[0], q[1], q[2], newton, 28, 1, 8, 6, 0, ierr);
    });
    EXPECT_TRUE(lines.empty());
    ASSERT_EQ(ierr, 0);
    EXPECT_NEAR(XI, 1, 2e-4);
    EXPECT_NEAR(ET, -1, 2e-4);
    EXPECT_NEAR(ZE, -0.95, 1e-3);
    EXPECT_TRUE(in_band(28, XI, ET, ZE));
    P3 back{};
    XYZ208(back[0], back[1], back[2], x, y, z, XI, ET, ZE, t, 1, 6, -1, ierr);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(back[i], q[i], 1e-9);
    V rn(8), rnmat(36 * 8);
    I4 nwdof = 0;
    WGT230(rn, rnmat, nwdof, XI, ET, ZE, x, y, z, t, ecc, 1, 7, 28, 1, 8, 6, -1, ierr);
    ASSERT_EQ(ierr, 0);
    expect_carried(Rigid{{0.01, -0.02, 0.03}, {2e-3, -1e-3, 1.5e-3}, proper[0]}, proper, nwdof, rn, rnmat, q);
  }
}

// A random curved shell of geometry G of size about 1 at OFFSET: its nodes at their natural positions, a
// little distorted, on a bent surface in a random plane, with a thickness by node U(0.6, 1.7) x 0.12, and with
// THIN one node's a tenth of that.
template <class G>
Split random_curved_shell(std::mt19937_64& rng, double offset, bool thin, V& t) {
  std::uniform_real_distribution<double> u(-1, 1), by_node(0.6, 1.7);
  const double k1 = 0.4 * u(rng), k2 = 0.4 * u(rng), k3 = 0.4 * u(rng);
  const P3 e1 = unit({u(rng), u(rng), u(rng)}), b0{u(rng), u(rng), u(rng)};
  const P3 e2 = unit(add(b0, e1, -dot(b0, e1))), e3 = cross(e1, e2);
  double d[4];
  for (double& v : d) v = 0.15 * u(rng);
  std::vector<P3> p;
  t.clear();
  for (std::size_t k = 0; k < G::nodes; ++k) {
    const double a = G::node_at[k][0], b = G::node_at[k][1], half = G::nodes == 8 ? 0.5 : 1.0;
    const double s = half * a + d[0] * a * b + d[1] * b * b + 0.03 * u(rng);
    const double r = half * b + d[2] * a * a + d[3] * a * b + 0.03 * u(rng);
    p.push_back(add(add(add({offset, offset, offset}, e1, s), e2, r), e3, k1 * s * s + k2 * r * r + k3 * s * r));
    t.push_back(0.12 * by_node(rng));
  }
  if (thin) t[static_cast<std::size_t>(rng() % G::nodes)] *= 0.1;
  return split(p);
}

// Points mapped from natural coordinates inside random curved shells with a thickness per node, half of
// them near the thinnest node, are located back inside: a root of the map (it gives the point back), within
// 1e-6 of the element's range. Near the origin and at 1e5.
template <class G>
void check_random_curved(I4 type, double offset) {
  std::mt19937_64 rng(static_cast<std::uint64_t>(type) * 7919 + (offset == 0 ? 1 : 2));
  std::uniform_real_distribution<double> u(0, 1);
  int found = 0, tried = 0;
  for (int element = 0; element < 120; ++element) {
    V t;
    const Split s = random_curved_shell<G>(rng, offset, element % 2 == 1, t);
    const std::size_t thinnest = static_cast<std::size_t>(std::min_element(t.begin(), t.end()) - t.begin());
    for (int k = 0; k < 10; ++k) {
      typename G::Coords c{u(rng), u(rng)};
      if (G::nodes == 8) c = {2 * c[0] - 1, 2 * c[1] - 1};
      else if (c[0] + c[1] > 1) c = {1 - c[0], 1 - c[1]};
      if (k % 2 == 1) {  // within a tenth of the way from the thinnest node towards it
        const double f = 0.1 * u(rng);
        for (std::size_t i = 0; i < 2; ++i) c[i] = G::node_at[thinnest][i] + f * (c[i] - G::node_at[thinnest][i]);
      }
      const double ze = 0.97 * (2 * u(rng) - 1);
      const auto N = G::shape(c);
      double tp = 0;
      for (std::size_t i = 0; i < G::nodes; ++i) tp += N[i] * t[i];
      if (tp <= 0) continue;  // a thickness interpolated to nothing is another table's
      P3 q{};
      I4 ierr = 0;
      if (G::nodes == 8) XYZ208(q[0], q[1], q[2], s.x, s.y, s.z, c[0], c[1], ze, t, 1, 6, -1, ierr);
      else XYZ206(q[0], q[1], q[2], s.x, s.y, s.z, c[0], c[1], ze, t, 1, 6, -1, ierr);
      ASSERT_EQ(ierr, 0);
      double XI = 0, ET = 0, ZE = 0;
      XHZ230(XI, ET, ZE, s.x, s.y, s.z, t, q[0], q[1], q[2], q[0], q[1], q[2], newton, type, 1, I4(G::nodes), 6, -1,
             ierr);
      P3 back{};
      I4 status = 0;
      if (G::nodes == 8) XYZ208(back[0], back[1], back[2], s.x, s.y, s.z, XI, ET, ZE, t, 1, 6, -1, status);
      else XYZ206(back[0], back[1], back[2], s.x, s.y, s.z, XI, ET, ZE, t, 1, 6, -1, status);
      I4 inside = 0;
      CHCK30(inside, XI, ET, ZE, 1e-6, type, 1, 6, -1, status);
      const double missed = std::sqrt(dot(add(back, q, -1), add(back, q, -1)));
      ++tried;
      if (ierr == 0 && inside != 0 && missed < 1e-9) {
        ++found;
      } else if (tried - found <= 3) {
        ADD_FAILURE() << "element " << element << " at (" << c[0] << ", " << c[1] << ", " << ze << "): status "
                      << ierr << ", located at (" << XI << ", " << ET << ", " << ZE << ")";
      }
    }
  }
  EXPECT_EQ(found, tried);
}

// A random 3-node beam of size about 2 at OFFSET, bent and its middle node off the middle, with a section by
// node U(0.6, 1.7) x 0.3 across each local axis and a tenth of that at the end node THIN (0 or 2), and unit
// vectors near one direction across the beam. Points mapped from natural coordinates within a tenth of the
// beam from that end, anywhere across it, are located back inside: a root of the map, within 1e-6 of the
// element's range. The iteration from the centre meets a second root beyond the thin end for some (23 of
// these 2000 points); the restart from the end node finds the one inside.
void check_random_beam(I4 type, double offset) {
  std::mt19937_64 rng(static_cast<std::uint64_t>(type) * 7919 + (offset == 0 ? 1 : 2));
  std::uniform_real_distribution<double> u(-1, 1), by_node(0.6, 1.7), u01(0, 1);
  const P3 at{offset, offset, offset};
  int found = 0, tried = 0;
  for (int element = 0; element < 100; ++element) {
    const P3 e1 = unit({u(rng), u(rng), u(rng)}), b0{u(rng), u(rng), u(rng)};
    const P3 e2 = unit(add(b0, e1, -dot(b0, e1))), e3 = cross(e1, e2);
    const double along = 0.2 * u(rng), bend = 0.4 * u(rng);
    const Split s = split({add(at, e1, -1), add(add(add(at, e1, along), e2, bend), e3, 0.1 * u(rng)), add(at, e1, 1)});
    V thy, thz, telm;
    for (int k = 0; k < 3; ++k) {
      thy.push_back(0.3 * by_node(rng));
      thz.push_back(0.3 * by_node(rng));
      const P3 g = unit(add(e3, {0.3 * u(rng), 0.3 * u(rng), 0.3 * u(rng)}));
      telm.insert(telm.end(), g.begin(), g.end());
    }
    const std::size_t thin = element % 2 == 0 ? 2 : 0;
    thy[thin] *= 0.1;
    thz[thin] *= 0.1;
    for (int k = 0; k < 20; ++k) {
      const double xi = (thin == 0 ? -1 : 1) * (1 - 0.1 * u01(rng)), et = 0.97 * u(rng), ze = 0.97 * u(rng);
      double lamb[27];
      P3 q{};
      I4 ierr = 0;
      XYZ103(q[0], q[1], q[2], lamb, s.x, s.y, s.z, telm, xi, et, ze, thy, thz, 1, 6, -1, ierr);
      ASSERT_EQ(ierr, 0);
      double XI = 0, ET = 0, ZE = 0;
      XHZ130(XI, ET, ZE, s.x, s.y, s.z, telm, thy, thz, q[0], q[1], q[2], q[0], q[1], q[2], newton, type, 1, 3, 6, -1,
             ierr);
      P3 back{};
      I4 status = 0;
      XYZ103(back[0], back[1], back[2], lamb, s.x, s.y, s.z, telm, XI, ET, ZE, thy, thz, 1, 6, -1, status);
      const double missed = std::sqrt(dot(add(back, q, -1), add(back, q, -1)));
      ++tried;
      if (ierr == 0 && outside_by(Region::Beam, XI, ET, ZE) <= 1e-6 && missed < 1e-9) {
        ++found;
      } else if (tried - found <= 3) {
        ADD_FAILURE() << "element " << element << " at (" << xi << ", " << et << ", " << ze << "): status " << ierr
                      << ", located at (" << XI << ", " << ET << ", " << ZE << ")";
      }
    }
  }
  EXPECT_EQ(found, tried);
}

// One row per type and place, so that each runs in a few seconds under the sanitizers.
struct CurvedRow {
  const char* name;
  I4 type;
  double offset;
};
class RandomCurvedElements : public testing::TestWithParam<CurvedRow> {};

TEST_P(RandomCurvedElements, PointsInsideThemAreFoundInside) {
  const CurvedRow& row = GetParam();
  if (element_type(row.type)->region == Region::Beam) check_random_beam(row.type, row.offset);
  else if (element_type(row.type)->geometry == Geometry::Tri6) check_random_curved<Tri6>(row.type, row.offset);
  else check_random_curved<Quad8>(row.type, row.offset);
}

const CurvedRow kCurvedRows[] = {{"SCTS", 26, 0}, {"LCTS", 34, 0}, {"SCQS", 28, 0}, {"LCQS", 35, 0},
                                 {"SCTS_at_1e5", 26, 1e5}, {"LCTS_at_1e5", 34, 1e5}, {"SCQS_at_1e5", 28, 1e5},
                                 {"LCQS_at_1e5", 35, 1e5}, {"SECB", 23, 0}};
INSTANTIATE_TEST_SUITE_P(ThicknessByNode, RandomCurvedElements, testing::ValuesIn(kCurvedRows),
                         [](const testing::TestParamInfo<CurvedRow>& info) { return std::string(info.param.name); });

// Flat shells of every type thin to nothing (or turned negative) at node 1, the others 0.2: the thickness at
// a point is 0.2 + (t1 - 0.2) N1, and a point lies ZE t/2 off the mid-plane by that thickness's sign too, so
// that a point within |t|/2 of it is inside. Where the thickness is 0, a point on the mid-plane has ZE 0 and
// one off it lies outside (OFF_ZERO_THICKNESS). Nothing is printed: beyond a thin corner the coordinates
// along the element already say the point is outside.
template <class G>
void check_thin_corner(I4 type) {
  constexpr std::size_t n = G::nodes;
  const bool quad = n == 4 || n == 8;
  // Node 1 at the origin; quadrilaterals on the square (0, 0)-(2, 2), triangles on (0, 0), (2, 0), (0, 2).
  auto at = [&](const typename G::Coords& c) -> P3 {
    if (quad) return {1 + c[0], 1 + c[1], 0};
    return {2 * c[1], 2 * (1 - c[0] - c[1]), 0};
  };
  auto natural = [&](const P3& p) -> typename G::Coords {
    if (quad) return {p[0] - 1, p[1] - 1};
    return {1 - p[0] / 2 - p[1] / 2, p[0] / 2};
  };
  V x, y, z;
  for (const auto& c : G::node_at) {
    const P3 p = at(c);
    x.push_back(p[0]), y.push_back(p[1]), z.push_back(p[2]);
  }
  struct Case {
    const char* id;
    double t1;  // node 1's thickness
    P3 point;
    I4 ierr;
    bool inside;  // for the inside test with the margin 0.01
  };
  const Case cases[] = {
      {"thin to nothing, at node 1 on the mid-plane", 0, {0, 0, 0}, 0, true},
      {"thin to nothing, at node 1 off the mid-plane", 0, {0, 0, 0.01}, OFF_ZERO_THICKNESS, false},
      {"thin to nothing, beyond node 1 on the mid-plane", 0, {-0.1, -0.1, 0}, 0, false},
      {"thin to nothing, beyond node 1 off the mid-plane", 0, {-0.1, -0.1, 0.002}, 0, false},
      {"thin to nothing, inside near node 1", 0, {0.1, 0.05, 0.004}, 0, true},
      {"negative at node 1, inside where negative", -0.1, {0.05, 0.05, -0.003}, 0, true},
      {"negative at node 1, inside where positive", -0.1, {0.8, 0.6, 0.01}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    V t(n, 0.2);
    t[0] = c.t1;
    double XI = -7, ET = -7, ZE = -7;
    I4 ierr = 99;
    const P3& q = c.point;
    const auto lines = elemgeom_test::printed([&] {
      XHZ230(XI, ET, ZE, x, y, z, t, q[0], q[1], q[2], q[0], q[1], q[2], newton, type, 1, I4(n), 6, 0, ierr);
    });
    EXPECT_TRUE(lines.empty()) << lines.size() << " lines, the first: " << lines.front();
    EXPECT_EQ(ierr, c.ierr);
    if (c.ierr != 0) continue;
    const auto want = natural(q);
    const double tp = 0.2 + (c.t1 - 0.2) * G::shape(want)[0];
    EXPECT_NEAR(XI, want[0], 1e-12);
    EXPECT_NEAR(ET, want[1], 1e-12);
    EXPECT_NEAR(ZE, q[2] == 0 ? 0.0 : 2 * q[2] / tp, 1e-9);
    EXPECT_EQ(in_band(type, XI, ET, ZE), c.inside) << ZE;
  }
  // Without thickness at any node the element is degenerate, as ever: refused with its report.
  double XI = 0, ET = 0, ZE = 0;
  I4 ierr = 0;
  const auto lines = elemgeom_test::printed([&] {
    XHZ230(XI, ET, ZE, x, y, z, V(n, 0.0), 0.5, 0.3, 0, 0.5, 0.3, 0, newton, type, 1, I4(n), 6, 0, ierr);
  });
  EXPECT_LT(ierr, 0);
  EXPECT_NE(ierr, OFF_ZERO_THICKNESS);
  EXPECT_FALSE(lines.empty());
}

TEST(ThicknessByNode, AShellThinToNothingOrTurnedNegativeCountsItsThicknessBySize) {
  for (const I4 type : {25, 59, 24, 60, 26, 34, 28, 35}) {
    SCOPED_TRACE("type " + std::to_string(type));
    switch (element_type(type)->geometry) {
      case Geometry::Tri3: check_thin_corner<Tri3>(type); break;
      case Geometry::Quad4: check_thin_corner<Quad4>(type); break;
      case Geometry::Tri6: check_thin_corner<Tri6>(type); break;
      default: check_thin_corner<Quad8>(type); break;
    }
  }
}

// A 2-node beam whose section is zero or negative at a node: located wherever the section at the point is
// positive; where it is zero the rules of a zero section (-2), where negative those of a negative one (-1),
// never a coordinate divided by it.
TEST(ThicknessByNode, ABeamSectionOfZeroOrBelowAtThePointIsAStatus) {
  struct Case {
    const char* id;
    V th;
    P3 point;
    I4 ierr;
    P3 want;  // natural coordinates
  };
  // The beam (0, 0, 0) to (4, 0, 0), its local z axis along z.
  const Case cases[] = {
      {"without section at node 1, at the middle", {0, 0.2}, {2, 0, 0.025}, 0, {0, 0, 0.5}},
      {"without section at node 1, at node 1", {0, 0.2}, {0, 0, 0}, -2, {}},
      {"with a negative section at node 1, at the middle", {-0.2, 0.2}, {2, 0, 0}, -2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    double XI = -7, ET = -7, ZE = -7;
    I4 ierr = 99;
    const P3& q = c.point;
    XHZ130(XI, ET, ZE, V{0, 4, 0}, V{0, 0, 0}, V{0, 0, 4}, V(6, 0.0), c.th, c.th, q[0], q[1], q[2], q[0], q[1], q[2],
           newton, 15, 1, 2, 6, -1, ierr);
    EXPECT_EQ(ierr, c.ierr);
    if (c.ierr != 0) continue;
    EXPECT_NEAR(XI, c.want[0], 1e-14);
    EXPECT_NEAR(ET, c.want[1], 1e-14);
    EXPECT_NEAR(ZE, c.want[2], 1e-14);
  }
}

}  // namespace

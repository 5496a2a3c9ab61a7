// Shells and beams with a thickness or a section given per node, on every type the shell and beam location
// take: a point is measured across the element in the thickness or section at the point (interpolated with
// the element's shape functions), so that a point at 0.95 of it lies inside and one at 1.05 outside, and a
// rigid motion of the nodes carried by the weights moves the located point (a beam's axis point) rigidly.
// Near the origin and at 1e5, the thick node first and last, with and without eccentricities. Where the
// thickness or section at the point is zero or negative there is no coordinate across: a status.
//
// The oracle is the geometry itself: planar shells in a tilted plane (every nodal normal is the plane's)
// and straight beams, the point built from the mid-surface or axis point, the interpolated thickness and
// the normal or a direction across the axis.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom/geometries.hpp"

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

// A flat triangle and a 2-node beam whose thickness or section is zero or negative at a node: located
// wherever the value at the point is positive; where it is zero the rules of a zero thickness (-2), where
// negative those of a negative one (-1), never a coordinate divided by it.
TEST(ThicknessByNode, AZeroOrNegativeValueAtThePointIsAStatus) {
  struct Case {
    const char* id;
    I4 type;
    V th;     // per node: the triangle's thickness, the beam's section
    P3 point;
    I4 ierr;
    P3 want;  // natural coordinates
  };
  const Case cases[] = {
      // The triangle (0, 0, 0), (2, 0, 0), (0, 2, 0); (0.8, 0.8) has the area coordinates 0.2, 0.4, 0.4.
      {"triangle thin to nothing at node 1, inside", 25, {0, 0.2, 0.2}, {0.8, 0.8, 0.04}, 0, {0.2, 0.4, 0.5}},
      {"triangle thin to nothing at node 1, at node 1", 25, {0, 0.2, 0.2}, {0, 0, 0}, -2, {}},
      {"triangle thin to nothing at node 1, beyond it", 25, {0, 0.2, 0.2}, {-0.1, -0.1, 0}, -1, {}},
      {"triangle negative at node 1, positive at the point", 59, {-0.1, 0.2, 0.2}, {0.8, 0.8, 0.035}, 0,
       {0.2, 0.4, 0.5}},
      {"triangle negative at node 1, negative at the point", 59, {-0.1, 0.2, 0.2}, {0.2, 0.2, 0}, -1, {}},
      {"triangle without thickness", 25, {0, 0, 0}, {0.8, 0.8, 0}, -2, {}},
      // The beam (0, 0, 0) to (4, 0, 0), its local z axis along z.
      {"beam without section at node 1, at the middle", 15, {0, 0.2}, {2, 0, 0.025}, 0, {0, 0, 0.5}},
      {"beam without section at node 1, at node 1", 15, {0, 0.2}, {0, 0, 0}, -2, {}},
      {"beam with a negative section at node 1, at the middle", 15, {-0.2, 0.2}, {2, 0, 0}, -2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    double XI = -7, ET = -7, ZE = -7;
    I4 ierr = 99;
    const P3& q = c.point;
    if (c.type == 15)
      XHZ130(XI, ET, ZE, V{0, 4, 0}, V{0, 0, 0}, V{0, 0, 4}, V(6, 0.0), c.th, c.th, q[0], q[1], q[2], q[0], q[1], q[2],
             newton, c.type, 1, 2, 6, -1, ierr);
    else
      XHZ230(XI, ET, ZE, V{0, 2, 0}, V{0, 0, 2}, V{0, 0, 0}, c.th, q[0], q[1], q[2], q[0], q[1], q[2], newton, c.type,
             1, 3, 6, -1, ierr);
    EXPECT_EQ(ierr, c.ierr);
    if (c.ierr != 0) continue;
    EXPECT_NEAR(XI, c.want[0], 1e-14);
    EXPECT_NEAR(ET, c.want[1], 1e-14);
    EXPECT_NEAR(ZE, c.want[2], 1e-14);
  }
}

}  // namespace

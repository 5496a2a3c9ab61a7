// Interpolation weights of beams, shells and solids, and the 8-node hexahedron with internal modes: the
// weights reproduce what they must (rigid-body motions with offsets and eccentricities, the cubic beam
// deflection, linear fields in solids, the pure bending field of the incompatible modes), the element
// stiffness is symmetric with zero row sums, and the failures with their lines.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom/geometries.hpp"
#include "elemgeom_fixtures.hpp"

namespace {

using namespace elemgeom;
using V = std::vector<double>;
using Lines = std::vector<std::string>;
using P3 = std::array<double, 3>;
using elemgeom_test::distorted;
using elemgeom_test::Nodes;
using elemgeom_test::printed;

P3 cross3(const P3& a, const P3& b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }

// The 6 point values of a 6 x 6*MEK weight matrix (or of RN) applied to nodal values U (6 per node).
std::array<double, 6> apply6(I4 nwdof, const V& rn, const V& rnmat, const V& u, std::size_t mek) {
  std::array<double, 6> r{};
  for (std::size_t i = 0; i < mek; ++i)
    for (std::size_t row = 0; row < 6; ++row)
      for (std::size_t j = 0; j < 6; ++j)
        r[row] += nwdof == 1 ? (row == j ? rn[i] * u[6 * i + j] : 0.0) : rnmat[row + 6 * (6 * i + j)] * u[6 * i + j];
  return r;
}

// Nodal values of the rigid motion (T, W): translation T + W x (X - X0) and rotation W at each of POINTS.
V rigid(const std::vector<P3>& points, const P3& t, const P3& w, const P3& x0) {
  V u;
  for (const P3& p : points) {
    const P3 r = cross3(w, {p[0] - x0[0], p[1] - x0[1], p[2] - x0[2]});
    for (std::size_t c = 0; c < 3; ++c) u.push_back(t[c] + r[c]);
    for (std::size_t c = 0; c < 3; ++c) u.push_back(w[c]);
  }
  return u;
}

void expect_rigid_at(const std::array<double, 6>& got, const P3& q, const P3& t, const P3& w, const P3& x0,
                     double tol) {
  const P3 r = cross3(w, {q[0] - x0[0], q[1] - x0[1], q[2] - x0[2]});
  for (std::size_t c = 0; c < 3; ++c) {
    EXPECT_NEAR(got[c], t[c] + r[c], tol) << "translation " << c;
    EXPECT_NEAR(got[3 + c], w[c], tol) << "rotation " << c;
  }
}

struct Weights {
  V rn, rnmat;
  I4 nwdof = 0, ierr = 99;
};

Weights wgt130(double xi, const V& x, const V& y, const V& z, const V& ecc, I4 necc, I4 type, I4 mek,
               I4 ipsw = -1) {
  Weights w{V(3, -5), V(36 * 3, -5)};
  const V area(3, 2.0);
  WGT130(w.rn, w.rnmat, w.nwdof, xi, 0.3, -0.2, x, y, z, area, ecc, necc, 7, type, 12, mek, 6, ipsw, w.ierr);
  return w;
}

TEST(BeamWeights, TwoNodeBeamLocalValues) {
  // Along global X with the orientation point above node 1: the local axes are the global ones.
  const double L = 4;
  const V x{0, L, 0}, y{0, 0, 0}, z{0, 0, L}, ecc(6, 0.0);
  auto entry = [](const Weights& w, int row, int col) { return w.rnmat[static_cast<std::size_t>(row - 1 + 6 * (col - 1))]; };
  for (const double xi : {-1.0, 1.0}) {
    const Weights w = wgt130(xi, x, y, z, ecc, 0, 15, 2);
    EXPECT_EQ(w.ierr, 0);
    EXPECT_EQ(w.nwdof, 6);
    const int own = xi < 0 ? 0 : 6;
    for (int r = 1; r <= 6; ++r)
      for (int c = 1; c <= 12; ++c) EXPECT_NEAR(entry(w, r, c), c - own == r ? 1.0 : 0.0, 1e-15) << r << "," << c;
    EXPECT_EQ(w.rn, V(3, -5));  // not written for the 2-node beam
  }
  const Weights m = wgt130(0, x, y, z, ecc, 0, 15, 2);
  EXPECT_DOUBLE_EQ(entry(m, 1, 1), 0.5);
  EXPECT_DOUBLE_EQ(entry(m, 4, 10), 0.5);
  EXPECT_DOUBLE_EQ(entry(m, 2, 2), 0.5);
  EXPECT_DOUBLE_EQ(entry(m, 2, 8), 0.5);
  EXPECT_DOUBLE_EQ(entry(m, 2, 6), L / 8);
  EXPECT_DOUBLE_EQ(entry(m, 2, 12), -L / 8);
  EXPECT_DOUBLE_EQ(entry(m, 3, 5), -L / 8);
  EXPECT_DOUBLE_EQ(entry(m, 3, 11), L / 8);
}

TEST(BeamWeights, CubicDeflectionIsExact) {
  // v(x) = a + b x + c x^2 + d x^3 along a beam on the X axis: uy from v and rz = v' at the nodes give v and
  // v' at every point; uz = w(x) with ry = -w'.
  const double L = 3, a = 0.2, b = -0.1, c = 0.05, d = 0.02;
  auto v = [&](double s) { return a + b * s + c * s * s + d * s * s * s; };
  auto dv = [&](double s) { return b + 2 * c * s + 3 * d * s * s; };
  const V x{0, L, 0}, y{0, 0, 0}, z{0, 0, 1}, ecc(6, 0.0);
  V u(12, 0.0);
  for (std::size_t i = 0; i < 2; ++i) {
    const double s = i * L;
    u[6 * i + 1] = v(s);
    u[6 * i + 5] = dv(s);
    u[6 * i + 2] = 2 * v(s);
    u[6 * i + 4] = -2 * dv(s);
  }
  for (const double xi : {-0.7, 0.0, 0.35, 0.9}) {
    const Weights w = wgt130(xi, x, y, z, ecc, 0, 15, 2);
    const auto r = apply6(w.nwdof, w.rn, w.rnmat, u, 2);
    const double s = (xi + 1) * L / 2;
    EXPECT_NEAR(r[1], v(s), 1e-14);
    EXPECT_NEAR(r[5], dv(s), 1e-14);
    EXPECT_NEAR(r[2], 2 * v(s), 1e-14);
    EXPECT_NEAR(r[4], -2 * dv(s), 1e-14);
  }
}

TEST(BeamWeights, RigidMotionWithEccentricities) {
  // Beam ends far from the origin in a skew direction; the nodes sit ECC away from the ends. A rigid
  // motion of the nodes moves every axis point rigidly, with and without eccentricities, whatever the
  // orientation point.
  const P3 e1{1e5 + 1, 2e5 - 3, -5e4 + 2}, e2{1e5 + 7, 2e5 + 2, -5e4 + 6};
  const P3 t{0.01, -0.02, 0.03}, w{0.001, 0.002, -0.0015}, x0{1e5, 2e5, -5e4};
  for (const I4 necc : {0, 1}) {
    const V ecc = necc ? V{0.3, -0.2, 0.5, -0.1, 0.4, 0.2} : V(6, 0.0);
    const std::vector<P3> nodes = {{e1[0] - ecc[0], e1[1] - ecc[1], e1[2] - ecc[2]},
                                   {e2[0] - ecc[3], e2[1] - ecc[4], e2[2] - ecc[5]}};
    const V u = rigid(nodes, t, w, x0);
    for (const P3 guide : {P3{e1[0] + 3, e1[1], e1[2] + 8}, P3{e1[0] - 5, e1[1] + 9, e1[2]}}) {
      for (const double xi : {-1.0, -0.2, 0.6}) {
        const Weights wt = wgt130(xi, {e1[0], e2[0], guide[0]}, {e1[1], e2[1], guide[1]}, {e1[2], e2[2], guide[2]},
                                  ecc, necc, 15, 2);
        ASSERT_EQ(wt.ierr, 0);
        P3 q;
        for (std::size_t c = 0; c < 3; ++c) q[c] = e1[c] + (xi + 1) / 2 * (e2[c] - e1[c]);
        expect_rigid_at(apply6(wt.nwdof, wt.rn, wt.rnmat, u, 2), q, t, w, x0, 1e-11);
      }
    }
  }
  // The 3-node beam interpolates component by component; its eccentric blocks carry the ends.
  const std::vector<P3> ends = {{0, 0, 0}, {1, 0.2, 0}, {2, 0, 0.1}};
  const V ecc{0.1, 0.2, 0.3, -0.1, 0, 0.2, 0, -0.3, 0.1};
  std::vector<P3> nodes;
  for (std::size_t i = 0; i < 3; ++i) nodes.push_back({ends[i][0] - ecc[3 * i], ends[i][1] - ecc[3 * i + 1], ends[i][2] - ecc[3 * i + 2]});
  const Weights wt = wgt130(0.5, {0, 1, 2}, {0, 0.2, 0}, {0, 0, 0.1}, ecc, 1, 23, 3);
  EXPECT_EQ(wt.nwdof, 6);
  const double rn[3] = {0.5 * -0.5 / 2, 1 - 0.25, 0.5 * 1.5 / 2};
  P3 q{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t c = 0; c < 3; ++c) q[c] += rn[i] * ends[i][c];
  expect_rigid_at(apply6(wt.nwdof, wt.rn, wt.rnmat, rigid(nodes, t, w, {0, 0, 0}), 3), q, t, w, {0, 0, 0}, 1e-15);
}

TEST(BeamWeights, ThreeNodeScalarWeights) {
  const V x{0, 1, 2}, y(3, 0.0), z(3, 0.0), ecc(9, 0.0);
  const std::array<std::pair<double, V>, 3> cases = {{{-1, {1, 0, 0}}, {0, {0, 1, 0}}, {1, {0, 0, 1}}}};
  for (const auto& [xi, want] : cases) {
    const Weights w = wgt130(xi, x, y, z, ecc, 0, 22, 3);
    EXPECT_EQ(w.nwdof, 1);
    EXPECT_EQ(w.rn, want);
    for (double v : w.rnmat) EXPECT_EQ(v, 0);
    const Weights e = wgt130(xi, x, y, z, ecc, 1, 22, 3);
    EXPECT_EQ(e.nwdof, 6);
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t r = 0; r < 6; ++r)
        for (std::size_t c = 0; c < 6; ++c) EXPECT_EQ(e.rnmat[r + 6 * (6 * i + c)], r == c ? want[i] : 0.0);
  }
}

TEST(BeamWeights, DegenerateBeamsAndTheirLines) {
  const V ecc(6, 0.0);
  EXPECT_EQ(wgt130(0, {0, 1e-14, 0}, {0, 0, 0}, {0, 0, 1}, ecc, 0, 15, 2).ierr, -1);
  EXPECT_EQ(wgt130(0, {0, 1e-13, 0}, {0, 0, 0}, {0, 0, 1}, ecc, 0, 15, 2).ierr, 0);
  // An orientation point on the beam line defines no axes: refused rather than zero weights.
  const Weights on_line = wgt130(0, {0, 1, 3}, {0, 0, 0}, {0, 0, 0}, ecc, 0, 15, 2);
  EXPECT_EQ(on_line.ierr, -2);
  for (std::size_t k = 0; k < 72; ++k) EXPECT_EQ(on_line.rnmat[k], 0);

  const Lines l = printed([] { wgt130(0.25, {0, 1e-14, 0}, {0, 0, 0}, {0, 0, 1}, V(6, 0.0), 0, 15, 2, 0); });
  const Lines want = {
      "", "", "", " *** ERROR RETURN FROM WGT130 ***", "", "     ERROR FLAG =  -1", "",
      " LEAVING WGT130 FOR (BEAM) ELEMENT NO:    12 OF TYPE:    15", "", " WITH GLOBAL SUPERELEMENT REF. NO.:       7",
      "", "     NORMALISED COORD.: XI=  2.5000E-01", "", "     FLEX. BEAM LENGTH: XL=  1.0000E-14", "",
      "     NODAL POINT COORDINATES AND CROSS SECTION AREA:",
      "            NODE         XG         YG         ZG         AREA  ",
      "            1           0.000E+00  0.000E+00  0.000E+00  2.000E+00",
      "            2           1.000E-14  0.000E+00  0.000E+00  2.000E+00", "", "     NODAL ECCENTRICITIES:",
      "            NODE        ECCX       ECCY       ECCZ     ",
      "            1           0.000E+00  0.000E+00  0.000E+00",
      "            2           0.000E+00  0.000E+00  0.000E+00"};
  EXPECT_EQ(l, want);
}

// ---- shells ----

struct Shell {
  I4 type;
  Nodes n;
  V th;
};

Weights wgt230(const Shell& s, double xi, double et, double ze, const V& ecc, I4 necc, I4 ipsw = -1) {
  const std::size_t mek = s.n.x.size();
  Weights w{V(mek, -5), V(36 * mek, -5)};
  WGT230(w.rn, w.rnmat, w.nwdof, xi, et, ze, s.n.x, s.n.y, s.n.z, s.th, ecc, necc, 7, s.type, 12,
         static_cast<I4>(mek), 6, ipsw, w.ierr);
  return w;
}

template <class G>
Shell shell(I4 type, double offset) {
  Shell s{type, distorted<G>(), V(G::nodes, 0.2)};
  for (auto* v : {&s.n.x, &s.n.y, &s.n.z})
    for (double& c : *v) c += offset;
  return s;
}

// The point a shell's own coordinate routine gives at (XI, ET, ZE).
P3 shell_point(const Shell& s, double xi, double et, double ze) {
  P3 p{};
  I4 ierr = 0;
  switch (s.type) {
    case 24: XYZ204(p[0], p[1], p[2], s.n.x, s.n.y, s.n.z, xi, et, ze, s.th, 1, 6, -1, ierr); break;
    case 25: XYZ203(p[0], p[1], p[2], s.n.x, s.n.y, s.n.z, xi, et, ze, s.th, 1, 6, -1, ierr); break;
    case 26: XYZ206(p[0], p[1], p[2], s.n.x, s.n.y, s.n.z, xi, et, ze, s.th, 1, 6, -1, ierr); break;
    default: XYZ208(p[0], p[1], p[2], s.n.x, s.n.y, s.n.z, xi, et, ze, s.th, 1, 6, -1, ierr); break;
  }
  return p;
}

TEST(ShellWeights, RigidMotionOffTheMidSurfaceAndWithEccentricities) {
  // A rigid motion of the nodes (which sit ECC away from the reference surface) moves the point that the
  // shell's coordinate routine gives rigidly, for ZE on both sides of the thresholds.
  const P3 t{0.01, -0.02, 0.03}, w{0.002, -0.001, 0.0015};
  for (const double offset : {0.0, 1e5}) {
    const P3 x0{offset, offset, offset};
    for (const Shell& s : {shell<Quad4>(24, offset), shell<Tri3>(25, offset), shell<Tri6>(26, offset),
                           shell<Quad8>(28, offset)}) {
      const std::size_t mek = s.n.x.size();
      const bool quad = s.type == 24 || s.type == 28;
      const double xi = quad ? 0.3 : 0.2, et = quad ? -0.4 : 0.5;
      for (const double ze : {0.0, 5e-6, 5e-4, 0.002, -0.8}) {
        for (const I4 necc : {0, 1}) {
          SCOPED_TRACE("type " + std::to_string(s.type) + " ZE " + std::to_string(ze) + " NECC " + std::to_string(necc));
          V ecc(3 * mek, 0.0);
          if (necc)
            for (std::size_t k = 0; k < 3 * mek; ++k) ecc[k] = 0.01 * static_cast<double>((k * 7) % 5) - 0.02;
          std::vector<P3> nodes;
          for (std::size_t i = 0; i < mek; ++i)
            nodes.push_back({s.n.x[i] - ecc[3 * i], s.n.y[i] - ecc[3 * i + 1], s.n.z[i] - ecc[3 * i + 2]});
          const Weights wt = wgt230(s, xi, et, ze, ecc, necc);
          ASSERT_EQ(wt.ierr, 0);
          // Below the offset threshold the point is taken on the mid-surface.
          const double offset_at = (s.type == 25 || s.type == 28) ? 0.001 : 1e-5;
          const P3 q = shell_point(s, xi, et, std::fabs(ze) >= offset_at ? ze : 0.0);
          expect_rigid_at(apply6(wt.nwdof, wt.rn, wt.rnmat, rigid(nodes, t, w, x0), mek), q, t, w, x0, 1e-10);
        }
      }
    }
  }
}

TEST(ShellWeights, ThresholdsAndTheFlatPlate) {
  struct Case {
    Shell s;
    I4 nwdof;
    bool offset;  // whether the blocks carry the thickness offset
  };
  const double ze = 1e-4;  // between 1e-5 and 0.001
  const std::vector<Case> cases = {{shell<Tri3>(25, 0), 1, false},
                                   {shell<Quad4>(24, 0), 6, true},
                                   {shell<Tri6>(26, 0), 6, true},
                                   {shell<Quad8>(28, 0), 6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s.type);
    const Weights w = wgt230(c.s, 0.2, 0.3, ze, V(24, 0.0), 0);
    EXPECT_EQ(w.nwdof, c.nwdof);
    if (c.nwdof == 1) continue;
    double off = 0;
    for (std::size_t i = 0; i < c.s.n.x.size(); ++i) off += std::fabs(w.rnmat[0 + 6 * (6 * i + 4)]);
    EXPECT_EQ(off > 0, c.offset);
  }
  // ZE = 1 on a flat plate in the X-Y plane of thickness t: a rotation rx of node i moves the point by
  // -RN(i) rx t/2 in Y.
  const Shell plate{24, {{0, 2, 2, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}}, V(4, 0.1)};
  const Weights w = wgt230(plate, 0.2, -0.6, 1, V(12, 0.0), 0);
  EXPECT_EQ(w.nwdof, 6);
  double sum = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    sum += w.rn[i];
    EXPECT_NEAR(w.rnmat[1 + 6 * (6 * i + 3)], -w.rn[i] * 0.05, 1e-16);
  }
  EXPECT_DOUBLE_EQ(sum, 1);
  const Weights mid = wgt230(plate, 0.2, -0.6, 0, V(12, 0.0), 0);
  EXPECT_EQ(mid.nwdof, 1);
  const Weights tri = wgt230(shell<Tri3>(25, 0), 1, 0, 0, V(9, 0.0), 0);
  EXPECT_EQ(tri.rn, (V{1, 0, 0}));
}

TEST(ShellWeights, BadShapeAndItsLines) {
  const Shell line{25, {{0, 1, 2}, {0, 1, 2}, {0, 0, 0}}, V(3, 0.1)};
  Weights w;
  const Lines l = printed([&] { w = wgt230(line, 0.2, 0.3, 0, V(9, 0.0), 0, 0); });
  EXPECT_EQ(w.ierr, -3);
  const auto at = std::find(l.begin(), l.end(), " *** ERROR RETURN FROM WGT230 ***");
  ASSERT_NE(at, l.end());
  const Lines tail(at, at + 12);
  const Lines want = {" *** ERROR RETURN FROM WGT230 ***", "", "     ERROR FLAG =  -3", "",
                      " LEAVING WGT230 FOR (SHELL) ELEMENT NO:    12 OF TYPE:    25", "",
                      " WITH GLOBAL SUPERELEMENT REF. NO.:       7", "",
                      "     NORMALISED COORD.: XI=  2.0000E-01   ET=  3.0000E-01   ZE=  0.0000E+00", "",
                      "     NODAL POINT COORDINATES (IN 1ST LEVEL COORD.SYST.) AND THICKNESS:",
                      "            NODE         XG         YG         ZG         TH     "};
  EXPECT_EQ(tail, want);
}

// ---- solids ----

constexpr I4 yes = -1, no = 0;

// Isotropic elasticity, components xx, yy, zz, xy, yz, zx with engineering shear strains.
V isotropic(double e, double nu) {
  const double lam = e * nu / ((1 + nu) * (1 - 2 * nu)), mu = e / (2 * (1 + nu));
  V m(36, 0.0);
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) m[i + 6 * j] = lam;
    m[i + 6 * i] = lam + 2 * mu;
    m[3 + i + 6 * (3 + i)] = mu;
  }
  return m;
}

Weights wgt330(const Nodes& n, I4 type, double xi, double et, double ze, I4 lindof, const V& emat, I4 ipsw = -1) {
  const std::size_t mek = n.x.size();
  Weights w{V(std::max<std::size_t>(mek, 11), -5), V(9 * mek, -5)};
  WGT330(w.rn, w.rnmat, w.nwdof, emat, xi, et, ze, n.x, n.y, n.z, lindof, 7, type, 12, static_cast<I4>(mek), 6, ipsw,
         w.ierr);
  return w;
}

// Translation of the point from 3 nodal translations per node.
P3 apply3(const Weights& w, const V& u, std::size_t mek) {
  P3 r{};
  for (std::size_t i = 0; i < mek; ++i)
    for (std::size_t row = 0; row < 3; ++row)
      for (std::size_t j = 0; j < 3; ++j)
        r[row] += w.nwdof == 1 ? (row == j ? w.rn[i] * u[3 * i + j] : 0.0) : w.rnmat[row + 3 * (3 * i + j)] * u[3 * i + j];
  return r;
}

template <class G>
void check_solid(I4 type) {
  SCOPED_TRACE(type);
  const Nodes n = distorted<G>();
  // Each weight is 1 at its own node, 0 at the others.
  for (std::size_t k = 0; k < G::nodes; ++k) {
    const auto& c = G::node_at[k];
    const Weights w = wgt330(n, type, c[0], c[1], c[2], no, {});
    for (std::size_t i = 0; i < G::nodes; ++i) EXPECT_NEAR(w.rn[i], i == k ? 1.0 : 0.0, 1e-15);
  }
  // A linear field of the node positions is carried exactly to the point the element maps to.
  const double a = 0.3, b = -0.2, c = 0.45;
  const Weights w = wgt330(n, type, a, b, c - 0.2, no, {});
  EXPECT_EQ(w.nwdof, 1);
  double sum = 0, fx = 0;
  for (std::size_t i = 0; i < G::nodes; ++i) {
    sum += w.rn[i];
    fx += w.rn[i] * (2 * n.x[i] - n.y[i] + 0.5 * n.z[i] + 1);
  }
  EXPECT_NEAR(sum, 1, 1e-15);
  const auto sh = G::shape({a, b, c - 0.2});
  double px = 0, py = 0, pz = 0;
  for (std::size_t i = 0; i < G::nodes; ++i) px += sh[i] * n.x[i], py += sh[i] * n.y[i], pz += sh[i] * n.z[i];
  EXPECT_NEAR(fx, 2 * px - py + 0.5 * pz + 1, 1e-14);
}

TEST(SolidWeights, ShapeFunctionsOfEveryType) {
  check_solid<Hex20>(20);
  check_solid<Hex8>(21);
  check_solid<Prism15>(30);
  check_solid<Tet10>(31);
  check_solid<Prism6>(32);
  check_solid<Tet4>(33);
  const Weights t = wgt330(distorted<Tet4>(), 33, 1, 0, 0, yes, {});
  EXPECT_EQ((V{t.rn[0], t.rn[1], t.rn[2], t.rn[3]}), (V{1, 0, 0, 0}));
  EXPECT_EQ(t.nwdof, 1);  // internal modes belong to the 8-node hexahedron only
}

Nodes box(double a, double b, double c, double offset = 0) {
  Nodes n;
  for (std::size_t k = 0; k < 8; ++k) {
    n.x.push_back(offset + a * Hex8::xi_sign[k]);
    n.y.push_back(offset + b * Hex8::et_sign[k]);
    n.z.push_back(offset + c * Hex8::ze_sign[k]);
  }
  return n;
}

TEST(SolidWeights, InternalModesOfTheEightNodeHexahedron) {
  const V emat = isotropic(2.1e5, 0.3);
  {  // at a node the identity block of that node; the mode functions vanish
    const Nodes n = distorted<Hex8>();
    const Weights w = wgt330(n, 21, 1, -1, 1, yes, emat);
    ASSERT_EQ(w.ierr, 0);
    EXPECT_EQ(w.nwdof, 3);
    EXPECT_EQ((V{w.rn[8], w.rn[9], w.rn[10]}), (V{0, 0, 0}));
    for (std::size_t i = 0; i < 8; ++i)
      for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
          EXPECT_NEAR(w.rnmat[r + 3 * (3 * i + c)], (i == 7 && r == c) ? 1.0 : 0.0, 1e-12);
    const Weights centre = wgt330(n, 21, 0, 0, 0, yes, emat);
    EXPECT_EQ((V{centre.rn[8], centre.rn[9], centre.rn[10]}), (V{1, 1, 1}));
  }
  {  // a linear field on a distorted element far from the origin excites no internal mode
    Nodes n = distorted<Hex8>();
    for (auto* v : {&n.x, &n.y, &n.z})
      for (double& c : *v) c = 1e5 + 5 * c;
    V u;
    auto field = [](double x, double y, double z) {
      const double X = x - 1e5, Y = y - 1e5, Z = z - 1e5;
      return P3{0.01 + 1e-3 * X - 2e-3 * Y + 5e-4 * Z, -0.02 + 3e-4 * X + 1e-3 * Z, 4e-4 * Y - 1e-3 * Z};
    };
    for (std::size_t i = 0; i < 8; ++i) {
      const P3 f = field(n.x[i], n.y[i], n.z[i]);
      u.insert(u.end(), f.begin(), f.end());
    }
    const Weights w = wgt330(n, 21, 0.3, -0.5, 0.2, yes, emat);
    ASSERT_EQ(w.ierr, 0);
    const Weights plain = wgt330(n, 21, 0.3, -0.5, 0.2, no, emat);
    EXPECT_EQ(plain.nwdof, 1);
    for (std::size_t k = 0; k < 24; ++k) EXPECT_EQ(plain.rnmat[k], 0);
    const P3 got = apply3(w, u, 8), want = apply3(plain, u, 8);
    for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 1e-12);
  }
  {  // the pure bending field is reproduced exactly; the trilinear weights miss its curvature
    const double nu = 0.3, k = 0.01, a = 2, b = 1.5, c = 1;
    const V em = isotropic(1e4, nu);
    const Nodes n = box(a, b, c);
    auto field = [&](double x, double y, double z) {
      return P3{k * x * z, -nu * k * y * z, -k * (x * x + nu * (z * z - y * y)) / 2};
    };
    V u;
    for (std::size_t i = 0; i < 8; ++i) {
      const P3 f = field(n.x[i], n.y[i], n.z[i]);
      u.insert(u.end(), f.begin(), f.end());
    }
    for (const P3 p : {P3{0, 0, 0}, P3{0.4, -0.3, 0.7}, P3{-0.8, 0.5, -0.2}}) {
      const Weights w = wgt330(n, 21, p[0], p[1], p[2], yes, em);
      const P3 got = apply3(w, u, 8), want = field(a * p[0], b * p[1], c * p[2]);
      for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-14) << i;
    }
    const Weights plain = wgt330(n, 21, 0, 0, 0, no, em);
    EXPECT_GT(std::fabs(apply3(plain, u, 8)[2] - field(0, 0, 0)[2]), 1e-3);
  }
}

// ---- the 8-node hexahedron stiffness ----

struct Stiffness {
  V sk = V(576, -5), a1 = V(216, -5), a2 = V(81, -5);
  I4 ierr = 99;
};

Stiffness lhex31(const Nodes& n, I4 nip, I4 iop, const V& emat, I4 ipsw = -1) {
  Stiffness s;
  V kf(33 * 33), eb(6 * 33);
  LHEX31(s.sk, s.a1, s.a2, emat, n.x, n.y, n.z, nip, iop, kf, eb, 3, 6, ipsw, s.ierr);
  return s;
}

TEST(HexahedronStiffness, SymmetricWithRigidBodyModes) {
  const V emat = isotropic(2.1e5, 0.3);
  Nodes distorted8 = distorted<Hex8>();
  for (const Nodes& n : {box(0.5, 0.5, 0.5, 0.5), distorted8}) {
    for (const I4 iop : {0, 1}) {
      const Stiffness s = lhex31(n, 2, iop, emat);
      ASSERT_EQ(s.ierr, 0);
      double scale = 0;
      for (double v : s.sk) scale = std::max(scale, std::fabs(v));
      for (std::size_t r = 0; r < 24; ++r)
        for (std::size_t c = 0; c < 24; ++c) EXPECT_NEAR(s.sk[r + 24 * c], s.sk[c + 24 * r], 1e-12 * scale);
      // Rigid translations and rotations of the nodes cause no forces.
      for (const P3 w : {P3{0, 0, 0}, P3{1, 0, 0}, P3{0, 1, 0}, P3{0, 0, 1}}) {
        V u;
        for (std::size_t i = 0; i < 8; ++i) {
          const P3 r = cross3(w, {n.x[i], n.y[i], n.z[i]});
          u.insert(u.end(), {r[0] + (w[0] == 0 && w[1] == 0 && w[2] == 0 ? 1.0 : 0.0), r[1], r[2]});
        }
        for (std::size_t r = 0; r < 24; ++r) {
          double f = 0;
          for (std::size_t c = 0; c < 24; ++c) f += s.sk[r + 24 * c] * u[c];
          EXPECT_NEAR(f, 0, 1e-10 * scale);
        }
      }
    }
  }
}

TEST(HexahedronStiffness, UniformStrainExcitesNoModeAndModesSoftenBending) {
  const V emat = isotropic(1e4, 0.25);
  const Nodes n = box(0.5, 0.5, 0.5, 0.5);
  V q;
  for (std::size_t i = 0; i < 8; ++i) q.insert(q.end(), {1e-3 * n.x[i] + 2e-3 * n.y[i], -5e-4 * n.z[i], 3e-4 * n.x[i]});
  for (const I4 nip : {2, 3}) {
    const Stiffness s = lhex31(n, nip, 1, emat);
    ASSERT_EQ(s.ierr, 0);
    for (std::size_t k = 0; k < 9; ++k) {
      double alpha = 0;
      for (std::size_t r = 0; r < 24; ++r) alpha += s.a1[r + 24 * k] * q[r];
      EXPECT_NEAR(alpha, 0, 1e-14);
    }
  }
  // A bending deformation: the condensed element is softer than the plain one.
  V bend;
  for (std::size_t i = 0; i < 8; ++i) bend.insert(bend.end(), {(n.x[i] - 0.5) * (n.z[i] - 0.5), 0, 0});
  auto energy = [&](const Stiffness& s) {
    double e = 0;
    for (std::size_t r = 0; r < 24; ++r)
      for (std::size_t c = 0; c < 24; ++c) e += bend[r] * s.sk[r + 24 * c] * bend[c];
    return e;
  };
  const Stiffness plain = lhex31(n, 2, 0, emat), modes = lhex31(n, 2, 1, emat);
  EXPECT_EQ(plain.a1, V(216, -5));  // not touched without modes
  EXPECT_LT(energy(modes), 0.9 * energy(plain));
}

TEST(HexahedronStiffness, FailuresAndTheirLines) {
  const V emat = isotropic(1e4, 0.25);
  EXPECT_EQ(lhex31(box(1, 1, 1), 4, 1, emat).ierr, -1);
  EXPECT_EQ(lhex31(box(1, 1, 1), 1, 1, emat).ierr, -1);
  Nodes mirrored = box(1, 1, 1);
  for (double& z : mirrored.z) z = -z;
  const Stiffness m = lhex31(mirrored, 2, 1, emat);
  EXPECT_EQ(m.ierr, -2);
  EXPECT_EQ(m.sk, V(576, -5));
  Nodes flat = box(1, 1, 1);
  for (double& z : flat.z) z = 0;
  const Stiffness f = lhex31(flat, 2, 1, emat);
  EXPECT_EQ(f.ierr, -3);  // a zero centre determinant leaves the modes without stiffness
  EXPECT_EQ(f.sk, V(576, -5));
  // The solid weights hand the status on.
  EXPECT_EQ(wgt330(mirrored, 21, 0, 0, 0, yes, emat).ierr, -2);

  V unit(36, 0.0);
  for (std::size_t k = 0; k < 6; ++k) unit[k + 6 * k] = 1;
  const Lines l = printed([&] { lhex31(box(1, 1, 1), 4, 1, unit, 0); });
  ASSERT_GE(l.size(), 20u);
  EXPECT_EQ(Lines(l.begin(), l.begin() + 5),
            (Lines{"", " *** ERROR RETURN FROM LHEX31", "     ERROR FLAG =  -1", "     WITH INPUT PARAMETERS:",
                   "     ELASTICITY MATRIX "}));
  // E10.4 as the run time writes it: a negative value loses its leading zero.
  const Lines tail(l.end() - 11, l.end());
  EXPECT_EQ(tail,
            (Lines{"",
                   "     X-COORD  : 0.1000E+01    -.1000E+01    -.1000E+01    0.1000E+01    "
                   "0.1000E+01    -.1000E+01    -.1000E+01    0.1000E+01    ",
                   "     Y-COORD  : 0.1000E+01    0.1000E+01    -.1000E+01    -.1000E+01    "
                   "0.1000E+01    0.1000E+01    -.1000E+01    -.1000E+01    ",
                   "     Z-COORD  : -.1000E+01    -.1000E+01    -.1000E+01    -.1000E+01    "
                   "0.1000E+01    0.1000E+01    0.1000E+01    0.1000E+01    ",
                   "     NIP      :     4", "     IOP      :     1", "     IDE      :     3", "     IW       :     6",
                   "     IPSW     :     0", "", " LEAVING SUBROUTINE LHEX31"}));
}

}  // namespace

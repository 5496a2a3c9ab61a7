// Jacobians against central differences of the point routines, their inverses, the sign conventions of
// the returned determinant and the zero-determinant threshold exactly at its bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom/geometries.hpp"
#include "elemgeom_fixtures.hpp"

namespace {

using namespace elemgeom;
using elemgeom_test::distorted;
using elemgeom_test::Nodes;
using keldar_test::exchanged;
using keldar_test::hex_box;
using keldar_test::right_prism;
using keldar_test::turned_at_1e5;
using keldar_test::turned_over;
using P3 = std::array<double, 3>;
using J = std::array<double, 9>;  // column-major, J(i, c) = dx_c / dxi_i

constexpr double eps_det = 2.220446049250313e-14;

// Central differences of a point map in its three natural coordinates.
J central_differences(const std::function<P3(const P3&)>& x, const P3& at, double h = 1e-6) {
  J j{};
  for (int i = 0; i < 3; ++i) {
    P3 p = at, m = at;
    p[i] += h;
    m[i] -= h;
    const P3 xp = x(p), xm = x(m);
    for (int c = 0; c < 3; ++c) j[i + 3 * c] = (xp[c] - xm[c]) / (2 * h);
  }
  return j;
}

void expect_matrix(const double* got, const J& want, double tol, const char* what) {
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(got[k], want[k], tol) << what << " entry " << k;
}

// A * B for 3 x 3 column-major matrices.
J product(const double* a, const double* b) {
  J r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i + 3 * j] += a[i + 3 * k] * b[k + 3 * j];
  return r;
}

void expect_inverse(const double* ainv, const J& a) {
  const J id = product(ainv, a.data());
  expect_matrix(id.data(), J{1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-7, "AJINV . AJ");
}

double det(const J& a) {
  return a[0] * (a[4] * a[8] - a[7] * a[5]) - a[3] * (a[1] * a[8] - a[7] * a[2]) + a[6] * (a[1] * a[5] - a[4] * a[2]);
}

TEST(Jacobians, BeamAgainstItsPointRoutine) {
  const std::vector<double> xg{0, 1.1, 2}, yg{0, 0.3, 0.1}, zg{0, -0.2, 0.4};
  const std::vector<double> telm{0, 0, 1, 0.1, 0, 1, 0, 0.2, 1}, thy{0.3, 0.4, 0.5}, thz{0.6, 0.5, 0.2};
  double lamb[27];
  auto point = [&](const P3& c) {
    P3 p;
    I4 ierr = 0;
    XYZ103(p[0], p[1], p[2], lamb, xg, yg, zg, telm, c[0], c[1], c[2], thy, thz, 1, 6, 0, ierr);
    EXPECT_EQ(ierr, 0);
    return p;
  };
  const P3 at{0.3, -0.4, 0.7};
  const J fd = central_differences(point, at);
  point(at);  // LAMB of the element
  const double coord[9] = {xg[0], yg[0], zg[0], xg[1], yg[1], zg[1], xg[2], yg[2], zg[2]};
  const double thk[6] = {thy[0], thz[0], thy[1], thz[1], thy[2], thz[2]}, ofs[6] = {};
  double aj[9], ajinv[9], detj = 0;
  I4 ierr = 0;
  JACB31(aj, ajinv, detj, coord, at, lamb, thk, ofs, 1, 6, 0, ierr);
  EXPECT_EQ(ierr, 0);
  expect_matrix(aj, fd, 1e-8, "AJ");
  expect_inverse(ajinv, fd);
  EXPECT_NEAR(detj, std::fabs(det(fd)), 1e-8);
}

TEST(Jacobians, ShellsAgainstTheirPointRoutines) {
  struct Case { const char* id; int mek; };
  for (const Case& c : {Case{"XYZ204", 4}, Case{"XYZ206", 6}, Case{"XYZ208", 8}}) {
    SCOPED_TRACE(c.id);
    const std::size_t mek = static_cast<std::size_t>(c.mek);
    const Nodes n = c.mek == 4 ? distorted<Quad4>() : c.mek == 6 ? distorted<Tri6>() : distorted<Quad8>();
    std::vector<double> thick(mek);
    for (std::size_t k = 0; k < mek; ++k) thick[k] = 0.2 + 0.05 * static_cast<double>(k);
    const P3 at{c.mek == 6 ? 0.2 : 0.3, c.mek == 6 ? 0.35 : -0.45, 0.6};
    auto point = [&](const P3& q) {
      P3 p;
      I4 ierr = 0;
      if (c.mek == 4) XYZ204(p[0], p[1], p[2], n.x, n.y, n.z, q[0], q[1], q[2], thick, 1, 6, 0, ierr);
      if (c.mek == 6) XYZ206(p[0], p[1], p[2], n.x, n.y, n.z, q[0], q[1], q[2], thick, 1, 6, 0, ierr);
      if (c.mek == 8) XYZ208(p[0], p[1], p[2], n.x, n.y, n.z, q[0], q[1], q[2], thick, 1, 6, 0, ierr);
      EXPECT_EQ(ierr, 0);
      return p;
    };
    const J fd = central_differences(point, at);

    // The inputs of JACO30 as the location routines form them: nodal axes (the element normal for the flat
    // quadrilateral), shape functions and their derivatives at the point.
    std::vector<double> vdir(9 * mek), dnxi(mek), dnet(mek), shp(mek);
    I4 ierr = 0;
    if (c.mek == 4) {
      double t[9];
      DIRC30(t, n.x, n.y, n.z, 6, 0, ierr);
      for (std::size_t k = 0; k < mek; ++k)
        for (std::size_t comp = 0; comp < 3; ++comp) vdir[k + mek * (2 + 3 * comp)] = t[2 + 3 * comp];
      const auto s = Quad4::shape({at[0], at[1]});
      const auto d = Quad4::dshape({at[0], at[1]});
      for (std::size_t k = 0; k < 4; ++k) {
        shp[k] = s[k];
        dnxi[k] = d[k][0];
        dnet[k] = d[k][1];
      }
    } else {
      for (std::size_t k = 0; k < mek; ++k) {
        std::vector<double> d1(mek), d2(mek), v(mek);
        if (c.mek == 6) SHTR30(d1, d2, v, Tri6::node_at[k][0], Tri6::node_at[k][1]);
        else SHQU30(d1, d2, v, Quad8::node_at[k][0], Quad8::node_at[k][1], Quad8::xi_sign, Quad8::et_sign);
        RCOS30(n.x, n.y, n.z, d1, d2, v, vdir, 1, static_cast<I4>(k + 1), c.mek, 0, 6, 0, ierr);
        ASSERT_EQ(ierr, 0);
      }
      if (c.mek == 6) SHTR30(dnxi, dnet, shp, at[0], at[1]);
      else SHQU30(dnxi, dnet, shp, at[0], at[1], Quad8::xi_sign, Quad8::et_sign);
    }
    double aj[9], ajinv[9], detj = 0;
    JACO30(aj, ajinv, detj, dnxi, dnet, shp, n.x, n.y, n.z, thick, vdir, at[2], 1, c.mek, 6, 0, ierr);
    EXPECT_EQ(ierr, 0);
    expect_matrix(aj, fd, 1e-8, "AJ");
    expect_inverse(ajinv, fd);
    EXPECT_NEAR(detj, std::fabs(det(fd)), 1e-8);
  }
}

TEST(Jacobians, IsoparametricSolidsAgainstTheirPointRoutines) {
  struct Case { const char* id; int mek; P3 at; };
  for (const Case& c : {Case{"IHEX", 20, {0.2, -0.3, 0.6}}, Case{"IPRI", 15, {0.2, 0.3, -0.4}},
                        Case{"ITET", 10, {0.15, 0.3, 0.2}}}) {
    SCOPED_TRACE(c.id);
    const Nodes n = c.mek == 20 ? distorted<Hex20>() : c.mek == 15 ? distorted<Prism15>() : distorted<Tet10>();
    // The point routines take the dependent coordinate as passed: form it from the independent ones.
    auto point = [&](const P3& q) {
      P3 p;
      if (c.mek == 20) XYZ20(p[0], p[1], p[2], n.x, n.y, n.z, q[0], q[1], q[2], 1, 6, 0);
      if (c.mek == 15) XYZ15(p[0], p[1], p[2], n.x, n.y, n.z, q[0], q[1], 1 - q[0] - q[1], q[2], 1, 6, 0);
      if (c.mek == 10) XYZ10(p[0], p[1], p[2], n.x, n.y, n.z, q[0], q[1], q[2], 1 - q[0] - q[1] - q[2], 1, 6, 0);
      return p;
    };
    const J fd = central_differences(point, c.at);
    std::vector<double> d1(20), d2(20), d3(20);
    const P3& a = c.at;
    if (c.mek == 20) IHDE30(d1, d2, d3, a[0], a[1], a[2]);
    if (c.mek == 15) IPDE30(d1, d2, d3, a[0], a[1], 1 - a[0] - a[1], a[2]);
    if (c.mek == 10) ITDE30(d1, d2, d3, a[0], a[1], a[2], 1 - a[0] - a[1] - a[2]);
    double aj[9], ajinv[9], detj = 0;
    I4 ierr = 0;
    JACI31(aj, ajinv, detj, d1, d2, d3, n.x, n.y, n.z, 1, c.mek, 6, 0, ierr);
    EXPECT_EQ(ierr, 0);
    expect_matrix(aj, fd, 1e-8, "AJ");
    expect_inverse(ajinv, fd);
    EXPECT_NEAR(detj, std::fabs(det(fd)), 1e-8);
  }
}

TEST(Jacobians, PrismAndHexahedronInverses) {
  {
    SCOPED_TRACE("TPJA30");
    const Nodes n = distorted<Prism6>();
    auto point = [&](const P3& q) {
      P3 p;
      double rl3;
      XYZ06(p[0], p[1], p[2], n.x, n.y, n.z, q[0], q[1], rl3, q[2], 1, 6, 0);
      return p;
    };
    const P3 at{0.3, 0.25, -0.5};
    const J fd = central_differences(point, at);
    double der[18], ajinv[9], detj = 0;
    TPDE30(der, at[0], at[1], at[2], 1, 6, 0);
    I4 ierr = 9;
    TPJA30(n.x, n.y, n.z, der, 1, detj, ajinv, 1, 6, 0, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_NEAR(detj, det(fd), 1e-8);
    expect_inverse(ajinv, fd);
    // IOPT <= 0: no inverse; the first column holds the undivided cofactors.
    for (double& v : ajinv) v = -7;
    TPJA30(n.x, n.y, n.z, der, 0, detj, ajinv, 1, 6, 0, ierr);
    EXPECT_NEAR(ajinv[0], fd[4] * fd[8] - fd[7] * fd[5], 1e-8);
    EXPECT_EQ(ajinv[3], -7);
  }
  {
    SCOPED_TRACE("LHJA30");
    const Nodes n = distorted<Hex8>();
    auto point = [&](const P3& q) {
      P3 p;
      XYZ08(p[0], p[1], p[2], n.x, n.y, n.z, q[0], q[1], q[2], 1, 6, 0);
      return p;
    };
    const P3 at{-0.3, 0.6, 0.1};
    const J fd = central_differences(point, at);
    double ajinv[9], detj = 0;
    LHJA30(ajinv, n.x, n.y, n.z, at[0], at[1], at[2], detj, 1);
    EXPECT_NEAR(detj, det(fd), 1e-8);
    expect_inverse(ajinv, fd);
  }
}

// The unit cube [0, 1]^3 as an 8-node hexahedron in the library's node order.
Nodes unit_cube() {
  Nodes n;
  for (const auto& c : Hex8::node_at) {
    n.x.push_back((1 + c[0]) / 2);
    n.y.push_back((1 + c[1]) / 2);
    n.z.push_back((1 + c[2]) / 2);
  }
  return n;
}

TEST(Jacobians, ClosedFormHexahedron) {
  Nodes n = unit_cube();
  double ajinv[9], detj = 0;
  LHJA30(ajinv, n.x, n.y, n.z, 0, 0, 0, detj, 1);
  EXPECT_EQ(detj, 0.125);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(ajinv[k], k % 4 == 0 ? 2.0 : 0.0) << k;
  // Mirrored: a negative determinant, reported as it is, and a zero inverse.
  for (double& x : n.x) x = -x;
  for (double& v : ajinv) v = 5;
  LHJA30(ajinv, n.x, n.y, n.z, 0, 0, 0, detj, 1);
  EXPECT_EQ(detj, -0.125);
  for (double v : ajinv) EXPECT_EQ(v, 0.0);
  // Flattened onto one plane: a zero determinant, not inverted either.
  Nodes flat = unit_cube();
  for (double& z : flat.z) z = 0.5;
  for (double& v : ajinv) v = 5;
  LHJA30(ajinv, flat.x, flat.y, flat.z, 0.2, 0.1, 0, detj, 1);
  EXPECT_EQ(detj, 0.0);
  for (double v : ajinv) EXPECT_EQ(v, 0.0);
  // Without IOPT the inverse is left alone.
  for (double& v : ajinv) v = 5;
  LHJA30(ajinv, n.x, n.y, n.z, 0, 0, 0, detj, 0);
  for (double v : ajinv) EXPECT_EQ(v, 5.0);
}

// The solids whose corners give their orientation: an element numbered inside out (its two faces exchanged,
// or mirrored) has a negative Jacobian determinant at its first corner, one folded at a corner there; a
// sound element has none, in metres or millimetres far from the origin, rounded to single precision as a
// model file holds it, and so has a collapsed one (zero at its collapsed corners). Other types have no test.
TEST(Jacobians, InvertedCornersOfTheSolidsWhoseCornersGiveTheirOrientation) {
  auto placed = [](Nodes n, double offset, double size) {
    for (std::vector<double>* v : {&n.x, &n.y, &n.z})
      for (double& c : *v) c = double(float(offset + size * c));
    return n;
  };
  auto swapped_faces = [](Nodes n, std::size_t half) {
    for (std::vector<double>* v : {&n.x, &n.y, &n.z})
      std::rotate(v->begin(), v->begin() + static_cast<std::ptrdiff_t>(half), v->end());
    return n;
  };
  auto mirrored = [](Nodes n) {
    for (double& x : n.x) x = -x;
    return n;
  };
  Nodes folded = unit_cube();  // node 3 (at the origin) pushed in past the centre: its corner alone folds
  folded.x[2] = 0.6, folded.y[2] = 0.6, folded.z[2] = 0.6;
  Nodes collapsed = unit_cube();  // a wedge: nodes 4 and 8 on nodes 3 and 7
  collapsed.x[3] = collapsed.x[2], collapsed.y[3] = collapsed.y[2];
  collapsed.x[7] = collapsed.x[6], collapsed.y[7] = collapsed.y[6];
  Nodes wedge = distorted<Prism6>();  // its edge 3-6 collapsed
  wedge.x[5] = wedge.x[2], wedge.y[5] = wedge.y[2], wedge.z[5] = wedge.z[2];
  struct Case {
    const char* id;
    I4 type;
    Nodes n;
    I4 corner;
  };
  const Case cases[] = {
      {"LHEX", 21, distorted<Hex8>(), 0},
      {"LHEX metres at 1e5", 21, placed(distorted<Hex8>(), 1e5, 0.05), 0},
      {"LHEX millimetres at 1e5", 21, placed(distorted<Hex8>(), 1e5, 1.0), 0},
      {"LHEX small at 1e5", 21, placed(distorted<Hex8>(), 1e5, 0.1), 0},
      {"LHEX collapsed", 21, collapsed, 0},
      {"LHEX faces exchanged", 21, swapped_faces(distorted<Hex8>(), 4), 1},
      {"LHEX faces exchanged at 1e5", 21, placed(swapped_faces(distorted<Hex8>(), 4), 1e5, 1.0), 1},
      {"LHEX mirrored", 21, mirrored(unit_cube()), 1},
      {"LHEX folded at node 3", 21, folded, 3},
      {"TPRI", 32, distorted<Prism6>(), 0},
      {"TPRI at 1e5", 32, placed(distorted<Prism6>(), 1e5, 1.0), 0},
      {"TPRI collapsed", 32, wedge, 0},
      {"TPRI faces exchanged", 32, swapped_faces(distorted<Prism6>(), 3), 1},
      {"TPRI mirrored", 32, mirrored(distorted<Prism6>()), 1},
      {"IHEX mirrored", 20, mirrored(distorted<Hex20>()), 0},
      {"TETR mirrored", 33, mirrored(distorted<Tet4>()), 0},
      {"LHEX of 7 nodes", 21, Nodes{{0, 1, 1, 0, 0, 1, 1}, {0, 0, 1, 1, 0, 0, 1}, {0, 0, 0, 0, 1, 1, 1}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(inverted_corner(c.type, c.n.x, c.n.y, c.n.z), c.corner);
  }
}

// ---- the integration points of the solids ----------------------------------------------------------------

// Half a single-precision step of the largest coordinate: how far each coordinate of N may lie from the one
// it stands for.
double single_rounding(const Nodes& n) {
  double largest = 0;
  for (const std::vector<double>* v : {&n.x, &n.y, &n.z})
    for (double c : *v) largest = std::max(largest, std::abs(c));
  return std::ldexp(1.0, std::ilogb(largest) - 24);
}

// Every exchange of two nodes of a solid, a cube or a plate (1:100, and 5 x 5 x 0.2 as a thin element of the
// FORCES example), as written or turned far from the origin in single precision, is negative at the
// integration points that the exchange turns over, those nearest the nodes of the smallest edge, face or body
// holding the two: along an LHEX's edge the two at its ends, across a face that face's four, across the body
// all eight (mirrored); along a TPRI's edge between its triangles those two, within a triangle that
// triangle's three, else all six. The element as listed is positive at each point, mirrored negative at each.
TEST(Jacobians, EveryExchangeOfTwoNodesIsNegativeAtTheIntegrationPointsItTurnsOver) {
  struct Shape {
    const char* id;
    I4 type;
    Nodes n;
  };
  const Shape shapes[] = {{"LHEX cube", 21, hex_box(10, 10, 10)},   {"LHEX plate", 21, hex_box(100, 100, 1)},
                          {"LHEX thin", 21, hex_box(5, 5, 0.2)},    {"TPRI cube", 32, right_prism(10, 10, 10)},
                          {"TPRI plate", 32, right_prism(100, 100, 1)}, {"TPRI thin", 32, right_prism(5, 5, 0.2)}};
  for (const Shape& s : shapes)
    for (const bool far : {false, true}) {
      SCOPED_TRACE(std::string(s.id) + (far ? " turned at 1e5" : " as written"));
      const Nodes n = far ? turned_at_1e5(s.n) : s.n;
      const double rounding = far ? single_rounding(n) : 0;
      const auto points = static_cast<std::size_t>(n.x.size());
      NegativePoints got = negative_integration_points(s.type, n.x, n.y, n.z, rounding);
      EXPECT_EQ(got.points, I4(points));
      EXPECT_EQ(got.negative, 0);
      Nodes mirrored = n;
      for (double& x : mirrored.x) x = 2e5 - x;
      EXPECT_EQ(negative_integration_points(s.type, mirrored.x, mirrored.y, mirrored.z, rounding).negative, I4(points));
      for (std::size_t i = 0; i < points; ++i)
        for (std::size_t j = i + 1; j < points; ++j) {
          SCOPED_TRACE("nodes " + std::to_string(i + 1) + " and " + std::to_string(j + 1));
          const Nodes e = exchanged(n, i, j);
          got = negative_integration_points(s.type, e.x, e.y, e.z, rounding);
          const std::vector<std::size_t> want = turned_over(s.type, i, j);
          EXPECT_EQ(got.negative, I4(want.size()));
          EXPECT_EQ(got.first, I4(want.front() + 1));
        }
    }
}

// Sound solids that the corner test refuses, and their analysis integrated: positive at every integration
// point. An LHEX of 20 x 10 x 10 whose face 1-2-3-4 is concave, node 2 moved 0.5 or 3 past the line from node
// 1 to node 3; a cube of 10 with node 1 moved towards its centre until its corner is negative by 6 % or 20 %
// of the product of its Jacobian's rows there, and a TPRI with node 4 leaning below the plane of nodes 1 to 3
// likewise; an LHEX turned at 1e5 whose face 1-2-3-4 is a triangle (node 4 on the line from node 1 to node 3,
// node 8 likewise) with its coordinates written to six digits (sizes 5 to 400) or seven (0.4 and 2: six
// place a node only to within 0.5 there). So is a collapsed one, zero at its collapsed corners.
TEST(Jacobians, SoundSolidsArePositiveAtEveryIntegrationPointWhateverTheirCorners) {
  auto moved = [](Nodes n, std::size_t k, double x, double y, double z) {
    n.x[k] = x, n.y[k] = y, n.z[k] = z;
    return n;
  };
  const double root5 = std::sqrt(5.0);
  struct Case {
    const char* id;
    I4 type;
    Nodes n;
    I4 corner;  // the corner test's
  };
  const Case cases[] = {
      {"concave by 0.5", 21, moved(hex_box(20, 10, 10), 1, 4 + 0.5 / root5, 2 - 1.0 / root5, 0), 2},
      {"concave by 3", 21, moved(hex_box(20, 10, 10), 1, 4 + 3 / root5, 2 - 6 / root5, 0), 2},
      {"corner at -6 %", 21, moved(hex_box(10, 10, 10), 0, 10 - 3.442, 10 - 3.442, 3.442), 1},
      {"corner at -20 %", 21, moved(hex_box(10, 10, 10), 0, 10 - 3.7, 10 - 3.7, 3.7), 1},
      {"TPRI corner at -6 %", 32, moved(right_prism(10, 10, 3), 3, 15, 0, -0.3), 1},
      {"TPRI corner at -20 %", 32, moved(right_prism(10, 10, 3), 3, 15, 0, -1.02), 1},
      {"LHEX collapsed to a wedge", 21, moved(moved(hex_box(1, 1, 1), 3, 0, 0, 0), 7, 0, 0, 1), 0},
      {"TPRI collapsed", 32, moved(right_prism(1, 1, 1), 5, 0, 0, 0), 0},
  };
  for (const Case& c : cases)
    for (const bool far : {false, true}) {
      SCOPED_TRACE(std::string(c.id) + (far ? " turned at 1e5" : ""));
      const Nodes n = far ? turned_at_1e5(c.n) : c.n;
      if (!far) {
        EXPECT_EQ(inverted_corner(c.type, n.x, n.y, n.z), c.corner);
      }
      EXPECT_EQ(negative_integration_points(c.type, n.x, n.y, n.z, far ? single_rounding(n) : 0).negative, 0);
    }
  std::mt19937_64 rng(76);
  std::uniform_real_distribution<double> angle(-1, 1);
  for (const double size : {0.4, 2.0, 5.0, 10.0, 40.0, 400.0}) {
    const int digits = size < 5 ? 7 : 6;
    for (int k = 0; k < 20; ++k) {
      SCOPED_TRACE("straight angle of size " + std::to_string(size) + ", " + std::to_string(k));
      // A random turn of the triangle-faced element about its node 3.
      Nodes n = hex_box(size, size, size);
      n.x[3] = n.x[0] / 2, n.y[3] = n.y[0] / 2, n.x[7] = n.x[4] / 2, n.y[7] = n.y[4] / 2;
      const double a = angle(rng) * 3.14159, b = angle(rng) * 1.5;
      for (std::size_t m = 0; m < 8; ++m) {
        const double x = n.x[m], y = n.y[m], z = n.z[m];
        const double x1 = std::cos(a) * x - std::sin(a) * y, y1 = std::sin(a) * x + std::cos(a) * y;
        n.x[m] = std::cos(b) * x1 + std::sin(b) * z, n.y[m] = y1, n.z[m] = -std::sin(b) * x1 + std::cos(b) * z;
      }
      n = turned_at_1e5(n, digits);
      EXPECT_EQ(negative_integration_points(21, n.x, n.y, n.z, single_rounding(n)).negative, 0);
    }
  }
}

// A determinant that the coordinates' rounding can move to zero is no sign: thin LHEX (random hexahedra of
// size 1 made 0.002 thick, turned at 1e5, right side out as written) come negative at integration points in
// single precision, and pass with its rounding; so does one flat in single precision. An element mirrored is
// negative beyond it at every point, also when it is small far from the origin (0.05 at 1e5, its nodes moved
// by up to 8 % of its size).
TEST(Jacobians, ADeterminantTheCoordinatesRoundingCanMoveToZeroIsNoSign) {
  std::mt19937_64 rng(76);
  int negative = 0;
  for (int k = 0; k < 1000; ++k) {
    Nodes n = elemgeom_test::random_hex(rng, 0, 1);
    for (double& z : n.z) z *= 0.002;
    n = turned_at_1e5(n);
    negative += negative_integration_points(21, n.x, n.y, n.z, 0).negative > 0;
    EXPECT_EQ(negative_integration_points(21, n.x, n.y, n.z, single_rounding(n)).negative, 0) << k;
  }
  EXPECT_GT(negative, 10);
  const Nodes flat = turned_at_1e5(hex_box(5, 5, 0));
  EXPECT_EQ(negative_integration_points(21, flat.x, flat.y, flat.z, single_rounding(flat)).negative, 0);
  Nodes small = hex_box(0.05, 0.05, 0.05);
  for (double& x : small.x) x = -x;
  small = turned_at_1e5(small);
  const NegativePoints got = negative_integration_points(21, small.x, small.y, small.z, single_rounding(small));
  EXPECT_EQ(got.negative, 8);
  EXPECT_EQ(got.first, 1);
  EXPECT_EQ(got.below_zero, 8);
  // Mirrored thin ones of size 0.4 at 1e5 (thickness, digits written): below zero at every point, though
  // rounding can move some of them to zero (not counted negative), so that below zero everywhere tells a
  // mirrored element from one with nodes exchanged.
  for (const auto& [thickness, digits] : {std::pair{0.011, 0}, {0.012, 7}, {0.018, 6}}) {
    SCOPED_TRACE("mirrored, thickness " + std::to_string(thickness) + ", digits " + std::to_string(digits));
    Nodes thin = hex_box(0.4, 0.4, thickness);
    for (double& x : thin.x) x = -x;
    thin = turned_at_1e5(thin, digits);
    const NegativePoints t = negative_integration_points(21, thin.x, thin.y, thin.z, single_rounding(thin));
    EXPECT_GT(t.negative, 0);
    EXPECT_LT(t.negative, 8);
    EXPECT_EQ(t.below_zero, 8);
  }
  // Other types, and arrays shorter than the element, have no integration points here.
  const Nodes tet = distorted<Tet4>();
  EXPECT_EQ(negative_integration_points(33, tet.x, tet.y, tet.z, 0).points, 0);
  const Nodes hex = hex_box(1, 1, 1);
  EXPECT_EQ(negative_integration_points(21, std::span(hex.x).first(7), hex.y, hex.z, 0).points, 0);
}

// Minimal inputs whose Jacobian is diagonal with D at word AT and ones elsewhere, so that the
// determinant is exactly D.
struct Outcome {
  I4 ierr;
  double detj;
  std::array<double, 9> ajinv;
  int at;
};

Outcome run_jacb31(double d) {  // nodes on the X-axis at XI = 0: rows (1,0,0), THY(2)/2 y, THZ(2)/2 z
  const double coord[9] = {0, 0, 0, 1, 0, 0, 2, 0, 0}, xiv[3] = {0, 0, 0}, ofs[6] = {};
  double tdir[27] = {};
  for (int k = 0; k < 3; ++k) {
    tdir[9 * k + 4] = 1;  // y axis
    tdir[9 * k + 8] = 1;  // z axis
  }
  const double thk[6] = {1, 1, 2 * d, 2, 1, 1};
  Outcome o{0, 0, {}, 4};
  o.ajinv.fill(-9);
  double aj[9];
  JACB31(aj, o.ajinv, o.detj, coord, xiv, tdir, thk, ofs, 1, 6, -1, o.ierr);
  return o;
}

Outcome run_jaco30(double d) {  // node 1 at the origin, nodes 2 and 3 along x and y, normal (0,0,1) at node 1
  const std::vector<double> dnxi{-1, 1, 0}, dnet{-1, 0, 1}, shp{1, 0, 0}, xg{0, 1, 0}, yg{0, 0, 1}, zg{0, 0, 0},
      thick{2 * d, 0, 0};
  std::vector<double> vdir(27, 0.0);
  vdir[0 + 3 * 2 + 9 * 2] = 1;
  Outcome o{0, 0, {}, 8};
  o.ajinv.fill(-9);
  double aj[9];
  JACO30(aj, o.ajinv, o.detj, dnxi, dnet, shp, xg, yg, zg, thick, vdir, 0.0, 1, 3, 6, -1, o.ierr);
  return o;
}

Outcome run_jaci31(double d) {
  // Node 1 at the origin, the others along the axes: the Jacobian is diagonal (d, 1, 1).
  const std::vector<double> d1{-1, 1, 0, 0}, d2{-1, 0, 1, 0}, d3{-1, 0, 0, 1}, xg{0, d, 0, 0}, yg{0, 0, 1, 0},
      zg{0, 0, 0, 1};
  Outcome o{0, 0, {}, 0};
  o.ajinv.fill(-9);
  double aj[9];
  JACI31(aj, o.ajinv, o.detj, d1, d2, d3, xg, yg, zg, 1, 4, 6, -1, o.ierr);
  return o;
}

Outcome run_tpja30(double d) {
  double der[18] = {};  // node 1 at the origin, the Jacobian diagonal (d, 1, 1)
  der[0] = der[6] = der[12] = -1;
  der[1] = der[6 + 2] = der[12 + 3] = 1;
  const std::vector<double> xg{0, d, 0, 0, 0, 0}, yg{0, 0, 1, 0, 0, 0}, zg{0, 0, 0, 1, 0, 0};
  Outcome o{0, 0, {}, 0};
  o.ajinv.fill(-9);
  TPJA30(xg, yg, zg, der, 1, o.detj, o.ajinv, 1, 6, -1, o.ierr);
  return o;
}

TEST(Jacobians, DeterminantThresholdsAndSigns) {
  const double above = std::nextafter(eps_det, 1.0), below = std::nextafter(eps_det, 0.0);
  const double above8 = std::nextafter(8 * eps_det, 1.0);
  struct Case {
    const char* id;
    std::function<Outcome(double)> run;
    double d;
    I4 ierr;          // status after the call (callers pass 0 in)
    double detj;      // the returned determinant
    int ajinv;        // 0 untouched, 1 the inverse (1/d on the diagonal word of d), 2 all zeros
  };
  const std::vector<Case> cases = {
      // The beam's nodes are 2 apart: its bound is eps_det times 2 cubed.
      {"JACB31 at the size bound", run_jacb31, 8 * eps_det, -3, 8 * eps_det, 2},
      {"JACB31 above", run_jacb31, above8, 0, above8, 1},
      {"JACB31 negative", run_jacb31, -0.5, 0, 0.5, 1},
      {"JACB31 zero thickness", run_jacb31, 0.0, -3, 0.0, 2},
      // The shell's nodes lie 1 from node 1: the plain bound.
      {"JACO30 at the bound", run_jaco30, eps_det, -3, eps_det, 0},
      {"JACO30 above", run_jaco30, above, 0, above, 1},
      {"JACO30 negative", run_jaco30, -0.5, 0, 0.5, 1},
      {"JACO30 zero thickness", run_jaco30, 0.0, -3, 0.0, 0},
      {"JACI31 at the bound", run_jaci31, eps_det, -1, eps_det, 0},
      {"JACI31 negative at the bound", run_jaci31, -eps_det, -1, -eps_det, 0},
      {"JACI31 above", run_jaci31, above, 0, above, 1},
      {"JACI31 inverted", run_jaci31, -4.0, 0, 4.0, 1},
      {"TPJA30 at the bound", run_tpja30, eps_det, 0, eps_det, 1},
      {"TPJA30 below", run_tpja30, below, -1, below, 0},
      {"TPJA30 inverted", run_tpja30, -4.0, -1, -4.0, 0},
      {"TPJA30 NaN", run_tpja30, std::nan(""), -1, std::nan(""), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const Outcome o = c.run(c.d);
    EXPECT_EQ(o.ierr, c.ierr);
    if (std::isnan(c.detj)) EXPECT_TRUE(std::isnan(o.detj));
    else EXPECT_EQ(o.detj, c.detj);
    if (std::string(c.id).rfind("TPJA30", 0) == 0 && c.ierr != 0) {
      // Only the first column (the undivided cofactors) is written before the test.
      for (int k = 3; k < 9; ++k) EXPECT_EQ(o.ajinv[k], -9);
      continue;
    }
    for (int k = 0; k < 9; ++k) {
      const double inv = k == o.at ? 1 / c.d : (k % 4 == 0 ? 1.0 : 0.0);
      const double want = c.ajinv == 0 ? -9 : c.ajinv == 1 ? inv : 0.0;
      EXPECT_DOUBLE_EQ(o.ajinv[k], want) << k;
    }
  }
}

TEST(Jacobians, FlatTenNodeTetrahedronAndInvertedTwentyNodeHexahedron) {
  {
    SCOPED_TRACE("flat ITET");
    Nodes n = distorted<Tet10>();
    for (double& z : n.z) z = 0.5;
    std::vector<double> d1(10), d2(10), d3(10);
    ITDE30(d1, d2, d3, 0.25, 0.25, 0.25, 0.25);
    double aj[9], ajinv[9], detj = 1;
    for (double& v : ajinv) v = 3;
    I4 ierr = 0;
    JACI31(aj, ajinv, detj, d1, d2, d3, n.x, n.y, n.z, 1, 10, 6, -1, ierr);
    EXPECT_EQ(ierr, -1);
    EXPECT_LE(std::fabs(detj), eps_det);
    for (double v : ajinv) EXPECT_EQ(v, 3);
  }
  {
    // Flat within rounding at size 100: the determinant is far below the size-relative bound, though
    // above the absolute one.
    SCOPED_TRACE("flat ITET of size 100");
    Nodes n = distorted<Tet10>();
    for (std::size_t k = 0; k < 10; ++k) {
      n.x[k] *= 100;
      n.y[k] *= 100;
      n.z[k] = 0.3 * n.x[k] - 0.7 * n.y[k] + 0.1;
    }
    std::vector<double> d1(10), d2(10), d3(10);
    ITDE30(d1, d2, d3, 0.25, 0.25, 0.25, 0.25);
    double aj[9], ajinv[9], detj = 1;
    for (double& v : ajinv) v = 3;
    I4 ierr = 0;
    JACI31(aj, ajinv, detj, d1, d2, d3, n.x, n.y, n.z, 1, 10, 6, -1, ierr);
    EXPECT_EQ(ierr, -1);
    EXPECT_GT(std::fabs(detj), eps_det);
    for (double v : ajinv) EXPECT_EQ(v, 3);
  }
  {
    SCOPED_TRACE("inverted IHEX");
    Nodes n = distorted<Hex20>();
    for (double& x : n.x) x = -x;
    std::vector<double> d1(20), d2(20), d3(20);
    IHDE30(d1, d2, d3, 0.1, 0.2, 0.3);
    double aj[9], ajinv[9], detj = 0;
    I4 ierr = 0;
    JACI31(aj, ajinv, detj, d1, d2, d3, n.x, n.y, n.z, 1, 20, 6, -1, ierr);
    EXPECT_EQ(ierr, 0);
    J a;
    std::copy(aj, aj + 9, a.begin());
    EXPECT_LT(det(a), -1);
    EXPECT_DOUBLE_EQ(detj, -det(a));
  }
}

}  // namespace

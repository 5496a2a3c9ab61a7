// Jacobians against central differences of the point routines, their inverses, the sign conventions of
// the returned determinant and the zero-determinant threshold exactly at its bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom/geometries.hpp"
#include "elemgeom_fixtures.hpp"

namespace {

using namespace elemgeom;
using elemgeom_test::distorted;
using elemgeom_test::Nodes;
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

// Coordinates known only to single precision far from the origin. A millimetre LHEX of about 400 turned in
// space whose face 1-2-3-4 is a triangle, node 4 on the straight line from node 1 to node 3 (node 8 likewise),
// its nodes as a file writes them: a zero determinant at corner 4 exactly, about -48 of 2e6 once rounded to
// single precision, which one step of the largest coordinate accounts for. So do a thin LHEX's (0.1 by 0.1
// by 0.002 at 1e5, right side out as written). An element mirrored or folded beyond that still is refused,
// and so is a small one at 1e5 negative at every corner.
TEST(Jacobians, ACornerNegativeByTheCoordinatesRoundingAlonePasses) {
  auto in_single = [](Nodes n) {
    for (std::vector<double>* v : {&n.x, &n.y, &n.z})
      for (double& c : *v) c = double(float(c));
    return n;
  };
  const Nodes straight = in_single(
      {{9.98146944E+04, 9.96863305E+04, 1.00000000E+05, 9.99073472E+04, 9.99394770E+04, 9.98111131E+04, 1.00124783E+05,
        1.00032130E+05},
       {5.04994360E+04, 5.02472318E+04, 5.00000000E+04, 5.02497180E+04, 5.05947577E+04, 5.03425535E+04, 5.00953217E+04,
        5.03450397E+04},
       {8.54310247E+02, 1.09267079E+03, 1.00000000E+03, 9.27155124E+02, 1.02236703E+03, 1.26072757E+03, 1.16805678E+03,
        1.09521190E+03}});
  const Nodes thin = in_single(
      {{9.99999275E+04, 9.99999865E+04, 1.00000000E+05, 9.99999410E+04, 9.99999259E+04, 9.99999849E+04, 9.99999984E+04,
        9.99999394E+04},
       {4.99999117E+04, 4.99999910E+04, 5.00000000E+04, 4.99999207E+04, 4.99999129E+04, 4.99999922E+04, 5.00000012E+04,
        4.99999219E+04},
       {1.00008336E+03, 1.00009867E+03, 1.00000000E+03, 9.99984683E+02, 1.00008325E+03, 1.00009857E+03, 9.99999893E+02,
        9.99984576E+02}});
  auto swapped_faces = [](Nodes n) {
    for (std::vector<double>* v : {&n.x, &n.y, &n.z}) std::rotate(v->begin(), v->begin() + 4, v->end());
    return n;
  };
  Nodes small_mirrored = unit_cube();
  for (std::size_t k = 0; k < 8; ++k) {
    small_mirrored.x[k] = double(float(1e5 - 0.05 * small_mirrored.x[k]));
    small_mirrored.y[k] = double(float(5e4 + 0.05 * small_mirrored.y[k]));
    small_mirrored.z[k] = double(float(1e3 + 0.05 * small_mirrored.z[k]));
  }
  const double step = 1.0000002e5 * std::numeric_limits<float>::epsilon();
  EXPECT_EQ(inverted_corner(21, straight.x, straight.y, straight.z), 4);  // judged without the rounding
  EXPECT_EQ(inverted_corner(21, straight.x, straight.y, straight.z, step), 0);
  EXPECT_NE(inverted_corner(21, thin.x, thin.y, thin.z), 0);
  EXPECT_EQ(inverted_corner(21, thin.x, thin.y, thin.z, step), 0);
  EXPECT_EQ(inverted_corner(21, swapped_faces(straight).x, swapped_faces(straight).y, swapped_faces(straight).z, step), 1);
  EXPECT_EQ(inverted_corner(21, small_mirrored.x, small_mirrored.y, small_mirrored.z, step), 1);
  Nodes folded = unit_cube();
  folded.x[2] = 0.6, folded.y[2] = 0.6, folded.z[2] = 0.6;
  EXPECT_EQ(inverted_corner(21, folded.x, folded.y, folded.z, 1e-3), 3);
  Nodes prism = distorted<Prism6>();
  for (double& x : prism.x) x = -x;
  EXPECT_EQ(inverted_corner(32, prism.x, prism.y, prism.z, 1e-3), 1);
  // A straight angle of a 400 mm element at 1e5 written to six digits: negative beyond the single-precision
  // step, flat within 5 % of its rows' product; the inside-out ones above stay so with that flatness.
  const Nodes six_digits{{1.00000E+05, 1.00064E+05, 9.96783E+04, 9.98392E+04, 9.99150E+04, 9.99789E+04, 9.95933E+04, 9.97541E+04},
                         {1.00000E+05, 1.00319E+05, 1.00420E+05, 1.00210E+05, 9.97813E+04, 1.00101E+05, 1.00202E+05, 9.99916E+04},
                         {1.00000E+05, 1.00232E+05, 1.00199E+05, 1.00100E+05, 1.00324E+05, 1.00556E+05, 1.00523E+05, 1.00424E+05}};
  const double at_1e5 = 1.00556e5 * std::numeric_limits<float>::epsilon();
  EXPECT_EQ(inverted_corner(21, six_digits.x, six_digits.y, six_digits.z, at_1e5), 4);
  EXPECT_EQ(inverted_corner(21, six_digits.x, six_digits.y, six_digits.z, at_1e5, 0.05), 0);
  EXPECT_EQ(inverted_corner(21, swapped_faces(straight).x, swapped_faces(straight).y, swapped_faces(straight).z, step, 0.05), 1);
  EXPECT_EQ(inverted_corner(21, small_mirrored.x, small_mirrored.y, small_mirrored.z, step, 0.05), 1);
  EXPECT_EQ(inverted_corner(21, folded.x, folded.y, folded.z, 1e-3, 0.05), 3);
  EXPECT_EQ(inverted_corner(32, prism.x, prism.y, prism.z, 1e-3, 0.05), 1);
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

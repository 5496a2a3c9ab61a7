// Local axes and direction cosines: the worked cases, every routine's axes orthonormal and right-handed,
// the degenerate inputs (including a guiding point on the beam line or on the node, which must not give
// NaN axes), and TRSS30 against the rotation of a symmetric tensor.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom_fixtures.hpp"

namespace {

using namespace elemgeom;
using V = std::array<double, 3>;

V cross(const V& a, const V& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Rows of a direction-cosine matrix T (3 x 3, column-major), and columns of an axis matrix E.
V row(const double* t, int i) { return {t[i], t[i + 3], t[i + 6]}; }
V col(const double* e, int j) { return {e[3 * j], e[3 * j + 1], e[3 * j + 2]}; }

void expect_vec(const V& got, const V& want, double tol = 1e-15) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << "component " << i;
}

void expect_right_handed(const V& x, const V& y, const V& z) {
  EXPECT_NEAR(dot(x, x), 1, 1e-14);
  EXPECT_NEAR(dot(y, y), 1, 1e-14);
  EXPECT_NEAR(dot(z, z), 1, 1e-14);
  EXPECT_NEAR(dot(x, y), 0, 1e-14);
  EXPECT_NEAR(dot(y, z), 0, 1e-14);
  EXPECT_NEAR(dot(z, x), 0, 1e-14);
  expect_vec(cross(x, y), z, 1e-14);
}

TEST(LocalAxes, FlatShellAxes) {
  double t[9];
  I4 ierr = 5;
  const std::vector<double> x{0, 1, 0}, y{0, 0, 1}, z{0, 0, 0};
  DIRC30(t, x, y, z, 6, 0, ierr);
  EXPECT_EQ(ierr, 0);
  expect_vec(row(t, 0), {1, 0, 0});
  expect_vec(row(t, 1), {0, 1, 0});
  expect_vec(row(t, 2), {0, 0, 1});

  const std::vector<double> xs{0.3, 1.4, -0.2}, ys{-1, 0.5, 0.9}, zs{2, 2.7, 1.1};
  DIRC30(t, xs, ys, zs, 6, 0, ierr);
  ASSERT_EQ(ierr, 0);
  expect_right_handed(row(t, 0), row(t, 1), row(t, 2));
  // x along node 1 to node 2, z along (P2 - P1) x (P3 - P1).
  const V d12{1.1, 1.5, 0.7}, d13{-0.5, 1.9, -0.9};
  const V n = cross(d12, d13);
  EXPECT_NEAR(dot(row(t, 0), d12), std::sqrt(dot(d12, d12)), 1e-14);
  EXPECT_NEAR(dot(row(t, 2), n), std::sqrt(dot(n, n)), 1e-14);
}

TEST(LocalAxes, LengthBoundsOfTheAxes) {
  // DIRC30 fails when a length is below 1e-6 (exactly 1e-6 passes); LNCB31 fails at 1e-6 or less.
  const double at = 1e-6, under = std::nextafter(at, 0.0), over = std::nextafter(at, 1.0);
  ASSERT_EQ(std::sqrt(at * at), at);
  struct Case { const char* id; std::vector<double> x, y; I4 ierr; };
  for (const Case& c : {Case{"x-axis of length 1e-6", {0, at, 0}, {0, 0, 1}, 0},
                        Case{"x-axis just below", {0, under, 0}, {0, 0, 1}, -3},
                        Case{"z-axis of length 1e-6", {0, 1, 5}, {0, 0, at}, 0},
                        Case{"z-axis just below", {0, 1, 5}, {0, 0, under}, -3}}) {
    SCOPED_TRACE(c.id);
    double t[9];
    I4 ierr = 7;
    DIRC30(t, c.x, c.y, std::vector<double>(3, 0.0), 6, -1, ierr);
    EXPECT_EQ(ierr, c.ierr);
  }
  for (const auto& [tx, want] : {std::pair{at, -3}, std::pair{over, 0}}) {
    const double p[3] = {0, 0, 0}, g[3] = {0, 0, 1};
    double e[9] = {tx, 0, 0, 0, 0, 0, 0, 0, 0}, t[9];
    I4 ierr = 0;
    LNCB31(p, g, 0, e, t, 6, -1, ierr);
    EXPECT_EQ(ierr, want) << "tangent length " << tx;
  }
}

TEST(LocalAxes, CurvedShellNodeAxes) {
  // A flat 8-node element in the XY-plane, nodes counter-clockwise: z = (0, 0, 1) at every node.
  const std::vector<double> xi{-1, 0, 1, 1, 1, 0, -1, -1}, et{-1, -1, -1, 0, 1, 1, 1, 0};
  std::vector<double> x(8), y(8), z(8, 0.0);
  for (int k = 0; k < 8; ++k) {
    x[k] = 3 + 2 * xi[k] + 0.2 * et[k];
    y[k] = 1 + 1.5 * et[k];
  }
  double dcos[72] = {};
  for (I4 node = 1; node <= 8; ++node) {
    double d1[8], d2[8], v[8];
    SHQU30(d1, d2, v, xi[node - 1], et[node - 1], xi, et);
    I4 ierr = 9;
    RCOS30(x, y, z, d1, d2, v, dcos, 1, node, 8, 0, 6, 0, ierr);
    EXPECT_EQ(ierr, 0);
  }
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    // Row k holds, per global component, the x-, y- and z-axis values.
    const V ax{dcos[k], dcos[k + 24], dcos[k + 48]}, ay{dcos[k + 8], dcos[k + 32], dcos[k + 56]},
        az{dcos[k + 16], dcos[k + 40], dcos[k + 64]};
    expect_vec(az, {0, 0, 1});
    expect_right_handed(ax, ay, az);
  }

  // A curved 6-node triangle, each node's axes orthonormal and right-handed, x along d/dL1; and with the
  // reference option 2 the x-axis lies in the plane of the normal and the global Y-axis.
  const std::vector<double> tx{0, 2, 0, 1, 0, 1}, ty{0, 0, 2, 1, 1, 0}, tz{0, 0.1, 0.2, 0.3, 0.1, 0.05};
  const double l1[6] = {1, 0, 0, 0.5, 0, 0.5}, l2[6] = {0, 1, 0, 0.5, 0.5, 0};
  double tcos[54] = {};
  for (I4 node = 1; node <= 6; ++node) {
    double d1[6], d2[6], v[6];
    SHTR30(d1, d2, v, l1[node - 1], l2[node - 1]);
    for (I4 ref : {0, 2}) {
      I4 ierr = 9;
      RCOS30(tx, ty, tz, d1, d2, v, tcos, 1, node, 6, ref, 6, 0, ierr);
      EXPECT_EQ(ierr, 0);
      const int k = node - 1;
      const V ax{tcos[k], tcos[k + 18], tcos[k + 36]}, ay{tcos[k + 6], tcos[k + 24], tcos[k + 42]},
          az{tcos[k + 12], tcos[k + 30], tcos[k + 48]};
      expect_right_handed(ax, ay, az);
      if (ref == 2) {
        EXPECT_NEAR(dot(cross(az, V{0, 1, 0}), ax), 0, 1e-14);
      }
    }
  }
}

TEST(LocalAxes, TangentsForANormal) {
  // n = (1, 0, 0) with option 1: X is too close to the normal, Y qualifies.
  double e[9] = {0, 0, 0, 0, 0, 0, 1, 0, 0};
  I4 ierr = 0;
  const auto lines = elemgeom_test::printed([&] { LNCS30(e, 1, 0, ierr); });
  EXPECT_EQ(ierr, 3);
  expect_vec(col(e, 0), {0, 1, 0});
  expect_vec(col(e, 1), {0, 0, 1});
  EXPECT_EQ(lines, (std::vector<std::string>{"", "", "", " *** ERROR RETURN FROM LNCS30 ***", "",
                                             "     ERROR FLAG=  3"}));

  struct Case { const char* id; V n; I4 ref; I4 status; };
  const double s = 1 / std::sqrt(3.0);
  for (const Case& c : {Case{"X", {0, 0.6, 0.8}, 1, 0}, Case{"Y", {s, s, s}, 2, 0}, Case{"Z", {0.6, 0, 0.8}, 3, 0},
                        Case{"option 0", {0, 0, 1}, 0, 3}, Case{"option 4", {0, 0, 1}, 4, 3},
                        Case{"Z along n, then X", {0, 0, 1}, 3, 3}, Case{"below 0", {0, 0, 1}, -2, 0}}) {
    SCOPED_TRACE(c.id);
    double m[9] = {0, 0, 0, 0, 0, 0, c.n[0], c.n[1], c.n[2]};
    I4 st = 0;
    elemgeom_test::printed([&] { LNCS30(m, c.ref, -1, st); });
    EXPECT_EQ(st, c.status);
    expect_right_handed(col(m, 0), col(m, 1), col(m, 2));
  }
}

TEST(LocalAxes, StraightBeamAxes) {
  double t[9];
  const std::vector<double> x{0, 1, 0}, y{0, 0, 1}, z{0, 0, 0};
  DCGP30(t, x, y, z);
  expect_vec(row(t, 0), {1, 0, 0});
  expect_vec(row(t, 1), {0, 0, -1});
  expect_vec(row(t, 2), {0, 1, 0});

  const std::vector<double> xs{1, 2.5, 0.3}, ys{0.2, -0.4, 1.7}, zs{-1, 0.6, 0.1};
  DCGP30(t, xs, ys, zs);
  expect_right_handed(row(t, 0), row(t, 1), row(t, 2));
  // z lies in the plane of the three points, on the side of the guiding point.
  const V g{0.3 - 1, 1.7 - 0.2, 0.1 + 1};
  EXPECT_NEAR(dot(row(t, 1), g), 0, 1e-14);
  EXPECT_GT(dot(row(t, 2), g), 0);

  // A guiding point only just off the line (sine 2e-6) still defines the axes.
  DCGP30(t, std::vector<double>{0, 1, 1}, std::vector<double>{0, 0, 2e-6}, std::vector<double>{0, 0, 0});
  expect_vec(row(t, 0), {1, 0, 0});
  expect_vec(row(t, 1), {0, 0, -1});
  expect_vec(row(t, 2), {0, 1, 0});
}

TEST(LocalAxes, StraightBeamWithoutAxesGivesZeros) {
  // A guiding point on the beam line, or coinciding end nodes: no axes, a zero matrix (not NaN). A point
  // computed on the line lies a rounding error off it: that is on the line all the same.
  struct Case { const char* id; std::vector<double> x, y, z; };
  for (const Case& c : {Case{"guide on the line", {0, 1, 3}, {0, 1, 3}, {0, 0, 0}},
                        Case{"guide on the line up to rounding", {0, 0.1, 0.3}, {0, 0.2, 0.6}, {0, 0.3, 0.9}},
                        Case{"guide on the line within a sine of 1e-6", {0, 1, 2}, {0, 0, 1e-6}, {0, 0, 0}},
                        Case{"guide on node 1", {0, 1, 0}, {0, 0, 0}, {0, 0, 0}},
                        Case{"end nodes coincide", {1, 1, 0}, {2, 2, 5}, {0, 0, 0}}}) {
    SCOPED_TRACE(c.id);
    double t[9];
    for (double& v : t) v = 7;
    DCGP30(t, c.x, c.y, c.z);
    for (double v : t) EXPECT_EQ(v, 0.0);
  }
}

TEST(LocalAxes, BeamNodeAxes) {
  const double p[3] = {0, 0, 0}, g[3] = {0, 0, 1};
  double e[9], t[9];
  I4 ierr = 0;
  auto run = [&](double ang) {
    for (double& v : e) v = 0;
    e[0] = 1;
    LNCB31(p, g, ang, e, t, 6, 0, ierr);
  };
  run(0);
  EXPECT_EQ(ierr, 0);
  expect_vec(col(e, 0), {1, 0, 0});
  expect_vec(col(e, 1), {0, 0, 1});
  expect_vec(col(e, 2), {0, -1, 0});
  expect_vec(row(t, 1), {0, 0, 1});
  run(270);
  expect_vec(col(e, 1), {0, 1, 0});
  expect_vec(col(e, 2), {0, 0, 1});
  expect_vec(row(t, 2), {0, 0, 1});
  run(0.0009);  // below 0.001 in magnitude: no rotation
  expect_vec(col(e, 1), {0, 0, 1}, 0);
  run(37);
  expect_right_handed(col(e, 0), col(e, 1), col(e, 2));
  EXPECT_EQ(ierr, 0);
}

TEST(LocalAxes, BeamNodeWithoutAxesFails) {
  struct Case { const char* id; V p, g, t; };
  for (const Case& c : {Case{"guiding point on the node", {1, 2, 3}, {1, 2, 3}, {1, 0, 0}},
                        Case{"guiding point on the tangent line", {0, 0, 0}, {5, 0, 0}, {1, 0, 0}},
                        Case{"vanishing tangent", {0, 0, 0}, {0, 1, 0}, {0, 0, 0}}}) {
    SCOPED_TRACE(c.id);
    double e[9] = {c.t[0], c.t[1], c.t[2], 0, 0, 0, 0, 0, 0}, t[9] = {};
    I4 ierr = 0;
    const auto lines = elemgeom_test::printed([&] { LNCB31(c.p, c.g, 270, e, t, 6, 0, ierr); });
    EXPECT_EQ(ierr, -3);
    for (double v : e) EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(lines, (std::vector<std::string>{"", "", "", " *** ERROR RETURN FROM LNCB31 ***",
                                               "     ERROR FLAG = -3"}));
  }
}

// A curved 3-node beam with guiding points above it.
struct Beam {
  double ang[3] = {270, 270, 270};
  double pos[9] = {0, 0, 0, 1, 0.2, 0, 2, 0, 0.1};
  double guide[9] = {0, 0, 5, 1, 0.2, 5, 2, 0, 5};
};

TEST(LocalAxes, BeamAxesAtThreeNodes) {
  const Beam b;
  double lamb[27], again[27];
  I4 ierr = 0;
  const double zero[6] = {0, 0, 0, 0, 0, 0}, equal[6] = {0.3, -0.2, 0.3, -0.2, 0.3, -0.2};
  DCOS31(b.ang, b.guide, b.pos, lamb, zero, 6, 0, 1, ierr);
  EXPECT_EQ(ierr, 0);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    expect_right_handed(col(lamb + 9 * k, 0), col(lamb + 9 * k, 1), col(lamb + 9 * k, 2));
  }
  // Tangents of the quadratic through the nodes: at node 2 along node 3 - node 1.
  const V t2{2, 0, 0.1};
  EXPECT_NEAR(dot(col(lamb + 9, 0), t2), std::sqrt(dot(t2, t2)), 1e-14);
  // Equal eccentricities at all nodes stop after the first pass: the same axes as without them; so do
  // eccentricities that vary by 1e-4 or less, not by more.
  DCOS31(b.ang, b.guide, b.pos, again, equal, 6, 0, 1, ierr);
  for (int k = 0; k < 27; ++k) EXPECT_EQ(again[k], lamb[k]);
  const double spread = 1e-4, wider = std::nextafter(spread, 1.0);
  const double at_bound[6] = {0, 0, spread, 0, 0, 0}, past[6] = {0, 0, wider, 0, 0, 0};
  DCOS31(b.ang, b.guide, b.pos, again, at_bound, 6, 0, 1, ierr);
  for (int k = 0; k < 27; ++k) EXPECT_EQ(again[k], lamb[k]);
  DCOS31(b.ang, b.guide, b.pos, again, past, 6, 0, 1, ierr);
  EXPECT_NE(again[0], lamb[0]);
  // Varying eccentricities move the nodes along their axes and change the tangents.
  const double varying[6] = {0, 0, 0.5, 0, 0, 0};
  DCOS31(b.ang, b.guide, b.pos, again, varying, 6, 0, 1, ierr);
  EXPECT_NE(again[0], lamb[0]);
  for (int k = 0; k < 3; ++k) expect_right_handed(col(again + 9 * k, 0), col(again + 9 * k, 1), col(again + 9 * k, 2));
}

TEST(LocalAxes, StressTransformation) {
  double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, ts[36];
  TRSS30(id, ts);
  for (int k = 0; k < 36; ++k) EXPECT_EQ(ts[k], k % 7 == 0 ? 1.0 : 0.0) << k;

  // Rotation by 90 degrees about Z (rows (0,1,0), (-1,0,0), (0,0,1)): (s1..s6) -> (s2, s1, s3, -s4, -s6, s5).
  const double rz[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  TRSS30(rz, ts);
  const double s[6] = {1, 2, 3, 4, 5, 6};
  const double want[6] = {2, 1, 3, -4, -6, 5};
  for (int k = 0; k < 6; ++k) {
    double v = 0;
    for (int m = 0; m < 6; ++m) v += ts[k + 6 * m] * s[m];
    EXPECT_EQ(v, want[k]) << k;
  }

  // A general rotation against A S A^T of the symmetric tensor S.
  const double a = 0.3, b = -1.1, c = 0.7;
  const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c),
               sc = std::sin(c);
  // Rows are the new axes: R = Rz(a) Ry(b) Rx(c), stored by columns.
  const double r[3][3] = {{ca * cb, ca * sb * sc - sa * cc, ca * sb * cc + sa * sc},
                          {sa * cb, sa * sb * sc + ca * cc, sa * sb * cc - ca * sc},
                          {-sb, cb * sc, cb * cc}};
  double A[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) A[i + 3 * j] = r[i][j];
  TRSS30(A, ts);
  const double S[3][3] = {{4, 1.5, -2}, {1.5, 3, 0.5}, {-2, 0.5, 7}};
  double sp[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q) sp[i][j] += r[i][p] * S[p][q] * r[j][q];
  const int pair[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 2}, {2, 0}};
  double sv[6];
  for (int m = 0; m < 6; ++m) sv[m] = S[pair[m][0]][pair[m][1]];
  for (int k = 0; k < 6; ++k) {
    double v = 0;
    for (int m = 0; m < 6; ++m) v += ts[k + 6 * m] * sv[m];
    EXPECT_NEAR(v, sp[pair[k][0]][pair[k][1]], 1e-13) << k;
  }
}

}  // namespace

// Direct location in 2-node beams, 3-node triangles and 4-node tetrahedra: the worked numbers, a located
// mapped point comes back, the determinant rules at their bound, handedness and its warning.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom_fixtures.hpp"

namespace {

using namespace elemgeom;
using Coords = std::vector<double>;

struct Located {
  I4 ierr;
  std::array<double, 4> c;  // natural coordinates out (beam: XI, ET, ZE)
};

constexpr double untouched = -77;

Located beam(Coords x, Coords y, Coords z, double thy, double thz, double px, double py, double pz) {
  Located r{99, {untouched, untouched, untouched, untouched}};
  elemgeom_test::printed(
      [&] { XHZ02(r.c[0], r.c[1], r.c[2], x, y, z, Coords{thy, thy}, Coords{thz, thz}, px, py, pz, 1, 6, -1, r.ierr); });
  return r;
}
Located triangle(Coords x, Coords y, Coords z, double thick, double px, double py, double pz) {
  Located r{99, {untouched, untouched, untouched, untouched}};
  elemgeom_test::printed(
      [&] { XHZ03(r.c[0], r.c[1], r.c[2], r.c[3], x, y, z, Coords(3, thick), px, py, pz, 1, 6, -1, r.ierr); });
  return r;
}
Located tetrahedron(Coords x, Coords y, Coords z, double px, double py, double pz) {
  Located r{99, {untouched, untouched, untouched, untouched}};
  elemgeom_test::printed([&] { XHZ04(r.c[0], r.c[1], r.c[2], r.c[3], x, y, z, px, py, pz, 1, 6, -1, r.ierr); });
  return r;
}

TEST(DirectLocation, WorkedNumbers) {
  const double u = untouched;
  struct Case {
    const char* id;
    std::function<Located()> run;
    I4 ierr;
    std::array<double, 4> want;
  };
  const std::vector<Case> cases = {
      {"beam, point on the axis", [] { return beam({0, 2, 0}, {0, 0, 1}, {0, 0, 0}, 0.2, 0.2, 1.5, 0, 0); }, 0,
       {0.5, 0, 0, u}},
      {"beam, slender (det 4e-6, length 2, section 0.004)",
       [] { return beam({0, 2, 0}, {0, 0, 1}, {0, 0, 0}, 0.004, 0.004, 1.5, 0, 0); }, 0, {0.5, 0, 0, u}},
      {"beam, THY 0", [] { return beam({0, 2, 0}, {0, 0, 1}, {0, 0, 0}, 0.0, 0.2, 1.5, 0, 0); }, -2,
       {u, u, u, u}},
      {"beam, negative thickness", [] { return beam({0, 2, 0}, {0, 0, 1}, {0, 0, 0}, -0.2, 0.2, 1.5, 0, 0); }, -1,
       {u, u, u, u}},
      // A guiding point on the beam line defines no axes: a failure, not NaN coordinates.
      {"beam, guiding point on the beam line",
       [] { return beam({0, 2, 5}, {0, 0, 0}, {0, 0, 0}, 0.2, 0.2, 1.5, 0, 0); }, -2, {u, u, u, u}},
      {"beam, guiding point computed on the beam line",
       [] { return beam({0, 0.1, 0.3}, {0, 0.2, 0.6}, {0, 0.3, 0.9}, 0.2, 0.2, 0.05, 0.1, 0.15); }, -2,
       {u, u, u, u}},
      {"beam, end nodes coincide", [] { return beam({1, 1, 0}, {0, 0, 1}, {0, 0, 0}, 0.2, 0.2, 1, 0, 0); }, -2,
       {u, u, u, u}},
      {"triangle", [] { return triangle({0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 0.5, 0.25, 0.25, 0.125); }, 0,
       {0.5, 0.25, 0.25, 0.5}},
      {"triangle, THICK 1e-5", [] { return triangle({0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 1e-5, 0.25, 0.25, 0); }, -2,
       {u, u, u, u}},
      {"triangle, nodes on a line", [] { return triangle({0, 1, 2}, {0, 1, 2}, {0, 0, 0}, 0.5, 0.2, 0.2, 0); }, -3,
       {u, u, u, u}},
      {"tetrahedron, right-handed, centroid",
       [] { return tetrahedron({0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, 0.25, 0.25, 0.25); }, 0,
       {0.25, 0.25, 0.25, 0.25}},
      {"tetrahedron, left-handed (nodes 2 and 3 swapped)",
       [] { return tetrahedron({0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, 0.1, 0.2, 0.3); }, 0,
       {0.4, 0.2, 0.1, 0.3}},
      {"tetrahedron, flat", [] { return tetrahedron({0, 1, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 0}, 0.2, 0.2, 0); }, -2,
       {u, u, u, u}},
      // A point that is not a number (or infinitely far) has no natural coordinates.
      {"beam, NaN point", [] { return beam({0, 2, 0}, {0, 0, 1}, {0, 0, 0}, 0.2, 0.2, 1.5, std::nan(""), 0); }, -2,
       {u, u, u, u}},
      {"triangle, infinite point",
       [] { return triangle({0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 0.5, HUGE_VAL, 0.25, 0.125); }, -2, {u, u, u, u}},
      {"tetrahedron, NaN point",
       [] { return tetrahedron({0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, 0.25, 0.25, std::nan("")); }, -2,
       {u, u, u, u}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const Located r = c.run();
    EXPECT_EQ(r.ierr, c.ierr);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(r.c[k], c.want[k], 1e-15) << k;
  }
}

TEST(DirectLocation, DeterminantBoundIsExclusive) {
  // A triangle's bound is 1e-5 times the cube of its size (the largest distance from node 1). The unit right
  // triangle: det = THICK / 2, exactly 1e-5 for THICK 2e-5 (which passes), a hair below it fails.
  EXPECT_EQ(triangle({0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 2e-5, 0.25, 0.25, 0).ierr, 0);
  EXPECT_EQ(triangle({0, 1, 0}, {0, 0, 1}, {0, 0, 0}, std::nextafter(2e-5, 0.0), 0.25, 0.25, 0).ierr, -2);
  // The same shape in millimetres, and a thousandth of it: the bound follows the size.
  for (const double scale : {1e3, 1e-3}) {
    SCOPED_TRACE(scale);
    EXPECT_EQ(triangle({0, scale, 0}, {0, 0, scale}, {0, 0, 0}, 2e-5 * scale * 1.001, 0.25 * scale, 0.25 * scale, 0).ierr, 0);
    EXPECT_EQ(triangle({0, scale, 0}, {0, 0, scale}, {0, 0, 0}, 2e-5 * scale * 0.999, 0.25 * scale, 0.25 * scale, 0).ierr, -2);
  }
}

TEST(DirectLocation, ABeamIsMeasuredByItsLengthAndSection) {
  // A slender strut (3 m long, 20 mm section) and a stocky beam are both located, in metres and in
  // millimetres; a beam without a section is collapsed.
  struct Case { const char* id; double length, thy, thz; I4 want; };
  const Case cases[] = {{"slender, metres", 3, 0.02, 0.02, 0},   {"slender, millimetres", 3000, 20, 20, 0},
                        {"stocky, 0.1 m", 0.1, 0.01, 0.01, 0},     {"no section", 1, 0.5, 0, -2},
                        {"no length", 0, 0.5, 0.5, -2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const Located r = beam({0, c.length, 0}, {0, 0, 1}, {0, 0, 0}, c.thy, c.thz, c.length / 4, 0, 0);
    EXPECT_EQ(r.ierr, c.want);
    if (c.want == 0) {
      EXPECT_NEAR(r.c[0], -0.5, 1e-14);
    }
  }
}

TEST(DirectLocation, MappedPointsComeBack) {
  {  // beam: p = x1 + (xi + 1) a + eta b + zeta c
    const Coords x{0.5, 2.5, 1}, y{-1, 0.2, 3}, z{0.3, 1.1, 0.2};
    double t[9];
    DCGP30(t, x, y, z);
    const double thy = 0.3, thz = 0.5, xi = 0.4, et = -0.7, ze = 0.2;
    double p[3];
    const double a[3] = {(x[1] - x[0]) / 2, (y[1] - y[0]) / 2, (z[1] - z[0]) / 2};
    const double x1[3] = {x[0], y[0], z[0]};
    for (int i = 0; i < 3; ++i) p[i] = x1[i] + (xi + 1) * a[i] + et * thy / 2 * t[1 + 3 * i] + ze * thz / 2 * t[2 + 3 * i];
    const Located r = beam(x, y, z, thy, thz, p[0], p[1], p[2]);
    EXPECT_EQ(r.ierr, 0);
    EXPECT_NEAR(r.c[0], xi, 1e-14);
    EXPECT_NEAR(r.c[1], et, 1e-14);
    EXPECT_NEAR(r.c[2], ze, 1e-14);
  }
  {  // triangle: the shell point routine gives the point
    const Coords x{0.2, 1.5, 0.1}, y{0, 0.4, 1.3}, z{0.1, 0.3, 0.6};
    const std::vector<double> thick(3, 0.4);
    double p[3];
    I4 ierr = 0;
    XYZ203(p[0], p[1], p[2], x, y, z, 0.3, 0.45, -0.6, thick, 1, 6, -1, ierr);
    const Located r = triangle(x, y, z, 0.4, p[0], p[1], p[2]);
    EXPECT_EQ(r.ierr, 0);
    EXPECT_NEAR(r.c[0], 0.3, 1e-14);
    EXPECT_NEAR(r.c[1], 0.45, 1e-14);
    EXPECT_NEAR(r.c[2], 0.25, 1e-14);
    EXPECT_NEAR(r.c[3], -0.6, 1e-14);
  }
  {  // left-handed tetrahedron and its point routine
    const Coords x{0, 0, 2, 0.1}, y{0, 1.5, 0, 0.2}, z{0, 0.1, 0.2, 1.2};
    double p[3];
    XYZ04(p[0], p[1], p[2], x, y, z, 0.1, 0.2, 0.3, 1, 6, -1);
    const Located r = tetrahedron(x, y, z, p[0], p[1], p[2]);
    EXPECT_EQ(r.ierr, 0);
    EXPECT_NEAR(r.c[0], 0.1, 1e-14);
    EXPECT_NEAR(r.c[1], 0.2, 1e-14);
    EXPECT_NEAR(r.c[2], 0.3, 1e-14);
    EXPECT_NEAR(r.c[3], 0.4, 1e-14);
  }
}

TEST(DirectLocation, Handedness) {
  I4 left = 5;
  CHLR30(Coords{0, 1, 0, 0}, Coords{0, 0, 1, 0}, Coords{0, 0, 0, 1}, 1, 6, -1, left);
  EXPECT_EQ(left, 0);
  CHLR30(Coords{0, 0, 1, 0}, Coords{0, 1, 0, 0}, Coords{0, 0, 0, 1}, 1, 6, -1, left);
  EXPECT_EQ(left, -1);
  left = 5;
  CHLR30(Coords{0, 1, 0, 1}, Coords{0, 0, 1, 1}, Coords{0, 0, 0, 0}, 1, 6, -1, left);
  EXPECT_EQ(left, -1);  // flat counts as left
  // A sound tetrahedron of size 2e-5 (s = 8e-15) is no flat one: its handedness is told and it is
  // located, right-handed (with the warning) and left-handed.
  const double h = 2e-5;
  left = 5;
  CHLR30(Coords{0, h, 0, 0}, Coords{0, 0, h, 0}, Coords{0, 0, 0, h}, 1, 6, -1, left);
  EXPECT_EQ(left, 0);
  const Located right = tetrahedron({0, h, 0, 0}, {0, 0, h, 0}, {0, 0, 0, h}, h / 4, h / 4, h / 4);
  EXPECT_EQ(right.ierr, 0);
  EXPECT_NEAR(right.c[0], 0.25, 1e-12);
  const Located mirrored = tetrahedron({0, 0, h, 0}, {0, h, 0, 0}, {0, 0, 0, h}, h / 4, h / 4, h / 4);
  EXPECT_EQ(mirrored.ierr, 0);
  EXPECT_NEAR(mirrored.c[3], 0.25, 1e-12);
}

TEST(DirectLocation, FarFromTheOriginAsNearIt) {
  // Elements of size 10 at offsets 0, 1e4 and 1e5: the natural coordinates of a mapped point come back to
  // the accuracy of the element, not of its distance from the origin.
  for (const double off : {0.0, 1e4, 1e5}) {
    SCOPED_TRACE(off);
    const Coords x{off + 0, off + 10, off + 1}, y{off + 0, off + 2, off + 9}, z{off + 0, off + 1, off + 2};
    const std::vector<double> thick(3, 0.5);
    double p[3];
    I4 ierr = 0;
    XYZ203(p[0], p[1], p[2], x, y, z, 0.3, 0.45, -0.6, thick, 1, 6, -1, ierr);
    const Located t = triangle(x, y, z, 0.5, p[0], p[1], p[2]);
    EXPECT_EQ(t.ierr, 0);
    EXPECT_NEAR(t.c[0], 0.3, 1e-9);
    EXPECT_NEAR(t.c[1], 0.45, 1e-9);
    EXPECT_NEAR(t.c[3], -0.6, 1e-6);  // across a thickness of 0.5

    const Coords tx{off + 0, off + 0, off + 10, off + 1}, ty{off + 0, off + 8, off + 0, off + 2},
        tz{off + 0, off + 1, off + 2, off + 9};
    XYZ04(p[0], p[1], p[2], tx, ty, tz, 0.1, 0.2, 0.3, 1, 6, -1);
    const Located r = tetrahedron(tx, ty, tz, p[0], p[1], p[2]);
    EXPECT_EQ(r.ierr, 0);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(r.c[static_cast<std::size_t>(k)], 0.1 * (k + 1), 1e-9);
  }
}

class DirectLocation : public testing::TestWithParam<int> {};

// Node 4 in the plane of nodes 1 to 3 (exactly, up to rounding of its coordinates): status -2 every time,
// never coordinates computed from rounding noise. A thousand tetrahedra from one sequence, a quarter to a
// test.
TEST_P(DirectLocation, FlatTetrahedraAtRandomCoordinatesFail) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0), scale(0.1, 100.0);
  int failed = 0;
  for (int n = 0; n < 1000; ++n) {
    const double s = scale(gen);
    Coords x(4), y(4), z(4);
    for (int k = 0; k < 3; ++k) {
      x[static_cast<std::size_t>(k)] = s * u(gen);
      y[static_cast<std::size_t>(k)] = s * u(gen);
      z[static_cast<std::size_t>(k)] = s * u(gen);
    }
    const double a = u(gen), b = u(gen);
    if (n / 250 != GetParam()) continue;
    x[3] = x[0] + a * (x[1] - x[0]) + b * (x[2] - x[0]);
    y[3] = y[0] + a * (y[1] - y[0]) + b * (y[2] - y[0]);
    z[3] = z[0] + a * (z[1] - z[0]) + b * (z[2] - z[0]);
    if (tetrahedron(x, y, z, x[0], y[0], z[0]).ierr == -2) ++failed;
  }
  EXPECT_EQ(failed, 250);
}

INSTANTIATE_TEST_SUITE_P(Quarters, DirectLocation, testing::Range(0, 4));

}  // namespace

// Newton location in beams, shells and solids: mapped points come back for every type (near the origin
// and far from it), the step counts of the worked cube, failures and non-convergence with their reports,
// and the types without geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom/geometries.hpp"
#include "location_fixtures.hpp"

namespace {

using namespace elemgeom;
using elemgeom_test::P3;
using Lines = std::vector<std::string>;
using elemgeom_test::distorted;
using elemgeom_test::every_type;
using elemgeom_test::Elem;
using elemgeom_test::forward;
using elemgeom_test::locate;
using elemgeom_test::Located;
using elemgeom_test::make;
using elemgeom_test::Nodes;
using elemgeom_test::printed;

constexpr double eps = 1e-8;

// Random natural coordinates well inside the region.
P3 interior(Region region, std::mt19937& gen) {
  std::uniform_real_distribution<double> u(-0.85, 0.85), a(0.05, 0.9);
  switch (region) {
    case Region::Beam:
    case Region::Box: return {u(gen), u(gen), u(gen)};
    case Region::Wedge: {
      double l1 = a(gen), l2 = a(gen);
      while (l1 + l2 > 0.95) l1 = a(gen), l2 = a(gen);
      return {l1, l2, u(gen)};
    }
    default: {
      double l1 = a(gen), l2 = a(gen), l3 = a(gen);
      while (l1 + l2 + l3 > 0.95) l1 = a(gen), l2 = a(gen), l3 = a(gen);
      return {l1, l2, l3};
    }
  }
}

TEST(NewtonLocation, MappedPointsComeBackForEveryType) {
  std::mt19937 gen(11);
  // Unit size at the origin, and elements of size 10 at 1e5 from it.
  for (const auto& [scale, offset] : {std::pair{1.0, 0.0}, std::pair{5.0, 1e5}}) {
    for (const Elem& e : every_type(scale, offset)) {
      for (int k = 0; k < 20; ++k) {
        const P3 c = interior(e.region, gen);
        SCOPED_TRACE("type " + std::to_string(e.type) + " offset " + std::to_string(offset) + " at " +
                     std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]));
        const Located r = locate(e, forward(e, c));
        ASSERT_EQ(r.ierr, 0);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(r.c[i], c[i], 1e-7);
      }
    }
  }
}

// The 20-node hexahedron shaped as the cube [0, 2]^3 with straight edges.
Elem cube20() {
  Elem e{20, {}, {}, {}, {}, Region::Box};
  for (std::size_t k = 0; k < 20; ++k) {
    e.n.x.push_back(1 + Hex20::xi_sign[k]);
    e.n.y.push_back(1 + Hex20::et_sign[k]);
    e.n.z.push_back(1 + Hex20::ze_sign[k]);
  }
  return e;
}

std::string line_with(const Lines& l, const std::string& start) {
  for (const std::string& s : l)
    if (s.rfind(start, 0) == 0) return s;
  return "<no line " + start + ">";
}

TEST(NewtonLocation, StepsOfTheWorkedCube) {
  struct Case {
    P3 q, want;
    int steps;  // reported: the steps before the last one
  };
  for (const Case& c : {Case{{2, 2, 2}, {1, 1, 1}, 1}, Case{{1, 1, 1}, {0, 0, 0}, 0}}) {
    Located r{};
    const Lines l = printed([&] { r = locate(cube20(), c.q, 2); });
    EXPECT_EQ(r.ierr, 0);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(r.c[i], c.want[i], 1e-12);
    EXPECT_EQ(line_with(l, "    NUMBER OF ITERATIONS:").substr(0, 30),
              "    NUMBER OF ITERATIONS:" + std::string(4, ' ') + std::to_string(c.steps));
    EXPECT_EQ(line_with(l, " LEAVING XHZ330"), " LEAVING XHZ330 FOR (SOLID) ELEMENT NO:       1 OF TYPE:  20");
  }
  // Mirrored numbering on the 20-node hexahedron iterates normally: its Jacobian routine takes a
  // negative determinant.
  Elem m = cube20();
  for (double& z : m.n.z) z = 2 - z;
  const Located r = locate(m, {0.5, 1.5, 1.0});
  EXPECT_EQ(r.ierr, 0);
  EXPECT_NEAR(r.c[0], -0.5, 1e-12);
  EXPECT_NEAR(r.c[1], 0.5, 1e-12);
}

TEST(NewtonLocation, ParallelogramConvergesAtTheSecondStep) {
  Elem e = make<Quad4>(24, 1, 0);
  e.n = {{0, 2, 3, 1}, {0, 0, 1, 1}, {0, 0, 0, 0}};
  Located r{};
  const Lines l = printed([&] { r = locate(e, forward(e, {0.3, -0.4, 0.5}), 2); });
  EXPECT_EQ(r.ierr, 0);
  EXPECT_EQ(line_with(l, "    NUMBER OF ITERATIONS:").substr(0, 30), "    NUMBER OF ITERATIONS:    1");
  e.n.x = {0, 2, 1.5, 0.5};  // a trapezoid needs more
  const Lines t = printed([&] { r = locate(e, forward(e, {0.3, -0.4, 0.5}), 2); });
  EXPECT_EQ(r.ierr, 0);
  EXPECT_GT(std::stoi(line_with(t, "    NUMBER OF ITERATIONS:").substr(25, 5)), 1);
}

Lines failure_report(const std::string& name, int flag, const std::string& cause, const std::string& coords,
                     const std::string& point) {
  return {"", "", "", " *** ERROR RETURN FROM " + name + " ***", "", "     ERROR FLAG =" + std::string(flag < 0 && flag > -10 ? "  " : " ") + std::to_string(flag),
          "    NOT POSSIBLE TO FIND XI, ET AND ZE. " + cause + " XI,ET,ZE:", "    " + coords,
          "    FOR POINT WITH COORDINATES X,Y AND Z:", "    " + point, "",
          "    IF NODE IS FOUND LATER IN ANOTHER ELEMENT, DISREGARD THIS ERROR MESSAGE.", ""};
}

// A unit cube of 8 nodes in the library's order, optionally with bottom and top exchanged.
Elem cube8(bool mirrored) {
  Elem e{21, {}, {}, {}, {}, Region::Box};
  for (std::size_t k = 0; k < 8; ++k) {
    e.n.x.push_back((1 + Hex8::xi_sign[k]) / 2);
    e.n.y.push_back((1 + Hex8::et_sign[k]) / 2);
    e.n.z.push_back((1 + (mirrored ? -1 : 1) * Hex8::ze_sign[k]) / 2);
  }
  return e;
}

TEST(NewtonLocation, FailedStepsAndTheirReports) {
  const std::string zeros = "   0.00000E+00   0.00000E+00   0.00000E+00";
  {  // mirrored 8-node hexahedron: -2 at the first step, the iterate (0, 0, 0) kept
    Located r{};
    const Lines l = printed([&] { r = locate(cube8(true), {0.25, 0.5, 0.75}, 0); });
    EXPECT_EQ(r.ierr, -2);
    EXPECT_EQ(r.c, (P3{0, 0, 0}));
    Lines want = failure_report("XHZ330", -2, "DETERMINANT= ZERO.", zeros, "   0.25000E+00   0.50000E+00   0.75000E+00");
    want.push_back(" LEAVING XHZ330 FOR (SOLID) ELEMENT NO:       1 OF TYPE:  21");
    EXPECT_EQ(l, want);
    // Given its global coordinates (a solid located in its superelement's own axes), the report gives those.
    const Elem m = cube8(true);
    double xi = 0, et = 0, ze = 0;
    I4 ierr = 0;
    const Lines g = printed([&] {
      XHZ330(xi, et, ze, m.n.x, m.n.y, m.n.z, 0.25, 0.5, 0.75, 100000.5, -2.0, 3.0, 1e-8, 21, 1, 8, 6, 0, ierr);
    });
    EXPECT_EQ(ierr, -2);
    want[9] = "    " + std::string("   0.10000E+06  -0.20000E+01   0.30000E+01");
    EXPECT_EQ(g, want);
  }
  {  // a flat 8-node hexahedron: a zero determinant fails as well (the inverse would stay zero)
    Elem e = cube8(false);
    for (double& z : e.n.z) z = 0;
    EXPECT_EQ(locate(e, {0.5, 0.5, 0}).ierr, -2);
  }
  {  // a failed direct solve keeps the start values
    Elem tet = make<Tet4>(33, 1, 0);
    tet.n.z = {0, 0, 0, 0};
    const Located t = locate(tet, {0.1, 0.1, 0});
    EXPECT_EQ(t.ierr, -2);
    EXPECT_EQ(t.c, (P3{0.25, 0.25, 0.25}));
    Elem tri = make<Tri3>(25, 1, 0);
    tri.th1.assign(3, 1e-7);
    Located s{};
    const Lines l = printed([&] { s = locate(tri, {0.1, 0.1, 0}, 0); });
    EXPECT_EQ(s.ierr, -2);
    EXPECT_DOUBLE_EQ(s.c[0], 1.0 / 3);
    EXPECT_DOUBLE_EQ(s.c[1], 1.0 / 3);
    EXPECT_EQ(s.c[2], 0);
    // The solver's own report, then the shell's: its tail carries the first-level point and the exit
    // lines with 0 steps.
    const auto at = std::find(l.begin(), l.end(), " *** ERROR RETURN FROM XHZ230 ***");
    ASSERT_NE(at, l.end());
    const Lines tail(at - 3, l.end());
    Lines want = failure_report("XHZ230", -2, "NODE OUTSIDE ELEMENT?",
                                "   0.33333E+00   0.33333E+00   0.00000E+00",
                                "   0.10000E+00   0.10000E+00   0.00000E+00");
    want.insert(want.end(),
                {"     1ST LEVEL COORDINATES: X=  1.0000E-01   Y=  1.0000E-01   Z=  0.0000E+00", "",
                 "     THE GLOBAL COORD. IN THE POINT:  X=  1.0000E-01   Y=  1.0000E-01   Z=  0.0000E+00", "",
                 " LEAVING XHZ230 FOR (SHELL) ELEMENT NO:       1 OF TYPE:  25",
                 "    NUMBER OF ITERATIONS:    0  EPSQ:  0.0000E+00",
                 "    XI, ET AND ZE:     3.3333E-01     3.3333E-01     0.0000E+00"});
    EXPECT_EQ(tail, want);
  }
}

TEST(NewtonLocation, TypesWithoutGeometryFailAtOnce) {
  const Nodes n{std::vector<double>(27, 0.0), std::vector<double>(27, 0.0), std::vector<double>(27, 0.0)};
  const std::vector<double> th(27, 0.1);
  for (const I4 type : {27, 29, 61, 21, 15}) {  // shells without geometry, and types of other families
    double xi = 5, et = 5, ze = 5;
    I4 ierr = 0;
    const Lines l = printed([&] {
      XHZ230(xi, et, ze, n.x, n.y, n.z, th, 0, 0, 0, 0, 0, 0, eps, type, 1, 9, 6, 2, ierr);
    });
    EXPECT_EQ(ierr, NO_GEOMETRY) << type;
    EXPECT_TRUE(l.empty());
    EXPECT_EQ(xi + et + ze, 0);
  }
  for (const I4 type : {71, 24, 0}) {
    double xi = 5, et = 5, ze = 5;
    I4 ierr = 0;
    XHZ330(xi, et, ze, n.x, n.y, n.z, 0, 0, 0, eps, type, 1, 27, 6, -1, ierr);
    EXPECT_EQ(ierr, NO_GEOMETRY) << type;
  }
  // Arrays shorter than the type needs: refused before any step.
  double xi = 0, et = 0, ze = 0;
  I4 ierr = 0;
  XHZ330(xi, et, ze, std::vector<double>(8, 0.0), n.y, n.z, 0, 0, 0, eps, 20, 1, 20, 6, -1, ierr);
  EXPECT_EQ(ierr, SHORT_ARRAY);
}

TEST(NewtonLocation, NonConvergenceIsJudgedByTheInsideTest) {
  // A strongly distorted 8-node shell (a re-entrant corner: node 5 pulled past the centre) and points
  // around it: wherever 100 steps do not converge, from the centre and again from the nearest node, the last
  // iterate of the first run decides. Inside the element within 1/3: -100 with the not-converging report;
  // outside: NOT_CONVERGED_OUTSIDE, silently.
  Elem e = make<Quad8>(28, 1, 0);
  e.n.x = {0, 1, 2, 2, -0.6, 1, 0, 0};
  e.n.y = {0, 0, 0, 1, -0.6, 2, 2, 1};
  e.n.z.assign(8, 0);
  int outside = 0, inside = 0;
  for (int i = 0; i <= 20; ++i)
    for (int j = 16; j <= 34; ++j) {
      const P3 q{0.125 * i, 0.125 * j, 0};
      Located r{};
      const Lines l = printed([&] { r = locate(e, q, 0); });
      if (r.ierr == NOT_CONVERGED_OUTSIDE) {
        ++outside;
        EXPECT_TRUE(l.empty());
        I4 match = 0, s = 0;
        CHCK30(match, r.c[0], r.c[1], r.c[2], 1.0 / 3, 28, 1, 6, -1, s);
        EXPECT_EQ(match, 0);
      } else if (r.ierr == -100) {
        ++inside;
        ASSERT_GE(l.size(), 7u);
        EXPECT_EQ(l[5], "     ERROR FLAG =-100");
        EXPECT_EQ(l[6], "    NOT POSSIBLE TO FIND XI, ET AND ZE. VALUES NOT CONVERGING. XI,ET,ZE:");
        EXPECT_EQ(line_with(l, "    NUMBER OF ITERATIONS:").substr(0, 30), "    NUMBER OF ITERATIONS:  100");
      }
    }
  EXPECT_GT(outside, 0);
  EXPECT_GT(inside, 0);
}

// Random distorted 8-node hexahedra near and far from the origin, small and large, with an inverted, a flat
// and a damaged one (a NaN coordinate), and -0 for +0 in a coordinate; points near the centre and far
// outside, located in turn and again in random order: a point near the centre maps back onto the point
// sought, an inverted, flat or damaged element fails with -2 and its report, and the same call gives the
// same words every time.
TEST(NewtonLocation, RandomHexahedraMapBackOrFail) {
  std::mt19937_64 rng(20210630);
  struct Case {
    Nodes n;
    double size;
    I4 want;  // 0: located near its centre; 1: located or folded there (-2); -2: fails
  };
  std::vector<Case> cases;
  for (double offset : {0.0, 1e5, -3e5})
    for (double size : {1e-3, 1.0, 1e3})
      for (double shake : {0.0, 0.2, 0.45})
        cases.push_back({elemgeom_test::random_hex(rng, offset, size, shake), size, shake > 0.3 ? 1 : 0});
  Nodes inverted = cases[4].n;
  std::swap(inverted.x, inverted.y);
  cases.push_back({inverted, 1.0, -2});
  Nodes flat = cases[3].n;
  for (std::size_t k = 0; k < 8; ++k) flat.z[k] = flat.z[0];
  cases.push_back({flat, 1e-3, -2});
  Nodes minus_zero = cases[0].n;
  minus_zero.x[0] = -0.0;
  cases.push_back({minus_zero, 1e-3, 0});
  Nodes not_a_number = cases[1].n;
  not_a_number.y[5] = std::numeric_limits<double>::quiet_NaN();
  cases.push_back({not_a_number, 1e-3, -2});
  std::vector<std::size_t> order;
  for (std::size_t e = 0; e < cases.size(); ++e) order.push_back(e);
  for (int k = 0; k < 100; ++k) order.push_back(std::uniform_int_distribution<std::size_t>(0, cases.size() - 1)(rng));
  int located = 0;
  for (std::size_t e : order) {
    SCOPED_TRACE(e);
    const Case& c = cases[e];
    P3 centre{};
    for (std::size_t k = 0; k < 8; ++k) centre[0] += c.n.x[k] / 8, centre[1] += c.n.y[k] / 8, centre[2] += c.n.z[k] / 8;
    std::uniform_real_distribution<double> near(-0.4, 0.4), far(-40.0, 40.0);
    for (int k = 0; k < 3; ++k) {
      auto& d = k == 2 ? far : near;
      const P3 q{centre[0] + c.size * d(rng), centre[1] + c.size * d(rng), centre[2] + c.size * d(rng)};
      const I4 ipsw = k == 1 ? 0 : -1;
      double xi = -7, et = -7, ze = -7;
      I4 ierr = 99;
      const Lines lines = printed([&] { XHZ330(xi, et, ze, c.n.x, c.n.y, c.n.z, q[0], q[1], q[2], eps, 21, 12, 8, 6, ipsw, ierr); });
      double xi2 = -7, et2 = -7, ze2 = -7;
      I4 ierr2 = 99;
      const Lines again = printed([&] { XHZ330(xi2, et2, ze2, c.n.x, c.n.y, c.n.z, q[0], q[1], q[2], eps, 21, 12, 8, 6, ipsw, ierr2); });
      EXPECT_EQ(ierr2, ierr);
      EXPECT_EQ(again, lines);
      EXPECT_TRUE((xi2 == xi || (std::isnan(xi) && std::isnan(xi2))) && (et2 == et || std::isnan(et)) && (ze2 == ze || std::isnan(ze)));
      if (c.want == -2) {
        EXPECT_EQ(ierr, -2);
        EXPECT_EQ(lines.empty(), ipsw < 0);
        continue;
      }
      if (k == 2 || (c.want == 1 && ierr == -2)) continue;  // far outside, or a fold met: any status
      ASSERT_EQ(ierr, 0);
      ++located;
      double x = 0, y = 0, z = 0;
      XYZ08(x, y, z, c.n.x, c.n.y, c.n.z, xi, et, ze, 1, 6, -1);
      for (const auto& [got, want] : {std::pair{x, q[0]}, std::pair{y, q[1]}, std::pair{z, q[2]}})
        EXPECT_NEAR(got, want, 1e-7 * c.size + 1e-15 * std::fabs(want));
    }
  }
  EXPECT_GT(located, 100);
}

}  // namespace

// The inside test with its inclusive limits per element type, and the distance measure: exact ranges,
// clamping into the element, the running minimum.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom/geometries.hpp"
#include "elemgeom_fixtures.hpp"

namespace {

using namespace elemgeom;
using Coords = std::vector<double>;

TEST(InsideTest, LimitsPerType) {
  struct Case { const char* id; I4 type; double xi, et, ze, e; I4 lmatch, ierr; };
  // The next double after 1.25 must already be refused, so the comparison has no slack of its own
  // beyond the margin.
  const double above = std::nextafter(1.25, 2.0);
  const Case cases[] = {
      {"hexahedron, on the widened bound", 21, 1.25, 0, 0, 0.125, -1, 0},
      {"hexahedron, past it", 21, 1.2500001, 0, 0, 0.125, 0, 0},
      {"hexahedron, a hair past it", 20, above, 0, 0, 0.125, 0, 0},
      {"hexahedron, lower bound", 20, 0, -1.25, -1.25, 0.125, -1, 0},
      {"curved quadrilateral shell, ZE on the bound", 28, 0, 0, 1.25, 0.125, -1, 0},
      {"triangle, sum on its bound", 25, 0.5, 0.625, 0, 0.125, -1, 0},
      {"triangle, both in range but sum over", 25, 0.5, 0.75, 0, 0.125, 0, 0},
      {"triangle, ET on the lower bound", 59, 0.5, -0.125, 0, 0.125, -1, 0},
      {"triangle, ET below", 26, 0.5, -0.1250001, 0, 0.125, 0, 0},
      {"prism, ZE on the widened bound", 30, 0.2, 0.2, -1.25, 0.125, -1, 0},
      {"prism, ZE past it", 32, 0.2, 0.2, 1.2500001, 0.125, 0, 0},
      {"tetrahedron, sum on its bound", 33, 0.5, 0.5, 0.125, 0.125, -1, 0},
      {"tetrahedron, one coordinate on its bound", 31, 1.125, 0, 0, 0.125, -1, 0},
      {"tetrahedron, sum over", 31, 0.5, 0.5, 0.126, 0.125, 0, 0},
      {"beam, ET outside 2e", 15, 0, 0.375, 0, 0.125, 0, 0},
      {"beam, ET on 2e", 23, 1.25, 0.25, -0.25, 0.125, -1, 0},
      {"beam code 22, XI past the bound", 22, 1.26, 0, 0, 0.125, 0, 0},
      {"shell type without geometry (MCTS)", 27, 0, 0, 0, 0.125, 0, -1},
      {"unknown code", 99, 0, 0, 0, 0.125, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // 5 is no valid result of either output, so one that CHCK30 leaves unwritten fails the checks
    // below.
    I4 lmatch = 5, ierr = 5;
    elemgeom_test::printed([&] { CHCK30(lmatch, c.xi, c.et, c.ze, c.e, c.type, 1, 6, -1, ierr); });
    EXPECT_EQ(lmatch, c.lmatch);
    EXPECT_EQ(ierr, c.ierr);
  }
  // Every code with geometry accepts the centre of its element with no margin.
  for (I4 type : {15, 20, 21, 22, 23, 24, 25, 26, 28, 30, 31, 32, 33, 34, 35, 59, 60}) {
    const Region r = element_type(type)->region;
    // With a zero margin, 0.25 keeps the dependent coordinate positive: 1 - 0.5 = 0.5 in a wedge
    // and 1 - 0.75 = 0.25 in a tetrahedron.
    const double mid = (r == Region::Wedge || r == Region::Tetra) ? 0.25 : 0.0;
    I4 lmatch = 0, ierr = 5;
    CHCK30(lmatch, mid, mid, r == Region::Tetra ? mid : 0.0, 0.0, type, 1, 6, -1, ierr);
    EXPECT_EQ(lmatch, -1) << type;
    EXPECT_EQ(ierr, 0) << type;
  }
}

// The outputs of one DIST30 call. The statuses start at 5 so that a missing write shows; dmin has
// no default because it is also an input, which dist sets before the call.
struct Distance {
  I4 inside = 5, smaller = 5, ierr = 5;
  double dmin;
};

// A straight-edged element of each family for the distance tests.
const Coords hx{1, 0, 0, 1, 1, 0, 0, 1}, hy{1, 1, 0, 0, 1, 1, 0, 0}, hz{0, 0, 0, 0, 1, 1, 1, 1};  // unit cube

// Runs DIST30 for the natural coordinates (xi, et, ze) and the global point (px, py, pz). The dmin
// argument is the smallest distance so far, and the returned dmin is what the call made of it.
Distance dist(I4 type, double xi, double et, double ze, const Coords& x, const Coords& y, const Coords& z,
              double px, double py, double pz, double dmin, I4 ipsw = -1, std::vector<std::string>* lines = nullptr) {
  // Long enough for three beam nodes and twenty shell nodes, so the length check exercised in
  // Failures does not interfere here.
  static const std::vector<double> telm{0, 0, 1, 0, 0, 1, 0, 0, 1}, th(3, 0.1), thick(20, 0.1);
  Distance d;
  d.dmin = dmin;
  auto out = elemgeom_test::printed([&] {
    DIST30(d.inside, d.smaller, px, py, pz, xi, et, ze, x, y, z, telm, th, th, thick, d.dmin, 0.01, type, 7, 6, ipsw,
           d.ierr);
  });
  // Replaces the earlier lines, so a caller can pass the same vector to successive calls.
  if (lines) *lines = out;
  return d;
}

TEST(Distance, OnAFaceIsInsideWithoutAPointRoutine) {
  std::vector<std::string> lines;
  // The point (9, 9, 9) is about 14.4 away from the cube point (0.65, 0.4, 1) of these
  // coordinates. A measured distance would not beat 5, so a zero minimum shows that the natural
  // coordinates alone decided.
  const Distance d = dist(21, 0.3, -0.2, 1.0, hx, hy, hz, 9, 9, 9, 5.0, 3, &lines);
  EXPECT_EQ(d.inside, -1);
  EXPECT_EQ(d.smaller, -1);
  EXPECT_EQ(d.dmin, 0.0);
  EXPECT_EQ(d.ierr, 0);
  for (const std::string& l : lines) EXPECT_EQ(l.find("XYZ08"), std::string::npos) << l;
  // The same point outside: the point routine runs (its trace shows at print switch 3).
  dist(21, 0.3, -0.2, 1.5, hx, hy, hz, 9, 9, 9, 5.0, 3, &lines);
  // Without this counterpart, the absence of XYZ08 above could simply mean that nothing is traced.
  bool traced = false;
  for (const std::string& l : lines) traced = traced || l == " ENTERING SUBROUTINE XYZ08";
  EXPECT_TRUE(traced);
}

TEST(Distance, ClampingIntoTheElement) {
  // Larger than each distance below, so the returned minimum is the distance itself.
  const double big = 100;
  {
    SCOPED_TRACE("hexahedron: (1.5, -2, 0.3) clamps to (1, -1, 0.3), the cube point (1, 0, 0.65)");
    const Distance d = dist(21, 1.5, -2, 0.3, hx, hy, hz, 1, -1, 0.65, big);
    EXPECT_EQ(d.inside, 0);
    EXPECT_EQ(d.smaller, -1);
    EXPECT_NEAR(d.dmin, 1.0, 1e-15);
  }
  {
    SCOPED_TRACE("triangle: (1.2, 0.3) renormalised onto the edge of nodes 1 and 2");
    const Coords x{0, 1, 0}, y{0, 0, 1}, z{0, 0, 0};
    // XI is cut to 1 before the division by the sum 1 + 0.3. Dividing 1.2 and 0.3 by 1.5 instead
    // would put the point at x = 0.2, not 0.3/1.3 = 0.23.
    const Distance d = dist(25, 1.2, 0.3, 0, x, y, z, 0, -1, 0, big);
    // L1 = 1/1.3 at node 1 (origin), L2 = 0.3/1.3 at node 2: the point (0.3/1.3, 0, 0).
    EXPECT_NEAR(d.dmin, std::hypot(0.3 / 1.3, 1.0), 1e-15);
    EXPECT_EQ(d.smaller, -1);
  }
  {
    SCOPED_TRACE("10-node tetrahedron: (0.5, 0.5, 0.5) onto the centroid of the face opposite node 4");
    // Corners 1, 3, 5, 10; mid-edge nodes halfway.
    const double P[4][3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};  // RL1..RL4 = 1
    // Node k lies halfway between corners a[k] and b[k]; a corner node names the same corner
    // twice.
    const int a[10] = {0, 0, 1, 1, 2, 2, 0, 1, 2, 3}, b[10] = {0, 1, 1, 2, 2, 0, 3, 3, 3, 3};
    Coords x, y, z;
    for (int k = 0; k < 10; ++k) {
      x.push_back((P[a[k]][0] + P[b[k]][0]) / 2);
      y.push_back((P[a[k]][1] + P[b[k]][1]) / 2);
      z.push_back((P[a[k]][2] + P[b[k]][2]) / 2);
    }
    // The fourth coordinate, 1 - 1.5 = -0.5, becomes 0 and the others 0.5/1.5 = 1/3, which gives
    // (2/3, 2/3, 0). Inside stays 0 although the distance is zero, since it judges the coordinates
    // as passed in.
    const Distance d = dist(31, 0.5, 0.5, 0.5, x, y, z, 2.0 / 3, 2.0 / 3, 0, big);
    EXPECT_NEAR(d.dmin, 0.0, 1e-15);
    EXPECT_EQ(d.inside, 0);
  }
  {
    SCOPED_TRACE("3-node beam beyond its end node: the end node itself");
    const Coords x{0, 1, 2}, y{0, 0.1, 0}, z{0, 0, 0};
    const Distance d = dist(23, 1.5, 0, 0, x, y, z, 3, 0, 0, big);
    EXPECT_NEAR(d.dmin, 1.0, 1e-15);
  }
  {
    SCOPED_TRACE("2-node beam before its first node");
    const Coords x{0, 2}, y{0, 0}, z{0, 0};
    // The distance of 4 is from node 1 itself, so ET and ZE add no offset once XI is cut back to
    // the end.
    const Distance d = dist(15, -3, 0.2, 0.5, x, y, z, 0, 0, -4, big);
    EXPECT_NEAR(d.dmin, 4.0, 1e-15);
  }
}

TEST(Distance, ExactRangesAndTheRunningMinimum) {
  const Coords x{0, 2}, y{0, 0}, z{0, 0};
  // A beam accepts ET up to 1 and ZE within EPS_BEAM, where the inside test with a small margin does not.
  EXPECT_EQ(dist(15, 0.5, 0.9, 0, x, y, z, 0, 0, 0, 1).inside, -1);
  // 0.011 is just past the 0.01 that dist hands to DIST30.
  EXPECT_EQ(dist(15, 0.5, 0.9, 0.011, x, y, z, 0, 0, 0, 1).inside, 0);
  I4 lmatch = 5, ierr = 0;
  // With a margin of 0.1 the inside test allows a beam's ET only up to 2e = 0.2.
  CHCK30(lmatch, 0.5, 0.9, 0, 0.1, 15, 1, 6, -1, ierr);
  EXPECT_EQ(lmatch, 0);

  // Equal distances: the second candidate is not smaller and leaves DMIN.
  const Distance first = dist(21, 2, 0, 0, hx, hy, hz, 3, 0.5, 0.5, 100);
  EXPECT_EQ(first.smaller, -1);
  // XI 2 is cut to 1, the cube point (1, 0.5, 0.5), at distance 2 both times. The comparison is
  // strict, so among equal candidates the first one visited wins.
  const Distance second = dist(21, 2, 0, 0, hx, hy, hz, 3, 0.5, 0.5, first.dmin);
  EXPECT_EQ(second.smaller, 0);
  EXPECT_EQ(second.dmin, first.dmin);
  // Farther than DMIN: not smaller either.
  const Distance far = dist(21, 2, 0, 0, hx, hy, hz, 30, 0.5, 0.5, first.dmin);
  EXPECT_EQ(far.smaller, 0);
  EXPECT_EQ(far.dmin, first.dmin);
}

// A failed call must leave the running minimum as it came in and report neither inside nor
// smaller, so a search over several elements can go on.
TEST(Distance, Failures) {
  {
    SCOPED_TRACE("type without geometry");
    const Distance d = dist(27, 2, 0, 0, hx, hy, hz, 0, 0, 0, 4);
    EXPECT_EQ(d.ierr, -1);
    EXPECT_EQ(d.inside, 0);
    EXPECT_EQ(d.smaller, 0);
    EXPECT_EQ(d.dmin, 4);
  }
  {
    SCOPED_TRACE("flat quadrilateral whose nodes 1 and 2 coincide");
    const Coords x{0, 0, 1, 0}, y{0, 0, 1, 1}, z{0, 0, 0, 0};
    // XI 2 lies outside, which forces the point to be computed; coordinates in range would return
    // before the degenerate side matters.
    const Distance d = dist(24, 2, 0, 0, x, y, z, 0, 0, 0, 4);
    EXPECT_EQ(d.ierr, -3);
    EXPECT_EQ(d.inside, 0);
    EXPECT_EQ(d.smaller, 0);
    EXPECT_EQ(d.dmin, 4);
  }
  {
    // Thickness and section arrays shorter than the element: refused, never a distance to a point that
    // was not computed.
    SCOPED_TRACE("short arrays");
    const std::vector<double> x{0, 1, 1, 0, 0.5, 1, 0.5, 0}, y{0, 0, 1, 1, 0, 0.5, 1, 0.5}, z(8, 0.0);
    const std::vector<double> telm{0, 0, 1, 0, 0, 1, 0, 0, 1}, two(2, 0.1), three(3, 0.1);
    // Type 28 gets three thicknesses for its eight nodes; type 22 gets six direction numbers
    // instead of nine and a section array of two.
    for (const I4 type : {28, 22}) {
      I4 inside = 5, smaller = 5, ierr = 0;
      double dmin = 4;
      // Called directly because dist supplies full-length arrays. The vector built inside the
      // argument lives until the call ends.
      DIST30(inside, smaller, 9, 9, 9, 2, 0, 0, x, y, z, type == 22 ? std::vector<double>(6, 0.0) : telm,
             type == 22 ? two : three, three, three, dmin, 0.01, type, 7, 6, -1, ierr);
      EXPECT_EQ(ierr, SHORT_ARRAY) << type;
      EXPECT_EQ(smaller, 0);
      EXPECT_EQ(dmin, 4);
    }
  }
}

}  // namespace

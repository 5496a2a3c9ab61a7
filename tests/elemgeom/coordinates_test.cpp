// Point coordinates from natural coordinates: every node's natural coordinates give the node back, the
// thickness and section offsets of shells and beams go along the right axes, and failures are silent with
// a negative print switch.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom/geometries.hpp"
#include "elemgeom_fixtures.hpp"

namespace {

using namespace elemgeom;
using P3 = std::array<double, 3>;

// Node coordinates of a distorted element: a smooth map of the reference node positions, so that the
// surfaces of shells stay regular (their normals are defined) while no two nodes line up by accident.
struct Nodes {
  std::vector<double> x, y, z;
};

template <class G>
Nodes distorted() {
  Nodes n;
  for (const auto& c : G::node_at) {
    const double a = c[0], b = G::dim > 1 ? c[1] : 0.0, d = G::dim > 2 ? c[2] : 0.0;
    n.x.push_back(1.0 + 2.0 * a + 0.3 * b + 0.1 * a * b + 0.2 * d);
    n.y.push_back(-0.5 + 1.7 * b + 0.2 * a * a + 0.1 * d);
    n.z.push_back(0.25 + 0.15 * a * b + 1.3 * d + 0.05 * b * b);
  }
  return n;
}

P3 node_point(const Nodes& n, std::size_t k) { return {n.x[k], n.y[k], n.z[k]}; }

void expect_point(const P3& got, const P3& want, double tol = 1e-13) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << "component " << i;
}

TEST(Coordinates, EachNodeMapsToItsNaturalCoordinates) {
  struct Case {
    const char* id;
    std::size_t nodes;
    std::function<P3(const Nodes&, std::size_t)> at_node;  // the routine at node k's natural coordinates
    Nodes n;
  };
  const std::vector<double> thick(20, 0.4), thy(3, 0.3), thz(3, 0.2);
  const std::vector<double> telm = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  double lamb[27];
  const int iw = 6, ipsw = 0;
  const std::vector<Case> cases = {
      {"XYZ04", 4,
       [&](const Nodes& n, std::size_t k) {
         P3 p;
         const auto& c = Tet4::node_at[k];
         XYZ04(p[0], p[1], p[2], n.x, n.y, n.z, c[0], c[1], c[2], 1, iw, ipsw);
         return p;
       },
       distorted<Tet4>()},
      {"XYZ06", 6,
       [&](const Nodes& n, std::size_t k) {
         P3 p;
         double rl3 = 0;
         const auto& c = Prism6::node_at[k];
         XYZ06(p[0], p[1], p[2], n.x, n.y, n.z, c[0], c[1], rl3, c[2], 1, iw, ipsw);
         return p;
       },
       distorted<Prism6>()},
      {"XYZ08", 8,
       [&](const Nodes& n, std::size_t k) {
         P3 p;
         const auto& c = Hex8::node_at[k];
         XYZ08(p[0], p[1], p[2], n.x, n.y, n.z, c[0], c[1], c[2], 1, iw, ipsw);
         return p;
       },
       distorted<Hex8>()},
      {"XYZ10", 10,
       [&](const Nodes& n, std::size_t k) {
         P3 p;
         const auto& c = Tet10::node_at[k];
         XYZ10(p[0], p[1], p[2], n.x, n.y, n.z, c[0], c[1], c[2], 1 - c[0] - c[1] - c[2], 1, iw, ipsw);
         return p;
       },
       distorted<Tet10>()},
      {"XYZ15", 15,
       [&](const Nodes& n, std::size_t k) {
         P3 p;
         const auto& c = Prism15::node_at[k];
         XYZ15(p[0], p[1], p[2], n.x, n.y, n.z, c[0], c[1], 1 - c[0] - c[1], c[2], 1, iw, ipsw);
         return p;
       },
       distorted<Prism15>()},
      {"XYZ20", 20,
       [&](const Nodes& n, std::size_t k) {
         P3 p;
         const auto& c = Hex20::node_at[k];
         XYZ20(p[0], p[1], p[2], n.x, n.y, n.z, c[0], c[1], c[2], 1, iw, ipsw);
         return p;
       },
       distorted<Hex20>()},
      {"XYZ203", 3,
       [&](const Nodes& n, std::size_t k) {
         P3 p{};
         I4 ierr = 0;
         const auto& c = Tri3::node_at[k];
         XYZ203(p[0], p[1], p[2], n.x, n.y, n.z, c[0], c[1], 0.0, thick, 1, iw, ipsw, ierr);
         EXPECT_EQ(ierr, 0);
         return p;
       },
       distorted<Tri3>()},
      {"XYZ204", 4,
       [&](const Nodes& n, std::size_t k) {
         P3 p{};
         I4 ierr = 0;
         const auto& c = Quad4::node_at[k];
         XYZ204(p[0], p[1], p[2], n.x, n.y, n.z, c[0], c[1], 0.0, thick, 1, iw, ipsw, ierr);
         EXPECT_EQ(ierr, 0);
         return p;
       },
       distorted<Quad4>()},
      {"XYZ206", 6,
       [&](const Nodes& n, std::size_t k) {
         P3 p{};
         I4 ierr = 0;
         const auto& c = Tri6::node_at[k];
         XYZ206(p[0], p[1], p[2], n.x, n.y, n.z, c[0], c[1], 0.0, thick, 1, iw, ipsw, ierr);
         EXPECT_EQ(ierr, 0);
         return p;
       },
       distorted<Tri6>()},
      {"XYZ208", 8,
       [&](const Nodes& n, std::size_t k) {
         P3 p{};
         I4 ierr = 0;
         const auto& c = Quad8::node_at[k];
         XYZ208(p[0], p[1], p[2], n.x, n.y, n.z, c[0], c[1], 0.0, thick, 1, iw, ipsw, ierr);
         EXPECT_EQ(ierr, 0);
         return p;
       },
       distorted<Quad8>()},
      {"XYZ102", 2,
       [&](const Nodes& n, std::size_t k) {
         P3 p{};
         I4 ierr = 0;
         XYZ102(p[0], p[1], p[2], lamb, n.x, n.y, n.z, telm, Beam2::node_at[k][0], 0.0, 0.0, thy, thz, 1, iw, ipsw,
                ierr);
         EXPECT_EQ(ierr, 0);
         return p;
       },
       distorted<Beam2>()},
      {"XYZ103", 3,
       [&](const Nodes& n, std::size_t k) {
         P3 p{};
         I4 ierr = 0;
         XYZ103(p[0], p[1], p[2], lamb, n.x, n.y, n.z, telm, Beam3::node_at[k][0], 0.0, 0.0, thy, thz, 1, iw, ipsw,
                ierr);
         EXPECT_EQ(ierr, 0);
         return p;
       },
       distorted<Beam3>()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    for (std::size_t k = 0; k < c.nodes; ++k) {
      SCOPED_TRACE("node " + std::to_string(k + 1));
      expect_point(c.at_node(c.n, k), node_point(c.n, k));
    }
  }
}

TEST(Coordinates, XYZ06ReturnsTheThirdAreaCoordinate) {
  const Nodes n = distorted<Prism6>();
  double x, y, z, rl3 = 99;
  XYZ06(x, y, z, n.x, n.y, n.z, 0.2, 0.45, rl3, 0.0, 1, 6, -1);
  EXPECT_DOUBLE_EQ(rl3, 1 - 0.2 - 0.45);
}

TEST(Coordinates, FlatQuadrilateralMovesAlongTheNormalOfNodes123) {
  // Nodes 1, 2, 3 in the plane z = 0, node 4 lifted off it: the thickness goes along +Z all the same.
  const std::vector<double> xg{0, 2, 2, 0}, yg{0, 0, 1, 1}, zg{0, 0, 0, 0.5}, thick(4, 2.0);
  double mx, my, mz, x, y, z;
  I4 ierr = 0;
  XYZ204(mx, my, mz, xg, yg, zg, 0.2, -0.4, 0.0, thick, 1, 6, 0, ierr);
  XYZ204(x, y, z, xg, yg, zg, 0.2, -0.4, 1.0, thick, 1, 6, 0, ierr);
  EXPECT_EQ(ierr, 0);
  expect_point({x, y, z}, {mx, my, mz + 1.0});
}

TEST(Coordinates, FlatTriangleFacesAreTheThicknessApart) {
  const std::vector<double> xg{0, 1, 0.2}, yg{0, 0.3, 1}, zg{0, 0.2, 0.4}, thick{0.3, 0.3, 0.3};
  P3 top, bottom;
  I4 ierr = 0;
  XYZ203(top[0], top[1], top[2], xg, yg, zg, 0.3, 0.3, 1.0, thick, 1, 6, 0, ierr);
  XYZ203(bottom[0], bottom[1], bottom[2], xg, yg, zg, 0.3, 0.3, -1.0, thick, 1, 6, 0, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_NEAR(std::hypot(top[0] - bottom[0], top[1] - bottom[1], top[2] - bottom[2]), 0.3, 1e-15);
}

TEST(Coordinates, PlanarCurvedShellsOffsetAlongThePlaneNormal) {
  // A planar element in a tilted plane spanned by u and v, nodes counter-clockwise seen from u x v: the
  // offset of each node goes along n = u x v / |u x v|, weighted by its shape function and thickness.
  const P3 o{1, 2, 3}, u{1, 0.5, 0.2}, v{-0.3, 1, 0.4};
  const P3 w{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double lw = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  const P3 n{w[0] / lw, w[1] / lw, w[2] / lw};
  auto plane = [&](double a, double b) {
    return P3{o[0] + a * u[0] + b * v[0], o[1] + a * u[1] + b * v[1], o[2] + a * u[2] + b * v[2]};
  };
  const double ze = 0.7;
  {  // 8-node quadrilateral
    SCOPED_TRACE("XYZ208");
    Nodes e;
    std::vector<double> thick;
    for (std::size_t k = 0; k < 8; ++k) {
      const P3 p = plane(Quad8::node_at[k][0], Quad8::node_at[k][1]);
      e.x.push_back(p[0]);
      e.y.push_back(p[1]);
      e.z.push_back(p[2]);
      thick.push_back(0.1 + 0.05 * static_cast<double>(k));
    }
    const double xi = 0.3, et = -0.55;
    const auto N = Quad8::shape({xi, et});
    P3 want{};
    for (std::size_t k = 0; k < 8; ++k)
      for (int i = 0; i < 3; ++i) want[i] += N[k] * (node_point(e, k)[i] + 0.5 * ze * thick[k] * n[i]);
    P3 got;
    I4 ierr = 0;
    XYZ208(got[0], got[1], got[2], e.x, e.y, e.z, xi, et, ze, thick, 1, 6, 0, ierr);
    EXPECT_EQ(ierr, 0);
    expect_point(got, want);
  }
  {  // 6-node triangle
    SCOPED_TRACE("XYZ206");
    Nodes e;
    std::vector<double> thick;
    for (std::size_t k = 0; k < 6; ++k) {
      const P3 p = plane(Tri6::node_at[k][0], Tri6::node_at[k][1]);
      e.x.push_back(p[0]);
      e.y.push_back(p[1]);
      e.z.push_back(p[2]);
      thick.push_back(0.2 + 0.03 * static_cast<double>(k));
    }
    const auto N = Tri6::shape({0.2, 0.5});
    P3 want{};
    for (std::size_t k = 0; k < 6; ++k)
      for (int i = 0; i < 3; ++i) want[i] += N[k] * (node_point(e, k)[i] + 0.5 * ze * thick[k] * n[i]);
    P3 got;
    I4 ierr = 0;
    XYZ206(got[0], got[1], got[2], e.x, e.y, e.z, 0.2, 0.5, ze, thick, 1, 6, 0, ierr);
    EXPECT_EQ(ierr, 0);
    expect_point(got, want);
  }
}

TEST(Coordinates, ThreeNodeBeamSectionOffsets) {
  // Along the global X-axis with orientation vectors (0, 0, 1): ZE = 1 moves the axis point by half of THZ
  // in +Z, ET = 1 by half of THY in +Y.
  const std::vector<double> xg{0, 1, 2}, yg{0, 0, 0}, zg{0, 0, 0}, telm{0, 0, 1, 0, 0, 1, 0, 0, 1};
  const std::vector<double> thy{0.4, 0.4, 0.4}, thz{0.6, 0.6, 0.6};
  double lamb[27];
  P3 p;
  I4 ierr = 0;
  XYZ103(p[0], p[1], p[2], lamb, xg, yg, zg, telm, 0.5, 0.0, 1.0, thy, thz, 1, 6, 0, ierr);
  EXPECT_EQ(ierr, 0);
  expect_point(p, {1.5, 0, 0.3});
  XYZ103(p[0], p[1], p[2], lamb, xg, yg, zg, telm, 0.5, 1.0, 0.0, thy, thz, 1, 6, 0, ierr);
  expect_point(p, {1.5, 0.2, 0});
}

TEST(Coordinates, TwoNodeBeamTakesTheStraightBeamAxes) {
  // A beam along (1, 1, 0) with orientation vectors (0, 0, 1) and (1, 1, 1): only the part across the axis
  // counts, so z' = +Z and y' = z' x x = (-1, 1, 0)/sqrt 2 at both nodes. The third node the axes routine
  // needs lies on the straight line, so both nodes take the beam axis as tangent.
  const double r = 1 / std::sqrt(2.0);
  const std::vector<double> xg{1, 3}, yg{0, 2}, zg{5, 5}, telm{0, 0, 1, 1, 1, 1};
  const std::vector<double> thy{0.2, 0.6}, thz{0.4, 0.8};
  double lamb[27];
  for (double& v : lamb) v = 1e300;
  P3 p;
  I4 ierr = 0;
  XYZ102(p[0], p[1], p[2], lamb, xg, yg, zg, telm, 0.0, 1.0, 1.0, thy, thz, 1, 6, 0, ierr);
  ASSERT_EQ(ierr, 0);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const double* e = lamb + 9 * k;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(e[i], (P3{r, r, 0})[i], 1e-15);
      EXPECT_NEAR(e[3 + i], (P3{-r, r, 0})[i], 1e-15);
      EXPECT_NEAR(e[6 + i], (P3{0, 0, 1})[i], 1e-15);
    }
  }
  for (double v : lamb) EXPECT_TRUE(std::isfinite(v));
  // At XI = 0: the mid point plus the averaged half thicknesses along y' and z'.
  expect_point(p, {2 + 0.5 * 0.4 * -r, 1 + 0.5 * 0.4 * r, 5 + 0.5 * 0.6});
}

TEST(Coordinates, FailingShellsAndBeamsWithNegativePrintSwitch) {
  struct Case { const char* id; std::function<I4()> run; I4 want; };
  const std::vector<double> thick(8, 0.1), thy{0.1, 0.1}, thz{0.1, 0.1};
  const std::vector<Case> cases = {
      {"flat quad, nodes 1 and 2 coincide", [&] {
         const std::vector<double> x{0, 0, 1, 0}, y{0, 0, 1, 1}, z{0, 0, 0, 0};
         double px = 7, py = 8, pz = 9;
         I4 ierr = 0;
         XYZ204(px, py, pz, x, y, z, 0, 0, 0, thick, 1, 6, -1, ierr);
         EXPECT_EQ((P3{px, py, pz}), (P3{7, 8, 9}));  // left as passed
         return ierr;
       }, -3},
      {"curved quad, all nodes on one point", [&] {
         const std::vector<double> x(8, 1.0), y(8, 2.0), z(8, 3.0);
         double px, py, pz;
         I4 ierr = 0;
         XYZ208(px, py, pz, x, y, z, 0, 0, 0, thick, 1, 6, -1, ierr);
         return ierr;
       }, -1},
      {"2-node beam, orientation along the axis", [&] {
         const std::vector<double> x{0, 1}, y{0, 0}, z{0, 0}, telm{1, 0, 0, 1, 0, 0};
         double lamb[27], px, py, pz;
         I4 ierr = 0;
         XYZ102(px, py, pz, lamb, x, y, z, telm, 0, 0, 0, thy, thz, 1, 6, -1, ierr);
         EXPECT_EQ((P3{px, py, pz}), (P3{0, 0, 0}));
         return ierr;
       }, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    I4 got = 0;
    EXPECT_TRUE(elemgeom_test::printed([&] { got = c.run(); }).empty());
    EXPECT_EQ(got, c.want);
  }
}

}  // namespace

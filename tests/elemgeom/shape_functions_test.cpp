// Shape functions of the twelve geometries: 1 at the own node and 0 at the others, partition of unity,
// derivatives against central differences (the dependent area or volume coordinate taking up the
// difference), derivative sums zero; and the worked values of the legacy derivative routines.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom/geometries.hpp"
#include "elemgeom_fixtures.hpp"

namespace {

using namespace elemgeom;

// Points inside and outside the reference element, for any dimension.
template <class G>
std::vector<typename G::Coords> sample_points() {
  std::vector<typename G::Coords> pts;
  for (int k = 0; k < 7; ++k) {
    typename G::Coords c{};
    for (int j = 0; j < G::dim; ++j) c[j] = std::sin(1.3 * k + 0.7 * j + 0.2) * 1.2;
    pts.push_back(c);
  }
  return pts;
}

template <class G>
void check_geometry(const char* id) {
  SCOPED_TRACE(id);
  // Kronecker property at the node positions.
  for (int i = 0; i < G::nodes; ++i) {
    const auto n = G::shape(G::node_at[i]);
    for (int j = 0; j < G::nodes; ++j) EXPECT_NEAR(n[j], i == j ? 1.0 : 0.0, 1e-15) << "node " << i + 1 << " N" << j + 1;
  }
  for (const auto& c : sample_points<G>()) {
    const auto n = G::shape(c);
    const auto d = G::dshape(c);
    double sum = 0;
    for (double v : n) sum += v;
    EXPECT_NEAR(sum, 1.0, 1e-13);
    for (int j = 0; j < G::dim; ++j) {
      double dsum = 0;
      for (int i = 0; i < G::nodes; ++i) dsum += d[i][j];
      EXPECT_NEAR(dsum, 0.0, 1e-13) << "coordinate " << j;
      // Central differences in the independent coordinate j.
      const double h = 1e-5;
      auto cp = c, cm = c;
      cp[j] += h;
      cm[j] -= h;
      const auto np = G::shape(cp), nm = G::shape(cm);
      for (int i = 0; i < G::nodes; ++i)
        EXPECT_NEAR(d[i][j], (np[i] - nm[i]) / (2 * h), 1e-8) << "dN" << i + 1 << "/dc" << j;
    }
  }
}

TEST(ShapeFunctions, AllTwelveGeometries) {
  check_geometry<Beam2>("2-node beam");
  check_geometry<Beam3>("3-node beam");
  check_geometry<Tri3>("3-node triangle");
  check_geometry<Tri6>("6-node triangle");
  check_geometry<Quad4>("4-node quadrilateral");
  check_geometry<Quad8>("8-node quadrilateral");
  check_geometry<Tet4>("4-node tetrahedron");
  check_geometry<Tet10>("10-node tetrahedron");
  check_geometry<Prism6>("6-node prism");
  check_geometry<Prism15>("15-node prism");
  check_geometry<Hex8>("8-node hexahedron");
  check_geometry<Hex20>("20-node hexahedron");
}

TEST(ShapeFunctions, NodeTablesOfTheSolids) {
  // The 20-node hexahedron: corners at odd positions of the faces ZE = -1 and +1, nodes 9 to 12 at ZE = 0
  // under corners 1, 3, 5, 7.
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(Hex20::xi_sign[12 + k], Hex20::xi_sign[k]);
    EXPECT_EQ(Hex20::et_sign[12 + k], Hex20::et_sign[k]);
  }
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(Hex20::xi_sign[8 + k], Hex20::xi_sign[2 * k]);
    EXPECT_EQ(Hex20::et_sign[8 + k], Hex20::et_sign[2 * k]);
    EXPECT_EQ(Hex20::ze_sign[8 + k], 0);
  }
}

TEST(ShapeFunctions, LegacyRoutinesWorkedValues) {
  double d1[6], d2[6], v[6];
  SHTR30(d1, d2, v, 1.0, 0.0);
  EXPECT_EQ(std::vector<double>(d1, d1 + 6), (std::vector<double>{3, 0, 1, 0, 0, -4}));
  EXPECT_EQ(std::vector<double>(d2, d2 + 6), (std::vector<double>{0, -1, 1, 4, 0, -4}));
  EXPECT_EQ(std::vector<double>(v, v + 6), (std::vector<double>{1, 0, 0, 0, 0, 0}));

  // SHQU30 chooses the form by position: corner signs passed at position 2 still get the mid-side form.
  std::array<double, 8> xs = Quad8::xi_sign, es = Quad8::et_sign;
  xs[1] = 1;
  es[1] = -1;
  double dx[8], de[8], s[8];
  const double xi = 0.3, et = -0.6;
  SHQU30(dx, de, s, xi, et, xs, es);
  EXPECT_DOUBLE_EQ(s[1], (1 - xi * xi) * (1 + et * -1) / 2);
  EXPECT_DOUBLE_EQ(dx[1], -xi * (1 + et * -1));
  EXPECT_DOUBLE_EQ(de[1], -1 * (1 - xi * xi) / 2);

  // TPDE30 at ZET = 1: the face ZE = -1 drops out of the L1 and L2 columns.
  double der[18];
  TPDE30(der, 0.2, 0.3, 1.0, 1, 6, -1);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(der[k], 0.0);
    EXPECT_EQ(der[6 + k], 0.0);
  }
  EXPECT_EQ(der[12], -0.1);
  EXPECT_EQ(der[15], 0.1);
}

TEST(ShapeFunctions, DerivativeRoutinesTakeTheDependentCoordinateAsPassed) {
  // ITDE30 reads RL4 from its argument and IPDE30 reads RL3: passing a value that does not complete the sum
  // changes the result, which the geometries' own derivatives (dependent coordinate formed) never do.
  double a1[10], a2[10], a3[10], b1[10], b2[10], b3[10];
  ITDE30(a1, a2, a3, 0.1, 0.2, 0.3, 0.4);
  ITDE30(b1, b2, b3, 0.1, 0.2, 0.3, 0.9);
  EXPECT_EQ(a1[6], 4 * (0.4 - 0.1));
  EXPECT_EQ(b1[6], 4 * (0.9 - 0.1));
  double p1[15], p2[15], pz[15];
  IPDE30(p1, p2, pz, 0.1, 0.2, 0.7, 0.5);
  EXPECT_DOUBLE_EQ(pz[3], -2 * 0.2 * 0.7);
}

TEST(ShapeFunctions, PrismDerivativeTrace) {
  double der[18];
  const auto lines = elemgeom_test::printed([&] { TPDE30(der, 0.25, 0.25, 0.0, 17, 6, 8); });
  const std::string rule = " " + std::string(100, '-');
  const std::vector<std::string> want = {
      "",
      rule,
      " ENTERING SUBROUTINE TPDE30",
      "     WITH INPUT PARAMETERS:",
      "     AL1    : 0.2500E+00",
      "     AL2    : 0.2500E+00",
      "     ZET    : 0.0000E+00",
      "     ID     :  17",
      "     IWR    :   6",
      "     IPSW   :   8",
      "",
      " LEAVING SUBROUTINE TPDE30",
      "     WITH OUTPUT PARAMETERS:",
      "     DERIVATIVES OF THE SHAPE FUNCTIONS ",
      "     WITH RESPECT TO :",
      "         L1            L2           ZETA ",
      "      0.5000E+00    0.0000E+00    -.1250E+00    ",
      "      0.0000E+00    0.5000E+00    -.1250E+00    ",
      "      -.5000E+00    -.5000E+00    -.2500E+00    ",
      "      0.5000E+00    0.0000E+00    0.1250E+00    ",
      "      0.0000E+00    0.5000E+00    0.1250E+00    ",
      "      -.5000E+00    -.5000E+00    0.2500E+00    ",
      rule};
  EXPECT_EQ(lines, want);
  // Below 6 nothing is printed.
  EXPECT_TRUE(elemgeom_test::printed([&] { TPDE30(der, 0.25, 0.25, 0.0, 17, 6, 5); }).empty());
}

}  // namespace

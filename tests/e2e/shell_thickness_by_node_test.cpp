// Shells with a thickness per node (GELREF1 GEONO -1, one GELTH a node) run through vif2vin and keldar, one
// row a global element and its coupling nodes: coupling nodes inside its faces are matched and those outside
// are not, the faces lying half the thickness at the point (L1 t1 + L2 t2 + L3 t3 for a flat triangle, the
// nodes' thicknesses with the shape functions for the others) from the mid-surface. The values written are
// the global model's rigid rotation at each matched node, carried through the thickness by the nodal
// rotations; the listing holds no error report, also for a node beyond an edge thin to nothing.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "e2e/programs.hpp"
#include "fem_records.hpp"

using e2e_test::record;
using e2e_test::records;
using keldar_test::read_file;
using keldar_test::read_lines;
using keldar_test::run_command;
using keldar_test::TempDir;
using keldar_test::write_file;

namespace {

using e2e::kConverter;
using e2e::kExe;

using V3 = std::array<double, 3>;

V3 plus(const V3& a, const V3& b, double f = 1) { return {a[0] + f * b[0], a[1] + f * b[1], a[2] + f * b[2]}; }

struct CouplingNode {
  V3 at;
  bool inside;
};

// One row: the element's type, its nodes in element order with their thicknesses (and eccentricities), the
// coupling nodes, all moved by OFFSET.
struct Row {
  const char* id;  // the row's test name
  int type;
  std::vector<V3> nodes;
  std::vector<double> thickness;
  std::vector<V3> eccentricity;  // empty: none
  std::vector<CouplingNode> coupling;
  double offset;
};

const V3 kW{1e-4, 2e-4, 3e-4};  // the global model's one result case: the rotation kW about (3, 2, 1) + offset

std::array<double, 6> rotation_at(const Row& row, const V3& p) {
  const V3 d = plus(p, plus({3, 2, 1}, {row.offset, row.offset, row.offset}), -1);
  return {kW[1] * d[2] - kW[2] * d[1], kW[2] * d[0] - kW[0] * d[2], kW[0] * d[1] - kW[1] * d[0], kW[0], kW[1], kW[2]};
}

V3 moved(const Row& row, const V3& p) { return plus(p, {row.offset, row.offset, row.offset}); }

/// R1.VIF: global node n at the row's node n, the element on them in order, GELTH n node n's thickness, GECCEN n
/// its eccentricity.
std::string global_model(const Row& row) {
  const std::size_t n = row.nodes.size();
  std::string s = record("IDENT", {1, 1, 0, 0});
  for (std::size_t k = 1; k <= n; ++k) s += record("GNODE", {double(100 + k), double(k), 6, 123456});
  for (std::size_t k = 1; k <= n; ++k) {
    const V3 p = moved(row, row.nodes[k - 1]);
    s += record("GCOORD", {double(k), p[0], p[1], p[2]});
  }
  std::vector<double> element{1001, 1, double(row.type), 0};
  for (std::size_t k = 1; k <= n; ++k) element.push_back(double(k));
  s += record("GELMNT1", element);
  // GEONO -1 (and ECCNO -1): one GELTH (and GECCEN) number a node, in the element's node order.
  const bool eccentric = !row.eccentricity.empty();
  std::vector<double> ref{1, 0, 0, 0, 0, 0, 0, 0, -1, 0, eccentric ? -1.0 : 0.0, 0};
  for (std::size_t k = 1; k <= n; ++k) ref.push_back(double(k));
  if (eccentric)
    for (std::size_t k = 1; k <= n; ++k) ref.push_back(double(k));
  s += record("GELREF1", ref);
  for (std::size_t k = 1; k <= n; ++k) s += record("GELTH", {double(k), row.thickness[k - 1]});
  if (eccentric)
    for (std::size_t k = 1; k <= n; ++k) {
      const V3& e = row.eccentricity[k - 1];
      s += record("GECCEN", {double(k), e[0], e[1], e[2]});
    }
  s += record("RDNODRES", {1, 6, 1, 2, 3, 4, 5, 6}, true);
  s += record("RDRESREF", {1, 1, 1, 0, 0}, true);
  s += record("RVNODDIS", {-4, 2, 1, 3});
  for (std::size_t k = 1; k <= n; ++k) {
    std::vector<double> w{1, double(k), 1, 0};
    for (double v : rotation_at(row, moved(row, row.nodes[k - 1]))) w.push_back(v);
    s += record("RVNODDIS", w, true);
  }
  return s + "IEND                0.00            0.00            0.00            0.00\n";
}

std::string sub_model(const Row& row) {
  const std::size_t n = row.coupling.size();
  std::string s = record("IDENT", {1, 1, 0, 0});
  for (std::size_t k = 1; k <= n; ++k) s += record("GNODE", {double(200 + k), double(k), 6, 123456});
  for (std::size_t k = 1; k <= n; ++k) {
    const V3 p = moved(row, row.coupling[k - 1].at);
    s += record("GCOORD", {double(k), p[0], p[1], p[2]});
  }
  for (std::size_t k = 1; k <= n; ++k) s += record("BNBCD", {double(k), 6, 2, 2, 2, 2, 2, 2});
  return s + "IEND                0.00            0.00            0.00            0.00\n";
}

/// The external numbers of the report's rows, in its matched table (true) and its non-matched table.
std::map<bool, std::set<int>> reported(const Row& row, const std::vector<std::string>& lines) {
  std::map<bool, std::set<int>> out;
  bool matched = true;
  for (const std::string& l : lines) {
    if (l.find("| Non-matched coupling-nodes") != std::string::npos) matched = false;
    for (std::size_t n = 1; n <= row.coupling.size(); ++n)
      if (l.rfind("          " + std::to_string(200 + n) + "  6  111111", 0) == 0) out[matched].insert(int(200 + n));
  }
  return out;
}

// The flat triangle in the plane z = 1 with its corners' thicknesses, numbered from corner K on.
Row triangle(const char* id, std::size_t k) {
  const V3 corners[3] = {{13, 2, 1}, {3, 10, 1}, {3, 2, 1}};
  const double t[3] = {0.15, 0.25, 0.23};
  Row row{id, 25, {}, {}, {}, {}, 0};
  for (std::size_t j = 0; j < 3; ++j) {
    row.nodes.push_back(corners[(k + j) % 3]);
    row.thickness.push_back(t[(k + j) % 3]);
  }
  // At (5, 4.4) the thickness is 0.2 x 0.15 + 0.3 x 0.25 + 0.5 x 0.23 = 0.22; at (9, 3.6) it is 0.6 x 0.15 +
  // 0.2 x 0.25 + 0.2 x 0.23 = 0.186. The nodes lie at 0.96, -0.96, 0.64 and 1.13 of the half-thickness at
  // (5, 4.4), at 0.95 and -1.05 of it at (9, 3.6).
  row.coupling = {{{5, 4.4, 1.106}, true},   {{5, 4.4, 0.894}, true},   {{5, 4.4, 1.07}, true},
                  {{5, 4.4, 1.124}, false},  {{9, 3.6, 1.08835}, true}, {{9, 3.6, 0.90235}, false}};
  return row;
}

// The same triangle thin to nothing along its edge from (13, 2) to (3, 10) (0.23 at (3, 2)): at (5, 4.4) the
// thickness is 0.5 x 0.23 = 0.115, the node 0.9 of its half above the mid-plane; beyond that edge the
// thickness interpolated is below 0, and a node there on the mid-plane, (8.39, 6.31), lies outside the
// triangle.
Row thin_edge() {
  Row row{"TriangleThinToNothingAlongAnEdge", 25, {{13, 2, 1}, {3, 10, 1}, {3, 2, 1}}, {0, 0, 0.23}, {}, {}, 0};
  row.coupling = {{{5, 4.4, 1.05175}, true}, {{8.39, 6.31, 1}, false}};
  return row;
}

// A flat quadrilateral without thickness at its corner node 1: a node on that corner lies on the element's
// mid-surface and is matched; one just off it lies outside.
Row thin_corner() {
  Row row{"QuadrilateralWithoutThicknessAtACorner", 24, {{1, 1, 1}, {5, 1, 1}, {5, 5, 1}, {1, 5, 1}},
          {0, 0.2, 0.2, 0.2}, {}, {}, 0};
  row.coupling = {{{1, 1, 1}, true}, {{1, 1, 1.001}, false}, {{2, 3, 1.05}, true}};
  return row;
}

// A curved 8-node quadrilateral with a thickness and an eccentricity per node, its thin corner node 3
// (0.1085): the node (0.38436, -0.33001, -0.74255) lies at 0.95 of the half-thickness off the mid-surface at
// that corner (the element's map folds just outside it: the iteration from the centre finds a second root
// there first); the nodes at 0.95 of it on the other side and at 1.05 on the same side.
Row curved_quadrilateral(const char* id, double offset) {
  Row row{id,
          28,
          {{0, 0, 0},
           {0.2791, -0.0644, -0.3683},
           {0.3826, -0.3674, -0.7415},
           {0.7626, -0.4842, -0.4021},
           {1.0132, -0.7767, -0.0664},
           {0.7566, -0.4799, 0.2884},
           {0.4126, -0.3017, 0.6407},
           {0.2440, -0.0996, 0.3214}},
          {0.1645, 0.2333, 0.1085, 0.2116, 0.1359, 0.1137, 0.1608, 0.1066},
          {{0.0055, 0.0456, -0.006},
           {-0.0019, -0.0014, 0.0123},
           {-0.0167, 0.0053, 0.0348},
           {0.0198, 0.0398, -0.0027},
           {0.0117, -0.0038, -0.0342},
           {-0.0258, -0.0198, 0.0177},
           {-0.0019, -0.0067, -0.013},
           {-0.0237, 0.0054, 0.016}},
          {},
          offset};
  const V3 mid = plus(row.nodes[2], row.eccentricity[2]), node{0.38436, -0.33001, -0.74255};
  const V3 across = plus(node, mid, -1);
  row.coupling = {{node, true}, {plus(mid, across, -1), true}, {plus(mid, across, 1.05 / 0.95), false}};
  return row;
}

const Row kRows[] = {triangle("TriangleNumberedFromItsThinnestNode", 0),
                     triangle("TriangleNumberedFromItsThickestNode", 1),
                     thin_edge(),
                     thin_corner(),
                     curved_quadrilateral("CurvedQuadrilateralBesideItsThinCorner", 0),
                     curved_quadrilateral("CurvedQuadrilateralBesideItsThinCornerAt1e2", 1e2),
                     curved_quadrilateral("CurvedQuadrilateralBesideItsThinCornerAt1e3", 1e3)};

void PrintTo(const Row& r, std::ostream* os) { *os << r.id; }

class ShellThicknessByNode : public testing::TestWithParam<Row> {};

}  // namespace

// Each row its own test: they run side by side and a failure names its row.
TEST_P(ShellThicknessByNode, NodesInsideTheFacesAreMatchedWithTheRigidMotionThere) {
  const Row& row = GetParam();
  std::map<bool, std::set<int>> want;
  for (std::size_t n = 1; n <= row.coupling.size(); ++n) want[row.coupling[n - 1].inside].insert(int(200 + n));
  TempDir dir;
  write_file("R1.VIF", global_model(row));
  write_file("T1.FEM", sub_model(row));
  write_file("KELDAR.INP", "KDTASKSW 1 1\nKDCOOTOL 1 0.01\nKDSKBNBX 1 1\n");
  const auto converted = run_command(kConverter + " R1.VIF R1.VIN");
  ASSERT_EQ(converted.exit_code, 0) << converted.err << converted.out;
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  const std::string listing = read_file("KELDAR.MLG");
  EXPECT_EQ(listing.find("Error occured"), std::string::npos);
  EXPECT_EQ(listing.find("ERROR RETURN"), std::string::npos) << listing;
  EXPECT_EQ(reported(row, read_lines("KELDAR.MLG")), want);
  // The coordinates travel as 4-byte reals: far from the origin the rotation meets their rounding.
  const double tolerance = 2e-9 + 4e-4 * row.offset * 1.2e-7;
  std::set<int> written;
  for (const auto& [name, w] : records("T1.FEM")) {
    if (name != "BNDISPL") continue;
    ASSERT_EQ(w.size(), 12u);
    const int n = int(w[4]);
    ASSERT_TRUE(n >= 1 && n <= int(row.coupling.size())) << n;
    EXPECT_TRUE(written.insert(200 + n).second) << n;
    const std::array<double, 6> u = rotation_at(row, moved(row, row.coupling[static_cast<std::size_t>(n - 1)].at));
    for (std::size_t j = 0; j < 6; ++j) EXPECT_NEAR(w[6 + j], u[j], tolerance) << "node " << 200 + n << " dof " << j + 1;
  }
  EXPECT_EQ(written, want[true]);
}

INSTANTIATE_TEST_SUITE_P(Rows, ShellThicknessByNode, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.id); });

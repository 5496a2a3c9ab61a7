// A flat triangular shell with a thickness per node (GELREF1 GEONO -1, one GELTH a node) run through vif2vin
// and keldar, numbered from its thinnest node and from its thickest: coupling nodes inside its faces are
// matched and those outside are not, the faces lying half the thickness at the point (L1 t1 + L2 t2 + L3 t3)
// from the mid-plane; the values written are the global model's rigid rotation at each matched node, carried
// through the thickness by the nodal rotations.
#include <gtest/gtest.h>

#include <array>
#include <map>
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

// The rotation w about C, the global model's one result case.
const V3 kW{1e-4, 2e-4, 3e-4}, kC{3, 2, 1};

std::array<double, 6> rotation_at(const V3& p) {
  const V3 d{p[0] - kC[0], p[1] - kC[1], p[2] - kC[2]};
  return {kW[1] * d[2] - kW[2] * d[1], kW[2] * d[0] - kW[0] * d[2], kW[0] * d[1] - kW[1] * d[0], kW[0], kW[1], kW[2]};
}

// The triangle's corners in the plane z = 1 and their thicknesses.
struct Corner {
  V3 at;
  double thickness;
};
const Corner kCorners[] = {{{13, 2, 1}, 0.15}, {{3, 10, 1}, 0.25}, {{3, 2, 1}, 0.23}};

/// R1.VIF: global nodes 1-3 at the corners; the element lists them in ORDER, its GELTH numbers by node.
std::string global_model(const std::array<int, 3>& order) {
  std::string s = record("IDENT", {1, 1, 0, 0});
  for (int n = 1; n <= 3; ++n) s += record("GNODE", {double(100 + n), double(n), 6, 123456});
  for (int n = 1; n <= 3; ++n) {
    const V3& p = kCorners[n - 1].at;
    s += record("GCOORD", {double(n), p[0], p[1], p[2]});
  }
  s += record("GELMNT1", {1001, 1, 25, 0, double(order[0]), double(order[1]), double(order[2])});
  // GEONO -1: one GELTH number a node, in the element's node order (GELTH n is global node n's thickness).
  s += record("GELREF1", {1, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, double(order[0]), double(order[1]), double(order[2])});
  for (int n = 1; n <= 3; ++n) s += record("GELTH", {double(n), kCorners[n - 1].thickness});
  s += record("RDNODRES", {1, 6, 1, 2, 3, 4, 5, 6}, true);
  s += record("RDRESREF", {1, 1, 1, 0, 0}, true);
  s += record("RVNODDIS", {-4, 2, 1, 3});
  for (int n = 1; n <= 3; ++n) {
    std::vector<double> w{1, double(n), 1, 0};
    for (double v : rotation_at(kCorners[n - 1].at)) w.push_back(v);
    s += record("RVNODDIS", w, true);
  }
  return s + "IEND                0.00            0.00            0.00            0.00\n";
}

struct CouplingNode {
  V3 at;
  bool inside;
};
// At (5, 4.4) the thickness is 0.2 x 0.15 + 0.3 x 0.25 + 0.5 x 0.23 = 0.22; at (9, 3.6) it is 0.6 x 0.15 +
// 0.2 x 0.25 + 0.2 x 0.23 = 0.186. The nodes lie at 0.96, -0.96, 0.64 and 1.13 of the half-thickness at
// (5, 4.4), at 0.95 and -1.05 of it at (9, 3.6).
const std::vector<CouplingNode> kNodes{{{5, 4.4, 1.106}, true},   {{5, 4.4, 0.894}, true},
                                       {{5, 4.4, 1.07}, true},    {{5, 4.4, 1.124}, false},
                                       {{9, 3.6, 1.08835}, true}, {{9, 3.6, 0.90235}, false}};

std::string sub_model() {
  std::string s = record("IDENT", {1, 1, 0, 0});
  for (std::size_t n = 1; n <= kNodes.size(); ++n) s += record("GNODE", {double(200 + n), double(n), 6, 123456});
  for (std::size_t n = 1; n <= kNodes.size(); ++n) {
    const V3& p = kNodes[n - 1].at;
    s += record("GCOORD", {double(n), p[0], p[1], p[2]});
  }
  for (std::size_t n = 1; n <= kNodes.size(); ++n) s += record("BNBCD", {double(n), 6, 2, 2, 2, 2, 2, 2});
  return s + "IEND                0.00            0.00            0.00            0.00\n";
}

/// The external numbers of the report's rows, in its matched table (true) and its non-matched table.
std::map<bool, std::set<int>> reported(const std::vector<std::string>& lines) {
  std::map<bool, std::set<int>> out;
  bool matched = true;
  for (const std::string& l : lines) {
    if (l.find("| Non-matched coupling-nodes") != std::string::npos) matched = false;
    for (std::size_t n = 1; n <= kNodes.size(); ++n)
      if (l.rfind("          " + std::to_string(200 + n) + "  6  111111", 0) == 0) out[matched].insert(int(200 + n));
  }
  return out;
}

}  // namespace

TEST(ShellThicknessByNode, FacesAreHalfTheThicknessAtThePointInEitherNumbering) {
  std::map<bool, std::set<int>> want;
  for (std::size_t n = 1; n <= kNodes.size(); ++n) want[kNodes[n - 1].inside].insert(int(200 + n));
  struct Numbering {
    const char* id;
    std::array<int, 3> order;
  };
  for (const Numbering& numbering : {Numbering{"from the thinnest node", {1, 2, 3}},
                                     Numbering{"from the thickest node", {2, 3, 1}}}) {
    SCOPED_TRACE(numbering.id);
    TempDir dir;
    write_file("R1.VIF", global_model(numbering.order));
    write_file("T1.FEM", sub_model());
    write_file("KELDAR.INP", "KDTASKSW 1 1\nKDCOOTOL 1 0.01\nKDSKBNBX 1 1\n");
    const auto converted = run_command(kConverter + " R1.VIF R1.VIN");
    ASSERT_EQ(converted.exit_code, 0) << converted.err << converted.out;
    ASSERT_EQ(run_command(kExe).exit_code, 0);
    const std::string listing = read_file("KELDAR.MLG");
    EXPECT_EQ(listing.find("Error occured"), std::string::npos);
    EXPECT_EQ(listing.find("ERROR RETURN"), std::string::npos);
    EXPECT_EQ(reported(read_lines("KELDAR.MLG")), want);
    std::set<int> written;
    for (const auto& [name, w] : records("T1.FEM")) {
      if (name != "BNDISPL") continue;
      ASSERT_EQ(w.size(), 12u);
      const int n = int(w[4]);
      ASSERT_TRUE(n >= 1 && n <= int(kNodes.size())) << n;
      EXPECT_TRUE(written.insert(200 + n).second) << n;
      const std::array<double, 6> u = rotation_at(kNodes[static_cast<std::size_t>(n - 1)].at);
      for (std::size_t j = 0; j < 6; ++j) EXPECT_NEAR(w[6 + j], u[j], 2e-9) << "node " << 200 + n << " dof " << j + 1;
    }
    EXPECT_EQ(written, want[true]);
  }
}

// A global model in metres run through vif2vin and keldar: 2-node beams of 0.1 with a 0.01 x 0.01
// section, shell triangles of 0.05 with a thickness of 0.005 and tetrahedra of about 0.02, placed near
// the origin and at 1e3. Every coupling node lies in one of them and is matched; its displacements are
// checked against the fields given on the global nodes:
// - case 1, a rigid motion u = c + w x (x - O), rotations w: every element type carries it exactly (a
//   point off a shell's mid-surface moves with the nodes' rotations);
// - case 2, u = G (x - O), rotations 0, where G e_x = (g, 0, 0) along the beams and G e_z = 0 across the
//   shells (normal z): stretching along the beams, shearing in the shells' plane, and any G in the solids.
// A beam takes the points of its axis (its inside test allows twice the tolerance in natural units across
// the section); the tetrahedra's scalar weights carry every degree of freedom alike, the rotations too.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "e2e/programs.hpp"
#include "fem_records.hpp"

using e2e_test::record;
using e2e_test::records;
using keldar_test::read_lines;
using keldar_test::run_command;
using keldar_test::TempDir;
using keldar_test::write_file;

namespace {

using e2e::kExe;
using e2e::kConverter;

using V3 = std::array<double, 3>;

V3 cross(const V3& a, const V3& b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }

// The fields, of the position D relative to the placement's origin.
const V3 kC{1.0e-3, -2.0e-3, 5.0e-4}, kW{2.0e-3, -1.0e-3, 3.0e-3};
const double kG[3][3] = {{2.0e-3, 1.0e-3, 0.0}, {0.0, -1.0e-3, 0.0}, {0.0, 5.0e-4, 0.0}};

std::array<double, 6> field(int c, const V3& d) {
  if (c == 1) {
    const V3 r = cross(kW, d);
    return {kC[0] + r[0], kC[1] + r[1], kC[2] + r[2], kW[0], kW[1], kW[2]};
  }
  std::array<double, 6> u{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) u[static_cast<std::size_t>(i)] += kG[i][j] * d[static_cast<std::size_t>(j)];
  return u;
}

enum class Kind { kBeam, kShell, kSolid };

// The global nodes relative to the origin: the beam line 1-2-3 along x, the shell square 4-7 in the
// plane z = 0 split into two triangles, and the corners 8-12 of two distorted tetrahedra sharing a face.
const std::vector<V3> kNodes{{0, 0, 0},      {0.1, 0, 0},         {0.2, 0, 0},        {0, 0.1, 0},
                             {0.05, 0.1, 0}, {0, 0.15, 0},        {0.05, 0.15, 0},    {0, 0.3, 0},
                             {0.02, 0.3, 0.002}, {0.003, 0.32, 0}, {0.001, 0.302, 0.02}, {0.022, 0.323, 0.021}};

struct GlobalElement {
  int type;
  std::vector<int> nodes;
};
// Tetrahedra listed left-handed, the order the element expects.
const std::vector<GlobalElement> kElements{{15, {1, 2}},      {15, {2, 3}},      {25, {4, 5, 6}},
                                           {25, {5, 7, 6}},   {33, {8, 10, 9, 11}}, {33, {10, 9, 11, 12}}};

struct CouplingNode {
  Kind kind;
  V3 d;  // relative to the origin
};

V3 mix(const std::vector<int>& nodes, const std::vector<double>& w) {
  V3 p{};
  for (std::size_t k = 0; k < nodes.size(); ++k)
    for (std::size_t i = 0; i < 3; ++i) p[i] += w[k] * kNodes[static_cast<std::size_t>(nodes[k] - 1)][i];
  return p;
}

std::vector<CouplingNode> coupling_nodes() {
  std::vector<CouplingNode> out{
      {Kind::kBeam, {0.03, 0, 0}},          {Kind::kBeam, {0.0625, 0, 0}},         {Kind::kBeam, {0.1, 0, 0}},
      {Kind::kBeam, {0.15, 0, 0}},          {Kind::kBeam, {0.19375, 0, 0}},
      {Kind::kShell, {0.01, 0.11, 0}},      {Kind::kShell, {0.03, 0.12, 0.002}},   {Kind::kShell, {0.04, 0.14, -0.001}},
      {Kind::kShell, {0.02, 0.125, 0.0024}}, {Kind::kShell, {0.025, 0.125, -0.0015}}};  // the last on the diagonal
  for (const auto& w : {std::vector<double>{0.25, 0.25, 0.25, 0.25}, std::vector<double>{0.1, 0.2, 0.3, 0.4}})
    for (const int e : {4, 5}) out.push_back({Kind::kSolid, mix(kElements[static_cast<std::size_t>(e)].nodes, w)});
  out.push_back({Kind::kSolid, mix({9, 10, 11}, {1.0 / 3, 1.0 / 3, 1.0 / 3})});  // on the shared face
  return out;
}

/// R1.VIF: the global model at O with both cases on its nodes.
std::string global_model(const V3& O) {
  std::string s = record("HIERARCH", {1, 1, 1, 1, 1, 1, 0}, true) + record("IDENT", {1, 1, 0, 0});
  for (std::size_t n = 1; n <= kNodes.size(); ++n) s += record("GNODE", {double(100 + n), double(n), 6, 123456});
  for (std::size_t n = 1; n <= kNodes.size(); ++n) {
    const V3& d = kNodes[n - 1];
    s += record("GCOORD", {double(n), O[0] + d[0], O[1] + d[1], O[2] + d[2]});
  }
  s += record("MISOSEL", {1, 2.1e11, 0.3, 7850, 0});
  s += record("GBEAMG", {10, 0, 1e-4});      // section 10: area 0.01 x 0.01
  s += record("GELTH", {20, 0.005});         // thickness 20
  s += record("GUNIVEC", {30, 0, 0, 1});     // the beams' local z
  for (std::size_t e = 1; e <= kElements.size(); ++e) {
    std::vector<double> w{double(1000 + e), double(e), double(kElements[e - 1].type), 0};
    for (int n : kElements[e - 1].nodes) w.push_back(n);
    s += record("GELMNT1", w);
  }
  for (std::size_t e = 1; e <= kElements.size(); ++e) {
    const int type = kElements[e - 1].type;
    const double geono = type == 15 ? 10 : type == 25 ? 20 : 0, transno = type == 15 ? 30 : 0;
    s += record("GELREF1", {double(e), 1, 0, 0, 0, 0, 0, 0, geono, 0, 0, transno});
  }
  s += record("RDNODRES", {1, 6, 1, 2, 3, 4, 5, 6}, true);
  for (int c : {1, 2}) s += record("RDRESREF", {double(c), 1, double(c), 0, 0}, true);
  s += record("RVNODDIS", {-4, 2, 2, double(kNodes.size())});
  for (int c : {1, 2})
    for (std::size_t n = 1; n <= kNodes.size(); ++n) {
      std::vector<double> w{double(c), double(n), 1, 0};
      for (double v : field(c, kNodes[n - 1])) w.push_back(v);
      s += record("RVNODDIS", w, true);
    }
  return s + "IEND                0.00            0.00            0.00            0.00\n";
}

/// T1.FEM: the coupling nodes at O, all six degrees of freedom prescribed.
std::string sub_model(const V3& O, const std::vector<CouplingNode>& nodes) {
  std::string s = record("IDENT", {1, 1, 0, 0});
  for (std::size_t n = 1; n <= nodes.size(); ++n) s += record("GNODE", {double(500 + n), double(n), 6, 123456});
  for (std::size_t n = 1; n <= nodes.size(); ++n) {
    const V3& d = nodes[n - 1].d;
    s += record("GCOORD", {double(n), O[0] + d[0], O[1] + d[1], O[2] + d[2]});
  }
  for (std::size_t n = 1; n <= nodes.size(); ++n) s += record("BNBCD", {double(n), 6, 2, 2, 2, 2, 2, 2});
  return s + "IEND                0.00            0.00            0.00            0.00\n";
}

std::size_t find(const std::vector<std::string>& lines, const std::string& line) {
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (lines[k] == line) return k;
  return lines.size();
}

struct Placement {
  const char* id;
  V3 O;
};
void PrintTo(const Placement& p, std::ostream* os) { *os << p.id; }

class MetreModel : public testing::TestWithParam<Placement> {};

}  // namespace

TEST_P(MetreModel, EveryCouplingNodeInSmallElementsIsMatchedAndCarriesTheFields) {
  const Placement& p = GetParam();
  const std::vector<CouplingNode> nodes = coupling_nodes();
  TempDir dir;
  write_file("R1.VIF", global_model(p.O));
  write_file("T1.FEM", sub_model(p.O, nodes));
  write_file("KELDAR.INP", "KDTASKSW 1 1\nKDSUBNAM 1 T1\nKDGLONAM 1 R1\nKDCOOTOL 1 0.001\nKDMATELN 1 1\n");
  const auto converted = run_command(kConverter + " R1.VIF R1.VIN");
  ASSERT_EQ(converted.exit_code, 0) << converted.err << converted.out;
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  const std::vector<std::string> lines = read_lines("KELDAR.MLG");
  const std::string count = std::to_string(nodes.size());
  EXPECT_LT(find(lines, "       Number of matching coupling-nodes ........:" + std::string(7 - count.size(), ' ') + count),
            lines.size());
  EXPECT_LT(find(lines, "       Number of non-matching coupling-nodes ....:      0"), lines.size());
  // The report names the element type each node was matched in: its own.
  for (std::size_t n = 1; n <= nodes.size(); ++n) {
    const char* type = nodes[n - 1].kind == Kind::kBeam ? "BEAS" : nodes[n - 1].kind == Kind::kShell ? "FTRS" : "TETR";
    const std::string head = "          " + std::to_string(500 + n) + "  6  111111       1        100";
    std::size_t k = 0;
    while (k < lines.size() && lines[k].rfind(head, 0) != 0) ++k;
    ASSERT_LT(k, lines.size()) << n;
    EXPECT_EQ(lines[k].substr(head.size() + 1, 8), std::string("    ") + type) << lines[k];
  }
  // Coordinates pass through 4-byte words: each is off by up to half the 4-byte spacing at the placement,
  // which moves a value by the field's gradient (below 4e-3) times that, and a beam's rotations by that
  // over its length. At 1e3 a location 1 % of an element off would be 1.5e-6 away.
  const double spacing = std::ldexp(1.0, std::ilogb(std::fabs(p.O[0]) + 1.0) - 23);
  const double translation_tol = 2e-9 + 4e-3 * spacing, rotation_tol = 2e-9 + 4e-3 * spacing / 0.05;
  std::map<int, V3> at;
  std::map<std::pair<int, int>, int> seen;
  for (const auto& [name, w] : records("T1.FEM")) {
    if (name == "GCOORD") at[int(w[0])] = {w[1] - p.O[0], w[2] - p.O[1], w[3] - p.O[2]};
    if (name != "BNDISPL") continue;
    ASSERT_EQ(w.size(), 12u);
    const int c = int(w[0]), n = int(w[4]);
    ++seen[{c, n}];
    ASSERT_TRUE(n >= 1 && n <= int(nodes.size())) << n;
    const std::array<double, 6> want = field(c, at.at(n));
    for (std::size_t j = 0; j < 6; ++j)
      EXPECT_NEAR(w[6 + j], want[j], j < 3 ? translation_tol : rotation_tol) << "case " << c << " node " << n << " dof " << j + 1;
  }
  EXPECT_EQ(seen.size(), 2 * nodes.size());
  for (const auto& [key, times] : seen) EXPECT_EQ(times, 1) << key.first << " " << key.second;
}

INSTANTIATE_TEST_SUITE_P(Placements, MetreModel,
                         testing::Values(Placement{"near_the_origin", {0.25, -0.5, 0.125}},
                                         Placement{"at_1e3", {1000, -1000, 1000}}),
                         [](const testing::TestParamInfo<Placement>& info) { return std::string(info.param.id); });

// Combined result cases run through vif2vin and keldar: a global block of 2 x 2 x 2 LHEX with six basic cases of
// linear displacement fields and five combinations of them that share cases, list them in other orders than the file
// holds them (one case twice) and turn some by a phase; the coupling nodes lie at points inside the block. Every
// combination's BNDISPL carries the sum of its cases' fields, each times its factor and the cosine of its phase: read
// ahead together, each combination keeps its own words and values whatever the file's order of the records.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/test_support.hpp"
#include "e2e/programs.hpp"
#include "fem_records.hpp"

using e2e_test::record;
using e2e_test::records;
using keldar_test::run_command;
using keldar_test::TempDir;
using keldar_test::write_file;

namespace {

using e2e::kConverter;
using e2e::kExe;

using V3 = std::array<double, 3>;

constexpr double kX0 = 10.0, kY0 = 20.0, kEdge = 10.0;  // the block's corner and its elements' edge
constexpr int kCases = 6;

/// Basic case C's field at the point D from the block's corner: a translation and a gradient of its own.
V3 field(int c, const V3& d) {
  V3 u{};
  for (int i = 0; i < 3; ++i) {
    u[static_cast<std::size_t>(i)] = 1e-3 * (c + 1) * (i + 1);
    for (int j = 0; j < 3; ++j) u[static_cast<std::size_t>(i)] += 1e-4 * ((c * 7 + i * 3 + j * 5) % 11 - 5) * d[static_cast<std::size_t>(j)];
  }
  return u;
}

/// A combination: its basic cases, each with its factor and phase (radians).
struct Term {
  int c;
  double factor, phase;
};
// They share cases; the third lists case 2 twice, the fifth takes every case from the last down.
const std::vector<std::vector<Term>> kCombinations{
    {{1, 1.5, 0}, {2, -0.5, 0}, {4, 2, 0}},
    {{4, 1, 0.7}, {2, 0.25, 0}, {6, -1, 0}, {1, 3, 2.1}},
    {{2, 1, 0}, {3, 0.5, 0}, {2, -2, 0.4}},
    {{5, 2, 0}, {1, -1, 0}, {3, 1.25, 1.3}, {4, 0.5, 0}},
    {{6, 1, 0}, {5, 1, 0}, {4, 1, 0}, {3, 1, 0}, {2, 1, 0}, {1, 1, 0}},
};

/// The global nodes of the block, 3 x 3 x 3 (internal number 1 + i + 3 j + 9 k at (i, j, k) times the edge).
V3 node_at(int n) {
  const int m = n - 1;
  return {kEdge * (m % 3), kEdge * (m / 3 % 3), kEdge * (m / 9)};
}

/// R1.VIF: the block with the basic cases and the COMBINATIONS, the displacements written case after case or node
/// after node.
std::string global_model(bool by_node, const std::vector<std::vector<Term>>& combinations = kCombinations) {
  std::string s = record("IDENT", {1, 1, 0, 0});
  for (int n = 1; n <= 27; ++n) s += record("GNODE", {double(100 + n), double(n), 3, 123});
  for (int n = 1; n <= 27; ++n) {
    const V3 d = node_at(n);
    s += record("GCOORD", {double(n), kX0 + d[0], kY0 + d[1], d[2]});
  }
  s += record("MISOSEL", {1, 2.1e11, 0.3, 7850, 0});
  // The elements' corners in LHEX order, (x, y, z) offsets of the corner node.
  const int corner[8][3] = {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
  int e = 0;
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) {
        std::vector<double> w{double(1000 + ++e), double(e), 21, 0};
        for (const auto& c : corner) w.push_back(1 + (i + c[0]) + 3 * (j + c[1]) + 9 * (k + c[2]));
        s += record("GELMNT1", w);
        s += record("GELREF1", {double(e), 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
      }
  s += record("RDNODRES", {1, 3, 1, 2, 3}, true);
  const int all = kCases + static_cast<int>(combinations.size());
  for (int c = 1; c <= all; ++c) s += record("RDRESREF", {double(c), 1, double(c), c > kCases ? 100.0 : 0.0, 0}, true);
  for (std::size_t g = 0; g < combinations.size(); ++g) {
    std::vector<double> w{double(kCases + 1 + g), 0, double(combinations[g].size())};
    for (const Term& t : combinations[g]) w.insert(w.end(), {double(t.c), t.factor, t.phase});
    s += record("RDRESCMB", w, true);
  }
  s += record("RVNODDIS", {-4, 2, kCases, 27});
  for (int a = 1; a <= (by_node ? 27 : kCases); ++a)
    for (int b = 1; b <= (by_node ? kCases : 27); ++b) {
      const int n = by_node ? a : b, c = by_node ? b : a;
      const V3 u = field(c, node_at(n));
      s += record("RVNODDIS", {double(c), double(n), 1, 0, u[0], u[1], u[2]}, true);
    }
  return s + "IEND                0.00            0.00            0.00            0.00\n";
}

/// T1.FEM: coupling nodes at the points D (from the block's corner), their three DOFs prescribed.
std::string sub_model(const std::vector<V3>& points) {
  std::string s = record("IDENT", {1, 1, 0, 0});
  for (std::size_t n = 1; n <= points.size(); ++n) s += record("GNODE", {double(500 + n), double(n), 3, 123});
  for (std::size_t n = 1; n <= points.size(); ++n)
    s += record("GCOORD", {double(n), kX0 + points[n - 1][0], kY0 + points[n - 1][1], points[n - 1][2]});
  for (std::size_t n = 1; n <= points.size(); ++n) s += record("BNBCD", {double(n), 3, 2, 2, 2});
  return s + "IEND                0.00            0.00            0.00            0.00\n";
}

class Combinations : public testing::TestWithParam<bool> {};

}  // namespace

TEST_P(Combinations, EachCarriesTheSumOfItsCasesFieldsTimesTheirFactorsAndPhases) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> inside(0.5, 2 * kEdge - 0.5);
  std::vector<V3> points;
  for (int n = 0; n < 20; ++n) points.push_back({inside(rng), inside(rng), inside(rng)});
  TempDir dir;
  write_file("R1.VIF", global_model(GetParam()));
  write_file("T1.FEM", sub_model(points));
  write_file("KELDAR.INP", "KDTASKSW 1 1\nKDSUBNAM 1 T1\nKDGLONAM 1 R1\nKDCOOTOL 1 0.01\nKDMATELN 1 1\n");
  const auto converted = run_command(kConverter + " R1.VIF R1.VIN");
  ASSERT_EQ(converted.exit_code, 0) << converted.err << converted.out;
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  std::map<std::pair<int, int>, int> seen;
  std::map<int, V3> at;  // each node's point as the new file holds it, from the block's corner
  for (const auto& [name, w] : records("T1.FEM")) {
    if (name == "GCOORD") at[int(w[0])] = {w[1] - kX0, w[2] - kY0, w[3]};
    if (name != "BNDISPL") continue;
    ASSERT_EQ(w.size(), 9u);
    const int c = int(w[0]), n = int(w[4]);
    ASSERT_TRUE(c >= 1 && c <= kCases + int(kCombinations.size()) && n >= 1 && n <= int(points.size())) << c << " " << n;
    ++seen[{c, n}];
    // The case's field at the node: a basic case's own, or its combination's sum; each term's rounding in 4-byte
    // reals (its factor, cosine and values) below 1e-6 of the sum of the terms' magnitudes.
    V3 want{}, size{};
    const std::vector<Term> terms = c <= kCases ? std::vector<Term>{{c, 1, 0}} : kCombinations[static_cast<std::size_t>(c - kCases - 1)];
    for (const Term& t : terms) {
      const V3 u = field(t.c, at.at(n));
      for (std::size_t i = 0; i < 3; ++i) {
        want[i] += t.factor * std::cos(t.phase) * u[i];
        size[i] += std::fabs(t.factor * u[i]);
      }
    }
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_NEAR(w[6 + i], want[i], 1e-6 * size[i] + 1e-9) << "case " << c << " node " << n << " dof " << i + 1;
  }
  EXPECT_EQ(seen.size(), (kCases + kCombinations.size()) * points.size());
}

INSTANTIATE_TEST_SUITE_P(Orders, Combinations, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "node_after_node" : "case_after_case"; });

// KELDAR.MOD cannot grow (a file size limit of 2 MB, as a full disk ends it) while the names of 40 combinations of
// 1000 basic cases go into it (some 180 kB each): the set-up stops at the first whose basic cases it cannot store,
// the database's box told once, and nothing is written; where once every later combination met the same box and
// the run went on past "Transferred ... resultcase(s)" with combinations that had lost their basic cases.
TEST(CombinationsOnAFullDisk, TheSetUpStopsAtTheFirstThatCannotBeStored) {
  std::vector<std::vector<Term>> many(40);
  for (std::vector<Term>& terms : many)
    for (int k = 0; k < 1000; ++k) terms.push_back({1 + k % kCases, 1e-3, 0});
  TempDir dir;
  write_file("R1.VIF", global_model(false, many));
  write_file("T1.FEM", sub_model({{5, 5, 5}}));
  write_file("KELDAR.INP", "KDTASKSW 1 1\nKDSUBNAM 1 T1\nKDGLONAM 1 R1\nKDCOOTOL 1 0.01\nKDMATELN 1 1\n");
  const auto converted = run_command(kConverter + " R1.VIF R1.VIN");
  ASSERT_EQ(converted.exit_code, 0) << converted.err << converted.out;
  const std::string model = keldar_test::read_file("T1.FEM");
  EXPECT_EQ(keldar_test::run_command_with_file_limit(kExe, 2 << 20).exit_code, 0);  // a failed task: the listing tells
  const std::string listing = keldar_test::read_file("KELDAR.MLG");
  const auto count = [&](const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = listing.find(text); at != std::string::npos; at = listing.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Failed to ALLOCATE DISC SPACE for DATABASE file"), 1u) << listing;
  EXPECT_EQ(count("    ** ERROR: Basic cases of a combined result case could not be stored in KELDAR.MOD\n"), 1u) << listing;
  EXPECT_EQ(count("    ** Routine KDCSET        , call to PWCRES        , IERR =      -1\n"), 1u) << listing;
  EXPECT_EQ(count("Transferred"), 0u) << listing;
  EXPECT_EQ(keldar_test::read_file("T1.FEM"), model);
  EXPECT_FALSE(std::filesystem::exists("T1.FEM.bak"));
}

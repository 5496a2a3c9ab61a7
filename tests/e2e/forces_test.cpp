// A FORCES run on a small analysed sub-model: the coupling node's prescribed displacements become reaction
// loads summed from its two elements' nodal forces, its boundary conditions go, a listed point gets the
// nearest node's new boundary conditions, and the new FEM file holds the result.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/solid_shapes.hpp"
#include "common/test_support.hpp"
#include "e2e/programs.hpp"
#include "fem_records.hpp"
#include "iftoolkit/fem_files.hpp"

using iftoolkit_test::fem;
using iftoolkit_test::FemRecord;
using keldar_test::read_lines;
using e2e_test::records;
using keldar_test::run_command;
using keldar_test::TempDir;

namespace {

using e2e::kExe;
using e2e::kConverter;
using e2e::kInput;

// Element e's nodal force component c at its node position p in load case L; case 3 is complex, its
// imaginary parts half the real ones plus 1.
float force(int e, int p, int c, int L) { return float(100 * e + 10 * p + c) * float(L); }
float imaginary(int e, int p, int c) { return force(e, p, c, 3) / 2 + 1; }

/// The analysed sub-model: coupling node 1 with prescribed displacements in load cases 1 to 3 (3 complex),
/// beams 1 (nodes 1, 2) and 2 (nodes 3, 1) with their nodal forces, element 2's turned at its second node.
/// INSTANCES 2: the model is the type of two first-level superelements, and its prescribed displacements
/// carry the second instance's cases 4 to 6 too; SCALE multiplies the element forces. CASES: the cases L
/// written and the number each is given, in file order.
std::vector<FemRecord> analysed_model(int instances = 1, float scale = 1,
                                      const std::vector<std::pair<int, int>>& cases = {{1, 1}, {2, 2}, {3, 3}}) {
  std::vector<FemRecord> r{fem("IDENT", {1, 1, 0, 0})};
  // Nodes 1 to 4, and 9 beyond the range of the boundary-condition table.
  const std::map<int, std::array<double, 2>> x{
      {1, {100000, 50000}}, {2, {100010, 50000}}, {3, {99990, 50000}}, {4, {100000, 50010}}, {9, {100000, 49990}}};
  for (const auto& [n, p] : x) r.push_back(fem("GNODE", {float(10 + n), float(n), 6, 123456}));
  for (const auto& [n, p] : x) r.push_back(fem("GCOORD", {float(n), float(p[0]), float(p[1]), 0}));
  r.push_back(fem("BNBCD", {1, 6, 2, 2, 2, 2, 2, 2}));
  r.push_back(fem("BNBCD", {4, 6, 1, 1, 1, 1, 1, 1}));
  r.push_back(fem("GELMNT1", {101, 1, 15, 0, 1, 2, 0}));
  r.push_back(fem("GELMNT1", {102, 2, 15, 0, 3, 1, 0}));
  for (int i = 0; i < instances; ++i) {
    const float shift = float(3 * i);
    for (const auto& [L, number] : cases) {
      std::vector<float> w{float(number) + shift, 1, L == 3 ? 1.0f : 0.0f, 0, 1, 6, 1, 2, 3, 4, 5, 6};
      if (L == 3) w.insert(w.end(), {7, 8, 9, 10, 11, 12});
      r.push_back(fem("BNDISPL", w));
    }
  }
  r.push_back(fem("RDELNFOR", {1, 6, 1, 2, 3, 4, 5, 6}, true));
  // Element 2's forces are given in axes turned by 90 degrees about z at its second node.
  r.push_back(fem("RDTRANS", {1, 2, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, -1, 0, 0, 0, 0, 1}, true));
  int largest = 0;
  for (const auto& c : cases) largest = std::max(largest, c.second);
  r.push_back({"RVELNFOR", {-4, 2, float(largest), 2}, true});
  for (const auto& [L, number] : cases)
    for (int e = 1; e <= 2; ++e) {
      std::vector<float> w{float(number), float(e), e == 2 ? 1.0f : 0.0f, 1};
      for (int p = 1; p <= 2; ++p)
        for (int c = 1; c <= 6; ++c) {
          w.push_back(scale * force(e, p, c, L));
          if (L == 3) w.push_back(scale * imaginary(e, p, c));
        }
      r.push_back(fem("RVELNFOR", w, true));
    }
  return r;
}

/// The folder of a FORCES run on the analysed sub-model VIF, a formatted interface file (converted to S1.VIN),
/// with the input file's records after the task's INPUT, and the analysed model's own T1.FEM.
void forces_folder(const std::string& vif, const std::string& input = "") {
  iftoolkit_test::write_text("S1.VIF", vif);
  ASSERT_EQ(run_command(kConverter + " S1.VIF S1.VIN").exit_code, 0);
  keldar_test::write_file("KELDAR.INP", "KDTASKSW 1 2\nKDSRENAM 1 S1\n" + input);
  keldar_test::write_file("T1.FEM", "the analysed model's own file\n");
}
void forces_folder(const std::vector<FemRecord>& r, const std::string& input = "") {
  forces_folder(iftoolkit_test::formatted_fem(r), input);
}

/// Runs keldar in a folder of forces_folder: the task stops with BOX in its listing (exit code 0: the
/// manager program reads the outcome from the listing), and the analysed model's own file stays as it was.
void expect_stop(const std::string& box) {
  EXPECT_EQ(run_command(kExe).exit_code, 0);
  const std::string listing = keldar_test::read_file("KELDAR.MLG");
  EXPECT_NE(listing.find(box), std::string::npos) << listing;
  EXPECT_EQ(keldar_test::read_file("T1.FEM"), "the analysed model's own file\n");
}

/// The isotropic stress component (i, j) of the strain of displacement gradient G.
double sigma_of(const double (&G)[3][3], double lambda, double mu, int i, int j) {
  const double trace = G[0][0] + G[1][1] + G[2][2];
  return (i == j ? lambda * trace : 0.0) + mu * (G[i][j] + G[j][i]);
}

}  // namespace

TEST(ForcesTask, ReactionLoadsInPlaceOfPrescribedDisplacements) {
  TempDir dir;
  const std::vector<FemRecord> r = analysed_model();
  iftoolkit_test::write_text("S1.VIF", iftoolkit_test::formatted_fem(r));
  ASSERT_EQ(run_command(kConverter + " S1.VIF S1.VIN").exit_code, 0);
  // Four listed points: near node 3, on node 4 (which keeps its own conditions), near node 9, and midway
  // between nodes 1 and 2 (the node read first wins).
  keldar_test::write_file("KELDAR.INP", "KDTASKSW 1 2\nKDSRENAM 1 S1\nKDNEWBCS 5 4 6\n99990.5 50000 0 111000\n"
                                        "100000 50010 0 000000\n100000 49990.25 0 111111\n100005 50000 0 110000\n");
  keldar_test::write_file("T1.FEM", "the analysed model's own file\n");
  const auto run = run_command(kExe);
  EXPECT_EQ(run.exit_code, 0);
  const std::vector<std::string> listing = read_lines("KELDAR.MLG");
  bool failed = false;
  for (const std::string& l : listing) failed = failed || l.find("Error occured") != std::string::npos;
  EXPECT_FALSE(failed) << keldar_test::read_file("KELDAR.MLG");
  ASSERT_TRUE(std::filesystem::exists("T1.FEM"));
  std::map<int, std::vector<double>> loads;
  std::map<int, std::vector<double>> bcs;
  int displacements = 0;
  for (const auto& [name, w] : records("T1.FEM")) {
    if (name == "BNLOAD") loads[int(w[0])] = w;
    if (name == "BNBCD") bcs[int(w[0])] = w;
    if (name == "BNDISPL") ++displacements;
  }
  EXPECT_EQ(displacements, 0);
  ASSERT_EQ(loads.size(), 3u);
  for (int L = 1; L <= 3; ++L) {
    const std::vector<double>& w = loads.at(L);  // words 2 ..: load case, 0, complex, 0, node, NDOF, values
    EXPECT_EQ(int(w[4]), 1);
    // Element 2 at its second node turned: (x, y, z) -> (-y, x, z) for forces and moments.
    const int from[6] = {2, 1, 3, 5, 4, 6};
    const double sign[6] = {-1, 1, 1, -1, 1, 1};
    for (int c = 1; c <= 6; ++c) {
      const double want = force(1, 1, c, L) + sign[c - 1] * force(2, 2, from[c - 1], L);
      EXPECT_NEAR(w[5 + static_cast<std::size_t>(c)], want, 1e-3) << L << c;
      if (L == 3) {
        const double im = imaginary(1, 1, c) + sign[c - 1] * imaginary(2, 2, from[c - 1]);
        EXPECT_NEAR(w[11 + static_cast<std::size_t>(c)], im, 1e-3) << c;
      }
    }
  }
  // The coupling node lost its prescribed displacements; the tie point gave it new conditions.
  ASSERT_EQ(bcs.count(1), 1u);
  EXPECT_EQ(bcs.at(1), (std::vector<double>{1, 6, 1, 1, 0, 0, 0, 0}));
  ASSERT_EQ(bcs.count(3), 1u);  // the listed point's nearest node
  EXPECT_EQ(bcs.at(3), (std::vector<double>{3, 6, 1, 1, 1, 0, 0, 0}));
  EXPECT_EQ(bcs.at(4), (std::vector<double>{4, 6, 1, 1, 1, 1, 1, 1}));
  ASSERT_EQ(bcs.count(9), 1u);
  EXPECT_EQ(bcs.at(9), (std::vector<double>{9, 6, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(keldar_test::read_file("T1.FEM.bak"), "the analysed model's own file\n");
}

// A load already on the coupling node in case 3 would be written beside its reaction under one identification:
// the task stops naming the node and the case, and the analysed model's file stays as it was.
TEST(ForcesTask, ALoadAlreadyOnTheCouplingNodeStopsTheTask) {
  TempDir dir;
  std::vector<FemRecord> r = analysed_model();
  r.push_back(fem("BNLOAD", {3, 0, 0, 0, 1, 6, 0, 0, 0, 0, 0, 0}));
  forces_folder(r);
  expect_stop("    ** ERROR: BNLOAD of a coupling node in a load case of its reaction\n"
              "       Int. Node:        1, Load Case No.:        3\n"
              "    ** Error occured during BNDISPL-del./BNLOAD-init.:\n"
              "    ** Routine KDDDIS        , call to               , IERR =      -1\n");
  EXPECT_FALSE(std::filesystem::exists("T1.FEM.bak"));
}

namespace {

/// The load that the analysed model's elements give coupling node NODE (1 or 3) in its case L, component C
/// (1 to 6), its imaginary part when IMAG: node 1 takes element 1's forces at its first node and element 2's,
/// turned by 90 degrees about z, at its second; node 3 element 2's at its first, not turned.
double load_of(int node, int L, int c, bool imag) {
  const auto f = [&](int e, int p, int k) { return imag ? double(imaginary(e, p, k)) : double(force(e, p, k, L)); };
  if (node == 3) return f(2, 1, c);
  const int from[6] = {2, 1, 3, 5, 4, 6};
  const double sign[6] = {-1, 1, 1, -1, 1, 1};
  return f(1, 1, c) + sign[c - 1] * f(2, 2, from[c - 1]);
}

struct LoadCaseRow {
  const char* id;
  std::vector<std::pair<int, int>> cases;  // the element forces' cases L and their numbers, in file order
  std::vector<int> prescribed;             // the numbers whose BNDISPL records stay
  std::vector<int> coupling;               // the coupling nodes: 1, and 3 with a BNBCD of its own
};
void PrintTo(const LoadCaseRow& r, std::ostream* os) { *os << r.id; }

class ForcesLoadCases : public testing::TestWithParam<LoadCaseRow> {};

}  // namespace

// Every coupling node gets a load in each load case that the element forces or the BNDISPL records hold, the
// sum of its elements' forces there, whether or not it has a BNDISPL in that case: a case without one (the
// node held at 0, or non-matched by DISPLAS) once stopped the task or lost the node's support with no
// reaction in its place. A number that no record holds gets nothing; numbers are taken as they stand, in any
// file order. The load's complex flag is the case's, from the element forces when no BNDISPL gives it.
TEST_P(ForcesLoadCases, EveryCaseOfTheResultsGivesEachCouplingNodeItsReaction) {
  const LoadCaseRow& row = GetParam();
  TempDir dir;
  std::vector<FemRecord> r;
  for (const FemRecord& rec : analysed_model(1, 1, row.cases))  // words[1] the load case
    if (rec.name != "BNDISPL" ||
        std::find(row.prescribed.begin(), row.prescribed.end(), int(rec.words[1])) != row.prescribed.end())
      r.push_back(rec);
  if (row.coupling.size() > 1) r.push_back(fem("BNBCD", {3, 6, 2, 2, 2, 2, 2, 2}));
  forces_folder(r);
  EXPECT_EQ(run_command(kExe).exit_code, 0);
  const std::string listing = keldar_test::read_file("KELDAR.MLG");
  EXPECT_EQ(listing.find("Error occured"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Number of coupling-nodes:" + std::string(row.coupling.size() > 1 ? "     2" : "     1") +
                         "\n       Number of load cases    :     " + std::to_string(row.cases.size()) + "\n"),
            std::string::npos)
      << listing;
  std::map<std::pair<int, int>, std::vector<double>> loads;  // by load case and node
  int conditions = 0;
  for (const auto& [name, w] : records("T1.FEM")) {
    if (name == "BNLOAD") loads[{int(w[0]), int(w[4])}] = w;
    conditions += name == "BNBCD" || name == "BNDISPL";
  }
  EXPECT_EQ(conditions, 1);  // node 4's BNBCD
  ASSERT_EQ(loads.size(), row.cases.size() * row.coupling.size()) << listing;
  for (const auto& [L, number] : row.cases)
    for (const int node : row.coupling) {
      SCOPED_TRACE("load case " + std::to_string(number) + ", node " + std::to_string(node));
      const std::vector<double>& w = loads.at({number, node});  // words 2 ..
      const bool complex = L == 3;
      ASSERT_GE(w.size(), complex ? 18u : 12u);
      EXPECT_EQ((std::vector<double>{w[1], w[2], w[3], w[5]}), (std::vector<double>{0, complex ? 1.0 : 0.0, 0, 6}));
      for (int c = 1; c <= 6; ++c) {
        EXPECT_NEAR(w[5 + static_cast<std::size_t>(c)], load_of(node, L, c, false), 1e-3) << c;
        if (complex) {
          EXPECT_NEAR(w[11 + static_cast<std::size_t>(c)], load_of(node, L, c, true), 1e-3) << c;
        }
      }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ForcesLoadCases,
    testing::Values(LoadCaseRow{"case_2_without_BNDISPL", {{1, 1}, {2, 2}, {3, 3}}, {1, 3}, {1}},
                    LoadCaseRow{"no_BNDISPL", {{1, 1}, {2, 2}, {3, 3}}, {}, {1}},
                    LoadCaseRow{"cases_5_1_2_in_file_order", {{3, 5}, {1, 1}, {2, 2}}, {5, 1, 2}, {1}},
                    LoadCaseRow{"case_99999_alone", {{3, 99999}}, {99999}, {1}},
                    LoadCaseRow{"coupling_node_without_BNDISPL", {{1, 1}, {2, 2}, {3, 3}}, {1, 2, 3}, {1, 3}}),
    [](const testing::TestParamInfo<LoadCaseRow>& info) { return std::string(info.param.id); });

// The analysed model's own loads on node 4, no coupling node, in load cases 2 and 9: the new file holds them
// with the coupling node's reactions, by load case and then node, as one table would order them.
TEST(ForcesTask, TheReactionLoadsJoinTheModelsOwnLoadsInOrder) {
  TempDir dir;
  std::vector<FemRecord> r = analysed_model();
  r.push_back(fem("BNLOAD", {2, 0, 0, 0, 4, 6, 1, 2, 3, 4, 5, 6}));
  r.push_back(fem("BNLOAD", {9, 0, 0, 0, 4, 6, 7, 8, 9, 10, 11, 12}));
  forces_folder(r);
  EXPECT_EQ(run_command(kExe).exit_code, 0);
  std::vector<std::pair<int, int>> order;  // load case, node
  for (const auto& [name, w] : records("T1.FEM"))
    if (name == "BNLOAD") order.push_back({int(w[0]), int(w[4])});
  EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {2, 4}, {3, 1}, {9, 4}}))
      << keldar_test::read_file("KELDAR.MLG");
}

// Load case 99999 and coupling nodes 1 and 30000 (node 3 renumbered): the loads are held by the node's and
// the case's places, not in a table of largest case by largest node (3 x 10^9 entries, which stopped the
// task); both nodes get their reactions, in the order of the node.
TEST(ForcesTask, LargeLoadCaseAndNodeNumbersTakeNoTableOfTheirProduct) {
  TempDir dir;
  std::vector<FemRecord> r;
  for (FemRecord rec : analysed_model(1, 1, {{3, 99999}})) {
    // words 1 ..: the length, then GNODE external, internal; GCOORD node; GELMNT1 ..., its first node (word 6).
    if (rec.name == "GNODE" && rec.words[2] == 3) rec.words[2] = 30000;
    if (rec.name == "GCOORD" && rec.words[1] == 3) rec.words[1] = 30000;
    if (rec.name == "GELMNT1" && rec.words[5] == 3) rec.words[5] = 30000;
    r.push_back(rec);
  }
  r.push_back(fem("BNBCD", {30000, 6, 2, 2, 2, 2, 2, 2}));
  forces_folder(r);
  EXPECT_EQ(run_command(kExe).exit_code, 0);
  const std::string listing = keldar_test::read_file("KELDAR.MLG");
  EXPECT_EQ(listing.find("Error occured"), std::string::npos) << listing;
  std::vector<std::vector<double>> loads;
  for (const auto& [name, w] : records("T1.FEM"))
    if (name == "BNLOAD") loads.push_back(w);
  ASSERT_EQ(loads.size(), 2u) << listing;
  for (std::size_t i = 0; i < 2; ++i) {
    const int node = i == 0 ? 1 : 3;
    EXPECT_EQ(loads[i][0], 99999.0);
    EXPECT_EQ(loads[i][4], i == 0 ? 1.0 : 30000.0);
    for (int c = 1; c <= 6; ++c) {
      EXPECT_NEAR(loads[i][5 + static_cast<std::size_t>(c)], load_of(node, 3, c, false), 1e-3) << node << c;
      EXPECT_NEAR(loads[i][11 + static_cast<std::size_t>(c)], load_of(node, 3, c, true), 1e-3) << node << c;
    }
  }
}

// Element 1 collapsed onto the coupling node (its two nodes both node 1): the node takes the element's forces
// at both its places, with element 2's, where the first place alone was taken before.
TEST(ForcesTask, ACollapsedElementGivesItsForcesAtEachPlaceOfTheNode) {
  TempDir dir;
  std::vector<FemRecord> r = analysed_model();
  for (FemRecord& rec : r)
    if (rec.name == "GELMNT1" && rec.words[2] == 1) rec.words[6] = 1;  // words 1 ..: length, 101, 1, 15, 0, 1, 2
  forces_folder(r);
  EXPECT_EQ(run_command(kExe).exit_code, 0);
  std::map<int, std::vector<double>> loads;
  for (const auto& [name, w] : records("T1.FEM"))
    if (name == "BNLOAD") loads[int(w[0])] = w;
  ASSERT_EQ(loads.size(), 3u) << keldar_test::read_file("KELDAR.MLG");
  const int from[6] = {2, 1, 3, 5, 4, 6};  // element 2 at its second node turned as above
  const double sign[6] = {-1, 1, 1, -1, 1, 1};
  for (int L = 1; L <= 3; ++L)
    for (int c = 1; c <= 6; ++c) {
      const double want = force(1, 1, c, L) + force(1, 2, c, L) + sign[c - 1] * force(2, 2, from[c - 1], L);
      EXPECT_NEAR(loads.at(L)[5 + static_cast<std::size_t>(c)], want, 1e-3) << L << c;
      if (L == 3) {
        const double im = imaginary(1, 1, c) + imaginary(1, 2, c) + sign[c - 1] * imaginary(2, 2, from[c - 1]);
        EXPECT_NEAR(loads.at(L)[11 + static_cast<std::size_t>(c)], im, 1e-3) << c;
      }
    }
}

// A new support of three DOFs at a node of six would be a boundary condition that contradicts the model:
// the task stops naming the point and the node, and the analysed model's file stays as it was.
TEST(ForcesTask, ANewSupportOfOtherDofsThanItsNodeStopsTheTask) {
  TempDir dir;
  forces_folder(analysed_model(), "KDNEWBCS 2 1 3\n99990.5 50000 0 111\n");
  expect_stop("    ** ERROR: No. of DOFs of a new boundary condition is not its node's\n"
              "       Point:        1, Int. Node:        3, Ext. Node:       13\n"
              "       No. of DOFs:        3, in GNODE:        6\n"
              "    ** Error occured during implementation of new BCs:\n"
              "    ** Routine KDNEBC        , call to               , IERR =      -1\n");
}

namespace {

struct SupportRow {
  const char* id;
  std::vector<float> codes;  // node 14's own BNBCD fix codes
  std::vector<double> held;  // the node's BNBCD in the new file, words 2 on
  const char* row;           // the listing's row of the new support
};
void PrintTo(const SupportRow& r, std::ostream* os) { *os << r.id; }

class ForcesNewSupport : public testing::TestWithParam<SupportRow> {};

}  // namespace

// The FORCES example's node 14 (external 514, inside the block, no coupling node) with a BNBCD of its own and a
// new support at its point, fix codes 1 1 1 0 0 0. A BNBCD of free codes only, as pre-processors write a free
// node, holds no condition: the support takes its place (the file once kept the free codes while the listing
// showed the support imposed). One that fixes a DOF stays: a warning names the node, the codes kept and the
// support not written and says what to do, and the listing's row shows the codes the file holds.
TEST_P(ForcesNewSupport, ANodesOwnConditionsGiveWayOnlyWhenTheyFixNothing) {
  const SupportRow& row = GetParam();
  TempDir dir;
  std::filesystem::copy_file(kInput.parent_path() / "forces" / "S1.VIF", "S1.VIF");
  std::vector<double> bnbcd{14, 6};
  bnbcd.insert(bnbcd.end(), row.codes.begin(), row.codes.end());
  e2e_test::add_before_end("S1.VIF", e2e_test::record("BNBCD", bnbcd));
  ASSERT_EQ(run_command(kConverter + " S1.VIF S1.VIN").exit_code, 0);
  keldar_test::write_file("KELDAR.INP", "KDTASKSW 1 2\nKDSRENAM 1 S1\nKDNEWBCS 2 1 6\n100010.0 50010.0 5.0 111000\n");
  EXPECT_EQ(run_command(kExe).exit_code, 0);
  const std::string listing = keldar_test::read_file("KELDAR.MLG");
  EXPECT_EQ(listing.find("Error occured"), std::string::npos) << listing;
  std::vector<std::vector<double>> held;
  for (const auto& [name, w] : records("T1.FEM"))
    if (name == "BNBCD" && w[0] == 14) held.push_back(w);
  ASSERT_EQ(held.size(), 1u) << listing;
  std::vector<double> want{14, 6};
  want.insert(want.end(), row.held.begin(), row.held.end());
  EXPECT_EQ(held[0], want);
  EXPECT_NE(listing.find(row.row), std::string::npos) << listing;
  const bool warned = row.codes[0] != 0;
  EXPECT_EQ(listing.find("Fix codes kept: 1 0 0 0 0 0") != std::string::npos, warned) << listing;
  EXPECT_EQ(listing.find("Fix codes not written: 1 1 1 0 0 0") != std::string::npos, warned) << listing;
  EXPECT_EQ(listing.find("For the support, write its codes into this BNBCD of the new file;") != std::string::npos &&
                listing.find("to keep these codes, leave its point out of KDNEWBCS.") != std::string::npos,
            warned);
  EXPECT_EQ(listing.find("Int. Node: 14") != std::string::npos && listing.find("Ext. Node: 514") != std::string::npos,
            warned);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ForcesNewSupport,
    testing::Values(SupportRow{"free_codes_give_way", {0, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 0},
                               "            14           514       0.0000E+00        6        1 1 1 0 0 0\n"},
                    SupportRow{"a_fixed_code_stays", {1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0},
                               "            14           514       0.0000E+00        6        1 0 0 0 0 0\n"}),
    [](const testing::TestParamInfo<SupportRow>& info) { return std::string(info.param.id); });

namespace {

struct PlacedSupportRow {
  const char* id;
  float shift;      // the child's place: its own axes moved by SHIFT along the top level's x (HSUPTRAN)
  bool rsuptran;    // its data set holds the RSUPTRAN record of that place
  int node;         // the node the support goes to
  bool warned;
};
void PrintTo(const PlacedSupportRow& r, std::ostream* os) { *os << r.id; }
class ForcesPlacedSupport : public testing::TestWithParam<PlacedSupportRow> {};

}  // namespace

// The analysed model as the one child (index 1) of a top whose HSUPTRAN record places it SHIFT along x, a
// support at the top level's point (100000, 50000, 0): its own point (100000 - SHIFT, 50000, 0). The search
// takes each point in the top level's axes and each node through the child's RSUPTRAN, the identity without
// one. With RSUPTRAN the support goes to node 3, own x 99990; without it to node 1, which lies at the point in
// the child's own axes: the rule stands, and a warning names the child and how far its HSUPTRAN record moves
// its nodes, where the support went elsewhere without a word. An unmoved child gets no word.
TEST_P(ForcesPlacedSupport, ASupportOfAChildPlacedByHsuptranAloneIsNamed) {
  const PlacedSupportRow& row = GetParam();
  TempDir dir;
  const std::vector<float> to_own{2, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -row.shift, 0, 0, 1};
  const std::vector<FemRecord> top{fem("IDENT", {2, 2, 0, 0}), fem("HIERARCH", {1, 2, 1, 2, 1, 1, 1, 2}, true),
                                   fem("HIERARCH", {2, 1, 1, 1, 2, 1, 0}, true), fem("HSUPTRAN", to_own, true)};
  std::vector<FemRecord> child = analysed_model();
  if (row.rsuptran) {
    std::vector<float> w = to_own;
    w[0] = 1;
    child.insert(child.begin() + 1, fem("RSUPTRAN", w, true));
  }
  iftoolkit_test::write_text("S1TOP.VIF", iftoolkit_test::formatted_fem(top));
  iftoolkit_test::write_text("S1A.VIF", iftoolkit_test::formatted_fem(child));
  const auto converted = run_command(kConverter + " S1TOP.VIF S1.VIN 1 S1A.VIF 2");
  ASSERT_EQ(converted.exit_code, 0) << converted.err << converted.out;
  keldar_test::write_file("KELDAR.INP", "KDTASKSW 1 2\nKDSRENAM 1 S1\nKDNEWBCS 2 1 6\n100000 50000 0 111000\n");
  EXPECT_EQ(run_command(kExe).exit_code, 0);
  const std::string listing = keldar_test::read_file("KELDAR.MLG");
  EXPECT_EQ(listing.find("Error occured"), std::string::npos) << listing;
  std::map<int, std::vector<double>> bcs;
  for (const auto& [name, w] : records("T1.FEM"))
    if (name == "BNBCD") bcs[int(w[0])] = w;
  ASSERT_EQ(bcs.count(row.node), 1u) << listing;
  EXPECT_EQ(bcs.at(row.node), (std::vector<double>{double(row.node), 6, 1, 1, 1, 0, 0, 0}));
  const std::string box =
      "       ** WARNING ** KDNEWBCS points are in the top level's axes; the nodes of a\n"
      "                     superelement without RSUPTRAN are taken in their own axes:\n"
      "                     Superelement:        2, Type:        1, Index:        1\n"
      "                     Its HSUPTRAN records move its nodes by up to:  1.00000000E+01\n"
      "                     Give it an RSUPTRAN record (the top level's axes into its own),\n"
      "                     or write the points of KDNEWBCS in its axes.\n"
      "                     WARNING IN ROUTINE KDNEBC         . STATUS FLAG =        1\n";
  EXPECT_EQ(listing.find(box) != std::string::npos, row.warned) << listing;
  EXPECT_EQ(listing.find("KDNEWBCS points are in the top level's axes") != std::string::npos, row.warned);
}

INSTANTIATE_TEST_SUITE_P(Rows, ForcesPlacedSupport,
                         testing::Values(PlacedSupportRow{"moved_by_hsuptran_alone", 10, false, 1, true},
                                         PlacedSupportRow{"moved_with_rsuptran", 10, true, 3, false},
                                         PlacedSupportRow{"unmoved", 0, false, 1, false}),
                         [](const testing::TestParamInfo<PlacedSupportRow>& info) { return std::string(info.param.id); });

// Both tasks on the example: DISPLAS writes the sub-model's prescribed displacements; the sub-model, given
// element nodal forces as its analysis would, then goes through FORCES: every coupling node gets in each case
// the sum of its elements' forces at it, and loses its prescribed displacements and boundary conditions.
TEST(ForcesTask, OnTheExamplesDisplacementOutput) {
  TempDir dir;
  for (const char* f : {"KELDAR.INP", "T1.FEM", "R1.VIF"}) std::filesystem::copy_file(kInput / f, f);
  ASSERT_EQ(run_command(kConverter + " R1.VIF R1.VIN").exit_code, 0);
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  const std::string displaced = keldar_test::read_file("T1.FEM");
  std::map<int, std::vector<int>> elements;  // internal element -> internal nodes
  std::map<int, std::vector<int>> coupling;  // node -> load cases of its prescribed displacements
  for (const auto& [name, w] : records("T1.FEM")) {
    if (name == "GELMNT1")
      for (std::size_t k = 4; k < w.size(); ++k) elements[int(w[1])].push_back(int(w[k]));
    if (name == "BNDISPL") coupling[int(w[4])].push_back(int(w[0]));
  }
  ASSERT_EQ(elements.size(), 8u);
  ASSERT_EQ(coupling.size(), 26u);
  // The analysed sub-model: DISPLAS's file with the element nodal forces of the three cases.
  std::vector<FemRecord> forces{fem("RDELNFOR", {1, 6, 1, 2, 3, 4, 5, 6}, true), {"RVELNFOR", {-4, 2, 3, 8}, true}};
  for (int L = 1; L <= 3; ++L)
    for (const auto& [e, nodes] : elements) {
      std::vector<float> w{float(L), float(e), 0, 1};
      for (std::size_t p = 1; p <= nodes.size(); ++p)
        for (int c = 1; c <= 6; ++c) w.push_back(force(e, int(p), c, L));
      forces.push_back(fem("RVELNFOR", w, true));
    }
  const std::string body = displaced.substr(0, displaced.rfind("IEND"));
  iftoolkit_test::write_text("S1.VIF", body + iftoolkit_test::formatted_fem(forces));
  ASSERT_EQ(run_command(kConverter + " S1.VIF S1.VIN").exit_code, 0);
  keldar_test::write_file("KELDAR.INP", "KDTASKSW 1 2\nKDSRENAM 1 S1\n");
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  const std::string listing = keldar_test::read_file("KELDAR.MLG");
  EXPECT_EQ(listing.find("Error occured"), std::string::npos) << listing;
  std::map<std::pair<int, int>, std::vector<double>> loads;
  int displacements = 0, conditions = 0;
  for (const auto& [name, w] : records("T1.FEM")) {
    if (name == "BNLOAD") loads[{int(w[4]), int(w[0])}] = w;
    if (name == "BNDISPL") ++displacements;
    if (name == "BNBCD") ++conditions;
  }
  EXPECT_EQ(displacements, 0);
  EXPECT_EQ(conditions, 0);
  ASSERT_EQ(loads.size(), 26u * 3u);
  for (const auto& [node, cases] : coupling)
    for (int L : cases) {
      const std::vector<double>& w = loads.at({node, L});
      for (int c = 1; c <= 6; ++c) {
        double want = 0;
        for (const auto& [e, nodes] : elements)
          for (std::size_t p = 1; p <= nodes.size(); ++p)
            if (nodes[p - 1] == node) want += force(e, int(p), c, L);
        EXPECT_NEAR(w[5 + static_cast<std::size_t>(c)], want, 1e-3 * std::abs(want)) << node << " " << L << " " << c;
      }
    }
  EXPECT_EQ(keldar_test::read_file("T1.FEM.bak"), displaced);
}

// The FORCES example (examples/forces): the sub-model's elements carry the nodal forces of the constant
// stresses of linear displacement fields, so the reaction load at every coupling node is the stress times
// the node's share of the block's surface: sigma a, a_j = k h^2 / 4 on a boundary in direction j (outward
// sign), k the node's elements; its lower corner gets the new fixed condition.
TEST(ForcesTask, TheExampleGivesTheStressesTimesTheNodesSurface) {
  TempDir dir;
  const std::filesystem::path forces = kInput.parent_path() / "forces";
  for (const char* f : {"KELDAR.INP", "S1.VIF"}) std::filesystem::copy_file(forces / f, f);
  ASSERT_EQ(run_command(kConverter + " S1.VIF S1.VIN").exit_code, 0);
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  const std::string listing = keldar_test::read_file("KELDAR.MLG");
  EXPECT_EQ(listing.find("Error occured"), std::string::npos) << listing;
  // The fields' gradients (examples/make_models.py) and the isotropic stress of E 2.1e11, nu 0.3.
  const double G[2][3][3] = {{{2e-5, 0, 0}, {3e-6, 1e-5, 0}, {0, 0, 4e-6}}, {{0, 5e-6, 0}, {0, 0, -2e-5}, {1e-5, 0, 0}}};
  const double E = 2.1e11, nu = 0.3, lambda = E * nu / ((1 + nu) * (1 - 2 * nu)), mu = E / (2 * (1 + nu));
  auto sigma = [&](int c, int i, int j) {
    if (c == 3) return 1.5 * sigma_of(G[0], lambda, mu, i, j) - 0.5 * sigma_of(G[1], lambda, mu, i, j);
    return sigma_of(G[c - 1], lambda, mu, i, j);
  };
  std::map<int, std::array<double, 3>> x;
  std::map<std::pair<int, int>, std::vector<double>> loads;
  std::vector<std::vector<double>> conditions;
  for (const auto& [name, w] : records("T1.FEM")) {
    if (name == "GCOORD") x[int(w[0])] = {w[1] - 100005.0, w[2] - 50005.0, w[3]};
    if (name == "BNLOAD") loads[{int(w[4]), int(w[0])}] = w;
    if (name == "BNBCD") conditions.push_back(w);
  }
  ASSERT_EQ(loads.size(), 26u * 3u);
  for (const auto& [key, w] : loads) {
    const auto [node, c] = key;
    std::array<double, 3> side{};
    int inside = 0;
    for (int j = 0; j < 3; ++j) {
      const double p = x.at(node)[static_cast<std::size_t>(j)];
      side[static_cast<std::size_t>(j)] = p < 1 ? -1 : p > 9 ? 1 : 0;
      inside += side[static_cast<std::size_t>(j)] == 0;
    }
    const double share = double(1 << inside) * 25.0 / 4.0;
    for (int i = 0; i < 3; ++i) {
      double want = 0;
      for (int j = 0; j < 3; ++j) want += sigma(c, i, j) * side[static_cast<std::size_t>(j)] * share;
      EXPECT_NEAR(w[6 + static_cast<std::size_t>(i)], want, 1e-6 * 3e8) << node << " " << c << " " << i;
    }
    for (int i = 3; i < 6; ++i) EXPECT_EQ(w[6 + static_cast<std::size_t>(i)], 0.0);
  }
  ASSERT_EQ(conditions.size(), 1u);
  EXPECT_EQ(conditions[0], (std::vector<double>{1, 6, 1, 1, 1, 1, 1, 1}));
}

// The example's element force records defined with 0 or 1 reference value in place of the case and the
// element (with 1, each case's first record alone, as such a results file holds them): the results file
// then hands out, for a case and an element, another element's forces (or
// another case's). The task stops at the first such record with the status of a destroyed record and
// writes no new FEM file.
class ForcesTask : public testing::TestWithParam<std::string> {};

TEST_P(ForcesTask, AnElementForceRecordOfAnotherElementStopsTheTask) {
  const std::filesystem::path forces = kInput.parent_path() / "forces";
  const std::string count = GetParam();
  TempDir dir;
  std::filesystem::copy_file(forces / "KELDAR.INP", "KELDAR.INP");
  ASSERT_TRUE(e2e_test::with_type_code((forces / "S1.VIF").string(), "S1.VIF", "RVELNFOR", count));
  if (count[0] == '1') e2e_test::keep_first_of_each("S1.VIF", "RVELNFOR");
  ASSERT_EQ(run_command(kConverter + " S1.VIF S1.VIN").exit_code, 0);
  EXPECT_EQ(run_command(kExe).exit_code, 0);
  const std::string listing = keldar_test::read_file("KELDAR.MLG");
  EXPECT_NE(listing.find("    ** Error occured during element node-force contr.:\n"
                         "    ** Routine KDELRF        , call to GRES73        , IERR =   -7356"),
            std::string::npos)
      << listing;
  EXPECT_FALSE(std::filesystem::exists("T1.FEM"));
}

INSTANTIATE_TEST_SUITE_P(Counts, ForcesTask, testing::Values("0.00000000E+00", "1.00000000E+00"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param[0] == '0' ? "no_reference_value" : "one_reference_value";
                         });

namespace {

/// Runs keldar in the folder, its listing into LISTING: with STOP, the listing shows it and no new T1.FEM is
/// written (false); else the run succeeds and LOADS holds the new file's BNLOAD records by load case (true).
bool run_for_loads(const char* stop, std::map<int, std::vector<double>>& loads, std::string& listing) {
  EXPECT_EQ(run_command(kExe).exit_code, 0);
  listing = keldar_test::read_file("KELDAR.MLG");
  if (stop) {
    EXPECT_NE(listing.find(stop), std::string::npos) << listing;
    EXPECT_FALSE(std::filesystem::exists("T1.FEM"));
    return false;
  }
  EXPECT_EQ(listing.find("Error occured"), std::string::npos) << listing;
  for (const auto& [name, w] : records("T1.FEM"))
    if (name == "BNLOAD") loads[int(w[0])] = w;
  return true;
}

/// A later instance of the analysed model's type: its element forces ten times the first's, without the
/// coupling node's boundary conditions and prescribed displacements (the first instance's file holds them).
std::vector<FemRecord> later_instance() {
  std::vector<FemRecord> r = analysed_model(1, 10);
  std::erase_if(r, [](const FemRecord& x) { return x.name == "BNDISPL" || x.name == "BNBCD"; });
  return r;
}
/// The HSUPTRAN record that places superelement REF in its parent's axes unmoved.
FemRecord unmoved(float ref) { return fem("HSUPTRAN", {ref, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, true); }

/// The analysed sub-model as two first-level superelements of one type: the first (index 1) with the
/// prescribed displacements of CASES load-case blocks of three, the second (index SECOND) with element forces
/// ten times the first's; converted to S1.VIN, with the input of a FORCES run on it.
void two_instances(int second_index, int cases) {
  const std::vector<FemRecord> top{fem("IDENT", {2, 2, 0, 0}), fem("HIERARCH", {1, 2, 1, 2, 1, 1, 2, 2, 3}, true),
                                   fem("HIERARCH", {2, 1, 1, 1, 2, 1, 0}, true),
                                   fem("HIERARCH", {3, 1, float(second_index), 1, 3, 1, 0}, true), unmoved(2),
                                   unmoved(3)};
  iftoolkit_test::write_text("S1TOP.VIF", iftoolkit_test::formatted_fem(top));
  iftoolkit_test::write_text("S1A.VIF", iftoolkit_test::formatted_fem(analysed_model(cases)));
  iftoolkit_test::write_text("S1B.VIF", iftoolkit_test::formatted_fem(later_instance()));
  const auto converted = run_command(kConverter + " S1TOP.VIF S1.VIN 1 S1A.VIF 2 S1B.VIF 3");
  ASSERT_EQ(converted.exit_code, 0) << converted.err << converted.out;
  keldar_test::write_file("KELDAR.INP", "KDTASKSW 1 2\nKDSRENAM 1 S1\n");
}

}  // namespace

namespace {

struct InstanceRow {
  const char* id;
  int second_index, blocks;  // the second instance's index; the load-case blocks of three the first prescribes
  const char* stop;          // the listing's lines from the message to the step's report; null: loads 1 to 6
};
void PrintTo(const InstanceRow& r, std::ostream* os) { *os << r.id; }

class ForcesInstances : public testing::TestWithParam<InstanceRow> {};

}  // namespace

namespace {

/// The FORCES example's S1.VIF with every node moved towards (100000, 50000, 0) to SCALE times its distance
/// from there, and its z to Z_SCALE times that, written as 1P,E16.8 as a file holds it.
void scaled_example(double scale, double z_scale = 1) {
  std::vector<std::string> lines = read_lines((kInput.parent_path() / "forces" / "S1.VIF").string());
  const double at[3] = {100000, 50000, 0};
  std::string vif;
  for (std::string& l : lines) {
    if (l.rfind("GCOORD", 0) == 0)
      for (std::size_t k = 0; k < 3; ++k) {
        const double x = std::stod(l.substr(24 + 16 * k, 16));
        char field[32];
        std::snprintf(field, sizeof field, "%16.8E", at[k] + scale * (k == 2 ? z_scale : 1) * (x - at[k]));
        l.replace(24 + 16 * k, 16, field);
      }
    vif += l + "\n";
  }
  keldar_test::write_file("S1.VIF", vif);
}

enum class Numbering { kAsWritten, kFacesExchanged, kPlaces7And8Exchanged };

struct InsideOutRow {
  const char* id;
  double scale;    // of the example's element size (5)
  double z_scale;  // of its thickness
  Numbering numbering;
  const char* stop;
};
void PrintTo(const InsideOutRow& r, std::ostream* os) { *os << r.id; }

class ForcesInsideOut : public testing::TestWithParam<InsideOutRow> {};

const char* const kInsideOut =
    "    ** ERROR: Solid element numbered inside out (negative Jacobian everywhere)\n"
    "       Int. Elem.:        1, Ext. Elem.:     5001, Element type:       21\n"
    "    ** Error occured during BC-removal/RF-creation   :\n"
    "    ** Routine KDBCBF        , call to               , IERR =      -1\n";

}  // namespace

// The FORCES example with element 5001's node lines exchanged: negative at every integration point, it is
// numbered inside out, so its forces would belong to other nodes (42 of the 78 loads were wrong and the run a
// success). Made thin (5 x 5 x 0.2) with the nodes of its places 7 and 8 exchanged, it is negative at the two
// points nearest them (as negative as a sound one is positive, where its corners passed it as flat and the
// run gave 6 loads other than the thin example's). The task stops naming the element, its type and what it
// found, and writes no new file. The example's elements made small far from the origin (0.05 at 1e5, single
// precision moving a node by up to 0.004) or thin are sound and run.
TEST_P(ForcesInsideOut, AnElementNumberedInsideOutStopsTheTask) {
  const InsideOutRow& row = GetParam();
  TempDir dir;
  std::filesystem::copy_file(kInput.parent_path() / "forces" / "KELDAR.INP", "KELDAR.INP");
  scaled_example(row.scale, row.z_scale);
  if (row.numbering == Numbering::kFacesExchanged) {
    ASSERT_TRUE(e2e_test::edit_line("S1.VIF", 59, e2e_test::LineEdit::kSwap));
  } else if (row.numbering == Numbering::kPlaces7And8Exchanged) {
    ASSERT_TRUE(e2e_test::change_value("S1.VIF", 60, 3, 10, 11));
    ASSERT_TRUE(e2e_test::change_value("S1.VIF", 60, 4, 11, 10));
  }
  ASSERT_EQ(run_command(kConverter + " S1.VIF S1.VIN").exit_code, 0);
  std::map<int, std::vector<double>> by_case;
  std::string listing;
  if (!run_for_loads(row.stop, by_case, listing)) return;
  int loads = 0;
  for (const auto& [name, w] : records("T1.FEM")) loads += name == "BNLOAD";
  EXPECT_EQ(loads, 78);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ForcesInsideOut,
    testing::Values(InsideOutRow{"as_written", 1, 1, Numbering::kAsWritten, nullptr},
                    InsideOutRow{"small_at_1e5", 0.01, 1, Numbering::kAsWritten, nullptr},
                    InsideOutRow{"thin", 1, 0.04, Numbering::kAsWritten, nullptr},
                    InsideOutRow{"inside_out", 1, 1, Numbering::kFacesExchanged, kInsideOut},
                    InsideOutRow{"inside_out_small_at_1e5", 0.01, 1, Numbering::kFacesExchanged, kInsideOut},
                    InsideOutRow{"thin_places_7_and_8_exchanged", 1, 0.04, Numbering::kPlaces7And8Exchanged,
                                 "    ** ERROR: Solid element distorted (negative Jacobian at some integration points)\n"
                                 "       Int. Elem.:        1, Ext. Elem.:     5001, Element type:       21\n"
                                 "       Negative at:        2 of        8 integration points\n"
                                 "       The first near corner:        7, Int. Node:       11\n"
                                 "    ** Error occured during BC-removal/RF-creation   :\n"
                                 "    ** Routine KDBCBF        , call to               , IERR =      -1\n"}),
    [](const testing::TestParamInfo<InsideOutRow>& info) { return std::string(info.param.id); });

namespace {

/// The force of a solid's element node at place P on DOF C.
float solid_force(int p, int c) { return float(10 * p + c); }

/// An analysed sub-model of one solid of TYPE (21 LHEX, 32 TPRI; external number 1001) whose nodes 1 .. n
/// lie at NODES, its GELMNT1 listing them with the nodes of places I and J (from 1) exchanged when given: each
/// a coupling node of three DOFs with a prescribed displacement in load case 1, the element's force at place
/// p on DOF c solid_force(p, c).
void one_solid(int type, const keldar_test::SolidNodes& nodes, int i = 0, int j = 0) {
  const auto n = static_cast<int>(nodes.x.size());
  std::vector<FemRecord> r{fem("IDENT", {1, 1, 0, 0})};
  for (int k = 1; k <= n; ++k) r.push_back(fem("GNODE", {float(100 + k), float(k), 3, 123}));
  for (int k = 1; k <= n; ++k) {
    const auto q = static_cast<std::size_t>(k - 1);
    r.push_back(fem("GCOORD", {float(k), float(nodes.x[q]), float(nodes.y[q]), float(nodes.z[q])}));
  }
  for (int k = 1; k <= n; ++k) r.push_back(fem("BNBCD", {float(k), 3, 2, 2, 2}));
  std::vector<float> element{1001, 1, float(type), 0};
  for (int k = 1; k <= n; ++k) element.push_back(float(k == i ? j : k == j ? i : k));
  r.push_back(fem("GELMNT1", element));
  for (int k = 1; k <= n; ++k) r.push_back(fem("BNDISPL", {1, 1, 0, 0, float(k), 3, 1e-3f, 2e-3f, 3e-3f}));
  r.push_back(fem("RDELNFOR", {1, 3, 1, 2, 3}, true));
  r.push_back({"RVELNFOR", {-4, 2, 1, 1}, true});
  std::vector<float> forces{1, 1, 0, 1};
  for (int p = 1; p <= n; ++p)
    for (int c = 1; c <= 3; ++c) forces.push_back(solid_force(p, c));
  r.push_back(fem("RVELNFOR", forces, true));
  forces_folder(r);
}

struct SolidRow {
  const char* id;
  int type;
  keldar_test::SolidNodes nodes;  // turned at 1e5 as a results file holds them
};
void PrintTo(const SolidRow& r, std::ostream* os) { *os << r.id; }
class ForcesSolids : public testing::TestWithParam<SolidRow> {};

keldar_test::SolidNodes moved(keldar_test::SolidNodes n, std::size_t k, double x, double y, double z) {
  n.x[k] = x, n.y[k] = y, n.z[k] = z;
  return n;
}

/// An LHEX of SIZE whose face 1-2-3-4 is a triangle, node 4 on the straight line from node 1 to node 3 (node 8
/// likewise), turned by TURN (radians) about z, then at 1e5 with its coordinates written to DIGITS digits.
keldar_test::SolidNodes straight_angle(double size, int digits, double turn = 0) {
  keldar_test::SolidNodes n = keldar_test::hex_box(size, size, size);
  n.x[3] = n.x[0] / 2, n.y[3] = n.y[0] / 2, n.x[7] = n.x[4] / 2, n.y[7] = n.y[4] / 2;
  for (std::size_t k = 0; k < 8; ++k) {
    const double x = n.x[k], y = n.y[k];
    n.x[k] = std::cos(turn) * x - std::sin(turn) * y, n.y[k] = std::sin(turn) * x + std::cos(turn) * y;
  }
  return keldar_test::turned_at_1e5(n, digits);
}

}  // namespace

// Sound solids that an analysis integrates (positive at every integration point), whose corners a corner
// test refuses or rounding makes flat, turned at 1e5: each node takes the force of its place in the element,
// as the build before any such test gave it. An LHEX of 20 x 10 x 10 concave at node 2 (moved 0.5 or 3 past
// the line from node 1 to node 3); a cube of 10 with node 1 moved towards its centre until its corner is
// negative by 6 % or 20 % of the product of its Jacobian's rows, and a TPRI with node 4 leaning below the
// plane of nodes 1 to 3 likewise; LHEX whose face 1-2-3-4 has a straight angle, written to six digits (sizes
// 5, 10 and 400; at 5 and 10 turned so that a corner comes negative by more than 5 % of its rows' product,
// which stopped the task) or seven (0.4: six place a node only to within 0.5 there); a thin LHEX that single
// precision leaves negative at two points, by less than its rounding can move them.
TEST_P(ForcesSolids, ASoundSolidGivesEachNodeTheForceOfItsPlace) {
  const SolidRow& row = GetParam();
  TempDir dir;
  one_solid(row.type, row.nodes);
  std::map<int, std::vector<double>> by_node;
  EXPECT_EQ(run_command(kExe).exit_code, 0);
  for (const auto& [name, w] : records("T1.FEM"))
    if (name == "BNLOAD") by_node[int(w[4])] = w;
  ASSERT_EQ(by_node.size(), row.nodes.x.size()) << keldar_test::read_file("KELDAR.MLG");
  for (const auto& [node, w] : by_node)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(w[5 + static_cast<std::size_t>(c)], solid_force(node, c)) << node << c;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ForcesSolids,
    testing::Values(
        SolidRow{"cube", 21, keldar_test::turned_at_1e5(keldar_test::hex_box(10, 10, 10))},
        SolidRow{"concave_by_0_5", 21,
                 keldar_test::turned_at_1e5(moved(keldar_test::hex_box(20, 10, 10), 1, 4 + 0.5 / std::sqrt(5.0),
                                                  2 - 1 / std::sqrt(5.0), 0))},
        SolidRow{"concave_by_3", 21,
                 keldar_test::turned_at_1e5(moved(keldar_test::hex_box(20, 10, 10), 1, 4 + 3 / std::sqrt(5.0),
                                                  2 - 6 / std::sqrt(5.0), 0))},
        SolidRow{"corner_at_6_percent", 21,
                 keldar_test::turned_at_1e5(moved(keldar_test::hex_box(10, 10, 10), 0, 6.558, 6.558, 3.442))},
        SolidRow{"corner_at_20_percent", 21,
                 keldar_test::turned_at_1e5(moved(keldar_test::hex_box(10, 10, 10), 0, 6.3, 6.3, 3.7))},
        SolidRow{"straight_angle_5", 21, straight_angle(5, 6, std::acos(-1.0) / 30)},
        SolidRow{"straight_angle_10", 21, straight_angle(10, 6)},
        SolidRow{"straight_angle_400", 21, straight_angle(400, 6)},
        SolidRow{"straight_angle_0_4", 21, straight_angle(0.4, 7)},
        // A distorted LHEX of size 1 made 0.002 thick, turned at 1e5: single precision moves its nodes by up to
        // 0.004, which leaves it negative at two points, by less than that rounding can move them.
        SolidRow{"thin_rounded_at_1e5", 21,
                 {{100000.195, 99999.5156, 99999.8203, 100000.766, 100000.391, 99999.3203, 100000, 100000.648},
                  {50000.8945, 50000.0859, 49999.1758, 49999.9219, 50000.6523, 49999.9805, 49999.3281, 49999.668},
                  {999.985962, 1000.21509, 1000.01257, 999.665344, 999.883728, 1000.29083, 999.948669, 999.694885}}},
        SolidRow{"prism", 32, keldar_test::turned_at_1e5(keldar_test::right_prism(10, 10, 3))},
        SolidRow{"prism_corner_at_6_percent", 32,
                 keldar_test::turned_at_1e5(moved(keldar_test::right_prism(10, 10, 3), 3, 15, 0, -0.3))},
        SolidRow{"prism_corner_at_20_percent", 32,
                 keldar_test::turned_at_1e5(moved(keldar_test::right_prism(10, 10, 3), 3, 15, 0, -1.02))}),
    [](const testing::TestParamInfo<SolidRow>& info) { return std::string(info.param.id); });

namespace {

struct ExchangeRow {
  std::string id;
  int type;
  keldar_test::SolidNodes nodes;                              // sound, turned at 1e5 as a results file holds them
  std::vector<std::pair<std::size_t, std::size_t>> exchanges;  // a share of the pairs of nodes (from 1), in turn
};
void PrintTo(const ExchangeRow& r, std::ostream* os) { *os << r.id; }
class ForcesExchangedNodes : public testing::TestWithParam<ExchangeRow> {};

}  // namespace

// Every exchange of two nodes of a solid, a cube or a thin plate (5 x 5 x 0.2, 1:25) turned at 1e5, stops the
// task naming the element: negative at every integration point (an LHEX's nodes across its body, a TPRI's
// across its faces) it is numbered inside out; negative at some, those nearest the smallest edge or face that
// holds the two nodes, distorted, with the number of them and the corner and node nearest the first. No new
// file is written.
TEST_P(ForcesExchangedNodes, EveryExchangeOfTwoNodesStopsTheTask) {
  const ExchangeRow& row = GetParam();
  const std::size_t n = row.nodes.x.size();
  TempDir dir;
  one_solid(row.type, row.nodes);
  std::filesystem::copy_file("S1.VIN", "sound.VIN");
  std::vector<float> element{1001, 1, float(row.type), 0};
  for (std::size_t k = 1; k <= n; ++k) element.push_back(float(k));
  for (const auto& [i, j] : row.exchanges) {
    SCOPED_TRACE("nodes " + std::to_string(i) + " and " + std::to_string(j));
    // The sound element's results file with the two node numbers of its GELMNT1 exchanged.
    std::filesystem::copy_file("sound.VIN", "S1.VIN", std::filesystem::copy_options::overwrite_existing);
    e2e_test::patch_word("S1.VIN", element, 3 + i, float(j));
    std::vector<float> once = element;
    once[3 + i] = float(j);
    e2e_test::patch_word("S1.VIN", once, 3 + j, float(i));
    const std::vector<std::size_t> negative = keldar_test::turned_over(row.type, i - 1, j - 1);
    const std::string element_line = "       Int. Elem.:        1, Ext. Elem.:     1001, Element type:" +
                                     std::string(row.type == 21 ? "       21\n" : "       32\n");
    std::string stop;
    if (negative.size() == n) {
      stop = "    ** ERROR: Solid element numbered inside out (negative Jacobian everywhere)\n" + element_line;
    } else {
      const std::size_t corner = negative.front() + 1, node = corner == i ? j : corner == j ? i : corner;
      char lines[200];
      std::snprintf(lines, sizeof lines,
                    "       Negative at: %8zu of %8zu integration points\n"
                    "       The first near corner: %8zu, Int. Node: %8zu\n",
                    negative.size(), n, corner, node);
      stop = "    ** ERROR: Solid element distorted (negative Jacobian at some integration points)\n" + element_line +
             lines;
    }
    expect_stop(stop + "    ** Error occured during BC-removal/RF-creation   :\n");
  }
}

namespace {

std::vector<ExchangeRow> exchange_rows() {
  const struct {
    const char* id;
    int type;
    keldar_test::SolidNodes nodes;
  } shapes[] = {{"cube", 21, keldar_test::hex_box(10, 10, 10)},
                {"thin_plate", 21, keldar_test::hex_box(5, 5, 0.2)},
                {"thin_prism", 32, keldar_test::right_prism(5, 5, 0.2)}};
  // Shares of four exchanges, so that each row runs keldar a few times only.
  std::vector<ExchangeRow> rows;
  for (const auto& s : shapes)
    for (std::size_t i = 1; i < s.nodes.x.size(); ++i)
      for (std::size_t j = i + 1; j <= s.nodes.x.size(); ++j) {
        if (rows.empty() || rows.back().id.rfind(s.id, 0) != 0 || rows.back().exchanges.size() == 4)
          rows.push_back({std::string(s.id) + "_" + std::to_string(i) + "_" + std::to_string(j), s.type,
                          keldar_test::turned_at_1e5(s.nodes), {}});
        rows.back().exchanges.emplace_back(i, j);
      }
  return rows;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Rows, ForcesExchangedNodes, testing::ValuesIn(exchange_rows()),
                         [](const testing::TestParamInfo<ExchangeRow>& info) { return info.param.id; });

// A thin LHEX mirrored (0.4 x 0.4, 0.011 to 0.018 thick), turned at 1e5 with its coordinates written to all
// digits, seven or six: below zero at every integration point, though single precision could move some of
// them to zero (not counted negative), it is numbered inside out, where a count of the points beyond that
// rounding alone would call it distorted.
TEST(ForcesInsideOutThin, BelowZeroAtEveryPointIsInsideOut) {
  for (const auto& [thickness, digits] : {std::pair{0.011, 0}, {0.012, 7}, {0.018, 6}}) {
    SCOPED_TRACE("thickness " + std::to_string(thickness) + ", digits " + std::to_string(digits));
    TempDir dir;
    keldar_test::SolidNodes thin = keldar_test::hex_box(0.4, 0.4, thickness);
    for (double& x : thin.x) x = -x;
    one_solid(21, keldar_test::turned_at_1e5(thin, digits));
    expect_stop("    ** ERROR: Solid element numbered inside out (negative Jacobian everywhere)\n"
                "       Int. Elem.:        1, Ext. Elem.:     1001, Element type:       21\n"
                "    ** Error occured during BC-removal/RF-creation   :\n");
  }
}

// Two first-level superelements of the sub-model's type. With index 2 the second takes load cases 4 to 6,
// its cases 1 to 3, with its own element forces (ten times the first's here), whether or not the coupling
// node has a BNDISPL in them (without, those loads were lost before). With index 3 it takes cases 7 to 9, and
// the node's BNDISPL of cases 4 to 6 have no element forces in any instance: the task stops at the first of
// them. With index -1 it is no instance: the task stops naming it. An index whose load cases pass 16777216
// stops the task at once, naming the record. A stop leaves no new FEM file.
TEST_P(ForcesInstances, EachInstanceGivesItsOwnLoadCases) {
  const InstanceRow& row = GetParam();
  TempDir dir;
  two_instances(row.second_index, row.blocks);
  std::map<int, std::vector<double>> loads;
  std::string listing;
  if (!run_for_loads(row.stop, loads, listing)) return;
  ASSERT_EQ(loads.size(), 6u) << listing;
  for (int lc = 1; lc <= 6; ++lc) {
    const int L = lc > 3 ? lc - 3 : lc;
    const double scale = lc > 3 ? 10 : 1;
    ASSERT_EQ(loads.at(lc)[2], L == 3 ? 1.0 : 0.0) << lc;  // the complex flag
    for (int c = 1; c <= 6; ++c) {
      EXPECT_NEAR(loads.at(lc)[5 + static_cast<std::size_t>(c)], scale * load_of(1, L, c, false), 1e-2) << lc << c;
      if (L == 3) {
        EXPECT_NEAR(loads.at(lc)[11 + static_cast<std::size_t>(c)], scale * load_of(1, L, c, true), 1e-2) << c;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ForcesInstances,
    testing::Values(InstanceRow{"both_prescribed", 2, 2, nullptr}, InstanceRow{"second_not_prescribed", 2, 1, nullptr},
                    InstanceRow{"load_case_between_the_instances", 3, 3,
                                "    ** ERROR: No result case in the analysed results for a load case of BNDISPL\n"
                                "       Load Case No.:        4\n"
                                "    ** Error occured during BF-submodelling          :\n"
                                "    ** Routine KDCSIN        , call to               , IERR =      -1\n"},
                    // Index 5592406 makes the second instance's case 3 load case 16777218, which a record's
                    // words cannot hold exactly (once a record library status alone): the task stops at once.
                    InstanceRow{"load_cases_beyond_16777216", 5592406, 1,
                                "    ** ERROR: Superelement index of HIERARCH (word 4) gives load cases beyond 16777216\n"
                                "       Superelement:        3, Type:        1, Index:  5592406\n"
                                "       No. of result cases:        3\n"
                                "    ** Error occured during BC-removal/RF-creation   :\n"
                                "    ** Routine KDBCBF        , call to               , IERR =      -1\n"},
                    InstanceRow{"negative_index", -1, 2,
                                "    ** ERROR: Superelement index of the submodel (HIERARCH word 4) is below 0\n"
                                "       Superelement:        3, Index:       -1\n"
                                "    ** Error occured during BF-submodelling          :\n"
                                "    ** Routine KDCSIN        , call to               , IERR =      -1\n"}),
    [](const testing::TestParamInfo<InstanceRow>& info) { return std::string(info.param.id); });

namespace {

/// An analysed sub-model of FIRSTS first-level superelements of type 1 in groups of level 2 (at most 992
/// each) under a top of type 3: instance 1 the analysed model with its coupling node, the last instance its
/// element forces ten times over, the others an IDENT alone. Each group has a file of its own (an IDENT
/// alone) only with GROUP_FILES; the first-level superelement of index LEFT_OUT (0: none) has none, and
/// with TOP_ALONE only the top is converted.
struct AssemblyRow {
  const char* id;
  int firsts;
  bool group_files;
  int left_out;
  bool top_alone;
  const char* stop;  // the listing's lines of the stop; null: loads of instance 1 and of the last
};
void PrintTo(const AssemblyRow& r, std::ostream* os) { *os << r.id; }
class ForcesAssembly : public testing::TestWithParam<AssemblyRow> {};

void grouped_instances(const AssemblyRow& row) {
  const int groups = (row.firsts + 991) / 992, first = 2 + groups;
  std::vector<FemRecord> top{fem("IDENT", {3, 3, 0, 0})};
  std::vector<float> w{1, 3, 1, 3, 1, 1, float(groups)};
  for (int g = 0; g < groups; ++g) w.push_back(float(2 + g));
  top.push_back(fem("HIERARCH", w, true));
  std::vector<int> parent;
  for (int g = 0; g < groups; ++g) {
    const int from = g * row.firsts / groups, to = (g + 1) * row.firsts / groups;
    w = {float(2 + g), 2, float(g + 1), 2, float(2 + g), 1, float(to - from)};
    for (int k = from; k < to; ++k) w.push_back(float(first + k)), parent.push_back(2 + g);
    top.push_back(fem("HIERARCH", w, true));
  }
  for (int k = 0; k < row.firsts; ++k)
    top.push_back(fem("HIERARCH", {float(first + k), 1, float(k + 1), 1, float(first + k), float(parent[std::size_t(k)]), 0}, true));
  for (int ref = 2; ref < first + row.firsts; ++ref) top.push_back(unmoved(float(ref)));
  iftoolkit_test::write_text("S1TOP.VIF", iftoolkit_test::formatted_fem(top));
  iftoolkit_test::write_text("S1A.VIF", iftoolkit_test::formatted_fem(analysed_model()));
  iftoolkit_test::write_text("S1B.VIF", iftoolkit_test::formatted_fem(later_instance()));
  iftoolkit_test::write_text("E1.VIF", iftoolkit_test::formatted_fem({fem("IDENT", {1, 1, 0, 0})}));
  iftoolkit_test::write_text("E2.VIF", iftoolkit_test::formatted_fem({fem("IDENT", {2, 2, 0, 0})}));
  std::string args = " S1TOP.VIF S1.VIN 1";
  for (int g = 0; g < groups && row.group_files && !row.top_alone; ++g) args += " E2.VIF " + std::to_string(2 + g);
  for (int k = 0; k < row.firsts && !row.top_alone; ++k) {
    if (k + 1 == row.left_out) continue;
    const char* file = k == 0 ? "S1A.VIF" : k + 1 == row.firsts ? "S1B.VIF" : "E1.VIF";
    args += std::string(" ") + file + " " + std::to_string(first + k);
  }
  const auto converted = run_command(kConverter + args);
  ASSERT_EQ(converted.exit_code, 0) << converted.err << converted.out;
  keldar_test::write_file("KELDAR.INP", "KDTASKSW 1 2\nKDSRENAM 1 S1\n");
}

}  // namespace

// First-level superelements grouped under superelements of level 2: the last instance takes its own load
// cases from its element forces. A group holds no data of its own and may have no data set, where the copy
// of the results stopped with the record library's status alone; a first-level superelement without its
// data set, and more first-level superelements than the task lists (10000), stop the task naming them.
TEST_P(ForcesAssembly, EveryFirstLevelSuperelementGivesItsLoadsOrStopsTheTask) {
  const AssemblyRow& row = GetParam();
  TempDir dir;
  grouped_instances(row);
  std::map<int, std::vector<double>> loads;
  std::string listing;
  if (!run_for_loads(row.stop, loads, listing)) return;
  const int last = 3 * (row.firsts - 1);
  ASSERT_EQ(loads.size(), 6u) << listing.substr(0, 4000);
  for (int L = 1; L <= 3; ++L)
    for (const auto& [lc, scale] : {std::pair{L, 1.0}, std::pair{last + L, 10.0}}) {
      ASSERT_EQ(loads.count(lc), 1u) << lc;
      for (int c = 1; c <= 6; ++c)
        EXPECT_NEAR(loads.at(lc)[5 + static_cast<std::size_t>(c)], scale * load_of(1, L, c, false), 1e-2) << lc << c;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ForcesAssembly,
    testing::Values(AssemblyRow{"groups_with_data", 3, true, 0, false, nullptr},
                    AssemblyRow{"groups_without_data", 3, false, 0, false, nullptr},
                    AssemblyRow{"first_level_without_data", 3, true, 2, false,
                                "    ** ERROR: No data of a first-level superelement in the analysed results\n"
                                "       Superelement:        4, Type:        1, Index:        2\n"
                                "    ** Error occured during BF-submodelling          :\n"
                                "    ** Routine KDCSIN        , call to               , IERR =      -1\n"},
                    AssemblyRow{"first_level_10001", 10001, false, 0, true,
                                "    ** ERROR: More than 10000 first-level superelements in the submodel (HIERARCH)\n"
                                "       Split it into submodels of 10000 first-level superelements at most\n"
                                "    ** Error occured during BF-submodelling          :\n"
                                "    ** Routine KDCSIN        , call to               , IERR =      -1\n"}),
    [](const testing::TestParamInfo<AssemblyRow>& info) { return std::string(info.param.id); });

namespace {

struct DofRow {
  const char* id;
  float code;                 // node 1's DOF code (GNODE word 5)
  std::vector<double> load;   // its load's values, DOF by DOF; empty: the task stops
};
void PrintTo(const DofRow& r, std::ostream* os) { *os << r.id; }

class ForcesDofs : public testing::TestWithParam<DofRow> {};

}  // namespace

// A node's load takes each element force at the position its DOF code gives the DOF: z of DOF code 132 is
// its second value. A force on a DOF the node does not have (z of a node of DOFs x, y, rx: code 124) has no
// place in its load: the task stops naming the node, the element and the DOF, where the force once vanished
// and the run ended as a success.
TEST_P(ForcesDofs, EachForceTakesItsDofsPlaceOrStopsTheTask) {
  const DofRow& row = GetParam();
  TempDir dir;
  forces_folder(e2e_test::three_dof_submodel(row.code));
  if (row.load.empty()) {
    expect_stop("    ** ERROR: Element force on a DOF its node does not have\n"
                "       Int. Node:        1, Ext. Node:       11, Int. Elem.:        1\n"
                "       Load Case No.:        1, DOF:        3\n"
                "    ** Error occured during element node-force contr.:\n"
                "    ** Routine KDELRF        , call to               , IERR =      -1\n");
    return;
  }
  EXPECT_EQ(run_command(kExe).exit_code, 0);
  std::vector<std::vector<double>> loads;
  for (const auto& [name, w] : records("T1.FEM"))
    if (name == "BNLOAD") loads.push_back(w);
  ASSERT_EQ(loads.size(), 1u) << keldar_test::read_file("KELDAR.MLG");
  EXPECT_EQ(std::vector<double>(loads[0].begin() + 6, loads[0].begin() + 9), row.load);  // words 8 to 10
}

INSTANTIATE_TEST_SUITE_P(Rows, ForcesDofs,
                         testing::Values(DofRow{"xyz", 123, {1068, 1168, 1268}}, DofRow{"xzy", 132, {1068, 1268, 1168}},
                                         DofRow{"z_without_a_place", 124, {}}),
                         [](const testing::TestParamInfo<DofRow>& info) { return std::string(info.param.id); });

// Neither element forces nor prescribed displacements: the coupling node would lose its support with no load
// in its place. The task stops naming the superelement.
TEST(ForcesTask, NoLoadCaseAtAllStopsTheTask) {
  TempDir dir;
  std::vector<FemRecord> r;
  for (const FemRecord& rec : analysed_model())
    if (rec.name != "BNDISPL" && rec.name != "RVELNFOR") r.push_back(rec);
  forces_folder(r);
  expect_stop("    ** ERROR: No load case of element forces or BNDISPL for the coupling nodes\n"
              "       Superelement:        1, Coupling nodes:        1\n"
              "    ** Error occured during BC-removal/RF-creation   :\n"
              "    ** Routine KDBCBF        , call to               , IERR =      -1\n");
}

// The results files a task only reads are opened read-only: a run on results files of mode 444 succeeds and
// leaves them byte for byte and in their modification time as they were. Run as root, the kernel would let
// any open through; the run is then made as an unprivileged user, for whom mode 444 holds.
namespace {

struct Unchanged {
  std::string name, bytes;
  std::filesystem::file_time_type mtime;
  explicit Unchanged(std::string n)
      : name(std::move(n)), bytes(keldar_test::read_file(name)), mtime(std::filesystem::last_write_time(name)) {}
  void check() const {
    EXPECT_EQ(keldar_test::read_file(name), bytes) << name;
    EXPECT_EQ(std::filesystem::last_write_time(name), mtime) << name;
  }
};

// The run of keldar on results files of mode 444, as a user for whom that mode holds.
keldar_test::CommandResult run_on_read_only(const std::string& results) {
  namespace fs = std::filesystem;
  fs::permissions(results, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  if (::geteuid() != 0) return run_command(kExe);
  fs::permissions(".", fs::perms::all);  // the unprivileged run writes its listing and work files here
  return run_command("setpriv --reuid=65534 --regid=65534 --clear-groups " + kExe);
}

}  // namespace

TEST(ReadOnlyResults, ForcesLeavesTheAnalysedResultsFileAsItWas) {
  TempDir dir;
  forces_folder(analysed_model());
  const Unchanged vin("S1.VIN");
  const auto run = run_on_read_only("S1.VIN");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string listing = keldar_test::read_file("KELDAR.MLG");
  EXPECT_EQ(listing.find("Error occured"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("Only Reading"), std::string::npos) << listing;
  int loads = 0;
  for (const auto& [name, w] : records("T1.FEM")) loads += name == "BNLOAD";
  EXPECT_EQ(loads, 3) << listing;
  vin.check();
}

TEST(ReadOnlyResults, DisplasLeavesTheGlobalResultsFileAsItWas) {
  TempDir dir;
  for (const char* f : {"KELDAR.INP", "T1.FEM", "R1.VIF"}) std::filesystem::copy_file(kInput / f, f);
  ASSERT_EQ(run_command(kConverter + " R1.VIF R1.VIN").exit_code, 0);
  const Unchanged vin("R1.VIN");
  const auto run = run_on_read_only("R1.VIN");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string listing = keldar_test::read_file("KELDAR.MLG");
  EXPECT_EQ(listing.find("Error occured"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("Only Reading"), std::string::npos) << listing;
  int displacements = 0;
  for (const auto& [name, w] : records("T1.FEM")) displacements += name == "BNDISPL";
  EXPECT_GT(displacements, 0) << listing;
  vin.check();
}

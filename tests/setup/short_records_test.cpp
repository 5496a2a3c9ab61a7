// Records of the sub-model's and the global model's results files that end before the last word their
// reader takes: each is refused as a read that failed, with the reader's report for that record and the
// record library's status for a record too short (-7356), instead of words that an earlier record left in
// the buffer.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app_fixture.hpp"
#include "common/test_support.hpp"
#include "cut_records.hpp"
#include "ifrecords/ifrecords.hpp"
#include "runenv/fields.hpp"
#include "setup/forces_parts.hpp"
#include "setup/steps.hpp"

namespace {

using setup_test::AppRun;
using setup_test::I4;
using setup_test::put;
using F = std::vector<float>;

enum class Reader {
  kHierarchy,      // KDC_SUB_SUPH of superelement 1 (HIERARCH)
  kIdentity,       // KDC_SUB_SUPH of a file without HIERARCH records (IDENT)
  kCouplingNodes,  // KDCLGC of superelement 1
  kResultCases,    // KDCSET (PWCRES) of a basic and a combined result case
  kReactions,      // KDELRF: element 1's forces at node 5, its second node, in load case 1
  kNewSupports,    // KDNEBC of one point
  kScratchCopy,    // KDCSIN: the checks of node 5's prescribed displacements before the copy
};

struct Row {
  const char* id;
  Reader reader;
  setup_test::CutRecord cut;      // the record kind cut, before the last word its reader takes
  I4 ierr;                        // the reader's status
  std::vector<std::string> says;  // what the listing says of the failure
};

void table(const char* name, std::array<I4, 3> dims, I4 code) {
  I4 ierr = 0;
  ifrecords::PTAB73(name, dims, code, ierr);
  ASSERT_EQ(ierr, 0) << name;
}

/// R1.VIN with one superelement whose records READER reads, each as CUT leaves it.
void results_file(const setup_test::CutRecord& cut, Reader reader) {
  auto w = [&](const char* name, const F& rec) { put(name, cut(name, rec)); };
  std::string word = "NEW     ";
  ifrecords::OPEN73(1, "", "R1", ".VIN", word);
  ASSERT_NE(word.substr(0, 5), "ERROR");
  w("IDENT", F{5, 1, 1, 0, 0});
  switch (reader) {
    case Reader::kHierarchy: w("HIERARCH", F{8, 1, 1, 1, 1, 1, 1, 0}); break;
    case Reader::kIdentity: break;
    case Reader::kCouplingNodes:
    case Reader::kNewSupports:
      w("GNODE", F{5, 101, 1, 6, 123456});
      w("GCOORD", F{5, 1, 100000, 50000, 10});
      w("BNBCD", F{9, 1, 6, 2, 2, 2, 2, 2, 2});
      w("RSUPTRAN", F{18, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
      break;
    case Reader::kResultCases:
      w("RDRESREF", F{6, 1, 1, 1, 0, 0});
      w("RDRESREF", F{6, 2, 1, 2, 100, 0});
      w("RDRESCMB", F{7, 2, 0, 1, 1, 2.0f, 0});
      break;
    case Reader::kScratchCopy:
      // Coupling node 5 of element 1, prescribed in load case 1, for which the element has forces.
      w("GNODE", F{5, 105, 5, 6, 123456});
      w("GCOORD", F{5, 5, 100000, 50000, 0});
      w("BNBCD", F{9, 5, 6, 2, 2, 2, 2, 2, 2});
      w("GELMNT1", F{9, 101, 1, 15, 0, 4, 5, 0, 0});
      table("RVELNFOR", {1, 1, 0}, 2);
      w("RVELNFOR", F{17, 1, 1, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
      table("BNDISPL", {1, 5, 0}, 52);
      w("BNDISPL", F{13, 1, 1, 0, 0, 5, 6, 1, 2, 3, 4, 5, 6});
      break;
    case Reader::kReactions: {
      // Element 1 of nodes 4 and 5, six force components a node, its second node's turned by matrix 2 of
      // RDTRANS 7.
      w("GNODE", F{5, 105, 5, 6, 123456});
      w("GELMNT1", F{9, 101, 1, 15, 0, 4, 5, 0, 0});
      table("RVELNFOR", {1, 1, 0}, 2);
      F force{17, 1, 1, 7, 1};
      for (int k = 1; k <= 12; ++k) force.push_back(float(k));
      w("RVELNFOR", force);
      w("RDELNFOR", F{9, 1, 6, 1, 2, 3, 4, 5, 6});
      table("RDTRANS", {7, 0, 0}, 1);
      w("RDTRANS", F{21, 7, 2, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -1, 0, 1, 0, 0, 0, 0, 1});
      break;
    }
  }
  I4 ierr = 0;
  ifrecords::PSEL73(1, ierr);
  ASSERT_GE(ierr, 0);
  ifrecords::RSEL73(ierr);
  ifrecords::CLOS73(0, ierr);
}

/// The file opened again as the current input and output, superelement 1 selected.
void reopen() {
  std::string word = "OLD     ";
  ifrecords::OPEN73(1, "", "R1", ".VIN", word);
  ASSERT_EQ(word.substr(0, 7), "RESULTS");
  I4 in = 1, out = 1, one = 1, ierr = 0;
  ifrecords::SRES73(in, "TREMAL", out, "TREMAL", 0, ierr);
  ifrecords::CSEL73(one, ierr);
  ASSERT_EQ(ierr, 0);
}

/// Runs ROW's reader on its file; its status.
I4 run(const Row& row) {
  results_file(row.cut, row.reader);
  I4 ierr = 9;
  const std::array<I4, 1> list{1};
  setup::kdsupl()[0] = 1;
  if (row.reader == Reader::kResultCases) {
    setup::KDCSET(1, runenv::fit("", 512), runenv::fit("R1", 512), runenv::fit(".VIN", 512), ierr);
    return ierr;
  }
  if (row.reader == Reader::kScratchCopy) {
    setup::KDCSIN(runenv::fit("", 512), runenv::fit("R1", 512), runenv::fit(".VIN", 512), 1, 2, ierr);
    return ierr;
  }
  reopen();
  switch (row.reader) {
    case Reader::kHierarchy:
    case Reader::kIdentity: setup::KDC_SUB_SUPH(1, list, ierr); break;
    case Reader::kCouplingNodes: {
      I4 ncoup = 0;
      setup::KDCLGC(1, list, ncoup, ierr);
      if (ierr == 0) {
        EXPECT_EQ(ncoup, 1);
      }
      break;
    }
    case Reader::kReactions:
    {
      // As KDBCBF and KDDDIS leave them: result case 1 of superelement 1, node 5's load of load case 1, and
      // element 1 (external 101, of 2 nodes) with node 5 at its second place.
      setup::forces::ForcesState& state = setup::forces::forces_state();
      state.instances = {{1, 1, 1, {1}}};
      setup::forces::ReactionLoads loads;
      loads.ref = 1;
      loads.nodes = {5};
      loads.cases = {{1, 0}};
      loads.loads = {{13, 1, 0, 0, 0, 5, 6, 0, 0, 0, 0, 0, 0}};
      loads.dofs.assign(1, {});
      loads.elements = {{1, 101, 2, 0, 1}};
      loads.places = {{0, 2}};
      state.reactions = {loads};
      setup::forces::KDELRF(1, 1, ierr);
      break;
    }
    case Reader::kNewSupports: {
      setup::KDPARM& p = setup::kdparm();
      p.NNEWBC = 1;
      p.NEWBC_XYZ[0] = {100000, 50000, 0};
      p.NEWBC_NDOF[0] = 6;
      p.NEWBC_CODE[0] = 111111;
      setup::KDNEBC(ierr);
      break;
    }
    case Reader::kResultCases:
    case Reader::kScratchCopy: break;
  }
  return ierr;
}

void PrintTo(const Row& row, std::ostream* os) { *os << row.id; }

bool said(const std::vector<std::string>& listing, const std::string& text) {
  for (const std::string& l : listing)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

const Row kRows[] = {
    {"HIERARCH", Reader::kHierarchy, {"HIERARCH", {1}, 7}, -1, {"Routine KDC_SUB_SUPH", "call to GRES73", "-7356"}},
    {"IDENT", Reader::kIdentity, {"IDENT", {}, 3}, -1, {"Routine KDC_SUB_SUPH", "call to GRES73", "-7356"}},
    // A boundary condition that ends before its last fix code is named (the node would lose a DOF's code).
    {"BNBCD", Reader::kCouplingNodes, {"BNBCD", {1}, 9}, -1,
     {"ERROR: BNBCD ends before the fix codes of its DOFs", "Int. Node:        1, No. of DOFs:        6, Words:        8",
      "Routine KDCLGC        , call to               , IERR =      -1"}},
    {"RSUPTRAN", Reader::kCouplingNodes, {"RSUPTRAN", {1}, 18}, -1, {"Routine KDCLGC", "call to GRES73", "-7356"}},
    {"GCOORD", Reader::kCouplingNodes, {"GCOORD", {1}, 5}, -1, {"Routine KDCLGC", "call to GRES73", "-7356"}},
    // A result case's description without its complex flag is named, where the run once ended with a system
    // error (exit code 1).
    {"RDRESREF", Reader::kResultCases, {"RDRESREF", {1}, 6}, -1,
     {"ERROR: RDRESREF ends before word 6, its complex flag", "Result Case No.:        1, Words:        5",
      "Routine KDCSET        , call to PWCRES        , IERR =      -1"}},
    // A combination whose basic cases do not all follow stops the set-up (one without its record is left out).
    {"RDRESCMB", Reader::kResultCases, {"RDRESCMB", {2}, 7}, -1,
     {"ERROR: Number of basic cases of RDRESCMB is below 1 or beyond its words", "Routine KDCSET", "call to PWCRES"}},
    // Element forces shorter than their counts say are named, wherever the node stands in the element (here
    // its second node), with the words they hold.
    {"RVELNFOR", Reader::kReactions, {"RVELNFOR", {1, 1}, 17}, -1,
     {"ERROR: RVELNFOR does not hold the components of its element's nodes",
      "Load Case No.:        1, Int. Elem.:        1, Words:       16",
      "Nodes:        2, Components:        6, Complex flag:        0",
      "Routine KDELRF        , call to               , IERR =      -1"}},
    {"RVELNFOR_before_its_description", Reader::kReactions, {"RVELNFOR", {1, 1}, 5}, -1,
     {"ERROR: RVELNFOR does not hold the components of its element's nodes",
      "Load Case No.:        1, Int. Elem.:        1, Words:        4",
      "Routine KDELRF        , call to               , IERR =      -1"}},
    {"RDELNFOR", Reader::kReactions, {"RDELNFOR", {1}, 9}, -1,
     {"ERROR: RDELNFOR ends before the DOF codes of its components",
      "Reference:        1, No. of components:        6, Words:        8",
      "Routine KDELRF        , call to               , IERR =      -1"}},
    {"RDTRANS", Reader::kReactions, {"RDTRANS", {7}, 21}, -1,
     {"ERROR: RDTRANS ends before its matrices", "Reference:        7, No. of matrices:        2, Words:       20",
      "Routine KDELRF        , call to               , IERR =      -1"}},
    {"GNODE", Reader::kReactions, {"GNODE", {105}, 5}, -1, {"Routine KDELRF", "call to GRES73", "-7356"}},
    // A description of more components than a node has degrees of freedom contradicts the model: named.
    {"RDELNFOR_seven_components", Reader::kReactions,
     {"RDELNFOR", {1}, 1, {10, 1, 7, 1, 2, 3, 4, 5, 6, 1}}, -1,
     {"ERROR: No. of components of RDELNFOR is not from 1 to 6", "Reference:        1, No. of components:        7",
      "Routine KDELRF        , call to               , IERR =      -1"}},
    {"RDELNFOR_one_DOF_twice", Reader::kReactions, {"RDELNFOR", {1}, 1, {9, 1, 6, 1, 2, 3, 3, 5, 6}}, -1,
     {"ERROR: DOF code of RDELNFOR is not one DOF from 1 to 6 per component",
      "Reference:        1, Component:        4, DOF code:        3"}},
    // A transformation that holds no matrix would leave the forces in the element's axes.
    {"RDTRANS_no_matrix", Reader::kReactions,
     {"RDTRANS", {7}, 1, {21, 7, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -1, 0, 1, 0, 0, 0, 0, 1}}, -1,
     {"ERROR: RDTRANS holds no matrix", "Reference:        7, No. of matrices:        0"}},
    // A prescribed displacement that ends before its number of DOFs is named before anything is copied.
    {"BNDISPL", Reader::kScratchCopy, {"BNDISPL", {1}, 7}, -1,
     {"ERROR: BNDISPL ends before word 7, its number of DOFs", "Node:        5", "Load Case No.:        1",
      "Words:        6", "Routine KDCSIN        , call to               , IERR =      -1"}},
    // Absent, a placement is the identity; a record that cannot be read stops the step.
    {"RSUPTRAN_new_supports", Reader::kNewSupports, {"RSUPTRAN", {1}, 18}, -1,
     {"Routine KDNEBC", "call to GRES73", "-7356"}},
};

class ShortRecords : public testing::TestWithParam<Row> {};

TEST_P(ShortRecords, AreRefusedAsReadsThatFailed) {
  const Row& row = GetParam();
  AppRun app;
  EXPECT_EQ(run(row), row.ierr);
  const std::vector<std::string> listing = app.lines();
  for (const std::string& text : row.says) EXPECT_TRUE(said(listing, text)) << text;
  if (row.reader == Reader::kResultCases) {
    // The cases are described before any is entered; a combination's record is read as its case is entered.
    EXPECT_EQ(setup_test::records("RES").size(), row.cut.name == "RDRESCMB" ? 1u : 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ShortRecords, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.id); });

// The same files with every record whole: each reader succeeds.
const Row kWhole[] = {
    {"hierarchy", Reader::kHierarchy, {}, 0, {}},   {"identity", Reader::kIdentity, {}, 0, {}},
    {"coupling_nodes", Reader::kCouplingNodes, {}, 0, {}}, {"result_cases", Reader::kResultCases, {}, 0, {}},
    {"reactions", Reader::kReactions, {}, 0, {}},   {"new_supports", Reader::kNewSupports, {}, 0, {}},
    {"scratch_copy", Reader::kScratchCopy, {}, 0, {}},
};

class WholeRecords : public testing::TestWithParam<Row> {};

TEST_P(WholeRecords, AreRead) {
  AppRun app;
  EXPECT_EQ(run(GetParam()), 0);
  EXPECT_FALSE(said(app.lines(), "-7356"));
  if (GetParam().reader == Reader::kResultCases) {
    EXPECT_EQ(setup_test::records("RES").size(), 2u);
  }
  if (GetParam().reader == Reader::kReactions) {
    // Node 5's forces (7 .. 12) turned by RDTRANS matrix 2, (x, y, z) to (y, -x, z), into its held load values.
    const std::vector<float>* rec = setup::forces::forces_state().reactions.at(0).find(5, 1);
    ASSERT_TRUE(rec != nullptr);
    ASSERT_EQ(rec->size(), 13u);
    const std::array<float, 6> want{8, -7, 9, 11, -10, 12};
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ((*rec)[7 + k], want[k]) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, WholeRecords, testing::ValuesIn(kWhole),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.id); });

// KDBCBF over coupling node 1 of beams 1 (nodes 1, 2) and 2 (nodes 3, 1) with its prescribed displacement
// BNDISPL (load case 1, six values), element 2's GELMNT1 record destroyed when DESTROY (its internal number,
// word 3, made 5). The step's status and its listing.
const F kDisplacement{13, 1, 1, 0, 0, 1, 6, 1, 2, 3, 4, 5, 6};
I4 reactions(bool destroy, AppRun& app, std::vector<std::string>& listing, const F& bndispl = kDisplacement) {
  std::string word = "NEW     ";
  ifrecords::OPEN73(1, "", "R1", ".VIN", word);
  EXPECT_NE(word.substr(0, 5), "ERROR");
  put("IDENT", F{5, 1, 1, 0, 0});
  for (int n = 1; n <= 3; ++n) put("GNODE", F{5, float(10 + n), float(n), 6, 123456});
  put("BNBCD", F{9, 1, 6, 2, 2, 2, 2, 2, 2});
  table("BNDISPL", {2, 3, 0}, 52);
  put("BNDISPL", bndispl);
  put("GELMNT1", F{8, 101, 1, 15, 0, 1, 2, 0});
  put("GELMNT1", F{8, 102, 2, 15, 0, 3, 1, 0});
  put("RDELNFOR", F{9, 1, 6, 1, 2, 3, 4, 5, 6});
  table("RVELNFOR", {1, 2, 0}, 2);
  for (int e = 1; e <= 2; ++e) {
    F force{17, 1, float(e), 0, 1};
    for (int k = 1; k <= 12; ++k) force.push_back(float(100 * e + k));
    put("RVELNFOR", force);
  }
  I4 ierr = 0;
  if (destroy) {
    const std::array<I4, 3> ref{2, 0, 0};
    const F five{5};
    I4 nw = 1;
    ifrecords::PREM73("GELMNT1", 1, ref, 1, 3, five, nw, ierr);
    EXPECT_GE(ierr, 0);
  }
  ifrecords::PSEL73(1, ierr);
  EXPECT_GE(ierr, 0);
  ifrecords::RSEL73(ierr);
  ifrecords::CLOS73(0, ierr);
  reopen();
  app.lines();
  I4 ncoupl = 0;
  setup::KDBCBF(ncoupl, ierr);
  listing = app.lines();
  if (ierr == 0) {
    EXPECT_EQ(ncoupl, destroy ? 0 : 1);
  }
  return ierr;
}

// Whole, the coupling node's load is the sum of both elements' forces at it: element 1's first node's
// (101 .. 106) and element 2's second node's (207 .. 212).
TEST(DestroyedRecords, EveryElementOfTheCouplingNodeGivesItsForces) {
  AppRun app;
  std::vector<std::string> listing;
  ASSERT_EQ(reactions(false, app, listing), 0);
  // The load the step holds for the new file: node 1's in load case 1.
  ASSERT_EQ(setup::forces::forces_state().reactions.size(), 1u);
  const std::vector<float>* rec = setup::forces::forces_state().reactions[0].find(1, 1);
  ASSERT_TRUE(rec != nullptr);
  ASSERT_EQ(rec->size(), 13u);
  for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ((*rec)[7 + k], float(101 + k + 207 + k)) << k;
}

// An element record that cannot be used would leave its forces out of the reaction: the step stops at it
// with the status of a destroyed record.
TEST(DestroyedRecords, AnElementRecordThatCannotBeUsedStopsTheReactions) {
  AppRun app;
  std::vector<std::string> listing;
  EXPECT_EQ(reactions(true, app, listing), -1);
  EXPECT_TRUE(said(listing, "** Routine KDBCBF        , call to GRES73        , IERR =   -7356"));
}

// A prescribed displacement that the checks of the analysed file (KDCSIN) would have refused, met by the
// steps that read it: each stops naming the record, where a load case without element forces once ended the
// run with an exception and a flag or DOF count not the node's went into the load's words.
struct DisplacementRow {
  const char* id;
  F bndispl;
  std::vector<std::string> says;
};
void PrintTo(const DisplacementRow& row, std::ostream* os) { *os << row.id; }

class DestroyedDisplacements : public testing::TestWithParam<DisplacementRow> {};

TEST_P(DestroyedDisplacements, APrescribedDisplacementThatCannotBeALoadStopsTheReactions) {
  AppRun app;
  std::vector<std::string> listing;
  EXPECT_EQ(reactions(false, app, listing, GetParam().bndispl), -1);
  for (const std::string& text : GetParam().says) EXPECT_TRUE(said(listing, text)) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DestroyedDisplacements,
    testing::Values(
        DisplacementRow{"case_without_forces", {13, 2, 1, 0, 0, 1, 6, 1, 2, 3, 4, 5, 6},
                        {"ERROR: No result case in the analysed results for a load case of BNDISPL",
                         "Load Case No.:        2", "Routine KDBCBF        , call to               , IERR =      -1"}},
        DisplacementRow{"complex_flag", {13, 1, 1, 3, 0, 1, 6, 1, 2, 3, 4, 5, 6},
                        {"ERROR: Complex flag of BNDISPL is not 0 or 1", "Complex flag:        3",
                         "Routine KDBCBF        , call to               , IERR =      -1"}},
        DisplacementRow{"dofs", {12, 1, 1, 0, 0, 1, 5, 1, 2, 3, 4, 5},
                        {"ERROR: No. of DOFs of BNDISPL is not that of its node's GNODE",
                         "No. of DOFs:        5, in GNODE:        6",
                         "Routine KDDDIS        , call to               , IERR =      -1"}},
        DisplacementRow{"values", {12, 1, 1, 0, 0, 1, 6, 1, 2, 3, 4, 5},
                        {"ERROR: BNDISPL ends before the values of its DOFs",
                         "No. of DOFs:        6, Complex flag:        0, Words:       12",
                         "Routine KDDDIS        , call to               , IERR =      -1"}}),
    [](const testing::TestParamInfo<DisplacementRow>& info) { return std::string(info.param.id); });

}  // namespace

// The sub-model loaded from its FEM files: coupling nodes and their DOF masks, superelement instances of
// one type with their alias, coordinates brought to the top level through RSUPTRAN, superelements without
// boundary conditions in any order, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "app_fixture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/fem_files.hpp"
#include "setup/steps.hpp"

namespace {

using iftoolkit_test::fem;
using iftoolkit_test::FemRecord;
using setup_test::AppRun;
using setup_test::I4;
using Records = std::vector<FemRecord>;

constexpr double X0 = 100000.0, Y0 = 50000.0;

void write(const std::string& name, const Records& records) {
  iftoolkit_test::write_text(name, iftoolkit_test::formatted_fem(records));
}

/// A first-level superelement of TYPE with nodes 1..3 at (X0 + 10 k, Y0 - k, 2 k) and the BNBCD records given.
Records superelement(int type, const Records& bcs) {
  Records r{fem("IDENT", {1, float(type), 0, 0})};
  for (int k = 1; k <= 3; ++k) r.push_back(fem("GNODE", {float(100 * type + k), float(k), 6, 123456}));
  for (int k = 1; k <= 3; ++k) r.push_back(fem("GCOORD", {float(k), float(X0 + 10 * k), float(Y0 - k), float(2 * k)}));
  r.insert(r.end(), bcs.begin(), bcs.end());
  return r;
}

FemRecord bc(int node, std::vector<float> codes) {
  std::vector<float> w{float(node), float(codes.size())};
  w.insert(w.end(), codes.begin(), codes.end());
  return fem("BNBCD", w);
}

struct Lgc {
  std::array<I4, 2> lno, dof;
  std::array<I4, 3> nod, sup;
  std::array<float, 3> xyz;
  std::array<float, 16> trn;
  std::array<I4, 4> gel;
};

std::vector<Lgc> lgc() {
  I4 t = 0;
  const I4 lno = setup_test::field("LGC.LNO", t), nod = setup_test::field("LGC.NOD", t),
           sup = setup_test::field("LGC.SUP", t), xyz = setup_test::field("LGC.XYZ", t),
           dof = setup_test::field("LGC.DOF", t), trn = setup_test::field("LGC.TRN", t),
           gel = setup_test::field("LGC.GEL", t);
  std::vector<Lgc> out;
  for (I4 rec : setup_test::records("LGC"))
    out.push_back({setup_test::ints<2>(t, rec, lno), setup_test::ints<2>(t, rec, dof), setup_test::ints<3>(t, rec, nod),
                   setup_test::ints<3>(t, rec, sup), setup_test::reals<3>(t, rec, xyz), setup_test::reals<16>(t, rec, trn),
                   setup_test::ints<4>(t, rec, gel)});
  return out;
}

I4 load(const char* name, I4& ncoup) {
  setup::FileNames prefix{"", "", ""}, names{name, "", ""}, ext{".FEM", "", ""};
  for (setup::FileNames* f : {&prefix, &names, &ext})
    for (std::string& s : *f) s = runenv::fit(s, 512);
  I4 ierr = 9;
  setup::KDINP(2, 7, prefix, names, ext, ncoup, ierr);
  return ierr;
}

TEST(Submodel, OneSuperelementWithoutHierarchy) {
  AppRun app;
  write("T1.FEM", superelement(1, {bc(1, {2, 2, 2, 2, 2, 2}), bc(2, {2, 2, 2, 0, 0, 0}), bc(3, {1, 1, 1, 1, 1, 1})}));
  I4 ncoup = -1;
  ASSERT_EQ(load("T1", ncoup), 0);
  EXPECT_EQ(ncoup, 1);  // only node 1 prescribes all its degrees of freedom
  const std::vector<Lgc> rows = lgc();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].nod, (std::array<I4, 3>{1, 1, 101}));
  EXPECT_EQ(rows[0].sup, (std::array<I4, 3>{1, 1, 1}));
  EXPECT_EQ(rows[0].dof, (std::array<I4, 2>{6, 111111}));
  EXPECT_EQ(rows[0].xyz, (std::array<float, 3>{float(X0 + 10), float(Y0 - 1), 2.0f}));
  EXPECT_EQ(rows[0].gel[0], -1);
  const std::array<float, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(rows[0].trn, identity);
  EXPECT_EQ(setup::sub_hierarchy().ISUPTYP_L, std::vector<I4>{1});
}

TEST(Submodel, SomeDofsMakesPartlyPrescribedNodesCouplingNodes) {
  AppRun app;
  setup::kdparm().SOME_DOFS = true;
  write("T1.FEM", superelement(1, {bc(1, {2, 2, 2, 2, 2, 2}), bc(2, {2, 2, 2, 0, 0, 0}), bc(3, {1, 1, 1, 1, 1, 1})}));
  I4 ncoup = -1;
  ASSERT_EQ(load("T1", ncoup), 0);
  EXPECT_EQ(ncoup, 2);
  const std::vector<Lgc> rows = lgc();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].dof, (std::array<I4, 2>{6, 111000}));
}

TEST(Submodel, MoreThanSixDegreesOfFreedomAreRefused) {
  AppRun app;
  Records r = superelement(1, {bc(2, {2, 2, 2, 2, 2, 2, 2})});
  r[2] = fem("GNODE", {102, 2, 7, 1234561});  // node 2 of seven DOFs
  write("T1.FEM", r);
  I4 ncoup = -1;
  EXPECT_EQ(load("T1", ncoup), -1);
  EXPECT_TRUE(app.says("has      7 degrees of freedom"));
}

// Fix codes 0 free, 1 fixed and 2 prescribed; codes above 2 are supports of other kinds, which this
// program leaves as they are: not prescribed, the node no coupling node. A node of three DOFs prescribes
// its three.
TEST(Submodel, FixCodesAboveTwoAreNotPrescribed) {
  AppRun app;
  Records r = superelement(1, {bc(1, {3, 3, 3, 4, 4, 4}), bc(2, {2, 2, 2, 2, 2, 9}), bc(3, {2, 2, 2})});
  r[3] = fem("GNODE", {103, 3, 3, 123});
  write("T1.FEM", r);
  I4 ncoup = -1;
  ASSERT_EQ(load("T1", ncoup), 0);
  EXPECT_EQ(ncoup, 1);
  const std::vector<Lgc> rows = lgc();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].nod, (std::array<I4, 3>{1, 1, 103}));
  EXPECT_EQ(rows[0].dof, (std::array<I4, 2>{3, 111}));
}

// A boundary condition that contradicts the model stops the coupling table with a message naming it, for
// supports as for coupling nodes: a node the model lacks, a number of DOFs other than the node's, a fix code
// below 0; one whose number of DOFs goes beyond the codes it holds stops the reading of the file.
struct Contradiction {
  const char* id;
  FemRecord bnbcd;
  std::vector<std::string> says;
};

void PrintTo(const Contradiction& c, std::ostream* os) { *os << c.id; }

class BoundaryConditions : public testing::TestWithParam<Contradiction> {};

TEST_P(BoundaryConditions, ThatContradictTheModelAreNamed) {
  const Contradiction& c = GetParam();
  AppRun app;
  write("T1.FEM", superelement(1, {bc(1, {2, 2, 2, 2, 2, 2}), c.bnbcd}));
  I4 ncoup = -1;
  EXPECT_EQ(load("T1", ncoup), -1);
  const std::vector<std::string> lines = app.lines();
  for (const std::string& text : c.says) {
    bool found = false;
    for (const std::string& l : lines) found = found || l.find(text) != std::string::npos;
    EXPECT_TRUE(found) << text;
  }
}

const Contradiction kContradictions[] = {
    {"support_of_no_node", bc(9, {1, 1, 1, 1, 1, 1}), {"ERROR: Node of BNBCD is not a node of the submodel", "Node:        9"}},
    {"five_dofs_of_six", bc(2, {2, 2, 2, 2, 2}),
     {"ERROR: No. of DOFs of BNBCD is not that of its node's GNODE", "Int. Node:        2, Ext. Node:      102",
      "No. of DOFs:        5, in GNODE:        6"}},
    {"no_dofs", bc(2, {}), {"No. of DOFs:        0, in GNODE:        6"}},
    // A count beyond the codes the record holds: the file is damaged where the count takes in the next line.
    {"seven_dofs_six_codes", fem("BNBCD", {2, 7, 2, 2, 2, 2, 2, 2}),
     {"ERROR: Submodel file damaged", "BNBCD at line 10: its count (word 3: 7) takes in line 12, which begins",
      "Routine KDINP         , call to VIFHIR        , IERR =   -7326"}},
    {"fix_code_below_0", bc(3, {1, 1, -1, 1, 1, 1}),
     {"ERROR: Fix code of BNBCD is below 0", "Int. Node:        3, Ext. Node:      103", "DOF:        3, Fix code:       -1",
      "Routine KDCLGC        , call to               , IERR =      -1"}},
};

INSTANTIATE_TEST_SUITE_P(Table, BoundaryConditions, testing::ValuesIn(kContradictions),
                         [](const testing::TestParamInfo<Contradiction>& info) { return std::string(info.param.id); });

// A top file (type 3) listing the first-level superelements of the given types and type indices (0: to be
// numbered), each placed by H(k): a rotation by k x 90 degrees about z and a translation far from the origin.
std::array<float, 16> placement(int k) {
  const double a = k * M_PI / 2, c = std::cos(a), s = std::sin(a);
  return {float(c), float(s), 0, 0, float(-s), float(c), 0, 0, 0, 0, 1, 0, float(1e5 * k), float(-2e4), float(3.0 * k), 1};
}

void assembly(const std::vector<std::pair<int, int>>& children) {
  std::vector<float> top{1, 3, 0, 2, 1, 1, float(children.size())};
  for (std::size_t k = 0; k < children.size(); ++k) top.push_back(float(k + 2));
  Records r{fem("IDENT", {2, 3, 0, 0}), fem("HIERARCH", top, true)};
  for (std::size_t k = 0; k < children.size(); ++k) {
    const float index = float(k + 2);
    r.push_back(fem("HIERARCH", {index, float(children[k].first), float(children[k].second), 1, index, 1, 0}, true));
  }
  for (std::size_t k = 0; k < children.size(); ++k) {
    std::vector<float> h{float(k + 2)};
    const std::array<float, 16> m = placement(int(k) + 1);
    h.insert(h.end(), m.begin(), m.end());
    r.push_back(fem("HSUPTRAN", h, true));
  }
  write("T3.FEM", r);
}

TEST(Submodel, InstancesOfOneTypeShareTheirAliasAndComeToTheTopLevel) {
  AppRun app;
  assembly({{5, 0}, {5, 0}});
  write("T5.FEM", superelement(5, {bc(2, {2, 2, 2, 2, 2, 2})}));
  I4 ncoup = -1;
  ASSERT_EQ(load("T3", ncoup), 0);
  EXPECT_EQ(ncoup, 2);
  const setup::SubmodelHierarchy& h = setup::sub_hierarchy();
  EXPECT_EQ(h.IHREF_L, (std::vector<I4>{2, 3}));
  EXPECT_EQ(h.ISUPIND_L, (std::vector<I4>{1, 2}));
  EXPECT_EQ(h.IHREFP_L, (std::vector<I4>{2, 2}));
  EXPECT_EQ(h.ISUPTYP_LARGEST_INDX_L, (std::vector<I4>{2, 2}));
  const std::vector<Lgc> rows = lgc();
  ASSERT_EQ(rows.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(rows[static_cast<std::size_t>(k)].sup, (std::array<I4, 3>{5, k + 1, 2}));
    EXPECT_EQ(rows[static_cast<std::size_t>(k)].lno, (std::array<I4, 2>{k + 2, 2}));
    // The node (X0 + 20, Y0 - 2, 4) in the superelement's axes, at the top: R^T (x - t) for H = [R t].
    const std::array<float, 16> m = placement(k + 1);
    EXPECT_EQ(rows[static_cast<std::size_t>(k)].trn, m);
    const double x[3] = {X0 + 20 - m[12], Y0 - 2 - m[13], 4 - m[14]};
    for (int i = 0; i < 3; ++i) {
      const double want = m[4 * i] * x[0] + m[4 * i + 1] * x[1] + m[4 * i + 2] * x[2];
      EXPECT_NEAR(rows[static_cast<std::size_t>(k)].xyz[static_cast<std::size_t>(i)], want, 0.05) << i;
    }
  }
}

TEST(Submodel, AnInstanceWithoutItsFirstIsRefused) {
  AppRun app;
  assembly({{5, 2}});
  write("T5.FEM", superelement(5, {bc(2, {2, 2, 2, 2, 2, 2})}));
  I4 ncoup = -1;
  EXPECT_EQ(load("T3", ncoup), -1);
  EXPECT_TRUE(app.says("ERROR: Could not find first occurence of superelement type 5"));
}

// A superelement's file whose lines contradict their layout, here a first line without a name: VIFVIN passes
// over a file it cannot read, but the load stops, naming the file and the line.
TEST(Submodel, AFileThatContradictsItsLayoutStopsTheLoad) {
  AppRun app;
  assembly({{5, 0}});
  iftoolkit_test::write_text("T5.FEM", "          1.00000000E+00\n" +
                                           iftoolkit_test::formatted_fem(superelement(5, {bc(2, {2, 2, 2, 2, 2, 2})})));
  I4 ncoup = -1;
  EXPECT_EQ(load("T3", ncoup), -1);
  const std::vector<std::string> l = app.lines();
  for (const char* text : {"ERROR: Submodel file damaged", "File: T5.FEM",
                           "Line 1 has no record name where a record begins", "call to VIFVIN        , IERR =   -7326"})
    EXPECT_TRUE(std::any_of(l.begin(), l.end(), [&](const std::string& x) { return x.find(text) != std::string::npos; }))
        << text;
}

TEST(Submodel, SuperelementsWithoutBoundaryConditionsInAnyOrder) {
  AppRun app;
  write("T5.FEM", superelement(5, {bc(1, {2, 2, 2, 2, 2, 2}), bc(3, {2, 2, 2, 2, 2, 2})}));
  write("T6.FEM", superelement(6, {}));
  for (const auto& order : {std::vector<std::pair<int, int>>{{5, 0}, {6, 0}}, {{6, 0}, {5, 0}}, {{6, 0}}}) {
    SCOPED_TRACE(order.size() * 10 + static_cast<std::size_t>(order[0].first));
    assembly(order);
    I4 ncoup = -1;
    ASSERT_EQ(load("T3", ncoup), 0);
    EXPECT_EQ(ncoup, order.size() == 2 ? 2 : 0);
    // The scratch results file goes; the work database stays for the next load.
    I4 in = 2, out = 2, s = 0;
    ifrecords::SRES73(in, "TREMAL", out, "TREMAL", 0, s);
    ifrecords::CLOS73(0, s);
  }
}

}  // namespace

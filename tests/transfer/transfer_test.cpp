// The displacement of a coupled node from the global nodes' records: scalar weights that read one node
// only, combined real and complex cases with phases, results in a node's own system, the DOF checks and a
// mirrored superelement; and the report of matched and non-matched nodes, line for line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <cmath>
#include <complex>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "dhs/dhs.hpp"
#include "ifrecords/record_io.hpp"
#include "iftoolkit/lookups.hpp"
#include "iftoolkit/matrix.hpp"
#include "displacement_fixture.hpp"
#include "search_fixture.hpp"
#include "setup/run_parameters.hpp"
#include "transfer/displacements.hpp"
#include "transfer/search_state.hpp"
#include "transfer/transfer.hpp"

namespace {

using namespace transfer_test;
using setup_test::AppRun;
using C = std::complex<double>;

// Node k's displacement of case 1: (k, 10 k, 100 k, 0.1 k, 0.2 k, 0.3 k) / 1000; case 2 is complex:
// component c of node k is (c + k) + i (c - k), over 1000.
double real1(int k, int c) { return (c < 3 ? std::pow(10.0, c) : 0.1 * (c - 2)) * k / 1000.0; }
C complex2(int k, int c) { return C(c + 1 + k, c + 1 - k) / 1000.0; }

/// One hexahedron, RDRESREF 1 (real) and 2 (complex), and its nodes' displacements (node 1 has none of
/// case 1; node 3's are stored in its own system, turned by 90 degrees about z), described by DESCRIPTION;
/// case 2's written from node 8 down to node 1 where DOWN.
void model(const F& description = F{9, 1, 6, 1, 2, 3, 4, 5, 6}, bool down = false) {
  std::vector<std::array<double, 3>> nodes;
  std::vector<Element> elements{hexahedron(nodes, X0, Y0, 0, 10)};
  global_model(nodes, elements, [&] {
    put("RDRESREF", F{6, 2, 1, 2, 0, 1});
    put("RDNODRES", description);
    I4 ierr = 0;
    const std::array<I4, 3> dims{2, 8, 0};
    ifrecords::PTAB73("RVNODDIS", dims, 2, ierr);
    for (int k = 2; k <= 8; ++k) {
      F rec{11, 1, float(k), 1, k == 3 ? 1.0f : 0.0f};
      for (int c = 0; c < 6; ++c) rec.push_back(float(real1(k, c)));
      put("RVNODDIS", rec);
    }
    for (int n = 1; n <= 8; ++n) {
      const int k = down ? 9 - n : n;
      F rec{17, 2, float(k), 1, 0};
      for (int c = 0; c < 6; ++c) rec.insert(rec.end(), {float(complex2(k, c).real()), float(complex2(k, c).imag())});
      put("RVNODDIS", rec);
    }
    put("BNDOF", F{4, 3, 9, 0});
    put("BNTRCOS", F{11, 9, 0, -1, 0, 1, 0, 0, 0, 0, 1});  // rows (0 -1 0), (1 0 0), (0 0 1)
  });
  I4 one = 1, ierr = 0;
  ifrecords::CSEL73(one, ierr);
}


TEST(NodeDisplacements, WeightsCombinationsAndNodeSystems) {
  AppRun app;
  model();
  std::array<float, 12> v{};
  I4 ndofg = 0, ndof = 0, mask = 0, ierr = 9;
  // Weight only on node 2: node 1, which has no record of case 1, is not read.
  I4 rec = coupled({0, 1, 0, 0, 0, 0, 0, 0}, 6, kIdentity);
  transfer::start_case(1, 1, {}, 0);
  transfer::KDGDIS(settings(), rec, 1, {}, 0, 0, 12, v, ndofg, ndof, mask, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(ndofg, 6);
  for (int c = 0; c < 6; ++c) EXPECT_NEAR(v[static_cast<std::size_t>(c)], real1(2, c), 1e-7) << c;  // 4-byte values
  // A node in its own system: rows (0 -1 0), (1 0 0), (0 0 1) turn (x, y, z) into (-y, x, z).
  rec = coupled({0, 0, 1, 0, 0, 0, 0, 0}, 6, kIdentity);
  transfer::KDGDIS(settings(), rec, 1, {}, 0, 0, 12, v, ndofg, ndof, mask, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_NEAR(v[0], -real1(3, 1), 1e-7);
  EXPECT_NEAR(v[1], real1(3, 0), 1e-7);
  EXPECT_NEAR(v[4], real1(3, 3), 1e-7);
  // Half and half of nodes 4 and 5 in a combination: 2 x case 1 at phase pi/3 plus case 2 x 0.5 at phase
  // -pi/4, as complex values computed here.
  rec = coupled({0, 0, 0, 0.5f, 0.5f, 0, 0, 0}, 6, kIdentity);
  const double p1 = M_PI / 3, p2 = -M_PI / 4;
  const std::vector<float> comb{1, 2, float(p1), 2, 0.5f, float(p2)};
  transfer::KDGDIS(settings(), rec, 3, comb, 2, 1, 12, v, ndofg, ndof, mask, ierr);
  ASSERT_EQ(ierr, 0);
  for (int c = 0; c < 6; ++c) {
    C want = 0;
    for (int k : {4, 5}) want += 0.5 * (2.0 * real1(k, c) * std::polar(1.0, p1) + 0.5 * complex2(k, c) * std::polar(1.0, p2));
    EXPECT_NEAR(v[static_cast<std::size_t>(c)], want.real(), 2e-7) << c;
    EXPECT_NEAR(v[static_cast<std::size_t>(6 + c)], want.imag(), 2e-7) << c;
  }
}

TEST(NodeDisplacements, DofChecksAndAMirroredSuperelement) {
  AppRun app;
  model();
  std::array<float, 12> v{};
  I4 ndofg = 0, ndof = 0, mask = 0, ierr = 9;
  I4 rec = coupled({0, 1, 0, 0, 0, 0, 0, 0}, 3, kIdentity);
  transfer::KDGDIS(settings(), rec, 1, {}, 0, 0, 12, v, ndofg, ndof, mask, ierr);
  EXPECT_EQ(ierr, -1);
  EXPECT_TRUE(app.says("ERROR: Number of DOFs in coupl. node is different from no. of DOFs"));
  setup::kdparm().MIX_DOFS = true;
  transfer::KDGDIS(settings(), rec, 1, {}, 0, 0, 12, v, ndofg, ndof, mask, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_NEAR(v[2], real1(2, 2), 1e-7);
  // Mirrored in z: translations with T, rotations (axial vectors) with -T.
  const std::array<float, 16> mirror{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
  rec = coupled({0, 1, 0, 0, 0, 0, 0, 0}, 6, mirror);
  transfer::KDGDIS(settings(), rec, 1, {}, 0, 0, 12, v, ndofg, ndof, mask, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_NEAR(v[2], -real1(2, 2), 1e-7);
  EXPECT_NEAR(v[3], -real1(2, 3), 1e-7);
  EXPECT_NEAR(v[5], real1(2, 5), 1e-7);
  // Only some DOFs prescribed in a turned superelement: a mask that mixes translations and rotations stops.
  setup::kdparm().SOME_DOFS = true;
  I4 t = 0;
  const I4 fdof = setup_test::field("LGC.DOF", t);
  std::array<I4, 2> d{6, 110000};
  I4 n = 2;
  ds::DSXIA1(ds::JPUT, t, rec, fdof, d, 2, n);
  transfer::KDGDIS(settings(), rec, 1, {}, 0, 0, 12, v, ndofg, ndof, mask, ierr);
  EXPECT_EQ(ierr, -1);
  const std::vector<std::string> said = app.lines();
  bool mask_line = false, status_line = false;
  for (const std::string& l : said) {
    mask_line = mask_line || l.find("Degree of freedom mask for coupling-node:   110000") != std::string::npos;
    status_line = status_line || l.find("Routine KDGDIS        , call to               , IERR =      -2") != std::string::npos;
  }
  EXPECT_TRUE(mask_line);
  EXPECT_TRUE(status_line);
}

// A component description must give each of its 1 to 6 components a DOF of its own, 1 to their number:
// a component without one would be dropped, one that shares another's would take its place. Such a
// description, or one the displacements name that cannot be read, stops with a message naming it.
struct Description {
  const char* id;
  F record;
  std::vector<std::string> says;
};
void PrintTo(const Description& d, std::ostream* os) { *os << d.id; }

const Description kDescriptions[] = {
    {"code_0", F{9, 1, 6, 1, 2, 3, 0, 5, 6},
     {"ERROR: DOF code of RDNODRES is not 1 to its number of components, each once",
      "RDNODRES:        1, No. of components:        6", "Component:        4, DOF code:        0"}},
    {"code_7", F{9, 1, 6, 1, 2, 3, 4, 5, 7}, {"Component:        6, DOF code:        7"}},
    {"code_twice", F{9, 1, 6, 1, 2, 2, 4, 5, 6}, {"Component:        3, DOF code:        2"}},
    {"code_beyond_the_count", F{7, 1, 3, 1, 2, 4}, {"No. of components:        3", "Component:        3, DOF code:        4"}},
    {"no_component", F{4, 1, 0, 0}, {"ERROR: Number of components of RDNODRES is not 1 to 6", "No. of components:        0"}},
    {"seven_components", F{10, 1, 7, 1, 2, 3, 4, 5, 6, 6}, {"RDNODRES:        1, No. of components:        7"}},
    {"not_there", F{9, 2, 6, 1, 2, 3, 4, 5, 6},
     {"ERROR: Component description RDNODRES of nodal displacements could not be read",
      "RDNODRES:        1, Node:        2, Result Case No.:        1", "call to GCOMPS"}},
};

class ComponentDescriptions : public testing::TestWithParam<Description> {};

TEST_P(ComponentDescriptions, ThatDoNotPlaceEachComponentOnceStop) {
  AppRun app;
  model(GetParam().record);
  std::array<float, 12> v{};
  I4 ndofg = 0, ndof = 0, mask = 0, ierr = 9;
  const I4 rec = coupled({0, 1, 0, 0, 0, 0, 0, 0}, 6, kIdentity);
  transfer::start_case(1, 1, {}, 0);
  transfer::KDGDIS(settings(), rec, 1, {}, 0, 0, 12, v, ndofg, ndof, mask, ierr);
  EXPECT_EQ(ierr, -1);
  const std::vector<std::string> said = app.lines();
  for (const std::string& text : GetParam().says) {
    bool found = false;
    for (const std::string& l : said) found = found || l.find(text) != std::string::npos;
    EXPECT_TRUE(found) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ComponentDescriptions, testing::ValuesIn(kDescriptions),
                         [](const testing::TestParamInfo<Description>& info) { return std::string(info.param.id); });

// The components in another order are placed by their codes.
TEST(ComponentDescriptions, InAnotherOrderArePlacedByTheirCodes) {
  AppRun app;
  model(F{9, 1, 6, 2, 1, 3, 6, 5, 4});
  std::array<float, 12> v{};
  I4 ndofg = 0, ndof = 0, mask = 0, ierr = 9;
  const I4 rec = coupled({0, 1, 0, 0, 0, 0, 0, 0}, 6, kIdentity);
  transfer::start_case(1, 1, {}, 0);
  transfer::KDGDIS(settings(), rec, 1, {}, 0, 0, 12, v, ndofg, ndof, mask, ierr);
  ASSERT_EQ(ierr, 0);
  const std::array<int, 6> component_of_dof{1, 0, 2, 5, 4, 3};
  for (int j = 0; j < 6; ++j)
    EXPECT_NEAR(v[static_cast<std::size_t>(j)], real1(2, component_of_dof[static_cast<std::size_t>(j)]), 1e-7) << j;
}

// Case 1 gives nodes 2 and 5 three components of a second description in their own axes (turned by 90 degrees
// about z), the other nodes six of the first in the global axes; case 2 the same records in the global axes. Read
// ahead and then where needed, each node's count of values is that of its own description: the coupled node gets
// the same values in both cases. Case 1 once stopped at node 5 (too short for the six components of the node held
// before it).
TEST(ComponentDescriptions, EachNodesCountIsThatOfItsOwnDescriptionInItsOwnAxes) {
  AppRun app;
  setup::kdparm().MIX_DOFS = true;
  std::vector<std::array<double, 3>> corners;
  std::vector<Element> elements{hexahedron(corners, X0, Y0, 0, 10)};
  global_model(corners, elements, [&] {
    put("RDNODRES", F{9, 1, 6, 1, 2, 3, 4, 5, 6});
    put("RDNODRES", F{6, 2, 3, 1, 2, 3});
    put("RDRESREF", F{6, 2, 1, 2, 0, 0});
    I4 ierr = 0;
    ifrecords::PTAB73("RVNODDIS", std::array<I4, 3>{2, 8, 0}, 2, ierr);
    for (int r = 1; r <= 2; ++r)
      for (int k = 1; k <= 8; ++k) {
        if (k == 2 || k == 5) {
          const float a = float(real1(k, 0)), b = float(real1(k, 1)), c = float(real1(k, 2));
          // In the node's axes (a, b, c) is (-b, a, c) in the global ones.
          put("RVNODDIS", r == 1 ? F{8, 1, float(k), 2, 1, a, b, c} : F{8, 2, float(k), 2, 0, -b, a, c});
          continue;
        }
        F rec{11, float(r), float(k), 1, 0};
        for (int c = 0; c < 6; ++c) rec.push_back(float(real1(k, c)));
        put("RVNODDIS", rec);
      }
    for (const int k : {2, 5}) put("BNDOF", F{4, float(k), 9, 0});
    put("BNTRCOS", F{11, 9, 0, -1, 0, 1, 0, 0, 0, 0, 1});  // rows (0 -1 0), (1 0 0), (0 0 1)
  });
  I4 one = 1, ierr = 0;
  ifrecords::CSEL73(one, ierr);
  const I4 rec = coupled({0.125f, 0.125f, 0.125f, 0.125f, 0.125f, 0.125f, 0.125f, 0.125f}, 6, kIdentity);
  const std::vector<I4> nodes{1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<transfer::BasicCase> cases{{1, 0}, {2, 0}};
  std::array<std::array<float, 12>, 2> v{};
  for (int r = 1; r <= 2; ++r) {
    transfer::prefetch_case(1, r, {}, 0, 0, nodes, std::span(cases).subspan(static_cast<std::size_t>(r)));
    I4 ndofg = 0, ndof = 0, mask = 0;
    ierr = 9;
    transfer::KDGDIS(settings(), rec, r, {}, 0, 0, 12, v[static_cast<std::size_t>(r - 1)], ndofg, ndof, mask, ierr);
    EXPECT_EQ(ierr, 0) << "case " << r;
  }
  EXPECT_EQ(v[0], v[1]);
  // The translations of all eight nodes and the rotations of the six with them, each weighed 1/8.
  double x = 0, rx = 0;
  for (const int k : {1, 3, 4, 6, 7, 8}) x += real1(k, 0) / 8, rx += real1(k, 3) / 8;
  x += (-real1(2, 1) - real1(5, 1)) / 8;
  EXPECT_NEAR(v[0][0], x, 1e-7);
  EXPECT_NEAR(v[0][3], rx, 1e-7);
}

// KDFTCH keeps what KDGDIS reads of each coupling node from the first case on: every case then gives the
// values, statuses and messages of a call that reads the node afresh, also for a node whose first case
// failed.
TEST(NodeDisplacements, KeptCouplingNodeGivesWhatAFreshReadGives) {
  AppRun app;
  model();
  const std::array<float, 16> mirror{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
  const std::vector<I4> recs{coupled({0.25f, 0.5f, 0, 0.125f, 0, 0, 0.0625f, 0.0625f}, 6, kIdentity),
                             coupled({0, 0.5f, 0.5f, 0, 0, 0, 0, 0}, 6, mirror),
                             coupled({0, 1, 0, 0, 0, 0, 0, 0}, 3, kIdentity)};
  struct Case { I4 ires, icplx; std::vector<float> comb; };
  const std::vector<Case> cases{{1, 0, {}}, {2, 1, {}}, {3, 1, {1, 2, 0.5f, 2, 0.5f, -0.25f}}, {1, 0, {}}};
  struct Out {
    std::array<float, 12> v{};
    I4 ndofg = 0, ndof = 0, mask = 0, ierr = 9;
    std::vector<std::string> said;
    bool operator==(const Out&) const = default;
  };
  auto run = [&](const Case& c, I4 rec, transfer::CoupledNode* kept) {
    transfer::detail::search_state().case_values = {};
    const I4 ncomb = static_cast<I4>(c.comb.size() / 3);
    transfer::start_case(1, c.ires, c.comb, ncomb);
    app.lines();
    Out o;
    if (kept)
      transfer::KDGDIS(settings(), rec, c.ires, c.comb, ncomb, c.icplx, 12, o.v, o.ndofg, o.ndof, o.mask, o.ierr, *kept);
    else
      transfer::KDGDIS(settings(), rec, c.ires, c.comb, ncomb, c.icplx, 12, o.v, o.ndofg, o.ndof, o.mask, o.ierr);
    o.said = app.lines();
    return o;
  };
  std::vector<I4> statuses;
  for (const I4 rec : recs) {
    transfer::CoupledNode kept;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(rec) + " case " + std::to_string(c.ires));
      const Out plain = run(c, rec, nullptr), fast = run(c, rec, &kept);
      EXPECT_TRUE(plain == fast) << (plain.said == fast.said ? "values" : "messages") << " differ";
      statuses.push_back(plain.ierr);
    }
    // The 3-DOF node stops at its DOF check every time, before its data is complete.
    EXPECT_EQ(kept.read, rec != recs.back());
  }
  // The failures are there: node 1 has no record of case 1 (alone or combined), node 3's cases differ in
  // their system word and cannot be combined, and the 3-DOF node meets 6 global DOFs.
  EXPECT_EQ(statuses, (std::vector<I4>{-1, 0, -1, -1, 0, 0, -1, 0, -1, -1, -1, -1}));
}

// A case's nodes read ahead in the order the file holds their records (case 2's written from node 8 down) give
// each node what a read of it alone gives, for a basic case, a complex one and a combination; node 1, without a
// record of case 1, comes last, so that the nodes before it are read ahead.
TEST(NodeDisplacements, ReadAheadInTheFilesOrderGivesEachNodesValues) {
  AppRun app;
  model(F{9, 1, 6, 1, 2, 3, 4, 5, 6}, true);
  struct Case { I4 ires, icplx; std::vector<float> comb; };
  const std::vector<Case> cases{{1, 0, {}}, {2, 1, {}}, {3, 1, {2, 2, 0.5f, 1, 0.5f, -0.25f}}};
  const std::vector<I4> nodes{1, 2, 3, 4, 5, 6, 7, 8};
  transfer::detail::CaseValues& held = transfer::detail::search_state().case_values;
  for (const Case& c : cases) {
    const I4 ncomb = static_cast<I4>(c.comb.size() / 3);
    for (int k = 1; k <= 8; ++k) {
      SCOPED_TRACE("case " + std::to_string(c.ires) + " node " + std::to_string(k));
      std::array<float, 8> w{};
      w[static_cast<std::size_t>(k - 1)] = 1;
      const I4 rec = coupled(w, 6, kIdentity);
      std::array<std::array<float, 12>, 2> v{};
      std::array<I4, 2> ierr{9, 9};
      for (int ahead = 0; ahead < 2; ++ahead) {
        held = {};
        if (ahead) {
          transfer::prefetch_case(1, c.ires, c.comb, ncomb, c.icplx, nodes);
          EXPECT_TRUE(held.find(8));
        } else {
          transfer::start_case(1, c.ires, c.comb, ncomb);
        }
        I4 ndofg = 0, ndof = 0, mask = 0;
        transfer::KDGDIS(settings(), rec, c.ires, c.comb, ncomb, c.icplx, 12, v[static_cast<std::size_t>(ahead)], ndofg,
                         ndof, mask, ierr[static_cast<std::size_t>(ahead)]);
      }
      EXPECT_EQ(ierr[1], ierr[0]);
      EXPECT_EQ(v[1], v[0]);
      // Node 1 has no record of case 1, node 3's cases differ in their system word and cannot be combined.
      EXPECT_EQ(ierr[0], (k == 1 && c.ires != 2) || (k == 3 && c.ires == 3) ? -1 : 0);
    }
  }
}

// The records written node after node or case after case; case 2 has no record of node 3, case 4 none of node 6,
// which the print switch tells. Read ahead from case 1, a node-major file's cases come in one batch, a case-major
// file's one by one (read case by case, it is read in its order already); every node of every case gives the
// field, a missing one fails where it is needed, and the listing says nothing of a case before it comes, then
// what a read of it says.
class CasesReadAhead : public testing::TestWithParam<bool> {};

TEST_P(CasesReadAhead, GiveTheFieldAndSayACasesMissingRecordWhenItComes) {
  const bool by_node = GetParam();
  AppRun app;
  const auto missing = [](int k, int r) { return (r == 2 && k == 3) || (r == 4 && k == 6); };
  five_cases(by_node, missing);
  I4 ierr = 0;
  const std::vector<I4> nodes{1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<transfer::BasicCase> cases{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
  for (int r = 1; r <= 5; ++r) {
    SCOPED_TRACE("case " + std::to_string(r));
    app.lines();
    transfer::prefetch_case(1, r, {}, 0, 0, nodes, std::span(cases).subspan(static_cast<std::size_t>(r)));
    const std::size_t batch = transfer::detail::search_state().case_values.ahead.rows.size();
    if (r == 1) {
      EXPECT_EQ(batch, by_node ? 5u : 1u);
    }
    std::vector<std::string> said;
    if (r == 2) said = {"     Record does not exist. IDGR:RVNODDIS NREF:   2 IREF:       2       3"};
    if (r == 4) said = {"     Record does not exist. IDGR:RVNODDIS NREF:   2 IREF:       4       6"};
    EXPECT_EQ(app.lines(), said);
    for (int k = 1; k <= 8; ++k) {
      std::array<float, 8> w{};
      w[static_cast<std::size_t>(k - 1)] = 1;
      const I4 rec = coupled(w, 6, kIdentity);
      std::array<float, 12> v{};
      I4 ndofg = 0, ndof = 0, mask = 0;
      transfer::KDGDIS(settings(), rec, r, {}, 0, 0, 12, v, ndofg, ndof, mask, ierr);
      EXPECT_EQ(ierr, missing(k, r) ? -1 : 0) << "node " << k;
      for (int c = 0; c < 6 && ierr == 0; ++c) {
        EXPECT_EQ(v[static_cast<std::size_t>(c)], case_field(k, r, c)) << "node " << k;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, CasesReadAhead, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "node_major" : "case_major"; });

// The five cases written node after node, read as the transfer reads them, case after case until the first that
// fails: read ahead together (each case with the cases after it), or each case alone, the same lines, statuses and
// values. A read that fails in the batch leaves nothing behind (case 4's record of node 6, its place beyond the
// file's end: the reads of every other case give their records, and case 4 reads it afresh when it comes); a case
// asked with another complex flag than the batch read it with is read afresh (real records read as complex are too
// short).
struct FailingBatch {
  const char* id;
  std::array<int, 2> beyond, missing;  // (case, node), or none
  int complex_case;                    // asked as complex, read ahead as real (0: none)
  int stop;                            // the case where the run stops
};
void PrintTo(const FailingBatch& f, std::ostream* os) { *os << f.id; }

const FailingBatch kFailingBatches[] = {
    {"record_beyond_the_end", {4, 6}, {0, 0}, 0, 4},
    {"a_missing_record_before_it", {4, 6}, {2, 7}, 0, 2},
    {"a_case_asked_complex", {0, 0}, {0, 0}, 3, 3},
};

class CasesReadAheadFailing : public testing::TestWithParam<FailingBatch> {};

TEST_P(CasesReadAheadFailing, SayWhatReadingEachCaseAloneSays) {
  const FailingBatch& f = GetParam();
  AppRun app;
  five_cases(true, [&](int k, int r) { return r == f.missing[0] && k == f.missing[1]; }, f.beyond);
  const std::vector<I4> nodes{1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<transfer::BasicCase> cases{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
  const std::vector<I4> recs = on_each_node();
  struct Node {
    I4 ierr = 0;
    std::array<float, 12> v{};
    bool operator==(const Node&) const = default;
  };
  struct Case {
    std::vector<std::string> said;
    std::vector<Node> nodes;
    bool operator==(const Case&) const = default;
  };
  const auto run = [&](bool ahead) {
    std::vector<Case> out;
    for (int r = 1; r <= 5; ++r) {
      const I4 icplx = r == f.complex_case ? 1 : 0;
      const std::size_t next = ahead ? static_cast<std::size_t>(r) : cases.size();
      transfer::prefetch_case(1, r, {}, 0, icplx, nodes, std::span(cases).subspan(next));
      if (ahead && r == 1) {
        // Every other case's values are held whole: a place beyond the file's end comes after every other in the
        // order of the reads, so the failure that leaves the data handling system's error flag set fails no read.
        const transfer::detail::CaseBatch& batch = transfer::detail::search_state().case_values.ahead;
        EXPECT_EQ(batch.rows.size(), 5u);
        for (std::size_t row = 0; row < batch.rows.size(); ++row) {
          const int c = static_cast<int>(row + 1);
          const bool fails = c == f.beyond[0] || c == f.missing[0];
          EXPECT_EQ(!batch.parts.front().whole(row), fails) << "case " << c;
          for (const I4 node : nodes) {
            if (!fails) {
              EXPECT_TRUE(batch.find(row, node)) << "case " << c << " node " << node;
            }
          }
        }
      }
      Case c;
      for (const I4 rec : recs) {
        Node n;
        I4 ndofg = 0, ndof = 0, mask = 0;
        transfer::KDGDIS(settings(), rec, r, {}, 0, icplx, 12, n.v, ndofg, ndof, mask, n.ierr);
        c.nodes.push_back(n);
        if (n.ierr != 0) break;
      }
      c.said = app.lines();
      out.push_back(c);
      if (c.nodes.back().ierr != 0) break;
    }
    // The run's failure is forgotten before the next run: the data handling system's error flag and the values read.
    dhs::dhscom().IERR = 0;
    transfer::detail::search_state().case_values = {};
    return out;
  };
  app.lines();
  const std::vector<Case> alone = run(false), ahead = run(true);
  ASSERT_EQ(alone.size(), static_cast<std::size_t>(f.stop));
  for (std::size_t r = 0; r < alone.size(); ++r) {
    SCOPED_TRACE("case " + std::to_string(r + 1));
    EXPECT_EQ(ahead[r].said, alone[r].said);
    EXPECT_TRUE(ahead[r].nodes == alone[r].nodes);
    if (r + 1 < alone.size()) {
      for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(alone[r].nodes[k].v[0], case_field(int(k + 1), int(r + 1), 0));
    }
  }
  if (f.stop == 4) {
    // The record read afresh: the data handling system's box and the record library's line of a failed read.
    const std::vector<std::string>& said = alone.back().said;
    EXPECT_NE(std::find(said.begin(), said.end(), "     Error reading from results file."), said.end());
    // The read where the node is needed fails on its own, not on the flag the read before it left.
    EXPECT_EQ(std::find(said.begin(), said.end(), "     Error reading from pointer table."), said.end());
    EXPECT_EQ(alone.back().nodes.size(), 6u);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CasesReadAheadFailing, testing::ValuesIn(kFailingBatches),
                         [](const testing::TestParamInfo<FailingBatch>& info) { return std::string(info.param.id); });

/// Values that the sums must carry as they come: NaN, infinite, huge, tiny, signed zeros.
const float kSpecials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::denorm_min(), 0.0f, -0.0f, 1e-30f, -3e30f};

/// The same words, NaN for NaN (a NaN's sign is the compiler's choice of a commutative add's operand order,
/// and no output carries it).
void expect_words(const std::array<float, 12>& got, const std::array<float, 12>& want) {
  for (std::size_t k = 0; k < 12; ++k)
    if (!(std::isnan(got[k]) && std::isnan(want[k]))) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(got[k]), std::bit_cast<std::uint32_t>(want[k])) << "word " << k;
    }
}

// KDCDIS's weight blocks against the sums written out here: each value takes the terms W(j, k) U(k) of its
// component j in the order of the nodes and of k, from 0, over at most IMA components of the global DOFs;
// blocks of 3 and 6, real and complex cases, every count of global DOFs, weights and values random,
// special or cancelling; the node values come from the case's table. A value array shorter than the sums
// reach takes those that fall into it.
TEST(NodeDisplacements, WeightSumsTakeTheirTermsInOrder) {
  AppRun app;
  std::mt19937_64 rng(5);
  auto value = [&] {
    const auto pick = rng() % 8;
    if (pick == 0) return kSpecials[rng() % std::size(kSpecials)];
    if (pick == 1) return std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    return std::uniform_real_distribution<float>(-2, 2)(rng);
  };
  auto& state = transfer::detail::search_state();
  for (int round = 0; round < 400; ++round) {
    const I4 ima = round % 2 ? 6 : 3, icplx = (round / 2) % 2, ndof = (round / 4) % 2 ? 6 : 3, nn = 1 + round % 27;
    state.case_values = {};
    transfer::start_case(1, 4, {}, 0);
    std::vector<I4> nodes;
    std::map<I4, transfer::detail::NodeValues> first;  // a repeated node keeps its first values
    std::vector<float> ws(static_cast<std::size_t>(nn)), wm(static_cast<std::size_t>(ima * ima * nn));
    for (float& w : wm) w = value();
    for (I4 l = 0; l < nn; ++l) {
      transfer::detail::NodeValues v;
      v.ndofg = static_cast<I4>(rng() % 8);  // 0 to 7 global DOFs
      for (float& u : v.U) u = value();
      nodes.push_back(10 + static_cast<I4>(rng() % 40));
      state.case_values.nodes.insert(nodes.back(), v);
      first.emplace(nodes.back(), v);
    }
    const float before = value();  // the words past the sums stay
    std::array<float, 12> want{};
    want.fill(before);
    const std::size_t parts = icplx == 1 ? 2 : 1;
    std::fill_n(want.begin(), 6 * parts, 0.0f);
    I4 want_ndofg = 0;
    for (I4 l = 0; l < nn; ++l) {
      const transfer::detail::NodeValues& v = first.at(nodes[static_cast<std::size_t>(l)]);
      want_ndofg = v.ndofg;
      const I4 kn = std::min(v.ndofg, ima), jn = std::min(std::min(v.ndofg, ndof), ima);
      for (I4 k = 0; k < kn; ++k)
        for (std::size_t part = 0; part < parts; ++part)
          for (I4 j = 0; j < jn; ++j)
            want[part * static_cast<std::size_t>(ndof) + static_cast<std::size_t>(j)] +=
                wm[static_cast<std::size_t>(ima * ima * l + ima * k + j)] * v.U[parts * static_cast<std::size_t>(k) + part];
    }
    std::array<float, 12> got{};
    got.fill(before);
    I4 ndofg = 0, ierr = 9;
    transfer::KDCDIS(nn, nodes, ws, wm, ima, 4, {}, 0, icplx, ndof, 12, got, ndofg, ierr);
    SCOPED_TRACE("round " + std::to_string(round));
    expect_words(got, want);
    EXPECT_EQ(ndofg, want_ndofg);
    EXPECT_EQ(ierr, 0);
    // A value array of 7 words takes the sums that fall into it, the others dropped: nothing written past it.
    std::array<float, 12> shorter{};
    shorter.fill(before);
    ndofg = 0, ierr = 9;
    transfer::KDCDIS(nn, nodes, ws, wm, ima, 4, {}, 0, icplx, ndof, 12, std::span(shorter).first(7), ndofg, ierr);
    for (std::size_t k = 7; k < 12; ++k)
      EXPECT_EQ(std::bit_cast<std::uint32_t>(shorter[k]), std::bit_cast<std::uint32_t>(before)) << "word " << k;
    std::copy_n(want.begin() + 7, 5, shorter.begin() + 7);
    expect_words(shorter, want);
    EXPECT_EQ(ndofg, want_ndofg);
    EXPECT_EQ(ierr, 0);
  }
  state.case_values = {};
  EXPECT_TRUE(app.lines().empty());
}

// KDGDIS's turn into the local axes against the matrix product written out here: each component the sum
// from 0 of the row's terms in the order of the columns, the fourth included; rotations with minus the
// matrix when its block is a mirror. Random transformations with special entries, real and complex cases,
// 3 and 6 DOFs, on the weighted sum of three nodes' values from the model's records.
TEST(NodeDisplacements, TurnIntoTheNodesAxesIsTheMatrixProduct) {
  AppRun app;
  model();
  std::mt19937_64 rng(11);
  auto entry = [&] {
    const auto pick = rng() % 6;
    if (pick == 0) return kSpecials[rng() % std::size(kSpecials)];
    return std::uniform_real_distribution<float>(-2, 2)(rng);
  };
  setup::kdparm().MIX_DOFS = true;  // 3-DOF nodes on the 6-DOF global nodes
  auto& state = transfer::detail::search_state();
  for (int round = 0; round < 60; ++round) {
    std::array<float, 16> T{};
    for (float& t : T) t = entry();
    const I4 ndof = round % 2 ? 6 : 3, icplx = (round / 2) % 2;
    const I4 rec = coupled({0, 0.5f, 0, 0.25f, 0.25f, 0, 0, 0}, ndof, T);
    // The weighted sum in the global axes, node after node.
    std::array<float, 12> sum{};
    for (const auto& [k, w] : {std::pair{2, 0.5f}, std::pair{4, 0.25f}, std::pair{5, 0.25f}})
      for (int c = 0; c < ndof; ++c) {
        const std::size_t at = static_cast<std::size_t>(c);
        if (icplx == 0) {
          sum[at] += w * float(real1(k, c));
        } else {
          sum[at] += w * float(complex2(k, c).real());
          sum[static_cast<std::size_t>(ndof) + at] += w * float(complex2(k, c).imag());
        }
      }
    std::array<float, 9> block{}, work{};
    std::array<I4, 3> pivots{};
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) block[static_cast<std::size_t>(3 * c + r)] = T[static_cast<std::size_t>(4 * c + r)];
    float det = 0;
    iftoolkit::MTXDET(block, 3, work, pivots, det);
    std::array<float, 16> R = T;
    if (det < 0)
      for (float& v : R) v = -v;
    std::array<float, 12> want = sum;
    auto turn = [&](const std::array<float, 16>& M, std::size_t at) {
      for (std::size_t i = 0; i < 3; ++i) {
        float v = 0.0f;
        v += M[i] * sum[at];
        v += M[4 + i] * sum[at + 1];
        v += M[8 + i] * sum[at + 2];
        v += M[12 + i] * 0.0f;
        want[at + i] = v;
      }
    };
    turn(T, 0);
    if (ndof == 6) turn(R, 3);
    if (icplx == 1) {
      turn(T, static_cast<std::size_t>(ndof));
      if (ndof == 6) turn(R, 9);
    }
    state.case_values = {};
    transfer::start_case(1, icplx ? 2 : 1, {}, 0);
    std::array<float, 12> got{};
    I4 ndofg = 0, nd = 0, mask = 0, ierr = 9;
    transfer::KDGDIS(settings(), rec, icplx ? 2 : 1, {}, 0, icplx, 12, got, ndofg, nd, mask, ierr);
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_EQ(ierr, 0);
    expect_words(got, want);
  }
  state.case_values = {};
}

// Values by node number: a dense index up to a bound that follows what is held, a hash beyond it; the
// first values stored for a node stay. Random numbers (near, far, negative) against a map.
TEST(SearchState, NumberTablesKeepEveryNodeInsideAndOutsideTheirIndex) {
  transfer::detail::NodeTable t;
  t.reserve(100, 10);
  transfer::detail::NodeValues a, b;
  a.ndofg = 3;
  b.ndofg = 6;
  for (const I4 node : {0, 5, 100, 101, -3, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(node);
    EXPECT_EQ(t.find(node), nullptr);
    t.insert(node, a);
    t.insert(node, b);
    ASSERT_NE(t.find(node), nullptr);
    EXPECT_EQ(t.find(node)->ndofg, 3);
  }
  EXPECT_EQ(t.find(6), nullptr);
  transfer::detail::NodeTable far;
  far.reserve(INT32_MAX, 2);  // far beyond what it holds: no index of that size
  far.insert(INT32_MAX - 1, b);
  EXPECT_EQ(far.find(INT32_MAX - 1)->ndofg, 6);

  transfer::detail::KnownNodes known;
  std::map<std::pair<I4, I4>, float> want;
  std::uint32_t r = 12345;
  auto next = [&] { return r = r * 1664525u + 1013904223u; };
  for (int k = 0; k < 20000; ++k) {
    const std::uint32_t kind = next() % 8;
    const I4 se = static_cast<I4>(next() % 3) - 1;
    const I4 node = kind < 5 ? static_cast<I4>(k + next() % 64) : kind == 5 ? -static_cast<I4>(next() % 1000)
                                                                            : static_cast<I4>(next());
    transfer::detail::KnownNode& n = known.at(se, node);
    if (!n.known) n.known = true, n.x[0] = float(k), want[{se, node}] = float(k);
  }
  EXPECT_EQ(known.size(), want.size());
  for (const auto& [key, x] : want) ASSERT_EQ(known.at(key.first, key.second).x[0], x) << key.first << " " << key.second;
  EXPECT_EQ(known.size(), want.size());
}

TEST(MatchingReport, TablesLineForLine) {
  AppRun app;
  I4 t = 0;
  const I4 nod = setup_test::field("LGC.NOD", t), dof = setup_test::field("LGC.DOF", t), gel = setup_test::field("LGC.GEL", t);
  struct Row { std::array<I4, 3> nod; std::array<I4, 2> dof; std::array<I4, 4> gel; };
  for (const Row& r : {Row{{1, 1, 12}, {6, 111111}, {1, 1001, 1, 21}}, Row{{1, 1, 11}, {3, 11}, {-1, 0, 0, 0}},
                       Row{{1, 1, 10}, {3, 111}, {2, 7, 7, 24}}}) {
    I4 rec = -1, s = 0, n = 3;
    ds::DSRECN(t, rec, s);
    std::array<I4, 3> a = r.nod;
    std::array<I4, 2> b = r.dof;
    std::array<I4, 4> c = r.gel;
    ds::DSXIA1(ds::JPUT, t, rec, nod, a, 3, n);
    n = 2;
    ds::DSXIA1(ds::JPUT, t, rec, dof, b, 2, n);
    n = 4;
    ds::DSXIA1(ds::JPUT, t, rec, gel, c, 4, n);
  }
  setup::kdparm().CONT_SEARCH = false;
  app.lines();
  I4 ierr = 9;
  transfer::KDREP(settings(), 6, ierr);
  ASSERT_EQ(ierr, 0);
  const std::string b7(7, ' ');
  const std::vector<std::string> want = {
      b7 + "+-----------------------------------------------+",
      b7 + "| Matched coupling-nodes                        |",
      b7 + "+-----------------------------------------------+",
      "",
      "",
      b7 + "Submodel Superelement Type     1, Index   1:",
      b7 + "--------------------------------------------",
      "",
      b7 + "Ext.Node     ---->   Global    Element  Element  Node to Elem.",
      b7 + "      NDOF DOF-Mask  File Ref. Number   Type     Approx. Dist.",
      "",
      "           10  3     111       2           7    FQUS",
      "           12  6  111111       1        1001    LHEX",
      "",
      b7 + "+-----------------------------------------------+",
      b7 + "| Non-matched coupling-nodes                    |",
      b7 + "+-----------------------------------------------+",
      "",
      "",
      b7 + "Submodel Superelement Type     1, Index   1:",
      b7 + "--------------------------------------------",
      "",
      b7 + "External Node Number",
      b7 + "      NDOF DOF-Mask",
      "",
      "           11  3     011",
  };
  EXPECT_EQ(app.lines(), want);
}

// The search state: a case's displacements are kept by superelement, case and the combination's words
// (not by where the caller keeps them); reset() forgets everything, reset_indexes() only the indexes.
TEST(SearchState, CaseKeyAndResets) {
  transfer::detail::SearchState& state = transfer::detail::search_state();
  auto keeps_values = [&] { return state.case_values.nodes.find(7) != nullptr; };
  std::vector<float> comb{1.0f, 2.0f, 0.0f, 2.0f, 0.5f, 0.0f};
  transfer::start_case(3, 9, comb, 2);
  state.case_values.nodes.insert(7, {});
  const std::vector<float> copy = comb;
  transfer::start_case(3, 9, copy, 2);  // the same combination elsewhere
  EXPECT_TRUE(keeps_values());
  transfer::start_case(3, 9, comb, 1);  // its first basic case alone
  EXPECT_FALSE(keeps_values());
  state.case_values.nodes.insert(7, {});
  comb[4] = 0.25f;                      // the same buffer, another factor
  transfer::start_case(3, 9, comb, 2);
  EXPECT_FALSE(keeps_values());
  state.case_values.nodes.insert(7, {});
  transfer::start_case(4, 9, comb, 2);  // another superelement
  EXPECT_FALSE(keeps_values());

  state.case_values.nodes.insert(7, {});
  state.known_nodes.at(4, 7).known = true;
  state.known_boxes[transfer::detail::pair_key(4, 8)].state = transfer::detail::KnownBox::kDropped;
  state.walk_index.built = state.node_index.built = true;
  state.condensations.at(transfer::detail::pair_key(4, 8)).held = true;
  state.KDBBOX[0] = 5;
  state.grid.built = true;
  state.counts.nodes = 3;
  state.reset_indexes();  // a new matching
  EXPECT_TRUE(state.known_boxes.empty());
  EXPECT_FALSE(state.walk_index.built || state.node_index.built);
  EXPECT_FALSE(state.condensations.at(transfer::detail::pair_key(4, 8)).held);
  EXPECT_EQ(state.known_nodes.size(), 1u);
  EXPECT_TRUE(keeps_values());
  EXPECT_EQ(state.KDBBOX[0], 5);  // the box, the grid and the counts belong to the run
  EXPECT_TRUE(state.grid.built);
  EXPECT_EQ(state.counts.nodes, 3u);
  state.reset();
  EXPECT_TRUE(state.known_nodes.empty());
  EXPECT_FALSE(keeps_values());
  EXPECT_EQ(state.KDBBOX[0], 0);
  EXPECT_FALSE(state.grid.built);
  EXPECT_EQ(state.counts.nodes, 0u);
}

}  // namespace

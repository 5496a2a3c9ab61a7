// The displacements of coupled nodes that lie in two global superelements, numbered alternately, read ahead one
// superelement after another: every value what the node-by-node reading gives and what the field gives, basic cases
// and combinations, no result set selected for a node whose values are held, and a missing record said where reading
// each case alone says it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <climits>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "displacement_fixture.hpp"
#include "search_fixture.hpp"
#include "transfer/displacements.hpp"
#include "transfer/search_state.hpp"
#include "transfer/transfer.hpp"

namespace {

using namespace transfer_test;
using setup_test::AppRun;

/// Node K's component C of basic case R in superelement S (1 or 2): a linear field of all four.
float field(int s, int k, int r, int c) { return case_field(k, r, c) + 100.0f * float(s); }

/// The combination (case 6) of the five basic cases: its words and its value at (S, K, C), summed as GRESCB sums.
const std::vector<float> kCombination{3, 0.5f, 0, 1, 2, 0, 5, -1, 0, 2, 0.25f, 0, 4, 1.5f, 0};
float combined(int s, int k, int c) {
  float sum = 0;
  for (std::size_t j = 0; j < kCombination.size(); j += 3) sum += kCombination[j + 1] * field(s, k, int(kCombination[j]), c);
  return sum;
}

/// R1.VIN of two result sets, 1 and 2, each a hexahedron of eight nodes and five basic cases of six components
/// written node after node (the values field(s, k, r, c)), without the record of MISSING (superelement, case, node);
/// then the global set-up, and the print switch 1.
void two_superelements(std::array<int, 3> missing = {0, 0, 0}) {
  global_sets(2, [&](int s) {
    for (int r = 2; r <= 5; ++r) put("RDRESREF", F{6, float(r), 1, float(r), 0, 0});
    put("RDNODRES", F{9, 1, 6, 1, 2, 3, 4, 5, 6});
    I4 ierr = 0;
    ifrecords::PTAB73("RVNODDIS", std::array<I4, 3>{5, 8, 0}, 2, ierr);
    for (int k = 1; k <= 8; ++k)
      for (int r = 1; r <= 5; ++r) {
        if (missing == std::array<int, 3>{s, r, k}) continue;
        F rec{11, float(r), float(k), 1, 0};
        for (int c = 0; c < 6; ++c) rec.push_back(field(s, k, r, c));
        put("RVNODDIS", rec);
      }
  });
  ifrecords::rfil73().print_switch = 1;
}

/// A coupled node of 6 DOFs in global superelement S with weights W on the hexahedron's nodes.
I4 coupled_in(I4 s, const std::array<float, 8>& w) {
  const I4 rec = coupled(w, 6, kIdentity);
  I4 t = 0, n = 4;
  const I4 gel = setup_test::field("LGC.GEL", t);
  std::array<I4, 4> g{s, 1001, 1, 21};
  ds::DSXIA1(ds::JPUT, t, rec, gel, g, 4, n);
  return rec;
}

/// A case as the transfer takes it: its number, and its combination's words (none for a basic case).
struct Case {
  I4 ires;
  std::vector<float> comb;
};

/// What the transfer gives a node in a case: its status and values.
struct Outcome {
  I4 ierr = 0;
  std::array<float, 12> v{};
  bool operator==(const Outcome&) const = default;
};

/// What a run gives: per case the nodes' outcomes up to the first that fails, the lines said, and the result sets
/// selected in the nodes' loop.
struct Transfer {
  std::vector<std::vector<Outcome>> nodes;
  std::vector<std::vector<std::string>> said;
  std::vector<int> selections;
};

/// The coupled nodes of alternating(): their records, superelements and weighed global nodes.
struct Coupled {
  std::vector<I4> recs, sups;
  std::vector<std::vector<I4>> weighed;
};

/// The transfer of CASES at the coupled nodes N as KDFTCH takes them: with AHEAD each case read ahead for both
/// superelements (with the cases after it where TOGETHER), then node after node, a node's result set selected unless
/// the values of its weighed nodes are held; else node after node alone, each node's set selected.
Transfer transfer_cases(AppRun& app, const std::vector<Case>& cases, const Coupled& N, bool ahead, bool together) {
  const std::vector<I4>& recs = N.recs;
  const std::vector<I4>& sups = N.sups;
  transfer::detail::search_state().case_values = {};
  const std::vector<transfer::GlobalNodes> parts{{1, {1, 2, 3, 4, 5, 6, 7, 8}}, {2, {1, 2, 3, 4, 5, 6, 7, 8}}};
  I4 selected = INT32_MIN;
  int selections = 0;
  const auto select = [&](I4 s) {
    if (s == selected) return true;
    I4 r = s, e = 0;
    ifrecords::CSEL73(r, e);
    selected = e == 0 ? s : INT32_MIN;
    ++selections;
    return e == 0;
  };
  std::vector<transfer::BasicCase> basics;
  for (const Case& c : cases)
    if (c.comb.empty()) basics.push_back({c.ires, 0});
  std::vector<transfer::CoupledNode> kept(recs.size());
  Transfer run;
  app.lines();
  for (std::size_t at = 0, basic = 0; at < cases.size(); ++at) {
    const Case& c = cases[at];
    const I4 ncomb = static_cast<I4>(c.comb.size() / 3);
    if (c.comb.empty()) ++basic;
    const transfer::NextCombination next_combined = [&, at](std::size_t i, transfer::CombinedCase& n) {
      std::size_t seen = 0;
      for (std::size_t k = at + 1; k < cases.size(); ++k)
        if (!cases[k].comb.empty() && seen++ == i) return n.ires = cases[k].ires, n.icplx = 0, n.comb = cases[k].comb, true;
      return false;
    };
    if (ahead)
      transfer::prefetch_case(parts, select, c.ires, c.comb, ncomb, 0,
                              together ? std::span(basics).subspan(basic) : std::span<const transfer::BasicCase>{},
                              together ? next_combined : transfer::NextCombination{});
    selections = 0;
    std::vector<Outcome> outcomes;
    for (std::size_t k = 0; k < recs.size(); ++k) {
      transfer::start_case(sups[k], c.ires, c.comb, ncomb);
      if (sups[k] != selected && !(ahead && transfer::case_holds(N.weighed[k]))) select(sups[k]);
      Outcome o;
      I4 ndofg = 0, ndof = 0, mask = 0;
      const std::span<const float> words = transfer::detail::search_state().case_values.combination;
      transfer::KDGDIS(settings(), recs[k], c.ires, words, ncomb, 0, 12, o.v, ndofg, ndof, mask, o.ierr, kept[k]);
      outcomes.push_back(o);
      if (o.ierr != 0) break;
    }
    run.nodes.push_back(outcomes);
    // The lines said, but those of each selection (the print switch's trace of the groups restored): the reads
    // ahead select each set once per batch, where reading node by node selects it at each change.
    std::vector<std::string> said = app.lines();
    std::erase_if(said, [](const std::string& l) { return l.starts_with("     Pointer table header "); });
    run.said.push_back(said);
    run.selections.push_back(selections);
    if (outcomes.back().ierr != 0) break;
  }
  dhs::dhscom().IERR = 0;
  return run;
}

/// Sixteen coupled nodes numbered alternately in superelements 1 and 2, node I between the hexahedron's nodes I / 2 + 1
/// and the next (weights 0.75 and 0.25).
Coupled alternating() {
  Coupled n;
  for (int i = 0; i < 16; ++i) {
    std::array<float, 8> w{};
    w[static_cast<std::size_t>(i / 2)] = 0.75f;
    w[static_cast<std::size_t>((i / 2 + 1) % 8)] = 0.25f;
    n.sups.push_back(1 + i % 2);
    n.recs.push_back(coupled_in(n.sups.back(), w));
    n.weighed.push_back({i / 2 + 1, (i / 2 + 1) % 8 + 1});
  }
  return n;
}

// Five basic cases and a combination of them, read ahead for both superelements together or case by case, give every
// node what reading node by node gives, and the field; no result set is selected for a node whose values are held.
TEST(SuperelementsReadAhead, GiveWhatReadingNodeByNodeGivesAndSelectNoSetForHeldValues) {
  AppRun app;
  two_superelements();
  const Coupled coupled_nodes = alternating();
  const std::vector<I4>& recs = coupled_nodes.recs;
  const std::vector<I4>& sups = coupled_nodes.sups;
  const std::vector<Case> cases{{1, {}}, {2, {}}, {6, kCombination}, {3, {}}, {4, {}}, {5, {}}, {7, kCombination}};
  const Transfer alone = transfer_cases(app, cases, coupled_nodes, false, false);
  ASSERT_EQ(alone.nodes.size(), cases.size());
  for (std::size_t at = 0; at < cases.size(); ++at) {
    SCOPED_TRACE("case " + std::to_string(cases[at].ires));
    ASSERT_EQ(alone.nodes[at].size(), recs.size());
    for (std::size_t k = 0; k < recs.size(); ++k) {
      const int s = sups[k], a = int(k / 2) + 1, b = a % 8 + 1;
      for (int c = 0; c < 6; ++c) {
        const float want = cases[at].comb.empty()
                               ? 0.75f * field(s, a, cases[at].ires, c) + 0.25f * field(s, b, cases[at].ires, c)
                               : 0.75f * combined(s, a, c) + 0.25f * combined(s, b, c);
        EXPECT_NEAR(alone.nodes[at][k].v[static_cast<std::size_t>(c)], want, 2e-4 * std::max(1.0f, std::fabs(want)))
            << "node " << k + 1 << " component " << c;
      }
    }
  }
  for (const bool together : {false, true}) {
    SCOPED_TRACE(together ? "together" : "case by case");
    const Transfer ahead = transfer_cases(app, cases, coupled_nodes, true, together);
    EXPECT_EQ(ahead.nodes, alone.nodes);
    EXPECT_EQ(ahead.said, alone.said);
    EXPECT_EQ(ahead.selections, (std::vector<int>{0, 0, 0, 0, 0, 0, 0}));
  }
}

// A record missing in superelement 2 (case 3, node 4): the transfer stops at the first node that needs it, with the
// status and values of the node-by-node reading; read ahead together, what the failing read says is said when the
// case comes, as reading each case alone says it.
TEST(SuperelementsReadAhead, AMissingRecordIsSaidAsReadingEachCaseAloneSaysIt) {
  AppRun app;
  two_superelements({2, 3, 4});
  const Coupled coupled_nodes = alternating();
  const std::vector<Case> cases{{1, {}}, {2, {}}, {3, {}}, {4, {}}, {5, {}}};
  const Transfer alone = transfer_cases(app, cases, coupled_nodes, false, false);
  ASSERT_EQ(alone.nodes.size(), 3u);
  // Node 4 of superelement 2 is the first weighed node of coupled nodes 6 (0.25) and 8 (0.75).
  ASSERT_EQ(alone.nodes[2].size(), 6u);
  EXPECT_EQ(alone.nodes[2].back().ierr, -1);
  const Transfer each = transfer_cases(app, cases, coupled_nodes, true, false), together = transfer_cases(app, cases, coupled_nodes, true, true);
  EXPECT_EQ(each.nodes, alone.nodes);
  EXPECT_EQ(together.nodes, alone.nodes);
  EXPECT_EQ(together.said, each.said);
  const auto says = [](const std::vector<std::string>& lines, const std::string& text) {
    return std::ranges::count(lines, text);
  };
  const std::string missing = "     Record does not exist. IDGR:RVNODDIS NREF:   2 IREF:       3       4";
  EXPECT_EQ(says(alone.said[2], missing), 1);
  EXPECT_EQ(says(together.said[2], missing), 2);  // read again when the case comes, and where the node needs it
  for (const std::string& line : alone.said[2])
    if (line.find("ERROR") != std::string::npos) {
      EXPECT_EQ(says(together.said[2], line), 1) << line;
    }
  EXPECT_EQ(together.said[0], std::vector<std::string>{});
  EXPECT_EQ(together.said[1], std::vector<std::string>{});
}

}  // namespace

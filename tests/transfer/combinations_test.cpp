// Combinations read ahead, alone and together, against GRESCB forming each node's record by itself: the values to
// the bit, the statuses and the lines said, whatever order the file holds the basic cases' records in, and a failed
// read ahead that leaves the error flag as it found it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <new>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "dhs/dhs.hpp"
#include "displacement_fixture.hpp"
#include "iftoolkit/lookups.hpp"
#include "transfer/displacements.hpp"
#include "transfer/search_state.hpp"
#include "transfer/transfer.hpp"

// The bytes this test program holds from the free store: each block carries its size before it, so that a pass's
// memory is measured as it is allocated, whatever holds it.
namespace {
struct HeapBytes {
  std::size_t live = 0, peak = 0;
};
HeapBytes heap;
constexpr std::size_t kHeader = alignof(std::max_align_t);
void* counted(std::size_t n) {
  void* p = std::malloc(n + kHeader);
  if (p == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = n;
  heap.live += n;
  heap.peak = std::max(heap.peak, heap.live);
  return static_cast<char*>(p) + kHeader;
}
void uncounted(void* p) noexcept {
  if (p == nullptr) return;
  char* block = static_cast<char*>(p) - kHeader;
  heap.live -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}
}  // namespace

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return counted(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { uncounted(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { uncounted(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { uncounted(p); }

namespace {

using namespace transfer_test;
using setup_test::AppRun;

// A combination of the five cases whose record of node 6 in case 4 lies beyond the file's end: what GRESCB says of
// that node is said when the case starts, and the data handling system's error flag is left as it was found, so
// that the other nodes' values come (and the new file takes them), and node 6 stops where it is needed with the
// failed read of its record, not with a pointer table that cannot be read.
class CombinationReadAheadFailing : public testing::TestWithParam<bool> {};

TEST_P(CombinationReadAheadFailing, LeavesTheErrorFlagAndNodeSixFailsOnItsOwnRead) {
  AppRun app;
  five_cases(GetParam(), [](int, int) { return false; }, {4, 6});
  const std::vector<I4> nodes{1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<float> comb{1, 1, 0, 2, 0.5f, 0, 3, -1, 0, 4, 2, 0, 5, 0.25f, 0};
  app.lines();
  transfer::prefetch_case(1, 6, comb, 5, 0, nodes);
  const std::vector<std::string> said = app.lines();
  EXPECT_NE(std::find(said.begin(), said.end(), "     Error reading from results file."), said.end());
  EXPECT_EQ(dhs::dhscom().IERR, 0);
  // The other nodes' values were formed from the read ahead: each read left the error flag as it found it, so that
  // the description read for the first node's values after the failing read was read.
  const transfer::detail::CaseValues& held = transfer::detail::search_state().case_values;
  ASSERT_GE(held.row, 0);
  for (const I4 node : nodes)
    EXPECT_EQ(static_cast<bool>(held.combined.find(static_cast<std::size_t>(held.row), node)), node != 6) << "node " << node;
  const std::vector<I4> recs = on_each_node();
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE("node " + std::to_string(k));
    std::array<float, 12> v{};
    I4 ndofg = 0, ndof = 0, mask = 0, ierr = 0;
    transfer::KDGDIS(settings(), recs[static_cast<std::size_t>(k - 1)], 6, comb, 5, 0, 12, v, ndofg, ndof, mask, ierr);
    const std::vector<std::string> lines = app.lines();
    EXPECT_EQ(ierr, k == 6 ? -1 : 0);
    if (k != 6) {
      float sum = 0;  // the combination's sum, in its order
      for (int r = 1; r <= 5; ++r) sum += comb[static_cast<std::size_t>(3 * r - 2)] * case_field(k, r, 0);
      EXPECT_EQ(v[0], sum);
      continue;
    }
    EXPECT_NE(std::find(lines.begin(), lines.end(), "     Error reading from results file."), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "     Error reading from pointer table."), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "       Node:      6"), lines.end());
  }
  dhs::dhscom().IERR = 0;
}

INSTANTIATE_TEST_SUITE_P(Orders, CombinationReadAheadFailing, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "node_major" : "case_major"; });

struct CombinationOrder {
  const char* id;
  bool by_node, down, cases_down;
};
void PrintTo(const CombinationOrder& o, std::ostream* os) { *os << o.id; }

/// R1.VIN of six cases of the hexahedron's nodes (cases 2 and 5 complex), each value random, of many magnitudes,
/// written case after case (nodes up or down, or the cases down) or node after node as O says; node 3 has no record
/// of case 6, node 6's record of case 4 names another description, node 5's record of case 3 is in its own axes (word
/// 5 = 1, which GRESCB does not combine with the global axes of its other cases). Result set 1 selected, the print
/// switch 1.
void six_cases(const CombinationOrder& o) {
  const auto complex_case = [](int r) { return r == 2 || r == 5; };
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> mantissa(-1, 1);
  std::uniform_int_distribution<int> exponent(-12, 12);
  std::map<std::tuple<int, int, int>, float> value;  // (node, case, word from 6)
  for (int k = 1; k <= 8; ++k)
    for (int r = 1; r <= 6; ++r)
      for (int w = 0; w < 12; ++w) value[{k, r, w}] = std::ldexp(mantissa(rng), exponent(rng));
  std::vector<std::array<double, 3>> corners;
  std::vector<Element> elements{hexahedron(corners, X0, Y0, 0, 10)};
  global_model(corners, elements, [&] {
    for (int r = 2; r <= 6; ++r) put("RDRESREF", F{6, float(r), 1, float(r), 0, complex_case(r) ? 1.0f : 0.0f});
    put("RDNODRES", F{9, 1, 6, 1, 2, 3, 4, 5, 6});
    I4 ierr = 0;
    ifrecords::PTAB73("RVNODDIS", std::array<I4, 3>{6, 8, 0}, 2, ierr);
    for (int a = 1; a <= (o.by_node ? 8 : 6); ++a)
      for (int b = 1; b <= (o.by_node ? 6 : 8); ++b) {
        const int k = o.by_node ? a : o.down ? 9 - b : b, r = o.by_node ? b : o.cases_down ? 7 - a : a;
        if (k == 3 && r == 6) continue;
        F rec{0, float(r), float(k), k == 6 && r == 4 ? 2.0f : 1.0f, k == 5 && r == 3 ? 1.0f : 0.0f};
        for (int w = 0; w < (complex_case(r) ? 12 : 6); ++w) rec.push_back(value[{k, r, w}]);
        rec[0] = float(rec.size());
        put("RVNODDIS", rec);
      }
  });
  I4 one = 1, ierr = 0;
  ifrecords::CSEL73(one, ierr);
  ifrecords::rfil73().print_switch = 1;
}

/// What KDGDIS gives a node: its status, the words' bits and the lines it says.
struct NodeOutcome {
  I4 ierr = 0;
  std::array<std::uint32_t, 12> bits{};
  std::vector<std::string> said;
  bool operator==(const NodeOutcome&) const = default;
};

/// KDGDIS on coupled node REC in case IRES (the combination COMB, complex flag ICPLX).
NodeOutcome outcome(AppRun& app, I4 rec, I4 ires, const std::vector<float>& comb, I4 icplx) {
  NodeOutcome n;
  std::array<float, 12> v{};
  I4 ndofg = 0, ndof = 0, mask = 0;
  transfer::KDGDIS(settings(), rec, ires, comb, static_cast<I4>(comb.size() / 3), icplx, 12, v, ndofg, ndof, mask, n.ierr);
  for (std::size_t w = 0; w < 12; ++w) n.bits[w] = std::bit_cast<std::uint32_t>(v[w]);
  n.said = app.lines();
  return n;
}

// A combination's nodes read ahead, its basic cases' records in the order the file holds them, give each node what
// GRESCB forms for it alone: the values to the bit (each node's sums taking the cases in the combination's order, a
// basic case twice, real and complex cases at phases, values of many magnitudes), the statuses and KDGDIS's lines;
// a node whose record of a basic case is missing (node 3 in case 6), of another description (node 6 in case 4) or in
// its own axes (node 5 in case 3) fails where it is needed, and what the first of them in the file's order of the first basic case says when
// GRESCB reads it is said when the case starts. The records written case after case (nodes up or down, or the
// cases down, so that each node's records come in another order than the cases') or node after node.
class CombinationsReadAhead : public testing::TestWithParam<CombinationOrder> {};

TEST_P(CombinationsReadAhead, FormEachNodesRecordAsGrescbDoes) {
  const CombinationOrder& o = GetParam();
  AppRun app;
  six_cases(o);
  const std::vector<I4> nodes{1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<float> comb{1, 1.5f, 0, 2, 0.5f, 0.7f, 3, -2, 0, 1, 0.25f, -0.3f, 5, 1, 1.1f, 4, 3, 0, 6, -1, 0};
  const I4 ncomb = static_cast<I4>(comb.size() / 3);
  const std::vector<I4> recs = on_each_node();
  for (const I4 icplx : {0, 1}) {
    SCOPED_TRACE("complex " + std::to_string(icplx));
    std::array<std::vector<NodeOutcome>, 2> got;
    std::vector<std::string> said_ahead;
    for (const bool ahead : {false, true}) {
      transfer::detail::search_state().case_values = {};
      app.lines();
      if (ahead) transfer::prefetch_case(1, 7, comb, ncomb, icplx, nodes);
      else transfer::start_case(1, 7, comb, ncomb);
      if (ahead) {
        said_ahead = app.lines();
        for (const I4 node : nodes)  // read ahead, not node by node: those after the first failing one too
          EXPECT_EQ(static_cast<bool>(transfer::detail::search_state().case_values.find(node)), node != 3 && node != 5 && node != 6)
              << node;
      }
      for (const I4 rec : recs) got[ahead ? 1 : 0].push_back(outcome(app, rec, 7, comb, icplx));
    }
    for (std::size_t k = 0; k < 8; ++k) {
      EXPECT_TRUE(got[1][k] == got[0][k]) << "node " << k + 1;
      EXPECT_EQ(got[0][k].ierr, k + 1 == 3 || k + 1 == 5 || k + 1 == 6 ? -1 : 0) << "node " << k + 1;
    }
    // What GRESCB says of the first node that fails in the file's order of case 1 (3, or 6 with the nodes down).
    app.lines();
    I4 nwr = 0, ierr = 0;
    std::vector<float> buf(10000);
    iftoolkit::GRESCB("RVNODDIS", nwr, o.down ? 6 : 3, comb, ncomb, icplx, buf, 10000, ierr);
    EXPECT_NE(ierr, 0);
    EXPECT_EQ(said_ahead, app.lines());
    EXPECT_FALSE(said_ahead.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, CombinationsReadAhead,
                         testing::Values(CombinationOrder{"case_major", false, false, false},
                                         CombinationOrder{"nodes_down", false, true, false},
                                         CombinationOrder{"cases_down", false, false, true},
                                         CombinationOrder{"node_major", true, false, false}),
                         [](const testing::TestParamInfo<CombinationOrder>& info) { return std::string(info.param.id); });

// Combinations read ahead together, each basic case's records read once for all of them, give each node what GRESCB
// forms for it alone, as above: combinations that share cases and list them in other orders than the file holds them
// (one case twice), real and complex, read as many together and in blocks of as many nodes as the budget takes, or
// as few as one of each (the groups and blocks counted). A node fails where it is needed in the combinations that name
// the case of its missing record, other description or own axes only (node 5's case 3 in a tile whose other records
// are alike); a combination naming a case without its description (9) is read node by node. When each combination
// starts, the nodes that do not fail are held, and what GRESCB says of the first that fails in the file's order of its
// first basic case is said.
struct Together {
  const char* id;
  CombinationOrder order;
  std::size_t pass, block;       // the read ahead's budget: 0 as the run has it
  std::uint64_t groups, blocks;  // the groups of combinations read ahead and their blocks of nodes
};
void PrintTo(const Together& t, std::ostream* os) { *os << t.id; }

class CombinationsReadAheadTogether : public testing::TestWithParam<Together> {};

/// Seven combinations of the six cases (8 and 10 and 13 complex) that share cases and list them in other orders than
/// the file holds them (11 names case 3 twice); 12 names a case without a description (9).
std::vector<transfer::CombinedCase> seven_combinations() {
  return {{7, 0, {1, 1.5f, 0, 2, 0.5f, 0.7f, 3, -2, 0, 1, 0.25f, -0.3f, 5, 1, 1.1f, 4, 3, 0, 6, -1, 0}},
          {8, 1, {5, 2, 0.4f, 3, -1, 0, 1, 0.5f, 2}},
          {9, 0, {6, 1, 0, 2, 3, 0}},
          {10, 1, {4, 0.5f, 0, 2, 1, 0.3f}},
          {11, 0, {3, 1, 0, 1, -2, 0, 3, 0.5f, 0}},
          {12, 0, {5, 1, 0, 9, 1, 0}},
          {13, 1, {2, 1, 0}}};
}

TEST_P(CombinationsReadAheadTogether, FormEachNodesRecordAsGrescbDoes) {
  const Together& t = GetParam();
  AppRun app;
  six_cases(t.order);
  const std::vector<I4> nodes{1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<transfer::CombinedCase> combined = seven_combinations();
  const std::vector<I4> recs = on_each_node();
  transfer::detail::SearchState& state = transfer::detail::search_state();
  // Each combination read node by node (GRESCB), then all of them read ahead together.
  std::vector<std::vector<NodeOutcome>> alone, together;
  for (const transfer::CombinedCase& c : combined) {
    state.case_values = {};
    transfer::start_case(1, c.ires, c.comb, static_cast<I4>(c.comb.size() / 3));
    app.lines();
    alone.emplace_back();
    for (const I4 rec : recs) alone.back().push_back(outcome(app, rec, c.ires, c.comb, c.icplx));
  }
  state.case_values = {};
  if (t.pass > 0) state.read_ahead = {t.pass, t.block};
  state.counts = {};
  for (std::size_t g = 0; g < combined.size(); ++g) {
    const transfer::CombinedCase& c = combined[g];
    SCOPED_TRACE("combination " + std::to_string(c.ires));
    const I4 ncomb = static_cast<I4>(c.comb.size() / 3);
    // What GRESCB says of the first node that fails in the file's order of the first basic case.
    std::vector<std::string> first;
    for (int k = 1; k <= 8 && first.empty(); ++k) {
      I4 nwr = 0, ierr = 0;
      std::vector<float> buf(10000);
      app.lines();
      iftoolkit::GRESCB("RVNODDIS", nwr, t.order.down ? 9 - k : k, c.comb, ncomb, c.icplx, buf, 10000, ierr);
      if (ierr != 0) first = app.lines();
    }
    app.lines();
    transfer::prefetch_case(1, c.ires, c.comb, ncomb, c.icplx, nodes, {}, [&](std::size_t i, transfer::CombinedCase& n) {
      if (g + 1 + i >= combined.size()) return false;
      n = combined[g + 1 + i];
      return true;
    });
    EXPECT_EQ(app.lines(), first);
    for (std::size_t k = 0; k < 8; ++k)
      EXPECT_EQ(static_cast<bool>(state.case_values.find(nodes[k])), alone[g][k].ierr == 0) << "node " << k + 1;
    together.emplace_back();
    for (const I4 rec : recs) together.back().push_back(outcome(app, rec, c.ires, c.comb, c.icplx));
    for (std::size_t k = 0; k < 8; ++k) EXPECT_TRUE(together[g][k] == alone[g][k]) << "node " << k + 1;
  }
  EXPECT_EQ(state.counts.combination_groups, t.groups);
  EXPECT_EQ(state.counts.combination_blocks, t.blocks);
  // The nodes that fail: those of a missing record, another description or their own axes in the combinations naming
  // that case (each names another beside case 3).
  const auto fails = [&](std::size_t g, int k) {
    const std::vector<float>& w = combined[g].comb;
    bool has3 = false, has4 = false, has6 = false;
    for (std::size_t j = 0; j < w.size(); j += 3) has3 = has3 || w[j] == 3, has4 = has4 || w[j] == 4, has6 = has6 || w[j] == 6;
    return combined[g].ires == 12 || (k == 3 && has6) || (k == 5 && has3) || (k == 6 && has4);
  };
  for (std::size_t g = 0; g < combined.size(); ++g)
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(alone[g][static_cast<std::size_t>(k - 1)].ierr != 0, fails(g, k)) << g << " " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Budgets, CombinationsReadAheadTogether,
    // The pass as the run has it takes all seven in one group and one block of the eight nodes (the sixth, naming a
    // case without a description, is read node by node); one byte, each alone and its nodes one a block; 9000 bytes,
    // groups of two and three ({7, 8}, {9, 10, 11}, {12, 13}); 10500, groups of four and three.
    testing::Values(Together{"case_major", {"", false, false, false}, 0, 0, 1, 1},
                    Together{"nodes_down", {"", false, true, false}, 0, 0, 1, 1},
                    Together{"node_major", {"", true, false, false}, 0, 0, 1, 1},
                    Together{"case_major_one_by_one", {"", false, false, false}, 1, 0, 6, 48},
                    Together{"node_major_one_by_one", {"", true, false, false}, 1, 0, 6, 48},
                    Together{"nodes_down_small", {"", false, true, false}, 9000, 0, 3, 3},
                    Together{"node_major_small", {"", true, false, false}, 9000, 0, 3, 3},
                    Together{"case_major_groups", {"", false, false, false}, 10500, 0, 2, 2}),
    [](const testing::TestParamInfo<Together>& info) { return std::string(info.param.id); });

// The words of a combination read ahead are its own, found by its number and complex flag: those of each one of the
// group read ahead, in any order, and none of a combination of the next group (read when it comes), nor of one
// asked with the other complex flag. The pass of 9000 bytes makes groups {7, 8}, {9, 10, 11}, {12, 13}.
TEST(CombinationsReadAhead, WordsReadAheadAreTheCombinationsOwn) {
  AppRun app;
  six_cases({"", false, false, false});
  const std::vector<I4> nodes{1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<transfer::CombinedCase> combined = seven_combinations();
  transfer::detail::search_state().read_ahead = {9000, 0};
  std::vector<float> words;
  for (const std::size_t first : {std::size_t{0}, std::size_t{2}}) {
    const transfer::CombinedCase& c = combined[first];
    transfer::prefetch_case(1, c.ires, c.comb, static_cast<I4>(c.comb.size() / 3), c.icplx, nodes, {},
                            [&](std::size_t i, transfer::CombinedCase& n) {
                              if (first + 1 + i >= combined.size()) return false;
                              n = combined[first + 1 + i];
                              return true;
                            });
    const std::size_t end = first == 0 ? 2 : 5;  // the group read ahead: [FIRST, END)
    for (const std::size_t g : {end - 1, first, end - 1}) {
      SCOPED_TRACE("combination " + std::to_string(combined[g].ires));
      ASSERT_TRUE(transfer::combination_read_ahead(combined[g].ires, combined[g].icplx, words));
      EXPECT_EQ(words, combined[g].comb);
      EXPECT_FALSE(transfer::combination_read_ahead(combined[g].ires, 1 - combined[g].icplx, words));
    }
    for (std::size_t g = end; g < combined.size(); ++g)
      EXPECT_FALSE(transfer::combination_read_ahead(combined[g].ires, combined[g].icplx, words)) << combined[g].ires;
  }
}

// A case started with the words of the case held before it (as the writer passes them on to the next superelement
// of a case) takes those words, though starting it lets the held case and its words go.
TEST(CombinationsReadAhead, ACaseStartedWithTheHeldCasesWordsTakesThem) {
  const std::vector<float> comb{1, 1.5f, 0, 2, 0.5f, 0.7f, 3, -2, 0};
  transfer::detail::search_state().case_values = {};
  transfer::start_case(1, 7, comb, 3);
  transfer::start_case(1, 8, transfer::detail::search_state().case_values.combination, 3);
  EXPECT_EQ(transfer::detail::search_state().case_values.ires, 8);
  EXPECT_EQ(transfer::detail::search_state().case_values.combination, comb);
}

// A pass over combinations read ahead holds at most the budget's bytes, measured as the free store hands them out:
// 600 nodes of 30 basic cases (one of them complex) and 60 combinations of 20 of them, read ahead in groups with a
// pass of 1 MB, of which blocks of nodes take at least 256 KB; beyond the budget only what no group or block sizes
// (the batch's column of each node, a few hundred bytes of its own, the words of the combination weighed after the
// group), less than 24 KB in all. Each group read (the batch emptied before it, so that its bytes are the pass's
// alone) holds every node of its combinations, every 37th node's values those of GRESCB's record for it, and what
// stays held after it is within the budget too. The nodes in one global superelement, or 300 in each of two (the
// budget counted whole over them).
class APass : public testing::TestWithParam<int> {};

TEST_P(APass, HoldsNoMoreThanItsBudget) {
  AppRun app;
  const int sets = GetParam(), kNodes = 600 / sets;
  constexpr int kCases = 30, kCombinations = 60, kTerms = 20;
  global_sets(sets, [&](int s) {
    for (int r = 2; r <= kCases; ++r) put("RDRESREF", F{6, float(r), 1, float(r), 0, r == 7 ? 1.0f : 0.0f});
    put("RDNODRES", F{6, 1, 3, 1, 2, 3});
    I4 ierr = 0;
    ifrecords::PTAB73("RVNODDIS", std::array<I4, 3>{kCases, kNodes, 0}, 2, ierr);
    for (int r = 1; r <= kCases; ++r)
      for (int k = 1; k <= kNodes; ++k) {
        F rec{0, float(r), float(k), 1, 0};
        for (int c = 0; c < (r == 7 ? 6 : 3); ++c) rec.push_back(float(k + 1000 * r + c + 100000 * s));
        rec[0] = float(rec.size());
        put("RVNODDIS", rec);
      }
  });
  I4 selected = 1, ierr = 0;
  ifrecords::CSEL73(selected, ierr);
  const auto select = [&](I4 s) {
    if (s == selected) return true;
    I4 r = s, e = 0;
    ifrecords::CSEL73(r, e);
    selected = e == 0 ? s : INT32_MIN;
    return e == 0;
  };
  std::mt19937 rng(5);
  std::vector<transfer::CombinedCase> combined;
  for (int g = 0; g < kCombinations; ++g) {
    transfer::CombinedCase c{kCases + 1 + g, g % 7 == 3 ? 1 : 0, {}};
    for (int j = 0; j < kTerms; ++j) c.comb.insert(c.comb.end(), {float(1 + rng() % kCases), 0.5f + float(j), 0.1f * float(g % 3)});
    combined.push_back(c);
  }
  std::vector<transfer::GlobalNodes> parts;
  for (int s = 1; s <= sets; ++s) {
    parts.push_back({s, {}});
    for (int k = 1; k <= kNodes; ++k) parts.back().nodes.push_back(k);
  }
  transfer::detail::SearchState& state = transfer::detail::search_state();
  const transfer::detail::ReadAheadBytes budget{std::size_t{1} << 20, std::size_t{256} << 10};
  state.read_ahead = budget;
  state.counts = {};
  for (std::size_t g = 0; g < combined.size();) {
    const transfer::CombinedCase& c = combined[g];
    SCOPED_TRACE("combination " + std::to_string(c.ires));
    state.case_values = {};
    const std::size_t before = heap.live;
    heap.peak = heap.live;
    transfer::prefetch_case(parts, select, c.ires, c.comb, kTerms, c.icplx, {}, [&](std::size_t i, transfer::CombinedCase& n) {
      if (g + 1 + i >= combined.size()) return false;
      n = combined[g + 1 + i];
      return true;
    });
    EXPECT_LE(heap.peak - before, budget.pass + (std::size_t{24} << 10));
    EXPECT_LE(heap.live - before, budget.pass);
    const std::size_t group = state.case_values.combined.rows.size();
    ASSERT_GE(group, 1u);
    for (const transfer::GlobalNodes& part : parts)
    for (std::size_t r = 0; r < group; ++r)
      for (const I4 node : part.nodes) {
        const transfer::detail::NodeView v = state.case_values.combined.find(r, node, part.superelement);
        ASSERT_TRUE(v) << "row " << r << " node " << node;
        if (node % 37 != 0) continue;
        select(part.superelement);
        const transfer::CombinedCase& m = combined[g + r];
        std::vector<float> buf(10000);
        I4 nwr = 0, status = 0;
        iftoolkit::GRESCB("RVNODDIS", nwr, node, m.comb, kTerms, m.icplx, buf, 10000, status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(v.ndofg, 3);
        for (int w = 0; w < 3 * (m.icplx + 1); ++w)
          EXPECT_EQ(std::bit_cast<std::uint32_t>(v.U[w]), std::bit_cast<std::uint32_t>(buf[static_cast<std::size_t>(5 + w)]))
              << "row " << r << " node " << node << " word " << w;
      }
    g += group;
  }
  // Several groups, each read in several blocks; the counted pass within the budget.
  EXPECT_GE(state.counts.combination_groups, 3u);
  EXPECT_GE(state.counts.combination_blocks, 2 * state.counts.combination_groups);
  EXPECT_LE(state.counts.largest_pass, budget.pass);
}

INSTANTIATE_TEST_SUITE_P(CombinationsReadAhead, APass, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& info) { return info.param == 1 ? "in_one_superelement" : "in_two"; });

}  // namespace

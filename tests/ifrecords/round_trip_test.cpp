// A random round trip against an in-memory model: groups of every reference count (0 to 3) and of group
// types 0, 3 and 5, single and double precision, fixed and temporary tables, records of 1 to 3000 words
// put in random order into a small buffer area (so blocks are evicted), the set closed, the file closed
// and reopened, the set selected, and every record read back by reference and by walks in each order.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/results_fixture.hpp"
#include "iftoolkit/toolkit.hpp"
#include "ifrecords/test_groups.hpp"

namespace {

using namespace ifrecords;
using F = std::vector<float>;
using Key = std::array<int, 3>;

using ifrecords_test::Group;
using ifrecords_test::ref_words;

TEST(RoundTrip, RandomModelThroughCloseAndReopen) {
  dhs_test::Listing listing;
  ifrecords_test::start_records({.area = 60000, .scratch_arrays = true});
  if (::testing::Test::HasFatalFailure()) return;
  std::string status = "NEW     ";
  OPEN73(3, listing.path() + "/", "random", ".vin", status);
  ASSERT_EQ(rfil73().output_unit(), 3);

  const std::vector<Group> groups = {{"RND0", 0, false},   {"RND1", 1, true},    {"RND1T", 1, false},
                                     {"RND1D", 201, true}, {"RND31", 31, false}, {"RND2", 2, true},
                                     {"RND2T", 2, false},  {"RND2D", 202, false}, {"RND3", 3, true},
                                     {"RND3T", 3, false},  {"RND5", 52, true},   {"RND5T", 52, false}};
  std::mt19937 gen(20261214);
  std::uniform_int_distribution<int> ref(1, 4), len(1, 3000), coin(0, 3);
  std::map<std::string, std::map<Key, std::vector<F>>> model;  // per group, per identification
  std::map<std::string, int> sequence;
  I4 ierr = 0;
  // The groups are unknown names: their codes come from tables made first, fixed ones smaller than the
  // references met (widened on the way) or temporary ones.
  for (const Group& g : groups) {
    const std::array<I4, 3> dims = g.fixed ? std::array<I4, 3>{3, 3, 3} : std::array<I4, 3>{-1, -1, -1};
    PTAB73(g.name, dims, g.code, ierr);
    ASSERT_GE(ierr, 0) << g.name;
  }
  for (int n = 0; n < 600; ++n) {
    const Group& g = groups[static_cast<std::size_t>(n) % groups.size()];
    const std::array<int, 3> at = ref_words(g);
    Key k{0, 0, 0};
    for (int r = 0; r < g.nref(); ++r) k[static_cast<std::size_t>(r)] = ref(gen);
    if (g.nref() == 0) k[0] = ++sequence[g.name];
    if (g.type() != 5 && g.nref() > 0 && model[g.name].count(k)) continue;  // one record per identification
    int need = 1;
    for (int r = 0; r < g.nref(); ++r) need = std::max(need, at[static_cast<std::size_t>(r)]);
    F rec(static_cast<std::size_t>(std::max(need, coin(gen) == 0 ? len(gen) : need + coin(gen))));
    for (std::size_t w = 0; w < rec.size(); ++w) rec[w] = static_cast<float>((n * 7 + static_cast<int>(w)) % 1000) / 4;
    rec[0] = static_cast<float>(rec.size());
    for (int r = 0; r < g.nref(); ++r) rec[static_cast<std::size_t>(at[static_cast<std::size_t>(r)] - 1)] = float(k[static_cast<std::size_t>(r)]);
    I4 maxw = static_cast<I4>(rec.size());
    PRES73(g.name, maxw, rec, maxw, ierr);
    ASSERT_TRUE(ierr == 0 || ierr == kOutsideTable) << g.name << " " << ierr;
    model[g.name][k].push_back(rec);
  }
  PSEL73(1, ierr);
  ASSERT_EQ(ierr, 0);
  RSEL73(ierr);
  CLOS73(0, ierr);
  ASSERT_EQ(ierr, 0);
  status = "OLD     ";
  OPEN73(3, listing.path() + "/", "random", ".vin", status);
  I4 set = 1;
  CSEL73(set, ierr);
  ASSERT_EQ(ierr, 0);

  F buf(3000);
  for (const Group& g : groups) {
    SCOPED_TRACE(g.name);
    const auto& records = model[g.name];
    // By reference: the record of each identification (the first of a chain).
    for (const auto& [k, recs] : records) {
      I4 nwr = 0;
      const std::array<I4, 3> r{k[0], k[1], k[2]};
      GRES73(g.name, nwr, r, g.nref(), buf, 3000, ierr);
      ASSERT_TRUE(ierr == 0 || ierr == kMoreRecords || ierr == kLastRecord) << ierr;
      EXPECT_EQ(F(buf.begin(), buf.begin() + nwr), recs.front());
    }
    // By walks in each order: every record exactly once.
    const int orders = g.nref() == 3 ? 3 : g.nref() == 2 ? 2 : 1;
    for (int order = 1; order <= orders; ++order) {
      std::vector<F> want, got;
      for (const auto& [k, recs] : records) want.insert(want.end(), recs.begin(), recs.end());
      SFIR73(g.name, order, ierr);
      ASSERT_EQ(ierr, 0);
      for (std::size_t guard = 0; guard <= want.size(); ++guard) {
        I4 nwr = 0, maxw = 3000;
        GREC73(g.name, nwr, buf, maxw, ierr);
        if (ierr == kEndOfGroup) break;
        ASSERT_TRUE(ierr == 0 || ierr == kMoreRecords || ierr == kLastRecord) << ierr;
        got.emplace_back(buf.begin(), buf.begin() + nwr);
      }
      EXPECT_EQ(ierr, kEndOfGroup);
      if (g.nref() != 0) {  // the walk's order is the table's, the model's is by identification
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
      }
      EXPECT_EQ(got, want) << "order " << order;
    }
    I4 nrec = 0, nref = 0;
    std::array<I4, 3> ranges{};
    GNRC73(g.name, nrec, ranges, nref, ierr);
    std::size_t count = 0;
    for (const auto& [k, recs] : records) count += recs.size();
    EXPECT_EQ(static_cast<std::size_t>(nrec), count);
  }
  EXPECT_TRUE(dhs::pool_consistent());
  CLOS73(0, ierr);
  EXPECT_EQ(ierr, 0);
}

}  // namespace

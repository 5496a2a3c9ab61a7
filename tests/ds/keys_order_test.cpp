// Key indexes with keys in any order: a random run of creations, key changes, deletions, look-ups, walks and
// fetches against a model of what each index must hold (the live records in key order, equal keys in the
// order they reached the key), with the saved file's blocks read back by the file's layout; look-ups in an
// index whose keys are out of order against the bisection as described; keys stored in random order against
// the same keys stored in ascending order; and the counted B-tree that holds an index against a vector.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "ds/ds.hpp"
#include "ds/internal.hpp"
#include "ds/key_mirror.hpp"
#include "ds/typed_entries.hpp"
#include "ds_support.hpp"
#include "runenv/text.hpp"

namespace {

using namespace ds;
using I4 = std::int32_t;

// A table with an integer array key (106), a two-order key (107), a character key (127) and an integer key
// (105), small blocks and filler words, so that an index has several levels and the records spread over
// many pages.
struct Db {
  I4 t = 0, k1 = 0, k2 = 0, k3 = 0, k4 = 0, fill = 0;
};

Db database(const std::string& file, I4 pages, I4 level = 3) {
  DSINIT(1, 4, 4, 8, level, 6, 6, pages * 4096);
  I4 mxdir = 1, ierr = 0;
  DSDBFO(9, 53, file, mxdir, ierr);
  std::string text = "KEYS";
  I4 mxtab = 10, mxfld = 20, msdir = 1 << 24;
  DSDIRO(9, 1, 55, 0, 51, text, mxtab, mxfld, msdir, ierr);
  Db db;
  DSTAB(db.t, "T", 21, "");
  I4 ikt = -2;
  DSFLD(db.fill, "T.FILL", 102, ikt, -2, 300, -2, "");
  ikt = 0;
  DSFLD(db.k1, "T.K1", 106, ikt, 4, 2, -2, "");
  ikt = 0;
  DSFLD(db.k2, "T.K2", 107, ikt, 3, 2, -2, "");
  ikt = 0;
  DSFLD(db.k3, "T.K3", 127, ikt, 5, -2, 6, "");
  ikt = 0;
  DSFLD(db.k4, "T.K4", 105, ikt, 4, -2, -2, "");
  DSDIRU(9, 1, 0, " ", ierr);
  EXPECT_EQ(ierr, 0);
  return db;
}

void store(const Db& db, I4 rec, std::array<I4, 2> k1, std::array<I4, 2> k2, std::string k3) {
  I4 len = 2;
  DSXIA1(JPUT, db.t, rec, db.k1, k1, 2, len);
  len = 2;
  DSXIA1(JPUT, db.t, rec, db.k2, k2, 2, len);
  len = 6;
  DSXCV1(JPUT, db.t, rec, db.k3, k3, len);
}

std::vector<I4> walk(const Db& db, I4 field, I4 sign) {
  std::vector<I4> v;
  for (I4 p = 1; p <= RCA(db.t, aw::NOREC); ++p) {
    I4 r = -1;
    DSADIX(db.t, field, sign, p, r);
    v.push_back(r);
  }
  return v;
}

// The four key fields of Db as the model numbers them, and the second order of k2.
enum Field { K1, K2, K3, K4, K2_DOLLAR };

// What every index must hold: the live records in key order, equal keys in the order in which they reached
// the key (a new record comes last; a store that changes a key moves the record after the equal keys; one
// that leaves it as it was keeps its place).
struct KeyModel {
  struct Rec {
    std::array<I4, 2> k1{JMXINT, JMXINT}, k2{JMXINT, JMXINT};
    std::string k3 = std::string(8, '~');  // the key's two words: 8 characters
    I4 k4 = 0;
    std::array<I4, 3> fill{};
    std::array<std::int64_t, 4> arrived{};  // by field K1 .. K4
  };
  std::map<I4, Rec> live;  // by record address
  std::int64_t clock = 0;

  // The key of R in the order of F as the words the index compares, most significant first.
  static std::vector<I4> key(const Rec& r, Field f) {
    switch (f) {
      case K1: return {r.k1[0], r.k1[1]};
      case K2: return {r.k2[0], r.k2[1]};
      case K2_DOLLAR: return {r.k2[1], r.k2[0]};
      case K3: return {r.k3.begin(), r.k3.end()};  // character codes compare as the packed words do
      default: return {r.k4};
    }
  }
  static std::size_t slot(Field f) { return static_cast<std::size_t>(f == K2_DOLLAR ? K2 : f); }
  std::vector<I4> order(Field f) const {
    std::vector<I4> v;
    for (const auto& [a, r] : live) v.push_back(a);
    std::stable_sort(v.begin(), v.end(), [&](I4 a, I4 b) {
      const Rec &ra = live.at(a), &rb = live.at(b);
      const std::vector<I4> ka = key(ra, f), kb = key(rb, f);
      return ka != kb ? ka < kb : ra.arrived[slot(f)] < rb.arrived[slot(f)];
    });
    return v;
  }
  void create(I4 address) {
    Rec r;
    const std::vector<I4> by4 = order(K4);
    r.k4 = by4.empty() ? 1 : live.at(by4.back()).k4 == JMXINT ? JMXINT : live.at(by4.back()).k4 + 1;
    r.arrived.fill(++clock);
    live[address] = r;
  }
  template <typename V>
  void set(I4 address, Field f, V& field, const V& value) {
    if (field == value) return;
    field = value;
    live.at(address).arrived[slot(f)] = ++clock;
  }
  // A look-up's answer: the position of the first key not below KEY (1-based) and its record when equal.
  std::pair<I4, I4> find(Field f, const std::vector<I4>& k) const {
    const std::vector<I4> v = order(f);
    I4 below = 0;
    while (below < static_cast<I4>(v.size()) && key(live.at(v[static_cast<std::size_t>(below)]), f) < k) ++below;
    const bool equal = below < static_cast<I4>(v.size()) && key(live.at(v[static_cast<std::size_t>(below)]), f) == k;
    return {below + 1, equal ? v[static_cast<std::size_t>(below)] : -1};
  }
};

// The saved file against the model: every index read from its blocks, and each record's key and filler
// words.
void expect_file_as_model(const std::string& file, const Db& db, const KeyModel& model, const std::array<I4, 5>& io) {
  const ds_test::SavedDirectory saved(file);
  const I4 n = static_cast<I4>(model.live.size());
  ASSERT_EQ(saved.access(db.t, aw::NOREC), n);
  EXPECT_EQ(saved.index(db.k1, false, n), model.order(K1));
  EXPECT_EQ(saved.index(db.k2, false, n), model.order(K2));
  EXPECT_EQ(saved.index(db.k2, true, n), model.order(K2_DOLLAR));
  EXPECT_EQ(saved.index(db.k3, false, n), model.order(K3));
  EXPECT_EQ(saved.index(db.k4, false, n), model.order(K4));
  for (const auto& [a, r] : model.live) {
    const std::array<I4, 9> want{r.k1[0], r.k1[1], r.k2[0], r.k2[1], r.k4, r.fill[0], r.fill[1], r.fill[2], 0};
    const std::array<I4, 9> got{saved.word(a, io[0]), saved.word(a, io[0] + 1), saved.word(a, io[1]),
                                saved.word(a, io[1] + 1), saved.word(a, io[3]), saved.word(a, io[4]),
                                saved.word(a, io[4] + 1), saved.word(a, io[4] + 2), 0};
    EXPECT_EQ(got, want) << "record " << a;
    std::string k3(8, ' ');
    const std::array<I4, 2> packed{saved.word(a, io[2]), saved.word(a, io[2] + 1)};
    runenv::UNPKCH(k3, packed, 2);
    EXPECT_EQ(k3, r.k3) << "record " << a;
  }
}

// A random run of creations, key changes (duplicates among them), deletions, look-ups, walks and fetches,
// every answer and the file saved in the middle and at the end checked against the model. ASCENDING: the
// keys grow with the step (equal keys among them), so that most stores leave a new record last in its index.
void run(const std::string& file, I4 pages, I4 level, bool ascending) {
  const Db db = database(file, pages, level);
  const std::array<I4, 5> io{FLD(db.k1, fw::IOFLD), FLD(db.k2, fw::IOFLD), FLD(db.k3, fw::IOFLD), FLD(db.k4, fw::IOFLD),
                             FLD(db.fill, fw::IOFLD)};
  KeyModel model;
  std::mt19937 rng(35106);
  std::vector<I4> live;
  const auto text = [&] { return std::string{static_cast<char>('A' + rng() % 5), static_cast<char>('a' + rng() % 26)}; };
  const auto padded = [](std::string s) { return s.append(8 - s.size(), ' '); };
  int step = 0;
  const auto restore = [&](I4 rec) {
    std::array<I4, 2> k1{}, k2{};
    std::string k3;
    if (ascending) {
      k1 = {1, step / 2};
      k2 = {static_cast<I4>(rng() % 7), step / 3};
      k3 = std::string("K").append(std::to_string(1000 + step / 2));
    } else {
      k1 = {1, static_cast<I4>(rng() % 90)};
      k2 = {static_cast<I4>(rng() % 7), static_cast<I4>(rng() % 7)};
      k3 = text();
    }
    store(db, rec, k1, k2, k3);
    KeyModel::Rec& r = model.live.at(rec);
    model.set(rec, K1, r.k1, k1);
    model.set(rec, K2, r.k2, k2);
    model.set(rec, K3, r.k3, padded(k3));
    I4 k4 = ascending ? step : static_cast<I4>(rng() % 2000);
    if (k4 % 3 != 0) {  // else it keeps its value
      DSXIV1(JPUT, db.t, rec, db.k4, k4);
      model.set(rec, K4, r.k4, k4);
    }
    std::array<I4, 3> fill{rec, k4, rec % 97};  // the first words of a 300-word array
    I4 nfill = 300;
    DSXIA1(JPUT, db.t, rec, db.fill, fill, 3, nfill);
    r.fill = fill;
  };
  const auto look_ups = [&] {
    for (int n = 0; n < 4; ++n) {
      I4 ix = 0, rec = 0;
      const std::array<I4, 2> a{1, static_cast<I4>(rng() % 92) - 1}, b{static_cast<I4>(rng() % 7), static_cast<I4>(rng() % 7)};
      DSKIA1(db.t, db.k1, -2, a, 2, ix, rec);
      EXPECT_EQ(std::make_pair(ix, rec), model.find(K1, {a[0], a[1]}));
      const bool dollar = n % 2 != 0;
      DSKIA1(db.t, db.k2, dollar ? JDOLLAR : JHASH, b, 2, ix, rec);
      EXPECT_EQ(std::make_pair(ix, rec), dollar ? model.find(K2_DOLLAR, {b[1], b[0]}) : model.find(K2, {b[0], b[1]}));
      const std::string k = text();
      DSKCV1(db.t, db.k3, k, ix, rec);
      const std::string p = padded(k);
      EXPECT_EQ(std::make_pair(ix, rec), model.find(K3, {p.begin(), p.end()}));
    }
  };
  const auto walks_and_fetches = [&] {
    EXPECT_EQ(walk(db, db.k1, -2), model.order(K1));
    EXPECT_EQ(walk(db, db.k2, JHASH), model.order(K2));
    EXPECT_EQ(walk(db, db.k2, JDOLLAR), model.order(K2_DOLLAR));
    EXPECT_EQ(walk(db, db.k3, -2), model.order(K3));
    EXPECT_EQ(walk(db, db.k4, -2), model.order(K4));
    for (int n = 0; n < 6; ++n) {
      const I4 rec = live[rng() % live.size()];
      const KeyModel::Rec& r = model.live.at(rec);
      std::array<I4, 2> k1{}, k2{};
      I4 l1 = 0, l2 = 0, l3 = 0, k4 = 0;
      std::string k3(6, '?');
      DSXIA1(JGET, db.t, rec, db.k1, k1, 2, l1);
      DSXM49(JGET, db.t, rec, -2, k4, -2, k4, db.k4, k4, db.k2, k2, 2, l2);
      DSXCV1(JGET, db.t, rec, db.k3, k3, l3);
      EXPECT_EQ(k1, r.k1);
      EXPECT_EQ(k2, r.k2);
      EXPECT_EQ(k4, r.k4);
      EXPECT_EQ(k3, r.k3.substr(0, 6));
      EXPECT_EQ((std::array<I4, 3>{l1, l2, l3}), (std::array<I4, 3>{2, 2, 6}));
      std::array<I4, 3> fill{};
      I4 nfill = 0;
      DSXIA1(JGET, db.t, rec, db.fill, fill, 3, nfill);
      EXPECT_EQ(fill, r.fill);
      EXPECT_EQ(nfill, 300);
    }
  };
  for (; step < 500; ++step) {
    SCOPED_TRACE(step);
    const int op = static_cast<int>(rng() % 20);
    if (op < 10 || live.size() < 4) {
      I4 r = -1, ierr = 0;
      DSRECN(db.t, r, ierr);
      EXPECT_EQ(ierr, 0);
      live.push_back(r);
      model.create(r);
      restore(r);
    } else if (op < 14) {
      restore(live[rng() % live.size()]);
    } else if (op < 17) {
      const std::size_t i = rng() % live.size();
      DSRECD(db.t, live[i]);
      model.live.erase(live[i]);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (op < 19) {
      look_ups();
    } else {
      walks_and_fetches();
    }
    if (step == 250) {
      I4 unit = 9, id = 1, ierr = 0;
      DSDIRS(unit, id, 2, ierr);  // saved, kept open
      EXPECT_EQ(ierr, 0);
      expect_file_as_model(file, db, model, io);
    }
  }
  EXPECT_TRUE(page_cache_consistent());
  walks_and_fetches();
  I4 ierr = 0;
  DSDBFS(9, 1, ierr);
  EXPECT_EQ(ierr, 0);
  expect_file_as_model(file, db, model, io);
}

struct OrderCase {
  const char* id;
  I4 pages, level;
  bool ascending;
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.id; }

class DsKeysInAnyOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(DsKeysInAnyOrder, IndexesHoldTheRecordsInKeyOrder) {
  const OrderCase& c = GetParam();
  ds_test::Listing listing;
  run("KEYS.MOD", c.pages, c.level, c.ascending);
  EXPECT_TRUE(listing.take().empty());
}

// A block that holds every page and ones small enough that leaves are evicted and read back, at the check
// levels that take different paths, keys arriving in any order and mostly ascending.
INSTANTIATE_TEST_SUITE_P(Cases, DsKeysInAnyOrder,
                         testing::Values(OrderCase{"all_in_block", 256, 3, false}, OrderCase{"evicting", 24, 3, false},
                                         OrderCase{"evicting_level_1", 24, 1, false},
                                         OrderCase{"evicting_level_4", 24, 4, false},
                                         OrderCase{"ascending", 256, 3, true},
                                         OrderCase{"ascending_evicting", 24, 3, true}),
                         [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.id); });

// DSIFND's search of mode 1 as described: the first probe at position 1, then the bisection between 0 and
// NOREC + 1; KEYS the key words in position order. Its answer: IXKEY and the position found (0: none).
std::pair<I4, I4> described_find(const std::vector<std::array<I4, 2>>& keys, const std::array<I4, 2>& key) {
  const I4 n = static_cast<I4>(keys.size());
  const auto cmp = [&](I4 p) { return key < keys[static_cast<std::size_t>(p - 1)] ? -1 : key == keys[static_cast<std::size_t>(p - 1)] ? 0 : 1; };
  if (n < 1) return {1, 0};
  const int c = cmp(1);
  if (c <= 0) return {1, c == 0 ? 1 : 0};
  I4 lo = 0, hi = n + 1, found = 0;
  while (lo + 1 < hi) {
    const I4 mid = lo + (hi - lo) / 2;
    const int cm = cmp(mid);
    if (cm > 0) lo = mid;
    else {
      if (cm == 0) found = mid;
      hi = mid;
    }
  }
  return {hi, found};
}

// A held index whose keys are out of order (a record's key words damaged, its held copy with them): a
// look-up gives what the bisection as described gives over the index's keys as they stand.
TEST(DsKeysInAnyOrder, LookUpsInADamagedIndexAreTheBisections) {
  ds_test::Listing listing;
  const Db db = database("DAMAGED.MOD", 256);
  std::mt19937 rng(5);
  for (int i = 0; i < 300; ++i) {
    I4 rec = -1, ierr = 0;
    DSRECN(db.t, rec, ierr);
    store(db, rec, {1, static_cast<I4>(rng() % 200)}, {1, i}, "K");
  }
  I4 ix = 0, found = 0;
  DSKIA1(db.t, db.k1, -2, std::array<I4, 2>{1, 0}, 2, ix, found);  // a look-up places every key stored
  const KeyMirrors::Index* held = key_mirrors().find(CT(CCDIR), db.k1, false);
  ASSERT_NE(held, nullptr) << "the index is not held";
  for (const I4 wrong : {-5, 250, 90}) {
    // The record at position 100 (then 200, 30) takes a key out of order, in its words and in the copy.
    const I4 p = wrong == -5 ? 100 : wrong == 250 ? 200 : 30;
    std::vector<I4> e(held->entries.at(p - 1), held->entries.at(p - 1) + 3);
    e[2] = wrong;
    IA(locate(e[0]) + FLD(db.k1, fw::IOFLD) + 1) = wrong;
    key_mirrors().find(CT(CCDIR), db.k1, false)->entries.assign(p - 1, e);
    std::vector<std::array<I4, 2>> keys;
    std::vector<I4> recs;
    for (I4 q = 0; q < held->entries.size(); ++q) {
      keys.push_back({held->entries.at(q)[1], held->entries.at(q)[2]});
      recs.push_back(held->entries.at(q)[0]);
    }
    for (I4 k = -6; k <= 251; ++k) {
      SCOPED_TRACE(k);
      I4 ix = 0, rec = 0;
      DSKIA1(db.t, db.k1, -2, std::array<I4, 2>{1, k}, 2, ix, rec);
      const auto [want_ix, at] = described_find(keys, {1, k});
      EXPECT_EQ(ix, want_ix);
      EXPECT_EQ(rec, at == 0 ? -1 : recs[static_cast<std::size_t>(at - 1)]);
    }
  }
  I4 ierr = 0;
  DSDBFS(9, 1, ierr);
  EXPECT_TRUE(listing.take().empty());
}

// Records created in one order; their keys (all different) stored at once in random order, or stored after
// all creations in ascending key order. Either way the index ends in key order and the file is the same.
TEST(DsKeysInAnyOrder, RandomArrivalSavesTheFileOfAscendingArrival) {
  ds_test::Listing listing;
  const I4 n = 600;
  std::vector<I4> key(static_cast<std::size_t>(n));
  std::iota(key.begin(), key.end(), 1);
  std::shuffle(key.begin(), key.end(), std::mt19937(7));
  const auto file_of = [&](bool ascending, const std::string& file) {
    const Db db = database(file, 48);
    std::vector<I4> rec(static_cast<std::size_t>(n));
    const auto put = [&](I4 i) {
      const I4 k = key[static_cast<std::size_t>(i)];
      store(db, rec[static_cast<std::size_t>(i)], {1, k}, {k % 10, k / 10}, std::string("K").append(std::to_string(10000 + k)));
    };
    for (I4 i = 0; i < n; ++i) {
      I4 ierr = 0;
      DSRECN(db.t, rec[static_cast<std::size_t>(i)], ierr);
      if (!ascending) put(i);
    }
    if (ascending) {
      std::vector<I4> by_key(static_cast<std::size_t>(n));
      std::iota(by_key.begin(), by_key.end(), 0);
      std::sort(by_key.begin(), by_key.end(), [&](I4 a, I4 b) { return key[static_cast<std::size_t>(a)] < key[static_cast<std::size_t>(b)]; });
      for (I4 i : by_key) put(i);
    }
    // The index in key order, found by every key.
    std::vector<I4> want(static_cast<std::size_t>(n));
    for (I4 i = 0; i < n; ++i) want[static_cast<std::size_t>(key[static_cast<std::size_t>(i)] - 1)] = rec[static_cast<std::size_t>(i)];
    EXPECT_EQ(walk(db, db.k1, -2), want);
    EXPECT_EQ(walk(db, db.k3, -2), want);
    for (I4 k = 1; k <= n; k += 7) {
      I4 ix = 0, r = 0;
      const std::array<I4, 2> a{1, k};
      DSKIA1(db.t, db.k1, -2, a, 2, ix, r);
      EXPECT_EQ(ix, k);
      EXPECT_EQ(r, want[static_cast<std::size_t>(k - 1)]);
    }
    I4 ierr = 0;
    DSDBFS(9, 1, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(ds_test::SavedDirectory(file).index(db.k1, false, n), want);
    std::vector<I4> w = ds_test::file_words(file);
    const std::size_t desc = static_cast<std::size_t>(w.at(28) - 1) * 4096;  // the directory's times set to 0
    for (std::size_t i = desc + 10; i < desc + 30 && i < w.size(); ++i) w[i] = 0;
    return w;
  };
  EXPECT_EQ(file_of(false, "RANDOM.MOD"), file_of(true, "ASCEND.MOD"));
  EXPECT_TRUE(listing.take().empty());
}

TEST(DsKeysInAnyOrder, CountedTreeAgainstAVector) {
  // Reads between the changes leave a leaf found, and changes near the last read meet it (the way a
  // key store searches, moves and then writes); the larger size has inner nodes split and go as well.
  struct Case {
    std::size_t size;
    int steps;
  };
  for (const Case c : {Case{3000, 40000}, Case{40000, 60000}}) {
    EntryRope rope(2);
    std::vector<std::array<I4, 2>> model;
    std::mt19937 rng(64);
    std::size_t near = 0;  // the position read last
    const auto pick = [&](std::size_t n) {
      if (rng() % 2 == 0) return static_cast<I4>(rng() % n);
      const std::int64_t p = static_cast<std::int64_t>(near) + static_cast<std::int64_t>(rng() % 1201) - 600;
      return static_cast<I4>(std::clamp<std::int64_t>(p, 0, static_cast<std::int64_t>(n) - 1));
    };
    for (int step = 0; step < c.steps; ++step) {
      if (!model.empty() && rng() % 2 == 0) {
        near = rng() % model.size();
        ASSERT_EQ(rope.at(static_cast<I4>(near))[0], model[near][0]) << c.size << " " << step;
      }
      const bool grow = model.size() < c.size ? rng() % 3 != 0 : rng() % 2 == 0;
      if (grow || model.empty()) {
        const I4 i = model.size() < c.size / 2 ? static_cast<I4>(model.size()) : pick(model.size() + 1);
        const std::array<I4, 2> e{step, -step};
        rope.insert(i, e);
        model.insert(model.begin() + i, e);
        rope.assign(i, std::array<I4, 2>{step, step + 1});  // written straight after the insert
        model[static_cast<std::size_t>(i)][1] = step + 1;
      } else {
        const I4 i = pick(model.size());
        std::array<I4, 2> out{};
        rope.erase(i, out);
        ASSERT_EQ(out, model[static_cast<std::size_t>(i)]) << c.size << " " << step;
        model.erase(model.begin() + i);
      }
      if (step % 4000 == 0 || step == c.steps - 1) {
        ASSERT_TRUE(rope.consistent()) << step;
        ASSERT_EQ(rope.size(), static_cast<I4>(model.size()));
        for (I4 i = 0; i < rope.size(); ++i) {
          ASSERT_EQ(rope.at(i)[0], model[static_cast<std::size_t>(i)][0]) << i;
          ASSERT_EQ(rope.at(i)[1], model[static_cast<std::size_t>(i)][1]) << i;
        }
      }
    }
    for (std::size_t k = 0; rope.size() > 0; ++k) {  // emptied from the front, reading the new first each time
      std::array<I4, 2> out{};
      rope.erase(0, out);
      ASSERT_EQ(out, model[k]);
      if (rope.size() > 0) {
        ASSERT_EQ(rope.at(0)[0], model[k + 1][0]);
      }
    }
    EXPECT_TRUE(rope.consistent());
  }
}

TEST(DsKeysInAnyOrder, AnInsertIsReadBackWhereverItSplitsALeaf) {
  // A full leaf of appended elements takes one more at every place: the split leaves the new element in
  // either half, and the read straight after the insert must find it there.
  for (const I4 n : {511, 512, 513}) {
    for (I4 r = 0; r <= n; ++r) {
      EntryRope rope(1);
      for (I4 k = 0; k < n; ++k) rope.insert(k, std::array<I4, 1>{k});
      rope.insert(r, std::array<I4, 1>{-1});
      ASSERT_EQ(rope.at(r)[0], -1) << n << " " << r;
      for (I4 k = 0; k <= n; ++k) ASSERT_EQ(rope.at(k)[0], k < r ? k : k == r ? -1 : k - 1) << n << " " << r;
    }
  }
}

}  // namespace

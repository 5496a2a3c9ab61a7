// Key indexes: level growth and shrink with blocks of two, finds of the first equal record and of the
// insertion position, two orders, character keys, unique stores, and a random run against a sorted list
// (ties in arrival order) with a cache small enough to evict.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ds/ds.hpp"
#include "ds/internal.hpp"
#include "ds_support.hpp"
#include "runenv/text.hpp"

namespace {

using namespace ds;

struct Db {
  std::int32_t t = 0, key = 0, kt = 0;
};

// A table with a key field of KIND (LBLCK entries a block) and an array of FILLER words, in a block of PAGES.
Db database(std::int32_t kind, std::int32_t lblck, std::int32_t pages = 64, std::int32_t filler = 1,
            std::int32_t la = -2, std::int32_t ls = -2) {
  DSINIT(1, 4, 4, 8, 5, 6, 6, pages * 4096);
  std::int32_t mxdir = 1, ierr = 0;
  DSDBFO(9, 53, "K.MOD", mxdir, ierr);
  std::string text = "K.MOD";
  std::int32_t mxtab = 10, mxfld = 20, msdir = 1 << 24;
  DSDIRO(9, 1, 55, 0, 51, text, mxtab, mxfld, msdir, ierr);
  Db db;
  DSTAB(db.t, "T", 21, "");
  std::int32_t f = 0, ikt = -2;
  DSFLD(f, "T.FILL", 102, ikt, -2, filler, -2, "");
  ikt = 0;
  DSFLD(db.key, "T.KEY", kind, ikt, lblck, la, ls, "");
  db.kt = ikt;
  DSDIRU(9, 1, 0, " ", ierr);
  EXPECT_EQ(ierr, 0);
  return db;
}

// Stores a new key value as the typed access does: the index first, then the record's words.
std::int32_t store_key(const Db& db, std::int32_t rec, const std::vector<std::int32_t>& key, bool unique = false) {
  const std::int32_t k = locate(rec);
  std::int32_t out = 0;
  DSIKYX(db.t, rec, k + FLD(db.key, fw::IOFLD), db.key, static_cast<std::int32_t>(key.size()), key, unique, out);
  if (out == 0) return 0;
  const std::int32_t k2 = locate(rec);
  for (std::size_t i = 0; i < key.size(); ++i) IA(k2 + FLD(db.key, fw::IOFLD) + static_cast<std::int32_t>(i)) = key[i];
  DSPAGE(44, rec);
  return out;
}

std::int32_t record(const Db& db) {
  std::int32_t r = -1, ierr = 0;
  DSRECN(db.t, r, ierr);
  EXPECT_EQ(ierr, 0);
  return r;
}

std::vector<std::int32_t> in_key_order(const Db& db, std::int32_t sign = -2) {
  std::vector<std::int32_t> v;
  for (std::int32_t p = 1; p <= RCA(db.t, aw::NOREC); ++p) {
    std::int32_t r = -1;
    DSADIX(db.t, db.key, sign, p, r);
    v.push_back(r);
  }
  return v;
}

TEST(DsKeys, LevelsGrowAndShrinkWithBlocksOfTwo) {
  ds_test::Listing listing;
  const Db db = database(105, 2);
  std::vector<std::int32_t> r;
  const std::int32_t want_levels[] = {1, 1, 2, 2, 3};
  for (int i = 0; i < 5; ++i) {
    r.push_back(record(db));
    EXPECT_EQ(RCA(db.kt, aw::NLEVL), want_levels[i]) << i;
  }
  EXPECT_EQ(in_key_order(db), r);  // new records take the last place: keys 1, 2, 3 ...
  DSRECD(db.t, r[4]);
  DSRECD(db.t, r[3]);
  EXPECT_EQ(RCA(db.kt, aw::NLEVL), 2);
  DSRECD(db.t, r[2]);  // the third of three: the second leaf and the root go
  EXPECT_EQ(RCA(db.kt, aw::NLEVL), 1);
  EXPECT_EQ(RCA(db.kt, aw::NOREC), 1);  // one block left
  EXPECT_EQ(in_key_order(db), (std::vector<std::int32_t>{r[0], r[1]}));
  DSRECD(db.t, r[0]);
  DSRECD(db.t, r[1]);
  EXPECT_EQ(RCA(db.kt, aw::NLEVL), 0);
  EXPECT_EQ(RCA(db.kt, aw::IATBL), -1);
  EXPECT_EQ(RCA(db.kt, aw::NOREC), 0);
}

TEST(DsKeys, FindsOfEqualKeysAndInsertionPositions) {
  ds_test::Listing listing;
  const Db db = database(105, 3);
  std::vector<std::int32_t> r;
  for (int i = 0; i < 6; ++i) r.push_back(record(db));
  // keys 10, 20, 20, 20, 30, 40 with the 20s reached in the order r[3], r[1], r[2]
  store_key(db, r[0], {10});
  store_key(db, r[3], {20});
  store_key(db, r[1], {20});
  store_key(db, r[2], {20});
  store_key(db, r[4], {30});
  store_key(db, r[5], {40});
  std::int32_t ix = 0, rec = 0;
  DSKIV1(db.t, db.key, 20, ix, rec);
  EXPECT_EQ(rec, r[3]);
  EXPECT_EQ(ix, 2);
  DSKIV1(db.t, db.key, 5, ix, rec);
  EXPECT_EQ(rec, -1);
  EXPECT_EQ(ix, 1);
  DSKIV1(db.t, db.key, 99, ix, rec);
  EXPECT_EQ(rec, -1);
  EXPECT_EQ(ix, 7);
  DSKIV1(db.t, db.key, 25, ix, rec);
  EXPECT_EQ(rec, -1);
  EXPECT_EQ(ix, 5);
  EXPECT_EQ(in_key_order(db), (std::vector<std::int32_t>{r[0], r[3], r[1], r[2], r[4], r[5]}));
  // a unique store of a value another record holds changes nothing
  EXPECT_EQ(store_key(db, r[0], {30}, true), 0);
  EXPECT_EQ(in_key_order(db)[0], r[0]);
  // the initial key of a new record saturates instead of wrapping past the largest integer
  store_key(db, r[5], {2147483647});
  const std::int32_t n = record(db);
  EXPECT_EQ(IA(locate(n) + FLD(db.key, fw::IOFLD)), 2147483647);
  EXPECT_EQ(in_key_order(db).back(), n);
}

TEST(DsKeys, TwoOrdersAndCharacterKeys) {
  {
    ds_test::Listing listing;
    const Db db = database(107, 4, 64, 1, 2);
    const std::int32_t a = record(db), b = record(db);
    store_key(db, a, {1, 9});
    store_key(db, b, {2, 0});
    EXPECT_EQ(in_key_order(db, JHASH), (std::vector<std::int32_t>{a, b}));
    EXPECT_EQ(in_key_order(db, JDOLLAR), (std::vector<std::int32_t>{b, a}));
    const std::int32_t key[] = {2, 0};
    std::int32_t ix = 0, rec = 0;
    DSKIA1(db.t, db.key, JDOLLAR, key, 2, ix, rec);
    EXPECT_EQ(rec, b);
    EXPECT_EQ(ix, 1);
    std::int32_t ierr = 0;
    DSDBFS(0, 0, ierr);
  }
  {
    ds_test::Listing listing;
    const Db db = database(127, 4, 64, 1, -2, 16);
    const std::int32_t a = record(db);
    std::string initial(16, ' ');
    runenv::UNPKCH(initial, std::span<const std::int32_t>(&IA(locate(a) + FLD(db.key, fw::IOFLD)), 4), 4);
    EXPECT_EQ(initial, std::string(16, '~'));
    std::vector<std::int32_t> w(4);
    runenv::PACKCH(w, "NODE-A", 4);
    store_key(db, a, w);
    const std::int32_t b = record(db);
    runenv::PACKCH(w, "NODE-", 4);
    store_key(db, b, w);
    std::int32_t ix = 0, rec = 0;
    DSKCV1(db.t, db.key, "NODE-A          ", ix, rec);
    EXPECT_EQ(rec, a);
    EXPECT_EQ(ix, 2);
  }
}

// Records with keys in random order, changed and deleted at random, through a cache of 24 pages.
TEST(DsKeys, RandomRunAgainstASortedList) {
  ds_test::Listing listing;
  const Db db = database(105, 4, 24, 500);
  struct Entry { std::int32_t key, rec; };
  std::vector<Entry> model;  // key order, ties in arrival order
  std::mt19937 rng(5106);
  const auto place = [&](std::int32_t rec, std::int32_t key) {
    model.erase(std::remove_if(model.begin(), model.end(), [&](const Entry& e) { return e.rec == rec; }), model.end());
    const auto at = std::upper_bound(model.begin(), model.end(), key, [](std::int32_t k, const Entry& e) { return k < e.key; });
    model.insert(at, {key, rec});
  };
  for (int step = 0; step < 700; ++step) {
    const int op = static_cast<int>(rng() % 10);
    if (op < 5 || model.size() < 3) {
      const std::int32_t r = record(db);
      const std::int32_t initial = IA(locate(r) + FLD(db.key, fw::IOFLD));
      model.push_back({initial, r});
      const std::int32_t key = static_cast<std::int32_t>(rng() % 60);
      store_key(db, r, {key});
      place(r, key);
    } else if (op < 8) {
      const Entry e = model[rng() % model.size()];
      const std::int32_t key = static_cast<std::int32_t>(rng() % 60);
      store_key(db, e.rec, {key});
      place(e.rec, key);
    } else {
      const std::size_t i = rng() % model.size();
      DSRECD(db.t, model[i].rec);
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (step % 25 == 0 || step == 699) {
      std::vector<std::int32_t> want;
      for (const Entry& e : model) want.push_back(e.rec);
      ASSERT_EQ(in_key_order(db), want) << step;
      for (std::int32_t key = -1; key <= 61; key += 3) {
        std::int32_t ix = 0, rec = 0;
        DSKIV1(db.t, db.key, key, ix, rec);
        const auto first = std::lower_bound(model.begin(), model.end(), key, [](const Entry& e, std::int32_t k) { return e.key < k; });
        EXPECT_EQ(ix, static_cast<std::int32_t>(first - model.begin()) + 1) << key;
        EXPECT_EQ(rec, first != model.end() && first->key == key ? first->rec : -1) << key;
      }
      ASSERT_TRUE(page_cache_consistent());
    }
  }
  EXPECT_GT(IA(FLPAG), 0);  // records were evicted and read back
  EXPECT_TRUE(listing.take().empty());
}

}  // namespace

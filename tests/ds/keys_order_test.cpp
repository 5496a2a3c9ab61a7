// Key indexes with keys in any order: the index held in memory against the entry-by-entry shift through the
// blocks (look-ups, walks, saved file words, dump), keys stored in random order against the same keys stored
// in ascending order, and the counted B-tree that holds an index against a plain vector.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "ds/ds.hpp"
#include "ds/internal.hpp"
#include "ds/key_mirror.hpp"
#include "ds/typed_entries.hpp"
#include "ds_support.hpp"

namespace {

using namespace ds;
using I4 = std::int32_t;

// A table with an integer array key (106), a two-order key (107) and a character key (127), small blocks
// and filler words, so that an index has several levels and the records spread over many pages.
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

// The file's words with the directory's times (description words 11 to 30) set to 0.
std::vector<I4> saved_words(const std::string& file) {
  std::vector<I4> w = ds_test::file_words(file);
  const std::size_t desc = static_cast<std::size_t>(w.at(28) - 1) * 4096;  // slot 1: DBDIR
  for (std::size_t i = desc + 10; i < desc + 30 && i < w.size(); ++i) w[i] = 0;
  return w;
}

std::string dump_section(I4 section) {
  DSDUMP(20, section);
  return keldar_test::read_file("dsdump.dmp");
}

// What a run shows: look-ups and walks along the way, the file after a save in the middle and at the end,
// and the dump's sections of the directory.
struct Seen {
  std::vector<I4> trace;
  std::vector<I4> middle, end;
  std::vector<std::string> dump;
};

// A random run of creations, key changes (duplicates among them), deletions, look-ups, walks and fetches.
// ASCENDING: the keys grow with the step (equal keys among them), so that most stores leave a new record
// last in its index.
Seen run(bool held, const std::string& file, I4 pages, bool fast = true, I4 level = 3, bool ascending = false) {
  key_mirrors().enabled = held;
  fast_paths = fast;
  const Db db = database(file, pages, level);
  std::mt19937 rng(35106);
  std::vector<I4> live;
  Seen s;
  const auto text = [&] { return std::string{static_cast<char>('A' + rng() % 5), static_cast<char>('a' + rng() % 26)}; };
  int step = 0;
  const auto restore = [&](I4 rec) {
    if (ascending) {
      store(db, rec, {1, step / 2}, {static_cast<I4>(rng() % 7), step / 3}, std::string("K").append(std::to_string(1000 + step / 2)));
    } else {
      store(db, rec, {1, static_cast<I4>(rng() % 90)}, {static_cast<I4>(rng() % 7), static_cast<I4>(rng() % 7)}, text());
    }
    I4 k4 = ascending ? step : static_cast<I4>(rng() % 2000);
    if (k4 % 3 != 0) DSXIV1(JPUT, db.t, rec, db.k4, k4);  // else it keeps its initial value
    std::array<I4, 3> fill{rec, k4, rec % 97};  // the first words of a 300-word array
    I4 nfill = 300;
    DSXIA1(JPUT, db.t, rec, db.fill, fill, 3, nfill);
  };
  for (; step < 500; ++step) {
    const int op = static_cast<int>(rng() % 20);
    if (op < 10 || live.size() < 4) {
      I4 r = -1, ierr = 0;
      DSRECN(db.t, r, ierr);
      EXPECT_EQ(ierr, 0);
      live.push_back(r);
      restore(r);
    } else if (op < 14) {
      restore(live[rng() % live.size()]);
    } else if (op < 17) {
      const std::size_t i = rng() % live.size();
      DSRECD(db.t, live[i]);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (op < 19) {
      for (int n = 0; n < 4; ++n) {
        I4 ix = 0, rec = 0;
        const std::array<I4, 2> a{1, static_cast<I4>(rng() % 92) - 1}, b{static_cast<I4>(rng() % 7), static_cast<I4>(rng() % 7)};
        DSKIA1(db.t, db.k1, -2, a, 2, ix, rec);
        s.trace.insert(s.trace.end(), {ix, rec});
        DSKIA1(db.t, db.k2, n % 2 ? JDOLLAR : JHASH, b, 2, ix, rec);
        s.trace.insert(s.trace.end(), {ix, rec});
        DSKCV1(db.t, db.k3, text(), ix, rec);
        s.trace.insert(s.trace.end(), {ix, rec});
      }
    } else {
      for (I4 f : {db.k1, db.k3, db.k4}) {
        const std::vector<I4> w = walk(db, f, -2);
        s.trace.insert(s.trace.end(), w.begin(), w.end());
      }
      const std::vector<I4> w = walk(db, db.k2, JDOLLAR);
      s.trace.insert(s.trace.end(), w.begin(), w.end());
      for (int n = 0; n < 6; ++n) {
        const I4 rec = live[rng() % live.size()];
        std::array<I4, 2> k1{}, k2{};
        I4 l1 = 0, l2 = 0, l3 = 0, k4 = 0;
        std::string k3(6, '?');
        DSXIA1(JGET, db.t, rec, db.k1, k1, 2, l1);
        DSXM49(JGET, db.t, rec, -2, k4, -2, k4, db.k4, k4, db.k2, k2, 2, l2);
        DSXCV1(JGET, db.t, rec, db.k3, k3, l3);
        s.trace.insert(s.trace.end(), {k1[0], k1[1], l1, k2[0], k2[1], l2, k4, l3, k3[0], k3[1]});
        std::array<I4, 3> fill{};
        I4 nfill = 0;
        DSXIA1(JGET, db.t, rec, db.fill, fill, 3, nfill);
        s.trace.insert(s.trace.end(), {fill[0], fill[1], fill[2], nfill});
      }
    }
    if (step == 250) {
      I4 unit = 9, id = 1, ierr = 0;
      DSDIRS(unit, id, 2, ierr);  // saved, kept open
      EXPECT_EQ(ierr, 0);
      s.middle = saved_words(file);
    }
  }
  EXPECT_TRUE(page_cache_consistent());
  for (I4 section = 1; section <= 8; ++section) s.dump.push_back(dump_section(section));
  for (I4 f : {db.k1, db.k2, db.k3, db.k4}) {
    const std::vector<I4> w = walk(db, f, f == db.k2 ? JHASH : -2);
    s.trace.insert(s.trace.end(), w.begin(), w.end());
  }
  I4 ierr = 0;
  DSDBFS(9, 1, ierr);
  EXPECT_EQ(ierr, 0);
  s.end = saved_words(file);
  fast_paths = true;
  return s;
}

TEST(DsKeysInAnyOrder, HeldIndexGivesWhatTheEntryByEntryShiftGives) {
  struct Case {
    const char* id;
    I4 pages;
  };
  // A block that holds every page, and one small enough that leaves are evicted and read back.
  for (const Case c : {Case{"all-in-block", 256}, Case{"evicting", 24}}) {
    SCOPED_TRACE(c.id);
    ds_test::Listing listing;
    const Seen reference = run(false, "REF.MOD", c.pages);
    const Seen held = run(true, "HELD.MOD", c.pages);
    EXPECT_EQ(held.trace, reference.trace);
    EXPECT_GT(held.trace.size(), 1000u);
    EXPECT_EQ(held.middle, reference.middle);
    EXPECT_EQ(held.end, reference.end);
    ASSERT_EQ(held.dump.size(), reference.dump.size());
    for (std::size_t i = 0; i < held.dump.size(); ++i) {
      // The walk over the virtual data array shows the areas in the block: the same only when all are;
      // the page counters and the pages' own words may differ.
      if (i < 2 || (i == 5 && c.pages < 256)) continue;
      EXPECT_EQ(held.dump[i], reference.dump[i]) << "section " << i + 1;
    }
    EXPECT_TRUE(listing.take().empty());
  }
}

// The short paths of the page look-up, the typed access and the chaining of a new record against the general
// routines alone: the same results, files, page counters and dump, at the check levels that take different
// paths.
TEST(DsKeysInAnyOrder, FastPathsGiveWhatTheGeneralRoutinesGive) {
  struct Case {
    const char* id;
    I4 pages, level;
    bool held = true, ascending = false;
  };
  for (const Case c : {Case{"all-in-block", 256, 3}, Case{"evicting", 24, 3}, Case{"evicting level 1", 24, 1},
                       Case{"evicting level 4", 24, 4}, Case{"ascending", 256, 3, true, true},
                       Case{"ascending evicting", 24, 3, true, true}, Case{"ascending, shifts", 24, 3, false, true},
                       Case{"random, shifts", 24, 3, false, false}}) {
    SCOPED_TRACE(c.id);
    ds_test::Listing listing;
    const Seen general = run(c.held, "GENERAL.MOD", c.pages, false, c.level, c.ascending);
    const Seen fast = run(c.held, "FAST.MOD", c.pages, true, c.level, c.ascending);
    EXPECT_EQ(fast.trace, general.trace);
    EXPECT_GT(fast.trace.size(), 1000u);
    EXPECT_EQ(fast.middle, general.middle);
    EXPECT_EQ(fast.end, general.end);
    ASSERT_EQ(fast.dump.size(), general.dump.size());
    // The dump's dates and times (its head, the directory's times) are the clock's.
    const std::regex clock(R"(\d\d-[A-Z]{3}-\d\d \d\d:\d\d:\d\d)");
    for (std::size_t i = 0; i < fast.dump.size(); ++i)
      EXPECT_EQ(std::regex_replace(fast.dump[i], clock, "T"), std::regex_replace(general.dump[i], clock, "T")) << "section " << i + 1;
    EXPECT_NE(fast.dump[0].find("ACPAG="), std::string::npos);
    EXPECT_TRUE(listing.take().empty());
  }
}

// A held index whose keys are out of order (a record's key words damaged, its held copy with them): the
// look-ups take the bisection, and give with the short paths what they give without them.
TEST(DsKeysInAnyOrder, LookUpsInADamagedIndexAreTheBisections) {
  ds_test::Listing listing;
  const auto look_ups = [](bool fast, const std::string& file) {
    key_mirrors().enabled = true;
    fast_paths = fast;
    const Db db = database(file, 256);
    std::mt19937 rng(5);
    std::vector<I4> recs;
    for (int i = 0; i < 300; ++i) {
      I4 rec = -1, ierr = 0;
      DSRECN(db.t, rec, ierr);
      recs.push_back(rec);
      store(db, rec, {1, static_cast<I4>(rng() % 200)}, {1, i}, "K");
    }
    I4 ix = 0, rec = 0;
    DSKIA1(db.t, db.k1, -2, std::array<I4, 2>{1, 0}, 2, ix, rec);  // a look-up places every key stored
    const KeyMirrors::Index* held = key_mirrors().find(CT(CCDIR), db.k1, false);
    if (held == nullptr) {
      ADD_FAILURE() << "the index is not held";
      return std::vector<I4>{};
    }
    std::vector<I4> seen;
    for (const I4 wrong : {-5, 250, 90}) {
      // The record at position 100 (then 200, 30) takes a key out of order, in its words and in the copy.
      const I4 p = wrong == -5 ? 100 : wrong == 250 ? 200 : 30;
      std::vector<I4> e(held->entries.at(p - 1), held->entries.at(p - 1) + 3);
      e[2] = wrong;
      IA(locate(e[0]) + FLD(db.k1, fw::IOFLD) + 1) = wrong;
      key_mirrors().find(CT(CCDIR), db.k1, false)->entries.assign(p - 1, e);
      EXPECT_FALSE(held->entries.sorted());
      for (I4 k = -6; k <= 251; ++k) {
        const std::array<I4, 2> key{1, k};
        DSKIA1(db.t, db.k1, -2, key, 2, ix, rec);
        seen.insert(seen.end(), {ix, rec});
      }
    }
    I4 ierr = 0;
    DSDBFS(9, 1, ierr);
    fast_paths = true;
    return seen;
  };
  const std::vector<I4> general = look_ups(false, "GENERAL.MOD");
  EXPECT_EQ(look_ups(true, "FAST.MOD"), general);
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
  std::vector<std::string> counters;  // the dump's control table after the look-ups, by run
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
    counters.push_back(std::regex_replace(dump_section(1), std::regex(R"(\d\d-[A-Z]{3}-\d\d \d\d:\d\d:\d\d)"), "T"));
    I4 ierr = 0;
    DSDBFS(9, 1, ierr);
    EXPECT_EQ(ierr, 0);
    return saved_words(file);
  };
  const std::vector<I4> random = file_of(false, "RANDOM.MOD");
  EXPECT_EQ(random, file_of(true, "ASCEND.MOD"));
  // The keys kept aside and placed at the first look-up, against each store moving its record at once.
  fast_paths = false;
  EXPECT_EQ(file_of(false, "GENERAL.MOD"), random);
  fast_paths = true;
  EXPECT_EQ(counters[2], counters[0]);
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

// A rope kept in key order (both orders, equal keys among them, inner nodes split and go) finds a key's
// place by its descent as a count over a vector does; a key put out of order is counted while it stays.
TEST(DsKeysInAnyOrder, OrderedTreeFindsAKeysPlaceAsAVectorDoes) {
  using Element = std::array<I4, 3>;  // record, then two key words
  for (const bool reverse : {false, true}) {
    SCOPED_TRACE(reverse ? "last word first" : "first word first");
    EntryRope rope(3, reverse);
    std::vector<Element> model;
    std::mt19937 rng(reverse ? 11 : 12);
    const auto below = [&](const Element& a, const Element& b) {  // a's key below b's
      return reverse ? std::tie(a[2], a[1]) < std::tie(b[2], b[1]) : std::tie(a[1], a[2]) < std::tie(b[1], b[2]);
    };
    const auto key = [&] { return Element{0, static_cast<I4>(rng() % 4000) - 2000, static_cast<I4>(rng() % 5) - 2}; };
    std::ptrdiff_t broken = -1;  // the element whose key was put out of place, while it is there
    const auto insert = [&](Element e) {
      const std::ptrdiff_t i = std::upper_bound(model.begin(), model.end(), e, below) - model.begin();
      rope.insert(static_cast<I4>(i), e);
      model.insert(model.begin() + i, e);
      if (broken >= i) ++broken;
    };
    const auto erase = [&](std::ptrdiff_t i) {
      std::array<I4, 3> out{};
      rope.erase(static_cast<I4>(i), out);
      EXPECT_EQ(out, model[static_cast<std::size_t>(i)]);
      model.erase(model.begin() + i);
      broken = broken == i ? -1 : broken > i ? broken - 1 : broken;
    };
    const auto any = [&] { return static_cast<std::ptrdiff_t>(rng() % model.size()); };
    for (int step = 0; step < 40000; ++step) {
      const unsigned op = rng() % 16;
      const bool grow = model.size() < 20 || op < (model.size() < 20000 ? 12u : 8u);
      if (broken >= 0 && grow) {
        // Put back where its key belongs (the model places an insert by the order: none while a key is out).
        const Element e = model[static_cast<std::size_t>(broken)];
        erase(broken);
        insert(e);
      } else if (grow) {
        Element e = key();
        e[0] = step;
        insert(e);
      } else if (op < 13) {
        erase(any());
      } else {
        // A new record in place, its key kept (14) or a new one, out of order as likely as not (15).
        const std::ptrdiff_t i = op == 15 && broken < 0 ? any() : -1;
        const std::ptrdiff_t j = i >= 0 ? i : any();
        Element e = i >= 0 ? key() : model[static_cast<std::size_t>(j)];
        e[0] = -step;
        rope.assign(static_cast<I4>(j), e);
        model[static_cast<std::size_t>(j)] = e;
        if (i >= 0) broken = i;
      }
      const auto b = static_cast<std::size_t>(broken);
      const bool sorted = broken < 0 || ((b == 0 || !below(model[b], model[b - 1])) && (b + 1 == model.size() || !below(model[b + 1], model[b])));
      ASSERT_EQ(rope.sorted(), sorted) << step;
      if (!sorted) continue;
      const Element k = key();
      // The key as a search gets it: all its words, or the first one (the other then counts as 0).
      const std::vector<I4> words = step % 3 == 0 ? std::vector<I4>{k[1]} : std::vector<I4>{k[1], k[2]};
      const Element padded{0, words[0], words.size() > 1 ? words[1] : 0};
      ASSERT_EQ(rope.rank(words, false), std::lower_bound(model.begin(), model.end(), padded, below) - model.begin()) << step;
      ASSERT_EQ(rope.rank(words, true), std::upper_bound(model.begin(), model.end(), padded, below) - model.begin()) << step;
      if (step % 6000 == 0) {
        ASSERT_TRUE(rope.consistent()) << step;
        for (I4 i = 0; i < rope.size(); ++i) ASSERT_EQ(Element({rope.at(i)[0], rope.at(i)[1], rope.at(i)[2]}), model[static_cast<std::size_t>(i)]);
      }
    }
    EXPECT_TRUE(rope.consistent());
    EXPECT_GT(model.size(), 18000u);
    while (!model.empty()) erase(any());  // emptied: nodes go, the root gives way
    EXPECT_TRUE(rope.consistent());
    EXPECT_TRUE(rope.sorted());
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

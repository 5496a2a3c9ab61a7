// Getting records from a direct-access results file by walking a group's table: the visiting orders for
// two and three reference values, empty entries skipped, the end and the restart, type-5 chains, double
// precision through the conversion buffer, cut and destroyed records, an unknown order ending the walk.
#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/results_fixture.hpp"
#include "iftoolkit/toolkit.hpp"

namespace {

using namespace ifrecords;
using F = std::vector<float>;

void start(const std::string& dir) { ifrecords_test::start_vin(dir, "get"); }

void put(const std::string& name, const F& rec) { ifrecords_test::put_record(name, rec); }

// The records a walk delivers: their words 2 and 3 (the references) until 7303.
std::vector<std::pair<int, int>> walk(const std::string& name, I4 order) {
  I4 ierr = 0;
  SFIR73(name, order, ierr);
  EXPECT_EQ(ierr, 0);
  std::vector<std::pair<int, int>> seen;
  for (int n = 0; n < 100; ++n) {
    F rec(10, 0.0f);
    I4 nwr = 0, maxw = 10;
    GREC73(name, nwr, rec, maxw, ierr);
    if (ierr == kEndOfGroup) break;
    EXPECT_EQ(ierr, 0);
    seen.emplace_back(static_cast<int>(rec[1]), static_cast<int>(rec[2]));
  }
  return seen;
}

TEST(GetRecords, WalkingOrdersOfTwoReferences) {
  dhs_test::Listing listing;
  start(listing.path());
  I4 ierr = 0;
  const std::array<I4, 3> dims{3, 2, 0};
  PTAB73("MYGROUP", dims, 2, ierr);
  for (const auto& [i, j] : std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 2}, {3, 1}, {3, 2}})
    put("MYGROUP", F{4, float(i), float(j), 0});
  using V = std::vector<std::pair<int, int>>;
  EXPECT_EQ(walk("MYGROUP", 1), (V{{1, 1}, {1, 2}, {2, 2}, {3, 1}, {3, 2}}));   // (2, 1) empty: skipped
  EXPECT_EQ(walk("MYGROUP", 2), (V{{1, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}));
  // After the end (7303, taken by the walk above) the next call starts again at the first position.
  F rec(10);
  I4 nwr = 0, maxw = 10;
  GREC73("MYGROUP", nwr, rec, maxw, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(rec[1], 1.0f);
  EXPECT_EQ(rec[2], 1.0f);
  // An order the walk does not know ends it at once instead of reading one place for ever.
  SFIR73("MYGROUP", 7, ierr);
  GREC73("MYGROUP", nwr, rec, maxw, ierr);
  EXPECT_EQ(ierr, kEndOfGroup);
  // Unknown group: 7309.
  GREC73("NOSUCH", nwr, rec, maxw, ierr);
  EXPECT_EQ(ierr, kNoTable);
}

TEST(GetRecords, ThreeReferencesInEachOrder) {
  dhs_test::Listing listing;
  start(listing.path());
  I4 ierr = 0;
  const std::array<I4, 3> dims{2, 2, 2};
  PTAB73("MYTHREE", dims, 3, ierr);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j)
      for (int k = 1; k <= 2; ++k) put("MYTHREE", F{5, float(i), float(j), float(k), float(100 * i + 10 * j + k)});
  auto codes = [&](I4 order) {
    SFIR73("MYTHREE", order, ierr);
    std::vector<int> v;
    for (;;) {
      F rec(5);
      I4 nwr = 0, maxw = 5;
      GREC73("MYTHREE", nwr, rec, maxw, ierr);
      if (ierr != 0) break;
      v.push_back(static_cast<int>(rec[4]));
    }
    EXPECT_EQ(ierr, kEndOfGroup);
    return v;
  };
  EXPECT_EQ(codes(1), (std::vector<int>{111, 112, 121, 122, 211, 212, 221, 222}));
  EXPECT_EQ(codes(2), (std::vector<int>{111, 112, 211, 212, 121, 122, 221, 222}));
  EXPECT_EQ(codes(3), (std::vector<int>{111, 211, 121, 221, 112, 212, 122, 222}));
}

TEST(GetRecords, ChainsCutRecordsAndDoublePrecision) {
  dhs_test::Listing listing;
  start(listing.path());
  I4 ierr = 0;
  const std::array<I4, 3> dims{2, 1, 0};
  PTAB73("BNDISPL", dims, 52, ierr);
  for (int n = 1; n <= 3; ++n) put("BNDISPL", F{7, 1, float(n), 0, 0, 1, 0});
  put("BNDISPL", F{7, 2, 9, 0, 0, 1, 0});
  SFIR73("BNDISPL", 1, ierr);
  std::vector<std::pair<I4, int>> got;
  for (;;) {
    F rec(7);
    I4 nwr = 0, maxw = 7;
    GREC73("BNDISPL", nwr, rec, maxw, ierr);
    if (ierr == kEndOfGroup) break;
    got.emplace_back(ierr, static_cast<int>(rec[2]));
  }
  EXPECT_EQ(
      got, (std::vector<std::pair<I4, int>>{{kMoreRecords, 1}, {kMoreRecords, 2}, {kLastRecord, 3}, {kLastRecord, 9}}));

  // A double-precision record of 3000 words through the conversion buffer, whole and cut.
  const std::array<I4, 3> one{1, 0, 0};
  PTAB73("MYDBL", one, 201, ierr);
  std::vector<double> big(3000);
  for (std::size_t k = 0; k < big.size(); ++k) big[k] = 1.0 + static_cast<double>(k) / 8;
  big[0] = 3000;
  big[1] = 1;
  I4 maxw = 3000;
  PRES73_D("MYDBL", 3000, big, maxw, ierr);
  ASSERT_EQ(ierr, 0);
  SFIR73("MYDBL", 0, ierr);
  F rec(5000);
  I4 nwr = 0;
  maxw = 5000;
  GREC73("MYDBL", nwr, rec, maxw, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(nwr, 3000);
  for (std::size_t k = 0; k < 3000; ++k) ASSERT_EQ(rec[k], static_cast<float>(big[k])) << k;
  SFIR73("MYDBL", 0, ierr);
  std::vector<double> back(2000);
  maxw = 2000;
  GREC73_D("MYDBL", nwr, back, maxw, ierr);
  EXPECT_EQ(ierr, kLongerThanBuffer);
  EXPECT_EQ(nwr, 2000);
  EXPECT_EQ(back[1999], big[1999]);

  // A destroyed length word: -7356.
  const std::array<std::int64_t, 1> zero{0};
  I8 p = ifrecords_test::first_table_entry("MYDBL");
  dhs::MAWT02(3, p, 1, zero);
  SFIR73("MYDBL", 0, ierr);
  GREC73("MYDBL", nwr, rec, maxw, ierr);
  EXPECT_EQ(ierr, -kRecordDestroyed);
  EXPECT_EQ(nwr, 0);
}

}  // namespace

namespace {

// Records of 4-byte values read through the held-block reads give the records put: values, counts and
// statuses of records of many lengths, cut at many widths, across block ends and beyond the conversion
// buffer, and a destroyed one. The table has runs of empty entries, walked over in one look where a
// buffered block holds them.
TEST(GetRecords, HeldRecordReadsAsBlockReads) {
  dhs_test::Listing listing;
  start(listing.path());
  I4 ierr = 0;
  std::mt19937 rng(5);
  std::vector<int> at{1};
  while (at.size() < 80) at.push_back(at.back() + 1 + (rng() % 3 == 0 ? static_cast<int>(rng() % 40) : 0));
  const std::array<I4, 3> dims{at.back(), 0, 0};
  PTAB73("MYLENS", dims, 1, ierr);
  std::vector<F> records;
  for (const int i : at) {
    F rec(2 + rng() % (rng() % 8 == 0 ? 1300 : 60));  // the length and at least the reference
    for (float& v : rec) v = static_cast<float>(rng() % 100000) / 8;
    rec[0] = static_cast<float>(rec.size());
    rec[1] = static_cast<float>(i);
    put("MYLENS", rec);
    records.push_back(rec);
  }
  const std::array<std::int32_t, 1> zero{0};
  I8 p = ifrecords_test::first_table_entry("MYLENS");
  dhs::MAWS02(3, p, 1, zero);  // record 1 destroyed
  std::mt19937 widths(9);
  SFIR73("MYLENS", 0, ierr);
  int k = 0;
  for (; k < 81; ++k) {
    F rec(1100, -1.0f);
    I4 nwr = 0, maxw = static_cast<I4>(widths() % 4 == 0 ? widths() % 1100 : 1100);
    GREC73("MYLENS", nwr, rec, maxw, ierr);
    if (ierr == kEndOfGroup) break;
    if (k == 0) {
      EXPECT_EQ(ierr, -kRecordDestroyed);
      continue;
    }
    ASSERT_TRUE(ierr == 0 || ierr == kLongerThanBuffer) << k << " " << ierr;
    const F& want = records[static_cast<std::size_t>(k)];
    EXPECT_EQ(ierr == 0 ? want.size() : static_cast<std::size_t>(maxw), static_cast<std::size_t>(nwr)) << k;
    EXPECT_TRUE(std::equal(rec.begin(), rec.begin() + nwr, want.begin())) << k;
    EXPECT_TRUE(std::all_of(rec.begin() + nwr, rec.end(), [](float v) { return v == -1.0f; })) << k;
  }
  EXPECT_EQ(k, 80);  // every record, then the end of the group
}

// Records got by reference (GRES73) through the held-block reads give the records put: values, counts and
// statuses, for records of many lengths cut at many widths (none too), across block ends and beyond the
// conversion buffer, and a destroyed one.
TEST(GetRecords, HeldRecordsByReference) {
  dhs_test::Listing listing;
  start(listing.path());
  I4 ierr = 0;
  std::mt19937 rng(7);
  const int count = 90;
  PTAB73("MYLENS", std::array<I4, 3>{count, 0, 0}, 1, ierr);
  std::vector<F> records;
  for (int i = 1; i <= count; ++i) {
    F rec(2 + rng() % (rng() % 8 == 0 ? 1300 : 60));
    for (float& v : rec) v = static_cast<float>(rng() % 100000) / 8;
    rec[0] = static_cast<float>(rec.size());
    rec[1] = static_cast<float>(i);
    put("MYLENS", rec);
    records.push_back(rec);
  }
  const std::array<std::int32_t, 1> zero{0};
  I8 p = ifrecords_test::first_table_entry("MYLENS");
  dhs::MAWS02(3, p, 1, zero);  // record 1 destroyed
  std::mt19937 picks(3);
  int destroyed = 0;
  for (int k = 0; k < 300; ++k) {
    const I4 r = static_cast<I4>(1 + picks() % count);
    const std::array<I4, 1> ref{r};
    const I4 maxw = static_cast<I4>(picks() % 4 == 0 ? picks() % 1100 : 1100);
    F rec(1100, -1.0f);
    I4 nwr = 0;
    GRES73("MYLENS", nwr, ref, 1, std::span<float>(rec).first(static_cast<std::size_t>(maxw)), maxw, ierr);
    SCOPED_TRACE(std::to_string(k) + ": record " + std::to_string(r) + " into " + std::to_string(maxw));
    if (r == 1) {
      EXPECT_EQ(ierr, -kRecordDestroyed);
      ++destroyed;
      continue;
    }
    const F& want = records[static_cast<std::size_t>(r - 1)];
    const bool whole = static_cast<std::size_t>(maxw) >= want.size();
    EXPECT_EQ(ierr, whole ? 0 : kLongerThanBuffer);
    ASSERT_EQ(static_cast<std::size_t>(nwr), whole ? want.size() : static_cast<std::size_t>(maxw));
    EXPECT_TRUE(std::equal(rec.begin(), rec.begin() + nwr, want.begin()));
    EXPECT_TRUE(std::all_of(rec.begin() + nwr, rec.end(), [](float v) { return v == -1.0f; }));
  }
  EXPECT_GT(destroyed, 0);
}

// The reference word a record carries is rounded half away from zero before it is compared with the
// reference asked for: whole, halfway and nearly halfway values, and words that are no number at all or
// lie far beyond every reference (NaN, infinities, 1e30).
TEST(GetRecords, ReferenceWordRoundedHalfAway) {
  dhs_test::Listing listing;
  start(listing.path());
  I4 ierr = 0;
  PTAB73("MYREFS", std::array<I4, 3>{3, 0, 0}, 1, ierr);
  for (int i = 1; i <= 3; ++i) put("MYREFS", F{6, float(i), 0.25f, 0.5f, 0.75f, 1});
  const I8 ind = [] {
    I8 i = 0;
    I4 a = 0, b = 0, e = 0;
    FGRI73("MYREFS", i, a, b, e);
    return i;
  }();
  const auto word_1 = [&](I4 ref) {  // where record REF begins
    std::array<std::int64_t, 1> entry{};
    I8 p = rdir73().at(ind, IPTAB) + ref;
    dhs::MARI02(3, p, 1, entry);
    return entry[0];
  };
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* id;
    float word;
    I4 ref, ierr;
  };
  const Case cases[] = {
      {"whole", 1.0f, 1, 0},
      {"half-up", 0.5f, 1, 0},
      {"below-half", std::nextafter(0.5f, 0.0f), 1, -kRecordDestroyed},
      {"nearly-next", std::nextafter(1.5f, 0.0f), 1, 0},
      {"next-half", 1.5f, 1, -kRecordDestroyed},
      {"next-half-taken", 1.5f, 2, 0},
      {"two-and-half", 2.5f, 3, 0},
      {"zero", 0.0f, 1, -kRecordDestroyed},
      {"negative", -1.0f, 1, -kRecordDestroyed},
      {"nan", std::numeric_limits<float>::quiet_NaN(), 1, -kRecordDestroyed},
      {"infinity", inf, 3, -kRecordDestroyed},
      {"minus-infinity", -inf, 1, -kRecordDestroyed},
      {"huge", 1e30f, 2, -kRecordDestroyed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    I8 p = word_1(c.ref) + 1;
    const std::array<std::int32_t, 1> w{std::bit_cast<std::int32_t>(c.word)};
    dhs::MAWS02(3, p, 1, w);
    F rec(6, -1.0f);
    I4 nwr = 0;
    const std::array<I4, 1> ref{c.ref};
    GRES73("MYREFS", nwr, ref, 1, rec, 6, ierr);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(nwr, c.ierr == 0 ? 6 : 0);
  }
}

// Sparse tables of two and three references walked in every order (runs of empty entries passed in one
// look where a buffered block holds them): the records in the order the walk's indices give.
TEST(GetRecords, SparseTablesWalkedAsEntryByEntry) {
  dhs_test::Listing listing;
  start(listing.path());
  std::mt19937 rng(17);
  struct Group {
    std::string name;
    std::array<I4, 3> dims;
    I4 nref, orders;
  };
  for (const Group& g : {Group{"MYPAIRS", {5, 700, 0}, 2, 2}, Group{"MYTRIPLE", {3, 4, 300}, 3, 3}}) {
    I4 ierr = 0;
    PTAB73(g.name, g.dims, g.nref, ierr);
    ASSERT_EQ(ierr, 0);
    std::vector<std::array<int, 3>> refs;  // of the records put, about one entry in twenty
    for (int i = 1; i <= g.dims[0]; ++i)
      for (int j = 1; j <= g.dims[1]; ++j)
        for (int k = 1; k <= std::max(g.dims[2], 1); ++k)
          if (rng() % 20 == 0) {
            refs.push_back({i, j, g.nref == 3 ? k : 0});
            put(g.name, F{8, float(i), float(j), g.nref == 3 ? float(k) : 0.5f, 1, 2, 3, 4});
          }
    for (I4 order = 1; order <= g.orders; ++order) {
      // The walk's order: the fastest index last in the key.
      std::vector<std::array<int, 3>> want = refs;
      const auto key = [&](const std::array<int, 3>& r) -> std::array<int, 3> {
        if (order == 1) return r;
        if (g.nref == 2) return {r[1], r[0], 0};
        return order == 2 ? std::array<int, 3>{r[1], r[0], r[2]} : std::array<int, 3>{r[2], r[1], r[0]};
      };
      std::ranges::sort(want, {}, key);
      std::vector<std::array<int, 3>> seen;
      SFIR73(g.name, order, ierr);
      for (;;) {
        F rec(10, 0.0f);
        I4 nwr = 0, maxw = 10;
        GREC73(g.name, nwr, rec, maxw, ierr);
        if (ierr != 0) break;
        seen.push_back({int(rec[1]), int(rec[2]), g.nref == 3 ? int(rec[3]) : 0});
      }
      EXPECT_EQ(ierr, kEndOfGroup) << g.name << " order " << order;
      EXPECT_EQ(seen, want) << g.name << " order " << order;
    }
  }
  // A type-5 chain, its links read in one look as well: each record once, the last one said, then the end.
  I4 ierr = 0;
  PTAB73("BNDISPL", std::array<I4, 3>{1, 1, 0}, 52, ierr);
  for (int n = 0; n < 40; ++n) put("BNDISPL", F{7, 1, float(n), 0, 0, 1, 0});
  std::vector<I4> statuses;
  std::vector<float> seen;
  SFIR73("BNDISPL", 1, ierr);
  for (int n = 0; n < 50; ++n) {
    F rec(7, -1.0f);
    I4 nwr = 0, maxw = 7;
    GREC73("BNDISPL", nwr, rec, maxw, ierr);
    statuses.push_back(ierr);
    if (ierr != kMoreRecords && ierr != kLastRecord) break;
    seen.push_back(rec[2]);
  }
  std::vector<I4> want(39, kMoreRecords);
  want.insert(want.end(), {kLastRecord, kEndOfGroup});
  EXPECT_EQ(statuses, want);
  std::ranges::sort(seen);
  for (int n = 0; n < 40 && n < static_cast<int>(seen.size()); ++n) EXPECT_EQ(seen[static_cast<std::size_t>(n)], float(n));
}

// The first record of a row of a two-reference group, from its pointer table entries alone: what reading
// the row record by record finds first, across runs of entries (rows of 2500); 7305 past the rows GNRC73
// says are used, 7338 for a group of one reference value, 7309 for a group without a table, 7331 for one
// known nowhere.
TEST(GetRecords, FirstRecordOfARow) {
  dhs_test::Listing listing;
  start(listing.path());
  I4 ierr = 0;
  PTAB73("MYPAIRS", std::array<I4, 3>{6, 2500, 0}, 2, ierr);
  ASSERT_EQ(ierr, 0);
  for (const auto& [i, j] : std::vector<std::pair<int, int>>{{1, 3}, {1, 2}, {3, 2500}, {4, 1025}, {4, 2000}})
    put("MYPAIRS", F{4, float(i), float(j), 0});
  I4 nrec = 0, nref = 0;
  std::array<I4, 3> ranges{};
  GNRC73("MYPAIRS", nrec, ranges, nref, ierr);
  ASSERT_EQ(ierr, 0);
  for (I4 row = 1; row <= ranges[0]; ++row) {
    I4 want = 0;
    for (I4 col = 1; col <= ranges[1] && want == 0; ++col) {
      F rec(4);
      I4 nwr = 0;
      GRES73("MYPAIRS", nwr, std::array<I4, 2>{row, col}, 2, rec, 4, ierr);
      if (ierr == 0) want = col;
    }
    I4 second = -1;
    first_in_row("MYPAIRS", row, second, ierr);
    EXPECT_EQ(ierr, 0) << row;
    EXPECT_EQ(second, want) << row;
  }
  EXPECT_EQ(std::vector<I4>({ranges[0], ranges[1]}), (std::vector<I4>{4, 2500}));
  I4 second = -1;
  first_in_row("MYPAIRS", ranges[0] + 1, second, ierr);
  EXPECT_EQ(ierr, kOutsideTable);
  EXPECT_EQ(second, 0);
  first_in_row("MYPAIRS", 0, second, ierr);
  EXPECT_EQ(ierr, kOutsideTable);
  PTAB73("MYONES", std::array<I4, 3>{3, 0, 0}, 1, ierr);
  first_in_row("MYONES", 1, second, ierr);
  EXPECT_EQ(ierr, kWrongReferenceCount);
  first_in_row("GNODE", 1, second, ierr);
  EXPECT_EQ(ierr, kNoTable);
  first_in_row("NOSUCH", 1, second, ierr);
  EXPECT_EQ(ierr, kUnknownGroup);
}

TEST(GetRecords, ByReferenceAndCounts) {
  dhs_test::Listing listing;
  start(listing.path());
  I4 ierr = 0;
  const std::array<I4, 3> dims{4, 3, 0};
  PTAB73("MYGROUP", dims, 2, ierr);
  const std::vector<std::pair<int, int>> at = {{1, 1}, {2, 3}, {3, 2}, {4, 1}, {4, 3}};
  for (const auto& [i, j] : at) {
    F rec(25, 0.5f);
    rec[0] = 25;
    rec[1] = float(i);
    rec[2] = float(j);
    put("MYGROUP", rec);
  }
  struct Case {
    std::array<I4, 3> ref;
    I4 n, maxw, ierr, nwr;
  };
  const std::vector<Case> cases = {
      {{2, 3, 0}, 2, 30, 0, 25},
      {{2, 3, 0}, 2, 10, kLongerThanBuffer, 10},
      {{2, 2, 0}, 2, 30, kRecordEmpty, 0},
      {{0, 1, 0}, 2, 30, kOutsideTable, 0},
      {{5, 1, 0}, 2, 30, kOutsideTable, 0},
      {{4, 3, 0}, 2, 1, kLongerThanBuffer, 1},
  };
  for (const Case& c : cases) {
    F rec(30, -1.0f);
    I4 nwr = -5;
    GRES73("MYGROUP", nwr, c.ref, c.n, std::span<float>(rec).first(static_cast<std::size_t>(c.maxw)), c.maxw, ierr);
    EXPECT_EQ(ierr, c.ierr) << c.ref[0] << "," << c.ref[1] << " maxw " << c.maxw;
    EXPECT_EQ(nwr, c.nwr);
  }
  // A record that carries other references than its slot: -7356 (read from the file when the caller's
  // array is too short to take them).
  const I8 ind = [] {
    I8 i = 0;
    I4 a = 0, b = 0, e = 0;
    FGRI73("MYGROUP", i, a, b, e);
    return i;
  }();
  std::array<std::int64_t, 1> entry{};
  I8 p = rdir73().at(ind, IPTAB) + 3 * 1 + 3;  // (2, 3)
  dhs::MARI02(3, p, 1, entry);
  const std::array<std::int32_t, 1> eight{std::bit_cast<std::int32_t>(8.0f)};
  p = entry[0] + 2;
  dhs::MAWS02(3, p, 1, eight);
  for (const I4 maxw : {30, 2}) {
    F rec(30);
    I4 nwr = 0;
    const std::array<I4, 3> ref{2, 3, 0};
    GRES73("MYGROUP", nwr, ref, 2, std::span<float>(rec).first(static_cast<std::size_t>(maxw)), maxw, ierr);
    EXPECT_EQ(ierr, -kRecordDestroyed) << maxw;
  }

  I4 nrec = 0, nref = 0;
  std::array<I4, 3> ranges{};
  GNRC73("MYGROUP", nrec, ranges, nref, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(nrec, 5);
  EXPECT_EQ(nref, 2);
  EXPECT_EQ(ranges[0], 4);
  EXPECT_EQ(ranges[1], 3);
  GNRC73("GNODE", nrec, ranges, nref, ierr);
  EXPECT_EQ(ierr, kNoTable);
  EXPECT_EQ(nrec, 0);
  EXPECT_EQ(ranges[0], 0);
  GNRC73("NOSUCH", nrec, ranges, nref, ierr);
  EXPECT_EQ(ierr, kUnknownGroup);

  // A type-5 chain: 7351 until the last, 7352; counted whole.
  const std::array<I4, 3> one{1, 1, 0};
  PTAB73("BNDISPL", one, 52, ierr);
  for (int n = 0; n < 3; ++n) put("BNDISPL", F{7, 1, float(n), 0, 0, 1, 0});
  F rec(7);
  I4 nwr = 0;
  const std::array<I4, 3> ref{1, 1, 0};
  GRES73("BNDISPL", nwr, ref, 2, rec, 7, ierr);
  EXPECT_EQ(ierr, kMoreRecords);
  GNRC73("BNDISPL", nrec, ranges, nref, ierr);
  EXPECT_EQ(nrec, 3);
}

}  // namespace

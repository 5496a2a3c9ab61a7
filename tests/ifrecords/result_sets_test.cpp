// Result sets on a direct-access results file: written, closed, the file reopened and every set selected
// and read back record for record; a set closed twice; the key table extended through "IEXT" by many sets;
// a damaged header refused while the other groups stay usable.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/results_fixture.hpp"
#include "iftoolkit/toolkit.hpp"

namespace {

using namespace ifrecords;
using F = std::vector<float>;

void start() { ifrecords_test::start_records(); }

void open(const std::string& dir, const char* status_word) {
  std::string status = status_word;
  status.resize(8, ' ');
  OPEN73(3, dir + "/", "sets", ".vin", status);
  ASSERT_NE(status.substr(0, 5), "ERROR");
}

void put(const std::string& name, const F& rec) { ifrecords_test::put_record(name, rec); }

// The records of set S: GCOORD by node, MYGROUP by (i, j), a BNDISPL chain.
void write_set(int s) {
  for (int node = 1; node <= 4; ++node) put("GCOORD", F{5, float(node), float(s), float(node * s), 0.5f});
  I4 ierr = 0;
  const std::array<I4, 3> dims{2, 3, 0};
  PTAB73("MYGROUP", dims, 2, ierr);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) put("MYGROUP", F{4, float(i), float(j), float(100 * s + 10 * i + j)});
  for (int n = 0; n < 2; ++n) put("BNDISPL", F{7, 1, float(s), float(n), 0, 1, 0});
}

void check_set(int s) {
  SCOPED_TRACE(s);
  I4 ierr = 0, nwr = 0;
  F rec(10);
  for (int node = 1; node <= 4; ++node) {
    const std::array<I4, 3> ref{node, 0, 0};
    GRES73("GCOORD", nwr, ref, 1, rec, 10, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(rec[3], float(node * s));
  }
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) {
      const std::array<I4, 3> ref{i, j, 0};
      GRES73("MYGROUP", nwr, ref, 2, rec, 10, ierr);
      ASSERT_EQ(ierr, 0);
      EXPECT_EQ(rec[3], float(100 * s + 10 * i + j));
    }
  SFIR73("BNDISPL", 1, ierr);
  std::vector<I4> statuses;
  for (;;) {
    I4 maxw = 10;
    GREC73("BNDISPL", nwr, rec, maxw, ierr);
    if (ierr == kEndOfGroup) break;
    statuses.push_back(ierr);
    EXPECT_EQ(rec[2], float(s));
  }
  EXPECT_EQ(statuses, (std::vector<I4>{kMoreRecords, kLastRecord}));
}

// Sets SETS of a file of one-record sets (a GCOORD of node 1 whose word 3 is the set's number) selected and
// read back.
void check_one_record_sets(std::initializer_list<I4> sets) {
  I4 ierr = 0;
  for (I4 s : sets) {
    I4 ref = s;
    CSEL73(ref, ierr);
    ASSERT_EQ(ierr, 0) << s;
    F rec(5);
    I4 nwr = 0;
    const std::array<I4, 3> one{1, 0, 0};
    GRES73("GCOORD", nwr, one, 1, rec, 5, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(rec[2], float(s));
  }
}

TEST(ResultSets, WrittenClosedReopenedAndReadBack) {
  dhs_test::Listing listing;
  start();
  open(listing.path(), "NEW");
  I4 ierr = 0;
  for (const int s : {5, 3}) {
    write_set(s);
    PSEL73(s, ierr);
    ASSERT_EQ(ierr, 0) << s;
    RSEL73(ierr);
    ASSERT_EQ(ierr, 0);
  }
  // The same reference again replaces the set in place.
  write_set(7);
  PSEL73(3, ierr);
  EXPECT_EQ(ierr, kSetReplaced);
  RSEL73(ierr);
  CLOS73(0, ierr);
  ASSERT_EQ(ierr, 0);
  ASSERT_EQ(dhs::dhscom().IERR, 0);

  open(listing.path(), "OLD");
  I4 ref = 0;
  CSEL73(ref, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(ref, 5);  // the first set closed
  check_set(5);
  ref = 3;
  CSEL73(ref, ierr);
  ASSERT_EQ(ierr, 0);
  check_set(7);  // the records of the set that replaced it
  ref = 9;
  CSEL73(ref, ierr);
  EXPECT_EQ(ierr, kSetNotFound);
  I8 ind = 0;
  I4 nref = 0, irec = 0;
  FGRI73("GCOORD", ind, nref, irec, ierr);
  EXPECT_EQ(ind, 0);  // the input's groups are forgotten
  CLOS73(0, ierr);
}

TEST(ResultSets, ManySetsExtendTheKeyTable) {
  dhs_test::Listing listing;
  start();
  open(listing.path(), "NEW");
  I4 ierr = 0;
  for (int s = 1; s <= 80; ++s) {
    put("GCOORD", F{5, 1, float(s), 0, 0});
    PSEL73(s, ierr);
    ASSERT_EQ(ierr, 0) << s;
    RSEL73(ierr);
  }
  CLOS73(0, ierr);
  ASSERT_EQ(ierr, 0);
  open(listing.path(), "OLD");
  check_one_record_sets({1, 40, 80});
  CLOS73(0, ierr);
}

// The key table of a results file read from its bytes as another program reads it: entries from half-word 1
// ([2051, 4 characters, 4 characters], n, n - 1 data words), "IEXT" going on at the half-word in its data
// words 2-3 in an area of data word 4 half-words, "IEND" ending it.
struct KeyTableOnFile {
  std::int64_t halves = 0;      // the file's size in half-words
  std::int64_t area_end = 0;    // the last half-word of the last "IEXT" area (0: none)
  std::int64_t end_at = 0;      // the half-word of "IEND" (0: not found inside the file)
  int results = 0;              // "RESULTS " entries
};

KeyTableOnFile key_table_on_file(const std::string& path) {
  const std::string bytes = keldar_test::read_file(path);
  KeyTableOnFile t;
  t.halves = static_cast<std::int64_t>(bytes.size() / 4);
  const auto h = [&](std::int64_t k) {  // half-word K (1-based), 0 past the end
    std::int32_t v = 0;
    if (k >= 1 && k <= t.halves) std::memcpy(&v, bytes.data() + 4 * (k - 1), 4);
    return v;
  };
  std::int64_t pos = 1;
  for (int entries = 0; entries < 1000 && pos + 3 <= t.halves && h(pos) == 8 * 256 + 3; ++entries) {
    const std::string key = bytes.substr(static_cast<std::size_t>(4 * pos), 8);
    const std::int64_t n = h(pos + 3);
    if (key == "IEND    ") {
      t.end_at = pos;
      break;
    }
    if (key == "RESULTS ") ++t.results;
    if (key == "IEXT    ") {
      const std::int64_t next = static_cast<std::uint32_t>(h(pos + 5)) | (std::int64_t{h(pos + 6)} << 32);
      t.area_end = next + h(pos + 7) - 1;
      if (next <= pos) break;
      pos = next;
      continue;
    }
    pos += 3 + n;
  }
  return t;
}

// Sets of one record each until a set's entry takes the key table's first extension area, the last set
// closed: the area is written whole when it is taken (a flushed file holds it), the closed file holds the
// area and the table's end inside it, and it opens for writing: a further set is put and closed, and every
// set is read back.
TEST(ResultSets, TheSetThatExtendsTheKeyTableLastLeavesAFileThatOpensForWriting) {
  dhs_test::Listing listing;
  start();
  open(listing.path(), "NEW");
  const std::string path = listing.path() + "/sets.vin";
  I4 ierr = 0, sets = 0;
  for (I4 s = 1; s <= 100 && sets == 0; ++s) {
    put("GCOORD", F{5, 1, float(s), 0, 0});
    PSEL73(s, ierr);
    ASSERT_EQ(ierr, 0) << s;
    RSEL73(ierr);
    const KeyTableOnFile t = key_table_on_file(path);  // as flushed by the set's close
    if (t.area_end == 0) continue;
    sets = s;
    EXPECT_LE(t.area_end, t.halves) << "the new area runs past the file's end";
  }
  ASSERT_GT(sets, 1);
  CLOS73(0, ierr);
  ASSERT_EQ(ierr, 0);
  const KeyTableOnFile closed = key_table_on_file(path);
  EXPECT_LE(closed.area_end, closed.halves);
  EXPECT_GT(closed.end_at, 0);
  EXPECT_EQ(closed.results, sets);

  std::string status = "OLD     ";
  OPEN73(3, listing.path() + "/", "sets", ".vin", status);
  ASSERT_EQ(status.substr(0, 7), "RESULTS");
  I4 in = 0, out = 3;
  SRES73(in, "DEFAULT", out, "TREMAL", 0, ierr);
  put("GCOORD", F{5, 1, float(sets + 1), 0, 0});
  PSEL73(sets + 1, ierr);
  EXPECT_EQ(ierr, 0);
  CLOS73(0, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(key_table_on_file(path).results, sets + 1);

  open(listing.path(), "READ");
  check_one_record_sets({1, sets, sets + 1});
  CLOS73(0, ierr);
}

TEST(ResultSets, ADamagedHeaderLeavesTheOtherGroupsUsable) {
  dhs_test::Listing listing;
  start();
  open(listing.path(), "NEW");
  I4 ierr = 0;
  write_set(2);
  I8 ind = 0;
  I4 nref = 0, irec = 0;
  FGRO73("MYGROUP", ind, nref, irec, ierr);
  PSEL73(2, ierr);
  ASSERT_EQ(ierr, 0);
  // The header count of MYGROUP destroyed on the file.
  const std::array<std::int64_t, 1> bad{1000};
  I8 p = rdir73().at(ind, IPHED) + 3;
  dhs::MAWI02(3, p, 1, bad);
  RSEL73(ierr);
  CLOS73(0, ierr);
  open(listing.path(), "OLD");
  I4 ref = 2;
  CSEL73(ref, ierr);
  EXPECT_EQ(ierr, -kTableCorrupted);
  I4 nwr = 0;
  F rec(10);
  const std::array<I4, 3> node{3, 0, 0};
  GRES73("GCOORD", nwr, node, 1, rec, 10, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(rec[3], 6.0f);
  const std::array<I4, 3> ij{1, 1, 0};
  GRES73("MYGROUP", nwr, ij, 2, rec, 10, ierr);
  EXPECT_EQ(ierr, kNoTable);  // not restored
  CLOS73(0, ierr);
}

}  // namespace

namespace {

TEST(ResultSets, ReleaseKeepsTheHierarchyGroups) {
  dhs_test::Listing listing;
  start();
  open(listing.path(), "NEW");
  I4 ierr = 0;
  put("HIERARCH", F{4, 1, 2, 3});
  put("GCOORD", F{5, 1, 0, 0, 0});
  RSEL73(ierr);
  EXPECT_EQ(ierr, 0);
  I8 ind = 0;
  I4 nref = 0, irec = 0;
  FGRO73("HIERARCH", ind, nref, irec, ierr);
  EXPECT_GT(ind, 0);
  FGRO73("GCOORD", ind, nref, irec, ierr);
  EXPECT_EQ(ind, 0);
  EXPECT_TRUE(rdir73().consistent());
  // A second close of the same set: one "RESULTS " entry, pointing to the new directory.
  PSEL73(4, ierr);
  EXPECT_EQ(ierr, 0);
  PSEL73(4, ierr);
  EXPECT_EQ(ierr, kSetReplaced);
  CLOS73(0, ierr);
  open(listing.path(), "OLD");
  I4 ref = 0;
  CSEL73(ref, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(ref, 4);
  CLOS73(0, ierr);
}

}  // namespace

// Result sets on a direct-access results file: written, closed, the file reopened and every set selected
// and read back record for record; a set closed twice; the key table extended through "IEXT" by many sets;
// a damaged header refused while the other groups stay usable. Sets found by reference as the key table's
// bytes say, in any order: closed and selected in turn, in a table another program changed, and in one
// changed on the file while it is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "ifrecords/results_fixture.hpp"
#include "iftoolkit/toolkit.hpp"
#include "platform/recio.hpp"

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
  struct Entry {
    std::string key;
    std::int64_t pos = 0;       // its half-word
    std::int32_t d1 = 0;        // data word 1 (a set's reference)
    std::int64_t position = 0;  // data words 2-3 as one 8-byte value (a set's directory)
  };
  std::int64_t halves = 0;      // the file's size in half-words
  std::int64_t area_end = 0;    // the last half-word of the last "IEXT" area (0: none)
  std::int64_t end_at = 0;      // the half-word of "IEND" (0: not found inside the file)
  int results = 0;              // "RESULTS " entries
  std::vector<Entry> entries;   // every entry walked, "IEND" last
  /// The directory of the first set of reference REF (the first set of all for 0); 0 when there is none.
  std::int64_t directory(std::int32_t ref) const {
    for (const Entry& e : entries)
      if (e.key == "RESULTS " && (ref == 0 || e.d1 == ref)) return e.position;
    return 0;
  }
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
  for (int entries = 0; entries < 10000 && pos + 3 <= t.halves && h(pos) == 8 * 256 + 3; ++entries) {
    const std::string key = bytes.substr(static_cast<std::size_t>(4 * pos), 8);
    const std::int64_t n = h(pos + 3);
    t.entries.push_back({key, pos, h(pos + 4), static_cast<std::uint32_t>(h(pos + 5)) | (std::int64_t{h(pos + 6)} << 32)});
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

namespace {

// A set of one record (GCOORD of node 1 whose word 3 is TAG) closed under reference REF with status WANT.
void close_tagged(I4 ref, float tag, I4 want) {
  put("GCOORD", F{5, 1, tag, 0, 0});
  I4 ierr = 0;
  PSEL73(ref, ierr);
  EXPECT_EQ(ierr, want) << ref;
  RSEL73(ierr);
}

// CSEL73 of REF: its status, the reference it returns and the tag of the set selected (-1 without one).
struct Selected {
  I4 status = 0, ref = 0;
  float tag = -1;
};
Selected select(I4 ref) {
  Selected s;
  s.ref = ref;
  CSEL73(s.ref, s.status);
  if (s.status != 0) return s;
  F rec(5);
  I4 nwr = 0, ierr = 0;
  const std::array<I4, 3> one{1, 0, 0};
  GRES73("GCOORD", nwr, one, 1, rec, 5, ierr);
  if (ierr == 0) s.tag = rec[2];
  return s;
}

}  // namespace

// Sets closed in a random order of scattered references, some closed again, and selected in between on the
// file being written: each selection gives the set its reference was closed with last (7345 for one not
// closed yet) and the index agrees with the table; the closed file's bytes hold one entry for each reference,
// and after a reopen every set is found in another order, the first closed for reference 0.
TEST(ResultSets, SetsClosedAndSelectedInTurnAreFoundByReference) {
  dhs_test::Listing listing;
  ifrecords_test::start_vin(listing.path(), "sets");
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  std::mt19937 random(7);
  std::vector<I4> refs;
  for (I4 k = 1; k <= 150; ++k) refs.push_back(1 + k * 7919 % 100000);
  std::shuffle(refs.begin(), refs.end(), random);
  std::map<I4, float> tag;
  I4 ierr = 0;
  for (std::size_t k = 0; k < refs.size(); ++k) {
    close_tagged(refs[k], float(k + 1), 0);
    tag[refs[k]] = float(k + 1);
    if (k % 7 == 3) {
      const I4 closed = refs[random() % (k + 1)];
      const Selected s = select(closed);
      EXPECT_EQ(s.status, 0) << closed;
      EXPECT_EQ(s.tag, tag[closed]) << closed;
      if (k + 1 < refs.size()) {
        EXPECT_EQ(select(refs[k + 1]).status, kSetNotFound);
      }
      RSEL73(ierr);
    }
    if (k % 11 == 5) {
      const I4 again = refs[random() % (k + 1)];
      tag[again] = 1000.0f + float(k);
      close_tagged(again, tag[again], kSetReplaced);
    }
    ASSERT_TRUE(detail::result_set_index().consistent()) << k;
  }
  CLOS73(0, ierr);
  ASSERT_EQ(ierr, 0);

  const KeyTableOnFile t = key_table_on_file(listing.path() + "/sets.vin");
  EXPECT_EQ(t.results, int(refs.size()));
  EXPECT_GT(t.area_end, 0);  // the table went on through "IEXT"
  for (I4 r : refs)
    EXPECT_EQ(std::count_if(t.entries.begin(), t.entries.end(), [&](const auto& e) { return e.key == "RESULTS " && e.d1 == r; }), 1);

  open(listing.path(), "READ");
  std::shuffle(refs.begin(), refs.end(), random);
  for (I4 r : refs) {
    const Selected s = select(r);
    EXPECT_EQ(s.status, 0) << r;
    EXPECT_EQ(s.tag, tag[r]) << r;
  }
  EXPECT_EQ(select(0).ref, t.entries[std::size_t(std::find_if(t.entries.begin(), t.entries.end(), [](const auto& e) {
                                                   return e.key == "RESULTS ";
                                                 }) - t.entries.begin())].d1);
  EXPECT_EQ(select(100001).status, kSetNotFound);
  EXPECT_TRUE(detail::result_set_index().consistent());
  CLOS73(0, ierr);
}

namespace {

// Half-word K (1-based) of the file at PATH set to V.
void write_half(const std::string& path, std::int64_t k, std::int32_t v) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(4 * (k - 1));
  f.write(reinterpret_cast<const char*>(&v), 4);
}
void write_key_text(const std::string& path, std::int64_t pos, const char* key) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(4 * pos);
  f.write(key, 8);
}

}  // namespace

// A results file whose key table another program changed between runs: the entry of set 5 turned into an
// entry of another kind (the set deleted), the references of sets 10 and 20 exchanged, set 30's entry given
// reference 3 behind set 3's own, and set 1's reference 77. Opened OLD, every reference selects the set whose
// directory the first entry of that reference names in the file's bytes, in any order, and one without an
// entry gives 7345; with the trace on, the lines name the table's keys up to the set's entry.
TEST(ResultSets, AKeyTableChangedByAnotherProgramIsFoundAsItsBytesSay) {
  dhs_test::Listing listing;
  start();
  open(listing.path(), "NEW");
  constexpr I4 N = 90;
  for (I4 s = 1; s <= N; ++s) close_tagged(s, float(s), 0);
  I4 ierr = 0;
  CLOS73(0, ierr);
  ASSERT_EQ(ierr, 0);
  const std::string path = listing.path() + "/sets.vin";
  const KeyTableOnFile written = key_table_on_file(path);
  std::map<std::int64_t, float> tag_of;  // the tag of each directory
  for (const auto& e : written.entries)
    if (e.key == "RESULTS ") tag_of[e.position] = float(e.d1);
  const auto entry_of = [&](I4 ref) {
    return *std::find_if(written.entries.begin(), written.entries.end(), [&](const auto& e) { return e.key == "RESULTS " && e.d1 == ref; });
  };
  write_key_text(path, entry_of(5).pos, "RESERVED");
  write_half(path, entry_of(10).pos + 4, 20);
  write_half(path, entry_of(20).pos + 4, 10);
  write_half(path, entry_of(30).pos + 4, 3);
  write_half(path, entry_of(1).pos + 4, 77);
  const KeyTableOnFile changed = key_table_on_file(path);
  ASSERT_EQ(changed.results, N - 1);

  open(listing.path(), "OLD");
  std::vector<I4> refs{0, 77};
  for (I4 s = 1; s <= N + 1; ++s) refs.push_back(s);
  std::shuffle(refs.begin(), refs.end(), std::mt19937(3));
  for (I4 r : refs) {
    SCOPED_TRACE(r);
    const Selected s = select(r);
    const std::int64_t directory = changed.directory(r);
    if (directory == 0) {
      EXPECT_EQ(s.status, kSetNotFound);
      continue;
    }
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.tag, tag_of[directory]);
  }
  EXPECT_EQ(select(0).ref, 77);
  EXPECT_EQ(select(10).tag, 20.0f);
  EXPECT_EQ(select(3).tag, 3.0f);
  EXPECT_EQ(select(30).status, kSetNotFound);
  EXPECT_TRUE(detail::result_set_index().consistent());

  listing.lines();
  {
    I4 in = 3, out = 0;
    SRES73(in, "TREMAL", out, "DEFAULT", 3, ierr);
    select(40);
    std::vector<std::string> traced;
    for (const std::string& l : listing.lines())
      if (l.rfind("     CSEL73, Text: ", 0) == 0) traced.push_back(l);
    std::vector<std::string> want;
    for (const auto& e : changed.entries) {
      want.push_back("     CSEL73, Text: " + e.key + " Record:");
      if (e.key == "RESULTS " && e.d1 == 40) break;
    }
    EXPECT_EQ(traced, want);
  }
  CLOS73(0, ierr);
}

namespace {

struct Break {
  const char* id;
  const char* key;                    // the entry written where "IEND" stood
  std::array<std::int32_t, 5> words;  // its count and four data words
  I4 select_status, close_status;
};
void PrintTo(const Break& b, std::ostream* os) { *os << b.id; }
class KeyTableBrokenWhileOpen : public testing::TestWithParam<Break> {};

}  // namespace

// Three sets closed, then the table's "IEND" overwritten on the open file (through the data handling system,
// as another writer of the file would) by an entry that leads nowhere: the sets before it are still selected,
// a set beyond it is refused each time it is asked for (the break is met again, not remembered as an end),
// and closing a fourth set is refused too.
TEST_P(KeyTableBrokenWhileOpen, SetsBeforeTheBreakAreFoundAndTheBreakIsMetEachTime) {
  const Break& b = GetParam();
  dhs_test::Listing listing;
  ifrecords_test::start_vin(listing.path(), "sets");
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  for (I4 s = 1; s <= 3; ++s) close_tagged(s, float(s), 0);
  EXPECT_EQ(select(9).status, kSetNotFound);  // the index knows the whole table
  I4 ierr = 0;
  RSEL73(ierr);
  const detail::ResultSetIndex::File& x = detail::result_set_index().files.at(3);
  ASSERT_TRUE(x.ended);
  std::array<std::int32_t, 8> entry{};
  std::string key = b.key;
  std::int64_t nchar = 8, nwords = 0, at = x.entries.back().pos;
  dhs::PKTX00(key, nchar, std::span<std::int32_t>(entry).first(3), nwords, 1);
  std::copy(b.words.begin(), b.words.end(), entry.begin() + 3);
  dhs::MAWS02(3, at, 8, entry);
  for (I4 r : {9, 2, 9}) {
    SCOPED_TRACE(r);
    const Selected s = select(r);
    EXPECT_EQ(s.status, r == 9 ? b.select_status : 0);
    if (r == 2) {
      EXPECT_EQ(s.tag, 2.0f);
    }
    RSEL73(ierr);
  }
  put("GCOORD", F{5, 1, 4, 0, 0});
  PSEL73(4, ierr);
  EXPECT_EQ(ierr, b.close_status);
  dhs::dhscom().IERR = 0;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, KeyTableBrokenWhileOpen,
    testing::Values(Break{"continued_backwards", "IEXT    ", {5, 0, 1, 0, 512}, -kResultNotFound, -kKeyTableUpdate},
                    Break{"counting_no_half_words", "UNKNOWN1", {0, 0, 0, 0, 0}, -kResultNotFound, -kKeyTableUpdate}),
    [](const testing::TestParamInfo<Break>& info) { return std::string(info.param.id); });

// The directory after releases (invariant (2) of RDIR73): RSEL73 releases the set's groups below a HIERARCH
// group, which stays, so their entries stay below NGROUP; the two-reference group's entry keeps the extents of
// its second reference, as the release leaves them, and holds no table of any file. PSEL73's "PTAB" entry,
// released, belongs to no file either. The directory is consistent, and selecting the set again takes the
// entries with every word set.
TEST(ResultSets, EntriesReleasedBelowAGroupThatStaysHoldNoTable) {
  dhs_test::Listing listing;
  ifrecords_test::start_records({.scratch_arrays = true});  // HIERARCH's table is held in one
  std::string status = "NEW     ";
  OPEN73(3, listing.path() + "/", "sets", ".vin", status);
  I4 in = 3, out = 3, ierr = 0;
  SRES73(in, "TREMAL", out, "TREMAL", 0, ierr);
  write_set(1);
  put("HIERARCH", F{4, 1, 0, 0});
  RDIR73& d = rdir73();
  const I8 groups = d.NGROUP;
  I8 mygroup = 0;
  I4 nref = 0, irec = 0;
  FGRO73("MYGROUP", mygroup, nref, irec, ierr);
  ASSERT_GT(mygroup, 0);
  PSEL73(1, ierr);
  ASSERT_EQ(ierr, 0);
  ASSERT_EQ(d.NGROUP, groups);
  const I8 ptab = RDIR73::ind_of(groups + 1);
  EXPECT_EQ(d.name_of(ptab), "        ");
  EXPECT_EQ(d.at(ptab, IFTAB), 0);
  EXPECT_EQ(d.at(ptab, IPTAB), 0);
  EXPECT_EQ(d.at(ptab, IATAB), 0);
  RSEL73(ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(d.NGROUP, groups);  // HIERARCH, the last, stays
  EXPECT_EQ(d.name_of(mygroup), "        ");
  EXPECT_EQ(d.at(mygroup, IFTAB), 0);
  EXPECT_EQ(d.at(mygroup, NWAL2), 3);  // left as it stood
  EXPECT_TRUE(d.consistent());
  I4 one = 1;
  CSEL73(one, ierr);
  ASSERT_EQ(ierr, 0);
  check_set(1);
  EXPECT_TRUE(d.consistent());
}

namespace {

// What a selection of ASKED gives: its status and reference, the directory right after it (every word and
// name), then each record of the set read (GCOORD by node, MYGROUP by references, the BNDISPL walk): its status
// and a word that tells the set.
struct Answers {
  I4 status = 0, ref = 0;
  I8 ngroup = 0;
  std::vector<I8> words;
  std::vector<std::string> names;
  std::vector<float> read;
  bool operator==(const Answers&) const = default;
};
void PrintTo(const Answers& a, std::ostream* os) {
  *os << "status " << a.status << " ref " << a.ref << " NGROUP " << a.ngroup << " read";
  for (float v : a.read) *os << ' ' << v;
}
Answers select_and_read(I4 asked) {
  Answers a;
  a.ref = asked;
  CSEL73(a.ref, a.status);
  const RDIR73& d = rdir73();
  a.ngroup = d.NGROUP;
  a.words.assign(d.words.begin(), d.words.end());
  for (I8 b = 1; b <= RDIR73::MAX_GROUPS; ++b) a.names.push_back(d.entry_name(b));
  I4 ierr = 0, nwr = 0;
  F rec(10, 0);
  for (int node = 1; node <= 4; ++node) {
    const std::array<I4, 3> ref{node, 0, 0};
    GRES73("GCOORD", nwr, ref, 1, rec, 10, ierr);
    a.read.insert(a.read.end(), {float(ierr), rec[3]});
  }
  const std::array<I4, 3> ij{2, 3, 0};
  GRES73("MYGROUP", nwr, ij, 2, rec, 10, ierr);
  a.read.insert(a.read.end(), {float(ierr), rec[3]});
  SFIR73("BNDISPL", 0, ierr);
  for (int k = 0; k < 4; ++k) {
    I4 maxw = 10;
    GREC73("BNDISPL", nwr, rec, maxw, ierr);
    a.read.insert(a.read.end(), {float(ierr), rec[2]});
  }
  return a;
}

// Sets 1 and 2 (write_set) closed on sets.vin, which stays open as the current input and output.
void two_sets(const std::string& dir) {
  ifrecords_test::start_vin(dir, "sets");
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  I4 ierr = 0;
  for (int s : {1, 2}) {
    write_set(s);
    PSEL73(s, ierr);
    ASSERT_EQ(ierr, 0);
    RSEL73(ierr);
  }
}

// An event after set 1 was selected: what HAPPENs, whether it ends the selection kept (all but gets do),
// and what comes BEFORE the selection, so that the event alone makes its change.
struct Event {
  const char* id;
  void (*happen)(const std::string& dir);
  bool ends = true;
  void (*before)(const std::string& dir) = nullptr;
};
void PrintTo(const Event& e, std::ostream* os) { *os << e.id; }
class KeptSelection : public testing::TestWithParam<Event> {};

// Formatted unit 40 (DIR/out.vif) made the current output; the input stays sets.vin.
void formatted_output(const std::string& dir) {
  platform::recio::OpenSpec spec;
  spec.file = dir + "/out.vif";
  spec.status = platform::recio::Status::Replace;
  ASSERT_EQ(platform::recio::open(40, spec), 0);
  I4 in = 0, out = 40, ierr = 0;
  SRES73(in, "DEFAULT", out, "FORMATTED", 0, ierr);
  ASSERT_EQ(ierr, 0);
}

const std::array<I4, 3> kNode2{2, 0, 0};
const Event kEvents[] = {
    {"nothing", [](const std::string&) {}, false},
    {"gets_and_another_walking_order",
     [](const std::string&) {
       I4 ierr = 0, nwr = 0, maxw = 10, nw = 0, nrec = 0, nref = 0, second = 0;
       F rec(10);
       SFIR73("BNDISPL", 2, ierr);
       GREC73("BNDISPL", nwr, rec, maxw, ierr);
       SFIR73("MYGROUP", 0, ierr);
       GREC73("MYGROUP", nwr, rec, maxw, ierr);
       GRES73("GCOORD", nwr, kNode2, 1, rec, 10, ierr);
       GREM73("MYGROUP", nwr, std::array<I4, 3>{2, 2, 0}, 2, 2, rec, nw, ierr);
       std::array<I4, 3> ranges{};
       GNRC73("MYGROUP", nrec, ranges, nref, ierr);
       first_in_row("MYGROUP", 2, second, ierr);
       std::array<I8, 2> places{};
       row_places("MYGROUP", 1, std::array<I4, 2>{1, 3}, places, ierr);
     },
     false},
    {"put_of_a_new_group", [](const std::string&) { put("NEWGRP", F{3, 1, 7}); }},
    {"put_into_a_group_of_the_set", [](const std::string&) { put("GCOORD", F{5, 4, 99, 99, 99}); }},
    {"put_of_a_piece",
     [](const std::string&) {
       I4 ierr = 0, nw = 0;
       const std::array<I4, 3> one{1, 0, 0};
       PREM73("MYDATA", 3, one, 1, 1, F{3, 1, 5}, nw, ierr);
     }},
    {"put_of_a_piece_into_a_record_of_the_set",
     [](const std::string&) {
       I4 ierr = 0, nw = 0;
       PREM73("GCOORD", 5, kNode2, 1, 3, F{97}, nw, ierr);
     }},
    {"put_of_a_text_on_a_sequential_output",
     [](const std::string&) {
       I4 ierr = 0;
       const std::array<I4, 3> none{};
       PTXT73("TEXT", none, 1, "", 0, std::vector<std::string>{"A TEXT"}, 1, ierr);
     },
     true, formatted_output},
    {"put_of_a_text",
     [](const std::string&) {
       I4 ierr = 0;
       const std::array<I4, 3> none{};
       PTXT73("TEXT", none, 1, "", 0, std::vector<std::string>{"A TEXT"}, 1, ierr);
     }},
    {"delete_of_a_record",
     [](const std::string&) {
       I4 ierr = 0, nwr = 0;
       DREC73("GCOORD", nwr, kNode2, 1, ierr);
     }},
    {"delete_of_a_table",
     [](const std::string&) {
       I4 ierr = 0;
       DTAB73("MYGROUP", ierr);
     }},
    {"new_table",
     [](const std::string&) {
       I4 ierr = 0;
       PTAB73("NEWTAB", std::array<I4, 3>{3, 0, 0}, 1, ierr);
     }},
    {"new_temporary_table",
     [](const std::string&) {
       I4 ierr = 0;
       PTAB73("NEWTAB", std::array<I4, 3>{-1, 0, 0}, 1, ierr);
     }},
    {"table_completed",
     [](const std::string&) {
       put("TMPGRP", F{3, 1, 7});
       I4 ierr = 0;
       PTCL73("TMPGRP", ierr);
     }},
    {"table_of_the_set_completed",
     [](const std::string&) {
       I4 ierr = 0;
       PTCL73("GCOORD", ierr);
     }},
    {"header_written",
     [](const std::string&) {
       I8 ind = 0;
       I4 nref = 0, irec = 0, ierr = 0;
       FGRO73("GCOORD", ind, nref, irec, ierr);
       PHED73("GCOORD", ind, nref, ierr);
     }},
    {"release",
     [](const std::string&) {
       I4 ierr = 0;
       RSEL73(ierr);
     }},
    {"set_closed",
     [](const std::string&) {
       I4 ierr = 0;
       PSEL73(3, ierr);
     }},
    {"set_closed_on_a_sequential_output",
     [](const std::string&) {
       I4 ierr = 0;
       PSEL73(3, ierr);
     },
     true, formatted_output},
    {"input_released",
     [](const std::string&) {
       I4 in = -3, out = 0, ierr = 0;
       SRES73(in, "TREMAL", out, "DEFAULT", 0, ierr);
     }},
    {"input_made_a_new_slots_file",
     [](const std::string&) {
       I4 in = 41, out = 0, ierr = 0;
       SRES73(in, "FORMATTED", out, "DEFAULT", 0, ierr);
     }},
    {"input_given_a_word_of_no_file_kind",
     [](const std::string&) {
       I4 in = 3, out = 0, ierr = 0;
       SRES73(in, "NOKIND", out, "DEFAULT", 0, ierr);
     }},
    {"input_moved_to_the_outputs_slot_and_back",
     [](const std::string&) {
       I4 in = 40, out = 0, ierr = 0;
       SRES73(in, "FORMATTED", out, "DEFAULT", 0, ierr);
       in = 3;
       SRES73(in, "TREMAL", out, "DEFAULT", 0, ierr);
     },
     true, formatted_output},
    {"input_released_and_assigned_again",
     [](const std::string&) {
       I4 in = -3, out = 0, ierr = 0;
       SRES73(in, "TREMAL", out, "DEFAULT", 0, ierr);
       in = 3;
       SRES73(in, "TREMAL", out, "DEFAULT", 0, ierr);
     }},
    {"closed",
     [](const std::string&) {
       I4 ierr = 0;
       CLOS73(0, ierr);
     }},
    {"closed_and_opened_again",
     [](const std::string& dir) {
       I4 ierr = 0;
       CLOS73(0, ierr);
       open(dir, "OLD");
     }},
};

}  // namespace

// Set 1 selected and read, then an event; selecting set 1 again gives what a selection of it after another set
// gives (every status, the directory word for word, every record read), whatever the event: the selection kept
// is used where nothing could change it and ended by every select, put, release or delete, on any file, and by
// every change of the input's slot (record_io.hpp (2)). Most such events leave nothing a selection would read
// otherwise, or end it again on the way back to the file (a slot given up, then a file assigned), so the
// selection kept is also asked whether the event ended it.
TEST_P(KeptSelection, ASelectionAgainAfterAnEventAnswersAsAFreshOne) {
  const Event& e = GetParam();
  dhs_test::Listing listing;
  two_sets(listing.path());
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  if (e.before) e.before(listing.path());
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  const Answers first = select_and_read(1);
  ASSERT_EQ(first.status, 0);
  EXPECT_EQ(first.read[1], 1.0f * 1);  // GCOORD of node 1 in set 1
  ASSERT_TRUE(detail::kept_selection().kept);
  e.happen(listing.path());
  EXPECT_EQ(detail::kept_selection().kept, !e.ends);
  const Answers again = select_and_read(1);
  ASSERT_NE(select_and_read(2).ref, 0);
  const Answers fresh = select_and_read(1);
  EXPECT_EQ(again, fresh);
  EXPECT_TRUE(rdir73().consistent());
  dhs::dhscom().IERR = 0;
}

INSTANTIATE_TEST_SUITE_P(Events, KeptSelection, testing::ValuesIn(kEvents),
                         [](const testing::TestParamInfo<Event>& info) { return std::string(info.param.id); });

// A selection of the set selected last reads nothing: a group header of the set destroyed on the file behind
// the library's back (through the data handling system, as another writer would) is not seen by it, while a
// selection after another set's meets it (7337).
TEST(KeptSelectionReadsNothing, AHeaderDestroyedBehindItsBackIsSeenOnlyByTheNextFullSelection) {
  dhs_test::Listing listing;
  two_sets(listing.path());
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  const Answers first = select_and_read(1);
  ASSERT_EQ(first.status, 0);
  I8 ind = 0;
  I4 nref = 0, irec = 0, ierr = 0;
  FGRI73("GCOORD", ind, nref, irec, ierr);
  ASSERT_GT(ind, 0);
  std::array<std::int64_t, 1> zero{0};
  I8 at = rdir73().at(ind, IPHED);  // the group's header on the file
  dhs::MAWI02(3, at, 1, zero);      // its name's first word: the header reads as destroyed
  ASSERT_EQ(dhs::dhscom().IERR, 0);
  EXPECT_EQ(select_and_read(1), first);
  I4 two = 2;
  CSEL73(two, ierr);
  I4 one = 1;
  CSEL73(one, ierr);
  EXPECT_EQ(ierr, kTableCorrupted);  // a header reading as 0 is passed over with 7337
}

namespace {

// DIR/NAME.vin holding one set (write_set's records of TAG) closed under reference REF, then closed.
void one_set_file(const std::string& dir, const char* name, I4 ref, int tag) {
  std::string status = "NEW     ";
  OPEN73(3, dir + "/", name, ".vin", status);
  I4 in = 3, out = 3, ierr = 0;
  SRES73(in, "TREMAL", out, "TREMAL", 0, ierr);
  write_set(tag);
  PSEL73(ref, ierr);
  ASSERT_EQ(ierr, 0);
  CLOS73(0, ierr);
  ASSERT_EQ(ierr, 0);
}

// a.vin holds set 1, b.vin set 2 in the same place of an equal key table, so that each table's "IEND" stands
// where the other's does.
void files_a_and_b(const std::string& dir) {
  start();
  one_set_file(dir, "a", 1, 1);
  one_set_file(dir, "b", 2, 2);
}

void open_named(const std::string& dir, const char* name) {
  std::string status = "OLD     ";
  OPEN73(3, dir + "/", name, ".vin", status);
  ASSERT_EQ(status.substr(0, 7), "RESULTS");
}

}  // namespace

// OPEN73 of another file under the MD-file number of an open one (no CLOS73 between) forgets what the
// result-set index knew of the first: set 2, which a.vin lacks (its whole table known, "IEND" at the place where
// b.vin has its own), is found on b.vin.
TEST(ResultSetIndex, AnotherFileOpenedUnderTheSameNumberIsWalkedAfresh) {
  dhs_test::Listing listing;
  files_a_and_b(listing.path());
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  open_named(listing.path(), "a");
  EXPECT_EQ(select(2).status, kSetNotFound);
  open_named(listing.path(), "b");
  const Answers b = select_and_read(2);
  EXPECT_EQ(b.status, 0);
  EXPECT_EQ(b.read[1], 2.0f);  // GCOORD of node 1 in b.vin's set
  EXPECT_TRUE(detail::result_set_index().consistent());
}

// OPEN73 of another file under the same number ends the selection kept: set 1, selected on a.vin, is not on
// b.vin (7345).
TEST(KeptSelectionReadsNothing, AnotherFileOpenedUnderTheSameNumberEndsIt) {
  dhs_test::Listing listing;
  files_a_and_b(listing.path());
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  open_named(listing.path(), "a");
  EXPECT_EQ(select(1).status, 0);
  EXPECT_EQ(select(1).status, 0);
  open_named(listing.path(), "b");
  EXPECT_EQ(select(1).status, kSetNotFound);
}

// The entry the index found for a reference is read back before it is used: set 2's entry given reference 7
// on the open file (through the data handling system, as another writer would) makes 2 unknown and 7 that set.
TEST(ResultSetIndex, TheEntryFoundIsReadBackBeforeUse) {
  dhs_test::Listing listing;
  ifrecords_test::start_vin(listing.path(), "sets");
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  for (I4 s = 1; s <= 3; ++s) close_tagged(s, float(s), 0);
  EXPECT_EQ(select(2).tag, 2.0f);
  const detail::ResultSetIndex::File& x = detail::result_set_index().files.at(3);
  I8 at = x.entries[x.sets.at(2)].pos + 4;  // the entry's first data word: its reference
  const std::array<std::int32_t, 1> seven{7};
  dhs::MAWS02(3, at, 1, seven);
  ASSERT_EQ(dhs::dhscom().IERR, 0);
  I4 ierr = 0;
  RSEL73(ierr);  // ends the selection kept, so that the selection asks the index
  EXPECT_EQ(select(2).status, kSetNotFound);
  EXPECT_EQ(select(7).tag, 2.0f);
  EXPECT_EQ(select(3).tag, 3.0f);
  EXPECT_TRUE(detail::result_set_index().consistent());
}

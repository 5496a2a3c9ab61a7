// The record library where the disk fills up. Every transfer of the data handling system's file layer writes
// through pwrite, which this test binary wraps (-Wl,--wrap=pwrite, tests/CMakeLists.txt): from the n-th write on
// the disk is full (ENOSPC) until room is made. Swept over n, a results file is written by puts of every kind
// into a small buffer pool; the call that meets the full disk answers a failure, and once room is made the same
// call stores its record. After the set and the file are closed and the file opened again, every record reads
// back as it was put: the one that failed and every other. Beside the sweep: a new entry of a temporary table
// whose record's words fail, a header asked for a group whose table was never laid out (and the references of
// the put's error line there), a get after a completion that failed, and a completion made again.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "ifrecords/full_disk.hpp"
#include "ifrecords/results_fixture.hpp"

using ifrecords_test::disk;

extern "C" ssize_t __real_pwrite(int fd, const void* buffer, size_t n, off_t at);
extern "C" ssize_t __wrap_pwrite(int fd, const void* buffer, size_t n, off_t at) {
  if (disk.counting && ++disk.writes >= disk.full_from && disk.full_from > 0) {
    disk.met_full = true;
    errno = ENOSPC;
    return -1;
  }
  return __real_pwrite(fd, buffer, n, at);
}

namespace {

using namespace ifrecords;
using F = std::vector<float>;
using Key = std::vector<int>;
using Records = std::map<std::string, std::map<Key, std::vector<F>>>;  // group -> its records by key, in order

// The groups written, each with the words that key its records (the reference values; word 2 for the group
// without them, which holds a serial number there).
struct Group {
  const char* name;
  std::vector<int> key_words;
};
const Group kGroups[] = {
    {"G1TMP", {2}},    {"G1FIX", {2}},   {"G2FIX", {2, 3}}, {"G2TMP", {2, 3}}, {"G3FIX", {2, 3, 4}},
    {"G0SEQ", {2}},    {"BNDISPL", {2, 6}}, {"BNLOAD", {2, 6}}, {"BLDEP", {2}},   {"GD1", {2}},
};

Key key_of(const std::string& group, const F& rec) {
  for (const Group& g : kGroups)
    if (group == g.name) {
      Key k;
      for (int w : g.key_words) k.push_back(static_cast<int>(rec[static_cast<std::size_t>(w - 1)]));
      return k;
    }
  return {};
}

// A record of LEN words: word 1 its length, the words KEYED (1-based positions) as given, every other word
// SERIAL x 10000 + its position (exact in 4 bytes).
F record(int len, int serial, std::map<int, int> keyed) {
  F r(static_cast<std::size_t>(len));
  for (int k = 1; k <= len; ++k) r[static_cast<std::size_t>(k - 1)] = static_cast<float>(serial * 10000 + k);
  r[0] = static_cast<float>(len);
  for (const auto& [w, v] : keyed) r[static_cast<std::size_t>(w - 1)] = static_cast<float>(v);
  return r;
}

I4 put(const std::string& group, const F& rec) {
  I4 ierr = 99, maxw = static_cast<I4>(rec.size());
  PRES73(group, maxw, rec, maxw, ierr);
  return ierr;
}

I4 put_double(const std::string& group, const F& rec) {
  const std::vector<double> d(rec.begin(), rec.end());
  I4 ierr = 99, maxw = static_cast<I4>(d.size());
  PRES73_D(group, maxw, d, maxw, ierr);
  return ierr;
}

I4 table(const std::string& group, std::array<I4, 3> sizes, I4 code) {
  I4 ierr = 99;
  PTAB73(group, sizes, code, ierr);
  return ierr;
}

// One call of the writing: what it does (its status) and, once it has succeeded, what the file holds after it.
struct Step {
  std::string id;
  std::function<I4()> act;
  std::function<void(Records&)> stored;
};

// A record put whole: after it the group holds it under its key (behind the records of that key, a chain).
Step put_step(const std::string& group, F rec, bool eight_bytes = false) {
  return {group + " " + std::to_string(static_cast<int>(rec[1])),
          [=] { return eight_bytes ? put_double(group, rec) : put(group, rec); },
          [=](Records& m) { m[group][key_of(group, rec)].push_back(rec); }};
}

// A piece put: words FROM.. of the record of group G2FIX with references (A, B), made LEN words long first
// (its words so far kept, the new ones the piece's).
Step piece_step(int a, int b, int len, int from, int serial) {
  F piece;
  for (int k = from; k <= len; ++k) piece.push_back(k == 1 ? static_cast<float>(len) : static_cast<float>(serial * 10000 + k));
  if (from <= 3) {
    if (from <= 2) piece[static_cast<std::size_t>(2 - from)] = static_cast<float>(a);
    piece[static_cast<std::size_t>(3 - from)] = static_cast<float>(b);
  }
  return {"G2FIX piece " + std::to_string(a) + " " + std::to_string(b),
          [=] {
            I4 nw = static_cast<I4>(piece.size()), ierr = 99;
            PREM73("G2FIX", len, std::array<I4, 2>{a, b}, 2, from, piece, nw, ierr);
            return ierr;
          },
          [=](Records& m) {
            std::vector<F>& at = m["G2FIX"][{a, b}];
            if (at.empty()) at.push_back(F{});
            F& r = at.front();
            r.resize(static_cast<std::size_t>(len), 0.0f);
            r[0] = static_cast<float>(len);
            for (std::size_t k = 0; k < piece.size(); ++k) r[static_cast<std::size_t>(from - 1) + k] = piece[k];
          }};
}

const std::vector<std::string> kDate = {std::string(72, 'd'), std::string("second line") + std::string(61, ' ')};

// The writing: tables of given sizes and of none, records of 1, 2 and 3 references (some beyond their table,
// which is widened), a group without references, type-5 chains in a table of given sizes and in a temporary one,
// records of 8-byte words, pieces that make a record and lengthen one, text records; records long enough to cross
// blocks. Then the set is closed.
std::vector<Step> writing() {
  std::vector<Step> s;
  const auto setup = [&](const std::string& group, std::array<I4, 3> sizes, I4 code) {
    s.push_back({"PTAB73 " + group, [=] { return table(group, sizes, code); }, [](Records&) {}});
  };
  setup("G1FIX", {4, 0, 0}, 1);
  setup("G2FIX", {3, 4, 0}, 2);
  setup("G2TMP", {-1, -1, 0}, 2);
  setup("G3FIX", {2, 2, 2}, 3);
  setup("G0SEQ", {2, 0, 0}, 0);
  setup("BNDISPL", {2, 3, 0}, 52);
  setup("GD1", {3, 0, 0}, 201);
  int serial = 1;
  const auto one = [&](const std::string& g, int len, int r) { s.push_back(put_step(g, record(len, serial++, {{2, r}}))); };
  for (const int r : {1, 3, 2, 6, 7}) one("G1TMP", r == 3 || r == 7 ? 2500 : 40, r);
  for (const int r : {2, 1, 5, 3, 6}) one("G1FIX", r == 5 ? 1500 : 300, r);
  for (const auto& [a, b] : std::vector<std::pair<int, int>>{{1, 1}, {3, 4}, {2, 2}, {4, 1}})
    s.push_back(put_step("G2FIX", record(a == 3 ? 2100 : 700, serial++, {{2, a}, {3, b}})));
  for (const auto& [a, b] : std::vector<std::pair<int, int>>{{2, 3}, {1, 1}, {2, 1}})
    s.push_back(put_step("G2TMP", record(900, serial++, {{2, a}, {3, b}})));
  int next = 8;  // the next reference of G1TMP, each a new entry of its temporary table
  for (const auto& [a, b, c] : std::vector<std::array<int, 3>>{{1, 1, 1}, {2, 2, 2}, {1, 2, 1}, {3, 1, 2}}) {
    s.push_back(put_step("G3FIX", record(a == 2 ? 3000 : 500, serial++, {{2, a}, {3, b}, {4, c}})));
    one("G1TMP", 700, next++);
  }
  for (int k = 0; k < 3; ++k, ++serial) s.push_back(put_step("G0SEQ", record(k == 1 ? 2200 : 60, serial, {{2, serial}})));
  for (const auto& [a, b] : std::vector<std::pair<int, int>>{{1, 1}, {1, 1}, {2, 3}, {1, 1}})
    s.push_back(put_step("BNDISPL", record(b == 3 ? 1800 : 600, serial++, {{2, a}, {6, b}})));
  for (const auto& [a, b] : std::vector<std::pair<int, int>>{{1, 1}, {1, 1}, {2, 1}, {1, 1}, {2, 1}})
    s.push_back(put_step("BNLOAD", record(1300, serial++, {{2, a}, {6, b}})));  // chained as its table is completed
  for (const int r : {2, 2, 1, 2}) one("BLDEP", 800, r);
  for (const int r : {1, 2, 4}) s.push_back(put_step("GD1", record(r == 2 ? 1200 : 80, serial++, {{2, r}}), true));
  s.push_back(piece_step(1, 2, 900, 1, serial++));   // a new record in pieces: its first
  s.push_back(piece_step(2, 2, 1600, 701, serial++));  // a record made longer: its words moved, the new ones put
  s.push_back({"PTXT73 DATE",
               [] {
                 I4 ierr = 99;
                 PTXT73("DATE", std::array<I4, 3>{1, 2, 0}, 0, "", 0, kDate, 2, ierr);
                 return ierr;
               },
               [](Records&) {}});
  s.push_back({"PSEL73",
               [] {
                 I4 ierr = 99;
                 PSEL73(1, ierr);
                 return ierr;
               },
               [](Records&) {}});
  return s;
}

// A small pool and DIR/paths.vin as the current input and output.
void start(const std::string& dir) {
  ifrecords_test::start_vin(dir, "paths", true, {.md_files = 4, .area = 7000, .scratch_arrays = true});
}

// Every record of group ONLY (without it, of every group) by a walk of its table, keyed as the model keys it; a
// group without a table holds none.
Records walked(const char* only = nullptr) {
  Records m;
  for (const Group& g : kGroups) {
    if (only != nullptr && std::string(only) != g.name) continue;
    I4 ierr = 0;
    SFIR73(g.name, 0, ierr);
    F rec(4000);
    for (int n = 0; n < 100; ++n) {
      I4 nwr = 0, maxw = 4000;
      GREC73(std::string_view(g.name), nwr, rec, maxw, ierr);
      if (ierr == kEndOfGroup || ierr == kNoTable) break;
      if (ierr != 0 && ierr != kMoreRecords && ierr != kLastRecord) {
        ADD_FAILURE() << g.name << " walked to status " << ierr;
        break;
      }
      const F r(rec.begin(), rec.begin() + std::max<I4>(nwr, 0));
      m[g.name][key_of(g.name, r)].push_back(r);
    }
  }
  return m;
}

// The file closed and opened again: every record as the model holds it, and (DATE) the text record's lines as put.
void reads_back(const std::string& dir, const Records& m, bool date = true) {
  I4 ierr = 0;
  CLOS73(0, ierr);
  ASSERT_EQ(ierr, 0);
  std::string status = "OLD     ";
  OPEN73(3, dir + "/", "paths", ".vin", status);
  I4 ref = 1;
  CSEL73(ref, ierr);
  ASSERT_EQ(ierr, 0);
  const Records got = walked();
  using ByKey = std::map<Key, std::vector<F>>;
  for (const Group& g : kGroups) {
    SCOPED_TRACE(g.name);
    const ByKey want = m.count(g.name) ? m.at(g.name) : ByKey{}, have = got.count(g.name) ? got.at(g.name) : ByKey{};
    EXPECT_EQ(have, want);
  }
  if (date) {
    std::vector<std::string> lines(2, std::string(72, '#'));
    std::string tname(8, '#');
    I4 nt = 0, nline = 0;
    GTXT73("DATE", std::array<I4, 3>{1, 0, 0}, 0, tname, nt, 2, lines, nline, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(lines, kDate);
  }
  CLOS73(0, ierr);
  EXPECT_EQ(ierr, 0);
}

// The writing on a disk that is full from write FULL_FROM on: each call that fails is made again once room is
// made, and must then answer as it answers on a disk with room (SOUND, by call; what the call that failed did
// leaves 0 for 7305, a table widened, 7310 for 0, a table's entry made, and 7342 for 0, a set entered). The
// writes counted go to WRITES, the calls that failed to FAILED; DIR/paths.vin then reads back.
void write_on_full_disk(const std::string& dir, long full_from, std::vector<I4>& sound, long& writes, int& failed) {
  start(dir);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const std::vector<Step> steps = writing();
  Records m;
  disk = {true, 0, full_from, false};
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const Step& step = steps[k];
    SCOPED_TRACE(step.id);
    I4 s = step.act();
    if (s < 0) {
      ASSERT_TRUE(disk.met_full) << s;  // only the full disk fails a call
      ++failed;
      disk.full_from = 0;  // room is made
      dhs::dhscom().IERR = 0;
      s = step.act();
      if ((sound[k] == kOutsideTable && s == 0) || (sound[k] == 0 && (s == kTableExists || s == kSetReplaced)))
        s = sound[k];
    }
    if (full_from == 0) sound.push_back(s);
    ASSERT_EQ(s, sound[k]);
    step.stored(m);
  }
  writes = disk.writes;
  disk = {};
  reads_back(dir, m);
}

// Swept over every write of the writing: whatever call meets the full disk (a table laid out, a record's space,
// its entry, its words, a chain's link, a piece, a record moved, a completion, a header, the set's close), it
// answers a failure; made again with room it stores its record, and the file holds every record as put.
TEST(FullDisk, EveryCallMadeAgainWithRoomStoresItsRecord) {
  std::vector<I4> sound;
  long writes = 0;
  int failed = 0;
  {
    keldar_test::TempDir dir;
    write_on_full_disk(dir.path(), 0, sound, writes, failed);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(failed, 0);
  }
  ASSERT_GT(writes, 30);  // the pool is small: the writing reaches the files often
  for (long n = 1; n <= writes; ++n) {
    SCOPED_TRACE("full from write " + std::to_string(n) + " of " + std::to_string(writes));
    keldar_test::TempDir dir;
    long w = 0;
    failed = 0;
    write_on_full_disk(dir.path(), n, sound, w, failed);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(failed, 1);
  }
}

// The directory entry of group NAME on the current output.
I8 ind_of(const std::string& name) {
  I8 ind = 0;
  I4 nref = 0, gt = 0, s = 0;
  FGRO73(name, ind, nref, gt, s);
  return ind;
}

F got(const std::string& group, std::array<I4, 2> refs, I4 nref, I4& ierr) {
  F rec(4000, -1);
  I4 nwr = 0;
  GRES73(group, nwr, refs, nref, rec, 4000, ierr);
  rec.resize(static_cast<std::size_t>(std::max<I4>(nwr, 0)));
  return rec;
}

// A new entry of a temporary table written with its record's place before the record's words (the place carved
// from the file's current area, the table's block held): the words meet the full disk (the block they go to is
// out of the pool, every buffer changed with blocks of another file), the put answers -7315 and gives the entry
// back; made again with room it stores the record, where it answered 7307 and the record read as destroyed.
TEST(FullDisk, ANewEntryOfATemporaryTableGoesBackWithTheWordsThatFailed) {
  dhs_test::Listing listing;
  start(listing.path());
  ASSERT_FALSE(HasFatalFailure());
  std::int64_t nws = 1024;  // blocks of the results file's size
  std::string other = listing.path() + "/other.dat", status = "NEW     ";
  dhs::MAOP02(4, nws, 8, other, status);
  ASSERT_EQ(dhs::dhscom().IERR, 0);
  const F first = record(40, 1, {{2, 1}}), second = record(40, 2, {{2, 2}});
  ASSERT_EQ(put("G1TMP", first), 0);
  for (I8 b = 0; b <= dhs::dhscom().AREA.NRBUF; ++b) {
    I8 p = 4096 * b + 1;  // every other block: none is written back with a neighbour, each stays changed
    dhs::MAWS02(4, p, 8, std::vector<std::int32_t>(8, 7));
  }
  std::array<std::int64_t, 1> entry{};
  ASSERT_TRUE(read_table_entries(ind_of("G1TMP"), rdir73().at(ind_of("G1TMP"), IPTAB) + 1, entry));  // its block held
  ASSERT_EQ(dhs::dhscom().IERR, 0);
  disk = {true, 0, 1, false};
  EXPECT_EQ(put("G1TMP", second), -kAddressableWrite);
  EXPECT_TRUE(disk.met_full);
  disk = {};
  dhs::dhscom().IERR = 0;
  EXPECT_EQ(put("G1TMP", second), 0);
  I4 ierr = 0;
  EXPECT_EQ(got("G1TMP", {2, 0}, 1, ierr), second);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(got("G1TMP", {1, 0}, 1, ierr), first);
  EXPECT_EQ(ierr, 0);
}

// A header asked for a group whose entry holds sizes but no table (its reservation failed, -7313): -7337 with the
// entry's words, and nothing reserved or written, where it answered 0 and laid out a header over space given back
// before, a deleted group's entries in it, which a get then handed back with status 0. A put into the group
// answers -7337 too, its error line naming the record's references.
TEST(FailurePaths, AHeaderForAnEntryWithoutItsTableIsRefused) {
  dhs_test::Listing listing;
  start(listing.path());
  ASSERT_FALSE(HasFatalFailure());
  I4 ierr = 0;
  ASSERT_EQ(table("OLDGRP", {8, 0, 0}, 1), 0);
  for (int r = 1; r <= 3; ++r) ASSERT_EQ(put("OLDGRP", record(6, r, {{2, r}})), 0);
  DTAB73("OLDGRP", ierr);
  ASSERT_EQ(ierr, 0);
  dhs::dhscom().IERR = -1;  // as a failed transfer leaves it: the reservation fails
  EXPECT_EQ(table("NEWGRP", {8, 0, 0}, 1), -kTableAllocation);
  dhs::dhscom().IERR = 0;
  const I8 ind = ind_of("NEWGRP");
  ASSERT_GT(ind, 0);
  ASSERT_TRUE(rdir73().sizes_without_table(ind));
  const std::vector<std::int64_t> words(&rdir73().at(ind, 0), &rdir73().at(ind, 0) + RDIR73::WORDS);
  listing.lines();
  PHED73("NEWGRP", ind, 1, ierr);
  EXPECT_EQ(ierr, -kTableCorrupted);
  std::vector<std::string> lines = listing.lines();
  ASSERT_EQ(lines.size(), 10u) << testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "     Pointer table is empty or corrupted, IDGR:NEWGRP  ");
  EXPECT_EQ(lines[4], "         NWALL         8");
  EXPECT_EQ(lines[9], " *** ERROR RETURN FROM PHED73, ERROR FLAG = -7337");
  EXPECT_EQ(std::vector<std::int64_t>(&rdir73().at(ind, 0), &rdir73().at(ind, 0) + RDIR73::WORDS), words);
  F rec(16);
  I4 nwr = 0, maxw = 16;
  GREC73(std::string_view("NEWGRP"), nwr, rec, maxw, ierr);
  EXPECT_EQ(ierr, -kTableCorrupted);
  EXPECT_EQ(nwr, 0);
  listing.lines();
  EXPECT_EQ(put("NEWGRP", record(6, 9, {{2, 5}})), -kTableCorrupted);
  lines = listing.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "     Pointer table error. IDGR:NEWGRP         1       5");
}

// A completion of a temporary table that fails (its table's reservation, -7313) leaves the table temporary, its
// entries where they lie: a get by reference and a walk find the records of one reference, a walk of two answers
// that the table is temporary (7321), and the set's close completes both, every record reading back in a new
// open. The get read one entry off (7306 for a record that is there) and the close dropped the group with 0.
TEST(FailurePaths, AGetAfterAFailedCompletionReadsTheEntriesWhereTheyLie) {
  dhs_test::Listing listing;
  start(listing.path());
  ASSERT_FALSE(HasFatalFailure());
  Records m;
  for (const int r : {1, 2, 3}) {
    const F rec = record(6 + r, r, {{2, r}});
    ASSERT_EQ(put("G1TMP", rec), 0);
    m["G1TMP"][{r}].push_back(rec);
  }
  ASSERT_EQ(table("G2TMP", {-1, -1, 0}, 2), 0);
  for (const auto& [a, b] : std::vector<std::pair<int, int>>{{2, 1}, {1, 3}}) {
    const F rec = record(9, 10 * a + b, {{2, a}, {3, b}});
    ASSERT_EQ(put("G2TMP", rec), 0);
    m["G2TMP"][{a, b}].push_back(rec);
  }
  for (const char* group : {"G1TMP", "G2TMP"}) {
    SCOPED_TRACE(group);
    I4 ierr = 0;
    dhs::dhscom().IERR = -1;  // as a failed transfer leaves it: the reservation fails
    PTCL73(group, ierr);
    EXPECT_EQ(ierr, -kTableAllocation);
    dhs::dhscom().IERR = 0;
    EXPECT_EQ(rdir73().at(ind_of(group), NWALL), -1);
  }
  I4 ierr = 0;
  EXPECT_EQ(got("G1TMP", {2, 0}, 1, ierr), m["G1TMP"][{2}].front());
  EXPECT_EQ(ierr, 0);
  F rec(16);
  I4 nwr = 0, maxw = 16;
  GREC73(std::string_view("G2TMP"), nwr, rec, maxw, ierr);
  EXPECT_EQ(ierr, kTableTemporary);
  EXPECT_EQ(walked("G1TMP"), (Records{{"G1TMP", m["G1TMP"]}}));
  PSEL73(1, ierr);
  EXPECT_EQ(ierr, 0);
  reads_back(listing.path(), m, false);
}

// A completion of a temporary table of chains (group type 5) that fails after it laid the table out and linked
// records behind others (here the list's last entry made to lead past the file's end, as a damaged list would)
// stays temporary; made again with the list mended it completes, each chain reading back whole and in order,
// where the group was left with a table of the first records alone and the completion made again did nothing.
TEST(FailurePaths, ACompletionMadeAgainAfterItLinkedRecordsCompletesTheChains) {
  dhs_test::Listing listing;
  start(listing.path());
  ASSERT_FALSE(HasFatalFailure());
  Records m;
  for (const auto& [a, b] : std::vector<std::pair<int, int>>{{1, 1}, {1, 1}, {2, 1}, {1, 1}}) {
    const F rec = record(12, static_cast<int>(m["BNLOAD"][{a, b}].size()) + 10 * a, {{2, a}, {6, b}});
    ASSERT_EQ(put("BNLOAD", rec), 0);
    m["BNLOAD"][{a, b}].push_back(rec);
  }
  const I8 ind = ind_of("BNLOAD");
  const I8 last = rdir73().at(ind, IPTAB) + rdir73().at(ind, IDSEQ);
  std::array<std::int64_t, 1> kept{};
  I8 p = last;
  dhs::NCDR01(rdir73().at(ind, IATAB), p, 1, kept);
  p = last;
  dhs::NCDW01(rdir73().at(ind, IATAB), p, 1, std::array<std::int64_t, 1>{1000000000});
  I4 ierr = 0;
  PTCL73("BNLOAD", ierr);
  EXPECT_EQ(ierr, -kTableRead);
  EXPECT_EQ(rdir73().at(ind, NWALL), -1);
  dhs::dhscom().IERR = 0;
  p = last;
  dhs::NCDW01(rdir73().at(ind, IATAB), p, 1, kept);
  PTCL73("BNLOAD", ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(walked("BNLOAD"), m);
}

}  // namespace

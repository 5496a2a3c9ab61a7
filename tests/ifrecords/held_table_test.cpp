// The pointer table the puts hold (held_table.hpp): a table of cases and nodes larger than the buffer pool,
// written node after node. Every routine that can look at it halfway (gets, a walk, counts, a row's places,
// partial gets and puts, a delete, a wider table, a deleted group, another group's puts, a set closed and
// selected again, a copy, the file closed) answers what the puts wrote; one that reads the table last leaves
// nothing held that the file does not hold, and the file leads from each entry to its record (the table read as
// the library reads one, the records with the data handling system's own transfers, a closed set's or file's
// bytes on the disk). After the rest is put and the set closed, every record reads back in a new open. A held
// table of few pieces works as one of many; a file size limit (a full disk) anywhere in the writing ends a call
// with a failure, never with a crash or a loss that no call reported.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/test_support.hpp"
#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "ifrecords/held_fixture.hpp"
#include "ifrecords/results_fixture.hpp"

namespace {

using namespace held_test;

// The table as the file holds it, read as the library reads a table (read_table_entries, which has the puts'
// table written back first), the records with the data handling system's own transfers: the entry of each
// record of the model leads to its words, every other entry is 0.
void file_agrees(const Model& m) {
  const I8 ind = ind_of(kGroup);
  ASSERT_GT(ind, 0);
  const I8 ptab = rdir73().at(ind, IPTAB), d1 = rdir73().at(ind, NWALL), d2 = rdir73().at(ind, NWAL2);
  std::vector<std::int64_t> table(static_cast<std::size_t>(d1 * d2));
  for (I8 done = 0; done < d1 * d2; done += 1024) {
    const I8 n = std::min<I8>(1024, d1 * d2 - done);
    const std::span<std::int64_t> run =
        std::span<std::int64_t>(table).subspan(static_cast<std::size_t>(done), static_cast<std::size_t>(n));
    ASSERT_TRUE(read_table_entries(ind, ptab + 1 + done, run));
  }
  EXPECT_TRUE(written_back());
  std::size_t found = 0;
  for (I8 c = 1; c <= d1; ++c)
    for (I8 v = 1; v <= d2; ++v) {
      const std::int64_t entry = table[static_cast<std::size_t>((c - 1) * d2 + v - 1)];
      const auto it = m.find({static_cast<int>(c), static_cast<int>(v)});
      if (it == m.end()) {
        ASSERT_EQ(entry, 0) << c << ' ' << v;
        continue;
      }
      ASSERT_GT(entry, 0) << c << ' ' << v;
      ASSERT_EQ(words_at(entry, static_cast<I8>(it->second.size())), it->second) << c << ' ' << v;
      ++found;
    }
  EXPECT_EQ(found, m.size());
}

// The bytes of DIR/held.vin on the disk (read past the library) lead from the entry of each record of the model
// in the table at PTAB (D2 nodes a row) to the record's words.
void on_the_disk(const std::string& dir, const Model& m, I8 ptab, I8 d2) {
  std::ifstream disk(dir + "/held.vin", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(disk)), std::istreambuf_iterator<char>());
  for (const auto& [key, rec] : m) {
    const std::size_t at = 8 * static_cast<std::size_t>(ptab + (key.first - 1) * d2 + key.second - 1);
    ASSERT_LE(at + 8, bytes.size());
    std::int64_t entry = 0;
    std::memcpy(&entry, bytes.data() + at, 8);
    ASSERT_GT(entry, 0);
    const std::size_t from = 4 * static_cast<std::size_t>(entry - 1);
    ASSERT_LE(from + 4 * rec.size(), bytes.size());
    F on_disk(rec.size());
    std::memcpy(on_disk.data(), bytes.data() + from, 4 * rec.size());
    ASSERT_EQ(on_disk, rec) << key.first << ' ' << key.second;
  }
}

// The set closed and the file closed: on the disk, and opened again with the set selected, every record of the
// model reads back.
void closed_file_reads_back(const std::string& dir, const Model& m) {
  const I8 ind = ind_of(kGroup);
  const I8 ptab = rdir73().at(ind, IPTAB), d2 = rdir73().at(ind, NWAL2);
  I4 ierr = 0;
  PSEL73(1, ierr);
  ASSERT_GE(ierr, 0);
  CLOS73(0, ierr);
  ASSERT_EQ(ierr, 0);
  sound();
  on_the_disk(dir, m, ptab, d2);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ifrecords_test::open_again(dir, "held");
  reads_back(m);
  CLOS73(0, ierr);
  EXPECT_EQ(ierr, 0);
}

// A routine that looks at the table halfway: it checks what it answers against the model (and changes the
// model where it changes the records); false when the file is closed afterwards (nothing more is put).
struct Look {
  const char* name;
  std::function<bool(const std::string& dir, Model& m)> look;
  bool reads_last = true;  // it ends reading the table: the puts' table is written back by then
};

const std::vector<Look>& looks() {
  static const std::vector<Look> table = {
      {"RecordsByReference",
       [](const std::string&, Model& m) {
         for (const auto& key : {std::pair{R, N / 2}, std::pair{1, 1}, std::pair{7, 300}}) {
           I4 ierr = 0;
           EXPECT_EQ(got(key.first, key.second, ierr), m.at(key));
           EXPECT_EQ(ierr, 0);
         }
         I4 ierr = 0;
         got(1, N / 2 + 1, ierr);
         EXPECT_EQ(ierr, kRecordEmpty);
         return true;
       }},
      {"TheGroupWalked",
       [](const std::string&, Model& m) {
         I4 ierr = 0;
         SFIR73(kGroup, 0, ierr);
         Model seen;
         for (;;) {
           F rec(16);
           I4 nwr = 0, maxw = 16;
           GREC73(kGroup, nwr, rec, maxw, ierr);
           if (ierr == kEndOfGroup) break;
           EXPECT_EQ(ierr, 0);
           if (ierr != 0) break;
           rec.resize(static_cast<std::size_t>(nwr));
           seen[{int(rec[1]), int(rec[2])}] = rec;
         }
         EXPECT_EQ(seen, m);
         return true;
       }},
      {"RecordsCounted",
       [](const std::string&, Model& m) {
         I4 nrec = 0, nref = 0, ierr = 0;
         std::array<I4, 3> ranges{};
         GNRC73(kGroup, nrec, ranges, nref, ierr);
         EXPECT_EQ(ierr, 0);
         EXPECT_EQ(nrec, static_cast<I4>(m.size()));
         EXPECT_EQ(ranges[0], R);
         EXPECT_EQ(ranges[1], N / 2);
         return true;
       }},
      {"ARowsFirstRecordAndPlaces",
       [](const std::string&, Model& m) {
         for (I4 c = 1; c <= R; c += 5) {
           I4 second = 0, ierr = 0;
           first_in_row(kGroup, c, second, ierr);
           EXPECT_EQ(ierr, 0);
           EXPECT_EQ(second, 1);
         }
         std::vector<I4> seconds;
         for (I4 v = 1; v <= N; ++v) seconds.push_back(v);
         std::vector<I8> places(seconds.size());
         I4 ierr = 0;
         row_places(kGroup, R, seconds, places, ierr);
         EXPECT_EQ(ierr, 0);
         for (I4 v = 1; v <= N; ++v) {
           const I8 at = places[static_cast<std::size_t>(v - 1)];
           if (v > N / 2) {
             EXPECT_EQ(at, 0) << v;
           } else {
             EXPECT_EQ(words_at(at, 6), m.at({R, v})) << v;
           }
         }
         return true;
       }},
      {"PiecesGotAndPut",
       [](const std::string&, Model& m) {
         F piece(3);
         I4 nwr = 3, nw = 3, ierr = 0;
         GREM73(kGroup, nwr, std::array<I4, 2>{2, 3}, 2, 4, piece, nw, ierr);
         EXPECT_EQ(ierr, 0);
         EXPECT_EQ(piece, F(m.at({2, 3}).begin() + 3, m.at({2, 3}).end()));
         // Lengthened to 9 words: the record moves, its new place entered in the table.
         const F more{7, 8, 9};
         nw = 3;
         PREM73(kGroup, 9, std::array<I4, 2>{2, 3}, 2, 7, more, nw, ierr);
         EXPECT_EQ(ierr, 0);
         F& rec = m.at({2, 3});
         rec.insert(rec.end(), more.begin(), more.end());
         rec[0] = 9;
         EXPECT_EQ(got(2, 3, ierr), rec);
         return true;
       }},
      {"ARecordDeletedAndPutAgain",
       [](const std::string&, Model& m) {
         I4 nwr = 0, ierr = 0;
         DREC73(kGroup, nwr, std::array<I4, 2>{5, 40}, 2, ierr);
         EXPECT_EQ(ierr, 0);
         m.erase({5, 40});
         got(5, 40, ierr);
         EXPECT_EQ(ierr, kRecordEmpty);
         const F again = record(5, 40, 0.25f);
         EXPECT_EQ(put(kGroup, again), 0);  // its place is free again, not taken
         m[{5, 40}] = again;
         return true;
       },
       false},
      {"TheTableWidened",
       [](const std::string&, Model& m) {
         I4 ierr = 0;
         PTAB73(kGroup, std::array<I4, 3>{R + 2, N + 24, 0}, 2, ierr);
         EXPECT_EQ(ierr, kTableExists);
         reads_back(m);
         const F beyond = record(R + 2, N + 24);
         EXPECT_EQ(put(kGroup, beyond), 0);
         m[{R + 2, N + 24}] = beyond;
         return true;
       },
       false},
      {"TheGroupDeletedAndWrittenAgain",
       [](const std::string&, Model& m) {
         I4 ierr = 0;
         DTAB73(kGroup, ierr);
         EXPECT_EQ(ierr, kRecordEmpty);  // the table's empty cells
         m.clear();
         // A new table, perhaps where the old one was: nothing of the old one comes back into it.
         PTAB73(kGroup, std::array<I4, 3>{R, N, 0}, 2, ierr);
         EXPECT_EQ(ierr, 0);
         for (int v = 1; v <= 40; ++v)
           for (int c = 1; c <= R; ++c) {
             const F rec = record(c, v, 0.5f);
             EXPECT_EQ(put(kGroup, rec), 0);
             m[{c, v}] = rec;
           }
         return true;
       },
       false},
      {"AnotherGroupPutBetween",
       [](const std::string&, Model& m) {
         I4 ierr = 0;
         PTAB73("MYOTHER", std::array<I4, 3>{3000, 0, 0}, 1, ierr);
         EXPECT_EQ(ierr, 0);
         for (int k = 1; k <= 3000; k += 7) EXPECT_EQ(put("MYOTHER", F{3, float(k), float(-k)}), 0);
         F rec(3);
         I4 nwr = 0;
         GRES73("MYOTHER", nwr, std::array<I4, 1>{2801}, 1, rec, 3, ierr);
         EXPECT_EQ(rec, (F{3, 2801, -2801}));
         (void)m;
         return true;
       }},
      {"TheSetClosedAndSelectedAgain",
       [](const std::string& dir, Model& m) {
         I4 ierr = 0;
         PSEL73(1, ierr);
         EXPECT_EQ(ierr, 0);
         const I8 ind = ind_of(kGroup);
         on_the_disk(dir, m, rdir73().at(ind, IPTAB), rdir73().at(ind, NWAL2));  // the closed set is flushed whole
         I4 ref = 1;
         CSEL73(ref, ierr);
         EXPECT_EQ(ierr, 0);
         for (const auto& key : {std::pair{R, N / 2}, std::pair{3, 17}}) {
           EXPECT_EQ(got(key.first, key.second, ierr), m.at(key));
           EXPECT_EQ(ierr, 0);
         }
         return true;
       }},
      {"TheSetCopied",
       [](const std::string& dir, Model& m) {
         I4 ierr = 0;
         PSEL73(1, ierr);
         EXPECT_EQ(ierr, 0);
         std::string status = "NEW     ";
         OPEN73(4, dir + "/", "copy", ".vin", status);  // the output; the input stays
         I4 ref = 1;
         CSEL73(ref, ierr);
         EXPECT_EQ(ierr, 0);
         MRES73(10, ierr);  // every group, the current ones kept
         EXPECT_EQ(ierr, 0);
         PSEL73(1, ierr);
         EXPECT_EQ(ierr, 0);
         I4 in = 4, out = 3;
         SRES73(in, "TREMAL", out, "TREMAL", 0, ierr);
         EXPECT_EQ(ierr, 0);
         CSEL73(ref, ierr);
         EXPECT_EQ(ierr, 0);
         reads_back(m);  // the copy's records, put through its own held table
         in = 3;
         SRES73(in, "TREMAL", out, "TREMAL", 0, ierr);
         CSEL73(ref, ierr);
         EXPECT_EQ(ierr, 0);
         return true;
       }},
      {"TheFileClosed",
       [](const std::string& dir, Model& m) {
         const I8 ind = ind_of(kGroup), ptab = rdir73().at(ind, IPTAB), d2 = rdir73().at(ind, NWAL2);
         I4 ierr = 0;
         CLOS73(0, ierr);
         EXPECT_EQ(ierr, 0);
         on_the_disk(dir, m, ptab, d2);  // closed without its set: the file holds what was put all the same
         return false;
       }},
      {"APutAfterAFailedTransfer",
       [](const std::string&, Model& m) {
         dhs::dhscom().IERR = -1;  // as a failed transfer leaves it: the put fails reading its entry, as a read would
         EXPECT_EQ(put(kGroup, record(2, 3, 0.5f)), -kTableRead);
         dhs::dhscom().IERR = 0;
         I4 ierr = 0;
         EXPECT_EQ(got(2, 3, ierr), m.at({2, 3}));
         EXPECT_EQ(put(kGroup, record(2, 3, 0.5f)), kAlreadyEstablished);
         return true;
       }},
  };
  return table;
}

class HeldTableLook : public testing::TestWithParam<std::size_t> {};

TEST_P(HeldTableLook, FindsWhatThePutsWroteAndTheFileHoldsIt) {
  const Look& l = looks()[GetParam()];
  dhs_test::Listing listing;
  start(listing.path());
  ASSERT_FALSE(HasFatalFailure());
  Model m;
  put_nodes(m, 1, N / 2);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(written_back());  // the test looks at a table held
  const bool open = l.look(listing.path(), m);
  sound();
  if (l.reads_last) {
    EXPECT_TRUE(written_back());
  }
  if (!open) return;
  file_agrees(m);
  ASSERT_FALSE(HasFatalFailure());
  put_nodes(m, N / 2 + 1, N);
  ASSERT_FALSE(HasFatalFailure());
  closed_file_reads_back(listing.path(), m);
}

INSTANTIATE_TEST_SUITE_P(Routines, HeldTableLook, testing::Range<std::size_t>(0, looks().size()),
                         [](const testing::TestParamInfo<std::size_t>& i) { return std::string(looks()[i.param].name); });

// At most 3 pieces held, 3 known and 3 entries waiting: each further entry flushes them, each further piece
// takes a place that another gives up (node after node, every few puts); the records read back as put, and so
// does the file.
TEST(HeldTable, FewPiecesWorkAsMany) {
  dhs_test::Listing listing;
  start(listing.path());
  ASSERT_FALSE(HasFatalFailure());
  limit_held_table(3, 3, 3);
  Model m;
  put_nodes(m, 1, N / 4);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_LE(detail::held_table().waiting.size(), 3u);
  EXPECT_LE(detail::held_table().known.size(), 3u);
  EXPECT_LE(detail::held_table().held.size(), 3u);
  file_agrees(m);
  ASSERT_FALSE(HasFatalFailure());
  closed_file_reads_back(listing.path(), m);
}

// The held table's limits of a full-disk run: those of the build (every piece held); few places and entries, so that
// places are given up (a held piece written back, a known one flushed alone) and the list flushed whole; no piece
// held and few known, entries enough for a piece to wait with more than a chain is looked through for, and a pool
// of few buffers, so that each transfer of the held table may be the one whose buffer cannot be written.
struct DiskLimits {
  const char* id;
  std::size_t held, known, waiting;
  std::int64_t area;  // the buffer pool's words
};
const DiskLimits disk_limits[] = {
    {"build", detail::HeldTable::kHeld, detail::HeldTable::kKnown, detail::HeldTable::kWaiting, 12000},
    {"few", 2, 3, 40, 12000},
    {"known", 0, 3, 100, 4000}};

// The writing of DIR/held.vin at LIMITS with a file size limit of LIMIT bytes, in a child process: node after node
// for half the nodes, a record of another group on the file (the held table released, held again after it with
// its pieces written), case after case for the rest,
// after every 8th put the record 5 puts back put again (7307), then the set and the file closed. At the first call
// that fails, room is made (the limit lifted, the data handling system's error word reset) and the writing goes
// on. Its line: the status of the call that failed first, of the set's and the file's close, "sound" where every
// invariant held after each node's or case's puts, the failure and the close, and where a call failed, "kept"
// where the held table agreed with the file once room was made and every record put with status 0 read back from
// the file opened again, else "lost".
void limited_run(const std::string& dir, rlim_t limit, const DiskLimits& limits) {
  const std::string out_path = dir + "/statuses.txt";
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    std::ofstream out(out_path);
    start(dir, limits.area);
    limit_held_table(limits.held, limits.known, limits.waiting);
    I4 s = 0;
    PTAB73("MYOTHER", std::array<I4, 3>{R, 0, 0}, 1, s);
    bool ok = !::testing::Test::HasFailure() && s == 0, kept = true;
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit r{limit, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &r);  // for the writing: the start wrote its files
    I4 first = 0;
    Model m;
    std::vector<std::pair<int, int>> done;
    const auto sound_now = [&] { ok = ok && detail::held_table().consistent() && dhs::pool_consistent(); };
    // A call's status S: the first failure makes room.
    const auto status = [&](I4 s) {
      if (s >= 0 || first != 0) return;
      first = s;
      sound_now();
      r.rlim_cur = RLIM_INFINITY;
      ::setrlimit(RLIMIT_FSIZE, &r);
      dhs::dhscom().IERR = 0;
      kept = detail::held_table().knows_the_file();
    };
    // The invariants are checked after each node's or case's puts (a check walks every entry waiting: after each
    // put it would cost the square of the puts).
    const auto put_one = [&](int c, int v, bool last) {
      const I4 s = put(kGroup, record(c, v));
      if (s == 0) m[{c, v}] = record(c, v);
      status(s);
      done.push_back({c, v});
      if (done.size() % 8 == 0) {
        const auto [c5, v5] = done[done.size() - 5];
        const F again = record(c5, v5, 0.5f);
        const I4 a = put(kGroup, again);
        if (a == 0) m[{c5, v5}] = again;  // its first put failed
        status(a);
      }
      if (last) sound_now();
    };
    for (int v = 1; v <= N / 2; ++v)
      for (int c = 1; c <= R; ++c) put_one(c, v, c == R);
    status(put("MYOTHER", F{3, 1, -1}));
    for (int c = 1; c <= R; ++c)
      for (int v = N / 2 + 1; v <= N; ++v) put_one(c, v, v == N);
    I4 set = 0, close = 0;
    PSEL73(1, set);
    CLOS73(0, close);
    sound_now();
    if (first != 0 && kept) {
      std::string word = "OLD     ";
      OPEN73(3, dir + "/", "held", ".vin", word);
      I4 ierr = 0, ref = 1;
      CSEL73(ref, ierr);
      for (const auto& [key, rec] : m) kept = kept && got(key.first, key.second, ierr) == rec && ierr == 0;
      CLOS73(0, ierr);
    }
    out << first << ' ' << set << ' ' << close << ' ' << (ok ? "sound" : "unsound") << ' '
        << (first == 0 ? "" : kept ? "kept" : "lost") << '\n';
    out.close();
    std::fflush(nullptr);
    _exit(0);
  }
  int child = 0;
  ASSERT_EQ(waitpid(pid, &child, 0), pid);
  ASSERT_TRUE(WIFEXITED(child) && WEXITSTATUS(child) == 0) << limit;
}

// A full disk anywhere in the writing (limits at every fourth 64th of the file, from the first; each test the
// eighths from its first cut, 1 or 5 64ths), at each of the held table's limits: some call ends with a failure, as
// the file is not complete, every call ends with a status and the invariants hold; where a call failed, the held
// table agrees with the file once room is made, and the writing goes on to a set and file closed with status 0 that
// hold every record put with status 0.
class HeldTableFullDisk : public testing::TestWithParam<std::tuple<std::size_t, int>> {};

TEST_P(HeldTableFullDisk, IsReportedWhereverItComes) {
  const DiskLimits& limits = disk_limits[std::get<0>(GetParam())];
  const int first_cut = std::get<1>(GetParam());
  dhs_test::Listing listing;
  const std::string whole_dir = listing.path() + "/whole";
  std::filesystem::create_directory(whole_dir);
  limited_run(whole_dir, RLIM_INFINITY, limits);
  ASSERT_FALSE(HasFatalFailure());
  const auto whole = std::filesystem::file_size(whole_dir + "/held.vin");
  EXPECT_EQ(keldar_test::read_file(whole_dir + "/statuses.txt"), "0 0 0 sound \n");
  for (int k = first_cut; k <= 63; k += 8) {
    const rlim_t limit = static_cast<rlim_t>(whole) * static_cast<rlim_t>(k) / 64;
    const std::string dir = listing.path() + "/limit" + std::to_string(k);
    std::filesystem::create_directory(dir);
    limited_run(dir, limit, limits);
    ASSERT_FALSE(HasFatalFailure());
    const std::string statuses = keldar_test::read_file(dir + "/statuses.txt");
    SCOPED_TRACE(std::to_string(limit) + ": " + statuses);
    EXPECT_NE(statuses.find(" sound"), std::string::npos);
    EXPECT_NE(statuses.find('-'), std::string::npos);  // a failure reported
    if (statuses.front() == '-') {
      EXPECT_NE(statuses.find(" 0 0 sound kept"), std::string::npos);
    }
    std::filesystem::remove_all(dir);
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, HeldTableFullDisk,
                         testing::Combine(testing::Range<std::size_t>(0, std::size(disk_limits)), testing::Values(1, 5)),
                         [](const testing::TestParamInfo<std::tuple<std::size_t, int>>& i) {
                           return std::string(disk_limits[std::get<0>(i.param)].id) + "_from" +
                                  std::to_string(std::get<1>(i.param));
                         });

// A table on a file of 4-byte integers, whose integers move at most 1024 at a time: the entries written node
// after node, in held pieces or waiting in the list (no piece held), are written back and flushed as on any file
// (runs of pieces that hold entries moved in one flush), and every record reads back through its entry.
TEST(HeldTable, AFileOfFourByteIntegers) {
  for (const std::size_t held : {detail::HeldTable::kHeld, std::size_t{0}}) {
    SCOPED_TRACE(held);
    dhs_test::Listing listing;
    ifrecords_test::start_records({.md_files = 4, .area = 12000});
    ASSERT_FALSE(HasFatalFailure());
    std::string status = "NEW     ";
    OPEN73(3, listing.path() + "/", "held", ".vin", status);
    std::int64_t& type = dhs::dhscom().AREA.word(19 * (3 - 1) + 13);  // integer type * 1000 + unit factor
    type = 1000 + type % 1000;
    ASSERT_EQ(dhs::MDIP02(3), 1);
    I4 in = 3, out = 3, ierr = 0;
    SRES73(in, "TREMAL", out, "TREMAL", 0, ierr);
    PTAB73(kGroup, std::array<I4, 3>{R, N, 0}, 2, ierr);
    ASSERT_EQ(ierr, 0);
    limit_held_table(held, detail::HeldTable::kKnown, detail::HeldTable::kWaiting);
    Model m;
    put_nodes(m, 1, N);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(held > 0 ? detail::held_table().changed.size() : detail::held_table().live, 10u);
    reads_back(m);
    EXPECT_TRUE(written_back());
    sound();
    CLOS73(0, ierr);
    EXPECT_EQ(ierr, 0);
  }
}

// OPEN73 on the slot of DIR/held.vin, whose entries of a table laid out behind the records of another wait, with
// the disk full from that table on (a file size limit at its place): the failed close is reported and nothing
// opened; the file is closed all the same, so that OPEN73 on the slot, the disk free again, opens the next file
// and leaves held.vin as it was.
TEST(HeldTable, OpenOnTheSlotOfAFileThatCannotBeClosedReportsIt) {
  dhs_test::Listing listing;
  const std::string dir = listing.path();
  ASSERT_TRUE(in_child(dir, [&] {
    start(dir);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    Model m;
    put_nodes(m, 1, N);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    I4 ierr = 0;
    PTAB73("MYLATE", std::array<I4, 3>{R, N, 0}, 2, ierr);
    EXPECT_EQ(ierr, 0);
    for (int v = 1; v <= N; ++v)
      for (int c = 1; c <= R; ++c) EXPECT_EQ(put("MYLATE", record(c, v)), 0);
    EXPECT_FALSE(written_back());
    listing.lines();
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit r{static_cast<rlim_t>(8 * (rdir73().at(ind_of("MYLATE"), IPTAB) - 1)), RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &r);
    std::string status = "NEW     ";
    OPEN73(3, dir + "/", "next", ".vin", status);
    EXPECT_EQ(status.substr(0, 5), "ERROR");
    const std::vector<std::string> lines = listing.lines();
    for (const char* line : {" Error from OPEN73: Could not close file.", " MD-file number=    3",
                             " Error from OPEN73: Could not open file."})
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << testing::PrintToString(lines);
    EXPECT_EQ(dhs::dhscom().IERR, 0);
    r.rlim_cur = RLIM_INFINITY;
    ::setrlimit(RLIMIT_FSIZE, &r);
    const std::string closed = keldar_test::read_file(dir + "/held.vin");
    status = "NEW     ";
    OPEN73(3, dir + "/", "next", ".vin", status);
    EXPECT_EQ(status.substr(0, 5), "EMPTY");
    EXPECT_TRUE(keldar_test::read_file(dir + "/held.vin") == closed);  // nothing written to it later
    CLOS73(0, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_TRUE(keldar_test::read_file(dir + "/held.vin") == closed);
    sound();
  }));
  EXPECT_EQ(keldar_test::read_file(dir + "/failed.txt"), "");
}

// The file's first 512 half-words (its key table), as they lie there.
std::vector<std::int32_t> key_table() {
  std::vector<std::int32_t> w(512);
  I8 p = 1;
  dhs::MARS02(3, p, 512, w);
  return w;
}

// The 18 words of directory entry IND.
std::vector<std::int64_t> entry_words(I8 ind) {
  return std::vector<std::int64_t>(&rdir73().at(ind, 0), &rdir73().at(ind, 0) + RDIR73::WORDS);
}

// A put into a group whose entry holds sizes but no table: its table's reservation failed (-7313, here after a
// failed transfer left the data handling system's error flag set), for no, one and two reference values. The put
// answers -7337 with the entry's words and writes nothing: the file's key table (its first units, where an entry
// of the table would have been looked for) stays as it was, and so does the entry. A group whose temporary table
// had no scratch array (-7311) keeps sizes of 0: the put makes its table (7305), and the record reads back.
TEST(HeldTable, APutIntoAnEntryWithoutItsTableAnswersAStatus) {
  struct Case {
    const char* id;
    I4 code;
    std::array<I4, 3> size;
    bool scratch_refused;
    I4 status;
  };
  const Case cases[] = {{"none-0", 0, {50, 0, 0}, false, -kTableCorrupted},
                        {"none-1", 1, {50, 0, 0}, false, -kTableCorrupted},
                        {"none-2", 2, {5, 10, 0}, false, -kTableCorrupted},
                        {"temporary-0", 0, {-1, 0, 0}, true, -kTableCorrupted},
                        {"temporary-1", 1, {-1, 0, 0}, true, kOutsideTable},
                        {"temporary-2", 2, {-1, -1, 0}, true, kOutsideTable}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    dhs_test::Listing listing;
    start(listing.path());
    ASSERT_FALSE(HasFatalFailure());
    I4 ierr = 0;
    if (c.scratch_refused) {
      for (int k = 0; k < rfil73().pool_count; ++k) rfil73().pool[static_cast<std::size_t>(k)] *= -1;  // all lent
    } else {
      dhs::dhscom().IERR = -1;  // as a failed transfer leaves it
    }
    PTAB73("MYGROUP", c.size, c.code, ierr);
    EXPECT_EQ(ierr, c.scratch_refused ? -kScratchNotLocated : -kTableAllocation);
    dhs::dhscom().IERR = 0;
    const I8 ind = ind_of("MYGROUP");
    ASSERT_GT(ind, 0);
    EXPECT_EQ(rdir73().at(ind, IPTAB), 0);
    const std::vector<std::int64_t> entry = entry_words(ind);
    const std::vector<std::int32_t> keys = key_table();
    listing.lines();
    const F rec{6, 3, 2, 1, 0, 0};
    EXPECT_EQ(put("MYGROUP", rec), c.status);
    const std::vector<std::string> lines = listing.lines();
    EXPECT_EQ(key_table(), keys);
    sound();
    if (c.status < 0) {
      if (!c.scratch_refused) {
        EXPECT_EQ(entry_words(ind), entry);
      }
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines[0], "     Pointer table is empty or corrupted, IDGR:MYGROUP ");
      EXPECT_EQ(lines[2], "         IPTAB         0");
      continue;
    }
    F back(6);
    I4 nwr = 0;
    GRES73("MYGROUP", nwr, std::array<I4, 2>{3, 2}, c.code, back, 6, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(back, rec);
  }
}

// A group whose table's reservation failed (-7313) asked again for the same sizes, once the failure is gone, gets its
// table (7310, the entry existed): a record goes in and reads back, and the file's key table is not taken for it.
TEST(HeldTable, AnEntryWithoutItsTableAskedAgainGetsItsTable) {
  for (const auto& [code, size] : {std::pair{1, std::array<I4, 3>{50, 0, 0}}, std::pair{2, std::array<I4, 3>{5, 10, 0}}}) {
    SCOPED_TRACE(code);
    dhs_test::Listing listing;
    start(listing.path());
    ASSERT_FALSE(HasFatalFailure());
    I4 ierr = 0;
    dhs::dhscom().IERR = -1;  // as a failed transfer leaves it
    PTAB73("MYGROUP", size, code, ierr);
    EXPECT_EQ(ierr, -kTableAllocation);
    dhs::dhscom().IERR = 0;
    const I8 ind = ind_of("MYGROUP");
    ASSERT_GT(ind, 0);
    EXPECT_TRUE(rdir73().sizes_without_table(ind));
    PTAB73("MYGROUP", size, code, ierr);
    EXPECT_EQ(ierr, kTableExists);
    EXPECT_GT(rdir73().at(ind, IPTAB), 0);
    const std::vector<std::int32_t> keys = key_table();
    const F rec = code == 1 ? F{5, 3, 1, 0, 0} : F{6, 3, 2, 1, 0, 0};
    EXPECT_EQ(put("MYGROUP", rec), 0);
    EXPECT_EQ(key_table(), keys);
    sound();
    F back(6);
    I4 nwr = 0;
    GRES73("MYGROUP", nwr, std::array<I4, 2>{3, 2}, code, back, 6, ierr);
    EXPECT_EQ(ierr, 0);
    back.resize(static_cast<std::size_t>(std::max<I4>(nwr, 0)));
    EXPECT_EQ(back, rec);
  }
}

// Every routine that reads or changes a group's table entries, on groups of one and two reference values whose
// entries hold sizes but no table (their tables' reservation failed, -7313), answers -7337 with the entry's words,
// each after its own look-up, and hands back nothing: no words, records, places or count. It reads and writes
// nothing: the file's key table (its first units, where an entry would have been looked for) and the entries stay
// as they were.
TEST(HeldTable, AReadOfAnEntryWithoutItsTableAnswersAStatus) {
  dhs_test::Listing listing;
  start(listing.path());
  ASSERT_FALSE(HasFatalFailure());
  I4 ierr = 0;
  for (const auto& [name, code, size] : {std::tuple{"MYONE", 1, std::array<I4, 3>{50, 0, 0}},
                                         std::tuple{"MYTWO", 2, std::array<I4, 3>{5, 10, 0}}}) {
    dhs::dhscom().IERR = -1;  // as a failed transfer leaves it
    PTAB73(name, size, code, ierr);
    EXPECT_EQ(ierr, -kTableAllocation);
    dhs::dhscom().IERR = 0;
  }
  const I8 one = ind_of("MYONE"), two = ind_of("MYTWO");
  ASSERT_GT(one, 0);
  ASSERT_GT(two, 0);
  const std::vector<std::int64_t> one_entry = entry_words(one), two_entry = entry_words(two);
  const std::vector<std::int32_t> keys = key_table();
  // Each reader of group G with the reference values (2, 3), NREF of them, by its own entry point: its status,
  // and in HANDED the words, records or places it handed back.
  using Reader = I4 (*)(const char* g, I4 nref, I8& handed);
  const Reader grec = [](const char* g, I4, I8& handed) {
    F rec(16, -1);
    I4 nwr = 0, maxw = 16, s = 0;
    GREC73(std::string_view(g), nwr, rec, maxw, s);
    handed = nwr;
    return s;
  };
  const Reader gres = [](const char* g, I4 nref, I8& handed) {
    F rec(16, -1);
    I4 nwr = 0, s = 0;
    GRES73(g, nwr, std::array<I4, 2>{2, 3}, nref, rec, 16, s);
    handed = nwr;
    return s;
  };
  const struct Case {
    const char* id;
    const char* group;
    I4 nref;
    Reader call;
  } cases[] = {
      {"GREC73", "MYTWO", 2, grec},
      {"GREC73-one", "MYONE", 1, grec},
      {"GRES73", "MYTWO", 2, gres},
      {"GRES73-one", "MYONE", 1, gres},
      {"GREM73", "MYTWO", 2,
       [](const char* g, I4 nref, I8& handed) {
         F rec(16, -1);
         I4 nwr = 0, nw = 16, s = 0;
         GREM73(g, nwr, std::array<I4, 2>{2, 3}, nref, 1, rec, nw, s);
         handed = nwr;
         return s;
       }},
      {"PREM73", "MYTWO", 2,
       [](const char* g, I4 nref, I8& handed) {
         I4 nw = 6, s = 0;
         PREM73(g, 6, std::array<I4, 2>{2, 3}, nref, 1, F{6, 2, 3, 1, 0, 0}, nw, s);
         handed = 0;
         return s;
       }},
      {"GNRC73", "MYTWO", 2,
       [](const char* g, I4, I8& handed) {
         std::array<I4, 3> ranges{};
         I4 nrec = 0, nref = 0, s = 0;
         GNRC73(g, nrec, ranges, nref, s);
         handed = nrec;
         return s;
       }},
      {"first_in_row", "MYTWO", 2,
       [](const char* g, I4, I8& handed) {
         I4 second = 0, s = 0;
         first_in_row(g, 2, second, s);
         handed = second;
         return s;
       }},
      {"row_places", "MYTWO", 2,
       [](const char* g, I4, I8& handed) {
         std::array<I8, 3> places{};
         I4 s = 0;
         row_places(g, 2, std::array<I4, 3>{1, 2, 3}, places, s);
         handed = std::count_if(places.begin(), places.end(), [](I8 p) { return p != 0; });
         return s;
       }},
      {"DREC73", "MYTWO", 2,
       [](const char* g, I4 nref, I8& handed) {
         I4 nwr = 0, s = 0;
         DREC73(g, nwr, std::array<I4, 2>{2, 3}, nref, s);
         handed = nwr;
         return s;
       }},
      {"DTAB73", "MYTWO", 2,
       [](const char* g, I4, I8& handed) {
         I4 s = 0;
         DTAB73(g, s);
         handed = 0;
         return s;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    listing.lines();
    I8 handed = -1;
    EXPECT_EQ(c.call(c.group, c.nref, handed), -kTableCorrupted);
    EXPECT_EQ(handed, 0);
    const std::vector<std::string> lines = listing.lines();
    ASSERT_EQ(lines.size(), 10u) << testing::PrintToString(lines);  // the entry's words and the routine's error line
    EXPECT_EQ(lines[0], "     Pointer table is empty or corrupted, IDGR:" + detail::eight(c.group));
    EXPECT_EQ(lines[2], "         IPTAB         0");
    EXPECT_NE(lines[9].find(" -7337"), std::string::npos) << lines[9];
    EXPECT_EQ(key_table(), keys);
    EXPECT_EQ(entry_words(one), one_entry);
    EXPECT_EQ(entry_words(two), two_entry);
  }
  sound();
}

}  // namespace

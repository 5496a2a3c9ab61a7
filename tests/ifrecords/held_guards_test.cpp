// The held table (held_table.hpp) where the disk fills while it moves units: a place that changes hands (a held
// piece's changes written back, a known piece's entries flushed, the new piece read), a whole flush over two runs
// and a switch to another table fail with the failure reported and nothing lost. The disk fills at each write of
// the file in turn (the full-disk wrapper of full_disk.hpp, a pool whose buffers are all changed so that each
// transfer writes one back); once room is made the call made again succeeds, and every unit of the tables holds
// what was written last, read through the held table and from the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "dhs/pool.hpp"
#include "ifrecords/full_disk.hpp"
#include "ifrecords/held_fixture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"

namespace {

using namespace held_test;
using detail::HeldTable;
using ifrecords_test::disk;
constexpr I8 kPiece = HeldTable::kPiece;

// A table on MD-file 3, its units [first, first + words), and what each unit holds (at [P - first]).
struct Table {
  I8 first = 0, words = 0;
  std::vector<std::int64_t> units;
  // Unit J of its piece K (K from 0, the table's first piece).
  I8 unit(I8 k, I8 j) const { return std::max(first, kPiece * ((first - 1) / kPiece + k) + 1 + j); }
};
enum { kSmall, kOther };  // the group of R cases and N nodes (15 pieces), and another group's table
using Tables = std::array<Table, 2>;

// The disk's room, the pool's runs and the held table's limits as the build has them, whatever a test left.
struct Restore {
  ~Restore() {
    disk = {};
    dhs::pool::run_limit() = dhs::pool::RUN_BLOCKS;
    limit_held_table(HeldTable::kHeld, HeldTable::kKnown, HeldTable::kWaiting);
  }
};

// Room made: the disk has room again and the data handling system's error word is reset.
void room_made() {
  disk.full_from = 0;
  dhs::dhscom().IERR = 0;
}

// What unit P holds on the file before the held table writes to it: a distinct value.
std::int64_t at_first(I8 P) { return 100000 + 3 * P; }

// DIR/held.vin with the group's table, another group's of ROWS rows of 1000 units and a spare table behind
// them, every unit of the two a distinct value on the file (nothing held), and the held table's limits of pieces
// HELD and KNOWN.
Tables tables_on_the_file(const std::string& dir, I4 rows, std::size_t held, std::size_t known) {
  Tables t;
  start(dir);
  if (::testing::Test::HasFatalFailure()) return t;
  I4 ierr = 0;
  PTAB73("MYOTHER", std::array<I4, 3>{rows, 1000, 0}, 2, ierr);
  EXPECT_EQ(ierr, 0);
  PTAB73("MYSPARE", std::array<I4, 3>{static_cast<I4>(4 * kPiece * dhs::dhscom().AREA.NRBUF), 0, 0}, 1, ierr);
  EXPECT_EQ(ierr, 0);
  for (const auto& [n, group] : {std::pair{kSmall, kGroup}, std::pair{kOther, std::string("MYOTHER")}}) {
    const I8 ind = ind_of(group);
    Table& x = t[static_cast<std::size_t>(n)];
    x.first = rdir73().at(ind, IPTAB);
    x.words = detail::held_words(ind);
    x.units.resize(static_cast<std::size_t>(x.words));
    for (std::size_t u = 0; u < x.units.size(); ++u) x.units[u] = at_first(x.first + static_cast<I8>(u));
    I8 p = x.first;
    dhs::MAWI02(3, p, x.words, x.units);
  }
  EXPECT_EQ(dhs::dhscom().IERR, 0);
  limit_held_table(held, known, HeldTable::kWaiting);
  return t;
}

// Every buffer of the pool taken by a changed block of the spare table (twice as many blocks as buffers, every
// other one, as the pool writes neighbours back together), the block of unit ALSO (0: none) last: each transfer
// that needs a buffer writes one back. (The pool moves block by block: a read-ahead would leave clean buffers.)
void pool_of_changed_blocks(I8 also) {
  const I8 first = rdir73().at(ind_of("MYSPARE"), IPTAB);
  std::vector<I8> units;
  for (I8 b = 0; b < 4 * dhs::dhscom().AREA.NRBUF; b += 2) units.push_back(first + kPiece * b);
  if (also > 0) units.push_back(also);
  std::array<std::int64_t, 1> word{};
  for (const I8 unit : units) {
    I8 p = unit;
    dhs::MARI02(3, p, 1, word);
    p = unit;
    dhs::MAWI02(3, p, 1, word);
  }
  ASSERT_EQ(dhs::dhscom().IERR, 0);
}

// CALL, a transfer of the held table; where it fails, only the full disk failed it and the held table keeps its
// invariants; once room is made it is made again and succeeds.
void until_done(const std::function<bool()>& call) {
  if (call()) return;
  ASSERT_TRUE(disk.met_full);
  ASSERT_TRUE(detail::held_table().consistent());
  room_made();
  ASSERT_TRUE(call());
}

// VALUE written to unit P of table X through the held table.
void write(Table& x, I8 P, std::int64_t value) {
  until_done([&] {
    I8 w = value;
    return detail::held_entry(3, x.first, x.words, P, w, true);
  });
  x.units[static_cast<std::size_t>(P - x.first)] = value;
}

// Each unit of the tables holds what was written last: read through the held table (every unit of the group's
// table, the units written of the other), and from the file (with the data handling system's own transfers) once
// the held table is written back and forgotten.
void hold_what_was_written(const Tables& t) {
  for (const Table& x : t)
    for (I8 P = x.first; P < x.first + x.words; ++P) {
      if (&x != &t[kSmall] && x.units[static_cast<std::size_t>(P - x.first)] == at_first(P)) continue;
      I8 value = -1;
      ASSERT_TRUE(detail::held_entry(3, x.first, x.words, P, value, false)) << P;
      ASSERT_EQ(value, x.units[static_cast<std::size_t>(P - x.first)]) << "unit " << P << " read through the table";
    }
  ASSERT_TRUE(detail::release_held_table(false));
  for (const Table& x : t) {
    std::vector<std::int64_t> file(x.units.size());
    I8 p = x.first;
    dhs::MARI02(3, p, x.words, file);
    ASSERT_EQ(dhs::dhscom().IERR, 0);
    const auto diff = std::ranges::mismatch(file, x.units);
    ASSERT_TRUE(diff.in1 == file.end()) << "unit " << x.first + (diff.in1 - file.begin()) << " on the file";
  }
  sound();
}

// What the held table holds when the disk fills (written with room), then what is done on the full disk.
struct Case {
  const char* id;
  I4 rows;                  // of the other table
  std::size_t held, known;  // the held table's limits of pieces
  bool first_in_pool;       // the block of the table's first piece in the pool (changed) as the disk fills
  std::function<void(Tables&)> before, on_full_disk;
};

// CASE with the disk full from its first write of the file on, then from its second, and so on until the case
// ends before the disk fills; after each, what was written reads back.
void at_each_write(const Case& c) {
  SCOPED_TRACE(c.id);
  const Restore restore;
  dhs::pool::run_limit() = 1;
  int failed = 0;
  bool ended = false;
  for (long n = 1; n < 100 && !ended; ++n) {
    SCOPED_TRACE("the disk full from write " + std::to_string(n));
    dhs_test::Listing listing;
    Tables t = tables_on_the_file(listing.path(), c.rows, c.held, c.known);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    c.before(t);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    pool_of_changed_blocks(c.first_in_pool ? t[kSmall].first : 0);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    disk = {true, 0, n, false};
    c.on_full_disk(t);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ended = !disk.met_full;
    failed += disk.met_full ? 1 : 0;
    disk = {};
    hold_what_was_written(t);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
  }
  EXPECT_GT(failed, 0);  // the case met the full disk
  EXPECT_TRUE(ended);
}

// Writes to unit J of piece K of table X, one after another (a unit written again, its piece goes on in use),
// enough for every other piece to go cold at a tier of one place.
void writes_in_one_piece(Table& x, I8 k, I8 j) {
  for (int n = 0; n <= static_cast<int>(kPiece) / 2; ++n) write(x, x.unit(k, j), 7 * n + 1);
}

// Two units far apart in the table's first piece, which starts inside its block (so that its units lie at an
// offset in their piece).
void two_units_of_the_first_piece(Tables& t) {
  Table& x = t[kSmall];
  ASSERT_NE((x.first - 1) % kPiece, 0);
  write(x, x.first + 1, -5);
  write(x, x.unit(0, kPiece - 2), -6);
}

// A piece is given a place that another piece gives up, or a free one, with the disk full at each of its
// transfers: the new piece read, the former piece's changed range written back or its waiting entries kept.
// A call that meets the full disk fails and keeps the former piece as it was, and the retry with room writes;
// no unit is lost, nor read as another's.
TEST(HeldGuards, APlaceThatChangesHandsOnAFullDiskLosesNothing) {
  const Case cases[] = {
      {"a held piece's changes written back", 2, 1, 1, false,
       [](Tables& t) {
         for (const I8 j : {3, 400, 900}) write(t[kSmall], t[kSmall].unit(10, j), -j);
         writes_in_one_piece(t[kSmall], 5, 17);
       },
       two_units_of_the_first_piece},
      {"a held piece that was written back", 2, 1, 1, false,
       [](Tables& t) {
         write(t[kSmall], t[kSmall].unit(10, 3), -3);
         ASSERT_TRUE(detail::write_back_held_table());
         writes_in_one_piece(t[kSmall], 5, 17);
       },
       two_units_of_the_first_piece},
      {"a known piece given up, its entries kept waiting", 2, 0, 1, false,
       [](Tables& t) {
         for (const I8 j : {3, 400, 900}) write(t[kSmall], t[kSmall].unit(10, j), -j);
         writes_in_one_piece(t[kSmall], 5, 17);
       },
       two_units_of_the_first_piece},
      {"a free held place", 2, 1, 1, false, [](Tables&) {}, two_units_of_the_first_piece},
  };
  for (const Case& c : cases) {
    at_each_write(c);
    ASSERT_FALSE(HasFatalFailure());
  }
}

// Entries waiting in pieces of two runs of a whole flush (a table of 69 pieces), those of the later run written
// first (the flush sorts them): a write-back that meets the full disk in either run fails, keeps what it did not
// write waiting in its pieces, and writes it once room is made.
TEST(HeldGuards, AFlushThatFailsInARunKeepsWhatItDidNotWrite) {
  at_each_write({"two runs", 70, 0, HeldTable::kKnown, false,
                 [](Tables& t) {
                   Table& x = t[kOther];
                   ASSERT_GT((x.first + x.words - 2) / kPiece - (x.first - 1) / kPiece, HeldTable::kRun + 3);
                   for (const I8 k : {HeldTable::kRun + 1, HeldTable::kRun + 3, I8{2}, I8{4}})
                     for (const I8 j : {5, 600}) write(x, x.unit(k, j), -(k * kPiece + j));
                 },
                 [](Tables&) { until_done(detail::write_back_held_table); }});
}

// Entries of one table waiting and a write to another table on the file, with the disk full as the first table's
// entries are flushed: the write fails, and made again with room, each table holds its own units.
TEST(HeldGuards, AnotherTableOnAFullDiskLeavesTheHeldOneAsItWas) {
  at_each_write({"another table", 2, 0, HeldTable::kKnown, false,
                 [](Tables& t) {
                   for (const I8 k : {1, 7}) write(t[kSmall], t[kSmall].unit(k, 30), -k);
                 },
                 [](Tables& t) { write(t[kOther], t[kOther].unit(1, 30), -33); }});
}

}  // namespace

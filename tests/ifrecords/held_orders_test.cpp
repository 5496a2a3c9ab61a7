// The held table (held_table.hpp) in every order of the puts and at every limit: the file's bytes are those of its
// entries written one by one, whichever pieces were held, known or waiting; a sweep through more pieces than there
// are places keeps its places, case after case gives cold places to new pieces; a put of a record whose entry
// waits is answered from the list, and a write of a waiting unit replaces its value.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/test_support.hpp"
#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "dhs/pool.hpp"
#include "ifrecords/held_fixture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"

namespace {

using namespace held_test;
using detail::HeldTable;

// The orders of the puts: each (case, node) once.
enum class Order { kCases, kShuffled, kNodes, kHalfAndHalf, kRandom };
struct OrderCase {
  const char* id;
  Order order;
};
const OrderCase orders[] = {{"CaseAfterCase", Order::kCases},
                            {"ShuffledInEachCase", Order::kShuffled},
                            {"NodeAfterNode", Order::kNodes},
                            {"NodesThenShuffledCases", Order::kHalfAndHalf},
                            {"Random", Order::kRandom}};

std::vector<std::pair<int, int>> puts_in(Order order) {
  std::vector<std::pair<int, int>> p;
  std::mt19937 random(7);
  std::vector<int> nodes;
  const auto cases_of = [&](int from) {
    for (int v = from; v <= N; ++v) nodes.push_back(v);
    for (int c = 1; c <= R; ++c) {
      if (order != Order::kCases) std::shuffle(nodes.begin(), nodes.end(), random);
      for (const int v : nodes) p.push_back({c, v});
    }
  };
  switch (order) {
    case Order::kCases:
    case Order::kShuffled:
      cases_of(1);
      break;
    case Order::kNodes:
    case Order::kHalfAndHalf:
      for (int v = 1; v <= (order == Order::kNodes ? N : N / 2); ++v)
        for (int c = 1; c <= R; ++c) p.push_back({c, v});
      if (order == Order::kHalfAndHalf) cases_of(N / 2 + 1);
      break;
    case Order::kRandom:
      cases_of(1);
      std::shuffle(p.begin(), p.end(), random);
      break;
  }
  return p;
}

// The held table's limits (pieces held, known, entries waiting): the build's (every piece of the table held), no
// piece held and every one known, and below the table's 15 pieces, down to one of each.
struct Limits {
  const char* id;
  std::size_t held, known, waiting;
};
const Limits limits[] = {{"build", HeldTable::kHeld, HeldTable::kKnown, HeldTable::kWaiting},
                         {"known", 0, HeldTable::kKnown, HeldTable::kWaiting},
                         {"below", 4, 4, 500},
                         {"known-below", 0, 4, 500},
                         {"held-one-known-one", 4, 1, 1},
                         {"one", 1, 1, 1},
                         {"none-held-one", 0, 1, 1}};

// DIR/held.vin written at LIMITS in ORDER: after every 8th put, the put of the record 5 puts back again (7307);
// after every 500th, a record put before read back (the table written back for it); the invariants and the held
// table against the file after every 640 puts; then the set and the file closed. Each record's place noted in
// PLACED (a file the parent reads), and the table's place last.
void write_held_file(const std::string& dir, Order order, const Limits& l) {
  start(dir);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  limit_held_table(l.held, l.known, l.waiting);
  std::ofstream placed(dir + "/placed.txt");
  const std::vector<std::pair<int, int>> p = puts_in(order);
  for (std::size_t n = 0; n < p.size(); ++n) {
    const auto [c, v] = p[n];
    ASSERT_EQ(put(kGroup, record(c, v)), 0) << c << ' ' << v;
    placed << c << ' ' << v << ' ' << detail::last_places().put.pointer << '\n';
    if (n % 8 == 7) {
      ASSERT_EQ(put(kGroup, record(p[n - 5].first, p[n - 5].second, 0.5f)), kAlreadyEstablished) << n;
    }
    if (n % 500 == 499) {
      I4 ierr = 0;
      ASSERT_EQ(got(p[n - 250].first, p[n - 250].second, ierr), record(p[n - 250].first, p[n - 250].second)) << n;
    }
    if (n % 640 == 639) {
      sound();
      ASSERT_FALSE(::testing::Test::HasFatalFailure()) << n;
    }
  }
  const I8 ind = ind_of(kGroup);
  placed << "table " << rdir73().at(ind, IPTAB) << '\n';
  I4 ierr = 0;
  PSEL73(1, ierr);
  EXPECT_EQ(ierr, 0);
  CLOS73(0, ierr);
  EXPECT_EQ(ierr, 0);
}

// The bytes of the file DIR/held.vin with its table's entries written one by one over a table of zeros, each
// record's place (DIR/placed.txt) at its entry.
std::string entries_one_by_one(const std::string& dir, const std::string& bytes) {
  std::string expected = bytes;
  std::ifstream placed(dir + "/placed.txt");
  std::vector<std::array<I8, 3>> places;
  std::string word;
  I8 ptab = 0;
  for (I8 c = 0, v = 0, at = 0; placed >> word;) {
    if (word == "table") {
      placed >> ptab;
      break;
    }
    c = std::stoll(word);
    placed >> v >> at;
    places.push_back({c, v, at});
  }
  EXPECT_GT(ptab, 0);
  EXPECT_EQ(places.size(), static_cast<std::size_t>(R * N));
  const auto byte_of = [&](I8 c, I8 v) { return 8 * static_cast<std::size_t>(ptab + (c - 1) * N + v - 1); };
  if (ptab <= 0 || byte_of(R, N) + 8 > expected.size()) return {};
  std::fill(expected.begin() + static_cast<std::ptrdiff_t>(byte_of(1, 1)),
            expected.begin() + static_cast<std::ptrdiff_t>(byte_of(R, N) + 8), '\0');
  for (const auto& [c, v, at] : places) std::memcpy(expected.data() + byte_of(c, v), &at, 8);
  return expected;
}

class HeldTableOrder : public testing::TestWithParam<std::size_t> {};

// The file written through the held table in one order at each limit: the same bytes at every limit, and they are
// the bytes of the file with its table's entries written one by one over a table of zeros.
TEST_P(HeldTableOrder, FileBytesAsTheEntriesWrittenOneByOne) {
  const Order order = orders[GetParam()].order;
  dhs_test::Listing listing;
  const std::string dir = listing.path();  // each file written there in turn: the key table names its path
  std::string first;
  for (const Limits& l : limits) {
    SCOPED_TRACE(l.id);
    ASSERT_TRUE(in_child(dir, [&] { write_held_file(dir, order, l); }));
    ASSERT_EQ(keldar_test::read_file(dir + "/failed.txt"), "");
    const std::string bytes = keldar_test::read_file(dir + "/held.vin");
    std::filesystem::remove(dir + "/held.vin");
    EXPECT_TRUE(bytes == entries_one_by_one(dir, bytes));
    if (first.empty()) first = bytes;
    EXPECT_TRUE(bytes == first);
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, HeldTableOrder, testing::Range<std::size_t>(0, std::size(orders)),
                         [](const testing::TestParamInfo<std::size_t>& i) { return std::string(orders[i.param].id); });

// The pieces held and those known, by piece.
std::set<I8> held_pieces() {
  std::set<I8> k;
  for (const HeldTable::Held& p : detail::held_table().held) k.insert(p.k);
  return k;
}
std::set<I8> known_pieces() {
  std::set<I8> k;
  for (const HeldTable::Known& p : detail::held_table().known) k.insert(p.k);
  return k;
}

// Node after node through the table's 15 pieces with 4 places held and 4 known (and with none held): each node's
// puts reach every piece, yet the pieces held and known stay those that the first node reached first; the pieces
// beyond the places are told by their runs, and every record reads back.
TEST(HeldTable, ASweepThroughMorePiecesThanPlacesKeepsThem) {
  for (const std::size_t held : {std::size_t{4}, std::size_t{0}}) {
    SCOPED_TRACE(held);
    dhs_test::Listing listing;
    start(listing.path());
    ASSERT_FALSE(HasFatalFailure());
    limit_held_table(held, 4, HeldTable::kWaiting);
    Model m;
    put_nodes(m, 1, 1);
    ASSERT_FALSE(HasFatalFailure());
    const std::set<I8> kept_held = held_pieces(), kept_known = known_pieces();
    ASSERT_EQ(kept_held.size() + kept_known.size(), held + 4);
    for (int v = 2; v <= N; ++v) {
      for (int c = 1; c <= R; ++c) {
        ASSERT_EQ(put(kGroup, record(c, v)), 0) << c << ' ' << v;
        m[{c, v}] = record(c, v);
      }
      ASSERT_EQ(held_pieces(), kept_held) << v;
      ASSERT_EQ(known_pieces(), kept_known) << v;
      if (v % 64 == 0) sound();
      ASSERT_FALSE(HasFatalFailure()) << v;
    }
    reads_back(m);
    sound();
  }
}

// The records (c, v) of MYWIDE's CASES x NODES put, every STEP-th node, read back.
void wide_reads_back(int cases, int nodes, int step) {
  for (int c = 1; c <= cases; ++c)
    for (int v = 1; v <= nodes; v += step) {
      F rec(16, -1);
      I4 nwr = 0, ierr = 0;
      GRES73("MYWIDE", nwr, std::array<I4, 2>{c, v}, 2, rec, 16, ierr);
      ASSERT_EQ(ierr, 0) << c << ' ' << v;
      rec.resize(static_cast<std::size_t>(nwr));
      ASSERT_EQ(rec, record(c, v)) << c << ' ' << v;
    }
}

// A table of rows of 1,100 nodes, longer than a piece. Node after node each put lies a piece or more past the one
// before: every piece reached once the puts go on in such strides (from the third put on) is known, not held, and
// its entries wait; case after case the puts come in place order and every piece is held, none known. Either way
// the records read back.
TEST(HeldTable, PutsAPieceApartWaitAndPutsInPlaceOrderAreHeld) {
  constexpr int kCases = 6, kNodes = 1100;
  for (const bool by_node : {true, false}) {
    SCOPED_TRACE(by_node ? "node after node" : "case after case");
    dhs_test::Listing listing;
    start(listing.path());
    ASSERT_FALSE(HasFatalFailure());
    I4 ierr = 0;
    PTAB73("MYWIDE", std::array<I4, 3>{kCases, kNodes, 0}, 2, ierr);
    ASSERT_EQ(ierr, 0);
    const I8 ptab = rdir73().at(ind_of("MYWIDE"), IPTAB);
    std::set<I8> pieces;
    for (I8 u = ptab + 1; u <= ptab + kCases * kNodes; ++u) pieces.insert((u - 1) / HeldTable::kPiece);
    for (int a = 1; a <= (by_node ? kNodes : kCases); ++a)
      for (int b = 1; b <= (by_node ? kCases : kNodes); ++b) {
        const int c = by_node ? b : a, v = by_node ? a : b;
        ASSERT_EQ(put("MYWIDE", record(c, v)), 0) << c << ' ' << v;
      }
    const HeldTable& h = detail::held_table();
    if (by_node) {
      const std::set<I8> first{ptab / HeldTable::kPiece, (ptab + kNodes) / HeldTable::kPiece};
      EXPECT_EQ(held_pieces(), first);
      std::set<I8> rest;
      std::ranges::set_difference(pieces, first, std::inserter(rest, rest.end()));
      EXPECT_EQ(known_pieces(), rest);
      std::size_t waits = 0;  // the entries that lie in the known pieces
      for (I8 u = ptab + 1; u <= ptab + kCases * kNodes; ++u) waits += rest.contains((u - 1) / HeldTable::kPiece);
      EXPECT_EQ(h.live, waits);
    } else {
      EXPECT_EQ(held_pieces(), pieces);
      EXPECT_TRUE(h.known.empty());
    }
    sound();
    wide_reads_back(kCases, kNodes, 7);
  }
}

// The units a piece without a place has in its runs.
std::set<I8> in_runs(const HeldTable::Piece& p) {
  std::set<I8> j;
  for (std::size_t r = 0; r < 4; r += 2)
    for (I8 u = p.runs[r]; u < p.runs[r + 1]; ++u) j.insert(u);
  return j;
}

// Rows of 1,100 nodes, longer than a piece, written node after node with places for two pieces (one held and one
// known, and none held): the pieces beyond the places are read once and told by their runs, which cover exactly
// the units of the nodes written (at most two rows' first nodes a piece), and every entry not held waits in the
// list (with none held, every entry), where each put into such a piece was read and written through the pool. The
// records read back.
TEST(HeldTable, NodeAfterNodeBeyondThePlacesTheRunsCoverTheNodesWritten) {
  constexpr int kCases = 6, kNodes = 1100;
  for (const std::size_t held : {std::size_t{1}, std::size_t{0}}) {
    SCOPED_TRACE(held);
    dhs_test::Listing listing;
    start(listing.path());
    ASSERT_FALSE(HasFatalFailure());
    limit_held_table(held, 1, HeldTable::kWaiting);
    I4 ierr = 0;
    PTAB73("MYWIDE", std::array<I4, 3>{kCases, kNodes, 0}, 2, ierr);
    ASSERT_EQ(ierr, 0);
    const I8 ptab = rdir73().at(ind_of("MYWIDE"), IPTAB);
    const auto unit = [&](int c, int v) { return ptab + (c - 1) * kNodes + v; };
    const HeldTable& h = detail::held_table();
    for (const int nodes : {550, kNodes}) {
      for (int v = nodes == 550 ? 1 : 551; v <= nodes; ++v)
        for (int c = 1; c <= kCases; ++c) ASSERT_EQ(put("MYWIDE", record(c, v)), 0) << c << ' ' << v;
      std::map<I8, std::set<I8>> written;  // piece -> its units written
      for (int c = 1; c <= kCases; ++c)
        for (int v = 1; v <= nodes; ++v) {
          const I8 k = (unit(c, v) - 1) / HeldTable::kPiece;
          written[k].insert(unit(c, v) - 1 - HeldTable::kPiece * k);
        }
      if (held == 0) {
        EXPECT_EQ(h.live, static_cast<std::size_t>(kCases * nodes));
      }
      std::size_t placeless = 0;
      for (const auto& [k, units] : written) {
        const HeldTable::Piece& p = h.pieces[static_cast<std::size_t>(k - h.base)];
        if (h.place[static_cast<std::size_t>(k - h.base)] != 0) continue;
        ++placeless;
        EXPECT_TRUE(p.summed) << k;
        EXPECT_EQ(in_runs(p), units) << k;
      }
      EXPECT_EQ(placeless, written.size() - 1 - held);
      sound();
    }
    wide_reads_back(kCases, kNodes, 3);
  }
}

// Units of the table read and written straight at random (now a stride of a row, now the next unit, now anywhere,
// now and then 0), with one piece held, one known and 40 entries waiting at most: most pieces have no place, their
// runs take in units that two runs cannot tell apart, the list fills and is flushed, a piece of many entries is
// flushed alone, and the table, written back and forgotten now and then, is held again and its pieces summarised
// from what the file holds. Every read answers the value written last (0 where none), the invariants hold, and
// the file holds every value once written back.
TEST(HeldTable, UnitsOfPiecesWithoutAPlaceReadAsWritten) {
  dhs_test::Listing listing;
  start(listing.path());
  ASSERT_FALSE(HasFatalFailure());
  limit_held_table(1, 1, 40);
  const I8 ind = ind_of(kGroup), first = rdir73().at(ind, IPTAB), words = detail::held_words(ind);
  std::vector<I8> model(static_cast<std::size_t>(words), 0);
  std::mt19937 random(11);
  I8 at = 0;  // the unit (from first) written or read last
  for (int n = 1; n <= 30000; ++n) {
    const int how = std::uniform_int_distribution<int>(0, 9)(random);
    const I8 anywhere = std::uniform_int_distribution<I8>(0, words - 1)(random);
    at = how < 4 ? (at + N) % words : how < 7 ? (at + 1) % words : anywhere;
    I8 value = 0;
    if (std::uniform_int_distribution<int>(0, 2)(random) == 0) {
      ASSERT_TRUE(detail::held_entry(3, first, words, first + at, value, false)) << n;
      ASSERT_EQ(value, model[static_cast<std::size_t>(at)]) << n << ' ' << at;
    } else {
      value = std::uniform_int_distribution<int>(0, 19)(random) == 0 ? 0 : n;
      ASSERT_TRUE(detail::held_entry(3, first, words, first + at, value, true)) << n;
      model[static_cast<std::size_t>(at)] = value;
    }
    if (n % 500 == 0) {
      sound();
      ASSERT_FALSE(HasFatalFailure()) << n;
    }
    if (n % 7000 == 0) {
      ASSERT_TRUE(detail::release_held_table(false));
    }
  }
  ASSERT_TRUE(detail::write_back_held_table());
  std::vector<std::int64_t> file(static_cast<std::size_t>(words));
  I8 p = first;
  dhs::MARI02(3, p, words, file);
  EXPECT_TRUE(std::ranges::equal(file, model));
  sound();
}

// Case after case with 4 places held and 4 known: a piece the puts are done with goes cold and gives its place to
// the next, so that no piece is known and nothing waits; the places hold the last pieces written.
TEST(HeldTable, CaseAfterCaseGivesColdPlacesToNewPieces) {
  dhs_test::Listing listing;
  start(listing.path());
  ASSERT_FALSE(HasFatalFailure());
  limit_held_table(4, 4, HeldTable::kWaiting);
  Model m;
  for (int c = 1; c <= R; ++c)
    for (int v = 1; v <= N; ++v) {
      ASSERT_EQ(put(kGroup, record(c, v)), 0);
      m[{c, v}] = record(c, v);
      ASSERT_TRUE(detail::held_table().known.empty()) << c << ' ' << v;
    }
  const I8 ptab = rdir73().at(ind_of(kGroup), IPTAB), last = (ptab + R * N - 1) / HeldTable::kPiece;
  EXPECT_EQ(held_pieces(), (std::set<I8>{last - 3, last - 2, last - 1, last}));
  sound();
  reads_back(m);
}

// The piece of unit P, a known one.
const HeldTable::Piece& piece_of(I8 P) {
  const HeldTable& h = detail::held_table();
  const auto k = static_cast<std::size_t>((P - 1) / HeldTable::kPiece - h.base);
  EXPECT_GE(h.place[k], HeldTable::kKnownPlace);
  return h.pieces[k];
}

// The number in the last field of LINE.
I8 last_number(const std::string& line) {
  std::istringstream in(line);
  I8 n = 0;
  for (I8 x = 0; in >> x;) n = x;
  return n;
}

// With no piece held, every entry waits: a put of a record already put, its entry waiting, answers 7307 naming
// the record's place from the list, and flushes nothing; where its piece holds more than kWalk entries, that piece
// alone is flushed first, and its entries are on the file.
TEST(HeldTable, APutOfARecordWaitingIsAnsweredFromTheList) {
  dhs_test::Listing listing;
  start(listing.path());
  ASSERT_FALSE(HasFatalFailure());
  limit_held_table(0, HeldTable::kKnown, HeldTable::kWaiting);
  rfil73().print_switch = 0;
  Model m;
  put_nodes(m, 1, 2);  // two entries in each row: a few in each piece
  ASSERT_FALSE(HasFatalFailure());
  const HeldTable& h = detail::held_table();
  const auto established = [&](int c, int v, I8 place) {
    listing.lines();
    EXPECT_EQ(put(kGroup, record(c, v, 0.5f)), kAlreadyEstablished) << c << ' ' << v;
    const std::vector<std::string> lines = listing.lines();
    ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(lines);
    EXPECT_EQ(last_number(lines[1]), place) << lines[1];
  };
  // The places the puts gave, noted as they were put: the records of node 3 put again below.
  std::vector<I8> places;
  for (int c = 1; c <= R; ++c) {
    ASSERT_EQ(put(kGroup, record(c, 3)), 0);
    m[{c, 3}] = record(c, 3);
    places.push_back(detail::last_places().put.pointer);
  }
  const std::size_t waiting = h.waiting.size(), live = h.live;
  ASSERT_EQ(live, static_cast<std::size_t>(3 * R));
  for (int c = 1; c <= R; c += 5) established(c, 3, places[static_cast<std::size_t>(c - 1)]);
  EXPECT_EQ(h.waiting.size(), waiting);
  EXPECT_EQ(h.live, live);
  // The first row whole: its first piece holds more entries than a chain is looked through for.
  std::vector<I8> row;
  for (int v = 4; v <= N; ++v) {
    ASSERT_EQ(put(kGroup, record(1, v)), 0);
    m[{1, v}] = record(1, v);
    row.push_back(detail::last_places().put.pointer);
  }
  const I8 unit = rdir73().at(ind_of(kGroup), IPTAB) + 100;  // the entry of (1, 100)
  const std::size_t before = h.live, its = piece_of(unit).waiting;
  ASSERT_GT(its, HeldTable::kWalk);
  established(1, 100, row[100 - 4]);
  EXPECT_EQ(piece_of(unit).waiting, 0u);
  EXPECT_EQ(h.live, before - its);
  std::array<std::int64_t, 1> entry{};
  I8 p = unit;
  dhs::MARI02(3, p, 1, entry);
  EXPECT_EQ(entry[0], row[100 - 4]);
  sound();
  reads_back(m);
}

// A write of a unit whose entry waits replaces the value waiting (one entry a unit), and a read gives it; held or
// known, the file holds the last value once written back.
TEST(HeldTable, AWriteOfAWaitingUnitReplacesItsValue) {
  for (const std::size_t held : {HeldTable::kHeld, std::size_t{0}}) {
    SCOPED_TRACE(held);
    dhs_test::Listing listing;
    start(listing.path());
    ASSERT_FALSE(HasFatalFailure());
    detail::held_table().held_limit = held;
    const I8 ind = ind_of(kGroup), first = rdir73().at(ind, IPTAB), words = detail::held_words(ind);
    const I8 P = first + 2000;
    for (const I8 value : {5, 9, 12}) {
      I8 w = value;
      ASSERT_TRUE(detail::held_entry(3, first, words, P, w, true));
    }
    EXPECT_EQ(detail::held_table().live, held > 0 ? 0u : 1u);
    I8 back = 0;
    ASSERT_TRUE(detail::held_entry(3, first, words, P, back, false));
    EXPECT_EQ(back, 12);
    ASSERT_TRUE(detail::write_back_held_table());
    std::array<std::int64_t, 1> entry{};
    I8 p = P;
    dhs::MARI02(3, p, 1, entry);
    EXPECT_EQ(entry[0], 12);
    sound();
  }
}

// With no piece held, every piece of the table known, and entries waiting in its first and its last piece alone,
// a flush reads those two pieces from the file and no other: the known pieces between them, in the same run, are
// not moved. (The pool moves block by block and holds the pieces between, read last, and none of the two.)
TEST(HeldTable, AFlushMovesThePiecesThatHoldEntriesAlone) {
  dhs_test::Listing listing;
  start(listing.path());
  ASSERT_FALSE(HasFatalFailure());
  limit_held_table(0, HeldTable::kKnown, HeldTable::kWaiting);
  Model m;
  put_nodes(m, 1, 1);  // the first and the last record of each row: every piece known
  put_nodes(m, N, N);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(detail::write_back_held_table());
  const HeldTable& h = detail::held_table();
  const I8 ptab = rdir73().at(ind_of(kGroup), IPTAB), k1 = ptab / HeldTable::kPiece,
           k2 = (ptab + R * N - 1) / HeldTable::kPiece;
  ASSERT_EQ(h.known.size(), static_cast<std::size_t>(k2 - k1 + 1));
  for (const auto& [c, v] : {std::pair{1, 2}, std::pair{R, N - 1}}) {
    ASSERT_EQ(put(kGroup, record(c, v)), 0);
    m[{c, v}] = record(c, v);
  }
  ASSERT_EQ(h.live, 2u);
  ASSERT_EQ(piece_of(ptab + 2).waiting + piece_of(ptab + R * N - 1).waiting, 2u);
  dhs::pool::run_limit() = 1;
  std::vector<std::int64_t> block(HeldTable::kPiece);
  for (I8 k = k1 + 1; k < k2; ++k) {
    I8 p = HeldTable::kPiece * k + 1;
    dhs::MARI02(3, p, HeldTable::kPiece, block);
  }
  dhs::pool::transfer_counts() = {};
  ASSERT_TRUE(detail::write_back_held_table());
  EXPECT_EQ(dhs::pool::transfer_counts().reads, 2);
  dhs::pool::run_limit() = dhs::pool::RUN_BLOCKS;
  sound();
  reads_back(m);
}

// Every buffer of the pool taken by a changed block of the table's last pieces (a word of it written again, through
// a buffer; every other block, as the pool writes neighbours back together), and no byte of the file that may be
// written (a file size limit of one byte): the next transfer that needs a buffer fails.
void pool_of_unwritable_blocks() {
  const I8 last = (rdir73().at(ind_of(kGroup), IPTAB) + R * N - 1) / HeldTable::kPiece;
  std::array<std::int64_t, 1> word{};
  for (I8 b = last - 4 * dhs::dhscom().AREA.NRBUF; b <= last; b += 2) {
    I8 p = HeldTable::kPiece * b + 1;
    dhs::MARI02(3, p, 1, word);
    p = HeldTable::kPiece * b + 1;
    dhs::MAWI02(3, p, 1, word);
  }
  ASSERT_EQ(dhs::dhscom().IERR, 0);
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit r{1, RLIM_INFINITY};
  ::setrlimit(RLIMIT_FSIZE, &r);
}

// Room made: the file size limit lifted and the data handling system's error word reset.
void room_made() {
  const rlimit r{RLIM_INFINITY, RLIM_INFINITY};
  ::setrlimit(RLIMIT_FSIZE, &r);
  dhs::dhscom().IERR = 0;
}

// A put of a record already put, with no piece held, whose entry must be read by a transfer that cannot be done
// (a full disk): from a piece flushed alone first as it holds more entries than a chain is looked through for, or
// from the file, where the entry was flushed. The put answers -7324 (the entry could not be read), not 7307 as if
// the entry had been read; once room is made, it answers 7307 and every record reads back.
TEST(HeldTable, AnEntryThatCannotBeReadIsAFailure) {
  struct Case {
    const char* id;
    int nodes;     // the records (1, 1..nodes) put
    bool flushed;  // and written to the file
  };
  for (const Case& c : {Case{"a-piece-of-many-entries", 200, false}, Case{"an-entry-on-the-file", 10, true}}) {
    SCOPED_TRACE(c.id);
    dhs_test::Listing listing;
    start(listing.path(), 4000);
    ASSERT_FALSE(HasFatalFailure());
    limit_held_table(0, HeldTable::kKnown, HeldTable::kWaiting);
    Model m;
    for (int v = 1; v <= c.nodes; ++v) {
      ASSERT_EQ(put(kGroup, record(1, v)), 0);
      m[{1, v}] = record(1, v);
    }
    if (c.flushed) {
      ASSERT_TRUE(detail::write_back_held_table());
    }
    const int v = c.nodes / 2;
    const I8 unit = rdir73().at(ind_of(kGroup), IPTAB) + v;
    ASSERT_EQ(piece_of(unit).waiting > HeldTable::kWalk, !c.flushed);
    pool_of_unwritable_blocks();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(put(kGroup, record(1, v, 0.5f)), -kTableRead);
    room_made();
    EXPECT_EQ(put(kGroup, record(1, v, 0.5f)), kAlreadyEstablished);
    sound();
    reads_back(m);
  }
}

// Records put in a piece that then has no place (one piece known, none held) and the table written back and
// forgotten: held again, the piece is read for its runs the first time a put reaches it. Where that read cannot be
// done (a full disk), a put of a record already there answers -7324 and leaves the piece as it was, not told by
// runs it could not make; once room is made the put answers 7307, its entry read from the file.
TEST(HeldTable, APieceThatCannotBeReadForItsRunsIsAFailure) {
  dhs_test::Listing listing;
  start(listing.path(), 4000);
  ASSERT_FALSE(HasFatalFailure());
  limit_held_table(0, 1, HeldTable::kWaiting);
  const I8 ptab = rdir73().at(ind_of(kGroup), IPTAB), last = (ptab + R * N - 1) / HeldTable::kPiece;
  // A record in the piece before the last: its block is one the full disk's pool does not hold.
  int c = R, v = N;
  while ((ptab + (c - 1) * N + v - 1) / HeldTable::kPiece != last - 1) v > 1 ? --v : (--c, v = N);
  Model m;
  for (const auto& [cc, vv] : {std::pair{1, 1}, std::pair{c, v}}) {
    ASSERT_EQ(put(kGroup, record(cc, vv)), 0);
    m[{cc, vv}] = record(cc, vv);
  }
  ASSERT_TRUE(detail::release_held_table(false));
  ASSERT_EQ(put(kGroup, record(1, 1, 0.5f)), kAlreadyEstablished);  // the first piece known again
  pool_of_unwritable_blocks();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(put(kGroup, record(c, v, 0.5f)), -kTableRead);
  const HeldTable& h = detail::held_table();
  EXPECT_FALSE(h.pieces[static_cast<std::size_t>(last - 1 - h.base)].summed);
  EXPECT_TRUE(h.consistent());
  room_made();
  EXPECT_EQ(put(kGroup, record(c, v, 0.5f)), kAlreadyEstablished);
  sound();
  reads_back(m);
}

// Entries changed in held pieces (the build's limits), or waiting in every piece with no piece held (every piece
// known, or one known and the rest told by their runs), and a pool whose buffers cannot be written back (a full
// disk): a write-back fails, answers so, and keeps every changed range and entry with the invariants holding, as
// does a write that finds the list full; once room is made the next write-back writes them and every record reads
// back.
TEST(HeldTable, AWriteBackThatFailsKeepsWhatItCouldNotWrite) {
  using Limit = std::pair<std::size_t, std::size_t>;  // pieces held and known
  const Limit each[] = {{HeldTable::kHeld, HeldTable::kKnown}, {0, HeldTable::kKnown}, {0, 1}};
  for (const auto& [held, known] : each) {
    SCOPED_TRACE(std::to_string(held) + " " + std::to_string(known));
    dhs_test::Listing listing;
    start(listing.path(), 4000);
    ASSERT_FALSE(HasFatalFailure());
    limit_held_table(held, known, HeldTable::kWaiting);
    Model m;
    put_nodes(m, 1, 2);
    ASSERT_FALSE(HasFatalFailure());
    const HeldTable& h = detail::held_table();
    const std::size_t live = h.live;
    ASSERT_EQ(live, held > 0 ? 0u : static_cast<std::size_t>(2 * R));
    ASSERT_FALSE(written_back());
    pool_of_unwritable_blocks();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(detail::write_back_held_table());
    EXPECT_EQ(h.live, live);
    EXPECT_FALSE(written_back());
    EXPECT_TRUE(h.consistent());
    if (held == 0) {
      // A write that finds the list full flushes it first: that fails as well, and nothing more waits.
      detail::held_table().limit = h.waiting.size();
      dhs::dhscom().IERR = 0;
      const I8 ind = ind_of(kGroup), first = rdir73().at(ind, IPTAB);
      I8 value = 77;
      EXPECT_FALSE(detail::held_entry(3, first, detail::held_words(ind), first + 2 * N + 5, value, true));
      EXPECT_EQ(h.live, live);
      EXPECT_TRUE(h.consistent());
      detail::held_table().limit = HeldTable::kWaiting;
    }
    room_made();
    ASSERT_TRUE(detail::write_back_held_table());
    EXPECT_TRUE(written_back());
    sound();
    reads_back(m);
  }
}

// Records waiting in the list (no piece held) on a full disk (a pool whose buffers cannot be written back): a put of
// another group's record and the set's close answer the failure, and the held table keeps what waits; once room is
// made the set closes and every record reads back from the file opened again.
TEST(HeldTable, ATableGivenUpOnAFullDiskKeepsWhatWaits) {
  dhs_test::Listing listing;
  start(listing.path(), 4000);
  ASSERT_FALSE(HasFatalFailure());
  I4 ierr = 0;
  PTAB73("MYOTHER", std::array<I4, 3>{R, 0, 0}, 1, ierr);
  ASSERT_EQ(ierr, 0);
  limit_held_table(0, HeldTable::kKnown, HeldTable::kWaiting);
  Model m;
  put_nodes(m, 1, 2);
  ASSERT_FALSE(HasFatalFailure());
  const std::size_t live = detail::held_table().live;
  pool_of_unwritable_blocks();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(put("MYOTHER", F{3, 1, -1}), -kTableRead);
  EXPECT_EQ(detail::held_table().live, live);
  EXPECT_TRUE(detail::held_table().consistent());
  dhs::dhscom().IERR = 0;  // the disk still full
  PSEL73(1, ierr);
  EXPECT_LT(ierr, 0);
  EXPECT_EQ(detail::held_table().live, live);
  room_made();
  PSEL73(1, ierr);
  EXPECT_EQ(ierr, 0);
  CLOS73(0, ierr);
  EXPECT_EQ(ierr, 0);
  ifrecords_test::open_again(listing.path(), "held");
  reads_back(m);
}

// A table whose sizes the held table cannot take (a directory entry whose sizes multiply beyond any table, as a
// damaged file's may): its entries go straight through the buffer pool, the held table holding nothing of it, and
// the records put read back.
TEST(HeldTable, ATableBeyondAnyTableGoesStraightToThePool) {
  dhs_test::Listing listing;
  start(listing.path());
  ASSERT_FALSE(HasFatalFailure());
  const I8 ind = ind_of(kGroup);
  rdir73().at(ind, NWALL) = 4000000;  // 4,000,000 x 640 entries
  ASSERT_EQ(detail::held_words(ind), 0);
  Model m;
  for (int c = 1; c <= 2; ++c)
    for (int v = 1; v <= 3; ++v) {
      ASSERT_EQ(put(kGroup, record(c, v)), 0);
      m[{c, v}] = record(c, v);
    }
  EXPECT_EQ(detail::held_table().file, 0);
  EXPECT_EQ(put(kGroup, record(2, 2, 0.5f)), kAlreadyEstablished);
  rdir73().at(ind, NWALL) = R;
  reads_back(m);
  sound();
}

}  // namespace

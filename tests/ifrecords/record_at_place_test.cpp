// A record got at the place its pointer table holds (get_record_at, the places from row_places) against the
// record GRES73 gets by its reference values: the same words, counts, statuses and lines, for records of one
// and of several per identification, in single and double precision, whole and cut, missing and destroyed;
// the table's entry is not read again and its current indices stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/results_fixture.hpp"

namespace {

using namespace ifrecords;
using F = std::vector<float>;

/// What a get gave: its count, status, words and lines.
struct Got {
  I4 nwr = 0, ierr = 0;
  F words;
  std::vector<std::string> lines;
  bool operator==(const Got&) const = default;
};

struct Group {
  const char* name;
  I4 ntab;  // type code: precision x 100 + group type x 10 + 2 reference values
  bool chained;
};

// Single precision; double precision; several records per identification, references in words 2 and 6.
constexpr Group kGroups[] = {{"MYPAIRS", 2, false}, {"MYDOUBLE", 202, false}, {"BNDISPL", 52, true}};
constexpr I4 kRows = 3, kColumns = 24;

// The records of kGroups on the VIN file started: a row's in a shuffled order, none where col % 9 == row, three
// of one identification where the group chains them, of 6 to 35 words.
void put_records() {
  std::mt19937 rng(7);
  for (const Group& g : kGroups) {
    I4 ierr = 0;
    PTAB73(g.name, std::array<I4, 3>{kRows, kColumns, 0}, g.ntab, ierr);
    ASSERT_EQ(ierr, 0) << g.name;
    std::vector<I4> order(kColumns);
    std::iota(order.begin(), order.end(), 1);
    for (I4 row = 1; row <= kRows; ++row) {
      std::shuffle(order.begin(), order.end(), rng);
      for (I4 col : order) {
        if (col % 9 == row) continue;  // no record
        const int copies = g.chained && col % 4 == 0 ? 3 : 1;
        for (int c = 0; c < copies; ++c) {
          F rec{0, float(row), g.chained ? 1.0f : float(col), 0, 0, g.chained ? float(col) : 0.5f};
          for (I4 k = 0; k < 3 + (col * 7 + c) % 30; ++k) rec.push_back(0.25f * float(row * 1000 + col * 10 + c) + float(k));
          rec[0] = float(rec.size());
          ifrecords_test::put_record(g.name, rec);
        }
      }
    }
  }
}

TEST(RecordAtPlace, GivesWhatGres73GivesByTheReferences) {
  dhs_test::Listing listing;
  ifrecords_test::start_vin(listing.path(), "place");
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  const auto& groups = kGroups;
  put_records();
  ASSERT_FALSE(testing::Test::HasFailure());
  rfil73().print_switch = 3;  // every line, the record's words among them
  std::vector<I4> columns(kColumns);
  std::iota(columns.begin(), columns.end(), 1);
  std::vector<I4> statuses;  // GRES73's, each seen
  const auto by_references = [&](const Group& g, I4 row, I4 col, I4 maxw) {
    Got r;
    r.words.assign(40, -1.0f);
    GRES73(g.name, r.nwr, std::array<I4, 2>{row, col}, 2, r.words, maxw, r.ierr);
    r.lines = listing.lines();
    return r;
  };
  const auto at_place = [&](const Group& g, I8 place, I4 row, I4 col, I4 maxw) {
    Got r;
    r.words.assign(40, -1.0f);
    get_record_at(g.name, place, std::array<I4, 2>{row, col}, r.words, maxw, r.nwr, r.ierr);
    r.lines = listing.lines();
    return r;
  };
  for (const Group& g : groups)
    for (I4 row = 1; row <= kRows; ++row) {
      std::vector<I8> places(columns.size());
      I4 ierr = 0;
      row_places(g.name, row, columns, places, ierr);
      ASSERT_EQ(ierr, 0);
      for (I4 col = 1; col <= kColumns; ++col)
        for (const I4 maxw : {40, 12}) {  // whole, and cut to 12 words (7304)
          if (maxw == 12 && col % 3 != 0) continue;
          SCOPED_TRACE(std::string(g.name) + " " + std::to_string(row) + " " + std::to_string(col) + " " + std::to_string(maxw));
          const Got want = by_references(g, row, col, maxw);
          EXPECT_EQ(want.ierr == kRecordEmpty, col % 9 == row);
          statuses.push_back(want.ierr);
          // GRES73 left its indices at (row, col); the get at the place leaves them there.
          std::int64_t ind = 0;
          I4 nref = 0, gt = 0;
          FGRI73(g.name, ind, nref, gt, ierr);
          const std::array<I8, 2> indices{rdir73().at(ind, IDSEQ), rdir73().at(ind, IDSQ2)};
          EXPECT_EQ(at_place(g, places[static_cast<std::size_t>(col - 1)], row, col, maxw), want);
          EXPECT_EQ((std::array<I8, 2>{rdir73().at(ind, IDSEQ), rdir73().at(ind, IDSQ2)}), indices);
        }
    }
  std::ranges::sort(statuses);
  statuses.erase(std::unique(statuses.begin(), statuses.end()), statuses.end());
  EXPECT_EQ(statuses, (std::vector<I4>{0, kLongerThanBuffer, kRecordEmpty, kMoreRecords, kLastRecord}));
  // A table entry that holds another record's place: GRES73 finds a record of other references (-7356 with its
  // lines); the get at that place for those references gives the same.
  const Group& g = groups[0];
  std::vector<I8> places(columns.size());
  I4 ierr = 0;
  row_places(g.name, 2, columns, places, ierr);
  std::int64_t ind = 0;
  I4 nref = 0, gt = 0;
  FGRI73(g.name, ind, nref, gt, ierr);
  I8 entry = rdir73().table_entry(ind, 2, {2, 5, 0});
  dhs::MAWI02(3, entry, 1, std::array<std::int64_t, 1>{places[5]});  // the place of (2, 6) at (2, 5)
  ASSERT_EQ(dhs::dhscom().IERR, 0);
  const Got want = by_references(g, 2, 5, 40);
  EXPECT_EQ(want.ierr, -kRecordDestroyed);
  EXPECT_EQ(at_place(g, places[5], 2, 5, 40), want);
}

// Records read one after another by a reader give what get_record_at gives each: in the order of their places
// and backwards, quiet and with every line, a record cut, missing, damaged or of double precision, records of
// several per identification, and a group that is not there.
TEST(RecordAtPlace, AReaderOfManyGivesWhatGetRecordAtGivesEach) {
  dhs_test::Listing listing;
  ifrecords_test::start_vin(listing.path(), "reader");
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  put_records();
  ASSERT_FALSE(testing::Test::HasFailure());
  std::vector<I4> columns(kColumns);
  std::iota(columns.begin(), columns.end(), 1);
  // A table entry that holds another record's place: the record there has other references (-7356).
  std::vector<I8> places(columns.size());
  I4 ierr = 0;
  row_places("MYPAIRS", 2, columns, places, ierr);
  std::int64_t ind = 0;
  I4 nref = 0, gt = 0;
  FGRI73("MYPAIRS", ind, nref, gt, ierr);
  I8 entry = rdir73().table_entry(ind, 2, {2, 5, 0});
  dhs::MAWI02(3, entry, 1, std::array<std::int64_t, 1>{places[5]});
  ASSERT_EQ(dhs::dhscom().IERR, 0);
  struct Read {
    I8 place;
    I4 row, col, maxw;
  };
  const auto got = [&](RecordsAt* reader, const char* name, const Read& x) {
    Got r;
    r.nwr = -9, r.ierr = 12345;  // what a caller held before: each get sets both
    r.words.assign(40, -1.0f);
    const std::array<I4, 2> refs{x.row, x.col};
    if (reader != nullptr) reader->get(x.place, refs, r.words, x.maxw, r.nwr, r.ierr);
    else get_record_at(name, x.place, refs, r.words, x.maxw, r.nwr, r.ierr);
    r.lines = listing.lines();
    return r;
  };
  std::vector<I4> statuses;
  for (const int print_switch : {0, 3})
    for (const char* name : {"MYPAIRS", "MYDOUBLE", "BNDISPL", "NOSUCH"}) {
      rfil73().print_switch = print_switch;
      std::vector<Read> reads;
      for (I4 row = 1; row <= kRows; ++row) {
        row_places(name, row, columns, places, ierr);
        for (I4 col = 1; col <= kColumns; ++col)
          reads.push_back({places[static_cast<std::size_t>(col - 1)], row, col, col % 5 == 0 ? 12 : 40});
      }
      std::ranges::sort(reads, {}, &Read::place);
      for (const bool backwards : {false, true}) {
        if (backwards) std::ranges::reverse(reads);
        RecordsAt reader(name);
        for (const Read& x : reads) {
          SCOPED_TRACE(std::string(name) + " " + std::to_string(x.row) + " " + std::to_string(x.col) + " " +
                       std::to_string(print_switch));
          const Got want = got(nullptr, name, x);
          EXPECT_EQ(got(&reader, name, x), want);
          statuses.push_back(want.ierr);
        }
      }
    }
  std::ranges::sort(statuses);
  statuses.erase(std::unique(statuses.begin(), statuses.end()), statuses.end());
  EXPECT_EQ(statuses, (std::vector<I4>{-kRecordDestroyed, 0, kLongerThanBuffer, kRecordEmpty, kNoTable, kMoreRecords,
                                       kLastRecord}));
}

}  // namespace

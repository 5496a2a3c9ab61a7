// Where the records of a row of a two-reference group lie on the file, from the pointer table alone: the
// order of the places is the order the records were put in, whatever their second references.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "dhs/listing_capture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/results_fixture.hpp"

namespace {

using namespace ifrecords;
using F = std::vector<float>;

// Rows 1 and 2 of 300 columns put in a shuffled column order, row 2 without columns 7 and 300; the places of
// row 2, asked for in ascending columns (and a column 0 and one beyond the table), sorted, give the columns
// in the order they were put, the missing ones 0; a row beyond the table is 7305, a group of one reference
// value 7338, one without a table 7309.
TEST(RowPlaces, FollowTheOrderTheRecordsWerePutIn) {
  dhs_test::Listing listing;
  ifrecords_test::start_vin(listing.path(), "rows");
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  I4 ierr = 0;
  PTAB73("MYPAIRS", std::array<I4, 3>{2, 300, 0}, 2, ierr);
  ASSERT_EQ(ierr, 0);
  std::vector<I4> put_order(300);
  std::iota(put_order.begin(), put_order.end(), 1);
  std::shuffle(put_order.begin(), put_order.end(), std::mt19937(9));
  for (I4 row : {1, 2})
    for (I4 col : put_order)
      if (row == 1 || (col != 7 && col != 300)) ifrecords_test::put_record("MYPAIRS", F{4, float(row), float(col), 0});
  std::vector<I4> asked{0};
  for (I4 col = 1; col <= 301; ++col) asked.push_back(col);
  std::vector<I8> places(asked.size(), -1);
  row_places("MYPAIRS", 2, asked, places, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(places[0], 0);
  EXPECT_EQ(places[7], 0);
  EXPECT_EQ(places[300], 0);
  EXPECT_EQ(places[301], 0);
  std::vector<std::pair<I8, I4>> by_place;
  for (std::size_t k = 0; k < asked.size(); ++k)
    if (places[k] > 0) by_place.emplace_back(places[k], asked[k]);
  std::ranges::sort(by_place);
  std::vector<I4> got, want;
  for (const auto& [place, col] : by_place) got.push_back(col);
  for (I4 col : put_order)
    if (col != 7 && col != 300) want.push_back(col);
  EXPECT_EQ(got, want);
  // The same places asked for in another order, or a few far apart (each read alone).
  for (const unsigned seed : {1u, 2u}) {
    std::vector<std::size_t> pick(asked.size());
    std::iota(pick.begin(), pick.end(), std::size_t{0});
    if (seed == 1) std::shuffle(pick.begin(), pick.end(), std::mt19937(seed));
    else std::erase_if(pick, [](std::size_t k) { return k % 37 != 5; });
    std::vector<I4> some;
    for (std::size_t k : pick) some.push_back(asked[k]);
    std::vector<I8> at(some.size(), -1);
    row_places("MYPAIRS", 2, some, at, ierr);
    ASSERT_EQ(ierr, 0);
    for (std::size_t k = 0; k < pick.size(); ++k) EXPECT_EQ(at[k], places[pick[k]]) << seed << " " << some[k];
  }
  row_places("MYPAIRS", 3, asked, places, ierr);
  EXPECT_EQ(ierr, kOutsideTable);
  EXPECT_TRUE(std::ranges::all_of(places, [](I8 p) { return p == 0; }));
  PTAB73("MYONES", std::array<I4, 3>{3, 0, 0}, 1, ierr);
  row_places("MYONES", 1, asked, places, ierr);
  EXPECT_EQ(ierr, kWrongReferenceCount);
  row_places("GNODE", 1, asked, places, ierr);
  EXPECT_EQ(ierr, kNoTable);
}

}  // namespace

// Deleting records and data groups on a results file: the last entry lowers the used extent, a second
// delete answers 7305, a type-5 chain goes whole, a temporary table's scratch array is freed, the hierarchy
// groups are kept, the set's directory slot is cleared, and the allocation account stays whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/results_fixture.hpp"
#include "iftoolkit/toolkit.hpp"

namespace {

using namespace ifrecords;
using F = std::vector<float>;

void start_vin(const std::string& dir) { ifrecords_test::start_vin(dir, "del"); }

void put(const std::string& name, const F& rec) { ifrecords_test::put_record(name, rec); }

I8 ind_of(const std::string& name) {
  I8 ind = 0;
  I4 nref = 0, irec = 0, ierr = 0;
  FGRI73(name, ind, nref, irec, ierr);
  return ind;
}

TEST(Deletion, RecordsAndTheirSpace) {
  dhs_test::Listing listing;
  start_vin(listing.path());
  I4 ierr = 0;
  const std::array<I4, 3> ten{10, 0, 0};
  PTAB73("GCOORD", ten, 21, ierr);
  for (int n = 1; n <= 3; ++n) put("GCOORD", F{float(2000), float(n)} /* long records */);
  // A long record (2000 words) holds whole blocks that go back to the account.
  const std::array<I4, 3> three{3, 0, 0};
  I4 nwr = 0;
  DREC73("GCOORD", nwr, three, 1, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(nwr, 2000);
  EXPECT_EQ(rdir73().at(ind_of("GCOORD"), NWTAB), 2);  // the last entry lowers the used extent
  DREC73("GCOORD", nwr, three, 1, ierr);
  EXPECT_EQ(ierr, kOutsideTable);
  const std::array<I4, 3> one{1, 0, 0};
  DREC73("GCOORD", nwr, one, 1, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(rdir73().at(ind_of("GCOORD"), NWTAB), 2);  // not the last: the extent stays
  DREC73("GCOORD", nwr, one, 1, ierr);
  EXPECT_EQ(ierr, kRecordEmpty);
  EXPECT_EQ(dhs::dhscom().IERR, 0);

  // A type-5 chain goes whole.
  const std::array<I4, 3> dims{2, 2, 0};
  PTAB73("BNDISPL", dims, 52, ierr);
  for (int n = 0; n < 3; ++n) put("BNDISPL", F{7, 1, float(n), 0, 0, 1, 0});
  const std::array<I4, 3> r11{1, 1, 0};
  DREC73("BNDISPL", nwr, r11, 2, ierr);
  EXPECT_EQ(ierr, 0);
  F rec(10);
  GRES73("BNDISPL", nwr, r11, 2, rec, 10, ierr);
  EXPECT_EQ(ierr, kRecordEmpty);
  CLOS73(0, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(dhs::dhscom().IERR, 0);  // the account was consistent enough to close
}

TEST(Deletion, WholeGroups) {
  dhs_test::Listing listing;
  start_vin(listing.path());
  I4 ierr = 0;
  put("HIERARCH", F{4, 1, 2, 3});
  for (int n = 1; n <= 3; ++n) put("GCOORD", F{5, float(n), 0, 0, 0});  // a temporary table
  EXPECT_EQ(rfil73().pool[0], -8);  // its scratch array is lent
  const std::array<I4, 3> dims{2, 2, 0};
  PTAB73("MYGROUP", dims, 2, ierr);
  put("MYGROUP", F{4, 1, 2, 0});
  PSEL73(1, ierr);
  ASSERT_EQ(ierr, 0);
  const I8 ipdir = rdir73().at(ind_of("MYGROUP"), IPDIR);
  ASSERT_GT(ipdir, 0);

  DTAB73("HIERARCH", ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_GT(ind_of("HIERARCH"), 0);  // kept
  DTAB73("MYGROUP", ierr);
  EXPECT_EQ(ierr, kRecordEmpty);  // empty cells met
  EXPECT_EQ(ind_of("MYGROUP"), 0);
  std::array<std::int64_t, 1> slot{-1};
  I8 p = ipdir;
  dhs::MARI02(3, p, 1, slot);
  EXPECT_EQ(slot[0], 0);  // the set's directory no longer lists it
  EXPECT_TRUE(rdir73().consistent());
  DTAB73("NOSUCH", ierr);
  EXPECT_EQ(ierr, kNoTable);
  CLOS73(0, ierr);
  EXPECT_EQ(ierr, 0);
}

// A deletion of the last entry whose entry cannot be read (a failed transfer) keeps the used extent; made again it
// deletes the record. It lowered the extent first: made again it answered 7305, the record left in its table
// beyond the extent, where no get reached it.
TEST(Deletion, ALastEntryThatCannotBeReadKeepsTheUsedExtent) {
  dhs_test::Listing listing;
  start_vin(listing.path());
  const std::array<I4, 3> ten{10, 0, 0};
  I4 ierr = 0, nwr = 0;
  PTAB73("GCOORD", ten, 21, ierr);
  for (int n = 1; n <= 3; ++n) put("GCOORD", F{5, float(n), 0, 0, 0});
  const std::array<I4, 3> three{3, 0, 0};
  dhs::dhscom().IERR = -1;  // as a failed transfer leaves it
  DREC73("GCOORD", nwr, three, 1, ierr);
  EXPECT_EQ(ierr, -kTableRead);
  EXPECT_EQ(rdir73().at(ind_of("GCOORD"), NWTAB), 3);
  dhs::dhscom().IERR = 0;
  DREC73("GCOORD", nwr, three, 1, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(nwr, 5);
  EXPECT_EQ(rdir73().at(ind_of("GCOORD"), NWTAB), 2);
}

TEST(Deletion, ATemporaryTableGivesItsArrayBack) {
  dhs_test::Listing listing;
  start_vin(listing.path());
  I4 ierr = 0;
  for (int n = 1; n <= 3; ++n) put("GCOORD", F{5, float(n), 0, 0, 0});
  EXPECT_EQ(rfil73().pool[0], -8);
  DTAB73("GCOORD", ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(rfil73().pool[0], 8);  // freed, not forgotten
  EXPECT_EQ(ind_of("GCOORD"), 0);
}

}  // namespace

namespace {

// The free words the allocation account of MD-file F holds: its first slot, its free-area records and
// its end region.
std::int64_t free_words(std::int64_t f) {
  auto account = [&](int k) { return dhs::ICDR00(10, 10 * f + k); };
  constexpr int IPSL1 = 3, IPSL2 = 4, IPL1 = 5, IPL2 = 6, IPRFI = 8;
  std::int64_t free = std::max<std::int64_t>(0, account(IPSL2) - account(IPSL1));
  for (std::int64_t pos = account(IPRFI); pos > 0;) {
    const std::int64_t c = dhs::ICDR00(10, pos + 1);
    for (std::int64_t s = 0; s < c; ++s) {
      const std::int64_t a = dhs::ICDR00(10, pos + 2 + 2 * s), e = dhs::ICDR00(10, pos + 3 + 2 * s);
      if (a > 0) free += e - a;
    }
    pos = dhs::ICDR00(10, pos);
  }
  return free + account(IPL2) - account(IPL1);
}

TEST(Deletion, TheAccountTakesBackWholeBlocks) {
  dhs_test::Listing listing;
  start_vin(listing.path());
  I4 ierr = 0;
  const std::array<I4, 3> ten{10, 0, 0};
  PTAB73("GCOORD", ten, 21, ierr);
  put("GCOORD", F{float(20000), 1});  // 20000 single words: 10000 words, several whole blocks
  put("GCOORD", F{5, 2, 0, 0, 0});
  const std::int64_t block = std::abs(dhs::NWSI02(3)), before = free_words(3);
  I4 nwr = 0;
  const std::array<I4, 3> one{1, 0, 0};
  DREC73("GCOORD", nwr, one, 1, ierr);
  ASSERT_EQ(ierr, 0);
  const std::int64_t after = free_words(3);
  EXPECT_GT(after - before, 0);
  EXPECT_EQ((after - before) % block, 0);
  EXPECT_LE(after - before, 10000);  // never more than the record held
  // The space is taken again by the next allocation of that size.
  I8 file = 3;
  const I8 again = dhs::IAMS03(file, 2 * (after - before));
  EXPECT_EQ(dhs::dhscom().IERR, 0);
  EXPECT_GT(again, 0);
  EXPECT_EQ(free_words(3), before);
  CLOS73(0, ierr);
  EXPECT_EQ(ierr, 0);
}

}  // namespace

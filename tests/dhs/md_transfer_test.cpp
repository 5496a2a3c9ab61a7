// MD-file word transfers: file units, half-words and integers, through the pool and straight to the file,
// their statuses as one table and the exact report of a write beyond the file limit.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dhs/dhs.hpp"
#include "dhs/pool.hpp"
#include "listing_capture.hpp"
#include "pool_setup.hpp"

namespace {

using dhs_test::packet;
using Lines = std::vector<std::string>;

std::int64_t halves(std::int32_t a, std::int32_t b) {
  std::int64_t w;
  std::memcpy(&w, &a, 4);
  std::memcpy(reinterpret_cast<char*>(&w) + 4, &b, 4);
  return w;
}

std::int64_t word_of(std::int64_t file, std::int64_t k) {
  std::vector<std::int64_t> v(1);
  std::int64_t ip = k;
  dhs::MARD02(file, ip, 1, v);
  return v[0];
}

TEST(MdTransfer, PointersMovePastTheData) {
  dhs_test::Listing listing;
  dhs_test::start({.block_sizes = {1, -64}});
  std::vector<std::int64_t> w(10, 9);
  std::int64_t ipt = 0;
  dhs::MAWT02(1, ipt, 0, w);  // nothing to do, not even a pointer check
  EXPECT_EQ(ipt, 0);
  EXPECT_EQ(dhs::dhscom().IERR, 0);
  ipt = 5;
  dhs::MAWT02(1, ipt, 10, w);
  EXPECT_EQ(ipt, 15);
  ipt = 1;
  dhs::MAWT02(2, ipt, 10, w);  // direct: to the next block start
  EXPECT_EQ(ipt, 65);
  EXPECT_EQ(packet(2, 19), 64);
  // the partial block went out of a zero-filled copy, never past the caller's 10 words
  std::vector<std::int64_t> r(64, -1);
  ipt = 1;
  dhs::MARD02(2, ipt, 64, r);
  EXPECT_EQ(ipt, 65);
  EXPECT_EQ(r[9], 9);
  EXPECT_EQ(r[10], 0);
  EXPECT_EQ(r[63], 0);
  EXPECT_EQ(dhs::NWSI02(2), -64);
  EXPECT_EQ(dhs::NWSI02(1), 1024);
  EXPECT_EQ(dhs::MDIP02(1), 2);
  EXPECT_EQ(dhs::MDPR02(1), 1);
  packet(1, 15) = 0;
  EXPECT_EQ(dhs::NWSI02(1), 0);  // not open
  packet(1, 13) = 2000;
  packet(1, 15) = 1;
  EXPECT_EQ(dhs::NWSI02(1), 1024);  // a factor of 0 counts as 1
  EXPECT_TRUE(listing.lines().empty());
}

TEST(MdTransfer, HalfWords) {
  dhs_test::Listing listing;
  dhs_test::start({.block_sizes = {1, -64}});
  std::vector<std::int32_t> one = {77};
  std::int64_t ipt = 2;
  dhs::MAWS02(1, ipt, 1, one);
  EXPECT_EQ(ipt, 3);
  EXPECT_EQ(word_of(1, 1), halves(0, 77));
  std::vector<std::int32_t> r(1);
  ipt = 2;
  dhs::MARS02(1, ipt, 1, r);
  EXPECT_EQ(r[0], 77);
  // three values from half-word 1, then the fourth at half-word 4: word 2 holds the third and fourth
  std::vector<std::int32_t> three = {1, 2, 3}, fourth = {4};
  ipt = 1;
  dhs::MAWS02(1, ipt, 3, three);
  ipt = 4;
  dhs::MAWS02(1, ipt, 1, fourth);
  EXPECT_EQ(word_of(1, 1), halves(1, 2));
  EXPECT_EQ(word_of(1, 2), halves(3, 4));
  std::vector<std::int32_t> back(4);
  ipt = 1;
  dhs::MARS02(1, ipt, 4, back);
  EXPECT_EQ(back, (std::vector<std::int32_t>{1, 2, 3, 4}));
  // direct: the first value must start a block
  ipt = 129;
  dhs::MAWS02(2, ipt, 3, three);
  EXPECT_EQ(dhs::dhscom().IERR, 0);
  EXPECT_EQ(ipt, 2 * 129 - 1);
  std::vector<std::int32_t> got(3);
  ipt = 129;
  dhs::MARS02(2, ipt, 3, got);
  EXPECT_EQ(got, three);
  ipt = 3;
  dhs::MAWS02(2, ipt, 1, one);
  EXPECT_EQ(dhs::dhscom().IERR, -5);
}

TEST(MdTransfer, IntegersOnFilesOfBothTypes) {
  dhs_test::Listing listing;
  dhs_test::start({.block_sizes = {1, 1}});
  packet(2, 13) = 1001;  // a file of integer type 1: 4-byte values at half-words
  std::vector<std::int64_t> ints(1025, -1);
  std::int64_t ipt = 1;
  dhs::MAWI02(2, ipt, 1025, ints);
  EXPECT_EQ(dhs::dhscom().IERR, -9);
  dhs::dhscom().IERR = 0;
  ipt = 1;
  dhs::MAWI02(2, ipt, 1024, ints);
  EXPECT_EQ(dhs::dhscom().IERR, 0);
  EXPECT_EQ(ipt, 1025);
  std::vector<std::int64_t> back(2, 0);
  ipt = 1;
  dhs::MARI02(2, ipt, 2, back);
  EXPECT_EQ(back, (std::vector<std::int64_t>{-1, -1}));  // all bits of the 4-byte value: sign-extended
  ipt = 1;
  std::vector<std::int64_t> big = {0x123456789};
  dhs::MAWI02(1, ipt, 1, big);  // type 2: the whole 8-byte integer
  ipt = 1;
  dhs::MARI02(1, ipt, 1, back);
  EXPECT_EQ(back[0], 0x123456789);
}

TEST(MdTransfer, Statuses) {
  struct Case { const char* id; int routine; std::int64_t file, ipt, nw; std::int64_t want; };
  // routine: 0 MAWT02, 1 MARD02, 2 MAWS02, 3 MARS02
  const Case cases[] = {
      {"file-0", 0, 0, 1, 1, -2},         {"file-above", 1, 3, 1, 1, -2},   {"negative-count", 0, 1, 1, -1, -2},
      {"pointer-0", 2, 1, 0, 1, -2},      {"read-past-written", 1, 1, 10, 2, -3},
      {"half-read-past", 3, 1, 21, 2, -3}, {"beyond-limit", 0, 1, 100, 2, -4},
      {"read-only", 0, 2, 1, 1, -219},    {"half-words-read-only", 2, 2, 1, 1, -219},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    dhs_test::Listing listing;
    dhs_test::start({.block_sizes = {1, 1}});
    std::vector<std::int64_t> w(10, 1);
    std::int64_t ipt = 1;
    dhs::MAWT02(1, ipt, 10, w);  // file 1 holds ten words
    packet(1, 15) = 100;         // and may grow to 100
    packet(2, 15) = -1000;       // file 2 is read only
    dhs::dhscom().IERR = 0;
    std::vector<std::int64_t> words(4, 5);
    std::vector<std::int32_t> halves(4, 5);
    ipt = c.ipt;
    switch (c.routine) {
      case 0: dhs::MAWT02(c.file, ipt, c.nw, words); break;
      case 1: dhs::MARD02(c.file, ipt, c.nw, words); break;
      case 2: dhs::MAWS02(c.file, ipt, c.nw, halves); break;
      case 3: dhs::MARS02(c.file, ipt, c.nw, halves); break;
    }
    EXPECT_EQ(dhs::dhscom().IERR, c.want);
    EXPECT_EQ(words, std::vector<std::int64_t>(4, 5));  // a refused read leaves the array alone
    EXPECT_EQ(ipt, c.ipt);
  }
}

TEST(MdTransfer, NotOpenFileAndErrorFlagStopsEveryRoutine) {
  dhs_test::Listing listing;
  dhs_test::start({.block_sizes = {1}});
  packet(1, 15) = 0;
  std::vector<std::int64_t> w(1, 1);
  std::int64_t ipt = 1;
  dhs::MAWT02(1, ipt, 1, w);
  EXPECT_EQ(dhs::dhscom().IERR, -218);
  (void)listing.lines();
  dhs::MAWT02(1, ipt, 1, w);  // IERR negative: nothing happens, nothing is written
  EXPECT_EQ(dhs::dhscom().IERR, -218);
  EXPECT_TRUE(listing.lines().empty());
  EXPECT_EQ(dhs::MDIP02(1), 0);
}

TEST(MdTransfer, ReportOfAWriteBeyondTheFileLimit) {
  dhs_test::Listing listing;
  dhs_test::start({.block_sizes = {1}});
  packet(1, 15) = 8;
  std::vector<std::int64_t> w(10, 1);
  std::int64_t ipt = 1;
  dhs::MAWT02(1, ipt, 10, w);
  EXPECT_EQ(dhs::dhscom().IERR, -4);
  EXPECT_EQ(listing.lines(), (Lines{"", "", " *** ERROR RETURN FROM MAWT02 ***",
                                    "     Attempt to write outside file limit.", "     ERROR FLAG = -4",
                                    "     Input arguments: IFILE=   1  IPT=           1  NW=          10  MRC=           0",
                                    "     LEAVING MAWT02 : IPT=           1"}));
}

}  // namespace

namespace {

// A record read of one value: its first value (4-byte) asks for one.
std::int64_t one_value(std::int32_t, void*) { return 1; }

// A block kept from a read (dhs::HeldBlock) is the pool's of the opening it was found in. The pool emptied and
// laid out again in a smaller area places its buffers elsewhere: the buffer the kept block names now lies inside
// the data of the buffer that holds the same block again, and those data hold at the kept buffer's address and
// owner words the block's own address and owner. The next read of the block finds it through the hashing table
// and gives its value, where it took the kept buffer for the block (the test build failed an assertion of the
// pool; the optimised build read the words after it).
TEST(MdTransfer, ABlockKeptFromAnotherOpeningOfThePoolIsLookedUpAgain) {
  dhs_test::Listing listing;
  dhs_test::start({.lengt = 100000, .block_sizes = {1}});
  std::int64_t ipt = 1;
  const std::vector<std::int32_t> first = {7};
  dhs::MAWS02(1, ipt, 1, first);
  dhs::HeldBlock held;
  std::vector<std::int32_t> got(1, 0);
  ASSERT_EQ(dhs::read_counted_halves(1, 1, got, one_value, nullptr, held), 1);
  ASSERT_GT(held.buffer, 0);
  const std::int64_t kept = held.buffer, nwr = dhs::dhscom().AREA.NWR;
  // A smaller area, in steps of a buffer, until the kept buffer lies inside the data of the one holding block 0.
  bool inside = false;
  std::int64_t j = 0;
  for (std::int64_t lengt = 90000; lengt > 20000 && !inside; lengt -= nwr + 5) {
    dhs::CLOS02();  // the pool emptied and laid out again behind the file's packet, in the smaller area
    dhs::dhscom().AREA.NEXT = 20;
    dhs::dhscom().AREA.LENGT = lengt;
    dhs::BUOP01();
    ASSERT_EQ(dhs::dhscom().IERR, 0);
    ipt = 1;
    const std::vector<std::int32_t> again = {9};
    dhs::MAWS02(1, ipt, 1, again);
    const std::int64_t m = dhs::pool::held_block(19, 0, 1);
    ASSERT_GT(m, 0);
    j = kept - (m + 3);  // the kept buffer's address word is data word j of buffer m
    inside = j >= 1 && j + 1 < nwr;  // beside the block's first word, which the read takes
  }
  ASSERT_TRUE(inside);
  const std::vector<std::int64_t> words = {0, 19};  // block 0's address, file 1's owner
  ipt = j + 1;
  dhs::MAWT02(1, ipt, 2, words);
  ASSERT_EQ(dhs::dhscom().IERR, 0);
  got = {0};
  EXPECT_EQ(dhs::read_counted_halves(1, 1, got, one_value, nullptr, held), 1);
  EXPECT_EQ(got[0], 9);
  EXPECT_TRUE(dhs::pool_consistent());
}

}  // namespace

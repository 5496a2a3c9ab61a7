// CD-arrays: the start's files and directory, positions across block and index-block boundaries, the
// first-free pointers of CD-array 10, and random runs over thirty arrays against plain vectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "dhs/dhs.hpp"
#include "dhs/pool.hpp"
#include "listing_capture.hpp"
#include "pool_setup.hpp"

namespace {

using dhs_test::area_word;
using Lines = std::vector<std::string>;

std::int64_t chain_of(std::int64_t j) {
  // the directory follows the master file's and the CD-file's packets (no MD-files here)
  return 2 * 19 + 4 * j;
}

TEST(CdArrays, OpeningLaysOutTheDirectoryAndSaysSo) {
  dhs_test::Listing listing;
  dhs::DHSCOM& d = dhs::dhscom();
  d.IPSWMD = -1;  // the file layer's own lines aside
  std::int64_t ncda = 30;
  const std::int64_t units[2] = {10, 21};
  dhs::CDOP00(ncda, 1024, units);
  ASSERT_EQ(d.IERR, 0);
  EXPECT_EQ(d.AREA.NCDF, 2);
  EXPECT_EQ(d.AREA.NEXT, 38 + 4 * 30 + 1);
  for (std::int64_t j : {1, 30}) {
    EXPECT_EQ(area_word(chain_of(j) - 1), chain_of(j));  // empty chain
    EXPECT_EQ(area_word(chain_of(j) - 3), 20);           // the CD-file's file index
    EXPECT_EQ(area_word(chain_of(j)), 0);                // written length
  }
  EXPECT_EQ(area_word(19), 30 * 1024);  // the master file holds one zero block per array
  EXPECT_EQ(listing.lines(),
            (Lines{"     MASTER-FILE AND CD-FILE OPENED ON UNITS  10 AND  21 FOR   30 CD-ARRAYS WITH BLOCKSIZE   1024", ""}));
}

TEST(CdArrays, AFirstUnitOfZeroOpensNothing) {
  dhs_test::Listing listing;
  std::int64_t ncda = 30;
  const std::int64_t units[2] = {0, 21};
  dhs::CDOP00(ncda, 1024, units);
  EXPECT_EQ(dhs::dhscom().IERR, 0);
  EXPECT_EQ(dhs::dhscom().AREA.NCDF, 0);
  EXPECT_EQ(dhs::dhscom().AREA.NEXT, 1 + 38 + 120);
  EXPECT_TRUE(listing.lines().empty());
}

TEST(CdArrays, BlockBoundaryAndReadingPastTheWrittenLength) {
  dhs_test::Listing listing;
  dhs_test::start({.ncda = 30});
  std::vector<std::int64_t> w(1022);
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = static_cast<std::int64_t>(i + 1);
  std::int64_t ip = 1;
  dhs::NCDW01(3, ip, 1022, w);
  ASSERT_EQ(dhs::dhscom().IERR, 0);
  EXPECT_EQ(ip, 1023);
  EXPECT_EQ(dhs::IWRB01(3, 1021, chain_of(3)), 1020);  // the last position of block 0
  EXPECT_EQ(dhs::IWRB01(3, 1022, chain_of(3)), 0);     // the first of block 1
  EXPECT_EQ(dhs::ICDR00(3, 1022), 1022);
  EXPECT_EQ(dhs::ICDR00(3, 1021), 1021);
  (void)listing.lines();
  std::vector<std::int64_t> r(2, -1);
  ip = 1022;
  dhs::NCDR01(3, ip, 2, r);
  EXPECT_EQ(dhs::dhscom().IERR, -3);
  EXPECT_EQ(r, (std::vector<std::int64_t>{-1, -1}));
  EXPECT_EQ(listing.lines(), (Lines{"", " *** Attempt to read outside written data.", " *** ERROR RETURN FROM NCDR01 ***",
                                    "     ERROR FLAG = -3",
                                    "     ENTERING NCDR01 : IA=   3 IP=    1022 NW=                   2"}));
}

TEST(CdArrays, FillingInPiecesOf300) {
  dhs_test::Listing listing;
  dhs_test::start({.ncda = 10});
  std::int64_t ip = 5;
  dhs::dhscom().IPSWCD = 2;
  dhs::CDAC01(2, ip, 650, 7);
  dhs::dhscom().IPSWCD = -1;
  EXPECT_EQ(ip, 655);
  int writes = 0;
  for (const std::string& l : listing.lines()) writes += l.rfind("     ENTERING NCDW01 :", 0) == 0;
  EXPECT_EQ(writes, 3);  // 300, 300 and 50
  std::vector<std::int64_t> r(650);
  ip = 5;
  dhs::NCDR01(2, ip, 650, r);
  EXPECT_EQ(r, std::vector<std::int64_t>(650, 7));
}

TEST(CdArrays, SpaceAtTheEndOfAnArray) {
  dhs_test::Listing listing;
  dhs_test::start({.ncda = 10});
  // CD-array 10 holds at position 10 the position q of the first-free pointers (laid out by the accounts)
  std::vector<std::int64_t> pointers = {11, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::int64_t ip = 10;
  dhs::NCDW01(10, ip, 11, pointers);
  EXPECT_EQ(dhs::IACD03(4, 0), 1);  // the first free position, nothing reserved
  EXPECT_EQ(dhs::IACD03(4, 100), 1);
  EXPECT_EQ(dhs::IACD03(4, 50), 101);
  EXPECT_EQ(dhs::IACD03(4, 0), 151);
  dhs::RECD03(4, 1, 50);  // not the last piece handed out: nothing changes, nothing is said
  EXPECT_EQ(dhs::IACD03(4, 0), 151);
  dhs::RECD03(4, 101, 50);
  EXPECT_EQ(dhs::IACD03(4, 0), 101);
  EXPECT_EQ(dhs::dhscom().IERR, 0);
  EXPECT_TRUE(listing.lines().empty());
  dhs::RECD03(4, 100, 50);  // more than was handed out
  EXPECT_EQ(dhs::dhscom().IERR, -3);
  const Lines l = listing.lines();
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l.back(), "     FIRST FREE ELEMENT IN CD-ARRAY:       101");
  dhs::dhscom().IERR = 0;
  EXPECT_GT(dhs::CDRM03(4, 1), 1000000);
}

// Random runs over thirty arrays, one of them beyond its first index block, through a small pool.
TEST(CdArrays, RandomRunsMatchAPlainModel) {
  dhs_test::Listing listing;
  dhs_test::start({.lengt = 60000, .ncda = 30});
  ASSERT_LT(dhs::dhscom().AREA.NRBUF, 60);
  std::mt19937_64 rng(1042441);
  std::vector<std::vector<std::int64_t>> model(30);
  const auto write = [&](std::int64_t j, std::int64_t at, std::int64_t n) {
    std::vector<std::int64_t> w(static_cast<std::size_t>(n));
    for (auto& x : w) x = static_cast<std::int64_t>(rng() >> 1);
    std::int64_t ip = at;
    dhs::NCDW01(j, ip, n, w);
    ASSERT_EQ(dhs::dhscom().IERR, 0);
    ASSERT_EQ(ip, at + n);
    auto& m = model[static_cast<std::size_t>(j - 1)];
    if (static_cast<std::int64_t>(m.size()) < at + n - 1) m.resize(static_cast<std::size_t>(at + n - 1), 0);
    std::copy(w.begin(), w.end(), m.begin() + (at - 1));
  };
  // Array 7 beyond one index block (1021 x 1021 = 1,042,441 positions): every block up to there is made.
  write(7, 1042400, 100);
  write(7, 1, 5);
  for (int step = 0; step < 2000; ++step) {
    const std::int64_t j = 1 + static_cast<std::int64_t>(rng() % 30);
    auto& m = model[static_cast<std::size_t>(j - 1)];
    const std::int64_t n = 1 + static_cast<std::int64_t>(rng() % (rng() % 4 == 0 ? 3000 : 40));
    if (rng() % 2 == 0 || m.empty()) {
      const std::int64_t at = 1 + static_cast<std::int64_t>(rng() % (m.size() + 2000));
      write(j, at, n);
    } else {
      const std::int64_t len = static_cast<std::int64_t>(m.size());
      const std::int64_t at = 1 + static_cast<std::int64_t>(rng() % len);
      const std::int64_t k = std::min(n, len - at + 1);
      std::vector<std::int64_t> r(static_cast<std::size_t>(k), -1);
      std::int64_t ip = at;
      dhs::NCDR01(j, ip, k, r);
      ASSERT_EQ(dhs::dhscom().IERR, 0);
      ASSERT_TRUE(std::equal(r.begin(), r.end(), m.begin() + (at - 1))) << step;
      ASSERT_EQ(dhs::ICDR00(j, at), m[static_cast<std::size_t>(at - 1)]);
    }
    ASSERT_EQ(area_word(chain_of(j)), static_cast<std::int64_t>(m.size()));
    if (step % 50 == 0) {
      ASSERT_TRUE(dhs::pool_consistent()) << step;
      ASSERT_TRUE(dhs::cd_consistent()) << step;
    }
  }
  // the big array read back across its index blocks
  std::vector<std::int64_t> r(100);
  std::int64_t ip = 1042400;
  dhs::NCDR01(7, ip, 100, r);
  EXPECT_TRUE(std::equal(r.begin(), r.end(), model[6].begin() + 1042399));
  EXPECT_TRUE(dhs::pool_consistent());
  EXPECT_TRUE(listing.lines().empty());
}

// A digest of array J's chain in order: each buffer's block address, whether it is changed, its stamp
// counted from USE0 and its words; then the array's written length. Each word is mixed in as h = (h ^ w) * p
// with p odd, a one-to-one step, so that any one word changed changes the digest.
std::uint64_t cd_chain_digest(std::int64_t j, std::int64_t use0) {
  using namespace dhs::pool;
  constexpr std::uint64_t p = 1099511628211ull;
  std::uint64_t h = 14695981039346656037ull;
  const std::int64_t c = cd_chain(j);
  for (std::int64_t n = fwd(c); n != c; n = fwd(n)) {
    h = (h ^ static_cast<std::uint64_t>(address(n))) * p;
    h = (h ^ static_cast<std::uint64_t>(owner(n) > 0)) * p;
    h = (h ^ static_cast<std::uint64_t>(last_use(n) - use0)) * p;
    const std::span<std::int64_t> w = data(n);
    const std::int64_t* x = w.data();
    for (std::size_t k = 0; k < w.size(); ++k) h = (h ^ static_cast<std::uint64_t>(x[k])) * p;
  }
  return (h ^ static_cast<std::uint64_t>(word(c))) * p;
}

// Short and long writes and reads at random places of six arrays through a small pool, on CD files of
// units U1 and U2; per call the values read, the pointer, the error, direction and use words and a digest
// of every array's chain after it. The writes go through NCDW01, or without HELD through its general path
// (the direction word set to write, then NCDR01's block-by-block transfer).
std::vector<std::vector<std::int64_t>> cd_script(std::int64_t u1, std::int64_t u2, bool held) {
  dhs_test::start({.lengt = 20000, .nwr = 128, .ncda = 10, .cd_units = {u1, u2}});
  std::mt19937_64 rng(77);
  const std::int64_t use0 = dhs::dhscom().IUSE;
  std::vector<std::vector<std::int64_t>> out;
  for (int step = 0; step < 1500; ++step) {
    const std::int64_t j = 1 + static_cast<std::int64_t>(rng() % 6);
    const std::int64_t n = 1 + static_cast<std::int64_t>(rng() % (rng() % 8 == 0 ? 400 : 6));
    const std::int64_t len = area_word(dhs::pool::cd_chain(j));
    std::int64_t at = 1 + static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(len + 300));
    std::vector<std::int64_t> w(static_cast<std::size_t>(n));
    std::vector<std::int64_t>& now = out.emplace_back();
    if (rng() % 3 != 0 || len == 0) {
      for (auto& x : w) x = static_cast<std::int64_t>(rng() >> 1);
      if (rng() % 4 == 0) {
        dhs::CDAC01(j, at, n, w[0]);
      } else if (held) {
        dhs::NCDW01(j, at, n, w);
      } else {
        dhs::dhscom().IDIRCD = 1;
        dhs::NCDR01(j, at, n, w);
      }
    } else {
      at = std::min(at, len);
      const std::int64_t k = std::min(n, len - at + 1);
      dhs::NCDR01(j, at, k, w);
      now.assign(w.begin(), w.begin() + k);
    }
    now.insert(now.end(), {at, dhs::dhscom().IERR, dhs::dhscom().IDIRCD, dhs::dhscom().IUSE - use0});
    for (std::int64_t a = 1; a <= 6; ++a) now.push_back(static_cast<std::int64_t>(cd_chain_digest(a, use0)));
  }
  EXPECT_TRUE(dhs::pool_consistent());
  EXPECT_TRUE(dhs::cd_consistent());
  return out;
}

// Short writes put straight into a buffered block give the values, pointers, written lengths and pool
// state (chain order, changed marks, stamps, buffer words) of the block-by-block transfers, call by call.
TEST(CdArrays, HeldBlockWritesLeaveThePoolAsBlockWrites) {
  dhs_test::Listing listing;
  const std::vector<std::vector<std::int64_t>> by_blocks = cd_script(10, 21, false);
  const std::vector<std::vector<std::int64_t>> held = cd_script(30, 41, true);
  ASSERT_EQ(held.size(), by_blocks.size());
  for (std::size_t step = 0; step < held.size(); ++step) ASSERT_EQ(held[step], by_blocks[step]) << "call " << step;
  EXPECT_TRUE(listing.lines().empty());
}

}  // namespace

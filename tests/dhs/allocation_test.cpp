// Allocation and release of MD-file areas through the accounts: the Part's cases as a table of steps, the
// reports, and a random run whose live areas never overlap and whose space always adds up.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dhs/dhs.hpp"
#include "listing_capture.hpp"
#include "pool_setup.hpp"

namespace {

using Lines = std::vector<std::string>;

// The program's start with two more slots (3 and 4) opened NEW with block size 64 and accounts.
void start_with_files(std::int64_t nws = 64) {
  dhs::DHSCOM& d = dhs::dhscom();
  d.IPSWCD = d.IPSWMD = d.IPSWAL = d.IPSWSA = -1;
  std::int64_t nsf = 0, nwr = 0;
  const std::int64_t mnws[] = {1, 1, 1, 1}, mmdfu[] = {12, 13, 0, 0}, mcdfu[] = {10, 21};
  dhs::OPEN00(30, 4, nsf, nwr, {}, mnws, mcdfu, mmdfu, {});
  ASSERT_EQ(d.IERR, 0);
  for (std::int64_t f : {3, 4}) {
    std::int64_t n = nws;
    std::string name = std::string("f").append(std::to_string(f)) + ".vin", status = "NEW     ";
    dhs::MAOP02(f, n, 7, name, status);
    ASSERT_EQ(d.IERR, 0);
  }
}

std::int64_t account(std::int64_t f, int k) { return dhs::ICDR00(10, 10 * f + k); }
void set_account(std::int64_t f, int k, std::int64_t v) {
  std::int64_t ip = 10 * f + k;
  dhs::NCDW01(10, ip, 1, std::span<const std::int64_t>(&v, 1));
}
constexpr int IPSL1 = 3, IPSL2 = 4, IPL1 = 5, IPL2 = 6, IPLU = 7, IPRFI = 8;

TEST(Allocation, ThePartsCases) {
  dhs_test::Listing listing;
  start_with_files();
  std::int64_t f = 3;
  EXPECT_EQ(dhs::IAMD03(f, 100), 1025);
  EXPECT_EQ(account(3, IPL1), 1153);
  EXPECT_EQ(dhs::IAMD03(f, 100), 1153);
  // releasing the first area makes it the first slot; 64 units then come from its start
  dhs::REMD03(3, 1025, 100);
  EXPECT_EQ(dhs::dhscom().IERR, 0);
  EXPECT_EQ(account(3, IPSL1), 1025);
  EXPECT_EQ(account(3, IPSL2), 1153);
  EXPECT_EQ(dhs::IAMD03(f, 64), 1025);
  EXPECT_EQ(account(3, IPSL1), 1089);
  EXPECT_EQ(account(3, IPSL2), 1153);
  // releasing the last area handed out, which follows the first slot: both return to the end region
  dhs::REMD03(3, 1153, 100);
  EXPECT_EQ(account(3, IPL1), 1089);
  EXPECT_EQ(account(3, IPSL1), 0);
  EXPECT_TRUE(listing.lines().empty());
  // releasing twice: warning 1
  dhs::dhscom().IPSWAL = 0;
  dhs::REMD03(3, 1025, 64);
  EXPECT_EQ(dhs::dhscom().IERR, 0);
  dhs::REMD03(3, 1025, 64);
  EXPECT_EQ(dhs::dhscom().IERR, 1);
  EXPECT_EQ(listing.lines(), (Lines{"", "", " *** WARNING FROM REMD03 ***", "     Attempt to release area that was not allocated.",
                                    "     ERROR FLAG =  1 IFILE=    3 IP=           1025 NW=        64"}));
  // not at a block start
  dhs::REMD03(3, 1030, 64);
  EXPECT_EQ(dhs::dhscom().IERR, -2);
  dhs::dhscom().IERR = 0;
  // IAMS03 of 129 values on a fresh account: two blocks, the half-word pointer of word 1025
  std::int64_t g = 4;
  EXPECT_EQ(dhs::IAMS03(g, 129), 2049);
  EXPECT_EQ(account(4, IPL1), 1153);
}

TEST(Allocation, ASharedRequestMovesToTheNextFileWhenFourFifthsAreUsed) {
  dhs_test::Listing listing;
  start_with_files();
  set_account(3, IPL2, 2049);  // room up to word 2048: four fifths is (2049 / 10) x 8 = 1632
  std::int64_t f = -3;
  EXPECT_EQ(dhs::IAMD03(f, 512), 1025);
  EXPECT_EQ(f, 3);
  f = -3;
  EXPECT_EQ(dhs::IAMD03(f, 512), 1025);  // 1537 + 512 would pass 1632: the next file of the same kind
  EXPECT_EQ(f, 4);
}

TEST(Allocation, FailureReports) {
  {
    dhs_test::Listing listing;
    start_with_files();
    set_account(3, 1, 3);  // read only
    std::int64_t f = 3;
    EXPECT_EQ(dhs::IAMD03(f, 10), 0);
    EXPECT_EQ(dhs::dhscom().IERR, -319);
    const std::string protection = "     File is protected against writing. IFILE=    3";
    EXPECT_EQ(listing.lines(), (Lines{"", "", " *** ERROR RETURN FROM IAMD03 ***", protection, " " + protection}));
  }
  {
    dhs_test::Listing listing;
    start_with_files();
    set_account(3, IPL2, 1100);
    std::int64_t f = 3;
    EXPECT_EQ(dhs::IAMD03(f, 100), 0);  // no room, and the switch is negative: nothing is written
    EXPECT_EQ(dhs::dhscom().IERR, -3);
    EXPECT_TRUE(listing.lines().empty());
  }
  {
    dhs_test::Listing listing;
    start_with_files();
    dhs::dhscom().IPSWAL = 0;
    const std::int64_t biggest = 137438952960;
    set_account(3, IPL2, biggest + 1);
    set_account(3, IPL1, biggest - 10);
    std::int64_t f = 3;
    EXPECT_EQ(dhs::IAMD03(f, 100), 0);
    const Lines l = listing.lines();
    const auto has = [&](const std::string& s) { return std::find(l.begin(), l.end(), s) != l.end(); };
    EXPECT_TRUE(has("     ERROR FLAG = -3  IFILE=    3  NW=     100"));
    // the print-line writer's lines start with its blank
    EXPECT_TRUE(has("  *** Error in DHS file area allocation."));
    EXPECT_TRUE(has("      allocation limit        137438952961 corresponding to      1024GB file size."));
    EXPECT_TRUE(has("      Largest integer pointer is 9223372036854775807 on the current processor."));
    EXPECT_TRUE(has("     Dump of allocation account of file    3 is attempted"));
  }
}

// Random allocations and releases: live areas never overlap, start at block starts, lie in the account's
// range, and live + free + end region always make up the whole range.
TEST(Allocation, RandomRunKeepsTheSpaceWhole) {
  dhs_test::Listing listing;
  start_with_files();
  set_account(3, IPL2, 1025 + 64 * 400);
  std::mt19937_64 rng(153);
  std::map<std::int64_t, std::int64_t> live;  // start -> words
  for (int step = 0; step < 600; ++step) {
    if (live.empty() || rng() % 3 != 0) {
      const std::int64_t nw = 1 + static_cast<std::int64_t>(rng() % 300);
      std::int64_t f = 3;
      const std::int64_t p = dhs::IAMD03(f, nw);
      if (p == 0) {
        ASSERT_EQ(dhs::dhscom().IERR, -3);
        dhs::dhscom().IERR = 0;
        continue;
      }
      const std::int64_t u = 64 * ((nw - 1) / 64 + 1);
      ASSERT_EQ((p - 1) % 64, 0);
      ASSERT_GE(p, 1025);
      ASSERT_LE(p + u, 1025 + 64 * 400);
      auto next = live.lower_bound(p);
      if (next != live.end()) {
        ASSERT_LE(p + u, next->first) << step;
      }
      if (next != live.begin()) {
        auto prev = std::prev(next);
        ASSERT_LE(prev->first + prev->second, p) << step;
      }
      live[p] = u;
    } else {
      auto it = live.begin();
      std::advance(it, static_cast<std::ptrdiff_t>(rng() % live.size()));
      dhs::REMD03(3, it->first, it->second);
      ASSERT_EQ(dhs::dhscom().IERR, 0) << step;
      live.erase(it);
    }
    // live + first slot + record slots + end region = the whole range
    std::int64_t free = std::max<std::int64_t>(0, account(3, IPSL2) - account(3, IPSL1));
    for (std::int64_t pos = account(3, IPRFI); pos > 0;) {
      const std::int64_t c = dhs::ICDR00(10, pos + 1);
      for (std::int64_t s = 0; s < c; ++s) {
        const std::int64_t a = dhs::ICDR00(10, pos + 2 + 2 * s), e = dhs::ICDR00(10, pos + 3 + 2 * s);
        if (a > 0) free += e - a;
      }
      pos = dhs::ICDR00(10, pos);
    }
    std::int64_t used = 0;
    for (const auto& [p, u] : live) used += u;
    ASSERT_EQ(used + free + account(3, IPL2) - account(3, IPL1), account(3, IPL2) - account(3, IPLU)) << step;
  }
}

}  // namespace

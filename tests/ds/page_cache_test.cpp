// The page cache in a block of 16 pages: page-in with under- and overestimated lengths, eviction by age
// with its write-back (also for another directory), ties, the counter's wrap, all pages fixed, a window
// that begins at a free page, a failed write-back, and addresses that must never index the block.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ds/ds.hpp"
#include "ds/internal.hpp"
#include "ds_support.hpp"

namespace {

using namespace ds;

std::int32_t ALPAGw(int p) { return IA(IA(OFALP) + p); }
std::int32_t CDPAGw(int p) { return IA(IA(OFCDP) + p); }
std::int32_t& FXPAGw(int p) { return IA(IA(OFFXP) + p); }
std::int32_t& TMPAGw(int p) { return IA(IA(OFTMP) + p); }

// A block of 16 pages (one for the control area) with two directories of 10 virtual pages on SMALL.MOD.
void small_cache() {
  DSINIT(2, 4, 4, 8, 3, 6, 6, 16 * 4096);
  std::int32_t mxdir = 2, ierr = 0;
  DSDBFO(9, 53, "SMALL.MOD", mxdir, ierr);
  ASSERT_EQ(ierr, 0);
  for (std::int32_t id : {1, 2}) {
    std::string text = "dir";
    std::int32_t mxtab = 1, mxfld = 1, msdir = 40960;
    DSDIRO(9, id, 55, 0, 51, text, mxtab, mxfld, msdir, ierr);
    ASSERT_EQ(ierr, 0);
  }
}

std::int32_t page_of_address(std::int32_t address) { return IA(IA(OFCMA) + address / 8 / 4096) / 4096; }

TEST(PageCache, EvictionWritesBackAndTheAreaComesBackFromTheFile) {
  ds_test::Listing listing;
  small_cache();  // directory 2 is current
  DSIDCU(1);
  std::vector<std::int32_t> dir1;
  for (int vp = 0; vp < 10; ++vp) dir1.push_back(ds_test::make_area(vp, 100 + vp));
  DSIDCU(2);
  for (int vp = 0; vp < 2; ++vp) ds_test::make_area(vp, 200 + vp);
  EXPECT_EQ(IA(NOPAG), 15);  // control, two description areas, twelve data pages
  ASSERT_TRUE(page_cache_consistent());
  // two more areas for directory 2: the oldest pages of directory 1 go, written to its records first
  ds_test::make_area(2, 202);
  ds_test::make_area(3, 203);
  EXPECT_EQ(IA(CCDIR), 2);  // the directory that was current stays current
  ASSERT_TRUE(page_cache_consistent());
  DSIDCU(1);
  int gone = 0;
  for (int vp = 0; vp < 10; ++vp) gone += IA(IA(OFCMA) + vp) == JNONE;
  EXPECT_EQ(gone, 1);  // the one free page went first, then the oldest page of directory 1
  for (int vp = 0; vp < 10; ++vp) {
    SCOPED_TRACE(vp);
    std::int32_t address = dir1[static_cast<std::size_t>(vp)];
    const std::int32_t acpag = IA(ACPAG);
    const std::int32_t k = DSIPGI(address, 4096, 0);
    ASSERT_GT(k, 0);
    EXPECT_EQ(IA(k), address);
    EXPECT_EQ(IA(k + 100), 100 + vp);
    EXPECT_EQ(IA(ACPAG), acpag + 1);
  }
  EXPECT_TRUE(page_cache_consistent());
  EXPECT_TRUE(listing.take().empty());
}

TEST(PageCache, TiesTheCountersWrapAndAllPagesFixed) {
  ds_test::Listing listing;
  small_cache();
  DSIDCU(1);
  std::vector<std::int32_t> a;
  for (int vp = 0; vp < 10; ++vp) a.push_back(ds_test::make_area(vp, vp));
  DSIDCU(2);
  std::vector<std::int32_t> b;
  for (int vp = 0; vp < 3; ++vp) b.push_back(ds_test::make_area(vp, vp));
  // Every page but three of directory 1 fixed; those three stamped across the counter's wrap.
  DSIDCU(1);
  for (int vp = 3; vp < 10; ++vp) DSPAGE(41, a[static_cast<std::size_t>(vp)]);
  DSIDCU(2);
  for (int vp = 0; vp < 3; ++vp) DSPAGE(41, b[static_cast<std::size_t>(vp)]);
  DSIDCU(1);
  IA(TIMEC) = 2147483645;
  DSPAGE(45, a[0]);  // 2147483646
  DSPAGE(45, a[1]);  // 2147483647
  DSPAGE(45, a[2]);  // 1 after the wrap
  EXPECT_EQ(TMPAGw(page_of_address(a[2])), 1);
  const int oldest = page_of_address(a[0]), p1 = page_of_address(a[1]), p2 = page_of_address(a[2]);
  std::int32_t start = 0, ierr = 0;
  DSIPAL(1, 1, 1, 1, -1, start, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(start, 4096 * oldest + 1);  // stamped 2147483646 before the wrap: older than 1 after it
  EXPECT_EQ(IA(IA(OFCMA) + 0), JNONE);
  // two equal stamps: the window reached first from RBPAG
  TMPAGw(p1) = TMPAGw(p2) = 7;
  IA(RBPAG) = 0;
  DSIPRL(1, 0, start);
  DSIPAL(1, 1, 1, 1, -1, start, ierr);  // the free page is taken first of all
  EXPECT_EQ(start, 4096 * oldest + 1);
  DSIPAL(1, 1, 1, 1, -1, start, ierr);
  EXPECT_EQ(start, 4096 * std::min(p1, p2) + 1);
  // every data page fixed: -10, reported with the words wanted; nothing changes
  FXPAGw(p1) = FXPAGw(p2) = FXPAGw(oldest) = 1;
  (void)listing.take();
  const std::int32_t used = IA(NOPAG);
  DSIPAL(1, 1, 1, 1, -1, start, ierr);
  EXPECT_EQ(ierr, -10);
  EXPECT_EQ(IA(NOPAG), used);
  const std::vector<std::string> l = listing.take();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_NE(l[0].find("%DS--------INFO:  Failed to ALLOCATE space"), std::string::npos) << l[0];
  EXPECT_NE(l[2].find("Size of requested area =         4096 integer words"), std::string::npos) << l[2];
}

// A single page from every place the search starts, with stamps that tie and wrap and pages fixed: a free page
// before any, else the oldest page not fixed, the first of equal age from RBPAG round the block; none left: -10.
TEST(PageCache, ASinglePageIsTheOldestFirstFromRBPAG) {
  std::mt19937 gen(5);
  const std::int32_t stamps[] = {2147483640, 2147483646, 3, 3, 7};  // ages 16, 10, 6, 6 and 2 at the clock's 9
  for (int trial = 0; trial < 64; ++trial) {
    SCOPED_TRACE(trial);
    platform::recio::close(9);  // the trial before's database and listing
    platform::recio::close(6);
    ds_test::Listing listing;
    small_cache();
    DSIDCU(2);
    std::vector<int> pages;
    for (int vp = 0; vp < 3; ++vp) pages.push_back(page_of_address(ds_test::make_area(vp, vp)));
    DSIDCU(1);
    for (int vp = 0; vp < 10; ++vp) pages.push_back(page_of_address(ds_test::make_area(vp, vp)));
    IA(TIMEC) = 9;
    for (int p : pages) {
      TMPAGw(p) = stamps[gen() % 5];
      FXPAGw(p) = gen() % (trial < 8 ? 1 : 3) == 0;  // the first trials fix every page
    }
    int free_page = -1;
    if (trial % 4 == 3) {  // a page of directory 1 given back
      const int vp = static_cast<int>(gen() % 10);
      free_page = pages[static_cast<std::size_t>(3 + vp)];
      FXPAGw(free_page) = 0;
      IA(IA(OFCMA) + vp) = JNONE;
      DSIPRL(1, 0, 4096 * free_page + 1);
    }
    const int s = trial % 16;
    IA(RBPAG) = s;
    int want = free_page;
    std::int64_t oldest = -1;
    for (int i = 0; i < 16 && free_page < 0; ++i) {
      const int p = (s + i) % 16;
      if (ALPAGw(p) <= 0 || FXPAGw(p) > 0) continue;
      const std::int64_t age = TMPAGw(p) > 9 ? 9 - std::int64_t{TMPAGw(p)} + 2147483647 : 9 - TMPAGw(p);
      if (age > oldest) oldest = age, want = p;
    }
    std::int32_t start = 0, ierr = 0;
    DSIPAL(1, 1, 1, 1, -1, start, ierr);
    if (want < 0) {
      EXPECT_EQ(ierr, -10);
      continue;
    }
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(start, 4096 * want + 1);
    EXPECT_TRUE(page_cache_consistent());
  }
}

TEST(PageCache, AWindowMayBeginAtAFreePage) {
  ds_test::Listing listing;
  small_cache();
  DSIDCU(1);
  std::vector<std::int32_t> a;
  for (int vp = 0; vp < 10; ++vp) a.push_back(ds_test::make_area(vp, vp));
  DSIDCU(2);
  for (int vp = 0; vp < 3; ++vp) DSPAGE(41, ds_test::make_area(vp, vp));
  DSIDCU(1);
  for (int vp = 0; vp < 10; ++vp) DSPAGE(41, a[static_cast<std::size_t>(vp)]);
  // one page set free, the page after it evictable: the only window of two pages starts at the free one
  const int p4 = page_of_address(a[4]), p5 = page_of_address(a[5]);
  ASSERT_EQ(p5, p4 + 1);
  DSPAGE(42, a[5]);
  FXPAGw(p4) = 0;
  IA(IA(OFCMA) + 4) = JNONE;
  DSIPRL(1, 0, 4096 * p4 + 1);
  std::int32_t start = 0, ierr = 0;
  DSIPAL(1, 2, 1, 1, -1, start, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(start, 4096 * p4 + 1);
  EXPECT_TRUE(page_cache_consistent());
}

TEST(PageCache, AFailedWriteBackGivesTheWindowBackAndKeepsThePageChanged) {
  ds_test::Listing listing;
  small_cache();
  DSIDCU(1);
  std::vector<std::int32_t> a;
  for (int vp = 0; vp < 10; ++vp) a.push_back(ds_test::make_area(vp, vp));
  DSIDCU(2);
  for (int vp = 0; vp < 3; ++vp) DSPAGE(41, ds_test::make_area(vp, vp));
  DSIDCU(1);
  for (int vp = 2; vp < 10; ++vp) DSPAGE(41, a[static_cast<std::size_t>(vp)]);
  // pages of a[0] (clean) and a[1] (changed) form the only window of two
  const int p0 = page_of_address(a[0]), p1 = page_of_address(a[1]);
  ASSERT_EQ(p1, p0 + 1);
  IA(4096 * p0 + 1 + 2) = 0;
  const std::int32_t rec0 = IA(IA(OFDBA) + 0);
  (void)rec0;
  // a[0] clean: written already; a[1] changed
  IA(IA(OFCDP) + p0) = 1;
  DSPAGE(44, a[1]);
  DSIDCU(2);
  platform::recio::close(9);  // the file cannot be written any more
  (void)listing.take();
  const std::int32_t used = IA(NOPAG);
  std::int32_t start = 0, ierr = 0;
  DSIPAL(1, 2, 2, 1, -1, start, ierr);
  EXPECT_NE(ierr, 0);
  EXPECT_EQ(IA(CCDIR), 2);                   // the current directory restored
  EXPECT_EQ(ALPAGw(p0), 0);                  // the page taken before is given back
  EXPECT_EQ(ALPAGw(p1), 1);                  // the failing page stays its directory's
  EXPECT_EQ(CDPAGw(p1), -1);                 //   changed
  DSIDCU(1);
  EXPECT_EQ(IA(IA(OFCMA) + 1), 4096 * p1 + 1);  //   and mapped
  EXPECT_EQ(IA(NOPAG), used - 1);
  EXPECT_TRUE(page_cache_consistent());
  const std::vector<std::string> l = listing.take();
  ASSERT_FALSE(l.empty());
  EXPECT_NE(l[0].find("Failed to WRITE to DATABASE file"), std::string::npos) << l[0];
}

TEST(PageCache, PageInWithTheAreasOwnSize) {
  ds_test::Listing listing;
  small_cache();
  DSIDCU(1);
  // a three-page area at virtual page 0 and a one-page area at virtual page 5, saved to the file
  std::int32_t start = 0, ierr = 0, rec = 0;
  DSIPAL(1, 3, 1, -1, 0, start, ierr);
  DSIFAL(9, 3, 1, rec, ierr);
  IA(IA(OFDBA) + 0) = rec;
  IA(IA(OFDBA) + 1) = rec + 1;
  IA(IA(OFDBA) + 2) = rec + 2;
  IA(IA(OFCMA) + 0) = start;
  IA(start) = 1;
  IA(start + 4) = 3 * 4096;
  IA(start + 3 * 4096 - 1) = 77;
  const std::int32_t small = ds_test::make_area(5, 55);
  std::int32_t u = 9, id = 1;
  DSDIRS(u, id, 1, ierr);  // saved and closed: nothing of it left in the block
  ASSERT_EQ(ierr, 0);
  std::string text(80, ' ');
  std::int32_t mxtab = 0, mxfld = 0, msdir = 0;
  DSDIRO(9, 1, 56, 0, 51, text, mxtab, mxfld, msdir, ierr);
  ASSERT_EQ(ierr, 0);
  const std::int32_t faults = IA(FLPAG), before = IA(NOPAG);
  std::int32_t address = 1;
  std::int32_t k = DSIPGI(address, 1, 0);  // underestimated: read again into three pages
  ASSERT_GT(k, 0);
  EXPECT_EQ(IA(k + 3 * 4096 - 1), 77);
  EXPECT_EQ(IA(NOPAG), before + 3);
  EXPECT_EQ(IA(FLPAG), faults + 1);
  address = small;
  k = DSIPGI(address, 3 * 4096, 0);  // overestimated, past the file's end: the surplus pages freed at once
  ASSERT_GT(k, 0);
  EXPECT_EQ(IA(k + 100), 55);
  EXPECT_EQ(IA(NOPAG), before + 4);
  EXPECT_TRUE(page_cache_consistent());
  // addresses that are none of the directory's are never used as an index
  for (std::int32_t bad : {0, 8, 8 * 40960 + 1, -16}) {
    SCOPED_TRACE(bad);
    std::int32_t x = bad;
    EXPECT_EQ(DSIPGI(x, 1, 0), JNONE);
  }
}

TEST(PageCache, ADamagedSizeWordIsNotUsed) {
  ds_test::Listing listing;
  small_cache();
  DSIDCU(1);
  const std::int32_t address = ds_test::make_area(0, 1);
  std::int32_t start = IA(IA(OFCMA));
  IA(start + 4) = 999999999;  // a size that does not fit the space
  std::int32_t u = 9, id = 1, ierr = 0;
  DSDIRS(u, id, 2, ierr);  // saved: the damaged word goes to the file
  IA(IA(OFCMA)) = JNONE;
  DSIPRL(1, 0, start);
  (void)listing.take();
  std::int32_t x = address;
  EXPECT_EQ(DSIPGI(x, 1, 0), JNONE);
  EXPECT_EQ(IA(IA(OFCMA)), JNONE);
  const std::vector<std::string> l = listing.take();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_NE(l[2].find("DATABASE file is empty or incomplete"), std::string::npos) << l[2];
  EXPECT_TRUE(page_cache_consistent());
}

TEST(PageCacheDeathTest, APageNotInTheBlockIsFatalAtCheckLevelThree) {
  ds_test::Listing listing;
  const auto run = [] {
    small_cache();
    DSIDCU(1);
    DSPAGE(45, 8 * 4096 * 3 + 1);  // virtual page 3 was never brought in
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(1), "");
  const std::vector<std::string> l = listing.take();
  ASSERT_GE(l.size(), 2u);
  EXPECT_NE(l[0].find("%DS--------FATAL: PROGRAMMING ERROR detected in DSPAGE"), std::string::npos) << l[0];
  EXPECT_NE(l[1].find("Record      98305 Page        3 is not available"), std::string::npos) << l[1];
}

}  // namespace

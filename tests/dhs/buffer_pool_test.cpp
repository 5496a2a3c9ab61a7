// The buffer pool: its layout, lookups through the hashing table, transfers through buffers and past
// them, stealing and write-back, against a plain in-memory model of the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "dhs/dhs.hpp"
#include "dhs/pool.hpp"
#include "dhs/raw_file.hpp"
#include "listing_capture.hpp"
#include "platform/edit.hpp"
#include "pool_setup.hpp"

namespace {

using dhs_test::area_word;
using dhs_test::packet;
using Lines = std::vector<std::string>;
using platform::edit::fmt_i;

// The hashing table size BUOP01 must choose for t = 3 B0 (+1 when even): the next odd number above t with
// no odd divisor from 3 up to its rounded square root + 1, computed here by plain trial division.
std::int64_t table_size(std::int64_t B0) {
  std::int64_t t = 3 * B0;
  if (t % 2 == 0) ++t;
  for (std::int64_t c = t + 2;; c += 2) {
    bool ok = true;
    for (std::int64_t d = 3; d * d <= c + 2 * static_cast<std::int64_t>(std::sqrt(c)) + 1 && d <= std::llround(std::sqrt(double(c))) + 1; d += 2)
      if (c % d == 0) ok = false;
    if (ok) return c;
  }
}

TEST(BufferPool, LayoutOfTheDefaultAreaAndItsLines) {
  dhs_test::Listing listing;
  dhs::DHSCOM& d = dhs::dhscom();
  d.AREA.NEXT = 1;
  d.IPSWAL = 0;
  dhs::BUOP01();
  ASSERT_EQ(d.IERR, 0);
  const std::int64_t B0 = (1000000 - 1 - 3 - 199) / 1032;
  const std::int64_t P = table_size(B0);
  const std::int64_t h = 3;
  EXPECT_EQ(d.AREA.IXHASH, h);
  EXPECT_EQ(area_word(h + 1), P);
  const std::int64_t B = (1000000 - (1 + P + 5) - 199) / 1029;
  EXPECT_EQ(d.AREA.NRBUF, B);
  EXPECT_EQ(d.AREA.NEXT, 1 + P + 7);
  EXPECT_EQ(d.IUSE, 1);
  EXPECT_EQ(listing.lines(), (Lines{"     HASHING TABLE WITH " + fmt_i(P, 6) + " ENTRIES AT INDEX" + fmt_i(h, 5),
                                    "     BUFFER AREA=" + fmt_i(1000000 - d.AREA.NEXT, 8) + " BUFFER SIZE=  1024" +
                                        " NUMBER OF BUFFERS=" + fmt_i(B, 5)}));
  // the free chain runs through every buffer in index order
  std::int64_t n = area_word(h - 1), k = 0;
  for (; n != h; n = area_word(n - 1), ++k) EXPECT_EQ(n, d.AREA.NEXT + k * 1029);
  EXPECT_EQ(k, B);
  EXPECT_TRUE(dhs::pool_consistent());
}

TEST(BufferPool, TableSizeForTenBuffersIs37) {
  EXPECT_EQ(table_size(10), 37);  // 33 and 35 are divisible, 31 is not above t = 31
  dhs::DHSCOM& d = dhs::dhscom();
  d.IPSWAL = -1;
  d.AREA.NWR = 64;
  d.AREA.NEXT = 1;
  d.AREA.LENGT = 1 + 3 + 199 + 10 * 72 + 71;  // B0 = 10
  dhs::BUOP01();
  EXPECT_EQ(area_word(d.AREA.IXHASH + 1), 37);
}

TEST(BufferPool, TooSmallAnAreaIsErrorMinus5) {
  dhs_test::Listing listing;
  dhs::DHSCOM& d = dhs::dhscom();
  d.AREA.NEXT = 1;
  d.AREA.LENGT = 3000;
  dhs::BUOP01();
  EXPECT_EQ(d.IERR, -5);
  const Lines l = listing.lines();
  ASSERT_GE(l.size(), 5u);
  EXPECT_EQ(l[3], " *** ERROR RETURN FROM BUOP01 *** ERROR FLAG = -5");
  EXPECT_EQ(l[5], "     Insufficient buffer area: LENGTH=  3000 NEXT=    4 LNGTBF= 1029");
}

TEST(BufferPool, CorruptTableIsReportedAndNeverDividedBy) {
  dhs_test::Listing listing;
  dhs::DHSCOM& d = dhs::dhscom();
  d.AREA.IXHASH = 0;
  std::int64_t m = 10;
  EXPECT_EQ(dhs::IBTS02(19, 5, 0, m), 0);
  EXPECT_EQ(d.IERR, -255);
  d.IERR = 0;
  d.AREA.NEXT = 1;
  dhs::BUOP01();
  d.AREA.NWR = 0;
  EXPECT_EQ(dhs::IBTS02(19, 5, 0, m), 0);
  EXPECT_EQ(d.IERR, -255);
  EXPECT_FALSE(listing.lines().empty());
}

TEST(BufferPool, ReadingOneWordBeyondTheEndIsAcceptedTwoAreNot) {
  dhs_test::Listing listing;
  dhs_test::start({.block_sizes = {1}});
  std::vector<std::int64_t> w(10, 7);
  std::int64_t ip = 1;
  ASSERT_EQ(dhs::IBWT02(19, 10, w, ip), 10);
  EXPECT_EQ(ip, 11);
  std::vector<std::int64_t> r(11, -1);
  ip = 1;
  EXPECT_EQ(dhs::IBRD02(19, 11, r, ip), 11);
  EXPECT_EQ(r[10], 0);
  ip = 1;
  r.push_back(0);
  EXPECT_EQ(dhs::IBRD02(19, 12, r, ip), -20);
  const Lines l = listing.lines();
  ASSERT_GE(l.size(), 6u);
  EXPECT_EQ(l[2], " *** ERROR RETURN FROM IBRD02 ***");
  EXPECT_EQ(l[3], "     ERROR FLAG =-20");
  EXPECT_EQ(l[5], "     INPUT ARGUMENTS : INDX=  19 NW=   12 IP=              1");
}

TEST(BufferPool, SkippedBlocksAreWrittenAsZerosOnlyWhenAsked) {
  for (bool lzero : {true, false}) {
    SCOPED_TRACE(lzero);
    dhs_test::Listing listing;
    dhs_test::start({.nwr = 64, .block_sizes = {1}});
    dhs::dhscom().LZERO = lzero ? -1 : 0;
    dhs::dhscom().IZERO = 5;
    std::vector<std::int64_t> one = {42};
    std::int64_t ip = 1;
    ASSERT_EQ(dhs::IBWT02(19, 1, one, ip), 1);  // word 1 of an empty file: nothing to fill
    ip = 2 * 64 + 3;
    ASSERT_EQ(dhs::IBWT02(19, 1, one, ip), 1);  // the third block: the second is filled first
    const std::int64_t index = packet(1, 16);
    std::vector<std::int64_t> file(192, -1);
    const std::int64_t got = dhs::IINP00(index, 192, file, 0, index);
    if (lzero) {
      // block 1 is still in a buffer, block 2 went straight to the file filled with IZERO
      EXPECT_EQ(got, 128);
      EXPECT_EQ(file[64], 5);
      EXPECT_EQ(file[127], 5);
    } else {
      EXPECT_EQ(got, -3);  // nothing reached the file yet
    }
    dhs::CLOS02();
    const std::vector<std::int64_t> w = dhs_test::file_words("md1.dat");
    ASSERT_EQ(w.size(), 192u);
    EXPECT_EQ(w[0], 42);
    EXPECT_EQ(w[1], 5);    // the rest of a new block is IZERO
    EXPECT_EQ(w[64], lzero ? 5 : 0);
    EXPECT_EQ(w[130], 42);
  }
}

TEST(BufferPool, LargeAlignedTransfersBypassTheBuffers) {
  dhs_test::Listing listing;
  dhs_test::start({.block_sizes = {64}});
  std::vector<std::int64_t> w(20000);
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = static_cast<std::int64_t>(i);
  std::int64_t ip = 1;
  ASSERT_EQ(dhs::IBWT02(19, 20000, w, ip), 20000);
  // whole blocks of 64 words went to the file at once; the last 32 words wait in a buffer
  const std::int64_t index = packet(1, 16);
  EXPECT_EQ(dhs::ILEN00(index), 19968);
  // At word 2 the first block goes through a buffer; from the next block start on the rest goes straight
  // to the file, after the changed buffer of the partly covered last block was written back whole.
  ip = 2;
  ASSERT_EQ(dhs::IBWT02(19, 20000, w, ip), 20000);
  EXPECT_EQ(dhs::ILEN00(index), 20480);
  EXPECT_TRUE(dhs::pool_consistent());
  std::vector<std::int64_t> r(20001);
  ip = 1;
  ASSERT_EQ(dhs::IBRD02(19, 20001, r, ip), 20001);
  EXPECT_EQ(r[0], 0);
  for (std::size_t i = 1; i < r.size(); ++i) ASSERT_EQ(r[i], static_cast<std::int64_t>(i - 1)) << i;
}

// Two blocks of two files in one slot: the slot counts them and both are found; once one leaves, the slot
// holds the other (never a count of one).
TEST(BufferPool, TwoBlocksInOneSlotAreBothFoundAndTheOneLeftIsTheSlots) {
  dhs_test::Listing listing;
  dhs_test::start({.nwr = 64, .block_sizes = {1, 1}});
  const std::int64_t P = area_word(dhs::dhscom().AREA.IXHASH + 1);
  // block 0 of file 2 (packet 38) and block 64 x k of file 1 (packet 19) share a slot when 19 + 64k = 38 (mod P)
  std::int64_t k = 0;
  while ((19 + 64 * k - 38) % P != 0) ++k;
  std::vector<std::int64_t> a = {111}, b = {222};
  std::int64_t ip = 64 * k + 1;
  ASSERT_EQ(dhs::IBWT02(19, 1, a, ip), 1);
  ip = 1;
  ASSERT_EQ(dhs::IBWT02(38, 1, b, ip), 1);
  const std::int64_t slot = (38 + 0) % P;
  EXPECT_EQ(area_word(dhs::dhscom().AREA.IXHASH + 3 + slot), -2);
  std::vector<std::int64_t> r(1);
  ip = 64 * k + 1;
  ASSERT_EQ(dhs::IBRD02(19, 1, r, ip), 1);
  EXPECT_EQ(r[0], 111);
  ip = 1;
  ASSERT_EQ(dhs::IBRD02(38, 1, r, ip), 1);
  EXPECT_EQ(r[0], 222);
  EXPECT_TRUE(dhs::pool_consistent());
  // File 1's block written past the buffers (with the block before it, which no buffer holds) takes its
  // buffer out: the slot holds file 2's buffer again, and file 2's block is found there without a read.
  dhs::dhscom().DIRTRA = 64;
  std::vector<std::int64_t> whole(128, 333);
  ASSERT_GE(k, 1);
  ip = 64 * (k - 1) + 1;
  ASSERT_EQ(dhs::IBWT02(19, 128, whole, ip), 128);
  const std::int64_t other = packet(2, 18);  // the first (only) buffer of file 2's chain
  EXPECT_EQ(area_word(dhs::dhscom().AREA.IXHASH + 3 + slot), other);
  EXPECT_EQ(area_word(other), 0);  // it holds block 0
  const std::int64_t reads = dhs::pool::transfer_counts().reads;
  ip = 1;
  ASSERT_EQ(dhs::IBRD02(38, 1, r, ip), 1);
  EXPECT_EQ(r[0], 222);
  EXPECT_EQ(dhs::pool::transfer_counts().reads, reads);
  ip = 64 * k + 1;
  ASSERT_EQ(dhs::IBRD02(19, 1, r, ip), 1);
  EXPECT_EQ(r[0], 333);
  EXPECT_TRUE(dhs::pool_consistent());
}

TEST(BufferPool, ClosingEmptiesEveryChain) {
  dhs_test::Listing listing;
  dhs_test::start({.nwr = 64, .block_sizes = {1, 1}});
  std::vector<std::int64_t> w(200, 3);
  std::int64_t ip = 1;
  ASSERT_EQ(dhs::IBWT02(19, 200, w, ip), 200);
  ip = 1;
  ASSERT_EQ(dhs::IBWT02(38, 100, w, ip), 100);
  dhs::CLOS02();
  EXPECT_EQ(packet(1, 17), 19);
  EXPECT_EQ(packet(1, 18), 19);
  EXPECT_EQ(packet(2, 18), 38);
  EXPECT_EQ(dhs::dhscom().IUSE, 1);
  EXPECT_TRUE(dhs::pool_consistent());
  std::vector<std::int64_t> want(256, 0);  // four whole blocks, the last one partly written
  std::fill(want.begin(), want.begin() + 200, 3);
  EXPECT_EQ(dhs_test::file_words("md1.dat"), want);
  // the pool works on after closing
  ip = 1;
  ASSERT_EQ(dhs::IBWT02(19, 1, w, ip), 1);
  EXPECT_TRUE(dhs::pool_consistent());
}

TEST(BufferPool, ExtendedBuffersJoinTheFreeChainAfterTheStaticOnes) {
  dhs_test::Listing listing;
  dhs::dhscom().LENEXT = 5 * (64 + 5) + 10;
  dhs_test::PoolSetup s{.nwr = 64, .block_sizes = {1}};
  s.lengt = 20 + 3 + 199 + 4 * (64 + 8) + 300;
  dhs_test::start(s);
  const std::int64_t E = 5;
  EXPECT_EQ(area_word(dhs::dhscom().AREA.IXHASH), dhs::BufferArea::STORAGE + 3);  // the first extended buffer
  const std::int64_t static_buffers = dhs::dhscom().AREA.NRBUF - E;
  EXPECT_GE(static_buffers, 3);
  // more blocks than static buffers: the extended ones hold data too, and everything reads back
  std::vector<std::int64_t> w(64 * 12);
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = static_cast<std::int64_t>(i * 7);
  std::int64_t ip = 1;
  ASSERT_EQ(dhs::IBWT02(19, static_cast<std::int64_t>(w.size()), w, ip), static_cast<std::int64_t>(w.size()));
  EXPECT_TRUE(dhs::pool_consistent());
  std::vector<std::int64_t> r(w.size());
  ip = 1;
  ASSERT_EQ(dhs::IBRD02(19, static_cast<std::int64_t>(r.size()), r, ip), static_cast<std::int64_t>(r.size()));
  EXPECT_EQ(r, w);
  dhs::CLOS02();
  EXPECT_TRUE(dhs::pool_consistent());
}

// IBTS02's answers where slots count several buffers: the block's buffer, else the nearest later block of the
// range that a buffer holds (minus its index, the count cut to the words before it), else 0.
TEST(BufferPool, LookUpsInSlotsOfSeveralBuffers) {
  dhs_test::Listing listing;
  dhs_test::start({.nwr = 64, .block_sizes = {1, 1}});
  const std::int64_t P = dhs::pool::hash_size();
  // Blocks 0, 2 and 5 of file 1; file 2 holds the block sharing each one's slot.
  const auto clash = [&](std::int64_t block) {  // file 2's block in the slot of file 1's BLOCK
    std::int64_t j = 0;
    while ((38 + 64 * j - 19 - 64 * block) % P != 0) ++j;
    return j;
  };
  std::vector<std::int64_t> one = {1};
  std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> buffer;  // (owner, block) -> its buffer
  for (std::int64_t block : {0, 2, 5}) {
    for (std::int64_t owner : {19, 38}) {
      std::int64_t ip = 64 * (owner == 19 ? block : clash(block)) + 1;
      ASSERT_EQ(dhs::IBWT02(owner, 1, one, ip), 1);
      buffer[{owner, (ip - 2) / 64}] = area_word(owner - 1);  // the owner's first buffer: the one just used
    }
    EXPECT_EQ(area_word(dhs::dhscom().AREA.IXHASH + 3 + (19 + 64 * block) % P), -2);
  }
  struct Case {
    const char* id;
    std::int64_t addr, m, want_block, want_m;  // want_block: -1 none; want_m: the count after
  };
  const Case cases[] = {{"hit", 2 * 64 + 7, 500, 2, 0},          {"later-in-range", 64 + 3, 300, 2, 64 - 3},
                        {"nearest-later", 3 * 64, 1000, 5, 128},  {"later-beyond-range", 3 * 64, 128, -1, 128},
                        {"none-after", 6 * 64 + 1, 640, -1, 640}, {"block-alone", 64 + 3, 61, -1, 61}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::int64_t m = c.m;
    const std::int64_t got = dhs::IBTS02(19, c.addr, 0, m);
    if (c.want_block < 0) {
      EXPECT_EQ(got, 0);
    } else {
      const std::int64_t n = buffer[{19, c.want_block}];
      EXPECT_EQ(got, c.want_block * 64 <= c.addr ? n : -n);
    }
    EXPECT_EQ(m, c.want_m);
    EXPECT_TRUE(dhs::pool_consistent());
  }
}

// Word AT (1-based) of the file of packet P, read through the pool.
std::int64_t word_of(std::int64_t P, std::int64_t at) {
  std::vector<std::int64_t> r(1);
  std::int64_t ip = at;
  EXPECT_EQ(dhs::IBRD02(P, 1, r, ip), 1);
  return r[0];
}

// A slot is found by block address plus owner, so the same block of two files whose packets differ by a
// multiple of the table size falls into one slot: each file reads its own words there, whether the slot holds
// the other file's buffer alone or counts it among several. Twelve files and three buffers make the table
// 11 entries long, and files 1 and 12 (packets 19 and 228) share every block's slot.
TEST(BufferPool, TheSameBlockOfAnotherFileInTheSlotIsNotTaken) {
  struct Case {
    const char* id;
    std::vector<std::int64_t> file1_blocks;  // blocks of file 1 held in buffers (those of the shared slot)
    std::int64_t slot_word;                  // what the slot holds then: file 1's buffer, or a count
  };
  const Case cases[] = {{"one buffer in the slot", {0}, 0}, {"several in the slot", {0, 11}, -2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    dhs_test::Listing listing;
    dhs_test::PoolSetup s{.nwr = 64, .block_sizes = std::vector<std::int64_t>(12, 1)};
    s.lengt = 19 * 12 + 1 + 3 + 199 + 3 * (64 + 8) + 50;
    dhs_test::start(s);
    ASSERT_EQ(dhs::pool::hash_size(), 11);
    ASSERT_EQ((228 - 19) % 11, 0);
    std::vector<std::int64_t> w = {222};
    std::int64_t ip = 1;
    ASSERT_EQ(dhs::IBWT02(228, 1, w, ip), 1);  // file 12's block 0 on its file, no buffer left
    dhs::CLOS02();
    for (std::int64_t block : c.file1_blocks) {
      w = {111 + block};
      ip = 64 * block + 1;
      ASSERT_EQ(dhs::IBWT02(19, 1, w, ip), 1);
    }
    const std::int64_t slot = area_word(dhs::dhscom().AREA.IXHASH + 3 + 19 % 11);
    EXPECT_EQ(slot, c.slot_word == 0 ? area_word(19 - 1) : c.slot_word);  // file 1's first buffer
    EXPECT_EQ(word_of(228, 1), 222);
    EXPECT_EQ(word_of(19, 1), 111);
    EXPECT_TRUE(dhs::pool_consistent());
  }
}

// The same layout: a changed block written back goes to its file with the changed blocks beside it of the same
// file alone. File 12's block 1 shares a slot with file 1's block 1, which no buffer holds, and file 1's block 0
// shares one with file 12's block 0: each file gets its own word.
TEST(BufferPool, AWriteBackRunTakesNoBlockOfAnotherFile) {
  dhs_test::Listing listing;
  dhs_test::PoolSetup s{.nwr = 64, .block_sizes = std::vector<std::int64_t>(12, 1)};
  s.lengt = 19 * 12 + 1 + 3 + 199 + 3 * (64 + 8) + 50;
  dhs_test::start(s);
  ASSERT_EQ(dhs::pool::hash_size(), 11);
  std::vector<std::int64_t> w = {555};
  std::int64_t ip = 64 + 1;
  ASSERT_EQ(dhs::IBWT02(228, 1, w, ip), 1);
  w = {111};
  ip = 1;
  ASSERT_EQ(dhs::IBWT02(19, 1, w, ip), 1);
  dhs::CLOS02();
  ASSERT_EQ(dhs::dhscom().IERR, 0);
  std::vector<std::int64_t> one(64, 0), twelve(128, 0);
  one[0] = 111;
  twelve[64] = 555;
  EXPECT_EQ(dhs_test::file_words("md1.dat"), one);
  EXPECT_EQ(dhs_test::file_words("md12.dat"), twelve);
  EXPECT_TRUE(dhs::pool_consistent());
}

// Random transfers on three files through a pool of a handful of buffers, against plain vectors.
TEST(BufferPool, RandomTransfersMatchAPlainModel) {
  dhs_test::Listing listing;
  constexpr std::int64_t nwr = 64;
  dhs_test::PoolSetup s{.nwr = nwr, .dirtra = 256, .block_sizes = {1, 1, 64}};
  s.lengt = 19 * 3 + 1 + 3 + 199 + 6 * (nwr + 8) + 60;  // about six buffers
  dhs_test::start(s);
  ASSERT_LE(dhs::dhscom().AREA.NRBUF, 8);
  std::mt19937_64 rng(20261214);
  std::vector<std::vector<std::int64_t>> model(3);
  for (int step = 0; step < 3000; ++step) {
    const int f = static_cast<int>(rng() % 3);
    const std::int64_t INDX = 19 * (f + 1);
    auto& m = model[static_cast<std::size_t>(f)];
    const int kind = static_cast<int>(rng() % 10);
    std::int64_t at, n;
    if (kind < 4) {
      at = static_cast<std::int64_t>(rng() % 1500);
      n = 1 + static_cast<std::int64_t>(rng() % 10);
    } else if (kind < 7) {
      at = static_cast<std::int64_t>(rng() % 1500);
      n = 1 + static_cast<std::int64_t>(rng() % 200);  // straddles blocks
    } else {
      at = nwr * static_cast<std::int64_t>(rng() % 20);
      n = 256 + static_cast<std::int64_t>(rng() % 700);  // aligned, large: past the buffers
    }
    const bool write = rng() % 2 == 0 || m.empty();
    std::int64_t ip = at + 1;
    if (write) {
      std::vector<std::int64_t> w(static_cast<std::size_t>(n));
      for (auto& x : w) x = static_cast<std::int64_t>(rng());
      ASSERT_EQ(dhs::IBWT02(INDX, n, w, ip), n) << step;
      if (static_cast<std::int64_t>(m.size()) < at + n) m.resize(static_cast<std::size_t>(at + n), 0);
      std::copy(w.begin(), w.end(), m.begin() + at);
    } else {
      const std::int64_t len = static_cast<std::int64_t>(m.size());
      at = at % len;
      n = std::min(n, len - at);
      ip = at + 1;
      std::vector<std::int64_t> r(static_cast<std::size_t>(n), -1);
      ASSERT_EQ(dhs::IBRD02(INDX, n, r, ip), n) << step;
      ASSERT_TRUE(std::equal(r.begin(), r.end(), m.begin() + at)) << step;
    }
    EXPECT_EQ(ip, at + n + 1);
    ASSERT_EQ(packet(f + 1, 19), static_cast<std::int64_t>(m.size())) << step;
    ASSERT_TRUE(dhs::pool_consistent()) << step;
  }
  dhs::CLOS02();
  ASSERT_EQ(dhs::dhscom().IERR, 0);
  for (int f = 0; f < 3; ++f) {
    const std::vector<std::int64_t> w = dhs_test::file_words("md" + std::to_string(f + 1) + ".dat");
    const auto& m = model[static_cast<std::size_t>(f)];
    ASSERT_GE(w.size(), m.size());
    EXPECT_TRUE(std::equal(m.begin(), m.end(), w.begin())) << f;
    EXPECT_TRUE(std::all_of(w.begin() + static_cast<std::ptrdiff_t>(m.size()), w.end(), [](std::int64_t x) { return x == 0; }));
  }
}

// Walks of one file as a results file sees them: one record per block written, walks over the records,
// reads across block ends, random look-ups, a partial overwrite of every block, a walk in chunks. Every
// read is checked against a plain vector and appended to the returned words; the pool is checked after
// every transfer. WALKS: the pool's transfers outside the random look-ups.
std::vector<std::int64_t> walk_script(std::int64_t INDX, std::uint64_t seed, dhs::pool::TransferCounts& walks) {
  dhs::pool::TransferCounts& counts = dhs::pool::transfer_counts();
  counts = {};
  constexpr std::int64_t nwr = 64, blocks = 120;
  std::mt19937_64 rng(seed);
  std::vector<std::int64_t> model, out;
  const auto write = [&](std::int64_t at, std::int64_t n) {
    std::vector<std::int64_t> w(static_cast<std::size_t>(n));
    for (auto& x : w) x = static_cast<std::int64_t>(rng());
    std::int64_t ip = at + 1;
    EXPECT_EQ(dhs::IBWT02(INDX, n, w, ip), n);
    if (static_cast<std::int64_t>(model.size()) < at + n) model.resize(static_cast<std::size_t>(at + n), 0);
    std::copy(w.begin(), w.end(), model.begin() + at);
    EXPECT_TRUE(dhs::pool_consistent());
  };
  const auto read = [&](std::int64_t at, std::int64_t n) {
    n = std::min(n, static_cast<std::int64_t>(model.size()) - at);
    std::vector<std::int64_t> r(static_cast<std::size_t>(n), -1);
    std::int64_t ip = at + 1;
    EXPECT_EQ(dhs::IBRD02(INDX, n, r, ip), n);
    EXPECT_TRUE(std::equal(r.begin(), r.end(), model.begin() + at)) << at;
    out.insert(out.end(), r.begin(), r.end());
    EXPECT_TRUE(dhs::pool_consistent());
  };
  for (std::int64_t k = 0; k < blocks; ++k) write(k * nwr, 5);
  for (std::int64_t k = 0; k < blocks; ++k) read(k * nwr, 5);
  for (std::int64_t k = 0; k + 1 < blocks; ++k) read(k * nwr + 30, 70);
  const dhs::pool::TransferCounts before = counts;
  for (int k = 0; k < 200; ++k) read(static_cast<std::int64_t>(rng() % model.size()), 1 + static_cast<std::int64_t>(rng() % 100));
  walks.reads -= counts.reads - before.reads;
  walks.writes -= counts.writes - before.writes;
  for (std::int64_t k = 0; k < blocks; ++k) write(k * nwr + 10, 3);
  for (std::int64_t at = 0; at < static_cast<std::int64_t>(model.size()); at += 50) read(at, 50);
  walks.reads += counts.reads;
  walks.writes += counts.writes;
  counts = {};
  return out;
}

// Read-ahead and combined write-back give the words and file bytes of block-by-block transfers, in far
// fewer transfers.
TEST(BufferPool, RunsMoveTheWordsAndBytesOfSingleBlocks) {
  dhs_test::Listing listing;
  dhs_test::PoolSetup s{.nwr = 64, .block_sizes = {1, 1}};
  s.lengt = 19 * 2 + 1 + 3 + 199 + 40 * (64 + 8) + 60;  // about 40 buffers: runs of up to 10 blocks
  dhs_test::start(s);
  dhs::pool::TransferCounts by_block, counts;
  dhs::pool::run_limit() = 1;
  const std::vector<std::int64_t> single = walk_script(19, 7, by_block);
  dhs::CLOS02();
  dhs::pool::run_limit() = dhs::pool::RUN_BLOCKS;
  const std::vector<std::int64_t> runs = walk_script(38, 7, counts);
  dhs::CLOS02();
  EXPECT_EQ(dhs::dhscom().IERR, 0);
  EXPECT_TRUE(dhs::pool_consistent());
  EXPECT_EQ(runs, single);
  EXPECT_EQ(dhs_test::file_words("md2.dat"), dhs_test::file_words("md1.dat"));
  EXPECT_LT(3 * counts.reads, by_block.reads) << counts.reads << " " << by_block.reads;
  EXPECT_LT(3 * counts.writes, by_block.writes) << counts.writes << " " << by_block.writes;
}

// A combined write-back that the file refuses leaves every buffer of the run changed: nothing is lost, and
// the blocks reach the file once it takes writes again.
TEST(BufferPool, RefusedRunWriteKeepsItsBuffersChanged) {
  dhs_test::Listing listing;
  dhs_test::PoolSetup s{.nwr = 64, .block_sizes = {1}};
  s.lengt = 19 + 1 + 3 + 199 + 8 * (64 + 8) + 40;
  dhs_test::start(s);
  const std::int64_t nrbuf = dhs::dhscom().AREA.NRBUF;
  ASSERT_LE(nrbuf, 10);
  const auto write = [&](std::int64_t k) {
    std::vector<std::int64_t> w(5, 100 + k);
    std::int64_t ip = 64 * k + 1;
    return dhs::IBWT02(19, 5, w, ip);
  };
  for (std::int64_t k = 0; k < nrbuf; ++k) ASSERT_EQ(write(k), 5);
  dhs::cio_setswap(packet(1, 7), 1);  // the raw layer refuses writes through a swapped handle
  EXPECT_EQ(write(nrbuf), -6);
  const Lines lines = listing.lines();
  EXPECT_TRUE(std::ranges::any_of(lines, [](const std::string& l) { return l.find("ERROR WRITING BUFFER TO FILE") != std::string::npos; }));
  EXPECT_TRUE(dhs::pool_consistent());
  std::int64_t changed = 0;
  for (std::int64_t n = packet(1, 18); n != 19; n = area_word(n - 1)) changed += area_word(n + 1) > 0;
  EXPECT_EQ(changed, nrbuf);
  dhs::cio_setswap(packet(1, 7), 0);
  dhs::dhscom().IERR = 0;
  ASSERT_EQ(write(nrbuf), 5);
  dhs::CLOS02();
  ASSERT_EQ(dhs::dhscom().IERR, 0);
  const std::vector<std::int64_t> w = dhs_test::file_words("md1.dat");
  ASSERT_GE(static_cast<std::int64_t>(w.size()), 64 * nrbuf + 5);
  for (std::int64_t k = 0; k <= nrbuf; ++k)
    for (std::int64_t i = 0; i < 64; ++i) ASSERT_EQ(w[static_cast<std::size_t>(64 * k + i)], i < 5 ? 100 + k : 0) << k << " " << i;
}

}  // namespace

namespace {

// The owner's chain in order: each buffer's block address, whether it is changed, and its stamp counted
// from USE0; then the use counter from USE0.
std::vector<std::int64_t> chain_view(std::int64_t P, std::int64_t use0) {
  using namespace dhs::pool;
  std::vector<std::int64_t> v;
  for (std::int64_t n = fwd(P); n != P; n = fwd(n)) v.insert(v.end(), {address(n), owner(n) > 0, last_use(n) - use0});
  v.push_back(dhs::dhscom().IUSE - use0);
  return v;
}

std::int64_t halves_of(std::int32_t low, std::int32_t high) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32 |
                                   static_cast<std::uint32_t>(low));
}

// NW values written at half-word IPT of file IFILE: with HELD as the record library writes them (in one look
// at a buffered block when write_held_halves takes them, else MAWS02), otherwise through MAWS02 alone.
void write_halves(std::int64_t IFILE, std::int64_t& ipt, std::span<const std::int32_t> v, bool held) {
  if (!held || !dhs::write_held_halves(IFILE, ipt, v)) dhs::MAWS02(IFILE, ipt, static_cast<std::int64_t>(v.size()), v);
}

// V.size() values read from half-word AT of file IFILE as a record reader reads a counted record whose
// count is known: with HELD in one look at a buffered block when read_counted_halves takes them, else (and
// without HELD) MARS02 of the first value, then MARS02 of them all. IPT ends past them.
void read_halves(std::int64_t IFILE, std::int64_t at, std::int64_t& ipt, std::span<std::int32_t> v, bool held) {
  std::int64_t nw = static_cast<std::int64_t>(v.size());
  const auto count = [](std::int32_t, void* n) { return *static_cast<std::int64_t*>(n); };
  if (!held || dhs::read_counted_halves(IFILE, at, v, count, &nw) != nw) {
    ipt = at;
    dhs::MARS02(IFILE, ipt, 1, v.first(1));
    ipt = at;
    dhs::MARS02(IFILE, ipt, nw, v);
  }
  ipt = at + nw;
}

// HALVES random values written to file IFILE from its start: the model of the file.
std::vector<std::int32_t> random_halves(std::int64_t IFILE, std::int64_t halves, std::mt19937& rng) {
  std::vector<std::int32_t> model(static_cast<std::size_t>(halves));
  for (auto& h : model) h = static_cast<std::int32_t>(rng());
  std::int64_t ipt = 1;
  dhs::MAWS02(IFILE, ipt, halves, model);
  return model;
}

// Halves in a file reaching two blocks past the hashing table's size: blocks 0 and 1 then share their
// hashing slots with its last two blocks.
std::int64_t clashing_halves() { return 2 * dhs::dhscom().AREA.NWR * (dhs::pool::hash_size() + 2); }

// A random start for NW halves (NW below a block) in a file of HALVES from clashing_halves(): half the time
// in block 0 or 1 or in one of the two blocks sharing their slots, so that slots count several buffers.
std::int64_t clashing_place(std::mt19937& rng, std::int64_t halves, std::int64_t nw) {
  const std::int64_t block_halves = 2 * dhs::dhscom().AREA.NWR, blocks = halves / block_halves;
  if (rng() % 2 == 0) return 1 + static_cast<std::int64_t>(rng() % static_cast<unsigned>(halves - nw + 1));
  const std::int64_t block = rng() % 2 == 0 ? rng() % 2 : blocks - 2 + rng() % 2;
  const std::int64_t at = block * block_halves + 1 + static_cast<std::int64_t>(rng() % static_cast<unsigned>(block_halves));
  return std::min(at, halves - nw + 1);
}

// Word reads and half-word reads and writes (held as HELD says) at random places of file IFILE (packet
// P), the words checked against a model of the file; every value read, pointer and chain state after each
// call goes into the result.
std::vector<std::int64_t> half_word_script(std::int64_t IFILE, bool held) {
  const std::int64_t P = 19 * IFILE, halves = clashing_halves();
  std::mt19937 rng(11);
  std::vector<std::int32_t> model = random_halves(IFILE, halves, rng);
  std::int64_t ipt = 1;
  const std::int64_t use0 = dhs::dhscom().IUSE;
  std::vector<std::int64_t> out;
  for (int step = 0; step < 600; ++step) {
    const std::int64_t nw = 1 + static_cast<std::int64_t>(rng() % 70);
    const std::int64_t at = clashing_place(rng, halves, nw);
    std::vector<std::int32_t> v(static_cast<std::size_t>(nw));
    ipt = at;
    if (rng() % 4 == 0) {  // whole words: two halves each
      const std::int64_t kw = (at + 1) / 2, nwords = std::min<std::int64_t>((nw + 1) / 2, halves / 2 - kw + 1);
      std::vector<std::int64_t> w(static_cast<std::size_t>(nwords));
      ipt = kw;
      dhs::MARD02(IFILE, ipt, nwords, w);
      for (std::int64_t i = 0; i < nwords; ++i) {
        const std::size_t h = static_cast<std::size_t>(2 * (kw - 1 + i));
        EXPECT_EQ(w[static_cast<std::size_t>(i)], halves_of(model[h], model[h + 1])) << step;
      }
      out.insert(out.end(), w.begin(), w.end());
    } else if (rng() % 5 == 0) {
      for (auto& h : v) h = static_cast<std::int32_t>(rng());
      std::copy(v.begin(), v.end(), model.begin() + (at - 1));
      write_halves(IFILE, ipt, v, held);
    } else {
      read_halves(IFILE, at, ipt, v, held);
      EXPECT_TRUE(std::equal(v.begin(), v.end(), model.begin() + (at - 1))) << step;
      out.insert(out.end(), v.begin(), v.end());
    }
    out.push_back(ipt);
    out.push_back(dhs::dhscom().IERR);
    const std::vector<std::int64_t> c = chain_view(P, use0);
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

}  // namespace

namespace {

// SCRIPT run on MD-file 1 through the general routines alone (every transfer block by block) and on
// MD-file 2 with the held-block routines first, as the record library calls them, gives the same results
// and file bytes; new blocks are filled with IZERO. LENEXT words of extended buffer area (0: none) put
// buffers beyond the word area too.
void expect_held_as_blocks(std::vector<std::int64_t> (*script)(std::int64_t, bool), std::int64_t izero = 0,
                           std::int64_t lenext = 0) {
  dhs_test::Listing listing;
  dhs::dhscom().LENEXT = lenext;
  dhs_test::PoolSetup s{.nwr = 64, .block_sizes = {1, 1}};
  s.lengt = 19 * 2 + 1 + 3 + 199 + 6 * (64 + 8) + 60;  // a few buffers: blocks are evicted and read again
  dhs_test::start(s);
  dhs::dhscom().IZERO = izero;
  const std::vector<std::int64_t> by_blocks = script(1, false);
  dhs::CLOS02();
  const std::vector<std::int64_t> held = script(2, true);
  dhs::CLOS02();
  EXPECT_EQ(dhs::dhscom().IERR, 0);
  EXPECT_TRUE(dhs::pool_consistent());
  EXPECT_EQ(held, by_blocks);
  EXPECT_EQ(dhs_test::file_words("md2.dat"), dhs_test::file_words("md1.dat"));
  dhs::dhscom().IZERO = 0;
}

}  // namespace

// Half-word reads and writes taken straight from and put straight into a buffered block, among word reads,
// give the values, pointers and pool state (chain order, stamps, use counter) of the block transfers they
// stand for, also where hashing slots count several buffers.
TEST(BufferPool, HeldHalfWordsLeaveThePoolAsBlockTransfers) { expect_held_as_blocks(half_word_script); }
// The same with buffers in the extended area as well as in the word area (their links are reached there).
TEST(BufferPool, HeldHalfWordsAcrossBothAreasLeaveThePoolAsBlockTransfers) {
  expect_held_as_blocks(half_word_script, 0, 5 * (64 + 5) + 10);
  EXPECT_GT(dhs::pool::extended_count(), 0);
}

namespace {

std::int64_t counted_hits = 0;  // records read_counted_halves took in one look at the pool
std::int64_t kept_hits = 0;     // of them, records in the block kept from the record before
std::int64_t integer_hits = 0;  // integers read_held_integers took in one look at the pool

// Counted records at random places of file IFILE: with HELD read_counted_halves, and where it declines (or
// without HELD), MARS02 of the first value then (when the count takes it) MARS02 of the values, as a record
// reader does. The count is
// the first value modulo 100, cut to a room of 0 .. 89 values, declined from 90 on and beyond the array.
// Plain half-word reads in between move other blocks through the few buffers. Every count, value read,
// status and chain state goes into the result.
std::vector<std::int64_t> counted_script(std::int64_t IFILE, bool held) {
  const std::int64_t P = 19 * IFILE, halves = clashing_halves();
  std::mt19937 rng(41);
  std::vector<std::int32_t> model = random_halves(IFILE, halves, rng);
  std::int64_t ipt = 1;
  const std::int64_t use0 = dhs::dhscom().IUSE;
  std::vector<std::int64_t> out;
  struct Room {
    std::int64_t room;
  };
  const auto count = [](std::int32_t first, void* context) -> std::int64_t {
    const std::int64_t n = static_cast<std::uint32_t>(first) % 100;
    return n >= 90 ? -1 : std::min(n, static_cast<Room*>(context)->room);
  };
  // A reader of records one after another keeps the block of the one before (every other step here): the records
  // after a first, close behind it, mostly lie in its block; the plain reads between them move it out at times.
  dhs::HeldBlock kept;
  for (int step = 0; step < 600; ++step) {
    const std::int64_t first_at = clashing_place(rng, halves, 100);
    const int records = step % 2 == 0 ? 1 : 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < records; ++k) {
      const std::int64_t at = std::min<std::int64_t>(first_at + 37 * k, halves - 99);
      Room room{static_cast<std::int64_t>(rng() % 90)};
      std::vector<std::int32_t> v(80, 0);
      const dhs::HeldBlock before = kept;
      std::int64_t n = !held               ? -1
                       : step % 2 == 0 ? dhs::read_counted_halves(IFILE, at, v, count, &room)
                                       : dhs::read_counted_halves(IFILE, at, v, count, &room, kept);
      if (n >= 0 && step % 2 == 1 && before.owner != 0 && kept.address == before.address) ++kept_hits;
      if (n >= 0) {
        ++counted_hits;
      } else {
        std::array<std::int32_t, 1> first{};
        ipt = at;
        dhs::MARS02(IFILE, ipt, 1, first);
        n = count(first[0], &room);
        if (n > 80) n = -1;
        ipt = at;
        if (n > 0) dhs::MARS02(IFILE, ipt, n, std::span<std::int32_t>(v).first(static_cast<std::size_t>(n)));
      }
      if (n > 0) {
        EXPECT_TRUE(std::equal(v.begin(), v.begin() + n, model.begin() + (at - 1))) << step;
      }
      out.push_back(n);
      out.insert(out.end(), v.begin(), v.end());
    }
    if (rng() % 3 == 0) {  // another place, perhaps another block
      const std::int64_t nw = 1 + static_cast<std::int64_t>(rng() % 70);
      std::vector<std::int32_t> w(static_cast<std::size_t>(nw));
      ipt = 1 + static_cast<std::int64_t>(rng() % static_cast<unsigned>(halves - nw + 1));
      dhs::MARS02(IFILE, ipt, nw, w);
      out.insert(out.end(), w.begin(), w.end());
    }
    {  // integers of 4 bytes (integer type 1) or of 8 up to the first positive one, as a table walk takes them
      const bool four = rng() % 2 == 0;
      dhs::pool::packet_word(P, 13) = four ? 1001 : 2001;
      const std::int64_t size = four ? halves : halves / 2;
      std::int64_t pos = 1 + static_cast<std::int64_t>(rng() % static_cast<unsigned>(size));
      std::int64_t left = std::min<std::int64_t>(1 + rng() % 8, size - pos + 1), value = 0;
      while (left > 0 && value <= 0) {
        std::int64_t k = !held           ? 0
                         : step % 2 == 0 ? dhs::read_held_integers(IFILE, pos, left, value)
                                         : dhs::read_held_integers(IFILE, pos, left, value, kept);
        if (k > 0) {
          integer_hits += k;
        } else {
          std::array<std::int64_t, 1> w{};
          ipt = pos;
          dhs::MARI02(IFILE, ipt, 1, w);
          value = w[0];
          k = 1;
        }
        const std::size_t h = static_cast<std::size_t>(four ? pos + k - 2 : 2 * (pos + k - 2));
        EXPECT_EQ(value, four ? model[h] : halves_of(model[h], model[h + 1])) << step;
        pos += k;
        left -= k;
      }
      out.insert(out.end(), {value, pos});  // where the walk stops, however many it took at once
      dhs::pool::packet_word(P, 13) = 2001;
    }
    out.push_back(dhs::dhscom().IERR);
    out.push_back(dhs::dhscom().IDIRCD);
    const std::vector<std::int64_t> c = chain_view(P, use0);
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

}  // namespace

// A counted record read in one look at a buffered block gives the count, values and pool state (chain order,
// stamps, use counter) of the block reads of its first value and its values, also where the block is kept from
// the record before; so does one integer of either size read in one look. Both are taken often.
TEST(BufferPool, CountedRecordReadsLeaveThePoolAsBlockReads) {
  counted_hits = integer_hits = kept_hits = 0;
  expect_held_as_blocks(counted_script);
  EXPECT_GT(counted_hits, 100);
  EXPECT_GT(kept_hits, 50);
  EXPECT_GT(integer_hits, 100);
}

// A block kept from the read before is not read from once the hashing table cannot be used: the read declines as
// one that looks the block up declines, and takes the block again once the table is whole.
TEST(BufferPool, AKeptBlockIsNotReadWhileTheTableCannotBeUsed) {
  dhs_test::Listing listing;
  dhs_test::start({.nwr = 64, .block_sizes = {1, 1}});
  std::vector<std::int32_t> values(40);
  for (std::size_t k = 0; k < values.size(); ++k) values[k] = static_cast<std::int32_t>(k + 5);
  std::int64_t ipt = 1;
  dhs::MAWS02(1, ipt, 40, values);
  ASSERT_EQ(dhs::dhscom().IERR, 0);
  const auto count = [](std::int32_t first, void*) -> std::int64_t { return first; };
  std::vector<std::int32_t> got(40);
  dhs::HeldBlock kept;
  ASSERT_EQ(dhs::read_counted_halves(1, 1, got, count, nullptr, kept), 5);
  ASSERT_GT(kept.buffer, 0);
  std::int64_t& size = area_word(dhs::dhscom().AREA.IXHASH + 1);
  const std::int64_t whole = size;
  size = 0;
  EXPECT_EQ(dhs::read_counted_halves(1, 3, got, count, nullptr), -1);
  EXPECT_EQ(dhs::read_counted_halves(1, 3, got, count, nullptr, kept), -1);
  std::int64_t value = 0;
  EXPECT_EQ(dhs::read_held_integers(1, 3, 1, value, kept), 0);
  size = whole;
  EXPECT_EQ(dhs::read_counted_halves(1, 3, got, count, nullptr, kept), 7);
  EXPECT_EQ(got[6], 13);
}

namespace {

// Word and half-word writes (held as HELD says) and half-word reads at random places of a growing file IFILE (packet P),
// many of them beyond the file's written length; the values written are checked against a model of the
// halves written. Every value read, pointer, file length and chain state after each call goes into the
// result.
std::vector<std::int64_t> write_script(std::int64_t IFILE, bool held) {
  const std::int64_t P = 19 * IFILE, halves = 2 * 600;
  std::mt19937 rng(23);
  std::vector<std::int32_t> model(static_cast<std::size_t>(halves));
  std::vector<bool> known(static_cast<std::size_t>(halves), false);
  const std::int64_t use0 = dhs::dhscom().IUSE;
  std::vector<std::int64_t> out;
  for (int step = 0; step < 800; ++step) {
    // Early steps stay near the file's start, so that later ones write both inside and past its length.
    const std::int64_t reach = std::min<std::int64_t>(halves, 40 + 2 * step);
    const std::int64_t nw = 1 + static_cast<std::int64_t>(rng() % 40);
    const std::int64_t at = 1 + static_cast<std::int64_t>(rng() % static_cast<unsigned>(std::max<std::int64_t>(reach - nw, 1)));
    std::int64_t ipt = at;
    const unsigned kind = rng() % 5;
    if (kind == 0) {  // whole words
      const std::int64_t kw = (at + 1) / 2, nwords = std::min<std::int64_t>((nw + 1) / 2, halves / 2 - kw + 1);
      std::vector<std::int64_t> w(static_cast<std::size_t>(nwords));
      for (auto& x : w) x = static_cast<std::int64_t>(rng());
      ipt = kw;
      dhs::MAWT02(IFILE, ipt, nwords, w);
      for (std::int64_t i = 0; i < nwords; ++i) {
        const std::size_t h = static_cast<std::size_t>(2 * (kw - 1 + i));
        std::memcpy(&model[h], &w[static_cast<std::size_t>(i)], 8);
        known[h] = known[h + 1] = true;
      }
    } else if (kind <= 2) {
      std::vector<std::int32_t> v(static_cast<std::size_t>(nw));
      for (auto& h : v) h = static_cast<std::int32_t>(rng());
      std::copy(v.begin(), v.end(), model.begin() + (at - 1));
      std::fill(known.begin() + (at - 1), known.begin() + (at - 1 + nw), true);
      write_halves(IFILE, ipt, v, held);
    } else {
      const std::int64_t length = 2 * dhs::pool::length_word(P);
      if (length < 1) continue;
      const std::int64_t from = 1 + static_cast<std::int64_t>(rng() % static_cast<unsigned>(length));
      const std::int64_t n = std::min(nw, length - from + 1);
      std::vector<std::int32_t> v(static_cast<std::size_t>(n));
      ipt = from;
      dhs::MARS02(IFILE, ipt, n, v);
      for (std::int64_t i = 0; i < n; ++i) {
        const std::size_t h = static_cast<std::size_t>(from - 1 + i);
        if (known[h]) {
          EXPECT_EQ(v[static_cast<std::size_t>(i)], model[h]) << step;
        }
      }
      out.insert(out.end(), v.begin(), v.end());
    }
    out.insert(out.end(), {ipt, dhs::dhscom().IERR, dhs::pool::length_word(P)});
    const std::vector<std::int64_t> c = chain_view(P, use0);
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

}  // namespace

// Word and half-word writes put straight into a buffered block give the file bytes, values, pointers, file
// lengths and pool state (chain order, changed marks, stamps, use counter) of the block transfers they
// stand for, also where a half beside the written ones lies past the file's length.
TEST(BufferPool, HeldBlockWritesLeaveThePoolAsBlockWrites) {
  expect_held_as_blocks(write_script, 0x5a5a5a5a5a5a5a5a);  // unlike the zero half beside a half written past the end
}

// A held write goes straight to the block the write before went to only while that block's buffer still holds
// it and the hashing table can be used: once the buffer holds another file's block, or while the table is
// unusable, it declines and that buffer keeps its values; MAWS02 then writes the values where they belong.
TEST(BufferPool, AHeldWriteDeclinesOnceItsLastBlockLeftThePool) {
  dhs_test::Listing listing;
  dhs_test::PoolSetup s{.nwr = 64, .block_sizes = {1, 1}};
  s.lengt = 19 * 2 + 1 + 3 + 199 + 6 * (64 + 8) + 60;  // a few buffers
  dhs_test::start(s);
  const std::vector<std::int32_t> first(10, 1), nine{9}, seven{7};
  std::int64_t ipt = 1;
  dhs::MAWS02(1, ipt, 10, first);
  ipt = 3;
  ASSERT_TRUE(dhs::write_held_halves(1, ipt, seven));
  std::int64_t& size = area_word(dhs::dhscom().AREA.IXHASH + 1);
  const std::int64_t whole = size;
  size = 0;
  ipt = 4;
  EXPECT_FALSE(dhs::write_held_halves(1, ipt, nine));
  size = whole;
  // File 2's blocks, more than there are buffers, take every buffer.
  const std::int64_t blocks = dhs::dhscom().AREA.NRBUF + 2, halves = 2 * 64 * blocks;
  std::vector<std::int32_t> other(static_cast<std::size_t>(halves));
  for (std::size_t k = 0; k < other.size(); ++k) other[k] = static_cast<std::int32_t>(k + 100);
  ipt = 1;
  for (std::int64_t b = 0; b < blocks; ++b) dhs::MAWS02(2, ipt, 2 * 64, std::span(other).subspan(static_cast<std::size_t>(b * 128), 128));
  ipt = 4;
  EXPECT_FALSE(dhs::write_held_halves(1, ipt, nine));
  EXPECT_EQ(ipt, 4);
  dhs::MAWS02(1, ipt, 1, nine);
  std::vector<std::int32_t> back(static_cast<std::size_t>(halves));
  ipt = 1;
  dhs::MARS02(2, ipt, halves, back);
  EXPECT_EQ(back, other);
  std::vector<std::int32_t> mine(10);
  ipt = 1;
  dhs::MARS02(1, ipt, 10, mine);
  EXPECT_EQ(mine, (std::vector<std::int32_t>{1, 1, 7, 9, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(dhs::dhscom().IERR, 0);
  EXPECT_TRUE(dhs::pool_consistent());
}

// MD-files with key tables: the start (OPEN00), a NEW file's key table byte by byte, reopening OLD and
// READ, damaged key tables, closing and flushing, and presetting areas.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dhs/dhs.hpp"
#include "runenv/message.hpp"
#include "listing_capture.hpp"
#include "pool_setup.hpp"

namespace {

using dhs_test::packet;
using Lines = std::vector<std::string>;

struct Start {
  std::int64_t ncda = 30, nsf = 0, nwr = 0;
  std::vector<std::int64_t> mnws = {1, 1, 1}, mmdfu = {12, 13, 0};
  std::int64_t mcdfu[2] = {10, 21};
};

// The program's own start, with a third slot reserved for the files opened later.
void start(Start& s, std::int64_t switches = -1) {
  dhs::DHSCOM& d = dhs::dhscom();
  d.IPSWCD = d.IPSWMD = d.IPSWAL = d.IPSWSA = switches;
  dhs::OPEN00(s.ncda, static_cast<std::int64_t>(s.mnws.size()), s.nsf, s.nwr, {}, s.mnws, s.mcdfu, s.mmdfu, {});
}

// Half-words of a file's bytes, 4-byte little-endian.
std::vector<std::int32_t> halves_of(const std::string& name) {
  const std::string s = keldar_test::read_file(name);
  std::vector<std::int32_t> h(s.size() / 4);
  std::memcpy(h.data(), s.data(), h.size() * 4);
  return h;
}

std::int32_t chars(const char* four) {
  std::int32_t v;
  std::memcpy(&v, four, 4);
  return v;
}

TEST(MdFiles, TheProgramsOwnStartIsSilentAndReturnsTheBufferSize) {
  dhs_test::Listing listing;
  Start s;
  s.mnws = {1, 1};
  s.mmdfu = {12, 13};
  start(s);
  EXPECT_EQ(dhs::dhscom().IERR, 0);
  EXPECT_EQ(s.nwr, 1024);
  EXPECT_TRUE(listing.lines().empty());
  // CD-array 10: the pointers of the 30 arrays at 31..60, records from 1022, two accounts opened
  EXPECT_EQ(dhs::ICDR00(10, 10), 31);
  EXPECT_EQ(dhs::ICDR00(10, 40), 3064);
  EXPECT_EQ(dhs::ICDR00(10, 11), 1);     // file 1: status 1
  EXPECT_EQ(dhs::ICDR00(10, 15), 1025);  // IPL1
  EXPECT_EQ(dhs::ICDR00(10, 17), 1025);  // IPLU
  EXPECT_EQ(dhs::ICDR00(10, 18), 1022);  // its free-area record
  EXPECT_TRUE(dhs::pool_consistent());
}

TEST(MdFiles, TheStartWithItsSwitchesAtZeroSaysWhatItOpened) {
  dhs_test::Listing listing;
  Start s;
  s.mnws = {1, 1};
  s.mmdfu = {12, 13};
  start(s, 0);
  ASSERT_EQ(dhs::dhscom().IERR, 0);
  const Lines l = listing.lines();
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ(l[0], "1    CONTROL INFORMATION FROM TREMAL DATA HANDLING SYSTEM.");
  EXPECT_EQ(l[1], "     " + std::string(53, '*'));
  EXPECT_EQ(l[3].rfind("     Subroutine library version : TREMAL 8.4-02 /", 0), 0u);
  const auto has = [&](const std::string& prefix) {
    for (const std::string& x : l)
      if (x.rfind(prefix, 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(has("     MD-FILE    1 OPENED ON UNIT  12 WITH INDEX   1 MAX LENGTH="));
  EXPECT_TRUE(has("     MASTER-FILE AND CD-FILE OPENED ON UNITS  10 AND  21 FOR   30 CD-ARRAYS WITH BLOCKSIZE   1024"));
  EXPECT_TRUE(has("     HASHING TABLE WITH "));
  EXPECT_TRUE(has("     ALLOCATION ACCOUNT OPENED FOR  30 CD-ARRAYS"));
  EXPECT_TRUE(has("     ALLOCATION ACCOUNT OPENED FOR MD-FILE NO.   2"));
}

TEST(MdFiles, ArgumentErrorsOfTheStart) {
  struct Case { const char* id; std::int64_t ncda; std::vector<std::int64_t> mmdfu; std::int64_t want; };
  const Case cases[] = {{"too-many-arrays", 201, {12, 13}, -2}, {"accounts-need-ten-arrays", 9, {12, 13}, -2},
                        {"negative-cd-unit", 30, {12, 13}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    dhs_test::Listing listing;
    Start s;
    s.ncda = c.ncda;
    s.mnws = {1, 1};
    s.mmdfu = c.mmdfu;
    if (c.want == 0) s.mcdfu[1] = -1;
    start(s);
    EXPECT_EQ(dhs::dhscom().IERR, c.want == 0 ? -8 : c.want);
    const Lines l = listing.lines();
    ASSERT_GE(l.size(), 8u);
    EXPECT_EQ(l[3], " *** ERROR RETURN FROM OPEN00 ***");
    EXPECT_EQ(l[5], "     ERROR FLAG =" + std::string(c.want == 0 ? " -8" : " -2"));
    EXPECT_EQ(l[7].rfind("     ENTERING OPEN00 : NCDA=", 0), 0u);  // the argument block, whatever the switch
    EXPECT_FALSE(std::filesystem::exists("SCR0012"));
  }
}

TEST(MdFiles, ANewFilesKeyTableByteByByte) {
  dhs_test::Listing listing;
  Start s;
  start(s);
  ASSERT_EQ(dhs::dhscom().IERR, 0);
  std::int64_t nws = 1;
  std::string name = "model.vin" + std::string(20, ' ');
  std::string status = "NEW     ";
  dhs::MAOP02(3, nws, 7, name, status);
  ASSERT_EQ(dhs::dhscom().IERR, 0);
  EXPECT_EQ(status, "EMPTY   ");
  EXPECT_EQ(packet(3, 14), 1024);
  dhs::MACL02(3);
  ASSERT_EQ(dhs::dhscom().IERR, 0);
  const std::vector<std::int32_t> h = halves_of("model.vin");
  ASSERT_EQ(h.size() * 4 % 8192, 0u);
  const std::int32_t key = 8 * 256 + 3;
  // "TREMAL  ": n 7, 0, unit factor 1, type 2, length (two halves), 0
  EXPECT_EQ(std::vector<std::int32_t>(h.begin(), h.begin() + 10),
            (std::vector<std::int32_t>{key, chars("TREM"), chars("AL  "), 7, 0, 1, 2, 25, 0, 0}));  // 50 half-words
  // "FILENAME": the packed name "model.vin" (9 characters, 4 words)
  EXPECT_EQ(std::vector<std::int32_t>(h.begin() + 10, h.begin() + 18),
            (std::vector<std::int32_t>{key, chars("FILE"), chars("NAME"), 5, 9 * 256 + 4, chars("mode"), chars("l.vi"),
                                       chars("n   ")}));
  // "ALLOCATE": n 21, status 2, ISAV (the half-word of these data words), IPSL1, IPSL2, IPL1, IPL2, IPLU, IPRFI
  EXPECT_EQ(std::vector<std::int32_t>(h.begin() + 18, h.begin() + 22),
            (std::vector<std::int32_t>{key, chars("ALLO"), chars("CATE"), 21}));
  EXPECT_EQ(h[22], 2);
  EXPECT_EQ(h[24], 23);
  EXPECT_EQ(h[30], 1025);  // IPL1
  EXPECT_EQ(h[34], 1025);  // IPLU
  EXPECT_EQ(std::vector<std::int32_t>(h.begin() + 42, h.begin() + 50),
            (std::vector<std::int32_t>{key, chars("IEND"), chars("    "), 5, 0, 0, 0, 0}));
}

TEST(MdFiles, ReopenedOldWithItsLengthAndAccount) {
  dhs_test::Listing listing;
  Start s;
  start(s);
  std::int64_t nws = 1;
  std::string name = "data.vin";
  std::string status = "NEW     ";
  dhs::MAOP02(3, nws, 7, name, status);
  std::int64_t f = 3;
  const std::int64_t p = dhs::IAMD03(f, 3000);  // three blocks from 1025 on
  EXPECT_EQ(p, 1025);
  std::vector<std::int64_t> w(3000, 4);
  std::int64_t ipt = p;
  dhs::MAWT02(3, ipt, 3000, w);
  dhs::MACL02(3);
  ASSERT_EQ(dhs::dhscom().IERR, 0);
  EXPECT_EQ(packet(3, 15), 0);
  EXPECT_TRUE(dhs::pool_consistent());  // the closed file's buffers went back to the free chain
  status = "OLD     ";
  nws = 1;
  dhs::MAOP02(3, nws, 7, name, status);
  ASSERT_EQ(dhs::dhscom().IERR, 0);
  EXPECT_EQ(status, "OLD     ");
  EXPECT_EQ(packet(3, 19), 4024);
  f = 3;
  EXPECT_EQ(dhs::IAMD03(f, 10), 4097);  // the account's end region was kept
  std::vector<std::int64_t> r(3000);
  ipt = 1025;
  dhs::MARD02(3, ipt, 3000, r);
  EXPECT_EQ(r, w);
  dhs::MACL02(3);
  // a file of at most one buffer is EMPTY when opened OLD
  std::string small = "small.vin";
  status = "NEW     ";
  dhs::MAOP02(3, nws, 7, small, status);
  dhs::MACL02(3);
  status = "OLD     ";
  dhs::MAOP02(3, nws, 7, small, status);
  EXPECT_EQ(status, "EMPTY   ");
}

TEST(MdFiles, DamagedKeyTablesGiveMinus204) {
  // First entries as another program might have left them: wrong counts, unit factors, a backward IEXT.
  // A restart reads the first entries the same way (it stops before an "IEXT" entry) and fails as cleanly:
  // the slot free again, the file as it was.
  const std::int32_t key = 8 * 256 + 3;
  struct Case { const char* id; std::vector<std::int32_t> table; bool restart; };
  const Case cases[] = {
      {"count-11", {key, chars("TREM"), chars("AL  "), 11, 0, 1, 2, 0, 0, 0}, true},
      {"count-2", {key, chars("TREM"), chars("AL  "), 2, 0, 1, 2, 0, 0, 0}, true},
      {"type-7", {key, chars("TREM"), chars("AL  "), 7, 0, 1, 7, 0, 0, 0}, true},
      {"factor-0", {key, chars("TREM"), chars("AL  "), 7, 0, 0, 2, 2000, 0, 0}, true},
      {"factor-1000", {key, chars("TREM"), chars("AL  "), 7, 0, 1000, 2, 2000, 0, 0}, true},
      {"type-1-factor-0", {key, chars("TREM"), chars("AL  "), 3, 4000, 0}, true},
      {"iext-backwards", {key, chars("TREM"), chars("AL  "), 7, 0, 1, 2, 2000, 0, 0,
                          key, chars("IEXT"), chars("    "), 5, 0, 3, 0, 0, 0}, false},
      {"filename-count-0", {key, chars("TREM"), chars("AL  "), 7, 0, 1, 2, 2000, 0, 0,
                            key, chars("FILE"), chars("NAME"), 0}, true},
  };
  for (const Case& c : cases)
    for (const char* keyword : {"OLD     ", "RESTART "}) {
      if (!c.restart && keyword[0] == 'R') continue;
      SCOPED_TRACE(std::string(c.id) + " " + keyword);
      dhs_test::Listing listing;
      Start s;
      start(s);
      std::string bytes(8192 * 2, '\0');
      std::memcpy(bytes.data(), c.table.data(), c.table.size() * 4);
      keldar_test::write_file("bad.vin", bytes);
      std::int64_t nws = 1;
      std::string name = "bad.vin", status = keyword;
      dhs::MAOP02(3, nws, 7, name, status);
      EXPECT_EQ(dhs::dhscom().IERR, -204);
      EXPECT_EQ(status, "ERROR   ");
      EXPECT_EQ(packet(3, 15), 0);
      EXPECT_TRUE(dhs::pool_consistent());
      EXPECT_EQ(keldar_test::read_file("bad.vin"), bytes);
    }
}

TEST(MdFiles, AResultsEntryBehindAContinuationMarksAResultsFile) {
  dhs_test::Listing listing;
  Start s;
  start(s);
  const std::int32_t key = 8 * 256 + 3;
  std::vector<std::int32_t> t = {key, chars("TREM"), chars("AL  "), 7, 0, 1, 2, 2048, 0, 0,
                                 key, chars("IEXT"), chars("    "), 5, 0, 1025, 0, 64};
  t.resize(1024 + 16, 0);
  const std::vector<std::int32_t> later = {key, chars("RESU"), chars("LTS "), 5, 7, 99, 0, 0,
                                           key, chars("IEND"), chars("    "), 5, 0, 0, 0, 0};
  std::copy(later.begin(), later.end(), t.begin() + 1024);
  std::string bytes(8192 * 2, '\0');
  std::memcpy(bytes.data(), t.data(), t.size() * 4);
  keldar_test::write_file("res.vin", bytes);
  std::int64_t nws = 1;
  std::string name = "res.vin", status = "OLD     ";
  dhs::MAOP02(3, nws, 0, name, status);
  EXPECT_EQ(dhs::dhscom().IERR, 0);
  EXPECT_EQ(status, "RESULTS ");
  EXPECT_EQ(packet(3, 19), 2048);
}

TEST(MdFiles, AFileOfTheOtherByteOrderOpensReadOnly) {
  dhs_test::Listing listing;
  Start s;
  start(s);
  std::int32_t nstars = 5, mstaru = 2;
  runenv::MESSAG(6, nstars, mstaru);
  // Written on a machine of the other byte order: integers reversed, characters as they stand.
  const auto be = [](std::int32_t v) { return static_cast<std::int32_t>(__builtin_bswap32(static_cast<std::uint32_t>(v))); };
  std::vector<std::int32_t> t = {be(2051), chars("TREM"), chars("AL  "), be(7), 0, be(1), be(2), be(2048), 0, 0,
                                 be(2051), chars("IEND"), chars("    "), be(5), 0, 0, 0, 0};
  t.resize(4096, 0);
  std::string bytes(t.size() * 4, '\0');
  std::memcpy(bytes.data(), t.data(), bytes.size());
  keldar_test::write_file("other.VIN", bytes);
  std::int64_t nws = 1;
  std::string name = "other.VIN", status = "OLD     ";
  dhs::MAOP02(3, nws, 0, name, status);
  ASSERT_EQ(dhs::dhscom().IERR, 0);
  EXPECT_LT(packet(3, 15), 0);       // read only
  EXPECT_EQ(packet(3, 19), 2048);    // its length read through the reversal
  EXPECT_EQ(packet(3, 13), 2001);
  bool said = false;
  for (const std::string& l : listing.lines()) said |= l.find("Only Reading is allowed from existing file") != std::string::npos;
  EXPECT_TRUE(said);
  std::vector<std::int64_t> w(1, 1);
  std::int64_t ipt = 1100;
  dhs::MAWT02(3, ipt, 1, w);
  EXPECT_EQ(dhs::dhscom().IERR, -219);
}

TEST(MdFiles, ClosingAFileThatIsNotOpenWarns) {
  dhs_test::Listing listing;
  Start s;
  start(s);
  dhs::dhscom().IPSWMD = 0;
  dhs::MACL02(3);
  EXPECT_EQ(dhs::dhscom().IERR, 209);
  EXPECT_EQ(listing.lines(), (Lines{" *** MD-FILE    3 IS NOT OPEN.     NIPREA   1 MRC           0 KMAX           0"}));
}

TEST(MdFiles, PresettingAreas) {
  dhs_test::Listing listing;
  Start s;
  start(s);
  std::int64_t nws = 1;
  std::string name = "fill.vin", status = "NEW";
  dhs::MAOP02(3, nws, 7, name, status);
  std::int64_t ip = 1025;
  dhs::dhscom().IPSWMD = 2;
  dhs::MDCI02(3, ip, 2500, -5);
  dhs::dhscom().IPSWMD = -1;
  EXPECT_EQ(ip, 3525);
  int pieces = 0;
  for (const std::string& l : listing.lines()) pieces += l.rfind("     ENTERING MAWI02:", 0) == 0;
  EXPECT_EQ(pieces, 3);  // 1024, 1024 and 452 words
  std::vector<std::int64_t> r(2500);
  ip = 1025;
  dhs::MARI02(3, ip, 2500, r);
  EXPECT_EQ(r, std::vector<std::int64_t>(2500, -5));
  ip = 9;
  dhs::MDCI02(3, ip, 0, 1);
  EXPECT_EQ(ip, 9);
  // a direct file whose block passes 1024 units, with no accounts for a scratch area: block by block
  {
    dhs::DHSCOM& d = dhs::dhscom();
    dhs::MACL02(0);
    d.IERR = 0;
    std::int64_t nsf = 0, nwr = 0;
    const std::int64_t mnws[] = {1}, mmdfu[] = {0}, mcdfu[] = {0, 0};
    dhs::OPEN00(0, 1, nsf, nwr, {}, mnws, mcdfu, mmdfu, {});
    ASSERT_EQ(d.IERR, 0);
    std::int64_t big = -2048;
    std::string direct = "direct.dat", st = "NEW     ";
    dhs::MAOP02(1, big, 0, direct, st);
    ASSERT_EQ(d.IERR, 0);
    ip = 1;
    dhs::MDCI02(1, ip, 3000, 9);
    EXPECT_EQ(d.IERR, 0);
    EXPECT_EQ(ip, 4097);
    std::vector<std::int64_t> back(3000);
    ip = 1;
    dhs::MARD02(1, ip, 3000, back);
    EXPECT_EQ(back, std::vector<std::int64_t>(3000, 9));
    dhs::MACL02(1);
    ASSERT_EQ(d.IERR, 0);
    d.NMDF = 3;  // slot 3 again, never opened in this start
  }
  // a file that is not open has no block size to divide by
  ip = 1;
  dhs::MDCI02(3, ip, 10, 1);
  EXPECT_EQ(dhs::dhscom().IERR, -1);
}

// A results file with an account, written here: 4000 words from word 1025 on. Returns the half-word
// (1-based) of its "ALLOCATE" entry's data words, where the account's copy is saved.
std::int64_t write_account_file(const std::string& name) {
  std::int64_t nws = 1;
  std::string n = name, status = "NEW     ";
  dhs::MAOP02(3, nws, 7, n, status);
  std::int64_t f = 3;
  std::int64_t ipt = dhs::IAMD03(f, 4000);
  dhs::MAWT02(3, ipt, 4000, std::vector<std::int64_t>(4000, 7));
  dhs::MACL02(3);
  EXPECT_EQ(dhs::dhscom().IERR, 0);
  const std::vector<std::int32_t> h = halves_of(name);
  for (std::size_t j = 0; j + 3 < h.size() && j < 200; ++j)
    if (h[j] == 8 * 256 + 3 && h[j + 1] == chars("ALLO") && h[j + 2] == chars("CATE")) return static_cast<std::int64_t>(j) + 5;
  ADD_FAILURE() << "no ALLOCATE entry";
  return 0;
}

// MAOP02 refused the file with CODE and said TEXT: STATUS "ERROR", the slot (3 unless SLOT says otherwise)
// free again, the pool sound.
void expect_refused(dhs_test::Listing& listing, std::int64_t code, const std::string& status, const std::string& text,
                    std::int64_t slot = 3) {
  EXPECT_EQ(dhs::dhscom().IERR, code);
  EXPECT_EQ(status, "ERROR   ");
  bool said = false;
  for (const std::string& l : listing.lines()) said |= l.find(text) != std::string::npos;
  EXPECT_TRUE(said) << text;
  EXPECT_EQ(packet(slot, 15), 0);
  EXPECT_EQ(packet(slot, 19), 0);
  EXPECT_TRUE(dhs::pool_consistent());
}

// The file written by write_account_file with account word WORD (0-based) of its saved copy at DATA_AT given
// VALUE (both halves); its bytes.
std::string with_saved_word(const std::string& name, std::int64_t data_at, int word, std::int64_t value) {
  std::vector<std::int32_t> h = halves_of(name);
  const std::size_t at = static_cast<std::size_t>(data_at - 1 + 2 * word);
  h[at] = static_cast<std::int32_t>(value & 0xffffffff);
  h[at + 1] = static_cast<std::int32_t>(value >> 32);
  std::string bytes(h.size() * 4, '\0');
  std::memcpy(bytes.data(), h.data(), bytes.size());
  keldar_test::write_file(name, bytes);
  return bytes;
}

// The file written by write_account_file, refused read-write, opens READ in SLOT (unit UNIT) with its data
// whole and stays BYTES after its close.
void expect_readable_as_written(std::int64_t slot, std::int64_t unit, const std::string& name, const std::string& bytes) {
  dhs::DHSCOM& d = dhs::dhscom();
  d.IERR = 0;
  EXPECT_EQ(keldar_test::read_file(name), bytes);
  std::int64_t nws = 1;
  std::string n = name, status = "READ    ";
  dhs::MAOP02(slot, nws, unit, n, status);
  ASSERT_EQ(d.IERR, 0);
  std::vector<std::int64_t> r(4000);
  std::int64_t ipt = 1025;
  dhs::MARD02(slot, ipt, 4000, r);
  EXPECT_EQ(r, std::vector<std::int64_t>(4000, 7));
  dhs::MACL02(slot);
  EXPECT_EQ(d.IERR, 0);
  EXPECT_EQ(keldar_test::read_file(name), bytes);
}

// A results file written here and then cut short, or whose key table gives more words than it holds, is
// refused at the open (the words past the end would read as zeros), the file left as it is and the slot
// free for the next file.
TEST(MdFiles, AFileShorterThanItsKeyTableIsRefused) {
  const std::int32_t key = 8 * 256 + 3;
  struct Case { const char* id; std::int64_t cut_words; std::vector<std::int32_t> table; const char* status; };
  const Case cases[] = {
      {"cut-at-a-block-boundary", 2048, {}, "OLD     "},
      {"cut-inside-a-block", 3000, {}, "READ    "},
      {"cut-to-the-key-table", 1024, {}, "OLD     "},
      // integer data type 1 by a negative unit factor, a length near the integer limit
      {"length-at-the-limit", 0, {key, chars("TREM"), chars("AL  "), 7, 0, -999, 2, -1, 0x3fffffff, 0,
                                  key, chars("IEND"), chars("    "), 5, 0, 0, 0, 0}, "OLD     "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    dhs_test::Listing listing;
    Start s;
    start(s);
    dhs::DHSCOM& d = dhs::dhscom();
    std::int64_t nws = 1;
    std::string name = "cut.vin", status = "NEW     ";
    if (c.table.empty()) {  // written here, then cut
      write_account_file(name);
      ASSERT_EQ(d.IERR, 0);
      ASSERT_EQ(std::filesystem::file_size("cut.vin"), 5120u * 8);
      std::filesystem::resize_file("cut.vin", static_cast<std::uintmax_t>(c.cut_words) * 8);
    } else {
      std::string bytes(8192, '\0');
      std::memcpy(bytes.data(), c.table.data(), c.table.size() * 4);
      keldar_test::write_file("cut.vin", bytes);
    }
    const std::string before = keldar_test::read_file("cut.vin");
    status = c.status;
    nws = 1;
    dhs::MAOP02(3, nws, 7, name, status);
    expect_refused(listing, -207, status, " IS SHORTER THAN ITS KEY TABLE SAYS.");
    d.IERR = 0;
    dhs::MACL02(3);
    EXPECT_EQ(d.IERR, 209);  // nothing left open to close
    d.IERR = 0;
    EXPECT_EQ(keldar_test::read_file("cut.vin"), before);
    // the slot takes a good file at once
    std::string good = "good.vin";
    status = "NEW     ";
    dhs::MAOP02(3, nws, 7, good, status);
    dhs::MACL02(3);
    status = "OLD     ";
    dhs::MAOP02(3, nws, 7, good, status);
    EXPECT_EQ(d.IERR, 0);
    EXPECT_EQ(status, "EMPTY   ");
  }
}

// An "EXTEND" entry fails the open with -7 and leaves the slot free: the next good file opens in it.
TEST(MdFiles, AnExtendEntryLeavesTheSlotFree) {
  dhs_test::Listing listing;
  Start s;
  start(s);
  dhs::DHSCOM& d = dhs::dhscom();
  const std::int32_t key = 8 * 256 + 3;
  const std::vector<std::int32_t> t = {key, chars("TREM"), chars("AL  "), 7, 0, 1, 2, 1024, 0, 0,
                                       key, chars("EXTE"), chars("ND  "), 7, 5000, 0, 0, 0, 3 * 256 + 1, chars("x.v ")};
  std::string bytes(8192, '\0');
  std::memcpy(bytes.data(), t.data(), t.size() * 4);
  keldar_test::write_file("ext.vin", bytes);
  std::int64_t nws = 1;
  std::string name = "ext.vin", status = "OLD     ";
  dhs::MAOP02(3, nws, 7, name, status);
  EXPECT_EQ(d.IERR, -7);
  EXPECT_EQ(packet(3, 15), 0);
  EXPECT_TRUE(dhs::pool_consistent());
  d.IERR = 0;
  std::string good = "good.vin";
  status = "NEW     ";
  dhs::MAOP02(3, nws, 7, good, status);
  EXPECT_EQ(d.IERR, 0);
  dhs::MACL02(3);
  status = "OLD     ";
  dhs::MAOP02(3, nws, 7, good, status);
  EXPECT_EQ(d.IERR, 0);
  EXPECT_EQ(status, "EMPTY   ");
  EXPECT_EQ(keldar_test::read_file("ext.vin"), bytes);
}

// A saved account to be written back is taken over only as the system keeps one: saved at its own
// entry's data words, and lower limit, first slot and end region in the order
//   last word of the saved copy < IPLU <= IPSL1 < IPSL2 <= IPL1 <= max(recorded length, NWR) + a block
// (an empty slot 0, 0), none negative. Any other word is a damaged table, refused at a read-write open
// (OLD or RESTART) as a short file is, the file left as it was; read only, nothing is written back and the
// file opens. The file written here: 4000 words from 1025 on, length 5024, end region from 5121.
TEST(MdFiles, ADamagedSavedAccountIsRefusedReadWrite) {
  // A word far beyond the file (2^31 - 1) is refused the same way; the table takes ones a few blocks or
  // megabytes beyond, which cost little disk should the refusal ever fail.
  enum { ISAV = 1, IPSL1 = 2, IPSL2 = 3, IPL1 = 4, IPLU = 6 };
  struct Case { const char* id; int word; std::int64_t value; const char* named; };
  const Case cases[] = {
      {"isav-beyond-the-file", ISAV, 2 * 5120 + 3000, "ISAV "},
      {"isav-over-the-data", ISAV, 2100, "ISAV "},
      {"isav-pointer-like", ISAV, 0x7ffd5a3c1010, "ISAV "},
      {"isav-zero", ISAV, 0, "ISAV "},
      {"end-region-far-beyond", IPL1, 3000000, "IPL1 "},
      {"end-region-a-block-beyond", IPL1, 5024 + 1024 + 1, "IPL1 "},
      {"end-region-negative", IPL1, -4096, "IPL1 "},
      {"end-region-below-the-limit", IPL1, 1024, "IPLU "},
      {"limit-far-beyond", IPLU, 3000000, "IPLU "},
      {"limit-over-the-key-table", IPLU, 1, "IPLU "},
      {"limit-negative", IPLU, -1, "IPLU "},
      {"empty-slot-with-an-end", IPSL2, 3000000, "IPSL2"},
      {"slot-without-its-end", IPSL1, 2049, "IPSL2"},
      {"slot-below-the-limit", IPSL1, 1, "IPSL1"},
      {"slot-negative", IPSL1, -2049, "IPSL1"},
  };
  for (const Case& c : cases)
    for (const char* keyword : {"OLD     ", "RESTART "}) {
      SCOPED_TRACE(std::string(c.id) + " " + keyword);
      dhs_test::Listing listing;
      Start s;
      start(s);
      const std::int64_t data_at = write_account_file("acc.vin");
      ASSERT_GT(data_at, 0);
      const std::vector<std::int32_t> h = halves_of("acc.vin");
      const auto at = [&](int word) { return static_cast<std::size_t>(data_at - 1 + 2 * word); };
      ASSERT_EQ(h[at(0)], 2);         // saved status 2: written back at a close
      ASSERT_EQ(h[at(ISAV)], data_at);  // at its own data words
      ASSERT_EQ(h[at(IPL1)], 5121);
      const std::string bytes = with_saved_word("acc.vin", data_at, c.word, c.value);
      std::int64_t nws = 1;
      std::string name = "acc.vin", status = keyword;
      dhs::MAOP02(3, nws, 7, name, status);
      expect_refused(listing, -204, status, " *** MD-FILE    3 ALLOCATION ACCOUNT WORD " + std::string(c.named) + "=");
      expect_readable_as_written(3, 7, "acc.vin", bytes);
    }
}

// The program's start with the file of write_account_file ("acc.vin") beside it, account word WORD of its
// saved copy given VALUE, and the slot of the start's first scratch file given up, as the record library
// gives it up for a results file; the file's bytes.
std::string damaged_account_file_for_slot_one(Start& s, int word, std::int64_t value) {
  start(s);
  const std::int64_t data_at = write_account_file("acc.vin");
  EXPECT_GT(data_at, 0);
  const std::string bytes = with_saved_word("acc.vin", data_at, word, value);
  dhs::MACL02(1);
  EXPECT_EQ(dhs::dhscom().IERR, 0);
  return bytes;
}

// A restart takes the saved account over as it stands (status 2). A saved status other than 2, or a first
// free-area record that is none of CD-array 10's records, is refused as the other damaged words are, in the
// slot of the start's scratch file that the record library reuses for a results file. Before, a restart left
// the scratch file's account in the slot (status 1, end region from word 1025; status 1 also set the file's
// length from it), so that the next allocation handed out the file's first data block, or had the allocation
// read and write its records at any word of CD-array 10. The file written here: 4000 words from 1025 on, its
// account's record the third, at word 3064 of CD-array 10 (records at 1022 + 1021 k).
TEST(MdFiles, ARestartRefusesASavedAccountItCannotTakeOver) {
  enum { STATE = 0, IPRFI = 7 };
  struct Case { const char* id; int word; std::int64_t value; const char* text; };
  const Case cases[] = {
      {"no-account", STATE, 0, "WORD STATE="},
      {"written-once", STATE, 1, "WORD STATE="},
      {"negative", STATE, -1, "WORD STATE="},
      {"read-only", STATE, 3, "WORD STATE="},
      {"four", STATE, 4, "WORD STATE="},
      {"largest-half-word", STATE, 2147483647, "WORD STATE="},
      {"two-in-the-low-half-only", STATE, (std::int64_t{1} << 32) + 2, "WORD STATE="},
      {"record-at-an-account", IPRFI, 11, "WORD IPRFI="},
      {"record-at-the-pointers", IPRFI, 40, "WORD IPRFI="},
      {"inside-a-record", IPRFI, 1023, "WORD IPRFI="},
      {"record-not-yet-taken", IPRFI, 4085, "WORD IPRFI="},
      {"far-beyond", IPRFI, 2147483647, "WORD IPRFI="},
      {"negative-record", IPRFI, -1022, "WORD IPRFI="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    dhs_test::Listing listing;
    Start s;
    const std::string bytes = damaged_account_file_for_slot_one(s, c.word, c.value);
    std::int64_t nws = 1;
    std::string name = "acc.vin", status = "RESTART ";
    dhs::MAOP02(1, nws, 12, name, status);
    expect_refused(listing, -204, status, " *** MD-FILE    1 ALLOCATION ACCOUNT " + std::string(c.text), 1);
    expect_readable_as_written(1, 12, "acc.vin", bytes);
  }
  // The file as written restarts in that slot with its own account: the next area follows its data.
  dhs_test::Listing listing;
  Start s;
  start(s);
  dhs::DHSCOM& d = dhs::dhscom();
  const std::int64_t data_at = write_account_file("acc.vin");
  const std::vector<std::int32_t> h = halves_of("acc.vin");
  ASSERT_EQ(h[static_cast<std::size_t>(data_at - 1 + 2 * STATE)], 2);
  ASSERT_EQ(h[static_cast<std::size_t>(data_at - 1 + 2 * IPRFI)], 3064);
  dhs::MACL02(1);
  std::int64_t nws = 1, f = 1;
  std::string name = "acc.vin", status = "RESTART ";
  dhs::MAOP02(1, nws, 12, name, status);
  ASSERT_EQ(d.IERR, 0);
  EXPECT_EQ(dhs::IAMD03(f, 10), 5121);
  EXPECT_EQ(d.IERR, 0);
}

// An OLD open takes over the saved account of status 2 alone. A file whose saved status is another (1, the
// status of an account written once, which the system saves only behind a "SCRATCH " or "UNKNOWN " entry, or
// one no account has) opens without an account, in the slot of the start's scratch file: an allocation on it
// is refused with -3 and nothing of it is written over. Before, status 1 kept the scratch file's account in
// the slot and the allocation handed out word 1025, the file's first data block.
TEST(MdFiles, AnOldOpenTakesOverNoAccountButTheFilesOwn) {
  for (const std::int64_t state : {1, 0, 3, -1}) {
    SCOPED_TRACE(state);
    dhs_test::Listing listing;
    Start s;
    const std::string bytes = damaged_account_file_for_slot_one(s, 0, state);
    dhs::DHSCOM& d = dhs::dhscom();
    std::int64_t nws = 1, f = 1;
    std::string name = "acc.vin", status = "OLD     ";
    dhs::MAOP02(1, nws, 12, name, status);
    ASSERT_EQ(d.IERR, 0);
    EXPECT_EQ(dhs::IAMD03(f, 10), 0);
    EXPECT_EQ(d.IERR, -3);
    d.IERR = 0;
    dhs::MACL02(1);
    EXPECT_EQ(d.IERR, 0);
    expect_readable_as_written(1, 12, "acc.vin", bytes);
  }
}

// Accounts as the system itself leaves them are taken over: a file written, closed and opened again OLD
// many times, with areas allocated, written whole, in part or not at all, and released in between (areas of
// several blocks, first slot and free-area records in use, the last area given back, the topmost area left
// unwritten), opens every time and keeps the data written in every area still held, in blocks of the buffer
// size and of 64 words; the file holds every area held.
TEST(MdFiles, AccountsTheSystemWritesAreTakenOverAfterManyAllocationsAndReleases) {
  for (const std::int64_t block : {1, 64}) {
    SCOPED_TRACE(block);
    dhs_test::Listing listing;
    Start s;
    start(s);
    dhs::DHSCOM& d = dhs::dhscom();
    struct Area { std::int64_t at, units, written; };  // WRITTEN: the units written from its start
    std::vector<Area> held;
    std::uint64_t seed = 12345;
    const auto next = [&](std::uint64_t n) {
      seed = seed * 6364136223846793005u + 1442695040888963407u;
      return static_cast<std::int64_t>((seed >> 33) % n);
    };
    const auto fill = [](const Area& a) { return std::vector<std::int64_t>(static_cast<std::size_t>(a.written), a.at); };
    std::string name = "soak.vin", status = "NEW     ";
    for (int round = 0; round < 40; ++round) {
      SCOPED_TRACE(round);
      std::int64_t nws = block;
      dhs::MAOP02(3, nws, 7, name, status);
      ASSERT_EQ(d.IERR, 0);
      for (int op = next(6); op >= 0; --op) {
        if (!held.empty() && next(3) == 0) {
          const std::size_t k = static_cast<std::size_t>(next(held.size()));
          dhs::REMD03(3, held[k].at, held[k].units);
          ASSERT_EQ(d.IERR, 0);
          held.erase(held.begin() + static_cast<std::ptrdiff_t>(k));
          continue;
        }
        std::int64_t f = 3;
        Area a{0, 1 + next(3000), 0};
        a.at = dhs::IAMD03(f, a.units);
        ASSERT_EQ(d.IERR, 0);
        const std::int64_t how = next(3);  // whole, a first part, nothing
        a.written = how == 0 ? a.units : how == 1 ? 1 + next(static_cast<std::uint64_t>(a.units)) : 0;
        std::int64_t ipt = a.at;
        dhs::MAWT02(3, ipt, a.written, fill(a));
        ASSERT_EQ(d.IERR, 0);
        held.push_back(a);
      }
      if (!held.empty() && next(4) == 0) {  // the area handed out last goes back to the end region
        dhs::REMD03(3, held.back().at, held.back().units);
        ASSERT_EQ(d.IERR, 0);
        held.pop_back();
      }
      dhs::MACL02(3);
      ASSERT_EQ(d.IERR, 0);
      status = "OLD     ";
    }
    std::int64_t nws = block;
    dhs::MAOP02(3, nws, 7, name, status);
    ASSERT_EQ(d.IERR, 0);
    for (const Area& a : held) {
      std::vector<std::int64_t> r(static_cast<std::size_t>(a.written));
      std::int64_t ipt = a.at;
      dhs::MARD02(3, ipt, a.written, r);
      EXPECT_EQ(r, fill(a)) << a.at;
      EXPECT_GE(std::filesystem::file_size(name), static_cast<std::uintmax_t>(a.at + a.units - 1) * 8) << a.at;
    }
    dhs::MACL02(3);
  }
}

// Allocation hands out no area that starts more than one word beyond both the file's length and the space
// it handed out before: areas handed out and not yet written are fine (fifty blocks in a row), but an
// account damaged after the open (its end region, first slot or a free-area record far beyond the file)
// fails the allocation with -3, leaves the account as it was and never lengthens the file beyond the space
// handed out (the close covers the fifty blocks, nothing the damaged words name).
TEST(MdFiles, AllocationNeverStartsAnAreaFarBeyondTheFile) {
  struct Case { const char* id; std::int64_t ipsl1, ipsl2, ipl1, record_start; };
  const Case cases[] = {
      {"end-region", 0, 0, 30000000, 0},
      {"first-slot", 29000000, 30000000, 52225, 0},
      {"free-area-record", 2049, 3073, 52225, 29000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    dhs_test::Listing listing;
    Start s;
    start(s);
    dhs::DHSCOM& d = dhs::dhscom();
    std::int64_t nws = 1;
    std::string name = "grow.vin", status = "NEW     ";
    dhs::MAOP02(3, nws, 7, name, status);
    for (std::int64_t k = 0; k < 50; ++k) {
      std::int64_t f = 3;
      ASSERT_EQ(dhs::IAMD03(f, 1024), 1025 + 1024 * k);
    }
    ASSERT_EQ(d.IERR, 0);
    std::array<std::int64_t, 10> account{};
    std::int64_t at = 10 * 3 + 1;
    dhs::NCDR01(10, at, 10, account);
    account[2] = c.ipsl1;
    account[3] = c.ipsl2;
    account[4] = c.ipl1;
    at = 10 * 3 + 1;
    dhs::NCDW01(10, at, 10, account);
    if (c.record_start > 0) dhs::ALIN03(3, c.record_start, c.record_start + 4096);  // behind the first slot
    listing.lines();
    std::int64_t f = 3;
    EXPECT_EQ(dhs::IAMD03(f, 2048), 0);
    EXPECT_EQ(d.IERR, -3);
    const Lines l = listing.lines();
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[1].rfind(" *** MD-FILE    3 ALLOCATION ACCOUNT GIVES WORD", 0), 0u) << l[1];
    std::array<std::int64_t, 10> after{};
    at = 10 * 3 + 1;
    d.IERR = 0;
    dhs::NCDR01(10, at, 10, after);
    EXPECT_EQ(after, account);
    dhs::MACL02(3);
    EXPECT_EQ(d.IERR, 0);
    EXPECT_EQ(std::filesystem::file_size("grow.vin"), (1024u + 50 * 1024u) * 8);
  }
}

// A file whose saved account is written once (status 1) opens OLD without taking it over, nor the account of
// the file before it in the slot, which handed out fifty blocks it never wrote. Closing the second file
// covers nothing of that space: it keeps its size.
TEST(MdFiles, AFileOpenedAfterAnotherIsNeverCoveredForTheOthersAreas) {
  dhs_test::Listing listing;
  Start s;
  start(s);
  dhs::DHSCOM& d = dhs::dhscom();
  std::int64_t nws = 1, f = 3;
  std::string first = "first.vin", status = "NEW     ";
  dhs::MAOP02(3, nws, 7, first, status);
  ASSERT_EQ(dhs::IAMD03(f, 50 * 1024), 1025);
  dhs::MACL02(3);
  ASSERT_EQ(d.IERR, 0);
  const std::int32_t key = 8 * 256 + 3;
  const std::vector<std::int32_t> t = {key, chars("TREM"), chars("AL  "), 7, 0, 1, 2, 1024, 0, 0,
                                       key, chars("ALLO"), chars("CATE"), 21, 1, 0, 0, 0, 0, 0, 0, 0, 1025, 0,
                                       1025, 0, 1025, 0, 0, 0, 0, 0, 0, 0,
                                       key, chars("IEND"), chars("    "), 5, 0, 0, 0, 0};
  std::string bytes(8192, '\0');
  std::memcpy(bytes.data(), t.data(), t.size() * 4);
  keldar_test::write_file("once.vin", bytes);
  std::string name = "once.vin";
  status = "OLD     ";
  dhs::MAOP02(3, nws, 7, name, status);
  ASSERT_EQ(d.IERR, 0);
  dhs::MACL02(3);
  EXPECT_EQ(d.IERR, 0);
  EXPECT_EQ(std::filesystem::file_size("once.vin"), 8192u);
}

// An account whose saved position lies beyond the file when the file closes (a table taken over on a
// restart, or CD-array 10 damaged) is not written: the close reports it, never lengthens the file, and
// closes the file and frees its slot all the same; the data written before stays.
TEST(MdFiles, ACloseNeverLengthensTheFileForItsAccount) {
  dhs_test::Listing listing;
  Start s;
  start(s);
  dhs::DHSCOM& d = dhs::dhscom();
  write_account_file("acc.vin");
  const auto size = std::filesystem::file_size("acc.vin");
  std::int64_t nws = 1;
  std::string name = "acc.vin", status = "OLD     ";
  dhs::MAOP02(3, nws, 7, name, status);
  ASSERT_EQ(d.IERR, 0);
  std::int64_t ipt = 1025;
  dhs::MAWT02(3, ipt, 3, std::vector<std::int64_t>{1, 2, 3});
  const std::array<std::int64_t, 1> beyond{static_cast<std::int64_t>(size / 4) + 4096};
  std::int64_t at = 10 * 3 + 2;  // the account's saved position in CD-array 10
  dhs::NCDW01(10, at, 1, beyond);
  listing.lines();
  dhs::MACL02(3);
  EXPECT_EQ(d.IERR, -4);
  const Lines l = listing.lines();
  ASSERT_GE(l.size(), 6u);
  EXPECT_EQ(l[1].rfind(" *** MD-FILE    3 ALLOCATION ACCOUNT AT HALF-WORD", 0), 0u);
  EXPECT_EQ(l[5], " *** ERROR RETURN FROM MACL02 ***");
  EXPECT_EQ(std::filesystem::file_size("acc.vin"), size);
  EXPECT_EQ(packet(3, 15), 0);
  EXPECT_TRUE(dhs::pool_consistent());
  d.IERR = 0;
  status = "READ    ";
  dhs::MAOP02(3, nws, 7, name, status);
  ASSERT_EQ(d.IERR, 0);
  std::vector<std::int64_t> r(4);
  ipt = 1025;
  dhs::MARD02(3, ipt, 4, r);
  EXPECT_EQ(r, (std::vector<std::int64_t>{1, 2, 3, 7}));
}

// A keyword without a status code of its own ("EMPTY") opens with the code of the call before: after an
// OLD open a missing file is not found, after a NEW open it is created.
TEST(MdFiles, AKeywordWithoutACodeKeepsThePreviousCallsCode) {
  dhs_test::Listing listing;
  Start s;
  start(s);
  dhs::DHSCOM& d = dhs::dhscom();
  std::int64_t nws = 1;
  std::string name = "old.vin", status = "NEW     ";
  dhs::MAOP02(3, nws, 7, name, status);
  dhs::MACL02(3);
  ASSERT_EQ(d.IERR, 0);
  status = "OLD     ";
  dhs::MAOP02(3, nws, 7, name, status);
  dhs::MACL02(3);
  ASSERT_EQ(d.IERR, 0);
  std::string missing = "missing.vin";
  status = "EMPTY   ";
  dhs::MAOP02(3, nws, 7, missing, status);
  EXPECT_LT(d.IERR, 0);  // not opened: the code of OLD wants the file
  EXPECT_FALSE(std::filesystem::exists("missing.vin"));
  d.IERR = 0;
  std::string other = "other.vin";
  status = "NEW     ";
  dhs::MAOP02(3, nws, 7, other, status);
  dhs::MACL02(3);
  ASSERT_EQ(d.IERR, 0);
  status = "EMPTY   ";
  dhs::MAOP02(3, nws, 7, missing, status);
  EXPECT_EQ(d.IERR, 0);  // opened as NEW
  EXPECT_EQ(status, "EMPTY   ");
  dhs::MACL02(3);
  EXPECT_TRUE(std::filesystem::exists("missing.vin"));
}

}  // namespace

// The work database: the control table after DSINIT, the DATABASE file's bytes after create, save and
// close, reopening, a file never closed, versions, deletion, and the application's start-up sequence.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ds/ds.hpp"
#include "ds/page_cache_info.hpp"
#include "ds_support.hpp"
#include "runenv/fields.hpp"
#include "runenv/text.hpp"

namespace {

using namespace ds;
using ds_test::file_words;

// The application's calls up to and with DSDIRO.
void application_start() {
  DSINIT(1, 4, 4, 8, 3, 6, 6, 8388608);
  std::int32_t mxdir = 1, ierr = 0;
  DSDBFO(9, 53, "KELDAR.MOD", mxdir, ierr);
  ASSERT_EQ(ierr, 0);
  std::string text = "KELDAR.MOD";
  std::int32_t mxtab = 96, mxfld = 288, msdir = 268435456;
  DSDIRO(9, 1, 55, 0, 51, text, mxtab, mxfld, msdir, ierr);
  ASSERT_EQ(ierr, 0);
}

TEST(DsStart, ControlTableOfTheApplicationsStart) {
  DSINIT(1, 4, 4, 8, 3, 6, 6, 8388608);
  const std::int32_t P = 2048, base = 4 * P + 53;
  struct Want { int word; std::int32_t value; };
  const Want want[] = {{1, 8388608}, {2, P},        {3, 3},          {4, 3},          {5, 0},         {6, 0},
                       {7, 49},      {8, P + 49},   {9, 2 * P + 49}, {10, 3 * P + 49}, {11, 1},       {12, 3},
                       {13, 6},      {14, 6},       {15, 0},         {16, 0},         {20, 1},        {21, 0},
                       {22, 4 * P + 48}, {26, 4 * P + 52}, {27, 1},   {28, 0},         {29, 0},        {30, JNONE},
                       {35, JNONE},  {36, base},    {37, 1 + base},  {42, 6 + base},  {43, 26 + base}, {47, 30 + base},
                       {48, 31 + 4 * P + 54}};
  for (const Want& w : want) EXPECT_EQ(IA(w.word), w.value) << "word " << w.word;
  // the control area (E + 99 = 8376 words) takes pages 0 to 2, owned by -(MCDIR + 1)
  for (int p = 0; p < 3; ++p) EXPECT_EQ(IA(49 + p), -2) << p;
  EXPECT_EQ(IA(49 + 3), 0);
  EXPECT_EQ(IA(3 * P + 49), 1);        // first page stamped with TIMEC
  EXPECT_EQ(IA(3 * P + 49 + 1), -1);   // further pages: minus the stamp
  EXPECT_EQ(page_cache_pages(), 2048);
  EXPECT_TRUE(page_cache_consistent());
}

TEST(DsStart, BlockSizesAndCheckLevels) {
  struct Case { const char* id; std::int32_t sizia, ichck; std::int32_t size, pages, level; };
  const Case cases[] = {{"no-size", 0, 0, 2097152, 512, 1},
                        {"negative-size", -5, 9, 2097152, 512, 5},
                        {"not-whole-pages", 4096 * 20 + 100, 3, 4096 * 20 + 100, 20, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    DSINIT(1, 4, 4, 8, c.ichck, 6, 6, c.sizia);
    EXPECT_EQ(IA(SIZIA), c.size);
    EXPECT_EQ(IA(MXPAG), c.pages);
    EXPECT_EQ(IA(ICHCK), c.level);
  }
}

TEST(DsStartDeathTest, AControlAreaLargerThanTheBlockIsFatal) {
  ds_test::Listing listing;
  EXPECT_EXIT(DSINIT(300, 4, 4, 8, 3, 6, 6, 8192), testing::ExitedWithCode(1), "");
  const std::vector<std::string> l = listing.take();
  ASSERT_GE(l.size(), 4u);
  EXPECT_NE(l[0].find("%DS--------FATAL: PROGRAMMING ERROR detected in DSINIT"), std::string::npos) << l[0];
  EXPECT_NE(l[1].find("MCDIR =      300 is too large"), std::string::npos) << l[1];
}

TEST(DatabaseFile, KeldarModAfterCreateSaveAndClose) {
  ds_test::Listing listing;
  application_start();
  std::int32_t ierr = 0;
  DSDBFS(9, 1, ierr);  // save and close
  ASSERT_EQ(ierr, 0);
  const std::vector<std::int32_t> w = file_words("KELDAR.MOD");
  ASSERT_EQ(w.size(), 21u * 4096u);  // a header record and 20 records of description and disc map
  const std::vector<std::int32_t> header(w.begin(), w.begin() + 28);
  EXPECT_EQ(header, (std::vector<std::int32_t>{-13579, 941101, 28, 23, 1, 1, 4096, 0, 0, 0, 4, 4, 8, 2, 3, 4096, 30, 16,
                                                72, 29, 16, 72, 31, 10, 5, 1, 1, 21}));
  EXPECT_EQ(w[28], 2);          // DBDIR
  EXPECT_EQ(w[29], 12702);      // SZDDT = 30 + 39 x 96 + 31 x 288
  EXPECT_EQ(w[30], 268435456);  // MSDIR
  std::string text(80, ' ');
  runenv::UNPKCH(text, std::span<const std::int32_t>(w).subspan(31, 20), 20);
  EXPECT_EQ(text, "KELDAR.MOD" + std::string(70, ' '));
  // the stored description from record 2: MXTAB, MXFLD, ..., IADEL -1; the disc map all "none"
  EXPECT_EQ(w[4096], 96);
  EXPECT_EQ(w[4097], 288);
  EXPECT_EQ(w[4096 + 5], -1);
  EXPECT_EQ(w[4096 + 12702], JNONE);
  EXPECT_EQ(w[4096 + 12702 + 65535], JNONE);
  std::string created(20, ' ');
  runenv::UNPKCH(created, std::span<const std::int32_t>(w).subspan(4096 + 10, 5), 5);
  EXPECT_EQ(created.substr(2, 1) + created.substr(6, 1) + created.substr(9, 1) + created.substr(12, 1), "-- :");
  EXPECT_TRUE(listing.take().empty());
  // reopened: one more opening, the directory comes back with its sizes
  std::int32_t mxdir = 0;
  DSDBFO(9, 54, "KELDAR.MOD", mxdir, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(mxdir, 1);
  std::string txt(80, ' ');
  std::int32_t mxtab = 0, mxfld = 0, msdir = 0;
  DSDIRO(9, 1, 56, 0, 51, txt, mxtab, mxfld, msdir, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(mxtab, 96);
  EXPECT_EQ(mxfld, 288);
  EXPECT_EQ(msdir, 268435456);
  EXPECT_EQ(txt, "KELDAR.MOD" + std::string(70, ' '));
  DSDBFS(9, 1, ierr);
  EXPECT_EQ(file_words("KELDAR.MOD")[4], 2);
  EXPECT_EQ(file_words("KELDAR.MOD")[5], 2);
  // closed with status 5: removed
  DSDBFO(9, 54, "KELDAR.MOD", mxdir, ierr);
  DSDIRO(9, 1, 56, 0, 51, txt, mxtab, mxfld, msdir, ierr);
  DSDBFS(9, 5, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_FALSE(std::filesystem::exists("KELDAR.MOD"));
}

TEST(DatabaseFile, AFileNeverClosedIsSaidSoAndItsEndFound) {
  ds_test::Listing listing;
  application_start();
  platform::recio::close(9);  // the run ended without closing the database
  std::int32_t mxdir = 0, ierr = 0;
  DSDBFO(9, 54, "KELDAR.MOD", mxdir, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(mxdir, 1);
  const std::vector<std::string> l = listing.take();
  ASSERT_EQ(l.size(), 5u);
  EXPECT_NE(l[0].find("%DS--------INFO:  DATABASE file"), std::string::npos) << l[0];
  EXPECT_NE(l[1].find("KELDAR.MOD"), std::string::npos);
  EXPECT_NE(l[2].find("has previously NOT BEEN CLOSED properly"), std::string::npos);
  EXPECT_NE(l[4].find("No. times opened =      1 and closed =      0"), std::string::npos) << l[4];
  EXPECT_EQ(file_words("KELDAR.MOD")[27], 21);  // the last record found by reading on
}

TEST(DatabaseFile, VersionsRefusedAndAccepted) {
  struct Case { std::int32_t version, want; };
  for (const Case c : {Case{870122, -17}, Case{870123, 0}}) {
    SCOPED_TRACE(c.version);
    ds_test::Listing listing;
    DSINIT(1, 4, 4, 8, 3, 6, 6, 0);
    std::int32_t mxdir = 1, ierr = 0;
    DSDBFO(9, 53, "OLD.MOD", mxdir, ierr);
    DSDBFS(0, 0, ierr);
    platform::recio::close(9);
    std::vector<std::int32_t> w = file_words("OLD.MOD");
    w[1] = c.version;
    w[5] = w[4];
    keldar_test::write_file("OLD.MOD", std::string(reinterpret_cast<const char*>(w.data()), w.size() * 4));
    DSDBFO(9, 54, "OLD.MOD", mxdir, ierr);
    EXPECT_EQ(ierr, c.want);
    if (c.want != 0) {
      const std::vector<std::string> l = listing.take();
      ASSERT_GE(l.size(), 4u);
      EXPECT_NE(l[3].find("DATABASE file version = 870122  DS version = 941101"), std::string::npos) << l[3];
      EXPECT_FALSE(platform::recio::is_open(9));  // closed again, kept
    }
    platform::recio::close(9);
  }
}

TEST(DatabaseFileDeathTest, ProgrammingErrorsAreFatalAndCloseTheDatabase) {
  ds_test::Listing listing;
  const auto run = [] {
    application_start();
    std::int32_t ierr = 0, mxdir = 1;
    DSDBFO(9, 53, "OTHER.MOD", mxdir, ierr);  // unit 9 is in use
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(1), "");
  const std::vector<std::string> l = listing.take();
  ASSERT_GE(l.size(), 2u);
  EXPECT_NE(l[0].find("%DS--------FATAL: PROGRAMMING ERROR detected in DSDBFO"), std::string::npos) << l[0];
  EXPECT_NE(l[1].find("DBUNI =        9 is already in use"), std::string::npos) << l[1];
  // the database was closed on the way out: its closed count caught up with its opened count
  const std::vector<std::int32_t> w = file_words("KELDAR.MOD");
  EXPECT_EQ(w[4], w[5]);
}

// A sound file that does not hold the directory asked for: DSDIRO stops the run with -63.
TEST(DatabaseFileDeathTest, ADirectoryNotOnASoundFileIsAProgrammingError) {
  ds_test::Listing listing;
  const auto run = [] {
    DSINIT(1, 4, 4, 8, 3, 6, 6, 0);
    std::int32_t mxdir = 2, ierr = 0;
    DSDBFO(9, 53, "TWO.MOD", mxdir, ierr);
    std::string text = "ONE";
    std::int32_t mxtab = 2, mxfld = 2, msdir = 8192;
    DSDIRO(9, 1, 55, 0, 51, text, mxtab, mxfld, msdir, ierr);
    DSDBFS(9, 1, ierr);  // saved and closed: directory 1 on the file, slot 2 empty
    DSDBFO(9, 54, "TWO.MOD", mxdir, ierr);
    if (ierr != 0) return;
    DSDIRO(9, 2, 56, 0, 51, text, mxtab, mxfld, msdir, ierr);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(1), "");
  const std::vector<std::string> l = listing.take();
  ASSERT_GE(l.size(), 3u);
  EXPECT_NE(l[0].find("%DS--------FATAL: PROGRAMMING ERROR detected in DSIDRL"), std::string::npos) << l[0];
  EXPECT_NE(l[1].find("DIRECTORY DBUNI =        9 and IDDIR =        2"), std::string::npos) << l[1];
  EXPECT_NE(l[2].find("DIRECTORY NOT defined on DATABASE file"), std::string::npos) << l[2];
}

// Writes W as KELDAR.MOD and opens it: DSDBFO (AT_FILE) or else DSDIRO refuses it with -13 ("DATABASE file
// is empty or incomplete"), leaves no current directory, and a file refused by DSDBFO is closed as it was.
void expect_refused_at_opening(ds_test::Listing& listing, const std::vector<std::int32_t>& w, bool at_file) {
  const std::string bytes(reinterpret_cast<const char*>(w.data()), w.size() * 4);
  keldar_test::write_file("KELDAR.MOD", bytes);
  listing.take();
  std::int32_t mxdir = 0, ierr = 0;
  DSDBFO(9, 54, "KELDAR.MOD", mxdir, ierr);
  EXPECT_EQ(ierr, at_file ? -13 : 0);
  if (!at_file) {
    EXPECT_EQ(mxdir, 1);
    std::string txt(80, ' ');
    std::int32_t mxtab = 0, mxfld = 0, msdir = 0;
    DSDIRO(9, 1, 56, 0, 51, txt, mxtab, mxfld, msdir, ierr);
    EXPECT_EQ(ierr, -13);
    EXPECT_EQ(mxtab, 0);
  }
  const std::vector<std::string> l = listing.take();
  std::int32_t cd = -1, id = -1;
  DSICDR(cd, id);
  EXPECT_EQ(cd, 0);  // no current directory
  const bool left_open = platform::recio::is_open(9);
  platform::recio::close(9);  // the next case finds unit 9 free whatever this one did
  if (at_file) {
    EXPECT_FALSE(left_open);
    EXPECT_EQ(keldar_test::read_file("KELDAR.MOD"), bytes);
  }
  ASSERT_EQ(l.size(), 3u);
  EXPECT_NE(l[0].find("Failed to READ from DATABASE file"), std::string::npos) << l[0];
  EXPECT_NE(l[2].find("DATABASE file is empty or incomplete"), std::string::npos) << l[2];
}

// A file DSDBFO wrote with any number of directory slots opens again, and its first and last directories
// come back: 176 slots fill the header record to its end, the 177th crosses into a second header record.
// With three slots or more, directory 2 is made and removed again, leaving its slot empty with a blank text.
TEST(DatabaseFile, FilesOfAnyDirectoryCountOpenAgain) {
  const auto make = [](std::int32_t id) {
    std::string text = "DIRECTORY " + std::to_string(id);
    std::int32_t mxtab = 2 + id, mxfld = 3, msdir = 8192, ierr = 0;
    DSDIRO(9, id, 55, 0, 51, text, mxtab, mxfld, msdir, ierr);
    EXPECT_EQ(ierr, 0);
  };
  for (const std::int32_t slots : {1, 2, 176, 177, 1000}) {
    SCOPED_TRACE(slots);
    ds_test::Listing listing;
    DSINIT(3, 4, 4, 8, 3, 6, 6, 0);
    std::int32_t mxdir = slots, ierr = 0;
    DSDBFO(9, 53, "MANY.MOD", mxdir, ierr);
    ASSERT_EQ(ierr, 0);
    const std::vector<std::int32_t> ids = slots == 1 ? std::vector<std::int32_t>{1} : std::vector<std::int32_t>{1, slots};
    for (const std::int32_t id : ids) make(id);
    if (slots > 2) {
      make(2);
      std::int32_t unit = 9, id = 2;
      DSDIRS(unit, id, 5, ierr);  // removed from the file
      ASSERT_EQ(ierr, 0);
    }
    DSDBFS(9, 1, ierr);  // save and close
    ASSERT_EQ(ierr, 0);
    DSDBFO(9, 54, "MANY.MOD", mxdir, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(mxdir, slots);
    for (const std::int32_t id : ids) {
      std::string text(80, ' ');
      std::int32_t mxtab = 0, mxfld = 0, msdir = 0;
      DSDIRO(9, id, 56, 0, 51, text, mxtab, mxfld, msdir, ierr);
      ASSERT_EQ(ierr, 0);
      EXPECT_EQ(runenv::trimmed(text), "DIRECTORY " + std::to_string(id));
      EXPECT_EQ(mxtab, 2 + id);
      EXPECT_EQ(msdir, 8192);
    }
    DSDBFS(9, 5, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_TRUE(listing.take().empty());
  }
}

// A stored directory damaged on the file: each is refused at its opening with -13 ("DATABASE file is empty
// or incomplete") and the status, before a size from the file sizes the pages or a block length of 0 is
// divided by.
TEST(DatabaseFile, DamagedDirectoriesAreRefusedAtTheOpening) {
  struct Case { const char* id; std::int32_t word; std::int32_t value; };
  // Words of the file: slot 1's SZDDT at 29; the description from record 2 (word 4096): MXTAB first, field f's
  // entry at 4096 + 30 + 29 x 96 + 31 (f - 1), its LBLCK the ninth word.
  constexpr std::int32_t kFields = 4096 + 30 + 29 * 96;
  const Case cases[] = {
      {"szddt-at-the-integer-limit", 29, 2147483647},
      {"szddt-beyond-the-block", 29, 2147483647 - 200000},
      {"mxtab-disagrees-with-szddt", 4096, 95},
      {"lblck-0", -1, 0},
      {"lblck-1", -1, 1},
      {"lblck-at-the-integer-limit", -1, 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ds_test::Listing listing;
    application_start();
    std::int32_t ierr = 0;
    DEDIDT(ierr);
    ASSERT_EQ(ierr, 0);
    DSDIRU(9, 1, 0, " ", ierr);
    ASSERT_EQ(ierr, 0);
    DSDBFS(9, 1, ierr);
    ASSERT_EQ(ierr, 0);
    std::vector<std::int32_t> w = file_words("KELDAR.MOD");
    std::int32_t at = c.word;
    for (std::int32_t f = 0; at < 0 && f < 288; ++f) {
      const std::int32_t kind = w[static_cast<std::size_t>(kFields + 31 * f)];
      if (kind == 105 || kind == 127) at = kFields + 31 * f + 8;  // the first key field's LBLCK
    }
    ASSERT_GT(at, 0);
    w[static_cast<std::size_t>(at)] = c.value;
    expect_refused_at_opening(listing, w, false);
  }
}

// A header damaged on the file: words that would place a read or a write outside the header or the file,
// a control part or slots of other lengths than the header's (slots on words no directory was written to),
// a slot that is neither a directory nor empty, or counts that cannot grow make DSDBFO refuse the file with
// -13 and leave it as it was; a slot whose description lies past the records in use, or a disc address in
// the header or the description, makes DSDIRO refuse the directory.
TEST(DatabaseFile, DamagedHeadersAreRefusedAtTheOpening) {
  struct Case { const char* id; std::size_t word; std::int32_t value; bool at_file; };
  // 0-based indexes of the file's words: header word k at k - 1, slot 1's DBDIR at 28, the description from
  // record 2 (word 4096) with its disc map behind its 12702 words.
  const Case cases[] = {
      {"no-directory-slots", 26, 0, true},
      {"negative-directory-count", 26, -1, true},
      {"slots-past-the-header", 26, 1000, true},
      {"control-part-too-short", 2, 27, true},
      {"control-part-negative", 2, -28, true},
      {"control-part-of-29-words", 2, 29, true},
      {"control-part-of-284-words", 2, 284, true},  // the slot on zero words: the run stopped in DSIDRL
      {"control-part-of-540-words", 2, 540, true},
      {"control-part-leaving-the-slot-its-23-words", 2, 4073, true},
      {"control-part-past-the-slot", 2, 4074, true},
      {"control-part-past-the-header", 2, 5000, true},
      {"slot-of-22-words", 3, 22, true},
      {"slot-of-24-words", 3, 24, true},
      {"slot-of-279-words", 3, 279, true},
      {"slot-of-a-million-words", 3, 1000000, true},
      {"last-record-in-the-header", 27, 0, true},
      {"last-record-negative", 27, -7, true},
      {"last-record-past-the-file", 27, 22, true},
      {"last-record-at-the-integer-limit", 27, 2147483647, true},
      {"opened-count-at-the-integer-limit", 4, 2147483647, true},
      {"closed-count-negative", 5, -1, true},
      {"description-in-the-header", 28, 1, true},
      {"description-at-a-negative-record", 28, -5, true},
      {"empty-slot-with-sizes", 28, 0, true},  // no record, but SZDDT and MSDIR stand: the run stopped in DSIDRL
      {"description-past-the-last-record", 28, 3, false},
      {"disc-address-in-the-header", 4096 + 12702, 1, false},  // the disc map's first entry
      {"disc-address-in-the-description", 4096 + 12702 + 9, 21, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ds_test::Listing listing;
    application_start();
    std::int32_t ierr = 0;
    DSDBFS(9, 1, ierr);
    ASSERT_EQ(ierr, 0);
    std::vector<std::int32_t> w = file_words("KELDAR.MOD");
    w[c.word] = c.value;
    if (c.word == 4) w[5] = c.value;  // opened as often as closed
    expect_refused_at_opening(listing, w, c.at_file);
  }
}

}  // namespace

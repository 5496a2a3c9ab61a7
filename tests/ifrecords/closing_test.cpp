// Closing a direct-access results file after failures: the file is closed and its slot freed whatever failed
// before the close or in it, the failure comes back as the close's status (7349 negated) and the next file
// opens in the slot. A results file whose saved account is damaged is refused when opened for writing and
// never grows.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/results_fixture.hpp"

namespace {

using namespace ifrecords;
using F = std::vector<float>;

// A results file of one result set (reference 1) written through the record library, as vif2vin writes one.
std::string write_results(const std::string& dir) {
  ifrecords_test::start_records();
  std::string status = "NEW     ";
  OPEN73(3, dir + "/", "set", ".vin", status);
  for (int node = 1; node <= 300; ++node) ifrecords_test::put_record("GCOORD", F{5, float(node), 1, 2, 3});
  I4 ierr = 0;
  PSEL73(1, ierr);
  EXPECT_EQ(ierr, 0);
  CLOS73(0, ierr);
  EXPECT_EQ(ierr, 0);
  return dir + "/set.vin";
}

// Opens DIR/set.vin with STATUS_WORD and selects its set; returns the open's status word.
std::string open_and_select(const std::string& dir, const char* status_word) {
  std::string status = status_word;
  status.resize(8, ' ');
  OPEN73(3, dir + "/", "set", ".vin", status);
  if (status.substr(0, 7) == "RESULTS") {
    I4 ref = 1, ierr = 0;
    CSEL73(ref, ierr);
    EXPECT_EQ(ierr, 0);
  }
  return status.substr(0, 7);
}

bool says(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// The file at PATH holds BYTES (compared whole, shown by size only).
void expect_unchanged(const std::string& path, const std::string& bytes) {
  EXPECT_EQ(std::filesystem::file_size(path), bytes.size());
  EXPECT_TRUE(keldar_test::read_file(path) == bytes);
}

// A word of the saved account damaged (bytes after the key "ALLOCATE": 20 the saved position, 28 and 36
// the first free slot, 44 the end region, 60 the lower limit): opened OLD, the file is refused (-204), so
// that writing a result set into it, as a run would (select set 1, three records, close the set, close),
// neither grows it nor changes a byte; opened read only, it is read and left untouched.
TEST(ClosingResults, ADamagedSavedAccountNeverGrowsTheFile) {
  struct Case { const char* id; std::size_t offset; std::int64_t value; };
  const Case cases[] = {
      {"saved-position-beyond-the-file", 20, 0},  // 0: 3000 half-words beyond the file
      {"slot-end-far-beyond", 36, 3000000},
      {"end-region-far-beyond", 44, 3000000},
      {"end-region-negative", 44, -1024},
      {"lower-limit-far-beyond", 60, 3000000},
      {"slot-start-without-an-end", 28, 2049},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    dhs_test::Listing listing;
    const std::string path = write_results(listing.path());
    std::string bytes = keldar_test::read_file(path);
    const std::size_t key = bytes.find("ALLOCATE");
    ASSERT_NE(key, std::string::npos);
    std::int32_t isav = 0;
    std::memcpy(&isav, bytes.data() + key + 20, 4);
    ASSERT_EQ(static_cast<std::size_t>(isav), key / 4 + 4);  // the half-word of the entry's data words
    const std::int64_t value = c.value != 0 ? c.value : static_cast<std::int64_t>(bytes.size() / 4) + 3000;
    std::memcpy(bytes.data() + key + c.offset, &value, 8);
    keldar_test::write_file(path, bytes);
    listing.lines();
    if (open_and_select(listing.path(), "OLD") == "RESULTS") {
      I4 in = 0, out = 3, ierr = 0;
      SRES73(in, "DEFAULT", out, "TREMAL", 0, ierr);
      for (int node = 301; node <= 303; ++node) ifrecords_test::put_record("GCOORD", F{5, float(node), 1, 2, 3});
      PSEL73(1, ierr);
      ADD_FAILURE() << "opened for writing";
    }
    EXPECT_TRUE(says(listing.lines(), "     ERROR FLAG =    -204"));
    I4 ierr = -1;
    CLOS73(0, ierr);
    EXPECT_EQ(ierr, 0);
    expect_unchanged(path, bytes);
    EXPECT_EQ(open_and_select(listing.path(), "READ"), "RESULTS");
    const std::array<I4, 3> ref{7, 0, 0};
    I4 nwr = 0;
    F rec(10);
    GRES73("GCOORD", nwr, ref, 1, rec, 10, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(rec[1], 7.0f);
    CLOS73(0, ierr);
    EXPECT_EQ(ierr, 0);
    expect_unchanged(path, bytes);
  }
}

// A failure before the close (the data handling system's error word left negative) or in it (the account
// cannot be written back): the close reports it, the MD-file is closed and the slot free, and the same
// file opens again at once.
TEST(ClosingResults, AFailedCloseIsReportedAndFreesTheSlot) {
  struct Case { const char* id; bool earlier; };
  const Case cases[] = {{"error-word-left-negative", true}, {"account-beyond-the-file", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    dhs_test::Listing listing;
    const std::string path = write_results(listing.path());
    const auto size = std::filesystem::file_size(path);
    ASSERT_EQ(open_and_select(listing.path(), "OLD"), "RESULTS");
    dhs::DHSCOM& d = dhs::dhscom();
    if (c.earlier) {  // a write far beyond the file's limit fails and leaves -4
      std::int64_t ipt = std::int64_t{1} << 60;
      dhs::MAWT02(3, ipt, 1, std::array<std::int64_t, 1>{1});
      ASSERT_EQ(d.IERR, -4);
    } else {  // the account's saved position in CD-array 10, beyond the file
      std::int64_t at = 10 * 3 + 2;
      dhs::NCDW01(10, at, 1, std::array<std::int64_t, 1>{static_cast<std::int64_t>(size / 4) + 3000});
    }
    listing.lines();
    I4 ierr = 0;
    CLOS73(0, ierr);
    EXPECT_EQ(ierr, -kCloseFailed);
    EXPECT_TRUE(says(listing.lines(), " *** ERROR CLOS73, FLAG= -7349 Error closing result file."));
    EXPECT_EQ(d.IERR, 0);
    EXPECT_EQ(d.AREA.word(19 * 2 + 15), 0);  // MD-file 3 closed
    for (const FileSlot& slot : rfil73().slot) EXPECT_EQ(slot.unit, 0);
    EXPECT_EQ(std::filesystem::file_size(path), size);
    EXPECT_EQ(open_and_select(listing.path(), "OLD"), "RESULTS");
    CLOS73(0, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(std::filesystem::file_size(path), size);
  }
}

}  // namespace

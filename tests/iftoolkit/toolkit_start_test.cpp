// The toolkit start-up: the scratch-array table as the application gets it, the data handling system
// started with the listed arguments, the hand-shake, and the table's take, release and find.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "dhs/dhs.hpp"
#include "iftoolkit/toolkit.hpp"
#include "platform/recio.hpp"
#include "runenv/install.hpp"
#include "runenv/message.hpp"

namespace {

using iftoolkit::scratch_arrays;

std::int32_t host_number() {
  std::string a(80, ' '), b(80, ' '), c(80, ' ');
  std::int32_t host = 0, lcase = 0;
  runenv::SYSINF(a, b, c, host, lcase);
  return host;
}

// The application's call: (print unit, -1, 10, (10, 21), NMD, (12, 13, ...), host number).
std::int32_t start(std::int64_t& ncda, std::int32_t nmd = 2) {
  std::int32_t nstars = 5, mstaru = 2;
  runenv::MESSAG(6, nstars, mstaru);
  const std::int64_t mcdfu[] = {10, 21};
  std::vector<std::int64_t> mmdfu(static_cast<std::size_t>(nmd));
  for (std::int32_t i = 0; i < nmd; ++i) mmdfu[static_cast<std::size_t>(i)] = 12 + i;
  std::int32_t status = host_number();
  iftoolkit::VIFTOL(6, -1, ncda, mcdfu, nmd, mmdfu, status);
  return status;
}

TEST(ToolkitStart, TheApplicationsStart) {
  keldar_test::TempDir dir;
  std::int64_t ncda = 10;
  testing::internal::CaptureStdout();
  EXPECT_EQ(start(ncda), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "");  // silent: no banner, no control information
  EXPECT_EQ(ncda, 30);
  for (int n = 1; n <= 99; ++n) {
    SCOPED_TRACE(n);
    const auto& e = scratch_arrays().entries[static_cast<std::size_t>(n - 1)];
    if (n >= 7 && n <= 10) {
      EXPECT_EQ(e.status, 2);
      EXPECT_EQ(e.owner, "VIFTOL");
      EXPECT_EQ(e.name, "INTERNAL VIFTOOL ARRAY" + std::string(28, ' '));
    } else if (n <= 30) {
      EXPECT_EQ(e.status, 0);
      EXPECT_EQ(e.owner, "<NONE>");
    } else {
      EXPECT_EQ(e.status, -2);
      EXPECT_EQ(e.name, "NOT OPENED" + std::string(40, ' '));
    }
  }
  const dhs::DHSCOM& d = dhs::dhscom();
  EXPECT_EQ(d.IERR, 0);
  EXPECT_EQ(d.NCDA, 30);
  EXPECT_EQ(d.NMDF, 2);
  EXPECT_EQ(d.AREA.NCDF, 2);
  EXPECT_EQ(d.IPSWMD, -1);
  EXPECT_EQ(iftoolkit::md_files().count, 2);
  EXPECT_EQ(iftoolkit::md_files().unit[1], 13);
  EXPECT_EQ(iftoolkit::VIFCNT(), 1);
  // a second call changes nothing and hands the status back as passed
  std::int64_t again = 10;
  std::int32_t status = 0;
  const std::int64_t mcdfu[] = {10, 21}, mmdfu[] = {12, 13};
  iftoolkit::VIFTOL(6, -1, again, mcdfu, 2, mmdfu, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(again, 10);
  EXPECT_EQ(iftoolkit::VIFCNT(), 1);
}

// The start-up runs once per process: one test per count.
void expect_refusal(std::int32_t nmd, std::int32_t want, const std::string& line) {
  keldar_test::TempDir dir;
  platform::recio::OpenSpec spec;
  spec.file = "listing.txt";
  spec.status = platform::recio::Status::New;
  ASSERT_EQ(platform::recio::open(6, spec), 0);
  std::int64_t ncda = 10;
  EXPECT_EQ(start(ncda, nmd), want);
  platform::recio::close(6);
  const std::string listing = keldar_test::read_file("listing.txt");
  EXPECT_NE(listing.find(line), std::string::npos) << listing;
}

TEST(ToolkitStart, NinetyNineMdFilesPassTheToolkitButNotTheDataHandlingSystem) {
  expect_refusal(99, -3, "*****    CANNOT INITIATE I/O SYSTEM     *****");
}

TEST(ToolkitStart, AHundredMdFilesAreRefused) {
  expect_refusal(100, -1, "*****      NMD=     100, MAX=    99     *****");
}

TEST(ScratchArrays, TakeReleaseAndFind) {
  keldar_test::TempDir dir;
  std::int64_t ncda = 10;
  ASSERT_EQ(start(ncda), 0);
  std::vector<std::int32_t> taken;
  for (int k = 0; k < 7; ++k) {
    std::int32_t n = 0, st = 9;
    iftoolkit::UNTGET("PTAB73", k == 3 ? "POINTER TABLE B" : "POINTER TABLE A", n, st);
    EXPECT_EQ(st, 0);
    taken.push_back(n);
  }
  EXPECT_EQ(taken, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 11}));
  // find: from the given number, by owner and name prefix; the whole stored name comes back
  std::string name = "POINTER TABLE B";
  std::int32_t n = 0, st = 9;
  iftoolkit::UNTFND("PTAB73", name, n, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(name, "POINTER TABLE B");
  std::string longer(60, '#');
  longer.replace(0, 15, "POINTER TABLE A");
  std::string blank(60, ' ');
  n = 0;
  iftoolkit::UNTFND("PTAB73", blank, n, st);  // after the last hit (4): 5
  EXPECT_EQ(n, 5);
  EXPECT_EQ(blank, "POINTER TABLE A" + std::string(45, ' '));  // the whole 50-character name, padded
  n = 12;
  std::string a = "POINTER TABLE A";
  iftoolkit::UNTFND("PTAB73", a, n, st);  // from 12 to 99, then from 1: wraps to 1
  EXPECT_EQ(n, 1);
  std::string other = "X";
  iftoolkit::UNTFND("OTHER ", other, n, st);
  EXPECT_EQ(st, 1);
  // release
  struct Case { std::int32_t number, want; };
  const Case cases[] = {{4, 0}, {4, 1}, {8, -2}, {0, -1}, {100, -1}, {40, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    iftoolkit::UNTREL(c.number, st);
    EXPECT_EQ(st, c.want);
  }
  EXPECT_EQ(scratch_arrays().entries[7].status, 2);   // internal stays internal
  EXPECT_EQ(scratch_arrays().entries[39].status, 0);  // a not available entry became free
  iftoolkit::UNTREL(-1, st);
  EXPECT_EQ(st, 0);
  for (int k : {1, 2, 3, 5, 6, 11}) EXPECT_EQ(scratch_arrays().entries[static_cast<std::size_t>(k - 1)].status, 0) << k;
  // full: every free entry taken, then -1
  for (int k = 0; k < 200; ++k) {
    iftoolkit::UNTGET("FILLER", "X", n, st);
    if (st != 0) break;
  }
  EXPECT_EQ(st, -1);
}

}  // namespace

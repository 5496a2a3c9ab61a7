// TIMUSE: the time account across midnight, its differences and its printed reports on the data handling
// system's print unit.
#include <gtest/gtest.h>

#include "dhs/dhs.hpp"
#include "listing_capture.hpp"
#include "runenv/time_used.hpp"

using keldar_test::TempDir;
using keldar_test::UnitCapture;

namespace {

constexpr std::int64_t kRate = 1000;  // ticks per second
std::int64_t at(int h, int m, int s, int day = 0) { return ((day * 24 + h) * 3600LL + m * 60 + s) * kRate; }

// Reports go to the data handling system's print unit: here unit 7 on a file.
struct ReportCapture {
  TempDir dir;
  UnitCapture out{7};
  ReportCapture() { dhs::dhscom().IW = 7; }
};

}  // namespace

TEST(TimeUsed, ClockDifferenceAcrossMidnight) {
  double t = 0, c = 0, h = 0;
  runenv::time_use_at(at(23, 59, 0), kRate, 1.0f, t, c, h, 0);
  EXPECT_DOUBLE_EQ(t, 86340.0);
  runenv::time_use_at(at(0, 1, 0, 1), kRate, 3.5f, t, c, h, 1);
  EXPECT_DOUBLE_EQ(t, 120.0);
  EXPECT_DOUBLE_EQ(c, 2.5);
  // The day offset stays: a later reading of the second day is still after the start.
  double t2 = 86340.0, c2 = 0, h2 = 0;
  runenv::time_use_at(at(0, 2, 0, 1), kRate, 3.5f, t2, c2, h2, 1);
  EXPECT_DOUBLE_EQ(t2, 180.0);
}

TEST(TimeUsed, DifferencesOfModeOne) {
  // A clock value passed in that lies after the reading: the negative difference gets a day added.
  double t = 100.0, c = 0.25, h = 1.5;
  runenv::time_use_at(at(0, 0, 50), kRate, 1.0f, t, c, h, 1);
  EXPECT_DOUBLE_EQ(t, 86350.0);
  EXPECT_DOUBLE_EQ(c, 0.75);
  EXPECT_DOUBLE_EQ(h, -1.5);  // no channel time here: 0 minus the value passed in
}

TEST(TimeUsed, PlatformClockStartAndDifference) {
  double t = 0, c = 0, h = 0;
  runenv::TIMUSE(t, c, h, 0);
  EXPECT_GE(t, 0.0);
  EXPECT_LT(t, 86400.0);
  EXPECT_EQ(h, 0.0);
  runenv::TIMUSE(t, c, h, 1);
  EXPECT_GE(t, 0.0);
  EXPECT_GE(c, 0.0);
}

TEST(TimeUsed, ModeZeroAndOnePrintNothing) {
  ReportCapture cap;
  double t = 0, c = 0, h = 0;
  runenv::time_use_at(at(1, 0, 0), kRate, 1.0f, t, c, h, 0);
  runenv::time_use_at(at(2, 0, 0), kRate, 2.0f, t, c, h, 1);
  EXPECT_TRUE(cap.out.lines().empty());
}

TEST(TimeUsed, PrintedReports) {
  struct Case {
    const char* id;
    std::int64_t ticks;
    float cpu;
    double t, c, h;
    int mode;
    std::vector<std::string> want;
  };
  // The clock state lives for the process: the measuring cases read increasing times.
  const Case cases[] = {
      {"mode-2-3725s", at(1, 2, 5), 1.5f, 0, 0, 0, 2,
       {"", "     REAL-CLOCK TIME:             0 01:02:05", "     TOTAL CPU TIME IN SECONDS:        1.500"}},
      {"mode-2-rounds-to-next-second", at(13, 59, 59) + 600, 0.25f, 0, 0, 0, 2,
       {"", "     REAL-CLOCK TIME:             0 14:00:00", "     TOTAL CPU TIME IN SECONDS:        0.250"}},
      {"mode-3", at(14, 1, 0), 2.0f, 50400.0, 0.5, 0, 3,
       {"", "     TIME USED  (IN SECONDS)", "             CPU TIME        :     1.500",
        "             REAL-CLOCK TIME :    60.000"}},
      {"mode-3-channel-shown", at(14, 1, 0), 2.0f, 50400.0, 0.5, -3.0, 3,
       {"", "     TIME USED  (IN SECONDS)", "             CAU TIME        :     1.500",
        "             CHANNEL TIME    :     3.000", "             REAL-CLOCK TIME :    60.000"}},
      {"mode-minus-1", 0, 0.0f, 120.0, 1.25, 0.0, -1,
       {"", "     TIME USED  (IN SECONDS)", "             CAU TIME        :     1.250",
        "             CHANNEL TIME    :     0.000", "             REAL-CLOCK TIME :   120.000"}},
      {"mode-minus-2", 0, 0.0f, 120.0, 1.25, 0.0, -2,
       {std::string(46, ' ') + "CPU Time:      1.25   Clock Time:    120.00   Channel Time:      0.00"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    ReportCapture cap;
    double t = k.t, c = k.c, h = k.h;
    runenv::time_use_at(k.ticks, kRate, k.cpu, t, c, h, k.mode);
    EXPECT_EQ(cap.out.lines(), k.want);
    if (k.mode < 0) {  // printing modes leave the values as they were
      EXPECT_EQ(t, k.t);
      EXPECT_EQ(c, k.c);
    }
  }
}

TEST(TimeUsed, ModeTwoCountsDays) {
  ReportCapture cap;
  double t = 0, c = 0, h = 0;
  runenv::time_use_at(at(22, 0, 0), kRate, 0.0f, t, c, h, 0);
  runenv::time_use_at(at(1, 1, 1, 1), kRate, 0.0f, t, c, h, 2);  // past midnight: day 1
  EXPECT_DOUBLE_EQ(t, 90061.0);
  const auto lines = cap.out.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "     REAL-CLOCK TIME:             1 01:01:01");
}

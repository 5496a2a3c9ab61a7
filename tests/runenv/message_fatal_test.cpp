// Fatal stops of the message module: use before MESSAG, a bad level option, a field that ends in a mark,
// and MSGSYS. Each ends the process with exit code 1 after WINDUP and WALK; the lines are checked exactly.
#include <functional>

#include <gtest/gtest.h>

#include "common/test_support.hpp"
#include "runenv/files.hpp"
#include "runenv/message.hpp"

using namespace runenv;

namespace {

const std::vector<std::string> kWindupWalk = {
    " ***** WINDUP DUMMY ROUTINE CALLED",
    "        ",
    "        ",
    " %PROGRAM WALKBACK BY ROVEZI:WALK:",
    " _________________________________",
    "        ",
    " %NOT IMPLEMENTED",
};

/// Opens STOP.MLG on the print unit 6; with START the module is started on it (NSTARS 5, MSTARU 2).
void open_listing(bool start) {
  std::int32_t ios = 0;
  OPENPR(6, "", "STOP", ".MLG", "NEW", ios);
  if (start) {
    std::int32_t nstars = 5, mstaru = 2;
    MESSAG(6, nstars, mstaru);
  }
}

std::vector<std::string> with_walk(std::vector<std::string> lines) {
  lines.insert(lines.end(), kWindupWalk.begin(), kWindupWalk.end());
  return lines;
}

const std::string kBadUse = "***** ILLEGAL USE OF \"MESSAG\" MODULE *****";

}  // namespace

// Misuse that ends the run: the report on the print unit, then WINDUP and WALK, exit code 1.
TEST(MessageFatal, MisuseEndsTheRun) {
  struct Case {
    const char* id;
    bool start;
    std::function<void()> misuse;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"use before MESSAG", false, [] { MSGPUT("too early"); },
       {kBadUse, "      SUBROUTINE: MSGICK", "      MESSAG HAS NOT BEEN INITIALISED        0",
        "      MESSAGE BUFFER IS EMPTY.", " "}},
      {"bad level option", true, [] { MSGPUT("pending"); MSGLVL("DOWN", 1); },
       {kBadUse, "      SUBROUTINE: MSGLVL", "      ILLEGAL VALUE OF OPTION = DOWN        0",
        "      CONTENTS OF MESSAGE BUFFER:", "      pending", " "}},
      {"field ending in a mark", true, [] { MSGPUT("Value $$.$$E"); MSGREA(1.0f); },
       {kBadUse, "      SUBROUTINE: FINDLC", "      $$ FIELD MAY NOT END WITH . E F G        0",
        "      CONTENTS OF MESSAGE BUFFER:", "      Value $$.$$E", " "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    keldar_test::TempDir dir;
    EXPECT_EXIT(
        {
          open_listing(c.start);
          c.misuse();
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(keldar_test::read_lines("STOP.MLG"), with_walk(c.want));
  }
}

// No message window keeps lines, so the box says what the message says, one line on standard error.
TEST(MessageFatal, SystemErrorStopsWithTheBox) {
  keldar_test::TempDir dir;
  EXPECT_EXIT(
      {
        open_listing(true);
        MSGPUT("Cannot go on");
        MSGPUT("second line");
        MSGSYS("KDMTCH");
      },
      testing::ExitedWithCode(1), "^Error: \\*\\*\\*\\*\\* SYSTEM ERROR IN ROUTINE: KDMTCH \\*\\*\\*\\*\\* Cannot go on second line\n$");
  EXPECT_EQ(keldar_test::read_lines("STOP.MLG"),
            with_walk({" ***** SYSTEM ERROR IN ROUTINE: KDMTCH *****", "       Cannot go on", "       second line",
                       " "}));
}

// The end-to-end path the application takes: a message issued through the module lands in the listing
// with its star column, and the listing is complete after the stop.
TEST(MessageFatal, ListingHoldsEarlierMessagesAfterTheStop) {
  keldar_test::TempDir dir;
  EXPECT_EXIT(
      {
        open_listing(true);
        MSGPUT("Routine $$$$$$, IERR = $$$$");
        MSGSTR("KDINP");
        MSGINT(-1);
        MSGUSE(3);
        MSGSYS("KDINIT");
      },
      testing::ExitedWithCode(1), "");
  const std::vector<std::string> got = keldar_test::read_lines("STOP.MLG");
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0], "    ** Routine KDINP , IERR =   -1");
  EXPECT_EQ(got[1], " ***** SYSTEM ERROR IN ROUTINE: KDINIT *****");
}

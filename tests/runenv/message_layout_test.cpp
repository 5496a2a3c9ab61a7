// Message layout on the listing: star columns by severity, continuation lines, splitting at 80
// characters and at line feeds, the full buffer, level switching, and the module's recoverable misuse.
#include <functional>

#include <gtest/gtest.h>

#include "common/test_support.hpp"
#include "message_listing.hpp"
#include "runenv/fields.hpp"
#include "runenv/files.hpp"
#include "runenv/message.hpp"

using namespace runenv;
using keldar_test::MessageListing;

namespace {

std::string chars(int from, int to) {   // "abc..." positions FROM..TO of a 26-letter cycle
  std::string s;
  for (int i = from; i <= to; ++i) s += static_cast<char>('a' + (i - 1) % 26);
  return s;
}

const std::string kBadUse = "***** ILLEGAL USE OF \"MESSAG\" MODULE *****";

struct LayoutCase {
  const char* id;
  std::function<void()> compose;
  std::vector<std::string> want;
};

}  // namespace

// NSTARS 5, MSTARU 2: a level-L first line has 5-L blanks, L stars and a blank after the listing's
// control column; later lines are indented by 6 blanks after it.
TEST(MessageLayout, SeveritiesSplitsAndLineFeeds) {
  const std::string t200 = chars(1, 200);
  const LayoutCase cases[] = {
      {"severity 2", [] { MSGPUT("Two"); MSGUSE(2); }, {"    ** Two"}},
      {"severity 3 capped at MSTARU", [] { MSGPUT("Three"); MSGUSE(3); }, {"    ** Three"}},
      {"severity 102", [] { MSGPUT("Hundred two"); MSGUSE(102); }, {"    ** Hundred two"}},
      {"severity 99 default level", [] { MSGPUT("Ninety-nine"); MSGUSE(99); }, {"       Ninety-nine"}},
      {"severity -1 default level", [] { MSGPUT("Minus one"); MSGUSE(-1); }, {"       Minus one"}},
      {"severity 1", [] { MSGPUT("One"); MSGUSE(1); }, {"     * One"}},
      {"severity 0", [] { MSGPUT("Zero"); MSGUSE(0); }, {"       Zero"}},
      {"help -100", [] { MSGPUT("Help"); MSGUSE(-100); }, {"       Help"}},
      {"negative severity reported, then level 0",
       [] { MSGPUT("Odd"); MSGUSE(-5); },
       {kBadUse, "      SUBROUTINE: MSGUSE", "      ILLEGAL VALUE OF ISEV=       -5",
        "      CONTENTS OF MESSAGE BUFFER:", "      Odd", " ", "       Odd"}},
      {"continuation indent", [] { MSGPUT("First"); MSGPUT("Second"); MSGPUT(""); MSGPUT("Fourth"); MSGUSE(2); },
       {"    ** First", "       Second", " ", "       Fourth"}},
      {"80 characters: one line", [] { MSGPUT(chars(1, 80)); MSGUSE(2); }, {"    ** " + chars(1, 80)}},
      {"81 characters: two lines", [] { MSGPUT(chars(1, 81)); MSGUSE(2); },
       {"    ** " + chars(1, 78) + " &", "       & " + chars(79, 81)}},
      {"156 characters: two lines", [] { MSGPUT(chars(1, 156)); MSGUSE(2); },
       {"    ** " + chars(1, 78) + " &", "       & " + chars(79, 156)}},
      {"200 characters: three lines", [&] { MSGPUT(t200); MSGUSE(0); },
       {"       " + chars(1, 78) + " &", "       & " + chars(79, 154) + " &", "       & " + chars(155, 200)}},
      {"line feed inside", [] { MSGPUT("upper\nlower"); MSGUSE(2); }, {"    ** upper", " lower"}},
      {"line feed at the end", [] { MSGPUT("ends\n"); MSGUSE(2); }, {"    ** ends"}},
      {"two line feeds", [] { MSGPUT("a\n\nb"); MSGUSE(2); }, {"    ** a", " ", " b"}},
      {"empty buffer issues nothing", [] { MSGUSE(2); }, {}},
      {"misuse report keeps leading blanks and shows a blank line as one blank",
       [] { MSGPUT("a"); MSGPUT(""); MSGPUT("  indented"); MSGUSE(-7); },
       {kBadUse, "      SUBROUTINE: MSGUSE", "      ILLEGAL VALUE OF ISEV=       -7",
        "      CONTENTS OF MESSAGE BUFFER:", "      a", " ", "        indented", " ", "       a", " ",
        "         indented"}},
  };
  MessageListing listing;
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.id);
    c.compose();
    EXPECT_EQ(listing.take(), c.want);
  }
}

TEST(MessageLayout, TwentyFifthLineClearsTheBuffer) {
  MessageListing listing;
  std::vector<std::string> want = {kBadUse, "      SUBROUTINE: MSGPUT",
                                   "      CLEARING BUFFER: TOO MANY LINES IN BUFFER:       24",
                                   "      CONTENTS OF MESSAGE BUFFER:"};
  for (int i = 1; i <= 25; ++i) {
    MSGPUT("line " + std::to_string(i));
    if (i <= 24) want.push_back("      line " + std::to_string(i));
  }
  want.push_back(" ");
  want.push_back("    ** line 25");
  MSGUSE(2);
  EXPECT_EQ(listing.take(), want);
}

// Appended text that wraps past the 24th line: the full buffer is reported and emptied, and the wrapped
// rest opens the new buffer.
TEST(MessageLayout, AppendPastTheLastLineClearsTheBuffer) {
  MessageListing listing;
  for (int i = 1; i <= 24; ++i) MSGPUT("line " + std::to_string(i));
  MSGTXT(1, std::string(62, 'a') + " tail");   // 8 + 67 passes the margin 73: cut at the blank
  MSGUSE(2);
  const std::vector<std::string> got = listing.take();
  ASSERT_EQ(got.size(), 30u);
  EXPECT_EQ(got[1], "      SUBROUTINE: MSGPUT");
  EXPECT_EQ(got[2], "      CLEARING BUFFER: TOO MANY LINES IN BUFFER:       24");
  EXPECT_EQ(got[27], "      line 24 " + std::string(62, 'a'));
  EXPECT_EQ(got[29], "    ** tail");
}

// The print unit's state is learned at the first printed line: a unit that was not open then keeps the
// listing silent for the rest of the run, even once it is opened.
TEST(MessageLayout, PrintUnitNotOpenAtTheFirstLineStaysSilent) {
  keldar_test::TempDir dir;
  std::int32_t nstars = 5, mstaru = 2, ios = -7;
  MESSAG(41, nstars, mstaru);
  MSGPUT("lost");
  MSGUSE(2);
  OPENSF(41, "", "LATE", ".MLG", "NEW", "FORMATTED", ios);
  ASSERT_EQ(ios, 0);
  MSGPUT("also lost");
  MSGUSE(2);
  CLOSUN(41, ios);
  EXPECT_EQ(keldar_test::read_file("LATE.MLG"), "");
}

TEST(MessageLayout, LongTextIsCutWhereTheBufferEnds) {
  MessageListing listing;
  for (int i = 1; i <= 23; ++i) MSGPUT("x");
  MSGPUT(chars(1, 200));   // line 24 takes the first part; the continuations have no room
  MSGUSE(0);
  const std::vector<std::string> got = listing.take();
  ASSERT_EQ(got.size(), 24u);
  EXPECT_EQ(got.back(), "       " + chars(1, 78) + " &");
}

TEST(MessageLayout, LevelsSwitchOffAndOnNested) {
  MessageListing listing;
  const auto issue = [](int sev) { MSGPUT("sev " + std::to_string(sev)); MSGUSE(sev); };
  MSGLVL("OFF", 1);
  issue(0);
  issue(1);
  issue(2);
  EXPECT_EQ(listing.take(), (std::vector<std::string>{"    ** sev 2"}));
  MSGLVL("OFF", 1);   // twice off needs two ONs
  MSGLVL("ON", 1);
  issue(1);
  EXPECT_EQ(listing.take(), std::vector<std::string>{});
  MSGLVL("ON", 1);
  issue(0);
  issue(1);
  EXPECT_EQ(listing.take(), (std::vector<std::string>{"       sev 0", "     * sev 1"}));
  MSGLVL("ON", 1);   // already on: reported, the run goes on
  EXPECT_EQ(listing.take(), (std::vector<std::string>{kBadUse, "      SUBROUTINE: MSGLVL",
                                                     "      ILLEGAL \"ON: CALL. LEVEL=        1",
                                                     "      MESSAGE BUFFER IS EMPTY.", " "}));
  MSGLVL("OFF", 0);
  MSGLVL("RESET", 0);   // levels 0..MSTARU-1 back on
  issue(0);
  EXPECT_EQ(listing.take(), (std::vector<std::string>{"       sev 0"}));
  MSGLVL("OFF", 11);    // outside the counter table: nothing changes
  issue(1);
  EXPECT_EQ(listing.take(), (std::vector<std::string>{"     * sev 1"}));
}

TEST(MessageLayout, StartValuesAreClampedAndReported) {
  MessageListing listing;
  std::int32_t nstars = 1, mstaru = 2;
  MESSAG(6, nstars, mstaru);
  EXPECT_EQ(nstars, 2);
  EXPECT_EQ(listing.take(), (std::vector<std::string>{
                                kBadUse, "      SUBROUTINE: MESSAG",
                                "      NSTARS AND MSTARU INCOMPATIBLE. USING NSTARS:        2",
                                "      MESSAGE BUFFER IS EMPTY.", " "}));
  MSGPUT("Narrow");
  MSGUSE(2);
  EXPECT_EQ(listing.take(), (std::vector<std::string>{" ** Narrow"}));

  nstars = 5;
  mstaru = 12;
  MESSAG(6, nstars, mstaru);
  EXPECT_EQ(mstaru, 10);
  EXPECT_EQ(nstars, 10);
  const std::vector<std::string> got = listing.take();
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(got[2], "      MSTARU TOO LARGE. MAX VALUE USED:       10");
  EXPECT_EQ(got[7], "      NSTARS AND MSTARU INCOMPATIBLE. USING NSTARS:       10");
  MSGPUT("Seven");
  MSGUSE(7);
  EXPECT_EQ(listing.take(), (std::vector<std::string>{"    ******* Seven"}));
}

TEST(MessageLayout, ThresholdsInTheWrongOrderAreIgnored) {
  MessageListing listing;
  MSGSEV(2, 2);
  EXPECT_EQ(listing.take()[2], "      CALL IGNORED: IWAR MUST BE < IERR. IERR:        2");
  EXPECT_EQ(msgcom().IERR, 4);
  EXPECT_EQ(msgcom().IWAR, 2);
}

// Only an error end mark raises the "Error" box; with MSTARU 10 a level-4 message is of class error,
// and issued with ISEV 104 its end mark is 102.
TEST(MessageLayout, ErrorEndMarkRaisesTheBox) {
  MessageListing listing;
  std::int32_t nstars = 10, mstaru = 10;
  MESSAG(6, nstars, mstaru);
  testing::internal::CaptureStderr();
  MSGPUT("class error, end 2");
  MSGUSE(4);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  MSGPUT("class error, end 102");
  MSGUSE(104);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: **** class error, end 102\n");
  EXPECT_EQ(listing.take(), (std::vector<std::string>{"       **** class error, end 2",
                                                     "       **** class error, end 102"}));
}

// The end mark is the class of the level (0, 1, 2), plus 100 for ISEV 99 and above, 110 for help; only
// 102 raises the "Error" box, which says what the message says while no message window keeps lines.
TEST(MessageLayout, EndMarkBoxByClassAndSeverity) {
  struct Case { const char* id; std::int32_t mstaru, ierr, iwar, isev; const char* box; };
  const Case cases[] = {
      {"level 2 is a warning: 101", 2, 4, 2, 102, ""},
      {"thresholds lowered: level 2 is an error, 102", 2, 2, 1, 102, "Error: ** text\n"},
      {"class error without 100: 2", 2, 2, 1, 2, ""},
      {"help: 110", 2, 2, 1, -100, ""},
      {"default level 0: 100", 10, 4, 2, 99, ""},
      {"level 3 is a warning: 101", 10, 4, 2, 103, ""},
      {"level 10 from 110 is an error: 102", 10, 4, 2, 110, "Error: ********** text\n"},
  };
  MessageListing listing;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::int32_t nstars = 10, mstaru = c.mstaru;
    MESSAG(6, nstars, mstaru);
    MSGSEV(c.ierr, c.iwar);
    MSGPUT("text");
    testing::internal::CaptureStderr();
    MSGUSE(c.isev);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.box);
  }
}

TEST(MessageLayout, GetTakesLinesOutAndOprAddsStatusText) {
  MessageListing listing;
  std::string line(10, '?');
  std::int32_t len = 0;
  MSGGET(line, len);
  EXPECT_EQ(len, -1);
  EXPECT_EQ(line, std::string(10, ' '));
  MSGPUT("first line");
  MSGOPR(29);
  MSGGET(line, len);
  EXPECT_EQ(line, "first line");
  EXPECT_EQ(len, 10);
  std::string rest(80, ' ');
  MSGGET(rest, len);
  EXPECT_EQ(rest, runenv::fit("    29:FILE NOT FOUND", 80));
  EXPECT_EQ(len, 21);
  EXPECT_EQ(msgcom().line_count, 0);
}

TEST(MessageLayout, NothingPrintsOnUnitZero) {
  MessageListing listing;
  std::int32_t nstars = 5, mstaru = 2;
  MESSAG(0, nstars, mstaru);
  MSGPUT("silent");
  MSGUSE(2);
  EXPECT_EQ(listing.take(), std::vector<std::string>{});
}

// The status reporter and the error boxes: what each prints for each sign of the status, the value lines,
// the interface-file box with the top-level file name and the library's text, KDPRTL's line splits and the
// allocation-failure reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runenv/message_listing.hpp"
#include "setup/status_report.hpp"

namespace {

using setup::KDERRF;
using setup::KDERRI;
using setup::KDERRR;
using setup::KDSTAT;
using V = std::vector<std::string>;

/// The listing lines written since the last call, without the 7 columns of the star field.
V texts(keldar_test::MessageListing& listing) {
  V out;
  // Taking the lines empties the listing, so each check sees just what was written after the one
  // before. A line of 7 characters or fewer comes back as "", which is how the blank lines around
  // a box appear below.
  for (const std::string& l : listing.take()) out.push_back(l.size() > 7 ? l.substr(7) : "");
  return out;
}

TEST(StatusReport, KdstatReportsAndTurnsAFailureIntoMinusOne) {
  keldar_test::MessageListing listing;
  // Starts at neither 0 nor -1, so the checks show that KDSTAT sets it on success as well as on
  // failure.
  std::int32_t ierr = 9;
  KDSTAT(0, "GRES73", "KDFTCH", "fetching", ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_TRUE(listing.take().empty());
  KDSTAT(7310, "PTAB73", "KDPTAB", "expanding pointer tables", ierr);
  EXPECT_EQ(ierr, -1);
  const V lines = listing.take();
  // Compared with the star field still on: its 4 blanks, two stars and a blank are the 7 columns
  // that texts() drops.
  EXPECT_EQ(lines, (V{"    ** Error occured during expanding pointer tables :",
                      "    ** Routine KDPTAB        , call to PTAB73        , IERR =    7310"}));
  // A task text longer than its field is cut to it.
  KDSTAT(-1, "KDALI1", "KDC_SUB_SUPH", "sub-model hierarchy creat.", ierr);
  // The field holds 25 characters and the colon follows directly: this text has 26 and loses its
  // full stop, while the 24 of "expanding pointer tables" above leave one blank before the colon.
  EXPECT_EQ(texts(listing)[0], "Error occured during sub-model hierarchy creat:");
}

TEST(StatusReport, IntegerAndRealBoxes) {
  keldar_test::MessageListing listing;
  // As wide as "*** ERROR *** " and "** WARNING ** ", so the later lines of a box align with its
  // first text.
  const std::string b14(14, ' ');
  const V labels{"FIRST:", "SECOND:", "3:", "4:", "5:", "6:", "7:", "8:"};
  const std::vector<std::int32_t> values{1, -2, 3, 4, 5, 6, 7, 8};
  KDERRI("TXGWRD", "KDGUIF", "text one", "text two", labels, values, 8, 0);
  EXPECT_TRUE(listing.take().empty());
  KDERRI("TXGWRD", "KDGUIF", "text one", "text two", labels, values, 8, -5);
  V lines = texts(listing);
  // A blank line, the two texts, six values, then two status lines and the closing blank.
  ASSERT_EQ(lines.size(), 1u + 2u + 6u + 3u);
  EXPECT_EQ(lines[1], "*** ERROR *** text one");
  EXPECT_EQ(lines[2], b14 + "text two");
  EXPECT_EQ(lines[3], b14 + "FIRST:       1");
  EXPECT_EQ(lines[8], b14 + "6:       6");  // the seventh and eighth are not printed
  EXPECT_EQ(lines[9], b14 + "ERROR STATUS RETURNED FROM ROUTINE TXGWRD         ,");
  EXPECT_EQ(lines[10], b14 + "CALLED FROM KDGUIF         . STATUS FLAG =       -5");
  // A blank name for the called routine gives the one-line status form, and the positive status
  // makes it a warning. With a count of 0 the labels and values are ignored: 1 + 2 + 1 + 1 = 5
  // lines.
  KDERRI(" ", "KDGUIF", "text one", "text two", labels, values, 0, 5);
  lines = texts(listing);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], "** WARNING ** text one");
  EXPECT_EQ(lines[3], b14 + "WARNING IN ROUTINE KDGUIF         . STATUS FLAG =        5");

  const std::vector<float> reals{2.5f};
  KDERRR("GRES73", "KDFTCH", "real box", "", V{"VALUE:"}, reals, 1, -1);
  lines = texts(listing);
  // The empty second text still takes its line, which puts the value at index 3.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3].substr(0, 20), b14 + "VALUE:");
  EXPECT_NE(lines[3].find("2.5"), std::string::npos) << lines[3];
  // KDERRR puts one blank after a routine name, where KDERRI pads it to 15 columns.
  EXPECT_EQ(lines[4], b14 + "ERROR STATUS RETURNED FROM ROUTINE GRES73 ,");
  EXPECT_EQ(lines[5], b14 + "CALLED FROM KDFTCH . STATUS FLAG =       -1");
}

// A box whose failure ends the task is headed as an error whatever the sign of its status, which it shows as
// it came (a record the library did not find, 7309), where KDERRI's form showed it as a warning; the box of
// written-out lines likewise, and it keeps KDERRI's forms otherwise.
TEST(StatusReport, ABoxThatEndsTheTaskIsAnErrorBox) {
  keldar_test::MessageListing listing;
  const std::string b14(14, ' ');
  const V labels{"ELEMENT TYPE:"};
  const std::vector<std::int32_t> values{15};
  KDERRI(" ", "KDINI_BINSRCH", "Could not find", "a record.", labels, values, 1, 7309, setup::BoxForm::kEndsTask);
  EXPECT_EQ(texts(listing), (V{"", "*** ERROR *** Could not find", b14 + "a record.", b14 + "ELEMENT TYPE:      15",
                               b14 + "ERROR IN ROUTINE KDINI_BINSRCH  . STATUS FLAG =     7309", ""}));
  KDERRI("GRES73", "KDFELM", "Could not find", "", labels, values, 0, 7309, setup::BoxForm::kEndsTask);
  V lines = texts(listing);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[3], b14 + "ERROR STATUS RETURNED FROM ROUTINE GRES73         ,");
  // The form changes the heading only: a status of 0 still prints nothing.
  KDERRI(" ", "KDFELM", "nothing", "", labels, values, 1, 0, setup::BoxForm::kEndsTask);
  EXPECT_TRUE(listing.take().empty());
  setup::error_box(" ", "KDDMAT", "Could not find", "", V{"E:"}, 7309, setup::BoxForm::kEndsTask);
  lines = texts(listing);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "*** ERROR *** Could not find");
  EXPECT_EQ(lines[4], b14 + "ERROR IN ROUTINE KDDMAT         . STATUS FLAG =     7309");
  // Without the form argument the sign decides again, so status 1 is headed as a warning.
  setup::error_box(" ", "KDCSET", "Elements not searched", "", V{"E:"}, 1);
  lines = texts(listing);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "** WARNING ** Elements not searched");
  EXPECT_EQ(lines[4], b14 + "WARNING IN ROUTINE KDCSET         . STATUS FLAG =        1");
  // The top-level file name is shared state that outlives a test and that KDERRF itself writes, so
  // it is blanked before use.
  setup::topfil().assign(1536, ' ');
  KDERRF("DATINFPTXT73", "NOT ABLE", "", {}, {}, 0, 7304, setup::BoxForm::kEndsTask);
  EXPECT_EQ(texts(listing)[1], " *** ERROR *** NOT ABLE");
}

TEST(StatusReport, InterfaceFileBox) {
  keldar_test::MessageListing listing;
  const std::string b15(15, ' ');
  setup::topfil().assign(1536, ' ');
  // The first six characters name the calling routine and the rest the called one: KDCLUP and
  // CLOS73. Unlike KDERRI, KDERRF prints its box for status 0 too, as a warning.
  KDERRF("KDCLUPCLOS73", "first", "second", {}, {}, 0, 0);
  V lines = texts(listing);
  const V want{"",
               " ** WARNING ** first",
               b15 + "second",
               b15 + "TOP LEVEL FILENAME:  NO FILENAME AVAILABLE",
               b15 + "ERROR/WARNING STATUS RETURNED FROM ROUTINE CLOS73 ,",
               b15 + "CALLED FROM KDCLUP  . STATUS FLAG =        0",
               ""};
  ASSERT_EQ(lines.size(), want.size());
  for (std::size_t k = 1; k + 1 < want.size(); ++k) EXPECT_EQ(lines[k], want[k]) << k;
  EXPECT_EQ(setup::topfil().substr(0, 22), " NO FILENAME AVAILABLE");  // kept afterwards

  // A long file name goes on over continuation lines; an interface-file status adds the library's text.
  setup::topfil().assign(1536, ' ');
  // 90 characters fill two lines of 38 and leave 14 for a third. Replacing 90 by 90 keeps the
  // length at 1536.
  setup::topfil().replace(0, 90, std::string(90, 'n'));
  KDERRF("DATINFPTXT73", "NOT ABLE", "", V{"NLIN:"}, std::vector<std::int32_t>{4}, 1, -7306);
  lines = texts(listing);
  // Blank, two texts, three file name lines, one value, two status lines with the library's text,
  // blank.
  ASSERT_EQ(lines.size(), 1u + 2u + 3u + 1u + 3u + 1u);
  EXPECT_EQ(lines[1], " *** ERROR *** NOT ABLE");
  EXPECT_EQ(lines[3], b15 + "TOP LEVEL FILENAME: " + std::string(38, 'n'));
  EXPECT_EQ(lines[4], b15 + std::string(20, ' ') + std::string(38, 'n'));
  EXPECT_EQ(lines[5], b15 + std::string(20, ' ') + std::string(14, 'n'));
  EXPECT_EQ(lines[6], b15 + "NLIN:       4");
  EXPECT_EQ(lines[8], b15 + "CALLED FROM DATINF  . STATUS FLAG =    -7306");
  EXPECT_NE(lines[9].find("empty or not established"), std::string::npos) << lines[9];
}

TEST(StatusReport, LongTextSplitAtFixedColumns) {
  keldar_test::MessageListing listing;
  std::string text;
  // Neighbouring letters differ, so a split one column off would fail the comparison.
  for (int k = 0; k < 160; ++k) text += char('a' + k % 26);
  struct Case { std::size_t length; V want; };
  // The first line takes 80 characters and later ones 75 behind 5 blanks. Thus 155 fills two lines
  // exactly without an empty third, 160 leaves 5 over, and an empty text still gives one line.
  const Case cases[] = {
      {100, {text.substr(0, 80), "     " + text.substr(80, 20)}},
      {155, {text.substr(0, 80), "     " + text.substr(80, 75)}},
      {160, {text.substr(0, 80), "     " + text.substr(80, 75), "     " + text.substr(155, 5)}},
      {0, {""}},
  };
  for (const Case& c : cases) {
    setup::KDPRTL(text.substr(0, c.length), 0, 5, 80);
    V lines;
    for (const std::string& l : listing.take()) lines.push_back(l.size() > 7 ? l.substr(7) : "");
    EXPECT_EQ(lines, c.want) << c.length;
  }
}

TEST(StatusReport, AllocationFailureReports) {
  keldar_test::MessageListing listing;
  std::int32_t status = 12;
  setup::KDALI4("KDINI_BINSRCH", "IBIN", 1, 2, 3, 4, status);
  // The sign is turned for the caller, while the report shows the 12 that came in.
  EXPECT_EQ(status, -12);
  V lines = texts(listing);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], " ** ERROR ** MEMORY ALLOCATION OF INTEGER ARRAY IBIN");
  EXPECT_EQ(lines[2], std::string(15, ' ') + "WITH DIMENSIONS        1,        2,        3,        4 FAILED.");
  EXPECT_EQ(lines[3], std::string(15, ' ') + "MEMORY ALLOCATION STATUS RETURNED FROM ROUTINE KDINI_BINSRCH");
  EXPECT_EQ(lines[4], std::string(15, ' ') + "ALLOCATION STATUS =       12");
  status = 0;
  setup::KDALR1("KDINI_BINSRCH", "RBIN", 7, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(listing.take().size(), 1u);  // the blank line only
  status = 3;
  setup::KDALR2("X", "RW", 5, 6, status);
  lines = texts(listing);
  EXPECT_EQ(lines[1], " ** ERROR ** MEMORY ALLOCATION OF REAL ARRAY RW");
  EXPECT_EQ(status, -3);
}

TEST(StatusReport, BadPrintParametersEndTheRun) {
  // The call runs in a child process, so its exit does not end the tests. An indent of 80 in 80
  // columns leaves no room for text.
  EXPECT_EXIT(setup::KDPRTL("x", 80, 0, 80), testing::ExitedWithCode(1), "");
  // Indents of 10 in 20 columns leave 10 for text, and this too ends the run with code 1.
  EXPECT_EXIT(setup::KDPRTL("x", 10, 10, 20), testing::ExitedWithCode(1), "");
}

}  // namespace

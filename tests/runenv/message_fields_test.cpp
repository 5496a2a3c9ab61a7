// "$" fields and appended values of the message buffer: integers, reals and texts into fields of every
// kind, too-narrow fields, the missing-field fallback, and wrapping of appended text.
#include <functional>

#include <gtest/gtest.h>

#include "message_listing.hpp"
#include "runenv/fields.hpp"
#include "runenv/message.hpp"

using namespace runenv;
using keldar_test::MessageListing;

namespace {

/// Buffer line I (1-based) without trailing blanks.
std::string line(int i) { return std::string(trimmed(std::string_view(msgcom().buffer).substr(80 * (i - 1), 80))); }

struct FieldCase {
  const char* id;
  const char* text;
  std::function<void()> fill;
  const char* want;
};

}  // namespace

// A field is a run of dollar signs with an optional mark, and its whole length is the width.
// Integers stand at the right, texts at the left, and a value that does not fit turns the field
// into stars. Signs after the mark set the digits: six after E in a field of 13 give
// -1.234500E+03. A letter E before the run counts too, so CODE$$$ holds a field of 4.
TEST(MessageFields, FillTable) {
  const FieldCase cases[] = {
      {"integer fits", "N=$$$$$$$ m", [] { MSGINT(42); }, "N=     42 m"},
      {"a point after the run joins the field", "N=$$$$$$$.", [] { MSGINT(42); }, "N=      42"},
      {"integer too wide", "N=$$$$$$$ end", [] { MSGINT(-1234567); }, "N=******* end"},
      {"negative integer", "[$$$$]", [] { MSGINT(-12); }, "[ -12]"},
      {"integer in a marked field", "[$$.$$]", [] { MSGINT(123); }, "[  123]"},
      {"real F", "x = $$$.$$ m", [] { MSGREA(3.14159f); }, "x =   3.14 m"},
      {"real F drops the leading zero", "[$.$$$]", [] { MSGREA(-0.0626f); }, "[-.063]"},
      {"real E too narrow", "[E$$$$$$$$$$]", [] { MSGREA(1.5f); }, "[***********]"},
      {"real E", "[$$$$$$E$$$$$$]", [] { MSGREA(-1234.5f); }, "[-1.234500E+03]"},
      {"real G in F range", "[$$$$G$$$$$$$]", [] { MSGREA(2.5f); }, "[2.500000    ]"},
      {"real in an integer field", "[$$$$]", [] { MSGREA(2.0f); }, "[****]"},
      {"text fits", "<$$$$>", [] { MSGSTR("ab"); }, "<ab  >"},
      {"text too long", "<$$$$>", [] { MSGSTR("abcdef"); }, "<****>"},
      {"text with trailing blanks fits", "<$$$$>", [] { MSGSTR("abcd      "); }, "<abcd>"},
      {"word ending in E gives its letter to the field", "CODE$$$", [] { MSGINT(7); }, "COD   7"},
      {"status reporter line", "Routine $$$$$$$$$$$$$$, call to $$$$$$$$$$$$$$, IERR = $$$$$$$",
       [] { MSGSTR("KDINP"); MSGSTR("VIFHIR"); MSGINT(-1); },
       "Routine KDINP         , call to VIFHIR        , IERR =      -1"},
  };
  MessageListing listing;
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.id);
    MSGPUT(c.text);
    c.fill();
    EXPECT_EQ(line(1), c.want);
    MSGCLR();
  }
  EXPECT_EQ(listing.take(), std::vector<std::string>{});   // no misuse reported
}

TEST(MessageFields, FieldsAreFoundAcrossLinesAndInStaleText) {
  MessageListing listing;
  MSGPUT("no field here");
  MSGPUT("$$$ at the start");
  MSGPUT("$$ unused");
  MSGINT(5);
  EXPECT_EQ(line(2), "  5 at the start");
  MSGCLR();
  MSGPUT("one");   // line 3 still holds the old text beyond the line count: the search reaches it
  MSGINT(9);
  EXPECT_EQ(line(3), " 9 unused");
}

TEST(MessageFields, MissingFieldIsReportedAndTheValueAppended) {
  MessageListing listing;
  MSGPUT("Count:");
  MSGINT(17);
  MSGSTR("more");
  EXPECT_EQ(line(1), "Count: 17 more");
  const std::vector<std::string> got = listing.take();
  // Two failed searches give two reports of 6 lines each. The first shows the buffer without 17,
  // so the report is written before the value is appended.
  ASSERT_EQ(got.size(), 12u);
  EXPECT_EQ(got[1], "      SUBROUTINE: FINDLC");
  // The position is one past the buffer's 24 lines of 80 characters: 24 * 80 + 1 = 1921.
  EXPECT_EQ(got[2], "      $$ FIELD NOT FOUND, J=     1921");
  EXPECT_EQ(got[4], "      Count:");
  EXPECT_EQ(got[8], "      $$ FIELD NOT FOUND, J=     1921");   // every later search fails at once
}

TEST(MessageFields, AppendedTextWrapsAtTheMargin) {
  MessageListing listing;
  const std::string sixty(60, 'x');
  const std::string with_blank = "abcdefgh ij klmnopqrstuvwxyz01";   // 30 characters, last blank at 12
  const std::string without_blank(30, 'y');
  MSGPUT(sixty);
  MSGTXT(1, with_blank);   // margin 78 - NSTARS = 73: columns 62..73 are free
  EXPECT_EQ(line(1), sixty + " abcdefgh ij");
  EXPECT_EQ(line(2), "klmnopqrstuvwxyz01");
  MSGCLR();
  MSGPUT(sixty);
  // With no blank to cut at, the whole text moves to the next line: 60 + 1 + 30 = 91 passes the
  // margin of 73.
  MSGTXT(1, without_blank);
  EXPECT_EQ(line(1), sixty);
  EXPECT_EQ(line(2), without_blank);
  MSGCLR();
  MSGPUT("short");
  // The first argument is the number of blanks put before the appended text or number.
  MSGTXT(3, "tail");
  MSGAIN(1, -250);
  EXPECT_EQ(line(1), "short   tail -250");
  MSGCLR();
  MSGTXT(0, "opens line one");
  EXPECT_EQ(msgcom().line_count, 1);
  EXPECT_EQ(line(1), "opens line one");
}

TEST(MessageFields, AppendedRealsUseThePrettyForm) {
  MessageListing listing;
  MSGPUT("Values:");
  // The pretty form picks its own width: 1.5 stays short, while 1234567 switches to an exponent.
  MSGARE(1, 1.5f, "Pretty", 0);
  MSGARE(2, 1234567.0f, "Pretty", 0);
  MSGREA(100.0f);   // no field left: appended pretty after the report
  EXPECT_EQ(line(1), "Values: 1.5  1.234567E+06 100.0");
}

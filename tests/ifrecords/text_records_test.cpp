// Text records from character lines and back: a DATE record of four lines on a results file, a named text,
// the limits (MAXL 0, a text beyond 1024 words, a damaged packed header), and the lines on a formatted file.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/results_fixture.hpp"
#include "iftoolkit/toolkit.hpp"
#include "platform/recio.hpp"

namespace {

using namespace ifrecords;

void start_vin(const std::string& dir) { ifrecords_test::start_vin(dir, "text"); }

std::string line72(const std::string& s) {
  std::string l = s;
  l.resize(72, ' ');
  return l;
}

TEST(TextRecords, DateAndNamedTextsOnAResultsFile) {
  dhs_test::Listing listing;
  start_vin(listing.path());
  const std::vector<std::string> date = {line72("KELDAR"), line72("14-DEC-2026"), line72("third"), line72("fourth")};
  const std::array<I4, 3> none{1, 2, 0};
  I4 ierr = 0;
  PTXT73("DATE", none, 0, "", 0, date, 4, ierr);
  EXPECT_EQ(ierr, 0);
  std::vector<float> rec(200);
  I4 nwr = 0;
  const std::array<I4, 3> first{1, 0, 0};
  GRES73("DATE", nwr, first, 0, rec, 200, ierr);
  EXPECT_EQ(nwr, 81);  // 5 + 4 x 19 words
  std::vector<std::string> back(4, std::string(72, '#'));
  std::string tname(8, '#');
  I4 nt = 9, nline = 0;
  GTXT73("DATE", first, 0, tname, nt, 4, back, nline, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(nt, 0);
  EXPECT_EQ(nline, 4);
  EXPECT_EQ(back, date);
  GTXT73("DATE", first, 0, tname, nt, 0, back, nline, ierr);  // no room for lines
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(nline, 0);

  // A named text of 9 characters with one line of 64.
  const std::vector<std::string> text = {std::string("load case one") + std::string(51, ' ')};
  const std::array<I4, 3> three{3, 0, 0};
  PTXT73("TDLOAD", three, 0, "LOADCASE1", 1, text, 1, ierr);
  EXPECT_EQ(ierr, 0);
  std::string name(20, '#');
  std::vector<std::string> got(2, std::string(64, '#'));
  GTXT73("TDLOAD", three, 1, name, nt, 2, got, nline, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(nt, 1);
  EXPECT_EQ(name, "LOADCASE1" + std::string(11, ' '));
  EXPECT_EQ(nline, 1);
  EXPECT_EQ(got[0], text[0]);

  // More than 1024 words: refused before anything is packed.
  const std::vector<std::string> many(60, line72("x"));
  PTXT73("TEXT", none, 0, "", 0, many, 60, ierr);
  EXPECT_EQ(ierr, -kLongerThanBuffer);
  // Not a text group, and a text group with two references.
  PTXT73("GNODE", none, 0, "", 0, date, 1, ierr);
  EXPECT_EQ(ierr, -kEndOfFile);
}

TEST(TextRecords, ADamagedPackedHeaderIsReported) {
  dhs_test::Listing listing;
  start_vin(listing.path());
  const std::array<I4, 3> none{1, 2, 0};
  I4 ierr = 0;
  PTXT73("TEXT", none, 0, "", 0, std::vector<std::string>{line72("a"), line72("b")}, 2, ierr);
  ASSERT_EQ(ierr, 0);
  // The second line's header destroyed on the file: a word count beyond the record.
  PTCL73("TEXT", ierr);  // the table on the file
  ASSERT_EQ(ierr, 0);
  const std::array<std::int32_t, 1> bad{72 * 256 + 200};
  I8 p = ifrecords_test::first_table_entry("TEXT") + 5 + 19;
  dhs::MAWS02(3, p, 1, bad);
  std::vector<std::string> back(2, std::string(72, ' '));
  std::string tname;
  I4 nt = 0, nline = 0;
  const std::array<I4, 3> first{1, 0, 0};
  GTXT73("TEXT", first, 0, tname, nt, 2, back, nline, ierr);
  EXPECT_EQ(ierr, -kReferenceTooLarge);
  EXPECT_EQ(back[0], line72("a"));
}

TEST(TextRecords, LinesOnAFormattedFile) {
  dhs_test::Listing listing;
  rdir73() = RDIR73{};
  rfil73() = RFIL73{};
  const std::string out = listing.connect_unit(31, "t.vif");
  I4 in = 0, o = 31, ierr = 0;
  SRES73(in, "DEFAULT", o, "FORMATTED", 0, ierr);
  const std::array<I4, 3> none{0, 0, 0};
  PTXT73("DATE", none, 1, "", 0, std::vector<std::string>{line72("first"), line72("second")}, 2, ierr);
  EXPECT_EQ(ierr, kNoTable);  // written; a predefined group without a table
  platform::recio::close(31);
  EXPECT_EQ(keldar_test::read_lines(out),
            (std::vector<std::string>{"DATE      0.00000000E+00  0.00000000E+00  2.00000000E+00  7.20000000E+01",
                                      line72("first"), line72("second")}));
}

}  // namespace

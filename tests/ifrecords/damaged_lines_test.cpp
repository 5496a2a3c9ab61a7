// Damaged lines and records as the sequential gets read them, one table per reader: values that do not read
// on a formatted line, unformatted records cut short or empty, a cut counted record that ends early; and what
// lines of nothing and the zeros after a record's end add (nothing). Each ends with its status, at once.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "common/test_support.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/damaged_input.hpp"
#include "ifrecords/ifrecords.hpp"
#include "platform/recio.hpp"

namespace {

using namespace damaged_input_test;

// The formatted file TEXT made the current input, on unit 32.
void input_of(dhs_test::Listing& listing, const std::string& text) {
  const std::string path = listing.path() + "/in.vif";
  keldar_test::write_file(path, text);
  open_unit(path, 32, false, false);
  rfil73() = RFIL73{};
  I4 in = 32, out = 0, ierr = 0;
  SRES73(in, "FORMATTED", out, "DEFAULT", 0, ierr);
}

// Reads the formatted file TEXT record by record with GREC73 (or GREC73_D) until a status other than
// 0, 7309, 7331 and 7304 (cut records taken on with GREM73); returns that status.
I4 read_all(dhs_test::Listing& listing, const std::string& text, bool wide) {
  input_of(listing, text);
  I4 ierr = 0;
  for (int n = 0; n < 1000; ++n) {
    std::string name(8, ' ');
    I4 nwr = 0, maxw = 64;
    std::vector<float> r4(64);
    std::vector<double> r8(64);
    if (wide) GREC73_D(name, nwr, r8, maxw, ierr);
    else GREC73(name, nwr, r4, maxw, ierr);
    for (int piece = 0; ierr == kLongerThanBuffer && piece < 1000; ++piece) {
      const std::array<I4, 3> none{};
      I4 nw = 64, got = 0;
      GREM73(name, nwr, none, 0, 1, r4, nw, got);
      ierr = got;
    }
    if (ierr != 0 && ierr != kNoTable && ierr != kUnknownGroup) break;
  }
  platform::recio::close(32);
  return ierr;
}

TEST(DamagedInput, FormattedLines) {
  const std::string end = line("IEND", {"0.00"});
  const std::string good = "1.00000000E+00";
  struct Case {
    const char* id;
    std::string text;
    I4 want4, want8;  // GREC73 into 4-byte reals, GREC73_D into 8-byte reals
  };
  std::string counted = line("MYDATA", {"6.0", good, good, good});
  const Case cases[] = {
      {"letters in a mantissa", line("GCOORD", {"1.0", "1.0100000XE+02", good, good}) + end, -kFormattedRead,
       -kFormattedRead},
      {"a field of letters", line("GNODE", {"abcdefghijklmnop", good, good, good}) + end, -kFormattedRead,
       -kFormattedRead},
      {"a field that overflows", line("GCOORD", {"1.0", "1.0000000E+999", good, good}) + end, -kFormattedRead,
       -kFormattedRead},
      {"beyond 4-byte reals", line("GCOORD", {"1.0", "1.00000000E+50", good, good}) + end, -kFormattedRead, kEndOfFile},
      {"an empty field reads as 0", line("GCOORD", {"1.0", "", good, good}) + end, kEndOfFile, kEndOfFile},
      {"a bad continuation value", counted + line("", {good, "1.0-0.5E+01"}) + end, -kFormattedRead, -kFormattedRead},
      {"a bad line of a line group",
       line("GCOORD", {"1.0", good, good, good}) + line("", {"x", good, good, good}) + end, -kFormattedRead,
       -kFormattedRead},
      {"a counted record ends early", counted + end.substr(0, 0), -kFormattedRead, -kFormattedRead},
      {"a cut record ends early", line("MYDATA", {"2.0E+02", good, good, good}) + line("", {good, good, good, good}),
       -kFormattedRead, -kFormattedRead},
      {"a line without a name stops the read", line("", {"no number here"}) + end, -kFormattedRead, -kFormattedRead},
      {"a line of blanks alone is passed over", "        \n\n" + end, kEndOfFile, kEndOfFile},
  };
  dhs_test::Listing listing;
  start_dhs();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(read_all(listing, c.text, false), c.want4);
    EXPECT_EQ(read_all(listing, c.text, true), c.want8);
  }
  // A read error names the file kind, the I/O status and its text, then the record, the word and what
  // the field holds.
  read_all(listing, cases[0].text, false);
  const std::vector<std::string> l = listing.lines();
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ(l[l.size() - 4], "     Error reading formatted results file.");
  EXPECT_EQ(l[l.size() - 3], "     Fortran I/O Status value:    64 Unit  32");
  EXPECT_EQ(l[l.size() - 2].substr(0, 30), "         64:INPUT CONVERSION E");
  EXPECT_EQ(l[l.size() - 1], "     GCOORD at line 1: word 3 is not a number, 1.0100000XE+02.");
}

TEST(DamagedInput, UnformattedRecords) {
  using R = std::vector<std::vector<std::byte>>;
  const auto head = [](const char* n, std::vector<float> v) { return record(std::string(n) + std::string(8 - std::strlen(n), ' '), v); };
  const std::vector<std::byte> end = head("IEND", {0, 0, 0, 0});
  struct Case {
    const char* id;
    R records;
    I4 want;
  };
  const Case cases[] = {
      {"whole", {head("GCOORD", {1, 2, 3, 4}), end}, kEndOfFile},
      {"a head cut short", {head("GCOORD", {1, 2}), head("", {5, 6, 7, 8}), end}, -kUnformattedRead},
      {"an empty record", {{}, end}, -kUnformattedRead},
      {"a name without values", {head("GCOORD", {}), end}, -kUnformattedRead},
      {"a continuation cut short",
       {head("IRECSIZE", {2, 100, 0, 0}), head("MYDATA", {8, 1, 2, 3}), record("", {5, 6}), end},
       -kUnformattedRead},
      {"a line-group line cut short", {head("GCOORD", {1, 2, 3, 4}), head("", {5}), end}, -kUnformattedRead},
      {"a text line cut short",
       {head("TEXT", {0, 0, 1, 72}), record(std::string(30, 't'), {}), end},
       -kUnformattedRead},
      {"an empty text line", {head("TEXT", {0, 0, 1, 72}), {}, end}, -kUnformattedRead},
      {"a record of more values than the count puts there", {head("MYDATA", {8, 1, 2, 3}), record("", {5, 6, 7, 8, 9}), end},
       -kUnformattedRead},
  };
  dhs_test::Listing listing;
  start_dhs();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string path = listing.path() + "/in.viu";
    open_unit(path, 33, true, true);
    for (const auto& r : c.records) ASSERT_EQ(platform::recio::write_record(33, r), 0);
    platform::recio::close(33);
    open_unit(path, 33, true, false);
    rfil73() = RFIL73{};
    I4 in = 33, out = 0, ierr = 0;
    SRES73(in, "UNFORMATTED", out, "DEFAULT", 0, ierr);
    for (int n = 0; n < 10 && (ierr == 0 || ierr == kNoTable || ierr == kUnknownGroup); ++n) {
      std::string name(8, ' ');
      I4 nwr = 0, maxw = 64;
      std::vector<float> r(64);
      GREC73(name, nwr, r, maxw, ierr);
    }
    EXPECT_EQ(ierr, c.want);
    platform::recio::close(33);
  }
}

// An unformatted counted record read in the line-group form (record size 0) that ends before its length
// while the caller's array cuts it: the partial get meets the next record's first record where the count
// goes on, a damaged record.
TEST(DamagedInput, ACutCountedRecordThatEndsEarlyIsDamaged) {
  dhs_test::Listing listing;
  start_dhs();
  const std::string path = listing.path() + "/early.viu";
  open_unit(path, 33, true, true);
  for (const auto& r : {record("IRECSIZE", {2, 0, 0, 0}), record("MYDATA  ", {20, 1, 2, 3}), record("        ", {5, 6, 7, 8}),
                        record("GNODE   ", {10, 1, 6, 123456}), record("IEND    ", {0, 0, 0, 0})})
    ASSERT_EQ(platform::recio::write_record(33, r), 0);
  platform::recio::close(33);
  open_unit(path, 33, true, false);
  rfil73() = RFIL73{};
  I4 in = 33, out = 0, ierr = 0;
  SRES73(in, "UNFORMATTED", out, "DEFAULT", 0, ierr);
  std::string name(8, ' ');
  I4 nwr = 0, maxw = 8;
  std::vector<float> r(64);
  GREC73(name, nwr, r, maxw, ierr);
  EXPECT_EQ(name, "MYDATA  ");
  EXPECT_EQ(ierr, kLongerThanBuffer);
  EXPECT_EQ(nwr, 8);
  const std::array<I4, 3> none{};
  I4 piece = -1, nw = 64;
  not_copied() = {};
  GREM73(name, piece, none, 0, 9, r, nw, ierr);
  EXPECT_EQ(ierr, -kUnformattedRead);
  const DamagedInput& d = not_copied().damaged;
  EXPECT_EQ(d.fault, DamagedInput::kTakesInRecord);
  EXPECT_EQ(d.name, "MYDATA  ");
  EXPECT_EQ(d.first, 2);
  EXPECT_EQ(d.at, 4);
  EXPECT_EQ(d.next, "GNODE   ");
  EXPECT_FALSE(d.formatted);
  platform::recio::close(33);
}

// What the records get of lines that hold nothing and of zeros after a record's end: no word. Each record
// holds the words written on its lines, in their order, whatever empty lines, lines of blanks or CRs stand
// between them.
TEST(DamagedInput, LinesOfNothingAndPaddingAddNoWords) {
  const std::string one = "1.00000000E+00";
  const std::string text = line("BNBCD", {one, "6.0", "2.0", "1.0"}) + "\n  \r\n" + line("", {"2.0", "2.0", "0.0", "2.0"}) +
                           line("", {"0.0"}) + "\n" + line("GELREF1", {"3.0", "4.0", "0.0", "0.0"}) +
                           line("", {"0.0", "0.0", "0.0", "0.0"}) + "\n" + line("", {"5.0", "0.0", "6.0", "0.0"}) +
                           line("", {"0.0", "0.0"}) + line("MYDATA", {"7.0", "8.0", "9.0", "10.0"}) + "\n" +
                           line("", {"11.0", "12.0", "13.0"}) + "\n" + line("", {"0.0", "0.0"}) + line("IEND", {"0.00"});
  dhs_test::Listing listing;
  start_dhs();
  input_of(listing, text);
  I4 ierr = 0;
  std::vector<std::pair<std::string, F>> got;
  for (int n = 0; n < 10; ++n) {
    std::string name(8, ' ');
    I4 nwr = 0, maxw = 64;
    F r(64);
    GREC73(name, nwr, r, maxw, ierr);
    if (ierr != 0 && ierr != kNoTable && ierr != kUnknownGroup) break;
    got.push_back({name, F(r.begin(), r.begin() + nwr)});
  }
  EXPECT_EQ(ierr, kEndOfFile);
  const std::vector<std::pair<std::string, F>> want{
      {"BNBCD   ", {9, 1, 6, 2, 1, 2, 2, 0, 2}},
      {"GELREF1 ", {13, 3, 4, 0, 0, 0, 0, 0, 0, 5, 0, 6, 0}},
      {"MYDATA  ", {7, 8, 9, 10, 11, 12, 13}},
  };
  EXPECT_EQ(got, want);
  platform::recio::close(32);
}

}  // namespace

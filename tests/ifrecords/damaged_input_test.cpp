// Damaged interface and results files, one table per reader: values that do not read on a formatted line,
// unformatted records cut short or empty, a counted record whose file ends early (also through the
// whole-file copy), type-5 chains that come back on themselves, stored headers with four references or a
// table far beyond the file. Each ends with its status, at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "ifrecords/results_fixture.hpp"
#include "iftoolkit/toolkit.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"

namespace {

using namespace ifrecords;
using F = std::vector<float>;

void start_dhs() { ifrecords_test::start_records(); }

void open_unit(const std::string& path, int unit, bool unformatted, bool replace) {
  platform::recio::OpenSpec spec;
  spec.file = path;
  spec.status = replace ? platform::recio::Status::Replace : platform::recio::Status::Old;
  if (unformatted) spec.form = platform::recio::Form::Unformatted;
  ASSERT_EQ(platform::recio::open(unit, spec), 0);
}

// A formatted line: the name, then each field right-aligned in 16 columns.
std::string line(const std::string& name, const std::vector<std::string>& fields) {
  std::string l = name;
  l.resize(8, ' ');
  for (const std::string& f : fields) l += std::string(16 - f.size(), ' ') + f;
  return l + "\n";
}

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

// Unformatted records: name and values as 4-byte reals.
std::vector<std::byte> record(const std::string& name, const std::vector<float>& v) {
  std::vector<std::byte> b(name.size() + 4 * v.size());
  std::memcpy(b.data(), name.data(), name.size());
  if (!v.empty()) std::memcpy(b.data() + name.size(), v.data(), 4 * v.size());
  return b;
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

// A counted record that declares 2e9 words and ends after its first 1024: the copy to a sequential output
// stops with a read error, having written no more than the file held.
TEST(DamagedInput, CopyOfACountedRecordThatEndsEarly) {
  dhs_test::Listing listing;
  start_dhs();
  std::string text = line("MYDATA", {"2.0E+09", "1.0", "2.0", "3.0"});
  for (int k = 0; k < 300; ++k) text += line("", {"1.0", "2.0", "3.0", "4.0"});
  const std::string path = listing.path() + "/long.vif";
  keldar_test::write_file(path, text);
  open_unit(path, 32, false, false);
  open_unit(listing.path() + "/copy.vif", 33, false, true);
  I4 in = 32, out = 33, ierr = 0;
  SRES73(in, "FORMATTED", out, "FORMATTED", 0, ierr);
  MRES73(0, ierr);
  EXPECT_EQ(ierr, -kFormattedRead);
  platform::recio::close(32);
  platform::recio::close(33);
  EXPECT_LT(keldar_test::read_lines(listing.path() + "/copy.vif").size(), 310u);
}

// Interface files whose lines contradict their layout, copied into a results file as vif2vin and the reading
// of a sub-model copy them: the copy stops with the read error and notes the record and the line for its
// caller, where before it passed over a line without a name, took a line that begins a record as the
// continuation of a count (also when the copy goes on with a record cut to its array, and in the (8X,A)
// lines of a name-and-text record), ended a text record at the end of the file, or ended a model record
// elsewhere than its count words say. A reference below 1 is noted where the copy stops on it. A line of
// blanks alone, a TEXT line holding a record's first line (any text), and the padding of a model record's
// last line are sound.
struct LayoutCase {
  const char* id;
  std::string text;                 // formatted lines, or unformatted records one per line in RECORDS
  DamagedInput::Fault fault;        // kNone: the copy ends with the end mark
  std::string name;                 // the record noted
  I8 first, at;                     // its line and the line found wrong (at 0: not compared)
  std::string next;                 // the name of the line taken in
  std::string message;              // the library's line that tells the fault
};

I4 copy_into_results(dhs_test::Listing& listing, const std::string& path, bool unformatted) {
  ifrecords_test::start_records({.scratch_arrays = true});
  std::string status = "NEW     ";
  OPEN73(3, listing.path() + "/", "copy", ".vin", status);
  open_unit(path, 32, unformatted, false);
  I4 in = 32, out = 3, ierr = 0;
  SRES73(in, unformatted ? "UNFORMATTED" : "FORMATTED", out, "TREMAL", 0, ierr);
  not_copied() = {};
  MRES73(0, ierr);
  platform::recio::close(32);
  I4 closed = 0;
  CLOS73(0, closed);
  return ierr;
}

void expect_noted(const LayoutCase& c, I4 ierr, const std::vector<std::string>& listing, bool formatted) {
  const DamagedInput& d = not_copied().damaged;
  EXPECT_EQ(d.fault, c.fault);
  if (c.fault == DamagedInput::kNone) {
    EXPECT_EQ(ierr, kEndOfFile);
    return;
  }
  EXPECT_EQ(ierr, c.fault == DamagedInput::kReferenceBelowOne ? -kReferenceNotPositive
                  : c.fault == DamagedInput::kNoEndMark        ? -kEndOfFile
                  : formatted                                  ? -kFormattedRead
                                                               : -kUnformattedRead);
  EXPECT_EQ(d.status(), ierr);
  EXPECT_EQ(d.formatted, formatted);
  EXPECT_EQ(d.name, c.name);
  EXPECT_EQ(d.first, c.first);
  if (c.at > 0) {
    EXPECT_EQ(d.at, c.at);
  }
  EXPECT_EQ(d.next, c.next);
  EXPECT_TRUE(d.file.ends_with(formatted ? "/in.vif" : "/in.viu")) << d.file;
  EXPECT_NE(std::find(listing.begin(), listing.end(), c.message), listing.end()) << c.message;
}

TEST(DamagedInput, TheCopyStopsWhereALineContradictsTheLayout) {
  using D = DamagedInput;
  const std::string end = line("IEND", {"0.00"});
  const std::string one = "1.00000000E+00", blank(8, ' ');
  std::string cut = line("MYDATA", {"3.0E+03", one, one, one});  // 1204 words where 3000 are declared
  for (int k = 0; k < 300; ++k) cut += line("", {one, one, one, one});
  std::string long_text = line("TEXT", {"0.0", "0.0", "60.0", "72.0"});  // 55 lines where 60 are declared
  for (int k = 0; k < 55; ++k) long_text += std::string(72, 'a' + k % 26) + "\n";
  // 2000 words, the copy's array taking the first 1028: line 401 (words 1601 to 1604) holds 3.
  std::string short_in_cut = line("MYDATA", {"2.0E+03", one, one, one});
  for (int k = 2; k <= 500; ++k) short_in_cut += k == 401 ? line("", {one, one, one}) : line("", {one, one, one, one});
  short_in_cut += end;
  // Lines of 24-column numbers behind a FORMAT24 record.
  const auto line24 = [](const std::string& name, const std::vector<std::string>& fields) {
    std::string l = name;
    l.resize(8, ' ');
    for (const std::string& f : fields) l += std::string(24 - f.size(), ' ') + f;
    return l + "\n";
  };
  const std::string wide24 = line("FORMAT24", {"2.00", "24.16"});
  // The line L (its line end taken off) as a card: blanks to column COLUMNS, then TEXT in its sequence columns.
  const auto card = [](std::string l, const std::string& text, std::size_t columns = 72) {
    l.pop_back();
    l.resize(columns, ' ');
    return l + text + "\n";
  };
  // A BNBCD of 1100 DOFs (1103 words), longer than the copy's array: its last line (276) holds words 1102 and
  // 1103, the copy going on with the partial get from word 1026. LINES its continuation lines (all 275 when
  // 0), LAST what its last one holds.
  const auto long_bnbcd = [&](int lines, const std::vector<std::string>& last) {
    std::string t = line("BNBCD", {one, "1.1E+03", "2.0", "2.0"});
    for (int k = 1; k < (lines > 0 ? lines : 275); ++k) t += line("", {"2.0", "2.0", "2.0", "2.0"});
    return t + line("", last);
  };
  const LayoutCase cases[] = {
      {"a line without a name after a table line",
       line("BNDISPL", {"-1.0", one, "0.0", "0.0"}) + line("", {one, "6.0", one, one}) + end, D::kNoName, "BNDISPL ",
       1, 2, blank, "     Line 2 has no record name where a record begins (after BNDISPL at line 1)."},
      {"a line without a name first", line("", {one}) + end, D::kNoName, blank, 0, 1, blank,
       "     Line 1 has no record name where a record begins."},
      {"a count that takes in the next record",
       line("RDRESREF", {"26.0", one, one, one}) + line("", {"0.0", "0.0"}) + line("RDRESREF", {"6.0", "2.0", one, "2.0"}) +
           line("", {"0.0", "0.0"}) + end,
       D::kTakesInRecord, "RDRESREF", 1, 3, "RDRESREF",
       "     RDRESREF at line 1: its count (word 1: 26) takes in line 3, which begins RDRESREF."},
      {"a cut record whose count takes in the next record", cut + line("GNODE", {"1.0", "1.0", "6.0", "1.23456E+05"}) + end,
       D::kTakesInRecord, "MYDATA  ", 1, 302, "GNODE   ",
       "     MYDATA at line 1: its count (word 1: 3000) takes in line 302, which begins GNODE."},
      {"a text count that takes in the next record",
       line("TDLOAD", {"4.0", one, "1.08E+02", "1.664E+03"}) + "        LC1\n        LINEAR ANALYSIS\n" +
           line("BNDISPL", {one, one, "0.0", "0.0"}) + line("", {one, "6.0", one, one}) + end,
       D::kTakesInRecord, "TDLOAD  ", 1, 4, "BNDISPL ",
       "     TDLOAD at line 1: its counts (words 3, 4: 108, 1664) take in line 4, which begins BNDISPL."},
      {"a counted record past the end", line("MYDATA", {"20.0", one, one, one}) + line("", {one, one, one, one}),
       D::kPastEnd, "MYDATA  ", 1, 0, blank, "     MYDATA at line 1: its count (word 1: 20) runs past the end of the file."},
      {"a TEXT record past the end", line("TEXT", {"0.0", "0.0", "3.0", "72.0"}) + "one line\n", D::kPastEnd,
       "TEXT    ", 1, 0, blank, "     TEXT at line 1: its count (word 4: 3) runs past the end of the file."},
      {"a cut TEXT record past the end", long_text, D::kPastEnd, "TEXT    ", 1, 0, blank,
       "     TEXT at line 1: its count (word 4: 60) runs past the end of the file."},
      {"lines of blanks alone are passed over", line("GNODE", {"1.0", "1.0", "6.0", "1.23456E+05"}) + "   \n" + end,
       D::kNone, blank, 0, 0, blank, ""},
      {"a TEXT line holds any text",
       line("TEXT", {"0.0", "0.0", "1.0", "72.0"}) + line("BNDISPL", {one, one, "0.0", "0.0"}) + end, D::kNone, blank, 0,
       0, blank, ""},
      // A model record ends where its own count words say (BNBCD its DOFs, BNDISPL its DOFs and complex flag,
      // GELMNT1 its element type's nodes): a line beyond them would be another record's, a line with a name or
      // the end of the file before them leaves it without its last words; the padding of its last line is its
      // own.
      {"a model record's line beyond its count",
       line("BNBCD", {one, "6.0", "2.0", "2.0"}) + line("", {"2.0", "2.0", "2.0", "2.0"}) +
           line("", {"2.0", "2.0", "2.0", "2.0"}) + end,
       D::kBeyondCount, "BNBCD   ", 1, 3, blank,
       "     BNBCD at line 1: its count (word 3: 6) ends before line 3, which has no record name."},
      {"a model record's counts that take in the next record",
       line("BNDISPL", {one, one, one, "0.0"}) + line("", {one, "6.0", one, one}) + line("", {one, one, one, one}) +
           line("BNDISPL", {one, one, "0.0", "0.0"}) + line("", {"2.0", "6.0", one, one}) + line("", {one, one}) + end,
       D::kTakesInRecord, "BNDISPL ", 1, 4, "BNDISPL ",
       "     BNDISPL at line 1: its counts (words 4, 7: 1, 6) take in line 4, which begins BNDISPL."},
      {"a model record's count past the end",
       line("GELMNT1", {"1.0E+03", one, "2.1E+01", "0.0"}) + line("", {one, "2.0", "3.0", "4.0"}), D::kPastEnd,
       "GELMNT1 ", 1, 0, blank, "     GELMNT1 at line 1: its count (word 4: 21) runs past the end of the file."},
      {"model records with the padding of their last lines",
       line("GELMNT1", {"1.0E+03", one, "2.1E+01", "0.0"}) + line("", {one, "2.0", "3.0", "4.0"}) +
           line("", {"5.0", "6.0", "7.0", "8.0"}) + line("GELMNT1", {"1.001E+03", "2.0", "3.3E+01", "0.0"}) +
           line("", {one, "2.0", "3.0", "4.0"}) + line("BNBCD", {one, "3.0", "2.0", "2.0"}) + line("", {"2.0"}) +
           line("BNDISPL", {one, one, "0.0", "0.0"}) + line("", {one, "3.0", one, one}) + line("", {one}) +
           line("BNDISPL", {"2.0", one, one, "0.0"}) + line("", {one, "3.0", one, one}) + line("", {one, one, one, one}) +
           end,
       D::kNone, blank, 0, 0, blank, ""},
      // A reference value below 1 cannot place the record in the results file.
      {"a reference below 1", line("BNBCD", {"0.0", "6.0", "2.0", "2.0"}) + line("", {"2.0", "2.0", "2.0", "2.0"}) + end,
       D::kReferenceBelowOne, "BNBCD   ", 1, 0, blank, "     BNBCD at line 1: its reference value (word 2) is 0, below 1."},
      // A record that counts its words has four numbers on each line but its last, and nothing but 0 beyond
      // its count there: its last two lines swapped, or a count one short, would change its words.
      {"a counted record's last two lines swapped",
       line("MYDATA", {"11.0", one, one, one}) + line("", {one, one, one}) + line("", {one, one, one, one}) + end,
       D::kShortLine, "MYDATA  ", 1, 2, blank, "     MYDATA at line 1: its count (word 1: 11) puts 4 numbers on line 2, which holds 3."},
      {"a number beyond a counted record's count",
       line("MYDATA", {"10.0", one, one, one}) + line("", {one, one, one, one}) + line("", {one, one, "5.0"}) + end,
       D::kNumberBeyondCount, "MYDATA  ", 1, 3, blank, "     MYDATA at line 1: its count (word 1: 10) ends before number 3 of line 3, 5.0."},
      {"zeros beyond a counted record's count",
       line("MYDATA", {"10.0", one, one, one}) + line("", {one, one, one, one}) + line("", {one, one, "0.0", "0.00E+00"}) + end,
       D::kNone, blank, 0, 0, blank, ""},
      // The E24.16 form: 24 columns a number, the last line short as the writer writes it.
      {"counted records in the E24.16 form", wide24 + line24("MYDATA", {"7.0", one, one, one}) + line24("", {one, one, one}) + end,
       D::kNone, blank, 0, 0, blank, ""},
      {"a counted record's lines swapped in the E24.16 form",
       wide24 + line24("MYDATA", {"11.0", one, one, one}) + line24("", {one, one, one}) + line24("", {one, one, one, one}) + end,
       D::kShortLine, "MYDATA  ", 2, 3, blank, "     MYDATA at line 2: its count (word 1: 11) puts 4 numbers on line 3, which holds 3."},
      // A line short in the part the partial get reads.
      {"a short line of a cut record", short_in_cut, D::kShortLine, "MYDATA  ", 1, 401, blank,
       "     MYDATA at line 1: its count (word 1: 2000) puts 4 numbers on line 401, which holds 3."},
      {"a file without IEND", line("GNODE", {"1.0", "1.0", "6.0", "1.23456E+05"}), D::kNoEndMark, blank, 0, 1, blank,
       "     The file ends at line 1 without IEND."},
      // An element's references: 13 words, and after them one number per node for each option (words 10 to 13)
      // that is negative. Without such an option a line beyond word 13 is another record's (a BNBCD that lost
      // its first line), which the element's references would take in.
      {"element references with a line beyond their options",
       line("GELREF1", {one, one, "0.0", "0.0"}) + line("", {"0.0", "0.0", "0.0", "0.0"}) +
           line("", {"0.0", "0.0", "0.0", "2.0"}) + line("", {"2.0", "2.0", "2.0", "2.0"}) + end,
       D::kBeyondCount, "GELREF1 ", 1, 4, blank,
       "     GELREF1 at line 1: its counts (words 10, 11, 12, 13: 0, 0, 0, 2) end before line 4, which has no record "
       "name."},
      {"element references with node-wise lists",
       line("GELREF1", {one, one, "0.0", "0.0"}) + line("", {"0.0", "0.0", "0.0", "0.0"}) +
           line("", {"-1.0", "0.0", "-1.0", "5.0"}) + line("", {"2.0", "2.0", "3.0", "3.0"}) +
           line("", {"4.0", "4.0", "5.0", "5.0"}) + line("GELREF1", {"2.0", one}) + end,
       D::kNone, blank, 0, 0, blank, ""},
      // A line that holds nothing (empty, blanks, a CR alone) is nothing wherever it stands; a line of zeros
      // after a record whose end its layout gives adds nothing (a GELREF1 written with a 14th word 0, the
      // zeros of a counted record's or a table line's last words written on a line of their own).
      {"lines that hold nothing between records, inside them and around IEND",
       "\n" + line("BNBCD", {one, "6.0", "2.0", "2.0"}) + "\n   \n\r\n" + line("", {"2.0", "2.0", "2.0", "2.0"}) + "\n" +
           line("MYDATA", {"6.0", one, one, one}) + "\n" + line("", {one, one}) + "  \n" + end + "\n\r\n",
       D::kNone, blank, 0, 0, blank, ""},
      {"zeros after the end a layout gives",
       line("GELREF1", {one, one, "0.0", "0.0"}) + line("", {"0.0", "0.0", "0.0", "0.0"}) +
           line("", {"0.0", "0.0", "0.0", "0.0"}) + line("", {"0.0"}) + line("GCOORD", {one, one, one, one}) +
           line("", {"0.0", "0.0", "0.0", "0.0"}) + line("MYDATA", {"4.0", one, one, one}) + line("", {"0.0", "0.0"}) +
           end + line("", {"0.0", "0.0"}),
       D::kNone, blank, 0, 0, blank, ""},
      // A table line holds the words its word 1 gives (the short form -1 to -3: word 1 and two sizes on one
      // line) and no line continues it: a counted record whose word 1 became -1 would read as one, its
      // further lines as padding.
      {"zeros after a table line", line("MYTABLE", {"-2.0", "5.0", "0.0", "0.0"}) + line("", {"0.0"}) + end, D::kNoName,
       "MYTABLE ", 1, 2, blank, "     Line 2 has no record name where a record begins (after MYTABLE at line 1)."},
      {"a number beyond a short table line's words",
       line("RDRESREF", {"-1.00000000E+00", one, one, one}) + line("", {"0.0", "0.0"}) + end, D::kTableLine, "RDRESREF",
       1, 1, blank,
       "     RDRESREF at line 1: word 4 of its table line, 1.00000000E+00, lies beyond the 3 words its word 1 (-1) "
       "gives it."},
      // A counted record's word 1 is its length, at least 1; below 0 (rounded) it is a table line.
      {"a length that rounds to 0", line("RVNODDIS", {"-4.00000000E-01", "2.0", "2.0", "2.7E+01"}) + end,
       D::kLengthBelowOne, "RVNODDIS", 1, 1, blank,
       "     RVNODDIS at line 1: its length (word 1, -4.00000000E-01) is 0, below 1."},
      {"zeros where no record ended", line("", {"0.0"}) + end, D::kNoName, blank, 0, 1, blank,
       "     Line 1 has no record name where a record begins."},
      // A record whose words the format fixes ends at its last word: a line beyond it that holds a number
      // other than 0 is another record's (a BNBCD's fix codes that lost their first line), and so is a number
      // beyond the last word on the record's last line.
      {"a line beyond a fixed length",
       line("GCOORD", {"1.001E+03", one, one, one}) + line("", {"2.0", "2.0", "2.0", "2.0"}) + end, D::kBeyondCount,
       "GCOORD  ", 1, 2, blank, "     GCOORD at line 1: its 5 words end before line 2, which has no record name."},
      {"a number beyond a fixed length on its last line",
       line("BNTRCOS", {one, one, "0.0", "0.0"}) + line("", {"0.0", one, "0.0", "0.0"}) +
           line("", {"0.0", one, "5.0"}) + end,
       D::kNumberBeyondCount, "BNTRCOS ", 1, 3, blank,
       "     BNTRCOS at line 1: its 11 words end before number 3 of line 3, 5.0."},
      {"a number beyond a model record's count on its last line",
       line("BNBCD", {one, "3.0", "2.0", "2.0"}) + line("", {"2.0", "2.0"}) + end, D::kNumberBeyondCount, "BNBCD   ",
       1, 2, blank, "     BNBCD at line 1: its count (word 3: 3) ends before number 2 of line 2, 2.0."},
      {"a number beyond a counted record's count on its first line", line("MYDATA", {"2.0", one, "5.0"}) + end,
       D::kNumberBeyondCount, "MYDATA  ", 1, 1, blank,
       "     MYDATA at line 1: its count (word 1: 2) ends before number 3 of line 1, 5.0."},
      // The end mark ends the file's data: a record after it would be lost.
      {"a record after the end mark",
       line("GNODE", {one, one, "6.0", "1.23456E+05"}) + end + "\n" + line("BNBCD", {one, "6.0", "2.0", "2.0"}) +
           line("", {"2.0", "2.0", "2.0", "2.0"}),
       D::kAfterEnd, "IEND    ", 2, 4, "BNBCD   ", "     BNBCD at line 4 follows the end mark IEND at line 2."},
      {"numbers after the end mark", end + line("", {"0.0", one}), D::kAfterEnd, "IEND    ", 1, 2, blank,
       "     Line 2 follows the end mark IEND at line 1."},
      {"end marks after the end mark", end + line("IEND", {"0.00"}) + line("ENDFILE", {}) + "\n", D::kNone, blank, 0, 0,
       blank, ""},
      // A field that does not read names its record, its word and what it holds.
      {"a letter for a digit", line("GCOORD", {"2.0", "1.000I0000E+05", one, one}) + end, D::kBadNumber, "GCOORD  ", 1,
       1, blank, "     GCOORD at line 1: word 3 is not a number, 1.000I0000E+05."},
      {"a doubled sign on a continuation line",
       line("BNBCD", {one, "6.0", "2.0", "2.0"}) + line("", {"2.0", "2.0", "--2.0", "2.0"}) + end, D::kBadNumber,
       "BNBCD   ", 1, 2, blank, "     BNBCD at line 1: word 8 on line 2 is not a number, --2.0."},
      {"an exponent cut short in a counted record",
       line("MYDATA", {"6.0", one, one, one}) + line("", {one, "1.00000000E+"}) + end, D::kBadNumber, "MYDATA  ", 1, 2,
       blank, "     MYDATA at line 1: word 6 on line 2 is not a number, 1.00000000E+."},
      {"a tab inside a field", line("GNODE", {one, "1.0\t", "6.0", one}) + end, D::kBadNumber, "GNODE   ", 1, 1, blank,
       "     GNODE at line 1: word 3 is not a number, 1.0\t."},
      {"a file that ends inside a number", line("GNODE", {one, one, "6.0", one}) + "GCOORD    1.00000000E+00  1.0000E",
       D::kBadNumber, "GCOORD  ", 2, 2, blank, "     GCOORD at line 2: word 3 is not a number, 1.0000E."},
      {"a number out of range", line("GCOORD", {one, "1.0E+999", one, one}) + end, D::kBadNumber, "GCOORD  ", 1, 1,
       blank, "     GCOORD at line 1: word 3 is a number out of range, 1.0E+999."},
      // The first field of a line that does not read is named, whatever the field after it holds (the line's
      // status and the field once differed, and neither was named).
      {"a number beyond 4-byte reals before a letter for a digit",
       line("GCOORD", {"1.3E+01", "9.78869087E+44", "1.000000O0E+01", one}) + end, D::kBadNumber, "GCOORD  ", 1, 1,
       blank, "     GCOORD at line 1: word 3 is a number out of range, 9.78869087E+44."},
      {"the same on a continuation line",
       line("MYDATA", {"8.0", one, one, one}) + line("", {one, "-9.9E+44", "x", one}) + end, D::kBadNumber, "MYDATA  ",
       1, 2, blank, "     MYDATA at line 1: word 6 on line 2 is a number out of range, -9.9E+44."},
      // A numeric line holds four fields: anything past the last would be lost (a fifth number), on a head
      // line, a continuation line of a counted, own-count or fixed record, a table line, padding or a line
      // after IEND, in either width. Blanks there are nothing.
      {"a fifth number on a head line", line("GCOORD", {one, one, one, one, "9.00000000E+00"}) + end, D::kPastFields,
       "GCOORD  ", 1, 1, blank, "     GCOORD at line 1: line 1 holds 9.00000000E+00 past column 72."},
      {"a fifth number on a counted record's line",
       line("MYDATA", {"8.0", one, one, one}) + line("", {one, one, one, one, "5.0"}) + end, D::kPastFields, "MYDATA  ",
       1, 2, blank, "     MYDATA at line 1: line 2 holds 5.0 past column 72."},
      {"a fifth number on an own-count record's line",
       line("BNBCD", {one, "6.0", "2.0", "2.0"}) + line("", {"2.0", "2.0", "2.0", "2.0", "2.0"}) + end, D::kPastFields,
       "BNBCD   ", 1, 2, blank, "     BNBCD at line 1: line 2 holds 2.0 past column 72."},
      {"text past a table line", line("RVNODDIS", {"-4.0", "2.0", "2.0", "2.7E+01"}).substr(0, 72) + "          x\n" + end,
       D::kPastFields, "RVNODDIS", 1, 1, blank, "     RVNODDIS at line 1: line 1 holds x past column 72."},
      {"text past a card's sequence columns",
       card(line("GCOORD", {one, one, one, one}), "00000001") + card(line("BNBCD", {one, "4.0", "2.0", "2.0"}), "00000002x") +
           line("", {"2.0", "2.0"}) + end,
       D::kPastFields, "BNBCD   ", 2, 2, blank, "     BNBCD at line 2: line 2 holds 00000002x past column 72."},
      {"a number past the padding after a fixed length",
       line("GCOORD", {one, one, one, one}) + line("", {"0.0", "0.0", "0.0", "0.0", "3.0"}) + end, D::kPastFields,
       "GCOORD  ", 1, 2, blank, "     GCOORD at line 1: line 2 holds 3.0 past column 72."},
      {"a number past zeros after the end mark", end + line("", {"0.0", "0.0", "0.0", "0.0", one}), D::kPastFields,
       "IEND    ", 1, 2, blank, "     IEND at line 1: line 2 holds 1.00000000E+00 past column 72."},
      {"a fifth number on a first line without a name", line("", {one, one, one, one, one}) + end, D::kPastFields, blank,
       0, 1, blank, "     Line 1 holds 1.00000000E+00 past column 72."},
      {"a fifth number in the E24.16 form",
       wide24 + line24("MYDATA", {"8.0", one, one, one}) + line24("", {one, one, one, one, one}) + end, D::kPastFields,
       "MYDATA  ", 2, 3, blank, "     MYDATA at line 2: line 3 holds 1.00000000E+00 past column 104."},
      // Columns 73-80 (105-112 in the E24.16 form) are a card's sequence columns: a sequence number or a note
      // there is no data, on any line; so are blanks and tabs after them.
      {"sequence numbers and notes in columns 73-80",
       card(line("GCOORD", {one, one, one, one}), "00000010") + card(line("BNBCD", {one, "6.0", "2.0", "2.0"}), "K0000002") +
           card(line("", {"2.0", "2.0", "2.0", "2.0"}), "K0000003") + card(line("MYDATA", {"5.0", one, one, one}), "note") +
           card(line("", {one}), "00000005\t") + card(line("RVNODDIS", {"-4.0", "2.0", "2.0", "2.7E+01"}), "\t0000006") +
           card(line("", {}), "00000007") + card(line("TEXT", {"0.0", "0.0", "1.0", "72.0"}), "00000008") +
           std::string(72, 't') + "\n" + card(end, "00000009") + card(line("", {}), "00000010"),
       D::kNone, blank, 0, 0, blank, ""},
      {"sequence numbers in the E24.16 form",
       wide24 + card(line24("MYDATA", {"7.0", one, one, one}), "00000002", 104) +
           card(line24("", {one, one, one}), "00000003\t  ", 104) + end,
       D::kNone, blank, 0, 0, blank, ""},
      {"blanks past the fields",
       line("GCOORD", {one, one, one, one}).substr(0, 72) + "      \n" +
           line("", {"0.0", "0.0", "0.0", "0.0"}).substr(0, 72) + "   \r\n" + end,
       D::kNone, blank, 0, 0, blank, ""},
      {"a fifth number on a cut record's line taken on by the partial get",
       cut.substr(0, cut.size() - 1) + "             7.0\n" + end, D::kPastFields, "MYDATA  ", 1, 301, blank,
       "     MYDATA at line 1: line 301 holds 7.0 past column 72."},
      {"a fifth number on a cut model record's line taken on by the partial get",
       long_bnbcd(0, {"2.0", "2.0", "0.0", "0.0", "2.0"}) + end, D::kPastFields, "BNBCD   ", 1, 276, blank,
       "     BNBCD at line 1: line 276 holds 2.0 past column 72."},
      // A line that holds blanks and tabs alone is nothing, as an empty line is.
      {"lines of blanks and tabs", line("GCOORD", {one, one, one, one}) + "\t\n  \t \r\n" + line("GCOORD", {"2.0", one, one, one}) + end,
       D::kNone, blank, 0, 0, blank, ""},
      // A model record longer than the copy's array ends where its count says in the part the partial get
      // reads too: a line with a name before, a line without a name after it, a number beyond it.
      {"a cut model record read whole", long_bnbcd(0, {"2.0", "2.0"}) + end, D::kNone, blank, 0, 0, blank, ""},
      {"a cut model record whose count takes in the next record",
       long_bnbcd(260, {"2.0", "2.0", "2.0", "2.0"}) + line("GNODE", {"1.0", "1.0", "6.0", "1.23456E+05"}) + end,
       D::kTakesInRecord, "BNBCD   ", 1, 262, "GNODE   ",
       "     BNBCD at line 1: its count (word 3: 1100) takes in line 262, which begins GNODE."},
      {"a line beyond a cut model record's count",
       long_bnbcd(0, {"2.0", "2.0"}) + line("", {"2.0", "2.0", "2.0", "2.0"}) + end, D::kBeyondCount, "BNBCD   ", 1, 277,
       blank, "     BNBCD at line 1: its count (word 3: 1100) ends before line 277, which has no record name."},
      {"a number beyond a cut model record's count", long_bnbcd(0, {"2.0", "2.0", "2.0"}) + end, D::kNumberBeyondCount,
       "BNBCD   ", 1, 276, blank, "     BNBCD at line 1: its count (word 3: 1100) ends before number 3 of line 276, 2.0."},
      {"a cut model record past the end", long_bnbcd(270, {"2.0", "2.0", "2.0", "2.0"}), D::kPastEnd, "BNBCD   ", 1, 0,
       blank, "     BNBCD at line 1: its count (word 3: 1100) runs past the end of the file."},
      // The end of a superelement's data (IEND 1, as the copy writes it) ends the file's data too.
      {"a record after the end mark IEND 1",
       line("GNODE", {one, one, "6.0", "1.23456E+05"}) + line("IEND", {"1.00"}) + line("BNBCD", {one, "6.0", "2.0", "2.0"}) +
           line("", {"2.0", "2.0", "2.0", "2.0"}),
       D::kAfterEnd, "IEND    ", 2, 3, "BNBCD   ", "     BNBCD at line 3 follows the end mark IEND at line 2."},
      // A table line's words are a type code and table sizes: others would make a table no file can hold.
      {"a table line of no type code", line("RVNODDIS", {"-4.0", "1.0E+03", "2.0", "2.7E+01"}) + end, D::kTableLine,
       "RVNODDIS", 1, 1, blank, "     RVNODDIS at line 1: word 2 of its table line, 1000, is not a type code of a data group."},
      {"a table line of a size below 0", line("MYDATA", {"-2.0", "-5.0", "0.0", "0.0"}) + end, D::kTableLine,
       "MYDATA  ", 1, 1, blank, "     MYDATA at line 1: word 2 of its table line, -5, is a table size below 0."},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.id);
    dhs_test::Listing listing;
    const std::string path = listing.path() + "/in.vif";
    keldar_test::write_file(path, c.text);
    const I4 ierr = copy_into_results(listing, path, false);
    expect_noted(c, ierr, listing.lines(), true);
  }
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

// The same on unformatted files: a counted record read in the line-group form (record size 0) that meets
// a record with a name or the end of the file, a first record without a name, a text record the file ends
// inside.
TEST(DamagedInput, TheUnformattedCopyStopsWhereARecordContradictsTheLayout) {
  using D = DamagedInput;
  using R = std::vector<std::vector<std::byte>>;
  const auto head = [](const char* n, std::vector<float> v) { return record(runenv::fit(n, 8), v); };
  const std::vector<std::byte> end = head("IEND", {0, 0, 0, 0});
  const std::string blank(8, ' ');
  struct Case {
    LayoutCase c;
    R records;
  };
  const Case cases[] = {
      {{"a count that takes in the next record", "", D::kTakesInRecord, "MYDATA  ", 2, 4, "GNODE   ",
        "     MYDATA at record 2: its count (word 1: 12) takes in record 4, which begins GNODE."},
       {head("IRECSIZE", {2, 0, 0, 0}), head("MYDATA", {12, 1, 2, 3}), head("", {5, 6, 7, 8}), head("GNODE", {1, 1, 6, 1}), end}},
      {{"a count past the end", "", D::kPastEnd, "MYDATA  ", 2, 0, blank,
        "     MYDATA at record 2: its count (word 1: 12) runs past the end of the file."},
       {head("IRECSIZE", {2, 0, 0, 0}), head("MYDATA", {12, 1, 2, 3}), head("", {5, 6, 7, 8})}},
      {{"a record without a name first", "", D::kNoName, blank, 0, 1, blank,
        "     Record 1 has no record name where a record begins."},
       {head("", {1, 2, 3, 4}), end}},
      {{"a TEXT record past the end", "", D::kPastEnd, "TEXT    ", 1, 0, blank,
        "     TEXT at record 1: its count (word 4: 2) runs past the end of the file."},
       {head("TEXT", {0, 0, 2, 72}), record(std::string(72, 't'), {})}},
      {{"a sound file", "", D::kNone, blank, 0, 0, blank, ""},
       {head("MYDATA", {8, 1, 2, 3}), record("", {5, 6, 7, 8}), head("GNODE", {1, 1, 6, 1}), end}},
      {{"a number beyond the count in the line-group form", "", D::kNumberBeyondCount, "MYDATA  ", 2, 4, blank,
        "     MYDATA at record 2: its count (word 1: 10) ends before number 3 of record 4, 1.10000000E+01."},
       {head("IRECSIZE", {2, 0, 0, 0}), head("MYDATA", {10, 1, 2, 3}), head("", {5, 6, 7, 8}), head("", {9, 10, 11, 0}), end}},
      {{"zeros after a record's end, and after the end mark", "", D::kNone, blank, 0, 0, blank, ""},
       {head("GCOORD", {1, 2, 3, 4}), head("", {0, 0, 0, 0}), head("MYDATA", {4, 1, 2, 3}), head("", {0, 0, 0, 0}), end,
        head("", {0, 0, 0, 0})}},
      {{"a record after the end mark", "", D::kAfterEnd, "IEND    ", 2, 3, "GNODE   ",
        "     GNODE at record 3 follows the end mark IEND at record 2."},
       {head("GCOORD", {1, 2, 3, 4}), end, head("GNODE", {1, 1, 6, 1})}},
      {{"a number beyond a fixed length", "", D::kBeyondCount, "GCOORD  ", 1, 2, blank,
        "     GCOORD at record 1: its 5 words end before record 2, which has no record name."},
       {head("GCOORD", {1, 2, 3, 4}), head("", {2, 2, 2, 2}), end}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.c.id);
    dhs_test::Listing listing;
    const std::string path = listing.path() + "/in.viu";
    open_unit(path, 33, true, true);
    for (const auto& r : k.records) ASSERT_EQ(platform::recio::write_record(33, r), 0);
    platform::recio::close(33);
    const I4 ierr = copy_into_results(listing, path, true);
    expect_noted(k.c, ierr, listing.lines(), false);
  }
}

// Records of one identification copied from an interface file: the copy counts those it leaves out and
// keeps the first by its group, reference values, file and line. A file holds one superelement, so one
// IDENT: a second one is left out likewise, where once both went into the results file.
TEST(DamagedInput, RecordsOfOneIdentificationAreNamedWithTheirLine) {
  const std::string end = line("IEND", {"0.00"});
  const std::string ident = line("IDENT", {"1.0", "1.0", "0.0", "0.0"}), node = line("GNODE", {"5.01E+02", "1.0", "6.0", "1.23456E+05"});
  struct Case {
    const char* id;
    std::string text;
    I8 count;
    std::string name;
    I4 nref;
    I8 line;
  };
  const Case cases[] = {
      {"a node's line doubled", ident + node + node + end, 1, "GNODE   ", 1, 3},
      {"IDENT doubled, then a node", ident + ident + node + node + end, 2, "IDENT   ", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    dhs_test::Listing listing;
    const std::string path = listing.path() + "/in.vif";
    keldar_test::write_file(path, c.text);
    EXPECT_EQ(copy_into_results(listing, path, false), kEndOfFile);
    const NotCopied& n = not_copied();
    EXPECT_EQ(n.count, c.count);
    EXPECT_EQ(n.name, c.name);
    EXPECT_EQ(n.NREF, c.nref);
    EXPECT_EQ(n.line, c.line);
    EXPECT_TRUE(n.formatted);
    EXPECT_TRUE(n.file.ends_with("/in.vif")) << n.file;
  }
}

// Interface files copied into a results file: a reference or a table size from the file sizes a table,
// so none may need more entries than the file could fill (8 per byte, at least 2^25); beyond that the copy
// stops with -7335 before the table is made.
TEST(DamagedInput, SizesFromAnInterfaceFile) {
  const std::string end = line("IEND", {"0.00"});
  const std::string good = "1.00000000E+00";
  struct Case {
    const char* id;
    std::string text;
    I4 want;
  };
  const Case cases[] = {
      {"a reference of 1000", line("GCOORD", {"1.0E+03", good, good, good}) + end, kEndOfFile},
      {"a reference of 0", line("GCOORD", {"0.0", good, good, good}) + end, -kReferenceNotPositive},
      {"a reference of 1e8", line("GCOORD", {"1.0E+08", good, good, good}) + end, -kReferenceTooLarge},
      {"a reference of 2e9", line("GCOORD", {"2.0E+09", good, good, good}) + end, -kReferenceTooLarge},
      {"two references of 1e5",
       line("BNDISPL", {"1.0E+05", "7.0", "0.0", "0.0"}) + line("", {"1.0E+05", "0.0", "0.0", "0.0"}) + end,
       -kReferenceTooLarge},
      {"a definition of 2e8", line("MYDATA", {"-2.0", "2.0E+08", "0.0", "0.0"}) + end, -kReferenceTooLarge},
      {"an unknown group's reference of 1e8", line("MYGROUP", {"4.0", "1.0E+08", good, good}) + end,
       -kReferenceTooLarge},
      {"a definition of 1000", line("MYDATA", {"-2.0", "1.0E+03", "0.0", "0.0"}) + end, kEndOfFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    dhs_test::Listing listing;
    start_dhs();
    std::string status = "NEW     ";
    OPEN73(3, listing.path() + "/", "copy", ".vin", status);
    const std::string path = listing.path() + "/in.vif";
    keldar_test::write_file(path, c.text);
    open_unit(path, 32, false, false);
    I4 in = 32, out = 3, ierr = 0;
    SRES73(in, "FORMATTED", out, "TREMAL", 0, ierr);
    MRES73(0, ierr);
    EXPECT_EQ(ierr, c.want);
    platform::recio::close(32);
    CLOS73(0, ierr);
    EXPECT_LT(std::filesystem::file_size(listing.path() + "/copy.vin"), 10000000u);
  }
}

// Random interface files copied into a results file: the copy ends as the records' references tell. A
// record whose references need more table entries than the input could fill (2^25 for a small file) gives
// -7335 with the group named, one with a reference below 1 -7336, a damaged line -7326 (a line group never
// delivered when the next record's first line is the damaged one); a second record of one identification
// is left out and counted; a copy without any of these ends with the file's end mark (7301). Reference
// words range from those that fit to those far beyond the limit, with zero, negative and fractional ones.
TEST(DamagedInput, ReferencesBeyondWhatTheFileCanHoldEndTheCopy) {
  // Line groups of one and two references whose ends the next name gives, and counted records.
  const char* groups[] = {"GELTH", "BEDRAG1", "BNTEMP", "BEMASS1", "RVNODDIS", "MYDATA"};
  const char* words[] = {"1.0", "2.0", "3.0", "17.0", "40.0", "6.0E+03", "1.0E+08", "3.0E+09", "0.0", "-5.0",
                         "0.4", "2.5", "1.5E+01"};
  // A record as the copy's get delivers it: its group, its words (word 1 its length), whether it is a line
  // group, and whether its first line is damaged.
  struct Rec {
    std::string group;
    std::vector<double> w;
    bool line_group = false, damaged = false;
  };
  std::mt19937 gen(7);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(gen); };
  std::array<int, 4> seen{};  // files ending in 7301, -7326, -7335, -7336
  for (int file = 0; file < 16; ++file) {
    std::string text;
    std::vector<Rec> recs;
    for (int r = 0; r < 30; ++r) {
      const int n = 5 + 4 * static_cast<int>(pick(3));  // 5, 9 or 13 words
      // Every fourth file takes its words from those that fit, without damaged lines.
      const bool sound = file % 4 == 0;
      auto word = [&] { return std::string(words[pick(sound ? 5 : std::size(words))]); };
      Rec rec{groups[pick(std::size(groups))], {}};
      rec.line_group = rec.group != "RVNODDIS" && rec.group != "MYDATA";
      std::vector<std::string> values{std::to_string(n) + ".0", word(), word(), word()};
      text += line(rec.group, values);
      for (int k = 5; k <= n; k += 4) {
        // A counted record's last line holds its count's words alone, a line group's four.
        std::vector<std::string> more{word(), word(), word(), word()};
        if (!rec.line_group) more.resize(static_cast<std::size_t>(std::min(4, n - k + 1)));
        text += line("", more);
        values.insert(values.end(), more.begin(), more.end());
      }
      // A line group's words 2.. are its values, a counted record's words 1..n.
      if (rec.line_group) rec.w.push_back(static_cast<double>(values.size() + 1));
      for (const std::string& v : values)
        if (rec.line_group || static_cast<int>(rec.w.size()) < n) rec.w.push_back(std::stod(v));
      recs.push_back(rec);
      if (!sound && (pick(40) == 0 || (file % 4 == 1 && r == 0))) {
        text += line("BEDRAG1", {"5.0", "1.0X+00", "1.0", "1.0"});
        recs.push_back({"BEDRAG1", {}, true, true});
      }
      if (!sound && pick(40) == 0) {
        text += "BEDRAG1 5.0\n";
        recs.push_back({"BEDRAG1", {5, 5, 0, 0, 0}, true, false});
      }
    }
    text += line("IEND", {"0.00"});
    // The outcome the records give.
    I4 want = kEndOfFile;
    std::string beyond;
    std::map<std::string, int> dropped;
    std::pair<std::string, I8> first_dropped{std::string(8, ' '), 0};  // its group and first reference
    std::set<std::pair<std::string, std::array<I8, 2>>> taken;
    for (std::size_t i = 0; i < recs.size() && want == kEndOfFile; ++i) {
      const Rec& rec = recs[i];
      if (rec.damaged || (rec.line_group && i + 1 < recs.size() && recs[i + 1].damaged)) {
        want = -kFormattedRead;
        break;
      }
      auto word = [&](std::size_t k) { return k <= rec.w.size() ? detail::nearest(std::clamp(rec.w[k - 1], -2.0e9, 2.0e9)) : 0; };
      const bool two = rec.group == "BNTEMP";
      const std::array<I8, 2> refs{word(rec.group == "BEDRAG1" || rec.group == "BEMASS1" ? 3 : 2), two ? word(6) : 1};
      if (std::max<I8>(refs[0], 1) * std::max<I8>(refs[1], 1) > (I8{1} << 25)) {
        want = -kReferenceTooLarge;
        beyond = rec.group;
      } else if (refs[0] < 1 || refs[1] < 1) {
        want = -kReferenceNotPositive;
      } else if (!two && !taken.insert({rec.group, refs}).second) {
        if (dropped.empty()) first_dropped = {runenv::fit(rec.group, 8), refs[0]};
        ++dropped[runenv::fit(rec.group, 8)];
      }
    }
    SCOPED_TRACE(file);
    dhs_test::Listing listing;
    ifrecords_test::start_records({.scratch_arrays = true});
    std::string status = "NEW     ";
    OPEN73(3, listing.path() + "/", "copy", ".vin", status);
    const std::string path = listing.path() + "/in.vif";
    keldar_test::write_file(path, text);
    open_unit(path, 32, false, false);
    I4 in = 32, out = 3, ierr = 0;
    SRES73(in, "FORMATTED", out, "TREMAL", 0, ierr);
    not_copied() = {};
    MRES73(0, ierr);
    platform::recio::close(32);
    I4 closed = 0;
    CLOS73(0, closed);
    EXPECT_EQ(ierr, want);
    EXPECT_EQ(closed, 0);
    const std::vector<std::string> l = listing.lines();
    const bool reported = std::any_of(l.begin(), l.end(), [&](const std::string& x) {
      return x.starts_with("     Maximum reference value exceeded. IDGR: " + runenv::fit(beyond, 8));
    });
    EXPECT_EQ(reported, want == -kReferenceTooLarge);
    // ... naming the record's line in its file.
    const std::string where = std::string(runenv::trimmed(beyond)) + " at line ";
    EXPECT_EQ(std::any_of(l.begin(), l.end(),
                          [&](const std::string& x) { return x.starts_with("     " + where) && x.ends_with("in.vif"); }),
              want == -kReferenceTooLarge);
    std::vector<std::string> warnings, expected;
    for (const std::string& x : l)
      if (x.starts_with("     WARNING MRES73:")) warnings.push_back(x);
    for (const auto& [name, n] : dropped)
      expected.push_back("     WARNING MRES73: " + platform::edit::fmt_i(n, 8) + " records of " + name +
                         " not copied (same identification).");
    EXPECT_EQ(warnings, expected);
    // The caller learns how many were left out and which came first.
    int left_out = 0;
    for (const auto& [name, n] : dropped) left_out += n;
    EXPECT_EQ(not_copied().count, left_out);
    EXPECT_EQ(not_copied().name, first_dropped.first);
    EXPECT_EQ(not_copied().IREF[0], first_dropped.second);
    seen[want == kEndOfFile ? 0 : want == -kFormattedRead ? 1 : want == -kReferenceTooLarge ? 2 : 3] += 1;
  }
  for (const int n : seen) EXPECT_GT(n, 0) << seen[0] << " " << seen[1] << " " << seen[2] << " " << seen[3];  // every outcome met
}

// A results file with one type-5 chain of three records (BNDISPL, references (1, 1)), read and written.
struct Chain {
  std::array<I8, 3> at{};  // the records' positions in chain order
  I8 L = 1;                // 4-byte units of a link

  Chain(const std::string& dir) {
    start_dhs();
    std::string status = "NEW     ";
    OPEN73(3, dir + "/", "chain", ".vin", status);
    I4 in = 3, out = 3, ierr = 0;
    SRES73(in, "TREMAL", out, "TREMAL", 0, ierr);
    const std::array<I4, 3> dims{1, 1, 0};
    PTAB73("BNDISPL", dims, 52, ierr);
    for (int n = 0; n < 3; ++n) {
      const F rec{7, 1, 0, float(n), 0, 1, 0};
      I4 maxw = 7;
      PRES73("BNDISPL", 7, rec, maxw, ierr);
      EXPECT_EQ(ierr, 0);
    }
    L = dhs::MDIP02(3);
    at[0] = ifrecords_test::first_table_entry("BNDISPL");
    for (int k = 1; k < 3; ++k) at[static_cast<std::size_t>(k)] = link(at[static_cast<std::size_t>(k - 1)]);
  }
  I8 link(I8 record) const {
    std::array<std::int32_t, 2> w{};
    I8 p = record - L;
    dhs::MARS02(3, p, L, std::span<std::int32_t>(w.data(), static_cast<std::size_t>(L)));
    I8 v = 0;
    if (L == 2) std::memcpy(&v, w.data(), 8);
    else v = w[0];
    return v;
  }
  void set_link(I8 record, I8 to) const {
    std::array<std::int32_t, 2> w{};
    if (L == 2) std::memcpy(w.data(), &to, 8);
    else w[0] = static_cast<std::int32_t>(to);
    I8 p = record - L;
    dhs::MAWS02(3, p, L, std::span<const std::int32_t>(w.data(), static_cast<std::size_t>(L)));
  }
};

TEST(DamagedInput, ChainsThatComeBack) {
  struct Case {
    const char* id;
    int from, to;  // the link of record FROM points back to record TO
  };
  const Case cases[] = {{"a cycle of length 1", 0, 0}, {"a cycle of length 3", 2, 0}, {"a cycle of length 2 behind", 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    dhs_test::Listing listing;
    Chain chain(listing.path());
    ASSERT_GT(chain.at[2], 0);
    ASSERT_EQ(chain.link(chain.at[2]), 0);  // a sound chain ends
    chain.set_link(chain.at[static_cast<std::size_t>(c.from)], chain.at[static_cast<std::size_t>(c.to)]);
    I4 ierr = 0, nrec = 0, nref = 0, nwr = 0;
    std::array<I4, 3> ranges{};
    GNRC73("BNDISPL", nrec, ranges, nref, ierr);
    EXPECT_EQ(ierr, -kRecordDestroyed);
    SFIR73("BNDISPL", 1, ierr);
    F rec(10);
    I4 maxw = 10;
    GREC73("BNDISPL", nwr, rec, maxw, ierr);
    EXPECT_EQ(ierr, -kRecordDestroyed);
    const std::array<I4, 3> ref{1, 1, 0};
    GRES73("BNDISPL", nwr, ref, 2, rec, 10, ierr);
    EXPECT_EQ(ierr, -kRecordDestroyed);
    const F more{7, 1, 0, 9, 0, 1, 0};
    maxw = 7;
    PRES73("BNDISPL", 7, more, maxw, ierr);
    EXPECT_EQ(ierr, -kRecordDestroyed);
    DREC73("BNDISPL", nwr, ref, 2, ierr);
    EXPECT_EQ(ierr, -kRecordDestroyed);
    EXPECT_EQ(chain.link(chain.at[static_cast<std::size_t>(c.from)]), chain.at[static_cast<std::size_t>(c.to)]);
    dhs::dhscom().IERR = 0;
  }
}

// Stored group headers whose type code or extents no sound file holds: the group is left out (-7337),
// the others are restored.
TEST(DamagedInput, StoredHeaders) {
  struct Case {
    const char* id;
    int word;  // unit of the GNODE header from its start: 4 type code, 6 used extent, 7 allocated extent
    std::vector<std::int64_t> values;
    I4 want;
  };
  const Case cases[] = {
      {"sound", 4, {31}, 0},
      {"four references", 4, {34}, -kTableCorrupted},
      {"nine references", 4, {39}, -kTableCorrupted},
      {"a group type beyond 5", 4, {61}, -kTableCorrupted},
      {"a reference of 2e9", 6, {2000000000, 2000000000}, -kTableCorrupted},
      {"a table of 1e8 beyond the file", 6, {100000000, 100000000}, -kTableCorrupted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    dhs_test::Listing listing;
    start_dhs();
    std::string status = "NEW     ";
    OPEN73(3, listing.path() + "/", "heads", ".vin", status);
    I4 ierr = 0, maxw = 5;
    PRES73("GNODE", 5, F{5, 10, 1, 0, 0}, maxw, ierr);
    maxw = 5;
    PRES73("GCOORD", 5, F{5, 1, 1.5f, 2.5f, 3.5f}, maxw, ierr);
    I8 ind = 0;
    I4 nref = 0, gt = 0;
    FGRO73("GNODE", ind, nref, gt, ierr);
    PSEL73(1, ierr);
    ASSERT_EQ(ierr, 0);
    I8 p = rdir73().at(ind, IPHED) + c.word;
    dhs::MAWI02(3, p, static_cast<std::int64_t>(c.values.size()), c.values);
    RSEL73(ierr);
    CLOS73(0, ierr);
    status = "OLD     ";
    OPEN73(3, listing.path() + "/", "heads", ".vin", status);
    I4 ref = 1;
    CSEL73(ref, ierr);
    EXPECT_EQ(ierr, c.want);
    I4 nwr = 0;
    F rec(10);
    const std::array<I4, 3> one{1, 0, 0};
    GRES73("GCOORD", nwr, one, 1, rec, 10, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(rec[3], 2.5f);
    GRES73("GNODE", nwr, one, 1, rec, 10, ierr);
    EXPECT_EQ(ierr, c.want == 0 ? 0 : kNoTable);
    CLOS73(0, ierr);
  }
}

}  // namespace

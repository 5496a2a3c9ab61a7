// The whole-file copy of damaged interface files: it stops where a line or an unformatted record
// contradicts the layout, naming the record and the line for its caller, also for a counted record whose
// file ends early; records of one identification are left out and named with their line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/damaged_input.hpp"
#include "ifrecords/ifrecords.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"

namespace {

using namespace damaged_input_test;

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
  // The text of a tab in the name field of line AT, at column COLUMN.
  const auto tab_at = [](int at, int column) {
    return "line " + std::to_string(at) + " holds a tab at column " + std::to_string(column) +
           ", in its name field: a tab moves the numbers after it out of their columns; write blanks in its place.";
  };
  // A counted record of 1204 words whose line 290, which the partial get takes on, begins with a tab for its
  // blanks; a BNBCD of 1100 DOFs likewise at its last line (276).
  std::string cut_with_tab = line("MYDATA", {"1.204E+03", one, one, one});
  for (int k = 2; k <= 301; ++k)
    cut_with_tab += k == 290 ? line("", {one, one, one, one}).replace(0, 8, "\t") : line("", {one, one, one, one});
  // The same record whose line 290 holds NULs of padding for its third number.
  std::string cut_with_nuls = line("MYDATA", {"1.204E+03", one, one, one});
  for (int k = 2; k <= 301; ++k)
    cut_with_nuls += line("", {one, one, k == 290 ? std::string(16, '\0') : one, one});
  std::string bnbcd_with_tab = long_bnbcd(0, {"2.0", "2.0"});
  bnbcd_with_tab.replace(bnbcd_with_tab.rfind("\n        ") + 1, 8, "\t");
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
      // A tab in a name field (columns 1-8), an editor's for blanks or a name padded with one, moves every
      // number after it out of its field: the line stops there, the tab named, on a first line (its record
      // the name before the tab), a continuation line of a counted record or a line group, also one the
      // partial get takes on, and a name line of a name-and-text record; where once the name read with the
      // tab stopped at its count, or the line began a record.
      {"a name padded with a tab",
       "IDENT\t  1.00000000E+00  1.00000000E+00  0.00000000E+00  0.00000000E+00\n" + end, D::kTabInName,
       "IDENT   ", 1, 1, blank, "     IDENT at line 1: " + tab_at(1, 6)},
      // A byte that no line of text holds, where a name stands, is named for what it is: an editor's
      // byte-order mark, a page break, an old end-of-file mark, a padded file's NULs; where once the line
      // read as a record of another name, or of no name. A NUL after a name is the name's padding.
      {"a byte-order mark before the first name",
       "\xEF\xBB\xBF" + line("IDENT", {one, one, "0.0", "0.0"}) + end, D::kStrayByte, blank, 0, 1, blank,
       "     Line 1 holds a UTF-8 byte-order mark (EF BB BF) at column 1: no line of the file holds it; remove it."},
      {"a form feed between records", line("GNODE", {one, one, "6.0", one}) + "\f\n" + line("GNODE", {"2.0", "2.0", "6.0", one}) + end,
       D::kStrayByte, "GNODE   ", 1, 2, blank,
       "     GNODE at line 1: line 2 holds a form feed (0C, a page break) at column 1: no line of the file holds it; "
       "remove it."},
      {"a ^Z after the end mark", line("GNODE", {one, one, "6.0", one}) + end + "\x1A", D::kStrayByte, "IEND    ", 2, 3,
       blank,
       "     IEND at line 2: line 3 holds a ^Z (1A, an end-of-file mark) at column 1: no line of the file holds it; "
       "remove it."},
      {"NULs after the end mark", line("GNODE", {one, one, "6.0", one}) + end + std::string(100, '\0'), D::kStrayByte,
       "IEND    ", 2, 3, blank,
       "     IEND at line 2: line 3 holds a NUL (00, padding) at column 1: no line of the file holds it; remove it."},
      // So is one in a number's field, which would not show in the field's text, where once the word was named
      // a number that is not one, its text the byte or nothing.
      {"NULs padding a number", line("GCOORD", {one, one, one, std::string(16, '\0')}) + end, D::kStrayByte, "GCOORD  ",
       1, 1, blank,
       "     GCOORD at line 1: line 1 holds a NUL (00, padding) at column 57: no line of the file holds it; remove it."},
      {"a ^Z ending a continuation line's number",
       line("MYDATA", {"8.0", one, one, one}) + line("", {one, "1.0000000E+0\x1A", one, one}) + end, D::kStrayByte,
       "MYDATA  ", 1, 2, blank,
       "     MYDATA at line 1: line 2 holds a ^Z (1A, an end-of-file mark) at column 40: no line of the file holds it; "
       "remove it."},
      {"NULs in a number of a cut record's line taken on by the partial get", cut_with_nuls + end, D::kStrayByte,
       "MYDATA  ", 1, 290, blank,
       "     MYDATA at line 1: line 290 holds a NUL (00, padding) at column 41: no line of the file holds it; remove it."},
      {"a name padded with NULs", std::string("GNODE\0\0\0", 8) + line("", {one, one, "6.0", one}).substr(8) + end, D::kNone,
       blank, 0, 0, blank, ""},
      {"a name padded with a tab in the field's last column",
       "IDENT  \t" + line("", {one, one, "0.0", "0.0"}).substr(8) + end, D::kTabInName, "IDENT   ", 1, 1, blank,
       "     IDENT at line 1: " + tab_at(1, 8)},
      {"a counted record's line whose blanks became a tab",
       line("MYDATA", {"6.0", one, one, one}) + "\t  1.00000000E+00  1.00000000E+00\n" + end, D::kTabInName,
       "MYDATA  ", 1, 2, blank, "     MYDATA at line 1: " + tab_at(2, 1)},
      {"a line group's line whose blanks became a tab",
       line("GELMNT1", {"1.0E+03", one, "2.1E+01", "0.0"}) + "\t  1.00000000E+00  2.00000000E+00\n" + end,
       D::kTabInName, "GELMNT1 ", 1, 2, blank, "     GELMNT1 at line 1: " + tab_at(2, 1)},
      {"the next record's name padded with a tab", line("MISOSEL", {one, "2.1E+11", "0.3", one}) + "GNODE \t" +
       line("", {one, one, "6.0", one}).substr(8) + end, D::kTabInName, "GNODE   ", 2, 2, blank,
       "     GNODE at line 2: " + tab_at(2, 7)},
      {"a name line of a name-and-text record", line("TDLOAD", {"4.0", one, "1.08E+02", "0.0"}) + "\tLC1\n" + end,
       D::kTabInName, "TDLOAD  ", 1, 2, blank, "     TDLOAD at line 1: " + tab_at(2, 1)},
      {"a cut record's line taken on by the partial get", cut_with_tab + end, D::kTabInName, "MYDATA  ", 1, 290,
       blank, "     MYDATA at line 1: " + tab_at(290, 1)},
      {"a cut model record's line taken on by the partial get", bnbcd_with_tab + end, D::kTabInName, "BNBCD   ", 1,
       276, blank, "     BNBCD at line 1: " + tab_at(276, 1)},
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
      // An IEND of another word 1 is a record of the words its one line holds: a larger word 1 stops the get,
      // any other the copy, where once the copy stopped with -7304 naming no line, or took IEND in as a record.
      {"an IEND of a word 1 beyond its line's words",
       line("GNODE", {one, one, "6.0", "1.23456E+05"}) + line("IEND", {"1.02E+04", one}), D::kEndMarkWord, "IEND    ",
       2, 2, blank,
       "     IEND at line 2: its word 1 is 1.02E+04, no end mark's value: 0, 2 or 4 ends the file's data, 1 a "
       "superelement's."},
      {"an IEND of word 1 3", line("GNODE", {one, one, "6.0", "1.23456E+05"}) + line("IEND", {"3.00"}) + end,
       D::kEndMarkWord, "IEND    ", 2, 2, blank,
       "     IEND at line 2: its word 1 is 3.00, no end mark's value: 0, 2 or 4 ends the file's data, 1 a "
       "superelement's."},
      // A table line's words are a type code and table sizes: others would make a table no file can hold.
      {"a table line of no type code", line("RVNODDIS", {"-4.0", "1.0E+03", "2.0", "2.7E+01"}) + end, D::kTableLine,
       "RVNODDIS", 1, 1, blank, "     RVNODDIS at line 1: word 2 of its table line, 1000, is not a type code of a data group."},
      {"a table line of a size below 0", line("MYDATA", {"-2.0", "-5.0", "0.0", "0.0"}) + end, D::kTableLine,
       "MYDATA  ", 1, 1, blank, "     MYDATA at line 1: word 2 of its table line, -5, is a table size below 0."},
  };
  for (const LayoutCase& c : cases) expect_copy_of_lines(c);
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
    std::vector<std::string> lines;
    const I4 ierr = copy_of_records(k.records, lines);
    expect_noted(k.c, ierr, lines, false);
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

}  // namespace

// Numbers of an interface file that no record can take as values: a value that is not finite (NaN, Inf,
// Infinity, as a diverged analysis writes them, or their bit patterns in an unformatted file), and a counted
// record's count of its items that leaves words other than 0 after the words it gives (RDRESCMB's basic cases,
// HIERARCH's children, the component codes of RDNODRES and RDELNFOR). The copy stops naming the record, its
// line and the word, as it stops on 1.0E+39; where once the value went into the results file, or the items
// after the count were dropped without a word.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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

TEST(DamagedNumbers, TheCopyStopsAtAValueThatIsNotFiniteOrAWordItsCountLeaves) {
  using D = DamagedInput;
  const std::string end = line("IEND", {"0.00"});
  const std::string one = "1.00000000E+00", blank(8, ' ');
  const std::string wide24 = line("FORMAT24", {"2.00", "24.16"});
  // A combination of 400 basic cases (1204 words), longer than the copy's array of 1028: the partial get
  // reads words 1029 on. Its count (word 4) COUNT; the last line (301) holds LAST.
  const auto long_combination = [&](const std::string& count, const std::vector<std::string>& last) {
    std::string t = line("RDRESCMB", {"1.204E+03", "5.0", "0.0", count});
    for (int k = 2; k < 301; ++k) t += line("", {one, "0.5", "0.0", one});
    return t + line("", last);
  };
  const std::string out_of_range = " is a number out of range, ";
  const LayoutCase cases[] = {
      // Not finite: as the run time reads these words, in any case, with a sign or a NaN's tail.
      {"NaN on a first line", line("GCOORD", {one, "NaN", one, one}) + end, D::kBadNumber, "GCOORD  ", 1, 1, blank,
       "     GCOORD at line 1: word 3" + out_of_range + "NaN."},
      {"Infinity on a counted record's line", line("RVNODDIS", {"11.0", one, one, one}) + line("", {"0.0", "Infinity", one, one}) +
           line("", {one, one, one}) + end,
       D::kBadNumber, "RVNODDIS", 1, 2, blank, "     RVNODDIS at line 1: word 6 on line 2" + out_of_range + "Infinity."},
      {"-inf on a line group's line", line("BNDISPL", {one, one, "0.0", "0.0"}) + line("", {one, "6.0", "-inf", one}) + end,
       D::kBadNumber, "BNDISPL ", 1, 2, blank, "     BNDISPL at line 1: word 8 on line 2" + out_of_range + "-inf."},
      {"a NaN with its tail in a counted record's last word",
       line("MYDATA", {"5.0", one, one, one}) + line("", {"nan(0x1)"}) + end, D::kBadNumber, "MYDATA  ", 1, 2, blank,
       "     MYDATA at line 1: word 5 on line 2" + out_of_range + "nan(0x1)."},
      {"INF in the E24.16 form", wide24 + line24("MYDATA", {"6.0", one, "INF", one}) + line24("", {one, one}) + end,
       D::kBadNumber, "MYDATA  ", 2, 2, blank, "     MYDATA at line 2: word 3" + out_of_range + "INF."},
      {"a fix code NaN", line("BNBCD", {one, "6.0", "2.0", "NaN"}) + line("", {"2.0", "2.0", "2.0", "2.0"}) + end,
       D::kBadNumber, "BNBCD   ", 1, 1, blank, "     BNBCD at line 1: word 5" + out_of_range + "NaN."},
      {"finite values beside words that name a number", line("MYDATA", {"4.0", one, "3.4E+38", "-1.0E-38"}) + end,
       D::kNone, blank, 0, 0, blank, ""},
      // A count of items below the items a record holds: the words after those it gives are not 0.
      {"a combination's count one short", line("RDRESCMB", {"10.0", "3.0", "0.0", one}) +
           line("", {one, "1.5", "0.0", "2.0"}) + line("", {"-0.5", "0.0"}) + end,
       D::kCountLeavesWords, "RDRESCMB", 1, 2, blank,
       "     RDRESCMB at line 1: its count (word 4: 1) gives it 7 words where its word 1 gives 10: word 8, number 4 "
       "of line 2, is 2.0, not 0."},
      {"a combination's case after its count on a line of its own",
       line("RDRESCMB", {"13.0", "3.0", "0.0", "2.0"}) + line("", {one, "1.5", "0.0", "2.0"}) +
           line("", {"-0.5", "0.0", "0.0", "0.0"}) + line("", {"4.0"}) + end,
       D::kCountLeavesWords, "RDRESCMB", 1, 4, blank,
       "     RDRESCMB at line 1: its count (word 4: 2) gives it 10 words where its word 1 gives 13: word 13, number 1 "
       "of line 4, is 4.0, not 0."},
      {"a child after the count of children", line("HIERARCH", {"10.0", one, one, one}) + line("", {"2.0", one, one, one}) +
           line("", {"2.0", "3.0"}) + end,
       D::kCountLeavesWords, "HIERARCH", 1, 3, blank,
       "     HIERARCH at line 1: its count (word 8: 1) gives it 9 words where its word 1 gives 10: word 10, number 2 "
       "of line 3, is 3.0, not 0."},
      {"a component code on the first line after a count of none", line("RDNODRES", {"4.0", one, "0.0", one}) + end,
       D::kCountLeavesWords, "RDNODRES", 1, 1, blank,
       "     RDNODRES at line 1: its count (word 3: 0) gives it 3 words where its word 1 gives 4: word 4, number 4 "
       "of line 1, is 1.00000000E+00, not 0."},
      {"a component code after the count in the E24.16 form",
       wide24 + line24("RDELNFOR", {"9.0", one, "5.0", one}) + line24("", {"2.0", "3.0", "4.0", "5.0"}) + line24("", {"6.0"}) +
           end,
       D::kCountLeavesWords, "RDELNFOR", 2, 4, blank,
       "     RDELNFOR at line 2: its count (word 3: 5) gives it 8 words where its word 1 gives 9: word 9, number 1 of "
       "line 4, is 6.0, not 0."},
      {"a case after the count where the partial get reads", long_combination("3.99E+02", {one, "0.5", "0.0", one}) + end,
       D::kCountLeavesWords, "RDRESCMB", 1, 301, blank,
       "     RDRESCMB at line 1: its count (word 4: 399) gives it 1201 words where its word 1 gives 1204: word 1202, "
       "number 2 of line 301, is 0.5, not 0."},
      // Zeros after the words a count gives are padding; so is a count that leaves none.
      {"counts whose records end in zeros",
       line("RDRESCMB", {"13.0", "3.0", "0.0", one}) + line("", {one, "1.5", "0.0", "0.0"}) + line("", {"0.0", "0.0", "0.0", "0.0"}) +
           line("", {"0.0"}) + line("HIERARCH", {"9.0", one, one, one}) + line("", {"2.0", one, one, one}) + line("", {"2.0"}) +
           line("RDNODRES", {"9.0", one, "6.0", one}) + line("", {"2.0", "3.0", "4.0", "5.0"}) + line("", {"6.0"}) +
           long_combination("4.0E+02", {one, "0.5", "0.0", one}) + end,
       D::kNone, blank, 0, 0, blank, ""},
  };
  for (const LayoutCase& c : cases) expect_copy_of_lines(c);
}

// The same in unformatted files: the bit patterns of NaN and of an infinity in a value of 4 or 8 bytes, and a
// count of items whose record goes on in the line-group form (record size 0) or in records of the record size.
TEST(DamagedNumbers, TheUnformattedCopyStopsAtABitPatternThatIsNotFiniteOrAWordItsCountLeaves) {
  using D = DamagedInput;
  using R = std::vector<std::vector<std::byte>>;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const auto head = [](const char* n, std::vector<float> v) { return record(runenv::fit(n, 8), v); };
  const auto wide = [](const char* n, std::vector<double> v) {
    std::vector<std::byte> b(8 + 8 * v.size());
    std::memcpy(b.data(), runenv::fit(n, 8).data(), 8);
    std::memcpy(b.data() + 8, v.data(), 8 * v.size());
    return b;
  };
  const std::vector<std::byte> end = head("IEND", {0, 0, 0, 0});
  const std::string blank(8, ' ');
  // A counted record of 1204 words in the line-group form, longer than the copy's array: the partial get reads
  // record 292 (words 1161 to 1164), which holds NaN in its second value.
  R cut{head("IRECSIZE", {2, 0, 0, 0}), head("MYDATA", {1204, 1, 1, 1})};
  for (int k = 1; k <= 300; ++k) cut.push_back(head("", {1, k == 290 ? nan : 1, 1, 1}));
  cut.push_back(end);
  const std::string out_of_range = " is a number out of range, ";
  struct Case {
    LayoutCase c;
    R records;
  };
  // The word that holds it is named with its bit pattern, where once the copy named neither.
  const Case cases[] = {
      {{"NaN in a first record", "", D::kBadNumber, "GCOORD  ", 1, 1, blank,
        "     GCOORD at record 1: word 3" + out_of_range + "NaN (bit pattern 7FC00000)."},
       {head("GCOORD", {1, nan, 2, 3}), end}},
      {{"an infinity in a counted record's values", "", D::kBadNumber, "MYDATA  ", 1, 2, blank,
        "     MYDATA at record 1: word 6 on record 2" + out_of_range + "-Infinity (bit pattern FF800000)."},
       {head("MYDATA", {6, 1, 2, 3}), record("", {4, -inf}), end}},
      {{"NaN in 8 bytes", "", D::kBadNumber, "GCOORD  ", 2, 2, blank,
        "     GCOORD at record 2: word 4" + out_of_range + "NaN (bit pattern 7FF8000000000000)."},
       {head("FORMAT24", {2, 24.16f, 0, 0}), wide("GCOORD", {1, 2, std::nan(""), 3}), end}},
      {{"NaN in a cut record's part the partial get reads", "", D::kBadNumber, "MYDATA  ", 2, 292, blank,
        "     MYDATA at record 2: word 1162 on record 292" + out_of_range + "NaN (bit pattern 7FC00000)."},
       cut},
      {{"a child after the count in the line-group form", "", D::kCountLeavesWords, "HIERARCH", 2, 4, blank,
        "     HIERARCH at record 2: its count (word 8: 0) gives it 8 words where its word 1 gives 9: word 9, number 1 of "
        "record 4, is 2.00000000E+00, not 0."},
       {head("IRECSIZE", {2, 0, 0, 0}), head("HIERARCH", {9, 1, 1, 2}), head("", {1, 1, 1, 0}), head("", {2, 0, 0, 0}), end}},
      {{"a case after the count in a record of the record size", "", D::kCountLeavesWords, "RDRESCMB", 1, 2, blank,
        "     RDRESCMB at record 1: its count (word 4: 1) gives it 7 words where its word 1 gives 10: word 8, number 4 "
        "of record 2, is 2.00000000E+00, not 0."},
       {head("RDRESCMB", {10, 3, 0, 1}), record("", {1, 1.5f, 0, 2, -0.5f, 0}), end}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.c.id);
    std::vector<std::string> lines;
    const I4 ierr = copy_of_records(k.records, lines);
    expect_noted(k.c, ierr, lines, false);
    // A value the run time cannot take stops the copy as 1.0E+39 read into 4 bytes does.
    if (k.c.fault == D::kBadNumber) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), "     Overflow or Underflow occurred when reading"), lines.end());
    }
  }
}

}  // namespace

// The examples with a character that their files' lines do not hold: a tab in KELDAR.INP, whose words only
// blanks separate, and a UTF-8 byte-order mark, a ^Z, a form feed or NUL padding in KELDAR.INP or a model
// file. The run stops naming what the character is, its line and its column, where it once named a word
// that was no number, a keyword it did not know, or a record of a name no file holds; a tab in a comment
// stays a comment's character.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/test_support.hpp"
#include "e2e/programs.hpp"
#include "fem_records.hpp"

using keldar_test::TempDir;

namespace {

struct Row {
  const char* id;
  const char* example;    // examples/input (DISPLAS) or examples/forces (FORCES)
  void (*change)();       // the change of the example's files
  std::string converter;  // vif2vin's line on standard error (empty: it succeeds)
  std::string stop;       // keldar's listing from the message naming the character
};
void PrintTo(const Row& r, std::ostream* os) { *os << r.id; }

/// FILE with TEXT in front of it, or (AT_END) after it.
void with(const std::string& file, const std::string& text, bool at_end = false) {
  const std::string was = keldar_test::read_file(file);
  keldar_test::write_file(file, at_end ? was + text : text + was);
}

/// The stop of KELDAR.INP at its line LINE and column COLUMN: the message's first line WHAT, then the third
/// LAST, and the step's report with CODE.
std::string input_stop(const std::string& what, int line, int column, const std::string& last, const char* code) {
  char b[64];
  std::snprintf(b, sizeof b, "Line: %8d, Column: %8d\n", line, column);
  return "    ** ERROR: Line of KELDAR.INP holds " + what + "\n       File: KELDAR.INP, " + b + "       " + last +
         "\n    ** Error occured during user input               :\n"
         "    ** Routine KDGUIF        , call to               , IERR = " + code + "\n";
}
const std::string kRemove = "No line of text holds it: remove it";

const Row kRows[] = {
    {"tab_after_a_keyword", "input", [] { e2e_test::replace_text("KELDAR.INP", "KDCOOTOL 1", "KDCOOTOL\t1"); }, "",
     input_stop("a tab", 5, 9, "Only blanks separate its words: write blanks in place of the tab", "  -1008")},
    {"tab_after_a_number", "input", [] { e2e_test::replace_text("KELDAR.INP", "KDCOOTOL 1 0.01", "KDCOOTOL 1 0.01\t"); },
     "", input_stop("a tab", 5, 16, "Only blanks separate its words: write blanks in place of the tab", "  -1008")},
    // A line of a tab alone, where once its tab was a keyword no one knew (-1002).
    {"a_line_of_a_tab_alone", "input", [] { with("KELDAR.INP", "\t\n", true); }, "",
     input_stop("a tab", 7, 1, "Only blanks separate its words: write blanks in place of the tab", "  -1008")},
    {"byte_order_mark_in_the_input_file", "input", [] { with("KELDAR.INP", "\xEF\xBB\xBF"); }, "",
     input_stop("a UTF-8 byte-order mark (EF BB BF)", 1, 1, kRemove, "  -1009")},
    {"form_feed_in_the_input_file", "forces", [] { e2e_test::replace_text("KELDAR.INP", "KDTASKSW", "\f\nKDTASKSW"); }, "",
     input_stop("a form feed (0C, a page break)", 3, 1, kRemove, "  -1009")},
    {"end_of_file_mark_in_the_input_file", "input", [] { with("KELDAR.INP", "\x1A", true); }, "",
     input_stop("a ^Z (1A, an end-of-file mark)", 7, 1, kRemove, "  -1009")},
    // Model files: the sub-model's, read by keldar, and the results files, converted by vif2vin.
    {"byte_order_mark_in_the_submodel_file", "input", [] { with("T1.FEM", "\xEF\xBB\xBF"); }, "",
     "    ** ERROR: Submodel file damaged\n"
     "       File: T1.FEM\n"
     "       Line 1 holds a UTF-8 byte-order mark (EF BB BF) at column 1: no line of\n"},
    // In a number's field: the sub-model's first line, once taken for an unformatted file's ("ILLEGAL
    // STRUCTURE FOR UNFORMATTED FILE"), and a line of the results, once a word that was no number, its
    // text the byte or nothing.
    {"end_of_file_mark_in_the_first_number_of_the_submodel", "input",
     [] { e2e_test::replace_text("T1.FEM", "0.00000000E+00\nGNODE", "0.00000000E+0\x1A\nGNODE"); }, "",
     "    ** ERROR: Submodel file damaged\n"
     "       File: T1.FEM\n"
     "       IDENT at line 1: line 1 holds a ^Z (1A, an end-of-file mark) at column\n"},
    {"NUL_padding_in_a_number_of_the_results", "input",
     [] { e2e_test::replace_text("R1.VIF", "5.00000000E+04  0.00000000E+00\n", "5.00000000E+04" + std::string(16, '\0') + "\n"); },
     "vif2vin: the copy of R1.VIF failed: GCOORD at line 31: line 31 holds a NUL (00, padding) at column 57: no line "
     "of the file holds it; remove it; R1.VIN removed\n",
     ""},
    {"end_of_file_mark_after_the_results", "input", [] { with("R1.VIF", "\x1A", true); },
     "vif2vin: the copy of R1.VIF failed: IEND at line 283: line 284 holds a ^Z (1A, an end-of-file mark) at column "
     "1: no line of the file holds it; remove it; R1.VIN removed\n",
     ""},
    {"NUL_padding_after_the_results_FORCES", "forces", [] { with("S1.VIF", std::string(512, '\0'), true); },
     "vif2vin: the copy of S1.VIF failed: IEND at line 732: line 733 holds a NUL (00, padding) at column 1: no "
     "line of the file holds it; remove it; S1.VIN removed\n",
     ""},
};

std::string row_name(const testing::TestParamInfo<Row>& info) { return info.param.id; }

class StrayCharacters : public testing::TestWithParam<Row> {};

TEST_P(StrayCharacters, StopNamingWhatTheCharacterIs) {
  const Row& r = GetParam();
  TempDir dir;
  for (const auto& e : std::filesystem::directory_iterator(e2e::kInput.parent_path() / r.example))
    std::filesystem::copy_file(e.path(), e.path().filename());
  r.change();
  const bool forces = std::string(r.example) == "forces";
  if (!e2e::converted_as(forces ? "S1" : "R1", r.converter)) return;
  e2e::expect_stopped_writing_nothing(forces, r.stop);
}

INSTANTIATE_TEST_SUITE_P(Rows, StrayCharacters, testing::ValuesIn(kRows), row_name);

// A tab inside a comment of KELDAR.INP, and NULs after a record's name in a model file: the run writes the new
// file as without them.
TEST(StrayCharacters, ATabInACommentAndANameNulPaddedRun) {
  TempDir dir;
  for (const auto& e : std::filesystem::directory_iterator(e2e::kInput)) std::filesystem::copy_file(e.path(), e.path().filename());
  ASSERT_TRUE(e2e::converted_as("R1", ""));
  ASSERT_EQ(keldar_test::run_command(e2e::kExe).exit_code, 0);
  const std::string written = keldar_test::read_file("T1.FEM");
  std::filesystem::remove("T1.FEM");
  std::filesystem::rename("T1.FEM.bak", "T1.FEM");
  e2e_test::replace_text("KELDAR.INP", "% The example:", "% The example:\t");
  e2e_test::replace_text("T1.FEM", "GCOORD  ", std::string("GCOORD\0\0", 8));
  ASSERT_EQ(keldar_test::run_command(e2e::kExe).exit_code, 0);
  EXPECT_EQ(keldar_test::read_file("KELDAR.MLG").find("ERROR"), std::string::npos);
  // The new file holds the records as before, its DATE record (the run's date, time and user) aside.
  const auto no_date = [](std::string t) { return t.substr(t.find('\n', t.find("USER:")) + 1); };
  EXPECT_EQ(no_date(keldar_test::read_file("T1.FEM")), no_date(written));
}

}  // namespace

// Numbers read from text and reals written into text.
#include <gtest/gtest.h>

#include <string>

#include "runenv/text.hpp"

namespace {

// Tables of cases drive the routines that turn text into numbers and reals into text, and each
// row's id goes to SCOPED_TRACE so that a failure names its case. The reading tables put a text
// through two routines that must agree, with the status reset to 99 before each call to show that
// it gets set. The writing table starts from a field full of '#', which tells blanked columns from
// untouched ones.
TEST(NumberText, IntegersRead) {
  const struct {
    const char* id;
    // Blanks inside the text are skipped, so " 1 2 " reads as 12. They still count for the length:
    // 98 blanks and a digit are read, 99 and a digit give status 62.
    std::string text;
    // Status 0 is a full read, -2 a fraction dropped toward zero (-12.9 gives -12), -1 a value
    // held at the bound and -3 text without a digit. The lower bound is -2147483647, one above the
    // type's least value. With a positive status the value is 0.
    std::int32_t value, ierr;
  } cases[] = {
      {"whole-real", "12.0", 12, 0},
      {"fraction", "12.5", 12, -2},
      {"negative-fraction", "-12.9", -12, -2},
      {"above-range", "3E10", 2147483647, -1},
      {"below-range", "-3E10", -2147483647, -1},
      {"at-bound", "2147483647", 2147483647, 0},
      {"past-bound", "2147483648", 2147483647, -1},
      {"no-digit", "abc", 0, -3},
      {"blank", "     ", 0, 0},
      {"empty", "", 0, 0},
      {"embedded-blanks", " 1 2 ", 12, 0},
      {"d-exponent", "1D3", 1000, 0},
      {"not-a-number", "12x", 0, 64},
      {"out-of-real-range", "1E999", 0, 981},
      {"too-long-for-the-edit", std::string(99, ' ') + "5", 0, 62},
      {"longest-read", std::string(98, ' ') + "5", 5, 0},
      {"nan-with-a-digit", "NaN(1)", 0, 64},
      {"infinity-with-a-digit", "-Infinity1", 0, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    std::int32_t ierr = 99;
    EXPECT_EQ(runenv::TXRINT(c.text, ierr), c.value);
    EXPECT_EQ(ierr, c.ierr);
    ierr = 99;
    EXPECT_EQ(runenv::TXGINT(c.text, ierr), c.value);
    EXPECT_EQ(ierr, c.ierr);
  }
}

TEST(NumberText, RealsRead) {
  const struct {
    const char* id;
    std::string text;
    // Compared exactly, so "0.1" must give the same float as the literal 0.1f. 1E39 is above the
    // largest float, about 3.4E38, and gives 0 with status 981.
    float value;
    std::int32_t ierr;
  } cases[] = {
      {"decimal", "1.5", 1.5f, 0},
      {"tenth-direct", "0.1", 0.1f, 0},
      {"exponent", "-2.5E-3", -2.5e-3f, 0},
      {"no-point", "25", 25.0f, 0},
      {"blank", "  ", 0.0f, 0},
      {"no-digit", "E", 0.0f, -3},
      {"beyond-float", "1E39", 0.0f, 981},
      {"bad", "1.5.5", 0.0f, 64},
      {"nan-with-a-digit", "NaN(1)", 0.0f, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    std::int32_t ierr = 99;
    EXPECT_EQ(runenv::TXRREA(c.text, ierr), c.value);
    EXPECT_EQ(ierr, c.ierr);
    ierr = 99;
    EXPECT_EQ(runenv::TXGREA(c.text, ierr), c.value);
    EXPECT_EQ(ierr, c.ierr);
  }
  std::int32_t ierr = 99;
  EXPECT_EQ(runenv::TXRDBL("0.1", ierr), 0.1);
  // A double has room for the value that the float routines refuse.
  EXPECT_EQ(runenv::TXRDBL("1E39", ierr), 1e39);
  EXPECT_EQ(ierr, 0);
}

TEST(NumberText, RealsWritten) {
  const struct {
    const char* id;
    float value;
    std::string just, mode;
    std::int32_t ndigit;
    std::size_t field;
    // Columns used for justifying: 1.5 set right with width 6 in a field of 8 ends in column 6,
    // and the last two columns are blanked. For an unknown mode or edit, asterisks fill these
    // columns only and the rest keeps its '#'.
    std::int32_t nwidth;
    std::string want;
    // Left-justified text counts up to its last character; right and centred text count the whole
    // width.
    std::int32_t nlen;
  } cases[] = {
      {"pretty-fraction", 1.5f, "L", "PRETTY", 0, 12, 12, "1.5         ", 3},
      {"pretty-whole", 100.0f, "L", "P", 0, 12, 12, "100.0       ", 5},
      {"pretty-zero", 0.0f, "L", "P", 0, 12, 12, "0.0         ", 3},
      {"pretty-large", 1234567.0f, "L", "P", 0, 12, 12, "1.234567E+06", 12},
      {"pretty-small", 0.05f, "L", "P", 0, 12, 12, "5.0E-02     ", 7},
      {"pretty-negative", -2.5f, "L", "P", 0, 12, 12, "-2.5        ", 4},
      {"pretty-negative-large", -1234567.0f, "L", "P", 0, 24, 24, "-1.234567E+06" + std::string(11, ' '), 13},
      {"pretty-three-digits", 3.14159f, "L", "P", 3, 8, 8, "3.14    ", 4},
      // Digits cut to the field's width still need a column for the point: the edit writes asterisks.
      {"pretty-digits-cut-to-field", 3.14159f, "L", "P", 9, 4, 4, "****", 4},
      {"pretty-small-in-narrow-field", 0.05f, "L", "P", 0, 9, 9, "5.0E-02  ", 7},
      {"pretty-right", 1.5f, "R", "P", 0, 8, 6, "   1.5  ", 6},
      {"pretty-centre", 1.5f, "C", "P", 0, 8, 7, "  1.5   ", 7},
      {"format-f", 2.5f, "L", "(F8.3)", 0, 8, 8, "2.500   ", 5},
      {"format-scaled-e", 12345.0f, "L", "(1PE12.4)", 0, 12, 12, "1.2345E+04  ", 10},
      {"format-scaled-f", 2.5f, "L", "(2PF8.1)", 0, 8, 8, "250.0   ", 5},
      {"format-scale-past-real-range", 2.5f, "L", "(400PF8.2)", 0, 10, 10, "********  ", 8},
      {"format-literal", 2.5f, "L", "(' V=',F6.2)", 0, 10, 10, "V=  2.50  ", 8},
      {"format-right", 2.5f, "R", "(F5.1)", 0, 6, 6, "   2.5", 6},
      {"format-unknown-edit", 2.5f, "L", "(Q5)", 0, 6, 4, "****##", 4},
      {"format-past-work-field", 2.5f, "L", "(F30.2)", 0, 6, 6, "******", 6},
      {"format-without-value-edit", 2.5f, "L", "('x')", 0, 6, 6, "******", 6},
      {"other-mode", 2.5f, "L", "X", 0, 6, 3, "***###", 3},
      {"right-too-narrow", 1234567.0f, "R", "P", 0, 24, 5, "*****" + std::string(19, '#'), 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    std::string text(c.field, '#');
    std::int32_t nlen = -1;
    runenv::TXPREA(c.value, c.just, c.mode, c.ndigit, text, c.nwidth, nlen);
    EXPECT_EQ(text, c.want);
    EXPECT_EQ(nlen, c.nlen);
  }
}

}  // namespace

// Date conversions and day numbers; the day numbers are checked against the civil calendar of the
// standard library.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "runenv/dates.hpp"

namespace {

// DATCNV picks the conversion from the length of the input once it is cut at the first blank after
// the text or at a NUL: 8 characters give the long form, 11 the compact one, 6 the short one with
// a two-digit year, and 9 go back to YYMMDD. A refused input or too small a field is reported just
// by leaving the field as it was. Going from long to compact, a month name it does not match,
// lower case included, becomes 00 and is no refusal.
TEST(DateCalculation, FormConversions) {
  const struct {
    const char* id;
    std::string date;
    std::size_t field;
    std::string want;   // '#' marks an unchanged field
  } cases[] = {
      {"long-from-compact", "20210630", 11, "30-JUN-2021"},
      {"long-field-too-short", "20210630", 10, "##########"},
      {"compact-from-long", "30-JUN-2021", 8, "20210630"},
      {"compact-from-long-field-too-short", "30-JUN-2021", 7, "#######"},
      {"short-from-yymmdd", "210630", 9, "30-JUN-21"},
      {"yymmdd-field-too-short", "210630", 8, "########"},
      {"yymmdd-from-short", "30-JUN-21", 6, "210630"},
      {"blank-first-day-digit", " 5-DEC-1999", 8, "19991205"},
      {"month-not-named", "30-XYZ-2021", 8, "20210030"},
      {"lower-case-month", "30-jun-2021", 8, "20210030"},
      {"cut-at-blank", "20210630 12:00", 11, "30-JUN-2021"},
      {"trailing-nuls", std::string("20210630\0\0", 10), 11, "30-JUN-2021"},
      {"month-thirteen", "20211330", 11, "###########"},
      {"month-not-digits", "2021AB30", 11, "###########"},
      {"other-length", "2021063", 11, "###########"},
      {"one-character", "2", 11, "###########"},
      {"blank", "", 11, "###########"},
      {"longer-field-padded", "20210630", 13, "30-JUN-2021  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The length of the string is the field width, so a long result needs 11 characters here, and
    // 13 yield two trailing blanks.
    std::string out(c.field, '#');
    runenv::DATCNV(c.date, out);
    EXPECT_EQ(out, c.want);
  }
}

// DATCAL rewrites a long date in its own variable as the compact form and keeps the length, so
// "01-MAR-2020" comes back as "20200301" and three blanks. DIF is the first date minus the second
// in days: from 31-DEC-1999 to 01-JAN-2001 lie the 366 days of 2000 and one more, hence -367.
// Unlike DATCNV, it reads month names in mixed or lower case.
TEST(DateCalculation, Options) {
  const struct {
    const char* id;
    std::string opt, date1, date2;
    std::int32_t iout;
    std::string date1_after, date2_after;
  } cases[] = {
      {"dif-month-end", "DIF", "20210301", "20210228", 1, "20210301", "20210228"},
      {"dif-leap-year", "DIF", "01-MAR-2020", "20200228", 2, "20200301   ", "20200228"},
      {"dif-across-year", "DIF", "20210101", "20201231", 1, "20210101", "20201231"},
      {"dif-leap-year-length", "DIF", "20210301", "20200301", 365, "20210301", "20200301"},
      {"dif-year-before-leap", "dif", "20200301", "20190301", 366, "20200301", "20190301"},
      {"dif-negative-both-long", "DIF", "31-dec-1999", "01-JAN-2001", -367, "19991231   ", "20010101   "},
      {"dif-bad-second", "DIF", "20210101", "2021-01", -1, "20210101", "2021-01"},
      {"julian", "JULIAN", "20000101", "", 2451545, "20000101", ""},
      {"format-long", "FORMAT", "30-JUN-2021", "", 2, "20210630   ", ""},
      {"format-compact", "format", "20210630", "", 1, "20210630", ""},
      {"format-bad-length", "FORMAT", "2021-06", "", -1, "2021-06", ""},
      {"long", "LONG", "20210630", "###########", 0, "20210630", "30-JUN-2021"},
      {"long-too-short", "LONG", "20210630", "##########", -1, "20210630", "##########"},
      {"short", "SHORT", "30-Jun-2021", "########", 0, "20210630   ", "20210630"},
      {"short-too-short", "SHORT", "20210630", "#######", -1, "20210630", "#######"},
      {"day-zero", "JULIAN", "20210600", "", -1, "20210600", ""},
      {"day-32", "JULIAN", "32-JAN-2021", "", -1, "32-JAN-2021", ""},
      {"month-13", "JULIAN", "20211301", "", -1, "20211301", ""},
      {"month-unknown", "JULIAN", "01-ABC-2021", "", -1, "01-ABC-2021", ""},
      {"not-digits", "JULIAN", "2021x101", "", -1, "2021x101", ""},
      {"cut-at-blank", "JULIAN", "20000101 x", "", 2451545, "20000101 x", ""},
      {"other-option", "WEEKDAY", "20210630", "", -1, "20210630", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // DATCAL changes its date arguments, so it gets copies and the constant table keeps the
    // inputs.
    std::string d1 = c.date1, d2 = c.date2;
    // No row expects 99, so a result that was left unset shows up.
    std::int32_t iout = 99;
    runenv::DATCAL(c.opt, d1, d2, iout);
    EXPECT_EQ(iout, c.iout);
    EXPECT_EQ(d1, c.date1_after);
    EXPECT_EQ(d2, c.date2_after);
  }
}

// Every day from 1900-03-01 to 2100-02-28: the day number is the Julian day number of the civil date.
TEST(DateCalculation, DayNumbersOverTheWholeRange) {
  using namespace std::chrono;
  // Between these dates each fourth year is a leap year, 2000 included; 1900 and 2100, which are
  // not, have their missing 29 February just outside the range.
  const sys_days first = year{1900} / March / 1, last = year{2100} / February / 28;
  // The Julian day number of 1970-01-01, where the library's day count is zero. For 2000-01-01 the
  // sum is 10957 + 2440588 = 2451545, the value in the JULIAN row above.
  const std::int64_t jd_of_1970 = 2440588;
  int checked = 0;
  for (sys_days day = first; day <= last; day += days{1}) {
    const year_month_day ymd{day};
    char text[12];
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    std::string date = text, unused;
    std::int32_t iout = 0;
    runenv::DATCAL("JULIAN", date, unused, iout);
    // A wrong day ends the test at once; otherwise one error in the formula could print tens of
    // thousands of failures.
    ASSERT_EQ(iout, day.time_since_epoch().count() + jd_of_1970) << text;
    ++checked;
  }
  // 200 years of 365 days plus the 49 leap days from 1904 to 2096 make 73049, which proves that
  // the loop covered the full range.
  EXPECT_EQ(checked, 73049);
}

// The input has the layout of the compiler's __DATE__ macro: month name, day in two columns, year.
TEST(DateCalculation, BuildDateText) {
  struct Case { const char* build; const char* want; };
  const Case cases[] = {
      {"Jun 30 2021", "30-JUN-2021"},
      {"Feb 19 2021", "19-FEB-2021"},
      {"Jun  3 2021", "03-JUN-2021"},  // a space-padded day is zero-padded
      {"Dec 31 1999", "31-DEC-1999"},
  };
  for (const Case& c : cases) EXPECT_EQ(runenv::build_date_text(c.build), c.want) << c.build;
}

}  // namespace

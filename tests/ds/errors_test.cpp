// The DS error reporter: every kind of report rendered exactly (headers by class, texts from column 19,
// "$" fields filled left to right, asterisks when a value does not fit, the file name and I/O status
// parts), the non-fatal classes returning, and the fatal path ending the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ds/ds.hpp"
#include "ds_support.hpp"

namespace {

using Lines = std::vector<std::string>;

// A report line as the listing shows it: the message module's column of 7 before each line of severity 0,
// then the 79 columns of the line without their trailing blanks.
std::string shown(const std::string& head18, const std::string& text = "") {
  std::string line = head18 + std::string(18 - head18.size(), ' ') + text;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return "       " + line;
}

std::string header(const std::string& h) { return "       " + h; }

TEST(DsErrors, ReportsOfTheReturningClasses) {
  ds::DSINIT(1, 4, 4, 8, 3, 6, 6, 0);
  struct Case {
    const char* id;
    std::int32_t code;
    std::string name;
    std::vector<std::int32_t> values;
    std::string text;
    Lines want;
  };
  const Case cases[] = {
      {"-60-from-DSDIRU", -60, "DSDIRU", {3, 9, 1}, " ",
       {shown("%DS--------INFO:", "     3 TABLE and FIELD description errors detected"),
        shown("", "DIRECTORY DBUNI =        9 and IDDIR =        1 CLOSED")}},
      {"-13-empty", -13, "DSIPGI", {-1}, "KELDAR.MOD",
       {shown("%DS--------INFO:", "Failed to READ from DATABASE file"), shown("", "KELDAR.MOD"),
        shown("", "DATABASE file is empty or incomplete")}},
      {"-11-status-text", -11, "DSDBFO", {29}, "X.MOD",
       {shown("%DS--------INFO:", "Failed to OPEN DATABASE file"), shown("", "X.MOD"), shown("", "    29:FILE NOT FOUND")}},
      {"-35-parameter", -35, "DSTAB ", {5, 7, 12}, "ICODE",
       {header("%DS--------ERROR: TABLE description ERROR detected in DSTAB"), shown("", "Illegal value of ICODE"),
        shown("", "New value        5 =/        7 Old value"), shown("", "IDTAB =       12")}},
      {"-18-twelve-fields", -18, "DSDBFO", {8, 8, 8, 2, 3, 4096, 4, 4, 8, 2, 3, 4096}, "A.MOD",
       {shown("%DS--------INFO:", "Failed to OPEN DATABASE file"), shown("", "A.MOD"),
        shown("", "Illegal parameter value in DATABASE file"),
        shown("", "Parameter:  NBYIN  NBYRE  NBYDP  NALLO  NGBTS  LNPAG"),
        shown("", "DATABASE:       8      8      8      2      3   4096"),
        shown("", "Required:       4      4      8      2      3   4096")}},
      {"-51-field", -51, "DSFLD ", {0, 80, 7}, " ",
       {header("%DS--------ERROR: FIELD description ERROR detected in DSFLD"),
        shown("", "LSFLD =        0 is out of range 1 to       80"),
        shown("", "IDFLD =        7 is \"character string KEY\" kind")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ds_test::Listing listing;
    ds::DSIERR(c.code, c.name, static_cast<std::int32_t>(c.values.size()), c.values, c.text);
    EXPECT_EQ(listing.take(), c.want);
  }
}

TEST(DsErrorsDeathTest, FatalReports) {
  struct Case {
    const char* id;
    std::int32_t code;
    std::string name;
    std::vector<std::int32_t> values;
    Lines want;
  };
  const Case cases[] = {
      {"illegal-number", -5, "DSTAB ", {0},
       {header("%DS--------FATAL: INTERNAL DS ERROR detected in DSTAB"), shown("", "Illegal error number =   -5")}},
      {"two-digit-field", -85, "DSRECV", {3, 77, 12},
       {header("%DS--------FATAL: PROGRAMMING ERROR detected in DSRECV"),
        shown("", "Illegal value of ASZFLD( 3) =       77"), shown("", "IDFLD =       12")}},
      {"too-wide-for-its-field", -87, "DSRECV", {5, 123, 4},
       {header("%DS--------FATAL: PROGRAMMING ERROR detected in DSRECV"), shown("", "IDFLD =        5 is repeated"),
        shown("", "in location ** and  4 of AIDFLD array")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ds_test::Listing listing;
    const auto run = [&] {
      ds::DSINIT(1, 4, 4, 8, 3, 6, 6, 0);
      ds::DSIERR(c.code, c.name, static_cast<std::int32_t>(c.values.size()), c.values, " ");
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(1), "");
    const Lines l = listing.take();
    ASSERT_GE(l.size(), c.want.size());
    EXPECT_EQ(Lines(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(c.want.size())), c.want);
    EXPECT_GT(l.size(), c.want.size());  // the walk-back banner follows
  }
}

}  // namespace

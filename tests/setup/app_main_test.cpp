// KDVERS: the identification fields cut to the callers' lengths, and the release date made from the build
// date.
#include <gtest/gtest.h>

#include <cctype>

#include "platform/os.hpp"
#include "setup/start_up.hpp"

namespace {

std::string field(std::string_view s, std::size_t n) {
  std::string f(s.substr(0, std::min(n, s.size())));
  f.resize(n, ' ');
  return f;
}

}  // namespace

TEST(Identification, FieldsAtTheMainRoutinesLengths) {
  std::string p(11, 'x'), s(100, 'x'), v(10, 'x'), i(10, 'x'), r(100, 'x'), d(11, 'x');
  setup::KDVERS(p, s, v, i, r, d);
  EXPECT_EQ(p, field("KELDAR", 11));
  EXPECT_EQ(s, field("Transfer Displacements from Global Model to Sub-Model", 100));
  EXPECT_EQ(v, field("3.3-01", 10));
  EXPECT_EQ(i, std::string(10, ' '));
  EXPECT_EQ(r, std::string(100, ' '));
  // The build date "Mmm dd yyyy" of this build, turned into DD-MMM-YYYY here by hand.
  const std::string b = platform::os::build_date();
  std::string month;
  for (char c : b.substr(0, 3)) month += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(d, b.substr(4, 2) + "-" + month + "-" + b.substr(7, 4));
}

TEST(Identification, ReleaseDateFromTheBuildDate) {
  struct Case { const char* build; const char* want; };
  const Case cases[] = {
      {"Jun 30 2021", "30-JUN-2021"},
      {"Jun  3 2021", " 3-JUN-2021"},  // the day's two characters as they stand
      {"feb 09 1999", "09-FEB-1999"},
      {"Dec 31", "31-DEC-    "},       // a cut text reads as blanks
      {"", "  -   -    "},
  };
  for (const Case& c : cases) EXPECT_EQ(setup::release_date(c.build), c.want) << '"' << c.build << '"';
}

TEST(Identification, FieldsCutToShortLengths) {
  std::string p(3, ' '), s(8, ' '), v(3, ' '), i, r(1, 'x'), d(6, ' ');
  setup::KDVERS(p, s, v, i, r, d);
  EXPECT_EQ(p, "KEL");
  EXPECT_EQ(s, "Transfer");
  EXPECT_EQ(v, "3.3");
  EXPECT_EQ(i, "");
  EXPECT_EQ(r, " ");
  EXPECT_EQ(d.substr(2, 1), "-");
}

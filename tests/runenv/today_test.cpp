// Today's date and the time of day as text.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "platform/os.hpp"
#include "runenv/dates.hpp"

namespace {

std::string ymd(const platform::os::DateTime& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", t.year, t.month, t.day);
  return text;
}

TEST(Today, DateAndTimeTexts) {
  // The clock is read on both sides of DATYMD, so a midnight passing during the call still leaves
  // one matching date.
  const std::string before = ymd(platform::os::now());
  std::string date(10, '#');
  runenv::DATYMD(date);
  const std::string after = ymd(platform::os::now());
  EXPECT_TRUE(date == before + "  " || date == after + "  ") << date;

  std::string long_date(12, '#');
  runenv::DATTXT(long_date);
  std::string compact(8, ' ');
  // Converting the long text back to yyyymmdd checks its date without spelling out the long form
  // here.
  runenv::DATCNV(long_date, compact);
  EXPECT_TRUE(compact == before || compact == after) << long_date;
  EXPECT_EQ(long_date.substr(11), " ");
  // Ten characters cannot hold the 11-character date, and the field is expected all blank, not
  // cut.
  std::string short_field(10, '#');
  runenv::DATTXT(short_field);
  EXPECT_EQ(short_field, std::string(10, ' '));

  std::string time(10, '#');
  runenv::TIMTXT(time);
  // A 9 stands for any digit; colons and the two trailing blanks must match exactly.
  const char* shape = "99:99:99  ";
  for (std::size_t k = 0; k < time.size(); ++k) {
    SCOPED_TRACE(k);
    if (shape[k] == '9') EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(time[k])));
    else EXPECT_EQ(time[k], shape[k]);
  }
  std::string short_time(5, '#');
  runenv::TIMTXT(short_time);
  EXPECT_EQ(short_time[2], ':');
}

}  // namespace

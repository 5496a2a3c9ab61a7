// The library's version record and identification text.
#include <gtest/gtest.h>

#include <string_view>

#include "dhs/dhs.hpp"
#include "platform/os.hpp"

namespace {

// Each output string starts full of '?', so any character the calls leave unwritten fails the
// comparison; its length fixes how much text comes back, blank-padded or cut.
TEST(LibraryVersion, RecordAndIdentificationText) {
  // The dates expected below are fixed text, so a build from another day is skipped, not failed.
  if (std::string_view(platform::os::build_date()) != "Jun 30 2021") GTEST_SKIP() << "built with another date";
  std::string ident(7, '?'), title(100, '?'), version(7, '?'), update(50, '?'), notes(100, '?'), date(11, '?');
  dhs::LBVR00(ident, title, version, update, notes, date);
  EXPECT_EQ(ident, "TREMALD");
  // 30 characters of title plus 70 blanks fill the 100.
  EXPECT_EQ(title, "General Finite Element Library" + std::string(70, ' '));
  EXPECT_EQ(version, "8.4-02 ");
  EXPECT_EQ(update, std::string(50, ' '));
  EXPECT_EQ(notes, std::string(100, ' '));
  EXPECT_EQ(date, "30-JUN-2021");
  // Shorter than the seven-character identification, so only its first four characters arrive.
  std::string short_ident(4, '?');
  dhs::LBVR00(short_ident, title, version, update, notes, date);
  EXPECT_EQ(short_ident, "TREM");

  std::string text(30, '?');
  dhs::LBID00(text);
  EXPECT_EQ(text, "TREMAL 8.4-02 /30-JUN-2021/DP ");  // 29 characters, blank-padded
  std::string cut(10, '?');
  dhs::LBID00(cut);
  EXPECT_EQ(cut, "TREMAL 8.4");
}

}  // namespace

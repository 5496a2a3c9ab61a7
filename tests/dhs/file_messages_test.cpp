// The file layer's message routines: exact lines on the print unit.
#include <gtest/gtest.h>

#include <cstring>

#include "dhs/dhs.hpp"
#include "listing_capture.hpp"

namespace {

using Lines = std::vector<std::string>;

// The copy fills the first four bytes in memory, the low half on a little-endian machine, so a
// word carries four characters with blanks above them.
std::int64_t word_of(const char* four) {
  std::int64_t w = 0x2020202020202020;  // the upper half must not reach the text
  std::memcpy(&w, four, 4);
  return w;
}

// lines() is expected to give only what was printed since its previous call, so each check covers
// one message.
TEST(FileMessages, LinesOnThePrintUnit) {
  dhs_test::Listing listing;
  dhs::CMSG00("ABC");
  EXPECT_EQ(listing.lines(), (Lines{" ROUTINE CMSG00 CALLED:", " ABC"}));

  const std::int64_t words[] = {word_of("ABCD"), word_of("EFGH"), word_of("IJKL")};
  dhs::CMSG00(9, words);  // (9 - 1) / 4 = 2 words
  EXPECT_EQ(listing.lines(), (Lines{" ROUTINE CMSG00 CALLED:", " ABCDEFGH" + std::string(112, ' ')}));
  dhs::CMSG00(0, words);
  EXPECT_EQ(listing.lines(), (Lines{" ROUTINE CMSG00 CALLED:", " " + std::string(120, ' ')}));
  // (400 - 1) / 4 would ask for 99 words where three are given; 12 characters and 108 blanks fill
  // the 120.
  dhs::CMSG00(400, words);  // never beyond the words given
  EXPECT_EQ(listing.lines()[1], " ABCDEFGHIJKL" + std::string(108, ' '));
  // INT64_MIN is tried because n - 1 overflows for it: the count has to be tested before the
  // subtraction.
  for (std::int64_t n : {INT64_MIN, std::int64_t{-5}}) {  // no characters for a count below 1
    dhs::CMSG00(n, words);
    EXPECT_EQ(listing.lines(), (Lines{" ROUTINE CMSG00 CALLED:", " " + std::string(120, ' ')}));
  }

  EXPECT_EQ(dhs::MSGA00("NOTE"), 0);
  EXPECT_EQ(listing.lines(), (Lines{" NOTE" + std::string(116, ' '), " ROUTINE MSGA00 CALLED:"}));
  EXPECT_EQ(dhs::MSGW00(), 0);
  EXPECT_EQ(listing.lines(), (Lines{" DUMMY ROUTINE MSGW00 CALLED:"}));
}

TEST(FileMessages, FollowThePrintUnit) {
  dhs_test::Listing listing;
  const std::string unit7 = listing.connect_unit(7, "unit7.txt");
  ASSERT_FALSE(unit7.empty());
  dhs::dhscom().IW = 7;
  dhs::CMSG00("X");
  // Closed before it is read back, so that the lines are complete in the file.
  platform::recio::close(7);
  EXPECT_EQ(keldar_test::read_lines(unit7), (Lines{" ROUTINE CMSG00 CALLED:", " X"}));
  EXPECT_TRUE(listing.lines().empty());
}

}  // namespace

// Packed texts and the turning back of texts read from a file of the other byte order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "dhs/dhs.hpp"

namespace {

// A 4-byte word holding four characters in storage order.
std::int32_t chars4(const char* s) {
  std::int32_t w;
  std::memcpy(&w, s, 4);
  return w;
}

std::int32_t reversed(std::int32_t w) {
  char b[4];
  std::memcpy(b, &w, 4);
  std::reverse(b, b + 4);
  std::memcpy(&w, b, 4);
  return w;
}

TEST(PackedText, Pack) {
  struct Case { const char* id; std::string text; std::size_t capacity; std::int64_t nchar, nwords; };
  const Case cases[] = {
      {"five", "ABCDE", 21, 5, 3},
      {"thirty", "ABCDE" + std::string(25, ' '), 21, 30, 9},
      {"hundred-cut-to-80", std::string(100, 'x'), 21, 80, 21},
      {"empty", "", 21, 0, 2},
      {"array-holds-two-text-words", "ABCDEFGHIJ", 3, 8, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<std::int32_t> w(c.capacity, -7);
    std::string text = c.text;
    std::int64_t nchar = -1, nwords = -1;
    dhs::PKTX00(text, nchar, w, nwords, 1);
    EXPECT_EQ(nchar, c.nchar);
    EXPECT_EQ(nwords, c.nwords);
    EXPECT_EQ(w[0], c.nchar * 256 + c.nwords);
    std::string want = c.text.substr(0, static_cast<std::size_t>(c.nchar));
    want.resize(static_cast<std::size_t>(4 * (c.nwords - 1)), ' ');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&w[1]), want.size()), want);
    for (std::size_t i = static_cast<std::size_t>(c.nwords); i < w.size(); ++i) EXPECT_EQ(w[i], -7);
  }
  // the documented words of ABCDE
  std::string abcde = "ABCDE";
  std::int32_t w[3];
  std::int64_t nchar, nwords;
  dhs::PKTX00(abcde, nchar, w, nwords, 1);
  EXPECT_EQ(w[0], 1283);
  EXPECT_EQ(w[1], chars4("ABCD"));
  EXPECT_EQ(w[2], chars4("E   "));
}

TEST(PackedText, Unpack) {
  struct Case { const char* id; std::vector<std::int32_t> words; std::size_t field; std::string text; std::int64_t nchar, nwords; };
  const std::int32_t abcd = chars4("ABCD"), efgh = chars4("EFGH");
  std::vector<std::int32_t> too_long(35, abcd);  // 34 text words do not fit the 132-character work field
  too_long[0] = 136 * 256 + 35;
  const Case cases[] = {
      {"valid", {5 * 256 + 3, abcd, efgh}, 10, "ABCDEFGH  ", 5, 3},  // every text word is copied
      {"cut-to-field", {5 * 256 + 3, abcd, efgh}, 4, "ABCD", 5, 3},
      {"two-chars-accepted", {2 * 256 + 3, abcd, efgh}, 8, "ABCDEFGH", 2, 3},
      {"one-char-two-words", {1 * 256 + 3, abcd, efgh}, 6, "      ", 0, 3},
      {"nine-chars-two-words", {9 * 256 + 3, abcd, efgh}, 6, "      ", 0, 3},
      {"no-text-word", {0 * 256 + 1, abcd}, 4, "    ", 0, 1},
      {"negative", {-(5 * 256 + 3), abcd, efgh}, 4, "    ", 0, -3},
      {"beyond-array", {20 * 256 + 6, abcd, efgh}, 4, "    ", 0, 6},
      {"beyond-work-field", too_long, 4, "    ", 0, 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<std::int32_t> w = c.words;
    std::string text(c.field, '?');
    std::int64_t nchar = -9, nwords = -9;
    dhs::PKTX00(text, nchar, w, nwords, 2);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(nchar, c.nchar);
    EXPECT_EQ(nwords, c.nwords);
  }
}

TEST(PackedText, RoundTripAndOtherModes) {
  std::string text = "KEY OF AN MD-FILE", back(17, ' ');
  std::int32_t w[21];
  std::int64_t nchar, nwords;
  dhs::PKTX00(text, nchar, w, nwords, 1);
  dhs::PKTX00(back, nchar, w, nwords, 2);
  EXPECT_EQ(back, text);
  std::int32_t before = w[0];
  nchar = nwords = 99;
  dhs::PKTX00(text, nchar, w, nwords, 3);
  EXPECT_EQ(w[0], before);
  EXPECT_EQ(nchar, 99);
}

TEST(ByteOrder, SwapStateStartsAtMinusTwoAndIsStored) {
  EXPECT_EQ(dhs::SWST00(0, 1), -2);
  EXPECT_EQ(dhs::SWST00(0, 100), -2);
  EXPECT_EQ(dhs::SWST00(2, 7), 2);
  EXPECT_EQ(dhs::SWST00(0, 7), 2);
  EXPECT_EQ(dhs::SWST00(2, 150), 2);  // file numbers above 100 have a state too
  EXPECT_EQ(dhs::SWST00(0, 150), 2);
  EXPECT_EQ(dhs::SWST00(0, 0), -2);
}

TEST(ByteOrder, PackedTextOfANativeFileIsLeftAlone) {
  std::int32_t w[3] = {5 * 256 + 3, chars4("DCBA"), chars4("   E")};
  for (std::int64_t state : {-2, -1}) {
    dhs::SWST00(state, 3);
    EXPECT_EQ(dhs::SWPK00(3, w), 0);
    EXPECT_EQ(w[1], chars4("DCBA"));
  }
  dhs::SWST00(2, 3);
  EXPECT_EQ(dhs::SWPK00(3, w), 3);
  EXPECT_EQ(w[1], chars4("ABCD"));
  EXPECT_EQ(w[2], chars4("E   "));
}

TEST(ByteOrder, TextRecordOfASwappedFile) {
  dhs::SWST00(2, 4);
  const std::int32_t head[5] = {13, 1, 2, 3, 4};
  // DATE record: five number words, then HELLO (3 words) and AB (2 words) as the reversal leaves them,
  // then two words behind the record's length that must not be touched.
  std::vector<std::int32_t> rec = {13, 1, 2, 3, 4,
                                   5 * 256 + 3, reversed(chars4("HELL")), reversed(chars4("O   ")),
                                   2 * 256 + 2, reversed(chars4("AB  ")),
                                   4 * 256 + 2, reversed(chars4("WXYZ")), reversed(chars4("QQQQ")), 99, 98};
  dhs::SWTX00("DATE    ", 4, rec, 12);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rec[i], head[i]);
  EXPECT_EQ(rec[6], chars4("HELL"));
  EXPECT_EQ(rec[7], chars4("O   "));
  EXPECT_EQ(rec[9], chars4("AB  "));
  EXPECT_EQ(rec[11], chars4("WXYZ"));
  EXPECT_EQ(rec[12], reversed(chars4("QQQQ")));  // word 13 lies beyond the length word 12

  // a type-41 group starts at word 5; other groups are left alone
  std::vector<std::int32_t> t41 = {6, 1, 2, 3, 1 * 256 + 2, reversed(chars4("Z   "))};
  std::vector<std::int32_t> other = t41;
  dhs::SWTX00("TDLOAD", 4, t41, 6);
  EXPECT_EQ(t41[5], chars4("Z   "));
  dhs::SWTX00("GNODE", 4, other, 6);
  EXPECT_EQ(other[5], reversed(chars4("Z   ")));
}

TEST(ByteOrder, DamagedHeadersEndTheWalk) {
  dhs::SWST00(2, 5);
  struct Case { const char* id; std::vector<std::int32_t> rec; std::int64_t nw; std::vector<std::int32_t> want; };
  const std::int32_t x = reversed(chars4("XXXX")), y = chars4("XXXX");
  const Case cases[] = {
      // a header of 0 words: the walk would never move on
      {"zero-count", {9, 0, 0, 0, 0, 0, x, 1 * 256 + 2, x}, 9, {9, 0, 0, 0, 0, 0, x, 1 * 256 + 2, x}},
      {"count-one", {9, 0, 0, 0, 0, 1, x, 1 * 256 + 2, x}, 9, {9, 0, 0, 0, 0, 1, x, 1 * 256 + 2, x}},
      // a count reaching beyond the record: only its words up to the length word are turned back
      {"past-the-record", {8, 0, 0, 0, 0, 80 * 256 + 21, x, x, x, x}, 8, {8, 0, 0, 0, 0, 80 * 256 + 21, y, y, x, x}},
      // a length word beyond the caller's array
      {"length-past-array", {100, 0, 0, 0, 0, 3 * 256 + 2, x}, 100, {100, 0, 0, 0, 0, 3 * 256 + 2, y}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<std::int32_t> rec = c.rec;
    dhs::SWTX00("TEXT", 5, rec, c.nw);
    EXPECT_EQ(rec, c.want);
  }
}

TEST(ByteOrder, RealRecordsAreServedAlike) {
  dhs::SWST00(2, 6);
  std::vector<float> rec(8, 0.0f);
  const std::int32_t header = 1 * 256 + 2, text = reversed(chars4("R   "));
  std::memcpy(&rec[5], &header, 4);
  std::memcpy(&rec[6], &text, 4);
  dhs::SWTX00("TEXT", 6, rec, 7);
  std::int32_t got;
  std::memcpy(&got, &rec[6], 4);
  EXPECT_EQ(got, chars4("R   "));
}

}  // namespace

// Text utilities on blank-padded fields: lengths, keywords, tokens, conversions, packed characters, the
// scatter of values.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "runenv/text.hpp"

namespace {

// Tables of cases check text routines that work on fields of fixed length, then the packing of
// characters into words and the placing of values by index. Where two routines do the same job,
// both get the same input and must give the same result. Output fields start as '#' and output
// arrays as a marker value, so a write outside the permitted range shows. Positions and indexes
// count from 1, and the tests share no state.
TEST(TextUtilities, LengthsAndFirstPositions) {
  const struct {
    const char* id;
    std::string text;
    // NULs count as blanks. For a text with nothing else, the last position is 0, FRSTNB gives -1
    // and TXFRST gives one past the end: 6 for five characters, 1 for an empty text.
    std::int32_t last, first, txfrst;
  } cases[] = {
      {"blanks-and-nuls", std::string("  \0 \0", 5), 0, -1, 6},
      {"empty", "", 0, -1, 1},
      {"word-in-blanks", std::string(" \0ab c \0", 8), 6, 3, 3},
      {"full", "abc", 3, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(runenv::LENTRM(c.text), c.last);
    EXPECT_EQ(runenv::TXLAST(c.text), c.last);
    EXPECT_EQ(runenv::FRSTNB(c.text), c.first);
    EXPECT_EQ(runenv::TXFRST(c.text), c.txfrst);
  }
  std::string t = "abc-xyz{}\xe4";
  runenv::UPCASE(t);
  // Only the letters a to z are raised; the byte 0xe4 stays as it is.
  EXPECT_EQ(t, "ABC-XYZ{}\xe4");
  std::string one = "#";
  runenv::UPCHAR(one, "q");
  EXPECT_EQ(one, "Q");
}

TEST(TextUtilities, KeywordMatching) {
  const std::vector<std::string> disp = {"DISPLACEMENT-OUTPUT", "DISPLACEMENT-INPUT"};
  const std::vector<std::string> list = {"LIST    ", "LISTING "};
  const std::vector<std::string> blank = {"LIST", "    "};
  const std::vector<std::string> spaced = {"AB CD-EF"};
  const struct {
    const char* id;
    const std::vector<std::string>* keys;
    std::string word;
    // The number of the matching keyword, 0 for none or -2 for more than one. Each part between
    // hyphens may be shortened, so D-O finds DISPLACEMENT-OUTPUT, but an empty part as in D-
    // matches nothing. An exact match is preferred: LIST gives 1 although it also shortens
    // LISTING.
    std::int32_t want;
  } cases[] = {
      {"hyphen-parts", &disp, "D-O", 1},
      {"hyphen-parts-lower", &disp, "d-i", 2},
      {"hyphen-at-end", &disp, "D-", 0},
      {"hyphen-no-part", &disp, "D-X", 0},
      {"ambiguous", &disp, "DISP", -2},
      {"exact-any-case", &disp, "displacement-input", 2},
      {"runs-on-past-keyword", &disp, "DISPLACEMENT-OUTPUTS", 1},
      {"exact-wins", &list, "LIST", 1},
      {"abbreviates-both", &list, "LIS", -2},
      {"runs-on-past-list", &list, "LISTINGS", -2},   // it abbreviates neither, but runs on past both
      {"trailing-blanks", &list, "listing   ", 2},
      {"no-match", &list, "LOST", 0},
      {"blank-word-blank-key", &blank, "   ", 2},
      {"blank-word", &list, "", 0},
      {"blank-before-hyphen", &spaced, "A-E", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(runenv::TXKEYM(c.word, *c.keys, static_cast<std::int32_t>(c.keys->size())), c.want);
    EXPECT_EQ(runenv::TXSALT(c.word, *c.keys, static_cast<std::int32_t>(c.keys->size())), c.want);
  }
  const std::array<std::string_view, 3> views = {"FORCES", "DISPLAS", "FORMAT"};
  EXPECT_EQ(runenv::TXSALT("DISP", views, 3), 2);
  // FORCES and FORMAT both begin with FOR. With a count of 1 only FORCES is looked at, and the
  // same word is no longer ambiguous.
  EXPECT_EQ(runenv::TXKEYM("FOR", views, 3), -2);
  EXPECT_EQ(runenv::TXKEYM("FOR", views, 1), 1);     // only NKEYS keywords count
  EXPECT_EQ(runenv::TXKEYM("FOR", views, 0), 0);
  EXPECT_EQ(runenv::TXKEYM("FORMAT", views, 99), 3);  // never past the list
}

TEST(TextUtilities, Tokens) {
  const struct {
    const char* id;
    std::string text;
    std::int32_t n;
    // A run of separators counts as one, so token 2 of "A,,B" is B. A longer separator must match
    // whole: with "::" the single colon in "A:B::C" stays in the token.
    std::string sep;
    std::size_t field;
    std::string word;
    // -1 when there is no such token, with the word blanked. Token 0 is blank too, but gives -1
    // only if the text is blank.
    std::int32_t ierr;
  } cases[] = {
      {"after-two-commas", "A,,B", 2, ",", 4, "B   ", 0},
      {"past-last", "A,,B", 3, ",", 4, "    ", -1},
      {"first", "A,,B", 1, ",", 2, "A ", 0},
      {"n-zero", "A,,B", 0, ",", 2, "  ", 0},
      {"n-zero-blank-text", "    ", 0, " ", 2, "  ", -1},
      {"blank-separated", "  ONE   TWO  ", 2, " ", 5, "TWO  ", 0},
      {"cut-to-field", "KDTASKSW DISPLAS", 1, " ", 4, "KDTA", 0},
      {"blank-text", "      ", 1, " ", 3, "   ", -1},
      {"two-character-separator", "A::B::::C", 3, "::", 2, "C ", 0},
      {"tail-shorter-than-separator", "A,,B", 2, ",,", 2, "B ", 0},
      {"separator-in-token", "A:B::C", 1, "::", 4, "A:B ", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    std::string word(c.field, '#');
    std::int32_t ierr = 99;
    runenv::TXTOKN(c.text, c.n, c.sep, word, ierr);
    EXPECT_EQ(word, c.word);
    EXPECT_EQ(ierr, c.ierr);
    // Refilled so that the second routine cannot pass on what the first one left.
    word.assign(c.field, '#');
    runenv::TXGWRD(c.text, c.n, c.sep, word, ierr);
    EXPECT_EQ(word, c.word);
  }
}

TEST(TextUtilities, Conversions) {
  const struct {
    const char* id;
    // Options are read in either case. L needs a second letter to tell LEFT from LOWER, so alone
    // it does nothing. CENTRE puts an odd spare blank on the right, and an L in seventh place
    // moves it to the left: "ab" in 7 columns starts in column 3 or 4. +H and -H change only what
    // lies between the first and last other characters. After X: come the characters to remove,
    // trailing blanks included.
    std::string text, option, want;
  } cases[] = {
      {"upper", "ab-Cd 1", "UPPER", "AB-CD 1"},
      {"lower", "AB-Cd 1", "lower", "ab-cd 1"},
      {"left", "   ab c  ", "LEFT", "ab c     "},
      {"right", " ab c    ", "RIGHT", "     ab c"},
      {"centre-even", "ab      ", "CENTRE", "   ab   "},
      {"centre-odd", "ab     ", "CENTRE", "  ab   "},
      {"centre-odd-seventh-l", "ab     ", "CENTREL", "   ab  "},
      {"centre-blank", "     ", "C", "     "},
      {"initial-capitals", "HELLO BIG-WORLD", "INITIAL", "Hello Big-world"},
      {"initial-capitals-not-with-lower", "HELLO World", "I", "HELLO World"},
      {"plus-hyphen", " a b  c ", "+H", " a-b--c "},
      {"minus-hyphen", "-a-b-", "-H", "-a b-"},
      {"remove-characters", "a.b,c.d", "X:.,", "abcd   "},
      {"remove-with-blanks", "a b c", "X:b  ", "ac   "},
      {"tabs", "\ta\tb\t ", "-T", " a b  "},
      {"other", "abc", "Z", "abc"},
      {"lone-l", "abc", "L", "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    std::string text = c.text;
    runenv::TXCONV(text, c.option);
    EXPECT_EQ(text, c.want);
  }
}

TEST(TextUtilities, IntegersWrittenIntoText) {
  const struct {
    const char* id;
    // The least value is written as a subtraction because 2147483648 does not fit an int before
    // the minus sign is applied.
    std::int32_t value;
    std::string just;
    std::size_t field;
    // A width of 0, or one past the field, means the whole field. A number that does not fit fills
    // the width with asterisks: 12345 in 3 of 5 columns gives "***  ".
    std::int32_t width;
    std::string want;
    // The number's own length when set left, otherwise the full width.
    std::int32_t nchars;
  } cases[] = {
      {"right", 42, "R", 5, 5, "   42", 5},
      {"left", 42, "Left", 5, 5, "42   ", 2},
      {"left-negative", -7, "L", 3, 0, "-7 ", 2},
      {"centre", 42, "C", 7, 6, "  42   ", 6},
      {"zeros", 42, "Z", 5, 5, "00042", 5},
      {"zeros-negative", -123, "Z", 7, 7, "-000123", 7},
      {"zeros-negative-full", -123, "Z", 4, 4, "-123", 4},
      {"right-too-narrow", 12345, "R", 5, 3, "***  ", 3},
      {"left-too-long", 123456, "L", 4, 4, "****", 4},
      {"width-past-field", 42, "R", 3, 9, " 42", 3},
      {"most-negative", -2147483647 - 1, "L", 12, 0, "-2147483648 ", 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    std::string text(c.field, '#');
    std::int32_t nchars = -1;
    runenv::TXPINT(c.value, c.just, text, c.width, nchars);
    EXPECT_EQ(text, c.want);
    EXPECT_EQ(nchars, c.nchars);
  }
  const struct {
    const char* id;
    // First and last column, both included. The number is set right between them and the other
    // columns are kept. A range that leaves the field is not shifted: its columns inside the field
    // get asterisks, so 6 to 9 in a field of 7 marks columns 6 and 7.
    std::int32_t first, last, value;
    std::string want;
  } fields[] = {
      {"fits", 2, 5, -42, "# -42##"},
      {"too-narrow", 1, 3, 12345, "***####"},
      {"past-end", 6, 9, 1, "#####**"},
      {"before-start", 0, 2, 1, "**#####"},
      {"empty-range", 4, 3, 1, "#######"},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(f.id);
    std::string text(7, '#');
    runenv::INTFLD(text, f.first, f.last, f.value);
    EXPECT_EQ(text, f.want);
  }
}

TEST(TextUtilities, PackedCharacters) {
  // Four 7-bit characters a word, the first in bits 24..30: "ABCD" is 0x41424344.
  std::array<std::int32_t, 3> words = {-1, -1, -1};
  // The last argument counts words, not characters; words after that count keep their -1.
  runenv::PACKCH(words, "ABCD", 1);
  EXPECT_EQ(words[0], 1094861636);
  EXPECT_EQ(words[1], -1);
  runenv::PACKCH(words, "ABCDE", 2);
  // The fifth character opens the second word and blanks (0x20) fill the other three places.
  EXPECT_EQ(words[1], (0x45 << 24) | (0x20 << 16) | (0x20 << 8) | 0x20);
  runenv::PACKCH(words, "\xc1\xff", 1);   // the eighth bit of each character is dropped
  EXPECT_EQ(words[0], (0x41 << 24) | (0x7f << 16) | (0x20 << 8) | 0x20);
  runenv::PACKCH(words, "\xc1\xff\x80Z", 1);   // a whole word's characters alike
  EXPECT_EQ(words[0], 0x417f005a);
  std::string bytes(4, '#');
  // Unpacking keeps all eight bits, unlike packing, so 0xc1 comes back whole instead of as 0x41.
  runenv::UNPKCH(bytes, std::array<std::int32_t, 1>{static_cast<std::int32_t>(0xc1ff8041u)}, 1);  // every bit back
  EXPECT_EQ(bytes, "\xc1\xff\x80" "A");
  runenv::PACKCH(words, "\xc1\xff", 1);
  // A count of 0 writes nothing, so the word packed just before must still be there.
  runenv::PACKCH(words, "ZZZZ", 0);
  EXPECT_EQ(words[0], (0x41 << 24) | (0x7f << 16) | (0x20 << 8) | 0x20);
  runenv::PACKCH(words, "ABCDEFGHIJKLMNOP", 9);   // never past the array
  // A count of 9 is held to the three words of the array, whose last takes characters 9 to 12,
  // "IJKL".
  EXPECT_EQ(words[2], 0x494a4b4c);

  const struct {
    const char* id;
    std::string packed;
    std::int32_t nwords;
    std::size_t field;
    std::string want;
  } cases[] = {
      {"five-characters", "ABCDE", 2, 8, "ABCDE   "},
      {"shorter-field", "ABCDE", 2, 3, "ABC"},
      {"words-beyond-field", "ABCDEFGH", 2, 4, "ABCD"},
      {"longer-field", "AB", 1, 6, "AB    "},
      {"no-words", "AB", 0, 3, "   "},
      {"empty-field", "AB", 1, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    std::array<std::int32_t, 2> w = {};
    // Packs both words whatever the row says, so nwords limits only the unpacking.
    runenv::PACKCH(w, c.packed, 2);
    std::string text(c.field, '#');
    runenv::UNPKCH(text, w, c.nwords);
    EXPECT_EQ(text, c.want);
  }
}

TEST(TextUtilities, ValuesScatteredByIndex) {
  const std::vector<float> values = {1, 2, 3, 4, 5, 6};
  const struct {
    const char* id;
    std::int32_t nval, nidx;
    std::vector<std::int32_t> index;
    // With ipair 1 an index places two values, and nout counts pairs. Index 2 puts values 1 and 2
    // into the third and fourth places, so nout 2 covers four floats.
    std::int32_t ipair, nout;
    // In "singles" the indexes 3, 0, 1 send value 1 to place 3, skip value 2 and send value 3 to
    // place 1. Places within nout that get no value become 0.
    std::vector<float> want;
    // -1 and -2 are found before anything is written, so the output keeps its 9s. -3 comes up
    // during the placing: the output is already zeroed, earlier values stay and later ones are not
    // placed. With indexes 2, 5, 1 only value 1 arrives.
    std::int32_t ierr;
  } cases[] = {
      {"singles", 3, 3, {3, 0, 1}, 0, 4, {3, 0, 1, 0, 9}, 0},
      {"pairs", 3, 2, {2, -1}, 1, 2, {0, 0, 1, 2, 9}, 0},
      {"index-above-nout", 3, 3, {2, 5, 1}, 0, 4, {0, 1, 0, 0, 9}, -3},
      {"pair-index-above-nout", 3, 2, {1, 3}, 1, 2, {1, 2, 0, 0, 9}, -3},
      {"nidx-above-nval", 2, 3, {1, 2, 3}, 0, 4, {9, 9, 9, 9, 9}, -2},
      {"values-shorter-than-pairs", 6, 4, {1, 2, 3, 4}, 1, 4, {9, 9, 9, 9, 9}, -2},
      {"out-shorter-than-nout", 3, 1, {1}, 0, 6, {9, 9, 9, 9, 9}, -2},
      {"no-values", 0, 0, {}, 0, 4, {9, 9, 9, 9, 9}, -1},
      {"no-positions", 3, 3, {1, 2, 3}, 0, 0, {9, 9, 9, 9, 9}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The fifth element lies past the places in use, so its 9 must survive even a successful call.
    std::vector<float> out(5, 9.0f);
    std::int32_t ierr = 99;
    runenv::MAPRES(values, c.nval, c.nidx, c.index, c.ipair, c.nout, out, ierr);
    EXPECT_EQ(out, c.want);
    EXPECT_EQ(ierr, c.ierr);
  }
}

}  // namespace

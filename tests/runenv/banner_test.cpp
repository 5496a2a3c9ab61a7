// The banner (styles, narrow and wide layouts, identification block), BIGLTR's block letters and the
// report header lines, on fixed host facts so that every column can be checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>

#include "listing_capture.hpp"
#include "runenv/banner.hpp"
#include "runenv/store.hpp"

using keldar_test::TempDir;
using keldar_test::UnitCapture;

namespace {

// A banner record from texts at 1-based columns, written as the banner writes it: no trailing blanks,
// at least one character.
std::string row(std::initializer_list<std::pair<int, std::string>> items) {
  // Items are laid down in order on a line that grows only as far as needed, so gaps between them
  // are blanks: "*" at 9 and "*" at 72 give 72 characters, with 62 blanks between the stars.
  std::string line;
  for (const auto& [col, text] : items) {
    // The line is lengthened before the text goes in, since replace throws when its start lies
    // past the end. A text of 21 characters at column 3 needs 2 + 21 = 23.
    if (line.size() < static_cast<std::size_t>(col - 1 + text.size())) line.resize(col - 1 + text.size(), ' ');
    line.replace(static_cast<std::size_t>(col - 1), text.size(), text);
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  // A row without any mark becomes one blank, the same form the tests expect for the banner's
  // empty lines.
  return line.empty() ? " " : line;
}
// Both ends are included: 9 to 72 gives 64 stars after 8 blanks.
std::string stars(int from, int to) { return row({{from, std::string(static_cast<std::size_t>(to - from + 1), '*')}}); }

// Cuts or blank-fills to exactly N characters, the fixed-length form in which most tests hand over
// their texts. "KELDAR" with N = 11 gets five blanks after it.
std::string field(std::string_view s, std::size_t n) {
  std::string f(s.substr(0, std::min(n, s.size())));
  f.resize(n, ' ');
  return f;
}

const std::string kTitle = "Transfer Displacements from Global Model to Sub-Model";  // 53 characters

// The defaults are a complete identification, so a test changes only the members it is about. The
// blank impl still prints its label, with nothing after the colon.
struct Ident {
  std::string pgm = field("KELDAR", 11), title = field(kTitle, 100), vers = field("3.3-01", 10),
              impl = field("", 10), notes = field("", 100), date = field("30-JUN-2021", 11);
};

// Facts not set here keep the defaults of HostFacts; tests that need batch, upper_case or
// local_addresses set them on their own copy.
runenv::HostFacts facts() {
  runenv::HostFacts f;
  f.user = field("alice", 20);
  f.account = field("", 20);
  f.installation = field("SITE A hostx", 50);
  f.processor = field("8664", 50);
  f.os_text = field("Linux 6.1 [7]", 50);
  f.host_number = 12345678;
  f.date = "30-JUN-2021";
  f.time = "12:34:56";
  return f;
}

// The default facts are built anew for each call, so a change made in one test cannot reach
// another. The style is padded to 12 characters like the other fixed-length texts.
std::vector<std::string> banner(const Ident& id, std::string_view style, const runenv::HostFacts& f = facts()) {
  return runenv::banner_lines(id.pgm, id.title, id.vers, id.impl, id.notes, id.date, field(style, 12), f);
}

// The identification block of the narrow layout from line CUR (1-based) in LINES.
void expect_narrow_block(const std::vector<std::string>& lines, std::size_t cur) {
  EXPECT_EQ(lines[cur - 1], row({{3, "Program id   : 3.3-01"}, {43, "Computer         : 8664"}}));
  EXPECT_EQ(lines[cur], row({{3, "Release date : 30-JUN-2021"}, {43, "Impl. update     :"}}));
  EXPECT_EQ(lines[cur + 1], row({{3, "Access time  : 30-JUN-2021 12:34:56"}, {43, "Operating system : Linux 6.1 [7]"}}));
  // The host number is filled with zeros to ten digits: 12345678 prints as 0012345678.
  EXPECT_EQ(lines[cur + 2], row({{3, "User id      : alice"}, {43, "CPU id           : 0012345678"}}));
  EXPECT_EQ(lines[cur + 3], row({{43, "Installation     : SITE A hostx"}}));
}

// Lines FROM..TO (1-based) hold the family picture from column COL: marks, nothing left of COL and
// nothing beyond COL + 53.
void expect_picture(const std::vector<std::string>& lines, int from, int to, int col) {
  // The loop only shows that no mark lies left of COL. This flag adds that at least one line
  // begins exactly there, so a picture shifted to the right fails too.
  bool starts_at_col = false;
  for (int l = from; l <= to; ++l) {
    const std::string& s = lines[static_cast<std::size_t>(l - 1)];
    SCOPED_TRACE(l);
    const std::size_t first = s.find_first_not_of(' ');
    // A blank line inside the picture fails here. ASSERT leaves only this helper, so the calling
    // test goes on with its own checks.
    ASSERT_NE(first, std::string::npos);
    EXPECT_GE(first + 1, static_cast<std::size_t>(col));
    starts_at_col |= first + 1 == static_cast<std::size_t>(col);
    // With no trailing blanks on a line, its size is the column of its last mark. For COL = 7 that
    // is at most 60.
    EXPECT_LE(s.size(), static_cast<std::size_t>(col + 53));
    EXPECT_EQ(s.find_first_not_of(" *"), std::string::npos);
  }
  EXPECT_TRUE(starts_at_col);
}

}  // namespace

TEST(Banner, ShortLayoutLineByLine) {
  const auto lines = banner(Ident{}, "SHORT");
  ASSERT_EQ(lines.size(), 32u);
  for (int l : {1, 2, 3, 14, 15, 23, 29, 30, 31, 32}) EXPECT_EQ(lines[l - 1], " ") << "line " << l;
  expect_picture(lines, 4, 13, 7);
  // The frame: a 53-character title widens it to columns 9 to 72.
  EXPECT_EQ(lines[15], stars(9, 72));
  for (int l : {17, 19, 21}) EXPECT_EQ(lines[l - 1], row({{9, "*"}, {72, "*"}})) << "line " << l;
  // The name is spread with one blank between letters, so KELDAR takes 11 columns, 34 to 44.
  EXPECT_EQ(lines[17], row({{9, "*"}, {34, "K E L D A R"}, {72, "*"}}));
  // The title covers columns 14 to 66, which leaves the frame's edge 5 columns to the left and 6
  // to the right of it.
  EXPECT_EQ(lines[19], row({{9, "*"}, {14, kTitle}, {72, "*"}}));
  EXPECT_EQ(lines[21], stars(9, 72));
  expect_narrow_block(lines, 24);
}

TEST(Banner, StylesAndTheirPageMarks) {
  // COUNT is the number of banner lines, FIRST the whole first line, and FRAME_TOP the line of the
  // frame's upper edge, counted from 1.
  struct Case { const char* id; std::string style; bool batch; std::size_t count; std::string first; int frame_top; };
  // Style names are matched with their letter case, so "short" is not SHORT and the batch flag
  // decides its layout. LONG and WIDE give the same 49 lines. The /SMALL forms are 11 lines
  // shorter than their full forms, 32 against 21 and 39 against 28.
  const Case cases[] = {
      {"short", "SHORT", false, 32, " ", 16},
      {"narrow", "NARROW", false, 39, "1", 20},
      {"long", "LONG", false, 49, "1", 20},
      {"wide", "WIDE", false, 49, "1", 20},
      {"lower-case-batch", "short", true, 49, "1", 20},  // none of the styles: long in a batch run
      {"lower-case-interactive", "short", false, 32, " ", 16},
      {"short-small", "SHORT/SMALL", false, 21, " ", 3},
      {"narrow-small", "NARROW/SMALL", false, 28, "1", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    runenv::HostFacts f = facts();
    f.batch = c.batch;
    const auto lines = banner(Ident{}, c.style, f);
    ASSERT_EQ(lines.size(), c.count);
    EXPECT_EQ(lines[0], c.first);
    // A side line of the narrow frame has a single star at its left end, an edge has a long run,
    // so seven stars from the first one on tell the two apart.
    EXPECT_EQ(lines[static_cast<std::size_t>(c.frame_top - 1)].find("*******"), lines[c.frame_top - 1].find('*'));
    // The 49-line layouts may use 131 columns, the others 79.
    for (const std::string& l : lines) EXPECT_LE(l.size(), c.count == 49 ? 131u : 79u);
  }
  EXPECT_TRUE(banner(Ident{}, "NONE").empty());
}

TEST(Banner, NarrowLongSpacing) {
  const auto lines = banner(Ident{}, "NARROW");
  expect_picture(lines, 4, 13, 7);
  EXPECT_EQ(lines[19], stars(9, 72));
  EXPECT_EQ(lines[21], row({{9, "*"}, {34, "K E L D A R"}, {72, "*"}}));
  EXPECT_EQ(lines[23], row({{9, "*"}, {14, kTitle}, {72, "*"}}));
  EXPECT_EQ(lines[25], stars(9, 72));
  expect_narrow_block(lines, 30);  // four lines below the frame when long
  for (int l = 35; l <= 39; ++l) EXPECT_EQ(lines[l - 1], " ") << "line " << l;
}

TEST(Banner, SmallLayouts) {
  const auto s = banner(Ident{}, "SHORT/SMALL");
  EXPECT_EQ(s[2], stars(9, 72));
  EXPECT_EQ(s[4], row({{9, "*"}, {33, "V  E  L  D  O"}, {72, "*"}}));  // inside the frame
  EXPECT_EQ(s[6], row({{9, "*"}, {34, "K E L D A R"}, {72, "*"}}));
  EXPECT_EQ(s[8], row({{9, "*"}, {14, kTitle}, {72, "*"}}));
  EXPECT_EQ(s[10], stars(9, 72));
  expect_narrow_block(s, 13);

  const auto n = banner(Ident{}, "NARROW/SMALL");  // long: word on line 6, name 9, three lines apart
  EXPECT_EQ(n[2], stars(9, 72));
  EXPECT_EQ(n[5], row({{9, "*"}, {33, "V  E  L  D  O"}, {72, "*"}}));
  EXPECT_EQ(n[8], row({{9, "*"}, {34, "K E L D A R"}, {72, "*"}}));
  EXPECT_EQ(n[11], row({{9, "*"}, {14, kTitle}, {72, "*"}}));
  EXPECT_EQ(n[14], stars(9, 72));
  expect_narrow_block(n, 19);
}

TEST(Banner, SmallFrameWithShortNameAndTitle) {
  Ident id;
  id.pgm = field("AB", 11);
  id.title = field("Tiny", 100);
  const auto lines = banner(id, "SHORT/SMALL");
  // The word's row alone covers columns 33 to 45, and 5 columns to the left and 6 to the right of
  // it give 28 and 51. The title "Tiny" in columns 38 to 41 would need only 33 to 47.
  EXPECT_EQ(lines[2], stars(28, 51));  // the small frame's own columns are wider than name and title
  EXPECT_EQ(lines[6], row({{28, "*"}, {38, "A B"}, {51, "*"}}));
  EXPECT_EQ(lines[8], row({{28, "*"}, {38, "Tiny"}, {51, "*"}}));
}

TEST(Banner, WideLayout) {
  const auto lines = banner(Ident{}, "LONG");
  ASSERT_EQ(lines.size(), 49u);
  expect_picture(lines, 7, 16, 32);
  // KELDAR in block letters is 51 columns wide: from column 40 to 90; the frame 7 left and 8 right of it.
  std::array<std::string, 7> big;
  // BIGLTR gets seven rows of the full 131 columns to draw in; the expected letters come from the
  // same function the BlockLetters tests check glyph by glyph.
  big.fill(std::string(131, ' '));
  std::int32_t width = 0;
  runenv::BIGLTR("KELDAR", '*', big, width);
  // K takes 6 columns and the other five letters 7 each, with 2 blank columns between neighbours:
  // 6 + 35 + 10 = 51.
  ASSERT_EQ(width, 51);
  for (int r = 0; r < 7; ++r)
    EXPECT_EQ(lines[23 + r], row({{33, "**"}, {40, big[r].substr(0, 51)}, {97, "**"}})) << "row " << r;
  // The wide frame is two stars thick on every side: two lines at the top and bottom, two columns
  // at the left and right.
  for (int l : {20, 21, 36, 37}) EXPECT_EQ(lines[l - 1], stars(33, 98)) << "line " << l;
  for (int l : {22, 23, 31, 32, 34, 35}) EXPECT_EQ(lines[l - 1], row({{33, "**"}, {97, "**"}})) << "line " << l;
  // The title covers columns 39 to 91, one column more on each side than the block letters, and
  // the frame still keeps to the letters.
  EXPECT_EQ(lines[32], row({{33, "**"}, {39, kTitle}, {97, "**"}}));
  // The block has the same order of lines as in the narrow layout, with its two halves at columns
  // 16 and 80 instead of 3 and 43.
  EXPECT_EQ(lines[39], row({{16, "Program id   : 3.3-01"}, {80, "Computer         : 8664"}}));
  EXPECT_EQ(lines[41], row({{16, "Access time  : 30-JUN-2021 12:34:56"}, {80, "Operating system : Linux 6.1 [7]"}}));
  EXPECT_EQ(lines[43], row({{80, "Installation     : SITE A hostx"}}));
}

TEST(Banner, WideFrameFollowsALongTitle) {
  Ident id;
  id.pgm = field("AB", 11);  // 16 columns of block letters, far narrower than the title
  const auto lines = banner(id, "WIDE");
  // Title from column 39 to 91: the frame lies 7 left and 8 right of it.
  EXPECT_EQ(lines[19], stars(32, 99));
  EXPECT_EQ(lines[32], row({{32, "**"}, {39, kTitle}, {98, "**"}}));
}

TEST(Banner, LongTitleNotesAddressesAndLetterCase) {
  Ident id;
  // The title is printed in three parts, characters 1 to 80, 81 to 160 and 161 to 255. Each part
  // gets its own letter here, so a wrong split shows at once.
  std::string title = std::string(80, 'a');
  title += std::string(20, 'b') + std::string(60, ' ') + std::string(40, 'c');
  id.title = field(title, 255);
  // Notes are printed in lines of 50 characters, so these 70 give one line of 50 and one of 20.
  id.notes = field(std::string(50, 'n') + std::string(20, 'm'), 100);
  runenv::HostFacts f = facts();
  f.local_addresses = {field("Street 1", 50), field("Town", 50)};
  const auto lines = banner(id, "SHORT", f);
  ASSERT_EQ(lines.size(), 40u);
  EXPECT_EQ(lines[19], std::string(79, 'a'));  // an 80-character title starts in column 1 and is cut at 79
  EXPECT_EQ(lines[23], row({{30, std::string(20, 'b')}}));  // characters 81..160, centred on column 40
  expect_narrow_block(lines, 26);
  EXPECT_EQ(lines[31], row({{3, "Special notes for this program version :"}}));
  EXPECT_EQ(lines[32], row({{6, std::string(50, 'n')}}));
  EXPECT_EQ(lines[33], row({{6, std::string(20, 'm')}}));
  EXPECT_EQ(lines[34], " ");
  EXPECT_EQ(lines[35], row({{3, std::string(40, 'c')}}));  // characters 161..255
  EXPECT_EQ(lines[36], row({{6, "Street 1"}}));
  EXPECT_EQ(lines[37], row({{6, "Town"}}));
  EXPECT_EQ(lines[38], " ");
  EXPECT_EQ(lines[39], " ");

  // The fixed labels are raised together with the values. F still holds the two addresses, but
  // they come below the lines checked here.
  f.upper_case = true;
  const auto upper = banner(Ident{}, "SHORT", f);
  EXPECT_EQ(upper[19], row({{9, "*"}, {14, "TRANSFER DISPLACEMENTS FROM GLOBAL MODEL TO SUB-MODEL"}, {72, "*"}}));
  EXPECT_EQ(upper[26], row({{3, "USER ID      : ALICE"}, {43, "CPU ID           : 0012345678"}}));
}

TEST(Banner, HostFieldsCutAndNegativeHostNumber) {
  runenv::HostFacts f = facts();
  f.host_number = -9999;
  f.installation = field(std::string(30, 'i'), 50);
  f.user = field("", 20);
  f.account = field("acct", 20);
  const auto lines = banner(Ident{}, "SHORT", f);
  // The sign takes one of the ten places, which leaves nine digits: -9999 prints as -000009999. A
  // blank user drops the label as well, while the right half stays at column 43.
  EXPECT_EQ(lines[26], row({{43, "CPU id           : -000009999"}}));  // no user id line part
  // Installation cut to 25 characters, and the narrow line to 79 columns.
  EXPECT_EQ(lines[27], row({{3, "Account      : acct"}, {43, "Installation     : " + std::string(18, 'i')}}));
  EXPECT_EQ(lines[27].size(), 79u);
}

TEST(Banner, PgmbanWritesOnTheGivenUnit) {
  TempDir dir;
  UnitCapture out(7);
  Ident id;
  // The NONE call comes first on the same unit, so anything it wrote would raise the count and
  // shift the lines checked below.
  runenv::PGMBAN(7, id.pgm, id.title, id.vers, id.impl, id.notes, id.date, field("NONE", 12));
  runenv::PGMBAN(7, id.pgm, id.title, id.vers, id.impl, id.notes, id.date, field("SHORT", 12));
  const auto lines = out.lines();
  ASSERT_EQ(lines.size(), 32u);  // NONE wrote nothing
  EXPECT_EQ(lines[17], row({{9, "*"}, {34, "K E L D A R"}, {72, "*"}}));
}

TEST(Banner, BanlinWritesOnThePrintUnitWhenSwitchIsZero) {
  TempDir dir;
  std::int32_t in = 5, print = 8;
  // The print unit has to be set before BANLIN is called, because BANLIN is given only a switch
  // and a text, no unit number.
  runenv::IOUNIT(1, in, print);
  UnitCapture out(8);
  // A switch other than zero suppresses the line. The written one keeps its leading and trailing
  // blanks, unlike the records of the banner itself.
  runenv::BANLIN(1, "skipped");
  runenv::BANLIN(0, "  written  ");
  EXPECT_EQ(out.lines(), std::vector<std::string>{"  written  "});
}

TEST(BlockLetters, GlyphPlacementAndWidth) {
  // Each glyph is followed by two blank columns before the next: A ends in column 7, so 1 starts
  // in 10 and ends in 14. K is one column narrower, so its successor starts in 9. A blank is a
  // glyph of 7 columns, 10 to 16 in "A B". A glyph that would not fit whole into N columns is left
  // out, which is why N = 13 gives width 7.
  struct Case { const char* id; std::string text; std::size_t n; int width; std::vector<std::pair<int, int>> glyphs; };
  // glyphs: the first and last column of each glyph drawn, in order.
  const Case cases[] = {
      {"A1", "A1", 131, 14, {{1, 7}, {10, 14}}},
      {"lower-case-and-trailing-blanks", "a1   ", 131, 14, {{1, 7}, {10, 14}}},
      {"outside-the-font-takes-no-room", "A#1", 131, 14, {{1, 7}, {10, 14}}},
      {"K-and-1", "K1E", 131, 22, {{1, 6}, {9, 13}, {16, 22}}},
      {"blank-glyph", "A B", 131, 25, {{1, 7}, {19, 25}}},
      {"last-glyph-would-pass-n", "A1", 13, 7, {{1, 7}}},
      {"exactly-n", "A1", 14, 14, {{1, 7}, {10, 14}}},
      {"empty", "", 131, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::array<std::string, 7> lines;
    // The rows start full of x, so any column BIGLTR does not clear is found below.
    lines.fill(std::string(c.n, 'x'));
    // The start value -1 shows that the width is set even for an empty text.
    std::int32_t width = -1;
    runenv::BIGLTR(c.text, '@', lines, width);
    EXPECT_EQ(width, c.width);
    for (const std::string& l : lines) {
      ASSERT_EQ(l.size(), c.n);
      EXPECT_EQ(l.find_first_not_of(" @"), std::string::npos);  // blanked, then only the fill character
    }
    // Each glyph marks its first and last column in some row; columns between glyphs stay blank.
    std::vector<bool> inside(c.n + 1, false);
    // INSIDE is indexed by column from 1; element 0 is unused.
    for (const auto& [first, last] : c.glyphs) {
      bool first_marked = false, last_marked = false;
      for (const std::string& l : lines) {
        first_marked |= l[static_cast<std::size_t>(first - 1)] == '@';
        last_marked |= l[static_cast<std::size_t>(last - 1)] == '@';
      }
      EXPECT_TRUE(first_marked && last_marked) << first << ".." << last;
      for (int col = first; col <= last; ++col) inside[static_cast<std::size_t>(col)] = true;
    }
    for (std::size_t col = 1; col <= c.n; ++col) {
      if (inside[col]) continue;
      for (const std::string& l : lines) EXPECT_EQ(l[col - 1], ' ') << "column " << col;
    }
  }
}

TEST(BlockLetters, EveryCharacterOfTheFont) {
  // 38 glyphs: A..Z, 0..9, the full stop and the blank; 7 columns wide except K, 1 and the full stop.
  const std::string font = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.";
  // The blank has no marks and would fail the check below, so it is left out of the string; the "A
  // B" case covers it.
  for (char ch : font) {
    SCOPED_TRACE(std::string(1, ch));
    std::array<std::string, 7> lines;
    lines.fill(std::string(20, ' '));
    std::int32_t width = 0;
    runenv::BIGLTR(std::string(1, ch) + "A", '*', lines, width);  // A after it shows where the glyph ends
    const int own = ch == 'K' ? 6 : (ch == '1' || ch == '.') ? 5 : 7;
    // The glyph, two blank columns and the A: 16 for most characters, 15 for K, 14 for 1 and the
    // full stop. All fit into the 20 columns given.
    EXPECT_EQ(width, own + 2 + 7);
    bool marked = false;
    // Only the glyph's own columns are searched, otherwise the marks of the following A would hide
    // an empty glyph.
    for (const std::string& l : lines) marked |= l.substr(0, static_cast<std::size_t>(own)).find('*') != std::string::npos;
    EXPECT_TRUE(marked);
  }
}

TEST(ReportHeader, FourLinesUpperCased) {
  // The x filling shows that the lines are overwritten completely, the fifth one included, which
  // carries no text.
  std::vector<std::string> lines(5, std::string(80, 'x'));
  runenv::HostFacts f = facts();
  f.account = field("acc1", 20);
  f.processor = field("8664-processor-type", 50);  // cut to 16 characters
  f.installation = field("site a hostx-long-name", 50);  // cut to 16 characters
  runenv::fill_report_header(field("KELDAR", 11), field("3.3-01", 10), field("30-JUN-2021", 11), 5, lines, f);
  auto full = [](std::string s) { return s.append(80 - s.size(), ' '); };
  auto cols = [&](std::string a, std::string b, std::string c, std::string d) {
    return full(row({{9, a}, {19, b}, {39, c}, {53, d}}));
  };
  EXPECT_EQ(lines[0], cols("DATE:", "30-JUN-2021", "TIME:", "12:34:56"));
  EXPECT_EQ(lines[1], cols("PROGRAM:", "VELDO KELDAR", "VERSION:", "3.3-01 30-JUN-2021"));
  // The computer field is 20 characters wide, columns 19 to 38: 16 of the processor, a blank, and
  // the first three of the system text.
  EXPECT_EQ(lines[2], cols("COMPUTER:", "8664-PROCESSOR-T LIN", "INSTALLATION:", "SITE A HOSTX-LON"));
  EXPECT_EQ(lines[3], cols("USER:", "ALICE", "ACCOUNT:", "ACC1"));
  EXPECT_EQ(lines[4], std::string(80, ' '));
}

TEST(ReportHeader, ComputerFieldJoinsProcessorAndSystem) {
  std::vector<std::string> lines(4, std::string(72, ' '));
  runenv::fill_report_header("KELDAR", "3.3-01", "30-JUN-2021", 4, lines, facts());
  // Characters from position 18 are columns 19 to 38. The processor's trailing blanks are dropped
  // before joining: 4 + 1 + 13 = 18 characters, then two blanks.
  EXPECT_EQ(lines[2].substr(18, 20), "8664 LINUX 6.1 [7]  ");
  EXPECT_EQ(lines[2].size(), 72u);
}

TEST(ReportHeader, TooFewOrTooShortLinesStayBlank) {
  // The header is written whole or not at all: with fewer than four lines, or with lines of 70
  // characters, even the parts that would fit are left blank. Lines of 72 are enough, as the test
  // above shows.
  struct Case { const char* id; std::size_t n, m; };
  for (const Case& c : {Case{"three-lines", 3, 80}, Case{"seventy-characters", 4, 70}}) {
    SCOPED_TRACE(c.id);
    std::vector<std::string> lines(c.n, std::string(c.m, 'x'));
    runenv::fill_report_header("KELDAR", "3.3-01", "30-JUN-2021", static_cast<std::int32_t>(c.n), lines, facts());
    for (const std::string& l : lines) EXPECT_EQ(l, std::string(c.m, ' '));
  }
}

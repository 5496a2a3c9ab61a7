// runenv/banner.cpp: the program banner (PGMBAN, BANLIN), the block letters of the wide banner (BIGLTR)
// and the report header lines (RPTHDR).
//
// The banner is drawn on a page of 70 lines of 131 columns (lines and columns counted from 1) and then
// written line by line. Two layouts: narrow (79 columns, centred on column 40) and wide (131 columns,
// centred on column 65); "long" adds the page mark and wider spacing, "small" drops the family picture.
#include "runenv/banner.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/recio.hpp"
#include "runenv/config.hpp"
#include "runenv/dates.hpp"
#include "runenv/fields.hpp"
#include "runenv/install.hpp"
#include "runenv/store.hpp"
#include "runenv/text.hpp"

namespace runenv {
namespace {

// ---------------------------------------------------------------------------------------------------------
// Block-letter font of BIGLTR: 7 rows, 7 columns wide except K, 1 and the full stop (5 or 6 columns).
struct Glyph {
  // Lower-case letters have no entry of their own, so a lookup has to be made with the upper-cased
  // character.
  char ch;
  std::array<const char*, 7> rows;  // '#' marks a filled cell; every row has the glyph's width
};

// clang-format off
const Glyph kFont[] = {
  {'A', {"  ###  ", " ## ## ", "##   ##", "##   ##", "#######", "##   ##", "##   ##"}},
  {'B', {"###### ", "##   ##", "##   ##", "###### ", "##   ##", "##   ##", "###### "}},
  {'C', {" ##### ", "##   ##", "##     ", "##     ", "##     ", "##   ##", " ##### "}},
  {'D', {"###### ", "##   ##", "##   ##", "##   ##", "##   ##", "##   ##", "###### "}},
  {'E', {"#######", "##     ", "##     ", "#####  ", "##     ", "##     ", "#######"}},
  {'F', {"#######", "##     ", "##     ", "#####  ", "##     ", "##     ", "##     "}},
  {'G', {" ##### ", "##   ##", "##     ", "##  ###", "##   ##", "##   ##", " ##### "}},
  {'H', {"##   ##", "##   ##", "##   ##", "#######", "##   ##", "##   ##", "##   ##"}},
  {'I', {"#######", "  ###  ", "  ###  ", "  ###  ", "  ###  ", "  ###  ", "#######"}},
  {'J', {"   ####", "     ##", "     ##", "     ##", "##   ##", "##   ##", " ##### "}},
  {'K', {"##  ##", "## ## ", "####  ", "###   ", "####  ", "## ## ", "##  ##"}},
  {'L', {"##     ", "##     ", "##     ", "##     ", "##     ", "##     ", "#######"}},
  {'M', {"##   ##", "### ###", "#######", "## # ##", "##   ##", "##   ##", "##   ##"}},
  {'N', {"##   ##", "###  ##", "#### ##", "## ####", "##  ###", "##   ##", "##   ##"}},
  {'O', {" ##### ", "##   ##", "##   ##", "##   ##", "##   ##", "##   ##", " ##### "}},
  {'P', {"###### ", "##   ##", "##   ##", "###### ", "##     ", "##     ", "##     "}},
  {'Q', {" ##### ", "##   ##", "##   ##", "##   ##", "## # ##", "##  ## ", " #### #"}},
  {'R', {"###### ", "##   ##", "##   ##", "###### ", "## ##  ", "##  ## ", "##   ##"}},
  {'S', {" ##### ", "##   ##", "##     ", " ##### ", "     ##", "##   ##", " ##### "}},
  {'T', {"#######", "  ###  ", "  ###  ", "  ###  ", "  ###  ", "  ###  ", "  ###  "}},
  {'U', {"##   ##", "##   ##", "##   ##", "##   ##", "##   ##", "##   ##", " ##### "}},
  {'V', {"##   ##", "##   ##", "##   ##", "##   ##", " ## ## ", "  ###  ", "   #   "}},
  {'W', {"##   ##", "##   ##", "##   ##", "## # ##", "#######", "### ###", "##   ##"}},
  {'X', {"##   ##", " ## ## ", "  ###  ", "  ###  ", "  ###  ", " ## ## ", "##   ##"}},
  {'Y', {"##   ##", " ## ## ", "  ###  ", "  ###  ", "  ###  ", "  ###  ", "  ###  "}},
  {'Z', {"#######", "    ## ", "   ##  ", "  ##   ", " ##    ", "##     ", "#######"}},
  {'0', {" ##### ", "##  ###", "## # ##", "## # ##", "## # ##", "###  ##", " ##### "}},
  {'1', {"  ## ", " ### ", "#### ", "  ## ", "  ## ", "  ## ", "#####"}},
  {'2', {" ##### ", "##   ##", "     ##", "   ### ", " ##    ", "##     ", "#######"}},
  {'3', {" ##### ", "##   ##", "     ##", "  #### ", "     ##", "##   ##", " ##### "}},
  {'4', {"   ### ", "  #### ", " ## ## ", "##  ## ", "#######", "    ## ", "    ## "}},
  {'5', {"#######", "##     ", "###### ", "     ##", "     ##", "##   ##", " ##### "}},
  {'6', {" ##### ", "##     ", "##     ", "###### ", "##   ##", "##   ##", " ##### "}},
  {'7', {"#######", "     ##", "    ## ", "   ##  ", "  ##   ", "  ##   ", "  ##   "}},
  {'8', {" ##### ", "##   ##", "##   ##", " ##### ", "##   ##", "##   ##", " ##### "}},
  {'9', {" ##### ", "##   ##", "##   ##", " ######", "     ##", "     ##", " ##### "}},
  {'.', {"     ", "     ", "     ", "     ", "     ", " ### ", " ### "}},
  {' ', {"       ", "       ", "       ", "       ", "       ", "       ", "       "}},
};

// The family word VELDO, 10 rows of 54 columns (five letters of 10 columns, one blank column apart).
constexpr std::array<const char*, 10> kFamilyPicture = {
  "**      ** ********** **         ********     ******  ",
  "**      ** ********** **         *********   ******** ",
  "**      ** **         **         **     **  **      **",
  " **    **  **         **         **      ** **      **",
  " **    **  *******    **         **      ** **      **",
  "  **  **   *******    **         **      ** **      **",
  "  **  **   **         **         **      ** **      **",
  "   ****    **         **         **     **  **      **",
  "   ****    ********** ********** *********   ******** ",
  "    **     ********** ********** ********     ******  ",
};
// clang-format on

const Glyph* find_glyph(char c) {
  // A character without a glyph gives a null pointer, which BIGLTR takes as "skip it"; the blank
  // does have a glyph and so takes up 7 columns.
  for (const Glyph& g : kFont)
    if (g.ch == c) return &g;
  return nullptr;
}

// The first row stands for all seven: BIGLTR reads this many characters from each row, so a new
// glyph with a shorter row would be read past its end.
int glyph_width(const Glyph& g) { return static_cast<int>(std::string_view(g.rows[0]).size()); }

// Changes only a to z and ignores the locale; the length of a text stays the same, so it can be
// applied after the columns are laid out.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The banner page: 70 lines of 131 blank columns; text placed at 1-based line and column, cut at the
// right edge. A start left of column 1 is moved to column 1.
class Page {
 public:
  static constexpr int kLines = 70, kCols = 131;
  Page() { lines_.fill(std::string(kCols, ' ')); }
  // A line outside 1..70 is dropped silently, so callers may run past the page end without
  // checking. Blanks in the text overwrite too, and where two texts overlap the later call wins.
  void put(int line, int col, std::string_view text) {
    if (line < 1 || line > kLines) return;
    col = std::max(col, 1);
    std::string& l = lines_[static_cast<std::size_t>(line - 1)];
    for (std::size_t i = 0; i < text.size() && col - 1 + static_cast<int>(i) < kCols; ++i)
      l[static_cast<std::size_t>(col - 1) + i] = text[i];
  }
  // Both ends are included, and nothing is drawn when last is below first. Every cell goes through
  // put, so the part beyond the right edge is cut there.
  void fill(int line, int first, int last, char c) {
    for (int col = first; col <= last; ++col) put(line, col, std::string_view(&c, 1));
  }
  // Unlike put, this does not check the range: n must be 1..70. The output loop of banner_lines
  // keeps to that by capping its end at kLines.
  const std::string& line(int n) const { return lines_[static_cast<std::size_t>(n - 1)]; }
 private:
  std::array<std::string, kLines> lines_;
};

// A style that is not narrow uses the wide layout. The value small matters only with narrow, since
// draw_wide does not take the style at all.
struct Style {
  bool none = false, long_ = false, narrow = false, small = false;
};

// The names match exactly, in upper case: "short" is not recognised and falls through to the batch
// or interactive default. The braces follow the field order none, long_, narrow, small, so "WIDE"
// becomes long but not narrow.
Style style_of(std::string_view text, bool batch) {
  const std::string_view s = trimmed(text);
  if (s == "NONE") return {true, false, false, false};
  if (s == "SHORT") return {false, false, true, false};
  if (s == "SHORT/SMALL") return {false, false, true, true};
  if (s == "NARROW") return {false, true, true, false};
  if (s == "NARROW/SMALL") return {false, true, true, true};
  if (s == "LONG" || s == "WIDE") return {false, true, false, false};
  return batch ? Style{false, true, false, false} : Style{false, false, true, false};
}

// Characters FIRST..LAST (1-based) of S, blank where S is shorter.
std::string columns(std::string_view s, std::size_t first, std::size_t last) {
  // The result always has last - first + 1 characters, so a title shorter than 255 can be split at
  // fixed positions without a range error.
  std::string out;
  for (std::size_t i = first; i <= last; ++i) out += i <= s.size() ? s[i - 1] : ' ';
  return out;
}

int length_of(std::string_view s) { return static_cast<int>(trimmed_length(s)); }

// The host number in 10 positions with leading zeros; negative: a minus sign and 9 digits.
std::string host_number_text(std::int32_t n) {
  // The text is given its full 10 characters before the call because TXPINT writes into it; the
  // count it returns in nchars is not needed here.
  std::string text(10, ' ');
  std::int32_t nchars = 0;
  TXPINT(n, "Z", text, 10, nchars);
  return text;
}

// Narrow layout: family picture (or the small word), spaced-out name, title and frame. Returns the next line.
int draw_narrow(Page& page, const Style& st, std::string_view name, std::string_view title) {
  // Everything is placed from name_line and the gap. The short style with the picture has its
  // frame top on 16, name on 18, title on 20, frame bottom on 22, and the next free line returned
  // is 24; the long style gives 20, 22, 24, 26 and 30.
  int name_line, frame_top;
  if (st.small) {
    page.put(st.long_ ? 6 : 5, 33, "V  E  L  D  O");
    frame_top = 3;
    name_line = st.long_ ? 9 : 7;
  } else {
    for (int r = 0; r < 10; ++r) page.put(4 + r, 7, kFamilyPicture[static_cast<std::size_t>(r)]);
    frame_top = st.long_ ? 20 : 16;
    name_line = st.long_ ? 22 : 18;
  }
  const int nlen = static_cast<int>(name.size());
  // Each letter is followed by a blank, so a name of n letters takes 2n columns and starts n
  // columns left of 40: five letters stand in columns 35, 37, 39, 41 and 43.
  std::string spaced;
  for (char c : name) (spaced += c) += ' ';
  page.put(name_line, 40 - nlen, spaced);

  const int gap = (st.small && st.long_) ? 3 : 2;
  const int title_line = name_line + gap;
  const int tlen = static_cast<int>(title.size());
  page.put(title_line, 40 - tlen / 2, title);

  // The frame starts from a minimum and only grows. The small style needs 28..51 to enclose the
  // family word in columns 33..45; otherwise 40..40 lets name and title decide. A 5-letter name
  // gives 30..49, and a 20-character title (columns 30..49) widens that to 25..55, leaving 4
  // blanks on the left and 5 on the right.
  int left = st.small ? 28 : 40, right = st.small ? 51 : 40;
  left = std::min(left, 35 - nlen);
  right = std::max(right, 44 + nlen);
  left = std::min(left, 35 - tlen / 2);
  right = std::max(right, 45 + tlen - tlen / 2);
  const int frame_bottom = title_line + gap;
  // A title of 70 characters gives left = 0. The frame is then left out altogether, because put
  // would move its left edge to column 1, onto the text; the line positions stay as if it were
  // there.
  if (left >= 1) {
    page.fill(frame_top, left, right, '*');
    page.fill(frame_bottom, left, right, '*');
    for (int l = frame_top + 1; l < frame_bottom; ++l) {
      page.put(l, left, "*");
      page.put(l, right, "*");
    }
  }
  return frame_bottom + (st.long_ ? 4 : 2);
}

// Wide layout: family picture, the name in block letters, title and double frame. Returns the next line.
int draw_wide(Page& page, std::string_view name, std::string_view title) {
  for (int r = 0; r < 10; ++r) page.put(7 + r, 32, kFamilyPicture[static_cast<std::size_t>(r)]);

  // The rows must have their full length before the call, as BIGLTR takes the drawing width from
  // the fields it is given and does not lengthen them.
  std::array<std::string, 7> big;
  big.fill(std::string(Page::kCols, ' '));
  std::int32_t width = 0;
  BIGLTR(name, '*', std::span<std::string, 7>(big), width);
  // Five 7-column letters with four gaps of 2 are 43 wide and start at 65 - 21 = 44, ending at 86.
  // Very wide names are pinned to column 1, as the formula would give 0 for a width of 131.
  const int start = width > 127 ? 1 : 65 - width / 2;
  for (int r = 0; r < 7; ++r) page.put(24 + r, start, std::string_view(big[static_cast<std::size_t>(r)]).substr(0, width));

  const int tlen = static_cast<int>(title.size());
  const int tstart = 65 - tlen / 2, tend = tstart + tlen - 1;
  page.put(33, tstart, title);

  // The frame is first fitted to the name: for columns 44..86 it is 37..94. If fewer than 6
  // columns remain between the title's end and the right edge, it is fitted to the title instead:
  // a 50-character title ends at 89, leaving 4, so the frame becomes 33..97.
  int left = start - 7, right = start + width - 1 + 8;
  if (right - tend - 1 < 6) {
    left = tstart - 7;
    right = tend + 8;
  }
  // A name wider than 115 columns would need a left edge before column 1, so it is drawn without a
  // frame.
  if (left >= 1) {
    for (int l : {20, 21, 36, 37}) page.fill(l, left, right, '*');
    // The two outermost columns on each side are starred on every line from 20 to 37, which with
    // the two full lines at top and bottom makes the frame double.
    for (int l = 20; l <= 37; ++l)
      for (int c : {left, left + 1, right - 1, right}) page.put(l, c, "*");
  }
  return 40;
}

}  // namespace

void BIGLTR(std::string_view TEXT, char FILL, std::span<std::string, 7> LINES, std::int32_t& NWIDTH) {
  // The shortest field limits all seven rows, so a glyph is either drawn whole or not at all.
  std::size_t n = LINES[0].size();
  for (std::string& l : LINES) n = std::min(n, l.size());
  for (std::string& l : LINES) std::fill(l.begin(), l.end(), ' ');
  NWIDTH = 0;
  std::size_t pos = 0;  // 0-based column where the next glyph starts
  for (char c : trimmed(TEXT)) {
    const Glyph* g = find_glyph(upper(c));
    // Skipped before pos moves, so an unknown character leaves neither a hole nor an extra gap.
    if (g == nullptr) continue;
    const std::size_t w = static_cast<std::size_t>(glyph_width(*g));
    // Drawing stops here instead of trying later glyphs, so what is drawn is a leading part of the
    // text even when a narrower letter further on would still fit.
    if (pos + w > n) break;
    for (std::size_t r = 0; r < 7; ++r)
      for (std::size_t k = 0; k < w; ++k)
        if (g->rows[r][k] != ' ') LINES[r][pos + k] = FILL;
    // The width leaves out the gap that pos includes. For "A1", A ends at 7, the next glyph starts
    // at offset 9 and is 5 wide, so the width is 14; with fields of 13 characters only A is drawn
    // and it stays 7.
    NWIDTH = static_cast<std::int32_t>(pos + w);
    pos += w + 2;
  }
}

// Lays out the whole page in memory first and then copies it out line by line. It reads the
// machine and the run only through facts, so the same arguments give the same lines.
std::vector<std::string> banner_lines(const std::string& PGM, const std::string& TITLE, const std::string& VERS,
                                      const std::string& IMPL, const std::string& NOTES, const std::string& DATE,
                                      const std::string& STYLE, const HostFacts& facts) {
  const Style st = style_of(STYLE, facts.batch);
  if (st.none) return {};
  Page page;
  if (st.long_) page.put(1, 1, "1");

  const std::string name(trimmed(PGM));
  // TITLE is one field holding three texts: characters 1..80 go inside the frame, 81..160 centred
  // below it, and 161..255 under the identification block.
  const std::string title1(trimmed(columns(TITLE, 1, 80)));
  const int next = st.narrow ? draw_narrow(page, st, name, title1) : draw_wide(page, name, title1);

  const int left = st.narrow ? 3 : 16, right = st.narrow ? 43 : 80, centre = st.narrow ? 40 : 65;
  const int wider = st.long_ ? 3 : 2;  // spacing of the long styles
  int cur = next;
  const std::string title2(trimmed(columns(TITLE, 81, 160)));
  if (!title2.empty()) {
    page.put(cur, centre - static_cast<int>(title2.size()) / 2, title2);
    // The line is used up only when there is a second title; without one the block below moves up.
    cur += (st.narrow && st.long_) ? 3 : 2;
  }

  // A field's first N characters without trailing blanks (the host texts are 20 or 25 characters here).
  auto cut = [](std::string_view s, std::size_t n = std::string_view::npos) {
    // The default length npos means no limit; min keeps the count within the text before the
    // trailing blanks go.
    return std::string(trimmed(s.substr(0, std::min(n, s.size()))));
  };
  page.put(cur, left, "Program id   : " + cut(VERS));
  page.put(cur + 1, left, "Release date : " + cut(DATE));
  page.put(cur + 2, left, "Access time  : " + facts.date + " " + facts.time);
  // A missing user or account leaves its row empty but does not move the others, because the
  // right-hand column uses the same five rows.
  if (length_of(facts.user) > 0) page.put(cur + 3, left, "User id      : " + cut(facts.user, 20));
  if (length_of(facts.account) > 0) page.put(cur + 4, left, "Account      : " + cut(facts.account, 20));
  // The right-hand column is written after the left one, so it replaces whatever a long left-hand
  // value has put from this column on.
  page.put(cur, right, "Computer         : " + cut(facts.processor, 25));
  page.put(cur + 1, right, "Impl. update     : " + cut(IMPL));
  page.put(cur + 2, right, "Operating system : " + cut(facts.os_text, 25));
  page.put(cur + 3, right, "CPU id           : " + host_number_text(facts.host_number));
  page.put(cur + 4, right, "Installation     : " + cut(facts.installation, 25));
  int last = cur + 4;

  const std::string notes(trimmed(NOTES));
  if (!notes.empty()) {
    const int head = last + wider;
    page.put(head, left, "Special notes for this program version :");
    last = head;
    // Notes are cut every 50 characters without regard to words: 120 characters give lines of 50,
    // 50 and 20.
    for (std::size_t p = 0; p < notes.size(); p += 50) page.put(++last, left + 3, notes.substr(p, 50));
  }
  last += wider;
  const std::string title3 = columns(TITLE, 161, 255);
  if (length_of(title3) > 0) page.put(last, left, title3);
  // The line is advanced before each address, so the first one stands just below the third title's
  // line, whether or not that title is blank.
  for (const std::string& a : facts.local_addresses) page.put(++last, left + 3, trimmed(a));

  // Two blank lines close the banner. The cap matters because last can run past the page with long
  // notes, and Page::line must not be asked for a line above 70.
  const int end = std::min(last + 2, Page::kLines);
  const std::size_t width = st.narrow ? 79 : 131;
  std::vector<std::string> out;
  for (int l = 1; l <= end; ++l) {
    std::string text(trimmed(std::string_view(page.line(l)).substr(0, width)));
    // A record is never empty: blank page lines go out as a single blank.
    if (text.empty()) text = " ";
    if (facts.upper_case) std::transform(text.begin(), text.end(), text.begin(), upper);
    out.push_back(std::move(text));
  }
  return out;
}

void fill_report_header(const std::string& PGM, const std::string& VERS, const std::string& DATE,
                        std::int32_t NLINES, std::span<std::string> LINES, const HostFacts& facts) {
  // A negative NLINES counts as 0, and one larger than the span is cut to the span, so no field
  // outside it is touched.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(NLINES, 0)), LINES.size());
  std::size_t m = SIZE_MAX;
  for (std::size_t i = 0; i < n; ++i) {
    std::fill(LINES[i].begin(), LINES[i].end(), ' ');
    m = std::min(m, LINES[i].size());
  }
  // 72 is the last column used: the right-hand values start at 53 and are 20 long. This test also
  // covers n = 0, where m still has its start value.
  if (n < 4 || m < 72) return;
  auto put = [&](std::size_t line, std::size_t col, std::string_view text, std::size_t width) {
    // The replacement keeps the line's length only as long as fit returns exactly width
    // characters; any other length would shift the columns to the right of it.
    const std::string f = fit(text, width);
    LINES[line - 1].replace(col - 1, width, f);
  };
  auto trim = [](std::string_view s) { return std::string(trimmed(s)); };
  // Each row is label, value, label, value. The computer text shares 20 characters: a processor
  // name using all 16 of its own leaves one blank and 3 characters of the operating-system text.
  const std::string rows[4][4] = {
      {"DATE:", facts.date, "TIME:", facts.time},
      {"PROGRAM:", "VELDO " + trim(PGM), "VERSION:", trim(VERS) + " " + trim(DATE)},
      {"COMPUTER:", trim(fit(facts.processor, 16)) + " " + trim(facts.os_text), "INSTALLATION:",
       fit(facts.installation, 16)},
      {"USER:", facts.user, "ACCOUNT:", facts.account},
  };
  for (std::size_t r = 0; r < 4; ++r) {
    put(r + 1, 9, rows[r][0], rows[r][0].size());
    put(r + 1, 19, rows[r][1], 20);
    put(r + 1, 39, rows[r][2], rows[r][2].size());
    put(r + 1, 53, rows[r][3], 20);
  }
  // Upper-casing comes last so that labels, caller texts and host texts are all treated alike.
  for (std::size_t i = 0; i < n; ++i) std::transform(LINES[i].begin(), LINES[i].end(), LINES[i].begin(), upper);
}

// The texts are created at their full blank length before each call because the services fill them
// in place.
HostFacts host_facts() {
  HostFacts f;
  std::string user(20, ' '), account(20, ' ');
  std::int32_t batch = 0;
  USRACC(user, account, batch);
  std::string install(50, ' '), cpu(50, ' '), os(50, ' ');
  std::int32_t hostno = 0, lcase = 0;
  SYSINF(install, cpu, os, hostno, lcase);
  f.user = user;
  f.account = account;
  // Only the lowest bit of the flag word counts as true or false.
  f.batch = (batch & 1) != 0;
  f.installation = install;
  f.processor = cpu;
  f.os_text = os;
  f.host_number = hostno;
  f.upper_case = (lcase & 1) != 0;
  f.date.assign(11, ' ');
  f.time.assign(8, ' ');
  DATTXT(f.date);
  TIMTXT(f.time);
  std::array<std::string, 5> addresses;
  addresses.fill(std::string(50, ' '));
  std::int32_t found = 0;
  CFGGET("GET", "LOCAL-ADDRESSES", addresses, 5, found);
  // The count is clamped to the five fields provided, so an unexpected value cannot index outside
  // the array.
  for (std::int32_t i = 0; i < std::clamp(found, 0, 5); ++i) f.local_addresses.push_back(addresses[static_cast<std::size_t>(i)]);
  return f;
}

void PGMBAN(std::int32_t IUNIT, const std::string& PGM, const std::string& TITLE, const std::string& VERS,
            const std::string& IMPL, const std::string& NOTES, const std::string& DATE, const std::string& STYLE) {
  // banner_lines would return nothing for this style anyway; returning here saves collecting the
  // host facts.
  if (trimmed(STYLE) == "NONE") return;
  const std::vector<std::string> lines = banner_lines(PGM, TITLE, VERS, IMPL, NOTES, DATE, STYLE, host_facts());
  std::int32_t input = 0, print = 0;
  IOUNIT(2, input, print);
  for (const std::string& line : lines) {
    // The choice is made by comparing unit numbers, so the print unit is recognised even when the
    // caller passes its number explicitly.
    if (IUNIT == print) BANLIN(0, line);
    else platform::recio::write_line(IUNIT, line);
  }
}

void BANLIN(std::int32_t ISW, const std::string& LINE) {
  if (ISW != 0) return;
  std::int32_t input = 0, print = 0;
  IOUNIT(2, input, print);
  platform::recio::write_line(print, LINE);
}

void RPTHDR(const std::string& PGM, const std::string& VERS, const std::string& DATE, std::int32_t NLINES,
            std::span<std::string> LINES) {
  // The facts are collected anew on each call, so the header shows the time of this call and not
  // that of the banner.
  fill_report_header(PGM, VERS, DATE, NLINES, LINES, host_facts());
}

}  // namespace runenv

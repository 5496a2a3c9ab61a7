// setup/input_file.cpp: KDGUIF, the reader of the input file KELDAR.INP: keyword records in any order,
// their items, the list records KDSSCOPE, KDSETSCP and KDNEWBCS, and the defaults applied at the end of
// the file. Any error stops reading with its own code, reported through KDSTAT.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "iftoolkit/model_files.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"
#include "runenv/files.hpp"
#include "runenv/message.hpp"
#include "runenv/text.hpp"
#include "setup/run_parameters.hpp"
#include "setup/status_report.hpp"

namespace setup {

using I4 = std::int32_t;

namespace {

KDPARM parameters;

constexpr std::array<std::string_view, 19> kKeywords = {
    "KDTASKSW ", "KDCOOTOL ", "KDMATELN ", "KDMIXDOF ", "KDGLOPRF ", "KDGLONAM ", "KDSUBPRF ",
    "KDSUBNAM ", "KDSSCOPE ", "KDSETSCP ", "KDSREPRF ", "KDSRENAM ", "KDNEWBCS ", "KDSOMEDF ",
    "KDNTSRCH ", "KDSKBNBX ", "KDCONTSR ", "KDBINSRC ", "KDENDFIL "};
enum Keyword {
  KDTASKSW = 1, KDCOOTOL, KDMATELN, KDMIXDOF, KDGLOPRF, KDGLONAM, KDSUBPRF, KDSUBNAM, KDSSCOPE, KDSETSCP,
  KDSREPRF, KDSRENAM, KDNEWBCS, KDSOMEDF, KDNTSRCH, KDSKBNBX, KDCONTSR, KDBINSRC, KDENDFIL
};

constexpr int kMostSupWithSets = 100;  // MAXSUP_W_SETS
constexpr int kMostSets = 100;         // MAXSETS_TOT
// Codes of our own where the line-count formula gives 0 or leaves the 4-byte integers, and for new
// boundary-condition nodes beyond the table.
constexpr I4 kScopeCountCode = -2899, kNewBcCountCode = -3299, kNewBcTableFull = -3204;
// Codes of our own for a new boundary condition's code word that does not give its DOFs' fix codes.
constexpr I4 kNewBcCodeBelow0 = -3205, kNewBcCodeTooLong = -3206;
// Code of our own for a line count that takes in a line the reader would take for a record's keyword line.
constexpr I4 kCountTakesInRecord = -1005;
// Codes of our own, less the record's last line L that the file holds, for a KDSSCOPE and a KDNEWBCS whose
// lines run past the end of the file (KDSETSCP's count larger than its lines gives -29900 - L).
constexpr I4 kScopePastEnd = -28900, kNewBcPastEnd = -32900, kSetsPastEnd = -29900;
// Codes of our own for a line that holds a CR (a file whose lines end in CR alone reads as one line), and for
// one whose text goes on past column 132, where the reader cuts it.
constexpr I4 kLineHoldsCr = -1006, kTextPastCut = -1007;
// Codes of our own for a line that holds a tab (only blanks separate words), and for one that holds a byte no
// line of text holds (a byte-order mark, a ^Z, a form feed, a NUL).
constexpr I4 kLineHoldsTab = -1008, kLineHoldsStrayByte = -1009;
constexpr std::size_t kLineLength = 132;

/// A line-count code 10000 - 10000c - n (or 100000 - ...) computed in 64 bits; never 0.
I4 count_code(std::int64_t unit, std::int64_t c, std::int64_t n, I4 fallback) {
  const std::int64_t v = unit - unit * c - n;
  return v == 0 || v < INT32_MIN || v > INT32_MAX ? fallback : static_cast<I4>(v);
}

struct Reader {
  Reader(I4 unit, float& t, FileNames& pr, FileNames& nm, std::string& tk)
      : IUNIT(unit), tol(t), prefix(pr), name(nm), task(tk) {}
  I4 IUNIT;
  float& tol;
  FileNames& prefix;
  FileNames& name;
  std::string& task;
  KDPARM& p = parameters;
  I4 code = 0;                  // the code that stopped reading
  std::string callee = "      ";  // the scanner last called
  std::string line;
  I4 cut_text = 0;              // the current line's last column that is not blank, where the cut drops it
  I4 line_number = 0;           // of the current line in the file
  std::string_view keyword;     // of the record being read
  I4 keyword_line = 0;          // its first line in the file
  I4 last_task = 0, last_match = 0, last_mix = 0, last_skip = 0;
  std::string contsr = "TRUE", binsrc = "TRUE";  // the remembered switch words
  int sets_total = 0;

  bool stop(I4 c, const char* tag) {
    code = c;
    callee = tag;
    return false;
  }
  /// The next line, cut or blank-padded to 132 characters; false at the end of the file, and after the stop
  /// of a line that holds a CR (any line: in a file whose lines end in CR alone the first line holds the
  /// file). Unless SKIPPED (a line a count passes over unread), a line whose text goes on past column 132
  /// stops the reading too, a comment aside: the cut would lose what it states.
  bool next(bool skipped = false) {
    std::string l;
    const int ios = platform::recio::read_line(IUNIT, l);
    if (ios != 0) {
      if (ios > 0) {  // a read error, not the end
        std::string text(60, ' ');
        runenv::IOSTXT(ios, text);
        say_lines({"ERROR: KELDAR.INP could not be read", "File: KELDAR.INP, Line: $$$$$$$$", runenv::trimmed(text)},
                  {line_number + 1}, 2);
        stop(ios, "KDGUIF");
      }
      return false;
    }
    line = runenv::fit(l, kLineLength);
    ++line_number;
    if (const std::size_t cr = l.find('\r'); cr != std::string::npos) return holds_cr(l, cr);
    if (!skipped) {
      if (const runenv::StrayByte b = runenv::stray_byte(l); !b.name.empty()) return holds_stray_byte(b);
      // A tab is no blank: TXGWRD would read it as a character of the word it stands in, or as a word of its
      // own on a line of blanks and tabs (a comment aside).
      if (const std::size_t tab = line.find('\t'); tab != std::string::npos) {
        const std::string tag = callee;
        const bool comment = is_comment();
        callee = tag;
        if (!comment) return holds_tab(tab);
      }
    }
    const std::size_t last = l.find_last_not_of(" \t");  // blanks and tabs past the cut lose nothing
    const bool cut = last != std::string::npos && last >= kLineLength;
    cut_text = cut ? static_cast<I4>(std::min<std::size_t>(last + 1, INT32_MAX)) : 0;
    if (skipped || cut_text == 0) return true;
    const std::string tag = callee;  // the scanner last called stays named
    const bool comment = is_comment();
    callee = tag;
    return comment || text_past_cut();
  }
  /// The stop of the current line L, which holds a CR at CR (from 0): only LF and CR LF end a line.
  bool holds_cr(std::string_view l, std::size_t cr) {
    const std::size_t text = l.find_first_not_of(" \t\r", cr);
    std::vector<std::string_view> lines{"ERROR: Line of KELDAR.INP holds a CR before its end",
                                        "File: KELDAR.INP, Line: $$$$$$$$, Column: $$$$$$$$"};
    // Text after it on the first line read, or text and another CR: CRs ended the lines where they were
    // written (a file of CR ends reads as one line, its last CR taken as a line end's). One CR inside a later
    // line is a stray character, of which the line and column say enough.
    if (text != std::string_view::npos && (line_number == 1 || l.find('\r', text) != std::string_view::npos))
      lines.push_back("The file's lines end in CR alone: end them in LF or CR LF");
    say_lines(lines, {line_number, static_cast<I4>(std::min<std::size_t>(cr + 1, INT32_MAX))}, 2);
    return stop(kLineHoldsCr, "      ");
  }
  /// The stop of the current line, which holds a tab at TAB (from 0): only blanks separate its words.
  bool holds_tab(std::size_t tab) {
    say_lines({"ERROR: Line of KELDAR.INP holds a tab", "File: KELDAR.INP, Line: $$$$$$$$, Column: $$$$$$$$",
               "Only blanks separate its words: write blanks in place of the tab"},
              {line_number, static_cast<I4>(tab + 1)}, 2);
    return stop(kLineHoldsTab, "      ");
  }
  /// The stop of the current line, which holds the byte B that no line of text holds.
  bool holds_stray_byte(const runenv::StrayByte& b) {
    const std::string what = "ERROR: Line of KELDAR.INP holds " + std::string(b.name);
    say_lines({what, "File: KELDAR.INP, Line: $$$$$$$$, Column: $$$$$$$$", "No line of text holds it: remove it"},
              {line_number, static_cast<I4>(std::min<std::size_t>(b.column, INT32_MAX))}, 2);
    return stop(kLineHoldsStrayByte, "      ");
  }
  /// The stop of the current line, whose text goes on past column 132 to column CUT_TEXT.
  bool text_past_cut() {
    say_lines({"ERROR: Line of KELDAR.INP holds text past column 132",
               "File: KELDAR.INP, Line: $$$$$$$$, Characters: $$$$$$$$"},
              {line_number, cut_text}, 2);
    return stop(kTextPastCut, "      ");
  }
  bool word(I4 n, std::string& w) {
    w.assign(132, ' ');
    I4 s = 0;
    callee = "TXGWRD";
    runenv::TXGWRD(line, n, " ", w, s);
    w = std::string(runenv::trimmed(w));
    return s == 0;
  }
  bool is_comment() {
    std::string w;
    return word(1, w) && w == "%";
  }
  /// Word N read as a number by READER (named NAME); a missing word stops with MISSING, a bad one with the
  /// reader's status. A value that is not finite (NaN, Inf, Infinity, as the run time reads them) is out of
  /// range, as 1.0E+39 is: the reader's status for that.
  template <class T>
  bool number(I4 n, I4 missing, T& v, T (*reader)(std::string_view, I4&), const char* name) {
    std::string w;
    if (!word(n, w)) return missing_word(n, missing);
    I4 s = 0;
    callee = name;
    v = reader(w, s);
    if (double x = 0; s != 0 && platform::edit::read_f(w, 0, x) == 0 && !std::isfinite(x)) reader("1.0E+39", s);
    if (s != 0) word_error(of_keyword(std::is_same_v<T, I4> ? "is not a whole number" : "is not a number"), n, w);
    return s == 0 || stop(s, name);
  }
  /// "ERROR: Word of" the keyword and WHAT.
  std::string of_keyword(std::string_view what) const {
    return "ERROR: Word of " + std::string(runenv::trimmed(keyword)) + " " + std::string(what);
  }
  /// The message TEXT of a fault of word N, holding W (empty: the line has no such word), of the current
  /// line: the text, the file and line, the word and what it holds.
  void word_error(const std::string& text, I4 n, std::string_view w) const {
    runenv::MSGPUT(text);
    runenv::MSGPUT("File: KELDAR.INP, Line: $$$$$$$$");
    runenv::MSGINT(line_number);
    runenv::MSGPUT(w.empty() ? "Word: $$$$$$$$" : "Word: $$$$$$$$, Value:");
    runenv::MSGINT(n);
    if (!w.empty()) runenv::MSGTXT(1, w);
    runenv::MSGUSE(2);
  }
  /// The stop with CODE of a line without its word N, named.
  bool missing_word(I4 n, I4 code) {
    word_error(of_keyword("is missing"), n, "");
    return stop(code, "TXGWRD");
  }
  /// The stop of a list record whose line count C runs past the end of the file, which holds its lines
  /// up to L (the keyword line 1, comments not counted): the message naming the keyword, its line in the
  /// file and both counts, and the code BASE - L; the tag blank, or (KEEP_TAG) that of the scanner last
  /// called.
  bool past_end(I4 c, I4 L, I4 base, bool keep_tag = false) {
    say_lines({"ERROR: Lines of " + std::string(runenv::trimmed(keyword)) + " run past the end of the file",
               "File: KELDAR.INP, Line: $$$$$$$$", "Line count: $$$$$$$$, Lines in the file: $$$$$$$$"},
              {keyword_line, c, L}, 2);
    code = base - L;
    if (!keep_tag) callee = "      ";
    return false;
  }
  /// The stop of a list record whose line count C is not 1 + its number N of list lines: the message naming
  /// the keyword, its line in the file and both numbers, then CODE with a blank tag.
  bool wrong_count(I4 c, I4 n, const char* lines, I4 code) {
    say_lines({"ERROR: Line count of " + std::string(runenv::trimmed(keyword)) + " is not 1 + its number of " + lines,
               "File: KELDAR.INP, Line: $$$$$$$$", "Line count: $$$$$$$$, No. of " + std::string(lines) + ": $$$$$$$$$$$"},
              {keyword_line, c, n}, 2);
    return stop(code, "      ");
  }
  bool integer(I4 n, I4 missing, I4& v) { return number(n, missing, v, runenv::TXGINT, "TXGINT"); }
  bool real(I4 n, I4 missing, float& v) { return number(n, missing, v, runenv::TXGREA, "TXGREA"); }
  /// A file field from word 3 on into FIELD; false (with MISSING) when there is none and MISSING is not 0.
  bool file_field(std::string& field, I4 missing) {
    I4 s = 0;
    callee = "KD_TXGFLN";
    KD_TXGFLN(line, 2, " ", field, s);
    if (s == 0 || missing == 0) return true;
    word_error(of_keyword("is missing"), 3, "");
    return stop(missing, "KD_TXGFLN");
  }
  /// A switch word: the item's first 5 characters; false, true, or unchanged for another word.
  std::string switch_word(I4 n, bool& flag) {
    std::string w;
    if (!word(n, w)) w.clear();
    w = w.substr(0, 5);
    if (w.empty() || w == "FALSE" || w == "false") flag = false;
    else if (w == "TRUE" || w == "true") flag = true;
    return w;
  }

  bool scope(I4 c) {
    p.SCOPE_SUPTYP.fill(0);  // no pair of an earlier list survives an interrupted one
    p.SCOPE_SUPIDX.fill(0);
    I4 type = 0, n = 0;
    if (!integer(3, -2801, type) || !integer(4, -2802, n)) return false;
    if (type == 0) runenv::assign_field(p.SCOPE_MODE, "ALL");
    if (type == 1) runenv::assign_field(p.SCOPE_MODE, "INCLUDE");
    if (type == 2) runenv::assign_field(p.SCOPE_MODE, "EXCLUDE");
    p.NSCOPE = n;
    if (static_cast<std::int64_t>(c) != static_cast<std::int64_t>(n) + 1)
      return wrong_count(c, n, "pairs", count_code(10000, c, n, kScopeCountCode));
    for (I4 L = 2, i = 0; i < n;) {
      if (!next()) return code == 0 && past_end(c, L - 1, kScopePastEnd);
      if (is_comment()) continue;
      I4 t = 0, x = 0;
      if (!integer(1, -2 * L - 97, t) || !integer(2, -2 * L - 98, x)) return false;
      // Pairs beyond the table are read and passed over; the scope builder refuses such a scope.
      if (i < KDPARM::kMostPairs) {
        p.SCOPE_SUPTYP[static_cast<std::size_t>(i)] = t;
        p.SCOPE_SUPIDX[static_cast<std::size_t>(i)] = x;
      }
      ++i;
      ++L;
    }
    return true;
  }

  bool sets(I4 c) {
    I4 m = 0;
    if (!integer(3, -29101, m)) return false;
    if (m > kMostSupWithSets) {
      const std::vector<std::string> label{"MAXIMUM NUMBER OF SUPERELEMENTS (MAXSUP_W_SETS):"};
      const std::vector<I4> value{kMostSupWithSets};
      KDERRI(" ", "KDGUIF", "Maximum number of Superelements with SETs to searh",
             "among is exceeded in the input file KELDAR.INP", label, value, 1, -2910);
      return stop(-2910, "      ");
    }
    I4 L = 1;
    for (I4 k = 1; k <= m; ++k) {
      if (L >= c) return true;  // the line count ends the record here
      if (!next()) return code == 0 && past_end(c, L, kSetsPastEnd, true);
      if (is_comment()) {
        --k;
        continue;
      }
      ++L;
      I4 type = 0, index = 0, nsets = 0;
      if (!integer(1, -29200 - L, type) || !integer(2, -29300 - L, index) || !integer(3, -29400 - L, nsets))
        return false;
      for (I4 s = 1; s <= nsets; ++s) {
        if (L >= c) return true;
        if (!next(true)) return code == 0 && past_end(c, L, kSetsPastEnd, true);
        std::string w1, w2;
        word(1, w1);
        word(2, w2);
        if (w1 == "%" || w2 == "%") {
          --s;
          continue;
        }
        if (cut_text != 0) return text_past_cut();
        if (++sets_total > kMostSets) {
          const std::vector<std::string> label{"MAXIMUM NUMBER OF SETS (MAXSETS_TOT):"};
          const std::vector<I4> value{kMostSets};
          KDERRI(" ", "KDGUIF", "Maximum total number of SETs to search among exceeded", "in the input file KELDAR.INP",
                 label, value, 1, -2920);
          return stop(-2920, "      ");
        }
        ++L;
        if (!word(1, w1)) return missing_word(1, -29500 - L);
        if (!word(2, w2)) return missing_word(2, -29600 - L);
      }
    }
    if (c > L) {
      say_lines({"ERROR: Line count of KDSETSCP is larger than its lines", "File: KELDAR.INP, Line: $$$$$$$$",
                 "Line count: $$$$$$$$, Lines: $$$$$$$$"},
                {keyword_line, c, L}, 2);
      code = kSetsPastEnd - L;  // the tag stays that of the scanner last called
      return false;
    }
    return true;
  }

  bool new_bcs(I4 c) {
    I4 n = 0, ndof = 0;
    if (!integer(3, -3201, n)) return false;
    if (static_cast<std::int64_t>(c) != static_cast<std::int64_t>(n) + 1)
      return wrong_count(c, n, "nodes", count_code(100000, c, n, kNewBcCountCode));
    if (!integer(4, -3202, ndof)) return false;
    if (ndof < 3 || ndof > 6) {
      say_lines({"ERROR: Number of DOFs of KDNEWBCS (word 4) is not 3 to 6", "File: KELDAR.INP, Line: $$$$$$$$",
                 "No. of DOFs: $$$$$$$$$$$"},
                {keyword_line, ndof}, 2);
      return stop(-3203, "      ");
    }
    if (static_cast<std::int64_t>(p.NNEWBC) + n > KDPARM::kMostNewBc) {
      const std::vector<std::string> label{"MAXIMUM NUMBER OF NEW BOUNDARY CONDITION NODES:"};
      const std::vector<I4> value{KDPARM::kMostNewBc};
      KDERRI(" ", "KDGUIF", "Maximum number of new boundary condition nodes (1000)",
             "exceeded in the input file KELDAR.INP", label, value, 1, kNewBcTableFull);
      return stop(kNewBcTableFull, "      ");
    }
    for (I4 L = 2, i = 0; i < n;) {
      if (!next()) return code == 0 && past_end(c, L - 1, kNewBcPastEnd);
      if (is_comment()) continue;
      const auto at = static_cast<std::size_t>(p.NNEWBC);
      std::array<float, 3>& xyz = p.NEWBC_XYZ[at];
      if (!real(1, -4 * L - 193, xyz[0]) || !real(2, -4 * L - 194, xyz[1]) || !real(3, -4 * L - 195, xyz[2]) ||
          !integer(4, -4 * L - 196, p.NEWBC_CODE[at]))
        return false;
      // The code's digits are the fix codes of the node's NDOF DOFs: none below 0, and no digit beyond them.
      const I4 fix = p.NEWBC_CODE[at];
      std::int64_t digits = 1;
      for (I4 k = 0; k < ndof; ++k) digits *= 10;
      if (fix < 0 || fix >= digits) {
        say_lines({fix < 0 ? "ERROR: Code of a KDNEWBCS line is below 0"
                           : "ERROR: Code of a KDNEWBCS line has more digits than its DOFs",
                   "KDNEWBCS line: $$$$$$$$, No. of DOFs: $$$$$$$$, Code (word 4): $$$$$$$$$$$"},
                  {L, ndof, fix}, 2);
        return stop(fix < 0 ? kNewBcCodeBelow0 : kNewBcCodeTooLong, "      ");
      }
      p.NEWBC_NDOF[at] = ndof;
      ++p.NNEWBC;  // a node counts once its line is read
      ++i;
      ++L;
    }
    return true;
  }

  void some_dofs_warning() {
    runenv::MSGPUT(" ");
    runenv::MSGPUT("** WARNING ** Option for only some");
    runenv::MSGTXT(1, "Prescribed/");
    runenv::MSGPUT("Driven DOFs in coupling nodes is used.");
    runenv::MSGTXT(1, "Results");
    runenv::MSGPUT("may deviate from results of Global model");
    runenv::MSGPUT("depending on selection of prescribed Degrees");
    runenv::MSGTXT(1, "Of");
    runenv::MSGPUT("Freedom in 'coupling' nodes.");
    runenv::MSGPUT(" ");
    runenv::MSGUSE(0);
  }

  /// One record whose keyword line is the current line; false when reading stops with an error.
  bool record(I4 k, I4 c, bool& list) {
    list = k == KDSSCOPE || k == KDSETSCP || k == KDNEWBCS;
    I4 v = 0;
    switch (k) {
      case KDTASKSW:
        if (!integer(3, -2001, v)) return false;
        last_task = v;
        runenv::assign_field(task, v == 1 ? "DISPLAS" : v == 2 ? "FORCES" : "");
        return true;
      case KDCOOTOL:
        return real(3, -2101, tol);
      case KDMATELN:
        if (!integer(3, -2201, v)) return false;
        last_match = v;
        runenv::assign_field(p.MATCH_MODE, v == 1 ? "ELEMENT" : v == 2 ? "NODE" : "");
        return true;
      case KDMIXDOF:
        if (!integer(3, -2301, v)) return false;
        last_mix = v;
        if (v == 1 || v == 2) p.MIX_DOFS = v == 2;
        return true;
      case KDGLOPRF: return file_field(prefix[1], 0);
      case KDGLONAM: return file_field(name[1], -2501);
      case KDSUBPRF: return file_field(prefix[0], 0);
      case KDSUBNAM: return file_field(name[0], -2701);
      case KDSREPRF: return file_field(prefix[2], 0);
      case KDSRENAM: return file_field(name[2], -3101);
      case KDSSCOPE: return scope(c);
      case KDSETSCP: return sets(c);
      case KDNEWBCS: return new_bcs(c);
      case KDSOMEDF: {
        const bool was = p.SOME_DOFS;
        switch_word(3, p.SOME_DOFS);
        if (p.SOME_DOFS && !was) some_dofs_warning();
        return true;
      }
      case KDNTSRCH: {
        if (!integer(3, -3401, v)) return false;
        const I4 a = v / 1000, b = (v - 1000 * a) / 100, cc = (v - 1000 * a - 100 * b) / 10,
                 d = v - 1000 * a - 100 * b - 10 * cc;
        if (a == 1) p.SEARCH_BEAMS = false;
        if (cc == 1) p.SEARCH_SHELLS = false;
        if (d == 1) p.SEARCH_SOLIDS = false;
        return true;
      }
      case KDSKBNBX:
        if (!integer(3, -3501, v)) return false;
        last_skip = v;
        if (v == 0 || v == 1) p.SKIP_BNDBOX = v == 1;
        return true;
      case KDCONTSR:
        contsr = switch_word(3, p.CONT_SEARCH);
        return true;
      case KDBINSRC: {
        binsrc = switch_word(3, p.BINSRCH_ON);
        std::string w;
        p.NBIN_SUBDIV = 5;
        p.MAX_BIN_CELLS = 2000;
        if (word(4, w) && !integer(4, 0, p.NBIN_SUBDIV)) return false;
        if (word(5, w) && !integer(5, 0, p.MAX_BIN_CELLS)) return false;
        return true;
      }
      default:
        return true;  // KDENDFIL
    }
  }

  /// Reads the file; false when an error stopped reading.
  bool read() {
    for (;;) {
      if (!next()) return code == 0;
      std::string w1;
      if (!word(1, w1) || w1 == "%") continue;
      callee = "TXSALT";
      const I4 k = runenv::TXSALT(w1, kKeywords, 19);
      if (k <= 0) {
        word_error(k == 0 ? "ERROR: First word of a line is no keyword of KELDAR.INP"
                          : "ERROR: First word of a line abbreviates more than one keyword",
                   1, w1);
        return stop(k == 0 ? -1002 : -1000 - k, "TXSALT");
      }
      keyword = kKeywords[static_cast<std::size_t>(k - 1)];
      keyword_line = line_number;
      I4 c = 0;
      if (!integer(2, -1003, c)) return false;
      if (c < 1) {
        std::string w2;
        word(2, w2);
        word_error("ERROR: Line count of " + std::string(runenv::trimmed(keyword)) + " is below 1", 2, w2);
        return stop(-1004, "TXGINT");
      }
      bool list = false;
      if (!record(k, c, list)) return false;
      if (!list)
        for (I4 skip = 1; skip < c; ++skip) {
          if (!next(true)) return code == 0;
          if (begins_record()) return takes_in_record(c);
        }
    }
  }

  /// Whether the current line's first word is a keyword, or the abbreviation of one: the reader would take it
  /// for a record's keyword line.
  bool begins_record() {
    std::string w;
    return word(1, w) && w != "%" && runenv::TXSALT(w, kKeywords, 19) > 0;
  }
  /// The stop of a record whose line count C would skip the current line, which begins a record: that record
  /// would be lost unread.
  bool takes_in_record(I4 c) {
    say_lines({"ERROR: Line count of " + std::string(runenv::trimmed(keyword)) + " takes in a line that begins a record",
               "File: KELDAR.INP, Line: $$$$$$$$", "Line count: $$$$$$$$, Line taken in: $$$$$$$$"},
              {keyword_line, c, line_number}, 2);
    return stop(kCountTakesInRecord, "      ");
  }

  void end_of_file(I4 IPRINT) {
    if (last_task != 1 && last_task != 2) runenv::assign_field(task, "DISPLAS");
    auto blank_to = [](std::string& field, const char* value) {
      if (runenv::trimmed(field).empty()) runenv::assign_field(field, value);
    };
    auto unset_word = [](const std::string& w) {
      return !(w == "TRUE" || w == "true" || w == "FALSE" || w == "false" || w.empty());
    };
    if (runenv::same_field(task, "DISPLAS")) {
      if (tol <= 0.0f) tol = 0.001f;
      if (last_match != 1 && last_match != 2) runenv::assign_field(p.MATCH_MODE, "ELEMENT");
      if (last_mix != 1 && last_mix != 2) p.MIX_DOFS = false;
      if (last_skip != 0 && last_skip != 1) p.SKIP_BNDBOX = false;
      if (unset_word(contsr)) p.CONT_SEARCH = true;
      if (unset_word(binsrc)) p.BINSRCH_ON = true;
      blank_to(name[1], "R1");
      blank_to(name[0], "T1");
      if (runenv::trimmed(p.SCOPE_MODE).empty()) runenv::assign_field(p.SCOPE_MODE, p.NSCOPE < 1 ? "ALL" : "INCLUDE");
    } else if (runenv::same_field(task, "FORCES")) {
      blank_to(name[2], "R1");
      blank_to(name[0], "T1");
      if (p.NNEWBC == 0) {
        for (int k = 0; k < 3; ++k) platform::recio::write_line(IPRINT, "");
        const char* box[] = {"+-------- Warning: KELDAR - Task Boundary Forces --------+",
                             "| No new boundary conditions are specified, and existing |",
                             "| boundary conditions for coupling-nodes will be removed.|",
                             "+--------- Stiffness matrix may become singular! --------+"};
        for (const char* l : box) platform::recio::write_line(IPRINT, std::string(7, ' ') + l);
        platform::recio::flush(IPRINT);
      }
    }
  }
};

}  // namespace

KDPARM& kdparm() { return parameters; }

void KD_TXGFLN(std::string_view LINE, I4 N, std::string_view SEP, std::string& FIELD, I4& ISTAT) {
  const char sep = SEP.empty() ? ' ' : SEP[0];
  const std::size_t end = static_cast<std::size_t>(std::max(runenv::LENTRM(LINE), 0));
  std::size_t pos = 0;
  auto skip_separators = [&] {
    while (pos < end && LINE[pos] == sep) ++pos;
  };
  for (I4 i = 0; i < N; ++i) {
    skip_separators();
    while (pos < end && LINE[pos] != sep) ++pos;
  }
  skip_separators();
  if (pos >= end) {
    FIELD.assign(FIELD.size(), ' ');
    ISTAT = -1;
    return;
  }
  runenv::assign_field(FIELD, LINE.substr(pos, end - pos));
  ISTAT = 0;
}

void KDGUIF(float& COORD_TOL, FileNames& FILE_PREFIX, FileNames& FILE_NAME, FileNames& FILE_EXT, I4 IUNIT, I4& IERR,
            std::string& TASK, I4 IPRINT) {
  parameters = KDPARM{};
  runenv::assign_field(TASK, "");
  COORD_TOL = 0.0f;
  for (FileNames* f : {&FILE_PREFIX, &FILE_NAME, &FILE_EXT})
    for (std::string& s : *f) s.assign(512, ' ');
  I4 ios = 0;
  runenv::OPENSQ(IUNIT, "", "KELDAR", ".INP", "READ", "FORMATTED", ios);
  if (ios != 0) {
    std::string full(80, ' '), text(60, ' ');
    runenv::FILNAM("", "KELDAR", ".INP", full);
    runenv::IOSTXT(ios, text);
    runenv::MSGPUT("KDGUIF was not able to open User Input");
    runenv::MSGTXT(1, "Transfer File from Veldo Manager or GAVREN");
    runenv::MSGTXT(1, "to KELDAR");
    runenv::MSGPUT(text);
    runenv::MSGPUT("File name: " + std::string(runenv::trimmed(full)));
    runenv::MSGUSE(2);
    KDSTAT(ios, "OPENSQ", "KDGUIF", "user input", IERR);
    return;
  }
  Reader r(IUNIT, COORD_TOL, FILE_PREFIX, FILE_NAME, TASK);
  const bool read = r.read();
  I4 close_status = 0;
  runenv::CLOSFM(IUNIT, close_status);
  if (!read) {
    KDSTAT(r.code, r.callee, "KDGUIF", "user input", IERR);
    return;
  }
  r.end_of_file(IPRINT);
  parameters.COORD_TOL = COORD_TOL;
  if (runenv::same_field(TASK, "DISPLAS")) {
    iftoolkit::VIFEXT("VIN", FILE_EXT[1]);
    iftoolkit::VIFEXT("FEM", FILE_EXT[0]);
  } else if (runenv::same_field(TASK, "FORCES")) {
    iftoolkit::VIFEXT("VIN", FILE_EXT[2]);
    iftoolkit::VIFEXT("FEM", FILE_EXT[0]);
  }
  I4 code = 0;
  r.callee = "      ";
  const KDPARM& p = parameters;
  if (runenv::same_field(p.MATCH_MODE, "ELEMENT") && !p.SEARCH_BEAMS && !p.SEARCH_SHELLS && !p.SEARCH_SOLIDS) {
    code = -4001;
    KDERRI(" ", "KDGUIF", "Search in Elements specified, but also specified to skip ",
           "search in all element classes (Beam / Shell / Solid)", {}, {}, 0, code);
  }
  KDSTAT(code, r.callee, "KDGUIF", "user input", IERR);
}

}  // namespace setup

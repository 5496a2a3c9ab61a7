// setup/global_tables.cpp: the ELE table of the global elements in scope (PWCELE) with its iterator
// (GNXELX), and the RES table of the global result cases (PWCRES) with their names and texts (RESNAM).
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ds/ds.hpp"
#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/record_words.hpp"
#include "runenv/fields.hpp"
#include "runenv/message.hpp"
#include "runenv/text.hpp"
#include "setup/status_report.hpp"
#include "setup/steps.hpp"

namespace setup {

using I4 = std::int32_t;
using iftoolkit::record_word_int;
using iftoolkit::record_word_int_or_zero;
using ifrecords::select_result_set;

namespace {



I4 field_id(const char* name, I4& table) {
  I4 f = 0, kind = 0, s = 0;
  ds::DEGID(name, table, f, kind, s);
  return s == 0 ? f : 0;
}

std::string digits(I4 v) {
  std::string t(12, ' ');
  I4 n = 0;
  runenv::TXPINT(v, "Left", t, 12, n);
  return std::string(runenv::trimmed(t));
}

const std::array<const char*, 10> kAnalysis = {
    "LINEAR ANALYSIS",  "FREE HARMONIC",       "FORCED HARMONIC",      "LINEAR ARBITRARY", "NON-LINEAR ANALYSIS",
    "NON-LINEAR ARBITRARY", "QUASI-STATIC LINEAR", "LINEAR FREQUENCY-DOM", "AXISYMMETRY",      "LINEAR BUCKLING"};

/// The message (severity 2) of a damaged record of the global results file: LINES naming it, their "$"
/// fields filled with VALUES in order. Returns -1, the status the set-up stops with.
I4 damaged_record(std::initializer_list<std::string_view> lines, std::initializer_list<I4> values) {
  say_lines(lines, values, 2);
  return -1;
}

/// Whether the name-and-text record REC (NWR words) holds the lines its counts say: word 3 the name lines
/// x 100 + their characters, word 4 the text lines x 100 + theirs, neither negative, and from word 5 that
/// many packed lines (a header word n x 256 + w, then w - 1 words of characters) that end with the record.
bool lines_fill_record(std::span<const float> rec, I4 nwr) {
  I4 names = 0, texts = 0;
  if (!record_word_int(rec, 3, names) || !record_word_int(rec, 4, texts) || names < 0 || texts < 0) return false;
  const std::int64_t held = std::min<std::int64_t>(nwr, static_cast<std::int64_t>(rec.size()));
  std::int64_t p = 5;  // the next line's header word (1-based)
  for (I4 k = 0; k < names / 100 + texts / 100; ++k) {
    if (p > held) return false;
    const std::int32_t w = std::bit_cast<std::int32_t>(rec[static_cast<std::size_t>(p - 1)]) % 256;
    if (w < 2) return false;
    p += w;
  }
  return p - 1 == held;
}

/// Name and text lines of text record NAME(IRES): the status, the name (blank when none), the first line.
/// A record that is there but cannot be read, or does not hold the lines its counts say, is a damaged
/// record: its message names it, and the status is the read's, or kRecordTooShort.
I4 text_record(const char* name, I4 IRES, std::string& tname, std::string& text) {
  const std::array<I4, 3> ref{IRES, 0, 0};
  tname.assign(64, ' ');
  text.assign(64, ' ');
  // A text record takes at most 1024 words on a results file.
  std::vector<float> raw(1024);
  I4 nwr = 0;
  I4 s = iftoolkit::read_record_by_references(name, std::span<const I4>(ref).first(1), raw, 1024, nwr);
  if (s == ifrecords::kOutsideTable || s == ifrecords::kRecordEmpty || s == ifrecords::kNoTable) return s;
  if (s == 0 && !lines_fill_record(raw, nwr)) {
    I4 names = 0, texts = 0;
    record_word_int(raw, 3, names);
    record_word_int(raw, 4, texts);
    say_lines({"ERROR: " + std::string(name) + " does not hold the lines its counts give",
               "Result Case No.: $$$$$$$$, Name and text counts: $$$$$$$$ $$$$$$$$"},
              {IRES, names, texts}, 2);
    return kRecordTooShort;
  }
  std::vector<std::string> lines(4, std::string(64, ' '));
  I4 nt = 0, nline = 0;
  if (s == 0) ifrecords::GTXT73(name, ref, 1, tname, nt, 4, lines, nline, s);
  if (s != 0) {
    say_lines({"ERROR: " + std::string(name) + " of a result case could not be read",
               "Result Case No.: $$$$$$$$, Status: $$$$$$$$"},
              {IRES, s}, 2);
    return s;
  }
  if (nt < 1) tname.assign(64, ' ');
  if (nline >= 1) text = lines[0];
  return s;
}

/// A result case of a global superelement: its number (RDRESREF word 2, the record's reference value) and
/// its complex flag (word 6).
struct CaseRef {
  I4 number = 0, complex = 0;
};

/// Reads the RDRESREF record of result case IRES of the selected result set (that of global superelement
/// REF; 0 when it is not known) into BUF, words 1 to 6: 0, the library's status for a case without one
/// (kRecordEmpty, kOutsideTable), or -1 after the error message of one that is there but cannot be read or
/// ends before word 6, the complex flag, naming the case and the superelement.
I4 read_description(I4 IRES, I4 REF, std::span<float> buf) {
  I4 nwr = 0;
  const I4 s = read_record("RDRESREF", std::array{IRES}, 6, buf, nwr);
  if (s == 0 || s == ifrecords::kRecordEmpty || s == ifrecords::kOutsideTable) return s;
  const std::string of = REF != 0 ? global_superelement_line(REF) : std::string();
  const bool short_record = s == kRecordTooShort && nwr < 6;
  const std::string_view what = short_record ? "ERROR: RDRESREF ends before word 6, its complex flag"
                                             : "ERROR: RDRESREF of a result case could not be read";
  const std::string_view which = short_record ? "Result Case No.: $$$$$$$$, Words: $$$$$$$$"
                                              : "Result Case No.: $$$$$$$$, Status: $$$$$$$$";
  return of.empty() ? damaged_record({what, which}, {IRES, short_record ? nwr : s})
                    : damaged_record({what, which, of}, {IRES, short_record ? nwr : s});
}

/// The result cases of the selected result set (that of global superelement REF, 0 when not known) into
/// CASES, ascending: one per RDRESREF record, found by walking the pointer table up to its last record (the
/// numbers may have gaps; nothing is sized by them). 0, or -1 after the message of a record that is there
/// but cannot be read (read_description).
I4 result_cases(I4 REF, std::vector<CaseRef>& cases) {
  cases.clear();
  I4 n = 0, nref = 0, s = 0;
  std::array<I4, 3> ranges{};
  ifrecords::GNRC73("RDRESREF", n, ranges, nref, s);
  if (s != 0) return 0;
  std::array<float, 64> buf{};
  for (I4 c = 1; static_cast<I4>(cases.size()) < n && c <= ranges[0]; ++c) {
    s = read_description(c, REF, buf);
    if (s == ifrecords::kRecordEmpty || s == ifrecords::kOutsideTable) continue;
    if (s != 0) return s;
    cases.push_back({c, record_word_int_or_zero(buf, 6)});
  }
  return 0;
}

bool holds_case(const std::vector<CaseRef>& cases, I4 c) {
  return std::binary_search(cases.begin(), cases.end(), CaseRef{c, 0},
                            [](const CaseRef& a, const CaseRef& b) { return a.number < b.number; });
}

/// The first record of GROUP (one reference value: a result case) of the selected result set for a result
/// case that is not one of CASES; 0 when there is none.
I4 record_of_no_case(const char* group, const std::vector<CaseRef>& cases) {
  I4 n = 0, nref = 0, s = 0;
  std::array<I4, 3> ranges{};
  ifrecords::GNRC73(group, n, ranges, nref, s);
  if (s != 0 || n == 0) return 0;
  std::vector<float> raw(1024);
  I4 found = 0;
  for (I4 c = 1; found < n && c <= ranges[0]; ++c) {
    I4 nwr = 0, st = 0;
    ifrecords::GRES73(group, nwr, std::array{c}, 1, raw, 1024, st);
    if (st != 0 && st != ifrecords::kLongerThanBuffer) continue;
    if (!holds_case(cases, c)) return c;
    ++found;
  }
  return 0;
}

/// The first result case, ascending, of the selected result set's node displacements (RVNODDIS: result
/// case and node) that is not one of CASES; 0 when there is none. Only the rows of the cases without
/// RDRESREF are looked at, each in its pointer table entries alone, and the walk ends with the table's used
/// rows: a model whose cases are all described, numbered without a gap, looks at one row number.
I4 displacements_of_no_case(const std::vector<CaseRef>& cases) {
  for (I4 c = 1;; ++c) {
    if (holds_case(cases, c)) continue;
    I4 node = 0, s = 0;
    ifrecords::first_in_row("RVNODDIS", c, node, s);
    if (s != 0) return 0;  // past the table's used rows, no table, or one the reads of the values meet as damaged
    if (node != 0) return c;
  }
}

/// Selects the result set whose result cases are transferred, the first superelement of LIST that holds
/// results (else the first that can be selected; with none, the one selected before stays), and gives its
/// cases in CASES. Each listed superelement must describe the node displacements it holds (an RDRESREF for
/// every case of its RVNODDIS), and those that hold results must hold the same cases, each real or complex
/// alike: the first one's cases and their forms are transferred at every node. Otherwise the message names
/// the record and the superelement (its file reference), and the status is -1. FROM: the superelement whose
/// set is selected (0 when none of LIST could be).
I4 transferred_cases(std::span<const I4> list, std::vector<CaseRef>& cases, I4& from) {
  cases.clear();
  from = 0;
  I4 first = INT32_MIN, selectable = INT32_MIN;
  for (const I4 ref : list) {
    if (select_result_set(ref) != 0) continue;
    if (selectable == INT32_MIN) selectable = ref;
    std::vector<CaseRef> own;
    if (const I4 s = result_cases(ref, own); s != 0) return s;
    if (const I4 c = displacements_of_no_case(own); c != 0)
      return damaged_record({"ERROR: RVNODDIS of a result case that has no RDRESREF in its superelement",
                             "Result Case No.: $$$$$$$$, Superelement: $$$$$$$$"},
                            {c, ref});
    if (own.empty()) continue;  // no results at all here
    if (first == INT32_MIN) {
      first = ref;
      cases = own;
      continue;
    }
    // The first case that one of the two holds and the other does not.
    const auto by_number = [](const CaseRef& a, const CaseRef& b) { return a.number < b.number; };
    std::vector<CaseRef> only;
    std::set_symmetric_difference(cases.begin(), cases.end(), own.begin(), own.end(), std::back_inserter(only), by_number);
    if (!only.empty()) {
      const I4 c = only.front().number;
      const bool in_first = holds_case(cases, c);
      return damaged_record({"ERROR: Result case of one global superelement missing from another (RDRESREF)",
                             "Result Case No.: $$$$$$$$, Superelement: $$$$$$$$, without it: $$$$$$$$"},
                            {c, in_first ? first : ref, in_first ? ref : first});
    }
    for (std::size_t k = 0; k < own.size(); ++k)
      if (own[k].complex != cases[k].complex)
        return damaged_record({"ERROR: Complex flag of RDRESREF differs between global superelements",
                               "Result Case No.: $$$$$$$$", "Superelement: $$$$$$$$, Complex flag: $$$$$$$$",
                               "Superelement: $$$$$$$$, Complex flag: $$$$$$$$"},
                              {own[k].number, first, cases[k].complex, ref, own[k].complex});
  }
  if (first != INT32_MIN || selectable != INT32_MIN) {
    from = first != INT32_MIN ? first : selectable;
    select_result_set(from);
  } else {
    // A scope that leaves nothing to search: the set selected before, as before.
    if (const I4 s = result_cases(0, cases); s != 0) return s;
  }
  return 0;
}

}  // namespace

void too_many_basic_cases(std::string_view CALLER, std::string_view CALLEE, I4 IRES, I4 NBASIC, I4 IERR) {
  const std::vector<std::string> labels{"RESULT CASE NO.:", "NO. OF BASIC RESULTCASES IN COMB:",
                                        "MAX. NO. OF BASIC RES.CASES IN COMB. RES.CASE:"};
  const std::vector<float> values{float(IRES), float(NBASIC), float(kMostBasicCases)};
  KDERRR(CALLEE, CALLER, "During creation of combined result case, no. of basic", "result cases was greater than max.",
         labels, values, 3, IERR);
}

void PWCELE(I4 N, std::span<const I4> KDSUPL, I4& IERR) {
  IERR = 0;
  I4 ele = 0;
  const I4 fext = field_id("ELE.EXT", ele), fint = field_id("ELE.INT", ele), ftag = field_id("ELE.TAG", ele);
  I4 existing = 0;
  ds::DSNREC(ele, existing);
  if (existing > 0) return;
  runenv::MSGPUT("Reading element definitions");
  runenv::MSGUSE(0);
  if (select_result_set(0) != 0) {
    IERR = -2;
    return;
  }
  std::span<float> buf(kdhbuf());
  const I4 n = std::clamp<I4>(N, 0, static_cast<I4>(KDSUPL.size()));
  for (I4 i = 0; i < n; ++i) {
    const I4 ref = KDSUPL[static_cast<std::size_t>(i)];
    const I4 s = select_result_set(ref);
    if (s < 0) {
      IERR = -2;
      return;
    }
    if (s > 0) continue;
    I4 nrec = 0, nref = 0, st = 0;
    std::array<I4, 3> ranges{};
    ifrecords::GNRC73("GELMNT1", nrec, ranges, nref, st);
    if (st != 0) continue;
    for (I4 c = 1; c <= ranges[0]; ++c) {
      I4 nwr = 0;
      st = read_record("GELMNT1", std::array{c}, 3, buf, nwr);
      if (st == ifrecords::kRecordEmpty) continue;
      if (st != 0) {
        // Not read: the element is left out, and the listing says so.
        runenv::MSGPUT("Element $$$$$$ of superelement $$$$$$ ignored");
        runenv::MSGINT(c);
        runenv::MSGINT(ref);
        runenv::MSGPUT("Element data not readable");
        runenv::MSGUSE(1);
        continue;
      }
      I4 rec = -1;
      ds::DSRECN(ele, rec, st);
      if (st != 0) {
        IERR = -1;
        return;
      }
      I4 tag = 0, len = 2;
      std::array<I4, 2> ext{ref, record_word_int_or_zero(buf, 2)}, in{ref, record_word_int_or_zero(buf, 3)};
      ds::DSXIV1(ds::JPUT, ele, rec, ftag, tag);
      ds::DSXIA1(ds::JPUT, ele, rec, fext, ext, 2, len);
      len = 2;
      ds::DSXIA1(ds::JPUT, ele, rec, fint, in, 2, len);
    }
  }
  IERR = select_result_set(0) == 0 ? 0 : -2;
}

void GNXELX(I4& CURSOR, I4 TAG, I4& IREF, I4& IEXT, I4& IINT, I4& IERR) {
  auto& ids = global_model().ele;
  if (ids.table == 0) {
    ids.ext = field_id("ELE.EXT", ids.table);
    ids.in = field_id("ELE.INT", ids.table);
    ids.tag = field_id("ELE.TAG", ids.table);
  }
  const I4 ele = ids.table, fext = ids.ext, fint = ids.in, ftag = ids.tag;
  IERR = 0;
  I4 rec = CURSOR <= 0 ? -1 : CURSOR;
  for (;;) {
    ds::DSADAD(ele, 11, rec);
    if (rec == -1) {
      CURSOR = -1;
      IREF = IEXT = IINT = 0;
      return;
    }
    I4 tag = 0, unused = 0, len = 2;
    std::array<I4, 2> in{};
    ds::DSXM49(ds::JGET, ele, rec, ftag, tag, -2, unused, -2, unused, fint, in, 2, len);
    if (TAG != -1 && tag != TAG) continue;
    std::array<I4, 2> ext{};
    len = 2;
    ds::DSXIA1(ds::JGET, ele, rec, fext, ext, 2, len);
    CURSOR = rec;
    IREF = in[0];
    IINT = in[1];
    IEXT = ext[1];
    return;
  }
}

void PWGCOD(I4, std::string& CODE, I4& IERR) {
  runenv::assign_field(CODE, "API");
  IERR = 0;
}

void RESNAM(I4 IRUN, I4 IRES, I4 ITYP, std::string& NAME, std::string& TEXT, I4& IERR) {
  NAME.assign(64, ' ');
  TEXT.assign(64, ' ');
  IERR = 0;
  if (ITYP < 0 || ITYP > 9) {
    runenv::MSGPUT(" ERROR IN S/R RESNAM: INVALID ANALYSIS TYPE.");
    runenv::MSGPUT(" INTERNAL RESULT CASE: $$$$$$ ");
    runenv::MSGINT(IRES);
    runenv::MSGPUT(" LOAD STEP           : $$$$$$ ");
    runenv::MSGINT(0);
    runenv::MSGPUT(" RUN NUMBER          : $$$$$$ ");
    runenv::MSGINT(IRUN);
    runenv::MSGPUT(" ANALYSIS TYPE       : $$$$$$ ");
    runenv::MSGINT(ITYP);
    runenv::MSGPUT(" RECORD              : RDRESREF, WORD 5");
    runenv::MSGUSE(2);
    IERR = -1;
    return;
  }
  runenv::assign_field(TEXT, kAnalysis[static_cast<std::size_t>(ITYP)]);
  if ((IRUN == 1 && IRES > 999999) || (IRUN > 1 && IRES > 99999)) {
    runenv::MSGPUT("ERROR IN S/R RESNAM: TOO BIG RESULT CASE NUMBER");
    runenv::MSGPUT("RESULT CASE      : $$$$$$$$$$$$ ");
    runenv::MSGINT(IRES);
    runenv::MSGPUT("RUN NUMBER       : $$$$$$$$$$$$ ");
    runenv::MSGINT(IRUN);
    runenv::MSGPUT("RECORD           : RDRESREF, WORD 2");
    runenv::MSGUSE(2);
    IERR = -2;
    return;
  }
  std::string tname, line;
  I4 s = text_record("TDRESREF", IRES, tname, line);
  const bool named = s == 0 && !runenv::trimmed(tname).empty();
  if (named) {
    runenv::assign_field(NAME, runenv::trimmed(tname));
  } else if (s == 0 || s == ifrecords::kOutsideTable || s == ifrecords::kRecordEmpty || s == ifrecords::kNoTable) {
    if (global_model().ONE_GLOBAL_SUP) {
      s = text_record("TDLOAD", IRES, tname, line);
      if (s == 0) {
        if (!runenv::trimmed(tname).empty()) runenv::assign_field(NAME, runenv::trimmed(tname));
        if (!runenv::trimmed(line).empty()) runenv::assign_field(TEXT, line);
      } else if (s != ifrecords::kOutsideTable && s != ifrecords::kRecordEmpty && s != ifrecords::kNoTable) {
        IERR = s;
        return;
      }
    }
  } else {
    IERR = s;
    return;
  }
  if (runenv::trimmed(NAME).empty()) runenv::assign_field(NAME, "LC" + digits(IRES));
  if (IRUN > 1) runenv::assign_field(NAME, "Run-" + digits(IRUN) + "--" + std::string(runenv::trimmed(NAME)));
}

void PWCRES(I4 N, std::span<const I4> KDSUPL, I4 LBUF, std::span<float> RBUF, I4& IERR) {
  IERR = 0;
  std::string code(3, ' ');
  I4 s = 0;
  PWGCOD(0, code, s);
  std::string limit = "STORM ";
  I4 res = 0;
  const I4 fname = field_id("RES.NAME", res), ftext = field_id("RES.TEXT", res), fires = field_id("RES.IRES", res),
           fcalc = field_id("RES.CALC", res), fcplx = field_id("RES.CPLX", res), ftag = field_id("RES.TAG", res),
           flim = field_id("RES.LIM", res), fcnb = field_id("RES.CNB", res), fcnm = field_id("RES.CNM", res),
           fcfc = field_id("RES.CFC", res), fcph = field_id("RES.CPH", res);
  const I4 n = std::clamp<I4>(N, 0, static_cast<I4>(KDSUPL.size()));
  std::vector<CaseRef> cases;
  I4 from = 0;
  if ((IERR = transferred_cases(KDSUPL.first(static_cast<std::size_t>(n)), cases, from)) != 0) return;
  // The cases' records are those of superelement FROM: a stop on one names it after the record.
  const std::string of_from = from != 0 ? global_superelement_line(from) : std::string();
  auto stop = [&](std::string_view what, std::string_view which, std::initializer_list<I4> values) {
    return of_from.empty() ? damaged_record({what, which}, values) : damaged_record({what, which, of_from}, values);
  };
  const I4 nres = static_cast<I4>(cases.size());
  const std::span<float> rbuf = RBUF.first(static_cast<std::size_t>(std::clamp<I4>(LBUF, 0, static_cast<I4>(RBUF.size()))));
  I4 count = 0;
  // A basic case of a combination: its number, factor and phase (radians), as RDRESCMB gives them.
  struct Basic { I4 number; float factor, phase; };
  // A combination's RES record, its number and its basic cases: named once every case is in the table.
  struct Combination { I4 rec, IRES; std::vector<Basic> basics; };
  std::vector<Combination> combinations;
  for (const CaseRef& described : cases) {
    const I4 IRES = described.number;
    const std::array<I4, 1> ref{IRES};
    I4 nwr = 0;
    if ((IERR = read_description(IRES, from, rbuf)) != 0) return;
    const I4 run = record_word_int_or_zero(RBUF, 3), load_case = record_word_int_or_zero(RBUF, 4);
    I4 type = record_word_int_or_zero(RBUF, 5), nbasic = 0, cplx = 0;
    // The form of the case's results: one value per component, or a (real, imaginary) pair. It sizes what
    // the transfer takes of each node and writes.
    if (!record_word_int(RBUF, 6, cplx) || (cplx != 0 && cplx != 1)) {
      IERR = stop("ERROR: Complex flag of RDRESREF is neither 0 (real) nor 1 (complex)",
                  "Result Case No.: $$$$$$$$, Complex flag: $$$$$$$$",
                  {IRES, cplx});
      return;
    }
    std::vector<Basic> basics;
    if (type >= 100) {
      type -= 100;
      // A combination without its record, or with a damaged one, stops the set-up: it would be lost.
      s = read_record("RDRESCMB", ref, 4, rbuf, nwr);
      if (s == ifrecords::kOutsideTable || s == ifrecords::kRecordEmpty || s == ifrecords::kNoTable) {
        IERR = stop("ERROR: Combined result case without its RDRESCMB record",
                    "Result Case No.: $$$$$$$$, Load case: $$$$$$$$, Run: $$$$$$$$",
                    {IRES, load_case, run});
        return;
      }
      if (s != 0) {
        IERR = stop("ERROR: RDRESCMB of a combined result case could not be read",
                    "Result Case No.: $$$$$$$$, Status: $$$$$$$$",
                    {IRES, s});
        return;
      }
      // Word 4 says how many basic cases follow, three words each; the transfer takes at most 1000.
      nbasic = record_word_int_or_zero(RBUF, 4);
      if (nbasic > kMostBasicCases) {
        too_many_basic_cases("PWCRES", " ", IRES, nbasic, -1);
        IERR = -1;
        return;
      }
      if (nbasic < 1 || words_held(nwr, 4 + 3 * std::int64_t{nbasic}) != 0) {
        IERR = stop("ERROR: Number of basic cases of RDRESCMB is below 1 or beyond its words",
                    "Result Case No.: $$$$$$$$, No. of basic cases: $$$$$$$$",
                    {IRES, nbasic});
        return;
      }
      // A count below the cases the record holds would drop the cases after it from the combination.
      if (const std::int64_t w = iftoolkit::word_beyond_count(rbuf, nwr, 4 + 3 * std::int64_t{nbasic}); w != 0) {
        const std::string_view lines[] = {"ERROR: Number of basic cases of RDRESCMB leaves words unread",
                                          "Result Case No.: $$$$$$$$, No. of basic cases (word 4): $$$$$$$$",
                                          "Words (word 1): $$$$$$$$, first word after them not 0: $$$$$$$$",
                                          of_from};
        say_lines(std::span(lines).first(of_from.empty() ? 3 : 4), {IRES, nbasic, nwr, static_cast<I4>(w)}, 2);
        IERR = -1;
        return;
      }
      for (I4 c = 0; c < nbasic; ++c) {
        const I4 basic = record_word_int_or_zero(RBUF, 5 + 3 * c);
        if (!holds_case(cases, basic)) {
          IERR = stop("ERROR: Basic case of RDRESCMB is not a result case of the global results file",
                      "Result Case No.: $$$$$$$$, Basic Result Case No.: $$$$$$$$",
                      {IRES, basic});
          return;
        }
        const float factor = RBUF[static_cast<std::size_t>(5 + 3 * c)], phase = RBUF[static_cast<std::size_t>(6 + 3 * c)];
        // The phase is kept in degrees: a factor or a phase of degrees that is not finite would make every
        // value of the combination NaN.
        const bool factor_finite = std::isfinite(factor), phase_finite = std::isfinite(phase * 360.0f / 6.2831855f);
        if (!factor_finite || !phase_finite) {
          const std::string value = word_value(factor_finite ? phase : factor);
          IERR = stop(factor_finite ? "ERROR: Phase of a basic case of RDRESCMB is no finite number of degrees"
                                    : "ERROR: Factor of a basic case of RDRESCMB is not a finite number",
                      "Result Case No.: $$$$$$$$, Word: $$$$$$$$, Value: " + value,
                      {IRES, factor_finite ? 7 + 3 * c : 6 + 3 * c});
          return;
        }
        basics.push_back({basic, factor, phase});
      }
    }
    std::string name, text;
    // A case that cannot be named (its message says why) stops the set-up: it would be lost.
    RESNAM(run, IRES, type, name, text, s);
    if (s != 0) {
      IERR = -1;
      return;
    }
    text = runenv::fit(std::string(runenv::trimmed(text)) + " (FE-resultcase)", 64);
    // A name kept by another result case gets ".2", ".3", ...; one this case already has means it is in.
    const std::string base(runenv::trimmed(name));
    bool present = false;
    for (I4 k = 1;; ++k) {
      std::string candidate = base;
      if (k > 1) {
        const std::string suffix = std::string(".").append(digits(k));
        candidate = base.substr(0, std::min<std::size_t>(base.size(), 64 - suffix.size())) + suffix;
      }
      name = runenv::fit(candidate, 64);
      I4 pos = 0, rec = -1;
      ds::DSKCV1(res, fname, name, pos, rec);
      if (rec < 0) break;
      I4 other = 0;
      ds::DSXIV1(ds::JGET, res, rec, fires, other);
      if (other == IRES) {
        present = true;
        break;
      }
    }
    if (present) continue;
    I4 rec = -1;
    ds::DEDYRN(res, rec, s);
    if (s != 0) {
      IERR = s;
      return;
    }
    ++count;
    I4 ln = 64, lt = 64, ll = 6;
    ds::DSXCV3(ds::JPUT, res, rec, fname, name, ln, ftext, text, lt, flim, limit, ll);
    I4 ires = IRES, calc = type, tag = 1, cnb = nbasic, complex_flag = cplx;
    ds::DSXIV5(ds::JPUT, res, rec, fires, ires, fcalc, calc, fcplx, complex_flag, ftag, tag, fcnb, cnb);
    if (!basics.empty()) combinations.push_back({rec, IRES, std::move(basics)});
  }
  // An append that could not create its pieces (KELDAR.MOD could not grow: the box before says why) stops the
  // set-up at once: the combination would lose its basic cases, and every later one meet the same.
  const auto stored = [&](const Combination& comb, I4 field, I4 m) {
    if (ds::dynamic_length(res, comb.rec, field) == m) return true;
    IERR = damaged_record({"ERROR: Basic cases of a combined result case could not be stored in KELDAR.MOD",
                           "Result Case No.: $$$$$$$$, No. of basic cases: $$$$$$$$"},
                          {comb.IRES, m});
    return false;
  };
  // Each combination names its basic cases: all are in the table now, whatever their numbers. Each array is
  // appended whole, so that the reals lie in pieces of thousands and the transfer reads each in one walk. A basic
  // case's name is looked up once, by its number, however many combinations name it (the table does not change
  // while they are named): an empty name is a number without a record.
  std::unordered_map<I4, std::string> named;
  std::vector<std::string> names;
  std::vector<float> factors, phases;
  for (const Combination& comb : combinations) {
    names.resize(comb.basics.size());
    factors.clear();
    phases.clear();
    for (std::size_t j = 0; j < comb.basics.size(); ++j) {
      const Basic& b = comb.basics[j];
      auto [at, fresh] = named.try_emplace(b.number);
      if (fresh) {
        I4 pos = 0, brec = -1;
        ds::DSKIV1(res, fires, b.number, pos, brec);
        if (brec >= 0) {
          at->second.assign(64, ' ');
          I4 len = 64;
          ds::DSXCV1(ds::JGET, res, brec, fname, at->second, len);
        }
      }
      if (at->second.empty()) {
        IERR = stop("ERROR: Basic case of a combined result case is not in the table of result cases",
                    "Result Case No.: $$$$$$$$, Basic Result Case No.: $$$$$$$$",
                    {comb.IRES, b.number});
        return;
      }
      names[j] = at->second;
      factors.push_back(b.factor);
      phases.push_back(b.phase * 360.0f / 6.2831855f);
    }
    I4 m = static_cast<I4>(names.size());
    ds::DEDYAC(6, res, comb.rec, fcnm, 0, m, names);
    if (!stored(comb, fcnm, m)) return;
    m = static_cast<I4>(factors.size());
    ds::DEDYAR(6, res, comb.rec, fcfc, 0, m, factors);
    if (!stored(comb, fcfc, m)) return;
    m = static_cast<I4>(phases.size());
    ds::DEDYAR(6, res, comb.rec, fcph, 0, m, phases);
    if (!stored(comb, fcph, m)) return;
  }
  // A name or a combination for a case the file does not hold is a damaged record: the case it was meant
  // for lost its name or its combination.
  for (const char* group : {"TDRESREF", "RDRESCMB"})
    if (const I4 c = record_of_no_case(group, cases); c != 0) {
      IERR = stop(std::string("ERROR: ") + group + " of a result case the global results file does not hold",
                  "Result Case No.: $$$$$$$$, No. of result cases: $$$$$$$$",
                  {c, nres});
      return;
    }
  select_result_set(0);
  if (count == 0) {
    runenv::MSGPUT("No resultcases transferred");
  } else {
    runenv::MSGPUT("Transferred $$$$ resultcase(s)");
    runenv::MSGINT(count);
  }
  runenv::MSGUSE(0);
  // Each case takes a load case in the block of every sub-model instance: stopped here, before the search.
  if (!load_cases_exact(count)) IERR = -1;
}

}  // namespace setup

// The global model's set-up from its results file: SUP records with the index numbering notes and the
// illegal type, the scope, the printed table of the superelements in scope, the ELE walk, result case
// names and combinations, and a file without hierarchy.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "app_fixture.hpp"
#include "common/test_support.hpp"
#include "dhs/dhs.hpp"
#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/matrix.hpp"
#include "setup/steps.hpp"

namespace {

using setup_test::AppRun;
using setup_test::I4;
using setup_test::put;
using F = std::vector<float>;

void close_set(I4 ref) {
  I4 ierr = 0;
  ifrecords::PSEL73(ref, ierr);
  ASSERT_GE(ierr, 0);
  ifrecords::RSEL73(ierr);
}

void text(const char* name, I4 ref, const char* title, const char* line) {
  const std::array<I4, 3> iref{ref, 0, 0};
  const std::vector<std::string> lines{line};
  I4 ierr = 0;
  ifrecords::PTXT73(name, iref, 0, title, 1, lines, 1, ierr);
  ASSERT_EQ(ierr, 0) << name;
}

F hierarch(int index, int type, int type_index, int parent, const std::vector<int>& children) {
  F r{float(8 + children.size()), float(index), float(type), float(type_index), children.empty() ? 1.0f : 2.0f,
      float(index), float(parent), float(children.size())};
  for (int c : children) r.push_back(float(c));
  return r;
}

void elements(int count, int first_external) {
  for (int e = 1; e <= count; ++e) put("GELMNT1", F{13, float(first_external + e), float(e), 21, 0, 1, 2, 3, 4, 5, 6, 7, 8});
  for (int n = 1; n <= 8; ++n) put("GNODE", F{5, float(n), float(n), 6, 123456});
}

struct Child { int type, index; bool has_set; };

// Result cases 1..17 of the first superelement's set: LC1..LC12, one of run 3, three named WAVE and a
// combination.
void result_cases() {
  for (int c = 1; c <= 13; ++c) put("RDRESREF", F{6, float(c), c == 13 ? 3.0f : 1.0f, float(c), 0, 0});
  for (int c = 14; c <= 16; ++c) {
    put("RDRESREF", F{6, float(c), 1, float(c), 2, 1});
    text("TDRESREF", c, "WAVE", "a wave");
  }
  put("RDRESREF", F{6, 17, 1, 17, 100, 0});
  put("RDRESCMB", F{10, 17, 0, 2, 1, 1.0f, 0, 14, 0.5f, 3.1415927f});
}

/// R1.VIN opened for writing with its top superelement, of type 9 and level LEVEL, over the superelements
/// REFS, in the first result set.
void open_with_top(float level, const std::vector<int>& refs) {
  std::string word = "NEW     ";
  ifrecords::OPEN73(1, "", "R1", ".VIN", word);
  ASSERT_NE(word.substr(0, 5), "ERROR");
  put("IDENT", F{5, level, 9, 0, 0});
  put("HIERARCH", hierarch(1, 9, 1, 1, refs));
}

/// R1.VIN: a top superelement of type 9 over the children (references 2, 3, ...).
void global_file(const std::vector<Child>& children, bool results = false) {
  std::vector<int> refs;
  for (std::size_t k = 0; k < children.size(); ++k) refs.push_back(int(k) + 2);
  open_with_top(2, refs);
  for (std::size_t k = 0; k < children.size(); ++k)
    put("HIERARCH", hierarch(int(k) + 2, children[k].type, children[k].index, 1, {}));
  close_set(1);
  for (std::size_t k = 0; k < children.size(); ++k) {
    if (!children[k].has_set) continue;
    put("IDENT", F{5, 1, float(children[k].type), 0, 0});
    elements(int(k) + 1, 100 * (int(k) + 2));
    if (results && k == 0) result_cases();
    close_set(I4(k) + 2);
  }
  I4 ierr = 0;
  ifrecords::CLOS73(0, ierr);
}

/// R1.VIN without hierarchy: one superelement of type 6 with ELEMENTS elements and the result records that
/// RESULTS puts.
void file_without_hierarchy(int elements_count, const std::function<void()>& results) {
  std::string word = "NEW     ";
  ifrecords::OPEN73(1, "", "R1", ".VIN", word);
  put("IDENT", F{5, 1, 6, 0, 0});
  elements(elements_count, 10);
  results();
  close_set(1);
  I4 ierr = 0;
  ifrecords::CLOS73(0, ierr);
}
/// The same with an RDRESREF record of run 1 for each of CASES.
void file_without_hierarchy(int elements_count, const std::vector<int>& cases) {
  file_without_hierarchy(elements_count, [&] {
    for (int c : cases) put("RDRESREF", F{6, float(c), 1, float(c), 0, 0});
  });
}

I4 set_up() {
  I4 ierr = 9;
  setup::KDCSET(1, runenv::fit("", 512), runenv::fit("R1", 512), runenv::fit(".VIN", 512), ierr);
  return ierr;
}

struct Sup { I4 hie, type, index, tag; std::string text; };
std::vector<Sup> sup_rows() {
  I4 t = 0;
  const I4 idx = setup_test::field("SUP.IDX", t), hie = setup_test::field("SUP.HIE", t),
           tag = setup_test::field("SUP.TAG", t), txt = setup_test::field("SUP.TEXT", t);
  std::vector<Sup> out;
  for (I4 rec : setup_test::records("SUP")) {
    Sup s{};
    ds::DSXIV1(ds::JGET, t, rec, hie, s.hie);
    ds::DSXIV1(ds::JGET, t, rec, tag, s.tag);
    const auto ti = setup_test::ints<2>(t, rec, idx);
    s.type = ti[0];
    s.index = ti[1];
    std::string value(64, ' ');
    I4 len = 64;
    ds::DSXCV1(ds::JGET, t, rec, txt, value, len);
    s.text = std::string(runenv::trimmed(value));
    out.push_back(s);
  }
  return out;
}

bool any_line(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

TEST(GlobalModel, SuperelementsNumberedTaggedAndListed) {
  AppRun app;
  global_file({{3, 0, true}, {4, 1, true}, {3, 0, false}, {0, 0, true}, {7, 0, true}});
  ASSERT_EQ(set_up(), 0);
  const std::vector<std::string> said = app.lines();
  EXPECT_TRUE(any_line(said, "WARNING: Illegal superelement type      0, index  0 is ignored."));
  EXPECT_TRUE(any_line(said, "NOTE:  2 new superelement indices were imposed for s.el. type:      3"));
  EXPECT_TRUE(any_line(said, "NOTE:  1 new superelement index   was  imposed for s.el. type:      7"));
  const std::vector<Sup> rows = sup_rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].hie, 2);
  EXPECT_EQ(rows[0].index, 1);
  EXPECT_EQ(rows[0].text, "Elements:    1,    Nodes:    8");
  EXPECT_EQ(rows[2].hie, 4);
  EXPECT_EQ(rows[2].index, 2);
  EXPECT_EQ(rows[2].text, "* Superelement is not retracked");
  EXPECT_EQ(rows[3].index, 1);
  for (const Sup& s : rows) EXPECT_EQ(s.tag, 1) << s.hie;  // scope ALL
  EXPECT_FALSE(setup::global_model().ONE_GLOBAL_SUP);

  I4 ierr = 9;
  setup::KDLST(6, ierr);
  EXPECT_EQ(ierr, 0);
  const std::vector<std::string> table = app.lines();
  ASSERT_EQ(table.size(), 4u + 4u + 1u);
  EXPECT_EQ(table[4].substr(0, 30), "    1 !    3 !     1 !    2 ! ");
  EXPECT_EQ(table[4][30], '+');
  EXPECT_EQ(table[6].substr(0, 31), "    3 !    3 !     2 !    4 ! -");  // no result set of its own

  // The elements of the superelements in scope, in creation order; none tagged yet.
  std::vector<std::array<I4, 3>> walked;
  I4 cursor = 0, iref = 0, iext = 0, iint = 0;
  for (;;) {
    setup::GNXELX(cursor, -1, iref, iext, iint, ierr);
    if (cursor == -1) break;
    walked.push_back({iref, iext, iint});
  }
  EXPECT_EQ(walked.size(), 1u + 2u + 4u + 5u);  // the superelement of the illegal type is in the list
  EXPECT_EQ(walked[1], (std::array<I4, 3>{3, 301, 1}));
  cursor = 0;
  setup::GNXELX(cursor, 1, iref, iext, iint, ierr);
  EXPECT_EQ(cursor, -1);
  EXPECT_EQ(iref + iext + iint, 0);
}

// The pairs in their order; a pair named again is a warning and passed over, where it once put its
// superelement's elements into the search twice.
TEST(GlobalModel, IncludeScopeInPairOrder) {
  AppRun app;
  runenv::assign_field(setup::kdparm().SCOPE_MODE, "INCLUDE");
  setup::kdparm().NSCOPE = 5;
  setup::kdparm().SCOPE_SUPTYP = {3, 4, 9, 3, 4};
  setup::kdparm().SCOPE_SUPIDX = {2, 1, 9, 2, 1};
  global_file({{3, 1, true}, {4, 1, true}, {3, 2, true}});
  ASSERT_EQ(set_up(), 0);
  const std::vector<std::string> said = app.lines();
  EXPECT_TRUE(any_line(said, "be INCLUDED, was not found in result file of Global Model."));
  EXPECT_TRUE(any_line(said, "be INCLUDED, is named in KDSSCOPE before: passed over."));
  EXPECT_EQ(setup::global_model().superelements, (std::vector<I4>{4, 3}));
  EXPECT_EQ(setup_test::records("ELE").size(), 3u + 2u);  // each element once
  const std::vector<Sup> rows = sup_rows();
  EXPECT_EQ(rows[0].tag, 0);
  EXPECT_EQ(rows[1].tag, 1);
  EXPECT_EQ(rows[2].tag, 1);
}

TEST(GlobalModel, ExcludeScopeKeepsTheOthersInOrder) {
  AppRun app;
  runenv::assign_field(setup::kdparm().SCOPE_MODE, "EXCLUDE");
  setup::kdparm().NSCOPE = 1;
  setup::kdparm().SCOPE_SUPTYP[0] = 4;
  setup::kdparm().SCOPE_SUPIDX[0] = 1;
  global_file({{3, 1, true}, {4, 1, true}, {3, 2, true}});
  ASSERT_EQ(set_up(), 0);
  EXPECT_EQ(setup::global_model().superelements, (std::vector<I4>{2, 4}));
  const std::vector<Sup> rows = sup_rows();
  EXPECT_EQ(rows[1].tag, 0);
}

TEST(GlobalModel, TooManyScopePairsStopTheSetUp) {
  AppRun app;
  runenv::assign_field(setup::kdparm().SCOPE_MODE, "INCLUDE");
  setup::kdparm().NSCOPE = 1001;
  global_file({{3, 1, true}});
  EXPECT_EQ(set_up(), -1);
  const std::vector<std::string> said = app.lines();
  EXPECT_TRUE(any_line(said, "*** ERROR *** Maximum limits exceeded:"));
  EXPECT_TRUE(any_line(said, "Routine KDSCOP        , call to"));
}

/// R1.VIN: a top superelement over GROUPS.size() superelements of level 2, group g holding GROUPS[g]
/// first-level superelements of type 3 (indices 1, 2, ... across the groups); the first-level ones in
/// SETS have a result set with one element each. Their references, in the walk's order.
std::vector<I4> assembly_file(const std::vector<int>& groups, const std::vector<int>& sets) {
  std::vector<int> group_refs;
  for (std::size_t g = 0; g < groups.size(); ++g) group_refs.push_back(int(g) + 2);
  open_with_top(3, group_refs);
  std::vector<I4> firsts;
  int next = 2 + int(groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    std::vector<int> children;
    for (int k = 0; k < groups[g]; ++k) children.push_back(next + k);
    put("HIERARCH", hierarch(int(g) + 2, 8, int(g) + 1, 1, children));
    for (int c : children) {
      put("HIERARCH", hierarch(c, 3, int(firsts.size()) + 1, int(g) + 2, {}));
      firsts.push_back(c);
    }
    next += groups[g];
  }
  close_set(1);
  for (int k : sets) {
    put("IDENT", F{5, 1, 3, 0, 0});
    put("GELMNT1", F{13, float(1000 + k), 1, 21, 0, 1, 2, 3, 4, 5, 6, 7, 8});
    close_set(firsts[static_cast<std::size_t>(k)]);
  }
  I4 ierr = 0;
  ifrecords::CLOS73(0, ierr);
  return firsts;
}

// More first-level superelements than 5000 (6 groups of 900) are each listed, tagged and searched: the
// last one's element is in the search, and no warning says a superelement of level 1 is not. Only the
// first 5000 once were, each one beyond named as "not of level 1". The 5398 without a result set are counted
// in one warning box.
TEST(GlobalModel, FirstLevelSuperelementsBeyondFiveThousandAreEachSearched) {
  AppRun app;
  const std::vector<I4> firsts = assembly_file(std::vector<int>(6, 900), {0, 5399});
  ASSERT_EQ(set_up(), 0);
  const std::vector<std::string> said = app.lines();
  EXPECT_FALSE(any_line(said, "(one with children) are not searched"));
  EXPECT_TRUE(any_line(said, "No. of superelements without data.....:    5398"));
  EXPECT_EQ(setup::global_model().superelements, firsts);
  EXPECT_EQ(sup_rows().size(), 5400u);
  std::vector<std::array<I4, 2>> walked;
  I4 cursor = 0, iref = 0, iext = 0, iint = 0, ierr = 0;
  for (;;) {
    setup::GNXELX(cursor, -1, iref, iext, iint, ierr);
    if (cursor == -1) break;
    walked.push_back({iref, iext});
  }
  EXPECT_EQ(walked, (std::vector<std::array<I4, 2>>{{firsts.front(), 1000}, {firsts.back(), 6399}}));
}

/// The set-up, in APP, of a top superelement over CHILDREN first-level superelements of type 2 (no result
/// sets); its status, the listing in SAID.
I4 set_up_with_children(AppRun& app, int children, std::vector<std::string>& said) {
  std::vector<Child> list(static_cast<std::size_t>(children), Child{2, 0, false});
  for (int k = 0; k < children; ++k) list[static_cast<std::size_t>(k)].index = k + 1;
  global_file(list);
  const I4 ierr = set_up();
  said = app.lines();
  return ierr;
}

// A superelement of up to 992 children fits the 1000 words the toolkit reads its HIERARCH record into; one
// of 993 stops the set-up naming the record and the way round, where the listing of the first-level
// superelements once stopped with "ERROR RETURN FROM VIFGLS, IHA = 1" and 7304 alone.
TEST(GlobalModel, AHierarchOf992ChildrenIsRead) {
  AppRun app;
  std::vector<std::string> said;
  EXPECT_EQ(set_up_with_children(app, 992, said), 0);
  EXPECT_EQ(sup_rows().size(), 992u);
}

TEST(GlobalModel, AHierarchOfMoreThan992ChildrenStopsNamingTheRecord) {
  AppRun app;
  std::vector<std::string> said;
  EXPECT_EQ(set_up_with_children(app, 993, said), -1);
  EXPECT_FALSE(any_line(said, "ERROR RETURN FROM VIFGLS"));
  EXPECT_TRUE(any_line(said, "ERROR: HIERARCH of more than 992 children (1000 words)"));
  EXPECT_TRUE(any_line(said, "Superelement:        1, No. of children (word 8):      993"));
  EXPECT_TRUE(any_line(said, "Group its children under superelements of their own (level 2), 992 at most each"));
  EXPECT_TRUE(any_line(said, "Routine KDCSET        , call to               , IERR =      -1"));
}

TEST(GlobalModel, LongTablesRepeatTheirHeader) {
  AppRun app;
  std::vector<Child> children;
  for (int k = 1; k <= 25; ++k) children.push_back({2, k, false});
  global_file(children);
  ASSERT_EQ(set_up(), 0);
  app.lines();
  I4 ierr = 0;
  setup::KDLST(6, ierr);
  const std::vector<std::string> table = app.lines();
  ASSERT_EQ(table.size(), 4u + 25u + 4u + 1u);
  EXPECT_EQ(table[4 + 21], " " + std::string(75, '-'));   // the header again before line 22
  EXPECT_EQ(table[4 + 21 + 4].substr(0, 6), "   22 ");
}

TEST(GlobalModel, ResultCaseNamesAndCombinations) {
  AppRun app;
  global_file({{3, 1, true}}, true);
  ASSERT_EQ(set_up(), 0);
  EXPECT_TRUE(setup::global_model().ONE_GLOBAL_SUP);
  EXPECT_TRUE(any_line(app.lines(), "Transferred   17 resultcase(s)"));
  I4 t = 0;
  const I4 fname = setup_test::field("RES.NAME", t), ftext = setup_test::field("RES.TEXT", t),
           fcalc = setup_test::field("RES.CALC", t), fcnb = setup_test::field("RES.CNB", t),
           fcph = setup_test::field("RES.CPH", t), flim = setup_test::field("RES.LIM", t);
  std::vector<std::string> names;
  std::vector<I4> recs = setup_test::records("RES");
  for (I4 rec : recs) {
    std::string name(64, ' ');
    I4 len = 64;
    ds::DSXCV1(ds::JGET, t, rec, fname, name, len);
    names.push_back(std::string(runenv::trimmed(name)));
  }
  ASSERT_EQ(names.size(), 17u);
  EXPECT_EQ(names[11], "LC12");
  EXPECT_EQ(names[12], "Run-3--LC13");
  EXPECT_EQ(names[13], "WAVE");
  EXPECT_EQ(names[14], "WAVE.2");
  EXPECT_EQ(names[15], "WAVE.3");
  std::string value(64, ' '), limit(6, ' ');
  I4 len = 64;
  ds::DSXCV1(ds::JGET, t, recs[11], ftext, value, len);
  EXPECT_EQ(std::string(runenv::trimmed(value)), "LINEAR ANALYSIS (FE-resultcase)");
  len = 6;
  ds::DSXCV1(ds::JGET, t, recs[11], flim, limit, len);
  EXPECT_EQ(limit.substr(0, 5), "STORM");
  I4 calc = -1, cnb = -1;
  ds::DSXIV1(ds::JGET, t, recs[16], fcalc, calc);
  ds::DSXIV1(ds::JGET, t, recs[16], fcnb, cnb);
  EXPECT_EQ(calc, 0);
  EXPECT_EQ(cnb, 2);
  std::vector<float> phases(2);
  I4 n = 2;
  ds::DEDYAR(2, t, recs[16], fcph, 0, n, phases);
  EXPECT_NEAR(phases[0], 0.0f, 1e-6);
  EXPECT_NEAR(phases[1], 180.0f, 1e-3);

  std::string name(64, ' '), text(64, ' ');
  I4 ierr = 0;
  setup::RESNAM(2, 100000, 0, name, text, ierr);
  EXPECT_EQ(ierr, -2);
  const std::vector<std::string> said = app.lines();
  EXPECT_TRUE(any_line(said, "ERROR IN S/R RESNAM: TOO BIG RESULT CASE NUMBER"));
  EXPECT_TRUE(any_line(said, "RECORD           : RDRESREF, WORD 2"));
  setup::RESNAM(1, 999999, 0, name, text, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(std::string(runenv::trimmed(name)), "LC999999");
  setup::RESNAM(1, 5, 10, name, text, ierr);
  EXPECT_EQ(ierr, -1);
}

TEST(GlobalModel, FileWithoutHierarchyIsOneSuperelement) {
  AppRun app;
  file_without_hierarchy(2, {1});
  ASSERT_EQ(set_up(), 0);
  const std::vector<Sup> rows = sup_rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].type, 6);
  EXPECT_EQ(rows[0].index, 1);
  EXPECT_EQ(rows[0].tag, 1);
  EXPECT_EQ(setup_test::records("ELE").size(), 2u);
  EXPECT_EQ(setup_test::records("RES").size(), 1u);
}

/// The packed words of LINE (a header word, then four characters a word), as a results file holds them.
F packed(std::string line) {
  std::vector<std::int32_t> w(21, 0);
  std::int64_t nchar = static_cast<std::int64_t>(line.size()), nwords = 0;
  dhs::PKTX00(line, nchar, w, nwords, 1);
  F out;
  for (std::int64_t k = 0; k < nwords; ++k) out.push_back(std::bit_cast<float>(w[static_cast<std::size_t>(k)]));
  return out;
}

/// The text record NAME(REF) with the name line TITLE and the text line "a text", its counts (word 3: name
/// lines x 100 + their characters; word 4 the same of the text lines) given as NAMES and TEXTS.
void raw_text(const char* name, I4 ref, const char* title, float names, float texts) {
  F rec{0, float(ref), names, texts};
  for (const char* line : {title, "a text"}) {
    const F words = packed(line);
    rec.insert(rec.end(), words.begin(), words.end());
  }
  rec[0] = float(rec.size());
  put(name, rec);
}

/// Node displacements of the (result case, node) pairs of AT, in a table of CASES cases and 8 nodes.
void displacements(const std::vector<std::array<int, 2>>& at, I4 cases = 4) {
  I4 ierr = 0;
  ifrecords::PTAB73("RVNODDIS", std::array<I4, 3>{cases, 8, 0}, 2, ierr);
  ASSERT_EQ(ierr, 0);
  for (const auto& [c, node] : at) put("RVNODDIS", F{11, float(c), float(node), 1, 0, 1e-3f, 0, 0, 0, 0, 0});
}

struct Damage {
  const char* id;
  std::function<void()> records;  // the records of result cases 1 to 3 of the one superelement
  std::vector<std::string> says;  // the message naming the record
};

void basic_cases(int complex_flag_of_2) {
  put("RDRESREF", F{6, 1, 1, 1, 0, 0});
  put("RDRESREF", F{6, 2, 1, 2, 0, float(complex_flag_of_2)});
  put("RDRESREF", F{6, 3, 1, 3, 0, 0});
}

const Damage kDamages[] = {
    {"complex flag 2", [] { basic_cases(2); },
     {"ERROR: Complex flag of RDRESREF is neither 0 (real) nor 1 (complex)",
      "Result Case No.:        2, Complex flag:        2"}},
    {"complex flag -1", [] { basic_cases(-1); }, {"Result Case No.:        2, Complex flag:       -1"}},
    // Case 2's description ends before its complex flag: the run once ended with a system error (exit code 1).
    {"description without its complex flag", [] {
       put("RDRESREF", F{6, 1, 1, 1, 0, 0});
       put("RDRESREF", F{4, 2, 1, 2});
       put("RDRESREF", F{6, 3, 1, 3, 0, 0});
     },
     {"ERROR: RDRESREF ends before word 6, its complex flag", "Result Case No.:        2, Words:        4",
      "Global superelement: type "}},
    {"analysis type 10", [] { put("RDRESREF", F{6, 1, 1, 1, 10, 0}); },
     {"ERROR IN S/R RESNAM: INVALID ANALYSIS TYPE.", "ANALYSIS TYPE       :     10", "RECORD              : RDRESREF, WORD 5"}},
    {"name of case 93", [] { basic_cases(0); text("TDRESREF", 93, "LOST", "a text"); },
     {"ERROR: TDRESREF of a result case the global results file does not hold",
      "Result Case No.:       93, No. of result cases:        3"}},
    {"negative name count", [] { basic_cases(0); raw_text("TDRESREF", 3, "NAMED", -105, 106); },
     {"ERROR: TDRESREF does not hold the lines its counts give",
      "Result Case No.:        3, Name and text counts:     -105"}},
    {"negative text count", [] { basic_cases(0); raw_text("TDRESREF", 3, "NAMED", 105, -106); },
     {"Result Case No.:        3, Name and text counts:      105     -106"}},
    {"no name line counted", [] { basic_cases(0); raw_text("TDRESREF", 3, "NAMED", 5, 106); },
     {"ERROR: TDRESREF does not hold the lines its counts give"}},
    {"name lines beyond the record", [] { basic_cases(0); raw_text("TDRESREF", 3, "NAMED", 205, 106); },
     {"ERROR: TDRESREF does not hold the lines its counts give"}},
    // One global superelement: a case without a TDRESREF name takes the name of its TDLOAD.
    {"load text count negative", [] { basic_cases(0); raw_text("TDLOAD", 2, "LOADED", -105, 106); },
     {"ERROR: TDLOAD does not hold the lines its counts give"}},
    {"combination of no basic case", [] {
       basic_cases(0);
       put("RDRESREF", F{6, 4, 1, 4, 100, 0});
       put("RDRESCMB", F{4, 4, 0, 0});
     },
     {"ERROR: Number of basic cases of RDRESCMB is below 1 or beyond its words",
      "Result Case No.:        4, No. of basic cases:        0"}},
    {"basic case the file does not hold", [] {
       basic_cases(0);
       put("RDRESREF", F{6, 4, 1, 4, 100, 0});
       put("RDRESCMB", F{7, 4, 0, 1, 5, 1.0f, 0});
     },
     {"ERROR: Basic case of RDRESCMB is not a result case of the global results file",
      "Result Case No.:        4, Basic Result Case No.:        5"}},
    {"combination of a case the file does not hold", [] {
       basic_cases(0);
       put("RDRESCMB", F{7, 7, 0, 1, 1, 1.0f, 0});
     },
     {"ERROR: RDRESCMB of a result case the global results file does not hold",
      "Result Case No.:        7, No. of result cases:        3"}},
    // A combination whose RDRESCMB is missing would be left out, unsaid by the run's outcome. The stop names
    // the superelement whose cases were read.
    {"combination without its record", [] {
       basic_cases(0);
       put("RDRESREF", F{6, 4, 2, 7, 100, 0});
     },
     {"ERROR: Combined result case without its RDRESCMB record",
      "Result Case No.:        4, Load case:        7, Run:        2",
      "Global superelement: type      6, index      1, file ref.      1"}},
    // More basic cases than the transfer takes stop before the search, not after it.
    {"combination of 1001 basic cases", [] {
       basic_cases(0);
       put("RDRESREF", F{6, 4, 1, 4, 100, 0});
       F comb{0, 4, 0, 1001};
       for (int c = 0; c < 1001; ++c) comb.insert(comb.end(), {float(1 + c % 3), 1.0f, 0});
       comb[0] = float(comb.size());
       put("RDRESCMB", comb);
     },
     {"During creation of combined result case, no. of basic", "NO. OF BASIC RESULTCASES IN COMB:",
      "MAX. NO. OF BASIC RES.CASES IN COMB. RES.CASE:"}},
    {"combination beyond its record", [] {
       basic_cases(0);
       put("RDRESREF", F{6, 4, 1, 4, 100, 0});
       put("RDRESCMB", F{7, 4, 0, 2, 1, 1.0f, 0});
     },
     {"Result Case No.:        4, No. of basic cases:        2"}},
    // Cases 1 and 3 described, node displacements of 1 to 3 on the file: case 2's would be lost unsaid.
    {"displacements of a case without its description", [] {
       put("RDRESREF", F{6, 1, 1, 1, 0, 0});
       put("RDRESREF", F{6, 3, 1, 3, 0, 0});
       displacements({{1, 8}, {2, 5}, {3, 2}});
     },
     {"ERROR: RVNODDIS of a result case that has no RDRESREF in its superelement",
      "Result Case No.:        2, Superelement:        1"}},
    {"displacements beyond the last description", [] {
       basic_cases(0);
       displacements({{1, 1}, {4, 8}});
     },
     {"Result Case No.:        4, Superelement:        1"}},
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.id; }

class DamagedResultCases : public testing::TestWithParam<Damage> {};

// A word of a result case's records that cannot be what the file says (a form other than real or complex,
// a name for a case the file does not hold, counts that do not give the lines or basic cases the record
// holds) stops the set-up with a message naming the record, where the case would have lost its values,
// its name or its basic cases.
TEST_P(DamagedResultCases, StopTheSetUpNamingTheRecord) {
  const Damage& d = GetParam();
  AppRun app;
  file_without_hierarchy(1, d.records);
  EXPECT_EQ(set_up(), -1);
  const std::vector<std::string> said = app.lines();
  for (const std::string& text : d.says) EXPECT_TRUE(any_line(said, text)) << text;
  EXPECT_TRUE(any_line(said, "Routine KDCSET        , call to PWCRES        , IERR =      -1"));
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedResultCases, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) {
                           std::string name;
                           for (const char c : std::string(info.param.id)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// The same records whole: names from TDRESREF and TDLOAD, and a combination, all transferred.
TEST(GlobalModel, WholeResultCaseRecordsAreTransferred) {
  AppRun app;
  file_without_hierarchy(1, [] {
    put("RDRESREF", F{6, 1, 1, 1, 0, 0});
    put("RDRESREF", F{6, 2, 1, 2, 0, 1});
    put("RDRESREF", F{6, 3, 1, 3, 100, 0});
    put("RDRESCMB", F{10, 3, 0, 2, 1, 1.0f, 0, 2, 2.0f, 0});
    text("TDRESREF", 1, "NAMED", "a text");
    text("TDLOAD", 2, "LOADED", "a load");
    raw_text("TDRESREF", 3, "COMBINED", 108, 106);  // its counts as the record library writes them
  });
  ASSERT_EQ(set_up(), 0);
  EXPECT_TRUE(any_line(app.lines(), "Transferred    3 resultcase(s)"));
  I4 t = 0;
  const I4 fname = setup_test::field("RES.NAME", t), fcplx = setup_test::field("RES.CPLX", t);
  std::vector<std::string> names;
  std::vector<I4> flags;
  for (I4 rec : setup_test::records("RES")) {
    std::string name(64, ' ');
    I4 len = 64, cplx = -1;
    ds::DSXCV1(ds::JGET, t, rec, fname, name, len);
    ds::DSXIV1(ds::JGET, t, rec, fcplx, cplx);
    names.push_back(std::string(runenv::trimmed(name)));
    flags.push_back(cplx);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"NAMED", "LOADED", "COMBINED"}));
  EXPECT_EQ(flags, (std::vector<I4>{0, 1, 0}));
}

/// A RES record: its result case number, its number of basic cases, and their names and factors.
struct ResRow {
  I4 ires = 0, cnb = 0;
  std::vector<std::string> basics;
  std::vector<float> factors;
};

/// The RES records in their order.
std::vector<ResRow> res_rows() {
  I4 t = 0;
  const I4 fires = setup_test::field("RES.IRES", t), fcnb = setup_test::field("RES.CNB", t),
           fcnm = setup_test::field("RES.CNM", t), fcfc = setup_test::field("RES.CFC", t);
  std::vector<ResRow> rows;
  for (I4 rec : setup_test::records("RES")) {
    ResRow r;
    ds::DSXIV1(ds::JGET, t, rec, fires, r.ires);
    ds::DSXIV1(ds::JGET, t, rec, fcnb, r.cnb);
    if (r.cnb > 0) {
      std::vector<std::string> names(static_cast<std::size_t>(r.cnb), std::string(64, ' '));
      r.factors.assign(static_cast<std::size_t>(r.cnb), 0.0f);
      I4 n = r.cnb;
      ds::DEDYAC(2, t, rec, fcnm, 0, n, names);
      n = r.cnb;
      ds::DEDYAR(2, t, rec, fcfc, 0, n, r.factors);
      for (const std::string& name : names) r.basics.push_back(std::string(runenv::trimmed(name)));
    }
    rows.push_back(r);
  }
  return rows;
}

/// The (result case number, number of basic cases) of each of ROWS.
std::vector<std::array<I4, 2>> numbers_and_basics(const std::vector<ResRow>& rows) {
  std::vector<std::array<I4, 2>> out;
  for (const ResRow& r : rows) out.push_back({r.ires, r.cnb});
  return out;
}

// Result cases numbered with gaps (1, 5 and 9, a combination of 1 and 5; the node displacements' table
// holds empty rows for the numbers between) are each transferred by their own number, the combination
// with its basic cases; the set-up once stopped the run at the first number missing.
TEST(GlobalModel, ResultCasesWithGapsAreEachTransferred) {
  AppRun app;
  file_without_hierarchy(1, [] {
    put("RDRESREF", F{6, 1, 1, 1, 0, 0});
    put("RDRESREF", F{6, 5, 1, 5, 0, 0});
    put("RDRESREF", F{6, 9, 1, 9, 100, 0});
    put("RDRESCMB", F{10, 9, 0, 2, 1, 1.0f, 0, 5, 2.0f, 0});
    displacements({{1, 8}, {5, 8}}, 5);
  });
  ASSERT_EQ(set_up(), 0);
  EXPECT_TRUE(any_line(app.lines(), "Transferred    3 resultcase(s)"));
  EXPECT_EQ(numbers_and_basics(res_rows()), (std::vector<std::array<I4, 2>>{{1, 0}, {5, 0}, {9, 2}}));
}

struct Renumbered {
  const char* id;
  std::array<int, 3> numbers;  // the result case numbers in file order; the third combines the first two
  std::vector<std::array<I4, 2>> cases;  // (number, basic cases) of the RES records, in their order
  std::vector<std::string> basics;       // the combination's basic cases by name
};

void PrintTo(const Renumbered& r, std::ostream* os) { *os << r.id; }

class CombinationNumbered : public testing::TestWithParam<Renumbered> {};

// A combination after its basic cases in the file is computed from them whatever the numbers: 3 = 1.5 x 1 -
// 0.5 x 5, and 2 = 1.5 x 5 - 0.5 x 1. The set-up once left such a combination out ("Basic resultcase not
// found") and reported success with the other two.
TEST_P(CombinationNumbered, IsTransferredWithItsBasicCases) {
  const Renumbered& r = GetParam();
  AppRun app;
  file_without_hierarchy(1, [&] {
    const auto [a, b, comb] = r.numbers;
    put("RDRESREF", F{6, float(a), 1, 1, 0, 0});
    put("RDRESREF", F{6, float(b), 1, 2, 0, 0});
    put("RDRESREF", F{6, float(comb), 1, 3, 100, 0});
    put("RDRESCMB", F{10, float(comb), 0, 2, float(a), 1.5f, 0, float(b), -0.5f, 0});
    displacements({{a, 8}, {b, 8}}, std::max(a, b));
  });
  ASSERT_EQ(set_up(), 0);
  const std::vector<std::string> said = app.lines();
  EXPECT_TRUE(any_line(said, "Transferred    3 resultcase(s)"));
  EXPECT_FALSE(any_line(said, "ignored"));
  const std::vector<ResRow> rows = res_rows();
  EXPECT_EQ(numbers_and_basics(rows), r.cases);
  for (const ResRow& row : rows) {
    if (row.cnb == 0) continue;
    EXPECT_EQ(row.basics, r.basics);
    EXPECT_EQ(row.factors, (std::vector<float>{1.5f, -0.5f}));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CombinationNumbered,
                         testing::Values(Renumbered{"basic_cases_1_5_combination_3", {1, 5, 3}, {{1, 0}, {3, 2}, {5, 0}}, {"LC1", "LC5"}},
                                         Renumbered{"basic_cases_5_1_combination_2", {5, 1, 2}, {{1, 0}, {2, 2}, {5, 0}}, {"LC5", "LC1"}}),
                         [](const testing::TestParamInfo<Renumbered>& info) { return std::string(info.param.id); });

}  // namespace

namespace {

using D4 = std::array<double, 16>;  // a 4 x 4 matrix by columns

D4 multiplied(const D4& a, const D4& b) {
  D4 p{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) p[std::size_t(4 * c + r)] += a[std::size_t(4 * k + r)] * b[std::size_t(4 * c + k)];
  return p;
}

/// The matrix that carries a point x into the axes of a superelement turned by ANGLE about AXIS and moved by
/// T: [Q^T, -Q^T t], by columns.
D4 placement(std::array<double, 3> axis, double angle, const std::array<double, 3>& t) {
  const double n = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  for (double& a : axis) a /= n;
  const double c = std::cos(angle), s = std::sin(angle), u = 1 - c, x = axis[0], y = axis[1], z = axis[2];
  const double Q[3][3] = {{u * x * x + c, u * x * y - s * z, u * x * z + s * y},
                          {u * x * y + s * z, u * y * y + c, u * y * z - s * x},
                          {u * x * z - s * y, u * y * z + s * x, u * z * z + c}};
  D4 m{};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) m[std::size_t(4 * k + r)] = Q[k][r];
  for (int r = 0; r < 3; ++r) m[std::size_t(12 + r)] = -(Q[0][r] * t[0] + Q[1][r] * t[1] + Q[2][r] * t[2]);
  m[15] = 1;
  return m;
}

std::array<float, 16> single(const D4& m) {
  std::array<float, 16> f{};
  for (std::size_t k = 0; k < 16; ++k) f[k] = static_cast<float>(m[k]);
  return f;
}

/// W rounded to DIGITS significant digits, as a file written with that many holds it.
double to_digits(double w, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*e", digits - 1, w);
  return std::strtod(text, nullptr);
}
std::array<float, 16> written(const D4& m, int digits) {
  std::array<float, 16> f{};
  for (std::size_t k = 0; k < 16; ++k) f[k] = static_cast<float>(to_digits(m[k], digits));
  return f;
}

using Box = std::array<std::array<double, 3>, 2>;  // low and high corner in the superelement's axes

setup::PlacementGap gap_of(const std::array<float, 16>& R, const std::vector<std::array<float, 16>>& chain, const Box& box) {
  return setup::placement_gap(R, chain, box[0], box[1]);
}

/// A random placement of a superelement about L from the origin by a chain of DEPTH matrices (turns about
/// random axes, moves of up to L / DEPTH each): the chain, their exact product, and the box of its nodes
/// (half-side L / 10) in its own axes about the local place of a random top-level point about L out.
struct RandomChain {
  std::vector<D4> chain;
  D4 exact;
  Box box;
};
RandomChain random_chain(std::mt19937_64& random, int depth, double L) {
  std::uniform_real_distribution<double> unit(-1, 1);
  RandomChain c{{}, placement({0, 0, 1}, 0, {0, 0, 0}), {}};
  const double move = L / depth;
  for (int k = 0; k < depth; ++k) {
    c.chain.push_back(placement({unit(random), unit(random), unit(random)}, M_PI * unit(random),
                                {move * unit(random), move * unit(random), move * unit(random)}));
    c.exact = multiplied(c.exact, c.chain.back());
  }
  const std::array<double, 3> top{0.7 * L, 0.5 * L * unit(random), 0.5 * L * unit(random)};
  for (std::size_t r = 0; r < 3; ++r) {
    double centre = c.exact[12 + r];
    for (std::size_t k = 0; k < 3; ++k) centre += c.exact[4 * k + r] * top[k];
    c.box[0][r] = centre - 0.1 * L;
    c.box[1][r] = centre + 0.1 * L;
  }
  return c;
}

std::vector<std::array<float, 16>> chain_written(const std::vector<D4>& chain, int digits) {
  std::vector<std::array<float, 16>> out;
  for (const D4& m : chain) out.push_back(written(m, digits));
  return out;
}

/// The placement M scaled: a superelement whose axes count SCALE units for one of the top (millimetres in a
/// model in metres: 1000).
D4 scaled(D4 m, double scale) {
  for (std::size_t k = 0; k < 16; ++k)
    if (k % 4 != 3) m[k] *= scale;  // rows 1 to 3; row 4 stays (0, 0, 0, 1)
  return m;
}

}  // namespace

// The gap between two placements is how far apart they put the corners of the box of the superelement's nodes,
// whatever the size of the matrices' words, with the word whose difference moves them most: cases whose
// distance is known. A rotation word off by 1e-3 moves a node 110 away by 0.11; a translation word off by d
// in axes of SCALE units per top unit moves every node by d / SCALE; a quarter turn about the middle of a box
// of half-sides 3 and 4 moves its corners by 5 sqrt(2); a box without nodes has no gap; a word that is no
// number or a chain without inverse, an infinite one.
TEST(PlacementGap, IsHowFarApartThePlacementsPutTheBoxOfItsNodes) {
  const D4 one = placement({0, 0, 1}, 0, {0, 0, 0});
  const Box box{{{10, -110, 0}, {50, 20, 5}}};
  struct Case {
    const char* id;
    D4 R, H;
    Box box;
    double distance;
    int word;
  };
  D4 rotation_word = one, moved_m = one, moved_mm = scaled(one, 1000), moved_km = scaled(one, 1e-3);
  rotation_word[4] = 1e-3;  // word 7: row 1, column 2
  moved_m[13] += 0.25;      // word 16: the y translation
  moved_mm[13] += 0.25;
  moved_km[14] += 0.25;     // word 17
  // About (100005, 50005, 0): top point = Q p + c - Q c.
  const D4 quarter = placement({0, 0, 1}, M_PI / 2, {100005 + 50005, 50005 - 100005, 0});
  D4 not_a_number = one;
  not_a_number[9] = std::nan("");
  const Case cases[] = {
      {"rotation_word", one, rotation_word, box, 1e-3 * 110, 7},
      {"moved_in_metres", one, moved_m, box, 0.25, 16},
      {"moved_in_millimetres", scaled(one, 1000), moved_mm, box, 0.25 / 1000, 16},
      {"moved_in_kilometres", scaled(one, 1e-3), moved_km, box, 0.25 * 1000, 17},
      {"quarter_turn", one, quarter, Box{{{100002, 50001, 0}, {100008, 50009, 1}}}, 5 * std::sqrt(2.0), 16},
      {"no_nodes", one, quarter, Box{{{1, 0, 0}, {0, 1, 1}}}, 0, 0},
      {"no_number", not_a_number, one, box, HUGE_VAL, 12},
      {"no_inverse", one, D4{}, box, HUGE_VAL, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const setup::PlacementGap gap = gap_of(single(c.R), {single(c.H)}, c.box);
    if (std::isinf(c.distance)) EXPECT_TRUE(std::isinf(gap.distance)) << gap.distance;
    else EXPECT_NEAR(gap.distance, c.distance, 1e-6 * c.distance);  // the words are in single precision
    EXPECT_EQ(gap.word, c.word);
    if (c.word != 0 && std::isfinite(c.distance)) {
      EXPECT_EQ(gap.in_rsuptran, single(c.R)[std::size_t(c.word - 3)]);
      EXPECT_EQ(gap.by_hsuptran, single(c.H)[std::size_t(c.word - 3)]);
    }
    EXPECT_EQ(gap.agree(0.01f), c.distance <= 0.005) << gap.distance << " " << gap.rounding;
  }
}

// Placements as exact as single precision holds agree at any size and scale: chains of one to four random
// turns and moves of up to 100000, each record rounded to single precision, against their product in double
// precision rounded once (what an analysis program writes as RSUPTRAN), in a superelement counting metres,
// millimetres or kilometres of a model in metres, with no tolerance at all. Moved by a further 1e-3 of
// their size, they disagree.
TEST(PlacementGap, PlacementsAsExactAsSinglePrecisionAgreeAtAnySizeAndScale) {
  std::mt19937_64 random(20240611);
  for (const double scale : {1.0, 1000.0, 1e-3})
    for (int depth = 1; depth <= 4; ++depth)
      for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(testing::Message() << "scale " << scale << " depth " << depth << " trial " << trial);
        RandomChain c = random_chain(random, depth, 1e5);
        c.chain.front() = scaled(c.chain.front(), scale);
        const D4 exact = scaled(c.exact, scale);
        for (std::array<double, 3>& corner : c.box)
          for (double& x : corner) x *= scale;
        std::vector<std::array<float, 16>> chain;
        for (const D4& m : c.chain) chain.push_back(single(m));
        ASSERT_TRUE(gap_of(single(exact), chain, c.box).agree(0.0f));
        D4 moved = exact;
        moved[12 + std::size_t(trial % 3)] += 1e-3 * 1e5 * scale;
        EXPECT_FALSE(gap_of(single(moved), chain, c.box).agree(0.0f));
      }
}

// Half the coordinate tolerance is what the placements may put the nodes apart: RSUPTRAN written to 6
// significant digits, or the HSUPTRAN records, or both, agree for a superelement up to 110 from the origin with
// KDCOOTOL 0.01 (in metres) and for the same model in millimetres (110000, KDCOOTOL 10), where the rounding
// moves no node by more than 0.003 (3 mm). Moved further by 0.4 of the tolerance they agree, by 0.6 they stop.
TEST(PlacementGap, SixDigitPlacementsAgreeWhereTheyCannotChangeAMatch) {
  std::mt19937_64 random(60);
  for (const double unit : {1.0, 1000.0}) {
    const float tol = static_cast<float>(0.01 * unit);
    for (int depth = 1; depth <= 3; ++depth)
      for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(testing::Message() << "unit " << unit << " depth " << depth << " trial " << trial);
        const RandomChain c = random_chain(random, depth, 110 * unit);
        const int r_digits = trial % 3 == 1 ? 9 : 6, h_digits = trial % 3 == 0 ? 9 : 6;
        const std::vector<std::array<float, 16>> chain = chain_written(c.chain, h_digits);
        const setup::PlacementGap gap = gap_of(written(c.exact, r_digits), chain, c.box);
        ASSERT_TRUE(gap.agree(tol)) << gap.distance;
        EXPECT_LT(gap.distance, 0.003 * unit);
        for (const double further : {0.4, 0.6}) {
          D4 moved = c.exact;
          moved[12 + std::size_t(trial % 3)] += further * tol;  // a rigid move: the same distance at the top
          EXPECT_EQ(gap_of(written(moved, 9), chain_written(c.chain, 9), c.box).agree(tol), further < 0.5);
        }
      }
  }
}

// Look-ups on a selected result set: element reference data, records by key, combined result cases and
// result component codes.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "dhs/dhs.hpp"
#include "ifrecords/record_io.hpp"
#include "iftoolkit/hierarchy.hpp"
#include "iftoolkit/lookups.hpp"
#include "iftoolkit/record_words.hpp"
#include "results_database.hpp"

namespace {

using namespace iftoolkit;
using iftoolkit_test::F;
using iftoolkit_test::I4;
using iftoolkit_test::ResultsDatabase;
using V = std::vector<I4>;

bool mentions(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// Element 1: 4 nodes (type 24), GEONO and ECCNO node by node, TRANSNO 5 for the element, no FIXNO.
// Element 2: 8 nodes (type 28), GEONO node by node. Element 3: of a type without a node count.
// Element 4: GEONO node by node, but the record ends before its list. Element 5 has no GELMNT1 record.
// Element 6: a MATNO that is no number and a TRANSNO beyond the integers.
void element_model() {
  ResultsDatabase::put("IDENT", F{5, 1, 1, 0, 0});
  ResultsDatabase::put("GELMNT1", F{9, 1, 1, 24, 0, 1, 2, 3, 4});
  ResultsDatabase::put("GELMNT1", F{13, 2, 2, 28, 0, 1, 2, 3, 4, 5, 6, 7, 8});
  ResultsDatabase::put("GELMNT1", F{6, 3, 3, 4, 0, 1});
  ResultsDatabase::put("GELMNT1", F{9, 4, 4, 24, 0, 1, 2, 3, 4});
  ResultsDatabase::put("GELREF1", F{21, 1, 3, 0, 0, 0, 0, 0, 0, -1, 0, -1, 5, 11, 12, 13, 14, 2.5f, -2.5f, 7, 8});
  ResultsDatabase::put("GELREF1", F{21, 2, 4, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8});
  ResultsDatabase::put("GELREF1", F{17, 3, 4, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 1, 2, 3, 4});
  ResultsDatabase::put("GELREF1", F{15, 4, 4, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 1, 2});
  ResultsDatabase::put("GELREF1", F{13, 5, 4, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0});
  // The puts write no NaN: it is put into the file's word as another program's writer would leave it.
  ResultsDatabase::put("GELREF1", F{13, 6, 77, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1e30f});
  const ifrecords::detail::RecordPlace placed = ifrecords::detail::last_places().put;
  std::int64_t word3 = placed.pointer + 2;
  dhs::MAWS02(placed.file, word3, 1, std::array<std::int32_t, 1>{std::bit_cast<std::int32_t>(NAN)});
  ResultsDatabase::close_set(1);
  ASSERT_EQ(ResultsDatabase::select(0), 0);
}

struct Got { V values; I4 status; };
Got ask(const char* option, I4 element, I4 mxval = 8) {
  std::vector<I4> ival(8, -99);
  I4 nval = -1, ierr = -99;
  VIFGF1(option, element, mxval, nval, ival, ierr);
  ival.resize(static_cast<std::size_t>(std::max(nval, 0)));
  return {ival, ierr};
}

TEST(ElementReference, OptionWordsAndNodeLists) {
  ResultsDatabase db;
  element_model();
  // Before any element was read, element 0 has nothing to refer to.
  Got g = ask("GEONO", 0);
  EXPECT_EQ(g.status, -3);
  EXPECT_TRUE(mentions(db.listing.take(), "VIFGF1 called with IELNO = 0, but no data has been read. Call VIFGF1"));

  struct Case { const char* option; I4 element; I4 mxval; V values; I4 status; };
  const Case cases[] = {
      {"GEONO", 1, 8, {11, 12, 13, 14}, 0},
      {"ECCNO", 0, 8, {3, -3, 7, 8}, 0},  // after the GEONO list; halves away from zero
      {"FIXNO", 0, 8, {}, 0},
      {"TRANSNO", 0, 8, {5}, 0},
      {"MATNO", 0, 8, {3}, 0},
      {"matno", 0, 8, {3}, 0},
      {"GEONO", 2, 4, {1, 2, 3, 4}, 1},  // 8 nodes cut to 4
      {"GEONO", 3, 8, {}, -5},           // element type without a node count
      {"GEONO", 4, 8, {}, -1},           // the list would run past the record
      {"GEONO", 5, 8, {}, -4},           // no GELMNT1 record
      {"MATNO", 6, 8, {}, -1},
      {"TRANSNO", 6, 8, {}, -1},
      {"GEONO", 9, 8, {}, -1},           // no GELREF1 record
      {"MATNO", 0, 8, {}, -1},           // the failed read leaves nothing to refer to
  };
  for (const Case& c : cases) {
    g = ask(c.option, c.element, c.mxval);
    EXPECT_EQ(g.values, c.values) << c.option << " " << c.element;
    EXPECT_EQ(g.status, c.status) << c.option << " " << c.element;
  }
}

TEST(ElementReference, Messages) {
  ResultsDatabase db;
  element_model();
  db.listing.take();
  EXPECT_EQ(ask("MATNO", 1, 0).status, -6);
  EXPECT_TRUE(mentions(db.listing.take(), "VIFGF1 called with illegal value of MXVAL:       0. The value must be"));
  EXPECT_EQ(ask("GEONO", 0, -3).status, -6);
  EXPECT_EQ(ask("XYZ", 0).status, -2);
  EXPECT_TRUE(mentions(db.listing.take(), "VIFGF1 called with illegal OPTION: XYZ"));
}

TEST(ElementReference, NodeCountReadOncePerElement) {
  ResultsDatabase db;
  element_model();
  EXPECT_EQ(ask("GEONO", 1).status, 0);
  // With the GELMNT1 record gone, the node count already found still serves element 1 ...
  I4 nwr = 0, ierr = 0;
  const std::array<I4, 3> ref{1, 0, 0};
  ifrecords::DREC73("GELMNT1", nwr, ref, 1, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(ask("ECCNO", 0).values, (V{3, -3, 7, 8}));
  // ... but reading the element again asks for it anew.
  EXPECT_EQ(ask("ECCNO", 1).status, -4);
}

TEST(RecordByKey, FirstMatchAndMisses) {
  ResultsDatabase db;
  ResultsDatabase::put("IDENT", F{5, 1, 1, 0, 0});
  for (int k : {4, 7, 7, 9}) ResultsDatabase::put("GBEAMG", F{6, float(k), 0, float(10 * k), 1, 1});
  ResultsDatabase::close_set(1);
  ASSERT_EQ(ResultsDatabase::select(0), 0);
  std::vector<float> rec(20);
  I4 nwr = 0, irecno = -1, ierr = -1;
  const std::array<I4, 1> seven{7}, eight{8};
  VIFGIF("GBEAMG", nwr, seven, 1, rec, 20, irecno, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(irecno, 2);
  EXPECT_EQ(nwr, 6);
  EXPECT_EQ(rec[3], 70.0f);
  VIFGIF("GBEAMG", nwr, eight, 1, rec, 20, irecno, ierr);
  EXPECT_EQ(ierr, ifrecords::kRecordEmpty);
  EXPECT_EQ(irecno, 0);
  VIFGIF("MISOSEL", nwr, seven, 1, rec, 20, irecno, ierr);
  EXPECT_EQ(ierr, ifrecords::kNoTable);
  EXPECT_EQ(irecno, 0);
}

// The references a one-reference group holds, from its pointer table alone: elements put as 9000, 3, 7 and
// 1000 (in that order, with gaps) come back ascending, each with its record's place, the places in the order
// the records were put, and each record read at its place; a group the set lacks holds none; a group of two
// reference values is refused.
TEST(ReferencesHeld, TheTableGivesThemAscending) {
  ResultsDatabase db;
  ResultsDatabase::put("IDENT", F{5, 1, 1, 0, 0});
  for (int k : {9000, 3, 7, 1000}) ResultsDatabase::put("GELMNT1", F{6, float(k + 1), float(k), 4, 0, 1});
  I4 ierr = 0;
  ifrecords::PTAB73("RVNODDIS", std::array<I4, 3>{1, 6, 0}, 2, ierr);
  ASSERT_GE(ierr, 0);
  ResultsDatabase::put("RVNODDIS", F{8, 1, 6, 1, 0, 1, 1, 1});
  ResultsDatabase::close_set(1);
  ASSERT_EQ(ResultsDatabase::select(0), 0);
  V refs{99};
  EXPECT_EQ(references_held("GELMNT1", refs), 0);
  EXPECT_EQ(refs, (V{3, 7, 1000, 9000}));
  std::vector<std::int64_t> places{5};
  EXPECT_EQ(references_held("GELMNT1", refs, &places), 0);
  EXPECT_EQ(refs, (V{3, 7, 1000, 9000}));
  ASSERT_EQ(places.size(), 4u);
  EXPECT_LT(places[3], places[0]);
  EXPECT_LT(places[0], places[1]);
  EXPECT_LT(places[1], places[2]);
  for (std::size_t k = 0; k < refs.size(); ++k) {
    std::vector<float> rec(20);
    I4 nwr = 0, ierr = -1;
    ifrecords::get_record_at("GELMNT1", places[k], std::array<I4, 1>{refs[k]}, rec, 20, nwr, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(nwr, 6);
    EXPECT_EQ(rec[2], float(refs[k]));
  }
  EXPECT_EQ(references_held("GELREF1", refs, &places), 0);
  EXPECT_TRUE(refs.empty());
  EXPECT_TRUE(places.empty());
  EXPECT_EQ(references_held("RVNODDIS", refs), ifrecords::kWrongReferenceCount);
}

// Result cases: 1 and 3 real, 2 complex, 4 of form 2, 5 of form -1. Node 6 has results of every case but 7;
// case 3 has another descriptor (word 4), case 6 its values in the node's own axes (word 5 = 1), case 8 in
// the global axes as case 1, but with word 5 = 40.
void result_model() {
  ResultsDatabase::put("IDENT", F{5, 1, 1, 0, 0});
  for (int c = 1; c <= 8; ++c) {
    const float form = c == 2 ? 1 : c == 4 ? 2 : c == 5 ? -1 : 0;
    ResultsDatabase::put("RDRESREF", F{6, float(c), 0, 0, 0, form});
  }
  I4 ierr = 0;
  const std::array<I4, 3> dims{8, 6, 0};
  ifrecords::PTAB73("RVNODDIS", dims, 2, ierr);
  ASSERT_GE(ierr, 0);
  ResultsDatabase::put("RVNODDIS", F{8, 1, 6, 1, 0, 1.0f, -2.0f, 100000.5f});
  ResultsDatabase::put("RVNODDIS", F{11, 2, 6, 1, 0, 1.0f, 0.5f, 3.0f, -1.0f, 0.0f, 2.0f});
  ResultsDatabase::put("RVNODDIS", F{8, 3, 6, 2, 0, 1, 1, 1});
  ResultsDatabase::put("RVNODDIS", F{8, 4, 6, 1, 0, 1, 1, 1});
  ResultsDatabase::put("RVNODDIS", F{8, 5, 6, 1, 0, 1, 1, 1});
  ResultsDatabase::put("RVNODDIS", F{8, 6, 6, 1, 1, 1, 1, 1});
  ResultsDatabase::put("RVNODDIS", F{8, 8, 6, 1, 40, 3, 2, 1});
  ResultsDatabase::close_set(1);
  ASSERT_EQ(ResultsDatabase::select(0), 0);
  ResultsDatabase::put("RDNODRES", F{9, 4, 6, 1, 2, 3, 4, 5, 6});
  ResultsDatabase::put("RDNODRES", F{6, 8, 3, 1, 2, 3});
  ResultsDatabase::close_set(1);
  ASSERT_EQ(ResultsDatabase::select(0), 0);
}

struct Combined { F record; I4 nwr, status; };
Combined combine(const F& comb, I4 icplx, I4 maxw = 100) {
  F out(100, -7.0f);
  I4 nwr = -1, ierr = -99;
  GRESCB("RVNODDIS", nwr, 6, comb, static_cast<I4>(comb.size() / 3), icplx, out, maxw, ierr);
  if (ierr == 0) out.resize(static_cast<std::size_t>(nwr));
  return {out, nwr, ierr};
}

TEST(CombinedResults, FactorsAndPhases) {
  ResultsDatabase db;
  result_model();
  Combined c = combine({1, 2, 0}, 0);
  ASSERT_EQ(c.status, 0);
  EXPECT_EQ(c.record, (F{8, 1, 6, 1, 0, 2.0f, -4.0f, 200001.0f}));

  // Word 5 is compared by what it means: 0 and 40 both give the global axes.
  c = combine({1, 1, 0, 8, -1, 0}, 0);
  ASSERT_EQ(c.status, 0);
  EXPECT_EQ(c.record, (F{8, 1, 6, 1, 0, -2.0f, -4.0f, 99999.5f}));

  c = combine({1, 2, float(M_PI / 2)}, 1);
  ASSERT_EQ(c.status, 0);
  ASSERT_EQ(c.nwr, 11);
  const float want[] = {1.0f, -2.0f, 100000.5f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(c.record[static_cast<std::size_t>(5 + 2 * i)], 0.0f, 1e-7 * 2 * std::fabs(want[i]) + 1e-6);
    EXPECT_FLOAT_EQ(c.record[static_cast<std::size_t>(6 + 2 * i)], 2 * want[i]);
  }

  // A real and a complex case: f1 x + f2 (x2 + i y2) e^(i phi), from the definition in double precision.
  const double phi = 0.6, f2 = 0.5;
  c = combine({1, 1, 0, 2, float(f2), float(phi)}, 1);
  ASSERT_EQ(c.status, 0);
  const double x1[] = {1, -2, 100000.5}, x2[] = {1, 3, 0}, y2[] = {0.5, -1, 2};
  for (int i = 0; i < 3; ++i) {
    const double re = x1[i] + f2 * (std::cos(phi) * x2[i] - std::sin(phi) * y2[i]);
    const double im = f2 * (std::sin(phi) * x2[i] + std::cos(phi) * y2[i]);
    EXPECT_NEAR(c.record[static_cast<std::size_t>(5 + 2 * i)], re, 1e-6 * (1 + std::fabs(re))) << i;
    EXPECT_NEAR(c.record[static_cast<std::size_t>(6 + 2 * i)], im, 1e-6 * (1 + std::fabs(im))) << i;
  }
}

TEST(CombinedResults, Refusals) {
  ResultsDatabase db;
  result_model();
  db.listing.take();
  struct Case { F comb; I4 icplx, maxw, status; const char* says; };
  const Case cases[] = {
      {{1, 1, 0, 3, 1, 0}, 0, 100, -1, "VALUE NUMBER 4 ON CARD RVNODDIS IS NOT"},
      {{1, 1, 0, 6, 1, 0}, 0, 100, -2, "VALUE NUMBER 5 ON CARD RVNODDIS IS NOT"},
      {{4, 1, 0}, 0, 100, -3, "UNABLE TO READ RESULTCASE DESCRIPTION FOR"},  // form 2
      {{5, 1, 0}, 0, 100, -3, "BASIC RESULTCASE WITH REFERENCE =       5"},  // form -1
      {{1, 1, 0}, 2, 100, -3, "UNABLE TO CALCULATE COMBINED RESULTS."},
      {{1, 1, 0}, 1, 10, -4, "DOES NOT FIT"},                                                      // 5 + 2 x 3 words
      {{9, 1, 0}, 0, 100, ifrecords::kOutsideTable, "BASIC RESULTCASE WITH REFERENCE =       9"},  // beyond the table
      {{7, 1, 0}, 0, 100, ifrecords::kRecordEmpty, ""},  // no record at the node: no message
  };
  for (const Case& k : cases) {
    const Combined c = combine(k.comb, k.icplx, k.maxw);
    EXPECT_EQ(c.status, k.status) << k.says;
    const std::vector<std::string> lines = db.listing.take();
    if (*k.says) EXPECT_TRUE(mentions(lines, k.says)) << k.says;
    else EXPECT_TRUE(lines.empty());
  }
}

// One combination asked node after node, at nodes with and without results and with refusals among the
// combinations: every call gives its own record, from the definition (f (x + i y) e^(i phi) summed over
// the basic cases, in double precision), or its own status and messages, whatever came before.
TEST(CombinedResults, NodeAfterNodeOfOneCombination) {
  ResultsDatabase db;
  result_model();
  db.listing.take();
  // Node 6's components of basic cases 1 (real) and 2 (complex).
  const double x[3][3] = {{0, 0, 0}, {1, -2, 100000.5}, {1, 3, 0}}, y[3][3] = {{0, 0, 0}, {0, 0, 0}, {0.5, -1, 2}};
  struct Case { F comb; I4 status; bool says; };
  const Case cases[] = {
      {{1, 2, 0.5f, 2, 0.5f, -0.25f}, 0, false},
      {{1, 1, 0, 3, 1, 0}, -1, true},   // word 4 differs
      {{1, 1, 0, 6, 1, 0}, -2, true},   // word 5 differs
      {{4, 1, 0}, -3, true},            // form 2
      {{1, 1, 0, 2, 2, 1}, 0, false},
  };
  for (const Case& k : cases) {
    for (const I4 node : {6, 3, 6, 6}) {
      SCOPED_TRACE(::testing::Message() << k.comb[0] << "," << (k.comb.size() > 3 ? k.comb[3] : 0) << " node " << node);
      F out(100, -7.0f);
      I4 nwr = -1, ierr = -99;
      GRESCB("RVNODDIS", nwr, node, k.comb, static_cast<I4>(k.comb.size() / 3), 1, out, 100, ierr);
      const bool at_results = node == 6 || k.status == -3;  // the form is refused before the node is read
      EXPECT_EQ(ierr, at_results ? k.status : ifrecords::kRecordEmpty);
      EXPECT_EQ(!db.listing.take().empty(), at_results && k.says);
      if (ierr != 0) continue;
      ASSERT_EQ(nwr, 11);
      for (int i = 0; i < 3; ++i) {
        double re = 0, im = 0;
        for (std::size_t c = 0; c < k.comb.size(); c += 3) {
          const int r = static_cast<int>(k.comb[c]);
          const double f = k.comb[c + 1], phi = k.comb[c + 2];
          re += f * (std::cos(phi) * x[r][i] - std::sin(phi) * y[r][i]);
          im += f * (std::sin(phi) * x[r][i] + std::cos(phi) * y[r][i]);
        }
        EXPECT_NEAR(out[static_cast<std::size_t>(5 + 2 * i)], re, 1e-6 * (1 + std::fabs(re))) << i;
        EXPECT_NEAR(out[static_cast<std::size_t>(6 + 2 * i)], im, 1e-6 * (1 + std::fabs(im))) << i;
      }
    }
  }
}

TEST(ResultComponents, CodesOfADescriptor) {
  ResultsDatabase db;
  result_model();
  std::array<I4, 6> codes{};
  I4 iref = 8, ncomp = 0, ierr = 0;
  GCOMPS("RDNODRES", iref, 6, codes, ncomp, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(ncomp, 3);
  EXPECT_EQ(V(codes.begin(), codes.begin() + 3), (V{1, 2, 3}));
  for (I4 first : {0, -2}) {
    iref = first;
    GCOMPS("RDNODRES", iref, 6, codes, ncomp, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(iref, 4);
    EXPECT_EQ(ncomp, 6);
    EXPECT_EQ(V(codes.begin(), codes.end()), (V{1, 2, 3, 4, 5, 6}));
  }
  iref = 4;
  GCOMPS("RDNODRES", iref, 3, codes, ncomp, ierr);
  EXPECT_EQ(ierr, -2);  // six codes do not fit three
  GCOMPS("RVNODDIS", iref, 6, codes, ncomp, ierr);
  EXPECT_EQ(ierr, -1);
  iref = 5;
  GCOMPS("RDNODRES", iref, 6, codes, ncomp, ierr);
  EXPECT_EQ(ierr, ifrecords::kRecordEmpty);
}

}  // namespace

namespace {

using iftoolkit::check_record_references;
using iftoolkit::reference_layout;

// Where a group's records carry their reference values, from the record layouts: GNODE the internal node
// number in word 3, BNDISPL the load case in word 2 and the node in word 6, HIERARCH the superelement in
// word 2, IDENT none (its records are numbered); a group the library does not predefine, such as
// RVNODDIS (case and node), in words 2, 3 and 4.
TEST(RecordReferences, WordsOfTheStandardLayouts) {
  struct Case { const char* name; V at; };
  const Case cases[] = {{"GNODE", {3}},        {"GNODE   ", {3}},    {"BNDISPL", {2, 6}}, {"BNLOAD", {2, 6}},
                        {"HIERARCH", {2}},     {"GCOORD", {2}},      {"IDENT", {}},       {"GBEAMG", {}},
                        {"RVNODDIS", {2, 3, 4}}, {"RVELNFOR", {2, 3, 4}}, {"NAMELONGERTHAN8", {2, 3, 4}}};
  for (const Case& c : cases) {
    const iftoolkit::ReferenceLayout w = reference_layout(c.name);
    EXPECT_EQ(V(w.at.begin(), w.at.begin() + w.count), c.at) << c.name;
  }
}

// A word rounds as std::round rounds it, halves away from zero, wherever the result is a 4-byte integer;
// beyond them, and for what is no number, the word is refused with 0. Halves and the doubles beside them,
// both ends of the range, and random words of every magnitude (as doubles, and as the floats records hold).
TEST(RecordWords, WordsRoundAsStdRound) {
  struct Case { double v; bool ok; I4 want; };
  const Case cases[] = {{0.5, true, 1},    {-0.5, true, -1},     {2.5, true, 3},        {-2.5, true, -3},
                        {0.49999999999999994, true, 0},          {-0.49999999999999994, true, 0},
                        {1.4999999999999998, true, 1},           {4503599627370495.5, false, 0},
                        {-0.0, true, 0},   {1e-300, true, 0},    {std::nextafter(2147483647.5, 0.0), true, INT32_MAX},
                        {2147483647.5, false, 0},                {std::nextafter(-2147483648.5, 0.0), true, INT32_MIN},
                        {-2147483648.5, false, 0},               {NAN, false, 0},
                        {INFINITY, false, 0},                    {-INFINITY, false, 0}};
  for (const Case& c : cases) {
    I4 out = 99;
    EXPECT_EQ(round_word(c.v, out), c.ok) << c.v;
    EXPECT_EQ(out, c.want) << c.v;
  }
  std::mt19937_64 rng(11);
  for (int k = 0; k < 200000; ++k) {
    const double scale = std::ldexp(1.0, static_cast<int>(rng() % 34) - 2);
    const double d = std::uniform_real_distribution<double>(-scale, scale)(rng);
    for (const double v : {d, static_cast<double>(static_cast<float>(d)), std::round(d) + 0.5, std::round(d) - 0.5}) {
      I4 out = 99;
      const double r = std::round(v);
      const bool fits = r >= INT32_MIN && r <= INT32_MAX;
      ASSERT_EQ(round_word(v, out), fits) << v;
      ASSERT_EQ(out, fits ? static_cast<I4>(r) : 0) << v;
    }
  }
}

// A record carries the references it was read by when each one asked for, rounded from its word, equals it;
// a reader asking fewer than the layout has checks those it gives.
TEST(RecordReferences, ARecordCarriesTheReferencesItWasReadBy) {
  const F bndispl{12, 3, 0, 0, 0, 7.4f, 6, 1, 2, 3, 4, 5};  // load case 3, node 7
  struct Case { const char* id; V refs; I4 nwr; I4 status; };
  const Case cases[] = {
      {"both", {3, 7}, 12, 0},
      {"load case alone", {3}, 12, 0},
      {"another node", {3, 8}, 12, -ifrecords::kRecordDestroyed},
      {"another load case", {2, 7}, 12, -ifrecords::kRecordDestroyed},
      {"node beyond the words held", {3, 7}, 5, -ifrecords::kRecordDestroyed},
  };
  const iftoolkit::ReferenceLayout layout = reference_layout("BNDISPL");
  for (const Case& c : cases) EXPECT_EQ(check_record_references(layout, bndispl, c.nwr, c.refs), c.status) << c.id;
  EXPECT_EQ(check_record_references(reference_layout("IDENT"), F{5, 1, 1, 0, 0}, 5, V{2}), 0);  // numbered: nothing to carry
  EXPECT_EQ(check_record_references(reference_layout("GNODE"), F{5, 101, 1, 6, 123456}, 5, V{1}), 0);
  EXPECT_EQ(check_record_references(reference_layout("GNODE"), F{5, 1, NAN, 6, 123456}, 5, V{1}), -ifrecords::kRecordDestroyed);
}

// Groups whose tables take fewer reference values than their look-ups give, as a damaged definition leaves
// them: the record library hands over the record that the first value (or the running number) finds, of
// another node, descriptor or element, and each look-up refuses it as a destroyed record.
TEST(RecordReferences, LookUpsRefuseARecordOfOtherReferences) {
  ResultsDatabase db;
  auto table = [](const char* name, I4 size, I4 code) {
    I4 ierr = 0;
    ifrecords::PTAB73(name, std::array<I4, 3>{size, 0, 0}, code, ierr);
    ASSERT_EQ(ierr, 0) << name;
  };
  ResultsDatabase::put("IDENT", F{5, 1, 1, 0, 0});
  ResultsDatabase::put("RDRESREF", F{6, 1, 0, 0, 0, 0});
  table("RVNODDIS", 1, 1);                                       // the case alone
  ResultsDatabase::put("RVNODDIS", F{8, 1, 6, 8, 0, 1, 2, 3});  // node 6 holds the slot of case 1
  table("RDNODRES", 2, 0);                                       // numbered in the order put
  ResultsDatabase::put("RDNODRES", F{6, 1, 3, 1, 2, 3});
  ResultsDatabase::put("RDNODRES", F{6, 8, 3, 4, 5, 6});
  ResultsDatabase::close_set(1);
  ASSERT_EQ(ResultsDatabase::select(0), 0);
  db.listing.take();

  F out(100);
  I4 nwr = 0, ierr = 0;
  GRESCB("RVNODDIS", nwr, 6, F{1, 2, 0}, 1, 0, out, 100, ierr);
  EXPECT_EQ(ierr, 0);  // node 6's own record
  GRESCB("RVNODDIS", nwr, 3, F{1, 2, 0}, 1, 0, out, 100, ierr);
  EXPECT_EQ(ierr, -ifrecords::kRecordDestroyed);
  std::array<I4, 6> codes{};
  I4 iref = 1, ncomp = 0;
  GCOMPS("RDNODRES", iref, 6, codes, ncomp, ierr);
  EXPECT_EQ(ierr, 0);  // the first record put is descriptor 1
  iref = 2;
  GCOMPS("RDNODRES", iref, 6, codes, ncomp, ierr);
  EXPECT_EQ(ierr, -ifrecords::kRecordDestroyed);  // the second is descriptor 8
}

}  // namespace

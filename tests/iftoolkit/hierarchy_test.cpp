// The superelement hierarchy of a results database: HIERARCH, HSUPTRAN and RSUPTRAN records built from
// result sets holding IDENT and GELMNT2 records, numbering by type, the accumulated placement, the tree
// walks, the retracking route and the printed superelement table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dhs/dhs.hpp"
#include "fem_files.hpp"
#include "iftoolkit/hierarchy.hpp"
#include "iftoolkit/model_files.hpp"
#include "platform/edit.hpp"
#include "results_database.hpp"
#include "runenv/message.hpp"

namespace {

using namespace iftoolkit;
using iftoolkit_test::F;
using iftoolkit_test::I4;
using iftoolkit_test::ResultsDatabase;
using Matrix = std::array<double, 16>;  // 4 x 4, column by column

// A placement: rotation by ANGLE about axis AXIS (0 x, 2 z) and a translation.
Matrix placement(int axis, double angle, double tx, double ty, double tz) {
  Matrix m{};
  const double c = std::cos(angle), s = std::sin(angle);
  const int a = (axis + 1) % 3, b = (axis + 2) % 3;
  m[static_cast<std::size_t>(axis * 4 + axis)] = 1;
  m[static_cast<std::size_t>(a * 4 + a)] = c;
  m[static_cast<std::size_t>(b * 4 + b)] = c;
  m[static_cast<std::size_t>(a * 4 + b)] = s;   // column a, row b
  m[static_cast<std::size_t>(b * 4 + a)] = -s;  // column b, row a
  m[12] = tx, m[13] = ty, m[14] = tz, m[15] = 1;
  return m;
}

Matrix product(const Matrix& x, const Matrix& y) {
  Matrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k)
        r[static_cast<std::size_t>(j * 4 + i)] += x[static_cast<std::size_t>(k * 4 + i)] * y[static_cast<std::size_t>(j * 4 + k)];
  return r;
}

// The GELMNT2 record of a sub-superelement at POSITION of type TYPE placed by M (its first three rows).
F gelmnt2(int position, int type, const Matrix& m) {
  F r{17, float(position), 0, float(type), 0};
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 3; ++row) r.push_back(float(m[static_cast<std::size_t>(c * 4 + row)]));
  return r;
}

F ident(int level, int type) { return F{5, float(level), float(type), 0, 0}; }

F hierarch(int index, int type, int level, int parent, const std::vector<int>& children) {
  F r{float(8 + children.size()), float(index), float(type), 0, float(level), float(index), float(parent),
      float(children.size())};
  for (int c : children) r.push_back(float(c));
  return r;
}

void expect_matrix(std::span<const float> got, const Matrix& want) {
  for (std::size_t k = 0; k < 16; ++k) EXPECT_NEAR(got[k], want[k], 1e-6 * (1 + std::fabs(want[k]))) << k;
}

const Matrix H2 = placement(2, M_PI / 2, 100000.0, 5.0, 0.0);
const Matrix H3 = placement(0, 0.3, -20.0, 0.0, 7.5);
const Matrix H4 = placement(0, 0.7, 1.5, 2.5, -3.0);
const Matrix H5 = placement(2, -0.2, 0.0, 10.0, 0.0);

// The tree 1 -> (2 -> (4, 5), 3): result sets with IDENT and GELMNT2 records, then the hierarchy records
// made the way the transfer of a model makes them (breadth first).
void build_tree(bool with_hierarchy = true) {
  ResultsDatabase::put("IDENT", ident(3, 1));
  ResultsDatabase::put("GELMNT2", gelmnt2(1, 5, H2));
  ResultsDatabase::put("GELMNT2", gelmnt2(2, 7, H3));
  ResultsDatabase::close_set(1);
  ResultsDatabase::put("IDENT", ident(2, 5));
  ResultsDatabase::put("GELMNT2", gelmnt2(1, 9, H4));
  ResultsDatabase::put("GELMNT2", gelmnt2(2, 9, H5));
  ResultsDatabase::close_set(2);
  ResultsDatabase::put("IDENT", ident(1, 7));
  ResultsDatabase::close_set(3);
  ResultsDatabase::put("IDENT", ident(1, 9));
  ResultsDatabase::close_set(4);
  ResultsDatabase::put("IDENT", ident(1, 9));
  ResultsDatabase::close_set(5);
  if (!with_hierarchy) return;
  std::array<float, 1024> buf{};
  I4 n = 0, ierr = 0;
  CREHIR(1, 1, 2, n, 1024, buf, ierr);
  ASSERT_EQ(ierr, 0);
  ASSERT_EQ(n, 2);
  struct Step { int parent, index, start, type, position, children; };
  for (const Step s : {Step{1, 2, 4, 5, 1, 2}, Step{1, 3, 6, 7, 2, 0}, Step{2, 4, 6, 9, 1, 0},
                       Step{2, 5, 6, 9, 2, 0}}) {
    CREHIR(s.parent, s.index, s.start, n, 1024, buf, ierr);
    ASSERT_EQ(ierr, 0) << s.index;
    EXPECT_EQ(n, s.children) << s.index;
    CREHSU(s.parent, s.index, s.type, s.position, ierr);
    ASSERT_EQ(ierr, 0) << s.index;
  }
}

TEST(HierarchyRecords, TreeFromResultSets) {
  ResultsDatabase db;
  build_tree();
  ASSERT_EQ(ResultsDatabase::select(0), 0);
  EXPECT_EQ(ResultsDatabase::get("HIERARCH", 1), hierarch(1, 1, 3, 1, {2, 3}));
  EXPECT_EQ(ResultsDatabase::get("HIERARCH", 2), hierarch(2, 5, 2, 1, {4, 5}));
  EXPECT_EQ(ResultsDatabase::get("HIERARCH", 4), hierarch(4, 9, 1, 2, {}));
  const F h4 = ResultsDatabase::get("HSUPTRAN", 4);
  ASSERT_EQ(h4.size(), 18u);
  EXPECT_EQ(h4[0], 18.0f);
  EXPECT_EQ(h4[1], 4.0f);
  expect_matrix(std::span<const float>(h4).subspan(2), H4);
  EXPECT_TRUE(ResultsDatabase::get("HSUPTRAN", 1).empty());  // the top has no placement
}

TEST(HierarchyRecords, FourChildrenFromAGivenStartAndTheFirstLevelCases) {
  ResultsDatabase db;
  ResultsDatabase::put("IDENT", ident(3, 2));
  for (int p = 1; p <= 4; ++p) ResultsDatabase::put("GELMNT2", gelmnt2(p, 6, H4));
  ResultsDatabase::close_set(1);
  ResultsDatabase::put("IDENT", ident(1, 6));
  ResultsDatabase::close_set(7);
  std::array<float, 20> buf{};
  I4 n = 0, ierr = 0;
  db.listing.take();
  CREHIR(1, 1, 7, n, 11, buf, ierr);  // 8 + 4 words do not fit 11
  EXPECT_EQ(ierr, -1);
  const std::vector<std::string> said = db.listing.take();
  EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const std::string& l) {
    return l.find("GELMNT2 RECORDS (CHILDREN):          4") != std::string::npos;
  })) << "the listing names the GELMNT2 records that do not fit";
  CREHIR(1, 1, 7, n, 12, buf, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(n, 4);
  ASSERT_EQ(ResultsDatabase::select(0), 0);
  EXPECT_EQ(ResultsDatabase::get("HIERARCH", 1), hierarch(1, 2, 3, 1, {7, 8, 9, 10}));
  // A first-level superelement: 8 words without looking for GELMNT2 records; asked for with reference 0
  // (the first set) nothing is written.
  CREHIR(1, 7, 11, n, 12, buf, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(n, 0);
  ASSERT_EQ(ResultsDatabase::select(0), 0);
  EXPECT_EQ(ResultsDatabase::get("HIERARCH", 7), hierarch(7, 6, 1, 1, {}));
  CREHIR(1, 7, 11, n, 7, buf, ierr);
  EXPECT_EQ(ierr, -1);  // a buffer below 8 words
}

TEST(HierarchyRecords, FirstLevelModelAskedWithReferenceZero) {
  ResultsDatabase db;
  ResultsDatabase::put("IDENT", ident(1, 4));
  ResultsDatabase::close_set(1);
  std::array<float, 8> buf{};
  I4 n = 0, ierr = 0;
  CREHIR(1, 0, 2, n, 8, buf, ierr);
  EXPECT_EQ(ierr, 1);
  ASSERT_EQ(ResultsDatabase::select(0), 0);
  EXPECT_TRUE(ResultsDatabase::get("HIERARCH", 1).empty());
}

TEST(HierarchyRecords, PlacementOfTheWrongTypeIsRefused) {
  ResultsDatabase db;
  build_tree(false);
  runenv::MSGCLR();
  I4 ierr = 0;
  CREHSU(1, 2, 7, 1, ierr);  // position 1 holds type 5
  EXPECT_EQ(ierr, -1);
  std::string line(80, ' ');
  I4 len = 0;
  runenv::MSGGET(line, len);  // waiting for the caller's next message
  EXPECT_EQ(line.substr(0, 17), "ERROR FROM CREHSU");
  CREHSU(1, 9, 5, 3, ierr);  // no third GELMNT2 record
  EXPECT_EQ(ierr, -1);
  runenv::MSGCLR();
}

TEST(HierarchyRecords, TypeIndicesNumberedOnceAndKept) {
  ResultsDatabase db;
  build_tree();
  I4 x = 0, ierr = 0;
  UPDHIR(4, x, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(x, 1);
  UPDHIR(5, x, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(x, 2);
  UPDHIR(4, x, ierr);
  EXPECT_EQ(x, 1);  // already numbered
  // A superelement that already holds 3 keeps it.
  const std::array<I4, 3> ref{3, 0, 0};
  const std::array<float, 1> three{3};
  I4 nw = 1;
  ifrecords::PREM73("HIERARCH", 8, ref, 1, 4, three, nw, ierr);
  ASSERT_GE(ierr, 0);
  UPDHIR(3, x, ierr);
  EXPECT_EQ(x, 3);
  UPDHIR(2, x, ierr);
  EXPECT_EQ(x, 1);  // the only one of type 5
  ASSERT_EQ(ResultsDatabase::select(0), 0);
  EXPECT_EQ(ResultsDatabase::get("HIERARCH", 5)[3], 2.0f);
  EXPECT_EQ(ResultsDatabase::get("HIERARCH", 2)[3], 1.0f);
  EXPECT_EQ(ResultsDatabase::get("HIERARCH", 1)[3], 0.0f);
}

TEST(HierarchyRecords, AccumulatedPlacement) {
  ResultsDatabase db;
  build_tree();
  std::array<float, 16> t{};
  I4 ierr = 0;
  VIFTRN(2, 1, t, ierr);
  ASSERT_EQ(ierr, 0);
  expect_matrix(t, H2);
  VIFTRN(5, 1, t, ierr);
  ASSERT_EQ(ierr, 0);
  expect_matrix(t, product(H5, H2));
  VIFTRN(4, 2, t, ierr);
  ASSERT_EQ(ierr, 0);
  expect_matrix(t, H4);
  VIFTRN(4, 3, t, ierr);  // 3 is no ancestor of 4
  EXPECT_EQ(ierr, -2);
}

TEST(HierarchyRecords, PlacementInTheTopSet) {
  ResultsDatabase db;
  build_tree();
  // Superelement 6 below 3 has no result set of its own.
  ASSERT_EQ(ResultsDatabase::select(1), 0);
  ResultsDatabase::put("HIERARCH", hierarch(6, 8, 1, 3, {}));
  F h6{18, 6};
  const Matrix H6 = placement(2, 0.1, 3, 4, 5);
  h6.insert(h6.end(), H6.begin(), H6.end());
  ResultsDatabase::put("HSUPTRAN", h6);
  ResultsDatabase::close_set(1);

  I4 ierr = 0;
  CRERSU(6, "IFDATA", ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(ResultsDatabase::select(6), ifrecords::kSetNotFound);
  CRERSU(4, "IFEMPTY", ierr);
  ASSERT_EQ(ierr, 0);
  ASSERT_EQ(ResultsDatabase::select(4), 0);
  EXPECT_TRUE(ResultsDatabase::get("RSUPTRAN", 1).empty());

  CRERSU(4, "ALWAYS", ierr);
  ASSERT_EQ(ierr, 0);
  CRERSU(6, "ALWAYS", ierr);
  ASSERT_EQ(ierr, 0);
  ASSERT_EQ(ResultsDatabase::select(4), 0);
  F r = ResultsDatabase::get("RSUPTRAN", 1);
  ASSERT_EQ(r.size(), 18u);
  EXPECT_EQ(r[1], 1.0f);
  expect_matrix(std::span<const float>(r).subspan(2), product(H4, H2));
  ASSERT_EQ(ResultsDatabase::select(6), 0);
  EXPECT_EQ(ResultsDatabase::get("IDENT", 1), (F{4, 1, 8, 0}));
  r = ResultsDatabase::get("RSUPTRAN", 1);
  ASSERT_EQ(r.size(), 18u);
  expect_matrix(std::span<const float>(r).subspan(2), product(H6, H3));
  // A set that holds one already is left alone.
  CRERSU(4, "ALWAYS", ierr);
  EXPECT_EQ(ierr, 0);
}

// HIERARCH records written by hand into the first set (with an IDENT record there).
void hand_written(const std::vector<F>& records) {
  ResultsDatabase::put("IDENT", ident(2, 3));
  for (const F& r : records) ResultsDatabase::put("HIERARCH", r);
  ResultsDatabase::close_set(1);
}

TEST(HierarchyRecords, ParentChainThatLoopsEndsWithAStatus) {
  ResultsDatabase db;
  hand_written({hierarch(1, 1, 3, 1, {2}), hierarch(2, 4, 2, 3, {3}), hierarch(3, 4, 1, 2, {})});
  ASSERT_EQ(ResultsDatabase::select(1), 0);
  for (int k = 2; k <= 3; ++k) {
    F h{18, float(k)};
    const Matrix m = placement(0, 0, 0, 0, 0);
    h.insert(h.end(), m.begin(), m.end());
    ResultsDatabase::put("HSUPTRAN", h);
  }
  ResultsDatabase::close_set(1);
  std::array<float, 16> t{};
  I4 ierr = 0;
  VIFTRN(2, 1, t, ierr);
  EXPECT_EQ(ierr, -3);
  std::array<I4, 100> route{};
  I4 n = 0;
  VIFRTR(3, 0, 0, route, n, ierr);
  EXPECT_EQ(ierr, -3);
  EXPECT_EQ(n, 0);
  CRERSU(3, "ALWAYS", ierr);
  EXPECT_EQ(ierr, -1);
}

// Makes the table of group NAME in the set being written one without reference values, as a damaged file
// may define it: its records are numbered in the order put, and its header on the file gives the type
// code 0, so that a read by reference value takes the record of that running number as it stands.
void numbered_in_order(const std::string& name) {
  I4 ierr = 0;
  ifrecords::PTAB73(name, std::array<I4, 3>{3, 0, 0}, 0, ierr);
  ASSERT_EQ(ierr, 0);
  ifrecords::I8 ind = 0;
  I4 nref = 0, irec = 0;
  ifrecords::FGRO73(name, ind, nref, irec, ierr);
  ASSERT_GT(ind, 0);
  ifrecords::RDIR73& d = ifrecords::rdir73();
  d.at(ind, ifrecords::NRTAB) = 0;
  d.at(ind, ifrecords::NWTAB) = 0;
  std::int64_t code_unit = d.at(ind, ifrecords::IPHED) + 4;  // after the packed name and the header's length
  dhs::MAWI02(d.at(ind, ifrecords::IFTAB), code_unit, 1, std::array<std::int64_t, 1>{0});
  ASSERT_GE(dhs::dhscom().IERR, 0);
}

// Hierarchy records are read by a superelement's index and must carry it. With the HIERARCH or the
// HSUPTRAN table numbered in the order put (1, 3, 2 and 2, 3), asking for superelement 2 hands over
// superelement 3's record: every reader refuses it as destroyed instead of taking 3's type, children or
// placement for 2's. Records that are their own read as before.
TEST(HierarchyRecords, ARecordOfAnotherSuperelementIsRefused) {
  const Matrix P2 = placement(2, 0.5, 10, 20, 30), P3 = placement(0, -0.4, 1, 2, 3);
  for (const std::string numbered : {"HIERARCH", "HSUPTRAN"}) {
    SCOPED_TRACE(numbered);
    ResultsDatabase db;
    const std::string dir = db.listing.path() + "/";
    ResultsDatabase::put("IDENT", ident(2, 1));
    numbered_in_order(numbered);
    ResultsDatabase::put("HIERARCH", hierarch(1, 1, 2, 1, {2, 3}));
    ResultsDatabase::put("HIERARCH", hierarch(3, 7, 1, 1, {}));
    ResultsDatabase::put("HIERARCH", hierarch(2, 5, 1, 1, {}));
    for (const int index : {2, 3}) {
      F h{18, float(index)};
      const Matrix& m = index == 2 ? P2 : P3;
      h.insert(h.end(), m.begin(), m.end());
      ResultsDatabase::put("HSUPTRAN", h);
    }
    ResultsDatabase::close_set(1);
    // The files of both types are there to be read.
    for (const int type : {5, 7})
      iftoolkit_test::write_text(dir + "T" + std::to_string(type) + ".FEM",
                                 iftoolkit_test::formatted_fem({iftoolkit_test::fem("IDENT", {1, float(type), 0, 0})}));
    ASSERT_EQ(ResultsDatabase::select(0), 0);
    std::array<float, 16> t{};
    I4 ierr = 0;
    VIFTRN(2, 1, t, ierr);
    EXPECT_EQ(ierr, -1);
    CRERSU(2, "ALWAYS", ierr);
    EXPECT_EQ(ierr, -1);
    if (numbered == "HSUPTRAN") {
      ASSERT_EQ(ResultsDatabase::select(0), 0);
      const std::array<I4, 1> one{1};
      F h(18);
      I4 nwr = 0;
      ifrecords::GRES73("HSUPTRAN", nwr, one, 1, h, 18, ierr);
      ASSERT_EQ(ierr, 0);
      EXPECT_EQ(h[1], 2.0f);  // the table reads by running number: 1 holds superelement 2's record
      continue;
    }
    std::array<I4, 10> list{};
    I4 n = 0, x = 0;
    GESLST(1, list, n, ierr);
    EXPECT_EQ(ierr, -ifrecords::kRecordDestroyed);
    EXPECT_EQ(n, 0);
    VIFGLS(1, "ALL", 10, list, n, ierr);
    EXPECT_EQ(ierr, -ifrecords::kRecordDestroyed);
    VIFRTR(2, 0, 0, list, n, ierr);
    EXPECT_EQ(ierr, -ifrecords::kRecordDestroyed);
    VIFRTR(2, 1, 0, list, n, ierr);  // from the parent's own record
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(n, 1);
    UPDHIR(2, x, ierr);
    EXPECT_EQ(ierr, -ifrecords::kRecordDestroyed);
    VIFRET(dir, 2, 0, "FEM", 3, 8, 0, ierr);
    EXPECT_EQ(ierr, -1);
    const std::array<I4, 1> two{2};
    VIFVIN(two, 1, "ONE", "NONE", "NONE", dir, "FEM", "NONE", 3, 8, 0, ierr);
    EXPECT_EQ(ierr, -ifrecords::kRecordDestroyed);
  }
}

std::vector<I4> listed(I4 start, const char* option, I4 most, I4& ierr) {
  std::vector<I4> list(20, -9);
  I4 n = 0;
  VIFGLS(start, option, most, list, n, ierr);
  list.resize(static_cast<std::size_t>(n));
  return list;
}

TEST(HierarchyQueries, ListsOfSuperelements) {
  ResultsDatabase db;
  build_tree();
  using V = std::vector<I4>;
  struct Case { I4 start; const char* option; I4 most; V want; I4 status; };
  const Case cases[] = {
      {1, "ALL", 20, {1, 2, 4, 5, 3}, 0},
      {1, "ALL", 2, {1, 2}, 1},
      {1, "ALL", 0, {}, 1},  // the start itself does not fit
      {1, "FIRST-LEVEL", 20, {4, 5, 3}, 0},
      {1, "HIGHER-LEVEL", 20, {1, 2}, 0},
      {2, "ALL", 20, {2, 4, 5}, 0},
      {4, "FIRST-LEVEL", 20, {4}, 0},
      {4, "HIGHER-LEVEL", 20, {}, 0},
      {1, "SOME", 20, {}, 0},
  };
  for (const Case& c : cases) {
    I4 ierr = -5;
    EXPECT_EQ(listed(c.start, c.option, c.most, ierr), c.want) << c.start << c.option << c.most;
    EXPECT_EQ(ierr, c.status) << c.start << c.option << c.most;
  }
  std::array<I4, 10> list{};
  I4 n = 0, ierr = 0;
  GESLST(1, list, n, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(std::vector<I4>(list.begin(), list.begin() + n), (V{4, 5, 3}));
  GESLST(1, std::span<I4>(list).first(2), n, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(n, 2);
  // A superelement that cannot be read ends the walk with the read status and an empty list.
  I4 none = 0;
  EXPECT_TRUE(listed(9, "ALL", 20, none).empty());
  EXPECT_NE(none, 0);
}

// A walk that meets a superelement twice (listed as a child twice, or below itself) ends with -1, an empty
// list and a line naming it, where a child listed twice once went into the list twice and the superelement
// it replaced was silently left out; a child count its words do not hold, and a child without a record, are
// named too, and so is a count below the children listed, which left the others out of every list.
TEST(HierarchyQueries, AWalkThatCannotBeFollowedNamesTheRecord) {
  struct Case {
    const char* id;
    std::vector<F> records;
    I4 status;
    std::vector<std::string> says;
  };
  F short_count = hierarch(2, 4, 1, 1, {});
  short_count[7] = 2;  // two children, no words for them
  F count_below_children = hierarch(1, 1, 3, 1, {2, 3});
  count_below_children[7] = 1;  // one child counted, two listed: the second was once left out
  const Case cases[] = {
      {"listed twice", {hierarch(1, 1, 3, 1, {2, 2}), hierarch(2, 4, 1, 1, {})}, -1,
       {"ERROR RETURN FROM VIFGLS, IHA =       2", "HIERARCH of superelement 2: it is met twice from the top,",
        "listed as a child (word 9 on) more than once, or below itself"}},
      {"below itself", {hierarch(1, 1, 3, 1, {2}), hierarch(2, 4, 2, 1, {1})}, -1,
       {"HIERARCH of superelement 1: it is met twice from the top,"}},
      {"child count beyond its words", {hierarch(1, 1, 3, 1, {2}), short_count}, -1,
       {"HIERARCH of superelement 2: word 8, its number of children, does not fit", "its 8 words; word 8:"}},
      {"child count below the children listed", {count_below_children, hierarch(2, 4, 1, 1, {}), hierarch(3, 4, 1, 1, {})},
       -1, {"HIERARCH of superelement 1: word 8, its number of children, does not fit", "its 10 words; word 8:"}},
      {"child without a record", {hierarch(1, 1, 3, 1, {2, 3}), hierarch(2, 4, 1, 1, {})}, 7305,
       {"HIERARCH of superelement 3 could not be read:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ResultsDatabase db;
    hand_written(c.records);
    I4 ierr = 0;
    EXPECT_TRUE(listed(1, "ALL", 20, ierr).empty());
    EXPECT_EQ(ierr, c.status);
    const std::vector<std::string> lines = db.listing.take();
    for (const std::string& text : c.says)
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }))
          << text;
  }
}

TEST(HierarchyQueries, ZeroChildSlotsArePassedOverAndSmallFiles) {
  {
    ResultsDatabase db;
    hand_written({hierarch(1, 1, 3, 1, {0, 2, 0}), hierarch(2, 4, 2, 1, {0, 0, 3}), hierarch(3, 4, 1, 2, {})});
    I4 ierr = 0;
    EXPECT_EQ(listed(1, "ALL", 20, ierr), (std::vector<I4>{1, 2, 3}));
    EXPECT_EQ(ierr, 0);
  }
  {
    ResultsDatabase db;
    hand_written({});
    std::array<I4, 2> list{-1, -1};
    I4 n = 5, ierr = 5;
    ASSERT_EQ(ResultsDatabase::select(0), 0);
    GESLST(1, list, n, ierr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(ierr, 0);
    EXPECT_TRUE(listed(1, "ALL", 20, ierr).empty());
    EXPECT_EQ(ierr, 0);
  }
  {
    ResultsDatabase db;
    hand_written({hierarch(1, 1, 1, 1, {})});
    std::array<I4, 2> list{-1, -1};
    I4 n = 0, ierr = 0;
    GESLST(1, list, n, ierr);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(list[0], 1);
  }
}

TEST(HierarchyQueries, RetrackingRoute) {
  ResultsDatabase db;
  build_tree();
  std::array<I4, 10> route{};
  I4 n = 0, ierr = 0;
  VIFRTR(5, 0, 0, route, n, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(std::vector<I4>(route.begin(), route.begin() + n), (std::vector<I4>{1, 2}));
  VIFRTR(5, 2, 1, route, n, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(std::vector<I4>(route.begin(), route.begin() + n), (std::vector<I4>{2, 5}));
  VIFRTR(1, 0, 0, route, n, ierr);
  EXPECT_EQ(n, 0);
  VIFRTR(4, 0, 1, std::span<I4>(route).first(1), n, ierr);  // a route that does not fit
  EXPECT_EQ(ierr, -3);
}

std::string row(int i, int t, int x, int index, const std::string& text) {
  namespace ed = platform::edit;
  std::string r = " " + ed::fmt_i(i, 4) + " !" + ed::fmt_i(t, 5) + " ! " + ed::fmt_i(x, 5) + " !" +
                  ed::fmt_i(index, 5) + " ! " + text;
  r.resize(80, ' ');
  return r;
}

TEST(HierarchyQueries, SuperelementTableLineForLine) {
  ResultsDatabase db;
  build_tree();
  // Superelement 6 (type 0) names 3 as its parent, which does not list it: no route, no result set.
  ASSERT_EQ(ResultsDatabase::select(1), 0);
  ResultsDatabase::put("HIERARCH", hierarch(6, 0, 1, 3, {}));
  ResultsDatabase::close_set(1);
  I4 x = 0, ierr = 0;
  UPDHIR(4, x, ierr);
  db.listing.take();
  const std::array<I4, 5> list{1, 2, 4, 3, 6};
  VIFLST(6, list, 5);
  const std::string sep = " " + std::string(75, '-');
  std::string sixth = row(5, 0, 0, 6, "-");
  sixth[11] = sixth[19] = '?';
  const std::vector<std::string> want = {
      sep,
      "    SUPERELEMENT     ! FILE ! RETRACKING ROUTE OR",
      "  KEY ! TYPE ! INDEX ! REF. ! DESCRIPTIVE TEXT    ",
      sep,
      row(1, 1, 0, 1, "+"),
      row(2, 5, 0, 2, "+ 1"),
      row(3, 9, 1, 4, "+ 1  1"),
      row(4, 7, 0, 3, "+ 2"),
      sixth,
      sep,
  };
  EXPECT_EQ(db.listing.take(), want);
  I4 first = 0;
  EXPECT_EQ(ResultsDatabase::select(first), 0);
}

TEST(HierarchyQueries, LongTablesAndDeepRoutes) {
  ResultsDatabase db;
  // 1 -> 2 -> ... -> 21 in a chain, and 22 .. 45 directly below 1.
  std::vector<F> records;
  std::vector<int> top{2};
  for (int k = 22; k <= 45; ++k) top.push_back(k);
  records.push_back(hierarch(1, 1, 3, 1, top));
  for (int k = 2; k <= 21; ++k) records.push_back(hierarch(k, 2, k < 21 ? 2 : 1, k == 2 ? 1 : k - 1, k < 21 ? std::vector<int>{k + 1} : std::vector<int>{}));
  for (int k = 22; k <= 45; ++k) records.push_back(hierarch(k, 3, 1, 1, {}));
  hand_written(records);
  db.listing.take();
  std::vector<I4> list;
  for (int k = 1; k <= 45; ++k) list.push_back(k);
  VIFLST(6, list, 45);
  const std::vector<std::string> lines = db.listing.take();
  ASSERT_EQ(lines.size(), 4u + 45u + 2u + 1u);
  const std::string sep = " " + std::string(75, '-');
  EXPECT_EQ(lines[4 + 21], sep);       // before row 22
  EXPECT_EQ(lines[4 + 43 + 1], sep);   // before row 44
  EXPECT_EQ(lines.back(), sep);
  // Superelement 21 lies 20 levels down: its route shows the first 16 positions and stays in the row.
  const std::string& deep = lines[4 + 20];
  EXPECT_EQ(deep.size(), 80u);
  std::string route = "- 1";
  for (int k = 2; k <= 16; ++k) route += "  1";
  EXPECT_EQ(deep.substr(30), route + "  ");
}

TEST(HierarchyQueries, TableOfAModelWithoutHierarchy) {
  ResultsDatabase db;
  ResultsDatabase::put("IDENT", ident(1, 12));
  ResultsDatabase::close_set(1);
  ASSERT_EQ(ResultsDatabase::select(0), 0);
  db.listing.take();
  VIFLST(6, {}, 0);
  const std::vector<std::string> lines = db.listing.take();
  ASSERT_EQ(lines.size(), 6u);
  std::string only = row(1, 12, 0, 0, "INPUT FILE OR DIRECT ANALYSIS");
  only[19] = '?';
  only[26] = '-';
  EXPECT_EQ(lines[4], only);
  // As messages (a negative unit): a blank line, the header, then the row with the closing line.
  VIFLST(-1, {}, 0);
  const std::vector<std::string> messages = db.listing.take();
  bool seen = false;
  for (const std::string& l : messages) seen = seen || l.find("INPUT FILE OR DIRECT ANALYSIS") != std::string::npos;
  EXPECT_TRUE(seen);
  // Unit 0 is no file: the same messages.
  VIFLST(0, {}, 0);
  EXPECT_EQ(db.listing.take(), messages);
}

}  // namespace

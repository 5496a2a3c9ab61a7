// A superelement model brought into the data base from its FEM files: breadth-first numbering and file
// order over three levels, a first-level top, a top file that brings its own hierarchy, a sub-superelement
// of type 0, and the files of listed superelements read by VIFVIN.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "fem_files.hpp"
#include "iftoolkit/hierarchy.hpp"
#include "iftoolkit/model_files.hpp"
#include "results_database.hpp"

namespace {

using namespace iftoolkit;
using iftoolkit_test::F;
using iftoolkit_test::fem;
using iftoolkit_test::FemRecord;
using iftoolkit_test::I4;
using iftoolkit_test::ResultsDatabase;
using V = std::vector<I4>;

// A placement: a rotation by ANGLE about z and a translation, as the twelve values of GELMNT2.
std::vector<float> placement(double angle, float tx, float ty, float tz) {
  // The nine rotation values run column by column: the image of the x axis (c, s, 0), then of y
  // (-s, c, 0), then of z. An angle of 0 gives the identity, so such a placement is a pure
  // translation.
  const float c = float(std::cos(angle)), s = float(std::sin(angle));
  return {c, s, 0, -s, c, 0, 0, 0, 1, tx, ty, tz};
}

// Four leading words, with the position in word 1 and the type in word 3, go before the twelve
// placement values, sixteen in all.
FemRecord gelmnt2(int position, int type, const std::vector<float>& m) {
  std::vector<float> w{float(position), 0, float(type), 0};
  w.insert(w.end(), m.begin(), m.end());
  return fem("GELMNT2", w);
}

FemRecord ident(int level, int type) { return fem("IDENT", {float(level), float(type), 0, 0}); }
FemRecord gnode(int n) { return fem("GNODE", {float(n), float(n), 6, 123456}); }

void write(const std::string& path, const std::vector<FemRecord>& records) {
  iftoolkit_test::write_text(path, iftoolkit_test::formatted_fem(records));
}

std::vector<std::string> files_read(const std::vector<std::string>& lines, const std::string& dir) {
  std::vector<std::string> files;
  for (const std::string& l : lines) {
    // The offset of 8 is the length of "Reading " with its blank, so what is kept is the file name
    // after the directory. Repeats and order are kept, since the tests check both.
    const std::size_t at = l.find("Reading " + dir);
    if (at != std::string::npos) files.push_back(l.substr(at + 8 + dir.size()));
  }
  return files;
}

// Superelement 0, where these tests look up the HIERARCH records, must be selected before the list
// is asked for, and it stays selected on return. The buffer holds 50 entries and is cut to the n
// that were filled in.
V listed(const char* option) {
  std::vector<I4> list(50);
  I4 n = 0, ierr = 0;
  ResultsDatabase::select(0);
  VIFGLS(1, option, 50, list, n, ierr);
  list.resize(static_cast<std::size_t>(n));
  return list;
}

// Words are counted from 1 and both ends are included, so (1, 4) gives elements 0 to 3. A record
// that is too short gives an empty result, which fails the comparison instead of reading past the
// end.
F word_range(const F& rec, std::size_t first, std::size_t last) {
  return rec.size() >= last ? F(rec.begin() + static_cast<std::ptrdiff_t>(first - 1), rec.begin() + static_cast<std::ptrdiff_t>(last)) : F{};
}

TEST(HierarchyTransfer, ThreeLevelsBreadthFirst) {
  ResultsDatabase db;
  const std::string dir = db.listing.path() + "/";
  // A quarter turn with a long translation, and a small turn with a short one, make the two orders
  // of multiplication give clearly different results.
  const std::vector<float> h2 = placement(M_PI / 2, 100000, 0, 0), h5 = placement(0.25, 1, 2, 3);
  write(dir + "top.FEM", {ident(3, 1), gnode(1), gelmnt2(1, 5, h2), gelmnt2(2, 7, placement(0, 0, 50, 0))});
  write(dir + "T5.FEM", {ident(2, 5), gnode(1), gelmnt2(1, 9, placement(0, 0, 0, 0)), gelmnt2(2, 9, h5),
                         gelmnt2(3, 9, placement(0, 0, 0, 9))});
  write(dir + "T7.FEM", {ident(1, 7), gnode(7)});
  write(dir + "T9.FEM", {ident(1, 9), gnode(9)});
  // Drops what the listing holds so far, so that the files checked below come from this transfer.
  db.listing.take();
  I4 ierr = 9;
  // The argument before ierr is 1 in the calls whose listing is checked afterwards and 0 in the
  // others. Starting ierr at 9 keeps an untouched value from passing as success.
  VIFHIR("ALL", "ALL", "UPDATE", dir, "top", 0, "NONE", 3, 8, 1, ierr);
  ASSERT_EQ(ierr, 0);
  using S = std::vector<std::string>;
  // Files are read in index order, level by level, and T9.FEM is read again for each of its three
  // uses.
  EXPECT_EQ(files_read(db.listing.take(), dir), (S{"top.FEM", "T5.FEM", "T7.FEM", "T9.FEM", "T9.FEM", "T9.FEM"}));
  // The list goes down each branch before the next one: 4, 5 and 6 lie under 2 and so come before
  // 3, although 3 has the lower index.
  EXPECT_EQ(listed("ALL"), (V{1, 2, 4, 5, 6, 3}));
  ASSERT_EQ(ResultsDatabase::select(0), 0);
  struct Want { I4 index, type, type_index, level, parent; F children; };
  for (const Want& w : {Want{1, 1, 1, 3, 1, {2, 3}}, Want{2, 5, 1, 2, 1, {4, 5, 6}}, Want{3, 7, 1, 1, 1, {}},
                        Want{4, 9, 1, 1, 2, {}}, Want{5, 9, 2, 1, 2, {}}, Want{6, 9, 3, 1, 2, {}}}) {
    // The record opens with its own length, 8 plus the number of children; superelement 2 gives
    // 11, 2, 5, 1, 2, 2, 1, 3, 4, 5, 6. The top names itself as parent.
    F want{float(8 + w.children.size()), float(w.index), float(w.type), float(w.type_index), float(w.level),
           float(w.index), float(w.parent), float(w.children.size())};
    want.insert(want.end(), w.children.begin(), w.children.end());
    EXPECT_EQ(ResultsDatabase::get("HIERARCH", w.index), want) << w.index;
  }
  // Superelement 5 in the top: H5 x H2 applied to the origin is H2 applied to H5's translation.
  ASSERT_EQ(ResultsDatabase::select(5), 0);
  const F r = ResultsDatabase::get("RSUPTRAN", 1);
  // Length word, index word and a 4 x 4 matrix stored by column make 18, so the translation is in
  // elements 14 to 16.
  ASSERT_EQ(r.size(), 18u);
  const double c = std::cos(0.25), s = std::sin(0.25);
  // Rotation part: Rz(0.25) x Rz(pi/2) = Rz(0.25 + pi/2); translation: R5 t2 + t5 = Rz(0.25)(100000,0,0) + (1,2,3).
  EXPECT_NEAR(r[14], 100000 * c + 1, 0.02);
  EXPECT_NEAR(r[15], 100000 * s + 2, 0.02);
  EXPECT_NEAR(r[16], 3, 1e-5);
  EXPECT_NEAR(r[2], std::cos(0.25 + M_PI / 2), 1e-6);
  EXPECT_EQ(ResultsDatabase::get("GNODE", 9), (F{5, 9, 9, 6, 123456}));
}

TEST(HierarchyTransfer, FirstLevelTopAndTopWithItsOwnHierarchy) {
  {
    // Each block has its own database, which is destroyed at the closing brace before the next one
    // is opened.
    ResultsDatabase db;
    const std::string dir = db.listing.path() + "/";
    write(dir + "top.FEM", {ident(1, 4), gnode(1)});
    I4 ierr = 9;
    VIFHIR("ALL", "ALL", "UPDATE", dir, "top", 0, "NONE", 3, 8, 0, ierr);
    ASSERT_EQ(ierr, 0);
    ASSERT_EQ(ResultsDatabase::select(0), 0);
    EXPECT_EQ(ResultsDatabase::get("HIERARCH", 1), (F{8, 1, 4, 1, 1, 1, 1, 0}));
    EXPECT_TRUE(ResultsDatabase::get("RSUPTRAN", 1).empty());
  }
  {
    ResultsDatabase db;
    const std::string dir = db.listing.path() + "/";
    // With an empty name and type 3 the top is read from T3.FEM. The HIERARCH record names
    // superelement 2 as its one child, and no T5.FEM is written because this call does not need
    // it.
    write(dir + "T3.FEM", {ident(2, 3), fem("HIERARCH", {1, 3, 0, 2, 1, 1, 1, 2}, true),
                           fem("HIERARCH", {2, 5, 0, 1, 2, 1, 0}, true)});
    I4 ierr = 9;
    VIFHIR("ALL", "ALL", "UPDATE", dir, "", 3, "NONE", 3, 8, 0, ierr);
    // 1 tells the caller that the top brought its own hierarchy; 0 is the result when it was built
    // from the GELMNT2 records.
    EXPECT_EQ(ierr, 1);
    ASSERT_EQ(ResultsDatabase::select(0), 0);
    EXPECT_EQ(word_range(ResultsDatabase::get("HIERARCH", 1), 1, 4), (F{9, 1, 3, 0}));  // as it came
  }
}

TEST(HierarchyTransfer, SubSuperelementOfTypeZeroIsLeftOut) {
  ResultsDatabase db;
  const std::string dir = db.listing.path() + "/";
  const std::vector<float> none = placement(0, 0, 0, 0);
  write(dir + "top.FEM", {ident(3, 1), gelmnt2(1, 5, none), gelmnt2(2, 7, none)});
  write(dir + "T5.FEM", {ident(2, 5), gelmnt2(1, 9, none), gelmnt2(2, 0, none), gelmnt2(3, 9, none)});
  write(dir + "T7.FEM", {ident(1, 7)});
  write(dir + "T9.FEM", {ident(1, 9)});
  I4 ierr = 9;
  VIFHIR("ALL", "ALL", "UPDATE", dir, "top", 0, "NONE", 3, 8, 0, ierr);
  ASSERT_EQ(ierr, 0);
  // Index 5 is used up by the sub-superelement of type 0 and the numbers are not closed up, so the
  // third child is still 6.
  EXPECT_EQ(listed("ALL"), (V{1, 2, 4, 6, 3}));
  ASSERT_EQ(ResultsDatabase::select(0), 0);
  // Word 8 still counts three children, and the one left out stands as 0 between 4 and 6.
  EXPECT_EQ(word_range(ResultsDatabase::get("HIERARCH", 2), 8, 11), (F{3, 4, 0, 6}));
  EXPECT_TRUE(ResultsDatabase::get("HIERARCH", 5).empty());
  // Five superelements exist but the highest index is 6, so a loop that stopped at the count would
  // miss this one.
  ASSERT_EQ(ResultsDatabase::select(6), 0);  // the highest index has its placement too
  EXPECT_EQ(ResultsDatabase::get("RSUPTRAN", 1).size(), 18u);
}

// A type on its own parent chain would make the walk endless: the child is refused before its file is read.
TEST(HierarchyTransfer, CyclicHierarchyIsRefused) {
  // The first entry of files becomes top.FEM and the next ones T2.FEM, T3.FEM and so on; type is
  // the one the error message must name.
  struct Case { const char* id; std::vector<std::vector<FemRecord>> files; std::vector<std::string> read; I4 type; };
  const std::vector<float> none = placement(0, 0, 0, 0);
  const Case cases[] = {
      {"child-of-itself", {{ident(2, 1), gelmnt2(1, 2, none)}, {ident(2, 2), gelmnt2(1, 2, none)}},
       {"top.FEM", "T2.FEM"}, 2},
      {"top-type-below-top", {{ident(2, 2), gelmnt2(1, 2, none)}, {ident(2, 2), gelmnt2(1, 2, none)}},
       {"top.FEM"}, 2},
      {"two-step", {{ident(2, 1), gelmnt2(1, 2, none)}, {ident(2, 2), gelmnt2(1, 3, none)},
                    {ident(2, 3), gelmnt2(1, 7, none), gelmnt2(2, 2, none)}},
       {"top.FEM", "T2.FEM", "T3.FEM"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ResultsDatabase db;
    const std::string dir = db.listing.path() + "/";
    write(dir + "top.FEM", c.files[0]);
    for (std::size_t k = 1; k < c.files.size(); ++k) write(dir + "T" + std::to_string(k + 1) + ".FEM", c.files[k]);
    // Written for every case so that T7.FEM could be read. In the two-step case type 7 stands
    // before the refused type 2 in T3.FEM, yet it must not appear among the files read.
    write(dir + "T7.FEM", {ident(1, 7)});
    db.listing.take();
    I4 ierr = 9;
    VIFHIR("ALL", "ALL", "UPDATE", dir, "top", 0, "NONE", 3, 8, 1, ierr);
    EXPECT_EQ(ierr, -1);
    const std::vector<std::string> lines = db.listing.take();
    EXPECT_EQ(files_read(lines, dir), c.read);
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    EXPECT_NE(all.find("ERROR: SUPERELEMENT HIERARCHY IS CYCLIC, TYPE " + std::to_string(c.type)), std::string::npos) << all;
    EXPECT_NE(all.find("ERROR FROM TRANSFERRING SUPERELEMENT"), std::string::npos) << all;
  }
}

// A top file that lists three first-level superelements of type 5 with their placements.
void assembly(const std::string& dir) {
  // The top has index 1 and the children 2, 3 and 4. Word 3, the number within the type, is 0 in
  // these records.
  std::vector<FemRecord> top{ident(2, 3), fem("HIERARCH", {1, 3, 0, 2, 1, 1, 3, 2, 3, 4}, true)};
  for (int k = 2; k <= 4; ++k) top.push_back(fem("HIERARCH", {float(k), 5, 0, 1, float(k), 1, 0}, true));
  for (int k = 2; k <= 4; ++k) {
    // An identity rotation with a shift of 10k along x, so each index can be told from its
    // placement: 20, 30 and 40.
    std::vector<float> h{float(k), 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(10 * k), 0, 0, 1};
    top.push_back(fem("HSUPTRAN", h, true));
  }
  write(dir + "T3.FEM", top);
  write(dir + "T5.FEM", {ident(1, 5), gnode(5)});
}

TEST(HierarchyTransfer, ListedSuperelementsReadByVifvin) {
  ResultsDatabase db;
  const std::string dir = db.listing.path() + "/";
  assembly(dir);
  I4 ierr = 9;
  VIFHIR("ALL", "ALL", "UPDATE", dir, "", 3, "NONE", 3, 8, 0, ierr);
  ASSERT_EQ(ierr, 1);
  const V first = listed("FIRST-LEVEL");
  ASSERT_EQ(first, (V{2, 3, 4}));
  db.listing.take();
  // The hierarchy has to be in the data base first, as the list passed here is taken from it.
  VIFVIN(first, 3, "ALL", "ALL", "UPDATE", dir, "FEM", "NONE", 3, 8, 1, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(files_read(db.listing.take(), dir), (std::vector<std::string>{"T5.FEM", "T5.FEM", "T5.FEM"}));
  for (I4 k = 2; k <= 4; ++k) {
    ASSERT_EQ(ResultsDatabase::select(k), 0) << k;
    EXPECT_EQ(ResultsDatabase::get("GNODE", 5), (F{5, 5, 5, 6, 123456}));
    const F r = ResultsDatabase::get("RSUPTRAN", 1);
    ASSERT_EQ(r.size(), 18u);
    EXPECT_EQ(r[14], float(10 * k));
    ASSERT_EQ(ResultsDatabase::select(0), 0);
    // The file gave 0 here; after the read, superelements 2, 3 and 4 hold 1, 2 and 3.
    EXPECT_EQ(ResultsDatabase::get("HIERARCH", k)[3], float(k - 1));  // numbered within type 5
  }
}

TEST(HierarchyTransfer, OneFilePerTypeWhenAsked) {
  ResultsDatabase db;
  const std::string dir = db.listing.path() + "/";
  assembly(dir);
  I4 ierr = 9;
  VIFHIR("ALL", "ALL", "NONE", dir, "", 3, "NONE", 3, 8, 0, ierr);
  ASSERT_EQ(ierr, 1);
  db.listing.take();
  // The same three superelements are listed, but with ONE in place of ALL their common T5.FEM is
  // read a single time.
  VIFVIN(listed("FIRST-LEVEL"), 3, "ONE", "NONE", "NONE", dir, "FEM", "NONE", 3, 8, 1, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(files_read(db.listing.take(), dir), (std::vector<std::string>{"T5.FEM"}));
}

}  // namespace

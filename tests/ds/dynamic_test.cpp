// The dynamic data layer with the application's tables: the standard tables, names found through ID,
// string and real arrays in chains of VAR pieces, the layer's "ERROR:" lines, and the dump after a fatal
// error with the tables' rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ds/ds.hpp"
#include "ds_support.hpp"
#include "setup/app_tables.hpp"

namespace {

using namespace ds;

// The application's work database: standard tables, its five tables, names entered into ID.
void application_database(std::int32_t level = 3, std::int32_t msdir = 268435456) {
  DSINIT(1, 4, 4, 8, level, 6, 6, 8388608);
  std::int32_t mxdir = 1, ierr = 0;
  DSDBFO(9, 53, "KELDAR.MOD", mxdir, ierr);
  std::string text = "KELDAR.MOD";
  std::int32_t mxtab = 96, mxfld = 288;
  DSDIRO(9, 1, 55, 0, 51, text, mxtab, mxfld, msdir, ierr);
  DEDIDT(ierr);
  DEDYDT(ierr);
  DEDADM(ierr);
  setup::KDDLGC();
  setup::KDDSUP();
  setup::PWDELE(ierr);
  setup::PWDRES(ierr);
  DSDIRU(9, 1, 0, " ", ierr);
  ASSERT_EQ(ierr, 0);
  DEDCID(ierr);
  ASSERT_EQ(ierr, 0);
}

struct Found { std::int32_t t = -9, f = -9, kind = -9, ierr = -9; };
Found id_of(const std::string& name) {
  Found x;
  DEGID(name, x.t, x.f, x.kind, x.ierr);
  return x;
}

TEST(DynamicLayer, NamesThroughTheIdTable) {
  ds_test::Listing listing;
  application_database();
  const Found id = id_of("ID.TBL");
  const Found tbl = id_of("ID");
  EXPECT_EQ(id.ierr, 0);
  EXPECT_EQ(id.t, tbl.t);
  EXPECT_EQ(id.kind, -1);
  EXPECT_EQ(tbl.f, -1);
  EXPECT_EQ(tbl.kind, 0);
  const Found nod = id_of("LGC.NOD");
  EXPECT_EQ(nod.t, id_of("LGC").t);
  EXPECT_EQ(nod.kind, -1);  // a key, not a dynamic field
  EXPECT_EQ(id_of("RES.CNM").kind, JCARD);
  EXPECT_EQ(id_of("RES.CFC").kind, JRARD);
  EXPECT_EQ(id_of("RES.CFC         and more").kind, JRARD);  // the first 16 characters
  Found unknown;
  unknown.t = 77;
  DEGID("NO.SUCH", unknown.t, unknown.f, unknown.kind, unknown.ierr);
  EXPECT_EQ(unknown.ierr, -1);
  EXPECT_EQ(unknown.t, 77);
  EXPECT_TRUE(listing.take().empty());
}

TEST(DynamicLayer, StringsAndRealsInPieces) {
  ds_test::Listing listing;
  application_database();
  const std::int32_t res = id_of("RES").t, cnm = id_of("RES.CNM").f, cfc = id_of("RES.CFC").f;
  std::int32_t r = -1, ierr = 0;
  DEDYRN(res, r, ierr);
  ASSERT_EQ(ierr, 0);
  std::vector<std::int32_t> d(6);
  std::int32_t n = 0;
  DSXIA1(JGET, res, r, cnm, d, 6, n);
  EXPECT_EQ(d, (std::vector<std::int32_t>{JCARD, -1, id_of("VAR").t, id_of("VAR.CHR").f, 0, -1}));
  // nothing appended: the field stays without pieces
  std::vector<std::string> none;
  n = 0;
  DEDYAC(6, res, r, cnm, 0, n, none);
  std::vector<std::int32_t> after(6);
  DSXIA1(JGET, res, r, cnm, after, 6, n);
  EXPECT_EQ(after, d);
  // five strings appended one a call, then fetched from position 3 with N 10: N becomes 3
  for (const char* s : {"CASE-1", "CASE-2", "CASE-3", "CASE-4", "CASE-5"}) {
    std::vector<std::string> one = {s};
    n = 1;
    DEDYAC(6, res, r, cnm, 0, n, one);
  }
  std::vector<std::string> got(10, std::string(6, '#'));
  n = 10;
  DEDYAC(2, res, r, cnm, 3, n, got);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 3), (std::vector<std::string>{"CASE-3", "CASE-4", "CASE-5"}));
  // 12000 reals: pieces of 5000, 5000 and 2000, read and rewritten across the first two
  std::vector<float> reals(12000);
  for (int i = 0; i < 12000; ++i) reals[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
  n = 12000;
  DEDYAR(6, res, r, cfc, 0, n, reals);
  DSXIA1(JGET, res, r, cfc, d, 6, n);
  EXPECT_EQ(d[4], 12000);
  std::vector<float> four(4);
  n = 4;
  DEDYAR(2, res, r, cfc, 4999, n, four);
  EXPECT_EQ(four, (std::vector<float>{4999, 5000, 5001, 5002}));
  std::vector<float> fresh = {-1, -2, -3, -4};
  n = 4;
  DEDYAR(1, res, r, cfc, 4999, n, fresh);
  std::vector<float> all(12000);
  n = 0;
  DEDYAR(2, res, r, cfc, 0, n, all);
  EXPECT_EQ(n, 12000);
  EXPECT_EQ(std::vector<float>(all.begin() + 4997, all.begin() + 5003), (std::vector<float>{4998, -1, -2, -3, -4, 5003}));
  EXPECT_EQ(all[11999], 12000);
  EXPECT_TRUE(listing.take().empty());
  // the layer's own error lines
  std::vector<float> three(10);
  n = 10;
  DEDYAR(2, res, r, id_of("RES.CPH").f, 3, n, three);  // no chain: nothing delivered
  EXPECT_EQ(n, 0);
  n = 1;
  DEDYAR(1, res, r, id_of("RES.CPH").f, 2, n, three);
  n = 1;
  DEDYAR(2, res, r, cnm, 1, n, three);
  const std::vector<std::string> l = listing.take();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0], "    ** ERROR: JPUT, Creating a new record with wrong IPOS");
  EXPECT_EQ(l[1], "    ** ERROR: DEDYAR can only access REAL fields");
}

// A string too long for the directory cannot get its piece: the strings before it stay in the chain, which
// the descriptor describes whole, and a later append goes on from its end.
TEST(DynamicLayer, AStringThatGetsNoPieceLeavesTheChainWhole) {
  ds_test::Listing listing;
  application_database(3, 65536);
  const std::int32_t res = id_of("RES").t, cnm = id_of("RES.CNM").f;
  std::int32_t r = -1, ierr = 0;
  DEDYRN(res, r, ierr);
  ASSERT_EQ(ierr, 0);
  std::vector<std::string> first = {"BASE-1", "BASE-2"};
  std::int32_t n = 2;
  DEDYAC(6, res, r, cnm, 0, n, first);
  std::vector<std::string> more = {"CASE-3", std::string(4 * 70000, 'X'), "CASE-5"};
  n = 3;
  DEDYAC(6, res, r, cnm, 0, n, more);
  std::vector<std::string> lines = listing.take();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "    ** ERROR: from DSRECV");
  std::vector<std::int32_t> d(6);
  DSXIA1(JGET, res, r, cnm, d, 6, n);
  EXPECT_EQ(d[4], 3);
  std::int32_t last = 0;
  DSXIV1(JGET, id_of("VAR").t, d[5], id_of("VAR.POINT").f, last);
  EXPECT_EQ(last, -1);
  std::vector<std::string> one = {"CASE-6"};
  n = 1;
  DEDYAC(6, res, r, cnm, 0, n, one);
  std::vector<std::string> got(5, std::string(6, '#'));
  n = 0;
  DEDYAC(2, res, r, cnm, 0, n, got);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 4),
            (std::vector<std::string>{"BASE-1", "BASE-2", "CASE-3", "CASE-6"}));
  EXPECT_TRUE(listing.take().empty());
}

TEST(DynamicLayerDeathTest, AFatalErrorLeavesTheDumpAndTheLinesInTheListing) {
  ds_test::Listing listing;
  const auto run = [] {
    application_database(3);
    std::int32_t r = -1;
    DSADAD(id_of("LGC").t, 13, r);  // an illegal direction: programming error
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(1), "");
  const std::vector<std::string> l = listing.take();
  ASSERT_GE(l.size(), 2u);
  EXPECT_NE(l[0].find("%DS--------FATAL: PROGRAMMING ERROR detected in DSADAD"), std::string::npos) << l[0];
  EXPECT_NE(l[1].find("Illegal value of JDIRCT =       13"), std::string::npos) << l[1];
  ASSERT_TRUE(std::filesystem::exists("dsdump.dmp"));
  const std::vector<std::string> dump = keldar_test::read_lines("dsdump.dmp");
  const auto has = [&](const std::string& want) {  // lines compared without their trailing blanks
    for (std::string line : dump) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      if (line == want) return true;
    }
    return false;
  };
  EXPECT_TRUE(has(" FORTRAN PARAMETERS"));
  EXPECT_TRUE(has(" TABLES TABLE"));
  // the rows of the application's tables: name, INIST 21, ICODE 22, the fixed part's length ...
  bool lgc = false, res = false;
  for (const std::string& line : dump) {
    if (line.size() > 20 && line.substr(7, 12) == "LGC         ") lgc |= line.find("    21    22") != std::string::npos;
    if (line.size() > 20 && line.substr(7, 12) == "RES.NAME    ") res |= line.find("    -2   127") != std::string::npos;
  }
  EXPECT_TRUE(lgc);
  EXPECT_TRUE(res);  // the key table of RES.NAME
  EXPECT_TRUE(has(" LGC              LGC, Local to Global Coupling table"));
}

TEST(DsDump, AnAreaLengthPastItsPagesEndsTheWalk) {
  ds_test::Listing listing;
  application_database();
  const std::int32_t lgc = id_of("LGC").t;
  std::int32_t a = -1, b = -1, ierr = 0;
  DSRECN(lgc, a, ierr);
  DSRECN(lgc, b, ierr);
  std::int32_t x = a;
  const std::int32_t k = DSIPGI(x, 1, 0);
  IA(k + 4) = 5000;  // its tail would lie past its page
  platform::recio::OpenSpec spec;
  spec.file = "section6.txt";
  spec.status = platform::recio::Status::New;
  ASSERT_EQ(platform::recio::open(40, spec), 0);
  DSDUMP(-40, 6);
  platform::recio::close(40);
  const std::vector<std::string> l = keldar_test::read_lines("section6.txt");
  int rows = 0;
  bool marked = false;
  for (const std::string& line : l) {
    if (line.find("ALLO-LEN") != std::string::npos) marked = true;
    if (marked) ++rows;
  }
  EXPECT_TRUE(marked);
  EXPECT_EQ(rows, 1);  // nothing after it
}

}  // namespace

// Typed field access through the entries: every class stored and fetched, left-out fields, variable
// lengths, partial string stores, fetches into short and long strings, key changes moving the record,
// the fetch codes by entry, the call counts by check level and the fatal argument errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ds/ds.hpp"
#include "ds/internal.hpp"
#include "ds_support.hpp"

namespace {

using namespace ds;

struct Ids {
  std::int32_t t = 0, t2 = 0, i1 = 0, i2 = 0, i3 = 0, key = 0, var = 0, fix = 0, r = 0, rvar = 0, d = 0, darr = 0,
               s = 0, svar = 0, sarr = 0, other_real = 0;
};

Ids database(std::int32_t level) {
  DSINIT(1, 4, 4, 8, level, 6, 6, 64 * 4096);
  std::int32_t mxdir = 1, ierr = 0;
  DSDBFO(9, 53, "X.MOD", mxdir, ierr);
  std::string text = "X.MOD";
  std::int32_t mxtab = 10, mxfld = 40, msdir = 1 << 22;
  DSDIRO(9, 1, 55, 0, 51, text, mxtab, mxfld, msdir, ierr);
  Ids ids;
  const auto fld = [](std::int32_t& id, const char* name, std::int32_t kind, std::int32_t la, std::int32_t ls,
                      std::int32_t lblck = -2) {
    std::int32_t ikt = lblck == -2 ? -2 : 0;
    id = 0;
    DSFLD(id, name, kind, ikt, lblck, la, ls, "");
  };
  DSTAB(ids.t, "T", 21, "");
  fld(ids.i1, "T.I1", 101, -2, -2);
  fld(ids.i2, "T.I2", 101, -2, -2);
  fld(ids.i3, "T.I3", 101, -2, -2);
  fld(ids.key, "T.KEY", 105, -2, -2, 4);
  fld(ids.fix, "T.FIX", 102, 4, -2);
  fld(ids.r, "T.R", 115, -2, -2);
  fld(ids.d, "T.D", 119, -2, -2);
  fld(ids.darr, "T.DARR", 120, 3, -2);
  fld(ids.s, "T.S", 123, -2, 16);
  fld(ids.sarr, "T.SARR", 125, 2, 5);
  fld(ids.var, "T.VAR", 103, -2, -2);
  fld(ids.rvar, "T.RVAR", 117, -2, -2);
  fld(ids.svar, "T.SVAR", 124, -2, -2);
  DSTAB(ids.t2, "U", 21, "");
  fld(ids.other_real, "U.R", 115, -2, -2);
  DSDIRU(9, 1, 0, " ", ierr);
  return ids;
}

std::int32_t record(const Ids& ids) {
  const std::int32_t sizes[] = {10, 3, 12}, fields[] = {ids.var, ids.rvar, ids.svar};
  std::int32_t r = -1, ierr = 0;
  DSRECV(ids.t, 3, sizes, fields, r, ierr);
  EXPECT_EQ(ierr, 0);
  return r;
}

TEST(TypedAccess, EveryClassStoredAndFetched) {
  ds_test::Listing listing;
  const Ids ids = database(5);
  const std::int32_t r = record(ids);
  // integers, one left out in the middle
  std::int32_t a = 11, b = 22, c = 33;
  DSXIV3(JPUT, ids.t, r, ids.i1, a, -2, b, ids.i3, c);
  a = b = c = 0;
  DSXIV3(JGET, ids.t, r, ids.i1, a, ids.i2, b, ids.i3, c);
  EXPECT_EQ(a, 11);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 33);
  // reals and doubles copied unchanged; a double array
  float x = 1.5f;
  double y = -2.25e300;
  DSXRV1(JPUT, ids.t, r, ids.r, x);
  DSXDV1(JPUT, ids.t, r, ids.d, y);
  std::vector<double> dv = {1.0 / 3.0, 2.0, 3.0};
  std::int32_t n = 3;
  DSXDA1(JPUT, ids.t, r, ids.darr, dv, 3, n);
  x = 0;
  y = 0;
  std::vector<double> dback(3);
  DSXRV1(JGET, ids.t, r, ids.r, x);
  DSXDV1(JGET, ids.t, r, ids.d, y);
  DSXDA1(JGET, ids.t, r, ids.darr, dback, 3, n);
  EXPECT_EQ(x, 1.5f);
  EXPECT_EQ(y, -2.25e300);
  EXPECT_EQ(dback, dv);
  EXPECT_EQ(n, 3);
  // a variable integer array of 10 never stored, then a store of 8 with only 5 at hand
  std::vector<std::int32_t> got(20, -7);
  DSXIA1(JGET, ids.t, r, ids.var, got, 20, n);
  EXPECT_EQ(n, 10);
  std::vector<std::int32_t> five = {1, 2, 3, 4, 5};
  n = 8;
  DSXIA1(JPUT, ids.t, r, ids.var, five, 5, n);
  DSXIA1(JGET, ids.t, r, ids.var, got, 20, n);
  EXPECT_EQ(n, 8);
  EXPECT_EQ(std::vector<std::int32_t>(got.begin(), got.begin() + 5), five);
  n = 4;
  DSXIA1(JPUT, ids.t, r, ids.var, five, 5, n);
  DSXIA1(JGET, ids.t, r, ids.var, got, 20, n);
  EXPECT_EQ(n, 4);
  // strings: a 16-letter field stored again with 2 characters keeps characters 5 to 16
  std::string s = "ABCDEFGHIJKLMNOP";
  n = 16;
  DSXCV1(JPUT, ids.t, r, ids.s, s, n);
  s = "xy";
  n = 2;
  DSXCV1(JPUT, ids.t, r, ids.s, s, n);
  std::string shorter(8, '#'), longer(80, '#');
  DSXCV1(JGET, ids.t, r, ids.s, shorter, n);
  EXPECT_EQ(shorter, "xy  EFGH");
  EXPECT_EQ(n, 16);
  DSXCV1(JGET, ids.t, r, ids.s, longer, n);
  EXPECT_EQ(longer, "xy  EFGHIJKLMNOP" + std::string(64, ' '));
  // a variable string and a string array
  s = "variable";
  n = 8;
  DSXCV1(JPUT, ids.t, r, ids.svar, s, n);
  std::string back(20, '#');
  DSXCV1(JGET, ids.t, r, ids.svar, back, n);
  EXPECT_EQ(n, 8);
  EXPECT_EQ(back, "variable" + std::string(12, ' '));
  std::vector<std::string> arr = {"one", "three"}, arr_back(2, std::string(6, '#'));
  std::int32_t lstr = 5;
  n = 2;
  DSXCA1(JPUT, ids.t, r, ids.sarr, arr, 2, n, lstr);
  lstr = 0;
  DSXCA1(JGET, ids.t, r, ids.sarr, arr_back, 2, n, lstr);
  EXPECT_EQ(arr_back, (std::vector<std::string>{"one   ", "three "}));
  EXPECT_EQ(lstr, 5);
  // a mixture: three integers and an integer array
  std::vector<std::int32_t> four = {9, 8, 7, 6};
  a = 1, b = 2, c = 3, n = 4;
  DSXM49(JPUT, ids.t, r, ids.i1, a, ids.i2, b, ids.i3, c, ids.fix, four, 4, n);
  std::vector<std::int32_t> fback(4);
  DSXM49(JGET, ids.t, r, ids.i1, a, ids.i2, b, ids.i3, c, ids.fix, fback, 4, n);
  EXPECT_EQ(fback, four);
  EXPECT_EQ(b, 2);
  // JXXX 3 fetches on entry 10 (DSXIA4) at check level 5
  std::int32_t n2 = 0, n3 = 0, n4 = 0;
  DSXIA4(3, ids.t, r, ids.fix, fback, 4, n, -2, fback, 4, n2, -2, fback, 4, n3, -2, fback, 4, n4);
  EXPECT_EQ(n, 4);
  EXPECT_TRUE(listing.take().empty());
}

TEST(TypedAccess, AKeyStoreMovesTheRecordAndCallsAreCountedAtLevelFourAndFive) {
  for (std::int32_t level : {3, 4, 5}) {
    SCOPED_TRACE(level);
    ds_test::Listing listing;
    const Ids ids = database(level);
    const std::int32_t r1 = record(ids), r2 = record(ids);
    std::int32_t ix = 0, rec = 0;
    DSADIX(ids.t, ids.key, -2, 1, rec);
    EXPECT_EQ(rec, r1);
    std::int32_t k = -5;
    DSXIV1(JPUT, ids.t, r2, ids.key, k);  // below r1's key: r2 goes first
    DSADIX(ids.t, ids.key, -2, 1, rec);
    EXPECT_EQ(rec, r2);
    DSKIV1(ids.t, ids.key, -5, ix, rec);
    EXPECT_EQ(rec, r2);
    EXPECT_EQ(RCA(ids.t, aw::NAREC), level >= 4 ? 1 : 0);
    ds::DSDBFS(0, 0, ix);
  }
}

TEST(TypedAccessDeathTest, ArgumentErrorsAreFatal) {
  struct Case { const char* id; std::int32_t level; int what; const char* line; };
  const Case cases[] = {
      {"fetch-code-on-entry-7", 5, 0, "Illegal value of JXXX =        3"},
      {"real-entry-on-an-integer-field", 5, 1, "Argument of entry point =   13 is of wrong kind"},
      {"field-of-another-table", 5, 2, "IDFLD =       "},
      {"fixed-array-too-long-at-level-3", 3, 3, "Input length =        5 is out of range 1 to        4"},
      {"fixed-array-of-zero-at-level-3", 3, 4, "Input length =        0 is out of range 1 to        4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ds_test::Listing listing;
    const auto run = [&] {
      const Ids ids = database(c.level);
      const std::int32_t r = record(ids);
      std::vector<std::int32_t> v(5, 1);
      std::int32_t n = 0;
      float x = 0;
      switch (c.what) {
        case 0: DSXIA1(3, ids.t, r, ids.fix, v, 5, n); break;
        case 1: DSXRV1(JGET, ids.t, r, ids.i1, x); break;
        case 2: DSXRV1(JGET, ids.t, r, ids.other_real, x); break;
        case 3: n = 5; DSXIA1(JPUT, ids.t, r, ids.fix, v, 5, n); break;
        case 4: n = 0; DSXIA1(JPUT, ids.t, r, ids.fix, v, 5, n); break;
      }
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(1), "");
    bool found = false;
    for (const std::string& l : listing.take()) found |= l.find(c.line) != std::string::npos;
    EXPECT_TRUE(found) << c.line;
  }
}

}  // namespace

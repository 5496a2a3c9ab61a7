// Typed field access through the entries: every class stored and fetched, left-out fields, variable
// lengths, partial string stores, fetches into short and long strings, key changes moving the record,
// the fetch codes by entry, the call counts by check level and the fatal argument errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <tuple>
#include <cstring>
#include <random>
#include <regex>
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

// The words that hold a text: 4 characters a word, the first in the high byte, 7 bits each, blanks after
// the text (written out from the layout, not through the packing routine).
std::vector<std::int32_t> packed_words(const std::string& text, std::size_t words) {
  std::vector<std::int32_t> w(words);
  for (std::size_t j = 0; j < words; ++j) {
    std::uint32_t v = 0;
    for (std::size_t i = 4 * j; i < 4 * j + 4; ++i) v = v << 8 | (static_cast<unsigned char>(i < text.size() ? text[i] : ' ') & 0x7Fu);
    w[j] = static_cast<std::int32_t>(v);
  }
  return w;
}

// A string field of 16 characters (123) and a variable one of 64 (124), stored and fetched at lengths that
// end inside a word and on its end, at the level the model runs at and at the checking level: the field's
// words as packed, the words after them as they were, the used length, the fetch cut and blank-filled, and
// each call's look-ups (two) and clock tick.
TEST(TypedAccess, StringsStoredAndFetchedAtWordEnds) {
  for (const std::int32_t level : {3, 5}) {
    ds_test::Listing listing;
    const Ids ids = database(level);
    const std::int32_t sizes[] = {0, 0, 64}, fields[] = {ids.var, ids.rvar, ids.svar};
    std::int32_t r = -1, ierr = 0;
    DSRECV(ids.t, 3, sizes, fields, r, ierr);
    const std::int32_t k = locate(r), page = page_of(k);
    const std::int32_t desc = k + FLD(ids.svar, fw::IOFLD);
    struct Case { std::int32_t field, data, room, length; };
    for (const Case c : {Case{ids.svar, desc + IA(desc + 2), 64, 1}, Case{ids.svar, desc + IA(desc + 2), 64, 4},
                         Case{ids.svar, desc + IA(desc + 2), 64, 63}, Case{ids.svar, desc + IA(desc + 2), 64, 64},
                         Case{ids.s, k + FLD(ids.s, fw::IOFLD), 16, 1}, Case{ids.s, k + FLD(ids.s, fw::IOFLD), 16, 4},
                         Case{ids.s, k + FLD(ids.s, fw::IOFLD), 16, 16}}) {
      SCOPED_TRACE(testing::Message() << "level " << level << ", field " << c.field << ", length " << c.length);
      const std::size_t room_words = static_cast<std::size_t>(c.room / 4);
      std::fill(&IA(c.data), &IA(c.data) + room_words, 0x2A2A2A2A);
      std::string text(static_cast<std::size_t>(c.length), ' ');
      for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(('A' + i % 26) | (i % 3 == 0 ? 0x80 : 0));
      const std::int32_t acpag = IA(ACPAG), timec = IA(TIMEC);
      std::int32_t n = c.length;
      DSXCV1(JPUT, ids.t, r, c.field, text, n);
      EXPECT_EQ(IA(ACPAG), acpag + 2);
      EXPECT_EQ(IA(TIMEC), timec + 1);
      EXPECT_EQ(TMPAG(page), IA(TIMEC));
      EXPECT_EQ(CDPAG(page), -1);
      const std::size_t nw = static_cast<std::size_t>((c.length - 1) / 4 + 1);
      std::vector<std::int32_t> want = packed_words(text, nw);
      want.resize(room_words, 0x2A2A2A2A);
      EXPECT_EQ(std::vector<std::int32_t>(&IA(c.data), &IA(c.data) + room_words), want);
      if (c.field == ids.svar) {
        EXPECT_EQ(IA(desc + 1), c.length);
      }
      // Fetched: the characters of the words, the variable field's length of them or the fixed field's 16.
      const std::int32_t held = c.field == ids.svar ? c.length : 16;
      std::string chars;
      for (std::size_t i = 0; i < static_cast<std::size_t>(held); ++i)
        chars += static_cast<char>(static_cast<std::uint32_t>(want[i / 4]) >> (24 - 8 * (i % 4)));
      std::string longer(70, '#'), shorter(2, '#');
      n = -9;
      DSXCV1(JGET, ids.t, r, c.field, longer, n);
      EXPECT_EQ(n, held);
      EXPECT_EQ(longer, chars + std::string(70 - chars.size(), ' '));
      EXPECT_EQ(IA(ACPAG), acpag + 4);
      EXPECT_EQ(IA(TIMEC), timec + 2);
      DSXCV1(JGET, ids.t, r, c.field, shorter, n);
      EXPECT_EQ(shorter, (chars + " ").substr(0, 2));
    }
    EXPECT_TRUE(listing.take().empty());
    DSDBFS(0, 0, ierr);
  }
}

// A damaged descriptor of a variable string, its allocated length negative and nothing stored: the fetch gives
// blanks and that length, whatever the data words hold, at the level the model runs at and at the checking level.
TEST(TypedAccess, AStringWhoseDescriptorHoldsANegativeLengthFetchesBlanks) {
  for (const std::int32_t level : {3, 5}) {
    SCOPED_TRACE(level);
    ds_test::Listing listing;
    const Ids ids = database(level);
    const std::int32_t sizes[] = {0, 0, 8}, fields[] = {ids.var, ids.rvar, ids.svar};
    std::int32_t r = -1, ierr = 0;
    DSRECV(ids.t, 3, sizes, fields, r, ierr);
    ASSERT_EQ(ierr, 0);
    const std::int32_t desc = locate(r) + FLD(ids.svar, fw::IOFLD);
    IA(desc) = -8;
    IA(desc + 1) = -1;
    std::fill(&IA(desc + IA(desc + 2)), &IA(desc + IA(desc + 2)) + 2, 0x41414141);
    std::string text(10, '#');
    std::int32_t n = 0;
    DSXCV1(JGET, ids.t, r, ids.svar, text, n);
    EXPECT_EQ(text, std::string(10, ' '));
    EXPECT_EQ(n, -8);
    EXPECT_TRUE(listing.take().empty());
    DSDBFS(0, 0, ierr);
  }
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

// The one-field number entries and the common routine against a model of the records: a random run of
// stores and fetches of every fixed number class (keys among them, some moving their record) over records
// spread past a small block, with the table damaged along the way (a field's length cut, a field laid over
// another, a key table's order flag cleared). The model keeps each record's words by their place and each
// key field's index as a list; the values, lengths, look-ups, the page counters of every call whose record
// is in the block and moves no key, and the saved file are checked against it.
struct NumberIds {
  std::int32_t t = 0, i = 0, key = 0, akey = 0, fix = 0, r = 0, ra = 0, d = 0, da = 0, fill = 0;
};

// The records' words as stores leave them, found by the fields' places as the table states them now.
struct NumberModel {
  std::map<std::int32_t, std::map<std::int64_t, std::int32_t>> words;  // record -> word offset -> value
  std::map<std::int32_t, std::vector<std::int32_t>> index;            // key field -> records in index order

  static std::int64_t offset(std::int32_t f) {
    const std::int32_t kind = FLD(f, fw::KDFLD), io = FLD(f, fw::IOFLD);
    return kind >= 119 && kind <= 121 ? 2LL * io : io;
  }
  std::int32_t& word(std::int32_t rec, std::int64_t at) { return words[rec][at]; }
  std::vector<std::int32_t> key(std::int32_t rec, std::int32_t f) {
    const std::int32_t n = FLD(f, fw::KDFLD) == 105 ? 1 : FLD(f, fw::LAFLD);
    std::vector<std::int32_t> v;
    for (std::int32_t j = 0; j < n; ++j) v.push_back(word(rec, offset(f) + j));
    return v;
  }
  // A new record: all words 0, its key fields' initial values, last in their indexes.
  void create(std::int32_t rec, const NumberIds& f) {
    std::vector<std::int32_t>& by_key = index[f.key];
    word(rec, offset(f.key)) = by_key.empty() ? 1 : std::min<std::int64_t>(key(by_key.back(), f.key)[0] + 1LL, JMXINT);
    word(rec, offset(f.akey)) = word(rec, offset(f.akey) + 1) = JMXINT;
    by_key.push_back(rec);
    index[f.akey].push_back(rec);
  }
  // A key store: a changed value of a sorted key moves the record after the keys not above it. True when it
  // moved the record.
  bool store_key(std::int32_t rec, std::int32_t f, const std::vector<std::int32_t>& value) {
    if (key(rec, f) == value) return false;
    const bool sorted = RCA(FLD(f, fw::IKTAB), aw::ISKEY) > 0;
    if (sorted) {
      std::vector<std::int32_t>& v = index[f];
      v.erase(std::find(v.begin(), v.end(), rec));
      std::size_t at = 0;
      for (std::size_t j = 0; j < v.size(); ++j)
        if (key(v[j], f) <= value) at = j + 1;
      v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), rec);
    }
    for (std::size_t j = 0; j < value.size(); ++j) word(rec, offset(f) + static_cast<std::int64_t>(j)) = value[j];
    return sorted;
  }
  // DSKIV1's answer: the position of the first key not below KEY and its record when equal.
  std::pair<std::int32_t, std::int32_t> find(std::int32_t f, std::int32_t k) {
    const std::vector<std::int32_t>& v = index[f];
    std::int32_t below = 0;
    while (below < static_cast<std::int32_t>(v.size()) && key(v[static_cast<std::size_t>(below)], f)[0] < k) ++below;
    const bool equal = below < static_cast<std::int32_t>(v.size()) && key(v[static_cast<std::size_t>(below)], f)[0] == k;
    return {below + 1, equal ? v[static_cast<std::size_t>(below)] : -1};
  }
};

// Copies N words between a model record and a caller's values of 4 or 8 bytes.
template <typename T>
void put_words(NumberModel& m, std::int32_t rec, std::int64_t at, const T* values, std::int32_t n) {
  for (std::int32_t j = 0; j < n * static_cast<std::int32_t>(sizeof(T) / 4); ++j)
    std::memcpy(&m.word(rec, at + j), reinterpret_cast<const char*>(values) + 4 * j, 4);
}
template <typename T>
void get_words(NumberModel& m, std::int32_t rec, std::int64_t at, T* values, std::int32_t n) {
  for (std::int32_t j = 0; j < n * static_cast<std::int32_t>(sizeof(T) / 4); ++j)
    std::memcpy(reinterpret_cast<char*>(values) + 4 * j, &m.word(rec, at + j), 4);
}

// The page counters a call changes.
struct Counters {
  std::int32_t acpag, flpag, timec, tmpag, cdpag, narec;
  bool operator==(const Counters&) const = default;
};
Counters counters(std::int32_t t, std::int32_t p) {
  return {IA(ACPAG), IA(FLPAG), IA(TIMEC), TMPAG(p), CDPAG(p), RCA(t, aw::NAREC)};
}

void number_run(std::int32_t level, std::int32_t pages, const std::string& file) {
  DSINIT(1, 4, 4, 8, level, 6, 6, pages * 4096);
  std::int32_t mxdir = 1, ierr = 0;
  DSDBFO(17, 53, file, mxdir, ierr);  // a unit of its own: earlier tests may leave 9 open
  std::string text = "NUMBERS";
  std::int32_t mxtab = 10, mxfld = 20, msdir = 1 << 24;
  DSDIRO(17, 1, 55, 0, 51, text, mxtab, mxfld, msdir, ierr);
  NumberIds f;
  const auto fld = [](std::int32_t& id, const char* name, std::int32_t kind, std::int32_t la, std::int32_t lblck = -2) {
    std::int32_t ikt = lblck == -2 ? -2 : 0;
    DSFLD(id, name, kind, ikt, lblck, la, -2, "");
  };
  DSTAB(f.t, "T", 21, "");
  fld(f.i, "T.I", 101, -2);
  fld(f.key, "T.KEY", 105, -2, 4);
  fld(f.akey, "T.AKEY", 106, 2, 3);
  fld(f.fix, "T.FIX", 102, 4);
  fld(f.r, "T.R", 115, -2);
  fld(f.ra, "T.RA", 116, 3);
  fld(f.d, "T.D", 119, -2);
  fld(f.da, "T.DA", 120, 3);
  fld(f.fill, "T.FILL", 102, 400);
  DSDIRU(17, 1, 0, " ", ierr);
  EXPECT_EQ(ierr, 0);
  std::mt19937 rng(1207);
  std::vector<std::int32_t> recs;
  NumberModel model;
  std::int32_t fix_len = 4, checked = 0;
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    if (step == 1000) FLD(f.fix, fw::LAFLD) = fix_len = 2;          // a shorter length than the records hold
    if (step == 1500) FLD(f.r, fw::IOFLD) = FLD(f.i, fw::IOFLD);   // the real laid over the integer
    if (step == 2000) RCA(FLD(f.akey, fw::IKTAB), aw::ISKEY) = 0;  // the array key's index no longer sorted
    const int op = static_cast<int>(rng() % 16);
    if (recs.size() < 3 || op == 0) {
      std::int32_t r = -1;
      DSRECN(f.t, r, ierr);
      EXPECT_EQ(ierr, 0);
      recs.push_back(r);
      model.create(r, f);
      continue;
    }
    const std::int32_t rec = recs[rng() % recs.size()];
    const std::int32_t v = static_cast<std::int32_t>(rng() % 50) - 5;
    const std::int32_t put = (rng() % 2) == 0 ? JPUT : JGET;
    const bool store = put == JPUT;
    std::int32_t n = store ? 1 + static_cast<std::int32_t>(rng() % 3) : -9;
    std::array<std::int32_t, 4> ia{v, v + 1, v * 3, -v};
    std::array<float, 3> ra{0.5f * static_cast<float>(v), 1.25f, -static_cast<float>(v)};
    std::array<double, 3> da{0.1 * v, 2.0, -3.5 * v};
    std::int32_t iv = v;
    float rv = 0.75f * static_cast<float>(v);
    double dv = 1.0 / (v == 0 ? 7 : v);
    // The model takes the call first, on copies of the caller's arguments.
    auto e_ia = ia;
    auto e_ra = ra;
    auto e_da = da;
    std::int32_t e_iv = iv, e_n = n;
    float e_rv = rv;
    double e_dv = dv;
    bool moved = false;
    const std::int32_t entry = map_entry(rec);
    const std::int32_t page = entry == JNONE ? 0 : entry / JLNPAG;
    const Counters before = counters(f.t, page);
    const auto number = [&](std::int32_t fl, auto* values, std::int32_t k) {
      if (store) put_words(model, rec, NumberModel::offset(fl), values, k);
      else get_words(model, rec, NumberModel::offset(fl), values, k);
    };
    switch (op % 8) {
      case 0:
        number(f.i, &e_iv, 1);
        DSXIV1(put, f.t, rec, f.i, iv);
        break;
      case 1:
        if (store) moved = model.store_key(rec, f.key, {e_iv});
        else e_iv = model.key(rec, f.key)[0];
        DSXIV1(put, f.t, rec, f.key, iv);
        break;
      case 2:
        n = e_n = 2;
        if (store) moved = model.store_key(rec, f.akey, {e_ia[0], e_ia[1]});
        else get_words(model, rec, NumberModel::offset(f.akey), e_ia.data(), 2);
        DSXIA1(put, f.t, rec, f.akey, ia, 2, n);
        break;
      case 3: {
        n = e_n = std::min(n, fix_len);
        const std::int32_t ndim = static_cast<std::int32_t>(rng() % 5);
        if (store) {
          number(f.fix, e_ia.data(), std::min(ndim, n));
        } else {
          number(f.fix, e_ia.data(), std::min(ndim, fix_len));
          e_n = fix_len;
        }
        DSXIA1(put, f.t, rec, f.fix, ia, ndim, n);
        break;
      }
      case 4:
        number(f.r, &e_rv, 1);
        DSXRV1(put, f.t, rec, f.r, rv);
        break;
      case 5:
        number(f.ra, e_ra.data(), store ? n : 3);
        if (!store) e_n = 3;
        DSXRA1(put, f.t, rec, f.ra, ra, 3, n);
        break;
      case 6:
        number(f.d, &e_dv, 1);
        DSXDV1(put, f.t, rec, f.d, dv);
        break;
      default:
        if (op == 15) {
          number(f.da, e_da.data(), store ? n : 3);
          if (!store) e_n = 3;
          DSXDA1(put, f.t, rec, f.da, da, 3, n);
        } else {
          number(f.i, &e_iv, 1);
          if (store) moved = model.store_key(rec, f.key, {e_iv});
          else e_iv = model.key(rec, f.key)[0];
          DSXIV2(put, f.t, rec, f.i, iv, f.key, iv);  // the common routine either way
        }
    }
    EXPECT_EQ(std::make_tuple(iv, n, ia), std::make_tuple(e_iv, e_n, e_ia));
    EXPECT_EQ(std::bit_cast<std::int32_t>(rv), std::bit_cast<std::int32_t>(e_rv));
    EXPECT_EQ(std::bit_cast<std::int64_t>(dv), std::bit_cast<std::int64_t>(e_dv));
    EXPECT_EQ(0, std::memcmp(ra.data(), e_ra.data(), sizeof ra));
    EXPECT_EQ(0, std::memcmp(da.data(), e_da.data(), sizeof da));
    if (entry != JNONE && !moved) {
      // The record's page in the block and no key moved: its look-ups (DSICAD's from level 2 and the
      // record's) counted, the clock one on and the page stamped with it, changed by a store.
      ++checked;
      Counters want = before;
      want.acpag += (level >= 2 ? 1 : 0) + 1;
      want.timec = want.tmpag = before.timec + 1;
      if (store) want.cdpag = -1;
      if (level >= 4) ++want.narec;
      EXPECT_EQ(counters(f.t, page), want);
    }
    if (step % 500 == 0) {
      for (std::int32_t k : {-5, 0, 20, 44}) {
        std::int32_t r = -1, ix = 0;
        DSKIV1(f.t, f.key, k, ix, r);
        EXPECT_EQ(std::make_pair(ix, r), model.find(f.key, k)) << "key " << k;
      }
    }
  }
  EXPECT_GT(checked, 1000);
  EXPECT_TRUE(page_cache_consistent());
  // The saved file: every word the model knows, and both key indexes read from their blocks.
  std::map<std::int32_t, std::vector<std::int32_t>> index = model.index;
  DSDBFS(17, 1, ierr);
  EXPECT_EQ(ierr, 0);
  const ds_test::SavedDirectory saved(file);
  for (const auto& [rec, w] : model.words)
    for (const auto& [at, value] : w) ASSERT_EQ(saved.word(rec, static_cast<std::int32_t>(at)), value) << rec << " " << at;
  const std::int32_t norec = static_cast<std::int32_t>(recs.size());
  EXPECT_EQ(saved.index(f.key, false, norec), index[f.key]);
  EXPECT_EQ(saved.index(f.akey, false, norec), index[f.akey]);
}

TEST(TypedAccess, NumberFieldsAsTheModelHasThem) {
  struct Case { const char* id; std::int32_t level, pages; };
  for (const Case c : {Case{"level 3, all in the block", 3, 256}, Case{"level 3, evicting", 3, 20},
                       Case{"level 1, evicting", 1, 20}, Case{"level 4", 4, 20}, Case{"level 5", 5, 20}}) {
    SCOPED_TRACE(c.id);
    ds_test::Listing listing;
    number_run(c.level, c.pages, "NUMBERS.MOD");
    EXPECT_TRUE(listing.take().empty());
  }
}

// A record whose size word was cut below a field's place: the one-field entry leaves the call to the common
// routine, which ends the run with the internal error (-2).
TEST(TypedAccessDeathTest, AFieldPastADamagedRecordSizeEndsTheRun) {
  ds_test::Listing listing;
  const auto run = [&] {
    const Ids ids = database(3);
    const std::int32_t r = record(ids);
    IA(locate(r) + 4) = FLD(ids.darr, fw::IOFLD);  // ends before the double array
    std::vector<double> v(3, 1.0);
    std::int32_t n = 3;
    DSXDA1(JGET, ids.t, r, ids.darr, v, 3, n);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(1), "");
  const std::vector<std::string> l = listing.take();
  ASSERT_GE(l.size(), 3u);
  EXPECT_NE(l[0].find("%DS--------FATAL: INTERNAL DS ERROR detected in DSXXXX"), std::string::npos) << l[0];
  EXPECT_NE(l[1].find("Incorrect computed goto branching or"), std::string::npos) << l[1];
}

}  // namespace

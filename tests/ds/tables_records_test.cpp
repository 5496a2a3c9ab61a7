// Tables, fields and records: offsets and lengths by kind, verify mode, description errors closing the
// directory, record sizes, pages, generations, merging of deleted areas, a full directory, variable fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ds/ds.hpp"
#include "ds/internal.hpp"
#include "ds_support.hpp"

namespace {

using namespace ds;

// A database in a block of PAGES pages with one directory of MSDIR words, check level LEVEL.
void database(std::int32_t pages = 64, std::int32_t msdir = 1 << 20, std::int32_t level = 5) {
  DSINIT(1, 4, 4, 8, level, 6, 6, pages * 4096);
  std::int32_t mxdir = 1, ierr = 0;
  DSDBFO(9, 53, "T.MOD", mxdir, ierr);
  ASSERT_EQ(ierr, 0);
  std::string text = "T.MOD";
  std::int32_t mxtab = 20, mxfld = 60;
  DSDIRO(9, 1, 55, 0, 51, text, mxtab, mxfld, msdir, ierr);
  ASSERT_EQ(ierr, 0);
}

std::int32_t table(const std::string& name, std::int32_t inist = 21) {
  std::int32_t id = 0;
  DSTAB(id, name, inist, "text of " + name);
  return id;
}

std::int32_t field(const std::string& name, std::int32_t kind, std::int32_t la = -2, std::int32_t ls = -2,
                   std::int32_t lblck = -2) {
  std::int32_t id = 0, ikt = lblck == -2 ? -2 : 0;
  DSFLD(id, name, kind, ikt, lblck, la, ls, "");
  return id;
}

TEST(DsTables, OffsetsAndLengthsByKind) {
  ds_test::Listing listing;
  database();
  struct Case { const char* id; std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> fields; std::vector<std::int32_t> offsets; std::int32_t iltab; };
  const Case cases[] = {
      {"integer-then-double", {{101, -2, -2}, {119, -2, -2}}, {5, 3}, 32},
      {"character-5", {{123, -2, 5}}, {5}, 28},
      {"character-array-3x5", {{125, 3, 5}}, {5}, 44},
      {"variable-then-fixed", {{103, -2, -2}, {101, -2, -2}}, {5, 8}, -36},
      {"double-array-after-odd", {{101, -2, -2}, {120, 2, -2}}, {5, 3}, 40},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::int32_t t = table(std::string("T") + std::to_string(n++));
    std::size_t i = 0;
    for (const auto& [kind, la, ls] : c.fields) {
      const std::int32_t f = field(std::string("F") + std::to_string(n) + "." + std::to_string(i), kind, la, ls);
      EXPECT_EQ(FLD(f, fw::IOFLD), c.offsets[i++]);
    }
    EXPECT_EQ(TAB(t, tw::ILTAB), c.iltab);
  }
  EXPECT_TRUE(listing.take().empty());
}

TEST(DsTables, VerifyModeKeyTablesAndSzmin) {
  ds_test::Listing listing;
  database();
  const std::int32_t a = table("A");
  EXPECT_EQ(DCT(dw::SZMIN), 6);
  field("A.X", 101);
  field("A.Y", 119);  // ILTAB 32: records of 10 words
  const std::int32_t k = field("A.K", 107, 2, -2, 4);
  EXPECT_EQ(DCT(dw::SZMIN), 6);  // still: only tables defined before the current one count
  const std::int32_t b = table("B");
  EXPECT_EQ(DCT(dw::SZMIN), 12);  // A: fixed part 40 bytes, 11 words, made even
  EXPECT_EQ(table("A"), a);       // the same name: the same table, verified
  EXPECT_NE(b, a);
  const std::int32_t kt = FLD(k, fw::IKTAB);
  EXPECT_EQ(TAB(kt, tw::ICODE), 107);
  EXPECT_EQ(TAB(kt, tw::INIST), -2);
  EXPECT_EQ(RCA(kt, aw::ISKEY), 3);
  table("C");
  const std::int32_t k6 = field("C.K", 106, 2, -2, 4);
  EXPECT_EQ(RCA(FLD(k6, fw::IKTAB), aw::ISKEY), 1);
  EXPECT_TRUE(listing.take().empty());
}

TEST(DsTables, DescriptionErrorsCloseTheDirectoryAtTheEndOfTheDefinition) {
  ds_test::Listing listing;
  database();
  table("A");
  std::int32_t id = 0, ikt = 5;  // an integer field with a key table: error -47
  DSFLD(id, "A.X", 101, ikt, -2, -2, -2, "");
  id = 0;
  ikt = -2;
  DSFLD(id, "A.Y", 102, ikt, -2, 0, -2, "");  // an array of length 0: error -49
  std::int32_t ierr = 0;
  DSDIRU(9, 1, 0, " ", ierr);
  EXPECT_EQ(ierr, -60);
  EXPECT_EQ(IA(NODIR), 0);
  const std::vector<std::string> l = listing.take();
  ASSERT_GE(l.size(), 2u);
  EXPECT_NE(l[l.size() - 2].find("     2 TABLE and FIELD description errors detected"), std::string::npos);
}

TEST(DsRecords, SizesPagesAndGenerations) {
  ds_test::Listing listing;
  database();
  const std::int32_t t = table("A");
  field("A.X", 101);
  field("A.Y", 119);
  std::int32_t ierr = 0;
  DSDIRU(9, 1, 0, " ", ierr);
  std::int32_t r = -1;
  DSRECN(t, r, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(IA(locate(r) + 4), 10);  // (32 - 1) / 4 + 2 = 9, made even
  // a request of 4097 words takes 8192 words on two pages
  std::int32_t size = 4097, k = 0, big = 0;
  DSIDAL(t, size, k, big, ierr);
  EXPECT_EQ(size, 8192);
  EXPECT_EQ(big % 8, 1);
  EXPECT_EQ((big / 8) % 4096, 0);
  // delete a record between two live ones and create again: the same word, the next generation; after
  // seven reuses generation 1 comes again
  std::int32_t s1 = -1, s2 = -1, s3 = -1;
  DSRECN(t, s1, ierr);
  DSRECN(t, s2, ierr);
  DSRECN(t, s3, ierr);
  std::int32_t last = s2;
  for (int g = 0; g < 7; ++g) {
    DSRECD(t, last);
    DSRECN(t, last, ierr);
    EXPECT_EQ(last / 8, s2 / 8);
    EXPECT_EQ(last % 8, (s2 % 8 + g) % 7 + 1) << g;
  }
  EXPECT_EQ(last % 8, s2 % 8);
  std::int32_t n = 0;
  DSNREC(t, n);
  EXPECT_EQ(n, 4);
  EXPECT_TRUE(listing.take().empty());
}

TEST(DsRecords, DeletedNeighboursMerge) {
  ds_test::Listing listing;
  database();
  const std::int32_t t = table("A");
  field("A.X", 102, 10);  // records of 16 words
  std::int32_t ierr = 0;
  DSDIRU(9, 1, 0, " ", ierr);
  std::vector<std::int32_t> r(4);
  for (auto& x : r) DSRECN(t, x, ierr);
  DSRECD(t, r[1]);
  EXPECT_EQ(DCT(dw::NDDIR), 1);
  DSRECD(t, r[2]);  // joins its deleted neighbour: still one area
  EXPECT_EQ(DCT(dw::NDDIR), 1);
  EXPECT_EQ(DCT(dw::SDDIR), 32);
  EXPECT_EQ(DCT(dw::MXDEL), 32);
  DSRECD(t, r[0]);  // joins it from the other side
  EXPECT_EQ(DCT(dw::NDDIR), 1);
  EXPECT_EQ(DCT(dw::SDDIR), 48);
  // the walk in creation order sees only the record left
  std::int32_t a = -1;
  DSADAD(t, 11, a);
  EXPECT_EQ(a, r[3]);
  DSADAD(t, 11, a);
  EXPECT_EQ(a, -1);
  EXPECT_TRUE(listing.take().empty());
}

TEST(DsRecords, AFullDirectoryIsReportedAndReturned) {
  ds_test::Listing listing;
  database(64, 8192);
  const std::int32_t t = table("A");
  field("A.X", 102, 1000);
  std::int32_t ierr = 0;
  DSDIRU(9, 1, 0, " ", ierr);
  int made = 0;
  std::int32_t r = 0;
  for (int i = 0; i < 20; ++i) {
    DSRECN(t, r, ierr);
    if (ierr != 0) break;
    ++made;
  }
  EXPECT_EQ(ierr, -9);
  EXPECT_EQ(r, -1);
  EXPECT_GT(made, 4);
  const std::vector<std::string> l = listing.take();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_NE(l[0].find("Failed to ALLOCATE space"), std::string::npos);
}

TEST(DsRecords, VariableLengthFields) {
  ds_test::Listing listing;
  database();
  const std::int32_t t = table("V");
  const std::int32_t fi = field("V.I", 103);
  const std::int32_t fr = field("V.R", 117);
  std::int32_t ierr = 0;
  DSDIRU(9, 1, 0, " ", ierr);
  const std::int32_t sizes[] = {7, 0}, ids[] = {fi, fr};
  std::int32_t r = -1;
  DSRECV(t, 2, sizes, ids, r, ierr);
  ASSERT_EQ(ierr, 0);
  std::int32_t la1 = 0, la2 = 0, ls1 = 0, ls2 = 0;
  DSFLDL(t, r, fi, la1, la2, ls1, ls2);
  EXPECT_EQ(la1, 7);
  EXPECT_EQ(la2, -1);
  EXPECT_EQ(ls1, -2);
  DSFLDL(t, r, fr, la1, la2, ls1, ls2);
  EXPECT_EQ(la1, 0);  // a zero-length real array: its descriptor (0, -1, offset) and one word of room
  EXPECT_EQ(la2, -1);
  const std::int32_t k = locate(r);
  EXPECT_EQ(IA(k + 4), 5 + 6 + 1 + 7 + 1);  // header, two descriptors, tail, 7 + 1 data words
  float third;
  std::memcpy(&third, &IA(k + FLD(fr, fw::IOFLD) + 2), 4);
  EXPECT_EQ(third, static_cast<float>(5 + 6 + 7 - FLD(fr, fw::IOFLD)));
}

}  // namespace

// Putting records on a direct-access results file: each record found again through its group's table on
// the file (read here with the data handling system's own transfers), temporary and fixed tables, widening
// (7305), a taken place (7307), bad references (-7336), type-5 chains, double precision, cut records.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "ifrecords/results_fixture.hpp"
#include "iftoolkit/toolkit.hpp"

namespace {

using namespace ifrecords;
using F = std::vector<float>;

void start(const std::string& dir) { ifrecords_test::start_vin(dir, "put", false); }

I4 put(const std::string& name, const F& rec, I4 maxw = -1) {
  I4 ierr = 99, m = maxw < 0 ? static_cast<I4>(rec.size()) : maxw;
  PRES73(name, static_cast<I4>(rec.size()), rec, m, ierr);
  return ierr;
}

I8 ind_of(const std::string& name) {
  I8 ind = 0;
  I4 nref = 0, irec = 0, ierr = 0;
  FGRO73(name, ind, nref, irec, ierr);
  return ind;
}

// The record position in the table entry at OFFSET (on the file), and N single-precision words there.
I8 entry(const std::string& name, I8 offset) {
  const I8 ind = ind_of(name);
  std::array<std::int64_t, 1> w{};
  I8 p = rdir73().at(ind, IPTAB) + offset;
  dhs::MARI02(3, p, 1, w);
  return w[0];
}
F words(I8 pos, I8 n) {
  std::vector<std::int32_t> w(static_cast<std::size_t>(n));
  I8 p = pos;
  dhs::MARS02(3, p, n, w);
  F f;
  for (std::int32_t v : w) f.push_back(std::bit_cast<float>(v));
  return f;
}

// Record words taken as integers round as std::llround does, for every double: halves and their
// neighbours, both signs, whole numbers around 2^52 and far beyond, random magnitudes, NaN and infinity.
TEST(PutRecords, WordsRoundAsTheLibraryRounds) {
  std::vector<double> v = {0.0, -0.0, 0.5, 1.5, 2.5, -0.5, -2.5, 4.0e15, 4503599627370495.5, 4503599627370496.0,
                           9007199254740993.0, 1e18, 9.3e18, 1e300, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(), 2.0e9, -2.0e9, 1e-300};
  for (double h = 0.5; h < 1e16; h = h * 3 + 0.5)
    for (const double x : {h, std::nextafter(h, 0.0), std::nextafter(h, 1e300)}) v.insert(v.end(), {x, -x});
  std::mt19937_64 gen(3);
  std::uniform_real_distribution<double> exponent(-5, 19), unit(-1, 1);
  for (int k = 0; k < 20000; ++k) v.push_back(unit(gen) * std::pow(10.0, exponent(gen)));
  for (const double x : v) ASSERT_EQ(detail::nearest(x), std::llround(x)) << x;
}

TEST(PutRecords, OneReferenceThroughATemporaryTable) {
  dhs_test::Listing listing;
  start(listing.path());
  const F r3{5, 3, 1.5f, 2.5f, 3.5f}, r1{5, 1, -1, -2, -3};
  EXPECT_EQ(put("GCOORD", r3), 0);
  EXPECT_EQ(put("GCOORD", r1), 0);
  const I8 ind = ind_of("GCOORD");
  EXPECT_EQ(rdir73().at(ind, NWALL), -1);
  I4 ierr = 0;
  PTCL73("GCOORD", ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(rdir73().at(ind, NWALL), 3);
  EXPECT_EQ(words(entry("GCOORD", 1), 5), r1);
  EXPECT_EQ(entry("GCOORD", 2), 0);
  EXPECT_EQ(words(entry("GCOORD", 3), 5), r3);
  // The place is taken now: nothing written; a reference below 1 is refused.
  const I8 before = entry("GCOORD", 3);
  EXPECT_EQ(put("GCOORD", F{5, 3, 9, 9, 9}), kAlreadyEstablished);
  EXPECT_EQ(entry("GCOORD", 3), before);
  EXPECT_EQ(words(before, 5), r3);
  EXPECT_EQ(put("GCOORD", F{5, 0, 9, 9, 9}), -kReferenceNotPositive);
}

TEST(PutRecords, FixedTablesAreWidened) {
  dhs_test::Listing listing;
  start(listing.path());
  I4 ierr = 0;
  const std::array<I4, 3> ten{10, 0, 0};
  PTAB73("GNODE", ten, 31, ierr);  // group type 3: the reference is word 3
  ASSERT_EQ(ierr, 0);
  const F node{4, 77, 12, 6};
  EXPECT_EQ(put("GNODE", node), kOutsideTable);
  EXPECT_EQ(rdir73().at(ind_of("GNODE"), NWALL), 12);
  EXPECT_EQ(words(entry("GNODE", 12), 4), node);

  const std::array<I4, 3> two{2, 2, 0};
  PTAB73("MYGROUP", two, 2, ierr);
  ASSERT_EQ(ierr, 0);
  const F a{4, 1, 2, 8}, b{4, 3, 1, 9};
  EXPECT_EQ(put("MYGROUP", a), 0);
  EXPECT_EQ(put("MYGROUP", b), kOutsideTable);
  const I8 ind = ind_of("MYGROUP");
  EXPECT_EQ(rdir73().at(ind, NWALL), 3);
  EXPECT_EQ(rdir73().at(ind, NWAL2), 2);
  EXPECT_EQ(words(entry("MYGROUP", 2), 4), a);      // (1, 2)
  EXPECT_EQ(words(entry("MYGROUP", 4 + 1), 4), b);  // (3, 1)
}

TEST(PutRecords, NoReferencesChainsAndDoublePrecision) {
  dhs_test::Listing listing;
  start(listing.path());
  // Records without reference values are numbered in the order put.
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(put("CPDATA", F{3, float(k), 0}), 0);
  I4 ierr = 0;
  PTCL73("CPDATA", ierr);
  ASSERT_EQ(ierr, 0);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(words(entry("CPDATA", k), 2)[1], float(k));

  // Group type 5: a second record under (1, 1) is chained behind the first.
  const std::array<I4, 3> two{2, 2, 0};
  PTAB73("BNDISPL", two, 52, ierr);
  ASSERT_EQ(ierr, 0);
  const F first{7, 1, 0, 0, 0, 1, 0.5f}, second{7, 1, 0, 0, 0, 1, 0.75f};
  EXPECT_EQ(put("BNDISPL", first), 0);
  EXPECT_EQ(put("BNDISPL", second), 0);
  const I8 p1 = entry("BNDISPL", 1);
  EXPECT_EQ(words(p1, 7), first);
  const I8 u = dhs::MDIP02(3);
  std::vector<std::int32_t> link(static_cast<std::size_t>(u));
  I8 p = p1 - u;
  dhs::MARS02(3, p, u, link);
  const I8 p2 = u == 1 ? link[0] : (static_cast<I8>(static_cast<std::uint32_t>(link[0])) | (static_cast<I8>(link[1]) << 32));
  EXPECT_EQ(words(p2, 7), second);

  // Double precision: 8-byte words on the file.
  const std::array<I4, 3> five{5, 0, 0};
  PTAB73("MYDBL", five, 201, ierr);
  ASSERT_EQ(ierr, 0);
  const std::vector<double> rec{4, 2, 0.1, 1e300};
  I4 maxw = 4;
  PRES73_D("MYDBL", 4, rec, maxw, ierr);
  EXPECT_EQ(ierr, 0);
  std::array<std::int64_t, 4> w{};
  p = entry("MYDBL", 2);
  dhs::MARD02(3, p, 4, w);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(std::bit_cast<double>(w[k]), rec[k]);

  // A cut record: only MAXW words written, the record's space as long as the record.
  PTAB73("MYCUT", five, 1, ierr);
  EXPECT_EQ(put("MYCUT", F{6, 1, 2, 3, 4, 5}, 3), kLongerThanBuffer);
  EXPECT_EQ(words(entry("MYCUT", 1), 3), (F{6, 1, 2}));
}

}  // namespace

// Pointer tables on a direct-access results file: created with a header and a zeroed table, extended with
// the entries carried over and the old area given back, reductions refused, limits; temporary tables
// completed into a table sized to the reference values met, with duplicates refused or chained.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <string>
#include <vector>

#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/results_fixture.hpp"
#include "iftoolkit/toolkit.hpp"

namespace {

using namespace ifrecords;

void start(const std::string& dir) {
  ifrecords_test::start_md_file(dir + "/f3.vin");
  if (::testing::Test::HasFatalFailure()) return;
  rdir73() = RDIR73{};
  rfil73() = RFIL73{};
  I4 in = 3, out = 3, ierr = 0;
  SRES73(in, "TREMAL", out, "TREMAL", 0, ierr);
  ASSERT_EQ(rfil73().input, 1);
  ASSERT_EQ(rfil73().output, 1);
}

I8 find(const std::string& name) {
  I8 ind = 0;
  I4 nref = 0, irec = 0, ierr = 0;
  FGRO73(name, ind, nref, irec, ierr);
  return ind;
}

std::int64_t table_word(I8 ind, I8 k) {
  std::array<std::int64_t, 1> w{};
  I8 p = rdir73().at(ind, IPTAB) + k;
  dhs::MARI02(3, p, 1, w);
  return w[0];
}
void set_table_word(I8 ind, I8 k, std::int64_t v) {
  const std::array<std::int64_t, 1> w{v};
  I8 p = rdir73().at(ind, IPTAB) + k;
  dhs::MAWI02(3, p, 1, w);
}

TEST(PointerTables, CreateExtendAndRefuse) {
  dhs_test::Listing listing;
  start(listing.path());
  I4 ierr = 0;
  const std::array<I4, 3> hundred{100, 0, 0};
  PTAB73("GCOORD", hundred, 21, ierr);
  ASSERT_EQ(ierr, 0);
  const I8 ind = find("GCOORD");
  ASSERT_GT(ind, 0);
  RDIR73& d = rdir73();
  EXPECT_EQ(d.at(ind, NWALL), 100);
  EXPECT_EQ(d.at(ind, IPTAB), d.at(ind, IPHED) + 8);
  EXPECT_EQ(d.at(ind, NRTAB), 121);
  for (I8 k = 0; k <= 100; ++k) EXPECT_EQ(table_word(ind, k), 0);
  // Entries 1..80 used.
  for (I8 k = 1; k <= 80; ++k) set_table_word(ind, k, 1000 + k);
  d.at(ind, NWTAB) = 80;
  const I8 old_head = d.at(ind, IPHED);

  const std::array<I4, 3> fifty{50, 0, 0};
  PTAB73("GCOORD", fifty, 21, ierr);
  EXPECT_EQ(ierr, kReductionIgnored);
  EXPECT_EQ(d.at(ind, NWALL), 100);
  PTAB73("GCOORD", hundred, 21, ierr);
  EXPECT_EQ(ierr, kTableExists);  // already of that size
  EXPECT_EQ(d.at(ind, IPHED), old_head);

  const std::array<I4, 3> more{150, 0, 0};
  PTAB73("GCOORD", more, 21, ierr);
  EXPECT_EQ(ierr, kTableExists);
  EXPECT_EQ(d.at(ind, NWALL), 150);
  EXPECT_EQ(d.at(ind, NWTAB), 80);
  EXPECT_NE(d.at(ind, IPHED), old_head);
  for (I8 k = 1; k <= 150; ++k) EXPECT_EQ(table_word(ind, k), k <= 80 ? 1000 + k : 0) << k;
  // The old header and table went back to the account: the next area of their size starts there.
  I8 file = 3;
  EXPECT_EQ(dhs::IAMI03(file, 8 + 101), old_head);
  EXPECT_EQ(dhs::dhscom().IERR, 0);
}

TEST(PointerTables, TwoReferenceLimitsAndTheDirectoryBound) {
  dhs_test::Listing listing;
  start(listing.path());
  I4 ierr = 0;
  const std::array<I4, 3> wide{21474, 1, 0};
  PTAB73("BNLOAD", wide, 52, ierr);
  ASSERT_EQ(ierr, 0);
  const I8 ind = find("BNLOAD");
  EXPECT_EQ(rdir73().at(ind, IPTAB), rdir73().at(ind, IPHED) + 10);
  const std::array<I4, 3> huge{50000, 50000, 0};
  PTAB73("BNDISPL", huge, 52, ierr);
  EXPECT_EQ(ierr, -kReferenceTooLarge);
  const std::array<I4, 3> over32{65536, 65536, 65536};  // a product beyond 64 bits' reach of 32-bit math
  PTAB73("W1PANPRE", over32, 253, ierr);
  EXPECT_EQ(ierr, -kReferenceTooLarge);
  EXPECT_TRUE(rdir73().consistent());

  // The directory holds 200 groups; the 201st is refused and the directory keeps 200.
  rdir73().NGROUP = 200;
  const std::array<I4, 3> one{1, 0, 0};
  PTAB73("NEWGROUP", one, 21, ierr);
  EXPECT_EQ(ierr, -kTooManyHeaders);
  EXPECT_EQ(rdir73().NGROUP, 200);
}

// Writes a single-precision record (values V, word 1 its length) at a new place and returns its
// position; with a link, one file integer of 0 goes before it.
I8 put_record(std::vector<float> v, bool link) {
  const I8 u = dhs::MDIP02(3);
  I8 file = 3;
  const I8 n = static_cast<I8>(v.size()) + (link ? u : 0);
  const I8 at = dhs::IAMS03(file, n + n % 2);
  std::vector<std::int32_t> w;
  for (int k = 0; link && k < u; ++k) w.push_back(0);
  for (float x : v) w.push_back(std::bit_cast<std::int32_t>(x));
  I8 p = at;
  dhs::MAWS02(3, p, static_cast<I8>(w.size()), w);
  return at + (link ? u : 0);
}

// Appends a record's position to the temporary list of group IND as the putting routine does.
void collect(I8 ind, I8 pos, I8 r1, I8 r2) {
  RDIR73& d = rdir73();
  const std::array<std::int64_t, 1> w{pos};
  I8 p = d.at(ind, IPTAB) + d.at(ind, IDSEQ) + 1;
  dhs::NCDW01(d.at(ind, IATAB), p, 1, w);
  ++d.at(ind, IDSEQ);
  d.at(ind, NWTAB) = std::max(d.at(ind, NWTAB), r1);
  d.at(ind, NWTB2) = std::max(d.at(ind, NWTB2), r2);
}

TEST(PointerTables, TemporaryTablesCompleted) {
  for (const I8 gtype : {0, 5}) {
    SCOPED_TRACE(gtype);
    dhs_test::Listing listing;
    start(listing.path());
    const std::string name = gtype == 5 ? "BNDISPL" : "MYGROUP";  // 52 predefined; 2 from NTAB
    I4 ierr = 0;
    const std::array<I4, 3> unknown{-1, -1, 0};
    PTAB73(name, unknown, gtype == 5 ? 52 : 2, ierr);
    ASSERT_EQ(ierr, 0);
    const I8 ind = find(name);
    RDIR73& d = rdir73();
    EXPECT_EQ(d.at(ind, NWALL), -1);
    EXPECT_EQ(d.at(ind, IATAB), 8);  // the first array of the pool
    EXPECT_EQ(rfil73().pool[0], -8);
    const std::vector<std::pair<I8, I8>> refs = {{1, 1}, {2, 3}, {2, 1}, {2, 3}, {1, 2}};
    std::vector<I8> pos;
    for (const auto& [r1, r2] : refs) {
      // group type 5: the second reference value in word 6
      std::vector<float> v = gtype == 5 ? std::vector<float>{7, float(r1), 0, 0, 0, float(r2), 9}
                                        : std::vector<float>{4, float(r1), float(r2), 5};
      pos.push_back(put_record(v, gtype == 5));
      collect(ind, pos.back(), r1, r2);
    }
    PTCL73(name, ierr);
    EXPECT_EQ(ierr, gtype == 5 ? 0 : kAlreadyEstablished);
    EXPECT_EQ(d.at(ind, NWALL), 2);
    EXPECT_EQ(d.at(ind, NWAL2), 3);
    EXPECT_EQ(d.at(ind, IATAB), 0);
    EXPECT_EQ(d.at(ind, IDSEQ), 0);
    EXPECT_EQ(rfil73().pool[0], 8);  // given back to the pool
    // (r1, r2) at IPTAB + (r1 - 1) * 3 + r2
    EXPECT_EQ(table_word(ind, 1), pos[0]);
    EXPECT_EQ(table_word(ind, 2), pos[4]);
    EXPECT_EQ(table_word(ind, 3), 0);
    EXPECT_EQ(table_word(ind, 4), pos[2]);
    EXPECT_EQ(table_word(ind, 6), pos[1]);
    if (gtype == 5) {  // the second (2, 3) is chained behind the first
      const I8 u = dhs::MDIP02(3);
      std::array<std::int32_t, 2> link{};
      I8 p = pos[1] - u;
      dhs::MARS02(3, p, u, std::span<std::int32_t>(link.data(), static_cast<std::size_t>(u)));
      EXPECT_EQ(u == 1 ? link[0] : link[0] + (static_cast<std::int64_t>(link[1]) << 32), pos[3]);
    }
  }
}

// A table of two references whose sizes were not given (a table line of sizes 0) and that no record entered
// completes to a table of no entries, as a table of one reference does, where it once stopped with -7335
// ("Maximum reference value exceeded") alone; the result set closes and is read back with the group empty.
TEST(PointerTables, ATemporaryTableThatNoRecordEnteredCompletesEmpty) {
  dhs_test::Listing listing;
  start(listing.path());
  I4 ierr = 0;
  const std::array<I4, 3> unknown{0, 0, 0};
  PTAB73("ZZTABLE", unknown, 2, ierr);
  PTAB73("ZZCUBE", unknown, 3, ierr);
  ASSERT_EQ(ierr, 0);
  PSEL73(1, ierr);
  EXPECT_EQ(ierr, 0);
  for (const char* name : {"ZZTABLE", "ZZCUBE"}) {
    const I8 ind = find(name);
    ASSERT_GT(ind, 0);
    EXPECT_EQ(rdir73().at(ind, NWALL), 0);
    EXPECT_EQ(rdir73().at(ind, IATAB), 0);
  }
  I4 ref = 1;
  CSEL73(ref, ierr);
  EXPECT_EQ(ierr, 0);
  I4 nrec = -1, nref = 0;
  std::array<I4, 3> ranges{};
  GNRC73("ZZTABLE", nrec, ranges, nref, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(nrec, 0);
  EXPECT_EQ(nref, 2);
}

}  // namespace

namespace {

// No scratch array for a temporary table: the pool's two arrays lent, and the toolkit's one taken array
// held by PTAB73 for a group that no file of the run has (completing it frees nothing, so the same array
// would be found again and again). The third temporary table is refused with -7311 after one pass.
TEST(PointerTables, NoScratchArrayEndsAfterOnePass) {
  dhs_test::Listing listing;
  start(listing.path());
  auto& ghost = iftoolkit::scratch_arrays().entries[10];
  ghost.status = 1;
  ghost.owner = "PTAB73";
  ghost.name = "POINTER TABLE GHOST" + std::string(31, ' ');
  const std::array<I4, 3> unknown{-1, 0, 0};
  I4 ierr = 0;
  for (const char* name : {"GCOORD", "GNODE"}) {
    PTAB73(name, unknown, 21, ierr);
    EXPECT_EQ(ierr, 0) << name;
  }
  PTAB73("BNBCD", unknown, 21, ierr);
  EXPECT_EQ(ierr, -kScratchNotLocated);
  EXPECT_EQ(listing.lines().back(), " *** ERROR PTAB73, FLAG= -7311 Scratch array not available.");
  EXPECT_EQ(ghost.status, 1);
}

TEST(PointerTables, GroupTypeOneWithoutAllSizesLivesInTheCoreArray) {
  dhs_test::Listing listing;
  start(listing.path());
  I4 ierr = 0;
  const std::array<I4, 3> partial{4, 0, 0};
  PTAB73("MYCORE", partial, 12, ierr);
  ASSERT_EQ(ierr, 0);
  const I8 ind = find("MYCORE");
  EXPECT_EQ(rdir73().at(ind, IATAB), 7);  // the core array of the pool's layout with 30 CD-arrays
  EXPECT_EQ(rdir73().at(ind, NWALL), 400000);
  EXPECT_EQ(rdir73().at(ind, IDSEQ), 100000);
  EXPECT_EQ(dhs::ICDR00(7, rdir73().at(ind, IPTAB)), 0);
}

}  // namespace

// Damaged results files: type-5 chains that come back on themselves stop every get, put and delete of the
// group (-7356); stored group headers with four references or a table far beyond the file leave their group
// out (-7337) while the others are restored.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/damaged_input.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/results_fixture.hpp"

namespace {

using namespace damaged_input_test;

// A results file with one type-5 chain of three records (BNDISPL, references (1, 1)), read and written.
struct Chain {
  std::array<I8, 3> at{};  // the records' positions in chain order
  I8 L = 1;                // 4-byte units of a link

  Chain(const std::string& dir) {
    start_dhs();
    std::string status = "NEW     ";
    OPEN73(3, dir + "/", "chain", ".vin", status);
    I4 in = 3, out = 3, ierr = 0;
    SRES73(in, "TREMAL", out, "TREMAL", 0, ierr);
    const std::array<I4, 3> dims{1, 1, 0};
    PTAB73("BNDISPL", dims, 52, ierr);
    for (int n = 0; n < 3; ++n) {
      const F rec{7, 1, 0, float(n), 0, 1, 0};
      I4 maxw = 7;
      PRES73("BNDISPL", 7, rec, maxw, ierr);
      EXPECT_EQ(ierr, 0);
    }
    L = dhs::MDIP02(3);
    at[0] = ifrecords_test::first_table_entry("BNDISPL");
    for (int k = 1; k < 3; ++k) at[static_cast<std::size_t>(k)] = link(at[static_cast<std::size_t>(k - 1)]);
  }
  I8 link(I8 record) const {
    std::array<std::int32_t, 2> w{};
    I8 p = record - L;
    dhs::MARS02(3, p, L, std::span<std::int32_t>(w.data(), static_cast<std::size_t>(L)));
    I8 v = 0;
    if (L == 2) std::memcpy(&v, w.data(), 8);
    else v = w[0];
    return v;
  }
  void set_link(I8 record, I8 to) const {
    std::array<std::int32_t, 2> w{};
    if (L == 2) std::memcpy(w.data(), &to, 8);
    else w[0] = static_cast<std::int32_t>(to);
    I8 p = record - L;
    dhs::MAWS02(3, p, L, std::span<const std::int32_t>(w.data(), static_cast<std::size_t>(L)));
  }
};

TEST(DamagedInput, ChainsThatComeBack) {
  struct Case {
    const char* id;
    int from, to;  // the link of record FROM points back to record TO
  };
  const Case cases[] = {{"a cycle of length 1", 0, 0}, {"a cycle of length 3", 2, 0}, {"a cycle of length 2 behind", 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    dhs_test::Listing listing;
    Chain chain(listing.path());
    ASSERT_GT(chain.at[2], 0);
    ASSERT_EQ(chain.link(chain.at[2]), 0);  // a sound chain ends
    chain.set_link(chain.at[static_cast<std::size_t>(c.from)], chain.at[static_cast<std::size_t>(c.to)]);
    I4 ierr = 0, nrec = 0, nref = 0, nwr = 0;
    std::array<I4, 3> ranges{};
    GNRC73("BNDISPL", nrec, ranges, nref, ierr);
    EXPECT_EQ(ierr, -kRecordDestroyed);
    SFIR73("BNDISPL", 1, ierr);
    F rec(10);
    I4 maxw = 10;
    GREC73("BNDISPL", nwr, rec, maxw, ierr);
    EXPECT_EQ(ierr, -kRecordDestroyed);
    const std::array<I4, 3> ref{1, 1, 0};
    GRES73("BNDISPL", nwr, ref, 2, rec, 10, ierr);
    EXPECT_EQ(ierr, -kRecordDestroyed);
    const F more{7, 1, 0, 9, 0, 1, 0};
    maxw = 7;
    PRES73("BNDISPL", 7, more, maxw, ierr);
    EXPECT_EQ(ierr, -kRecordDestroyed);
    DREC73("BNDISPL", nwr, ref, 2, ierr);
    EXPECT_EQ(ierr, -kRecordDestroyed);
    EXPECT_EQ(chain.link(chain.at[static_cast<std::size_t>(c.from)]), chain.at[static_cast<std::size_t>(c.to)]);
    dhs::dhscom().IERR = 0;
  }
}

// Stored group headers whose type code or extents no sound file holds: the group is left out (-7337),
// the others are restored.
TEST(DamagedInput, StoredHeaders) {
  struct Case {
    const char* id;
    int word;  // unit of the GNODE header from its start: 4 type code, 6 used extent, 7 allocated extent
    std::vector<std::int64_t> values;
    I4 want;
  };
  const Case cases[] = {
      {"sound", 4, {31}, 0},
      {"four references", 4, {34}, -kTableCorrupted},
      {"nine references", 4, {39}, -kTableCorrupted},
      {"a group type beyond 5", 4, {61}, -kTableCorrupted},
      {"a reference of 2e9", 6, {2000000000, 2000000000}, -kTableCorrupted},
      {"a table of 1e8 beyond the file", 6, {100000000, 100000000}, -kTableCorrupted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    dhs_test::Listing listing;
    start_dhs();
    std::string status = "NEW     ";
    OPEN73(3, listing.path() + "/", "heads", ".vin", status);
    I4 ierr = 0, maxw = 5;
    PRES73("GNODE", 5, F{5, 10, 1, 0, 0}, maxw, ierr);
    maxw = 5;
    PRES73("GCOORD", 5, F{5, 1, 1.5f, 2.5f, 3.5f}, maxw, ierr);
    I8 ind = 0;
    I4 nref = 0, gt = 0;
    FGRO73("GNODE", ind, nref, gt, ierr);
    PSEL73(1, ierr);
    ASSERT_EQ(ierr, 0);
    I8 p = rdir73().at(ind, IPHED) + c.word;
    dhs::MAWI02(3, p, static_cast<std::int64_t>(c.values.size()), c.values);
    RSEL73(ierr);
    CLOS73(0, ierr);
    status = "OLD     ";
    OPEN73(3, listing.path() + "/", "heads", ".vin", status);
    I4 ref = 1;
    CSEL73(ref, ierr);
    EXPECT_EQ(ierr, c.want);
    I4 nwr = 0;
    F rec(10);
    const std::array<I4, 3> one{1, 0, 0};
    GRES73("GCOORD", nwr, one, 1, rec, 10, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(rec[3], 2.5f);
    GRES73("GNODE", nwr, one, 1, rec, 10, ierr);
    EXPECT_EQ(ierr, c.want == 0 ? 0 : kNoTable);
    CLOS73(0, ierr);
  }
}

}  // namespace

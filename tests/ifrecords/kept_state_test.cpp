// What the record library keeps between its calls outlives no owner: the blocks its reads keep are those of the
// pool they were found in, so a data handling system opened a second time in one process (a pool of another
// layout) reads every record right; the record area at hand is dropped with its file, so puts into another file
// opened on the same slot take their space from that file's own area.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/held_table.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "ifrecords/results_fixture.hpp"

namespace {

using namespace ifrecords;
using F = std::vector<float>;

I4 put(const std::string& name, const F& rec) {
  I4 ierr = 99, maxw = static_cast<I4>(rec.size());
  PRES73(name, maxw, rec, maxw, ierr);
  return ierr;
}

// A record of case C and node V: its length, the references, and words of its own.
F node_record(I4 c, I4 v) { return {6, float(c), float(v), float(1000 * c + v), 0.5f * float(v), -float(c)}; }

// Group MYNODES (a table of 24 cases and 640 nodes, larger than a small pool) on DIR/NAME.vin in a pool of AREA
// words, no piece of the table held: the records (c, v) for the given nodes V of every case C put (with CHECKED
// the held table checked against the file after each node, their entries then written to the file), and every
// record got back by its references.
void put_and_read(const std::string& dir, const std::string& name, std::int64_t area, const std::vector<I4>& nodes,
                  const std::vector<I4>& cases, bool checked) {
  ifrecords_test::start_vin(dir, name, true, {.md_files = 4, .area = area});
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  detail::held_table().held_limit = 0;
  I4 ierr = 99;
  PTAB73("MYNODES", std::array<I4, 3>{24, 640, 0}, 2, ierr);
  ASSERT_EQ(ierr, 0);
  std::map<std::pair<I4, I4>, F> m;
  for (const I4 v : nodes) {
    for (const I4 c : cases) {
      m[{c, v}] = node_record(c, v);
      ASSERT_EQ(put("MYNODES", m[{c, v}]), 0);
    }
    if (checked) {
      EXPECT_TRUE(detail::held_table().knows_the_file());  // the file's entries read through the pool
    }
  }
  if (checked) {
    ASSERT_TRUE(detail::write_back_held_table());
  }
  for (const auto& [key, rec] : m) {
    F got(16, -1);
    I4 nwr = 0;
    GRES73("MYNODES", nwr, std::array<I4, 2>{key.first, key.second}, 2, got, 16, ierr);
    got.resize(static_cast<std::size_t>(std::max<I4>(nwr, 0)));
    EXPECT_EQ(got, rec) << key.first << ' ' << key.second;
    EXPECT_EQ(ierr, 0);
  }
  EXPECT_TRUE(dhs::pool_consistent());
}

// The data handling system opened, a results file written and read; then opened again in one process with a buffer
// area of another size, whose buffers lie elsewhere, and another file written and read: every record as put. The
// blocks the gets and the held write kept from the first pool were taken for blocks of the second: the test build
// asserted a hit out of place, the optimised build read a record put with status 0 back empty.
TEST(KeptState, ASecondOpeningOfTheDataHandlingSystemReadsEveryRecord) {
  std::vector<I4> all_cases;
  for (I4 c = 1; c <= 24; ++c) all_cases.push_back(c);
  std::vector<I4> nodes;
  for (I4 v = 1; v <= 200; ++v) nodes.push_back(v);
  {
    dhs_test::Listing listing;
    put_and_read(listing.path(), "held", 12000, {1, 640}, all_cases, true);
  }
  ASSERT_FALSE(HasFatalFailure());
  dhs_test::Listing listing;
  put_and_read(listing.path(), "held", 4000, nodes, {1}, false);
}

// Records put into one file (the file's record area at hand), then another file opened NEW on the same MD-file
// slot and records put into it: they take space of the new file's own, and every record reads back, where the
// area at hand was the one dropped with the first file (freed memory, which the sanitizer build reports).
TEST(KeptState, TheRecordAreaAtHandGoesWithItsFile) {
  dhs_test::Listing listing;
  ifrecords_test::start_vin(listing.path(), "first");
  ASSERT_FALSE(HasFatalFailure());
  for (I4 r = 1; r <= 3; ++r) ASSERT_EQ(put("GCOORD", F{5, static_cast<float>(r), 1, 2, 3}), 0);
  std::string status = "NEW     ";
  OPEN73(3, listing.path() + "/", "second", ".vin", status);
  I4 in = 3, out = 3, ierr = 99;
  SRES73(in, "TREMAL", out, "TREMAL", 0, ierr);
  ASSERT_EQ(ierr, 0);
  std::vector<F> m;
  for (I4 r = 1; r <= 40; ++r) {
    m.push_back(F{6, static_cast<float>(r), 4, 5, 6, static_cast<float>(r * r)});
    ASSERT_EQ(put("MYNODES", m.back()), 0);
  }
  for (I4 r = 1; r <= 40; ++r) {
    F rec(16, -1);
    I4 nwr = 0;
    GRES73("MYNODES", nwr, std::array<I4, 1>{r}, 1, rec, 16, ierr);
    rec.resize(static_cast<std::size_t>(std::max<I4>(nwr, 0)));
    EXPECT_EQ(rec, m[static_cast<std::size_t>(r - 1)]);
    EXPECT_EQ(ierr, 0);
  }
}

}  // namespace

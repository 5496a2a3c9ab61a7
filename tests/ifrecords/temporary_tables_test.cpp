// Pointer tables whose records must survive what is done to their tables: a table asked again as temporary keeps
// its entries where the puts and the completion look for them, one made larger says their extents in its header;
// a temporary table deleted gives its scratch array back with its entry, so that no two tables share one; a
// temporary table that cannot be made leaves its group without a table and the set's other groups whole; an
// assignment or a set's close whose completion fails says so. The file is closed and opened again, and the records
// read back.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <utility>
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
using Refs = std::array<I4, 3>;
using Records = std::map<std::pair<std::string, Refs>, F>;  // (group, references) -> the record put

void start(const std::string& dir) { ifrecords_test::start_vin(dir, "temp", true, {.scratch_arrays = true}); }

// A record of LEN words: its length, the references R (NREF of them, from word 2; word 6 for the second of a
// chain), every other word SERIAL x 1000 + its place.
F record(int len, int serial, const Refs& r, I4 nref, bool chain = false) {
  F w(static_cast<std::size_t>(len));
  for (int k = 1; k <= len; ++k) w[static_cast<std::size_t>(k - 1)] = static_cast<float>(serial * 1000 + k);
  w[0] = static_cast<float>(len);
  if (nref >= 1) w[1] = static_cast<float>(r[0]);
  if (nref >= 2) w[chain ? 5 : 2] = static_cast<float>(r[1]);
  if (nref >= 3) w[3] = static_cast<float>(r[2]);
  return w;
}

I4 put(const std::string& name, const F& rec) {
  I4 ierr = 99, maxw = static_cast<I4>(rec.size());
  PRES73(name, maxw, rec, maxw, ierr);
  return ierr;
}

I4 table(const std::string& name, const Refs& sizes, I4 code) {
  I4 ierr = 99;
  PTAB73(name, sizes, code, ierr);
  return ierr;
}

I4 complete(const std::string& name) {
  I4 ierr = 99;
  PTCL73(name, ierr);
  return ierr;
}

F got(const std::string& name, const Refs& r, I4 nref, I4& ierr) {
  F rec(64, -1);
  I4 nwr = 0;
  GRES73(name, nwr, r, nref, rec, 64, ierr);
  rec.resize(static_cast<std::size_t>(std::max<I4>(nwr, 0)));
  return rec;
}

I8 ind_of(const std::string& name) { return ifrecords_test::output_entry(name); }

// The set closed, the file closed and opened again, the set selected.
void reopen(const std::string& dir) {
  I4 ierr = 99;
  PSEL73(1, ierr);
  ASSERT_EQ(ierr, 0);
  CLOS73(0, ierr);
  ASSERT_EQ(ierr, 0);
  ifrecords_test::open_again(dir, "temp");
}

// Every record of M by its references: status 0 and its words.
void reads_back(const Records& m, I4 nref) {
  for (const auto& [key, rec] : m) {
    SCOPED_TRACE(key.first + " " + std::to_string(key.second[0]) + " " + std::to_string(key.second[1]));
    I4 ierr = 99;
    EXPECT_EQ(got(key.first, key.second, nref, ierr), rec);
    EXPECT_EQ(ierr, 0);
  }
}

// A full two-reference table of 5 x 10 asked again with sizes (0, 0, 0) becomes a temporary list of its entries,
// which the completion lays out again: all 50 records (and a 51st put after the question) read back after the
// set's close and a new open. The entries went one place low in the list: the completion failed (-7324) and the
// file had no set, or with the 51st record it completed without record (1, 1).
TEST(TemporaryTables, ATableAskedAgainAsTemporaryKeepsEveryEntry) {
  for (const bool one_more : {false, true}) {
    SCOPED_TRACE(one_more ? "a record put after the question" : "no record after the question");
    dhs_test::Listing listing;
    start(listing.path());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(table("MYTAB", {5, 10, 0}, 2), 0);
    Records m;
    int serial = 1;
    for (I4 a = 1; a <= 5; ++a)
      for (I4 b = 1; b <= 10; ++b) {
        const F rec = record(8, serial++, {a, b, 0}, 2);
        ASSERT_EQ(put("MYTAB", rec), 0);
        m[{"MYTAB", {a, b, 0}}] = rec;
      }
    EXPECT_EQ(table("MYTAB", {0, 0, 0}, 2), kTableExists);
    EXPECT_EQ(rdir73().at(ind_of("MYTAB"), NWALL), -1);
    if (one_more) {
      const F rec = record(8, serial++, {6, 1, 0}, 2);
      ASSERT_EQ(put("MYTAB", rec), 0);
      m[{"MYTAB", {6, 1, 0}}] = rec;
    }
    EXPECT_EQ(complete("MYTAB"), 0);
    EXPECT_EQ(rdir73().at(ind_of("MYTAB"), NWALL), one_more ? 6 : 5);
    // A table without records asked again so lists only zeros: it completes empty, where it answered -7335.
    ASSERT_EQ(table("NONE", {5, 7, 0}, 2), 0);
    EXPECT_EQ(table("NONE", {0, 0, 0}, 2), kTableExists);
    EXPECT_EQ(complete("NONE"), 0);
    EXPECT_EQ(rdir73().at(ind_of("NONE"), NWALL), 0);
    reopen(listing.path());
    ASSERT_FALSE(HasFatalFailure());
    reads_back(m, 2);
  }
}

// A table made larger after its result set was closed: the set's directory leads to the new table, whose header
// says the extents of the entries carried over, so that the file closed without the set closed again and opened
// again reads every record. The new header said that no entry was used: every record answered 7305.
TEST(TemporaryTables, ATableMadeLargerAfterItsSetClosedKeepsItsRecordsInTheSet) {
  for (const I4 nref : {1, 2}) {
    SCOPED_TRACE(nref);
    dhs_test::Listing listing;
    start(listing.path());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(table("MYTAB", {3, 2, 0}, nref), 0);
    Records m;
    for (I4 k = 1; k <= 3; ++k) {
      const F rec = record(7, k, {k, 2, 0}, nref);
      ASSERT_EQ(put("MYTAB", rec), 0);
      m[{"MYTAB", {k, nref == 2 ? 2 : 0, 0}}] = rec;
    }
    I4 ierr = 99;
    PSEL73(1, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(table("MYTAB", {8, 4, 0}, nref), kTableExists);
    CLOS73(0, ierr);
    ASSERT_EQ(ierr, 0);
    ifrecords_test::open_again(listing.path(), "temp");
    reads_back(m, nref);
  }
}

// A put that fails after it raised its table's used extents (the header's write failing) gives them back, and made
// again raises them and writes them to the header: a set closed before and the file opened again without the set
// closed anew find the record, also in the table made larger. The put made again found the extents raised and
// wrote no header: the set's header said the old extents, and the table made larger dropped the record (7306).
TEST(TemporaryTables, APutMadeAgainWritesTheExtentsItRaisedToTheHeader) {
  dhs_test::Listing listing;
  start(listing.path());
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(table("MYTAB", {10, 10, 0}, 2), 0);
  Records m;
  m[{"MYTAB", {2, 3, 0}}] = record(7, 1, {2, 3, 0}, 2);
  ASSERT_EQ(put("MYTAB", m[{"MYTAB", {2, 3, 0}}]), 0);
  I4 ierr = 99;
  PSEL73(1, ierr);
  ASSERT_EQ(ierr, 0);
  m[{"MYTAB", {7, 5, 0}}] = record(7, 2, {7, 5, 0}, 2);
  dhs::dhscom().IERR = -1;  // as a failed transfer leaves it: the header is not written
  EXPECT_LT(put("MYTAB", m[{"MYTAB", {7, 5, 0}}]), 0);
  dhs::dhscom().IERR = 0;
  EXPECT_EQ(rdir73().at(ind_of("MYTAB"), NWTAB), 2);
  EXPECT_EQ(put("MYTAB", m[{"MYTAB", {7, 5, 0}}]), 0);
  CLOS73(0, ierr);
  ASSERT_EQ(ierr, 0);
  ifrecords_test::open_again(listing.path(), "temp");
  EXPECT_EQ(table("MYTAB", {12, 12, 0}, 2), kTableExists);
  reads_back(m, 2);
}

// A temporary table of two or three references (or of chains) deleted: its records and scratch array go back
// with its entry, and a new temporary table takes the array alone. Its records read back after their completion
// and the file's close, and the close gives each array back once, the toolkit's scratch arrays untouched. The
// deletion answered -7322 with the array given back and the entry left naming it: the new table's puts zeroed
// the old one's entries, whose completion then gave records of other words with status 0.
TEST(TemporaryTables, ATemporaryTableDeletedGivesItsArrayBackWithItsEntry) {
  struct Case {
    const char* id;
    const char* name;
    I4 code, nref;
    bool chain;
  };
  const Case cases[] = {{"two references", "OLDTAB", 2, 2, false},
                        {"three references", "OLDTAB", 3, 3, false},
                        {"chains", "BNLOAD", 52, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    dhs_test::Listing listing;
    start(listing.path());
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<iftoolkit::ScratchArrayTable::Entry> toolkit = {iftoolkit::scratch_arrays().entries.begin(),
                                                                      iftoolkit::scratch_arrays().entries.end()};
    ASSERT_EQ(table(c.name, {-1, -1, -1}, c.code), 0);
    const I8 array = rdir73().at(ind_of(c.name), IATAB);
    ASSERT_GT(array, 0);
    for (I4 k = 1; k <= 3; ++k) ASSERT_EQ(put(c.name, record(9, k, {k, 2, 1}, c.nref, c.chain)), 0);
    I4 ierr = 99;
    DTAB73(c.name, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(ind_of(c.name), 0);
    EXPECT_TRUE(detail::scratch_arrays_consistent());
    Records m;
    for (I4 r = 1; r <= 5; ++r) {
      const F rec = record(7, 10 + r, {r, 0, 0}, 1);
      ASSERT_EQ(put("NEWTAB", rec), 0);
      m[{"NEWTAB", {r, 0, 0}}] = rec;
    }
    EXPECT_EQ(rdir73().at(ind_of("NEWTAB"), IATAB), array);  // the array given back is the next one lent
    EXPECT_TRUE(detail::scratch_arrays_consistent());
    complete(c.name);  // no table of that name any more: nothing to complete
    for (I4 k = 1; k <= 3; ++k) {
      got(c.name, {k, 2, 1}, c.nref, ierr);
      EXPECT_EQ(ierr, kNoTable);
    }
    EXPECT_EQ(complete("NEWTAB"), 0);
    reads_back(m, 1);
    CLOS73(0, ierr);
    EXPECT_EQ(ierr, 0);
    for (int k = 0; k < rfil73().pool_count; ++k) EXPECT_GT(rfil73().pool[static_cast<std::size_t>(k)], 0);
    for (std::size_t n = 0; n < toolkit.size(); ++n)
      EXPECT_EQ(iftoolkit::scratch_arrays().entries[n].status, toolkit[n].status) << n + 1;
  }
}

// A put whose group's temporary table cannot be made (the data handling system failing as its scratch array is
// laid out) leaves the group as a table that could not be laid out leaves it: its array given back, -7337 to a
// get, a completion and a deletion; the set closes with the other group's 15 records, which read back after a new
// open. The group kept the array with no table in it: its completion answered -7314, and so did the set's close,
// the sound group's records lost with the file's set.
TEST(TemporaryTables, AGroupWhoseTemporaryTableCannotBeMadeLosesNoOtherGroup) {
  dhs_test::Listing listing;
  start(listing.path());
  ASSERT_FALSE(HasFatalFailure());
  dhs::dhscom().IERR = -1;  // as a failed transfer leaves it: the scratch array's first word is not written
  EXPECT_EQ(put("BADGRP", record(6, 1, {1, 0, 0}, 1)), -kTableAllocation);
  dhs::dhscom().IERR = 0;
  const I8 bad = ind_of("BADGRP");
  ASSERT_GT(bad, 0);
  EXPECT_TRUE(rdir73().layout_failed(bad));
  EXPECT_TRUE(detail::scratch_arrays_consistent());
  for (int k = 0; k < rfil73().pool_count; ++k) EXPECT_GT(rfil73().pool[static_cast<std::size_t>(k)], 0);
  I4 ierr = 99;
  got("BADGRP", {1, 0, 0}, 1, ierr);
  EXPECT_EQ(ierr, -kTableCorrupted);
  Records m;
  for (I4 r = 1; r <= 15; ++r) {
    const F rec = record(6, r, {r, 0, 0}, 1);
    ASSERT_EQ(put("GOODGRP", rec), 0);
    m[{"GOODGRP", {r, 0, 0}}] = rec;
  }
  EXPECT_EQ(complete("BADGRP"), -kTableCorrupted);
  EXPECT_EQ(complete("GOODGRP"), 0);
  DTAB73("BADGRP", ierr);
  EXPECT_EQ(ierr, -kTableCorrupted);
  EXPECT_EQ(dhs::dhscom().IERR, 0);
  reopen(listing.path());
  ASSERT_FALSE(HasFatalFailure());
  reads_back(m, 1);
  got("BADGRP", {1, 0, 0}, 1, ierr);
  EXPECT_EQ(ierr, kNoTable);
}

// A group whose temporary table could not be made gets one when asked again: by the put made again, which stores
// its record, or by PTAB73; the records read back after the set's close.
TEST(TemporaryTables, AGroupWhoseTemporaryTableCouldNotBeMadeGetsOneWhenAskedAgain) {
  dhs_test::Listing listing;
  start(listing.path());
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(table("BADTAB", {-1, -1, 0}, 2), 0);  // the pool's first array lent to another group
  Records m;
  for (const bool by_put : {true, false}) {
    SCOPED_TRACE(by_put ? "the put made again" : "PTAB73");
    const std::string name = by_put ? "BADONE" : "BADTWO";
    const I4 nref = by_put ? 1 : 2;
    const F first = record(6, 1, {1, 4, 0}, nref);
    dhs::dhscom().IERR = -1;
    EXPECT_EQ(by_put ? put(name, first) : table(name, {-1, -1, 0}, 2), -kTableAllocation);
    dhs::dhscom().IERR = 0;
    EXPECT_TRUE(rdir73().layout_failed(ind_of(name)));
    if (!by_put) {
      EXPECT_EQ(table(name, {-1, -1, 0}, 2), kTableExists);
    }
    EXPECT_TRUE(detail::scratch_arrays_consistent());
    for (I4 r = 1; r <= 4; ++r) {
      const F rec = r == 1 ? first : record(6, r, {r, 5 - r, 0}, nref);
      ASSERT_EQ(put(name, rec), 0);
      m[{name, {r, nref == 2 ? 5 - r : 0, 0}}] = rec;
    }
    EXPECT_EQ(rdir73().at(ind_of(name), NWALL), -1);
  }
  reopen(listing.path());
  ASSERT_FALSE(HasFatalFailure());
  for (const auto& [key, rec] : m) {
    SCOPED_TRACE(key.first);
    I4 ierr = 99;
    EXPECT_EQ(got(key.first, key.second, key.first == "BADONE" ? 1 : 2, ierr), rec);
    EXPECT_EQ(ierr, 0);
  }
}

// Another file opened NEW on the MD-file slot of a file with a table on the file and a temporary table: the new
// file holds none of their groups (a get answers 7309), its puts of the same names and references store their
// records, which read back after the set's close, and the temporary table's array went back. The groups of the
// file closed were taken as the new file's: the puts answered 7307, records that were never put.
TEST(TemporaryTables, AFileOpenedOnTheSlotOfAnotherTakesNoneOfItsGroups) {
  dhs_test::Listing listing;
  ifrecords_test::start_vin(listing.path(), "first");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(table("MYTAB", {2, 2, 0}, 2), 0);
  for (I4 r = 1; r <= 2; ++r) {
    ASSERT_EQ(put("MYTAB", record(8, r, {r, r, 0}, 2)), 0);
    ASSERT_EQ(put("MYONE", record(8, r, {r, 0, 0}, 1)), 0);
  }
  std::string status = "NEW     ";
  OPEN73(3, listing.path() + "/", "temp", ".vin", status);
  I4 in = 3, out = 3, ierr = 99;
  SRES73(in, "TREMAL", out, "TREMAL", 0, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_TRUE(detail::scratch_arrays_consistent());
  for (int k = 0; k < rfil73().pool_count; ++k) EXPECT_GT(rfil73().pool[static_cast<std::size_t>(k)], 0);
  got("MYTAB", {1, 1, 0}, 2, ierr);
  EXPECT_EQ(ierr, kNoTable);
  Records m;
  ASSERT_EQ(table("MYTAB", {2, 2, 0}, 2), 0);
  for (I4 r = 1; r <= 2; ++r) {
    m[{"MYTAB", {r, r, 0}}] = record(8, 10 + r, {r, r, 0}, 2);
    EXPECT_EQ(put("MYTAB", m[{"MYTAB", {r, r, 0}}]), 0);
    m[{"MYONE", {r, 0, 0}}] = record(8, 20 + r, {r, 0, 0}, 1);
    EXPECT_EQ(put("MYONE", m[{"MYONE", {r, 0, 0}}]), 0);
  }
  reopen(listing.path());
  ASSERT_FALSE(HasFatalFailure());
  for (const auto& [key, rec] : m) {
    SCOPED_TRACE(key.first);
    EXPECT_EQ(got(key.first, key.second, key.first == "MYTAB" ? 2 : 1, ierr), rec);
    EXPECT_EQ(ierr, 0);
  }
}

// A completion that fails (a list entry made to lead past the file's end, as a damaged list would) inside an
// assignment that changes the output, or inside the set's close: the call answers the completion's status, and
// the data handling system's error word is left as the completion leaves it. The assignment answered 0 with the
// error word at -3, and every later call of the library returned at once.
TEST(TemporaryTables, AnAssignmentOrASetsCloseSaysWhenACompletionFailed) {
  for (const bool assignment : {true, false}) {
    SCOPED_TRACE(assignment ? "SRES73" : "PSEL73");
    dhs_test::Listing listing;
    ifrecords_test::start_vin(listing.path(), "temp", true, {.md_files = 4});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(table("G2TMP", {-1, -1, 0}, 2), 0);
    for (I4 k = 1; k <= 3; ++k) ASSERT_EQ(put("G2TMP", record(9, k, {k, 1, 0}, 2)), 0);
    const I8 ind = ind_of("G2TMP");
    I8 p = rdir73().at(ind, IPTAB) + 3;
    dhs::NCDW01(rdir73().at(ind, IATAB), p, 1, std::array<std::int64_t, 1>{1000000000});
    I4 ierr = 99;
    if (assignment) {
      std::string status = "NEW     ";
      std::string name = listing.path() + "/other.vin";
      I4 in = 0, out = 4;
      std::int64_t nws = 1;
      dhs::MAOP02(4, nws, 8, name, status);
      ASSERT_EQ(dhs::dhscom().IERR, 0);
      SRES73(in, "DEFAULT", out, "TREMAL", 0, ierr);
    } else {
      PSEL73(1, ierr);
    }
    EXPECT_EQ(ierr, -kTableRead);
    EXPECT_LT(dhs::dhscom().IERR, 0);
    EXPECT_EQ(rdir73().at(ind, NWALL), -1);  // the table stays temporary
  }
}

}  // namespace

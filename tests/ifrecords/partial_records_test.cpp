// Records moved in pieces: on a direct-access file a record lengthened (its old words kept), created in an
// empty slot, refused for group type 5, pieces to the end and beyond; a 3000-word record written and read
// back in pieces on all three kinds of file.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/results_fixture.hpp"
#include "iftoolkit/toolkit.hpp"
#include "platform/recio.hpp"
#include "common/test_support.hpp"
#include <cstring>

namespace {

using namespace ifrecords;
using F = std::vector<float>;

void start_vin(const std::string& dir) { ifrecords_test::start_vin(dir, "pieces"); }

I4 put(const std::string& name, const F& rec) {
  I4 ierr = 0, maxw = static_cast<I4>(rec.size());
  PRES73(name, maxw, rec, maxw, ierr);
  return ierr;
}

F get_all(const std::string& name, std::array<I4, 3> ref, I4 niref) {
  F rec(100);
  I4 nwr = 0, nw = 100, ierr = 0;
  GREM73(name, nwr, ref, niref, 1, rec, nw, ierr);
  rec.resize(static_cast<std::size_t>(std::max(nwr, 0)));
  return rec;
}

TEST(PartialRecords, DirectAccessPieces) {
  dhs_test::Listing listing;
  start_vin(listing.path());
  I4 ierr = 0;
  const std::array<I4, 3> dims{3, 3, 0};
  PTAB73("MYGROUP", dims, 2, ierr);
  ASSERT_EQ(put("MYGROUP", F{5, 1, 1, 10, 11}), 0);
  // Lengthen (1, 1) to 8 words with a piece at word 7: words 2..5 kept, word 1 the new length.
  const std::array<I4, 3> r11{1, 1, 0};
  I4 nw = 2;
  PREM73("MYGROUP", 8, r11, 2, 7, F{70, 80}, nw, ierr);
  EXPECT_EQ(ierr, 0);
  F rec = get_all("MYGROUP", r11, 2);
  ASSERT_EQ(rec.size(), 8u);
  EXPECT_EQ((F{rec[0], rec[1], rec[2], rec[3], rec[4], rec[6], rec[7]}), (F{8, 1, 1, 10, 11, 70, 80}));
  // A slot beyond the table: the table is widened (7305) and a record of NWR words created there.
  const std::array<I4, 3> r44{4, 4, 0};
  nw = 5;
  PREM73("MYGROUP", 6, r44, 2, 2, F{4, 0, 0, 0, 0}, nw, ierr);
  EXPECT_EQ(ierr, kOutsideTable);
  rec = get_all("MYGROUP", r44, 2);
  ASSERT_EQ(rec.size(), 6u);
  EXPECT_EQ(rec[0], 6.0f);
  EXPECT_EQ(rec[1], 4.0f);
  // A piece to the exact end: 0; one word short of the rest: 7304; beyond the end: 7332 with the length.
  nw = 2;
  PREM73("MYGROUP", 8, r11, 2, 7, F{71, 81}, nw, ierr);
  EXPECT_EQ(ierr, 0);
  nw = 1;
  PREM73("MYGROUP", 8, r11, 2, 7, F{72, 82}, nw, ierr);
  EXPECT_EQ(ierr, kLongerThanBuffer);
  F piece(10);
  I4 nwr = 0;
  nw = 10;
  GREM73("MYGROUP", nwr, r11, 2, 9, piece, nw, ierr);
  EXPECT_EQ(ierr, kPointerOutsideRecord);
  EXPECT_EQ(nwr, 8);
  nw = 1;
  GREM73("MYGROUP", nwr, r11, 2, 7, piece, nw, ierr);
  EXPECT_EQ(ierr, kLongerThanBuffer);
  EXPECT_EQ(piece[0], 72.0f);
  // Group type 5 cannot be lengthened.
  PTAB73("BNDISPL", dims, 52, ierr);
  ASSERT_EQ(put("BNDISPL", F{7, 1, 0, 0, 0, 1, 0}), 0);
  nw = 1;
  PREM73("BNDISPL", 9, r11, 2, 8, F{1}, nw, ierr);
  EXPECT_EQ(ierr, -kNotExtendable);
  // NIREF 0 with reference 0 addresses the record addressed last.
  const std::array<I4, 3> none{0, 0, 0};
  PTAB73("MYONE", dims, 1, ierr);
  ASSERT_EQ(put("MYONE", F{4, 2, 5, 6}), 0);
  nw = 1;
  PREM73("MYONE", 4, none, 0, 4, F{66}, nw, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(get_all("MYONE", std::array<I4, 3>{2, 0, 0}, 1), (F{4, 2, 5, 66}));
}

F long_record() {
  F r(3000);
  for (std::size_t k = 0; k < r.size(); ++k) r[k] = static_cast<float>(k % 997) / 8;
  r[0] = 3000;
  r[1] = 1;
  return r;
}

// Writes the record in pieces of 1024 words and reads it back in pieces of 1000.
F in_pieces(const std::string& name) {
  const F whole = long_record();
  I4 ierr = 0, maxw = 1024;
  PRES73(name, 3000, whole, maxw, ierr);
  EXPECT_EQ(ierr, kLongerThanBuffer);
  I4 done = maxw;
  const std::array<I4, 3> ref{1, 0, 0};
  while (ierr == kLongerThanBuffer) {
    const I4 rest = 3000 - done;
    I4 nw = std::min<I4>(1024, rest);
    PREM73(name, rest, ref, 1, done + 1, std::span<const float>(whole).subspan(static_cast<std::size_t>(done)), nw, ierr);
    EXPECT_GE(ierr, 0);
    done += nw;
    if (done >= 3000) break;
  }
  EXPECT_EQ(done, 3000);
  return whole;
}

// Pieces of 1024 words: on an unformatted file a piece must hold a whole record of the record size.
F read_in_pieces(const std::string& name) {
  F got(1024);
  std::string n = name;
  I4 nwr = 0, maxw = 1024, ierr = 0;
  GREC73(n, nwr, got, maxw, ierr);
  EXPECT_EQ(ierr, kLongerThanBuffer);
  got.resize(static_cast<std::size_t>(nwr));
  const std::array<I4, 3> ref{1, 0, 0};
  while (ierr == kLongerThanBuffer) {
    F piece(1024);
    I4 nw = 1024, pn = 0;
    GREM73(name, pn, ref, 1, static_cast<I4>(got.size()) + 1, piece, nw, ierr);
    EXPECT_GE(ierr, 0);
    got.insert(got.end(), piece.begin(), piece.begin() + std::max(pn, 0));
    if (pn <= 0) break;
  }
  return got;
}

TEST(PartialRecords, LongRecordsOnSequentialFiles) {
  for (const bool unformatted : {false, true}) {
    SCOPED_TRACE(unformatted ? "VIU" : "VIF");
    dhs_test::Listing listing;
    rdir73() = RDIR73{};
    rfil73() = RFIL73{};
    platform::recio::OpenSpec spec;
    spec.file = listing.path() + "/long.out";
    spec.status = platform::recio::Status::Replace;
    if (unformatted) spec.form = platform::recio::Form::Unformatted;
    ASSERT_EQ(platform::recio::open(31, spec), 0);
    I4 in = 0, out = 31, ierr = 0;
    const char* kind = unformatted ? "UNFORMATTED" : "FORMATTED";
    SRES73(in, "DEFAULT", out, kind, 0, ierr);
    const F whole = in_pieces("MYDATA");
    platform::recio::close(31);
    spec.status = platform::recio::Status::Old;
    ASSERT_EQ(platform::recio::open(32, spec), 0);
    in = 32;
    out = 0;
    SRES73(in, kind, out, "DEFAULT", 0, ierr);
    EXPECT_EQ(read_in_pieces("MYDATA"), whole);
    platform::recio::close(32);
  }
}

TEST(PartialRecords, UnformattedLineGroupPieceLeavesTheArrayAlone) {
  dhs_test::Listing listing;
  rdir73() = RDIR73{};
  rfil73() = RFIL73{};
  platform::recio::OpenSpec spec;
  spec.file = listing.path() + "/group.viu";
  spec.status = platform::recio::Status::Replace;
  spec.form = platform::recio::Form::Unformatted;
  ASSERT_EQ(platform::recio::open(31, spec), 0);
  I4 in = 0, out = 31, ierr = 0;
  SRES73(in, "DEFAULT", out, "UNFORMATTED", 0, ierr);
  const F data{1, 2, 3, 4, 5, 6, 77, 88};
  const std::array<I4, 3> ref{1, 0, 0};
  I4 nw = 8;
  PREM73("BNBCD", 6, ref, 1, 1, data, nw, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(data, (F{1, 2, 3, 4, 5, 6, 77, 88}));
  platform::recio::close(31);
  const std::string bytes = keldar_test::read_file(spec.file);
  ASSERT_EQ(bytes.size(), 2u * (8 + 8 + 16));
  float v[4];
  std::memcpy(v, bytes.data() + 32 + 4 + 8, 16);
  EXPECT_EQ((F{v[0], v[1], v[2], v[3]}), (F{5, 6, 0, 0}));
}

}  // namespace

namespace {

TEST(PartialRecords, LongRecordOnTheDirectAccessFile) {
  dhs_test::Listing listing;
  start_vin(listing.path());
  const F whole = in_pieces("MYDATA");
  I4 ierr = 0;
  SFIR73("MYDATA", 0, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(read_in_pieces("MYDATA"), whole);
}

}  // namespace

namespace {

TEST(PartialRecords, TheCopiesVariants) {
  dhs_test::Listing listing;
  start_vin(listing.path());
  I4 ierr = 0;
  const std::array<I4, 3> dims{2, 2, 0};
  PTAB73("MYGROUP", dims, 202, ierr);  // double precision
  ASSERT_EQ(put("MYGROUP", F{4, 1, 1, 0}), 0);
  const std::array<I4, 3> r11{1, 1, 0}, r33{3, 3, 0};
  // The 8-byte copies move 8-byte words without loss.
  I4 nw = 2;
  const std::vector<double> piece{0.1, 1e300};
  PREM73_D("MYGROUP", 4, r11, 2, 3, piece, nw, ierr);
  EXPECT_EQ(ierr, 0);
  std::vector<double> back(4);
  I4 nwr = 0;
  nw = 4;
  GREM73_D("MYGROUP", nwr, r11, 2, 1, back, nw, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(back, (std::vector<double>{4, 1, 0.1, 1e300}));
  // Outside the table the copies change nothing (PREM73 itself would widen it).
  nw = 1;
  PREM73_R("MYGROUP", 4, r33, 2, 2, F{3}, nw, ierr);
  EXPECT_EQ(ierr, kOutsideTable);
  I8 ind = 0;
  I4 nref = 0, irec = 0, s = 0;
  FGRO73("MYGROUP", ind, nref, irec, s);
  EXPECT_EQ(rdir73().at(ind, NWALL), 2);
  PREM73("MYGROUP", 4, r33, 2, 2, F{3, 0, 0}, nw = 3, ierr);
  EXPECT_EQ(ierr, kOutsideTable);
  EXPECT_EQ(rdir73().at(ind, NWALL), 3);

  // Text groups on a sequential file: the 8-byte copies refuse them.
  platform::recio::OpenSpec spec;
  spec.file = listing.path() + "/t.vif";
  spec.status = platform::recio::Status::Replace;
  ASSERT_EQ(platform::recio::open(31, spec), 0);
  I4 in = 0, out = 31;
  SRES73(in, "DEFAULT", out, "FORMATTED", 0, ierr);
  nw = 1;
  PREM73_D("TEXT", 1, r11, 0, 1, piece, nw, ierr);
  EXPECT_EQ(ierr, -kUnsupportedGroupType);
  platform::recio::close(31);
}

}  // namespace

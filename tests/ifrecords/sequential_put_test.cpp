// Putting records on formatted and unformatted interface files: the lines and records checked against the
// layouts (read here from the files' bytes, not by the library's get routines), cuts at MAXW with the
// caller's array never changed, control records, text records and their resume point.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/test_support.hpp"
#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/packed_texts.hpp"
#include "ifrecords/record_io.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"

namespace {

using namespace ifrecords;
using F = std::vector<float>;
using Lines = std::vector<std::string>;

// Unit 31 connected to FILE as the current output of the given kind.
std::string connect(dhs_test::Listing& listing, const char* kind, const std::string& file) {
  rdir73() = RDIR73{};
  rfil73() = RFIL73{};
  platform::recio::OpenSpec spec;
  spec.file = listing.path() + "/" + file;
  spec.status = platform::recio::Status::Replace;
  if (std::string(kind) == "UNFORMATTED") spec.form = platform::recio::Form::Unformatted;
  EXPECT_EQ(platform::recio::open(31, spec), 0);
  I4 in = 0, out = 31, ierr = 0;
  SRES73(in, "DEFAULT", out, kind, 0, ierr);
  return spec.file;
}

I4 put(const std::string& name, const F& rec, I4& maxw) {
  I4 ierr = 0;
  PRES73(name, static_cast<I4>(rec.size()), rec, maxw, ierr);
  return ierr;
}

// The unformatted records of FILE: each record's bytes.
std::vector<std::string> records(const std::string& file) {
  const std::string b = keldar_test::read_file(file);
  std::vector<std::string> out;
  for (std::size_t at = 0; at + 8 <= b.size();) {
    std::int32_t n = 0;
    std::memcpy(&n, b.data() + at, 4);
    out.push_back(b.substr(at + 4, static_cast<std::size_t>(n)));
    at += 8 + static_cast<std::size_t>(n);
  }
  return out;
}
float float_at(const std::string& r, std::size_t k) {
  float v = 0;
  std::memcpy(&v, r.data() + 4 * k, 4);
  return v;
}

F counting(int n) {
  F r(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) r[static_cast<std::size_t>(k)] = float(k + 1);
  r[0] = float(n);
  return r;
}

TEST(SequentialPut, FormattedLayoutsAndCuts) {
  dhs_test::Listing listing;
  const std::string file = connect(listing, "FORMATTED", "out.vif");
  I4 maxw = 10;
  F rec = counting(20);
  const F before = rec;
  EXPECT_EQ(put("MYDATA", rec, maxw), kLongerThanBuffer);  // counted: cut to a multiple of four
  EXPECT_EQ(maxw, 8);
  EXPECT_EQ(rfil73().slot[static_cast<std::size_t>(rfil73().output - 1)].look_ahead, "MYDATA  ");  // the name put, padded
  maxw = 10;
  EXPECT_EQ(put("BNBCD", rec, maxw), kLongerThanBuffer);  // line group (type 2): the last word 4k + 1
  EXPECT_EQ(maxw, 9);
  maxw = 8;
  EXPECT_EQ(put("BNBCD", rec, maxw), kLongerThanBuffer);  // never beyond what the caller gave
  EXPECT_EQ(maxw, 5);
  EXPECT_EQ(rec, before);
  maxw = 4;
  EXPECT_EQ(put("IEND", F{1, 0, 0, 0}, maxw), 0);
  EXPECT_EQ(rfil73().slot[static_cast<std::size_t>(rfil73().output - 1)].look_ahead, "        ");
  maxw = 2;
  EXPECT_EQ(put("FORMAT24", F{2, 24.16f}, maxw), 0);
  maxw = 3;
  EXPECT_EQ(put("MYDATA", F{3, 0.5f, -2}, maxw), 0);  // 24-column fields now
  platform::recio::close(31);
  EXPECT_EQ(keldar_test::read_lines(file),
            (Lines{"MYDATA    2.00000000E+01  2.00000000E+00  3.00000000E+00  4.00000000E+00",
                   "          5.00000000E+00  6.00000000E+00  7.00000000E+00  8.00000000E+00",
                   "BNBCD     2.00000000E+00  3.00000000E+00  4.00000000E+00  5.00000000E+00",
                   "          6.00000000E+00  7.00000000E+00  8.00000000E+00  9.00000000E+00",
                   "BNBCD     2.00000000E+00  3.00000000E+00  4.00000000E+00  5.00000000E+00",
                   "IEND                1.00            0.00            0.00            0.00",
                   "FORMAT24            2.00           24.16",
                   "MYDATA    3.0000000000000000E+00  5.0000000000000000E-01 -2.0000000000000000E+00"}));
}

// Counted records and line groups of random lengths at both widths, cut at random widths, with counts beyond
// the array given and values no number writer sees often: the bytes, statuses and cuts as the layout
// describes them. A counted record (MYDATA, a group known nowhere) writes words 1..n, n the words given and
// available, cut to a multiple of 4 when MAXW is below its length; a line group (BNBCD) writes words 2..n,
// n cut to 4k + 1. The first line holds the name in 8 columns and up to four values, each further line 8
// blanks and four; values 1PE16.8, or 1PE24.16 after a FORMAT24 record. A record whose words to be written
// hold NaN or an infinity writes nothing (-7316).
TEST(SequentialPut, LinesAsTheLayoutDescribes) {
  dhs_test::Listing listing;
  const std::string file = connect(listing, "FORMATTED", "lines.vif");
  std::mt19937 rng(17);
  const float odd[] = {0.0f, -0.0f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min(),
                       std::numeric_limits<float>::max(), -1e-38f, 9.99999999e9f};
  std::string want;
  int width = 16;
  auto lines = [&](const std::string& name, const F& rec, I8 from, I8 to) {
    std::string l = name;
    l.resize(8, ' ');
    for (I8 k = from, on_line = 0; k <= to; ++k, ++on_line) {
      if (on_line == 4) {
        want += l + "\n";
        l = std::string(8, ' ');
        on_line = 0;
      }
      l += platform::edit::fmt_e(rec[static_cast<std::size_t>(k - 1)], width, width == 24 ? 16 : 8, 1);
    }
    want += l + "\n";
  };
  std::vector<I4> statuses, expected;
  for (int k = 0; k < 400; ++k) {
    if (k == 200) {
      I4 maxw = 2;
      statuses.push_back(put("FORMAT24", F{2, 24.16f}, maxw));
      expected.push_back(0);
      want += "FORMAT24            2.00           24.16\n";
      width = 24;
    }
    F rec(static_cast<std::size_t>(rng() % 40));
    for (float& v : rec)
      v = rng() % 6 == 0 ? odd[rng() % std::size(odd)] : std::ldexp(static_cast<float>(rng() % 2000000) - 1e6f, static_cast<int>(rng() % 80) - 40);
    if (!rec.empty()) rec[0] = static_cast<float>(rec.size() + (rng() % 5 == 0 ? rng() % 20 : 0));
    I4 maxw = static_cast<I4>(rng() % 3 == 0 ? rng() % 45 : 1028), ierr = 0;
    const I4 nwr = static_cast<I4>(rec.size() + (rng() % 4 == 0 ? rng() % 30 : 0));  // beyond the array at times
    const bool counted = rng() % 2 == 0;
    const char* name = counted ? "MYDATA" : "BNBCD";
    // The model first: the record's length, the words written, the cut; a record whose words to be written hold
    // one that is not finite is refused whole.
    const I8 NW = rec.empty() ? 0 : static_cast<I8>(rec[0]);
    I8 n = std::min<I8>(nwr, maxw);
    I4 status = 0, maxw_after = maxw;
    if (maxw < NW) {
      n = counted ? 4 * (n / 4) : (n >= 1 ? 4 * ((n - 1) / 4) + 1 : 0);
      maxw_after = static_cast<I4>(n);
      status = kLongerThanBuffer;
    }
    n = std::min<I8>(n, static_cast<I8>(rec.size()));
    const I8 from = counted ? 1 : 2;
    if (std::any_of(rec.begin() + std::min<I8>(from - 1, n), rec.begin() + std::max<I8>(n, 0), [](float v) { return !std::isfinite(v); }))
      status = -kFormattedWrite;
    else
      lines(name, rec, from, n);
    expected.insert(expected.end(), {status, maxw_after});
    PRES73(name, nwr, rec, maxw, ierr);
    statuses.insert(statuses.end(), {ierr, maxw});
  }
  platform::recio::close(31);
  EXPECT_EQ(statuses, expected);
  const std::string got = keldar_test::read_file(file);
  EXPECT_GT(got.size(), 20000u);
  EXPECT_TRUE(got == want);
  const Lines g = keldar_test::read_lines(file);
  std::size_t at = 0;
  for (std::size_t k = 0; k < g.size() && at < want.size(); ++k) {
    const std::size_t end = want.find('\n', at);
    ASSERT_EQ(g[k], want.substr(at, end - at)) << "line " << k;
    at = end + 1;
  }
}

// A formatted file whose writes fail (a full device): the put that meets the failure reports it, once.
TEST(SequentialPut, FailedFormattedWriteIsReported) {
  dhs_test::Listing listing;
  connect(listing, "FORMATTED", "out.vif");
  platform::recio::close(31);
  platform::recio::OpenSpec spec;
  spec.file = "/dev/full";
  ASSERT_EQ(platform::recio::open(31, spec), 0);
  listing.lines();
  F rec = counting(1000);
  I4 ierr = 0, puts = 0;
  while (ierr == 0 && puts < 100) {  // the stream's buffer fills within a few puts
    I4 maxw = 1000;
    ierr = put("MYDATA", rec, maxw);
    ++puts;
  }
  EXPECT_EQ(ierr, -kFormattedWrite);
  const Lines l = listing.lines();
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l[0], "     Error writing to formatted results file.");
  EXPECT_EQ(l[1], "     Fortran I/O Status value:   608");
  platform::recio::close(31);
}

TEST(SequentialPut, UnformattedRecordsAndControlRecords) {
  dhs_test::Listing listing;
  const std::string file = connect(listing, "UNFORMATTED", "out.viu");
  I4 maxw = 4;
  EXPECT_EQ(put("IRECSIZE", F{2, 100, 0, 0}, maxw), 0);
  EXPECT_EQ(rfil73().slot[static_cast<std::size_t>(rfil73().output - 1)].record_size, 100);
  F big = counting(246);
  maxw = 246;
  EXPECT_EQ(put("MYDATA", big, maxw), 0);
  F seven = counting(7);
  const F before = seven;
  maxw = 7;
  EXPECT_EQ(put("BNBCD", seven, maxw), 0);  // line group: the last four filled with zeros on the file
  EXPECT_EQ(seven, before);
  platform::recio::close(31);
  const std::vector<std::string> r = records(file);
  ASSERT_EQ(r.size(), 1u + 4u + 2u);
  EXPECT_EQ(r[0].substr(0, 8), "IRECSIZE");
  EXPECT_EQ(r[1].size(), 8u + 16u);  // name and words 1..4
  EXPECT_EQ(r[2].size(), 400u);      // words 5..104
  EXPECT_EQ(r[3].size(), 400u);      // 105..204
  EXPECT_EQ(r[4].size(), 168u);      // 205..246
  EXPECT_EQ(float_at(r[4], 41), 246.0f);
  EXPECT_EQ(r[5].substr(0, 8), "BNBCD   ");
  EXPECT_EQ(float_at(r[5].substr(8), 0), 2.0f);
  EXPECT_EQ(r[6].substr(0, 8), "        ");
  EXPECT_EQ(float_at(r[6].substr(8), 0), 6.0f);
  EXPECT_EQ(float_at(r[6].substr(8), 1), 7.0f);
  EXPECT_EQ(float_at(r[6].substr(8), 2), 0.0f);

  // Cuts fall on the end of a continuation record; a rest that is one record cannot be cut at all.
  connect(listing, "UNFORMATTED", "cut.viu");
  maxw = 4;
  put("IRECSIZE", F{2, 100, 0, 0}, maxw);
  maxw = 50;
  EXPECT_EQ(put("MYDATA", counting(200), maxw), kLongerThanBuffer);
  EXPECT_EQ(maxw, 4);
  maxw = 20;
  EXPECT_EQ(put("MYDATA", counting(50), maxw), -kLongerThanBuffer);
  // A cut after whole records leaves the rest to the partial put.
  maxw = 4;
  put("IRECSIZE", F{2, 1024, 0, 0}, maxw);
  maxw = 2000;
  EXPECT_EQ(put("MYDATA", counting(3000), maxw), kLongerThanBuffer);
  EXPECT_EQ(maxw, 1028);
  platform::recio::close(31);
}

using ifrecords_test::pack_into;

TEST(SequentialPut, TextRecordsAndTheirResumePoint) {
  dhs_test::Listing listing;
  const std::string file = connect(listing, "FORMATTED", "text.vif");
  const std::string l1(72, 'a'), l2 = "second line" + std::string(61, ' '), l3(72, 'c');
  F rec(5 + 3 * 19, 0.0f);
  rec[0] = float(rec.size());
  rec[3] = 3;
  rec[4] = 72;
  pack_into(rec, 5, l1);
  pack_into(rec, 24, l2);
  pack_into(rec, 43, l3);
  I4 maxw = static_cast<I4>(rec.size());
  EXPECT_EQ(put("TEXT", rec, maxw), 0);
  // Cut inside the second line: the first line only, the resume point at line 2.
  maxw = 30;
  EXPECT_EQ(put("TEXT", rec, maxw), kLongerThanBuffer);
  EXPECT_EQ(maxw, 24);
  EXPECT_EQ(rfil73().text_resume().next_line, 2);  // no input is current: the table's own state
  EXPECT_EQ(rfil73().text_resume().line_count, 3);
  platform::recio::close(31);
  const Lines l = keldar_test::read_lines(file);
  ASSERT_EQ(l.size(), 6u);
  EXPECT_EQ(l[0], "TEXT      0.00000000E+00  0.00000000E+00  3.00000000E+00  7.20000000E+01");
  EXPECT_EQ(l[1], l1);
  EXPECT_EQ(l[2], l2);
  EXPECT_EQ(l[3], l3);
  EXPECT_EQ(l[5], l1);
}

// Characters whose packed words make a signaling NaN as reals (a byte 80 to BF before 7F or FF) are written as
// they are, on a formatted and an unformatted file, where they came out as C0 to FF (the NaN quieted).
TEST(SequentialPut, PackedCharactersKeepTheirBytes) {
  const ifrecords_test::NanTexts t;
  for (const char* kind : {"FORMATTED", "UNFORMATTED"}) {
    SCOPED_TRACE(kind);
    dhs_test::Listing listing;
    const std::string file = connect(listing, kind, "text.out");
    I4 maxw = static_cast<I4>(t.record.size());
    EXPECT_EQ(put("TEXT", t.record, maxw), 0);
    maxw = static_cast<I4>(t.load.size());
    EXPECT_EQ(put("TDLOAD", t.load, maxw), 0);
    platform::recio::close(31);
    const std::string bytes = keldar_test::read_file(file);
    EXPECT_NE(bytes.find(t.line), std::string::npos);
    EXPECT_NE(bytes.find(t.name), std::string::npos);
    EXPECT_NE(bytes.find(t.text), std::string::npos);
  }
}

// A text record given fewer words than its head line holds: the words not given are written as 0.
TEST(SequentialPut, TextHeadBeyondTheWordsGivenIsZero) {
  dhs_test::Listing listing;
  const std::string file = connect(listing, "FORMATTED", "short.vif");
  I4 maxw = 3;
  EXPECT_EQ(put("TEXT", F{3, -2.5f, 1e-3f}, maxw), 0);
  platform::recio::close(31);
  EXPECT_EQ(keldar_test::read_file(file), "TEXT     -2.50000000E+00  1.00000005E-03  0.00000000E+00  0.00000000E+00\n");
}

}  // namespace

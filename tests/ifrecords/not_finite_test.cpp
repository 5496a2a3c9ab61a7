// No value that is not a finite number goes into a new file: the puts of every kind (a results file, a formatted
// and an unformatted interface file), whole records and pieces, and the whole-file copy refuse a record whose
// numbers hold NaN or an infinity, writing nothing of it, and name it (not_finite(), the library's lines); a text
// record's packed lines, whose bits may make any real, are characters and are written.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/packed_texts.hpp"
#include "ifrecords/record_io.hpp"
#include "ifrecords/results_fixture.hpp"
#include "platform/recio.hpp"

namespace {

using namespace ifrecords;
using F = std::vector<float>;
using Lines = std::vector<std::string>;

const float kNaN = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();

I4 put(const std::string& name, const F& rec) {
  I4 ierr = 99, maxw = static_cast<I4>(rec.size());
  PRES73(name, maxw, rec, maxw, ierr);
  return ierr;
}

/// The current output: a new results file DIR/out.vin (MD-file 3), or unit 31 connected to DIR/FILE as a new
/// formatted or unformatted interface file. Returns the file's path.
std::string output(const std::string& kind, const std::string& dir) {
  ifrecords_test::start_records({.md_files = 4, .scratch_arrays = true});
  if (kind == "TREMAL") {
    std::string status = "NEW     ";
    OPEN73(3, dir + "/", "out", ".vin", status);
    return dir + "/out.vin";
  }
  platform::recio::OpenSpec spec;
  spec.file = dir + "/out." + (kind == "FORMATTED" ? "vif" : "viu");
  spec.status = platform::recio::Status::Replace;
  if (kind == "UNFORMATTED") spec.form = platform::recio::Form::Unformatted;
  EXPECT_EQ(platform::recio::open(31, spec), 0);
  I4 in = 0, out = 31, ierr = 0;
  SRES73(in, "DEFAULT", out, kind, 0, ierr);
  return spec.file;
}

struct Kind {
  const char* type;
  I4 status;  // the kind's write error
};
const Kind kKinds[] = {{"TREMAL", -kAddressableWrite}, {"FORMATTED", -kFormattedWrite}, {"UNFORMATTED", -kUnformattedWrite}};

// A record whose numbers hold NaN, an infinity or minus one, in a line group (GCOORD, one reference) and a counted
// record of a group no table knows: refused with the kind's write error before anything of it is written (a
// results file's group gets no table, an interface file no line), named by its group, reference, word and value;
// the same records finite are written.
TEST(NotFinite, EveryKindRefusesTheRecordAndNamesIt) {
  for (const Kind& kind : kKinds)
    for (const float bad : {kNaN, kInf, -kInf}) {
      SCOPED_TRACE(std::string(kind.type) + " " + std::to_string(bad));
      dhs_test::Listing listing;
      const std::string file = output(kind.type, listing.path());
      not_finite() = {};
      listing.lines();
      F coord{5, 2, 1.0e5f, bad, 0};
      EXPECT_EQ(put("GCOORD", coord), kind.status);
      const std::string value = std::isnan(bad) ? "NaN" : bad > 0 ? "Infinity" : "-Infinity";
      const Lines l = listing.lines();
      ASSERT_EQ(l.size(), 3u);
      EXPECT_EQ(l[0], "     Value is not a finite number, the record is not written. IDGR: GCOORD   IREF:       2");
      EXPECT_EQ(l[1], "     Word:       4 Value: " + value);
      EXPECT_EQ(l[2], detail::error_return_line("PRES73", kind.status) + "     0");
      const NotFinite& n = not_finite();
      EXPECT_EQ(n.name, "GCOORD  ");
      EXPECT_EQ(n.NREF, 1);
      EXPECT_EQ(n.IREF[0], 2);
      EXPECT_EQ(n.word, 4);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(n.value)), std::bit_cast<std::uint32_t>(bad));
      if (std::string(kind.type) == "TREMAL") {
        I8 ind = 0;
        I4 nref = 0, gt = 0, s = 0;
        FGRO73("GCOORD", ind, nref, gt, s);
        EXPECT_EQ(s, kNoTable);  // no table was made for it
      }
      F counted(12, 1.0f);
      counted[0] = 12;
      counted[10] = bad;
      EXPECT_EQ(put("MYDATA", counted), kind.status);
      EXPECT_EQ(not_finite().word, 11);
      // A group no table knows takes one reference (word 2) on a results file, none on an interface file.
      EXPECT_EQ(not_finite().NREF, std::string(kind.type) == "TREMAL" ? 1 : 0);
      coord[3] = 5.0e4f;
      counted[10] = 3.4028235e38f;  // the largest finite real
      EXPECT_EQ(put("GCOORD", coord), 0);
      EXPECT_EQ(put("MYDATA", counted), 0);
      if (std::string(kind.type) == "TREMAL") continue;
      platform::recio::close(31);
      if (std::string(kind.type) == "FORMATTED") {
        const Lines f = keldar_test::read_lines(file);
        ASSERT_EQ(f.size(), 1u + 3u);  // the finite records alone
        EXPECT_EQ(f[0], "GCOORD    2.00000000E+00  1.00000000E+05  5.00000000E+04  0.00000000E+00");
        EXPECT_EQ(f[3], "          1.00000000E+00  1.00000000E+00  3.40282347E+38  1.00000000E+00");
      } else {
        EXPECT_EQ(keldar_test::read_file(file).size(), (8 + 8 + 16) + (8 + 8 + 16) + (8 + 32));
      }
    }
}

// Numbers that become infinite as 4-byte reals: a finite 8-byte value beyond them is refused where a results
// file's single-precision group or an unformatted file of width 16 would take it as one, and written where it
// stays a number (a formatted file).
TEST(NotFinite, EightByteValuesBeyondTheSingleRealsAreRefusedWhereTheyWouldBeNarrowed) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.type);
    dhs_test::Listing listing;
    output(kind.type, listing.path());
    const std::vector<double> rec{5, 3, 1.0e39, 0, 0};
    I4 ierr = 0, maxw = 5;
    PRES73_D("GCOORD", 5, rec, maxw, ierr);
    EXPECT_EQ(ierr, std::string(kind.type) == "FORMATTED" ? 0 : kind.status);
    if (ierr != 0) {
      EXPECT_EQ(not_finite().value, std::numeric_limits<double>::infinity());
    }
    if (std::string(kind.type) != "TREMAL") platform::recio::close(31);
  }
}

// Text records hold characters in their packed lines: lines whose packed words make NaN reals are written on
// every kind (and read back from a results file bit for bit), as a TEXT record and a name-and-text record
// (TDLOAD); a number of their head lines that is not finite is refused.
TEST(NotFinite, TextLinesArePackedCharactersNotNumbers) {
  const ifrecords_test::NanTexts t;
  ASSERT_TRUE(std::isnan(t.record[6]));
  ASSERT_TRUE(std::isnan(t.record[7]));
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.type);
    dhs_test::Listing listing;
    output(kind.type, listing.path());
    EXPECT_EQ(put("TEXT", t.record), 0);
    EXPECT_EQ(put("TDLOAD", t.load), 0);
    F head = t.record;
    head[2] = kNaN;
    EXPECT_EQ(put("TEXT", head), kind.status);
    EXPECT_EQ(not_finite().word, 3);
    if (std::string(kind.type) != "TREMAL") {
      platform::recio::close(31);
      continue;
    }
    I4 in = 3, out = 3, ierr = 0;
    SRES73(in, "TREMAL", out, "TREMAL", 0, ierr);
    F back(100);
    I4 nwr = 0, maxw = 100;
    SFIR73("TEXT", 0, ierr);
    GREC73(std::string_view("TEXT"), nwr, back, maxw, ierr);
    EXPECT_EQ(ierr, 0);
    ASSERT_EQ(nwr, 24);
    for (std::size_t k = 0; k < t.record.size(); ++k)
      EXPECT_EQ(std::bit_cast<std::uint32_t>(back[k]), std::bit_cast<std::uint32_t>(t.record[k])) << k;
  }
}

// The pieces of a record (PREM73 on a results file and on an interface file) and the whole-file copy between
// results files, whose first 1028 words go through PRES73 and the rest straight to the record's place: a word
// that is not finite anywhere in them stops the piece or the copy with nothing of it written, named by word.
TEST(NotFinite, PiecesAndTheCopyOfLongRecords) {
  dhs_test::Listing listing;
  for (const Kind& kind : {kKinds[0], kKinds[1]}) {
    SCOPED_TRACE(kind.type);
    output(kind.type, listing.path());
    F rec(3000, 0.5f);
    rec[0] = 3000;
    rec[1] = 7;
    I4 ierr = 0, maxw = 1024;
    PRES73("MYDATA", 3000, rec, maxw, ierr);
    EXPECT_EQ(ierr, kLongerThanBuffer);
    F piece(1024, 0.25f);
    piece[100] = -kInf;
    const std::array<I4, 3> ref{7, 0, 0};
    I4 nw = 1024;
    PREM73("MYDATA", 3000, ref, 1, 1025, piece, nw, ierr);
    EXPECT_EQ(ierr, kind.status);
    EXPECT_EQ(not_finite().word, 1125);
    EXPECT_EQ(not_finite().IREF[0], 7);
    if (std::string(kind.type) != "TREMAL") platform::recio::close(31);
  }

  // A results file another program wrote: NaN at word 3 or at word 2500 of a 3000-word record.
  for (const I8 at : {I8{3}, I8{2500}}) {
    SCOPED_TRACE(at);
    ifrecords_test::start_records({.md_files = 4, .scratch_arrays = true});
    std::string status = "NEW     ";
    OPEN73(3, listing.path() + "/", "source" + std::to_string(at), ".vin", status);
    F rec(3000, 0.5f);
    rec[0] = 3000;
    rec[1] = 4;
    ifrecords_test::put_record("MYDATA", rec);
    const detail::RecordPlace placed = detail::last_places().put;
    ASSERT_GT(placed.pointer, 0);
    I8 p = placed.pointer + at - 1;
    dhs::MAWS02(placed.file, p, 1, std::array<std::int32_t, 1>{std::bit_cast<std::int32_t>(kNaN)});
    I4 ierr = 0;
    PSEL73(1, ierr);
    ASSERT_EQ(ierr, 0);
    status = "NEW     ";
    OPEN73(4, listing.path() + "/", "target" + std::to_string(at), ".vin", status);
    I4 in = 3, out = 4, set = 1;
    SRES73(in, "TREMAL", out, "TREMAL", 0, ierr);
    CSEL73(set, ierr);
    ASSERT_EQ(ierr, 0);
    not_finite() = {};
    MRES73(11, ierr);  // the set selected: all but the hierarchy
    EXPECT_EQ(ierr, -kAddressableWrite);
    EXPECT_EQ(not_finite().name, "MYDATA  ");
    EXPECT_EQ(not_finite().IREF[0], 4);
    EXPECT_EQ(not_finite().word, at);
    EXPECT_TRUE(std::isnan(not_finite().value));
  }
}

}  // namespace

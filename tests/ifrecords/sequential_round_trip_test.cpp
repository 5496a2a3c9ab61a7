// Formatted and unformatted interface files written by the put routines and read back by the get
// routines: counted records, line groups (padded to 4k + 1 words), text and name-and-text records (also at
// width 24), the end marks of IEND, a missing end, the width switch of FORMAT24, and a definition record that
// establishes a table on the current output.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "platform/recio.hpp"
#include "common/test_support.hpp"

namespace {

using namespace ifrecords;
using F = std::vector<float>;

void open_unit(dhs_test::Listing& listing, int unit, const std::string& file, bool unformatted, bool replace) {
  platform::recio::OpenSpec spec;
  spec.file = listing.path() + "/" + file;
  spec.status = replace ? platform::recio::Status::Replace : platform::recio::Status::Old;
  if (unformatted) spec.form = platform::recio::Form::Unformatted;
  ASSERT_EQ(platform::recio::open(unit, spec), 0);
}

void put(const std::string& name, const F& rec) {
  I4 ierr = 0, maxw = static_cast<I4>(rec.size());
  PRES73(name, maxw, rec, maxw, ierr);
  ASSERT_EQ(ierr, 0) << name;
}

F packed_text(const std::vector<std::string>& lines) {
  F rec{0, 0, 0, float(lines.size()), 72};
  for (const std::string& l : lines) {
    std::string t = l;
    std::vector<std::int32_t> w(21, 0);
    std::int64_t nchar = 72, nwords = 0;
    dhs::PKTX00(t, nchar, w, nwords, 1);
    for (std::int64_t k = 0; k < nwords; ++k) rec.push_back(std::bit_cast<float>(w[static_cast<std::size_t>(k)]));
  }
  rec[0] = float(rec.size());
  return rec;
}

struct Got {
  std::string name;
  I4 ierr;
  F rec;
};

// TEXT written by hand to FILE and made the current formatted input on unit 32.
void read_from(dhs_test::Listing& listing, const std::string& file, const std::string& text) {
  keldar_test::write_file(listing.path() + "/" + file, text);
  open_unit(listing, 32, file, false, false);
  I4 in = 32, out = 0, ierr = 0;
  SRES73(in, "FORMATTED", out, "DEFAULT", 0, ierr);
}

Got next(std::size_t room = 200) {
  Got g{std::string(8, ' '), 0, F(room, -1.0f)};
  I4 nwr = 0, maxw = static_cast<I4>(room);
  GREC73(g.name, nwr, g.rec, maxw, g.ierr);
  g.rec.resize(static_cast<std::size_t>(std::max(nwr, 0)));
  return g;
}

TEST(SequentialRoundTrip, BothKindsReadBackWhatWasWritten) {
  for (const bool unformatted : {false, true}) {
    SCOPED_TRACE(unformatted ? "VIU" : "VIF");
    dhs_test::Listing listing;
    rdir73() = RDIR73{};
    rfil73() = RFIL73{};
    const char* kind = unformatted ? "UNFORMATTED" : "FORMATTED";
    const std::string file = unformatted ? "model.viu" : "model.vif";
    open_unit(listing, 31, file, unformatted, true);
    I4 in = 0, out = 31, ierr = 0;
    SRES73(in, "DEFAULT", out, kind, 0, ierr);
    const F counted{10, 1, 2, 3, 4, 5, 6, 7, 8, 9}, group{7, 3, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f};
    const F text = packed_text({std::string(72, 'x'), "line two" + std::string(64, ' ')});
    // A name-and-text record: node 7, one name line of 8 characters, two text lines of 20.
    F named{0, 7, 108, 220};
    for (const std::string& l : {std::string("NODE0007"), std::string("first text line ....") ,
                                 std::string("second text line ...")}) {
      std::string t = l;
      std::vector<std::int32_t> w(21, 0);
      std::int64_t nchar = static_cast<std::int64_t>(l.size()), nwords = 0;
      dhs::PKTX00(t, nchar, w, nwords, 1);
      for (std::int64_t k = 0; k < nwords; ++k) named.push_back(std::bit_cast<float>(w[static_cast<std::size_t>(k)]));
    }
    named[0] = float(named.size());
    put("MYDATA", counted);
    put("GELTH", group);  // type 2: word 1 is not written
    put("TEXT", text);
    put("TDNODE", named);
    put("IEND", F{1, 0, 0, 0});
    put("MYDATA", F{3, 7, 8});
    put("FORMAT24", F{2, 24.16f, 0, 0});
    put("MYDATA", F{5, 0.1f, 1e-30f, -3, 1e30f});
    put("IEND", F{0, 0, 0, 0});
    platform::recio::close(31);

    open_unit(listing, 32, file, unformatted, false);
    in = 32;
    out = 0;
    SRES73(in, kind, out, "DEFAULT", 0, ierr);
    Got g = next();
    EXPECT_EQ(g.name, "MYDATA  ");
    EXPECT_EQ(g.rec, counted);
    g = next();
    EXPECT_EQ(g.name, "GELTH   ");
    EXPECT_EQ(g.rec, (F{9, 3, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 0, 0}));  // padded to 4k + 1 words
    g = next();
    EXPECT_EQ(g.name, "TEXT    ");
    EXPECT_EQ(g.rec.size(), text.size());
    EXPECT_EQ(std::vector<float>(g.rec.begin() + 1, g.rec.end()), std::vector<float>(text.begin() + 1, text.end()));
    g = next();
    EXPECT_EQ(g.name, "TDNODE  ");
    EXPECT_EQ(g.rec.size(), named.size());
    EXPECT_EQ(std::vector<float>(g.rec.begin() + 1, g.rec.end()), std::vector<float>(named.begin() + 1, named.end()));
    g = next();
    EXPECT_EQ(g.ierr, kEndOfSuperelement);  // end of the superelement
    g = next();
    EXPECT_EQ(g.rec, (F{3, 7, 8}));
    g = next();
    EXPECT_EQ(g.ierr, kPrecisionChanged);  // the width switches to 24: the 8-byte routine goes on
    std::string name(8, ' ');
    std::vector<double> wide(10);
    I4 nwr = 0, maxw = 10;
    GREC73_D(name, nwr, wide, maxw, ierr);
    EXPECT_EQ(ierr, kUnknownGroup);  // delivered; the look-up's answer for a group known nowhere stays
    EXPECT_EQ(nwr, 5);
    EXPECT_EQ(wide[2], static_cast<double>(1e-30f));
    EXPECT_EQ(wide[4], static_cast<double>(1e30f));
    GREC73_D(name, nwr, wide, maxw, ierr);
    EXPECT_EQ(ierr, kEndOfFile);
    GREC73_D(name, nwr, wide, maxw, ierr);
    EXPECT_EQ(ierr, -kEndOfFile);  // the physical end of the file
    platform::recio::close(32);
  }
}

TEST(SequentialRoundTrip, ADefinitionRecordEstablishesATable) {
  dhs_test::Listing listing;
  rdir73() = RDIR73{};
  rfil73() = RFIL73{};
  open_unit(listing, 31, "def.vif", false, true);
  I4 in = 0, out = 31, ierr = 0;
  SRES73(in, "DEFAULT", out, "FORMATTED", 0, ierr);
  const std::array<I4, 3> dims{100, 0, 0};
  PTAB73("MYDATA", dims, 2, ierr);
  put("MYDATA", F{4, 1, 2, 3});
  platform::recio::close(31);
  // Read back with another formatted file as the output: the definition is written there again.
  open_unit(listing, 32, "def.vif", false, false);
  open_unit(listing, 33, "copy.vif", false, true);
  in = 32;
  out = 33;
  SRES73(in, "FORMATTED", out, "FORMATTED", 0, ierr);
  const Got g = next();
  EXPECT_EQ(g.name, "MYDATA  ");
  EXPECT_EQ(g.rec, (F{4, 1, 2, 3}));
  EXPECT_EQ(rfil73().slot[static_cast<std::size_t>(rfil73().output - 1)].width, 0);  // never a dimension
  platform::recio::close(32);
  platform::recio::close(33);
  const auto copy = keldar_test::read_lines(listing.path() + "/copy.vif");
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_EQ(copy[0].substr(0, 8), "MYDATA  ");
}

}  // namespace

namespace {

TEST(SequentialRoundTrip, LegacyWallLoadRecordsAndFieldForms) {
  dhs_test::Listing listing;
  rdir73() = RDIR73{};
  rfil73() = RFIL73{};
  // Written by hand as other programs write them: BNWALO with a = 1, b = 2 has 2 * (1 + 1) + 5 = 9 words;
  // a field without a decimal point, a three-digit exponent and a short line.
  read_from(listing, "legacy.vif",
            "BNWALO    1.00000000E+00  2.00000000E+00  1.00000000E+00  2.00000000E+00\n"
            "                     150  1.00000000-100             3.0\n");
  const Got g = next();
  EXPECT_EQ(g.name, "BNWALO  ");
  ASSERT_EQ(g.rec.size(), 9u);
  EXPECT_EQ(g.rec[0], 9.0f);
  EXPECT_EQ(g.rec[1], 1.0f);
  EXPECT_FLOAT_EQ(g.rec[5], 150e-8f);  // no decimal point: scaled by 10^-8
  EXPECT_EQ(g.rec[6], 0.0f);           // 1e-100 is below the 4-byte range
  EXPECT_EQ(g.rec[7], 3.0f);
  EXPECT_EQ(g.rec[8], 0.0f);           // a short line: the missing field reads as 0
  EXPECT_EQ(next().ierr, -kEndOfFile);  // no IEND: the end of the file ends the data
  platform::recio::close(32);
}

}  // namespace

namespace {

// An unformatted interface file written by a Fortran program built at test time with the Fortran
// compiler's own run time, read back by the get routines.
TEST(SequentialRoundTrip, AnUnformattedFileWrittenByAFortranProgram) {
  const std::string fc = KELDAR_GFORTRAN;
  if (fc.empty()) GTEST_SKIP() << "no Fortran compiler found";
  dhs_test::Listing listing;
  keldar_test::write_file(listing.path() + "/w.f90", R"(program w
  implicit none
  integer :: i
  open(12, file='model.viu', form='unformatted', access='sequential', status='replace')
  write(12) 'IRECSIZE', 2.0, 3.0, 0.0, 0.0
  write(12) 'MYDATA  ', 10.0, 1.0, 2.0, 3.0
  write(12) 4.0, 5.0, 6.0
  write(12) 7.0, 8.0, 9.0
  write(12) 'GELTH   ', 3.0, 1.5, 2.5, 3.5
  write(12) '        ', 4.5, 0.0, 0.0, 0.0
  write(12) 'IEND    ', 0.0, 0.0, 0.0, 0.0
  close(12)
end program w
)");
  const auto built = keldar_test::run_command("cd " + listing.path() + " && " + fc + " -o w w.f90 && ./w");
  ASSERT_EQ(built.exit_code, 0) << built.err;
  rdir73() = RDIR73{};
  rfil73() = RFIL73{};
  open_unit(listing, 32, "model.viu", true, false);
  I4 in = 32, out = 0, ierr = 0;
  SRES73(in, "UNFORMATTED", out, "DEFAULT", 0, ierr);
  Got g = next();
  EXPECT_EQ(g.name, "MYDATA  ");
  EXPECT_EQ(g.rec, (F{10, 1, 2, 3, 4, 5, 6, 7, 8, 9}));  // the rest in records of the size IRECSIZE set
  g = next();
  EXPECT_EQ(g.name, "GELTH   ");
  EXPECT_EQ(g.rec, (F{9, 3, 1.5f, 2.5f, 3.5f, 4.5f, 0, 0, 0}));
  EXPECT_EQ(next().ierr, kEndOfFile);
  platform::recio::close(32);
}

}  // namespace

namespace {

TEST(SequentialRoundTrip, ANegativeFirstValueInTheCopyOfFourByteReals) {
  dhs_test::Listing listing;
  rdir73() = RDIR73{};
  rfil73() = RFIL73{};
  // A line group (BNBCD, group type 2) whose first value is negative: GREC73_R delivers it as a record,
  // GREC73 takes it as a pointer-table definition.
  read_from(listing, "neg.vif",
            "BNBCD    -2.00000000E+00  1.00000000E+00  0.00000000E+00  0.00000000E+00\n"
            "IEND      0.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n");
  std::string name(8, ' ');
  F rec(20);
  I4 nwr = 0, maxw = 20, ierr = 0;
  GREC73_R(name, nwr, rec, maxw, ierr);
  EXPECT_EQ(name, "BNBCD   ");
  EXPECT_EQ(ierr, kNoTable);  // delivered: a predefined group without a table
  EXPECT_EQ(rec[1], -2.0f);
  platform::recio::close(32);
  open_unit(listing, 32, "neg.vif", false, false);
  rfil73().slot[static_cast<std::size_t>(rfil73().input - 1)].look_ahead = std::string(8, ' ');
  GREC73(name, nwr, rec, maxw, ierr);
  EXPECT_EQ(name, "IEND    ");  // the definition was taken and the next record delivered
  EXPECT_EQ(ierr, kEndOfFile);
  platform::recio::close(32);
}

}  // namespace

namespace {

TEST(SequentialRoundTrip, LineGroupContinuationLinesOfAnyLength) {
  dhs_test::Listing listing;
  rdir73() = RDIR73{};
  rfil73() = RFIL73{};
  // A type-2 group goes on over lines of a blank name field: an empty line and one of blanks alone hold
  // nothing and are passed over; a short line with a name ends the group, its name blank-padded to 8
  // characters.
  read_from(listing, "group.vif",
            "GELTH     7.00000000E+00  3.00000000E+00  1.50000000E+00  2.50000000E+00\n"
            "          3.50000000E+00  4.50000000E+00  5.50000000E+00  6.50000000E+00\n"
            "\n"
            "     \n"
            "                     1.0             2.0\n"
            "AB\n"
            "GCOORD    1.00000000E+00  2.00000000E+00  3.00000000E+00  4.00000000E+00\n");
  const Got g = next();
  EXPECT_EQ(g.name, "GELTH   ");
  EXPECT_EQ(g.rec, (F{13, 7, 3, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 1, 2, 0, 0}));
  const Got short_name = next();  // the short line is the head of the next record
  EXPECT_EQ(short_name.name, "AB      ");
  const Got last = next();
  EXPECT_EQ(last.name, "GCOORD  ");
  EXPECT_EQ(last.rec, (F{5, 1, 2, 3, 4}));
  platform::recio::close(32);
}

TEST(SequentialRoundTrip, EndMarks) {
  dhs_test::Listing listing;
  rdir73() = RDIR73{};
  rfil73() = RFIL73{};
  read_from(listing, "ends.vif",
            "IEND                2.00            0.00            0.00            0.00\r\n"
            "IEND                4.00\r\n"
            "IEND                3.00\r\n"
            "                \r\n"
            "ENDFILE \r\n");
  EXPECT_EQ(next().ierr, kEndOfFile);
  EXPECT_EQ(next().ierr, kEndOfFile);
  const Got ordinary = next();  // IEND with another value is an ordinary record
  EXPECT_EQ(ordinary.name, "IEND    ");
  EXPECT_EQ(ordinary.rec.size(), 3u);
  EXPECT_EQ(next().ierr, -kEndOfFile);  // the line of blanks alone is skipped, then ENDFILE
  platform::recio::close(32);
}

// Control lines are read however many there are: a million IRECSIZE lines before a record neither end
// the read nor come back as the record.
TEST(SequentialRoundTrip, ControlLinesAreBoundedByTheFileAlone) {
  dhs_test::Listing listing;
  rdir73() = RDIR73{};
  rfil73() = RFIL73{};
  std::string text;
  text.reserve(10'000'100);
  for (int k = 0; k < 1'000'000; ++k) text += "IRECSIZE\n";
  text += "GNODE    1.00000000E+01  2.00000000E+00  6.00000000E+00  1.23456000E+05\n";
  read_from(listing, "control.vif", text);
  const Got g = next();
  EXPECT_EQ(g.name, "GNODE   ");
  EXPECT_EQ(g.ierr, kNoTable);  // a predefined group without a table: the look-up's status
  EXPECT_EQ(g.rec, (F{5, 10, 2, 6, 123456}));
  EXPECT_EQ(next().ierr, -kEndOfFile);
  platform::recio::close(32);
}

}  // namespace

namespace {

// At width 24 a name record's and a text record's first line stand in 24 columns as every other line, as the
// writer of that width writes them (its first line in 16 columns once read its values out of place: "its
// reference value (word 2) is 0"); in 16 columns, as older writers and PRES73 write them, they read too. An
// unformatted first record holds 8-byte values, or 4-byte ones (24 bytes) as those writers leave it.
TEST(SequentialRoundTrip, TextRecordsAtWidth24ReadInEitherForm) {
  const std::string name_line = "        NODE0007\n", text_line = std::string(72, 't') + "\n";
  // A first line of the name and values V in fields of WIDTH columns.
  const auto first_line = [](const std::string& name, std::vector<double> v, int width) {
    std::string l = name;
    l.resize(8, ' ');
    for (const double x : v) {
      char b[32];
      std::snprintf(b, sizeof b, "%*.*E", width, width == 24 ? 16 : 8, x);
      l += b;
    }
    return l + "\n";
  };
  const auto e24 = [&](const std::string& name, std::vector<double> v) { return first_line(name, v, 24); };
  const auto e16 = [&](const std::string& name, std::vector<double> v) { return first_line(name, v, 16); };
  const auto expect_texts = [](const std::string& form) {
    SCOPED_TRACE(form);
    EXPECT_EQ(next().ierr, kPrecisionChanged);  // FORMAT24
    for (int k = 0; k < 2; ++k) {
      Got g = next();
      EXPECT_EQ(g.name, "TDNODE  ");
      ASSERT_GE(g.rec.size(), 5u);
      EXPECT_EQ(g.rec[1], 7.0f);
      EXPECT_EQ(g.rec[2], 108.0f);
      EXPECT_EQ(g.rec[3], 0.0f);
      g = next();
      EXPECT_EQ(g.name, "TEXT    ");
      EXPECT_EQ(g.rec.size(), 5u + 19u);
      ASSERT_GE(g.rec.size(), 5u);
      EXPECT_EQ(g.rec[3], 1.0f);
    }
    EXPECT_EQ(next().ierr, kEndOfFile);
  };
  dhs_test::Listing listing;
  rdir73() = RDIR73{};
  rfil73() = RFIL73{};
  read_from(listing, "wide.vif",
            "FORMAT24            2.00           24.16\n" + e24("TDNODE", {4, 7, 108, 0}) + name_line +
                e24("TEXT", {0, 0, 1, 72}) + text_line + e16("TDNODE", {4, 7, 108, 0}) + name_line +
                e16("TEXT", {0, 0, 1, 72}) + text_line + "IEND                0.00            0.00            0.00            0.00\n");
  expect_texts("formatted");
  platform::recio::close(32);

  open_unit(listing, 33, "wide.viu", true, true);
  const auto head = [](const std::string& name, std::vector<double> v, bool wide) {
    std::vector<std::byte> b(8);
    std::memcpy(b.data(), (name + std::string(8 - name.size(), ' ')).data(), 8);
    for (const double x : v) {
      const float y = static_cast<float>(x);
      const auto* p = wide ? reinterpret_cast<const std::byte*>(&x) : reinterpret_cast<const std::byte*>(&y);
      b.insert(b.end(), p, p + (wide ? 8 : 4));
    }
    return b;
  };
  const auto chars = [](const std::string& t) {
    std::vector<std::byte> b(t.size());
    std::memcpy(b.data(), t.data(), t.size());
    return b;
  };
  ASSERT_EQ(platform::recio::write_record(33, head("FORMAT24", {2, 24.16, 0, 0}, false)), 0);
  for (const bool wide : {true, false}) {
    ASSERT_EQ(platform::recio::write_record(33, head("TDNODE", {4, 7, 108, 0}, wide)), 0);
    ASSERT_EQ(platform::recio::write_record(33, chars("NODE0007")), 0);
    ASSERT_EQ(platform::recio::write_record(33, head("TEXT", {0, 0, 1, 72}, wide)), 0);
    ASSERT_EQ(platform::recio::write_record(33, chars(std::string(72, 't'))), 0);
  }
  ASSERT_EQ(platform::recio::write_record(33, head("IEND", {0, 0, 0, 0}, true)), 0);
  platform::recio::close(33);
  open_unit(listing, 33, "wide.viu", true, false);
  I4 in = 33, out = 0, ierr = 0;
  SRES73(in, "UNFORMATTED", out, "DEFAULT", 0, ierr);
  expect_texts("unformatted");
  platform::recio::close(33);
}

}  // namespace

namespace {

// At width 24 the first line of a record that follows a line group (read ahead, while the line group's end was
// sought) gives its 16 digits to the 8-byte get, as a first line read at once does; it once came rounded to
// a 4-byte real.
TEST(SequentialRoundTrip, AFirstLineReadAheadKeepsItsDigitsAtWidth24) {
  dhs_test::Listing listing;
  rdir73() = RDIR73{};
  rfil73() = RFIL73{};
  read_from(listing, "ahead.vif",
            "FORMAT24            2.00           24.16\n"
            "GELTH     1.0000000000000000E+00  1.2345678901234567E-01\n"
            "MYDATA    2.0000000000000000E+00  1.2345678901234567E-01\n"
            "IEND                0.00            0.00            0.00            0.00\n");
  std::string name(8, ' ');
  std::vector<double> rec(16);
  I4 nwr = 0, maxw = 16, ierr = 0;
  for (const char* want : {"GELTH   ", "MYDATA  "}) {
    GREC73_D(name, nwr, rec, maxw, ierr);
    EXPECT_EQ(name, want);
    EXPECT_EQ(rec[want[0] == 'G' ? 2 : 1], 1.2345678901234567e-01) << want;
  }
  platform::recio::close(32);
}

}  // namespace

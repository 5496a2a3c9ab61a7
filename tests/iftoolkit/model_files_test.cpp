// Model files: extensions and VIF/VIU names, opening FEM files with the form fall-back, reading FEM, VIF
// and "L" files into result sets, and damaged files refused with "Cannot read".
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "fem_files.hpp"
#include "iftoolkit/model_files.hpp"
#include "platform/recio.hpp"
#include "results_database.hpp"

namespace {

using namespace iftoolkit;
using iftoolkit_test::F;
using iftoolkit_test::fem;
using iftoolkit_test::FemRecord;
using iftoolkit_test::I4;
using iftoolkit_test::ResultsDatabase;

// True when at least one line contains the text as a substring; an empty listing gives false, so a
// negative check on it passes.
bool mentions(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

TEST(ModelFileNames, ExtensionsAndStems) {
  keldar_test::MessageListing listing;
  // The '#' fill shows any position the call leaves untouched: ".FEM" must come back with 16
  // blanks to fill the 20 characters.
  std::string ext(20, '#');
  VIFEXT("FEM", ext);
  EXPECT_EQ(ext, ".FEM" + std::string(16, ' '));
  VIFEXT("VINX", ext);
  EXPECT_EQ(ext, ".VIN" + std::string(16, ' '));
  std::string set = ".DAT";
  VIFEXT("SET-FEM", set);
  std::string back(6, '#');
  VIFEXT("FEMALE", back);  // the first three characters count
  EXPECT_EQ(back, ".DAT  ");
  // SET-FEM outlasts its call, as the FEMALE look-up has just shown, so .FEM is put back for the
  // later tests that open .FEM files.
  set = ".FEM";
  VIFEXT("SET-FEM", set);
  VIFEXT("ABC", ext);
  EXPECT_EQ(ext, std::string(20, ' '));
  EXPECT_TRUE(mentions(listing.take(), "VIFEXT called with unknown file type: ABC"));

  struct Case { I4 index, number; std::size_t field; std::string name; I4 status; };
  // Index 7 with number 3 gives R3H7 in 8 characters, the shorter H7 in 3, and status -1 in 1.
  // Names in rows with a non-zero status are not compared; those rows expect a blank field.
  const Case cases[] = {
      {1, 12, 8, "R12", 0}, {7, 3, 8, "R3H7", 0}, {7, 3, 3, "H7", 0}, {7, 3, 1, "", -1},
      {1, 123, 3, "R12", -1}, {0, 3, 8, "", -2}, {2, 0, 8, "", -3},
  };
  for (const Case& c : cases) {
    std::string name(c.field, '#');
    // 9 is no expected status, so a call that never sets ierr fails the check.
    I4 ierr = 9;
    VIFFNM(c.index, c.number, name, ierr);
    EXPECT_EQ(ierr, c.status) << c.index << " " << c.number;
    if (ierr == 0) EXPECT_EQ(name, c.name + std::string(c.field - c.name.size(), ' '));
    else EXPECT_EQ(name, std::string(c.field, ' '));
  }
}

// The 12 in IDENT is the type from which later tests expect T12.FEM and L12.FEM. The numbers come
// back through exact float comparison: 123456 and 100000.25 fit a float without rounding.
const std::vector<FemRecord> kSmall = {
    fem("IDENT", {1, 12, 0, 0}),
    fem("GNODE", {1, 1, 6, 123456}),
    fem("GNODE", {2, 2, 6, 123456}),
    fem("GCOORD", {1, 100000.25f, -5.5f, 1e-3f}),
};

TEST(ModelFileOpening, FormFallBackBothWays) {
  keldar_test::MessageListing listing;
  const std::string dir = listing.path() + "/";
  iftoolkit_test::write_text(dir + "F1.FEM", iftoolkit_test::formatted_fem(kSmall));
  iftoolkit_test::write_text(dir + "U1.FEM", iftoolkit_test::unformatted_fem(kSmall));
  iftoolkit_test::write_text(dir + "E1.FEM", "");
  // Formatted files whose first line ends in a ^Z, or holds NULs of padding for its last number: read as
  // formatted (their reading names the byte), where once they were taken for unformatted files and refused.
  const std::string text = iftoolkit_test::formatted_fem(kSmall);
  const std::size_t eol = text.find('\n');
  // The ^Z replaces the last character before the line end, so the line keeps its length.
  iftoolkit_test::write_text(dir + "Z1.FEM", text.substr(0, eol - 1) + "\x1A" + text.substr(eol));
  // 56 kept characters and 16 NULs put the line end at column 72.
  iftoolkit_test::write_text(dir + "N1.FEM", text.substr(0, 56) + std::string(16, '\0') + text.substr(eol));
  std::string garbage;
  // 37 is odd, so the bytes (11, 48, 85, ...) run through all 256 values before repeating, and are
  // the same on every run.
  for (int k = 0; k < 3000; ++k) garbage += char((k * 37 + 11) % 256);
  iftoolkit_test::write_text(dir + "G1.FEM", garbage);
  struct Case { const char* name; const char* asked; I4 msgsw; I4 status; const char* form; bool says; };
  // The two U rows asked as FORMATTED differ only in msgsw: the fall-back happens in both, but is
  // announced only with 1. The empty file gives -1 and leaves the form as asked.
  const Case cases[] = {
      {"F", "FORMATTED", 1, 0, "FORMATTED", false},
      {"U", "FORMATTED", 1, 0, "UNFORMATTED", true},
      {"U", "FORMATTED", 0, 0, "UNFORMATTED", false},
      {"F", "UNFORMATTED", 1, 0, "FORMATTED", true},
      {"E", "FORMATTED", 0, -1, "FORMATTED", false},
      {"Z", "FORMATTED", 1, 0, "FORMATTED", false},
      {"N", "FORMATTED", 1, 0, "FORMATTED", false},
  };
  for (const Case& c : cases) {
    // The form goes in as the one to try first and comes back as the one that worked, so it needs
    // room for the 11 characters of UNFORMATTED.
    std::string form = c.asked, full;
    form.resize(11, ' ');
    I4 ierr = 9;
    VIFOPF(dir, c.name, 1, form, 8, c.msgsw, full, ierr);
    EXPECT_EQ(ierr, c.status) << c.name << c.asked;
    EXPECT_EQ(form, c.form + std::string(11 - std::string(c.form).size(), ' ')) << c.name << c.asked;
    // The 6 is the length of a name such as "F1.FEM"; the path is blank-filled to 512 even when
    // the status is -1.
    EXPECT_EQ(full, dir + c.name + "1.FEM" + std::string(512 - dir.size() - 6, ' '));
    // Taking the lines empties the listing, so a message from one case cannot satisfy or spoil the
    // next.
    const std::vector<std::string> said = listing.take();
    EXPECT_EQ(mentions(said, "is not a " + std::string(c.asked) + " file."), c.says) << c.name << c.asked;
    if (c.says) {
      EXPECT_TRUE(mentions(said, "Trying"));
    }
    if (ierr == 0) {  // rewound: the first record is there to be read again
      std::string line;
      if (std::string(c.form) == "FORMATTED") {
        EXPECT_EQ(platform::recio::read_line(8, line), 0);
        EXPECT_EQ(line.substr(0, 5), "IDENT");
      }
    }
    // Unit 8 is used again by the next case, and must be closed before the is_open check after the
    // loop can mean anything.
    I4 ios = 0;
    runenv::CLOSFM(8, ios);
  }
  std::string form = "FORMATTED  ", full;
  I4 ierr = 0;
  VIFOPF(dir, "G", 1, form, 8, 0, full, ierr);
  EXPECT_GT(ierr, 0);
  EXPECT_FALSE(platform::recio::is_open(8));  // not kept open when neither form reads it
  VIFOPF(dir, "NONE", 0, form, 8, 0, full, ierr);
  EXPECT_EQ(ierr, platform::recio::IOS_FILE_NOT_FOUND);
}

TEST(ModelFileReading, FemFileIntoTheFirstSet) {
  ResultsDatabase db;
  const std::string dir = db.listing.path() + "/";
  iftoolkit_test::write_text(dir + "model.FEM", iftoolkit_test::formatted_fem(kSmall));
  I4 ierr = 9;
  // With a name and number 0 the file is model.FEM. This call passes 1 before ierr, where the
  // other VIFREH calls pass 0, and is the one expected to log "Reading".
  VIFREH(dir, "model", 0, "FEM", "NONE", 3, 8, 1, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_TRUE(mentions(db.listing.take(), "Reading " + dir + "model.FEM"));
  ASSERT_EQ(ResultsDatabase::select(1), 0);
  // The leading 5 counts itself and the four values. A record that cannot be read comes back
  // empty, so it fails here too.
  EXPECT_EQ(ResultsDatabase::get("GNODE", 2), (F{5, 2, 2, 6, 123456}));
  EXPECT_EQ(ResultsDatabase::get("GCOORD", 1), (F{5, 1, 100000.25f, -5.5f, 1e-3f}));
  EXPECT_FALSE(platform::recio::is_open(8));
}

TEST(ModelFileReading, UnformattedFemAndItsLFile) {
  ResultsDatabase db;
  const std::string dir = db.listing.path() + "/";
  iftoolkit_test::write_text(dir + "T12.FEM", iftoolkit_test::unformatted_fem(kSmall));
  iftoolkit_test::write_text(dir + "L12.FEM", iftoolkit_test::formatted_fem({fem("GNODE", {3, 3, 6, 111})}));
  I4 ierr = 9;
  // An empty name with number 12 leads to T12.FEM and then L12.FEM. FORMATTED is asked although
  // T12 is unformatted, so the fall-back must work here as well, while L12 is formatted.
  VIFREH(dir, "", 12, "FEM", "FORMATTED", 3, 8, 0, ierr);
  ASSERT_EQ(ierr, 0);
  ASSERT_EQ(ResultsDatabase::select(1), 0);
  EXPECT_EQ(ResultsDatabase::get("GNODE", 1), (F{5, 1, 1, 6, 123456}));
  EXPECT_EQ(ResultsDatabase::get("GNODE", 3), (F{5, 3, 3, 6, 111}));  // from the L file
  // An L file that is missing: status 1 and "Cannot read". Without HIERARCH records the type is the
  // top's, from its IDENT record.
  std::remove((dir + "L12.FEM").c_str());
  db.listing.take();
  VIFRDL(dir, 2, "FORMATTED", 3, 8, 0, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_TRUE(mentions(db.listing.take(), "Cannot read " + dir + "L12.FEM"));
}

TEST(ModelFileReading, TypeOfTheTopFromIdent) {
  ResultsDatabase db;
  const std::string dir = db.listing.path() + "/";
  ResultsDatabase::put("IDENT", F{5, 1, 12, 0, 0});
  // Closing stores the IDENT record as set 1, where VIFRET can find type 12 although it is given
  // type 0.
  ResultsDatabase::close_set(1);
  iftoolkit_test::write_text(dir + "T12.FEM", iftoolkit_test::formatted_fem(kSmall));
  I4 ierr = 9;
  VIFRET(dir, 1, 0, "FEM", 3, 8, 0, ierr);
  ASSERT_EQ(ierr, 0);
  ASSERT_EQ(ResultsDatabase::select(1), 0);
  EXPECT_EQ(ResultsDatabase::get("GNODE", 2), (F{5, 2, 2, 6, 123456}));
  // Another index without a HIERARCH record keeps the given type (0): file "T.FEM", not there.
  VIFRET(dir, 4, 0, "FEM", 3, 8, 0, ierr);
  EXPECT_EQ(ierr, -1);
}

TEST(ModelFileReading, VifFileByNumber) {
  ResultsDatabase db;
  const std::string dir = db.listing.path() + "/";
  iftoolkit_test::write_text(dir + "R5.VIF", iftoolkit_test::formatted_fem(kSmall));
  I4 ierr = 9;
  // For VIF, an empty name and number 5 lead to R5.VIF, with R in front where FEM has T.
  VIFREH(dir, "", 5, "VIF", "NONE", 3, 8, 0, ierr);
  ASSERT_EQ(ierr, 0);
  ASSERT_EQ(ResultsDatabase::select(1), 0);
  EXPECT_EQ(ResultsDatabase::get("GNODE", 1), (F{5, 1, 1, 6, 123456}));
  VIFREH(dir, "", 5, "XYZ", "NONE", 3, 8, 0, ierr);
  EXPECT_EQ(ierr, -1);
  EXPECT_TRUE(mentions(db.listing.take(), "VIFREH called with illegal FILTYP: XYZ. It must be FEM, VIF or VIU."));
}

TEST(ModelFileReading, DamagedFilesAreRefused) {
  std::string garbage;
  for (int k = 0; k < 5000; ++k) garbage += char((k * 131 + 7) % 256);
  std::string text = iftoolkit_test::formatted_fem(kSmall);
  const struct { const char* label; std::string content; } files[] = {
      {"empty", ""},
      {"garbage", garbage},
      {"cut", iftoolkit_test::formatted_fem(kSmall, false)},  // no IEND: the file stops
      {"cut inside a record", text.substr(0, text.size() / 2)},
      {"text", "This is not an interface file.\nNor is this line.\n"},
  };
  for (const auto& f : files) {
    // A new database for each file keeps records and messages of one damaged file out of the next
    // check.
    ResultsDatabase db;
    const std::string dir = db.listing.path() + "/";
    iftoolkit_test::write_text(dir + "bad.FEM", f.content);
    I4 ierr = 9;
    VIFREH(dir, "bad", 0, "FEM", "NONE", 3, 8, 0, ierr);
    EXPECT_EQ(ierr, -1) << f.label;
    EXPECT_TRUE(mentions(db.listing.take(), "Cannot read " + dir + "bad.FEM")) << f.label;
    // A refused file must also release unit 8, which the next pass opens again.
    EXPECT_FALSE(platform::recio::is_open(8)) << f.label;
  }
}

// The data base cannot grow (a file size limit stands in for a full disk): the message names the copy
// that could not be written, not the model file, which reads well.
TEST(ModelFileReading, ACopyThatCannotBeWrittenIsNotReportedAsUnreadable) {
  ResultsDatabase db;
  const std::string dir = db.listing.path() + "/";
  std::vector<FemRecord> records{fem("IDENT", {1, 1, 0, 0})};
  // 20000 records of five 4-byte values make 400,000 bytes, well over the limit of 262,144 set
  // below.
  for (int n = 1; n <= 20000; ++n) records.push_back(fem("GNODE", {float(n), float(n), 6, 123456}));
  // The model file is written before the limit is set, so that only the copy can run into it.
  iftoolkit_test::write_text(dir + "big.FEM", iftoolkit_test::formatted_fem(records));
  // By default SIGXFSZ ends the process; once ignored, the write past the limit fails with an
  // error that the code can report.
  std::signal(SIGXFSZ, SIG_IGN);
  // The hard limit is lowered too, and an unprivileged process cannot raise it again, so whatever
  // runs later in this process keeps the 256 KiB limit.
  const rlimit limit{256 * 1024, 256 * 1024};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  I4 ierr = 9;
  VIFREH(dir, "big", 0, "FEM", "NONE", 3, 8, 0, ierr);
  // Kept in a variable because both message checks need the same lines and a second take would not
  // return them.
  const std::vector<std::string> lines = db.listing.take();
  EXPECT_EQ(ierr, -1);
  EXPECT_TRUE(mentions(lines, "Cannot write the scratch copy of " + dir + "big.FEM"));
  EXPECT_FALSE(mentions(lines, "Cannot read " + dir + "big.FEM"));
}

}  // namespace

// The start-up in one process: the toolkit, the data handling system and the work database with the
// application's tables found by name; the DATE record of a new file; the clean-up deleting the database.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "ds/ds.hpp"
#include "ifrecords/ifrecords.hpp"
#include "runenv/message_listing.hpp"
#include "app/app_main.hpp"
#include "setup/start_up.hpp"
#include "setup/steps.hpp"

namespace {

TEST(StartUp, WorkDatabaseWithTheApplicationTablesThenCleanUp) {
  keldar_test::MessageListing listing;
  std::int32_t ds = -1, dir = -1, glob = -1, sub = -1, fem = -1, inp = -1, ierr = 9;
  setup::KDINIT(ds, dir, glob, sub, fem, inp, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ((std::array<std::int32_t, 6>{ds, dir, glob, sub, fem, inp}), (std::array<std::int32_t, 6>{9, 1, 1, 2, 7, 22}));
  EXPECT_TRUE(std::filesystem::exists("KELDAR.MOD"));
  // Every field is found by name; the kind looked up is the dynamic kind (-1 for an ordinary field).
  struct Want { const char* name; std::int32_t kind; };
  std::int32_t lgc = 0;
  for (const Want& w : {Want{"LGC.NOD", -1}, Want{"LGW.NWE", -1}, Want{"SUP.TEXT", -1}, Want{"ELE.TAG", -1},
                        Want{"RES.NAME", -1}, Want{"RES.CFC", 118}, Want{"RES.CNM", 128}}) {
    std::int32_t tab = 0, fld = 0, kind = 0, s = 0;
    ds::DEGID(w.name, tab, fld, kind, s);
    EXPECT_EQ(s, 0) << w.name;
    EXPECT_EQ(kind, w.kind) << w.name;
    EXPECT_GT(fld, 0) << w.name;
    if (std::string(w.name) == "LGC.NOD") {
      std::int32_t f = 0, k = 0;
      ds::DEGID("LGC", lgc, f, k, s);
      EXPECT_EQ(tab, lgc);
    }
  }

  // A DATE record on a new results file: four report-header lines naming the program.
  std::string status = "NEW     ";
  ifrecords::OPEN73(2, "", "scratch", ".VIN", status);
  ASSERT_NE(status.substr(0, 5), "ERROR");
  setup::DATINF(ierr);
  ASSERT_EQ(ierr, 0);
  std::int32_t in = 2, out = 0;
  ifrecords::SRES73(in, "TREMAL", out, "DEFAULT", 0, ierr);
  std::string tname(8, ' ');
  std::vector<std::string> lines(6, std::string(72, ' '));
  std::int32_t nt = 0, nline = 0;
  const std::array<std::int32_t, 3> ref{1, 0, 0};
  ifrecords::GTXT73("DATE", ref, 0, tname, nt, 6, lines, nline, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(nline, 4);
  EXPECT_NE(lines[1].find("KELDAR"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("3.3-01"), std::string::npos) << lines[1];

  listing.take();
  app::KDCLUP(ds);
  EXPECT_FALSE(std::filesystem::exists("KELDAR.MOD"));
  EXPECT_FALSE(std::filesystem::exists("scratch.VIN") && ifrecords::rfil73().slot[0].unit == 2);
  for (const std::string& l : listing.take()) EXPECT_EQ(l.find("Error"), std::string::npos) << l;
}

}  // namespace

// A results file that cannot be closed (a table whose scratch array is not the toolkit's) gives the clean-up's
// error box with the close's status and the walk back, never a box with status 0.
TEST(StartUp, CleanUpReportsAFailedClose) {
  keldar_test::MessageListing listing;
  std::int32_t ds = -1, dir = -1, glob = -1, sub = -1, fem = -1, inp = -1, ierr = 9;
  setup::KDINIT(ds, dir, glob, sub, fem, inp, ierr);
  ASSERT_EQ(ierr, 0);
  for (std::int32_t file : {1, 2}) {
    std::string status = "NEW     ";
    ifrecords::OPEN73(file, "", "file" + std::to_string(file), ".VIN", status);
    ASSERT_NE(status.substr(0, 5), "ERROR");
    std::int32_t in = file, out = file;
    ifrecords::SRES73(in, "TREMAL", out, "TREMAL", 0, ierr);
    setup::DATINF(ierr);
    ASSERT_EQ(ierr, 0);
  }
  // File 2 is current: its DATE group's table claims a scratch array nobody handed out.
  ifrecords::RDIR73& d = ifrecords::rdir73();
  ASSERT_GE(d.NGROUP, 1);
  d.at(1, ifrecords::NWALL) = -1;
  d.at(1, ifrecords::IATAB) = 99999;
  listing.take();
  app::KDCLUP(0);
  const std::vector<std::string> lines = listing.take();
  bool box = false, status_line = false;
  for (const std::string& l : lines) {
    box = box || l.find("NOT POSSIBLE TO CLOSE GLOBAL RESULT 'VIN' FILE") != std::string::npos;
    status_line = status_line || l.find("IERR =   -7311") != std::string::npos || l.find("IERR = -7311") != std::string::npos;
  }
  EXPECT_TRUE(box);
  EXPECT_TRUE(status_line);
  for (const std::string& l : lines) EXPECT_EQ(l.find("STATUS FLAG =        0"), std::string::npos) << l;
}

// vif2vin's failures: exit code 1 with the reason on standard error, an existing output left alone when an
// input cannot be read, and no incomplete output left behind when the copy fails after the output was made
// (a failed write named by its cause, an older output by where it went).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/test_support.hpp"
#include "e2e/programs.hpp"

using keldar_test::read_file;
using keldar_test::run_command;
using keldar_test::TempDir;
using keldar_test::write_file;

namespace {

using e2e::kConverter;
const std::string kEnd = "IEND                0.00            0.00            0.00            0.00\n";

}  // namespace

TEST(Vif2vin, FailsWithTheReasonAndLeavesNoIncompleteOutput) {
  struct Case { const char* id; const char* args; const char* want_err; };
  const Case cases[] = {
      // Inputs are checked before the output is touched: the older OUT.VIN stays as it was, no backup.
      {"missing-input", "missing.VIF OUT.VIN", "vif2vin: cannot read missing.VIF: No such file or directory\n"},
      {"missing-second-input", "good.VIF OUT.VIN 1 missing.VIF 2",
       "vif2vin: cannot read missing.VIF: No such file or directory\n"},
      {"input-is-a-folder", "sub OUT.VIN", "vif2vin: cannot read sub: it is a folder\n"},
      // The copy fails once the output exists: the output this run made is removed.
      {"reference-0-record", "bad.VIF NEW.VIN",
       "vif2vin: the copy of bad.VIF failed: GNODE at line 1: its reference value (word 3) is 0, below 1; NEW.VIN "
       "removed\n"},
      // A table that the references ask for with more entries than the input could fill: the record and line.
      {"table-beyond-the-input", "big.VIF NEW.VIN",
       "vif2vin: the copy of big.VIF failed: GNODE at line 2: more table entries than the input file can hold (at "
       "most 33554432); NEW.VIN removed\n"},
      {"formatted-read-as-unformatted", "-u good.VIF NEW.VIN",
       "vif2vin: the copy of good.VIF failed with status -7327; NEW.VIN removed\n"},
      // A damaged file is named by its own lines, also when it comes after another.
      {"line-without-a-name", "good.VIF NEW.VIN 1 lines.VIF 2",
       "vif2vin: the copy of lines.VIF failed: Line 3 has no record name where a record begins (after RDRESREF "
       "at line 1); NEW.VIN removed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TempDir dir;
    write_file("OUT.VIN", "an older results file\n");
    write_file("good.VIF", "GNODE     1.00000000E+00  1.00000000E+00  6.00000000E+00  1.23456000E+05\n" + kEnd);
    // GNODE names its node by word 3: an internal node number 0 is refused.
    write_file("bad.VIF", "GNODE     1.00000000E+00  0.00000000E+00  6.00000000E+00  1.23456000E+05\n" + kEnd);
    // A counted record of 6 words and a line more.
    write_file("lines.VIF", "RDRESREF  6.00000000E+00  1.00000000E+00  1.00000000E+00  1.00000000E+00\n"
                            "          0.00000000E+00  0.00000000E+00\n"
                            "          1.00000000E+00\n" + kEnd);
    // GNODE's internal node 10^8 asks for a table of 10^8 entries.
    write_file("big.VIF", "GNODE     1.00000000E+00  1.00000000E+00  6.00000000E+00  1.23456000E+05\n"
                          "GNODE     2.00000000E+00  1.00000000E+08  6.00000000E+00  1.23456000E+05\n" + kEnd);
    std::filesystem::create_directory("sub");
    const auto r = run_command(kConverter + " " + c.args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, c.want_err);
    EXPECT_EQ(read_file("OUT.VIN"), "an older results file\n");
    EXPECT_FALSE(std::filesystem::exists("OUT.VIN.bak"));
    EXPECT_FALSE(std::filesystem::exists("NEW.VIN"));
  }
}

// The results file cannot be written whole (a file size limit of 512 KB, as a full disk ends it, where its 30,000
// GCOORD records take 960 KB): the line names the cause as the system words it and where the older output went;
// the new output is removed.
TEST(Vif2vin, AFailedWriteIsNamedByItsCauseAndTheOlderOutputByWhereItWent) {
  TempDir dir;
  write_file("OUT.VIN", "an older results file\n");
  std::string vif;
  char line[80];
  for (int n = 1; n <= 30000; ++n) {
    std::snprintf(line, sizeof line, "GCOORD  %16.8E%16.8E%16.8E%16.8E\n", double(n), 0.5 * n, 1.0, 2.0);
    vif += line;
  }
  write_file("BIG.VIF", vif + kEnd);
  const auto r = keldar_test::run_command_with_file_limit(kConverter + " BIG.VIF OUT.VIN", 512 * 1024);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, std::string("vif2vin: the result set could not be closed, status -7315 (a write failed: ") +
                       std::strerror(EFBIG) + "); OUT.VIN removed, the older OUT.VIN is OUT.VIN.bak\n");
  EXPECT_FALSE(std::filesystem::exists("OUT.VIN"));
  EXPECT_EQ(read_file("OUT.VIN.bak"), "an older results file\n");
}

// The data handling system cannot write its scratch files at the start (a file size limit below their first block,
// as a full disk ends it), or TMPDIR names no folder: the line names the cause, the folder they go into and what to
// do, where once it said only that the system could not be started; the older output is left alone.
TEST(Vif2vin, ScratchFilesThatCannotBeWrittenAreNamedByTheirCauseAndFolder) {
  TempDir dir;
  write_file("OUT.VIN", "an older results file\n");
  write_file("R1.VIF", "GNODE     1.00000000E+00  1.00000000E+00  6.00000000E+00  1.23456000E+05\n" + kEnd);
  std::filesystem::create_directory("scratch");
  const std::string here = std::filesystem::current_path().string();
  const auto full = keldar_test::run_command_with_file_limit("TMPDIR=" + here + "/scratch " + kConverter + " R1.VIF OUT.VIN", 6144);
  const auto missing = run_command("TMPDIR=" + here + "/missing " + kConverter + " R1.VIF OUT.VIN");
  const std::string head = "vif2vin: the data handling system could not be started";
  EXPECT_EQ(full.err, head + " (a write failed: " + std::strerror(EFBIG) + "): its scratch files go into " + here +
                          "/scratch (TMPDIR); make room there or set TMPDIR to a folder with room\n");
  EXPECT_EQ(missing.err, head + ": its scratch files go into " + here +
                             "/missing (TMPDIR), which is no folder; set TMPDIR to a folder where they can be written\n");
  for (const auto& r : {full, missing}) EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(read_file("OUT.VIN"), "an older results file\n");
  EXPECT_FALSE(std::filesystem::exists("OUT.VIN.bak"));
}

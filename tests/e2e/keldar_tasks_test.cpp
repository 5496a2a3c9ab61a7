// Runs of the built keldar that reach the start-up of the work database and the task drivers: a database
// that cannot be created, a DISPLAS run whose sub-model file is missing and a FORCES run without its results
// file, from small input files: the walk-back lines of each failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "e2e/programs.hpp"

using keldar_test::read_lines;
using keldar_test::run_command;
using keldar_test::TempDir;
using keldar_test::write_file;

namespace {

using e2e::kExe;

/// The listing lines after the banner (which ends at line 32).
std::vector<std::string> after_banner() {
  const std::vector<std::string> lines = read_lines("KELDAR.MLG");
  return lines.size() > 32 ? std::vector<std::string>(lines.begin() + 32, lines.end()) : std::vector<std::string>{};
}

std::size_t find(const std::vector<std::string>& lines, const std::string& line, std::size_t from = 0) {
  const auto it = std::find(lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())), lines.end(), line);
  return static_cast<std::size_t>(it - lines.begin());
}

void expect_end(const std::vector<std::string>& lines) {
  ASSERT_GE(lines.size(), 9u);
  const std::vector<std::string> tail(lines.end() - 9, lines.end());
  EXPECT_EQ(tail[1], "       TOTAL TIME CONSUMED IN KELDAR:");
  EXPECT_EQ(tail[6], "       | Finished KELDAR - Sub-Process                 |");
}

}  // namespace

TEST(KeldarTasks, DatabaseThatCannotBeCreated) {
  TempDir dir;
  std::filesystem::create_directory("KELDAR.MOD");  // not a file: it is neither moved aside nor opened
  write_file("KELDAR.INP", "");
  const auto r = run_command(kExe);
  EXPECT_EQ(r.exit_code, 0);
  const std::vector<std::string> lines = after_banner();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[3], "    ** Error occured during initialisation           :");
  EXPECT_EQ(lines[4].rfind("    ** Routine KDINIT        , call to DSDBFO        , IERR =", 0), 0u) << lines[4];
  EXPECT_EQ(lines[5], "");  // the time report follows at once: no input read, no driver
  expect_end(lines);
  EXPECT_TRUE(std::filesystem::is_directory("KELDAR.MOD"));
}

TEST(KeldarTasks, DisplasRunWithoutItsSubModelFile) {
  TempDir dir;
  write_file("KELDAR.INP", "% a DISPLAS run\nKDTASKSW 1 1\nKDSUBNAM 1 my model\nKDCOOTOL 1 0.25\n");
  const auto r = run_command(kExe);
  EXPECT_EQ(r.exit_code, 0);
  const std::vector<std::string> lines = after_banner();
  const std::size_t box = find(lines, "       | Sub-Modelling Limitat. & Analysis Control Data|");
  ASSERT_LT(box, lines.size());
  EXPECT_LT(find(lines, "       - Local Top Superelement.: my model.FEM", box), lines.size());
  EXPECT_LT(find(lines, "       - Coordinate matching tolerance            : 2.50000E-01", box), lines.size());
  const std::size_t reading = find(lines, "       | Reading Submodel Data                         |", box);
  ASSERT_LT(reading, lines.size());
  const std::vector<std::string> walk_back = {
      "    **     29:FILE NOT FOUND",
      "       Cannot read my model.FEM",
      "       ERROR FROM TRANSFERRING SUPERELEMENT 0",
      "    ** Error occured during submodel file reading    :",
      "    ** Routine KDINP         , call to VIFHIR        , IERR =      -1",
      "    ** Error occured during submodelling             :",
      "    ** Routine KELDAR        , call to KDINP         , IERR =      -1",
  };
  ASSERT_GE(lines.size(), reading + 3 + walk_back.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(reading + 3),
                                     lines.begin() + static_cast<std::ptrdiff_t>(reading + 3 + walk_back.size())),
            walk_back);
  expect_end(lines);
  EXPECT_TRUE(std::filesystem::exists("KELDAR.MOD"));  // a failed run keeps the work database
}

TEST(KeldarTasks, ForcesRunWarnsOfMissingBoundaryConditionsAndItsResultsFile) {
  TempDir dir;
  write_file("KELDAR.INP", "KDTASKSW 1 2\n");
  const auto r = run_command(kExe);
  EXPECT_EQ(r.exit_code, 0);
  const std::vector<std::string> lines = after_banner();
  const std::size_t warning = find(lines, "       +-------- Warning: KELDAR - Task Boundary Forces --------+");
  ASSERT_LT(warning, lines.size());
  ASSERT_GE(warning, 3u);
  EXPECT_EQ(lines[warning - 1], "");
  EXPECT_EQ(lines[warning + 3], "       +--------- Stiffness matrix may become singular! --------+");
  const std::size_t box = find(lines, "       | Creating Scratch-version of Existing VIN-file |", warning);
  ASSERT_LT(box, lines.size());
  // No results file R1.VIN here: the scratch copy is made, the results file cannot be opened.
  const std::size_t report = find(lines, "    ** Routine KDCSIN        , call to OPEN73        , IERR =      -2", box);
  ASSERT_LT(report, lines.size());
  EXPECT_EQ(lines[report + 1], "    ** Error occured during BF-submodelling          :");
  EXPECT_EQ(lines[report + 2], "    ** Routine KELDBF        , call to KDCSIN        , IERR =      -1");
  expect_end(lines);
}

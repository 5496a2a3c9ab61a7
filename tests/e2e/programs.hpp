// tests/e2e/programs.hpp: where the end-to-end tests find the built programs and the example's input files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/test_support.hpp"

namespace e2e {

inline const std::string kExe = KELDAR_EXE;
inline const std::string kConverter = (std::filesystem::path(KELDAR_EXE).parent_path() / "vif2vin").string();
inline const std::filesystem::path kInput =
    std::filesystem::path(KELDAR_TEST_DATA).parent_path().parent_path() / "examples" / "input";

/// vif2vin run on the example's RESULTS.VIF in the current directory: its line on standard error is CONVERTER
/// (empty: it succeeds, else it fails and leaves no RESULTS.VIN). Whether it converted.
inline bool converted_as(const std::string& results, const std::string& converter) {
  const auto converted = keldar_test::run_command(kConverter + " " + results + ".VIF " + results + ".VIN");
  EXPECT_EQ(converted.err, converter);
  EXPECT_EQ(converted.exit_code, converter.empty() ? 0 : 1);
  if (converter.empty()) return true;
  EXPECT_FALSE(std::filesystem::exists(results + ".VIN"));
  return false;
}

/// keldar run in the current directory on a model it stops on: the listing holds STOP, and the run writes no
/// new sub-model file (FORCES: no T1.FEM; DISPLAS: T1.FEM as it was, no backup of it).
inline void expect_stopped_writing_nothing(bool forces, const std::string& stop) {
  const std::string model = forces ? "" : keldar_test::read_file("T1.FEM");
  EXPECT_EQ(keldar_test::run_command(kExe).exit_code, 0);  // a failed task: the listing tells
  const std::string listing = keldar_test::read_file("KELDAR.MLG");
  EXPECT_NE(listing.find(stop), std::string::npos) << listing;
  if (forces) {
    EXPECT_FALSE(std::filesystem::exists("T1.FEM"));
  } else {
    EXPECT_EQ(keldar_test::read_file("T1.FEM"), model);
    EXPECT_FALSE(std::filesystem::exists("T1.FEM.bak"));
  }
}

}  // namespace e2e

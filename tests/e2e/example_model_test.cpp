// The example's models run through the built programs: the global interface file made a results file by
// vif2vin, then keldar loading the sub-model and the global model, listing them and matching the coupling
// nodes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/test_support.hpp"

using keldar_test::read_lines;
using keldar_test::run_command;
using keldar_test::TempDir;

namespace {

const std::string kExe = KELDAR_EXE;
const std::string kConverter = (std::filesystem::path(KELDAR_EXE).parent_path() / "vif2vin").string();
const std::filesystem::path kInput = std::filesystem::path(KELDAR_TEST_DATA).parent_path().parent_path() / "examples" / "input";

std::size_t find(const std::vector<std::string>& lines, const std::string& line, std::size_t from = 0) {
  for (std::size_t k = from; k < lines.size(); ++k)
    if (lines[k] == line) return k;
  return lines.size();
}

}  // namespace

TEST(ExampleModel, LoadsListsAndMatchesBothModels) {
  TempDir dir;
  for (const char* f : {"KELDAR.INP", "T1.FEM", "R1.VIF"}) std::filesystem::copy_file(kInput / f, f);
  const auto converted = run_command(kConverter + " R1.VIF R1.VIN");
  ASSERT_EQ(converted.exit_code, 0) << converted.err << converted.out;
  ASSERT_TRUE(std::filesystem::exists("R1.VIN"));
  const auto r = run_command(kExe);
  EXPECT_EQ(r.exit_code, 0);
  const std::vector<std::string> lines = read_lines("KELDAR.MLG");
  const std::string separator = " " + std::string(75, '-');
  const std::string row = "    1 !    1 !     1 !    1 ! +" + std::string(49, ' ');
  const std::size_t local = find(lines, "       | Print of Local Model Superelement Table       |");
  ASSERT_LT(local, lines.size());
  EXPECT_EQ(lines[local + 7], row);
  EXPECT_EQ(lines[local + 8], separator);
  EXPECT_LT(find(lines, "       Number of coupling-nodes .................:     26", local), lines.size());
  const std::size_t global = find(lines, "       | Reading Global Model Data                     |", local);
  ASSERT_LT(global, lines.size());
  EXPECT_EQ(lines[global + 3], "       Reading superelement hierarchy");
  EXPECT_EQ(lines[global + 4], "       Reading element definitions");
  EXPECT_EQ(lines[global + 5], "       Transferred    3 resultcase(s)");
  const std::size_t modified = find(lines, "       | Print of Modif. Global Model Superelem. Table |", global);
  ASSERT_LT(modified, lines.size());
  EXPECT_EQ(lines[modified + 7], row);
  // Every coupling node lies in the global block: on its nodes, faces or inside its elements.
  EXPECT_LT(find(lines, "       Number of matching coupling-nodes ........:     26", modified), lines.size());
  EXPECT_LT(find(lines, "       Number of non-matching coupling-nodes ....:      0", modified), lines.size());
}

TEST(ExampleModel, ConverterRefusesWhatItCannotRead) {
  TempDir dir;
  auto r = run_command(kConverter + " missing.VIF out.VIN");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("cannot read missing.VIF"), std::string::npos) << r.err;
  r = run_command(kConverter);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("usage"), std::string::npos) << r.err;
}

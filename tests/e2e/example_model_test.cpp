// The example's models run through the built programs: the global interface file made a results file by
// vif2vin, then keldar loading the sub-model and the global model, listing them and matching the coupling
// nodes.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "e2e/programs.hpp"
#include "fem_records.hpp"

using keldar_test::read_lines;
using e2e_test::records;
using keldar_test::run_command;
using keldar_test::TempDir;

namespace {

using e2e::kExe;
using e2e::kConverter;
using e2e::kInput;

std::size_t find(const std::vector<std::string>& lines, const std::string& line, std::size_t from = 0) {
  for (std::size_t k = from; k < lines.size(); ++k)
    if (lines[k] == line) return k;
  return lines.size();
}

/// The example run with the R1.VIF in the folder, which stops at a displacement record: the one report's
/// node and case lines and KDCDIS's status line. KDGDIS passes the failure on, and the sub-model file stays
/// as it was, with no backup.
std::array<std::string, 3> displacement_stop() {
  EXPECT_EQ(run_command(kConverter + " R1.VIF R1.VIN").exit_code, 0);
  const std::string original = keldar_test::read_file("T1.FEM");
  EXPECT_EQ(run_command(kExe).exit_code, 0);
  const std::vector<std::string> lines = read_lines("KELDAR.MLG");
  EXPECT_EQ(keldar_test::read_file("T1.FEM"), original);
  EXPECT_FALSE(std::filesystem::exists("T1.FEM.bak"));
  const std::size_t at = find(lines, "    ** ERROR: Could not find nodal displacements");
  if (at + 7 >= lines.size()) {
    ADD_FAILURE() << "no displacement report";
    return {};
  }
  // The global superelement whose records were read, as the listing's tables name it.
  EXPECT_EQ(lines[at + 3], "       Global superelement: type      1, index      1, file ref.      1");
  EXPECT_EQ(lines[at + 7], "    ** Routine KDGDIS        , call to KDCDIS        , IERR =      -1");
  EXPECT_EQ(find(lines, "    ** ERROR: Could not find nodal displacements", at + 1), lines.size());
  return {lines[at + 1], lines[at + 2], lines[at + 5]};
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

// The example's displacement fields (examples/make_models.py): u = c + G (x - x0), rotations constant;
// case 3 is 1.5 x case 1 - 0.5 x case 2.
std::array<double, 3> field(int c, const std::array<double, 3>& x) {
  const double d[3] = {x[0] - 100000.0, x[1] - 50000.0, x[2]};
  if (c == 3) {
    const auto a = field(1, x), b = field(2, x);
    return {1.5 * a[0] - 0.5 * b[0], 1.5 * a[1] - 0.5 * b[1], 1.5 * a[2] - 0.5 * b[2]};
  }
  if (c == 1) return {1e-3 + 2e-5 * d[0], -5e-4 + 3e-6 * d[0] + 1e-5 * d[1], 2e-4 + 4e-6 * d[2]};
  return {-2e-3 + 5e-6 * d[1], 1e-3 - 2e-5 * d[2], 1e-5 * d[0]};
}

namespace {

/// The new T1.FEM holds, for every case and coupling node of the example, one BNDISPL record with the
/// case's field at the node; the example's case of load case L is CASE_OF[L - 1].
void expect_example_field(const std::array<int, 3>& case_of = {1, 2, 3}) {
  std::map<int, std::array<double, 3>> coordinates;
  std::map<std::pair<int, int>, int> seen;
  int written = 0;
  for (const auto& [name, w] : records("T1.FEM")) {
    if (name == "GCOORD") coordinates[int(w[0])] = {w[1], w[2], w[3]};
    if (name != "BNDISPL") continue;
    ++written;
    ASSERT_EQ(w.size(), 12u);  // words 2 .. 13 (word 1 is not written)
    const int load_case = int(w[0]), node = int(w[4]);
    ++seen[{load_case, node}];
    ASSERT_EQ(int(w[5]), 6);
    ASSERT_TRUE(load_case >= 1 && load_case <= 3) << load_case;
    const auto want = field(case_of[static_cast<std::size_t>(load_case - 1)], coordinates.at(node));
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(w[6 + static_cast<std::size_t>(j)], want[static_cast<std::size_t>(j)], 1e-9) << load_case << " " << node << " " << j;
    for (int j = 3; j < 6; ++j) EXPECT_EQ(w[6 + static_cast<std::size_t>(j)], 0.0);  // solids carry no rotations
  }
  EXPECT_EQ(written, 3 * 26);
  for (const auto& [key, count] : seen) EXPECT_EQ(count, 1) << key.first << " " << key.second;
}

}  // namespace

TEST(ExampleModel, DisplacementsOfEveryCaseAtEveryCouplingNode) {
  TempDir dir;
  for (const char* f : {"KELDAR.INP", "T1.FEM", "R1.VIF"}) std::filesystem::copy_file(kInput / f, f);
  ASSERT_EQ(run_command(kConverter + " R1.VIF R1.VIN").exit_code, 0);
  const std::string original = keldar_test::read_file("T1.FEM");
  const auto r = run_command(kExe);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(std::filesystem::exists("KELDAR.MOD"));
  EXPECT_EQ(keldar_test::read_file("T1.FEM.bak"), original);
  expect_example_field();
  const std::vector<std::string> lines = read_lines("KELDAR.MLG");
  EXPECT_LT(find(lines, "         - None -"), lines.size());  // no node without a match
}

// The axes flag of node displacements (RVNODDIS word 5) is 1 for values in the node's own axes; any other
// value, here 2 on the odd nodes and -1 on the even ones (a combination takes one flag of a node's basic
// cases), gives them in the global axes: every node gets the field as with 0. The task once stopped on
// such a flag.
TEST(ExampleModel, AnAxesFlagOtherThanOneTakesTheValuesInTheGlobalAxes) {
  TempDir dir;
  for (const char* f : {"KELDAR.INP", "T1.FEM", "R1.VIF"}) std::filesystem::copy_file(kInput / f, f);
  std::vector<std::string> lines = read_lines("R1.VIF");
  int flagged = 0;
  for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
    if (!lines[k].starts_with("RVNODDIS") || std::stod(lines[k].substr(8, 16)) < 0) continue;
    const int node = int(std::stod(lines[k].substr(40, 16)));
    lines[k + 1].replace(8, 16, node % 2 == 1 ? "  2.00000000E+00" : " -1.00000000E+00");  // word 5
    ++flagged;
  }
  ASSERT_EQ(flagged, 54);
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  keldar_test::write_file("R1.VIF", text);
  ASSERT_EQ(run_command(kConverter + " R1.VIF R1.VIN").exit_code, 0);
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  EXPECT_EQ(keldar_test::read_file("KELDAR.MLG").find("Error occured"), std::string::npos);
  expect_example_field();
}

namespace {

/// The example's R1.VIF in the working folder with each RVNODDIS record's axes flag (word 5) set by
/// FLAG(case, node); the number of records changed.
int with_axes_flags(double (*flag)(int, int)) {
  std::vector<std::string> lines = read_lines((kInput / "R1.VIF").string());
  int flagged = 0;
  for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
    if (!lines[k].starts_with("RVNODDIS") || std::stod(lines[k].substr(8, 16)) < 0) continue;
    char b[32];
    std::snprintf(b, sizeof b, "%16.8E", flag(int(std::stod(lines[k].substr(24, 16))), int(std::stod(lines[k].substr(40, 16)))));
    lines[k + 1].replace(8, 16, b);
    ++flagged;
  }
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  keldar_test::write_file("R1.VIF", text);
  return flagged;
}

}  // namespace

// The axes flag compared by what it means: case 1's values flagged 40, case 2's 0, both the global axes;
// the combination of the two is their sum. The task once stopped with "VALUE NUMBER 5 ... IS NOT CONSTANT".
TEST(ExampleModel, ACombinationOfCasesFlaggedInTheGlobalAxesAlikeIsTransferred) {
  TempDir dir;
  for (const char* f : {"KELDAR.INP", "T1.FEM"}) std::filesystem::copy_file(kInput / f, f);
  ASSERT_EQ(with_axes_flags([](int c, int) { return c == 1 ? 40.0 : 0.0; }), 54);
  ASSERT_EQ(run_command(kConverter + " R1.VIF R1.VIN").exit_code, 0);
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  EXPECT_EQ(keldar_test::read_file("KELDAR.MLG").find("Error occured"), std::string::npos);
  expect_example_field();
}

// Values in a node's own axes (word 5 = 1, case 1 at global node 1) where the node has no BNDOF: the task
// stops with a message naming the node, the case, the record and the superelement, and writes nothing. The
// run once ended with exit code 1 and "SYSTEM ERROR IN ROUTINE: TRNDIS" alone.
TEST(ExampleModel, ValuesInTheNodesOwnAxesWithoutItsBNDOFStopTheTaskNamingTheNode) {
  TempDir dir;
  for (const char* f : {"KELDAR.INP", "T1.FEM"}) std::filesystem::copy_file(kInput / f, f);
  ASSERT_EQ(with_axes_flags([](int c, int node) { return c == 1 && node == 1 ? 1.0 : 0.0; }), 54);
  ASSERT_EQ(run_command(kConverter + " R1.VIF R1.VIN").exit_code, 0);
  const std::string original = keldar_test::read_file("T1.FEM");
  EXPECT_EQ(run_command(kExe).exit_code, 0);
  EXPECT_EQ(keldar_test::read_file("T1.FEM"), original);
  const std::vector<std::string> lines = read_lines("KELDAR.MLG");
  const std::size_t at = find(lines, "    ** ERROR: RVNODDIS in the node's own axes (word 5 = 1), but no BNDOF of the node");
  ASSERT_LT(at + 3, lines.size());
  EXPECT_EQ(lines[at + 1], "       Node:      1, Result Case No.:      1, BNDOF:      1");
  EXPECT_EQ(lines[at + 2], "       Global superelement: type      1, index      1, file ref.      1");
  EXPECT_EQ(lines[at + 4], "    ** Routine KDCDIS        , call to GRES73        , IERR =    7309");  // no BNDOF at all
}

namespace {

/// The example's R1.VIF in the working folder with its result cases 1, 2 and 3 (3 = 1.5 x 1 - 0.5 x 2)
/// numbered NUMBER[0], NUMBER[1], NUMBER[2], in the same order in the file.
void renumbered(const std::array<int, 3>& number) {
  const auto renumber = [&](std::string& l, std::size_t at) {
    char b[32];
    std::snprintf(b, sizeof b, "%16.8E", double(number[static_cast<std::size_t>(std::stod(l.substr(at, 16)) - 1)]));
    l.replace(at, 16, b);
  };
  std::vector<std::string> lines = read_lines((kInput / "R1.VIF").string());
  for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
    std::string& l = lines[k];
    if (l.starts_with("RDRESREF") || l.starts_with("RDRESCMB")) renumber(l, 24);
    if (l.starts_with("RDRESCMB")) renumber(lines[k + 1], 56);  // the second basic case; the first is 1
    if (l.starts_with("RDRESCMB")) renumber(lines[k + 1], 8);
    if (l.starts_with("RVNODDIS") && std::stod(l.substr(8, 16)) > 0) renumber(l, 24);
    if (l.starts_with("RVNODDIS") && std::stod(l.substr(8, 16)) < 0) {  // the table: as many rows as the cases
      char b[32];
      std::snprintf(b, sizeof b, "%16.8E", double(std::max(number[0], number[1])));
      l.replace(40, 16, b);
    }
  }
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  keldar_test::write_file("R1.VIF", text);
}

struct Numbering {
  const char* id;
  std::array<int, 3> number;      // of the example's cases 1, 2, 3
  std::array<int, 3> case_of;     // the example's case of load cases 1, 2, 3
  const char* names;              // the TDLOAD names in load case order
};

void PrintTo(const Numbering& n, std::ostream* os) { *os << n.id; }

}  // namespace

class RenumberedCases : public testing::TestWithParam<Numbering> {};

// The example's result cases renumbered so that the combination (after its basic cases in the file) has a
// number below one of them: every case is transferred, each in its place by number, the combination from
// its basic cases. The task once left the combination out ("Resultcase 3, run 1 ignored / Basic resultcase
// not found / Transferred 2 resultcase(s)") and wrote 52 of the 78 BNDISPL records without an error.
TEST_P(RenumberedCases, AreEachTransferred) {
  const Numbering& n = GetParam();
  TempDir dir;
  for (const char* f : {"KELDAR.INP", "T1.FEM"}) std::filesystem::copy_file(kInput / f, f);
  renumbered(n.number);
  ASSERT_EQ(run_command(kConverter + " R1.VIF R1.VIN").exit_code, 0);
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  const std::string listing = keldar_test::read_file("KELDAR.MLG");
  EXPECT_EQ(listing.find("Error occured"), std::string::npos);
  EXPECT_EQ(listing.find("ignored"), std::string::npos);
  EXPECT_NE(listing.find("       Transferred    3 resultcase(s)"), std::string::npos);
  expect_example_field(n.case_of);
  std::string names;
  for (const std::string& l : read_lines("T1.FEM"))
    if (l.starts_with("        LC")) names += l.substr(8, l.find_last_not_of(' ') - 7) + " ";
  EXPECT_EQ(names, n.names);
}

INSTANTIATE_TEST_SUITE_P(Numbers, RenumberedCases,
                         testing::Values(Numbering{"one_five_three", {1, 5, 3}, {1, 3, 2}, "LC1 LC3 LC5 "},
                                         Numbering{"five_one_two", {5, 1, 2}, {2, 3, 1}, "LC1 LC2 LC5 "}),
                         [](const testing::TestParamInfo<Numbering>& info) { return std::string(info.param.id); });

TEST(ExampleModel, ConverterRefusesWhatItCannotRead) {
  TempDir dir;
  auto r = run_command(kConverter + " missing.VIF out.VIN");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("cannot read missing.VIF"), std::string::npos) << r.err;
  r = run_command(kConverter);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("usage"), std::string::npos) << r.err;
}

// A coordinate that does not read (a letter in its mantissa): the converter refuses the global model,
// naming the record, its line, the word and what the field holds, and leaves no results file; a DISPLAS run
// on such a sub-model stops with the read error and the same text in its listing and leaves the sub-model
// file as it was, with no backup and no new file.
TEST(ExampleModel, AGarbledCoordinateStopsTheConversionAndTheTask) {
  TempDir dir;
  for (const char* f : {"KELDAR.INP", "T1.FEM", "R1.VIF"}) std::filesystem::copy_file(kInput / f, f);
  const auto garble = [](const std::string& file, const std::string& from, const std::string& to) {
    std::string text = keldar_test::read_file(file);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    keldar_test::write_file(file + ".garbled", text.replace(at, from.size(), to));
  };
  garble("R1.VIF", "GCOORD    2.00000000E+00  1.00010000E+05", "GCOORD    2.00000000E+00  1.0001000XE+05");
  const auto refused = run_command(kConverter + " R1.VIF.garbled R1.VIN");
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err, "vif2vin: the copy of R1.VIF.garbled failed: GCOORD at line 32: word 3 is not a number, "
                         "1.0001000XE+05; R1.VIN removed\n");
  EXPECT_NE(refused.out.find("     Error reading formatted results file."), std::string::npos) << refused.out;
  EXPECT_FALSE(std::filesystem::exists("R1.VIN"));

  ASSERT_EQ(run_command(kConverter + " R1.VIF R1.VIN").exit_code, 0);
  garble("T1.FEM", "GCOORD    2.00000000E+00  1.00010000E+05", "GCOORD    2.00000000E+00  1.0001000XE+05");
  std::filesystem::rename("T1.FEM.garbled", "T1.FEM");
  const std::string original = keldar_test::read_file("T1.FEM");
  const auto r = run_command(kExe);
  EXPECT_EQ(r.exit_code, 0);
  const std::vector<std::string> lines = read_lines("KELDAR.MLG");
  const std::size_t error = find(lines, "     Error reading formatted results file.");
  ASSERT_LT(error, lines.size());
  EXPECT_LT(find(lines, "       GCOORD at line 30: word 3 is not a number, 1.0001000XE+05", error), lines.size());
  EXPECT_LT(find(lines, "    ** Routine KDINP         , call to VIFHIR        , IERR =   -7326", error), lines.size());
  EXPECT_EQ(keldar_test::read_file("T1.FEM"), original);
  EXPECT_FALSE(std::filesystem::exists("T1.FEM.bak"));
}

// The global node 1's displacements of case 2 missing: case 1 goes through, and case 2 stops at the first
// coupling node that needs node 1, with the one report naming the node and the case; the sub-model file
// stays as it was.
TEST(ExampleModel, AMissingDisplacementIsReportedAtItsNodeAndCase) {
  TempDir dir;
  for (const char* f : {"KELDAR.INP", "T1.FEM"}) std::filesystem::copy_file(kInput / f, f);
  std::string kept;
  bool skip = false;
  for (const std::string& l : read_lines((kInput / "R1.VIF").string())) {
    if (l.size() >= 8 && l.substr(0, 8).find_first_not_of(' ') != std::string::npos) {
      skip = l.substr(0, 8) == "RVNODDIS" && l.size() >= 56 && std::stod(l.substr(8, 16)) == 11 &&
             std::stod(l.substr(24, 16)) == 2 && std::stod(l.substr(40, 16)) == 1;
    }
    if (!skip) kept += l + "\n";
  }
  keldar_test::write_file("R1.VIF", kept);
  const std::array<std::string, 3> stop = displacement_stop();
  EXPECT_EQ(stop[0], "       Node:      1");
  EXPECT_EQ(stop[1], "       Result Case No.:      2");
  EXPECT_EQ(stop[2], "    ** Routine KDCDIS        , call to GRES73        , IERR =      -1");
}

// The displacement records' definition (type code, then sizes) giving them 0 or 1 reference value in place
// of the case and the node (with 1, each case's first record alone, as such a results file holds them), and
// the results file then hands out, for a case and a node, the record of node 1. The run stops at the first
// such record, the report naming its node and case with the status of a destroyed record, and the
// sub-model file stays as it was.
class ExampleModel : public testing::TestWithParam<std::string> {};

TEST_P(ExampleModel, ADisplacementRecordOfAnotherNodeStopsTheTask) {
  const std::string count = GetParam();
  TempDir dir;
  for (const char* f : {"KELDAR.INP", "T1.FEM"}) std::filesystem::copy_file(kInput / f, f);
  ASSERT_TRUE(e2e_test::with_type_code((kInput / "R1.VIF").string(), "R1.VIF", "RVNODDIS", count));
  if (count[0] == '1') e2e_test::keep_first_of_each("R1.VIF", "RVNODDIS");
  const std::array<std::string, 3> stop = displacement_stop();
  EXPECT_TRUE(stop[0].starts_with("       Node:") && stop[0] != "       Node:      1") << stop[0];
  EXPECT_EQ(stop[1], "       Result Case No.:      1");
  EXPECT_EQ(stop[2], "    ** Routine KDCDIS        , call to GRES73        , IERR =   -7356");
}

INSTANTIATE_TEST_SUITE_P(Counts, ExampleModel, testing::Values("0.00000000E+00", "1.00000000E+00"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param[0] == '0' ? "no_reference_value" : "one_reference_value";
                         });

namespace {

/// The top file T3.FEM of the example's sub-model as the type of two instances under a top superelement of
/// type 3, the second SHIFT higher with the index SECOND (0: numbered by the toolkit), and KELDAR.INP for
/// it; the top file's text.
std::string two_instances(float shift, float second) {
  std::string top = "IDENT     2.00000000E+00  3.00000000E+00  0.00000000E+00  0.00000000E+00\n";
  auto counted = [&](const std::string& name, std::vector<float> w) {
    w.insert(w.begin(), float(w.size() + 1));
    std::string line = name + std::string(8 - name.size(), ' ');
    for (std::size_t k = 0; k < w.size(); ++k) {
      if (k > 0 && k % 4 == 0) line += "\n        ";
      char b[32];
      std::snprintf(b, sizeof b, "%16.8E", double(w[k]));
      line += b;
    }
    top += line + "\n";
  };
  counted("HIERARCH", {1, 3, 0, 2, 1, 1, 2, 2, 3});
  counted("HIERARCH", {2, 1, second == 0 ? 0.0f : 1.0f, 1, 2, 1, 0});
  counted("HIERARCH", {3, 1, second, 1, 3, 1, 0});
  counted("HSUPTRAN", {2, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  counted("HSUPTRAN", {3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -shift, 1});
  top += "IEND                0.00            0.00            0.00            0.00\n";
  keldar_test::write_file("T3.FEM", top);
  keldar_test::write_file("KELDAR.INP", "KDTASKSW 1 1\nKDSUBNAM 1 T3\nKDGLONAM 1 R1\nKDCOOTOL 1 0.01\nKDMATELN 1 1\n");
  return top;
}

}  // namespace

namespace {

/// The example's R1.VIF with its combination, result case 3, numbered 5: the global result cases 1, 2, 5.
void with_case_gap() {
  ASSERT_TRUE(e2e_test::change_value("R1.VIF", 115, 2, 3, 5));  // RDRESREF word 2
  ASSERT_TRUE(e2e_test::change_value("R1.VIF", 117, 2, 3, 5));  // RDRESCMB word 2
}

/// The load case and the name line of each TDLOAD record of the new T1.FEM.
std::map<int, std::string> load_case_names() {
  std::map<int, std::string> out;
  const std::vector<std::string> lines = read_lines("T1.FEM");
  for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
    if (!lines[k].starts_with("TDLOAD")) continue;
    const std::string& name = lines[k + 1];
    const std::size_t from = name.find_first_not_of(' '), to = name.find_last_not_of(' ');
    out[int(std::stod(lines[k].substr(24, 16)))] = from == std::string::npos ? "" : name.substr(from, to - from + 1);
  }
  return out;
}

struct Instances {
  const char* id;
  float second;  // the second instance's index (0: numbered by the toolkit, which gives 2)
  bool gap;      // the global result cases 1, 2, 5 in place of 1, 2, 3
};
void PrintTo(const Instances& i, std::ostream* os) { *os << i.id; }
class TwoInstances : public testing::TestWithParam<Instances> {};

}  // namespace

// The example's sub-model as the type of two instances under a top superelement of type 3, the second one
// placed 5 higher (a placement maps the top level's axes into the superelement's, so its translation is
// -5): one new file T1.FEM holds both, the first instance's cases as load cases 1 to 3 and the second's,
// of index k, as (k - 1) x 3 + 1 to k x 3, with the fields at its own place; the top file, without
// coupling nodes, stays as it was. Each case has its place in the block: with the global result cases
// numbered 1, 2, 5 the third is named LC5 (they once stopped the run; instances took one another's load
// cases). An index as large as the bound runs as fast as index 2 would.
TEST_P(TwoInstances, OfTheSubModelInOneNewFile) {
  const Instances& row = GetParam();
  TempDir dir;
  for (const char* f : {"T1.FEM", "R1.VIF"}) std::filesystem::copy_file(kInput / f, f);
  if (row.gap) with_case_gap();
  ASSERT_EQ(run_command(kConverter + " R1.VIF R1.VIN").exit_code, 0);
  const float shift = 5;
  const std::string top = two_instances(shift, row.second);
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  const std::string listing = keldar_test::read_file("KELDAR.MLG");
  EXPECT_EQ(listing.find("Error occured"), std::string::npos) << listing;
  EXPECT_EQ(keldar_test::read_file("T3.FEM"), top);
  EXPECT_FALSE(std::filesystem::exists("T3.FEM.bak"));
  const int first = 3 * (row.second == 0 ? 1 : int(row.second) - 1);  // before the second instance's block
  const std::string third = row.gap ? "LC5" : "LC3";
  const std::string prefix = "INDX-" + std::to_string(first / 3 + 1) + "--";
  EXPECT_EQ(load_case_names(), (std::map<int, std::string>{{1, "LC1"}, {2, "LC2"}, {3, third},
                                                           {first + 1, prefix + "LC1"}, {first + 2, prefix + "LC2"},
                                                           {first + 3, prefix + third}}));
  std::map<int, std::array<double, 3>> coordinates;
  std::map<std::pair<int, int>, int> seen;
  for (const auto& [name, w] : records("T1.FEM")) {
    if (name == "GCOORD") coordinates[int(w[0])] = {w[1], w[2], w[3]};
    if (name != "BNDISPL") continue;
    const int load_case = int(w[0]), node = int(w[4]);
    ASSERT_TRUE(load_case <= 3 || (load_case > first && load_case <= first + 3)) << load_case;
    ++seen[{load_case, node}];
    std::array<double, 3> at = coordinates.at(node);
    if (load_case > 3) at[2] += shift;
    const auto want = field(load_case > 3 ? load_case - first : load_case, at);
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(w[6 + static_cast<std::size_t>(j)], want[static_cast<std::size_t>(j)], 1e-9) << load_case << " " << node << " " << j;
  }
  EXPECT_EQ(seen.size(), 6u * 26u);
}

INSTANTIATE_TEST_SUITE_P(Indices, TwoInstances,
                         testing::Values(Instances{"numbered_by_the_toolkit", 0, false}, Instances{"index_gap", 3, false},
                                         Instances{"largest_index", 10000, false},
                                         Instances{"result_case_gap", 2, true}),
                         [](const testing::TestParamInfo<Instances>& info) { return std::string(info.param.id); });

// The two instances' files read by keldar one after the other, the top file T3.FEM or the type's T1.FEM in
// the E24.16 form after its IDENT, to its end: the same new T1.FEM as from the 16-column files. Each file
// read from its start begins at 16 columns, whatever the file before it switched to.
TEST(TwoInstancesOfTheSubModel, ReadFromFilesOfEitherWidthWriteTheSameFile) {
  std::map<std::string, std::string> written;
  for (const std::string wide : {"", "T3.FEM", "T1.FEM"}) {
    SCOPED_TRACE(wide);
    TempDir dir;
    for (const char* f : {"T1.FEM", "R1.VIF"}) std::filesystem::copy_file(kInput / f, f);
    ASSERT_EQ(run_command(kConverter + " R1.VIF R1.VIN").exit_code, 0);
    two_instances(5, 0);
    if (!wide.empty()) {
      const std::string text = keldar_test::read_file(wide);
      const std::size_t second = text.find('\n') + 1;
      keldar_test::write_file(wide, e2e_test::in_older_form(text, e2e_test::OlderForm::kE24_16,
                                                            text.substr(second, text.find(' ', second) - second)));
    }
    ASSERT_EQ(run_command(kExe).exit_code, 0);
    EXPECT_EQ(keldar_test::read_file("KELDAR.MLG").find("Error occured"), std::string::npos)
        << keldar_test::read_file("KELDAR.MLG");
    written[wide] = e2e_test::without_date("T1.FEM");
  }
  EXPECT_NE(written[""].find("BNDISPL"), std::string::npos);
  EXPECT_EQ(written["T3.FEM"], written[""]);
  EXPECT_EQ(written["T1.FEM"], written[""]);
}

namespace {

struct IndexStop {
  const char* id;
  float second;        // the second instance's index
  int more_cases;      // result cases added to the example's three
  std::string says;    // the message and the way back from the step that stops
};
void PrintTo(const IndexStop& i, std::ostream* os) { *os << i.id; }
class IndexBeyond : public testing::TestWithParam<IndexStop> {};

}  // namespace

// An instance's index takes a block of load cases in the tables of the new file: an index above 10000 stops
// the task at once, as it reads the sub-model (2^30 once overflowed into the tables' sizes, 5 x 10^6 ran for
// seconds); so do load cases beyond 16777216, which a 4-byte real word no longer holds exactly (1679 result
// cases and index 10000 once took load cases that were one another's), before the search. The task stops
// naming the HIERARCH record, and the sub-model files stay as they were.
TEST_P(IndexBeyond, StopsTheTaskNamingTheRecord) {
  const IndexStop& row = GetParam();
  TempDir dir;
  for (const char* f : {"T1.FEM", "R1.VIF"}) std::filesystem::copy_file(kInput / f, f);
  if (row.more_cases > 0) {
    std::string described;
    for (int c = 4; c < 4 + row.more_cases; ++c) described += e2e_test::record("RDRESREF", {double(c), 1, double(c), 0, 0}, true);
    std::string vif = keldar_test::read_file("R1.VIF");
    vif.insert(vif.find("RVNODDIS"), described);
    keldar_test::write_file("R1.VIF", vif);
  }
  ASSERT_EQ(run_command(kConverter + " R1.VIF R1.VIN").exit_code, 0);
  const std::string top = two_instances(5, row.second);
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  const std::string listing = keldar_test::read_file("KELDAR.MLG");
  EXPECT_NE(listing.find(row.says), std::string::npos) << listing;
  EXPECT_EQ(keldar_test::read_file("T3.FEM"), top);
  EXPECT_EQ(keldar_test::read_file("T1.FEM"), keldar_test::read_file((kInput / "T1.FEM").string()));
  EXPECT_FALSE(std::filesystem::exists("T1.FEM.bak"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IndexBeyond,
    testing::Values(IndexStop{"index_10001", 10001, 0,
                              "    ** ERROR: Superelement index of the submodel (HIERARCH word 4) is above 10000\n"
                              "       Superelement:        3, Index:       10001\n"
                              "    ** Error occured during sub-model hierarchy creat:\n"
                              "    ** Routine KDC_SUB_SUPH  , call to               , IERR =      -1\n"},
                    IndexStop{"index_2_to_the_30", 1073741824.0f, 0,
                              "       Superelement:        3, Index:  1073741824\n"},
                    IndexStop{"load_cases_beyond_2_to_the_24", 10000, 1676,
                              "       Transferred 1679 resultcase(s)\n"
                              "    ** ERROR: Superelement index of HIERARCH (word 4) gives load cases beyond 16777216\n"
                              "       Superelement:        3, Type:        1, Index:    10000\n"
                              "       No. of result cases:     1679\n"
                              "    ** Error occured during element elasticity       :\n"
                              "    ** Routine KDCSET        , call to PWCRES        , IERR =      -1\n"}),
    [](const testing::TestParamInfo<IndexStop>& info) { return std::string(info.param.id); });

namespace {

/// T3.FEM, a sub-model top of type 3 over GROUPS.size() superelements of level 2 (none: its children are
/// the first-level ones), group g holding GROUPS[g] first-level superelements of type 1; KELDAR.INP for it.
void submodel_hierarchy(const std::vector<int>& groups, int children_of_top) {
  std::string top = "IDENT     2.00000000E+00  3.00000000E+00  0.00000000E+00  0.00000000E+00\n";
  std::vector<double> under_top{1, 3, 0, 2, 1, 1};
  const int firsts = groups.empty() ? children_of_top : static_cast<int>(groups.size());
  under_top.push_back(firsts);
  for (int k = 0; k < firsts; ++k) under_top.push_back(2 + k);
  top += e2e_test::record("HIERARCH", under_top, true);
  int next = 2 + firsts;
  for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
    std::vector<double> group{double(2 + g), 2, double(g + 1), 2, double(2 + g), 1, double(groups[std::size_t(g)])};
    for (int k = 0; k < groups[std::size_t(g)]; ++k) group.push_back(next + k);
    top += e2e_test::record("HIERARCH", group, true);
    for (int k = 0; k < groups[std::size_t(g)]; ++k)
      top += e2e_test::record("HIERARCH", {double(next + k), 1, 0, 1, double(next + k), double(2 + g), 0}, true);
    next += groups[std::size_t(g)];
  }
  if (groups.empty())
    for (int k = 0; k < children_of_top; ++k) top += e2e_test::record("HIERARCH", {double(2 + k), 1, 0, 1, double(2 + k), 1, 0}, true);
  top += "IEND                0.00            0.00            0.00            0.00\n";
  keldar_test::write_file("T3.FEM", top);
  keldar_test::write_file("KELDAR.INP", "KDTASKSW 1 1\nKDSUBNAM 1 T3\nKDGLONAM 1 R1\nKDCOOTOL 1 0.01\n");
}

struct HierarchyStop {
  const char* id;
  std::vector<int> groups;  // first-level superelements of each group of level 2
  int children_of_top;      // without groups: the first-level superelements under the top
  std::string says;
};
void PrintTo(const HierarchyStop& h, std::ostream* os) { *os << h.id; }
class SubmodelHierarchyBeyond : public testing::TestWithParam<HierarchyStop> {};

}  // namespace

// A sub-model superelement of more than 992 children (a HIERARCH record over the 1000 words the toolkit
// reads) and more than 10000 first-level superelements stop the task as the sub-model is read, naming the
// record, the limit and the way round, where "ERROR RETURN FROM VIFGLS, IHA = 1" with 7304 stood alone,
// and the superelements beyond the 10000th were left out in silence.
TEST_P(SubmodelHierarchyBeyond, StopsNamingTheLimit) {
  const HierarchyStop& row = GetParam();
  TempDir dir;
  std::filesystem::copy_file(kInput / "R1.VIF", "R1.VIF");
  ASSERT_EQ(run_command(kConverter + " R1.VIF R1.VIN").exit_code, 0);
  submodel_hierarchy(row.groups, row.children_of_top);
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  const std::string listing = keldar_test::read_file("KELDAR.MLG");
  EXPECT_NE(listing.find(row.says), std::string::npos) << listing.substr(0, 4000);
  EXPECT_EQ(listing.find("ERROR RETURN FROM VIFGLS"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SubmodelHierarchyBeyond,
    testing::Values(HierarchyStop{"children_993", {}, 993,
                                  "    ** ERROR: HIERARCH of more than 992 children (1000 words)\n"
                                  "       Superelement:        1, No. of children (word 8):      993\n"
                                  "       Group its children under superelements of their own (level 2), 992 at most each\n"
                                  "    ** Error occured during submodel file reading    :\n"
                                  "    ** Routine KDINP         , call to               , IERR =      -1\n"},
                    HierarchyStop{"first_level_10010", std::vector<int>(11, 910), 0,
                                  "    ** ERROR: More than 10000 first-level superelements in the submodel (HIERARCH)\n"
                                  "       Split it into submodels of 10000 first-level superelements at most\n"
                                  "    ** Error occured during submodel file reading    :\n"}),
    [](const testing::TestParamInfo<HierarchyStop>& info) { return std::string(info.param.id); });

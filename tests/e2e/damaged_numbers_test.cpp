// The examples with one number that no run can take as a value: a results value, a combination's factor or sum, a
// fix code or an element force written NaN or Infinity (as an analysis that diverged writes them) or holding
// such a bit pattern in a results file, a combination's phase of no finite number of degrees, a count of a
// combination's basic cases below the cases its record holds, a material's axes word that is no whole number,
// a KELDAR.INP number that is not finite; finite values whose interpolations or reactions pass the reals; a
// model word NaN or infinite in FORCES's results file. vif2vin refuses the file naming the record, the line and
// the word; keldar stops the task naming them and writes no new sub-model file, where before the run succeeded
// with NaN or Infinity in BNDISPL, BNLOAD or a copied record, a fix code taken as free, a case dropped from a
// combination or the material unturned.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "e2e/programs.hpp"
#include "fem_records.hpp"
#include "runenv/fields.hpp"

using keldar_test::TempDir;

namespace {

using e2e::kInput;

struct Row {
  const char* id;
  const char* example;    // examples/input (DISPLAS) or examples/forces (FORCES)
  void (*change)();       // the change of the example's files
  std::string converter;  // vif2vin's line on standard error (empty: it succeeds)
  std::string stop;       // keldar's listing from the message naming the number to the step's report
  // The results file changed after its conversion: the word AT of the words PATCH (4-byte reals, one after
  // another in it) made TO.
  std::vector<float> patch = {};
  std::size_t at = 0;
  float to = 0;
};
void PrintTo(const Row& r, std::ostream* os) { *os << r.id; }

const float kNaN = std::numeric_limits<float>::quiet_NaN();

/// R1.VIF with its material (MISOSEL, lines 58 and 59) made an anisotropic one (MORSSOL) of the same elastic
/// matrix whose common axes (ITRAN1, word 31) are ITRAN1, followed by RECORDS.
void anisotropic_global_material(double itran1, const std::string& records = "") {
  const double E = 2.1e11, nu = 0.3, d1 = (1 - nu) * E / (1 + nu) / (1 - 2 * nu), d2 = nu * d1 / (1 - nu),
               g = 0.5 * E / (1 + nu);
  std::vector<double> words{1, 0};  // the material's number, value 2
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i <= j; ++i) words.push_back(i == j ? (i < 3 ? d1 : g) : (i < 3 && j < 3 ? d2 : 0));
  words.resize(29, 0.0);
  words.push_back(itran1);
  e2e_test::drop_lines("R1.VIF", 58, 59, "MISOSEL");
  e2e_test::add_before_end("R1.VIF", e2e_test::record("MORSSOL", words) + records);
}

/// KELDAR.INP with the line of KEYWORD made LINE.
void input_line(const std::string& keyword, const std::string& line) {
  std::vector<std::string> lines = keldar_test::read_lines("KELDAR.INP");
  std::string text;
  for (const std::string& l : lines) text += (l.rfind(keyword + " ", 0) == 0 ? line : l) + "\n";
  keldar_test::write_file("KELDAR.INP", text);
}

const std::string kSetUpStop =
    "       Global superelement: type      1, index      1, file ref.      1\n"
    "    ** Error occured during element elasticity       :\n"
    "    ** Routine KDCSET        , call to PWCRES        , IERR =      -1\n";
const std::string kFetchStop =
    "    ** Error occured during displacement calculation :\n"
    "    ** Routine KDCDIS        , call to               , IERR =      -1\n";
// The box of an 8-node solid of the global model whose material's or element's axes word is no whole number.
std::string axes_box(const char* system, const char* record, int reference, const std::string& word) {
  return std::string("       *** ERROR *** ") + system + " anisotropic coordinate system for 8-noded solid\n"
         "                     element: its axes word is no whole number.\n"
         "                     EXTERNAL ELEMENT NO.:    1001\n"
         "                     INTERNAL ELEMENT NO.:       1\n"
         "                     ELEMENT TYPE:      21\n"
         "                     SUPERELEMENT REF. TO SUPEREL. IN GLOB. MODEL.:       1\n"
         "                     RECORD TYPE:" + runenv::fit(record, 8) + ", WITH REFERENCE NO.:" +
         std::string(8 - std::to_string(reference).size(), ' ') + std::to_string(reference) + "\n"
         "                     " + word + "\n"
         "                     ERROR IN ROUTINE KDDMAT         . STATUS FLAG =       -1\n";
}
std::string input_stop(const std::string& keyword, int line, int word, const std::string& value, const char* callee,
                       int status) {
  char b[512];
  std::snprintf(b, sizeof b,
                "    ** ERROR: Word of %s is not a number\n"
                "       File: KELDAR.INP, Line: %8d\n"
                "       Word: %8d, Value: %s\n"
                "    ** Error occured during user input               :\n"
                "    ** Routine KDGUIF        , call to %-14s, IERR = %7d\n",
                keyword.c_str(), line, word, value.c_str(), callee, status);
  return b;
}

const Row kRows[] = {
    // Not finite in an interface file: vif2vin stops as it does on 1.0E+39.
    {"results_value_NaN", "input", [] { ASSERT_TRUE(e2e_test::change_value("R1.VIF", 122, 2, 1e-3, kNaN)); },
     "vif2vin: the copy of R1.VIF failed: RVNODDIS at line 121: word 6 on line 122 is a number out of range, NAN; "
     "R1.VIN removed\n",
     ""},
    {"combination_factor_minus_Inf", "input",
     [] { ASSERT_TRUE(e2e_test::change_value("R1.VIF", 118, 2, 1.5, -INFINITY)); },
     "vif2vin: the copy of R1.VIF failed: RDRESCMB at line 117: word 6 on line 118 is a number out of range, -INF; "
     "R1.VIN removed\n",
     ""},
    {"element_force_Infinity_FORCES", "forces", [] { ASSERT_TRUE(e2e_test::change_value("S1.VIF", 397, 2, 4.74519231E+07, INFINITY)); },
     "vif2vin: the copy of S1.VIF failed: RVELNFOR at line 396: word 6 on line 397 is a number out of range, INF; "
     "S1.VIN removed\n",
     ""},
    // A count of basic cases one short: the record's eighth word, the second case, once dropped.
    {"combination_count_one_short", "input", [] { ASSERT_TRUE(e2e_test::change_value("R1.VIF", 117, 4, 2, 1)); },
     "vif2vin: the copy of R1.VIF failed: RDRESCMB at line 117: its count (word 4: 1) gives it 7 words where its "
     "word 1 gives 10: word 8, number 4 of line 118, is 2.00000000E+00, not 0; R1.VIN removed\n",
     ""},
    {"combination_count_one_short_in_the_results_file", "input", [] {}, "",
     "    ** ERROR: Number of basic cases of RDRESCMB leaves words unread\n"
     "       Result Case No.:        3, No. of basic cases (word 4):        1\n"
     "       Words (word 1):       10, first word after them not 0:        8\n" + kSetUpStop,
     {10, 3, 0, 2}, 3, 1},
    // A displacement NaN in a results file another program wrote: once interpolated into BNDISPL; a value so
    // large that the combination's sum (1.5 x 3.0E+38) is beyond the reals: once written infinite.
    {"results_value_NaN_in_the_results_file", "input", [] {}, "",
     "    ** ERROR: Nodal displacement of RVNODDIS is not a finite number\n"
     "       Node:      1, Result Case No.:      1\n"
     "       Word:        6, Value: NaN\n"
     "       Global superelement: type      1, index      1, file ref.      1\n" + kFetchStop,
     {11, 1, 1, 1, 0, 1e-3f, -5e-4f}, 5, kNaN},
    {"combination_sum_beyond_the_reals_in_the_results_file", "input", [] {}, "",
     "    ** ERROR: Comb. nodal displacement is not a finite number\n"
     "       Node:      1, Result Case No.:      3\n"
     "       Comb. from No. of Basic Resultcases:      2\n"
     "       Word:        6, Value: Infinity\n"
     "       Global superelement: type      1, index      1, file ref.      1\n" + kFetchStop,
     {11, 1, 1, 1, 0, 1e-3f, -5e-4f}, 5, 3e38f},
    // Displacements of 2.0E+38 (or 3.0E+38) at each global node, finite, whose interpolated sums pass the reals:
    // once written NaN into BNDISPL; named by the coupling node, the case, the DOF and the global element.
    {"results_values_2e38_interpolated_beyond_the_reals", "input", [] { e2e_test::case_values("R1.VIF", "RVNODDIS", 1, 2e38); }, "",
     "    ** ERROR: Prescribed displacement of BNDISPL is not a finite number\n"
     "       Int. Node:        1, Ext. Node:      501\n"
     "       Result Case No.:        3, Load Case No.:        3\n"
     "       DOF:        1, Word:        8, Value: NaN\n"
     "       Global element: Ext.     1001, Int.        1, Type       21\n"
     "       Global superelement (file ref.):        1\n"
     "    ** Error occured during writing of BNDISPL       :\n"
     "    ** Routine KDWBND        , call to PRES73        , IERR =   -7315\n"
     "    ** Error occured during fetching                 :\n"},
    {"results_values_3e38_interpolated_beyond_the_reals", "input", [] { e2e_test::case_values("R1.VIF", "RVNODDIS", 1, 3e38); }, "",
     "       Result Case No.:        1, Load Case No.:        1\n"
     "       DOF:        1, Word:        8, Value: NaN\n"},
    // A phase of 1.0E+38 radians is infinite in degrees, in which the combination keeps it; a factor NaN.
    {"combination_phase_of_no_finite_degrees", "input", [] { ASSERT_TRUE(e2e_test::change_value("R1.VIF", 119, 2, 0, 1e38)); },
     "",
     "    ** ERROR: Phase of a basic case of RDRESCMB is no finite number of degrees\n"
     "       Result Case No.:        3, Word:       10, Value: 9.9999997E+37\n" + kSetUpStop},
    {"combination_factor_NaN_in_the_results_file", "input", [] {}, "",
     "    ** ERROR: Factor of a basic case of RDRESCMB is not a finite number\n"
     "       Result Case No.:        3, Word:        6, Value: NaN\n" + kSetUpStop,
     {10, 3, 0, 2, 1, 1.5}, 5, kNaN},
    // An element force NaN in FORCES's results file: once summed into the reactions, BNLOAD NaN; the copy of the
    // file stops on it, naming the record and the word.
    {"element_force_NaN_in_the_results_file_FORCES", "forces", [] {}, "",
     "    ** ERROR: Analysed submodel record holds a value that is not a finite number\n"
     "       File: S1.VIN, Superelement: 1\n"
     "       Record: RVELNFOR Reference values: 1 1\n"
     "       Word:        6, Value: NaN\n",
     {53, 1, 1, 0, 1, 4.74519231E+07f}, 5, kNaN},
    // Element forces of 2.0E+38, finite, whose reactions pass the reals: once written infinite into BNLOAD.
    {"element_forces_2e38_summed_beyond_the_reals_FORCES", "forces", [] { e2e_test::case_values("S1.VIF", "RVELNFOR", 1, 2e38); }, "",
     "    ** ERROR: Reaction load of BNLOAD is not a finite number\n"
     "       Int. Node:        2, Ext. Node:      502, Load Case No.:        1\n"
     "       DOF:        1, Word:        8, Value: Infinity\n"
     "    ** Error occured during BC-removal/RF-creation   :\n"},
    // A model word NaN or infinite in FORCES's results file, as another program writes it: once copied into the
    // new T1.FEM; the copy stops naming the record, its reference and the word.
    {"coordinate_NaN_in_the_results_file_FORCES", "forces", [] {}, "",
     "    ** ERROR: Analysed submodel record holds a value that is not a finite number\n"
     "       File: S1.VIN, Superelement: 1\n"
     "       Record: GCOORD   Reference values: 1\n"
     "       Word:        3, Value: NaN\n"
     "    ** Error occured during BF-submodelling          :\n"
     "    ** Routine KDCSIN        , call to MRES73        , IERR =   -7315\n",
     {5, 1, 100005, 50005, 0}, 2, kNaN},
    {"material_minus_Infinity_in_the_results_file_FORCES", "forces", [] {}, "",
     "       Record: MISOSEL  No. in its group: 1\n"
     "       Word:        3, Value: -Infinity\n",
     {2.1e11f, 0.3f, 7850}, 0, -INFINITY},
    {"prescribed_displacement_word_5_NaN_in_the_results_file_FORCES", "forces", [] {}, "",
     "       Record: BNDISPL  Reference values: 1 1\n"
     "       Word:        5, Value: NaN\n",
     {13, 1, 1, 0, 0, 1, 6, 1.1e-3f}, 4, kNaN},
    // A sub-model's fix code NaN: in its file, and in FORCES's results file (there stopped by the copy), once
    // taken as 0, free.
    {"fix_code_NaN", "input", [] { ASSERT_TRUE(e2e_test::change_value("T1.FEM", 106, 4, 2, kNaN)); }, "",
     "    ** ERROR: Submodel file damaged\n"
     "       File: T1.FEM\n"
     "       BNBCD at line 106: word 5 is a number out of range, NAN\n"},
    {"fix_code_NaN_in_the_results_file_FORCES", "forces", [] {}, "",
     "       Record: BNBCD    Reference values: 1\n"
     "       Word:        4, Value: NaN\n",
     {9, 1, 6, 2, 2}, 3, kNaN},
    // A BNBCD of 3 DOFs (9 words in the results file, its last line's padding 0) with a fix code after them:
    // once left unread.
    {"fix_code_after_the_DOFs_in_the_results_file_FORCES", "forces",
     [] { keldar_test::write_file("S1.VIF", e2e_test::three_dof_submodel(123)); }, "",
     "    ** ERROR: No. of DOFs of BNBCD (word 3) leaves words unread\n"
     "       Int. Node:        1, Ext. Node:       11, No. of DOFs:        3\n"
     "       Words (word 1):        9, first word after them not 0:        7\n",
     {9, 1, 3, 2, 2, 2, 0, 0, 0}, 6, 2},
    // The global material's axes (MORSSOL ITRAN1) or an element's (MTRSOL ITRAN2) no whole number: once taken
    // as no axes, the material unturned.
    {"material_axes_3e9", "input", [] { anisotropic_global_material(3e9); }, "",
     axes_box("Common", "MORSSOL", 1, "ITRAN1 (WORD 31):  3.0000000E+09")},
    {"material_axes_NaN_in_the_results_file", "input", [] { anisotropic_global_material(7777); }, "",
     axes_box("Common", "MORSSOL", 1, "ITRAN1 (WORD 31):            NaN"), {0, 0, 7777}, 2, kNaN},
    {"element_axes_a_fraction", "input", [] { anisotropic_global_material(0, e2e_test::record("MTRSOL", {1, 0.5})); },
     "", axes_box("Local", "MTRSOL", 1, "ITRAN2 (WORD 3):  5.0000000E-01")},
    // KELDAR.INP: a number that is not finite stops as 1.0E+39 does (a real word: the run time's 981; a whole
    // number: -1), where a word without a digit gave -3.
    {"input_tolerance_NaN", "input", [] { input_line("KDCOOTOL", "KDCOOTOL 1 NaN"); }, "",
     input_stop("KDCOOTOL", 5, 3, "NaN", "TXGREA", 981)},
    {"input_tolerance_minus_Infinity", "input", [] { input_line("KDCOOTOL", "KDCOOTOL 1 -Infinity"); }, "",
     input_stop("KDCOOTOL", 5, 3, "-Infinity", "TXGREA", 981)},
    {"input_tolerance_1e39", "input", [] { input_line("KDCOOTOL", "KDCOOTOL 1 1.0E+39"); }, "",
     input_stop("KDCOOTOL", 5, 3, "1.0E+39", "TXGREA", 981)},
};

std::string row_name(const testing::TestParamInfo<Row>& info) { return info.param.id; }

class DamagedNumbers : public testing::TestWithParam<Row> {};

TEST_P(DamagedNumbers, StopNamingTheRecordAndTheWord) {
  const Row& r = GetParam();
  TempDir dir;
  for (const auto& e : std::filesystem::directory_iterator(kInput.parent_path() / r.example))
    std::filesystem::copy_file(e.path(), e.path().filename());
  r.change();
  const bool forces = std::string(r.example) == "forces";
  const std::string results = forces ? "S1" : "R1";
  if (!e2e::converted_as(results, r.converter)) return;
  if (!r.patch.empty()) e2e_test::patch_word(results + ".VIN", r.patch, r.at, r.to);
  e2e::expect_stopped_writing_nothing(forces, r.stop);
}

INSTANTIATE_TEST_SUITE_P(Rows, DamagedNumbers, testing::ValuesIn(kRows), row_name);

// The sound anisotropic material, its axes words 0 (none) in the material and in each element: the run writes
// the new file.
TEST(DamagedNumbers, AnAnisotropicMaterialWithoutAxesRuns) {
  TempDir dir;
  for (const auto& e : std::filesystem::directory_iterator(kInput)) std::filesystem::copy_file(e.path(), e.path().filename());
  std::string axes;
  for (int e = 1; e <= 8; ++e) axes += e2e_test::record("MTRSOL", {double(e), 0});
  anisotropic_global_material(0, axes);
  ASSERT_TRUE(e2e::converted_as("R1", ""));
  EXPECT_EQ(keldar_test::run_command(e2e::kExe).exit_code, 0);
  const std::string listing = keldar_test::read_file("KELDAR.MLG");
  EXPECT_EQ(listing.find("ERROR"), std::string::npos) << listing;
  EXPECT_TRUE(std::filesystem::exists("T1.FEM.bak"));
}

}  // namespace

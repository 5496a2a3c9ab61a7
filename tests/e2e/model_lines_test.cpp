// The examples' files with lines that hold nothing and with padding: an empty line, a line of blanks or of
// blanks and tabs, or a CR alone after every record (and after IEND), a line of zeros after every record
// whose end its layout gives (a GELREF1 written with a 14th word 0 among them). vif2vin and keldar read
// them as the files as they stand, where the copy once stopped at the first such line or took it into the
// record before (a tab alone: a record named by the tab): the new sub-model file is the same, byte for byte
// but the DATE record's lines. And records of a name that neither the record library nor the record-type
// dictionary knows go into the new file as they were read, where they once vanished from it without a word.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "e2e/programs.hpp"
#include "fem_records.hpp"

using keldar_test::read_file;
using keldar_test::read_lines;
using keldar_test::run_command;
using keldar_test::TempDir;
using keldar_test::write_file;

namespace {

using e2e::kConverter;
using e2e::kExe;
using e2e::kInput;
using e2e_test::without_date;

/// FILE with a line of nothing before every record but the first, and after the last line (an empty line,
/// a line of blanks, a CR alone, a tab alone and blanks with tabs in turn), and a line of zeros after every record but MISOSEL (whose
/// lines the next name ends: zeros there would be its words) and a table line (whose words are its own).
void with_nothing_and_padding(const std::string& file) {
  const std::vector<std::string> lines = read_lines(file);
  const std::string nothing[] = {"", "        ", "\r", "\t", " \t  \t\r"};
  std::string text, last;
  bool table_line = false;
  int k = 0;
  for (const std::string& l : lines) {
    const std::string name = l.substr(0, l.find(' '));
    if (!name.empty() && !last.empty()) {
      if (last != "MISOSEL" && !table_line) text += "          0.00000000E+00  0.00000000E+00\n";
      text += nothing[k++ % 5] + "\n";
    }
    if (!name.empty()) {
      last = name;
      table_line = l.size() > 9 && l[9] == '-';
    }
    text += l + "\n";
  }
  write_file(file, text + "\n");
}

/// The new sub-model file of a run of EXAMPLE (input: DISPLAS, forces: FORCES) as it stands, or with every
/// interface file given lines of nothing and padding; empty when a program failed.
std::string new_submodel(const std::string& example, bool lined) {
  TempDir dir;
  for (const auto& e : std::filesystem::directory_iterator(kInput.parent_path() / example))
    std::filesystem::copy_file(e.path(), e.path().filename());
  const std::string results = example == "forces" ? "S1" : "R1";
  if (lined) {
    with_nothing_and_padding(results + ".VIF");
    if (example != "forces") with_nothing_and_padding("T1.FEM");
  }
  const auto converted = run_command(kConverter + " " + results + ".VIF " + results + ".VIN");
  EXPECT_EQ(converted.exit_code, 0) << converted.err;
  EXPECT_EQ(run_command(kExe).exit_code, 0);
  const std::string listing = read_file("KELDAR.MLG");
  EXPECT_EQ(listing.find("** Error occured during"), std::string::npos) << listing;
  if (converted.exit_code != 0 || !std::filesystem::exists("T1.FEM")) return "";
  return without_date("T1.FEM");
}

}  // namespace

TEST(ModelLines, NothingAndPaddingKeepTheNewFilesOfBothTasks) {
  for (const char* example : {"input", "forces"}) {
    SCOPED_TRACE(example);
    const std::string plain = new_submodel(example, false);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(new_submodel(example, true), plain);
  }
}

// 40,000 records of a name of their own in the sub-model (a counted record: word 1 its length, word 2 its
// number) go into the new file after the dictionary's types, as read.
TEST(ModelLines, RecordsOfANameOfTheirOwnAreCopied) {
  TempDir dir;
  for (const char* f : {"KELDAR.INP", "T1.FEM", "R1.VIF"}) std::filesystem::copy_file(kInput / f, f);
  ASSERT_EQ(run_command(kConverter + " R1.VIF R1.VIN").exit_code, 0);
  std::string own;
  char b[96];
  for (int k = 1; k <= 40000; ++k) {
    std::snprintf(b, sizeof b, "ZZBIGREC%16.8E%16.8E%16.8E%16.8E\n", 5.0, double(k), 0.5 * k, -1.0);
    own += b;
    std::snprintf(b, sizeof b, "        %16.8E\n", 7.0);
    own += b;
  }
  std::string model = read_file("T1.FEM");
  model.insert(model.find("BNBCD"), own);
  write_file("T1.FEM", model);
  EXPECT_EQ(run_command(kExe).exit_code, 0);
  const std::string listing = read_file("KELDAR.MLG");
  EXPECT_EQ(listing.find("** Error occured during"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Data type ZZBIGREC has    40000 instances"), std::string::npos);
  const std::string written = read_file("T1.FEM");
  const std::size_t first = written.find("ZZBIGREC");
  ASSERT_NE(first, std::string::npos);
  // Every record as written, in their order, after the BNDISPL records (the dictionary's last type here).
  EXPECT_EQ(written.substr(first, own.size()), own);
  EXPECT_GT(first, written.rfind("BNDISPL"));
  EXPECT_EQ(written.substr(first + own.size()), "IEND                0.00            0.00            0.00            0.00\n");
}

// Records of the model's own that the new file goes without (a matrix element, a result series, hydrodynamic
// and soil data: data types of classes other than the model's and the loads') are each named in a warning
// with their count, where they once vanished without a word; the task's output is that of the example.
TEST(ModelLines, RecordsTheNewFileGoesWithoutAreNamed) {
  TempDir dir;
  for (const char* f : {"KELDAR.INP", "T1.FEM", "R1.VIF"}) std::filesystem::copy_file(kInput / f, f);
  ASSERT_EQ(run_command(kConverter + " R1.VIF R1.VIN").exit_code, 0);
  const char* const names[] = {"AMATRIX ", "RDSERIES", "W1PANEL ", "RVSOILAY"};
  std::string extra;
  char b[96];
  for (const char* name : names) {
    for (int k = 1; k <= 2; ++k) {
      std::snprintf(b, sizeof b, "%s%16.8E%16.8E%16.8E%16.8E\n", name, 6.0, double(k), 2.0, 3.0);
      extra += b;
      std::snprintf(b, sizeof b, "        %16.8E%16.8E\n", 4.0, 5.0);
      extra += b;
    }
  }
  std::string model = read_file("T1.FEM");
  model.insert(model.find("GNODE"), extra);
  write_file("T1.FEM", model);
  EXPECT_EQ(run_command(kExe).exit_code, 0);
  const std::string listing = read_file("KELDAR.MLG");
  EXPECT_EQ(listing.find("** Error occured during"), std::string::npos) << listing;
  for (const char* cls : {"AMATRIX  (class MELE)", "RDSERIES (class SERI)", "W1PANEL  (class WHYD)", "RVSOILAY (class SOIL)"}) {
    SCOPED_TRACE(cls);
    const std::size_t at = listing.find(std::string("** WARNING: Data type ") + cls + " is not written into the new file");
    ASSERT_NE(at, std::string::npos) << listing;
    const std::string count = "       Records left out:        2\n";
    EXPECT_EQ(listing.substr(listing.find('\n', at) + 1, count.size()), count);
  }
  const std::string written = read_file("T1.FEM");
  EXPECT_EQ(written.find("AMATRIX"), std::string::npos);
  std::size_t displacements = 0;
  for (std::size_t at = written.find("BNDISPL"); at != std::string::npos; at = written.find("BNDISPL", at + 1)) ++displacements;
  EXPECT_EQ(displacements, 78u);
}

// The examples' files with lines that hold nothing and with padding: an empty line, a line of blanks or of
// blanks and tabs, or a CR alone after every record (and after IEND), a line of zeros after every record
// whose end its layout gives (a GELREF1 written with a 14th word 0 among them). vif2vin and keldar read
// them as the files as they stand, where the copy once stopped at the first such line or took it into the
// record before (a tab alone: a record named by the tab): the new sub-model file is the same, byte for byte
// but the DATE record's lines. And records of a name that neither the record library nor the record-type
// dictionary knows go into the new file as they were read, where they once vanished from it without a word.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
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
/// interface file given lines of nothing and padding, then CHANGE made; empty when a program failed. LISTING:
/// the run's listing.
std::string new_submodel(const std::string& example, bool lined, void (*change)() = nullptr,
                         std::string* listing_out = nullptr) {
  TempDir dir;
  for (const auto& e : std::filesystem::directory_iterator(kInput.parent_path() / example))
    std::filesystem::copy_file(e.path(), e.path().filename());
  const std::string results = example == "forces" ? "S1" : "R1";
  if (lined) {
    with_nothing_and_padding(results + ".VIF");
    if (example != "forces") with_nothing_and_padding("T1.FEM");
  }
  if (change) change();
  const auto converted = run_command(kConverter + " " + results + ".VIF " + results + ".VIN");
  EXPECT_EQ(converted.exit_code, 0) << converted.err;
  EXPECT_EQ(run_command(kExe).exit_code, 0);
  const std::string listing = read_file("KELDAR.MLG");
  EXPECT_EQ(listing.find("** Error occured during"), std::string::npos) << listing;
  if (listing_out) *listing_out = listing;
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
// and soil data: data types of classes other than the model's and the loads'; names the record library knows
// beyond the dictionary) are each named in a warning with their count, where they once vanished without a
// word; so are results of names the dictionary lacks, told by their name (R..., TDRES...), which once went
// into the new file as a model's own. The task's output is that of the example.
TEST(ModelLines, RecordsTheNewFileGoesWithoutAreNamed) {
  TempDir dir;
  for (const char* f : {"KELDAR.INP", "T1.FEM", "R1.VIF"}) std::filesystem::copy_file(kInput / f, f);
  ASSERT_EQ(run_command(kConverter + " R1.VIF R1.VIN").exit_code, 0);
  const char* const names[] = {"AMATRIX ", "RDSERIES", "W1PANEL ", "RVSOILAY", "RDTRANS ", "TDRESEXT", "BROT    ",
                               "GLMASS  "};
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
  for (const char* cls : {"AMATRIX  (class MELE)", "RDSERIES (class SERI)", "W1PANEL  (class WHYD)",
                          "RVSOILAY (class SOIL)", "RDTRANS  (class RESU)", "TDRESEXT (class RESU)",
                          "BROT     (class none)", "GLMASS   (class none)"}) {
    SCOPED_TRACE(cls);
    const std::size_t at = listing.find(std::string("** WARNING: Data type ") + cls + " is not written into the new file");
    ASSERT_NE(at, std::string::npos) << listing;
    const std::string count = "       Records left out:        2\n";
    EXPECT_EQ(listing.substr(listing.find('\n', at) + 1, count.size()), count);
  }
  const std::string written = read_file("T1.FEM");
  for (const char* name : names) EXPECT_EQ(written.find(name), std::string::npos) << name;
  std::size_t displacements = 0;
  for (std::size_t at = written.find("BNDISPL"); at != std::string::npos; at = written.find("BNDISPL", at + 1)) ++displacements;
  EXPECT_EQ(displacements, 78u);
}

namespace {

/// The number of records NAME in the text of a model file.
std::size_t count_of(const std::string& text, const std::string& name) {
  std::size_t n = 0;
  for (std::size_t at = text.find("\n" + name); at != std::string::npos; at = text.find("\n" + name, at + 1)) ++n;
  return n;
}

}  // namespace

// The FORCES example's first element forces turned by a transformation, the identity (RVELNFOR word 4 names
// RDTRANS 1): the new file is the one without it, where the RDTRANS records once went into it as a model's
// own; the listing names them among the records left out.
TEST(ModelLines, ATransformationOfElementForcesStaysOutOfTheNewFile) {
  std::string listing;
  const std::string turned = new_submodel("forces", false, [] {
    EXPECT_TRUE(e2e_test::change_value("S1.VIF", 396, 4, 0, 1));
    e2e_test::add_before_end("S1.VIF", e2e_test::record("RDTRANS", {1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1}, true));
  }, &listing);
  EXPECT_EQ(turned, new_submodel("forces", false));
  EXPECT_NE(listing.find("    ** WARNING: Data type RDTRANS  (class RESU) is not written into the new file\n"
                         "       Records left out:        1\n"),
            std::string::npos)
      << listing;
}

// The name line of element 5001's GELREF1 (line 82) deleted: its two lines of zeros read as padding after the
// GELMNT1 before them. In either task the run goes on, the new file with 7 GELREF1 for 8 elements as the file
// shows them, and a warning names the element and where it stands, where it once went without a word.
TEST(ModelLines, AnElementWhoseReferencesLostTheirNameLineIsNamed) {
  struct Case {
    const char* example;
    void (*change)();
    const char* where;
  };
  const Case cases[] = {
      {"input", [] { EXPECT_TRUE(e2e_test::edit_line("T1.FEM", 82, e2e_test::LineEdit::kDelete)); },
       "       File: T1.FEM, Line: 58\n"},
      {"forces", [] { EXPECT_TRUE(e2e_test::edit_line("S1.VIF", 82, e2e_test::LineEdit::kDelete)); },
       "       Superelement:        1, Type:        1, Index:        1, File: S1.VIN\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.example);
    std::string listing;
    const std::string written = new_submodel(c.example, false, c.change, &listing);
    EXPECT_NE(listing.find(std::string("    ** WARNING: Element without GELREF1, where the other elements have theirs\n"
                                       "       Int. Elem.:        1, Ext. Elem.:     5001\n") +
                           c.where + "       Elements without GELREF1:        1\n"),
              std::string::npos)
        << listing;
    EXPECT_EQ(count_of(written, "GELREF1"), 7u);
    EXPECT_EQ(count_of(written, "GELMNT1"), 8u);
  }
}

namespace {

/// FILE without the first line (its name line) of each GELREF1.
void without_reference_names(const char* file) {
  std::string text;
  for (const std::string& l : read_lines(file))
    if (l.rfind("GELREF1", 0) != 0) text += l + "\n";
  write_file(file, text);
}

}  // namespace

// Every GELREF1 name line of an example's model deleted: their lines of zeros read as padding after the
// GELMNT1 records, and no element names the material. In either task the run goes on, the new file without
// GELREF1 as the file shows it, and a warning names the first material, the materials and the elements, where
// it once went without a word.
TEST(ModelLines, MaterialsThatNoElementNamesAreNamed) {
  struct Case {
    const char* example;
    void (*change)();
    const char* where;
  };
  const Case cases[] = {{"input", [] { without_reference_names("T1.FEM"); }, "       File: T1.FEM, Line: 56\n"},
                        {"forces", [] { without_reference_names("S1.VIF"); },
                         "       Superelement:        1, Type:        1, Index:        1, File: S1.VIN\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.example);
    std::string listing;
    const std::string written = new_submodel(c.example, false, c.change, &listing);
    EXPECT_NE(listing.find(std::string("    ** WARNING: Materials that no element names: the elements have no GELREF1\n"
                                       "       Record: MISOSEL , Material No.:        1\n"
                                       "       Materials:        1, Elements:        8\n") + c.where),
              std::string::npos)
        << listing;
    EXPECT_EQ(count_of(written, "GELREF1"), 0u);
    EXPECT_EQ(count_of(written, "MISOSEL"), 1u);
  }
}

namespace {

/// T1.FEM with its lines FIRST to LAST (from 1; the first begins with BEGINS) made the record lines LINES.
void replace_lines(std::size_t first, std::size_t last, const std::string& begins, const std::string& lines) {
  e2e_test::drop_lines("T1.FEM", first, last, begins);
  std::vector<std::string> text = read_lines("T1.FEM");
  text.insert(text.begin() + static_cast<std::ptrdiff_t>(first - 1), lines.substr(0, lines.size() - 1));
  std::string all;
  for (const std::string& l : text) all += l + "\n";
  write_file("T1.FEM", all);
}

/// A sound model whose GELREF1 name what it holds: the DISPLAS example changed so.
struct SoundCase {
  const char* id;  // the test's name
  void (*change)();
  const char* record;  // a record the new file holds
};
void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.id; }

// A spare material that no element names; the material as an anisotropic one (MORSSOL), also with the
// material's axes in each element (MTRSOL, and MTRMEL and MTRSEL of element 1: word 2 the element, no
// material); element 5001's section a layered
// plate (GSLPLATE, keyed as a section); its thickness given per node (GEONO -1, GELTH 1 and 2); element 5001
// a triangle (FTRS) with its thickness and eccentricity per node (GEONO and ECCNO -1: two lists of three after
// word 13, the last line filled with zeros, so that the record's words beyond 13 are not two lists of its
// number of nodes); an element of no material (MATNO 0); a material numbered 2^24.
const SoundCase kSoundCases[] = {
    {"spare_material", [] { e2e_test::add_before_end("T1.FEM", e2e_test::record("MISOSEL", {2, 2.1e11, 0.3, 7850, 0})); },
     "MISOSEL   2.00000000E+00"},
    {"anisotropic_material",
     [] {
       std::vector<double> words{1, 0, 2.8e11};
       words.resize(30, 0.0);
       e2e_test::drop_lines("T1.FEM", 56, 57, "MISOSEL");
       e2e_test::add_before_end("T1.FEM", e2e_test::record("MORSSOL", words));
     },
     "MORSSOL   1.00000000E+00"},
    {"anisotropic_material_with_its_axes_in_each_element",
     [] {
       std::vector<double> words{1, 0, 2.8e11};
       words.resize(30, 0.0);
       e2e_test::drop_lines("T1.FEM", 56, 57, "MISOSEL");
       std::string axes = e2e_test::record("MORSSOL", words) + e2e_test::record("MTRMEL", {1, 0}) +
                          e2e_test::record("MTRSEL", {1, 0});
       for (int e = 1; e <= 8; ++e) axes += e2e_test::record("MTRSOL", {double(e), 0});
       e2e_test::add_before_end("T1.FEM", axes);
     },
     "MTRSOL    8.00000000E+00"},
    {"section_of_GSLPLATE",
     [] {
       EXPECT_TRUE(e2e_test::change_value("T1.FEM", 84, 1, 0, 3));
       e2e_test::add_before_end("T1.FEM", e2e_test::record("GSLPLATE", {3, 0.1, 0, 0}));
     },
     "GSLPLATE  3.00000000E+00"},
    {"thickness_by_node",
     [] {
       EXPECT_TRUE(e2e_test::change_value("T1.FEM", 84, 1, 0, -1));
       std::vector<std::string> lines = read_lines("T1.FEM");
       std::string list = e2e_test::record("", {1, 1, 1, 1, 2, 2, 2, 2});
       list.pop_back();
       lines.insert(lines.begin() + 84, list);
       std::string text;
       for (const std::string& l : lines) text += l + "\n";
       write_file("T1.FEM", text);
       e2e_test::add_before_end("T1.FEM", e2e_test::record("GELTH", {1, 0.2}) + e2e_test::record("GELTH", {2, 0.3}));
     },
     "GELTH     2.00000000E+00"},
    {"thickness_and_eccentricity_by_node_of_a_triangle",
     [] {
       replace_lines(82, 84, "GELREF1", e2e_test::record("GELREF1", {1, 1, 0, 0, 0, 0, 0, 0, -1, 0, -1, 0, 1, 1, 1, 5, 5, 5, 0, 0}));
       replace_lines(58, 60, "GELMNT1", e2e_test::record("GELMNT1", {5001, 1, 25, 0, 5, 4, 1}));
       e2e_test::add_before_end("T1.FEM", e2e_test::record("GELTH", {1, 0.2}) + e2e_test::record("GECCEN", {5, 0, 0, 0.1}));
     },
     "GECCEN    5.00000000E+00"},
    {"no_material", [] { EXPECT_TRUE(e2e_test::change_value("T1.FEM", 82, 2, 1, 0)); }, "GELREF1   1.00000000E+00  0.0"},
    // Element 5001's material numbered 2^24, the largest whole number the check takes (16777218 stops:
    // ModelFaults' material_number_16777218).
    {"material_numbered_2_to_the_24",
     [] {
       EXPECT_TRUE(e2e_test::change_value("T1.FEM", 82, 2, 1, 16777216));
       e2e_test::add_before_end("T1.FEM", e2e_test::record("MISOSEL", {16777216, 2.1e11, 0.3, 7850, 0}));
     },
     "GELREF1   1.00000000E+00  1.67772160E+07"},
};

std::string sound_case_name(const testing::TestParamInfo<SoundCase>& info) { return info.param.id; }

class ReferencesToRecordsTheModelHolds : public testing::TestWithParam<SoundCase> {};

}  // namespace

// Each sound model of kSoundCases: the run says nothing of its references and the new file holds every record.
TEST_P(ReferencesToRecordsTheModelHolds, AreSound) {
  const SoundCase& c = GetParam();
  std::string listing;
  const std::string written = new_submodel("input", false, c.change, &listing);
  EXPECT_EQ(listing.find("GELREF1 names"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("no element names"), std::string::npos) << listing;
  EXPECT_EQ(count_of(written, "GELREF1"), 8u);
  EXPECT_NE(written.find(c.record), std::string::npos) << written;
}

INSTANTIATE_TEST_SUITE_P(Rows, ReferencesToRecordsTheModelHolds, testing::ValuesIn(kSoundCases), sound_case_name);

// The DISPLAS example's elements numbered with gaps (internal k made 1000 k + 7) and their GELREF1 records in
// the other order, with lines of nothing and padding: a sound model, read without a word about its elements.
TEST(ModelLines, ElementsNumberedWithGapsInAnyOrderAreSound) {
  std::string listing;
  const std::string written = new_submodel("input", true, [] {
    std::vector<std::string> lines = read_lines("T1.FEM");
    std::vector<std::string> references;
    std::string text, last;
    char b[32];
    for (const std::string& l : lines) {
      const std::string name = l.substr(0, l.find(' '));
      if (!name.empty()) last = name;
      std::string line = l;
      const std::size_t field = name == "GELMNT1" ? 24 : name == "GELREF1" ? 8 : 0;
      if (field > 0) {
        std::snprintf(b, sizeof b, "%16.8E", 1000 * std::stod(l.substr(field, 16)) + 7);
        line.replace(field, 16, b);
      }
      if (last == "GELREF1" && !l.empty() && l.find_first_not_of(" \t\r") != std::string::npos) {
        if (!name.empty()) references.emplace_back();
        references.back() += line + "\n";
      } else {
        if (last != "GELREF1" && !references.empty()) {
          for (auto r = references.rbegin(); r != references.rend(); ++r) text += *r;
          references.clear();
        }
        text += line + "\n";
      }
    }
    keldar_test::write_file("T1.FEM", text);
  }, &listing);
  EXPECT_EQ(listing.find("without GELREF1"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("without GELMNT1"), std::string::npos) << listing;
  EXPECT_EQ(count_of(written, "GELREF1"), 8u);
  EXPECT_NE(written.find("GELREF1   8.00700000E+03"), std::string::npos) << written;
}

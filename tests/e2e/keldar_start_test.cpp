// Runs of the built keldar in a fresh folder: the listing with its SHORT banner, the time report and the
// closing box; the backup of an older listing; a folder where the listing cannot be written; the command
// line through the real entry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <regex>

#include "common/test_support.hpp"
#include "e2e/programs.hpp"
#include "platform/os.hpp"

using keldar_test::read_file;
using keldar_test::read_lines;
using keldar_test::run_command;
using keldar_test::TempDir;

namespace {

using e2e::kExe;

// A listing line from texts at 1-based columns, without trailing blanks.
std::string row(std::initializer_list<std::pair<int, std::string>> items) {
  std::string line;
  for (const auto& [col, text] : items) {
    if (line.size() < col - 1 + text.size()) line.resize(col - 1 + text.size(), ' ');
    line.replace(static_cast<std::size_t>(col - 1), text.size(), text);
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line.empty() ? " " : line;
}

// The release date DD-MMM-YYYY from the build date "Mmm dd yyyy".
std::string release_date() {
  std::string b = platform::os::build_date();
  std::string month = b.substr(0, 3);
  for (char& c : month) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return b.substr(4, 2) + "-" + month + "-" + b.substr(7, 4);
}

bool matches(const std::string& line, const std::string& pattern) { return std::regex_match(line, std::regex(pattern)); }

// Checks the listing of a run without input: SHORT banner, the report that KELDAR.INP cannot be opened,
// time report, closing box, nothing else.
void expect_listing(const std::vector<std::string>& lines) {
  ASSERT_EQ(lines.size(), 32u + 6u + 4u + 5u);
  for (int l : {1, 2, 3, 14, 15, 23, 29, 30, 31, 32}) EXPECT_EQ(lines[l - 1], " ") << "line " << l;
  for (int l = 4; l <= 13; ++l) {  // the family picture from column 7
    EXPECT_TRUE(matches(lines[l - 1], R"( {6,}\*[ *]*)")) << "line " << l;
    EXPECT_LE(lines[l - 1].size(), 60u) << "line " << l;
  }
  const std::string frame = row({{9, std::string(64, '*')}});
  EXPECT_EQ(lines[15], frame);
  for (int l : {17, 19, 21}) EXPECT_EQ(lines[l - 1], row({{9, "*"}, {72, "*"}})) << "line " << l;
  EXPECT_EQ(lines[17], row({{9, "*"}, {34, "K E L D A R"}, {72, "*"}}));
  EXPECT_EQ(lines[19], row({{9, "*"}, {14, "Transfer Displacements from Global Model to Sub-Model"}, {72, "*"}}));
  EXPECT_EQ(lines[21], frame);

  // Identification block: left column 3, right column 43, cut at 79 columns.
  auto left = [&](int l) { return lines[l - 1].substr(0, 42); };
  auto right = [&](int l) { return lines[l - 1].size() > 42 ? lines[l - 1].substr(42) : std::string(); };
  auto pad42 = [](std::string s) { return s.append(42 - s.size(), ' '); };
  EXPECT_EQ(left(24), pad42("  Program id   : 3.3-01"));
  EXPECT_TRUE(matches(right(24), R"(Computer         : \d+)")) << right(24);
  EXPECT_EQ(left(25), pad42("  Release date : " + release_date()));
  EXPECT_EQ(right(25), "Impl. update     :");
  EXPECT_TRUE(matches(left(26), R"(  Access time  : \d\d-[A-Z]{3}-\d{4} \d\d:\d\d:\d\d {5})")) << left(26);
  EXPECT_TRUE(matches(right(26), R"(Operating system : Linux \d+\.\d+ \[\d+\])")) << right(26);
  EXPECT_TRUE(matches(left(27), R"(  (User id      : [^ ]+)? *)")) << left(27);
  EXPECT_TRUE(matches(right(27), R"(CPU id           : (\d{10}|-\d{9}))")) << right(27);
  // No configuration file: the installation is a blank and the computer name.
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  const std::string expected_install = ("Installation     :  " + std::string(host)).substr(0, 79 - 42);
  EXPECT_EQ(lines[27], std::string(42, ' ') + expected_install);
  for (const std::string& l : lines) EXPECT_LE(l.size(), 79u);

  const std::vector<std::string> report = {
      "    ** KDGUIF was not able to open User Input Transfer File from Veldo Manager",
      "       or GAVREN to KELDAR",
      "           29:FILE NOT FOUND",
      "       File name: KELDAR.INP",
      "    ** Error occured during user input               :",
      "    ** Routine KDGUIF        , call to OPENSQ        , IERR =      29",
  };
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 32, lines.begin() + 38), report);
  EXPECT_EQ(lines[38], "");
  EXPECT_EQ(lines[39], "       TOTAL TIME CONSUMED IN KELDAR:");
  EXPECT_TRUE(matches(lines[40], R"(       CPU TIME:[ 0-9]{7}\.\d\d  CLOCK TIME:[ 0-9]{7}\.\d\d  CHANNEL TIME:      0\.00)"))
      << lines[40];
  EXPECT_EQ(lines[41], "");
  EXPECT_EQ(lines[42], " ");
  EXPECT_EQ(lines[43], "       +-----------------------------------------------+");
  EXPECT_EQ(lines[44], "       | Finished KELDAR - Sub-Process                 |");
  EXPECT_EQ(lines[45], "       +-----------------------------------------------+");
  EXPECT_EQ(lines[46], " ");
}

}  // namespace

TEST(KeldarStart, ListingWithBannerTimeReportAndClosingBox) {
  TempDir dir;
  const auto r = run_command(kExe);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  expect_listing(read_lines("KELDAR.MLG"));
  EXPECT_FALSE(std::filesystem::exists("KELDAR.MLG.bak"));
}

TEST(KeldarStart, SecondRunKeepsTheFirstListingAsBackup) {
  TempDir dir;
  keldar_test::write_file("KELDAR.MLG.bak", "an older backup\n");
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  const std::string first = read_file("KELDAR.MLG");
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  EXPECT_EQ(read_file("KELDAR.MLG.bak"), first);
  expect_listing(read_lines("KELDAR.MLG"));
}

TEST(KeldarStart, ListingThatCannotBeWrittenEndsWithExitCodeOne) {
  // A working folder that no longer exists: no file can be made there, whoever runs the test.
  TempDir dir;
  const auto r = run_command("mkdir gone && cd gone && rmdir ../gone && " + kExe);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
  EXPECT_EQ(r.err.rfind("Error opening KELDAR.MLG", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("FILE NOT FOUND"), std::string::npos) << r.err;
}

namespace {

struct EntryCase {
  const char* id;
  const char* args;
  const char* out;
};
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.id; }

class KeldarStart : public testing::TestWithParam<EntryCase> {};

}  // namespace

TEST_P(KeldarStart, CommandLineThroughTheEntry) {
  const EntryCase& c = GetParam();
  TempDir dir;
  const auto r = run_command(kExe + " " + c.args);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, c.out);
  expect_listing(read_lines("KELDAR.MLG"));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, KeldarStart,
    testing::Values(
        // The stored values after ARGINFO=ALL are echoed, the frame's window handles last.
        EntryCase{"arginfo_all", "/ARGINFO=ALL /STATUS=n",
                  "     /STATUS = NEW\n     /HWND = (Not specified)\n     /HINST = (Not specified)\n"},
        EntryCase{"ambiguous", "/N=x",
                  "Cmd.Line: Ambiguous match: /N has been ignored.\n"
                  "Cmd.Line: 1 error in parsing of command line arguments.\n"},
        EntryCase{"positional_after_the_name", "/ARGINFO=ALL a b c d",
                  "     /ARG1 = a\n     /ARG2 = b\n     /ARG3 = c\n     /HWND = (Not specified)\n"
                  "     /HINST = (Not specified)\n"},
        // The command line follows the program name without a blank: x joins the name, so a is ARG1.
        EntryCase{"plain_word_joins_the_name", "x /ARGINFO=ALL a",
                  "     /ARG1 = a\n     /HWND = (Not specified)\n     /HINST = (Not specified)\n"}),
    [](const testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.id); });

TEST(KeldarStart, QuotedValuesArriveAsTyped) {
  TempDir dir;
  // Through a real shell, which removes the quotes before keldar sees its arguments.
  const auto r = run_command(kExe + " /ARGINFO=ALL /PREFIX='/data/run1/' \"/ANOTHER=two words\" /SEP=a/b");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "     /PREFIX = /data/run1/\n     /ANOTHER = two words\n     /SEP = a/b\n"
                   "     /HWND = (Not specified)\n     /HINST = (Not specified)\n");
}

TEST(KeldarStart, AListingThatCannotBeWrittenEndsWithCodeOne) {
  TempDir dir;
  // KELDAR.MLG is the full device: every write fails with no space left.
  if (run_command("mknod KELDAR.MLG c 1 7").exit_code != 0) GTEST_SKIP() << "no device nodes here";
  const auto r = run_command(kExe);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("Unit 6 (KELDAR.MLG) could not be written completely, I/O status 608"), std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists("KELDAR.MLG.bak"));  // a device is never moved aside
}

TEST(KeldarStart, ExampleScriptShowsTheListingAndPassesTheExitCodeOn) {
  // The repository root is two levels above the test data folder (which need not exist).
  const std::string script =
      (std::filesystem::path(KELDAR_TEST_DATA).parent_path().parent_path() / "examples" / "run.sh").string();
  struct Case { const char* id; std::string keldar; int code; std::string shown; };
  const Case cases[] = {
      {"real-run", "ln -s " + kExe + " bin/keldar", 0, "| Finished KELDAR - Sub-Process"},
      {"failed-run", "printf '#!/bin/sh\\necho partial > KELDAR.MLG\\nexit 1\\n' > bin/keldar && chmod +x bin/keldar",
       1, "partial"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TempDir dir;
    ASSERT_EQ(run_command("mkdir bin && " + c.keldar).exit_code, 0);
    const auto r = run_command("bash " + script + " bin");
    EXPECT_EQ(r.exit_code, c.code);
    EXPECT_NE(r.out.find("keldar ended with exit code " + std::to_string(c.code) + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;
  }
}

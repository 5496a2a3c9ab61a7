// PGMINI and PGMEND: the listing file with its backup, OUTNAME and INPNAME from the keyword store, the
// installation name joined from the configuration, and the run's end when a file cannot be opened.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/test_support.hpp"
#include "platform/recio.hpp"
#include "runenv/program.hpp"
#include "runenv/store.hpp"

using keldar_test::read_file;
using keldar_test::TempDir;
using keldar_test::write_file;
namespace rio = platform::recio;

namespace {

std::string field(std::string_view s, std::size_t n) {
  std::string f(s.substr(0, std::min(n, s.size())));
  f.resize(n, ' ');
  return f;
}

std::int32_t start(std::string_view style = "NONE") {
  std::int32_t ok = 0;
  runenv::PGMINI(field("KELDAR", 11), field("Title", 100), field("3.3-01", 10), field("", 10), field("", 100),
                 field("30-JUN-2021", 11), field(style, 12), ok);
  return ok;
}

std::string keyword(std::string_view name) {
  std::string value(90, ' ');
  runenv::KEYVAL("GET", name, value);
  return std::string(value.substr(0, value.find_last_not_of(' ') + 1));
}
void set_keyword(std::string_view name, std::string value) { runenv::KEYVAL("PUT", name, value); }

// A configuration file with LINES (each record: mark column, unused column, the line), found through
// KORVATEL.INI in the folder named by WINDIR.
void configure(const TempDir& dir, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += "  " + l + "\n";
  write_file("keldar.cfg", text);
  write_file("KORVATEL.INI", "[GENERAL]\nKORVATEL_PSW=" + dir.path() + "/keldar.cfg\n");
  setenv("WINDIR", dir.path().c_str(), 1);
}

}  // namespace

TEST(ProgramStart, OpensTheListingAndKeepsTheOlderOne) {
  TempDir dir;
  write_file("KELDAR.MLG", "older listing\n");
  EXPECT_EQ(start(), -1);
  EXPECT_TRUE(rio::file_of(6).ends_with("KELDAR.MLG"));
  rio::write_line(6, " a line");
  runenv::PGMEND(field("KELDAR", 11));
  EXPECT_EQ(rio::file_of(6), "");  // back on standard output
  EXPECT_EQ(read_file("KELDAR.MLG"), " a line\n");
  EXPECT_EQ(read_file("KELDAR.MLG.bak"), "older listing\n");
  std::string name(20, ' ');
  runenv::PGMNAM("GET", name);
  EXPECT_EQ(name, field("KELDAR", 20));
}

TEST(ProgramStart, OutnameChoosesTheListing) {
  {
    TempDir dir;
    set_keyword("OUTNAME", "NOOPEN");
    EXPECT_EQ(start(), -1);
    EXPECT_FALSE(std::filesystem::exists("KELDAR.MLG"));
    EXPECT_EQ(rio::file_of(6), "");
  }
  {
    TempDir dir;
    set_keyword("OUTNAME", "run.lst");
    EXPECT_EQ(start(), -1);
    EXPECT_TRUE(rio::file_of(6).ends_with("run.lst"));
    EXPECT_FALSE(std::filesystem::exists("KELDAR.MLG"));
    rio::close(6);
  }
}

TEST(ProgramStart, OutnameAlreadyOpenIsNotOpenedAgain) {
  TempDir dir;
  rio::OpenSpec s;
  s.file = "mine.lst";
  s.status = rio::Status::New;
  ASSERT_EQ(rio::open(30, s), 0);
  rio::write_line(30, "kept");
  set_keyword("OUTNAME", "mine.lst");
  EXPECT_EQ(start(), -1);
  EXPECT_EQ(rio::file_of(6), "");
  EXPECT_FALSE(std::filesystem::exists("mine.lst.bak"));
  rio::close(30);
  EXPECT_EQ(read_file("mine.lst"), "kept\n");
}

TEST(ProgramStart, InputFileFromInpname) {
  TempDir dir;
  write_file("job.inp", "first line\n");
  set_keyword("INPNAME", "job.inp");
  set_keyword("INPFILE", "YES");
  EXPECT_EQ(start(), -1);
  std::string line;
  EXPECT_EQ(rio::read_line(5, line), 0);
  EXPECT_EQ(line, "first line");
  runenv::PGMEND(field("KELDAR", 11));
  EXPECT_EQ(rio::file_of(5), "");  // INPFILE set: the input unit is closed too
}

TEST(ProgramStartDeathTest, InputFileThatCannotBeOpenedEndsTheRun) {
  TempDir dir;
  set_keyword("INPNAME", "missing.inp");
  EXPECT_EXIT(start(), testing::ExitedWithCode(1), "^Error opening missing.inp: +29:FILE NOT FOUND\n$");
}

TEST(ProgramStartDeathTest, OutsideABatchRunTwoErrorBoxesSayWhichFileAndWhy) {
  struct Case { const char* id; const char* key; const char* name; };
  const Case cases[] = {
      {"listing", "OUTNAME", "no-such-folder/run.lst"},
      {"input", "INPNAME", "missing.inp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TempDir dir;
    EXPECT_EXIT(
        {
          runenv::set_frame_batch(0);
          set_keyword(c.key, c.name);
          start();
        },
        testing::ExitedWithCode(1),
        testing::MatchesRegex(std::string("Error: Error opening ") + c.name + "\nError: +29:FILE NOT FOUND\n"));
  }
}

TEST(ProgramStart, InstallationJoinedFromTheConfiguration) {
  struct Case { const char* id; std::vector<std::string> config; std::string want; };
  // 40 words of ten characters over a line and its continuation lines: cut at 80 characters.
  std::vector<std::string> forty = {"INSTALLATION"};
  std::string want_forty;
  for (int w = 1; w <= 40; ++w) {
    std::string word = "WORD" + std::string(w < 10 ? "0" : "") + std::to_string(w) + "xxxx";
    if (forty.back().size() + 11 > 70) forty.push_back("");
    forty.back() += " " + word;
    if (w > 1) want_forty += " ";
    want_forty += word;
  }
  const Case cases[] = {
      {"two-words", {"INSTALLATION SITE A"}, "SITE A"},
      {"forty-words", forty, want_forty.substr(0, 80)},
      {"no-installation-line", {"LETTER-CASE UPPER"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // In a child process each, so that every case starts with an empty keyword store; a start that stops
    // the child leaves its folder to the parent's root.
    keldar_test::ChildTempRoot children;
    EXPECT_EXIT(
        {
          std::string seen;
          {  // the folder goes before the child exits
            TempDir dir;
            configure(dir, c.config);
            start();
            seen = "[" + keyword("INSTALLATION") + "] " + std::to_string(runenv::keycom().count) + " entries";
          }
          std::fputs(seen.c_str(), stderr);
          std::exit(0);
        },
        testing::ExitedWithCode(0),
        testing::Eq("[" + c.want + "] " + (c.want.empty() ? "0" : "1") + " entries"));
  }
}

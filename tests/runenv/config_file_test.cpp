// The configuration file: locating it through the ini files or the installation home, reading with
// marks, continuations, MSIZE filtering, include files, options and the echo file, the 2000-line limit,
// and the questions CFGGET and MEMSIZ answer.
#include <cstdlib>

#include <gtest/gtest.h>

#include "common/test_support.hpp"
#include "runenv/config.hpp"
#include "runenv/fields.hpp"
#include "runenv/host.hpp"
#include "runenv/install.hpp"
#include "runenv/store.hpp"

using namespace runenv;
using keldar_test::read_lines;
using keldar_test::TempDir;
using keldar_test::write_file;

namespace {

/// The deferred lines under "CFGFIL", trimmed.
std::vector<std::string> deferred() {
  std::vector<std::string> lines(10, std::string(132, ' '));
  std::int32_t got = 0, flag = 0;
  DEFMSG("GET", "CFGFIL", lines, 10, got, flag);
  lines.resize(static_cast<std::size_t>(got));
  for (std::string& l : lines) l = std::string(trimmed(l));
  return lines;
}

std::vector<std::string> stored() {
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < cfgcom().count; ++i) out.emplace_back(trimmed(cfgcom().lines[static_cast<std::size_t>(i)]));
  return out;
}

std::string computer() {
  std::string name(80, ' ');
  HOSTNM(name);
  return std::string(trimmed(name));
}

/// A working folder that also holds the ini files (WINDIR points at it).
struct IniFolder {
  TempDir dir;
  IniFolder() { setenv("WINDIR", dir.path().c_str(), 1); }
};

/// Writes the configuration file NAME, names it in KORVATEL.INI and reads it for KELDAR; the status.
std::int32_t read_config(const std::string& name, const std::string& text) {
  write_file("KORVATEL.INI", "[GENERAL]\nKORVATEL_PSW=" + name + "\n");
  write_file(name, text);
  std::int32_t status = -1;
  CFGRED(99, "KELDAR", status);
  return status;
}

}  // namespace

TEST(ConfigFile, ReadsMarksContinuationsMsizeIncludesAndOptions) {
  IniFolder ini;
  const std::string host = computer();
  write_file("KORVATEL.INI", "[GENERAL]\nKORVATEL_PSW=" + ini.dir.path() + "/main.cfg\n");
  write_file("main.cfg",
             "  INSTALLATION SITE A\n"
             ". DROPPED BY ITS MARK\n"
             "  LETTER-CASE UPPER\n"
             "  MSIZE-OTHER 100\n"
             "    continuation of another program's size\n"
             "  MSIZE-KELDAR-DHSBUF 5000 " + host + "=8000\n"
             "  MSIZE-KELDAR-SCRATCH 5000 NOT-THIS-COMPUTER=8000\n"
             "  MSIZE-TOLMAR 7\n"
             "  MSIZE 300\n"
             "  LOCAL-ADDRESSES a b\n"
             "    c d\n"
             "  K:abc def\n"
             "  TAB\tSEPARATED\n"
             "  @inc.cfg\n"
             "  @missing.cfg\n"
             "  CONFIG-OPTIONS PRINT\n"
             "  CONFIG-OPTIONS  PRINT\n"
             "INSTALLATION IN COLUMN 1\n");
  write_file("inc.cfg", "  INCLUDED LINE\n  @inc2.cfg\r\n");
  write_file("inc2.cfg", "  NESTED ONE");
  std::int32_t status = 0;
  CFGRED(99, "GET-STATUS", status);
  EXPECT_EQ(status, -1);
  CFGRED(99, "KELDAR", status);
  EXPECT_EQ(status, 0);
  const std::vector<std::string> want = {
      "INSTALLATION SITE A", "LETTER-CASE UPPER", "MSIZE-KELDAR-DHSBUF 5000 " + host + "=8000",
      "MSIZE-KELDAR-SCRATCH 5000 NOT-THIS-COMPUTER=8000", "MSIZE-TOLMAR 7", "MSIZE 300", "LOCAL-ADDRESSES a b",
      "  c d", "K:abc def", "TAB SEPARATED", "@inc.cfg", "@missing.cfg", "CONFIG-OPTIONS PRINT",
      "CONFIG-OPTIONS  PRINT", "STALLATION IN COLUMN 1", "INCLUDED LINE", "@inc2.cfg", "NESTED ONE"};
  EXPECT_EQ(stored(), want);
  EXPECT_EQ(deferred(), std::vector<std::string>{" Configuration file opened: " + ini.dir.path() + "/main.cfg"});
  CFGRED(99, "GET-STATUS", status);
  EXPECT_EQ(status, 1);

  // The echo: no private directory (the ini named the file), the directory that was opened, the count
  // in 10 digits, every line after five blanks.
  std::vector<std::string> echo = {" Config directory : " + fit(ini.dir.path() + "/main.cfg", 80),
                                   " No of lines      : " + std::string(8, ' ') + "18"};
  for (std::int32_t i = 0; i < cfgcom().count; ++i) echo.push_back("     " + cfgcom().lines[static_cast<std::size_t>(i)]);
  echo[2 + 9] = "     " + fit("TAB\tSEPARATED", 70);   // the echo is written before tabs become blanks
  EXPECT_EQ(read_lines("config.dbg"), echo);
}

TEST(ConfigFile, QuestionsAndSizes) {
  IniFolder ini;
  const std::string host = computer();
  if (host.size() > 40) GTEST_SKIP() << "computer name too long for a 70-character line";
  write_file("VELDO.INI", "[Veldo]\nVELDO_PSW=cfg\n");
  write_file("cfg",
             "  INSTALLATION SITE A\n"
             "  MSIZE-KELDAR-DHSBUF 5000 " + host + "=8000\n"
             "  MSIZE-KELDAR-SCRATCH 5000 NOT-THIS-COMPUTER=8000\n"
             "  MSIZE-KELDAR-WORDS 12.5\n"
             "  MSIZE 300\n"
             "  LOCAL-ADDRESSES a b\n"
             "    c d\n"
             "  K:abc def\n"
             "  KEY: whole rest\n");
  std::int32_t status = 0;
  CFGRED(99, "KELDAR", status);
  ASSERT_EQ(status, 0);

  struct Case { const char* id; const char* request; const char* key; int n; std::vector<std::string> want; int found; };
  const Case cases[] = {
      {"GET words", "GET", "INSTALLATION", 4, {"SITE", "A", ",", ","}, 2},
      {"GET with continuation", "GET", "LOCAL-ADDRESSES", 5, {"a", "b", "c", "d", ","}, 4},
      {"GET up to N", "GET", "LOCAL-ADDRESSES", 3, {"a", "b", "c"}, 3},
      {"GET needs the whole key", "GET", "INSTALL", 2, {",", ","}, 0},
      {"GET-TAIL word", "GET-TAIL", "K", 1, {"abc"}, 1},
      {"GET-TAIL after a blank", "GET-TAIL", "KEY", 1, {" whole rest"}, 1},
      {"IDENTS", "IDENTS", "MSIZE", 6,
       {"MSIZE-KELDAR-DHSBUF", "MSIZE-KELDAR-SCRATCH", "MSIZE-KELDAR-WORDS", "MSIZE", ",", ","}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<std::string> values(static_cast<std::size_t>(c.n), std::string(20, '?'));
    std::int32_t found = -1;
    CFGGET(c.request, c.key, values, c.n, found);
    EXPECT_EQ(found, c.found);
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], fit(c.want[i], 20)) << i;
  }

  std::string program = "KELDAR";
  PGMNAM("PUT", program);
  std::int32_t size = -1;
  MEMSIZ("DHSBUF", size);
  EXPECT_EQ(size, 8000);   // this computer's value
  MEMSIZ("SCRATCH", size);
  EXPECT_EQ(size, 5000);   // another computer named: the plain value
  MEMSIZ("WORDS", size);
  EXPECT_EQ(size, 300);    // 12.5 is no integer: on to the next key
  MEMSIZ("", size);
  EXPECT_EQ(size, 300);

  std::string install(80, ' '), cpu(80, ' '), os(80, ' ');
  std::int32_t hostno = 0, lcase = 9;
  SYSINF(install, cpu, os, hostno, lcase);
  EXPECT_EQ(install, fit("SITE " + host, 80));
  EXPECT_EQ(lcase, 0);
}

TEST(ConfigFile, CandidatesFromTheInstallationHome) {
  IniFolder ini;
  write_file("korvatel.ini", "[General]\nKORVATEL_HOME=" + ini.dir.path() + "/inst\n");
  keldar_test::run_command("mkdir -p inst/etc && printf '  LETTER-CASE UPPER\\n' > inst/etc/vldcnfg");
  std::int32_t status = 0;
  CFGRED(99, "KELDAR", status);
  EXPECT_EQ(status, 0);
  // Entry 0 (lconfig.cfg) fails without a line; entry 1 opens.
  EXPECT_EQ(deferred(), std::vector<std::string>{" Configuration file opened: " + ini.dir.path() + "/inst/etc/vldcnfg"});
  EXPECT_TRUE(LCUPPR());
}

TEST(ConfigFile, NoFileAnywhere) {
  IniFolder ini;
  write_file("veldo.ini", "[Veldo]\nVELDO_HOME=" + ini.dir.path() + "/none/\n");
  std::int32_t status = 0;
  CFGRED(99, "KELDAR", status);
  EXPECT_EQ(status, -29);
  EXPECT_EQ(cfgcom().count, 0);
  EXPECT_EQ(deferred(), (std::vector<std::string>{
                            " Configuration file failed: " + ini.dir.path() + "/none//etc/vldcnfg",
                            " Configuration file failed: /opt/keldar/etc/vldcnfg"}));
  std::vector<std::string> values(2, std::string(8, ' '));
  std::int32_t found = 9;
  CFGGET("GET", "INSTALLATION", values, 2, found);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(values[0], fit(",", 8));
  std::int32_t size = -1;
  MEMSIZ("DHSBUF", size);
  EXPECT_EQ(size, 0);
  std::string install(80, ' '), cpu(80, ' '), os(80, ' ');
  std::int32_t hostno = 0, lcase = 9;
  SYSINF(install, cpu, os, hostno, lcase);
  EXPECT_EQ(install, fit(" " + computer(), 80));   // no INSTALLATION: a blank and the computer name
}

TEST(ConfigFile, DefaultHomeWithoutIniFiles) {
  IniFolder ini;
  std::int32_t status = 0;
  CFGRED(99, "KELDAR", status);
  EXPECT_LT(status, 0);
  EXPECT_EQ(deferred(), (std::vector<std::string>{" Configuration file failed: /opt/keldar/etc/vldcnfg",
                                                 " Configuration file failed: /opt/keldar/etc/vldcnfg"}));
}

// A configuration path longer than its 80-character field is refused, not cut and opened.
TEST(ConfigFile, OverlongPathIsRefused) {
  IniFolder ini;
  const std::string dir = ini.dir.path() + "/" + std::string(90 - ini.dir.path().size() % 10, 'd');
  keldar_test::run_command("mkdir -p " + dir);
  const std::string file = dir + "/c";
  write_file(file, "  INSTALLATION LONG\n");
  write_file(dir.substr(0, 80), "  INSTALLATION CUT\n");   // what a cut name would have opened
  write_file("KORVATEL.INI", "[GENERAL]\nKORVATEL_PSW=" + file + "\n");
  std::int32_t status = 0;
  CFGRED(99, "KELDAR", status);
  EXPECT_EQ(status, -43);
  EXPECT_EQ(cfgcom().count, 0);
  EXPECT_EQ(deferred(), std::vector<std::string>{" Configuration file failed: " + file.substr(0, 80)});
}

TEST(ConfigFile, StopsAtTwoThousandLines) {
  IniFolder ini;
  std::string text;
  for (int i = 1; i <= 2100; ++i) text += "  L" + std::to_string(i) + "\n";
  text += "  @more\n";
  write_file("big.cfg", text);
  write_file("more", "  MORE\n");
  write_file("KORVATEL.INI", "[GENERAL]\nKORVATEL_PSW=big.cfg\n");
  std::int32_t status = 0;
  CFGRED(99, "KELDAR", status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(cfgcom().count, 2000);
  EXPECT_EQ(stored().back(), "L2000");
}

TEST(ConfigFile, ReadAllKeepsOtherProgramsLines) {
  IniFolder ini;
  write_file("KORVATEL.INI", "[GENERAL]\nKORVATEL_PSW=all.cfg\n");
  write_file("all.cfg", "  CONFIG-OPTIONS  READALL \n  MSIZE-OTHER 1\n  CONFIG-OPTIONS  NOREADALL \n  MSIZE-OTHER 2\n");
  std::int32_t status = 0;
  CFGRED(99, "KELDAR", status);
  EXPECT_EQ(stored(), (std::vector<std::string>{"CONFIG-OPTIONS  READALL", "MSIZE-OTHER 1", "CONFIG-OPTIONS  NOREADALL"}));
  EXPECT_FALSE(keldar_test::read_file("config.dbg").size());
}

TEST(ConfigFile, WordsOfALine) {
  std::string line = fit("KEY  one two", 30);
  std::string word(5, '?');
  CFGFLD("GET", line, 2, word);
  EXPECT_EQ(word, "two  ");
  CFGFLD("GET", line, 3, word);
  EXPECT_EQ(word, "     ");
  word = "new";
  CFGFLD("PUT", line, 1, word);   // in place of word 1 and everything after it
  EXPECT_EQ(line, fit("KEY  new", 30));
  CFGFLD("PUT", line, 4, word);   // missing words 2 and 3 become ", "
  EXPECT_EQ(line, fit("KEY  new , , new", 30));
}

TEST(ConfigFile, IniValuesIntoFields) {
  IniFolder ini;
  write_file("korvatel.ini", "[General]\nKORVATEL_HOME=/inst/home\n");
  std::string value(6, '?');
  GETINI("General   ", "KORVATEL_HOME ", "korvatel.ini  ", value);
  EXPECT_EQ(value, "/inst/");
  GETINI("General", "MISSING", "korvatel.ini", value);
  EXPECT_EQ(value, std::string(6, ' '));
  std::string home(20, '?');
  GETHOM(home);
  EXPECT_EQ(home, fit("/inst/home", 20));
  EXPECT_FALSE(GetIniValue("Veldo", "VELDO_HOME", "veldo.ini").has_value());
}

// An option is a word with a blank on each side within characters 16 to 70; of a pair, the one looked for
// later (NOPRINT after PRINT) wins within a line, and a later line wins over an earlier one.
TEST(ConfigFile, PrintOptionNeedsBlanksOnBothSides) {
  struct Case { const char* id; std::string lines; bool echo; };
  const Case cases[] = {
      {"one blank after the key", "  CONFIG-OPTIONS PRINT\n", false},
      {"two blanks after the key", "  CONFIG-OPTIONS  PRINT\n", true},
      {"ends in column 70", "  CONFIG-OPTIONS" + std::string(51, ' ') + "PRINT\n", false},
      {"longer word", "  CONFIG-OPTIONS  PRINTING \n", false},
      {"NOPRINT in the same line", "  CONFIG-OPTIONS  NOPRINT PRINT \n", false},
      {"a later line", "  CONFIG-OPTIONS  NOPRINT\n  CONFIG-OPTIONS  PRINT\n", true},
      {"not in column 1 of the line", "   CONFIG-OPTIONS  PRINT\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    IniFolder ini;
    ASSERT_EQ(read_config("opt.cfg", "  KEY 1\n" + c.lines), 0);
    EXPECT_EQ(keldar_test::run_command("test -f config.dbg").exit_code == 0, c.echo);
  }
}

// A continuation line follows the last judged line: dropped at the start, kept across a marked line and
// into an included file, dropped after another program's size line.
TEST(ConfigFile, ContinuationsFollowTheLastJudgedLine) {
  IniFolder ini;
  write_file("inc.cfg", "    kept after the include line\n  MSIZE-KELDAR 9\n");
  ASSERT_EQ(read_config("main.cfg",
                        "    dropped: nothing judged yet\n"
                        "  KEEP 1\n"
                        ". MARKED\n"
                        "    kept after the marked line\n"
                        "  MSIZE-OTHER 5\n"
                        "    dropped with MSIZE-OTHER\n"
                        "  @inc.cfg\n"),
            0);
  EXPECT_EQ(stored(), (std::vector<std::string>{"KEEP 1", "  kept after the marked line", "@inc.cfg",
                                               "  kept after the include line", "MSIZE-KELDAR 9"}));
}

// The program's own key comes before the plain MSIZE; of several values naming the computer the last
// counts, even when it does not read as a number; continuation lines add values.
TEST(ConfigFile, SizesFromTheProgramKeyAndTheLastComputerValue) {
  IniFolder ini;
  const std::string host = computer();
  if (host.size() > 20) GTEST_SKIP() << "computer name too long for the lines";
  ASSERT_EQ(read_config("size.cfg",
                        "  MSIZE-KELDAR 700 " + host + "=1 " + host + "=900\n"
                        "  MSIZE-KELDAR-ZERO 0 " + host + "=0\n"
                        "  MSIZE-KELDAR-LAST 50 " + host + "=7 " + host + "=x\n"
                        "  MSIZE-KELDAR-CONT 40\n"
                        "    " + host + "=4000\n"
                        "  MSIZE 300\n"),
            0);
  std::string program = "KELDAR";
  PGMNAM("PUT", program);
  struct Case { const char* item; std::int32_t want; };
  const Case cases[] = {{"ANY", 900}, {"ZERO", 900}, {"LAST", 50}, {"CONT", 4000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    std::int32_t size = -1;
    MEMSIZ(c.item, size);
    EXPECT_EQ(size, c.want);
  }
}

// A ":" in the last column gives no value.
TEST(ConfigFile, TailWithTheColonInTheLastColumn) {
  IniFolder ini;
  const std::string key = "T" + std::string(68, 'x');
  ASSERT_EQ(read_config("tail.cfg", "  " + key + ":\n  " + key + ":\n"), 0);
  std::vector<std::string> values(1, std::string(8, '?'));
  std::int32_t found = -1;
  CFGGET("GET-TAIL", key, values, 1, found);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(values[0], fit(",", 8));
}

// The installation information is built at the first SYSINF and kept; LCUPPR asks the lines each time.
TEST(ConfigFile, InstallationInformationIsKeptForTheRun) {
  IniFolder ini;
  ASSERT_EQ(read_config("site.cfg", "  INSTALLATION FIRST SITE\n"), 0);
  std::string install(80, ' '), cpu(80, ' '), os(80, ' ');
  std::int32_t hostno = 0, lcase = 9;
  SYSINF(install, cpu, os, hostno, lcase);
  EXPECT_EQ(install, fit("FIRST " + computer(), 80));
  ASSERT_EQ(read_config("site.cfg", "  INSTALLATION SECOND\n  LETTER-CASE UPPER\n"), 0);
  std::string again(80, ' ');
  SYSINF(again, cpu, os, hostno, lcase);
  EXPECT_EQ(again, install);
  EXPECT_EQ(lcase, 0);
  EXPECT_TRUE(LCUPPR());
}

// The argument file: which sections apply, that stored values are kept, and what is printed.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "runenv/cmdline.hpp"

namespace {

using runenv::arg_store;
using runenv::ArgStore;
using runenv::TextIn;

// Text value of the stored argument NAME (exact stored name), or "(absent)".
std::string value_of(const std::string& name) {
  for (const runenv::ArgEntry& e : arg_store().entries) {
    if (e.name == name) return e.text ? *e.text : "(no text)";
  }
  return "(absent)";
}

struct ParseRun {
  std::int32_t result;
  std::string out;
};

// Runs the front end's parse for program KELDAR with COMMAND_LINE after the fixed argument text, with the
// argument file args.txt holding FILE.
ParseRun run(const std::string& command_line, const std::string& file) {
  keldar_test::write_file("args.txt", file);
  arg_store() = ArgStore{};
  const std::string text = "/NOHEADER /NAME=KELDAR " + command_line;
  const TextIn texts[] = {"KELDAR", text};
  testing::internal::CaptureStdout();
  const std::int32_t result = runenv::ParseArguments("KELDAR", 2, texts);
  return {result, testing::internal::GetCapturedStdout()};
}

TEST(ArgumentFile, SectionsThatApply) {
  keldar_test::TempDir dir;
  const struct {
    const char* id;
    std::string file;
    std::string status;   // STATUS afterwards
  } cases[] = {
      {"own-section-after-other", "[other]\n/STATUS=OLD\n[Keldar]\nHEADER=SHORT\nSTATUS=NEW\n", "NEW"},
      {"before-first-section", "/STATUS=OLD\n[other]\n", "(absent)"},
      {"veldo-any-case", "[veldo]\n  STATUS=UNKNOWN\n", "UNKNOWN"},
      {"header-without-bracket", "[KELDAR\nSTATUS=OLD\n", "(absent)"},
      {"other-section-ends-own", "[KELDAR]\nSTATUS=OLD\n[X]\nSTATUS=NEW\n", "OLD"},
      {"crlf-and-blank-lines", "[KELDAR]\r\n\r\n   \r\n/STATUS=NEW\r\n", "NEW"},
      {"first-file-value-kept", "[KELDAR]\nSTATUS=OLD\nSTATUS=NEW\n", "OLD"},
      {"no-final-line-end", "[KELDAR]\nSTATUS=NEW", "NEW"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const ParseRun r = run("/ARGFILE=args.txt", c.file);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(value_of("STATUS"), c.status);
    EXPECT_EQ(value_of("HEADER"), "NONE");   // from the argument text, never replaced by the file
  }
}

TEST(ArgumentFile, CommandLineValuesAreNeverReplaced) {
  keldar_test::TempDir dir;
  const ParseRun r = run("/ARGFILE=args.txt /PREFIX=cmd /ARGINFO=NONE",
                    "[KELDAR]\n/PREFIX=file /COMPANY=acme\nARGINFO=ALL\n/MYARG=1\n");
  EXPECT_EQ(value_of("PREFIX"), "cmd");
  EXPECT_EQ(value_of("COMPANY-NAME"), "acme");
  // The store keeps NONE from the command line, but the level follows the file's line.
  EXPECT_EQ(value_of("ARGINFO"), "NONE");
  EXPECT_EQ(arg_store().arginfo, 2);
  EXPECT_EQ(r.out, "     /MYARG = 1\n");
  EXPECT_EQ(arg_store().replace, 1);
}

TEST(ArgumentFile, ErrorsInTheFile) {
  keldar_test::TempDir dir;
  const ParseRun r = run("/ARGFILE=args.txt", "[KELDAR]\n  N=x\n/NAME= \n/STATUS=OLD -LX\n");
  EXPECT_EQ(r.result, 3);
  EXPECT_EQ(r.out,
            "Cmd.Line: Ambiguous match: /N has been ignored.\n"
            "Cmd.Line: Cannot interpret: N=x\n\n"
            "Cmd.Line: Missing value after /NAME= \n"
            "Cmd.Line: Cannot interpret: /NAME= \n\n"
            "Cmd.Line: -L must stand by itself.\n"
            "Cmd.Line: Cannot interpret: /STATUS=OLD -LX\n\n");
  EXPECT_EQ(value_of("STATUS"), "OLD");
}

TEST(ArgumentFile, LongLinesAreReadInChunks) {
  keldar_test::TempDir dir;
  // 255 characters make one chunk; the rest of the line is read as a line of its own.
  const std::string first = "/COMPANY=" + std::string(246, 'c');
  run("/ARGFILE=args.txt", "[KELDAR]\n" + first + "/STATUS=NEW\n");
  EXPECT_EQ(value_of("COMPANY-NAME"), std::string(246, 'c'));
  EXPECT_EQ(value_of("STATUS"), "NEW");
}

TEST(ArgumentFile, OpeningMessagesByLevel) {
  keldar_test::TempDir dir;
  ParseRun r = run("/ARGINFO=ALL /ARGFILE=args.txt", "[KELDAR]\n");
  EXPECT_EQ(r.out, "     /ARGFILE = args.txt\nReading arg. file:  args.txt \n");
  r = run("/ARGINFO=ALL /ARGFILE=nofile", "");
  EXPECT_EQ(r.out, "     /ARGFILE = nofile\nArg. file :  nofile not found\n");
  r = run("/ARGFILE=nofile", "");
  EXPECT_EQ(r.out, "");

  arg_store() = ArgStore{};
  EXPECT_EQ(runenv::ReadArgFile("KELDAR"), -1);   // no ARGFILE given
  runenv::TokenizeArgs("/NOARGFILE");
  EXPECT_EQ(runenv::ReadArgFile("KELDAR"), -1);
}

}  // namespace

// The command-line parser: what each argument text stores, and what it prints by the ARGINFO level.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runenv/cmdline.hpp"

namespace {

using runenv::arg_store;
using runenv::ArgStore;
using runenv::TextIn;

// The parts of a store entry that most tests compare. Type and real value are left out here and
// have a test of their own.
struct Stored {
  std::string name;
  std::optional<std::string> text;
  std::int32_t ival;
  // An absent text and an empty one compare as different, which separates /NOARGFILE from
  // /PREFIX=''.
  bool operator==(const Stored&) const = default;
};

// GoogleTest prints failed comparisons through this operator. Quotes around a present text keep ""
// apart from (none) and make trailing blanks visible.
std::ostream& operator<<(std::ostream& os, const Stored& s) {
  return os << s.name << "=" << (s.text ? "\"" + *s.text + "\"" : std::string("(none)")) << "/" << s.ival;
}

// Entries are copied in the order of the store, so comparing the result also checks the order in
// which names were first stored.
std::vector<Stored> stored() {
  std::vector<Stored> out;
  for (const runenv::ArgEntry& e : arg_store().entries) out.push_back({e.name, e.text, e.ival});
  return out;
}

const std::optional<std::string> none;

// Parses TEXT as a command line on a fresh store and returns what it printed.
std::string parse(const std::string& text, std::int32_t& errors) {
  // The store is shared by the whole program; without a new one, entries and the ARGINFO level of
  // an earlier case would still apply.
  arg_store() = ArgStore{};
  const TextIn args[] = {text};
  // GoogleTest allows one capture of stdout at a time, so each start must be paired with the
  // GetCapturedStdout that ends it.
  testing::internal::CaptureStdout();
  errors = runenv::ParseCmdLine(1, args);
  return testing::internal::GetCapturedStdout();
}

// The closing line that ParseCmdLine prints after the single messages; the two-errors case shows
// its plural form.
const std::string one_error = "Cmd.Line: 1 error in parsing of command line arguments.\n";

// WANT lists the entries in store order, OUT is the exact printed text, and ERRORS is what
// ParseCmdLine returns.
struct Case {
  const char* id;
  std::string text;
  std::vector<Stored> want;
  std::string out;
  std::int32_t errors;
};

// Names are stored in full however short they are written. For a listed keyword the integer is its
// place in the list, as in /HEAD=SHORT giving HEADER, SHORT, 1, and -1 marks a value outside the
// list, which is still kept. An ambiguous keyword value stores nothing and is not counted as an
// error. A repeated name replaces the earlier value instead of adding an entry.
TEST(CommandLine, WhatEachArgumentTextStoresAndPrints) {
  // A slash ends an unquoted value, so /PREFIX=C:/data also stores an argument called data, while
  // quotes keep the slash. An unclosed quote runs to the end of the text and picks up a trailing
  // blank. After a missing value the rest of the text is not read: /NAME= /HEADER=SHORT stores
  // neither name.
  const Case cases[] = {
      {"keyword-abbreviated", "/HEAD=SHORT", {{"HEADER", "SHORT", 1}}, "", 0},
      {"keyword-not-listed", "/HEADER=ON", {{"HEADER", "ON", -1}}, "", 0},
      {"keyword-negated", "/NOHEAD", {{"HEADER", "NONE", 0}}, "", 0},
      {"keyword-lower-case", "/status=unk", {{"STATUS", "UNKNOWN", 2}}, "", 0},
      {"keyword-hyphen-parts", "/DI-D=vga /P-P-S=A4",
       {{"DISPLAY-DEVICE", "VGA", 16}, {"PLOT-PAGE-SIZE", "A4", 4}}, "", 0},
      {"keyword-ambiguous-value", "/PLOT-COLOUR=O", {}, "", 0},
      {"keyword-without-value", "/STATUS", {}, "Cmd.Line: /STATUS must have a value.\n" + one_error, 1},
      {"ambiguous-name", "/N=x", {}, "Cmd.Line: Ambiguous match: /N has been ignored.\n" + one_error, 1},
      {"switch-ignores-value", "/FORCED-EXIT=NO", {{"FORCED-EXIT", "ON", 1}}, "", 0},
      {"switch-negated", "/NOFORCED", {{"FORCED-EXIT", "OFF", 0}}, "", 0},
      {"value-ends-at-slash", "/PREFIX=C:/data", {{"PREFIX", "C:", 0}, {"data", none, 0}}, "", 0},
      {"quoted-value", "/PREFIX='C:/data' /COMPANY=\"A B\"", {{"PREFIX", "C:/data", 0}, {"COMPANY-NAME", "A B", 0}},
       "", 0},
      {"empty-quotes", "/PREFIX='' /NAME=x", {{"PREFIX", "", 0}, {"NAME", "x", 0}}, "", 0},
      {"unterminated-quote", "/PREFIX='a b", {{"PREFIX", "a b ", 0}}, "", 0},
      {"blanks-around-equals", "/PREFIX = p", {{"PREFIX", "p", 0}}, "", 0},
      {"file-negated", "/NOARGFILE", {{"ARGFILE", none, 0}}, "", 0},
      {"dash-l", "-l", {{"INTERFACE", "LINE", 0}}, "", 0},
      {"dash-line", "-Line", {{"INTERFACE", "LINE", 0}}, "", 0},
      {"dash-l-joined", "-LX", {}, "Cmd.Line: -L must stand by itself.\n" + one_error, 1},
      {"dash-line-joined", "-linex", {}, "Cmd.Line: -line must stand by itself.\n" + one_error, 1},
      {"integer-whole-real", "/READ-SUPERELEMENT=2.0", {{"READ-SUPERELEMENT", "2.0", 2}}, "", 0},
      {"integer-fraction", "/READ-SUPERELEMENT=2.5", {},
       "Cmd.Line: /READ-SUPERELEMENT(=2.5) must have an integer value.\n" + one_error, 1},
      {"integer-at-bound", "/READ-SUPERELEMENT=2147483647", {},
       "Cmd.Line: /READ-SUPERELEMENT(=2147483647) must have an integer value.\n" + one_error, 1},
      {"integer-without-value", "/WINDOW-SIZE", {},
       "Cmd.Line: /WINDOW-SIZE must have an integer value.\n" + one_error, 1},
      {"integer-negated", "/NOREAD", {{"READ-SUPERELEMENT", none, 0}}, "", 0},
      {"real-d-exponent", "/EYEDIR-X=1.5D2", {{"EYEDIR-X", "1.5D2", 0}}, "", 0},
      {"real-refused", "/EYEDIR-Y=abc", {}, "Cmd.Line: /EYEDIR-Y(=abc) must have a numerical value.\n" + one_error, 1},
      {"positional-words", "a b c d", {{"ARG1", "a", 0}, {"ARG2", "b", 0}, {"ARG3", "c", 0}}, "", 0},
      {"positional-ends-at-slash", "a/NAME=n", {{"ARG1", "a", 0}, {"NAME", "n", 0}}, "", 0},
      {"unknown-name-as-text", "/Colour=red /Colour=blue", {{"Colour", "blue", 0}}, "", 0},
      {"last-wins", "/STATUS=OLD /STATUS=NEW", {{"STATUS", "NEW", 1}}, "", 0},
      {"missing-name", "/ /NAME=n", {{"NAME", "n", 0}}, "Cmd.Line: Missing command line argument after / \n" + one_error,
       1},
      {"missing-value-ends-reading", "/NAME= /HEADER=SHORT", {},
       "Cmd.Line: Missing value after /NAME= \n" + one_error, 1},
      {"two-errors", "/N=x -LX /NAME=n", {{"NAME", "n", 0}},
       "Cmd.Line: Ambiguous match: /N has been ignored.\nCmd.Line: -L must stand by itself.\n"
       "Cmd.Line: 2 errors in parsing of command line arguments.\n",
       2},
      {"arginfo-none-silences", "/ARGINFO=NONE /N=x", {{"ARGINFO", "NONE", 0}}, "", 1},
      {"arginfo-all-echoes-later-values", "/ARGINFO=ALL /STATUS=old /NOARGFILE",
       {{"ARGINFO", "ALL", 2}, {"STATUS", "OLD", 0}, {"ARGFILE", none, 0}},
       "     /STATUS = OLD\n     /ARGFILE = (Not specified)\n", 0},
      {"arginfo-outside-list", "/ARGINFO=SOME /N=x", {{"ARGINFO", "SOME", -1}}, "", 1},
      {"blank-text", "   ", {}, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::int32_t errors = 0;
    // This must come first, since stored() reads the store that parse has just filled.
    const std::string out = parse(c.text, errors);
    EXPECT_EQ(stored(), c.want);
    // ARGINFO acts on what follows it: ALL echoes the later arguments but not itself, and NONE
    // silences both the messages and the closing line.
    EXPECT_EQ(out, c.out);
    // Errors are counted even when nothing is printed, so /ARGINFO=NONE /N=x still returns 1. A
    // text of blanks returns -1 instead of a count.
    EXPECT_EQ(errors, c.errors);
  }
}

TEST(CommandLine, RealAndTypeOfStoredValues) {
  std::int32_t errors = 0;
  // One argument of each kind. MYARG is no known name, so its value stays text although it is a
  // number; READ and FORCED are abbreviations.
  parse("/EYEDIR-X=1.5D2 /MYARG=1 /READ=7 /FORCED", errors);
  const std::vector<runenv::ArgEntry>& e = arg_store().entries;
  // ASSERT stops the test here if the count is wrong, so the indexing below cannot run past the
  // end.
  ASSERT_EQ(e.size(), 4u);
  // D is read as an exponent letter like E: 1.5D2 is 1.5 times 100.
  EXPECT_EQ(e[0].rval, 150.0);
  EXPECT_EQ(e[0].type, runenv::ARG_REAL);
  EXPECT_EQ(e[1].type, runenv::ARG_TEXT);
  EXPECT_EQ(e[2].type, runenv::ARG_INTEGER);
  EXPECT_EQ(e[2].ival, 7);
  EXPECT_EQ(e[3].type, runenv::ARG_SWITCH);
}

TEST(CommandLine, PositionalCountRunsOnAcrossTexts) {
  arg_store() = ArgStore{};
  // Numbering continues in the second call, so c becomes ARG3. A fourth word has no place: d is
  // dropped without being counted as an error.
  EXPECT_EQ(runenv::TokenizeArgs("a b"), 0);
  EXPECT_EQ(runenv::TokenizeArgs("c d"), 0);
  EXPECT_EQ(stored(), (std::vector<Stored>{{"ARG1", "a", 0}, {"ARG2", "b", 0}, {"ARG3", "c", 0}}));
  // An absent text gives -1, the same result as the blank text in the table above.
  EXPECT_EQ(runenv::TokenizeArgs(std::nullopt), -1);
}

TEST(CommandLine, ArgumentTextOfTheEntry) {
  // The entry puts "/NOHEADER /NAME=" and the program name before the process command line.
  const struct {
    const char* id;
    std::string command_line;
    std::vector<Stored> want;
    std::string out;
  } cases[] = {
      {"arginfo-after-name", "/ARGINFO=ALL",
       {{"EXECUTABLE", "KELDAR", 0}, {"HEADER", "NONE", 0}, {"NAME", "KELDAR", 0}, {"ARGINFO", "ALL", 2}}, ""},
      {"plain-word-joins-name", "x", {{"EXECUTABLE", "KELDAR", 0}, {"HEADER", "NONE", 0}, {"NAME", "KELDARx", 0}}, ""},
      {"ambiguous-n", "/N=x", {{"EXECUTABLE", "KELDAR", 0}, {"HEADER", "NONE", 0}, {"NAME", "KELDAR", 0}},
       "Cmd.Line: Ambiguous match: /N has been ignored.\n" + one_error},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    arg_store() = ArgStore{};
    // No blank separates the program name from the command line here. A slash ends the name, but a
    // plain word is joined to it, and x gives the name KELDARx.
    const std::string text = "/NOHEADER /NAME=KELDAR" + c.command_line;
    // The first text is the program itself and is stored as EXECUTABLE; only the second is split
    // into arguments.
    const TextIn texts[] = {"KELDAR", text};
    testing::internal::CaptureStdout();
    runenv::ParseArguments("KELDAR", 2, texts);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    EXPECT_EQ(stored(), c.want);
  }
}

TEST(CommandLine, StoreHoldsAHundredNames) {
  arg_store() = ArgStore{};
  // DispatchArg returns the place of the entry counted from 1, so each new name must return its
  // own number k.
  for (int k = 1; k <= 100; ++k) ASSERT_EQ(runenv::DispatchArg(std::string("X").append(std::to_string(k)), "v"), k);
  testing::internal::CaptureStdout();
  // X101 needs a new place and is refused as one error. X7 already has one, so its value is still
  // replaced although the store is full.
  EXPECT_EQ(runenv::TokenizeArgs("/X101=v /X7=w"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cmd.Line: Too many command line arguments. Max 100 allowed.\n");
  EXPECT_EQ(arg_store().entries.size(), 100u);
  // X7 was the seventh name stored and sits at index 6.
  EXPECT_EQ(arg_store().entries[6].text, "w");
}

TEST(CommandLine, SetKnownArgRefusals) {
  arg_store() = ArgStore{};
  struct {
    const char* id;
    // ROW is an index into the table of known arguments; the messages show row 2 as /PREFIX and
    // row 14 as /READ-SUPERELEMENT.
    std::int32_t row, negated;
    std::string message;
  } cases[] = {
      {"row-below", -1, 0, "SetKnownArg called with illegal index: -1\n"},
      {"row-above", 34, 0, "SetKnownArg called with illegal index: 34\n"},
      {"negation-not-allowed", 2, 1, "Negation (/NOPREFIX) of /PREFIX is not allowed.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(runenv::SetKnownArg(c.row, c.negated, "v"), -1);
    // SetKnownArg returns -1 and leaves its message in the store's pending text, where each
    // refusal replaces the one before.
    EXPECT_EQ(arg_store().pending, c.message);
  }
  // A message longer than the pending text's 512 characters is cut there, keeping its line end.
  const std::string value(600, 'x');
  // The argument at this row takes an integer, so the long value is refused and quoted in the
  // message.
  EXPECT_EQ(runenv::SetKnownArg(14, 0, value), -1);
  // The text is cut to 511 characters and the line end makes 512. The opening part has 20
  // characters, which leaves room for 491 of the 600 x.
  EXPECT_EQ(arg_store().pending, ("/READ-SUPERELEMENT(=" + value).substr(0, 511) + "\n");
  // None of the refused calls above has stored an entry.
  EXPECT_TRUE(arg_store().entries.empty());
}

TEST(CommandLine, ValuesReadByNameAndThroughTheBridge) {
  arg_store() = ArgStore{};
  runenv::TokenizeArgs("/INTERFACE=LINE /NAME=n /FORCED /ARGFILE /PLOT-FORMAT=POST /PLOT-PAGE=A3");
  // LONG is entered directly and becomes the seventh entry, after the six from the command line.
  runenv::DispatchArg("LONG", std::string(300, 'v'));
  struct {
    const char* id;
    std::string name;
    // FIELD is the length of the receiving text, which GETARG fills to the end with blanks.
    std::size_t field;
    std::string value;
    // The status is 0 for a value, 1 when the argument is absent or has no text, 2 for an
    // ambiguous name and -4 for a value that had to be cut. PLOT is ambiguous because two stored
    // names begin with it.
    std::int32_t status;
  } cases[] = {
      {"full-name", "NAME", 4, "n   ", 0},
      {"abbreviation", "INTER", 10, "LINE      ", 0},
      {"field-with-blanks", "INTER     ", 10, "LINE      ", 0},
      {"lower-case", "forced", 3, "ON ", 0},
      {"ambiguous", "PLOT", 4, "    ", 2},
      {"not-given", "BATCH", 4, "    ", 1},
      {"given-without-text", "ARGFILE", 4, "    ", 1},
      {"cut-to-field", "LONG", 256, std::string(256, 'v'), -4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The # filling shows whether the whole field is overwritten, also in the cases that return no
    // value.
    std::string value(c.field, '#');
    std::int32_t status = 99;
    runenv::GETARG(c.name, value, status);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(status, c.status);
  }
  std::int32_t status = 0;
  // The value comes back without padding. POST was completed to POSTSCRIPT when it was stored.
  EXPECT_EQ(runenv::GetArgValue("PLOT-F", status), "POSTSCRIPT");
  // ARGFILE counts as given although it has no text, where GETARG reports 1. An ambiguous or
  // absent name counts as not given.
  EXPECT_EQ(runenv::IsArgGiven("ARGF"), 1);
  EXPECT_EQ(runenv::IsArgGiven("PLOT"), 0);
  EXPECT_EQ(runenv::IsArgGiven(std::nullopt), 0);
  // The result is again the place in the store: seven entries are there already, so HWND is the
  // eighth.
  EXPECT_EQ(runenv::StoreIntArg("HWND", 123), 8);
  EXPECT_EQ(arg_store().entries.back().type, runenv::ARG_INTEGER);
  EXPECT_EQ(arg_store().entries.back().ival, 123);
}

TEST(CommandLine, NameMatching) {
  const struct {
    const char* full;
    const char* written;
    // The result is -1 for a full match in any letter case, 0 for none, and otherwise the length
    // of the full name, such as 14 for PLOT-PAGE-SIZE. Each part between hyphens may be shortened
    // by itself, so P-P-S matches and P-X does not. EXI is refused for EXIT, although a single H
    // is enough for HEADER.
    std::int32_t want;
  } matches[] = {
      {"DISPLAY-DEVICE", "DI-D", 14}, {"PLOT-PAGE-SIZE", "p-p-s", 14}, {"PLOT-PAGE-SIZE", "PLOT-PAGE-SIZE", -1},
      {"PLOT-PAGE-SIZE", "P-X", 0},    {"EXIT", "EXI", 0},               {"EXIT", "exit", -1},
      {"NAME", "NAMES", 0},            {"NAME", "", 0},                  {"AB-C D", "A-C", 0},
      {"AB-CD", "A-C", 5},
      {"-X", "-", 2},                  {"AB-CD", "-CD", 0},              {"HEADER", "H", 6},
  };
  for (const auto& m : matches) {
    SCOPED_TRACE(std::string(m.full) + " / " + m.written);
    EXPECT_EQ(runenv::MatchAbbrev(m.full, m.written), m.want);
  }
  EXPECT_EQ(runenv::MatchAbbrev(std::nullopt, "A"), 0);

  // The second argument limits how many names are searched, so one array serves several cases. The
  // result is an index from 0, -1 for an ambiguous name and -2 when nothing matches.
  const std::string_view names[] = {"LIST", "LISTING", "LIST", "OTHER"};
  EXPECT_EQ(runenv::LookupName(names, 2, "LIST"), 0);       // a full match wins over an abbreviation
  EXPECT_EQ(runenv::LookupName(names, 3, "LIST"), -1);      // two full matches
  EXPECT_EQ(runenv::LookupName(names, 2, "LIS"), -1);       // two abbreviations
  EXPECT_EQ(runenv::LookupName(names, 4, "OTH"), 3);
  EXPECT_EQ(runenv::LookupName(names, 4, "NONE"), -2);
  EXPECT_EQ(runenv::LookupName(names, 0, "LIST"), -2);
  EXPECT_EQ(runenv::LookupName(names, 4, std::nullopt), -2);
}

TEST(CommandLine, NumbersOfValues) {
  const struct {
    const char* text;
    std::int32_t valid;
    // Blanks may follow a number but not precede it, and only one sign is allowed. Hexadecimal,
    // infinite and NaN forms are refused, though the C library's strtod takes them. A value too
    // small becomes a valid 0, while one too large is refused.
    double value;
  } reals[] = {
      {"1.5D2", 1, 150.0}, {"1.5d-1", 1, 0.15}, {"+5", 1, 5.0},   {"-.5", 1, -0.5},   {"7  \t", 1, 7.0},
      {"1e-400", 1, 0.0},  {"+-5", 0, 0},       {" 5", 0, 0},     {"5x", 0, 0},       {"0x10", 0, 0},
      {"1e400", 0, 0},     {"-1e400", 0, 0},    {"-inf", 0, 0},   {"nan", 0, 0},      {"", 0, 0},
      {"   ", 0, 0},       {"e5", 0, 0},        {"+", 0, 0},
  };
  for (const auto& r : reals) {
    SCOPED_TRACE(r.text);
    double v = -99.0;
    EXPECT_EQ(runenv::ParseReal(r.text, v), r.valid);
    // After a refusal the value is not compared; only the result code counts then.
    if (r.valid) {
      EXPECT_EQ(v, r.value);
    }
  }
  const struct {
    const char* text;
    std::int32_t valid;
    // The number is read as a real and must be whole, so 2.0 and 1D3 are accepted. The limits
    // themselves are excluded: 2147483646 passes, 2147483647 does not.
    std::int32_t value;
  } integers[] = {
      {"2.0", 1, 2},          {"2147483646", 1, 2147483646}, {"-2147483646", 1, -2147483646},
      {"2147483647", 0, 0},   {"-2147483647", 0, 0},         {"2.5", 0, 0},
      {"1D3", 1, 1000},
  };
  for (const auto& i : integers) {
    SCOPED_TRACE(i.text);
    std::int32_t v = -99;
    EXPECT_EQ(runenv::ParseInteger(i.text, v), i.valid);
    if (i.valid) {
      EXPECT_EQ(v, i.value);
    }
  }
  double v = 0;
  EXPECT_EQ(runenv::ParseReal(std::nullopt, v), 0);
}

}  // namespace

namespace {

TEST(FrontEndTexts, AbsentAndPresentTexts) {
  using runenv::Text;
  // An absent text stays absent when copied; it does not turn into an empty one.
  EXPECT_EQ(runenv::CopyText(std::nullopt), std::nullopt);
  EXPECT_EQ(runenv::CopyTextN("abcdef", 3), "abc");
  EXPECT_EQ(runenv::CopyTextN("ab", 3), "ab");
  EXPECT_EQ(runenv::JoinTexts("ab", "cd"), "abcd");
  // An absent side counts as empty in a join, and the result is absent only when both sides are.
  EXPECT_EQ(runenv::JoinTexts(std::nullopt, "cd"), "cd");
  EXPECT_EQ(runenv::JoinTexts("ab", std::nullopt), "ab");
  EXPECT_EQ(runenv::JoinTexts(std::nullopt, std::nullopt), std::nullopt);
  Text held;
  // Appending to an absent text starts it, and appending an absent text leaves it as it is. These
  // are the steps that build the argument text of the entry.
  runenv::AppendText(held, "/NOHEADER /NAME=");
  runenv::AppendText(held, "KELDAR");
  runenv::AppendText(held, std::nullopt);
  EXPECT_EQ(held, "/NOHEADER /NAME=KELDAR");
  runenv::FreeText(held);
  EXPECT_EQ(held, std::nullopt);
  EXPECT_EQ(runenv::UpperText("aZ-9b"), "AZ-9B");
  EXPECT_EQ(runenv::TextLength(std::nullopt), 0);
  EXPECT_EQ(runenv::TextLength("abc"), 3);
  // An absent text counts as empty but, a few lines below, not as blank; the text "" is blank.
  EXPECT_EQ(runenv::IsEmptyText(std::nullopt), 1);
  EXPECT_EQ(runenv::IsEmptyText(" "), 0);
  EXPECT_EQ(runenv::IsBlankText(" \t\r\n\v\f"), 1);
  EXPECT_EQ(runenv::IsBlankText(""), 1);
  EXPECT_EQ(runenv::IsBlankText(std::nullopt), 0);
  EXPECT_EQ(runenv::EqualNoCase("Keldar", "KELDAR"), 1);
  EXPECT_EQ(runenv::EqualNoCase("Keldar", "KELDARS"), 0);
  // Two absent texts do not compare as equal, unlike two empty ones in EqualText.
  EXPECT_EQ(runenv::EqualNoCase(std::nullopt, std::nullopt), 0);
  EXPECT_EQ(runenv::EqualText("Keldar", "KELDAR"), 0);
  EXPECT_EQ(runenv::EqualText("", ""), 1);
  EXPECT_EQ(runenv::PrefixNoCase("abcX", "ABCY", 3), 1);
  EXPECT_EQ(runenv::PrefixNoCase("abcX", "ABCY", 4), 0);
  // At most N characters are compared, and a text that ends earlier matches only if the other ends
  // there too: "ab" and "AB" agree for N = 5, "ab" and "ABC" do not.
  EXPECT_EQ(runenv::PrefixNoCase("ab", "AB", 5), 1);
  EXPECT_EQ(runenv::PrefixNoCase("ab", "ABC", 5), 0);
  EXPECT_EQ(runenv::PrefixNoCase("ab", std::nullopt, 1), 0);
  EXPECT_EQ(runenv::AllocPointers(3).size(), 3u);
  EXPECT_TRUE(runenv::AllocPointers(0).empty());
}

}  // namespace

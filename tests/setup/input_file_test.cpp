// The input file KELDAR.INP: small files mapped to the reported code and tag and to the settings they
// give, the defaults at the end of the file, the list records and their limits.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "runenv/fields.hpp"
#include "runenv/message_listing.hpp"
#include "setup/run_parameters.hpp"

namespace {

using setup::FileNames;
using setup::KDPARM;

struct InputRun {
  std::int32_t ierr = 0;
  std::int32_t code = 0;       // the code KDSTAT reported (0 when none)
  std::string callee;          // the "call to" tag of that report
  float tol = 0;
  FileNames prefix, name, ext;
  std::string task = std::string(8, ' ');
  std::vector<std::string> lines;  // the listing
};

/// Runs KDGUIF on a KELDAR.INP holding CONTENT (no file at all when CONTENT is null).
InputRun read_input(const char* content) {
  keldar_test::MessageListing listing;
  if (content) keldar_test::write_file("KELDAR.INP", content);
  InputRun r;
  setup::KDGUIF(r.tol, r.prefix, r.name, r.ext, 22, r.ierr, r.task, 6);
  r.lines = listing.take();
  const std::regex report(R"( +\*\* Routine KDGUIF +, call to (.{14}), IERR = +(-?\d+))");
  for (const std::string& l : r.lines) {
    std::smatch m;
    if (std::regex_match(l, m, report)) {
      r.callee = std::string(runenv::trimmed(m[1].str()));
      r.code = std::stoi(m[2].str());
    }
  }
  return r;
}

bool mentions(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

std::string trim(const std::string& s) { return std::string(runenv::trimmed(s)); }

// Every stop of the reader: its code, the tag of the scanner last called, and the first line of the message
// that names what stopped it (the keyword and the line of the file, or the limit), where a bare status line
// once told most of them.
TEST(InputFile, ErrorCodesAndTags) {
  struct Case { const char* label; const char* content; std::int32_t code; const char* callee; const char* says; };
  const Case cases[] = {
      {"no file", nullptr, 29, "OPENSQ", "File name: KELDAR.INP"},
      {"unknown keyword", "KDNOTHING 1\n", -1002, "TXSALT", "ERROR: First word of a line is no keyword of KELDAR.INP"},
      {"abbreviates eight", "KDS 1\n", -992, "TXSALT", "ERROR: First word of a line abbreviates more than one keyword"},
      {"no line count", "KDTASKSW\n", -1003, "TXGWRD", "ERROR: Word of KDTASKSW is missing"},
      {"line count not whole", "KDTASKSW 1.5 1\n", -2, "TXGINT", "ERROR: Word of KDTASKSW is not a whole number"},
      {"line count below 1", "KDTASKSW 0 1\n", -1004, "TXGINT", "ERROR: Line count of KDTASKSW is below 1"},
      // A count that would skip the next record unread: the new support once went missing.
      {"count takes in a record", "KDSRENAM 3 S1\nKDNEWBCS 2 1 6\n1 2 3 111111\n", -1005, "",
       "ERROR: Line count of KDSRENAM takes in a line that begins a record"},
      {"no task", "KDTASKSW 1\n", -2001, "TXGWRD", "ERROR: Word of KDTASKSW is missing"},
      {"no tolerance", "KDCOOTOL 1\n", -2101, "TXGWRD", "ERROR: Word of KDCOOTOL is missing"},
      {"bad tolerance", "KDCOOTOL 1 x\n", -3, "TXGREA", "ERROR: Word of KDCOOTOL is not a number"},
      {"no global name", "KDGLONAM 1\n", -2501, "KD_TXGFLN", "ERROR: Word of KDGLONAM is missing"},
      {"no results name", "KDSRENAM 1\n", -3101, "KD_TXGFLN", "ERROR: Word of KDSRENAM is missing"},
      {"scope without n", "KDSSCOPE 1 1\n", -2802, "TXGWRD", "ERROR: Word of KDSSCOPE is missing"},
      {"scope count", "KDSSCOPE 2 1 2\n1 5\n2 7\n", -10002, "",
       "ERROR: Line count of KDSSCOPE is not 1 + its number of pairs"},
      {"scope count giving 0", "KDSSCOPE 2 1 -10000\n", -2899, "",
       "ERROR: Line count of KDSSCOPE is not 1 + its number of pairs"},
      {"scope count beyond 32 bits", "KDSSCOPE 2147483647 1 2\n", -2899, "",
       "ERROR: Line count of KDSSCOPE is not 1 + its number of pairs"},
      {"scope pair without index", "KDSSCOPE 3 1 2\n1 5\n2\n", -104, "TXGWRD", "ERROR: Word of KDSSCOPE is missing"},
      {"scope blank pair line", "KDSSCOPE 2 1 1\n\n", -101, "TXGWRD", "ERROR: Word of KDSSCOPE is missing"},
      {"sets beyond 100", "KDSETSCP 1 101\n", -2910, "", "Maximum number of Superelements with SETs to searh"},
      {"set line without name", "KDSETSCP 3 1\n1 1 1\nGROUP\n", -29603, "TXGWRD", "ERROR: Word of KDSETSCP is missing"},
      {"sets count too large", "KDSETSCP 5 1\n1 1 1\nGROUP name\n", -29903, "TXGWRD",
       "ERROR: Line count of KDSETSCP is larger than its lines"},
      {"new BCs count", "KDNEWBCS 3 1 6\n1 2 3 4\n", -200001, "",
       "ERROR: Line count of KDNEWBCS is not 1 + its number of nodes"},
      {"new BCs ndof", "KDNEWBCS 2 1 7\n1 2 3 4\n", -3203, "", "ERROR: Number of DOFs of KDNEWBCS (word 4) is not 3 to 6"},
      {"new BC line without code", "KDNEWBCS 2 1 6\n1 2 3\n", -204, "TXGWRD", "ERROR: Word of KDNEWBCS is missing"},
      {"new BCs beyond 1000", "KDNEWBCS 1002 1001 6\n", -3204, "", "Maximum number of new boundary condition nodes (1000)"},
      {"new BC code below 0", "KDNEWBCS 3 2 6\n1 2 3 111111\n4 5 6 -1\n", -3205, "", "ERROR: Code of a KDNEWBCS line is below 0"},
      {"new BC code beyond its DOFs", "KDNEWBCS 2 1 3\n1 2 3 1111\n", -3206, "",
       "ERROR: Code of a KDNEWBCS line has more digits than its DOFs"},
      {"all classes skipped", "KDNTSRCH 1 1011\n", -4001, "", "Search in Elements specified, but also specified to skip"},
      // A list whose line count runs past the end of the file: BASE - L, the file holding its lines to L.
      {"scope past the end of the file", "KDSSCOPE 3 2 2\n4 4\n5 5\nKDSSCOPE 3 1 2\n1 5\n", -28902, "",
       "ERROR: Lines of KDSSCOPE run past the end of the file"},
      {"sets past the end of the file", "KDSETSCP 5 1\n1 1 2\nGROUP one\n% x\n", -29903, "TXGWRD",
       "ERROR: Lines of KDSETSCP run past the end of the file"},
      {"new BCs past the end of the file", "KDNEWBCS 2 1 6\n", -32901, "",
       "ERROR: Lines of KDNEWBCS run past the end of the file"},
  };
  for (const Case& c : cases) {
    const InputRun r = read_input(c.content);
    EXPECT_EQ(r.ierr, -1) << c.label;
    EXPECT_EQ(r.code, c.code) << c.label;
    EXPECT_EQ(r.callee, c.callee) << c.label;
    EXPECT_TRUE(mentions(r.lines, c.says)) << c.label;
  }
}

// A new boundary condition's code word gives the fix codes of its DOFs, one digit each: below 0 it would write
// a fix code below 0, with more digits than DOFs it would lose the first ones. The reader stops naming the
// line of the record, the DOFs and the code, where both were once stored as read.
TEST(InputFile, NewBoundaryConditionCodesStopNamingTheirLine) {
  const struct {
    const char* content;
    std::vector<std::string> says;
  } cases[] = {
      {"KDNEWBCS 3 2 6\n1 2 3 111111\n% a comment\n4 5 6 -1\n",
       {"ERROR: Code of a KDNEWBCS line is below 0",
        "KDNEWBCS line:        3, No. of DOFs:        6, Code (word 4):          -1"}},
      {"KDNEWBCS 2 1 3\n1 2 3 1111\n",
       {"ERROR: Code of a KDNEWBCS line has more digits than its DOFs",
        "KDNEWBCS line:        2, No. of DOFs:        3, Code (word 4):        1111"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    const InputRun r = read_input(c.content);
    EXPECT_EQ(r.ierr, -1);
    for (const std::string& text : c.says) EXPECT_TRUE(mentions(r.lines, text)) << text;
  }
  // The largest code of its DOFs is taken.
  const InputRun r = read_input("KDNEWBCS 2 1 3\n1 2 3 999\n");
  EXPECT_EQ(r.ierr, 0);
  EXPECT_EQ(setup::kdparm().NEWBC_CODE[0], 999);
}

// A list record whose line count is not 1 + its number of pairs or nodes, and a KDNEWBCS of DOFs outside 3
// to 6, stop the reading naming the keyword, its line in the file and both numbers, where the code alone
// (KDNEWBCS 1 6: "call to , IERR = -6") once told it.
TEST(InputFile, ListCountsThatDoNotFitTheirListNameKeywordAndLine) {
  const struct {
    const char* content;
    std::int32_t code;
    std::vector<std::string> says;
  } cases[] = {
      {"KDTASKSW 1 2\nKDNEWBCS 1 6\n", -6,
       {"ERROR: Line count of KDNEWBCS is not 1 + its number of nodes", "File: KELDAR.INP, Line:        2",
        "Line count:        1, No. of nodes:           6"}},
      {"% scope\nKDSSCOPE 2 1 2\n1 5\n2 7\n", -10002,
       {"ERROR: Line count of KDSSCOPE is not 1 + its number of pairs", "File: KELDAR.INP, Line:        2",
        "Line count:        2, No. of pairs:           2"}},
      {"KDNEWBCS 2 1 7\n1 2 3 4\n", -3203,
       {"ERROR: Number of DOFs of KDNEWBCS (word 4) is not 3 to 6", "File: KELDAR.INP, Line:        1",
        "No. of DOFs:           7"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    const InputRun r = read_input(c.content);
    EXPECT_EQ(r.ierr, -1);
    EXPECT_EQ(r.code, c.code);
    for (const std::string& text : c.says) EXPECT_TRUE(mentions(r.lines, text)) << text;
  }
}

// A list record whose line count runs past the end of the file stops the reading, where its nodes (or
// pairs) once went missing without a word: the message names the keyword, its line in the file, its count
// and the lines the file holds of it (comment lines not counted).
TEST(InputFile, AListThatRunsPastTheEndOfTheFileIsNamed) {
  const InputRun r = read_input("KDTASKSW 1 2\n% the support\nKDNEWBCS 3 2 6\n1 2 3 111111\n% last\n");
  EXPECT_EQ(r.ierr, -1);
  EXPECT_EQ(r.code, -32902);
  for (const std::string text : {"ERROR: Lines of KDNEWBCS run past the end of the file",
                                 "File: KELDAR.INP, Line:        3", "Line count:        3, Lines in the file:        2"})
    EXPECT_TRUE(mentions(r.lines, text)) << text;
  EXPECT_FALSE(mentions(r.lines, "No new boundary conditions"));
}

// A word that should be a number and is not, or is missing, names its keyword (in full, also when
// abbreviated), the line of the file (comment lines counted), the word and what it holds; a first word
// that is no keyword names itself.
TEST(InputFile, AWordThatIsNoNumberIsNamed) {
  struct Case { const char* label; const char* content; std::vector<std::string> says; };
  const Case cases[] = {
      {"line count", "% a comment\nKDTASKSW 1.5 1\n",
       {"ERROR: Word of KDTASKSW is not a whole number", "File: KELDAR.INP, Line:        2",
        "Word:        2, Value: 1.5"}},
      {"real item, keyword abbreviated", "kdcoo 1 0.0l\n",
       {"ERROR: Word of KDCOOTOL is not a number", "Line:        1", "Word:        3, Value: 0.0l"}},
      {"scope pair after a comment", "KDSSCOPE 2 1 1\n% the pair\n2O 2\n",
       {"ERROR: Word of KDSSCOPE is not a whole number", "Line:        3", "Word:        1, Value: 2O"}},
      {"pair line without index", "KDTASKSW 1 1\nKDSSCOPE 3 1 2\n1 5\n% the second\n2\n",
       {"ERROR: Word of KDSSCOPE is missing", "File: KELDAR.INP, Line:        5", "Word:        2"}},
      {"no keyword", "KDTASKSW 1 1\n\n1 1\n",
       {"ERROR: First word of a line is no keyword of KELDAR.INP", "File: KELDAR.INP, Line:        3",
        "Word:        1, Value: 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const InputRun r = read_input(c.content);
    EXPECT_EQ(r.ierr, -1);
    for (const std::string& text : c.says) EXPECT_TRUE(mentions(r.lines, text)) << text;
  }
}

// Line ends: LF and CR LF read alike, a missing last line end too; a file whose lines end in CR alone, which
// once read as one line of 132 characters and ran with the defaults (element matching where the file asks for
// node matching), stops naming the line and the CR's column, and so does a CR anywhere else in a line, also in
// a comment or a line a count skips. A line whose text goes on past column 132 stops naming it, where the cut
// once lost the rest; blanks there, a comment and a line a count skips are passed over as before.
TEST(InputFile, LineEndsAndTextPastTheCut) {
  const std::string lines[] = {"% node matching", "KDTASKSW 1 1", "KDMATELN 1 2", "KDCOOTOL 1 0.01"};
  const auto joined = [&](const char* end) {
    std::string t;
    for (const std::string& l : lines) t += l + end;
    return t;
  };
  const std::string crlf = joined("\r\n");
  for (const std::string& content : {joined("\n"), crlf, crlf.substr(0, crlf.size() - 2)}) {
    SCOPED_TRACE(content);
    const InputRun r = read_input(content.c_str());
    ASSERT_EQ(r.ierr, 0);
    EXPECT_EQ(trim(setup::kdparm().MATCH_MODE), "NODE");
    EXPECT_FLOAT_EQ(r.tol, 0.01f);
  }
  const std::string past = "KDSUBNAM 1 " + std::string(121, 'a') + "b";  // 133 characters
  // CR_ALONE: the file is said to end its lines in CR alone (text and another CR after the first).
  struct Case { const char* label; std::string content; std::int32_t code; std::vector<std::string> says; bool cr_alone = false; };
  const Case stops[] = {
      {"CR alone", joined("\r"), -1006,
       {"ERROR: Line of KELDAR.INP holds a CR before its end", "File: KELDAR.INP, Line:        1, Column:       16",
        "The file's lines end in CR alone: end them in LF or CR LF"}, true},
      {"CR alone after two LF lines", "KDTASKSW 1 1\nKDCOOTOL 1 0.01\nKDMATELN 1 2\rKDSKBNBX 1 1\r", -1006,
       {"File: KELDAR.INP, Line:        3, Column:       13"}},
      {"three lines of CR alone after two LF lines", "KDTASKSW 1 1\nKDCOOTOL 1 0.01\nKDMATELN 1 2\rKDSKBNBX 1 1\r% end\r", -1006,
       {"File: KELDAR.INP, Line:        3, Column:       13"}, true},
      {"CR CR LF", "KDTASKSW 1 1\r\r\n", -1006, {"File: KELDAR.INP, Line:        1, Column:       13"}},
      {"a stray CR in a line that LF ends", "KDTASKSW 1 1\nKDMATELN 1\r 2\n", -1006,
       {"File: KELDAR.INP, Line:        2, Column:       11"}},
      {"CR in a skipped line", "KDCOOTOL 2 0.5\nx\ry\nKDTASKSW 1 1\n", -1006, {"Line:        2, Column:        2"}},
      {"file name past column 132", "KDTASKSW 1 1\n" + past + "\n", -1007,
       {"ERROR: Line of KELDAR.INP holds text past column 132",
        "File: KELDAR.INP, Line:        2, Characters:      133"}},
      {"pair line past column 132", "KDSSCOPE 2 1 1\n1 1" + std::string(129, ' ') + "2\n", -1007,
       {"File: KELDAR.INP, Line:        2, Characters:      133"}},
      {"set line past column 132", "KDSETSCP 3 1\n1 1 1\nGROUP " + std::string(127, 'n') + "\n", -1007,
       {"File: KELDAR.INP, Line:        3, Characters:      133"}},
  };
  for (const Case& c : stops) {
    SCOPED_TRACE(c.label);
    const InputRun r = read_input(c.content.c_str());
    EXPECT_EQ(r.ierr, -1);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.callee, "");
    for (const std::string& text : c.says) EXPECT_TRUE(mentions(r.lines, text)) << text;
    EXPECT_EQ(mentions(r.lines, "The file's lines end in CR alone: end them in LF or CR LF"), c.cr_alone);
  }
  const std::string goes_on[] = {
      "KDSUBNAM 1 T2" + std::string(200, ' ') + "\t\n",
      "% " + std::string(200, 'c') + "\nKDSUBNAM 1 T2\n",
      "KDSUBNAM 2 T2\n" + std::string(200, 'x') + "\n",
      "KDSUBNAM 1 T2\nKDSETSCP 3 1\n1 1 1\nGROUP % " + std::string(200, 'c') + "\nGROUP one\n",
  };
  for (const std::string& content : goes_on) {
    SCOPED_TRACE(content);
    const InputRun r = read_input(content.c_str());
    ASSERT_EQ(r.ierr, 0) << r.code;
    EXPECT_EQ(trim(r.name[0]), "T2");
  }
}

TEST(InputFile, EmptyFileGivesTheDisplasDefaults) {
  const InputRun r = read_input("");
  ASSERT_EQ(r.ierr, 0);
  EXPECT_TRUE(r.lines.empty());
  const KDPARM& p = setup::kdparm();
  EXPECT_EQ(r.task, "DISPLAS ");
  EXPECT_FLOAT_EQ(r.tol, 0.001f);
  EXPECT_EQ(trim(p.MATCH_MODE), "ELEMENT");
  EXPECT_EQ(trim(p.SCOPE_MODE), "ALL");
  EXPECT_EQ(trim(r.name[0]), "T1");
  EXPECT_EQ(trim(r.name[1]), "R1");
  EXPECT_EQ(trim(r.prefix[0]) + trim(r.prefix[1]), "");
  EXPECT_EQ(trim(r.ext[0]), ".FEM");
  EXPECT_EQ(trim(r.ext[1]), ".VIN");
  EXPECT_EQ(trim(r.ext[2]), "");
  EXPECT_TRUE(p.BINSRCH_ON && p.SEARCH_BEAMS && p.SEARCH_SHELLS && p.SEARCH_SOLIDS && p.CONT_SEARCH);
  EXPECT_EQ(p.NBIN_SUBDIV, 5);
  EXPECT_EQ(p.MAX_BIN_CELLS, 2000);
  EXPECT_FALSE(p.SKIP_BNDBOX || p.MIX_DOFS || p.SOME_DOFS);
}

TEST(InputFile, RecordsAndTheirItems) {
  using Check = std::function<void(const InputRun&, const KDPARM&)>;
  struct Case { const char* label; const char* content; Check check; };
  const Case cases[] = {
      {"forces", "KDTASKSW 1 2\n",
       [](const InputRun& r, const KDPARM&) {
         EXPECT_EQ(r.task, "FORCES  ");
         EXPECT_EQ(trim(r.name[0]), "T1");
         EXPECT_EQ(trim(r.name[2]), "R1");
         EXPECT_EQ(trim(r.ext[2]), ".VIN");
         EXPECT_FLOAT_EQ(r.tol, 0.0f);  // the DISPLAS defaults do not apply
         EXPECT_TRUE(mentions(r.lines, "       | No new boundary conditions are specified, and existing |"));
       }},
      {"case-blind abbreviation and skipped lines", "kdtask 1 2\n% comment\nKDCOOTOL 3 0.5\nKDNOTHING\nKDS\n",
       [](const InputRun& r, const KDPARM&) {
         EXPECT_EQ(r.task, "FORCES  ");
         EXPECT_FLOAT_EQ(r.tol, 0.5f);
       }},
      {"file names with blanks", "KDSUBNAM 1 my model  \nKDSUBPRF 1 /data/a b/\nKDGLOPRF 1\n",
       [](const InputRun& r, const KDPARM&) {
         EXPECT_EQ(trim(r.name[0]), "my model");
         EXPECT_EQ(trim(r.prefix[0]), "/data/a b/");
         EXPECT_EQ(trim(r.prefix[1]), "");
       }},
      {"scope", "KDSSCOPE 3 1 2\n1 5\n% inside\n2 7\n",
       [](const InputRun&, const KDPARM& p) {
         EXPECT_EQ(trim(p.SCOPE_MODE), "INCLUDE");
         EXPECT_EQ(p.NSCOPE, 2);
         EXPECT_EQ(p.SCOPE_SUPTYP[1], 2);
         EXPECT_EQ(p.SCOPE_SUPIDX[1], 7);
       }},
      {"search switches", "KDNTSRCH 1 100\nKDCONTSR 1 false\nKDBINSRC 1 TRUE 6\nKDSKBNBX 1 1\nKDMATELN 1 2\n",
       [](const InputRun&, const KDPARM& p) {
         EXPECT_TRUE(p.SEARCH_BEAMS && p.SEARCH_SHELLS && p.SEARCH_SOLIDS);
         EXPECT_FALSE(p.CONT_SEARCH);
         EXPECT_EQ(p.NBIN_SUBDIV, 6);
         EXPECT_EQ(p.MAX_BIN_CELLS, 2000);
         EXPECT_TRUE(p.SKIP_BNDBOX);
         EXPECT_EQ(trim(p.MATCH_MODE), "NODE");
       }},
      {"switch words", "KDCONTSR 1\nKDBINSRC 1 YES\nKDNTSRCH 1 1010\n",
       [](const InputRun&, const KDPARM& p) {
         EXPECT_FALSE(p.CONT_SEARCH);  // a missing word is false
         EXPECT_TRUE(p.BINSRCH_ON);    // another word leaves it, and the end of the file sets it
         EXPECT_FALSE(p.SEARCH_BEAMS || p.SEARCH_SHELLS);
         EXPECT_TRUE(p.SEARCH_SOLIDS);
       }},
      {"new boundary conditions add up", "KDTASKSW 1 2\nKDNEWBCS 3 2 3\n1 2 3 111\n4 5 6 222\n"
                                         "KDNEWBCS 4 3 6\n7 8 9 1\n% c\n1e5 0 0 2\n0 0 1 3\n",
       [](const InputRun& r, const KDPARM& p) {
         EXPECT_EQ(p.NNEWBC, 5);
         EXPECT_EQ(p.NEWBC_NDOF[1], 3);
         EXPECT_EQ(p.NEWBC_NDOF[2], 6);
         EXPECT_FLOAT_EQ(p.NEWBC_XYZ[3][0], 1e5f);
         EXPECT_EQ(p.NEWBC_CODE[4], 3);
         EXPECT_FALSE(mentions(r.lines, "No new boundary conditions"));
       }},
      {"sets are read and passed over", "KDSETSCP 4 1\n1 2 2\nGROUP one\n% x\nGROUP two\nKDCOOTOL 1 2\n",
       [](const InputRun& r, const KDPARM&) { EXPECT_FLOAT_EQ(r.tol, 2.0f); }},
      {"some DOFs warning", "KDSOMEDF 1 TRUE\n",
       [](const InputRun& r, const KDPARM& p) {
         EXPECT_TRUE(p.SOME_DOFS);
         EXPECT_TRUE(mentions(r.lines, "** WARNING ** Option for only some Prescribed/"));
         EXPECT_TRUE(mentions(r.lines, "Freedom in 'coupling' nodes."));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const InputRun r = read_input(c.content);
    ASSERT_EQ(r.ierr, 0) << r.code << " " << r.callee;
    c.check(r, setup::kdparm());
  }
}

TEST(InputFile, LongScopeListIsConsumedButNotStoredBeyondTheTable) {
  std::string content = "KDSSCOPE 1201 1 1200\n";
  for (int k = 1; k <= 1200; ++k) content += std::to_string(k) + " 1\n";
  content += "KDCOOTOL 1 3\n";
  const InputRun r = read_input(content.c_str());
  ASSERT_EQ(r.ierr, 0);
  EXPECT_EQ(setup::kdparm().NSCOPE, 1200);
  EXPECT_EQ(setup::kdparm().SCOPE_SUPTYP[999], 1000);
  EXPECT_FLOAT_EQ(r.tol, 3.0f);  // the record after the list is read
}

TEST(InputFile, FileFieldReader) {
  struct Case { const char* line; std::int32_t n; const char* field; std::int32_t status; };
  const Case cases[] = {
      {"KDSUBNAM 1 my model  ", 2, "my model", 0},
      {"  KDSUBNAM   1    x", 2, "x", 0},
      {"KDSUBNAM 1", 2, "", -1},
      {"KDSUBNAM 1    ", 2, "", -1},
  };
  for (const Case& c : cases) {
    std::string field(20, '#');
    std::int32_t status = 9;
    setup::KD_TXGFLN(c.line, c.n, " ", field, status);
    EXPECT_EQ(status, c.status) << c.line;
    EXPECT_EQ(trim(field), c.field) << c.line;
    EXPECT_EQ(field.size(), 20u);
  }
}

}  // namespace

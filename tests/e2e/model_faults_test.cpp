// One changed number in an example's model: a record that repeats another's identification, prescribed
// displacements of a node the model lacks or of a load case the results do not hold, or of other DOFs or
// values than the node's, a DOF code that does not place each DOF, a boundary condition of no node, of other
// DOFs than its node's or with a fix code below 0, an element of a node the model lacks, element forces
// that do not hold each component of each node (or that are cut short), of no element, or missing for an
// element in a load case, or whose description or transformation is missing, a results file without IDENT,
// a node without coordinates, a line left without a record where a record begins, a count that takes in the
// next record, a result case neither real nor complex, a result component without a DOF of its own, a
// sub-model of no superelement type, a placement (RSUPTRAN) a word short, a number that does not read on a
// file's first line; or one deleted line, which leaves a model record with more or fewer lines than its
// counts give, a reference of 0, or an element's references (GELREF1) without the element. vif2vin refuses
// a file it cannot copy whole; keldar stops the task with a message naming the record and writes no new
// sub-model file, where before both ended as a success with other loads, displacements or supports, or
// stopped with a status alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "e2e/programs.hpp"
#include "fem_records.hpp"

using keldar_test::read_file;
using keldar_test::run_command;
using keldar_test::TempDir;

namespace {

using e2e::kConverter;
using e2e::kExe;
using e2e::kInput;
constexpr auto kDelete = e2e_test::LineEdit::kDelete;
constexpr auto kDouble = e2e_test::LineEdit::kDouble;
constexpr auto kSwap = e2e_test::LineEdit::kSwap;

struct Row {
  const char* id;
  const char* example;  // examples/input (DISPLAS), examples/forces (FORCES), or "rerun": a second DISPLAS
                        // run, on the T1.FEM of the first (its TDLOAD and BNDISPL records)
  const char* file;     // the file changed (none: the results file is), its line, field, value before and after
  std::size_t line, field;
  double was, now;
  std::string converter;    // vif2vin's line on standard error (empty: it succeeds)
  std::string stop;         // keldar's listing from the message naming the record to the step's report
  // The line is deleted, doubled or swapped with the next (field and values not used); none: the value changed.
  std::optional<e2e_test::LineEdit> edit = std::nullopt;
  // No FILE: the results file changed, the word AT of the words PATCH (4-byte reals, one after another in
  // it) made TO: what a results file can hold and no interface file can make.
  std::vector<float> patch = {};
  std::size_t at = 0;
  float to = 0;
  void (*more)() = nullptr;  // what the row changes beyond one value (FILE none, PATCH empty: only this)
};
// The boundary condition of node 1 (external 501) of both examples with a fix code below 0, no DOFs, or
// another node's number, and the report of the step of either task that reads it.
const std::string kFixCodeBelow0 =
    "    ** ERROR: Fix code of BNBCD is below 0\n"
    "       Int. Node:        1, Ext. Node:      501\n"
    "       DOF:        1, Fix code:       -1\n";
const std::string kNoDofs =
    "    ** ERROR: No. of DOFs of BNBCD is not that of its node's GNODE\n"
    "       Int. Node:        1, Ext. Node:      501\n"
    "       No. of DOFs:        5, in GNODE:        6\n";
const std::string kNoNode =
    "    ** ERROR: Node of BNBCD is not a node of the submodel\n"
    "       Node:    99999\n";
const std::string kCouplingTableStop =
    "    ** Error occured during coupling table creation  :\n"
    "    ** Routine KDCLGC        , call to               , IERR =      -1\n";
const std::string kReactionsStop =
    "    ** Error occured during BC-removal/RF-creation   :\n"
    "    ** Routine KDBCBF        , call to               , IERR =      -1\n";

// Node 2 (external 502) without a GCOORD, stopped as the analysed model is checked.
const std::string kNoCoordinates =
    "    ** ERROR: GNODE without GCOORD: its node has no coordinates\n"
    "       Int. Node:        2, Ext. Node:      502\n"
    "    ** Error occured during BF-submodelling          :\n"
    "    ** Routine KDCSIN        , call to               , IERR =      -1\n";
// A description the first element forces (load case 1, element 1: 5001) name and the results do not hold.
const std::string kNoDescription = "    ** ERROR: No RDELNFOR of the reference that RVELNFOR word 5 gives\n";
const std::string kOfFirstForces =
    "       Superelement:        1, Result Case No.:        1, Load Case No.:        1\n"
    "       Int. Elem.:        1, Ext. Elem.:     5001\n"
    "    ** Error occured during element node-force contr.:\n"
    "    ** Routine KDELRF        , call to               , IERR =      -1\n";

/// FILE, an example's model, with its material (MISOSEL, lines 56 and 57) replaced by the one line of the
/// record NAME of words 1 and 0: an anisotropic material's axes in element 1 (the model's axes), no material.
void material_replaced_by(const std::string& file, const std::string& name) {
  std::vector<std::string> lines = keldar_test::read_lines(file);
  ASSERT_GE(lines.size(), 57u);
  ASSERT_EQ(lines[55].rfind("MISOSEL", 0), 0u);
  lines.erase(lines.begin() + 55, lines.begin() + 57);
  lines.insert(lines.begin() + 55, e2e_test::record(name, {1, 0}));
  std::string text;
  for (const std::string& l : lines) text += l + (l.back() == '\n' ? "" : "\n");
  keldar_test::write_file(file, text);
}
/// T1.FEM with element 5001's sections given per node (its word 10 made -1 by the row): GELTH 1 for its first
/// seven nodes and EIGHTH for its eighth after word 13, and a GELTH 1.
void sections_by_node(double eighth) {
  std::vector<std::string> lines = keldar_test::read_lines("T1.FEM");
  lines.insert(lines.begin() + 84, e2e_test::record("", {1, 1, 1, 1, 1, 1, 1, eighth}));
  std::string text;
  for (const std::string& l : lines) text += l + (l.back() == '\n' ? "" : "\n");
  keldar_test::write_file("T1.FEM", text);
  e2e_test::add_before_end("T1.FEM", e2e_test::record("GELTH", {1, 0.2}));
}
const std::string kMaterialOfElement1Lost =
    "    ** ERROR: GELREF1 names a material that no record of the model holds\n"
    "       Int. Elem.:        1, Ext. Elem.:     5001\n"
    "       Word:        3, Material No.:        1\n";
const std::string kSubmodelReadingStop =
    "    ** Error occured during submodel file reading    :\n"
    "    ** Routine KDINP         , call to               , IERR =      -1\n";
const std::string kSubmodelCheckStop =
    "    ** Error occured during BF-submodelling          :\n"
    "    ** Routine KDCSIN        , call to               , IERR =      -1\n";
/// The stop of a GELREF1 word that is no whole number a record holds: the material's (word 3) or the
/// section's (another word) of element 1 (5001), VALUE as written.
std::string no_whole_number(int word, const std::string& value) {
  char line[64];
  std::snprintf(line, sizeof line, "       Word: %8d, Value: ", word);
  return std::string(word == 3 ? "    ** ERROR: Material No. of GELREF1 is not a whole number a record can hold\n"
                               : "    ** ERROR: Section No. of GELREF1 is not a whole number a record can hold\n") +
         "       Int. Elem.:        1, Ext. Elem.:     5001\n" + line + value + "\n";
}

/// FILE with an RSUPTRAN of WORDS (from word 2; word 1, its length, written first) after its IDENT.
void placement_after_ident(const std::string& file, const std::vector<double>& words) {
  std::string text = read_file(file);
  const std::size_t ident = text.rfind("IDENT", 0) == 0 ? 0 : text.find("\nIDENT") + 1;
  text.insert(text.find('\n', ident) + 1, e2e_test::record("RSUPTRAN", words, true));
  keldar_test::write_file(file, text);
}
/// FILE with an RSUPTRAN after its IDENT whose matrix (words 3 to 18) has no inverse: the identity with its
/// word 3 made 0.
void singular_placement_after_ident(const std::string& file) {
  placement_after_ident(file, {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}
/// FILE with an RSUPTRAN after its IDENT whose last word (18) is left out: word 1 says 17.
void placement_cut_short_after_ident(const std::string& file) {
  placement_after_ident(file, {1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0});
}
const std::string kCutShort =
    "    ** ERROR: RSUPTRAN ends before word 18, the last of its matrix\n"
    "       Reference:        1, Words:       17\n";
const std::string kOfSubmodel = "       Superelement:        1, Type:        1, Index:        1\n";
// The same with the results file that FORCES copied the model from, where a model file would give its line.
const std::string kOfAnalysedFile = "       Superelement:        1, Type:        1, Index:        1, File: S1.VIN\n";
const std::string kCrInInput =
    "    ** ERROR: Line of KELDAR.INP holds a CR before its end\n"
    "       File: KELDAR.INP, Line:        1, Column:       ";

const Row kRows[] = {
    {"element number repeated", "forces", "S1.VIF", 61, 2, 2, 1,
     "vif2vin: the copy of S1.VIF failed: 1 record(s) not copied (same identification as an earlier one), the "
     "first GELMNT1 (1) at line 61; S1.VIN removed\n",
     ""},
    // The converted file's record of element 5002 given element number 1, which element 5001 has.
    {"element misplaced in the results file", "forces", nullptr, 0, 0, 0, 0, "",
     "    ** ERROR: Submodel record not copied: an earlier record has its identification\n"
     "       Records not copied:        1\n"
     "       Record: GELMNT1  Reference values: 1\n"
     "    ** Error occured during BF-submodelling          :\n"
     "    ** Routine KDCSIN        , call to MRES73        , IERR =   -7307\n",
     std::nullopt, {5002, 2, 21}, 1, 1},
    {"boundary condition of a node repeated", "input", "T1.FEM", 108, 1, 2, 1, "",
     "    ** ERROR: Submodel record not copied: an earlier record has its identification\n"
     "       Records not copied:        1\n"
     "       Record: BNBCD    Reference values: 1\n"
     "       File: T1.FEM, Line: 108\n"
     "    ** Error occured during submodel file reading    :\n"
     "    ** Routine KDINP         , call to VIFHIR        , IERR =   -7307\n"},
    {"displacement of no node", "forces", "S1.VIF", 159, 1, 1, 99999, "",
     "    ** ERROR: Node of BNDISPL is not a node of the submodel\n"
     "       Node:    99999\n"
     "       Load Case No.:        1\n"
     "    ** Error occured during BF-submodelling          :\n"
     "    ** Routine KDCSIN        , call to               , IERR =      -1\n"},
    {"load case without results", "forces", "S1.VIF", 158, 1, 1, 99999, "",
     "    ** ERROR: No result case in the analysed results for a load case of BNDISPL\n"
     "       Load Case No.:    99999\n"
     "    ** Error occured during BF-submodelling          :\n"
     "    ** Routine KDCSIN        , call to               , IERR =      -1\n"},
    {"DOF code 0", "forces", "S1.VIF", 2, 4, 123456, 0, "",
     "    ** ERROR: DOF code of GNODE is not one digit from 1 to 6 per DOF\n"
     "       Int. Node:        1, Ext. Node:      501\n"
     "       No. of DOFs:        6, DOF code:           0\n"
     "    ** Error occured during element node-force contr.:\n"
     "    ** Routine KDELRF        , call to               , IERR =      -1\n"},
    {"DOF code of five digits", "forces", "S1.VIF", 3, 4, 123456, 12345, "",
     "    ** ERROR: DOF code of GNODE is not one digit from 1 to 6 per DOF\n"
     "       Int. Node:        2, Ext. Node:      502\n"
     "       No. of DOFs:        6, DOF code:       12345\n"
     "    ** Error occured during element node-force contr.:\n"
     "    ** Routine KDELRF        , call to               , IERR =      -1\n"},
    // A line group's first line with a negative first number is a table line: its next line continues none.
    {"line without a name where a record begins", "forces", "S1.VIF", 158, 1, 1, -1,
     "vif2vin: the copy of S1.VIF failed: Line 159 has no record name where a record begins (after BNDISPL at "
     "line 158); S1.VIN removed\n",
     ""},
    {"line without a name in the sub-model", "rerun", "T1.FEM", 172, 1, 1, -1, "",
     "    ** ERROR: Submodel file damaged\n"
     "       File: T1.FEM\n"
     "       Line 173 has no record name where a record begins (after BNDISPL at line\n"
     "       172)\n"
     "    ** Error occured during submodel file reading    :\n"
     "    ** Routine KDINP         , call to VIFHIR        , IERR =   -7326\n"},
    {"count that takes in the next record", "input", "R1.VIF", 111, 1, 6, 26,
     "vif2vin: the copy of R1.VIF failed: RDRESREF at line 111: its count (word 1: 26) takes in line 113, which "
     "begins RDRESREF; R1.VIN removed\n",
     ""},
    {"text count that takes in the next record", "rerun", "T1.FEM", 163, 4, 164, 1664, "",
     "    ** ERROR: Submodel file damaged\n"
     "       File: T1.FEM\n"
     "       TDLOAD at line 163: its counts (words 3, 4: 108, 1664) take in line 166,\n"
     "       which begins TDLOAD\n"
     "    ** Error occured during submodel file reading    :\n"
     "    ** Routine KDINP         , call to VIFHIR        , IERR =   -7326\n"},
    // A result case's complex flag sizes the values taken of each node: 2 once copied 18 of them out of 12.
    {"complex flag other than 0 and 1", "input", "R1.VIF", 112, 2, 0, 2, "",
     "    ** ERROR: Complex flag of RDRESREF is neither 0 (real) nor 1 (complex)\n"
     "       Result Case No.:        1, Complex flag:        2\n"
     "       Global superelement: type      1, index      1, file ref.      1\n"
     "    ** Error occured during element elasticity       :\n"
     "    ** Routine KDCSET        , call to PWCRES        , IERR =      -1\n"},
    {"result component without a DOF", "input", "R1.VIF", 108, 4, 1, 0, "",
     "    ** ERROR: DOF code of RDNODRES is not 1 to its number of components, each once\n"
     "       RDNODRES:        1, No. of components:        6\n"
     "       Component:        1, DOF code:        0\n"
     "    ** Error occured during displacement calculation :\n"
     "    ** Routine KDCDIS        , call to               , IERR =      -1\n"},
    // Type -1 once wrote no new file at all, and type 0 a T0.FEM.
    {"submodel type below 1", "input", "T1.FEM", 1, 2, 1, -1, "",
     "    ** ERROR: Superelement type of the submodel (HIERARCH or IDENT word 3) is below 1\n"
     "       Superelement:        1, Type:       -1\n"
     "    ** Error occured during sub-model hierarchy creat:\n"
     "    ** Routine KDC_SUB_SUPH  , call to               , IERR =      -1\n"},
    // A Poisson's ratio of 3 once gave the internal modes of a material that is not elastic.
    {"material that is not elastic", "input", "R1.VIF", 58, 3, 0.3, 3, "",
     "                     is not positive definite (MISOSEL: E > 0, -1 < nu < 0.5).\n"
     "                     EXTERNAL ELEMENT NO.:    1001\n"
     "                     INTERNAL ELEMENT NO.:       1\n"
     "                     ELEMENT TYPE:      21\n"
     "                     SUPERELEMENT REF. TO SUPEREL. IN GLOB. MODEL.:       1\n"
     "                     RECORD TYPE:MISOSEL , WITH REFERENCE NO.:       1\n"
     "                     E (WORD 3):  2.1000000E+11\n"
     "                     NU (WORD 4):  3.0000000E+00\n"
     "                     ERROR IN ROUTINE KDDMAT         . STATUS FLAG =       -1\n"
     " \n"
     "    ** Error occured during element elasticity       :\n"
     "    ** Routine KDDMAT        , call to               , IERR =      -1\n"},
    // In FORCES a type of -1 once wrote T-1.FEM.
    {"submodel type below 1, FORCES", "forces", "S1.VIF", 1, 2, 1, -1, "",
     "    ** ERROR: Superelement type of the submodel (HIERARCH or IDENT word 3) is below 1\n"
     "       Superelement:        1, Type:       -1\n"
     "    ** Error occured during BF-submodelling          :\n"
     "    ** Routine KDCSIN        , call to               , IERR =      -1\n"},
    // A boundary condition that contradicts the model, in either task.
    {"fix code below 0, DISPLAS", "input", "T1.FEM", 106, 3, 2, -1, "", kFixCodeBelow0 + kCouplingTableStop},
    {"fix code below 0, FORCES", "forces", "S1.VIF", 106, 3, 2, -1, "", kFixCodeBelow0 + kReactionsStop},
    // Five DOFs, the sixth fix code made 0 (a number beyond the count stops the reading at its line).
    {"DOFs of a boundary condition, DISPLAS", "input", "T1.FEM", 106, 2, 6, 5, "", kNoDofs + kCouplingTableStop,
     std::nullopt, {}, 0, 0, [] { EXPECT_TRUE(e2e_test::change_value("T1.FEM", 107, 4, 2, 0)); }},
    {"DOFs of a boundary condition, FORCES", "forces", "S1.VIF", 106, 2, 6, 5, "", kNoDofs + kReactionsStop,
     std::nullopt, {}, 0, 0, [] { EXPECT_TRUE(e2e_test::change_value("S1.VIF", 107, 4, 2, 0)); }},
    {"boundary condition of no node, DISPLAS", "input", "T1.FEM", 106, 1, 1, 99999, "", kNoNode + kCouplingTableStop},
    {"boundary condition of no node, FORCES", "forces", "S1.VIF", 106, 1, 1, 99999, "", kNoNode + kReactionsStop},
    // Element forces that do not place each component of each node.
    {"component DOF code", "forces", "S1.VIF", 393, 2, 3, -1, "",
     "    ** ERROR: DOF code of RDELNFOR is not one DOF from 1 to 6 per component\n"
     "       Reference:        1, Component:        3, DOF code:       -1\n"
     "    ** Error occured during element node-force contr.:\n"
     "    ** Routine KDELRF        , call to               , IERR =      -1\n"},
    // The count of components of RDELNFOR (word 3) made 0 or 1 in the results file (vif2vin refuses a count
    // that leaves the codes after it unread).
    {"no components", "forces", nullptr, 0, 0, 0, 0, "",
     "    ** ERROR: No. of components of RDELNFOR is not from 1 to 6\n"
     "       Reference:        1, No. of components:        0\n"
     "    ** Error occured during element node-force contr.:\n"
     "    ** Routine KDELRF        , call to               , IERR =      -1\n",
     std::nullopt, {9, 1, 6, 1, 2, 3, 4, 5, 6}, 2, 0},
    {"one component of six", "forces", nullptr, 0, 0, 0, 0, "",
     "    ** ERROR: RVELNFOR does not hold the components of its element's nodes\n"
     "       Load Case No.:        1, Int. Elem.:        1, Words:       53\n"
     "       Nodes:        8, Components:        1, Complex flag:        0\n"
     "    ** Error occured during element node-force contr.:\n"
     "    ** Routine KDELRF        , call to               , IERR =      -1\n",
     std::nullopt, {9, 1, 6, 1, 2, 3, 4, 5, 6}, 2, 1},
    {"element node of no node", "forces", "S1.VIF", 59, 3, 1, 0, "",
     "    ** ERROR: Node of GELMNT1 is not a node of the submodel\n"
     "       Int. Elem.:        1, Ext. Elem.:     5001\n"
     "       Element node:        3, Node:        0\n"
     "    ** Error occured during BC-removal/RF-creation   :\n"
     "    ** Routine KDBCBF        , call to               , IERR =      -1\n"},
    // Prescribed displacements whose load records would not be the node's.
    {"DOFs of a displacement", "forces", "S1.VIF", 159, 2, 6, 5, "",
     "    ** ERROR: No. of DOFs of BNDISPL is not that of its node's GNODE\n"
     "       Node:        1\n"
     "       Load Case No.:        1\n"
     "       No. of DOFs:        5, in GNODE:        6\n"
     "    ** Error occured during BF-submodelling          :\n"
     "    ** Routine KDCSIN        , call to               , IERR =      -1\n",
     std::nullopt, {}, 0, 0, [] { EXPECT_TRUE(e2e_test::change_value("S1.VIF", 160, 4, 3e-4, 0)); }},
    {"DOFs of a displacement, its last value kept", "forces", "S1.VIF", 159, 2, 6, 5,
     "vif2vin: the copy of S1.VIF failed: BNDISPL at line 158: its counts (words 4, 7: 0, 5) end before number 4 of "
     "line 160, 3.00000000E-04; S1.VIN removed\n",
     ""},
    {"complex flag 2", "forces", "S1.VIF", 158, 3, 0, 2, "",
     "    ** ERROR: Complex flag of BNDISPL is not 0 or 1\n"
     "       Node:        1\n"
     "       Load Case No.:        1\n"
     "       Complex flag:        2\n"
     "    ** Error occured during BF-submodelling          :\n"
     "    ** Routine KDCSIN        , call to               , IERR =      -1\n"},
    // Its count words now ask for the lines of the next record: the file is damaged there.
    {"complex flag of real values", "forces", "S1.VIF", 158, 3, 0, 1,
     "vif2vin: the copy of S1.VIF failed: BNDISPL at line 158: its counts (words 4, 7: 1, 6) take in line 161, "
     "which begins BNDISPL; S1.VIN removed\n",
     ""},
    {"displacement of a node repeated", "forces", "S1.VIF", 159, 1, 1, 2, "",
     "    ** ERROR: Two BNDISPL of one node and load case\n"
     "       Node:        2\n"
     "       Load Case No.:        1\n"
     "    ** Error occured during BF-submodelling          :\n"
     "    ** Routine KDCSIN        , call to               , IERR =      -1\n"},
    // Element forces and their description cut short, element 1's at its third node, coupling node 1: once a
    // status alone, as for every node but an element's first.
    {"element forces cut short", "forces", nullptr, 0, 0, 0, 0, "",
     "    ** ERROR: RVELNFOR does not hold the components of its element's nodes\n"
     "       Load Case No.:        1, Int. Elem.:        1, Words:       20\n"
     "       Nodes:        8, Components:        6, Complex flag:        0\n"
     "    ** Error occured during element node-force contr.:\n"
     "    ** Routine KDELRF        , call to               , IERR =      -1\n",
     std::nullopt, {53, 1, 1, 0, 1}, 0, 20},
    {"force description cut short", "forces", nullptr, 0, 0, 0, 0, "",
     "    ** ERROR: RDELNFOR ends before the DOF codes of its components\n"
     "       Reference:        1, No. of components:        6, Words:        8\n"
     "    ** Error occured during element node-force contr.:\n"
     "    ** Routine KDELRF        , call to               , IERR =      -1\n",
     std::nullopt, {9, 1, 6, 1, 2, 3, 4, 5, 6}, 0, 8},
    // Element 5001 given internal number 9, its GELREF1 too: element 1's forces have no element, and once
    // stopped the task with a status alone where element 9's were looked for.
    {"element forces of no element", "forces", "S1.VIF", 58, 2, 1, 9, "",
     "    ** ERROR: RVELNFOR of an element without GELMNT1: its forces have no nodes\n"
     "       Superelement:        1, Result Case No.:        1, Int. Elem.:        1\n"
     "    ** Error occured during BC-removal/RF-creation   :\n"
     "    ** Routine KDBCBF        , call to               , IERR =      -1\n",
     std::nullopt, {}, 0, 0, [] { EXPECT_TRUE(e2e_test::change_value("S1.VIF", 82, 1, 1, 9)); }},
    // Element 5001's forces of load case 1 given case 4: a case of the element forces of which element 5001, at
    // coupling node 1, has none (once a status alone).
    {"element without forces in a load case", "forces", "S1.VIF", 396, 2, 1, 4, "",
     "    ** ERROR: Element without RVELNFOR in a load case of the element forces\n"
     "       Load Case No.:        1, Int. Elem.:        1, Ext. Elem.:     5001\n"
     "    ** Error occured during element node-force contr.:\n"
     "    ** Routine KDELRF        , call to               , IERR =      -1\n"},
    // Coordinates of a number that is no node's at a new support's point (node 1's).
    {"new support at no node", "forces", nullptr, 0, 0, 0, 0, "",
     "    ** ERROR: Node of GCOORD is not a node of the submodel\n"
     "       Node:    99999\n"
     "    ** Error occured during implementation of new BCs:\n"
     "    ** Routine KDNEBC        , call to               , IERR =      -1\n",
     std::nullopt, {}, 0, 0, [] { e2e_test::add_before_end("S1.VIF", e2e_test::record("GCOORD", {99999, 100005, 50005, 0})); }},
    // A global element of a node the model lacks once stopped the tagging with its record library status alone.
    {"global element node of no node", "input", "R1.VIF", 61, 1, 5, 99, "",
     "    ** ERROR: Node of GELMNT1 is not a node of the global model\n"
     "       Superelement:        1, Int. Elem.:        1, Ext. Elem.:     1001\n"
     "       Element node:        1, Node:       99\n"
     "    ** Error occured during TAG'ing Global Elements  :\n"
     "    ** Routine KDBNBX        , call to               , IERR =      -1\n"},
    // A model record ends where its own counts say. Node 1's BNBCD without its second line once stopped the
    // coupling table with a status alone; node 2's without its first line gave its codes to node 1's, and
    // node 2 silently stopped being a coupling node.
    {"boundary condition without its second line", "input", "T1.FEM", 107, 0, 0, 0, "",
     "    ** ERROR: Submodel file damaged\n"
     "       File: T1.FEM\n"
     "       BNBCD at line 106: its count (word 3: 6) takes in line 107, which begins\n"
     "       BNBCD\n"
     "    ** Error occured during submodel file reading    :\n"
     "    ** Routine KDINP         , call to VIFHIR        , IERR =   -7326\n",
     kDelete},
    {"boundary condition without its first line", "input", "T1.FEM", 108, 0, 0, 0, "",
     "    ** ERROR: Submodel file damaged\n"
     "       File: T1.FEM\n"
     "       BNBCD at line 106: its count (word 3: 6) ends before line 108, which has\n"
     "       no record name\n"
     "    ** Error occured during submodel file reading    :\n"
     "    ** Routine KDINP         , call to VIFHIR        , IERR =   -7326\n",
     kDelete},
    {"boundary condition without its first line, FORCES", "forces", "S1.VIF", 108, 0, 0, 0,
     "vif2vin: the copy of S1.VIF failed: BNBCD at line 106: its count (word 3: 6) ends before line 108, which has "
     "no record name; S1.VIN removed\n",
     "", kDelete},
    // The first element without its first line: its nodes went to the record before it.
    {"element without its first line", "forces", "S1.VIF", 61, 0, 0, 0,
     "vif2vin: the copy of S1.VIF failed: GELMNT1 at line 58: its count (word 4: 21) ends before line 61, which "
     "has no record name; S1.VIN removed\n",
     "", kDelete},
    // A prescribed displacement without its second line once stopped vif2vin with -7336 and no line: its
    // third line's values stand where its node and DOFs (0) belong, and two of them beyond.
    {"displacement without its second line", "forces", "S1.VIF", 159, 0, 0, 0,
     "vif2vin: the copy of S1.VIF failed: BNDISPL at line 158: its counts (words 4, 7: 0, 0) end before number 3 of "
     "line 159, 2.00000000E-04; S1.VIN removed\n",
     "", kDelete},
    {"boundary condition of node 0", "input", "T1.FEM", 106, 1, 1, 0, "",
     "    ** ERROR: Submodel file damaged\n"
     "       File: T1.FEM\n"
     "       BNBCD at line 106: its reference value (word 2) is 0, below 1\n"
     "    ** Error occured during submodel file reading    :\n"
     "    ** Routine KDINP         , call to VIFHIR        , IERR =   -7336\n"},
    // Element forces whose description or transformation the results do not hold: the description (lines 392
    // to 394) left out, the first forces' reference to it (word 5) made 2, their word 4 made a reference to a
    // transformation. Each once stopped with a status alone.
    {"force description missing", "forces", nullptr, 0, 0, 0, 0, "", kNoDescription + "       Reference:        1\n" + kOfFirstForces,
     std::nullopt, {}, 0, 0, [] { e2e_test::drop_lines("S1.VIF", 392, 394, "RDELNFOR"); }},
    {"force description of another reference", "forces", "S1.VIF", 397, 1, 1, 2, "",
     kNoDescription + "       Reference:        2\n" + kOfFirstForces},
    {"transformation missing", "forces", "S1.VIF", 396, 4, 0, 1, "",
     "    ** ERROR: No RDTRANS of the reference that RVELNFOR word 4 gives\n"
     "       Reference:        1\n" + kOfFirstForces},
    // The IDENT record (line 1) deleted, from results without HIERARCH records.
    {"results file without IDENT", "forces", "S1.VIF", 1, 0, 0, 0, "",
     "    ** ERROR: The analysed submodel's results file has no IDENT record\n"
     "       File: S1.VIN\n"
     "    ** Error occured during BF-submodelling          :\n"
     "    ** Routine KDCSIN        , call to               , IERR =      -1\n",
     kDelete},
    // The GCOORD of node 2 (line 30) deleted, with and without new supports: without them the run once ended
    // as a success and its new file lacked the node's coordinates.
    {"node without coordinates", "forces", nullptr, 0, 0, 0, 0, "", kNoCoordinates, std::nullopt, {}, 0, 0,
     [] {
       e2e_test::drop_lines("S1.VIF", 30, 30, "GCOORD    2.00000000E+00");
       e2e_test::drop_lines("KELDAR.INP", 5, 6, "KDNEWBCS");
     }},
    {"node without coordinates, new supports", "forces", "S1.VIF", 30, 0, 0, 0, "", kNoCoordinates, kDelete},
    // A line swapped with the next in a record that counts its words: the line before its last holds fewer
    // numbers than the count puts there, its last one beyond the count. Node 1's displacements and element
    // 5001's forces once changed without a word.
    {"counted record lines swapped", "input", "R1.VIF", 122, 0, 0, 0,
     "vif2vin: the copy of R1.VIF failed: RVNODDIS at line 121: its count (word 1: 11) puts 4 numbers on line "
     "122, which holds 3; R1.VIN removed\n",
     "", kSwap},
    {"element forces lines swapped", "forces", "S1.VIF", 408, 0, 0, 0,
     "vif2vin: the copy of S1.VIF failed: RVELNFOR at line 396: its count (word 1: 53) puts 4 numbers on line "
     "408, which holds 1; S1.VIN removed\n",
     "", kSwap},
    // A file holds one IDENT, its superelement's: none once stopped with "ERROR CREATING TOP LEVEL HIERARCH
    // CARD" alone, two wrote both into the new file.
    {"submodel without IDENT", "input", "T1.FEM", 1, 0, 0, 0, "",
     "    ** ERROR: Model file has no IDENT record\n"
     "       File: T1.FEM\n"
     "    ** Error occured during submodel file reading    :\n"
     "    ** Routine KDINP         , call to VIFHIR        , IERR =      -1\n",
     kDelete},
    {"IDENT doubled", "input", "T1.FEM", 1, 0, 0, 0, "",
     "    ** ERROR: Submodel record not copied: an earlier record has its identification\n"
     "       Records not copied:        1\n"
     "       Record: IDENT\n"
     "       File: T1.FEM, Line: 2\n"
     "    ** Error occured during submodel file reading    :\n"
     "    ** Routine KDINP         , call to VIFHIR        , IERR =   -7307\n",
     kDouble},
    {"IDENT doubled, FORCES", "forces", "S1.VIF", 1, 0, 0, 0,
     "vif2vin: the copy of S1.VIF failed: 1 record(s) not copied (same identification as an earlier one), the "
     "first IDENT at line 2; S1.VIN removed\n",
     "", kDouble},
    // A file without its end mark: once a status without a line.
    {"submodel without IEND", "input", "T1.FEM", 158, 0, 0, 0, "",
     "    ** ERROR: Submodel file damaged\n"
     "       File: T1.FEM\n"
     "       The file ends at line 157 without IEND\n"
     "    ** Error occured during submodel file reading    :\n"
     "    ** Routine KDINP         , call to VIFHIR        , IERR =   -7301\n",
     kDelete},
    {"global model without IEND", "input", "R1.VIF", 283, 0, 0, 0,
     "vif2vin: the copy of R1.VIF failed: The file ends at line 282 without IEND; R1.VIN removed\n", "", kDelete},
    {"analysed submodel without IEND", "forces", "S1.VIF", 732, 0, 0, 0,
     "vif2vin: the copy of S1.VIF failed: The file ends at line 731 without IEND; S1.VIN removed\n", "", kDelete},
    // A node's GNODE line doubled: the second of one identification is named with its line.
    {"node doubled", "input", "T1.FEM", 3, 0, 0, 0, "",
     "    ** ERROR: Submodel record not copied: an earlier record has its identification\n"
     "       Records not copied:        1\n"
     "       Record: GNODE    Reference values: 2\n"
     "       File: T1.FEM, Line: 4\n"
     "    ** Error occured during submodel file reading    :\n"
     "    ** Routine KDINP         , call to VIFHIR        , IERR =   -7307\n",
     kDouble},
    {"node doubled, FORCES", "forces", "S1.VIF", 3, 0, 0, 0,
     "vif2vin: the copy of S1.VIF failed: 1 record(s) not copied (same identification as an earlier one), the "
     "first GNODE (2) at line 4; S1.VIN removed\n",
     "", kDouble},
    // Coupling node 1 without its GCOORD: once the coupling table stopped with GRES73's status alone.
    {"coupling node without GCOORD", "input", "T1.FEM", 29, 0, 0, 0, "",
     "    ** ERROR: GNODE without GCOORD: its node has no coordinates\n"
     "       Int. Node:        1, Ext. Node:      501\n"
     "    ** Error occured during coupling table creation  :\n"
     "    ** Routine KDCLGC        , call to               , IERR =      -1\n",
     kDelete},
    // The new support's line deleted: its list once ended with the file, and the support was lost.
    {"new support cut by the end of the input file", "forces", "KELDAR.INP", 6, 0, 0, 0, "",
     "    ** ERROR: Lines of KDNEWBCS run past the end of the file\n"
     "       File: KELDAR.INP, Line:        5\n"
     "       Line count:        2, Lines in the file:        1\n"
     "    ** Error occured during user input               :\n"
     "    ** Routine KDGUIF        , call to               , IERR =  -32901\n",
     kDelete},
    // Element 1001's GELMNT1 in the results file a word shorter than its type's nodes: once "Could not find
    // element definition" alone.
    {"global element shorter than its type", "input", nullptr, 0, 0, 0, 0, "",
     "    ** ERROR: GELMNT1 ends before the nodes of its element type\n"
     "       Superelement:        1, Int. Elem.:        1, Ext. Elem.:     1001\n"
     "       Element type:       21, Words:       12, Its type takes:       13\n"
     "    ** Error occured during TAG'ing Global Elements  :\n"
     "    ** Routine KDBNBX        , call to GRES73        , IERR =   -7356\n",
     std::nullopt, {13, 1001, 1, 21, 0, 5}, 0, 12},
    // The global model's HIERARCH with a child count (word 8) of -1, and with index 8 (word 2) where the walks
    // begin at the top's 1: once the toolkit's line "ERROR RETURN FROM VIFGLS, IHA = 1" alone.
    {"global hierarchy of a child count below 0", "input", "R1.VIF", 2, 4, 0, -1, "",
     "    ** ERROR RETURN FROM VIFGLS, IHA =       1\n"
     "       HIERARCH of superelement 1: word 8, its number of children, does not fit\n"
     "       its 8 words; word 8:  -1.00000000E+00\n"
     "    ** Error occured during element elasticity       :\n"
     "    ** Routine KDCSET        , call to VIFGLS        , IERR =      -1\n"},
    {"global hierarchy without the top", "input", "R1.VIF", 1, 2, 1, 8, "",
     "    ** ERROR RETURN FROM VIFGLS, IHA =       1\n"
     "       HIERARCH of superelement 1 could not be read: Record is empty or not\n"
     "       established.\n"
     "    ** Error occured during element elasticity       :\n"
     "    ** Routine KDCSET        , call to VIFGLS        , IERR =    7306\n"},
    // The element forces' table line with no reference values (word 2 made 0): read case by case, element by
    // element, the forces of result case 1 and element 5002 are the first that cannot be read by their two.
    // Once the record library's status alone.
    {"element forces of a table without references", "forces", "S1.VIF", 395, 2, 2, 0, "",
     "    ** ERROR: RVELNFOR of a load case and element could not be read\n"
     "       Result Case No.:        1, Int. Elem.:        2, Ext. Elem.:     5002\n"
     "    ** Error occured during element node-force contr.:\n"
     "    ** Routine KDELRF        , call to GRES73        , IERR =   -7356\n"},
    // Node 1's displacements of case 1 given description 0 (word 4): the combination, case 3, of cases 1 and 2
    // cannot take its values from both. GRESCB's lines once stood without the node and the case.
    {"combination of basic cases of other descriptions", "input", "R1.VIF", 121, 4, 1, 0, "",
     "       CONSTANT FOR ALL BASIC RESULTS IN COMBINATION.\n"
     "    ** ERROR: Nodal displacements could not be read\n"
     "       Node:      1\n"
     "       Result Case No.:      3\n"
     "       Comb. from No. of Basic Resultcases:      2\n"
     "       Global superelement: type      1, index      1, file ref.      1\n"
     "    ** Error occured during displacement calculation :\n"
     "    ** Routine KDCDIS        , call to GRESCB        , IERR =      -1\n"},
    // The sub-model's IDENT of level 2 (word 2) without children: once "ERROR FROM GNRC73, IERR= 7309" and
    // "ERROR CREATING TOP LEVEL HIERARCH CARD" without the record or the file.
    {"submodel IDENT of level 2", "input", "T1.FEM", 1, 1, 1, 2, "",
     "       IDENT WORD 2 (LEVEL)          2 ABOVE 1: NO HIERARCH OR GELMNT2 RECORDS\n"
     "       ERROR CREATING TOP LEVEL HIERARCH CARD\n"
     "       File: T1.FEM\n"
     "    ** Error occured during submodel file reading    :\n"
     "    ** Routine KDINP         , call to VIFHIR        , IERR =      -1\n"},
    // The sub-model placed by an RSUPTRAN (after its IDENT) whose first word of the matrix is 0: once the
    // coupling table stopped with MTXINV's status alone.
    {"submodel placement without an inverse", "input", nullptr, 0, 0, 0, 0, "",
     "    ** ERROR: RSUPTRAN of a submodel superelement has no inverse (words 3 to 18)\n"
     "       Superelement:        1, Type:        1, Index:        1\n" + kCouplingTableStop,
     std::nullopt, {}, 0, 0,
     [] { singular_placement_after_ident("T1.FEM"); }},
    // The same for the global model (its IDENT is line 3): once KDBNBX stopped with MTXINV's status alone.
    {"global placement without an inverse", "input", nullptr, 0, 0, 0, 0, "",
     "    ** ERROR: RSUPTRAN of a global superelement has no inverse (words 3 to 18)\n"
     "       Global superelement: type      1, index      1, file ref.      1\n"
     "    ** Error occured during TAG'ing Global Elements  :\n"
     "    ** Routine KDBNBX        , call to MTXINV        , IERR =      -2\n",
     std::nullopt, {}, 0, 0, [] { singular_placement_after_ident("R1.VIF"); }},
    {"submodel placement without an inverse, FORCES", "forces", nullptr, 0, 0, 0, 0, "",
     "    ** ERROR: RSUPTRAN of a submodel superelement has no inverse (words 3 to 18)\n"
     "       Superelement:        1, Type:        1, Index:        1\n"
     "    ** Error occured during implementation of new BCs:\n"
     "    ** Routine KDNEBC        , call to               , IERR =      -1\n",
     std::nullopt, {}, 0, 0,
     [] { singular_placement_after_ident("S1.VIF"); }},
    // The first boundary condition without its first line: its second line went to the element references
    // before it, and node 1 silently stopped being a coupling node (its reaction lost in FORCES).
    {"boundary condition lost to the element references", "input", "T1.FEM", 106, 0, 0, 0, "",
     "    ** ERROR: Submodel file damaged\n"
     "       File: T1.FEM\n"
     "       GELREF1 at line 103: its counts (words 10, 11, 12, 13: 0, 0, 0, 0) end\n"
     "       before line 106, which has no record name\n"
     "    ** Error occured during submodel file reading    :\n"
     "    ** Routine KDINP         , call to VIFHIR        , IERR =   -7326\n",
     kDelete},
    // Node 1's BNBCD without its first line, its second after the last GCOORD: the fix codes once went into
    // the node's coordinates and node 1 was silently no coupling node.
    {"boundary condition lost to the coordinates", "input", nullptr, 0, 0, 0, 0, "",
     "    ** ERROR: Submodel file damaged\n"
     "       File: T1.FEM\n"
     "       GCOORD at line 55: its 5 words end before line 56, which has no record\n"
     "       name\n"
     "    ** Error occured during submodel file reading    :\n"
     "    ** Routine KDINP         , call to VIFHIR        , IERR =   -7326\n",
     std::nullopt, {}, 0, 0, [] { e2e_test::move_lines("T1.FEM", 107, 107, 56); EXPECT_TRUE(e2e_test::delete_line("T1.FEM", 107)); }},
    // Node 1's BNBCD moved after IEND: the run once succeeded without node 1 as a coupling node.
    {"boundary condition after the end mark", "input", nullptr, 0, 0, 0, 0, "",
     "    ** ERROR: Submodel file damaged\n"
     "       File: T1.FEM\n"
     "       BNBCD at line 157 follows the end mark IEND at line 156\n"
     "    ** Error occured during submodel file reading    :\n"
     "    ** Routine KDINP         , call to VIFHIR        , IERR =   -7326\n",
     std::nullopt, {}, 0, 0, [] { e2e_test::move_lines("T1.FEM", 106, 107, 159); }},
    // A letter for a digit: the listing once gave the run time's status and text alone.
    {"coordinate that does not read", "input", nullptr, 0, 0, 0, 0, "",
     "    ** ERROR: Submodel file damaged\n"
     "       File: T1.FEM\n"
     "       GCOORD at line 30: word 3 is not a number, 1.000I0000E+05\n"
     "    ** Error occured during submodel file reading    :\n"
     "    ** Routine KDINP         , call to VIFHIR        , IERR =   -7326\n",
     std::nullopt, {}, 0, 0, [] { e2e_test::replace_text("T1.FEM", "GCOORD    2.00000000E+00  1.00010000E+05",
                                               "GCOORD    2.00000000E+00  1.000I0000E+05"); }},
    // The displacements' table line with a type code of no data group: vif2vin once wrote it, and keldar
    // stopped at the results file with "Pointer table header is empty or destroyed" alone.
    {"table line of no type code", "input", "R1.VIF", 120, 2, 2, 1000,
     "vif2vin: the copy of R1.VIF failed: RVNODDIS at line 120: word 2 of its table line, 1000, is not a type code "
     "of a data group; R1.VIN removed\n",
     ""},
    // A fifth number on a line (past column 72): it was lost in silence, the run a success.
    {"fifth number on a coordinate line", "input", nullptr, 0, 0, 0, 0, "",
     "    ** ERROR: Submodel file damaged\n"
     "       File: T1.FEM\n"
     "       GCOORD at line 30: line 30 holds 9.00000000E+00 past column 72\n"
     "    ** Error occured during submodel file reading    :\n"
     "    ** Routine KDINP         , call to VIFHIR        , IERR =   -7326\n",
     std::nullopt, {}, 0, 0, [] { e2e_test::replace_text("T1.FEM", "5.00050000E+04  0.00000000E+00\nGCOORD    3.0",
                                               "5.00050000E+04  0.00000000E+00  9.00000000E+00\nGCOORD    3.0"); }},
    {"fifth number on a line of displacements", "input", nullptr, 0, 0, 0, 0,
     "vif2vin: the copy of R1.VIF failed: RVNODDIS at line 121: line 122 holds 9.00000000E+00 past column 72; R1.VIN "
     "removed\n",
     "", std::nullopt, {}, 0, 0,
     [] { e2e_test::replace_text("R1.VIF", "-5.00000000E-04  2.00000000E-04\n", "-5.00000000E-04  2.00000000E-04  9.00000000E+00\n"); }},
    {"fifth number on a line of fix codes, FORCES", "forces", nullptr, 0, 0, 0, 0,
     "vif2vin: the copy of S1.VIF failed: BNBCD at line 106: line 107 holds 9.00000000E+00 past column 72; S1.VIN "
     "removed\n",
     "", std::nullopt, {}, 0, 0, [] {
       std::vector<std::string> lines = keldar_test::read_lines("S1.VIF");
       lines[106] += "  9.00000000E+00";
       std::string text;
       for (const std::string& l : lines) text += l + "\n";
       keldar_test::write_file("S1.VIF", text);
     }},
    // Node 1's BNBCD moved after an end mark of value 1 (the end of a superelement's data, as the copy writes
    // it): the run once succeeded without node 1 as a coupling node.
    {"boundary condition after the end mark IEND 1", "input", nullptr, 0, 0, 0, 0, "",
     "    ** ERROR: Submodel file damaged\n"
     "       File: T1.FEM\n"
     "       BNBCD at line 157 follows the end mark IEND at line 156\n"
     "    ** Error occured during submodel file reading    :\n"
     "    ** Routine KDINP         , call to VIFHIR        , IERR =   -7326\n",
     std::nullopt, {}, 0, 0, [] {
       e2e_test::move_lines("T1.FEM", 106, 107, 159);
       e2e_test::replace_text("T1.FEM", "IEND                0.00", "IEND                1.00");
     }},
    // A BNBCD of 1100 DOFs, longer than the copy's array, followed by a line of fix codes without a name: the
    // copy once took that line into it in the part read after the array's end.
    {"line beyond a long boundary condition", "input", nullptr, 0, 0, 0, 0,
     "vif2vin: the copy of R1.VIF failed: BNBCD at line 283: its count (word 3: 1100) ends before line 559, which has "
     "no record name; R1.VIN removed\n",
     "", std::nullopt, {}, 0, 0, [] {
       std::vector<double> words{999, 1100};
       words.resize(1102, 2.0);
       e2e_test::add_before_end("R1.VIF", e2e_test::record("BNBCD", words) + e2e_test::record("", {2, 2, 2, 2}));
     }},
    // A placement of 17 words, its last one dropped: once "call to GRES73, IERR = -7356" alone.
    {"global placement cut short", "input", nullptr, 0, 0, 0, 0, "",
     kCutShort + "       Global superelement: type      1, index      1, file ref.      1\n"
                 "    ** Error occured during TAG'ing Global Elements  :\n"
                 "    ** Routine KDBNBX        , call to GRES73        , IERR =   -7356\n",
     std::nullopt, {}, 0, 0, [] { placement_cut_short_after_ident("R1.VIF"); }},
    {"submodel placement cut short", "input", nullptr, 0, 0, 0, 0, "",
     kCutShort + kOfSubmodel + "    ** Error occured during coupling table creation  :\n"
                               "    ** Routine KDCLGC        , call to GRES73        , IERR =   -7356\n",
     std::nullopt, {}, 0, 0, [] { placement_cut_short_after_ident("T1.FEM"); }},
    {"submodel placement cut short, FORCES", "forces", nullptr, 0, 0, 0, 0, "",
     kCutShort + kOfSubmodel + "    ** Error occured during implementation of new BCs:\n"
                               "    ** Routine KDNEBC        , call to GRES73        , IERR =   -7356\n",
     std::nullopt, {}, 0, 0, [] { placement_cut_short_after_ident("S1.VIF"); }},
    // A letter I for a digit 1 in the first line (IDENT): once "605:ILLEGAL STRUCTURE FOR UNFORMATTED FILE"
    // alone, after a try of the other form.
    {"damaged number on the first line", "input", nullptr, 0, 0, 0, 0, "",
     "    ** ERROR: Submodel file damaged\n"
     "       File: T1.FEM\n"
     "       IDENT at line 1: word 3 is not a number, 1.0000I000E+00\n"
     "    ** Error occured during submodel file reading    :\n"
     "    ** Routine KDINP         , call to VIFHIR        , IERR =   -7326\n",
     std::nullopt, {}, 0, 0, [] { e2e_test::replace_text("T1.FEM", "IDENT     1.00000000E+00  1.00000000E+00",
                                                             "IDENT     1.00000000E+00  1.0000I000E+00"); }},
    // Element 5001's first line (its name) deleted: its node lines read into the MISOSEL before it, which ends
    // at the next name, and its GELREF1 names no element. Once a success without the element.
    {"element without its name line", "input", "T1.FEM", 58, 0, 0, 0, "",
     "    ** ERROR: GELREF1 of an element without GELMNT1\n"
     "       Int. Elem.:        1\n"
     "       File: T1.FEM, Line: 81\n"
     "    ** Error occured during submodel file reading    :\n"
     "    ** Routine KDINP         , call to               , IERR =      -1\n",
     kDelete},
    {"element without its name line, FORCES", "forces", "S1.VIF", 58, 0, 0, 0, "",
     "    ** ERROR: GELREF1 of an element without GELMNT1\n"
     "       Int. Elem.:        1\n" + kOfAnalysedFile +
     "    ** Error occured during BF-submodelling          :\n"
     "    ** Routine KDCSIN        , call to               , IERR =      -1\n",
     kDelete},
    // The material (MISOSEL, lines 56 and 57) deleted: the elements' GELREF1 name material 1, which the new
    // file once went without, without a word.
    {"material record lost", "input", nullptr, 0, 0, 0, 0, "",
     "    ** ERROR: GELREF1 names a material that no record of the model holds\n"
     "       Int. Elem.:        1, Ext. Elem.:     5001\n"
     "       Word:        3, Material No.:        1\n"
     "       File: T1.FEM, Line: 80\n"
     "    ** Error occured during submodel file reading    :\n"
     "    ** Routine KDINP         , call to               , IERR =      -1\n",
     std::nullopt, {}, 0, 0, [] { e2e_test::drop_lines("T1.FEM", 56, 57, "MISOSEL"); }},
    {"material record lost, FORCES", "forces", nullptr, 0, 0, 0, 0, "",
     "    ** ERROR: GELREF1 names a material that no record of the model holds\n"
     "       Int. Elem.:        1, Ext. Elem.:     5001\n"
     "       Word:        3, Material No.:        1\n" + kOfAnalysedFile +
     "    ** Error occured during BF-submodelling          :\n"
     "    ** Routine KDCSIN        , call to               , IERR =      -1\n",
     std::nullopt, {}, 0, 0, [] { e2e_test::drop_lines("S1.VIF", 56, 57, "MISOSEL"); }},
    // The material replaced by an element's material axes (MTRSOL, MTRMEL, MTRSEL: word 2 an element), and an
    // anisotropic material (its axes in each element) lost: the axes hold no material, and the elements'
    // GELREF1 name material 1, which the new file once went without, without a word.
    {"material record replaced by MTRSOL", "input", nullptr, 0, 0, 0, 0, "",
     kMaterialOfElement1Lost + "       File: T1.FEM, Line: 81\n" + kSubmodelReadingStop, std::nullopt, {}, 0, 0,
     [] { material_replaced_by("T1.FEM", "MTRSOL"); }},
    {"material record replaced by MTRSEL", "input", nullptr, 0, 0, 0, 0, "",
     kMaterialOfElement1Lost + "       File: T1.FEM, Line: 81\n" + kSubmodelReadingStop, std::nullopt, {}, 0, 0,
     [] { material_replaced_by("T1.FEM", "MTRSEL"); }},
    {"material record replaced by MTRMEL, FORCES", "forces", nullptr, 0, 0, 0, 0, "",
     kMaterialOfElement1Lost + kOfAnalysedFile + kSubmodelCheckStop, std::nullopt, {}, 0, 0,
     [] { material_replaced_by("S1.VIF", "MTRMEL"); }},
    {"anisotropic material lost beside its axes in each element", "input", nullptr, 0, 0, 0, 0, "",
     kMaterialOfElement1Lost + "       File: T1.FEM, Line: 80\n" + kSubmodelReadingStop, std::nullopt, {}, 0, 0, [] {
       e2e_test::drop_lines("T1.FEM", 56, 57, "MISOSEL");
       std::string axes;
       for (int e = 1; e <= 8; ++e) axes += e2e_test::record("MTRSOL", {double(e), 0});
       e2e_test::add_before_end("T1.FEM", axes);
     }},
    // Element 5001's material (word 3) or section (word 10, or a number of its node-wise list) no whole
    // number that a record's word holds exactly: a fraction (once read as the nearest number), or beyond
    // 16777216 (3.00000000E+09 once read as none, 1.00000000E+09 named as ********).
    {"material number beyond the whole numbers of a word", "input", "T1.FEM", 82, 2, 1, 3e9, "",
     no_whole_number(3, "3.00000000E+09") + "       File: T1.FEM, Line: 82\n" + kSubmodelReadingStop},
    // The first even number beyond 2^24, which a word holds exactly: beyond the bound all the same (16777216
    // runs, ModelLines' material_numbered_2_to_the_24).
    {"material number 16777218", "input", "T1.FEM", 82, 2, 1, 16777218, "",
     no_whole_number(3, "1.67772180E+07") + "       File: T1.FEM, Line: 82\n" + kSubmodelReadingStop},
    {"material number of 1e9", "input", "T1.FEM", 82, 2, 1, 1e9, "",
     no_whole_number(3, "1.00000000E+09") + "       File: T1.FEM, Line: 82\n" + kSubmodelReadingStop},
    {"material number a fraction", "input", "T1.FEM", 82, 2, 1, 0.5, "",
     no_whole_number(3, "5.00000000E-01") + "       File: T1.FEM, Line: 82\n" + kSubmodelReadingStop},
    {"section number beyond the whole numbers of a word", "input", "T1.FEM", 84, 1, 0, 3e9, "",
     no_whole_number(10, "3.00000000E+09") + "       File: T1.FEM, Line: 82\n" + kSubmodelReadingStop},
    {"section number a fraction, FORCES", "forces", "S1.VIF", 84, 1, 0, 1.5, "",
     no_whole_number(10, "1.50000000E+00") + kOfAnalysedFile + kSubmodelCheckStop},
    {"section of a node a fraction", "input", "T1.FEM", 84, 1, 0, -1, "",
     no_whole_number(21, "2.50000000E+00") + "       File: T1.FEM, Line: 82\n" + kSubmodelReadingStop,
     std::nullopt, {}, 0, 0, [] { sections_by_node(2.5); }},
    // Element 5001's GELREF1 given a section (word 10) that no GELTH or beam section holds; given one per node
    // (word 10 -1, the list after word 13), GELTH 1 for its first seven nodes and 2, which is not there, for
    // its eighth.
    {"section of no record", "input", "T1.FEM", 84, 1, 0, 7, "",
     "    ** ERROR: GELREF1 names a section or thickness that no record of the model holds\n"
     "       Int. Elem.:        1, Ext. Elem.:     5001\n"
     "       Word:       10, Section No.:        7\n"
     "       File: T1.FEM, Line: 82\n"
     "    ** Error occured during submodel file reading    :\n"
     "    ** Routine KDINP         , call to               , IERR =      -1\n"},
    {"section of a node of no record", "input", "T1.FEM", 84, 1, 0, -1, "",
     "    ** ERROR: GELREF1 names a section or thickness that no record of the model holds\n"
     "       Int. Elem.:        1, Ext. Elem.:     5001\n"
     "       Word:       21, Section No.:        2\n"
     "       File: T1.FEM, Line: 82\n",
     std::nullopt, {}, 0, 0, [] { sections_by_node(2); }},
    // The first result case's description of 5 words, its last zero read as padding: once a system error.
    {"result case description without its complex flag", "input", "R1.VIF", 111, 1, 6, 5, "",
     "    ** ERROR: RDRESREF ends before word 6, its complex flag\n"
     "       Result Case No.:        1, Words:        5\n"
     "       Global superelement: type      1, index      1, file ref.      1\n"
     "    ** Error occured during element elasticity       :\n"
     "    ** Routine KDCSET        , call to PWCRES        , IERR =      -1\n"},
    // KELDAR.INP with CR line ends, which once read as one line: DISPLAS ran with the defaults (element
    // matching where the file asks for node matching), FORCES ran as DISPLAS.
    {"input file with CR line ends", "input", nullptr, 0, 0, 0, 0, "",
     kCrInInput + "80\n"
     "       The file's lines end in CR alone: end them in LF or CR LF\n"
     "    ** Error occured during user input               :\n"
     "    ** Routine KDGUIF        , call to               , IERR =   -1006\n",
     std::nullopt, {}, 0, 0, [] {
       e2e_test::replace_text("KELDAR.INP", "KDMATELN 1 1", "KDMATELN 1 2");
       e2e_test::cr_line_ends("KELDAR.INP");
     }},
    {"input file with CR line ends, FORCES", "forces", nullptr, 0, 0, 0, 0, "",
     kCrInInput + "92\n"
     "       The file's lines end in CR alone: end them in LF or CR LF\n"
     "    ** Error occured during user input               :\n",
     std::nullopt, {}, 0, 0, [] { e2e_test::cr_line_ends("KELDAR.INP"); }},
    // Model files whose blanks an editor made tabs (unexpand -a): a tab in a name field moves the numbers after
    // it out of their columns, and the stop names it, where once the sub-model stopped at IDENT<TAB>'s count and
    // the results file at a line that began a record with the tab.
    {"model file whose blanks became tabs", "input", nullptr, 0, 0, 0, 0, "",
     "    ** ERROR: Submodel file damaged\n"
     "       File: T1.FEM\n"
     "       IDENT at line 1: line 1 holds a tab at column 6, in its name field: a\n"
     "       tab moves the numbers after it out of their columns; write blanks in its place\n"
     "    ** Error occured during submodel file reading    :\n"
     "    ** Routine KDINP         , call to VIFHIR        , IERR =   -7326\n",
     std::nullopt, {}, 0, 0, [] { e2e_test::blanks_to_tabs("T1.FEM"); }},
    {"results file whose blanks became tabs", "input", nullptr, 0, 0, 0, 0,
     "vif2vin: the copy of R1.VIF failed: HIERARCH at line 1: line 2 holds a tab at column 1, in its name field: a "
     "tab moves the numbers after it out of their columns; write blanks in its place; R1.VIN removed\n",
     "", std::nullopt, {}, 0, 0, [] { e2e_test::blanks_to_tabs("R1.VIF"); }},
    // Model files with CR line ends, whole or in part: once "past column 72".
    {"model file with CR line ends", "input", nullptr, 0, 0, 0, 0, "",
     "    ** ERROR: Submodel file damaged\n"
     "       File: T1.FEM\n"
     "       IDENT at line 1: line 1 holds a CR at column 73: the file's lines end in\n"
     "       CR alone, where LF or CR LF must end them\n"
     "    ** Error occured during submodel file reading    :\n"
     "    ** Routine KDINP         , call to VIFHIR        , IERR =   -7326\n",
     std::nullopt, {}, 0, 0, [] { e2e_test::cr_line_ends("T1.FEM"); }},
    {"model file with CR line ends in part", "input", nullptr, 0, 0, 0, 0, "",
     "       GNODE at line 10: line 10 holds a CR at column 73: the file's lines end\n",
     std::nullopt, {}, 0, 0, [] { e2e_test::cr_line_ends("T1.FEM", 10, 20); }},
    {"results file with CR line ends", "input", nullptr, 0, 0, 0, 0,
     "vif2vin: the copy of R1.VIF failed: HIERARCH at line 1: line 1 holds a CR at column 73: the file's lines end "
     "in CR alone, where LF or CR LF must end them; R1.VIN removed\n",
     "", std::nullopt, {}, 0, 0, [] { e2e_test::cr_line_ends("R1.VIF"); }},
    // Elements 5001 and 5003 given sections of no record (7 and 8), their GELREF1 records in the other order
    // (element 8's first): the element of the lowest number is named, whatever the order the file holds them in.
    {"sections of no record, the references in the other order", "input", "T1.FEM", 84, 1, 0, 7, "",
     "    ** ERROR: GELREF1 names a section or thickness that no record of the model holds\n"
     "       Int. Elem.:        1, Ext. Elem.:     5001\n"
     "       Word:       10, Section No.:        7\n"
     "       File: T1.FEM, Line: 103\n",
     std::nullopt, {}, 0, 0, [] {
       ASSERT_TRUE(e2e_test::change_value("T1.FEM", 90, 1, 0, 8));
       std::vector<std::string> lines = keldar_test::read_lines("T1.FEM");
       for (std::size_t k = 0; k < 4; ++k)  // the eight records of lines 82 to 105, three lines each
         std::swap_ranges(lines.begin() + 81 + 3 * static_cast<std::ptrdiff_t>(k), lines.begin() + 84 + 3 * static_cast<std::ptrdiff_t>(k),
                          lines.begin() + 102 - 3 * static_cast<std::ptrdiff_t>(k));
       std::string text;
       for (const std::string& l : lines) text += l + "\n";
       keldar_test::write_file("T1.FEM", text);
     }},
    {"boundary condition lost to the element references, FORCES", "forces", "S1.VIF", 106, 0, 0, 0,
     "vif2vin: the copy of S1.VIF failed: GELREF1 at line 103: its counts (words 10, 11, 12, 13: 0, 0, 0, 0) end "
     "before line 106, which has no record name; S1.VIN removed\n",
     "", kDelete},
};

// A row is shown by its id.
void PrintTo(const Row& r, std::ostream* os) { *os << r.id; }

std::string row_name(const testing::TestParamInfo<Row>& info) {
  std::string name;
  for (const char c : std::string(info.param.id)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

class ModelFaults : public testing::TestWithParam<Row> {};

}  // namespace

// Each row its own test: they run side by side and a failure names its row.
TEST_P(ModelFaults, OneChangedNumberStopsWithTheRecordNamed) {
  const Row& r = GetParam();
  TempDir dir;
  const bool rerun = std::string(r.example) == "rerun";
  const std::filesystem::path from = kInput.parent_path() / (rerun ? "input" : r.example);
  for (const auto& e : std::filesystem::directory_iterator(from)) std::filesystem::copy_file(e.path(), e.path().filename());
  if (r.file && !rerun) {
    ASSERT_TRUE(r.edit ? e2e_test::edit_line(r.file, r.line, *r.edit)
                       : e2e_test::change_value(r.file, r.line, r.field, r.was, r.now));
  }
  if (r.more) r.more();
  const bool forces = std::string(r.example) == "forces";
  const std::string results = forces ? "S1" : "R1";
  if (!e2e::converted_as(results, r.converter)) return;
  if (!r.patch.empty()) e2e_test::patch_word(results + ".VIN", r.patch, r.at, r.to);
  if (rerun) {
    ASSERT_EQ(run_command(kExe).exit_code, 0);
    std::filesystem::remove("T1.FEM.bak");
    ASSERT_TRUE(e2e_test::change_value(r.file, r.line, r.field, r.was, r.now));
  }
  e2e::expect_stopped_writing_nothing(forces, r.stop);
}

INSTANTIATE_TEST_SUITE_P(Rows, ModelFaults, testing::ValuesIn(kRows), row_name);

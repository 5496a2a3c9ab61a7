// setup/app_tables.cpp: definitions of the application's five tables, table after table, each field in
// record order. Ids are handed out by the database (0 passed); every key has an index of its own (key
// table 0) with blocks of 1000 entries (RES.NAME: 100). Names are 16 characters, texts 72.
#include "setup/app_tables.hpp"

#include <string>

#include "ds/ds.hpp"
#include "setup/status_report.hpp"

namespace setup {

namespace {

// Declares the layout of five database tables through three small helpers that turn short argument
// lists into data handling system calls. KDDTAB runs the table routines in turn. Each of them
// names a table and then lists its fields, whose names begin with the table's name and a dot. The
// helpers return no status, so the outcome KDDTAB passes to KDSTAT comes from PWDELE and PWDRES
// alone.
void table(const char* name, const char* text) {
  std::int32_t id = 0;
  ds::DSTAB(id, name, 21, text);
}

// A field of KIND with array length LA or string length LS (-2 where they do not apply).
void field(const char* name, std::int32_t kind, std::int32_t la, std::int32_t ls, const char* text) {
  // These three kinds make a field a key. A new key kind must be added here, or its fields get -2
  // for key table and block.
  const bool key = kind == 105 || kind == 106 || kind == 127;
  std::int32_t id = 0, ikt = key ? 0 : -2;
  // LGC.NOD (kind 106) gets key table 0 and block 1000, RES.NAME (127) gets 0 and 100, and LGC.LNO
  // (102) gets -2 for both. The std::string makes this a comparison of text, not of pointers.
  const std::int32_t block = !key ? -2 : std::string(name) == "RES.NAME" ? 100 : 1000;
  ds::DSFLD(id, name, kind, ikt, block, la, ls, text);
}

// Takes no length, key table or block, unlike field.
void dynamic(const char* name, std::int32_t kind, const char* text) {
  std::int32_t id = 0;
  ds::DEDYDF(id, name, kind, text);
}

}  // namespace

void KDDLGC() {
  table("LGC", "LGC, Local to Global Coupling table");
  field("LGC.LNO", 102, 2, -2, "LGC, Local Model Node identification");
  field("LGC.NOD", 106, 3, -2, "LGC, Local Model External Node identification");
  field("LGC.SUP", 106, 3, -2, "LGC, Local Model Node superelement hierarchy connection");
  field("LGC.XYZ", 116, 3, -2, "LGC, Local Model Node coordinates transf. to top level");
  field("LGC.NTD", 115, -2, -2, "LGC, Local Model Node to Global Element distance found");
  field("LGC.DOF", 102, 2, -2, "LGC, Local Model Node, number of and mask of DOFs");
  field("LGC.GEL", 102, 4, -2, "LGC, Global Model Element data");
  field("LGC.IMA", 101, -2, -2, "LGC, Switch - Global node weights or full weight matrix");
  field("LGC.NWA", 108, -2, -2, "LGC, Global model coupling weight adresses");
  field("LGC.ENO", 102, 27, -2, "LGC, Global model element node number");
  field("LGC.TRN", 116, 16, -2, "LGC, Global to Local model transformation");
  table("LGW", "LGW, Local to Global Coupling table of weights");
  field("LGW.NWE", 117, -2, -2, "LGW, Global model element coupling weights");
}

void KDDSUP() {
  table("SUP", "Superelement_tag_table");
  field("SUP.IDX", 106, 2, -2, "Type and index of superelement");
  field("SUP.HIE", 105, -2, -2, " ");
  // A single number has -2 for both lengths; the text field below gives its 64 characters as the
  // string length and keeps -2 for the array length.
  field("SUP.TAG", 101, -2, -2, "Superelement tag");
  field("SUP.TEXT", 123, -2, 64, "Superelement descriptive text");
}

void PWDELE(std::int32_t& IERR) {
  table("ELE", "Global_element_tag_table");
  field("ELE.EXT", 106, 2, -2, "External element number");
  field("ELE.INT", 106, 2, -2, "Internal element number");
  field("ELE.TAG", 101, -2, -2, "Element tag");
  IERR = 0;
}

void PWDRES(std::int32_t& IERR) {
  table("RES", "Resultcases");
  field("RES.NAME", 127, -2, 64, "Resultcase name");
  field("RES.TEXT", 123, -2, 64, "Resultcase descriptive text");
  field("RES.IRES", 105, -2, -2, "VELDO Internal resultcase reference number");
  field("RES.CALC", 101, -2, -2, "VELDO calculation type");
  field("RES.CPLX", 101, -2, -2, "Complex flag");
  field("RES.TAG", 101, -2, -2, "Resultcase tag");
  field("RES.LIM", 123, -2, 6, "Resultcase limit state");
  field("RES.CNB", 101, -2, -2, "Combination: Number of basic resultcases");
  // The three lists have no length fixed here, as the number of basic result cases may differ from
  // one combination to the next; RES.CNB is the field for that number.
  dynamic("RES.CNM", ds::JCARD, "Combination: Basic resultcase names");
  dynamic("RES.CFC", ds::JRARD, "Combination: Basic resultcase factors");
  dynamic("RES.CPH", ds::JRARD, "Combination: Basic resultcase phase angles");
  IERR = 0;
}

void KDDTAB(std::int32_t& IERR) {
  IERR = 0;
  // Stays blank through KDDLGC and KDDSUP, which return no status to report.
  std::string callee = "      ";
  KDDLGC();
  KDDSUP();
  callee = "PWDELE";
  PWDELE(IERR);
  // After a failure PWDRES is skipped, so callee still names PWDELE.
  if (IERR == 0) {
    callee = "PWDRES";
    PWDRES(IERR);
  }
  // IERR goes in as the status of the last routine run and comes back as this routine's own
  // result.
  KDSTAT(IERR, callee, "KDDTAB", "table definition", IERR);
}

}  // namespace setup

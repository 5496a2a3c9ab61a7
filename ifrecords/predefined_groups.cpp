// ifrecords/predefined_groups.cpp: the table of the 200 predefined data groups (PRDG73), never written. The
// type code of a record name the library knows without a directory entry; the data handling system links
// this file alone of the record library (SWTX00 takes the names of code 41 from it).
#include <array>

#include "ifrecords/ifrecords.hpp"

namespace ifrecords {

namespace {

// Slots without a group hold a blank name and code 0.
const std::array<PredefinedGroup, 200> predefined = {{
    {"IDENT", 20}, {"CPDATA", 0}, {"DATE", 40}, {"TEXT", 40}, {"GNODE", 31},  // 1-5
    {"GCOORD", 21}, {"GELMNT1", 31}, {"GELREF1", 21}, {"GELTH", 21}, {"GBEAMG", 20},  // 6-10
    {"GIORH", 20}, {"GUSYI", 20}, {"GCHAN", 20}, {"GBOX", 20}, {"GPIPE", 20},  // 11-15
    {"GBARM", 20}, {"GTONP", 20}, {"MISOSEL", 20}, {"MISOPL", 20}, {"MISOHL", 20},  // 16-20
    {"MISOHNL", 20}, {"MISOEML", 20}, {"MISOAL", 20}, {"MORSMEL", 20}, {"MORSSEL", 20},  // 21-25
    {"MAXSPR", 20}, {"MAXDMP", 20}, {"MGSPRNG", 20}, {"MGDAMP", 20}, {"ADDATA", 21},  // 26-30
    {"AMDSTIFF", 3}, {"AMDMASS", 3}, {"AMDDAMP", 3}, {"AMDLOAD", 3}, {"AME", 22},  // 31-35
    {"BNBCD", 21}, {"BLDEP", 51}, {"BQDP", 21}, {"BNDOF", 21}, {"BNTRCOS", 21},  // 36-40
    {"BNDISPL", 52}, {"BNLOAD", 52}, {"BEUSLO", 52}, {"", 0}, {"BEUVLO", 52},  // 41-45
    {"BELLO2", 52}, {"BELOAD1", 52}, {"BNMASS", 51}, {"GELMNT2", 21}, {"GGELDES", 0},  // 46-50
    {"BSELL", 22}, {"CADATA", 0}, {"GELINT", 21}, {"GCROINT", 21}, {"GECCEN", 21},  // 51-55
    {"GUNIVEC", 21}, {"", 0}, {"GLMASS", 20}, {"GELSTRP", 21}, {"ASTR", 0},  // 56-60
    {"BGRAV", 51}, {"BROT", 20}, {"BEISTE", 52}, {"BELFIX", 21}, {"BNTEMP", 52},  // 61-65
    {"BNINCO", 52}, {"BNACCLO", 52}, {"MORSSOL", 20}, {"MTRSOL", 21}, {"MTRMEL", 21},  // 66-70
    {"MTRSEL", 21}, {"BNWALO", 22}, {"BEWALO1", 22}, {"BEMASS1", 31}, {"ACFD", 20},  // 71-75
    {"BELLAX", 52}, {"BNLOAX", 52}, {"GDOBO", 20}, {"GLSEC", 20}, {"GIORHR", 20},  // 76-80
    {"GCHANR", 20}, {"GLSECR", 20}, {"MSHGLSP", 20}, {"MGLMASS", 20}, {"MGLDAMP", 20},  // 81-85
    {"MGMASS", 20}, {"MCNT", 20}, {"AMATRIX", 1}, {"", 0}, {"GSETMEMB", 3},  // 86-90
    {"TDNODE", 41}, {"TDELEM", 41}, {"TDRESREF", 41}, {"TDSERIES", 41}, {"TDSUPNAM", 41},  // 91-95
    {"TDSETNAM", 41}, {"TDLOAD", 41}, {"TDSECT", 41}, {"TDMATER", 41}, {"TSLAYER", 41},  // 96-100
    {"HIERARCH", 1}, {"HSUPTRAN", 1}, {"HSUPSTAT", 1}, {"GSLAYER", 21}, {"GSLPLATE", 21},  // 101-105
    {"GSLSTIFF", 21}, {"GSEPSPEC", 21}, {"GECC", 21}, {"GSLSOLID", 21}, {"UNITS", 0},  // 106-110
    {"BRIGDI", 21}, {"BRIGVE", 21}, {"BRIGAC", 51}, {"BEDRAG1", 31}, {"BNIEQ", 51},  // 111-115
    {"GPGDOW", 1}, {"GPGBOX", 1}, {"", 0}, {"", 0}, {"", 0},  // 116-120
    {"AMDDISP", 3}, {"AMDACCL", 3}, {"AMDVELO", 3}, {"AMDFREQ", 1}, {"", 0},  // 121-125
    {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0},  // 126-130
    {"TDSCONC", 41}, {"SCONCEPT", 1}, {"SCONMESH", 1}, {"SCONPLIS", 1}, {"SPROSELE", 1},  // 131-135
    {"SPROSECT", 1}, {"SPROMATR", 1}, {"SPROSEGM", 1}, {"SPROHYDR", 1}, {"SPROCODE", 1},  // 136-140
    {"SPROORIE", 1}, {"SPROECCE", 1}, {"SPROPILE", 1}, {"SPROSOIL", 1}, {"", 0},  // 141-145
    {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0},  // 146-150
    {"RSUMLOAD", 1}, {"RSUMREAC", 1}, {"RSUMMASS", 0}, {"", 0}, {"", 0},  // 151-155
    {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0},  // 156-160
    {"WDRESREF", 1}, {"", 0}, {"", 0}, {"", 0}, {"", 0},  // 161-165
    {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0},  // 166-170
    {"W1PANPRE", 3}, {"W1PANEL", 2}, {"W1MOTION", 2}, {"W1VELOCI", 2}, {"W1ACCELE", 2},  // 171-175
    {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0},  // 176-180
    {"RVFATDAM", 2}, {"TDFATDAM", 41}, {"", 0}, {"", 0}, {"", 0},  // 181-185
    {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"TSOILPRF", 41},  // 186-190
    {"RDSOILDI", 2}, {"RVSOILAY", 2}, {"RDSOIPRF", 1}, {"RVSOILPY", 3}, {"RVSOILQZ", 3},  // 191-195
    {"RVSOILTZ", 3}, {"RVSOILBM", 3}, {"RVSOILDM", 3}, {"RVSOILBS", 3}, {"RDSOIDSP", 1},  // 196-200
}};

}  // namespace

// Hands out the one shared table by reference, so a caller indexes it from 0 while the slot
// numbers beside the rows count from 1: TDNODE, slot 91, is element 90. Position is the slot
// number, so a new name has to replace a blank slot; inserting or dropping a row shifts every
// later group. Code 0 alone does not mark a free slot, since CPDATA (slot 2) and UNITS (slot 110)
// are named and carry it too. The rows are sorted neither by name nor by code: code 41 fills slots
// 91 to 100 and comes back at 131, 182 and 190, so collecting a code takes a scan of all 200.
const std::array<PredefinedGroup, 200>& PRDG73() { return predefined; }

}  // namespace ifrecords

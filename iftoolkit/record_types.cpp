// iftoolkit/record_types.cpp: the record-type dictionary of the interface files and VIFTYP, which looks a
// type up by name or hands the types out in slot order; types_keyed_by gives the types whose key is of a
// class at a word. The order and the classes decide in which order and under which class restrictions the
// interface-file writer puts the record groups of a model.
//
// A row: name, class, description, then A (name-and-description, structure concept, result description,
// hydrodynamic or matrix type), R (reference values), K (further keys), T (text), B, F (reference fields),
// the R + K key descriptors and the F reference-field descriptors (class, word position, kind; position
// -1 a list of variable length; an empty descriptor has no class, position 0 and kind 0).
// Example: HIERARCH has R 1, K 1 (HIER at word 2, SUPE at word 3) and F 3.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "iftoolkit/toolkit.hpp"
#include "runenv/fields.hpp"

namespace iftoolkit {

namespace {

// One descriptor tells which class of number a record word holds, and where. VIFTYP copies it
// through put_descriptor into the caller's class, position and kind spans, and types_keyed_by
// matches on class and position. A null cls must be tested before the text is used, because some
// counted descriptors are empty: GELMNT2 has R 1 and K 1, yet its second key has no class.
struct Descriptor {
  const char* cls = nullptr;  // nullptr: empty (NUL class)
  // Zero stands only for an empty descriptor, so it never collides with a filled one: the filled
  // rows use word 2 or higher, or -1 for a list.
  std::int32_t position = 0;
  std::int32_t kind = 0;
};

// One dictionary entry, whose slot number is its place in rows plus one. The counts steer the
// loops of VIFTYP and types_keyed_by without a check against the array sizes, so each row must
// keep R + K at 3 or less and F at 5 or less. GSETMEMB with R 3 and GELREF1 with F 5 reach these
// limits.
struct Row {
  const char* name = nullptr;  // nullptr: an empty slot (NUL name, class and description)
  const char* cls = nullptr;
  const char* descr = nullptr;
  // These six stand in the order A, R, K, T, B, F, and the rows below give them by position.
  // VIFTYP's parameters run A, T, B, K, R, F instead, so a row's numbers cannot be read off in
  // call order.
  std::int32_t A = 0, R = 0, K = 0, T = 0, B = 0, F = 0;
  // The R reference keys come first and the K further keys follow directly, so further key j (from
  // 0) is at index R + j. The order is not that of the words: GNODE's reference key is at word 3
  // and its further key at word 2.
  std::array<Descriptor, 3> keys{};
  // Only the first F entries are handed out. A counted entry may still be empty, as in RSUMLOAD,
  // where F is 1 and no class is given; the caller then receives a NUL class, position 0 and kind
  // 0.
  std::array<Descriptor, 5> refs{};
};

// kSlots bounds the slot numbers that VIFTYP accepts, while kIend is both the number of stored
// rows and the slot of IEND. A new type therefore goes in before IEND and kIend rises with it;
// otherwise STATUS 1 would be reported at another row.
constexpr int kSlots = 200, kIend = 192;

// Slots 1 to 192; slots 193 to 200 are empty.
constexpr Row rows[] = {
    {"IDENT", "GENE", "Superelement - identification", 0, 0, 1, 0, 0, 0, {{{"SUPE", 3, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"TEXT", "GENE", "Superelement - text", 0, 0, 0, 1, 1, 0, {{{}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"DATE", "GENE", "Superelement - date", 0, 0, 0, 1, 1, 0, {{{}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"UNITS", "GENE", "Superelement - analysis units", 0, 0, 0, 0, 0, 0, {{{}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"TDSUPNAM", "HIER", "Superelement - name and desciption", 1, 1, 1, 1, 0, 0, {{{"HIER", 2, 1}, {"NAME", 5, 2}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"HIERARCH", "HIER", "Superelement - hierarchy definition", 0, 1, 1, 0, 0, 3, {{{"HIER", 2, 1}, {"SUPE", 3, 2}, {}}}, {{{"HTRN", 6, 1}, {"HIER", 7, 1}, {"HIER", -1, 1}, {}, {}}}},
    {"HSUPTRAN", "HIER", "Superelement - transformations", 0, 1, 0, 0, 0, 0, {{{"HTRN", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"HSUPSTAT", "HIER", "Superelement - transformations", 0, 1, 0, 0, 0, 0, {{{"HTRN", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"TDMATER", "MODL", "Material - name and desciption", 1, 1, 1, 1, 0, 0, {{{"MATE", 2, 2}, {"NAME", 5, 2}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"MISOSEL", "MODL", "Material - linear elastic, isotropic", 0, 0, 1, 0, 0, 0, {{{"MATE", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"MISOPL", "MODL", "Model data - MISOPL", 0, 0, 1, 0, 0, 0, {{{"MATE", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"MISOHL", "MODL", "Model data - MISOHL", 0, 0, 1, 0, 0, 0, {{{"MATE", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"MISOHNL", "MODL", "Model data - MISOHNL", 0, 0, 1, 0, 0, 0, {{{"MATE", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"MISOEML", "MODL", "Model data - MISOEML", 0, 0, 1, 0, 0, 0, {{{"MATE", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"MISOAL", "MODL", "Model data - MISOAL", 0, 0, 1, 0, 0, 0, {{{"MATE", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"MORSMEL", "MODL", "Model data - MORSMEL", 0, 0, 1, 0, 0, 0, {{{"MATE", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"MORSSEL", "MODL", "Model data - MORSSEL", 0, 0, 1, 0, 0, 0, {{{"MATE", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"MORSSOL", "MODL", "Model data - MORSSOL", 0, 0, 1, 0, 0, 0, {{{"MATE", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"MAXSPR", "MODL", "Model data - MAXSPR", 0, 0, 1, 0, 0, 0, {{{"MATE", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"MAXDMP", "MODL", "Model data - MAXDMP", 0, 0, 1, 0, 0, 0, {{{"MATE", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"MGSPRNG", "MODL", "Model data - MGSPRNG", 0, 0, 1, 0, 0, 0, {{{"MATE", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"MGDAMP", "MODL", "Model data - MGDAMP", 0, 0, 1, 0, 0, 0, {{{"MATE", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"MSHGLSP", "MODL", "Model data - MSHGLSP", 0, 0, 1, 0, 0, 0, {{{"MATE", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"MGLMASS", "MODL", "Model data - MGLMASS", 0, 0, 1, 0, 0, 0, {{{"MATE", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"MGLDAMP", "MODL", "Model data - MGLDAMP", 0, 0, 1, 0, 0, 0, {{{"MATE", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"MGMASS", "MODL", "Model data - MGMASS", 0, 0, 1, 0, 0, 0, {{{"MATE", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"MISTEL", "MODL", "Model data - MISTEL", 0, 0, 1, 0, 0, 0, {{{"MATE", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"MTENONL", "MODL", "Model data - MTENONL", 0, 0, 1, 0, 0, 0, {{{"MATE", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"TDSECT", "MODL", "Sect - name and desciption", 1, 1, 1, 1, 0, 0, {{{"SECT", 2, 1}, {"NAME", 5, 2}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GELTH", "MODL", "Thickness of 2-d elements", 0, 1, 0, 0, 0, 0, {{{"SECT", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GBEAMG", "MODL", "Section - general beam", 0, 0, 1, 0, 0, 0, {{{"SECT", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GIORH", "MODL", "Model data - GIORH", 0, 0, 1, 0, 0, 0, {{{"SECT", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GUSYI", "MODL", "Model data - GUSYI", 0, 0, 1, 0, 0, 0, {{{"SECT", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GCHAN", "MODL", "Model data - GCHAN", 0, 0, 1, 0, 0, 0, {{{"SECT", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GBOX", "MODL", "Model data - GBOX", 0, 0, 1, 0, 0, 0, {{{"SECT", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GPIPE", "MODL", "Model data - GPIPE", 0, 0, 1, 0, 0, 0, {{{"SECT", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GBARM", "MODL", "Model data - GBARM", 0, 0, 1, 0, 0, 0, {{{"SECT", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GTONP", "MODL", "Model data - GTONP", 0, 0, 1, 0, 0, 0, {{{"SECT", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GDOBO", "MODL", "Model data - GDOBO", 0, 0, 1, 0, 0, 0, {{{"SECT", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GLSEC", "MODL", "Model data - GLSEC", 0, 0, 1, 0, 0, 0, {{{"SECT", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GIORHR", "MODL", "Model data - GIORHR", 0, 0, 1, 0, 0, 0, {{{"SECT", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GCHANR", "MODL", "Model data - GCHANR", 0, 0, 1, 0, 0, 0, {{{"SECT", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GLSECR", "MODL", "Model data - GLSECR", 0, 0, 1, 0, 0, 0, {{{"SECT", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GPGDOW", "MODL", "Model data - GPGDOW", 0, 0, 1, 0, 0, 0, {{{"SECT", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GPGBOX", "MODL", "Model data - GPGBOX", 0, 0, 1, 0, 0, 0, {{{"SECT", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"TSLAYER", "MODL", "Layer - name and desciption", 1, 1, 1, 1, 0, 0, {{{"SECT", 2, 1}, {"NAME", 5, 2}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GSLAYER", "MODL", "Model data - GSLAYER", 0, 0, 1, 0, 0, 0, {{{"SECT", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GSLPLATE", "MODL", "Model data - GSLPLATE", 0, 0, 1, 0, 0, 0, {{{"SECT", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GSLSTIFF", "MODL", "Model data - GSLSTIFF", 0, 0, 1, 0, 0, 0, {{{"SECT", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GSEPSPEC", "MODL", "Model data - GSEPSPEC", 0, 0, 1, 0, 0, 0, {{{"SECT", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GECC", "MODL", "Model data - GECC", 0, 1, 0, 0, 0, 0, {{{"ECCE", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"TDSCONC", "MODL", "Sconc - name and desciption", 1, 1, 1, 1, 0, 0, {{{"CONC", 2, 1}, {"NAME", 5, 2}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"SCONCEPT", "MODL", "Model data - SCONCEPT", 1, 2, 0, 0, 0, 0, {{{"CONC", 2, 1}, {"CONC", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"SCONMESH", "MODL", "Model data - SCONMESH", 1, 2, 0, 0, 0, 0, {{{"CONC", 2, 1}, {"CONC", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"SCONPLIS", "MODL", "Model data - SCONPLIS", 1, 2, 0, 0, 0, 0, {{{"CONC", 2, 1}, {"CONC", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {},  // slot 56: empty
    {"SPROSELE", "MODL", "Model data - SPROSELE", 1, 2, 0, 0, 0, 0, {{{"CONC", 2, 1}, {"CONC", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"SPROSECT", "MODL", "Model data - SPROSECT", 1, 2, 0, 0, 0, 0, {{{"CONC", 2, 1}, {"CONC", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"SPROMATR", "MODL", "Model data - SPROMATR", 1, 2, 0, 0, 0, 0, {{{"CONC", 2, 1}, {"CONC", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"SPROSEGM", "MODL", "Model data - SPROSEGM", 1, 2, 0, 0, 0, 0, {{{"CONC", 2, 1}, {"CONC", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"SPROHYDR", "MODL", "Model data - SPROHYDR", 1, 2, 0, 0, 0, 0, {{{"CONC", 2, 1}, {"CONC", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"SPROCODE", "MODL", "Model data - SPROCODE", 1, 2, 0, 0, 0, 0, {{{"CONC", 2, 1}, {"CONC", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"SPROORIE", "MODL", "Model data - SPROORIE", 1, 2, 0, 0, 0, 0, {{{"CONC", 2, 1}, {"CONC", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"SPROECCE", "MODL", "Model data - SPROECCE", 1, 2, 0, 0, 0, 0, {{{"CONC", 2, 1}, {"CONC", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"SPROPILE", "MODL", "Model data - SPROPILE", 1, 2, 0, 0, 0, 0, {{{"CONC", 2, 1}, {"CONC", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"SPROSOIL", "MODL", "Model data - SPROSOIL", 1, 2, 0, 0, 0, 0, {{{"CONC", 2, 1}, {"CONC", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"BNTRCOS", "MODL", "Transformation matrix", 0, 1, 0, 0, 0, 0, {{{"TRAN", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GUNIVEC", "MODL", "Local beam element coordinate system", 0, 1, 0, 0, 0, 0, {{{"TRAN", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GECCEN", "MODL", "Eccentricity", 0, 1, 0, 0, 0, 0, {{{"ECCE", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GELINT", "MODL", "Model data - GELINT", 0, 1, 0, 0, 0, 0, {{{"ELEM", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"BELFIX", "MODL", "Model data - BELFIX", 0, 1, 0, 0, 0, 0, {{{"FIXA", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"MTEMP", "MODL", "Model data - MTEMP", 0, 2, 0, 0, 0, 0, {{{"MATE", 2, 2}, {"TEMP", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"TDNODE", "MODL", "Node - name and desciption", 1, 1, 1, 1, 0, 0, {{{"NODE", 2, 1}, {"NAME", 5, 2}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GNODE", "MODL", "Node - identification", 0, 1, 1, 0, 0, 0, {{{"NODE", 3, 1}, {"NODE", 2, 2}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GCOORD", "MODL", "Node - coordinates", 0, 1, 0, 0, 0, 0, {{{"NODE", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"BNBCD", "MODL", "Node - boundary condition", 0, 1, 0, 0, 0, 0, {{{"NODE", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"BNIEQ", "MODL", "Model data - BNIEQ", 0, 1, 0, 0, 0, 0, {{{"NODE", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"BLDEP", "MODL", "Node - linear depencency", 0, 0, 1, 0, 0, 1, {{{"NODE", 2, 1}, {}, {}}}, {{{"NODE", -1, 1}, {}, {}, {}, {}}}},
    {"BQDP", "MODL", "Model data - BQDP", 0, 1, 0, 0, 0, 1, {{{"NODE", 2, 1}, {}, {}}}, {{{"NODE", -1, 1}, {}, {}, {}, {}}}},
    {"BNDOF", "MODL", "Node - transformation reference", 0, 1, 0, 0, 0, 1, {{{"NODE", 2, 1}, {}, {}}}, {{{"TRAN", -1, 1}, {}, {}, {}, {}}}},
    {"BNMASS", "MODL", "Model data - BNMASS", 0, 1, 0, 0, 0, 0, {{{"NODE", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"TDELEM", "MODL", "Elem - name and desciption", 1, 1, 1, 1, 0, 0, {{{"ELEM", 2, 1}, {"NAME", 5, 2}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GELMNT1", "MODL", "Element - identification", 0, 1, 1, 0, 0, 1, {{{"ELEM", 3, 1}, {"ELEM", 2, 2}, {}}}, {{{"NODE", -1, 1}, {}, {}, {}, {}}}},
    {"GELMNT2", "MODL", "Superelement - connection", 0, 1, 1, 0, 0, 1, {{{"ELEM", 2, 1}, {}, {}}}, {{{"NODE", -1, 1}, {}, {}, {}, {}}}},
    {"GELREF1", "MODL", "Element - references", 0, 1, 0, 0, 0, 5, {{{"ELEM", 2, 1}, {}, {}}}, {{{"MATE", 3, 2}, {"SECT", -1, 3}, {"TRAN", -1, 3}, {"ECCE", -1, 1}, {"FIXA", -1, 1}}}},
    // MTRSOL, MTRMEL, MTRSEL: an anisotropic material's axes in one element, word 2 its internal number.
    {"MTRSOL", "MODL", "Model data - MTRSOL", 0, 1, 0, 0, 0, 0, {{{"ELEM", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"MTRMEL", "MODL", "Model data - MTRMEL", 0, 1, 0, 0, 0, 0, {{{"ELEM", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"MTRSEL", "MODL", "Model data - MTRSEL", 0, 1, 0, 0, 0, 0, {{{"ELEM", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"BEMASS1", "MODL", "Model data - BEMASS1", 0, 1, 0, 0, 0, 0, {{{"ELEM", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"BEDRAG1", "MODL", "Model data - BEDRAG1", 0, 1, 0, 0, 0, 0, {{{"ELEM", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"TDSETNAM", "MODL", "Setnam - name and desciption", 1, 1, 1, 1, 0, 0, {{{"GSET", 2, 1}, {"NAME", 5, 2}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"GSETMEMB", "MODL", "Set - list of members", 1, 3, 0, 0, 1, 2, {{{"GSET", 2, 1}, {"GSET", 3, 1}, {"GSET", 4, 1}}}, {{{"NODE", -1, 1}, {"ELEM", -1, 1}, {}, {}, {}}}},
    {"TDLOAD", "LOAD", "Loadcase - name and desciption", 1, 1, 1, 1, 0, 0, {{{"LOAD", 2, 1}, {"NAME", 5, 2}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"BGRAV", "LOAD", "Gravity load", 0, 1, 0, 0, 1, 0, {{{"LOAD", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"BNLOAD", "LOAD", "Load - node force", 0, 2, 0, 0, 1, 0, {{{"LOAD", 2, 1}, {"NODE", 6, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"BNDISPL", "LOAD", "Prescribed displacement", 0, 2, 0, 0, 1, 0, {{{"LOAD", 2, 1}, {"NODE", 6, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"BRIGAC", "LOAD", "Load data - BRIGAC", 0, 1, 0, 0, 0, 0, {{{"LOAD", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"BRIGVE", "LOAD", "Load data - BRIGVE", 0, 1, 0, 0, 0, 0, {{{"LOAD", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"BRIGDI", "LOAD", "Load data - BRIGDI", 0, 1, 0, 0, 0, 0, {{{"LOAD", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"BNTEMP", "LOAD", "Load data - BNTEMP", 0, 2, 0, 0, 1, 0, {{{"LOAD", 2, 1}, {"NODE", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"BNACCLO", "LOAD", "Load data - BNACCLO", 0, 2, 0, 0, 1, 0, {{{"LOAD", 2, 1}, {"NODE", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"BNWALO", "LOAD", "Wave loads in node (obsolete)", 0, 2, 0, 0, 0, 0, {{{"LOAD", 2, 1}, {"NODE", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"BNLOAX", "LOAD", "Load data - BNLOAX", 0, 2, 0, 0, 1, 0, {{{"LOAD", 2, 1}, {"NODE", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"BEUSLO", "LOAD", "Load data - BEUSLO", 0, 2, 0, 0, 1, 0, {{{"LOAD", 2, 1}, {"ELEM", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"BEUVLO", "LOAD", "Load data - BEUVLO", 0, 2, 0, 0, 1, 0, {{{"LOAD", 2, 1}, {"ELEM", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"BELLO2", "LOAD", "Load data - BELLO2", 0, 2, 0, 0, 1, 0, {{{"LOAD", 2, 1}, {"ELEM", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"BELOAD1", "LOAD", "Load data - BELOAD1", 0, 2, 0, 0, 1, 0, {{{"LOAD", 2, 1}, {"ELEM", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"BEWALO1", "LOAD", "Wave load beam (obsolete)", 0, 2, 0, 0, 0, 0, {{{"LOAD", 2, 1}, {"ELEM", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"BELLAX", "LOAD", "Load data - BELLAX", 0, 2, 0, 0, 0, 0, {{{"LOAD", 2, 1}, {"ELEM", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"BEISTE", "LOAD", "Load data - BEISTE", 0, 2, 0, 0, 1, 0, {{{"LOAD", 2, 1}, {"ELEM", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"BSELL", "LOAD", "Load data - BSELL", 0, 1, 0, 0, 0, 0, {{{"LOAD", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"BNINCO", "LOAD", "Load data - BNINCO", 0, 2, 0, 0, 0, 0, {{{"LOAD", 2, 1}, {"NODE", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"TDRESREF", "RESU", "Result case name and description", 1, 1, 1, 1, 0, 0, {{{"IRES", 2, 1}, {"NAME", 5, 2}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RDRESREF", "RESU", "External result case reference data", 0, 1, 1, 0, 0, 0, {{{"IRES", 2, 1}, {"ERES", -1, 2}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RDRESCMB", "RESU", "Combination of basic results", 0, 1, 0, 0, 0, 1, {{{"IRES", 2, 1}, {}, {}}}, {{{"IRES", -1, 1}, {}, {}, {}, {}}}},
    {"RBLODCMB", "RESU", "Result data - RBLODCMB", 0, 1, 0, 0, 0, 0, {{{"IRES", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RDMLFACT", "RESU", "Result data - RDMLFACT", 0, 1, 0, 0, 0, 0, {{{"IRES", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RDNODRES", "RESU", "Nodal results record description", 1, 1, 0, 0, 0, 0, {{{"CDVA", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RDNODREA", "RESU", "Result data - RDNODREA", 1, 1, 0, 0, 0, 0, {{{"IRES", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RDNODBOC", "RESU", "Result data - RDNODBOC", 1, 1, 0, 0, 0, 0, {{{"IRES", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RDSTRESS", "RESU", "Element stress component definition", 1, 1, 0, 0, 0, 0, {{{"CSTR", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RDSTRAIN", "RESU", "Element strain component description", 1, 1, 0, 0, 0, 0, {{{"CSTN", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RDFORCES", "RESU", "Element force component record descript.", 1, 1, 0, 0, 0, 0, {{{"CFOR", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RDELNFOR", "RESU", "Element nodal force vectors description", 1, 1, 0, 0, 0, 0, {{{"CEFR", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RDPOINTS", "RESU", "Result data - RDPOINTS", 0, 1, 0, 0, 0, 0, {{{"IRES", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RDIELCOR", "RESU", "Result data - RDIELCOR", 0, 1, 0, 0, 0, 0, {{{"IRES", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RSUPTRAN", "RESU", "1st level superelement transformation", 0, 1, 0, 0, 0, 0, {{{"RTRN", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RVNODDIS", "RESU", "Nodal displacements", 0, 2, 0, 0, 0, 1, {{{"IRES", 2, 1}, {"NODE", 3, 1}, {}}}, {{{"CDVA", 4, 1}, {}, {}, {}, {}}}},
    {"RVNODVEL", "RESU", "Result data - RVNODVEL", 0, 2, 0, 0, 0, 1, {{{"IRES", 2, 1}, {"NODE", 3, 1}, {}}}, {{{"CDVA", 4, 1}, {}, {}, {}, {}}}},
    {"RVNODACC", "RESU", "Result data - RVNODACC", 0, 2, 0, 0, 0, 1, {{{"IRES", 2, 1}, {"NODE", 3, 1}, {}}}, {{{"CDVA", 4, 1}, {}, {}, {}, {}}}},
    {"RVNODREA", "RESU", "Result data - RVNODREA", 0, 2, 0, 0, 0, 1, {{{"IRES", 2, 1}, {"NODE", 3, 1}, {}}}, {{{"CDVA", 4, 1}, {}, {}, {}, {}}}},
    {"RVSTRESS", "RESU", "Result data - RVSTRESS", 0, 3, 0, 0, 0, 1, {{{"IRES", 2, 1}, {"ELEM", 3, 1}, {"IRPA", 4, 1}}}, {{{"CSTR", 5, 1}, {}, {}, {}, {}}}},
    {"RVSTRAIN", "RESU", "Result data - RVSTRAIN", 0, 3, 0, 0, 0, 1, {{{"IRES", 2, 1}, {"ELEM", 3, 1}, {"IRPA", 4, 1}}}, {{{"CSTR", 5, 1}, {}, {}, {}, {}}}},
    {"RVFORCES", "RESU", "Result data - RVFORCES", 0, 3, 0, 0, 0, 1, {{{"IRES", 2, 1}, {"ELEM", 3, 1}, {"IRPA", 4, 1}}}, {{{"CSTR", 5, 1}, {}, {}, {}, {}}}},
    {"RVELNFOR", "RESU", "Element nodal force vectors", 0, 2, 0, 0, 0, 2, {{{"IRES", 2, 1}, {"ELEM", 3, 1}, {}}}, {{{"IRPA", 4, 1}, {"CEFR", 5, 1}, {}, {}, {}}}},
    {"RVFATDAM", "RESU", "Result data - RVFATDAM", 0, 3, 0, 0, 0, 0, {{{"IRES", 2, 1}, {"ELEM", 3, 1}, {"IRPA", 4, 1}}}, {{{}, {}, {}, {}, {}}}},
    {"TDSERIES", "SERI", "Series - name and desciption", 1, 1, 1, 1, 0, 0, {{{"SERI", 2, 1}, {"NAME", 5, 2}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RSUMLOAD", "RESU", "Sum of loads and moments", 0, 1, 0, 0, 0, 1, {{{"IRES", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RSUMREAC", "RESU", "Result data - RSUMREAC", 0, 1, 0, 0, 0, 1, {{{"IRES", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RSUMMASS", "RESU", "Result data - RSUMMASS", 0, 1, 0, 0, 0, 0, {{{"IRES", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RDSERIES", "SERI", "Result series - RDSERIES", 1, 1, 0, 0, 0, 0, {{{"SERI", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RVORDINA", "SERI", "Result series - RVORDINA", 1, 1, 0, 0, 0, 0, {{{"SERI", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RVABSCIS", "SERI", "Result series - RVABSCIS", 1, 1, 0, 0, 0, 0, {{{"SERI", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"W1EXFORC", "WHYD", "Hydrodynamic data - W1EXFORC", 1, 2, 0, 0, 0, 0, {{{"BODY", 2, 2}, {"IRES", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"W1MOTION", "WHYD", "Hydrodynamic data - W1MOTION", 1, 2, 0, 0, 0, 0, {{{"BODY", 2, 2}, {"IRES", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"W1VELOCI", "WHYD", "Hydrodynamic data - W1VELOCI", 1, 2, 0, 0, 0, 0, {{{"BODY", 2, 2}, {"IRES", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"W1ACCELE", "WHYD", "Hydrodynamic data - W1ACCELE", 1, 2, 0, 0, 0, 0, {{{"BODY", 2, 2}, {"IRES", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"W1SFORCE", "WHYD", "Hydrodynamic data - W1SFORCE", 1, 2, 0, 0, 0, 0, {{{"BODY", 2, 2}, {"IRES", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"W2EXFDIF", "WHYD", "Hydrodynamic data - W2EXFDIF", 1, 3, 0, 0, 0, 0, {{{"BODY", 2, 2}, {"IRES", 3, 1}, {"IRES", 4, 1}}}, {{{}, {}, {}, {}, {}}}},
    {"W2EXFSUM", "WHYD", "Hydrodynamic data - W2EXFSUM", 1, 3, 0, 0, 0, 0, {{{"BODY", 2, 2}, {"IRES", 3, 1}, {"IRES", 4, 1}}}, {{{}, {}, {}, {}, {}}}},
    {"W2FLUDIF", "WHYD", "Hydrodynamic data - W2FLUDIF", 1, 3, 0, 0, 0, 0, {{{"BODY", 2, 2}, {"IRES", 3, 1}, {"IRES", 4, 1}}}, {{{}, {}, {}, {}, {}}}},
    {"W2FLUSUM", "WHYD", "Hydrodynamic data - W2FLUSUM", 1, 3, 0, 0, 0, 0, {{{"BODY", 2, 2}, {"IRES", 3, 1}, {"IRES", 4, 1}}}, {{{}, {}, {}, {}, {}}}},
    {"W2HDRIFT", "WHYD", "Hydrodynamic data - W2HDRIFT", 1, 3, 0, 0, 0, 0, {{{"BODY", 2, 2}, {"IRES", 3, 1}, {"IRES", 4, 1}}}, {{{}, {}, {}, {}, {}}}},
    {"W2MDRIFT", "WHYD", "Hydrodynamic data - W2MDRIFT", 1, 3, 0, 0, 0, 0, {{{"BODY", 2, 2}, {"IRES", 3, 1}, {"IRES", 4, 1}}}, {{{}, {}, {}, {}, {}}}},
    {"WBODY", "WHYD", "Hydrodynamic data - WBODY", 1, 1, 0, 0, 0, 0, {{{"BODY", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"WDRESREF", "WHYD", "Hydrodynamic data - WDRESREF", 1, 2, 0, 0, 0, 0, {{{"BODY", 2, 2}, {"IRES", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"WFKPOINT", "WHYD", "Hydrodynamic data - WFKPOINT", 1, 2, 0, 0, 0, 0, {{{"BODY", 2, 2}, {"IRES", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"WFLUIDKN", "WHYD", "Hydrodynamic data - WFLUIDKN", 1, 1, 0, 0, 0, 0, {{{"BODY", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"WGLOBDEF", "WHYD", "Hydrodynamic data - WGLOBDEF", 1, 1, 0, 0, 0, 0, {{{"BODY", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"WGRESPON", "WHYD", "Hydrodynamic data - WGRESPON", 1, 1, 0, 0, 0, 0, {{{"BODY", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"WSECTION", "WHYD", "Hydrodynamic data - WSECTION", 1, 2, 0, 0, 0, 0, {{{"BODY", 2, 2}, {"IRES", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"TDBODNAM", "WHYD", "Bodnam - name and desciption", 1, 1, 1, 1, 0, 0, {{{"BODY", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"TDRSPNAM", "WHYD", "Rspnam - name and desciption", 1, 1, 1, 1, 0, 0, {{{"IRES", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"TDSCATTE", "WHYD", "Scatte - name and desciption", 1, 1, 1, 1, 0, 0, {{{"SCAT", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"WBODCON", "WHYD", "Hydrodynamic data - WBODCON", 1, 1, 0, 0, 0, 0, {{{"BODY", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"WSCATTER", "WHYD", "Hydrodynamic data - WSCATTER", 1, 1, 0, 0, 0, 0, {{{"SCAT", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"W1MATRIX", "WHYD", "Hydrodynamic data - W1MATRIX", 1, 2, 0, 0, 0, 0, {{{"BODY", 2, 2}, {"IRES", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"W1PANPRE", "WHYD", "Hydrodynamic data - W1PANPRE", 1, 2, 0, 0, 0, 1, {{{"BODY", 2, 2}, {"IRES", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"W1PANEL", "WHYD", "Hydrodynamic data - W1PANEL", 1, 1, 0, 0, 0, 1, {{{"BODY", 2, 2}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"AMATRIX", "MELE", "Matrix element - AMATRIX", 1, 1, 0, 0, 0, 0, {{{"MATR", 2, 1}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"AMDACCL", "MELE", "Matrix element - AMDACCL", 1, 2, 0, 0, 0, 0, {{{"MATR", 2, 1}, {"ELEM", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"AMDDAMP", "MELE", "Matrix element - AMDDAMP", 1, 2, 0, 0, 0, 0, {{{"MATR", 2, 1}, {"ELEM", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"AMDDISP", "MELE", "Matrix element - AMDDISP", 1, 2, 0, 0, 0, 0, {{{"MATR", 2, 1}, {"ELEM", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"AMDFREQ", "MELE", "Matrix element - AMDFREQ", 1, 2, 0, 0, 0, 0, {{{"MATR", 2, 1}, {"ELEM", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"AMDLOAD", "MELE", "Matrix element - AMDLOAD", 1, 2, 0, 0, 0, 0, {{{"MATR", 2, 1}, {"ELEM", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"AMDMASS", "MELE", "Matrix element - AMDMASS", 1, 2, 0, 0, 0, 0, {{{"MATR", 2, 1}, {"ELEM", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"AMDSTIFF", "MELE", "Matrix element - AMDSTIFF", 1, 2, 0, 0, 0, 0, {{{"MATR", 2, 1}, {"ELEM", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"AMDVELO", "MELE", "Matrix element - AMDVELO", 1, 2, 0, 0, 0, 0, {{{"MATR", 2, 1}, {"ELEM", 3, 1}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"W2MOTDIF", "WHYD", "Hydrodynamic data - W2MOTDIF", 1, 3, 0, 0, 0, 0, {{{"BODY", 2, 2}, {"IRES", 3, 1}, {"IRES", 4, 1}}}, {{{}, {}, {}, {}, {}}}},
    {"W2MOTSUM", "WHYD", "Hydrodynamic data - W2MOTSUM", 1, 3, 0, 0, 0, 0, {{{"BODY", 2, 2}, {"IRES", 3, 1}, {"IRES", 4, 1}}}, {{{}, {}, {}, {}, {}}}},
    {"TSOILPRF", "SOIL", "Soil data - TSOILPRF", 0, 0, 0, 0, 0, 0, {{{}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RDSOILDI", "SOIL", "Soil data - RDSOILDI", 0, 0, 0, 0, 0, 0, {{{}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RVSOILAY", "SOIL", "Soil data - RVSOILAY", 0, 0, 0, 0, 0, 0, {{{}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RDSOIPRF", "SOIL", "Soil data - RDSOIPRF", 0, 0, 0, 0, 0, 0, {{{}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RVSOILPY", "SOIL", "Soil data - RVSOILPY", 0, 0, 0, 0, 0, 0, {{{}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RVSOILQZ", "SOIL", "Soil data - RVSOILQZ", 0, 0, 0, 0, 0, 0, {{{}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RVSOILTZ", "SOIL", "Soil data - RVSOILTZ", 0, 0, 0, 0, 0, 0, {{{}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RVSOILBM", "SOIL", "Soil data - RVSOILBM", 0, 0, 0, 0, 0, 0, {{{}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RVSOILDM", "SOIL", "Soil data - RVSOILDM", 0, 0, 0, 0, 0, 0, {{{}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RVSOILBS", "SOIL", "Soil data - RVSOILBS", 0, 0, 0, 0, 0, 0, {{{}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"RDSOIDSP", "SOIL", "Soil data - RDSOIDSP", 0, 0, 0, 0, 0, 0, {{{}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
    {"IEND", "GENE", "Superelement - end of file", 0, 0, 0, 0, 0, 0, {{{}, {}, {}}}, {{{}, {}, {}, {}, {}}}},
};
// The check covers the count alone: a forgotten or doubled row stops the build, but two exchanged
// rows do not. The empty entry at slot 56 counts too, and removing it would move every later type
// down one slot.
static_assert(sizeof(rows) / sizeof(rows[0]) == kIend);

// Turns a slot number from 1 into its row. Slot 56 gives rows[55], which is the empty row in the
// table; slot 193 gives the shared empty row; slots 0 and 201 give a null pointer. A caller that
// does not check the pointer must have checked the range first, as VIFTYP does.
const Row* row_at(int slot) {
  // A single static row serves slots 193 to 200, so the pointer returned stays valid after the
  // call.
  static const Row empty{};
  if (slot < 1 || slot > kSlots) return nullptr;
  // The comparison is with kIend and not kSlots because rows holds only 192 elements; slot 193
  // would index past its end.
  return slot <= kIend ? &rows[slot - 1] : &empty;
}

// A field filled from a constant text, or with NUL characters when there is none.
void put(std::string& field, const char* text) {
  // The two branches let a caller tell an empty slot from a type: a text is assigned to the field,
  // while a null pointer overwrites the characters in place with NUL and leaves the field's length
  // alone. A field passed in with length 0 thus stays empty in the second case.
  if (text) runenv::assign_field(field, text);
  else std::fill(field.begin(), field.end(), '\0');
}

// Stores descriptor number i, counted from 0, in the caller's three parallel spans. An empty
// descriptor is stored as well, so that old contents at that index do not survive.
void put_descriptor(const Descriptor& d, std::span<std::string> cls, std::span<std::int32_t> pos,
                    std::span<std::int32_t> kind, std::size_t i) {
  // Each span is checked against its own size, so a caller may pass an empty or shorter span for
  // values it does not want. What does not fit is dropped without any sign in STATUS.
  if (i < cls.size()) put(cls[i], d.cls);
  if (i < pos.size()) pos[i] = d.position;
  if (i < kind.size()) kind[i] = d.kind;
}

/// VIFTYP's two numbers between calls. Rule: the sequence moves only in modes 1 and 2; every call sets the
/// last slot (0 when it handed out none).
struct Walk {
  // It starts at 0, so a first call in mode 2 without a mode 1 before it also hands out slot 1.
  int sequence = 0;   // slot handed out by the last call in mode 1 or 2
  // Kept apart from sequence so that a look-up by name can be repeated without moving the walk.
  int last_slot = 0;  // slot of the last call (0: none)
};
// One walk serves all callers in the program. A loop in mode 2 must not call anything that itself
// uses mode 1 or 2, because both would move the same sequence; look-ups in mode 0 and repeats in
// negative modes may be mixed in freely.
Walk walk;

}  // namespace

// MODE 0 looks NAME up, 1 starts the walk at slot 1, 2 takes the next slot, and a negative value
// repeats the last slot. STATUS is 0 for a type found or handed out, 1 when the walk hands out
// IEND, -4 for an unknown name and -1 for a repeat. On the early returns the class, description,
// counts and descriptors keep what the caller had in them, so they must not be read then.
void VIFTYP(std::int32_t MODE, std::string& NAME, std::string& CLASS, std::string& DESCR, std::int32_t& A,
            std::int32_t& T, std::int32_t& B, std::int32_t& K, std::int32_t& R, std::int32_t& F,
            std::span<std::string> KEYCLS, std::span<std::int32_t> KEYPOS, std::span<std::int32_t> KEYKND,
            std::span<std::string> REFCLS, std::span<std::int32_t> REFPOS, std::span<std::int32_t> REFKND,
            std::int32_t& STATUS) {
  int slot = 0;
  // NAME is written only when the walk hands out a slot. In mode 0 it is the caller's input, and
  // in a negative mode it stays as the caller passed it, even if that is not the name of the
  // repeated type.
  bool fill_name = true;
  if (MODE == 0) {
    // -1 means not found yet. It also ends the search, since the loop runs only while slot is
    // negative, so the lowest slot with the name wins.
    slot = -1;
    // The wanted name and each row's name pass through the same fit to 8 characters, so that the
    // comparison is between texts of one form and not between a field and a bare literal.
    const std::string want = runenv::fit(NAME, 8);
    for (int s = 1; s <= kSlots && slot < 0; ++s) {
      // The pointer cannot be null here because s stays within 1 to kSlots.
      const Row* r = row_at(s);
      // The null test has to come first: slot 56 and slots 193 to 200 have no name, and a text
      // cannot be made from a null pointer. It also means that an empty slot is never found by
      // name.
      if (r->name && runenv::fit(r->name, 8) == want) slot = s;
    }
    // An unknown name clears last_slot, so a following negative mode does not bring back an older
    // type. The sequence is untouched, and a walk in progress goes on where it was.
    if (slot < 0) {
      STATUS = -4;
      walk.last_slot = 0;
      return;
    }
    // A look-up gives 0 for IEND as well; STATUS 1 belongs to the walk alone.
    STATUS = 0;
    fill_name = false;
  } else if (MODE < 0) {
    // The repeat takes the slot of the last call whatever its mode, be it a look-up or a step of
    // the walk. An empty slot such as 56 can be repeated too, because only 0 means that there is
    // none.
    slot = walk.last_slot;
    // STATUS is -1 whether or not a slot is repeated, so it does not tell the caller if the
    // outputs were filled.
    STATUS = -1;
    fill_name = false;
    // Without this return row_at(0) would give a null pointer, which is dereferenced below.
    if (slot == 0) return;  // nothing to repeat
  } else {
    // Mode 1 restarts at slot 1 and mode 2 goes one further than the last step. A mode of 3 or
    // more gets -1, which the range test below turns into the answer with question marks.
    slot = MODE == 1 ? 1 : MODE == 2 ? walk.sequence + 1 : -1;
    // The step is stored before the range is tested, so a walk that has passed slot 200 stays past
    // it: the next calls in mode 2 reach 201, 202 and so on, each with question marks, until mode
    // 1 starts again. Modes of 3 or more leave the sequence alone.
    if (MODE == 1 || MODE == 2) walk.sequence = slot;
    STATUS = 0;
    // Reached by a mode of 3 or more and by a walk past slot 200. STATUS is still 0 here, so the
    // question marks in NAME are the only sign that no type was handed out.
    if (slot < 1 || slot > kSlots) {
      runenv::assign_field(NAME, "????????");
      walk.last_slot = 0;
      return;
    }
    // IEND is handed out complete, with its name and class, together with STATUS 1. A loop can
    // therefore handle the row first and then stop. One that goes on receives slots 193 to 200
    // with NUL names and STATUS 0 again.
    if (slot == kIend) STATUS = 1;
  }
  // Set for look-ups and steps alike. Example: mode 1 gives IDENT at slot 1, mode 0 with HIERARCH
  // sets last_slot to 6, mode -1 then repeats HIERARCH, and mode 2 still gives slot 2, TEXT,
  // because sequence stayed at 1.
  walk.last_slot = slot;
  // The dereference relies on the branches above: each has returned already unless slot lies
  // within 1 to kSlots.
  const Row& r = *row_at(slot);
  // For an empty slot this fills NAME with NUL characters, and class and description get the same
  // below. A walk over the slots must expect that at slot 56 and pass over it.
  if (fill_name) put(NAME, r.name);
  put(CLASS, r.cls);
  put(DESCR, r.descr);
  // The counts are assigned by name because the parameter order differs from the row's. All six
  // are of one type, so exchanged arguments in a call would compile without a message. An empty
  // slot gives six zeros, and neither loop below then runs.
  A = r.A;
  T = r.T;
  B = r.B;
  K = r.K;
  R = r.R;
  F = r.F;
  // Reference keys and further keys go out as one list. HIERARCH with R 1 and K 1 gives HIER, word
  // 2, kind 1 at index 0 and SUPE, word 3, kind 2 at index 1. Entries from R + K on keep their old
  // contents, so the caller must go by the counts returned.
  for (std::int32_t i = 0; i < r.R + r.K; ++i)
    put_descriptor(r.keys[static_cast<std::size_t>(i)], KEYCLS, KEYPOS, KEYKND, static_cast<std::size_t>(i));
  // The reference fields follow the same rule, with F as their count. For HIERARCH these are HTRN
  // at word 6, HIER at word 7 and HIER at position -1, a list that the caller must not take for a
  // word number.
  for (std::int32_t i = 0; i < r.F; ++i)
    put_descriptor(r.refs[static_cast<std::size_t>(i)], REFCLS, REFPOS, REFKND, static_cast<std::size_t>(i));
}

// Collects, in slot order, the types with a key of class CLS at word POSITION. It reads rows
// directly and so leaves the walk of VIFTYP alone. Example: HIER at word 2 gives TDSUPNAM, flagged
// true because its T is 1, and HIERARCH, flagged false. HIERARCH's reference field of class HIER
// at word 7 plays no part, since only the keys are searched. The result is empty when nothing
// matches.
std::vector<DictionaryType> types_keyed_by(std::string_view CLS, std::int32_t POSITION) {
  // Class names in the table have four characters; the wanted class and the row's class go through
  // the same fit before they are compared.
  const std::string want = runenv::fit(CLS, 4);
  std::vector<DictionaryType> types;
  for (const Row& r : rows) {
    // Passes over slot 56, the one stored row without a name, so that a null pointer is never put
    // into the result.
    if (!r.name) continue;
    bool keyed = false;
    // The bound is R + K and not the array size, so reference keys and further keys both count. A
    // POSITION of -1 is a valid question too: with class ERES it finds RDRESREF, whose further key
    // has no fixed word.
    for (std::int32_t i = 0; i < r.R + r.K; ++i) {
      const Descriptor& d = r.keys[static_cast<std::size_t>(i)];
      // The class pointer is tested before fit because a counted key may be empty, as the second
      // one of TDBODNAM is. Once keyed is true it stays true, so a later key that does not match
      // cannot undo an earlier match.
      keyed = keyed || (d.cls && d.position == POSITION && runenv::fit(d.cls, 4) == want);
    }
    // Appending after the key loop, and not inside it, enters a type once even if more than one of
    // its keys should match.
    if (keyed) types.push_back({r.name, r.T == 1});
  }
  return types;
}

}  // namespace iftoolkit

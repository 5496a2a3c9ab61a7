// transfer/transfer_driver.cpp: the transfer of every global result case onto the sub-model (KDFTCH): the
// pointer tables of TDLOAD and BNDISPL prepared in the sub-model's data sets (KDPTAB), one TDLOAD text per
// local superelement (KDWRNM) and one BNDISPL record per coupled coupling node (KDWBND).
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <string>
#include <vector>

#include "ds/ds.hpp"
#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/hierarchy.hpp"
#include "iftoolkit/matrix.hpp"
#include "iftoolkit/record_words.hpp"
#include "runenv/fields.hpp"
#include "runenv/message.hpp"
#include "runenv/text.hpp"
#include "setup/element_types.hpp"
#include "setup/status_report.hpp"
#include "setup/steps.hpp"
#include "transfer/displacements.hpp"
#include "transfer/global_elements.hpp"
#include "transfer/read_ahead.hpp"
#include "transfer/search_state.hpp"
#include "transfer/transfer.hpp"

namespace transfer {

namespace {

void current(I4 file) {
  I4 in = file, out = file, s = 0;
  ifrecords::SRES73(in, "TREMAL", out, "TREMAL", 0, s);
}

/// Closes data set ICUR of results file 2 when IREF is another one; 7342 (replaced) is success.
I4 switch_set(I4 IREF, I4 ICUR) {
  I4 s = 0;
  if (IREF != ICUR && ICUR >= 0) {
    ifrecords::PSEL73(ICUR, s);
    if (s == ifrecords::kSetReplaced) s = 0;
    if (s != 0) return s;
  }
  if (IREF >= 0 && IREF != ICUR) {
    I4 r = IREF;
    ifrecords::CSEL73(r, s);
  }
  return s;
}

/// What bndispl_record made the BNDISPL record in the record buffer of: the coupling node's LGC record and the
/// result case.
struct BndisplMadeOf {
  I4 address = -1, ires = 0;
};
BndisplMadeOf made_of;

/// Where RECORD, a BNDISPL record KDWBND's put refused, holds a value that is not a finite number (a sum of
/// finite values can pass the reals): the box naming the node, the result case, the DOF and the global
/// element the value was interpolated in, when bndispl_record made it; true. False for a refusal of another
/// cause.
bool not_finite_named(std::span<const float> RECORD) {
  const std::int64_t w = ifrecords::first_not_finite(RECORD);
  if (w == 0) return false;
  I4 load_case = 0, node = 0, ndof = 0;
  iftoolkit::record_word_int(RECORD, 2, load_case);
  iftoolkit::record_word_int(RECORD, 6, node);
  iftoolkit::record_word_int(RECORD, 7, ndof);
  // The coupling node's LGC record: its internal node (the record's, when bndispl_record made it), its external
  // number and its global element (superelement, external and internal element, type).
  std::array<I4, 2> lno{};
  std::array<I4, 3> nod{};
  std::array<I4, 4> gel{};
  I4 lgc = 0, field = 0, kind = 0, s = -1, n = 2;
  if (made_of.address >= 0) ds::DEGID("LGC.LNO", lgc, field, kind, s);
  if (s == 0) ds::DSXIA1(ds::JGET, lgc, made_of.address, field, lno, 2, n);
  const bool ours = s == 0 && lno[1] == node;
  // The values are the NDOF real parts from word 8, then as many imaginary parts.
  const I4 dof = w >= 8 && ndof >= 1 ? static_cast<I4>((w - 8) % ndof) + 1 : 0;
  const std::string value = "DOF: $$$$$$$$, Word: $$$$$$$$, Value: " + setup::word_value(RECORD[static_cast<std::size_t>(w - 1)]);
  constexpr std::string_view head = "ERROR: Prescribed displacement of BNDISPL is not a finite number";
  if (!ours) {
    setup::say_lines({head, "Int. Node: $$$$$$$$, Load Case No.: $$$$$$$$", value}, {node, load_case, dof, static_cast<I4>(w)}, 2);
    return true;
  }
  n = 3;
  ds::DEGID("LGC.NOD", lgc, field, kind, s);
  if (s == 0) ds::DSXIA1(ds::JGET, lgc, made_of.address, field, nod, 3, n);
  n = 4;
  ds::DEGID("LGC.GEL", lgc, field, kind, s);
  if (s == 0) ds::DSXIA1(ds::JGET, lgc, made_of.address, field, gel, 4, n);
  setup::say_lines({head, "Int. Node: $$$$$$$$, Ext. Node: $$$$$$$$", "Result Case No.: $$$$$$$$, Load Case No.: $$$$$$$$",
                    value, "Global element: Ext. $$$$$$$$, Int. $$$$$$$$, Type $$$$$$$$",
                    "Global superelement (file ref.): $$$$$$$$"},
                   {node, nod[2], made_of.ires, load_case, dof, static_cast<I4>(w), gel[1], gel[2], gel[3], gel[0]},
                   2);
  return true;
}

std::string digits(I4 v) {
  std::string t(12, ' ');
  I4 n = 0;
  runenv::TXPINT(v, "Left", t, 12, n);
  return std::string(runenv::trimmed(t));
}

/// A pointer table of the sub-model's data set: established, or deleted and established anew when the
/// group is there already. The status (after the box of a table that cannot be established).
I4 table(const char* group, std::array<I4, 3> dims, I4 code, I4 ref, I4 nres, I4 nnod) {
  const bool text = std::string(group) == "TDLOAD";
  const std::string tags = std::string("KDPTAB") + (text ? "PTAB73" : "PTAB73");
  const std::vector<std::string> ref_label{"FILE REFERENCE OF LOCAL SUPERELEMENT:"};
  I4 s = 0;
  ifrecords::PTAB73(group, dims, code, s);
  if (s == ifrecords::kTableExists || s == ifrecords::kReductionIgnored) {
    const bool exists = s == ifrecords::kTableExists;
    std::vector<std::string> labels;
    std::vector<I4> values;
    if (!exists && !text) labels.push_back("NUMBER OF 'NODES' TO BE WRITTEN:"), values.push_back(nnod);
    if (!exists) labels.push_back("NUMBER OF LOADCASES TO BE WRITTEN:"), values.push_back(nres);
    labels.push_back(ref_label[0]);
    values.push_back(ref);
    if (text)
      setup::KDERRF(tags, exists ? "'TDLOAD' RECORDS EXIST ALREADY ON SUB-MODEL" : "'TDLOAD' REC.S EXIST ALREADY ON SUB-MODEL INTERF.",
                    exists ? "INTERF.FILE. DELETED BEFORE NEW ARE WRITTEN." : "FILE WITH MORE LOADCASES. DELETED BEFORE NEW WRITTEN.",
                    labels, values, static_cast<I4>(values.size()), s);
    else
      setup::KDERRF(tags, exists ? "PRESCR.DISPL. RECORDS EXIST ALREADY ON SUB-MODEL" : "PRESCR. DISPL. REC.S EXIST ALREADY ON SUB-MODEL INTERF.",
                    exists ? "INTERF.FILE. DELETED BEFORE NEW ARE WRITTEN." : "FILE WITH MORE NODES OR LOADC. DELETED BEFORE NEW WRITTEN.",
                    labels, values, static_cast<I4>(values.size()), s);
    I4 d = 0;
    ifrecords::DTAB73(group, d);
    if (d != 0 && d != ifrecords::kRecordEmpty) {
      const I4 fail = text ? (exists ? -7100 : -7200) : (exists ? -9100 : -9200);
      setup::KDERRF("KDPTABDTAB73", text ? "NOT POSSIBLE TO DELETE EXISTING 'TDLOAD' RECORDS"
                                         : "NOT POSSIBLE TO DELETE EXISTING PRESCR. DISPL. ('BNDISPL')",
                    "WHEN UPDATING SUB-MODEL INTERFACE FILE. ", {}, {}, 0, fail);
      return fail;
    }
    ifrecords::PTAB73(group, dims, code, s);
  }
  if (s != 0) {
    std::vector<std::string> labels;
    std::vector<I4> values;
    if (!text) labels.push_back("NUMBER OF 'NODES':"), values.push_back(nnod);
    labels.push_back("NUMBER OF LOADCASES:");
    values.push_back(nres);
    labels.push_back(ref_label[0]);
    values.push_back(ref);
    setup::KDERRF(tags, "NOT POSSIBLE TO ESTABLISH POINTER TABLE FOR DATA",
                  text ? "GROUP TYPE 'TDLOAD' ON SUB-MODEL INTERFACE FILE." : "GROUP TYPE 'BNDISPL' ON SUB-MODEL INTERFACE FILE.",
                  labels, values, static_cast<I4>(values.size()), s, setup::BoxForm::kEndsTask);
  }
  return s;
}

}  // namespace

void KDPTAB(const Settings& S, I4 IFIL1, I4 IFIL2, I4 /*NCOUP*/, I4 NRES, I4& IERR) {
  setup::StepFrame step("KDPTAB", "expanding pointer tables", "VIFGLS");
  const setup::SubmodelHierarchy& h = setup::sub_hierarchy();
  const bool some = S.SOME_DOFS;
  step.run([&] {
    // The set-up stopped on such an instance already; the tables' sizes rest on it.
    if (!setup::load_cases_exact(NRES)) {
      step.call("      ");
      step.status = -1;
      return;
    }
    current(IFIL2);
    setup::SuperelementList& list = setup::kdsupl();
    I4 n = 0;
    iftoolkit::VIFGLS(1, "FIRST-LEVEL", 10000, list, n, step.status);
    if (step.status == 1) step.status = 0;
    if (step.status != 0) return;
    if (n == 0) {
      n = 1;
      list[0] = 0;
    }
    for (I4 i = 0; i < n && i < static_cast<I4>(h.ISUPIND_L.size()); ++i) {
      const auto k = static_cast<std::size_t>(i);
      if (h.ISUPIND_L[k] >= 2) continue;
      I4 ref = list[k], s = 0;
      ifrecords::CSEL73(ref, s);
      if (s != 0) continue;
      const I4 cases = NRES * std::max(h.ISUPTYP_LARGEST_INDX_L[k], 1);  // checked above
      step.call("PTAB73");
      if ((step.status = table("TDLOAD", {cases, 0, 0}, 141, list[k], NRES, 0)) != 0) return;
      I4 nnod = 0, maxnod = 0, count = 0, nref = 0;
      std::array<I4, 3> ranges{};
      ifrecords::GNRC73("GNODE", count, ranges, nref, s);
      ifrecords::GNRC73("BNBCD", count, ranges, nref, s);
      ifrecords::SFIR73("BNBCD", 0, s);
      for (;;) {
        I4 nwr = 0, maxw = 10000;
        ifrecords::GREC73(std::string_view("BNBCD"), nwr, setup::kdrbuf(), maxw, s);
        if (s != 0) break;
        setup::BoundaryCodes codes;
        if (setup::boundary_codes(setup::kdrbuf(), nwr, codes) != 0) continue;  // refused by KDCLGC already
        if (codes.prescribed > 0 && (codes.prescribed == codes.ndof || some)) {
          ++nnod;
          maxnod = std::max(maxnod, codes.node);
        }
      }
      if ((step.status = table("BNDISPL", {cases, maxnod, 0}, 2, list[k], NRES, nnod)) != 0) return;
      step.call("PSEL73");
      ifrecords::PSEL73(list[k], step.status);
      if (step.status == ifrecords::kSetReplaced) step.status = 0;
      if (step.status != 0) return;
    }
    current(IFIL1);
  }, IERR);
}

void KDWRNM(I4 IFIL1, I4 IFIL2, I4 JSUP, I4 IREF, I4 ICUR, I4 IRES, I4 NRES, const std::string& NAME, I4& NLNAME,
            const std::string& TEXT, I4& NLTEXT, I4& IERR) {
  setup::StepFrame step("KDWRNM", "writing of TDLOAD", "PSEL73");
  step.run([&] {
    current(IFIL2);
    if ((step.status = switch_set(IREF, ICUR)) != 0) return;
    if (IREF < 0) {
      current(IFIL1);
      return;
    }
    const setup::SubmodelHierarchy& h = setup::sub_hierarchy();
    const I4 k = JSUP >= 1 && JSUP <= static_cast<I4>(h.ISUPIND_L.size()) ? h.ISUPIND_L[static_cast<std::size_t>(JSUP - 1)] : 1;
    std::string name(runenv::trimmed(NAME));
    if (k > 1) {
      const std::string prefix = "INDX-" + digits(k) + "--";
      name = prefix + name.substr(0, std::min(name.size(), 64 - prefix.size()));
    }
    const std::string text = runenv::fit(runenv::trimmed(TEXT), 64);
    NLNAME = NLTEXT = 1;
    const std::array<I4, 3> ref{(std::max(k, 1) - 1) * NRES + IRES, 0, 0};
    const std::vector<std::string> lines{text};
    step.call("PTXT73");
    // The name's field: its trimmed length, at least 8 characters.
    ifrecords::PTXT73("TDLOAD", ref, 1, runenv::fit(name, std::max<std::size_t>(8, name.size())), 1, lines, 1, step.status);
    if (step.status == ifrecords::kOutsideTable) step.status = 0;
    if (step.status == 0) current(IFIL1);
  }, IERR);
}

void KDWBND(I4 IFIL1, I4 IFIL2, I4 IREF, I4 ICUR, I4 MAXW, std::span<const float> RECORD, I4& IERR) {
  setup::StepFrame step("KDWBND", "writing of BNDISPL", "PSEL73");
  step.run([&] {
    current(IFIL2);
    if ((step.status = switch_set(IREF, ICUR)) != 0) return;
    if (IREF < 0) {
      current(IFIL1);
      return;
    }
    I4 nw = 0;
    iftoolkit::record_word_int(RECORD, 1, nw);
    I4 maxw = MAXW;
    step.call("PRES73");
    const std::span<const float> record = RECORD.first(static_cast<std::size_t>(std::clamp<I4>(nw, 0, static_cast<I4>(RECORD.size()))));
    ifrecords::PRES73("BNDISPL", nw, record, maxw, step.status);
    if (step.status < 0) not_finite_named(record);
    if (step.status == ifrecords::kOutsideTable) step.status = 0;
    if (step.status == 0) current(IFIL1);
  }, IERR);
}

namespace {

// The positions of the fields KDFTCH reads in its lists of field ids, named as the fields.
enum NodeField : std::size_t { LGC_LNO, LGC_SUP, LGC_GEL, LGC_ENO, LGC_IMA, LGC_NWA, LGW_NWE };
enum CaseField : std::size_t { RES_IRES, RES_CALC, RES_CPLX, RES_CNB, RES_CNM, RES_CFC, RES_CPH, RES_NAME, RES_TEXT };

/// The fields KDFTCH reads: of the coupling nodes (LGC, LGW) and of the result cases (RES).
struct FetchFields {
  I4 lgc = 0, lgw = 0, res = 0;
  std::array<I4, 7> lf{};  // LGC.LNO, LGC.SUP, LGC.GEL, LGC.ENO, LGC.IMA, LGC.NWA, LGW.NWE
  std::array<I4, 9> rf{};  // RES.IRES, RES.CALC, RES.CPLX, RES.CNB, RES.CNM, RES.CFC, RES.CPH, RES.NAME, RES.TEXT
  /// The status of the first look-up that fails; 0 when every field is found.
  I4 look_up() {
    const char* lnames[] = {"LGC.LNO", "LGC.SUP", "LGC.GEL", "LGC.ENO", "LGC.IMA", "LGC.NWA", "LGW.NWE"};
    const char* rnames[] = {"RES.IRES", "RES.CALC", "RES.CPLX", "RES.CNB", "RES.CNM", "RES.CFC", "RES.CPH", "RES.NAME", "RES.TEXT"};
    I4 kind = 0, s = 0;
    for (std::size_t k = 0; k < 7; ++k)
      if (ds::DEGID(lnames[k], k == LGW_NWE ? lgw : lgc, lf[k], kind, s), s != 0) return s;
    for (std::size_t k = 0; k < 9; ++k)
      if (ds::DEGID(rnames[k], res, rf[k], kind, s), s != 0) return s;
    return 0;
  }
};

/// A coupling node as the transfer writes it: its record's address and its words LGC.LNO, LGC.SUP, LGC.GEL.
struct CouplingNode {
  I4 address;
  std::array<I4, 2> lno;
  std::array<I4, 3> sup;
  std::array<I4, 4> gel;
};

// Word positions, as 0-based indices, in the coupling node's fields:
//   LGC.LNO  1 superelement reference, 2 internal node number;
//   LGC.SUP  1 superelement type, 2 superelement index, 3 alias (the data set the node's loads go to);
//   LGC.GEL  1 global superelement (-1: not coupled), 2 external element, 3 internal element, 4 element type.
constexpr std::size_t LNO_NODE = 1;
constexpr std::size_t SUP_INDEX = 1, SUP_ALIAS = 2;
constexpr std::size_t GEL_SUPERELEMENT = 0, GEL_TYPE = 3;

// The BNDISPL record in the record buffer, word W (1-based) at index W - 1:
//   word 1 the record's length, 7 + the values; 2 the load case; 3 always 1; 4 the complex flag (0 real,
//   1 complex); 5 not read by anyone, written 0; 6 the internal node number; 7 NDOF; 8 on the NDOF values,
//   real parts first, then as many imaginary parts on a complex case.
// Example: a real case on a node of 6 DOFs gives length 13, the values in words 8 to 13 (indices 7 to 12).
constexpr std::size_t W_LENGTH = 0, W_LOAD_CASE = 1, W_ONE = 2, W_COMPLEX = 3, W_UNUSED = 4, W_NODE = 5, W_DOFS = 6,
                      W_VALUES = 7;

/// The coupling nodes, read once for every case.
std::vector<CouplingNode> coupling_nodes(const FetchFields& f) {
  std::vector<CouplingNode> nodes;
  for (I4 rec = -1;;) {
    ds::DSADAD(f.lgc, 11, rec);
    if (rec == -1) return nodes;
    CouplingNode n{rec, {}, {}, {}};
    I4 len = 2;
    ds::DSXIA1(ds::JGET, f.lgc, rec, f.lf[LGC_LNO], n.lno, 2, len);
    len = 3;
    ds::DSXIA1(ds::JGET, f.lgc, rec, f.lf[LGC_SUP], n.sup, 3, len);
    len = 4;
    ds::DSXIA1(ds::JGET, f.lgc, rec, f.lf[LGC_GEL], n.gel, 4, len);
    nodes.push_back(n);
  }
}

/// The global nodes each coupling node's displacements are summed from, one after another: coupling node K's from
/// END[K - 1] (0 for the first) to END[K].
struct WeighedNodes {
  std::vector<I4> nodes;
  std::vector<std::size_t> end;
  std::span<const I4> of(std::size_t k) const {
    const std::size_t from = k == 0 ? 0 : end[k - 1];
    return std::span<const I4>(nodes).subspan(from, end[k] - from);
  }
};

/// The global nodes whose displacements the cases need (those of a weight above the machine precision), of each
/// global superelement that a coupled node lies in: ascending, the superelements in the order of their file
/// references; each coupling node's into WEIGHED.
std::vector<GlobalNodes> nodes_to_read_ahead(const FetchFields& f, const std::vector<CouplingNode>& nodes,
                                             WeighedNodes& weighed) {
  std::vector<GlobalNodes> parts;
  weighed = {};
  weighed.end.reserve(nodes.size());
  const float eps = iftoolkit::RMACON(4);
  for (std::size_t k = 0; k < nodes.size(); weighed.end.push_back(weighed.nodes.size()), ++k) {
    const CouplingNode& n = nodes[k];
    const I4 s = n.gel[GEL_SUPERELEMENT];
    if (s == -1) continue;
    auto part = std::ranges::lower_bound(parts, s, {}, &GlobalNodes::superelement);
    if (part == parts.end() || part->superelement != s) part = parts.insert(part, GlobalNodes{s, {}});
    I4 NN = 0, status = 0, ima = 1, nwa = -1;
    setup::ELBNNE(n.gel[GEL_TYPE], NN, status);
    if (status != 0) continue;
    NN = std::clamp<I4>(NN, 0, 27);
    std::array<I4, 27> eno{};
    std::array<float, 27> ws{};
    I4 len = NN;
    ds::DSXIA1(ds::JGET, f.lgc, n.address, f.lf[LGC_ENO], eno, 27, len);
    ds::DSXIV1(ds::JGET, f.lgc, n.address, f.lf[LGC_IMA], ima);
    ds::DSXIV1(ds::JGET, f.lgc, n.address, f.lf[LGC_NWA], nwa);
    if (ima == 1 && nwa > 0) {
      len = NN;
      ds::DSXRA1(ds::JGET, f.lgw, nwa, f.lf[LGW_NWE], ws, NN, len);
    }
    for (I4 l = 0; l < NN; ++l)
      if (ima != 1 || std::fabs(ws[static_cast<std::size_t>(l)]) > eps) {
        part->nodes.push_back(eno[static_cast<std::size_t>(l)]);
        weighed.nodes.push_back(eno[static_cast<std::size_t>(l)]);
      }
  }
  for (GlobalNodes& part : parts) {
    std::ranges::sort(part.nodes);
    part.nodes.erase(std::unique(part.nodes.begin(), part.nodes.end()), part.nodes.end());
  }
  std::erase_if(parts, [](const GlobalNodes& part) { return part.nodes.empty(); });
  return parts;
}

/// A result case of RES: name, text, number, complex flag, and for a combination its basic cases, three
/// words each (the basic case's number, factor, phase in radians).
struct ResultCase {
  std::string name = std::string(64, ' '), text = std::string(64, ' ');
  I4 ires = 0, cplx = 0, cnb = 0;
  I4 place = 0;  // its place among the cases transferred: its load case in each instance's block
  std::vector<float> comb;
};

/// Reads result case REC's words into C; false after the box when it combines more than 1000 cases
/// (STEP's status -3).
bool read_case(const FetchFields& f, I4 rec, ResultCase& c, setup::StepFrame& step) {
  c.name.assign(64, ' ');
  c.text.assign(64, ' ');
  c.ires = c.cplx = c.cnb = 0;
  I4 ln = 64, lt = 64;
  ds::DSXCV2(ds::JGET, f.res, rec, f.rf[RES_NAME], c.name, ln, f.rf[RES_TEXT], c.text, lt);
  ds::DSXIV3(ds::JGET, f.res, rec, f.rf[RES_IRES], c.ires, f.rf[RES_CPLX], c.cplx, f.rf[RES_CNB], c.cnb);
  if (c.cnb <= setup::kMostBasicCases) return true;
  setup::too_many_basic_cases("KDFTCH", step.callee, c.ires, c.cnb, -3);
  step.status = -3;
  return false;
}

/// Where the basic cases of a combination were not all found: the first one's place J (1-based), its factor and
/// phase in degrees, and whether no RES record has its name (-1) or the one found has no number (-2); 0 found.
struct MissingBasic {
  I4 status = 0, j = 0;
  float factor = 0, phase = 0;
};

/// The result case numbers of the RES records by their names (64 characters), each name looked up once (DSKCV1,
/// then its RES.IRES) however many combinations name it: the table does not change while KDFTCH runs.
class CaseNumbers {
 public:
  static constexpr I4 kNoRecord = INT32_MIN;
  explicit CaseNumbers(const FetchFields& f) : f_(f) {}
  /// The number of the record named NAME (0 when it has none), or kNoRecord when no record has the name.
  I4 of(const std::string& NAME) {
    auto [at, fresh] = known_.try_emplace(NAME, kNoRecord);
    if (fresh) {
      I4 pos = 0, brec = -1, ires = 0;
      ds::DSKCV1(f_.res, f_.rf[RES_NAME], NAME, pos, brec);
      if (brec >= 0) {
        ds::DSXIV1(ds::JGET, f_.res, brec, f_.rf[RES_IRES], ires);
        at->second = ires;
      }
    }
    return at->second;
  }
  /// N names of 64 blanks, to be read into (their room kept from combination to combination).
  std::vector<std::string>& blank_names(std::size_t n) {
    names_.resize(n);
    for (std::string& s : names_) s.assign(64, ' ');
    return names_;
  }

 private:
  const FetchFields& f_;
  std::unordered_map<std::string, I4> known_;
  std::vector<std::string> names_;
};

/// The combination words of record REC (CNB basic cases, at most 1000) into COMB, three per basic case (its number,
/// factor and phase in radians) found by its name (NUMBERS), each array of the record read in one walk along its chain.
/// Says nothing; what is missing, if anything.
MissingBasic combination_words(const FetchFields& f, CaseNumbers& numbers, I4 rec, I4 cnb, std::vector<float>& comb) {
  comb.clear();
  const std::size_t n = static_cast<std::size_t>(std::clamp<I4>(cnb, 0, setup::kMostBasicCases));
  std::vector<std::string>& names = numbers.blank_names(n);
  std::vector<float> factors(n), phases(n);
  I4 m = static_cast<I4>(n);
  if (n > 0) {
    ds::DEDYAC(2, f.res, rec, f.rf[RES_CNM], 1, m, names);
    m = static_cast<I4>(n);
    ds::DEDYAR(2, f.res, rec, f.rf[RES_CFC], 1, m, factors);
    m = static_cast<I4>(n);
    ds::DEDYAR(2, f.res, rec, f.rf[RES_CPH], 1, m, phases);
  }
  comb.reserve(3 * n);
  for (std::size_t j = 0; j < n; ++j) {
    const I4 bires = numbers.of(names[j]);  // 64 characters: DEDYAC replaces a name's first ones alone
    if (bires == CaseNumbers::kNoRecord || bires == 0)
      return {bires == 0 ? -2 : -1, static_cast<I4>(j + 1), factors[j], phases[j]};
    comb.insert(comb.end(), {float(bires), factors[j], phases[j] * 2.0f * 3.1415927f / 360.0f});
  }
  return {};
}

/// The basic cases of combination C (record REC) by their names; false after the box when one is not
/// found (STEP's status -1) or has no number (-2).
bool read_combination(const FetchFields& f, CaseNumbers& numbers, I4 rec, ResultCase& c, setup::StepFrame& step) {
  const MissingBasic missing = combination_words(f, numbers, rec, c.cnb, c.comb);
  if (missing.status == 0) return true;
  step.status = missing.status;
  const std::vector<std::string> labels{"NUMBER OF COMB. RESULTCASE:", "BASIC RESULT CASE SEQUENCE:", "FACTOR:",
                                        "PHASE ANGLE IN DEGR.:"};
  const std::vector<float> values{float(c.ires), float(missing.j), missing.factor, missing.phase};
  setup::KDERRR(step.callee, "KDFTCH", "During creation of combined result case, the result case", "was not found",
                labels, values, 4, step.status);
  return false;
}

/// The BNDISPL record of node N in case C (NRES cases) into KDRBUF: the NDOF values (real, then imaginary
/// parts), those of the DOFs that MASK leaves free set to 0 when only SOME DOFs are prescribed.
void bndispl_record(const CouplingNode& n, const ResultCase& c, I4 nres, const std::array<float, 12>& values, I4 ndof,
                    I4 mask, bool some) {
  std::array<float, 10000>& b = setup::kdrbuf();
  // The values array holds NDOF real parts (6 at most), then as many imaginary parts of a complex case:
  // RES.CPLX is 0 or 1 (checked where the set-up read it), read as KDCDIS reads it.
  const I4 nv = ndof * (c.cplx == 1 ? 2 : 1);
  b[W_LENGTH] = float(static_cast<I4>(W_VALUES) + nv);
  b[W_LOAD_CASE] = float(c.place + nres * (n.sup[SUP_INDEX] - 1));
  b[W_ONE] = 1.0f;
  b[W_COMPLEX] = float(c.cplx);
  b[W_UNUSED] = 0.0f;
  b[W_NODE] = float(n.lno[LNO_NODE]);
  b[W_DOFS] = float(ndof);
  std::copy_n(values.begin(), nv, b.begin() + W_VALUES);
  made_of = {n.address, c.ires};
  if (!some || ndof <= 0) return;
  for (I4 i = 1; i <= ndof; ++i) {
    std::int64_t p10 = 1;
    for (I4 k = 0; k < ndof - i; ++k) p10 *= 10;
    if ((mask % (p10 * 10)) / p10 == 0) {
      b[W_VALUES + static_cast<std::size_t>(i - 1)] = 0.0f;  // the real part of DOF I
      if (c.cplx == 1) b[W_VALUES + static_cast<std::size_t>(ndof + i - 1)] = 0.0f;  // its imaginary part
    }
  }
}

/// Selects global superelement REF's result set unless it is SELECTED already; false with STEP's status.
bool select_global(I4 ref, I4& selected, setup::StepFrame& step) {
  if (ref == selected) return true;
  step.call("CSEL73");
  I4 r = ref;
  ifrecords::CSEL73(r, step.status);
  if (step.status != 0) return false;
  selected = ref;
  return true;
}

/// Selects global superelement REF's result set unless it is SELECTED already, for the reads ahead: it says nothing
/// and leaves the data handling system's error flag as it found it. False when it cannot be selected (SELECTED is
/// then none: the selection where a node needs it says why).
bool select_quietly(I4 ref, I4& selected) {
  if (ref == selected) return true;
  const detail::QuietReads quiet;
  I4 r = ref, s = 0;
  ifrecords::CSEL73(r, s);
  selected = s == 0 ? ref : INT32_MIN;
  return s == 0;
}

/// Case C's TDLOAD text in every local superelement (the case is one of NRES); false with STEP's status.
bool write_case_texts(I4 IFIL1, I4 IFIL2, const ResultCase& c, I4 nres, I4& ICUR, setup::StepFrame& step) {
  const setup::SubmodelHierarchy& h = setup::sub_hierarchy();
  const I4 nsup = std::max<I4>(static_cast<I4>(h.IHREFP_L.size()), 1);
  ICUR = -1;
  for (I4 jsup = 1; jsup <= nsup; ++jsup) {
    const I4 target = jsup <= static_cast<I4>(h.IHREFP_L.size()) ? h.IHREFP_L[static_cast<std::size_t>(jsup - 1)] : 0;
    I4 nl = 0, nt = 0;
    step.call("KDWRNM");
    KDWRNM(IFIL1, IFIL2, jsup, target, ICUR, c.place, nres, c.name, nl, c.text, nt, step.status);
    if (step.status != 0) return false;
    ICUR = target;
  }
  ICUR = -1;
  return true;
}

/// Case C's BNDISPL records: the nodes of each global superelement of PARTS read ahead (a basic case together with
/// the basic cases NEXT that follow it, a combination with those NEXT_COMBINED gives), one superelement after another,
/// then one record per coupled node in the sub-model's order, then the end of the case's records. SELECTED is the
/// global result set selected: a node whose values the case holds whole (of its WEIGHED nodes) is written without its
/// superelement's; false with STEP's status.
bool write_case_records(const Settings& S, I4 IFIL1, I4 IFIL2, const std::vector<CouplingNode>& nodes,
                        std::vector<CoupledNode>& kept, std::span<const GlobalNodes> parts,
                        const WeighedNodes& weighed, const ResultCase& c,
                        std::span<const BasicCase> next, const NextCombination& next_combined, I4 nres, I4& selected,
                        I4& ICUR, setup::StepFrame& step) {
  if (!parts.empty())
    prefetch_case(parts, [&](I4 s) { return select_quietly(s, selected); }, c.ires, c.comb, c.cnb, c.cplx, next,
                  next_combined);
  I4 started = INT32_MIN;  // the superelement the case's displacements were started for
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    const CouplingNode& n = nodes[k];
    const I4 s = n.gel[GEL_SUPERELEMENT];
    if (s == -1) continue;
    // The words the case's displacements were started with, the same as C's once started: the start for another
    // superelement of the case, and KDCDIS, find the case held at once.
    const std::vector<float>& started_words = detail::search_state().case_values.combination;
    if (s != started) {
      start_case(s, c.ires, started == INT32_MIN ? c.comb : started_words, c.cnb);
      started = s;
    }
    if (s != selected && !case_holds(weighed.of(k)) && !select_global(s, selected, step)) return false;
    const std::span<const float> words = started_words;
    std::array<float, 12> values{};
    I4 ndofg = 0, ndof = 0, mask = 0;
    step.call("KDGDIS");
    KDGDIS(S, n.address, c.ires, words, c.cnb, c.cplx, 12, values, ndofg, ndof, mask, step.status, kept[k]);
    if (step.status != 0) return false;
    bndispl_record(n, c, nres, values, std::clamp<I4>(ndof, 0, 6), mask, S.SOME_DOFS);
    step.call("KDWBND");
    KDWBND(IFIL1, IFIL2, n.sup[SUP_ALIAS], ICUR, 10000, setup::kdrbuf(), step.status);
    if (step.status != 0) return false;
    ICUR = n.sup[SUP_ALIAS];
  }
  KDWBND(IFIL1, IFIL2, -1, ICUR, 10000, setup::kdrbuf(), step.status);
  if (step.status != 0) return false;
  ICUR = -1;
  return true;
}

}  // namespace

void KDFTCH(const Settings& S, I4 IFIL1, I4 IFIL2, I4 NCOUP, I4& NRCASE, I4& NCCASE, I4& IERR) {
  setup::StepFrame step("KDFTCH", "fetching", "DEGID");
  NRCASE = NCCASE = 0;
  step.run([&] {
    FetchFields f;
    if ((step.status = f.look_up()) != 0) return;
    I4 nres = 0;
    ds::DSNREC(f.res, nres);
    if (nres == 0) {
      detail::say_lines({"ERROR: Could not find any resultcases"}, {}, 2);
      step.status = -1;
      return;
    }
    step.call("KDPTAB");
    KDPTAB(S, IFIL1, IFIL2, NCOUP, nres, step.status);
    if (step.status != 0) return;
    const std::vector<CouplingNode> nodes = coupling_nodes(f);
    WeighedNodes weighed;
    const std::vector<GlobalNodes> parts = nodes_to_read_ahead(f, nodes, weighed);
    // What KDGDIS reads of each coupling node is read in the first case and kept for the others.
    std::vector<CoupledNode> kept(nodes.size());
    I4 selected = INT32_MIN, ICUR = -1;
    // The cases in the order they are transferred, and the basic ones and the combinations among them, each
    // read ahead together.
    std::vector<I4> records;
    std::vector<BasicCase> basics;
    struct Combination {
      I4 rec, ires, cplx, cnb;
    };
    std::vector<Combination> combinations;
    // Per case: its place in BASICS when basic, the basic cases' count before it; the same of COMBINATIONS.
    std::vector<std::size_t> after, combinations_after;
    for (I4 rec = -1;;) {
      ds::DSADAD(f.res, 11, rec);
      if (rec == -1) break;
      I4 ires = 0, cplx = 0, cnb = 0;
      ds::DSXIV3(ds::JGET, f.res, rec, f.rf[RES_IRES], ires, f.rf[RES_CPLX], cplx, f.rf[RES_CNB], cnb);
      records.push_back(rec);
      after.push_back(basics.size());
      combinations_after.push_back(combinations.size());
      if (cnb < 1) basics.push_back({ires, cplx});
      else combinations.push_back({rec, ires, cplx, cnb});
    }
    CaseNumbers numbers(f);
    ResultCase c;
    for (std::size_t k = 0; k < records.size(); ++k) {
      const I4 rec = records[k];
      if (!read_case(f, rec, c, step)) return;
      c.place = ++NRCASE;
      // A combination read ahead has its words where it was read ahead; another's are read now.
      if (c.cnb < 1) c.comb.clear();
      else if (!combination_read_ahead(c.ires, c.cplx, c.comb) && !read_combination(f, numbers, rec, c, step)) return;
      if (c.cnb > 0) ++NCCASE;
      if (!write_case_texts(IFIL1, IFIL2, c, nres, ICUR, step)) return;
      const std::span<const BasicCase> next = std::span<const BasicCase>(basics).subspan(std::min(after[k] + 1, basics.size()));
      // The combinations after this one, their words read as they are asked for (quietly: one that cannot be
      // formed says so when it comes).
      const NextCombination next_combined = [&, k](std::size_t i, CombinedCase& n) {
        const std::size_t at = combinations_after[k] + 1 + i;
        if (at >= combinations.size() || combinations[at].cnb > setup::kMostBasicCases) return false;
        const Combination& m = combinations[at];
        n.ires = m.ires;
        n.icplx = m.cplx;
        return combination_words(f, numbers, m.rec, m.cnb, n.comb).status == 0;
      };
      if (!write_case_records(S, IFIL1, IFIL2, nodes, kept, parts, weighed, c, next, next_combined, nres, selected, ICUR,
                              step))
        return;
    }
    I4 nl = 0, nt = 0;
    step.call("KDWRNM");
    KDWRNM(IFIL1, IFIL2, 0, -1, ICUR, 0, nres, "", nl, "", nt, step.status);
  }, IERR);
}

}  // namespace transfer

// setup/forces.cpp: the FORCES task on a scratch copy of the analysed sub-model's results file (KDCSIN):
// the coupling nodes' prescribed displacements replaced by their reaction loads from the element nodal
// forces (KDBCBF, KDDDIS, KDELRF), new boundary conditions at the nodes nearest the listed points (KDNEBC),
// and one new FEM file per superelement type (KDNFEM). The analysed results' checks are in
// forces_checks.cpp, the load cases of a superelement in forces_load_cases.cpp.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "elemgeom/elemgeom.hpp"
#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/hierarchy.hpp"
#include "iftoolkit/matrix.hpp"
#include "iftoolkit/model_files.hpp"
#include "platform/edit.hpp"
#include "runenv/fields.hpp"
#include "runenv/files.hpp"
#include "runenv/message.hpp"
#include "runenv/store.hpp"
#include "runenv/text.hpp"
#include "setup/element_types.hpp"
#include "setup/forces_parts.hpp"
#include "setup/run_parameters.hpp"
#include "setup/status_report.hpp"
#include "setup/steps.hpp"

namespace setup {

namespace forces {

ForcesState& forces_state() {
  static ForcesState state;
  return state;
}

I4 first_level(const char* option) {
  I4 first = 0, s = 0, n = 0;
  ifrecords::CSEL73(first, s);
  SuperelementList& list = kdsupl();
  // KDCSIN stopped on more first-level superelements than the list holds.
  iftoolkit::VIFGLS(1, option, static_cast<I4>(list.size()), list, n, s);
  if (n == 0) {
    n = 1;
    list[0] = 1;
  }
  return n;
}

}  // namespace forces

using namespace forces;

namespace {
namespace ed = platform::edit;

/// The reaction loads of LOADS hold only finite numbers, as the writer of the new file takes them: a sum of
/// finite element forces can pass the reals. False after STEP was stopped naming the first load that is not
/// finite by its node, load case and DOF.
bool loads_finite(StepFrame& step, const ReactionLoads& loads) {
  for (std::size_t p = 0; p < loads.nodes.size(); ++p)
    for (std::size_t c = 0; c < loads.cases.size(); ++c) {
      const std::vector<float>& rec = loads.loads[p * loads.cases.size() + c];
      const std::int64_t w = ifrecords::first_not_finite(rec);
      if (w == 0) continue;
      // The values are the node's NDOF real parts from word 8, then as many imaginary parts.
      const NodeDofs& dofs = loads.dofs[p];
      const I4 dof = w >= 8 && dofs.ndof >= 1 ? dofs.position[static_cast<std::size_t>((w - 8) % dofs.ndof)] : 0;
      const std::string value = "DOF: $$$$$$$$, Word: $$$$$$$$, Value: " + word_value(rec[static_cast<std::size_t>(w - 1)]);
      return stop_with_error(step, {"ERROR: Reaction load of BNLOAD is not a finite number",
                                    "Int. Node: $$$$$$$$, Ext. Node: $$$$$$$$, Load Case No.: $$$$$$$$", value},
                             {loads.nodes[p], dofs.external, loads.cases[c][0], dof, static_cast<I4>(w)});
    }
  return true;
}

/// After MRES73 failed copying superelement REF's data set of FILE: where a put refused a record for a value
/// that is not a finite number, the message naming the record, its reference values and the word.
void copy_refused_value(I4 ref, std::string_view file) {
  const ifrecords::NotFinite& n = ifrecords::not_finite();
  if (n.word == 0) return;
  runenv::MSGPUT("ERROR: Analysed submodel record holds a value that is not a finite number");
  runenv::MSGPUT("File:");
  runenv::MSGTXT(1, std::string(file) + ",");
  runenv::MSGTXT(1, "Superelement:");
  runenv::MSGAIN(1, ref);
  runenv::MSGPUT(n.NREF > 0 ? "Record: $$$$$$$$ Reference values:" : n.number > 0 ? "Record: $$$$$$$$ No. in its group:" : "Record: $$$$$$$$");
  runenv::MSGSTR(n.name);
  for (I4 k = 0; k < n.NREF; ++k) runenv::MSGAIN(1, n.IREF[static_cast<std::size_t>(k)]);
  if (n.NREF == 0 && n.number > 0) runenv::MSGAIN(1, static_cast<I4>(std::min<std::int64_t>(n.number, INT32_MAX)));
  runenv::MSGPUT("Word: $$$$$$$$, Value: " + word_value(static_cast<float>(n.value)));
  runenv::MSGINT(static_cast<I4>(std::min<std::int64_t>(n.word, INT32_MAX)));
  runenv::MSGUSE(2);
}

/// A first-level superelement REF whose data set the analysed results file lacks: its element forces and
/// boundary conditions are not there, so STEP stops naming it. False.
bool no_data_of(StepFrame& step, I4 ref) {
  I4 type = 0, index = 0, parent = 0;
  select(1);
  superelement_type_index(ref, kdhbuf(), type, index, parent);
  return stop_with_error(step, {"ERROR: No data of a first-level superelement in the analysed results",
                                "Superelement: $$$$$$$$, Type: $$$$$$$$, Index: $$$$$$$$"},
                         {ref, type, index});
}
}  // namespace

void KDCSIN(const std::string& PREFIX, const std::string& NAME, const std::string& EXT, I4 IGLOB, I4 ISUB, I4& IERR) {
  StepFrame step("KDCSIN", "BF-submodelling", "OPEN73");
  step.run([&] {
    std::string word = "SCRATCH ";
    ifrecords::OPEN73(ISUB, "", std::string(runenv::trimmed(NAME)) + "TMP", "", word);
    if (word.substr(0, 5) == "ERROR") {
      step.status = -1;
      return;
    }
    word = "READ    ";  // the analysed results file is only copied from: opened read-only, never changed
    ifrecords::OPEN73(IGLOB, PREFIX, NAME, EXT, word);
    if (word.substr(0, 5) == "ERROR") {
      step.status = -2;
      return;
    }
    I4 in = IGLOB, out = IGLOB;
    step.call("SRES73");
    ifrecords::SRES73(in, "TREMAL", out, "TREMAL", 0, step.status);
    if (step.status != 0) return;
    std::string file(512, ' ');
    runenv::FILNAM(PREFIX, NAME, EXT, file);
    if (!identified(step, runenv::trimmed(file))) return;
    // Every superelement's HIERARCH record fits the walks' buffer, and the first-level ones the list.
    if (!hierarchy_records_fit(step)) return;
    I4 n = 0;
    if (!list_first_level(step, n)) return;
    std::vector<I4> first_level(kdsupl().begin(), kdsupl().begin() + n);
    std::sort(first_level.begin(), first_level.end());
    check_prescribed_displacements(step);
    if (step.status != 0) return;
    check_node_coordinates(step);
    if (step.status != 0) return;
    // All superelements are copied: the walk meets each once, and each has its HIERARCH record.
    std::vector<I4> list(static_cast<std::size_t>(std::max(count_of("HIERARCH"), 1)));
    step.call("VIFGLS");
    I4 first = 0;
    ifrecords::CSEL73(first, step.status);
    if (step.status != 0) return;
    iftoolkit::VIFGLS(1, "ALL", static_cast<I4>(list.size()), list, n, step.status);
    if (step.status != 0) return;
    if (n == 0) {
      n = 1;
      list[0] = 1;
    }
    in = IGLOB;
    out = ISUB;
    step.call("SRES73");
    ifrecords::SRES73(in, "TREMAL", out, "TREMAL", 0, step.status);
    if (step.status != 0) return;
    ifrecords::not_copied() = {};
    ifrecords::not_finite() = {};
    for (I4 i = 0; i < n; ++i) {
      I4 ref = list[static_cast<std::size_t>(i)];
      step.call("CSEL73");
      ifrecords::CSEL73(ref, step.status);
      if (step.status == ifrecords::kSetNotFound && ref != 1 &&
          !std::binary_search(first_level.begin(), first_level.end(), ref)) {
        // A superelement of children alone (a group) may have no data of its own: nothing to copy.
        step.status = 0;
        continue;
      }
      if (step.status == ifrecords::kSetNotFound) return void(no_data_of(step, ref));
      if (step.status != 0) return;
      step.call("MRES73");
      if (i == 0) {
        // The hierarchy groups come once, with the first data set: the later steps walk the hierarchy.
        ifrecords::MRES73(12, step.status);
        if (step.status < 0) return copy_refused_value(ref, runenv::trimmed(file));
      }
      ifrecords::MRES73(11, step.status);
      if (step.status < 0) return copy_refused_value(ref, runenv::trimmed(file));
      if ((step.status = every_record_copied()) != 0) return;
      step.call("PSEL73");
      ifrecords::PSEL73(list[static_cast<std::size_t>(i)], step.status);
      if (step.status == ifrecords::kSetReplaced) step.status = 0;
      if (step.status != 0) return;
      step.call("RSEL73");
      ifrecords::RSEL73(step.status);
      if (step.status != 0) return;
    }
    in = IGLOB;
    out = IGLOB;
    ifrecords::SRES73(in, "TREMAL", out, "TREMAL", 0, step.status);
    step.call("CLOS73");
    ifrecords::CLOS73(0, step.status);
    if (step.status != 0) return;
    in = ISUB;
    out = ISUB;
    ifrecords::SRES73(in, "TREMAL", out, "TREMAL", 0, step.status);
    if (step.status != 0) return;
    // The copy holds every element with its references: none lost between the lines of the analysed model.
    const auto listed = static_cast<std::size_t>(forces::first_level("FIRST-LEVEL"));
    elements_keep_references(step, std::span<const I4>(kdsupl().data(), listed), {"", "", 0, 0, std::string(runenv::trimmed(file))});
  }, IERR);
}

namespace forces {

void KDDDIS(I4 ISUP, I4& IERR) {
  StepFrame step("KDDDIS", "BNDISPL-del./BNLOAD-init.", "GRES73");
  step.run([&] {
    ReactionLoads* loads = reactions_of(ISUP);
    if (loads == nullptr) return;
    std::array<float, 10000>& b = kdrbuf();
    // The nodes' records read by their references in the order a file holds them, load case by load case,
    // each case's nodes ascending: a file larger than the buffer pool is read once, not once per node.
    for (std::size_t c = 0; c < loads->cases.size(); ++c) {
      const I4 lc = loads->cases[c][0];
      for (std::size_t p = 0; p < loads->nodes.size(); ++p) {
        const I4 NODE = loads->nodes[p];
        // A load the analysed model already has on the node in the case would be written beside its reaction.
        I4 nwr = 0;
        if (const I4 s = read_record("BNLOAD", std::array{lc, NODE}, 2, kdhbuf(), nwr);
            s == 0 || s == ifrecords::kLastRecord || s == ifrecords::kMoreRecords)
          return (void)stop_with_error(step, {"ERROR: BNLOAD of a coupling node in a load case of its reaction",
                                              "Int. Node: $$$$$$$$, Load Case No.: $$$$$$$$"}, {NODE, lc});
        step.call("GRES73");
        const I4 s = read_record("BNDISPL", std::array{lc, NODE}, 7, b, nwr);
        if (s == ifrecords::kOutsideTable || s == ifrecords::kRecordEmpty || s == ifrecords::kNoTable) continue;
        if (s != 0 && s != ifrecords::kLastRecord) {
          step.status = s;
          return;
        }
        // The load takes the record's words: its flag, its node's DOFs and their values.
        if (!prescribed_values_fit(step, b, nwr, loads->dofs[p].declared)) return;
        // The load keeps words 1, 2 and 4 to 7 of the record; its values start at 0.
        std::vector<float>& rec = loads->load(p, c);
        rec.assign(b.begin(), b.begin() + std::min<std::ptrdiff_t>(nwr, static_cast<std::ptrdiff_t>(b.size())));
        rec[2] = 0.0f;
        std::fill(rec.begin() + 7, rec.end(), 0.0f);
        const std::array<I4, 3> ref{lc, NODE, 0};
        I4 gone = 0, d = 0;
        step.call("DREC73");
        ifrecords::DREC73("BNDISPL", gone, ref, 2, d);
        if (d < 0) {
          step.status = d;
          return;
        }
      }
    }
  }, IERR);
}

namespace {

/// The forces at node NPOS (from 1) of the element force record FORCE, whose element of NODES nodes has
/// NCOMP components of DOFs CODE each, of PARTS parts (2 for a complex case): RE and IM, by DOF position.
void forces_at(std::span<const float> force, I4 NPOS, I4 nodes, I4 ncomp, const std::array<I4, 6>& code, I4 parts,
               std::array<double, 6>& re, std::array<double, 6>& im) {
  re = {};
  im = {};
  if (NPOS < 1 || NPOS > nodes) return;
  const std::int64_t start = 6 + std::int64_t{NPOS - 1} * parts * ncomp;
  for (I4 k = 0; k < ncomp; ++k) {
    const auto d = static_cast<std::size_t>(code[static_cast<std::size_t>(k)] - 1);
    const auto at = static_cast<std::size_t>(start - 1 + parts * k);
    re[d] = force[at];
    if (parts == 2) im[d] = force[at + 1];
  }
}

/// RE and IM turned by the 3 x 3 matrix (by columns) of TRANS that starts at word BASE (0-based): the
/// translations (positions 1 to 3) and the rotations (4 to 6).
void turn(std::span<const float> trans, std::size_t base, std::array<double, 6>& re, std::array<double, 6>& im) {
  auto by = [&](std::array<double, 6>& v, int from) {
    double r[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
      for (int c = 0; c < 3; ++c)
        r[i] += double(trans[base + static_cast<std::size_t>(3 * c + i)]) * v[static_cast<std::size_t>(from + c)];
    for (int i = 0; i < 3; ++i) v[static_cast<std::size_t>(from + i)] = r[i];
  };
  by(re, 0), by(re, 3), by(im, 0), by(im, 3);
}

}  // namespace

void KDELRF(I4 INST, I4 ISUP, I4& IERR) {
  StepFrame step("KDELRF", "element node-force contr.", "CSEL73");
  bool selected = false;
  auto run = [&]() {
    ForcesState& state = forces_state();
    ReactionLoads* loads = reactions_of(ISUP);
    if (loads == nullptr || INST < 1 || static_cast<std::size_t>(INST) > state.instances.size()) return;
    const ForceInstance& in = state.instances[static_cast<std::size_t>(INST - 1)];
    if (in.cases.empty()) return;
    // The DOFs of the nodes that take forces, each looked up once in the task, while ISUP is selected.
    for (const auto& [p, k] : loads->places)
      if (!dofs_of(step, loads->nodes[static_cast<std::size_t>(p)], loads->dofs[static_cast<std::size_t>(p)])) return;
    // The load cases of the instance's range, ascending: those its element forces hold take its forces.
    const std::vector<std::array<I4, 2>>& cases = loads->cases;
    const I4 index = in.index, nrc = in.cases.back();
    const std::int64_t first = (std::int64_t{std::max(index, 1)} - 1) * nrc + 1;
    const auto from = std::lower_bound(cases.begin(), cases.end(), first,
                                       [](const std::array<I4, 2>& c, std::int64_t v) { return c[0] < v; });
    if (from == cases.end() || (*from)[0] >= first + nrc) return;
    step.call("CSEL73");
    if ((step.status = select(in.ref)) != 0) return;
    selected = true;
    std::array<float, 10000>& force = kdrbuf();
    if (state.trans.empty()) state.trans.assign(10000, 0.0f);
    std::vector<float>& trans = state.trans;
    // The force descriptions met: each of the instance's records that names one has its components.
    struct Described {
      I4 ref, ncomp;
      std::array<I4, 6> code;
    };
    std::vector<Described> described;
    for (auto at = from; at != cases.end() && (*at)[0] < first + nrc; ++at) {
      const I4 llc = (*at)[0];
      const auto c = static_cast<std::size_t>(at - cases.begin());
      const I4 ires = result_case_of(llc, index, nrc);
      if (ires == 0 || !std::binary_search(in.cases.begin(), in.cases.end(), ires)) continue;
      // The load case's records read by their references in the order a file holds them, element by element
      // ascending, each once for every coupling node of its element.
      for (const ElementOfNodes& e : loads->elements) {
        const I4 IEL = e.element, external = e.external, nodes = e.nodes;
        const std::span<const std::array<I4, 2>> places(loads->places.data() + e.first, e.count);
        auto flag_of = [&](const std::array<I4, 2>& place) {
          return record_word_int_or_zero(loads->load(static_cast<std::size_t>(place[0]), c), 4);
        };
        step.call("GRES73");
        I4 nforce = 0, nw = 0;
        step.status = read_record("RVELNFOR", std::array{ires, IEL}, 3, force, nforce);
        // The load case is one of the element forces: an element of the node without them would lose its share.
        if (step.status == ifrecords::kRecordEmpty || step.status == ifrecords::kOutsideTable)
          return (void)stop_with_error(step, {"ERROR: Element without RVELNFOR in a load case of the element forces",
                                              "Load Case No.: $$$$$$$$, Int. Elem.: $$$$$$$$, Ext. Elem.: $$$$$$$$"},
                                       {llc, IEL, external});
        if (step.status != 0) {
          // The record library's status stays: the record is there and cannot be read as asked for.
          say_lines({"ERROR: RVELNFOR of a load case and element could not be read",
                     "Result Case No.: $$$$$$$$, Int. Elem.: $$$$$$$$, Ext. Elem.: $$$$$$$$"},
                    {ires, IEL, external}, 2);
          return;
        }
        const I4 itrans = held_word(force, nforce, 4), idescr = held_word(force, nforce, 5);
        if (nforce < 5) return (void)force_words_fit(step, nforce, nodes, 0, flag_of(places[0]), llc, IEL);
        // A force that is not finite (NaN, Inf in the results file) would make every reaction it enters NaN.
        for (I4 w = 6; w <= std::min<I4>(nforce, static_cast<I4>(force.size())); ++w)
          if (const float f = force[static_cast<std::size_t>(w - 1)]; !std::isfinite(f))
            return (void)stop_with_error(step, {"ERROR: Element force of RVELNFOR is not a finite number",
                                                "Result Case No.: $$$$$$$$, Int. Elem.: $$$$$$$$, Ext. Elem.: $$$$$$$$",
                                                "Word: $$$$$$$$, Value: " + word_value(f)},
                                         {ires, IEL, external, w});
        const ForceOf of{in.ref, ires, llc, IEL, external};
        auto known = std::find_if(described.begin(), described.end(), [&](const Described& d) { return d.ref == idescr; });
        if (known == described.end()) {
          Described d{idescr, 0, {}};
          if (!force_components(step, idescr, of, kdhbuf(), d.ncomp, d.code)) return;
          known = described.insert(described.end(), d);
        }
        const I4 ncomp = known->ncomp;
        I4 m = 0;  // the matrices of the record's RDTRANS, read at its first place
        for (const auto& [p, NPOS] : places) {
          std::vector<float>& rec = loads->load(static_cast<std::size_t>(p), c);
          const I4 cplx = record_word_int_or_zero(rec, 4);
          // The record holds a run of PARTS x NCOMP words for each node of the element, no more, from word 6.
          if (!force_words_fit(step, nforce, nodes, ncomp, cplx, llc, IEL)) return;
          const I4 parts = cplx == 1 ? 2 : 1;
          std::array<double, 6> re{}, im{};
          forces_at(force, NPOS, nodes, ncomp, known->code, parts, re, im);
          if (itrans != 0) {
            if (m == 0) {
              if (!read_description(step, "RDTRANS", 4, itrans, of, trans, nw)) return;
              // One 3 x 3 matrix for each node, or one for all: the last serves the nodes beyond it.
              m = held_word(trans, nw, 3);
              if (nw < 3 || (m >= 1 && nw < 3 + 9 * std::int64_t{m}))
                return (void)stop_with_error(step, {"ERROR: RDTRANS ends before its matrices",
                                                    "Reference: $$$$$$$$, No. of matrices: $$$$$$$$, Words: $$$$$$$$"},
                                             {itrans, m, nw});
              if (m < 1)
                return (void)stop_with_error(step, {"ERROR: RDTRANS holds no matrix",
                                                    "Reference: $$$$$$$$, No. of matrices: $$$$$$$$"}, {itrans, m});
            }
            const I4 q = std::min(NPOS, m);
            if (q >= 1) turn(trans, static_cast<std::size_t>(9 * q - 5 - 1), re, im);
          }
          // A force on a DOF the node does not have would vanish from its reaction.
          const I4 NODE = loads->nodes[static_cast<std::size_t>(p)];
          const NodeDofs& dofs = loads->dofs[static_cast<std::size_t>(p)];
          std::array<bool, 6> placed{};
          for (I4 k = 1; k <= dofs.ndof; ++k) placed[static_cast<std::size_t>(dofs.position[static_cast<std::size_t>(k - 1)] - 1)] = true;
          for (std::size_t d = 0; d < 6; ++d)
            if (!placed[d] && (re[d] != 0 || im[d] != 0))
              return (void)stop_with_error(step, {"ERROR: Element force on a DOF its node does not have",
                                                  "Int. Node: $$$$$$$$, Ext. Node: $$$$$$$$, Int. Elem.: $$$$$$$$",
                                                  "Load Case No.: $$$$$$$$, DOF: $$$$$$$$"},
                                           {NODE, dofs.external, IEL, llc, static_cast<I4>(d + 1)});
          // The node's load in the case, made by KDDDIS or KDBCBF of its complex flag and the node's DOFs.
          if (rec.size() < static_cast<std::size_t>(7 + dofs.ndof * parts))
            return (void)stop_with_error(step, {"ERROR: No load of the coupling node in a load case of its element forces",
                                                "Int. Node: $$$$$$$$, Load Case No.: $$$$$$$$"}, {NODE, llc});
          for (I4 k = 1; k <= dofs.ndof; ++k) {
            const I4 d = dofs.position[static_cast<std::size_t>(k - 1)];
            rec[static_cast<std::size_t>(6 + k)] += float(re[static_cast<std::size_t>(d - 1)]);
            if (cplx == 1) rec[static_cast<std::size_t>(6 + dofs.ndof + k)] += float(im[static_cast<std::size_t>(d - 1)]);
          }
        }
      }
    }
  };
  run();
  if (selected) select(ISUP);
  step.report(IERR);
}

}  // namespace forces

namespace {

/// The coordinates (GCOORD) of the nodes NODES (ascending) of the selected data set, by their places there:
/// read in one walk when a solid whose corners give its orientation first needs them.
struct Coordinates {
  explicit Coordinates(const std::vector<I4>& numbers) : nodes(numbers) {}
  const std::vector<I4>& nodes;
  bool read = false;
  std::vector<std::array<float, 3>> of;  // by place
  std::vector<char> held;                // by place: whether the node has a GCOORD
  /// Reads them unless read. False after STEP took the status of a read that failed.
  bool take(StepFrame& step) {
    if (read) return true;
    of.assign(nodes.size(), {});
    held.assign(nodes.size(), 0);
    const std::array<float, 10000>& b = kdrbuf();
    if (!each_record(step, "GCOORD", [&](I4 nwr) {
          if ((step.status = words_held(nwr, 5)) != 0) return false;
          const I4 node = record_word_int_or_zero(b, 2);
          const auto n = std::lower_bound(nodes.begin(), nodes.end(), node);
          if (n == nodes.end() || *n != node) return true;  // of no node here: no element's corner
          const auto q = static_cast<std::size_t>(n - nodes.begin());
          of[q] = {b[2], b[3], b[4]};
          held[q] = 1;
          return true;
        }))
      return false;
    read = true;
    return true;
  }
  /// The coordinates of the node at place Q; null when it has none.
  const std::array<float, 3>* at(std::size_t q) const { return held[q] != 0 ? &of[q] : nullptr; }
};

/// The element of GELMNT1 record EL (NWR words), internal number IEL, is one that its analysis could
/// integrate where its type gives it integration points of its own (an 8-node hexahedron or 6-node prism):
/// no negative Jacobian determinant at them (elemgeom's negative_integration_points). Numbered inside out
/// (negative at each) or with nodes exchanged (at some), its forces would be those of nodes other than the
/// ones it lists. AT holds the places of its nodes among the nodes of COORDINATES. False after STEP was
/// stopped naming it.
bool right_side_out(StepFrame& step, std::span<const float> el, I4 nwr, I4 IEL, std::span<const std::size_t> at,
                    Coordinates& coordinates) {
  const I4 type = record_word_int_or_zero(el, 4);
  I4 corners = 0, s = 0;
  if (type != 21 && type != 32) return true;  // LHEX, TPRI
  ELBNNE(type, corners, s);
  std::array<double, 8> x{}, y{}, z{};
  if (!coordinates.take(step)) return false;
  for (I4 k = 1; k <= corners; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    const std::array<float, 3>* xyz = i < at.size() ? coordinates.at(at[i]) : nullptr;
    if (xyz == nullptr) {
      // Every node has its coordinates (KDCSIN checked it on the analysed file).
      const I4 node = element_node(el, nwr, k);
      step.call("GRES73");
      if ((step.status = read_one("GNODE", node, 2, kdhbuf())) != 0) return false;
      return node_without_coordinates(step, node, record_word_int_or_zero(kdhbuf(), 2));
    }
    x[i] = (*xyz)[0], y[i] = (*xyz)[1], z[i] = (*xyz)[2];
  }
  const auto n = static_cast<std::size_t>(corners);
  // The coordinates are read in single precision: each is off by up to half a step of the largest one, so
  // a point of a thin element far from the origin, or of one smaller than that step, may come negative.
  double largest = 0;
  for (std::size_t i = 0; i < n; ++i) largest = std::max({largest, std::abs(x[i]), std::abs(y[i]), std::abs(z[i])});
  const int digits = std::numeric_limits<float>::digits;
  const double rounding = largest > 0 ? std::ldexp(1.0, std::ilogb(largest) - digits) : 0.0;
  const elemgeom::NegativePoints negative = elemgeom::negative_integration_points(
      type, std::span(x).first(n), std::span(y).first(n), std::span(z).first(n), rounding);
  if (negative.negative == 0) return true;
  const I4 ext = record_word_int_or_zero(el, 2);
  // Below zero at every point, though rounding could move some of them to zero: mirrored all the same.
  if (negative.below_zero == negative.points)
    return stop_with_error(step, {"ERROR: Solid element numbered inside out (negative Jacobian everywhere)",
                                  "Int. Elem.: $$$$$$$$, Ext. Elem.: $$$$$$$$, Element type: $$$$$$$$"},
                           {IEL, ext, type});
  return stop_with_error(step, {"ERROR: Solid element distorted (negative Jacobian at some integration points)",
                                "Int. Elem.: $$$$$$$$, Ext. Elem.: $$$$$$$$, Element type: $$$$$$$$",
                                "Negative at: $$$$$$$$ of $$$$$$$$ integration points",
                                "The first near corner: $$$$$$$$, Int. Node: $$$$$$$$"},
                         {IEL, ext, type, negative.negative, negative.points, negative.first,
                          element_node(el, nwr, negative.first)});
}

}  // namespace

void KDBCBF(I4& NCOUPL, I4& IERR) {
  StepFrame step("KDBCBF", "BC-removal/RF-creation", "VIFGLS");
  I4 inunit = 0, prunit = 6;
  NCOUPL = 0;
  runenv::IOUNIT(2, inunit, prunit);
  const std::string b7(7, ' ');
  forces_state() = {};
  step.run([&] {
    const I4 n = first_level("FIRST-LEVEL");
    std::array<float, 10000>& b = kdrbuf();
    std::vector<float> el(1000);
    each_superelement(step, n, true, [&](const Superelement& se) {
      const I4 ref = se.ref, type = se.type, index = se.index;
      if (index > 1) return true;
      if (index == 0 && se.parent != 0) {
        const std::vector<std::string> labels{"Superlement type no.:"};
        const std::vector<I4> values{type};
        KDERRI(" ", "KDBCBF", "Super-el. index on HIERARCH rec. on Res. File, =0. Set to 1.",
               "More super-el. of same type in sub-model => wrong results.", labels, values, 1, 1);
      }
      I4 nref = 0, s = 0;
      std::array<I4, 3> ranges{};
      ifrecords::SFIR73("BNBCD", 0, s);
      if (s == ifrecords::kNoTable || s == ifrecords::kEndOfGroup) return true;
      print(prunit, "");
      print(prunit, "");
      print(prunit, b7 + "Submodel Superelement Type" + ed::fmt_i(type, 4) + ", Index" + ed::fmt_i(1, 4) + ":");
      print(prunit, b7 + "------------------------------------------");
      print(prunit, "");
      print(prunit, b7 + "Int. Node      Ext. Node      Int. Elem.     Ext. Elem.");
      print(prunit, "");
      // The coupling nodes first, ascending: the walk of BNBCD must not meet its own deletions.
      std::vector<I4> nodes;
      for (;;) {
        I4 nwr = 0, maxw = 10000;
        step.call("GREC73");
        ifrecords::GREC73(std::string_view("BNBCD"), nwr, b, maxw, s);
        if (s < 0) {
          step.status = s;
          return false;
        }
        if (s > 0) break;
        BoundaryCodes codes;
        I4 ext = 0;
        if (!model_boundary_codes(step, b, nwr, codes, ext)) return false;
        if (codes.ndof > 0 && codes.prescribed == codes.ndof) nodes.push_back(codes.node);
      }
      std::sort(nodes.begin(), nodes.end());
      // The nodes of the data set, for the elements' nodes to be found among, each with its place among the
      // coupling nodes (-1: none), matched in one pass of both.
      std::vector<I4> model_nodes;
      if (!sorted_numbers(step, "GNODE", 3, model_nodes)) return false;
      std::vector<I4> coupling(model_nodes.size(), -1);
      for (std::size_t q = 0, p = 0; q < model_nodes.size() && p < nodes.size();) {
        if (model_nodes[q] < nodes[p]) ++q;
        else if (nodes[p] < model_nodes[q]) ++p;
        else coupling[q++] = static_cast<I4>(p++);
      }
      // The coupling nodes' places in the elements, found in the one walk of the elements: each element with
      // its places that hold a coupling node, ascending.
      std::vector<ElementOfNodes> elements;
      std::vector<std::array<I4, 2>> places;
      Coordinates coordinates(model_nodes);
      std::vector<std::size_t> at;  // the places of an element's nodes among the nodes
      I4 count = 0, nel = 0;
      ifrecords::GNRC73("GELMNT1", nel, ranges, nref, s);
      const I4 last = s == 0 ? ranges[0] : 0;
      std::vector<I4> numbers;  // the elements that have a GELMNT1, ascending
      // Each node of each element must be a node here: a coupling node would lose that element's share.
      for (I4 e = 1; e <= last; ++e) {
        I4 nwr = 0;
        step.call("GRES73");
        s = read_record("GELMNT1", std::array{e}, 3, el, nwr);
        if (s > 0) continue;  // no element of that number
        if ((step.status = s) != 0) return false;
        numbers.push_back(e);
        ElementOfNodes element{e, record_word_int_or_zero(el, 2), element_nodes(el, nwr), places.size(), 0};
        at.clear();
        for (I4 k = 1; k <= element.nodes; ++k) {
          const I4 node = element_node(el, nwr, k);
          const auto n = std::lower_bound(model_nodes.begin(), model_nodes.end(), node);
          if (n == model_nodes.end() || *n != node)
            return stop_with_error(step, {"ERROR: Node of GELMNT1 is not a node of the submodel",
                                          "Int. Elem.: $$$$$$$$, Ext. Elem.: $$$$$$$$",
                                          "Element node: $$$$$$$$, Node: $$$$$$$$"},
                                   {e, element.external, k, node});
          at.push_back(static_cast<std::size_t>(n - model_nodes.begin()));
          if (const I4 p = coupling[at.back()]; p >= 0) places.push_back({p, k});
        }
        element.count = places.size() - element.first;
        if (element.count == 0) continue;
        if (!right_side_out(step, el, nwr, e, at, coordinates)) return false;
        elements.push_back(element);
      }
      // Every load case of the superelement's prescribed displacements or of its type's element forces gives
      // each coupling node a load, whether or not the node had prescribed displacements in it.
      std::vector<LoadCase> cases;
      if (!superelement_load_cases(step, se, n, numbers, cases)) return false;
      // Without a load case the coupling nodes would lose their supports and take no load in their place.
      if (!nodes.empty() && cases.empty())
        return stop_with_error(step, {"ERROR: No load case of element forces or BNDISPL for the coupling nodes",
                                      "Superelement: $$$$$$$$, Coupling nodes: $$$$$$$$"},
                               {ref, static_cast<I4>(nodes.size())});
      ReactionLoads& loads = reaction_loads(ref, nodes, cases);
      loads.elements = std::move(elements);
      loads.places = std::move(places);
      // Each coupling node's external number and number of DOFs, read once.
      for (std::size_t p = 0; p < nodes.size(); ++p) {
        std::array<float, 1000>& gn = kdhbuf();
        step.call("GRES73");
        if ((step.status = read_one("GNODE", nodes[p], 4, gn)) != 0) return false;
        loads.dofs[p].external = record_word_int_or_zero(gn, 2);
        loads.dofs[p].declared = record_word_int_or_zero(gn, 4);
      }
      step.call("KDDDIS");
      KDDDIS(ref, step.status);
      if (step.status != 0) return false;
      // The rows of each node: its elements, ascending, each once (a collapsed element has it at two places).
      std::vector<std::size_t> row_end(nodes.size() + 1, 0);
      std::vector<std::size_t> seen(nodes.size(), SIZE_MAX);
      for (std::size_t i = 0; i < loads.elements.size(); ++i)
        for (std::size_t q = loads.elements[i].first; q < loads.elements[i].first + loads.elements[i].count; ++q)
          if (const auto p = static_cast<std::size_t>(loads.places[q][0]); seen[p] != i) seen[p] = i, ++row_end[p + 1];
      for (std::size_t p = 0; p < nodes.size(); ++p) row_end[p + 1] += row_end[p];
      std::vector<std::size_t> rows(row_end[nodes.size()]), filled(row_end.begin(), row_end.end() - 1);
      seen.assign(nodes.size(), SIZE_MAX);
      for (std::size_t i = 0; i < loads.elements.size(); ++i)
        for (std::size_t q = loads.elements[i].first; q < loads.elements[i].first + loads.elements[i].count; ++q)
          if (const auto p = static_cast<std::size_t>(loads.places[q][0]); seen[p] != i) seen[p] = i, rows[filled[p]++] = i;
      for (std::size_t p = 0; p < nodes.size(); ++p) {
        const I4 node = nodes[p];
        if (!loads_of_every_case(step, p, loads)) return false;
        for (std::size_t r = row_end[p]; r < row_end[p + 1]; ++r) {
          const ElementOfNodes& e = loads.elements[rows[r]];
          print(prunit, ed::fmt_i(node, 15) + ed::fmt_i(loads.dofs[p].external, 15) + ed::fmt_i(e.element, 15) +
                            ed::fmt_i(e.external, 15));
        }
        const std::array<I4, 3> nref3{node, 0, 0};
        I4 gone = 0;
        step.call("DREC73");
        ifrecords::DREC73("BNBCD", gone, nref3, 1, step.status);
        if (step.status < 0) return false;
        step.status = 0;
        ++count;
      }
      // The element forces at the coupling nodes, each instance's data set selected once.
      for (std::size_t i = 0; i < forces_state().instances.size(); ++i) {
        step.call("KDELRF");
        KDELRF(static_cast<I4>(i + 1), ref, step.status);
        if (step.status != 0) return false;
      }
      loads.elements = {};
      loads.places = {};
      if (!loads_finite(step, loads)) return false;
      print(prunit, "");
      print(prunit, b7 + "Number of coupling-nodes:" + ed::fmt_i(count, 6));
      print(prunit, b7 + "Number of load cases    :" + ed::fmt_i(static_cast<I4>(std::min<std::size_t>(cases.size(), INT32_MAX)), 6));
      step.call("PSEL73");
      ifrecords::PSEL73(ref, step.status);
      if (step.status == ifrecords::kSetReplaced) step.status = 0;
      if (step.status != 0) return false;
      ifrecords::RSEL73(step.status);
      NCOUPL += count;
      return true;
    });
    if (step.status == ifrecords::kEndOfGroup || step.status == ifrecords::kNoTable) step.status = 0;
  }, IERR);
}

namespace {

/// The box of a superelement's nodes in its own axes (LO above HI without nodes).
struct NodeBox {
  std::array<double, 3> lo{HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  void add(float x, float y, float z) {
    const std::array<double, 3> p{x, y, z};
    for (std::size_t k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
  }
};

/// KDNEBC's search takes the nodes of superelement SE, which has no RSUPTRAN record, in its own axes as if they
/// were the top level's. Where its HSUPTRAN records (the chain up to the top) move the box of its nodes farther
/// than the rounding of their words accounts for, the supports may land on other nodes than their points name:
/// a warning box names the superelement and the distance. False after STEP was stopped on a placement record
/// that cannot be read; a chain that cannot be followed places nothing and gets no word.
bool own_axes_taken(StepFrame& step, const Superelement& se, const NodeBox& box) {
  if (se.ref == 1) return true;  // the top: its axes are the top level's
  const auto who = [&] { return submodel_superelement_line(se.ref, se.type, se.index); };
  step.call("CSEL73");
  if ((step.status = select(1)) != 0) return false;
  step.call("GRES73");
  if (const I4 own = placed_by_hsuptran(se.ref, kdrbuf(), who); own <= 0) {
    step.status = own;
    return own == 0;
  }
  std::vector<std::array<float, 16>> chain;
  step.call("VIFTRN");
  const I4 s = iftoolkit::each_placement(se.ref, 1, [&](std::span<const float> h, I4) {
    chain.emplace_back();
    std::copy_n(h.begin(), 16, chain.back().begin());
  });
  if (s == iftoolkit::kPlacementCutShort) {
    step.status = s;
    return false;
  }
  if (s != 0) return true;
  std::array<float, 16> identity{};
  iftoolkit::MTXIDN(identity, 4, 4);
  const PlacementGap gap = placement_gap(identity, chain, box.lo, box.hi);
  if (!std::isfinite(gap.distance) || gap.distance <= gap.rounding) return true;
  const std::vector<std::string> lines{who(), "Its HSUPTRAN records move its nodes by up to:" + ed::fmt_e(gap.distance, 16, 8, 1),
                                       "Give it an RSUPTRAN record (the top level's axes into its own),",
                                       "or write the points of KDNEWBCS in its axes."};
  error_box(" ", "KDNEBC", "KDNEWBCS points are in the top level's axes; the nodes of a",
            "superelement without RSUPTRAN are taken in their own axes:", lines, 1);
  return true;
}

}  // namespace

void KDNEBC(I4& IERR) {
  StepFrame step("KDNEBC", "implementation of new BCs", "VIFGLS");
  I4 inunit = 0, prunit = 6;
  runenv::IOUNIT(2, inunit, prunit);
  const KDPARM& p = kdparm();
  const I4 npts = std::clamp(p.NNEWBC, 0, KDPARM::kMostNewBc);
  std::vector<float> distance(static_cast<std::size_t>(npts), 1.0e10f);
  std::vector<std::array<I4, 2>> pair(static_cast<std::size_t>(npts), {0, 0});
  const std::string b7(7, ' ');
  step.run([&] {
    if (npts == 0) return;
    const I4 n = first_level("FIRST-LEVEL");
    SuperelementList& list = kdsupl();
    std::array<float, 10000>& b = kdrbuf();
    each_superelement(step, n, false, [&](const Superelement& se) {
      if (se.index != 0 && se.index != 1) return true;  // an index of 0 counts as 1
      // RSUPTRAN carries top-level coordinates into the superelement's axes: its inverse brings the nodes up.
      std::array<float, 16> T{};
      iftoolkit::MTXIDN(T, 4, 4);
      const I4 placed =
          read_placement("RSUPTRAN", 1, b, [&] { return submodel_superelement_line(se.ref, se.type, se.index); });
      if (placed < 0) {  // absent is the identity; a record that cannot be read is not
        step.call("GRES73");
        step.status = placed;
        return false;
      }
      if (placed == 0) {
        std::array<float, 16> R{};
        std::array<float, 24> w{};
        std::array<I4, 4> ipvt{};
        std::copy_n(b.begin() + 2, 16, R.begin());
        I4 s = 0;
        iftoolkit::MTXINV(R, 4, T, w, ipvt, s);
        if (s != 0) return placement_without_inverse(step, se.ref, se.type, se.index);
      }
      // Every node takes part in the search with its coordinates (KDCSIN checked that each has a GCOORD), and
      // only nodes: a point must not go to the coordinates of no node.
      std::vector<I4> nodes;
      if (!sorted_numbers(step, "GNODE", 3, nodes)) return false;
      NodeBox box;
      const bool searched = each_record(step, "GCOORD", [&](I4 nwr) {
        if ((step.status = words_held(nwr, 5)) != 0) return false;
        const I4 node = record_word_int_or_zero(b, 2);
        if (!std::binary_search(nodes.begin(), nodes.end(), node))
          return stop_with_error(step, {"ERROR: Node of GCOORD is not a node of the submodel", "Node: $$$$$$$$"}, {node});
        box.add(b[2], b[3], b[4]);
        const std::array<float, 4> x{b[2], b[3], b[4], 1.0f};
        std::array<float, 4> X{};
        iftoolkit::MTXMUL(T, x, X, 4, 4, 1);
        for (I4 i = 0; i < npts; ++i) {
          const auto k = static_cast<std::size_t>(i);
          const float dx = X[0] - p.NEWBC_XYZ[k][0], dy = X[1] - p.NEWBC_XYZ[k][1], dz = X[2] - p.NEWBC_XYZ[k][2];
          const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
          if (d < distance[k]) {
            distance[k] = d;
            pair[k] = {node, se.position};
          }
        }
        return true;
      });
      // Without RSUPTRAN its nodes were taken in their own axes as the top level's.
      return searched && (placed == 0 || own_axes_taken(step, se, box));
    });
    if (step.status != 0) return;
    for (I4 i = 0; i < npts; ++i) {
      const I4 jpos = pair[static_cast<std::size_t>(i)][1];
      if (jpos == 0) continue;
      const I4 ref = list[static_cast<std::size_t>(jpos - 1)];
      step.call("CSEL73");
      if ((step.status = select(ref)) != 0) return;
      I4 type = 0, index = 0, parent = 0;
      step.call("GRES73");
      if ((step.status = superelement_type_index(ref, kdhbuf(), type, index, parent)) != 0) return;
      print(prunit, "");
      print(prunit, "");
      print(prunit, b7 + "Submodel Superelement Type" + ed::fmt_i(type, 4) + ", Index" + ed::fmt_i(index, 4) + ":");
      print(prunit, b7 + "------------------------------------------");
      print(prunit, "");
      print(prunit, b7 + "Int. Node     Ext. Node       Offset        Ndof       " + "Fix-codes");
      print(prunit, "");
      I4 m = 0, nref = 0, s = 0;
      std::array<I4, 3> ranges{};
      ifrecords::GNRC73("BNBCD", m, ranges, nref, s);
      if (s == ifrecords::kNoTable) m = 0;
      // The table's reference is the node number: it must reach the largest node chosen here, each a node.
      I4 largest = 0;
      for (I4 k = i; k < npts; ++k) {
        const I4 node = pair[static_cast<std::size_t>(k)][0];
        if (pair[static_cast<std::size_t>(k)][1] != jpos) continue;
        largest = std::max(largest, node);  // a node: its GCOORD was checked in the search
      }
      if (ranges[0] < std::max(m + npts, largest)) {
        const std::array<I4, 3> dims{std::max({m + npts, ranges[0], largest}), 0, 0};
        step.call("PTAB73");
        ifrecords::PTAB73("BNBCD", dims, 21, s);
        if (s != 0 && s != ifrecords::kTableExists && s != ifrecords::kReductionIgnored) {
          step.status = s;
          return;
        }
      }
      for (I4 k = i; k < npts; ++k) {
        auto& pk = pair[static_cast<std::size_t>(k)];
        if (pk[1] != jpos) continue;
        const I4 node = pk[0];
        std::array<float, 1000>& gn = kdhbuf();
        step.call("GRES73");
        if ((step.status = read_one("GNODE", node, 4, gn)) != 0) return;
        const I4 ext = record_word_int_or_zero(gn, 2);
        const I4 ndof = std::clamp(p.NEWBC_NDOF[static_cast<std::size_t>(k)], 0, 6);
        // The new record must fit its node as any BNBCD must.
        if (const I4 node_dofs = record_word_int_or_zero(gn, 4); ndof != node_dofs) {
          stop_with_error(step, {"ERROR: No. of DOFs of a new boundary condition is not its node's",
                                 "Point: $$$$$$$$, Int. Node: $$$$$$$$, Ext. Node: $$$$$$$$",
                                 "No. of DOFs: $$$$$$$$, in GNODE: $$$$$$$$"}, {k + 1, node, ext, ndof, node_dofs});
          return;
        }
        const I4 code = p.NEWBC_CODE[static_cast<std::size_t>(k)];
        std::vector<float> rec{float(ndof + 3), float(node), float(ndof)};
        std::vector<I4> codes;
        for (I4 q = 1; q <= ndof; ++q) {
          codes.push_back(digit_of(code, ndof, q));
          rec.push_back(float(codes.back()));
        }
        // A BNBCD the node still has (KDBCBF checked its codes): one of free codes only holds no condition and
        // gives way to the new support; one that fixes a DOF stays, and a warning names the node, the codes
        // kept and the support not written. The row shows what the file holds.
        std::vector<I4> shown = codes;
        I4 nold = 0;
        step.call("GRES73");
        const I4 old = read_record("BNBCD", std::array{node}, 3, b, nold);
        if (old < 0) {
          step.status = old;
          return;
        }
        bool write = true;
        if (old == 0) {
          std::vector<I4> kept;
          for (I4 q = 1, nk = held_word(b, nold, 3); q <= nk; ++q) kept.push_back(held_word(b, nold, 3 + q));
          if (std::all_of(kept.begin(), kept.end(), [](I4 c) { return c == 0; })) {
            const std::array<I4, 3> nref{node, 0, 0};
            I4 gone = 0;
            step.call("DREC73");
            ifrecords::DREC73("BNBCD", gone, nref, 1, step.status);
            if (step.status < 0) return;
          } else {
            write = false;
            auto digits = [](const std::vector<I4>& c) {
              std::string t;
              for (const I4 d : c) t.append(" ").append(std::to_string(d));
              return t;
            };
            const std::vector<std::string> lines{"Int. Node: " + std::to_string(node), "Ext. Node: " + std::to_string(ext),
                                                 "Fix codes kept:" + digits(kept),
                                                 "Fix codes not written:" + digits(codes),
                                                 "For the support, write its codes into this BNBCD of the new file;",
                                                 "to keep these codes, leave its point out of KDNEWBCS."};
            error_box(" ", "KDNEBC", "New support not written: its node keeps the BNBCD it has,",
                      "which fixes a DOF.", lines, 1);
            shown = kept;
          }
        }
        if (write) {
          I4 maxw = static_cast<I4>(rec.size());
          step.call("PRES73");
          ifrecords::PRES73("BNBCD", maxw, rec, maxw, step.status);
          if (step.status == ifrecords::kOutsideTable) step.status = 0;
          if (step.status != 0) return;
        }
        std::string row = ed::fmt_i(node, 14) + ed::fmt_i(ext, 14) + ed::fmt_e(distance[static_cast<std::size_t>(k)], 17, 4) +
                          ed::fmt_i(static_cast<I4>(shown.size()), 9);
        for (std::size_t q = 0; q < shown.size() && q < 6; ++q) row += ed::fmt_i(shown[q], q == 0 ? 9 : 2);
        print(prunit, row);
        pk[1] = 0;
      }
      step.call("PSEL73");
      ifrecords::PSEL73(ref, step.status);
      if (step.status == ifrecords::kSetReplaced) step.status = 0;
      if (step.status != 0) return;
      ifrecords::RSEL73(step.status);
    }
  }, IERR);
}

void KDNFEM(const std::string& PREFIX, std::string& NAME, const std::string& EXTLIST, I4 IUNIT, I4 IFIL2, I4& IERR) {
  StepFrame step("KDNFEM", "FEM-file creation", "VIFGLS");
  step.run([&] {
    const I4 n = first_level("FIRST-LEVEL");
    each_superelement(step, n, false, [&](const Superelement& se) {
      const I4 type = se.type;
      if (se.index != 0 && se.index != 1) return true;  // an index of 0 counts as 1
      step.call("DATINF");
      DATINF(step.status);
      if (step.status != 0) return false;
      std::string digits(12, ' ');
      I4 nd = 0;
      runenv::TXPINT(type, "Left", digits, 12, nd);
      NAME.assign(NAME.size(), ' ');
      runenv::assign_field(NAME, std::string("T").append(runenv::trimmed(digits)));
      step.call("OPENFM");
      runenv::OPENFM(IUNIT, PREFIX, NAME, EXTLIST, "NEW", "FORMATTED", step.status);
      if (step.status != 0) return false;
      I4 in = IFIL2, out = IUNIT;
      step.call("SRES73");
      ifrecords::SRES73(in, "TREMAL", out, "FORMATTED", 0, step.status);
      if (step.status == 0) {
        const std::vector<std::string> classes{"HIER    ", "MODL    ", "LOAD    "};
        // The reaction loads KDBCBF held for the superelement go out with its own loads, by load case and node.
        iftoolkit::HeldRecords held{"BNLOAD  ", {}};
        if (const ReactionLoads* r = reactions_of(se.ref))
          for (std::size_t c = 0; c < r->cases.size(); ++c)
            for (std::size_t p = 0; p < r->nodes.size(); ++p)
              if (const std::vector<float>& rec = r->loads[p * r->cases.size() + c]; !rec.empty()) held.records.push_back(&rec);
        step.call("VIFMOV");
        iftoolkit::VIFMOV(1, classes, 3, "        ", 1, 0, 1, held, step.status);
      }
      I4 gone = -IUNIT, keep = 0, s = 0;
      ifrecords::SRES73(gone, "FORMATTED", keep, "DEFAULT", 0, s);
      I4 ios = 0;
      runenv::CLOSFM(IUNIT, ios);
      if (step.status != 0) return false;
      step.call("CLOSFM");
      if ((step.status = ios) != 0) return false;
      in = IFIL2;
      out = IFIL2;
      step.call("SRES73");
      ifrecords::SRES73(in, "TREMAL", out, "TREMAL", 0, step.status);
      if (step.status != 0) return false;
      return true;
    });
  }, IERR);
}

}  // namespace setup

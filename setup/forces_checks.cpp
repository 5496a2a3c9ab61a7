// setup/forces_checks.cpp: the analysed sub-model's results as the FORCES task reads them, each reader with
// the checks that keep a reaction from going missing: the prescribed displacements and the element forces
// whose load cases they are, the nodes' coordinates and DOF codes, the element force records' components,
// descriptions and transformations.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ifrecords/ifrecords.hpp"
#include "runenv/message.hpp"
#include "setup/element_types.hpp"
#include "setup/forces_parts.hpp"
#include "setup/status_report.hpp"
#include "setup/steps.hpp"

namespace setup::forces {

namespace {

/// each_record over the BNDISPL records, each holding words 1 to 7 (up to its number of DOFs): one that ends
/// before stops STEP naming it.
template <class Body>
bool each_prescribed_displacement(StepFrame& step, Body body) {
  const std::array<float, 10000>& b = kdrbuf();
  return each_record(step, "BNDISPL", [&](I4 nwr) {
    if (nwr < 7)
      return stop_with_error(step, {"ERROR: BNDISPL ends before word 7, its number of DOFs", "Node: $$$$$$$$",
                                    "Load Case No.: $$$$$$$$", "Words: $$$$$$$$"},
                             {held_word(b, nwr, 6), held_word(b, nwr, 2), nwr});
    return body(nwr);
  });
}

}  // namespace

/// The result cases whose element nodal forces (RVELNFOR) the selected data set holds, each with its first
/// record met, ascending. Each record's element must be one of ELEMENTS (ascending; null: not checked), the
/// elements (GELMNT1) of the data set whose nodes take the forces. False after STEP was stopped.
bool element_force_cases(StepFrame& step, I4 ref, const std::vector<I4>* elements, std::map<I4, ForceRecord>& cases) {
  cases.clear();
  const std::array<float, 10000>& b = kdrbuf();
  return each_record(step, "RVELNFOR", [&](I4 nwr) {
    const I4 ires = held_word(b, nwr, 2), el = held_word(b, nwr, 3);
    // Forces of an element with no nodes to take them would leave its share out of the reactions.
    if (elements && !std::binary_search(elements->begin(), elements->end(), el))
      return stop_with_error(step, {"ERROR: RVELNFOR of an element without GELMNT1: its forces have no nodes",
                                    "Superelement: $$$$$$$$, Result Case No.: $$$$$$$$, Int. Elem.: $$$$$$$$"},
                             {ref, ires, el});
    cases.try_emplace(ires, ForceRecord{el, nwr, held_word(b, nwr, 5)});
    return true;
  });
}

namespace {

/// The DOF positions (1 to 6) of a node's NDOF degrees of freedom from its DOF code ODOF (GNODE word 5):
/// false unless NDOF is 1 to 6 and ODOF has NDOF digits, each a position 1 to 6 of its own.
bool dof_positions(I4 ndof, I4 odof, std::array<I4, 6>& position) {
  if (ndof < 1 || ndof > 6) return false;
  std::int64_t p10 = 1;
  for (I4 k = 0; k < ndof; ++k) p10 *= 10;
  if (odof < p10 / 10 || odof >= p10) return false;
  for (I4 k = 1; k <= ndof; ++k) position[static_cast<std::size_t>(k - 1)] = digit_of(odof, ndof, k);
  return first_misplaced(position, ndof, 6) == 0;
}

}  // namespace

/// The number of nodes of the element whose GELMNT1 record of NWR words is in EL: its type's (word 4), or
/// for a type of variable or unknown count the words from 6 to the last that is not 0; more when the record
/// lists more. Its nodes are element_node 1 to that number.
I4 element_nodes(std::span<const float> el, I4 nwr) {
  I4 count = 0, s = 0;
  ELBNNE(record_word_int_or_zero(el, 4), count, s);
  I4 last = std::min(nwr, static_cast<I4>(el.size()));
  while (last > 5 && record_word_int_or_zero(el, last) == 0) --last;
  return std::max(s == 0 ? count : 0, last - 5);
}

/// Node K (from 1) of the element whose GELMNT1 record of NWR words is in EL: word 5 + K, 0 beyond the record.
I4 element_node(std::span<const float> el, I4 nwr, I4 k) {
  return 5 + std::int64_t{k} <= std::min(nwr, static_cast<I4>(el.size())) ? record_word_int_or_zero(el, 5 + k) : 0;
}

/// Whether NODE is a node of the selected data set, its GNODE record (to its number of DOFs, word 4) read
/// into BUF; a read that failed otherwise than for a node without a record leaves its status in STEP.
bool is_node(StepFrame& step, I4 node, std::span<float> buf) {
  if (node < 1) return false;
  step.call("GRES73");
  const I4 s = read_one("GNODE", node, 4, buf);
  if (s < 0) step.status = s;
  return s == 0;
}

bool no_result_case(StepFrame& step, I4 lc) {
  return stop_with_error(step, {"ERROR: No result case in the analysed results for a load case of BNDISPL",
                                "Load Case No.: $$$$$$$$"}, {lc});
}

bool complex_flag_holds(StepFrame& step, std::span<const float> b, I4 nwr) {
  const I4 cplx = held_word(b, nwr, 4);
  if (cplx == 0 || cplx == 1) return true;
  return stop_with_error(step, {"ERROR: Complex flag of BNDISPL is not 0 or 1", "Node: $$$$$$$$",
                                "Load Case No.: $$$$$$$$", "Complex flag: $$$$$$$$"},
                         {held_word(b, nwr, 6), held_word(b, nwr, 2), cplx});
}

bool prescribed_values_fit(StepFrame& step, std::span<const float> b, I4 nwr, I4 node_dofs) {
  // The load record made of it takes its words: the node's DOFs, real or complex values.
  if (!complex_flag_holds(step, b, nwr)) return false;
  const I4 node = held_word(b, nwr, 6), lc = held_word(b, nwr, 2);
  const I4 cplx = held_word(b, nwr, 4), ndof = held_word(b, nwr, 7);
  if (ndof != node_dofs)
    return stop_with_error(step, {"ERROR: No. of DOFs of BNDISPL is not that of its node's GNODE", "Node: $$$$$$$$",
                                  "Load Case No.: $$$$$$$$", "No. of DOFs: $$$$$$$$, in GNODE: $$$$$$$$"},
                           {node, lc, ndof, node_dofs});
  if (words_held(nwr, 7 + std::int64_t{ndof} * (cplx + 1)) != 0)
    return stop_with_error(step, {"ERROR: BNDISPL ends before the values of its DOFs", "Node: $$$$$$$$",
                                  "Load Case No.: $$$$$$$$", "No. of DOFs: $$$$$$$$, Complex flag: $$$$$$$$, Words: $$$$$$$$"},
                           {node, lc, ndof, cplx, nwr});
  return true;
}

/// The analysed results the task makes reactions of, checked on the selected results file before anything is
/// copied or sized: every prescribed displacement (BNDISPL) of the superelements the task handles (index 1)
/// names a node of the superelement and a load case for which an instance of its type holds element forces
/// (RVELNFOR): otherwise its reaction could not be made. Its load record takes its words: it must have the
/// node's number of DOFs (GNODE word 4), a complex flag 0 or 1 and their values, and be the node's one record
/// of its load case. The largest load case first, so that a table sized by a wrong one is not walked. STEP:
/// 0, or -1 after a message naming the record, or the status of a read that failed.
void check_prescribed_displacements(StepFrame& step) {
  const I4 n = first_level("FIRST-LEVEL");
  // Each superelement's type, index and the result cases of its element forces.
  struct Set {
    I4 type, index;
    std::vector<I4> cases;
  };
  std::vector<Set> sets;
  std::map<I4, ForceRecord> held;
  each_superelement(step, n, false, [&](const Superelement& se) {
    if (!superelement_words_hold(step, se.ref, se.type, se.index)) return false;
    if (!element_force_cases(step, se.ref, nullptr, held)) return false;
    Set set{se.type, se.index, {}};
    for (const auto& c : held) set.cases.push_back(c.first);
    sets.push_back(std::move(set));
    return true;
  });
  if (step.status != 0) return;
  std::array<float, 10000>& b = kdrbuf();
  each_superelement(step, n, false, [&](const Superelement& se) {
    if (se.index > 1) return true;
    I4 nlc = 0, nref = 0, s = 0;
    std::array<I4, 3> ranges{};
    ifrecords::GNRC73("BNDISPL", nlc, ranges, nref, s);
    if (s != 0 || ranges[0] < 1) return true;  // no prescribed displacements here
    auto analysed = [&](I4 lc) {
      for (const Set& set : sets) {
        if (set.type != se.type || set.cases.empty()) continue;
        const I4 ires = result_case_of(lc, set.index, set.cases.back());
        if (ires != 0 && std::binary_search(set.cases.begin(), set.cases.end(), ires)) return true;
      }
      return false;
    };
    if (!analysed(ranges[0])) return no_result_case(step, ranges[0]);
    std::unordered_set<std::int64_t> seen;  // load case and node of each record
    return each_prescribed_displacement(step, [&](I4 nwr) {
      const I4 lc = record_word_int_or_zero(b, 2), node = record_word_int_or_zero(b, 6);
      if (!analysed(lc)) return no_result_case(step, lc);
      std::array<float, 1000>& gn = kdhbuf();
      if (!is_node(step, node, gn))
        return step.status != 0 ? false
                                : stop_with_error(step, {"ERROR: Node of BNDISPL is not a node of the submodel",
                                                         "Node: $$$$$$$$", "Load Case No.: $$$$$$$$"}, {node, lc});
      if (!prescribed_values_fit(step, b, nwr, record_word_int_or_zero(gn, 4))) return false;
      // One load record per node and load case: a second would add the forces twice to the first.
      if (!seen.insert(std::int64_t{lc} << 32 | static_cast<std::uint32_t>(node)).second)
        return stop_with_error(step, {"ERROR: Two BNDISPL of one node and load case", "Node: $$$$$$$$",
                                      "Load Case No.: $$$$$$$$"}, {node, lc});
      return true;
    });
  });
}

/// The word K of each record of group NAME of the selected data set, ascending: the numbers of its nodes
/// (GNODE word 3, GCOORD word 2), found by one walk and sized by the records alone. False after STEP took the
/// status of a read that failed.
bool sorted_numbers(StepFrame& step, std::string_view name, I4 k, std::vector<I4>& numbers) {
  numbers.clear();
  const std::array<float, 10000>& b = kdrbuf();
  if (!each_record(step, name, [&](I4 nwr) {
        numbers.push_back(held_word(b, nwr, k));
        return true;
      }))
    return false;
  std::sort(numbers.begin(), numbers.end());
  return true;
}

/// Every node of the superelements the task writes out (index 1) has its coordinates (GCOORD), checked on the
/// selected results file before anything is copied: the new file would lack them, and the search of the new
/// supports pass the node over. The nodes and the coordinates are walked once each (a read of each node's
/// GCOORD by its number took half as long again on 10^6 nodes numbered in any order). STEP: 0, or -1 after a
/// message naming the node, or the status of a read that failed.
void check_node_coordinates(StepFrame& step) {
  const I4 n = first_level("FIRST-LEVEL");
  std::vector<I4> nodes, located;
  each_superelement(step, n, false, [&](const Superelement& se) {
    if (se.index > 1) return true;  // its instances share the data set of index 1
    if (!sorted_numbers(step, "GNODE", 3, nodes) || !sorted_numbers(step, "GCOORD", 2, located)) return false;
    auto at = located.begin();
    for (const I4 node : nodes) {
      at = std::lower_bound(at, located.end(), node);
      if (at != located.end() && *at == node) continue;
      std::array<float, 1000>& gn = kdhbuf();
      step.call("GRES73");
      if ((step.status = read_one("GNODE", node, 2, gn)) != 0) return false;
      return node_without_coordinates(step, node, record_word_int_or_zero(gn, 2));
    }
    return true;
  });
}

/// The results file FILE holds a superelement type for its one superelement where it has no hierarchy
/// (HIERARCH): its IDENT record's, which names the new file. Without one STEP stops naming the file.
bool identified(StepFrame& step, std::string_view file) {
  I4 count = 0, nref = 0, s = 0;
  std::array<I4, 3> ranges{};
  step.call("CSEL73");
  if ((step.status = select(1)) != 0) return false;
  ifrecords::GNRC73("HIERARCH", count, ranges, nref, s);
  if (s != ifrecords::kNoTable) return true;
  step.call("GRES73");
  if ((s = read_one("IDENT", 1, 3, kdhbuf())) <= 0) return (step.status = s) == 0;
  runenv::MSGPUT("ERROR: The analysed submodel's results file has no IDENT record");
  runenv::MSGPUT("File:");
  runenv::MSGTXT(1, file);
  runenv::MSGUSE(2);
  step.call(" ");
  step.status = -1;
  return false;
}



/// Reads the description NAME(REF) that the element force record OF names in its word WORD into BUF (NW
/// words, at least 2): one the results do not hold stops STEP naming both records, where the forces could
/// not be placed. False after STEP was stopped, or took the status of a read that failed.
bool read_description(StepFrame& step, std::string_view name, I4 word, I4 ref, const ForceOf& of,
                      std::span<float> buf, I4& nw) {
  step.call("GRES73");
  step.status = read_record(name, std::array{ref}, 2, buf, nw);
  if (step.status <= 0) return step.status == 0;
  const std::string what = "ERROR: No " + std::string(name) + " of the reference that RVELNFOR word " +
                           std::to_string(word) + " gives";
  return stop_with_error(step, {what, "Reference: $$$$$$$$",
                                "Superelement: $$$$$$$$, Result Case No.: $$$$$$$$, Load Case No.: $$$$$$$$",
                                "Int. Elem.: $$$$$$$$, Ext. Elem.: $$$$$$$$"},
                         {ref, of.ref, of.ires, of.lc, of.iel, of.ext});
}

/// The components of the element force description RDELNFOR(DESCR) of the selected data set, which the force
/// record OF names, read into BUF: NCOMP of them, 1 to 6, component k the DOF CODE(k), each a DOF 1 to 6 of
/// its own (another count would step through the forces of the wrong nodes; a component left out or given
/// twice would lose its force). False after STEP was stopped: with a message naming the record, or with the
/// status of a read that failed.
bool force_components(StepFrame& step, I4 descr, const ForceOf& of, std::span<float> buf, I4& ncomp,
                      std::array<I4, 6>& code) {
  I4 nw = 0;
  if (!read_description(step, "RDELNFOR", 5, descr, of, buf, nw)) return false;
  ncomp = held_word(buf, nw, 3);
  const bool counted = ncomp >= 1 && ncomp <= 6;
  if (nw < 3 || (counted && nw < 3 + ncomp))
    return stop_with_error(step, {"ERROR: RDELNFOR ends before the DOF codes of its components",
                                  "Reference: $$$$$$$$, No. of components: $$$$$$$$, Words: $$$$$$$$"},
                           {descr, ncomp, nw});
  if (!counted)
    return stop_with_error(step, {"ERROR: No. of components of RDELNFOR is not from 1 to 6",
                                  "Reference: $$$$$$$$, No. of components: $$$$$$$$"}, {descr, ncomp});
  for (I4 k = 1; k <= ncomp; ++k) code[static_cast<std::size_t>(k - 1)] = held_word(buf, nw, 3 + k);
  if (const I4 k = first_misplaced(code, ncomp, 6); k != 0)
    return stop_with_error(step, {"ERROR: DOF code of RDELNFOR is not one DOF from 1 to 6 per component",
                                  "Reference: $$$$$$$$, Component: $$$$$$$$, DOF code: $$$$$$$$"},
                           {descr, k, code[static_cast<std::size_t>(k - 1)]});
  return true;
}

/// Whether the element force record (RVELNFOR) of load case LC and element IEL, of NFORCE words, holds after
/// its five leading words the NCOMP components (pairs for the complex flag CPLX 1) of each of the element's
/// NODES nodes, no more and no less; otherwise STEP is stopped naming it.
bool force_words_fit(StepFrame& step, I4 nforce, I4 nodes, I4 ncomp, I4 cplx, std::int64_t lc, I4 iel) {
  if (std::int64_t{nforce} == 5 + std::int64_t{nodes} * (cplx + 1) * ncomp) return true;
  return stop_with_error(step, {"ERROR: RVELNFOR does not hold the components of its element's nodes",
                                "Load Case No.: $$$$$$$$, Int. Elem.: $$$$$$$$, Words: $$$$$$$$",
                                "Nodes: $$$$$$$$, Components: $$$$$$$$, Complex flag: $$$$$$$$"},
                         {static_cast<I4>(std::min<std::int64_t>(lc, INT32_MAX)), iel, nforce, nodes, ncomp, cplx});
}

/// The DOF positions of NODE's NDOF degrees of freedom from its GNODE record in the selected data set, read
/// into KDHBUF. False after STEP was stopped: with a message naming the node when its DOF code does not give
/// each DOF a position from 1 to 6 of its own, or with the status of a read that failed.
bool node_positions(StepFrame& step, I4 node, I4& ndof, std::array<I4, 6>& position) {
  std::array<float, 1000>& gn = kdhbuf();
  step.call("GRES73");
  if ((step.status = read_one("GNODE", node, 5, gn)) != 0) return false;
  ndof = record_word_int_or_zero(gn, 4);
  const I4 odof = record_word_int_or_zero(gn, 5);
  if (dof_positions(ndof, odof, position)) return true;
  return stop_with_error(step, {"ERROR: DOF code of GNODE is not one digit from 1 to 6 per DOF",
                                "Int. Node: $$$$$$$$, Ext. Node: $$$$$$$$",
                                "No. of DOFs: $$$$$$$$, DOF code: $$$$$$$$$$$"},
                         {node, record_word_int_or_zero(gn, 2), ndof, odof});
}

}  // namespace setup::forces

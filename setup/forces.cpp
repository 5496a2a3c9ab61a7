// setup/forces.cpp: the FORCES task on a scratch copy of the analysed sub-model's results file (KDCSIN):
// the coupling nodes' prescribed displacements replaced by their reaction loads from the element nodal
// forces (KDBCBF, KDDDIS, KDELRF), new boundary conditions at the nodes nearest the listed points (KDNEBC),
// and one new FEM file per superelement type (KDNFEM).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/hierarchy.hpp"
#include "iftoolkit/matrix.hpp"
#include "iftoolkit/model_files.hpp"
#include "iftoolkit/record_words.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"
#include "runenv/files.hpp"
#include "runenv/message.hpp"
#include "runenv/store.hpp"
#include "runenv/text.hpp"
#include "setup/element_types.hpp"
#include "setup/run_parameters.hpp"
#include "setup/status_report.hpp"
#include "setup/steps.hpp"

namespace setup {

using I4 = std::int32_t;
using iftoolkit::record_word_int_or_zero;
using ifrecords::select_result_set;

namespace {

namespace ed = platform::edit;

/// The largest pointer table of a results file, in entries: a table by load case and node must fit in it.
constexpr std::int64_t kLargestTable = 2147300000;


/// Selects superelement REF (reference 1 as the first data set). The status.
I4 select(I4 ref) { return select_result_set(ref == 1 ? 0 : ref); }

/// Reads the one-reference record NAME(REF) into BUF, holding words 1 to LAST; the read status.
I4 read_one(std::string_view name, I4 ref, I4 last, std::span<float> buf) {
  I4 nwr = 0;
  return read_record(name, std::array{ref}, last, buf, nwr);
}

/// One superelement of the list as the FORCES steps see it.
struct Superelement {
  I4 position;  // in the list, from 1
  I4 ref, type, index, parent;
};

/// The superelement loop of the FORCES steps over the first N of KDSUPL: each superelement is selected (one
/// that cannot be is passed over; with KEEP_FAILED_SELECTION its status stays in STEP, so that such a
/// failure of the last one is the routine's), its type and index are read (a failure ends the loop with
/// that status in STEP), and BODY is called with it; BODY returns false to end the loop.
template <class Body>
void each_superelement(StepFrame& step, I4 n, bool keep_failed_selection, Body body) {
  const SuperelementList& list = kdsupl();
  for (I4 j = 0; j < n; ++j) {
    Superelement se{j + 1, list[static_cast<std::size_t>(j)], 0, 0, 0};
    if (const I4 s = select(se.ref); s != 0) {
      if (keep_failed_selection) {
        step.call("CSEL73");
        step.status = s;
      }
      continue;
    }
    step.call("GRES73");
    if ((step.status = superelement_type_index(se.ref, kdhbuf(), se.type, se.index, se.parent)) != 0) return;
    if (!body(se)) return;
  }
}

/// Word K (1-based) of a record of NWR words in BUF as an integer; 0 beyond the record's end, where BUF still
/// holds what an earlier record left.
I4 held_word(std::span<const float> buf, I4 nwr, I4 k) {
  return k <= std::min(nwr, static_cast<I4>(buf.size())) ? record_word_int_or_zero(buf, k) : 0;
}

/// Calls BODY(NWR) for each record of group NAME of the selected set in turn, read into KDRBUF; BODY returns
/// false to end the walk. True at the end of the group (or without one), false when BODY ended the walk or
/// after STEP took the status of a read that failed.
template <class Body>
bool each_record(StepFrame& step, std::string_view name, Body body) {
  I4 s = 0;
  step.call("SFIR73");
  ifrecords::SFIR73(name, 0, s);
  if (s == ifrecords::kNoTable || s == ifrecords::kEndOfGroup) return true;
  if ((step.status = s) != 0) return false;
  for (;;) {
    I4 nwr = 0, maxw = 10000;
    step.call("GREC73");
    ifrecords::GREC73(name, nwr, kdrbuf(), maxw, s);
    if (s >= ifrecords::kEndOfFile && s <= ifrecords::kEndOfGroup) return true;
    if (s != 0 && s != ifrecords::kLastRecord && s != ifrecords::kMoreRecords) {
      step.status = s;
      return false;
    }
    if (!body(nwr)) return false;
  }
}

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

/// The first record of a result case met in a walk of the element nodal forces (RVELNFOR): its element
/// (word 3), its words and its RDELNFOR reference (word 5).
struct ForceRecord {
  I4 element = 0, words = 0, descr = 0;
};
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

/// The first-level superelements into KDSUPL (one with reference 1 when the file has no hierarchy).
I4 first_level(const char* option) {
  I4 first = 0, s = 0, n = 0;
  ifrecords::CSEL73(first, s);
  SuperelementList& list = kdsupl();
  // The FORCES task lists at most 5000 first-level superelements.
  iftoolkit::VIFGLS(1, option, 5000, list, n, s);
  if (n == 0) {
    n = 1;
    list[0] = 1;
  }
  return n;
}

void print(I4 unit, const std::string& line) { platform::recio::write_line(unit, line); }

/// The result case of load case LC in the instance of index INDEX (0 counts as 1) whose element forces hold
/// NRC result cases: all instances of a type share the load cases, instance k taking (k - 1) x NRC + case.
/// 0 when LC is not one of that instance's.
I4 result_case_of(I4 lc, I4 index, I4 nrc) {
  const std::int64_t ires = std::int64_t{lc} - (std::int64_t{std::max(index, 1)} - 1) * nrc;
  return ires >= 1 && ires <= nrc ? static_cast<I4>(ires) : 0;
}

/// Digit K (from 1, the leftmost) of the NDOF-digit code CODE.
I4 digit_of(std::int64_t code, I4 ndof, I4 k) {
  std::int64_t p10 = 1;
  for (I4 q = 0; q < ndof - k; ++q) p10 *= 10;
  return static_cast<I4>((code / p10) % 10);
}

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
    auto no_result_case = [&](I4 lc) {
      return stop_with_error(step, {"ERROR: No result case in the analysed results for a load case of BNDISPL",
                                    "Load Case No.: $$$$$$$$"}, {lc});
    };
    if (!analysed(ranges[0])) return no_result_case(ranges[0]);
    std::unordered_set<std::int64_t> seen;  // load case and node of each record
    return each_prescribed_displacement(step, [&](I4 nwr) {
      const I4 lc = record_word_int_or_zero(b, 2), node = record_word_int_or_zero(b, 6);
      if (!analysed(lc)) return no_result_case(lc);
      std::array<float, 1000>& gn = kdhbuf();
      if (!is_node(step, node, gn))
        return step.status != 0 ? false
                                : stop_with_error(step, {"ERROR: Node of BNDISPL is not a node of the submodel",
                                                         "Node: $$$$$$$$", "Load Case No.: $$$$$$$$"}, {node, lc});
      // The load record made of it takes its words: the node's DOFs, real or complex values.
      const I4 cplx = record_word_int_or_zero(b, 4), ndof = record_word_int_or_zero(b, 7);
      const I4 node_dofs = record_word_int_or_zero(gn, 4);
      if (cplx != 0 && cplx != 1)
        return stop_with_error(step, {"ERROR: Complex flag of BNDISPL is not 0 or 1", "Node: $$$$$$$$",
                                      "Load Case No.: $$$$$$$$", "Complex flag: $$$$$$$$"}, {node, lc, cplx});
      if (ndof != node_dofs)
        return stop_with_error(step, {"ERROR: No. of DOFs of BNDISPL is not that of its node's GNODE", "Node: $$$$$$$$",
                                      "Load Case No.: $$$$$$$$", "No. of DOFs: $$$$$$$$, in GNODE: $$$$$$$$"},
                               {node, lc, ndof, node_dofs});
      if (words_held(nwr, 7 + std::int64_t{ndof} * (cplx + 1)) != 0)
        return stop_with_error(step, {"ERROR: BNDISPL ends before the values of its DOFs", "Node: $$$$$$$$",
                                      "Load Case No.: $$$$$$$$", "No. of DOFs: $$$$$$$$, Complex flag: $$$$$$$$, Words: $$$$$$$$"},
                               {node, lc, ndof, cplx, nwr});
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

/// The element force record (RVELNFOR) in hand, as a stop names it: the superelement whose results hold it,
/// its result case and the load case that is, its element (internal and external number).
struct ForceOf {
  I4 ref, ires, lc, iel, ext;
};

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

/// A load case of the superelement in hand: its number, its complex flag (that of its first BNDISPL; -1
/// until known) and, when the element forces of an instance of the type hold it, that instance's position in
/// KDSUPL and its first record of the load case.
struct LoadCase {
  std::int64_t lc = 0;
  I4 cplx = -1, position = 0, index = 0, ires = 0;  // the instance's position, index and result case
  ForceRecord first{};
};

/// The complex flag of load case C, which no BNDISPL gives, from the words of its first element force
/// record: the components of each of its element's nodes (superelement REF's GELMNT1), or pairs of them.
/// False after STEP was stopped naming a record that holds neither.
bool element_force_flag(StepFrame& step, I4 ref, LoadCase& c) {
  I4 ncomp = 0, nel = 0;
  std::array<I4, 6> code{};
  step.call("GRES73");
  if ((step.status = read_record("GELMNT1", std::array{c.first.element}, 3, kdhbuf(), nel)) != 0) return false;
  const I4 nodes = element_nodes(kdhbuf(), nel);
  const I4 instance = kdsupl()[static_cast<std::size_t>(c.position - 1)];
  const I4 lc = static_cast<I4>(std::min<std::int64_t>(c.lc, INT32_MAX));
  const ForceOf of{instance, c.ires, lc, c.first.element, held_word(kdhbuf(), nel, 2)};
  step.call("CSEL73");
  if ((step.status = select(instance)) != 0) return false;
  if (!force_components(step, c.first.descr, of, kdhbuf(), ncomp, code)) return false;
  step.call("CSEL73");
  if ((step.status = select(ref)) != 0) return false;
  c.cplx = std::int64_t{c.first.words} == 5 + 2 * std::int64_t{nodes} * ncomp ? 1 : 0;
  return force_words_fit(step, c.first.words, nodes, ncomp, c.cplx, c.lc, c.first.element);
}

/// Every load case of superelement SE (of the N listed) that its BNDISPL records or the element forces
/// (RVELNFOR) of an instance of its type hold, ascending, each with its complex flag; the instances' result
/// cases into force_cases. Instance k's result case r is load case (k - 1) x its largest result case + r.
/// Every element force record must be of one of ELEMENTS (ascending), SE's elements. Nothing is sized or
/// walked by a load case number, only by the records. SE is selected at the end. False after STEP was stopped.
bool superelement_load_cases(StepFrame& step, const Superelement& se, I4 n, const std::vector<I4>& elements,
                             std::vector<LoadCase>& out) {
  std::vector<std::vector<I4>>& force_cases = work_areas().force_cases;
  force_cases.assign(static_cast<std::size_t>(n), {});
  std::map<std::int64_t, LoadCase> cases;
  std::map<I4, ForceRecord> held;
  each_superelement(step, n, false, [&](const Superelement& other) {
    if (other.type != se.type) return true;
    if (!element_force_cases(step, other.ref, &elements, held)) return false;
    if (held.empty()) return true;
    const std::int64_t offset = (std::int64_t{std::max(other.index, 1)} - 1) * held.rbegin()->first;
    for (const auto& [ires, first] : held) {
      force_cases[static_cast<std::size_t>(other.position - 1)].push_back(ires);
      cases.try_emplace(offset + ires, LoadCase{offset + ires, -1, other.position, other.index, ires, first});
    }
    return true;
  });
  if (step.status != 0) return false;
  step.call("CSEL73");
  if ((step.status = select(se.ref)) != 0) return false;
  const std::array<float, 10000>& b = kdrbuf();
  if (!each_prescribed_displacement(step, [&](I4 nwr) {
        const std::int64_t lc = held_word(b, nwr, 2);
        LoadCase& c = cases.try_emplace(lc, LoadCase{lc, -1, 0, 0, 0, {}}).first->second;
        if (c.cplx < 0) c.cplx = held_word(b, nwr, 4);
        return true;
      }))
    return false;
  out.clear();
  for (auto& entry : cases) {
    LoadCase& c = entry.second;
    if (c.cplx < 0 && !element_force_flag(step, se.ref, c)) return false;
    out.push_back(c);
  }
  step.call("CSEL73");
  return (step.status = select(se.ref)) == 0;
}

/// The pointer table of the coupling nodes' loads (BNLOAD) by load case and node, spanning the largest load
/// case of CASES, the largest coupling node of NODES and what the table held before. A load case that would
/// make it larger than a results file's largest table stops STEP naming the record that holds the load case.
bool load_table(StepFrame& step, const std::vector<LoadCase>& cases, const std::vector<I4>& nodes) {
  if (cases.empty()) return true;
  const LoadCase& last = cases.back();
  const I4 top = *std::max_element(nodes.begin(), nodes.end());
  if (last.lc * top > kLargestTable) {
    const I4 lc = static_cast<I4>(std::min<std::int64_t>(last.lc, INT32_MAX));
    if (last.position == 0)
      return stop_with_error(step, {"ERROR: Load case of BNDISPL beyond the table of the reaction loads",
                                    "Load Case No.: $$$$$$$$$$$, Largest coupling node: $$$$$$$$$$$"}, {lc, top});
    return stop_with_error(step, {"ERROR: Load case of RVELNFOR beyond the table of the reaction loads",
                                  "Superelement: $$$$$$$$, Index: $$$$$$$$$$$",
                                  "Result Case No.: $$$$$$$$, Int. Elem.: $$$$$$$$",
                                  "Load Case No.: $$$$$$$$$$$, Largest coupling node: $$$$$$$$$$$"},
                           {kdsupl()[static_cast<std::size_t>(last.position - 1)], last.index, last.ires,
                            last.first.element, lc, top});
  }
  I4 count = 0, nref = 0, s = 0;
  std::array<I4, 3> ranges{};
  ifrecords::GNRC73("BNLOAD", count, ranges, nref, s);
  const std::array<I4, 3> dims{std::max(static_cast<I4>(last.lc), ranges[0]), std::max(top, ranges[1]), 0};
  step.call("PTAB73");
  ifrecords::PTAB73("BNLOAD", dims, 52, s);
  if (s != 0 && s != ifrecords::kTableExists && s != ifrecords::kReductionIgnored) {
    step.status = s;
    return false;
  }
  return true;
}

/// Completes the loads of coupling NODE of superelement REF (selected), whose BNDISPL records KDDDIS turned
/// into loads (their load cases in load_cases): a zero load of each other load case of CASES, of the case's
/// complex flag and the node's DOFs, to take its elements' forces; load_cases then holds every one of CASES.
/// False after STEP was stopped.
bool loads_of_every_case(StepFrame& step, I4 ref, I4 node, const std::vector<LoadCase>& cases) {
  std::vector<std::array<I4, 2>>& mine = work_areas().load_cases;
  std::map<I4, I4> prescribed;  // load case: the complex flag of the node's own load
  for (const auto& [lc, cplx] : mine) prescribed.try_emplace(lc, cplx);
  std::vector<std::array<I4, 2>> all;
  I4 ndof = 0;
  std::array<I4, 6> position{};
  std::vector<float> rec;
  for (const LoadCase& c : cases) {
    const I4 lc = static_cast<I4>(c.lc);
    if (const auto it = prescribed.find(lc); it != prescribed.end()) {
      all.push_back({lc, it->second});
      continue;
    }
    // The node's DOFs size the record: each must be one of its own.
    if (ndof == 0 && !node_positions(step, node, ndof, position)) return false;
    rec.assign(static_cast<std::size_t>(7 + ndof * (c.cplx + 1)), 0.0f);
    rec[0] = float(rec.size());
    rec[1] = float(lc);
    rec[3] = float(c.cplx);
    rec[5] = float(node);
    rec[6] = float(ndof);
    I4 maxw = static_cast<I4>(rec.size()), s = 0;
    step.call("PRES73");
    ifrecords::PRES73("BNLOAD", maxw, rec, maxw, s);
    if (s < 0) {
      step.status = s;
      return false;
    }
    all.push_back({lc, c.cplx});
  }
  mine = std::move(all);
  if (rec.empty()) return true;
  // The data set written closes, as KDDDIS closes it, so that the loads can be read back.
  step.call("PSEL73");
  ifrecords::PSEL73(ref, step.status);
  if (step.status == ifrecords::kSetReplaced) step.status = 0;
  return step.status == 0;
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
    check_prescribed_displacements(step);
    if (step.status != 0) return;
    check_node_coordinates(step);
    if (step.status != 0) return;
    step.call("VIFGLS");
    I4 first = 0;
    ifrecords::CSEL73(first, step.status);
    SuperelementList& list = kdsupl();
    I4 n = 0;
    iftoolkit::VIFGLS(1, "ALL", 10000, list, n, step.status);
    if (step.status == 1) step.status = 0;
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
    for (I4 i = 0; i < n; ++i) {
      I4 ref = list[static_cast<std::size_t>(i)];
      step.call("CSEL73");
      ifrecords::CSEL73(ref, step.status);
      if (step.status != 0) return;
      step.call("MRES73");
      if (i == 0) {
        // The hierarchy groups come once, with the first data set: the later steps walk the hierarchy.
        ifrecords::MRES73(12, step.status);
        if (step.status < 0) return;
      }
      ifrecords::MRES73(11, step.status);
      if (step.status < 0) return;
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
  }, IERR);
}

void KDDDIS(I4 NODE, I4 ISUP, I4& IERR) {
  StepFrame step("KDDDIS", "BNDISPL-del./BNLOAD-init.", "SFIR73");
  work_areas().load_cases.clear();
  step.run([&] {
    ifrecords::SFIR73("BNDISPL", 0, step.status);
    if (step.status == ifrecords::kNoTable || step.status == ifrecords::kEndOfGroup) {
      step.status = 0;
      return;
    }
    if (step.status != 0) return;
    std::array<float, 10000>& b = kdrbuf();
    for (;;) {
      I4 nwr = 0, maxw = 10000, s = 0;
      step.call("GREC73");
      ifrecords::GREC73(std::string_view("BNDISPL"), nwr, b, maxw, s);
      if (s >= ifrecords::kEndOfFile && s <= ifrecords::kEndOfGroup) {
        step.call("PSEL73");
        ifrecords::PSEL73(ISUP, step.status);
        if (step.status == ifrecords::kSetReplaced) step.status = 0;
        return;
      }
      if (s != 0 && s != ifrecords::kLastRecord && s != ifrecords::kMoreRecords) {
        step.status = s;
        return;
      }
      if ((step.status = words_held(nwr, 6)) != 0) return;
      if (record_word_int_or_zero(b, 6) != NODE) continue;
      const I4 lc = record_word_int_or_zero(b, 2);
      work_areas().load_cases.push_back({lc, record_word_int_or_zero(b, 4)});
      b[2] = 0.0f;
      for (I4 k = 8; k <= nwr; ++k) b[static_cast<std::size_t>(k - 1)] = 0.0f;
      I4 pmaxw = nwr;
      step.call("PRES73");
      ifrecords::PRES73("BNLOAD", nwr, std::span<const float>(b).first(static_cast<std::size_t>(std::max(nwr, 0))), pmaxw, s);
      if (s < 0) {
        step.status = s;
        return;
      }
      const std::array<I4, 3> ref{lc, NODE, 0};
      I4 gone = 0;
      step.call("DREC73");
      ifrecords::DREC73("BNDISPL", gone, ref, 2, s);
      if (s < 0) {
        step.status = s;
        return;
      }
    }
  }, IERR);
}

void KDELRF(I4 IEL, I4 NODE, I4 NPOS, I4 NLC, I4 ITYPE, I4 ISUP, I4 NSUP, I4& IERR) {
  StepFrame step("KDELRF", "element node-force contr.", "CSEL73");
  auto run = [&]() {
    std::vector<float> force(10000), descr(100), trans(10000);
    std::array<float, 10000>& b = kdrbuf();
    // The element's nodes: its forces hold each node's components, one run after another.
    step.call("CSEL73");
    if ((step.status = select(ISUP)) != 0) return;
    step.call("GRES73");
    I4 nel = 0;
    if ((step.status = read_record("GELMNT1", std::array{IEL}, 3, force, nel)) != 0) return;
    const I4 nodes = element_nodes(force, nel), external = held_word(force, nel, 2);
    each_superelement(step, NSUP, false, [&](const Superelement& se) {
      if (se.type != ITYPE) return true;
      I4 s = 0;
      // This instance's result cases, as KDBCBF found them: it gives the load cases they make.
      const std::vector<std::vector<I4>>& held = work_areas().force_cases;
      if (se.position > static_cast<I4>(held.size())) return true;
      const std::vector<I4>& ours = held[static_cast<std::size_t>(se.position - 1)];
      if (ours.empty()) return true;
      const std::vector<std::array<I4, 2>>& cases = work_areas().load_cases;
      for (I4 L = 0; L < NLC && L < static_cast<I4>(cases.size()); ++L) {
        const I4 llc = cases[static_cast<std::size_t>(L)][0], cplx = cases[static_cast<std::size_t>(L)][1];
        const I4 ires = result_case_of(llc, se.index, ours.back());
        if (ires == 0 || !std::binary_search(ours.begin(), ours.end(), ires)) continue;
        step.call("GRES73");
        I4 nforce = 0, nw = 0;
        step.status = read_record("RVELNFOR", std::array{ires, IEL}, 3, force, nforce);
        // The load case is one of the element forces: an element of the node without them would lose its share.
        if (step.status == ifrecords::kRecordEmpty || step.status == ifrecords::kOutsideTable)
          return stop_with_error(step, {"ERROR: Element without RVELNFOR in a load case of the element forces",
                                        "Load Case No.: $$$$$$$$, Int. Elem.: $$$$$$$$, Ext. Elem.: $$$$$$$$"},
                                 {llc, IEL, external});
        if (step.status != 0) return false;
        const I4 itrans = held_word(force, nforce, 4), idescr = held_word(force, nforce, 5);
        I4 ncomp = 0;
        std::array<I4, 6> code{};
        if (nforce < 5) return force_words_fit(step, nforce, nodes, ncomp, cplx, llc, IEL);
        const ForceOf of{se.ref, ires, llc, IEL, external};
        if (!force_components(step, idescr, of, descr, ncomp, code)) return false;
        // The record holds a run of PARTS x NCOMP words for each node of the element, no more, from word 6.
        if (!force_words_fit(step, nforce, nodes, ncomp, cplx, llc, IEL)) return false;
        const I4 parts = cplx == 1 ? 2 : 1;
        std::array<double, 6> re{}, im{};
        if (NPOS >= 1 && NPOS <= nodes) {
          const std::int64_t start = 6 + std::int64_t{NPOS - 1} * parts * ncomp;
          for (I4 k = 0; k < ncomp; ++k) {
            const auto d = static_cast<std::size_t>(code[static_cast<std::size_t>(k)] - 1);
            const auto at = static_cast<std::size_t>(start - 1 + parts * k);
            re[d] = force[at];
            if (parts == 2) im[d] = force[at + 1];
          }
        }
        if (itrans != 0) {
          if (!read_description(step, "RDTRANS", 4, itrans, of, trans, nw)) return false;
          // One 3 x 3 matrix for each node, or one for all: the last serves the nodes beyond it.
          const I4 m = held_word(trans, nw, 3), p = std::min(NPOS, m);
          if (nw < 3 || (m >= 1 && nw < 3 + 9 * std::int64_t{m}))
            return stop_with_error(step, {"ERROR: RDTRANS ends before its matrices",
                                          "Reference: $$$$$$$$, No. of matrices: $$$$$$$$, Words: $$$$$$$$"},
                                   {itrans, m, nw});
          if (m < 1)
            return stop_with_error(step, {"ERROR: RDTRANS holds no matrix", "Reference: $$$$$$$$, No. of matrices: $$$$$$$$"},
                                   {itrans, m});
          const std::size_t base = static_cast<std::size_t>(9 * p - 5 - 1);
          if (p >= 1) {
            auto turn = [&](std::array<double, 6>& v, int first) {
              double r[3] = {0, 0, 0};
              for (int i = 0; i < 3; ++i)
                for (int c = 0; c < 3; ++c) r[i] += double(trans[base + static_cast<std::size_t>(3 * c + i)]) * v[static_cast<std::size_t>(first + c)];
              for (int i = 0; i < 3; ++i) v[static_cast<std::size_t>(first + i)] = r[i];
            };
            turn(re, 0), turn(re, 3), turn(im, 0), turn(im, 3);
          }
        }
        step.call("CSEL73");
        if ((step.status = select(ISUP)) != 0) return false;
        I4 ndof = 0;
        std::array<I4, 6> position{};
        if (!node_positions(step, NODE, ndof, position)) return false;
        // A force on a DOF the node does not have would vanish from its reaction.
        std::array<bool, 6> placed{};
        for (I4 k = 1; k <= ndof; ++k) placed[static_cast<std::size_t>(position[static_cast<std::size_t>(k - 1)] - 1)] = true;
        for (std::size_t d = 0; d < 6; ++d)
          if (!placed[d] && (re[d] != 0 || im[d] != 0))
            return stop_with_error(step, {"ERROR: Element force on a DOF its node does not have",
                                          "Int. Node: $$$$$$$$, Ext. Node: $$$$$$$$, Int. Elem.: $$$$$$$$",
                                          "Load Case No.: $$$$$$$$, DOF: $$$$$$$$"},
                                   {NODE, record_word_int_or_zero(kdhbuf(), 2), IEL, llc, static_cast<I4>(d + 1)});
        I4 s2 = read_record("BNLOAD", std::array{llc, NODE}, 4, b, nw);
        if (s2 != 0 && s2 != ifrecords::kLastRecord) {
          step.status = s2;
          return false;
        }
        if (record_word_int_or_zero(b, 4) != cplx) {
          step.call("      ");
          step.status = -1000;
          return false;
        }
        // The load values the forces are added to: NDOF real parts from word 8, then as many imaginary parts.
        if ((step.status = words_held(nw, 7 + ndof * (cplx == 1 ? 2 : 1))) != 0) return false;
        for (I4 k = 1; k <= ndof; ++k) {
          const I4 d = position[static_cast<std::size_t>(k - 1)];
          b[static_cast<std::size_t>(6 + k)] += float(re[static_cast<std::size_t>(d - 1)]);
          if (cplx == 1) b[static_cast<std::size_t>(6 + ndof + k)] += float(im[static_cast<std::size_t>(d - 1)]);
        }
        const std::array<I4, 3> lref{llc, NODE, 0};
        step.call("PREM73");
        ifrecords::PREM73("BNLOAD", nw, lref, 2, 1, std::span<const float>(b).first(static_cast<std::size_t>(std::max(nw, 0))), nw, s);
        if (s < 0) {
          step.status = s;
          return false;
        }
        select(se.ref);
      }
      return true;
    });
  };
  run();
  select(ISUP);
  step.report(IERR);
}

void KDBCBF(I4& NCOUPL, I4& IERR) {
  StepFrame step("KDBCBF", "BC-removal/RF-creation", "VIFGLS");
  I4 inunit = 0, prunit = 6;
  NCOUPL = 0;
  runenv::IOUNIT(2, inunit, prunit);
  const std::string b7(7, ' ');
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
      // The coupling nodes first: the walk of BNBCD must not meet its own deletions.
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
      I4 count = 0, nel = 0;
      ifrecords::GNRC73("GELMNT1", nel, ranges, nref, s);
      const I4 elements = s == 0 ? ranges[0] : 0;
      std::vector<I4> numbers;  // the elements that have a GELMNT1, ascending
      // Each node of each element must be a node here: a coupling node would lose that element's share.
      for (I4 e = 1; e <= elements; ++e) {
        I4 nwr = 0;
        step.call("GRES73");
        s = read_record("GELMNT1", std::array{e}, 3, el, nwr);
        if (s > 0) continue;  // no element of that number
        if ((step.status = s) != 0) return false;
        numbers.push_back(e);
        for (I4 k = 1, nn = element_nodes(el, nwr); k <= nn; ++k) {
          const I4 node = element_node(el, nwr, k);
          if (is_node(step, node, kdhbuf())) continue;
          if (step.status != 0) return false;
          return stop_with_error(step, {"ERROR: Node of GELMNT1 is not a node of the submodel",
                                        "Int. Elem.: $$$$$$$$, Ext. Elem.: $$$$$$$$",
                                        "Element node: $$$$$$$$, Node: $$$$$$$$"},
                                 {e, record_word_int_or_zero(el, 2), k, node});
        }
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
      if (!nodes.empty() && !load_table(step, cases, nodes)) return false;
      for (const I4 node : nodes) {
        step.call("KDDDIS");
        KDDDIS(node, ref, step.status);
        if (step.status != 0) return false;
        select(ref);
        if (!loads_of_every_case(step, ref, node, cases)) return false;
        std::array<float, 1000>& gn = kdhbuf();
        step.call("GRES73");
        if ((step.status = read_one("GNODE", node, 2, gn)) != 0) return false;
        const I4 ext = record_word_int_or_zero(gn, 2);
        for (I4 e = 1; e <= elements; ++e) {
          I4 nwr = 0;
          step.call("GRES73");
          s = read_record("GELMNT1", std::array{e}, 3, el, nwr);
          if (s > 0) continue;  // no element of that number
          if (s < 0) {
            step.status = s;
            return false;
          }
          // The element's force at the node: at each of its places, where a collapsed element has it twice.
          bool connected = false;
          for (I4 k = 1, nn = element_nodes(el, nwr); k <= nn; ++k) {
            if (element_node(el, nwr, k) != node) continue;
            step.call("KDELRF");
            KDELRF(e, node, k, static_cast<I4>(work_areas().load_cases.size()), type, ref, n, step.status);
            if (step.status != 0) return false;
            connected = true;
          }
          if (connected)
            print(prunit, ed::fmt_i(node, 15) + ed::fmt_i(ext, 15) + ed::fmt_i(e, 15) + ed::fmt_i(record_word_int_or_zero(el, 2), 15));
        }
        const std::array<I4, 3> nref3{node, 0, 0};
        I4 gone = 0;
        step.call("DREC73");
        ifrecords::DREC73("BNBCD", gone, nref3, 1, step.status);
        if (step.status < 0) return false;
        step.status = 0;
        ++count;
      }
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
      const I4 placed = read_one("RSUPTRAN", 1, 18, b);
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
        if (s != 0) {
          step.call("MTXINV");
          step.status = s;
          return false;
        }
      }
      // Every node takes part in the search with its coordinates (KDCSIN checked that each has a GCOORD), and
      // only nodes: a point must not go to the coordinates of no node.
      std::vector<I4> nodes;
      if (!sorted_numbers(step, "GNODE", 3, nodes)) return false;
      return each_record(step, "GCOORD", [&](I4 nwr) {
        if ((step.status = words_held(nwr, 5)) != 0) return false;
        const I4 node = record_word_int_or_zero(b, 2);
        if (!std::binary_search(nodes.begin(), nodes.end(), node))
          return stop_with_error(step, {"ERROR: Node of GCOORD is not a node of the submodel", "Node: $$$$$$$$"}, {node});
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
        I4 maxw = static_cast<I4>(rec.size());
        step.call("PRES73");
        ifrecords::PRES73("BNBCD", maxw, rec, maxw, step.status);
        if (step.status == ifrecords::kAlreadyEstablished || step.status == ifrecords::kOutsideTable) step.status = 0;
        if (step.status != 0) return;
        std::string row = ed::fmt_i(node, 14) + ed::fmt_i(ext, 14) + ed::fmt_e(distance[static_cast<std::size_t>(k)], 17, 4) +
                          ed::fmt_i(ndof, 9);
        for (std::size_t q = 0; q < codes.size() && q < 6; ++q) row += ed::fmt_i(codes[q], q == 0 ? 9 : 2);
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
        step.call("VIFMOV");
        iftoolkit::VIFMOV(1, classes, 3, "        ", 1, 0, 1, step.status);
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

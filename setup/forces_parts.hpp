// setup/forces_parts.hpp: what the files of the FORCES task share (internal to setup/): the task's state
// (its instances and reaction loads) and the routines KDBCBF calls, the superelement and record walks, the
// readers of the analysed results with their checks (forces_checks.cpp), and the load cases of a superelement
// (forces_load_cases.cpp), used by the task's routines (forces.cpp).
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/record_words.hpp"
#include "platform/recio.hpp"
#include "setup/status_report.hpp"
#include "setup/steps.hpp"

namespace setup::forces {

using I4 = std::int32_t;
using iftoolkit::record_word_int_or_zero;

// ---- the task's state (forces.cpp) --------------------------------------------------------------------

/// An instance of the superelement type the task handles whose element nodal forces (RVELNFOR) hold result
/// cases: its place in KDSUPL (from 1), reference, index and those result cases, ascending.
struct ForceInstance {
  I4 position = 0, ref = 0, index = 0;
  std::vector<I4> cases;
};

/// A coupling node's GNODE as the task reads it: its external number and number of DOFs (words 2 and 4, read
/// for every coupling node), and the DOF position (1 to 6) of each DOF, looked up where forces or a zero load
/// need them (NDOF 0 until then).
struct NodeDofs {
  I4 external = 0, declared = 0;
  I4 ndof = 0;
  std::array<I4, 6> position{};
};

/// An element that has coupling nodes: its internal and external number, its number of nodes
/// (element_nodes), and where its places that hold a coupling node stand in ReactionLoads::places (COUNT of
/// them from FIRST, in the element's order).
struct ElementOfNodes {
  I4 element = 0, external = 0, nodes = 0;
  std::size_t first = 0, count = 0;
};

/// The reaction loads of one superelement the task handles (index 1): the load record (BNLOAD) of each
/// coupling node in each load case, made by KDDDIS and KDBCBF, summed by KDELRF and written by KDNFEM with
/// the superelement's new file. Held by places, not by numbers: the node's place among the coupling nodes and
/// the case's among the load cases, so that their size follows the records written.
struct ReactionLoads {
  I4 ref = 0;                                 // the superelement (its KDSUPL entry)
  std::vector<I4> nodes;                      // its coupling nodes, ascending
  std::vector<std::array<I4, 2>> cases;       // its load cases (number, complex flag), ascending
  std::vector<std::vector<float>> loads;      // by node place x number of cases + case place; empty: none
  std::vector<NodeDofs> dofs;                 // by node place, each looked up once
  std::vector<ElementOfNodes> elements;       // the coupling nodes' elements, ascending (KDBCBF to KDELRF)
  std::vector<std::array<I4, 2>> places;      // theirs: (the node's place, the place in the element from 1)
  /// The load record of the node and the case at places P and C (from 0).
  std::vector<float>& load(std::size_t p, std::size_t c) { return loads[p * cases.size() + c]; }
  /// The load record of NODE in load case LC (empty when not made yet); null when either is not one of these.
  std::vector<float>* find(I4 node, I4 lc) {
    const auto n = std::lower_bound(nodes.begin(), nodes.end(), node);
    const auto c = std::lower_bound(cases.begin(), cases.end(), std::array<I4, 2>{lc, INT32_MIN});
    if (n == nodes.end() || *n != node || c == cases.end() || (*c)[0] != lc) return nullptr;
    return &load(static_cast<std::size_t>(n - nodes.begin()), static_cast<std::size_t>(c - cases.begin()));
  }
};

/// The FORCES task's state. Rule: KDBCBF starts it afresh; the instances are those of the superelement in
/// hand (KDBCBF fills them, KDELRF reads them); the reaction loads, one entry per superelement handled in the
/// order handled, live on for KDNFEM.
struct ForcesState {
  std::vector<ForceInstance> instances;
  std::vector<ReactionLoads> reactions;
  std::vector<float> trans;  // the RDTRANS read of KDELRF, 10000 words once made
};
ForcesState& forces_state();

/// Turns the BNDISPL records of the coupling nodes of superelement ISUP's reaction loads (ISUP selected)
/// into their zeroed loads, held there, and deletes them: load case by load case, the nodes of each in
/// ascending order, as the file holds them. IERR 0, -1 after a message, or a read's status.
void KDDDIS(I4 ISUP, I4& IERR);
/// Adds the nodal forces of instance INST (from 1, of forces_state's instances) at the coupling nodes of
/// superelement ISUP to their loads held there: the instance's data set selected once, its element forces
/// read load case by load case, the elements of each in ascending order, each record once for all its
/// element's coupling nodes. The nodes' DOFs are looked up first (once per node in the task; ISUP selected on
/// entry and again on return). IERR 0, -1 after a message, or a read's status.
void KDELRF(I4 INST, I4 ISUP, I4& IERR);

/// Selects superelement REF (reference 1 as the first data set). The status.
inline I4 select(I4 ref) { return ifrecords::select_result_set(ref == 1 ? 0 : ref); }

/// Reads the one-reference record NAME(REF) into BUF, holding words 1 to LAST; the read status.
inline I4 read_one(std::string_view name, I4 ref, I4 last, std::span<float> buf) {
  I4 nwr = 0;
  return read_record(name, std::array{ref}, last, buf, nwr);
}

/// Word K (1-based) of a record of NWR words in BUF as an integer; 0 beyond the record's end, where BUF still
/// holds what an earlier record left.
inline I4 held_word(std::span<const float> buf, I4 nwr, I4 k) {
  return k <= std::min(nwr, static_cast<I4>(buf.size())) ? record_word_int_or_zero(buf, k) : 0;
}

inline void print(I4 unit, const std::string& line) { platform::recio::write_line(unit, line); }

/// The first-level superelements into KDSUPL (one with reference 1 when the file has no hierarchy); their
/// number. KDCSIN stopped on more than KDSUPL holds.
I4 first_level(const char* option);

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

/// The result case of load case LC in the instance of index INDEX (0 counts as 1) whose element forces hold
/// NRC result cases: all instances of a type share the load cases, instance k taking (k - 1) x NRC + case.
/// 0 when LC is not one of that instance's.
inline I4 result_case_of(std::int64_t lc, I4 index, I4 nrc) {
  const std::int64_t ires = lc - (std::int64_t{std::max(index, 1)} - 1) * nrc;
  return ires >= 1 && ires <= nrc ? static_cast<I4>(ires) : 0;
}

/// Digit K (from 1, the leftmost) of the NDOF-digit code CODE.
inline I4 digit_of(std::int64_t code, I4 ndof, I4 k) {
  std::int64_t p10 = 1;
  for (I4 q = 0; q < ndof - k; ++q) p10 *= 10;
  return static_cast<I4>((code / p10) % 10);
}

// ---- the analysed results and their checks (forces_checks.cpp) ------------------------------------------

/// The first record of a result case met in a walk of the element nodal forces (RVELNFOR): its element
/// (word 3), its words and its RDELNFOR reference (word 5).
struct ForceRecord {
  I4 element = 0, words = 0, descr = 0;
};
/// The result cases whose element nodal forces (RVELNFOR) the selected data set holds, each with its first
/// record met, ascending. Each record's element must be one of ELEMENTS (ascending; null: not checked), the
/// elements (GELMNT1) of the data set whose nodes take the forces. False after STEP was stopped.
bool element_force_cases(StepFrame& step, I4 ref, const std::vector<I4>* elements, std::map<I4, ForceRecord>& cases);

/// The number of nodes of the element whose GELMNT1 record of NWR words is in EL: its type's (word 4), or
/// for a type of variable or unknown count the words from 6 to the last that is not 0; more when the record
/// lists more. Its nodes are element_node 1 to that number.
I4 element_nodes(std::span<const float> el, I4 nwr);
/// Node K (from 1) of the element whose GELMNT1 record of NWR words is in EL: word 5 + K, 0 beyond the record.
I4 element_node(std::span<const float> el, I4 nwr, I4 k);
/// Whether NODE is a node of the selected data set, its GNODE record (to its number of DOFs, word 4) read
/// into BUF; a read that failed otherwise than for a node without a record leaves its status in STEP.
bool is_node(StepFrame& step, I4 node, std::span<float> buf);

/// Stops STEP naming load case LC of a BNDISPL for which no instance holds element forces: false.
bool no_result_case(StepFrame& step, I4 lc);
/// Whether the BNDISPL record of NWR words in B has a complex flag (word 4) of 0 or 1; otherwise STEP is
/// stopped naming it.
bool complex_flag_holds(StepFrame& step, std::span<const float> b, I4 nwr);
/// Whether the BNDISPL record of NWR words in B (words 1 to 7 held) can be made its node's load: a complex
/// flag 0 or 1, the number of DOFs NODE_DOFS of its node's GNODE (word 4), and the values of these DOFs;
/// otherwise STEP is stopped naming it.
bool prescribed_values_fit(StepFrame& step, std::span<const float> b, I4 nwr, I4 node_dofs);
/// The analysed results the task makes reactions of, checked on the selected results file before anything is
/// copied or sized (forces_checks.cpp has the rules). STEP: 0, or -1 after a message naming the record, or
/// the status of a read that failed.
void check_prescribed_displacements(StepFrame& step);
/// Every node of the superelements the task writes out (index 1) has its coordinates (GCOORD). STEP as above.
void check_node_coordinates(StepFrame& step);
/// The results file FILE holds a superelement type for its one superelement where it has no hierarchy
/// (HIERARCH): its IDENT record's, which names the new file. Without one STEP stops naming the file.
bool identified(StepFrame& step, std::string_view file);
/// The word K of each record of group NAME of the selected data set, ascending: the numbers of its nodes
/// (GNODE word 3, GCOORD word 2), found by one walk and sized by the records alone. False after STEP took the
/// status of a read that failed.
bool sorted_numbers(StepFrame& step, std::string_view name, I4 k, std::vector<I4>& numbers);

/// The element force record (RVELNFOR) in hand, as a stop names it: the superelement whose results hold it,
/// its result case and the load case that is, its element (internal and external number).
struct ForceOf {
  I4 ref, ires, lc, iel, ext;
};
/// Reads the description NAME(REF) that the element force record OF names in its word WORD into BUF (NW
/// words, at least 2): one the results do not hold stops STEP naming both records. False after STEP was
/// stopped, or took the status of a read that failed.
bool read_description(StepFrame& step, std::string_view name, I4 word, I4 ref, const ForceOf& of,
                      std::span<float> buf, I4& nw);
/// The components of the element force description RDELNFOR(DESCR) of the selected data set, which the force
/// record OF names, read into BUF: NCOMP of them, 1 to 6, component k the DOF CODE(k), each a DOF 1 to 6 of
/// its own. False after STEP was stopped.
bool force_components(StepFrame& step, I4 descr, const ForceOf& of, std::span<float> buf, I4& ncomp,
                      std::array<I4, 6>& code);
/// Whether the element force record (RVELNFOR) of load case LC and element IEL, of NFORCE words, holds after
/// its five leading words the NCOMP components (pairs for the complex flag CPLX 1) of each of the element's
/// NODES nodes, no more and no less; otherwise STEP is stopped naming it.
bool force_words_fit(StepFrame& step, I4 nforce, I4 nodes, I4 ncomp, I4 cplx, std::int64_t lc, I4 iel);
/// The DOF positions of NODE's NDOF degrees of freedom from its GNODE record in the selected data set, read
/// into KDHBUF. False after STEP was stopped: with a message naming the node when its DOF code does not give
/// each DOF a position from 1 to 6 of its own, or with the status of a read that failed.
bool node_positions(StepFrame& step, I4 node, I4& ndof, std::array<I4, 6>& position);

// ---- the load cases of a superelement (forces_load_cases.cpp) --------------------------------------------

/// A load case of the superelement in hand: its number, its complex flag (that of its first BNDISPL; -1
/// until known) and, when the element forces of an instance of the type hold it, that instance's position in
/// KDSUPL and its first record of the load case.
struct LoadCase {
  std::int64_t lc = 0;
  I4 cplx = -1, position = 0, index = 0, ires = 0;  // the instance's position, index and result case
  ForceRecord first{};
};
/// Every load case of superelement SE (of the N listed) that its BNDISPL records or the element forces
/// (RVELNFOR) of an instance of its type hold, ascending, each with its complex flag; the instances of the type
/// that hold element forces into forces_state().instances. Every element force record must be of one of ELEMENTS
/// (ascending), SE's elements. SE is selected at the end. False after STEP was stopped.
bool superelement_load_cases(StepFrame& step, const Superelement& se, I4 n, const std::vector<I4>& elements,
                             std::vector<LoadCase>& out);
/// New reaction loads of superelement REF (in forces_state().reactions) for its coupling NODES (ascending)
/// in its load CASES, none made yet.
ReactionLoads& reaction_loads(I4 ref, const std::vector<I4>& nodes, const std::vector<LoadCase>& cases);
/// The reaction loads of superelement REF; null when the task made none.
ReactionLoads* reactions_of(I4 ref);
/// Completes the loads of the coupling node at place P of LOADS (its superelement selected), whose BNDISPL
/// records KDDDIS turned into loads: a zero load of each other load case, of the case's complex flag and the
/// node's DOFs, to take its elements' forces. False after STEP was stopped.
bool loads_of_every_case(StepFrame& step, std::size_t p, ReactionLoads& loads);
/// The DOFs of NODE (node_positions) into DOFS unless known. False after STEP was stopped.
bool dofs_of(StepFrame& step, I4 node, NodeDofs& dofs);

}  // namespace setup::forces

// setup/forces_load_cases.cpp: the load cases of a superelement of the FORCES task: every load case its
// prescribed displacements (BNDISPL) or the element forces (RVELNFOR) of an instance of its type hold, each
// with its complex flag and the instance whose forces make it; the coupling nodes' loads of each.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "ifrecords/ifrecords.hpp"
#include "setup/forces_parts.hpp"
#include "setup/status_report.hpp"
#include "setup/steps.hpp"

namespace setup::forces {

namespace {

/// The largest pointer table of a results file, in entries: a table by load case and node must fit in it.
constexpr std::int64_t kLargestTable = 2147300000;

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

}  // namespace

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
  // KDCSIN checked that each of them holds word 7.
  if (!each_record(step, "BNDISPL", [&](I4 nwr) {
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
    // Each load case of BNDISPL is one of the element forces' (KDCSIN checked it): the record names the forces.
    const I4 lc = static_cast<I4>(std::min<std::int64_t>(last.lc, INT32_MAX));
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

}  // namespace setup::forces

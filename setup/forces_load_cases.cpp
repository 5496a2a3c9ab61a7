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
/// (RVELNFOR) of an instance of its type hold, ascending, each with its complex flag; the instances that hold
/// element forces into force_instances. Instance k's result case r is load case (k - 1) x its largest result
/// case + r, at most kMostLoadCase (the numbers a record's words hold exactly): an instance beyond stops STEP
/// naming its HIERARCH. Every element force record must be of one of ELEMENTS (ascending), SE's elements.
/// Nothing is sized or walked by a load case number, only by the records. SE is selected at the end. False
/// after STEP was stopped.
bool superelement_load_cases(StepFrame& step, const Superelement& se, I4 n, const std::vector<I4>& elements,
                             std::vector<LoadCase>& out) {
  std::vector<ForceInstance>& instances = forces_state().instances;
  instances.clear();
  std::map<std::int64_t, LoadCase> cases;
  std::map<I4, ForceRecord> held;
  each_superelement(step, n, false, [&](const Superelement& other) {
    if (other.type != se.type) return true;
    if (!element_force_cases(step, other.ref, &elements, held)) return false;
    if (held.empty()) return true;
    const I4 largest = held.rbegin()->first;
    const std::int64_t offset = (std::int64_t{std::max(other.index, 1)} - 1) * largest;
    if (offset + largest > kMostLoadCase) {
      say_load_cases_beyond(other.ref, other.type, other.index, largest);
      step.call(" ");
      step.status = -1;
      return false;
    }
    ForceInstance instance{other.position, other.ref, other.index, {}};
    for (const auto& [ires, first] : held) {
      instance.cases.push_back(ires);
      cases.try_emplace(offset + ires, LoadCase{offset + ires, -1, other.position, other.index, ires, first});
    }
    instances.push_back(std::move(instance));
    return true;
  });
  if (step.status != 0) return false;
  step.call("CSEL73");
  if ((step.status = select(se.ref)) != 0) return false;
  const std::array<float, 10000>& b = kdrbuf();
  // Each is of a load case of the element forces (as KDCSIN checked on the analysed file): one that is not
  // would have no reaction.
  if (!each_record(step, "BNDISPL", [&](I4 nwr) {
        const auto c = cases.find(held_word(b, nwr, 2));
        if (c == cases.end()) return no_result_case(step, held_word(b, nwr, 2));
        if (c->second.cplx >= 0) return true;
        // The flag sizes the loads of the case.
        if (!complex_flag_holds(step, b, nwr)) return false;
        c->second.cplx = held_word(b, nwr, 4);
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

ReactionLoads& reaction_loads(I4 ref, const std::vector<I4>& nodes, const std::vector<LoadCase>& cases) {
  ReactionLoads& r = forces_state().reactions.emplace_back();
  r.ref = ref;
  r.nodes = nodes;
  for (const LoadCase& c : cases) r.cases.push_back({static_cast<I4>(c.lc), c.cplx});
  r.loads.assign(nodes.size() * cases.size(), {});
  r.dofs.assign(nodes.size(), {});
  return r;
}

ReactionLoads* reactions_of(I4 ref) {
  for (ReactionLoads& r : forces_state().reactions)
    if (r.ref == ref) return &r;
  return nullptr;
}

bool dofs_of(StepFrame& step, I4 node, NodeDofs& dofs) {
  if (dofs.ndof != 0) return true;
  NodeDofs found = dofs;
  if (!node_positions(step, node, found.ndof, found.position)) return false;
  found.external = record_word_int_or_zero(kdhbuf(), 2);
  dofs = found;
  return true;
}

bool loads_of_every_case(StepFrame& step, std::size_t p, ReactionLoads& loads) {
  for (std::size_t c = 0; c < loads.cases.size(); ++c) {
    std::vector<float>& rec = loads.load(p, c);
    if (!rec.empty()) continue;
    // The node's DOFs size the record: each must be one of its own.
    NodeDofs& dofs = loads.dofs[p];
    if (!dofs_of(step, loads.nodes[p], dofs)) return false;
    const auto [lc, cplx] = loads.cases[c];
    rec.assign(static_cast<std::size_t>(7 + dofs.ndof * (cplx + 1)), 0.0f);
    rec[0] = float(rec.size());
    rec[1] = float(lc);
    rec[3] = float(cplx);
    rec[5] = float(loads.nodes[p]);
    rec[6] = float(dofs.ndof);
  }
  return true;
}

}  // namespace setup::forces

// setup/forces.cpp: the FORCES task on a scratch copy of the analysed sub-model's results file (KDCSIN):
// the coupling nodes' prescribed displacements replaced by their reaction loads from the element nodal
// forces (KDBCBF, KDDDIS, KDELRF), new boundary conditions at the nodes nearest the listed points (KDNEBC),
// and one new FEM file per superelement type (KDNFEM). The analysed results' checks are in
// forces_checks.cpp, the load cases of a superelement in forces_load_cases.cpp.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
#include "setup/forces_parts.hpp"
#include "setup/run_parameters.hpp"
#include "setup/status_report.hpp"
#include "setup/steps.hpp"

namespace setup {

namespace forces {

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

}  // namespace forces

using namespace forces;

namespace {
namespace ed = platform::edit;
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
        // The load values the forces are added to: NDOF real parts from word 8, then as many imaginary parts (the
        // load was made of the node's BNDISPL or for the case, of its complex flag and the node's DOFs).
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

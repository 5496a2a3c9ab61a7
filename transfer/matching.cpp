// transfer/matching.cpp: the matching driver KDMTCH, node-to-node matching KDFNEL and node-in-element
// matching KDFELM / KDFELM_BINSRCH with the provisional best of the continued search (KDBEST's rule).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ds/ds.hpp"
#include "elemgeom/elemgeom.hpp"
#include "iftoolkit/matrix.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/message.hpp"
#include "runenv/store.hpp"
#include "setup/element_types.hpp"
#include "setup/status_report.hpp"
#include "setup/steps.hpp"
#include "transfer/element_data.hpp"
#include "transfer/global_elements.hpp"
#include "transfer/search_state.hpp"
#include "transfer/transfer.hpp"

namespace transfer {

namespace {

constexpr double kNewtonEps = 1e-8;

using detail::BoxGrid;
using detail::KnownBox;
using detail::NodeIndex;
using detail::WalkIndex;

/// KDDMAT's matrix of an 8-node solid; a success is kept for the rest of the matching, so that an element
/// matched by many nodes reads its material once.
void solid_elasticity(std::array<double, 36>& DMAT, I4 IHREF, I4 IELX, I4 IEL, I4 IELTYP, I4& IERR) {
  detail::SearchState& state = detail::search_state();
  const std::uint64_t key = detail::pair_key(IHREF, IEL);
  if (const auto hit = state.solid_elasticity.find(key); hit != state.solid_elasticity.end()) {
    DMAT = hit->second;
    IERR = 0;
    return;
  }
  KDDMAT(DMAT, IHREF, IELX, IEL, IELTYP, IERR);
  if (IERR == 0) state.solid_elasticity.emplace(key, DMAT);
}

/// One node-in-element search: the candidates come from the ELE walk or the node's bin.
struct ElementSearch {
  ElementSearch(const Settings& settings, std::span<float> xyz, Match& m, const char* name, bool bins)
      : S(settings), TOL(settings.TOL), XYZ(xyz), M(m), routine(name), binned(bins) {}
  const Settings& S;
  float TOL;
  std::span<float> XYZ;
  Match& M;
  const char* routine;
  bool binned;
  detail::Placement place;
  detail::AreaMemo memo;
  std::string_view callee = "      ";
  I4 status = 0, ICAND = 0, IW = 6;
  double DMIN = 1e30;
  bool have_best = false;
  Match best;

  using Prepared = detail::Prepared;
  enum class Phase { kFailed, kDropped, kReady };

  /// The one Prepared a candidate is prepared in, as value-initialised (the last preparation cleared).
  static Prepared& scratch() {
    Prepared& E = detail::search_state().scratch;
    E.clear();
    return E;
  }

  /// The candidate's element: records, class, nodes, class data and its pre-check box. kFailed with
  /// STATUS set (the search ends), kDropped when no node can match it.
  Phase prepare(I4 IHREF, I4 IELX, I4 IEL, Prepared& E) {
    static constexpr std::string_view kBinned[] = {"ERROR: Could not find element definition",
                                                   "       Superelem. File Refernce (IHREF): $$$$$$",
                                                   "       Internal Element no. : $$$$$$"};
    static constexpr std::string_view kWalked[] = {"ERROR: Could not find element definition",
                                                   "       Superelem. File Refernce (IHREF): $$$$$$",
                                                   "       Ext.Element: $$$$$$, Internal Element no.: $$$$$$"};
    const detail::PrepareTexts texts = binned ? detail::PrepareTexts{routine, kBinned, false, "RN", true}
                                              : detail::PrepareTexts{routine, kWalked, true, "RN", false};
    detail::ElementData& D = E.D;
    if ((status = detail::prepare_element(S, IHREF, IELX, IEL, texts, place, memo, callee, D, E.S)) != 0) return Phase::kFailed;
    if (!E.S.any()) return Phase::kDropped;
    const auto nn = static_cast<std::size_t>(D.NN);
    if (E.S.beam && D.IELTYP == 15 && D.NN >= 2) {
      // The third point: node 1 moved by the beam's length along node 1's unit vector.
      const double L = std::sqrt((D.xt[0] - D.xt[1]) * (D.xt[0] - D.xt[1]) + (D.yt[0] - D.yt[1]) * (D.yt[0] - D.yt[1]) +
                                 (D.zt[0] - D.zt[1]) * (D.zt[0] - D.zt[1]));
      D.xl[nn] = D.xl[0] + L * D.unit_local[0], D.yl[nn] = D.yl[0] + L * D.unit_local[1], D.zl[nn] = D.zl[0] + L * D.unit_local[2];
      D.xt[nn] = D.xt[0] + L * D.unit_top[0], D.yt[nn] = D.yt[0] + L * D.unit_top[1], D.zt[nn] = D.zt[0] + L * D.unit_top[2];
    }
    // The pre-check box on the top-level nodes, widened by the thickness or radius.
    detail::element_box(D, E.S, 1.0f, E.lo, E.hi);
    float size2 = 0;
    for (int c = 0; c < 3; ++c) size2 += (E.hi[c] - E.lo[c]) * (E.hi[c] - E.lo[c]);
    E.size = std::sqrt(size2);
    return nn > 0 && E.size > 0.0f ? Phase::kReady : Phase::kDropped;
  }

  /// The slot of a ready solid as its preparation left it, when one of the last prepared holds it, with the
  /// placement selected as the preparation selects it: kReady (SLOT set), kFailed (STATUS set), or kDropped
  /// when the element is to be prepared.
  Phase take_prepared(I4 IHREF, I4 IEL, const KnownBox* known, const detail::PreparedSolids::Slot*& slot) {
    if (known == nullptr || known->state != KnownBox::kReady) return Phase::kDropped;
    slot = detail::search_state().prepared_solids.find(known->slot, detail::pair_key(IHREF, IEL));
    if (slot == nullptr) return Phase::kDropped;
    if ((status = place.select(IHREF, callee)) != 0) return Phase::kFailed;
    callee = "GRES73";
    return Phase::kReady;
  }

  /// Whether P lies in the prepared box LO..HI grown by half its extent and the tolerance.
  bool in_box(const float* lo, const float* hi, const float* P) const {
    float glo[3], ghi[3];
    detail::grow_box(lo, hi, 0.5f, TOL, glo, ghi);
    for (int c = 0; c < 3; ++c)
      if (!(glo[c] <= P[c] && P[c] <= ghi[c])) return false;
    return true;
  }

  /// The line after the element library's report of a solid it could not locate the node in (its number
  /// there the internal one): the element's external number and its global superelement.
  void name_reported_solid(I4 IHREF, I4 IELX) const {
    namespace ed = platform::edit;
    const std::array<I4, 2> ti = setup::global_type_index(IHREF);
    platform::recio::write_line(IW, "    SOLID: EXTERNAL ELEMENT NO." + ed::fmt_i(IELX, 9) + " OF GLOBAL SUPERELEMENT TYPE" +
                                        ed::fmt_i(ti[0], 6) + ", INDEX" + ed::fmt_i(ti[1], 6) + ", FILE REF." +
                                        ed::fmt_i(IHREF, 6));
  }

  /// Evaluates one candidate; true when the search ends with it (accepted, or a failure in STATUS).
  bool candidate(I4 IHREF, I4 IELX, I4 IEL) {
    ++ICAND;
    ++detail::search_state().counts.candidates;
    I4 LMATCH = 0, INSIDE = 0, SMALLER = 0;
    const float point[3] = {XYZ[0], XYZ[1], XYZ[2]};
    // A bin lists an element for many nodes: what its preparation decided is kept, so that a node
    // outside its box costs no reading (the preparation gives the same outcome every time).
    KnownBox* known = binned ? &detail::search_state().known_boxes[detail::pair_key(IHREF, IEL)] : nullptr;
    if (known != nullptr && known->state == KnownBox::kDropped) return false;
    if (known != nullptr && known->state == KnownBox::kReady && !in_box(known->lo, known->hi, point)) return false;
    // A kept solid is read where it is kept (its box already holds the point); another is prepared here.
    const detail::PreparedSolids::Slot* slot = nullptr;
    const Phase taken = take_prepared(IHREF, IEL, known, slot);
    if (taken == Phase::kFailed) return true;
    Prepared* own = nullptr;
    if (taken != Phase::kReady) {
      own = &scratch();
      Prepared& E = *own;
      const Phase phase = prepare(IHREF, IELX, IEL, E);
      if (phase == Phase::kFailed) return true;
      if (known != nullptr) {
        known->state = phase == Phase::kDropped ? KnownBox::kDropped : KnownBox::kReady;
        std::copy_n(E.lo, 3, known->lo);
        std::copy_n(E.hi, 3, known->hi);
        if (phase == Phase::kReady && E.S.solid && !E.S.shell && !E.S.beam)
          known->slot = detail::search_state().prepared_solids.keep(detail::pair_key(IHREF, IEL), E.D, E.S, E.size);
      }
      if (phase == Phase::kDropped) return false;
      if (!in_box(E.lo, E.hi, point)) return false;
    }
    const detail::ElementData& D = own ? own->D : slot->D;
    const detail::Searched& searched = own ? own->S : slot->S;
    const bool solid = searched.solid, shell = searched.shell, beam = searched.beam;
    const auto nn = static_cast<std::size_t>(D.NN);
    const float size = own ? own->size : slot->size;
    I4 s = 0;
    // Location in natural coordinates, every class in its superelement's own axes: there a solid's node
    // order says whether it is inverted (a superelement placed by a reflection turns every element inside
    // out at the top level), and there its weights carry the nodal values, which are given in those axes.
    std::array<float, 4> top{XYZ[0], XYZ[1], XYZ[2], 1.0f}, local{};
    iftoolkit::MTXMUL(place.R, top, local, 4, 4, 1);
    const std::span<const double> xl(D.xl), yl(D.yl), zl(D.zl);
    const std::span<const double> radius(D.radius), thick(D.thick), unit(D.unit_local);
    double XI = 0, ET = 0, ZE = 0;
    s = 0;
    if (solid) {
      elemgeom::XHZ330(XI, ET, ZE, xl, yl, zl, local[0], local[1], local[2], top[0], top[1], top[2], kNewtonEps, D.IELTYP,
                       IEL, D.NN, IW, 0, s);
      if (s != 0 && s != elemgeom::NOT_CONVERGED_OUTSIDE && s != elemgeom::NO_GEOMETRY && s != elemgeom::SHORT_ARRAY)
        name_reported_solid(IHREF, D.IELX);
    } else if (shell) {
      elemgeom::XHZ230(XI, ET, ZE, xl, yl, zl, thick, local[0], local[1], local[2], top[0], top[1], top[2], kNewtonEps,
                       D.IELTYP, IEL, D.NN, IW, 0, s);
    } else {
      elemgeom::XHZ130(XI, ET, ZE, xl, yl, zl, unit, radius, radius, local[0], local[1], local[2], top[0], top[1], top[2],
                       kNewtonEps, D.IELTYP, IEL, D.NN, IW, 0, s);
    }
    const float factor = solid ? 1.73205f : 1.41421f;
    const float epspnd = TOL * factor / size;
    // A last iterate outside the element by more than 1/3 after 100 steps is dropped by the library; where
    // the tolerance here is wider than 1/3 the inside test below judges that iterate, so that the library's
    // margin never narrows what is accepted.
    if (s == elemgeom::NOT_CONVERGED_OUTSIDE && double(epspnd) > elemgeom::NEWTON_MARGIN) s = 0;
    if (s != 0) return false;  // the library has said why; the node may lie in a later element
    elemgeom::CHCK30(LMATCH, XI, ET, ZE, epspnd, D.IELTYP, IEL, IW, 0, s);
    if (LMATCH == 0) return false;
    if (S.CONT_SEARCH) {
      const float eps = iftoolkit::RMACON(4);
      elemgeom::DIST30(INSIDE, SMALLER, local[0], local[1], local[2], XI, ET, ZE, xl, yl, zl, unit, radius, radius,
                       thick, DMIN, beam ? 2.0 * eps / size : double(epspnd), D.IELTYP, solid ? D.IELX : IEL, IW, 0, s);
      if (INSIDE == 0 && SMALLER == 0) return false;
    }
    std::array<double, 36> DMAT{};
    if (solid && D.IELTYP == 21) {
      callee = "KDDMAT";
      solid_elasticity(DMAT, IHREF, D.IELX, IEL, D.IELTYP, status);
      if (status != 0) return true;
    }
    std::array<double, 27> rn{};
    // Zero where the weights can lie: 3 x 3 blocks of up to 27 nodes for a solid, else 6 x 6 blocks.
    std::array<double, 972> rnmat;
    std::fill_n(rnmat.begin(), solid ? 9 * 27 : 972, 0.0);
    I4 nwdof = 1;
    const std::span<const double> ecc(D.ecc_local);
    if (solid && D.IELTYP == 21) {
      // The condensation depends on the element and its material alone: it is kept by element.
      callee = "WGT330";
      elemgeom::Hex8Modes& kept = detail::search_state().condensations.at(detail::pair_key(IHREF, IEL));
      SearchCounts& counts = detail::search_state().counts;
      ++(kept.held ? counts.condensations_kept : counts.condensations_computed);
      elemgeom::WGT330(rn, rnmat, nwdof, DMAT, XI, ET, ZE, xl, yl, zl, -1, IHREF, D.IELTYP, IEL, D.NN, IW, 0, status, kept);
    } else if (solid) {
      callee = "WGT330";
      elemgeom::WGT330(rn, rnmat, nwdof, DMAT, XI, ET, ZE, xl, yl, zl, -1, IHREF, D.IELTYP, IEL, D.NN, IW, 0, status);
    } else if (shell) {
      callee = "WGT230";
      elemgeom::WGT230(rn, rnmat, nwdof, XI, ET, ZE, xl, yl, zl, thick, ecc, D.necc, IHREF, D.IELTYP, IEL, D.NN, IW, 0,
                       status);
    } else {
      callee = "WGT130";
      elemgeom::WGT130(rn, rnmat, nwdof, XI, ET, ZE, xl, yl, zl, std::span<const double>(D.area), ecc, D.necc, IHREF,
                       D.IELTYP, IEL, D.NN, IW, 0, status);
    }
    if (status != 0) return true;
    // The match that ends the search is written into M, which holds the value-initialised match until then;
    // a provisional best into BEST afresh.
    const bool ends = !S.CONT_SEARCH || INSIDE != 0;
    Match& C = ends ? M : (best = Match{});
    if (S.CONT_SEARCH) C.DIST = float(DMIN);
    C.IHREF = IHREF, C.IELX = D.IELX, C.IEL = IEL, C.IELTYP = D.IELTYP, C.NN = D.NN;
    C.NWDOF = nwdof;
    if (nwdof == 6 || nwdof == 3) {
      for (std::size_t k = 0; k < nn * static_cast<std::size_t>(nwdof * nwdof); ++k) C.RNMAT[k] = float(rnmat[k]);
    } else {
      for (std::size_t k = 0; k < nn; ++k) C.RN[k] = float(rn[k]);
    }
    for (std::size_t k = 0; k < nn; ++k) C.IENOD[k] = D.nodes[k];
    C.TRAN = place.Rinv;
    have_best = !ends;  // a best is strictly nearer than every earlier candidate (ties keep the earlier)
    return ends;
  }

  void finish() {
    if (status == 0 && M.IEL == 0 && have_best) M = best;
  }
};



void build_walk_index(const Settings& settings, I4 tag, bool binned) {
  const float TOL = settings.TOL;
  WalkIndex& w = detail::search_state().walk_index;
  w = WalkIndex{};
  w.tag = tag;
  w.tol = TOL;
  w.built = true;
  Match scratch;
  std::array<float, 4> nowhere{};
  ElementSearch S(settings, nowhere, scratch, binned ? "KDFELM_BINSRCH" : "KDFELM", binned);
  // Quiet: an element that fails here is reported when a node's walk gets to it.
  runenv::MSGLVL("OFF", 10);
  I4 cursor = -1, iref = 0, iext = 0, iint = 0, s = 0;
  for (;;) {
    setup::GNXELX(cursor, tag, iref, iext, iint, s);
    if (cursor == -1 || s != 0) break;
    ElementSearch::Prepared& E = ElementSearch::scratch();
    const ElementSearch::Phase phase = S.prepare(iref, iext, iint, E);
    if (phase == ElementSearch::Phase::kFailed) {
      w.stops = true;
      w.stop = {iref, iext, iint};
      break;
    }
    if (phase == ElementSearch::Phase::kDropped) continue;
    BoxGrid::Box b{};
    detail::grow_box(E.lo, E.hi, 0.5f, TOL, b.lo, b.hi);
    w.items.push_back({iref, iext, iint});
    w.grid.boxes.push_back(b);
  }
  runenv::MSGLVL("ON", 10);
  w.grid.build();
}

void run_element_search(const Settings& settings, std::span<float> XYZ, Match& M, I4& IERR, bool binned) {
  ++detail::search_state().counts.nodes;
  M = Match{};
  I4 inunit = 0, prunit = 6;
  runenv::IOUNIT(2, inunit, prunit);
  ElementSearch S(settings, XYZ, M, binned ? "KDFELM_BINSRCH" : "KDFELM", binned);
  S.IW = prunit;
  if (XYZ.size() >= 3) {
    if (binned) {
      KDFBOX_BINSRCH(XYZ);
      const BinCell& c = bin_cell();
      for (I4 i = 1; i <= c.IELM_CELL[0]; ++i)
        if (S.candidate(c.IHIER_CELL[static_cast<std::size_t>(i)], 0, c.IELM_CELL[static_cast<std::size_t>(i)])) break;
    } else {
      const I4 tag = settings.SKIP_BNDBOX ? -1 : 1;
      WalkIndex& w = detail::search_state().walk_index;
      if (!w.built || w.tag != tag || w.tol != settings.TOL) build_walk_index(settings, tag, binned);
      bool ended = false;
      for (I4 n : w.grid.holding(XYZ.data())) {
        const WalkIndex::Item& it = w.items[static_cast<std::size_t>(n)];
        if ((ended = S.candidate(it.IHREF, it.IELX, it.IEL))) break;
      }
      if (!ended && w.stops) S.candidate(w.stop.IHREF, w.stop.IELX, w.stop.IEL);
    }
  }
  S.finish();
  if (S.status != 0) M.IEL = 0;
  setup::KDSTAT(S.status, S.callee, S.routine, "element matching", IERR);
}

}  // namespace

void KDFELM(const Settings& S, I4 /*NODEX*/, std::span<float> XYZ, Match& M, I4& IERR) {
  run_element_search(S, XYZ, M, IERR, false);
}

void KDFELM_BINSRCH(const Settings& S, I4 /*NODEX*/, std::span<float> XYZ, Match& M, I4& IERR) {
  run_element_search(S, XYZ, M, IERR, true);
}

namespace {


void build_node_index(I4 tag, float TOL, I4 capacity) {
  NodeIndex& x = detail::search_state().node_index;
  x = NodeIndex{};
  x.built = true;
  x.tag = tag;
  x.tol = TOL;
  x.capacity = capacity;
  x.cell = std::max(double(TOL), 1e-3);
  detail::Placement place;
  std::string_view callee = "      ";
  I4 cursor = -1, iref = 0, iext = 0, iint = 0, s = 0;
  for (;;) {
    setup::GNXELX(cursor, tag, iref, iext, iint, s);
    if (cursor == -1 || s != 0) break;
    if (place.select(iref, callee) != 0) {
      x.stops = true;
      break;
    }
    NodeIndex::Element e{iref, iext, iint, 0, 0, {}, place.Rinv};
    if (detail::read_element(iint, e.IELTYP) != 0) {
      x.stops = true;
      break;
    }
    setup::ELBNNE(e.IELTYP, e.NN, s);
    if (e.NN > capacity) {
      x.stops = true;
      break;
    }
    if (e.NN < 1) continue;
    for (I4 l = 0; l < e.NN; ++l) e.nodes[static_cast<std::size_t>(l)] = detail::element_node(l + 1);
    const I4 order = static_cast<I4>(x.elements.size());
    x.elements.push_back(e);
    bool failed = false;
    for (I4 l = 0; l < e.NN && !failed; ++l) {
      std::array<float, 3> local{}, p{};
      if (detail::node_coordinates(e.nodes[static_cast<std::size_t>(l)], place, local, p) != 0) {
        failed = true;
        break;
      }
      x.cells[NodeIndex::key(x.at(p[0]), x.at(p[1]), x.at(p[2]))].push_back(static_cast<I4>(x.entries.size()));
      x.entries.push_back({order, l, {p[0], p[1], p[2]}});
    }
    if (failed) {
      x.stops = true;
      break;
    }
  }
}

}  // namespace

void KDFNEL(const Settings& S, std::span<const float> XYZ, I4 MAXN, I4& IHREF, I4& IELX, I4& IEL, I4& IELTYP, I4& NN,
            std::span<float> RWENOD, std::span<I4> IENOD, std::span<float> TRAN, I4& IERR) {
  setup::StepFrame step("KDFNEL", "element node matching", "GNXELX");
  IELX = IEL = 0;
  const float TOL = S.TOL;
  const I4 capacity = std::min<I4>(MAXN, static_cast<I4>(std::min(RWENOD.size(), IENOD.size())));
  const I4 tag = S.SKIP_BNDBOX ? -1 : 1;
  if (XYZ.size() < 3) {  // no point: no match
    IHREF = 0;
    step.report(IERR);
    return;
  }
  // The index answers whenever a node is found before anything that would end the walk; otherwise the
  // walk runs to meet that element as it would.
  {
    NodeIndex& x = detail::search_state().node_index;
    if (!x.built || x.tag != tag || x.tol != TOL || x.capacity != capacity) build_node_index(tag, TOL, capacity);
    const NodeIndex::Entry* best = nullptr;
    const std::int64_t c[3] = {x.at(XYZ[0]), x.at(XYZ[1]), x.at(XYZ[2])};
    for (std::int64_t i = c[0] - 1; i <= c[0] + 1; ++i)
      for (std::int64_t j = c[1] - 1; j <= c[1] + 1; ++j)
        for (std::int64_t k = c[2] - 1; k <= c[2] + 1; ++k) {
          const auto hit = x.cells.find(NodeIndex::key(i, j, k));
          if (hit == x.cells.end()) continue;
          for (I4 n : hit->second) {
            const NodeIndex::Entry& e = x.entries[static_cast<std::size_t>(n)];
            const float dx = XYZ[0] - e.p[0], dy = XYZ[1] - e.p[1], dz = XYZ[2] - e.p[2];
            if (!(std::sqrt(dx * dx + dy * dy + dz * dz) <= TOL)) continue;
            if (!best || e.element < best->element || (e.element == best->element && e.l < best->l)) best = &e;
          }
        }
    if (best || !x.stops) {
      if (best) {
        const NodeIndex::Element& el = x.elements[static_cast<std::size_t>(best->element)];
        IHREF = el.IHREF, IELX = el.IELX, IEL = el.IEL, IELTYP = el.IELTYP, NN = el.NN;
        for (I4 l = 0; l < NN; ++l) {
          RWENOD[static_cast<std::size_t>(l)] = l == best->l ? 1.0f : 0.0f;
          IENOD[static_cast<std::size_t>(l)] = el.nodes[static_cast<std::size_t>(l)];
        }
        if (TRAN.size() >= 16) iftoolkit::MTXCOP(el.Rinv, TRAN, 4, 4);
      } else {
        IHREF = 0;
      }
      step.report(IERR);
      return;
    }
  }
  step.run([&] {
    detail::Placement place;
    I4 cursor = -1, iext = 0, iint = 0;
    for (;;) {
      step.call("GNXELX");
      setup::GNXELX(cursor, tag, IHREF, iext, iint, step.status);
      if (cursor == -1 || step.status != 0) return;
      if ((step.status = place.select(IHREF, step.callee)) != 0) return;
      step.call("GRES73");
      if ((step.status = detail::element_definition(IHREF, iext, iint, IELTYP, detail::kElementNotFound, true)) != 0)
        return;
      I4 s = 0;
      setup::ELBNNE(IELTYP, NN, s);
      if (NN > capacity) {
        detail::too_many_nodes("RWENOD", MAXN, NN);
        step.status = -1;
        return;
      }
      if (NN < 1) continue;
      for (I4 l = 0; l < NN; ++l) {
        RWENOD[static_cast<std::size_t>(l)] = 0.0f;
        IENOD[static_cast<std::size_t>(l)] = detail::element_node(l + 1);
      }
      for (I4 l = 0; l < NN; ++l) {
        std::array<float, 3> local{}, p{};
        if ((step.status = detail::element_node_coordinates(iext, iint, l + 1, IENOD[static_cast<std::size_t>(l)], place,
                                                            local, p, step.callee)) != 0)
          return;
        const float dx = XYZ[0] - p[0], dy = XYZ[1] - p[1], dz = XYZ[2] - p[2];
        if (std::sqrt(dx * dx + dy * dy + dz * dz) <= TOL) {
          RWENOD[static_cast<std::size_t>(l)] = 1.0f;
          IELX = iext;
          IEL = iint;
          if (TRAN.size() >= 16) iftoolkit::MTXCOP(place.Rinv, TRAN, 4, 4);
          return;
        }
      }
    }
  }, IERR);
}

void KDMTCH(const Settings& S, I4& NMATCH, I4& NNOMAT, I4& IERR) {
  setup::StepFrame step("KDMTCH", "matching", "DEGID");
  NMATCH = NNOMAT = 0;
  detail::SearchState& state = detail::search_state();
  state.reset_indexes();  // built afresh for this model and these settings
  state.selected.kept = true;
  step.run([&] {
    const char* names[] = {"LGC.XYZ", "LGC.NOD", "LGC.GEL", "LGC.IMA", "LGC.NWA", "LGC.ENO", "LGC.TRN", "LGC.NTD", "LGW.NWE"};
    std::array<I4, 9> f{};
    I4 lgc = 0, lgw = 0, kind = 0;
    for (std::size_t k = 0; k < 9; ++k) {
      ds::DEGID(names[k], k == 8 ? lgw : lgc, f[k], kind, step.status);
      if (step.status != 0) return;
    }
    const bool node = S.MATCH_NODE, element = S.MATCH_ELEMENT;
    Match M;  // value-initialised for each node (the element searches do it themselves)
    for (I4 rec = -1;;) {
      ds::DSADAD(lgc, 11, rec);
      if (rec == -1) return;
      std::array<float, 4> xyz{};
      std::array<I4, 3> nod{};
      I4 n = 3;
      ds::DSXRA1(ds::JGET, lgc, rec, f[0], xyz, 3, n);
      n = 3;
      ds::DSXIA1(ds::JGET, lgc, rec, f[1], nod, 3, n);
      if (!node && !element) continue;
      if (node) {
        M = Match{};
        step.call("KDFNEL");
        KDFNEL(S, xyz, 27, M.IHREF, M.IELX, M.IEL, M.IELTYP, M.NN, M.RN, M.IENOD, M.TRAN, step.status);
      } else if (S.SKIP_BNDBOX || !S.BINSRCH_ON) {
        step.call("KDFELM");
        KDFELM(S, nod[2], xyz, M, step.status);
      } else {
        step.call("KDFELM_BINSRCH");
        KDFELM_BINSRCH(S, nod[2], xyz, M, step.status);
      }
      if (M.IEL == 0 || step.status != 0) {
        ++NNOMAT;
        if (step.status != 0) return;
        continue;
      }
      step.call("DSXRA1");
      std::array<float, 16> trn{}, product{};
      n = 16;
      ds::DSXRA1(ds::JGET, lgc, rec, f[6], trn, 16, n);
      iftoolkit::MTXMUL(trn, M.TRAN, product, 4, 4, 4);
      n = 16;
      ds::DSXRA1(ds::JPUT, lgc, rec, f[6], product, 16, n);
      std::array<I4, 4> gel{M.IHREF, M.IELX, M.IEL, M.IELTYP};
      n = 4;
      ds::DSXIA1(ds::JPUT, lgc, rec, f[2], gel, 4, n);
      I4 ima = M.NWDOF;
      ds::DSXIV1(ds::JPUT, lgc, rec, f[3], ima);
      const I4 length = node ? M.NN : M.NN * M.NWDOF * M.NWDOF;
      const std::array<I4, 1> lengths{length}, fields{f[8]};
      I4 weights = -1;
      step.call("DSRECV");
      ds::DSRECV(lgw, 1, lengths, fields, weights, step.status);
      if (step.status != 0) {
        ++NMATCH;
        return;
      }
      n = length;
      if (!node && (M.NWDOF == 3 || M.NWDOF == 6)) ds::DSXRA1(ds::JPUT, lgw, weights, f[8], M.RNMAT, length, n);
      else ds::DSXRA1(ds::JPUT, lgw, weights, f[8], M.RN, M.NN, n);
      ds::DSXIV1(ds::JPUT, lgc, rec, f[4], weights);
      if (element && S.CONT_SEARCH) ds::DSXRV1(ds::JPUT, lgc, rec, f[7], M.DIST);
      n = M.NN;
      ds::DSXIA1(ds::JPUT, lgc, rec, f[5], M.IENOD, M.NN, n);
      ++NMATCH;
    }
  }, IERR);
  state.selected = detail::SelectedSet{};  // others select sets after the matching
}

const SearchCounts& search_counts() { return detail::search_state().counts; }

}  // namespace transfer

// transfer/matching.cpp: the matching driver KDMTCH, node-to-node matching KDFNEL and node-in-element
// matching KDFELM / KDFELM_BINSRCH with the provisional best of the continued search (KDBEST's rule).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "ds/ds.hpp"
#include "elemgeom/elemgeom.hpp"
#include "iftoolkit/matrix.hpp"
#include "runenv/fields.hpp"
#include "runenv/store.hpp"
#include "setup/element_types.hpp"
#include "setup/run_parameters.hpp"
#include "setup/status_report.hpp"
#include "setup/steps.hpp"
#include "transfer/element_data.hpp"
#include "transfer/transfer.hpp"

namespace transfer {

namespace {

constexpr double kNewtonEps = 1e-8;

/// One node-in-element search: the candidates come from the ELE walk or the node's bin.
struct ElementSearch {
  ElementSearch(float tol, std::span<float> xyz, Match& m, const char* name, bool bins)
      : TOL(tol), XYZ(xyz), M(m), routine(name), binned(bins) {}
  float TOL;
  std::span<float> XYZ;
  Match& M;
  const char* routine;
  bool binned;
  const setup::KDPARM& p = setup::kdparm();
  detail::Placement place;
  detail::AreaMemo memo;
  const char* callee = "      ";
  I4 status = 0, ICAND = 0, IW = 6;
  double DMIN = 1e30;
  bool have_best = false;
  Match best;

  /// Evaluates one candidate; true when the search ends with it (accepted, or a failure in STATUS).
  bool candidate(I4 IHREF, I4 IELX, I4 IEL) {
    ++ICAND;
    I4 LMATCH = 0, INSIDE = 0, SMALLER = 0;
    if ((status = place.select(IHREF, callee)) != 0) return true;
    detail::ElementData D;
    D.IHREF = IHREF, D.IELX = IELX, D.IEL = IEL;
    callee = "GRES73";
    if (detail::read_element(IEL, D.IELTYP) != 0) {
      if (binned)
        detail::say_lines({"ERROR: Could not find element definition", "       Superelem. File Refernce (IHREF): $$$$$$",
                           "       Internal Element no. : $$$$$$"},
                          {IHREF, IEL}, 2);
      else
        detail::say_lines({"ERROR: Could not find element definition", "       Superelem. File Refernce (IHREF): $$$$$$",
                           "       Ext.Element: $$$$$$, Internal Element no.: $$$$$$"},
                          {IHREF, IELX, IEL}, 2);
      status = -1;
      return true;
    }
    if (binned) D.IELX = detail::element_external();
    I4 s = 0;
    setup::ELBCLS(D.IELTYP, D.cls, s);
    if (s < 0) {
      const std::vector<std::string> labels{"External Element no.:", "Internal Element no.:", "Element type:",
                                            "Superelem. File Ref.:"};
      const std::vector<I4> values{D.IELX, D.IEL, D.IELTYP, IHREF};
      setup::KDERRI("ELBCLS", routine, "Element class not found for element in global model", " ", labels, values, 4, s);
      status = s;
      return true;
    }
    setup::ELBNNE(D.IELTYP, D.NN, s);
    if (D.NN > 27) {
      detail::too_many_nodes("RN", 27, D.NN);
      status = -1;
      return true;
    }
    D.NN = std::max(D.NN, 0);
    if ((status = detail::read_nodes(D, place)) != 0) return true;
    const bool solid = D.cls == detail::kSolid && p.SEARCH_SOLIDS;
    const bool shell = (D.cls == detail::kShell || D.cls == detail::kShell3 || D.cls == detail::kLayered) && p.SEARCH_SHELLS;
    const bool beam = D.cls == detail::kBeam && p.SEARCH_BEAMS;
    if (!solid && !shell && !beam) return false;
    if (shell || beam) {
      callee = "VIFGF1";
      if ((status = detail::prepare_class_data(D, place, routine, memo)) != 0) return true;
    }
    const auto nn = static_cast<std::size_t>(D.NN);
    if (beam && D.IELTYP == 15 && D.NN >= 2) {
      // The third point: node 1 moved by the beam's length along node 1's unit vector.
      const double L = std::sqrt((D.xt[0] - D.xt[1]) * (D.xt[0] - D.xt[1]) + (D.yt[0] - D.yt[1]) * (D.yt[0] - D.yt[1]) +
                                 (D.zt[0] - D.zt[1]) * (D.zt[0] - D.zt[1]));
      D.xl[nn] = D.xl[0] + L * D.unit_local[0], D.yl[nn] = D.yl[0] + L * D.unit_local[1], D.zl[nn] = D.zl[0] + L * D.unit_local[2];
      D.xt[nn] = D.xt[0] + L * D.unit_top[0], D.yt[nn] = D.yt[0] + L * D.unit_top[1], D.zt[nn] = D.zt[0] + L * D.unit_top[2];
    }
    // The pre-check box on the top-level nodes, widened by the thickness or radius and by half its extent.
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (std::size_t a = 0; a < nn; ++a) {
      const float h = solid ? 0.0f : beam ? float(D.radius[a]) : float(D.thick[a]);
      const float x[3] = {float(D.xt[a]), float(D.yt[a]), float(D.zt[a])};
      for (int c = 0; c < 3; ++c) {
        lo[c] = std::min(lo[c], x[c] - h);
        hi[c] = std::max(hi[c], x[c] + h);
      }
    }
    float size2 = 0;
    for (int c = 0; c < 3; ++c) size2 += (hi[c] - lo[c]) * (hi[c] - lo[c]);
    const float size = std::sqrt(size2);
    bool in_box = nn > 0;
    for (int c = 0; c < 3; ++c) {
      const float e = hi[c] - lo[c];
      in_box = in_box && lo[c] - 0.5f * e - TOL <= XYZ[static_cast<std::size_t>(c)] &&
               XYZ[static_cast<std::size_t>(c)] <= hi[c] + 0.5f * e + TOL;
    }
    if (!in_box || size <= 0.0f) return false;
    // Location in natural coordinates.
    std::array<float, 4> top{XYZ[0], XYZ[1], XYZ[2], 1.0f}, local{};
    iftoolkit::MTXMUL(place.R, top, local, 4, 4, 1);
    const std::span<const double> xl(D.xl), yl(D.yl), zl(D.zl), xt(D.xt), yt(D.yt), zt(D.zt);
    const std::span<const double> radius(D.radius), thick(D.thick), unit(D.unit_local);
    double XI = 0, ET = 0, ZE = 0;
    s = 0;
    if (solid) {
      elemgeom::XHZ330(XI, ET, ZE, xt, yt, zt, top[0], top[1], top[2], kNewtonEps, D.IELTYP, IEL, D.NN, IW, 0, s);
    } else if (shell) {
      elemgeom::XHZ230(XI, ET, ZE, xl, yl, zl, thick, local[0], local[1], local[2], top[0], top[1], top[2], kNewtonEps,
                       D.IELTYP, IEL, D.NN, IW, 0, s);
    } else {
      elemgeom::XHZ130(XI, ET, ZE, xl, yl, zl, unit, radius, radius, local[0], local[1], local[2], top[0], top[1], top[2],
                       kNewtonEps, D.IELTYP, IEL, D.NN, IW, 0, s);
    }
    if (s != 0) return false;  // the library has said why; the node may lie in a later element
    const float factor = solid ? 1.73205f : 1.41421f;
    const float epspnd = TOL * factor / size;
    elemgeom::CHCK30(LMATCH, XI, ET, ZE, epspnd, D.IELTYP, IEL, IW, 0, s);
    if (LMATCH == 0) return false;
    Match C;
    if (p.CONT_SEARCH) {
      const float eps = iftoolkit::RMACON(4);
      if (solid)
        elemgeom::DIST30(INSIDE, SMALLER, top[0], top[1], top[2], XI, ET, ZE, xt, yt, zt, unit, radius, radius, thick, DMIN,
                         epspnd, D.IELTYP, D.IELX, IW, 0, s);
      else
        elemgeom::DIST30(INSIDE, SMALLER, local[0], local[1], local[2], XI, ET, ZE, xl, yl, zl, unit, radius, radius,
                         thick, DMIN, beam ? 2.0 * eps / size : double(epspnd), D.IELTYP, IEL, IW, 0, s);
      if (INSIDE == 0 && SMALLER == 0) return false;
      C.DIST = float(DMIN);
    }
    C.IHREF = IHREF, C.IELX = D.IELX, C.IEL = IEL, C.IELTYP = D.IELTYP, C.NN = D.NN;
    std::array<double, 36> DMAT{};
    if (solid && D.IELTYP == 21) {
      callee = "KDDMAT";
      KDDMAT(DMAT, IHREF, D.IELX, IEL, D.IELTYP, status);
      if (status != 0) return true;
    }
    std::array<double, 27> rn{};
    std::array<double, 972> rnmat{};
    I4 nwdof = 1;
    const std::span<const double> ecc(D.ecc_local);
    if (solid) {
      callee = "WGT330";
      elemgeom::WGT330(rn, rnmat, nwdof, DMAT, XI, ET, ZE, xt, yt, zt, -1, IHREF, D.IELTYP, IEL, D.NN, IW, 0, status);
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
    C.NWDOF = nwdof;
    if (nwdof == 6 || nwdof == 3) {
      for (std::size_t k = 0; k < nn * static_cast<std::size_t>(nwdof * nwdof); ++k) C.RNMAT[k] = float(rnmat[k]);
    } else {
      for (std::size_t k = 0; k < nn; ++k) C.RN[k] = float(rn[k]);
    }
    for (std::size_t k = 0; k < nn; ++k) C.IENOD[k] = D.nodes[k];
    C.TRAN = place.Rinv;
    if (!p.CONT_SEARCH || INSIDE != 0) {
      M = C;
      have_best = false;
      return true;
    }
    best = C;  // strictly nearer than every earlier candidate (ties keep the earlier)
    have_best = true;
    return false;
  }

  void finish() {
    if (status == 0 && M.IEL == 0 && have_best) M = best;
  }
};

void run_element_search(float TOL, std::span<float> XYZ, Match& M, I4& IERR, bool binned) {
  M = Match{};
  I4 inunit = 0, prunit = 6;
  runenv::IOUNIT(2, inunit, prunit);
  ElementSearch S(TOL, XYZ, M, binned ? "KDFELM_BINSRCH" : "KDFELM", binned);
  S.IW = prunit;
  if (XYZ.size() >= 3) {
    if (binned) {
      KDFBOX_BINSRCH(XYZ);
      const BinCell& c = bin_cell();
      for (I4 i = 1; i <= c.IELM_CELL[0]; ++i)
        if (S.candidate(c.IHIER_CELL[static_cast<std::size_t>(i)], 0, c.IELM_CELL[static_cast<std::size_t>(i)])) break;
    } else {
      I4 cursor = -1, iref = 0, iext = 0, iint = 0, s = 0;
      const I4 tag = S.p.SKIP_BNDBOX ? -1 : 1;
      for (;;) {
        setup::GNXELX(cursor, tag, iref, iext, iint, s);
        if (cursor == -1 || s != 0) break;
        if (S.candidate(iref, iext, iint)) break;
      }
    }
  }
  S.finish();
  if (S.status != 0) M.IEL = 0;
  setup::KDSTAT(S.status, S.callee, S.routine, "element matching", IERR);
}

}  // namespace

void KDFELM(float TOL, I4 /*NODEX*/, std::span<float> XYZ, Match& M, I4& IERR) { run_element_search(TOL, XYZ, M, IERR, false); }

void KDFELM_BINSRCH(float TOL, I4 /*NODEX*/, std::span<float> XYZ, Match& M, I4& IERR) {
  run_element_search(TOL, XYZ, M, IERR, true);
}

void KDFNEL(float TOL, std::span<const float> XYZ, I4 MAXN, I4& IHREF, I4& IELX, I4& IEL, I4& IELTYP, I4& NN,
            std::span<float> RWENOD, std::span<I4> IENOD, std::span<float> TRAN, I4& IERR) {
  const char* callee = "GNXELX";
  I4 status = 0;
  IELX = IEL = 0;
  const I4 capacity = std::min<I4>(MAXN, static_cast<I4>(std::min(RWENOD.size(), IENOD.size())));
  auto run = [&]() {
    detail::Placement place;
    I4 cursor = -1, iext = 0, iint = 0;
    const I4 tag = setup::kdparm().SKIP_BNDBOX ? -1 : 1;
    for (;;) {
      callee = "GNXELX";
      setup::GNXELX(cursor, tag, IHREF, iext, iint, status);
      if (cursor == -1 || status != 0) return;
      if ((status = place.select(IHREF, callee)) != 0) return;
      callee = "GRES73";
      if (detail::read_element(iint, IELTYP) != 0) {
        detail::say_lines({"ERROR: Could not find element definition", "       Superelement: $$$$$$, Ext.Element: $$$$$$",
                           "    Internal Element no.: $$$$$$"},
                          {IHREF, iext, iint}, 2);
        status = -1;
        return;
      }
      I4 s = 0;
      setup::ELBNNE(IELTYP, NN, s);
      if (NN > capacity) {
        detail::too_many_nodes("RWENOD", MAXN, NN);
        status = -1;
        return;
      }
      if (NN < 1) continue;
      for (I4 l = 0; l < NN; ++l) {
        RWENOD[static_cast<std::size_t>(l)] = 0.0f;
        IENOD[static_cast<std::size_t>(l)] = detail::element_node(l + 1);
      }
      for (I4 l = 0; l < NN; ++l) {
        std::array<float, 3> local{}, p{};
        if ((status = detail::node_coordinates(IENOD[static_cast<std::size_t>(l)], place.Rinv, local, p)) != 0) return;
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
  };
  run();
  setup::KDSTAT(status, callee, "KDFNEL", "element node matching", IERR);
}

void KDMTCH(float TOL, I4& NMATCH, I4& NNOMAT, I4& IERR) {
  const char* callee = "DEGID";
  I4 status = 0;
  NMATCH = NNOMAT = 0;
  const setup::KDPARM& p = setup::kdparm();
  auto run = [&]() {
    const char* names[] = {"LGC.XYZ", "LGC.NOD", "LGC.GEL", "LGC.IMA", "LGC.NWA", "LGC.ENO", "LGC.TRN", "LGC.NTD", "LGW.NWE"};
    std::array<I4, 9> f{};
    I4 lgc = 0, lgw = 0, kind = 0;
    for (std::size_t k = 0; k < 9; ++k) {
      ds::DEGID(names[k], k == 8 ? lgw : lgc, f[k], kind, status);
      if (status != 0) return;
    }
    const bool node = runenv::same_field(p.MATCH_MODE, "NODE"), element = runenv::same_field(p.MATCH_MODE, "ELEMENT");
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
      Match M;
      if (node) {
        callee = "KDFNEL";
        KDFNEL(TOL, xyz, 27, M.IHREF, M.IELX, M.IEL, M.IELTYP, M.NN, M.RN, M.IENOD, M.TRAN, status);
      } else if (p.SKIP_BNDBOX || !p.BINSRCH_ON) {
        callee = "KDFELM";
        KDFELM(TOL, nod[2], xyz, M, status);
      } else {
        callee = "KDFELM_BINSRCH";
        KDFELM_BINSRCH(TOL, nod[2], xyz, M, status);
      }
      if (M.IEL == 0 || status != 0) {
        ++NNOMAT;
        if (status != 0) return;
        continue;
      }
      callee = "DSXRA1";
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
      callee = "DSRECV";
      ds::DSRECV(lgw, 1, lengths, fields, weights, status);
      if (status != 0) {
        ++NMATCH;
        return;
      }
      n = length;
      if (!node && (M.NWDOF == 3 || M.NWDOF == 6)) ds::DSXRA1(ds::JPUT, lgw, weights, f[8], M.RNMAT, length, n);
      else ds::DSXRA1(ds::JPUT, lgw, weights, f[8], M.RN, M.NN, n);
      ds::DSXIV1(ds::JPUT, lgc, rec, f[4], weights);
      if (element && p.CONT_SEARCH) ds::DSXRV1(ds::JPUT, lgc, rec, f[7], M.DIST);
      n = M.NN;
      ds::DSXIA1(ds::JPUT, lgc, rec, f[5], M.IENOD, M.NN, n);
      ++NMATCH;
    }
  };
  run();
  setup::KDSTAT(status, callee, "KDMTCH", "matching", IERR);
}

}  // namespace transfer

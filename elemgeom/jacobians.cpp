// elemgeom/jacobians.cpp: the Jacobian of an element's mapping at one point, its determinant and its
// inverse by cofactors: 3-node beams (JACB31), shells with nodal normals (JACO30), isoparametric solids
// (JACI31), the 6-node prism (TPJA30) and the 8-node hexahedron in closed form (LHJA30); the corner test of
// those two, whose orientation their corners give (inverted_corner), and their determinants' signs at the
// integration points of their stiffness (negative_integration_points).
// AJ(i, c) = dx_c / dxi_i; the first three report |det| on success, the last two the signed det.
// The derivatives are summed over the nodes' coordinates relative to node 1 (the derivatives of the shape
// functions sum to zero, so the Jacobian is the same): far from the origin the absolute coordinates would
// cancel and leave a flat element a determinant of the order of the offset's rounding.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <type_traits>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom/geometries.hpp"
#include "elemgeom/hex8_jacobian.hpp"
#include "elemgeom/listing.hpp"
#include "elemgeom/mat3.hpp"
#include "elemgeom/spans.hpp"
#include "elemgeom/vec3.hpp"

namespace elemgeom {

namespace {

using namespace listing;

// 100 times the 8-byte machine epsilon: a determinant not above it in magnitude counts as zero.
constexpr double det_zero = 2.220446049250313e-14;

void store(RealsOut out, const M3& a) { std::copy(a.begin(), a.end(), out.begin()); }

// AJINV := AJ^-1, the transposed cofactors times 1/det.
void store_inverse(RealsOut AJINV, const M3& aj, double det) {
  const M3 adj = adjugate3(aj);
  const double rdet = 1.0 / det;
  for (std::size_t k = 0; k < 9; ++k) AJINV[k] = adj[k] * rdet;
}

std::string value_14(double v) { return pe(v, 14, 6); }

// JACI31's entry trace (also the head of its error report).
void jaci31_entry(const Out& o, Reals DNXI, Reals DNET, Reals DNZE, Reals XG, Reals YG, Reals ZG, I4 IEL,
                  std::size_t mek, I4 IW, I4 IPSW) {
  o.blank(3);
  o.line("  *ENTERING*JACI31  FOR ELEMENT " + iw(IEL, 5) + " :");
  o.blank(2);
  o.line("     NODAL POINT COORDINATES:");
  o.line("         NODE         XG         YG         ZG    ");
  for (std::size_t k = 0; k < mek; ++k)
    o.line(iw(static_cast<std::int64_t>(k + 1), 13) + pe(XG[k], 11, 3) + pe(YG[k], 11, 3) + pe(ZG[k], 11, 3));
  const struct { const char* text; Reals d; } blocks[3] = {
      {"TO XI (DNXI):", DNXI}, {"TO ETTA (DNET):", DNET}, {"TO ZETA (DNZE):", DNZE}};
  for (const auto& b : blocks) {
    o.blank();
    o.line(std::string("     THE DERIVATIVES OF THE SHAPE FUNCTION WITH RESPECT ") + b.text);
    PRMS30(b.d, 1, static_cast<I4>(mek), IW);
  }
  o.blank(2);
  o.line("     NUMBER OF NODES (MEK):" + iw(static_cast<std::int64_t>(mek), 5) + "  PRINT SWITCH (IPSW):" +
         iw(IPSW, 5));
}

void jaci31_tail(const Out& o, I4 IEL, double det) {
  o.blank();
  o.line("     THE DETERMINANT HAS THE VALUE (DETJ):  " + value_14(det));
  o.blank(2);
  o.line("  *LEAVING*JACI31* FOR ELEMENT:" + iw(IEL, 5));
}

// TPJA30's input block (trace from IPSW 7, and its error report).
void tpja30_inputs(const Out& o, Reals XG, Reals YG, Reals ZG, Reals DER, I4 IOPT, I4 ID, I4 IWR, I4 IPSW) {
  o.line("     WITH INPUT PARAMETERS:");
  coordinate_lines(o, XG, YG, ZG, 6, 3);
  o.line("     DERIVATIVES OF THE SHAPE FUNCTIONS : ");
  PRMS30(DER, 6, 3, IWR);
  o.line("     IOPT      : " + iw(IOPT, 5));
  o.line("     ID        : " + iw(ID, 5));
  o.line("     IWR       : " + iw(IWR, 5));
  o.line("     IPSW      : " + iw(IPSW, 5));
}

// JACO30's trace: its inputs as numbered matrix prints on entry, the Jacobian after a success.
void jaco30_trace_entry(const Out& o, Reals DNXI, Reals DNET, Reals SHP, Reals XG, Reals YG, Reals ZG,
                        Reals THICK, Reals VDIR, double ZE, I4 IEL, I4 MEK) {
  o.blank(3);
  o.line(" ENTERING JACO30 FOR ELEMENT " + iw(IEL, 5) + " :");
  const Reals rows[7] = {DNXI, DNET, SHP, XG, YG, ZG, THICK};
  for (int k = 0; k < 7; ++k) PRMT30(rows[k], 1, MEK, k + 1);
  PRMT30(VDIR, MEK, 9, 8);
  const double ze[1] = {ZE};
  PRMT30(ze, 1, 1, 9);
}

void jaco30_trace_exit(const Out& o, Reals AJ, I4 IEL) {
  o.line(" ENTERING JACO30 FOR ELEMENT " + iw(IEL, 5) + " :");
  PRMT30(AJ, 3, 3, 1);
  o.line(leaving_element("JACO30", IEL));
}

}  // namespace

void JACB31(RealsOut AJ, RealsOut AJINV, double& DETJ, Reals COORD, Reals XIV, Reals TDIR, Reals THK, Reals OFS,
            I4 IEL, I4 IW, I4 IPSW, I4& IERR) {
  if (!all_hold(9, {AJ.size(), AJINV.size(), COORD.size()}) || !all_hold(3, {XIV.size()}) ||
      !all_hold(27, {TDIR.size()}) || !all_hold(6, {THK.size(), OFS.size()})) {
    IERR = SHORT_ARRAY;
    return;
  }
  const double xi = XIV[0], eta = XIV[1], zeta = XIV[2];
  const double n[3] = {xi * (xi - 1) / 2, 1 - xi * xi, xi * (xi + 1) / 2};
  const double dn[3] = {xi - 0.5, -2 * xi, xi + 0.5};
  M3 aj{};
  for (int c = 0; c < 3; ++c) {
    double a1 = 0, a2 = 0, a3 = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      const double x = COORD[c + 3 * k] - COORD[c], y = TDIR[9 * k + 3 + c], z = TDIR[9 * k + 6 + c];
      const double ty = THK[2 * k], tz = THK[2 * k + 1];
      a1 += dn[k] * (x + (eta * ty / 2 + OFS[2 * k]) * y + (zeta * tz / 2 + OFS[2 * k + 1]) * z);
      a2 += n[k] * ty / 2 * y;
      a3 += n[k] * tz / 2 * z;
    }
    at(aj, 1, c + 1) = a1;
    at(aj, 2, c + 1) = a2;
    at(aj, 3, c + 1) = a3;
  }
  store(AJ, aj);
  const double det = det3(aj);
  const Out o(IW);
  const double size = std::fmax(norm(at3(COORD, 3) - at3(COORD, 0)), norm(at3(COORD, 6) - at3(COORD, 0)));
  if (!volume_is_zero(det, det_zero, size)) {
    store_inverse(AJINV, aj, det);
    DETJ = std::fabs(det);
    if (IPSW > 3) {
      o.blank(3);
      o.line(" ENTERING JACB31 FOR ELEMENT " + iw(IEL, 5) + " :");
      o.blank(3);
      o.line(nx(15) + "THE JACOBI MATRIX :");
      o.blank();
      for (int i = 1; i <= 3; ++i)
        for (int c = 1; c <= 3; ++c) o.line(nx(30) + value_14(at(aj, i, c)));
      o.line(leaving_element("JACB31", IEL));
    }
    return;
  }
  DETJ = det;
  std::fill(AJINV.begin(), AJINV.begin() + 9, 0.0);
  IERR = -3;
  if (IPSW >= 0) {
    error_form_a(o, "JACB31", IERR, 3);
    element_in_error(o, "JACB31", IEL);
  }
}

void JACO30(RealsOut AJ, RealsOut AJINV, double& DETJ, Reals DNXI, Reals DNET, Reals SHP, Reals XG, Reals YG,
            Reals ZG, Reals THICK, Reals VDIR, double ZE, I4 IEL, I4 MEK, I4 IW, I4 IPSW, I4& IERR) {
  const std::size_t mek = MEK > 0 ? static_cast<std::size_t>(MEK) : 0;
  if (!all_hold(9, {AJ.size(), AJINV.size()}) ||
      !all_hold(mek, {DNXI.size(), DNET.size(), SHP.size(), XG.size(), YG.size(), ZG.size(), THICK.size()}) ||
      !all_hold(9 * mek, {VDIR.size()})) {
    IERR = SHORT_ARRAY;
    return;
  }
  const Out o(IW);
  if (IPSW > 3) jaco30_trace_entry(o, DNXI, DNET, SHP, XG, YG, ZG, THICK, VDIR, ZE, IEL, MEK);
  M3 aj{};
  const Reals xyz[3] = {XG, YG, ZG};
  for (int c = 0; c < 3; ++c) {
    double a1 = 0, a2 = 0, a3 = 0;
    for (std::size_t k = 0; k < mek; ++k) {
      const double nk = VDIR[k + mek * 2 + 3 * mek * static_cast<std::size_t>(c)];  // axis 3, component c
      const double x = xyz[c][k] - xyz[c][0];
      a1 += DNXI[k] * (x + ZE * THICK[k] / 2 * nk);
      a2 += DNET[k] * (x + ZE * THICK[k] / 2 * nk);
      a3 += SHP[k] * THICK[k] / 2 * nk;
    }
    at(aj, 1, c + 1) = a1;
    at(aj, 2, c + 1) = a2;
    at(aj, 3, c + 1) = a3;
  }
  store(AJ, aj);
  const double det = det3(aj);
  if (!volume_is_zero(det, det_zero, element_size(XG, YG, ZG, mek))) {
    store_inverse(AJINV, aj, det);
    DETJ = std::fabs(det);
    if (IPSW > 3) jaco30_trace_exit(o, AJ, IEL);
    return;
  }
  DETJ = det;
  IERR = -3;
  if (IPSW >= 0) {
    error_form_a(o, "JACO30", IERR, 3);
    element_in_error(o, "JACO30", IEL);
  }
}

void JACI31(RealsOut AJ, RealsOut AJINV, double& DETJ, Reals DNXI, Reals DNET, Reals DNZE, Reals XG, Reals YG,
            Reals ZG, I4 IEL, I4 MEK, I4 IW, I4 IPSW, I4& IERR) {
  const std::size_t mek = MEK > 0 ? static_cast<std::size_t>(MEK) : 0;
  if (!all_hold(9, {AJ.size(), AJINV.size()}) ||
      !all_hold(mek, {DNXI.size(), DNET.size(), DNZE.size(), XG.size(), YG.size(), ZG.size()})) {
    IERR = SHORT_ARRAY;
    return;
  }
  const Out o(IW);
  if (IPSW >= 3) jaci31_entry(o, DNXI, DNET, DNZE, XG, YG, ZG, IEL, mek, IW, IPSW);
  M3 aj{};
  const Reals d[3] = {DNXI, DNET, DNZE};
  const Reals xyz[3] = {XG, YG, ZG};
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) {
      double s = 0;
      for (std::size_t k = 0; k < mek; ++k) s += d[i][k] * (xyz[c][k] - xyz[c][0]);
      at(aj, i + 1, c + 1) = s;
    }
  store(AJ, aj);
  const double det = det3(aj);
  if (!volume_is_zero(det, det_zero, element_size(XG, YG, ZG, mek))) {
    store_inverse(AJINV, aj, det);
    DETJ = std::fabs(det);
    if (IPSW >= 4) {
      o.line("     PRINT OF THE JACOBI MATRIX :");
      PRMS30(AJ, 3, 3, IW);
      o.line("     PRINT OF THE INVERTED JACOBI MATRIX: ");
      PRMS30(AJINV, 3, 3, IW);
    }
    if (IPSW >= 3) jaci31_tail(o, IEL, DETJ);
    return;
  }
  DETJ = det;
  IERR = -1;
  if (IPSW < 0) return;
  if (IPSW < 3) jaci31_entry(o, DNXI, DNET, DNZE, XG, YG, ZG, IEL, mek, IW, IPSW);
  o.blank(3);
  o.line(" *** ERROR RETURN FROM JACI31 *** - THE DETERMINANT IS NUMERICALLY ZERO");
  o.blank();
  o.line("     ERROR FLAG=" + iw(IERR, 3));
  o.blank();
  o.line("     ELEMENT " + iw(IEL, 5) + "   IN ERROR");
  jaci31_tail(o, IEL, det);
}

void TPJA30(Reals XG, Reals YG, Reals ZG, Reals DER, I4 IOPT, double& DETJ, RealsOut AJINV, I4 ID, I4 IWR,
            I4 IPSW, I4& IERR) {
  if (!all_hold(6, {XG.size(), YG.size(), ZG.size()}) || !all_hold(18, {DER.size()}) ||
      !all_hold(9, {AJINV.size()})) {
    IERR = SHORT_ARRAY;
    return;
  }
  const Out o(IWR);
  if (IPSW > 5) {
    o.blank();
    o.line(rule());
    o.line(" ENTERING SUBROUTINE TPJA30");
  }
  if (IPSW > 6) tpja30_inputs(o, XG, YG, ZG, DER, IOPT, ID, IWR, IPSW);
  M3 j{};
  const Reals xyz[3] = {XG, YG, ZG};
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) {
      double s = 0;
      for (std::size_t k = 0; k < 6; ++k) s += DER[k + 6 * static_cast<std::size_t>(i)] * (xyz[c][k] - xyz[c][0]);
      at(j, i + 1, c + 1) = s;
    }
  // The first column of the inverse: the cofactors of the first row, before the test.
  const M3 adj = adjugate3(j);
  AJINV[0] = adj[0];
  AJINV[1] = adj[1];
  AJINV[2] = adj[2];
  const double det = at(j, 1, 1) * AJINV[0] + at(j, 1, 2) * AJINV[1] + at(j, 1, 3) * AJINV[2];
  DETJ = det;
  // Signed: an inverted prism fails too, and so does NaN; the bound follows the cube of the size.
  const double size = element_size(XG, YG, ZG, 6);
  if (!(det >= det_zero * size * size * size)) {
    IERR = -1;
    if (IPSW >= 0) {
      o.blank();
      o.line(" *** ERROR RETURN FROM TPJA30");
      o.line("     ERROR FLAG = " + iw(IERR, 3));
      tpja30_inputs(o, XG, YG, ZG, DER, IOPT, ID, IWR, IPSW);
    }
    return;
  }
  IERR = 0;
  if (IOPT > 0) {
    for (std::size_t k = 3; k < 9; ++k) AJINV[k] = adj[k];
    for (std::size_t k = 0; k < 9; ++k) AJINV[k] = AJINV[k] / det;
  }
  if (IPSW > 5) {
    o.blank();
    o.line(" LEAVING SUBROUTINE TPJA30");
  }
  if (IPSW >= 8) {
    o.line("     WITH OUTPUT PARAMETERS:");
    o.line("     JACOBI DETERMINANT : " + ew(det, 10, 4));
    if (IOPT > 0) {
      o.line("     INVERSE JACOBIAN MATRIX : ");
      PRMS30(AJINV, 3, 3, IWR);
    }
    o.line("     IERR   = " + iw(IERR, 3));
    o.line(rule());
  }
}

void LHJA30(RealsOut AJINV, Reals XG, Reals YG, Reals ZG, double XI, double ET, double ZE, double& DETJ, I4 IOPT) {
  if (!all_hold(8, {XG.size(), YG.size(), ZG.size()}) || !all_hold(9, {AJINV.size()})) return;
  M3 aj;
  const double* xyz[3] = {XG.data(), YG.data(), ZG.data()};
  for (int c = 0; c < 3; ++c) {
    double e[12];
    hex8_edges(xyz[c], e);
    hex8_jacobian_column(e, XI, ET, ZE, aj, c);
  }
  DETJ = det3(aj);
  if (IOPT > 0) hex8_inverse(aj, DETJ, AJINV);
}

I4 inverted_corner(I4 IELTYP, Reals XG, Reals YG, Reals ZG) {
  constexpr I4 LHEX = 21, TPRI = 32;
  if (IELTYP == LHEX && all_hold(8, {XG.size(), YG.size(), ZG.size()}))
    return Hex8Edges(XG.data(), YG.data(), ZG.data()).inverted_corner();
  if (IELTYP == TPRI && all_hold(6, {XG.size(), YG.size(), ZG.size()})) {
    for (std::size_t k = 0; k < Prism6::node_at.size(); ++k) {
      const auto& c = Prism6::node_at[k];
      std::array<double, 18> der{};
      std::array<double, 9> none{};
      double det = 0;
      I4 s = 0;
      TPDE30(der, c[0], c[1], c[2], 0, 0, -1);
      TPJA30(XG, YG, ZG, der, 0, det, none, 0, 0, -1, s);
      if (det < 0) return static_cast<I4>(k + 1);
    }
  }
  return 0;
}

namespace {

/// How far the determinant of J, the Jacobian at a point whose shape-function derivatives are D, can move
/// when each coordinate of the N nodes is off by up to ROUNDING: to first order ROUNDING times the sum of
/// the sizes of its derivatives with respect to the coordinates (node k's coordinate c moves row i of J by
/// D[k][i] times its move, so det by that times the cofactor (i, c)); the terms of second and third order,
/// each a product of moved rows and rows, are bound by their lengths (Hadamard's inequality), a row moving
/// by up to sqrt(3) ROUNDING times the sum of its coefficients' sizes.
template <class D>
double rounding_margin(const M3& j, const D& d, std::size_t n, double rounding) {
  const M3 adj = adjugate3(j);  // adj(c, i) = cofactor (i, c)
  std::array<double, 3> len{}, move{};
  double first = 0;
  for (int i = 1; i <= 3; ++i) {
    const auto r = static_cast<std::size_t>(i - 1);
    len[r] = std::hypot(at(j, i, 1), at(j, i, 2), at(j, i, 3));
    for (std::size_t k = 0; k < n; ++k) move[r] += std::abs(d[k][r]);
    move[r] *= std::sqrt(3.0) * rounding;
  }
  for (std::size_t k = 0; k < n; ++k)
    for (int c = 1; c <= 3; ++c)
      first += std::abs(d[k][0] * at(adj, c, 1) + d[k][1] * at(adj, c, 2) + d[k][2] * at(adj, c, 3));
  return rounding * first + len[0] * move[1] * move[2] + len[1] * move[0] * move[2] + len[2] * move[0] * move[1] +
         move[0] * move[1] * move[2];
}

/// The integration points of G's stiffness, point k the one nearest corner node k: the 2-point Gauss
/// abscissae of GAUS30 in each natural coordinate of the hexahedron (LHEX31's 2 x 2 x 2 points); for the
/// prism the three points (2/3, 1/6, 1/6) of its triangles times the same two through its thickness.
template <class G>
typename G::Coords integration_point(std::size_t k) {
  double gx[2] = {}, gw[2] = {};
  GAUS30(gx, gw, 2);
  const auto& c = G::node_at[k];
  if constexpr (std::is_same_v<G, Hex8>) return {gx[0] * c[0], gx[0] * c[1], gx[0] * c[2]};
  else return {(1 + 3 * c[0]) / 6, (1 + 3 * c[1]) / 6, gx[0] * c[2]};
}

/// negative_integration_points for the geometry G, the Jacobian summed relative to node 1.
template <class G>
NegativePoints negative_points(Reals XG, Reals YG, Reals ZG, double ROUNDING) {
  constexpr auto n = static_cast<std::size_t>(G::nodes);
  const Reals xyz[3] = {XG, YG, ZG};
  NegativePoints r{G::nodes, 0, 0};
  for (std::size_t p = 0; p < n; ++p) {
    const typename G::Derivs d = G::dshape(integration_point<G>(p));
    M3 j{};
    for (int i = 1; i <= 3; ++i)
      for (int c = 1; c <= 3; ++c)
        for (std::size_t k = 1; k < n; ++k)
          at(j, i, c) += d[k][static_cast<std::size_t>(i - 1)] * (xyz[c - 1][k] - xyz[c - 1][0]);
    const double det = det3(j);
    if (det < 0) ++r.below_zero;
    // How far rounding can move it is asked only of a negative one.
    if (!(det < 0) || !(det < -rounding_margin(j, d, n, ROUNDING)) ||
        volume_is_zero(det, det_zero, element_size(XG, YG, ZG, n)))
      continue;
    if (r.negative++ == 0) r.first = static_cast<I4>(p + 1);
  }
  return r;
}

}  // namespace

NegativePoints negative_integration_points(I4 IELTYP, Reals XG, Reals YG, Reals ZG, double ROUNDING) {
  constexpr I4 LHEX = 21, TPRI = 32;
  if (IELTYP == LHEX && all_hold(8, {XG.size(), YG.size(), ZG.size()}))
    return negative_points<Hex8>(XG, YG, ZG, ROUNDING);
  if (IELTYP == TPRI && all_hold(6, {XG.size(), YG.size(), ZG.size()}))
    return negative_points<Prism6>(XG, YG, ZG, ROUNDING);
  return {};
}

}  // namespace elemgeom

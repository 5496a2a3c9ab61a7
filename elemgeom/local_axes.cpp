// elemgeom/local_axes.cpp: local axes and direction cosines: flat shells (DIRC30), curved-shell nodes
// (RCOS30, LNCS30), straight beams (DCGP30), beam nodes with eccentricities (DCOS31, LNCB31), and the
// stress transformation of a direction-cosine matrix (TRSS30).
//
// Storage: T (direction cosines) holds one axis per row; E (axis matrix) one axis per column; a row of
// RCOS30's nodal array holds, for each global component in turn, the x-, y- and z-axis value.
#include <algorithm>
#include <cmath>
#include <string>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom/listing.hpp"
#include "elemgeom/spans.hpp"
#include "elemgeom/vec3.hpp"
#include "platform/recio.hpp"
#include "runenv/print_line.hpp"

namespace elemgeom {

namespace {

using namespace listing;

void prtlin(std::string_view text) {
  std::string line(text);
  runenv::PRTLIN(line, static_cast<std::int32_t>(line.size()));
}

// The coordinate block and the derivative block of RCOS30's entry trace and error report.
void rcos30_blocks(const Out& o, Reals XG, Reals YG, Reals ZG, Reals DNDL1, Reals DNDL2, Reals NL1L2,
                   std::size_t mek) {
  auto value_line = [&](const char* label, std::size_t k, double v) {
    o.line(std::string(label) + iw(static_cast<std::int64_t>(k + 1), 1) + "  = " + pe(v, 12, 5));
  };
  o.blank(3);
  for (std::size_t k = 0; k < mek; ++k) {
    value_line("     XG", k, XG[k]);
    value_line("     YG", k, YG[k]);
    value_line("     ZG", k, ZG[k]);
  }
  o.blank(3);
  for (std::size_t k = 0; k < mek; ++k) {
    value_line("  DNDL1", k, DNDL1[k]);
    value_line("  DNDL2", k, DNDL2[k]);
    value_line("  NL1L2", k, NL1L2[k]);
  }
}

}  // namespace

void DIRC30(RealsOut T, Reals XG, Reals YG, Reals ZG, I4 IW, I4 IPSW, I4& IERR) {
  if (!all_hold(3, {XG.size(), YG.size(), ZG.size()}) || !all_hold(9, {T.size()})) {
    IERR = SHORT_ARRAY;
    return;
  }
  const V3 p1 = node(XG, YG, ZG, 0), p2 = node(XG, YG, ZG, 1), p3 = node(XG, YG, ZG, 2);
  bool x_case = false;
  V3 x = p2 - p1;
  const double lx = norm(x);
  if (lx < 1e-6) {
    x_case = true;
  } else {
    x = x / lx;
    put_row(T, 0, x);
    V3 z = cross(x, p3 - p1);
    const double lz = norm(z);
    if (lz >= 1e-6) {
      z = z / lz;
      put_row(T, 2, z);
      V3 y = cross(z, x);
      y = y / norm(y);
      put_row(T, 1, y);
      IERR = 0;
      return;
    }
  }
  IERR = -3;
  if (IPSW < 0) return;
  platform::recio::write_line(6, "");
  prtlin(" *** ERROR *** Bad element shape ");
  if (x_case) {
    prtlin("               Local X-axis cannot be defined ");
    prtlin("               Coinciding nodes ");
  } else {
    prtlin("               Local Z-axis cannot be defined ");
    prtlin("               Coinciding nodes or three a nodes on a straight line");
  }
  const Out o(IW);
  o.blank();
  o.line(" *** ERROR RETURN FROM DIRC30 ");
  o.line("     ERROR FLAG =" + iw(IERR, 5));
}

void RCOS30(Reals XG, Reals YG, Reals ZG, Reals DNDL1, Reals DNDL2, Reals NL1L2, RealsOut DCOS, I4 IEL, I4 I,
            I4 MEK, I4 IREF, I4 IW, I4 IPSW, I4& IERR) {
  IERR = 0;
  const std::size_t mek = MEK > 0 ? static_cast<std::size_t>(MEK) : 0;
  if (MEK < 1 || I < 1 || I > MEK) {
    IERR = -1;
    return;
  }
  if (!all_hold(mek, {XG.size(), YG.size(), ZG.size(), DNDL1.size(), DNDL2.size(), NL1L2.size()}) ||
      !all_hold(9 * mek, {DCOS.size()})) {
    IERR = SHORT_ARRAY;
    return;
  }
  const Out o(IW);
  if (IPSW >= 4) {
    o.blank(3);
    o.line(" ENTERING RCOS30 FOR ELEMENT " + iw(IEL, 5) + " :");
    rcos30_blocks(o, XG, YG, ZG, DNDL1, DNDL2, NL1L2, mek);
  }
  // Tangents from the nodes relative to node 1: the same vectors, without the cancellation of absolute
  // coordinates far from the origin.
  V3 v1, v2;
  const V3 first = node(XG, YG, ZG, 0);
  for (std::size_t k = 0; k < mek; ++k) {
    v1 = v1 + DNDL1[k] * (node(XG, YG, ZG, k) - first);
    v2 = v2 + DNDL2[k] * (node(XG, YG, ZG, k) - first);
  }
  const V3 n = cross(v1, v2);
  const double ln = norm(n);
  const V3 span_last = node(XG, YG, ZG, mek - 1) - node(XG, YG, ZG, 0);
  // 0.00001 as held in a 4-byte real, times the squared distance from the first to the last node.
  if (ln - 9.999999747378752e-6 * dot(span_last, span_last) <= 0) {
    IERR = -1;
    if (IPSW < 0) return;
    error_form_a(o, "RCOS30", IERR, 3);
    rcos30_blocks(o, XG, YG, ZG, DNDL1, DNDL2, NL1L2, mek);
    element_in_error(o, "RCOS30", IEL);
    return;
  }
  const V3 z = n / ln;
  V3 x, y;
  if (IREF <= 0) {
    x = v1 / norm(v1);
    y = cross(z, x);
    y = y / norm(y);
  } else {
    double e[9] = {0, 0, 0, 0, 0, 0, z.x, z.y, z.z};
    I4 status = 0;
    LNCS30(e, IREF, IPSW, status);
    x = at3(e, 0);
    y = at3(e, 3);
  }
  const std::size_t row = static_cast<std::size_t>(I - 1);
  for (std::size_t j = 0; j < 3; ++j) {
    DCOS[row + mek * (3 * j + 0)] = x[j];
    DCOS[row + mek * (3 * j + 1)] = y[j];
    DCOS[row + mek * (3 * j + 2)] = z[j];
  }
  if (IPSW >= 4) {
    PRMT30(DCOS, MEK, 9, 1);
    o.blank();
    o.line(leaving_element("RCOS30", IEL));
  }
}

void LNCS30(RealsOut E, I4 IREF, I4 IPSW, I4& IERR) {
  if (!all_hold(9, {E.size()})) {
    IERR = SHORT_ARRAY;
    return;
  }
  const double nx = E[6], ny = E[7], nz = E[8];
  // Reference axis 1 X, 2 Y, 3 Z; 0 or above 3: X with the warning; below 0: X.
  int axis = (IREF >= 1 && IREF <= 3) ? IREF : 1;
  if (IREF == 0 || IREF > 3) IERR = 3;
  auto qualifies = [&](int a) {
    const double p = a == 1 ? std::sqrt(ny * ny + nz * nz)
                   : a == 2 ? std::sqrt(nx * nx + nz * nz)
                            : std::sqrt(nx * nx + ny * ny);
    return p >= 0.001;
  };
  for (int tries = 0; tries < 3 && !qualifies(axis); ++tries) {
    IERR = 3;
    axis = axis % 3 + 1;  // X, Y, Z, X
  }
  V3 t1, t2;
  switch (axis) {
    case 1: t1 = {ny * ny + nz * nz, -nx * ny, -nx * nz}; t2 = {0.0, nz, -ny}; break;
    case 2: t1 = {-nx * ny, nx * nx + nz * nz, -ny * nz}; t2 = {-nz, 0.0, nx}; break;
    default: t1 = {-nx * nz, -ny * nz, nx * nx + ny * ny}; t2 = {ny, -nx, 0.0}; break;
  }
  const double l1 = norm(t1), l2 = norm(t2);
  put3(E, 0, l1 > 0 ? t1 / l1 : t1);
  put3(E, 3, l2 > 0 ? t2 / l2 : t2);
  if (IERR != 0 && IPSW >= 0) {
    const Out o(6);
    error_form_a(o, "LNCS30", IERR, 3, true);
  }
}

void DCGP30(RealsOut T, Reals X, Reals Y, Reals Z) {
  if (!all_hold(3, {X.size(), Y.size(), Z.size()}) || !all_hold(9, {T.size()})) return;
  const V3 p1 = node(X, Y, Z, 0), p2 = node(X, Y, Z, 1), p3 = node(X, Y, Z, 2);
  // Coinciding end nodes, or a guiding point on the beam line, define no axes: T is all zeros then, which
  // the callers' determinant tests reject. On the line means, as for a beam node's axes, that the sine of
  // the angle between the beam and the direction to the guiding point is 1e-6 or less: rounding leaves a
  // point computed on the line a tiny distance off it, and the axes normalised out of that would point
  // anywhere.
  const V3 d = p2 - p1, g = p3 - p1;
  const double lx = norm(d);
  const V3 x = lx > 0 ? d / lx : V3{};
  V3 y = cross(g, x);
  const double ly = norm(y);
  if (!(lx > 0) || !(ly > 1e-6 * norm(g))) {
    std::fill(T.begin(), T.begin() + 9, 0.0);
    return;
  }
  y = y / ly;
  V3 z = cross(x, y);
  z = z / norm(z);
  put_row(T, 0, x);
  put_row(T, 1, y);
  put_row(T, 2, z);
}

void LNCB31(Reals P, Reals G, double ANG, RealsOut E, RealsOut T, I4 IW, I4 IPSW, I4& IERR) {
  if (!all_hold(3, {P.size(), G.size()}) || !all_hold(9, {E.size(), T.size()})) {
    IERR = SHORT_ARRAY;
    return;
  }
  const bool rotate = std::fabs(ANG) >= 0.001;
  double c = 1, s = 0;
  if (rotate) {
    const double a = ANG * 3.141592653589793 / 180.0;
    c = std::cos(a);
    s = std::sin(a);
  }
  auto fail = [&] {
    IERR = -3;
    if (IPSW < 0) return;
    const Out o(IW);
    o.blank(3);
    o.line(" *** ERROR RETURN FROM LNCB31 ***");
    o.line("     ERROR FLAG =" + iw(IERR, 3));
  };
  const V3 g = at3(G, 0) - at3(P, 0);
  const double lg = norm(g);
  if (!(lg > 0)) return fail();  // guiding point on the node: no direction to divide out
  const V3 d = g / lg;
  const V3 t = at3(E, 0);
  const double lt = norm(t);
  if (lt <= 1e-6) return fail();
  const V3 x = t / lt;
  put3(E, 0, x);
  V3 z = cross(x, d);
  const double lz = norm(z);
  if (lz <= 1e-6) return fail();
  z = z / lz;
  put3(E, 6, z);
  V3 y = cross(z, x);
  const double ly = norm(y);
  if (ly <= 1e-6) return fail();
  y = y / ly;
  V3 yr = y, zr = z;
  if (rotate) {
    yr = c * y + s * z;
    zr = -s * y + c * z;
  }
  put3(E, 3, yr);
  put3(E, 6, zr);
  put_row(T, 0, x);
  put_row(T, 1, yr);
  put_row(T, 2, zr);
}

void DCOS31(Reals ANG, Reals GUIDE, Reals POS, RealsOut LAMB, Reals ECC, I4 IW, I4 IPSW, I4 IEL, I4& IERR) {
  if (!all_hold(3, {ANG.size()}) || !all_hold(9, {GUIDE.size(), POS.size()}) || !all_hold(27, {LAMB.size()}) ||
      !all_hold(6, {ECC.size()})) {
    IERR = SHORT_ARRAY;
    return;
  }
  const Out o(IW);
  V3 offset[3];
  double previous[27] = {};
  auto ey = [&](std::size_t j) { return ECC[2 * j]; };
  auto ez = [&](std::size_t j) { return ECC[2 * j + 1]; };
  for (int k = 0;; ++k) {
    V3 p[3];
    for (std::size_t j = 0; j < 3; ++j) p[j] = at3(POS, 3 * j) + offset[j];
    // Tangents of the quadratic through the three positions.
    const V3 t[3] = {2.0 * p[1] - 1.5 * p[0] - 0.5 * p[2], 0.5 * p[2] - 0.5 * p[0],
                     0.5 * p[0] - 2.0 * p[1] + 1.5 * p[2]};
    for (std::size_t j = 0; j < 3; ++j) {
      double e[9] = {t[j].x, t[j].y, t[j].z, 0, 0, 0, 0, 0, 0};
      double scratch[9];
      const double pj[3] = {p[j].x, p[j].y, p[j].z};
      LNCB31(pj, GUIDE.subspan(3 * j, 3), ANG[j], e, scratch, IW, IPSW, IERR);
      std::copy(e, e + 9, LAMB.begin() + static_cast<std::ptrdiff_t>(9 * j));
    }
    if (k == 0) {
      const double eys[3] = {ey(0), ey(1), ey(2)}, ezs[3] = {ez(0), ez(1), ez(2)};
      const double ry = *std::max_element(eys, eys + 3) - *std::min_element(eys, eys + 3);
      const double rz = *std::max_element(ezs, ezs + 3) - *std::min_element(ezs, ezs + 3);
      if (std::fabs(ry) <= 1e-4 && std::fabs(rz) <= 1e-4) break;
    } else {
      bool settled = true;
      for (std::size_t j = 0; j < 3; ++j) {
        const std::size_t b = 9 * j;
        const double c = LAMB[b] * previous[b] + LAMB[b + 3] * previous[b + 3] + LAMB[b + 6] * previous[b + 6];
        if (std::fabs(c) < 0.9999904807207345) settled = false;  // cosine of 0.25 degrees
      }
      if (settled) break;
      if (k >= 9) {
        if (IPSW >= 0) {
          o.blank(2);
          o.line(" *** WARNING ***  ELEMENT NO:" + iw(IEL, 5) + "   (BEAM) HAS NOT CORRECT LOCAL COORDINATE");
          o.line(nx(18) + "SYSTEM IN THE NODES EVEN AFTER 10 ITERATONS. TRY A BEAM");
          o.line(nx(18) + "WITH LESS VARIATION OF THE NODAL ECCENTRICITIES.");
        }
        break;
      }
    }
    std::copy(LAMB.begin(), LAMB.begin() + 27, previous);
    for (std::size_t j = 0; j < 3; ++j)
      offset[j] = ey(j) * at3(LAMB, 9 * j + 3) + ez(j) * at3(LAMB, 9 * j + 6);
  }
  if (IPSW >= 2) {
    o.blank(3);
    o.line(" ENTERING DCOS31 FOR ELEMENT " + iw(IEL, 5) + " :");
    o.blank(2);
    o.line(nx(15) + "ARRAY LAMB :");
    o.blank();
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t r = 0; r < 3; ++r)
        o.line(nx(30) + ew(LAMB[9 * j + r], 10, 4) + ew(LAMB[9 * j + 3 + r], 10, 4) + ew(LAMB[9 * j + 6 + r], 10, 4));
    o.blank();
    o.line(leaving_element("DCOS31", IEL));
  }
  if (IERR != 0 && IPSW >= 0) {
    error_form_a(o, "DCOS31", IERR, 3, true);
    element_in_error(o, "DCOS31", IEL);
  }
}

void TRSS30(Reals A, RealsOut TS) {
  if (!all_hold(9, {A.size()}) || !all_hold(36, {TS.size()})) return;
  static constexpr int pair[6][2] = {{1, 1}, {2, 2}, {3, 3}, {1, 2}, {2, 3}, {3, 1}};
  auto a = [&](int i, int j) { return A[static_cast<std::size_t>((i - 1) + 3 * (j - 1))]; };
  for (int k = 0; k < 6; ++k) {
    const int i = pair[k][0], j = pair[k][1];
    for (int m = 0; m < 6; ++m) {
      const int p = pair[m][0], q = pair[m][1];
      double v = a(i, p) * a(j, q);
      if (m >= 3) v = v + a(i, q) * a(j, p);
      TS[static_cast<std::size_t>(k + 6 * m)] = v;
    }
  }
}

}  // namespace elemgeom

// elemgeom/shape_functions.cpp: shape functions and derivatives of the twelve geometries, and the six
// legacy derivative routines SHTR30, SHQU30, TPDE30, ITDE30, IPDE30, IHDE30, with their formulas as
// described (the geometries' dshape calls them with the standard node tables).
#include <cstddef>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom/geometries.hpp"
#include "elemgeom/listing.hpp"
#include "elemgeom/spans.hpp"

namespace elemgeom {

// ---- legacy derivative routines ------------------------------------------------------------------------

void SHTR30(RealsOut DNDL1, RealsOut DNDL2, RealsOut NL1L2, double L1, double L2) {
  // Sizes are tested before the first write, so a call with a short array leaves the three outputs
  // as they were. The void return gives the caller no sign of it.
  if (!all_hold(6, {DNDL1.size(), DNDL2.size(), NL1L2.size()})) return;
  // L3 depends on the other two and falls by one for a unit rise of L1 or L2. The derivatives
  // below have it eliminated: d(4 L1 L3)/dL1 = 4 L3 - 4 L1 = 4 - 8 L1 - 4 L2.
  const double L3 = 1.0 - L1 - L2;
  // The corners come first, then the mid-side nodes of sides 1-2, 2-3 and 3-1. At L1 = L2 = 1/2
  // the fourth value is 4 * 0.25 = 1 and the other five are 0.
  const double n[6] = {L1 * (2 * L1 - 1), L2 * (2 * L2 - 1), L3 * (2 * L3 - 1),
                       4 * L1 * L2,       4 * L2 * L3,       4 * L1 * L3};
  const double d1[6] = {4 * L1 - 1, 0.0, 4 * L1 + 4 * L2 - 3, 4 * L2, -4 * L2, 4 - 8 * L1 - 4 * L2};
  const double d2[6] = {0.0, 4 * L2 - 1, 4 * L1 + 4 * L2 - 3, 4 * L1, 4 - 4 * L1 - 8 * L2, -4 * L1};
  for (std::size_t k = 0; k < 6; ++k) {
    NL1L2[k] = n[k];
    DNDL1[k] = d1[k];
    DNDL2[k] = d2[k];
  }
}

void SHQU30(RealsOut DNXI, RealsOut DNET, RealsOut SHP, double XI, double ET, Reals XIS, Reals ETS) {
  if (!all_hold(8, {DNXI.size(), DNET.size(), SHP.size(), XIS.size(), ETS.size()})) return;
  for (std::size_t k = 0; k < 8; ++k) {
    const double xi = XIS[k], et = ETS[k];
    // The 1-based number selects the formula: even nodes are mid-side, odd ones are corners. XIS
    // and ETS must therefore list the nodes in that order round the element. At the centre the
    // corners give -1/4 and the mid-side nodes 1/2, and 4 * (-1/4) + 4 * 1/2 = 1.
    const int node = static_cast<int>(k) + 1;
    if (node == 2 || node == 6) {          // mid-side node on a side of constant ET
      // The parabola runs along the side, so the node's own xi does not enter; with et = +1 or -1
      // the other factor falls linearly from 1 on the node's side to 0 on the opposite one.
      SHP[k] = (1 - XI * XI) * (1 + ET * et) / 2;
      DNXI[k] = -XI * (1 + ET * et);
      DNET[k] = et * (1 - XI * XI) / 2;
    } else if (node == 4 || node == 8) {   // mid-side node on a side of constant XI
      SHP[k] = (1 - ET * ET) * (1 + XI * xi) / 2;
      DNXI[k] = xi * (1 - ET * ET) / 2;
      DNET[k] = -ET * (1 + XI * xi);
    } else {                               // corner
      SHP[k] = (1 + XI * xi) * (1 + ET * et) * (XI * xi + ET * et - 1) / 4;
      // With a = XI * xi and b = ET * et, the derivative of (1 + a)(a + b - 1) by a is 2a + b; the
      // leading xi is the chain-rule factor da/dXI.
      DNXI[k] = xi * (1 + ET * et) * (2 * XI * xi + ET * et) / 4;
      DNET[k] = et * (1 + XI * xi) * (2 * ET * et + XI * xi) / 4;
    }
  }
}

void TPDE30(RealsOut DER, double AL1, double AL2, double ZET, I4 ID, I4 IWR, I4 IPSW) {
  using namespace listing;
  const Out o(IWR);
  // The trace levels are nested: 6 gives the entering and leaving lines, 7 adds the arguments and
  // 8 the table of results.
  if (IPSW >= 6) {
    o.blank();
    o.line(rule());
    o.line(" ENTERING SUBROUTINE TPDE30");
  }
  if (IPSW >= 7) {
    o.line("     WITH INPUT PARAMETERS:");
    o.line("     AL1    : " + ew(AL1, 10, 4));
    o.line("     AL2    : " + ew(AL2, 10, 4));
    o.line("     ZET    : " + ew(ZET, 10, 4));
    o.line("     ID     : " + iw(ID, 3));
    o.line("     IWR    : " + iw(IWR, 3));
    o.line("     IPSW   : " + iw(IPSW, 3));
  }
  // DER is a 6 x 3 matrix stored by columns, hence the 18 words. The test stands after the entry
  // trace, so the arguments are printed even when DER is refused.
  if (!all_hold(18, {DER.size()})) return;
  const double L3 = 1.0 - AL1 - AL2;
  // m and p are the linear weights of the lower and upper triangle: ZET = -1 gives m = 1, p = 0.
  // The shape functions are L1, L2 and L3 times m, then the same times p.
  const double m = (1 - ZET) / 2, p = (1 + ZET) / 2;
  const double c1[6] = {m, 0.0, -m, p, 0.0, -p};
  const double c2[6] = {0.0, m, -m, 0.0, p, -p};
  // The ZET derivatives of m and p are -1/2 and +1/2, so the two halves differ in sign alone.
  const double c3[6] = {-AL1 / 2, -AL2 / 2, -L3 / 2, AL1 / 2, AL2 / 2, L3 / 2};
  for (std::size_t k = 0; k < 6; ++k) {
    DER[k] = c1[k];
    DER[6 + k] = c2[k];
    DER[12 + k] = c3[k];
  }
  if (IPSW >= 6) {
    o.blank();
    o.line(" LEAVING SUBROUTINE TPDE30");
  }
  if (IPSW >= 8) {
    o.line("     WITH OUTPUT PARAMETERS:");
    o.line("     DERIVATIVES OF THE SHAPE FUNCTIONS ");
    o.line("     WITH RESPECT TO :");
    o.line("         L1            L2           ZETA ");
    for (std::size_t k = 0; k < 6; ++k) {
      const double row[3] = {DER[k], DER[6 + k], DER[12 + k]};
      o.line(nx(6) + e_list(row));
    }
    o.line(rule());
  }
}

void ITDE30(RealsOut DNDL1, RealsOut DNDL2, RealsOut DNDL3, double RL1, double RL2, double RL3, double RL4) {
  if (!all_hold(10, {DNDL1.size(), DNDL2.size(), DNDL3.size()})) return;
  // RL4 is taken as 1 - RL1 - RL2 - RL3 when differentiating, so a term in RL4 contributes with a
  // minus sign: d(4 RL1 RL4)/dRL1 = 4 (RL4 - RL1). The routine does not test that the four
  // arguments add up to one. The entries follow the node order of Tet10::shape4.
  const double d1[10] = {4 * RL1 - 1, 4 * RL2, 0.0, 0.0, 0.0, 4 * RL3, 4 * (RL4 - RL1), -4 * RL2, -4 * RL3,
                         1 - 4 * RL4};
  const double d2[10] = {0.0, 4 * RL1, 4 * RL2 - 1, 4 * RL3, 0.0, 0.0, -4 * RL1, 4 * (RL4 - RL2), -4 * RL3,
                         1 - 4 * RL4};
  const double d3[10] = {0.0, 0.0, 0.0, 4 * RL2, 4 * RL3 - 1, 4 * RL1, -4 * RL1, -4 * RL2, 4 * (RL4 - RL3),
                         1 - 4 * RL4};
  for (std::size_t k = 0; k < 10; ++k) {
    DNDL1[k] = d1[k];
    DNDL2[k] = d2[k];
    DNDL3[k] = d3[k];
  }
}

void IPDE30(RealsOut DNDL1, RealsOut DNDL2, RealsOut DNZE, double RL1, double RL2, double RL3, double ZE) {
  if (!all_hold(15, {DNDL1.size(), DNDL2.size(), DNZE.size()})) return;
  const double L1 = RL1, L2 = RL2, L3 = RL3, z = ZE;
  // These are the L1 derivatives of the functions in Prism15::shape3, in its node order, with L3 =
  // 1 - L1 - L2 eliminated; that is why the L3 corner entries carry the opposite sign. At L1 = 1,
  // z = -1 the first entry is 2 - 1 + 2 + 0 = 3.
  const double d1[15] = {2 * L1 - 1 - 2 * L1 * z + (z + z * z) / 2,
                         2 * L2 * (1 - z),
                         0.0,
                         -2 * L2 * (1 - z),
                         1 - 2 * L3 + 2 * L3 * z - (z + z * z) / 2,
                         2 * (1 - z) * (L3 - L1),
                         1 - z * z,
                         0.0,
                         z * z - 1,
                         2 * L1 - 1 + 2 * L1 * z + (z * z - z) / 2,
                         2 * L2 * (1 + z),
                         0.0,
                         -2 * L2 * (1 + z),
                         1 - 2 * L3 - 2 * L3 * z + (z - z * z) / 2,
                         2 * (1 + z) * (L3 - L1)};
  // The L2 derivatives follow from those by L1 with the roles of L1 and L2 exchanged; the entries
  // of the pure L3 nodes stay the same.
  const double d2[15] = {0.0,
                         2 * L1 * (1 - z),
                         2 * L2 - 1 - 2 * L2 * z + (z + z * z) / 2,
                         2 * (1 - z) * (L3 - L2),
                         1 - 2 * L3 + 2 * L3 * z - (z + z * z) / 2,
                         -2 * L1 * (1 - z),
                         0.0,
                         1 - z * z,
                         z * z - 1,
                         0.0,
                         2 * L1 * (1 + z),
                         2 * L2 - 1 + 2 * L2 * z + (z * z - z) / 2,
                         2 * (1 + z) * (L3 - L2),
                         1 - 2 * L3 - 2 * L3 * z + (z - z * z) / 2,
                         -2 * L1 * (1 + z)};
  // Here the area coordinates are held fixed. The first five entries and the nine after them
  // differ because the lower layer carries 1 - z and the upper one 1 + z; the middle three come
  // from 1 - z * z.
  const double dz[15] = {L1 / 2 - L1 * L1 + L1 * z,
                         -2 * L1 * L2,
                         L2 / 2 - L2 * L2 + L2 * z,
                         -2 * L2 * L3,
                         L3 / 2 - L3 * L3 + L3 * z,
                         -2 * L1 * L3,
                         -2 * L1 * z,
                         -2 * L2 * z,
                         -2 * L3 * z,
                         -L1 / 2 + L1 * L1 + L1 * z,
                         2 * L1 * L2,
                         -L2 / 2 + L2 * L2 + L2 * z,
                         2 * L2 * L3,
                         -L3 / 2 + L3 * L3 + L3 * z,
                         2 * L1 * L3};
  for (std::size_t k = 0; k < 15; ++k) {
    DNDL1[k] = d1[k];
    DNDL2[k] = d2[k];
    DNZE[k] = dz[k];
  }
}

void IHDE30(RealsOut DNXI, RealsOut DNET, RealsOut DNZE, double XI, double ET, double ZE) {
  if (!all_hold(20, {DNXI.size(), DNET.size(), DNZE.size()})) return;
  const double xi = XI, eta = ET, zeta = ZE;
  for (std::size_t k = 0; k < 20; ++k) {
    const double xs = Hex20::xi_sign[k], es = Hex20::et_sign[k], zs = Hex20::ze_sign[k];
    const int node = static_cast<int>(k) + 1;
    // The node number tells which edge direction a mid-edge node lies on: this group along xi, the
    // next along eta, 9 to 12 along zeta, the rest are corners. Hex20::shape makes the same choice
    // from the zero signs in the tables, so numbering and tables must change together.
    if (node == 2 || node == 6 || node == 14 || node == 18) {
      DNXI[k] = -(xi / 2) * (1 + eta * es) * (1 + zeta * zs);
      DNET[k] = es * (1 - xi * xi) / 4 * (1 + zeta * zs);
      DNZE[k] = zs * (1 - xi * xi) / 4 * (1 + eta * es);
    } else if (node == 4 || node == 8 || node == 16 || node == 20) {
      DNXI[k] = xs * (1 - eta * eta) / 4 * (1 + zeta * zs);
      DNET[k] = -(eta / 2) * (1 + xi * xs) * (1 + zeta * zs);
      DNZE[k] = zs * (1 - eta * eta) / 4 * (1 + xi * xs);
    } else if (node >= 9 && node <= 12) {
      DNXI[k] = xs * (1 - zeta * zeta) / 4 * (1 + eta * es);
      DNET[k] = es * (1 - zeta * zeta) / 4 * (1 + xi * xs);
      DNZE[k] = -(zeta / 2) * (1 + xi * xs) * (1 + eta * es);
    } else {
      // With a, b, c the products of coordinate and sign, the derivative of (1 + a)(a + b + c - 2)
      // by a is 2a + b + c - 1, which is the last factor.
      DNXI[k] = xs * (1 + eta * es) * (1 + zeta * zs) * (2 * xi * xs + eta * es + zeta * zs - 1) / 8;
      DNET[k] = es * (1 + xi * xs) * (1 + zeta * zs) * (2 * eta * es + xi * xs + zeta * zs - 1) / 8;
      DNZE[k] = zs * (1 + xi * xs) * (1 + eta * es) * (2 * zeta * zs + xi * xs + eta * es - 1) / 8;
    }
  }
}

// ---- the twelve geometries -----------------------------------------------------------------------------

Beam2::Values Beam2::shape(const Coords& c) { return {(1 - c[0]) / 2, (1 + c[0]) / 2}; }
// The functions are linear, so the slopes hold at every point and the argument is not read.
Beam2::Derivs Beam2::dshape(const Coords&) { return {{{-0.5}, {0.5}}}; }

Beam3::Values Beam3::shape(const Coords& c) {
  const double xi = c[0];
  // The nodes lie at xi = -1, 0 and 1 in this order, with the middle node second. At xi = 0.5 the
  // values are -0.125, 0.75 and 0.375, which add up to 1.
  return {-xi * (1 - xi) / 2, 1 - xi * xi, xi * (1 + xi) / 2};
}
Beam3::Derivs Beam3::dshape(const Coords& c) {
  const double xi = c[0];
  return {{{xi - 0.5}, {-2 * xi}, {xi + 0.5}}};
}

Tri3::Values Tri3::shape(const Coords& c) { return {c[0], c[1], 1 - c[0] - c[1]}; }
Tri3::Derivs Tri3::dshape(const Coords&) { return {{{1, 0}, {0, 1}, {-1, -1}}}; }

Tri6::Values Tri6::shape(const Coords& c) {
  const double L1 = c[0], L2 = c[1], L3 = 1 - L1 - L2;
  return {L1 * (2 * L1 - 1), L2 * (2 * L2 - 1), L3 * (2 * L3 - 1), 4 * L1 * L2, 4 * L2 * L3, 4 * L1 * L3};
}
Tri6::Derivs Tri6::dshape(const Coords& c) {
  double d1[6], d2[6], n[6];
  // SHTR30 delivers values and derivatives together; n is needed as its output and then dropped.
  SHTR30(d1, d2, n, c[0], c[1]);
  Derivs d;
  for (int k = 0; k < 6; ++k) d[k] = {d1[k], d2[k]};
  return d;
}

Quad4::Values Quad4::shape(const Coords& c) {
  Values n;
  // For a node coordinate s of +1 or -1, (1 + c * s) / 2 is 1 at the node and 0 on the opposite
  // side, so the product is 1 at its own corner and 0 at the other three.
  for (int k = 0; k < 4; ++k) n[k] = (1 + c[0] * node_at[k][0]) * (1 + c[1] * node_at[k][1]) / 4;
  return n;
}
Quad4::Derivs Quad4::dshape(const Coords& c) {
  Derivs d;
  for (int k = 0; k < 4; ++k) {
    const double xs = node_at[k][0], es = node_at[k][1];
    d[k] = {xs * (1 + c[1] * es) / 4, es * (1 + c[0] * xs) / 4};
  }
  return d;
}

Quad8::Values Quad8::shape(const Coords& c) {
  const double xi = c[0], eta = c[1];
  Values n;
  for (int k = 0; k < 8; ++k) {
    const double xs = xi_sign[k], es = et_sign[k];
    // The 0-based indices 1, 5 and 3, 7 are the nodes 2, 6 and 4, 8 of SHQU30. The formulas repeat
    // its SHP, so a change to one needs the same change in the other to keep values and
    // derivatives consistent.
    if (k == 1 || k == 5) n[k] = (1 - xi * xi) * (1 + eta * es) / 2;
    else if (k == 3 || k == 7) n[k] = (1 - eta * eta) * (1 + xi * xs) / 2;
    else n[k] = (1 + xi * xs) * (1 + eta * es) * (xi * xs + eta * es - 1) / 4;
  }
  return n;
}
Quad8::Derivs Quad8::dshape(const Coords& c) {
  double dx[8], de[8], n[8];
  SHQU30(dx, de, n, c[0], c[1], xi_sign, et_sign);
  Derivs d;
  for (int k = 0; k < 8; ++k) d[k] = {dx[k], de[k]};
  return d;
}

Tet4::Values Tet4::shape(const Coords& c) { return {c[0], c[1], c[2], 1 - c[0] - c[1] - c[2]}; }
Tet4::Derivs Tet4::dshape(const Coords&) { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, -1, -1}}}; }

// Corners and mid-edge nodes alternate round the base, then come the three edges to the fourth
// corner and that corner itself. At the centroid the corners give 0.25 * (-0.5) = -0.125 and the
// edges 0.25, in sum -0.5 + 1.5 = 1.
Tet10::Values Tet10::shape4(double rl1, double rl2, double rl3, double rl4) {
  return {rl1 * (2 * rl1 - 1), 4 * rl1 * rl2, rl2 * (2 * rl2 - 1), 4 * rl2 * rl3, rl3 * (2 * rl3 - 1),
          4 * rl1 * rl3,       4 * rl1 * rl4, 4 * rl2 * rl4,       4 * rl3 * rl4, rl4 * (2 * rl4 - 1)};
}
Tet10::Values Tet10::shape(const Coords& c) { return shape4(c[0], c[1], c[2], 1 - c[0] - c[1] - c[2]); }
Tet10::Derivs Tet10::dshape(const Coords& c) {
  double d1[10], d2[10], d3[10];
  ITDE30(d1, d2, d3, c[0], c[1], c[2], 1 - c[0] - c[1] - c[2]);
  Derivs d;
  for (int k = 0; k < 10; ++k) d[k] = {d1[k], d2[k], d3[k]};
  return d;
}

Prism6::Values Prism6::shape(const Coords& c) {
  const double L1 = c[0], L2 = c[1], L3 = 1 - L1 - L2, m = (1 - c[2]) / 2, p = (1 + c[2]) / 2;
  return {L1 * m, L2 * m, L3 * m, L1 * p, L2 * p, L3 * p};
}
Prism6::Derivs Prism6::dshape(const Coords& c) {
  double der[18];
  // The last argument is the print switch; -1 lies below the trace levels of TPDE30, so evaluating
  // derivatives prints nothing.
  TPDE30(der, c[0], c[1], c[2], 0, 6, -1);
  Derivs d;
  for (int k = 0; k < 6; ++k) d[k] = {der[k], der[6 + k], der[12 + k]};
  return d;
}

Prism15::Values Prism15::shape3(double l1, double l2, double l3, double ze) {
  const double m = 1 - ze, p = 1 + ze, b = 1 - ze * ze;
  // b takes the mid-height node's share out of the corner functions. At L = 1, ze = -1 this is (1
  // * 2 - 0) / 2 = 1; at ze = 0 it is (1 - 1) / 2 = 0, while the mid-height function l1 * b is 1
  // there.
  auto bottom = [&](double L) { return L * ((2 * L - 1) * m - b) / 2; };
  auto top = [&](double L) { return L * ((2 * L - 1) * p - b) / 2; };
  return {bottom(l1), 2 * l1 * l2 * m, bottom(l2), 2 * l2 * l3 * m, bottom(l3), 2 * l3 * l1 * m,
          l1 * b,     l2 * b,          l3 * b,
          top(l1),    2 * l1 * l2 * p, top(l2),    2 * l2 * l3 * p, top(l3),    2 * l3 * l1 * p};
}
Prism15::Values Prism15::shape(const Coords& c) { return shape3(c[0], c[1], 1 - c[0] - c[1], c[2]); }
Prism15::Derivs Prism15::dshape(const Coords& c) {
  double d1[15], d2[15], dz[15];
  IPDE30(d1, d2, dz, c[0], c[1], 1 - c[0] - c[1], c[2]);
  Derivs d;
  for (int k = 0; k < 15; ++k) d[k] = {d1[k], d2[k], dz[k]};
  return d;
}

Hex8::Derivs Hex8::dshape(const Coords& c) {
  Derivs d;
  for (int k = 0; k < 8; ++k) {
    const double xs = xi_sign[k], es = et_sign[k], zs = ze_sign[k];
    // The derivative by a coordinate replaces that coordinate's factor with its sign and keeps the
    // other two.
    d[k] = {xs * (1 + c[1] * es) * (1 + c[2] * zs) / 8, es * (1 + c[0] * xs) * (1 + c[2] * zs) / 8,
            zs * (1 + c[0] * xs) * (1 + c[1] * es) / 8};
  }
  return d;
}

Hex20::Values Hex20::shape(const Coords& c) {
  const double xi = c[0], eta = c[1], zeta = c[2];
  Values n;
  for (int k = 0; k < 20; ++k) {
    const double xs = xi_sign[k], es = et_sign[k], zs = ze_sign[k];
    // A mid-edge node has a zero sign in the direction of its edge, and the comparison is exact
    // because the signs are table entries, not computed values. At the centre the corners give
    // -2/8 and the mid-edge nodes 1/4: 8 * (-0.25) + 12 * 0.25 = 1.
    if (xs == 0) n[k] = (1 - xi * xi) * (1 + eta * es) * (1 + zeta * zs) / 4;
    else if (es == 0) n[k] = (1 - eta * eta) * (1 + xi * xs) * (1 + zeta * zs) / 4;
    else if (zs == 0) n[k] = (1 - zeta * zeta) * (1 + xi * xs) * (1 + eta * es) / 4;
    else n[k] = (1 + xi * xs) * (1 + eta * es) * (1 + zeta * zs) * (xi * xs + eta * es + zeta * zs - 2) / 8;
  }
  return n;
}
Hex20::Derivs Hex20::dshape(const Coords& c) {
  double dx[20], de[20], dz[20];
  IHDE30(dx, de, dz, c[0], c[1], c[2]);
  Derivs d;
  for (int k = 0; k < 20; ++k) d[k] = {dx[k], de[k], dz[k]};
  return d;
}

// ---- element type codes ----------------------------------------------------------------------------------

const ElementType* element_type(std::int32_t IELTYP) {
  // Several codes share one geometry, such as 24 and 60 for Quad4, so callers branch on the
  // geometry and not on the code. The table is static: the returned pointer stays valid for the
  // whole run and must not be freed.
  static constexpr ElementType table[] = {
      {15, Geometry::Beam2, 2, Region::Beam},    {22, Geometry::Beam3, 3, Region::Beam},
      {23, Geometry::Beam3, 3, Region::Beam},    {25, Geometry::Tri3, 3, Region::Wedge},
      {59, Geometry::Tri3, 3, Region::Wedge},    {26, Geometry::Tri6, 6, Region::Wedge},
      {34, Geometry::Tri6, 6, Region::Wedge},    {24, Geometry::Quad4, 4, Region::Box},
      {60, Geometry::Quad4, 4, Region::Box},     {28, Geometry::Quad8, 8, Region::Box},
      {35, Geometry::Quad8, 8, Region::Box},     {33, Geometry::Tet4, 4, Region::Tetra},
      {31, Geometry::Tet10, 10, Region::Tetra},  {32, Geometry::Prism6, 6, Region::Wedge},
      {30, Geometry::Prism15, 15, Region::Wedge}, {21, Geometry::Hex8, 8, Region::Box},
      {20, Geometry::Hex20, 20, Region::Box}};
  for (const ElementType& t : table)
    if (t.code == IELTYP) return &t;
  // An unknown code gives a null pointer, which callers have to test before reading the geometry
  // or the node count.
  return nullptr;
}

}  // namespace elemgeom

// elemgeom/coordinates.cpp: the global point of an element at given natural coordinates, one routine per
// geometry. Solids combine the node coordinates with the shape functions; shells and beams first move
// each node across the thickness along its local axes (shell normal; beam y' and z').
#include <array>
#include <cstddef>
#include <string>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom/geometries.hpp"
#include "elemgeom/listing.hpp"
#include "elemgeom/spans.hpp"
#include "elemgeom/vec3.hpp"

namespace elemgeom {

namespace {

using namespace listing;

// ---- traces and the error report ----

// Entry trace of the element style: heading, node table, the natural-coordinate lines, the numbers.
void element_entry(const Out& o, std::string_view name, I4 iel, Reals XG, Reals YG, Reals ZG, std::size_t n,
                   std::initializer_list<std::string> natural, I4 IW, I4 IPSW) {
  o.blank(3);
  o.line(" ENTERING " + std::string(name) + " FOR ELEMENT NO:" + iw(iel, 4));
  o.blank();
  o.line("     NODAL POINT COORDINATES:");
  o.line("            NODE         XG         YG         ZG    ");
  // The table reads n entries of each array without a check, so a public routine tests the sizes
  // before it calls for the trace. Nodes are printed from 1, while the arrays count from 0.
  for (std::size_t k = 0; k < n; ++k)
    o.line(nx(8) + iw(static_cast<std::int64_t>(k + 1), 5) + nx(10) + pe(XG[k], 10, 3) + nx(1) + pe(YG[k], 10, 3) +
           nx(1) + pe(ZG[k], 10, 3));
  o.blank();
  for (const std::string& l : natural) o.line(l);
  o.blank();
  o.line("     IEL=" + iw(iel, 4) + nx(3) + "IW=" + iw(IW, 4) + nx(3) + "IPSW=" + iw(IPSW, 4));
}

// Builds one natural-coordinate line: five blanks, the heading, then three labelled values
// separated by three blanks. The labels carry their own "=", as in "XI=", so triangles,
// quadrilaterals, solids and beams can share it.
std::string three(const char* head, const char* a, double va, const char* b, double vb, const char* c,
                   double vc) {
  return std::string("     ") + head + a + pe(va, 12, 4) + nx(3) + b + pe(vb, 12, 4) + nx(3) + c + pe(vc, 12, 4);
}

// The result line and the exit line of the element style.
void element_exit(const Out& o, std::string_view name, I4 iel, double x, double y, double z) {
  o.blank();
  o.line("     THE GLOBAL COORDINATES IN THE POINT:  X=" + pe(x, 10, 3) + nx(3) + "Y=" + pe(y, 10, 3) + nx(3) +
         "Z=" + pe(z, 10, 3));
  o.blank();
  o.line(" LEAVING " + std::string(name) + " FOR ELEMENT NO:" + iw(iel, 4));
}

// Error report of the shell and beam members (form B, then the result and exit lines).
void coordinate_error(const Out& o, std::string_view name, I4 iel, I4 ierr, double x, double y, double z) {
  o.blank();
  o.line(" *** ERROR RETURN FROM " + std::string(name));
  o.line("     ERROR FLAG =" + iw(ierr, 5));
  // The point printed is whatever X, Y, Z hold at the failure, and that differs by caller: the
  // values passed in for a flat shell, the sum over the nodes already done for a curved shell,
  // zeros for a beam.
  element_exit(o, name, iel, x, y, z);
}

// Subroutine-style trace of XYZ04, XYZ06, XYZ08.
void subroutine_entry(const Out& o, std::string_view name, const std::string& coords, Reals XG, Reals YG,
                      Reals ZG, std::size_t n, I4 iel, I4 IW, I4 IPSW) {
  o.blank();
  o.line(rule());
  o.line(" ENTERING SUBROUTINE " + std::string(name));
  o.line("     WITH INPUT PARAMETERS:");
  o.line(coords);
  o.blank();
  coordinate_lines(o, XG, YG, ZG, n, 5);
  o.line("     IELNO       : " + iw(iel, 5));
  o.line("     IW          : " + iw(IW, 5));
  o.line("     IPSW        : " + iw(IPSW, 5));
}

// Counterpart of subroutine_entry for the three solids with this trace style. It takes the
// finished point, so it has to follow combine.
void subroutine_exit(const Out& o, std::string_view name, double x, double y, double z) {
  o.blank();
  o.line(" LEAVING SUBROUTINE " + std::string(name));
  o.line("     WITH OUTPUT PARAMETERS:");
  o.line("     COORDINATES OF THE POINT : ");
  o.line("     XGP= " + pe(x, 10, 3) + " YGP= " + pe(y, 10, 3) + " ZGP= " + pe(z, 10, 3));
}

// ---- the combinations ----

// X = sum of N_i XG(i), and Y, Z alike, in node order.
template <std::size_t N>
void combine(const std::array<double, N>& n, Reals XG, Reals YG, Reals ZG, double& X, double& Y, double& Z) {
  // The sums run in locals and are stored only after the loop, so the node arrays stay unchanged
  // while they are read, even if an output refers to one of their entries.
  double x = 0, y = 0, z = 0;
  for (std::size_t k = 0; k < N; ++k) {
    x += n[k] * XG[k];
    y += n[k] * YG[k];
    z += n[k] * ZG[k];
  }
  X = x;
  Y = y;
  Z = z;
}

// Tests that all three coordinate arrays have at least n entries; longer ones are accepted. The
// loops below index without checks and rely on it. On failure the solids return without a flag,
// while the shells and beams set IERR to SHORT_ARRAY.
bool holds_nodes(std::size_t n, Reals XG, Reals YG, Reals ZG) {
  return all_hold(n, {XG.size(), YG.size(), ZG.size()});
}

// The flat shells: one normal for the element, from DIRC30 on nodes 1, 2, 3.
template <std::size_t N>
void flat_shell(std::string_view name, const std::array<double, N>& n, double& X, double& Y, double& Z,
                Reals XG, Reals YG, Reals ZG, double ZE, Reals THICK, I4 IEL, I4 IW, I4 IPSW, I4& IERR) {
  double t[9];
  DIRC30(t, XG, YG, ZG, IW, IPSW, IERR);
  // Only a negative flag stops the work. The report needs IPSW of 0 or more, so a negative IPSW
  // silences it and leaves IERR as the only sign. X, Y, Z have not been assigned yet and keep the
  // caller's values.
  if (IERR < 0) {
    if (IPSW >= 0) coordinate_error(Out(IW), name, IEL, IERR, X, Y, Z);
    return;
  }
  // The normal sits in every third entry from index 2, the same places XHZ03 reads, so the map and
  // its inverse use the same direction.
  const V3 nrm{t[2], t[5], t[8]};
  double x = 0, y = 0, z = 0;
  for (std::size_t k = 0; k < N; ++k) {
    // Each node is moved along the normal by half its own thickness times ZE before the shape
    // functions weight it. With THICK 0.2 and ZE 1 the shift is 0.1, with ZE -1 it is -0.1, and
    // with ZE 0 the node stays where it is. Differing nodal thicknesses are thereby interpolated
    // too.
    x += n[k] * (XG[k] + 0.5 * ZE * THICK[k] * nrm.x);
    y += n[k] * (YG[k] + 0.5 * ZE * THICK[k] * nrm.y);
    z += n[k] * (ZG[k] + 0.5 * ZE * THICK[k] * nrm.z);
  }
  X = x;
  Y = y;
  Z = z;
  if (IPSW >= 3) element_exit(Out(IW), name, IEL, X, Y, Z);
}

// The curved shells: the normal of each node from RCOS30 with the derivatives at the node's own
// coordinates; NODE_DERIVS(k, d1, d2, values) evaluates them.
template <std::size_t N, class NodeDerivs>
void curved_shell(std::string_view name, const std::array<double, N>& n, NodeDerivs node_derivs, double& X,
                  double& Y, double& Z, Reals XG, Reals YG, Reals ZG, double ZE, Reals THICK, I4 IEL, I4 IW,
                  I4 IPSW, I4& IERR) {
  // The sums are built directly in the outputs here, so they must start from zero, and X, Y, Z
  // must not refer to entries of the node arrays, which are still being read.
  X = Y = Z = 0;
  // Nine direction cosines for each node, stored node by node within each component: component j
  // of node k is at k + N * j. For N = 6 and k = 1 the normal is read from entries 13, 31 and 49.
  double dcos[N * 9] = {};
  for (std::size_t k = 0; k < N; ++k) {
    double d1[N], d2[N], v[N];
    node_derivs(k, d1, d2, v);
    // RCOS30 gets the node number counted from 1, but the result is read back with k counted from
    // 0. It runs once per node because a curved surface has a different normal at each one.
    RCOS30(XG, YG, ZG, d1, d2, v, dcos, IEL, static_cast<I4>(k + 1), static_cast<I4>(N), 0, IW, IPSW, IERR);
    // A failure at node k leaves X, Y, Z with the contributions of the nodes before it, not a
    // usable point. The caller has to look at IERR before using them.
    if (IERR < 0) {
      if (IPSW >= 0) coordinate_error(Out(IW), name, IEL, IERR, X, Y, Z);
      return;
    }
    const V3 nrm{dcos[k + N * 2], dcos[k + N * 5], dcos[k + N * 8]};  // z-axis of node k
    X += n[k] * (XG[k] + 0.5 * THICK[k] * ZE * nrm.x);
    Y += n[k] * (YG[k] + 0.5 * THICK[k] * ZE * nrm.y);
    Z += n[k] * (ZG[k] + 0.5 * THICK[k] * ZE * nrm.z);
  }
  if (IPSW >= 3) element_exit(Out(IW), name, IEL, X, Y, Z);
}

// The beams: nodal axes from DCOS31 with angles 270, guiding points at the nodes plus the beam length
// times the orientation vectors, and zero eccentricities; then the section terms along y' and z'.
template <std::size_t N>
void beam(std::string_view name, const std::array<double, N>& n, const std::array<V3, 3>& pos,
          const std::array<V3, 3>& guide, double& X, double& Y, double& Z, RealsOut LAMB, Reals XG, Reals YG,
          Reals ZG, double ET, double ZE, Reals THY, Reals THZ, I4 IEL, I4 IW, I4 IPSW, I4& IERR) {
  const double ang[3] = {270.0, 270.0, 270.0};
  const double ecc[6] = {0, 0, 0, 0, 0, 0};
  double g[9], p[9];
  // Packs the guiding points and positions into flat arrays with three values per node: node 1
  // takes entries 0 to 2, node 2 entries 3 to 5, node 3 entries 6 to 8.
  for (std::size_t j = 0; j < 3; ++j) {
    put3(g, 3 * j, guide[j]);
    put3(p, 3 * j, pos[j]);
  }
  // Cleared before the axes are computed, so a failed return gives a point of zeros rather than
  // the caller's old values.
  X = Y = Z = 0;
  // The axes go straight into the caller's LAMB, which is therefore a result of the routine as
  // well as the input of the loop below. It needs 27 entries, nine for each of three nodes, even
  // when N is 2.
  DCOS31(ang, g, p, LAMB, ecc, IW, IPSW, IEL, IERR);
  if (IERR < 0) {
    if (IPSW >= 0) coordinate_error(Out(IW), name, IEL, IERR, X, Y, Z);
    return;
  }
  double x = 0, y = 0, z = 0;
  for (std::size_t k = 0; k < N; ++k) {
    // Within a node's nine entries y' starts at offset 3 and z' at offset 6. For node 2 (k = 1)
    // they start at 12 and 15.
    const V3 yk = at3(LAMB, 9 * k + 3), zk = at3(LAMB, 9 * k + 6);
    // Half the section size times the natural coordinate gives the offset along each axis. With
    // THY 0.4 and ET 1 the node moves 0.2 along y'; with ET and ZE both 0 the point stays on the
    // line through the nodes.
    x += n[k] * (XG[k] + 0.5 * ET * THY[k] * yk.x + 0.5 * ZE * THZ[k] * zk.x);
    y += n[k] * (YG[k] + 0.5 * ET * THY[k] * yk.y + 0.5 * ZE * THZ[k] * zk.y);
    z += n[k] * (ZG[k] + 0.5 * ET * THY[k] * yk.z + 0.5 * ZE * THZ[k] * zk.z);
  }
  X = x;
  Y = y;
  Z = z;
  if (IPSW >= 3) element_exit(Out(IW), name, IEL, X, Y, Z);
}

}  // namespace

// ---- solids ----

void XYZ04(double& X, double& Y, double& Z, Reals XG, Reals YG, Reals ZG, double RL1, double RL2, double RL3,
           I4 IELNO, I4 IW, I4 IPSW) {
  // Too short an array ends the call before any trace, with X, Y, Z unchanged. There is no error
  // argument, so the caller gets no other sign; the other solids do the same.
  if (!holds_nodes(4, XG, YG, ZG)) return;
  const Out o(IW);
  if (IPSW >= 3)
    subroutine_entry(o, "XYZ04", "     RL1= " + pe(RL1, 10, 3) + " RL2= " + pe(RL2, 10, 3) + " RL3= " + pe(RL3, 10, 3),
                     XG, YG, ZG, 4, IELNO, IW, IPSW);
  combine(Tet4::shape({RL1, RL2, RL3}), XG, YG, ZG, X, Y, Z);
  if (IPSW >= 3) subroutine_exit(o, "XYZ04", X, Y, Z);
}

// Unlike the other solids, RL3 is an output here: the caller gives two area coordinates and
// receives the third.
void XYZ06(double& X, double& Y, double& Z, Reals XG, Reals YG, Reals ZG, double RL1, double RL2, double& RL3,
           double ZE, I4 IELNO, I4 IW, I4 IPSW) {
  // Set before the size check, so RL3 is returned even when the arrays are too short and X, Y, Z
  // stay untouched. RL1 = 0.2 and RL2 = 0.3 give 0.5.
  RL3 = 1 - RL1 - RL2;
  if (!holds_nodes(6, XG, YG, ZG)) return;
  const Out o(IW);
  if (IPSW >= 3)
    subroutine_entry(o, "XYZ06", "     RL1= " + pe(RL1, 10, 3) + " RL2= " + pe(RL2, 10, 3) + " ZE= " + pe(ZE, 10, 3),
                     XG, YG, ZG, 6, IELNO, IW, IPSW);
  combine(Prism6::shape({RL1, RL2, ZE}), XG, YG, ZG, X, Y, Z);
  if (IPSW >= 3) subroutine_exit(o, "XYZ06", X, Y, Z);
}

void XYZ08(double& X, double& Y, double& Z, Reals XG, Reals YG, Reals ZG, double XI, double ET, double ZE,
           I4 IELNO, I4 IW, I4 IPSW) {
  if (!holds_nodes(8, XG, YG, ZG)) return;
  const Out o(IW);
  if (IPSW >= 3)
    subroutine_entry(o, "XYZ08", "     XI= " + pe(XI, 10, 3) + " ET= " + pe(ET, 10, 3) + " ZE= " + pe(ZE, 10, 3),
                     XG, YG, ZG, 8, IELNO, IW, IPSW);
  combine(Hex8::shape({XI, ET, ZE}), XG, YG, ZG, X, Y, Z);
  if (IPSW >= 3) subroutine_exit(o, "XYZ08", X, Y, Z);
}

void XYZ10(double& X, double& Y, double& Z, Reals XG, Reals YG, Reals ZG, double RL1, double RL2, double RL3,
           double RL4, I4 IEL, I4 IW, I4 IPSW) {
  if (!holds_nodes(10, XG, YG, ZG)) return;
  const Out o(IW);
  if (IPSW >= 3)
    element_entry(o, "XYZ10", IEL, XG, YG, ZG, 10,
                  {"     TRIANGULAR VOLUME COORDINATES: RL1=" + pe(RL1, 10, 3) + ", RL2=" + pe(RL2, 10, 3),
                   nx(36) + "RL3=" + pe(RL3, 10, 3) + ", RL4=" + pe(RL4, 10, 3)},
                  IW, IPSW);
  // All four volume coordinates are used as passed. They are not independent, since they add up to
  // 1 for a point of a tetrahedron, and this routine does not derive one from the others as XYZ06
  // does.
  combine(Tet10::shape4(RL1, RL2, RL3, RL4), XG, YG, ZG, X, Y, Z);
  if (IPSW >= 3) element_exit(o, "XYZ10", IEL, X, Y, Z);
}

void XYZ15(double& X, double& Y, double& Z, Reals XG, Reals YG, Reals ZG, double RL1, double RL2, double RL3,
           double ZE, I4 IEL, I4 IW, I4 IPSW) {
  if (!holds_nodes(15, XG, YG, ZG)) return;
  const Out o(IW);
  if (IPSW >= 3)
    element_entry(o, "XYZ15", IEL, XG, YG, ZG, 15,
                  {"     TRIANGULAR AREA COORDINATES: RL1=" + pe(RL1, 10, 3) + nx(3) + "RL2=" + pe(RL2, 10, 3) + nx(3) +
                       "RL3=" + pe(RL3, 10, 3),
                   "", "     ZETA COORDINATE: ZE=" + pe(ZE, 10, 3)},
                  IW, IPSW);
  // RL3 is an input here, used as passed along with RL1 and RL2; contrast XYZ06, which computes
  // it.
  combine(Prism15::shape3(RL1, RL2, RL3, ZE), XG, YG, ZG, X, Y, Z);
  if (IPSW >= 3) element_exit(o, "XYZ15", IEL, X, Y, Z);
}

void XYZ20(double& X, double& Y, double& Z, Reals XG, Reals YG, Reals ZG, double XI, double ET, double ZE,
           I4 IEL, I4 IW, I4 IPSW) {
  if (!holds_nodes(20, XG, YG, ZG)) return;
  const Out o(IW);
  if (IPSW >= 3)
    element_entry(o, "XYZ20", IEL, XG, YG, ZG, 20,
                  {three("NORMALIZED COORDINATES: ", "XI=", XI, "ET=", ET, "ZE=", ZE)}, IW, IPSW);
  combine(Hex20::shape({XI, ET, ZE}), XG, YG, ZG, X, Y, Z);
  if (IPSW >= 3) element_exit(o, "XYZ20", IEL, X, Y, Z);
}

// ---- shells ----

void XYZ203(double& X, double& Y, double& Z, Reals XG, Reals YG, Reals ZG, double L1, double L2, double ZE,
            Reals THICK, I4 IEL, I4 IW, I4 IPSW, I4& IERR) {
  // The sizes are tested before the entry trace because the trace already indexes the node arrays.
  // This refusal writes no report whatever IPSW is, and leaves X, Y, Z unchanged.
  if (!holds_nodes(3, XG, YG, ZG) || !all_hold(3, {THICK.size()})) {
    IERR = SHORT_ARRAY;
    return;
  }
  if (IPSW >= 3)
    element_entry(Out(IW), "XYZ203", IEL, XG, YG, ZG, 3,
                  {three("NORMALIZED COORDINATES: ", "L1=", L1, "L2=", L2, "ZE=", ZE)}, IW, IPSW);
  flat_shell("XYZ203", Tri3::shape({L1, L2}), X, Y, Z, XG, YG, ZG, ZE, THICK, IEL, IW, IPSW, IERR);
}

void XYZ204(double& X, double& Y, double& Z, Reals XG, Reals YG, Reals ZG, double XI, double ET, double ZE,
            Reals THICK, I4 IEL, I4 IW, I4 IPSW, I4& IERR) {
  if (!holds_nodes(4, XG, YG, ZG) || !all_hold(4, {THICK.size()})) {
    IERR = SHORT_ARRAY;
    return;
  }
  if (IPSW >= 3)
    element_entry(Out(IW), "XYZ204", IEL, XG, YG, ZG, 4,
                  {three("NORMALIZED COORDINATES: ", "XI=", XI, "ET=", ET, "ZE=", ZE)}, IW, IPSW);
  // The single normal comes from nodes 1 to 3, so node 4 is moved along that same direction even
  // if it lies out of their plane.
  flat_shell("XYZ204", Quad4::shape({XI, ET}), X, Y, Z, XG, YG, ZG, ZE, THICK, IEL, IW, IPSW, IERR);
}

void XYZ206(double& X, double& Y, double& Z, Reals XG, Reals YG, Reals ZG, double L1, double L2, double ZE,
            Reals THICK, I4 IEL, I4 IW, I4 IPSW, I4& IERR) {
  if (!holds_nodes(6, XG, YG, ZG) || !all_hold(6, {THICK.size()})) {
    IERR = SHORT_ARRAY;
    return;
  }
  if (IPSW >= 3)
    element_entry(Out(IW), "XYZ206", IEL, XG, YG, ZG, 6,
                  {three("AREA/NORM. COORDINATES: ", "L1=", L1, "L2=", L2, "ZE=", ZE)}, IW, IPSW);
  // Evaluates the derivatives at node k's own natural coordinates, not at the requested point,
  // because the normal wanted is the one at the node. The spans of length 6 match the buffers
  // curved_shell declares for N = 6.
  auto at_node = [](std::size_t k, double* d1, double* d2, double* v) {
    SHTR30({d1, 6}, {d2, 6}, {v, 6}, Tri6::node_at[k][0], Tri6::node_at[k][1]);
  };
  // Two evaluations meet here: the shape values at the requested point weight the nodes, and
  // at_node supplies what each node's normal needs.
  curved_shell("XYZ206", Tri6::shape({L1, L2}), at_node, X, Y, Z, XG, YG, ZG, ZE, THICK, IEL, IW, IPSW, IERR);
}

void XYZ208(double& X, double& Y, double& Z, Reals XG, Reals YG, Reals ZG, double XI, double ET, double ZE,
            Reals THICK, I4 IEL, I4 IW, I4 IPSW, I4& IERR) {
  if (!holds_nodes(8, XG, YG, ZG) || !all_hold(8, {THICK.size()})) {
    IERR = SHORT_ARRAY;
    return;
  }
  if (IPSW >= 3)
    element_entry(Out(IW), "XYZ208", IEL, XG, YG, ZG, 8,
                  {three("NORMALIZED COORDINATES: ", "XI=", XI, "ET=", ET, "ZE=", ZE)}, IW, IPSW);
  auto at_node = [](std::size_t k, double* d1, double* d2, double* v) {
    // The sign tables go with node_at: all three come from Quad8, so the node order is the same in
    // the derivatives and in the shape values.
    SHQU30({d1, 8}, {d2, 8}, {v, 8}, Quad8::node_at[k][0], Quad8::node_at[k][1], Quad8::xi_sign, Quad8::et_sign);
  };
  curved_shell("XYZ208", Quad8::shape({XI, ET}), at_node, X, Y, Z, XG, YG, ZG, ZE, THICK, IEL, IW, IPSW, IERR);
}

// ---- beams ----

void XYZ102(double& X, double& Y, double& Z, RealsOut LAMB, Reals XG, Reals YG, Reals ZG, Reals TELM,
            double XI, double ET, double ZE, Reals THY, Reals THZ, I4 IEL, I4 IW, I4 IPSW, I4& IERR) {
  // TELM holds one orientation vector of three values per real node, hence 6, while LAMB needs 27
  // because the axes are computed for three nodes.
  if (!holds_nodes(2, XG, YG, ZG) || !all_hold(2, {THY.size(), THZ.size()}) || !all_hold(6, {TELM.size()}) ||
      !all_hold(27, {LAMB.size()})) {
    IERR = SHORT_ARRAY;
    return;
  }
  if (IPSW >= 3)
    element_entry(Out(IW), "XYZ102", IEL, XG, YG, ZG, 2,
                  {three("NORMALIZED COORDINATES: ", "XI=", XI, "ET=", ET, "ZE=", ZE)}, IW, IPSW);
  const V3 p1 = node(XG, YG, ZG, 0), p2 = node(XG, YG, ZG, 1);
  // The orientation vectors are scaled by the beam length, so the guiding points keep the same
  // relative distance from the nodes for a short beam and a long one.
  const double L = norm(p2 - p1);
  const V3 g1 = p1 + L * at3(TELM, 0), g2 = p2 + L * at3(TELM, 3);
  // The axes routine works on three nodes: a third one on the straight line beyond node 2, with node 2's
  // guiding point moved along, makes the beam axis the tangent at nodes 1 and 2.
  const V3 p3 = 2.0 * p2 - p1;
  // Keeps the offset from node to guiding point the same at nodes 2 and 3. With p1 = (0,0,0) and
  // p2 = (2,0,0), p3 is (4,0,0) and g3 is g2 shifted by (2,0,0).
  const V3 g3 = g2 + (p3 - p2);
  // The shape array has two values, so only the real nodes enter the sum. The added third node
  // serves the axes alone, though its nine entries are part of LAMB.
  beam("XYZ102", Beam2::shape({XI}), {p1, p2, p3}, {g1, g2, g3}, X, Y, Z, LAMB, XG, YG, ZG, ET, ZE, THY, THZ, IEL,
       IW, IPSW, IERR);
}

void XYZ103(double& X, double& Y, double& Z, RealsOut LAMB, Reals XG, Reals YG, Reals ZG, Reals TELM,
            double XI, double ET, double ZE, Reals THY, Reals THZ, I4 IEL, I4 IW, I4 IPSW, I4& IERR) {
  if (!holds_nodes(3, XG, YG, ZG) || !all_hold(3, {THY.size(), THZ.size()}) || !all_hold(9, {TELM.size()}) ||
      !all_hold(27, {LAMB.size()})) {
    IERR = SHORT_ARRAY;
    return;
  }
  if (IPSW >= 3)
    element_entry(Out(IW), "XYZ103", IEL, XG, YG, ZG, 3,
                  {three("NORMALIZED COORDINATES: ", "XI=", XI, "ET=", ET, "ZE=", ZE)}, IW, IPSW);
  const V3 p1 = node(XG, YG, ZG, 0), p2 = node(XG, YG, ZG, 1), p3 = node(XG, YG, ZG, 2);
  // The scale is the straight distance from node 1 to node 3, not the length along a curve through
  // node 2.
  const double L = norm(p3 - p1);
  // All three nodes are real here, so TELM supplies a vector for each, from entries 0, 3 and 6,
  // and no node has to be added for the axes.
  beam("XYZ103", Beam3::shape({XI}), {p1, p2, p3},
       {p1 + L * at3(TELM, 0), p2 + L * at3(TELM, 3), p3 + L * at3(TELM, 6)}, X, Y, Z, LAMB, XG, YG, ZG, ET, ZE,
       THY, THZ, IEL, IW, IPSW, IERR);
}

}  // namespace elemgeom

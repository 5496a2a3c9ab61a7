// elemgeom/elemgeom.hpp: the element geometry library: constants, shape functions and their derivatives,
// point coordinates from natural coordinates, local axes and direction cosines, Jacobians, direct location
// in 2-node beams, 3-node triangles and 4-node tetrahedra, and the inside test and distance.
//
// Conventions of every routine:
// - Reals are 8-byte, integers 4-byte. Arrays are spans of the caller's storage, matrices column-major.
//   Node coordinates come as three arrays XG, YG, ZG, one entry per node in the element's node order
//   (elemgeom/geometries.hpp has the node order and natural coordinates of the twelve geometries).
// - IW is the print unit, IPSW the print switch: below 0 nothing is printed; from 0 error reports and
//   warnings; from the routine's trace level (2 to 8) entry and exit traces.
// - IERR is the status, last: 0 success, negative an error. Routines that reset it on entry say so; the
//   others only set it on failure, and their callers pass 0 in.
// - Logical results (LMATCH, INSIDE, SMALLER, LEFT) are integers: -1 true, 0 false.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace elemgeom {

using I4 = std::int32_t;
using Reals = std::span<const double>;
using RealsOut = std::span<double>;

/// The status of every routine with a status argument when one of its arrays is shorter than the element
/// needs: it then writes nothing else. Routines without a status write nothing at all.
inline constexpr I4 SHORT_ARRAY = -99;
/// The status of the Newton location for a type code it has no geometry for: returned at once, before
/// any step, with zero coordinates.
inline constexpr I4 NO_GEOMETRY = -98;
/// The status of the Newton location when 100 steps did not converge and the last iterate lies outside
/// the element by more than NEWTON_MARGIN: the iterate is returned, without a report. A caller whose own
/// inside tolerance is wider than NEWTON_MARGIN judges that iterate itself.
inline constexpr I4 NOT_CONVERGED_OUTSIDE = -101;
/// The status of the shell location when the thickness at the point is 0 (or so near it that the coordinate
/// across overflows) and the point lies off the mid-surface: it lies outside the element, which has no
/// thickness there. Returned without a report.
inline constexpr I4 OFF_ZERO_THICKNESS = -102;
/// The inside test's tolerance that judges the last iterate after 100 steps without convergence.
inline constexpr double NEWTON_MARGIN = 0.3333333333333333;

// ---- constants and matrix prints ------------------------------------------------------------------

/// The library's constants area: 91 reals filled once by CNST30 at start-up, read-only afterwards.
struct ELCONS {
  std::array<double, 91> C{};  // entry k (1-based) is C[k - 1]
  double entry(int k) const { return C[static_cast<std::size_t>(k - 1)]; }
};
ELCONS& elcons();  // the one instance

/// Fills ELCONS with its 91 constants.
void CNST30();
/// For N = 2, 3 or 4 stores the Gauss-Legendre abscissae (descending) and weights into X and W; any other
/// N stores nothing.
void GAUS30(RealsOut X, RealsOut W, I4 N);
/// Prints A (NR x NC) with its number in blocks of 9 columns on the data handling system's print unit.
void PRMT30(Reals A, I4 NR, I4 NC, I4 NUM);
/// As PRMT30 with a name (up to 6 characters) in the heading.
void PRMN30(Reals A, I4 NR, I4 NC, std::string_view NAME, I4 NUM);
/// Prints A (NR x NC) in blocks of 6 columns with 14 significant digits on unit IW.
void PRMS30(Reals A, I4 NR, I4 NC, I4 IW);

// ---- shape functions and their derivatives -----------------------------------------------------------
// Derivatives with respect to an area or volume coordinate let the dependent coordinate (L3, RL4) take
// up the difference.

/// 6-node triangle at (L1, L2): derivatives DNDL1, DNDL2 and values NL1L2 (6 each).
void SHTR30(RealsOut DNDL1, RealsOut DNDL2, RealsOut NL1L2, double L1, double L2);
/// 8-node quadrilateral at (XI, ET) with the node signs XIS, ETS (8 each); the form of node i is chosen
/// by its position (2, 6: mid-side of constant ET; 4, 8: of constant XI; others corners).
void SHQU30(RealsOut DNXI, RealsOut DNET, RealsOut SHP, double XI, double ET, Reals XIS, Reals ETS);
/// 6-node prism: DER (6 x 3) with respect to L1, L2, ZETA at (AL1, AL2, ZET). Trace from IPSW 6 on IWR.
void TPDE30(RealsOut DER, double AL1, double AL2, double ZET, I4 ID, I4 IWR, I4 IPSW);
/// 10-node tetrahedron: derivatives with respect to RL1, RL2, RL3 (10 each); RL4 is taken as passed.
void ITDE30(RealsOut DNDL1, RealsOut DNDL2, RealsOut DNDL3, double RL1, double RL2, double RL3, double RL4);
/// 15-node prism: derivatives with respect to RL1, RL2 and ZE (15 each); RL3 is taken as passed.
void IPDE30(RealsOut DNDL1, RealsOut DNDL2, RealsOut DNZE, double RL1, double RL2, double RL3, double ZE);
/// 20-node hexahedron: derivatives with respect to XI, ET, ZE (20 each).
void IHDE30(RealsOut DNXI, RealsOut DNET, RealsOut DNZE, double XI, double ET, double ZE);

// ---- point coordinates from natural coordinates ------------------------------------------------------
// X, Y, Z out first. Solids never fail. Shells and beams move each node across the thickness along its
// local axes (THICK per node; THY, THZ along y', z' for beams) and return IERR (see each).

void XYZ04(double& X, double& Y, double& Z, Reals XG, Reals YG, Reals ZG, double RL1, double RL2, double RL3,
           I4 IELNO, I4 IW, I4 IPSW);
/// Also returns RL3 = 1 - RL1 - RL2.
void XYZ06(double& X, double& Y, double& Z, Reals XG, Reals YG, Reals ZG, double RL1, double RL2, double& RL3,
           double ZE, I4 IELNO, I4 IW, I4 IPSW);
void XYZ08(double& X, double& Y, double& Z, Reals XG, Reals YG, Reals ZG, double XI, double ET, double ZE,
           I4 IELNO, I4 IW, I4 IPSW);
void XYZ10(double& X, double& Y, double& Z, Reals XG, Reals YG, Reals ZG, double RL1, double RL2, double RL3,
           double RL4, I4 IEL, I4 IW, I4 IPSW);
void XYZ15(double& X, double& Y, double& Z, Reals XG, Reals YG, Reals ZG, double RL1, double RL2, double RL3,
           double ZE, I4 IEL, I4 IW, I4 IPSW);
void XYZ20(double& X, double& Y, double& Z, Reals XG, Reals YG, Reals ZG, double XI, double ET, double ZE,
           I4 IEL, I4 IW, I4 IPSW);
/// Flat triangle; normal from DIRC30. IERR 0, or -3 (outputs left as passed).
void XYZ203(double& X, double& Y, double& Z, Reals XG, Reals YG, Reals ZG, double L1, double L2, double ZE,
            Reals THICK, I4 IEL, I4 IW, I4 IPSW, I4& IERR);
/// Flat quadrilateral; normal of nodes 1, 2, 3 from DIRC30. IERR 0, or -3 (outputs left as passed).
void XYZ204(double& X, double& Y, double& Z, Reals XG, Reals YG, Reals ZG, double XI, double ET, double ZE,
            Reals THICK, I4 IEL, I4 IW, I4 IPSW, I4& IERR);
/// Curved 6-node triangle; nodal normals from RCOS30. IERR 0, or -1 (sum stopped at the failing node).
void XYZ206(double& X, double& Y, double& Z, Reals XG, Reals YG, Reals ZG, double L1, double L2, double ZE,
            Reals THICK, I4 IEL, I4 IW, I4 IPSW, I4& IERR);
/// Curved 8-node quadrilateral; nodal normals from RCOS30. IERR 0, or -1.
void XYZ208(double& X, double& Y, double& Z, Reals XG, Reals YG, Reals ZG, double XI, double ET, double ZE,
            Reals THICK, I4 IEL, I4 IW, I4 IPSW, I4& IERR);
/// 2-node beam: TELM holds one orientation vector per node (6 used); LAMB (27) receives the nodal axes
/// from DCOS31, which gets a third node P3 = 2 P2 - P1 on the straight line (its guiding point moved
/// along), so both nodes take the beam axis as tangent. IERR in 0; -3 when the axes cannot be formed.
void XYZ102(double& X, double& Y, double& Z, RealsOut LAMB, Reals XG, Reals YG, Reals ZG, Reals TELM,
            double XI, double ET, double ZE, Reals THY, Reals THZ, I4 IEL, I4 IW, I4 IPSW, I4& IERR);
/// 3-node beam: TELM is 3 x 3, column k for node k. IERR in 0; -3 when the axes cannot be formed.
void XYZ103(double& X, double& Y, double& Z, RealsOut LAMB, Reals XG, Reals YG, Reals ZG, Reals TELM,
            double XI, double ET, double ZE, Reals THY, Reals THZ, I4 IEL, I4 IW, I4 IPSW, I4& IERR);

// ---- local axes and direction cosines ----------------------------------------------------------------
// T (direction cosines): T(i, j) is component j of local axis i, each row one axis. E (axis matrix):
// column k is local axis k.

/// Flat-shell axes from nodes 1, 2, 3 into T. IERR 0, or -3 (nodes coincide or lie on a line).
void DIRC30(RealsOut T, Reals XG, Reals YG, Reals ZG, I4 IW, I4 IPSW, I4& IERR);
/// Axes at node I of a curved shell of MEK nodes from the shape-function derivatives at the node, into
/// row I of DCOS (MEK x 9: per global component the x-, y-, z-axis value). IREF 0: x follows the first
/// surface coordinate; 1, 2, 3: the global X, Y, Z axis (LNCS30). IERR set 0; -1 when degenerate.
void RCOS30(Reals XG, Reals YG, Reals ZG, Reals DNDL1, Reals DNDL2, Reals NL1L2, RealsOut DCOS, I4 IEL,
            I4 I, I4 MEK, I4 IREF, I4 IW, I4 IPSW, I4& IERR);
/// Two tangent axes into columns 1, 2 of E for the unit normal in column 3, the first following the
/// global axis IREF. IERR in 0, out 0 or the warning 3. Prints on unit 6.
void LNCS30(RealsOut E, I4 IREF, I4 IPSW, I4& IERR);
/// Straight-beam axes into T from end nodes 1, 2 and guiding point 3 (X, Y, Z: 3 entries each). When the
/// nodes coincide or the guiding point lies on the beam line (the sine of its angle to the beam 1e-6 or
/// less), T is all zeros.
void DCGP30(RealsOut T, Reals X, Reals Y, Reals Z);
/// Axes of the three nodes of a beam into LAMB (27: one axis matrix per node), iterating over the nodal
/// eccentricities ECC (6: ey, ez per node). ANG (3) in degrees, GUIDE and POS one 3-vector per node.
/// IERR in 0; -3 when a node's axes cannot be formed.
void DCOS31(Reals ANG, Reals GUIDE, Reals POS, RealsOut LAMB, Reals ECC, I4 IW, I4 IPSW, I4 IEL, I4& IERR);
/// Axes at one beam node from the tangent in column 1 of E, the guiding point G and the angle ANG in
/// degrees, into E (columns) and T (rows). IERR -3 on failure, untouched otherwise.
void LNCB31(Reals P, Reals G, double ANG, RealsOut E, RealsOut T, I4 IW, I4 IPSW, I4& IERR);
/// The 6 x 6 stress transformation (xx, yy, zz, xy, yz, zx) of the direction-cosine matrix A.
void TRSS30(Reals A, RealsOut TS);

// ---- Jacobians -----------------------------------------------------------------------------------------
// AJ(i, c) = dx_c / dxi_i (3 x 3), AJINV its inverse by cofactors. A determinant whose magnitude is not
// above 2.220446049250313e-14 times the cube of the element's size (the largest distance of a node from
// node 1) counts as zero; so does NaN.

/// 3-node beam. COORD (3 x 3, column k node k), XIV (3), TDIR (3 x 3 x 3: columns 2, 3 of node k's matrix
/// are its y, z axes), THK and OFS (2 x 3). DETJ |det|; on failure det, AJINV zero, IERR -3.
void JACB31(RealsOut AJ, RealsOut AJINV, double& DETJ, Reals COORD, Reals XIV, Reals TDIR, Reals THK, Reals OFS,
            I4 IEL, I4 IW, I4 IPSW, I4& IERR);
/// Shell with nodal normals VDIR (MEK x 3 x 3, axis 3 read). DETJ |det|; on failure det, IERR -3, AJINV
/// not written.
void JACO30(RealsOut AJ, RealsOut AJINV, double& DETJ, Reals DNXI, Reals DNET, Reals SHP, Reals XG, Reals YG,
            Reals ZG, Reals THICK, Reals VDIR, double ZE, I4 IEL, I4 MEK, I4 IW, I4 IPSW, I4& IERR);
/// Isoparametric solid. DETJ |det|; on failure det, IERR -1, AJINV not written.
void JACI31(RealsOut AJ, RealsOut AJINV, double& DETJ, Reals DNXI, Reals DNET, Reals DNZE, Reals XG, Reals YG,
            Reals ZG, I4 IEL, I4 MEK, I4 IW, I4 IPSW, I4& IERR);
/// 6-node prism with DER (6 x 3). DETJ signed; IERR set 0, or -1 when det is below 2.220446049250313e-14
/// times the cube of the element's size.
/// IOPT > 0 asks for the inverse.
void TPJA30(Reals XG, Reals YG, Reals ZG, Reals DER, I4 IOPT, double& DETJ, RealsOut AJINV, I4 ID, I4 IWR,
            I4 IPSW, I4& IERR);
/// 8-node hexahedron in closed form. DETJ signed; with IOPT > 0 AJINV is the inverse when det > 0 and
/// zero otherwise. Never prints, never fails.
void LHJA30(RealsOut AJINV, Reals XG, Reals YG, Reals ZG, double XI, double ET, double ZE, double& DETJ, I4 IOPT);
/// Whether a solid whose corners give its orientation is numbered inside out: the first node (from 1) at
/// whose corner the Jacobian determinant of element type IELTYP (21 LHEX by LHJA30's words, 32 TPRI by
/// TPJA30's) is negative, as a mirrored element has it at every corner; 0 when none is (a zero determinant,
/// as at a collapsed corner, passes), for every other type and for arrays shorter than the element. What
/// LHEX31 refuses, so that the hexahedron's weights fail.
I4 inverted_corner(I4 IELTYP, Reals XG, Reals YG, Reals ZG);

/// The integration points of a solid at which its Jacobian determinant is negative.
struct NegativePoints {
  I4 points = 0;    // the type's integration points; 0 for other types and arrays shorter than the element
  I4 negative = 0;  // how many of them have a negative determinant: all of them when numbered inside out
  I4 first = 0;     // the first of them (from 1), numbered as the corner node it lies nearest; 0 for none
  I4 below_zero = 0;  // how many are below zero however little, rounding aside: all of them when mirrored
};
/// The signs of the Jacobian determinant of element type IELTYP at the integration points of its stiffness,
/// where an analysis integrates it: 21 LHEX at its 2 x 2 x 2 Gauss points (LHEX31's), 32 TPRI at the three
/// points (2/3, 1/6, 1/6) of its triangles times the two Gauss points through its thickness. Each point lies
/// nearest one corner node. A sound element, a concave or collapsed corner or a straight angle among them,
/// is positive at each; a mirrored one is negative at each, and one with two nodes exchanged at some. With
/// coordinates known only to within ROUNDING (a length, 0 exact), a determinant negative by no more than
/// that rounding can move it counts as zero, and so does one not above 2.220446049250313e-14 times the
/// cube of the element's size: zero is not negative.
NegativePoints negative_integration_points(I4 IELTYP, Reals XG, Reals YG, Reals ZG, double ROUNDING);

// ---- direct location -----------------------------------------------------------------------------------

/// 2-node beam: XG, YG, ZG hold node 1, node 2 and the orientation point; THY, THZ the section at nodes 1
/// and 2, linear between them: ET, ZE are measured in the section at the point. IERR 0; -1 det < 0; -2 |det|
/// below 1e-5 times length x THY x THZ (the larger nodal values), or a solution that is not finite (a point
/// with a NaN or infinite coordinate); the same rules with the section at the point (zero there: -2).
/// Outputs not written on failure.
void XHZ02(double& XI, double& ET, double& ZE, Reals XG, Reals YG, Reals ZG, Reals THY, Reals THZ, double XGP,
           double YGP, double ZGP, I4 IEL, I4 IW, I4 IPSW, I4& IERR);
/// 3-node flat triangle with the thickness THICK at each node: ZE is measured in the thickness at the point,
/// L1 t1 + L2 t2 + L3 t3 (turned over where that is negative; 0 on the mid-plane where it is 0). IERR 0; -2
/// |det| below 1e-5 times the cube of its size (with the largest nodal thickness by size), or a solution that
/// is not finite; -3 from DIRC30; OFF_ZERO_THICKNESS (no report) off the mid-plane where the thickness at the
/// point is 0. Outputs not written on failure.
void XHZ03(double& RL1, double& RL2, double& RL3, double& ZE, Reals XG, Reals YG, Reals ZG, Reals THICK,
           double XGP, double YGP, double ZGP, I4 IEL, I4 IW, I4 IPSW, I4& IERR);
/// 4-node tetrahedron. IERR 0; -2 flat, or a solution that is not finite; -1 determinant and handedness
/// disagree. A right-handed element is solved and warned about (IPSW >= 0).
void XHZ04(double& RL1, double& RL2, double& RL3, double& RL4, Reals XG, Reals YG, Reals ZG, double XGP,
           double YGP, double ZGP, I4 IEL, I4 IW, I4 IPSW, I4& IERR);
/// LEFT true (-1) when the tetrahedron is numbered left-handed, or flat (then with an error report): |s|
/// below 2.220446049250313e-14 times the cube of its size, as XHZ04 tells a flat one.
void CHLR30(Reals XG, Reals YG, Reals ZG, I4 IEL, I4 IW, I4 IPSW, I4& LEFT);

// ---- Newton location -------------------------------------------------------------------------------
// Natural coordinates XI, ET, ZE of the point (XGP, YGP, ZGP), given in the system of the nodes, by Newton
// iteration to a correction not above EPS (at most 100 steps); the 2-node beam, the flat triangle and the
// 4-node tetrahedron by their direct solvers. Beams and shells also take the point's global coordinates
// XGLB, YGLB, ZGLB for the reports. IERR: 0 found; -100 not converged although inside within 1/3 (with
// the report); NOT_CONVERGED_OUTSIDE; NO_GEOMETRY; SHORT_ARRAY; OFF_ZERO_THICKNESS (shells, no report);
// otherwise the status of the step that failed (-1, -2, -3; -2 also for an inverted or flat 8-node
// hexahedron), with the report. XI, ET, ZE hold the iterate reached (the start values when a direct solve
// failed). Beams and shells iterated: when the iteration from the start ends on a root outside the element,
// or does not converge, it runs once more, silently, from the element's node nearest the point, and takes
// that root when it lies inside, or (after a root outside) outside by at least 1e-6 less in the inside
// test's margin units; a root inside from the start is the result as it is.

/// Beams 15 (XG, YG, ZG with the orientation point third; TELM not read), 22, 23 (TELM 3 x 3, column k
/// node k's orientation vector); THY, THZ section thicknesses per node.
void XHZ130(double& XI, double& ET, double& ZE, Reals XG, Reals YG, Reals ZG, Reals TELM, Reals THY, Reals THZ,
            double XGP, double YGP, double ZGP, double XGLB, double YGLB, double ZGLB, double EPS, I4 IELTYP,
            I4 IEL, I4 MEK, I4 IW, I4 IPSW, I4& IERR);
/// Shells 24, 60, 25, 59, 26, 34, 28, 35 with nodal thickness THICK.
void XHZ230(double& XI, double& ET, double& ZE, Reals XG, Reals YG, Reals ZG, Reals THICK, double XGP, double YGP,
            double ZGP, double XGLB, double YGLB, double ZGLB, double EPS, I4 IELTYP, I4 IEL, I4 MEK, I4 IW,
            I4 IPSW, I4& IERR);
/// Solids 20, 21, 30, 31, 32, 33; the reports give the point as located.
void XHZ330(double& XI, double& ET, double& ZE, Reals XG, Reals YG, Reals ZG, double XGP, double YGP, double ZGP,
            double EPS, I4 IELTYP, I4 IEL, I4 MEK, I4 IW, I4 IPSW, I4& IERR);
/// The same, its reports giving the point's global coordinates XGLB, YGLB, ZGLB (a solid located in its
/// superelement's own axes).
void XHZ330(double& XI, double& ET, double& ZE, Reals XG, Reals YG, Reals ZG, double XGP, double YGP, double ZGP,
            double XGLB, double YGLB, double ZGLB, double EPS, I4 IELTYP, I4 IEL, I4 MEK, I4 IW, I4 IPSW, I4& IERR);

// ---- interpolation weights ---------------------------------------------------------------------------
// The weights that carry an element's nodal values to a point inside it: one scalar per node in RN
// (NWDOF 1), or in RNMAT one block per node (NWDOF 6: 6 x 6 of ux, uy, uz, rx, ry, rz for beams and
// shells; NWDOF 3: 3 x 3 of translations for the 8-node solid with internal modes), column 6(i-1)+j (or
// 3(i-1)+j) degree of freedom j of node i. Other type codes: NWDOF 1, RNMAT zero, IERR 0.

/// Beams 15 (cubic in local axes, NWDOF 6; IERR -1 when its nodes are less than 2.2e-14 apart), 22, 23.
/// ECC (3 per node) applied when NECC is not 0.
void WGT130(RealsOut RN, RealsOut RNMAT, I4& NWDOF, double XI, double ET, double ZE, Reals XG, Reals YG, Reals ZG,
            Reals AREA, Reals ECC, I4 NECC, I4 ISEREF, I4 IELTYP, I4 IEL, I4 MEK, I4 IW, I4 IPSW, I4& IERR);
/// Shells 24, 60, 25, 59, 26, 34, 28, 35: the point ZE TH/2 off the mid-surface and the eccentricities ECC
/// bring in the rotations. IERR the status of DIRC30 or RCOS30.
void WGT230(RealsOut RN, RealsOut RNMAT, I4& NWDOF, double XI, double ET, double ZE, Reals XG, Reals YG, Reals ZG,
            Reals TH, Reals ECC, I4 NECC, I4 ISEREF, I4 IELTYP, I4 IEL, I4 MEK, I4 IW, I4 IPSW, I4& IERR);
/// Solids 20, 21, 30, 31, 32, 33; the 8-node hexahedron with LINDOF true (-1) adds its internal modes
/// condensed with the elasticity matrix EMAT (6 x 6): NWDOF 3. RN holds at least 11 entries for it.
/// IERR the status of LHEX31.
void WGT330(RealsOut RN, RealsOut RNMAT, I4& NWDOF, Reals EMAT, double XI, double ET, double ZE, Reals XG, Reals YG,
            Reals ZG, I4 LINDOF, I4 ISEREF, I4 IELTYP, I4 IEL, I4 MEK, I4 IW, I4 IPSW, I4& IERR);
/// The condensation A1 of one 8-node hexahedron with its material, kept by a caller between WGT330 calls
/// on that element: the caller owns it and says which element and material it belongs to.
struct Hex8Modes {
  bool held = false;           // A1 holds the condensation (set by WGT330 after a success)
  std::array<double, 216> A1;  // 24 x 9, LHEX31's A1 with NIP 2 and IOP 1; read only while held
};
/// WGT330 taking the condensation from KEPT when it is held (LHEX31 is then neither called nor traced), and
/// keeping it there after computing it otherwise: the same words, statuses and error lines.
void WGT330(RealsOut RN, RealsOut RNMAT, I4& NWDOF, Reals EMAT, double XI, double ET, double ZE, Reals XG, Reals YG,
            Reals ZG, I4 LINDOF, I4 ISEREF, I4 IELTYP, I4 IEL, I4 MEK, I4 IW, I4 IPSW, I4& IERR, Hex8Modes& KEPT);

/// Stiffness SK (24 x 24) of the 8-node hexahedron with NIP (2 or 3) Gauss points per direction; with
/// IOP >= 1 the three internal modes per direction are condensed out and A1 (24 x 9) = K_ua K_aa^-1, A2
/// (9 x 9) = K_aa^-1. KF (33 x 33) and EB (6 x 33) are work arrays. IERR 0; -1 NIP not 2 or 3; -2 a
/// negative Jacobian determinant at a node; -3 K_aa not positive definite.
void LHEX31(RealsOut SK, RealsOut A1, RealsOut A2, Reals EMAT, Reals XG, Reals YG, Reals ZG, I4 NIP, I4 IOP,
            RealsOut KF, RealsOut EB, I4 IDE, I4 IW, I4 IPSW, I4& IERR);

/// A1 (24 x 9) of LHEX31 with NIP 2 and IOP 1 for the given element, with LHEX31's status and listing:
/// below print switch 2 summed from the entries of the stiffness that the condensation reads (LHEX31's
/// words), LHEX31 itself where that declines (a material or product not finite, a negative determinant at
/// a node, K_aa not positive definite) and from print switch 2 (its trace).
void hex8_condensation(std::span<double, 216> A1, Reals EMAT, Reals XG, Reals YG, Reals ZG, I4 IDE, I4 IW, I4 IPSW,
                       I4& IERR);

// ---- inside test and distance --------------------------------------------------------------------------

/// LMATCH true when (XI, ET, ZE) lies in the element of type IELTYP with the margin EPSPND (inclusive
/// bounds). IERR 0, or -1 for a type without geometry (LMATCH false).
void CHCK30(I4& LMATCH, double XI, double ET, double ZE, double EPSPND, I4 IELTYP, I4 IEL, I4 IW, I4 IPSW,
            I4& IERR);
/// INSIDE when (XI, ET, ZE) lies in the exact ranges (DMIN := 0); otherwise the coordinates are clamped
/// into the element, its point there is computed and, when nearer than DMIN, SMALLER is set and DMIN
/// updated. IERR 0, -1 for a type without geometry, or a coordinate routine's status.
void DIST30(I4& INSIDE, I4& SMALLER, double XGP, double YGP, double ZGP, double XI, double ET, double ZE,
            Reals XG, Reals YG, Reals ZG, Reals TELM, Reals THY, Reals THZ, Reals THICK, double& DMIN,
            double EPS_BEAM, I4 IELTYP, I4 IELX, I4 IW, I4 IPSW, I4& IERR);

}  // namespace elemgeom

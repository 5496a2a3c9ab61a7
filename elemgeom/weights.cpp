// elemgeom/weights.cpp: interpolation weights that carry an element's nodal displacements (and rotations)
// to a point inside it: beams (WGT130), shells (WGT230) and solids (WGT330). Scalar weights per node where
// the point moves with the interpolated translations alone; 6 x 6 (or, for the 8-node solid with internal
// modes, 3 x 3) blocks per node where rotations, offsets or internal modes couple the components.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom/geometries.hpp"
#include "elemgeom/listing.hpp"
#include "elemgeom/spans.hpp"
#include "elemgeom/vec3.hpp"
#include "iftoolkit/matrix.hpp"
#include "platform/blas_lapack.hpp"

namespace elemgeom {

namespace {

using namespace listing;

// An absolute length in the unit of the coordinates, not scaled by the element: WGT130 refuses a
// 2-node beam shorter than this with status -1.
constexpr double length_zero = 2.220446049250313e-14;

// The trace and error lines the three routines share.
struct Frame {
  Out o;
  std::string name, kind;  // "WGT130", "BEAM"
  I4 ISEREF, IELTYP, IEL, IW, IPSW;

  void entering() const {
    o.blank(3);
    o.line(" ENTERING " + name + " FOR ELEMENT NO:" + iw(IEL, 6));
  }
  void superelement() const {
    o.blank();
    o.line(" WITH GLOBAL SUPERELEMENT REF. NO.:" + iw(ISEREF, 8));
  }
  // Returned as text instead of printed, because both the normal exit and the error head use it.
  std::string leaving() const {
    return " LEAVING " + name + " FOR (" + kind + ") ELEMENT NO:" + iw(IEL, 6) + " OF TYPE:" + iw(IELTYP, 6);
  }
  // A title, a heading and one line per node with the values of COLUMNS (each MEK long, or 3 per node).
  void table(const std::string& title, const std::string& head, std::size_t mek,
             std::initializer_list<Reals> columns, Reals triples = {}) const {
    o.blank();
    o.line(title);
    o.line("            NODE" + head);
    // The loop reads MEK entries from each column and 3 * MEK from the triples without a test of
    // its own; the routines check these sizes before they build a Frame.
    for (std::size_t k = 0; k < mek; ++k) {
      std::string l = nx(8) + iw(static_cast<std::int64_t>(k + 1), 5) + nx(10);
      bool first = true;
      auto add = [&](double v) {
        if (!first) l += nx(1);
        l += pe(v, 10, 3);
        first = false;
      };
      for (Reals c : columns) add(c[k]);
      if (!triples.empty())
        for (std::size_t j = 0; j < 3; ++j) add(triples[3 * k + j]);
      o.line(l);
    }
  }
  void eccentricities(std::size_t mek, Reals ECC) const {
    table("     NODAL ECCENTRICITIES:", "        ECCX       ECCY       ECCZ     ", mek, {}, ECC);
  }
  void natural(double XI) const {
    o.blank();
    o.line("     NORMALISED COORD.: XI=" + pe(XI, 12, 4));
  }
  void natural(double XI, double ET, double ZE) const {
    o.blank();
    o.line("     NORMALISED COORD.: XI=" + pe(XI, 12, 4) + nx(3) + "ET=" + pe(ET, 12, 4) + nx(3) + "ZE=" +
           pe(ZE, 12, 4));
  }
  void switches(const std::string& first, I4 MEK) const {
    o.blank();
    o.line("     " + first + nx(3) + "IELTYP=" + iw(IELTYP, 6));
    o.line("     IEL=" + iw(IEL, 6) + nx(3) + "MEK=" + iw(MEK, 6) + nx(3) + " IW=" + iw(IW, 4) + nx(3) + " IPSW=" +
           iw(IPSW, 4));
  }
  // The head of the error lines: the flag, the leaving line and the superelement.
  void error_head(I4 ierr) const {
    o.blank(3);
    o.line(" *** ERROR RETURN FROM " + name + " ***");
    o.blank();
    o.line("     ERROR FLAG =" + iw(ierr, 4));
    o.blank();
    o.line(leaving());
    superelement();
  }
  // ROWS is the order of a node's block, 6 for beams and shells and 3 for solids, so RNMAT is
  // passed as ROWS by ROWS * MEK.
  void exit(Reals RN, Reals RNMAT, I4 MEK, I4 rows) const {
    PRMN30(RN, 1, MEK, "RN", IELTYP);
    PRMN30(RNMAT, rows, rows * MEK, "RNMAT", ISEREF);
    o.blank();
    o.line(leaving());
  }
};

// Block I of a 6 x 6*MEK weight matrix := W times [I S(d); 0 I], S(d) r = r x d.
void put_block(RealsOut RNMAT, std::size_t i, double w, const V3& d) {
  const std::size_t c0 = 6 * i;
  auto a = [&](std::size_t r, std::size_t c) -> double& { return RNMAT[r + 6 * (c0 + c)]; };
  for (std::size_t k = 0; k < 6; ++k) a(k, k) = w;
  a(0, 4) = w * d.z;
  a(0, 5) = -w * d.y;
  a(1, 3) = -w * d.z;
  a(1, 5) = w * d.x;
  a(2, 3) = w * d.y;
  a(2, 4) = -w * d.x;
}

// The 2-node beam's weights in global axes: the local linear and cubic interpolation turned by T, then
// the nodal eccentricities. Returns false when the local axes are undefined.
bool beam2_weights(RealsOut RNMAT, double XI, Reals XG, Reals YG, Reals ZG, double L, Reals ECC, bool ecc) {
  double t[9];
  DCGP30(t, XG, YG, ZG);
  // Nine zeros are taken as the sign that DCGP30 found no axes. The return comes before RNMAT is
  // touched.
  if (std::all_of(t, t + 9, [](double v) { return v == 0; })) return false;
  const double x = XI, x2 = x * x, x3 = x2 * x;
  const double N1 = (1 - x) / 2, N2 = (1 + x) / 2;
  // H1 and H3 carry the end deflections, H2 and H4 the end rotations. The factor L converts a
  // slope per unit of length into one per unit of x: at x = -1, dH2/dx = L / 2, which is a slope
  // of 1 since ds = L / 2 dx.
  const double H1 = (2 - 3 * x + x3) / 4, H2 = L * (1 - x - x2 + x3) / 8, H3 = (2 + 3 * x - x3) / 4,
               H4 = L * (-1 - x + x2 + x3) / 8;
  // G, D2 and D4 are the lengthwise derivatives of the cubics: dH1/ds = -G, dH3/ds = G, dH2/ds =
  // D2, dH4/ds = D4. The division by L requires that the caller has already refused a zero length.
  const double G = 1.5 * (1 - x2) / L, D2 = (3 * x2 - 2 * x - 1) / 4, D4 = (3 * x2 + 2 * x - 1) / 4;
  double n[6][12] = {};
  n[0][0] = N1, n[0][6] = N2;
  n[1][1] = H1, n[1][5] = H2, n[1][7] = H3, n[1][11] = H4;
  // Deflection along local y turns with a positive rotation about z, while deflection along z
  // turns with a negative rotation about y. Hence the minus signs on H2 and H4 in the row below
  // and the reversed signs of G in rows 4 and 5.
  n[2][2] = H1, n[2][4] = -H2, n[2][8] = H3, n[2][10] = -H4;
  n[3][3] = N1, n[3][9] = N2;
  n[4][2] = G, n[4][4] = D2, n[4][8] = -G, n[4][10] = D4;
  n[5][1] = -G, n[5][5] = D2, n[5][7] = G, n[5][11] = D4;
  auto T = [&](std::size_t i, std::size_t j) { return t[i + 3 * j]; };
  // R = diag(T^T, T^T) N diag(T, T, T, T), by 3 x 3 blocks.
  double r[6][12] = {};
  for (std::size_t bi = 0; bi < 2; ++bi)
    for (std::size_t bj = 0; bj < 4; ++bj)
      for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
          double v = 0;
          // T turns global components into local ones on the right of N, and its transpose turns
          // the result back on the left, so RNMAT takes and gives global components.
          for (std::size_t k = 0; k < 3; ++k)
            for (std::size_t m = 0; m < 3; ++m) v += T(k, i) * n[3 * bi + k][3 * bj + m] * T(m, j);
          r[3 * bi + i][3 * bj + j] = v;
        }
  // R E: the rotation columns of node i gain R(:, translations of i) S(e_i).
  if (ecc)
    for (std::size_t node = 0; node < 2; ++node) {
      // The node's translation at its offset point is u + r x e, the same sign rule as in
      // put_block. The product runs over all six rows, because the beam's rotations also depend on
      // the end translations through G. Just the rotation columns change, so the translation
      // columns being read stay intact.
      const double ex = ECC[3 * node], ey = ECC[3 * node + 1], ez = ECC[3 * node + 2];
      const double s[3][3] = {{0, ez, -ey}, {-ez, 0, ex}, {ey, -ex, 0}};
      for (std::size_t row = 0; row < 6; ++row)
        for (std::size_t j = 0; j < 3; ++j) {
          double v = 0;
          for (std::size_t k = 0; k < 3; ++k) v += r[row][6 * node + k] * s[k][j];
          r[row][6 * node + 3 + j] += v;
        }
    }
  // r is stored by rows and RNMAT by columns, so the copy goes entry by entry.
  for (std::size_t row = 0; row < 6; ++row)
    for (std::size_t c = 0; c < 12; ++c) RNMAT[row + 6 * c] = r[row][c];
  return true;
}

// A negative count becomes zero here; converted directly, it would turn into a huge unsigned size.
std::size_t count(I4 n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

}  // namespace

void WGT130(RealsOut RN, RealsOut RNMAT, I4& NWDOF, double XI, double ET, double ZE, Reals XG, Reals YG, Reals ZG,
            Reals AREA, Reals ECC, I4 NECC, I4 ISEREF, I4 IELTYP, I4 IEL, I4 MEK, I4 IW, I4 IPSW, I4& IERR) {
  (void)ET;
  (void)ZE;  // the weights are those of the axis point
  const ElementType* type = element_type(IELTYP);
  const bool two = type && type->geometry == Geometry::Beam2, three = type && type->geometry == Geometry::Beam3;
  // The weight formulas use the type's own node count whatever MEK says, while the tables and the
  // zero fill use MEK. The larger of the two therefore sets the sizes to demand.
  const std::size_t mek = count(MEK), n = std::max(mek, type ? static_cast<std::size_t>(type->nodes) : 0);
  // A 2-node beam needs one more coordinate triple, the orientation point behind its nodes. ECC
  // must have its full length even with NECC = 0, and RN is required for the 3-node beam alone, as
  // the 2-node beam does not write it.
  if (!all_hold(n + (two ? 1 : 0), {XG.size(), YG.size(), ZG.size()}) || !all_hold(mek, {AREA.size()}) ||
      !all_hold(3 * n, {ECC.size()}) || !all_hold(36 * n, {RNMAT.size()}) || (three && !all_hold(n, {RN.size()}))) {
    // This return comes before any trace, and NWDOF and the weights keep their old values.
    IERR = SHORT_ARRAY;
    return;
  }
  const Frame f{Out(IW), "WGT130", "BEAM", ISEREF, IELTYP, IEL, IW, IPSW};
  auto tables = [&] {
    f.table("     NODAL POINT COORDINATES AND CROSS SECTION AREA:", "         XG         YG         ZG         AREA  ",
            mek, {XG, YG, ZG, AREA});
    f.eccentricities(mek, ECC);
  };
  if (IPSW >= 2) {
    f.entering();
    f.superelement();
    tables();
    f.natural(XI);
    f.switches("NECC=" + iw(NECC, 6), MEK);
  }
  // These are the results for a type that is neither beam: status 0, one scalar weight per node
  // announced, RNMAT zero and RN untouched.
  IERR = 0;
  NWDOF = 1;
  std::fill_n(RNMAT.begin(), 36 * mek, 0.0);
  if (two) {
    NWDOF = 6;
    const double XL = norm(node(XG, YG, ZG, 1) - node(XG, YG, ZG, 0));
    const bool degenerate = XL < length_zero;
    // An orientation point on the beam line leaves the local axes undefined: refused as well (-2) rather
    // than returning zero weights.
    if (degenerate || !beam2_weights(RNMAT, XI, XG, YG, ZG, XL, ECC, NECC != 0)) {
      IERR = degenerate ? -1 : -2;
      std::fill_n(RNMAT.begin(), 36 * n, 0.0);
      // Error lines appear from print level 0 on, the ordinary trace from level 2; a negative IPSW
      // silences both, and IERR is set regardless.
      if (IPSW >= 0) {
        f.error_head(IERR);
        f.natural(XI);
        f.o.blank();
        f.o.line("     FLEX. BEAM LENGTH: XL=" + pe(XL, 12, 4));
        tables();
      }
      return;
    }
  } else if (three) {
    const double x = XI;
    const double w[3] = {x * (x - 1) / 2, 1 - x * x, x * (x + 1) / 2};
    std::copy(w, w + 3, RN.begin());
    // Without eccentricities the point follows the translations alone: NWDOF stays 1, the weights
    // are in RN and RNMAT stays zero. Otherwise the same three weights scale the 6 x 6 blocks,
    // with the nodal eccentricity as the lever arm.
    if (NECC != 0) {
      NWDOF = 6;
      for (std::size_t i = 0; i < 3; ++i) put_block(RNMAT, i, w[i], at3(ECC, 3 * i));
    }
  }
  if (IPSW >= 2) f.exit(RN, RNMAT, MEK, 6);
}

void WGT230(RealsOut RN, RealsOut RNMAT, I4& NWDOF, double XI, double ET, double ZE, Reals XG, Reals YG, Reals ZG,
            Reals TH, Reals ECC, I4 NECC, I4 ISEREF, I4 IELTYP, I4 IEL, I4 MEK, I4 IW, I4 IPSW, I4& IERR) {
  const ElementType* type = element_type(IELTYP);
  // Hex8 stands in for an unknown code; it is not in the shell list, so such a code takes the same
  // path as a solid or a beam.
  const Geometry g = type ? type->geometry : Geometry::Hex8;
  const bool shell = type && (g == Geometry::Tri3 || g == Geometry::Tri6 || g == Geometry::Quad4 || g == Geometry::Quad8);
  const std::size_t mek = count(MEK), n = std::max(mek, shell ? static_cast<std::size_t>(type->nodes) : 0);
  if (!all_hold(n, {XG.size(), YG.size(), ZG.size(), TH.size()}) || !all_hold(3 * n, {ECC.size()}) ||
      !all_hold(36 * n, {RNMAT.size()}) || (shell && !all_hold(n, {RN.size()}))) {
    IERR = SHORT_ARRAY;
    return;
  }
  const Frame f{Out(IW), "WGT230", "SHELL", ISEREF, IELTYP, IEL, IW, IPSW};
  auto tables = [&] {
    f.table("     NODAL POINT COORDINATES (IN 1ST LEVEL COORD.SYST.) AND THICKNESS:",
            "         XG         YG         ZG         TH     ", mek, {XG, YG, ZG, TH});
    f.eccentricities(mek, ECC);
  };
  if (IPSW >= 2) {
    f.entering();
    f.superelement();
    tables();
    f.natural(XI, ET, ZE);
    f.switches("NECC=" + iw(NECC, 6), MEK);
  }
  IERR = 0;
  NWDOF = 1;
  iftoolkit::MTDZER(RNMAT, 6, 6 * MEK);
  // RN is already filled when this runs, and a failure inside the node loop also leaves NWDOF at 6
  // with the blocks of earlier nodes written. Callers must look at IERR before using the weights.
  auto fail = [&](I4 status) {
    IERR = status;
    if (IPSW < 0) return;
    f.error_head(IERR);
    f.natural(XI, ET, ZE);
    tables();
  };
  if (!shell) {
    if (IPSW >= 2) f.exit(RN, RNMAT, MEK, 6);
    return;
  }
  const auto nodes = static_cast<std::size_t>(type->nodes);
  // Below nwdof_at in |ZE| the point counts as lying on the mid-surface; below offset_at the
  // thickness offset is dropped. Where they differ, as for Quad8, ZE = 0.0005 without eccentricity
  // still gives NWDOF = 6, but with d = 0 and so plain diagonal blocks.
  double nwdof_at = 1e-5, offset_at = 1e-5;
  switch (g) {
    case Geometry::Quad4: {
      const auto w = Quad4::shape({XI, ET});
      std::copy(w.begin(), w.end(), RN.begin());
      break;
    }
    case Geometry::Tri3: {
      const auto w = Tri3::shape({XI, ET});
      std::copy(w.begin(), w.end(), RN.begin());
      nwdof_at = offset_at = 0.001;
      break;
    }
    case Geometry::Tri6: {
      double d1[6], d2[6];
      // The shape values go straight into RN; the derivatives at the point are not used, since the
      // curved shells need them at the nodes instead.
      SHTR30(d1, d2, RN.first(6), XI, ET);
      break;
    }
    default: {
      double d1[8], d2[8];
      SHQU30(d1, d2, RN.first(8), XI, ET, Quad8::xi_sign, Quad8::et_sign);
      offset_at = 0.001;
      break;
    }
  }
  // The normal of the flat shells: local x cross local y of the element's axes.
  const bool flat = g == Geometry::Quad4 || g == Geometry::Tri3;
  V3 normal;
  // A flat shell has one normal for its nodes, so it is computed once, before the loop. The rows
  // of t are the axes, and a row's components lie three words apart.
  if (flat) {
    double t[9];
    I4 s = 0;
    DIRC30(t, XG, YG, ZG, IW, IPSW, s);
    if (s != 0) return fail(s);
    normal = cross({t[0], t[3], t[6]}, {t[1], t[4], t[7]});
  }
  // On the mid-surface and without eccentricities, rotations do not move the point, so the scalar
  // weights in RN suffice and RNMAT stays zero. The test must follow DIRC30, so that a failing
  // flat shell is reported in this case too.
  if (std::fabs(ZE) < nwdof_at && NECC == 0) {
    if (IPSW >= 2) f.exit(RN, RNMAT, MEK, 6);
    return;
  }
  NWDOF = 6;
  std::array<double, 8 * 9> dcos{};
  for (std::size_t i = 0; i < nodes; ++i) {
    V3 ni = normal;
    if (!flat) {
      double d1[8], d2[8], v[8];
      // The derivatives are taken at node i's own natural coordinates, not at XI, ET, because a
      // curved shell has a different normal at each node.
      if (g == Geometry::Tri6)
        SHTR30({d1, 6}, {d2, 6}, {v, 6}, Tri6::node_at[i][0], Tri6::node_at[i][1]);
      else
        SHQU30(d1, d2, v, Quad8::node_at[i][0], Quad8::node_at[i][1], Quad8::xi_sign, Quad8::et_sign);
      I4 s = 0;
      RCOS30(XG, YG, ZG, {d1, nodes}, {d2, nodes}, {v, nodes}, {dcos.data(), 9 * nodes}, IEL, static_cast<I4>(i + 1),
             static_cast<I4>(nodes), 0, IW, IPSW, s);
      if (s != 0) return fail(s);
      auto axis = [&](std::size_t a) {
        // RCOS30 numbers the nodes from 1 and fills a table of nodes by 9, stored by columns:
        // component j of axis a at node i is word i + nodes * (a + 3 j).
        return V3{dcos[i + nodes * (a + 0)], dcos[i + nodes * (a + 3)], dcos[i + nodes * (a + 6)]};
      };
      ni = cross(axis(0), axis(1));
    }
    V3 d;
    // ZE runs from -1 to 1 through the thickness, so half of it times TH is the distance from the
    // mid-surface: TH = 10 and ZE = 0.5 give 2.5 along the normal. An eccentricity is added to
    // this, so both act as one lever arm.
    if (std::fabs(ZE) >= offset_at) d = (0.5 * ZE * TH[i]) * ni;
    if (NECC != 0) d = d + at3(ECC, 3 * i);
    put_block(RNMAT, i, RN[i], d);
  }
  if (IPSW >= 2) f.exit(RN, RNMAT, MEK, 6);
}

namespace {

// WGT330 with the caller's kept condensation, or none.
void solid_weights(RealsOut RN, RealsOut RNMAT, I4& NWDOF, Reals EMAT, double XI, double ET, double ZE, Reals XG,
                   Reals YG, Reals ZG, I4 LINDOF, I4 ISEREF, I4 IELTYP, I4 IEL, I4 MEK, I4 IW, I4 IPSW, I4& IERR,
                   Hex8Modes* kept) {
  const ElementType* type = element_type(IELTYP);
  // Beam2 stands in for an unknown code and is not among the solids, so RN is left alone and RNMAT
  // is returned zero.
  const Geometry g = type ? type->geometry : Geometry::Beam2;
  const bool solid = type && (type->region == Region::Tetra || g == Geometry::Hex8 || g == Geometry::Hex20 ||
                              g == Geometry::Prism6 || g == Geometry::Prism15);
  const bool modes = solid && g == Geometry::Hex8 && LINDOF != 0;
  const std::size_t mek = count(MEK), n = std::max(mek, solid ? static_cast<std::size_t>(type->nodes) : 0);
  // With internal modes RN takes eleven values, eight nodal and three modal, and EMAT must hold
  // 36; without them EMAT is not read.
  if (!all_hold(n, {XG.size(), YG.size(), ZG.size()}) || !all_hold(9 * n, {RNMAT.size()}) ||
      (solid && !all_hold(modes ? std::max<std::size_t>(n, 11) : n, {RN.size()})) ||
      (modes && !all_hold(36, {EMAT.size()}))) {
    IERR = SHORT_ARRAY;
    return;
  }
  const Frame f{Out(IW), "WGT330", "SOLID", ISEREF, IELTYP, IEL, IW, IPSW};
  auto table = [&] {
    f.table("     NODAL POINT COORDINATES:", "         XG         YG         ZG    ", mek, {XG, YG, ZG});
  };
  const std::string modes_line = " FOR 8-NODED SOLID (IELTYP=21), INTERNAL MODES HAVE BEEN TAKEN INTO ACCOUNT.";
  if (IPSW >= 2) {
    f.entering();
    table();
    f.natural(XI, ET, ZE);
    f.switches("LINDOF=" + std::string(5, ' ') + (LINDOF != 0 ? "T" : "F"), MEK);
  }
  NWDOF = 1;
  IERR = 0;
  iftoolkit::MTDZER(RNMAT, 3, 3 * MEK);
  std::array<double, 27> w{};
  if (solid) {
    const std::array<double, 3> c{XI, ET, ZE};
    auto put = [&](const auto& v) { std::copy(v.begin(), v.end(), RN.begin()); };
    switch (g) {
      case Geometry::Hex20: put(Hex20::shape(c)); break;
      case Geometry::Hex8: put(Hex8::shape(c)); break;
      case Geometry::Prism15: put(Prism15::shape(c)); break;
      case Geometry::Tet10: put(Tet10::shape(c)); break;
      case Geometry::Prism6: put(Prism6::shape(c)); break;
      // Tet4 is the one solid left for the default branch, as the solid test has already excluded
      // the other geometries.
      default: put(Tet4::shape(c)); break;
    }
  }
  if (modes) {
    NWDOF = 3;
    // The mode functions vanish where their coordinate is +1 or -1, hence at the eight corners:
    // the modes change the displacement inside the element but not at its nodes.
    RN[8] = 1 - XI * XI;
    RN[9] = 1 - ET * ET;
    RN[10] = 1 - ZE * ZE;
    std::array<double, 216> a1{};
    // A held matrix is used without comparing it with EMAT or the coordinates. One Hex8Modes
    // object must therefore serve one element with unchanged data.
    if (kept != nullptr && kept->held) {
      a1 = kept->A1;
    } else {
      hex8_condensation(a1, EMAT, XG, YG, ZG, IEL, IW, IPSW, IERR);
      // The matrix is stored after success alone, so a failed condensation is tried again on the
      // next call and not reused.
      if (kept != nullptr && IERR == 0) kept->A1 = a1, kept->held = true;
    }
    if (IERR != 0) {
      if (IPSW >= 0) {
        f.error_head(IERR);
        f.natural(XI, ET, ZE);
        table();
        f.o.blank();
        f.o.line(modes_line);
      }
      return;
    }
    // RNMAT has 3 rows stored by columns; this puts RN[i] on the diagonal of node i's 3 x 3 block
    // and leaves the rest zero. The next loop builds w in the same pattern from the three mode
    // functions.
    for (std::size_t i = 0; i < 8; ++i)
      for (std::size_t j = 0; j < 3; ++j) RNMAT[j + 3 * (3 * i + j)] = RN[i];
    for (std::size_t k = 0; k < 3; ++k)
      for (std::size_t j = 0; j < 3; ++j) w[j + 3 * (3 * k + j)] = RN[8 + k];
    // RNMAT := RNMAT - W A1^T: the internal-mode amplitudes are -A1^T q.
    const int m = 3, cols = 24, inner = 9;
    const double minus_one = -1, one = 1;
    // A1 is 24 x 9, one row per nodal displacement and one column per mode amplitude, and enters
    // transposed. The factor one on RNMAT keeps the nodal blocks just written. The two closing
    // ones are the lengths of the character arguments, which the Fortran calling convention
    // expects.
    dgemm_("N", "T", &m, &cols, &inner, &minus_one, w.data(), &m, a1.data(), &cols, &one, RNMAT.data(), &m, 1, 1);
  }
  if (IPSW >= 2) {
    if (LINDOF != 0) {
      f.o.blank();
      f.o.line(modes_line);
    }
    f.exit(RN, RNMAT, MEK, 3);
  }
}

}  // namespace

void WGT330(RealsOut RN, RealsOut RNMAT, I4& NWDOF, Reals EMAT, double XI, double ET, double ZE, Reals XG, Reals YG,
            Reals ZG, I4 LINDOF, I4 ISEREF, I4 IELTYP, I4 IEL, I4 MEK, I4 IW, I4 IPSW, I4& IERR) {
  // With a null pointer the condensation is computed anew on each call that uses the modes.
  solid_weights(RN, RNMAT, NWDOF, EMAT, XI, ET, ZE, XG, YG, ZG, LINDOF, ISEREF, IELTYP, IEL, MEK, IW, IPSW, IERR, nullptr);
}

void WGT330(RealsOut RN, RealsOut RNMAT, I4& NWDOF, Reals EMAT, double XI, double ET, double ZE, Reals XG, Reals YG,
            Reals ZG, I4 LINDOF, I4 ISEREF, I4 IELTYP, I4 IEL, I4 MEK, I4 IW, I4 IPSW, I4& IERR, Hex8Modes& KEPT) {
  // The caller owns KEPT and keeps it between calls, so evaluating many points of one element
  // condenses the modes once.
  solid_weights(RN, RNMAT, NWDOF, EMAT, XI, ET, ZE, XG, YG, ZG, LINDOF, ISEREF, IELTYP, IEL, MEK, IW, IPSW, IERR, &KEPT);
}

}  // namespace elemgeom

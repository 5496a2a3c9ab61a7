// elemgeom/direct_location.cpp: natural coordinates of a point by one solve with cofactors in the three
// elements whose mapping is linear in the coordinates along them: the 2-node beam with its section box
// (XHZ02), the 3-node flat triangle with its thickness (XHZ03), the 4-node tetrahedron (XHZ04), and the
// handedness of a tetrahedron (CHLR30). A section or thickness given per node moves a point only across the
// beam's axis or the triangle's plane; the coordinate across is taken in the value at the point. The
// library takes left-handed tetrahedron numbering as the correct one.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom/listing.hpp"
#include "elemgeom/mat3.hpp"
#include "elemgeom/spans.hpp"
#include "elemgeom/vec3.hpp"

namespace elemgeom {

namespace {

using namespace listing;

constexpr double det_zero = 2.220446049250313e-14;  // 100 times the 8-byte machine epsilon

// The trace frame the four routines share.
struct Frame {
  Out o;
  std::string name;
  Reals XG, YG, ZG;
  std::size_t nodes;
  const double* point;  // nullptr for CHLR30, which has no point line
  I4 IEL, IW, IPSW;

  void entry() const {
    if (IPSW <= 5) return;
    o.blank();
    o.line(rule());
    o.line(" ENTERING SUBROUTINE " + name);
    if (IPSW > 6) inputs();
  }
  void inputs() const {
    o.line("     WITH INPUT PARAMETERS:");
    if (point) o.line(" XGP, YGP, ZGP: " + e_list({point, 3}));
    coordinate_lines(o, XG, YG, ZG, nodes, 2);
    o.line("     IEL      : " + iw(IEL, 5));
    o.line("     IW       : " + iw(IW, 5));
    o.line("     IPSW     : " + iw(IPSW, 5));
  }
  void leaving() const {
    o.blank();
    o.line(" LEAVING SUBROUTINE " + name);
  }
  // Error report: the flag, the input block and the leaving line.
  void error(I4 flag, const std::string& more = "") const {
    if (IPSW < 0) return;
    o.blank();
    o.line(" *** ERROR RETURN FROM " + name);
    o.line("     ERROR FLAG = " + iw(flag, 3) + more);
    inputs();
    leaving();
  }
  // A status of the determinant rules: other than 0 it becomes IERR, with the error report. Returns whether
  // it refused the element.
  bool refused(I4 status, I4& IERR) const {
    if (status == 0) return false;
    IERR = status;
    error(IERR);
    return true;
  }
  // A solution with a value that is not finite (a NaN or infinite point, or one so far out that its
  // coordinates overflow) has no natural coordinates: it fails as a singular system does, -2 with the error
  // report. Returns whether the N values of V are all finite.
  bool finite_or_error(const double* v, std::size_t n, I4& IERR) const {
    for (std::size_t i = 0; i < n; ++i) {
      if (std::isfinite(v[i])) continue;
      IERR = -2;
      error(IERR);
      return false;
    }
    return true;
  }
  // After a success: the leaving line from IPSW 6, the output block from IPSW 8 (written by WRITE_OUTPUTS).
  template <class F>
  void success(F write_outputs) const {
    if (IPSW > 5) leaving();
    if (IPSW >= 8) {
      o.line("     WITH OUTPUT PARAMETERS:");
      write_outputs();
      o.line(rule());
    }
  }
};

// The determinant rules of the beam and triangle solvers: negative -1; magnitude below 1e-5 times the
// element's VOLUME scale (the product of its three extents) -2, which is 1e-5 for an element of unit size and
// the same shape test in metres and in millimetres; zero or NaN -2 whatever the size.
I4 det_status(double det, double volume) {
  if (det < 0) return -1;
  if (!(std::fabs(det) >= 1e-5 * volume) || det == 0) return -2;
  return 0;
}

// The four coordinates of F's point from the system M (relative to node 1, determinant DET) of XHZ03 and
// XHZ04: x = M^-1 (1, p - x1) with M^-1 the transposed cofactors over DET, into MINV for the traces and into
// X. A solution that is not finite fails with -2 and its report (finite_or_error). Returns whether it did
// not.
bool solve4(const Frame& f, const M4& m, double det, M4& minv, std::array<double, 4>& x, I4& IERR) {
  const M4 adj = adjugate4(m);
  for (std::size_t k = 0; k < 16; ++k) minv[k] = adj[k] / det;
  const std::array<double, 4> rhs{1, f.point[0] - f.XG[0], f.point[1] - f.YG[0], f.point[2] - f.ZG[0]};
  for (std::size_t i = 0; i < 4; ++i) {
    double v = 0;
    for (std::size_t j = 0; j < 4; ++j) v += minv[i + 4 * j] * rhs[j];
    x[i] = v;
  }
  return f.finite_or_error(x.data(), 4, IERR);
}

}  // namespace

void XHZ02(double& XI, double& ET, double& ZE, Reals XG, Reals YG, Reals ZG, Reals THY, Reals THZ, double XGP,
           double YGP, double ZGP, I4 IEL, I4 IW, I4 IPSW, I4& IERR) {
  if (!all_hold(3, {XG.size(), YG.size(), ZG.size()}) || !all_hold(2, {THY.size(), THZ.size()})) {
    IERR = SHORT_ARRAY;
    return;
  }
  const double p[3] = {XGP, YGP, ZGP};
  const Frame f{Out(IW), "XHZ02", XG, YG, ZG, 3, p, IEL, IW, IPSW};
  f.entry();
  IERR = 0;
  // The section moves a point across the axis only, so XI does not depend on it: the system is solved with
  // the larger nodal section (a uniform section itself), and ET, ZE are then taken in the section at the
  // point, linear between the nodes.
  const double thy = std::max(THY[0], THY[1]), thz = std::max(THZ[0], THZ[1]);
  double t[9];
  DCGP30(t, XG, YG, ZG);
  const V3 x1 = node(XG, YG, ZG, 0), x2 = node(XG, YG, ZG, 1);
  const V3 a = (x2 - x1) / 2.0;
  const V3 b = (thy / 2) * V3{t[1], t[4], t[7]};
  const V3 c = (thz / 2) * V3{t[2], t[5], t[8]};
  const M3 m{a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z};
  const double det = det3(m);
  // A beam's extents are its length and its section: a slender beam is as well shaped as a stocky one.
  const double length = norm(x2 - x1);
  if (f.refused(det_status(det, length * std::fabs(thy) * std::fabs(thz)), IERR)) return;
  const M3 adj = adjugate3(m);
  M3 minv;
  for (std::size_t k = 0; k < 9; ++k) minv[k] = adj[k] / det;
  const V3 r = V3{XGP, YGP, ZGP} - x1;
  double s[3];
  for (int i = 1; i <= 3; ++i) s[i - 1] = at(minv, i, 1) * r.x + at(minv, i, 2) * r.y + at(minv, i, 3) * r.z;
  if (!f.finite_or_error(s, 3, IERR)) return;
  // The section at the point, from node 1's by node 2's weight (XI + 1) / 2: a uniform one exactly. Where it
  // is zero or turned over the point has no coordinates across the beam (the rules as for such a section).
  const double ty = THY[0] + s[0] / 2 * (THY[1] - THY[0]), tz = THZ[0] + s[0] / 2 * (THZ[1] - THZ[0]);
  if (f.refused(det_status(det * (ty / thy) * (tz / thz), length * std::fabs(ty) * std::fabs(tz)), IERR)) return;
  XI = s[0] - 1;
  ET = s[1] * (thy / ty);
  ZE = s[2] * (thz / tz);
  f.success([&] {
    PRMS30(m, 3, 3, IW);
    PRMS30(minv, 3, 3, IW);
    const double v[3] = {XI, ET, ZE};
    f.o.line("     XI,ET,ZE : " + e_list(v));
    f.o.line("     VOLUME   : " + ew(4 * det, 10, 4) + nx(4));
    f.o.line("     IERR     : " + iw(IERR, 5));
  });
}

void XHZ03(double& RL1, double& RL2, double& RL3, double& ZE, Reals XG, Reals YG, Reals ZG, Reals THICK,
           double XGP, double YGP, double ZGP, I4 IEL, I4 IW, I4 IPSW, I4& IERR) {
  if (!all_hold(3, {XG.size(), YG.size(), ZG.size(), THICK.size()})) {
    IERR = SHORT_ARRAY;
    return;
  }
  const double p[3] = {XGP, YGP, ZGP};
  const Frame f{Out(IW), "XHZ03", XG, YG, ZG, 3, p, IEL, IW, IPSW};
  f.entry();
  IERR = 0;
  double t[9];
  DIRC30(t, XG, YG, ZG, IW, IPSW, IERR);
  if (IERR == -3) return;
  // The thickness moves a point along the normal only, so the area coordinates do not depend on it: the
  // system is solved with the largest nodal thickness by size (a uniform thickness's size), and ZE is then
  // taken in the thickness at the point, L1 t1 + L2 t2 + L3 t3, by its sign too: a negative one turns ZE
  // over, as in the curved shells' map. The system is taken relative to node 1: the same determinant and
  // solution, without the loss of accuracy of absolute coordinates far from the origin.
  const double thick = std::max({std::fabs(THICK[0]), std::fabs(THICK[1]), std::fabs(THICK[2])});
  const double h = thick / 2;
  const M4 m{1, 0, 0, 0,  1, XG[1] - XG[0], YG[1] - YG[0], ZG[1] - ZG[0],
             1, XG[2] - XG[0], YG[2] - YG[0], ZG[2] - ZG[0],  0, h * t[2], h * t[5], h * t[8]};
  const double det = det4(m);
  const double size = element_size(XG, YG, ZG, 3);
  if (f.refused(det_status(det, size * size * size), IERR)) return;
  M4 minv;
  std::array<double, 4> s{};
  if (!solve4(f, m, det, minv, s, IERR)) return;
  // The thickness at the point, from node 1's by the other two's weights: a uniform one exactly. Where it is
  // 0, a point on the mid-plane has ZE 0 and one off it lies outside the element (no report).
  const double tp = THICK[0] + s[1] * (THICK[1] - THICK[0]) + s[2] * (THICK[2] - THICK[0]);
  const double ze = s[3] == 0 ? 0.0 : s[3] * (thick / tp);
  if (!std::isfinite(ze)) {
    IERR = OFF_ZERO_THICKNESS;
    return;
  }
  s[3] = ze;
  RL1 = s[0];
  RL2 = s[1];
  RL3 = s[2];
  ZE = s[3];
  f.success([&] {
    PRMS30(m, 4, 4, IW);
    PRMS30(minv, 4, 4, IW);
    f.o.line(" RL1, RL2, RL3: " + e_list({s.data(), 3}));
    f.o.line("     ZE       : " + e_list({s.data() + 3, 1}));
    f.o.line("     VOLUME   : " + ew(det, 10, 4) + nx(4));
    f.o.line("     IERR     : " + iw(IERR, 5));
  });
}

void XHZ04(double& RL1, double& RL2, double& RL3, double& RL4, Reals XG, Reals YG, Reals ZG, double XGP,
           double YGP, double ZGP, I4 IEL, I4 IW, I4 IPSW, I4& IERR) {
  if (!all_hold(4, {XG.size(), YG.size(), ZG.size()})) {
    IERR = SHORT_ARRAY;
    return;
  }
  const double p[3] = {XGP, YGP, ZGP};
  const Frame f{Out(IW), "XHZ04", XG, YG, ZG, 4, p, IEL, IW, IPSW};
  f.entry();
  // Relative to node 1, as XHZ03; a flat element is told by the size-relative bound, since rounding leaves
  // it a determinant of the order of the machine epsilon times its size cubed.
  M4 m{};
  for (std::size_t k = 0; k < 4; ++k) {
    m[4 * k] = 1;
    m[4 * k + 1] = XG[k] - XG[0];
    m[4 * k + 2] = YG[k] - YG[0];
    m[4 * k + 3] = ZG[k] - ZG[0];
  }
  const double D = det4(m);  // six times the signed volume
  if (volume_is_zero(D, det_zero, element_size(XG, YG, ZG, 4))) {
    IERR = -2;
    f.error(IERR);
    return;
  }
  IERR = 0;
  I4 left = 0;
  CHLR30(XG, YG, ZG, IEL, IW, IPSW, left);
  const double sigma = left != 0 ? 1.0 : -1.0;
  if (D * sigma > 0) {  // the determinant's sign disagrees with the handedness found
    IERR = -1;
    f.error(IERR);
    return;
  }
  M4 minv;
  std::array<double, 4> s{};
  if (!solve4(f, m, D, minv, s, IERR)) return;
  RL1 = s[0];
  RL2 = s[1];
  RL3 = s[2];
  RL4 = s[3];
  f.success([&] {
    PRMS30(minv, 4, 4, IW);
    f.o.line("     RL1, RL2 : " + e_list({s.data(), 2}));
    f.o.line("     RL3, RL4 : " + e_list({s.data() + 2, 2}));
    f.o.line("     VOLUME   : " + ew(-D * sigma / 6, 10, 4) + nx(4));
    f.o.line("     IERR     : " + iw(IERR, 5));
  });
  if (left == 0 && IPSW >= 0) {
    f.leaving();
    f.inputs();
    f.o.blank();
    f.o.line(" *** WARNING FROM XHZ04 - ABOVE 'GLOBAL' BASIS 4-NODED TETRAHEDRON ELEMENT IS");
    f.o.line(nx(26) + "DEFINED RIGHT-HANDED. THE CORRECT IS LEFT-HANDED. THIS");
    f.o.line(nx(26) + "MAY BE A PROBLEM. IT MAY BE MORE ELEMENTS AS WELL.");
    f.o.blank(2);
  }
}

void CHLR30(Reals XG, Reals YG, Reals ZG, I4 IEL, I4 IW, I4 IPSW, I4& LEFT) {
  if (!all_hold(4, {XG.size(), YG.size(), ZG.size()})) return;
  const Frame f{Out(IW), "CHLR30", XG, YG, ZG, 4, nullptr, IEL, IW, IPSW};
  f.entry();
  const V3 x1 = node(XG, YG, ZG, 0);
  const double s = dot(cross(node(XG, YG, ZG, 1) - x1, node(XG, YG, ZG, 2) - x1), node(XG, YG, ZG, 3) - x1);
  const double size = element_size(XG, YG, ZG, 4);
  if (std::fabs(s) < det_zero * size * size * size || s == 0) {  // the bound follows the cube of the size
    LEFT = -1;
    f.error(-2, "  SCALAR PRODUCT: " + ew(s, 10, 4));
    return;
  }
  LEFT = s < 0 ? -1 : 0;
  f.success([&] {
    f.o.line("     LEFT     : " + iw(LEFT, 5));
    f.o.line("     IERR     : " + iw(0, 5));
  });
}

}  // namespace elemgeom

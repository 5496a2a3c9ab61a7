// elemgeom/newton_location.cpp: natural coordinates of a point in one element by Newton iteration on the
// element's mapping: beams (XHZ130), shells (XHZ230) and solids (XHZ330). The elements with a linear
// mapping (2-node beam, flat triangle, 4-node tetrahedron) take one direct solve instead. Every step is
// fixed-size: the point and the inverse Jacobian at the iterate, then the correction.
//
// The iteration works relative to node 1: the point routines get the nodes and the point sought moved by
// minus node 1, so that the difference of the two points carries the rounding of the element's size, not
// of its distance from the origin (a small element far out would otherwise never reach the tolerance).
// The Jacobian and axes routines take the nodes as given and sum relative to node 1 themselves; the
// reports and traces of these routines print the coordinates as given.
#include <array>
#include <cmath>
#include <algorithm>
#include <cstddef>
#include <string>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom/geometries.hpp"
#include "elemgeom/listing.hpp"
#include "elemgeom/location_report.hpp"
#include "elemgeom/mat3.hpp"
#include "elemgeom/spans.hpp"
#include "elemgeom/vec3.hpp"

namespace elemgeom {

namespace {

using namespace listing;
using Coords = std::array<double, 3>;
using detail::Family;
using detail::Locate;

constexpr int max_steps = 100;
constexpr double det_zero = 2.220446049250313e-14;

// What one step needs at an iterate: the element's point there and the inverse Jacobian, or a status.
struct Eval {
  V3 p;
  M3 ajinv{};
  I4 status = 0;
};

// The nodes relative to node 1 (0-based node K at K), for the point routines; words from N on are unset.
struct Relative {
  std::array<double, 27> x, y, z;
  std::size_t n = 0;
  Relative(Reals XG, Reals YG, Reals ZG, std::size_t count) : n(count) {
    for (std::size_t k = 0; k < n; ++k) {
      x[k] = XG[k] - XG[0];
      y[k] = YG[k] - YG[0];
      z[k] = ZG[k] - ZG[0];
    }
  }
  Reals X() const { return {x.data(), n}; }
  Reals Y() const { return {y.data(), n}; }
  Reals Z() const { return {z.data(), n}; }
};

void store(const Coords& x, double& XI, double& ET, double& ZE) {
  XI = x[0];
  ET = x[1];
  ZE = x[2];
}

// The iteration from START; EVAL(x) gives the point and inverse Jacobian at the iterate x.
template <class EvalFn>
void iterate(const Locate& L, Coords x, EvalFn eval, double& XI, double& ET, double& ZE, I4& IERR) {
  double r = 0;
  for (int k = 1;; ++k) {
    if (k > max_steps) {
      store(x, XI, ET, ZE);
      I4 inside = 0, status = 0;
      CHCK30(inside, x[0], x[1], x[2], NEWTON_MARGIN, L.IELTYP, L.IEL, L.IW, L.IPSW, status);
      if (inside == 0) {
        // Outside by more than the margin: dropped as a candidate, without a report.
        IERR = NOT_CONVERGED_OUTSIDE;
        return;
      }
      IERR = -max_steps;
      L.report(IERR, "VALUES NOT CONVERGING.", max_steps, r, x);
      return;
    }
    store(x, XI, ET, ZE);
    const Eval e = eval(x);
    if (e.status != 0) {
      IERR = e.status;
      const char* cause = L.family == Family::Solid ? "DETERMINANT= ZERO." : "NODE OUTSIDE ELEMENT?";
      L.report(IERR, cause, k - 1, r, x);
      return;
    }
    const V3 d = e.p - (L.q - L.origin());  // the point routines work relative to node 1
    Coords delta{};
    for (int i = 1; i <= 3; ++i)
      delta[static_cast<std::size_t>(i - 1)] = at(e.ajinv, 1, i) * d.x + at(e.ajinv, 2, i) * d.y + at(e.ajinv, 3, i) * d.z;
    for (std::size_t i = 0; i < 3; ++i) x[i] -= delta[i];
    r = std::sqrt(delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2]);
    if (r <= L.EPS) {
      store(x, XI, ET, ZE);
      IERR = 0;
      if (L.IPSW >= 2) L.exit_trace(k - 1, r, x);
      return;
    }
  }
}

// One direct solve in place of the iteration; SOLVE(x) returns its status and, on success, the coordinates.
template <class SolveFn>
void direct(const Locate& L, const Coords& start, SolveFn solve, double& XI, double& ET, double& ZE, I4& IERR) {
  store(start, XI, ET, ZE);
  Coords x = start;
  const I4 status = solve(x);
  if (status != 0) {
    IERR = status;
    const char* cause = L.family == Family::Solid ? "DETERMINANT= ZERO." : "NODE OUTSIDE ELEMENT?";
    L.report(IERR, cause, 0, 0, start);
    return;
  }
  store(x, XI, ET, ZE);
  IERR = 0;
  if (L.IPSW >= 2) L.exit_trace(0, 0, x);
}

// The status of a shell or beam Jacobian routine's failure: -2 when its determinant came back negative.
I4 jacobian_status(I4 status, double detj) { return status != 0 && detj < 0 ? -2 : status; }

// Flat 4-node shell: the bilinear functions and derivatives at (XI, ET), the element's axes for all nodes.
Eval eval_quad4(const Locate& L, const Relative& R, Reals THICK, const Coords& x) {
  Eval e;
  I4 s = 0;
  XYZ204(e.p.x, e.p.y, e.p.z, R.X(), R.Y(), R.Z(), x[0], x[1], x[2], THICK, L.IEL, L.IW, L.IPSW, s);
  if (s != 0) return e.status = s, e;
  const double xi = x[0], et = x[1];
  const double shp[4] = {(1 - xi) * (1 - et) / 4, (1 + xi) * (1 - et) / 4, (1 + xi) * (1 + et) / 4,
                         (1 - xi) * (1 + et) / 4};
  const double dnxi[4] = {-(1 - et) / 4, (1 - et) / 4, (1 + et) / 4, -(1 + et) / 4};
  const double dnet[4] = {-(1 - xi) / 4, -(1 + xi) / 4, (1 + xi) / 4, (1 - xi) / 4};
  double t[9];
  DIRC30(t, L.XG, L.YG, L.ZG, L.IW, L.IPSW, s);
  if (s != 0) return e.status = s, e;
  double vdir[4 * 9];
  for (std::size_t k = 0; k < 4; ++k)
    for (std::size_t axis = 0; axis < 3; ++axis)
      for (std::size_t c = 0; c < 3; ++c) vdir[k + 4 * (axis + 3 * c)] = t[axis + 3 * c];
  double aj[9], detj = 0;
  JACO30(aj, e.ajinv, detj, dnxi, dnet, shp, L.XG, L.YG, L.ZG, THICK, vdir, x[2], L.IEL, 4, L.IW, L.IPSW, s);
  e.status = jacobian_status(s, detj);
  return e;
}

// Curved shells: the point, the axes of every node from the derivatives at the node, then the Jacobian.
template <class G, class Point, class Derivs>
Eval eval_curved(const Locate& L, Reals THICK, const Coords& x, Point point, Derivs derivs) {
  constexpr std::size_t n = G::nodes;
  Eval e;
  I4 s = 0;
  point(e.p, x, s);
  if (s != 0) return e.status = s, e;
  double dcos[n * 9] = {};
  double d1[n], d2[n], v[n];
  for (std::size_t k = 0; k < n; ++k) {
    derivs(d1, d2, v, G::node_at[k][0], G::node_at[k][1]);
    RCOS30(L.XG, L.YG, L.ZG, d1, d2, v, dcos, L.IEL, static_cast<I4>(k + 1), static_cast<I4>(n), 0, L.IW, L.IPSW,
           s);
    if (s != 0) return e.status = s, e;
  }
  derivs(d1, d2, v, x[0], x[1]);
  double aj[9], detj = 0;
  JACO30(aj, e.ajinv, detj, d1, d2, v, L.XG, L.YG, L.ZG, THICK, dcos, x[2], L.IEL, static_cast<I4>(n), L.IW,
         L.IPSW, s);
  e.status = jacobian_status(s, detj);
  return e;
}

// Isoparametric solids with JACI31: the point from POINT, the derivatives from DERIVS.
template <std::size_t N, class Point, class Derivs>
Eval eval_jaci(const Locate& L, const Coords& x, Point point, Derivs derivs) {
  Eval e;
  point(e.p, x);
  double d1[N], d2[N], d3[N];
  derivs(d1, d2, d3, x);
  double aj[9], detj = 0;
  I4 s = 0;
  JACI31(aj, e.ajinv, detj, d1, d2, d3, L.XG, L.YG, L.ZG, L.IEL, static_cast<I4>(N), L.IW, L.IPSW, s);
  e.status = s;
  return e;
}

bool short_coordinates(std::size_t n, Reals XG, Reals YG, Reals ZG) {
  return !all_hold(n, {XG.size(), YG.size(), ZG.size()});
}

}  // namespace

void XHZ130(double& XI, double& ET, double& ZE, Reals XG, Reals YG, Reals ZG, Reals TELM, Reals THY, Reals THZ,
            double XGP, double YGP, double ZGP, double XGLB, double YGLB, double ZGLB, double EPS, I4 IELTYP,
            I4 IEL, I4 MEK, I4 IW, I4 IPSW, I4& IERR) {
  (void)MEK;  // the type fixes the node count
  const ElementType* type = element_type(IELTYP);
  if (!type || type->region != Region::Beam) {
    store({0, 0, 0}, XI, ET, ZE);
    IERR = NO_GEOMETRY;
    return;
  }
  const auto n = static_cast<std::size_t>(type->nodes);
  const bool two = type->geometry == Geometry::Beam2;
  if (short_coordinates(two ? 3 : n, XG, YG, ZG) || !all_hold(n, {THY.size(), THZ.size()}) ||
      (!two && !all_hold(9, {TELM.size()}))) {
    IERR = SHORT_ARRAY;
    return;
  }
  const Locate L{Family::Beam, "XHZ130", XG, YG, ZG, n, THY, THZ, {XGP, YGP, ZGP}, {XGLB, YGLB, ZGLB},
                 EPS, IELTYP, IEL, IW, IPSW};
  L.entry();
  IERR = 0;
  if (two) {
    direct(L, {0, 0, 0}, [&](Coords& x) {
      I4 s = 0;
      XHZ02(x[0], x[1], x[2], XG, YG, ZG, THY, THZ, XGP, YGP, ZGP, IEL, IW, IPSW, s);
      return s;
    }, XI, ET, ZE, IERR);
    return;
  }
  const Relative R(XG, YG, ZG, n);
  iterate(L, {0, 0, 0}, [&](const Coords& x) {
    Eval e;
    double lamb[27];
    I4 s = 0;
    XYZ103(e.p.x, e.p.y, e.p.z, lamb, R.X(), R.Y(), R.Z(), TELM, x[0], x[1], x[2], THY, THZ, IEL, IW, IPSW, s);
    if (s != 0) return e.status = s, e;
    double coord[9], thk[6], ofs[6] = {};
    for (std::size_t k = 0; k < 3; ++k) {
      coord[3 * k] = XG[k];
      coord[3 * k + 1] = YG[k];
      coord[3 * k + 2] = ZG[k];
      thk[2 * k] = THY[k];
      thk[2 * k + 1] = THZ[k];
    }
    double aj[9], detj = 0;
    const double xiv[3] = {x[0], x[1], x[2]};
    JACB31(aj, e.ajinv, detj, coord, xiv, lamb, thk, ofs, IEL, IW, IPSW, s);
    e.status = jacobian_status(s, detj);
    return e;
  }, XI, ET, ZE, IERR);
}

void XHZ230(double& XI, double& ET, double& ZE, Reals XG, Reals YG, Reals ZG, Reals THICK, double XGP, double YGP,
            double ZGP, double XGLB, double YGLB, double ZGLB, double EPS, I4 IELTYP, I4 IEL, I4 MEK, I4 IW,
            I4 IPSW, I4& IERR) {
  (void)MEK;
  const ElementType* type = element_type(IELTYP);
  const Geometry g = type ? type->geometry : Geometry::Hex8;
  if (!type || (g != Geometry::Tri3 && g != Geometry::Tri6 && g != Geometry::Quad4 && g != Geometry::Quad8)) {
    store({0, 0, 0}, XI, ET, ZE);
    IERR = NO_GEOMETRY;
    return;
  }
  const auto n = static_cast<std::size_t>(type->nodes);
  if (short_coordinates(n, XG, YG, ZG) || !all_hold(n, {THICK.size()})) {
    IERR = SHORT_ARRAY;
    return;
  }
  const Locate L{Family::Shell, "XHZ230", XG, YG, ZG, n, THICK, {}, {XGP, YGP, ZGP}, {XGLB, YGLB, ZGLB},
                 EPS, IELTYP, IEL, IW, IPSW};
  L.entry();
  IERR = 0;
  const double third = 1.0 / 3.0;
  const Relative R(XG, YG, ZG, n);
  switch (g) {
    case Geometry::Tri3:
      direct(L, {third, third, 0}, [&](Coords& x) {
        I4 s = 0;
        double rl3 = 0;
        XHZ03(x[0], x[1], rl3, x[2], XG, YG, ZG, THICK, XGP, YGP, ZGP, IEL, IW, IPSW, s);
        return s;
      }, XI, ET, ZE, IERR);
      return;
    case Geometry::Quad4:
      iterate(L, {0, 0, 0}, [&](const Coords& x) { return eval_quad4(L, R, THICK, x); }, XI, ET, ZE, IERR);
      return;
    case Geometry::Tri6:
      iterate(L, {third, third, 0}, [&](const Coords& x) {
        return eval_curved<Tri6>(
            L, THICK, x,
            [&](V3& p, const Coords& c, I4& s) { XYZ206(p.x, p.y, p.z, R.X(), R.Y(), R.Z(), c[0], c[1], c[2], THICK, IEL, IW, IPSW, s); },
            [](double* d1, double* d2, double* v, double a, double b) { SHTR30({d1, 6}, {d2, 6}, {v, 6}, a, b); });
      }, XI, ET, ZE, IERR);
      return;
    default:
      iterate(L, {0, 0, 0}, [&](const Coords& x) {
        return eval_curved<Quad8>(
            L, THICK, x,
            [&](V3& p, const Coords& c, I4& s) { XYZ208(p.x, p.y, p.z, R.X(), R.Y(), R.Z(), c[0], c[1], c[2], THICK, IEL, IW, IPSW, s); },
            [](double* d1, double* d2, double* v, double a, double b) {
              SHQU30({d1, 8}, {d2, 8}, {v, 8}, a, b, Quad8::xi_sign, Quad8::et_sign);
            });
      }, XI, ET, ZE, IERR);
      return;
  }
}

void XHZ330(double& XI, double& ET, double& ZE, Reals XG, Reals YG, Reals ZG, double XGP, double YGP, double ZGP,
            double EPS, I4 IELTYP, I4 IEL, I4 MEK, I4 IW, I4 IPSW, I4& IERR) {
  (void)MEK;
  const ElementType* type = element_type(IELTYP);
  const Geometry g = type ? type->geometry : Geometry::Beam2;
  if (!type || (type->region != Region::Tetra && g != Geometry::Hex8 && g != Geometry::Hex20 &&
                g != Geometry::Prism6 && g != Geometry::Prism15)) {
    store({0, 0, 0}, XI, ET, ZE);
    IERR = NO_GEOMETRY;
    return;
  }
  const auto n = static_cast<std::size_t>(type->nodes);
  if (short_coordinates(n, XG, YG, ZG)) {
    IERR = SHORT_ARRAY;
    return;
  }
  const Locate L{Family::Solid, "XHZ330", XG, YG, ZG, n, {}, {}, {XGP, YGP, ZGP}, {XGP, YGP, ZGP},
                 EPS, IELTYP, IEL, IW, IPSW};
  L.entry();
  IERR = 0;
  const double third = 1.0 / 3.0, quarter = 0.25;
  const Relative R(XG, YG, ZG, n);
  switch (g) {
    case Geometry::Tet4:
      direct(L, {quarter, quarter, quarter}, [&](Coords& x) {
        I4 s = 0;
        double rl4 = 0;
        XHZ04(x[0], x[1], x[2], rl4, XG, YG, ZG, XGP, YGP, ZGP, IEL, IW, IPSW, s);
        return s;
      }, XI, ET, ZE, IERR);
      return;
    case Geometry::Hex20:
      iterate(L, {0, 0, 0}, [&](const Coords& x) {
        return eval_jaci<20>(
            L, x, [&](V3& p, const Coords& c) { XYZ20(p.x, p.y, p.z, R.X(), R.Y(), R.Z(), c[0], c[1], c[2], IEL, IW, IPSW); },
            [](double* a, double* b, double* c, const Coords& v) { IHDE30({a, 20}, {b, 20}, {c, 20}, v[0], v[1], v[2]); });
      }, XI, ET, ZE, IERR);
      return;
    case Geometry::Prism15:
      iterate(L, {third, third, 0}, [&](const Coords& x) {
        const double l3 = 1 - x[0] - x[1];
        return eval_jaci<15>(
            L, x, [&](V3& p, const Coords& c) { XYZ15(p.x, p.y, p.z, R.X(), R.Y(), R.Z(), c[0], c[1], l3, c[2], IEL, IW, IPSW); },
            [&](double* a, double* b, double* c, const Coords& v) { IPDE30({a, 15}, {b, 15}, {c, 15}, v[0], v[1], l3, v[2]); });
      }, XI, ET, ZE, IERR);
      return;
    case Geometry::Tet10:
      iterate(L, {quarter, quarter, quarter}, [&](const Coords& x) {
        const double l4 = 1 - x[0] - x[1] - x[2];
        return eval_jaci<10>(
            L, x, [&](V3& p, const Coords& c) { XYZ10(p.x, p.y, p.z, R.X(), R.Y(), R.Z(), c[0], c[1], c[2], l4, IEL, IW, IPSW); },
            [&](double* a, double* b, double* c, const Coords& v) { ITDE30({a, 10}, {b, 10}, {c, 10}, v[0], v[1], v[2], l4); });
      }, XI, ET, ZE, IERR);
      return;
    case Geometry::Prism6:
      iterate(L, {third, third, 0}, [&](const Coords& x) {
        Eval e;
        double l3 = 0;
        XYZ06(e.p.x, e.p.y, e.p.z, R.X(), R.Y(), R.Z(), x[0], x[1], l3, x[2], IEL, IW, IPSW);
        double der[18], detj = 0;
        TPDE30(der, x[0], x[1], x[2], IEL, IW, IPSW);
        TPJA30(XG, YG, ZG, der, 1, detj, e.ajinv, IEL, IW, IPSW, e.status);
        return e;
      }, XI, ET, ZE, IERR);
      return;
    default: {  // the 8-node hexahedron
      double size = -1;  // the element's size, computed when first needed
      iterate(L, {0, 0, 0}, [&](const Coords& x) {
        Eval e;
        double detj = 0;
        XYZ08(e.p.x, e.p.y, e.p.z, R.X(), R.Y(), R.Z(), x[0], x[1], x[2], IEL, IW, IPSW);
        LHJA30(e.ajinv, XG, YG, ZG, x[0], x[1], x[2], detj, 1);
        // A negative determinant is an inverted element; a zero one would leave the inverse zero and stop
        // the iteration where it stands, so it fails too.
        if (detj < 0) {
          e.status = -2;
        } else {
          if (size < 0) size = element_size(XG, YG, ZG, 8);
          if (volume_is_zero(detj, det_zero, size)) e.status = -2;
        }
        return e;
      }, XI, ET, ZE, IERR);
      return;
    }
  }
}

}  // namespace elemgeom

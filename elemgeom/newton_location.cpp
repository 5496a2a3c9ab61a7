// elemgeom/newton_location.cpp: natural coordinates of a point in one element by Newton iteration on the
// element's mapping: beams (XHZ130), shells (XHZ230) and solids (XHZ330). The elements with a linear
// mapping (2-node beam, flat triangle, 4-node tetrahedron) take one direct solve instead. Every step is
// fixed-size: the point and the inverse Jacobian at the iterate, then the correction. Beams and shells whose
// iteration from the start ends outside the element run it once more from the node nearest the point.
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

// How one run of the iteration from one start ended; a run prints nothing of its own (its evaluations print
// as the print switch of the Locate they get asks).
struct Run {
  Coords x{};     // the root, or the iterate at which the run stopped
  I4 status = 0;  // 0 converged; -max_steps no convergence in max_steps steps; else the failed step's status
  int steps = 0;  // steps before the last (max_steps after no convergence)
  double r = 0;   // the norm of the last correction
};

// The iteration from X; EVAL(L, x) gives the point and inverse Jacobian at the iterate x.
template <class EvalFn>
Run run_from(const Locate& L, Coords x, EvalFn eval) {
  double r = 0;
  for (int k = 1; k <= max_steps; ++k) {
    const Eval e = eval(L, x);
    if (e.status != 0) return {x, e.status, k - 1, r};
    const V3 d = e.p - (L.q - L.origin());  // the point routines work relative to node 1
    Coords delta{};
    for (int i = 1; i <= 3; ++i)
      delta[static_cast<std::size_t>(i - 1)] = at(e.ajinv, 1, i) * d.x + at(e.ajinv, 2, i) * d.y + at(e.ajinv, 3, i) * d.z;
    for (std::size_t i = 0; i < 3; ++i) x[i] -= delta[i];
    r = std::sqrt(delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2]);
    if (r <= L.EPS) return {x, 0, k - 1, r};
  }
  return {x, -max_steps, max_steps, r};
}

const char* failure_cause(const Locate& L) {
  return L.family == Family::Solid ? "DETERMINANT= ZERO." : "NODE OUTSIDE ELEMENT?";
}

// The result of RUN with its trace or report: a root; after no convergence the last iterate, judged with
// the margin 1/3 (outside silently, inside with the not-converging report); a failed step with its report,
// but a point off the mid-surface where the thickness is 0 silently.
void finish(const Locate& L, const Run& run, double& XI, double& ET, double& ZE, I4& IERR) {
  store(run.x, XI, ET, ZE);
  if (run.status == 0) {
    IERR = 0;
    if (L.IPSW >= 2) L.exit_trace(run.steps, run.r, run.x);
    return;
  }
  if (run.status == -max_steps) {
    I4 inside = 0, status = 0;
    CHCK30(inside, run.x[0], run.x[1], run.x[2], NEWTON_MARGIN, L.IELTYP, L.IEL, L.IW, L.IPSW, status);
    if (inside == 0) {
      // Outside by more than the margin: dropped as a candidate, without a report.
      IERR = NOT_CONVERGED_OUTSIDE;
      return;
    }
    IERR = -max_steps;
    L.report(IERR, "VALUES NOT CONVERGING.", max_steps, run.r, run.x);
    return;
  }
  IERR = run.status;
  if (IERR != OFF_ZERO_THICKNESS) L.report(IERR, failure_cause(L), run.steps, run.r, run.x);
}

// Two roots whose distances outside the element (in the inside test's margin units) differ by less than this
// are taken for the same, and a root that lies outside by less counts as inside: rounding moves a root found
// from two starts far less, and the matching's margins are far wider.
constexpr double same_root = 1e-6;

// The iteration from START and, where it ends without a root inside the element, from RESTART(L) too. A map
// whose thickness (or section) differs from node to node can fold just outside a thin node, and a curved
// map has further roots far outside: the point then has a second root there, which the run from the centre
// may find first, though the point lies inside. The restart runs silently (its failures say nothing):
// after a root outside, its root wins when it lies outside by at least SAME_ROOT less (inside, or nearer
// the element within the matching's margin); after no convergence, any root it converges on wins, and the
// caller's inside test judges it with its own margin, as it judges a root of the first run. A root inside
// from the first run, and a failed step, are the result at once, as without the restart; so is the first
// run's end whenever the restart finds nothing better.
template <class EvalFn>
void locate(const Locate& L, const Coords& start, Coords (*restart)(const Locate&), EvalFn eval, double& XI,
            double& ET, double& ZE, I4& IERR) {
  Run best = run_from(L, start, eval);
  if (restart != nullptr && (best.status == 0 || best.status == -max_steps)) {
    const Region region = element_type(L.IELTYP)->region;
    const auto out = [&](const Run& r) { return outside_by(region, r.x[0], r.x[1], r.x[2]); };
    const double first_out = best.status == 0 ? out(best) : HUGE_VAL;  // no convergence: any root is nearer
    if (first_out > same_root) {
      Locate quiet = L;
      quiet.IPSW = -1;
      const Run again = run_from(quiet, restart(L), eval);
      if (again.status == 0 && out(again) <= first_out - same_root) best = again;
    }
  }
  finish(L, best, XI, ET, ZE, IERR);
}

// The restart of geometry G for the point of L: its node nearest the point (the first of equally near ones),
// on the mid-surface or axis.
template <class G>
Coords nearest_node(const Locate& L) {
  std::size_t nearest = 0;
  double d = HUGE_VAL;
  for (std::size_t k = 0; k < G::nodes; ++k) {
    const double dk = norm(node(L.XG, L.YG, L.ZG, k) - L.q);
    if (dk < d) nearest = k, d = dk;
  }
  const auto& c = G::node_at[nearest];
  if constexpr (G::dim == 1) return {c[0], 0.0, 0.0};
  else return {c[0], c[1], 0.0};
}

// One direct solve in place of the iteration; SOLVE(x) returns its status and, on success, the coordinates.
template <class SolveFn>
void direct(const Locate& L, const Coords& start, SolveFn solve, double& XI, double& ET, double& ZE, I4& IERR) {
  store(start, XI, ET, ZE);
  Coords x = start;
  const I4 status = solve(x);
  if (status == OFF_ZERO_THICKNESS) {  // the point lies outside: no report
    IERR = status;
    return;
  }
  if (status != 0) {
    IERR = status;
    L.report(IERR, failure_cause(L), 0, 0, start);
    return;
  }
  store(x, XI, ET, ZE);
  IERR = 0;
  if (L.IPSW >= 2) L.exit_trace(0, 0, x);
}

// The status of a shell or beam Jacobian routine's failure: -2 when its determinant came back negative.
I4 jacobian_status(I4 status, double detj) { return status != 0 && detj < 0 ? -2 : status; }

// The length below which a shell's derivative across its thickness counts as nil: the iteration's tolerance
// in the element's size; -1 (never) for an element without thickness at any node.
double nil_across(const Locate& L, Reals THICK) {
  const bool thick = std::any_of(THICK.begin(), THICK.begin() + static_cast<std::ptrdiff_t>(L.nodes),
                                 [](double t) { return t != 0; });
  return thick ? L.EPS * element_size(L.XG, L.YG, L.ZG, L.nodes) : -1.0;
}

// The shell Jacobian at the iterate: JACO30 with the shape functions SHP and derivatives DNXI, DNET there and
// the nodal axes VDIR (MEK x 9), into E. Where the element has no thickness at the iterate (row 3 of the
// Jacobian, the derivative across, not above NIL) JACO30 fails by the thickness alone: if the element's
// point there already is the point sought (within NIL), the iterate is the root (a point on the mid-surface
// where the thickness is 0; the correction is made zero); if only a part across is left, the point lies off
// the mid-surface just where the element has no thickness, outside it (OFF_ZERO_THICKNESS, without a
// report). Any other failure is JACO30's, with its lines.
template <std::size_t MEK>
void shell_jacobian(const Locate& L, Reals THICK, const double* dnxi, const double* dnet, const double* shp,
                    const double* vdir, double ze, double nil, Eval& e) {
  double aj[9], detj = 0;
  I4 s = 0;
  auto jaco30 = [&](double at_ze, I4 ipsw) {
    s = 0;
    JACO30(aj, e.ajinv, detj, {dnxi, MEK}, {dnet, MEK}, {shp, MEK}, L.XG, L.YG, L.ZG, THICK, {vdir, 9 * MEK}, at_ze,
           L.IEL, static_cast<I4>(MEK), L.IW, ipsw, s);
  };
  V3 across;
  for (std::size_t k = 0; k < MEK; ++k)
    across = across + (shp[k] * THICK[k] / 2) * V3{vdir[k + 2 * MEK], vdir[k + 5 * MEK], vdir[k + 8 * MEK]};
  if (norm(across) <= nil) {
    jaco30(0, -1);  // quietly, on the mid-surface: rows 1 and 2 are its tangents
    const V3 normal = cross(V3{aj[0], aj[3], aj[6]}, V3{aj[1], aj[4], aj[7]});
    if (s != 0 && norm(normal) > 0) {
      const V3 d = e.p - (L.q - L.origin()), u = normal / norm(normal);
      if (norm(d - dot(d, u) * u) <= nil) {
        e.ajinv = {};
        e.status = norm(d) <= nil ? 0 : OFF_ZERO_THICKNESS;
        return;
      }
    }
  }
  jaco30(ze, L.IPSW);
  e.status = jacobian_status(s, detj);
}

// Flat 4-node shell: the bilinear functions and derivatives at (XI, ET), the element's axes for all nodes.
Eval eval_quad4(const Locate& L, const Relative& R, Reals THICK, double nil, const Coords& x) {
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
  shell_jacobian<4>(L, THICK, dnxi, dnet, shp, vdir, x[2], nil, e);
  return e;
}

// Curved shells: the point, the axes of every node from the derivatives at the node, then the Jacobian.
template <class G, class Point, class Derivs>
Eval eval_curved(const Locate& L, Reals THICK, double nil, const Coords& x, Point point, Derivs derivs) {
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
  shell_jacobian<n>(L, THICK, d1, d2, v, dcos, x[2], nil, e);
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
  locate(L, {0, 0, 0}, nearest_node<Beam3>, [&](const Locate& at, const Coords& x) {
    Eval e;
    double lamb[27];
    I4 s = 0;
    XYZ103(e.p.x, e.p.y, e.p.z, lamb, R.X(), R.Y(), R.Z(), TELM, x[0], x[1], x[2], THY, THZ, IEL, IW, at.IPSW, s);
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
    JACB31(aj, e.ajinv, detj, coord, xiv, lamb, thk, ofs, IEL, IW, at.IPSW, s);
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
  const double nil = g == Geometry::Tri3 ? -1.0 : nil_across(L, THICK);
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
      locate(L, {0, 0, 0}, nearest_node<Quad4>,
             [&](const Locate& at, const Coords& x) { return eval_quad4(at, R, THICK, nil, x); }, XI, ET, ZE, IERR);
      return;
    case Geometry::Tri6:
      locate(L, {third, third, 0}, nearest_node<Tri6>, [&](const Locate& at, const Coords& x) {
        return eval_curved<Tri6>(
            at, THICK, nil, x,
            [&](V3& p, const Coords& c, I4& s) { XYZ206(p.x, p.y, p.z, R.X(), R.Y(), R.Z(), c[0], c[1], c[2], THICK, IEL, IW, at.IPSW, s); },
            [](double* d1, double* d2, double* v, double a, double b) { SHTR30({d1, 6}, {d2, 6}, {v, 6}, a, b); });
      }, XI, ET, ZE, IERR);
      return;
    default:
      locate(L, {0, 0, 0}, nearest_node<Quad8>, [&](const Locate& at, const Coords& x) {
        return eval_curved<Quad8>(
            at, THICK, nil, x,
            [&](V3& p, const Coords& c, I4& s) { XYZ208(p.x, p.y, p.z, R.X(), R.Y(), R.Z(), c[0], c[1], c[2], THICK, IEL, IW, at.IPSW, s); },
            [](double* d1, double* d2, double* v, double a, double b) {
              SHQU30({d1, 8}, {d2, 8}, {v, 8}, a, b, Quad8::xi_sign, Quad8::et_sign);
            });
      }, XI, ET, ZE, IERR);
      return;
  }
}

void XHZ330(double& XI, double& ET, double& ZE, Reals XG, Reals YG, Reals ZG, double XGP, double YGP, double ZGP,
            double EPS, I4 IELTYP, I4 IEL, I4 MEK, I4 IW, I4 IPSW, I4& IERR) {
  XHZ330(XI, ET, ZE, XG, YG, ZG, XGP, YGP, ZGP, XGP, YGP, ZGP, EPS, IELTYP, IEL, MEK, IW, IPSW, IERR);
}

void XHZ330(double& XI, double& ET, double& ZE, Reals XG, Reals YG, Reals ZG, double XGP, double YGP, double ZGP,
            double XGLB, double YGLB, double ZGLB, double EPS, I4 IELTYP, I4 IEL, I4 MEK, I4 IW, I4 IPSW, I4& IERR) {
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
  const Locate L{Family::Solid, "XHZ330", XG, YG, ZG, n, {}, {}, {XGP, YGP, ZGP}, {XGLB, YGLB, ZGLB},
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
      locate(L, {0, 0, 0}, nullptr, [&](const Locate&, const Coords& x) {
        return eval_jaci<20>(
            L, x, [&](V3& p, const Coords& c) { XYZ20(p.x, p.y, p.z, R.X(), R.Y(), R.Z(), c[0], c[1], c[2], IEL, IW, IPSW); },
            [](double* a, double* b, double* c, const Coords& v) { IHDE30({a, 20}, {b, 20}, {c, 20}, v[0], v[1], v[2]); });
      }, XI, ET, ZE, IERR);
      return;
    case Geometry::Prism15:
      locate(L, {third, third, 0}, nullptr, [&](const Locate&, const Coords& x) {
        const double l3 = 1 - x[0] - x[1];
        return eval_jaci<15>(
            L, x, [&](V3& p, const Coords& c) { XYZ15(p.x, p.y, p.z, R.X(), R.Y(), R.Z(), c[0], c[1], l3, c[2], IEL, IW, IPSW); },
            [&](double* a, double* b, double* c, const Coords& v) { IPDE30({a, 15}, {b, 15}, {c, 15}, v[0], v[1], l3, v[2]); });
      }, XI, ET, ZE, IERR);
      return;
    case Geometry::Tet10:
      locate(L, {quarter, quarter, quarter}, nullptr, [&](const Locate&, const Coords& x) {
        const double l4 = 1 - x[0] - x[1] - x[2];
        return eval_jaci<10>(
            L, x, [&](V3& p, const Coords& c) { XYZ10(p.x, p.y, p.z, R.X(), R.Y(), R.Z(), c[0], c[1], c[2], l4, IEL, IW, IPSW); },
            [&](double* a, double* b, double* c, const Coords& v) { ITDE30({a, 10}, {b, 10}, {c, 10}, v[0], v[1], v[2], l4); });
      }, XI, ET, ZE, IERR);
      return;
    case Geometry::Prism6:
      locate(L, {third, third, 0}, nullptr, [&](const Locate&, const Coords& x) {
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
      locate(L, {0, 0, 0}, nullptr, [&](const Locate&, const Coords& x) {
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

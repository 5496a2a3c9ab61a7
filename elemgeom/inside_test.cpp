// elemgeom/inside_test.cpp: judging natural coordinates found for a point: the inside test with a margin
// (CHCK30) and the distance from the element (DIST30), which clamps the coordinates into the element,
// computes its point there and keeps the caller's running minimum. Every bound is inclusive.
#include <algorithm>
#include <cmath>
#include <string>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom/geometries.hpp"
#include "elemgeom/listing.hpp"
#include "elemgeom/spans.hpp"

namespace elemgeom {

namespace {

using namespace listing;

// The flags LMATCH, INSIDE and SMALLER carry these integers, so a caller comparing with 1 would
// miss a match; compare with zero instead.
constexpr I4 True = -1, False = 0;

// A NaN fails both comparisons, so it counts as outside in both routines.
bool in(double v, double lo, double hi) { return v >= lo && v <= hi; }
// A NaN passes through unchanged, since neither comparison holds.
double clamp(double v, double lo, double hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

// Element numbers in these lines are written in 8 columns, type codes in 4.
std::string natural_line(double XI, double ET, double ZE) {
  return "     NORMALIZED COORDINATES: XI=" + pe(XI, 12, 4) + nx(3) + "ET=" + pe(ET, 12, 4) + nx(3) + "ZE=" +
         pe(ZE, 12, 4);
}

// The word SOLID is fixed text: beams and shells get it too.
std::string leaving_solid(std::string_view name, I4 iel, I4 ieltyp) {
  return " LEAVING " + std::string(name) + " FOR (SOLID) ELEMENT NO:" + iw(iel, 8) + " OF TYPE:" + iw(ieltyp, 4);
}

// NUMBERS is the caller's second line, already formatted, because the two routines trace different
// parameters.
void entry(const Out& o, std::string_view name, I4 iel, double XI, double ET, double ZE,
           const std::string& numbers) {
  o.blank(3);
  o.line(" ENTERING " + std::string(name) + " FOR ELEMENT NO:" + iw(iel, 8));
  o.blank();
  o.line(natural_line(XI, ET, ZE));
  o.blank();
  o.line(numbers);
}

// The leaving line and the flag line (exit trace, and the tail of the error report).
void exit_lines(const Out& o, std::string_view name, I4 iel, I4 ieltyp, const std::string& flags) {
  o.blank();
  o.line(leaving_solid(name, iel, ieltyp));
  o.blank();
  o.line(flags);
}

}  // namespace

// Takes the largest overshoot over the region's bounds, so the worst coordinate decides. For a box
// with XI = 1.1 and the others 0 it gives (1.1 - 1) / 2 = 0.05, the margin at which CHCK30's upper
// limit 1 + 2e reaches 1.1.
double outside_by(Region region, double XI, double ET, double ZE) {
  // Ranges of width 2 count their overshoot by halves, ranges of width 1 whole, as the margins of CHCK30.
  auto wide = [](double v) { return (std::fabs(v) - 1) / 2; };
  double out = 0;
  switch (region) {
    case Region::Beam:
    case Region::Box: out = std::fmax(wide(XI), std::fmax(wide(ET), wide(ZE))); break;
    case Region::Wedge: out = std::fmax(std::fmax(-XI, -ET), std::fmax(XI + ET - 1, wide(ZE))); break;
    case Region::Tetra: out = std::fmax(std::fmax(-XI, -ET), std::fmax(-ZE, XI + ET + ZE - 1)); break;
  }
  // fmax drops a NaN operand when the other is a number, so OUT alone can hide a bad coordinate;
  // the inputs are therefore tested one by one.
  return std::isnan(out) || std::isnan(XI) || std::isnan(ET) || std::isnan(ZE) ? HUGE_VAL : out;
}

// Looks up the type's region and compares the coordinates with bounds widened by EPSPND. LMATCH
// and IERR are set before the lookup, so an unknown type returns no match with IERR = -1. IPSW of
// 2 or more traces entry and exit, and a negative IPSW silences even the error report.
void CHCK30(I4& LMATCH, double XI, double ET, double ZE, double EPSPND, I4 IELTYP, I4 IEL, I4 IW, I4 IPSW,
            I4& IERR) {
  const Out o(IW);
  if (IPSW >= 2)
    entry(o, "CHCK30", IEL, XI, ET, ZE,
          "      EPSPND=" + pe(EPSPND, 12, 4) + nx(3) + "IELTYP=" + iw(IELTYP, 4) + nx(3) + "IEL=" + iw(IEL, 8) +
              nx(3) + " IW=" + iw(IW, 4) + nx(3) + " IPSW=" + iw(IPSW, 4));
  IERR = 0;
  LMATCH = False;
  const ElementType* type = element_type(IELTYP);
  if (!type) {
    IERR = -1;
    if (IPSW >= 0) {
      error_form_a(o, "CHCK30", IERR, 4);
      exit_lines(o, "CHCK30", IEL, IELTYP, "      LMATCH=" + iw(LMATCH, 3));
    }
    return;
  }
  const double e = EPSPND;
  // The margin is the same fraction of either range: e = 0.01 gives -1.02 to 1.02 here and -0.01
  // to 1.01 for the unit ranges, 1% of the width at each end.
  const double wide_lo = -1 - 2 * e, wide_hi = 1 + 2 * e;  // ranges of width 2 get the margin 2e
  const double unit_lo = -e, unit_hi = 1 + e;              // ranges of width 1 get e
  bool inside = false;
  switch (type->region) {
    case Region::Beam:
      // ET and ZE are measured from the beam axis, not from the section's edge: with e = 0.01, ET
      // = 0.5 is refused here although outside_by counts it as inside.
      inside = in(XI, wide_lo, wide_hi) && in(ET, -2 * e, 2 * e) && in(ZE, -2 * e, 2 * e);
      break;
    case Region::Box:
      inside = in(XI, wide_lo, wide_hi) && in(ET, wide_lo, wide_hi) && in(ZE, wide_lo, wide_hi);
      break;
    case Region::Wedge:
      // The sum needs its own test: XI = ET = 0.6 passes both single bounds but lies beyond the
      // edge opposite node 3.
      inside = in(XI, unit_lo, unit_hi) && in(ET, unit_lo, unit_hi) && in(ZE, wide_lo, wide_hi) &&
               XI + ET <= 1 + e;
      break;
    case Region::Tetra:
      inside = in(XI, unit_lo, unit_hi) && in(ET, unit_lo, unit_hi) && in(ZE, unit_lo, unit_hi) &&
               XI + ET + ZE <= 1 + e;
      break;
  }
  if (inside) LMATCH = True;
  if (IPSW >= 2) exit_lines(o, "CHCK30", IEL, IELTYP, "      LMATCH=" + iw(LMATCH, 3));
}

// DMIN is both input and output: the caller sets it before the first element and passes it on from
// one to the next. SMALLER tells whether this element set it. TELM, THY and THZ are checked and
// used for beams only, THICK for shells only.
void DIST30(I4& INSIDE, I4& SMALLER, double XGP, double YGP, double ZGP, double XI, double ET, double ZE,
            Reals XG, Reals YG, Reals ZG, Reals TELM, Reals THY, Reals THZ, Reals THICK, double& DMIN,
            double EPS_BEAM, I4 IELTYP, I4 IELX, I4 IW, I4 IPSW, I4& IERR) {
  const Out o(IW);
  if (IPSW >= 2)
    entry(o, "DIST30", IELX, XI, ET, ZE,
          "      EPS_BEAM=" + pe(EPS_BEAM, 12, 4) + nx(3) + "IELTYP=" + iw(IELTYP, 4) + nx(3) + "IELX=" +
              iw(IELX, 8) + nx(3) + " IW=" + iw(IW, 4) + nx(3) + " IPSW=" + iw(IPSW, 4));
  INSIDE = False;
  SMALLER = False;
  IERR = 0;
  // Captures by reference, so the line shows the flags as they stand when it is called.
  auto flags = [&] { return "      INSIDE, SMALLER =" + iw(INSIDE, 3) + iw(SMALLER, 3); };
  // Each failure comes before DMIN is written, so a failed element leaves the running minimum as
  // it was.
  auto fail = [&](I4 status) {
    IERR = status;
    INSIDE = SMALLER = False;
    if (IPSW >= 0) {
      error_form_a(o, "DIST30", IERR, 4);
      exit_lines(o, "DIST30", IELX, IELTYP, flags());
    }
  };
  const ElementType* type = element_type(IELTYP);
  if (!type) return fail(-1);
  // Every array the element's coordinate routine reads must hold the element; otherwise the distance would
  // be measured to a point never computed.
  const auto n = static_cast<std::size_t>(type->nodes);
  bool held = all_hold(n, {XG.size(), YG.size(), ZG.size()});
  if (type->region == Region::Beam) held = held && all_hold(n, {THY.size(), THZ.size()}) && all_hold(3 * n, {TELM.size()});
  // Shells are picked by geometry because they share their regions with solids: quadrilaterals
  // with hexahedra, triangles with prisms.
  const bool shell = type->geometry == Geometry::Tri3 || type->geometry == Geometry::Tri6 ||
                     type->geometry == Geometry::Quad4 || type->geometry == Geometry::Quad8;
  if (shell) held = held && all_hold(n, {THICK.size()});
  if (!held) return fail(SHORT_ARRAY);

  bool inside = false;
  switch (type->region) {
    case Region::Beam: inside = in(XI, -1, 1) && in(ET, -1, 1) && in(ZE, -EPS_BEAM, EPS_BEAM); break;
    case Region::Box: inside = in(XI, -1, 1) && in(ET, -1, 1) && in(ZE, -1, 1); break;
    case Region::Wedge: inside = in(XI, 0, 1) && in(ET, 0, 1) && in(ZE, -1, 1) && XI + ET <= 1; break;
    case Region::Tetra: inside = in(XI, 0, 1) && in(ET, 0, 1) && in(ZE, 0, 1) && XI + ET + ZE <= 1; break;
  }
  // No point is computed here. SMALLER is set even when DMIN is already 0, so of several elements
  // containing the point, the last one tested reports it too.
  if (inside) {
    INSIDE = SMALLER = True;
    DMIN = 0;
  } else {
    // Clamp into the element and take the element's point there.
    double xp = 0, yp = 0, zp = 0;
    // The solids' routines take no status, so it stays 0 for them.
    I4 status = 0;
    double lamb[27] = {};
    switch (type->region) {
      case Region::Beam: {
        // ET and ZE go in as 0, so the distance runs to the axis and not to the beam's surface,
        // even when only XI is out of range.
        const double xi = clamp(XI, -1, 1);  // on the beam axis
        if (type->geometry == Geometry::Beam2)
          XYZ102(xp, yp, zp, lamb, XG, YG, ZG, TELM, xi, 0, 0, THY, THZ, IELX, IW, IPSW, status);
        else
          XYZ103(xp, yp, zp, lamb, XG, YG, ZG, TELM, xi, 0, 0, THY, THZ, IELX, IW, IPSW, status);
        break;
      }
      case Region::Box: {
        const double xi = clamp(XI, -1, 1), et = clamp(ET, -1, 1), ze = clamp(ZE, -1, 1);
        switch (type->geometry) {
          case Geometry::Hex20: XYZ20(xp, yp, zp, XG, YG, ZG, xi, et, ze, IELX, IW, IPSW); break;
          case Geometry::Hex8: XYZ08(xp, yp, zp, XG, YG, ZG, xi, et, ze, IELX, IW, IPSW); break;
          case Geometry::Quad4: XYZ204(xp, yp, zp, XG, YG, ZG, xi, et, ze, THICK, IELX, IW, IPSW, status); break;
          default: XYZ208(xp, yp, zp, XG, YG, ZG, xi, et, ze, THICK, IELX, IW, IPSW, status); break;
        }
        break;
      }
      case Region::Wedge: {
        double l1 = clamp(XI, 0, 1), l2 = clamp(ET, 0, 1), l3 = 1 - l1 - l2;
        const double ze = clamp(ZE, -1, 1);
        // Scaling keeps the ratio of the two: 0.9 and 0.6 sum to 1.5 and become 0.6 and 0.4. The
        // sum exceeds 1 here, so the division is sound. The result lies on the edge but need not
        // be its nearest point, so DMIN can exceed the true distance.
        if (l3 < 0) {  // onto the edge opposite node 3
          const double sum = l1 + l2;
          l3 = 0;
          l1 = l1 / sum;
          l2 = l2 / sum;
        }
        switch (type->geometry) {
          case Geometry::Tri3: XYZ203(xp, yp, zp, XG, YG, ZG, l1, l2, ze, THICK, IELX, IW, IPSW, status); break;
          case Geometry::Tri6: XYZ206(xp, yp, zp, XG, YG, ZG, l1, l2, ze, THICK, IELX, IW, IPSW, status); break;
          case Geometry::Prism15: XYZ15(xp, yp, zp, XG, YG, ZG, l1, l2, l3, ze, IELX, IW, IPSW); break;
          default: {
            // The clamped l3 is not handed to this routine, and nothing reads rl3 afterwards.
            double rl3 = 0;
            XYZ06(xp, yp, zp, XG, YG, ZG, l1, l2, rl3, ze, IELX, IW, IPSW);
            break;
          }
        }
        break;
      }
      case Region::Tetra: {
        double l1 = clamp(XI, 0, 1), l2 = clamp(ET, 0, 1), l3 = clamp(ZE, 0, 1), l4 = 1 - l1 - l2 - l3;
        // As for the wedge, with three coordinates: 0.8, 0.6, 0.6 sum to 2 and become 0.4, 0.3,
        // 0.3. Setting l4 to exactly 0 avoids a rounding remainder in the 10-node call, the only
        // one that takes it.
        if (l4 < 0) {  // onto the face opposite node 4
          const double sum = l1 + l2 + l3;
          l4 = 0;
          l1 = l1 / sum;
          l2 = l2 / sum;
          l3 = l3 / sum;
        }
        if (type->geometry == Geometry::Tet10) XYZ10(xp, yp, zp, XG, YG, ZG, l1, l2, l3, l4, IELX, IW, IPSW);
        else XYZ04(xp, yp, zp, XG, YG, ZG, l1, l2, l3, IELX, IW, IPSW);
        break;
      }
    }
    // Must precede the comparison, or a point left at its initial zeros could become the minimum.
    if (status != 0) return fail(status);
    const double d = std::sqrt((xp - XGP) * (xp - XGP) + (yp - YGP) * (yp - YGP) + (zp - ZGP) * (zp - ZGP));
    // The comparison is strict, so on a tie the earlier element keeps the minimum, and a NaN
    // distance changes nothing.
    if (d < DMIN) {
      SMALLER = True;
      DMIN = d;
    }
  }
  // Failed calls have already returned, with their exit lines written by the error report.
  if (IPSW >= 2) exit_lines(o, "DIST30", IELX, IELTYP, flags());
}

}  // namespace elemgeom

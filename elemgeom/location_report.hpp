// elemgeom/location_report.hpp: the data of one call of the Newton location routines (XHZ130, XHZ230,
// XHZ330) and the lines it prints: entry and exit traces, failure reports (internal to elemgeom/ and its
// tests).
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom/listing.hpp"
#include "elemgeom/spans.hpp"
#include "elemgeom/vec3.hpp"

namespace elemgeom::detail {

using namespace listing;

// Carries the arguments of one point location and formats its printed trace. XHZ130, XHZ230 and
// XHZ330 check the array lengths, fill a Locate and call entry() before solving. The solver then
// reads the point, tolerance and nodes from it, and its outcome goes to exit_trace() or report().
// For beams and shells report() ends by calling exit_trace(), so a failure prints the closing
// lines too.
enum class Family { Beam, Shell, Solid };

// The call's data and its report lines.
struct Locate {
  Family family;
  const char* name;
  Reals XG, YG, ZG;
  std::size_t nodes;     // node lines printed
  Reals th1, th2;        // beams THY, THZ; shells THICK; solids none
  V3 q;                  // the point sought, in the nodes' system
  V3 glb;                // its global coordinates (printed only; a solid's given as Q where it has none)
  // Bound on the norm of the last correction to XI, ET and ZE, so it is measured in natural
  // coordinates. For shells nil_across also multiplies it by the element's size to get a length.
  double EPS;
  I4 IELTYP, IEL, IW, IPSW;

  // Node 1, at index 0. The iteration subtracts it from q because the point routines work relative
  // to that node: with node 1 at x = 1000 and q.x = 1002 it compares against 2.
  V3 origin() const { return node(XG, YG, ZG, 0); }

  Out o() const { return Out(IW); }
  static std::string three(const char* a, double x, const char* b, double y, const char* c, double z) {
    return a + pe(x, 12, 4) + nx(3) + b + pe(y, 12, 4) + nx(3) + c + pe(z, 12, 4);
  }
  std::string first_level() const { return three("     1ST LEVEL COORDINATES: X=", q.x, "Y=", q.y, "Z=", q.z); }
  std::string kind() const {
    return family == Family::Beam ? "BEAM" : family == Family::Shell ? "SHELL" : "SOLID";
  }
  std::string leaving() const {
    return " LEAVING " + std::string(name) + " FOR (" + kind() + ") ELEMENT NO:" + iw(IEL, 8) + " OF TYPE:" + iw(IELTYP, 4);
  }

  void entry() const {
    if (IPSW < 2) return;
    const Out out = o();
    out.blank(3);
    out.line(" ENTERING " + std::string(name) + " FOR ELEMENT NO:" + iw(IEL, 8));
    out.blank();
    std::string head = "            NODE         XG         YG         ZG    ";
    if (family == Family::Solid) {
      out.line("     NODAL POINT COORDINATES:");
    } else {
      out.line("     NODAL POINT COORDINATES AND THICKNESS:");
      head += family == Family::Beam ? " THICK-Y'    THICK-Z'" : "THICKNESS";
    }
    out.line(head);
    for (std::size_t k = 0; k < nodes; ++k) {
      std::string l = nx(8) + iw(static_cast<std::int64_t>(k + 1), 5) + nx(10) + pe(XG[k], 10, 3) + nx(1) +
                      pe(YG[k], 10, 3) + nx(1) + pe(ZG[k], 10, 3);
      // Solids pass empty thickness arrays, so th1 and th2 may be read only behind these family
      // tests.
      if (family != Family::Solid) l += nx(1) + pe(th1[k], 10, 3);
      if (family == Family::Beam) l += nx(1) + pe(th2[k], 10, 3);
      out.line(l);
    }
    // Reads index 2 whatever nodes says, so the coordinate arrays must hold three entries; XHZ130
    // checks for three even when the beam has two nodes.
    if (IELTYP == 15) {
      out.blank();
      out.line("     BEAM GUIDING POINT COORDINATES:");
      out.line(nx(23) + "         XG         YG         ZG    ");
      out.line(nx(23) + pe(XG[2], 10, 3) + nx(1) + pe(YG[2], 10, 3) + nx(1) + pe(ZG[2], 10, 3));
    }
    out.blank();
    out.line(three("     GLOBAL COORDINATES: X=", glb.x, "Y=", glb.y, "Z=", glb.z));
    if (family != Family::Solid) {
      out.blank();
      out.line(first_level());
    }
    out.blank();
    out.line("      EPS=" + pe(EPS, 12, 4) + nx(3) + "IEL=" + iw(IEL, 8) + nx(3) + " IW=" + iw(IW, 4) + nx(3) +
             " IPSW=" + iw(IPSW, 4));
  }

  // Does not test IPSW itself: after a root the callers ask for 2 or more, while report() calls it
  // from 0 up.
  void exit_trace(int steps_before, double r, const std::array<double, 3>& x) const {
    const Out out = o();
    out.blank();
    out.line(three("     THE GLOBAL COORD. IN THE POINT:  X=", q.x, "Y=", q.y, "Z=", q.z));
    out.blank();
    out.line(leaving());
    // The last step is not counted: a root accepted at the fourth correction prints 3, and a
    // direct solve prints 0.
    out.line("    NUMBER OF ITERATIONS:" + iw(steps_before, 5) + "  EPSQ:" + pe(r, 12, 4));
    out.line("    XI, ET AND ZE:   " + pe(x[0], 12, 4) + nx(3) + pe(x[1], 12, 4) + nx(3) + pe(x[2], 12, 4));
  }

  // The failure and not-converging reports (print switch 0 and above).
  void report(I4 status, const char* cause, int steps_before, double r, const std::array<double, 3>& x) const {
    if (IPSW < 0) return;
    const Out out = o();
    out.blank(3);
    out.line(" *** ERROR RETURN FROM " + std::string(name) + " ***");
    out.blank();
    out.line("     ERROR FLAG =" + iw(status, 4));
    out.line(std::string("    NOT POSSIBLE TO FIND XI, ET AND ZE. ") + cause + " XI,ET,ZE:");
    // These are the values where the run stopped, or the start values after a failed direct solve,
    // not a root.
    out.line(nx(4) + ew(x[0], 14, 5) + ew(x[1], 14, 5) + ew(x[2], 14, 5));
    out.line("    FOR POINT WITH COORDINATES X,Y AND Z:");
    out.line(nx(4) + ew(glb.x, 14, 5) + ew(glb.y, 14, 5) + ew(glb.z, 14, 5));
    out.blank();
    out.line("    IF NODE IS FOUND LATER IN ANOTHER ELEMENT, DISREGARD THIS ERROR MESSAGE.");
    out.blank();
    // Solids stop here with their own leaving line; for the others exit_trace() prints it, so it
    // appears once either way.
    if (family == Family::Solid) {
      out.line(leaving());
      return;
    }
    out.line(first_level());
    exit_trace(steps_before, r, x);
  }
};

}  // namespace elemgeom::detail

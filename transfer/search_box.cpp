// transfer/search_box.cpp: KDBNBX, the box of the coupling nodes grown by 5 % of each extent and the
// tolerance, and the tagging of every global element with a node inside it.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "ds/ds.hpp"
#include "iftoolkit/matrix.hpp"
#include "runenv/message.hpp"
#include "setup/element_types.hpp"
#include "setup/status_report.hpp"
#include "setup/steps.hpp"
#include "transfer/global_elements.hpp"
#include "transfer/search_state.hpp"
#include "transfer/transfer.hpp"

namespace transfer {

namespace {

// Issues one complete message: the text, then the integer for its $ field if with_value is set,
// then MSGUSE to finish it. Texts without a $ field pass false, and their value is ignored.
void say(const std::string& text, I4 value, bool with_value) {
  runenv::MSGPUT(text);
  if (with_value) runenv::MSGINT(value);
  runenv::MSGUSE(0);
}

}  // namespace

// Gives the box by reference from the shared search state: elements 0 to 2 are the upper limits in
// x, y and z, elements 3 to 5 the lower ones.
std::array<double, 6>& kdbbox() { return detail::search_state().KDBBOX; }

void KDBNBX(float TOL, I4& IERR) {
  // A new model or new tags: what the searches read and built is read and built again.
  detail::search_state().reset();
  std::array<double, 6>& box = kdbbox();
  setup::StepFrame step("KDBNBX", "TAG'ing Global Elements", "DEGID");
  I4 visited = 0, tagged = 0;
  bool walked = false;  // the walk of the elements came to its end (or GNXELX failed)
  auto run = [&]() {
    I4 lgc = 0, fxyz = 0, ele = 0, ftag = 0, kind = 0;
    ds::DEGID("LGC.XYZ", lgc, fxyz, kind, step.status);
    if (step.status != 0) return;
    ds::DEGID("ELE.TAG", ele, ftag, kind, step.status);
    if (step.status != 0) return;
    // The limits start reversed, so the first node read replaces both in every direction.
    double up[3] = {-1e30, -1e30, -1e30}, lo[3] = {1e30, 1e30, 1e30};
    for (I4 rec = -1;;) {
      ds::DSADAD(lgc, 11, rec);
      if (rec == -1) break;
      std::array<float, 3> xyz{};
      I4 n = 3;
      ds::DSXRA1(ds::JGET, lgc, rec, fxyz, xyz, 3, n);
      for (int i = 0; i < 3; ++i) {
        up[i] = std::max(up[i], double(xyz[static_cast<std::size_t>(i)]));
        lo[i] = std::min(lo[i], double(xyz[static_cast<std::size_t>(i)]));
      }
    }
    float e[3];
    for (int i = 0; i < 3; ++i) e[i] = float(up[i] - lo[i]);
    const float d = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    const float smallest = iftoolkit::RMACON(4) * d;
    // Gives a flat or straight set of nodes some thickness. With extents 30, 40 and 0 the diagonal
    // d is 50, and the zero extent becomes 5. For a single node d is 0, no extent is below the
    // limit, and the box grows by TOL alone.
    for (float& x : e)
      if (x < smallest) x = 0.1f * d;
    for (int i = 0; i < 3; ++i) {
      // With x from 0 to 30 and TOL 0.5, grow is 1.5 and the box runs from -2 to 32. A replaced
      // extent changes only the growth; up and lo stay as measured.
      const float grow = 0.05f * e[i];
      box[static_cast<std::size_t>(i)] = up[i] + double(grow) + double(TOL);
      box[static_cast<std::size_t>(i + 3)] = lo[i] - double(grow) - double(TOL);
    }
    detail::Placement place;
    I4 cursor = -1, iref = 0, iext = 0, iint = 0;
    for (;;) {
      step.call("GNXELX");
      setup::GNXELX(cursor, -1, iref, iext, iint, step.status);
      // The cursor starts at -1 and comes back as -1 at the end of the walk. Only this exit sets
      // walked, so an error inside the loop body returns without the summary.
      if (cursor == -1 || step.status != 0) {
        walked = true;
        return;
      }
      // Counted before the node checks, so the total also includes elements that are skipped
      // below.
      ++visited;
      // The placement is selected for the element's iref first, because element_node_coordinates
      // takes it for every node of the element.
      if ((step.status = place.select(iref, step.callee)) != 0) return;
      I4 type = 0;
      step.call("GRES73");
      if ((step.status = detail::element_definition(iref, iext, iint, type, detail::kElementNotFound, true)) != 0) return;
      I4 n = 0, s = 0;
      setup::ELBNNE(type, n, s);
      // Guards the fixed array of 27 node numbers below: a larger element type ends the step with
      // an error. A type whose lookup fails, or that has no nodes, is merely passed over and stays
      // untagged.
      if (n > 27) {
        detail::too_many_nodes("RWENOD", 27, n);
        step.status = -1;
        return;
      }
      if (s != 0 || n < 1) continue;
      std::array<I4, 27> nodes{};
      // element_node is given no element, only a position, so the numbers are copied out right
      // after element_definition and before any coordinates are read.
      for (int l = 1; l <= n; ++l) nodes[static_cast<std::size_t>(l - 1)] = detail::element_node(l);
      for (int l = 0; l < n; ++l) {
        std::array<float, 3> local{}, p{};
        if ((step.status = detail::element_node_coordinates(iext, iint, l + 1, nodes[static_cast<std::size_t>(l)], place,
                                                            local, p, step.callee)) != 0)
          return;
        bool inside = true;
        // Both limits are inclusive, so a node lying exactly on a face counts as inside.
        for (int i = 0; i < 3; ++i)
          inside = inside && box[static_cast<std::size_t>(i + 3)] <= double(p[static_cast<std::size_t>(i)]) &&
                   double(p[static_cast<std::size_t>(i)]) <= box[static_cast<std::size_t>(i)];
        if (inside) {
          I4 one = 1;
          // The walk's cursor is also the element's record number in ELE. The break after the
          // first node inside means an element is tagged and counted once, however many of its
          // nodes qualify.
          ds::DSXIV1(ds::JPUT, ele, cursor, ftag, one);
          ++tagged;
          break;
        }
      }
    }
  };
  run();
  if (walked) {
    say(" ", 0, false);
    // Three texts form one message here, so say, which finishes a message after a single text,
    // cannot be used.
    runenv::MSGPUT("Number of elements in global model found inside");
    runenv::MSGPUT("bounding box defined by submodel's 'coupling");
    runenv::MSGPUT("nodes' and the user specified tolerance...:$$$$$$$");
    runenv::MSGINT(tagged);
    runenv::MSGUSE(0);
    say(" ", 0, false);
    say("Number of elements in global model........:$$$$$$$", visited, true);
    say(" ", 0, false);
  }
  // The work sits in a lambda so that each early return still arrives here and the status is
  // reported.
  step.report(IERR);
}

}  // namespace transfer

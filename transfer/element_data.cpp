// transfer/element_data.cpp: a global element prepared for the bin grid and the node-in-element matching
// (its record, class, nodes and box) and its class data: beam cross-sections, unit vectors and eccentricities, shell thicknesses and
// eccentricities, and the layered shells' stack (THILAY), with the element data boxes.
#include "transfer/element_data.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/lookups.hpp"
#include "setup/element_types.hpp"
#include "setup/status_report.hpp"
#include "setup/steps.hpp"
#include "transfer/transfer.hpp"

namespace transfer::detail {

namespace {

// The two parts of a box's message, which element_box receives in this order.
struct Texts {
  const char* one;
  const char* two;
};
constexpr Texts kSection{"Could not find nodal cross section areas for beam ", "element in global model."};
constexpr Texts kUnitNumber{"Could not find unit vector number for 2-noded ", "beam element in global model."};
constexpr Texts kUnit{"Could not find unit vector for 2-noded beam element ", "in global model."};
// Shared by beams and shells: the look-up of the eccentricity numbers itself failed, not the
// reading of one eccentricity record.
constexpr Texts kInterface{"Program / Result Interface File problems when trying to",
                           "find possible nodal eccentricities in global model."};
constexpr Texts kBeamEcc{"Could not find nodal eccentricities for beam element in", "global model."};
constexpr Texts kThickness{"Could not find nodal thicknesses for shell element in", "global model."};
constexpr Texts kShellEcc{"Could not find nodal eccentricities for shell element in", "global model."};
constexpr Texts kLayeredBox{"Could not find nodal thicknesses or eccentricities for", "layered shell element in global model."};

/// The vector of words 3 to 5 of the one-reference record NAME(REF), into V. The read status.
I4 vector_record(std::string_view name, I4 ref, std::array<double, 3>& v) {
  // Words 3 to 5 sit at indices 2 to 4 of the shared record buffer, so they are copied out at
  // once, before another read replaces them. On failure V keeps what it held.
  const I4 s = read_record(name, ref, 5);
  const std::array<float, 10000>& b = setup::kdrbuf();
  if (s == 0) v = {b[2], b[3], b[4]};
  return s;
}

// Multiplies by the 3 x 3 part of M, stored column by column: V = (1, 0, 0) gives (M[0], M[1],
// M[2]). Elements 12 to 15 are not used, so a vector is turned but never shifted. OUT must not be
// V itself, because out[0] is written before v[0] is read for the other components.
void turn(const std::array<float, 16>& M, const double* v, double* out) {
  for (int i = 0; i < 3; ++i)
    out[i] = double(M[static_cast<std::size_t>(i)]) * v[0] + double(M[static_cast<std::size_t>(4 + i)]) * v[1] +
             double(M[static_cast<std::size_t>(8 + i)]) * v[2];
}

}  // namespace

I4 read_nodes(ElementData& D, const Placement& P, std::string_view& callee) {
  // All node numbers are taken from the element record before the first coordinate call, which may
  // read other records into the same buffer.
  for (int l = 0; l < D.NN; ++l) {
    const auto k = static_cast<std::size_t>(l);
    D.nodes[k] = element_node(l + 1);
  }
  for (int l = 0; l < D.NN; ++l) {
    const auto k = static_cast<std::size_t>(l);
    std::array<float, 3> local{}, top{};
    // Stops at the first node that fails; the nodes before it already have their coordinates in D.
    if (const I4 s = element_node_coordinates(D.IELX, D.IEL, l + 1, D.nodes[k], P, local, top, callee); s != 0) return s;
    D.xl[k] = local[0], D.yl[k] = local[1], D.zl[k] = local[2];
    D.xt[k] = top[0], D.yt[k] = top[1], D.zt[k] = top[2];
  }
  return 0;
}

// The GEONO numbers are looked up once and then read by class: cross-sections for a beam, the
// stack for a layered shell, thicknesses for other shells. The nodes are shifted by their
// eccentricities only after all reads have succeeded, so a failure leaves their coordinates
// unshifted.
I4 prepare_class_data(ElementData& D, const Placement& P, const char* routine, AreaMemo& memo) {
  // Hands the status back unchanged, so that a caller can report and return in one statement.
  auto box = [&](const Texts& t, I4 status) {
    element_box(t.one, t.two, D.IELX, D.IEL, D.IELTYP, D.IHREF, status, routine);
    return status;
  };
  std::array<I4, 27> list{};
  I4 n = 0, s = 0;
  const I4 NN = D.NN;
  // One number per node when the list is as long as the node count, otherwise the first number for
  // all nodes: with 4 nodes and a list of 1, each node gets list[0]. It reads the list of the
  // latest look-up, so a list must be used up before the next VIFGF1 call.
  auto number = [&](int a) { return list[static_cast<std::size_t>(n == NN ? a : 0)]; };
  // Eccentricities: NECC numbers; ALL_NUMBERS: a number of 0 or below is looked up too (shells).
  auto eccentricities = [&](const Texts& missing, bool all_numbers) -> I4 {
    iftoolkit::VIFGF1("ECCNO", 0, 27, n, list, s);
    if (s != 0) return box(kInterface, s);
    D.necc = n;
    if (n == 0) return 0;
    for (int a = 0; a < NN; ++a) {
      const I4 e = number(a);
      // A beam node skipped here keeps the zero eccentricity filled in at the start.
      if (!all_numbers && e <= 0) continue;
      std::array<double, 3> v{};
      if ((s = vector_record("GECCEN", e, v)) != 0) return box(missing, s);
      double* local = &D.ecc_local[static_cast<std::size_t>(3 * a)];
      double* top = &D.ecc_top[static_cast<std::size_t>(3 * a)];
      local[0] = v[0], local[1] = v[1], local[2] = v[2];
      turn(P.Rinv, local, top);
    }
    return 0;
  };
  // Adds to the coordinates in place, so it may run only once per reading of the nodes; a second
  // run would shift them twice.
  auto add_eccentricities = [&] {
    if (D.necc == 0) return;
    for (int a = 0; a < NN; ++a) {
      const auto k = static_cast<std::size_t>(a);
      D.xl[k] += D.ecc_local[3 * k], D.yl[k] += D.ecc_local[3 * k + 1], D.zl[k] += D.ecc_local[3 * k + 2];
      D.xt[k] += D.ecc_top[3 * k], D.yt[k] += D.ecc_top[3 * k + 1], D.zt[k] += D.ecc_top[3 * k + 2];
    }
  };
  D.ecc_local.fill(0.0);
  D.ecc_top.fill(0.0);
  D.necc = 0;
  iftoolkit::VIFGF1("GEONO", D.IEL, 27, n, list, s);
  if (D.cls == kBeam) {
    // An empty list comes with status 0, which would pass for success, so it is turned into -1.
    if (s != 0 || n == 0) return box(kSection, s != 0 ? s : -1);
    for (int a = 0; a < NN; ++a) {
      const I4 g = number(a);
      // The superelement is part of the key because the same section number may stand for another
      // area in another superelement. A failed read enters nothing in the memo.
      const auto key = std::make_pair(D.IHREF, g);
      auto hit = memo.find(key);
      if (hit == memo.end()) {
        if ((s = find_record("GBEAMG", g, 4)) != 0) return box(kSection, s);
        hit = memo.emplace(key, setup::kdrbuf()[3]).first;  // the area, value 3
      }
      const auto k = static_cast<std::size_t>(a);
      D.area[k] = hit->second;
      // The side of a square of equal area serves as the radius: an area of 0.04 gives 0.2.
      D.radius4[k] = std::sqrt(hit->second);
      D.radius[k] = D.radius4[k];
    }
    iftoolkit::VIFGF1("TRANSNO", 0, 27, n, list, s);
    if (s != 0 || n == 0) return box(kUnitNumber, s != 0 ? s : -1);
    for (int a = 0; a < NN; ++a) {
      std::array<double, 3> v{};
      if ((s = vector_record("GUNIVEC", number(a), v)) != 0) return box(kUnit, s);
      double* local = &D.unit_local[static_cast<std::size_t>(3 * a)];
      local[0] = v[0], local[1] = v[1], local[2] = v[2];
      turn(P.Rinv, local, &D.unit_top[static_cast<std::size_t>(3 * a)]);
    }
    if ((s = eccentricities(kBeamEcc, false)) != 0) return s;
    add_eccentricities();
    return 0;
  }
  if (s != 0 || n == 0) return box(kThickness, s != 0 ? s : -1);
  if (D.cls == kLayered) {
    std::array<double, 81> xyz{};
    for (int a = 0; a < NN; ++a) {
      const auto k = static_cast<std::size_t>(a);
      // THILAY takes the coordinates by component with a fixed stride of 27, whatever NN is: the
      // second node is at 1, 28 and 55. The eccentricities come back by node instead, the second
      // node's at 3 to 5.
      xyz[k] = D.xl[k], xyz[27 + k] = D.yl[k], xyz[54 + k] = D.zl[k];
    }
    std::array<double, 27> thk{}, ecz{};
    std::array<double, 81> ecc{};
    I4 iecc = 0;
    // The stack is formed in the superelement's own axes and turned to the top level once.
    THILAY(D.IELX, D.IEL, D.IELTYP, list[0], D.IHREF, NN, xyz, iecc, thk, ecz, ecc, s);
    if (s != 0) return box(kLayeredBox, s);
    for (int a = 0; a < NN; ++a) {
      const auto k = static_cast<std::size_t>(a);
      D.thick[k] = thk[k];
      D.radius4[k] = float(thk[k]);
      if (iecc != 0) {
        double* local = &D.ecc_local[3 * k];
        local[0] = ecc[3 * k], local[1] = ecc[3 * k + 1], local[2] = ecc[3 * k + 2];
        turn(P.Rinv, local, &D.ecc_top[3 * k]);
      }
    }
    // Must be set before the call below, which does nothing while it is 0.
    D.necc = iecc;
    add_eccentricities();
    return 0;
  }
  for (int a = 0; a < NN; ++a) {
    if ((s = read_record("GELTH", number(a), 3)) != 0) return box(kThickness, s);
    const double t = setup::kdrbuf()[2];  // the thickness, value 2
    D.thick[static_cast<std::size_t>(a)] = t;
    D.radius4[a] = float(t);
  }
  // Comes after the thicknesses because it overwrites the list they are taken from.
  if ((s = eccentricities(kShellEcc, true)) != 0) return s;
  add_eccentricities();
  return 0;
}

I4 prepare_element(const Settings& settings, I4 IHREF, I4 IELX, I4 IEL, const PrepareTexts& texts, Placement& P,
                   AreaMemo& memo, std::string_view& callee, ElementData& D, Searched& S) {
  if (const I4 s = P.select(IHREF, callee); s != 0) return s;
  D.IHREF = IHREF, D.IELX = IELX, D.IEL = IEL;
  callee = "GRES73";
  if (const I4 s = element_definition(IHREF, IELX, IEL, D.IELTYP, texts.not_found, texts.not_found_with_external); s != 0)
    return s;
  // Done before the class check and the node reading, so that their messages carry the element
  // number from the record.
  if (texts.external_from_record) D.IELX = element_external();
  I4 s = 0;
  setup::ELBCLS(D.IELTYP, D.cls, s);
  if (s < 0) {
    const std::vector<std::string> labels{"External Element no.:", "Internal Element no.:", "Element type:",
                                          "Superelem. File Ref.:"};
    const std::vector<I4> values{D.IELX, D.IEL, D.IELTYP, IHREF};
    setup::KDERRI("ELBCLS", texts.routine, "Element class not found for element in global model", " ", labels, values,
                  4, s);
    return s;
  }
  setup::ELBNNE(D.IELTYP, D.NN, s);
  // D's arrays have room for 27 nodes, so a larger count is refused before read_nodes writes to
  // them.
  if (D.NN > 27) {
    too_many_nodes(texts.node_array, 27, D.NN);
    return -1;
  }
  D.NN = std::max(D.NN, 0);
  if ((s = read_nodes(D, P, callee)) != 0) return s;
  S.solid = D.cls == kSolid && settings.SEARCH_SOLIDS;
  S.shell = (D.cls == kShell || D.cls == kShell3 || D.cls == kLayered) && settings.SEARCH_SHELLS;
  S.beam = D.cls == kBeam && settings.SEARCH_BEAMS;
  // A solid, or an element no search takes, needs nothing beyond its nodes.
  if (!S.shell && !S.beam) return 0;
  callee = "VIFGF1";
  return prepare_class_data(D, P, texts.routine, memo);
}

void clear_prepared(ElementData& D, const Searched& S) {
  if (S.shell || S.beam) {
    D = ElementData{};
    return;
  }
  // An element refused for too many nodes leaves its count in D, for example 30; the clamp keeps
  // the loop inside the arrays.
  const auto nn = static_cast<std::size_t>(std::clamp<I4>(D.NN, 0, 27));
  for (std::size_t k = 0; k < nn; ++k) {
    D.nodes[k] = 0;
    D.xl[k] = D.yl[k] = D.zl[k] = 0.0;
    D.xt[k] = D.yt[k] = D.zt[k] = 0.0;
  }
  D.IHREF = D.IELX = D.IEL = D.IELTYP = D.cls = D.NN = 0;
}

void element_box(const ElementData& D, const Searched& S, float half, float lo[3], float hi[3]) {
  // Starts inside out, so that the first node sets both corners.
  for (int c = 0; c < 3; ++c) lo[c] = 1e30f, hi[c] = -1e30f;
  if (!S.any()) return;
  for (int a = 0; a < D.NN; ++a) {
    const auto k = static_cast<std::size_t>(a);
    // With HALF 0.5 and a thickness of 0.2 the margin is 0.1, so a node at x = 3 spans 2.9 to 3.1.
    const float h = S.solid ? 0.0f : half * D.radius4[a];
    const float x[3] = {float(D.xt[k]), float(D.yt[k]), float(D.zt[k])};
    for (int c = 0; c < 3; ++c) {
      lo[c] = std::min(lo[c], x[c] - h);
      hi[c] = std::max(hi[c], x[c] + h);
    }
  }
}

}  // namespace transfer::detail

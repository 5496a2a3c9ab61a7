// transfer/element_data.hpp (internal): one global element as the bin grid and node-in-element matching
// see it: its nodes in the superelement's axes and at the top level, and by class the cross-section
// radii, unit vectors, thicknesses and eccentricities, with the element data boxes on failure.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <utility>

#include "transfer/global_elements.hpp"

namespace transfer::detail {

/// Element classes searched.
enum Class { kShell = 2, kShell3 = 3, kSolid = 5, kBeam = 9, kLayered = 13 };

struct ElementData {
  I4 IHREF = 0, IELX = 0, IEL = 0, IELTYP = 0, cls = 0, NN = 0;
  std::array<I4, 27> nodes{};
  // Nodal coordinates in the superelement's axes and at the top level (eccentricities added by prepare);
  // entry 27 of each holds nothing but may receive a beam's third point at index NN.
  std::array<double, 28> xl{}, yl{}, zl{}, xt{}, yt{}, zt{};
  std::array<double, 27> area{}, radius{}, thick{};
  std::array<double, 84> unit_local{}, unit_top{};  // 3 per node (and the third point)
  std::array<double, 81> ecc_local{}, ecc_top{};    // 3 per node
  I4 necc = 0;
  float radius4[27]{};                              // 4-byte radii and thicknesses as the boxes use them
};

/// Reads the element's nodes (GELMNT1 already in KDRBUF) into D with the placement P. The status.
I4 read_nodes(ElementData& D, const Placement& P);

/// Memo of GBEAMG areas by (superelement, cross-section number).
using AreaMemo = std::map<std::pair<I4, I4>, float>;

/// The class data of a beam, shell or layered shell: on failure the data box of ROUTINE is issued and its
/// status returned (-1 when no routine failed). BEAM_HALF: the grid's use (beam eccentricity numbers of 0
/// or below mean none in both uses).
I4 prepare_class_data(ElementData& D, const Placement& P, const char* routine, AreaMemo& memo);

}  // namespace transfer::detail

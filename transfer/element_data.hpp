// transfer/element_data.hpp (internal): one global element as the bin grid and node-in-element matching
// see it: its nodes in the superelement's axes and at the top level, and by class the cross-section
// radii, unit vectors, thicknesses and eccentricities, with the element data boxes on failure.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string_view>
#include <utility>

#include "transfer/global_elements.hpp"
#include "transfer/transfer.hpp"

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

/// Reads the element's nodes (GELMNT1 already in KDRBUF) into D with the placement P. The status; CALLEE
/// blank for a node the model lacks (element_node_coordinates).
I4 read_nodes(ElementData& D, const Placement& P, std::string_view& callee);

/// Memo of GBEAMG areas by (superelement, cross-section number).
using AreaMemo = std::map<std::pair<I4, I4>, float>;

/// The class data of a beam, shell or layered shell: on failure the data box of ROUTINE is issued and its
/// status returned (-1 when no routine failed). BEAM_HALF: the grid's use (beam eccentricity numbers of 0
/// or below mean none in both uses).
I4 prepare_class_data(ElementData& D, const Placement& P, const char* routine, AreaMemo& memo);

/// The classes a search takes of an element (the searched classes of the run parameters).
struct Searched {
  bool solid = false, shell = false, beam = false;
  bool any() const { return solid || shell || beam; }
};

/// Returns D, as prepare_element left it with S, to the value-initialised state: the class data of a
/// searched beam or shell by a full reset, otherwise only the words prepare_element writes (the numbers,
/// and the nodes and coordinates up to NN), so that one ElementData serves a walk over many elements.
void clear_prepared(ElementData& D, const Searched& S);

/// A caller's own texts for prepare_element.
struct PrepareTexts {
  const char* routine;                                 // named in the class and class-data boxes
  std::span<const std::string_view> not_found;         // GELMNT1 missing: "$" fields IHREF, [IELX,] IEL
  bool not_found_with_external;                        // whether IELX is among those fields
  std::string_view node_array;                         // named when the element has too many nodes
  bool external_from_record;                           // IELX taken from GELMNT1 (the bins know none)
};

/// Prepares element IEL (external IELX) of superelement IHREF for a search: selects its placement P, reads
/// GELMNT1, checks its class and node count, reads its nodes, and for a beam or shell that SETTINGS search
/// its class data. S says which searches take it (none: nothing after the nodes is read). The status of the
/// first failure (its message issued), 0 when prepared; CALLEE names the failing call.
I4 prepare_element(const Settings& settings, I4 IHREF, I4 IELX, I4 IEL, const PrepareTexts& texts, Placement& P,
                   AreaMemo& memo, std::string_view& callee, ElementData& D, Searched& S);

/// The box of the element's top-level nodes, each widened by HALF times its thickness or radius (solids:
/// not widened). LO and HI stay at 1e30 and -1e30 when no search takes the element.
void element_box(const ElementData& D, const Searched& S, float half, float lo[3], float hi[3]);

/// The box LO..HI grown on every side by FACTOR times its extent along the axis, and by TOL.
inline void grow_box(const float lo[3], const float hi[3], float factor, float TOL, float glo[3], float ghi[3]) {
  for (int c = 0; c < 3; ++c) {
    const float e = hi[c] - lo[c];
    glo[c] = lo[c] - factor * e - TOL;
    ghi[c] = hi[c] + factor * e + TOL;
  }
}

}  // namespace transfer::detail

// elemgeom/geometries.hpp: the twelve element geometries of the library, one small description each
// (nodes, natural coordinates, node positions, shape functions and their derivatives), and the table of
// element type codes that have geometry here. Internal to elemgeom/ and its tests; the legacy routines of
// elemgeom.hpp are the entry points the rest of the system calls.
//
// Natural coordinates c[0..dim-1] of each geometry, as the routines take them:
//   beams      XI along the axis, -1 at node 1 to +1 at the last node (ET, ZE across the section are
//              thickness terms of the coordinate routines, not shape-function coordinates)
//   triangles  L1, L2 (L3 = 1 - L1 - L2)            quadrilaterals  XI, ET
//   tetrahedra RL1, RL2, RL3 (RL4 = 1 - the others) prisms          RL1, RL2 (RL3 dependent), ZE
//   hexahedra  XI, ET, ZE
// Derivatives are taken with respect to these independent coordinates: the dependent area or volume
// coordinate takes up the difference.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace elemgeom {

template <int N, int D>
struct GeometryBase {
  static constexpr int nodes = N, dim = D;
  using Coords = std::array<double, D>;
  using Values = std::array<double, N>;   // N_i
  using Derivs = std::array<Coords, N>;   // Derivs[i][j] = dN_i / dc_j
};

struct Beam2 : GeometryBase<2, 1> {      // 2-node beam (type 15)
  static constexpr std::array<Coords, 2> node_at{{{-1}, {1}}};
  static Values shape(const Coords& c);
  static Derivs dshape(const Coords& c);
};

struct Beam3 : GeometryBase<3, 1> {      // 3-node beam (types 22, 23)
  static constexpr std::array<Coords, 3> node_at{{{-1}, {0}, {1}}};
  static Values shape(const Coords& c);
  static Derivs dshape(const Coords& c);
};

struct Tri3 : GeometryBase<3, 2> {       // 3-node flat triangle (25, 59): N = L1, L2, L3
  static constexpr std::array<Coords, 3> node_at{{{1, 0}, {0, 1}, {0, 0}}};
  static Values shape(const Coords& c);
  static Derivs dshape(const Coords& c);
};

struct Tri6 : GeometryBase<6, 2> {       // 6-node curved triangle (26, 34); derivatives by SHTR30
  static constexpr std::array<Coords, 6> node_at{{{1, 0}, {0, 1}, {0, 0}, {0.5, 0.5}, {0, 0.5}, {0.5, 0}}};
  static Values shape(const Coords& c);
  static Derivs dshape(const Coords& c);
};

struct Quad4 : GeometryBase<4, 2> {      // 4-node flat quadrilateral (24, 60)
  static constexpr std::array<Coords, 4> node_at{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
  static Values shape(const Coords& c);
  static Derivs dshape(const Coords& c);
};

struct Quad8 : GeometryBase<8, 2> {      // 8-node curved quadrilateral (28, 35); derivatives by SHQU30
  static constexpr std::array<double, 8> xi_sign{-1, 0, 1, 1, 1, 0, -1, -1};
  static constexpr std::array<double, 8> et_sign{-1, -1, -1, 0, 1, 1, 1, 0};
  static constexpr std::array<Coords, 8> node_at{
      {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}}};
  static Values shape(const Coords& c);
  static Derivs dshape(const Coords& c);
};

struct Tet4 : GeometryBase<4, 3> {       // 4-node tetrahedron (33): N = RL1 .. RL4
  static constexpr std::array<Coords, 4> node_at{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}};
  static Values shape(const Coords& c);
  static Derivs dshape(const Coords& c);
};

struct Tet10 : GeometryBase<10, 3> {     // 10-node tetrahedron (31); derivatives by ITDE30
  // Corners 1, 3, 5, 10 at RL1, RL2, RL3, RL4 = 1; mid-edge nodes 2 (1-3), 4 (3-5), 6 (5-1), 7 (1-10),
  // 8 (3-10), 9 (5-10).
  static constexpr std::array<Coords, 10> node_at{{{1, 0, 0}, {0.5, 0.5, 0}, {0, 1, 0}, {0, 0.5, 0.5},
                                                   {0, 0, 1}, {0.5, 0, 0.5}, {0.5, 0, 0}, {0, 0.5, 0},
                                                   {0, 0, 0.5}, {0, 0, 0}}};
  /// The shape functions with all four volume coordinates as passed.
  static Values shape4(double rl1, double rl2, double rl3, double rl4);
  static Values shape(const Coords& c);
  static Derivs dshape(const Coords& c);
};

struct Prism6 : GeometryBase<6, 3> {     // 6-node prism (32); derivatives by TPDE30
  static constexpr std::array<Coords, 6> node_at{
      {{1, 0, -1}, {0, 1, -1}, {0, 0, -1}, {1, 0, 1}, {0, 1, 1}, {0, 0, 1}}};
  static Values shape(const Coords& c);
  static Derivs dshape(const Coords& c);
};

struct Prism15 : GeometryBase<15, 3> {   // 15-node prism (30); derivatives by IPDE30
  // At ZE = -1: corners 1 (RL1 = 1), 3 (RL2 = 1), 5 (RL3 = 1), mid-edge 2 (1-3), 4 (3-5), 6 (5-1); at
  // ZE = 0: 7, 8, 9 under the corners; at ZE = +1: 10 to 15 as 1 to 6.
  static constexpr std::array<Coords, 15> node_at{
      {{1, 0, -1}, {0.5, 0.5, -1}, {0, 1, -1}, {0, 0.5, -1}, {0, 0, -1}, {0.5, 0, -1},
       {1, 0, 0}, {0, 1, 0}, {0, 0, 0},
       {1, 0, 1}, {0.5, 0.5, 1}, {0, 1, 1}, {0, 0.5, 1}, {0, 0, 1}, {0.5, 0, 1}}};
  /// The shape functions with RL3 as passed.
  static Values shape3(double l1, double l2, double l3, double ze);
  static Values shape(const Coords& c);
  static Derivs dshape(const Coords& c);
};

struct Hex8 : GeometryBase<8, 3> {       // 8-node hexahedron (21)
  static constexpr std::array<double, 8> xi_sign{1, -1, -1, 1, 1, -1, -1, 1};
  static constexpr std::array<double, 8> et_sign{1, 1, -1, -1, 1, 1, -1, -1};
  static constexpr std::array<double, 8> ze_sign{-1, -1, -1, -1, 1, 1, 1, 1};
  static constexpr std::array<Coords, 8> node_at{{{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1},
                                                  {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}}};
  static Values shape(const Coords& c) {  // here, for the point routine's every Newton step
    Values n;
    for (std::size_t k = 0; k < 8; ++k)
      n[k] = (1 + c[0] * xi_sign[k]) * (1 + c[1] * et_sign[k]) * (1 + c[2] * ze_sign[k]) / 8;
    return n;
  }
  static Derivs dshape(const Coords& c);
};

struct Hex20 : GeometryBase<20, 3> {     // 20-node hexahedron (20); derivatives by IHDE30
  static constexpr std::array<double, 20> xi_sign{-1, 0, 1, 1, 1, 0, -1, -1, -1, 1,
                                                  1, -1, -1, 0, 1, 1, 1, 0, -1, -1};
  static constexpr std::array<double, 20> et_sign{-1, -1, -1, 0, 1, 1, 1, 0, -1, -1,
                                                  1, 1, -1, -1, -1, 0, 1, 1, 1, 0};
  static constexpr std::array<double, 20> ze_sign{-1, -1, -1, -1, -1, -1, -1, -1, 0, 0,
                                                  0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
  static constexpr std::array<Coords, 20> node_at = [] {
    std::array<Coords, 20> a{};
    for (std::size_t k = 0; k < 20; ++k) a[k] = {xi_sign[k], et_sign[k], ze_sign[k]};
    return a;
  }();
  static Values shape(const Coords& c);
  static Derivs dshape(const Coords& c);
};

// ---- element type codes with geometry ----------------------------------------------------------------

enum class Geometry { Beam2, Beam3, Tri3, Tri6, Quad4, Quad8, Tet4, Tet10, Prism6, Prism15, Hex8, Hex20 };

/// The natural-coordinate region of a type, which decides its inside test and its clamping:
///   Beam   XI from -1 to 1 along the axis, ET and ZE across the section
///   Box    XI, ET, ZE each from -1 to 1 (quadrilateral shells, hexahedra)
///   Wedge  XI, ET area coordinates (0 to 1, sum at most 1), ZE from -1 to 1 (triangles, prisms)
///   Tetra  XI, ET, ZE volume coordinates (0 to 1, sum at most 1)
enum class Region { Beam, Box, Wedge, Tetra };

/// How far the natural coordinates (XI, ET, ZE) lie outside REGION, in the inside test's margin units: the
/// smallest margin that the inside test's row of the region would need to take them, a beam's whole section
/// (ET and ZE from -1 to 1) counting as inside. 0 or below inside, +infinity for a coordinate not a number.
double outside_by(Region region, double XI, double ET, double ZE);

// The element type table (names, node counts, classes) is the model files' (ifrecords/element_types.cpp, read
// through setup/element_types.hpp); this list says only which codes have a geometry here.
struct ElementType {
  std::int32_t code;      // IELTYP
  Geometry geometry;
  int nodes;
  Region region;
};

/// The type of code IELTYP, or nullptr when the library has no geometry for it.
const ElementType* element_type(std::int32_t IELTYP);

}  // namespace elemgeom

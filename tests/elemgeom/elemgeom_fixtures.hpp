// Fixtures of the element geometry tests: capturing what the library prints on unit 6, and small
// element shapes.
#pragma once

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/solid_shapes.hpp"
#include "common/test_support.hpp"
#include "elemgeom/geometries.hpp"
#include "platform/recio.hpp"

namespace elemgeom_test {

/// Runs FN with unit 6 connected to a fresh file and returns the lines written on it.
inline std::vector<std::string> printed(const std::function<void()>& fn) {
  keldar_test::TempDir dir;
  namespace io = platform::recio;
  io::OpenSpec spec;
  spec.file = "unit6.lst";
  spec.status = io::Status::Replace;
  if (io::open(6, spec) != 0) return {"<unit 6 not opened>"};
  fn();
  io::close(6);
  return keldar_test::read_lines(dir.path() + "/unit6.lst");
}

/// The lines of a block written with empty lines in front: N empty lines, then TEXT.
inline std::vector<std::string> after_blanks(int n, const std::string& text) {
  std::vector<std::string> v(static_cast<std::size_t>(n), "");
  v.push_back(text);
  return v;
}

// Node coordinates of a distorted element: a smooth map of the reference node positions, so that the
// surfaces of shells stay regular (their normals are defined) while no two nodes line up by accident.
using Nodes = keldar_test::SolidNodes;

template <class G>
inline Nodes distorted() {
  Nodes n;
  for (const auto& c : G::node_at) {
    const double a = c[0], b = G::dim > 1 ? c[1] : 0.0, d = G::dim > 2 ? c[2] : 0.0;
    n.x.push_back(1.0 + 2.0 * a + 0.3 * b + 0.1 * a * b + 0.2 * d);
    n.y.push_back(-0.5 + 1.7 * b + 0.2 * a * a + 0.1 * d);
    n.z.push_back(0.25 + 0.15 * a * b + 1.3 * d + 0.05 * b * b);
  }
  return n;
}

/// A hexahedron of edge SIZE around (OFFSET, OFFSET, OFFSET) with every node moved by up to SHAKE of it.
inline Nodes random_hex(std::mt19937_64& rng, double offset, double size, double shake = 0.2) {
  std::uniform_real_distribution<double> shift(-shake, shake);
  Nodes n;
  for (std::size_t k = 0; k < 8; ++k) {
    n.x.push_back(offset + size * (0.5 * elemgeom::Hex8::xi_sign[k] + shift(rng)));
    n.y.push_back(offset + size * (0.5 * elemgeom::Hex8::et_sign[k] + shift(rng)));
    n.z.push_back(offset + size * (0.5 * elemgeom::Hex8::ze_sign[k] + shift(rng)));
  }
  return n;
}

inline void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

}  // namespace elemgeom_test

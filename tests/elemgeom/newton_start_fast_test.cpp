// XHZ330 on the 8-node hexahedron with the kept centre step and the inline steps gives the words of the
// plain iteration through XYZ08 and LHJA30: the natural coordinates, the status, the lines printed and the
// steps counted, on random distorted, inverted and flat hexahedra near and far from the origin, with points
// inside and far outside.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom/geometries.hpp"
#include "elemgeom_fixtures.hpp"

namespace {

using namespace elemgeom;
using elemgeom_test::Nodes;
using elemgeom_test::printed;
using elemgeom_test::random_hex;

// Runs XHZ330 on the same element and point with the shortcuts off and then on, and demands
// identical results. locate packs one run into a Located, which holds the coordinates as bit
// patterns, so that +0 differs from -0 and a NaN can equal itself. The switches and the hit and
// miss counters sit in the shared newton_start_cache(), so each test sets the switches itself and
// resets the cache before it counts.
struct Located {
  std::array<std::uint64_t, 3> x{};
  I4 ierr = 99;
  std::uint64_t steps = 0;
  std::vector<std::string> lines;
  bool operator==(const Located&) const = default;
};

// Both shortcuts on or both off.
void shortcuts(bool on) {
  newton_start_cache().enabled = on;
  newton_start_cache().fused = on;
}

Located locate(const Nodes& n, const std::array<double, 3>& p, I4 ipsw) {
  Located r;
  // An output that one run writes and the other leaves at -7 shows up as a difference.
  double XI = -7, ET = -7, ZE = -7;
  // The count runs on from call to call, so only the difference belongs to this run.
  const std::uint64_t before = location_steps();
  r.lines = printed([&] { XHZ330(XI, ET, ZE, n.x, n.y, n.z, p[0], p[1], p[2], 1e-8, 21, 12, 8, 6, ipsw, r.ierr); });
  r.steps = location_steps() - before;
  r.x = {std::bit_cast<std::uint64_t>(XI), std::bit_cast<std::uint64_t>(ET), std::bit_cast<std::uint64_t>(ZE)};
  return r;
}

TEST(NewtonStartFast, KeptCentreStepGivesThePlainWords) {
  std::mt19937_64 rng(20210630);
  std::vector<std::pair<Nodes, double>> elements;  // nodes, and the scale of the points tried
  // An element's index is 9 * offset + 3 * size + shake, each by its position from 0: elements[4]
  // below has offset 0, size 1 and shake 0.2.
  for (double offset : {0.0, 1e5, -3e5})
    for (double size : {1e-3, 1.0, 1e3})
      for (double shake : {0.0, 0.2, 0.45}) elements.push_back({random_hex(rng, offset, size, shake), size});
  Nodes inverted = elements[4].first;
  // Exchanging two coordinates mirrors the element, which turns the sign of its Jacobian
  // determinant.
  std::swap(inverted.x, inverted.y);
  elements.push_back({inverted, 1.0});
  Nodes flat = elements[3].first;
  for (std::size_t k = 0; k < 8; ++k) flat.z[k] = flat.z[0];
  elements.push_back({flat, 1e-3});
  Nodes signed_zero = elements[0].first;  // -0 for +0: a key that must not match
  signed_zero.x[0] = 0.0;
  Nodes minus_zero = signed_zero;
  minus_zero.x[0] = -0.0;
  // The pair is visited in succession on the first pass; a key compared with == would take 0.0 and
  // -0.0 as equal.
  elements.push_back({signed_zero, 1e-3});
  elements.push_back({minus_zero, 1e-3});
  Nodes not_a_number = elements[1].first;  // damaged: a NaN coordinate
  not_a_number.y[5] = std::numeric_limits<double>::quiet_NaN();
  elements.push_back({not_a_number, 1e-3});
  std::vector<std::size_t> order;
  for (std::size_t e = 0; e < elements.size(); ++e) order.push_back(e);
  // After one visit to each of the 32 elements, 200 random draws return to elements already seen.
  for (int k = 0; k < 200; ++k) order.push_back(std::uniform_int_distribution<std::size_t>(0, elements.size() - 1)(rng));
  newton_start_cache().reset();
  std::set<I4> statuses;
  for (std::size_t e : order) {
    SCOPED_TRACE(e);
    const Nodes& n = elements[e].first;
    std::array<double, 3> centre{};
    for (std::size_t k = 0; k < 8; ++k) centre[0] += n.x[k] / 8, centre[1] += n.y[k] / 8, centre[2] += n.z[k] / 8;
    std::uniform_real_distribution<double> near(-0.7, 0.7), far(-40.0, 40.0);
    for (int k = 0; k < 3; ++k) {
      auto& d = k == 2 ? far : near;
      const double s = elements[e].second;
      const std::array<double, 3> p{centre[0] + s * d(rng), centre[1] + s * d(rng), centre[2] + s * d(rng)};
      const I4 ipsw = k == 1 ? 0 : -1;
      shortcuts(false);
      const Located plain = locate(n, p, ipsw);
      // The cache is still off here, so a mismatch in the next run comes from the fused steps
      // alone.
      newton_start_cache().fused = true;
      EXPECT_EQ(locate(n, p, ipsw), plain);
      shortcuts(true);
      EXPECT_EQ(locate(n, p, ipsw), plain);
      statuses.insert(plain.ierr);
    }
  }
  // The comparisons would also pass if no kept step were ever used; the hits rule that out.
  EXPECT_GT(newton_start_cache().hits, 100u);
  EXPECT_TRUE(statuses.count(0) && statuses.count(-2)) << statuses.size();
}

TEST(NewtonStartFast, TracesAsWithoutTheCacheAndNoSlotUsed) {
  std::mt19937_64 rng(5);
  const Nodes n = random_hex(rng, 1e5, 2.0, 0.2);
  for (I4 ipsw : {2, 3}) {
    SCOPED_TRACE(ipsw);
    newton_start_cache().reset();
    shortcuts(false);
    const Located plain = locate(n, {1e5 + 0.1, 1e5 - 0.2, 1e5 + 0.3}, ipsw);
    shortcuts(true);
    EXPECT_EQ(locate(n, {1e5 + 0.1, 1e5 - 0.2, 1e5 + 0.3}, ipsw), plain);
    // The repeat would hit a slot if the run before had filled one.
    EXPECT_EQ(locate(n, {1e5 + 0.1, 1e5 - 0.2, 1e5 + 0.3}, ipsw), plain);
    EXPECT_FALSE(plain.lines.empty());
    EXPECT_EQ(newton_start_cache().hits + newton_start_cache().misses, 0u);
  }
  // The shortcuts are still on from the loop's last pass. The first initialiser finishes before
  // the second starts, so first is the miss and again the hit.
  const Located first = locate(n, {1e5, 1e5, 1e5}, -1), again = locate(n, {1e5, 1e5, 1e5}, -1);
  EXPECT_EQ(again, first);
  EXPECT_EQ(newton_start_cache().misses, 1u);
  EXPECT_EQ(newton_start_cache().hits, 1u);
}

}  // namespace

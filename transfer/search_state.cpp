// transfer/search_state.cpp: the uniform box grid of the matching's walk index.
#include "transfer/search_state.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace transfer::detail {

// Must run again after a change to the boxes, since the cells hold indexes into them; origin and
// cell have to be final before the first at() call.
void BoxGrid::build() {
  cells.clear();
  large.clear();
  if (boxes.empty()) return;
  double extent = 0;
  origin = {boxes[0].lo[0], boxes[0].lo[1], boxes[0].lo[2]};
  for (const Box& b : boxes) {
    extent += std::max({double(b.hi[0]) - b.lo[0], double(b.hi[1]) - b.lo[1], double(b.hi[2]) - b.lo[2]});
    for (int c = 0; c < 3; ++c) origin[static_cast<std::size_t>(c)] = std::min(origin[static_cast<std::size_t>(c)], double(b.lo[c]));
  }
  // The mean of the boxes' longest sides: sides 1, 2 and 6 give 3. The floor keeps at() from
  // dividing by zero when every box is a point.
  cell = std::max(extent / double(boxes.size()), 1e-6);
  for (std::size_t n = 0; n < boxes.size(); ++n) {
    const Box& b = boxes[n];
    std::int64_t lo[3], hi[3], count = 1;
    for (int c = 0; c < 3; ++c) {
      lo[c] = at(b.lo[c], c);
      hi[c] = at(b.hi[c], c);
      count *= hi[c] - lo[c] + 1;
    }
    // A span of 4 x 4 x 4 cells (64) is still binned; 5 x 4 x 4 (80) goes to the list every
    // look-up scans.
    if (count > 64 || count < 1) {
      large.push_back(static_cast<I4>(n));
      continue;
    }
    for (std::int64_t i = lo[0]; i <= hi[0]; ++i)
      for (std::int64_t j = lo[1]; j <= hi[1]; ++j)
        for (std::int64_t k = lo[2]; k <= hi[2]; ++k) cells[key(i, j, k)].push_back(static_cast<I4>(n));
  }
}

std::vector<I4> BoxGrid::holding(const float* P) const {
  std::vector<I4> out;
  auto test = [&](I4 n) {
    const Box& b = boxes[static_cast<std::size_t>(n)];
    // Bounds are inclusive, and the negated test also rejects a NaN coordinate.
    for (int c = 0; c < 3; ++c)
      if (!(b.lo[c] <= P[c] && P[c] <= b.hi[c])) return;
    out.push_back(n);
  };
  const auto hit = cells.find(key(at(P[0], 0), at(P[1], 1), at(P[2], 2)));
  if (hit != cells.end())
    for (I4 n : hit->second) test(n);
  for (I4 n : large) test(n);
  // Large entries were appended after the cell's, so sorting restores entry order.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace transfer::detail

// ifrecords/row_places.cpp: where records of one row of a two-reference group lie on the direct-access input,
// read from the group's pointer table alone, for a caller that reads many records of the row and takes
// them in the order the file holds them.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "platform/edit.hpp"

namespace ifrecords {

void row_places(std::string_view IDGR, I4 FIRST, std::span<const I4> SECONDS, std::span<I8> PLACES, I4& IERR) {
  IERR = 0;
  for (I8& p : PLACES) p = 0;
  I8 IND = 0;
  if (!detail::find_two_reference_group("row_places", IDGR, IND, IERR)) return;
  const RDIR73& d = rdir73();
  const I8 rows = d.at(IND, NWALL), columns = d.at(IND, NWAL2);
  if (FIRST < 1 || FIRST > rows) {
    IERR = kOutsideTable;
    return;
  }
  // Ascending second references close together are read as one run of the row's entries (at most 1024, at
  // least one in 8 of them asked for), the others one by one.
  std::array<std::int64_t, 1024> run{};
  const std::size_t n = std::min(SECONDS.size(), PLACES.size());
  const auto inside = [&](std::size_t k) { return SECONDS[k] >= 1 && SECONDS[k] <= columns; };
  for (std::size_t k = 0; k < n;) {
    if (!inside(k)) {
      ++k;
      continue;
    }
    const I4 from = SECONDS[k];
    std::size_t j = k;
    while (j + 1 < n && inside(j + 1) && SECONDS[j + 1] >= SECONDS[j] && SECONDS[j + 1] - from < static_cast<I4>(run.size())) ++j;
    const std::size_t span = static_cast<std::size_t>(SECONDS[j] - from) + 1;
    if (8 * (j - k + 1) < span) j = k;  // too few of them asked for: this one alone
    const std::size_t m = static_cast<std::size_t>(SECONDS[j] - from) + 1;
    const I8 P = d.table_entry(IND, 2, {FIRST, from, 0});
    if (m == 1 ? !detail::read_entry(IND, P, run[0]) : !read_table_entries(IND, P, std::span<std::int64_t>(run).first(m))) {
      IERR = -kTableRead;
      detail::print(" *** ERROR row_places, FLAG=" + platform::edit::fmt_i(IERR, 6) + "     Error reading pointer table.");
      return;
    }
    for (; k <= j; ++k) PLACES[k] = run[static_cast<std::size_t>(SECONDS[k] - from)];
  }
}

}  // namespace ifrecords

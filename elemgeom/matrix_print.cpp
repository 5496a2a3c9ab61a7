// elemgeom/matrix_print.cpp: the library's matrix prints. PRMT30 and PRMN30 write on the data handling
// system's print unit in blocks of 9 columns; PRMS30 writes on a given unit in blocks of 6 with more digits.
#include <algorithm>
#include <string>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom/listing.hpp"

namespace elemgeom {

namespace {

using namespace listing;

}  // namespace

void PRMS30(Reals A, I4 NR, I4 NC, I4 IW) {
  if (NC < 1) return;
  const std::int64_t rows = std::max<I4>(NR, 0);
  if (A.size() < static_cast<std::size_t>(rows * NC)) return;
  const Out o(IW);
  for (I4 first = 1; first <= NC; first += 6) {
    const I4 last = std::min(first + 5, NC);
    o.blank();
    std::string head;
    for (I4 c = first; c <= last; ++c) head += iw(c, 21);
    o.line(head);
    for (std::int64_t i = 1; i <= rows; ++i) {
      std::string line = iw(i, 5);
      for (I4 c = first; c <= last; ++c) line += pe(A[static_cast<std::size_t>((i - 1) + rows * (c - 1))], 21, 13);
      o.line(line);
    }
  }
}

}  // namespace elemgeom

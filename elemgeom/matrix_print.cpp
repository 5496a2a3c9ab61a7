// elemgeom/matrix_print.cpp: the library's matrix prints. PRMT30 and PRMN30 write on the data handling
// system's print unit in blocks of 9 columns; PRMS30 writes on a given unit in blocks of 6 with more digits.
#include <algorithm>
#include <string>

#include "dhs/dhs.hpp"
#include "elemgeom/elemgeom.hpp"
#include "elemgeom/listing.hpp"
#include "elemgeom/spans.hpp"
#include "runenv/fields.hpp"

namespace elemgeom {

namespace {

using namespace listing;

// Blocks of 9 columns: a separator line, the column numbers (I13 after 5 blanks), then per row its
// number (I6), 3 blanks and the values (1P,E13.5).
void blocks_of_9(const Out& o, Reals A, I4 NR, I4 NC, const std::string& separator) {
  if (NC < 1) return;
  const std::int64_t rows = std::max<I4>(NR, 0);
  if (!all_hold(static_cast<std::size_t>(rows * NC), {A.size()})) return;
  for (I4 first = 1; first <= NC; first += 9) {
    const I4 last = std::min(first + 8, NC);
    o.line(separator);
    std::string head = nx(5);
    for (I4 c = first; c <= last; ++c) head += iw(c, 13);
    o.line(head);
    for (std::int64_t i = 1; i <= rows; ++i) {
      std::string line = iw(i, 6) + nx(3);
      for (I4 c = first; c <= last; ++c) line += pe(A[static_cast<std::size_t>((i - 1) + rows * (c - 1))], 13, 5);
      o.line(line);
    }
  }
}

// PRMT30 and PRMN30 have no unit argument: they write on the data handling system's print unit.
I4 dhs_print_unit() { return static_cast<I4>(dhs::dhscom().IW); }

}  // namespace

void PRMT30(Reals A, I4 NR, I4 NC, I4 NUM) {
  const Out o(dhs_print_unit());
  o.line("    MATRIX NUMBER   " + iw(NUM, 5));
  blocks_of_9(o, A, NR, NC, "0");
}

void PRMN30(Reals A, I4 NR, I4 NC, std::string_view NAME, I4 NUM) {
  const Out o(dhs_print_unit());
  o.blank();
  o.line("    MATRIX:   " + ed::fmt_a(runenv::trimmed(NAME), 6) + "   NUMBER: " + iw(NUM, 5));
  blocks_of_9(o, A, NR, NC, " ");
}

void PRMS30(Reals A, I4 NR, I4 NC, I4 IW) {
  if (NC < 1) return;
  const std::int64_t rows = std::max<I4>(NR, 0);
  if (!all_hold(static_cast<std::size_t>(rows * NC), {A.size()})) return;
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

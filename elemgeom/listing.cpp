// elemgeom/listing.cpp: line output and the shared report blocks of the element library.
#include "elemgeom/listing.hpp"

#include "platform/recio.hpp"

namespace elemgeom::listing {

// Out keeps only the unit number and buffers nothing itself, so line order is simply call order.
void Out::line(std::string_view text) const { platform::recio::write_line(unit_, text); }

void Out::text(std::string_view lines) const { platform::recio::write_lines(unit_, lines); }

void Out::blank(int n) const {
  // Zero or a negative count writes nothing.
  for (int k = 0; k < n; ++k) platform::recio::write_line(unit_, "");
}

std::string rule() { return " " + std::string(100, '-'); }

// Only the flag line depends on TIGHT; flag -3 in width 3 ends it "= -3".
void error_form_a(const Out& o, std::string_view name, std::int64_t flag, int width, bool tight) {
  o.blank(3);
  o.line(" *** ERROR RETURN FROM " + std::string(name) + " ***");
  o.blank();
  o.line(std::string(tight ? "     ERROR FLAG=" : "     ERROR FLAG =") + iw(flag, width));
}

// Returns the text unwritten, so success traces and error reports can share it.
std::string leaving_element(std::string_view name, std::int64_t iel) {
  return " LEAVING " + std::string(name) + " FOR ELEMENT " + iw(iel, 5);
}

void element_in_error(const Out& o, std::string_view name, std::int64_t iel) {
  o.blank();
  o.line("     ELEMENT " + iw(iel, 5) + "   IN ERROR");
  o.blank();
  o.line(leaving_element(name, iel));
}

std::string e_list(std::span<const double> v, int w, int d) {
  std::string s;
  // The last value gets its blanks too: with the defaults, six nodes give 6 * 14 = 84 columns. An
  // empty span gives an empty string.
  for (double x : v) s += ew(x, w, d) + nx(4);
  return s;
}

void coordinate_lines(const Out& o, std::span<const double> XG, std::span<const double> YG,
                      std::span<const double> ZG, std::size_t n, int pad) {
  // N must not exceed the length of any span, since first(n) does not check it; TPJA30 tests its
  // sizes beforehand.
  const std::string gap = nx(pad) + ": ";
  o.line("     X-COORD" + gap + e_list(XG.first(n)));
  o.line("     Y-COORD" + gap + e_list(YG.first(n)));
  o.line("     Z-COORD" + gap + e_list(ZG.first(n)));
}

}  // namespace elemgeom::listing

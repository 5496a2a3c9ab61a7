// elemgeom/listing.hpp: how the library writes its error reports, warnings and traces (internal). Lines
// go to a print unit through the record I/O layer; numbers are formatted with the run time's edit
// descriptors. The blocks that several routines share are here, so each routine's report reads as its
// sequence of lines.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/edit.hpp"

namespace elemgeom::listing {

namespace ed = platform::edit;

inline std::string iw(std::int64_t v, int w) { return ed::fmt_i(v, w); }                // Iw
inline std::string ew(double v, int w, int d) { return ed::fmt_e(v, w, d); }            // Ew.d
inline std::string pe(double v, int w, int d) { return ed::fmt_e(v, w, d, 1); }         // 1P,Ew.d
inline std::string nx(int n) { return ed::fmt_x(n); }                                   // nX

/// The lines of one print unit.
class Out {
 public:
  explicit Out(std::int32_t unit) : unit_(unit) {}
  void line(std::string_view text) const;
  /// Whole lines, each with its LF, in one write (the file gets what line() of each would give it).
  void text(std::string_view lines) const;
  void blank(int n = 1) const;
  std::int32_t unit() const { return unit_; }
 private:
  std::int32_t unit_;
};

/// The rule of the subroutine-style traces: one blank and 100 "-".
std::string rule();

/// Error form A: three empty lines, " *** ERROR RETURN FROM <name> ***", an empty line and the flag line
/// "     ERROR FLAG =" (or "     ERROR FLAG=" when TIGHT) with FLAG in WIDTH columns.
void error_form_a(const Out& o, std::string_view name, std::int64_t flag, int width, bool tight = false);
/// The tail of the element-style reports: an empty line, "     ELEMENT " IEL (I5) "   IN ERROR", an
/// empty line and " LEAVING <name> FOR ELEMENT " IEL (I5).
void element_in_error(const Out& o, std::string_view name, std::int64_t iel);
/// " LEAVING <name> FOR ELEMENT " with IEL as I5.
std::string leaving_element(std::string_view name, std::int64_t iel);

/// A row of reals each written as Ew.d followed by 4 blanks (the subroutine-style value lists).
std::string e_list(std::span<const double> v, int w = 10, int d = 4);

/// The node coordinate lines of the subroutine-style input blocks: "     X-COORD", PAD blanks, ": " and
/// the first N values of XG as an e_list; then Y and Z alike.
void coordinate_lines(const Out& o, std::span<const double> XG, std::span<const double> YG,
                      std::span<const double> ZG, std::size_t n, int pad);

}  // namespace elemgeom::listing

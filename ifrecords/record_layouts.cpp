// ifrecords/record_layouts.cpp: the table of record layouts by which the sequential record gets tell where a
// record ends (layout_of), the words the model records' own count words give, and the checks of a line
// against the words it should hold (line_fit_of, beyond_fit, field_text).
#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string>

#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "platform/edit.hpp"
#include "runenv/fields.hpp"

namespace ifrecords::detail {

namespace {

I8 rounded(double v) { return nearest(std::clamp(v, -2.0e9, 2.0e9)); }

// BNBCD: 3 + its DOFs (word 3).
I8 boundary_words(const FirstWords& w, CountWords& c) {
  if (w.n < 3) return kNotYet;
  c.add(3, w(3));
  const I8 ndof = rounded(w(3));
  return ndof >= 0 ? 3 + ndof : kNoEnd;
}
// BNDISPL and BNLOAD: 7 + its DOFs (word 7), twice those for a complex one (word 4: 0 real, 1 complex).
I8 nodal_load_words(const FirstWords& w, CountWords& c) {
  if (w.n < 7) return kNotYet;
  c.add(4, w(4));
  c.add(7, w(7));
  const I8 complex = rounded(w(4)), ndof = rounded(w(7));
  return (complex == 0 || complex == 1) && ndof >= 0 ? 7 + ndof * (1 + complex) : kNoEnd;
}
// GELMNT1: 5 + the nodes of its element type (word 4); a type of no fixed number of nodes gives none.
I8 element_words(const FirstWords& w, CountWords& c) {
  if (w.n < 4) return kNotYet;
  c.add(4, w(4));
  const I8 type = rounded(w(4));
  I4 nodes = 0;
  if (type < INT32_MIN || type > INT32_MAX || element_nodes(static_cast<I4>(type), nodes) != 0 || nodes < 1)
    return kNoEnd;
  return 5 + nodes;
}
// GELREF1: 13 when none of its options (words 10 to 13) is negative. A negative one adds a list of one
// number per element node after word 13, and the element's node count is not in the record: then none.
I8 element_reference_words(const FirstWords& w, CountWords& c) {
  if (w.n < 13) return kNotYet;
  bool lists = false;  // an option that rounds below 0 (a word that is no number too)
  for (I8 k = 10; k <= 13; ++k) {
    const double option = w(k);
    c.add(k, option);
    lists = lists || !(option > -0.5);
  }
  return lists ? kNoEnd : 13;
}

// The model records whose words the format fixes, by their length or by their own count words. Every
// other line group is open: it ends where the next line with a name stands.
struct Row {
  char name[9];
  Layout layout;
};
constexpr Row rows[] = {
    {"GNODE   ", {Ends::kFixed, 5, 0, nullptr}},
    {"GCOORD  ", {Ends::kFixed, 5, 0, nullptr}},
    {"GELMNT1 ", {Ends::kOwnCount, 0, 4, element_words}},
    {"GELREF1 ", {Ends::kOwnCount, 0, 13, element_reference_words}},
    {"BNBCD   ", {Ends::kOwnCount, 0, 3, boundary_words}},
    {"BNDISPL ", {Ends::kOwnCount, 0, 7, nodal_load_words}},
    {"BNLOAD  ", {Ends::kOwnCount, 0, 7, nodal_load_words}},
    {"IDENT   ", {Ends::kFixed, 5, 0, nullptr}},
    {"GUNIVEC ", {Ends::kFixed, 5, 0, nullptr}},
    {"GECCEN  ", {Ends::kFixed, 5, 0, nullptr}},
    {"BNTRCOS ", {Ends::kFixed, 11, 0, nullptr}},
};
constexpr Layout counted{Ends::kWordOne, 0, 0, nullptr}, text{Ends::kText, 0, 0, nullptr},
    open{Ends::kOpen, 0, 0, nullptr};

std::string_view stripped(std::string_view t) {
  t = runenv::trimmed(t);
  return t.substr(std::min(t.find_first_not_of(' '), t.size()));
}

}  // namespace

const Layout& layout_of(std::string_view name, I4 GT) {
  if (GT == 4) return text;
  if (GT != 2 && GT != 3 && GT != 5) return counted;
  if (name.size() == 8) {
    std::uint64_t key = 0;
    std::memcpy(&key, name.data(), 8);
    for (const Row& r : rows) {
      std::uint64_t k = 0;
      std::memcpy(&k, r.name, 8);
      if (k == key) return r.layout;
    }
  }
  return open;
}

I8 layout_words(const Layout& l, const FirstWords& w, CountWords& counts) {
  if (l.ends == Ends::kFixed) return l.fixed;
  if (l.ends != Ends::kOwnCount) return kNoEnd;
  return w.n < l.needs ? kNotYet : l.own(w, counts);
}

std::string field_text(std::string_view l, int width, std::size_t k) {
  const std::size_t at = 8 + k * static_cast<std::size_t>(width);
  return std::string(stripped(at < l.size() ? l.substr(at, static_cast<std::size_t>(width)) : std::string_view()));
}

LineFit line_fit_of(std::string_view l, int width, std::size_t m, bool last) {
  LineFit fit;
  for (std::size_t k = 0; k < m; ++k)
    if (!field_text(l, width, k).empty()) ++fit.held;
  if (fit.held < static_cast<I8>(m)) {
    fit.fault = DamagedInput::kShortLine;
    fit.place = static_cast<I8>(m);
    return fit;
  }
  fit.held = 0;
  for (std::size_t k = m; last && k < 4; ++k) {
    const std::string text = field_text(l, width, k);
    if (text.empty()) continue;
    std::array<double, 1> v{};
    if (platform::edit::parse_fields(l, 8 + k * static_cast<std::size_t>(width), width, std::span<double>(v)) == 0 &&
        v[0] == 0.0)
      continue;
    fit.fault = DamagedInput::kNumberBeyondCount;
    fit.place = static_cast<I8>(k + 1);
    fit.value = text;
    return fit;
  }
  return fit;
}

bool white_space_alone(std::string_view l) { return l.find_first_not_of(" \t\r") == std::string_view::npos; }

LineFit past_fields_fit(std::string_view l, int width, I8 at) {
  LineFit fit;
  const std::size_t end = 8 + 4 * static_cast<std::size_t>(width);
  const std::size_t first = l.find_first_not_of(" \r", end);
  if (first == std::string_view::npos) return fit;
  // What stands there as the file has it, a long run cut so that the message stays one line.
  constexpr std::size_t shown = 40;
  std::string_view rest = runenv::trimmed(l.substr(first));
  fit.fault = DamagedInput::kPastFields;
  fit.place = static_cast<I8>(end);
  fit.value = rest.size() > shown ? std::string(rest.substr(0, shown)) + " ..." : std::string(rest);
  fit.at = at;
  return fit;
}

LineFit beyond_fit(std::span<const double> v, std::size_t m, std::string_view line, int width) {
  LineFit fit;
  for (std::size_t k = m; k < v.size(); ++k) {
    if (v[k] == 0.0) continue;
    fit.fault = DamagedInput::kNumberBeyondCount;
    fit.place = static_cast<I8>(k + 1);
    fit.value = line.empty() ? std::string(stripped(platform::edit::fmt_e(v[k], 16, 8, 1))) : field_text(line, width, k);
    return fit;
  }
  return fit;
}

}  // namespace ifrecords::detail

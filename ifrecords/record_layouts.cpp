// ifrecords/record_layouts.cpp: the table of record layouts, the one place that decides where a record read
// from a sequential file ends (layout_by_name, layout_of_group, layout_of): by its word 1, by its text lines'
// counts, by the words the legacy wall loads count, by a length the format fixes, by its own count words, at
// a table line's last word, or at the next name.
#include <algorithm>
#include <array>
#include <cstring>

#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "platform/edit.hpp"

namespace ifrecords::detail {

namespace {

I8 rounded(double v) { return nearest(std::clamp(v, -2.0e9, 2.0e9)); }

// A counted record: its word 1.
I8 counted_words(const FirstWords& w, CountWords& c) {
  c.add(1, w(1));
  return rounded(w(1));
}
// BNWALO and BEWALO1: from words 4 and 5 (a and b), b (a + 1) + 5 and b (3 a + 4) + 6 words.
I8 wall_load_words(const FirstWords& w, CountWords& c) {
  c.add(4, w(4));
  c.add(5, w(5));
  const I8 a = std::clamp<I8>(rounded(w(4)), -1000000, 1000000), b = std::clamp<I8>(rounded(w(5)), -1000000, 1000000);
  return b * (a + 1) + 5;
}
I8 element_wall_load_words(const FirstWords& w, CountWords& c) {
  c.add(4, w(4));
  c.add(5, w(5));
  const I8 a = std::clamp<I8>(rounded(w(4)), -1000000, 1000000), b = std::clamp<I8>(rounded(w(5)), -1000000, 1000000);
  return b * (3 * a + 4) + 6;
}
// BNBCD: 3 + its DOFs (word 3).
I8 boundary_words(const FirstWords& w, CountWords& c) {
  c.add(3, w(3));
  const I8 ndof = rounded(w(3));
  return ndof >= 0 ? 3 + ndof : kNoEnd;
}
// BNDISPL and BNLOAD: 7 + its DOFs (word 7), twice those for a complex one (word 4: 0 real, 1 complex).
I8 nodal_load_words(const FirstWords& w, CountWords& c) {
  c.add(4, w(4));
  c.add(7, w(7));
  const I8 complex = rounded(w(4)), ndof = rounded(w(7));
  return (complex == 0 || complex == 1) && ndof >= 0 ? 7 + ndof * (1 + complex) : kNoEnd;
}
// GELMNT1: 5 + the nodes of its element type (word 4); a type of no fixed number of nodes gives none.
I8 element_words(const FirstWords& w, CountWords& c) {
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
  bool lists = false;  // an option that rounds below 0 (a word that is no number too)
  for (I8 k = 10; k <= 13; ++k) {
    const double option = w(k);
    c.add(k, option);
    lists = lists || !(option > -0.5);
  }
  return lists ? kNoEnd : 13;
}

// TEXT and DATE: word 4 lines of 72 characters.
TextLines text_lines(const FirstWords& w, CountWords& c) {
  c.add(4, w(4));
  TextLines t;
  t.lines[0] = rounded(w(4));
  t.chars[0] = 72;
  return t;
}
// A name-and-text record: word 3 = a 100 + m (a name lines of m characters), word 4 = b 100 + t (b text
// lines of t characters), each behind 8 blanks.
TextLines named_text_lines(const FirstWords& w, CountWords& c) {
  c.add(3, w(3));
  c.add(4, w(4));
  TextLines t;
  t.behind_blanks = true;
  for (std::size_t k = 0; k < 2; ++k) {
    const I8 v = rounded(w(static_cast<I8>(k) + 3));
    t.lines[k] = v / 100;
    t.chars[k] = v % 100;
  }
  return t;
}

struct Row {
  char name[9];
  Layout layout;
};
// By name, whatever the group: the text records and the legacy wall loads, whose first line holds words 2
// to 5.
constexpr Row named_rows[] = {
    {"TEXT    ", {Ends::kText, 2, 0, 4, nullptr, text_lines}},
    {"DATE    ", {Ends::kText, 2, 0, 4, nullptr, text_lines}},
    {"BNWALO  ", {Ends::kLegacy, 2, 0, 5, wall_load_words, nullptr}},
    {"BEWALO1 ", {Ends::kLegacy, 2, 0, 5, element_wall_load_words, nullptr}},
};
// The line groups whose words the format fixes, by their length or by their own count words. Every other
// line group is open: it ends where the next line with a name stands.
constexpr Row line_group_rows[] = {
    {"GNODE   ", {Ends::kFixed, 2, 5, 0, nullptr, nullptr}},
    {"GCOORD  ", {Ends::kFixed, 2, 5, 0, nullptr, nullptr}},
    {"GELMNT1 ", {Ends::kOwnCount, 2, 0, 4, element_words, nullptr}},
    {"GELREF1 ", {Ends::kOwnCount, 2, 0, 13, element_reference_words, nullptr}},
    {"BNBCD   ", {Ends::kOwnCount, 2, 0, 3, boundary_words, nullptr}},
    {"BNDISPL ", {Ends::kOwnCount, 2, 0, 7, nodal_load_words, nullptr}},
    {"BNLOAD  ", {Ends::kOwnCount, 2, 0, 7, nodal_load_words, nullptr}},
    {"IDENT   ", {Ends::kFixed, 2, 5, 0, nullptr, nullptr}},
    {"GUNIVEC ", {Ends::kFixed, 2, 5, 0, nullptr, nullptr}},
    {"GECCEN  ", {Ends::kFixed, 2, 5, 0, nullptr, nullptr}},
    {"BNTRCOS ", {Ends::kFixed, 2, 11, 0, nullptr, nullptr}},
};
constexpr Layout counted{Ends::kWordOne, 1, 0, 1, counted_words, nullptr},
    named_text{Ends::kText, 1, 0, 4, nullptr, named_text_lines}, open{Ends::kOpen, 2, 0, 0, nullptr, nullptr};

// The row of NAME (8 characters, compared as one word) among ROWS; null when none.
template <std::size_t N>
const Layout* row_of(std::string_view name, const Row (&rows)[N]) {
  if (name.size() != 8) return nullptr;
  std::uint64_t key = 0;
  std::memcpy(&key, name.data(), 8);
  for (const Row& r : rows) {
    std::uint64_t k = 0;
    std::memcpy(&k, r.name, 8);
    if (k == key) return &r.layout;
  }
  return nullptr;
}

// The counted records that count their items too.
struct ItemRow {
  char name[9];
  ItemCount count;
};
constexpr ItemRow item_rows[] = {
    {"RDRESCMB", {4, 4, 3}},
    {"HIERARCH", {8, 8, 1}},
    {"RDNODRES", {3, 3, 1}},
    {"RDELNFOR", {3, 3, 1}},
};

}  // namespace

const ItemCount* item_count_named(std::string_view name) {
  if (name.size() != 8) return nullptr;
  std::uint64_t key = 0;
  std::memcpy(&key, name.data(), 8);
  for (const ItemRow& r : item_rows)
    if (name_key(r.name) == key) return &r.count;
  return nullptr;
}

template <class T>
bool items_fit(FileSlot& s, I8 from, std::span<const T> v, std::string_view line, int width, I8 at, LineFit& fit) {
  Resume& r = s.resume;
  const I8 to = from + static_cast<I8>(v.size());  // one past the last word here
  if (r.items_end == 0 && r.item_word >= from && r.item_word < to) {
    const double count = static_cast<double>(v[static_cast<std::size_t>(r.item_word - from)]);
    const ItemCount* c = item_count_of(s.head);
    r.items_end = -1;
    if (c && count >= 0 && count <= 1.0e9 && count == static_cast<double>(static_cast<I8>(count))) {
      r.items_end = c->base + c->per * static_cast<I8>(count);
      s.counts.add(r.item_word, count);
    }
  }
  if (r.items_end <= 0) return true;
  for (I8 k = std::max(from, r.items_end + 1); k < to; ++k) {
    const double x = static_cast<double>(v[static_cast<std::size_t>(k - from)]);
    if (x == 0.0) continue;
    const std::size_t on_line = static_cast<std::size_t>(k - from);
    fit = LineFit{};
    fit.fault = DamagedInput::kCountLeavesWords;
    fit.place = k;
    fit.held = static_cast<I8>(on_line) + 1;
    if (line.empty()) {  // as the writer writes it
      fit.value = platform::edit::fmt_e(x, 16, 8, 1);
      fit.value.erase(0, fit.value.find_first_not_of(' '));
    } else {
      fit.value = field_text(line, width, on_line);
    }
    fit.at = at;
    return false;
  }
  return true;
}
template bool items_fit<float>(FileSlot&, I8, std::span<const float>, std::string_view, int, I8, LineFit&);
template bool items_fit<double>(FileSlot&, I8, std::span<const double>, std::string_view, int, I8, LineFit&);

const Layout* layout_of_name(std::uint64_t key) {
  for (const Row& r : named_rows)
    if (name_key(r.name) == key) return &r.layout;
  return nullptr;
}

const Layout& layout_of_group(std::string_view name, I4 GT) {
  if (GT == 4) return named_text;
  if (GT != 2 && GT != 3 && GT != 5) return counted;
  const Layout* l = row_of(name, line_group_rows);
  return l ? *l : open;
}

const Layout& layout_of(std::string_view name) {
  if (const Layout* l = layout_by_name(name)) return *l;
  I8 ind = 0;
  I4 nref = 0, gt = 0, s = 0;
  FGRI73(name, ind, nref, gt, s);
  return layout_of_group(name, gt);
}

TextLines layout_lines(const Layout& l, const FirstWords& w, CountWords& counts) { return l.lines(w, counts); }

I8 table_line_words(I8 NW) { return NW >= -3 ? 3 : -NW; }

}  // namespace ifrecords::detail

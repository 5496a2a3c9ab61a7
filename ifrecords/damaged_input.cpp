// ifrecords/damaged_input.cpp: a damaged sequential input told in words, the one text that the library's
// message, keldar's listing and vif2vin show; and the words a model record's own count words give, by
// which the record gets tell where such a record ends.
#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "platform/edit.hpp"
#include "runenv/fields.hpp"
#include "setup/element_types.hpp"

namespace ifrecords {

namespace {

I8 rounded(double v) { return detail::nearest(std::clamp(v, -2.0e9, 2.0e9)); }

// T without its blanks at either end.
std::string_view stripped(std::string_view t) {
  t = runenv::trimmed(t);
  return t.substr(std::min(t.find_first_not_of(' '), t.size()));
}

// "its count (word 3: 6) takes" or "its counts (words 3, 4: 108, 1664) take", the verb VERB (its form for
// one count) after them.
std::string counts_do(const CountWords& c, const std::string& verb) {
  if (c.n < 1) return "its count " + verb + "s";
  std::string words, values;
  for (int k = 0; k < c.n; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (k > 0) {
      words.append(", ");
      values.append(", ");
    }
    words.append(std::to_string(c.word[i]));
    values.append(std::to_string(c.value[i]));
  }
  return c.n == 1 ? "its count (word " + words + ": " + values + ") " + verb + "s"
                  : "its counts (words " + words + ": " + values + ") " + verb;
}

}  // namespace

void CountWords::add(I8 w, double v) {
  if (n >= static_cast<int>(word.size())) return;
  word[static_cast<std::size_t>(n)] = w;
  value[static_cast<std::size_t>(n)] = rounded(v);
  ++n;
}

std::string damage_text(const DamagedInput& d) {
  using D = DamagedInput;
  const std::string unit = d.formatted ? "line " : "record ";
  const std::string name(runenv::trimmed(d.name));
  const std::string record = name + " at " + unit + std::to_string(d.first);
  const std::string at = unit + std::to_string(d.at);
  switch (d.fault) {
    case D::kNone: return "";
    case D::kNoName:
      return (d.formatted ? "Line " : "Record ") + std::to_string(d.at) + " has no record name where a record begins" +
             (d.first > 0 ? " (after " + record + ")" : "");
    case D::kTakesInRecord:
      return record + ": " + counts_do(d.counts, "take") + " in " + at + ", which begins " +
             std::string(runenv::trimmed(d.next));
    case D::kPastEnd: return record + ": " + counts_do(d.counts, "run") + " past the end of the file";
    case D::kBeyondCount: return record + ": " + counts_do(d.counts, "end") + " before " + at + ", which has no record name";
    case D::kReferenceBelowOne:
      return record + ": its reference value (word " + std::to_string(d.reference_word) + ") is " +
             std::to_string(d.reference) + ", below 1";
    case D::kShortLine:
      return record + ": " + counts_do(d.counts, "put") + " " + std::to_string(d.place) + " number" +
             (d.place == 1 ? "" : "s") + " on " + at + ", which holds " + std::to_string(d.held);
    case D::kNumberBeyondCount:
      return record + ": " + counts_do(d.counts, "end") + " before number " + std::to_string(d.place) + " of " + at +
             ", " + d.value;
    case D::kNoEndMark:
      return d.at > 0 ? "The file ends at " + at + " without IEND" : "The file is empty: it has no IEND";
  }
  return "";
}

namespace detail {

LineFit line_fit_of(std::string_view l, int width, std::size_t m, bool last) {
  const std::size_t w = static_cast<std::size_t>(width);
  // Field K (from 0) as the line has it: a short line reads as padded with blanks.
  const auto field = [&](std::size_t k) {
    const std::size_t at = 8 + k * w;
    return at < l.size() ? l.substr(at, w) : std::string_view();
  };
  LineFit fit;
  for (std::size_t k = 0; k < m; ++k)
    if (!runenv::trimmed(field(k)).empty()) ++fit.held;
  if (fit.held < static_cast<I8>(m)) {
    fit.fault = DamagedInput::kShortLine;
    fit.place = static_cast<I8>(m);
    return fit;
  }
  fit.held = 0;
  for (std::size_t k = m; last && k < 4; ++k) {
    const std::string_view text = stripped(field(k));
    if (text.empty()) continue;
    std::array<double, 1> v{};
    if (platform::edit::parse_fields(l, 8 + k * w, width, std::span<double>(v)) == 0 && v[0] == 0.0) continue;
    fit.fault = DamagedInput::kNumberBeyondCount;
    fit.place = static_cast<I8>(k + 1);
    fit.value = std::string(text);
    return fit;
  }
  return fit;
}

LineFit values_fit(std::span<const double> v, std::size_t m, bool last) {
  LineFit fit;
  for (std::size_t k = m; last && k < v.size(); ++k) {
    if (v[k] == 0.0) continue;
    fit.fault = DamagedInput::kNumberBeyondCount;
    fit.place = static_cast<I8>(k + 1);
    fit.value = std::string(stripped(platform::edit::fmt_e(v[k], 16, 8, 1)));
    return fit;
  }
  return fit;
}

I8 own_words(std::string_view name, std::span<const double> w, CountWords& counts) {
  const auto word = [&](std::size_t k) { return rounded(w[k - 1]); };
  CountWords c;
  I8 words = -1;
  if (name == "BNBCD   " && w.size() >= 3) {
    const I8 ndof = word(3);
    c.add(3, w[2]);
    if (ndof >= 0) words = 3 + ndof;
  } else if (name == "BNDISPL " && w.size() >= 7) {
    const I8 complex = word(4), ndof = word(7);
    c.add(4, w[3]);
    c.add(7, w[6]);
    if ((complex == 0 || complex == 1) && ndof >= 0) words = 7 + ndof * (1 + complex);
  } else if (name == "GELMNT1 " && w.size() >= 4) {
    const I8 type = word(4);
    c.add(4, w[3]);
    std::int32_t nodes = 0, s = 0;
    if (type >= INT32_MIN && type <= INT32_MAX) setup::ELBNNE(static_cast<std::int32_t>(type), nodes, s);
    if (s == 0 && nodes > 0) words = 5 + nodes;
  } else if (name == "GELREF1 " && w.size() >= 13) {
    // Words 14 on are the lists of the options (words 10 to 13) that are negative, one number per element
    // node; the element's node count is not in the record, so only a record without such lists is counted.
    bool lists = false;
    for (std::size_t k = 10; k <= 13; ++k) {
      c.add(static_cast<I8>(k), w[k - 1]);
      lists = lists || word(k) < 0;
    }
    if (lists) return -2;
    words = 13;
  } else if (name != "BNBCD   " && name != "BNDISPL " && name != "GELMNT1 " && name != "GELREF1 ") {
    return -2;
  }
  if (words >= 0) counts = c;
  return words;
}

}  // namespace detail

}  // namespace ifrecords

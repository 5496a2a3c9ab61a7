// iftoolkit/record_references.cpp: where the records of a group carry their reference values by the
// group's standard layout (reference_words), found among the predefined groups by name in a few
// comparisons: the readers look it up on every read, some of them once per node and result case.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/record_words.hpp"
#include "runenv/fields.hpp"

namespace iftoolkit::detail {

namespace {

/// NAME without its trailing blanks, blank-padded to 8 characters, as one 8-byte word in KEY; false for a
/// name longer than a group name.
bool name_key(std::string_view name, std::uint64_t& key) {
  const std::string_view t = runenv::trimmed(name);
  if (t.size() > 8) return false;
  char eight[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::copy(t.begin(), t.end(), eight);
  std::memcpy(&key, eight, 8);
  return true;
}

/// The predefined groups by name: (name key, type code), in key order; the first slot of a name counts.
/// Built once from the never-written table.
const std::vector<std::pair<std::uint64_t, std::int64_t>>& predefined_by_name() {
  static const std::vector<std::pair<std::uint64_t, std::int64_t>> index = [] {
    std::vector<std::pair<std::uint64_t, std::int64_t>> v;
    for (const ifrecords::PredefinedGroup& g : ifrecords::PRDG73()) {
      std::uint64_t key = 0;
      if (!runenv::trimmed(g.name).empty() && name_key(g.name, key)) v.emplace_back(key, g.code);
    }
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    v.erase(std::unique(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first == b.first; }), v.end());
    return v;
  }();
  return index;
}

}  // namespace

ReferenceWords reference_words(std::string_view name) {
  // A group the library does not predefine: an ordinary group's layout, for as many references as it is
  // read by.
  ifrecords::I4 group_type = 0, count = 3;
  std::uint64_t key = 0;
  if (name_key(name, key)) {
    const auto& index = predefined_by_name();
    const auto hit = std::lower_bound(index.begin(), index.end(), key,
                                      [](const auto& entry, std::uint64_t k) { return entry.first < k; });
    if (hit != index.end() && hit->first == key) {
      count = std::clamp(ifrecords::code_nref(hit->second), 0, 3);
      group_type = ifrecords::code_group_type(hit->second);
    }
  }
  const std::array<std::int64_t, 3> at = ifrecords::reference_words(group_type, count);
  ReferenceWords words{count, {}};
  for (std::size_t k = 0; k < 3; ++k) words.at[k] = static_cast<std::int32_t>(at[k]);
  return words;
}

}  // namespace iftoolkit::detail

// iftoolkit/record_references.cpp: where the records of a group carry their reference values by the
// group's standard layout (reference_layout), found among the predefined groups by name in one hash
// probe: the readers look it up on every read, some of them once per node and result case.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/record_words.hpp"
#include "runenv/fields.hpp"

namespace iftoolkit {

namespace {

/// NAME without its trailing blanks, blank-padded to 8 characters, as one 8-byte word in KEY; false for a
/// name longer than a group name.
bool name_key(std::string_view name, std::uint64_t& key) {
  const std::size_t n = runenv::trimmed_length(name);
  if (n > 8) return false;
  char eight[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n), eight);
  std::memcpy(&key, eight, 8);
  return true;
}

/// Group type GT with COUNT references: where its records carry them.
ReferenceLayout layout_of(ifrecords::I4 GT, ifrecords::I4 count) {
  const std::array<std::int64_t, 3> at = ifrecords::reference_words(GT, count);
  ReferenceLayout words{count, {}};
  for (std::size_t k = 0; k < 3; ++k) words.at[k] = static_cast<std::int32_t>(at[k]);
  return words;
}

/// The predefined groups' layouts by name key; the first slot of a name counts. Built once from the
/// never-written table: a look-up is one hash probe.
const std::unordered_map<std::uint64_t, ReferenceLayout>& predefined_layouts() {
  static const std::unordered_map<std::uint64_t, ReferenceLayout> index = [] {
    std::unordered_map<std::uint64_t, ReferenceLayout> m;
    for (const ifrecords::PredefinedGroup& g : ifrecords::PRDG73()) {
      std::uint64_t key = 0;
      if (runenv::trimmed(g.name).empty() || !name_key(g.name, key)) continue;
      m.emplace(key, layout_of(ifrecords::code_group_type(g.code), std::clamp(ifrecords::code_nref(g.code), 0, 3)));
    }
    return m;
  }();
  return index;
}

}  // namespace

ReferenceLayout reference_layout(std::string_view name) {
  // A group the library does not predefine: an ordinary group's layout, for as many references as it is
  // read by.
  static const ReferenceLayout ordinary = layout_of(0, 3);
  std::uint64_t key = 0;
  if (!name_key(name, key)) return ordinary;
  const auto& index = predefined_layouts();
  const auto hit = index.find(key);
  return hit == index.end() ? ordinary : hit->second;
}

}  // namespace iftoolkit

// tests/ifrecords/test_groups.hpp: a data group of the random models (its type code, a table sized
// beforehand or temporary) and where its reference values stand in a record.
#pragma once

#include <array>
#include <string>

#include "ifrecords/ifrecords.hpp"

namespace ifrecords_test {

struct Group {
  std::string name;
  ifrecords::I4 code;
  bool fixed;  // table sized beforehand
  int nref() const { return code % 10; }
  int type() const { return (code % 100) / 10; }
};

// Where the references stand in a record of the group (1-based words).
inline std::array<int, 3> ref_words(const Group& g) {
  if (g.type() == 3 && g.nref() == 1) return {3, 0, 0};
  if (g.type() == 5 && g.nref() == 2) return {2, 6, 0};
  return {2, 3, 4};
}

}  // namespace ifrecords_test

// tests/setup/cut_records.hpp: a record cut short where a model is written, for the tests of readers that
// must not take words past a record's end.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace setup_test {

/// The record NAME whose leading values (after its length word) are KEY, cut to end one word before word
/// LAST, the last word its reader takes (or replaced by INSTEAD); every other record passes whole.
struct CutRecord {
  std::string name;
  std::vector<float> key;
  int last = 1;
  std::vector<float> instead = {};  // when given, the record written in place of the one cut
  std::vector<float> operator()(const std::string& record, std::vector<float> words) const {
    bool cut = record == name && words.size() > key.size();
    for (std::size_t k = 0; cut && k < key.size(); ++k) cut = words[k + 1] == key[k];
    if (!cut) return words;
    if (!instead.empty()) return instead;
    EXPECT_GE(words.size(), static_cast<std::size_t>(last)) << "the whole record holds the words read";
    words.resize(static_cast<std::size_t>(last - 1));
    words[0] = float(words.size());
    return words;
  }
};

}  // namespace setup_test

// tests/ifrecords/packed_texts.hpp: text records whose packed lines hold characters that make NaN patterns as
// reals (a byte 80 to FF before 7F or FF: bytes 80 to BF a signaling NaN's), for the puts of every kind.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "dhs/dhs.hpp"

namespace ifrecords_test {

/// LINE packed into words that stand in the float record REC from word AT + 1.
inline void pack_into(std::vector<float>& rec, std::size_t at, const std::string& line) {
  std::string t = line;
  std::vector<std::int32_t> w(21, 0);
  std::int64_t nchar = static_cast<std::int64_t>(line.size()), nwords = 0;
  dhs::PKTX00(t, nchar, w, nwords, 1);
  for (std::int64_t k = 0; k < nwords; ++k) rec[at + static_cast<std::size_t>(k)] = std::bit_cast<float>(w[static_cast<std::size_t>(k)]);
}

/// A TEXT record of one line and a TDLOAD of a name and a text of 8 characters each, their characters such.
struct NanTexts {
  std::string line = "ab\xB0\x7F" "cd\xE9\xFF" + std::string(64, 'x'), name = "\xBF\xFF\x80\x7F" "abcd",
              text = "xy\x90\x7F" "efgh";
  std::vector<float> record = std::vector<float>(5 + 19, 0.0f), load = std::vector<float>(4 + 3 + 3, 0.0f);
  NanTexts() {
    record[0] = float(record.size());
    record[3] = 1;
    record[4] = 72;
    pack_into(record, 5, line);
    load[0] = float(load.size());
    load[1] = 1;
    load[2] = 108;
    load[3] = 108;
    pack_into(load, 4, name);
    pack_into(load, 7, text);
  }
};

}  // namespace ifrecords_test

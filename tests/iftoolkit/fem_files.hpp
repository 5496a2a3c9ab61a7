// tests/iftoolkit/fem_files.hpp: FEM files written by hand from the interface file layouts: formatted lines
// of an 8-character name and 1PE16.8 fields, or unformatted records framed by 4-byte little-endian byte
// counts; line-group records without their length word, counted records with it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace iftoolkit_test {

struct FemRecord {
  std::string name;
  std::vector<float> words;  // word 1 the length, as in a record array
  bool counted = false;      // group types 0 and 1 (and groups the library does not know)
};

/// A record array of the given words with its length in front.
inline FemRecord fem(const std::string& name, std::vector<float> data, bool counted = false) {
  data.insert(data.begin(), float(data.size() + 1));
  return {name, data, counted};
}

inline std::string e16(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%16.8E", double(v));
  return b;
}

/// The formatted lines of the records, closed by IEND with the given end word (0 end of file).
inline std::string formatted_fem(const std::vector<FemRecord>& records, bool with_end = true) {
  std::string out;
  for (const FemRecord& r : records) {
    const std::size_t first = r.counted ? 0 : 1;
    std::string line = r.name + std::string(8 - r.name.size(), ' ');
    int on_line = 0;
    for (std::size_t k = first; k < r.words.size(); ++k) {
      if (on_line == 4) {
        out += line + "\n";
        line = std::string(8, ' ');
        on_line = 0;
      }
      line += e16(r.words[k]);
      ++on_line;
    }
    out += line + "\n";
  }
  if (with_end) out += "IEND                0.00            0.00            0.00            0.00\n";
  return out;
}

inline void append_unformatted(std::string& out, const std::string& name, const float* v, int n) {
  std::uint32_t bytes = static_cast<std::uint32_t>(8 + 4 * n);
  std::string rec(reinterpret_cast<const char*>(&bytes), 4);
  rec += name + std::string(8 - name.size(), ' ');
  rec.append(reinterpret_cast<const char*>(v), static_cast<std::size_t>(4 * n));
  rec.append(reinterpret_cast<const char*>(&bytes), 4);
  out += rec;
}

/// The same records unformatted: line-group records as first record and continuation records of four
/// values (the last filled with zeros); only line-group records are written this way here.
inline std::string unformatted_fem(const std::vector<FemRecord>& records) {
  std::string out;
  for (const FemRecord& r : records) {
    std::vector<float> w(r.words.begin() + 1, r.words.end());
    while (w.size() % 4 != 0 || w.empty()) w.push_back(0.0f);
    for (std::size_t k = 0; k < w.size(); k += 4) append_unformatted(out, k == 0 ? r.name : "", &w[k], 4);
  }
  const float zeros[4] = {0, 0, 0, 0};
  append_unformatted(out, "IEND", zeros, 4);
  return out;
}

inline void write_text(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

}  // namespace iftoolkit_test

// bench/bench_files.hpp: what the benchmarks share of the files they check: a coordinate as a run reads it, and
// the values of every record of one name (BNDISPL, BNLOAD) of a new formatted sub-model file.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

/// A coordinate as the run holds it: written as 1PE16.8 and read into single precision.
inline double as_read(double c) {
  char b[32];
  std::snprintf(b, sizeof b, "%16.8E", c);
  return double(float(std::atof(b)));
}

/// Calls VISIT with the values of each record named WANT of the formatted file PATH (8-character name, values
/// in 16-column fields, continuation lines without a name), in file order.
template <class Visit>
void for_each_record(const char* path, const std::string& want, Visit&& visit) {
  std::ifstream f(path);
  std::string line, name;
  std::vector<double> w;
  auto finish = [&] {
    if (name == want) visit(static_cast<const std::vector<double>&>(w));
  };
  while (std::getline(f, line)) {
    const std::string head = line.substr(0, std::min<std::size_t>(8, line.size()));
    if (head.find_first_not_of(' ') != std::string::npos) {
      finish();
      name = head.substr(0, head.find(' '));
      w.clear();
    }
    if (name != want) continue;
    for (std::size_t p = 8; p + 16 <= line.size(); p += 16) w.push_back(std::atof(line.substr(p, 16).c_str()));
  }
  finish();
}

/// for_each_record of the BNDISPL records.
template <class Visit>
void for_each_bndispl(const char* path, Visit&& visit) {
  for_each_record(path, "BNDISPL", visit);
}

}  // namespace bench

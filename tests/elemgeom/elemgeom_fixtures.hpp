// Fixtures of the element geometry tests: capturing what the library prints on unit 6, and small
// element shapes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "platform/recio.hpp"

namespace elemgeom_test {

/// Runs FN with unit 6 connected to a fresh file and returns the lines written on it.
inline std::vector<std::string> printed(const std::function<void()>& fn) {
  keldar_test::TempDir dir;
  namespace io = platform::recio;
  io::OpenSpec spec;
  spec.file = "unit6.lst";
  spec.status = io::Status::Replace;
  if (io::open(6, spec) != 0) return {"<unit 6 not opened>"};
  fn();
  io::close(6);
  return keldar_test::read_lines(dir.path() + "/unit6.lst");
}

/// The lines of a block written with empty lines in front: N empty lines, then TEXT.
inline std::vector<std::string> after_blanks(int n, const std::string& text) {
  std::vector<std::string> v(static_cast<std::size_t>(n), "");
  v.push_back(text);
  return v;
}

inline void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

}  // namespace elemgeom_test

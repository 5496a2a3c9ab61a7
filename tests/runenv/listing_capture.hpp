// tests/runenv/listing_capture.hpp: connects a unit to a fresh file in the test's folder and hands back
// the records written on it.
#pragma once

#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "platform/recio.hpp"

namespace keldar_test {

/// While alive, UNIT writes into the file NAME of the working folder; lines() closes it and reads it.
class UnitCapture {
 public:
  explicit UnitCapture(int unit, std::string name = "capture.txt") : unit_(unit), name_(std::move(name)) {
    platform::recio::OpenSpec s;
    s.file = name_;
    s.status = platform::recio::Status::Replace;
    status_ = platform::recio::open(unit_, s);
  }
  int open_status() const { return status_; }
  std::vector<std::string> lines() {
    platform::recio::close(unit_);
    return read_lines(name_);
  }
 private:
  int unit_;
  std::string name_;
  int status_;
};

}  // namespace keldar_test

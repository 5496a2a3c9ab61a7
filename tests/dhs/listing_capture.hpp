// tests/dhs/listing_capture.hpp: a fresh working folder whose file "listing-N.txt" holds what is written
// on unit 6 (the print unit and the print-line writer's unit) until lines() is asked.
#pragma once

#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "platform/recio.hpp"

namespace dhs_test {

class Listing {
 public:
  Listing() { connect(); }
  ~Listing() { platform::recio::close(6); }
  /// The lines written since the last call; later lines go to a new file.
  std::vector<std::string> lines() {
    platform::recio::close(6);
    std::vector<std::string> l = keldar_test::read_lines(name());
    ++n_;
    connect();
    return l;
  }
  const std::string& path() const { return dir_.path(); }
  /// Connects UNIT to a new formatted file NAME in the folder; returns its path ("" when refused).
  std::string connect_unit(int unit, const std::string& name) const {
    platform::recio::OpenSpec spec;
    spec.file = dir_.path() + "/" + name;
    spec.status = platform::recio::Status::New;
    return platform::recio::open(unit, spec) == 0 ? spec.file : "";
  }

 private:
  std::string name() const { return "listing-" + std::to_string(n_) + ".txt"; }
  void connect() {
    platform::recio::OpenSpec spec;
    spec.file = dir_.path() + "/" + name();
    spec.status = platform::recio::Status::New;
    platform::recio::open(6, spec);
  }
  keldar_test::TempDir dir_;
  int n_ = 0;
};

}  // namespace dhs_test

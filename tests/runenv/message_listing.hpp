// tests/runenv/message_listing.hpp: a listing file on the print unit for the message-module tests.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "platform/recio.hpp"
#include "runenv/files.hpp"
#include "runenv/message.hpp"

namespace keldar_test {

/// A fresh folder with LISTING.MLG open on unit 6 and the message module started on it with the
/// values the application uses (NSTARS 5, MSTARU 2).
class MessageListing {
 public:
  MessageListing() {
    std::int32_t ios = -7;
    runenv::OPENPR(6, "", "LISTING", ".MLG", "NEW", ios);
    if (ios != 0) throw std::runtime_error("listing not opened");
    std::int32_t nstars = 5, mstaru = 2;
    runenv::MESSAG(6, nstars, mstaru);
  }
  /// The listing's lines written since the last call.
  std::vector<std::string> take() {
    platform::recio::flush(6);
    std::vector<std::string> all = read_lines(dir_.path() + "/LISTING.MLG");
    std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen_), all.end());
    seen_ = all.size();
    return fresh;
  }
  const std::string& path() const { return dir_.path(); }
 private:
  TempDir dir_;
  std::size_t seen_ = 0;
};

}  // namespace keldar_test

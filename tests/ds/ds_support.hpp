// tests/ds/ds_support.hpp: a listing with the message module on it, the application's DS start, and small
// data areas laid into the page cache the way the record layer lays them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "ds/ds.hpp"
#include "platform/recio.hpp"
#include "runenv/files.hpp"
#include "runenv/message.hpp"

namespace ds_test {

/// A fresh folder with LISTING.MLG open on unit 6 and the message module started on it.
class Listing {
 public:
  Listing() {
    std::int32_t ios = -7;
    runenv::OPENPR(6, "", "LISTING", ".MLG", "NEW", ios);
    if (ios != 0) throw std::runtime_error("listing not opened");
    std::int32_t nstars = 5, mstaru = 2;
    runenv::MESSAG(6, nstars, mstaru);
  }
  std::vector<std::string> take() {
    platform::recio::flush(6);
    std::vector<std::string> all = keldar_test::read_lines(dir_.path() + "/LISTING.MLG");
    std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen_), all.end());
    seen_ = all.size();
    return fresh;
  }
  const std::string& path() const { return dir_.path(); }

 private:
  keldar_test::TempDir dir_;
  std::size_t seen_ = 0;
};

/// The file's 32-bit words.
inline std::vector<std::int32_t> file_words(const std::string& name) {
  const std::string s = keldar_test::read_file(name);
  std::vector<std::int32_t> v(s.size() / 4);
  std::memcpy(v.data(), s.data(), v.size() * 4);
  return v;
}

/// A data area of one page at virtual page VP of the current directory, as the record layer makes it:
/// a page taken for the directory, a record on its file, the maps, and the area's head and size words.
/// Returns the area's address.
inline std::int32_t make_area(std::int32_t vp, std::int32_t fill) {
  using namespace ds;
  const std::int32_t d = IA(CCDIR);
  std::int32_t start = 0, ierr = 0;
  DSIPAL(1, 1, d, -1, vp, start, ierr);
  EXPECT_EQ(ierr, 0);
  std::int32_t unit = 0, id = 0;
  DSICDR(unit, id);
  std::int32_t rec = 0;
  DSIFAL(unit, 1, 1, rec, ierr);
  EXPECT_EQ(ierr, 0);
  IA(IA(OFDBA) + vp) = rec;
  IA(IA(OFCMA) + vp) = start;
  const std::int32_t address = 8 * (4096 * vp) + 1;
  IA(start) = address;
  IA(start + 1) = IA(start + 2) = -1;
  IA(start + 3) = 1;
  IA(start + 4) = 4096;
  for (std::int32_t k = 5; k < 4095; ++k) IA(start + k) = fill;
  IA(start + 4095) = address;
  return address;
}

}  // namespace ds_test

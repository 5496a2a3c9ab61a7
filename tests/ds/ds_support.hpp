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

/// Directory 1 of a saved DATABASE file read back by the file's layout alone, not through the page cache:
/// its stored description, its disc address map, the words of its areas and its key indexes.
class SavedDirectory {
 public:
  explicit SavedDirectory(const std::string& file) : w_(file_words(file)) {
    desc_ = static_cast<std::size_t>(w_.at(28) - 1) * 4096;  // slot 1: DBDIR, SZDDT
    szddt_ = w_.at(29);
    mxtab_ = description(0);
    mxfld_ = description(1);
  }
  /// Word k (0-based) of the stored description.
  std::int32_t description(std::int64_t k) const { return w_.at(desc_ + static_cast<std::size_t>(k)); }
  /// Word K (1-based) of field f's FIELDS TABLE entry, of table t's RECORD ACCESS TABLE entry.
  std::int32_t field(std::int32_t f, std::int32_t k) const { return description(30 + 29 * mxtab_ + 31 * (f - 1) + k - 1); }
  std::int32_t access(std::int32_t t, std::int32_t k) const {
    return description(30 + 29 * mxtab_ + 31 * mxfld_ + 10 * (t - 1) + k - 1);
  }
  /// Word i (0-based) of the area at ADDRESS, found through the disc address map.
  std::int32_t word(std::int32_t address, std::int32_t i) const {
    const std::int64_t v = address / 8 + i;
    const std::int32_t rec = description(szddt_ + v / 4096);
    return w_.at(static_cast<std::size_t>(rec - 1) * 4096 + static_cast<std::size_t>(v % 4096));
  }
  /// The first N entries of key field f's index ('$' order when DOLLAR) in position order, read from its
  /// blocks down from the root (entry i of a block is its word 5 + i).
  std::vector<std::int32_t> index(std::int32_t f, bool dollar, std::int32_t n) const {
    const std::int32_t kt = field(f, 8), lblck = field(f, 9);
    std::vector<std::int32_t> out;
    collect(access(kt, dollar ? 10 : 9), access(kt, 8), lblck, out);
    if (static_cast<std::int32_t>(out.size()) > n) out.resize(static_cast<std::size_t>(n));
    return out;
  }

 private:
  void collect(std::int32_t block, std::int32_t level, std::int32_t lblck, std::vector<std::int32_t>& out) const {
    if (block <= 0) return;
    for (std::int32_t i = 1; i <= lblck; ++i) {
      const std::int32_t e = word(block, 4 + i);
      if (level <= 1) out.push_back(e);
      else collect(e, level - 1, lblck, out);
    }
  }
  std::vector<std::int32_t> w_;
  std::size_t desc_ = 0;
  std::int32_t szddt_ = 0, mxtab_ = 0, mxfld_ = 0;
};

}  // namespace ds_test

// tests/dhs/pool_setup.hpp: lays the data handling system out as its start does: MD-files opened NEW
// with their packets filled, the master file and CD-file with NCDA arrays, then the buffer pool.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "dhs/dhs.hpp"

namespace dhs_test {

struct PoolSetup {
  std::int64_t lengt = 1000000, nwr = 1024, ncda = 0, dirtra = 16000;
  std::vector<std::int64_t> block_sizes = {};  // one MD-file each (positive: pooled, negative: direct)
  std::array<std::int64_t, 2> cd_units = {10, 21};  // the master file's and the CD-file's units
};

inline std::int64_t& area_word(std::int64_t w) { return dhs::dhscom().AREA.word(w); }
/// Word K of MD-file I's packet.
inline std::int64_t& packet(std::int64_t i, int k) { return area_word(19 * (i - 1) + k); }

/// Opens MD-file I (file md<I>.dat, unit 11 + I) NEW with block size BS (1: the buffer size) and fills
/// its packet.
inline void open_md_file(std::int64_t i, std::int64_t bs) {
  if (bs == 1) bs = dhs::dhscom().AREA.NWR;
  std::int64_t mx = 0, istat = 1;
  const std::int64_t indu = 19 * (i - 1) + 1;
  ASSERT_EQ(dhs::ICAT00(indu, bs < 0 ? -bs : bs, mx, 11 + i, "md" + std::to_string(i) + ".dat", istat, 2), 0);
  packet(i, 11) = -1;
  packet(i, 13) = 2001;
  packet(i, 14) = bs;
  packet(i, 15) = mx;
  packet(i, 16) = indu;
  packet(i, 17) = packet(i, 18) = 19 * i;
  packet(i, 19) = 0;
}

inline void start(const PoolSetup& s) {
  dhs::DHSCOM& d = dhs::dhscom();
  d.IPSWCD = d.IPSWMD = d.IPSWAL = d.IPSWSA = -1;
  d.IERR = 0;
  d.AREA.LENGT = s.lengt;
  d.AREA.NWR = s.nwr;
  d.DIRTRA = s.dirtra;
  const std::int64_t nmdf = static_cast<std::int64_t>(s.block_sizes.size());
  d.NMDF = d.AREA.NMDF = nmdf;
  d.NCDA = s.ncda;
  d.AREA.NEXT = nmdf > 0 ? 19 * nmdf + 1 : 0;
  for (std::int64_t i = 1; i <= nmdf; ++i) open_md_file(i, s.block_sizes[static_cast<std::size_t>(i - 1)]);
  if (s.ncda > 0) {
    std::int64_t ncda = s.ncda;
    dhs::CDOP00(ncda, s.nwr, s.cd_units);
    ASSERT_EQ(d.IERR, 0);
  } else if (d.AREA.NEXT == 0) {
    d.AREA.NEXT = 1;
  }
  dhs::BUOP01();
  ASSERT_EQ(d.IERR, 0);
}

/// The words of a closed file's bytes.
inline std::vector<std::int64_t> file_words(const std::string& name) {
  const std::string s = keldar_test::read_file(name);
  std::vector<std::int64_t> v(s.size() / 8);
  if (!v.empty()) std::memcpy(v.data(), s.data(), v.size() * 8);  // an empty file has no words to copy
  return v;
}

}  // namespace dhs_test

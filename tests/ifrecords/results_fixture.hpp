// tests/ifrecords/results_fixture.hpp: the set-up the record library's tests share: the data handling
// system started as the toolkit starts it (alone, or with MD-file 3 opened NEW), the toolkit's MD-file
// list, a clean directory and results-file table, and a direct-access results file opened NEW as the
// current input and output.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dhs/dhs.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "iftoolkit/toolkit.hpp"

namespace ifrecords_test {

struct Start {
  int md_files = 3;             // MD-file slots: 3 (unit 7 for MD-file 3) or 4 (unit 8 for MD-file 4)
  std::int64_t area = 0;        // buffer area in words; 0 keeps the default
  bool scratch_arrays = false;  // lay out the toolkit's free scratch arrays 11 to 30
};

/// The data handling system with 30 CD-arrays on units 10 and 21 and S.md_files MD-file slots, the first
/// two on units 12 and 13; messages off.
inline void start_dhs(const Start& s = {}) {
  dhs::DHSCOM& d = dhs::dhscom();
  d.IPSWCD = d.IPSWMD = d.IPSWAL = d.IPSWSA = -1;
  if (s.area > 0) d.AREA.LENGT = s.area;  // a small buffer area: blocks are written back and read again
  std::int64_t nsf = 0, nwr = 0;
  const std::vector<std::int64_t> mnws(static_cast<std::size_t>(s.md_files), 1);
  std::vector<std::int64_t> mmdfu(static_cast<std::size_t>(s.md_files), 0);
  mmdfu[0] = 12;
  mmdfu[1] = 13;
  const std::int64_t mcdfu[] = {10, 21};
  dhs::OPEN00(30, s.md_files, nsf, nwr, {}, mnws, mcdfu, mmdfu, {});
  ASSERT_EQ(d.IERR, 0);
}

/// start_dhs, then MD-file 3 opened NEW on unit 7 as PATH, in blocks of NWS words: the file alone, for the
/// tests that set up the directory and the results-file table themselves.
inline void start_md_file(const std::string& path, std::int64_t nws = 64) {
  start_dhs();
  if (::testing::Test::HasFatalFailure()) return;
  std::int64_t n = nws;
  std::string name = path, status = "NEW     ";
  dhs::MAOP02(3, n, 7, name, status);
  ASSERT_EQ(dhs::dhscom().IERR, 0);
}

/// start_dhs, the toolkit's MD-file list (MD-file 3 on unit 7, 4 on unit 8) and a clean directory,
/// results-file table and held table.
inline void start_records(const Start& s = {}) {
  start_dhs(s);
  iftoolkit::md_files().count = s.md_files;
  if (s.md_files == 4) iftoolkit::md_files().unit = {12, 13, 7, 8};
  else iftoolkit::md_files().unit = {12, 13, 7};
  if (s.scratch_arrays)
    for (int n = 11; n <= 30; ++n) {  // the scratch arrays the toolkit's start lays out
      auto& e = iftoolkit::scratch_arrays().entries[static_cast<std::size_t>(n - 1)];
      e.status = 0;
      e.owner = "<NONE>";
      e.name = "FREE" + std::string(46, ' ');
    }
  ifrecords::rdir73() = ifrecords::RDIR73{};
  ifrecords::rfil73() = ifrecords::RFIL73{};
  ifrecords::detail::held_table() = {};  // its limits too
}

/// start_records (with S), then DIR/NAME.vin opened NEW on MD-file 3, the current output and (with INPUT) input.
inline void start_vin(const std::string& dir, const std::string& name, bool input = true, const Start& s = {}) {
  start_records(s);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  std::string status = "NEW     ";
  ifrecords::OPEN73(3, dir + "/", name, ".vin", status);
  ASSERT_EQ(ifrecords::rfil73().output_unit(), 3);
  if (!input) return;
  ifrecords::I4 in = 3, out = 3, ierr = 0;  // read back what is written
  ifrecords::SRES73(in, "TREMAL", out, "TREMAL", 0, ierr);
  ASSERT_EQ(ierr, 0);
}

/// Puts REC (word 1 its length) into group NAME on the current output; the put must not fail.
inline void put_record(const std::string& name, const std::vector<float>& rec) {
  ifrecords::I4 ierr = 0, maxw = static_cast<ifrecords::I4>(rec.size());
  ifrecords::PRES73(name, maxw, rec, maxw, ierr);
  ASSERT_GE(ierr, 0) << name;
}

/// The directory entry (IND) of group NAME on the current output; 0 when it has none.
inline std::int64_t output_entry(const std::string& name) {
  std::int64_t ind = 0;
  std::int32_t nref = 0, gt = 0, s = 0;
  ifrecords::FGRO73(name, ind, nref, gt, s);
  return ind;
}

/// The first entry of group NAME's pointer table on MD-file 3 (a group of the current input whose table lies
/// on the file): the record position it holds, read from the file as the library reads a table (the table
/// the puts hold goes to the file first).
inline std::int64_t first_table_entry(const std::string& name) {
  std::int64_t ind = 0;
  std::int32_t nref = 0, gt = 0, s = 0;
  ifrecords::FGRI73(name, ind, nref, gt, s);
  std::array<std::int64_t, 1> entry{};
  ifrecords::read_table_entries(ind, ifrecords::rdir73().at(ind, ifrecords::IPTAB) + 1, entry);
  return entry[0];
}

/// The results file DIR/NAME.vin, closed before, opened again as an old file on MD-file 3 (a results file) and
/// its result set 1 selected.
inline void open_again(const std::string& dir, const std::string& name) {
  std::string status = "OLD     ";
  ifrecords::OPEN73(3, dir + "/", name, ".vin", status);
  ASSERT_EQ(status.substr(0, 7), "RESULTS");
  std::int32_t ref = 1, ierr = 99;
  ifrecords::CSEL73(ref, ierr);
  ASSERT_EQ(ierr, 0);
}

}  // namespace ifrecords_test

// tests/ifrecords/damaged_input.hpp: what the damaged-input tests share: formatted lines and unformatted
// records written as a file holds them, a unit opened on such a file, and the copy of an interface file into
// a results file with what it notes of the record it stopped on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "ifrecords/results_fixture.hpp"
#include "platform/recio.hpp"

namespace damaged_input_test {

using namespace ifrecords;
using F = std::vector<float>;

inline void start_dhs() { ifrecords_test::start_records(); }

inline void open_unit(const std::string& path, int unit, bool unformatted, bool replace) {
  platform::recio::OpenSpec spec;
  spec.file = path;
  spec.status = replace ? platform::recio::Status::Replace : platform::recio::Status::Old;
  if (unformatted) spec.form = platform::recio::Form::Unformatted;
  ASSERT_EQ(platform::recio::open(unit, spec), 0);
}

// A formatted line: the name, then each field right-aligned in 16 columns.
inline std::string line(const std::string& name, const std::vector<std::string>& fields) {
  std::string l = name;
  l.resize(8, ' ');
  for (const std::string& f : fields) l += std::string(16 - f.size(), ' ') + f;
  return l + "\n";
}

// A formatted line in the E24.16 form: the name, then each field right-aligned in 24 columns.
inline std::string line24(const std::string& name, const std::vector<std::string>& fields) {
  std::string l = name;
  l.resize(8, ' ');
  for (const std::string& f : fields) l += std::string(24 - f.size(), ' ') + f;
  return l + "\n";
}

// Unformatted records: name and values as 4-byte reals.
inline std::vector<std::byte> record(const std::string& name, const std::vector<float>& v) {
  std::vector<std::byte> b(name.size() + 4 * v.size());
  std::memcpy(b.data(), name.data(), name.size());
  if (!v.empty()) std::memcpy(b.data() + name.size(), v.data(), 4 * v.size());
  return b;
}

// A case of the copy that stops where a line contradicts the layout (expect_noted checks it).
struct LayoutCase {
  const char* id;
  std::string text;                 // formatted lines, or unformatted records one per line in RECORDS
  DamagedInput::Fault fault;        // kNone: the copy ends with the end mark
  std::string name;                 // the record noted
  I8 first, at;                     // its line and the line found wrong (at 0: not compared)
  std::string next;                 // the name of the line taken in
  std::string message;              // the library's line that tells the fault
};

// Copies the interface file PATH (formatted, or UNFORMATTED) into a new results file copy.vin with MRES73, as
// vif2vin does; returns the copy's status. not_copied() holds what the copy noted.
inline I4 copy_into_results(dhs_test::Listing& listing, const std::string& path, bool unformatted) {
  ifrecords_test::start_records({.scratch_arrays = true});
  std::string status = "NEW     ";
  OPEN73(3, listing.path() + "/", "copy", ".vin", status);
  open_unit(path, 32, unformatted, false);
  I4 in = 32, out = 3, ierr = 0;
  SRES73(in, unformatted ? "UNFORMATTED" : "FORMATTED", out, "TREMAL", 0, ierr);
  not_copied() = {};
  MRES73(0, ierr);
  platform::recio::close(32);
  I4 closed = 0;
  CLOS73(0, closed);
  return ierr;
}

// What the copy of case C noted: the status IERR, the record, its line, the line found wrong and the line of
// the library's LISTING that tells it.
inline void expect_noted(const LayoutCase& c, I4 ierr, const std::vector<std::string>& listing, bool formatted) {
  const DamagedInput& d = not_copied().damaged;
  EXPECT_EQ(d.fault, c.fault);
  if (c.fault == DamagedInput::kNone) {
    EXPECT_EQ(ierr, kEndOfFile);
    return;
  }
  EXPECT_EQ(ierr, c.fault == DamagedInput::kReferenceBelowOne ? -kReferenceNotPositive
                  : c.fault == DamagedInput::kNoEndMark        ? -kEndOfFile
                  : formatted                                  ? -kFormattedRead
                                                               : -kUnformattedRead);
  EXPECT_EQ(d.status(), ierr);
  EXPECT_EQ(d.formatted, formatted);
  EXPECT_EQ(d.name, c.name);
  EXPECT_EQ(d.first, c.first);
  if (c.at > 0) {
    EXPECT_EQ(d.at, c.at);
  }
  EXPECT_EQ(d.next, c.next);
  EXPECT_TRUE(d.file.ends_with(formatted ? "/in.vif" : "/in.viu")) << d.file;
  EXPECT_NE(std::find(listing.begin(), listing.end(), c.message), listing.end()) << c.message;
}

// The copy of the formatted file of case C's text, checked as expect_noted checks it.
inline void expect_copy_of_lines(const LayoutCase& c) {
  SCOPED_TRACE(c.id);
  dhs_test::Listing listing;
  const std::string path = listing.path() + "/in.vif";
  keldar_test::write_file(path, c.text);
  const I4 ierr = copy_into_results(listing, path, false);
  expect_noted(c, ierr, listing.lines(), true);
}

// The unformatted file of RECORDS copied: the copy's status, LISTING's lines in LINES.
inline I4 copy_of_records(const std::vector<std::vector<std::byte>>& records, std::vector<std::string>& lines) {
  dhs_test::Listing listing;
  const std::string path = listing.path() + "/in.viu";
  open_unit(path, 33, true, true);
  for (const auto& r : records) EXPECT_EQ(platform::recio::write_record(33, r), 0);
  platform::recio::close(33);
  const I4 ierr = copy_into_results(listing, path, true);
  lines = listing.lines();
  return ierr;
}

}  // namespace damaged_input_test

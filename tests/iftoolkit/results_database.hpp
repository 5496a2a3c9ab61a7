// tests/iftoolkit/results_database.hpp: a results database on MD-file 3 in a fresh folder, with the
// message module writing LISTING.MLG there; the file is the record library's current input and output.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "dhs/dhs.hpp"
#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/toolkit.hpp"
#include "runenv/message_listing.hpp"

namespace iftoolkit_test {

using I4 = std::int32_t;
using F = std::vector<float>;

class ResultsDatabase {
 public:
  ResultsDatabase() {
    dhs::DHSCOM& d = dhs::dhscom();
    d.IPSWCD = d.IPSWMD = d.IPSWAL = d.IPSWSA = -1;
    std::int64_t nsf = 0, nwr = 0;
    const std::int64_t mnws[] = {1, 1, 1}, mmdfu[] = {12, 13, 0}, mcdfu[] = {10, 21};
    dhs::OPEN00(30, 3, nsf, nwr, {}, mnws, mcdfu, mmdfu, {});
    iftoolkit::md_files().count = 3;
    iftoolkit::md_files().unit = {12, 13, 7};
    ifrecords::rdir73() = ifrecords::RDIR73{};
    ifrecords::rfil73() = ifrecords::RFIL73{};
    auto& table = iftoolkit::scratch_arrays();
    for (int n = 11; n <= 30; ++n) {
      auto& e = table.entries[static_cast<std::size_t>(n - 1)];
      e.status = 0;
      e.owner = "<NONE>";
      e.name = "FREE" + std::string(46, ' ');
    }
    std::string status = "NEW     ";
    ifrecords::OPEN73(3, listing.path() + "/", "model", ".vin", status);
    EXPECT_NE(status.substr(0, 5), "ERROR");
    I4 in = 3, out = 0, ierr = 0;
    ifrecords::SRES73(in, "TREMAL", out, "DEFAULT", 0, ierr);
  }
  ~ResultsDatabase() {
    I4 ierr = 0;
    ifrecords::CLOS73(0, ierr);
  }

  /// Puts one record on the current output.
  static void put(const std::string& name, const F& rec) {
    I4 ierr = 0, maxw = static_cast<I4>(rec.size());
    ifrecords::PRES73(name, maxw, rec, maxw, ierr);
    ASSERT_GE(ierr, 0) << name;
  }
  /// Closes the records put since the last close as result set REF and releases them.
  static void close_set(I4 ref) {
    I4 ierr = 0;
    ifrecords::PSEL73(ref, ierr);
    ASSERT_GE(ierr, 0);
    ifrecords::RSEL73(ierr);
  }
  static I4 select(I4 ref) {
    I4 ierr = 0;
    ifrecords::CSEL73(ref, ierr);
    return ierr;
  }
  /// The one-reference record NAME(REF), empty when it cannot be read.
  static F get(const std::string& name, I4 ref) {
    F rec(1000);
    const std::array<I4, 3> iref{ref, 0, 0};
    I4 nwr = 0, ierr = 0;
    ifrecords::GRES73(name, nwr, iref, 1, rec, 1000, ierr);
    if (ierr != 0) return {};
    rec.resize(static_cast<std::size_t>(nwr));
    return rec;
  }

  keldar_test::MessageListing listing;
};

}  // namespace iftoolkit_test

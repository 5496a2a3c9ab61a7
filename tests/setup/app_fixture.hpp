// tests/setup/app_fixture.hpp: the application started in a fresh folder (listing, toolkit, work database
// with its tables, run parameters at their defaults), and readers of the tables it fills.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ds/ds.hpp"
#include "ifrecords/ifrecords.hpp"
#include "runenv/fields.hpp"
#include "runenv/message_listing.hpp"
#include "setup/start_up.hpp"
#include "setup/run_parameters.hpp"
#include "setup/steps.hpp"

namespace setup_test {

using I4 = std::int32_t;

class AppRun {
 public:
  AppRun() {
    I4 ds = 0, dir = 0, glob = 0, sub = 0, fem = 0, inp = 0, ierr = 0;
    setup::KDINIT(ds, dir, glob, sub, fem, inp, ierr);
    EXPECT_EQ(ierr, 0);
    setup::kdparm() = setup::KDPARM{};
    runenv::assign_field(setup::kdparm().MATCH_MODE, "ELEMENT");
    runenv::assign_field(setup::kdparm().SCOPE_MODE, "ALL");
    listing.take();
  }
  std::vector<std::string> lines() { return listing.take(); }
  bool says(const std::string& text) {
    for (const std::string& l : listing.take())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  keldar_test::MessageListing listing;
};

inline I4 field(const char* name, I4& table) {
  I4 f = 0, kind = 0, s = 0;
  ds::DEGID(name, table, f, kind, s);
  EXPECT_EQ(s, 0) << name;
  return f;
}

template <std::size_t N>
std::array<I4, N> ints(I4 table, I4 rec, I4 f) {
  std::array<I4, N> v{};
  I4 n = static_cast<I4>(N);
  ds::DSXIA1(ds::JGET, table, rec, f, v, static_cast<I4>(N), n);
  return v;
}

template <std::size_t N>
std::array<float, N> reals(I4 table, I4 rec, I4 f) {
  std::array<float, N> v{};
  I4 n = static_cast<I4>(N);
  ds::DSXRA1(ds::JGET, table, rec, f, v, static_cast<I4>(N), n);
  return v;
}

/// The records of TABLE in creation order.
inline std::vector<I4> records(const char* table_name) {
  I4 table = 0, f = 0, kind = 0, s = 0;
  ds::DEGID(table_name, table, f, kind, s);
  std::vector<I4> out;
  for (I4 rec = -1;;) {
    ds::DSADAD(table, 11, rec);
    if (rec == -1) return out;
    out.push_back(rec);
  }
}

/// Writes the record NAME of the words REC (word 1 its length) into the result set being written.
inline void put(const char* name, const std::vector<float>& rec) {
  I4 ierr = 0, maxw = static_cast<I4>(rec.size());
  ifrecords::PRES73(name, maxw, rec, maxw, ierr);
  ASSERT_GE(ierr, 0) << name;
}

}  // namespace setup_test

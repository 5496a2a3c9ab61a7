// The first-level superelements the FORCES steps walk: every one the analysed results' hierarchy holds.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app_fixture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "setup/forces_parts.hpp"

namespace {

using setup_test::AppRun;
using setup_test::I4;
using setup_test::put;
using F = std::vector<float>;

// A top over 6 groups of level 2 holding 5001 first-level superelements, the HIERARCH records alone: the
// list of the FORCES steps holds all of them, where it once stopped at 5000 and the loads of the instances
// beyond went unwritten.
TEST(ForcesFirstLevel, EverySuperelementOfLevelOneIsListed) {
  AppRun app;
  constexpr int kFirsts = 5001, kGroups = 6, kFirst = 2 + kGroups;
  std::string word = "NEW     ";
  ifrecords::OPEN73(1, "", "R1", ".VIN", word);
  ASSERT_NE(word.substr(0, 5), "ERROR");
  put("IDENT", F{5, 3, 3, 0, 0});
  // The hierarchy's records are read by their superelement: a table of one reference.
  const std::array<I4, 3> dims{kFirst + kFirsts, 0, 0};
  I4 status = 0;
  ifrecords::PTAB73("HIERARCH", dims, 1, status);
  ASSERT_EQ(status, 0);
  F top{0, 1, 3, 1, 3, 1, 1, kGroups};
  for (int g = 0; g < kGroups; ++g) top.push_back(float(2 + g));
  top[0] = float(top.size());
  put("HIERARCH", top);
  for (int g = 0; g < kGroups; ++g) {
    const int from = g * kFirsts / kGroups, to = (g + 1) * kFirsts / kGroups;
    F group{0, float(2 + g), 2, float(g + 1), 2, float(2 + g), 1, float(to - from)};
    for (int k = from; k < to; ++k) group.push_back(float(kFirst + k));
    group[0] = float(group.size());
    put("HIERARCH", group);
    for (int k = from; k < to; ++k) put("HIERARCH", F{8, float(kFirst + k), 1, float(k + 1), 1, float(kFirst + k), float(2 + g), 0});
  }
  I4 ierr = 0;
  ifrecords::PSEL73(1, ierr);
  ASSERT_GE(ierr, 0);
  ifrecords::RSEL73(ierr);
  ifrecords::CLOS73(0, ierr);
  // Opened again as the task's input.
  word = "OLD     ";
  ifrecords::OPEN73(1, "", "R1", ".VIN", word);
  ASSERT_EQ(word.substr(0, 7), "RESULTS");
  I4 in = 1, out = 1;
  ifrecords::SRES73(in, "TREMAL", out, "TREMAL", 0, ierr);
  ASSERT_EQ(ierr, 0);
  ASSERT_EQ(setup::forces::first_level("FIRST-LEVEL"), kFirsts);
  EXPECT_EQ(setup::kdsupl()[0], kFirst);
  EXPECT_EQ(setup::kdsupl()[kFirsts - 1], kFirst + kFirsts - 1);
  ifrecords::CLOS73(0, ierr);
}

}  // namespace

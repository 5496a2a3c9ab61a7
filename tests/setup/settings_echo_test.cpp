// The settings echo: the default settings line for line, the memory estimate and its warning, the binary
// search and bounding-box combinations, node matching, and the scope pairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "runenv/fields.hpp"
#include "runenv/message_listing.hpp"
#include "setup/run_parameters.hpp"

namespace {

using V = std::vector<std::string>;

// Gives the three parts of a file-name set in the order local, global, third place, each brought
// to the 512 characters that the echo is handed for its names.
setup::FileNames field(const char* a, const char* b, const char* c) {
  setup::FileNames f;
  const char* v[] = {a, b, c};
  for (int k = 0; k < 3; ++k) f[static_cast<std::size_t>(k)] = runenv::fit(v[k], 512);
  return f;
}

// The echo reads its switches from the shared kdparm(), so a test sets those before calling this.
// The prefix "/g/" stands in the second place only, which is why the global file shows as
// /g/R1.VIN and the local one as plain T1.FEM.
V echo(keldar_test::MessageListing& listing, float tol = 0.001f) {
  // Drops what the listing already holds, so that the result has the lines of this one call.
  listing.take();
  setup::KDPRUI(tol, field("", "/g/", ""), field("T1", "R1", ""), field(".FEM", ".VIN", ""));
  V out;
  // The first seven characters of a listing line are its margin. A line of seven or fewer becomes
  // an empty string, which is how the blank line after the limits can be compared.
  for (const std::string& l : listing.take()) out.push_back(l.size() > 7 ? l.substr(7) : "");
  return out;
}

// Compares whole lines, so a changed number, a shifted column or a trailing blank counts as
// absent.
bool has(const V& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

TEST(SettingsEcho, DefaultsLineForLine) {
  keldar_test::MessageListing listing;
  // kdparm() outlives a test, so each test starts from a fresh KDPARM. Its initial values supply
  // the 5 subdivisions and 2000 cells expected below.
  setup::kdparm() = setup::KDPARM{};
  runenv::assign_field(setup::kdparm().MATCH_MODE, "ELEMENT");
  runenv::assign_field(setup::kdparm().SCOPE_MODE, "ALL");
  const V want = {
      "Max number of combinations in a combined resultcase.....:   1000",
      "Max number of layers in layered elements in global model:    100",
      "Max number of superelem. in the GLOBAL SUPERLEMENT SCOPE:   1000",
      "",
      "- Task 'Boundary Displacements' chosen",
      "- Global Top Superelement: /g/R1.VIN",
      "- GLOBAL SUPERELEMENT SCOPE -   ALL    :",
      "- Local Top Superelement.: T1.FEM",
      "- Matching nodes to ELEMENT",
      "    Search in Element Classes:",
      "                               BEAM",
      "                               SHELL",
      "                               SOLID",
      "- Mixing of 3 and 6 DOFs is OFF",
      "- All the DOFs in the 'coupling' nodes must be prescribed/'driven'",
      "- Coordinate matching tolerance            : 1.00000E-03",
      "    This coordinate tolerance is normalised before checking",
      "    normalised local element coordinate tolerance => much smaller",
      "    tolerance in element thickness direction than in surface",
      "    direction.",
      "- Search optimisation by Bound. Box in Global Model is ON",
      "- Binary Search in Global Model is ON",
      "    Number of Binary subdivisions used     :       5",
      "    Max Number of Cells in each subdivision:    2000",
      "    => Binary Search arrays in Core of     :     500 MB",
      "- Continue Searching after match outside element has been specified",
  };
  // Comparing the whole vector also fails on an extra line or a changed order, so it shows that
  // 500 MB gives no warning.
  EXPECT_EQ(echo(listing), want);
}

TEST(SettingsEcho, MemoryEstimateAndWarning) {
  // The expected values fit 8 bytes for each of 8^n times the cell count, in units of 2^20 bytes:
  // 8^6 * 2000 * 8 / 2^20 = 4000. One more subdivision therefore costs eight times the memory.
  EXPECT_EQ(setup::bin_memory_mb(6, 2000), 4000);
  EXPECT_EQ(setup::bin_memory_mb(5, 3000), 750);
  EXPECT_EQ(setup::bin_memory_mb(0, 2000), 0);
  EXPECT_EQ(setup::bin_memory_mb(20, 1), std::int64_t{1} << 43);
  EXPECT_EQ(setup::bin_memory_mb(31, 1), INT64_MAX);
  EXPECT_EQ(setup::bin_memory_mb(31, 2000000000), INT64_MAX);  // beyond any count: saturated
  // Outside 0 to 31 subdivisions the estimate is 0, not the saturated maximum that 31 gives.
  EXPECT_EQ(setup::bin_memory_mb(32, 2000), 0);
  EXPECT_EQ(setup::bin_memory_mb(-1, 2000), 0);

  keldar_test::MessageListing listing;
  setup::kdparm() = setup::KDPARM{};
  runenv::assign_field(setup::kdparm().MATCH_MODE, "NODE");
  setup::kdparm().NBIN_SUBDIV = 6;
  V lines = echo(listing);
  EXPECT_TRUE(has(lines, "    => Binary Search arrays in Core of     :    4000 MB"));
  EXPECT_TRUE(has(lines, "WARNING: The size of the Binary Search Arrays in core is:    4000 MB"));
  EXPECT_TRUE(has(lines, "         factor of eight (8)."));
  EXPECT_FALSE(has(lines, "    Search in Element Classes:"));  // node matching
  EXPECT_FALSE(has(lines, "    direction."));

  // Cells count only linearly: 500 MB at 2000 cells becomes 750 at 3000, still without the
  // warning.
  setup::kdparm().NBIN_SUBDIV = 5;
  setup::kdparm().MAX_BIN_CELLS = 3000;
  lines = echo(listing);
  EXPECT_TRUE(has(lines, "    => Binary Search arrays in Core of     :     750 MB"));
  EXPECT_FALSE(has(lines, "         factor of eight (8)."));

  // These settings would come to 6000 MB, above the 4000 that warned before, so it is SKIP_BNDBOX
  // that keeps the warning away here.
  setup::kdparm().NBIN_SUBDIV = 6;
  setup::kdparm().SKIP_BNDBOX = true;
  lines = echo(listing);
  EXPECT_TRUE(has(lines, "- Binary Search in Global Model is ON, But NO Binary Search per-"));
  EXPECT_TRUE(has(lines, "- Search optimisation by Bound. Box in Global Model is OFF"));
  EXPECT_FALSE(has(lines, "         factor of eight (8)."));
  setup::kdparm().BINSRCH_ON = false;
  EXPECT_TRUE(has(echo(listing), "- Binary Search in Global Model is OFF"));
}

TEST(SettingsEcho, ScopePairs) {
  keldar_test::MessageListing listing;
  setup::kdparm() = setup::KDPARM{};
  runenv::assign_field(setup::kdparm().SCOPE_MODE, "INCLUDE");
  setup::kdparm().NSCOPE = 60;
  for (int k = 0; k < 60; ++k) {
    setup::kdparm().SCOPE_SUPTYP[static_cast<std::size_t>(k)] = k + 1;
    // The two columns get different sequences, so swapped or shifted columns would show; the last
    // pair is 60 and 118.
    setup::kdparm().SCOPE_SUPIDX[static_cast<std::size_t>(k)] = 2 * k;
  }
  listing.take();
  // Called directly, not through echo(), because the checks below need the lines with their
  // margin.
  setup::KDPRUI(0.5f, field("", "", ""), field("T1", "R1", ""), field(".FEM", ".VIN", ""));
  const std::vector<std::string> raw = listing.take();
  int pairs = 0;
  // A pair line is told from the others by 18 blanks after the margin and by holding nothing but
  // digits and blanks.
  for (const std::string& l : raw)
    if (l.size() > 25 && l.substr(7, 18) == std::string(18, ' ') && l.find_first_not_of(" 0123456789") == std::string::npos)
      ++pairs;
  EXPECT_EQ(pairs, 60);
  // Fixes the columns of the last pair: the type ends in column 32 and the index in column 42.
  EXPECT_TRUE(std::find(raw.begin(), raw.end(), std::string(30, ' ') + "60" + std::string(7, ' ') + "118") != raw.end());
  // A declared scope beyond the table shows the pairs it holds.
  setup::kdparm().NSCOPE = 5000;
  listing.take();
  setup::KDPRUI(0.5f, field("", "", ""), field("T1", "R1", ""), field(".FEM", ".VIN", ""));
  // The 1000 pairs of the table and the other settings lines together exceed 1000 lines; an echo
  // that stopped at the 60 pairs set above would fall far short.
  EXPECT_GT(listing.take().size(), 1000u);
}

}  // namespace

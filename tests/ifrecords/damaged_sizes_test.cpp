// Table sizes from an interface file copied into a results file: references and table lines that would need
// more table entries than the file could fill stop the copy (-7335) before the table is made, also among
// random records, where the copy ends as the records' references tell.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/test_support.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/damaged_input.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "ifrecords/results_fixture.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"

namespace {

using namespace damaged_input_test;

// Interface files copied into a results file: a reference or a table size from the file sizes a table,
// so none may need more entries than the file could fill (8 per byte, at least 2^25); beyond that the copy
// stops with -7335 before the table is made.
TEST(DamagedInput, SizesFromAnInterfaceFile) {
  const std::string end = line("IEND", {"0.00"});
  const std::string good = "1.00000000E+00";
  struct Case {
    const char* id;
    std::string text;
    I4 want;
  };
  const Case cases[] = {
      {"a reference of 1000", line("GCOORD", {"1.0E+03", good, good, good}) + end, kEndOfFile},
      {"a reference of 0", line("GCOORD", {"0.0", good, good, good}) + end, -kReferenceNotPositive},
      {"a reference of 1e8", line("GCOORD", {"1.0E+08", good, good, good}) + end, -kReferenceTooLarge},
      {"a reference of 2e9", line("GCOORD", {"2.0E+09", good, good, good}) + end, -kReferenceTooLarge},
      {"two references of 1e5",
       line("BNDISPL", {"1.0E+05", "7.0", "0.0", "0.0"}) + line("", {"1.0E+05", "0.0", "0.0", "0.0"}) + end,
       -kReferenceTooLarge},
      {"a definition of 2e8", line("MYDATA", {"-2.0", "2.0E+08", "0.0", "0.0"}) + end, -kReferenceTooLarge},
      {"an unknown group's reference of 1e8", line("MYGROUP", {"4.0", "1.0E+08", good, good}) + end,
       -kReferenceTooLarge},
      {"a definition of 1000", line("MYDATA", {"-2.0", "1.0E+03", "0.0", "0.0"}) + end, kEndOfFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    dhs_test::Listing listing;
    start_dhs();
    std::string status = "NEW     ";
    OPEN73(3, listing.path() + "/", "copy", ".vin", status);
    const std::string path = listing.path() + "/in.vif";
    keldar_test::write_file(path, c.text);
    open_unit(path, 32, false, false);
    I4 in = 32, out = 3, ierr = 0;
    SRES73(in, "FORMATTED", out, "TREMAL", 0, ierr);
    MRES73(0, ierr);
    EXPECT_EQ(ierr, c.want);
    platform::recio::close(32);
    CLOS73(0, ierr);
    EXPECT_LT(std::filesystem::file_size(listing.path() + "/copy.vin"), 10000000u);
  }
}

// Random interface files copied into a results file: the copy ends as the records' references tell. A
// record whose references need more table entries than the input could fill (2^25 for a small file) gives
// -7335 with the group named, one with a reference below 1 -7336, a damaged line -7326 (a line group never
// delivered when the next record's first line is the damaged one); a second record of one identification
// is left out and counted; a copy without any of these ends with the file's end mark (7301). Reference
// words range from those that fit to those far beyond the limit, with zero, negative and fractional ones.
TEST(DamagedInput, ReferencesBeyondWhatTheFileCanHoldEndTheCopy) {
  // Line groups of one and two references whose ends the next name gives, and counted records.
  const char* groups[] = {"GELTH", "BEDRAG1", "BNTEMP", "BEMASS1", "RVNODDIS", "MYDATA"};
  const char* words[] = {"1.0", "2.0", "3.0", "17.0", "40.0", "6.0E+03", "1.0E+08", "3.0E+09", "0.0", "-5.0",
                         "0.4", "2.5", "1.5E+01"};
  // A record as the copy's get delivers it: its group, its words (word 1 its length), whether it is a line
  // group, and whether its first line is damaged.
  struct Rec {
    std::string group;
    std::vector<double> w;
    bool line_group = false, damaged = false;
  };
  std::mt19937 gen(7);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(gen); };
  std::array<int, 4> seen{};  // files ending in 7301, -7326, -7335, -7336
  for (int file = 0; file < 16; ++file) {
    std::string text;
    std::vector<Rec> recs;
    for (int r = 0; r < 30; ++r) {
      const int n = 5 + 4 * static_cast<int>(pick(3));  // 5, 9 or 13 words
      // Every fourth file takes its words from those that fit, without damaged lines.
      const bool sound = file % 4 == 0;
      auto word = [&] { return std::string(words[pick(sound ? 5 : std::size(words))]); };
      Rec rec{groups[pick(std::size(groups))], {}};
      rec.line_group = rec.group != "RVNODDIS" && rec.group != "MYDATA";
      std::vector<std::string> values{std::to_string(n) + ".0", word(), word(), word()};
      text += line(rec.group, values);
      for (int k = 5; k <= n; k += 4) {
        // A counted record's last line holds its count's words alone, a line group's four.
        std::vector<std::string> more{word(), word(), word(), word()};
        if (!rec.line_group) more.resize(static_cast<std::size_t>(std::min(4, n - k + 1)));
        text += line("", more);
        values.insert(values.end(), more.begin(), more.end());
      }
      // A line group's words 2.. are its values, a counted record's words 1..n.
      if (rec.line_group) rec.w.push_back(static_cast<double>(values.size() + 1));
      for (const std::string& v : values)
        if (rec.line_group || static_cast<int>(rec.w.size()) < n) rec.w.push_back(std::stod(v));
      recs.push_back(rec);
      if (!sound && (pick(40) == 0 || (file % 4 == 1 && r == 0))) {
        text += line("BEDRAG1", {"5.0", "1.0X+00", "1.0", "1.0"});
        recs.push_back({"BEDRAG1", {}, true, true});
      }
      if (!sound && pick(40) == 0) {
        text += "BEDRAG1 5.0\n";
        recs.push_back({"BEDRAG1", {5, 5, 0, 0, 0}, true, false});
      }
    }
    text += line("IEND", {"0.00"});
    // The outcome the records give.
    I4 want = kEndOfFile;
    std::string beyond;
    std::map<std::string, int> dropped;
    std::pair<std::string, I8> first_dropped{std::string(8, ' '), 0};  // its group and first reference
    std::set<std::pair<std::string, std::array<I8, 2>>> taken;
    for (std::size_t i = 0; i < recs.size() && want == kEndOfFile; ++i) {
      const Rec& rec = recs[i];
      if (rec.damaged || (rec.line_group && i + 1 < recs.size() && recs[i + 1].damaged)) {
        want = -kFormattedRead;
        break;
      }
      auto word = [&](std::size_t k) { return k <= rec.w.size() ? detail::nearest(std::clamp(rec.w[k - 1], -2.0e9, 2.0e9)) : 0; };
      const bool two = rec.group == "BNTEMP";
      const std::array<I8, 2> refs{word(rec.group == "BEDRAG1" || rec.group == "BEMASS1" ? 3 : 2), two ? word(6) : 1};
      if (std::max<I8>(refs[0], 1) * std::max<I8>(refs[1], 1) > (I8{1} << 25)) {
        want = -kReferenceTooLarge;
        beyond = rec.group;
      } else if (refs[0] < 1 || refs[1] < 1) {
        want = -kReferenceNotPositive;
      } else if (!two && !taken.insert({rec.group, refs}).second) {
        if (dropped.empty()) first_dropped = {runenv::fit(rec.group, 8), refs[0]};
        ++dropped[runenv::fit(rec.group, 8)];
      }
    }
    SCOPED_TRACE(file);
    dhs_test::Listing listing;
    ifrecords_test::start_records({.scratch_arrays = true});
    std::string status = "NEW     ";
    OPEN73(3, listing.path() + "/", "copy", ".vin", status);
    const std::string path = listing.path() + "/in.vif";
    keldar_test::write_file(path, text);
    open_unit(path, 32, false, false);
    I4 in = 32, out = 3, ierr = 0;
    SRES73(in, "FORMATTED", out, "TREMAL", 0, ierr);
    not_copied() = {};
    MRES73(0, ierr);
    platform::recio::close(32);
    I4 closed = 0;
    CLOS73(0, closed);
    EXPECT_EQ(ierr, want);
    EXPECT_EQ(closed, 0);
    const std::vector<std::string> l = listing.lines();
    const bool reported = std::any_of(l.begin(), l.end(), [&](const std::string& x) {
      return x.starts_with("     Maximum reference value exceeded. IDGR: " + runenv::fit(beyond, 8));
    });
    EXPECT_EQ(reported, want == -kReferenceTooLarge);
    // ... naming the record's line in its file.
    const std::string where = std::string(runenv::trimmed(beyond)) + " at line ";
    EXPECT_EQ(std::any_of(l.begin(), l.end(),
                          [&](const std::string& x) { return x.starts_with("     " + where) && x.ends_with("in.vif"); }),
              want == -kReferenceTooLarge);
    std::vector<std::string> warnings, expected;
    for (const std::string& x : l)
      if (x.starts_with("     WARNING MRES73:")) warnings.push_back(x);
    for (const auto& [name, n] : dropped)
      expected.push_back("     WARNING MRES73: " + platform::edit::fmt_i(n, 8) + " records of " + name +
                         " not copied (same identification).");
    EXPECT_EQ(warnings, expected);
    // The caller learns how many were left out and which came first.
    int left_out = 0;
    for (const auto& [name, n] : dropped) left_out += n;
    EXPECT_EQ(not_copied().count, left_out);
    EXPECT_EQ(not_copied().name, first_dropped.first);
    EXPECT_EQ(not_copied().IREF[0], first_dropped.second);
    seen[want == kEndOfFile ? 0 : want == -kFormattedRead ? 1 : want == -kReferenceTooLarge ? 2 : 3] += 1;
  }
  for (const int n : seen) EXPECT_GT(n, 0) << seen[0] << " " << seen[1] << " " << seen[2] << " " << seen[3];  // every outcome met
}

}  // namespace

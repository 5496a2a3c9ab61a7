// The record library's base: status texts, the predefined groups, the group look-ups for input and output
// files, record-space chunks on an MD-file (and closing them with the account consistent), the selection
// mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/results_fixture.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"

namespace {

using namespace ifrecords;
using Lines = std::vector<std::string>;

std::string text(I4 code, std::size_t len = 80) {
  std::string s(len, '#');
  EMSG73(code, s);
  return s;
}
std::string padded(const std::string& t, std::size_t len = 80) { return t + std::string(len - t.size(), ' '); }

TEST(StatusTexts, TheTable) {
  const std::string fb = "ERROR MESSAGE NOT DEFINED, ";
  struct Case {
    I4 code;
    std::string want;
  };
  const std::vector<Case> cases = {
      {7304, padded("Data group longer than buffer.")},
      {-7304, padded("Data group longer than buffer.")},
      {7301, padded("End of result file.")},
      {7333, padded("Attempt to reduce pointer table size is ignored.")},
      {7347, padded("Result data with same reference already exists.")},
      {7356, padded("Record is empty or destroyed.")},
      {7320, padded(fb + "     7320")},
      {-7399, padded(fb + "    -7399")},
      {0, padded(fb + "        0")},
      {7300, padded(fb + "     7300")},
      {7357, padded(fb + "     7357")},
      {-2147483647 - 1, padded(fb + "*********")},
  };
  for (const Case& c : cases) EXPECT_EQ(text(c.code), c.want) << c.code;
  EXPECT_EQ(text(7309, 20), "Pointer table is not");
  EXPECT_EQ(text(7320, 30), fb + "   ");  // only the columns that exist receive the code
  EXPECT_EQ(text(7320, 60), fb + "     7320" + std::string(24, ' '));
}

TEST(PredefinedGroups, TheTable) {
  const auto& t = PRDG73();
  int empty = 0;
  std::vector<std::string> type41;
  for (const PredefinedGroup& g : t) {
    if (g.name.empty()) {
      ++empty;
      EXPECT_EQ(g.code, 0);
    }
    EXPECT_LT(g.code, 100);
    EXPECT_NE(code_group_type(g.code), 1);
    if (g.code == 41) type41.emplace_back(g.name);
  }
  EXPECT_EQ(empty, 46);
  EXPECT_EQ(t[43].name, "");
  EXPECT_EQ(t[199].name, "RDSOIDSP");
  EXPECT_EQ(type41, (std::vector<std::string>{"TDNODE", "TDELEM", "TDRESREF", "TDSERIES", "TDSUPNAM", "TDSETNAM",
                                              "TDLOAD", "TDSECT", "TDMATER", "TSLAYER", "TDSCONC", "TDFATDAM",
                                              "TSOILPRF"}));
  EXPECT_EQ(code_precision(152), 1);
  EXPECT_EQ(code_precision(252), 2);
  EXPECT_EQ(code_nref(-31), -1);
}

// A directory with groups on units 3 (input) and 4 (output) and 9 (a third file).
void set_up_directory() {
  RDIR73& d = rdir73();
  d = RDIR73{};
  RFIL73& f = rfil73();
  f = RFIL73{};
  f.slot[0].unit = 3;
  f.slot[1].unit = 4;
  f.input = 1;
  f.output = 2;
  auto add = [&](const char* name, I8 unit, I8 code) {
    ++d.NGROUP;
    const I8 ind = 18 * (d.NGROUP - 1) + 1;
    d.set_name(ind, std::string(name) + std::string(8 - std::string(name).size(), ' '));
    d.at(ind, IFTAB) = unit;
    d.at(ind, NRTAB) = code;
  };
  add("OUTONLY", 4, 32);   // entry 1
  add("INONLY", 3, 253);   // entry 2
  add("BOTH", 4, 11);      // entry 3
  add("BOTH", 3, 12);      // entry 4
  add("THIRD", 9, 43);     // entry 5
  add("GNODE", 9, 99);     // entry 6
}

struct Found {
  I8 ind;
  I4 nref, irec, ierr;
  bool operator==(const Found&) const = default;
};

Found in(const std::string& name) {
  Found r{-1, -1, -1, -1};
  FGRI73(name, r.ind, r.nref, r.irec, r.ierr);
  return r;
}
Found out(const std::string& name) {
  Found r{-1, -1, -1, -1};
  FGRO73(name, r.ind, r.nref, r.irec, r.ierr);
  return r;
}

TEST(GroupLookUp, InputAndOutput) {
  dhs_test::Listing listing;
  set_up_directory();
  const std::vector<std::pair<std::string, Found>> input = {
      {"INONLY", {19, 3, 5, 0}},
      {"BOTH", {55, 2, 1, 0}},        // the entry of the input file, not the first of the name
      {"OUTONLY", {1, 2, 3, 0}},      // second pass on the output file
      {"THIRD", {0, 0, 0, 7331}},     // a third file's entry never lends its code to the input
      {"GNODE", {0, 1, 3, 7309}},     // predefined, not the third file's 99
      {"BNDISPL", {0, 2, 5, 7309}},
      {"HIERARCH", {0, 1, 0, 7309}},
      {"", {0, 0, 0, 7309}},          // the first empty predefined slot
      {"NOSUCH", {0, 0, 0, 7331}},
  };
  for (const auto& [name, want] : input) EXPECT_EQ(in(name), want) << name;
  EXPECT_EQ(rfil73().last_input, 1);  // the output entry found last by the input look-up
  const std::vector<std::pair<std::string, Found>> output = {
      {"OUTONLY", {1, 2, 3, 0}},
      {"BOTH", {37, 1, 1, 0}},
      {"INONLY", {0, 3, 5, 7309}},    // lent by the input file's entry
      {"THIRD", {0, 3, 4, 7309}},     // and by any other file's
      {"NOSUCH", {0, 0, 0, 7331}},
  };
  for (const auto& [name, want] : output) EXPECT_EQ(out(name), want) << name;
  EXPECT_EQ(rfil73().last_output, 3);
  // The previous hit is tried first: found again without a change.
  EXPECT_EQ(out("BOTH"), (Found{37, 1, 1, 0}));
  EXPECT_TRUE(listing.lines().empty());  // print switch 0: silent

  rfil73().print_switch = 4;
  in("INONLY");
  in("GNODE");
  in("NOSUCH");
  Found blank = out("  ");
  EXPECT_EQ(blank, (Found{0, 0, 0, 7309}));
  EXPECT_EQ(listing.lines(), (Lines{"     Pointer table, IDGR: INONLY    IND:  19  NREF: 3  IREC: 5",
                                    "     Predefined data group, IDGR: GNODE     NREF: 1  IREC: 3",
                                    "     Unknown data group type, IDGR: NOSUCH  ",
                                    "     Data group name is blank, IDGR:         ",
                                    "     Predefined data group, IDGR:           NREF: 0  IREC: 0"}));
  rfil73().print_switch = -1;
  out(" ");
  EXPECT_EQ(listing.lines(), (Lines{"     Data group name is blank, IDGR:         "}));
}

// Names are compared as 8-byte words: an entry padded with NULs, or with blanks and NULs mixed, is the
// trimmed name; a longer name or one that differs in any of its own characters is not.
TEST(GroupLookUp, NamesPaddedWithNulsMatchTheTrimmedName) {
  set_up_directory();
  RDIR73& d = rdir73();
  d.set_name(19, std::string("INONLY\0\0", 8));   // entry 2, on the input
  d.set_name(1, std::string("OUT\0 \0  ", 8));    // entry 1, on the output
  for (const std::string& name : std::vector<std::string>{"INONLY", "INONLY  ", std::string("INONLY\0", 7),
                                                          std::string("INONLY\0 ", 8), std::string("INONLY \0", 8)}) {
    rfil73().last_input = 0;
    EXPECT_EQ(in(name), (Found{19, 3, 5, 0})) << name;
  }
  EXPECT_EQ(in("OUT"), (Found{1, 2, 3, 0}));
  EXPECT_EQ(in(std::string("OUT\0\0\0\0\0", 8)), (Found{1, 2, 3, 0}));
  EXPECT_EQ(out("OUT     "), (Found{1, 2, 3, 0}));
  const std::vector<std::string> others = {"INONL",          "INONLYX",  "INONLYXY", "INONLY XY", std::string("OUT\0X", 5),
                                           "OUTONLY",        "IN",       "INONLYX ", " INONLY ",  std::string("INON\0LY ", 8),
                                           "\x80NONLY  ",   "INONLY\x80 "};
  for (const std::string& name : others) EXPECT_EQ(in(name).ind, 0) << name;
  // Blank and NUL fields of 8 characters are the blank name: the first empty predefined slot.
  for (const std::string& name : {std::string(8, ' '), std::string(8, '\0'), std::string(" \0 \0 \0 \0", 8)})
    EXPECT_EQ(in(name), (Found{0, 0, 0, 7309}));
}

// Every name of the predefined table, as it stands, blank-padded to 8 characters and padded with NULs, finds
// the code of the first slot of that name when no entry holds it (the blank name: the first empty slot).
TEST(GroupLookUp, EveryPredefinedNameFindsItsFirstSlot) {
  set_up_directory();
  rdir73().NGROUP = 0;
  for (const PredefinedGroup& g : PRDG73()) {
    const auto first = std::find_if(PRDG73().begin(), PRDG73().end(), [&](const PredefinedGroup& h) { return h.name == g.name; });
    const auto low = static_cast<I4>(first->code);
    const Found want{0, low % 10, low % 100 / 10, 7309};
    const std::string name(g.name);
    for (const std::string& field : {name, runenv::fit(name, 8), name + std::string(8 - name.size(), '\0')}) {
      EXPECT_EQ(in(field), want) << field;
      EXPECT_EQ(out(field), want) << field;
    }
  }
}

// The look-ups as their description states them, over the directory as it stands and with nothing kept
// but the table's last input and output entries: the last entry found first, then one pass over entries
// 1..NGROUP (the input look-up taking the first on the input, else the first on the output; the output
// look-up the first on the output, else lending the code of the last of the name), then the predefined
// table. Names compare without their trailing blanks and NULs. Trace lines as with print switch 4.
struct LookUpModel {
  const RDIR73& d;
  RFIL73& f;
  Lines& lines;

  static bool same(const std::string& entry, const std::string& name) { return runenv::same_field(entry, name); }
  I8 file(I8 b) const { return d.at(18 * (b - 1) + 1, IFTAB); }
  bool named(I8 b, const std::string& name) const { return b >= 1 && b <= d.NGROUP && same(d.entry_name(b), name); }
  static void decode(I8 code, Found& r) {
    const auto low = static_cast<I4>(code);
    r.nref = low % 10;
    r.irec = low % 100 / 10;
  }
  std::string eight(const std::string& name) const { return runenv::fit(name, 8); }
  Found hit(I8& last, I8 b, const std::string& name) {
    last = b;
    Found r{18 * (b - 1) + 1, 0, 0, 0};
    decode(d.at(r.ind, NRTAB), r);
    if (f.print_switch >= 4)
      lines.push_back("     Pointer table, IDGR: " + eight(name) + "  IND:" + platform::edit::fmt_i(r.ind, 4) + "  NREF:" +
                      platform::edit::fmt_i(r.nref, 2) + "  IREC:" + platform::edit::fmt_i(r.irec, 2));
    return r;
  }
  Found lent(I8 code, const std::string& name) {
    Found r{0, 0, 0, 7309};
    decode(code, r);
    if (f.print_switch >= 4)
      lines.push_back("     Predefined data group, IDGR: " + eight(name) + "  NREF:" + platform::edit::fmt_i(r.nref, 2) +
                      "  IREC:" + platform::edit::fmt_i(r.irec, 2));
    return r;
  }
  const PredefinedGroup* predefined(const std::string& name) const {
    for (const PredefinedGroup& g : PRDG73())
      if (runenv::same_field(g.name, name)) return &g;
    return nullptr;
  }
  Found unknown(const std::string& name) {
    if (f.print_switch >= 4) lines.push_back("     Unknown data group type, IDGR: " + eight(name));
    return {0, 0, 0, 7331};
  }
  Found in(const std::string& name) {
    const I8 unit = f.input_unit(), other = f.output_unit();
    if (named(f.last_input, name) && file(f.last_input) == unit) return hit(f.last_input, f.last_input, name);
    I8 on_output = 0;
    for (I8 b = 1; b <= d.NGROUP; ++b) {
      if (!named(b, name)) continue;
      if (file(b) == unit) return hit(f.last_input, b, name);
      if (file(b) == other && on_output == 0) on_output = b;
    }
    if (on_output > 0) return hit(f.last_input, on_output, name);
    if (const PredefinedGroup* g = predefined(name)) return lent(g->code, name);
    return unknown(name);
  }
  Found out(const std::string& name) {
    const I8 unit = f.output_unit();
    if (named(f.last_output, name) && file(f.last_output) == unit) return hit(f.last_output, f.last_output, name);
    I8 noted = 0;
    for (I8 b = 1; b <= d.NGROUP; ++b) {
      if (!named(b, name)) continue;
      if (file(b) == unit) return hit(f.last_output, b, name);
      noted = b;
    }
    if (runenv::trimmed(name).empty()) lines.push_back("     Data group name is blank, IDGR: " + eight(name));
    if (const PredefinedGroup* g = predefined(name)) return lent(g->code, name);
    if (noted > 0) return lent(d.at(18 * (noted - 1) + 1, NRTAB), name);
    return unknown(name);
  }
};

// The look-ups give what the model gives, answer, last entries and printed lines, over one random
// sequence of directory changes (adds, releases, renames that may put a name twice on a file, files and
// codes changing, NGROUP shrinking and growing back, the whole directory put back, the files changing,
// the last entries forgotten) and look-ups of present, absent, predefined, blank, NUL-padded and long names.
TEST(GroupLookUp, AsTheirDescriptionOnRandomDirectories) {
  dhs_test::Listing listing;
  const std::vector<std::string> added = {"OUTONLY", "INONLY", "BOTH", "THIRD", "GNODE", "E2", "BNDISPL",
                                           std::string("THIRD\0\0\0", 8)};
  const std::vector<std::string> looked = {"OUTONLY", "INONLY", "BOTH",  "THIRD", "GNODE",      "E2",
                                           "BNDISPL", "NOSUCH", "",     "  ",    "TOOLONGNAME", "HIERARCH",
                                           "GNODE   ", std::string("E2\0     ", 8), "        ", "EXTRA"};
  const I8 units[] = {0, 3, 4, 9};
  set_up_directory();
  RDIR73& d = rdir73();
  RFIL73& f = rfil73();
  RDIR73 saved = d;
  Lines expected;
  std::mt19937 rng(11);
  auto entry = [&] { return 18 * static_cast<I8>(rng() % static_cast<unsigned>(std::max<I8>(d.NGROUP, 1))) + 1; };
  for (int step = 0; step < 8000; ++step) {
    switch (step % 5 == 0 ? rng() % 13 : 13) {  // a change, then four look-ups
      case 0:
        if (d.NGROUP > 0) d.release(entry());
        continue;
      case 1: {  // a name on a file, at the first free entry or past NGROUP
        I8 b = 1;
        while (b <= d.NGROUP && !runenv::trimmed(d.entry_name(b)).empty()) ++b;
        if (b > RDIR73::MAX_GROUPS) continue;
        d.NGROUP = std::max(d.NGROUP, b);
        d.set_name(18 * (b - 1) + 1, runenv::fit(added[rng() % added.size()], 8));
        d.at(18 * (b - 1) + 1, IFTAB) = units[rng() % 4];
        d.at(18 * (b - 1) + 1, NRTAB) = 10 + step % 50;
        continue;
      }
      case 2:
        if (d.NGROUP > 0) d.set_name(entry(), runenv::fit(added[rng() % added.size()], 8));
        continue;
      case 3:
      case 4:
        if (d.NGROUP > 0) d.at(entry(), IFTAB) = units[rng() % 4];
        continue;
      case 5:
        if (d.NGROUP > 0) d.at(entry(), NRTAB) = 20 + step % 30;
        continue;
      case 6:
        d.NGROUP = static_cast<I8>(rng() % static_cast<unsigned>(d.NGROUP + 1));
        continue;
      case 7:
        d.NGROUP = std::min<I8>(RDIR73::MAX_GROUPS, d.NGROUP + 1 + rng() % 3);
        continue;
      case 8:
        if (rng() % 2) saved = d;
        else d = saved;
        continue;
      case 9:
        f.input = static_cast<int>(rng() % 3);
        f.output = static_cast<int>(rng() % 3);
        continue;
      case 10:
        f.slot[rng() % 2].unit = units[rng() % 4];
        continue;
      case 11:
        f.print_switch = rng() % 2 ? 4 : 0;
        continue;
      case 12:
        f.last_input = f.last_output = 0;
        continue;
      default:
        break;
    }
    const bool input = rng() % 2;
    const std::string name = looked[rng() % looked.size()];
    SCOPED_TRACE(std::to_string(step) + (input ? " in " : " out ") + name);
    RFIL73 before = f;
    LookUpModel model{d, before, expected};
    const Found want = input ? model.in(name) : model.out(name);
    const Found got = input ? in(name) : out(name);
    ASSERT_EQ(got, want);
    ASSERT_EQ(f.last_input, before.last_input);
    ASSERT_EQ(f.last_output, before.last_output);
  }
  EXPECT_EQ(listing.lines(), expected);
  for (const char* traced : {"     Pointer table, IDGR:", "     Predefined data group, IDGR:",
                             "     Unknown data group type, IDGR:", "     Data group name is blank, IDGR:"})
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [&](const std::string& l) { return l.starts_with(traced); }))
        << traced;
  // A name on many entries of other files: its last entry moving to the input is seen.
  set_up_directory();
  for (I8 b = 7; b <= 12; ++b) {
    d.set_name(18 * (b - 1) + 1, "MANY    ");
    d.at(18 * (b - 1) + 1, IFTAB) = 9;
  }
  d.NGROUP = 12;
  EXPECT_EQ(in("MANY").ierr, 7331);
  EXPECT_EQ(out("MANY"), (Found{0, 0, 0, 7309}));
  d.at(18 * 11 + 1, NRTAB) = 21;
  EXPECT_EQ(out("MANY"), (Found{0, 1, 2, 7309}));  // the code lent is read at each look-up
  d.at(18 * 11 + 1, IFTAB) = 3;
  EXPECT_EQ(in("MANY"), (Found{18 * 11 + 1, 1, 2, 0}));
  d.at(18 * 11 + 1, IFTAB) = 4;
  EXPECT_EQ(out("MANY"), (Found{18 * 11 + 1, 1, 2, 0}));
}

// A group read from a sequential input has its entry on the output: its repeated look-ups on the input
// give that entry until an entry of the name reaches the input, its file changes, or the files do.
TEST(GroupLookUp, RepeatedLookUpsOfAGroupOnTheOutput) {
  set_up_directory();
  RDIR73& d = rdir73();
  RFIL73& f = rfil73();
  d.NGROUP = 7;
  d.set_name(109, "OUTONLY ");
  d.at(109, IFTAB) = 9;
  d.at(109, NRTAB) = 21;
  const Found on_output{1, 2, 3, 0}, seventh{109, 1, 2, 0};
  for (const std::string& name : {std::string("OUTONLY"), std::string("OUTONLY "), std::string("OUTONLY\0", 8)}) {
    EXPECT_EQ(in(name), on_output) << name.size();
    EXPECT_EQ(f.last_input, 1);
  }
  d.at(109, IFTAB) = 3;  // the third file's entry is now on the input
  EXPECT_EQ(in("OUTONLY "), seventh);
  d.at(109, IFTAB) = 9;
  EXPECT_EQ(in("OUTONLY "), on_output);
  f.slot[1].unit = 9;  // the output is now the third file
  EXPECT_EQ(in("OUTONLY "), seventh);
  f.slot[1].unit = 4;
  EXPECT_EQ(in("OUTONLY "), on_output);
  d.set_name(1, "OTHER   ");
  EXPECT_EQ(in("OUTONLY "), (Found{0, 0, 0, 7331}));
  d.set_name(1, "OUTONLY ");
  d.at(1, IFTAB) = 3;  // the output's entry moves to the input
  EXPECT_EQ(in("OUTONLY "), on_output);
  d.at(1, IFTAB) = 4;
  d.NGROUP = 0;
  EXPECT_EQ(in("OUTONLY "), (Found{0, 0, 0, 7331}));
}

TEST(GroupLookUp, ReleasedEntries) {
  set_up_directory();
  RDIR73& d = rdir73();
  EXPECT_TRUE(d.consistent());
  d.release(19);
  EXPECT_EQ(d.NGROUP, 6);
  EXPECT_EQ(in("INONLY").ierr, 7331);
  d.release(91);
  d.release(73);
  EXPECT_EQ(d.NGROUP, 4);  // shrinks past released entries at its end only
  EXPECT_TRUE(d.consistent());
  d.at(19, IFTAB) = 5;  // a released entry with a word left is not consistent
  EXPECT_FALSE(d.consistent());
}

TEST(RecordSpace, ChunksPerKindAndClosing) {
  dhs_test::Listing listing;
  ifrecords_test::start_md_file("f3.vin", 64);
  I8 pos = 0;
  I4 ierr = 0;
  CHNK73("BNDISPL", 10, 0, 3, pos, 0, ierr);  // a pointer table of first size 10 opens slots 1 to 10
  ASSERT_EQ(ierr, 0);
  ChunkState c = chunk_state();
  EXPECT_EQ(c.file, 3);
  EXPECT_EQ(c.kinds, 10);
  EXPECT_EQ(c.size, 2048);
  for (int k = 0; k < 10; ++k) {
    EXPECT_GT(c.position[k], 0);
    // every chunk ends on a chunk boundary
    EXPECT_EQ((c.position[k] + c.left[k] - 1) % 2048, 0) << k;
  }
  const I8 slot7 = c.position[6];
  CHNK73("BNDISPL", 7, 0, 3, pos, 101, ierr);
  EXPECT_EQ(pos, slot7);
  EXPECT_EQ(chunk_state().position[6], slot7 + 102);  // even-rounded
  CHNK73("BNDISPL", 1, 0, 3, pos, 500, ierr);
  const I8 big_before = chunk_state().left[0];
  CHNK73("BNDISPL", 1, 0, 3, pos, 2048, ierr);  // a chunk's size or more is reserved directly
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(chunk_state().left[0], big_before);
  // Another file is served directly and does not disturb the chunks.
  CHNK73("BNDISPL", 1, 0, 1, pos, 10, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(chunk_state().file, 3);

  // Closing gives the whole free blocks back: the account stays consistent and the file closes.
  CHNK73("", 0, 0, 0, pos, 0, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(dhs::dhscom().IERR, 0);
  EXPECT_EQ(chunk_state().file, 0);
  dhs::MACL02(3);
  EXPECT_EQ(dhs::dhscom().IERR, 0);
  EXPECT_TRUE(dhs::pool_consistent());
}

TEST(RecordSpace, ManyKindsSpreadOverTheSlots) {
  dhs_test::Listing listing;
  ifrecords_test::start_md_file("f3.vin", 64);
  I8 pos = 0;
  I4 ierr = 0;
  CHNK73("GNODE", 1000, 0, 3, pos, 0, ierr);
  ASSERT_EQ(ierr, 0);
  const ChunkState c = chunk_state();
  for (const auto& [kind, slot] : {std::pair{1, 1}, std::pair{21, 2}, std::pair{1000, 50}}) {
    const I8 at = chunk_state().position[static_cast<std::size_t>(slot - 1)];
    CHNK73("GNODE", kind, 0, 3, pos, 4, ierr);
    EXPECT_EQ(pos, at) << kind;
  }
  EXPECT_EQ(c.kinds, 1000);
  CHNK73("", 0, 0, 0, pos, 0, ierr);
  EXPECT_EQ(ierr, 0);
}

TEST(SelectionMode, PutAndGet) {
  I8 v = 0;
  EXPECT_FALSE(RMOD73("GET", "SPLIT", v));
  EXPECT_EQ(v, 0);
  v = 4;
  EXPECT_FALSE(RMOD73("PUT", "ANY", v));
  EXPECT_TRUE(RMOD73("GET", "MATRIX  ", v));
  EXPECT_EQ(v, 4);
  EXPECT_TRUE(RMOD73("GET", "SPLIT+MATRIX", v));
  EXPECT_FALSE(RMOD73("GET", "SPLIT+SUPER", v));
  EXPECT_EQ(v, 4);
  EXPECT_FALSE(RMOD73("GET", "ALL", v));
  EXPECT_EQ(v, 0);
  v = 9;
  EXPECT_FALSE(RMOD73("DROP", "SPLIT", v));
  EXPECT_EQ(v, 9);
  v = 0;
  RMOD73("PUT", "", v);
}

}  // namespace

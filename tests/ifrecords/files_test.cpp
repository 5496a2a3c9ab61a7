// The results-file table: slots and their limit, one slot for a file both read and written, releases,
// opening a direct-access results file old and new, and closing (a shared MD-file once, chunks given
// back, formatted files closed, unformatted ones left open).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/results_fixture.hpp"
#include "ifrecords/switches.hpp"
#include "iftoolkit/toolkit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"

namespace {

using namespace ifrecords;

// The data handling system started with three MD-file slots; the toolkit's list gives MD-file 3 unit 7.
void start() { ifrecords_test::start_records(); }

I4 sres(I4 in, std::string_view intype, I4 out, std::string_view outtype) {
  I4 ierr = -1;
  SRES73(in, intype, out, outtype, 0, ierr);
  return ierr;
}

int used_slots() {
  int n = 0;
  for (const FileSlot& s : rfil73().slot) n += s.unit != 0;
  return n;
}

TEST(ResultsFiles, SlotsAndTheirLimit) {
  dhs_test::Listing listing;
  start();
  for (I4 u = 31; u <= 39; ++u) EXPECT_EQ(sres(u, "FORMATTED", 0, "DEFAULT"), 0);
  // The tenth slot is taken by the input; the output side then finds no free slot, even for "DEFAULT".
  EXPECT_EQ(sres(40, "FORMATTED", 0, "DEFAULT"), kNoFreeSlot);
  EXPECT_EQ(used_slots(), 10);
  EXPECT_EQ(rfil73().input, 10);
  EXPECT_EQ(sres(41, "FORMATTED", 0, "DEFAULT"), kNoFreeSlot);
  EXPECT_EQ(used_slots(), 10);
  EXPECT_EQ(rfil73().input, 10);
  // A release frees the slot; a release of a file no slot holds changes nothing.
  EXPECT_EQ(sres(-35, "FORMATTED", 0, "DEFAULT"), 0);
  EXPECT_EQ(used_slots(), 9);
  EXPECT_EQ(rfil73().input, 10);
  const RFIL73 before = rfil73();
  EXPECT_EQ(sres(-77, "FORMATTED", -78, "UNFORMATTED"), 0);
  EXPECT_EQ(used_slots(), 9);
  EXPECT_EQ(rfil73().output, before.output);
  for (std::size_t k = 0; k < 10; ++k) EXPECT_EQ(rfil73().slot[k].unit, before.slot[k].unit);
  // A found file becomes current; "CURRENT" reports the current file's number.
  EXPECT_EQ(sres(-31, "FORMATTED", 50, "UNFORMATTED"), 0);
  EXPECT_EQ(rfil73().slot[static_cast<std::size_t>(rfil73().output - 1)].record_size, 1024);
  EXPECT_EQ(sres(36, "FORMATTED", 0, "DEFAULT"), 0);
  EXPECT_EQ(rfil73().input_unit(), 36);
  EXPECT_EQ(sres(-32, "FORMATTED", 0, "DEFAULT"), 0);
  I4 in = 0, out = 0, ierr = 0;
  SRES73(in, "CURRENT", out, "CURRENT", 0, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(in, 36);
  EXPECT_EQ(out, 50);
  // One file both read and written takes one slot.
  const int n = used_slots();
  EXPECT_EQ(sres(60, "UNFORMATTED", 60, "UNFORMATTED"), 0);
  EXPECT_EQ(used_slots(), n + 1);
  EXPECT_EQ(rfil73().input, rfil73().output);
}

TEST(ResultsFiles, OpenOldAndNewAndCloseOnce) {
  dhs_test::Listing listing;
  start();
  const std::string dir = listing.path() + "/";
  std::string status = "NEW     ";
  OPEN73(3, dir, "model", ".vin", status);
  EXPECT_EQ(status.substr(0, 5), "EMPTY");
  EXPECT_EQ(rfil73().output_unit(), 3);
  EXPECT_EQ(rfil73().pool_count, 2);  // the first direct-access assignment laid the pool out
  // Read back as the current input: the same slot.
  EXPECT_EQ(sres(3, "TREMAL", 0, "DEFAULT"), 0);
  EXPECT_EQ(rfil73().input, rfil73().output);
  I4 ierr = -1;
  CLOS73(0, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(dhs::dhscom().IERR, 0);  // closed once: no warning of a second close
  EXPECT_EQ(used_slots(), 0);

  // An old file without a result set still becomes the current input.
  status = "OLD     ";
  OPEN73(3, dir, "model", ".vin", status);
  EXPECT_EQ(status.substr(0, 7), "RESULTS");
  EXPECT_EQ(rfil73().input_unit(), 3);
  CLOS73(0, ierr);
  EXPECT_EQ(ierr, 0);

  // A number beyond the toolkit's list, and a file that cannot be opened.
  listing.lines();
  status = "OLD     ";
  OPEN73(4, dir, "model", ".vin", status);
  EXPECT_EQ(status.substr(0, 5), "ERROR");
  const auto l = listing.lines();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], " Error from OPEN73: Could not open file.");
  EXPECT_EQ(l[2], " Illegal MD-file number=    4");
  status = "OLD     ";
  OPEN73(3, dir + "no/such/", "model", ".vin", status);
  EXPECT_EQ(status.substr(0, 5), "ERROR");
  EXPECT_EQ(dhs::dhscom().IERR, 0);
}

TEST(ResultsFiles, ClosingAfterChunkedRecordsAndTemporaryTables) {
  dhs_test::Listing listing;
  start();
  set_packed_placement(false);  // chunks hold the two-reference records of the one-record-per-block layout
  std::string status = "NEW     ";
  OPEN73(3, listing.path() + "/", "chunks", ".vin", status);
  ASSERT_EQ(rfil73().output_unit(), 3);
  I4 ierr = 0;
  // A full table of a single-precision group of type 0 with two reference values opens the chunks.
  const std::array<I4, 3> sizes{5, 4, 0};
  PTAB73("MYGROUP", sizes, 2, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(chunk_state().kinds, 5);
  I8 pos = 0;
  for (I4 kind = 1; kind <= 5; ++kind) {
    CHNK73("MYGROUP", kind, 0, 3, pos, 37, ierr);
    ASSERT_EQ(ierr, 0);
  }
  // And a temporary table, which closing gives its array back from.
  const std::array<I4, 3> unknown{-1, -1, 0};
  PTAB73("OTHER", unknown, 2, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(rfil73().pool[0], -8);
  CLOS73(0, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(dhs::dhscom().IERR, 0);
  EXPECT_EQ(rdir73().NGROUP, 0);
  EXPECT_EQ(rfil73().pool[0], 8);
  EXPECT_EQ(chunk_state().file, 0);
  EXPECT_TRUE(dhs::pool_consistent());
}

TEST(ResultsFiles, FormattedClosedUnformattedLeftOpen) {
  dhs_test::Listing listing;
  start();
  const std::string out = listing.connect_unit(31, "out.vif");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(sres(32, "UNFORMATTED", 31, "FORMATTED"), 0);
  I4 ierr = 0;
  CLOS73(0, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(rfil73().slot[static_cast<std::size_t>(rfil73().output - 1)].unit, 0);  // freed
  EXPECT_EQ(rfil73().slot[static_cast<std::size_t>(rfil73().input - 1)].unit, 32);  // left
  EXPECT_FALSE(platform::recio::is_open(31));
}

// MD-file 3 opened new as the output, with an empty temporary table of group GCOORD; its entry (0 on failure).
I8 output_with_temporary_table(dhs_test::Listing& listing) {
  start();
  std::string status = "NEW     ";
  OPEN73(3, listing.path() + "/", "temp", ".vin", status);
  I4 ierr = 0;
  const std::array<I4, 3> unknown{-1, 0, 0};
  PTAB73("GCOORD", unknown, 21, ierr);
  if (ierr != 0) return 0;
  I8 ind = 0;
  I4 nref = 0, irec = 0;
  FGRO73("GCOORD", ind, nref, irec, ierr);
  rdir73().at(ind, NWTAB) = 0;
  return ind;
}

TEST(ResultsFiles, InputOfTheCurrentOutputCompletesItsTemporaryTables) {
  dhs_test::Listing listing;
  const I8 ind = output_with_temporary_table(listing);
  ASSERT_GT(ind, 0);
  EXPECT_EQ(rdir73().at(ind, NWALL), -1);
  EXPECT_EQ(sres(3, "TREMAL", 0, "DEFAULT"), 0);
  EXPECT_EQ(rdir73().at(ind, NWALL), 0);  // completed: on the file now
  EXPECT_GT(rdir73().at(ind, IPHED), 0);
  EXPECT_EQ(rdir73().at(ind, IATAB), 0);
  // The same assignment again does nothing.
  const RDIR73 before = rdir73();
  EXPECT_EQ(sres(3, "TREMAL", 0, "DEFAULT"), 0);
  EXPECT_EQ(rdir73().words, before.words);
}

// Switching back and forth between two files finds each one's slot by its first 11 characters, trailing
// blanks and NULs not counting; releases free the slots and a release of a free file changes nothing.
TEST(ResultsFiles, SwitchingBetweenTwoFilesByTheirTypeWords) {
  dhs_test::Listing listing;
  start();
  ASSERT_EQ(sres(31, "FORMATTED", 32, "UNFORMATTED"), 0);
  const int a = rfil73().input, b = rfil73().output;
  const std::string_view nuls("FORMATTED\0\0", 11);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(sres(32, "UNFORMATTEDXYZ", 31, nuls), 0);
    EXPECT_EQ(rfil73().input, b);
    EXPECT_EQ(rfil73().output, a);
    EXPECT_EQ(sres(31, "FORMATTED  ", 32, "UNFORMATTED"), 0);
    EXPECT_EQ(rfil73().input, a);
    EXPECT_EQ(rfil73().output, b);
    EXPECT_EQ(used_slots(), 2);
  }
  // A word with a leading blank names no slot and no file type: the current output slot is emptied.
  EXPECT_EQ(sres(0, "DEFAULT", 31, " FORMATTED"), 0);
  EXPECT_EQ(rfil73().slot[static_cast<std::size_t>(b - 1)].unit, 0);
  EXPECT_EQ(sres(-31, "FORMATTED", -31, "FORMATTED"), 0);
  EXPECT_EQ(used_slots(), 0);
  EXPECT_EQ(sres(-31, "FORMATTED", -32, "UNFORMATTED"), 0);
  EXPECT_EQ(used_slots(), 0);
}

// The output's temporary tables are completed when the output moves to another file, not when the same
// file is assigned again; with none present the switches change no directory word.
TEST(ResultsFiles, SwitchingTheOutputAwayCompletesItsTemporaryTables) {
  dhs_test::Listing listing;
  const I8 ind = output_with_temporary_table(listing);
  ASSERT_GT(ind, 0);
  EXPECT_EQ(sres(0, "DEFAULT", 3, "TREMAL"), 0);
  EXPECT_EQ(rdir73().at(ind, NWALL), -1);
  EXPECT_EQ(sres(0, "DEFAULT", 33, "UNFORMATTED"), 0);
  EXPECT_EQ(rdir73().at(ind, NWALL), 0);  // completed: on the file now
  const RDIR73 before = rdir73();
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(sres(33, "UNFORMATTED", 3, "TREMAL"), 0);
    EXPECT_EQ(sres(3, "TREMAL", 33, "UNFORMATTED"), 0);
  }
  EXPECT_EQ(rdir73().words, before.words);
  EXPECT_EQ(rdir73().NGROUP, before.NGROUP);
}

// The output's temporary tables are completed wherever they stand in the directory: the first or the second
// of two neighbours, the last of an odd count.
TEST(ResultsFiles, SwitchingTheOutputAwayCompletesItsTemporaryTablesWhereverTheyStand) {
  dhs_test::Listing listing;
  start();
  I4 ierr = 0;
  for (const I4 file : {2, 3}) {
    std::string status = "NEW     ";
    OPEN73(file, listing.path() + "/", "file" + std::to_string(file), ".vin", status);
  }
  ASSERT_EQ(sres(0, "DEFAULT", 3, "TREMAL"), 0);
  // Tables made on file 3: temporary (T) or of a given size; each phase then moves the output to file 2.
  const std::vector<std::vector<std::string>> phases = {{"TEMPA", "PERMA", "PERMB", "TEMPB"}, {"TEMPC"}};
  for (const std::vector<std::string>& names : phases) {
    std::vector<I8> temporary;
    for (const std::string& name : names) {
      const bool temp = name[0] == 'T';
      PTAB73(name, std::array<I4, 3>{temp ? -1 : 10, 0, 0}, 21, ierr);
      ASSERT_EQ(ierr, 0) << name;
      I8 ind = 0;
      I4 nref = 0, irec = 0;
      FGRO73(name, ind, nref, irec, ierr);
      ASSERT_GT(ind, 0) << name;
      if (temp) rdir73().at(ind, NWTAB) = 0, temporary.push_back(ind);
    }
    for (const I8 ind : temporary) ASSERT_EQ(rdir73().at(ind, NWALL), -1);
    EXPECT_EQ(sres(0, "DEFAULT", 2, "TREMAL"), 0);
    for (const I8 ind : temporary) EXPECT_EQ(rdir73().at(ind, NWALL), 0) << rdir73().name_of(ind);
    ASSERT_EQ(sres(0, "DEFAULT", 3, "TREMAL"), 0);
  }
  // The positions the phases gave: TEMPA first of the groups (1, 2), TEMPB second of (3, 4), TEMPC the last
  // of five.
  EXPECT_EQ(rdir73().NGROUP, 5);
  EXPECT_EQ(rdir73().entry_name(1), "TEMPA   ");
  EXPECT_EQ(rdir73().entry_name(4), "TEMPB   ");
  EXPECT_EQ(rdir73().entry_name(5), "TEMPC   ");
  CLOS73(0, ierr);
}

// SRES73's slot assignment as its description states it, on a copy of the table: per side, the current
// file kept, a slot holding the file (same number and 11-character type word) made current or released,
// else a free slot taken for a file type, DEFAULT, CURRENT or another word; the units of the current output
// whose temporary tables are to be completed before it moves (and, on the input side, those of a file
// that is both read and written).
struct AssignModel {
  RFIL73& f;
  std::vector<I8> completed{};

  static std::string word11(std::string_view t) {
    std::string w(runenv::trimmed(t.substr(0, std::min<std::size_t>(t.size(), 11))));
    w.resize(11, ' ');
    return w;
  }
  FileSlot& at(int k) { return f.slot[static_cast<std::size_t>(k - 1)]; }
  void complete_output() {
    if (f.output_kind() == FileKind::direct) completed.push_back(f.output_unit());
  }
  bool side(bool input, I4& number, std::string_view given, I4& ierr) {
    const std::string type = word11(given);
    int& cur = input ? f.input : f.output;
    if (cur > 0 && at(cur).unit == number && at(cur).type == type) return true;
    int found = 0;
    for (int k = 1; k <= RFIL73::SLOTS && found == 0 && number != 0; ++k)
      if (at(k).unit == std::abs(static_cast<I8>(number)) && at(k).type == type) found = k;
    if (found > 0) {
      if (number < 0 || cur != found)
        if (!input) complete_output();
      if (number < 0) {
        at(found).unit = 0;
        at(found).type = std::string(11, ' ');
        at(found).look_ahead = std::string(8, ' ');
        if (cur == found) cur = 0;
        return true;
      }
      cur = found;
      if (input && f.output > 0 && at(f.output).unit == number && at(f.output).type == type && file_kind(type) == FileKind::direct)
        completed.push_back(number);
      return true;
    }
    int free_at = 0;
    for (int k = 1; k <= RFIL73::SLOTS && free_at == 0; ++k)
      if (at(k).unit == 0 && runenv::trimmed(at(k).type).empty()) free_at = k;
    const FileKind kind = file_kind(type);
    if (number < 0 && kind != FileKind::none) return true;
    if (free_at == 0) {
      ierr = kNoFreeSlot;
      return false;
    }
    if (runenv::same_field(type, "DEFAULT")) return true;
    if (runenv::same_field(type, "CURRENT")) {
      number = cur > 0 ? static_cast<I4>(at(cur).unit) : 0;
      return true;
    }
    if (kind == FileKind::none) {
      if (cur > 0) at(cur).unit = 0, at(cur).type = std::string(11, ' ');
      return true;
    }
    if (!input) complete_output();
    cur = free_at;
    at(cur).unit = number;
    at(cur).type = type;
    if (input) at(cur).look_ahead = std::string(8, ' ');
    if (kind == FileKind::unformatted) at(cur).record_size = 1024;
    return true;
  }
  void call(I4& in, std::string_view intype, I4& out, std::string_view outtype, I4 ipsw, I4& ierr) {
    ierr = 0;
    f.print_switch = ipsw;
    if (!side(true, in, intype, ierr)) return;
    const I4 input_status = ierr;
    if (side(false, out, outtype, ierr) && ierr == 0) ierr = input_status;
  }
};

// SRES73 gives what the model gives, on random calls of every kind (one direct-access file made both
// input and output among them, padded type words, other files, DEFAULT, CURRENT, releases, all slots
// taken) with temporary tables made on the current output between them, on a table that is damaged now
// and then (a slot's type word NUL-padded or cut, a file held by two slots, a current slot emptied):
// every status, number, current slot and slot; the temporary tables of an output that moves are
// completed (those of a file made both input and output too), and the directory stays consistent.
TEST(ResultsFiles, AssignmentAsItsDescription) {
  struct Call { I4 in; const char* intype; I4 out; const char* outtype; };
  const Call calls[] = {{3, "TREMAL", 3, "TREMAL"},          {2, "TREMAL", 2, "TREMAL"},
                        {3, "TREMAL", 3, "TREMAL"},          {2, "TREMAL", 2, "TREMAL"},
                        {3, "TREMAL     ", 3, "TREMAL"},     {3, "TREMAL", 2, "TREMAL"},
                        {0, "DEFAULT", 3, "TREMAL"},         {2, "TREMAL", 0, "DEFAULT"},
                        {31, "FORMATTED", 32, "UNFORMATTED"}, {33, "UNFORMATTED", 33, "UNFORMATTED"},
                        {-2, "TREMAL", -2, "TREMAL"},        {-31, "FORMATTED", -32, "UNFORMATTED"},
                        {0, "CURRENT", 0, "CURRENT"},         {0, "TREMAL", 0, "TREMAL"},
                        {-3, "TREMAL", -3, "TREMAL"},        {4, "TREMAL", 4, "TREMAL"},
                        {5, "NOSUCH", 0, "DEFAULT"}};
  const char* groups[] = {"GCOORD", "GNODE", "BNBCD", "BNDISPL", "GELMNT1", "RVNODDIS"};
  dhs_test::Listing listing;
  ASSERT_GT(output_with_temporary_table(listing), 0);
  std::mt19937 rng(7);
  int temporary = 0, completions = 0;
  for (int step = 0; step < 400; ++step) {
    const Call& c = calls[rng() % std::size(calls)];
    const unsigned harm = rng() % 16;
    RFIL73& f = rfil73();
    FileSlot& victim = f.slot[rng() % RFIL73::SLOTS];
    if (harm == 0) victim.type = std::string("TREMAL\0\0\0\0\0", 11);
    if (harm == 1) victim.type = "TREMAL";
    if (harm == 2 && f.input > 0) victim = f.slot[static_cast<std::size_t>(f.input - 1)];
    if (harm == 3 && f.output > 0) f.slot[static_cast<std::size_t>(f.output - 1)] = FileSlot{};
    if (harm == 4)  // all slots taken
      for (int k = 0; k < RFIL73::SLOTS; ++k)
        if (f.slot[static_cast<std::size_t>(k)].unit == 0) sres(40 + k, "FORMATTED", 0, "DEFAULT");
    if (harm == 5)
      for (FileSlot& s : f.slot)
        if (s.unit >= 40) s = FileSlot{};
    if (harm == 6 && f.output > 0 && f.slot[static_cast<std::size_t>(f.output - 1)].type == "TREMAL     ") {
      I4 ierr = 0;
      PTAB73(groups[rng() % std::size(groups)], std::array<I4, 3>{-1, 0, 0}, 21, ierr);
      temporary += ierr >= 0;
    }
    SCOPED_TRACE(std::to_string(step) + " " + c.intype + " " + c.outtype);
    const RDIR73 before = rdir73();
    RFIL73 want = f;
    AssignModel model{want};
    I4 win = c.in, wout = c.out, wierr = -1, in = c.in, out = c.out, ierr = -1;
    const I4 ipsw = static_cast<I4>(rng() % 3);
    model.call(win, c.intype, wout, c.outtype, ipsw, wierr);
    SRES73(in, c.intype, out, c.outtype, ipsw, ierr);
    // A completion that fails (here after a damaged slot left the data handling system's error flag set) is the
    // call's status, the assignment made all the same.
    if (ierr < 0) {
      EXPECT_FALSE(model.completed.empty());
      EXPECT_LT(dhs::dhscom().IERR, 0);
      wierr = ierr;
    }
    ASSERT_EQ(std::vector<I4>({ierr, in, out, f.input, f.output, f.print_switch}),
              std::vector<I4>({wierr, win, wout, want.input, want.output, want.print_switch}));
    for (std::size_t k = 0; k < RFIL73::SLOTS; ++k) {
      ASSERT_EQ(f.slot[k].unit, want.slot[k].unit) << k;
      ASSERT_EQ(f.slot[k].type, want.slot[k].type) << k;
      ASSERT_EQ(f.slot[k].look_ahead, want.slot[k].look_ahead) << k;
      ASSERT_EQ(f.slot[k].record_size, want.slot[k].record_size) << k;
    }
    const RDIR73& d = rdir73();
    // (A two-reference table without records has no extents to be laid out with: it stays as it is; so does a
    // table whose completion fails, here after a damaged slot left the data handling system's error flag set.)
    for (const I8 unit : model.completed) {
      for (I8 b = 1; b <= d.NGROUP; ++b) {
        const I8 ind = RDIR73::ind_of(b);
        const bool can_complete =
            (code_nref(d.at(ind, NRTAB)) <= 1 || d.at(ind, NWTAB) > 0) && dhs::dhscom().IERR >= 0;
        EXPECT_FALSE(can_complete && d.at(ind, IFTAB) == unit && d.at(ind, NWALL) < 0) << d.entry_name(b);
        completions += before.at(ind, IFTAB) == unit && before.at(ind, NWALL) < 0 && d.at(ind, NWALL) >= 0;
      }
    }
    ASSERT_TRUE(d.consistent());
  }
  EXPECT_GT(temporary, 5);
  EXPECT_GT(completions, 5);  // tables that were temporary and are on the file now
  I4 ierr = 0;
  CLOS73(0, ierr);
}

}  // namespace

namespace {

TEST(ResultsFiles, DefinitionRecordsOnSequentialFiles) {
  dhs_test::Listing listing;
  start();
  const std::string vif = listing.connect_unit(31, "out.vif");
  ASSERT_EQ(sres(0, "DEFAULT", 31, "FORMATTED"), 0);
  I4 ierr = 55;
  const std::array<I4, 3> dims{100, 0, 0};
  PTAB73("GNODE", dims, 31, ierr);   // predefined, single precision: nothing on a formatted file
  PTAB73("MYDATA", dims, 2, ierr);   // not predefined: -4, 2, 100, 0
  PTAB73("GNODE", dims, 231, ierr);  // double precision: -4, 231, 100, 24.16 and FORMAT24
  const std::array<I4, 3> three{7, 8, 9};
  PTAB73("MYDATA3", three, 203, ierr);  // width 24 now: -6, 203, 7, 8, 9, 24.16 over two lines
  EXPECT_EQ(ierr, 55);  // left as the caller set it
  EXPECT_EQ(rfil73().slot[static_cast<std::size_t>(rfil73().output - 1)].width, 24);
  platform::recio::close(31);
  EXPECT_EQ(keldar_test::read_lines(vif),
            (std::vector<std::string>{
                "MYDATA   -4.00000000E+00  2.00000000E+00  1.00000000E+02  0.00000000E+00",
                "GNODE    -4.00000000E+00  2.31000000E+02  1.00000000E+02  2.41600000E+01",
                "FORMAT24            2.00           24.16",
                "MYDATA3  -6.0000000000000000E+00  2.0300000000000000E+02  7.0000000000000000E+00  "
                "8.0000000000000000E+00",
                "          9.0000000000000000E+00  2.4160000000000000E+01",
                "FORMAT24            2.00           24.16"}));  // also at width 24

  // Unformatted: the name and four 4-byte reals, then FORMAT24 with 2.0 and 24.16.
  const std::string viu = listing.connect_unit(32, "out.viu");
  platform::recio::close(32);
  platform::recio::OpenSpec spec;
  spec.file = viu;
  spec.form = platform::recio::Form::Unformatted;
  spec.status = platform::recio::Status::Replace;
  ASSERT_EQ(platform::recio::open(32, spec), 0);
  ASSERT_EQ(sres(0, "DEFAULT", 32, "UNFORMATTED"), 0);
  PTAB73("GNODE", dims, 231, ierr);
  platform::recio::close(32);
  const std::string bytes = keldar_test::read_file(viu);
  auto record = [&](std::size_t at, std::size_t n) { return bytes.substr(at + 4, n); };
  auto float_at = [&](std::size_t at) {
    float v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  ASSERT_EQ(bytes.size(), 2u * (4 + 24 + 4));
  EXPECT_EQ(record(0, 8), "GNODE   ");
  EXPECT_EQ(float_at(12), -4.0f);
  EXPECT_EQ(float_at(16), 231.0f);
  EXPECT_EQ(float_at(20), 100.0f);
  EXPECT_EQ(float_at(24), 24.16f);
  EXPECT_EQ(record(32, 8), "FORMAT24");
  EXPECT_EQ(float_at(44), 2.0f);
  EXPECT_EQ(float_at(48), 24.16f);
}

}  // namespace

// Random sequences of the record library's calls on three results files at once: puts in every order (records
// of one, two and three references, chains, records long enough to hold whole blocks), gets, deletions of records
// and groups, PTAB73 with sizes and without, completions, switches between the files, sets closed, files closed
// and opened again, another file opened on a file's slot, and a failure injected now and then (the data handling system's error word left negative
// before a call, or the disk full from a write within it), the call then made again with room. A model holds
// every record put with a status that stores it: a get or a walk that answers with a record gives its words; a
// file whose state the model knows (each file until a close drops its directory without its set closed; again
// once its records are walked) answers every record the model holds. After every call the directory, the
// scratch arrays, the held table and the buffer pool keep their invariants. The sequences run at the build's
// limits of the held table and at lowered ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/test_support.hpp"
#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/full_disk.hpp"
#include "ifrecords/held_table.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "ifrecords/results_fixture.hpp"
#include "iftoolkit/toolkit.hpp"

namespace {

using namespace ifrecords;
using ifrecords_test::disk;
using F = std::vector<float>;
using Refs = std::array<I4, 3>;

// The groups: their names, type codes, reference counts, reach of each reference, and whether their records
// are chained (group type 5: the second reference in word 6).
struct Group {
  const char* name;
  I4 code, nref;
  std::array<I4, 3> reach;
  bool chain;
};
const Group kGroups[] = {
    {"RONE", 1, 1, {14, 0, 0}, false},   // unknown name: a one-reference temporary table at its first put
    {"RTWO", 2, 2, {6, 7, 0}, false},    // tables of given sizes and temporary lists
    {"RTHREE", 3, 3, {3, 3, 3}, false},  //
    {"BNLOAD", 52, 2, {4, 3, 0}, true},  // chains
    {"RBIG", 2, 2, {30, 70, 0}, false},  // a table of several pieces of the held table
};
constexpr int kFiles[] = {3, 4, 5};

// By file, group and references: the records stored there, in the order put (more than one in a chain).
using Model = std::map<int, std::map<std::string, std::map<Refs, std::vector<F>>>>;

Refs key_of(const Group& g, const F& r) {
  Refs k{};
  if (g.nref >= 1) k[0] = static_cast<I4>(r[1]);
  if (g.nref >= 2) k[1] = static_cast<I4>(r[g.chain ? 5 : 2]);
  if (g.nref >= 3) k[2] = static_cast<I4>(r[3]);
  return k;
}

struct Sequence {
  std::mt19937 random;
  std::string dir;
  Model model;
  std::map<int, bool> known;          // whether the model knows the file's records
  std::map<int, std::string> names;  // the file open on each slot
  int current = 0;
  int serial = 0;
  int injected = 0;
  bool retried = false;  // the last call was made again after a failure injected into it
  std::vector<I4> statuses;  // what each call answered at last (1 where a failure was injected), each get and walk

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
  bool chance(int in) { return pick(in) == 0; }

  // The invariants after every call.
  void sound(const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(rdir73().consistent());
    ASSERT_TRUE(detail::scratch_arrays_consistent());
    ASSERT_TRUE(detail::held_table().consistent());
    ASSERT_TRUE(dhs::pool_consistent());
  }

  I8 entry_of(const Group& g) { return ifrecords_test::output_entry(g.name); }
  bool temporary(const Group& g) {
    const I8 ind = entry_of(g);
    return ind > 0 && rdir73().at(ind, NWALL) == -1;
  }

  F record_for(const Group& g, const Refs& r) {
    ++serial;
    const int len = chance(25) ? 2100 + pick(400) : 6 + pick(30);
    F w(static_cast<std::size_t>(len));
    for (int k = 1; k <= len; ++k) w[static_cast<std::size_t>(k - 1)] = static_cast<float>(serial * 3000 + k);
    w[0] = static_cast<float>(len);
    if (g.nref >= 1) w[1] = static_cast<float>(r[0]);
    if (g.nref >= 2) w[g.chain ? 5 : 2] = static_cast<float>(r[1]);
    if (g.nref >= 3) w[3] = static_cast<float>(r[2]);
    return w;
  }
  Refs refs_for(const Group& g) {
    Refs r{};
    for (int k = 0; k < g.nref; ++k) r[static_cast<std::size_t>(k)] = 1 + pick(g.reach[static_cast<std::size_t>(k)]);
    return r;
  }
  std::array<I4, 3> sizes_for(const Group& g) {
    if (chance(2)) return {chance(2) ? -1 : 0, 0, 0};  // not given: a temporary table
    std::array<I4, 3> s{};
    for (int k = 0; k < std::max<I4>(g.nref, 1); ++k)
      s[static_cast<std::size_t>(k)] = 1 + pick(g.reach[static_cast<std::size_t>(k)] + 2);
    return s;
  }

  // CALL, once; when a failure is injected into it and it answers one, made again with room. The status it
  // answers at last. A call that gives a table's space back (DTAB73) meets no full disk: a release that the
  // data handling system's account takes in part and fails is given back again when the call is made again.
  I4 call(const std::string& what, const std::function<I4()>& act, bool gives_back = false) {
    const bool inject = chance(12);
    if (inject) {
      ++injected;
      if (chance(2) || gives_back) dhs::dhscom().IERR = -1;  // as a failed transfer leaves it
      else disk = {true, 0, 1 + pick(3), false};
    }
    I4 s = act();
    retried = false;
    if (inject) {
      disk = {};
      dhs::dhscom().IERR = 0;
      retried = s < 0;
      if (retried) s = act();
    }
    EXPECT_GE(dhs::dhscom().IERR, 0) << what << " answered " << s;
    // A call into which a failure was injected may meet it at one limit and not at another (the held table
    // writes at other times), and answer otherwise (7305 where the table was widened by the call that failed).
    statuses.push_back(inject ? 1 : s);
    dhs::dhscom().IERR = 0;
    sound(what);
    return s;
  }

  // A record of group G got by references R: a record given back is the model's; where the model knows the
  // file, a record it holds is given back (a temporary list of two or three references answers that its table
  // is temporary or the references outside it) and one it does not hold is not.
  void get(const Group& g, const Refs& r) {
    F rec(3000, -1);
    I4 nwr = 0, ierr = 99;
    GRES73(g.name, nwr, r, g.nref, rec, 3000, ierr);
    rec.resize(static_cast<std::size_t>(std::max<I4>(nwr, 0)));
    statuses.push_back(ierr);
    const auto& held = model[current][g.name];
    const auto at = held.find(r);
    const bool answered = ierr == 0 || ierr == kMoreRecords || ierr == kLastRecord;
    const I4 single = g.chain ? kLastRecord : 0;
    const std::string id = std::string(g.name) + " " + std::to_string(r[0]) + " " + std::to_string(r[1]) + " " +
                           std::to_string(r[2]) + " on file " + std::to_string(current);
    if (answered) {
      ASSERT_NE(at, held.end()) << id << " answered " << ierr << " for a record never put";
      EXPECT_EQ(rec, at->second.front()) << id;
      EXPECT_EQ(ierr, at->second.size() > 1 ? kMoreRecords : single) << id;
    } else if (at != held.end()) {
      const bool listing = g.nref >= 2 && temporary(g) && (ierr == kOutsideTable || ierr == kTableTemporary);
      EXPECT_TRUE(listing) << id << " answered " << ierr << " for a record put";
    }
    dhs::dhscom().IERR = 0;
  }

  void put(const Group& g) {
    if (g.nref >= 2 && entry_of(g) == 0) table(g);
    const Refs r = refs_for(g);
    const F rec = record_for(g, r);
    const auto act = [&] {
      I4 ierr = 99, maxw = static_cast<I4>(rec.size());
      PRES73(g.name, maxw, rec, maxw, ierr);
      return ierr;
    };
    const bool listing = g.nref >= 2 && temporary(g);
    const I4 s = call("PRES73 " + std::string(g.name), act);
    ASSERT_GE(s, 0) << g.name;
    auto& held = model[current][g.name];
    const bool had = held.count(r) > 0;
    if (s == kAlreadyEstablished) {
      EXPECT_TRUE(had) << g.name << " refused a record never put";
      return;
    }
    // A temporary list takes a second record of one key, and its completion drops it (7307).
    if (g.chain || !had) {
      held[r].push_back(rec);
    } else {
      EXPECT_TRUE(listing) << g.name << " stored a record over one put";
    }
  }

  void table(const Group& g) {
    const std::array<I4, 3> sizes = sizes_for(g);
    I4 s = call("PTAB73 " + std::string(g.name), [&] {
      I4 ierr = 99;
      PTAB73(g.name, sizes, g.code, ierr);
      return ierr;
    });
    EXPECT_GE(s, 0) << g.name;
  }

  // ROUTINE (of a group's name and a status: PTCL73, DTAB73) on group G, through call.
  I4 on_group(const char* what, void (*routine)(std::string_view, I4&), const Group& g, bool gives_back = false) {
    return call(
        std::string(what) + " " + g.name,
        [&] {
          I4 ierr = 99;
          routine(g.name, ierr);
          return ierr;
        },
        gives_back);
  }

  void complete(const Group& g) { EXPECT_GE(on_group("PTCL73", PTCL73, g), 0) << g.name; }

  void delete_record(const Group& g) {
    const Refs r = refs_for(g);
    const bool listing = g.nref >= 2 && temporary(g);
    const I4 s = call("DREC73 " + std::string(g.name), [&] {
      I4 nwr = 0, ierr = 99;
      DREC73(g.name, nwr, r, g.nref, ierr);
      return ierr;
    });
    ASSERT_GE(s, 0) << g.name;
    auto& held = model[current][g.name];
    // A deletion made again after its entry was cleared finds the entry empty.
    if (s != 0 && !listing && !retried) {
      EXPECT_EQ(held.count(r), 0u) << g.name << " answered " << s << " for a record put";
    }
    if (s == 0 || (s == kRecordEmpty && retried)) held.erase(r);
  }

  void delete_group(const Group& g) {
    const I4 s = on_group("DTAB73", DTAB73, g, true);
    ASSERT_GE(s, 0) << g.name;
    if (s != kNoTable) model[current].erase(g.name);
  }

  void close_set() {
    const I4 s = call("PSEL73", [] {
      I4 ierr = 99;
      PSEL73(1, ierr);
      return ierr;
    });
    EXPECT_TRUE(s == 0 || s == kSetReplaced) << s;
  }

  // The current file becomes FILE (input and output); a file whose directory a close dropped has its set
  // selected and its records walked.
  void switch_to(int file) {
    const I4 s = call("SRES73", [&] {
      I4 in = file, out = file, ierr = 99;
      SRES73(in, "TREMAL", out, "TREMAL", 0, ierr);
      return ierr;
    });
    EXPECT_EQ(s, 0);
    current = file;
    if (!known[file]) select_and_walk();
  }

  // The current file's set selected and every group walked: each record the model's, and the model then holds
  // what the file holds.
  void select_and_walk() {
    I4 ref = 1, ierr = 99;
    CSEL73(ref, ierr);
    ASSERT_TRUE(ierr == 0 || ierr == kSetNotFound) << ierr;
    sound("CSEL73");
    auto& held = model[current];
    std::map<std::string, std::map<Refs, std::vector<F>>> found;
    for (const Group& g : kGroups) {
      SFIR73(g.name, 0, ierr);
      const bool records = ierr == 0;  // a group without records ends at once (7303, 7309)
      for (int n = 0; n < 10000 && records; ++n) {
        F rec(3000, -1);
        I4 nwr = 0, maxw = 3000;
        GREC73(std::string_view(g.name), nwr, rec, maxw, ierr);
        if (ierr == kEndOfGroup || ierr == kNoTable) break;
        ASSERT_TRUE(ierr == 0 || ierr == kMoreRecords || ierr == kLastRecord) << g.name << " walked to " << ierr;
        rec.resize(static_cast<std::size_t>(nwr));
        statuses.push_back(ierr);
        found[g.name][key_of(g, rec)].push_back(rec);
      }
      for (const auto& [r, recs] : found[g.name]) {
        const auto at = held[g.name].find(r);
        ASSERT_NE(at, held[g.name].end()) << g.name << " walked to a record never put";
        EXPECT_EQ(recs, at->second) << g.name;
      }
    }
    dhs::dhscom().IERR = 0;
    held = found;
    known[current] = true;
  }

  // The records the model holds for FILE, its groups without records left out.
  std::map<std::string, std::map<Refs, std::vector<F>>> held_records(int file) {
    std::map<std::string, std::map<Refs, std::vector<F>>> m;
    for (const auto& [name, recs] : model[file])
      for (const auto& [r, rec] : recs)
        if (!rec.empty()) m[name][r] = rec;
    return m;
  }

  // The set closed (or not), every file's directory dropped with the current file's close, the file opened
  // again and its set selected: after a set closed, every record of a file the model knew reads back.
  void close_and_open() {
    const bool set = !chance(4);
    if (set) close_set();
    I4 ierr = 99;
    CLOS73(0, ierr);
    ASSERT_EQ(ierr, 0);
    for (const int file : kFiles) known[file] = false;
    std::string status = "OLD     ";
    OPEN73(current, dir + "/", names[current], ".vin", status);
    ASSERT_EQ(status.substr(0, 7), "RESULTS");
    I4 in = current, out = current;
    SRES73(in, "TREMAL", out, "TREMAL", 0, ierr);
    ASSERT_EQ(ierr, 0);
    sound("OPEN73");
    const auto before = held_records(current);
    select_and_walk();
    if (set) {
      EXPECT_EQ(held_records(current), before);
    }
  }

  // Another file opened NEW on the current file's slot (the current file closed without its set) and made
  // the current one: it holds no record.
  void open_anew() {
    std::string status = "NEW     ";
    names[current] = "r" + std::to_string(current) + "n" + std::to_string(serial);
    OPEN73(current, dir + "/", names[current], ".vin", status);
    ASSERT_EQ(dhs::dhscom().IERR, 0);
    I4 in = current, out = current, ierr = 99;
    SRES73(in, "TREMAL", out, "TREMAL", 0, ierr);
    ASSERT_EQ(ierr, 0);
    sound("OPEN73 NEW");
    model[current].clear();
    for (const Group& g : kGroups) EXPECT_EQ(entry_of(g), 0) << g.name;
  }

  void step() {
    const Group& g = kGroups[static_cast<std::size_t>(pick(static_cast<int>(std::size(kGroups))))];
    const int what = pick(100);
    if (what < 45) put(g);
    else if (what < 65) get(g, refs_for(g));
    else if (what < 70) delete_record(g);
    else if (what < 73) delete_group(g);
    else if (what < 80) table(g);
    else if (what < 85) complete(g);
    else if (what < 92) switch_to(kFiles[pick(3)]);
    else if (what < 96) close_set();
    else if (what < 99) close_and_open();
    else open_anew();
  }

  void run(int steps, std::size_t held, std::size_t known_pieces, std::size_t waiting) {
    ifrecords_test::start_records({.md_files = 5, .area = 7000, .scratch_arrays = true});
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    detail::held_table().held_limit = held;
    detail::held_table().known_limit = known_pieces;
    detail::held_table().limit = waiting;
    iftoolkit::md_files().unit = {12, 13, 7, 8, 14};
    for (const int file : kFiles) {
      std::string status = "NEW     ";
      names[file] = "r" + std::to_string(file);
      OPEN73(file, dir + "/", names[file], ".vin", status);
      ASSERT_EQ(dhs::dhscom().IERR, 0);
      known[file] = true;
    }
    switch_to(kFiles[0]);
    for (int k = 0; k < steps && !::testing::Test::HasFatalFailure(); ++k) step();
  }
};

// The held table's limits (pieces held, known, entries waiting): the build's, and lowered.
struct Limits {
  const char* id;
  std::size_t held, known, waiting;
};

TEST(RandomSequences, EveryRecordPutReadsBackAsPut) {
  const detail::HeldTable build{};
  const Limits limits[] = {{"build's", build.held_limit, build.known_limit, build.limit},
                           {"2 pieces", 2, 1, 1},
                           {"3 pieces", 3, 2, 4},
                           {"40 pieces", 40, 1, 1},
                           {"no piece held", 0, 1, 1}};
  int injected = 0;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::vector<I4> first;
    for (const Limits& l : limits) {
      SCOPED_TRACE(std::string(l.id) + ", seed " + std::to_string(seed));
      dhs_test::Listing listing;
      Sequence s;
      s.random.seed(seed);
      s.dir = listing.path();
      s.run(400, l.held, l.known, l.waiting);
      ASSERT_FALSE(HasFatalFailure());
      injected += s.injected;
      // The same calls answer the same at every limit.
      if (first.empty()) first = s.statuses;
      EXPECT_EQ(s.statuses, first);
    }
  }
  EXPECT_GT(injected, 100);
}

}  // namespace

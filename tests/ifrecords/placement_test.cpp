// Record placement on results files: one model written packed and one record per block reads back the same
// (by reference, walks in every order, counts, and a whole-file copy of each); on a packed file deleting,
// lengthening and dropping a group never disturb the records that share their blocks; and a packed file
// of some thousands of records holds about their words.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/results_fixture.hpp"
#include "ifrecords/switches.hpp"
#include "iftoolkit/toolkit.hpp"
#include "ifrecords/test_groups.hpp"

namespace {

using namespace ifrecords;
using F = std::vector<float>;
using Key = std::array<I4, 3>;
using ifrecords_test::Group;
using ifrecords_test::ref_words;

void start() { ifrecords_test::start_records({.md_files = 4, .area = 60000, .scratch_arrays = true}); }

void open(dhs_test::Listing& listing, I4 file, const std::string& name, const char* keyword) {
  std::string status = keyword;
  OPEN73(file, listing.path() + "/", name, ".vin", status);
  ASSERT_NE(status.substr(0, 5), "ERROR") << name;
}

const std::vector<Group> groups = {{"PLC0", 0, false},   {"PLC1", 1, true},    {"PLC1T", 1, false},
                                   {"PLC1D", 201, true}, {"PLC31", 31, false}, {"PLC2", 2, true},
                                   {"PLC2T", 2, false},  {"PLC2D", 202, false}, {"PLC3", 3, true},
                                   {"PLC3T", 3, false},  {"PLC5", 52, true},   {"PLC5T", 52, false}};

using Model = std::map<std::string, std::map<Key, std::vector<F>>>;
// The writing order: group and identification of each record, groups interleaved so that every block is
// shared by several groups (a type-5 chain keeps the order of its records).
using Order = std::vector<std::pair<std::string, Key>>;

// Mostly short records (a few words, as nodes and elements), some long ones across blocks.
Model make_model(Order& order) {
  std::mt19937 gen(35);
  std::uniform_int_distribution<int> ref(1, 6), len(1, 3000), coin(0, 9);
  Model model;
  std::map<std::string, int> sequence;
  for (int n = 0; n < 1500; ++n) {
    const Group& g = groups[static_cast<std::size_t>(n) % groups.size()];
    const std::array<int, 3> at = ref_words(g);
    Key k{0, 0, 0};
    for (int r = 0; r < g.nref(); ++r) k[static_cast<std::size_t>(r)] = ref(gen);
    if (g.nref() == 0) k[0] = ++sequence[g.name];
    if (g.type() != 5 && g.nref() > 0 && model[g.name].count(k)) continue;
    int need = 1;
    for (int r = 0; r < g.nref(); ++r) need = std::max(need, at[static_cast<std::size_t>(r)]);
    int words = std::max(need, coin(gen) == 0 ? len(gen) : need + coin(gen));
    F rec(static_cast<std::size_t>(words));
    for (std::size_t w = 0; w < rec.size(); ++w) rec[w] = static_cast<float>((n * 7 + static_cast<int>(w)) % 1000) / 4;
    rec[0] = static_cast<float>(rec.size());
    for (int r = 0; r < g.nref(); ++r)
      rec[static_cast<std::size_t>(at[static_cast<std::size_t>(r)] - 1)] = float(k[static_cast<std::size_t>(r)]);
    model[g.name][k].push_back(rec);
    order.emplace_back(g.name, k);
  }
  return model;
}

// The model's records put in one order on the current output; the set closed as result set 1.
void write(const Model& model, const Order& order) {
  I4 ierr = 0;
  for (const Group& g : groups) {
    const std::array<I4, 3> dims = g.fixed ? std::array<I4, 3>{3, 3, 3} : std::array<I4, 3>{-1, -1, -1};
    PTAB73(g.name, dims, g.code, ierr);
    ASSERT_GE(ierr, 0) << g.name;
  }
  std::map<std::pair<std::string, Key>, std::size_t> next;
  for (const auto& [name, k] : order) {
    const F* rec = &model.at(name).at(k)[next[{name, k}]++];
    I4 maxw = static_cast<I4>(rec->size());
    PRES73(name, maxw, *rec, maxw, ierr);
    ASSERT_TRUE(ierr == 0 || ierr == kOutsideTable) << name << " " << ierr;
  }
  PSEL73(1, ierr);
  ASSERT_EQ(ierr, 0);
}

// What every reader gives on the current input: records by reference, walks in each order, counts.
struct Reading {
  std::map<std::string, std::map<Key, F>> by_ref;
  std::map<std::string, std::vector<std::vector<F>>> walks;
  std::map<std::string, std::array<I4, 5>> counts;
  bool operator==(const Reading&) const = default;
};

Reading read(const Model& model) {
  Reading out;
  F buf(3000);
  I4 ierr = 0;
  for (const Group& g : groups) {
    for (const auto& [k, chain] : model.at(g.name)) {
      I4 nwr = 0;
      GRES73(g.name, nwr, k, g.nref(), buf, 3000, ierr);
      EXPECT_TRUE(ierr == 0 || ierr == kMoreRecords || ierr == kLastRecord) << g.name << " " << ierr;
      out.by_ref[g.name][k] = F(buf.begin(), buf.begin() + std::max(nwr, 0));
    }
    const int orders = g.nref() == 3 ? 3 : g.nref() == 2 ? 2 : 1;
    for (int order = 1; order <= orders; ++order) {
      std::vector<F> got;
      SFIR73(g.name, order, ierr);
      for (int guard = 0; guard < 2000; ++guard) {
        I4 nwr = 0, maxw = 3000;
        GREC73(g.name, nwr, buf, maxw, ierr);
        if (ierr == kEndOfGroup || ierr < 0) break;
        got.emplace_back(buf.begin(), buf.begin() + nwr);
      }
      EXPECT_EQ(ierr, kEndOfGroup) << g.name;
      out.walks[g.name].push_back(got);
    }
    I4 nrec = 0, nref = 0;
    std::array<I4, 3> ranges{};
    GNRC73(g.name, nrec, ranges, nref, ierr);
    out.counts[g.name] = {nrec, nref, ranges[0], ranges[1], ranges[2]};
  }
  return out;
}

// The reading agrees with the model it was written from (an oracle independent of the file).
void expect_model(const Reading& r, const Model& model) {
  for (const Group& g : groups) {
    SCOPED_TRACE(g.name);
    std::vector<F> want;
    for (const auto& [k, chain] : model.at(g.name)) {
      EXPECT_EQ(r.by_ref.at(g.name).at(k), chain.front());
      want.insert(want.end(), chain.begin(), chain.end());
    }
    std::sort(want.begin(), want.end());
    for (std::vector<F> walk : r.walks.at(g.name)) {
      std::sort(walk.begin(), walk.end());
      EXPECT_EQ(walk, want) << walk.size() << " " << want.size();
    }
    EXPECT_EQ(static_cast<std::size_t>(r.counts.at(g.name)[0]), want.size());
  }
}

TEST(Placement, PackedAndOneRecordPerBlockReadTheSame) {
  dhs_test::Listing listing;
  start();
  Order order;
  const Model model = make_model(order);
  std::map<bool, Reading> direct, copied;
  std::map<bool, std::uintmax_t> size;
  for (const bool packed : {true, false}) {
    SCOPED_TRACE(packed ? "packed" : "one record per block");
    set_packed_placement(packed);
    const std::string name = packed ? "packed" : "blocks";
    open(listing, 3, name, "NEW     ");
    write(model, order);
    I4 ierr = 0;
    RSEL73(ierr);
    CLOS73(0, ierr);
    ASSERT_EQ(ierr, 0);
    size[packed] = std::filesystem::file_size(listing.path() + "/" + name + ".vin");

    open(listing, 3, name, "OLD     ");
    I4 set = 1;
    CSEL73(set, ierr);
    ASSERT_EQ(ierr, 0);
    direct[packed] = read(model);
    expect_model(direct[packed], model);
    // The whole-file copy of the set into a new file (written packed either way), read back the same.
    set_packed_placement(true);
    open(listing, 4, name + "_copy", "NEW     ");
    I4 in = 3, out = 4;
    SRES73(in, "TREMAL", out, "TREMAL", 0, ierr);
    CSEL73(set, ierr);
    ASSERT_EQ(ierr, 0);
    MRES73(11, ierr);
    ASSERT_GE(ierr, 0);
    PSEL73(1, ierr);
    ASSERT_EQ(ierr, 0);
    RSEL73(ierr);
    CLOS73(0, ierr);
    ASSERT_EQ(ierr, 0);
    open(listing, 4, name + "_copy", "OLD     ");
    CSEL73(set, ierr);
    ASSERT_EQ(ierr, 0);
    copied[packed] = read(model);
    expect_model(copied[packed], model);
    for (const Group& g : groups) {
      EXPECT_EQ(copied[packed].by_ref[g.name], direct[packed].by_ref[g.name]) << g.name;
      EXPECT_EQ(copied[packed].walks[g.name], direct[packed].walks[g.name]) << g.name;
      EXPECT_EQ(copied[packed].counts[g.name], direct[packed].counts[g.name]) << g.name;
    }
    EXPECT_TRUE(dhs::pool_consistent());
    RSEL73(ierr);
    CLOS73(0, ierr);
  }
  EXPECT_TRUE(direct[true] == direct[false]);
  EXPECT_TRUE(copied[true] == copied[false]);
  EXPECT_TRUE(copied[true] == direct[true]);
  EXPECT_LT(size[true] * 4, size[false]);  // most records are a few words
}

// The words of every record of GROUP on the current input, by reference.
std::map<Key, F> records_of(const std::string& group, I4 nref, const std::vector<Key>& keys) {
  std::map<Key, F> out;
  F buf(6000);
  for (const Key& k : keys) {
    I4 nwr = 0, ierr = 0;
    GRES73(group, nwr, k, nref, buf, 6000, ierr);
    if (ierr == 0 || ierr == kMoreRecords || ierr == kLastRecord) out[k] = F(buf.begin(), buf.begin() + nwr);
  }
  return out;
}

F record(int words, float ref, float seed) {
  F r(static_cast<std::size_t>(words));
  for (std::size_t w = 0; w < r.size(); ++w) r[w] = seed + static_cast<float>(w % 97);
  r[0] = static_cast<float>(words);
  if (words > 1) r[1] = ref;
  return r;
}

TEST(Placement, DeletingAndLengtheningLeaveNeighboursWhole) {
  dhs_test::Listing listing;
  start();
  set_packed_placement(true);
  open(listing, 3, "neighbours", "NEW     ");
  I4 in = 3, out = 3, ierr = 0;
  SRES73(in, "TREMAL", out, "TREMAL", 0, ierr);
  const std::array<I4, 3> dims{200, 0, 0};
  for (const char* g : {"NBA", "NBB", "NBD"}) {
    PTAB73(g, dims, std::string(g) == "NBD" ? 201 : 1, ierr);
    ASSERT_EQ(ierr, 0);
  }
  const std::array<I4, 3> chains{200, 2, 0};
  PTAB73("NB5", chains, 52, ierr);  // several records per identification (n, 1), chained
  ASSERT_EQ(ierr, 0);
  // NBA and NBB interleaved: short records, and every tenth NBA record long enough to hold whole blocks.
  std::map<std::string, std::map<Key, F>> want;
  auto put = [&](const std::string& g, const F& r) {
    I4 maxw = static_cast<I4>(r.size());
    if (g == "NBD") {
      std::vector<double> dr(r.begin(), r.end());
      PRES73_D(g, maxw, dr, maxw, ierr);
    } else {
      PRES73(g, maxw, r, maxw, ierr);
    }
    ASSERT_EQ(ierr, 0) << g;
    want[g][{static_cast<I4>(r[1]), 0, 0}] = r;
  };
  auto put5 = [&](int n, int words, float seed) {  // a chain's first record is the one read by reference
    F r = record(words, float(n), seed);
    r[5] = 1;
    I4 maxw = static_cast<I4>(r.size());
    PRES73("NB5", maxw, r, maxw, ierr);
    ASSERT_EQ(ierr, 0);
    want["NB5"].insert({{n, 1, 0}, r});
  };
  for (int n = 1; n <= 150; ++n) {
    put("NBA", record(n % 10 == 0 ? 2500 + n : 3 + n % 5, float(n), float(n)));
    put("NBB", record(5, float(n), 1000.0f + float(n)));
    put("NBD", record(n % 25 == 0 ? 1500 : 4, float(n), 2000.0f + float(n)));
    put5(n, 7, 7000.0f + float(n));
    if (n % 10 == 5) put5(n, 2500, 7500.0f + float(n));
  }
  std::vector<Key> keys, keys5;
  for (int n = 1; n <= 200; ++n) {
    keys.push_back({n, 0, 0});
    keys5.push_back({n, 1, 0});
  }
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    for (const auto& [g, recs] : want)
      EXPECT_EQ(g == "NB5" ? records_of(g, 2, keys5) : records_of(g, 1, keys), recs) << g;
  };
  check("written");

  // Delete the long records and some short ones; lengthen others, which moves them and frees their place.
  I4 nwr = 0;
  const struct { const char* group; int first, step; } deletions[] = {{"NBA", 10, 10}, {"NBB", 3, 7}, {"NBD", 25, 25}};
  for (const auto& del : deletions)
    for (int n = del.first; n <= 150; n += del.step) {
      const std::array<I4, 3> r{n, 0, 0};
      DREC73(del.group, nwr, r, 1, ierr);
      ASSERT_EQ(ierr, 0);
      want[del.group].erase({n, 0, 0});
    }
  for (int n = 5; n <= 150; n += 10) {  // whole chains, each with a long record
    const std::array<I4, 3> r{n, 1, 0};
    DREC73("NB5", nwr, r, 2, ierr);
    ASSERT_EQ(ierr, 0);
    want["NB5"].erase({n, 1, 0});
  }
  for (int n = 1; n <= 150; n += 11) {
    if (!want["NBA"].count({n, 0, 0})) continue;
    F& r = want["NBA"][{n, 0, 0}];
    const F tail(3000, 7.5f + float(n));
    const std::array<I4, 3> ref{n, 0, 0};
    I4 nw = static_cast<I4>(tail.size());
    PREM73("NBA", static_cast<I4>(r.size() + tail.size()), ref, 1, static_cast<I4>(r.size()) + 1, tail, nw, ierr);
    ASSERT_EQ(ierr, 0) << n;
    r[0] = static_cast<float>(r.size() + tail.size());
    r.insert(r.end(), tail.begin(), tail.end());
  }
  check("after deleting and lengthening");

  // New records take the space given back: none of them may land on a record still there.
  for (int n = 151; n <= 200; ++n) {
    put("NBA", record(n % 2 ? 2100 : 6, float(n), 3000.0f + float(n)));
    put("NBB", record(2300, float(n), 4000.0f + float(n)));
    put("NBD", record(1200, float(n), 5000.0f + float(n)));
  }
  check("after new records");
  // A whole group dropped, and its space taken by another.
  DTAB73("NBB", ierr);
  ASSERT_GE(ierr, 0);
  want.erase("NBB");
  PTAB73("NBC", dims, 1, ierr);
  ASSERT_EQ(ierr, 0);
  for (int n = 1; n <= 200; ++n) put("NBC", record(n % 3 ? 2 : 1800, float(n), 6000.0f + float(n)));
  check("after dropping a group");

  PSEL73(1, ierr);
  ASSERT_EQ(ierr, 0);
  RSEL73(ierr);
  CLOS73(0, ierr);
  ASSERT_EQ(ierr, 0);
  open(listing, 3, "neighbours", "OLD     ");
  I4 set = 1;
  CSEL73(set, ierr);
  ASSERT_EQ(ierr, 0);
  check("reopened");
  EXPECT_TRUE(dhs::pool_consistent());
  CLOS73(0, ierr);
}

// A global block of hexahedra as a results file holds (nodes, coordinates, elements, element references,
// and displacements of two cases): the packed file within 1.3 times the bytes its records and their
// table entries take; one record per block many times that.
TEST(Placement, APackedFileHoldsAboutTheWordsOfItsRecords) {
  dhs_test::Listing listing;
  start();
  std::map<bool, double> ratio;
  for (const bool packed : {true, false}) {
    set_packed_placement(packed);
    const std::string name = packed ? "global_packed" : "global_blocks";
    open(listing, 3, name, "NEW     ");
    const int n = 8, m = n + 1, cases = 2;
    double bytes = 0;  // 4 per record value, 8 per table entry
    I4 ierr = 0;
    auto put = [&](const char* g, const F& rec) {
      I4 maxw = static_cast<I4>(rec.size());
      PRES73(g, maxw, rec, maxw, ierr);
      ASSERT_GE(ierr, 0) << g;
      bytes += 4.0 * static_cast<double>(rec.size()) + 8;
    };
    const int nodes = m * m * m;
    for (int v = 1; v <= nodes; ++v) put("GNODE", {5, float(v), float(v), 6, 123456});
    for (int v = 1; v <= nodes; ++v) put("GCOORD", {5, float(v), 1e5f + float(v % m), 5e4f + float(v / m % m), 0});
    for (int e = 1; e <= n * n * n; ++e) {
      F rec{13, float(e), float(e), 21, 0};
      for (int c = 0; c < 8; ++c) rec.push_back(float(e + c));
      put("GELMNT1", rec);
      put("GELREF1", {13, float(e), 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    }
    const std::array<I4, 3> dims{cases, nodes, 0};
    PTAB73("RVNODDIS", dims, 2, ierr);
    for (int c = 1; c <= cases; ++c)
      for (int v = 1; v <= nodes; ++v) put("RVNODDIS", {11, float(c), float(v), 1, 0, 1e-3f, 2e-3f, 3e-3f, 0, 0, 0});
    PSEL73(1, ierr);
    ASSERT_EQ(ierr, 0);
    RSEL73(ierr);
    CLOS73(0, ierr);
    ASSERT_EQ(ierr, 0);
    const auto size = std::filesystem::file_size(listing.path() + "/" + name + ".vin");
    ratio[packed] = static_cast<double>(size) / bytes;
    std::printf("%s: %ju bytes for %.0f bytes of records and table entries (%.2fx)\n", name.c_str(), size, bytes,
                ratio[packed]);
  }
  EXPECT_LE(ratio[true], 1.3);
  EXPECT_GT(ratio[false], 20.0);
}

}  // namespace

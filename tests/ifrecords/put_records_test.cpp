// Putting records on a direct-access results file: each record found again through its group's table on
// the file (its entry read as the library reads a table, the table the puts hold written back first, the
// record's words with the data handling system's own transfers), temporary and fixed tables, widening
// (7305), a taken place (7307), bad references (-7336), type-5 chains, double precision, cut records; and a
// random sequence of puts, pieces and deletions whose records read back as a model of the calls says.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "dhs/pool.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "ifrecords/results_fixture.hpp"
#include "iftoolkit/toolkit.hpp"
#include "platform/recio.hpp"

namespace {

using namespace ifrecords;
using F = std::vector<float>;

void start(const std::string& dir) { ifrecords_test::start_vin(dir, "put", false); }

I4 put(const std::string& name, const F& rec, I4 maxw = -1) {
  I4 ierr = 99, m = maxw < 0 ? static_cast<I4>(rec.size()) : maxw;
  PRES73(name, static_cast<I4>(rec.size()), rec, m, ierr);
  return ierr;
}

I8 ind_of(const std::string& name) {
  I8 ind = 0;
  I4 nref = 0, irec = 0, ierr = 0;
  FGRO73(name, ind, nref, irec, ierr);
  return ind;
}

// The record position in the table entry at OFFSET (on the file), and N single-precision words there.
I8 entry(const std::string& name, I8 offset) {
  const I8 ind = ind_of(name);
  std::array<std::int64_t, 1> w{};
  read_table_entries(ind, rdir73().at(ind, IPTAB) + offset, w);
  return w[0];
}
F words(I8 pos, I8 n) {
  std::vector<std::int32_t> w(static_cast<std::size_t>(n));
  I8 p = pos;
  dhs::MARS02(3, p, n, w);
  F f;
  for (std::int32_t v : w) f.push_back(std::bit_cast<float>(v));
  return f;
}

// Record words taken as integers round as std::llround does, for every double: halves and their
// neighbours, both signs, whole numbers around 2^52 and far beyond, random magnitudes, NaN and infinity.
TEST(PutRecords, WordsRoundAsTheLibraryRounds) {
  std::vector<double> v = {0.0, -0.0, 0.5, 1.5, 2.5, -0.5, -2.5, 4.0e15, 4503599627370495.5, 4503599627370496.0,
                           9007199254740993.0, 1e18, 9.3e18, 1e300, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(), 2.0e9, -2.0e9, 1e-300};
  for (double h = 0.5; h < 1e16; h = h * 3 + 0.5)
    for (const double x : {h, std::nextafter(h, 0.0), std::nextafter(h, 1e300)}) v.insert(v.end(), {x, -x});
  std::mt19937_64 gen(3);
  std::uniform_real_distribution<double> exponent(-5, 19), unit(-1, 1);
  for (int k = 0; k < 20000; ++k) v.push_back(unit(gen) * std::pow(10.0, exponent(gen)));
  for (const double x : v) ASSERT_EQ(detail::nearest(x), std::llround(x)) << x;
}

TEST(PutRecords, OneReferenceThroughATemporaryTable) {
  dhs_test::Listing listing;
  start(listing.path());
  const F r3{5, 3, 1.5f, 2.5f, 3.5f}, r1{5, 1, -1, -2, -3};
  EXPECT_EQ(put("GCOORD", r3), 0);
  EXPECT_EQ(put("GCOORD", r1), 0);
  const I8 ind = ind_of("GCOORD");
  EXPECT_EQ(rdir73().at(ind, NWALL), -1);
  I4 ierr = 0;
  PTCL73("GCOORD", ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(rdir73().at(ind, NWALL), 3);
  EXPECT_EQ(words(entry("GCOORD", 1), 5), r1);
  EXPECT_EQ(entry("GCOORD", 2), 0);
  EXPECT_EQ(words(entry("GCOORD", 3), 5), r3);
  // The place is taken now: nothing written; a reference below 1 is refused.
  const I8 before = entry("GCOORD", 3);
  EXPECT_EQ(put("GCOORD", F{5, 3, 9, 9, 9}), kAlreadyEstablished);
  EXPECT_EQ(entry("GCOORD", 3), before);
  EXPECT_EQ(words(before, 5), r3);
  EXPECT_EQ(put("GCOORD", F{5, 0, 9, 9, 9}), -kReferenceNotPositive);
}

TEST(PutRecords, FixedTablesAreWidened) {
  dhs_test::Listing listing;
  start(listing.path());
  I4 ierr = 0;
  const std::array<I4, 3> ten{10, 0, 0};
  PTAB73("GNODE", ten, 31, ierr);  // group type 3: the reference is word 3
  ASSERT_EQ(ierr, 0);
  const F node{4, 77, 12, 6};
  EXPECT_EQ(put("GNODE", node), kOutsideTable);
  EXPECT_EQ(rdir73().at(ind_of("GNODE"), NWALL), 12);
  EXPECT_EQ(words(entry("GNODE", 12), 4), node);

  const std::array<I4, 3> two{2, 2, 0};
  PTAB73("MYGROUP", two, 2, ierr);
  ASSERT_EQ(ierr, 0);
  const F a{4, 1, 2, 8}, b{4, 3, 1, 9};
  EXPECT_EQ(put("MYGROUP", a), 0);
  EXPECT_EQ(put("MYGROUP", b), kOutsideTable);
  const I8 ind = ind_of("MYGROUP");
  EXPECT_EQ(rdir73().at(ind, NWALL), 3);
  EXPECT_EQ(rdir73().at(ind, NWAL2), 2);
  EXPECT_EQ(words(entry("MYGROUP", 2), 4), a);      // (1, 2)
  EXPECT_EQ(words(entry("MYGROUP", 4 + 1), 4), b);  // (3, 1)
}

TEST(PutRecords, NoReferencesChainsAndDoublePrecision) {
  dhs_test::Listing listing;
  start(listing.path());
  // Records without reference values are numbered in the order put.
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(put("CPDATA", F{3, float(k), 0}), 0);
  I4 ierr = 0;
  PTCL73("CPDATA", ierr);
  ASSERT_EQ(ierr, 0);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(words(entry("CPDATA", k), 2)[1], float(k));

  // Group type 5: a second record under (1, 1) is chained behind the first.
  const std::array<I4, 3> two{2, 2, 0};
  PTAB73("BNDISPL", two, 52, ierr);
  ASSERT_EQ(ierr, 0);
  const F first{7, 1, 0, 0, 0, 1, 0.5f}, second{7, 1, 0, 0, 0, 1, 0.75f};
  EXPECT_EQ(put("BNDISPL", first), 0);
  EXPECT_EQ(put("BNDISPL", second), 0);
  const I8 p1 = entry("BNDISPL", 1);
  EXPECT_EQ(words(p1, 7), first);
  const I8 u = dhs::MDIP02(3);
  std::vector<std::int32_t> link(static_cast<std::size_t>(u));
  I8 p = p1 - u;
  dhs::MARS02(3, p, u, link);
  const I8 p2 = u == 1 ? link[0] : (static_cast<I8>(static_cast<std::uint32_t>(link[0])) | (static_cast<I8>(link[1]) << 32));
  EXPECT_EQ(words(p2, 7), second);

  // Double precision: 8-byte words on the file.
  const std::array<I4, 3> five{5, 0, 0};
  PTAB73("MYDBL", five, 201, ierr);
  ASSERT_EQ(ierr, 0);
  const std::vector<double> rec{4, 2, 0.1, 1e300};
  I4 maxw = 4;
  PRES73_D("MYDBL", 4, rec, maxw, ierr);
  EXPECT_EQ(ierr, 0);
  std::array<std::int64_t, 4> w{};
  p = entry("MYDBL", 2);
  dhs::MARD02(3, p, 4, w);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(std::bit_cast<double>(w[k]), rec[k]);

  // A cut record: only MAXW words written, the record's space as long as the record.
  PTAB73("MYCUT", five, 1, ierr);
  EXPECT_EQ(put("MYCUT", F{6, 1, 2, 3, 4, 5}, 3), kLongerThanBuffer);
  EXPECT_EQ(words(entry("MYCUT", 1), 3), (F{6, 1, 2}));
}

// The pool after a call: the use counter, error and direction words, the block transfers, the MD-files'
// lengths, and every chain in order (the free one too) with each buffer's block, owner, stamp and a hash
// of its words.
std::string pool_state() {
  namespace pool = dhs::pool;
  const dhs::DHSCOM& b = dhs::dhscom();
  std::ostringstream s;
  s << b.IUSE << ' ' << b.IERR << ' ' << b.IDIRCD << ' ' << pool::transfer_counts().reads << ' '
    << pool::transfer_counts().writes;
  const auto chain = [&](std::int64_t c) {
    s << " |";
    int guard = 0;
    for (std::int64_t n = pool::fwd(c); n != c && ++guard < 10000; n = pool::fwd(n)) {
      std::uint64_t h = 14695981039346656037ull;
      for (const std::int64_t w : pool::data(n)) h = (h ^ static_cast<std::uint64_t>(w)) * 1099511628211ull;
      s << ' ' << pool::address(n) << ',' << pool::owner(n) << ',' << pool::last_use(n) << ','
        << (pool::owner(n) == 0 ? 0 : h);
    }
  };
  for (std::int64_t i = 1; i <= b.AREA.NMDF; ++i) {
    s << " L" << pool::length_word(19 * i);
    chain(19 * i);
  }
  if (pool::master_packet() > 0) chain(pool::master_packet());
  if (pool::cd_packet() > 0)
    for (std::int64_t j = 1; j <= b.NCDA; ++j) chain(pool::cd_chain(j));
  chain(b.AREA.IXHASH);
  return s.str();
}

// One random sequence of puts from a fresh start, in folder DIR: the results file DIR/put.vin, the listing
// DIR/listing.txt, and in DIR/calls.txt a line for each call with its statuses and the pool after it. Groups
// of one reference (open tables, one made by the put itself, a fixed one widened), two and three references
// and a type-5 chain, records of a few words and some across blocks; new references in order, after gaps
// and below the highest (a taken place, or a hole); records lengthened, partly rewritten, cut and deleted;
// the print switch changing. The small pool writes blocks back and reads them again.
void put_sequence(const std::string& dir) {
  platform::recio::close(6);
  platform::recio::OpenSpec spec;
  spec.file = dir + "/listing.txt";
  spec.status = platform::recio::Status::New;
  ASSERT_EQ(platform::recio::open(6, spec), 0);
  ifrecords_test::start_vin(dir, "put", true, {.md_files = 4, .area = 20000, .scratch_arrays = true});
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  I4 ierr = 0;
  struct G {
    const char* name;
    I4 code;
    std::array<I4, 3> dims;  // none: the put makes the table
  };
  const std::vector<G> groups = {{"HPA", 1, {-1, 0, 0}},  {"HPB", 1, {-1, 0, 0}},   {"HPC", 1, {0, 0, 0}},
                                 {"HPFIXED", 1, {40, 0, 0}}, {"HP2", 2, {-1, -1, 0}}, {"HP3", 3, {-1, -1, -1}},
                                 {"HP5", 52, {30, 2, 0}}};
  for (const G& g : groups)
    if (g.dims[0] != 0) {
      PTAB73(g.name, g.dims, g.code, ierr);
      ASSERT_EQ(ierr, 0) << g.name;
    }
  std::ofstream calls(dir + "/calls.txt");
  std::mt19937 rng(23);
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::map<std::string, int> highest;                 // of the open one-reference tables
  std::map<std::string, std::map<int, int>> lengths;  // of their records
  // What each record of the open one-reference tables holds after the calls so far (nullopt: a word the
  // calls left unwritten); a record whose call failed is left out of the model.
  std::map<std::string, std::map<int, std::vector<std::optional<float>>>> model;
  int read = 0;  // records read back
  F back(4000);
  const auto read_back = [&](const std::string& g, int ref) {
    const auto it = model[g].find(ref);
    if (it == model[g].end()) return;
    const std::vector<std::optional<float>>& want = it->second;
    if (want.size() < 2 || want[1] != static_cast<float>(ref)) return;  // its reference word was overwritten
    // Words a cut put never wrote may lie beyond the file's end: such a record is not read.
    if (std::find(want.begin(), want.end(), std::nullopt) != want.end()) return;
    const std::array<I4, 3> iref{ref, 0, 0};
    I4 nwr = 0, ierr = 0;
    GRES73(g, nwr, iref, 1, back, static_cast<I4>(back.size()), ierr);
    ASSERT_EQ(ierr, 0) << g << ' ' << ref << " dhs " << dhs::dhscom().IERR;
    ASSERT_EQ(nwr, static_cast<I4>(want.size())) << g << ' ' << ref;
    ++read;
    for (std::size_t k = 1; k < want.size(); ++k) {
      if (want[k]) {
        ASSERT_EQ(back[k], *want[k]) << g << ' ' << ref << " word " << k + 1;
      }
    }
  };
  const char* one_ref[] = {"HPA", "HPB", "HPC"};
  for (int step = 0; step < 700; ++step) {
    const int op = pick(25);
    const std::string g = one_ref[pick(3)];
    auto& have = lengths[g];
    I4 nwr = 0;
    std::ostringstream line;
    line << step << ' ';
    if (op == 0 && !have.empty()) {  // a record deleted
      const auto it = std::next(have.begin(), pick(static_cast<int>(have.size())));
      const std::array<I4, 3> ref{it->first, 0, 0};
      DREC73(g, nwr, ref, 1, ierr);
      model[g].erase(it->first);
      if (ierr == 0) {
        I4 gone = 0, status = 0;
        GRES73(g, gone, ref, 1, back, static_cast<I4>(back.size()), status);
        EXPECT_NE(status, 0) << "deleted " << g << ' ' << it->first;
      }
      have.erase(it);
      line << "delete " << g << ' ' << ref[0];
    } else if (op <= 2 && !have.empty()) {  // lengthened, or some of its words rewritten
      const auto it = std::next(have.begin(), pick(static_cast<int>(have.size())));
      const bool longer = op == 1;
      const int from = longer ? it->second + 1 : 2 + pick(it->second);
      F piece(static_cast<std::size_t>(1 + pick(pick(6) == 0 ? 900 : 8)));
      for (float& v : piece) v = static_cast<float>(pick(100000)) / 8;
      const I4 total = std::max<I4>(it->second, from + static_cast<I4>(piece.size()) - 1);
      const std::array<I4, 3> ref{it->first, 0, 0};
      I4 nw = static_cast<I4>(piece.size());
      PREM73(g, total, ref, 1, from, piece, nw, ierr);
      it->second = total;
      if (auto m = model[g].find(it->first); m != model[g].end()) {
        if (ierr != 0) {
          model[g].erase(m);
        } else {
          m->second.resize(static_cast<std::size_t>(total));
          for (I4 k = 0; k < nw; ++k) m->second[static_cast<std::size_t>(from - 1 + k)] = piece[static_cast<std::size_t>(k)];
          read_back(g, it->first);
        }
      }
      line << "piece " << g << ' ' << ref[0] << ' ' << from << ' ' << nw;
    } else if (op == 3) {
      rfil73().print_switch = pick(5);
      line << "print " << rfil73().print_switch;
      ierr = 0;
    } else {
      const G& grp = op < 15 ? groups[static_cast<std::size_t>(pick(3))] : groups[static_cast<std::size_t>(3 + pick(4))];
      const std::string name = grp.name;
      std::array<int, 3> refs{1, 1, 1};
      std::array<int, 3> at{2, 3, 4};  // the reference words
      int need = 1 + grp.code % 10;
      if (grp.code == 1 && grp.dims[0] != 40) {  // an open table: mostly the next reference
        int& top = highest[name];
        const int r = pick(10);
        refs[0] = r < 6 ? top + 1 : r < 8 ? top + 2 + pick(40) : 1 + pick(top + 1);
        top = std::max(top, refs[0]);
      } else if (grp.code == 1) {
        refs[0] = 1 + pick(60);
      } else if (grp.code == 2) {
        refs = {1 + pick(8), 1 + pick(8), 0};
      } else if (grp.code == 3) {
        refs = {1 + pick(4), 1 + pick(4), 1 + pick(4)};
      } else {
        refs = {1 + pick(30), 1 + pick(2), 0};
        at = {2, 6, 0};
        need = 6;
      }
      const int words = pick(12) == 0 ? 300 + pick(1500) : need + pick(10);
      F rec(static_cast<std::size_t>(words));
      for (float& v : rec) v = static_cast<float>(pick(100000)) / 8;
      rec[0] = static_cast<float>(words);
      for (int k = 0; k < grp.code % 10; ++k)
        rec[static_cast<std::size_t>(at[static_cast<std::size_t>(k)] - 1)] = static_cast<float>(refs[static_cast<std::size_t>(k)]);
      I4 maxw = pick(20) == 0 ? words / 2 : words;
      PRES73(name, words, rec, maxw, ierr);
      if (grp.code == 1 && grp.dims[0] != 40 && ierr >= 0 && ierr != kAlreadyEstablished) {
        lengths[name][refs[0]] = words;
        std::vector<std::optional<float>>& m = model[name][refs[0]];
        m.assign(static_cast<std::size_t>(words), std::nullopt);
        for (I4 k = 0; k < std::min(words, maxw); ++k) m[static_cast<std::size_t>(k)] = rec[static_cast<std::size_t>(k)];
        read_back(name, refs[0]);
      }
      line << "put " << name << ' ' << refs[0] << ' ' << refs[1] << ' ' << refs[2] << ' ' << words << ' ' << maxw;
    }
    calls << line.str() << " : " << ierr << " " << nwr << " : " << pool_state() << "\n";
  }
  for (const auto& [g, records] : model)
    for (const auto& [ref, want] : records) read_back(g, ref);
  EXPECT_GT(read, 300);
  PSEL73(1, ierr);
  calls << "set : " << ierr << " : " << pool_state() << "\n";
  CLOS73(0, ierr);
  calls << "close : " << ierr << "\n";
  platform::recio::close(6);
}

// The random put sequence from a fresh process state (a forked child runs it in the folder): every call
// ends with a status, the pool stays sound (the test build checks it after each operation), and the records
// of the open one-reference tables read back as a model of the calls says they were put, pieced and deleted.
TEST(PutRecords, ARandomSequenceReadsBackAsPut) {
  dhs_test::Listing listing;
  const std::string dir = listing.path() + "/run";
  std::filesystem::create_directory(dir);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    put_sequence(dir);
    std::fflush(nullptr);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int child = 0;
  ASSERT_EQ(waitpid(pid, &child, 0), pid);
  EXPECT_TRUE(WIFEXITED(child) && WEXITSTATUS(child) == 0);
  const std::vector<std::string> calls = keldar_test::read_lines(dir + "/calls.txt");
  ASSERT_GT(calls.size(), 700u);
  EXPECT_EQ(calls.back(), "close : 0");
  EXPECT_GT(keldar_test::read_file(dir + "/put.vin").size(), 100000u);
}

}  // namespace

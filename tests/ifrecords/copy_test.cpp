// The whole-file copy: one model (hierarchy, nodes, a text record and a 3000-word record) copied from a
// results file to a formatted file, from there to an unformatted one and back into a new results file,
// every record equal to the source's; the options; a copy onto itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/results_fixture.hpp"
#include "ifrecords/switches.hpp"
#include "iftoolkit/toolkit.hpp"
#include "platform/recio.hpp"

namespace {

using namespace ifrecords;
using F = std::vector<float>;
using Model = std::map<std::string, std::vector<F>>;  // records per group, in walk order

// The tests open results files as MD-files 3 and 4, so the four given here cover the highest
// number they use.
void start() { ifrecords_test::start_records({.md_files = 4, .scratch_arrays = true}); }

void put(const std::string& name, const F& rec) { ifrecords_test::put_record(name, rec); }

// Multiples of a quarter up to 247.5 are exact in binary and short in decimal, so a formatted file
// returns them unchanged. The period 991 does not divide 1024: words 1024 apart differ, and a
// misplaced piece shows. Word 1 is the length, word 2 the reference value.
F long_record() {
  F r(3000);
  for (std::size_t k = 0; k < r.size(); ++k) r[k] = static_cast<float>(k % 991) / 4;
  r[0] = 3000;
  r[1] = 1;
  return r;
}

// Every record of a sequential input to its end mark (long records taken in pieces of 1024).
Model read_sequential() {
  Model m;
  // The guard ends a read that never meets an end mark, so the test fails on its comparison
  // instead of hanging.
  for (int guard = 0; guard < 1000; ++guard) {
    std::string name(8, ' ');
    F rec(1025);
    I4 nwr = 0, maxw = 1025, ierr = 0;
    GREC73(name, nwr, rec, maxw, ierr);
    // An error ends the walk like an end mark does. The model is then short, which the callers
    // notice as a missing group or an unequal record list.
    if (ierr == kEndOfFile || ierr == kEndOfSuperelement || ierr < 0) break;
    // The size must be cut to the words received, because the loop below takes rec.size() + 1 as
    // the next word to fetch. If the first get fills all 1025 words, a record of 3000 arrives as
    // 1025 + 1024 + 951.
    rec.resize(static_cast<std::size_t>(nwr));
    const std::array<I4, 3> ref{1, 0, 0};
    while (ierr == kLongerThanBuffer) {
      F piece(1024);
      I4 pn = 0, nw = 1024;
      GREM73(name, pn, ref, 1, static_cast<I4>(rec.size()) + 1, piece, nw, ierr);
      // A piece without words would leave the start word where it is and repeat the same request
      // for ever.
      if (pn <= 0) break;
      rec.insert(rec.end(), piece.begin(), piece.begin() + pn);
    }
    m[name].push_back(rec);
  }
  return m;
}

// Unlike the sequential reader this one visits just the groups asked for. A group without records
// gets no key, so a later at() on it throws. Names may have at most 8 characters, since the
// padding length 8 - size is unsigned.
Model read_vin(const std::vector<std::string>& groups) {
  Model m;
  for (const std::string& g : groups) {
    I4 ierr = 0;
    SFIR73(g, 1, ierr);
    for (int guard = 0; guard < 100 && ierr == 0; ++guard) {
      // 4000 words take the longest record of these models, 3000 words, in a single get.
      F rec(4000);
      I4 nwr = 0, maxw = 4000;
      GREC73(g, nwr, rec, maxw, ierr);
      if (ierr == kEndOfGroup) break;
      rec.resize(static_cast<std::size_t>(nwr));
      m[std::string(g) + std::string(8 - g.size(), ' ')].push_back(rec);
      // Other statuses are cleared so that the loop condition does not end the walk early; the end
      // of the group or the guard ends it.
      ierr = 0;
    }
  }
  return m;
}

// The ASSERT leaves this helper alone: after a failed open the calling test is marked failed but
// runs on. Replace is for a file about to be written, Old for one that must already be there.
void open_unit(dhs_test::Listing& listing, int unit, const std::string& file, bool unformatted, bool replace) {
  platform::recio::OpenSpec spec;
  spec.file = listing.path() + "/" + file;
  spec.status = replace ? platform::recio::Status::Replace : platform::recio::Status::Old;
  if (unformatted) spec.form = platform::recio::Form::Unformatted;
  ASSERT_EQ(platform::recio::open(unit, spec), 0);
}

TEST(WholeFileCopy, AcrossTheThreeKinds) {
  dhs_test::Listing listing;
  start();
  std::string status = "NEW     ";
  OPEN73(3, listing.path() + "/", "source", ".vin", status);
  Model source;
  // Writes a record and remembers it under its name padded to 8 characters, the form both readers
  // use for their keys. TEXT is written by PTXT73 and not through here, so source holds no entry
  // for it.
  auto keep = [&](const std::string& name, const F& rec) {
    put(name, rec);
    source[name + std::string(8 - name.size(), ' ')].push_back(rec);
  };
  keep("HIERARCH", F{4, 1, 0, 0});
  for (int n = 1; n <= 3; ++n) keep("GNODE", F{5, float(10 * n), float(n), 0, 6});
  std::vector<std::string> lines(2, std::string(72, 't'));
  I4 ierr = 0;
  const std::array<I4, 3> none{0, 0, 0};
  PTXT73("TEXT", none, 1, "", 0, lines, 2, ierr);
  ASSERT_EQ(ierr, 0);
  keep("MYDATA", long_record());
  PSEL73(1, ierr);
  ASSERT_EQ(ierr, 0);
  I4 set = 1;
  I4 in = 3, out = 0;
  SRES73(in, "TREMAL", out, "DEFAULT", 0, ierr);
  CSEL73(set, ierr);
  ASSERT_EQ(ierr, 0);
  // From here on this reading is the reference, not source: it also holds TEXT as the packed words
  // that the later readings return.
  const Model vin = read_vin({"HIERARCH", "GNODE", "TEXT", "MYDATA"});
  EXPECT_EQ(vin.at("GNODE   "), source.at("GNODE   "));
  EXPECT_EQ(vin.at("MYDATA  "), source.at("MYDATA  "));

  // Results file -> formatted.
  open_unit(listing, 31, "copy.vif", false, true);
  out = 31;
  in = 3;
  SRES73(in, "TREMAL", out, "FORMATTED", 0, ierr);
  CSEL73(set, ierr);
  MRES73(0, ierr);
  EXPECT_EQ(ierr, 0);
  platform::recio::close(31);
  // Option 2 copies only the hierarchy groups, option 1 all others.
  for (const int option : {1, 2}) {
    // Both passes use the same file name; opening with Replace keeps the groups of option 1 out of
    // what option 2 is checked for.
    open_unit(listing, 34, "option.vif", false, true);
    in = 3;
    out = 34;
    SRES73(in, "TREMAL", out, "FORMATTED", 0, ierr);
    MRES73(option, ierr);
    EXPECT_EQ(ierr, 0);
    platform::recio::close(34);
    open_unit(listing, 34, "option.vif", false, false);
    in = 34;
    out = 0;
    SRES73(in, "FORMATTED", out, "DEFAULT", 0, ierr);
    const Model m = read_sequential();
    platform::recio::close(34);
    // count() on a map gives 0 or 1, so this tests whether the group is present, not its number of
    // records: GNODE has three and still counts 1.
    EXPECT_EQ(m.count("HIERARCH"), option == 2 ? 1u : 0u) << option;
    EXPECT_EQ(m.count("GNODE   "), option == 1 ? 1u : 0u) << option;
  }
  // The copy onto itself is refused.
  in = 3;
  out = 3;
  SRES73(in, "TREMAL", out, "TREMAL", 0, ierr);
  MRES73(0, ierr);
  EXPECT_EQ(ierr, kWrongFileType);

  // Formatted -> unformatted.
  open_unit(listing, 32, "copy.vif", false, false);
  open_unit(listing, 33, "copy.viu", true, true);
  in = 32;
  out = 33;
  SRES73(in, "FORMATTED", out, "UNFORMATTED", 0, ierr);
  MRES73(0, ierr);
  EXPECT_EQ(ierr, 0);
  platform::recio::close(32);
  platform::recio::close(33);
  // The copy above read this file to its end, so it is opened anew to be read from its first
  // record.
  open_unit(listing, 32, "copy.vif", false, false);
  in = 32;
  out = 0;
  SRES73(in, "FORMATTED", out, "DEFAULT", 0, ierr);
  const Model vif = read_sequential();
  platform::recio::close(32);
  EXPECT_EQ(vif.at("GNODE   "), vin.at("GNODE   "));
  EXPECT_EQ(vif.at("MYDATA  "), vin.at("MYDATA  "));
  EXPECT_EQ(vif.at("TEXT    "), vin.at("TEXT    "));

  // Unformatted -> a new results file, read back record for record.
  open_unit(listing, 33, "copy.viu", true, false);
  in = 33;
  out = 0;
  SRES73(in, "UNFORMATTED", out, "DEFAULT", 0, ierr);
  status = "NEW     ";
  OPEN73(4, listing.path() + "/", "target", ".vin", status);
  in = 33;
  out = 4;
  SRES73(in, "UNFORMATTED", out, "TREMAL", 0, ierr);
  MRES73(0, ierr);
  // A copy into a results file passes on the status of the end mark it met, whereas the copies to
  // sequential files above returned 0.
  EXPECT_EQ(ierr, kEndOfSuperelement);  // the end mark the copy wrote: IEND 1
  platform::recio::close(33);
  in = 4;
  SRES73(in, "TREMAL", out, "TREMAL", 0, ierr);
  I4 c = 0;
  for (const std::string g : {"GNODE", "TEXT", "MYDATA"}) PTCL73(g, c);
  const Model back = read_vin({"GNODE", "TEXT", "MYDATA"});
  EXPECT_EQ(back.at("GNODE   "), vin.at("GNODE   "));
  EXPECT_EQ(back.at("TEXT    "), vin.at("TEXT    "));
  // The single record is asserted before index 0 is used, and the sizes before the loop; comparing
  // word by word then names the first differing word instead of printing two lists of 3000.
  ASSERT_EQ(back.at("MYDATA  ").size(), 1u);
  const F& b = back.at("MYDATA  ")[0];
  const F& v = vin.at("MYDATA  ")[0];
  ASSERT_EQ(b.size(), v.size());
  for (std::size_t k = 0; k < v.size(); ++k) ASSERT_EQ(b[k], v[k]) << k;
}

}  // namespace

namespace {

// Text records on a width-24 file go through the 8-byte set of the copy: their packed words must arrive
// unchanged on every kind of output.
TEST(WholeFileCopy, TextsThroughTheEightByteSet) {
  dhs_test::Listing listing;
  start();
  open_unit(listing, 31, "wide.vif", false, true);
  I4 in = 0, out = 31, ierr = 0;
  SRES73(in, "DEFAULT", out, "FORMATTED", 0, ierr);
  // This record has to come first: the numbers of the records behind it are written 24 columns
  // wide.
  put("FORMAT24", F{2, 24.16f, 0, 0});
  // Both lines are exactly 72 characters long, the second as 6 letters and 66 blanks.
  const std::vector<std::string> lines = {std::string(72, 'a'), "second" + std::string(66, ' ')};
  const std::array<I4, 3> none{0, 0, 0};
  PTXT73("TEXT", none, 1, "", 0, lines, 2, ierr);
  // TDNODE adds what TEXT above lacks: a reference value, here 7, and a name in front of its text.
  const std::array<I4, 3> seven{7, 0, 0};
  PTXT73("TDNODE", seven, 0, "NODE0007", 1, std::vector<std::string>{std::string(20, 'n')}, 1, ierr);
  put("IEND", F{0, 0, 0, 0});
  platform::recio::close(31);

  for (const bool unformatted : {false, true}) {
    SCOPED_TRACE(unformatted ? "to VIU" : "to VIF");
    open_unit(listing, 32, "wide.vif", false, false);
    open_unit(listing, 33, unformatted ? "wide.viu" : "copy.vif", unformatted, true);
    // Clears the shared file state, so that nothing left by writing the file or by the previous
    // pass affects this copy.
    rfil73() = RFIL73{};
    in = 32;
    out = 33;
    SRES73(in, "FORMATTED", out, unformatted ? "UNFORMATTED" : "FORMATTED", 0, ierr);
    MRES73(0, ierr);
    // The status of an end mark is not negative and is a normal end here; an error is negative.
    EXPECT_GE(ierr, 0);
    platform::recio::close(32);
    platform::recio::close(33);
    open_unit(listing, 33, unformatted ? "wide.viu" : "copy.vif", unformatted, false);
    in = 33;
    out = 0;
    SRES73(in, unformatted ? "UNFORMATTED" : "FORMATTED", out, "DEFAULT", 0, ierr);
    // Opening the unit does not select it: the input remains unit 33 until the next SRES73, so the
    // copy is read first and the source after it.
    open_unit(listing, 32, "wide.vif", false, false);
    const Model copy = read_sequential();
    platform::recio::close(33);
    in = 32;
    SRES73(in, "FORMATTED", out, "DEFAULT", 0, ierr);
    const Model source = read_sequential();
    platform::recio::close(32);
    EXPECT_EQ(copy.at("TEXT    "), source.at("TEXT    "));
    EXPECT_EQ(copy.at("TDNODE  "), source.at("TDNODE  "));
  }
}

}  // namespace

namespace {

// Takes its model by value and orders the records within each group, so that comparisons do not
// depend on the order in which a kind of file returns them. Doubled records stay doubled and would
// still show.
std::map<std::string, std::vector<F>> sorted(Model m) {
  for (auto& [name, recs] : m) std::sort(recs.begin(), recs.end());
  return m;
}

TEST(WholeFileCopy, EveryPairOfKinds) {
  dhs_test::Listing listing;
  start();
  // The base model on a formatted file.
  open_unit(listing, 31, "base.vif", false, true);
  I4 in = 0, out = 31, ierr = 0;
  SRES73(in, "DEFAULT", out, "FORMATTED", 0, ierr);
  put("HIERARCH", F{4, 1, 0, 0});
  put("HSUPTRAN", F{5, 1, 2, 3, 4});
  for (int n = 1; n <= 3; ++n) put("GNODE", F{5, float(10 * n), float(n), 0, 6});
  const std::array<I4, 3> none{0, 0, 0};
  PTXT73("TEXT", none, 1, "", 0, std::vector<std::string>(2, std::string(72, 't')), 2, ierr);
  const F big = long_record();
  I4 maxw = 1024;
  PRES73("MYDATA", 3000, big, maxw, ierr);
  const std::array<I4, 3> one{1, 0, 0};
  // PRES73 has written words 1 to 1024. The first pass appends 1024 words from word 1025 with 1976
  // outstanding, the second the last 952 from word 2049.
  for (I4 done = 1024; done < 3000; done += 1024) {
    I4 nw = std::min<I4>(1024, 3000 - done);
    PREM73("MYDATA", 3000 - done, one, 1, done + 1, std::span<const float>(big).subspan(static_cast<std::size_t>(done)), nw, ierr);
  }
  put("IEND", F{0, 0, 0, 0});
  platform::recio::close(31);
  const std::vector<std::string> groups = {"HIERARCH", "HSUPTRAN", "GNODE", "TEXT", "MYDATA"};
  auto read_base = [&] {
    open_unit(listing, 31, "base.vif", false, false);
    I4 i = 31, o = 0, e = 0;
    SRES73(i, "FORMATTED", o, "DEFAULT", 0, e);
    Model m = read_sequential();
    platform::recio::close(31);
    return sorted(m);
  };
  // The base is read back rather than remembered while writing, so it contains the text in packed
  // form and went through the same reader as the targets.
  const auto base = read_base();

  enum Kind { VIF, VIU, VIN };
  // Indexed by Kind, so the order must follow the enumerators.
  const char* words[] = {"FORMATTED", "UNFORMATTED", "TREMAL"};
  // Makes file "<tag>" of KIND the current output (MD-file MDF for a results file; sequential on UNIT).
  auto open_output = [&](Kind k, const std::string& tag, I4 mdf, int unit) -> I4 {
    if (k == VIN) {
      std::string status = "NEW     ";
      OPEN73(mdf, listing.path() + "/", tag, ".vin", status);
      return mdf;
    }
    open_unit(listing, unit, tag, k == VIU, true);
    return unit;
  };
  // A results file is still open from its writing and needs only its superelement selected; a
  // sequential file was closed and is opened again.
  auto open_input = [&](Kind k, const std::string& tag, I4 number) {
    I4 i = number, o = 0, e = 0;
    if (k == VIN) {
      SRES73(i, "TREMAL", o, "DEFAULT", 0, e);
      I4 set = 1;
      CSEL73(set, e);
      EXPECT_EQ(e, 0);
      return;
    }
    open_unit(listing, number, tag, k == VIU, false);
    SRES73(i, words[k], o, "DEFAULT", 0, e);
  };
  auto finish_output = [&](Kind k, I4 number) {
    I4 e = 0;
    if (k == VIN) {
      PSEL73(1, e);
      EXPECT_GE(e, 0);
    } else {
      platform::recio::close(number);
    }
  };
  for (const Kind s : {VIF, VIU, VIN})
    for (const Kind t : {VIF, VIU, VIN}) {
      SCOPED_TRACE(std::string(words[s]) + " -> " + words[t]);
      // Each of the nine pairs starts from cleared shared state, independent of the files the pair
      // before it used.
      rdir73() = RDIR73{};
      rfil73() = RFIL73{};
      // The source from the base file.
      open_unit(listing, 31, "base.vif", false, false);
      // Base, source and target have numbers of their own (31, then 3 or 33, then 4 or 34),
      // because two of them are open together during each copy.
      const I4 src = open_output(s, "source" + std::to_string(s), 3, 33);
      in = 31;
      out = src;
      SRES73(in, "FORMATTED", out, words[s], 0, ierr);
      MRES73(0, ierr);
      EXPECT_GE(ierr, 0);
      platform::recio::close(31);
      finish_output(s, src);
      // The copy.
      open_input(s, "source" + std::to_string(s), src);
      const I4 dst = open_output(t, "target" + std::to_string(t), 4, 34);
      in = src;
      out = dst;
      SRES73(in, words[s], out, words[t], 0, ierr);
      MRES73(10, ierr);
      EXPECT_GE(ierr, 0);
      if (s != VIN) platform::recio::close(src);
      finish_output(t, dst);
      // Read the target back.
      Model got;
      if (t == VIN) {
        // Cleared once more, so that reading the target cannot lean on what the copy left in this
        // state.
        rdir73() = RDIR73{};
        I4 i = dst, o = 0;
        SRES73(i, "TREMAL", o, "DEFAULT", 0, ierr);
        I4 set = 1;
        CSEL73(set, ierr);
        got = read_vin(groups);
      } else {
        open_input(t, "target" + std::to_string(t), dst);
        got = read_sequential();
        platform::recio::close(dst);
      }
      for (const std::string g : {"GNODE   ", "TEXT    ", "MYDATA  ", "HIERARCH", "HSUPTRAN"}) {
        // Asserted first because at() would throw on a missing group and end the whole test.
        ASSERT_TRUE(got.count(g)) << g;
        EXPECT_EQ(sorted(got).at(g), base.at(g)) << g;
      }
      I4 e = 0;
      // The next pair opens MD-files 3 and 4 again, so the results files of this one have to be
      // closed.
      CLOS73(0, e);
    }
}

}  // namespace

namespace {

using D = std::vector<double>;
using Key = std::array<I4, 3>;

// Long records of groups of types 0, 3 and 5 with one to three references: each type-5 identification a
// chain whose first and appended records are 1025, 1026, 2000 and 5000 words long (or short).
struct LongGroup {
  std::string name;
  // The units digit is the number of references, the tens digit the type, and 200 on top marks
  // 8-byte words: 251 is type 5 with one reference in 8 bytes.
  I4 code;
};
const std::vector<std::vector<int>> chains = {{1025, 2000}, {10, 1026}, {2000, 5000}, {7, 12, 5000}};
const std::vector<int> singles = {1025, 1026, 2000, 5000};

// Word W of the R-th record written; the 8-byte groups get values no 4-byte real holds.
double value(int r, int w, bool eight) { return (r * 13 + w) % 997 + (eight ? 1.0 / 3.0 : 0.25); }

// The records of every group, as written, per identification in chain order (walk order 1).
using LongModel = std::map<std::string, std::map<Key, std::vector<D>>>;

LongModel write_long(const std::vector<LongGroup>& groups) {
  LongModel model;
  int r = 0;
  for (const LongGroup& g : groups) {
    const I4 nref = g.code % 10, type = g.code % 100 / 10;
    const bool eight = g.code >= 200;
    const std::array<I4, 3> dims{4, 3, 3};
    I4 ierr = 0;
    PTAB73(g.name, dims, g.code, ierr);
    EXPECT_GE(ierr, 0) << g.name;
    // Word positions, counted from 1, where a record holds its references. Entries of 0 are never
    // used, as the loop below stops at nref. The shortest record, 7 words, still reaches the
    // highest position, 6.
    const std::array<int, 3> at = type == 3 && nref == 1 ? std::array<int, 3>{3, 0, 0}
                                  : type == 5 && nref == 2 ? std::array<int, 3>{2, 6, 0}
                                                           : std::array<int, 3>{2, 3, 4};
    for (int n = 1; n <= 4; ++n) {
      // Only the first reference varies, from 1 to 4; the others are fixed at 2 and 3, or 0 where
      // the group has none. All stay within dims.
      const Key k{n, nref >= 2 ? 2 : 0, nref >= 3 ? 3 : 0};
      const std::vector<int> lengths = type == 5 ? chains[static_cast<std::size_t>(n - 1)] : std::vector<int>{singles[static_cast<std::size_t>(n - 1)]};
      for (const int length : lengths) {
        D rec(static_cast<std::size_t>(length));
        // r advances with every word, so neighbours differ by 14 modulo 997: the second word
        // written is 28.25 in a 4-byte group. Length and references are put over this pattern
        // afterwards.
        for (int w = 1; w <= length; ++w) rec[static_cast<std::size_t>(w - 1)] = value(++r, w, eight);
        rec[0] = length;
        for (int j = 0; j < nref; ++j) rec[static_cast<std::size_t>(at[static_cast<std::size_t>(j)] - 1)] = k[static_cast<std::size_t>(j)];
        // The model must hold what a 4-byte file can return, so the values are narrowed before
        // they are both written and remembered.
        if (!eight) for (double& x : rec) x = static_cast<float>(x);
        I4 maxw = length;
        if (eight) {
          PRES73_D(g.name, length, rec, maxw, ierr);
        } else {
          const std::vector<float> f(rec.begin(), rec.end());
          PRES73_R(g.name, length, f, maxw, ierr);
        }
        EXPECT_EQ(ierr, 0) << g.name << " " << length;
        model[g.name][k].push_back(rec);
      }
    }
  }
  return model;
}

}  // namespace

TEST(WholeFileCopy, LongRecordsOfEveryGroupTypeAndChainComeBackWhole) {
  struct Case {
    const char* id;
    bool packed;
    bool eight;
  };
  const Case cases[] = {{"packed 4-byte", true, false},
                        {"packed 8-byte", true, true},
                        {"one record per block 4-byte", false, false},
                        {"one record per block 8-byte", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    dhs_test::Listing listing;
    start();
    set_packed_placement(c.packed);
    std::vector<LongGroup> groups;
    for (const I4 code : {51, 52, 53, 31, 32, 33, 1, 2, 3})
      groups.push_back({"LG" + std::to_string(code), code + (c.eight ? 200 : 0)});
    std::string status = "NEW     ";
    OPEN73(3, listing.path() + "/", "long", ".vin", status);
    const LongModel model = write_long(groups);
    I4 ierr = 0, set = 1;
    PSEL73(1, ierr);
    ASSERT_EQ(ierr, 0);
    status = "NEW     ";
    OPEN73(4, listing.path() + "/", "long_copy", ".vin", status);
    I4 in = 3, out = 4;
    SRES73(in, "TREMAL", out, "TREMAL", 0, ierr);
    CSEL73(set, ierr);
    ASSERT_EQ(ierr, 0);
    MRES73(11, ierr);
    EXPECT_EQ(ierr, 0);
    PSEL73(1, ierr);
    ASSERT_EQ(ierr, 0);
    in = 4;
    out = 0;
    SRES73(in, "TREMAL", out, "DEFAULT", 0, ierr);
    CSEL73(set, ierr);
    ASSERT_EQ(ierr, 0);
    // Every word of the copy against the words written, record by record in walk order.
    for (const LongGroup& g : groups) {
      SCOPED_TRACE(g.name);
      std::vector<D> want, got;
      // The map runs through its keys in ascending order, which is the walk order expected from
      // the file. A type-5 group gives 2 + 2 + 2 + 3 = 9 records, the others 4, all below the
      // guard of 20.
      for (const auto& [k, chain] : model.at(g.name)) want.insert(want.end(), chain.begin(), chain.end());
      SFIR73(g.name, 1, ierr);
      for (int guard = 0; guard < 20; ++guard) {
        D rec(6000);
        I4 nwr = 0, maxw = 6000;
        GREC73_D(g.name, nwr, rec, maxw, ierr);
        if (ierr == kEndOfGroup || ierr < 0) break;
        rec.resize(static_cast<std::size_t>(nwr));
        got.push_back(rec);
      }
      // Fails when the walk ended by an error or by the guard instead of at the end of the group.
      EXPECT_EQ(ierr, kEndOfGroup);
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t n = 0; n < want.size(); ++n) {
        ASSERT_EQ(got[n].size(), want[n].size()) << "record " << n;
        // mismatch is given no end for the second range, so it relies on the equal sizes asserted
        // just before.
        const auto diff = std::mismatch(want[n].begin(), want[n].end(), got[n].begin());
        EXPECT_TRUE(diff.first == want[n].end()) << "record " << n << " of " << want[n].size() << " words differs at word "
                                                 << (diff.first - want[n].begin()) + 1;
      }
    }
  }
}

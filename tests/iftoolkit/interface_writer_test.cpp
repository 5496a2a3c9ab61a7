// Writing a result set out as an interface file: dictionary order, class filtering with the types that
// are always written, records longer than one transfer, the instance lines, a failing write, and a FEM file
// read into the data base and written out again unchanged.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "dhs/dhs.hpp"
#include "fem_files.hpp"
#include "ifrecords/record_io.hpp"
#include "iftoolkit/model_files.hpp"
#include "platform/recio.hpp"
#include "results_database.hpp"
#include "runenv/fields.hpp"
#include "runenv/files.hpp"

namespace {

using namespace iftoolkit;
using iftoolkit_test::F;
using iftoolkit_test::fem;
using iftoolkit_test::FemRecord;
using iftoolkit_test::I4;
using iftoolkit_test::ResultsDatabase;

bool mentions(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

/// Opens OUT.FEM on unit 8 as the current output, with set SET of the data base as the input.
void open_output(const std::string& dir, I4 set) {
  I4 ios = 0;
  runenv::OPENFM(8, dir, "OUT", ".FEM", "NEW", "FORMATTED", ios);
  ASSERT_EQ(ios, 0);
  I4 in = 3, out = 8, ierr = 0;
  ifrecords::SRES73(in, "TREMAL", out, "FORMATTED", 0, ierr);
  ASSERT_EQ(ResultsDatabase::select(set), 0);
}

/// The record names of a written file, in order (lines whose name field is not blank).
std::vector<std::string> names_in(const std::string& path) {
  platform::recio::flush_all();
  std::vector<std::string> names;
  for (const std::string& l : keldar_test::read_lines(path))
    if (l.size() >= 8 && l.substr(0, 8) != std::string(8, ' ')) names.push_back(std::string(runenv::trimmed(l.substr(0, 8))));
  return names;
}

I4 write(std::vector<std::string> classes) {
  I4 ierr = 9;
  VIFMOV(1, classes, static_cast<I4>(classes.size()), "        ", 1, 0, 1, ierr);
  return ierr;
}

void text_record(const char* name, I4 ref, const char* title, const char* line) {
  const std::array<I4, 3> iref{ref, 0, 0};
  const std::vector<std::string> lines{line};
  I4 ierr = 0;
  ifrecords::PTXT73(name, iref, 0, title, 1, lines, 1, ierr);
  ASSERT_EQ(ierr, 0);
}

TEST(InterfaceWriter, DictionaryOrderAndClasses) {
  ResultsDatabase db;
  const std::string dir = db.listing.path() + "/";
  ResultsDatabase::put("BNDISPL", F{9, 1, 2, 0, 0, 1, 0.5f, 0, 0});
  ResultsDatabase::put("GCOORD", F{5, 2, 1, 2, 3});
  ResultsDatabase::put("GCOORD", F{5, 1, 4, 5, 6});
  text_record("TDLOAD", 1, "LOADCASE 1", "the first load case");
  ResultsDatabase::put("GNODE", F{5, 1, 1, 6, 123456});
  ResultsDatabase::put("GNODE", F{5, 2, 2, 6, 123456});
  ResultsDatabase::put("IDENT", F{5, 1, 3, 0, 0});
  ResultsDatabase::put("RDNODRES", F{9, 1, 6, 1, 2, 3, 4, 5, 6});  // a class the writer is not asked for
  ResultsDatabase::put("HIERARCH", F{8, 1, 3, 0, 1, 1, 1, 0});
  text_record("TDSUPNAM", 1, "TOP", "the model");
  ResultsDatabase::close_set(1);

  open_output(dir, 1);
  db.listing.take();
  ASSERT_EQ(write({"MODL    ", "LOAD    "}), 0);
  I4 ios = 0;
  runenv::CLOSFM(8, ios);
  using S = std::vector<std::string>;
  EXPECT_EQ(names_in(dir + "OUT.FEM"), (S{"IDENT", "GNODE", "GNODE", "GCOORD", "GCOORD", "TDLOAD", "BNDISPL", "IEND"}));
  const std::vector<std::string> said = db.listing.take();
  EXPECT_TRUE(mentions(said, "Begin writing the VELDO interface file"));
  EXPECT_TRUE(mentions(said, "Data type GNODE    has        2 instances"));
  EXPECT_TRUE(mentions(said, "Data type TDLOAD   has        1 instances"));
  EXPECT_FALSE(mentions(said, "Data type RDNODRES"));
  EXPECT_TRUE(mentions(said, "End writing the VELDO interface file"));

  open_output(dir, 1);
  ASSERT_EQ(write({"HIER", "MODL", "LOAD"}), 0);
  runenv::CLOSFM(8, ios);
  const S all = names_in(dir + "OUT.FEM");
  ASSERT_GE(all.size(), 4u);
  EXPECT_EQ(S(all.begin(), all.begin() + 4), (S{"IDENT", "TDSUPNAM", "HIERARCH", "GNODE"}));
}

TEST(InterfaceWriter, LongRecordMovesInPiecesAsOneInstance) {
  ResultsDatabase db;
  const std::string dir = db.listing.path() + "/";
  F big(3001);
  big[0] = 3001;
  big[1] = 7;  // element number
  big[2] = 7;
  big[3] = 24;
  for (std::size_t k = 4; k < big.size(); ++k) big[k] = float(k) + 0.5f;
  ResultsDatabase::put("IDENT", F{5, 1, 3, 0, 0});
  ResultsDatabase::put("GELMNT1", big);
  ResultsDatabase::close_set(1);
  open_output(dir, 1);
  db.listing.take();
  ASSERT_EQ(write({}), 0);
  I4 ios = 0;
  runenv::CLOSFM(8, ios);
  EXPECT_TRUE(mentions(db.listing.take(), "Data type GELMNT1  has        1 instances"));
  // The file read back: 3000 values after the name, 750 lines.
  std::vector<float> values;
  for (const std::string& l : keldar_test::read_lines(dir + "OUT.FEM")) {
    if (l.substr(0, 8) != "GELMNT1 " && (l.size() < 8 || l.substr(0, 8) != std::string(8, ' '))) {
      if (!values.empty()) break;
      continue;
    }
    for (std::size_t p = 8; p + 16 <= l.size(); p += 16) values.push_back(std::stof(l.substr(p, 16)));
  }
  ASSERT_EQ(values.size(), 3000u);
  EXPECT_EQ(F(values.begin(), values.end()), F(big.begin() + 1, big.end()));
}

TEST(InterfaceWriter, FailedWriteLeavesNoEndAndSaysSo) {
  ResultsDatabase db;
  const std::string dir = db.listing.path() + "/";
  ResultsDatabase::put("IDENT", F{5, 1, 3, 0, 0});
  ResultsDatabase::close_set(1);
  open_output(dir, 1);
  I4 ios = 0;
  runenv::CLOSFM(8, ios);  // the file goes away under the writer
  db.listing.take();
  const I4 ierr = write({});
  EXPECT_LT(ierr, 0);
  const std::vector<std::string> said = db.listing.take();
  EXPECT_TRUE(mentions(said, "ERROR RETURN FROM PRES73 WITH STATUS"));
  EXPECT_FALSE(mentions(said, "End writing"));
  for (const std::string& name : names_in(dir + "OUT.FEM")) EXPECT_NE(name, "IEND");
}

// A record of the data base holding NaN in a number (a results file another program wrote): the put refuses it, no
// line of it is written, and the writer's message names the record, its reference and the word.
TEST(InterfaceWriter, ARecordHoldingNaNIsNamedAndNotWritten) {
  ResultsDatabase db;
  const std::string dir = db.listing.path() + "/";
  ResultsDatabase::put("IDENT", F{5, 1, 3, 0, 0});
  ResultsDatabase::put("GCOORD", F{5, 1, 4, 5, 6});
  ResultsDatabase::put("GCOORD", F{5, 2, 1, 2, 3});
  const ifrecords::detail::RecordPlace placed = ifrecords::detail::last_places().put;
  std::int64_t p = placed.pointer + 2;
  dhs::MAWS02(placed.file, p, 1, std::array<std::int32_t, 1>{0x7FC00000});  // word 3 of the second: NaN
  ResultsDatabase::close_set(1);
  open_output(dir, 1);
  db.listing.take();
  EXPECT_EQ(write({}), -ifrecords::kFormattedWrite);
  I4 ios = 0;
  runenv::CLOSFM(8, ios);
  const std::vector<std::string> said = db.listing.take();
  EXPECT_TRUE(mentions(said, "*** ERROR RETURN FROM PRES73, ERROR FLAG = -7316"));
  EXPECT_TRUE(mentions(said, "ERROR RETURN FROM PRES73 WITH STATUS"));
  EXPECT_TRUE(mentions(said, "RECORD GCOORD   REFERENCE VALUES: 2"));
  EXPECT_TRUE(mentions(said, "WORD        3 IS NOT A FINITE NUMBER"));
  const std::string written = keldar_test::read_file(dir + "OUT.FEM");
  EXPECT_NE(written.find("GCOORD    1.00000000E+00"), std::string::npos);
  EXPECT_EQ(written.find("GCOORD    2.00000000E+00"), std::string::npos);
  EXPECT_EQ(written.find("NaN"), std::string::npos);
}

TEST(InterfaceWriter, FemFileReadAndWrittenBackUnchanged) {
  ResultsDatabase db;
  const std::string dir = db.listing.path() + "/";
  const std::vector<FemRecord> model = {
      fem("IDENT", {1, 12, 0, 0}),
      fem("GNODE", {1, 1, 6, 123456}),
      fem("GNODE", {2, 2, 6, 123456}),
      fem("GCOORD", {1, 100000.25f, -5.5f, 1e-3f}),
      fem("GCOORD", {2, 100010.25f, -5.5f, 1e-3f}),
      fem("BNBCD", {2, 6, 1, 1, 1, 0, 0, 0}),
      fem("GELMNT1", {1, 1, 15, 0, 1, 2, 0, 0}),  // line groups of 4k + 1 words read back unchanged
      fem("GELREF1", {1, 3, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0}),
  };
  const std::string text = iftoolkit_test::formatted_fem(model);
  iftoolkit_test::write_text(dir + "model.FEM", text);
  I4 ierr = 9;
  VIFREH(dir, "model", 0, "FEM", "NONE", 3, 8, 0, ierr);
  ASSERT_EQ(ierr, 0);
  open_output(dir, 1);
  ASSERT_EQ(write({}), 0);
  I4 ios = 0;
  runenv::CLOSFM(8, ios);
  EXPECT_EQ(keldar_test::read_file(dir + "OUT.FEM"), text);
}

}  // namespace

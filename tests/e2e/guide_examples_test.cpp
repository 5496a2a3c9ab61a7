// The worked examples of docs/guide.md, taken from the guide itself: each code block named
// "<example>/<file>" is a file of that example's folder, one named "<example>/<file> (new)" lines that the
// run must write into that file as they stand, one named "<example>/<file> (excerpt)" lines that must stand
// in that file in that order. Every example's files are written, its VIF files made results files, keldar
// run, and the lines compared, so the guide cannot drift from the program; the values the guide prints are
// checked against the fields the guide states, and the layered shell's matched nodes against its layers. The
// outcome scripts of the guide and the README (blocks named "sh keldar-run") are run on good runs, on runs
// that wrote nothing, left nodes non-matched, failed or stopped, and each message is checked. The lines that
// section 6 quotes stand in the listings of the real runs that claim them, and statements of the guide about
// unit vectors and scopes are checked by runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "common/test_support.hpp"
#include "e2e/programs.hpp"
#include "fem_records.hpp"

using e2e_test::drop_lines;
using e2e_test::records;
using keldar_test::read_file;
using keldar_test::read_lines;
using keldar_test::run_command;
using keldar_test::TempDir;
using keldar_test::write_file;

namespace {

using e2e::kConverter;
using e2e::kExe;

const std::filesystem::path kRoot = std::filesystem::path(KELDAR_TEST_DATA).parent_path().parent_path();

std::string trimmed(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

struct Block {
  std::string info;
  std::vector<std::string> lines;
};

/// The fenced code blocks of a Markdown file, with their info strings.
std::vector<Block> blocks(const std::filesystem::path& file) {
  std::vector<Block> out;
  bool inside = false;
  for (const std::string& line : read_lines(file.string())) {
    if (line.rfind("```", 0) == 0) {
      if (!inside) out.push_back({trimmed(line.substr(3)), {}});
      inside = !inside;
    } else if (inside) {
      out.back().lines.push_back(line);
    }
  }
  return out;
}

/// One worked example: its input files by name, and per file the expected lines (consecutive for "(new)",
/// in order for "(excerpt)").
struct Example {
  std::map<std::string, std::string> inputs;
  struct Expected {
    std::string file;
    bool consecutive;
    std::vector<std::string> lines;
  };
  std::vector<Expected> expected;
};

std::map<std::string, Example> examples() {
  std::map<std::string, Example> out;
  for (const Block& b : blocks(kRoot / "docs" / "guide.md")) {
    const std::size_t slash = b.info.find('/');
    if (slash == std::string::npos || b.info.find(' ') < slash) continue;
    Example& e = out[b.info.substr(0, slash)];
    const std::size_t blank = b.info.find(' ');
    const std::string file = b.info.substr(slash + 1, blank == std::string::npos ? std::string::npos : blank - slash - 1);
    if (blank == std::string::npos) {
      std::string text;
      for (const std::string& l : b.lines) text += l + "\n";
      e.inputs[file] = text;
    } else {
      e.expected.push_back({file, b.info.find("(new)") != std::string::npos, b.lines});
    }
  }
  return out;
}

const Example& example(const std::string& name) {
  static const std::map<std::string, Example> all = examples();
  const auto it = all.find(name);
  if (it == all.end()) throw std::runtime_error("the guide has no example " + name);
  return it->second;
}

/// Writes the example's files into the working folder and makes each VIF file a results file.
void prepare(const Example& e) {
  for (const auto& [name, text] : e.inputs) write_file(name, text);
  for (const auto& [name, text] : e.inputs) {
    if (name.size() < 4 || name.substr(name.size() - 4) != ".VIF") continue;
    const auto r = run_command(kConverter + " " + name + " " + name.substr(0, name.size() - 4) + ".VIN");
    ASSERT_EQ(r.exit_code, 0) << name << ": " << r.err << r.out;
  }
}

/// Whether LINES holds WANT (trailing blanks aside): as one run of lines, or in order with others between.
bool holds(const std::vector<std::string>& lines, const std::vector<std::string>& want, bool consecutive) {
  if (want.empty()) return true;
  for (std::size_t start = 0; start < lines.size(); ++start) {
    std::size_t k = 0;
    for (std::size_t i = start; i < lines.size() && k < want.size(); ++i) {
      if (trimmed(lines[i]) == trimmed(want[k])) ++k;
      else if (consecutive) break;
    }
    if (k == want.size()) return true;
    if (!consecutive) return false;
  }
  return false;
}

/// The records of lines of a formatted file.
std::vector<std::pair<std::string, std::vector<double>>> records_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  write_file("lines.txt", text);
  auto out = records("lines.txt");
  std::filesystem::remove("lines.txt");
  return out;
}

using Field = std::function<std::array<double, 6>(double, double, double)>;

/// The rigid rotation (1e-4, 2e-4, 3e-4) with an in-plane stretch of the shell examples (sections 5.2, 5.3).
std::array<double, 6> shell_field(double x, double y, double z) {
  const double X = x - 100000, Y = y - 50000, Z = z;
  return {1e-3 - 3e-4 * Y + 2e-4 * Z + 1e-5 * X, -2e-3 + 3e-4 * X - 1e-4 * Z + 2e-5 * Y, 5e-4 + 1e-4 * Y - 2e-4 * X,
          1e-4, 2e-4, 3e-4};
}

/// The fields the guide states for its DISPLAS examples, as functions of the point.
const std::map<std::string, Field> kFields{
    {"tetra",
     [](double x, double, double z) {
       return std::array<double, 6>{1e-3 + 1e-5 * (x - 100000), -2e-3 + 2e-5 * z, 0, 1e-4, 2e-4, 3e-4};
     }},
    {"shell", shell_field},
    {"layered", shell_field},
    {"beam",
     [](double x, double, double) {
       const double X = x - 100000;
       return std::array<double, 6>{1e-3 + 1e-5 * X, 2e-5 * X * X, 3e-4, 1e-4, 0, 4e-5 * X};
     }},
};

}  // namespace

class GuideExample : public testing::TestWithParam<std::string> {};

TEST_P(GuideExample, RunsAsTheGuideShowsIt) {
  const Example& e = example(GetParam());
  ASSERT_FALSE(e.expected.empty());
  TempDir dir;
  prepare(e);
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  const std::string listing = read_file("KELDAR.MLG");
  EXPECT_EQ(listing.find("Error occured"), std::string::npos) << listing;
  for (const Example::Expected& x : e.expected) {
    const std::vector<std::string> lines = read_lines(x.file);
    std::string got;
    for (const std::string& l : lines) got += l + "\n";
    EXPECT_TRUE(holds(lines, x.lines, x.consecutive)) << x.file << " does not hold the guide's lines:\n" << got;
  }
}

// The values the guide prints for each coupling node are the field the guide states, at the node's point.
TEST_P(GuideExample, PrintsTheStatedField) {
  const std::string name = GetParam();
  const Example& e = example(name);
  std::map<int, std::array<double, 3>> at;
  TempDir dir;
  const auto in = e.inputs.find(name == "forces" ? "S1.VIF" : "T1.FEM");
  ASSERT_NE(in, e.inputs.end());
  write_file("input.txt", in->second);
  for (const auto& [record, w] : records("input.txt"))
    if (record == "GCOORD") at[int(w[0])] = {w[1], w[2], w[3]};
  int checked = 0;
  for (const Example::Expected& x : e.expected) {
    if (!x.consecutive) continue;
    for (const auto& [record, w] : records_of(x.lines)) {
      if (record != "BNDISPL" && record != "BNLOAD") continue;
      const int node = int(w[4]);
      ASSERT_EQ(int(w[5]), 6);
      std::array<double, 6> want{100, -50, 2000, 0, 10, 0};  // FORCES: the beam's force at its first node
      if (name != "forces") {
        const auto& p = at.at(node);
        want = kFields.at(name)(p[0], p[1], p[2]);
      }
      for (std::size_t j = 0; j < 6; ++j)
        EXPECT_NEAR(w[6 + j], want[j], 1e-9 * std::max(1.0, std::fabs(want[j]))) << name << " node " << node << " " << j;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Guide, GuideExample, testing::Values("tetra", "shell", "layered", "beam", "forces"));

namespace {

/// The interface files a run of example E writes (those the guide shows lines of), without their DATE record, after a
/// run on its model files in the form HOW (none: as the guide prints them); empty where a program failed.
std::map<std::string, std::string> written(const Example& e, std::optional<e2e_test::OlderForm> how) {
  TempDir dir;
  for (const auto& [name, text] : e.inputs) {
    const bool model = name.ends_with(".VIF") || name.ends_with(".FEM");
    // The E24.16 form from the first result record's name line (TDRESREF, section 5.4), else after IDENT.
    const std::size_t named = text.find("\nTDRESREF");
    const std::size_t second = text.find('\n') + 1;
    const std::string from = named != std::string::npos ? "TDRESREF" : text.substr(second, text.find(' ', second) - second);
    write_file(name, model && how ? e2e_test::in_older_form(text, *how, from) : text);
  }
  std::map<std::string, std::string> out;
  for (const auto& [name, text] : e.inputs) {
    if (!name.ends_with(".VIF")) continue;
    const auto r = run_command(kConverter + " " + name + " " + name.substr(0, name.size() - 4) + ".VIN");
    EXPECT_EQ(r.exit_code, 0) << name << ": " << r.err << r.out;
    if (r.exit_code != 0) return out;
  }
  EXPECT_EQ(run_command(kExe).exit_code, 0);
  EXPECT_EQ(read_file("KELDAR.MLG").find("Error occured"), std::string::npos) << read_file("KELDAR.MLG");
  for (const Example::Expected& x : e.expected)
    if (x.file.ends_with(".FEM")) out[x.file] = e2e_test::without_date(x.file);
  return out;
}

}  // namespace

// Each example with its model files as older writers and card decks leave them (section 3.1): a sequence
// number or note in columns 73-80 (105-112 in the E24.16 form), a tab after the last field, CR LF line
// ends, D exponents, the E24.16 form from TDRESREF's first line or after IDENT: the same new files, byte for
// byte but the DATE record's lines. The first two once stopped ("line 1 holds 00000010 past column 72"), and
// so did TDRESREF's first line in 24 columns ("its reference value (word 2) is 0").
TEST_P(GuideExample, WritesTheSameFilesFromModelFilesAsOlderWritersLeaveThem) {
  using e2e_test::OlderForm;
  const Example& e = example(GetParam());
  const std::map<std::string, std::string> plain = written(e, std::nullopt);
  ASSERT_FALSE(plain.empty());
  for (const OlderForm how :
       {OlderForm::kSequenceNumbers, OlderForm::kTrailingTabs, OlderForm::kCrLf, OlderForm::kDExponents, OlderForm::kE24_16}) {
    SCOPED_TRACE(static_cast<int>(how));
    EXPECT_EQ(written(e, how), plain);
  }
}

namespace {

using Records = std::vector<std::pair<std::string, std::vector<double>>>;
using Point = std::array<double, 3>;

const std::vector<double>& first(const Records& recs, const std::string& name, double ref) {
  for (const auto& [n, w] : recs)
    if (n == name && w.at(0) == ref) return w;
  throw std::runtime_error("no " + name + " record");
}

/// The internal nodes of a layered quadrilateral's sub-model that lie within its layers, from the records
/// alone: the top face is the side from which the corners (element nodes 1, 3, 5) go counter-clockwise,
/// each layer spans its GECC offset towards it plus and minus half its GELTH thickness. Nodes farther than
/// the tolerance from a face count as outside; none may lie near a face, where the answer is not clear-cut.
std::set<int> nodes_within_layers(const Records& global, const Records& sub, double tolerance) {
  std::map<int, Point> at;
  for (const auto& [n, w] : global)
    if (n == "GCOORD") at[int(w[0])] = {w[1], w[2], w[3]};
  std::vector<double> element;
  for (const auto& [n, w] : global)
    if (n == "GELMNT1") element = w;
  const Point p1 = at.at(int(element.at(4))), p3 = at.at(int(element.at(6))), p5 = at.at(int(element.at(8)));
  const Point a{p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]}, b{p5[0] - p1[0], p5[1] - p1[1], p5[2] - p1[2]};
  Point n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (double& c : n) c /= length;
  double lo = 1e30, hi = -1e30;
  const std::vector<double>& layers = first(global, "GSLAYER", first(global, "GELREF1", 1).at(8));
  for (int k = 0; k < int(layers.at(1)); ++k) {
    const std::vector<double>& plate = first(global, "GSLPLATE", layers.at(2 + std::size_t(k)));
    const std::size_t ne = std::size_t(plate.at(3));
    const double thickness = first(global, "GELTH", plate.at(5 + ne)).at(1);
    const double offset = plate.at(4) == 0 ? 0 : first(global, "GECC", plate.at(4)).at(2);
    lo = std::min(lo, offset - thickness / 2);
    hi = std::max(hi, offset + thickness / 2);
  }
  std::set<int> inside;
  for (const auto& [name, w] : sub) {
    if (name != "GCOORD") continue;
    const double h = (w[1] - p1[0]) * n[0] + (w[2] - p1[1]) * n[1] + (w[3] - p1[2]) * n[2];
    EXPECT_GT(std::min(std::fabs(h - lo), std::fabs(h - hi)), tolerance) << "node " << w[0] << " lies at a face";
    if (h > lo - tolerance && h < hi + tolerance) inside.insert(int(w[0]));
  }
  return inside;
}

std::set<int> nodes_given_values(const std::string& file) {
  std::set<int> out;
  for (const auto& [name, w] : records(file))
    if (name == "BNDISPL") out.insert(int(w[4]));
  return out;
}

}  // namespace

// The layered quadrilateral (section 5.3) matches the nodes that lie within its layers, offset towards the
// top face that its node order gives; numbered the other way round, the layers lie on the other side and
// the matched nodes are those within them there (a node inside the layers as meant is then non-matched).
TEST(GuideLayeredShell, MatchesTheNodesWithinItsLayersOnTheTopFace) {
  const Example& e = example("layered");
  TempDir scratch;
  const std::string model = e.inputs.at("R1.VIF");
  write_file("R1.VIF", model);
  std::vector<double> order = first(records("R1.VIF"), "GELMNT1", 1001);
  const std::string as_given = e2e_test::record("GELMNT1", order);
  std::reverse(order.begin() + 5, order.end());  // 1, 8, 7, ..., 2
  std::string reversed = model;
  ASSERT_NE(reversed.find(as_given), std::string::npos);
  reversed.replace(reversed.find(as_given), as_given.size(), e2e_test::record("GELMNT1", order));
  std::set<int> first_run;
  for (const std::string& text : {model, reversed}) {
    SCOPED_TRACE(text == model ? "as numbered in the guide" : "numbered the other way round");
    TempDir dir;
    Example run = e;
    run.inputs["R1.VIF"] = text;
    prepare(run);
    ASSERT_EQ(run_command(kExe).exit_code, 0);
    const std::set<int> want = nodes_within_layers(records("R1.VIF"), records("T1.FEM.bak"), 0.01);
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(nodes_given_values("T1.FEM"), want);
    if (text == model) first_run = want;
    else EXPECT_NE(want, first_run);
  }
}

namespace {

const std::string kEnd = "IEND                0.00            0.00            0.00            0.00\n";

/// The shell example (section 5.2) in the working folder, its sub-model made the one child (type 1, index 2)
/// of a top superelement of type 3 in T3.FEM, which KELDAR.INP names: with TURNED the child is turned by 90
/// degrees about z against the top, its coordinates in its own axes, else it lies in the top's axes; with
/// PLACED the top file holds the child's HSUPTRAN record. The nodes' top-level points by internal number.
std::map<int, Point> shell_as_child(bool turned, bool placed, double child_level = 1) {
  const Example& e = example("shell");
  prepare(e);
  const Point t{100000, 50000, 0};
  // Turned, top-level point = Q p + t with Q the turn by 90 degrees about z: p = Q^T (x - t) = (y - t_y, t_x - x, z).
  std::string child, top = e2e_test::record("IDENT", {2, 3, 0, 0});
  std::map<int, Point> at;
  for (const auto& [name, w] : records("T1.FEM")) {
    std::vector<double> v = w;
    if (name == "GCOORD") {
      at[int(w[0])] = {w[1], w[2], w[3]};
      if (turned) v = {w[0], w[2] - t[1], t[0] - w[1], w[3]};
    }
    if (name != "IEND") child += e2e_test::record(name, v);
  }
  write_file("T1.FEM", child + kEnd);
  top += e2e_test::record("HIERARCH", {1, 3, 0, 2, 1, 1, 1, 2}, true);
  top += e2e_test::record("HIERARCH", {2, 1, 0, child_level, 2, 1, 0}, true);
  // HSUPTRAN carries a top-level point into the child's axes: [Q^T, -Q^T t] by columns, or the identity.
  if (placed && turned) top += e2e_test::record("HSUPTRAN", {2, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, -t[1], t[0], 0, 1}, true);
  if (placed && !turned) top += e2e_test::record("HSUPTRAN", {2, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, true);
  write_file("T3.FEM", top + kEnd);
  write_file("KELDAR.INP", e.inputs.at("KELDAR.INP") + "KDSUBNAM 1 T3\n");
  return at;
}

/// The shell example (section 5.2) in the working folder, its global model made the one child (type 1,
/// index 1, result set 2) of a top superelement whose HSUPTRAN record turns it by 90 degrees about z about
/// the middle of the shell, while the child has no RSUPTRAN record (section 3.5).
void shell_turned_by_its_global_top() {
  prepare(example("shell"));
  const double cx = 100005, cy = 50005;
  // Top point = Q p + c - Q c: HSUPTRAN [Q^T, -Q^T (c - Q c)] = [Q^T, (cx - cy, cx + cy, 0)] by columns.
  std::string top = e2e_test::record("IDENT", {2, 3, 0, 0});
  top += e2e_test::record("HIERARCH", {1, 3, 1, 2, 1, 1, 1, 2}, true);
  top += e2e_test::record("HIERARCH", {2, 1, 1, 1, 2, 1, 0}, true);
  top += e2e_test::record("HSUPTRAN", {2, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, cx - cy, cx + cy, 0, 1}, true);
  write_file("TOP.VIF", top + kEnd);
  const auto r = run_command(kConverter + " TOP.VIF R1.VIN 1 R1.VIF 2");
  EXPECT_EQ(r.exit_code, 0) << r.err << r.out;
}

/// The shell example (section 5.2) in the working folder, its global model made the one child (type 1, index 1,
/// result set 2, in the top's axes) of a top superelement that holds the shell's nodes and element too.
void shell_held_by_its_global_top() {
  prepare(example("shell"));
  std::string top = e2e_test::record("IDENT", {2, 3, 0, 0});
  top += e2e_test::record("HIERARCH", {1, 3, 1, 2, 1, 1, 1, 2}, true);
  top += e2e_test::record("HIERARCH", {2, 1, 1, 1, 2, 1, 0}, true);
  for (const auto& [name, w] : records("R1.VIF"))
    if (name == "GNODE" || name == "GCOORD" || name == "GELMNT1") top += e2e_test::record(name, w);
  write_file("TOP.VIF", top + kEnd);
  const auto r = run_command(kConverter + " TOP.VIF R1.VIN 1 R1.VIF 2");
  EXPECT_EQ(r.exit_code, 0) << r.err << r.out;
}

/// Every node of AT (top-level points by internal node) has one BNDISPL record in the new T1.FEM, holding
/// IN_OWN_AXES of the shell example's field at its point.
void expect_shell_field(const std::map<int, Point>& at,
                        const std::function<std::array<double, 6>(const std::array<double, 6>&)>& in_own_axes) {
  int checked = 0;
  for (const auto& [name, w] : records("T1.FEM")) {
    if (name != "BNDISPL") continue;
    const Point& x = at.at(int(w[4]));
    const std::array<double, 6> want = in_own_axes(shell_field(x[0], x[1], x[2]));
    for (std::size_t j = 0; j < 6; ++j) EXPECT_NEAR(w[6 + j], want[j], 1e-9) << "node " << w[4] << " " << j;
    ++checked;
  }
  EXPECT_EQ(checked, int(at.size()));
}

}  // namespace

// A sub-model superelement turned against the top level gets its values in its own axes (section 3.6): the
// shell example's sub-model as the one child of a top superelement, turned by 90 degrees about z, its
// coordinates in its own axes; each node gets Q^T times the field at its top-level point.
TEST(GuideStatements, ATurnedSubModelSuperelementGetsItsValuesInItsOwnAxes) {
  TempDir dir;
  const std::map<int, Point> at = shell_as_child(true, true);
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  EXPECT_EQ(read_file("KELDAR.MLG").find("Error occured"), std::string::npos);
  expect_shell_field(at, [](const std::array<double, 6>& u) {
    return std::array<double, 6>{u[1], -u[0], u[2], u[4], -u[3], u[5]};  // Q^T u, Q^T r
  });
}

// A sub-model superelement in the top's axes needs its HSUPTRAN record too, with the identity (section 3.6):
// with it the run gives the field itself; without it the task stops in the sub-model's reading with the
// lines that section 6 shows, the message naming the superelement (once the status lines stood alone), and
// nothing else, and the sub-model file stays as it was.
TEST(GuideStatements, ASuperelementInTheTopsAxesWithItsIdentityPlacementGetsTheField) {
  TempDir dir;
  const std::map<int, Point> at = shell_as_child(false, true);
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  EXPECT_EQ(read_file("KELDAR.MLG").find("Error occured"), std::string::npos);
  expect_shell_field(at, [](const std::array<double, 6>& u) { return u; });
}

TEST(GuideStatements, ASuperelementInTheTopsAxesWithoutItsIdentityPlacementStops) {
  TempDir dir;
  shell_as_child(false, false);
  const std::string before = read_file("T1.FEM");
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  const std::vector<std::string> listing = read_lines("KELDAR.MLG");
  std::vector<std::string> after_box;  // the lines after the box "Reading Submodel Data" up to the time used
  bool in = false;
  for (const std::string& l : listing) {
    if (l.find("TOTAL TIME CONSUMED") != std::string::npos) break;
    if (in && !trimmed(l).empty() && l.find("+---") == std::string::npos) after_box.push_back(l);
    if (l.find("| Reading Submodel Data ") != std::string::npos) in = true;
  }
  EXPECT_EQ(after_box, (std::vector<std::string>{"    ** ERROR RETURN FROM VIFVIN, IHA =       2",
                                                 "       Superelement       2 has no RSUPTRAN, and no HSUPTRAN records place it:",
                                                 "       its own or one of a superelement between it and the top is missing",
                                                 "    ** Error occured during submodel file reading    :",
                                                 "    ** Routine KDINP         , call to VIFVIN        , IERR =      -3",
                                                 "    ** Error occured during submodelling             :",
                                                 "    ** Routine KELDAR        , call to KDINP         , IERR =      -1"}));
  EXPECT_EQ(read_file("T1.FEM"), before);
  EXPECT_FALSE(std::filesystem::exists("T1.FEM.bak"));
}

// The same sub-model whose top holds the child's HSUPTRAN a word short (word 1 says 17, the last word left
// out): the record, its words and the superelement are named, where a placement with that word 0 once went on
// to "RSUPTRAN of a submodel superelement has no inverse", a record the file does not hold.
TEST(GuideStatements, ASubmodelPlacementAWordShortIsNamed) {
  TempDir dir;
  shell_as_child(false, true);
  std::string top = read_file("T3.FEM");
  std::vector<double> words{2, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const std::string whole = e2e_test::record("HSUPTRAN", words, true);
  words.pop_back();
  top.replace(top.find(whole), whole.size(), e2e_test::record("HSUPTRAN", words, true));
  write_file("T3.FEM", top);
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  const std::string listing = read_file("KELDAR.MLG");
  EXPECT_NE(listing.find("    ** ERROR: HSUPTRAN ends before word 18, the last of its matrix\n"
                         "       Reference:        2, Words:       17\n"
                         "       Superelement:        2\n"
                         "    ** ERROR RETURN FROM VIFVIN, IHA =       2\n"
                         "    ** Error occured during submodel file reading    :\n"
                         "    ** Routine KDINP         , call to VIFVIN        , IERR =      -3\n"),
            std::string::npos)
      << listing;
}

namespace {

/// The shell example (section 5.2) in the working folder, its global model the one child (type 1, index 1,
/// result set 2) of a top: the child's RSUPTRAN mirrors it about its own plane (z to -z), the top's HSUPTRAN
/// record places it mirrored too (AGREE) or in the top's axes. The nodes' points by internal node.
std::map<int, Point> shell_mirrored_child(bool agree) {
  prepare(example("shell"));
  std::map<int, Point> at;
  for (const auto& [name, w] : records("T1.FEM"))
    if (name == "GCOORD") at[int(w[0])] = {w[1], w[2], w[3]};
  const double m = agree ? -1 : 1;
  std::string top = e2e_test::record("IDENT", {2, 3, 0, 0});
  top += e2e_test::record("HIERARCH", {1, 3, 1, 2, 1, 1, 1, 2}, true);
  top += e2e_test::record("HIERARCH", {2, 1, 1, 1, 2, 1, 0}, true);
  top += e2e_test::record("HSUPTRAN", {2, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, m, 0, 0, 0, 0, 1}, true);
  write_file("TOP.VIF", top + kEnd);
  std::string child = read_file("R1.VIF");
  child.insert(child.find('\n') + 1,
               e2e_test::record("RSUPTRAN", {1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}, true));
  write_file("R1.VIF", child);
  const auto r = run_command(kConverter + " TOP.VIF R1.VIN 1 R1.VIF 2");
  EXPECT_EQ(r.exit_code, 0) << r.err << r.out;
  return at;
}

}  // namespace

// A flat global child (the shell, in its own x-y plane) mirrored about its plane: with its HSUPTRAN record
// saying so too, each node gets the mirror of the field at its mirrored point (translations (u, v, -w),
// rotations (-rx, -ry, rz)); with an HSUPTRAN record of the top's axes the two placements contradict each
// other in the one direction the nodes' box has no extent, and the task stops with the box naming word 13
// (the normal's), where it once wrote the mirrored values without a word.
TEST(GuideStatements, AFlatChildMirroredAboutItsPlaneIsCheckedAgainstItsHsuptran) {
  for (const bool agree : {true, false}) {
    SCOPED_TRACE(agree ? "placements agree" : "placements contradict");
    TempDir dir;
    const std::map<int, Point> at = shell_mirrored_child(agree);
    const std::string before = read_file("T1.FEM");
    ASSERT_EQ(run_command(kExe).exit_code, 0);
    const std::string listing = read_file("KELDAR.MLG");
    if (!agree) {
      EXPECT_NE(listing.find("Word of RSUPTRAN that differs most....:      13\n"), std::string::npos) << listing;
      EXPECT_EQ(read_file("T1.FEM"), before);
      continue;
    }
    EXPECT_EQ(listing.find("Error occured"), std::string::npos) << listing;
    int checked = 0;
    for (const auto& [name, w] : records("T1.FEM")) {
      if (name != "BNDISPL") continue;
      const Point& x = at.at(int(w[4]));
      const std::array<double, 6> u = shell_field(x[0], x[1], -x[2]);
      const std::array<double, 6> want{u[0], u[1], -u[2], -u[3], -u[4], u[5]};
      for (std::size_t j = 0; j < 6; ++j) EXPECT_NEAR(w[6 + j], want[j], 1e-9) << "node " << w[4] << " " << j;
      ++checked;
    }
    EXPECT_EQ(checked, int(at.size()));
  }
}

namespace {

/// The text TEXT with the one occurrence of WAS made NOW.
std::string replaced(std::string text, const std::string& was, const std::string& now) {
  const std::size_t at = text.find(was);
  if (at == std::string::npos || text.find(was, at + 1) != std::string::npos)
    throw std::runtime_error("not once in the text: " + was);
  return text.replace(at, was.size(), now);
}

bool has_line(const std::string& text, const std::string& line) {
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
    if ((at == 0 || text[at - 1] == '\n') && (at + line.size() == text.size() || text[at + line.size()] == '\n'))
      return true;
  return false;
}

/// The nodes that the new T1.FEM gives values, each checked against the field the guide states for example
/// NAME at the node's point (from T1.FEM.bak).
std::set<int> expect_stated_field(const std::string& name) {
  std::map<int, Point> at;
  for (const auto& [record, w] : records("T1.FEM.bak"))
    if (record == "GCOORD") at[int(w[0])] = {w[1], w[2], w[3]};
  std::set<int> given;
  for (const auto& [record, w] : records("T1.FEM")) {
    if (record != "BNDISPL") continue;
    const Point& p = at.at(int(w[4]));
    const std::array<double, 6> want = kFields.at(name)(p[0], p[1], p[2]);
    for (std::size_t j = 0; j < 6; ++j)
      EXPECT_NEAR(w[6 + j], want[j], 1e-9 * std::max(1.0, std::fabs(want[j]))) << "node " << w[4] << " " << j;
    given.insert(int(w[4]));
  }
  return given;
}

struct BeamRow {
  const char* name;
  std::array<double, 3> node2;  // node 2's unit vector
  std::set<int> given;          // the nodes matched
};
void PrintTo(const BeamRow& r, std::ostream* os) { *os << r.name; }

}  // namespace

// A BEAS with a unit vector per node takes its axes from node 1's vector: node 2's, across the beam, changes
// nothing (the nodes get the field the guide states). Parallel to the beam it leaves every coupling node off
// the axis non-matched (here the beam example's node 202 moved to 0.0001 above the axis, well within the
// 0.00014 it accepts), after the library's error lines; the nodes on the axis stay matched.
class GuideBeamVector : public testing::TestWithParam<BeamRow> {};

TEST_P(GuideBeamVector, ASecondVectorParallelToTheBeamLeavesNodesOffTheAxisNonMatched) {
  const BeamRow& row = GetParam();
  Example e = example("beam");
  e.inputs["R1.VIF"] = replaced(e.inputs.at("R1.VIF"), e2e_test::record("GELREF1", {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1}),
                                e2e_test::record("GELREF1", {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, -1, 1, 2}));
  e.inputs["R1.VIF"] = replaced(e.inputs.at("R1.VIF"), e2e_test::record("GUNIVEC", {1, 0, 0, 1}),
                                e2e_test::record("GUNIVEC", {1, 0, 0, 1}) +
                                    e2e_test::record("GUNIVEC", {2, row.node2[0], row.node2[1], row.node2[2]}));
  e.inputs["T1.FEM"] = replaced(e.inputs.at("T1.FEM"), e2e_test::record("GCOORD", {2, 100006, 50000, 1e-3}),
                                e2e_test::record("GCOORD", {2, 100006, 50000, 1e-4}));
  TempDir dir;
  prepare(e);
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  const std::string listing = read_file("KELDAR.MLG");
  EXPECT_EQ(listing.find("Error occured"), std::string::npos) << listing;
  EXPECT_EQ(expect_stated_field("beam"), row.given) << listing;
  const bool parallel = row.given.size() < 3;
  EXPECT_EQ(has_line(listing, "          202  6  111111"), parallel) << listing;
  EXPECT_EQ(has_line(listing, " *** ERROR RETURN FROM LNCB31 ***"), parallel) << listing;
  EXPECT_EQ(has_line(listing, "     ERROR FLAG = -3"), parallel) << listing;
}

INSTANTIATE_TEST_SUITE_P(Node2, GuideBeamVector,
                         testing::Values(BeamRow{"across", {0, 1, 0}, {1, 2, 3}}, BeamRow{"along", {1, 0, 0}, {1, 3}}),
                         [](const testing::TestParamInfo<BeamRow>& info) { return std::string(info.param.name); });

namespace {

/// The shell example (section 5.2) in the working folder, its global model made the one child (type 1,
/// index 2) of a top superelement of type 3 in R1.VIN.
void shell_global_as_child(double child_level = 1) {
  const Example& e = example("shell");
  for (const auto& [name, text] : e.inputs) write_file(name, text);
  std::string top = e2e_test::record("IDENT", {2, 3, 0, 0});
  top += e2e_test::record("HIERARCH", {1, 3, 1, 2, 1, 1, 1, 2}, true);
  top += e2e_test::record("HIERARCH", {2, 1, 1, child_level, 2, 1, 0}, true);
  write_file("TOP.VIF", top + kEnd);
  const auto r = run_command(kConverter + " TOP.VIF R1.VIN 1 R1.VIF 2");
  EXPECT_EQ(r.exit_code, 0) << r.err << r.out;
}

}  // namespace

namespace {

struct ScopeRow {
  const char* name;
  bool assembly;     // the shell example's global model as the child of a top superelement, or alone
  const char* pair;  // the one KDSSCOPE pair included
  bool warned, stops;
  std::set<int> given;  // the nodes matched
};
void PrintTo(const ScopeRow& r, std::ostream* os) { *os << r.name; }

}  // namespace

// A KDSSCOPE pair that names no superelement with elements (a typo, or the top of an assembly) is listed as
// a warning and left out; when nothing is left to search every coupling node is non-matched: a model of one
// superelement gets a new file without BNDISPL, an assembly stops at the fetching with no result cases and
// keeps its sub-model file. The pair that names the child matches both nodes.
class GuideScope : public testing::TestWithParam<ScopeRow> {};

TEST_P(GuideScope, APairThatNamesNothingToSearchLeavesEveryNodeNonMatched) {
  const ScopeRow& row = GetParam();
  TempDir dir;
  if (row.assembly) shell_global_as_child();
  else prepare(example("shell"));
  const std::string before = read_file("T1.FEM");
  write_file("KELDAR.INP", example("shell").inputs.at("KELDAR.INP") + "KDSSCOPE 2 1 1\n" + row.pair + "\n");
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  const std::string listing = read_file("KELDAR.MLG");
  const std::string warning = "       ** WARNING ** The specified super-elem. Type and Index of global model to";
  EXPECT_EQ(has_line(listing, warning), row.warned) << listing;
  const std::string non_matched = std::to_string(2 - row.given.size());
  EXPECT_TRUE(has_line(listing, "       Number of non-matching coupling-nodes ....:      " + non_matched)) << listing;
  if (row.stops) {
    EXPECT_TRUE(has_line(listing, "    ** ERROR: Could not find any resultcases")) << listing;
    EXPECT_TRUE(has_line(listing, "    ** Routine KDFTCH        , call to DEGID         , IERR =      -1")) << listing;
    EXPECT_EQ(read_file("T1.FEM"), before);
    EXPECT_FALSE(std::filesystem::exists("T1.FEM.bak"));
  } else {
    EXPECT_EQ(listing.find("Error occured"), std::string::npos) << listing;
    EXPECT_EQ(expect_stated_field("shell"), row.given) << listing;
  }
}

INSTANTIATE_TEST_SUITE_P(Pairs, GuideScope,
                         testing::Values(ScopeRow{"one_superelement_typo", false, "9 1", true, false, {}},
                                         ScopeRow{"assembly_typo", true, "9 1", true, true, {}},
                                         ScopeRow{"assembly_top", true, "3 1", true, true, {}},
                                         ScopeRow{"assembly_child", true, "1 1", false, false, {1, 2}}),
                         [](const testing::TestParamInfo<ScopeRow>& info) { return std::string(info.param.name); });

namespace {

/// The lines of section N of the guide, from its heading "## N." to the next heading of that level.
std::vector<std::string> guide_section(int n) {
  std::vector<std::string> out;
  bool inside = false;
  for (const std::string& l : read_lines((kRoot / "docs" / "guide.md").string())) {
    if (l.rfind("## ", 0) == 0) inside = l.rfind("## " + std::to_string(n) + ".", 0) == 0;
    else if (inside) out.push_back(l);
  }
  return out;
}

/// What a section of the guide quotes: its inline code spans (a span may run over a line break, read as a
/// blank) and its indented code blocks (four blanks taken off each line).
struct Quotes {
  std::vector<std::string> spans;
  std::vector<std::vector<std::string>> blocks;
};

Quotes quotes(const std::vector<std::string>& lines) {
  Quotes q;
  std::string prose;
  bool in_block = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    const bool indented = l.rfind("    ", 0) == 0;
    const bool blank = trimmed(l).empty();
    // A blank line belongs to a block when the next line that is not blank is indented too.
    std::size_t next = i + 1;
    while (next < lines.size() && trimmed(lines[next]).empty()) ++next;
    const bool continues = next < lines.size() && lines[next].rfind("    ", 0) == 0;
    if (indented || (blank && in_block && continues)) {
      if (!in_block) q.blocks.push_back({});
      in_block = true;
      q.blocks.back().push_back(blank ? "" : l.substr(4));
    } else {
      in_block = false;
      prose += l + " ";
    }
  }
  for (std::size_t at = prose.find('`'); at != std::string::npos;) {
    const std::size_t end = prose.find('`', at + 1);
    if (end == std::string::npos) break;
    q.spans.push_back(prose.substr(at + 1, end - at - 1));
    at = prose.find('`', end + 1);
  }
  return q;
}

/// The files of an example folder of examples/ (or, when there is none of that name, of the guide's worked
/// example) copied into the working folder, changed by CHANGE (if any), and its VIF made a results file.
void example_folder(const std::string& name, const std::string& vif, const std::function<void()>& change = {}) {
  if (!std::filesystem::exists(kRoot / "examples" / name))
    for (const auto& [file, text] : example(name).inputs) write_file(file, text);
  else
    for (const auto& f : std::filesystem::directory_iterator(kRoot / "examples" / name))
      std::filesystem::copy_file(f.path(), f.path().filename(), std::filesystem::copy_options::overwrite_existing);
  if (change) change();
  const auto r = run_command(kConverter + " " + vif + " " + vif.substr(0, vif.size() - 4) + ".VIN");
  EXPECT_EQ(r.exit_code, 0) << r.err << r.out;
}

/// Global solids located with the element library's warning and error messages: a right-handed
/// tetrahedron (nodes 1-4) and, 20 along x, a prism numbered the other way round (5-10); a coupling node in
/// each. Every element is searched.
void solids_folder() {
  const std::vector<Point> at{{0, 0, 0},  {10, 0, 0}, {0, 10, 0}, {0, 0, 10},  {20, 0, 0},
                              {30, 0, 0}, {20, 10, 0}, {20, 0, 10}, {30, 0, 10}, {20, 10, 10}};
  std::string model = e2e_test::record("IDENT", {1, 1, 0, 0});
  for (std::size_t k = 1; k <= at.size(); ++k) model += e2e_test::record("GNODE", {100.0 + k, double(k), 6, 123456});
  for (std::size_t k = 1; k <= at.size(); ++k)
    model += e2e_test::record("GCOORD", {double(k), 100000 + at[k - 1][0], 50000 + at[k - 1][1], at[k - 1][2]});
  model += e2e_test::record("GELMNT1", {1001, 1, 33, 0, 1, 2, 3, 4});
  model += e2e_test::record("GELMNT1", {1002, 2, 32, 0, 5, 7, 6, 8, 10, 9});
  model += e2e_test::record("RDNODRES", {1, 6, 1, 2, 3, 4, 5, 6}, true) +
           e2e_test::record("RDRESREF", {1, 1, 1, 0, 0}, true) + e2e_test::record("RVNODDIS", {-4, 2, 1, 10});
  for (std::size_t k = 1; k <= at.size(); ++k)
    model += e2e_test::record("RVNODDIS", {1, double(k), 1, 0, 1e-3, 0, 0, 0, 0, 0}, true);
  write_file("R1.VIF", model + kEnd);
  std::string sub = e2e_test::record("IDENT", {1, 1, 0, 0});
  for (int k = 1; k <= 2; ++k) sub += e2e_test::record("GNODE", {200.0 + k, double(k), 6, 123456});
  sub += e2e_test::record("GCOORD", {1, 100002, 50002, 2}) + e2e_test::record("GCOORD", {2, 100022, 50002, 2});
  for (int k = 1; k <= 2; ++k) sub += e2e_test::record("BNBCD", {double(k), 6, 2, 2, 2, 2, 2, 2});
  write_file("T1.FEM", sub + kEnd);
  write_file("KELDAR.INP", "KDTASKSW 1 1\nKDCOOTOL 1 0.01\nKDSKBNBX 1 1\n");
  const auto r = run_command(kConverter + " R1.VIF R1.VIN");
  EXPECT_EQ(r.exit_code, 0) << r.err << r.out;
}

/// The shell example's global model as the first of two children (type 1, indices 1 and 2, file references 2
/// and 3) of a top superelement, converted with the file SECOND as the second (none: left out, without data).
void shell_as_two_children(const std::string& second) {
  std::string top = e2e_test::record("IDENT", {2, 3, 0, 0});
  top += e2e_test::record("HIERARCH", {1, 3, 1, 2, 1, 1, 2, 2, 3}, true);
  top += e2e_test::record("HIERARCH", {2, 1, 1, 1, 2, 1, 0}, true);
  top += e2e_test::record("HIERARCH", {3, 1, 2, 1, 3, 1, 0}, true);
  write_file("TOP.VIF", top + kEnd);
  const auto r = run_command(kConverter + " TOP.VIF R1.VIN 1 R1.VIF 2" + (second.empty() ? "" : " " + second + " 3"));
  EXPECT_EQ(r.exit_code, 0) << r.err << r.out;
}

/// The shell example's global model as two children of a top superelement (file references 2 and 3), the
/// second holding a result case 2 that the first does not.
void shell_children_differing() {
  prepare(example("shell"));
  std::string second = read_file("R1.VIF");
  second.insert(second.find("RVNODDIS"), e2e_test::record("RDRESREF", {2, 1, 2, 0, 0}, true));
  write_file("B.VIF", second);
  shell_as_two_children("B.VIF");
}

/// The FORCES example as the two instances (result sets 2 and 3) of a top whose HIERARCH lists the children
/// FIRST and SECOND, the second of index SECOND_INDEX.
void forces_as_two_instances(double first, double second, double second_index = 2) {
  example_folder("forces", "S1.VIF");
  std::string top = e2e_test::record("IDENT", {2, 2, 0, 0});
  top += e2e_test::record("HIERARCH", {1, 2, 1, 2, 1, 1, 2, first, second}, true);
  top += e2e_test::record("HIERARCH", {2, 1, 1, 1, 2, 1, 0}, true);
  top += e2e_test::record("HIERARCH", {3, 1, second_index, 1, 3, 1, 0}, true);
  for (const double ref : {2.0, 3.0})
    top += e2e_test::record("HSUPTRAN", {ref, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, true);
  write_file("TOP.VIF", top + kEnd);
  const auto r = run_command(kConverter + " TOP.VIF S1.VIN 1 S1.VIF 2 S1.VIF 3");
  EXPECT_EQ(r.exit_code, 0) << r.err << r.out;
}

/// The shell example (section 5.2) with its global model the first of two children of a top superelement, the
/// second left out of the conversion: it has no data.
void shell_child_without_data() {
  prepare(example("shell"));
  shell_as_two_children("");
}

/// The FORCES example as the one child (type 1, index 1, result set 2) of a top superelement whose HSUPTRAN
/// record moves it by 10 along x, while it has no RSUPTRAN record.
void forces_moved_by_its_top() {
  example_folder("forces", "S1.VIF");
  std::string top = e2e_test::record("IDENT", {2, 2, 0, 0});
  top += e2e_test::record("HIERARCH", {1, 2, 1, 2, 1, 1, 1, 2}, true);
  top += e2e_test::record("HIERARCH", {2, 1, 1, 1, 2, 1, 0}, true);
  top += e2e_test::record("HSUPTRAN", {2, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -10, 0, 0, 1}, true);
  write_file("TOP.VIF", top + kEnd);
  const auto r = run_command(kConverter + " TOP.VIF S1.VIN 1 S1.VIF 2");
  EXPECT_EQ(r.exit_code, 0) << r.err << r.out;
}

/// The FORCES example as the first of two instances of its type, the second of index 700000000, whose load
/// cases from 2099999998 on its loads' table by load case and coupling node cannot hold.
void forces_instance_beyond_16777216() { forces_as_two_instances(2, 3, 7e6); }

/// A run whose listing shows lines that section 6 quotes: its folder, made by MAKE, and the quotes it
/// claims. A claim is a code span of the section or one line of a quoted block, compared with blanks at
/// either end taken off and each run of blanks read as one ("| Reading Submodel Data |" claims the span and
/// the box); a run's listing must show whatever it claims as the guide quotes it.
struct ListingRun {
  std::string name;
  std::function<void()> make;
  std::vector<std::string> claims;
};

/// FILE with the last number of its line LINE (from 1, a continuation line of four or fewer) taken off.
void drop_last_number(const std::string& file, std::size_t line) {
  std::vector<std::string> lines = read_lines(file);
  ASSERT_TRUE(line >= 1 && line <= lines.size() && lines[line - 1].size() >= 8 + 2 * 16);
  std::string& l = lines[line - 1];
  l.resize(8 + (l.size() - 8) / 16 * 16 - 16);
  std::string text;
  for (const std::string& k : lines) text += k + "\n";
  write_file(file, text);
}

/// The example's T1.FEM with an RSUPTRAN record (the identity, 18 words on five lines) after its IDENT, its
/// word 1 made COUNT and, when SWAPPED, its last two lines swapped.
void submodel_placement(double count, bool swapped) {
  std::string rsuptran = e2e_test::record("RSUPTRAN", {count, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  std::string text = read_file("T1.FEM");
  text.insert(text.find('\n') + 1, rsuptran);
  write_file("T1.FEM", text);
  if (swapped) {
    EXPECT_TRUE(e2e_test::edit_line("T1.FEM", 5, e2e_test::LineEdit::kSwap));
  }
}

/// KELDAR.INP with its line LINE (from 1) made TEXT.
void change_input_line(std::size_t line, const std::string& text) {
  std::vector<std::string> lines = read_lines("KELDAR.INP");
  ASSERT_TRUE(line >= 1 && line <= lines.size());
  lines[line - 1] = text;
  std::string inp;
  for (const std::string& l : lines) inp += l + "\n";
  write_file("KELDAR.INP", inp);
}

// A model that contradicts itself: one changed number in an example's files (value FIELD of line LINE of
// FILE, WAS made NOW), and what its listing shows that section 6 quotes.
struct Change {
  const char* name;
  const char* example;  // input (DISPLAS), forces, a worked example of the guide (beam), or rerun: the first
                        // DISPLAS run's output (TDLOAD and BNDISPL records) read again
  const char* file;
  std::size_t line, field;
  double was, now;
  std::vector<std::string> claims = {};
  void (*more)() = nullptr;   // what the case changes beyond the one value (FILE none: only this)
  void (*after)() = nullptr;  // what it changes in the results file the example's interface file became
};
const Change kChanges[] = {
    {"repeated", "input", "T1.FEM", 108, 1, 2, 1, {"Record: BNBCD Reference values: 1"}},
    {"node", "forces", "S1.VIF", 159, 1, 1, 99999, {"ERROR: Node of BNDISPL is not a node of the submodel"}},
    {"case", "forces", "S1.VIF", 158, 1, 1, 99,
     {"ERROR: No result case in the analysed results for a load case of BNDISPL"}},
    {"dof", "forces", "S1.VIF", 2, 4, 123456, 0, {"ERROR: DOF code of GNODE is not one digit from 1 to 6 per DOF"}},
    // The first RVNODDIS of 11 words written with 10: word 1 says 10, its last line holds two numbers.
    {"short_count", "input", "R1.VIF", 121, 1, 11, 10, {"** Routine KDCDIS , call to GRES73 , IERR = -7356"},
     [] { drop_last_number("R1.VIF", 123); }},
    {"text count", "rerun", "T1.FEM", 163, 4, 164, 1664,
     {"TDLOAD at line 163: its counts (words 3, 4: 108, 1664) take in line 166,"}},
    {"table line", "rerun", "T1.FEM", 172, 1, 1, -1, {"has no record name where a record begins"}},
    // Node 2's x out of single precision's range, its y with a letter O for a digit 0 after it: the first is
    // named (the line's status and the field named once differed, and neither was told).
    {"out_of_range", "input", "T1.FEM", 30, 2, 1.0001e5, 9.78869087e44,
     {"GCOORD at line 30: word 3 is a number out of range, 9.78869087E+44"},
     [] { e2e_test::replace_text("T1.FEM", "9.78869087E+44  5.00050000E+04", "9.78869087E+44  5.0005000OE+04"); }},
    // An RSUPTRAN after the sub-model's IDENT whose word 1 rounds to 0, and one whose word 1 is -1 (the short
    // form of a table line) with word 4 other than 0.
    {"length_below_one", "input", nullptr, 0, 0, 0, 0, {"its length (word 1, -4.00000000E-01) is 0, below 1"},
     [] { submodel_placement(-0.4, false); }},
    {"beyond_a_table_line", "input", nullptr, 0, 0, 0, 0,
     {"word 4 of its table line, 1.00000000E+00, lies beyond the 3 words its word 1 (-1) gives it"}, [] {
       std::string text = read_file("T1.FEM");
       text.insert(text.find('\n') + 1, e2e_test::record("RSUPTRAN", {-1, 1, 0, 1, 0, -1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
       write_file("T1.FEM", text);
     }},
    {"complex", "input", "R1.VIF", 112, 2, 0, 2, {"ERROR: Complex flag of RDRESREF is neither 0 (real) nor 1 (complex)"}},
    // The first result case's description a word short, its last zero read as padding: once a system error.
    {"description_short", "input", "R1.VIF", 111, 1, 6, 5, {"ERROR: RDRESREF ends before word 6, its complex flag"}},
    // Element 5001's first line (line 58) deleted: its GELREF1 names no element.
    {"element_name_line", "input", nullptr, 0, 0, 0, 0,
     {"ERROR: GELREF1 of an element without GELMNT1", "File: T1.FEM, Line: 81"},
     [] { drop_lines("T1.FEM", 58, 58, "GELMNT1"); }},
    // The first line of element 5001's GELREF1 (line 82) deleted: its zeros read as padding.
    {"reference_name_line", "input", nullptr, 0, 0, 0, 0,
     {"WARNING: Element without GELREF1, where the other elements have theirs"},
     [] { drop_lines("T1.FEM", 82, 82, "GELREF1"); }},
    // An RSUPTRAN of the sub-model (after its IDENT), word 1 saying 17 and its last word left out.
    {"placement_a_word_short", "input", nullptr, 0, 0, 0, 0,
     {"ERROR: RSUPTRAN ends before word 18, the last of its matrix", "Reference:        1, Words:       17"}, [] {
       const std::string ident = "IDENT     1.00000000E+00  1.00000000E+00  0.00000000E+00  0.00000000E+00\n";
       e2e_test::replace_text(
           "T1.FEM", ident,
           ident + e2e_test::record("RSUPTRAN", {1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0}, true));
     }},
    // The RDRESCMB of result case 3, a combination (lines 117 to 119), left out.
    {"combination_without_record", "input", nullptr, 0, 0, 0, 0,
     {"** ERROR: Combined result case without its RDRESCMB record"},
     [] { drop_lines("R1.VIF", 117, 119, "RDRESCMB"); }},
    {"component", "input", "R1.VIF", 108, 4, 1, 0,
     {"ERROR: DOF code of RDNODRES is not 1 to its number of components, each once"}},
    {"name", "beam", "R1.VIF", 18, 2, 1, 93, {"ERROR: TDRESREF of a result case the global results file does not hold"}},
    {"fix_code", "input", "T1.FEM", 106, 3, 2, -1, {"** ERROR: Fix code of BNBCD is below 0"}},
    {"material", "input", "R1.VIF", 58, 3, 0.3, 3,
     {"is not positive definite (MISOSEL: E > 0, -1 < nu < 0.5).", "E (WORD 3):  2.1000000E+11",
      "NU (WORD 4):  3.0000000E+00"}},
    // Five DOFs, the sixth fix code made 0.
    {"bc_dofs", "forces", "S1.VIF", 106, 2, 6, 5, {"ERROR: No. of DOFs of BNBCD is not that of its node's GNODE"},
     [] { EXPECT_TRUE(e2e_test::change_value("S1.VIF", 107, 4, 2, 0)); }},
    {"bc_node", "forces", "S1.VIF", 106, 1, 1, 99999, {"ERROR: Node of BNBCD is not a node of the submodel"}},
    {"displacement_dofs", "forces", "S1.VIF", 159, 2, 6, 5,
     {"ERROR: No. of DOFs of BNDISPL is not that of its node's GNODE"},
     [] { EXPECT_TRUE(e2e_test::change_value("S1.VIF", 160, 4, 3e-4, 0)); }},
    {"complex_flag", "forces", "S1.VIF", 158, 3, 0, 2, {"ERROR: Complex flag of BNDISPL is not 0 or 1"}},
    // The first BNDISPL made complex in the results file: its interface file, whose lines would contradict
    // the flag, cannot say so.
    {"complex_values", "forces", nullptr, 0, 0, 0, 0, {"ERROR: BNDISPL ends before the values of its DOFs"}, nullptr,
     [] { e2e_test::patch_word("S1.VIN", {1, 0, 0, 1, 6, 1.1e-3f}, 1, 1); }},
    {"two_displacements", "forces", "S1.VIF", 159, 1, 1, 2, {"ERROR: Two BNDISPL of one node and load case"}},
    {"element_node", "forces", "S1.VIF", 59, 3, 1, 0, {"ERROR: Node of GELMNT1 is not a node of the submodel"}},
    // Element 5001's two node lines (59, 60) exchanged: its top face first, the element inside out.
    {"inside_out", "forces", nullptr, 0, 0, 0, 0,
     {"ERROR: Solid element numbered inside out (negative Jacobian everywhere)"},
     [] { EXPECT_TRUE(e2e_test::edit_line("S1.VIF", 59, e2e_test::LineEdit::kSwap)); }},
    // Element 5001's nodes of places 7 and 8 (line 60) exchanged.
    {"exchanged_nodes", "forces", "S1.VIF", 60, 3, 10, 11,
     {"ERROR: Solid element distorted (negative Jacobian at some integration points)"},
     [] { EXPECT_TRUE(e2e_test::change_value("S1.VIF", 60, 4, 11, 10)); }},
    // The count of components of RDELNFOR made 0 or 1 in the results file: the interface file's reading stops
    // at the codes the count leaves.
    {"components", "forces", nullptr, 0, 0, 0, 0, {"ERROR: No. of components of RDELNFOR is not from 1 to 6"}, nullptr,
     [] { e2e_test::patch_word("S1.VIN", {9, 1, 6, 1, 2, 3, 4, 5, 6}, 2, 0); }},
    {"component_dof", "forces", "S1.VIF", 393, 2, 3, -1,
     {"ERROR: DOF code of RDELNFOR is not one DOF from 1 to 6 per component"}},
    {"one_component", "forces", nullptr, 0, 0, 0, 0, {"ERROR: RVELNFOR does not hold the components of its element's nodes"},
     nullptr, [] { e2e_test::patch_word("S1.VIN", {9, 1, 6, 1, 2, 3, 4, 5, 6}, 2, 1); }},
    // A GCOORD of no node at node 1's point, which the new support would take.
    {"support_node", "forces", nullptr, 0, 0, 0, 0, {"ERROR: Node of GCOORD is not a node of the submodel"},
     [] { e2e_test::add_before_end("S1.VIF", e2e_test::record("GCOORD", {99999, 100005, 50005, 0})); }},
    // The first element forces given a transformation (it follows) that holds no matrix.
    {"no_matrix", "forces", "S1.VIF", 396, 4, 0, 1, {"ERROR: RDTRANS holds no matrix"},
     [] { e2e_test::add_before_end("S1.VIF", e2e_test::record("RDTRANS", {1, 0}, true)); }},
    // Element 5001's GELMNT1 (lines 58 to 60) and GELREF1 (82 to 84) left out, its forces kept: the run once
    // ended as a success without them in the reactions of its nodes.
    {"no_element_record", "forces", nullptr, 0, 0, 0, 0,
     {"ERROR: RVELNFOR of an element without GELMNT1: its forces have no nodes"}, [] {
       drop_lines("S1.VIF", 82, 84, "GELREF1");
       drop_lines("S1.VIF", 58, 60, "GELMNT1");
     }},
    // Element 5001's forces of load case 1 given load case 4, which no other element's forces hold.
    {"case_without_forces", "forces", "S1.VIF", 396, 2, 1, 4,
     {"ERROR: Element without RVELNFOR in a load case of the element forces"}},
    // The first element forces given a transformation (it follows) of one matrix that ends a word early.
    {"short_transformation", "forces", "S1.VIF", 396, 4, 0, 1, {"ERROR: RDTRANS ends before its matrices"},
     [] { e2e_test::add_before_end("S1.VIF", e2e_test::record("RDTRANS", {1, 1, 1, 0, 0, 0, 1, 0, 0, 0}, true)); }},
    // A node of DOFs x, y and rx (DOF code 124) whose element's forces have x, y and z.
    {"dof_without_place", "forces", nullptr, 0, 0, 0, 0, {"ERROR: Element force on a DOF its node does not have"},
     [] { write_file("S1.VIF", e2e_test::three_dof_submodel(124)); }},
    // The example without its results: every line from its first BNDISPL (line 158) on left out.
    {"no_load_case", "forces", nullptr, 0, 0, 0, 0, {"ERROR: No load case of element forces or BNDISPL for the coupling nodes"},
     [] {
       const std::vector<std::string> lines = read_lines("S1.VIF");
       drop_lines("S1.VIF", 158, lines.size() - 1, "BNDISPL");
     }},
    // The GCOORD of node 1 (line 29) left out: the new support once went to the nearest node that had one.
    {"no_coordinates", "forces", nullptr, 0, 0, 0, 0, {"ERROR: GNODE without GCOORD: its node has no coordinates"},
     [] { drop_lines("S1.VIF", 29, 29, "GCOORD    1.00000000E+00"); }},
    // The new support given three DOFs: the example's nodes have six.
    {"support_dofs", "forces", nullptr, 0, 0, 0, 0,
     {"ERROR: No. of DOFs of a new boundary condition is not its node's"},
     [] {
       std::string inp = read_file("KELDAR.INP");
       inp.replace(inp.find("KDNEWBCS 2 1 6"), 14, "KDNEWBCS 2 1 3");
       inp.replace(inp.find("111111"), 6, "111");
       write_file("KELDAR.INP", inp);
     }},
    // The descriptions of result cases 2 and 3 deleted (lines 113 to 119: RDRESREF 2 and 3, RDRESCMB 3), the
    // node displacements of case 2 kept.
    {"undescribed", "input", nullptr, 0, 0, 0, 0,
     {"ERROR: RVNODDIS of a result case that has no RDRESREF in its superelement"},
     [] {
       std::vector<std::string> lines = read_lines("R1.VIF");
       lines.erase(lines.begin() + 112, lines.begin() + 119);
       std::string vif;
       for (const std::string& l : lines) vif += l + "\n";
       write_file("R1.VIF", vif);
     }},
    {"global_element_node", "input", "R1.VIF", 61, 1, 5, 99, {"ERROR: Node of GELMNT1 is not a node of the global model"}},
    // Node 1's BNBCD without its second line, node 2's without its first.
    {"bc_second_line", "input", nullptr, 0, 0, 0, 0,
     {"BNBCD at line 106: its count (word 3: 6) takes in line 107, which begins"},
     [] { EXPECT_TRUE(e2e_test::delete_line("T1.FEM", 107)); }},
    {"bc_first_line", "input", nullptr, 0, 0, 0, 0, {"its count (word 3: 6) ends before line 108"},
     [] { EXPECT_TRUE(e2e_test::delete_line("T1.FEM", 108)); }},
    {"bc_reference", "input", "T1.FEM", 106, 1, 1, 0,
     {"BNBCD at line 106: its reference value (word 2) is 0, below 1", "IERR = -7336"}},
    {"input_word", "input", nullptr, 0, 0, 0, 0,
     {"** ERROR: Word of KDSSCOPE is not a whole number", "File: KELDAR.INP, Line: 8", "Word: 1, Value: 2O",
      "** Error occured during user input :", "** Routine KDGUIF , call to TXGINT , IERR = 64"},
     [] { write_file("KELDAR.INP", read_file("KELDAR.INP") + "KDSSCOPE 2 1 1\n2O 2\n"); }},
    // The global model's HIERARCH with its index made 8 (no record of the top, 1, is left), and with a child
    // count of -1.
    {"hierarchy_top", "input", "R1.VIF", 1, 2, 1, 8,
     {"ERROR RETURN FROM VIFGLS, IHA =", "HIERARCH of superelement 1 could not be read:"}},
    {"hierarchy_children", "input", "R1.VIF", 2, 4, 0, -1,
     {"ERROR RETURN FROM VIFGLS, IHA =", "HIERARCH of superelement 1: word 8, its number of children, does not fit"}},
    // Result case 1's analysis type (RDRESREF word 5) made -1.
    {"analysis_type", "input", "R1.VIF", 112, 1, 0, -1,
     {"ERROR IN S/R RESNAM: INVALID ANALYSIS TYPE.", "RECORD : RDRESREF, WORD 5"}},
    // The sub-model placed by an RSUPTRAN after its IDENT whose word 3 is 0: no inverse.
    {"singular_placement", "input", nullptr, 0, 0, 0, 0,
     {"ERROR: RSUPTRAN of a submodel superelement has no inverse (words 3 to 18)"},
     [] {
       submodel_placement(18, false);
       EXPECT_TRUE(e2e_test::change_value("T1.FEM", 2, 3, 1, 0));
     }},
    // The element forces' table line saying their records have no reference values (word 2 made 0).
    {"forces_table", "forces", "S1.VIF", 395, 2, 2, 0, {"ERROR: RVELNFOR of a load case and element could not be read"}},
    // Node 1's displacements of case 1 given description 0: combination 3 of cases 1 and 2 cannot be made.
    {"combination_words", "input", "R1.VIF", 121, 4, 1, 0,
     {"ERROR IN \"GRESCB\"", "ERROR: Nodal displacements could not be read", "call to GRESCB"}},
    // The sub-model's IDENT of level 2 (word 2), a top without children.
    {"ident_level", "input", "T1.FEM", 1, 1, 1, 2, {"IDENT WORD 2 (LEVEL)", "ERROR CREATING TOP LEVEL HIERARCH CARD"}},
    // The global model placed by an RSUPTRAN after its IDENT (line 3) whose word 3 is 0: no inverse.
    {"singular_global_placement", "input", nullptr, 0, 0, 0, 0,
     {"ERROR: RSUPTRAN of a global superelement has no inverse (words 3 to 18)"},
     [] {
       std::string text = read_file("R1.VIF");
       text.insert(text.find('\n', text.find("\nIDENT") + 1) + 1,
                   e2e_test::record("RSUPTRAN", {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, true));
       write_file("R1.VIF", text);
     }},
    // The examples' KELDAR.INP with one word changed: KDCOOTOL made 0, and its tolerance left out.
    {"input_keyword", "input", nullptr, 0, 0, 0, 0, {"ERROR: First word of a line is no keyword of KELDAR.INP"},
     [] { change_input_line(5, "0 1 0.01"); }},
    {"input_missing", "input", nullptr, 0, 0, 0, 0, {"ERROR: Word of KDCOOTOL is missing"},
     [] { change_input_line(5, "KDCOOTOL 1"); }},
    {"input_count", "forces", nullptr, 0, 0, 0, 0, {"ERROR: Line count of KDSRENAM takes in a line that begins a record"},
     [] { change_input_line(4, "KDSRENAM 1000000000 S1"); }},
    // The examples' KELDAR.INP with CR line ends, and with a note after its task past column 132.
    {"input_cr", "input", nullptr, 0, 0, 0, 0,
     {"ERROR: Line of KELDAR.INP holds a CR before its end",
      "The file's lines end in CR alone: end them in LF or CR LF"},
     [] { e2e_test::cr_line_ends("KELDAR.INP"); }},
    {"input_past_132", "input", nullptr, 0, 0, 0, 0, {"ERROR: Line of KELDAR.INP holds text past column 132"},
     [] { change_input_line(2, "KDTASKSW 1 1" + std::string(120, ' ') + "DISPLAS"); }},
    // The sub-model's file with CR line ends.
    {"model_cr", "input", nullptr, 0, 0, 0, 0,
     {"IDENT at line 1: line 1 holds a CR at column 73: the file's lines end in",
      "CR alone, where LF or CR LF must end them"},
     [] { e2e_test::cr_line_ends("T1.FEM"); }},
    // The first element forces naming description 2 (word 5), then transformation 1 (word 4): neither is there.
    {"no_description", "forces", "S1.VIF", 397, 1, 1, 2,
     {"ERROR: No RDELNFOR of the reference that RVELNFOR word 5 gives"}},
    {"no_transformation", "forces", "S1.VIF", 396, 4, 0, 1,
     {"ERROR: No RDTRANS of the reference that RVELNFOR word 4 gives"}},
    // The analysed results without their IDENT (line 1), and they have no HIERARCH.
    {"no_ident", "forces", nullptr, 0, 0, 0, 0, {"ERROR: The analysed submodel's results file has no IDENT record"},
     [] { drop_lines("S1.VIF", 1, 1, "IDENT"); }},
    // Lines that no longer hold what a record's count puts on them: an RSUPTRAN after the sub-model's IDENT
    // with its last two lines swapped, and with word 1 made 17.
    {"lines_swapped", "input", nullptr, 0, 0, 0, 0,
     {"RSUPTRAN at line 2: its count (word 1: 18) puts 4 numbers on line 5,", "which holds 2"},
     [] { submodel_placement(18, true); }},
    {"number_beyond_count", "input", nullptr, 0, 0, 0, 0,
     {"its count (word 1: 17) ends before number 2 of line", "6, 1.00000000E+00"}, [] { submodel_placement(17, false); }},
    // The sub-model without its last line, IEND; without its first, IDENT; with IDENT doubled.
    {"no_end", "input", nullptr, 0, 0, 0, 0, {"The file ends at line 157 without IEND", "IERR = -7301"},
     [] { EXPECT_TRUE(e2e_test::delete_line("T1.FEM", 158)); }},
    {"no_submodel_ident", "input", nullptr, 0, 0, 0, 0, {"ERROR: Model file has no IDENT record"},
     [] { EXPECT_TRUE(e2e_test::delete_line("T1.FEM", 1)); }},
    {"two_idents", "input", nullptr, 0, 0, 0, 0, {"Record: IDENT"},
     [] { EXPECT_TRUE(e2e_test::edit_line("T1.FEM", 1, e2e_test::LineEdit::kDouble)); }},
    // Coupling node 1 without its GCOORD (line 29).
    {"coupling_coordinates", "input", nullptr, 0, 0, 0, 0, {"ERROR: GNODE without GCOORD: its node has no coordinates"},
     [] { EXPECT_TRUE(e2e_test::delete_line("T1.FEM", 29)); }},
    // Element 1001's GELMNT1 in the results file made a word shorter than its type's 13.
    {"short_element", "input", nullptr, 0, 0, 0, 0, {"ERROR: GELMNT1 ends before the nodes of its element type"}, nullptr,
     [] { e2e_test::patch_word("R1.VIN", {13, 1001, 1, 21, 0, 5}, 0, 12); }},
    // The FORCES example's KELDAR.INP without its last line, the new support's.
    {"support_cut", "forces", nullptr, 0, 0, 0, 0,
     {"ERROR: Lines of KDNEWBCS run past the end of the file", "File: KELDAR.INP, Line: 5",
      "Line count: 2, Lines in the file: 1", "IERR = -32901"},
     [] { EXPECT_TRUE(e2e_test::delete_line("KELDAR.INP", 6)); }},
    // Node 1's BNBCD (lines 106 and 107) moved after IEND; without its first line and its second after the
    // last GCOORD (line 55); a letter I for the digit 1 in node 2's x (line 30).
    {"after_end", "input", nullptr, 0, 0, 0, 0, {"BNBCD at line 157 follows the end mark IEND at line 156"},
     [] { e2e_test::move_lines("T1.FEM", 106, 107, 159); }},
    {"coordinates_take_in", "input", nullptr, 0, 0, 0, 0, {"GCOORD at line 55: its 5 words end before line 56"},
     [] {
       e2e_test::move_lines("T1.FEM", 107, 107, 56);
       EXPECT_TRUE(e2e_test::delete_line("T1.FEM", 107));
     }},
    {"not_a_number", "input", nullptr, 0, 0, 0, 0, {"GCOORD at line 30: word 3 is not a number, 1.000I0000E+05"},
     [] {
       e2e_test::replace_text("T1.FEM", "GCOORD    2.00000000E+00  1.00010000E+05",
                              "GCOORD    2.00000000E+00  1.000I0000E+05");
     }},
    // A fifth number after node 2's coordinates (line 30), past column 72.
    {"past_column_72", "input", nullptr, 0, 0, 0, 0, {"GCOORD at line 30: line 30 holds 9.00000000E+00 past column 72"},
     [] {
       e2e_test::replace_text("T1.FEM", "5.00050000E+04  0.00000000E+00\nGCOORD    3.0",
                              "5.00050000E+04  0.00000000E+00  9.00000000E+00\nGCOORD    3.0");
     }},
    // The examples' T1.FEM without its MISOSEL (lines 56 and 57): the material its elements name is not there.
    {"material_lost", "input", nullptr, 0, 0, 0, 0,
     {"ERROR: GELREF1 names a material that no record of the model holds", "Word:        3, Material No.:        1"},
     [] { drop_lines("T1.FEM", 56, 57, "MISOSEL"); }},
    // Element 5001's material (word 3, line 82) made 0.5 and its section (word 10, line 84) 3.00000000E+09: no
    // whole number that a word holds exactly.
    {"material_fraction", "input", "T1.FEM", 82, 2, 1, 0.5,
     {"ERROR: Material No. of GELREF1 is not a whole number a record can hold", "Word:        3, Value: 5.00000000E-01"}},
    {"section_beyond", "input", "T1.FEM", 84, 1, 0, 3e9,
     {"ERROR: Section No. of GELREF1 is not a whole number a record can hold"}},
    // The sub-model with its blanks made tabs as unexpand -a makes them.
    {"model_tabs", "input", nullptr, 0, 0, 0, 0,
     {"IDENT at line 1: line 1 holds a tab at column 6, in its name field: a",
      "tab moves the numbers after it out of their columns; write blanks in its place"},
     [] { e2e_test::blanks_to_tabs("T1.FEM"); }},
    // Element 5001's GELREF1 naming section 7 (word 10, line 84), which no record holds.
    {"section_lost", "input", "T1.FEM", 84, 1, 0, 7,
     {"ERROR: GELREF1 names a section or thickness that no record of the model holds"}},
    // Every GELREF1 without its name line: their lines of zeros read as padding, and no element names the
    // material.
    {"reference_names_lost", "input", nullptr, 0, 0, 0, 0,
     {"WARNING: Materials that no element names: the elements have no GELREF1"}, [] {
       std::string text;
       for (const std::string& l : read_lines("T1.FEM"))
         if (l.rfind("GELREF1", 0) != 0) text += l + "\n";
       write_file("T1.FEM", text);
     }},
    // The sub-model without the first line of node 1's BNBCD (line 106), after the last GELREF1.
    {"references_take_in", "input", nullptr, 0, 0, 0, 0,
     {"GELREF1 at line 103: its counts (words 10, 11, 12, 13: 0, 0, 0, 0) end",
      "before line 106, which has no record name"},
     [] { EXPECT_TRUE(e2e_test::delete_line("T1.FEM", 106)); }},
};

/// The runs: the examples' DISPLAS and FORCES runs, a second DISPLAS run on the first one's output, one
/// without the global results file, a sub-model whose child has no HSUPTRAN record, a global child that its
/// top's HSUPTRAN record turns while it has no RSUPTRAN record, global solids located with the element
/// library's messages, a global top that holds elements of its own, a global child without data, a FORCES
/// child placed by HSUPTRAN alone, and each row of kChanges.
const std::vector<ListingRun>& listing_runs() {
  static const std::vector<ListingRun> runs = [] {
    std::vector<ListingRun> out{
        {"displas", [] { example_folder("input", "R1.VIF"); },
         {"| Reading Submodel Data |", "| Reading Global Model Data |", "| Matching Nodes to Elements |",
          "| Fetching Results |", "| Writing Submodel Data |", "| Writing Reports |",
          "Number of coupling-nodes .................: 26", "Transferred 3 resultcase(s)",
          "Data type BNDISPL has 78 instances", "grep 'Transferred *3 resultcase'",
          "Number of matching coupling-nodes ........: 26", "Matched coupling-nodes", "Non-matched coupling-nodes",
          "- None -", "Finished KELDAR - Sub-Process"}},
        {"second",
         [] {
           example_folder("input", "R1.VIF");
           EXPECT_EQ(run_command(kExe).exit_code, 0);
         },
         {"**", "** WARNING ** 'TDLOAD' RECORDS EXIST ALREADY ON SUB-MODEL"}},
        {"forces", [] { example_folder("forces", "S1.VIF"); },
         {"| Creating Scratch-version of Existing VIN-file |", "| Removing Boundary Conditions |", "and",
          "| Creating Reaction Forces |", "| Imposing New Boundary Conditions |",
          "| Updating Submodel Data on New FEM-file |", "Number of coupling-nodes: 26"}},
        {"missing",
         [] {
           example_folder("input", "R1.VIF");
           std::filesystem::remove("R1.VIN");
         },
         {"** Routine KDCSET , call to OPEN73 , IERR = -1", "File name: R1.VIN", "** Error occured during"}},
        {"placement", [] { shell_as_child(false, false); },
         {"** ERROR RETURN FROM VIFVIN, IHA = 2", "** Routine KDINP , call to VIFVIN , IERR = -3"}},
        {"global-placement", shell_turned_by_its_global_top,
         {"than its RSUPTRAN (the top's axes when it has none):", "** Routine KDCSET , call to , IERR = -1"}},
        // Node 1's BNDISPL of load case 1 saying it holds 6 words of its 13: a results file written so, which
        // no interface file can make.
        {"short_displacement",
         [] {
           example_folder("forces", "S1.VIF");
           e2e_test::patch_word("S1.VIN", {13, 1, 1, 0, 0, 1, 6}, 0, 6);
         },
         {"ERROR: BNDISPL ends before word 7, its number of DOFs"}},
        // Node 1's displacement of case 1 NaN in the results file, and 3.0E+38, which case 3's sum (1.5 times
        // it) takes beyond the reals.
        {"displacement_nan",
         [] {
           example_folder("input", "R1.VIF");
           e2e_test::patch_word("R1.VIN", {11, 1, 1, 1, 0, 1e-3f, -5e-4f}, 5, std::numeric_limits<float>::quiet_NaN());
         },
         {"ERROR: Nodal displacement of RVNODDIS is not a finite number", "Word: 6, Value: NaN"}},
        {"combination_beyond_the_reals",
         [] {
           example_folder("input", "R1.VIF");
           e2e_test::patch_word("R1.VIN", {11, 1, 1, 1, 0, 1e-3f, -5e-4f}, 5, 3e38f);
         },
         {"ERROR: Comb. nodal displacement is not a finite number"}},
        // Case 1's displacements 2.0E+38 at every global node, finite, interpolated beyond the reals; its element
        // forces 2.0E+38, summed beyond them; a coordinate NaN in FORCES's results file.
        {"interpolation_beyond_the_reals",
         [] { example_folder("input", "R1.VIF", [] { e2e_test::case_values("R1.VIF", "RVNODDIS", 1, 2e38); }); },
         {"ERROR: Prescribed displacement of BNDISPL is not a finite number",
          "** Routine KDWBND        , call to PRES73        , IERR =   -7315"}},
        {"reactions_beyond_the_reals",
         [] { example_folder("forces", "S1.VIF", [] { e2e_test::case_values("S1.VIF", "RVELNFOR", 1, 2e38); }); },
         {"ERROR: Reaction load of BNLOAD is not a finite number"}},
        {"coordinate_nan",
         [] {
           example_folder("forces", "S1.VIF");
           e2e_test::patch_word("S1.VIN", {5, 1, 100005, 50005, 0}, 2, std::numeric_limits<float>::quiet_NaN());
         },
         {"ERROR: Analysed submodel record holds a value that is not a finite number",
          "** Routine KDCSIN        , call to MRES73        , IERR =   -7315"}},
        // The element force description saying it holds 8 words of its 9.
        {"short_description",
         [] {
           example_folder("forces", "S1.VIF");
           e2e_test::patch_word("S1.VIN", {9, 1, 6, 1, 2, 3, 4, 5, 6}, 0, 8);
         },
         {"ERROR: RDELNFOR ends before the DOF codes of its components"}},
        // Child 3 listed twice by the top, child 2 not at all: once the run wrote nothing, saying it found no
        // coupling nodes.
        {"child_twice", [] { forces_as_two_instances(3, 3); },
         {"HIERARCH of superelement 3: it is met twice from the top,"}},
        // The one child of an assembly given level 2: nothing of level 1 is left to read or search.
        {"no_level_one", [] { shell_global_as_child(2); },
         {"ERROR: No superelement of level 1 below the global model's top"}},
        {"no_level_one_submodel", [] { shell_as_child(false, true, 2); },
         {"ERROR: No superelement of level 1 below the submodel's top"}},
        // The second instance's file left out of the conversion: its loads would be missing.
        {"instance_without_data",
         [] {
           forces_as_two_instances(2, 3);
           EXPECT_EQ(run_command(kConverter + " TOP.VIF S1.VIN 1 S1.VIF 2").exit_code, 0);
         },
         {"ERROR: No data of a first-level superelement in the analysed results"}},
        {"instance_beyond_16777216", forces_instance_beyond_16777216,
         {"ERROR: Superelement index of HIERARCH (word 4) gives load cases beyond 16777216"}},
        // A load the analysed model already has on coupling node 1 in load case 1.
        {"load_beside_a_reaction",
         [] {
           example_folder("forces", "S1.VIF", [] {
             e2e_test::add_before_end("S1.VIF", e2e_test::record("BNLOAD", {1, 0, 0, 0, 1, 6, 0, 0, 0, 0, 0, 0}));
           });
         },
         {"ERROR: BNLOAD of a coupling node in a load case of its reaction"}},
        // The shell example's global model as the first of two children, the second not converted.
        {"child_without_data", shell_child_without_data,
         {"Global superelement: type      1, index      2, file ref.      3",
          "No. of superelements without data.....:       1"}},
        // The FORCES example moved by its top's HSUPTRAN record, without RSUPTRAN: its new support.
        {"support_in_own_axes", forces_moved_by_its_top,
         {"superelement without RSUPTRAN are taken in their own axes:",
          "Its HSUPTRAN records move its nodes by up to:  1.00000000E+01"}},
        {"solids", solids_folder,
         {"*** WARNING", "*** ERROR RETURN FROM XHZ330",
          "IF NODE IS FOUND LATER IN ANOTHER ELEMENT, DISREGARD THIS ERROR MESSAGE."}},
        {"elements-above", shell_held_by_its_global_top,
         {"Reading superelement hierarchy", "(one with children) are not searched:"}},
        {"children", shell_children_differing,
         {"ERROR: Result case of one global superelement missing from another (RDRESREF)"}},
    };
    for (const Change& c : kChanges) {
      const std::string example = c.example;
      out.push_back({c.name,
                     [c, example] {
                       const auto change = [&] {
                         if (c.file) {
                           EXPECT_TRUE(e2e_test::change_value(c.file, c.line, c.field, c.was, c.now)) << c.name;
                         }
                         if (c.more) c.more();
                       };
                       if (example != "rerun") {
                         example_folder(example, example == "forces" ? "S1.VIF" : "R1.VIF", change);
                         if (c.after) c.after();
                         return;
                       }
                       example_folder("input", "R1.VIF");
                       EXPECT_EQ(run_command(kExe).exit_code, 0);
                       change();
                     },
                     c.claims});
    }
    return out;
  }();
  return runs;
}

/// TEXT with blanks at either end taken off and each run of blanks made one.
std::string normal(const std::string& text) {
  std::string out;
  for (const char c : text)
    if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
  return trimmed(out);
}

bool claims_span(const std::string& claim, const std::string& span) { return normal(claim) == normal(span); }
bool claims_block(const std::string& claim, const std::vector<std::string>& block) {
  return std::any_of(block.begin(), block.end(), [&](const std::string& l) { return normal(l) == normal(claim); });
}
bool claimed(const ListingRun& run, const std::function<bool(const std::string&)>& by) {
  return std::any_of(run.claims.begin(), run.claims.end(), by);
}

/// Whether SPAN stands in the listing LINES (the file LISTING): a quoted grep command finds its line; a box
/// quoted as "| title |" stands with blanks up to its edge; any other span stands in a line as it is.
bool stands(const std::string& span, const std::vector<std::string>& lines, const std::string& listing) {
  if (span.rfind("grep ", 0) == 0) return run_command(span + " " + listing).exit_code == 0;
  if (span.size() > 4 && span.rfind("| ", 0) == 0 && span.substr(span.size() - 2) == " |") {
    const std::string title = span.substr(0, span.size() - 1);  // "| title " and then blanks to the edge
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      const std::string t = trimmed(l);
      const std::size_t from = t.find_first_not_of(' ');
      return from != std::string::npos && t.compare(from, title.size(), title) == 0 && t.back() == '|' &&
             t.find_first_not_of(' ', from + title.size()) == t.size() - 1;
    });
  }
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(span) != std::string::npos; });
}

std::vector<std::string> run_names() {
  std::vector<std::string> out;
  for (const ListingRun& r : listing_runs()) out.push_back(r.name);
  return out;
}

std::string identifier(std::string text) {
  for (char& c : text)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return text;
}

}  // namespace

// The listing lines that section 6 quotes stand, as quoted, in the listings of real runs: each run's listing
// shows every span and block of the section that the run claims. A box quoted as "| title |" stands with
// blanks up to its edge; a quoted grep command finds its line.
class GuideListing : public testing::TestWithParam<std::string> {};

TEST_P(GuideListing, ShowsTheLinesSectionSixQuotesFromIt) {
  const auto& runs = listing_runs();
  const ListingRun& run =
      *std::find_if(runs.begin(), runs.end(), [&](const ListingRun& r) { return r.name == GetParam(); });
  ASSERT_FALSE(run.claims.empty()) << run.name << " claims nothing that section 6 quotes";
  const Quotes q = quotes(guide_section(6));
  TempDir dir;
  run.make();
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  const std::vector<std::string> lines = read_lines("KELDAR.MLG");
  int checked = 0;
  for (const std::string& span : q.spans) {
    if (!claimed(run, [&](const std::string& c) { return claims_span(c, span); })) continue;
    ++checked;
    EXPECT_TRUE(stands(span, lines, "KELDAR.MLG")) << span << "\n" << read_file("KELDAR.MLG");
  }
  for (const std::vector<std::string>& block : q.blocks) {
    if (!claimed(run, [&](const std::string& c) { return claims_block(c, block); })) continue;
    ++checked;
    std::string text;
    for (const std::string& l : block) text += l + "\n";
    EXPECT_TRUE(holds(lines, block, true)) << text << "\n" << read_file("KELDAR.MLG");
  }
  EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, GuideListing, testing::ValuesIn(run_names()),
                         [](const testing::TestParamInfo<std::string>& info) { return identifier(info.param); });

// Every span and block of section 6 is claimed by one of the runs above, and every claim is a quote of
// section 6: a quote added to the section is claimed by the run (or the kChanges row) whose listing shows it.
TEST(GuideListing, EveryQuoteOfSectionSixIsClaimedByARun) {
  const Quotes q = quotes(guide_section(6));
  ASSERT_GE(q.spans.size(), 20u);
  ASSERT_GE(q.blocks.size(), 4u);
  for (const std::string& span : q.spans) {
    EXPECT_TRUE(std::any_of(listing_runs().begin(), listing_runs().end(), [&](const ListingRun& r) {
      return claimed(r, [&](const std::string& c) { return claims_span(c, span); });
    })) << "no run claims the span `" << span << "`";
  }
  for (const std::vector<std::string>& block : q.blocks) {
    std::string text;
    for (const std::string& l : block) text += l + "\n";
    EXPECT_TRUE(std::any_of(listing_runs().begin(), listing_runs().end(), [&](const ListingRun& r) {
      return claimed(r, [&](const std::string& c) { return claims_block(c, block); });
    })) << "no run claims the block\n" << text;
  }
  for (const ListingRun& r : listing_runs())
    for (const std::string& c : r.claims) {
      const bool quoted =
          std::any_of(q.spans.begin(), q.spans.end(), [&](const std::string& s) { return claims_span(c, s); }) ||
          std::any_of(q.blocks.begin(), q.blocks.end(), [&](const std::vector<std::string>& b) { return claims_block(c, b); });
      EXPECT_TRUE(quoted) << r.name << " claims \"" << c << "\", which section 6 does not quote";
    }
}

namespace {

std::string script(const std::filesystem::path& file) {
  for (const Block& b : blocks(file))
    if (b.info == "sh keldar-run") {
      std::string text;
      for (const std::string& l : b.lines) text += l + "\n";
      return text;
    }
  return "";
}

struct Outcome {
  const char* name;
  const char* example;
  std::function<void()> change;  // what turns the example's folder into the case
  int exit_code;
  std::map<std::string, std::string> says;  // the script's last line, by the file that holds the script
};

std::string last_line(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text.substr(text.rfind('\n') + 1);  // the whole text when it has one line (npos + 1 is 0)
}

const std::string kWroteNothingReadme = "keldar wrote nothing, see KELDAR.MLG";
const std::string kWroteNothingGuide = "keldar wrote no new sub-model file (no coupling nodes?), see KELDAR.MLG";

const std::vector<Outcome> kOutcomes{
    {"good_displas", "shell", [] {}, 0, {{"README.md", "ok"}, {"docs/guide.md", "done: T1.FEM"}}},
    {"good_forces", "forces", [] {}, 0, {{"README.md", "ok"}, {"docs/guide.md", "done: T1.FEM"}}},
    {"a_node_not_matched", "tetra", [] {}, 1,
     {{"README.md", "keldar wrote new files but left coupling nodes non-matched, see KELDAR.MLG"},
      {"docs/guide.md", "some coupling nodes not matched, see KELDAR.MLG"}}},
    {"no_coupling_nodes", "shell",
     [] {
       std::string text;
       bool skip = false;
       for (const std::string& l : read_lines("T1.FEM")) {
         if (l.rfind("BNBCD", 0) == 0) skip = true;
         else if (l.rfind("        ", 0) != 0) skip = false;
         if (!skip) text += l + "\n";
       }
       write_file("T1.FEM", text);
     },
     1, {{"README.md", kWroteNothingReadme}, {"docs/guide.md", kWroteNothingGuide}}},
    {"forces_in_a_displas_folder", "shell", [] { write_file("KELDAR.INP", "KDTASKSW 1 2\n"); }, 1,
     {{"README.md", kWroteNothingReadme}, {"docs/guide.md", kWroteNothingGuide}}},
    {"global_results_missing", "shell", [] { std::filesystem::remove("R1.VIN"); }, 1,
     {{"README.md", "keldar failed: the task stopped with an error, see KELDAR.MLG"},
      {"docs/guide.md", "the task failed, see the Error lines in KELDAR.MLG"}}},
    // The old T1.FEM cannot be moved onto a backup name that is a folder holding a file: a fatal stop.
    {"a_fatal_stop", "shell", [] { std::filesystem::create_directories("T1.FEM.bak/kept"); }, 1,
     {{"README.md", "keldar failed: exit code 1, see KELDAR.MLG"},
      {"docs/guide.md", "keldar stopped with exit code 1, see KELDAR.MLG"}}},
};

/// One outcome script (by the file that holds it) on one outcome (by its place in kOutcomes).
using ScriptCase = std::tuple<std::string, std::size_t>;

}  // namespace

// Each outcome script exits with 0 only for a run that wrote a new sub-model file with every coupling node
// matched: not for a run without coupling nodes, nor for FORCES in a folder prepared for DISPLAS (both end
// with exit code 0, no error line and "Terminating process"), nor for a failed task, a fatal stop or
// non-matched nodes; and it says which of these happened.
class GuideScripts : public testing::TestWithParam<ScriptCase> {};

TEST_P(GuideScripts, TellARunThatWroteNothingFromAGoodOne) {
  const auto& [file, k] = GetParam();
  const Outcome& o = kOutcomes.at(k);
  const std::string exe_dir = std::filesystem::path(kExe).parent_path().string();
  const std::string text = script(kRoot / file);
  ASSERT_FALSE(text.empty()) << file << " has no block named sh keldar-run";
  TempDir dir;
  prepare(example(o.example));
  o.change();
  const std::string before = read_file("T1.FEM");
  write_file("check.sh", text);
  const auto r = run_command("PATH=" + exe_dir + ":$PATH sh check.sh");
  EXPECT_EQ(r.exit_code, o.exit_code) << r.out << r.err;
  EXPECT_EQ(last_line(r.out), o.says.at(file)) << r.out << r.err;
  if (o.exit_code == 0) {
    EXPECT_NE(read_file("T1.FEM"), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, GuideScripts,
                         testing::Combine(testing::Values("README.md", "docs/guide.md"),
                                          testing::Range(std::size_t{0}, kOutcomes.size())),
                         [](const testing::TestParamInfo<ScriptCase>& info) {
                           return identifier(std::filesystem::path(std::get<0>(info.param)).stem().string()) + "_" +
                                  kOutcomes.at(std::get<1>(info.param)).name;
                         });

// Section 3.4's scripts on the example's global model (examples/input) with a NaN in result case 2, which
// combination 3 names, and on a copy of it as a child's file that holds the case too: diverged-cases names case 2
// once; drop-case leaves case 2 and combination 3 out of both files, which vif2vin then converts, and keldar
// transfers case 1 alone, its BNDISPL those of the sound example's case 1.
TEST(GuideScripts, ADivergedResultCaseIsFoundAndLeftOut) {
  std::map<std::string, std::string> scripts;
  for (const Block& b : blocks(kRoot / "docs" / "guide.md"))
    if (b.info == "sh diverged-cases" || b.info == "sh drop-case")
      for (const std::string& l : b.lines) scripts[b.info.substr(3) + ".sh"] += l + "\n";
  ASSERT_EQ(scripts.size(), 2u);
  TempDir dir;
  example_folder("input", "R1.VIF");
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  const auto case_one = [](const std::string& fem) {
    Records out;
    for (const auto& r : records(fem))
      if (r.first == "BNDISPL" && r.second.at(0) == 1) out.push_back(r);
    return out;
  };
  const Records sound = case_one("T1.FEM");
  ASSERT_EQ(sound.size(), 26u);
  std::filesystem::rename("T1.FEM.bak", "T1.FEM");
  e2e_test::replace_text("R1.VIF",
                         "RVNODDIS  1.10000000E+01  2.00000000E+00  5.00000000E+00  1.00000000E+00\n"
                         "          0.00000000E+00 -1.95000000E-03  1.00000000E-03",
                         "RVNODDIS  1.10000000E+01  2.00000000E+00  5.00000000E+00  1.00000000E+00\n"
                         "          0.00000000E+00 -1.95000000E-03             NaN");
  std::filesystem::copy_file("R1.VIF", "CHILD.VIF");
  for (const auto& [name, text] : scripts) write_file(name, text);
  const auto found = run_command("sh diverged-cases.sh R1.VIF CHILD.VIF");
  EXPECT_EQ(found.out, "2\n") << found.err;
  const auto dropped = run_command("sh drop-case.sh 2 R1.VIF CHILD.VIF");
  ASSERT_EQ(dropped.exit_code, 0) << dropped.err;
  for (const std::string f : {"R1", "CHILD"}) {
    EXPECT_NE(read_file(f + ".VIF.orig").find("NaN"), std::string::npos);
    const auto r = run_command(kConverter + " " + f + ".VIF " + f + ".VIN");
    EXPECT_EQ(r.exit_code, 0) << f << ": " << r.err;
  }
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  const std::string listing = read_file("KELDAR.MLG");
  EXPECT_EQ(listing.find("Error occured"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Transferred    1 resultcase(s)"), std::string::npos) << listing;
  EXPECT_EQ(case_one("T1.FEM"), sound);
  const auto all = records("T1.FEM");
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const auto& r) { return r.first == "BNDISPL"; }), 26);
}

namespace {

/// A number in the 16 columns of a formatted interface file.
std::string e16(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%16.8E", v);
  return b;
}

class GuideForcesCase : public testing::TestWithParam<int> {};

}  // namespace

// The FORCES example (section 5.5) with its one load case numbered 2 or 99999 (BNDISPL word 2, RVELNFOR word
// 2 and its table line's case count): the reaction load of the guide's example comes in that case, and no
// other, where a number above 1 once stopped the task for want of BNDISPL in the cases below it. The results
// file's own tables span 1 to their largest number; the run adds one table of loads of that span and sizes
// nothing else by it: no file it writes grows past twice the results file and a megabyte.
TEST_P(GuideForcesCase, TakesTheLoadCaseNumberAsItStands) {
  const std::string number = e16(GetParam());
  Example e = example("forces");
  std::string& vif = e.inputs.at("S1.VIF");
  const std::string one = e16(1), zero = e16(0), two = e16(2);
  vif = replaced(vif, "BNDISPL " + one + one + zero + zero, "BNDISPL " + number + one + zero + zero);
  vif = replaced(vif, "RVELNFOR" + e16(-4) + two + one + one, "RVELNFOR" + e16(-4) + two + number + one);
  vif = replaced(vif, "RVELNFOR" + e16(17) + one + one + zero, "RVELNFOR" + e16(17) + number + one + zero);
  TempDir dir;
  prepare(e);
  const int exit_code =
      keldar_test::run_command_with_file_limit(kExe, 2 * std::filesystem::file_size("S1.VIN") + (1u << 20)).exit_code;
  ASSERT_EQ(exit_code, 0);
  const std::string listing = read_file("KELDAR.MLG");
  EXPECT_EQ(listing.find("Error occured"), std::string::npos) << listing;
  std::vector<std::string> want;
  for (const Example::Expected& x : e.expected)
    if (x.file == "T1.FEM") want = x.lines;
  ASSERT_FALSE(want.empty());
  want[0] = replaced(want[0], "BNLOAD  " + one, "BNLOAD  " + number);
  const std::vector<std::string> lines = read_lines("T1.FEM");
  EXPECT_TRUE(holds(lines, want, true)) << read_file("T1.FEM");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("BNLOAD", 0) == 0; }), 1);
}

INSTANTIATE_TEST_SUITE_P(Numbers, GuideForcesCase, testing::Values(2, 99999));


namespace {

// A record that an element of the guide's examples names, deleted (section 3.3): the task stops with a box
// headed as an error, its status as the record library gave it (7309: no record of the name; 7305, 7306 where
// others of the name stand beyond or below the number alone), where a positive status once headed the box that
// ends the task "** WARNING **".
struct MissingRecord {
  const char* id;
  const char* example;  // a worked example of the guide, or input (examples/input)
  const char* record;   // its first record of this name is deleted, all its lines
  std::vector<std::string> box;  // lines of the box, as the listing shows them
  std::string from = "", to = "";  // where FROM is given: that text of R1.VIF replaced by TO, nothing deleted
};
void PrintTo(const MissingRecord& m, std::ostream* os) { *os << m.id; }

const MissingRecord kMissing[] = {
    {"section", "beam", "GBEAMG",
     {"       *** ERROR *** Could not find nodal cross section areas for beam",
      "                     ERROR IN ROUTINE KDINI_BINSRCH  . STATUS FLAG =     7309"}},
    {"unit_vector", "beam", "GUNIVEC",
     {"       *** ERROR *** Could not find unit vector for 2-noded beam element",
      "                     ERROR IN ROUTINE KDINI_BINSRCH  . STATUS FLAG =     7309"}},
    {"thickness", "shell", "GELTH",
     {"       *** ERROR *** Could not find nodal thicknesses for shell element in",
      "                     ERROR IN ROUTINE KDFELM         . STATUS FLAG =     7309"}},
    // GELREF1 word 10 names GELTH 2 where the file holds GELTH 1 alone (7305: beyond the largest), or GELTH 1 is
    // numbered 3 (7306: below the largest, no record).
    {"thickness_beyond_the_largest", "shell", "",
     {"       *** ERROR *** Could not find nodal thicknesses for shell element in",
      "                     ERROR IN ROUTINE KDFELM         . STATUS FLAG =     7305"},
     "          1.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\nGELTH",
     "          2.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\nGELTH"},
    {"thickness_below_the_largest", "shell", "",
     {"       *** ERROR *** Could not find nodal thicknesses for shell element in",
      "                     ERROR IN ROUTINE KDFELM         . STATUS FLAG =     7306"},
     "GELTH     1.00000000E+00", "GELTH     3.00000000E+00"},
    {"layer_set", "layered", "GSLAYER",
     {"       *** ERROR *** Could not find element record for layered shell element",
      "                     RECORD TYPE:GSLAYER , WITH REFERENCE NO.:       1",
      "                     ERROR IN ROUTINE THILAY         . STATUS FLAG =     7309"}},
    {"material", "input", "MISOSEL",
     {"       *** ERROR *** Could not find material matrix for 8-noded solid element in",
      "                     RECORD TYPE:MORSSOL , WITH REFERENCE NO.:       1",
      "                     ERROR IN ROUTINE KDDMAT         . STATUS FLAG =     7309"}},
};

class MissingRecords : public testing::TestWithParam<MissingRecord> {};

}  // namespace

TEST_P(MissingRecords, StopTheTaskWithAnErrorBox) {
  const MissingRecord& m = GetParam();
  TempDir dir;
  example_folder(m.example, "R1.VIF", [&] {
    if (!m.from.empty()) return e2e_test::replace_text("R1.VIF", m.from, m.to);
    const std::vector<std::string> lines = read_lines("R1.VIF");
    std::size_t first = 0;
    while (first < lines.size() && lines[first].rfind(std::string(m.record) + " ", 0) != 0) ++first;
    ASSERT_LT(first, lines.size());
    std::size_t last = first + 1;
    while (last < lines.size() && lines[last].rfind("        ", 0) == 0) ++last;
    drop_lines("R1.VIF", first + 1, last, m.record);
  });
  const std::string before = read_file("T1.FEM");
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  const std::vector<std::string> listing = read_lines("KELDAR.MLG");
  EXPECT_TRUE(holds(listing, m.box, false)) << read_file("KELDAR.MLG");
  const auto warning = [](const std::string& l) { return l.find("WARNING") != std::string::npos; };
  EXPECT_TRUE(std::none_of(listing.begin(), listing.end(), warning)) << read_file("KELDAR.MLG");
  EXPECT_EQ(read_file("T1.FEM"), before);
}

INSTANTIATE_TEST_SUITE_P(Records, MissingRecords, testing::ValuesIn(kMissing),
                         [](const testing::TestParamInfo<MissingRecord>& info) { return std::string(info.param.id); });

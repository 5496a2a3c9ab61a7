// The worked examples of docs/guide.md, taken from the guide itself: each code block named
// "<example>/<file>" is a file of that example's folder, one named "<example>/<file> (new)" lines that the
// run must write into that file as they stand, one named "<example>/<file> (excerpt)" lines that must stand
// in that file in that order. Every example's files are written, its VIF files made results files, keldar
// run, and the lines compared, so the guide cannot drift from the program; the values the guide prints are
// checked against the fields the guide states, and the layered shell's matched nodes against its layers. The
// outcome scripts of the guide and the README (blocks named "sh keldar-run") are run on good runs, on runs
// that wrote nothing, left nodes non-matched, failed or stopped, and each message is checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "e2e/programs.hpp"
#include "fem_records.hpp"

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
std::map<int, Point> shell_as_child(bool turned, bool placed) {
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
  top += e2e_test::record("HIERARCH", {2, 1, 0, 1, 2, 1, 0}, true);
  // HSUPTRAN carries a top-level point into the child's axes: [Q^T, -Q^T t] by columns, or the identity.
  if (placed && turned) top += e2e_test::record("HSUPTRAN", {2, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, -t[1], t[0], 0, 1}, true);
  if (placed && !turned) top += e2e_test::record("HSUPTRAN", {2, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, true);
  write_file("T3.FEM", top + kEnd);
  write_file("KELDAR.INP", e.inputs.at("KELDAR.INP") + "KDSUBNAM 1 T3\n");
  return at;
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
// lines that section 6 shows and nothing else, and the sub-model file stays as it was.
TEST(GuideStatements, ASuperelementInTheTopsAxesNeedsItsIdentityPlacement) {
  {
    TempDir dir;
    const std::map<int, Point> at = shell_as_child(false, true);
    ASSERT_EQ(run_command(kExe).exit_code, 0);
    EXPECT_EQ(read_file("KELDAR.MLG").find("Error occured"), std::string::npos);
    expect_shell_field(at, [](const std::array<double, 6>& u) { return u; });
  }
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
  EXPECT_EQ(after_box, (std::vector<std::string>{"    ** Error occured during submodel file reading    :",
                                                 "    ** Routine KDINP         , call to VIFVIN        , IERR =      -3",
                                                 "    ** Error occured during submodelling             :",
                                                 "    ** Routine KELDAR        , call to KDINP         , IERR =      -1"}));
  EXPECT_EQ(read_file("T1.FEM"), before);
  EXPECT_FALSE(std::filesystem::exists("T1.FEM.bak"));
}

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

/// Markdown LINES split into their inline code spans (a span may run over a line break, read as a blank)
/// and their indented code blocks (four blanks taken off each line).
void spans_and_blocks(const std::vector<std::string>& lines, std::vector<std::string>& spans,
                      std::vector<std::vector<std::string>>& blocks) {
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
      if (!in_block) blocks.push_back({});
      in_block = true;
      blocks.back().push_back(blank ? "" : l.substr(4));
    } else {
      in_block = false;
      prose += l + " ";
    }
  }
  for (std::size_t at = prose.find('`'); at != std::string::npos;) {
    const std::size_t end = prose.find('`', at + 1);
    if (end == std::string::npos) break;
    spans.push_back(prose.substr(at + 1, end - at - 1));
    at = prose.find('`', end + 1);
  }
}

/// Runs keldar in the working folder on what is there and keeps its listing as NAME.
void run_into(const std::string& name) {
  EXPECT_EQ(run_command(kExe).exit_code, 0) << name;
  std::filesystem::copy_file("KELDAR.MLG", name, std::filesystem::copy_options::overwrite_existing);
}

/// The files of an example folder of examples/ copied into the working folder, changed by CHANGE (if any),
/// and its VIF made a results file.
void example_folder(const std::string& name, const std::string& vif, const std::function<void()>& change = {}) {
  for (const auto& f : std::filesystem::directory_iterator(kRoot / "examples" / name))
    std::filesystem::copy_file(f.path(), f.path().filename(), std::filesystem::copy_options::overwrite_existing);
  if (change) change();
  const auto r = run_command(kConverter + " " + vif + " " + vif.substr(0, vif.size() - 4) + ".VIN");
  EXPECT_EQ(r.exit_code, 0) << r.err << r.out;
}

}  // namespace

namespace {

/// Section 6 of the guide up to (CONTRADICTIONS false) or from (true) its paragraphs on a model that
/// contradicts itself.
std::vector<std::string> section_six(bool contradictions) {
  const std::vector<std::string> all = guide_section(6);
  std::size_t from = 0;
  while (from < all.size() && all[from].rfind("A model that contradicts itself", 0) != 0) ++from;
  EXPECT_LT(from, all.size());
  return contradictions ? std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end())
                        : std::vector<std::string>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(from));
}

}  // namespace

// The listing lines that section 6 quotes before its paragraphs on a model that contradicts itself stand, as
// quoted, in the listings of real runs: the examples' DISPLAS and FORCES runs, a second DISPLAS run on the
// first one's output, one without the global results file, a sub-model whose child has no HSUPTRAN record,
// and global solids located with the element library's warning and error messages (a right-handed
// tetrahedron, a mirrored prism). A box quoted as "| title |" stands with blanks up to its edge; a quoted
// grep command finds its line.
TEST(GuideListing, TheLinesSectionSixQuotesStandInTheListingsOfRealRuns) {
  TempDir dir;
  const std::string root = dir.path() + "/";
  std::vector<std::string> listings;
  auto folder = [&](const std::string& name) {
    std::filesystem::create_directory(root + name);
    std::filesystem::current_path(root + name);
    listings.push_back(root + name + ".MLG");
  };
  folder("displas");
  example_folder("input", "R1.VIF");
  run_into(listings.back());
  folder("second");
  for (const char* f : {"R1.VIN", "T1.FEM", "KELDAR.INP"}) std::filesystem::copy_file(root + "displas/" + f, f);
  run_into(listings.back());
  folder("forces");
  example_folder("forces", "S1.VIF");
  run_into(listings.back());
  folder("missing");
  example_folder("input", "R1.VIF");
  std::filesystem::remove("R1.VIN");
  run_into(listings.back());
  folder("placement");
  shell_as_child(false, false);
  run_into(listings.back());
  folder("solids");
  {
    // A right-handed tetrahedron (nodes 1-4) and, 20 along x, a prism numbered the other way round (5-10);
    // a coupling node in each. Every element is searched.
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
    ASSERT_EQ(run_command(kConverter + " R1.VIF R1.VIN").exit_code, 0);
    run_into(listings.back());
  }
  std::filesystem::current_path(root);

  std::vector<std::string> spans;
  std::vector<std::vector<std::string>> quoted;
  spans_and_blocks(section_six(false), spans, quoted);
  ASSERT_GE(spans.size(), 20u);
  ASSERT_GE(quoted.size(), 3u);
  std::vector<std::vector<std::string>> printed;
  for (const std::string& f : listings) printed.push_back(read_lines(f));
  auto stands = [&](const std::function<bool(const std::string&)>& line_is) {
    for (const auto& lines : printed)
      if (std::any_of(lines.begin(), lines.end(), line_is)) return true;
    return false;
  };
  for (const std::string& span : spans) {
    if (span.rfind("grep ", 0) == 0) {
      bool found = false;
      for (const std::string& f : listings) found = found || run_command(span + " " + f).exit_code == 0;
      EXPECT_TRUE(found) << span;
    } else if (span.size() > 4 && span.rfind("| ", 0) == 0 && span.substr(span.size() - 2) == " |") {
      const std::string title = span.substr(0, span.size() - 1);  // "| title " and then blanks to the edge
      EXPECT_TRUE(stands([&](const std::string& l) {
        const std::string t = trimmed(l);
        const std::size_t from = t.find_first_not_of(' ');
        return from != std::string::npos && t.compare(from, title.size(), title) == 0 && t.back() == '|' &&
               t.find_first_not_of(' ', from + title.size()) == t.size() - 1;
      })) << span;
    } else {
      EXPECT_TRUE(stands([&](const std::string& l) { return l.find(span) != std::string::npos; })) << span;
    }
  }
  for (const std::vector<std::string>& block : quoted) {
    bool found = false;
    for (const auto& lines : printed) found = found || holds(lines, block, true);
    std::string text;
    for (const std::string& l : block) text += l + "\n";
    EXPECT_TRUE(found) << text;
  }
}

namespace {

/// A model that contradicts itself: an example's value of FILE (none: no value) changed, then MORE (if any)
/// done. SHOWS: what section 6 quotes of its listing, each a span or the lines of a block as the listing
/// holds them (joined by "\n").
struct Change {
  const char* name;
  const char* example;
  const char* file;
  std::size_t line, field;
  double was, now;
  std::vector<std::string> shows;
  void (*more)() = nullptr;
};

const Change kChanges[] = {
    {"repeated", "input", "T1.FEM", 108, 1, 2, 1,
     {"    ** ERROR: Submodel record not copied: an earlier record has its identification\n"
      "       Records not copied:        1\n"
      "       Record: BNBCD    Reference values: 1\n"
      "    ** Error occured during submodel file reading    :\n"
      "    ** Routine KDINP         , call to VIFHIR        , IERR =   -7307"}},
    {"node", "forces", "S1.VIF", 159, 1, 1, 99999, {"ERROR: Node of BNDISPL is not a node of the submodel"}},
    {"case", "forces", "S1.VIF", 158, 1, 1, 99999,
     {"ERROR: No result case in the analysed results for a load case of BNDISPL"}},
    {"dof", "forces", "S1.VIF", 2, 4, 123456, 0, {"ERROR: DOF code of GNODE is not one digit from 1 to 6 per DOF"}},
    {"fix_code", "input", "T1.FEM", 106, 3, 2, -1,
     {"    ** ERROR: Fix code of BNBCD is below 0\n"
      "       Int. Node:        1, Ext. Node:      501\n"
      "       DOF:        1, Fix code:       -1\n"
      "    ** Error occured during coupling table creation  :\n"
      "    ** Routine KDCLGC        , call to               , IERR =      -1"}},
    {"bc_dofs", "forces", "S1.VIF", 106, 2, 6, 0, {"ERROR: No. of DOFs of BNBCD is not that of its node's GNODE"}},
    {"bc_node", "forces", "S1.VIF", 106, 1, 1, 99999, {"ERROR: Node of BNBCD is not a node of the submodel"}},
    {"displacement_dofs", "forces", "S1.VIF", 159, 2, 6, 7,
     {"ERROR: No. of DOFs of BNDISPL is not that of its node's GNODE"}},
    {"complex_flag", "forces", "S1.VIF", 158, 3, 0, 2, {"ERROR: Complex flag of BNDISPL is not 0 or 1"}},
    {"complex_values", "forces", "S1.VIF", 158, 3, 0, 1, {"ERROR: BNDISPL ends before the values of its DOFs"}},
    {"two_displacements", "forces", "S1.VIF", 159, 1, 1, 2, {"ERROR: Two BNDISPL of one node and load case"}},
    {"element_node", "forces", "S1.VIF", 59, 3, 1, 0, {"ERROR: Node of GELMNT1 is not a node of the submodel"}},
    {"components", "forces", "S1.VIF", 392, 3, 6, 0, {"ERROR: No. of components of RDELNFOR is not from 1 to 6"}},
    {"component_dof", "forces", "S1.VIF", 393, 2, 3, -1,
     {"ERROR: DOF code of RDELNFOR is not one DOF from 1 to 6 per component"}},
    {"one_component", "forces", "S1.VIF", 392, 3, 6, 1,
     {"ERROR: RVELNFOR does not hold the components of its element's nodes"}},
    {"support_node", "forces", "S1.VIF", 29, 1, 1, 99999, {"ERROR: Node of GCOORD is not a node of the submodel"}},
    // The first element forces given a transformation (it follows) that holds no matrix.
    {"no_matrix", "forces", "S1.VIF", 396, 4, 0, 1, {"ERROR: RDTRANS holds no matrix"},
     [] {
       std::string vif = read_file("S1.VIF");
       vif.insert(vif.rfind("IEND"), e2e_test::record("RDTRANS", {1, 0}, true));
       write_file("S1.VIF", vif);
     }},
    // The new support given three DOFs: the example's nodes have six.
    {"support_dofs", "forces", nullptr, 0, 0, 0, 0,
     {"ERROR: No. of DOFs of a new boundary condition is not its node's"},
     [] {
       std::string inp = read_file("KELDAR.INP");
       inp.replace(inp.find("KDNEWBCS 2 1 6"), 14, "KDNEWBCS 2 1 3");
       inp.replace(inp.find("111111"), 6, "111");
       write_file("KELDAR.INP", inp);
     }},
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

/// The lines of a block as SHOWS holds them.
std::string block_text(const std::vector<std::string>& block) {
  std::string text;
  for (const std::string& l : block) text += (text.empty() ? "" : "\n") + trimmed(l);
  return text;
}

class GuideContradictions : public testing::TestWithParam<Change> {};

}  // namespace

// Every span and block that section 6 quotes in its paragraphs on a model that contradicts itself is shown by
// one of the changes, whose runs below show it in their listings.
TEST(GuideListing, EveryQuoteOfAModelThatContradictsItselfIsShownByAChange) {
  std::vector<std::string> spans;
  std::vector<std::vector<std::string>> quoted;
  spans_and_blocks(section_six(true), spans, quoted);
  ASSERT_GE(spans.size(), 10u);
  for (const std::vector<std::string>& block : quoted) spans.push_back(block_text(block));
  for (const std::string& span : spans) {
    bool shown = false;
    for (const Change& c : kChanges) shown = shown || std::find(c.shows.begin(), c.shows.end(), span) != c.shows.end();
    EXPECT_TRUE(shown) << span;
  }
}

// The example with one number changed: its listing holds what section 6 quotes of it, a block as its lines in
// a row (blanks at their ends aside).
TEST_P(GuideContradictions, ShowWhatSectionSixQuotes) {
  const Change& c = GetParam();
  TempDir dir;
  example_folder(c.example, std::string(c.example) == "input" ? "R1.VIF" : "S1.VIF", [&] {
    if (c.file) {
      EXPECT_TRUE(e2e_test::change_value(c.file, c.line, c.field, c.was, c.now));
    }
    if (c.more) c.more();
  });
  EXPECT_EQ(run_command(kExe).exit_code, 0);
  const std::vector<std::string> lines = read_lines("KELDAR.MLG");
  for (const std::string& shown : c.shows) {
    if (shown.find('\n') == std::string::npos) {
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(shown) != std::string::npos; }))
          << shown;
      continue;
    }
    std::vector<std::string> block;
    std::size_t at = 0;
    for (std::size_t end; (end = shown.find('\n', at)) != std::string::npos; at = end + 1) block.push_back(shown.substr(at, end - at));
    block.push_back(shown.substr(at));
    EXPECT_TRUE(holds(lines, block, true)) << shown;
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, GuideContradictions, testing::ValuesIn(kChanges),
                         [](const testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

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
  const char* what;
  const char* example;
  std::function<void()> change;  // what turns the example's folder into the case
  int exit_code;
  std::map<std::string, std::string> says;  // the script's last line, by the file that holds the script
};

std::string last_line(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text.substr(text.rfind('\n') + 1);  // the whole text when it has one line (npos + 1 is 0)
}

}  // namespace

// Each outcome script exits with 0 only for a run that wrote a new sub-model file with every coupling node
// matched: not for a run without coupling nodes, nor for FORCES in a folder prepared for DISPLAS (both end
// with exit code 0, no error line and "Terminating process"), nor for a failed task, a fatal stop or
// non-matched nodes; and it says which of these happened.
TEST(GuideScripts, TellARunThatWroteNothingFromAGoodOne) {
  const std::string exe_dir = std::filesystem::path(kExe).parent_path().string();
  const std::string wrote_nothing_readme = "keldar wrote nothing, see KELDAR.MLG";
  const std::string wrote_nothing_guide = "keldar wrote no new sub-model file (no coupling nodes?), see KELDAR.MLG";
  const std::vector<Outcome> outcomes{
      {"good DISPLAS run", "shell", [] {}, 0, {{"README.md", "ok"}, {"docs/guide.md", "done: T1.FEM"}}},
      {"good FORCES run", "forces", [] {}, 0, {{"README.md", "ok"}, {"docs/guide.md", "done: T1.FEM"}}},
      {"a coupling node not matched", "tetra", [] {}, 1,
       {{"README.md", "keldar wrote new files but left coupling nodes non-matched, see KELDAR.MLG"},
        {"docs/guide.md", "some coupling nodes not matched, see KELDAR.MLG"}}},
      {"no coupling nodes", "shell",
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
       1, {{"README.md", wrote_nothing_readme}, {"docs/guide.md", wrote_nothing_guide}}},
      {"FORCES in a folder prepared for DISPLAS", "shell", [] { write_file("KELDAR.INP", "KDTASKSW 1 2\n"); }, 1,
       {{"README.md", wrote_nothing_readme}, {"docs/guide.md", wrote_nothing_guide}}},
      {"the global results file missing", "shell", [] { std::filesystem::remove("R1.VIN"); }, 1,
       {{"README.md", "keldar failed: the task stopped with an error, see KELDAR.MLG"},
        {"docs/guide.md", "the task failed, see the Error lines in KELDAR.MLG"}}},
      // The old T1.FEM cannot be moved onto a backup name that is a folder holding a file: a fatal stop.
      {"a fatal stop", "shell", [] { std::filesystem::create_directories("T1.FEM.bak/kept"); }, 1,
       {{"README.md", "keldar failed: exit code 1, see KELDAR.MLG"},
        {"docs/guide.md", "keldar stopped with exit code 1, see KELDAR.MLG"}}},
  };
  for (const char* file : {"README.md", "docs/guide.md"}) {
    const std::string text = script(kRoot / file);
    ASSERT_FALSE(text.empty()) << file << " has no block named sh keldar-run";
    for (const Outcome& o : outcomes) {
      SCOPED_TRACE(std::string(file) + ": " + o.what);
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
  }
}

// A global model of three superelements run through vif2vin and keldar: a top superelement (result set 1,
// with the HIERARCH and HSUPTRAN records) over two children of two 8-node hexahedra each (LHEX), child A
// (set 2) in the top-level axes and child B (set 3) turned and moved by its RSUPTRAN. Both children carry
// one displacement field u = c + G x of the top-level point x, child B's values in its own axes. The
// sub-model's coupling nodes lie alternately in A and B, then in pairs, so that a search follows one in
// the other child (another result set and placement) as well as one in its own (the set taken over). Every node is matched and gets the field at its point, with the bin search on and
// off, and both runs write the same prescribed displacements. Further: placements that contradict each
// other, a three-level assembly, and every located element type in a child placed by a reflection.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "e2e/programs.hpp"
#include "fem_records.hpp"

using e2e_test::record;
using e2e_test::records;
using keldar_test::read_lines;
using keldar_test::run_command;
using keldar_test::TempDir;
using keldar_test::write_file;

namespace {

using e2e::kConverter;
using e2e::kExe;

using V3 = std::array<double, 3>;
using M3 = std::array<V3, 3>;

const std::string kEnd = "IEND                0.00            0.00            0.00            0.00\n";

V3 times(const M3& A, const V3& v) {
  V3 r{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) r[i] += A[i][j] * v[j];
  return r;
}
M3 transposed(const M3& A) {
  M3 T{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) T[i][j] = A[j][i];
  return T;
}
M3 product(const M3& A, const M3& B) {
  M3 P{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t k = 0; k < 3; ++k) P[i][j] += A[i][k] * B[k][j];
  return P;
}

/// A child's placement: top-level point = Q local + t.
struct Placement {
  M3 Q;
  V3 t;
  V3 top(const V3& local) const {
    V3 p = times(Q, local);
    for (std::size_t i = 0; i < 3; ++i) p[i] += t[i];
    return p;
  }
  /// The 4 x 4 matrix carrying top-level points into the child's axes, by columns.
  std::vector<double> to_local() const {
    const M3 QT = transposed(Q);
    const V3 back = times(QT, t);
    std::vector<double> m;
    for (std::size_t j = 0; j < 3; ++j) m.insert(m.end(), {QT[0][j], QT[1][j], QT[2][j], 0.0});
    m.insert(m.end(), {-back[0], -back[1], -back[2], 1.0});
    return m;
  }
};

const Placement kA{{V3{1, 0, 0}, V3{0, 1, 0}, V3{0, 0, 1}}, {0, 0, 0}};
const Placement kB = [] {
  const double a = 30 * M_PI / 180, b = 20 * M_PI / 180;
  const M3 z{V3{std::cos(a), -std::sin(a), 0}, V3{std::sin(a), std::cos(a), 0}, V3{0, 0, 1}};
  const M3 x{V3{1, 0, 0}, V3{0, std::cos(b), -std::sin(b)}, V3{0, std::sin(b), std::cos(b)}};
  return Placement{product(z, x), {40, 5, 2}};
}();

// The fields of the top-level point x, case 1 with G, case 2 with G transposed, about the point ORIGIN.
const V3 kC{1.0e-3, -2.0e-3, 5.0e-4};
const M3 kG{V3{2.0e-4, 1.0e-4, -3.0e-4}, V3{-1.0e-4, 4.0e-4, 2.0e-4}, V3{5.0e-5, -2.0e-4, 1.0e-4}};
V3 field(int c, const V3& x, const V3& origin = {0, 0, 0}) {
  V3 u = times(c == 1 ? kG : transposed(kG), V3{x[0] - origin[0], x[1] - origin[1], x[2] - origin[2]});
  for (std::size_t i = 0; i < 3; ++i) u[i] += kC[i] * c;
  return u;
}

// Each child in its own axes: the nodes of the grid 3 x 2 x 2 over [0, 20] x [0, 10] x [0, 10], node
// 1 + i + 3 j + 6 k at (10 i, 10 j, 10 k), and the two hexahedra side by side along x.
V3 grid_node(int n) { return {10.0 * ((n - 1) % 3), 10.0 * ((n - 1) / 3 % 2), 10.0 * ((n - 1) / 6)}; }
std::vector<int> hexahedron(int e) {  // corners (+,+), (-,+), (-,-), (+,-) below, then above
  std::vector<int> nodes;
  for (int k = 0; k < 2; ++k)
    for (const auto& [i, j] : {std::pair{e + 1, 1}, std::pair{e, 1}, std::pair{e, 0}, std::pair{e + 1, 0}})
      nodes.push_back(1 + i + 3 * j + 6 * k);
  return nodes;
}

/// The words W written to DIGITS significant digits (0: as they are), as a program writing fewer gives them.
std::vector<double> to_digits(std::vector<double> w, int digits) {
  if (digits > 0)
    for (double& v : w) {
      char text[64];
      std::snprintf(text, sizeof text, "%.*e", digits - 1, v);
      v = std::strtod(text, nullptr);
    }
  return w;
}

/// What a child's file holds of the two result cases: the RDRESREF of each case DESCRIBED (case 2's complex
/// flag COMPLEX2), the RVNODDIS of each case VALUED.
struct Results {
  std::vector<int> described{1, 2}, valued{1, 2};
  int complex2 = 0;
};

/// The file of a child superelement: its nodes, elements, material, placement (its RSUPTRAN words written to
/// DIGITS digits), the RESULTS and the fields (about ORIGIN) on its nodes in its own axes.
std::string child(const Placement& P, bool placed, const V3& origin = {0, 0, 0}, int digits = 0,
                  const Results& results = {}) {
  std::string s = record("IDENT", {1, placed ? 2.0 : 1.0, 0, 0});
  for (int n = 1; n <= 12; ++n) s += record("GNODE", {double(100 + n), double(n), 3, 123});
  for (int n = 1; n <= 12; ++n) {
    const V3 x = grid_node(n);
    s += record("GCOORD", {double(n), x[0], x[1], x[2]});
  }
  s += record("MISOSEL", {1, 2.1e11, 0.3, 7850, 0});
  for (int e = 0; e < 2; ++e) {
    std::vector<double> w{double(1001 + e), double(1 + e), 21, 0};
    for (int n : hexahedron(e)) w.push_back(n);
    s += record("GELMNT1", w);
  }
  for (int e = 1; e <= 2; ++e) s += record("GELREF1", {double(e), 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  if (placed) {
    std::vector<double> w{1};
    for (double v : to_digits(P.to_local(), digits)) w.push_back(v);
    s += record("RSUPTRAN", w, true);
  }
  s += record("RDNODRES", {1, 3, 1, 2, 3}, true);
  for (int c : results.described) s += record("RDRESREF", {double(c), 1, double(c), 0, c == 2 ? double(results.complex2) : 0}, true);
  s += record("RVNODDIS", {-4, 2, 2, 12});
  const M3 QT = transposed(P.Q);
  for (int c : results.valued)
    for (int n = 1; n <= 12; ++n) {
      const V3 u = times(QT, field(c, P.top(grid_node(n)), origin));
      s += record("RVNODDIS", {double(c), double(n), 1, 0, u[0], u[1], u[2]}, true);
    }
  return s + kEnd;
}

/// The HSUPTRAN record of superelement REF placed by P in its parent, its words written to DIGITS digits.
std::string hsuptran(int ref, const Placement& P, int digits = 0) {
  std::vector<double> w{double(ref)};
  for (double v : to_digits(P.to_local(), digits)) w.push_back(v);
  return record("HSUPTRAN", w, true);
}

/// The top superelement: the hierarchy (top type 3 over children of types 1 and 2) and the placements A and
/// B of the children in its HSUPTRAN records (B's written to DIGITS digits).
std::string top(const Placement& A = kA, const Placement& B = kB, int digits = 0) {
  std::string s = record("IDENT", {2, 3, 0, 0});
  s += record("HIERARCH", {1, 3, 1, 2, 1, 1, 2, 2, 3}, true);
  s += record("HIERARCH", {2, 1, 1, 1, 2, 1, 0}, true);
  s += record("HIERARCH", {3, 2, 1, 1, 3, 1, 0}, true);
  return s + hsuptran(2, A) + hsuptran(3, B, digits) + kEnd;
}

// Points in a child's axes: inside either hexahedron, on their shared face, near corners.
const std::vector<V3> kLocal{{3, 2, 7}, {15, 8, 1.5}, {10, 5, 5}, {7.5, 9, 9}, {18, 1, 4}, {1, 6, 2}, {12.5, 0.5, 9.5}};

/// The coupling nodes' top-level points: first alternately in A and B, then in pairs (B B A A ...), so that
/// a search follows one in the other child as well as one in its own.
std::vector<V3> coupling_points() {
  std::vector<V3> out;
  for (const V3& l : kLocal) out.push_back(kA.top(l)), out.push_back(kB.top(l));
  for (std::size_t k = 0; k < kLocal.size(); ++k) out.push_back((k / 2) % 2 == 0 ? kB.top(kLocal[k]) : kA.top(kLocal[k]));
  return out;
}
bool in_b(int n) { return n <= 14 ? n % 2 == 0 : ((n - 15) / 2) % 2 == 0; }

std::string sub_model(const std::vector<V3>& points) {
  std::string s = record("IDENT", {1, 1, 0, 0});
  for (std::size_t n = 1; n <= points.size(); ++n) s += record("GNODE", {double(500 + n), double(n), 3, 123});
  for (std::size_t n = 1; n <= points.size(); ++n) {
    const V3& x = points[n - 1];
    s += record("GCOORD", {double(n), x[0], x[1], x[2]});
  }
  for (std::size_t n = 1; n <= points.size(); ++n) s += record("BNBCD", {double(n), 3, 2, 2, 2});
  return s + kEnd;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

}  // namespace

TEST(GlobalSuperelements, NodesAlternatingBetweenPlacedChildrenGetTheFieldWithAndWithoutBins) {
  const std::vector<V3> points = coupling_points();
  std::map<std::string, std::vector<std::vector<double>>> written;
  for (const char* binsrc : {"TRUE 5 2000", "FALSE 5 2000"}) {
    SCOPED_TRACE(binsrc);
    TempDir dir;
    write_file("TOP.VIF", top());
    write_file("A.VIF", child(kA, false));
    write_file("B.VIF", child(kB, true));
    write_file("T1.FEM", sub_model(points));
    write_file("KELDAR.INP", std::string("KDTASKSW 1 1\nKDSUBNAM 1 T1\nKDGLONAM 1 R1\nKDCOOTOL 1 0.01\nKDMATELN 1 1\n"
                                         "KDBINSRC 1 ") + binsrc + "\n");
    const auto converted = run_command(kConverter + " TOP.VIF R1.VIN 1 A.VIF 2 B.VIF 3");
    ASSERT_EQ(converted.exit_code, 0) << converted.err << converted.out;
    ASSERT_EQ(run_command(kExe).exit_code, 0);
    const std::vector<std::string> lines = read_lines("KELDAR.MLG");
    const std::string count = std::to_string(points.size());
    EXPECT_TRUE(has_line(lines, "       Number of matching coupling-nodes ........:" + std::string(7 - count.size(), ' ') + count))
        << keldar_test::read_file("KELDAR.MLG");
    EXPECT_TRUE(has_line(lines, "       Number of non-matching coupling-nodes ....:      0"));
    std::map<std::pair<int, int>, int> seen;
    for (const auto& [name, w] : records("T1.FEM")) {
      if (name != "BNDISPL") continue;
      written[binsrc].push_back(w);
      ASSERT_EQ(w.size(), 9u);
      const int c = int(w[0]), n = int(w[4]);
      ASSERT_TRUE(n >= 1 && n <= int(points.size()) && (c == 1 || c == 2)) << c << " " << n;
      ++seen[{c, n}];
      const V3 want = field(c, points[static_cast<std::size_t>(n - 1)]);
      for (std::size_t j = 0; j < 3; ++j)
        EXPECT_NEAR(w[6 + j], want[j], 1e-7)
            << "case " << c << " node " << n << (in_b(n) ? " (in B)" : " (in A)") << " dof " << j + 1;
    }
    EXPECT_EQ(seen.size(), 2 * points.size()) << keldar_test::read_file("KELDAR.MLG");
    for (const auto& [key, times] : seen) EXPECT_EQ(times, 1) << key.first << " " << key.second;
  }
  EXPECT_EQ(written["TRUE 5 2000"], written["FALSE 5 2000"]);
}

// Child A written in the E24.16 form after its IDENT, to its end, as a pre-processor writes it: vif2vin
// converts the assembly in either order of the children and keldar writes the prescribed displacements of the
// 16-column files. A file read from its start begins at 16 columns; once the width child A's FORMAT24 set went
// on into the next file ("IDENT at line 1: word 2 is not a number" when B came after A).
TEST(GlobalSuperelements, AChildInTheE2416FormConvertsInEitherOrder) {
  const std::vector<V3> points = coupling_points();
  std::map<std::string, std::string> written;
  for (const char* order : {"", "A.VIF 2 B.VIF 3", "B.VIF 3 A.VIF 2"}) {
    SCOPED_TRACE(order);
    TempDir dir;
    const bool wide = *order != '\0';
    write_file("TOP.VIF", top());
    write_file("A.VIF", wide ? e2e_test::in_older_form(child(kA, false), e2e_test::OlderForm::kE24_16, "GNODE")
                             : child(kA, false));
    write_file("B.VIF", child(kB, true));
    write_file("T1.FEM", sub_model(points));
    write_file("KELDAR.INP", "KDTASKSW 1 1\nKDSUBNAM 1 T1\nKDGLONAM 1 R1\nKDCOOTOL 1 0.01\nKDMATELN 1 1\n");
    const auto converted = run_command(kConverter + " TOP.VIF R1.VIN 1 " + (wide ? order : "A.VIF 2 B.VIF 3"));
    ASSERT_EQ(converted.exit_code, 0) << converted.err << converted.out;
    ASSERT_EQ(run_command(kExe).exit_code, 0);
    EXPECT_EQ(keldar_test::read_file("KELDAR.MLG").find("Error occured"), std::string::npos);
    written[order] = e2e_test::without_date("T1.FEM");
    EXPECT_NE(written[order].find("BNDISPL"), std::string::npos);
  }
  EXPECT_EQ(written["A.VIF 2 B.VIF 3"], written[""]);
  EXPECT_EQ(written["B.VIF 3 A.VIF 2"], written[""]);
}

namespace {

/// The turn by ANGLE (radians) about the unit vector AXIS.
M3 rotation(const V3& axis, double angle) {
  const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  const double x = axis[0], y = axis[1], z = axis[2];
  return {V3{t * x * x + c, t * x * y - s * z, t * x * z + s * y}, V3{t * x * y + s * z, t * y * y + c, t * y * z - s * x},
          V3{t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
}

/// The placement of a superelement placed by INNER in a parent that OUTER places: top point = OUTER(INNER(p)).
Placement within(const Placement& outer, const Placement& inner) {
  const V3 t = outer.top(inner.t);
  return {product(outer.Q, inner.Q), t};
}

/// The turn Q about the point C (given in the axes it turns).
Placement turned_about(const M3& Q, const V3& c) {
  const V3 qc = times(Q, c);
  return {Q, {c[0] - qc[0], c[1] - qc[1], c[2] - qc[2]}};
}

const std::string kOtherwise =
    "       *** ERROR *** HSUPTRAN records place a global superelement otherwise\n"
    "                     than its RSUPTRAN (the top's axes when it has none):\n";
const std::string kInKdcset = "                     ERROR IN ROUTINE KDCSET         . STATUS FLAG =       -1\n";

/// The head of the box that stops the task for the superelement of file reference REF, type TYPE and index
/// 1: its two text lines HEAD and the three values.
std::string stop_box(const std::string& head, int type, int ref) {
  const auto value = [](int v) { return std::string(8 - std::to_string(v).size(), ' ') + std::to_string(v); };
  return head + "                     Type no. of Global Super-element......:" + value(type) + "\n" +
         "                     Index no. of Global Super-element.....:" + value(1) + "\n" +
         "                     File ref. of Global Super-element.....:" + value(ref) + "\n";
}

/// The run on the files TOP.VIF, A.VIF and B.VIF (as given) with the sub-model of the coupling points, R1.VIN
/// changed by CONVERTED where given; the sub-model file as it was before the run.
std::string run_assembly(const std::string& top_file, const std::string& a, const std::string& b,
                         void (*converted_file)() = nullptr) {
  write_file("TOP.VIF", top_file);
  write_file("A.VIF", a);
  write_file("B.VIF", b);
  write_file("T1.FEM", sub_model(coupling_points()));
  write_file("KELDAR.INP", "KDTASKSW 1 1\nKDSUBNAM 1 T1\nKDGLONAM 1 R1\nKDCOOTOL 1 0.01\nKDMATELN 1 1\n");
  const auto converted = run_command(kConverter + " TOP.VIF R1.VIN 1 A.VIF 2 B.VIF 3");
  EXPECT_EQ(converted.exit_code, 0) << converted.err << converted.out;
  if (converted_file) converted_file();
  const std::string before = keldar_test::read_file("T1.FEM");
  EXPECT_EQ(run_command(kExe).exit_code, 0);
  return before;
}

/// The listing holds BOX, the box's routine lines ROUTINE and the way back from KDCSET's call to CALLEE (14
/// characters), and T1.FEM is BEFORE.
void expect_stopped(const std::string& box, const std::string& routine, const std::string& callee, const std::string& before) {
  const std::string listing = keldar_test::read_file("KELDAR.MLG");
  EXPECT_NE(listing.find(box), std::string::npos) << listing;
  EXPECT_NE(listing.find(routine), std::string::npos) << listing;
  EXPECT_NE(listing.find("    ** Error occured during element elasticity       :\n"
                         "    ** Routine KDCSET        , call to " + callee + ", IERR =      -1\n"
                         "    ** Error occured during submodelling             :\n"
                         "    ** Routine KELDAR        , call to KDCSET        , IERR =      -1\n"),
            std::string::npos)
      << listing;
  EXPECT_EQ(keldar_test::read_file("T1.FEM"), before);
  EXPECT_FALSE(std::filesystem::exists("T1.FEM.bak"));
}

/// The number after the label (39 characters) that begins with LABEL in the listing LISTING (NaN when none does).
double box_value(const std::string& listing, const std::string& label) {
  const std::size_t at = listing.find(label);
  return at == std::string::npos ? std::nan("") : std::stod(listing.substr(at + 39, 16));
}

/// The box that stops the task for the superelement of file reference REF and type TYPE, placed otherwise:
/// it names WORD of RSUPTRAN (0: any word) with two values that differ, and puts its nodes DISTANCE apart
/// beyond what it allows (within what it allows of DISTANCE: the words are rounded to single precision).
void expect_placed_otherwise(int type, int ref, int word, double distance, const std::string& before) {
  expect_stopped(stop_box(kOtherwise, type, ref), kInKdcset, std::string(14, ' '), before);
  const std::string listing = keldar_test::read_file("KELDAR.MLG");
  const double named = box_value(listing, "Word of RSUPTRAN that differs most....:");
  if (word != 0) {
    EXPECT_EQ(named, word) << listing;
  }
  EXPECT_NE(box_value(listing, "Its value in RSUPTRAN.................:"),
            box_value(listing, "Its value by the HSUPTRAN records.....:"));
  const double apart = box_value(listing, "Its nodes placed apart by up to.......:");
  const double allowed = box_value(listing, "Allowed: ");
  EXPECT_NEAR(apart, distance, allowed) << listing;
  EXPECT_GT(apart, allowed) << listing;
}

/// The corners of the box of a child's nodes in its own axes (the grid of grid_node).
std::vector<V3> corners() {
  std::vector<V3> out;
  for (int c = 0; c < 8; ++c) out.push_back({(c & 1) ? 20.0 : 0.0, (c & 2) ? 10.0 : 0.0, (c & 4) ? 10.0 : 0.0});
  return out;
}
/// How far apart placements P and Q put the corners of a child's box.
double apart(const Placement& P, const Placement& Q) {
  double most = 0;
  for (const V3& c : corners()) {
    const V3 a = P.top(c), b = Q.top(c);
    most = std::max(most, std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]));
  }
  return most;
}

/// Every one of the 14 coupling nodes at POINTS is matched and gets, in both cases, the field about ORIGIN at
/// its point (in the sub-model's axes, the top's) within TOLERANCE.
void expect_field(const std::vector<V3>& points, const V3& origin, double tolerance) {
  EXPECT_TRUE(has_line(read_lines("KELDAR.MLG"), "       Number of matching coupling-nodes ........:     14"))
      << keldar_test::read_file("KELDAR.MLG");
  int checked = 0;
  for (const auto& [name, w] : records("T1.FEM")) {
    if (name != "BNDISPL") continue;
    const int k = int(w[0]), node = int(w[4]);
    const V3 want = field(k, points[static_cast<std::size_t>(node - 1)], origin);
    for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(w[6 + j], want[j], tolerance) << "case " << k << " node " << node;
    ++checked;
  }
  EXPECT_EQ(checked, 28);
}

/// The warning box of KDCSET that names global superelements in scope without data on the results file: its
/// LINES, one each.
std::string without_data_box(const std::vector<std::string>& lines) {
  std::string box = "       ** WARNING ** Global superelements in scope have no data on the results\n"
                    "                     file (not converted): their elements are not searched:\n";
  for (const std::string& l : lines) box += "                     " + l + "\n";
  return box + "                     WARNING IN ROUTINE KDCSET         . STATUS FLAG =        1\n";
}

struct Contradiction {
  const char* id;
  Placement a, b;  // the children's placements in the top's HSUPTRAN records
  int type, ref;   // the superelement the box names (its index is 1)
  int word;        // the word of RSUPTRAN the box names
};

void PrintTo(const Contradiction& c, std::ostream* os) { *os << c.id; }

class PlacedOtherwise : public testing::TestWithParam<Contradiction> {};

}  // namespace

// A child whose HSUPTRAN record places it otherwise than its RSUPTRAN record (the top's axes when it has
// none) stops the task at the global model's reading with a box naming the superelement, the word that differs
// most with both values, and how far apart the two put its nodes; the sub-model file stays as it was. Before,
// the searches took RSUPTRAN alone and matched the coupling nodes at distance 0 with values in axes the model
// does not give them: child A turned by 90 degrees about a point inside it (no RSUPTRAN: its rotation word 3 is
// 1 against 0, the corners 15.8 apart), or child B moved by 1 against its RSUPTRAN (its x translation word 15).
TEST_P(PlacedOtherwise, StopsTheTaskNamingTheSuperelement) {
  const Contradiction& c = GetParam();
  TempDir dir;
  const std::string before = run_assembly(top(c.a, c.b), child(kA, false), child(kB, true));
  expect_placed_otherwise(c.type, c.ref, c.word, apart(c.ref == 2 ? kA : kB, c.ref == 2 ? c.a : c.b), before);
}

INSTANTIATE_TEST_SUITE_P(
    Children, PlacedOtherwise,
    testing::Values(Contradiction{"turned", turned_about(rotation({0, 0, 1}, M_PI / 2), {10, 5, 5}), kB, 1, 2, 4},
                    Contradiction{"moved", kA, Placement{kB.Q, {kB.t[0] + 1, kB.t[1], kB.t[2]}}, 2, 3, 15}),
    [](const testing::TestParamInfo<Contradiction>& info) { return std::string(info.param.id); });

// A child that HIERARCH names but whose file vif2vin was not given has no result set: its elements are not
// searched, and its coupling nodes are non-matched. A warning box names it by type, index and file reference
// and the run goes on with the others, where the superelement table's '-' was the only sign. With 30 of 40
// children left out, one box names the first ten and the number, and says where the others stand.
TEST(GlobalSuperelements, ChildrenLeftOutOfTheConversionAreNamed) {
  {
    SCOPED_TRACE("child B");
    TempDir dir;
    write_file("TOP.VIF", top());
    write_file("A.VIF", child(kA, false));
    write_file("T1.FEM", sub_model(coupling_points()));
    write_file("KELDAR.INP", "KDTASKSW 1 1\nKDSUBNAM 1 T1\nKDGLONAM 1 R1\nKDCOOTOL 1 0.01\nKDMATELN 1 1\n");
    ASSERT_EQ(run_command(kConverter + " TOP.VIF R1.VIN 1 A.VIF 2").exit_code, 0);
    ASSERT_EQ(run_command(kExe).exit_code, 0);
    const std::string listing = keldar_test::read_file("KELDAR.MLG");
    EXPECT_NE(listing.find(without_data_box({"Global superelement: type      2, index      1, file ref.      3",
                                             "No. of superelements without data.....:       1"})),
              std::string::npos)
        << listing;
    EXPECT_EQ(listing.find("Error occured"), std::string::npos) << listing;
    // The nodes in A are matched, those in B (11 of the 21) are not.
    EXPECT_TRUE(has_line(read_lines("KELDAR.MLG"), "       Number of non-matching coupling-nodes ....:     11")) << listing;
  }
  SCOPED_TRACE("30 of 40 children");
  TempDir dir;
  std::vector<double> hierarchy{1, 3, 1, 2, 1, 1, 40};
  std::string tail;
  for (int k = 1; k <= 40; ++k) {
    hierarchy.push_back(k + 1);
    tail += record("HIERARCH", {double(k + 1), 1, double(k), 1, double(k + 1), 1, 0}, true);
  }
  std::string hsuptrans;
  for (int k = 1; k <= 40; ++k) hsuptrans += hsuptran(k + 1, kA);
  write_file("TOP.VIF", record("IDENT", {2, 3, 0, 0}) + record("HIERARCH", hierarchy, true) + tail + hsuptrans + kEnd);
  write_file("A.VIF", child(kA, false));
  std::vector<V3> points;
  for (const V3& l : kLocal) points.push_back(kA.top(l));
  write_file("T1.FEM", sub_model(points));
  // The points lie inside A, away from its nodes: no element has a node in their box.
  write_file("KELDAR.INP", "KDTASKSW 1 1\nKDSUBNAM 1 T1\nKDGLONAM 1 R1\nKDCOOTOL 1 0.01\nKDMATELN 1 1\nKDSKBNBX 1 1\n");
  std::string converter = kConverter + " TOP.VIF R1.VIN 1";
  for (int ref = 2; ref <= 11; ++ref) converter += " A.VIF " + std::to_string(ref);
  const auto converted = run_command(converter);
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  std::vector<std::string> lines;
  for (int ref = 12; ref <= 21; ++ref) {
    char line[96];
    std::snprintf(line, sizeof line, "Global superelement: type      1, index %6d, file ref. %6d", ref - 1, ref);
    lines.push_back(line);
  }
  lines.push_back("No. of superelements without data.....:      30");
  lines.push_back("The others: '-' before their route in the table below.");
  const std::string listing = keldar_test::read_file("KELDAR.MLG");
  EXPECT_NE(listing.find(without_data_box(lines)), std::string::npos) << listing;
  EXPECT_TRUE(has_line(read_lines("KELDAR.MLG"), "       Number of non-matching coupling-nodes ....:      0")) << listing;
}

// Child B's placement a word short, word 1 saying 17 and its last word left out, in its HSUPTRAN record (the
// top's file) or in its RSUPTRAN record (its own): the record, its words and the superelement are named, where
// the task once stopped with "call to GRES73, IERR = -7356" alone.
TEST(GlobalSuperelements, APlacementAWordShortIsNamed) {
  for (const char* record : {"HSUPTRAN", "RSUPTRAN"}) {
    SCOPED_TRACE(record);
    TempDir dir;
    const bool own = std::string(record) == "RSUPTRAN";
    std::vector<double> words{own ? 1.0 : 3.0};
    for (double v : kB.to_local()) words.push_back(v);
    const std::string whole = e2e_test::record(record, words, true);
    words.pop_back();
    const std::string cut = e2e_test::record(record, words, true);
    std::string t = top(), b = child(kB, true);
    std::string& in = own ? b : t;
    in.replace(in.find(whole), whole.size(), cut);
    const std::string before = run_assembly(t, child(kA, false), b);
    const std::string listing = keldar_test::read_file("KELDAR.MLG");
    EXPECT_NE(listing.find("    ** ERROR: " + std::string(record) + " ends before word 18, the last of its matrix\n"
                           "       Reference:        " + (own ? "1" : "3") + ", Words:       17\n"
                           "       Global superelement: type      2, index      1, file ref.      3\n"
                           "    ** Error occured during element elasticity       :\n"
                           "    ** Routine KDCSET        , call to GRES73        , IERR =   -7356\n"),
              std::string::npos)
        << listing;
    EXPECT_EQ(keldar_test::read_file("T1.FEM"), before);
  }
}

// A placement without an inverse places no node: child B's HSUPTRAN record (the top's file) with its word 18
// made 0 (the 1 of its last row lost, as a line left out with the words after it shifted leaves it), with its
// turn's first column 0, with a word that is no number (NaN in the results file: vif2vin refuses it in the
// interface file), and its RSUPTRAN record with word 18 made 0. The box names the record, its reference and
// the word in place of the distance, where it once said "Infinity".
TEST(GlobalSuperelements, APlacementWithoutAnInverseIsNamedInPlaceOfADistance) {
  struct Case {
    const char* id;
    const char* record;
    std::vector<int> words;  // made VALUE
    double value;
    std::vector<std::string> says;
  };
  const Case cases[] = {
      {"last row", "HSUPTRAN", {18}, 0,
       {"                     HSUPTRAN without an inverse, reference:       3\n"
        "                     Its word 18, 1 in every placement.....:  0.00000000E+00\n"}},
      {"turn", "HSUPTRAN", {3, 4, 5}, 0,
       {"                     HSUPTRAN without an inverse, reference:       3\n"
        "                     Its words 3 to 14 (its turn) have no inverse\n"}},
      {"no number", "HSUPTRAN", {7}, 12345.0,
       {"                     Its word 7, no number.................:             NaN\n"}},
      {"own placement", "RSUPTRAN", {18}, 0,
       {"                     RSUPTRAN without an inverse, reference:       1\n"
        "                     Its word 18, 1 in every placement.....:  0.00000000E+00\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TempDir dir;
    const bool own = std::string(c.record) == "RSUPTRAN";
    std::vector<double> words{own ? 1.0 : 3.0};
    for (double v : kB.to_local()) words.push_back(v);
    const std::string whole = e2e_test::record(c.record, words, true);
    for (int w : c.words) words[static_cast<std::size_t>(w - 2)] = c.value;
    std::string t = top(), b = child(kB, true);
    std::string& in = own ? b : t;
    in.replace(in.find(whole), whole.size(), e2e_test::record(c.record, words, true));
    void (*nan_word)() = [] { e2e_test::patch_word("R1.VIN", {12345.0f}, 0, std::nanf("")); };
    const std::string before = run_assembly(t, child(kA, false), b, c.value == 12345.0 ? nan_word : nullptr);
    expect_stopped(stop_box(kOtherwise, 2, 3), kInKdcset, std::string(14, ' '), before);
    const std::string listing = keldar_test::read_file("KELDAR.MLG");
    for (const std::string& text : c.says) EXPECT_NE(listing.find(text), std::string::npos) << text << listing;
    EXPECT_EQ(listing.find("Its nodes placed apart"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("Infinity"), std::string::npos) << listing;
  }
}

namespace {

// Child B placed at (98, 32, 10), its nodes up to 120 from the origin: the words of its placement reach 100.87.
const Placement kFar{kB.Q, {98, 32, 10}};

struct Digits {
  const char* id;
  int rsuptran, hsuptran;  // the digits its records are written to (0: as computed)
  double off;              // added to RSUPTRAN word 3, a rotation word
};
void PrintTo(const Digits& c, std::ostream* os) { *os << c.id; }
class WrittenToFewerDigits : public testing::TestWithParam<Digits> {};

}  // namespace

// A two-level assembly whose child B lies 120 from the origin, with KDCOOTOL 0.01. Its RSUPTRAN written to 6
// significant digits (as a program writing fewer gives it) while HSUPTRAN is exact, or HSUPTRAN so while RSUPTRAN
// is exact, puts its nodes no more than 0.001 from where the other does: the run goes on by RSUPTRAN, every
// node is matched and gets the field at its point. Before, both stopped: translation word 15 is off by 4.6e-4.
// RSUPTRAN's rotation word 3 off by 1e-3 moves the nodes by 0.12 and stops the task, naming that word.
TEST_P(WrittenToFewerDigits, RunsWhereTheRoundingCannotChangeAMatch) {
  const Digits& c = GetParam();
  std::vector<V3> points;
  for (const V3& l : kLocal) points.push_back(kA.top(l)), points.push_back(kFar.top(l));
  std::string b = child(kFar, true, {0, 0, 0}, c.rsuptran);
  if (c.off != 0) {
    std::vector<double> w{1};
    for (double v : kFar.to_local()) w.push_back(v);
    const std::string exact = record("RSUPTRAN", w, true);
    w[1] += c.off;
    b.replace(b.find(exact), exact.size(), record("RSUPTRAN", w, true));
  }
  TempDir dir;
  write_file("TOP.VIF", top(kA, kFar, c.hsuptran));
  write_file("A.VIF", child(kA, false));
  write_file("B.VIF", b);
  write_file("T1.FEM", sub_model(points));
  write_file("KELDAR.INP", "KDTASKSW 1 1\nKDSUBNAM 1 T1\nKDGLONAM 1 R1\nKDCOOTOL 1 0.01\nKDMATELN 1 1\n");
  const auto converted = run_command(kConverter + " TOP.VIF R1.VIN 1 A.VIF 2 B.VIF 3");
  ASSERT_EQ(converted.exit_code, 0) << converted.err << converted.out;
  const std::string before = keldar_test::read_file("T1.FEM");
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  if (c.off != 0) {
    double reach = 0;  // the farthest top-level x of B's corners: word 3 moves them by off times it
    for (const V3& corner : corners()) reach = std::max(reach, std::fabs(kFar.top(corner)[0]));
    return expect_placed_otherwise(2, 3, 3, c.off * reach, before);
  }
  expect_field(points, {0, 0, 0}, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Placements, WrittenToFewerDigits,
                         testing::Values(Digits{"rsuptran_6_digits", 6, 0, 0}, Digits{"hsuptran_6_digits", 0, 6, 0},
                                         Digits{"rotation_word_off_by_1e_3", 0, 0, 1e-3}),
                         [](const testing::TestParamInfo<Digits>& info) { return std::string(info.param.id); });

namespace {

struct ChainCase {
  const char* id;
  V3 at;               // where the middle superelement is placed
  double turn;         // the further turn about z of the middle's HSUPTRAN record (radians)
  bool middle_placed;  // the top file holds the middle's HSUPTRAN record
  int digits;          // the digits every placement record is written to (0: as computed)
  double tol;          // KDCOOTOL
  bool stops;          // the placements disagree
};
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.id; }
class ThreeLevelAssembly : public testing::TestWithParam<ChainCase> {};

}  // namespace

// A three-level assembly: a middle superelement turned about an oblique axis and placed, its two children
// placed in it, each child's RSUPTRAN the product of the placements in double precision as an analysis
// program writes it, the HSUPTRAN records of the middle and of the children in the top file. Placed 100000
// from the origin they agree to single-precision rounding: every coupling node is matched and gets the field at
// its point. So they do with the middle's HSUPTRAN turned by a further 1e-4 about its own origin, which moves
// the children's nodes by less than 0.007, a seventh of KDCOOTOL 0.05 (before, that stopped the task); turned
// by 3e-3 they lie 0.09 otherwise and the task stops at the first child, the sub-model file as it was. Near the
// origin, every placement record written to 5 digits runs with KDCOOTOL 0.05; to 4 digits it moves the nodes by
// 0.03 and stops, and runs with KDCOOTOL 0.5 (before, all three stopped). Without the middle's HSUPTRAN record
// the children's records cannot be followed to the top.
TEST_P(ThreeLevelAssembly, IsCheckedAlongItsChainOfHsuptranRecords) {
  const ChainCase& c = GetParam();
  const double n = std::sqrt(14.0);
  const Placement middle{rotation({1 / n, 2 / n, 3 / n}, 0.4), c.at};
  const Placement turned{product(rotation({0, 0, 1}, c.turn), middle.Q), middle.t};
  const Placement inner_a{rotation({0, 0, 1}, -0.25), {-3, 4, 1}};
  const Placement A = within(middle, inner_a), B = within(middle, kB);
  const V3 origin = A.top({0, 0, 0});
  std::vector<V3> points;
  for (const V3& l : kLocal) points.push_back(A.top(l)), points.push_back(B.top(l));
  std::string top = record("IDENT", {3, 3, 0, 0});
  top += record("HIERARCH", {1, 3, 1, 3, 1, 1, 1, 2}, true);
  top += record("HIERARCH", {2, 4, 1, 2, 2, 1, 2, 3, 4}, true);
  top += record("HIERARCH", {3, 2, 1, 1, 3, 2, 0}, true);  // both children of type 2 (placed)
  top += record("HIERARCH", {4, 2, 2, 1, 4, 2, 0}, true);
  if (c.middle_placed) top += hsuptran(2, turned, c.digits);
  top += hsuptran(3, inner_a, c.digits) + hsuptran(4, kB, c.digits);
  TempDir dir;
  write_file("TOP.VIF", top + kEnd);
  write_file("A.VIF", child(A, true, origin, c.digits));
  write_file("B.VIF", child(B, true, origin, c.digits));
  write_file("T1.FEM", sub_model(points));
  write_file("KELDAR.INP", "KDTASKSW 1 1\nKDSUBNAM 1 T1\nKDGLONAM 1 R1\nKDCOOTOL 1 " + std::to_string(c.tol) + "\nKDMATELN 1 1\n");
  const auto converted = run_command(kConverter + " TOP.VIF R1.VIN 1 A.VIF 3 B.VIF 4");
  ASSERT_EQ(converted.exit_code, 0) << converted.err << converted.out;
  const std::string before = keldar_test::read_file("T1.FEM");
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  if (!c.middle_placed)
    return expect_stopped(stop_box("       *** ERROR *** HSUPTRAN records of a global superelement cannot be followed\n"
                                   "                     to the top superelement:\n",
                                   2, 3),
                          "                     ERROR STATUS RETURNED FROM ROUTINE VIFTRN         ,\n"
                          "                     CALLED FROM KDCSET         . STATUS FLAG =       -1\n",
                          "VIFTRN        ", before);
  if (c.stops) {
    if (c.turn != 0) return expect_placed_otherwise(2, 3, 0, apart(A, within(turned, inner_a)), before);
    return expect_stopped(stop_box(kOtherwise, 2, 3), kInKdcset, std::string(14, ' '), before);
  }
  // RSUPTRAN may place a node up to half the tolerance from its place: the field's slope is below 6e-4.
  expect_field(points, origin, 2e-5 + 3e-4 * c.tol);
}

const V3 kFarOut{100000, 50000, 2000}, kNear{60, 25, 10};
INSTANTIATE_TEST_SUITE_P(Placements, ThreeLevelAssembly,
                         testing::Values(ChainCase{"agreeing", kFarOut, 0, true, 0, 0.05, false},
                                         ChainCase{"middle_turned_by_1e_4", kFarOut, 1e-4, true, 0, 0.05, false},
                                         ChainCase{"middle_turned_by_1e_2", kFarOut, 1e-2, true, 0, 0.05, true},
                                         ChainCase{"middle_not_placed", kFarOut, 0, false, 0, 0.05, true},
                                         ChainCase{"five_digits", kNear, 0, true, 5, 0.01, false},
                                         ChainCase{"four_digits", kNear, 0, true, 4, 0.01, true},
                                         ChainCase{"four_digits_wider_tolerance", kNear, 0, true, 4, 0.05, false}),
                         [](const testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.id); });

namespace {

V3 plus(const V3& a, const V3& b, double f = 1) { return {a[0] + f * b[0], a[1] + f * b[1], a[2] + f * b[2]}; }
V3 cross3(const V3& a, const V3& b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
V3 unit3(const V3& a) { return plus({0, 0, 0}, a, 1 / std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2])); }
double det3(const M3& A) { return A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) - A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) + A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]); }

/// One element of the solids model in a child's own axes: its type, nodes and the coupling points in it.
struct Part {
  int type;
  std::vector<V3> nodes;
  std::vector<V3> points;
  bool refused;  // numbered inverted in its own axes: its points are non-matched
};

/// The element K (0-based) of the model: the reference positions R of its nodes and the reference points P,
/// carried by one affine map (not a turn) to its place 8 K along x.
Part part(int k, int type, const std::vector<V3>& r, const std::vector<V3>& p, bool refused = false) {
  const M3 J{V3{1, 0.2, 0.1}, V3{-0.1, 0.9, 0.15}, V3{0.05, -0.1, 1.1}};
  auto place = [&](const V3& x) { return plus({8.0 * k, 0, 0}, times(J, x)); };
  Part out{type, {}, {}, refused};
  for (const V3& x : r) out.nodes.push_back(place(x));
  for (const V3& x : p) out.points.push_back(place(x));
  return out;
}

/// Every solid type numbered as guide 4.2 asks, the LHEX, TPRI and TETR also numbered inverted, a 4-node
/// shell and a 2-node beam: one coupling point in each (two in the LHEX), in the child's own axes.
std::vector<Part> solids_model() {
  const std::vector<V3> hex8{{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}};
  std::vector<V3> hex20;
  const double xs[] = {-1, 0, 1, 1, 1, 0, -1, -1, -1, 1, 1, -1, -1, 0, 1, 1, 1, 0, -1, -1};
  const double es[] = {-1, -1, -1, 0, 1, 1, 1, 0, -1, -1, 1, 1, -1, -1, -1, 0, 1, 1, 1, 0};
  const double zs[] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
  for (int i = 0; i < 20; ++i) hex20.push_back({xs[i], es[i], zs[i]});
  // Tetrahedra: corners of volume coordinates 1 to 4, left-handed; prisms: the triangle (2, 0), (0, 2), (0, 0).
  const V3 c1{0, 0, 0}, c2{0, 2, 0}, c3{2, 0, 0}, c4{0, 0, 2};
  auto mid = [](const V3& a, const V3& b) { return plus(a, plus(b, a, -1), 0.5); };
  const std::vector<V3> tet4{c1, c2, c3, c4};
  const std::vector<V3> tet10{c1, mid(c1, c2), c2, mid(c2, c3), c3, mid(c3, c1), mid(c1, c4), mid(c2, c4), mid(c3, c4), c4};
  auto tri = [](double z) { return std::vector<V3>{{2, 0, z}, {0, 2, z}, {0, 0, z}}; };
  std::vector<V3> prism6 = tri(-1), prism15;
  for (const V3& x : tri(1)) prism6.push_back(x);
  for (const double z : {-1.0, 1.0}) {
    const std::vector<V3> t = tri(z);
    const std::vector<V3> ring{t[0], mid(t[0], t[1]), t[1], mid(t[1], t[2]), t[2], mid(t[2], t[0])};
    prism15.insert(prism15.end(), ring.begin(), ring.end());
    if (z < 0)
      for (const V3& x : tri(0)) prism15.push_back(x);
  }
  const V3 in_hex{0.3, -0.45, 0.6}, in_tet = plus(plus(plus(plus({0, 0, 0}, c1, 0.2), c2, 0.3), c3, 0.15), c4, 0.35),
           in_prism{2 * 0.25, 2 * 0.4, -0.3};
  auto order = [](const std::vector<V3>& x, std::initializer_list<int> o) {
    std::vector<V3> out;
    for (int i : o) out.push_back(x[static_cast<std::size_t>(i - 1)]);
    return out;
  };
  return {part(0, 21, hex8, {in_hex, {-0.8, 0.7, -0.55}}),
          part(1, 32, prism6, {in_prism}),
          part(2, 33, tet4, {in_tet}),
          part(3, 31, tet10, {in_tet}),
          part(4, 30, prism15, {in_prism}),
          part(5, 20, hex20, {in_hex}),
          part(6, 21, order(hex8, {5, 6, 7, 8, 1, 2, 3, 4}), {in_hex}, true),
          part(7, 32, order(prism6, {4, 5, 6, 1, 2, 3}), {in_prism}, true),
          part(8, 33, order(tet4, {1, 3, 2, 4}), {in_tet}),
          part(9, 24, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {{0.35, -0.2, 0}}),
          part(10, 15, {{-1, 0, 0}, {1, 0, 0}}, {{0.3, 0, 0}})};
}

constexpr double kShellThickness = 0.2, kShellAcross = 0.5;  // the shell's point: ZE 0.5, off the mid-surface

/// The coupling points of the model in the child's own axes, the shell's moved off its mid-surface.
std::vector<V3> solids_points(const std::vector<Part>& parts) {
  std::vector<V3> out;
  for (const Part& p : parts)
    for (V3 x : p.points) {
      if (p.type == 24) {
        const V3 n = unit3(cross3(plus(p.nodes[1], p.nodes[0], -1), plus(p.nodes[2], p.nodes[0], -1)));
        x = plus(x, n, kShellAcross * kShellThickness / 2);
      }
      out.push_back(x);
    }
  return out;
}

/// The nodal values of case C at the point X of a child's own axes: 1 a linear field and constant
/// rotations, 2 a field curved within an element.
std::array<double, 6> solids_field(int c, const V3& x) {
  if (c == 1) {
    const V3 u = plus(times(kG, x), kC);
    return {u[0], u[1], u[2], 2e-4, -3e-4, 1e-4};
  }
  return {1e-3 * std::sin(0.7 * x[0] + 0.3 * x[1]), 1e-3 * std::cos(0.5 * x[1] - 0.4 * x[2]),
          1e-3 * std::sin(0.6 * x[2] + 0.2 * x[0]), 1e-3 * std::cos(0.3 * x[0]), 1e-3 * std::sin(0.4 * x[1] + 0.2),
          1e-3 * std::cos(0.5 * x[2] - 0.1 * x[0])};
}

/// The file of a child holding the solids model, placed by P (no RSUPTRAN when P is the identity).
std::string solids_child(const Placement& P, int type, bool placed) {
  const std::vector<Part> parts = solids_model();
  std::string s = record("IDENT", {1, double(type), 0, 0});
  std::vector<V3> nodes;
  for (const Part& p : parts) nodes.insert(nodes.end(), p.nodes.begin(), p.nodes.end());
  for (std::size_t n = 1; n <= nodes.size(); ++n) s += record("GNODE", {double(100 + n), double(n), 6, 123456});
  for (std::size_t n = 1; n <= nodes.size(); ++n)
    s += record("GCOORD", {double(n), nodes[n - 1][0], nodes[n - 1][1], nodes[n - 1][2]});
  int first = 1;
  for (std::size_t e = 1; e <= parts.size(); ++e) {
    const Part& p = parts[e - 1];
    std::vector<double> w{double(1000 + e), double(e), double(p.type), 0};
    for (std::size_t k = 0; k < p.nodes.size(); ++k) w.push_back(first + int(k));
    first += int(p.nodes.size());
    s += record("GELMNT1", w);
    if (p.type == 21) s += record("GELREF1", {double(e), 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    if (p.type == 24) s += record("GELREF1", {double(e), 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0});
    if (p.type == 15) s += record("GELREF1", {double(e), 0, 0, 0, 0, 0, 0, 0, 50, 0, 0, 60});
  }
  // The LHEX's material: orthotropic, so that it acts along the child's own axes.
  s += record("MORSSOL", {1, 0, 4, 0.5, 2, 0.3, 0.2, 1, 0, 0, 0, 0.4, 0, 0, 0, 0, 0.3, 0, 0, 0, 0, 0, 0.2, 0, 0, 0, 0, 0, 0, 0});
  s += record("GELTH", {40, kShellThickness});
  s += record("GBEAMG", {50, 0, 0.04});
  s += record("GUNIVEC", {60, 0, 0, 1});
  if (placed) {
    std::vector<double> w{1};
    for (double v : P.to_local()) w.push_back(v);
    s += record("RSUPTRAN", w, true);
  }
  s += record("RDNODRES", {1, 6, 1, 2, 3, 4, 5, 6}, true);
  for (int c : {1, 2}) s += record("RDRESREF", {double(c), 1, double(c), 0, 0}, true);
  s += record("RVNODDIS", {-4, 2, 2, double(nodes.size())});
  for (int c : {1, 2})
    for (std::size_t n = 1; n <= nodes.size(); ++n) {
      const std::array<double, 6> u = solids_field(c, nodes[n - 1]);
      s += record("RVNODDIS", {double(c), double(n), 1, 0, u[0], u[1], u[2], u[3], u[4], u[5]}, true);
    }
  return s + kEnd;
}

}  // namespace

// One model of solids, a shell and a beam in three global children: A in the top's axes, B turned about an
// oblique axis, C placed by a reflection (the other half of a symmetric structure), each holding the same
// elements and nodal values in its own axes, numbered as guide 4.2 asks. Coupling nodes at the same points
// of each child's own axes: B and C write what A writes, turned by their placements (rotations, axial
// vectors, also reflected in C), so every element is located at the same natural coordinates with the same
// weights in all three; an LHEX and a TPRI numbered inverted in their own axes are refused in all three, and
// only the TETR numbered right-handed in its own axes is warned of. A's linear case is the field itself at
// the solids' points.
TEST(GlobalSuperelements, AMirroredChildLocatesItsElementsAsATurnedOne) {
  const Placement kTurned{rotation(unit3({1, 2, 3}), 0.7), {0, 100, 0}};
  const M3 mirror = [] {
    const V3 n = unit3({1, -1, 2});
    M3 S{};
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) S[i][j] = (i == j ? 1.0 : 0.0) - 2 * n[i] * n[j];
    return S;
  }();
  const Placement kMirrored{product(mirror, rotation(unit3({-2, 1, 1}), 0.4)), {0, -100, 0}};
  ASSERT_LT(det3(kMirrored.Q), 0);
  const std::vector<Placement> placements{kA, kTurned, kMirrored};
  const std::vector<Part> parts = solids_model();
  const std::vector<V3> local = solids_points(parts);
  std::vector<V3> points;
  for (const Placement& P : placements)
    for (const V3& x : local) points.push_back(P.top(x));
  TempDir dir;
  std::string top = record("IDENT", {2, 9, 0, 0});
  top += record("HIERARCH", {1, 9, 1, 2, 1, 1, 3, 2, 3, 4}, true);
  for (int c = 0; c < 3; ++c) top += record("HIERARCH", {double(c + 2), double(c + 1), 1, 1, double(c + 2), 1, 0}, true);
  for (int c = 0; c < 3; ++c) top += hsuptran(c + 2, placements[static_cast<std::size_t>(c)]);
  write_file("TOP.VIF", top + kEnd);
  write_file("A.VIF", solids_child(kA, 1, false));
  write_file("B.VIF", solids_child(kTurned, 2, true));
  write_file("C.VIF", solids_child(kMirrored, 3, true));
  std::string sub = record("IDENT", {1, 1, 0, 0});
  for (std::size_t n = 1; n <= points.size(); ++n) sub += record("GNODE", {double(500 + n), double(n), 6, 123456});
  for (std::size_t n = 1; n <= points.size(); ++n)
    sub += record("GCOORD", {double(n), points[n - 1][0], points[n - 1][1], points[n - 1][2]});
  for (std::size_t n = 1; n <= points.size(); ++n) sub += record("BNBCD", {double(n), 6, 2, 2, 2, 2, 2, 2});
  write_file("T1.FEM", sub + kEnd);
  write_file("KELDAR.INP", "KDTASKSW 1 1\nKDSUBNAM 1 T1\nKDGLONAM 1 R1\nKDCOOTOL 1 0.01\nKDMATELN 1 1\n");
  const auto converted = run_command(kConverter + " TOP.VIF R1.VIN 1 A.VIF 2 B.VIF 3 C.VIF 4");
  ASSERT_EQ(converted.exit_code, 0) << converted.err << converted.out;
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  const std::string listing = keldar_test::read_file("KELDAR.MLG");
  // The element of each point; each child should match all points but those of the elements numbered inverted.
  std::vector<const Part*> in;
  for (const Part& p : parts)
    for (std::size_t k = 0; k < p.points.size(); ++k) in.push_back(&p);
  const std::size_t n = local.size();
  std::map<std::pair<int, std::size_t>, std::vector<double>> written;  // (case, node) -> the 6 values
  for (const auto& [name, w] : records("T1.FEM"))
    if (name == "BNDISPL") written[{int(w[0]), std::size_t(w[4])}] = std::vector<double>(w.begin() + 6, w.end());
  for (std::size_t c = 0; c < 3; ++c) {
    const Placement& P = placements[c];
    const double sign = det3(P.Q) < 0 ? -1 : 1;
    for (std::size_t k = 0; k < n; ++k) {
      SCOPED_TRACE("child " + std::string(1, char('A' + c)) + ", point " + std::to_string(k + 1));
      for (int lc : {1, 2}) {
        const auto got = written.find({lc, c * n + k + 1});
        EXPECT_EQ(got != written.end(), !in[k]->refused) << "case " << lc << ", element type " << in[k]->type;
        if (got == written.end() || in[k]->refused || written.count({lc, k + 1}) == 0) continue;
        ASSERT_EQ(got->second.size(), 6u);
        const std::vector<double>& a = written[{lc, k + 1}];
        const V3 u = times(P.Q, {a[0], a[1], a[2]}), r = times(P.Q, {a[3], a[4], a[5]});
        for (std::size_t j = 0; j < 3; ++j) {
          EXPECT_NEAR(got->second[j], u[j], 1e-7) << "case " << lc << " dof " << j + 1;
          EXPECT_NEAR(got->second[3 + j], sign * r[j], 1e-7) << "case " << lc << " dof " << j + 4;
        }
      }
    }
  }
  // A's linear case at the solids' points: the field, and the rotations (none from the LHEX).
  for (std::size_t k = 0; k < n; ++k) {
    if (in[k]->refused || in[k]->type == 24 || in[k]->type == 15) continue;
    const std::array<double, 6> want = solids_field(1, local[k]);
    const std::vector<double>& got = written[{1, k + 1}];
    ASSERT_EQ(got.size(), 6u) << "point " << k + 1;
    for (std::size_t j = 0; j < 6; ++j)
      EXPECT_NEAR(got[j], in[k]->type == 21 && j >= 3 ? 0.0 : want[j], 1e-7) << "point " << k + 1 << " dof " << j + 1;
  }
  // The refused elements' reports, one per child each; the right-handed warning names the TETR numbered so.
  auto count = [&](const std::string& text) {
    std::size_t found = 0;
    for (std::size_t at = listing.find(text); at != std::string::npos; at = listing.find(text, at + 1)) ++found;
    return found;
  };
  EXPECT_EQ(count("DETERMINANT= ZERO."), 6u) << listing;
  EXPECT_EQ(count("DEFINED RIGHT-HANDED. THE CORRECT IS LEFT-HANDED."), 3u);
  EXPECT_EQ(count("     IEL      :     9"), 3u);
  // Each refused solid's report gives the coupling node at the top level, as a shell's does, and a line
  // after it names the element by its external number and its superelement: the report of a turned child
  // once gave the node in the child's axes, and an element inverted and a flat one read the same.
  const std::vector<std::string> lines = keldar_test::read_lines("KELDAR.MLG");
  std::size_t named = 0;
  for (std::size_t at = 0; at < lines.size(); ++at) {
    const std::string head = "    SOLID: EXTERNAL ELEMENT NO.";
    if (!lines[at].starts_with(head)) continue;
    ++named;
    const int external = std::stoi(lines[at].substr(head.size(), 9)), ref = std::stoi(lines[at].substr(lines[at].size() - 6));
    ASSERT_TRUE(ref >= 2 && ref <= 4) << lines[at];
    const std::size_t c = static_cast<std::size_t>(ref - 2);
    EXPECT_EQ(lines[at], head + (external == 1007 ? "     1007" : "     1008") + " OF GLOBAL SUPERELEMENT TYPE" +
                             "     " + std::to_string(c + 1) + ", INDEX     1, FILE REF.     " + std::to_string(ref));
    std::size_t p = at;
    while (p > 0 && lines[p] != "    FOR POINT WITH COORDINATES X,Y AND Z:") --p;
    ASSERT_LT(p + 1, at);
    std::istringstream xyz(lines[p + 1]);
    V3 printed{};
    xyz >> printed[0] >> printed[1] >> printed[2];
    // The refused element's point in this child, at the top level.
    bool found = false;
    for (std::size_t k = 0; k < n; ++k) {
      if (!in[k]->refused || 1000 + 7 + (in[k]->type == 32 ? 1 : 0) != external) continue;
      const V3 top_point = points[c * n + k];
      found = true;
      for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(printed[j], top_point[j], 1e-4 * (1 + std::fabs(top_point[j]))) << lines[p + 1];
    }
    EXPECT_TRUE(found) << lines[at];
  }
  EXPECT_EQ(named, 6u);
}

// Elements of a superelement with children are never searched (the searches take the superelements of level
// 1): a three-level assembly whose top and middle each hold the two hexahedra of a child as elements of their
// own lists a warning box for each, naming it with its level and the number of its elements, in the order of
// the hierarchy; the run goes on and matches the nodes in its children. Before, nothing said so.
TEST(GlobalSuperelements, ElementsOfSuperelementsWithChildrenAreNamedAsNotSearched) {
  const Placement inner_a{rotation({0, 0, 1}, -0.25), {-3, 4, 1}};
  const std::string own = [] {  // a child's records but its IDENT and end: nodes, elements, results
    std::string s = child(kA, false);
    s.erase(0, record("IDENT", {1, 1, 0, 0}).size());
    return s.substr(0, s.size() - kEnd.size());
  }();
  std::string top = record("IDENT", {3, 3, 0, 0});
  top += record("HIERARCH", {1, 3, 1, 3, 1, 1, 1, 2}, true);
  top += record("HIERARCH", {2, 4, 1, 2, 2, 1, 2, 3, 4}, true);
  top += record("HIERARCH", {3, 2, 1, 1, 3, 2, 0}, true);
  top += record("HIERARCH", {4, 2, 2, 1, 4, 2, 0}, true);
  top += hsuptran(2, kA) + hsuptran(3, inner_a) + hsuptran(4, kB);
  std::vector<V3> points;
  for (const V3& l : kLocal) points.push_back(inner_a.top(l)), points.push_back(kB.top(l));
  TempDir dir;
  write_file("TOP.VIF", top + own + kEnd);
  write_file("M.VIF", record("IDENT", {2, 4, 0, 0}) + own + kEnd);
  write_file("A.VIF", child(inner_a, true));
  write_file("B.VIF", child(kB, true));
  write_file("T1.FEM", sub_model(points));
  write_file("KELDAR.INP", "KDTASKSW 1 1\nKDSUBNAM 1 T1\nKDGLONAM 1 R1\nKDCOOTOL 1 0.01\nKDMATELN 1 1\n");
  const auto converted = run_command(kConverter + " TOP.VIF R1.VIN 1 M.VIF 2 A.VIF 3 B.VIF 4");
  ASSERT_EQ(converted.exit_code, 0) << converted.err << converted.out;
  ASSERT_EQ(run_command(kExe).exit_code, 0);
  const std::string listing = keldar_test::read_file("KELDAR.MLG");
  const auto warning = [](int type, int ref, int level) {
    const auto value = [](int v) { return std::string(7, ' ') + std::to_string(v); };
    return "       ** WARNING ** Elements of a global superelement that is not of level 1\n"
           "                     (one with children) are not searched:\n"
           "                     Type no. of Global Super-element......:" + value(type) + "\n" +
           "                     Index no. of Global Super-element.....:" + value(1) + "\n" +
           "                     File ref. of Global Super-element.....:" + value(ref) + "\n" +
           "                     Level of Global Super-element.........:" + value(level) + "\n" +
           "                     No. of its elements not searched......:" + value(2) + "\n" +
           "                     WARNING IN ROUTINE KDCSET         . STATUS FLAG =        1\n";
  };
  const std::size_t first = listing.find(warning(3, 1, 3)), second = listing.find(warning(4, 2, 2));
  EXPECT_NE(first, std::string::npos) << listing;
  EXPECT_NE(second, std::string::npos) << listing;
  EXPECT_LT(first, second);
  EXPECT_EQ(listing.find("Error occured"), std::string::npos) << listing;
  expect_field(points, {0, 0, 0}, 1e-6);
}

namespace {

struct ChildCases {
  const char* id;
  Results a, b;        // what children A (file reference 2) and B (3) hold of the result cases
  std::string head;    // the message's first line, naming the record
  std::string values;  // its lines naming the case and the superelement
};
void PrintTo(const ChildCases& c, std::ostream* os) { *os << c.id; }
const std::string kMissing = "    ** ERROR: Result case of one global superelement missing from another (RDRESREF)\n";
const std::string kUndescribed = "    ** ERROR: RVNODDIS of a result case that has no RDRESREF in its superelement\n";
class ChildResultCases : public testing::TestWithParam<ChildCases> {};

}  // namespace

// The result cases of the first child are transferred at every node: the other children must hold the same
// ones, real or complex alike, and every child must describe the node displacements it holds. Otherwise the
// task stops at the global model's reading naming the record and the superelement, and the sub-model file
// stays as it was. Before, a case described in the first child alone stopped the task where a node in the
// other needed it, one missing from the first child was lost for every child without a word, and one
// missing from another child, or complex there, changed nothing.
TEST_P(ChildResultCases, StopTheTaskWhereTheyDiffer) {
  const ChildCases& c = GetParam();
  TempDir dir;
  const std::string before = run_assembly(top(), child(kA, false, {0, 0, 0}, 0, c.a), child(kB, true, {0, 0, 0}, 0, c.b));
  expect_stopped(c.head, c.values, "PWCRES        ", before);
}

INSTANTIATE_TEST_SUITE_P(
    Children, ChildResultCases,
    testing::Values(
        ChildCases{"case_missing_from_b", {}, {{1}, {1}, 0}, kMissing,
                   "       Result Case No.:        2, Superelement:        2, without it:        3\n"},
        ChildCases{"case_missing_from_a", {{1}, {1}, 0}, {}, kMissing,
                   "       Result Case No.:        2, Superelement:        3, without it:        2\n"},
        ChildCases{"values_undescribed_in_b", {}, {{1}, {1, 2}, 0}, kUndescribed,
                   "       Result Case No.:        2, Superelement:        3\n"},
        ChildCases{"values_undescribed_in_a", {{1}, {1, 2}, 0}, {}, kUndescribed,
                   "       Result Case No.:        2, Superelement:        2\n"},
        ChildCases{"complex_in_b", {}, {{1, 2}, {1, 2}, 1},
                   "    ** ERROR: Complex flag of RDRESREF differs between global superelements\n",
                   "       Result Case No.:        2\n"
                   "       Superelement:        2, Complex flag:        0\n"
                   "       Superelement:        3, Complex flag:        1\n"}),
    [](const testing::TestParamInfo<ChildCases>& info) { return std::string(info.param.id); });

// Child B's node displacements written under a misspelt name (RVNODIS), which vif2vin copies as any record:
// the task stops where a node in B needs them, naming the node, the case and B by its type, index and file
// reference (the file given to vif2vin as 3), where GRES73's 7309 stood alone (and, with the group's table
// there, the message named the node and the case alone).
TEST(GlobalSuperelements, DisplacementsMissingFromOneChildAreNamedWithTheChild) {
  TempDir dir;
  std::string b = child(kB, true);
  for (std::size_t at = b.find("RVNODDIS"); at != std::string::npos; at = b.find("RVNODDIS", at)) b.replace(at, 8, "RVNODIS ");
  const std::string before = run_assembly(top(), child(kA, false), b);
  const std::vector<std::string> lines = keldar_test::read_lines("KELDAR.MLG");
  std::size_t at = 0;
  while (at < lines.size() && lines[at] != "    ** ERROR: Could not find nodal displacements") ++at;
  ASSERT_LT(at + 5, lines.size()) << keldar_test::read_file("KELDAR.MLG");
  EXPECT_EQ(lines[at + 2], "       Result Case No.:      1");
  EXPECT_EQ(lines[at + 3], "       Global superelement: type      2, index      1, file ref.      3");
  EXPECT_EQ(lines[at + 5], "    ** Routine KDCDIS        , call to GRES73        , IERR =      -1");
  EXPECT_EQ(keldar_test::read_file("T1.FEM"), before);
}

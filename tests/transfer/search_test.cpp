// The coupling search on small global models far from the origin: the grown box of the coupling nodes and
// the tags, the halving search against a direct count, the bin grid's entries and overflow, node-to-node
// and node-in-element matching in every mode on one model, and the solid's elasticity matrix.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "elemgeom/elemgeom.hpp"
#include "search_fixture.hpp"
#include "setup/run_parameters.hpp"
#include "transfer/element_data.hpp"
#include "transfer/transfer.hpp"

namespace {

using namespace transfer_test;
using setup_test::AppRun;

constexpr double X0 = 100000.0, Y0 = 50000.0;

std::vector<I4> tagged() {
  std::vector<I4> out;
  I4 cursor = 0, iref = 0, iext = 0, iint = 0, ierr = 0;
  for (;;) {
    setup::GNXELX(cursor, 1, iref, iext, iint, ierr);
    if (cursor == -1) return out;
    out.push_back(iint);
  }
}

TEST(SearchBox, OnePointTagsAnElementTouchingItsFace) {
  AppRun app;
  std::vector<std::array<double, 3>> nodes;
  std::vector<Element> elements{hexahedron(nodes, X0 + 5.5, Y0 + 5, 5, 10),        // a node on the grown box's face
                                hexahedron(nodes, X0 - 100, Y0 - 100, -100, 300)};  // around the box, nodes outside
  global_model(nodes, elements);
  coupling_node({float(X0 + 5), float(Y0 + 5), 5}, 1);
  coupling_node({float(X0 + 5), float(Y0 + 5), 5}, 2);
  I4 ierr = 9;
  transfer::KDBNBX(0.5f, ierr);
  ASSERT_EQ(ierr, 0);
  const std::array<double, 6> want{X0 + 5.5, Y0 + 5.5, 5.5, X0 + 4.5, Y0 + 4.5, 4.5};
  for (std::size_t k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(transfer::kdbbox()[k], want[k]) << k;
  EXPECT_EQ(tagged(), std::vector<I4>{1});
  EXPECT_TRUE(app.says("nodes' and the user specified tolerance...:      1"));
}

TEST(SearchBox, NodesOnALine) {
  AppRun app;
  std::vector<std::array<double, 3>> nodes;
  global_model(nodes, {hexahedron(nodes, X0, Y0, 0, 10)});
  coupling_node({float(X0), float(Y0 + 5), 5}, 1);
  coupling_node({float(X0 + 100), float(Y0 + 5), 5}, 2);
  I4 ierr = 9;
  transfer::KDBNBX(0.25f, ierr);
  ASSERT_EQ(ierr, 0);
  // e_y and e_z are 0 and become 0.1 L: the box reaches 0.005 L + TOL beside the line, 0.05 L + TOL beyond.
  const std::array<double, 6> want{X0 + 105.25, Y0 + 5.75, 5.75, X0 - 5.25, Y0 + 4.25, 4.25};
  for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(transfer::kdbbox()[k], want[k], 1e-9) << k;
}

TEST(BinGrid, HalvingSearchAgainstACount) {
  std::mt19937 random(7);
  for (I4 n = 1; n <= 6; ++n) {
    const std::size_t nb = std::size_t{1} << n;
    std::vector<double> S(nb - 1);
    for (std::size_t i = 0; i < S.size(); ++i) S[i] = X0 + 3.5 * double(i + 1);
    std::vector<double> points{X0 - 1e6, X0 + 1e6};
    for (double s : S) points.insert(points.end(), {s, std::nextafter(s, -1e30), std::nextafter(s, 1e30)});
    std::uniform_real_distribution<double> uniform(X0 - 10, X0 + 3.5 * double(nb) + 10);
    for (int k = 0; k < 200; ++k) points.push_back(uniform(random));
    for (double c : points) {
      const I4 count = static_cast<I4>(std::count_if(S.begin(), S.end(), [&](double s) { return c >= s; }));
      EXPECT_EQ(transfer::halving_search(c, S, n), count + 1) << n << " " << c;
    }
  }
}

/// Two coupling nodes spanning [X0, X0 + SPAN] in x, y and z; one subdivision: the boundary near X0 + 10.
void two_bin_model(std::vector<Element> elements, std::vector<std::array<double, 3>> nodes, double span = 20) {
  global_model(nodes, elements);
  coupling_node({float(X0), float(Y0), 0}, 1);
  coupling_node({float(X0 + span), float(Y0 + span), float(span)}, 2);
  I4 ierr = 0;
  transfer::KDBNBX(0.0f, ierr);
  ASSERT_EQ(ierr, 0);
}

TEST(BinGrid, AnElementAcrossABoundaryIsInBothBinsOnce) {
  AppRun app;
  setup::kdparm().NBIN_SUBDIV = 1;
  std::vector<std::array<double, 3>> nodes;
  std::vector<Element> elements{hexahedron(nodes, X0 + 8, Y0 + 1, 1, 4), hexahedron(nodes, X0 + 1, Y0 + 1, 1, 2)};
  two_bin_model(elements, nodes);
  I4 ierr = 9;
  transfer::KDINI_BINSRCH(settings(0.0f), ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_TRUE(app.says("numbers in a binary subdivision:...........      2"));
  transfer::KDFBOX_BINSRCH(std::array<float, 3>{float(X0 + 2), float(Y0 + 2), 2});
  EXPECT_EQ(transfer::bin_cell().IELM_CELL, (std::vector<I4>{2, 1, 2}));  // in ELE order
  transfer::KDFBOX_BINSRCH(std::array<float, 3>{float(X0 + 19), float(Y0 + 2), 2});
  EXPECT_EQ(transfer::bin_cell().IELM_CELL, (std::vector<I4>{1, 1}));
  transfer::KDFBOX_BINSRCH(std::array<float, 3>{float(X0 - 500), float(Y0 + 900), 2});  // outside: an outer bin
  EXPECT_EQ(transfer::bin_cell().IELM_CELL, (std::vector<I4>{0}));
}

TEST(BinGrid, OverflowAtTheEntryBeyondTheCells) {
  AppRun app;
  setup::kdparm().NBIN_SUBDIV = 1;
  setup::kdparm().MAX_BIN_CELLS = 1;
  std::vector<std::array<double, 3>> nodes;
  std::vector<Element> elements{hexahedron(nodes, X0 + 1, Y0 + 1, 1, 2), hexahedron(nodes, X0 + 2, Y0 + 2, 2, 2)};
  two_bin_model(elements, nodes);
  I4 ierr = 9;
  transfer::KDINI_BINSRCH(settings(0.0f), ierr);
  EXPECT_EQ(ierr, -1);
  const std::vector<std::string> lines = app.lines();
  bool cells = false;
  for (const std::string& l : lines) cells = cells || l.find("Number of cells used................:           1") != std::string::npos;
  EXPECT_TRUE(cells);
  // Subdivisions outside 1..20 and a negative cell count are refused before anything is built; 2^17 bins a
  // side put each element into more bins than memory holds: the grid's allocation failure.
  for (const auto& [n, m, box] : {std::tuple{0, 1, "are out of range."}, std::tuple{21, 1, "are out of range."},
                                  std::tuple{2, -1, "are out of range."}, std::tuple{17, 100, "IELM_BOX"},
                                  std::tuple{20, 2147483647, "IELM_BOX"}}) {
    setup::kdparm().NBIN_SUBDIV = n;
    setup::kdparm().MAX_BIN_CELLS = m;
    ierr = 9;
    transfer::KDINI_BINSRCH(settings(0.0f), ierr);
    EXPECT_EQ(ierr, -1) << n << " " << m;
    EXPECT_TRUE(app.says(box)) << n << " " << m;
  }
}

// The grid against a reference built here from the description: each tagged element's box grown by 5 % of
// its extent and the tolerance (4-byte reals), its bins by counting the sections below each corner, a bin's
// elements in ELE order; the look-up of random points, the largest count and the overflow. Grids of up to
// 7 subdivisions count their entries in an array, larger ones in a hash: 1, 3, 5 and 8 subdivisions.
TEST(BinGrid, EachElementIsInTheBinsItsGrownBoxMeets) {
  AppRun app;
  std::mt19937 random(5);
  std::uniform_real_distribution<double> at(0, 40), size(0.2, 2);
  std::vector<std::array<double, 3>> nodes;
  std::vector<Element> elements;
  std::vector<std::array<double, 4>> cubes;  // corner x, y, z and side
  for (int k = 0; k < 60; ++k) {
    cubes.push_back({X0 + at(random), Y0 + at(random), at(random), size(random)});
    elements.push_back(hexahedron(nodes, cubes.back()[0], cubes.back()[1], cubes.back()[2], cubes.back()[3]));
  }
  two_bin_model(elements, nodes, 45);
  const std::vector<I4> tags = tagged();
  std::vector<std::array<float, 3>> points;
  for (int k = 0; k < 400; ++k) points.push_back({float(X0 + at(random)), float(Y0 + at(random)), float(at(random))});
  const float tol = 0.5f;
  for (const auto& [n, m] : {std::pair{1, 2000}, std::pair{3, 2000}, std::pair{5, 2000}, std::pair{8, 2000}, std::pair{3, 1}}) {
    SCOPED_TRACE(std::to_string(n) + " " + std::to_string(m));
    // The reference: sections, each element's section range per axis, and the bins' lists.
    const std::int64_t nb = std::int64_t{1} << n;
    std::array<std::vector<double>, 3> sections;
    for (std::size_t a = 0; a < 3; ++a) {
      const float w = float((transfer::kdbbox()[a] - transfer::kdbbox()[a + 3]) / double(nb));
      for (std::int64_t i = 1; i < nb; ++i) sections[a].push_back((i == 1 ? transfer::kdbbox()[a + 3] : sections[a].back()) + double(w));
    }
    auto section = [&](double c, std::size_t a) {
      return 1 + std::count_if(sections[a].begin(), sections[a].end(), [&](double s) { return c >= s; });
    };
    std::map<std::array<std::int64_t, 3>, std::vector<I4>> bins;
    I4 largest = 0;
    bool overflow = false;
    for (const I4 e : tags) {
      const auto& c = cubes[static_cast<std::size_t>(e - 1)];
      std::array<std::int64_t, 3> first{}, last{};
      for (std::size_t a = 0; a < 3; ++a) {
        // The corners as the file holds them (4-byte reals), grown in 4-byte reals.
        const float lo = float(c[a]), hi = float(c[a] + c[3]), ext = hi - lo;
        first[a] = section(lo - 0.05f * ext - tol, a);
        last[a] = section(hi + 0.05f * ext + tol, a);
      }
      for (std::int64_t k = first[2]; k <= last[2] && !overflow; ++k)
        for (std::int64_t j = first[1]; j <= last[1] && !overflow; ++j)
          for (std::int64_t i = first[0]; i <= last[0] && !overflow; ++i) {
            std::vector<I4>& b = bins[{i, j, k}];
            b.push_back(e);
            overflow = static_cast<I4>(b.size()) > m;
            largest = std::max(largest, static_cast<I4>(b.size()));
          }
      if (overflow) break;
    }
    setup::kdparm().NBIN_SUBDIV = n;
    setup::kdparm().MAX_BIN_CELLS = m;
    app.lines();
    I4 status = 9;
    transfer::KDINI_BINSRCH(settings(tol), status);
    EXPECT_EQ(status, overflow ? -1 : 0);
    EXPECT_EQ(overflow, m == 1);  // one cell a bin overflows here, 2000 never
    const std::vector<std::string> said = app.lines();
    auto says = [&](const std::string& text) {
      return std::any_of(said.begin(), said.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(says("Number of cells used................:"), overflow);
    if (overflow) continue;
    const std::string count = std::to_string(largest);
    EXPECT_TRUE(says("numbers in a binary subdivision:..........." + std::string(7 - count.size(), ' ') + count));
    for (const auto& p : points) {
      transfer::KDFBOX_BINSRCH(p);
      const std::vector<I4>& want = bins[{section(p[0], 0), section(p[1], 1), section(p[2], 2)}];
      std::vector<I4> cell{static_cast<I4>(want.size())};
      cell.insert(cell.end(), want.begin(), want.end());
      EXPECT_EQ(transfer::bin_cell().IELM_CELL, cell);
      std::vector<I4> superelements(want.size() + 1, 1);
      superelements[0] = 0;
      EXPECT_EQ(transfer::bin_cell().IHIER_CELL, superelements);
    }
  }
}

struct Matched {
  I4 element, ima, weights;
  float dist;
  std::vector<float> w;
};

std::vector<Matched> matches() {
  I4 t = 0, tw = 0;
  const I4 gel = setup_test::field("LGC.GEL", t), ima = setup_test::field("LGC.IMA", t),
           nwa = setup_test::field("LGC.NWA", t), ntd = setup_test::field("LGC.NTD", t),
           nwe = setup_test::field("LGW.NWE", tw);
  std::vector<Matched> out;
  for (I4 rec : setup_test::records("LGC")) {
    Matched m{};
    const std::array<I4, 4> g = setup_test::ints<4>(t, rec, gel);
    m.element = g[0] == -1 ? -1 : g[2];
    ds::DSXIV1(ds::JGET, t, rec, ima, m.ima);
    I4 address = -1;
    ds::DSXIV1(ds::JGET, t, rec, nwa, address);
    ds::DSXRV1(ds::JGET, t, rec, ntd, m.dist);
    if (m.element > 0 && address > 0) {
      m.w.assign(972, 0.0f);
      I4 n = 972;
      ds::DSXRA1(ds::JGET, tw, address, nwe, m.w, 972, n);
      m.w.resize(static_cast<std::size_t>(n));
      m.weights = n;
    }
    out.push_back(m);
  }
  return out;
}

void reset_matches() {
  I4 t = 0;
  const I4 gel = setup_test::field("LGC.GEL", t);
  for (I4 rec : setup_test::records("LGC")) {
    std::array<I4, 4> none{-1, 0, 0, 0};
    I4 n = 4;
    ds::DSXIA1(ds::JPUT, t, rec, gel, none, 4, n);
  }
}

TEST(Matching, EveryModeOnOneModel) {
  AppRun app;
  std::vector<std::array<double, 3>> nodes;
  std::vector<Element> elements{hexahedron(nodes, X0, Y0, 0, 10), hexahedron(nodes, X0 + 10, Y0, 0, 10)};
  global_model(nodes, elements);
  // Offsets are whole multiples of the 4-byte spacing at 1e5 (2^-7), so the distances are exact.
  const float tol = 0.0625f;
  coupling_node({float(X0 + 3), float(Y0 + 4), 5}, 1);            // inside element 1
  coupling_node({float(X0 + 10), float(Y0 + 5), 5}, 2);           // on the shared face: the first element
  coupling_node({float(X0 + 20.0234375), float(Y0 + 5), 5}, 3);   // just outside element 2, within the tolerance
  coupling_node({float(X0 + 50), float(Y0 + 5), 5}, 4);           // far away
  coupling_node({float(X0 + 10), float(Y0 + 10.0625), 10}, 5);    // a global node at exactly the tolerance
  I4 ierr = 9, nmatch = 0, nnomat = 0;
  transfer::KDBNBX(tol, ierr);
  ASSERT_EQ(ierr, 0);
  transfer::KDINI_BINSRCH(settings(tol), ierr);
  ASSERT_EQ(ierr, 0);
  struct Mode { const char* label; bool skip, bins; };
  std::vector<std::vector<Matched>> results;
  for (const Mode& mode : {Mode{"bins", false, true}, Mode{"no bins", false, false}, Mode{"no box", true, false}}) {
    SCOPED_TRACE(mode.label);
    setup::kdparm().SKIP_BNDBOX = mode.skip;
    setup::kdparm().BINSRCH_ON = mode.bins;
    reset_matches();
    transfer::KDMTCH(settings(tol), nmatch, nnomat, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(nmatch, 3);
    EXPECT_EQ(nnomat, 2);  // the far node, and node 5 outside by more than the tolerance normalised to the element
    results.push_back(matches());
  }
  const std::vector<Matched>& r = results[0];
  EXPECT_EQ(r[0].element, 1);
  EXPECT_EQ(r[1].element, 1);
  EXPECT_EQ(r[2].element, 2);
  EXPECT_EQ(r[3].element, -1);
  EXPECT_NEAR(r[2].dist, 0.0234375, 1e-4);  // the continued search measures how far outside
  EXPECT_EQ(r[0].ima, 3);
  ASSERT_EQ(r[0].weights, 72);
  // The translation blocks sum to the identity: a rigid motion is carried exactly.
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 3; ++k) {
      double sum = 0;
      for (int l = 0; l < 8; ++l) sum += r[0].w[static_cast<std::size_t>(9 * l + 3 * k + j)];
      EXPECT_NEAR(sum, j == k ? 1.0 : 0.0, 1e-5) << j << k;
    }
  for (std::size_t m = 1; m < results.size(); ++m)
    for (std::size_t k = 0; k < r.size(); ++k) {
      EXPECT_EQ(results[m][k].element, r[k].element) << m << " " << k;
      EXPECT_EQ(results[m][k].w, r[k].w) << m << " " << k;
    }

  // Node to node: the global node at distance exactly TOL matches with its one weight of 1.0; no other
  // coupling node lies within TOL of a global node.
  runenv::assign_field(setup::kdparm().MATCH_MODE, "NODE");
  setup::kdparm().SKIP_BNDBOX = true;
  reset_matches();
  transfer::KDMTCH(settings(tol), nmatch, nnomat, ierr);
  ASSERT_EQ(ierr, 0);
  const std::vector<Matched> nodal = matches();
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(nodal[k].element, -1) << k;
  EXPECT_EQ(nmatch, 1);  // node 5
  EXPECT_EQ(nodal[4].element, 1);
  EXPECT_EQ(nodal[4].ima, 1);
  ASSERT_EQ(nodal[4].weights, 8);
  EXPECT_EQ(std::count(nodal[4].w.begin(), nodal[4].w.end(), 1.0f), 1);

  // Solids not searched: nothing is matched in element mode, and that is no error.
  runenv::assign_field(setup::kdparm().MATCH_MODE, "ELEMENT");
  setup::kdparm().SEARCH_SOLIDS = false;
  reset_matches();
  transfer::KDMTCH(settings(tol), nmatch, nnomat, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(nmatch, 0);
}

// The search box and a bin grid for tolerance TOL, both without error.
void box_and_bins(float tol) {
  I4 ierr = 9;
  transfer::KDBNBX(tol, ierr);
  ASSERT_EQ(ierr, 0);
  transfer::KDINI_BINSRCH(settings(tol), ierr);
  ASSERT_EQ(ierr, 0);
}

// A block of NX x NY x NZ separate hexahedra of side 10 and COUNT coupling nodes spread at random over it
// and 2 beyond, with the search box and a bin grid of 3 subdivisions for tolerance TOL.
void block_with_random_nodes(int nx, int ny, int nz, I4 count, unsigned seed, float tol) {
  std::vector<std::array<double, 3>> nodes;
  std::vector<Element> elements;
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) elements.push_back(hexahedron(nodes, X0 + 10 * i, Y0 + 10 * j, 10 * k, 10));
  global_model(nodes, elements);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> u(-2.0, 10.0 * nx + 2), v(-2.0, 10.0 * ny + 2), w(-2.0, 10.0 * nz + 2);
  for (I4 n = 1; n <= count; ++n) coupling_node({float(X0 + u(random)), float(Y0 + v(random)), float(w(random))}, n);
  I4 ierr = 9;
  transfer::KDBNBX(tol, ierr);
  ASSERT_EQ(ierr, 0);
  setup::kdparm().NBIN_SUBDIV = 3;
  transfer::KDINI_BINSRCH(settings(tol), ierr);
  ASSERT_EQ(ierr, 0);
}

/// The cubes of block_with_random_nodes: corner of element E (1-based, x fastest, then y, z).
std::array<double, 3> cube_corner(int nx, int ny, I4 e) {
  const int n = e - 1;
  return {X0 + 10.0 * (n % nx), Y0 + 10.0 * ((n / nx) % ny), 10.0 * (n / (nx * ny))};
}

/// The match of point P in that block as the description makes it, from the cubes' geometry: a cube is
/// accepted when every natural coordinate (x - centre) / 5 lies within 1 + 2 EPSPND of 0 (EPSPND = TOL x
/// 1.73205 / size, size the cube box's diagonal; a range of width 2 gets twice the margin); the first
/// accepted wins, or with the continued search the first that holds P
/// exactly, else the nearest accepted (ties keep the first). AMBIGUOUS where P lies within 1e-6 of a
/// band's edge or two distances tie within 1e-6: 4-byte rounding decides there.
struct Expected {
  I4 element = -1;
  double dist = 0;
  bool ambiguous = false;
};
Expected expected_match(int nx, int ny, int nz, const std::array<float, 3>& p, float tol, bool cont) {
  const double eps = 2 * double(tol * 1.73205f / std::sqrt(300.0f));
  Expected r;
  double best = 1e30;
  for (I4 e = 1; e <= nx * ny * nz; ++e) {
    const std::array<double, 3> c = cube_corner(nx, ny, e);
    double worst = 0, d2 = 0;
    for (int a = 0; a < 3; ++a) {
      const double xi = std::fabs((double(p[a]) - (c[a] + 5)) / 5);
      worst = std::max(worst, xi);
      const double out = std::max(0.0, std::fabs(double(p[a]) - (c[a] + 5)) - 5);
      d2 += out * out;
    }
    if (std::fabs(worst - (1 + eps)) < 1e-6 || std::fabs(worst - 1) < 1e-6) r.ambiguous = true;
    if (worst > 1 + eps) continue;
    const double d = std::sqrt(d2);
    if (!cont || worst <= 1) return {e, 0, r.ambiguous};
    if (std::fabs(d - best) < 1e-6) r.ambiguous = true;
    if (d < best) best = d, r.element = e, r.dist = d;
  }
  return r;
}

/// Checks each node's match in the block against expected_match, and that its 3 x 3 weight blocks carry a
/// linear displacement field from the cube's nodes to the node exactly (the internal modes take no part).
void expect_block_matches(int nx, int ny, int nz, float tol, bool cont) {
  I4 t = 0;
  const I4 xyz = setup_test::field("LGC.XYZ", t);
  const std::vector<I4> recs = setup_test::records("LGC");
  const std::vector<Matched> got = matches();
  int checked = 0;
  const int corner[8][3] = {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
  auto field = [](const std::array<double, 3>& x) {
    const double a = x[0] - X0, b = x[1] - Y0, c = x[2];
    return std::array<double, 3>{1e-3 * a - 2e-3 * b + 5e-4 * c + 0.01, 3e-4 * a + 1e-3 * c, 4e-4 * b - 1e-3 * c - 0.02};
  };
  for (std::size_t k = 0; k < recs.size(); ++k) {
    const std::array<float, 3> p = setup_test::reals<3>(t, recs[k], xyz);
    const Expected want = expected_match(nx, ny, nz, p, tol, cont);
    SCOPED_TRACE("node " + std::to_string(k + 1));
    if (want.ambiguous) continue;
    ++checked;
    ASSERT_EQ(got[k].element, want.element);
    if (want.element < 0) continue;
    if (cont) {
      EXPECT_NEAR(got[k].dist, want.dist, 1e-3);
    }
    ASSERT_EQ(got[k].weights, 72);
    const std::array<double, 3> c = cube_corner(nx, ny, want.element);
    const std::array<double, 3> u = field({double(p[0]), double(p[1]), double(p[2])});
    for (int j = 0; j < 3; ++j) {
      double sum = 0;
      for (int l = 0; l < 8; ++l) {
        const std::array<double, 3> ul = field({c[0] + 10 * corner[l][0], c[1] + 10 * corner[l][1], c[2] + 10 * corner[l][2]});
        for (int m = 0; m < 3; ++m) sum += double(got[k].w[static_cast<std::size_t>(9 * l + 3 * m + j)]) * ul[static_cast<std::size_t>(m)];
      }
      EXPECT_NEAR(sum, u[static_cast<std::size_t>(j)], 1e-6) << j;
    }
  }
  EXPECT_GT(checked, static_cast<int>(recs.size()) * 9 / 10);
}

// Many nodes over a block of separate hexahedra (shared faces, gaps and overlaps of the grown boxes): the
// bins with what they remember of each element and the walk through its index match each node as the
// cubes' geometry says, with and without the continued search.
TEST(Matching, MatchesOfRandomNodesFollowTheGeometry) {
  AppRun app;
  const float tol = 0.5f;
  block_with_random_nodes(4, 4, 3, 150, 7, tol);
  I4 ierr = 9, nmatch = 0, nnomat = 0;
  for (bool cont : {false, true})
    for (bool bins : {true, false}) {
      SCOPED_TRACE(std::to_string(cont) + std::to_string(bins));
      setup::kdparm().CONT_SEARCH = cont;
      setup::kdparm().BINSRCH_ON = bins;
      reset_matches();
      transfer::KDMTCH(settings(tol), nmatch, nnomat, ierr);
      ASSERT_EQ(ierr, 0);
      EXPECT_GT(nmatch, 100);
      EXPECT_GT(nnomat, 0);
      expect_block_matches(4, 4, 3, tol, cont);
    }
}

// Solids of three materials (isotropic, anisotropic, anisotropic turned by its system) met by many nodes in
// random order: each node's weights are those of WGT330 with KDDMAT's matrix of its element at the node's
// natural coordinates, however often the element was met. Damaged: one element names a material in
// neither group, and the matching stops there with the material box.
void kept_elasticity_agrees(bool damaged) {
  {
    AppRun app;
    std::vector<std::array<double, 3>> nodes;
    std::vector<Element> elements;
    const float materials[3] = {1, 4, 5};
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
          Element e = hexahedron(nodes, X0 + 10 * i, Y0 + 10 * j, 10 * k, 10);
          const auto n = elements.size();
          const float matno = damaged && n == 13 ? 9 : materials[n % 3];
          e.reference = {13, float(n + 1), matno, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
          elements.push_back(e);
        }
    global_model(nodes, elements, [] {
      F aniso{31, 4, 0, 4, 0.5f, 2, 0, 0, 1, 0, 0, 0, 0.4f, 0, 0, 0, 0, 0.3f, 0, 0, 0, 0, 0, 0.2f, 0, 0, 0, 0, 0, 0, 7};
      put("MORSSOL", aniso);
      aniso[1] = 5, aniso[30] = 0, aniso[4] = 0.25f;
      put("MORSSOL", aniso);
      put("BNTRCOS", F{11, 7, 0, 1, 0, -1, 0, 0, 0, 0, 1});
    });
    std::mt19937 random(17);
    std::uniform_real_distribution<double> u(0.5, 29.5), v(0.5, 29.5), w(0.5, 19.5);
    for (I4 n = 1; n <= 120; ++n) coupling_node({float(X0 + u(random)), float(Y0 + v(random)), float(w(random))}, n);
    const float tol = 0.5f;
    ASSERT_NO_FATAL_FAILURE(box_and_bins(tol));
    I4 ierr = 9, nmatch = 0, nnomat = 0;
    setup::kdparm().BINSRCH_ON = true;
    app.lines();
    transfer::KDMTCH(settings(tol), nmatch, nnomat, ierr);
    const std::vector<std::string> listing = app.lines();
    EXPECT_EQ(ierr, damaged ? -1 : 0);
    EXPECT_GT(nmatch, damaged ? 0 : 100);
    const std::vector<Matched> got = matches();
    I4 t = 0, one = 1, s = 0;
    const I4 xyz = setup_test::field("LGC.XYZ", t);
    const std::vector<I4> recs = setup_test::records("LGC");
    ifrecords::CSEL73(one, s);
    int compared = 0;
    for (std::size_t k = 0; k < recs.size(); ++k) {
      if (got[k].element < 0) continue;
      SCOPED_TRACE("node " + std::to_string(k + 1));
      const std::array<float, 3> p = setup_test::reals<3>(t, recs[k], xyz);
      const std::array<double, 3> c = cube_corner(3, 3, got[k].element);
      std::vector<double> xg, yg, zg;
      for (const auto& q : {std::array<int, 3>{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}}) {
        xg.push_back(c[0] + 10 * q[0]);
        yg.push_back(c[1] + 10 * q[1]);
        zg.push_back(c[2] + 10 * q[2]);
      }
      std::array<double, 36> D{};
      I4 derr = 9;
      transfer::KDDMAT(D, 1, 1000 + got[k].element, got[k].element, 21, derr);
      ASSERT_EQ(derr, 0);
      std::vector<double> rn(11), rnmat(72);
      I4 nwdof = 0, werr = 9;
      elemgeom::WGT330(rn, rnmat, nwdof, D, (double(p[0]) - c[0] - 5) / 5, (double(p[1]) - c[1] - 5) / 5,
                       (double(p[2]) - c[2] - 5) / 5, xg, yg, zg, -1, 1, 21, got[k].element, 8, 6, -1, werr);
      ASSERT_EQ(werr, 0);
      ASSERT_EQ(got[k].weights, 72);
      for (std::size_t m = 0; m < 72; ++m) EXPECT_NEAR(got[k].w[m], rnmat[m], 1e-6) << m;
      ++compared;
    }
    EXPECT_GT(compared, damaged ? 0 : 100);
    const auto says = [&](const char* text) {
      for (const std::string& l : listing)
        if (l.find(text) != std::string::npos) return true;
      return false;
    };
    EXPECT_EQ(says("Could not find material matrix for 8-noded solid element in"), damaged);
  }
}

TEST(Matching, KeptElasticityAgreesWithKDDMATEachTime) { kept_elasticity_agrees(false); }
TEST(Matching, KeptElasticityAgreesWithKDDMATEachTimeOnADamagedModel) { kept_elasticity_agrees(true); }

// More solids than the binned search keeps prepared, met by nodes in random order: elements are prepared
// afresh after their slot was reused, and each node is matched as the cubes' geometry says.
TEST(Matching, PreparedSolidsReusedFollowTheGeometry) {
  AppRun app;
  const float tol = 0.5f;
  block_with_random_nodes(8, 8, 5, 400, 11, tol);
  I4 ierr = 9, nmatch = 0, nnomat = 0;
  setup::kdparm().BINSRCH_ON = true;
  transfer::KDMTCH(settings(tol), nmatch, nnomat, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_GT(nmatch, 300);
  expect_block_matches(8, 8, 5, tol, true);
}

// A coupling node whose coordinate is not a number (a damaged sub-model) matches nothing, in every mode,
// without an error: no index cell, bin or distance holds it.
TEST(Matching, ANodeThatIsNotANumberMatchesNothing) {
  AppRun app;
  std::vector<std::array<double, 3>> nodes;
  global_model(nodes, {hexahedron(nodes, X0, Y0, 0, 10)});
  coupling_node({float(X0 + 3), float(Y0 + 4), 5}, 1);
  coupling_node({std::numeric_limits<float>::quiet_NaN(), float(Y0 + 4), 5}, 2);
  coupling_node({float(X0 + 12), float(Y0 + 12), 12}, 3);
  ASSERT_NO_FATAL_FAILURE(box_and_bins(0.25f));
  struct Mode { const char* match; bool skip, bins; };
  for (const Mode& mode : {Mode{"ELEMENT", false, true}, Mode{"ELEMENT", false, false}, Mode{"ELEMENT", true, false},
                           Mode{"NODE", true, false}}) {
    SCOPED_TRACE(std::string(mode.match) + std::to_string(mode.skip) + std::to_string(mode.bins));
    runenv::assign_field(setup::kdparm().MATCH_MODE, mode.match);
    setup::kdparm().SKIP_BNDBOX = mode.skip;
    setup::kdparm().BINSRCH_ON = mode.bins;
    reset_matches();
    I4 ierr = 9, nmatch = 0, nnomat = 0;
    transfer::KDMTCH(settings(0.25f), nmatch, nnomat, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(matches()[1].element, -1);
    EXPECT_EQ(nnomat, std::string(mode.match) == "NODE" ? 3 : 2);
  }
}

// An element of a node that has no GCOORD stops every step that reads its nodes, naming the superelement,
// the element, the node's place in it and the node, where each stopped with the record library's status.
TEST(Matching, AnElementNodeWithoutCoordinatesIsNamed) {
  AppRun app;
  std::vector<std::array<double, 3>> nodes;
  std::vector<Element> elements{hexahedron(nodes, X0, Y0, 0, 10), hexahedron(nodes, X0 + 10, Y0, 0, 10)};
  elements[1].nodes[7] = 99;
  global_model(nodes, elements);
  coupling_node({float(X0 + 3), float(Y0 + 4), 5}, 1);
  coupling_node({float(X0 + 50), float(Y0 + 5), 5}, 2);
  struct Mode { const char* label; const char* match; bool box; };
  for (const Mode& mode : {Mode{"box", "ELEMENT", true}, Mode{"elements without the box", "ELEMENT", false},
                           Mode{"nodes without the box", "NODE", false}}) {
    SCOPED_TRACE(mode.label);
    runenv::assign_field(setup::kdparm().MATCH_MODE, mode.match);
    setup::kdparm().SKIP_BNDBOX = !mode.box;
    setup::kdparm().BINSRCH_ON = false;
    reset_matches();
    app.lines();
    I4 ierr = 9, nmatch = 0, nnomat = 0;
    if (mode.box) transfer::KDBNBX(0.25f, ierr);
    else transfer::KDMTCH(settings(0.25f), nmatch, nnomat, ierr);
    EXPECT_EQ(ierr, -1);
    const std::vector<std::string> lines = app.lines();
    for (const char* text : {"ERROR: Node of GELMNT1 is not a node of the global model",
                                    "Superelement:        1, Int. Elem.:        2, Ext. Elem.:     1002",
                                    "Element node:        8, Node:       99", "call to               , IERR =      -1"})
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }))
          << text;
  }
}

// A flat hexahedron first in the walk and in the bin: its location fails (zero determinant) and drops only
// that candidate; the node is matched in the cube behind it, in every mode.
TEST(Matching, AFailingLocationDropsOnlyItsCandidate) {
  AppRun app;
  std::vector<std::array<double, 3>> nodes;
  Element flat{21, {}};
  const int corner[8][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}};
  for (const auto& c : corner) {
    nodes.push_back({X0 + 10 * c[0], Y0 + 10 * c[1], 5});
    flat.nodes.push_back(static_cast<int>(nodes.size()));
  }
  std::vector<Element> elements{flat, hexahedron(nodes, X0, Y0, 0, 10)};
  global_model(nodes, elements);
  coupling_node({float(X0 + 3), float(Y0 + 4), 5}, 1);
  coupling_node({float(X0 - 5), float(Y0 - 5), -5}, 2);  // two more, outside, so that the box holds both elements
  coupling_node({float(X0 + 15), float(Y0 + 15), 15}, 3);
  I4 ierr = 9, nmatch = 0, nnomat = 0;
  transfer::KDBNBX(0.25f, ierr);
  ASSERT_EQ(ierr, 0);
  transfer::KDINI_BINSRCH(settings(0.25f), ierr);
  ASSERT_EQ(ierr, 0);
  for (const bool bins : {true, false}) {
    setup::kdparm().BINSRCH_ON = bins;
    reset_matches();
    transfer::KDMTCH(settings(0.25f), nmatch, nnomat, ierr);
    EXPECT_EQ(ierr, 0) << bins;
    EXPECT_EQ(nmatch, 1) << bins;
    EXPECT_EQ(matches()[0].element, 2) << bins;
  }
  EXPECT_TRUE(app.says("DETERMINANT= ZERO."));
}

// A 9-node shell (no geometry here) with a thickness per node, before a cube: it is listed and searched
// without error, never matches, and the node goes to the cube in every mode.
TEST(Matching, ANineNodeShellIsNeverAMatch) {
  AppRun app;
  std::vector<std::array<double, 3>> nodes;
  Element shell{61, {}, {22, 1, 1, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0}};  // GEONO -1: one per node after word 13
  const double at[9][2] = {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}, {5, 5}};
  for (const auto& p : at) {
    nodes.push_back({X0 + p[0], Y0 + p[1], 5});
    shell.nodes.push_back(static_cast<int>(nodes.size()));
    shell.reference.push_back(40);  // geometry 40 at every node
  }
  std::vector<Element> elements{shell, hexahedron(nodes, X0, Y0, 0, 10)};
  global_model(nodes, elements, [] { put("GELTH", F{3, 40, 0.5f}); });
  coupling_node({float(X0 + 3), float(Y0 + 4), 5}, 1);
  coupling_node({float(X0 - 5), float(Y0 - 5), -5}, 2);
  coupling_node({float(X0 + 15), float(Y0 + 15), 15}, 3);
  I4 ierr = 9, nmatch = 0, nnomat = 0;
  transfer::KDBNBX(0.25f, ierr);
  ASSERT_EQ(ierr, 0);
  transfer::KDINI_BINSRCH(settings(0.25f), ierr);
  ASSERT_EQ(ierr, 0);
  for (const bool bins : {true, false}) {
    setup::kdparm().BINSRCH_ON = bins;
    reset_matches();
    transfer::KDMTCH(settings(0.25f), nmatch, nnomat, ierr);
    EXPECT_EQ(ierr, 0) << bins;
    EXPECT_EQ(nmatch, 1) << bins;
    EXPECT_EQ(matches()[0].element, 2) << bins;
  }
}

bool same_data(const transfer::detail::ElementData& a, const transfer::detail::ElementData& b) {
  auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
  bool radii = true;
  for (int k = 0; k < 27; ++k) radii = radii && bits(a.radius4[k]) == bits(b.radius4[k]);
  return radii && a.IHREF == b.IHREF && a.IELX == b.IELX && a.IEL == b.IEL && a.IELTYP == b.IELTYP && a.cls == b.cls &&
         a.NN == b.NN && a.nodes == b.nodes && a.xl == b.xl && a.yl == b.yl && a.zl == b.zl && a.xt == b.xt &&
         a.yt == b.yt && a.zt == b.zt && a.area == b.area && a.radius == b.radius && a.thick == b.thick &&
         a.unit_local == b.unit_local && a.unit_top == b.unit_top && a.ecc_local == b.ecc_local &&
         a.ecc_top == b.ecc_top && a.necc == b.necc;
}

// One ElementData reused over a walk of shells and solids of several node counts, cleared after each
// element: each preparation gives what it gives in a fresh one, and each clear leaves a fresh one.
TEST(Matching, AClearedElementDataPreparesAsAFreshOne) {
  AppRun app;
  std::vector<std::array<double, 3>> nodes;
  Element shell9{61, {}, {22, 1, 1, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0}};
  const double at[9][2] = {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}, {5, 5}};
  for (const auto& p : at) {
    nodes.push_back({X0 + p[0], Y0 + p[1], 5});
    shell9.nodes.push_back(static_cast<int>(nodes.size()));
    shell9.reference.push_back(40);
  }
  // 8-node shells (GEONO 40) as elements 3 and 5: word 2 of the reference is the element's number.
  auto shell8 = [](float number) { return Element{28, {1, 2, 3, 4, 5, 6, 7, 8}, {13, number, 1, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0}}; };
  std::vector<Element> elements{shell9, hexahedron(nodes, X0, Y0, 0, 10), shell8(3), hexahedron(nodes, X0 + 10, Y0, 0, 3),
                                shell8(5)};
  global_model(nodes, elements, [] { put("GELTH", F{3, 40, 0.5f}); });
  using namespace transfer::detail;
  static constexpr std::string_view kNotFound[] = {"missing $$$$$$ $$$$$$ $$$$$$"};
  const PrepareTexts texts{"TEST", kNotFound, true, "RWENOD", false};
  Placement place, fresh_place;
  AreaMemo memo, fresh_memo;
  ElementData reused;
  std::vector<I4> classes;
  I4 cursor = -1, iref = 0, iext = 0, iint = 0, s = 0;
  for (;;) {
    setup::GNXELX(cursor, -1, iref, iext, iint, s);
    if (cursor == -1 || s != 0) break;
    std::string_view callee;
    Searched searched, fresh_searched;
    ElementData fresh;
    ASSERT_EQ(prepare_element(settings(), iref, iext, iint, texts, place, memo, callee, reused, searched), 0) << iint;
    ASSERT_EQ(prepare_element(settings(), iref, iext, iint, texts, fresh_place, fresh_memo, callee, fresh, fresh_searched), 0);
    EXPECT_TRUE(same_data(reused, fresh)) << iint;
    classes.push_back(reused.cls);
    clear_prepared(reused, searched);
    EXPECT_TRUE(same_data(reused, ElementData{})) << iint;
  }
  EXPECT_EQ(classes, (std::vector<I4>{kShell, kSolid, kShell, kSolid, kShell}));
}

// A node in the gap between two cubes, within the tolerance of both: the first accepted wins, and with the
// continued search the nearer one.
TEST(Matching, TheContinuedSearchKeepsTheNearest) {
  AppRun app;
  std::vector<std::array<double, 3>> nodes;
  std::vector<Element> elements{hexahedron(nodes, X0, Y0, 0, 10), hexahedron(nodes, X0 + 10.125, Y0, 0, 10)};
  global_model(nodes, elements);
  // Offsets are multiples of the 4-byte spacing at 1e5, so the points lie where they are meant to.
  coupling_node({float(X0 + 10.09375), float(Y0 + 5), 5}, 1);  // 0.09375 beyond the first, 0.03125 before the second
  coupling_node({float(X0 + 10.03125), float(Y0 + 5), 5}, 2);  // the other way round
  coupling_node({float(X0 - 5), float(Y0 - 5), -5}, 3);
  coupling_node({float(X0 + 25), float(Y0 + 15), 15}, 4);
  I4 ierr = 9, nmatch = 0, nnomat = 0;
  transfer::KDBNBX(0.25f, ierr);
  ASSERT_EQ(ierr, 0);
  transfer::KDINI_BINSRCH(settings(0.25f), ierr);
  ASSERT_EQ(ierr, 0);
  for (const auto& [cont, bins, first, second] :
       {std::tuple{false, true, 1, 1}, std::tuple{false, false, 1, 1}, std::tuple{true, true, 2, 1}, std::tuple{true, false, 2, 1}}) {
    setup::kdparm().CONT_SEARCH = cont;
    setup::kdparm().BINSRCH_ON = bins;
    reset_matches();
    transfer::KDMTCH(settings(0.25f), nmatch, nnomat, ierr);
    ASSERT_EQ(ierr, 0);
    const std::vector<Matched> m = matches();
    EXPECT_EQ(m[0].element, first) << cont << bins;
    EXPECT_EQ(m[1].element, second) << cont << bins;
  }
}

// A strongly distorted 8-node shell (node 5 pulled past the centre, the element folds) and two points
// beside it where Newton does not converge in 100 steps and ends outside by more than 1/3 (XI, ET of the
// last iterate near (-1.71, -1.08) and (-0.74, 2.14); the library's band there is 2/3 beyond +-1). With a
// tolerance of 0.43 in natural units (a band of 0.86) the inside test judges that iterate: the first point
// is matched, the second, outside that band too, is not.
TEST(Matching, ANonConvergedLocationIsJudgedWithAToleranceWiderThanAThird) {
  AppRun app;
  const std::vector<std::array<double, 3>> nodes{{0, 0, 0},  {1, 0, 0}, {2, 0, 0}, {2, 1, 0},
                                                 {-0.625, -0.625, 0}, {1, 2, 0}, {0, 2, 0}, {0, 1, 0}};
  const Element shell{28, {1, 2, 3, 4, 5, 6, 7, 8}, {13, 1, 1, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0}};  // GEONO 40
  global_model(nodes, {shell}, [] { put("GELTH", F{3, 40, 0.4f}); });
  coupling_node({-1.5f, -0.875f, 0}, 1);
  coupling_node({0.125f, 3, 0}, 2);
  // The element's box with the thickness is 3.425 x 3.425 x 0.8, size 4.9093: 1.5 x 1.41421 / 4.9093 = 0.432.
  const float tol = 1.5f;
  ASSERT_NO_FATAL_FAILURE(box_and_bins(tol));
  I4 ierr = 9, nmatch = 0, nnomat = 0;
  for (const auto& [cont, bins] : {std::pair{true, true}, std::pair{false, false}}) {
    setup::kdparm().CONT_SEARCH = cont;
    setup::kdparm().BINSRCH_ON = bins;
    reset_matches();
    transfer::KDMTCH(settings(tol), nmatch, nnomat, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(nmatch, 1) << cont << bins;
    const std::vector<Matched> m = matches();
    EXPECT_EQ(m[0].element, 1) << cont << bins;
    EXPECT_EQ(m[1].element, -1) << cont << bins;
    ASSERT_EQ(m[0].weights, 8);  // on the mid-surface: one weight per node, the shape functions there
    double sum = 0;
    for (float w : m[0].w) sum += w;
    EXPECT_NEAR(sum, 1.0, 1e-5);
  }
  EXPECT_FALSE(app.says("VALUES NOT CONVERGING."));  // both iterates lie beyond 1/3: the library is silent
}

// An 8-node shell curved as the paraboloid z = -x^2/2 - y^2/4 over [-1, 1]^2, 0.2 thick at node 1 and 0.05
// at the others, and a node on its mid-surface at (XI, ET) = (-1.02, -0.875), beside the thick corner: the
// iteration from the centre does not converge, the restart from node 1 converges on (-1.02, -0.875, 0), 0.01
// outside the element in its margin units. The matching's inside test judges that root: a tolerance whose
// margin 2 EPSPND is 0.043 accepts it, with the shape functions there as weights; one whose margin is 0.0087
// does not. Nothing is reported either way.
TEST(Matching, ARestartedLocationIsJudgedWithTheMatchingsTolerance) {
  AppRun app;
  std::vector<std::array<double, 3>> nodes;
  Element shell{28, {}, {21, 1, 1, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 41}};  // GEONO -1: GELTH 41 at node 1, then 40
  const double at[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
  for (const auto& p : at) {
    nodes.push_back({p[0], p[1], -p[0] * p[0] / 2 - p[1] * p[1] / 4});
    shell.nodes.push_back(static_cast<int>(nodes.size()));
    if (nodes.size() > 1) shell.reference.push_back(40);
  }
  global_model(nodes, {shell}, [] {
    put("GELTH", F{3, 40, 0.05f});
    put("GELTH", F{3, 41, 0.2f});
  });
  const double xi = -1.02, et = -0.875;
  coupling_node({float(xi), float(et), float(-xi * xi / 2 - et * et / 4)}, 1);
  coupling_node({-3, -3, -3}, 2);  // two more, outside, so that the box holds the element's nodes
  coupling_node({3, 3, 3}, 3);
  // The element's box with the thicknesses is 2.25 x 2.25 x 0.75, size 3.269: EPSPND = TOL x 1.41421 / 3.269.
  for (const auto& [tol, matched] : {std::pair{0.05f, true}, std::pair{0.01f, false}}) {
    SCOPED_TRACE("TOL " + std::to_string(tol));
    ASSERT_NO_FATAL_FAILURE(box_and_bins(tol));
    for (const bool bins : {true, false}) {
      setup::kdparm().BINSRCH_ON = bins;
      reset_matches();
      I4 ierr = 9, nmatch = 0, nnomat = 0;
      transfer::KDMTCH(settings(tol), nmatch, nnomat, ierr);
      ASSERT_EQ(ierr, 0);
      EXPECT_EQ(nmatch, matched ? 1 : 0) << bins;
      if (!matched) continue;
      const Matched m = matches()[0];
      ASSERT_EQ(m.weights, 8);  // on the mid-surface: the shape functions at (XI, ET)
      for (std::size_t k = 0; k < 8; ++k) {
        const double a = at[k][0] * xi, b = at[k][1] * et;
        const double want = at[k][0] == 0   ? (1 - xi * xi) * (1 + b) / 2
                            : at[k][1] == 0 ? (1 - et * et) * (1 + a) / 2
                                            : (1 + a) * (1 + b) * (a + b - 1) / 4;
        EXPECT_NEAR(m.w[k], want, 1e-6) << "node " << k + 1;
      }
    }
  }
  EXPECT_FALSE(app.says("ERROR RETURN"));
}

// The run opened the global results file read-only; a test that changes an element's material reference
// in it opens the file again for writing, its result set 1 selected. Whether that worked.
static bool reopen_for_writing() {
  I4 one = 1, ierr = 0;
  ifrecords::CLOS73(0, ierr);
  std::string word = "OLD     ";
  ifrecords::OPEN73(1, "", "R1", ".VIN", word);
  if (word.substr(0, 7) != "RESULTS") return false;
  I4 in = 1, out = 1;
  ifrecords::SRES73(in, "TREMAL", out, "TREMAL", 0, ierr);
  ifrecords::CSEL73(one, ierr);
  return ierr == 0;
}

TEST(SolidMaterial, ElasticityFromTheTextbook) {
  AppRun app;
  std::vector<std::array<double, 3>> nodes;
  std::vector<Element> elements{hexahedron(nodes, X0, Y0, 0, 10), hexahedron(nodes, X0 + 10, Y0, 0, 10)};
  global_model(nodes, elements, [] {
    put("MISOSEL", F{5, 2, 13, 0.3f, 0});
    put("MISOSEL", F{5, 3, 13, 0.0f, 0});
    // An orthotropic material: D11 = 4, D22 = 2, D33 = 1, D12 = 0.5, shear 0.4, 0.3, 0.2; its system turns
    // it by 90 degrees about z.
    F aniso{31, 4, 0, 4, 0.5f, 2, 0, 0, 1, 0, 0, 0, 0.4f, 0, 0, 0, 0, 0.3f, 0, 0, 0, 0, 0, 0.2f, 0, 0, 0, 0, 0, 0, 7};
    put("MORSSOL", aniso);
    put("BNTRCOS", F{11, 7, 0, 1, 0, -1, 0, 0, 0, 0, 1});
  });
  ASSERT_TRUE(reopen_for_writing());
  I4 ierr = 0;
  auto material = [&](I4 element, I4 matno, I4 want = 0) {
    const std::array<I4, 3> ref{element, 0, 0};
    F rec{13, float(element), float(matno), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    I4 nw = 13;
    ifrecords::PREM73("GELREF1", 13, ref, 1, 1, rec, nw, ierr);
    std::array<double, 36> D{};
    transfer::KDDMAT(D, 1, 1000 + element, element, 21, ierr);
    EXPECT_EQ(ierr, want) << matno;
    return D;
  };
  std::array<double, 36> D = material(1, 2);
  EXPECT_NEAR(D[0], 17.5, 1e-5);
  EXPECT_NEAR(D[6], 7.5, 1e-5);   // D(1, 2)
  EXPECT_NEAR(D[21], 5.0, 1e-6);  // D(4, 4)
  D = material(1, 3);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      EXPECT_NEAR(D[static_cast<std::size_t>(6 * j + i)], i != j ? 0.0 : i < 3 ? 13.0 : 6.5, 1e-6) << i << j;
  D = material(2, 4);
  // Turned by 90 degrees about z: the x and y directions, and the shear planes yz and zx, change places.
  EXPECT_NEAR(D[0], 2.0, 1e-6);
  EXPECT_NEAR(D[7], 4.0, 1e-6);
  EXPECT_NEAR(D[14], 1.0, 1e-6);
  EXPECT_NEAR(D[6], 0.5, 1e-6);
  EXPECT_NEAR(D[21], 0.4, 1e-6);
  EXPECT_NEAR(D[28], 0.2, 1e-6);
  EXPECT_NEAR(D[35], 0.3, 1e-6);
  // A material in neither group: the material box.
  material(2, 9, -1);
  EXPECT_TRUE(app.says("Could not find material matrix for 8-noded solid element in"));
}

// A material whose matrix is not elastic (not positive definite) stops the match with the material box
// naming it, where its internal modes once took the weights of another model: an isotropic material with
// E or nu out of range (nu = 0.5 and -1 divide by zero, nu = 3 gives a matrix of the wrong sign), an
// anisotropic one with a negative shear term. An isotropic material just inside the range is elastic.
TEST(SolidMaterial, AMaterialThatIsNotElasticIsNamed) {
  // The isotropic material's E and nu as the box shows them (1P,E15.7).
  struct Case { const char* id; I4 matno; float E, nu; I4 want; const char* e = nullptr; const char* nu_shown = nullptr; };
  const Case cases[] = {
      {"nu 3", 2, 2.1e11f, 3.0f, -1, "E (WORD 3):  2.1000000E+11", "NU (WORD 4):  3.0000000E+00"},
      {"nu 0.5", 3, 2.1e11f, 0.5f, -1, "E (WORD 3):  2.1000000E+11", "NU (WORD 4):  5.0000000E-01"},
      {"nu -1", 4, 2.1e11f, -1.0f, -1, "E (WORD 3):  2.1000000E+11", "NU (WORD 4): -1.0000000E+00"},
      {"E 0", 5, 0.0f, 0.3f, -1, "E (WORD 3):  0.0000000E+00", "NU (WORD 4):  3.0000001E-01"},
      {"E -1", 6, -1.0f, 0.3f, -1, "E (WORD 3): -1.0000000E+00", "NU (WORD 4):  3.0000001E-01"},
      {"nu 0.4999", 7, 2.1e11f, 0.4999f, 0},
      {"nu -0.99", 8, 2.1e11f, -0.99f, 0},
      {"negative shear", 9, 0, 0, -1}};
  AppRun app;
  std::vector<std::array<double, 3>> nodes;
  std::vector<Element> elements{hexahedron(nodes, X0, Y0, 0, 10)};
  global_model(nodes, elements, [&] {
    for (const Case& c : cases)
      if (c.matno != 9) put("MISOSEL", F{5, float(c.matno), c.E, c.nu, 0});
    put("MORSSOL", F{31, 9, 0, 4, 0.5f, 2, 0, 0, 1, 0, 0, 0, -0.4f, 0, 0, 0, 0, 0.3f, 0, 0, 0, 0, 0, 0.2f,
                     0, 0, 0, 0, 0, 0, 0});
  });
  ASSERT_TRUE(reopen_for_writing());
  I4 ierr = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::array<I4, 3> ref{1, 0, 0};
    F rec{13, 1, float(c.matno), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    I4 nw = 13;
    ifrecords::PREM73("GELREF1", 13, ref, 1, 1, rec, nw, ierr);
    app.lines();
    std::array<double, 36> D{};
    transfer::KDDMAT(D, 1, 1001, 1, 21, ierr);
    EXPECT_EQ(ierr, c.want);
    std::string listing;
    for (const std::string& l : app.lines()) listing += l + "\n";
    const bool named = listing.find("is not positive definite (MISOSEL: E > 0, -1 < nu < 0.5).") != std::string::npos &&
                       listing.find(c.matno == 9 ? "RECORD TYPE:MORSSOL" : "RECORD TYPE:MISOSEL") != std::string::npos;
    EXPECT_EQ(named, c.want != 0) << listing;
    // Only an isotropic material has an E and a nu to show.
    if (c.e) {
      EXPECT_NE(listing.find(c.e), std::string::npos) << listing;
      EXPECT_NE(listing.find(c.nu_shown), std::string::npos) << listing;
    } else {
      EXPECT_EQ(listing.find("NU (WORD 4):"), std::string::npos) << listing;
    }
  }
}

// A model with no isotropic group at all: its materials are found in the anisotropic group.
TEST(SolidMaterial, AnisotropicWhenTheIsotropicGroupIsAbsent) {
  AppRun app;
  std::vector<std::array<double, 3>> nodes;
  std::vector<Element> elements{hexahedron(nodes, X0, Y0, 0, 10)};
  global_model(nodes, elements, [] {
    I4 ierr = 0;
    ifrecords::DTAB73("MISOSEL", ierr);
    ASSERT_EQ(ierr, 0);
    F aniso{31, 1, 0, 4, 0.5f, 2, 0, 0, 1, 0, 0, 0, 0.4f, 0, 0, 0, 0, 0.3f, 0, 0, 0, 0, 0, 0.2f, 0, 0, 0, 0, 0, 0, 0};
    put("MORSSOL", aniso);
  });
  I4 one = 1, ierr = 0;
  ifrecords::CSEL73(one, ierr);
  std::array<double, 36> D{};
  transfer::KDDMAT(D, 1, 1001, 1, 21, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_NEAR(D[0], 4.0, 1e-6);
  EXPECT_NEAR(D[7], 2.0, 1e-6);
  EXPECT_NEAR(D[6], 0.5, 1e-6);
  EXPECT_NEAR(D[35], 0.2, 1e-6);
}

// Two plate layers on an 8-node curved shell tilted by 30 degrees about x: 2 thick without eccentricity and
// 1 thick with its middle 1.5 above the nodal surface. The stack runs from -1 to 2: 3 thick, its middle 0.5
// above, along the normal (0, -sin 30, cos 30).
TEST(LayeredShells, StackThicknessAndOffsetAlongTheNormal) {
  AppRun app;
  std::vector<std::array<double, 3>> nodes{{X0, Y0, 0}};
  global_model(nodes, {}, [] {
    put("GSLAYER", F{5, 5, 2, 11, 12});
    put("GSLPLATE", F{8, 11, 0, 0, 1, 0, 1, 31});
    put("GSLPLATE", F{8, 12, 0, 0, 1, 21, 1, 32});
    put("GELTH", F{3, 31, 2});
    put("GELTH", F{3, 32, 1});
    put("GECC", F{4, 21, 1, 1.5f});
  });
  I4 one = 1, ierr = 0;
  ifrecords::CSEL73(one, ierr);
  const double xi[8] = {-1, 0, 1, 1, 1, 0, -1, -1}, et[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  std::vector<double> xyz(81, 0.0);
  for (int a = 0; a < 8; ++a) {
    const double y = 5 * (1 + et[a]);
    xyz[static_cast<std::size_t>(a)] = X0 + 5 * (1 + xi[a]);
    xyz[static_cast<std::size_t>(27 + a)] = Y0 + y * c;
    xyz[static_cast<std::size_t>(54 + a)] = y * s;
  }
  I4 iecc = 0;
  std::array<double, 8> thk{}, ecz{};
  std::array<double, 24> ecc{};
  transfer::THILAY(1001, 1, 35, 5, 1, 8, xyz, iecc, thk, ecz, ecc, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(iecc, 8);
  for (std::size_t a = 0; a < 8; ++a) {
    EXPECT_NEAR(thk[a], 3.0, 1e-12) << a;
    EXPECT_NEAR(ecz[a], 0.5, 1e-12) << a;
    EXPECT_NEAR(ecc[3 * a], 0.0, 1e-9) << a;
    EXPECT_NEAR(ecc[3 * a + 1], -0.5 * s, 1e-9) << a;
    EXPECT_NEAR(ecc[3 * a + 2], 0.5 * c, 1e-9) << a;
  }
}

}  // namespace

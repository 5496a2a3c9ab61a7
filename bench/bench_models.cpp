// bench/bench_models.cpp: the generated models of keldar_bench (bench_models.hpp).
#include "bench/bench_models.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_files.hpp"
#include "ifrecords/ifrecords.hpp"
#include "platform/recio.hpp"

namespace bench {

using I4 = std::int32_t;

// The length in word 1 of REC is neither filled in nor compared with its size here, so each caller
// must keep the two equal. Only a negative ierr ends the program.
void put(const char* name, const std::vector<float>& rec) {
  I4 ierr = 0, maxw = static_cast<I4>(rec.size());
  ifrecords::PRES73(name, maxw, rec, maxw, ierr);
  if (ierr < 0) {
    std::fprintf(stderr, "PRES73 %s: %d\n", name, ierr);
    std::exit(1);
  }
}

// Each group takes an equal share, rounded down, of the cases still left, so the lengths differ by
// at most one and the last group ends at CASES. With 2500 cases there are three groups: 1-833,
// 834-1666 and 1667-2500. No cases give no groups.
std::vector<std::pair<int, int>> mean_groups(int cases) {
  const int groups = (cases + 999) / 1000;
  std::vector<std::pair<int, int>> g;
  for (int k = 0, first = 1; k < groups; ++k) {
    const int last = first - 1 + (cases - first + 1) / (groups - k);
    g.push_back({first, last});
    first = last + 1;
  }
  return g;
}

std::vector<Terms> combined_terms(int cases, int k) {
  std::vector<Terms> all;
  if (k == 0) {
    for (const auto& [first, last] : mean_groups(cases)) {
      const int n = last - first + 1;
      all.emplace_back();
      for (int b = first; b <= last; ++b) all.back().push_back({b, 1.0f / float(n)});
    }
    return all;
  }
  const int n = std::min(1000, cases);
  // With q prime to n, i * q % n visits each place from 0 to n - 1 once, so no case is listed
  // twice. For n = 1000 q stays 7; for n = 7 it becomes 9.
  int q = 7;
  while (std::gcd(q, n) != 1) q += 2;
  const float factors[3] = {1.0f / float(n), 2.0f / float(n), -0.5f / float(n)};
  for (int j = 0; j < k; ++j) {
    const long start = long(j) * cases / k;
    all.emplace_back();
    for (int i = 0; i < n; ++i) {
      // For n = 1000, i = 143 gives place 1001 % 1000 = 1; an odd j mirrors that to 998.
      const int at = int(long(i) * q % n), place = j % 2 ? n - 1 - at : at;
      // The run wraps past the last case: with 1280 cases, start 960 and place 999 give 1959 %
      // 1280 = 679, so case 680. The factor follows the position in the list, not the case number.
      all.back().push_back({int(1 + (start + place) % cases), factors[i % 3]});
    }
  }
  return all;
}

void global_model(int n, int cases, const GlobalShape& shape) {
  std::string word = "NEW     ";
  if (shape.vif) {
    platform::recio::OpenSpec spec;
    spec.file = "R1.VIF";
    spec.status = platform::recio::Status::Replace;
    I4 in = 0, out = 31, ierr = 0;
    if (platform::recio::open(out, spec) != 0) std::exit(1);
    ifrecords::SRES73(in, "DEFAULT", out, "FORMATTED", 0, ierr);
  } else {
    ifrecords::OPEN73(1, "", "R1", ".VIN", word);
  }
  const int m = n + 1;
  // Numbers nodes from 1 with i running fastest: for n = 2 (m = 3) node(1, 2, 0) is 8 and node(2,
  // 2, 2) is 27. The displacements lambda below inverts this formula, so the two must change
  // together.
  auto node = [&](int i, int j, int k) { return 1 + i + m * (j + m * k); };
  auto external = [](const std::vector<int>& numbers, int v) { return numbers.empty() ? v : numbers[std::size_t(v - 1)]; };
  // A node's position as stored (single precision), moved by up to 1.5 in each direction inside the block.
  auto position = [&](int i, int j, int k) {
    std::array<double, 3> p{X0 + 10.0 * i, Y0 + 10.0 * j, 10.0 * k};
    const bool inside = i > 0 && j > 0 && k > 0 && i < n && j < n && k < n;
    // Nodes on the faces stay put, so the block keeps its plane sides and its size.
    if (shape.distort && inside)
      for (int c = 0; c < 3; ++c) p[std::size_t(c)] += 1.5 * std::sin(1.7 * i + 2.3 * j + 3.1 * k + 1.3 * c);
    // The field is later evaluated at these rounded positions, so displacements match the
    // coordinates in the file. Near X0 floats lie 1/128 apart, which shifts a distorted x by up to
    // about 0.004.
    for (double& x : p) x = double(float(x));
    return p;
  };
  put("IDENT", {5, 1, 1, 0, 0});
  const int nodes = m * m * m;
  const float codes = shape.dofs == 3 ? 123 : 123456;
  // The external number goes in the second word and the internal one in the third; the coordinate,
  // element and displacement records refer to nodes by the internal number.
  for (int v = 1; v <= nodes; ++v) put("GNODE", {5, float(external(shape.node_numbers, v)), float(v), float(shape.dofs), codes});
  for (int k = 0; k < m; ++k)
    for (int j = 0; j < m; ++j)
      for (int i = 0; i < m; ++i) {
        const std::array<double, 3> p = position(i, j, k);
        put("GCOORD", {5, float(node(i, j, k)), float(p[0]), float(p[1]), float(p[2])});
      }
  // The lower four corners run counterclockwise seen from above, then the upper four in the same
  // order. For n = 2 the first element gets nodes 5, 4, 1, 2, 14, 13, 10, 11.
  const int corner[8][3] = {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
  int e = 0;
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        ++e;
        std::vector<float> rec{13, float(external(shape.element_numbers, e)), float(e), 21, 0};
        for (const auto& c : corner) rec.push_back(float(node(i + c[0], j + c[1], k + c[2])));
        put("GELMNT1", rec);
      }
  // Each kind of record together, as model programs write them.
  for (int k = 1; k <= e; ++k) put("GELREF1", {13, float(k), 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  put("MISOSEL", {5, 1, 2.1e11f, 0.3f, 7850});
  if (shape.dofs == 3) put("RDNODRES", {6, 1, 3, 1, 2, 3});
  else put("RDNODRES", {9, 1, 6, 1, 2, 3, 4, 5, 6});
  // Case c (1, 2, ...) is numbered number(c); the load cases of the new file are their places, c.
  const auto number = [&](int c) { return float(shape.first_case - 1 + c); };
  for (int c = 1; c <= cases; ++c) put("RDRESREF", {6, number(c), 1, float(c), 0, 0});
  if (!shape.terms.empty()) {
    // Combination j: its terms, each with phase 0.
    for (std::size_t j = 0; j < shape.terms.size(); ++j) {
      const int c = cases + 1 + int(j);
      put("RDRESREF", {6, number(c), 1, float(c), 100, 0});
      std::vector<float> rec{0, number(c), 0, float(shape.terms[j].size())};
      for (const auto& [b, f] : shape.terms[j]) rec.insert(rec.end(), {number(b), f, 0});
      // The length is known only once the terms are in: four words and three per term, so 1000
      // terms make 3004.
      rec[0] = float(rec.size());
      put("RDRESCMB", rec);
    }
  } else {
    put("RDRESREF", {6, number(cases + 1), 1, float(cases + 1), 100, 0});
    // These factors, and those of the second combination below, are repeated in case_field, which
    // must agree with them.
    put("RDRESCMB", {10, number(cases + 1), 0, 2, number(1), 1.5f, 0, number(cases), -0.5f, 0});
  }
  if (shape.terms.empty() && shape.combinations > 1) {
    put("RDRESREF", {6, number(cases + 2), 1, float(cases + 2), 100, 0});
    put("RDRESCMB", {10, number(cases + 2), 0, 2, number(1), 0.5f, 0, number(cases), 2, 0});
  }
  I4 ierr = 0;
  // The first dimension is the highest basic case number, not the count: ten cases numbered from
  // 101 give 110.
  const std::array<I4, 3> dims{I4(number(cases)), nodes, 0};
  ifrecords::PTAB73("RVNODDIS", dims, 2, ierr);
  // Node v's record of case c (v - 1 = i + m (j + m k)).
  const auto displacements = [&](int c, int v) {
    // Undoes node(): for m = 3, v = 8 gives i = 1, j = 2, k = 0.
    const int i = (v - 1) % m, j = (v - 1) / m % m, k = (v - 1) / (m * m);
    const std::array<double, 3> u = field(c, position(i, j, k));
    std::vector<float> rec{5, number(c), float(v), 1, 0, float(u[0]), float(u[1]), float(u[2])};
    if (shape.dofs == 6) rec.insert(rec.end(), {0, 0, 0});
    rec[0] = float(rec.size());
    put("RVNODDIS", rec);
  };
  std::vector<int> in_order(static_cast<std::size_t>(nodes));
  for (int v = 1; v <= nodes; ++v) in_order[std::size_t(v - 1)] = v;
  // Shuffled once with a fixed seed, so all cases share the same node order.
  if (shape.order == GlobalShape::Order::shuffled) std::shuffle(in_order.begin(), in_order.end(), std::mt19937(5));
  if (shape.order == GlobalShape::Order::by_node) {
    for (int v = 1; v <= nodes; ++v)
      for (int c = 1; c <= cases; ++c) displacements(c, v);
  } else {
    for (int c = 1; c <= cases; ++c)
      for (int v : in_order) displacements(c, v);
  }
  // The ending must match how the output was opened above, and comes before the file is closed.
  if (shape.vif) put("IEND", {0, 0, 0, 0});
  else ifrecords::PSEL73(1, ierr);
  ifrecords::CLOS73(0, ierr);
}

// Linear in P, so isoparametric interpolation in an 8-node hexahedron reproduces it up to
// rounding, even in distorted elements. The first two components vary with C; the third is the
// same for all cases.
std::array<double, 3> field(int c, const std::array<double, 3>& p) {
  return {1e-3 * c + 2e-5 * (p[0] - X0), -5e-4 + 1e-5 * (p[1] - Y0) * c, 2e-4 + 4e-6 * p[2]};
}

std::array<double, 3> case_field(int c, int cases, const std::vector<Terms>& terms, const std::array<double, 3>& p,
                                 std::array<double, 3>& spread) {
  spread = {0, 0, 0};
  if (c <= cases) return field(c, p);
  if (!terms.empty()) {
    // Combinations follow the basic cases, so C = cases + 1 picks terms[0]; C may not exceed cases
    // plus the number of combinations.
    const Terms& t = terms[static_cast<std::size_t>(c - cases - 1)];
    std::array<double, 3> sum{};
    for (const auto& [b, f] : t) {
      const std::array<double, 3> u = field(b, p);
      for (std::size_t k = 0; k < 3; ++k) sum[k] += double(f) * u[k], spread[k] += std::fabs(double(f) * u[k]);
    }
    // For 640 terms the factor is 642 / 2^24, about 3.8e-5 of the summed magnitudes.
    for (double& s : spread) s = std::ldexp(s * double(t.size() + 2), -24);
    return sum;
  }
  const double a = c == cases + 1 ? 1.5 : 0.5, b = c == cases + 1 ? -0.5 : 2.0;
  const std::array<double, 3> f1 = field(1, p), fn = field(cases, p);
  return {a * f1[0] + b * fn[0], a * f1[1] + b * fn[1], a * f1[2] + b * fn[2]};
}

Checked check_output(const std::vector<std::array<double, 3>>& points, int cases, const std::vector<Terms>& terms) {
  Checked r;
  for_each_bndispl("T1.FEM", [&](const std::vector<double>& w) {
    // Records without three displacement values are left out of the count too.
    if (w.size() < 9) return;
    ++r.records;
    // The case is taken as a place counted from 1, whatever first_case the global model was
    // numbered from.
    const int c = int(w[0]), node = int(w[4]);
    if (node < 1 || node > int(points.size())) {
      // A node outside POINTS has no expected value, so a huge difference marks the result as
      // failed.
      r.worst = 1e30;
      return;
    }
    std::array<double, 3> spread{};
    const std::array<double, 3> u = case_field(c, cases, terms, points[static_cast<std::size_t>(node - 1)], spread);
    // Values after the third are rotations and are compared with 0; a node with 3 DOFs has only
    // nine words, which ends the loop early.
    for (std::size_t k = 0; k < 6 && 6 + k < w.size(); ++k) {
      // Beyond 1 the difference is taken relative to the value (the fields of thousands of cases reach 5).
      const double d = std::fabs(w[6 + k] - (k < 3 ? u[k] : 0.0)) / std::max(1.0, k < 3 ? std::fabs(u[k]) : 0.0);
      if (!terms.empty() && c > cases) {
        r.worst_mean = std::max(r.worst_mean, d);
        // The spread is divided by the same scale as d, since both must be relative for values
        // beyond 1.
        r.means_within = r.means_within && d <= 1e-6 + (k < 3 ? spread[k] / std::max(1.0, std::fabs(u[k])) : 0.0);
      } else {
        r.worst = std::max(r.worst, d);
      }
    }
  });
  return r;
}

std::vector<std::array<double, 3>> submodel(int n, int count, bool on_nodes, int dofs) {
  std::mt19937 random(12345);
  // Random points keep 0.5 away from the faces of the block; the fixed seed above repeats the same
  // draws.
  std::uniform_real_distribution<double> u(0.5, 10.0 * n - 0.5);
  std::uniform_int_distribution<int> g(0, n);
  std::ofstream f("T1.FEM");
  // Pads the name to 8 columns and writes 16 per value, the layout for_each_record reads. An empty
  // name gives a continuation line.
  auto line = [&](const char* name, std::initializer_list<double> v) {
    char b[32];
    f << name << std::string(8 - std::string(name).size(), ' ');
    for (double x : v) {
      std::snprintf(b, sizeof b, "%16.8E", x);
      f << b;
    }
    f << "\n";
  };
  line("IDENT", {1, 1, 0, 0});
  std::vector<std::array<double, 3>> points;
  for (int k = 1; k <= count; ++k)
    points.push_back(on_nodes ? std::array<double, 3>{X0 + 10.0 * g(random), Y0 + 10.0 * g(random), 10.0 * g(random)}
                              : std::array<double, 3>{X0 + u(random), Y0 + u(random), u(random)});
  for (int k = 1; k <= count; ++k) line("GNODE", {double(k), double(k), double(dofs), dofs == 3 ? 123.0 : 123456.0});
  for (int k = 1; k <= count; ++k) line("GCOORD", {double(k), points[k - 1][0], points[k - 1][1], points[k - 1][2]});
  // The run holds the coordinates as written and read into single precision.
  for (auto& p : points)
    for (double& c : p) c = as_read(c);
  for (int k = 1; k <= count; ++k) {
    // The first line has room for two of the DOF codes; the continuation brings the rest, one for
    // 3 DOFs and four for 6.
    line("BNBCD", {double(k), double(dofs), 2, 2});
    if (dofs == 3) line("", {2});
    else line("", {2, 2, 2, 2});
  }
  f << "IEND                0.00            0.00            0.00            0.00\n";
  // Node k is points[k - 1], which check_output relies on.
  return points;
}

}  // namespace bench

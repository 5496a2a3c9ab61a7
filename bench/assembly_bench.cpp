// bench/assembly_bench.cpp: a global assembly of K placed TETR blocks run through vif2vin and keldar, timed
// at several K. The top superelement (result set 1, the HIERARCH and HSUPTRAN records) holds level-2
// superelements of GROUP children each (496 unless given); each child is a block of six 4-node tetrahedra in
// its own file and result set, placed by its RSUPTRAN far from the origin, with one displacement case of a
// linear field. The sub-model holds one coupling node inside each block. Each configuration writes its files,
// converts them with vif2vin (one result set per file) and runs keldar's DISPLAS on them, both programs as
// child processes; the line gives each one's seconds and how its processor time grows from the first K.
//
//   assembly_bench [-k] [-g GROUP] [K ...]   K blocks (496 992 1984 3968 unless given); -k keeps each
//                                            configuration's folder (its files, the listing, vif2vin's
//                                            arguments in VIF2VIN.ARGS) for profiling
//   assembly_bench [-k] [-1] pair [R [C [M [K]]]]
//                                            K blocks (2) under a level-2 superelement, each with R basic
//                                            cases (3000) written node after node and C combinations (500) of M
//                                            of them (300), and 200 coupling nodes (4 K where more) numbered
//                                            alternately in the blocks, block by block, or all in the first: each
//                                            beside its floor, each program's seconds the least of two
//                                            runs (of one with -1)
//
// Without arguments: the K blocks, then the pair.
//
// Each line gives the wall-clock and the processor seconds of both programs: vif2vin commits the results file
// to the disk after each set (as closing a set does), so its wall-clock time follows the disk's commits.
// The programs run are those of this build; KELDAR_BENCH_BIN=DIR in the environment runs DIR/keldar and
// DIR/vif2vin instead (another build's, for a comparison).
// A run whose coupling nodes are not all matched, or whose prescribed displacements differ from the field by
// more than 1e-6, says so, keeps its folder and ends with exit code 1 (the tests run a small one).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "bench/bench_files.hpp"
#include "platform/edit.hpp"

namespace {

using V3 = std::array<double, 3>;
using Clock = std::chrono::steady_clock;
constexpr double X0 = 100000.0, Y0 = 50000.0;

/// A record in the formatted interface file's layout; COUNTED puts the length in front as word 1.
void record(std::string& out, const char* name, std::vector<double> w, bool counted = false) {
  if (counted) w.insert(w.begin(), double(w.size() + 1));
  for (std::size_t k = 0; k < w.size() || k == 0; k += 4) {
    const std::span<const double> v(w.data() + k, std::min<std::size_t>(4, w.size() - k));
    if (k == 0) platform::edit::append_vif_first(out, name, v, 16);
    else platform::edit::append_vif_cont(out, v, 16);
    out += '\n';
  }
}
const char* const kEnd = "IEND                0.00            0.00            0.00            0.00\n";

void write(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

/// The displacement field at top-level point X: u = c + G (x - (X0, Y0, 0)).
V3 field(const V3& x) {
  const V3 d{x[0] - X0, x[1] - Y0, x[2]};  // at most some hundreds
  return {1e-3 + 2e-5 * d[0] - 1e-5 * d[1] + 3e-6 * d[2], -5e-4 + 1e-5 * d[0] + 4e-5 * d[1],
          2e-4 - 3e-6 * d[0] + 5e-6 * d[2]};
}

using bench::as_read;

/// The 4 x 4 matrix (by columns) that carries a point of the parent's axes into axes moved by T.
std::vector<double> moved_by(const V3& t) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -t[0], -t[1], -t[2], 1}; }

/// The block in its own axes: the cube [0, 10]^3, node 1 + i + 2 j + 4 k at (10 i, 10 j, 10 k), cut into the
/// six tetrahedra along its diagonal from node 1 to node 8, each numbered left-handed.
V3 block_node(int n) { return {10.0 * ((n - 1) % 2), 10.0 * ((n - 1) / 2 % 2), 10.0 * ((n - 1) / 4)}; }
std::vector<std::array<int, 4>> block_tetrahedra() {
  std::vector<std::array<int, 4>> out;
  const int axes[6][2] = {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}};
  for (const auto& [a, b] : axes) {
    const int ea = 1 << a, eb = 1 << b;
    std::array<int, 4> t{1, 1 + ea, 1 + ea + eb, 8};
    const V3 p = block_node(t[0]), q = block_node(t[1]), r = block_node(t[2]), s = block_node(t[3]);
    const V3 u{q[0] - p[0], q[1] - p[1], q[2] - p[2]}, v{r[0] - p[0], r[1] - p[1], r[2] - p[2]},
        w{s[0] - p[0], s[1] - p[1], s[2] - p[2]};
    const double triple = (u[1] * v[2] - u[2] * v[1]) * w[0] + (u[2] * v[0] - u[0] * v[2]) * w[1] + (u[0] * v[1] - u[1] * v[0]) * w[2];
    if (triple > 0) std::swap(t[1], t[2]);  // seen from node 4, nodes 1, 2, 3 clockwise
    out.push_back(t);
  }
  return out;
}

/// The model of K blocks in groups of GROUP: the blocks side by side in a lattice of about K^(1/3) blocks
/// along each axis (so that the box of the coupling nodes takes in a node of every block), the blocks of a
/// level-2 superelement one after another in it. Where each block lies (its translation from the top's axes),
/// and where its level-2 superelement does (that of its first block).
struct Assembly {
  int K, group;
  int side() const { return std::max(2, int(std::ceil(std::cbrt(double(K)) - 1e-9))); }
  int groups() const { return (K + group - 1) / group; }
  int group_index(int g) const { return 2 + g; }            // HIERARCH index of level-2 superelement g (0-based)
  int block_index(int b) const { return 2 + groups() + b; }  // HIERARCH index (and result set) of block b
  V3 block_at(int b) const {
    const int n = side();
    return {X0 + 10.0 * (b % n), Y0 + 10.0 * (b / n % n), 10.0 * (b / (n * n))};
  }
  V3 group_at(int g) const { return block_at(g * group); }
  V3 offset(int b) const {
    const V3 p = block_at(b), g = group_at(b / group);
    return {p[0] - g[0], p[1] - g[1], p[2] - g[2]};
  }
};

std::string top_file(const Assembly& a) {
  std::string s;
  record(s, "IDENT", {3, 3, 0, 0});
  std::vector<double> w{1, 3, 1, 3, 1, 1, double(a.groups())};
  for (int g = 0; g < a.groups(); ++g) w.push_back(a.group_index(g));
  record(s, "HIERARCH", w, true);
  for (int g = 0; g < a.groups(); ++g) {
    const int first = g * a.group, last = std::min(a.K, first + a.group);
    w = {double(a.group_index(g)), 4, double(g + 1), 2, double(a.group_index(g)), 1, double(last - first)};
    for (int b = first; b < last; ++b) w.push_back(a.block_index(b));
    record(s, "HIERARCH", w, true);
  }
  for (int b = 0; b < a.K; ++b)
    record(s, "HIERARCH", {double(a.block_index(b)), 2, double(b + 1), 1, double(a.block_index(b)),
                           double(a.group_index(b / a.group)), 0}, true);
  for (int g = 0; g < a.groups(); ++g) {
    w = {double(a.group_index(g))};
    for (double v : moved_by(a.group_at(g))) w.push_back(v);
    record(s, "HSUPTRAN", w, true);
  }
  for (int b = 0; b < a.K; ++b) {
    w = {double(a.block_index(b))};
    for (double v : moved_by(a.offset(b))) w.push_back(v);
    record(s, "HSUPTRAN", w, true);
  }
  return s + kEnd;
}

/// Block B's model records: its nodes, its tetrahedra, its RSUPTRAN and its description of three components.
std::string block_model(const Assembly& a, int b, const std::vector<std::array<int, 4>>& tetrahedra) {
  std::string s;
  record(s, "IDENT", {1, 2, 0, 0});
  for (int n = 1; n <= 8; ++n) record(s, "GNODE", {double(100 + n), double(n), 3, 123});
  for (int n = 1; n <= 8; ++n) {
    const V3 x = block_node(n);
    record(s, "GCOORD", {double(n), x[0], x[1], x[2]});
  }
  for (std::size_t e = 0; e < tetrahedra.size(); ++e) {
    const auto& t = tetrahedra[e];
    record(s, "GELMNT1", {double(1001 + e), double(e + 1), 33, 0, double(t[0]), double(t[1]), double(t[2]), double(t[3])});
  }
  std::vector<double> w{1};
  for (double v : moved_by(a.block_at(b))) w.push_back(v);
  record(s, "RSUPTRAN", w, true);
  record(s, "RDNODRES", {1, 3, 1, 2, 3}, true);
  return s;
}

std::string block_file(const Assembly& a, int b, const std::vector<std::array<int, 4>>& tetrahedra) {
  std::string s = block_model(a, b, tetrahedra);
  record(s, "RDRESREF", {1, 1, 1, 0, 0}, true);
  record(s, "RVNODDIS", {-4, 2, 1, 8});
  const V3 t = a.block_at(b);
  for (int n = 1; n <= 8; ++n) {
    const V3 x = block_node(n);
    const V3 u = field({t[0] + x[0], t[1] + x[1], t[2] + x[2]});
    record(s, "RVNODDIS", {1, double(n), 1, 0, u[0], u[1], u[2]}, true);
  }
  return s + kEnd;
}

/// The sub-model: one coupling node inside each block, 0.3 from the block's faces where the block lies on
/// the outside of the lattice (alternately towards either side along an axis the lattice is one block thick),
/// so that the box of the coupling nodes takes in the whole lattice, elsewhere at random. Returns the points as
/// keldar reads them.
std::vector<V3> sub_model(const Assembly& a) {
  std::mt19937 random(4711);
  std::uniform_real_distribution<double> u(1.5, 8.5);
  const int n = a.side();
  const std::array<int, 3> last{std::min(a.K, n) - 1, (std::min(a.K, n * n) - 1) / n, (a.K - 1) / (n * n)};
  std::vector<V3> points;
  for (int b = 0; b < a.K; ++b) {
    const std::array<int, 3> at{b % n, b / n % n, b / (n * n)};
    const V3 t = a.block_at(b);
    V3 p;
    for (std::size_t c = 0; c < 3; ++c) {
      const bool low = at[c] == 0 && (last[c] > 0 || (b + int(c)) % 2 == 0);
      const bool high = at[c] == last[c] && !low;
      p[c] = t[c] + (low ? 0.3 : high ? 9.7 : u(random));
    }
    points.push_back(p);
  }
  std::string s;
  record(s, "IDENT", {1, 1, 0, 0});
  for (int n = 1; n <= a.K; ++n) record(s, "GNODE", {double(500 + n), double(n), 3, 123});
  for (int n = 1; n <= a.K; ++n) {
    const V3& p = points[std::size_t(n - 1)];
    record(s, "GCOORD", {double(n), p[0], p[1], p[2]});
  }
  for (int n = 1; n <= a.K; ++n) record(s, "BNBCD", {double(n), 3, 2, 2, 2});
  write("T1.FEM", s + kEnd);
  for (V3& p : points)
    for (double& c : p) c = as_read(c);
  return points;
}

/// The global files of assembly A in the working folder: TOP.VIF and block b's file B<b + 1>.VIF as BLOCK(A, b,
/// tetrahedra) writes it. vif2vin's arguments for them.
template <class Block>
std::vector<std::string> write_global(const Assembly& a, Block&& block) {
  const std::vector<std::array<int, 4>> tetrahedra = block_tetrahedra();
  std::vector<std::string> args{"TOP.VIF", "R1.VIN", "1"};
  write("TOP.VIF", top_file(a));
  for (int b = 0; b < a.K; ++b) {
    std::string name = "B";
    name += std::to_string(b + 1);
    name += ".VIF";
    write(name, block(a, b, tetrahedra));
    args.push_back(name);
    args.push_back(std::to_string(a.block_index(b)));
  }
  return args;
}

/// The program NAME to run: BUILT, this build's, or NAME in the folder KELDAR_BENCH_BIN names.
std::string program(const char* name, const char* built) {
  const char* bin = std::getenv("KELDAR_BENCH_BIN");
  return bin ? std::string(bin) + "/" + name : built;
}

/// What running a program took: wall-clock and processor (user and system) seconds; negative when it failed.
struct Took {
  double wall = -1, cpu = 0;
};

/// Runs PROGRAM with ARGS in the working folder, its output to /dev/null.
Took run(const std::string& program, const std::vector<std::string>& args) {
  const auto t0 = Clock::now();
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) std::_Exit(127);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    std::_Exit(127);
  }
  int status = 0;
  rusage r{};
  const bool ok = pid > 0 && wait4(pid, &status, 0, &r) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); };
  Took t;
  if (ok) t.wall = std::chrono::duration<double>(Clock::now() - t0).count(), t.cpu = seconds(r.ru_utime) + seconds(r.ru_stime);
  return t;
}

/// The BNDISPL records of the new T1.FEM: their number and the largest difference from the field at their
/// coupling node; -1 for a record of another node or case.
std::pair<long, double> check_output(const std::vector<V3>& points) {
  long records = 0;
  double worst = 0;
  bench::for_each_bndispl("T1.FEM", [&](const std::vector<double>& w) {
    ++records;
    const int n = w.size() >= 9 ? int(w[4]) : 0;
    if (int(w.size()) < 9 || w[0] != 1 || n < 1 || n > int(points.size())) {
      worst = 1e30;
      return;
    }
    const V3 want = field(points[std::size_t(n - 1)]);
    for (std::size_t k = 0; k < 3; ++k) worst = std::max(worst, std::fabs(w[6 + k] - want[k]));
  });
  return {records, worst};
}

struct Times {
  Took vif2vin, keldar;
};

/// Growth exponent of a time from T0 at K0 to T1 at K1.
double growth(double t0, double t1, int k0, int k1) { return std::log(t1 / t0) / std::log(double(k1) / k0); }

/// One configuration in a folder of its own, removed afterwards unless KEEP; false when a program failed or
/// the output is wrong.
bool one(const Assembly& a, bool keep, Times& t, const Times& first, int k_first) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("keldar-assembly-" + std::to_string(getpid()) + "-" + std::to_string(a.K));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  const auto t0 = Clock::now();
  const std::vector<std::string> args = write_global(a, block_file);
  const std::vector<V3> points = sub_model(a);
  write("KELDAR.INP", "KDTASKSW 1 1\nKDSUBNAM 1 T1\nKDGLONAM 1 R1\nKDCOOTOL 1 0.01\nKDMATELN 1 1\n");
  {
    std::ofstream list("VIF2VIN.ARGS");
    for (const std::string& w : args) list << w << "\n";
  }
  const double generate = std::chrono::duration<double>(Clock::now() - t0).count();
  const std::string keldar = program("keldar", KELDAR_EXE), vif2vin = program("vif2vin", VIF2VIN_EXE);
  t.vif2vin = run(vif2vin, args);
  if (t.vif2vin.wall >= 0) t.keldar = run(keldar, {});
  const auto [records, worst] = t.keldar.wall < 0 ? std::pair<long, double>{0, 0} : check_output(points);
  std::printf("%6d blocks in %3d groups of %3d | generate %.2f | vif2vin %.2f (processor %.2f) | keldar %.2f (processor %.2f)",
              a.K, a.groups(), a.group, generate, t.vif2vin.wall, t.vif2vin.cpu, t.keldar.wall, t.keldar.cpu);
  if (k_first > 0 && k_first != a.K && first.keldar.wall > 0 && t.keldar.wall > 0)
    std::printf(" | processor time from K = %d: vif2vin K^%.2f, keldar K^%.2f", k_first,
                growth(first.vif2vin.cpu, t.vif2vin.cpu, k_first, a.K), growth(first.keldar.cpu, t.keldar.cpu, k_first, a.K));
  const bool right = t.keldar.wall >= 0 && records == a.K && worst < 1e-6;
  std::printf(" | %ld BNDISPL, largest difference from the field %.1e%s\n", records, worst,
              t.vif2vin.wall < 0   ? " | VIF2VIN FAILED"
              : t.keldar.wall < 0 ? " | KELDAR FAILED"
              : right             ? ""
                                  : " | WRONG OUTPUT");
  std::filesystem::current_path("/");
  if (right && !keep) std::filesystem::remove_all(dir);
  else std::printf("  the files are kept in %s\n", dir.c_str());
  return right;
}

/// The pair: an assembly of K children (2: blocks 0 and 1), all in one level-2 superelement, with many result cases,
/// its coupling nodes numbered in one of three orders.
struct Pair {
  int R = 3000, C = 500, M = 300, K = 2;
  /// The coupling nodes: 200, or 4 a block.
  int nodes() const { return std::max(200, 4 * K); }
  /// The factor by which basic case c (1 .. R) scales the field.
  static double scale(int c) { return 1.0 + 0.25 * (c % 7); }
  /// Combination j's basic cases (1 .. R) and factors: the cyclic run of M cases from the j-th C-th of them on,
  /// every q-th case, listed backwards for odd j, with the factors 1/M, 2/M and -1/2M in turn.
  std::vector<std::pair<int, double>> terms(int j) const {
    std::vector<std::pair<int, double>> t;
    const int q = 7, start = int(std::int64_t(j - 1) * R / C);
    for (int k = 0; k < M; ++k) {
      const double f = k % 3 == 0 ? 1.0 / M : k % 3 == 1 ? 2.0 / M : -0.5 / M;
      t.push_back({(start + q * k) % R + 1, double(float(f))});
    }
    if (j % 2 == 1) std::reverse(t.begin(), t.end());
    return t;
  }
  /// The factor by which load case L (a basic case, or R + j for combination j) scales the field.
  double load_case_scale(int l) const {
    if (l <= R) return scale(l);
    double sum = 0;
    for (const auto& [c, f] : terms(l - R)) sum += f * scale(c);
    return sum;
  }
};

/// Block B's file for the pair: as block_file, with P.R basic cases whose displacements are the field scaled by their
/// factor, written node after node, and P.C combinations.
std::string pair_block_file(const Assembly& a, const Pair& P, int b, const std::vector<std::array<int, 4>>& tetrahedra) {
  std::string s = block_model(a, b, tetrahedra);
  std::vector<double> w;
  for (int c = 1; c <= P.R + P.C; ++c) record(s, "RDRESREF", {double(c), 1, double(c), c > P.R ? 100.0 : 0.0, 0}, true);
  for (int j = 1; j <= P.C; ++j) {
    w = {double(P.R + j), 0, double(P.M)};
    for (const auto& [c, f] : P.terms(j)) w.insert(w.end(), {double(c), f, 0});
    record(s, "RDRESCMB", w, true);
  }
  record(s, "RVNODDIS", {-4, 2, double(P.R), 8});
  const V3 t = a.block_at(b);
  for (int n = 1; n <= 8; ++n) {
    const V3 x = block_node(n);
    const V3 u = field({t[0] + x[0], t[1] + x[1], t[2] + x[2]});
    for (int c = 1; c <= P.R; ++c) {
      const double f = Pair::scale(c);
      record(s, "RVNODDIS", {double(c), double(n), 1, 0, f * u[0], f * u[1], f * u[2]}, true);
    }
  }
  return s + kEnd;
}

/// The pair's sub-model: P.nodes() coupling nodes at random points inside the blocks, as many in each, numbered
/// alternately ("alternate": node n in block (n - 1) mod K) or block by block ("grouped"), or all in block 0 ("one").
/// Returns the points as keldar reads them.
std::vector<V3> pair_sub_model(const Assembly& a, const Pair& P, const std::string& order) {
  std::mt19937 random(4711);
  std::uniform_real_distribution<double> u(1.5, 8.5);
  std::vector<V3> points;
  const int count = P.nodes();
  for (int n = 1; n <= count; ++n) {
    const int b = order == "one" ? 0 : order == "alternate" ? (n - 1) % P.K : (n - 1) * P.K / count;
    const V3 t = a.block_at(b);
    points.push_back({t[0] + u(random), t[1] + u(random), t[2] + u(random)});
  }
  std::string s;
  record(s, "IDENT", {1, 1, 0, 0});
  for (int n = 1; n <= count; ++n) record(s, "GNODE", {double(500 + n), double(n), 3, 123});
  for (int n = 1; n <= count; ++n) {
    const V3& p = points[std::size_t(n - 1)];
    record(s, "GCOORD", {double(n), p[0], p[1], p[2]});
  }
  for (int n = 1; n <= count; ++n) record(s, "BNBCD", {double(n), 3, 2, 2, 2});
  write("T1.FEM", s + kEnd);
  for (V3& p : points)
    for (double& c : p) c = as_read(c);
  return points;
}

/// How many times the pair runs each program, taking the least of their seconds: 2, or 1 (-1, the tests' small run).
int runs_of_each = 2;

/// The least processor seconds of runs_of_each runs of PROGRAM with ARGS; negative when one failed.
double least_of_runs(const std::string& program, const std::vector<std::string>& args) {
  double least = -1;
  for (int k = 0; k < runs_of_each; ++k) {
    const Took t = run(program, args);
    if (t.wall < 0) return -1.0;
    least = k == 0 ? t.cpu : std::min(least, t.cpu);
  }
  return least;
}

/// The pair's global files written into folder GLOBAL and converted into R1.VIN there: vif2vin's seconds (the least of
/// its runs), negative when it failed.
double pair_global(const Pair& P, const std::filesystem::path& global) {
  std::filesystem::create_directories(global);
  std::filesystem::current_path(global);
  const std::vector<std::string> args = write_global(
      Assembly{P.K, P.K}, [&](const Assembly& A, int b, const std::vector<std::array<int, 4>>& t) { return pair_block_file(A, P, b, t); });
  return least_of_runs(program("vif2vin", VIF2VIN_EXE), args);
}

/// The pair in ORDER in a folder of its own beside GLOBAL (whose R1.VIN vif2vin converted in CONVERTED seconds):
/// keldar's processor seconds beside the floor (CONVERTED plus vif2vin converting the new T1.FEM), each the least of
/// its runs, every BNDISPL checked against the field scaled by its load case (within 1e-6). Keldar's seconds and the
/// floor; negative seconds when a run failed or a value is wrong.
Times pair_run(const Pair& P, const std::string& order, bool keep, const std::filesystem::path& global, double converted) {
  const Assembly a{P.K, P.K};
  std::filesystem::path dir = global;
  dir += "-" + order;
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  std::filesystem::copy_file(global / "R1.VIN", "R1.VIN", std::filesystem::copy_options::overwrite_existing);
  const std::vector<V3> points = pair_sub_model(a, P, order);
  // The pre-selection off: the coupling nodes lie inside the blocks, away from their nodes.
  write("KELDAR.INP", "KDTASKSW 1 1\nKDSUBNAM 1 T1\nKDGLONAM 1 R1\nKDCOOTOL 1 0.01\nKDMATELN 1 1\nKDSKBNBX 1 1\n");
  const std::string keldar = program("keldar", KELDAR_EXE), vif2vin = program("vif2vin", VIF2VIN_EXE);
  const std::string original = "T1.ORIG";
  std::filesystem::copy_file("T1.FEM", original, std::filesystem::copy_options::overwrite_existing);
  double seconds = -1;
  for (int k = 0; k < runs_of_each; ++k) {
    std::filesystem::copy_file(original, "T1.FEM", std::filesystem::copy_options::overwrite_existing);
    const Took t = run(keldar, {});
    if (t.wall < 0) {
      seconds = -1;
      break;
    }
    seconds = k == 0 ? t.cpu : std::min(seconds, t.cpu);
  }
  long records = 0;
  double worst = 0;
  std::vector<double> scales(static_cast<std::size_t>(P.R + P.C + 1));
  for (int l = 1; l <= P.R + P.C; ++l) scales[static_cast<std::size_t>(l)] = P.load_case_scale(l);
  if (seconds >= 0) {
    bench::for_each_bndispl("T1.FEM", [&](const std::vector<double>& w) {
      ++records;
      const int n = w.size() >= 9 ? int(w[4]) : 0, l = w.size() >= 9 ? int(w[0]) : 0;
      if (int(w.size()) < 9 || l < 1 || l > P.R + P.C || n < 1 || n > int(points.size())) {
        worst = 1e30;
        return;
      }
      const V3 want = field(points[std::size_t(n - 1)]);
      const double f = scales[static_cast<std::size_t>(l)];
      for (std::size_t k = 0; k < 3; ++k) worst = std::max(worst, std::fabs(w[6 + k] - f * want[k]));
    });
  }
  const double written = seconds >= 0 ? least_of_runs(vif2vin, {"T1.FEM", "T1.VIN", "1"}) : -1;
  const double floor = converted + written;
  const bool right = seconds >= 0 && written >= 0 && records == long(P.nodes()) * (P.R + P.C) && worst < 1e-6;
  std::printf("%d blocks, %d nodes %-9s | %d cases + %d combinations of %d, node after node | keldar %.2f | floor %.2f "
              "(vif2vin %.2f + %.2f), %.2fx | %ld BNDISPL, largest difference from the field %.1e%s\n",
              P.K, P.nodes(), order.c_str(), P.R, P.C, P.M, seconds, floor, converted, written, floor > 0 ? seconds / floor : 0.0, records,
              worst, right ? "" : " | WRONG OUTPUT");
  std::fflush(stdout);
  std::filesystem::current_path("/");
  if (right && !keep) std::filesystem::remove_all(dir);
  else std::printf("  the files are kept in %s\n", dir.c_str());
  Times t;
  t.keldar.cpu = right ? seconds : -1.0;
  t.vif2vin.cpu = floor;
  return t;
}

/// The pair in every order, and the ratios its targets judge: alternately over block by block (at most 1.25x) and
/// alternately over its floor (at most 2x) (Times: keldar's seconds, vif2vin's the floor; a ratio past its most ends
/// ABOVE). False when a run failed or a value is wrong.
bool pair_set(const Pair& P, bool keep) {
  std::printf("seconds of processor time (user and system), each the least of two runs\n");
  Times alternate, grouped;
  const std::filesystem::path global =
      std::filesystem::temp_directory_path() / ("keldar-assembly-" + std::to_string(getpid()) + "-pair");
  const double converted = pair_global(P, global);
  bool ok = converted >= 0;
  if (!ok) std::printf("pair of %d blocks | VIF2VIN FAILED\n  the files are kept in %s\n", P.K, global.c_str());
  for (const char* order : {"alternate", "grouped", "one"}) {
    if (!ok) break;
    const Times t = pair_run(P, order, keep, global, converted);
    ok = ok && t.keldar.cpu >= 0;
    if (std::string(order) == "alternate") alternate = t;
    if (std::string(order) == "grouped") grouped = t;
  }
  std::filesystem::current_path("/");
  if (!ok) return false;
  if (!keep) std::filesystem::remove_all(global);
  else std::printf("  the global files are kept in %s\n", global.c_str());
  const double over_grouped = alternate.keldar.cpu / grouped.keldar.cpu, over_floor = alternate.keldar.cpu / alternate.vif2vin.cpu;
  std::printf("    alternately over block by block %.2fx (target: at most 1.25x)%s, over its floor %.2fx (target: at most 2x)%s\n",
              over_grouped, over_grouped <= 1.25 ? "" : " ABOVE", over_floor, over_floor <= 2 ? "" : " ABOVE");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int group = 496, a = 1;
  bool keep = false;
  for (; a < argc && argv[a][0] == '-'; ++a) {
    if (std::string(argv[a]) == "-k") keep = true;
    else if (std::string(argv[a]) == "-1") runs_of_each = 1;
    else if (std::string(argv[a]) == "-g" && a + 1 < argc) group = std::atoi(argv[++a]);
    else group = 0;
  }
  if (a < argc && std::string(argv[a]) == "pair") {
    Pair P;
    int* sizes[] = {&P.R, &P.C, &P.M, &P.K};
    for (int k = 0; k < 4 && ++a < argc; ++k) *sizes[k] = std::atoi(argv[a]);
    if (P.R < 1 || P.C < 0 || P.M < 1 || P.M > std::min(P.R, 1000) || P.K < 2)
      return std::fprintf(stderr, "assembly_bench [-k] [-1] pair [R [C [M [K]]]]   (M at most R and 1000, K at least 2)\n"), 2;
    return pair_set(P, keep) ? 0 : 1;
  }
  std::vector<int> ks;
  for (; a < argc; ++a) ks.push_back(std::atoi(argv[a]));
  const bool standard = ks.empty();
  if (ks.empty()) ks = {496, 992, 1984, 3968};
  bool usable = group >= 1;
  for (int k : ks) usable = usable && k >= 2;
  if (!usable) return std::fprintf(stderr, "assembly_bench [-k] [-g GROUP] [K ...]   (K at least 2)\n"), 2;
  std::printf("seconds; vif2vin and keldar each a process of its own\n");
  bool ok = true;
  Times first;
  int k_first = 0;
  for (int k : ks) {
    Times t;
    ok = one(Assembly{k, group}, keep, t, first, k_first) && ok;
    if (k_first == 0) first = t, k_first = k;
  }
  if (standard) ok = pair_set(Pair{}, keep) && ok;
  return ok ? 0 : 1;
}

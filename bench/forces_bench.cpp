// bench/forces_bench.cpp: a FORCES run timed on generated analysed sub-models, beside vif2vin's conversion of
// the same file. A model is a cube of N x N x N 8-node hexahedra (LHEX, size 10, far from the origin) with
// nodes of three DOFs, every surface node a coupling node (BNBCD of fix codes 2) with a BNDISPL in each load
// case, and element nodal forces (RVELNFOR) of every element in each case; or a plate of N x N x 1 of them,
// every node a coupling node; K instances of the type put the cube K times under a top superelement, instance
// k with its own result cases (load cases (k - 1) x CASES + 1 to k x CASES).
//
//   forces_bench                         the standard set: 10^5 and 10^6 hexahedra with 3 load cases in 2
//                                        instances, then the cubes, the plates, the instances and the load
//                                        cases below, with the ratios the set is judged by
//   forces_bench cube N [CASES [K [ORDER]]]
//                                        one cube (CASES 1, K 1 unless given), its element forces written
//                                        case after case (ORDER case) or element after element (element)
//   forces_bench plate N [CASES]         one plate (CASES 4 unless given)
//   forces_bench targets                 the configurations the run is judged by, and their ratios
//
// Each configuration writes S1.VIF in a folder of its own, converts it with vif2vin (timed), runs keldar on
// it (timed) and converts the new T1.FEM with vif2vin (timed); all are child processes, their CPU seconds
// (user and system) read when they end. The floor is both conversions: reading, parsing and writing files of
// the sizes the run reads and writes. The line says the model's size, the times and the run's ratio to its
// floor, and checks the new T1.FEM: each coupling node's load in
// each case must be the sum of its elements' forces at it (case L, component c of every element node is
// L x c, so the load is L x c x the node's places in elements), every case and node present once, in the
// order of the case and then the node. KELDAR_BENCH_KELDAR in the environment runs another keldar (an older
// build, for figures before a change); KELDAR_BENCH_KEEP keeps each configuration's folder (to profile keldar
// there). Exit code 1 after a wrong output.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_files.hpp"

extern char** environ;

namespace {

constexpr double X0 = 100000.0, Y0 = 50000.0;

/// The formatted interface file being written: records of a name line and continuation lines, four values a
/// line in 1P,4E16.8.
struct Vif {
  std::FILE* f;
  std::vector<double> w;
  void record(const char* name, const std::vector<double>& values) {
    for (std::size_t i = 0; i < values.size() || i == 0; i += 4) {
      std::fprintf(f, "%-8s", i == 0 ? name : "");
      for (std::size_t k = i; k < i + 4; ++k) std::fprintf(f, "%16.8E", k < values.size() ? values[k] : 0.0);
      std::fputc('\n', f);
    }
  }
  /// A counted record: its length (word 1) first.
  void counted(const char* name, std::vector<double> values) {
    values.insert(values.begin(), double(values.size() + 1));
    record(name, values);
  }
};

struct Model {
  int nx, ny, nz;  // hexahedra in each direction
  int cases, instances;
  bool all_nodes;  // every node a coupling node (the plate), else the surface nodes
  bool by_element = false;  // element forces written element after element (all cases of each), else case after case
  int node(int i, int j, int k) const { return 1 + i + (nx + 1) * (j + (ny + 1) * k); }
  bool coupling(int i, int j, int k) const {
    return all_nodes || i == 0 || j == 0 || k == 0 || i == nx || j == ny || k == nz;
  }
  long elements() const { return long(nx) * ny * nz; }
  long coupling_nodes() const {
    const long all = long(nx + 1) * (ny + 1) * (nz + 1);
    return all_nodes ? all : all - long(nx - 1) * (ny - 1) * std::max(nz - 1, 0);
  }
};

/// The model of one instance (INDEX from 1): the nodes, elements and element forces, and for index 1 the
/// coupling nodes' boundary conditions and prescribed displacements of every load case of every instance.
void write_instance(const Model& m, int index, const char* file) {
  Vif v{std::fopen(file, "w"), {}};
  v.record("IDENT", {1, 1, 0, 0});
  for (int k = 0; k <= m.nz; ++k)
    for (int j = 0; j <= m.ny; ++j)
      for (int i = 0; i <= m.nx; ++i) v.record("GNODE", {double(m.node(i, j, k) + 500000), double(m.node(i, j, k)), 3, 123});
  for (int k = 0; k <= m.nz; ++k)
    for (int j = 0; j <= m.ny; ++j)
      for (int i = 0; i <= m.nx; ++i)
        v.record("GCOORD", {double(m.node(i, j, k)), X0 + 10.0 * i, Y0 + 10.0 * j, 10.0 * k});
  const int corner[8][3] = {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
  auto each_element = [&](auto body) {
    int e = 0;
    for (int k = 0; k < m.nz; ++k)
      for (int j = 0; j < m.ny; ++j)
        for (int i = 0; i < m.nx; ++i) {
          std::vector<double> nodes;
          for (const auto& c : corner) nodes.push_back(double(m.node(i + c[0], j + c[1], k + c[2])));
          body(++e, nodes);
        }
  };
  each_element([&](int e, const std::vector<double>& nodes) {
    std::vector<double> w{double(e + 700000), double(e), 21, 0};
    w.insert(w.end(), nodes.begin(), nodes.end());
    v.record("GELMNT1", w);
  });
  if (index == 1) {
    for (int k = 0; k <= m.nz; ++k)
      for (int j = 0; j <= m.ny; ++j)
        for (int i = 0; i <= m.nx; ++i)
          if (m.coupling(i, j, k)) v.record("BNBCD", {double(m.node(i, j, k)), 3, 2, 2, 2});
    for (int lc = 1; lc <= m.cases * m.instances; ++lc)
      for (int k = 0; k <= m.nz; ++k)
        for (int j = 0; j <= m.ny; ++j)
          for (int i = 0; i <= m.nx; ++i)
            if (m.coupling(i, j, k)) v.record("BNDISPL", {double(lc), 1, 0, 0, double(m.node(i, j, k)), 3, 1e-3, 2e-3, 3e-3});
  }
  v.counted("RDELNFOR", {1, 3, 1, 2, 3});
  v.record("RVELNFOR", {-4, 2, double(m.cases), double(m.elements())});
  auto forces = [&](int c, int e) {
    const double L = double((index - 1) * m.cases + c);  // the load case these forces make
    std::vector<double> w{double(c), double(e), 0, 1};
    for (int p = 0; p < 8; ++p)
      for (int q = 1; q <= 3; ++q) w.push_back(L * q);
    v.counted("RVELNFOR", w);
  };
  if (m.by_element) {
    each_element([&](int e, const std::vector<double>&) {
      for (int c = 1; c <= m.cases; ++c) forces(c, e);
    });
  } else {
    for (int c = 1; c <= m.cases; ++c) each_element([&](int e, const std::vector<double>&) { forces(c, e); });
  }
  std::fputs("IEND                0.00            0.00            0.00            0.00\n", v.f);
  std::fclose(v.f);
}

/// The top superelement of K instances: type 2 over instances 2 .. K + 1 of type 1.
void write_top(int k) {
  Vif v{std::fopen("S1TOP.VIF", "w"), {}};
  v.record("IDENT", {2, 2, 0, 0});
  std::vector<double> top{1, 2, 1, 2, 1, 1, double(k)};
  for (int r = 2; r <= k + 1; ++r) top.push_back(r);
  v.counted("HIERARCH", top);
  for (int r = 2; r <= k + 1; ++r) v.counted("HIERARCH", {double(r), 1, double(r - 1), 1, double(r), 1, 0});
  for (int r = 2; r <= k + 1; ++r)
    v.counted("HSUPTRAN", {double(r), 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  std::fputs("IEND                0.00            0.00            0.00            0.00\n", v.f);
  std::fclose(v.f);
}

/// Runs ARGS as a child process with its output to /dev/null; its CPU seconds (user and system) and its exit code.
std::pair<double, int> run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) return {0, 127};
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  rusage r{};
  wait4(pid, &status, 0, &r);
  auto s = [](const timeval& t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); };
  return {s(r.ru_utime) + s(r.ru_stime), WIFEXITED(status) ? WEXITSTATUS(status) : 128};
}

/// Checks T1.FEM against the model: the number of BNLOAD records checked, or -1 after a wrong one.
long check(const Model& m) {
  std::map<int, int> places;  // coupling node: its places in elements
  for (int k = 0; k < m.nz; ++k)
    for (int j = 0; j < m.ny; ++j)
      for (int i = 0; i < m.nx; ++i)
        for (int c = 0; c < 8; ++c) {
          const int a = i + (c == 0 || c == 3 || c == 4 || c == 7), b = j + (c < 2 || c == 4 || c == 5), d = k + (c >= 4);
          if (m.coupling(a, b, d)) ++places[m.node(a, b, d)];
        }
  long records = 0;
  bool right = true;
  long last = 0;  // load case x 2^32 + node of the last record: they come in that order
  bench::for_each_record("T1.FEM", "BNLOAD", [&](const std::vector<double>& w) {
    ++records;
    const long lc = std::lround(w.size() > 0 ? w[0] : 0), node = std::lround(w.size() > 4 ? w[4] : 0);
    const long key = (lc << 32) + node;
    right = right && w.size() >= 9 && key > last && places.count(int(node)) && lc >= 1 && lc <= m.cases * m.instances;
    last = key;
    if (!right) return;
    const long c = (lc - 1) % m.cases + 1;
    const double L = double((lc - 1) / m.cases * m.cases + c);
    for (int q = 1; q <= 3; ++q) right = right && w[5 + q] == L * q * places[int(node)];
  });
  const long want = long(places.size()) * m.cases * m.instances;
  return right && records == want ? records : -1;
}

std::string program(const char* env, const char* built) {
  const char* p = std::getenv(env);
  return p && *p ? p : built;
}

/// The figures of one configuration: keldar's CPU seconds and its floor's (both conversions); RIGHT false
/// after a wrong output.
struct Figures {
  double forces = 0, floor = 0;
  bool right = false;
};

/// One configuration in a folder of its own: the line of figures.
Figures one(const std::string& what, const Model& m) {
  namespace fs = std::filesystem;
  static int configuration = 0;
  const fs::path dir = fs::temp_directory_path() /
                       ("keldar-forces-bench-" + std::to_string(getpid()) + "-" + std::to_string(++configuration));
  fs::create_directories(dir);
  fs::current_path(dir);
  const auto t0 = std::chrono::steady_clock::now();
  const std::string vif2vin = program("KELDAR_BENCH_VIF2VIN", VIF2VIN_EXE);
  std::vector<std::string> convert{vif2vin};
  if (m.instances == 1) {
    write_instance(m, 1, "S1.VIF");
    convert.insert(convert.end(), {"S1.VIF", "S1.VIN"});
  } else {
    write_top(m.instances);
    convert.insert(convert.end(), {"S1TOP.VIF", "S1.VIN", "1"});
    for (int k = 1; k <= m.instances; ++k) {
      const std::string file = "S1_" + std::to_string(k) + ".VIF";
      // Instances 2 .. K differ only in their element forces: each file is written as the first was.
      write_instance(m, k, file.c_str());
      convert.insert(convert.end(), {file, std::to_string(k + 1)});
    }
  }
  const double generate = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  double bytes = 0;
  for (const auto& e : fs::directory_iterator(dir)) bytes += double(e.file_size());
  const auto [converted, crc] = run(convert);
  std::ofstream("KELDAR.INP") << "KDTASKSW 1 2\nKDSRENAM 1 S1\nKDNEWBCS 2 1 3\n100000.0 50000.0 0.0 111\n";
  const auto w0 = std::chrono::steady_clock::now();
  const auto [forces, krc] = run({program("KELDAR_BENCH_KELDAR", KELDAR_EXE)});
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
  const long loads = crc == 0 && krc == 0 ? check(m) : -1;
  // The new file converted as the analysed one was: what reading and writing its bytes costs.
  const auto [written, wrc] = loads >= 0 ? run({vif2vin, "T1.FEM", "T1.VIN"}) : std::pair<double, int>{0, 0};
  const double floor = converted + written;
  const bool right = loads >= 0 && wrc == 0;
  std::printf("%-10s %8ld hex %7ld coupling nodes %5d cases | VIF %.0f MB (generated in %.1fs) | floor %.2fs "
              "(vif2vin %.2fs + %.2fs) | FORCES %.2fs CPU (%.2fs wall) | %.2fx floor | %ld BNLOAD%s\n",
              what.c_str(), m.elements() * m.instances, m.coupling_nodes(), m.cases * m.instances, bytes / 1048576.0,
              generate, floor, converted, written, forces, wall, floor > 0 ? forces / floor : 0.0, loads,
              right ? "" : " WRONG OUTPUT");
  if (!right)
    std::printf("  vif2vin exit codes %d and %d, keldar exit code %d, folder %s kept\n", crc, wrc, krc, dir.c_str());
  const bool keep = std::getenv("KELDAR_BENCH_KEEP") != nullptr;
  if (keep) std::printf("  folder %s kept\n", dir.c_str());
  std::fflush(stdout);
  fs::current_path("/");
  if (right && !keep) fs::remove_all(dir);
  return {forces, floor, right};
}

/// The line of a ratio the standard set is judged by: how much A's run costs beside B's, and the most it may.
void ratio(const char* what, const Figures& a, const Figures& b, double most) {
  const double r = b.forces > 0 ? a.forces / b.forces : 0.0;
  std::printf("%-44s %.2fx (at most %.1fx)%s\n", what, r, most, r > most ? " ABOVE" : "");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv + 1, argv + argc);
  auto arg = [&](std::size_t i, int fallback) { return a.size() > i ? std::atoi(a[i].c_str()) : fallback; };
  bool right = true;
  auto take = [&](const std::string& what, const Model& m) {
    const Figures f = one(what, m);
    right = right && f.right;
    return f;
  };
  // The configurations the run is judged by, and their ratios.
  auto targets = [&] {
    const Figures plate = take("plate", {128, 128, 1, 4, 1, true});
    // A type of many instances, one result case each: 62720 BNLOAD at 640.
    const Figures i40 = take("instances", {4, 4, 4, 1, 40, false});
    const Figures i320 = take("instances", {4, 4, 4, 1, 320, false});
    take("instances", {4, 4, 4, 1, 640, false});
    // Many load cases of one superelement: its results file 15 and 31 MB, twice and four times the buffer pool.
    const Figures lc160 = take("cases", {8, 8, 8, 160, 1, false});
    const Figures lc320 = take("cases", {8, 8, 8, 320, 1, false});
    ratio("plate 128: FORCES / its floor", plate, {plate.floor, 0, true}, 3);
    ratio("320 instances: FORCES / its floor", i320, {i320.floor, 0, true}, 3);
    ratio("320 instances / 40 instances", i320, i40, 10);
    ratio("load cases 320 / 160", lc320, lc160, 2.5);
  };
  if (!a.empty() && a[0] == "cube") {
    const int n = arg(1, 8);
    Model m{n, n, n, arg(2, 1), arg(3, 1), false};
    m.by_element = a.size() > 4 && a[4] == "element";
    take(m.by_element ? "by element" : "cube", m);
  } else if (!a.empty() && a[0] == "plate") {
    const int n = arg(1, 16);
    take("plate", {n, n, 1, arg(2, 4), 1, true});
  } else if (!a.empty() && a[0] == "targets") {
    targets();
  } else {
    take("1e5", {37, 37, 37, 3, 2, false});
    take("1e6", {79, 79, 79, 3, 2, false});
    for (int n : {16, 24, 32, 48}) take("cube", {n, n, n, 1, 1, false});
    for (int n : {64, 90}) take("plate", {n, n, 1, 4, 1, true});
    for (int k : {10, 160}) take("instances", {4, 4, 4, 3, k, false});
    targets();
  }
  return right ? 0 : 1;
}

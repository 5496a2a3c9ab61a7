// bench/keldar_bench.cpp: a DISPLAS run timed step by step on generated models: a global block of n x n x n
// 8-node hexahedra (size 10, far from the origin, with linear displacement fields) and a sub-model of
// coupling nodes at random points inside it. Each configuration runs in a child process of its own (the
// start-up runs once per process); the parent prints one line per configuration.
//
//   keldar_bench                     the standard set: 10^4, 10^5 and 10^6 hexahedra with 10^3, 10^4 and
//                                    10^5 coupling nodes in every mode, then the whole run with 10 basic
//                                    and 2 combined cases on the largest model
//   keldar_bench N NODES MODE CASES  one configuration: MODE bins, walk or node; CASES basic cases
//
// A configuration whose coupling nodes are not all matched or whose output differs from the generated
// field by more than 1e-6 says so and ends with exit code 1 (the tests run small ones).
// KELDAR_BENCH_IO set in the environment adds the read and write calls of every step.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/app_main.hpp"
#include "elemgeom/elemgeom.hpp"
#include "ifrecords/ifrecords.hpp"
#include "runenv/fields.hpp"
#include "runenv/message.hpp"
#include "setup/run_parameters.hpp"
#include "setup/start_up.hpp"
#include "setup/steps.hpp"
#include "transfer/transfer.hpp"

namespace {

using I4 = std::int32_t;
using Clock = std::chrono::steady_clock;
constexpr double X0 = 100000.0, Y0 = 50000.0;

void put(const char* name, const std::vector<float>& rec) {
  I4 ierr = 0, maxw = static_cast<I4>(rec.size());
  ifrecords::PRES73(name, maxw, rec, maxw, ierr);
  if (ierr < 0) {
    std::fprintf(stderr, "PRES73 %s: %d\n", name, ierr);
    std::exit(1);
  }
}

/// R1.VIN: the block of N^3 hexahedra with CASES basic linear displacement cases and two combinations.
void global_model(int n, int cases) {
  std::string word = "NEW     ";
  ifrecords::OPEN73(1, "", "R1", ".VIN", word);
  const int m = n + 1;
  auto node = [&](int i, int j, int k) { return 1 + i + m * (j + m * k); };
  put("IDENT", {5, 1, 1, 0, 0});
  const int nodes = m * m * m;
  for (int v = 1; v <= nodes; ++v) put("GNODE", {5, float(v), float(v), 6, 123456});
  for (int k = 0; k < m; ++k)
    for (int j = 0; j < m; ++j)
      for (int i = 0; i < m; ++i)
        put("GCOORD", {5, float(node(i, j, k)), float(X0 + 10 * i), float(Y0 + 10 * j), float(10 * k)});
  const int corner[8][3] = {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
  int e = 0;
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        ++e;
        std::vector<float> rec{13, float(e), float(e), 21, 0};
        for (const auto& c : corner) rec.push_back(float(node(i + c[0], j + c[1], k + c[2])));
        put("GELMNT1", rec);
        put("GELREF1", {13, float(e), 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
      }
  put("MISOSEL", {5, 1, 2.1e11f, 0.3f, 7850});
  put("RDNODRES", {9, 1, 6, 1, 2, 3, 4, 5, 6});
  for (int c = 1; c <= cases; ++c) put("RDRESREF", {6, float(c), 1, float(c), 0, 0});
  put("RDRESREF", {6, float(cases + 1), 1, float(cases + 1), 100, 0});
  put("RDRESCMB", {10, float(cases + 1), 0, 2, 1, 1.5f, 0, float(cases), -0.5f, 0});
  put("RDRESREF", {6, float(cases + 2), 1, float(cases + 2), 100, 0});
  put("RDRESCMB", {10, float(cases + 2), 0, 2, 1, 0.5f, 0, float(cases), 2, 0});
  I4 ierr = 0;
  const std::array<I4, 3> dims{cases, nodes, 0};
  ifrecords::PTAB73("RVNODDIS", dims, 2, ierr);
  for (int c = 1; c <= cases; ++c)
    for (int k = 0; k < m; ++k)
      for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) {
          const float d[3] = {float(10 * i), float(10 * j), float(10 * k)};
          put("RVNODDIS", {11, float(c), float(node(i, j, k)), 1, 0, 1e-3f * c + 2e-5f * d[0], -5e-4f + 1e-5f * d[1] * c,
                           2e-4f + 4e-6f * d[2], 0, 0, 0});
        }
  ifrecords::PSEL73(1, ierr);
  ifrecords::CLOS73(0, ierr);
}

/// The generated displacement field of basic case C at top-level point P (rotations 0).
std::array<double, 3> field(int c, const std::array<double, 3>& p) {
  return {1e-3 * c + 2e-5 * (p[0] - X0), -5e-4 + 1e-5 * (p[1] - Y0) * c, 2e-4 + 4e-6 * p[2]};
}

/// The field of case C of CASES basic ones and the two combinations (1.5 L1 - 0.5 Ln, 0.5 L1 + 2 Ln).
std::array<double, 3> case_field(int c, int cases, const std::array<double, 3>& p) {
  if (c <= cases) return field(c, p);
  const double a = c == cases + 1 ? 1.5 : 0.5, b = c == cases + 1 ? -0.5 : 2.0;
  const std::array<double, 3> f1 = field(1, p), fn = field(cases, p);
  return {a * f1[0] + b * fn[0], a * f1[1] + b * fn[1], a * f1[2] + b * fn[2]};
}

/// The largest difference between a BNDISPL value of the new T1.FEM and the field at its node, and the
/// number of records, read from the formatted lines (8-character name, values in 16-column fields).
std::pair<double, long> check_output(const std::vector<std::array<double, 3>>& points, int cases) {
  std::ifstream f("T1.FEM");
  std::string line, name;
  std::vector<double> w;
  double worst = 0;
  long records = 0;
  auto finish = [&] {
    if (name != "BNDISPL" || w.size() < 9) return;
    ++records;
    const int c = int(w[0]), node = int(w[4]);
    if (node < 1 || node > int(points.size())) {
      worst = 1e30;
      return;
    }
    const std::array<double, 3> u = case_field(c, cases, points[static_cast<std::size_t>(node - 1)]);
    for (int k = 0; k < 6 && 6 + k < int(w.size()); ++k)
      worst = std::max(worst, std::fabs(w[static_cast<std::size_t>(6 + k)] - (k < 3 ? u[static_cast<std::size_t>(k)] : 0.0)));
  };
  while (std::getline(f, line)) {
    const std::string head = line.substr(0, std::min<std::size_t>(8, line.size()));
    if (head.find_first_not_of(' ') != std::string::npos) {
      finish();
      name = head.substr(0, head.find(' '));
      w.clear();
    }
    if (name != "BNDISPL") continue;
    for (std::size_t p = 8; p + 16 <= line.size(); p += 16) w.push_back(std::atof(line.substr(p, 16).c_str()));
  }
  finish();
  return {worst, records};
}

/// T1.FEM: COUNT coupling nodes inside the block (on global nodes in node mode); their points.
std::vector<std::array<double, 3>> submodel(int n, int count, bool on_nodes) {
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> u(0.5, 10.0 * n - 0.5);
  std::uniform_int_distribution<int> g(0, n);
  std::ofstream f("T1.FEM");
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
  for (int k = 1; k <= count; ++k) line("GNODE", {double(k), double(k), 6, 123456});
  for (int k = 1; k <= count; ++k) line("GCOORD", {double(k), points[k - 1][0], points[k - 1][1], points[k - 1][2]});
  // The run holds the coordinates as written and read into single precision.
  for (auto& p : points)
    for (double& c : p) {
      char b[32];
      std::snprintf(b, sizeof b, "%16.8E", c);
      c = double(float(std::atof(b)));
    }
  for (int k = 1; k <= count; ++k) {
    line("BNBCD", {double(k), 6, 2, 2});
    line("", {2, 2, 2, 2});
  }
  f << "IEND                0.00            0.00            0.00            0.00\n";
  return points;
}

long peak_kb() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return r.ru_maxrss;
}

/// The baseline of the transfer: reading every global displacement record of every case once, and writing
/// the same BNDISPL records into a results file through the record library (the store the new sub-model
/// file is copied from) and a text file as large as the new sub-model file. Seconds.
double baseline(int n, int cases, int count, double out_bytes) {
  const auto t0 = Clock::now();
  std::string word = "OLD     ";
  ifrecords::OPEN73(1, "", "R1", ".VIN", word);
  I4 ierr = 0;
  ifrecords::PSEL73(1, ierr);
  const int nodes = (n + 1) * (n + 1) * (n + 1);
  std::vector<float> rec(11);
  for (int c = 1; c <= cases; ++c)
    for (int v = 1; v <= nodes; ++v) {
      const std::array<I4, 2> key{c, v};
      I4 nw = 0;
      ifrecords::GRES73("RVNODDIS", nw, key, 2, rec, 11, ierr);
    }
  ifrecords::CLOS73(0, ierr);
  word = "NEW     ";
  ifrecords::OPEN73(2, "", "B1", ".VIN", word);
  const int all = cases + 2;
  const std::array<I4, 3> dims{all, count, 0};
  ifrecords::PTAB73("BNDISPL", dims, 2, ierr);
  std::vector<float> b{13, 0, 1, 0, 0, 0, 6, 1e-3f, 2e-3f, 3e-3f, 0, 0, 0};
  for (int c = 1; c <= all; ++c)
    for (int v = 1; v <= count; ++v) {
      b[1] = float(c), b[5] = float(v);
      I4 nw = 13, maxw = 13;
      ifrecords::PRES73("BNDISPL", nw, b, maxw, ierr);
    }
  ifrecords::PSEL73(1, ierr);
  ifrecords::CLOS73(0, ierr);
  std::remove("B1.VIN");
  std::FILE* f = std::fopen("BASELINE.OUT", "w");
  std::string line(80, ' ');
  line.back() = '\n';
  for (double written = 0; written < out_bytes; written += double(line.size())) std::fputs(line.c_str(), f);
  std::fclose(f);
  std::remove("BASELINE.OUT");
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

/// One configuration, in this process: prints the step times, candidates and location steps per node,
/// peak memory and the size of the new sub-model file.
int one(int n, int count, const std::string& mode, int cases) {
  const std::string dir = std::filesystem::temp_directory_path() / ("keldar-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  // The run's listing goes to /dev/null; the summary line to the standard output as it was.
  std::FILE* out = fdopen(dup(1), "w");
  const int null = open("/dev/null", O_WRONLY);
  if (out == nullptr || null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) std::_Exit(1);
  app::MainData& m = app::main_data();
  setup::KDINIT(m.IDSUNIT, m.IDIR, m.IGLOB, m.ISUB, m.IFEM, m.IINP, m.IERR);
  std::vector<std::pair<std::string, double>> steps;
  std::vector<std::array<double, 3>> points;
  double total = 0;
  auto io = [] {
    std::ifstream f("/proc/self/io");
    std::string k;
    long v = 0, r = 0, w = 0;
    while (f >> k >> v) {
      if (k == "syscr:") r = v;
      if (k == "syscw:") w = v;
    }
    return std::pair{r, w};
  };
  auto timed = [&](const char* name, auto&& f) {
    const auto t0 = Clock::now();
    const auto io0 = io();
    f();
    const auto io1 = io();
    if (std::getenv("KELDAR_BENCH_IO")) std::fprintf(out, "  %s reads %ld writes %ld\n", name, io1.first - io0.first, io1.second - io0.second);
    const double t = std::chrono::duration<double>(Clock::now() - t0).count();
    steps.push_back({name, t});
    if (std::string(name) != "generate") total += t;
  };
  timed("generate", [&] {
    global_model(n, cases);
    points = submodel(n, count, mode == "node");
  });
  std::ofstream("KELDAR.INP") << "KDTASKSW 1 1\nKDCOOTOL 1 0.01\n"
                              << (mode == "node" ? "KDMATELN 1 2\n" : "KDMATELN 1 1\n")
                              << (mode == "walk" ? "KDBINSRC 1 FALSE\n" : "");
  setup::KDGUIF(m.COORD_TOL, m.FILE_PREFIX, m.FILE_NAME, m.FILE_EXT, m.IINP, m.IERR, m.TASK, m.PRUNIT);
  I4 ncoup = 0, s = 0, nmatch = 0, nnomat = 0, nres = 0, ncomb = 0;
  timed("KDINP", [&] { setup::KDINP(m.ISUB, m.IFEM, m.FILE_PREFIX, m.FILE_NAME, m.FILE_EXT, ncoup, s); });
  timed("KDCSET", [&] { setup::KDCSET(m.IGLOB, m.FILE_PREFIX[1], m.FILE_NAME[1], m.FILE_EXT[1], s); });
  timed("KDBNBX", [&] { transfer::KDBNBX(m.COORD_TOL, s); });
  if (mode == "bins") timed("KDINI_BINSRCH", [&] { transfer::KDINI_BINSRCH(m.COORD_TOL, s); });
  timed("KDMTCH", [&] { transfer::KDMTCH(m.COORD_TOL, nmatch, nnomat, s); });
  timed("KDFTCH", [&] { transfer::KDFTCH(m.IGLOB, m.ISUB, ncoup, nres, ncomb, s); });
  timed("KDOUT", [&] { transfer::KDOUT(m.ISUB, m.IFEM, m.FILE_PREFIX[0], m.FILE_NAME[0], m.FILE_EXT[0], s); });
  const double out_bytes = std::filesystem::exists("T1.FEM") ? double(std::filesystem::file_size("T1.FEM")) : 0.0;
  const transfer::SearchCounts& c = transfer::search_counts();
  std::fprintf(out, "%8d hex %6d nodes %-4s matched %6d cases %d+%d |", n * n * n, count, mode.c_str(), nmatch, nres - ncomb,
              ncomb);
  for (const auto& [name, t] : steps) std::fprintf(out, " %s %.2f", name.c_str(), t);
  std::fprintf(out, " | run %.2fs", total);
  if (c.nodes > 0)
    std::fprintf(out, " | cand/node %.2f newton/node %.2f", double(c.candidates) / double(c.nodes),
                double(elemgeom::location_steps()) / double(c.nodes));
  const auto [worst, records] = check_output(points, cases);
  std::fprintf(out, " | peak %.0f MB | T1.FEM %.1f MB, %ld BNDISPL, largest difference from the field %.1e",
               double(peak_kb()) / 1024.0, out_bytes / 1048576.0, records, worst);
  if (cases > 1) {
    double transfer = 0;
    for (const auto& [name, t] : steps)
      if (name == "KDFTCH" || name == "KDOUT") transfer += t;
    const double alone = baseline(n, cases, count, out_bytes);
    std::fprintf(out,
                 " | reading every displacement and writing the records and file alone %.2fs: transfer and output"
                 " %.2fx (target 3x), run %.2fx",
                 alone, transfer / alone, total / alone);
  }
  // Every coupling node matched and every case written with the field's values, or the run failed.
  const bool right = nmatch == count && records == long(count) * (cases + 2) && worst < 1e-6;
  std::fprintf(out, right ? "\n" : " | WRONG OUTPUT\n");
  std::fflush(out);
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  std::_Exit(right ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5) return one(std::atoi(argv[1]), std::atoi(argv[2]), argv[3], std::atoi(argv[4]));
  struct Config { int n, nodes; const char* mode; int cases; };
  std::vector<Config> configs;
  for (const auto& [n, nodes] : {std::pair{22, 1000}, std::pair{47, 10000}, std::pair{100, 100000}})
    for (const char* mode : {"bins", "walk", "node"}) configs.push_back({n, nodes, mode, 1});
  configs.push_back({100, 100000, "bins", 10});
  std::printf("times in seconds; each configuration in a process of its own\n");
  for (const Config& c : configs) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
      one(c.n, c.nodes, c.mode, c.cases);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      std::printf("configuration %d %d %s failed\n", c.n, c.nodes, c.mode);
  }
  return 0;
}

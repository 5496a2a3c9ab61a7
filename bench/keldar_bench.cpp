// bench/keldar_bench.cpp: a DISPLAS run timed step by step on generated models: a global block of n x n x n
// 8-node hexahedra (size 10, far from the origin, with linear displacement fields) and a sub-model of
// coupling nodes at random points inside it. Each configuration runs in a child process of its own (the
// start-up runs once per process); the parent prints one line per configuration.
//
//   keldar_bench [all]               the standard set: 10^4, 10^5 and 10^6 hexahedra with 10^3, 10^4
//                                    and 10^5 coupling nodes in every mode, then the whole run with 10
//                                    basic and 2 combined cases on the largest model, then one case
//                                    numbered 99999; then the sub-model runs of 1e4 and 1e5
//   keldar_bench N NODES MODE CASES [FIRST]
//                                    one configuration: MODE bins, walk or node; CASES basic cases, the
//                                    first numbered FIRST (1), the cases below it left out
//   keldar_bench sub SIZE [NUMBERING [LAYOUT [COMBINATIONS]]]
//                                    the real sub-model runs (below) of one size: small (6^3 global
//                                    hexahedra), 8e3 (20^3 under 26^3), 1e4, 1e5 or 1e6; NUMBERING ascending
//                                    or random, LAYOUT packed or block (without them: every combination);
//                                    COMBINATIONS 1 or 2 (2) beside the 2 basic cases
//   keldar_bench cases [R]           the keldar program on 10^3 hexahedra with R (320), 2R and 4R basic
//                                    result cases and their mean, the displacements written case after case,
//                                    node after node and in a shuffled node order; how each grows from R to
//                                    2R to 4R, and each order at 4R beside case after case
//   keldar_bench cases R ORDER [TIMES [N [NODES [K]]]]
//                                    one of them (ORDER case, node or shuffled), its seconds appended to
//                                    the file TIMES (- none), on N^3 hexahedra with NODES coupling nodes;
//                                    with K combinations of 1000 cases in place of the mean
//   keldar_bench combinations [K ...]
//                                    K (1, 100 and 2800; 1 and 100 of 5120) combinations of 1000 of 2560 and
//                                    5120 basic cases, case after case and node after node, each beside its
//                                    floor, with keldar's peak memory
//   keldar_bench vif2vin R ORDER [TIMES [N]]
//                                    vif2vin converting that model's global file (on N^3 hexahedra), written
//                                    as a formatted interface file in ORDER; the cases set ends with R, 2R and
//                                    4R cases case after case and node after node
//   keldar_bench vif2vin             vif2vin on 216 nodes x 40,000 cases, 1,331 x 9,000 and 1,331 x 5,120, case
//                                    after case and node after node, and 216 x 80,000 node after node
//
// A sub-model run: a distorted global block of n^3 hexahedra with linear fields (2 basic cases, 2
// combinations) and a finer sub-model block of about 2.2 n^3 hexahedra inside it whose surface nodes are
// the coupling nodes. Random numbering permutes the external node and element numbers of both models.
// The line shows each DISPLAS step's time, the peak memory, the largest scratch disk use (files the run
// holds open or created, sampled) and the floor measured in the same process: reading the global results
// file's bytes once plus formatting and writing as many bytes of interface-file lines as the new sub-model
// file holds.
//
// A configuration whose coupling nodes are not all matched or whose output differs from the generated
// field by more than 1e-6 says so and ends with exit code 1 (the tests run small ones).
// KELDAR_BENCH_IO set in the environment adds the read and write calls, CPU seconds and page faults of every
// step; KELDAR_BENCH_BLOCKWISE makes the buffer pool move one block per transfer (no read-ahead, no combined
// write-back), for comparison; KELDAR_BENCH_DHSBUF=MB gives the pool an extended area of that many megabytes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "app/app_main.hpp"
#include "bench/bench_files.hpp"
#include "bench/bench_models.hpp"
#include "dhs/pool.hpp"
#include "platform/edit.hpp"
#include "platform/os.hpp"
#include "platform/recio.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/switches.hpp"
#include "runenv/fields.hpp"
#include "runenv/message.hpp"
#include "setup/run_parameters.hpp"
#include "setup/start_up.hpp"
#include "setup/steps.hpp"
#include "transfer/transfer.hpp"

extern char** environ;

namespace {

using I4 = std::int32_t;
using Clock = std::chrono::steady_clock;
using bench::as_read;
using bench::check_output;
using bench::field;
using bench::Checked;
using bench::combined_terms;
using bench::global_model;
using bench::GlobalShape;
using bench::submodel;
using bench::X0;
using bench::Y0;

double total_ratio(double run, double floor) { return floor > 0 ? run / floor : 0.0; }

long peak_kb() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return r.ru_maxrss;
}

/// The baseline of the transfer: reading every global displacement record of every case once, and writing
/// the same BNDISPL records into a results file through the record library (the store the new sub-model
/// file is copied from) and a text file as large as the new sub-model file. Seconds.
double baseline(int n, int cases, int first_case, int count, double out_bytes) {
  const auto t0 = Clock::now();
  std::string word = "OLD     ";
  ifrecords::OPEN73(1, "", "R1", ".VIN", word);
  I4 ierr = 0;
  ifrecords::PSEL73(1, ierr);
  const int nodes = (n + 1) * (n + 1) * (n + 1);
  std::vector<float> rec(11);
  for (int c = first_case; c < first_case + cases; ++c)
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

/// The read and write calls of this process so far and the bytes they moved (/proc/self/io).
struct IoCounts {
  long reads = 0, writes = 0;
  double read_bytes = 0, written_bytes = 0;
};
/// A configuration's working folder and run: the listing goes to /dev/null, the summary lines to OUT (the
/// standard output as it was); the program is started (KDINIT) in the folder.
struct Work {
  std::string dir;
  std::FILE* out = nullptr;
  std::vector<std::pair<std::string, double>> steps;  // each step's seconds
  double total = 0;                                   // the DISPLAS steps together
  IoCounts io;                                        // their read and write calls and bytes
  double user = 0, system = 0;                        // their processor seconds
  I4 ncoup = 0, nmatch = 0, nnomat = 0, nres = 0, ncomb = 0;
};

Work enter_work() {
  platform::os::keep_freed_memory();  // as the program's entry does
  Work w;
  w.dir = std::filesystem::temp_directory_path() / ("keldar-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(w.dir);
  std::filesystem::current_path(w.dir);
  w.out = fdopen(dup(1), "w");
  const int null = open("/dev/null", O_WRONLY);
  if (w.out == nullptr || null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) std::_Exit(1);
  if (std::getenv("KELDAR_BENCH_BLOCKWISE")) dhs::pool::run_limit() = 1;
  if (const char* mb = std::getenv("KELDAR_BENCH_DHSBUF")) {
    std::int64_t words = std::atoll(mb) * 131072;
    dhs::IDHS00("LENEXT", words, 1);
  }
  app::MainData& m = app::main_data();
  setup::KDINIT(m.IDSUNIT, m.IDIR, m.IGLOB, m.ISUB, m.IFEM, m.IINP, m.IERR);
  return w;
}

IoCounts io_calls() {
  std::ifstream f("/proc/self/io");
  std::string k;
  long v = 0;
  IoCounts c;
  while (f >> k >> v) {
    if (k == "syscr:") c.reads = v;
    if (k == "syscw:") c.writes = v;
    if (k == "rchar:") c.read_bytes = double(v);
    if (k == "wchar:") c.written_bytes = double(v);
  }
  return c;
}

/// User and system seconds and minor page faults of this process so far.
struct Cpu {
  double user, system;
  long faults;
};
Cpu cpu_seconds() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  auto s = [](const timeval& t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); };
  return {s(r.ru_utime), s(r.ru_stime), r.ru_minflt};
}

/// Runs F as step NAME: its time joins the step list, and the DISPLAS total unless it is the generation.

template <class F>
void timed(Work& w, const char* name, F&& f) {
  const auto t0 = Clock::now();
  const auto io0 = io_calls();
  const auto cpu0 = cpu_seconds();
  f();
  const auto cpu1 = cpu_seconds();
  const auto io1 = io_calls();
  if (std::string(name) != "generate") {
    w.io.reads += io1.reads - io0.reads;
    w.io.writes += io1.writes - io0.writes;
    w.io.read_bytes += io1.read_bytes - io0.read_bytes;
    w.io.written_bytes += io1.written_bytes - io0.written_bytes;
    w.user += cpu1.user - cpu0.user;
    w.system += cpu1.system - cpu0.system;
  }
  if (std::getenv("KELDAR_BENCH_IO"))
    std::fprintf(w.out, "  %s reads %ld writes %ld, user %.2f system %.2f, %ld page faults\n", name, io1.reads - io0.reads,
                 io1.writes - io0.writes, cpu1.user - cpu0.user, cpu1.system - cpu0.system, cpu1.faults - cpu0.faults);
  const double t = std::chrono::duration<double>(Clock::now() - t0).count();
  w.steps.push_back({name, t});
  if (std::string(name) != "generate") w.total += t;
}

/// The DISPLAS steps on R1.VIN and T1.FEM in the working folder, in matching MODE.
void displas(Work& w, const std::string& mode) {
  app::MainData& m = app::main_data();
  std::ofstream("KELDAR.INP") << "KDTASKSW 1 1\nKDCOOTOL 1 0.01\n"
                              << (mode == "node" ? "KDMATELN 1 2\n" : "KDMATELN 1 1\n")
                              << (mode == "walk" ? "KDBINSRC 1 FALSE\n" : "");
  setup::KDGUIF(m.COORD_TOL, m.FILE_PREFIX, m.FILE_NAME, m.FILE_EXT, m.IINP, m.IERR, m.TASK, m.PRUNIT);
  I4 s = 0;
  timed(w, "KDINP", [&] { setup::KDINP(m.ISUB, m.IFEM, m.FILE_PREFIX, m.FILE_NAME, m.FILE_EXT, w.ncoup, s); });
  timed(w, "KDCSET", [&] { setup::KDCSET(m.IGLOB, m.FILE_PREFIX[1], m.FILE_NAME[1], m.FILE_EXT[1], s); });
  timed(w, "KDBNBX", [&] { transfer::KDBNBX(m.COORD_TOL, s); });
  const transfer::Settings settings = transfer::settings(setup::kdparm(), m.COORD_TOL);
  if (mode == "bins") timed(w, "KDINI_BINSRCH", [&] { transfer::KDINI_BINSRCH(settings, s); });
  timed(w, "KDMTCH", [&] { transfer::KDMTCH(settings, w.nmatch, w.nnomat, s); });
  timed(w, "KDFTCH", [&] { transfer::KDFTCH(settings, m.IGLOB, m.ISUB, w.ncoup, w.nres, w.ncomb, s); });
  timed(w, "KDOUT", [&] { transfer::KDOUT(m.ISUB, m.IFEM, m.FILE_PREFIX[0], m.FILE_NAME[0], m.FILE_EXT[0], s); });
}

void print_steps(const Work& w) {
  for (const auto& [name, t] : w.steps) std::fprintf(w.out, " %s %.2f", name.c_str(), t);
  std::fprintf(w.out, " | run %.2fs (user %.2f system %.2f, %ld reads %.0f MB, %ld writes %.0f MB)", w.total, w.user,
               w.system, w.io.reads, w.io.read_bytes / 1048576.0, w.io.writes, w.io.written_bytes / 1048576.0);
}

/// Ends the configuration's process: the folder removed, exit code 0 when the output was right.
[[noreturn]] void leave_work(const Work& w, bool right) {
  std::fprintf(w.out, right ? "\n" : " | WRONG OUTPUT\n");
  std::fflush(w.out);
  std::filesystem::current_path("/");
  std::filesystem::remove_all(w.dir);
  std::_Exit(right ? 0 : 1);
}

double file_bytes(const char* name) {
  return std::filesystem::exists(name) ? double(std::filesystem::file_size(name)) : 0.0;
}

/// One configuration, in this process: prints the step times, candidates and location steps per node,
/// peak memory and the size of the new sub-model file.
int one(int n, int count, const std::string& mode, int cases, int first_case = 1) {
  Work w = enter_work();
  std::vector<std::array<double, 3>> points;
  timed(w, "generate", [&] {
    GlobalShape shape;
    shape.first_case = first_case;
    global_model(n, cases, shape);
    points = submodel(n, count, mode == "node");
  });
  displas(w, mode);
  const double out_bytes = file_bytes("T1.FEM");
  const transfer::SearchCounts& c = transfer::search_counts();
  std::fprintf(w.out, "%8d hex %6d nodes %-4s matched %6d cases %d+%d |", n * n * n, count, mode.c_str(), w.nmatch,
               w.nres - w.ncomb, w.ncomb);
  print_steps(w);
  if (c.nodes > 0) std::fprintf(w.out, " | cand/node %.2f", double(c.candidates) / double(c.nodes));
  const Checked checked = check_output(points, cases);
  const double worst = checked.worst;
  const long records = checked.records;
  std::fprintf(w.out, " | peak %.0f MB | T1.FEM %.1f MB, %ld BNDISPL, largest difference from the field %.1e",
               double(peak_kb()) / 1024.0, out_bytes / 1048576.0, records, worst);
  if (cases > 1) {
    double transfer = 0;
    for (const auto& [name, t] : w.steps)
      if (name == "KDFTCH" || name == "KDOUT") transfer += t;
    const double alone = baseline(n, cases, first_case, count, out_bytes);
    std::fprintf(w.out,
                 " | reading every displacement and writing the records and file alone %.2fs: transfer and output"
                 " %.2fx (target 3x), run %.2fx",
                 alone, transfer / alone, total_ratio(w.total, alone));
  }
  // Every coupling node matched and every case written with the field's values, or the run failed.
  leave_work(w, w.nmatch == count && records == long(count) * (cases + 2) && worst < 1e-6);
}

// ---- the real sub-model runs ----------------------------------------------------------------------------

/// The record placement that the record library uses for the files opened from now on: packed (records
/// sharing blocks), one record per block (as other programs write results files), or the library's own
/// default, packed (what the run's files get). Returns whether the library writes LAYOUT (the run is
/// labelled otherwise).
enum class Layout { packed, block, standard };
bool use_layout(Layout layout) {
  ifrecords::set_packed_placement(layout != Layout::block);
  return true;
}

/// A random permutation of 1..N (fixed seed).
std::vector<int> shuffled(int n, unsigned seed) {
  std::vector<int> v(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) v[std::size_t(k)] = k + 1;
  std::shuffle(v.begin(), v.end(), std::mt19937(seed));
  return v;
}

/// T1.FEM: the sub-model block of M^3 hexahedra, (M+1)^3 nodes spaced evenly over the middle 80 % of the
/// global block of N^3 (edge 10 N), BNBCD on every surface node (the coupling nodes); external numbers
/// from SHAPE. Returns every node's point as the run reads it (index: internal number - 1) and the number
/// of coupling nodes.
std::pair<std::vector<std::array<double, 3>>, int> real_submodel(int n, int m, const GlobalShape& shape) {
  const int q = m + 1;
  const double h = 8.0 * n / m, s0 = 1.0 * n;
  auto node = [&](int i, int j, int k) { return 1 + i + q * (j + q * k); };
  auto external = [](const std::vector<int>& numbers, int v) { return numbers.empty() ? v : numbers[std::size_t(v - 1)]; };
  std::FILE* f = std::fopen("T1.FEM", "w");
  std::string text;
  auto line = [&](const char* name, std::initializer_list<double> v) {
    const std::span<const double> values(v.begin(), v.size());
    if (*name) platform::edit::append_vif_first(text, name, values, 16);
    else platform::edit::append_vif_cont(text, values, 16);
    text += '\n';
    if (text.size() > (1 << 20)) {
      std::fwrite(text.data(), 1, text.size(), f);
      text.clear();
    }
  };
  line("IDENT", {1, 1, 0, 0});
  const int nodes = q * q * q;
  for (int v = 1; v <= nodes; ++v) line("GNODE", {double(external(shape.node_numbers, v)), double(v), 6, 123456});
  std::vector<std::array<double, 3>> points(static_cast<std::size_t>(nodes));
  for (int k = 0; k < q; ++k)
    for (int j = 0; j < q; ++j)
      for (int i = 0; i < q; ++i) {
        auto& p = points[std::size_t(node(i, j, k) - 1)];
        p = {X0 + s0 + h * i, Y0 + s0 + h * j, s0 + h * k};
        line("GCOORD", {double(node(i, j, k)), p[0], p[1], p[2]});
        for (double& c : p) c = as_read(c);
      }
  const int corner[8][3] = {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
  int e = 0;
  for (int k = 0; k < m; ++k)
    for (int j = 0; j < m; ++j)
      for (int i = 0; i < m; ++i) {
        ++e;
        int c[8];
        for (int a = 0; a < 8; ++a) c[a] = node(i + corner[a][0], j + corner[a][1], k + corner[a][2]);
        line("GELMNT1", {double(external(shape.element_numbers, e)), double(e), 21, 0});
        line("", {double(c[0]), double(c[1]), double(c[2]), double(c[3])});
        line("", {double(c[4]), double(c[5]), double(c[6]), double(c[7])});
      }
  for (int k = 1; k <= e; ++k) {
    line("GELREF1", {double(k), 1, 0, 0});
    line("", {0, 0, 0, 0});
    line("", {0, 0, 0, 0});
  }
  line("MISOSEL", {1, 2.1e11, 0.3, 7850});
  int coupling = 0;
  for (int k = 0; k < q; ++k)
    for (int j = 0; j < q; ++j)
      for (int i = 0; i < q; ++i) {
        if (i > 0 && j > 0 && k > 0 && i < m && j < m && k < m) continue;
        ++coupling;
        line("BNBCD", {double(node(i, j, k)), 6, 2, 2});
        line("", {2, 2, 2, 2});
      }
  text += "IEND                0.00            0.00            0.00            0.00\n";
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return {points, coupling};
}

/// Disk use of the files this process holds open or that lie in the working folder, except the inputs
/// (by inode): sampled every 20 ms by a thread while the run goes; the largest sum is kept.
class ScratchSampler {
 public:
  explicit ScratchSampler(std::unordered_set<ino_t> inputs) : inputs_(std::move(inputs)), thread_([this] { loop(); }) {}
  ~ScratchSampler() { stop(); }
  void stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }
  double largest() const { return double(largest_); }

 private:
  void loop() {
    while (!done_) {
      sample();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    sample();
  }
  void sample() {
    std::unordered_set<ino_t> seen;
    long long sum = 0;
    auto add = [&](const std::string& path) {
      struct stat st {};
      if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || inputs_.count(st.st_ino) || !seen.insert(st.st_ino).second) return;
      sum += static_cast<long long>(st.st_blocks) * 512;
    };
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) add(e.path().string());
    for (const auto& e : std::filesystem::directory_iterator(".", ec)) add(e.path().string());
    largest_ = std::max(largest_.load(), sum);
  }
  std::unordered_set<ino_t> inputs_;
  std::atomic<bool> done_{false};
  std::atomic<long long> largest_{0};
  std::thread thread_;
};

ino_t inode(const char* name) {
  struct stat st {};
  return ::stat(name, &st) == 0 ? st.st_ino : 0;
}

/// The floor of a run: reading the global results file's bytes once, then formatting and writing
/// OUT_BYTES of interface-file lines (name and four 1PE16.8 values). Seconds.
double floor_seconds(double out_bytes) {
  const auto t0 = Clock::now();
  std::vector<char> chunk(std::size_t(8) << 20);
  const int fd = open("R1.VIN", O_RDONLY);
  long long sum = 0;
  for (ssize_t r; fd >= 0 && (r = read(fd, chunk.data(), chunk.size())) > 0;) sum += chunk[std::size_t(r - 1)];
  if (fd >= 0) close(fd);
  std::FILE* f = std::fopen("FLOOR.FEM", "w");
  std::string text;
  double written = 0;
  for (long k = 0; written < out_bytes; ++k) {
    const double v[4] = {double(k % 4 + 1), 1e-3 * double(k), -5e-4 * double(k) + sum * 1e-30, 2e-4};
    platform::edit::append_vif_first(text, "BNDISPL", std::span<const double>(v, 4), 16);
    text += '\n';
    if (text.size() > (1 << 20)) {
      std::fwrite(text.data(), 1, text.size(), f);
      written += double(text.size());
      text.clear();
    }
  }
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  std::remove("FLOOR.FEM");
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

/// Global block edge and sub-model block edge of a size name; {0, 0} for an unknown name.
std::pair<int, int> sub_size(const std::string& size) {
  if (size == "small") return {6, 8};
  if (size == "8e3") return {20, 26};
  if (size == "1e4") return {22, 29};
  if (size == "1e5") return {47, 61};
  if (size == "1e6") return {100, 130};
  return {0, 0};
}

/// One real sub-model run of SIZE with the global model's NUMBERING and LAYOUT, in this process.
int one_sub(const std::string& size, const std::string& numbering, const std::string& layout, int combinations = 2) {
  const auto [n, m] = sub_size(size);
  const bool random = numbering == "random";
  Work w = enter_work();
  const bool layout_written = use_layout(layout == "packed" ? Layout::packed : Layout::block);
  constexpr int cases = 2;
  std::vector<std::array<double, 3>> points;
  int coupling = 0;
  timed(w, "generate", [&] {
    GlobalShape global, sub;
    global.distort = true;
    global.combinations = combinations;
    if (random) {
      global.node_numbers = shuffled((n + 1) * (n + 1) * (n + 1), 1);
      global.element_numbers = shuffled(n * n * n, 2);
      sub.node_numbers = shuffled((m + 1) * (m + 1) * (m + 1), 3);
      sub.element_numbers = shuffled(m * m * m, 4);
    }
    global_model(n, cases, global);
    std::tie(points, coupling) = real_submodel(n, m, sub);
  });
  if (const char* keep = std::getenv("KELDAR_BENCH_KEEP")) {
    std::error_code ec;
    for (const char* f : {"R1.VIN", "T1.FEM"})
      std::filesystem::copy_file(f, std::filesystem::path(keep) / f, std::filesystem::copy_options::overwrite_existing, ec);
    std::ofstream(std::filesystem::path(keep) / "KELDAR.INP") << "KDTASKSW 1 1\nKDCOOTOL 1 0.01\nKDMATELN 1 1\n";
  }
  use_layout(Layout::standard);
  const double global_bytes = file_bytes("R1.VIN");
  std::fprintf(w.out, "%8d hex, sub-model %8d hex, %6d coupling nodes, %-9s %-6s%s | R1.VIN %.0f MB |", n * n * n,
               m * m * m, coupling, numbering.c_str(), layout.c_str(),
               layout_written ? "" : " (not available: one record per block)", global_bytes / 1048576.0);
  std::fflush(w.out);
  {
    ScratchSampler scratch({inode("R1.VIN"), inode("T1.FEM")});
    displas(w, "bins");
    scratch.stop();
    const double out_bytes = file_bytes("T1.FEM");
    print_steps(w);
    const Checked checked = check_output(points, cases);
    const double worst = checked.worst;
    const long records = checked.records;
    const double floor = floor_seconds(out_bytes);
    std::fprintf(w.out, " | peak %.0f MB | scratch %.0f MB | T1.FEM %.0f MB | floor %.2fs, run %.2fx | matched %d, largest difference %.1e",
                 double(peak_kb()) / 1024.0, scratch.largest() / 1048576.0, out_bytes / 1048576.0, floor,
                 total_ratio(w.total, floor), w.nmatch, worst);
    const transfer::SearchCounts& c = transfer::search_counts();
    const std::uint64_t modes = c.condensations_kept + c.condensations_computed;
    if (modes > 0)
      std::fprintf(w.out, " | internal modes %llu of %llu kept", static_cast<unsigned long long>(c.condensations_kept),
                   static_cast<unsigned long long>(modes));
    std::fprintf(w.out, " | %llu candidates", static_cast<unsigned long long>(c.candidates));
    leave_work(w, w.nmatch == coupling && records == long(coupling) * (cases + combinations) && worst < 1e-6);
  }
}

// ---- many result cases: the keldar program on a small model -------------------------------------------------

/// The order name of a global model's displacement records and back.
GlobalShape::Order order_named(const std::string& name) {
  if (name == "node") return GlobalShape::Order::by_node;
  if (name == "shuffled") return GlobalShape::Order::shuffled;
  return GlobalShape::Order::by_case;
}

/// A program's run: its processor seconds (user and system), its exit code and its peak memory (the child's
/// ru_maxrss, kilobytes).
struct ProgramRun {
  double seconds = 0;
  int code = 0;
  long peak_kb = 0;
};

/// Runs the program PATH with ARGS in the working folder with its output to /dev/null.
ProgramRun run_program(const std::string& path, const std::vector<std::string>& args = {}) {
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 1), dup2(null, 2);
    execv(path.c_str(), argv.data());
    std::_Exit(127);
  }
  int status = 0;
  rusage r{};
  if (pid < 0 || wait4(pid, &status, 0, &r) != pid) return {0, 127, 0};
  auto s = [](const timeval& t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); };
  return {s(r.ru_utime) + s(r.ru_stime), WIFEXITED(status) ? WEXITSTATUS(status) : 128, r.ru_maxrss};
}

/// DISPLAS with CASES basic result cases and their mean (combined_terms with K 0), or K combinations of 1000 of them,
/// on the small model: N^3 (10^3) LHEX of nodes of three DOFs, its displacements written in ORDER, and COUNT (1000)
/// coupling nodes at random points inside it, run by the keldar program (KELDAR_BENCH_KELDAR, else this build's) in a
/// process of its own. The line gives keldar's processor seconds (user and system) and the floor: reading R1.VIN once
/// and writing as many bytes of interface-file lines as the new T1.FEM holds; with K combinations, vif2vin converting
/// the global model from R1.VIF into R1.VIN and the new T1.FEM into T1.VIN (KELDAR_BENCH_VIF2VIN, else this build's),
/// each a process of its own, and each program's seconds the least of two runs; keldar's peak memory (the larger of
/// its runs). With TIMES, the seconds, the floor and the peak megabytes are also appended to that file;
/// KELDAR_BENCH_KEEP=DIR copies keldar's input files and R1.VIF into DIR (to profile keldar and the floor there).
int many_cases(int cases, const std::string& order, const char* times, int n = 10, int count = 1000, int k = 0) {
  Work w = enter_work();
  GlobalShape shape;
  shape.dofs = 3;
  shape.terms = combined_terms(cases, k);
  shape.order = order_named(order);
  shape.vif = k > 0;
  global_model(n, cases, shape);
  const char* converter = std::getenv("KELDAR_BENCH_VIF2VIN");
  const std::string vif2vin = converter ? converter : VIF2VIN_EXE;
  double floor = 0;
  int rc = 0;
  // The combinations' runs take the least of two of each program's runs (the machine's other work aside).
  const int passes = shape.vif ? 2 : 1;
  // The least seconds of PASSES runs of PATH with ARGS (AGAIN: those of the runs after the first, made ready by
  // BEFORE), the first failing run's exit code (0 none) and the largest peak.
  const auto least = [&](const std::string& path, const std::vector<std::string>& args, const std::vector<std::string>& again,
                         auto before) {
    ProgramRun best = run_program(path, args);
    for (int k = 1; k < passes; ++k) {
      before();
      const ProgramRun r = run_program(path, again);
      best = {std::min(best.seconds, r.seconds), best.code != 0 ? best.code : r.code, std::max(best.peak_kb, r.peak_kb)};
    }
    return best;
  };
  // vif2vin converting IN into OUT, its second run into FLOOR.VIN (removed then).
  const auto conversion = [&](const char* in, const char* out) {
    const auto r = least(vif2vin, {in, out}, {in, "FLOOR.VIN"}, [] {});
    std::filesystem::remove("FLOOR.VIN");
    return r;
  };
  if (shape.vif) {
    const ProgramRun r = conversion("R1.VIF", "R1.VIN");
    floor = r.seconds, rc = r.code;
  }
  const int combined = int(shape.terms.size());
  const std::vector<std::array<double, 3>> points = submodel(n, count, false, 3);
  std::ofstream("KELDAR.INP") << "KDTASKSW 1 1\nKDCOOTOL 1 0.01\nKDMATELN 1 1\n";
  const double global_bytes = file_bytes("R1.VIN");
  if (const char* keep = std::getenv("KELDAR_BENCH_KEEP")) {
    std::error_code ec;
    for (const char* f : {"KELDAR.INP", "R1.VIN", "T1.FEM", "R1.VIF"})
      std::filesystem::copy_file(f, std::filesystem::path(keep) / f, std::filesystem::copy_options::overwrite_existing, ec);
  }
  const char* other = std::getenv("KELDAR_BENCH_KELDAR");
  // A second run reads the sub-model the first one moved to T1.FEM.bak.
  const ProgramRun keldar =
      least(other ? other : KELDAR_EXE, {}, {}, [] { std::filesystem::rename("T1.FEM.bak", "T1.FEM"); });
  const double seconds = keldar.seconds, peak_mb = double(keldar.peak_kb) / 1024.0;
  rc = rc != 0 ? rc : keldar.code;
  const double out_bytes = file_bytes("T1.FEM");
  const Checked c = check_output(points, cases, shape.terms);
  if (shape.vif) {
    const ProgramRun r = conversion("T1.FEM", "T1.VIN");
    floor += r.seconds;
    rc = rc != 0 ? rc : r.code;
  } else {
    floor = floor_seconds(out_bytes);
  }
  std::fprintf(w.out,
               "%8d hex %6d nodes, %4d cases+%d by %-8s | R1.VIN %.0f MB | keldar %.2fs CPU (exit %d), peak %.0f MB | floor "
               "%.2fs, %.2fx | T1.FEM %.0f MB, %ld BNDISPL, largest difference from the field %.1e, of the combinations %.1e%s",
               n * n * n, count, cases, combined, order.c_str(), global_bytes / 1048576.0, seconds, rc, peak_mb, floor,
               total_ratio(seconds, floor), out_bytes / 1048576.0, c.records, c.worst, c.worst_mean,
               c.means_within ? "" : " (beyond its rounding)");
  if (times) std::ofstream(times, std::ios::app) << seconds << ' ' << floor << ' ' << peak_mb << '\n';
  leave_work(w, rc == 0 && c.records == long(count) * (cases + combined) && c.worst < 1e-6 && c.means_within);
}

/// Runs ARGS of this program in a child process; false when it failed.
bool child(const std::vector<std::string>& args, char* self) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv{self};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv("/proc/self/exe", argv.data());
    std::_Exit(127);
  }
  int status = 0;
  const bool ok = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!ok) {
    std::printf("configuration");
    for (const auto& a : args) std::printf(" %s", a.c_str());
    std::printf(" failed\n");
  }
  return ok;
}

}  // namespace

/// DISPLAS with R, 2R and 4R result cases (each record order of ORDERS), each in a process of its own; how the
/// seconds and the floor grow from each to the next (target: at most 2.5x), and at 4R the seconds of the other
/// orders beside those of case after case (node after node: at most 1.5x).
bool cases_doubled(int r, const std::vector<std::string>& orders, char* self) {
  bool ok = true;
  std::vector<std::pair<std::string, double>> largest;  // each order's seconds at 4R
  for (const std::string& order : orders) {
    const std::string times = std::filesystem::temp_directory_path() / ("keldar-bench-times-" + std::to_string(getpid()));
    std::remove(times.c_str());
    for (const int m : {1, 2, 4}) ok = child({"cases", std::to_string(m * r), order, times}, self) && ok;
    std::ifstream f(times);
    std::array<double, 3> s{}, fl{}, peak{};
    if (f >> s[0] >> fl[0] >> peak[0] >> s[1] >> fl[1] >> peak[1] >> s[2] >> fl[2] >> peak[2] && s[0] > 0 && s[1] > 0 &&
        fl[0] > 0 && fl[1] > 0) {
      std::printf("    cases %d -> %d -> %d by %s: keldar %.2fx, %.2fx, floor %.2fx, %.2fx (target: at most 2.5x)\n", r, 2 * r,
                  4 * r, order.c_str(), s[1] / s[0], s[2] / s[1], fl[1] / fl[0], fl[2] / fl[1]);
      largest.push_back({order, s[2]});
    }
    std::remove(times.c_str());
  }
  if (!largest.empty() && largest[0].first == "case")
    for (std::size_t k = 1; k < largest.size(); ++k)
      std::printf("    cases %d by %s: keldar %.2fx case after case%s\n", 4 * r, largest[k].first.c_str(),
                  largest[k].second / largest[0].second, largest[k].first == "node" ? " (target: at most 1.5x)" : "");
  return ok;
}

/// DISPLAS with each K of KS combinations of 1000 basic cases, on 2560 and 5120 basic cases written case after case
/// and node after node, each in a process of its own (without KS: 1, 100 and 2800 combinations of 2560 cases, 1 and
/// 100 of 5120); per size, order and K after the first its seconds beside its floor's (target: at most 2x) and its peak
/// memory beside the first K's (target: at most 64 MB above), and 100's seconds beside 1's (target: at most 1.5x).
bool combinations_grown(const std::vector<int>& ks, char* self) {
  bool ok = true;
  for (const int r : {2560, 5120})
    for (const char* order : {"case", "node"}) {
      std::vector<int> these = ks;
      if (these.empty()) these = r == 2560 ? std::vector<int>{1, 100, 2800} : std::vector<int>{1, 100};
      const std::string times = std::filesystem::temp_directory_path() / ("keldar-bench-times-" + std::to_string(getpid()));
      std::remove(times.c_str());
      for (const int k : these) ok = child({"cases", std::to_string(r), order, times, "10", "1000", std::to_string(k)}, self) && ok;
      std::ifstream f(times);
      struct Run {
        double seconds, floor, peak;
      };
      std::vector<Run> runs;
      for (Run run{}; f >> run.seconds >> run.floor >> run.peak;) runs.push_back(run);
      std::remove(times.c_str());
      if (runs.size() != these.size() || runs.front().seconds <= 0) continue;
      for (std::size_t j = 1; j < runs.size(); ++j) {
        if (runs[j].floor <= 0) continue;
        std::printf("    cases %d by %s: %d combinations %.2fx its floor (target: at most 2x), peak %.0f MB, %.0f MB above %d's "
                    "(target: at most 64 MB)", r, order, these[j], runs[j].seconds / runs[j].floor, runs[j].peak,
                    runs[j].peak - runs.front().peak, these.front());
        if (these[j] == 100 && these.front() == 1)
          std::printf(", %.2fx 1's seconds (target: at most 1.5x)", runs[j].seconds / runs.front().seconds);
        std::printf("\n");
      }
    }
  return ok;
}

// ---- vif2vin on the model of many result cases ----------------------------------------------------------------

/// GLOB.FEM: the model of many_cases (N^3 LHEX of nodes of three DOFs, CASES basic cases and one combination of
/// all of them) as a formatted interface file, the table of the displacements given by a definition line and
/// their records written in ORDER (the records global_model puts, as PRES73 lays them out on lines).
void global_fem(int n, int cases, GlobalShape::Order order) {
  std::FILE* f = std::fopen("GLOB.FEM", "w");
  std::string text;
  const auto record = [&](const char* name, const std::vector<float>& w) {
    for (std::size_t k = 0; k < w.size(); k += 4) {
      const std::span<const float> line(w.data() + k, std::min<std::size_t>(4, w.size() - k));
      if (k == 0) platform::edit::append_vif_first(text, name, line, 16);
      else platform::edit::append_vif_cont(text, line, 16);
      text += '\n';
    }
    if (text.size() > (1 << 20)) std::fwrite(text.data(), 1, text.size(), f), text.clear();
  };
  const int m = n + 1, nodes = m * m * m;
  auto position = [&](int v) {
    const int i = (v - 1) % m, j = (v - 1) / m % m, k = (v - 1) / (m * m);
    return std::array<double, 3>{double(float(X0 + 10.0 * i)), double(float(Y0 + 10.0 * j)), double(float(10.0 * k))};
  };
  record("IDENT", {1, 1, 0, 0});
  for (int v = 1; v <= nodes; ++v) record("GNODE", {float(v), float(v), 3, 123});
  for (int v = 1; v <= nodes; ++v) {
    const std::array<double, 3> p = position(v);
    record("GCOORD", {float(v), float(p[0]), float(p[1]), float(p[2])});
  }
  const int corner[8][3] = {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
  int e = 0;
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        float c[8];
        for (int q = 0; q < 8; ++q) c[q] = float(1 + i + corner[q][0] + m * (j + corner[q][1] + m * (k + corner[q][2])));
        ++e;
        record("GELMNT1", {float(e), float(e), 21, 0, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]});
      }
  for (int k = 1; k <= e; ++k) record("GELREF1", {float(k), 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  record("MISOSEL", {1, 2.1e11f, 0.3f, 7850});
  record("RDNODRES", {6, 1, 3, 1, 2, 3});
  for (int c = 1; c <= cases; ++c) record("RDRESREF", {6, float(c), 1, float(c), 0, 0});
  record("RDRESREF", {6, float(cases + 1), 1, float(cases + 1), 100, 0});
  std::vector<float> all{float(4 + 3 * cases), float(cases + 1), 0, float(cases)};
  for (int c = 1; c <= cases; ++c) all.insert(all.end(), {float(c), 1.0f / float(cases), 0});
  record("RDRESCMB", all);
  record("RVNODDIS", {-4, 2, float(cases), float(nodes)});
  const auto displacements = [&](int c, int v) {
    const std::array<double, 3> u = field(c, position(v));
    record("RVNODDIS", {8, float(c), float(v), 1, 0, float(u[0]), float(u[1]), float(u[2])});
  };
  std::vector<int> in_order(static_cast<std::size_t>(nodes));
  for (int v = 1; v <= nodes; ++v) in_order[std::size_t(v - 1)] = v;
  if (order == GlobalShape::Order::shuffled) std::shuffle(in_order.begin(), in_order.end(), std::mt19937(5));
  if (order == GlobalShape::Order::by_node) {
    for (int v = 1; v <= nodes; ++v)
      for (int c = 1; c <= cases; ++c) displacements(c, v);
  } else {
    for (int c = 1; c <= cases; ++c)
      for (int v : in_order) displacements(c, v);
  }
  text += "IEND                0.00            0.00            0.00            0.00\n";
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

/// The floor of a conversion: reading IN once, converting each 16-column field of its lines to a number, and
/// writing as many bytes as OUT holds. Seconds, the least of two passes (the machine's other work aside).
double conversion_floor(const char* in, const char* out, int passes = 2) {
  if (passes > 1) return std::min(conversion_floor(in, out, 1), conversion_floor(in, out, passes - 1));
  const auto t0 = Clock::now();
  std::ifstream f(in);
  double sum = 0;
  for (std::string line; std::getline(f, line);)
    for (std::size_t p = 8; p + 16 <= line.size(); p += 16) {
      const char* b = line.data() + p;
      while (*b == ' ') ++b;
      double v = 0;
      std::from_chars(b, line.data() + p + 16, v);
      sum += v;
    }
  std::vector<char> chunk(std::size_t(8) << 20, char(sum > 0));
  std::FILE* o = std::fopen("FLOOR.VIN", "w");
  for (double left = file_bytes(out); left > 0; left -= double(chunk.size()))
    std::fwrite(chunk.data(), 1, std::min(chunk.size(), std::size_t(left)), o);
  std::fclose(o);
  std::remove("FLOOR.VIN");
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

/// vif2vin (KELDAR_BENCH_VIF2VIN, else this build's) converting GLOB.FEM of N^3 LHEX (10^3) and CASES result cases
/// in ORDER into GLOB.VIN, in a process of its own: its processor seconds (user and system) beside the floor. With
/// TIMES, the seconds are appended to that file; KELDAR_BENCH_KEEP=DIR copies GLOB.FEM into DIR (to profile vif2vin
/// there).
int vif2vin_cases(int cases, const std::string& order, const char* times, int n = 10) {
  Work w = enter_work();
  global_fem(n, cases, order_named(order));
  const char* other = std::getenv("KELDAR_BENCH_VIF2VIN");
  const std::string program = other ? other : VIF2VIN_EXE;
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("GLOB.FEM"), const_cast<char*>("GLOB.VIN"),
                  nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int status = 0;
  rusage r{};
  const bool ran = posix_spawn(&pid, argv[0], &fa, nullptr, argv, environ) == 0 && wait4(pid, &status, 0, &r) == pid;
  posix_spawn_file_actions_destroy(&fa);
  auto s = [](const timeval& t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); };
  const double seconds = s(r.ru_utime) + s(r.ru_stime);
  const int rc = ran && WIFEXITED(status) ? WEXITSTATUS(status) : 127;
  const double floor = conversion_floor("GLOB.FEM", "GLOB.VIN");
  std::fprintf(w.out,
               "%8d hex %5d nodes, %5d cases+1 by %-8s | GLOB.FEM %.0f MB | vif2vin %.2fs CPU (exit %d) | GLOB.VIN %.0f MB "
               "| floor %.2fs, %.1fx",
               n * n * n, (n + 1) * (n + 1) * (n + 1), cases, order.c_str(), file_bytes("GLOB.FEM") / 1048576.0, seconds,
               rc, file_bytes("GLOB.VIN") / 1048576.0, floor, total_ratio(seconds, floor));
  if (times) std::ofstream(times, std::ios::app) << seconds << '\n';
  if (const char* keep = std::getenv("KELDAR_BENCH_KEEP")) {
    std::error_code ec;
    std::filesystem::copy_file("GLOB.FEM", std::filesystem::path(keep) / "GLOB.FEM",
                               std::filesystem::copy_options::overwrite_existing, ec);
  }
  leave_work(w, rc == 0);
}

/// vif2vin on the files of R, 2R and 4R result cases written case after case and node after node, each in a
/// process of its own, and at each size the node-major conversion's seconds over the case-major one's (target
/// at 4R: at most 2x).
bool vif2vin_orders(int r, char* self) {
  bool ok = true;
  for (int cases : {r, 2 * r, 4 * r}) {
    const std::string times =
        std::filesystem::temp_directory_path() / ("vif2vin-bench-times-" + std::to_string(getpid()));
    std::remove(times.c_str());
    for (const char* order : {"case", "node"}) ok = child({"vif2vin", std::to_string(cases), order, times}, self) && ok;
    std::ifstream f(times);
    double by_case = 0, by_node = 0;
    if (f >> by_case >> by_node && by_case > 0)
      std::printf("    vif2vin, %d cases: node after node %.2fx case after case%s\n", cases, by_node / by_case,
                  cases == 4 * r ? " (target: at most 2x)" : "");
    std::remove(times.c_str());
  }
  return ok;
}

/// vif2vin where one node's entries lie in more pieces than the held table holds (node after node: 216 nodes and
/// 40,000 cases, 1,331 nodes and 9,000 cases) and where they do not (1,331 nodes, 5,120 cases), each size case
/// after case and node after node (target: node after node at most 1.5x case after case); then 216 nodes and
/// 80,000 cases node after node, twice the first, whose seconds a record are those of 40,000 cases (target: at
/// most 1.25x). Each conversion in a process of its own.
bool vif2vin_sizes(char* self) {
  bool ok = true;
  const std::string times = std::filesystem::temp_directory_path() / ("vif2vin-bench-times-" + std::to_string(getpid()));
  // The seconds of the conversions run with TIMES since it was emptied.
  const auto seconds = [&] {
    std::vector<double> s;
    std::ifstream f(times);
    for (double x = 0; f >> x;) s.push_back(x);
    std::remove(times.c_str());
    return s;
  };
  double per_record = 0;  // 216 nodes, 40,000 cases node after node
  for (const auto& [n, cases] : {std::pair{5, 40000}, std::pair{10, 9000}, std::pair{10, 5120}}) {
    std::remove(times.c_str());
    for (const char* order : {"case", "node"})
      ok = child({"vif2vin", std::to_string(cases), order, times, std::to_string(n)}, self) && ok;
    const std::vector<double> s = seconds();
    const int nodes = (n + 1) * (n + 1) * (n + 1);
    if (s.size() == 2 && s[0] > 0) {
      std::printf("    vif2vin, %d nodes x %d cases: node after node %.2fx case after case (target: at most 1.5x)\n", nodes,
                  cases, s[1] / s[0]);
      if (cases == 40000) per_record = s[1] / (double(nodes) * cases);
    }
  }
  ok = child({"vif2vin", "80000", "node", times, "5"}, self) && ok;
  const std::vector<double> s = seconds();
  if (s.size() == 1 && per_record > 0)
    std::printf("    vif2vin, 216 nodes node after node: a record at 80000 cases %.2fx one at 40000 (target: at most 1.25x)\n",
                s[0] / (216.0 * 80000) / per_record);
  return ok;
}

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "vif2vin") return vif2vin_sizes(argv[0]) ? 0 : 1;
  if (args.size() >= 3 && args[0] == "vif2vin")
    return vif2vin_cases(std::atoi(argv[2]), args[2], args.size() >= 4 && args[3] != "-" ? argv[4] : nullptr,
                         args.size() >= 5 ? std::atoi(argv[5]) : 10);
  if (!args.empty() && args[0] == "combinations") {
    std::vector<int> ks;
    for (std::size_t a = 1; a < args.size(); ++a) ks.push_back(std::atoi(args[a].c_str()));
    return combinations_grown(ks, argv[0]) ? 0 : 1;
  }
  if (!args.empty() && args[0] == "cases") {
    if (args.size() >= 3)
      return many_cases(std::atoi(argv[2]), args[2], args.size() >= 4 && args[3] != "-" ? argv[4] : nullptr,
                        args.size() >= 5 ? std::atoi(argv[5]) : 10, args.size() >= 6 ? std::atoi(argv[6]) : 1000,
                        args.size() >= 7 ? std::atoi(argv[7]) : 0);
    const int r = args.size() == 2 ? std::atoi(argv[2]) : 320;
    const bool ok = cases_doubled(r, {"case", "node", "shuffled"}, argv[0]);
    return vif2vin_orders(r, argv[0]) && ok ? 0 : 1;
  }
  if ((args.size() == 4 || args.size() == 5) && args[0] != "sub")
    return one(std::atoi(argv[1]), std::atoi(argv[2]), argv[3], std::atoi(argv[4]), args.size() == 5 ? std::atoi(argv[5]) : 1);
  if (!args.empty() && args[0] == "sub") {
    if (args.size() < 2 || sub_size(args[1]).first == 0) {
      std::fprintf(stderr, "keldar_bench sub small|8e3|1e4|1e5|1e6 [ascending|random [packed|block [COMBINATIONS]]]\n");
      return 2;
    }
    if (args.size() == 4 || args.size() == 5)
      return one_sub(args[1], args[2], args[3], args.size() == 5 ? std::clamp(std::atoi(argv[5]), 1, 2) : 2);
    bool ok = true;
    for (const char* numbering : {"ascending", "random"})
      for (const char* layout : {"packed", "block"})
        if (args.size() == 2 || args[2] == numbering) ok = child({"sub", args[1], numbering, layout}, argv[0]) && ok;
    return ok ? 0 : 1;
  }
  std::printf("times in seconds; each configuration in a process of its own\n");
  bool ok = true;
  const bool all = args.empty() || args[0] == "all";
  if (all) {
    for (const auto& [n, nodes] : {std::pair{22, 1000}, std::pair{47, 10000}, std::pair{100, 100000}})
      for (const char* mode : {"bins", "walk", "node"})
        ok = child({std::to_string(n), std::to_string(nodes), mode, "1"}, argv[0]) && ok;
    ok = child({"100", "100000", "bins", "10"}, argv[0]) && ok;
    // One case numbered 99999: the cases below it are looked for in the displacements' table.
    ok = child({"6", "60", "bins", "1", "99999"}, argv[0]) && ok;
  }
  if (all)
    for (const char* size : {"1e4", "1e5"}) ok = child({"sub", size}, argv[0]) && ok;
  if (all) ok = cases_doubled(320, {"case", "node", "shuffled"}, argv[0]) && ok;
  if (all) ok = vif2vin_orders(320, argv[0]) && ok;
  if (all) ok = vif2vin_sizes(argv[0]) && ok;
  if (all) ok = combinations_grown({}, argv[0]) && ok;
  return ok ? 0 : 1;
}

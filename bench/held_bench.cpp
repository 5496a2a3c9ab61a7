// bench/held_bench.cpp: the held table of the puts (ifrecords/held_table.hpp) timed where it matters: vif2vin
// converting a global model's formatted file whose displacement records come case after case, shuffled within each
// case or node after node, and the same conversion run in this program with the held table's limits lowered below
// the pieces of its table.
//
//   held_bench                 the standard set: 1,331 nodes x 1,280 cases in the three orders (vif2vin, and beside
//                              it KELDAR_BENCH_VIF2VIN's program where that is set); 216 nodes x 40,000 cases (a
//                              table of 8,438 pieces) case after case and node after node, by vif2vin and in this
//                              program at the build's limits and at limits below the table's pieces; 1,331 nodes x
//                              5,120 cases (6,655 pieces, one node's puts a row of 1,331 units apart) the same, with
//                              places for half the pieces
//   held_bench half N CASES    N^3 LHEX x CASES as the 1,331-node row: the build's limits and places for half the
//                              table's pieces
//   held_bench convert HELD KNOWN WAITING INPUT OUTPUT
//                              INPUT converted into OUTPUT as vif2vin converts it, with at most HELD pieces held,
//                              KNOWN known and WAITING entries waiting
//
// Each conversion is a process of its own, timed by its processor seconds (user and system), the least of its runs;
// every file written is compared byte for byte with vif2vin's of the same input. The global files come from
// keldar_bench (its line printed as it converts them once), which the build beside this program holds.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ifrecords/held_table.hpp"
#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/toolkit.hpp"
#include "platform/recio.hpp"
#include "runenv/files.hpp"
#include "runenv/install.hpp"
#include "runenv/message.hpp"

namespace {

using HeldTable = ifrecords::detail::HeldTable;

/// INPUT (formatted) converted into OUTPUT in result set 1 as vif2vin converts it, with the held table's limits
/// HELD, KNOWN and WAITING: 0, or 1 where a step failed.
int convert(std::size_t held, std::size_t known, std::size_t waiting, const std::string& input, const std::string& output) {
  std::int32_t nstars = 5, mstaru = 2;
  runenv::MESSAG(6, nstars, mstaru);
  std::string install(80, ' '), cpu(80, ' '), os(80, ' ');
  std::int32_t host = 0, lcase = 0, status = 0;
  runenv::SYSINF(install, cpu, os, host, lcase);
  std::int64_t ncda = 10;
  iftoolkit::VIFTOL(6, -1, ncda, std::array<std::int64_t, 2>{10, 21}, 2, std::array<std::int64_t, 2>{12, 13}, status);
  if (status != 0) return 1;
  HeldTable& h = ifrecords::detail::held_table();
  h.held_limit = held;
  h.known_limit = known;
  h.limit = waiting;
  std::string word = "NEW     ";
  ifrecords::OPEN73(1, "", output, "", word);
  std::int32_t ios = 0, ierr = 0, in = 8, out = 1;
  runenv::OPENRD(8, "", input, "", "OLD", "FORMATTED", ios);
  if (word.substr(0, 5) == "ERROR" || ios != 0) return 1;
  ifrecords::SRES73(in, "FORMATTED", out, "TREMAL", 0, ierr);
  ifrecords::MRES73(0, ierr);
  if (ierr < 0 || ifrecords::not_copied().count > 0) return 1;
  ifrecords::PSEL73(1, ierr);
  if (ierr < 0) return 1;
  ifrecords::CLOS73(0, ierr);
  platform::recio::flush_all();
  return ierr == 0 ? 0 : 1;
}

/// Runs ARGS (the program first) in the working folder, its output to /dev/null and ENV added to its environment:
/// its processor seconds (user and system), or a negative number where it did not end with exit code 0.
double run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0 && args[0] != KELDAR_BENCH_EXE) dup2(null, 1), dup2(null, 2);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    std::_Exit(127);
  }
  int status = 0;
  rusage r{};
  if (pid < 0 || wait4(pid, &status, 0, &r) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  const auto s = [](const timeval& t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); };
  return s(r.ru_utime) + s(r.ru_stime);
}

/// The least seconds of TIMES runs of ARGS (negative where one failed).
double least(const std::vector<std::string>& args, int times) {
  double best = 1e300;
  for (int k = 0; k < times; ++k) {
    const double t = run(args);
    if (t < 0) return t;
    best = std::min(best, t);
  }
  return best;
}

/// Whether the files A and B hold the same bytes.
bool same_bytes(const std::string& a, const std::string& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  std::vector<char> x(1 << 20), y(1 << 20);
  while (fa && fb) {
    fa.read(x.data(), static_cast<std::streamsize>(x.size()));
    fb.read(y.data(), static_cast<std::streamsize>(y.size()));
    if (fa.gcount() != fb.gcount() || !std::equal(x.begin(), x.begin() + fa.gcount(), y.begin())) return false;
  }
  return !fa && !fb;
}

/// GLOB.FEM of N^3 LHEX and CASES result cases in ORDER (case, shuffled, node), written by keldar_bench, which
/// converts it once with this build's vif2vin and prints its line.
bool global_file(int n, int cases, const std::string& order) {
  const std::string here = std::filesystem::current_path();
  return run({KELDAR_BENCH_EXE, "vif2vin", std::to_string(cases), order, "-", std::to_string(n)},
             {"KELDAR_BENCH_KEEP=" + here, std::string("KELDAR_BENCH_VIF2VIN=") + VIF2VIN_EXE}) >= 0 &&
         std::filesystem::exists("GLOB.FEM");
}

/// The vif2vin program on GLOB.FEM (the least of TIMES runs), its file kept as VIF2VIN.VIN; with
/// KELDAR_BENCH_VIF2VIN set, that program's seconds beside it (the two run in turn) and its file compared. False
/// where a run failed or a file differs.
bool programs(const std::string& label, int times) {
  const char* other = std::getenv("KELDAR_BENCH_VIF2VIN");
  double t = 1e300, u = 1e300;
  // Each writes GLOB.VIN (the key table names the file), kept under another name after each run.
  for (int k = 0; k < times; ++k) {
    t = std::min(t, run({VIF2VIN_EXE, "GLOB.FEM", "GLOB.VIN"}));
    std::filesystem::rename("GLOB.VIN", "VIF2VIN.VIN");
    if (other == nullptr) continue;
    u = std::min(u, run({other, "GLOB.FEM", "GLOB.VIN"}));
    std::filesystem::rename("GLOB.VIN", "OTHER.VIN");
  }
  std::printf("  %-28s vif2vin %6.2fs", label.c_str(), t);
  bool ok = t >= 0;
  if (other != nullptr) {
    const bool same = u >= 0 && same_bytes("OTHER.VIN", "VIF2VIN.VIN");
    std::printf(" | %s %6.2fs, this build %.3fx, files %s", other, u, t / u, same ? "the same" : "DIFFER");
    ok = ok && same;
  }
  std::printf("\n");
  return ok;
}

struct Limits {
  std::string id;
  std::size_t held, known;
};

/// N^3 LHEX ((N + 1)^3 nodes) x CASES, case after case and node after node, converted by vif2vin and in this
/// program at each of LIMITS (the build's first): the seconds, node after node over case after case (target: at
/// most 1.5x) and over the build's limits node after node (target: at most WITHIN), each file compared with
/// vif2vin's.
bool lowered_limits(const char* self, int n, int cases, const std::vector<Limits>& limits, double within) {
  const std::string size = std::to_string((n + 1) * (n + 1) * (n + 1)) + " x " + std::to_string(cases);
  std::vector<std::array<double, 2>> seconds(limits.size());
  bool ok = true;
  const char* orders[] = {"case", "node"};
  for (int o = 0; o < 2; ++o) {
    if (!global_file(n, cases, orders[o])) return false;
    ok = programs(size + " by " + orders[o], 2) && ok;
    for (std::size_t l = 0; l < limits.size(); ++l) {
      const double t = least({self, "convert", std::to_string(limits[l].held), std::to_string(limits[l].known),
                              std::to_string(HeldTable::kWaiting), "GLOB.FEM", "GLOB.VIN"},
                             2);
      const bool same = same_bytes("GLOB.VIN", "VIF2VIN.VIN");
      seconds[l][static_cast<std::size_t>(o)] = t;
      std::printf("    %-24s in this program %6.2fs, file %s\n", limits[l].id.c_str(), t, same ? "vif2vin's" : "DIFFERS");
      ok = ok && t >= 0 && same;
    }
  }
  std::printf("  %s: node after node over case after case (target: at most 1.5x), over the build's limits node "
              "after node (target: at most %.2fx)\n",
              size.c_str(), within);
  for (std::size_t l = 0; l < limits.size(); ++l)
    std::printf("    %-24s %5.2fx %5.2fx\n", limits[l].id.c_str(), seconds[l][1] / seconds[l][0],
                seconds[l][1] / seconds[0][1]);
  return ok;
}

/// The limits of the 1,331-node row: the build's, and places for half the pieces of the table of CASES cases
/// (as many held as known, and none held), where node after node sweeps through every piece.
std::vector<Limits> half_the_pieces(int nodes, int cases) {
  const std::size_t pieces = (static_cast<std::size_t>(nodes) * static_cast<std::size_t>(cases) + 1023) / 1024;
  const std::size_t half = pieces / 2, quarter = pieces / 4;
  return {{"build", HeldTable::kHeld, HeldTable::kKnown},
          {"held " + std::to_string(quarter) + ", known " + std::to_string(quarter), quarter, quarter},
          {"held 0, known " + std::to_string(half), 0, half}};
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 6 && args[0] == "convert")
    return convert(std::stoul(args[1]), std::stoul(args[2]), std::stoul(args[3]), args[4], args[5]);
  const bool half = args.size() == 3 && args[0] == "half";
  if (!args.empty() && !half) {
    std::fprintf(stderr, "held_bench [convert HELD KNOWN WAITING INPUT OUTPUT | half N CASES]\n");
    return 2;
  }
  const std::string self = std::filesystem::canonical("/proc/self/exe");
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("held-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  std::printf("the held table: processor seconds, each the least of its runs\n");
  bool ok = true;
  if (half) {
    const int n = std::stoi(args[1]), cases = std::stoi(args[2]);
    ok = lowered_limits(self.c_str(), n, cases, half_the_pieces((n + 1) * (n + 1) * (n + 1), cases), 1.5);
  } else {
    for (const char* order : {"case", "shuffled", "node"})
      ok = global_file(10, 1280, order) && programs(std::string("1331 x 1280 by ") + order, 3) && ok;
    ok = lowered_limits(self.c_str(), 5, 40000,
                        {{"build", HeldTable::kHeld, HeldTable::kKnown},
                         {"held 8000, known 8000", 8000, 8000},
                         {"held 4000, known 4000", 4000, 4000},
                         {"held 0, known 8000", 0, 8000},
                         {"held 500, known 500", 500, 500}},
                        1.25) &&
         ok;
    ok = lowered_limits(self.c_str(), 10, 5120, half_the_pieces(1331, 5120), 1.5) && ok;
  }
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return ok ? 0 : 1;
}

// bench/ds_keys_bench.cpp: storing records with integer-array keys in a work database set up as the
// application sets up its own (one directory, a block of 8388608 words, blocks of 1000 entries), the keys
// arriving in ascending and in random order, as the global element table is filled. Each configuration runs
// in a child process of its own; the parent prints the times and the ratio random / ascending.
//
//   ds_keys_bench                  10^4, 10^5 and 10^6 records
//   ds_keys_bench N ORDER          one configuration: ORDER ascending or random
//
// Every key is looked up afterwards and the walk in key order checked; a wrong answer ends with exit code 1.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "ds/ds.hpp"
#include "ds/typed_entries.hpp"
#include "runenv/message.hpp"

namespace {

using I4 = std::int32_t;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

int one(I4 n, bool random) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ds_keys_bench." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  ds::DSINIT(1, 4, 4, 8, 3, 6, 6, 8388608);
  I4 mxdir = 1, ierr = 0;
  ds::DSDBFO(9, 53, "BENCH.MOD", mxdir, ierr);
  std::string text = "BENCH";
  I4 mxtab = 96, mxfld = 288, msdir = 268435456;
  ds::DSDIRO(9, 1, 55, 0, 51, text, mxtab, mxfld, msdir, ierr);
  I4 t = 0, fext = 0, fint = 0, ftag = 0, ikt = 0, none = -2;
  ds::DSTAB(t, "ELE", 21, "elements");
  ds::DSFLD(fext, "ELE.EXT", 106, ikt, 1000, 2, -2, "external number");
  ikt = 0;
  ds::DSFLD(fint, "ELE.INT", 106, ikt, 1000, 2, -2, "internal number");
  ds::DSFLD(ftag, "ELE.TAG", 101, none, -2, -2, -2, "tag");
  ds::DSDIRU(9, 1, 0, " ", ierr);
  if (ierr != 0) return 1;

  std::vector<I4> ext(static_cast<std::size_t>(n));
  std::iota(ext.begin(), ext.end(), 1);
  if (random) std::shuffle(ext.begin(), ext.end(), std::mt19937(35));
  std::vector<I4> recs(static_cast<std::size_t>(n));
  const Clock::time_point t0 = Clock::now();
  for (I4 i = 0; i < n; ++i) {
    I4 rec = -1;
    ds::DSRECN(t, rec, ierr);
    if (ierr != 0) return 1;
    I4 tag = 0, len = 2;
    std::array<I4, 2> e{1, ext[static_cast<std::size_t>(i)]}, in{1, i + 1};
    ds::DSXIV1(ds::JPUT, t, rec, ftag, tag);
    ds::DSXIA1(ds::JPUT, t, rec, fext, e, 2, len);
    len = 2;
    ds::DSXIA1(ds::JPUT, t, rec, fint, in, 2, len);
    recs[static_cast<std::size_t>(i)] = rec;
  }
  const double store = seconds_since(t0);
  const Clock::time_point t1 = Clock::now();
  std::vector<I4> by_ext(static_cast<std::size_t>(n) + 1);
  for (I4 i = 0; i < n; ++i) by_ext[static_cast<std::size_t>(ext[static_cast<std::size_t>(i)])] = recs[static_cast<std::size_t>(i)];
  bool ok = true;
  for (I4 v = 1; v <= n; ++v) {
    I4 ix = 0, rec = 0;
    const std::array<I4, 2> key{1, v};
    ds::DSKIA1(t, fext, -2, key, 2, ix, rec);
    ok = ok && ix == v && rec == by_ext[static_cast<std::size_t>(v)];
    ds::DSADIX(t, fext, -2, v, rec);
    ok = ok && rec == by_ext[static_cast<std::size_t>(v)];
  }
  const double look = seconds_since(t1);
  const Clock::time_point t2 = Clock::now();
  ds::DSDBFS(9, 1, ierr);
  const double save = seconds_since(t2);
  std::printf("%9d %-9s store %8.3f s  look-up %7.3f s  save %7.3f s%s\n", n, random ? "random" : "ascending", store,
              look, save, ok ? "" : "  WRONG");
  std::fflush(stdout);
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return ok && ierr == 0 ? 0 : 1;
}

// Runs one configuration in a child process and returns its wall time (negative on failure).
double run_child(I4 n, bool random) {
  const Clock::time_point t0 = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) std::_Exit(one(n, random));
  int status = 0;
  waitpid(pid, &status, 0);
  const double s = seconds_since(t0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1.0;
}

}  // namespace

int main(int argc, char** argv) {
  I4 one_prunit = 6, nstars = 5, mstaru = 2;
  runenv::MESSAG(one_prunit, nstars, mstaru);
  if (argc == 3) return one(std::atoi(argv[1]), std::string(argv[2]) == "random");
  int rc = 0;
  for (I4 n : {10000, 100000, 1000000}) {
    const double a = run_child(n, false), r = run_child(n, true);
    if (a < 0 || r < 0) rc = 1;
    std::printf("%9d records: random / ascending %.2f\n", n, a > 0 ? r / a : 0.0);
  }
  return rc;
}

// tests/ifrecords/held_fixture.hpp: what the held table's tests share: a table of R cases and N nodes larger
// than a small buffer pool on DIR/held.vin, the records put and got by (case, node), the invariants checked,
// the file read with the data handling system's own transfers, and a child process for a run that may die.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/test_support.hpp"
#include "dhs/dhs.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "ifrecords/results_fixture.hpp"

namespace held_test {

using namespace ifrecords;
using F = std::vector<float>;

constexpr I4 R = 24, N = 640;  // cases and nodes: a table of 15 blocks beside a pool of fewer buffers
inline const std::string kGroup = "MYNODES";
using Model = std::map<std::pair<int, int>, F>;  // (case, node) -> the record put

inline F record(int c, int v, float salt = 0) {
  return {6, float(c), float(v), float(1000 * c + v) + salt, 0.5f * float(v), -float(c)};
}

inline I8 ind_of(const std::string& name) {
  I8 ind = 0;
  I4 nref = 0, irec = 0, ierr = 0;
  FGRO73(name, ind, nref, irec, ierr);
  return ind;
}

// The record library's areas, the buffer pool's and the held table's invariants, its bits against the file.
inline void sound() {
  ASSERT_TRUE(detail::held_table().consistent());
  ASSERT_TRUE(detail::held_table().knows_the_file());
  ASSERT_TRUE(dhs::pool_consistent());
  ASSERT_TRUE(rdir73().consistent());
}

// A small pool (or one of AREA words) and DIR/held.vin (MD-file 3) as the current input and output, with the
// table of R cases and N nodes laid out.
inline void start(const std::string& dir, std::int64_t area = 12000) {
  ifrecords_test::start_vin(dir, "held", true, {.md_files = 4, .area = area});
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  I4 ierr = 0;
  PTAB73(kGroup, std::array<I4, 3>{R, N, 0}, 2, ierr);
  ASSERT_EQ(ierr, 0);
  if (area == 12000) {
    ASSERT_LT(dhs::dhscom().AREA.NRBUF, R * N / 1024);  // the table does not fit the pool
  }
}

inline I4 put(const std::string& name, const F& rec) {
  I4 ierr = 99, maxw = static_cast<I4>(rec.size());
  PRES73(name, maxw, rec, maxw, ierr);
  return ierr;
}

// Every case of nodes FROM..TO, node after node.
inline void put_nodes(Model& m, int from, int to) {
  for (int v = from; v <= to; ++v)
    for (int c = 1; c <= R; ++c) {
      const F rec = record(c, v);
      ASSERT_EQ(put(kGroup, rec), 0) << c << ' ' << v;
      m[{c, v}] = rec;
    }
  sound();
}

inline F got(int c, int v, I4& ierr) {
  F rec(16, -1);
  I4 nwr = 0;
  GRES73(kGroup, nwr, std::array<I4, 2>{c, v}, 2, rec, 16, ierr);
  rec.resize(static_cast<std::size_t>(std::max<I4>(nwr, 0)));
  return rec;
}

// Every record of the model by its references.
inline void reads_back(const Model& m) {
  for (const auto& [key, rec] : m) {
    I4 ierr = 0;
    ASSERT_EQ(got(key.first, key.second, ierr), rec) << key.first << ' ' << key.second;
    ASSERT_EQ(ierr, 0);
  }
}

// Words [AT, AT + N) (single-precision units) of MD-file 3, with the data handling system's own transfer.
inline F words_at(I8 at, I8 n) {
  std::vector<std::int32_t> w(static_cast<std::size_t>(n));
  I8 p = at;
  dhs::MARS02(3, p, n, w);
  F f;
  for (const std::int32_t x : w) f.push_back(std::bit_cast<float>(x));
  return f;
}

// Whether the held table holds no unit that the file does not: no entry waits, no held piece is changed.
inline bool written_back() {
  const detail::HeldTable& h = detail::held_table();
  return h.live == 0 && std::ranges::none_of(h.held, [](const detail::HeldTable::Held& p) { return p.lo != 0; });
}

// The held table's limits: pieces held and known, entries waiting.
inline void limit_held_table(std::size_t held, std::size_t known, std::size_t waiting) {
  detail::held_table().held_limit = held;
  detail::held_table().known_limit = known;
  detail::held_table().limit = waiting;
}

// Runs WRITE in a child process (its failures noted in DIR/failed.txt, empty when none); false when the child
// did not end normally.
inline bool in_child(const std::string& dir, const std::function<void()>& write) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const testing::TestResult& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
    const int before = result.total_part_count();
    write();
    bool failed = false;
    for (int k = before; k < result.total_part_count(); ++k) failed = failed || result.GetTestPartResult(k).failed();
    keldar_test::write_file(dir + "/failed.txt", failed ? "failed" : "");
    std::fflush(nullptr);
    _exit(0);
  }
  int child = 0;
  return waitpid(pid, &child, 0) == pid && WIFEXITED(child) && WEXITSTATUS(child) == 0;
}

}  // namespace held_test

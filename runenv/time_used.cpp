// runenv/time_used.cpp: TIMUSE, the time account of a run and its reports on the data handling system's
// print unit.
#include "runenv/time_used.hpp"

#include <cmath>
#include <string>

#include "dhs/dhs.hpp"
#include "platform/edit.hpp"
#include "platform/os.hpp"
#include "platform/recio.hpp"

namespace runenv {
namespace {

constexpr double kDay = 86400.0;

// Process-wide clock state: the previous reading (seconds within the clock's day) and the day offset,
// which grows by a day whenever a reading is smaller than the one before (the clock passed midnight).
struct ClockState {
  double previous = 0.0;
  double day_offset = 0.0;
};
ClockState& clock_state() {
  static ClockState s;
  return s;
}

double clock_seconds(std::int64_t ticks, std::int64_t rate) {
  if (rate <= 0) return clock_state().previous + clock_state().day_offset;
  const std::int64_t per_day = rate * 86400;
  std::int64_t in_day = ticks % per_day;
  if (in_day < 0) in_day += per_day;
  const double reading = static_cast<double>(in_day) / static_cast<double>(rate);
  ClockState& s = clock_state();
  if (reading < s.previous) s.day_offset += kDay;
  s.previous = reading;
  return reading + s.day_offset;
}

void print(const std::string& line) {
  platform::recio::write_line(static_cast<std::int32_t>(dhs::dhscom().IW), line);
}

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string f103(double v) { return platform::edit::fmt_f(v, 10, 3); }
std::string f102(double v) { return platform::edit::fmt_f(v, 10, 2); }
bool channel_shown(double h) { return h > 2.0; }

// The three-line block with the channel time (mode -1, and modes from 3 when the channel time shows).
void print_channel_block(double T, double C, double H) {
  print("");
  print(blanks(5) + "TIME USED  (IN SECONDS)");
  print(blanks(12) + " CAU TIME        :" + f103(C));
  print(blanks(12) + " CHANNEL TIME    :" + f103(H));
  print(blanks(12) + " REAL-CLOCK TIME :" + f103(T));
}

// Mode 2: the clock as days and time of day (3725 s: " 0 01:02:05"), then the processor time.
void print_absolute(double T, double C, double H) {
  const std::int64_t r = std::llround(std::fabs(T));
  const std::int64_t days = r / 86400, rest = r % 86400;
  const std::int64_t h = rest / 3600, m = rest % 3600 / 60, s = rest % 60;
  auto two = [](std::int64_t v) { return platform::edit::fmt_i(v / 10, 1) + platform::edit::fmt_i(v % 10, 1); };
  print("");
  print(blanks(5) + "REAL-CLOCK TIME:" + blanks(12) + platform::edit::fmt_i(days, 2) + " " + two(h) + ":" + two(m) +
        ":" + two(s));
  if (channel_shown(H)) {
    print(blanks(5) + "TOTAL CAU TIME IN SECONDS    :" + blanks(3) + f103(C));
    print(blanks(5) + "TOTAL CHANNEL TIME IN SECONDS:" + blanks(3) + f103(H));
  } else {
    print(blanks(5) + "TOTAL CPU TIME IN SECONDS:" + blanks(3) + f103(C));
  }
}

void print_used(double T, double C, double H) {
  if (channel_shown(H)) return print_channel_block(T, C, H);
  print("");
  print(blanks(5) + "TIME USED  (IN SECONDS)");
  print(blanks(12) + " CPU TIME        :" + f103(C));
  print(blanks(12) + " REAL-CLOCK TIME :" + f103(T));
}

}  // namespace

void time_use_at(std::int64_t TICKS, std::int64_t RATE, float CPU, double& T, double& C, double& H,
                 std::int32_t MODE) {
  if (MODE == -1) return print_channel_block(T, C, H);
  if (MODE <= -2) {
    print(blanks(46) + "CPU Time:" + f102(C) + "   Clock Time:" + f102(T) + "   Channel Time:" + f102(H));
    return;
  }
  const double clock = clock_seconds(TICKS, RATE);
  const double cpu = static_cast<double>(CPU);
  const double channel = 0.0;  // this platform has no channel time
  if (MODE == 0 || MODE == 2) {
    T = clock;
    C = cpu;
    H = channel;
    if (MODE == 2) print_absolute(T, C, H);
    return;
  }
  T = clock - T;
  if (T < 0.0) T += kDay;
  C = cpu - C;
  H = channel - H;
  if (MODE >= 3) print_used(T, C, H);
}

void TIMUSE(double& T, double& C, double& H, std::int32_t MODE) {
  if (MODE < 0) return time_use_at(0, 0, 0.0f, T, C, H, MODE);
  time_use_at(platform::os::clock_count(), platform::os::clock_rate(), static_cast<float>(platform::os::cpu_seconds()),
              T, C, H, MODE);
}

}  // namespace runenv

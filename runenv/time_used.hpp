// runenv/time_used.hpp: the time account of a run (real clock, processor time, channel time) and its
// printed reports.
#pragma once

#include <cstdint>

namespace runenv {

/// Time account in seconds. T real clock, C processor time, H channel time (always 0 here), all in/out.
/// MODE 0: absolute readings; 1: the time used since the values passed in (a negative clock difference
/// gets 86400 added); 2: readings, printed as days and time of day and processor time; 3 or more: the
/// differences, printed as "TIME USED  (IN SECONDS)"; -1: prints the values passed in as three lines;
/// -2 or less: prints them on one line. The reports go to the data handling system's print unit.
void TIMUSE(double& T, double& C, double& H, std::int32_t MODE);

/// TIMUSE on given readings in place of the platform's: the clock's tick count TICKS at RATE ticks per
/// second and the processor seconds CPU.
void time_use_at(std::int64_t TICKS, std::int64_t RATE, float CPU, double& T, double& C, double& H,
                 std::int32_t MODE);

}  // namespace runenv

// iftoolkit/start_count.cpp: the toolkit's start count and re-start flag.
#include "iftoolkit/start_count.hpp"

namespace iftoolkit {

namespace {
/// Rule: the count only grows, by one for each run of the start-up's body; the flag changes only through
/// set_restart_flag.
struct StartState {
  std::int32_t count = 0;
  std::int32_t restart_flag = 0;
};
StartState state;
}  // namespace

std::int32_t VIFCNT() { return state.count; }
std::int32_t VIFFLG() { return state.restart_flag; }
std::int32_t raise_start_count() { return ++state.count; }
void set_restart_flag(std::int32_t flag) { state.restart_flag = flag; }

}  // namespace iftoolkit

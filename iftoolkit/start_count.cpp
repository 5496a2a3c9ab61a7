// iftoolkit/start_count.cpp: the toolkit's start count and re-start flag.
#include "iftoolkit/start_count.hpp"

namespace iftoolkit {

namespace {
std::int32_t start_count = 0;
std::int32_t restart_flag = 0;
}  // namespace

std::int32_t VIFCNT() { return start_count; }
std::int32_t VIFFLG() { return restart_flag; }
std::int32_t raise_start_count() { return ++start_count; }
void set_restart_flag(std::int32_t flag) { restart_flag = flag; }

}  // namespace iftoolkit

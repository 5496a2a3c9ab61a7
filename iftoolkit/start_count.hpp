// iftoolkit/start_count.hpp: the toolkit's start count and re-start flag. The data handling system's file
// layer asks both when it names scratch files; the toolkit start-up raises the count.
#pragma once

#include <cstdint>

namespace iftoolkit {

/// How many times the toolkit start-up has run its body: 0 before the first start-up.
std::int32_t VIFCNT();
/// The re-start flag, 0 at process start; true when its lowest bit is 1.
std::int32_t VIFFLG();
/// Adds 1 to the start count and returns the new count (called by the toolkit start-up first thing).
std::int32_t raise_start_count();
/// Stores FLAG as the re-start flag (nothing in the program calls it).
void set_restart_flag(std::int32_t flag);

}  // namespace iftoolkit

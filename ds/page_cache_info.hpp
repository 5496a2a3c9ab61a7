// ds/page_cache_info.hpp: the one value of the data structure system's control table that the run
// environment reads: the number of pages of the page cache (cache words / 4096).
#pragma once

#include <cstdint>

namespace ds {

/// Pages of the page cache; 0 before the data structure system is started.
std::int32_t page_cache_pages();

}  // namespace ds

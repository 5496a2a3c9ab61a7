// ds/page_cache_info.cpp: the page count of the page cache. The data structure system is not built yet:
// until it is, the cache has no pages.
#include "ds/page_cache_info.hpp"

namespace ds {

std::int32_t page_cache_pages() { return 0; }

}  // namespace ds

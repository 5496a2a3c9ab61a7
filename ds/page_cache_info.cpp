// ds/page_cache_info.cpp: the page count of the page cache (MXPAG of the control table), 0 before DSINIT.
#include "ds/page_cache_info.hpp"

#include "ds/ds.hpp"

namespace ds {

std::int32_t page_cache_pages() { return dscomn().size() >= WCBCT ? IA(MXPAG) : 0; }

}  // namespace ds

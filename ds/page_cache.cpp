// ds/page_cache.cpp: the page cache. The pages of DSCOMN cache the virtual spaces of the open directories:
// a data area is brought in whole, in consecutive pages, and found through its directory's page map.
//
/* THE PAGE CACHE
** (1) A free page has all four page words 0; a page in use has an owner (ALPAG): d > 0 data of directory
**     slot d, -d its description area, -(MCDIR+1) the control area. NOPAG counts the pages in use.
** (2) A page map entry that is not JNONE is the first word of a data page of its directory whose stamp
**     TMPAG is positive (the first page of its area); the further pages of a multi-page area follow it
**     with the same owner and TMPAG negative.
** (3) A changed page (CDPAG -1) is written to its directory's file before it is reused (eviction) and
**     when its directory is saved.
** (4) A page with a positive fix count is never chosen for eviction.
** free -> clean [DSIPAL for a page-in or a new area]   clean -> changed [DSPAGE 43, 44]
** changed/clean -> free or reused [eviction in DSIPAL, after the write-back; DSIPRL]
** A translation is counted by translate() and a use stamped by stamp_page() (internal.hpp), for every
** routine; the test build checks a stamped page's words (1) after each stamp and (1)-(2) everywhere after
** each allocation (DSIPAL) and page-in (page_in_area) with page_cache_consistent().
*/
#include <algorithm>
#include <cstdlib>

#include "ds/internal.hpp"
#include "platform/recio.hpp"

namespace ds {

namespace {

// The page words of page j set free.
void free_page(std::int32_t j) { ALPAG(j) = FXPAG(j) = CDPAG(j) = TMPAG(j) = 0; }

// The area that begins data page j of directory d: its head address and size, checked against the space.
}  // namespace

PageArea area_of_page(std::int32_t d, std::int32_t j) {
  PageArea a;
  const std::int32_t x = std::abs(IA(page_start(j)));
  if (!valid_address(d, x)) return a;
  const std::int32_t w = x / 8;
  const std::int32_t L = IA(page_start(j) + 4);
  if (L < WWHED + WWTAL || L > MSDIRW(d) - w) return a;
  const DirectoryMaps m = maps_of(d);
  a.vp = w / JLNPAG;
  if (a.vp >= m.pages || IA(m.cma + a.vp) != page_start(j)) return a;  // the map must lead back here
  a.size = L;
  a.ok = true;
  return a;
}

DirectoryMaps maps_of(std::int32_t d) {
  DirectoryMaps m;
  const std::int32_t a = CMDIR(d);
  const std::int32_t mxtab = IA(a), mxfld = IA(a + 1);
  m.pages = szpav(MSDIRW(d));
  m.dba = a + 30 + 39 * mxtab + 31 * mxfld;
  m.cma = m.dba + m.pages;
  return m;
}

std::int32_t DSIPGI(std::int32_t& IADDR, std::int32_t LENGTH, std::int32_t) {
  const std::int32_t k = translate(IADDR, LENGTH);
  if (IADDR < 0) IADDR = IADDR == INT32_MIN ? JMXINT : -IADDR;
  return k;
}

std::int32_t located_nowhere(std::int32_t x) {
  fatal(-40, "DSIPGI", {x, x > 0 ? x / 8 / JLNPAG : -1});
  return 1;  // not reached: the report ends the run
}

namespace {

// page_in: the pages taken, the records read and the area's size word checked (JNONE on any failure).
std::int32_t page_in_area(std::int32_t x, std::int32_t length, bool alone) {
  const std::int32_t d = CT(CCDIR);
  const std::int32_t w = x / 8, vp = w / JLNPAG, offset = w % JLNPAG;
  ++CT(FLPAG);
  const std::int32_t most = szpav(MSDIRW(d)) - vp;  // pages left in the space
  // Reads the area's records into N new pages; GOT the records read (an estimate may pass the file's end:
  // the records after the first that cannot be read are left out, the area's size decides).
  const auto read_in = [&](std::int32_t n, std::int32_t& start, std::int32_t& got) {
    std::int32_t ierr = 0;
    DSIPAL(1, n, d, 1, vp, start, ierr);
    if (ierr != 0) return false;
    got = 0;
    for (; got < n; ++got) {
      DSIFRD(UNDIR(d), JLNFRC, IA(CT(OFDBA) + vp) + got, 1, start + got * JLNPAG, block(), ierr);
      if (ierr != 0) break;
    }
    if (got == 0) {
      DSIPRL(n, d, start);  // pages that hold nothing are given back at once
      static_cast<void>(report(-13, "DSIPGI", {ierr}, unit_file_name(UNDIR(d))));  // the caller sees no page
      return false;
    }
    IA(CT(OFCMA) + vp) = start;
    return true;
  };
  const auto incomplete = [&](std::int32_t n, std::int32_t start) {
    DSIPRL(n, d, start);
    IA(CT(OFCMA) + vp) = JNONE;
    static_cast<void>(report(-13, "DSIPGI", {-1}, unit_file_name(UNDIR(d))));  // the caller sees JNONE
    return JNONE;
  };
  const std::int32_t n = std::min(length <= 0 ? 1 : (length - 1) / JLNPAG + 1, most);
  std::int32_t start = 0, got = 0;
  if (!read_in(n, start, got)) return JNONE;
  std::int32_t k = start + offset;
  if (alone) return k;
  // The area's size word decides how many pages it really needs; it comes from the file: checked first.
  const std::int32_t L = IA(k + 4);
  const bool fits = L <= JLNPAG ? offset + L <= JLNPAG : offset == 0;  // small areas stay in their page
  if (L < WWHED + WWTAL || L > MSDIRW(d) - w || !fits) return incomplete(n, start);
  const std::int32_t e = (L - 1) / JLNPAG + 1;
  if (e <= n) {
    if (e > got) return incomplete(n, start);
    if (e < n) DSIPRL(n - e, d, start + e * JLNPAG);
    return k;
  }
  DSIPRL(n, d, start);
  IA(CT(OFCMA) + vp) = JNONE;
  if (e > most || !read_in(e, start, got)) return JNONE;
  if (got < e) return incomplete(e, start);
  return start + offset;
}

}  // namespace

std::int32_t page_in(std::int32_t x, std::int32_t length, bool alone) {
  const std::int32_t k = page_in_area(x, length, alone);
  assert(page_cache_consistent());
  return k;
}

void DSIPAL(std::int32_t IREPRT, std::int32_t NPAG, std::int32_t IOWNER, std::int32_t ICODE, std::int32_t IVPAG,
            std::int32_t& ISTART, std::int32_t& IERR) {
  (void)IVPAG;
  ISTART = 0;
  IERR = 0;
  const std::int32_t P = CT(MXPAG);
  std::int32_t window = -1;  // first page of the chosen window
  // The page words are read straight from their arrays (each checked to lie in the block once): the scan
  // passes every page for each allocation.
  const auto page_array = [&](ControlWord offset) -> const std::int32_t* {
    const std::int64_t at = CT(offset);
    return P > 0 && the_dscomn.holds(at) && the_dscomn.holds(at + P - 1) ? &IA(at) : nullptr;
  };
  const std::int32_t *al = page_array(OFALP), *fx = page_array(OFFXP), *tm = page_array(OFTMP);
  if (NPAG == 1 && al && fx && tm) {
    // One page: the first free page from RBPAG round the block, else the oldest page neither fixed nor inside
    // a multi-page area, the first of equal age from RBPAG; what the windows' search below finds for one page.
    // A page's age (0 .. JMXINT - 1) as 32-bit words, -1 where it cannot go: one pass over every page finds
    // the oldest age and whether a page is free, a second from RBPAG the page.
    const std::int32_t timec = CT(TIMEC);
    std::int32_t s = CT(RBPAG);
    if (s >= P || s < 0) s = 0;
    const auto age = [&](std::int32_t p) {
      const std::int32_t t = tm[p];
      const bool goes = (al[p] > 0) & (fx[p] <= 0) & (t >= 0);
      return goes ? timec - t + (timec < t ? JMXINT : 0) : -1;
    };
    std::int32_t oldest = -1, free_pages = 0;
    for (std::int32_t p = 0; p < P; ++p) {
      oldest = std::max(oldest, age(p));
      free_pages += al[p] == 0;
    }
    const auto first = [&](auto is) {
      for (std::int32_t p = s; p < P; ++p)
        if (is(p)) return p;
      for (std::int32_t p = 0; p < s; ++p)
        if (is(p)) return p;
      return -1;
    };
    if (free_pages > 0) window = first([&](std::int32_t p) { return al[p] == 0; });
    else if (oldest >= 0) window = first([&](std::int32_t p) { return age(p) == oldest; });
  } else if (NPAG >= 1 && NPAG <= P && al && fx && tm) {
    const std::int64_t timec = CT(TIMEC);
    std::int32_t s = CT(RBPAG);
    if (s >= P || s < 0) s = 0;
    std::int32_t free_run = 0, evict_run = 0, first_block = -1, end = -1;
    bool wrapped = false;
    std::int64_t best_age = -1;
    for (std::int32_t p = s;;) {
      const std::int32_t owner = al[p];
      const bool blocking = owner < 0 || (owner > 0 && fx[p] > 0);
      if (blocking) {
        free_run = evict_run = 0;
        if (!wrapped && first_block < 0) first_block = p;
      } else if (owner == 0) {
        ++free_run;
        ++evict_run;
      } else {
        free_run = 0;
        ++evict_run;
      }
      if (free_run >= NPAG) {
        window = p - NPAG + 1;
        break;
      }
      if (evict_run >= NPAG) {
        const std::int32_t q = p - NPAG + 1;
        if (tm[q] >= 0) {  // not inside a multi-page area; a free page (stamp 0) begins a window too
          std::int64_t age = timec - tm[q];
          if (timec < tm[q]) age += JMXINT;
          if (age > best_age) {
            best_age = age;
            window = q;
          }
        }
      }
      if (wrapped && p >= end) break;
      if (!wrapped && p == P - 1) {
        wrapped = true;
        free_run = evict_run = 0;
        end = first_block >= 0 ? first_block - 1 : P - 1;
        if (end < 0) break;
        p = 0;
        continue;
      }
      ++p;
    }
  }
  if (window < 0) {
    IERR = -10;
    if (IREPRT % 2 != 0) {
      DSDUMP(CT(IDUNI), 0);
      IERR = report(-10, "DSIPAL", {NPAG * JLNPAG});
    }
    return;
  }
  const std::int32_t entry_dir = CT(CCDIR);
  const std::int32_t last = window + NPAG - 1;
  for (std::int32_t j = window; j <= last; ++j) {
    const bool used = ALPAG(j) != 0;
    if (used) --CT(NOPAG);
    if (used && TMPAG(j) > 0 && ALPAG(j) > 0) {
      const std::int32_t d = ALPAG(j);
      DSIDCU(d);
      const PageArea a = area_of_page(d, j);
      if (!a.ok) {
        // A page whose head does not lead back to it through the map: the block is damaged.
        DSIDCU(entry_dir);
        fatal(-40, "DSIPAL", {IA(page_start(j)), j});
        return;
      }
      if (CDPAG(j) < 0) {
        std::int32_t ierr = 0;
        const std::int32_t n = std::min((a.size - 1) / JLNPAG + 1, P - j);
        DSIFWT(UNDIR(d), JLNFRC, IA(CT(OFDBA) + a.vp), n, page_start(j), block(), ierr);
        if (ierr != 0) {
          // The failing page stays mapped and changed; the pages taken before it are given back.
          static_cast<void>(report(-14, "DSIPAL", {ierr}, unit_file_name(UNDIR(d))));  // IERR: the I/O status, below
          ++CT(NOPAG);
          for (std::int32_t i = window; i < j; ++i) free_page(i);
          DSIDCU(entry_dir);
          IERR = ierr;
          return;
        }
      }
      IA(CT(OFCMA) + a.vp) = JNONE;
    }
    ALPAG(j) = IOWNER;
    FXPAG(j) = 0;
    CDPAG(j) = ICODE;
    TMPAG(j) = j == window ? CT(TIMEC) : -CT(TIMEC);
  }
  for (std::int32_t j = last + 1; j < P && TMPAG(j) < 0 && ALPAG(j) > 0; ++j) {
    free_page(j);
    --CT(NOPAG);
  }
  CT(RBPAG) = last + 1;
  DSIDCU(entry_dir);
  ISTART = page_start(window);
  CT(NOPAG) += NPAG;
  assert(page_cache_consistent());
}

void DSIPRL(std::int32_t NPAG, std::int32_t IDIR, std::int32_t ISTART) {
  const std::int32_t P = CT(MXPAG);
  if (NPAG > 0) {
    const std::int32_t first = page_of(ISTART);
    for (std::int32_t j = std::max(first, 0); j < std::min(first + NPAG, P); ++j) {
      if (ALPAG(j) != 0) --CT(NOPAG);
      free_page(j);
    }
    return;
  }
  for (std::int32_t j = 0; j < P; ++j) {
    if (ALPAG(j) != IDIR && ALPAG(j) != -IDIR) continue;
    --CT(NOPAG);
    free_page(j);
  }
}

void page_use_refused(std::int32_t MODE, std::int32_t IADDR) {
  if (CT(ICHCK) < 3) return;  // never used as an index below
  const std::int32_t d = CT(CCDIR);
  const bool valid = d >= 1 && valid_address(d, IADDR);
  if (map_entry(IADDR) == JNONE) return fatal(-40, "DSPAGE", {IADDR, valid ? IADDR / 8 / JLNPAG : -1});
  fatal(-27, "DSPAGE", {MODE});
}

bool page_cache_consistent() {
  const std::int32_t P = CT(MXPAG);
  std::int32_t used = 0;
  for (std::int32_t j = 0; j < P; ++j) {
    if (ALPAG(j) == 0) {
      if (FXPAG(j) != 0 || CDPAG(j) != 0 || TMPAG(j) != 0) return false;  // (1)
      continue;
    }
    ++used;
    if (CDPAG(j) == 0) return false;
    if (TMPAG(j) < 0 && (j == 0 || ALPAG(j - 1) != ALPAG(j))) return false;  // (2) a further page follows its area
  }
  if (used != CT(NOPAG)) return false;
  for (std::int32_t d = 1; d <= CT(MCDIR); ++d) {
    if (IDDIRW(d) == 0) continue;
    const DirectoryMaps m = maps_of(d);
    for (std::int32_t vp = 0; vp < m.pages; ++vp) {
      const std::int32_t k = IA(m.cma + vp);
      if (k == JNONE) continue;
      if ((k - 1) % JLNPAG != 0 || page_of(k) >= P) return false;
      if (ALPAG(page_of(k)) != d || TMPAG(page_of(k)) <= 0) return false;  // (2)
    }
  }
  return true;
}

}  // namespace ds

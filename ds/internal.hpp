// ds/internal.hpp (internal to ds/): the page arrays and the directory list by name.
#pragma once

#include <cstdint>
#include <string>

#include "ds/ds.hpp"

namespace ds {

// Page p's words of the page arrays (p = 0 .. MXPAG - 1).
inline std::int32_t& ALPAG(std::int32_t p) { return IA(CT(OFALP) + p); }
inline std::int32_t& FXPAG(std::int32_t p) { return IA(CT(OFFXP) + p); }
inline std::int32_t& CDPAG(std::int32_t p) { return IA(CT(OFCDP) + p); }
inline std::int32_t& TMPAG(std::int32_t p) { return IA(CT(OFTMP) + p); }
/// Index of the first word of page p.
inline std::int32_t page_start(std::int32_t p) { return JLNPAG * p + 1; }
/// Page of DSCOMN index k.
inline std::int32_t page_of(std::int32_t k) { return (k - 1) / JLNPAG; }

// Directory slot d's words of the directory list (d = 1 .. MCDIR).
inline std::int32_t& UNDIR(std::int32_t d) { return IA(CT(OFUND) + d); }
inline std::int32_t& IDDIRW(std::int32_t d) { return IA(CT(OFIDD) + d); }
inline std::int32_t& DOSTAW(std::int32_t d) { return IA(CT(OFDOS) + d); }
inline std::int32_t& XXUNIW(std::int32_t d) { return IA(CT(OFXXU) + d); }
inline std::int32_t& PMDIR(std::int32_t d) { return IA(CT(OFPMD) + d); }
inline std::int32_t& NEDIR(std::int32_t d) { return IA(CT(OFNED) + d); }
inline std::int32_t TXDIR_at(std::int32_t d) { return CT(OFTXD) + 20 * d - 19; }
inline std::int32_t& CMDIR(std::int32_t d) { return IA(CT(OFCMD) + d); }
inline std::int32_t& DBDIRW(std::int32_t d) { return IA(CT(OFDBD) + d); }
inline std::int32_t& SZDDTW(std::int32_t d) { return IA(CT(OFSZD) + d); }
inline std::int32_t& MSDIRW(std::int32_t d) { return IA(CT(OFMSD) + d); }
inline std::int32_t& LSTRC(std::int32_t d) { return IA(CT(OFLST) + d); }

/// Pages of a virtual space of MSDIR words.
inline std::int32_t szpav(std::int32_t msdir) { return (msdir - 1) / JLNPAG + 1; }

/// Offsets of directory slot d's description area: the page map's first word and the disc address map's.
struct DirectoryMaps {
  std::int32_t dba = 0, cma = 0, pages = 0;
};
DirectoryMaps maps_of(std::int32_t d);

/// The area that begins data page j of directory slot d: its virtual page and size, checked against the
/// directory's space and its page map (ok false when the page's head does not lead back to it).
struct PageArea {
  bool ok = false;
  std::int32_t vp = 0, size = 0;
};
PageArea area_of_page(std::int32_t d, std::int32_t j);

// Description words of the current directory (1-based word k of an entry).
inline std::int32_t& DCT(std::int32_t k) { return IA(CT(OFDCT) + k - 1); }
inline std::int32_t& TAB(std::int32_t t, std::int32_t k) { return IA(CT(OFTAB) + 29 * t + k - 1); }
inline std::int32_t& FLD(std::int32_t f, std::int32_t k) { return IA(CT(OFFLD) + 31 * f + k - 1); }
inline std::int32_t& RCA(std::int32_t t, std::int32_t k) { return IA(CT(OFRCA) + 10 * t + k - 1); }
// Their words by name.
namespace tw {
enum : std::int32_t { INIST = 1, ICODE = 2, ILTAB = 3, IFFLD = 4, IVFLD = 5, NOKEY = 6, IFKEY = 7, NMTAB = 8, TXTAB = 12 };
}
namespace fw {
enum : std::int32_t { KDFLD = 1, IOFLD = 2, IPFLD = 3, INFLD = 4, IDTBF = 5, LAFLD = 6, LSFLD = 7, IKTAB = 8, LBLCK = 9,
                      NMFLD = 10, TXFLD = 14 };
}
namespace aw {
enum : std::int32_t { NOREC = 1, IAFST = 2, IALST = 3, SZREC = 4, NDREC = 5, NAREC = 6, ISKEY = 7, NLEVL = 8, IATBL = 9,
                      IATB2 = 10 };
}
namespace dw {
enum : std::int32_t { MXTAB = 1, MXFLD = 2, IDTBC = 3, IDFLC = 4, SZDIR = 5, IADEL = 6, SDDIR = 7, NDDIR = 8, MXDEL = 9,
                      SZMIN = 10 };
}

/// The words of a field's description that the record and access routines read: kind, offset, next field,
/// lengths and key table (all 0, as IA reads words outside the block, when the entry does not lie in the
/// block). One look at the entry in place of a check of the block for each word.
struct FieldWords {
  std::int32_t kind = 0, io = 0, next = 0, la = 0, ls = 0, ikt = 0;
};
inline FieldWords field_words(std::int32_t f) {
  const std::int64_t at = CT(OFFLD) + 31LL * f - 1;  // IA(at + k) is word k of the field's entry
  if (!dscomn().holds(at + fw::KDFLD) || !dscomn().holds(at + fw::IKTAB)) return {};
  const std::int32_t* w = dscomn().first + (at - 1);  // w[k] is IA(at + k)
  return {w[fw::KDFLD], w[fw::IOFLD], w[fw::INFLD], w[fw::LAFLD], w[fw::LSFLD], w[fw::IKTAB]};
}

/// Kind sets of the field kinds.
inline bool key_kind(std::int32_t k) { return k == 105 || k == 106 || k == 107 || k == 112 || k == 113 || k == 114 || k == 127; }
inline bool dynamic_kind(std::int32_t k) { return k == 104 || k == 111 || k == 118 || k == 122; }
inline bool array_kind(std::int32_t k) {
  return k == 102 || k == 106 || k == 107 || k == 109 || k == 113 || k == 114 || k == 116 || k == 120 || k == 125;
}
inline bool character_kind(std::int32_t k) { return k == 123 || k == 125 || k == 126 || k == 127; }
inline bool variable_kind(std::int32_t k) { return k == 103 || k == 110 || k == 117 || k == 121 || k == 124 || k == 126; }
inline bool two_order_kind(std::int32_t k) { return k == 107 || k == 114; }

/// The file name of unit u, for the reports ("" when not known).
std::string unit_file_name(std::int32_t u);

/// A DS error report with up to a few values and a text (blank when none); returns CODE, which the caller
/// makes its status. A fatal report (classes 4 and 5) ends the run and does not return.
[[nodiscard]] std::int32_t report(std::int32_t code, const char* routine, std::initializer_list<std::int32_t> values,
                                  const std::string& text = " ");

/// A fatal report (classes 4 and 5 only): the run ends, nothing is returned.
void fatal(std::int32_t code, const char* routine, std::initializer_list<std::int32_t> values, const std::string& text = " ");

/// A report whose number becomes the status IERR, unless IERR already holds an earlier failure (which then
/// travels up, as the first failure does).
inline void fail(std::int32_t& IERR, std::int32_t code, const char* routine, std::initializer_list<std::int32_t> values,
                 const std::string& text = " ") {
  const std::int32_t c = report(code, routine, values, text);
  if (IERR == 0) IERR = c;
}

// ---- the page cache's look-up, count and stamp: every translation and every use of a page goes through them ----

/// Whether X is an address of directory slot d: positive, generation 1..7, its word inside the virtual
/// space (so that its page lies inside the space's page map).
inline bool valid_address(std::int32_t d, std::int32_t x) { return x > 0 && x % 8 != 0 && x / 8 < MSDIRW(d); }

/// The page map's entry of the page of address X of the current directory (the DSCOMN index of the page's
/// first word), JNONE when the page is not in the block or X is not one of the directory's addresses.
inline std::int32_t map_entry(std::int32_t x) {
  const std::int32_t d = CT(CCDIR);
  if (d < 1 || !valid_address(d, x)) return JNONE;
  return IA(CT(OFCMA) + x / 8 / JLNPAG);
}

/// N translations of addresses counted (ACPAG): the one place where they are counted.
inline void count_lookups(std::int32_t n) { CT(ACPAG) += n; }

/// DSIPGI's page-in: FLPAG counted, the area's records read into new pages (the page alone when ALONE).
std::int32_t page_in(std::int32_t x, std::int32_t length, bool alone);

/// DSIPGI: the DSCOMN index of the area at address X of the current directory, paged in when needed (a
/// negative X asks for its page alone), counted in ACPAG; JNONE when X is not one of the directory's
/// addresses or its pages cannot be had.
inline std::int32_t translate(std::int32_t x, std::int32_t length) {
  const bool alone = x < 0;
  if (alone) x = x == INT32_MIN ? JMXINT : -x;
  count_lookups(1);
  const std::int32_t d = CT(CCDIR);
  if (d < 1 || !valid_address(d, x)) return JNONE;
  const std::int32_t w = x / 8, entry = IA(CT(OFCMA) + w / JLNPAG);
  if (entry != JNONE) [[likely]] return entry + w % JLNPAG;
  return page_in(x, length, alone);
}

/// Whether the page words of page p hold together: a free page has all four 0; a page in use has a clean
/// or changed code, and a stamped page (TMPAG positive: a page on its own or the first of its area) is
/// owned. Checked by the test build after every stamp.
inline bool page_words_consistent(std::int32_t p) {
  if (ALPAG(p) == 0) return FXPAG(p) == 0 && CDPAG(p) == 0 && TMPAG(p) == 0;
  return CDPAG(p) != 0;
}

/// A use of page p: the clock ticks (from 2147483647 back to 1) and the page takes its value as its last
/// use; CHANGED also marks it changed. The one place where the clock ticks.
inline void stamp_page(std::int32_t p, bool changed) {
  CT(TIMEC) = CT(TIMEC) == JMXINT ? 1 : CT(TIMEC) + 1;
  if (changed) CDPAG(p) = -1;
  TMPAG(p) = CT(TIMEC);
  assert(page_words_consistent(p));
}

/// DSPAGE's refusals, at check level 3 and above fatal: the page of IADDR not in the block (-40), else a MODE
/// outside 41..45 (-27).
void page_use_refused(std::int32_t MODE, std::int32_t IADDR);

/// DSPAGE: fixes (41), unfixes (42), unfixes changed (43), marks changed (44) or stamps (45) the first page
/// of the area at IADDR, which must be in the block. Inline: every DS routine tells the cache how it used
/// an area.
inline void DSPAGE(std::int32_t MODE, std::int32_t IADDR) {
  const std::int32_t entry = map_entry(IADDR);
  if (entry == JNONE || MODE < 41 || MODE > 45) [[unlikely]] return page_use_refused(MODE, IADDR);
  const std::int32_t p = entry / JLNPAG;
  if (MODE == 41) {
    ++FXPAG(p);
    return;
  }
  if (MODE == 42 || MODE == 43) --FXPAG(p);
  stamp_page(p, MODE == 43 || MODE == 44);
}

/// The DSCOMN index of the record or area at address X of the current directory (paged in); a failed
/// translation is reported (-40) and ends the run, so the result is always a usable index.
std::int32_t located_nowhere(std::int32_t x);
inline std::int32_t locate(std::int32_t x, std::int32_t length = 1) {
  const std::int32_t k = translate(x, length);
  if (dscomn().holds(k)) [[likely]] return k;
  return located_nowhere(x);
}

}  // namespace ds

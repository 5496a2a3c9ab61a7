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

/// The file name of unit u, for the reports ("" when not known).
std::string unit_file_name(std::int32_t u);

/// A DS error report with up to a few values and a text (blank when none).
void report(std::int32_t code, const char* routine, std::initializer_list<std::int32_t> values, const std::string& text = " ");

}  // namespace ds

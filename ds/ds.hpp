// ds/ds.hpp: the data structure system's public interface: the integer work array DSCOMN with its
// control table, the page cache, the DATABASE file with its directories, and the error reporter.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ds {

// ---- compile-time parameters ------------------------------------------------------------------------
inline constexpr std::int32_t JMXINT = 2147483647, JNONE = -2147483647;  // JNONE: "none" in maps and offsets
inline constexpr std::int32_t JNBYIN = 4, JNBYRE = 4, JNBYDP = 8, JNALLO = 2, JNGBTS = 3, JMXCKY = 80;
inline constexpr std::int32_t JCODEW = -13579, JDSVNO = 941101, JMXPAG = 512, JLNPAG = 4096, JLNFRC = 4096;
inline constexpr std::int32_t JSIZIA = 2097152, JSIZRA = 2097152, JSIZDA = 1048576;
inline constexpr std::int32_t MTDIR = 80, WDBCT = 28, WDBDR = 23, WCBCT = 48, WDDCT = 30, WWTAB = 29, WWFLD = 31,
                              WWRCA = 10, WWHED = 5, WWTAL = 1;

/// The work array: SIZIA 32-bit words IA(1) .. IA(SIZIA), sized by DSINIT. Words 1..48 are the COMMON
/// BLOCK CONTROL TABLE, then the page arrays, the directory list and the per-unit table; the rest is a
/// pool of 4096-word pages (page p is IA(4096p+1) .. IA(4096p+4096)). Reals and doubles stored in it are
/// bit copies (double word j is IA(2j-1), IA(2j)).
struct DSCOMN {
  std::array<std::int32_t, WCBCT> control{};  // the control table's words before the block is sized
  std::int32_t* first = control.data();       // the block's words (IA(i) is first[i - 1]), and
  std::uint64_t count = 0;                    // its size, as sized() last set them (IA reads them alone)
  std::size_t bytes = 0;                      // the block's memory from the system (0: none yet)
  std::int64_t size() const { return static_cast<std::int64_t>(count); }
  bool holds(std::int64_t i) const { return static_cast<std::uint64_t>(i - 1) < count; }
  /// The block made N words, all 0 (a control table's words at the least, which CT reads unchecked): memory
  /// from the system, zero as it comes, so that a page the run never uses costs nothing. std::bad_alloc where
  /// the words cannot be had (the block before is kept then).
  void sized(std::size_t n);
};
/// The one work array of the run (sized by DSINIT).
inline DSCOMN the_dscomn;
inline DSCOMN& dscomn() { return the_dscomn; }
/// The scratch word that stands in for an index outside the block.
inline std::int32_t the_outside_word = 0;
/// IA(I). An index outside the block is our own fault: asserted, and a scratch word stands in. Nothing is
/// called on either path, so the block's start and size stay in registers across a run of accesses.
inline std::int32_t& IA(std::int64_t i) {
  if (the_dscomn.holds(i)) [[likely]] return the_dscomn.first[i - 1];
  assert(false && "index outside DSCOMN");
  the_outside_word = 0;
  return the_outside_word;
}

/// Words of the control table by name (1-based positions).
enum ControlWord : std::int32_t {
  SIZIA = 1, MXPAG = 2, NOPAG = 3, RBPAG = 4, ACPAG = 5, FLPAG = 6, OFALP = 7, OFFXP = 8, OFCDP = 9,
  OFTMP = 10, TIMEC = 11, ICHCK = 12, IEUNI = 13, IDUNI = 14, FAMOD = 15, MCDIR = 27, NODIR = 28, CCDIR = 29,
  OFDCT = 30, OFTAB = 31, OFFLD = 32, OFRCA = 33, OFDBA = 34, OFCMA = 35, OFUND = 36, OFIDD = 37, OFDOS = 38,
  OFXXU = 39, OFPMD = 40, OFNED = 41, OFTXD = 42, OFCMD = 43, OFDBD = 44, OFSZD = 45, OFMSD = 46, OFLST = 47,
  OFUNT = 48
};
/// Word W of the control table: always there (zeroed words stand in before DSINIT sizes the block).
inline std::int32_t& CT(ControlWord w) { return the_dscomn.first[w - 1]; }

/// Checks the machine sizes, sizes and clears the control area, takes its pages. Errors -21..-25 and -2
/// are fatal (reported, dump, exit code 1).
void DSINIT(std::int32_t MCDIR_, std::int32_t NBYIN, std::int32_t NBYRE, std::int32_t NBYDP, std::int32_t ICHCK_,
            std::int32_t IEUNI_, std::int32_t IDUNI_, std::int32_t SIZIA_);

// ---- address arithmetic (the entries of DSIADF) -------------------------------------------------------
std::int32_t DSIA01();
std::int32_t DSIA02(std::int32_t x);
std::int32_t DSIA03(std::int32_t a, std::int32_t b);
std::int32_t DSIA04(std::int32_t a);
std::int32_t DSIA05(std::int32_t a, std::int32_t b);
std::int32_t DSIA06(std::int32_t a, std::int32_t x);
std::int32_t DSIA07(std::int32_t a, std::int32_t b);
std::int32_t DSIA08(std::int32_t a);
std::int32_t DSIA09(std::int32_t a, std::int32_t b);
std::int32_t DSIA10(std::int32_t a, std::int32_t b);
std::int32_t DSIA11(std::int32_t a, std::int32_t b);
std::int32_t DSIA12(std::int32_t x);
std::int32_t DSIA13(std::int32_t a, std::int32_t b);
std::int32_t DSIA14(std::int32_t a, std::int32_t b);
std::int32_t DSIA15(std::int32_t a, std::int32_t b);
std::int32_t DSIA16(std::int32_t a);
std::int32_t DSIA17(std::int32_t b);

// ---- page cache ---------------------------------------------------------------------------------------

/// The DSCOMN index of the area at address IADDR of the current directory, paged in when needed; JNONE
/// when the address is not one of the directory's, the pages cannot be had or the file cannot be read.
/// A negative IADDR asks for its page alone and is made positive.
std::int32_t DSIPGI(std::int32_t& IADDR, std::int32_t LENGTH, std::int32_t UNUSED);
/// Takes NPAG consecutive pages for IOWNER with clean code ICODE: ISTART the index of the first word;
/// IERR -10 (no window; reported with a dump when IREPRT is odd) or a write-back failure's I/O status.
void DSIPAL(std::int32_t IREPRT, std::int32_t NPAG, std::int32_t IOWNER, std::int32_t ICODE, std::int32_t IVPAG,
            std::int32_t& ISTART, std::int32_t& IERR);
/// Frees NPAG pages from the page of index ISTART; NPAG 0 frees every page of directory slot IDIR.
void DSIPRL(std::int32_t NPAG, std::int32_t IDIR, std::int32_t ISTART);
/// Checks the page cache's invariants (top of ds/page_cache.cpp); the test build after each allocation and page-in.
bool page_cache_consistent();

// ---- DATABASE file and directories ------------------------------------------------------------------

void DSDBFO(std::int32_t DBUNI, std::int32_t ISTAT, const std::string& FNAME, std::int32_t& MXDIR, std::int32_t& IERR);
void DSDIRO(std::int32_t DBUNI, std::int32_t IDDIR, std::int32_t DOSTA, std::int32_t XXUNI, std::int32_t PARAM,
            std::string& TXDIR, std::int32_t& MXTAB, std::int32_t& MXFLD, std::int32_t& MSDIR, std::int32_t& IERR);
void DSDIRU(std::int32_t DBUNI, std::int32_t IDDIR, std::int32_t ISTAT, const std::string& TEXT, std::int32_t& IERR);
void DSDIRS(std::int32_t& DBUNI, std::int32_t& IDDIR, std::int32_t ISTAT, std::int32_t& IERR);
void DSDBFS(std::int32_t DBUNI, std::int32_t ISTAT, std::int32_t& IERR);

// File services.
void DSIFOP(std::int32_t DBUNI, const std::string& STATUS, std::int32_t NRECL, const std::string& FNAME, std::int32_t& IERR);
void DSIFCL(std::int32_t DBUNI, std::int32_t, std::int32_t, const std::string& DISP, std::int32_t& IERR);
void DSIFA1(std::int32_t DBUNI, std::int32_t NW, std::int32_t IFIRST, std::int32_t NREC, std::int32_t& IERR);
void DSIFAL(std::int32_t DBUNI, std::int32_t NREC, std::int32_t IFLAG, std::int32_t& IFIRST, std::int32_t& IERR);
/// NREC records of NW words from record IREC, to or from ARRAY from its 1-based position IPOS on.
void DSIFRD(std::int32_t DBUNI, std::int32_t NW, std::int32_t IREC, std::int32_t NREC, std::int32_t IPOS,
            std::span<std::int32_t> ARRAY, std::int32_t& IERR);
void DSIFWT(std::int32_t DBUNI, std::int32_t NW, std::int32_t IREC, std::int32_t NREC, std::int32_t IPOS,
            std::span<std::int32_t> ARRAY, std::int32_t& IERR);
/// ARRAY(IFROM .. ITO) from or to the file, ARRAY(IBASE) being the first word of record IREC.
void DSIFRR(std::int32_t DBUNI, std::int32_t NW, std::int32_t IREC, std::int32_t IBASE, std::int32_t IFROM,
            std::int32_t ITO, std::span<std::int32_t> ARRAY, std::int32_t& IERR);
void DSIFWR(std::int32_t DBUNI, std::int32_t NW, std::int32_t IREC, std::int32_t IBASE, std::int32_t IFROM,
            std::int32_t ITO, std::span<std::int32_t> ARRAY, std::int32_t& IERR);
void DSIDRL(std::int32_t MODE, std::int32_t DBUNI, std::int32_t IDDIR, std::int32_t& ISLOT, std::int32_t& IERR);
void DSIDSL(std::int32_t MODE, std::int32_t DBUNI, std::int32_t IDDIR, std::string& TEXT, std::int32_t& DBDIR,
            std::int32_t& SZDDT, std::int32_t& MSDIR, std::int32_t& IERR);
void DSIDCU(std::int32_t ISLOT);
void DSICDR(std::int32_t& DBUNI, std::int32_t& IDDIR);
void DSIDAT(std::string& TEXT);
void DSITIM(std::string& TEXT);
void DSINOP(std::int32_t, std::int32_t, std::int32_t);

/// The whole work array as a span (for the file services); IA(i) is element i - 1.
std::span<std::int32_t> block();

// ---- tables, fields, records and keys -------------------------------------------------------------------
// Arguments that do not apply to a kind are -2. Check levels (ICHCK) decide how much is verified.

/// Defines table IDTAB (0 in mode 51: found or assigned by name, returned) with INIST 21 or -2.
void DSTAB(std::int32_t& IDTAB, const std::string& NMTAB, std::int32_t INIST, const std::string& TXTAB);
/// Defines field IDFLD of the table last defined; a key or dynamic kind gets its key table IKTAB.
void DSFLD(std::int32_t& IDFLD, const std::string& NMFLD, std::int32_t KDFLD, std::int32_t& IKTAB, std::int32_t LBLCK,
           std::int32_t LAFLD, std::int32_t LSFLD, const std::string& TXFLD);
void DSICTB(std::int32_t LEVEL, std::int32_t IDTAB, std::int32_t& IERR);
void DSICFL(std::int32_t LEVEL, std::int32_t IDFLD, std::int32_t& IERR);
void DSICKY(std::int32_t IDTAB, std::int32_t IDFLD, std::int32_t KTYPE, bool SORTED, std::int32_t LENGTH, std::int32_t& IERR);
/// Array lengths (allocated, used) and string lengths of field IDFLD in record IAREC (-2 where none).
void DSFLDL(std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD, std::int32_t& LA1, std::int32_t& LA2,
            std::int32_t& LS1, std::int32_t& LS2);

/// Creates a record of a table without (DSRECN) or with (DSRECV) variable-length fields; IAREC -1 and
/// IERR on failure (-9 the directory is full).
void DSRECN(std::int32_t IDTAB, std::int32_t& IAREC, std::int32_t& IERR);
void DSRECV(std::int32_t IDTAB, std::int32_t NVFLD, std::span<const std::int32_t> ASZFLD, std::span<const std::int32_t> AIDFLD,
            std::int32_t& IAREC, std::int32_t& IERR);
void DSRECD(std::int32_t IDTAB, std::int32_t IAREC);
/// The next (JDIRCT 11) or previous (12) record of the table in creation order; IAREC -1 starts and ends.
void DSADAD(std::int32_t IDTAB, std::int32_t JDIRCT, std::int32_t& IAREC);
void DSNREC(std::int32_t IDTAB, std::int32_t& NOREC);
void DSICAD(std::int32_t IDTAB, std::int32_t IAREC, std::int32_t& IERR);
void DSIDAL(std::int32_t IDTAB, std::int32_t& SIZE, std::int32_t& IADDR, std::int32_t& IAREC, std::int32_t& IERR);
void DSIRCA(std::int32_t IDTAB, std::int32_t SIZE, std::int32_t IADDR, std::int32_t IAREC);
void DSIRCD(std::int32_t IDTAB, std::int32_t IADDR, std::int32_t IAREC);
void DSIDLB(std::int32_t IADDR, std::int32_t IAREC);
void DSIRCI(std::int32_t IDTAB, std::int32_t IADDR);

/// The two orders of an integer array key with two indexes.
inline constexpr std::int32_t JHASH = '#', JDOLLAR = '$';
void DSKIV1(std::int32_t IDTAB, std::int32_t IDFLD, std::int32_t KEY, std::int32_t& IXKEY, std::int32_t& IAREC);
void DSKCV1(std::int32_t IDTAB, std::int32_t IDFLD, const std::string& KEY, std::int32_t& IXKEY, std::int32_t& IAREC);
void DSKIA1(std::int32_t IDTAB, std::int32_t IDFLD, std::int32_t JKSIGN, std::span<const std::int32_t> KEY, std::int32_t NKEY,
            std::int32_t& IXKEY, std::int32_t& IAREC);
void DSADIX(std::int32_t IDTAB, std::int32_t IDFLD, std::int32_t JKSIGN, std::int32_t IXKEY, std::int32_t& IAREC);
void DSIFND(std::int32_t JSRCH, std::int32_t IDTAB, std::int32_t IDFLD, std::int32_t JKSIGN, std::int32_t NOREC,
            std::int32_t NWORDS, std::span<const std::int32_t> KEY, std::int32_t& IAREC, std::int32_t& IXKEY);
void DSIKYP(std::int32_t IDFLD, std::int32_t JKSIGN, std::int32_t IXKEY, std::int32_t& FIRST, std::int32_t& LAST,
            std::int32_t& BASE, std::int32_t& LEAF);
void DSIKYM(std::int32_t IDFLD, std::int32_t JKSIGN, std::int32_t FROM, std::int32_t TO);
void DSIKYN(std::int32_t NOKEY, std::int32_t IDTAB, std::int32_t NOREC, std::int32_t IADDR, std::int32_t IAREC, std::int32_t& IERR);
void DSIKYX(std::int32_t IDTAB, std::int32_t IAREC, std::int32_t KADDR, std::int32_t IDFLD, std::int32_t NWORDS,
            std::span<const std::int32_t> NEWKEY, bool UNIQUE, std::int32_t& OUT);
void DSIKYD(bool SEARCH, std::int32_t NOKEY, std::int32_t IDTAB, std::int32_t NOREC, std::int32_t IAREC);

// ---- typed field access (the 73 entries) -----------------------------------------------------------------
inline constexpr std::int32_t JPUT = 1, JGET = 2;
}  // namespace ds
#include "ds/typed_entries.hpp"
namespace ds {

// ---- the dynamic data layer (standard tables ID, VAR, ADM and dynamic arrays) ------------------------------
inline constexpr std::int32_t JIARD = 104, JRARD = 118, JDARD = 122, JCARD = 128;
void DEDIDT(std::int32_t& IERR);
void DEDYDT(std::int32_t& IERR);
void DEDADM(std::int32_t& IERR);
/// Enters every table and field of the current directory into ID; IERR -1 when a record cannot be made.
void DEDCID(std::int32_t& IERR);
/// Identifiers and dynamic kind of a table or field NAME (first 16 characters); IERR -1 when unknown.
void DEGID(const std::string& NAME, std::int32_t& IDTAB, std::int32_t& IDFLD, std::int32_t& KIND, std::int32_t& IERR);
void DEDYDF(std::int32_t& IDFLD, const std::string& NMFLD, std::int32_t KDYN, const std::string& TXFLD);
void DEDYRN(std::int32_t IDTAB, std::int32_t& IAREC, std::int32_t& IERR);
void DEDYIF(std::int32_t IDTAB, std::int32_t IDFLD, std::int32_t IAREC, std::int32_t KDYN);
void DEDYFF(std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD);
void DEGIDR(std::int32_t IDTAB, std::int32_t& IAREC);
/// The elements the dynamic field IDFLD of record IAREC of table IDTAB holds: after an append (DEDYAC,
/// DEDYAR, which return no status) fewer than the field held and the call gave where a piece could not be
/// created.
std::int32_t dynamic_length(std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD);
/// Strings (DEDYAC) or reals (DEDYAR) of a dynamic field: JXXX 1 store, 2 fetch, 6 append, 5 renew.
void DEDYAC(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD, std::int32_t IPOS,
            std::int32_t& N, std::span<std::string> CHRARR);
void DEDYAR(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD, std::int32_t IPOS,
            std::int32_t& N, std::span<float> REAARR);

/// Writes dump section ISECT (1..8) on IUNIT.
void DSIDMP(std::int32_t IUNIT, std::int32_t ISECT);

// ---- errors ---------------------------------------------------------------------------------------------

/// Reports DS error IERR for routine NAME with VALUES in the text's "$" fields and TEXT (a file or
/// parameter name). Classes 1-3 return; classes 4 and 5 write the dump, close every DATABASE file and end
/// the run with exit code 1.
void DSIERR(std::int32_t IERR, const std::string& NAME, std::int32_t NVALS, std::span<const std::int32_t> VALUES,
            const std::string& TEXT);
/// Issues lines 1..NLINES of LINES through the message module; IFATAL -1 ends the run after them.
void DSERRO(std::int32_t IFATAL, std::int32_t NLINES, std::span<const std::string> LINES);
/// Writes the DS dump: IUNIT > 0 opens dsdump.dmp on a free unit of its own (the unit given, when free)
/// and closes it; IUNIT < 0 writes on unit |IUNIT|. ISECT < 1 the whole dump, 1..8 one section.
void DSDUMP(std::int32_t IUNIT, std::int32_t ISECT);

}  // namespace ds

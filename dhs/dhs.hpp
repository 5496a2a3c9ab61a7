// dhs/dhs.hpp: the data handling system's public interface: the control block DHSCOM, the run parameters,
// packed texts and byte order, the file layer (opening, word transfers, sequential records) and its
// message routines. Other folders include only this header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

namespace dhs {

/// The buffer area of the control block: five header words, four fixed words, then the word area.
/// Word w of the word area (1-based) is W[w - 1]. Layout of the word area, from the bottom: the file
/// packets of 19 words (MD-file i at 19(i-1)+1 .. 19i, then the save files), the CD directories, the
/// pool's chain head, hashing table and buffers; transfer control packets from the top down.
struct BufferArea {
  static constexpr std::int64_t STORAGE = 1000000;   // words of storage behind LENGT
  static constexpr std::int64_t PACKET = 19;         // words of a file packet

  std::int64_t LENGT = 1000000;  // length of the word area in use, at most STORAGE
  std::int64_t NEXT = 0;         // first free word of the word area
  std::int64_t IXHASH = 0;       // index of the pool's chain head
  std::int64_t NWR = 1024;       // buffer size in words
  std::int64_t NRBUF = 0;        // number of buffers
  std::int64_t NMDF = 0;         // copy of the number of MD-files
  std::int64_t NSF = 0;          // copy of the number of save files
  std::int64_t NCDF = 0;         // number of CD files
  std::int64_t LPACK = PACKET;   // packet length
  std::array<std::int64_t, STORAGE> W{};  // the word area

  /// Word w (1-based) of the word area; the caller has checked 1 <= w <= STORAGE.
  std::int64_t& word(std::int64_t w) { return W[static_cast<std::size_t>(w - 1)]; }
};

/// The control block, one instance for the process (dhscom()). Every word is an 8-byte integer; logical
/// words hold -1 (true) or 0 (false) and only their lowest bit counts.
struct DHSCOM {
  std::int64_t IERR = 0;         // error flag: 0, or the failing operation's negative code
  std::int64_t IW = 6;           // print unit of all messages and traces
  std::int64_t MAXSUB = 36;      // sub-matrix size (stored only)
  std::int64_t NWORK = 1000000;  // real work area in words
  std::int64_t NCDA = 0;         // number of CD-arrays (set by the start)
  std::int64_t NMDF = 0;         // number of MD-files (set by the start)
  std::int64_t NSF = 0;          // number of save files (set by the start)
  std::int64_t NIWORK = 1000000; // integer work area in words
  std::array<std::int64_t, 9> IPSW{};  // general switches IPSW01 .. IPSW09 (stored only)
  std::int64_t IPSWCD = 0;       // trace switch: CD-arrays
  std::int64_t IPSWMD = 0;       // trace switch: MD-files and buffer pool
  std::int64_t IPSWAL = 0;       // trace switch: allocation, start and parameters
  std::int64_t IPSWSA = 0;       // trace switch: save files
  BufferArea AREA;               // the buffer area
  // working words of the CD-array paging and the buffer pool
  std::int64_t IDIRCD = 0;       // CD transfer direction
  std::int64_t INDXTR = 0;       // current packet index
  std::int64_t NWTR = 0;         // transfer argument: word count
  std::int64_t IPTR = 0;         // transfer argument: word address
  std::int64_t IBTR = 0;         // transfer argument: buffer index
  std::int64_t ISTTR = 0;        // last transfer status
  std::int64_t IUSE = 0;         // use counter of the buffer pool
  std::int64_t NLINTR = 0;       // trace line counter
  // run parameters
  std::int64_t NWS = 64;         // sector size in words (stored only)
  std::int64_t DIRTRA = 16000;   // direct-transfer threshold in words
  std::int64_t LENEXT = 0;       // extended buffer area in words
  std::int64_t NBYIN = 8;        // bytes per word
  std::int64_t NIPRL = 1;        // pointer-unit factor given to MD-files
  std::int64_t LMASY = 0;        // logical: MD-file transfers asynchronous
  std::int64_t LASY = 0;         // logical: buffer transfers asynchronous
  std::int64_t LZERO = -1;       // logical: fill skipped blocks with IZERO on a write beyond the end
  std::int64_t IZERO = 0;        // value of such skipped words
};
static_assert(std::is_standard_layout_v<DHSCOM>);
static_assert(offsetof(DHSCOM, IPSWCD) == 8 * 17);
static_assert(offsetof(DHSCOM, AREA) == 8 * 21);
static_assert(offsetof(BufferArea, W) == 8 * 9);
static_assert(sizeof(DHSCOM) == 8 * (21 + 9 + BufferArea::STORAGE + 8 + 9));

namespace detail {
extern DHSCOM control_block;  // defined in dhs/control_block.cpp; reached only through dhscom()
}  // namespace detail
/// The one control block of the process (inline: the word transfers ask for it on every word).
inline DHSCOM& dhscom() { return detail::control_block; }

/// Logical word test: true when the lowest bit is set.
inline bool is_true(std::int64_t logical) { return (logical & 1) != 0; }

// ---- parameters and small routines ----------------------------------------------------------------

/// Run parameter named CPAR (trailing blanks do not count): IOP 1 sets it to IPAR (writing its
/// confirmation line where it has one), IOP 2 returns it in IPAR (logical words as 1 or 0). An unknown
/// name, a read-only one, or a LENGT beyond the buffer area's storage is reported ("Not allowed to change
/// parameter: " / "Parameter name not recognized :") and changes nothing; IERR is never touched.
void IDHS00(const std::string& CPAR, std::int64_t& IPAR, std::int64_t IOP);
/// The library's version record: identifier, title, version, implementation update, special notes and
/// build date (DD-MMM-YYYY), each cut or blank-padded to the caller's field.
void LBVR00(std::string& IDENT, std::string& TITLE, std::string& VERSION, std::string& UPDATE,
            std::string& NOTES, std::string& DATE);
/// The identification text "TREMAL <version>/<date>/DP" (or "/SP"), blank-padded to the caller's field.
void LBID00(std::string& TEXT);
/// Copies N words from FROM to TO in increasing order (nothing for N <= 0; never beyond either span).
void CPWD00(std::span<const std::int64_t> FROM, std::span<std::int64_t> TO, std::int64_t N);
/// The error hook: every error report ends here. Does nothing.
void ERHK00();

// ---- packed text and byte order --------------------------------------------------------------------
// A packed text is a header word (characters x 256 + words, header included) and the characters, four
// to a 4-byte word in storage order, the last word blank-filled; at most 80 characters (21 words).

/// MODE 1 packs TEXT (its whole field, cut to 80 characters and to what IWORDS holds) into IWORDS and
/// returns NCHAR and NWORDS; MODE 2 unpacks IWORDS into TEXT (blank-padded or cut), returning the
/// header's counts; an invalid header gives a blank TEXT and NCHAR 0. Other modes do nothing.
void PKTX00(std::string& TEXT, std::int64_t& NCHAR, std::span<std::int32_t> IWORDS, std::int64_t& NWORDS,
            std::int64_t MODE);
/// Swap state of MD-file IFILE: VALUE 0 returns it; any other VALUE stores and returns it. States: -2
/// (start: test when opened), 1 swap demanded, 2 swap detected, other negative values native.
std::int64_t SWST00(std::int64_t VALUE, std::int64_t IFILE);
/// On a swapped file, turns back the characters of the packed text IWORDS (words 2 .. header count, never
/// beyond the span) and returns the header's word count; returns 0 and leaves it alone otherwise.
std::int64_t SWPK00(std::int64_t IFILE, std::span<std::int32_t> IWORDS);
std::int64_t SWPK00(std::int64_t IFILE, std::span<float> IWORDS);
/// On a swapped file, turns back every packed text of the text record RDATA of group IDGR ("DATE" and
/// "TEXT" from word 6, the type-41 groups from word 5); NW is the record's length word. The walk ends at
/// a header whose word count is below 2 and never goes beyond NW words or the span.
void SWTX00(const std::string& IDGR, std::int64_t IFILE, std::span<std::int32_t> RDATA, std::int64_t NW);
void SWTX00(const std::string& IDGR, std::int64_t IFILE, std::span<float> RDATA, std::int64_t NW);

// ---- opening files --------------------------------------------------------------------------------
// ISTAT codes: 1 NEW, 2 OLD, 3 UNKNOWN, 5 SCRATCH, 6 READ. IORG: 1 sequential (records of NWS words
// through the run time), 2 direct (words at any position through the raw layer).

/// Opens CNAME on unit IUINP with the file index (packet start index) INDU and fills packet words 1 to 7.
/// A blank name becomes "DHS" (or "SCR" for SCRATCH) and the unit in 4 digits; a SCRATCH name without a
/// path goes behind the scratch prefix; a name longer than 260 characters is refused. Returns 0 or a
/// negative code (-1 .. -5 wrong arguments, minus the run time's status, the raw layer's negative
/// handle), reported on IW. On success MXPHYS is the largest length in words and ISTAT becomes: direct 3
/// (holds words), 4 (empty), 0 (empty, opened OLD or READ), 5 (SCRATCH), 6 (OLD, found in the other byte
/// order: read only); sequential 5 (SCRATCH) or 0. IERR is not touched.
std::int64_t ICAT00(std::int64_t INDU, std::int64_t NWS, std::int64_t& MXPHYS, std::int64_t IUINP,
                    const std::string& CNAME, std::int64_t& ISTAT, std::int64_t IORG);
/// Scratch form: file index NEXT of the buffer area, status SCRATCH, a blank name; IUINP negative asks
/// for a sequential file. IUINP returns the file index, on success and on failure.
std::int64_t ICAT00(std::int64_t& IUINP, std::int64_t NWS, std::int64_t& MXPHYS);
/// The same with status UNKNOWN and the name CNAME.
std::int64_t ICAT00(std::int64_t& IUINP, std::int64_t NWS, std::int64_t& MXPHYS, const std::string& CNAME);
/// With ISTAT 1 moves an existing CNAME to CNAME + ".bak"; 0, or -205 when the move failed (reported).
std::int64_t DAOP00(const std::string& CNAME, std::int64_t ISTAT);

// ---- transfers through a file packet ----------------------------------------------------------------
// INDU is a file index (the packet start index); IX the start index of the counting packet, whose word 6
// collects the words moved while it is 0 or more.

/// Direct files: IINP00 reads NW words at the 0-based word address IADR (a multiple of the sector size)
/// into BUFFER, or writes them when INDU is negative; IOUT00 is the same with the sign of INDU turned.
/// A write covers whole sectors (BUFFER holds NW rounded up). Returns the words moved; 0 for NW 0 (with
/// its warning); -1 a wrong argument; -3 a read at or beyond the end of data; -7 no space on the device
/// (IERR -7 too); -100 a write that moved nothing; another negative value a failed raw transfer.
std::int64_t IINP00(std::int64_t INDU, std::int64_t NW, std::span<std::int64_t> BUFFER, std::int64_t IADR, std::int64_t IX);
std::int64_t IOUT00(std::int64_t INDU, std::int64_t NW, std::span<std::int64_t> BUFFER, std::int64_t IADR, std::int64_t IX);
/// Sequential files: ITPI00 reads one record of NWS words into BUFFER, or writes one when INDU is
/// negative; ITPO00 writes for a positive INDU. Returns NWS, or minus the run time's I/O status.
std::int64_t ITPI00(std::int64_t INDU, std::span<std::int64_t> BUFFER);
std::int64_t ITPO00(std::int64_t INDU, std::span<std::int64_t> BUFFER);
/// Rewinds (ITPR00) or backspaces (ITPB00) a sequential file: 0, or minus the I/O status.
std::int64_t ITPR00(std::int64_t INDU);
std::int64_t ITPB00(std::int64_t INDU);
/// Transfer status word of packet IX: ISCL00 starts counting (0), IWAT00 ends it (-1); both return 0.
std::int64_t ISCL00(std::int64_t IX);
std::int64_t IWAT00(std::int64_t IX);
/// 0 when file INDU runs no count; otherwise the words counted in packet IX, which restarts at 0.
std::int64_t ICHK00(std::int64_t INDU, std::int64_t IX);
/// Commits a direct file (0 or the raw commit's negative result); 0 for a sequential file.
std::int64_t ICMT00(std::int64_t INDU);
/// The system's error number of the last direct write or commit that failed in this process (ENOSPC for a
/// full disk, EFBIG past the size a file may have), 0 while none has: for a program's own words on it.
std::int64_t last_write_failure();
/// Closes the file (a scratch file is removed); returns 0. The packet is left as it was.
std::int64_t ICLS00(std::int64_t INDU);
/// |end of data| of file INDU; a running count restarts at 0.
std::int64_t ILEN00(std::int64_t INDU);
/// Direct-access record IREC of IUNIT through the run time: OP 1 writes NW words of BUFFER, OP 2 reads
/// them. Returns the I/O status; -3 for a missing record or the end of the file; -999 another OP.
std::int64_t IRDW00(std::int64_t OP, std::int32_t IUNIT, std::int64_t IREC, std::span<std::int64_t> BUFFER, std::int64_t NW);

// ---- buffer pool -----------------------------------------------------------------------------------
// INDX is an owner's packet index (19 x file number; the CD-file's for CD blocks). Addresses passed to
// IBTS02 are 0-based words, IP of the transfers a 1-based word that moves past the words moved.

/// Lays the pool out from NEXT: chain head, hashing table, buffers (and the extended area once);
/// IERR -5 when fewer than 3 buffers fit.
void BUOP01();
/// The buffer holding the block of 0-based address ADDR of owner INDX (moved to the front of its chain,
/// M set to 0); 0 when no block of [ADDR, ADDR + M) is buffered; minus a buffer holding a later block
/// of the range, M then the words before it. A hashing table or NWR below 1: IERR -255 and 0.
std::int64_t IBTS02(std::int64_t INDX, std::int64_t ADDR, std::int64_t IGNORED, std::int64_t& M);
/// An empty buffer for owner INDX at the front of its chain (IBUF when not 0): the first free one, else
/// the least recently used candidate, written back first when changed. Negative on failure.
std::int64_t IBGT02(std::int64_t INDX, std::int64_t ADDR, std::int64_t IBUF, std::span<std::int64_t> WORK);
/// Writes (IBWT02) or reads (IBRD02) NW words of ARRAY at word IP of owner INDX; returns NW and moves IP
/// past them, or a negative code with its report: -1 direct transfer, -2 clearing a block, -3 reading a
/// block, -4 negative count, -6 no buffer, -7 file cannot grow, -9 negative length, -20 read beyond the
/// end, -255 hashing table.
std::int64_t IBWT02(std::int64_t INDX, std::int64_t NW, std::span<const std::int64_t> ARRAY, std::int64_t& IP);
std::int64_t IBRD02(std::int64_t INDX, std::int64_t NW, std::span<std::int64_t> ARRAY, std::int64_t& IP);
/// A transfer control packet from the top of the word area, hung on INDX's chain; 0 when none is free.
/// (Transfers are synchronous: nothing in this system asks for one.)
std::int64_t TCPG02(std::int64_t INDX);
/// Writes every changed buffer back and empties the pool (every chain empty, use counter 1).
void CLOS02();
/// Counts and checks the hashing table and the chains, printing the counts; IERR -255 or -204 on damage.
void HCHK02();
/// One trace line of operation IOP (1..9) when a trace switch is 3 or more in size.
void TRST02(std::int64_t IOP);
/// Per-owner counts (kept by nothing here).
void BUOW02(std::int64_t OLD_OWNER, std::int64_t NEW_OWNER, std::int64_t NW);
/// Obtains the extended buffer area of BYTES; OFFSET is its distance in bytes from word 1 (0: refused).
void VMAL00(std::int64_t BYTES, std::int64_t& BASE, std::int64_t& OFFSET);
/// Gives the extended area back; returns the system's result.
std::int64_t VMFR00(std::int64_t BASE, std::int64_t OFFSET);
/// Memory facts in words of NBYIN bytes; ISTAT -1 when the system does not answer.
void MMRP00(std::int64_t& AVAIL, std::int64_t& TOTAL, std::int64_t& PAGEFILE, std::int64_t& SPACE, std::int64_t& ISTAT);
/// Checks the pool's numbered invariants (top of dhs/buffer_pool.cpp); for tests and debugging.
bool pool_consistent();

// ---- CD-arrays ------------------------------------------------------------------------------------
// Arrays 1..NCDA of words at positions 1, 2, ...; every routine returns at once while IERR < 0.

/// Opens the master file (unit MCDFU[0]) and the CD-file (MCDFU[1]) and lays out the directory; a unit
/// of 0 opens none. NCDA negative: restart (made positive). IERR -1 open, -2 too few buffers, -3 master
/// file too small, -4 tape unit, -7 master file not initialised.
void CDOP00(std::int64_t& NCDA, std::int64_t NWR, std::span<const std::int64_t> MCDFU);
/// Reads (NCDR01) or writes (NCDW01) NW words of CD-array IA from position IP; IP moves past them.
/// IERR -2 bad arguments, -3 reading beyond the written data, -4 beyond the file limit, -1 otherwise.
void NCDR01(std::int64_t IA, std::int64_t& IP, std::int64_t NW, std::span<std::int64_t> ARRAY);
void NCDW01(std::int64_t IA, std::int64_t& IP, std::int64_t NW, std::span<const std::int64_t> ARRAY);
/// NCDW01 of ARRAY's words when they lie in one block already in a buffer, no error is pending and no
/// CD-array routine is traced: the words put straight into the buffer, the pool and the working words
/// left as NCDW01, or CDAC01 of one value, would leave them. False, with nothing done, otherwise (the
/// pool's held writes switched off included).
bool write_held_cd_words(std::int64_t IA, std::int64_t& IP, std::span<const std::int64_t> ARRAY);
/// The word at position IP of CD-array IA (0 after an error).
std::int64_t ICDR00(std::int64_t IA, std::int64_t IP);
/// Sets NW words of CD-array IARR from IP on to ICD (pieces of 300); IP moves past them.
void CDAC01(std::int64_t IARR, std::int64_t& IP, std::int64_t NW, std::int64_t ICD);
/// First position of NW new words at the end of CD-array IARR (NW 0: the first free position).
std::int64_t IACD03(std::int64_t IARR, std::int64_t NW);
/// Gives back the last NW words handed out from IP.
void RECD03(std::int64_t IARR, std::int64_t IP, std::int64_t NW);
/// Words CD-array IARR can still take from position IP on.
std::int64_t CDRM03(std::int64_t IARR, std::int64_t IP);
/// Brings the block of CD-array IA holding position IP into a buffer at the front of the array's chain
/// (INDI) and returns the position's offset in the block's data; -1 .. -4 on failure.
std::int64_t IWRB01(std::int64_t IA, std::int64_t IP, std::int64_t INDI);
/// Checks the remembered block addresses against the buffered blocks; for tests and debugging.
bool cd_consistent();

// ---- MD-file word transfers ----------------------------------------------------------------------------
// IFILE 1..NMDF; IPT moves past the data (direct transfers: to the next block start). Every routine does
// nothing while IERR < 0 and sets IERR on failure (-1 block transfer, -2 arguments, -3 beyond the written
// data, -4 beyond the limit, -5 not at a block start, -6 direct transfer, -7 no space, -8 unit factor,
// -9 more than 1024 integers of type 1, -218 not open, -219 read only).

/// NW file units of 8-byte words at unit IPT.
void MAWT02(std::int64_t IFILE, std::int64_t& IPT, std::int64_t NW, std::span<const std::int64_t> ARRAY);
void MARD02(std::int64_t IFILE, std::int64_t& IPT, std::int64_t NW, std::span<std::int64_t> ARRAY);
/// NW 4-byte values at half-word IPT (half-word 2k-1 is the first 4 bytes of word k).
void MAWS02(std::int64_t IFILE, std::int64_t& IPT, std::int64_t NW, std::span<const std::int32_t> ARRAY);
void MARS02(std::int64_t IFILE, std::int64_t& IPT, std::int64_t NW, std::span<std::int32_t> ARRAY);
/// MAWS02 of ARRAY's values at half-word IPT when their words lie in one buffered block, no error is
/// pending and no transfer is traced: written into the buffer at once, IPT moved past them, the pool and
/// the working words left as MAWS02 would leave them. False, with nothing done, otherwise (the pool's held
/// writes switched off included).
bool write_held_halves(std::int64_t IFILE, std::int64_t& IPT, std::span<const std::int32_t> ARRAY);
/// A counted record of 4-byte values at half-word IPT (its first value gives its length) read in one look
/// at the buffer pool: when the record lies in one buffered block and no transfer is traced, COUNT(first
/// value, CONTEXT) gives the number N of values wanted (negative: declined) and the N values from IPT on
/// go into ARRAY, the pool and the working words left as MARS02 of the first value followed (N >= 1) by
/// MARS02 of the N values would leave them. Returns N; -1, with nothing done, otherwise.
std::int64_t read_counted_halves(std::int64_t IFILE, std::int64_t IPT, std::span<std::int32_t> ARRAY,
                                 std::int64_t (*count)(std::int32_t first, void* context), void* context);
/// The block a read_counted_halves found, kept for the reads after it: while its buffer holds it, a record
/// that lies in it is read without the block looked up again. It is the pool's of one opening (BUOP01's layout):
/// a block kept from another is looked up again.
struct HeldBlock {
  std::int64_t owner = 0, address = 0, buffer = 0;  // owner 0: none
  std::int64_t opening = 0;                         // the pool's layout it was found in
};
/// read_counted_halves of records read one after another: the same values, result and pool, the block of the
/// one before taken from HELD where the record lies in it (HELD renewed otherwise).
std::int64_t read_counted_halves(std::int64_t IFILE, std::int64_t IPT, std::span<std::int32_t> ARRAY,
                                 std::int64_t (*count)(std::int32_t first, void* context), void* context,
                                 HeldBlock& held);
/// Integers from integer position IPT on read in one look at the buffer pool, while they lie in the buffered
/// block of the first, no transfer is traced and no error is pending: at most LIMIT of them, up to the
/// first positive one. VALUE gets the last one read, and the pool and the working words are left as that
/// many MARI02 reads of one integer would leave them. Returns the number read; 0, with nothing done, when
/// the first is not taken so.
std::int64_t read_held_integers(std::int64_t IFILE, std::int64_t IPT, std::int64_t limit, std::int64_t& value);
/// read_held_integers of reads one after another: the same, the block of the one before taken from HELD where the
/// first integer lies in it (HELD renewed otherwise).
std::int64_t read_held_integers(std::int64_t IFILE, std::int64_t IPT, std::int64_t limit, std::int64_t& value,
                                HeldBlock& held);
/// NW integers at integer position IPT (4-byte values on a file of integer type 1, at most 1024 a call).
void MAWI02(std::int64_t IFILE, std::int64_t& IPT, std::int64_t NW, std::span<const std::int64_t> ARRAY);
void MARI02(std::int64_t IFILE, std::int64_t& IPT, std::int64_t NW, std::span<std::int64_t> ARRAY);
/// Integer data type, unit factor and block size in file units (0 when not open) of MD-file IFILE.
/// MDIP02 is asked before every chain link a record read follows: its usual answer is inline, the rest
/// (a file number outside 1..NMDF reported) is detail::MDIP02_rest.
namespace detail {
std::int64_t MDIP02_rest(std::int64_t IFILE);
}  // namespace detail
inline std::int64_t MDIP02(std::int64_t IFILE) {
  const DHSCOM& b = dhscom();
  if (b.IERR < 0) return 0;
  if (IFILE >= 1 && IFILE <= b.NMDF && IFILE <= BufferArea::STORAGE / BufferArea::PACKET)
    return b.AREA.W[static_cast<std::size_t>(BufferArea::PACKET * IFILE - 7)] / 1000;  // packet word 13
  return detail::MDIP02_rest(IFILE);
}
std::int64_t MDPR02(std::int64_t IFILE);
std::int64_t NWSI02(std::int64_t IFILE);

// ---- MD-files, allocation accounts and the start --------------------------------------------------------

/// Opens MD-file IFILE (modulo 2^30) with block size NWS (1: NWR; negative: no key table), unit IUNIT
/// (positive: with an allocation account), NAME and STATUS ("NEW", "OLD", "ANY", "UNKNOWN", "RESTART",
/// "EXTEND", "SCRATCH", "READ", "EMPTY"); reads or writes its key table. STATUS returns "EMPTY",
/// "RESULTS", "ERROR" or the keyword; IERR -202, -203, -204, -205, -206, -208, -7 or the file layer's code.
void MAOP02(std::int64_t IFILE, std::int64_t& NWS, std::int64_t IUNIT, std::string& NAME, std::string& STATUS);
/// Closes MD-file IFIL (0: every MD-file and the CD files) after bringing its key table up to date;
/// IERR 209 (a warning) for a file not open, -201, -2, -204, -255.
void MACL02(std::int64_t IFIL);
/// Writes the changed buffers of MD-file IFILE back, brings its key table up to date and commits it.
void FLSH02(std::int64_t IFILE);
/// The start's MD-files (scratch, on units MMDFU; unit 0 reserves a slot), save files, and key tables.
void MDOP00(std::int64_t NMDF, std::int64_t NWR, std::span<const std::int64_t> MNWS, std::span<const std::int64_t> MMDFU,
            std::span<std::int64_t> MAXLEN);
void SAOP00(std::int64_t NSF, std::span<const std::int64_t> MNWSR, std::span<const std::int64_t> MSFU);
void CPWR00();
/// Lays out CD-array 10 and the accounts of the MD-files with positive units (ALOP03), or takes them
/// over on a restart (ALRE03).
void ALOP03(std::int64_t NWR, std::span<const std::int64_t> MMDFU, std::span<const std::int64_t> MAXLEN);
void ALRE03(std::int64_t NWR, std::span<const std::int64_t> MMDFU, std::span<const std::int64_t> MAXLEN);
/// Opens, loads, writes or refreshes the account of MD-file IFILE by STATUS; IPOS is the half-word of
/// its "ALLOCATE" entry, moved past it. IERR -2 (an unknown keyword), -1 (CD-array 10 failed), or for "OLD"
/// and "RESTART" DAMAGED_ACCOUNT, after one line and with nothing stored, when a saved account to be
/// written back names a position other than its entry's data words, or its free slot, end region or lower
/// limit is negative, out of order or beyond the file's recorded length; for "RESTART" also a saved status
/// other than 2, and a first free-area record that is none of CD-array 10's (MAOP02 refuses the file). "OLD"
/// opens a file whose saved status is not 2 without an account (allocation refused with -3).
inline constexpr std::int64_t DAMAGED_ACCOUNT = -204;
void ALMD03(std::int64_t IFILE, std::int64_t NWR, std::int64_t IUNIT, std::int64_t& MAXLEN, const std::string& STATUS,
            std::int64_t& IPOS);
/// Enters the free area [S, E) into the account; moves the highest listed free area into the first slot;
/// prints the account.
void ALIN03(std::int64_t IFILE, std::int64_t S, std::int64_t E);
void ALTK03(std::int64_t IFILE);
void ALDP03(std::int64_t IFILE);
/// An area of NW half-words (IAMS03), file units (IAMD03) or integer positions (IAMI03) on MD-file
/// |IFILE| (negative: or a later file of the same block size); IFILE returns the file used. The pointer,
/// or 0 with IERR -2, -3, -1 or -319 (read only); IERR 3 warns that a later file had no room either. An
/// area that would start beyond the file's length and the space handed out before is refused with -3.
std::int64_t IAMS03(std::int64_t& IFILE, std::int64_t NW);
std::int64_t IAMD03(std::int64_t& IFILE, std::int64_t NW);
std::int64_t IAMI03(std::int64_t& IFILE, std::int64_t NW);
/// Gives an area back: IERR 1 overlap (a warning), 2 no account (REMD03), -2 bad arguments, -1.
void REMS03(std::int64_t IFILE, std::int64_t IP, std::int64_t NW);
void REMD03(std::int64_t IFILE, std::int64_t IP, std::int64_t NW);
void REMI03(std::int64_t IFILE, std::int64_t IP, std::int64_t NW);
/// Writes the value I into NW integer positions of MD-file IFILE from IP on; IP moves past them.
void MDCI02(std::int64_t IFILE, std::int64_t& IP, std::int64_t NW, std::int64_t I);
/// Starts the data handling system: NCDA CD-arrays, NMDF MD-files, NSF save files (negative: restart),
/// buffer size NWR (0 or 1: the current one, returned). IERR 0, or -1..-8 after its report.
void OPEN00(std::int64_t NCDA, std::int64_t NMDF, std::int64_t& NSF, std::int64_t& NWR, std::span<const std::int64_t> MNWSR,
            std::span<const std::int64_t> MNWS, std::span<const std::int64_t> MCDFU, std::span<const std::int64_t> MMDFU,
            std::span<const std::int64_t> MSFU);

// ---- walking a file key table ----------------------------------------------------------------------
// The file key table: entries from half-word 1 on, each [packed key (3 half-words); n; d1 .. d(n-1)], n
// counting itself; an "IEXT" entry continues the table elsewhere (layout at the top of dhs/md_files.cpp).

/// An entry of a file key table as a walk meets it.
struct KeyTableEntry {
  std::int64_t file = 0;                // the MD-file
  std::int64_t pos = 0;                 // half-word of the entry's packed key
  std::string key;                      // its 8 characters, turned for a file of the other byte order
  std::array<std::int32_t, 6> head{};   // the six half-words read first: packed key, n, d1, d2
  std::int64_t n() const { return head[3]; }
  /// Where the next entry stands: 3 + n half-words on; for a count below 1 the entry itself, which a walk
  /// refuses.
  std::int64_t after() const { return n() >= 1 ? pos + 3 + n() : pos; }
  /// Reads the count word and the data words into H[0 .. n-1] (H[0] = n, H[k] = dk); false when n lies
  /// outside 1 .. H.size() or the transfer failed.
  bool read(std::span<std::int32_t> H) const;
};
/// Where an "IEXT" entry whose words from its count word are H continues the table: d2, or d2-d3 as one
/// 8-byte value on a file of integer data type ITYPE 2.
std::int64_t key_table_continuation(std::span<const std::int32_t> H, std::int64_t itype);
/// Reads the entry at half-word POS of MD-file F's key table (its six first half-words and its key);
/// false when the transfer failed (IERR as it left it).
bool read_key_entry(std::int64_t F, std::int64_t pos, KeyTableEntry& e);

/// How a key-table walk ended, the half-word of the entry where it did and the entries it visited (with
/// those of the walk it continued).
struct KeyTableWalk {
  enum End { STOPPED, UNREADABLE, ENDLESS } end = STOPPED;
  std::int64_t pos = 0;
  int entries = 0;
};
/// The most entries a walk reads: a longer table is taken for one that never ends.
inline constexpr int KEY_TABLE_MOST = 100000;
/// Walks the key table of MD-file F from half-word FROM (1: its start; else where a walk that visited
/// VISITED entries left off): VISIT (std::int64_t (const KeyTableEntry&)) gets each entry and returns the
/// half-word of the next one (entry.after(), or where an "IEXT" entry goes on), or 0 to stop there. Ends
/// STOPPED when VISIT stopped, UNREADABLE when an entry could not be read, ENDLESS when a next position
/// does not lie beyond the entry or after KEY_TABLE_MOST entries in all.
template <class Visit>
KeyTableWalk walk_key_table(std::int64_t F, Visit&& visit, std::int64_t from = 1, int visited = 0) {
  KeyTableEntry e;
  std::int64_t pos = from;
  int entries = visited;
  for (; entries < KEY_TABLE_MOST; ++entries) {
    if (!read_key_entry(F, pos, e)) return {KeyTableWalk::UNREADABLE, pos, entries};
    const std::int64_t next = visit(static_cast<const KeyTableEntry&>(e));
    if (next == 0) return {KeyTableWalk::STOPPED, pos, entries + 1};
    if (next <= pos) return {KeyTableWalk::ENDLESS, pos, entries + 1};
    pos = next;
  }
  return {KeyTableWalk::ENDLESS, pos, entries};
}

// ---- message routines of the file layer ------------------------------------------------------------

/// Writes " ROUTINE CMSG00 CALLED:" and then a blank and TEXT (all its characters) on IW.
void CMSG00(const std::string& TEXT);
/// The same for the characters of the first (N - 1) / 4 words (at most 15), 4 from the first bytes of
/// each word, as a 120-character text.
void CMSG00(std::int64_t N, std::span<const std::int64_t> WORDS);
/// Writes a blank and TEXT (120 characters), then " ROUTINE MSGA00 CALLED:"; returns 0.
std::int64_t MSGA00(const std::string& TEXT);
/// Writes " DUMMY ROUTINE MSGW00 CALLED:"; returns 0.
std::int64_t MSGW00();

}  // namespace dhs

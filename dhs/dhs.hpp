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

/// The one control block of the process.
DHSCOM& dhscom();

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

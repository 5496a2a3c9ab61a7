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

}  // namespace dhs

// dhs/pool.hpp (internal to dhs/): words of the buffer area as the buffer pool, the CD-arrays and the
// MD-file transfers address them: word numbers from 1, static words first, then the extended area.
//
// Buffer n (its index) occupies words n-2 .. n+2+NWR:
//   n-2 backward link   n-1 forward link   n file address (0-based word of the block's first word)
//   n+1 owner: 0 free, else the owner's packet index; positive changed, negative equal to the file
//   n+2 last use (the use counter at the last access)   n+3 .. n+2+NWR the block's data
// A chain head at index c has the same links at c-2 and c-1: the pool's free chain (at IXHASH), every
// file packet (c = 19 x file number, words 17 and 18 of the packet) and every CD-array entry. An empty
// chain links to its own head.
// Example: with NWR 1024 the first buffer at index 3000 holds data in words 3003 .. 4026.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "dhs/dhs.hpp"

namespace dhs::pool {

namespace detail {
/// The extended buffer area: word numbers from STORAGE + 1 on (defined in buffer_pool.cpp).
struct ExtendedWords {
  std::int64_t* base = nullptr;  // the block (nullptr: none)
  std::int64_t words = 0;        // its size in words
};
extern ExtendedWords extended_words;
/// A word outside both areas: asserted; a scratch word stands in for it. Words: asserted, empty.
std::int64_t& stray_word();
std::span<std::int64_t> stray_words();
}  // namespace detail

/// Word W of the word area (1 .. STORAGE) or of the extended area (numbers above STORAGE, when there
/// is one). A word outside both is our own fault: asserted, and a scratch word stands in for it.
/// Inline: every link, address and hashing-table word of a transfer goes through here.
inline std::int64_t& word(std::int64_t w) {
  if (w >= 1 && w <= BufferArea::STORAGE) return dhscom().AREA.W[static_cast<std::size_t>(w - 1)];
  const detail::ExtendedWords& x = detail::extended_words;
  const std::int64_t k = w - (BufferArea::STORAGE + 1);
  if (x.base && k >= 0 && k < x.words) return x.base[k];
  return detail::stray_word();
}
/// N consecutive words from W on (all in the static area or all in the extended area).
inline std::span<std::int64_t> words(std::int64_t w, std::int64_t n) {
  if (n <= 0) return {};
  if (w >= 1 && w + n - 1 <= BufferArea::STORAGE)
    return std::span<std::int64_t>(dhscom().AREA.W).subspan(static_cast<std::size_t>(w - 1), static_cast<std::size_t>(n));
  const detail::ExtendedWords& x = detail::extended_words;
  const std::int64_t k = w - (BufferArea::STORAGE + 1);
  if (x.base && k >= 0 && k + n <= x.words) return std::span<std::int64_t>(x.base + k, static_cast<std::size_t>(n));
  return detail::stray_words();
}

/// Words N-2 .. N+2 of buffer or chain head N (its links, address, owner and last use) checked once: a
/// pointer to word N-2, or nullptr when they do not lie in one area (then word() is the way to them).
/// The hot paths that touch the links of several buffers index it with the offsets below.
inline std::int64_t* link_words(std::int64_t n) {
  if (n >= 3 && n + 2 <= BufferArea::STORAGE) return dhscom().AREA.W.data() + (n - 3);
  const detail::ExtendedWords& x = detail::extended_words;
  const std::int64_t k = n - 2 - (BufferArea::STORAGE + 1);
  if (x.base && k >= 0 && k + 5 <= x.words) return x.base + k;
  return nullptr;
}
inline constexpr std::size_t BACK = 0, FWD = 1, ADDRESS = 2, OWNER = 3, LAST_USE = 4;

/// A mod NWR for a word number A >= 0 and NWR >= 1: a mask when NWR is a power of two (the usual buffer
/// sizes), so that finding a word's place in its block on the held-block paths costs no division.
inline std::int64_t place_in_block(std::int64_t a, std::int64_t nwr) {
  return (nwr & (nwr - 1)) == 0 ? (a & (nwr - 1)) : a % nwr;
}

inline std::int64_t& back(std::int64_t n) { return word(n - 2); }
inline std::int64_t& fwd(std::int64_t n) { return word(n - 1); }
inline std::int64_t& address(std::int64_t n) { return word(n); }
inline std::int64_t& owner(std::int64_t n) { return word(n + 1); }
inline std::int64_t& last_use(std::int64_t n) { return word(n + 2); }
inline std::span<std::int64_t> data(std::int64_t n) { return words(n + 3, dhscom().AREA.NWR); }

/// Chain operations on the doubly linked chains.
void unlink(std::int64_t n);
void push_front(std::int64_t head, std::int64_t n);
void push_back(std::int64_t head, std::int64_t n);
inline bool chain_empty(std::int64_t head) { return fwd(head) == head; }

/// Stamps buffer N with the use counter and advances the counter.
void stamp(std::int64_t n);

/// Word K (1..19) of the file packet whose packet index (19 x file number) is P.
inline std::int64_t& packet_word(std::int64_t P, int k) { return word(P - 19 + k); }
inline std::int64_t& block_size_word(std::int64_t P) { return packet_word(P, 14); }
inline std::int64_t& max_length_word(std::int64_t P) { return packet_word(P, 15); }
inline std::int64_t& file_index_word(std::int64_t P) { return packet_word(P, 16); }
inline std::int64_t& length_word(std::int64_t P) { return packet_word(P, 19); }

/// Hashing table: size P at IXHASH + 1, slots at IXHASH + 3 ...
inline std::int64_t hash_size() { return word(dhscom().AREA.IXHASH + 1); }
inline std::int64_t& slot_word(std::int64_t owner_index, std::int64_t file_address) {
  const std::int64_t P = hash_size();
  const std::int64_t slot = (file_address + owner_index) % P;
  return word(dhscom().AREA.IXHASH + 3 + slot);
}

/// Packet index of the master file and of the CD-file (0 when there are no CD files).
std::int64_t master_packet();
std::int64_t cd_packet();
/// Chain index of CD-array J (1-based): the last word of its directory entry.
inline std::int64_t cd_chain(std::int64_t j) { return cd_packet() + 4 * j; }

/// The first extended buffer's index and the number of extended buffers (0 without the area).
std::int64_t extended_first();
std::int64_t extended_count();

/// The buffer holding block U (0-based word address) of owner P when the hashing table's slot shows it
/// at once; 0 when no buffer does or the slot counts several. Nothing is changed.
std::int64_t held(std::int64_t P, std::int64_t u);

namespace detail {
/// M's 64-bit reciprocal for slot_index(), kept while M stays the same (defined in buffer_pool.cpp).
struct SlotDivisor {
  std::int64_t m = 0;
  std::uint64_t reciprocal = 0;
};
extern SlotDivisor slot_divisor;
extern bool held_reads_on, held_writes_on;
/// The rare ends of buffer_of_range and note_reads, out of line: the short walk of a slot counting several
/// buffers, a slot's buffer outside one area, and links reached word by word.
std::int64_t found_on_short_walk(std::int64_t INDX, std::int64_t u, std::int64_t s);
std::int64_t buffer_of_slot(std::int64_t INDX, std::int64_t u, std::int64_t s);
void note_reads_by_words(std::int64_t INDX, std::int64_t n, std::int64_t calls);
}  // namespace detail

/// A mod M as slot_word takes it, without a division where both lie in 0..2^32-1 (the remainder from M's
/// 64-bit reciprocal is exact for every such A); 0 for a table size below 1, which holds no slot to divide by.
inline std::int64_t slot_index(std::int64_t a, std::int64_t m) {
  if (m < 1) return 0;
  if (a < 0 || a > UINT32_MAX || m > UINT32_MAX) return a % m;
  detail::SlotDivisor& r = detail::slot_divisor;
  if (m != r.m) {
    r.m = m;
    r.reciprocal = UINT64_MAX / static_cast<std::uint64_t>(m) + 1;
  }
  const std::uint64_t fraction = r.reciprocal * static_cast<std::uint64_t>(a);
  return static_cast<std::int64_t>((static_cast<unsigned __int128>(fraction) * static_cast<std::uint64_t>(m)) >> 64);
}

/// The buffer of the block holding words A .. A+NW-1 of owner INDX when they lie in one block that is in
/// a buffer; 0 otherwise. A table that IBTS02 would report as unusable is left to it. The hashing slot is
/// found once: a slot holding another buffer means the block is not held (invariant 2), a count of several
/// leads to a short walk of the owner's chain (the first of its first 8 buffers with that address, as
/// IBTS02's walk finds it; 0 beyond them and for a slot of -1, which IBTS02 fills). Inline: the held reads
/// and writes of every record go through here.
[[gnu::always_inline]] inline std::int64_t buffer_of_range(std::int64_t INDX, std::int64_t a, std::int64_t nw) {
  const BufferArea& A = dhscom().AREA;
  const std::int64_t nwr = A.NWR, ix = A.IXHASH;
  if (ix < 1 || nwr < 1 || a < 0 || nw < 1) return 0;
  const std::int64_t e = place_in_block(a, nwr);
  if (e + nw > nwr) return 0;
  const std::int64_t m = word(ix + 1);  // hash_size()
  if (m < 1) return 0;
  const std::int64_t u = a - e;
  const std::int64_t s = word(ix + 3 + slot_index(u + INDX, m));  // slot_word(INDX, u)
  if (s <= 0) return detail::found_on_short_walk(INDX, u, s);
  const std::int64_t* const S = link_words(s);
  if (!S) return detail::buffer_of_slot(INDX, u, s);
  return S[ADDRESS] == u && std::abs(S[OWNER]) == INDX ? s : 0;
}

/// The buffer that holds the NW words from 0-based word A of owner INDX in one block shown at once by the
/// hashing table (0: none; nothing is changed). held_reads() switches it off, so that tests compare with
/// the reads it stands for.
inline bool& held_reads() { return detail::held_reads_on; }
inline std::int64_t held_block(std::int64_t INDX, std::int64_t a, std::int64_t nw) {
  return detail::held_reads_on ? buffer_of_range(INDX, a, nw) : 0;
}

/// The pool left as CALLS reads of buffer N of owner INDX through IBRD02 would leave it: N first in its
/// chain, as the IBTS02 hit of each read makes it (a buffer first already stays; else taken out of its
/// place and put in front of the first), and stamped CALLS times (it keeps the last stamp, the counter
/// moves by CALLS). The links of the five buffers concerned are reached through one check each.
[[gnu::always_inline]] inline void note_reads(std::int64_t INDX, std::int64_t n, std::int64_t calls) {
  std::int64_t* const H = link_words(INDX);
  std::int64_t* const N = link_words(n);
  if (!H || !N) return detail::note_reads_by_words(INDX, n, calls);
  if (const std::int64_t first = H[FWD]; first != n) {
    const std::int64_t b = N[BACK], f = N[FWD];
    std::int64_t* const B = link_words(b);
    std::int64_t* const F = link_words(f);
    std::int64_t* const X = link_words(first);
    if (!B || !F || !X) return detail::note_reads_by_words(INDX, n, calls);
    B[FWD] = f;
    F[BACK] = b;
    N[FWD] = first;
    N[BACK] = INDX;
    X[BACK] = n;
    H[FWD] = n;
  }
  if (calls < 1) return;
  DHSCOM& c = dhscom();
  N[LAST_USE] = c.IUSE + calls - 1;
  c.IUSE += calls;
}

/// Reads NW words from 0-based word A of owner INDX into OUT when they lie in one block whose buffer the
/// hashing table shows at once, leaving the pool as CALLS reads of that block through IBRD02 would (the
/// buffer first in its chain, stamped CALLS times); false, with nothing done, otherwise.
bool read_held(std::int64_t INDX, std::int64_t a, std::int64_t nw, std::int64_t calls, std::span<std::int64_t> out);
/// The same, giving the NW words in the buffer instead of a copy (empty, with nothing done, otherwise).
std::span<const std::int64_t> read_held(std::int64_t INDX, std::int64_t a, std::int64_t nw, std::int64_t calls);

/// The NW words from 0-based word A of owner INDX, to be written by the caller, when they lie in one
/// block whose buffer the hashing table shows at once; the pool is left as CALLS transfers of that block
/// through IBRD02/IBWT02 (at least one a write) would leave it: the buffer first in its chain, stamped
/// CALLS times, changed, the file's length raised to A + NW. Empty, with nothing done, otherwise.
/// held_writes() switches it off, so that tests compare with the transfers it stands for.
inline bool& held_writes() { return detail::held_writes_on; }
inline std::span<std::int64_t> write_held(std::int64_t INDX, std::int64_t a, std::int64_t nw, std::int64_t calls) {
  const std::int64_t n = detail::held_writes_on ? buffer_of_range(INDX, a, nw) : 0;
  if (n <= 0) return {};
  note_reads(INDX, n, calls);  // the chain and stamps as the IBTS02 hit of each transfer leaves them
  owner(n) = INDX;
  std::int64_t& length = length_word(INDX);
  length = std::max(length, a + nw);
  return data(n).subspan(static_cast<std::size_t>(place_in_block(a, dhscom().AREA.NWR)), static_cast<std::size_t>(nw));
}

/// Most blocks that one read-ahead or one combined write-back moves in a single transfer. run_limit() is
/// the limit in force (RUN_BLOCKS; 1 moves block by block, as tests compare).
inline constexpr std::int64_t RUN_BLOCKS = 64;
std::int64_t& run_limit();
/// Transfers between the pool and the files (not the direct ones past the buffers), for tests.
struct TransferCounts {
  std::int64_t reads = 0, writes = 0;
};
TransferCounts& transfer_counts();

/// Writes buffer N's data to its file through the file layer, in one transfer with the changed buffers
/// of the blocks next to it in the same file (they become clean); returns NWR when all was written,
/// otherwise the file layer's status (or -1 for a short write) and every buffer stays changed.
std::int64_t write_back(std::int64_t n);
/// Removes buffer N's identity from the hashing table: 0, or -255 when the slot holds another buffer.
std::int64_t forget(std::int64_t n, const char* who);
/// Enters buffer N (address and owner already set) into the hashing table: 0, or -2 when the slot
/// holds another buffer of the same identity form (a collision entry that was not counted).
void enter(std::int64_t n);

/// The report lines every routine ends an error with.
void error_return(const std::string& routine, std::int64_t code, int blank_lines = 2);

/// File size in gigabytes as the write-failure lines show it: ((address + NWR) div 1024 + 1) x NBYIN / 2^20.
std::string gigabytes(std::int64_t address);

}  // namespace dhs::pool

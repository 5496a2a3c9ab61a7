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
#include <array>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "dhs/dhs.hpp"

namespace dhs::pool {

/// Most blocks that one read-ahead or one combined write-back moves in a single transfer.
inline constexpr std::int64_t RUN_BLOCKS = 64;
/// Transfers between the pool and the files (not the direct ones past the buffers), for tests.
struct TransferCounts {
  std::int64_t reads = 0, writes = 0;
};

namespace detail {
/// A sequential walk of an MD-file: its owner, the block after the last run it read and that run's length.
struct Stream {
  std::int64_t owner = 0, next = -1, run = 0, used = 0;
};
/// The buffer pool's own data beside the buffer area (one instance, pool_own, in buffer_pool.cpp; CLOS02
/// forgets the walks).
struct PoolOwn {
  // configuration
  std::int64_t run_limit = RUN_BLOCKS;  // most blocks of a run in force (1 moves block by block)
  // state
  std::int64_t opening = 0;             // BUOP01's layouts so far: a block kept (HeldBlock) keys on it
  // the extended buffer area: word numbers from STORAGE + 1 on lie in its block
  bool asked = false;                   // BUOP01 has looked for it once
  std::int64_t* base = nullptr;         // the block (nullptr: none)
  std::int64_t words = 0;               // its size in words
  std::int64_t first = 0, count = 0;    // its first buffer index and number of buffers (0: none)
  // the hashing table size's 64-bit reciprocal for slot_index(), kept while the size stays the same
  std::int64_t divisor = 0;
  std::uint64_t reciprocal = 0;
  // the hashing table's slots as chains (invariant 6 of buffer_pool.cpp): the buffers whose identity maps
  // to each slot, linked by their places among the buffers; sized by BUOP01, emptied by CLOS02
  std::vector<std::int64_t> slot_first;  // by slot: the buffer entered there last (0: none)
  std::vector<std::int64_t> slot_next;   // by buffer place: the next buffer of its slot (0: none)
  // sequential walks: a miss of a walk's next block reads a run twice as long as the last
  std::array<Stream, 8> streams{};
  std::int64_t stream_clock = 0;
  TransferCounts counts;                // for tests
  // scratch
  std::vector<std::int64_t> zeros;      // a block of IZERO, written for skipped blocks
  std::vector<std::int64_t> run;        // the words of a run
  std::int64_t stray = 0;               // stands in for a word outside every area (asserted)
};
extern PoolOwn pool_own;
/// A word outside both areas: asserted; a scratch word stands in for it. Words: asserted, empty.
std::int64_t& stray_word();
std::span<std::int64_t> stray_words();
}  // namespace detail

/// Word W of the word area (1 .. STORAGE) or of the extended area (numbers above STORAGE, when there
/// is one). A word outside both is our own fault: asserted, and a scratch word stands in for it.
/// Inline: every link, address and hashing-table word of a transfer goes through here.
inline std::int64_t& word(std::int64_t w) {
  if (w >= 1 && w <= BufferArea::STORAGE) return dhscom().AREA.W[static_cast<std::size_t>(w - 1)];
  const detail::PoolOwn& x = detail::pool_own;
  const std::int64_t k = w - (BufferArea::STORAGE + 1);
  if (x.base && k >= 0 && k < x.words) return x.base[k];
  return detail::stray_word();
}
/// N consecutive words from W on (all in the static area or all in the extended area).
inline std::span<std::int64_t> words(std::int64_t w, std::int64_t n) {
  if (n <= 0) return {};
  if (w >= 1 && w + n - 1 <= BufferArea::STORAGE)
    return std::span<std::int64_t>(dhscom().AREA.W).subspan(static_cast<std::size_t>(w - 1), static_cast<std::size_t>(n));
  const detail::PoolOwn& x = detail::pool_own;
  const std::int64_t k = w - (BufferArea::STORAGE + 1);
  if (x.base && k >= 0 && k + n <= x.words) return std::span<std::int64_t>(x.base + k, static_cast<std::size_t>(n));
  return detail::stray_words();
}

/// Words N-2 .. N+2 of buffer or chain head N (its links, address, owner and last use) checked once: a
/// pointer to word N-2, or nullptr when they do not lie in one area (then word() is the way to them).
/// The hot paths that touch the links of several buffers index it with the offsets below.
inline std::int64_t* link_words(std::int64_t n) {
  if (n >= 3 && n + 2 <= BufferArea::STORAGE) return dhscom().AREA.W.data() + (n - 3);
  const detail::PoolOwn& x = detail::pool_own;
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

/// Word K (1..19) of the file packet whose packet index (19 x file number) is P.
inline std::int64_t& packet_word(std::int64_t P, int k) { return word(P - 19 + k); }
/// Words 1..19 of the file packet P checked once: a pointer to word 1 (word K at [K - 1]) when the packet
/// lies in the static word area, nullptr otherwise. The held-block paths read a file's words through it.
inline std::int64_t* packet_words(std::int64_t P) {
  return P >= 19 && P <= BufferArea::STORAGE ? dhscom().AREA.W.data() + (P - 19) : nullptr;
}
/// Places in packet_words of the integer type and unit factor (word 13), block size (14), maximum length
/// (15) and current length (19); the file's chain head's links (17, 18) are link_words(P) = packet + 16.
inline constexpr std::size_t TYPE_WORD = 12, BLOCK_SIZE_WORD = 13, MAX_LENGTH_WORD = 14, LENGTH_WORD = 18;
inline std::int64_t& block_size_word(std::int64_t P) { return packet_word(P, 14); }
inline std::int64_t& max_length_word(std::int64_t P) { return packet_word(P, 15); }
inline std::int64_t& file_index_word(std::int64_t P) { return packet_word(P, 16); }
inline std::int64_t& length_word(std::int64_t P) { return packet_word(P, 19); }

/// Hashing table: size P at IXHASH + 1, slots at IXHASH + 3 ...
inline std::int64_t hash_size() { return word(dhscom().AREA.IXHASH + 1); }

/// Packet index of the master file and of the CD-file (0 when there are no CD files).
std::int64_t master_packet();
std::int64_t cd_packet();
/// Forgets the CD files of an earlier start: OPEN00 clears the word area that held them.
void forget_cd_files();
/// Chain index of CD-array J (1-based): the last word of its directory entry.
inline std::int64_t cd_chain(std::int64_t j) { return cd_packet() + 4 * j; }

/// The number of extended buffers (0 without the area).
inline std::int64_t extended_count() { return detail::pool_own.count; }

/// The buffer holding block U (0-based word address) of owner P when the hashing table's slot shows it
/// at once; 0 when no buffer does or the slot counts several. Nothing is changed.
std::int64_t held(std::int64_t P, std::int64_t u);
/// The buffer holding block U of owner P, 0 when none does: the slot's one buffer, or the one among the
/// buffers of a slot counting several; never a walk of the owner's chain. Nothing is changed.
std::int64_t buffer_holding(std::int64_t P, std::int64_t u);
/// Buffer N's place among the buffers (0-based: the static ones in index order, then the extended ones);
/// -1 for an index that is no buffer's.
std::int64_t buffer_place(std::int64_t n);

namespace detail {
/// The rare ends of held_block and to_front, out of line: the buffers of slot SLOT whose word S counts
/// several, a slot's buffer outside one area, and links reached word by word.
std::int64_t found_in_slot(std::int64_t INDX, std::int64_t u, std::int64_t slot, std::int64_t s);
std::int64_t buffer_of_slot(std::int64_t INDX, std::int64_t u, std::int64_t s);
void to_front_by_words(std::int64_t head, std::int64_t n);
}  // namespace detail

/// A mod M as slot_word takes it, without a division where both lie in 0..2^32-1 (the remainder from M's
/// 64-bit reciprocal is exact for every such A); 0 for a table size below 1, which holds no slot to divide by.
inline std::int64_t slot_index(std::int64_t a, std::int64_t m) {
  if (m < 1) return 0;
  if (a < 0 || a > UINT32_MAX || m > UINT32_MAX) return a % m;
  detail::PoolOwn& r = detail::pool_own;
  if (m != r.divisor) {
    r.divisor = m;
    r.reciprocal = UINT64_MAX / static_cast<std::uint64_t>(m) + 1;
  }
  const std::uint64_t fraction = r.reciprocal * static_cast<std::uint64_t>(a);
  return static_cast<std::int64_t>((static_cast<unsigned __int128>(fraction) * static_cast<std::uint64_t>(m)) >> 64);
}

/// The hashing-table slot of block FILE_ADDRESS of owner OWNER_INDEX: (address + owner) mod P.
inline std::int64_t& slot_word(std::int64_t owner_index, std::int64_t file_address) {
  return word(dhscom().AREA.IXHASH + 3 + slot_index(file_address + owner_index, hash_size()));
}

// ---- the bookkeeping of a hit, shared by IBTS02, the transfers and the held-block paths ----------------

/// Moves buffer N to the front of the chain at HEAD (a buffer first already stays where it is): the chain
/// move of every look-up that finds its block. The links of the buffers concerned are reached through one
/// check each. Returns link_words(N), for the stamp that follows.
[[gnu::always_inline]] inline std::int64_t* to_front(std::int64_t head, std::int64_t n, std::int64_t* H, std::int64_t* N) {
  if (!H || !N) return detail::to_front_by_words(head, n), N;
  const std::int64_t first = H[FWD];
  if (first == n) return N;
  const std::int64_t b = N[BACK], f = N[FWD];
  std::int64_t* const B = link_words(b);
  std::int64_t* const F = link_words(f);
  std::int64_t* const X = link_words(first);
  if (!B || !F || !X) return detail::to_front_by_words(head, n), N;
  B[FWD] = f;
  F[BACK] = b;
  N[FWD] = first;
  N[BACK] = head;
  X[BACK] = n;
  H[FWD] = n;
  return N;
}
[[gnu::always_inline]] inline std::int64_t* to_front(std::int64_t head, std::int64_t n) {
  return to_front(head, n, link_words(head), link_words(n));
}

/// Stamps buffer N with the use counter CALLS times in a row, as CALLS transfers of its block do: it keeps
/// the last stamp and the counter moves by CALLS (0: nothing). LINKS: link_words(N) when known.
inline void stamp(std::int64_t n, std::int64_t calls = 1, std::int64_t* links = nullptr) {
  if (calls < 1) return;
  DHSCOM& c = dhscom();
  std::int64_t* const N = links ? links : link_words(n);
  (N ? N[LAST_USE] : last_use(n)) = c.IUSE + calls - 1;
  c.IUSE += calls;
}

/// The CD-arrays' stamp: buffer N takes the next count of the use counter unless the last count given was
/// its own (a walk through one block counts once).
inline void touch(std::int64_t n) {
  DHSCOM& c = dhscom();
  if (last_use(n) != c.IUSE) last_use(n) = ++c.IUSE;
}

/// Buffer N after a hit on the chain at HEAD of owner INDX: first there, its links mutual, its owner INDX
/// and its hashing slot holding it or a count of several (invariants 1 and 2 where the hit touched them). O(1).
bool hit_in_place(std::int64_t head, std::int64_t INDX, std::int64_t n);
/// The pool's invariants (pool_consistent) where an operation that moved buffers between chains or in and
/// out of the hashing table ends; a hit is checked in place. Asserted: the test build checks them all.
inline void check_pool() { assert(pool_consistent()); }

/// A hit as CALLS block transfers of buffer N of owner INDX leave it: first in its chain, stamped CALLS times.
/// H and N: link_words(INDX) and link_words(n) when known.
[[gnu::always_inline]] inline void note_hit(std::int64_t INDX, std::int64_t n, std::int64_t calls, std::int64_t* H = nullptr,
                                            std::int64_t* N = nullptr) {
  stamp(n, calls, to_front(INDX, n, H ? H : link_words(INDX), N ? N : link_words(n)));
  assert(hit_in_place(INDX, INDX, n));
}

/// The buffer of the block holding words A .. A+NW-1 of owner INDX when they lie in one block that the
/// hashing table shows in a buffer; 0 otherwise (nothing is changed). A table that IBTS02 would report as
/// unusable is left to it. The slot is found once: a slot holding another buffer means the block is not
/// held (invariant 2), a count of several leads to the slot's own buffers (invariant 6). Inline: the held
/// reads and writes of every record go through here.
[[gnu::always_inline]] inline std::int64_t held_block(std::int64_t INDX, std::int64_t a, std::int64_t nw) {
  const BufferArea& A = dhscom().AREA;
  const std::int64_t nwr = A.NWR, ix = A.IXHASH;
  if (ix < 1 || nwr < 1 || a < 0 || nw < 1) return 0;
  const std::int64_t e = place_in_block(a, nwr);
  if (e + nw > nwr) return 0;
  const std::int64_t m = word(ix + 1);  // hash_size()
  if (m < 1) return 0;
  const std::int64_t u = a - e, slot = slot_index(u + INDX, m);
  const std::int64_t s = word(ix + 3 + slot);  // slot_word(INDX, u)
  if (s <= 0) return detail::found_in_slot(INDX, u, slot, s);
  const std::int64_t* const S = link_words(s);
  if (!S) return detail::buffer_of_slot(INDX, u, s);
  return S[ADDRESS] == u && std::abs(S[OWNER]) == INDX ? s : 0;
}

/// The most blocks of a run in force (RUN_BLOCKS; 1 moves block by block) and the transfer counts.
inline std::int64_t& run_limit() { return detail::pool_own.run_limit; }
inline TransferCounts& transfer_counts() { return detail::pool_own.counts; }

/// Writes buffer N's data to its file through the file layer, in one transfer with the changed buffers
/// of the blocks next to it in the same file (they become clean); returns NWR when all was written,
/// otherwise the file layer's status (or -1 for a short write) and every buffer stays changed.
std::int64_t write_back(std::int64_t n);
/// Takes buffer N's identity out of its hashing slot: the slot's word and its buffers (a slot left with one
/// buffer holds it). False, with nothing changed, when N is not among the slot's buffers.
bool leave_slot(std::int64_t n);
/// leave_slot, WHO's line and HCHK02's report when N was not there: 0, or -255.
std::int64_t forget(std::int64_t n, const char* who);
/// Enters buffer N (address and owner already set) into the hashing table: the slot's word becomes N
/// (the slot was empty) or the count of its buffers, and N joins them.
void enter(std::int64_t n);

/// File size in gigabytes as the write-failure lines show it: ((address + NWR) div 1024 + 1) x NBYIN / 2^20.
std::string gigabytes(std::int64_t address);

}  // namespace dhs::pool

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

#include <cstdint>
#include <span>
#include <string>

#include "dhs/dhs.hpp"

namespace dhs::pool {

/// Word W of the word area (1 .. STORAGE) or of the extended area (numbers above STORAGE, when there
/// is one). A word outside both is our own fault: asserted, and a scratch word stands in for it.
std::int64_t& word(std::int64_t w);
/// N consecutive words from W on (all in the static area or all in the extended area).
std::span<std::int64_t> words(std::int64_t w, std::int64_t n);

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
std::int64_t hash_size();
std::int64_t& slot_word(std::int64_t owner_index, std::int64_t file_address);

/// Packet index of the master file and of the CD-file (0 when there are no CD files).
std::int64_t master_packet();
std::int64_t cd_packet();
/// Chain index of CD-array J (1-based): the last word of its directory entry.
inline std::int64_t cd_chain(std::int64_t j) { return cd_packet() + 4 * j; }

/// The first extended buffer's index and the number of extended buffers (0 without the area).
std::int64_t extended_first();
std::int64_t extended_count();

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

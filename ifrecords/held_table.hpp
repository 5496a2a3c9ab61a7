// ifrecords/held_table.hpp: the held table (internal): the pointer table on the file that the puts and
// PTCL73 enter records in, and the routines that read, write, write back and release its entries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ifrecords/ifrecords.hpp"

namespace ifrecords::detail {

/* THE HELD TABLE (held_table.cpp): the pointer table on the file that the puts enter records in. A put reads
** its entry (a record there already, a type-5 chain) and writes it; written node after node, one node's
** entries lie a row apart, each in a block of its own, so a put that moved its block would cost a block. Here
** a put costs its entry alone, in any order. The table is cut in pieces of kPiece units; a piece the puts
** reach in place order is held whole (its words in memory, read and written straight) while held places last;
** one reached by puts that go on in strides of a piece or more (node after node) is known (which of its units are
** 0, in bits, the entries written to it waiting in a list that is written in place order), its 8 KB left alone
** between a node's puts. A place whose piece has gone cold (case after case: a piece done long ago) goes to the
** next piece that needs one; a place whose piece is in use keeps it, so that a sweep through more pieces than
** there are places (node after node) keeps its places, and the pieces beyond them are told by two runs each (the
** units that may not be 0: node after node, the units written lie in at most two rows' first nodes), their
** entries waiting in the list as a known piece's.
** (1) It is one table on the file: the units [first, first + words) of MD-file `file` (the file's integer
**     units), a table of sizes 1 or more laid out behind its header, held in no CD-array; file 0: none, and
**     nothing is held, known, summarised or waiting. Piece k holds the table's units among the file's units
**     kPiece k + 1 .. kPiece (k + 1); its place at place[k - base]: 0 none, below kKnownPlace held[place - 1],
**     else known[place - kKnownPlace - 1]; each held or known piece has one place, and no other piece has one;
**     its chain and runs at pieces[k - base] (a piece with a place: what runs it has there tell nothing). A piece
**     beyond the table's has no place, chain or runs.
** (2) Held: at most `held_limit` pieces (0: none). Unit kPiece k + 1 + j of held piece k is words[j]; the file
**     holds the same unit except in the changed range lo..hi (lo 0: none), which lies inside the table and
**     whose place `changed` lists (a list of at most twice the places held).
** (3) Known: at most `known_limit` pieces (at least 1). Bit j of known piece k is 0 only where unit kPiece k
**     + 1 + j holds 0 on the file and waits for no value; no bit lies beyond the table's units. Summarised: a
**     piece read or given up since the table was held, listed once in `summed` (its flag set); a piece without
**     a place that is not summarised has no runs and nothing waiting. Unit kPiece k + 1 + j of a summarised
**     piece k without a place holds 0 on the file and waits for no value where j lies outside its runs
**     [runs[0], runs[1]) and [runs[2], runs[3]) (each empty, or in order among the table's units).
** (4) Waiting: entries (unit first + at, value), at most `limit` (at least 1) with those flushed alone (at
**     kDead, dropped by the next whole flush); at most one live entry a unit, each in a known piece with its bit
**     set, or in a summarised piece without a place within its runs. A piece's `waiting` counts its live
**     entries, which its chain links from `head` through `prior` (an index + 1, 0: the end), the last written
**     first; a held piece has none.
** (5) The puts (PRES73 and its copies) and PTCL73's completion read and write its units (held_entry), each write
**     counted on `clock` and stamped on its piece where it has a place (`touched`). A held unit is read and
**     written in its words. A unit of a known piece of bit 0, or of a piece without a place outside its runs,
**     reads 0; else its piece's chain answers where the unit waits (a piece of more than kWalk entries flushed
**     alone first), else the file. A write of a waiting unit replaces its value; any other write waits (a full
**     list flushed whole first), its bit set, or its runs grown to cover it (a run it adjoins, else an empty
**     run, else the run that takes in fewer units). A piece neither held nor known takes a free held place, else
**     the held place at `held_hand` if its piece has gone cold (not written for held_limit kPiece / 2 writes),
**     else a free known place, else the known place at `known_hand` if its piece has gone cold (known_limit
**     kPiece / 2 writes); the known tier first where the unit lies a piece or more past `last`, the unit written
**     last, and `last` as far past the unit written before it (`striding`). The hands go round one step a piece
**     that asks. A piece that takes a place takes its entries with it (a known one's bits set, a held one's
**     words, its range changed). A piece that gives up its place is summarised: a held one has its changed range
**     written back first; its entries stay waiting, and its runs cover its units that may not be 0 (by its words
**     or bits: from the first to the last, less the longest stretch of units 0 between). Where every place is in
**     use, a piece never summarised is read once and summarised, and its units are read and written by its runs.
** (6) A whole flush moves the waiting entries in place order, in runs of at most kRun pieces, each run's
**     pieces that hold entries read, their entries set and written back (runs of such pieces one transfer
**     each), through the buffer pool (MARI02, MAWI02; 1024 units a transfer on a file of 4-byte integers). A
**     write-back writes every held piece's changed range, in place order, and flushes the list. Before any
**     other routine reads a unit of the table, the table is written back (write_back_held: the gets' table
**     reads); before one writes a unit of it or gives its space back, and before its file closes, it is
**     written back and forgotten (release_held: DREC73, DTAB73, PREM73, PTAB73 re-creating a table, PSEL73
**     before it flushes the file, OPEN73, CLOS73, a type-5 chain's walk, PTCL73's end). So whoever looks at
**     the file finds what the puts wrote, or fails as a failed write makes it fail.
** (7) Where a write fails, what was not written stays: a held piece's range changed, the entries of the run
**     that failed and of the runs after it waiting (the next look tries again), the caller reporting the
**     failure; a place asked for is taken, and a piece summarised, only once its piece is read and the place's
**     former piece written, so a failed transfer there changes nothing. A file that closes all the same
**     forgets everything.
** What it cannot see, as the result-set index: the table's units changed by a writer other than the library's
** routines (the data handling system's transfers called on the open file, another program).
** Memory at most: held pieces 8,224 bytes each (64.3 MiB), the places changed 8 bytes a held piece (64 KiB),
** known pieces 144 bytes each (9.0 MiB), the list 16 bytes an entry (48 MiB), 20 bytes a piece of the table held
** and 4 a piece summarised (48 MiB for the largest table, of 2 Mi pieces), a run's 512 KiB and its buckets 16
** bytes a run (0.5 MiB), a piece taken 8 KiB: 170 MiB.
*/
struct HeldTable {
  static constexpr I8 kPiece = 1024;                      // units of a piece (a block of a file of 8-byte units)
  static constexpr std::size_t kHeld = 8192;              // pieces held at most
  static constexpr std::size_t kKnown = 65536;            // pieces known at most
  static constexpr std::size_t kWaiting = 3u << 20;       // entries waiting at most
  static constexpr I8 kRun = 64;                          // pieces of a flush's run
  static constexpr std::uint32_t kWalk = 64;              // a chain looked through for one unit at most
  static constexpr std::uint32_t kKnownPlace = 1u << 31;  // places from here on are known pieces'
  static constexpr std::uint32_t kDead = UINT32_MAX;      // `at` of an entry flushed alone
  struct Held {
    I8 k = 0;                   // the piece
    I8 lo = 0, hi = 0;          // its changed range (lo 0: none)
    std::uint64_t touched = 0;  // the clock at its last write
  };
  using Words = std::array<std::int64_t, kPiece>;  // unit kPiece k + 1 + j at [j]
  using Bits = std::array<std::uint64_t, kPiece / 64>;  // bit j (of [j / 64], j % 64): unit kPiece k + 1 + j
  struct Known {
    I8 k = 0;                   // the piece
    std::uint64_t touched = 0;  // the clock at its last write
    Bits bits{};                // bit j: unit kPiece k + 1 + j may not be 0
  };
  struct Piece {
    std::uint32_t head = 0;               // its last entry waiting + 1 (0: none)
    std::uint16_t waiting = 0;            // its entries waiting
    bool summed = false;                  // listed in `summed`
    std::array<std::uint16_t, 4> runs{};  // without a place: j of [runs[0], runs[1]), [runs[2], runs[3]) may not be 0
  };
  struct Entry {
    std::uint32_t at = 0;     // unit first + at (kDead: flushed alone)
    std::uint32_t prior = 0;  // its piece's entry written before it + 1 (0: none)
    std::int64_t value = 0;
  };
  // configuration (reset keeps it)
  std::size_t held_limit = kHeld;    // pieces held at most
  std::size_t known_limit = kKnown;  // pieces known at most
  std::size_t limit = kWaiting;      // entries waiting at most
  // state
  I8 file = 0;                       // MD-file; 0: nothing held
  I8 first = 0, words = 0;           // the table's units [first, first + words)
  I8 base = 0;                       // the table's first piece
  std::vector<std::uint32_t> place;  // piece k's place at [k - base]; it only grows, beyond the table's pieces 0
  std::vector<Piece> pieces;         // piece k's chain and runs at [k - base]; as `place`
  std::vector<std::uint32_t> summed;  // the pieces k - base ever summarised (their runs made) since the table was held
  std::vector<Held> held;
  std::vector<Words> held_words;     // held[i]'s words
  std::vector<std::uint32_t> changed;  // held places whose range may be changed (each such place at least once)
  std::vector<Known> known;
  std::vector<Entry> waiting;
  std::size_t live = 0;              // the live entries
  std::uint64_t clock = 0;           // writes
  std::size_t held_hand = 0, known_hand = 0;
  I8 last = 0;                       // the unit written last (0: none); the next one in its stride is fetched ahead
  bool striding = false;             // whether `last` lay a piece or more past the unit written before it
  // scratch (reset frees it)
  std::vector<std::size_t> start, next;  // a whole flush's buckets
  std::vector<std::int64_t> span;        // a run's units, a piece flushed alone
  std::vector<std::int64_t> taken;       // the units of a piece given a place

  /// Whether it holds a unit of [P, P + N) of MD-file F.
  bool overlaps(I8 F, I8 P, I8 N) const { return F == file && file > 0 && P < first + words && P + N > first; }
  /// Everything forgotten (waiting and changed units too) and no table held.
  void reset();
  /// Checks (1)-(4) without the file; used in tests and asserted in the test build after each flush,
  /// write-back and release.
  bool consistent() const;
  /// Checks the held words of (2) and the bits of (3) against the file (read through the data handling
  /// system); used in tests.
  bool knows_the_file() const;
};
extern HeldTable the_held_table;
inline HeldTable& held_table() { return the_held_table; }
/// The units of the table of directory entry IND on its file as the held table takes them: table_words of its
/// sizes, 0 when a size is below 1 or the table would be larger than any table can be.
I8 held_words(I8 IND);
/// Entry P of the table [FIRST, FIRST + WORDS) of MD-file FILE read into VALUE, or VALUE written there,
/// through the held table (the one held before written back and forgotten first). False on a failed transfer
/// (the data handling system's error word tells), and at once while that word is negative, as a transfer.
bool held_entry(I8 file, I8 first, I8 words, I8 P, I8& value, bool write);
/// The held table written to the file (it stays held); false on a failed transfer.
bool write_back_held_table();
/// The held table written back and forgotten; false on a failed transfer (FORGET: forgotten all the same).
bool release_held_table(bool forget);
/// Before another routine reads units [P, P + N) of MD-file FILE: the held table written back where it lies
/// there. False on a failed transfer.
inline bool write_back_held(I8 file, I8 P, I8 N) {
  return !held_table().overlaps(file, P, N) || write_back_held_table();
}
/// Before another routine writes units [P, P + N) of FILE or gives them back: the held table lying there
/// written back and forgotten. False on a failed transfer.
inline bool release_held(I8 file, I8 P, I8 N) {
  return !held_table().overlaps(file, P, N) || release_held_table(false);
}
/// The held table of FILE (any of its units) written back and forgotten: before FILE closes (CLOSES: forgotten
/// also where the write fails) and before PSEL73 flushes it. False on a failed transfer.
inline bool release_held_file(I8 file, bool closes) {
  return file <= 0 || held_table().file != file || release_held_table(closes);
}

}  // namespace ifrecords::detail

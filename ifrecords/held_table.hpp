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
** a put costs its entry alone, in any order: what the file's entries are is known in bits, one an entry, and
** the entries written wait in a list, applied to the file in the place order of the table, in runs of pieces.
** (1) It is one table on the file: the units [first, first + words) of MD-file `file` (the file's integer
**     units), a table of sizes 1 or more laid out behind its header, held in no CD-array; file 0: none, and
**     nothing waits or is known.
** (2) Waiting: entries (unit first + at[i], value[i]), at most `limit`, at most one of each unit; a piece's
**     count of them is its `waiting`. Piece k holds the table's units among the file's units kPiece k + 1 ..
**     kPiece (k + 1).
** (3) Known: a piece whose bits are held (at most `known_limit` pieces; one more forgets them all, which
**     writes nothing). Bit j of piece k is 0 only where unit kPiece k + 1 + j holds 0 on the file and waits
**     for no value: a read of it is 0 without a transfer. A piece is learnt by reading it (its waiting entries
**     applied first), and by a flush that wrote it.
** (4) The puts (PRES73 and its copies) and PTCL73's completion read and write its units (held_entry): a read
**     of a bit 0 is 0; of a bit 1, the waiting entries are flushed and the unit read. A write waits (a full
**     list, or a unit that may wait already, flushed first). A flush moves the waiting entries in place order,
**     in runs of at most kRun pieces, each run's span read, its entries set and written back through the
**     buffer pool (MARI02, MAWI02; 1024 units a transfer on a file of 4-byte integers): each piece read and
**     written once a list. Before any other routine reads a unit of the table, the waiting entries are flushed
**     (write_back_held: the gets' table reads); before one writes a unit of it or gives its space back, and
**     before its file closes, they are flushed and the table forgotten (release_held: DREC73, DTAB73, PREM73,
**     PTAB73 re-creating a table, PSEL73 before it flushes the file, OPEN73, CLOS73, a type-5 chain's walk,
**     PTCL73's end). So whoever looks at the file finds what the puts wrote, or fails as a failed flush makes
**     it fail.
** (5) Where a flush fails, the entries of the run that failed and of the runs after it stay waiting (the next
**     look tries again), and the caller reports the failure; a file that closes all the same forgets them.
** What it cannot see, as the result-set index: the table's units changed by a writer other than the library's
** routines (the data handling system's transfers called on the open file, another program).
** Memory: the list 12 bytes an entry (36 MB), the bits 136 bytes a known piece (8.9 MB), 4 bytes a piece of
** the table held (8.4 MB for the largest table), a run's 512 KB: at most 54 MB.
*/
struct HeldTable {
  static constexpr I8 kPiece = 1024;                     // units of a piece (a block of a file of 8-byte units)
  static constexpr std::size_t kWaiting = 3u << 20;      // entries waiting at most
  static constexpr std::size_t kKnown = 65535;           // pieces known at most
  static constexpr I8 kRun = 64;                         // pieces of a flush's transfer
  struct Piece {
    std::uint16_t known = 0;    // its bits at bits[known - 1]; 0: not known
    std::uint16_t waiting = 0;  // its entries waiting
  };
  struct Bits {
    I8 k = 0;                                    // the piece
    std::array<std::uint64_t, kPiece / 64> w{};  // bit j (of w[j / 64], j % 64): unit kPiece k + 1 + j may not be 0
  };
  // configuration (reset keeps it)
  std::size_t limit = kWaiting;       // entries waiting at most
  std::size_t known_limit = kKnown;   // pieces known at most (at most kKnown)
  // state
  I8 file = 0;                    // MD-file; 0: nothing held
  I8 first = 0, words = 0;        // the table's units [first, first + words)
  std::vector<std::uint32_t> at;  // waiting: unit first + at[i] is to hold value[i]
  std::vector<std::int64_t> value;
  std::vector<Bits> bits;         // the known pieces
  I8 last = 0;                    // the unit written last (a hint: the next one's bits are fetched ahead)
  // Piece k at pieces[k - the table's first piece]; it only grows (to the largest reach of a table held), and
  // forgetting clears the pieces known or waiting: beyond them every Piece is 0.
  std::vector<Piece> pieces;

  /// Whether it holds a unit of [P, P + N) of MD-file F.
  bool overlaps(I8 F, I8 P, I8 N) const { return F == file && file > 0 && P < first + words && P + N > first; }
  /// The table's first piece.
  I8 base() const { return (first - 1) / kPiece; }
  /// The pieces known forgotten (nothing is written).
  void forget_known() {
    for (const Bits& b : bits) pieces[static_cast<std::size_t>(b.k - base())].known = 0;
    bits.clear();
  }
  /// Everything forgotten (the waiting entries too), the table still held.
  void forget() {
    forget_known();
    for (const std::uint32_t u : at) pieces[static_cast<std::size_t>((first - 1 + u) / kPiece - base())].waiting = 0;
    at.clear();
    value.clear();
  }
  void reset() {
    forget();
    file = first = words = last = 0;
  }
  /// Checks (1)-(3) without the file; used in tests and asserted in the test build after each flush, write-back
  /// and release.
  bool consistent() const;
  /// Checks the bits of (3) against the file (read through the data handling system); used in tests.
  bool knows_the_file() const;
};
extern HeldTable the_held_table;
inline HeldTable& held_table() { return the_held_table; }
/// The units of the table of directory entry IND on its file as the held table takes them: table_words of its
/// sizes, 0 when a size is below 1 or the table would be larger than any table can be.
I8 held_words(I8 IND);
/// Entry P of the table [FIRST, FIRST + WORDS) of MD-file FILE read into VALUE, or VALUE written there,
/// through the held table (the one held before flushed and forgotten first). False on a failed transfer
/// (the data handling system's error word tells), and at once while that word is negative, as a transfer.
bool held_entry(I8 file, I8 first, I8 words, I8 P, I8& value, bool write);
/// The held table's waiting entries written to the file (it stays held, its bits known); false on a failed
/// transfer.
bool write_back_held_table();
/// The held table flushed and forgotten; false on a failed transfer (FORGET: forgotten all the same).
bool release_held_table(bool forget);
/// Before another routine reads units [P, P + N) of MD-file FILE: the held table's waiting entries written
/// where it lies there. False on a failed transfer.
inline bool write_back_held(I8 file, I8 P, I8 N) {
  return !held_table().overlaps(file, P, N) || write_back_held_table();
}
/// Before another routine writes units [P, P + N) of FILE or gives them back: the held table lying there
/// flushed and forgotten. False on a failed transfer.
inline bool release_held(I8 file, I8 P, I8 N) {
  return !held_table().overlaps(file, P, N) || release_held_table(false);
}
/// The held table of FILE (any of its units) flushed and forgotten: before FILE closes (CLOSES: forgotten also
/// where the flush fails) and before PSEL73 flushes it. False on a failed transfer.
inline bool release_held_file(I8 file, bool closes) {
  return file <= 0 || held_table().file != file || release_held_table(closes);
}

}  // namespace ifrecords::detail

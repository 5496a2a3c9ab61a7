// ifrecords/record_io.hpp: what the record routines share (internal): their message line, the 8-character
// name field, the data handling system's failure tests, and record words on a direct-access results file
// (the chain link in front of a record, its length word, its words in the file's precision converted in
// pieces of 1028, a pointer-table entry, whole blocks given back).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dhs/dhs.hpp"
#include "ifrecords/ifrecords.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"

namespace ifrecords::detail {

/// One line on the data handling system's print unit, where the library writes its messages.
inline void print(std::string_view text) {
  platform::recio::write_line(static_cast<std::int32_t>(dhs::dhscom().IW), text);
}
/// NAME cut or blank-padded to the 8 characters of a record name.
inline std::string eight(std::string_view name) { return runenv::fit(name, 8); }
inline bool dhs_failed() { return dhs::dhscom().IERR < 0; }
/// The status of a failed transfer or reservation: a file the data handling system reports as read only
/// (its error -219 on a write, -319 on a reservation) gives -7319 with its error word reset; any other
/// failure gives FALLBACK.
inline I4 read_only_status(I4 fallback) {
  dhs::DHSCOM& d = dhs::dhscom();
  if (d.IERR == -219 || d.IERR == -319) {
    d.IERR = 0;
    return -7319;
  }
  return fallback;
}
/// One entry of an MD-file's key table at half-word POS: its key and its n half-words from POS + 3 (h[0]
/// is n, the data words follow). A count outside 1..100 is kept alone, nothing more is read.
struct KeyEntry {
  std::string key;
  std::vector<std::int32_t> h;
  I8 n() const { return h.empty() ? 0 : h[0]; }
  std::int32_t data(int k) const { return k >= 0 && k < static_cast<int>(h.size()) ? h[static_cast<std::size_t>(k)] : 0; }
  /// Data words 2 and 3 as one position (8-byte on a file of integer type 2, else word 2 alone).
  I8 position(I8 itype) const {
    return itype == 2 ? (static_cast<I8>(static_cast<std::uint32_t>(data(2))) | (static_cast<I8>(data(3)) << 32))
                      : data(2);
  }
};
/// Reads the key-table entry at POS of MD-file F (the key turned for a byte-swapped file); false on a
/// failed transfer.
bool read_key(I8 F, I8 pos, KeyEntry& e);

/// The chain link in front of the record at POINTER (precision 2: one 8-byte word; else one file integer).
I8 read_link(I8 file, int precision, I8 pointer);
/// Word 1 of the record at POINTER, as a real.
double read_length(I8 file, int precision, I8 pointer);
/// A length word rounded to the nearest integer (0 when it is no length at all).
I8 nint_length(double v);
/// N words of the record at POINTER into OUT; false on a failed transfer.
template <class Real>
bool read_words(I8 file, int precision, I8 pointer, I8 n, std::span<Real> out);
/// The entry at P of the table of group IND (its CD-array, else its MD-file); false on a failed read.
bool read_entry(I8 IND, I8 P, I8& value);

/// Gives back to FILE's account the whole blocks of the single-precision units [P, P + N), from the first
/// block start at or after P: the allocator takes only whole blocks, the rest of a block stays reserved.
void give_back_whole_blocks(I8 file, I8 p, I8 n);

/// Space for a record of N single-precision units on FILE: with packed placement carved out of the file's
/// current area (an even number of units), else straight from the account (IAMS03). The half-word
/// pointer; 0 after a failure of the allocator, whose error word stays set.
I8 record_units(I8 file, I8 n);
/// The same for a record of N file units (precision 2): the file-unit pointer (packed only where the
/// unit factor is 1, else IAMD03).
I8 record_words(I8 file, I8 n);
/// Forgets FILE's current area without giving it back (the file is opened anew).
void forget_record_area(I8 file);

}  // namespace ifrecords::detail

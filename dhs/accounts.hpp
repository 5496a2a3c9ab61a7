// dhs/accounts.hpp (internal to dhs/): the allocation account of an MD-file (ten words in CD-array 10)
// and its free-area records, for the account and allocation routines.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace dhs {

/// Account words, 0-based: state (status), saved position, first slot, end region, lower limit, first record.
enum AccountWord { STATE = 0, ISAV = 1, IPSL1 = 2, IPSL2 = 3, IPL1 = 4, IPL2 = 5, IPLU = 6, IPRFI = 7 };

struct Account {
  std::array<std::int64_t, 10> w{};
  std::int64_t& operator[](int k) { return w[static_cast<std::size_t>(k)]; }
  std::int64_t operator[](int k) const { return w[static_cast<std::size_t>(k)]; }
};

/// The account of MD-file I (CD-array 10, words 10 I + 1 .. 10 I + 10).
Account load_account(std::int64_t i);
void store_account(std::int64_t i, const Account& a);
/// Writes the account's saved copy at its ISAV half-word (20 half-words, or ten converted values on a
/// file of integer type 1).
void write_saved_account(std::int64_t IFILE, const Account& a);

/// The last word of the space that MD-file I's account has handed out as far as this run knows: set when
/// the account is opened (the word before its end region) and raised by every area handed out. An area
/// never starts more than one word beyond it and the file's length, so that a damaged account cannot send
/// a write far beyond the file.
std::int64_t& handed_out_end(std::int64_t i);

/// The last word that the areas handed out on MD-file I may reach when its length is LENGTH words: the
/// last word of the block after the one that holds the file's last word (areas are whole blocks, so the
/// topmost one ends within the block past the last word written). The words up to the buffer size count
/// as written (the key table's block). A saved account reaching further is not taken over for writing, and
/// a close covers an area handed out beyond it.
std::int64_t account_reach(std::int64_t i, std::int64_t length);

/// A free-area record: word 1 link to the next record, word 2 count c, then c slots [start, end).
struct Record {
  std::int64_t pos = 0;
  std::vector<std::int64_t> w;
  std::int64_t& link() { return w[0]; }
  std::int64_t& count() { return w[1]; }
  std::int64_t& start(std::int64_t s) { return w[static_cast<std::size_t>(2 + 2 * s)]; }
  std::int64_t& end(std::int64_t s) { return w[static_cast<std::size_t>(3 + 2 * s)]; }
  std::int64_t capacity() const { return (static_cast<std::int64_t>(w.size()) - 2) / 2; }
};
Record read_record(std::int64_t pos);
void write_record(Record& r);
/// Clears slot S; a last slot lowers the count while the slot before it is empty.
void clear_slot(Record& r, std::int64_t s);

}  // namespace dhs

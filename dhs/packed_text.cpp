// dhs/packed_text.cpp: packed texts (PKTX00) and the byte order of files written on a machine of the
// other order: the swap state of each MD-file (SWST00) and the turning back of packed texts that the
// file layer's 4-byte reversal has scrambled (SWPK00, SWTX00).
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "dhs/dhs.hpp"
#include "ifrecords/ifrecords.hpp"
#include "runenv/fields.hpp"

namespace dhs {

namespace {

constexpr std::int64_t MAX_CHARS = 80;
constexpr std::size_t WORK_FIELD = 132;  // the work field that texts pass through

std::int64_t words_for(std::int64_t chars) { return (chars - 1) / 4 + 2; }  // truncating: 0 gives 2

std::vector<std::int64_t> swap_states(101, -2);  // by MD-file number; entry 0 unused

// Packed words as 4-byte units of a byte span, so that integer and real records are served alike.
std::int32_t get_word(std::span<std::byte> bytes, std::size_t i) {
  std::int32_t w;
  std::memcpy(&w, bytes.data() + 4 * i, 4);
  return w;
}

std::int64_t turn_back(std::int64_t ifile, std::span<std::byte> bytes) {
  if (SWST00(0, ifile) < 1 || bytes.size() < 4) return 0;
  const std::int64_t n = get_word(bytes, 0) % 256;
  const std::int64_t last = std::min<std::int64_t>(n, static_cast<std::int64_t>(bytes.size() / 4));
  for (std::int64_t i = 2; i <= last; ++i) {
    std::byte* w = bytes.data() + 4 * (i - 1);
    std::reverse(w, w + 4);
  }
  return n;
}

// Whether IDGR is one of the predefined data groups of type code 41 (text groups whose texts start at
// record word 5), from the record library's table.
bool type_41_group(const std::string& IDGR) {
  const auto& table = ifrecords::PRDG73();
  return std::any_of(table.begin(), table.end(), [&](const ifrecords::PredefinedGroup& g) {
    return g.code == 41 && runenv::same_field(IDGR, g.name);
  });
}

void turn_back_record(const std::string& IDGR, std::int64_t IFILE, std::span<std::byte> bytes, std::int64_t NW) {
  if (SWST00(0, IFILE) <= 0) return;
  std::int64_t pos;
  if (runenv::same_field(IDGR, "DATE") || runenv::same_field(IDGR, "TEXT")) {
    pos = 6;
  } else if (type_41_group(IDGR)) {
    pos = 5;
  } else {
    return;
  }
  // The record ends at its length word or at the caller's array, whichever comes first.
  const std::int64_t end = std::min<std::int64_t>(NW, static_cast<std::int64_t>(bytes.size() / 4));
  while (pos <= end) {
    const auto from = static_cast<std::size_t>(4 * (pos - 1));
    const auto len = static_cast<std::size_t>(4 * (end - pos + 1));
    const std::int64_t n = turn_back(IFILE, bytes.subspan(from, len));
    if (n < 2) break;  // a damaged header would not move the walk on
    pos += n;
  }
}

}  // namespace

void PKTX00(std::string& TEXT, std::int64_t& NCHAR, std::span<std::int32_t> IWORDS, std::int64_t& NWORDS,
            std::int64_t MODE) {
  const auto capacity = static_cast<std::int64_t>(IWORDS.size());
  if (MODE == 1) {
    std::int64_t c = std::min<std::int64_t>(static_cast<std::int64_t>(TEXT.size()), MAX_CHARS);
    c = std::min(c, 4 * (capacity - 1));  // no more than the caller's array holds
    if (c < 0 || words_for(c) > capacity) {
      NCHAR = 0;
      NWORDS = 0;
      return;
    }
    const std::int64_t n = words_for(c);
    NCHAR = c;
    NWORDS = n;
    IWORDS[0] = static_cast<std::int32_t>(c * 256 + n);
    const std::string work = runenv::fit(TEXT.substr(0, static_cast<std::size_t>(c)), WORK_FIELD);
    std::memcpy(IWORDS.data() + 1, work.data(), static_cast<std::size_t>(4 * (n - 1)));
  } else if (MODE == 2) {
    const std::int32_t h = capacity > 0 ? IWORDS[0] : 0;
    const std::int64_t n = h % 256, c = h / 256;
    NWORDS = n;
    NCHAR = c;
    const bool valid = n >= 2 && c >= 1 && c >= n - 1 && c <= 4 * (n - 1);
    // The text words must lie in the array and fit the work field.
    if (!valid || n > capacity || static_cast<std::size_t>(4 * (n - 1)) > WORK_FIELD) {
      TEXT.assign(TEXT.size(), ' ');
      NCHAR = 0;
      return;
    }
    std::string work(static_cast<std::size_t>(4 * (n - 1)), ' ');
    std::memcpy(work.data(), IWORDS.data() + 1, work.size());
    runenv::assign_field(TEXT, work);
  }
}

namespace {

// SWST00's store, out of line: the question, asked for every record read, stays a leaf.
[[gnu::noinline]] std::int64_t store_swap_state(std::int64_t VALUE, std::size_t i) {
  if (i >= swap_states.size()) swap_states.resize(i + 1, -2);
  swap_states[i] = VALUE;
  return VALUE;
}

}  // namespace

std::int64_t SWST00(std::int64_t VALUE, std::int64_t IFILE) {
  constexpr std::int64_t most_files = BufferArea::STORAGE / BufferArea::PACKET + 1;
  if (IFILE < 1 || IFILE > most_files) return VALUE == 0 ? -2 : VALUE;
  const auto i = static_cast<std::size_t>(IFILE);
  if (VALUE != 0) return store_swap_state(VALUE, i);
  return i < swap_states.size() ? swap_states[i] : -2;
}

std::int64_t SWPK00(std::int64_t IFILE, std::span<std::int32_t> IWORDS) {
  return turn_back(IFILE, std::as_writable_bytes(IWORDS));
}
std::int64_t SWPK00(std::int64_t IFILE, std::span<float> IWORDS) {
  return turn_back(IFILE, std::as_writable_bytes(IWORDS));
}

void SWTX00(const std::string& IDGR, std::int64_t IFILE, std::span<std::int32_t> RDATA, std::int64_t NW) {
  turn_back_record(IDGR, IFILE, std::as_writable_bytes(RDATA), NW);
}
void SWTX00(const std::string& IDGR, std::int64_t IFILE, std::span<float> RDATA, std::int64_t NW) {
  turn_back_record(IDGR, IFILE, std::as_writable_bytes(RDATA), NW);
}

}  // namespace dhs

// ifrecords/chunks.cpp: record space handed out of chunks of one buffer's size, one chunk per record kind,
// so that records of one kind lie together on the file (CHNK73); and the result-selection mode (RMOD73).
//
// THE CHUNKS
// (1) Chunks are held for one MD-file at a time (file); none are held when file is 0 and owner blank.
// (2) Slot k (1..50) hands out units [position, position + left); every chunk ends on a buffer boundary.
// (3) Units given back to the allocation account are whole blocks from a block start: the allocator takes
//     nothing else, and a remainder inside a block stays reserved.
//
// THE RECORD AREAS (packed placement)
// (4) Each MD-file written with packed placement has at most one current area [position, position + left)
//     of single-precision units; records are carved from its start, each an even number of units, so
//     every record starts a word and records share blocks.
// (5) An area is made of whole blocks from the account. A new reservation that starts where the area
//     ends lengthens it; otherwise the area's free whole blocks go back and the new one replaces it.
//     Space of a carved record is never in an area again, so a release of a record's own whole blocks
//     gives back nothing another record uses.
#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <string_view>

#include "dhs/dhs.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "ifrecords/switches.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"

namespace ifrecords {

namespace {

using detail::dhs_failed;
using detail::eight;
using detail::print;

using detail::give_back_whole_blocks;

struct Chunks {
  std::string owner = std::string(8, ' ');  // group whose request started them; blank when none
  I8 file = 0;                              // MD-file the chunks lie on; 0 none
  I8 kinds = 0;                             // record kinds declared so far (may exceed 50)
  I8 size = 2048;                           // chunk size in single-precision units: 2 NWR
  std::array<I8, 50> position{}, left{};    // per slot: next free unit, units left
};

Chunks& chunks() {
  static Chunks c;
  return c;
}

I8 mode = 0;  // the result-selection mode

bool packed = true;  // packed placement of records (false: whole blocks of their own)

struct Area {
  I8 position = 0, left = 0;  // half-word pointer of the next free unit, units left
};

// The current areas by MD-file number, the area of the file asked for last at hand (the puts ask for one
// file's area record after record); every erase drops it.
struct Areas {
  std::map<I8, Area> by_file;
  I8 last_file = 0;
  Area* last = nullptr;  // by_file[last_file]; null: none at hand
  Area& of(I8 file) {
    if (last == nullptr || file != last_file) last = &by_file[file], last_file = file;
    return *last;
  }
};
Areas& areas() {
  static Areas a;
  return a;
}


// The data handling system's error after a reservation or release, turned into the status.
I4 dhs_failure(std::string_view IDGR, I8 file, I8 units) {
  dhs::DHSCOM& d = dhs::dhscom();
  namespace ed = platform::edit;
  if (d.IERR == -319) {
    print("     Writing is not allowed on this file.");
    d.IERR = 0;
    return -kWriteNotAllowed;
  }
  print(" *** ERROR CHNK73, FLAG=" + ed::fmt_i(-kRecordAllocation, 6) + " DHS ERROR FLAG=" + ed::fmt_i(d.IERR, 6));
  print("     Error in allocation of result file record. " + eight(IDGR) + ed::fmt_i(file, 6) + ed::fmt_i(units, 10));
  return -kRecordAllocation;
}

// A new chunk for slot K (0-based), ending on a chunk boundary. False on a failure of the allocator.
bool open_chunk(Chunks& c, std::size_t k) {
  I8 file = c.file;
  const I8 p = dhs::IAMS03(file, c.size);
  if (dhs::dhscom().IERR < 0) return false;
  c.position[k] = p;
  c.left[k] = c.size;
  const I8 r = p % c.size;
  if (r > 1) {
    give_back_whole_blocks(c.file, p + c.size - (r - 1), r - 1);
    c.left[k] -= r - 1;
  }
  return dhs::dhscom().IERR >= 0;
}

}  // namespace

void CHNK73(std::string_view IDGR, I4 KIND, I8 /*unused*/, I8 IFILE, I8& IPOS, I8 NWORDS, I4& IERR) {
  IERR = 0;
  if (IFILE < 0) return;
  Chunks& c = chunks();
  if (IFILE == 0) {
    if (c.file != 0) {
      const auto n = static_cast<std::size_t>(std::min<I8>(c.kinds, 50));
      for (std::size_t k = 0; k < n; ++k) {
        if (c.left[k] <= 0) continue;
        give_back_whole_blocks(c.file, c.position[k], c.left[k]);
        if (dhs::dhscom().IERR < 0) {
          IERR = dhs_failure(IDGR, c.file, c.left[k]);
          return;
        }
        c.position[k] = c.left[k] = 0;
      }
    }
    std::map<I8, Area>& all = areas().by_file;
    areas().last = nullptr;
    for (auto it = all.begin(); it != all.end(); it = all.erase(it)) {
      give_back_whole_blocks(it->first, it->second.position, it->second.left);
      if (dhs::dhscom().IERR < 0) {
        IERR = dhs_failure(IDGR, it->first, it->second.left);
        return;
      }
    }
    c.owner = std::string(8, ' ');
    c.file = 0;
    c.kinds = 0;
    return;
  }
  if (runenv::trimmed(c.owner).empty() && c.file == 0) {
    c.owner = eight(IDGR);
    c.file = IFILE;
    I8 nwr = 0;
    dhs::IDHS00("NWR", nwr, 2);
    c.size = 2 * std::max<I8>(nwr, 1);
    c.kinds = 0;
    c.position.fill(0);
    c.left.fill(0);
  }
  auto direct = [&] {
    I8 file = IFILE;
    IPOS = dhs::IAMS03(file, NWORDS);
    if (dhs::dhscom().IERR < 0) IERR = dhs_failure(IDGR, IFILE, NWORDS);
  };
  if (IFILE != c.file) {
    if (NWORDS >= 1) direct();
    return;
  }
  if (KIND > c.kinds) {
    for (I8 k = c.kinds + 1; k <= std::min<I8>(KIND, 50); ++k)
      if (!open_chunk(c, static_cast<std::size_t>(k - 1))) {
        IERR = dhs_failure(IDGR, IFILE, c.size);
        return;
      }
    c.kinds = KIND;
  }
  if (NWORDS <= 0) return;
  if (NWORDS >= c.size) return direct();
  const I8 slot = c.kinds <= 50 ? KIND : (static_cast<I8>(KIND) * 50 - 50) / c.kinds + 1;
  if (slot < 1 || slot > 50) return direct();  // a kind below 1 has no slot of its own
  const auto k = static_cast<std::size_t>(slot - 1);
  const I8 need = NWORDS + NWORDS % 2;
  while (c.left[k] < need)
    if (!open_chunk(c, k)) {
      IERR = dhs_failure(IDGR, IFILE, c.size);
      return;
    }
  IPOS = c.position[k];
  c.position[k] += need;
  c.left[k] -= need;
}

void set_packed_placement(bool on) { packed = on; }
bool packed_placement() { return packed; }

namespace detail {

I8 record_units(I8 file, I8 n) {
  I8 where = file;
  if (!packed || n < 1 || dhs_failed()) return dhs::IAMS03(where, n);
  const I8 need = n + n % 2;
  Area& a = areas().of(file);
  if (a.left < need) {
    const I8 at = dhs::IAMS03(where, need);
    if (dhs_failed() || at < 1) return 0;
    const I8 block = std::max<I8>(std::abs(dhs::NWSI02(file)), 1);
    const I8 got = 2 * block * ((need / 2 + block - 1) / block);  // the whole blocks IAMS03 took
    if (a.position > 0 && at == a.position + a.left) {
      a.left += got;
    } else {
      give_back_whole_blocks(file, a.position, a.left);
      if (dhs_failed()) return 0;
      a = {at, got};
    }
  }
  const I8 p = a.position;
  a.position += need;
  a.left -= need;
  return p;
}

I8 record_words(I8 file, I8 n) {
  I8 where = file;
  if (!packed || n < 1 || dhs_failed() || dhs::MDPR02(file) != 1) return dhs::IAMD03(where, n);
  const I8 p = record_units(file, 2 * n);
  return p < 1 ? 0 : (p + 1) / 2;
}

I8 carved_units(I8 file, I8 n) {
  if (!packed || n < 1 || dhs_failed()) return 0;
  const auto a = areas().by_file.find(file);
  return a != areas().by_file.end() && a->second.left >= n + n % 2 ? a->second.position : 0;
}

void forget_record_area(I8 file) {
  areas().by_file.erase(file);
  areas().last = nullptr;
}

void forget_record_space() {
  chunks() = {};
  areas() = {};
}

}  // namespace detail

bool RMOD73(std::string_view OPER, std::string_view KEYWORD, I8& VALUE) {
  if (runenv::same_field(OPER, "PUT")) {
    mode = VALUE;
    return false;
  }
  if (!runenv::same_field(OPER, "GET")) return false;
  VALUE = 0;
  // Parts of each mode: split, super, matrix.
  auto has = [](I8 m, bool split, bool super, bool matrix) {
    const bool s = m == 1 || m == 2 || m == 4 || m == 5, u = m == 2 || m == 5, x = m == 3 || m == 4 || m == 5;
    return (!split || s) && (!super || u) && (!matrix || x);
  };
  const struct { std::string_view key; bool split, super, matrix; } keys[] = {
      {"SPLIT", true, false, false},        {"SPLIT+SUPER", true, true, false},
      {"MATRIX", false, false, true},       {"SPLIT+MATRIX", true, false, true},
      {"SPLIT+SUPER+MATRIX", true, true, true}};
  for (const auto& k : keys)
    if (runenv::same_field(KEYWORD, k.key)) {
      VALUE = mode;
      return has(mode, k.split, k.super, k.matrix);
    }
  return false;
}

ChunkState chunk_state() {
  const Chunks& c = chunks();
  return {c.file, c.kinds, c.size, c.position, c.left};
}

}  // namespace ifrecords

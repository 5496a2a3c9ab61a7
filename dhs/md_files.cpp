// dhs/md_files.cpp: MD-files opened, flushed and closed with their file key tables, and the MD-files and
// save files of the start.
//
// The file key table: entries from half-word 1 on, each [packed key: 2051, 4 characters, 4 characters;
// n; d1 .. d(n-1)] (n counts itself). Example of a NEW file with an account:
//   half-words 1-10  "TREMAL  " n 7: 0, unit factor, 2 (8-byte integers), length (two halves), 0
//   11-..            "FILENAME" n 1+m: the packed name (m words)
//   then             "ALLOCATE" n 21: the ten account words as 20 half-words
//   then             "IEND    " n 5: four zeros
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dhs/accounts.hpp"
#include "dhs/dhs.hpp"
#include "dhs/pool.hpp"
#include "dhs/report.hpp"
#include "platform/edit.hpp"
#include "runenv/message.hpp"
#include "runenv/print_line.hpp"
#include "runenv/fields.hpp"
#include "runenv/text.hpp"

namespace dhs {

namespace {

using platform::edit::fmt_i;
using namespace pool;

constexpr std::int64_t FILE_NUMBER_MASK = (std::int64_t{1} << 30) - 1;
constexpr std::int64_t TAPE_MARK = 1000000000;
constexpr std::int64_t SCRATCH_HALVES = 1024;  // the shared scratch array of 4-byte words

DHSCOM& d() { return dhscom(); }

std::int64_t file_number(std::int64_t IFILE) { return IFILE < 0 ? -1 : IFILE & FILE_NUMBER_MASK; }

// The packed key of an entry (3 half-words).
std::vector<std::int32_t> packed_key(const std::string& key) {
  std::vector<std::int32_t> w(3, 0);
  std::string k = runenv::fit(key, 8);
  std::int64_t nchar = 0, nwords = 0;
  PKTX00(k, nchar, w, nwords, 1);
  return w;
}

// The key of the packed header in H (3 half-words, turned to the file's byte order first).
std::string unpacked_key(std::int64_t F, std::array<std::int32_t, 3> h) {
  SWPK00(F, h);
  std::string k(8, ' ');
  std::int64_t nchar = 0, nwords = 0;
  PKTX00(k, nchar, h, nwords, 2);
  return k;
}

void write_halves(std::int64_t F, std::int64_t& pos, const std::vector<std::int32_t>& h) {
  MAWS02(F, pos, static_cast<std::int64_t>(h.size()), h);
}

std::vector<std::int32_t> entry(const std::string& key, std::vector<std::int32_t> data) {
  std::vector<std::int32_t> e = packed_key(key);
  e.push_back(static_cast<std::int32_t>(data.size() + 1));
  e.insert(e.end(), data.begin(), data.end());
  return e;
}

std::int32_t low32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }
std::int32_t high32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint64_t>(v) >> 32); }
std::int64_t join32(std::int32_t lo, std::int32_t hi) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(hi)) << 32) |
                                   static_cast<std::uint32_t>(lo));
}

void error_return(const char* routine, std::int64_t code, int flag_width, bool empty_before_flag) {
  error_box(routine, code, {.gap = empty_before_flag, .width = flag_width});
  ERHK00();
}

void both(const std::string& line) {
  print(line);
  std::string l = line;
  runenv::PRTLIN(l, static_cast<std::int32_t>(l.size()));
}

// ---- length and account words of a key table (close and flush) --------------------------------------

// Brings the length words of a length entry E ("TREMAL  " or its kind) up to date (step 3 of a close).
void update_length(std::int64_t F, std::int64_t P, const KeyTableEntry& e) {
  const std::int64_t t = MDIP02(F);
  if (t == 2 && e.n() > 4) {
    const std::vector<std::int32_t> len = {low32(length_word(P)), high32(length_word(P))};
    std::int64_t pos = e.pos + 7;  // d4
    write_halves(F, pos, len);
  } else if (t == 1) {
    // Twice the length, low 32 bits: unsigned, so that a damaged length word cannot overflow.
    const std::vector<std::int32_t> len = {low32(static_cast<std::int64_t>(2 * static_cast<std::uint64_t>(length_word(P))))};
    std::int64_t pos = e.pos + 4;  // d1
    write_halves(F, pos, len);
  }
}

// The account's saved copy, when the account is saved (status above 1). The copy stays inside what the
// file holds: bringing it up to date never lengthens the file (-4 otherwise, nothing written).
void update_account(std::int64_t F) {
  if (d().AREA.NCDF != 2 || d().NCDA < 10) return;
  const Account a = load_account(F);
  if (d().IERR < 0 || a[STATE] <= 1 || a[ISAV] <= 0) return;
  const std::int64_t halves = MDIP02(F) == 1 ? 10 : 20, held = 2 * length_word(19 * F);
  if (a[ISAV] > held - halves + 1) {
    print("");
    print(" *** MD-FILE" + fmt_i(F, 5) + " ALLOCATION ACCOUNT AT HALF-WORD" + fmt_i(a[ISAV], 20) +
          " LIES BEYOND THE FILE'S" + fmt_i(held, 20) + " HALF-WORDS");
    d().IERR = -4;
    return;
  }
  write_saved_account(F, a);
}

// At a close, the areas that a saved account handed out lie within the file: when the topmost of them reaches
// past the block after the last word written (an area taken last and written in part or not at all), its
// last word is written as 0, so that the file and its recorded length cover every area and the account is
// taken over when the file opens again. Never beyond the space handed out in this run, whatever the account
// says; other files, and files whose areas the file holds already, are left exactly as they are.
void cover_handed_out(std::int64_t F) {
  if (d().AREA.NCDF != 2 || d().NCDA < 10) return;
  const Account a = load_account(F);
  if (d().IERR < 0 || a[STATE] != 2) return;
  const std::int64_t P = 19 * F;
  const std::int64_t top = std::min(a[IPL1] - 1, handed_out_end(F));
  if (top <= account_reach(F, length_word(P))) return;
  const std::int64_t f = std::max<std::int64_t>(MDPR02(F), 1);
  std::int64_t unit = (top - 1) / f + 1;
  const std::vector<std::int64_t> zero(static_cast<std::size_t>(f), 0);
  MAWT02(F, unit, 1, zero);
}

void update_key_table(std::int64_t F, bool closing) {
  const std::int64_t P = 19 * F;
  if (max_length_word(P) <= 0 || length_word(P) <= 5 || block_size_word(P) < 0) return;
  KeyTableEntry first;
  if (!read_key_entry(F, 1, first)) return;
  if (closing) cover_handed_out(F);
  update_length(F, P, first);
  update_account(F);
}

// Writes the changed buffers of file F back; RELEASE also takes every buffer of it out of the pool.
std::int64_t write_back_file(std::int64_t F, bool release, const char* routine) {
  const std::int64_t P = 19 * F;
  const std::int64_t nwr = d().AREA.NWR;
  std::int64_t steps = 0, failure = 0;
  for (std::int64_t n = fwd(P); n != P;) {
    const std::int64_t next = fwd(n);
    if (++steps > d().AREA.NRBUF) {
      if (std::string(routine) == "FLSH02") {
        print("     ERROR RETURN FROM FLSH02 ERROR FLAG:" + fmt_i(-2, 4));
        print("     CHAIN OF BUFFERS IS LINKED IN LOOP. N:" + fmt_i(steps, 8));
        return -2;
      }
      print("     CHAIN OF BUFFERS IS LINKED IN LOOP. N:" + fmt_i(steps, 8));
      return -204;
    }
    if (owner(n) > 0) {
      const std::int64_t c = write_back(n);
      if (c != nwr) {
        if (std::string(routine) == "MACL02") print(" *** Error writing buffer to disk. IST:" + fmt_i(c, 6));
        // A file being closed gives up its buffers all the same: what could not be written is reported,
        // and no buffer of a closed file may stay to be found under the next file of its slot.
        if (!release) return -2;
        if (failure == 0) failure = -2;
      }
      owner(n) = -P;
    }
    if (release) {
      if (!leave_slot(n)) {
        const std::int64_t& s = slot_word(P, address(n));
        print(" MACL02 Undetected error in hashing table.");
        print("        Hash value        " + fmt_i((P + address(n)) % hash_size(), 8));
        print("        Hash table index  " + fmt_i(&s - &word(d().AREA.IXHASH + 3), 8));
        print("        Hash table entry L" + fmt_i(s, 8));
        print("        Buffer index   LAD" + fmt_i(n, 8));
        print("        NRBUF=" + fmt_i(d().AREA.NRBUF, 8));
        print("        Record address" + fmt_i(address(n), 12));
        HCHK02();
        return -255;
      }
      // The buffer goes back to the free chain with its header words cleared.
      unlink(n);
      address(n) = 0;
      owner(n) = 0;
      last_use(n) = 0;
      push_back(d().AREA.IXHASH, n);
    }
    n = next;
  }
  return failure;
}

// ---- reading a key table -------------------------------------------------------------------------

struct KeyTable {
  std::int64_t F, P, unit;
  std::string& status;
  std::string& name;
  std::string remembered;
  std::int64_t recorded = -1;  // the length in words that a length entry gave; -1: none read
};

// Fails MAOP02's reading with -204 ("ERROR").
void damaged(KeyTable& k, std::int64_t code = -204) {
  d().IERR = code;
  k.status = runenv::fit("ERROR", k.status.size());
}

// The "ERROR RETURN" of MAOP02 for a key table it cannot take (-204), with the line of a wrong first entry.
void refuse_type(KeyTable& k) {
  damaged(k);
  error_return("MAOP02", -204, 8, false);
  both(" *** Integer data type in file:" + fmt_i(k.F, 8) + " cannot be processed by this library version.");
}

// A walk that could not go on: a count or a continuation that does not lead further on is -204.
void walk_ended(KeyTable& k, const KeyTableWalk& w) {
  if (w.end == KeyTableWalk::ENDLESS && d().IERR >= 0) {
    damaged(k);
    error_return("MAOP02", -204, 8, false);
  }
}

// Reads the key table for KEYWORD: "OLD", "EXTEND" and "READ" walk the whole table; "RESTART" takes the
// first entries up to "ALLOCATE" and rebuilds the account from it. READ_ONLY: opened for reading only.
void read_table(KeyTable& k, const std::string& keyword, bool read_only) {
  DHSCOM& b = d();
  const std::int64_t F = k.F, P = k.P, nwr = b.AREA.NWR;
  const bool restart = keyword == "RESTART ", old = keyword == "OLD     ";
  length_word(P) = nwr;
  std::vector<std::int32_t> h(SCRATCH_HALVES, 0);
  walk_ended(k, walk_key_table(F, [&](const KeyTableEntry& e) -> std::int64_t {
    const std::int64_t n = e.n();
    if (e.key == "TREMAL  ") {
      if (n < 3 || n > 10) return refuse_type(k), 0;  // checked before the entry is read into the scratch array
      if (!e.read(h)) return 0;
      const std::int64_t d1 = h[1], d2 = h[2], d3 = n > 3 ? h[3] : 0;
      length_word(P) = d1;
      if (n == 3 || d3 == 1) {
        packet_word(P, 13) = d2 + 1000;
        length_word(P) = (d1 + 1) / 2;
      } else if (d3 == 2 && n > 4) {
        packet_word(P, 13) = d2 + 2000;
        length_word(P) = n > 5 ? join32(h[4], h[5]) : h[4];
      } else {
        packet_word(P, 13) = d2;
        if (d3 != 2) return refuse_type(k), 0;
      }
      // A unit factor outside 1..999 would make every position of the file meaningless.
      if (packet_word(P, 13) % 1000 < 1 || packet_word(P, 13) % 1000 > 999) return refuse_type(k), 0;
      const std::int64_t len = k.recorded = length_word(P);
      if ((old || restart) && (len <= e.after() || (old && len <= nwr)))
        k.status = runenv::fit("EMPTY", k.status.size());
      return e.after();
    }
    if (e.key == "FILENAME") return e.after();
    if (e.key == "ALLOCATE") {
      if (k.unit <= 0) return restart ? 0 : e.after();
      std::int64_t maxlen = max_length_word(P), pos = e.pos;
      ALMD03(F, nwr, k.unit, maxlen, restart ? "RESTART" : read_only ? "READ" : "OLD", pos);
      if (b.IERR == DAMAGED_ACCOUNT) return damaged(k), error_return("MAOP02", -204, 8, false), 0;
      return restart || b.IERR < 0 ? 0 : pos;
    }
    if (restart) return 0;
    if (e.key == "EXTEND  ") {
      if (n < 6 || n > SCRATCH_HALVES) return damaged(k), error_return("MAOP02", -204, 8, false), 0;
      if (!e.read(h)) return 0;
      max_length_word(P) = read_only ? -std::abs(h[1]) : h[1];
      std::string ext(80, ' ');
      std::int64_t nchar = 0, nwords = 0;
      std::vector<std::int32_t> packed(h.begin() + 5, h.begin() + n);
      PKTX00(ext, nchar, packed, nwords, 2);
      runenv::assign_field(k.name, runenv::trimmed(ext));
      // Nothing in this system reserves a slot for an extension file.
      print("");
      print("     Extension file control packet not defined.");
      print("     Unable to open Extension file:" + std::string(runenv::trimmed(ext)));
      b.IERR = -7;
      error_return("MAOP02", -7, 8, false);
      return 0;
    }
    if (e.key == "RESULTS ") {
      if (b.IPSWMD > 0) print("     MD-FILE" + fmt_i(F, 5) + " Is Tremal direct access Results file.");
      k.remembered = e.key;
      return e.after();
    }
    if (e.key == "IEXT    ") {
      if (n < 4 || n > SCRATCH_HALVES) return damaged(k), error_return("MAOP02", -204, 8, false), 0;
      if (!e.read(h)) return 0;
      return key_table_continuation(h, MDIP02(F));  // refused by the walk unless it lies further on
    }
    return 0;
  }));
}

void write_table(KeyTable& k, const std::string& keyword) {
  DHSCOM& b = d();
  const std::int64_t F = k.F, P = k.P;
  std::int64_t pos = 1;
  packet_word(P, 13) = 2000 + packet_word(P, 13) % 1000;
  const bool is_new = keyword == "NEW     ";
  write_halves(F, pos, entry(is_new ? "TREMAL  " : keyword, {0, static_cast<std::int32_t>(packet_word(P, 13) % 1000), 2, 0, 0, 0}));
  if (is_new) {
    std::vector<std::int32_t> packed(21, 0);
    std::string name(runenv::trimmed(k.name));
    std::int64_t nchar = 0, nwords = 0;
    PKTX00(name, nchar, packed, nwords, 1);  // a longer name is cut to 80 characters
    packed.resize(static_cast<std::size_t>(nwords));
    write_halves(F, pos, entry("FILENAME", packed));
  }
  if (k.unit > 0) {
    std::int64_t maxlen = max_length_word(P);
    ALMD03(F, b.AREA.NWR, k.unit, maxlen, keyword, pos);
  }
  write_halves(F, pos, entry("IEND    ", {0, 0, 0, 0}));
  k.status = runenv::fit("EMPTY", k.status.size());
}

constexpr std::pair<const char*, std::int64_t> STATUS_CODES[] = {
    {"NEW     ", 1}, {"OLD     ", 2}, {"ANY     ", 3}, {"UNKNOWN ", 3}, {"RESTART ", 2},
    {"EXTEND  ", 2}, {"SCRATCH ", 5}, {"READ    ", 6}};

// The file layer's status code of the last MAOP02 call: a keyword without a code keeps it.
std::int64_t last_status_code = 3;

std::int64_t status_code(const std::string& keyword) {
  for (const auto& [k, c] : STATUS_CODES)
    if (keyword == k) last_status_code = c;
  return last_status_code;
}

const char* open_failure_text(std::int64_t r) {
  switch (r) {
    case -7: return "     File space not available.";
    case -10: return "     File locked by another user.";
    case -11: return "     File not found.";
    case -12: return "     File already exist.";
    case -13: return "     File could not be created.";
    case -14: return "     File spec" "ification in error.";  // a malformed file name: the fixed text
    case -15: return "     File protection violation.";
    case -16: return "     File rename failed.";
    case -17: return "     File name too long.";
    case -18: return "     File is protected or read only.";
    default: return nullptr;
  }
}

// Takes the buffers of file F out of the pool (they hold only what was read), closes the file and frees
// its slot, whatever the error flag.
void release_slot(std::int64_t F) {
  const std::int64_t P = 19 * F;
  const std::int64_t r = d().AREA.IXHASH > 0 ? write_back_file(F, true, "MAOP02") : 0;
  ICLS00(file_index_word(P));
  for (int w : {13, 14, 15, 16, 19}) packet_word(P, w) = 0;
  fwd(P) = back(P) = P;  // words 17 and 18: the file's chain of buffers, empty
  if (r == 0 || r == -2) check_pool();  // the file's buffers are all back on the free chain
}

}  // namespace

// ---- walking a key table ------------------------------------------------------------------------------

bool read_key_entry(std::int64_t F, std::int64_t pos, KeyTableEntry& e) {
  e.file = F;
  e.pos = pos;
  e.head.fill(0);
  std::int64_t ip = pos;
  MARS02(F, ip, 6, e.head);
  if (d().IERR < 0) return false;
  e.key = unpacked_key(F, {e.head[0], e.head[1], e.head[2]});
  return true;
}

bool KeyTableEntry::read(std::span<std::int32_t> H) const {
  const std::int64_t count = n();
  if (count < 1 || count > static_cast<std::int64_t>(H.size())) return false;
  std::int64_t ip = pos + 3;
  MARS02(file, ip, count, H.first(static_cast<std::size_t>(count)));
  return d().IERR >= 0;
}

std::int64_t key_table_continuation(std::span<const std::int32_t> H, std::int64_t itype) {
  if (H.size() < 4) return 0;
  return itype == 2 ? join32(H[2], H[3]) : H[2];
}

// ---- MAOP02 ----------------------------------------------------------------------------------------

void MAOP02(std::int64_t IFILE, std::int64_t& NWS, std::int64_t IUNIT, std::string& NAME, std::string& STATUS) {
  DHSCOM& b = d();
  if (b.IERR < 0) return;
  std::string remembered(8, ' ');
  const auto finish = [&]() {
    if (remembered == "RESULTS ") runenv::assign_field(STATUS, "RESULTS");
    b.IDIRCD = 2;
  };
  const auto fail = [&](std::int64_t code) {
    b.IERR = code;
    error_return("MAOP02", code, 8, false);
    finish();
  };
  const std::int64_t F = file_number(IFILE);
  if (F < 1 || F > b.NMDF) {
    print("");
    print(" *** FILE NUMBER IS WRONG" + fmt_i(F, 8) + " MAXIMUM" + fmt_i(b.NMDF, 8));
    return fail(-202);
  }
  const std::int64_t P = 19 * F;
  const std::string keyword = runenv::fit(runenv::trimmed(STATUS), 8);
  const std::int64_t requested = status_code(keyword);
  std::int64_t code = requested;
  if (length_word(P) != 0 && max_length_word(P) != 0) {
    print("");
    print(" *** File is open, IFILE:" + fmt_i(F, 8));
    return fail(-208);
  }
  std::int64_t bs = NWS < 0 ? -NWS : NWS;
  if (NWS == 0) {
    print("     *** NWS=0 I=" + fmt_i(F, 8) + " ILLEGAL FOR STANDARD VERSION ***");
    return fail(-206);
  }
  if (NWS == 1) bs = b.AREA.NWR;
  if (keyword == "NEW     ") {
    const std::int64_t r = DAOP00(NAME, 1);
    if (r != 0) {
      std::string line = "     RENAME failed, IER = " + fmt_i(r, 10);
      runenv::PRTLIN(line, 131);
      return fail(-205);
    }
  }
  std::int64_t mx = 0;
  const std::int64_t index = 19 * (F - 1) + 1;
  const std::int64_t r = ICAT00(index, bs, mx, IUNIT < 0 ? -IUNIT : IUNIT, NAME, code, 2);
  if (r < 0) {
    b.IERR = r;
    if (b.IPSWMD != -1) {
      print(" *** MD-FILE" + fmt_i(F, 5) + " NOT OPENED. UNIT" + fmt_i(std::abs(IUNIT), 4) + " INDEX" + fmt_i(index, 4) +
            " STATUS:" + fmt_i(code, 8));
      print(std::string(17, ' ') + " NAME   " + std::string(runenv::trimmed(NAME)));
      print(std::string(17, ' ') + " STATUS " + std::string(runenv::trimmed(STATUS)));
      if (const char* t = open_failure_text(r)) print(t);
    }
    runenv::assign_field(STATUS, "ERROR");
    for (int k = 13; k <= 19; ++k) packet_word(P, k) = 0;
    finish();
    return;
  }
  if (b.IPSWMD >= 0) {
    print("     MD-FILE" + fmt_i(F, 5) + " OPENED ON UNIT" + fmt_i(std::abs(IUNIT), 4) + " WITH INDEX" + fmt_i(index, 4) +
          " MAX LENGTH=" + fmt_i(mx, 15) + " WORDS AND BLOCKSIZE=" + fmt_i(bs, 6));
    print(std::string(17, ' ') + " NAME   " + std::string(runenv::trimmed(NAME)));
    print(std::string(17, ' ') + " STATUS " + std::string(runenv::trimmed(STATUS)));
  }
  const std::int64_t on_file = std::max<std::int64_t>(packet_word(P, 1), 0);  // the file's size in words
  packet_word(P, 11) = -1;
  if (packet_word(P, 13) == 0) packet_word(P, 13) = b.NIPRL;
  file_index_word(P) = index;
  block_size_word(P) = NWS < 0 ? -bs : bs;
  max_length_word(P) = mx;
  fwd(P) = back(P) = P;
  length_word(P) = 0;
  handed_out_end(F) = 0;  // nothing handed out on this file yet; opening its account sets it
  if (NWS != 1) NWS = block_size_word(P);
  if (mx == TAPE_MARK) {
    print("");
    print(" *** ADDRESSABLE FILE ON MAGNETIC TAPE ILLEGAL FOR STANDARD VERSION ***");
    return fail(-203);
  }
  const bool read_only = keyword == "READ    " || requested == 6;
  if (read_only) max_length_word(P) = -std::abs(mx);
  if (code == 6 && requested == 2) {
    max_length_word(P) = -std::abs(mx);
    runenv::MSGPUT("Only Reading is allowed from existing file ");
    runenv::MSGUSE(2);
  }
  if (block_size_word(P) < 0) return finish();
  KeyTable k{F, P, IUNIT, STATUS, NAME, remembered};
  if (keyword == "OLD     " || keyword == "EXTEND  " || keyword == "READ    " || keyword == "RESTART ") {
    read_table(k, keyword, read_only);
    if (b.IERR >= 0 && k.recorded > on_file) {
      // Cut short after it was written: the words past the end would read as zeros.
      print("");
      print(" *** MD-FILE" + fmt_i(F, 5) + " IS SHORTER THAN ITS KEY TABLE SAYS. LENGTH" + fmt_i(k.recorded, 15) +
            " WORDS ON FILE" + fmt_i(on_file, 15));
      b.IERR = -207;
      runenv::assign_field(STATUS, "ERROR");
      error_return("MAOP02", -207, 8, false);
    }
    // A file whose key table was refused is closed again, so that its slot can take the next file.
    if (b.IERR < 0) release_slot(F);
  } else if (keyword == "NEW     " || keyword == "SCRATCH " || keyword == "UNKNOWN " || keyword == "EMPTY   ") {
    write_table(k, keyword);
  }
  remembered = k.remembered.empty() ? remembered : k.remembered;
  finish();
}

// ---- closing and flushing -----------------------------------------------------------------------------

namespace {

void close_one(std::int64_t F) {
  DHSCOM& b = d();
  const std::int64_t P = 19 * F;
  if (max_length_word(P) == 0) {
    b.IERR = 209;
    if (b.IPSWMD >= 0)
      print(" *** MD-FILE" + fmt_i(F, 5) + " IS NOT OPEN.     NIPREA" + fmt_i(packet_word(P, 13), 4) + " MRC" +
            fmt_i(length_word(P), 12) + " KMAX" + fmt_i(0, 12));
    length_word(P) = 0;
    return;
  }
  // The file is closed and its slot freed whatever fails on the way (a slot left open would refuse every
  // later file); the first failure stays in IERR.
  update_key_table(F, true);
  const std::int64_t updated = b.IERR;
  if (updated < 0) {
    error_return("MACL02", updated, 5, true);
    b.IERR = 0;
  }
  const std::int64_t r = b.AREA.IXHASH > 0 ? write_back_file(F, true, "MACL02") : 0;
  if (r != 0 && updated >= 0) error_return("MACL02", r, 5, true);
  ICLS00(file_index_word(P));
  max_length_word(P) = 0;
  length_word(P) = 0;
  b.IERR = updated < 0 ? updated : r != 0 ? r : b.IERR;
  if (r == 0 || r == -2) check_pool();  // the file's buffers are all back on the free chain
}

// The walk of MACL02(0): every length entry of the table brought up to date, the account at "ALLOCATE"; it
// stops at a zero key header or second half-word, and where the walk cannot go on.
void update_whole_table(std::int64_t F) {
  const std::int64_t P = 19 * F;
  cover_handed_out(F);
  walk_key_table(F, [&](const KeyTableEntry& e) -> std::int64_t {
    if (e.head[0] == 0 || e.head[1] == 0) return 0;
    if (e.key == "TREMAL  " || e.key == "SCRATCH ") {
      if (e.n() >= 1) update_length(F, P, e);
    } else if (e.key == "ALLOCATE") {
      update_account(F);
      return 0;
    } else if (e.key != "FILENAME" && e.key != "UNKNOWN ") {
      return 0;
    }
    return d().IERR < 0 ? 0 : e.after();
  });
}

}  // namespace

void MACL02(std::int64_t IFIL) {
  DHSCOM& b = d();
  if (b.IERR < 0) return;
  const std::int64_t F = file_number(IFIL);
  if (b.IPSWMD > 2) {
    print("");
    print("     ENTERING MACL02 : IFIL=" + fmt_i(F, 5));
  }
  if (F == 0) {
    for (std::int64_t i = 1; i <= b.NMDF && b.IERR >= 0; ++i) {
      const std::int64_t P = 19 * i;
      if (max_length_word(P) > 0 && block_size_word(P) >= 0 && length_word(P) > 5) update_whole_table(i);
    }
    if (b.AREA.IXHASH > 0) CLOS02();
    for (std::int64_t i = 1; i <= b.NMDF; ++i) {
      const std::int64_t P = 19 * i;
      if (max_length_word(P) != 0) ICLS00(file_index_word(P));
      max_length_word(P) = 0;
      length_word(P) = 0;
    }
    if (b.AREA.NCDF == 2) {
      ICLS00(file_index_word(master_packet()));
      ICLS00(file_index_word(cd_packet()));
    }
  } else if (F < 0 || F > b.NMDF) {
    print(" *** FILE NUMBER IS WRONG" + fmt_i(F, 8) + " MAXIMUM" + fmt_i(b.NMDF, 8));
    b.IERR = -201;
    error_return("MACL02", -201, 5, true);
  } else {
    close_one(F);
  }
  if (b.IPSWMD > 0) {
    print("");
    print("     LEAVING MACL02 : NW=" + fmt_i(0, 8));
  }
}

void FLSH02(std::int64_t IFILE) {
  DHSCOM& b = d();
  if (b.IERR < 0) return;
  const bool talk = b.IPSWCD > 0 || b.IPSWMD > 0;
  if (talk) {
    print("");
    print("     ENTERING FLSH02");
  }
  const auto leave = [&] {
    if (talk) {
      print("");
      print("     LEAVING FLSH02");
    }
  };
  if (IFILE < 1 || IFILE > b.NMDF) {
    b.IERR = -1;
    error_return("FLSH02", -1, 3, true);
    return leave();
  }
  update_key_table(IFILE, false);
  if (b.IERR < 0) {
    error_return("FLSH02", b.IERR, 3, true);
    return leave();
  }
  if (b.AREA.IXHASH > 0) {
    const std::int64_t r = write_back_file(IFILE, false, "FLSH02");
    if (r != 0) {
      b.IERR = r;
      if (r != -2 || b.AREA.NRBUF > 0) error_return("FLSH02", r, 3, true);
      return leave();
    }
  }
  ICMT00(file_index_word(19 * IFILE));
  leave();
}

// ---- the MD-files and save files of the start ------------------------------------------------------

void MDOP00(std::int64_t NMDF, std::int64_t NWR, std::span<const std::int64_t> MNWS, std::span<const std::int64_t> MMDFU,
            std::span<std::int64_t> MAXLEN) {
  DHSCOM& b = d();
  BufferArea& A = b.AREA;
  if (b.IERR < 0) return;
  const auto fail = [&](std::int64_t code) {
    b.IERR = code;
    error_return("MDOP00", code, 3, true);
  };
  if (A.LENGT > 0) std::fill(A.W.begin(), A.W.begin() + std::min(A.LENGT, BufferArea::STORAGE), 0);
  A.NWR = NWR;
  A.NMDF = NMDF;
  A.NEXT = 1;
  for (std::int64_t i = 1; i <= NMDF; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    if (k >= MNWS.size() || k >= MMDFU.size() || k >= MAXLEN.size()) return fail(-1);
    const std::int64_t P = 19 * i;
    const std::int64_t unit = MMDFU[k];
    if (unit == 0) {
      block_size_word(P) = MNWS[k];
      packet_word(P, 11) = -1;
      packet_word(P, 13) = b.NIPRL;
      max_length_word(P) = file_index_word(P) = length_word(P) = 0;
      fwd(P) = back(P) = P;
      if (b.IPSWMD >= 0) print("     MD-FILE" + fmt_i(i, 5) + " RESERVED IO PACKET WITH INDEX" + fmt_i(A.NEXT, 4));
    } else {
      std::int64_t bs = MNWS[k] < 0 ? -MNWS[k] : MNWS[k];
      if (bs == 0) {
        print("     *** MNWS(I)=0 I=" + fmt_i(i, 8) + " ILLEGAL FOR STANDARD VERSION ***");
        return fail(-6);
      }
      if (bs == 1) bs = NWR;
      std::int64_t index = unit < 0 ? -unit : unit, mx = 0;
      const std::int64_t r = ICAT00(index, bs, mx);
      if (r != 0) {
        print("     *** FILE NOT ESTABLISHED. STATUS:" + fmt_i(r, 8) + " WORDS ***");
        return fail(-1);
      }
      fwd(P) = back(P) = P;
      packet_word(P, 13) = 2000 + b.NIPRL;
      block_size_word(P) = MNWS[k] < 0 ? -bs : bs;
      packet_word(P, 11) = 0;
      MAXLEN[k] = mx;
      max_length_word(P) = mx;
      file_index_word(P) = index;
      length_word(P) = 0;
      if (b.IPSWMD >= 0)
        print("     MD-FILE" + fmt_i(i, 5) + " OPENED ON UNIT" + fmt_i(std::abs(unit), 4) + " WITH INDEX" + fmt_i(index, 4) +
              " MAX LENGTH=" + fmt_i(mx, 12) + " WORDS AND BLOCKSIZE=" + fmt_i(bs, 6));
      if (mx == TAPE_MARK) {
        print("     *** ADDRESSABLE FILE ON MAGNETIC TAPE ILLEGAL FOR STANDARD VERSION ***");
        return fail(-3);
      }
    }
    A.NEXT += 19;
  }
  if ((A.LENGT - A.NEXT + 1) / (NWR + 5) < 3) {
    print("     *** BUFFER AREA" + fmt_i(A.LENGT - A.NEXT + 1, 8) + " WORDS TOO SMALL FOR BUFFER SIZE" + fmt_i(NWR, 5) +
          " WORDS ***");
    return fail(-2);
  }
}

void SAOP00(std::int64_t NSF, std::span<const std::int64_t> MNWSR, std::span<const std::int64_t> MSFU) {
  DHSCOM& b = d();
  BufferArea& A = b.AREA;
  if (b.IERR < 0) return;
  const auto fail = [&](std::int64_t code) {
    b.IERR = code;
    error_return("SAOP00", code, 3, true);
  };
  A.NSF = NSF;
  if (A.NEXT < 0) return fail(-4);
  if (A.NEXT == 0) {
    std::fill(A.W.begin(), A.W.end(), 0);
    A.NEXT = 1;
  }
  for (std::int64_t j = 1; j <= NSF; ++j) {
    const std::size_t k = static_cast<std::size_t>(j - 1);
    if (k >= MNWSR.size() || k >= MSFU.size()) return fail(-1);
    const std::int64_t P = 19 * (b.NMDF + j);
    if (MSFU[k] == 0) {
      if (b.IPSWSA >= 0) print("     SAVE-FILE" + fmt_i(j, 3) + " RESERVED IO PACKET WITH INDEX" + fmt_i(A.NEXT, 4));
      A.NEXT += 19;
      block_size_word(P) = MNWSR[k];
      max_length_word(P) = file_index_word(P) = 0;
      fwd(P) = back(P) = P;
      continue;
    }
    std::int64_t index = MSFU[k], mx = 0;
    if (ICAT00(index, MNWSR[k], mx) != 0) return fail(-1);
    block_size_word(P) = MNWSR[k];
    max_length_word(P) = mx;
    file_index_word(P) = index;
    fwd(P) = back(P) = P;
    length_word(P) = 0;
    if (b.IPSWSA >= 0) {
      if (mx == TAPE_MARK)
        print("     SAVE-FILE" + fmt_i(j, 3) + " OPENED ON UNIT" + fmt_i(std::abs(MSFU[k]), 4) + " WITH INDEX" +
              fmt_i(index, 4) + " ON MAGNETIC TAPE WITH BLOCKSIZE=" + fmt_i(MNWSR[k], 6) + " WORDS");
      else
        print("     SAVE-FILE" + fmt_i(j, 3) + " OPENED ON UNIT" + fmt_i(std::abs(MSFU[k]), 4) + " WITH INDEX" +
              fmt_i(index, 4) + " MAX LENGTH=" + fmt_i(mx, 10) + " WORDS AND BLOCKSIZE=" + fmt_i(MNWSR[k], 6) + " WORDS");
    }
    A.NEXT += 19;
  }
}

void CPWR00() {
  DHSCOM& b = d();
  if (b.IERR < 0) return;
  for (std::int64_t i = 1; i <= b.NMDF && b.IERR >= 0; ++i) {
    const std::int64_t P = 19 * i;
    if (max_length_word(P) == 0 || block_size_word(P) < 0) continue;
    std::int64_t pos = 1;
    write_halves(i, pos, entry("SCRATCH ", {low32(length_word(P)), static_cast<std::int32_t>(packet_word(P, 13)), 2, 0, 0}));
    if (b.NCDA >= 10 && b.AREA.NCDF == 2) {
      const Account a = load_account(i);
      if (a[STATE] > 0) {
        std::vector<std::int32_t> h = packed_key("ALLOCATE");
        h.push_back(21);
        for (int k = 0; k < 10; ++k) {
          h.push_back(low32(a[k]));
          h.push_back(high32(a[k]));
        }
        write_halves(i, pos, h);
      }
    }
    write_halves(i, pos, entry("IEND    ", {0, 0, 0, 0}));
  }
}

}  // namespace dhs

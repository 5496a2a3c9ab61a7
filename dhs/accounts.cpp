// dhs/accounts.cpp: the allocation accounts of the MD-files, kept in CD-array 10. An account is ten words
// (status, saved position, first free slot, end region, lower limit, first free-area record); further
// free areas stand in records of R = NWR - 3 words chained from the account.
//
// CD-array 10:  1 NWR   2 R   3..9 0   10 q = NMDF x 10 + 11 (first CD-array pointer)
//               10 i + 1 .. 10 i + 10   account of MD-file i
//               q + k - 1               first free position of CD-array k (k = 10: of the records)
//               from R x ceil((q - 1 + NCDA) / R) + 1   free-area records
// Example: NMDF 2, NCDA 30, NWR 1024: pointers at 31..60, first record at 1022.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "dhs/accounts.hpp"
#include "dhs/dhs.hpp"
#include "dhs/report.hpp"
#include "platform/edit.hpp"
#include "runenv/fields.hpp"
#include "runenv/text.hpp"

namespace dhs {

namespace {

using platform::edit::fmt_i;

DHSCOM& d() { return dhscom(); }
std::int64_t R() { return d().AREA.NWR - 3; }

void failure(const char* routine, std::int64_t code) {
  error_box(routine, code, {.gap = true});
  ERHK00();
}

std::int64_t read_cd(std::int64_t pos) { return ICDR00(10, pos); }
void write_cd(std::int64_t pos, std::int64_t v) { NCDW01(10, pos, 1, std::span<const std::int64_t>(&v, 1)); }

std::int64_t record_pointer_position() { return read_cd(10) + 9; }

// Clears CD-array 10 from position FROM up to TO (not included).
void clear_range(std::int64_t from, std::int64_t to) {
  if (to > from) CDAC01(10, from, to - from, 0);
}

}  // namespace

// ---- account words ---------------------------------------------------------------------------------

Account load_account(std::int64_t i) {
  Account a;
  std::int64_t pos = 10 * i + 1;
  NCDR01(10, pos, 10, a.w);
  return a;
}

void store_account(std::int64_t i, const Account& a) {
  std::int64_t pos = 10 * i + 1;
  NCDW01(10, pos, 10, a.w);
}

std::int64_t& handed_out_end(std::int64_t i) {
  static std::vector<std::int64_t> end;  // by MD-file number
  const std::size_t k = static_cast<std::size_t>(std::max<std::int64_t>(i, 0));
  if (k >= end.size()) end.resize(k + 1, 0);
  return end[k];
}

std::int64_t account_reach(std::int64_t i, std::int64_t length) {
  const std::int64_t B = std::abs(NWSI02(i)), from = std::max(length, d().AREA.NWR);
  return from > INT64_MAX - B ? INT64_MAX : from + B - 1;
}

namespace {

// The account of MD-file I stored as opened: nothing is handed out yet beyond the word before its end region.
void open_account(std::int64_t i, const Account& a) {
  store_account(i, a);
  handed_out_end(i) = std::max<std::int64_t>(a[IPL1], 1) - 1;
}

}  // namespace

// ---- records ---------------------------------------------------------------------------------------

Record read_record(std::int64_t pos) {
  Record r;
  r.pos = pos;
  r.w.assign(static_cast<std::size_t>(std::max<std::int64_t>(R(), 2)), 0);
  std::int64_t ip = pos;
  NCDR01(10, ip, 2, r.w);
  const std::int64_t c = std::clamp<std::int64_t>(r.count(), 0, r.capacity());  // a damaged count stays inside
  r.count() = c;
  if (c > 0) {
    ip = pos + 2;
    NCDR01(10, ip, 2 * c, std::span<std::int64_t>(r.w).subspan(2, static_cast<std::size_t>(2 * c)));
  }
  return r;
}

void write_record(Record& r) {
  std::int64_t ip = r.pos;
  NCDW01(10, ip, 2 + 2 * r.count(), r.w);
}

void clear_slot(Record& r, std::int64_t s) {
  r.start(s) = 0;
  r.end(s) = 0;
  if (s == r.count() - 1) {
    --r.count();
    while (r.count() > 0 && r.start(r.count() - 1) <= 0) --r.count();
  }
}

void ALIN03(std::int64_t IFILE, std::int64_t S, std::int64_t E) {
  if (d().IERR < 0) return;
  Account a = load_account(IFILE);
  if (a[IPSL1] <= 0) {
    a[IPSL1] = S;
    a[IPSL2] = E;
    store_account(IFILE, a);
    return;
  }
  std::int64_t pos = a[IPRFI], last = 0, steps = 0;
  while (pos > 0 && d().IERR >= 0 && steps++ < 1000000) {
    Record r = read_record(pos);
    for (std::int64_t s = 0; s < r.count(); ++s) {
      if (r.start(s) <= 0) {
        r.start(s) = S;
        r.end(s) = E;
        write_record(r);
        return;
      }
    }
    if (2 * r.count() + 3 < R()) {
      ++r.count();
      r.start(r.count() - 1) = S;
      r.end(r.count() - 1) = E;
      write_record(r);
      return;
    }
    last = pos;
    pos = r.link();
  }
  if (d().IERR < 0) return;
  // Every record is full: a new one at the end of CD-array 10, linked from the last.
  const std::int64_t fresh = IACD03(10, R());
  if (d().IERR < 0) return;
  Record r;
  r.pos = fresh;
  r.w.assign(static_cast<std::size_t>(R()), 0);
  r.count() = 1;
  r.start(0) = S;
  r.end(0) = E;
  write_record(r);
  if (last > 0) write_cd(last, fresh);
  else {
    a[IPRFI] = fresh;
    store_account(IFILE, a);
  }
}

void ALTK03(std::int64_t IFILE) {
  if (d().IERR < 0) return;
  Account a = load_account(IFILE);
  std::int64_t best_pos = 0, best_slot = -1, best_start = 0, best_end = 0;
  std::int64_t pos = a[IPRFI], steps = 0;
  while (pos > 0 && d().IERR >= 0 && steps++ < 1000000) {
    Record r = read_record(pos);
    for (std::int64_t s = 0; s < r.count(); ++s)
      if (r.start(s) > 0 && (best_slot < 0 || r.start(s) > best_start)) {
        best_pos = pos;
        best_slot = s;
        best_start = r.start(s);
        best_end = r.end(s);
      }
    pos = r.link();
  }
  if (d().IERR < 0) return;
  if (best_slot >= 0) {
    Record r = read_record(best_pos);
    clear_slot(r, best_slot);
    write_record(r);
    a = load_account(IFILE);
  }
  a[IPSL1] = best_slot >= 0 ? best_start : 0;
  a[IPSL2] = best_slot >= 0 ? best_end : 0;
  store_account(IFILE, a);
}

void ALDP03(std::int64_t IFILE) {
  print("");
  print(" Dump of allocation account of file" + fmt_i(IFILE, 3));
  if (d().IERR < 0) {
    print("");
    print("     Dump is prohibited by the error flag");
    return;
  }
  const Account a = load_account(IFILE);
  if (a[STATE] < 1) {
    print("");
    print("     This is a Non-Allocation file");
    return;
  }
  print("     Main parameters: ISAV=" + fmt_i(a[ISAV], 6) + " IPSL1=" + fmt_i(a[IPSL1], 15) + " IPSL2=" +
        fmt_i(a[IPSL2], 15));
  print(std::string(33, ' ') + " IPL1 =" + fmt_i(a[IPL1], 15) + " IPL2 =" + fmt_i(a[IPL2], 15));
  print(std::string(21, ' ') + " IPLU=" + fmt_i(a[IPLU], 6) + " IPRFI=" + fmt_i(a[IPRFI], 12));
  print("");
  print("     Internal free areas:   START      LENGTH    DISTANCE");
  std::int64_t total = 0, empty = 0, shown = 0, previous_end = 0;
  bool first_area = true, any_slot = false;
  if (a[IPSL2] > a[IPSL1]) {
    print(std::string(21, ' ') + fmt_i(a[IPSL1], 12) + fmt_i(a[IPSL2] - a[IPSL1], 12));
    total += a[IPSL2] - a[IPSL1];
  }
  std::int64_t pos = a[IPRFI], steps = 0;
  while (pos > 0 && d().IERR >= 0 && steps++ < 1000000) {
    Record r = read_record(pos);
    for (std::int64_t s = 0; s < r.count(); ++s) {
      any_slot = true;
      const std::int64_t len = r.end(s) - r.start(s);
      if (len < 1) {
        ++empty;
        continue;
      }
      total += len;
      const std::int64_t distance = first_area ? 0 : r.start(s) - previous_end;
      first_area = false;
      previous_end = r.end(s);
      if (shown++ < 999 || d().IPSWAL > 2)
        print(std::string(21, ' ') + fmt_i(r.start(s), 12) + fmt_i(len, 12) + fmt_i(distance, 12));
    }
    pos = r.link();
  }
  if (any_slot) {
    print("");
    print("     Internal free areas total length:" + fmt_i(total, 10) + "   Number of empty entries" + fmt_i(empty, 6));
  } else {
    print(std::string(26, ' ') + "None");
  }
}

// ---- opening the accounts -------------------------------------------------------------------------

void ALOP03(std::int64_t NWR, std::span<const std::int64_t> MMDFU, std::span<const std::int64_t> MAXLEN) {
  DHSCOM& b = d();
  if (b.IERR < 0) return;
  const std::int64_t nmdf = b.NMDF, ncda = b.NCDA, r = NWR - 3;
  std::vector<std::int64_t> header = {NWR, r, 0, 0, 0, 0, 0, 0, 0, nmdf * 10 + 11};
  std::int64_t ip = 1;
  NCDW01(10, ip, 10, header);
  std::int64_t P = r * ((nmdf * 10 + 10 + ncda + r - 1) / r) + 1;
  const std::int64_t first_record = P;
  for (std::int64_t i = 1; i <= nmdf; ++i) {
    const bool unit = static_cast<std::size_t>(i) <= MMDFU.size() && MMDFU[static_cast<std::size_t>(i - 1)] > 0;
    const std::int64_t maxlen = static_cast<std::size_t>(i) <= MAXLEN.size() ? MAXLEN[static_cast<std::size_t>(i - 1)] : 0;
    Account a;
    a[STATE] = unit ? 1 : 0;
    a[IPL1] = a[IPLU] = NWR + 1;
    a[IPL2] = maxlen + 1;
    if (unit) {
      a[IPRFI] = P;
      P += r;
    }
    open_account(i, a);
  }
  std::int64_t pos = nmdf * 10 + 11;
  CDAC01(10, pos, ncda, 1);
  clear_range(first_record, P);
  write_cd(nmdf * 10 + 10 + 10, P);
  if (b.IERR < 0) {
    b.IERR = -1;
    failure("ALOP03", -1);
    return;
  }
  if (b.IPSWAL >= 0) {
    print("     ALLOCATION ACCOUNT OPENED FOR" + fmt_i(ncda, 4) + " CD-ARRAYS");
    for (std::int64_t i = 1; i <= nmdf; ++i)
      if (static_cast<std::size_t>(i) <= MMDFU.size() && MMDFU[static_cast<std::size_t>(i - 1)] > 0)
        print("     ALLOCATION ACCOUNT OPENED FOR MD-FILE NO." + fmt_i(i, 4));
  }
}

void ALRE03(std::int64_t NWR, std::span<const std::int64_t> MMDFU, std::span<const std::int64_t> MAXLEN) {
  DHSCOM& b = d();
  if (b.IERR < 0 || b.NCDA < 10) return;
  write_cd(2, NWR - 3);
  for (std::int64_t i = 1; i <= b.NMDF; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    if (k >= MMDFU.size() || k >= MAXLEN.size() || MMDFU[k] <= 0 || MAXLEN[k] <= 0) continue;
    std::int64_t f = MDPR02(i);
    if (f == 0) f = 1;
    write_cd(10 * i + 6, MAXLEN[k] / f + 1);
    handed_out_end(i) = std::max<std::int64_t>(read_cd(10 * i + 5), 1) - 1;  // taken over as it was
  }
  if (b.IERR < 0) {
    b.IERR = -1;
    failure("ALRE03", -1);
    return;
  }
  if (b.IPSWAL >= 0)
    for (std::int64_t i = 1; i <= b.NMDF; ++i)
      if (static_cast<std::size_t>(i) <= MMDFU.size() && MMDFU[static_cast<std::size_t>(i - 1)] > 0)
        print("     ALLOCATION ACCOUNT MODIFIED FOR MD-FILE NO." + fmt_i(i, 4));
}

namespace {

// The ten account words as 20 half-words (low half first), or as ten 4-byte values on a type-1 file.
std::vector<std::int32_t> saved_form(const Account& a, bool type1) {
  std::vector<std::int32_t> h;
  for (int k = 0; k < 10; ++k) {
    std::int64_t v = a.w[static_cast<std::size_t>(k)];
    if (type1) {
      if (k >= IPSL1 && k <= IPLU) v = 2 * v - 1;
      h.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    } else {
      h.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
      h.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) >> 32)));
    }
  }
  return h;
}

Account from_halves(const std::vector<std::int32_t>& h) {
  Account a;
  for (int k = 0; k < 10; ++k)
    a.w[static_cast<std::size_t>(k)] = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(h[static_cast<std::size_t>(2 * k + 1)])) << 32) |
        static_cast<std::uint32_t>(h[static_cast<std::size_t>(2 * k)]));
  return a;
}

// Whether account word NAME (5 characters) of MD-file IFILE's saved copy, V, lies in LO .. HI; otherwise
// the word is named in one line and IERR = DAMAGED_ACCOUNT.
bool saved_word_within(std::int64_t IFILE, const char* name, std::int64_t v, std::int64_t lo, std::int64_t hi) {
  if (v >= lo && v <= hi) return true;
  print("");
  print(" *** MD-FILE" + fmt_i(IFILE, 5) + " ALLOCATION ACCOUNT WORD " + name + "=" + fmt_i(v, 20) + " NOT IN" +
        fmt_i(lo, 15) + " .." + fmt_i(hi, 15));
  d().IERR = DAMAGED_ACCOUNT;
  return false;
}

// A saved account (status 2) taken over for writing: the close writes it back at its saved position and
// allocation hands out areas from its first slot and end region, so each of those words must stand where
// the system keeps it:
//   ISAV = DATA_AT (its own entry's data words, HALVES half-words)
//   last word of that copy < IPLU <= IPSL1 < IPSL2 <= IPL1 <= account_reach(recorded length) + 1
// with an empty first slot as 0, 0: the last area handed out ends within the block past the one that holds
// the last word written (the close makes sure of it). IPL2 and IPRFI are set anew by the open. Otherwise
// the first word out of place is named in one line, IERR = DAMAGED_ACCOUNT and nothing is stored.
bool saved_account_sound(std::int64_t IFILE, const Account& a, std::int64_t data_at, std::int64_t halves) {
  const std::int64_t copy_end = (data_at + halves) / 2;  // the word of the copy's last half-word
  const std::int64_t reach = account_reach(IFILE, dhscom().AREA.word(19 * IFILE));
  const std::int64_t limit = reach == INT64_MAX ? INT64_MAX : reach + 1;
  const auto within = [&](const char* name, std::int64_t v, std::int64_t lo, std::int64_t hi) {
    return saved_word_within(IFILE, name, v, lo, hi);
  };
  if (!within("ISAV ", a[ISAV], data_at, data_at) || !within("IPL1 ", a[IPL1], copy_end + 1, limit) ||
      !within("IPLU ", a[IPLU], copy_end + 1, a[IPL1]))
    return false;
  if (a[IPSL1] == 0) return within("IPSL2", a[IPSL2], 0, 0);
  return within("IPSL1", a[IPSL1], a[IPLU], a[IPL1] - 1) && within("IPSL2", a[IPSL2], a[IPSL1] + 1, a[IPL1]);
}

// A restart takes over a saved account of status 2 with its first free-area record as it stands, so that
// record must be one of CD-array 10's: none (0), or the start of a record at or after the first record
// position and wholly before the next free one. Another position would have the allocation read and write
// the records at any word of CD-array 10 (the accounts, the CD-array pointers) or far beyond its end.
bool saved_record_sound(std::int64_t IFILE, std::int64_t v) {
  if (v == 0) return true;
  const std::int64_t r = R(), first = r * ((d().NMDF * 10 + 10 + d().NCDA + r - 1) / r) + 1;
  const std::int64_t last = read_cd(record_pointer_position()) - r;  // the last record's start
  if (d().IERR < 0) return false;
  if (v >= first && v <= last && (v - first) % r == 0) return true;
  print("");
  print(" *** MD-FILE" + fmt_i(IFILE, 5) + " ALLOCATION ACCOUNT WORD IPRFI=" + fmt_i(v, 20) +
        " NOT A FREE-AREA RECORD OF" + fmt_i(first, 15) + " .." + fmt_i(last, 15));
  d().IERR = DAMAGED_ACCOUNT;
  return false;
}

}  // namespace

void write_saved_account(std::int64_t IFILE, const Account& a) {
  const bool type1 = MDIP02(IFILE) == 1;
  const std::vector<std::int32_t> h = saved_form(a, type1);
  std::int64_t ip = a[ISAV];
  MAWS02(IFILE, ip, static_cast<std::int64_t>(h.size()), h);
}

void ALMD03(std::int64_t IFILE, std::int64_t NWR, std::int64_t IUNIT, std::int64_t& MAXLEN, const std::string& STATUS,
            std::int64_t& IPOS) {
  DHSCOM& b = d();
  if (b.IERR < 0) return;
  const std::string key = runenv::fit(runenv::trimmed(STATUS), 8);
  const std::int64_t r = NWR - 3;
  const bool restart = key == "RESTART ";
  const std::int64_t pointer_at = restart ? 0 : record_pointer_position();
  const std::int64_t P0 = restart ? 0 : read_cd(pointer_at);
  std::int64_t P = P0;
  Account a;
  bool store = false;
  const auto fresh = [&](std::int64_t status) {
    a = Account{};
    a[STATE] = status;
    a[IPL1] = a[IPLU] = NWR + 1;
    a[IPL2] = MAXLEN + 1;
  };
  const auto fail = [&](std::int64_t code) {
    b.IERR = code;
    failure("ALMD03", code);
  };
  std::int64_t data_at = 0;  // half-word of the entry's data words: where a saved account belongs
  // Reads the "ALLOCATE" entry at IPOS into A (false when the entry is not there).
  const auto read_entry = [&](bool widen_as_positions) {
    KeyTableEntry e;
    if (!read_key_entry(IFILE, IPOS, e)) {
      b.IERR = 0;
      return false;
    }
    if (e.key != "ALLOCATE") return false;
    IPOS += 4;
    data_at = IPOS;
    const std::int64_t t = MDIP02(IFILE);
    std::vector<std::int32_t> h(20, 0);
    const std::int64_t n = restart ? 20 : 10 * t;
    MARS02(IFILE, IPOS, n, h);
    if (b.IERR < 0) return false;
    if (!restart && t == 1) {
      Account w;
      for (int k2 = 0; k2 < 10; ++k2) w.w[static_cast<std::size_t>(k2)] = h[static_cast<std::size_t>(k2)];
      if (widen_as_positions) {
        MAXLEN = (w[IPL2] - 1) / 2;
        for (int k2 = IPSL1; k2 <= IPLU; ++k2) w.w[static_cast<std::size_t>(k2)] = (w.w[static_cast<std::size_t>(k2)] + 1) / 2;
      } else {
        MAXLEN = w[IPL2] - 1;
      }
      a = w;
    } else {
      a = from_halves(h);
    }
    return true;
  };
  if (key == "SCRATCH " || key == "UNKNOWN " || key == "ANY     " || key == "NEW     " || key == "EMPTY   ") {
    const bool saved = key == "NEW     " || key == "EMPTY   ";
    if (IUNIT > 0) {
      fresh(saved ? 2 : 1);
      if (saved && IPOS == 1) {
        // Past the first entry ("TREMAL  " or "SCRATCH "): its count word says how long it is.
        KeyTableEntry first;
        read_key_entry(IFILE, 1, first);
        IPOS = 1 + 3 + first.n();
      }
      std::vector<std::int32_t> entry(4, 0);
      std::string name = "ALLOCATE";
      std::int64_t nchar = 0, nwords = 0;
      PKTX00(name, nchar, std::span<std::int32_t>(entry).first(3), nwords, 1);
      entry[3] = 21;
      MAWS02(IFILE, IPOS, 4, entry);
      if (saved) a[ISAV] = IPOS;
      a[IPRFI] = P;
      P += r;
      const std::vector<std::int32_t> h = saved_form(a, MDIP02(IFILE) == 1);
      MAWS02(IFILE, IPOS, static_cast<std::int64_t>(h.size()), h);
    } else {
      a = Account{};
    }
    store = true;
  } else if (key == "OLD     ") {
    // Only a saved account of status 2 is the file's own. Status 1 (written once, kept in CD-array 10) is
    // saved only in tables that begin with the status keyword ("SCRATCH ", "UNKNOWN "), whose reading stops
    // before it: the account the slot holds is another file's, whose areas would be handed out over this
    // file's data. No account then, as for any other status.
    if (!read_entry(true)) {
      a = Account{};
      store = true;
    } else if (a[STATE] == 2) {
      if (!saved_account_sound(IFILE, a, data_at, 10 * MDIP02(IFILE))) return;
      a[IPL2] = std::abs(MAXLEN) + 1;
      a[IPRFI] = P;
      P += r;
      store = true;
    } else {
      a = Account{};
      store = true;
    }
  } else if (key == "READ    ") {
    if (read_entry(false)) {
      a[STATE] = 3;
      a[IPRFI] = 0;
      open_account(IFILE, a);
    }
  } else if (restart) {
    if (read_entry(false)) {
      // The saved words are taken over (status 2). Any other status would leave the account the slot holds,
      // another file's (a file's own status 1 is never read, as for OLD), handing out this file's words and,
      // with status 1, setting the file's length from it.
      if (!saved_word_within(IFILE, "STATE", a[STATE], 2, 2) || !saved_account_sound(IFILE, a, data_at, 20) ||
          !saved_record_sound(IFILE, a[IPRFI]))
        return;
      a[IPL2] = std::abs(MAXLEN) + 1;
      open_account(IFILE, a);
      if (b.IPSWAL >= 0) print("     MD-FILE" + fmt_i(IFILE, 5) + " ALLOCATION ACCOUNT MODIFIED");
    }
    b.IERR = std::min<std::int64_t>(b.IERR, 0);
  } else {
    print("");
    print("     UNKNOWN FILE STATUS KEYWORD:" + STATUS);
    fail(-2);
    return;
  }
  if (store) {
    open_account(IFILE, a);
    clear_range(P0, P);
    if (P != P0) write_cd(pointer_at, P);
  }
  if (b.IERR < 0) {
    fail(-1);
    return;
  }
  if (!restart && b.IPSWAL >= 0) print("     MD-FILE" + fmt_i(IFILE, 5) + " ALLOCATION ACCOUNT OPENED");
}

}  // namespace dhs

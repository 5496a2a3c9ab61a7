// dhs/allocation.cpp: areas of an MD-file handed out and taken back through its allocation account.
// Free space lies in the first slot, in the slots of the free-area records and in the end region; every
// area is a whole number of blocks at a block start. Positions inside the account are words.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "dhs/accounts.hpp"
#include "dhs/dhs.hpp"
#include "dhs/report.hpp"
#include "platform/edit.hpp"
#include "runenv/print_line.hpp"

namespace dhs {

namespace {

using platform::edit::fmt_i;

DHSCOM& d() { return dhscom(); }

// The unit in which a caller counts lengths and positions: half-words (two to a word), units of f
// words each, or whole words.
enum class Form { Halves, Units, Integers };

const char* alloc_name(Form f) { return f == Form::Halves ? "IAMS03" : f == Form::Units ? "IAMD03" : "IAMI03"; }
const char* release_name(Form f) { return f == Form::Halves ? "REMS03" : f == Form::Units ? "REMD03" : "REMI03"; }

bool warned_small = false;  // the "remaining space is small" warning is given once in a run

// Rounds up without forming a + b - 1, which could overflow: for b = 1024, a = 1024 gives 1 and a
// = 1025 gives 2.
std::int64_t ceil_div(std::int64_t a, std::int64_t b) { return a <= 0 ? 0 : (a - 1) / b + 1; }

// The area size in words for NW in form FORM on a file of block size B and unit factor f.
std::int64_t area_words(Form form, std::int64_t NW, std::int64_t B, std::int64_t f) {
  // NW must be at least 1. In half-words with B = 512, NW = 1024 gives 1023 / 2 / 512 + 1 = 1
  // block, and NW = 1025 gives 2 blocks, so 1024 words.
  switch (form) {
    case Form::Halves: return B * ((NW - 1) / 2 / B + 1);
    case Form::Units: return B * ((NW * f - 1) / B + 1);
    case Form::Integers: return B * ((NW - 1) / B + 1);
  }
  return 0;
}

void print_both(const std::string& line) {
  print(line);
  std::string l = line;
  runenv::PRTLIN(l, static_cast<std::int32_t>(l.size()));
}

// take()'s answer for an area that would start beyond the file (the account is damaged).
constexpr std::int64_t BEYOND_THE_FILE = -1;

// Takes u words from file F's account; the area's start, 0 when there is no room, or BEYOND_THE_FILE with
// the account unchanged when the area would start more than one word beyond both the file's length and
// the space handed out before: a write there would fill the gap with zeros.
std::int64_t take(std::int64_t F, std::int64_t u, bool shared) {
  Account a = load_account(F);
  // Also taken when load_account failed; the caller tells that from a full file by the negative
  // IERR.
  if (d().IERR < 0 || a[STATE] < 1 || a[STATE] == 3) return 0;
  if (d().IPSWAL > 3) ALDP03(F);
  const std::int64_t reach = std::max(dhscom().AREA.word(19 * F), handed_out_end(F));
  // The word right after reach is still accepted: with reach 1024, a start at 1025 passes and 1026
  // is refused. The test must come before the account or a record is changed.
  const auto beyond = [&](std::int64_t p) {
    if (p <= 1 || p - 1 <= reach) return false;
    print("");
    print(" *** MD-FILE" + fmt_i(F, 5) + " ALLOCATION ACCOUNT GIVES WORD" + fmt_i(p, 20) + " BEYOND THE FILE'S" +
          fmt_i(reach, 20) + " WORDS");
    return true;
  };
  // Each area found passes through here, so that the next one may start right behind it even
  // before the file has grown that far.
  const auto handed = [&](std::int64_t p) {
    handed_out_end(F) = std::max(handed_out_end(F), p + u - 1);
    return p;
  };
  // A shared request may use the end region only up to eight tenths of its limit (1000 gives 800),
  // which keeps the rest for the file's own requests. Slots are not restricted by this.
  const std::int64_t L2 = shared ? (a[IPL2] / 10) * 8 : a[IPL2];
  // The first slot.
  if (a[IPSL2] - u >= a[IPSL1]) {
    // No area may start below IPLU, so the slot's front is tried first, then its tail. For slot
    // [1, 2049), IPLU = 1025 and u = 1024, the front fails and the tail gives p = 1025, leaving
    // [1, 1025).
    const std::int64_t p = a[IPSL1] >= a[IPLU] ? a[IPSL1] : a[IPSL2] - u >= a[IPLU] ? a[IPSL2] - u : 0;
    if (p > 0) {
      if (beyond(p)) return BEYOND_THE_FILE;
      if (p == a[IPSL1]) a[IPSL1] += u;
      else a[IPSL2] -= u;
      // A slot used up is stored empty (0, 0) before ALTK03 looks for the next: a failed read there leaves
      // an account that the close saves and an open takes over, where the slot's two ends would not be.
      const bool used_up = a[IPSL2] - a[IPSL1] < 1;
      if (used_up) a[IPSL1] = a[IPSL2] = 0;
      store_account(F, a);
      if (used_up) ALTK03(F);
      return handed(p);
    }
  } else if (a[IPSL1] > a[IPLU]) {
    // The records, first fit.
    std::int64_t pos = a[IPRFI], steps = 0;
    // The records' slots lie below the first slot, so they are searched only when that slot starts
    // above the lower limit. The step count ends the walk if the links form a loop.
    while (pos > 0 && d().IERR >= 0 && steps++ < 1000000) {
      Record r = read_record(pos);
      for (std::int64_t s = 0; s < r.count(); ++s) {
        if (r.start(s) <= 0 || r.end(s) - u < r.start(s)) continue;
        const std::int64_t p = r.start(s) >= a[IPLU] ? r.start(s) : r.end(s) - u >= a[IPLU] ? r.end(s) - u : 0;
        if (p == 0) continue;
        if (beyond(p)) return BEYOND_THE_FILE;
        if (p == r.start(s)) r.start(s) += u;
        else r.end(s) -= u;
        if (r.end(s) - r.start(s) < 1) clear_slot(r, s);
        // Only the record is written, since no word of the account has changed.
        write_record(r);
        return handed(p);
      }
      pos = r.link();
    }
    if (d().IERR < 0) return 0;
  }
  // The end region.
  if (L2 - u < a[IPL1]) return 0;
  // The end region starts below the lower limit, so the area begins at the limit and the words
  // skipped become the first slot. IPL1 = 1025, IPLU = 5121 and u = 1024 give first slot [1025,
  // 5121), area start 5121 and a new IPL1 of 6145.
  if (a[IPL1] < a[IPLU]) {
    if (L2 - u < a[IPLU]) return 0;
    if (beyond(a[IPLU])) return BEYOND_THE_FILE;
    if (a[IPSL1] > 0) {
      // The account has room for one first slot, so the old one goes into the records. The account
      // is loaded again so that the store below does not undo what ALIN03 changed in it.
      ALIN03(F, a[IPSL1], a[IPSL2]);
      a = load_account(F);
    }
    a[IPSL1] = a[IPL1];
    a[IPSL2] = a[IPLU];
    a[IPL1] = a[IPLU];
  } else if (beyond(a[IPL1])) {
    return BEYOND_THE_FILE;
  }
  const std::int64_t p = a[IPL1];
  a[IPL1] += u;
  store_account(F, a);
  return handed(p);
}

// The caller has already set IERR. Code -3 prints nothing when IPSWAL is negative, and -319 gets a
// short message without dump or ERHK00.
void allocation_report(Form form, std::int64_t code, std::int64_t IFILE, std::int64_t F, std::int64_t NW, std::int64_t u) {
  DHSCOM& b = d();
  if (code == -3 && b.IPSWAL < 0) return;
  const std::string name = alloc_name(form);
  if (code == -319) {
    print("");
    print("");
    print(error_head(name));
    print_both("     File is protected against writing. IFILE=" + fmt_i(F, 5));
    return;
  }
  error_box(name, code, {.blanks = 2}, "  IFILE=" + fmt_i(IFILE, 5) + "  NW=" + fmt_i(NW, 8));
  if (code == -3) {
    const std::string line = "     Allocation not possible or space not available in file" + fmt_i(F, 5);
    print(line);
    std::string blank = " ";
    runenv::PRTLIN(blank, 1);
    std::string l = " *** Error in DHS file area allocation.";
    runenv::PRTLIN(l, static_cast<std::int32_t>(l.size()));
    l = line;
    runenv::PRTLIN(l, static_cast<std::int32_t>(l.size()));
    // IERR is cleared for the load and put back, so that the report does not alter the code the
    // caller hands on.
    const std::int64_t saved = b.IERR;
    b.IERR = 0;
    const Account a = F >= 1 && F <= b.NMDF && b.NCDA >= 10 ? load_account(F) : Account{};
    b.IERR = saved;
    if (a[IPL2] - u < a[IPLU] || a[IPL2] - u < a[IPL1]) {
      l = "     Previous allocation plus the present request will exceed";
      runenv::PRTLIN(l, static_cast<std::int32_t>(l.size()));
    }
    // The division comes before the multiplication, so only whole multiples of 1048576 count: with
    // NBYIN = 8, IPL2 = 2147483648 gives 2097153 / 1048576 = 2, then 16.
    const std::int64_t G = ((a[IPL2] / 1024 + 1) / 1048576) * b.NBYIN;
    const bool first_form = form == Form::Halves;
    l = "     allocation limit" + fmt_i(a[IPL2], 20) + " corresponding to" + fmt_i(G, 10) +
        (first_form ? "GByte file size." : "GB file size.");
    runenv::PRTLIN(l, static_cast<std::int32_t>(l.size()));
    l = "     Largest integer pointer is" + fmt_i(INT64_MAX, 20) + (first_form ? " on the current version." : " on the current processor.");
    runenv::PRTLIN(l, static_cast<std::int32_t>(l.size()));
  }
  if ((code == -1 || code == -3) && F >= 1 && F <= b.NMDF) {
    const std::int64_t saved = b.IERR;
    b.IERR = 0;
    print("     Dump of allocation account of file" + fmt_i(F, 5) + " is attempted");
    if (b.NCDA >= 10) ALDP03(F);
    b.IERR = saved;
  }
  ERHK00();
}

// A negative IFILE lets the search go on to later files. IFILE comes back as the file used,
// without its sign, so the caller must read it together with the position. The answer is 0 on
// failure, with the code in IERR; an IERR already negative ends the call at once.
std::int64_t allocate(Form form, std::int64_t& IFILE, std::int64_t NW) {
  DHSCOM& b = d();
  if (b.IERR < 0) return 0;
  if (b.IERR > 0) b.IERR = 0;
  const std::string name = alloc_name(form);
  if (b.IPSWAL >= 3) {
    print("");
    print("     ENTERING " + name + " : IFILE=" + fmt_i(IFILE, 5) + " NW=" + fmt_i(NW, 8));
  }
  // std::abs would overflow on INT64_MIN; the substitute exceeds NMDF and so ends as code -2.
  std::int64_t F = IFILE == INT64_MIN ? INT64_MAX : std::abs(IFILE);
  std::int64_t result = 0, code = 0, u = 0;
  const auto leave = [&]() {
    IFILE = F;
    if (b.IPSWAL > 2) {
      print("");
      print("     LEAVING " + name + " : " + name + "=" + fmt_i(result, 15) + " IFILE=" + fmt_i(F, 4));
    }
    return result;
  };
  if (F > b.NMDF || IFILE == 0 || NW < 1) {
    code = -2;
  } else if (b.NCDA < 10) {
    code = -3;
  }
  if (code != 0) {
    b.IERR = code;
    allocation_report(form, code, IFILE, F, NW, 0);
    return leave();
  }
  // Gives 0 for a block size of 0 or a length whose product with f could overflow.
  const auto words_for = [&](std::int64_t file) -> std::int64_t {
    const std::int64_t B = std::abs(NWSI02(file));
    const std::int64_t f = std::max<std::int64_t>(MDPR02(file), 1);
    if (B == 0 || NW > INT64_MAX / 2 / f) return 0;
    return area_words(form, NW, B, f);
  };
  const bool shared = IFILE < 0;
  u = words_for(F);
  std::int64_t p = u > 0 ? take(F, u, shared) : 0;
  if (p == 0 && b.IERR >= 0 && shared) {
    // Later files of the same block size and unit factor, then the end region of the first file itself.
    const std::int64_t bs = NWSI02(F), f = MDPR02(F);
    // The search ends at the first nonzero answer, BEYOND_THE_FILE included, so a damaged account
    // is reported and not passed over.
    for (std::int64_t g = F + 1; g <= b.NMDF && p == 0 && b.IERR >= 0; ++g) {
      if (NWSI02(g) != bs || bs == 0 || MDPR02(g) != f) continue;
      F = g;
      u = words_for(F);
      p = take(F, u, true);
    }
    // The 3 stays in IERR as a warning even if the last attempt succeeds. That attempt returns to
    // the first file with its full limit: with IPL2 = 100000, up to 100000 where the shared search
    // stopped at 80000.
    if (p == 0 && b.IERR >= 0) {
      b.IERR = 3;
      if (!warned_small) {
        warned_small = true;
        print("");
        print("");
        print(std::string("   * WARNING from ") + name + (form == Form::Halves ? " *" : " * "));
        print("     Remaining space in MD-file" + fmt_i(IFILE, 5) + " is small.");
        print("");
      }
      F = std::abs(IFILE);
      u = words_for(F);
      const Account a = load_account(F);
      if ((a[STATE] == 1 || a[STATE] == 2) && u > 0) p = take(F, u, false);
    }
  }
  if (p == BEYOND_THE_FILE) {
    b.IERR = -3;
    allocation_report(form, -3, IFILE, F, NW, u);
    return leave();
  }
  if (p == 0) {
    if (b.IERR < 0) {
      code = -1;
    } else {
      // IERR may hold the warning 3 here, so it is set aside while the account is loaded to choose
      // between write protection and lack of space.
      const std::int64_t saved = b.IERR;
      b.IERR = 0;
      const Account a = load_account(F);
      b.IERR = saved;
      code = a[STATE] == 3 || a[IPL2] < 0 ? -319 : -3;
    }
    b.IERR = code;
    allocation_report(form, code, IFILE, F, NW, u);
    return leave();
  }
  const std::int64_t f = std::max<std::int64_t>(MDPR02(F), 1);
  // Word 1025 becomes half-word 2049, or unit 513 when f = 2. The release routine inverts these
  // formulas, so both must change together.
  result = form == Form::Halves ? 2 * p - 1 : form == Form::Units ? (p - 1) / f + 1 : p;
  if (b.IPSWAL > 3) ALDP03(F);
  return leave();
}

// ---- release ---------------------------------------------------------------------------------------

// Puts [a, e) back into file F's account; 1 on an overlap with free space.
std::int64_t place(std::int64_t F, std::int64_t a, std::int64_t e) {
  // Keeps the first slot the topmost free slot below the end region. The answer is 0 after a
  // failed load too, so the caller must also look at IERR.
  Account acc = load_account(F);
  if (d().IERR < 0) return 0;
  const std::int64_t S1 = acc[IPSL1], S2 = acc[IPSL2], L1 = acc[IPL1];
  if (a == S1 || (S1 < a && a < S2)) return 1;
  // The area starts where the first slot ends. If it also reaches the end region, all three merge:
  // slot [1025, 2049), area [2049, 3073) and IPL1 = 3073 give IPL1 = 1025, and ALTK03 is called
  // for another first slot.
  if (a == S2) {
    if (e < L1) {
      acc[IPSL2] = e;
      store_account(F, acc);
    } else if (e == L1) {
      acc[IPL1] = S1;
      store_account(F, acc);
      ALTK03(F);
    } else {
      return 1;
    }
    return 0;
  }
  // Between the first slot and the end region, the area either lowers IPL1 or becomes the first
  // slot, the old one moving to the records to keep the order.
  if (a > S2) {
    if (a >= L1 || e > L1) return 1;
    if (e < L1) {
      if (S1 > 0) {
        ALIN03(F, S1, S2);
        acc = load_account(F);
      }
      acc[IPSL1] = a;
      acc[IPSL2] = e;
    } else {
      acc[IPL1] = a;
    }
    store_account(F, acc);
    return 0;
  }
  // a below the first slot.
  if (e > S1) return 1;
  bool joined = false;
  // The area touches the first slot from below and takes it in. The records are still walked, for
  // overlaps and for a neighbour further down.
  if (e == S1) {
    joined = true;
    e = S2;
  }
  std::int64_t pos = acc[IPRFI], steps = 0, overlap = 0;
  while (pos > 0 && d().IERR >= 0 && steps++ < 1000000 && overlap == 0) {
    Record r = read_record(pos);
    bool changed = false;
    // Releasing [2049, 3073) beside slots [1025, 2049) and [3073, 4097) clears both and leaves
    // [1025, 4097) to be stored after the walk. The count is read on each pass because clear_slot
    // may lower it.
    for (std::int64_t s = 0; s < r.count() && overlap == 0; ++s) {
      const std::int64_t st = r.start(s), t = r.end(s);
      if (st <= 0) continue;
      if (st > a) {
        if (e == st) {
          e = t;
          clear_slot(r, s);
          changed = true;
        } else if (e > st) {
          overlap = 1;
        }
      } else if (a == st || a < t) {
        overlap = 1;
      } else if (t == a) {
        a = st;
        clear_slot(r, s);
        changed = true;
      }
    }
    if (changed) write_record(r);
    pos = r.link();
  }
  if (overlap != 0) return 1;
  if (joined) {
    acc = load_account(F);
    acc[IPSL1] = a;
    acc[IPSL2] = e;
    store_account(F, acc);
  } else {
    ALIN03(F, a, e);
  }
  return 0;
}

// The account describes free space only, so NW must round to the same blocks as when the area was
// handed out; a wrong length is noticed only if it runs into free space or past the end region's
// start.
void release(Form form, std::int64_t IFILE, std::int64_t IP, std::int64_t NW) {
  DHSCOM& b = d();
  if (b.IERR < 0) return;
  b.IERR = 0;
  const std::string name = release_name(form);
  const bool narrow = form == Form::Integers;
  const std::string numbers = " IFILE=" + fmt_i(IFILE, 5) + " IP=" + fmt_i(IP, narrow ? 5 : 15) + " NW=" + fmt_i(NW, narrow ? 5 : 10);
  const int blank_lines = form == Form::Units ? 2 : 3;
  if (b.IPSWAL > 2) {
    print("");
    print("     ENTERING " + name + " :" + numbers);
  }
  const auto fail = [&](std::int64_t code) {
    b.IERR = code;
    error_box(name, code, {.blanks = blank_lines, .gap = form != Form::Units}, numbers);
    if (IFILE >= 1 && IFILE <= b.NMDF && b.NCDA >= 10) {
      b.IERR = 0;
      print("     DUMP OF ALLOCATION ACCOUNT OF FILE" + fmt_i(IFILE, 5) + " IS ATTEMPTED");
      ALDP03(IFILE);
      b.IERR = code;
    }
    ERHK00();
  };
  const auto warning = [&](const std::string& text, std::int64_t flag, bool status_line) {
    for (int i = 0; i < blank_lines; ++i) print("");
    print(" *** WARNING FROM " + name + " ***");
    print("     " + text);
    if (status_line) print("     STATUS FLAG =" + fmt_i(flag, 3) + numbers);
  };
  if (IFILE < 1 || IFILE > b.NMDF) return fail(-2);
  // Mirrors IAMI03: positions on such a file were handed out in half-words and must be read back
  // as such.
  if (form == Form::Integers && MDIP02(IFILE) == 1) return release(Form::Halves, IFILE, IP, NW);
  const std::int64_t bsz = NWSI02(IFILE);
  if (bsz == 0) {
    warning("Attempt to release area on file that was not open.", 0, true);
    return;
  }
  if (b.NCDA < 10) return fail(-2);
  const std::int64_t B = std::abs(bsz), f = std::max<std::int64_t>(MDPR02(IFILE), 1);
  // Holding both products to about a quarter of the range leaves room for the sum of start and
  // rounded length.
  if (IP < 1 || NW < 1 || IP > INT64_MAX / 4 / f || NW > INT64_MAX / 4 / f) return fail(-2);
  std::int64_t a = 0, e = 0;
  switch (form) {
    case Form::Units:
      // The start must follow a whole number of blocks. With f = 2 and B = 1024, IP = 513 gives a
      // = 1025 and passes; IP = 514 gives 1027, not 2049, and fails.
      a = (IP - 1) * f + 1;
      if (a != B * ceil_div((IP - 1) * f, B) + 1) return fail(-2);
      e = a + B * ceil_div(NW * f, B);
      break;
    case Form::Halves:
      a = IP / 2 + 1;
      if (a != B * ceil_div(IP / 2, B) + 1) return fail(-2);
      e = a + B * ceil_div(ceil_div(NW, 2), B);
      break;
    case Form::Integers:
      a = IP;
      if (a != B * ceil_div(IP - 1, B) + 1) return fail(-2);
      e = a + B * ceil_div(NW, B);
      break;
  }
  if (b.IPSWAL > 3) ALDP03(IFILE);
  const Account acc = load_account(IFILE);
  if (b.IERR < 0) return fail(-1);
  // State 0 fails here for half-words and integers, so the warning below is reached by the units
  // form alone.
  if (acc[STATE] < 0 || (form != Form::Units && acc[STATE] < 1)) return fail(-2);
  if (acc[STATE] == 0) {
    b.IERR = 2;
    warning("Attempt to release area on file without allocation.", 2, true);
    return;
  }
  if (place(IFILE, a, e) != 0) {
    b.IERR = 1;
    if (b.IPSWAL >= 0) {
      for (int i = 0; i < blank_lines; ++i) print("");
      print(" *** WARNING FROM " + name + " ***");
      print("     Attempt to release area that was not allocated.");
      print(error_flag(1) + numbers);
    }
  }
  // Catches a read or write that failed inside place, which reports overlaps only.
  if (b.IERR < 0) return fail(-1);
  if (b.IPSWAL > 3) {
    ALDP03(IFILE);
    ERHK00();
  }
  if (b.IPSWAL > 2) print("     LEAVING " + name);
}

}  // namespace

std::int64_t IAMS03(std::int64_t& IFILE, std::int64_t NW) { return allocate(Form::Halves, IFILE, NW); }
std::int64_t IAMD03(std::int64_t& IFILE, std::int64_t NW) { return allocate(Form::Units, IFILE, NW); }
std::int64_t IAMI03(std::int64_t& IFILE, std::int64_t NW) {
  // The type is looked up only for a file number in range; a pending error or a bad number is left
  // to allocate.
  if (d().IERR >= 0) {
    const std::int64_t F = IFILE == INT64_MIN ? INT64_MAX : std::abs(IFILE);
    if (F >= 1 && F <= d().NMDF && MDIP02(F) == 1) return IAMS03(IFILE, NW);
  }
  return allocate(Form::Integers, IFILE, NW);
}

void REMS03(std::int64_t IFILE, std::int64_t IP, std::int64_t NW) { release(Form::Halves, IFILE, IP, NW); }
void REMD03(std::int64_t IFILE, std::int64_t IP, std::int64_t NW) { release(Form::Units, IFILE, IP, NW); }
// Needs no type test, because release itself switches to half-words.
void REMI03(std::int64_t IFILE, std::int64_t IP, std::int64_t NW) { release(Form::Integers, IFILE, IP, NW); }

}  // namespace dhs

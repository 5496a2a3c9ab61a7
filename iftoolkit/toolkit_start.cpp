// iftoolkit/toolkit_start.cpp: the toolkit start-up VIFTOL, the scratch-array table of CD-array numbers
// that the pointer-table code borrows, the MD-file list and the version record.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <limits>
#include <vector>

#include "dhs/dhs.hpp"
#include "iftoolkit/toolkit.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"
#include "runenv/install.hpp"
#include "runenv/message.hpp"
#include "runenv/program.hpp"
#include "runenv/store.hpp"

namespace iftoolkit {

namespace {

using runenv::assign_field;

/// The toolkit's start-up areas. Rule: laid out by VIFTOL's body; the table's entries then change only
/// through UNTGET, UNTREL and UNTFND, the MD-file list only through VIFTOL.
struct StartAreas {
  ScratchArrayTable table;
  MdFileList md_list;
};
// Static storage, shared by the functions below. Until VIFTOL lays the table out, entries hold the
// default status -2, which UNTGET passes over.
StartAreas areas;

// The toolkit's own arrays: 10 first, then 7-9 below 50 CD-arrays, 45-50 from 50 on.
std::vector<std::int32_t> toolkit_arrays(std::int64_t ncda) {
  if (ncda < 50) return {10, 7, 8, 9};
  return {10, 45, 46, 47, 48, 49, 50};
}

// Keeps the stored lengths, 6 characters for the owner and 50 for the name, by cutting or
// blank-padding. UNTFND relies on this when it compares whole owner fields.
void set_entry(ScratchArrayTable::Entry& e, std::int32_t status, const std::string& owner, const std::string& name) {
  e.status = status;
  assign_field(e.owner, owner);
  assign_field(e.name, name);
}

void say(const std::string& text, std::int32_t severity = 0) {
  runenv::MSGPUT(text);
  runenv::MSGUSE(severity);
}

}  // namespace

ScratchArrayTable& scratch_arrays() { return areas.table; }
MdFileList& md_files() { return areas.md_list; }

// The caller's string lengths decide how much arrives, so each string must be sized beforehand.
// VIFTOL passes an IDENT of 7 characters and so gets "VIFTOOL".
void VIFVER(std::string& IDENT, std::string& TITLE, std::string& VERSION, std::string& UPDATE, std::string& NOTES,
            std::string& DATE) {
  assign_field(IDENT, "VIFTOOLD");
  assign_field(TITLE, "Veldo Interface File Toolkit");
  assign_field(VERSION, "8.3-10");
  assign_field(UPDATE, "");
  assign_field(NOTES, "");
  assign_field(DATE, "19-FEB-2021");  // the toolkit's build date "Feb 19 2021" as day, month, year
}

void VIFTOL(std::int32_t IPRINT, std::int32_t IDHSPR, std::int64_t& NCDA, std::span<const std::int64_t> MCDFU,
            std::int32_t NMD, std::span<const std::int64_t> MMDFU, std::int32_t& STATUS) {
  // Reads STATUS through the reference when called, so it must run after STATUS has its final
  // value.
  const auto report = [&] {
    if (STATUS != 0) {
      runenv::MSGPUT("ERROR RETURN FROM VIFTOL, ERROR FLAG = $$$$$$ ");
      runenv::MSGINT(STATUS);
      runenv::MSGUSE(2);
    }
  };
  // A later call leaves here before the table is touched, so entries already taken keep their
  // owners. Only an odd re-start flag lets the body run again: 1 or 3 does, 0 or 2 does not.
  if (VIFCNT() > 0 && (VIFFLG() & 1) == 0) return report();
  // Raised before OPEN00 runs, because the file layer uses the count in naming scratch files.
  raise_start_count();
  std::int32_t in = 5, pr = IPRINT;
  runenv::IOUNIT(1, in, pr);
  std::string install(80, ' '), cpu(80, ' '), os(80, ' ');
  std::int32_t host = 0, lcase = 0;
  runenv::SYSINF(install, cpu, os, host, lcase);
  std::string ident(7, ' '), title(100, ' '), version(10, ' '), update(10, ' '), notes(100, ' '), date(11, ' ');
  VIFVER(ident, title, version, update, notes, date);
  // The hand-shake value is kept here because STATUS is overwritten further down.
  const std::int32_t v = STATUS;
  std::int32_t nstars = 5, mstaru = 2;
  // With host 7, a hand-shake of 7 skips both branches, -7 only opens the message log, and
  // anything else, such as 0, runs PGMINI. The test for host 0 belongs to the second branch, since
  // 0 and -0 are equal.
  if (v != host && v != -host) {
    std::int32_t ok = 0;
    runenv::PGMINI("VIFTOOL", title, version, update, notes, date, "NONE", ok);
    runenv::MESSAG(IPRINT, nstars, mstaru);
  } else if (v == -host && host != 0) {
    runenv::OPNMLG("VIFTOOL", IPRINT);
    runenv::MESSAG(IPRINT, nstars, mstaru);
  }
  if (IDHSPR != -1) {
    runenv::MSGPUT("Viftool    version $$$$$$$$ $$$$$$$$$$$");
    runenv::MSGSTR(runenv::trimmed(version));
    runenv::MSGSTR(date);
    runenv::MSGUSE(0);
    say(" ");
  }
  // MdFileList::unit has 99 places, so this bound keeps the loops over nmd below inside it. The
  // refusal comes before the table is laid out and before OPEN00.
  if (NMD >= 100) {
    runenv::MSGPUT("*****    VIFTOOL ACCESS IS REFUSED      *****");
    runenv::MSGPUT("*****   TOO MANY MD-FILES SPECIFIED     *****");
    runenv::MSGPUT("*****      NMD= $$$$$$$, MAX= $$$$$     *****");
    runenv::MSGINT(NMD);
    runenv::MSGINT(99);
    runenv::MSGUSE(0);
    STATUS = -1;
    return report();
  }
  STATUS = 0;
  dhs::DHSCOM& d = dhs::dhscom();
  if (IDHSPR == -1) {
    d.IPSWCD = d.IPSWMD = d.IPSWAL = d.IPSWSA = -1;
    d.IW = IPRINT;
  } else {
    d.IW = IDHSPR;
  }
  // Must precede the table layout, which frees entries by NCDA. The caller sees the 30 too, as
  // NCDA is a reference.
  if (NCDA == 10) NCDA = 30;
  // The layout goes in layers, each overriding the one before: not available, free, then internal.
  // With NCDA 30, entries 1-30 become free, 7-10 then turn internal, and 31-99 stay at -2, which
  // leaves 26 to borrow.
  for (auto& e : areas.table.entries) set_entry(e, -2, "", "NOT OPENED");
  const std::int64_t free_to = std::min<std::int64_t>(NCDA, ScratchArrayTable::kEntries);
  for (std::int64_t n = 1; n <= free_to; ++n) set_entry(areas.table.entries[static_cast<std::size_t>(n - 1)], 0, "<NONE>", "FREE");
  // The toolkit's own arrays are laid over this range next, so TREMAL keeps 11-44. With NCDA 60,
  // entries 1-9 and 51-60 stay free.
  if (NCDA >= 50)
    for (int n = 10; n <= 50; ++n) set_entry(areas.table.entries[static_cast<std::size_t>(n - 1)], 2, "TREMAL", "INTERNAL TREMAL ARRAY");
  for (std::int32_t n : toolkit_arrays(NCDA))
    set_entry(areas.table.entries[static_cast<std::size_t>(n - 1)], 2, "VIFTOL", "INTERNAL VIFTOOL ARRAY");
  const std::int32_t nmd = std::max(NMD, 0);
  areas.md_list.count = nmd;
  std::vector<std::int64_t> units(static_cast<std::size_t>(nmd), 0), mnws(static_cast<std::size_t>(nmd), 1);
  for (std::int32_t i = 0; i < nmd; ++i) {
    // A unit list shorter than NMD is read as if filled up with 0.
    const std::int64_t u = static_cast<std::size_t>(i) < MMDFU.size() ? MMDFU[static_cast<std::size_t>(i)] : 0;
    // OPEN00 gets 0 for a negative unit, while the list gets its magnitude after the call: -21 is
    // passed as 0 and ends as 21.
    units[static_cast<std::size_t>(i)] = u < 0 ? 0 : u;
    areas.md_list.unit[static_cast<std::size_t>(i)] = units[static_cast<std::size_t>(i)];
  }
  std::int64_t nsf = 0, nwr = 0;
  const std::int64_t mcdfu[2] = {MCDFU.size() > 0 ? MCDFU[0] : 0, MCDFU.size() > 1 ? MCDFU[1] : 0};
  dhs::OPEN00(NCDA, nmd, nsf, nwr, {}, mnws, mcdfu, units, {});
  // IW may have held IDHSPR up to here; from now on it is IPRINT in either case.
  d.IW = IPRINT;
  for (std::int32_t i = 0; i < nmd; ++i) {
    const std::int64_t u = static_cast<std::size_t>(i) < MMDFU.size() ? MMDFU[static_cast<std::size_t>(i)] : 0;
    areas.md_list.unit[static_cast<std::size_t>(i)] = u < 0 ? -u : u;
  }
  // OPEN00 reports through the shared IERR word, and only a negative value counts as failure here.
  if (d.IERR < 0) {
    runenv::MSGPUT("*****    VIFTOOL ACCESS IS REFUSED      *****");
    runenv::MSGPUT("*****    CANNOT INITIATE I/O SYSTEM     *****");
    runenv::MSGPUT("*****        (  TREMAL/DHS  )           *****");
    runenv::MSGUSE(0);
    STATUS = static_cast<std::int32_t>(d.IERR);
  }
  report();
}

// First fit from entry 1 upward. When nothing is free, NUMBER keeps the caller's value, so STATUS
// must be tested first.
void UNTGET(const std::string& OWNER, const std::string& NAME, std::int32_t& NUMBER, std::int32_t& STATUS) {
  for (int n = 1; n <= ScratchArrayTable::kEntries; ++n) {
    ScratchArrayTable::Entry& e = areas.table.entries[static_cast<std::size_t>(n - 1)];
    if (e.status != 0) continue;
    set_entry(e, 1, OWNER, NAME);
    NUMBER = n;
    STATUS = 0;
    return;
  }
  STATUS = -1;
}

void UNTREL(std::int32_t NUMBER, std::int32_t& STATUS) {
  // Tested before the range check, which would refuse -1. Internal entries are left alone.
  if (NUMBER == -1) {
    for (auto& e : areas.table.entries)
      if (e.status == 1) set_entry(e, 0, "<NONE>", "FREE");
    STATUS = 0;
    return;
  }
  if (NUMBER < 1 || NUMBER > ScratchArrayTable::kEntries) {
    STATUS = -1;
    return;
  }
  ScratchArrayTable::Entry& e = areas.table.entries[static_cast<std::size_t>(NUMBER - 1)];
  if (e.status == 2) {
    STATUS = -2;
    return;
  }
  // The old status must be read before the reset on the next line overwrites it.
  STATUS = e.status == 1 ? 0 : 1;
  set_entry(e, 0, "<NONE>", "FREE");
}

void UNTFND(const std::string& OWNER, std::string& NAME, std::int32_t& NUMBER, std::int32_t& STATUS) {
  const std::string owner = runenv::fit(OWNER, 6);
  const std::string_view prefix = runenv::trimmed(NAME);
  const auto matches = [&](int n) {
    // An empty prefix compares equal to any name, which is how a blank NAME matches every taken
    // entry of the owner.
    const ScratchArrayTable::Entry& e = areas.table.entries[static_cast<std::size_t>(n - 1)];
    return e.status == 1 && e.owner == owner && e.name.compare(0, prefix.size(), prefix) == 0;
  };
  // From the given number (or after the last hit) to 99, then from 1 back up to the start.
  std::vector<int> order;
  // The search includes NUMBER itself, so passing back a hit of 5 finds 5 again; passing 0 goes on
  // from 6. Testing NUMBER a second time at the end changes nothing.
  if (NUMBER >= 1 && NUMBER <= 99) {
    for (int n = NUMBER; n <= 99; ++n) order.push_back(n);
    for (int n = 1; n <= NUMBER; ++n) order.push_back(n);
  } else if (areas.table.last_hit >= 99) {
    for (int n = 1; n <= 99; ++n) order.push_back(n);
  } else {
    for (int n = areas.table.last_hit + 1; n <= 99; ++n) order.push_back(n);
    // The last hit is tried last, so a sole match is found again with status 0. A caller looping
    // over matches has to notice the repeat itself.
    for (int n = 1; n <= areas.table.last_hit; ++n) order.push_back(n);
  }
  for (int n : order) {
    if (!matches(n)) continue;
    NUMBER = n;
    assign_field(NAME, areas.table.entries[static_cast<std::size_t>(n - 1)].name);
    // One position serves all owners, so a search for another owner in between moves the place
    // where the next one resumes.
    areas.table.last_hit = n;
    STATUS = 0;
    return;
  }
  STATUS = 1;
}

void VIFNUM(std::int32_t UNIT) {
  const auto line = [&](const std::string& s) { platform::recio::write_line(UNIT, s); };
  using platform::edit::fmt_i;
  using platform::edit::fmt_e;
  const auto reals = [&](const char* title, int digits, double eps, double huge, double tiny, int maxe, int mine,
                         int precision, int range, int kind) {
    line(title);
    line("DIGITS(x)       : " + fmt_i(digits, 12));
    line("EPSILON(x)      : " + fmt_e(eps, 16, 8, 1));
    line("HUGE(x)         : " + fmt_e(huge, 16, 8, 1));
    line("TINY(x)         : " + fmt_e(tiny, 16, 8, 1));
    line("MAXEXPONENT(x)  : " + fmt_i(maxe, 12));
    line("MINEXPONENT(x)  : " + fmt_i(mine, 12));
    line("PRECISION(x)    : " + fmt_i(precision, 12));
    line("RADIX(x)        : " + fmt_i(2, 12));
    line("RANGE(x)        : " + fmt_i(range, 12));
    line("KIND(x)         : " + fmt_i(kind, 12));
  };
  reals("===== Single Precision ===== ", FLT_MANT_DIG, FLT_EPSILON, FLT_MAX, FLT_MIN, FLT_MAX_EXP, FLT_MIN_EXP, 6, 37, 4);
  // 2^24: the next whole number, 16777217, has no exact 4-byte real. The 8-byte figure below is
  // 2^53 for the same reason.
  line("Accurate int(real): " + fmt_i(16777216, 20));
  reals("===== Double Precision ===== ", DBL_MANT_DIG, DBL_EPSILON, DBL_MAX, DBL_MIN, DBL_MAX_EXP, DBL_MIN_EXP, 15, 307, 8);
  line("Accurate nint(real): " + fmt_i(9007199254740992LL, 20));
  const auto ints = [&](const char* title, int digits, std::int64_t huge, int range, int kind) {
    line(title);
    line("DIGITS(x)       : " + fmt_i(digits, 12));
    line("HUGE(x)         : " + fmt_i(huge, 20));
    line("RADIX(x)        : " + fmt_i(2, 12));
    line("RANGE(x)        : " + fmt_i(range, 12));
    line("KIND(x)         : " + fmt_i(kind, 12));
  };
  // DIGITS leaves out the sign bit, hence 31 and 63.
  ints("===== 4-byte Integer ===== ", 31, INT32_MAX, 9, 4);
  ints("===== 8-byte Integer ===== ", 63, INT64_MAX, 18, 8);
  std::int64_t v = 9;
  // Stops at 18 because 9*10**18 still fits in 8 bytes (the largest is about 9.22*10**18), while
  // one more factor of ten would overflow.
  for (int n = 1; n <= 18; ++n) {
    v = n == 1 ? 90 : v * 10;
    line("VALUE 9*10**" + fmt_i(n, 2) + " :" + fmt_i(v, 21));
  }
}

}  // namespace iftoolkit

// ds/common_block.cpp: the work array DSCOMN, its start-up DSINIT and the address arithmetic (DSIADF's
// entries).
//
// Control area (M = MCDIR, P = MXPAG, E = 31M + 4P + 54):
//   1..48 control table   49..P+48 ALPAG   P+49..2P+48 FXPAG   2P+49..3P+48 CDPAG   3P+49..4P+48 TMPAG
//   4P+49..4P+53 reserved one-entry table   4P+54..30M+4P+53 the directory list   E+1..E+99 unit table
// Example: M 1, P 2048 (8388608 words): E 8277, the control area takes pages 0 to 2.
#include <new>

#include "ds/ds.hpp"
#include "ds/key_mirror.hpp"
#include "platform/os.hpp"

namespace ds {

// The new memory is obtained before the old is released, so a failed request throws with the old
// block still in place. Old contents are not carried over. At least WCBCT words are allocated even
// when n is smaller, while count stays n.
void DSCOMN::sized(std::size_t n) {
  const std::size_t want = std::max(n, static_cast<std::size_t>(WCBCT)) * sizeof(std::int32_t);
  void* p = platform::os::alloc_memory(want);
  if (p == nullptr) throw std::bad_alloc();
  if (bytes > 0) platform::os::free_memory(first, bytes);
  first = static_cast<std::int32_t*>(p);
  bytes = want;
  count = n;
}

std::span<std::int32_t> block() { return std::span<std::int32_t>(the_dscomn.first, the_dscomn.count); }

void DSINIT(std::int32_t MCDIR_, std::int32_t NBYIN, std::int32_t NBYRE, std::int32_t NBYDP, std::int32_t ICHCK_,
            std::int32_t IEUNI_, std::int32_t IDUNI_, std::int32_t SIZIA_) {
  const auto fatal = [](std::int32_t code, std::initializer_list<std::int32_t> values) {
    const std::vector<std::int32_t> v(values);
    DSIERR(code, "DSINIT", static_cast<std::int32_t>(v.size()), v, " ");
  };
  key_mirrors().reset();
  // The block exists before any report, so that a fatal report finds its control words.
  const std::int64_t size = SIZIA_ > 0 ? SIZIA_ : JSIZIA;
  try {
    the_dscomn.sized(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    // A block of just WCBCT words replaces the one that could not be had, so DSIERR still finds
    // its control words.
    the_dscomn.sized(static_cast<std::size_t>(WCBCT));
    fatal(-25, {MCDIR_, 0, SIZIA_});
    return;
  }
  if (NBYIN != JNBYIN) return fatal(-21, {NBYIN, JNBYIN});
  if (NBYRE != JNBYRE) return fatal(-22, {NBYRE, JNBYRE});
  if (NBYDP != JNBYDP) return fatal(-23, {NBYDP, JNBYDP});
  if (MCDIR_ < 1) return fatal(-24, {MCDIR_});
  const std::int32_t P = static_cast<std::int32_t>(size / JLNPAG);
  CT(SIZIA) = static_cast<std::int32_t>(size);
  CT(MXPAG) = P;
  if (SIZIA_ > 0) IA(SIZIA_) = 0;
  const std::int32_t M = MCDIR_;
  // Computed in 64 bits because 31 * M can exceed 32 bits; the size test below must pass before E
  // is narrowed.
  const std::int64_t E64 = 31LL * M + 4LL * P + 54;
  if (E64 + 100 > size) return fatal(-25, {M, static_cast<std::int32_t>(std::min<std::int64_t>(E64 + 100, JMXINT)), CT(SIZIA)});
  const std::int32_t E = static_cast<std::int32_t>(E64);
  CT(ACPAG) = 0;
  CT(FLPAG) = 0;
  CT(OFALP) = 49;
  CT(OFFXP) = P + 49;
  CT(OFCDP) = 2 * P + 49;
  CT(OFTMP) = 3 * P + 49;
  CT(TIMEC) = 1;
  CT(ICHCK) = ICHCK_ < 1 ? 1 : ICHCK_ > 5 ? 5 : ICHCK_;
  CT(IEUNI) = IEUNI_;
  CT(IDUNI) = IDUNI_;
  CT(FAMOD) = 0;
  for (int w = 16; w <= 26; ++w) IA(w) = 0;
  IA(20) = 1;
  // Each offset is the word before its one-entry table: with P 2048 they are 8240 to 8244, for
  // entries at 8241 to 8245.
  for (int w = 22; w <= 26; ++w) IA(w) = 4 * P + 48 + (w - 22);
  CT(MCDIR) = M;
  CT(NODIR) = 0;
  CT(CCDIR) = 0;
  for (ControlWord w : {OFDCT, OFTAB, OFFLD, OFRCA, OFDBA, OFCMA}) CT(w) = JNONE;
  // The directory offsets also point one word before their first entry, so entry a of a one-word
  // list is at offset + a. OFTXD alone spans 20 * M words, matching the stride of 20 in DSIA04.
  const std::int32_t base = 4 * P + 53;
  CT(OFUND) = base;
  CT(OFIDD) = M + base;
  CT(OFDOS) = 2 * M + base;
  CT(OFXXU) = 3 * M + base;
  CT(OFPMD) = 4 * M + base;
  CT(OFNED) = 5 * M + base;
  CT(OFTXD) = 6 * M + base;
  CT(OFCMD) = 26 * M + base;
  CT(OFDBD) = 27 * M + base;
  CT(OFSZD) = 28 * M + base;
  CT(OFMSD) = 29 * M + base;
  CT(OFLST) = 30 * M + base;
  CT(OFUNT) = 31 * M + 4 * P + 54;
  for (std::int64_t i = 49; i <= E + 99; ++i) IA(i) = 0;
  // Rounds E + 99 words up to whole pages: E 8277 with pages of 4096 words gives 8375 / 4096 + 1 =
  // 3.
  const std::int32_t pages = (E + 98) / JLNPAG + 1;
  CT(NOPAG) = 0;
  CT(RBPAG) = 0;
  std::int32_t start = 0, ierr = 0;
  // The control area is already written at the front of the block, so its pages must start at page
  // 1 of this call's count; any other start is fatal.
  DSIPAL(1, pages, -(M + 1), 1, -1, start, ierr);
  if (ierr != 0 || start != 1) return fatal(-2, {});
}

std::int32_t DSIA01() { return JNONE; }
std::int32_t DSIA02(std::int32_t x) { return x / 8; }
// Packs a and b into one number; DSIA02 recovers a while b is 0 to 7: 8 * 5 + 3 = 43, and 43 / 8 =
// 5.
std::int32_t DSIA03(std::int32_t a, std::int32_t b) { return 8 * a + b; }
std::int32_t DSIA04(std::int32_t a) { return CT(OFTXD) + 20 * a - 19; }
std::int32_t DSIA05(std::int32_t a, std::int32_t b) { return IA(a) + b; }
std::int32_t DSIA06(std::int32_t a, std::int32_t x) { return IA(a) + IA(CT(OFCMA) + x / 32768) / 4096; }
std::int32_t DSIA07(std::int32_t a, std::int32_t b) { return IA(a) + b; }
std::int32_t DSIA08(std::int32_t a) { return CT(OFDCT) + a; }
// In DSIA09 to DSIA11 b counts groups from 0 and a counts words from 1, with 29, 31 and 10 words
// to a group.
std::int32_t DSIA09(std::int32_t a, std::int32_t b) { return CT(OFTAB) + a + 29 * b; }
std::int32_t DSIA10(std::int32_t a, std::int32_t b) { return CT(OFFLD) + a + 31 * b; }
std::int32_t DSIA11(std::int32_t a, std::int32_t b) { return CT(OFRCA) + a + 10 * b; }
// Splits x / 8 into a table entry and a remainder: x 100003 gives w 12500, entry 3 and remainder
// 212. DSIA06 picks the same entry with x / 32768.
std::int32_t DSIA12(std::int32_t x) {
  const std::int32_t w = x / 8;
  return IA(CT(OFCMA) + w / 4096) + (w - 4096 * (w / 4096));
}
std::int32_t DSIA13(std::int32_t a, std::int32_t b) { return IA(CT(OFFLD) + 31 * b + 1) + a; }
std::int32_t DSIA14(std::int32_t a, std::int32_t b) { return DSIA13(a, b); }
// Two values of a share one step: 1 and 2 give 1, 3 gives 2.
std::int32_t DSIA15(std::int32_t a, std::int32_t b) { return IA(CT(OFFLD) + 31 * b + 1) + (4 * a - 4) / 8 + 1; }
// Rounds a / 4 up for a of 1 or more: 4 gives 1, 5 gives 2; 0 also gives 1.
std::int32_t DSIA16(std::int32_t a) { return (a - 1) / 4 + 1; }
std::int32_t DSIA17(std::int32_t b) { return (IA(CT(OFFLD) + 31 * b + 6) - 1) / 4 + 1; }

}  // namespace ds

// dhs/start.cpp: OPEN00, the start of the data handling system: checks the counts and units, opens the
// MD-files, save files, master file and CD-file, lays out the buffer pool, opens the allocation accounts
// and writes the key tables of the new MD-files. Also MDCI02, which presets an area of an MD-file.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "dhs/dhs.hpp"
#include "dhs/pool.hpp"
#include "dhs/report.hpp"
#include "platform/edit.hpp"

namespace dhs {

namespace {

using platform::edit::fmt_i;

DHSCOM& d() { return dhscom(); }

// Values in fields of 6 characters, 20 a line, the first line indented by 5 blanks.
void value_lines(const std::string& title, std::span<const std::int64_t> values, std::int64_t n) {
  print("");
  print("     " + title);
  std::string line = "     ";
  for (std::int64_t i = 0; i < n; ++i) {
    line += fmt_i(i < static_cast<std::int64_t>(values.size()) ? values[static_cast<std::size_t>(i)] : 0, 6);
    if ((i + 1) % 20 == 0) {
      print(line);
      line.clear();
    }
  }
  if (!line.empty() && line != "     ") print(line);
}

}  // namespace

void OPEN00(std::int64_t NCDA, std::int64_t NMDF, std::int64_t& NSF, std::int64_t& NWR, std::span<const std::int64_t> MNWSR,
            std::span<const std::int64_t> MNWS, std::span<const std::int64_t> MCDFU, std::span<const std::int64_t> MMDFU,
            std::span<const std::int64_t> MSFU) {
  DHSCOM& b = d();
  BufferArea& A = b.AREA;
  b.IERR = 0;
  bool restart = false;
  std::string ident(30, ' ');
  LBID00(ident);
  if (NSF < 0) {
    NSF = -NSF;
    restart = true;
  }
  const auto argument_block = [&] {
    print("");
    print("     ENTERING OPEN00 : NCDA=" + fmt_i(NCDA, 4) + " NMDF=" + fmt_i(NMDF, 4) + " NSF=" + fmt_i(NSF, 4) +
          " NWR=" + fmt_i(NWR, 5));
    if (NSF > 0) value_lines(" MNWSR=", MNWSR, NSF);
    if (NMDF > 0) value_lines(" MNWS=", MNWS, NMDF);
    if (NCDA > 0) {
      print("");
      print("      MCDFU=");
      print("     " + fmt_i(MCDFU.size() > 0 ? MCDFU[0] : 0, 6) + fmt_i(MCDFU.size() > 1 ? MCDFU[1] : 0, 6));
    }
    if (NMDF > 0) value_lines(" MMDFU=", MMDFU, NMDF);
    if (NSF > 0) value_lines(" MSFU=", MSFU, NSF);
  };
  const auto fail = [&](std::int64_t code) {
    b.IERR = code;
    error_box("OPEN00", code, {.gap = true});
    argument_block();
    if (b.IPSWAL > 2) {
      print("");
      print("     LEAVING OPEN00");
    }
    ERHK00();
  };
  if (b.IPSWAL >= 0) {
    print("1    CONTROL INFORMATION FROM TREMAL DATA HANDLING SYSTEM.");
    print("     " + std::string(53, '*'));
    print("");
    print("     Subroutine library version : " + ident);
  }
  if (b.IPSWAL > 2) argument_block();
  b.NCDA = NCDA;
  b.NMDF = NMDF;
  b.NSF = NSF;
  A.NEXT = 0;
  A.NMDF = A.NSF = A.NCDF = 0;
  pool::forget_cd_files();
  if (NWR > 1) A.NWR = NWR;
  else NWR = A.NWR;
  b.ISTTR = 0;
  if (b.IPSWAL >= 0) print("     ");
  // The arrays must hold their counts: a shorter one would be read past its end.
  const auto holds = [](std::span<const std::int64_t> s, std::int64_t n) { return static_cast<std::int64_t>(s.size()) >= n; };
  if (NCDA < 0 || NCDA > 200) return fail(-2);
  if (NMDF < 0 || NMDF > 25 || !holds(MNWS, NMDF) || !holds(MMDFU, NMDF)) return fail(-3);
  if (NSF < 0 || NSF > 25 || !holds(MNWSR, NSF) || !holds(MSFU, NSF)) return fail(-4);
  const bool any_block = std::any_of(MNWS.begin(), MNWS.begin() + NMDF, [](std::int64_t v) { return v > 0; });
  if ((NCDA > 0 || any_block) && (A.NWR <= 0 || A.NWR >= A.LENGT)) return fail(-5);
  for (std::int64_t j = 0; j < NSF; ++j)
    if (MNWSR[static_cast<std::size_t>(j)] <= 0 || 2 * MNWSR[static_cast<std::size_t>(j)] + 111 > b.NIWORK) return fail(-6);
  if (NCDA > 0 && (!holds(MCDFU, 2) || MCDFU[0] < 0 || MCDFU[1] < 0)) return fail(-8);
  const bool accounts = std::any_of(MMDFU.begin(), MMDFU.begin() + NMDF, [](std::int64_t v) { return v > 0; });
  if (accounts && NCDA < 10) return fail(-2);

  std::vector<std::int64_t> maxlen(static_cast<std::size_t>(std::max<std::int64_t>(NMDF, 1)), 0);
  const auto step_failed = [&] {
    if (b.IERR >= 0) return false;
    fail(-1);
    return true;
  };
  if (NMDF > 0) {
    MDOP00(NMDF, A.NWR, MNWS, MMDFU, maxlen);
    if (step_failed()) return;
  }
  if (b.IPSWAL >= 0) print("     ");
  NWR = A.NWR;
  if (NSF > 0) {
    SAOP00(NSF, MNWSR, MSFU);
    if (step_failed()) return;
    if (b.IPSWAL >= 0) print("     ");
  }
  if (NCDA > 0) {
    std::int64_t n = restart ? -NCDA : NCDA;
    CDOP00(n, A.NWR, MCDFU);
    if (step_failed()) return;
  }
  if (A.NEXT == 0) A.NEXT = 1;
  BUOP01();
  if (step_failed()) return;
  if (NCDA > 0) {
    if (MCDFU[0] > 0 && MCDFU[1] > 0) {
      if (restart) ALRE03(A.NWR, MMDFU, maxlen);
      else ALOP03(A.NWR, MMDFU, maxlen);
      if (step_failed()) return;
      if (b.IPSWAL >= 0) print("     ");
    }
    if (!restart) {
      CPWR00();
      if (step_failed()) return;
    }
    if (b.IPSWAL >= 0) print("     ");
  }
  if (b.IPSWAL > 2) {
    print("");
    print("     LEAVING OPEN00");
  }
}

// ---- presetting an area ------------------------------------------------------------------------------

void MDCI02(std::int64_t IFILE, std::int64_t& IP, std::int64_t NW, std::int64_t I) {
  DHSCOM& b = d();
  if (b.IERR < 0) return;
  const auto entering = [&] {
    return "     ENTERING MDCI02 : IFILE=" + fmt_i(IFILE, 6) + " IP=" + fmt_i(IP, 6) + " NW=" + fmt_i(NW, 6) + " I =" + fmt_i(I, 10);
  };
  if (b.IPSWMD >= 3) {
    print("");
    print(entering());
  }
  const auto leave = [&] {
    if (b.IPSWMD > 2) {
      print("");
      print("     LEAVING MDCI02 : IP=" + fmt_i(IP, 6));
    }
  };
  const auto fail = [&] {
    const std::string line = entering();
    b.IERR = -1;
    error_box("MDCI02", -1, {.gap = true});
    print(line);
    ERHK00();
    leave();
  };
  const std::int64_t f = IFILE >= 1 && IFILE <= b.NMDF ? NWSI02(IFILE) : 0;
  if (f == 0 || b.IERR < 0) return fail();  // not open: no block size to divide by
  if (NW <= 0) return leave();
  const std::int64_t B = std::abs(f);
  const std::int64_t m = B > 1024 ? 0 : f * (1024 / f);
  const std::int64_t F = b.NWORK >= B ? f * (b.NWORK / f) : 0;
  // Chunks of C words of the value, written one after another at IP.
  const auto fill_in_chunks = [&](std::int64_t c) {
    std::vector<std::int64_t> chunk(static_cast<std::size_t>(c), I);
    for (std::int64_t k = 0; k < NW / c && b.IERR >= 0; ++k) MAWI02(IFILE, IP, c, chunk);
    if (NW % c != 0 && b.IERR >= 0) MAWI02(IFILE, IP, NW % c, chunk);
  };
  const bool large = NW > 10 * b.NWORK || (m == 0 && f < 0);
  if (!large) {
    fill_in_chunks(m != 0 ? std::abs(m) : 1024);
  } else {
    // The large fill uses a work area of NWORK words, saving its words in a scratch area of the file
    // and reading them back after.
    std::vector<std::int64_t> work(static_cast<std::size_t>(std::max<std::int64_t>(b.NWORK, 0)), 0);
    std::int64_t file = -IFILE;
    const std::int64_t saved_switch = b.IPSWAL;
    b.IPSWAL = -1;
    const std::int64_t scratch = F > 0 ? IAMI03(file, b.NWORK) : 0;
    b.IPSWAL = saved_switch;
    if (scratch > 0 && b.IERR >= 0) {
      b.IERR = std::min<std::int64_t>(b.IERR, 0);
      std::int64_t at = scratch;
      MAWI02(file, at, b.NWORK, work);
      const std::vector<std::int64_t> saved = work;
      const std::int64_t G = NW / F == 0 ? B + f * ((NW % F) / f) : F;
      std::fill(work.begin(), work.begin() + std::min<std::int64_t>(G, b.NWORK), I);
      for (std::int64_t k = 0; k < NW / F && b.IERR >= 0; ++k) MAWI02(IFILE, IP, F, work);
      if (NW % F != 0 && b.IERR >= 0) MAWI02(IFILE, IP, NW % F, work);
      const std::int64_t fill_status = b.IERR;
      at = scratch;
      MARI02(file, at, b.NWORK, work);
      if (b.IERR < 0) work = saved;  // the work area is given back unchanged in any case
      REMI03(file, scratch, b.NWORK);
      if (fill_status < 0 && b.IERR >= 0) b.IERR = fill_status;
    } else if (b.IERR < -2 || (scratch == 0 && b.IERR >= 0)) {
      // No scratch area: one block at a time, so that a block above 1024 units still ends.
      b.IERR = 0;
      fill_in_chunks(B);
    } else {
      return fail();
    }
  }
  if (b.IERR < 0) return fail();
  leave();
}

}  // namespace dhs

// ifrecords/put_records.cpp: putting one whole record on the current output file (PRES73 from 4-byte
// reals, PRES73_R likewise, PRES73_D from 8-byte reals). On a direct-access results file the record's
// place comes from its group's pointer table (created temporary or widened as needed), its space from the
// MD-file's account (or the record-space chunks), and records of group type 5 are chained behind the one
// already under the same identification. One core serves the three variants.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dhs/dhs.hpp"
#include "ifrecords/ifrecords.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"

namespace ifrecords {

namespace {

namespace ed = platform::edit;

constexpr I8 conversion_buffer = 1028;  // words converted per transfer

void print(std::string_view text) { platform::recio::write_line(static_cast<std::int32_t>(dhs::dhscom().IW), text); }

std::string eight(std::string_view name) {
  std::string s(name.substr(0, std::min<std::size_t>(name.size(), 8)));
  s.resize(8, ' ');
  return s;
}

bool dhs_failed() { return dhs::dhscom().IERR < 0; }

// Integer value of a record word: rounded to the nearest, halves away from zero (saturating).
template <class Real>
I8 word_int(Real v) {
  const double d = static_cast<double>(v);
  if (!(std::fabs(d) < 9.0e18)) return d < 0 ? INT64_MIN / 2 : INT64_MAX / 2;
  return static_cast<I8>(std::llround(d));
}

// The status of a failed data-handling step: the file is read only (-219 write, -319 allocation) gives
// -7319 with the error word reset; otherwise FALLBACK.
I4 dhs_status(I4 fallback) {
  dhs::DHSCOM& d = dhs::dhscom();
  if (d.IERR == -219 || d.IERR == -319) {
    d.IERR = 0;
    return -7319;
  }
  return fallback;
}

const char* status_line(I4 status) {
  switch (status) {
    case -7314: return "     Error writing to pointer table.";
    case -7315: return "     Error writing to addressable results file.";
    case -7318: return "     Error in allocation of result file record.";
    case -7319: return "     Writing is not allowed on this file.";
    case -7324: return "     Error reading from pointer table.";
    default: return nullptr;
  }
}

template <class Real>
struct Put {
  std::string_view NAME;
  I4 NWR;
  std::span<const Real> RDATA;
  I4& MAXW;
  I4& IERR;
  int field;  // width of the numbers of the "already established" line

  I8 IND = 0;
  I4 NREF = 0, GT = 0;
  std::array<I8, 3> ref{};

  RDIR73& d = rdir73();
  RFIL73& f = rfil73();

  Real word(I8 k) const {  // word K (1-based) of the record, 0 beyond the caller's array
    return k >= 1 && k <= static_cast<I8>(RDATA.size()) ? RDATA[static_cast<std::size_t>(k - 1)] : Real(0);
  }
  std::string refs() const {
    std::string s;
    for (int k = 0; k < std::max<I4>(NREF, 0) && k < 3; ++k) s += ed::fmt_i(ref[static_cast<std::size_t>(k)], 8);
    return s;
  }
  // The error-return lines after a negative status.
  void fail(I4 status) {
    IERR = status;
    if (const char* line = status_line(status)) print(line);
    print(" *** ERROR RETURN FROM PRES73, ERROR FLAG =" + ed::fmt_i(status, 6) + ed::fmt_i(dhs::dhscom().IERR, 6));
    if (f.print_switch >= 0) print("     Pointer table error. IDGR:" + eight(NAME) + ed::fmt_i(NREF, 8) + refs());
  }
  void corrupted() {
    print("     Pointer table is empty or corrupted, IDGR:" + eight(NAME));
    const char* names[] = {"IATAB", "IPTAB", "NWTAB", "NWALL", "IDSEQ", "IFTAB", "NRTAB", "IPSEQ"};
    for (int k = 0; k < 8; ++k) print(ed::fmt_a(names[k], 14) + ed::fmt_i(d.at(IND, k), 10));
    fail(-7337);
  }
  // Widens the table to SIZES; false after a failure (reported).
  bool widen(const std::array<I4, 3>& sizes) {
    I4 s = 0;
    PTAB73(NAME, sizes, NREF, s);
    if (s < 0 || dhs_failed()) {
      fail(s < 0 ? s : -7313);
      return false;
    }
    IERR = 7305;
    if (f.print_switch > 0) print("     Pointer table extended. IDGR: " + eight(NAME) + ed::fmt_i(NREF, 4));
    return true;
  }
  bool header() {
    I4 s = 0;
    PHED73(NAME, IND, NREF, s);
    if (s < 0) {
      fail(s);
      return false;
    }
    return true;
  }
  // The table entry at P: in the CD-array when IATAB is positive, else on the MD-file.
  bool entry_io(I8 P, I8& value, bool write) {
    std::array<std::int64_t, 1> w{value};
    I8 p = P;
    if (d.at(IND, IATAB) > 0) {
      if (write) dhs::NCDW01(d.at(IND, IATAB), p, 1, w);
      else dhs::NCDR01(d.at(IND, IATAB), p, 1, w);
    } else if (d.at(IND, IFTAB) > 0) {
      if (write) dhs::MAWI02(d.at(IND, IFTAB), p, 1, w);
      else dhs::MARI02(d.at(IND, IFTAB), p, 1, w);
    }
    value = w[0];
    return !dhs_failed();
  }
  // The link word in front of the record at POS (precision 2: one 8-byte word; else L 4-byte units).
  bool link_io(int precision, I8 L, I8 pos, I8& value, bool write) {
    const I8 file = d.at(IND, IFTAB);
    if (precision == 2) {
      std::array<std::int64_t, 1> w{value};
      I8 p = pos - 1;
      if (write) dhs::MAWT02(file, p, 1, w);
      else dhs::MARD02(file, p, 1, w);
      value = w[0];
    } else {
      std::array<std::int32_t, 2> w{};
      if (L == 2) std::memcpy(w.data(), &value, 8);
      else w[0] = static_cast<std::int32_t>(value);
      I8 p = pos - L;
      const auto n = static_cast<std::size_t>(L);
      if (write) dhs::MAWS02(file, p, L, std::span<const std::int32_t>(w.data(), n));
      else dhs::MARS02(file, p, L, std::span<std::int32_t>(w.data(), n));
      if (L == 2) std::memcpy(&value, w.data(), 8);
      else value = w[0];
    }
    return !dhs_failed();
  }
  // Space for NA words (and a link word in front when LINKED); returns the record's position, 0 on failure.
  I8 allocate(int precision, I8 NA, I8 L, bool linked) {
    I8 file = d.at(IND, IFTAB);
    if (precision == 2) {
      const I8 at = dhs::IAMD03(file, NA + (linked ? 1 : 0));
      return dhs_failed() ? 0 : at + (linked ? 1 : 0);
    }
    if (!linked && NREF == 2) {
      I8 at = 0;
      I4 s = 0;
      CHNK73(NAME, static_cast<I4>(ref[0]), NREF, file, at, NA, s);
      if (s < 0) {
        IERR = s;
        return -1;
      }
      return dhs_failed() ? 0 : at;
    }
    const I8 at = dhs::IAMS03(file, NA + (linked ? L : 0));
    return dhs_failed() ? 0 : at + (linked ? L : 0);
  }

  void direct() {
    I4 s = 0;
    FGRO73(NAME, IND, NREF, GT, s);
    IERR = 0;
    if (s == 7331) NREF = 1;
    if (s == 7309 || s == 7331) {
      I4 code = -1;
      if (GT == 0 || GT == 1) code = NREF;
      else if (GT == 2 || GT == 3 || GT == 5) code = GT * 10;
      else if (GT == 4) code = NREF + 40;
      if (code >= 0) {
        const std::array<I4, 3> temporary{-1, 0, 0};
        I4 t = 0;
        PTAB73(NAME, temporary, code, t);
        if (t < 0) return fail(t);
      }
      FGRO73(NAME, IND, NREF, GT, s);
      if (dhs_failed()) return fail(-7313);
      if (IND <= 0) return fail(-7312);  // no table could be made for this group
    }
    const int precision = code_precision(d.at(IND, NRTAB));
    const I8 NW = word_int(word(1));
    I8 P = 0, entry = 0;
    bool read_entry = true;
    if (NREF == 0) {
      if (f.print_switch > 1) print("     PRES73, IDGR: " + eight(NAME));
      const I8 S = d.at(IND, NWTAB) + 1;
      d.at(IND, IDSEQ) = S;
      const I8 nwall = d.at(IND, NWALL);
      if (nwall == 0) return corrupted();
      if (nwall > 0 && nwall < S) {
        if (S > INT32_MAX || !widen({static_cast<I4>(S), 0, 0})) return S > INT32_MAX ? fail(-7335) : void();
        if (d.at(IND, NWTAB) < S) {
          d.at(IND, NWTAB) = S;
          if (!header()) return;
        }
      }
      P = d.at(IND, IPTAB) + S;
      d.at(IND, NWTAB) = std::max(d.at(IND, NWTAB), S);
      if (nwall == -1) read_entry = false;
    } else {
      if (NW < 0) return;  // a definition record: nothing is written on this kind
      const bool third = GT == 3 && NREF == 1;
      ref[0] = word_int(word(third ? 3 : 2));
      if (NREF >= 2) ref[1] = word_int(word(GT == 5 && NREF == 2 ? 6 : 3));
      if (NREF >= 3) ref[2] = word_int(word(4));
      if (f.print_switch > 3) print("     PRES73, IDGR: " + eight(NAME) + refs());
      for (int k = 0; k < std::min<I4>(NREF, 3); ++k)
        if (ref[static_cast<std::size_t>(k)] < 1) {
          print("     Reference is zero or negative. IDGR:" + eight(NAME) + "  NREF:" + ed::fmt_i(NREF, 8) + "  IREF:" +
                refs());
          return fail(-7336);
        }
      if (NREF > 3) return fail(-7339);
      for (int k = 0; k < NREF; ++k)
        if (ref[static_cast<std::size_t>(k)] > 2147300000) return fail(-7335);
      const I8 nwall = d.at(IND, NWALL);
      if (NREF == 1) {
        const I8 r = ref[0];
        if (nwall == -1) {
          const I8 B = d.at(IND, IPTAB);
          if (d.at(IND, NWTAB) < r) {
            I8 from = B + d.at(IND, NWTAB) + 1;
            dhs::CDAC01(d.at(IND, IATAB), from, B + r - (B + d.at(IND, NWTAB) + 1) + 1, 0);
            if (dhs_failed()) return fail(dhs_status(-7314));
            read_entry = false;
          }
        } else if (nwall >= 0) {
          if (nwall < r && !widen({static_cast<I4>(r), 0, 0})) return;
          if (d.at(IND, NWTAB) < r) {
            d.at(IND, NWTAB) = r;
            if (!header()) return;
          }
        }
        P = d.at(IND, IPTAB) + r;
        d.at(IND, NWTAB) = std::max(d.at(IND, NWTAB), r);
        d.at(IND, IDSEQ) = r;
        if (nwall == -1 && read_entry) {
          if (!entry_io(P, entry, false)) return fail(-7324);
          read_entry = false;
        }
      } else {
        if (nwall < 0 && nwall != -1) return corrupted();
        const int used[3] = {NWTAB, NWTB2, NWTB3};
        if (nwall == -1) {
          const I8 S = d.at(IND, IDSEQ) + 1;
          d.at(IND, IDSEQ) = S;
          P = d.at(IND, IPTAB) + S;
          for (int k = 0; k < NREF; ++k) d.at(IND, used[k]) = std::max(d.at(IND, used[k]), ref[static_cast<std::size_t>(k)]);
          read_entry = false;
        } else {
          const int alloc[3] = {NWALL, NWAL2, NWAL3};
          bool beyond = false;
          std::array<I4, 3> sizes{};
          for (int k = 0; k < NREF; ++k) {
            const I8 dim = d.at(IND, alloc[k]);
            beyond = beyond || ref[static_cast<std::size_t>(k)] > dim;
            sizes[static_cast<std::size_t>(k)] = static_cast<I4>(std::max(dim, ref[static_cast<std::size_t>(k)]));
          }
          if (beyond && !widen(sizes)) return;
          bool raised = false;
          for (int k = 0; k < NREF; ++k)
            if (ref[static_cast<std::size_t>(k)] > d.at(IND, used[k])) {
              d.at(IND, used[k]) = ref[static_cast<std::size_t>(k)];
              raised = true;
            }
          if (raised && !header()) return;
          d.at(IND, IDSEQ) = ref[0];
          d.at(IND, IDSQ2) = ref[1];
          if (NREF == 3) d.at(IND, IDSQ3) = ref[2];
          const I8 D2 = d.at(IND, NWAL2), D3 = d.at(IND, NWAL3);
          P = d.at(IND, IPTAB) + (NREF == 2 ? (ref[0] - 1) * D2 + ref[1] : ((ref[0] - 1) * D2 + (ref[1] - 1)) * D3 + ref[2]);
        }
      }
    }
    if (d.at(IND, NWALL) == -1) {
      d.at(IND, IPSEQ) = P;
    } else if (read_entry) {
      if (!entry_io(P, entry, false)) return fail(-7324);
    }
    const I8 NA = std::max<I8>(NW, NWR);
    I8 at = entry;
    if (GT == 5) {
      const I8 L = dhs::MDIP02(d.at(IND, IFTAB));
      const bool first = entry == 0 || (entry < 0 && NREF != 1) || (d.at(IND, NWALL) <= 0 && NREF != 1);
      if (entry < 0 && NREF == 1) return established(P, entry);
      I8 last = 0;
      if (!first) {
        // Follow the chain to its last record; a chain cannot hold more links than the file has words.
        last = entry;
        for (I8 steps = 0;; ++steps) {
          I8 next = 0;
          if (!link_io(precision, L, last, next, false) || steps > 100000000) return fail(dhs_status(-7318));
          if (next == 0) break;
          last = next;
        }
      }
      at = allocate(precision, NA, L, true);
      if (at == 0) return fail(dhs_status(-7318));
      I8 zero = 0, pos = at;
      if (first) {
        if (!entry_io(P, pos, true)) return fail(dhs_status(-7314));
      } else {
        if (!link_io(precision, L, last, pos, true)) return fail(dhs_status(-7314));
        d.at(IND, IPSEQ) = P;
      }
      if (!link_io(precision, L, at, zero, true)) return fail(dhs_status(-7314));
    } else if (entry > 0) {
      return established(P, entry);
    } else if (entry == 0) {
      at = allocate(precision, NA, 0, false);
      if (at < 0) return fail(IERR);
      if (at == 0) return fail(dhs_status(-7318));
      I8 pos = at;
      if (!entry_io(P, pos, true)) return fail(dhs_status(-7314));
    }
    write_data(precision, at);
  }

  void established(I8 P, I8 entry) {
    IERR = 7307;
    if (f.print_switch < 0) return;
    print("     Record is already established. IDGR:" + eight(NAME) + ed::fmt_i(NREF, 8) + refs());
    print(std::string(20, ' ') + ed::fmt_i(IND, field) + ed::fmt_i(d.at(IND, IATAB), field) +
          ed::fmt_i(d.at(IND, IFTAB), field) + ed::fmt_i(P, field) + ed::fmt_i(entry, field));
  }

  void write_data(int precision, I8 at) {
    const I8 N = std::min<I8>(std::min<I8>(NWR, MAXW), static_cast<I8>(RDATA.size()));
    if (MAXW < NWR) IERR = 7304;
    const I8 file = d.at(IND, IFTAB);
    I8 p = at;
    for (I8 done = 0; done < N; done += conversion_buffer) {
      const I8 m = std::min(conversion_buffer, N - done);
      if (precision == 2) {
        std::array<std::int64_t, conversion_buffer> w{};
        for (I8 k = 0; k < m; ++k)
          w[static_cast<std::size_t>(k)] = std::bit_cast<std::int64_t>(static_cast<double>(RDATA[static_cast<std::size_t>(done + k)]));
        dhs::MAWT02(file, p, m, std::span<const std::int64_t>(w.data(), static_cast<std::size_t>(m)));
      } else {
        std::array<std::int32_t, conversion_buffer> w{};
        for (I8 k = 0; k < m; ++k)
          w[static_cast<std::size_t>(k)] = std::bit_cast<std::int32_t>(static_cast<float>(RDATA[static_cast<std::size_t>(done + k)]));
        dhs::MAWS02(file, p, m, std::span<const std::int32_t>(w.data(), static_cast<std::size_t>(m)));
      }
      if (dhs_failed()) return fail(dhs_status(-7315));
    }
  }
};

template <class Real>
void put(std::string_view NAME, I4 NWR, std::span<const Real> RDATA, I4& MAXW, I4& IERR, int field) {
  IERR = 0;
  RFIL73& f = rfil73();
  const std::string type = f.output > 0 ? f.slot[static_cast<std::size_t>(f.output - 1)].type : std::string();
  Put<Real> p{NAME, NWR, RDATA, MAXW, IERR, field};
  if (type.substr(0, 6) == "TREMAL") return p.direct();
  // The formatted and unformatted kinds are not built yet: refused as an impossible file type.
  print("     Impossible file type.");
  p.fail(-7308);
}

}  // namespace

void PRES73(std::string_view NAME, I4 NWR, std::span<const float> RDATA, I4& MAXW, I4& IERR) {
  put<float>(NAME, NWR, RDATA, MAXW, IERR, 16);
}
void PRES73_R(std::string_view NAME, I4 NWR, std::span<const float> RDATA, I4& MAXW, I4& IERR) {
  put<float>(NAME, NWR, RDATA, MAXW, IERR, 16);
}
void PRES73_D(std::string_view NAME, I4 NWR, std::span<const double> RDATA, I4& MAXW, I4& IERR) {
  put<double>(NAME, NWR, RDATA, MAXW, IERR, 10);
}

}  // namespace ifrecords

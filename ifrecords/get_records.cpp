// ifrecords/get_records.cpp: getting records of a data group from the current direct-access input file
// by walking its pointer table (GREC73 into 4-byte reals, GREC73_R likewise, GREC73_D into 8-byte
// reals), the records of a type-5 chain one by one; and the reset of a group's walk (SFIR73). One core
// serves the three variants.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "dhs/dhs.hpp"
#include "ifrecords/ifrecords.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"

namespace ifrecords {

namespace {

namespace ed = platform::edit;

constexpr I8 conversion_buffer = 1028;

void print(std::string_view text) { platform::recio::write_line(static_cast<std::int32_t>(dhs::dhscom().IW), text); }

std::string eight(std::string_view name) {
  std::string s(name.substr(0, std::min<std::size_t>(name.size(), 8)));
  s.resize(8, ' ');
  return s;
}

bool dhs_failed() { return dhs::dhscom().IERR < 0; }

bool direct_input() {
  const RFIL73& f = rfil73();
  return f.input > 0 && f.slot[static_cast<std::size_t>(f.input - 1)].type.substr(0, 6) == "TREMAL";
}

// One step of a walk over a table of extents D (1-based indices X, 0 before the start); false at the end.
// Order 1: the last index fastest; 2: for two references the first fastest, for three the third, then
// the first, then the second; 3: first, then second, then third. Any other order ends the walk.
bool step(I4 nref, I8 order, const std::array<I8, 3>& D, std::array<I8, 3>& x) {
  I8 &i = x[0], &j = x[1], &k = x[2];
  if (nref == 2) {
    if (order == 1) {
      if (i == 0) i = j = 1;
      else if (j < D[1]) ++j;
      else if (i < D[0]) ++i, j = 1;
      else return i = 1, j = 0, false;
      return true;
    }
    if (order == 2) {
      if (j == 0) i = j = 1;
      else if (i < D[0]) ++i;
      else if (j < D[1]) ++j, i = 1;
      else return i = 0, j = 1, false;
      return true;
    }
    return i = j = 0, false;
  }
  const bool start = order == 1 ? i == 0 : j == 0;
  if (start && (order >= 1 && order <= 3)) {
    i = j = k = 1;
    return true;
  }
  switch (order) {
    case 1:
      if (k < D[2]) ++k;
      else if (j < D[1]) ++j, k = 1;
      else if (i < D[0]) ++i, j = k = 1;
      else break;
      return true;
    case 2:
      if (k < D[2]) ++k;
      else if (i < D[0]) ++i, k = 1;
      else if (j < D[1]) ++j, i = k = 1;
      else break;
      return true;
    case 3:
      if (i < D[0]) ++i;
      else if (j < D[1]) ++j, i = 1;
      else if (k < D[2]) ++k, i = j = 1;
      else break;
      return true;
    default: break;
  }
  i = j = k = 0;
  return false;
}

template <class Real>
struct Get {
  std::string_view NAME;
  I4& NWR;
  std::span<Real> RDATA;
  I4& MAXW;
  I4& IERR;
  std::string routine;  // "GREC73_R" or "GREC73"
  int trace_blanks;

  RDIR73& d = rdir73();
  RFIL73& f = rfil73();
  I8 IND = 0;
  I4 NREF = 0, GT = 0;

  void error_line(I4 status) {
    IERR = status;
    print(" *** ERROR RETURN FROM " + routine + ", ERROR FLAG =" + ed::fmt_i(status, 6));
  }
  std::array<I8, 3> indices() const { return {d.at(IND, IDSEQ), d.at(IND, IDSQ2), d.at(IND, IDSQ3)}; }

  void direct() {
    if (f.print_switch > 3) print("     " + routine + ", IDGR: " + eight(NAME));
    I4 s = 0;
    FGRI73(NAME, IND, NREF, GT, s);
    IERR = 0;
    if (IND <= 0) {
      IERR = 7309;
      if (f.print_switch > 0) print("     Pointer table does not exist. IDGR: " + eight(NAME));
      return;
    }
    const I8 code = d.at(IND, NRTAB);
    const int precision = code_precision(code);
    const I8 file = d.at(IND, IFTAB);
    I8 pointer = 0;
    if (GT == 5 && d.at(IND, IPSEQ) >= 1) {
      pointer = d.at(IND, IPSEQ);
    } else {
      const I8 B = d.at(IND, IPTAB);
      for (;;) {
        I8 P = 0;
        if (NREF <= 1) {
          const I8 i = d.at(IND, IDSEQ) + 1;
          if (i > d.at(IND, NWTAB)) return end_of_group(0, {0, 0, 0});
          d.at(IND, IDSEQ) = i;
          P = B + i;
        } else {
          if (d.at(IND, NWALL) < 1) {
            IERR = 7321;
            if (f.print_switch > 0) print("     Pointer table is temporary and not completed. IDGR: " + eight(NAME));
            return;
          }
          const std::array<I8, 3> D{d.at(IND, NWALL), d.at(IND, NWAL2), NREF == 3 ? d.at(IND, NWAL3) : 1};
          std::array<I8, 3> x = indices();
          const bool more = step(NREF, d.at(IND, IORDER), D, x);
          d.at(IND, IDSEQ) = x[0];
          d.at(IND, IDSQ2) = x[1];
          if (NREF == 3) d.at(IND, IDSQ3) = x[2];
          if (!more) return end_of_group(0, x);
          P = B + (NREF == 2 ? (x[0] - 1) * D[1] + x[1] : ((x[0] - 1) * D[1] + (x[1] - 1)) * D[2] + x[2]);
        }
        std::array<std::int64_t, 1> w{};
        I8 p = P;
        if (d.at(IND, IATAB) >= 1) dhs::NCDR01(d.at(IND, IATAB), p, 1, w);
        else if (file > 0) dhs::MARI02(file, p, 1, w);
        if (dhs_failed()) {
          print("     Error reading pointer table.");
          return error_line(-7324);
        }
        if (w[0] > 0) {
          pointer = w[0];
          break;
        }
      }
    }
    if (GT == 5) {
      I8 link = 0;
      if (precision == 2) {
        std::array<std::int64_t, 1> w{};
        I8 p = pointer - 1;
        dhs::MARD02(file, p, 1, w);
        link = w[0];
      } else {
        const I8 L = dhs::MDIP02(file);
        std::array<std::int32_t, 2> w{};
        I8 p = pointer - L;
        dhs::MARS02(file, p, L, std::span<std::int32_t>(w.data(), static_cast<std::size_t>(L)));
        if (L == 2) std::memcpy(&link, w.data(), 8);
        else link = w[0];
      }
      d.at(IND, IPSEQ) = link;
      IERR = link > 0 ? 7351 : 7352;
    }
    read_record(precision, file, pointer);
  }

  void end_of_group(int, const std::array<I8, 3>&) {
    IERR = 7303;
    if (f.print_switch > 0) print("     End of data group type. IDGR: " + eight(NAME));
  }

  void read_record(int precision, I8 file, I8 pointer) {
    double first = 0;
    I8 p = pointer;
    if (precision == 2) {
      std::array<std::int64_t, 1> w{};
      dhs::MARD02(file, p, 1, w);
      first = std::bit_cast<double>(w[0]);
    } else {
      std::array<std::int32_t, 1> w{};
      dhs::MARS02(file, p, 1, w);
      first = std::bit_cast<float>(w[0]);
    }
    if (dhs_failed()) return read_failure();
    const I8 NW = std::fabs(first) < 2.0e9 ? static_cast<I8>(std::llround(first)) : 0;
    if (NW < 1) {
      NWR = static_cast<I4>(NW);
      const std::array<I8, 3> x = indices();
      print("     Record is empty or destroyed. IDGR:" + eight(NAME));
      print("     POINTER:" + ed::fmt_i(pointer, 12) + " NWG:" + ed::fmt_i(NW, 8));
      print("     NREF:" + ed::fmt_i(NREF, 4) + " IREF:" + ed::fmt_i(x[0], 8) + ed::fmt_i(x[1], 8) + ed::fmt_i(x[2], 8));
      return error_line(-7356);
    }
    const I8 room = std::min<I8>(MAXW, static_cast<I8>(RDATA.size()));
    I8 n = NW;
    if (NW > room) {
      IERR = 7304;
      n = std::max<I8>(room, 0);
    }
    NWR = static_cast<I4>(n);
    p = pointer;
    for (I8 done = 0; done < n; done += conversion_buffer) {
      const I8 m = std::min(conversion_buffer, n - done);
      if (precision == 2) {
        std::array<std::int64_t, conversion_buffer> w{};
        dhs::MARD02(file, p, m, std::span<std::int64_t>(w.data(), static_cast<std::size_t>(m)));
        for (I8 k = 0; k < m; ++k)
          RDATA[static_cast<std::size_t>(done + k)] = static_cast<Real>(std::bit_cast<double>(w[static_cast<std::size_t>(k)]));
      } else {
        std::array<std::int32_t, conversion_buffer> w{};
        dhs::MARS02(file, p, m, std::span<std::int32_t>(w.data(), static_cast<std::size_t>(m)));
        for (I8 k = 0; k < m; ++k)
          RDATA[static_cast<std::size_t>(done + k)] = static_cast<Real>(std::bit_cast<float>(w[static_cast<std::size_t>(k)]));
      }
      if (dhs_failed()) return read_failure();
    }
    if constexpr (std::is_same_v<Real, float>) dhs::SWTX00(eight(NAME), file, RDATA, n);
    if (f.print_switch > 3) {
      std::string l = std::string(static_cast<std::size_t>(trace_blanks), ' ') + eight(NAME);
      for (I8 k = 0; k < 4 && k < n; ++k) l += ed::fmt_e(RDATA[static_cast<std::size_t>(k)], 16, 8);
      print(l);
    }
  }

  void read_failure() {
    print("     Error reading addressable results file. IDGR:" + eight(NAME) + ed::fmt_i(NREF, 8) + ed::fmt_i(GT, 8) +
          ed::fmt_i(IND, 8) + ed::fmt_i(d.at(IND, IDSEQ), 8));
    error_line(-7325);
  }
};

template <class Real>
void get(std::string_view NAME, I4& NWR, std::span<Real> RDATA, I4& MAXW, I4& IERR, const char* routine, int blanks) {
  IERR = 0;
  RFIL73& f = rfil73();
  Get<Real> g{NAME, NWR, RDATA, MAXW, IERR, routine, blanks};
  if (direct_input()) return g.direct();
  // The formatted and unformatted kinds are not built yet: refused as an impossible file type.
  const std::string type = f.input > 0 ? f.slot[static_cast<std::size_t>(f.input - 1)].type : std::string(11, ' ');
  print("     Impossible file type for operation. " + type);
  g.error_line(-7308);
}

}  // namespace

void GREC73(std::string_view NAME, I4& NWR, std::span<float> RDATA, I4& MAXW, I4& IERR) {
  get<float>(NAME, NWR, RDATA, MAXW, IERR, "GREC73", 19);
}
void GREC73_R(std::string_view NAME, I4& NWR, std::span<float> RDATA, I4& MAXW, I4& IERR) {
  get<float>(NAME, NWR, RDATA, MAXW, IERR, "GREC73_R", 21);
}
void GREC73_D(std::string_view NAME, I4& NWR, std::span<double> RDATA, I4& MAXW, I4& IERR) {
  get<double>(NAME, NWR, RDATA, MAXW, IERR, "GREC73", 19);
}

void SFIR73(std::string_view IDGR, I4 IORDER, I4& IERR) {
  IERR = 0;
  if (!direct_input()) return;
  RFIL73& f = rfil73();
  if (IORDER != 0) f.read_order = IORDER;
  I8 IND = 0;
  I4 NREF = 0, GT = 0, s = 0;
  FGRI73(IDGR, IND, NREF, GT, s);
  if (IND <= 0) {
    IERR = 7309;
    if (f.print_switch > 0) print("     Pointer table does not exist, IDGR: " + eight(IDGR));
    return;
  }
  RDIR73& d = rdir73();
  if (IORDER != 0) d.at(IND, Entry::IORDER) = IORDER;
  if (d.at(IND, NWTAB) == 0) {
    IERR = 7303;
    if (f.print_switch > 0) print("     End of data group type. IDGR: " + eight(IDGR));
    return;
  }
  d.at(IND, IDSEQ) = 0;
  d.at(IND, IPSEQ) = 0;
  if (NREF >= 2) d.at(IND, IDSQ2) = 0;
  if (NREF >= 3) d.at(IND, IDSQ3) = 0;
}

}  // namespace ifrecords

// ifrecords/partial_records.cpp: records moved in pieces. PREM73 puts a piece of a record, GREM73 gets
// one. On a direct-access results file a piece is NW words from word IPREC of the record the reference
// values select (PREM73 also creates the record or makes it longer, moving the old words in pieces of
// 300); on the sequential files a piece continues the record that PRES73 or GREC73 left with 7304.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "dhs/dhs.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"

namespace ifrecords {

namespace {

using detail::dhs_failed;
using detail::eight;
using detail::print;
using detail::error_return;

namespace ed = platform::edit;



I4 status_of_write(I4 fallback) {
  const I4 s = detail::read_only_status(fallback);
  if (s == -kWriteNotAllowed) print("     Writing is not allowed on this file.");
  return s;
}

struct Piece {
  std::string_view NAME;
  I4& NWR;
  std::span<const I4> IREF;
  I4 NIREF;
  I4 IPREC;
  I4& NW;
  I4& IERR;
  const char* routine;
  bool extend = false;  // widen a two-reference table (PREM73) instead of answering 7305
  RDIR73& d = rdir73();
  RFIL73& f = rfil73();
  I8 IND = 0;

  I8 r(int k) const { return k < static_cast<int>(IREF.size()) ? IREF[static_cast<std::size_t>(k)] : 0; }
  std::string refs() const {
    std::string s;
    for (int k = 0; k < std::max<I4>(NIREF, 1) && k < 3; ++k) s += ed::fmt_i(r(k), 8);
    return s;
  }
  void error_line(I4 status) {
    error_return(routine, status, IERR);
  }
  void outside() {
    IERR = kOutsideTable;
    if (f.print_switch > 0)
      print("     Reference outside pointer table. IDGR:" + eight(NAME) + " NIREF:" + ed::fmt_i(NIREF, 8) + " IREF:" + refs());
  }
  // The table slot of the piece (0 with the status set when there is none).
  I8 slot(bool putting) {
    if (detail::lacks_table(NAME, IND)) return error_line(-kTableCorrupted), 0;
    const I8 nwall = d.at(IND, NWALL), nwtab = d.at(IND, NWTAB);
    const std::array<I8, 3> refs{r(0), r(1), r(2)};
    if (nwall == 0 || NIREF < 0 || NIREF > 3 || nwall < -1) return outside(), 0;
    if (NIREF <= 1) {
      if (putting && NIREF == 0) {
        if (nwall == -1 || r(0) == 0) return d.table_entry(IND, 1, {d.at(IND, IDSEQ), 0, 0});  // the record addressed last
        if (r(0) < 0) return fail_reference(), 0;
      }
      if (nwtab == 0 || r(0) > nwtab) return outside(), 0;
      if (r(0) < 1) {
        if (putting && nwall > 0) return fail_reference(), 0;
        return outside(), 0;
      }
      d.at(IND, IDSEQ) = r(0);
      return d.table_entry(IND, 1, refs);
    }
    if (nwall == -1) {
      if (putting) return d.at(IND, IPSEQ);
      if (NIREF == 2) {
        IERR = kTableTemporary;
        if (f.print_switch > 0) print("     Pointer table is temporary and not completed." + eight(NAME));
        return 0;
      }
      return outside(), 0;
    }
    if (putting && (r(0) < 1 || r(1) < 1 || (NIREF == 3 && r(2) < 1))) return fail_reference(), 0;
    if (NIREF == 2) {
      if (putting && extend && (r(0) > nwall || r(1) > d.at(IND, NWAL2))) {
        const std::array<I4, 3> sizes{static_cast<I4>(std::max<I8>(r(0), nwall)),
                                      static_cast<I4>(std::max<I8>(r(1), d.at(IND, NWAL2))), 0};
        I4 s = 0;
        PTAB73(NAME, sizes, NIREF, s);
        if (s < 0 || dhs_failed()) return error_line(s < 0 ? s : -kTableAllocation), 0;
        IERR = kOutsideTable;
        if (f.print_switch > 0) print("     Reference outside pointer table.");
      }
      if (putting && r(0) <= d.at(IND, NWALL) && r(1) <= d.at(IND, NWAL2) &&
          (d.at(IND, NWTAB) < r(0) || d.at(IND, NWTB2) < r(1))) {
        d.at(IND, NWTAB) = std::max(d.at(IND, NWTAB), r(0));
        d.at(IND, NWTB2) = std::max(d.at(IND, NWTB2), r(1));
        I4 s = 0;
        PHED73(NAME, IND, 2, s);
        if (s < 0) return error_line(s), 0;
      }
      if (r(0) < 1 || r(1) < 1 || r(0) > d.at(IND, NWALL) || r(1) > d.at(IND, NWAL2)) return outside(), 0;
      d.at(IND, IDSEQ) = r(0);
      d.at(IND, IDSQ2) = r(1);
      return d.table_entry(IND, 2, refs);
    }
    if (r(0) < 1 || r(1) < 1 || r(2) < 1 || r(0) > nwall || r(1) > d.at(IND, NWAL2) || r(2) > d.at(IND, NWAL3))
      return outside(), 0;
    d.at(IND, IDSEQ) = r(0);
    d.at(IND, IDSQ2) = r(1);
    d.at(IND, IDSQ3) = r(2);
    return d.table_entry(IND, 3, refs);
  }
  void fail_reference() {
    print("     Reference is zero or negative. IDGR:" + eight(NAME) + "  NREF:" + ed::fmt_i(NIREF, 8) + "  IREF:" + refs());
    error_line(-kReferenceNotPositive);
  }
};

bool slot_io(I8 IND, I8 P, I8 value) {
  RDIR73& d = rdir73();
  const std::array<std::int64_t, 1> w{value};
  I8 p = P;
  if (d.at(IND, IATAB) > 0) dhs::NCDW01(d.at(IND, IATAB), p, 1, w);
  else if (detail::release_held(d.at(IND, IFTAB), P, 1)) dhs::MAWI02(d.at(IND, IFTAB), p, 1, w);
  return !dhs_failed();
}


}  // namespace

namespace detail {

LastPlaces& last_places() {
  static LastPlaces places;
  return places;
}

template <class Real>
bool write_words(I8 file, int precision, I8 at, std::span<const Real> data) {
  I8 p = at;
  const I8 n = static_cast<I8>(data.size());
  for (I8 done = 0; done < n; done += 1028) {
    const I8 m = std::min<I8>(1028, n - done);
    if (precision == 2) {
      std::array<std::int64_t, 1028> w{};
      for (I8 k = 0; k < m; ++k) w[static_cast<std::size_t>(k)] = std::bit_cast<std::int64_t>(static_cast<double>(data[static_cast<std::size_t>(done + k)]));
      dhs::MAWT02(file, p, m, std::span<const std::int64_t>(w.data(), static_cast<std::size_t>(m)));
    } else {
      std::array<std::int32_t, 1028> w{};
      for (I8 k = 0; k < m; ++k)
        w[static_cast<std::size_t>(k)] = std::bit_cast<std::int32_t>(static_cast<float>(data[static_cast<std::size_t>(done + k)]));
      dhs::MAWS02(file, p, m, std::span<const std::int32_t>(w.data(), static_cast<std::size_t>(m)));
    }
    if (dhs_failed()) return false;
  }
  return true;
}

template bool write_words<float>(I8, int, I8, std::span<const float>);
template bool write_words<double>(I8, int, I8, std::span<const double>);

}  // namespace detail

// What the three variants of each partial routine do differently.
struct Variant {
  const char* name;  // in the error-return line
  bool text;         // text groups on the sequential kinds (the 8-byte variants refuse them: -7339)
  bool extend;       // PREM73 widens a two-reference table instead of answering 7305
};

// The partial put in phases: on a results file the table slot, the record grown to NWR words where it is
// shorter (moved to a new place), and the piece written at IPREC; on the sequential kinds the next text
// lines, or the next values as formatted lines or unformatted records.
template <class Real>
struct PiecePut {
  std::string_view NAME;
  I4 NWR;
  I4 NIREF;
  I4 IPREC;
  std::span<const Real> RDATA;
  I4& NW;
  I4& IERR;
  const Variant& var;
  Piece& pc;
  RFIL73& f = rfil73();
  FileSlot* out = f.output_slot();
  const I4 capacity = static_cast<I4>(std::min<I8>(NW, static_cast<I8>(RDATA.size())));
  bool formatted = false;
  int width = 16;
  bool wide = false;  // 8-byte values (width 24)

  bool stop(I4 status) {
    pc.error_line(status);
    return false;
  }

  // The piece's first N words, the record's from IPREC on, hold no number of a record of group type GT and
  // NREF references that is not finite (as 4-byte reals where NARROWED); else nothing is written: STATUS, the
  // kind's write error.
  bool numbers_finite(I4 gt, I4 nref, I8 n, bool narrowed, I4 status) {
    const auto m = static_cast<std::size_t>(std::clamp<I8>(n, 0, static_cast<I8>(RDATA.size())));
    const I8 w = detail::first_not_finite_word(gt, nref, IPREC, RDATA.first(m), narrowed);
    if (w == 0) return true;
    const Real x = RDATA[static_cast<std::size_t>(w - IPREC)];
    detail::refuse_not_finite(NAME, NIREF, {pc.r(0), pc.r(1), pc.r(2)}, w,
                              narrowed ? static_cast<double>(static_cast<float>(x)) : static_cast<double>(x));
    return stop(status);
  }

  void direct() {
    I4 nref = 0, gt = 0, s = 0;
    FGRO73(NAME, pc.IND, nref, gt, s);
    if (pc.IND <= 0) {
      IERR = kNoTable;
      print("     Pointer table does not exist, IDGR:" + eight(NAME));
      return;
    }
    if (!numbers_finite(gt, nref, capacity, code_precision(rdir73().at(pc.IND, NRTAB)) != 2, -kAddressableWrite)) return;
    const I8 P = pc.slot(true);
    if (P <= 0 || IERR < 0 || (IERR == kOutsideTable && P <= 0)) return;
    RDIR73& d = rdir73();
    const I8 IND = pc.IND, file = d.at(IND, IFTAB);
    const int precision = code_precision(d.at(IND, NRTAB));
    I8 ip = 0;
    if (!detail::read_entry(IND, P, ip)) {
      print("     Error reading from pointer table.");
      return pc.error_line(-kTableRead);
    }
    if (ip < 0) {
      IERR = kRecordEmpty;
      if (f.print_switch > 0)
        print("     Record does not exist. IDGR:" + eight(NAME) + " NIREF:" + ed::fmt_i(NIREF, 8) + pc.refs());
      return;
    }
    I8 R = 0;
    if (ip > 0) {
      R = detail::nint_length(detail::read_length(file, precision, ip));
      if (dhs_failed()) {
        print("     Error reading from results file.");
        return pc.error_line(-kAddressableRead);
      }
    }
    if (NWR > R && !grow(IND, P, file, precision, ip, R)) return;
    if (IPREC > R || IPREC < 1) {
      IERR = kPointerOutsideRecord;
      if (f.print_switch > 0) {
        print("     Pointer is outside record size. IDGR:" + eight(NAME) + " NIREF:" + ed::fmt_i(NIREF, 8) +
              " IREF:" + pc.refs());
        print(std::string(36, ' ') + " IPREC:" + ed::fmt_i(IPREC, 8) + " NREC:" + ed::fmt_i(NW, 8) +
              " NWR: " + ed::fmt_i(R, 8));
      }
      return;
    }
    I8 n = R - IPREC + 1;
    if (n > capacity) {
      IERR = kLongerThanBuffer;
      n = std::max<I8>(capacity, 0);
    }
    if (!detail::write_words<Real>(file, precision, ip + IPREC - 1, RDATA.first(static_cast<std::size_t>(n)))) {
      print("     Error writing to addressable results file.");
      return pc.error_line(status_of_write(-kAddressableWrite));
    }
  }

  // The record at IP (R words) moved to a new place of NWR words (a type-5 record cannot be): its length
  // word written and its words copied, then its table slot P set to the new place (a failure before leaves
  // the slot leading to the old record, whole) and its old whole blocks given back. IP and R then describe
  // the new record.
  bool grow(I8 IND, I8 P, I8 file, int precision, I8& ip, I8& R) {
    RDIR73& d = rdir73();
    if (code_group_type(d.at(IND, NRTAB)) == 5) {
      print("     Data group type 5. IDGR: " + eight(NAME) + " cannot be extended by PREM73");
      print(std::string(24, ' ') + "NWR: " + ed::fmt_i(R, 8) + " NWG: " + ed::fmt_i(NWR, 8));
      return stop(-kNotExtendable);
    }
    const I8 at = precision == 2 ? detail::record_words(file, NWR) : detail::record_units(file, NWR);
    if (dhs_failed()) {
      print("     Error in allocation of result file record.");
      return stop(status_of_write(-kRecordAllocation));
    }
    const std::array<Real, 1> length{static_cast<Real>(NWR)};
    if (!detail::write_words<Real>(file, precision, at, length)) {
      print("     Error writing to addressable results file.");
      return stop(status_of_write(-kAddressableWrite));
    }
    if (ip > 0 && R > 1) {
      std::array<Real, 300> buf{};
      for (I8 k = 2; k <= R; k += 300) {
        const I8 m = std::min<I8>(300, R - k + 1);
        const std::span<Real> part(buf.data(), static_cast<std::size_t>(m));
        if (!detail::read_words(file, precision, ip + k - 1, m, part)) {
          print("     Error reading from results file.");
          return stop(-kAddressableRead);
        }
        if (!detail::write_words<Real>(file, precision, at + k - 1, std::span<const Real>(part))) {
          print("     Error writing to addressable results file.");
          return stop(status_of_write(-kAddressableWrite));
        }
      }
    }
    if (!slot_io(IND, P, at)) {
      print("     Error writing to pointer table.");
      return stop(status_of_write(-kTableWrite));
    }
    if (ip > 0 && R > 0) {
      // The old record's whole blocks go back (8-byte units count two single units each).
      if (precision == 2) detail::give_back_whole_blocks(file, 2 * (ip - 1) + 1, 2 * R);
      else detail::give_back_whole_blocks(file, ip, R);
      if (dhs::dhscom().IERR > 0) dhs::dhscom().IERR = 0;  // a warning only
    }
    ip = at;
    R = NWR;
    return true;
  }

  void write_fail(int ios) {
    IERR = formatted ? -kFormattedWrite : -kUnformattedWrite;
    print(formatted ? "     Error writing to formatted results file."
                    : "     Error writing to unformatted results file.");
    print("     Fortran I/O Status value:" + ed::fmt_i(ios, 6));
    pc.error_line(IERR);
  }
  void value_bytes(std::vector<std::byte>& b, double v) const {
    if (wide) {
      const auto* q = reinterpret_cast<const std::byte*>(&v);
      b.insert(b.end(), q, q + 8);
    } else {
      const float x = static_cast<float>(v);
      const auto* q = reinterpret_cast<const std::byte*>(&x);
      b.insert(b.end(), q, q + 4);
    }
  }

  // The sequential kinds: the next words of the record being written.
  void sequential() {
    const FileKind kind = f.output_kind();
    if (kind != FileKind::formatted && kind != FileKind::unformatted) {
      print("     Impossible file type for operation." + detail::type_word(out));
      return pc.error_line(-kWrongFileType);
    }
    formatted = kind == FileKind::formatted;
    if (!formatted && runenv::same_field(NAME, "IRECSIZE")) {
      print("     Impossible data group type. IDGR: " + eight(NAME));
      return pc.error_line(-kUnsupportedGroupType);
    }
    I8 ind = 0;
    I4 nref = 0, gt = 0, s = 0;
    FGRI73(NAME, ind, nref, gt, s);
    width = out->width <= 16 ? 16 : out->width;
    wide = width == 24;
    if (gt == 4 && !var.text) {
      print("     Impossible data group type. IDGR: " + eight(NAME));
      return pc.error_line(-kUnsupportedGroupType);
    }
    if constexpr (std::is_same_v<Real, float>)
      if (gt == 4) return text_lines();
    values(gt, nref);
  }

  // Text lines I..L of the record's resume point; every line checked against NW before it is unpacked.
  void text_lines() {
    Resume& resume = f.text_resume();
    const I8 first = resume.next_line, last = resume.line_count;
    I8 p = 1;
    for (I8 i = first; i <= last; ++i) {
      std::int32_t header = p <= capacity ? std::bit_cast<std::int32_t>(RDATA[static_cast<std::size_t>(p - 1)]) : 0;
      const I8 words = header % 256;
      if (words < 1 || p + words - 1 > capacity) {
        IERR = kLongerThanBuffer;
        NW = static_cast<I4>(p - 1);
        resume.next_line = i;
        resume.line_count = last;
        return;
      }
      std::vector<std::int32_t> packed(static_cast<std::size_t>(words));
      for (I8 k = 0; k < words; ++k)
        packed[static_cast<std::size_t>(k)] = std::bit_cast<std::int32_t>(RDATA[static_cast<std::size_t>(p - 1 + k)]);
      std::string line(72, ' ');
      I8 nchar = 0, nw = 0;
      dhs::PKTX00(line, nchar, packed, nw, 2);
      const int ios = formatted ? platform::recio::write_line(static_cast<int>(out->unit), line)
                                : platform::recio::write_record(
                                      static_cast<int>(out->unit),
                                      std::span<const std::byte>(reinterpret_cast<const std::byte*>(line.data()), 72));
      if (ios != 0) return write_fail(ios);
      p += words;
    }
  }

  // The next values: at most what the caller's array holds (whole records of the record size, or groups
  // of four), as formatted lines of four fields or unformatted records.
  void values(I4 gt, I4 nref) {
    I8 N = NWR;
    const I8 size = !formatted && (gt == 0 || gt == 1) ? std::max<I4>(out->record_size, 1) : 4;
    if (NWR > capacity) {
      IERR = kLongerThanBuffer;
      N = capacity / size * size;
      NW = static_cast<I4>(N);
    }
    N = std::min<I8>(N, static_cast<I8>(RDATA.size()));
    if (!numbers_finite(gt, nref, N, !formatted && !wide, formatted ? -kFormattedWrite : -kUnformattedWrite)) return;
    if (formatted) {
      if (width != 16 && width != 24) return;
      for (I8 k = 1; k <= N; k += 4) {
        std::string line(8, ' ');
        for (I8 j = k; j < k + 4 && j <= N; ++j)
          line += ed::fmt_e(RDATA[static_cast<std::size_t>(j - 1)], width, wide ? 16 : 8, 1);
        if (const int ios = platform::recio::write_line(static_cast<int>(out->unit), line); ios != 0)
          return write_fail(ios);
      }
      return;
    }
    out->look_ahead = std::string(8, ' ');
    const bool groups_of_four = !(gt == 0 || gt == 1);
    for (I8 k = 1; k <= N; k += size) {
      std::vector<std::byte> b;
      if (groups_of_four) b.assign(8, std::byte{' '});
      const I8 m = groups_of_four ? 4 : std::min<I8>(size, N - k + 1);
      // The last group of four is filled up with zeros on the file; the caller's array is not touched.
      for (I8 j = k; j < k + m; ++j) value_bytes(b, j <= N ? RDATA[static_cast<std::size_t>(j - 1)] : 0.0);
      if (const int ios = platform::recio::write_record(static_cast<int>(out->unit), b); ios != 0)
        return write_fail(ios);
      if (f.print_switch > 2)
        print("     PREM73, IDGR: " + out->look_ahead + ed::fmt_i(k, 8) + ed::fmt_i(k + m - 1, 8) + ed::fmt_i(m, 8));
    }
  }
};

template <class Real>
void put_piece(std::string_view NAME, I4 NWR, std::span<const I4> IREF, I4 NIREF, I4 IPREC, std::span<const Real> RDATA,
               I4& NW, I4& IERR, const Variant& var) {
  IERR = 0;
  detail::end_kept_selection();
  I4 nwr = NWR;
  Piece pc{NAME, nwr, IREF, NIREF, IPREC, NW, IERR, var.name};
  pc.extend = var.extend;
  PiecePut<Real> put{NAME, NWR, NIREF, IPREC, RDATA, NW, IERR, var, pc};
  if (rfil73().output_kind() == FileKind::direct) return put.direct();
  put.sequential();
}

// The partial get in phases: on a results file the piece of the record at the table slot; on the sequential
// kinds the next text lines, the next lines of a line group, or the words left of a counted record.
template <class Real>
struct PieceGet {
  std::string_view NAME;
  I4& NWR;
  I4 NIREF;
  I4 IPREC;
  std::span<Real> RDATA;
  I4& NW;
  I4& IERR;
  const Variant& var;
  Piece& pc;
  RFIL73& f = rfil73();
  FileSlot* in = f.input_slot();
  const I4 capacity = static_cast<I4>(std::min<I8>(NW, static_cast<I8>(RDATA.size())));
  bool formatted = false;
  int width = 16;
  std::size_t value_size = 4;

  void read_fail(int ios, std::string_view taken_in = {}) { IERR = detail::sequential_read_failure(*in, ios, taken_in, fit); }
  detail::LineFit fit{};  // a counted line that does not hold what the count puts on it

  void direct() {
    if (f.print_switch > 3) print("     GREM73, IDGR: " + eight(NAME) + pc.refs());
    if (pc.IND <= 0) return detail::no_table(NAME, IERR);
    const I8 P = pc.slot(false);
    if (P <= 0) return;
    RDIR73& d = rdir73();
    const I8 IND = pc.IND, file = d.at(IND, IFTAB);
    const int precision = code_precision(d.at(IND, NRTAB));
    I8 ip = 0;
    if (!detail::read_entry(IND, P, ip)) {
      print("     Error reading from pointer table. IDGR: " + eight(NAME));
      return pc.error_line(-kTableRead);
    }
    if (ip <= 0) {
      IERR = kRecordEmpty;
      if (f.print_switch > 0)
        print("     Record does not exist. IDGR:" + eight(NAME) + " NREF:" + ed::fmt_i(NIREF, 4) + pc.refs());
      return;
    }
    const I8 NWG = detail::nint_length(detail::read_length(file, precision, ip));
    if (NWG <= 0) {
      NWR = static_cast<I4>(NWG);
      print("     Record is empty or destroyed. IDGR:" + eight(NAME));
      print("     POINTER:" + ed::fmt_i(ip, 12) + " NWG:" + ed::fmt_i(NWG, 8));
      print("     NREF:" + ed::fmt_i(NIREF, 4) + " IREF:" + pc.refs());
      return pc.error_line(-kRecordDestroyed);
    }
    if (IPREC > NWG || IPREC < 1) {
      NWR = static_cast<I4>(NWG);
      IERR = kPointerOutsideRecord;
      if (f.print_switch > 0)
        print("     Pointer is outside record size. " + eight(NAME) + ed::fmt_i(pc.r(0), 8) + ed::fmt_i(IPREC, 8));
      return;
    }
    I8 n = NWG - IPREC + 1;
    if (n > capacity) {
      n = std::max<I4>(capacity, 0);
      IERR = kLongerThanBuffer;
    }
    NWR = static_cast<I4>(n);
    if (!detail::read_words(file, precision, ip + IPREC - 1, n, RDATA)) {
      print("     Error reading from results file. IDGR: " + eight(NAME) + ed::fmt_i(IPREC, 8) + ed::fmt_i(NW, 8));
      return pc.error_line(-kAddressableRead);
    }
  }

  // The sequential kinds: what follows the record's first line, by group type.
  void sequential(I4 s, I4 gt) {
    const FileKind kind = f.input_kind();
    if (kind != FileKind::formatted && kind != FileKind::unformatted) {
      print("     Impossible file type for operation." + detail::type_word(in));
      return pc.error_line(-kWrongFileType);
    }
    if (s == kNoTable || s == kUnknownGroup) IERR = s;
    formatted = kind == FileKind::formatted;
    width = in->width == 24 ? 24 : 16;
    value_size = width == 24 ? 8 : 4;
    if (gt == 4 && !var.text) {
      print("     Impossible data group type. IDGR: " + eight(NAME));
      return pc.error_line(-kUnsupportedGroupType);
    }
    if constexpr (std::is_same_v<Real, float>)
      if (gt == 4) return text_lines();
    if (gt == 2 || gt == 3 || gt == 5) return line_group();
    if (formatted || in->record_size < 1) return counted_lines();
    counted_records();
  }

  // Text lines I..L of the look-ahead, packed into the caller's array as far as it holds whole lines.
  void text_lines() {
    const I8 first = in->resume.next_line, last = in->resume.line_count;
    I8 p = 1;
    NWR = 0;
    for (I8 i = first; i <= last; ++i) {
      std::string line;
      std::vector<std::byte> b;
      // The end of the file before the last line is a damage as any other.
      const int ios = formatted ? detail::next_line(*in, line) : detail::next_record(*in, b);
      if (ios != 0) return read_fail(ios);
      if (!formatted && b.size() < 72) return read_fail(platform::recio::IOS_END_OF_RECORD);
      if (!formatted) line.assign(reinterpret_cast<const char*>(b.data()), 72);
      line.resize(72, ' ');
      if (f.print_switch > 0) print("     " + line);
      std::vector<std::int32_t> w(21, 0);
      I8 nchar = 72, words = 0;
      dhs::PKTX00(line, nchar, w, words, 1);
      if (p + words - 1 > capacity) {
        IERR = kLongerThanBuffer;
        NW = static_cast<I4>(p - 1);
        in->resume.next_line = i;
        in->resume.line_count = last;
        return;
      }
      for (I8 k = 0; k < words; ++k)
        RDATA[static_cast<std::size_t>(p - 1 + k)] = std::bit_cast<float>(w[static_cast<std::size_t>(k)]);
      p += words;
      NWR = static_cast<I4>(p - 1);
    }
  }

  // The next lines of a line group, four values each, until a line with a name (the next record's first
  // line, kept in the look-ahead) or the caller's array is full. A record whose layout gives its end (the
  // words left of it in the slot's resume state) takes its lines to there, as the record get does: a line
  // with a name or the end of the file before it, or a number other than 0 beyond it on its last line,
  // stops the read; the line after it is the next record get's.
  void line_group() {
    I8 p = 1;
    I8& left = in->resume.words_left;
    std::string line;
    for (;;) {
      if (p + 3 > capacity) {
        IERR = kLongerThanBuffer;
        NW = static_cast<I4>(p - 1);
        return;
      }
      std::string name(8, ' ');
      std::array<Real, 4> v{};
      if (formatted) {
        const int ios = detail::next_line_holding(*in, line, fit);
        if (ios == detail::kLineOffCount) detail::take_name_before_tab(*in, line, fit);
        if (ios == platform::recio::IOS_EOF && left == 0) return;
        if (ios != 0) return read_fail(ios);
        name = eight(line);
        if (detail::past_fields(line, width, in->lines_read, fit)) {
          if (!detail::blank_name(name)) detail::take_head(*in, name, in->lines_read);
          return read_fail(detail::kLineOffCount);
        }
        const int bad = detail::read_fields<Real>(line, width, std::span<Real>(v));
        if (bad != 0) {
          // Its word: of this record, or of the next one, whose first line this is.
          I8 first = IPREC + p - 1;
          if (!detail::blank_name(name)) {
            detail::take_head(*in, name, in->lines_read);
            first = detail::layout_of(name).first_word;
          }
          fit = detail::bad_number<Real>(line, width, 4, first, in->lines_read);
          return read_fail(fit.fault != DamagedInput::kNone ? fit.ios : bad);
        }
      } else {
        std::vector<std::byte> b;
        const int ios = detail::next_record(*in, b);
        if (ios > 0 || (ios != 0 && left > 0)) return read_fail(ios);
        if (ios != 0) return;
        if (!detail::record_name(b, name)) return read_fail(platform::recio::IOS_END_OF_RECORD);
        if (const int bad = detail::record_fields<Real>(b, 8, value_size, std::span<Real>(v)); bad != 0) {
          if (!detail::blank_name(name)) detail::take_head(*in, name, in->lines_read);
          const I8 first = detail::blank_name(name) ? IPREC + p - 1 : detail::layout_of(name).first_word;
          fit = detail::bad_word<Real>(b, 8, value_size, 4, first, in->lines_read);
          return read_fail(bad);
        }
      }
      if (left > 0) {
        if (!detail::blank_name(name)) return read_fail(detail::kLineBeginsRecord, name);
        const std::size_t m = static_cast<std::size_t>(std::min<I8>(4, left));
        for (std::size_t k = 0; k < m; ++k) RDATA[static_cast<std::size_t>(p - 1) + k] = v[k];
        NWR = static_cast<I4>(IPREC + p - 2 + static_cast<I8>(m));
        left -= static_cast<I8>(m);
        if (left > 0) {
          p += 4;
          continue;
        }
        const std::array<double, 4> w{static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2]),
                                      static_cast<double>(v[3])};
        fit = detail::beyond_fit(w, m, formatted ? std::string_view(line) : std::string_view(), width);
        if (fit.fault != DamagedInput::kNone) {
          fit.at = in->lines_read;
          return read_fail(detail::kLineOffCount);
        }
        return;
      }
      if (!runenv::trimmed(name).empty()) {
        // The first line of the next record: it waits in the look-ahead.
        in->look_ahead = name;
        in->ahead_at = in->lines_read;
        for (std::size_t k = 0; k < 4; ++k) in->ahead4[k] = static_cast<float>(v[k]), in->ahead8[k] = static_cast<double>(v[k]);
        if (p == 1) IERR = kPointerOutsideRecord;
        return;
      }
      for (std::size_t k = 0; k < 4; ++k) RDATA[static_cast<std::size_t>(p - 1) + k] = v[k];
      NWR = static_cast<I4>(IPREC + p + 2);
      p += 4;
    }
  }

  // The next continuation line of a counted record into V, its first M values, the first of them the
  // record's word WORD (LAST: the record's last line): formatted (8X,4E16.8) in the slot's width, lines
  // that hold nothing passed over; unformatted a record of a blank name and four values. The read status;
  // a line with a name, which begins a record, or one that does not hold what the count puts on it
  // (detail::LineFit) is a failure.
  int continuation(std::array<Real, 4>& v, std::size_t m, bool last, I8 word) {
    std::string name(8, ' ');
    int ios = 0;
    if (formatted) {
      std::string line;
      if ((ios = detail::next_line_holding(*in, line, fit)) != 0) return ios;
      name = eight(line);
      if (detail::blank_name(name)) {
        if (detail::past_fields(line, width, in->lines_read, fit)) return detail::kLineOffCount;
        if ((ios = detail::read_fields<Real>(line, width, std::span<Real>(v).first(m))) != 0) {
          fit = detail::bad_number<Real>(line, width, m, word, in->lines_read);
          return fit.fault != DamagedInput::kNone ? fit.ios : ios;
        }
        if (counted.line(detail::formatted_line_fit(line, width, m, last), in->lines_read, fit) != 0)
          return detail::kLineOffCount;
        return detail::within_items(*in, word, std::span<const Real>(v).first(m), line, width, in->lines_read, fit)
                   ? 0
                   : detail::kLineOffCount;
      }
    } else {
      std::vector<std::byte> b;
      if ((ios = detail::next_record(*in, b)) != 0) return ios;
      if (!detail::record_name(b, name)) return platform::recio::IOS_END_OF_RECORD;
      if (detail::blank_name(name)) {
        if ((ios = detail::record_fields<Real>(b, 8, value_size, std::span<Real>(v))) != 0) {
          fit = detail::bad_word<Real>(b, 8, value_size, 4, word, in->lines_read);
          return ios;
        }
        const std::array<double, 4> w{static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2]),
                                      static_cast<double>(v[3])};
        fit = last ? detail::beyond_fit(w, m) : detail::LineFit{};
        if (fit.fault != DamagedInput::kNone) return detail::kLineOffCount;
        return detail::within_items(*in, word, std::span<const Real>(v).first(m), {}, width, in->lines_read, fit)
                   ? 0
                   : detail::kLineOffCount;
      }
    }
    taken_in = name;
    return detail::kLineBeginsRecord;
  }
  std::string taken_in{};  // the name of the line a count took in
  detail::CountedLines counted{};  // the fits of the count's lines

  // A counted record on a formatted file, or an unformatted one without a record size: the words left of
  // it, in whole lines of four as far as the array holds.
  void counted_lines() {
    const I8 left = in->resume.words_left;
    I8 n = left;
    if (left > capacity) {
      if (capacity < 4) {
        print("     Record is too long to fit in record array.");
        return pc.error_line(-kLongerThanBuffer);
      }
      n = capacity / 4 * 4;
      IERR = kLongerThanBuffer;
      in->resume.words_left = left - n;
    } else {
      in->resume.words_left = 0;
    }
    NWR = static_cast<I4>(n);
    for (I8 k = 1; k <= n; k += 4) {
      // The file ends inside the record, or a line of another record comes: what it declared is not there.
      std::array<Real, 4> v{};
      const std::size_t m = static_cast<std::size_t>(std::min<I8>(4, n - k + 1));
      if (const int ios = continuation(v, m, in->resume.words_left == 0 && k + 4 > n, IPREC + k - 1); ios != 0)
        return read_fail(ios, taken_in);
      for (std::size_t j = 0; j < m; ++j) RDATA[static_cast<std::size_t>(k - 1) + j] = v[j];
    }
    if (counted.end(fit) != 0) read_fail(detail::kLineOffCount);
  }

  // An unformatted counted record: the words left of it, in whole records of the record size.
  void counted_records() {
    const I8 left = in->resume.words_left;
    const I8 size = std::max<I4>(in->record_size, 1);
    if (left > capacity && capacity < size) {
      print("     Record is too long to fit in record array.");
      print("     IDGR: " + eight(NAME) + " NWR: " + ed::fmt_i(left, 8) + " NREC:" + ed::fmt_i(NW, 8) +
            " LENREC:" + ed::fmt_i(size, 8));
      return pc.error_line(-kLongerThanBuffer);
    }
    I8 p = 1, rest = left;
    while (rest > 0) {
      const I8 c = std::min(size, rest);
      if (p + c - 1 > capacity) {
        NWR = static_cast<I4>(p - 1);
        in->resume.words_left = rest;
        IERR = kLongerThanBuffer;
        return;
      }
      std::vector<std::byte> b;
      if (const int ios = detail::next_record(*in, b); ios != 0) return read_fail(ios);
      // A record of the values holds them alone (a longer one is not that record).
      if (b.size() > static_cast<std::size_t>(c) * value_size) return read_fail(platform::recio::IOS_BAD_UNFORMATTED);
      const int bad = detail::record_fields<Real>(
          b, 0, value_size, RDATA.subspan(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(c)));
      if (bad != 0) {
        fit = detail::bad_word<Real>(b, 0, value_size, static_cast<std::size_t>(c), IPREC + p - 1, in->lines_read);
        return read_fail(bad);
      }
      if (!detail::within_items(*in, IPREC + p - 1,
                                std::span<const Real>(RDATA.subspan(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(c))),
                                {}, width, in->lines_read, fit))
        return read_fail(detail::kLineOffCount);
      p += c;
      rest -= c;
    }
    in->resume.words_left = 0;
    NWR = static_cast<I4>(p - 1);
  }
};

template <class Real>
void get_piece(std::string_view NAME, I4& NWR, std::span<const I4> IREF, I4 NIREF, I4 IPREC, std::span<Real> RDATA,
               I4& NW, I4& IERR, const Variant& var) {
  IERR = 0;
  Piece pc{NAME, NWR, IREF, NIREF, IPREC, NW, IERR, var.name};
  I4 nref = 0, gt = 0, s = 0;
  FGRI73(NAME, pc.IND, nref, gt, s);
  PieceGet<Real> get{NAME, NWR, NIREF, IPREC, RDATA, NW, IERR, var, pc};
  if (rfil73().input_kind() == FileKind::direct) return get.direct();
  get.sequential(s, gt);
}

void PREM73(std::string_view NAME, I4 NWR, std::span<const I4> IREF, I4 NIREF, I4 IPREC, std::span<const float> RDATA,
            I4& NW, I4& IERR) {
  put_piece<float>(NAME, NWR, IREF, NIREF, IPREC, RDATA, NW, IERR, {"PREM73", true, true});
}
void PREM73_R(std::string_view NAME, I4 NWR, std::span<const I4> IREF, I4 NIREF, I4 IPREC, std::span<const float> RDATA,
              I4& NW, I4& IERR) {
  put_piece<float>(NAME, NWR, IREF, NIREF, IPREC, RDATA, NW, IERR, {"PREM73_R", true, false});
}
void PREM73_D(std::string_view NAME, I4 NWR, std::span<const I4> IREF, I4 NIREF, I4 IPREC, std::span<const double> RDATA,
              I4& NW, I4& IERR) {
  put_piece<double>(NAME, NWR, IREF, NIREF, IPREC, RDATA, NW, IERR, {"PREM73_D", false, false});
}
void GREM73(std::string_view NAME, I4& NWR, std::span<const I4> IREF, I4 NIREF, I4 IPREC, std::span<float> RDATA, I4& NW,
            I4& IERR) {
  get_piece<float>(NAME, NWR, IREF, NIREF, IPREC, RDATA, NW, IERR, {"GREM73", true, false});
}
void GREM73_R(std::string_view NAME, I4& NWR, std::span<const I4> IREF, I4 NIREF, I4 IPREC, std::span<float> RDATA, I4& NW,
              I4& IERR) {
  get_piece<float>(NAME, NWR, IREF, NIREF, IPREC, RDATA, NW, IERR, {"GREM73_R", true, false});
}
void GREM73_D(std::string_view NAME, I4& NWR, std::span<const I4> IREF, I4 NIREF, I4 IPREC, std::span<double> RDATA, I4& NW,
              I4& IERR) {
  get_piece<double>(NAME, NWR, IREF, NIREF, IPREC, RDATA, NW, IERR, {"GREM73_D", false, false});
}

}  // namespace ifrecords

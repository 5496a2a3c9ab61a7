// ifrecords/deletion.cpp: deleting one record (DREC73) or a whole data group (DTAB73) on a direct-access
// results file, with their space given back to the file's allocation account. Records do not start on
// block starts, so only the whole blocks inside a record's area go back; the rest stays reserved.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "dhs/dhs.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "iftoolkit/toolkit.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"

namespace ifrecords {

namespace {

using detail::dhs_failed;
using detail::eight;
using detail::print;
using detail::error_return;
using detail::print_error_return;

namespace ed = platform::edit;



bool table_io(I8 IND, I8 P, I8& value, bool write) {
  RDIR73& d = rdir73();
  std::array<std::int64_t, 1> w{value};
  I8 p = P;
  if (d.at(IND, IATAB) > 0) {
    if (write) dhs::NCDW01(d.at(IND, IATAB), p, 1, w);
    else dhs::NCDR01(d.at(IND, IATAB), p, 1, w);
  } else if (detail::release_held(d.at(IND, IFTAB), P, 1)) {  // the held table is deleted from: to the file
    if (write) dhs::MAWI02(d.at(IND, IFTAB), p, 1, w);
    else dhs::MARI02(d.at(IND, IFTAB), p, 1, w);
  }
  value = w[0];
  return !dhs_failed();
}

// Gives back N record units from position P (8-byte units when PRECISION is 2).
void give_back(I8 file, int precision, I8 p, I8 n) {
  if (precision == 2) detail::give_back_whole_blocks(file, 2 * (p - 1) + 1, 2 * n);
  else detail::give_back_whole_blocks(file, p, n);
}

// Releases the record at IP (with its chain for group type 5): false on a failure (status set, reported).
bool release_record(I8 IND, I8 IP, I4 GT, I8& NWR, I4& IERR, const char* routine) {
  RDIR73& d = rdir73();
  const I8 file = d.at(IND, IFTAB);
  const int precision = code_precision(d.at(IND, NRTAB));
  const I8 u = precision == 2 ? 1 : dhs::MDIP02(file);
  auto fail = [&](I4 status, const char* text) {
    IERR = status;
    print(text);
    if (status == -kRecordNotReleased) dhs::dhscom().IERR = 0;
    print_error_return(routine, status);
    return false;
  };
  if (GT == 5) {  // the whole chain is checked before any of it is given back
    I8 last = 0, count = 0;
    if (!detail::walk_chain(file, precision, IP, last, count)) {
      if (dhs_failed()) return fail(-kAddressableRead, "     Error reading from results file.");
      detail::report_chain_loop(rdir73().name_of(IND), IP);
      return fail(-kRecordDestroyed, "     Nothing of the chain was released.");
    }
  }
  for (I8 at = IP; at > 0;) {
    const I8 NW = detail::nint_length(detail::read_length(file, precision, at));
    if (dhs_failed()) return fail(-kAddressableRead, "     Error reading from results file.");
    I8 link = 0;
    if (GT == 5) {
      link = detail::read_link(file, precision, at);
      if (dhs_failed()) return fail(-kAddressableRead, "     Error reading from results file.");
      NWR = NW + u;
      give_back(file, precision, at - u, NW + u);
    } else {
      NWR = NW;
      if (NW > 0) give_back(file, precision, at, NW);
    }
    if (dhs_failed()) return fail(-kRecordNotReleased, "     Failure to release record.");
    if (dhs::dhscom().IERR > 0) dhs::dhscom().IERR = 0;
    at = link;
  }
  return true;
}

}  // namespace

void DREC73(std::string_view NAME, I4& NWR, std::span<const I4> IREF, I4 NIREF, I4& IERR) {
  IERR = 0;
  detail::end_kept_selection();
  RFIL73& f = rfil73();
  auto error_line = [&](I4 status) {
    error_return("DREC73", status, IERR);
  };
  if (f.input_kind() != FileKind::direct) {
    print("     Impossible file type for operation." + detail::type_word(f.input_slot()));
    return error_line(-kWrongFileType);
  }
  I8 IND = 0;
  I4 NREF = 0, GT = 0;
  if (!detail::find_input_table(NAME, IND, NREF, GT, IERR)) return;
  if (detail::lacks_table(NAME, IND)) return error_line(-kTableCorrupted);
  if (NIREF != NREF && NREF > 0)
    print("     Wrong number of Reference values. IDGR:" + eight(NAME) + " NIREF:" + ed::fmt_i(NIREF, 4) + " NREF:" +
          ed::fmt_i(NREF, 4));
  RDIR73& d = rdir73();
  auto r = [&](std::size_t k) -> I8 { return k < IREF.size() ? IREF[k] : 0; };
  std::string refs;
  for (int k = 0; k < std::max<I4>(NREF, 1) && k < 3; ++k) refs += ed::fmt_i(r(static_cast<std::size_t>(k)), 8);
  auto outside = [&] {
    IERR = kOutsideTable;
    if (f.print_switch > 0)
      print("     Reference outside pointer table. IDGR:" + eight(NAME) + ed::fmt_i(NREF, 4) + refs);
  };
  const I8 nwall = d.at(IND, NWALL), D2 = d.at(IND, NWAL2), D3 = d.at(IND, NWAL3);
  const I8 P = d.table_entry(IND, NREF, {r(0), r(1), r(2)});
  bool last = false;  // only the last entry shrinks the used extent, once it is cleared
  if (NREF <= 1) {
    const I8 nwtab = d.at(IND, NWTAB);
    if (nwtab == 0 || r(0) < 1 || r(0) > nwtab) return outside();
    d.at(IND, IDSEQ) = r(0) - 1;
    last = r(0) == nwtab;
  } else if (NREF == 2) {
    if (!(nwall > 0 && r(0) >= 1 && r(0) <= nwall && r(1) >= 1 && r(1) <= D2)) return outside();
    d.at(IND, IDSEQ) = r(0);
    d.at(IND, IDSQ2) = r(1);
  } else {
    if (!(nwall > 0 && r(0) >= 1 && r(0) <= nwall && r(1) >= 1 && r(1) <= D2 && r(2) >= 1 && r(2) <= D3)) return outside();
    d.at(IND, IDSEQ) = r(0);
    d.at(IND, IDSQ2) = r(1);
    d.at(IND, IDSQ3) = r(2);
  }
  I8 IP = 0, zero = 0;
  if (!table_io(IND, P, IP, false) || !table_io(IND, P, zero, true)) {
    print("     Error reading from pointer table.");
    return error_line(-kTableRead);
  }
  if (last) d.at(IND, NWTAB) = r(0) - 1;
  if (IP <= 0) {
    IERR = kRecordEmpty;
    if (f.print_switch > 0) print("     Record does not exist. IDGR:" + eight(NAME) + " IREF:" + ed::fmt_i(NREF, 4) + refs);
    return;
  }
  if (GT == 5 && !(nwall > 0 || NREF == 1)) return;  // a temporary list: the entry cleared, nothing released
  I8 nwr = 0;
  release_record(IND, IP, GT, nwr, IERR, "DREC73");
  NWR = static_cast<I4>(nwr);
}

void DTAB73(std::string_view NAME, I4& IERR) {
  IERR = 0;
  detail::end_kept_selection();
  RFIL73& f = rfil73();
  auto error_line = [&](I4 status) {
    error_return("DTAB73", status, IERR);
  };
  if (f.output_kind() != FileKind::direct) {
    print("     Impossible file type for operation." + detail::type_word(f.input_slot()));
    return error_line(-kWrongFileType);
  }
  I8 IND = 0;
  I4 NREF = 0, GT = 0;
  if (!detail::find_input_table(NAME, IND, NREF, GT, IERR)) return;
  if (runenv::same_field(NAME, "HIERARCH") || runenv::same_field(NAME, "HSUPTRAN")) return;
  if (detail::lacks_table(NAME, IND)) return error_line(-kTableCorrupted);
  RDIR73& d = rdir73();
  if (f.print_switch > 2)
    print("     DTAB73, Release of data group, IDGR: " + eight(NAME) + ed::fmt_i(NREF, 8) + ed::fmt_i(IND, 8) +
          ed::fmt_i(d.at(IND, NWALL), 8));
  if (d.at(IND, NWTAB) == 0) return detail::no_table(NAME, IERR);
  const I8 nwall = d.at(IND, NWALL);
  // A temporary table of two or three references is a list of its records' places in the order they came,
  // IDSEQ of them: its cells are those.
  const bool temporary = nwall == -1;
  const I8 cells = NREF <= 1   ? d.at(IND, NWTAB)
                   : temporary ? d.at(IND, IDSEQ)
                   : NREF == 2 ? std::max<I8>(nwall, 0) * d.at(IND, NWAL2)
                               : std::max<I8>(nwall, 0) * d.at(IND, NWAL2) * d.at(IND, NWAL3);
  const I8 B = d.at(IND, IPTAB);
  for (I8 c = 1; c <= cells; ++c) {
    I8 IP = 0;
    if (!table_io(IND, B + c, IP, false)) {
      print("     Error reading pointer table.");
      return error_line(-kTableRead);
    }
    if (IP <= 0) {
      IERR = kRecordEmpty;
      if (f.print_switch > 1) print("     Record does not exist, IDGR: " + eight(NAME) + " IREF:" + ed::fmt_i(c, 8));
      continue;
    }
    const I8 file = d.at(IND, IFTAB);
    const I8 NW = detail::nint_length(detail::read_length(file, code_precision(d.at(IND, NRTAB)), IP));
    if (NW <= 0) {
      IERR = kRecordEmpty;
      if (f.print_switch > 0) print("     Record does not exist, IDGR: " + eight(NAME) + " IREF:" + ed::fmt_i(c, 8));
      continue;
    }
    if (f.print_switch > 2)
      print("     DTAB73, Release of data group, IDGR: " + eight(NAME) + ed::fmt_i(IND, 8) + ed::fmt_i(file, 8) +
            ed::fmt_i(IP, 12) + ed::fmt_i(NW, 8));
    I8 nwr = 0;
    I4 st = 0;
    if (!release_record(IND, IP, GT, nwr, st, "DTAB73")) {
      IERR = st;
      return;
    }
    // The cell is cleared once its record is given back: a deletion made again after a failure gives back
    // no record twice.
    I8 zero = 0;
    if (!table_io(IND, B + c, zero, true)) {
      print("     Error writing to pointer table.");
      return error_line(-kTableWrite);
    }
  }
  if (NREF >= 2 && f.print_switch > 0) print("     End of data group type. IDGR: " + eight(NAME));
  // The table itself: a table in the core array gives its words back, a table on the file its header and
  // table; a temporary table's scratch array goes back whole with the entry, once nothing can fail.
  const I8 ntot = NREF <= 1 ? nwall : cells;
  if (d.at(IND, IATAB) > 0) {
    if (!temporary) dhs::RECD03(d.at(IND, IATAB), B, std::max<I8>(ntot, 0) + 1);
  } else if (d.at(IND, IFTAB) > 0 && d.at(IND, IPHED) > 0 && ntot >= 0 &&
             detail::release_held(d.at(IND, IFTAB), d.at(IND, IPHED), B + ntot - d.at(IND, IPHED) + 1)) {
    dhs::REMI03(d.at(IND, IFTAB), d.at(IND, IPHED), B + ntot - d.at(IND, IPHED) + 1);
  }
  if (dhs_failed()) {
    dhs::dhscom().IERR = 0;
    print("     Failure to release pointer table. IDGR: " + eight(NAME));
    return error_line(-kTableNotReleased);
  }
  if (dhs::dhscom().IERR > 0) dhs::dhscom().IERR = 0;
  if (temporary && d.at(IND, IATAB) > 0)
    detail::release_scratch_array(d.at(IND, IATAB));  // a toolkit that does not know it: nothing to free
  if (!runenv::same_field(NAME, "PTAB") && d.at(IND, IPDIR) > 0) {
    const std::array<std::int64_t, 1> z{0};
    I8 p = d.at(IND, IPDIR);
    if (detail::release_held(d.at(IND, IFTAB), p, 1)) dhs::MAWI02(d.at(IND, IFTAB), p, 1, z);
  }
  const bool last = RDIR73::number_of(IND) == d.NGROUP;
  for (int k = 0; k < RDIR73::WORDS; ++k) d.at(IND, k) = 0;
  d.set_name(IND, std::string(8, ' '));
  if (last) --d.NGROUP;
  f.last_input = 0;
}

}  // namespace ifrecords

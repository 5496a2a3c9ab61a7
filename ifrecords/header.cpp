// ifrecords/header.cpp: the pointer-table header on a direct-access results file (PHED73): written once
// when a group's table is laid out on the MD-file, its used-extent words rewritten as they grow.
//
// Layout, in the file's integer units from IPHED: 1-3 the packed name (2051 and the 8 characters, 12
// bytes; with 8-byte units the rest of the three units is zero), 4 L (5 compatible, 7 or 9 expanded),
// 5 the type code (100..199 less 100), 6 IPTAB, 7 used and 8 allocated extents (packed by 100000 or
// 1000000/1000 in the compatible form), 9-12 the extents of references 2 and 3 in the expanded form.
#include <array>
#include <cstring>
#include <string>
#include <string_view>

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
using detail::print_error_return;

namespace ed = platform::edit;



struct Failure {
  I4& IERR;
  std::string_view IDGR;
  I8 IND;

  void operator()(I4 status) const {
    IERR = status;
    RDIR73& d = rdir73();
    switch (status) {
      case -kWrongFileType: print("     Impossible file type."); break;
      case -kTableCorrupted: detail::report_corrupted_table(IDGR, IND); break;
      case -kStructureError: print("     Error in pointer table header on file."); break;
      case -kTableRead: print("     Error reading from to pointer table."); break;
      case -kTableAllocation:
        print(" *** ERROR PHED73, FLAG=" + ed::fmt_i(status, 6) + " DHS ERROR FLAG=" + ed::fmt_i(dhs::dhscom().IERR, 6));
        print("     Error in allocation of pointer table." + ed::fmt_i(IND, 6) + ed::fmt_i(d.at(IND, IATAB), 6) +
              ed::fmt_i(d.at(IND, IPTAB), 12) + ed::fmt_i(d.at(IND, NWTAB), 12));
        break;
      case -kWriteNotAllowed: print("     Writing is not allowed on this file."); break;
      default: print("     Error writing to pointer table."); break;
    }
    print_error_return("PHED73", status);
  }
};

// The status of a failed transfer: a file that is not writable (DHS -219 or -319) is -7319 with the
// DHS error word reset; any other failure is FALLBACK.
I4 transfer_status(I4 fallback) { return detail::read_only_status(fallback); }

}  // namespace

HeaderForm header_form(I4 nref, I8 nwall, I8 nwal2, I8 nwal3) {
  if (nref == 2 && !(nwall <= 21473 && nwal2 <= 99999)) return {7, false};
  if (nref == 3 && !(nwall <= 2147 && nwal2 <= 999 && nwal3 <= 999)) return {9, false};
  return {5, true};
}

I8 table_words(I4 nref, I8 nwall, I8 nwal2, I8 nwal3) {
  if (nref <= 1) return nwall + 1;
  if (nref == 2) return nwall * nwal2 + 1;
  return nwall * nwal2 * nwal3 + 1;
}

void PHED73(std::string_view IDGR, I8 IND, I4 NREF, I4& IERR) {
  // An entry whose table PTAB73 could not lay out has no header to rewrite, and one laid out here alone would
  // leave the table's space as it was, another group's old entries in it: no place of an entry can be told.
  if (rfil73().output_kind() == FileKind::direct && NREF <= 3 && rdir73().layout_failed(IND)) {
    IERR = 0;
    detail::end_kept_selection();
    return Failure{IERR, IDGR, IND}(-kTableCorrupted);
  }
  detail::write_header(IDGR, IND, NREF, IERR);
}

void detail::write_header(std::string_view IDGR, I8 IND, I4 NREF, I4& IERR) {
  IERR = 0;
  detail::end_kept_selection();
  const Failure fail{IERR, IDGR, IND};
  RFIL73& f = rfil73();
  if (f.output_kind() != FileKind::direct) return fail(-kWrongFileType);
  if (NREF > 3) return;
  RDIR73& d = rdir73();
  const I8 file = d.at(IND, IFTAB);
  const bool wide = file > 0 && dhs::MDIP02(file) == 2;  // 8-byte integer units
  I8 iphed = d.at(IND, IPHED);
  const bool present = iphed > 0;
  I8 L = 5;
  if (present) {
    // The stored name must be this group's: a header of another group is never overwritten.
    std::array<std::int32_t, 12> units{};
    I8 p = iphed;
    if (wide) {
      std::array<std::int64_t, 4> w{};
      dhs::MARI02(file, p, 4, w);
      std::memcpy(units.data(), w.data(), 32);
      L = w[3];
    } else {
      dhs::MARS02(file, p, 4, std::span<std::int32_t>(units.data(), 4));
      L = units[3];
    }
    if (dhs::dhscom().IERR < 0) return fail(-kTableRead);
    dhs::SWPK00(f.input_unit(), std::span<std::int32_t>(units.data(), 3));
    std::string name(8, ' ');
    I8 nchar = 0, nwords = 0;
    dhs::PKTX00(name, nchar, std::span<std::int32_t>(units.data(), 3), nwords, 2);
    if (runenv::trimmed(name).empty() || !runenv::same_field(name, IDGR)) return fail(-kTableCorrupted);
    // L comes from the file: only the forms of this many reference values are taken.
    if ((NREF == 2 && L != 5 && L != 7) || (NREF == 3 && L != 5 && L != 9)) return fail(-kTableCorrupted);
  } else if (runenv::trimmed(IDGR).empty()) {
    return fail(-kTableCorrupted);
  }

  const I8 nwtab = d.at(IND, NWTAB), nwall = d.at(IND, NWALL), nwtb2 = d.at(IND, NWTB2), nwtb3 = d.at(IND, NWTB3),
           nwal2 = d.at(IND, NWAL2), nwal3 = d.at(IND, NWAL3);
  if (NREF >= 2 && nwall < 0) return fail(-kTableCorrupted);
  // Writes N integer units from VALUES at integer position P (the name as three 4-byte units first when
  // the file's units are 4 bytes and the name is included).
  auto write_units = [&](I8 p, std::span<const std::int64_t> values) {
    dhs::MAWI02(file, p, static_cast<I8>(values.size()), values);
    if (dhs::dhscom().IERR < 0) return transfer_status(-kTableWrite);
    return I4{0};
  };
  if (present) {
    if (d.at(IND, IATAB) != 0 || file <= 0) return;
    const HeaderForm form = [&] {
      return L == 5 ? HeaderForm{5, true} : HeaderForm{static_cast<int>(L), false};
    }();
    if (NREF <= 1) {
      if (L != 5) return fail(-kStructureError);
      const std::int64_t v[1] = {nwtab};
      if (const I4 s = write_units(iphed + 6, v); s != 0) return fail(s);
      return;
    }
    if (form.compatible) {
      const std::int64_t v[1] = {NREF == 2 ? nwtab * 100000 + nwtb2 : nwtab * 1000000 + nwtb2 * 1000 + nwtb3};
      if (const I4 s = write_units(iphed + 6, v); s != 0) return fail(s);
      return;
    }
    const std::int64_t a[1] = {nwtab}, b[1] = {nwtb2}, c[1] = {nwtb3};
    I4 s = write_units(iphed + 6, a);
    if (s == 0) s = write_units(iphed + 8, b);
    if (s == 0 && NREF == 3) s = write_units(iphed + 10, c);
    if (s != 0) return fail(s);
    return;
  }
  if (file <= 0) return;
  if (NREF <= 1 && d.at(IND, IATAB) != 0) return;  // an in-core table has no header of its own
  const HeaderForm form = NREF <= 1 ? HeaderForm{5, true} : header_form(NREF, nwall, nwal2, nwal3);
  L = form.L;
  const I8 size = table_words(NREF, nwall, nwal2, nwal3);
  I8 where = file;
  iphed = dhs::IAMI03(where, 3 + L + size);
  if (dhs::dhscom().IERR < 0) {
    if (dhs::dhscom().IERR == -319) return fail(transfer_status(-kTableAllocation));
    return fail(-kTableAllocation);
  }
  d.at(IND, IPHED) = iphed;
  if (NREF <= 1 || d.at(IND, IPTAB) == 0) d.at(IND, IPTAB) = iphed + 3 + L;
  I8 code = d.at(IND, NRTAB);
  if (code >= 100 && code <= 199) code -= 100;
  std::array<std::int64_t, 9> rest{};
  rest[0] = L;
  rest[1] = code;
  rest[2] = d.at(IND, IPTAB);
  if (form.compatible) {
    rest[3] = NREF <= 1 ? nwtab : NREF == 2 ? nwtab * 100000 + nwtb2 : nwtab * 1000000 + nwtb2 * 1000 + nwtb3;
    rest[4] = NREF <= 1 ? nwall : NREF == 2 ? nwall * 100000 + nwal2 : nwall * 1000000 + nwal2 * 1000 + nwal3;
  } else {
    rest[3] = nwtab;
    rest[4] = nwall;
    rest[5] = nwtb2;
    rest[6] = nwal2;
    rest[7] = nwtb3;
    rest[8] = nwal3;
  }
  // The packed name: 2051, then the 8 characters in two 32-bit words.
  std::string name = eight(IDGR);
  std::array<std::int32_t, 6> packed{};
  I8 nchar = 8, nwords = 0;
  dhs::PKTX00(name, nchar, std::span<std::int32_t>(packed.data(), 3), nwords, 1);
  const std::span<const std::int64_t> tail(rest.data(), static_cast<std::size_t>(L));
  if (wide) {
    std::array<std::int64_t, 12> all{};
    std::memcpy(all.data(), packed.data(), 12);  // 12 bytes of name, then zero bytes to the end of unit 3
    for (std::size_t k = 0; k < tail.size(); ++k) all[3 + k] = tail[k];
    if (const I4 s = write_units(iphed, std::span<const std::int64_t>(all.data(), static_cast<std::size_t>(3 + L)));
        s != 0)
      return fail(s);
  } else {
    I8 p = iphed;
    dhs::MAWS02(file, p, 3, std::span<const std::int32_t>(packed.data(), 3));
    if (dhs::dhscom().IERR < 0) return fail(transfer_status(-kTableWrite));
    if (const I4 s = write_units(iphed + 3, tail); s != 0) return fail(s);
  }
  if (NREF >= 2) {
    if (form.compatible && f.print_switch >= 1)
      print("     Pointer table for " + eight(IDGR) + " in compatible form on file.");
    else if (!form.compatible && (f.print_switch >= 1 || (NREF == 3 && f.print_switch >= -1)))
      print("     Pointer table for " + eight(IDGR) + " in expanded format on file.");
  }
}

}  // namespace ifrecords

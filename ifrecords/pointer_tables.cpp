// ifrecords/pointer_tables.cpp: pointer tables of the data groups on a direct-access results file. PTAB73
// creates a group's table or re-creates it with other sizes, carrying the entries over; a group whose
// sizes are not given collects its records in a temporary table in a scratch CD-array, which PTCL73
// completes onto the MD-file once the reference values actually met are known.
//
// A table is read and written either in its scratch array (IATAB > 0, positions are words) or on the
// MD-file IFTAB (positions are the file's integer units), always in pieces of at most 300 words.
#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dhs/dhs.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "ifrecords/switches.hpp"
#include "iftoolkit/toolkit.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"

namespace ifrecords {

I4 detail::release_scratch_array(I8 array) {
  RFIL73& f = rfil73();
  for (int k = 0; k < f.pool_count; ++k)
    if (f.pool[static_cast<std::size_t>(k)] == -array) {
      f.pool[static_cast<std::size_t>(k)] = static_cast<I4>(array);
      f.pool_group[static_cast<std::size_t>(k)] = 0;
      return 0;
    }
  std::int32_t status = 0;
  iftoolkit::UNTREL(static_cast<std::int32_t>(array), status);
  return status < 0 ? -kScratchNotLocated : 0;
}

namespace {

// Whether a temporary table's entry other than IND names scratch array ARRAY.
bool named_by_another(I8 array, I8 IND) {
  const RDIR73& d = rdir73();
  for (I8 b = 1; b <= d.NGROUP; ++b) {
    const I8 ind = RDIR73::ind_of(b);
    if (ind != IND && d.at(ind, NWALL) == -1 && d.at(ind, IATAB) == array) return true;
  }
  return false;
}

}  // namespace

bool detail::scratch_arrays_consistent() {
  const RFIL73& f = rfil73();
  const RDIR73& d = rdir73();
  const auto lent_pool = [&](I8 array, I8 ind) {
    for (int k = 0; k < f.pool_count; ++k)
      if (f.pool[static_cast<std::size_t>(k)] == -array) return f.pool_group[static_cast<std::size_t>(k)] == ind;
    return false;
  };
  const auto taken_from_toolkit = [](I8 array) {
    if (array < 1 || array > iftoolkit::ScratchArrayTable::kEntries) return false;
    const auto& e = iftoolkit::scratch_arrays().entries[static_cast<std::size_t>(array - 1)];
    return e.status == 1 && e.owner == "PTAB73";
  };
  for (I8 b = 1; b <= d.NGROUP; ++b) {
    const I8 ind = RDIR73::ind_of(b);
    const I8 array = d.at(ind, IATAB);
    if (d.at(ind, NWALL) != -1 || array <= 0) continue;
    if (named_by_another(array, ind) || !(lent_pool(array, ind) || taken_from_toolkit(array))) return false;
  }
  for (int k = 0; k < f.pool_count; ++k) {
    const I8 array = -f.pool[static_cast<std::size_t>(k)], ind = f.pool_group[static_cast<std::size_t>(k)];
    if (array <= 0) continue;
    if (ind < 1 || RDIR73::number_of(ind) > d.NGROUP || d.at(ind, NWALL) != -1 || d.at(ind, IATAB) != array)
      return false;
  }
  return true;
}

namespace {

using detail::dhs_failed;
using detail::eight;
using detail::print;

namespace ed = platform::edit;

constexpr I8 piece = 300;
constexpr I8 max_table = 2147300000;




// Where a table lies: a scratch CD-array or an MD-file.
struct Place {
  I8 array = 0;  // IATAB
  I8 file = 0;   // IFTAB
};

// On the file, the held table (held_table.hpp) is written back before its units are read, and forgotten
// before they are written.
bool read_words(const Place& at, I8 pos, I8 n, std::span<std::int64_t> out) {
  I8 p = pos;
  if (at.array > 0) dhs::NCDR01(at.array, p, n, out.first(static_cast<std::size_t>(n)));
  else if (detail::write_back_held(at.file, pos, n)) dhs::MARI02(at.file, p, n, out.first(static_cast<std::size_t>(n)));
  return !dhs_failed();
}

bool write_words(const Place& at, I8 pos, I8 n, std::span<const std::int64_t> in) {
  I8 p = pos;
  if (at.array > 0) dhs::NCDW01(at.array, p, n, in.first(static_cast<std::size_t>(n)));
  else if (detail::release_held(at.file, pos, n)) dhs::MAWI02(at.file, p, n, in.first(static_cast<std::size_t>(n)));
  return !dhs_failed();
}

bool fill_zero(const Place& at, I8 pos, I8 n) {
  I8 p = pos;
  if (at.array > 0) dhs::CDAC01(at.array, p, n, 0);
  else if (detail::release_held(at.file, pos, n)) dhs::MDCI02(at.file, p, n, 0);
  return !dhs_failed();
}

// Copies N words from FROM at position A to TO at position B, in pieces.
bool copy_words(const Place& from, I8 a, const Place& to, I8 b, I8 n) {
  std::array<std::int64_t, piece> buf{};
  for (I8 done = 0; done < n; done += piece) {
    const I8 m = std::min(piece, n - done);
    if (!read_words(from, a + done, m, buf) || !write_words(to, b + done, m, buf)) return false;
  }
  return true;
}

// The status of a failed transfer: -7319 for a file that is not writable (the DHS error word reset).
I4 write_status(I4 fallback) {
  const I4 s = detail::read_only_status(fallback);
  if (s == -kWriteNotAllowed) print("     Writing is not allowed on this file.");
  return s;
}

// The entry offset of reference values R in a table of the allocated extents W.
I8 offset(I4 nref, const std::array<I8, 3>& r, const std::array<I8, 3>& w) { return table_offset(nref, r, w[1], w[2]); }

// The first N values of the record at POS (the group's record units) as reals, and its link word.
struct RecordIo {
  I8 file;
  int precision;
  I8 int_type;  // the file's integer type: 4-byte (1) or 8-byte (2) integers

  bool values(I8 pos, I8 n, std::vector<double>& out) const {
    out.assign(static_cast<std::size_t>(n), 0.0);
    I8 p = pos;
    if (precision == 2) {
      std::vector<std::int64_t> w(static_cast<std::size_t>(n));
      dhs::MARD02(file, p, n, w);
      for (std::size_t k = 0; k < w.size(); ++k) out[k] = std::bit_cast<double>(w[k]);
    } else {
      std::vector<std::int32_t> w(static_cast<std::size_t>(n));
      dhs::MARS02(file, p, n, w);
      for (std::size_t k = 0; k < w.size(); ++k) out[k] = std::bit_cast<float>(w[k]);
    }
    return !dhs_failed();
  }
  // The link just before the record at POS.
  bool link(I8 pos, I8& value) const {
    if (precision == 2) {
      std::array<std::int64_t, 1> w{};
      I8 p = pos - 1;
      dhs::MARD02(file, p, 1, w);
      value = w[0];
    } else {
      std::array<std::int32_t, 2> w{};
      I8 p = pos - int_type;
      dhs::MARS02(file, p, int_type, std::span<std::int32_t>(w.data(), static_cast<std::size_t>(int_type)));
      if (int_type == 2) {
        std::int64_t v = 0;
        std::memcpy(&v, w.data(), 8);
        value = v;
      } else {
        value = w[0];
      }
    }
    return !dhs_failed();
  }
  bool set_link(I8 pos, I8 value) const {
    if (precision == 2) {
      const std::array<std::int64_t, 1> w{value};
      I8 p = pos - 1;
      dhs::MAWT02(file, p, 1, w);
    } else {
      std::array<std::int32_t, 2> w{};
      if (int_type == 2) std::memcpy(w.data(), &value, 8);
      else w[0] = static_cast<std::int32_t>(value);
      I8 p = pos - int_type;
      dhs::MAWS02(file, p, int_type, std::span<const std::int32_t>(w.data(), static_cast<std::size_t>(int_type)));
    }
    return !dhs_failed();
  }
};

// Gives a temporary table's scratch array back and forgets it in the entry.
I4 give_back_array(I8 IND) {
  RDIR73& d = rdir73();
  const I4 status = detail::release_scratch_array(d.at(IND, IATAB));
  d.at(IND, IATAB) = 0;
  return status;
}

// Rewrites the group's word in the stored PTAB record with its header position.
void rewrite_set_directory(std::string_view IDGR, I8 IND) {
  RDIR73& d = rdir73();
  if (runenv::same_field(IDGR, "PTAB") || d.at(IND, IPDIR) <= 0) return;
  const std::array<std::int64_t, 1> v{d.at(IND, IATAB) >= 1 ? 0 : d.at(IND, IPHED)};
  write_words({0, d.at(IND, IFTAB)}, d.at(IND, IPDIR), 1, v);
}

std::string sizes(std::span<const I4> ITAB) {
  std::string s;
  for (I4 v : ITAB) s += ed::fmt_i(v, 10);
  return s;
}

// Writes a counted record on a sequential slot: words 1 to 4 on the first line (record), the rest after
// it: formatted as continuation lines of four, unformatted as one record.
bool write_definition(FileSlot& slot, std::string_view IDGR, const std::vector<double>& w) {
  const int unit = static_cast<int>(slot.unit);
  const bool wide = slot.width == 24;
  const std::string name = eight(IDGR);
  if (slot.kind() == FileKind::formatted) {
    const int fw = wide ? 24 : 16, fd = wide ? 16 : 8;
    std::string line = name;
    for (std::size_t k = 0; k < 4 && k < w.size(); ++k) line += ed::fmt_e(w[k], fw, fd, 1);
    if (platform::recio::write_line(unit, line) != 0) return false;
    for (std::size_t k = 4; k < w.size(); k += 4) {
      line = std::string(8, ' ');
      for (std::size_t j = k; j < k + 4 && j < w.size(); ++j) line += ed::fmt_e(w[j], fw, fd, 1);
      if (platform::recio::write_line(unit, line) != 0) return false;
    }
    return true;
  }
  auto values = [&](std::size_t from, std::size_t to) {
    std::vector<std::byte> b;
    for (std::size_t k = from; k < to; ++k) {
      if (wide) {
        const double v = w[k];
        const auto* p = reinterpret_cast<const std::byte*>(&v);
        b.insert(b.end(), p, p + 8);
      } else {
        const float v = static_cast<float>(w[k]);
        const auto* p = reinterpret_cast<const std::byte*>(&v);
        b.insert(b.end(), p, p + 4);
      }
    }
    return b;
  };
  std::vector<std::byte> first(8);
  std::memcpy(first.data(), name.data(), 8);
  const std::vector<std::byte> head = values(0, std::min<std::size_t>(4, w.size()));
  first.insert(first.end(), head.begin(), head.end());
  if (platform::recio::write_record(unit, first) != 0) return false;
  if (w.size() > 4 && platform::recio::write_record(unit, values(4, w.size())) != 0) return false;
  return true;
}

// The FORMAT24 record after a double-precision definition: 2.0 and 24.16.
bool write_format24(FileSlot& slot) {
  const int unit = static_cast<int>(slot.unit);
  if (slot.kind() == FileKind::formatted)
    return platform::recio::write_line(unit, "FORMAT24" + std::string(8, ' ') + ed::fmt_f(2.0, 8, 2) +
                                                 std::string(8, ' ') + ed::fmt_f(24.16, 8, 2)) == 0;
  std::vector<double> v{2.0, slot.width == 24 ? static_cast<double>(24.16f) : 24.16, 0, 0};
  FileSlot copy = slot;
  return write_definition(copy, "FORMAT24", v);
}

// PTAB73 on a formatted or unformatted output: the pointer-table definition record.
void sequential_definition(FileSlot& slot, std::string_view IDGR, std::span<const I4> ITAB, I4 NTAB) {
  const bool formatted = slot.kind() == FileKind::formatted;
  const int p = NTAB / 100 <= 1 ? 1 : NTAB / 100;
  const I4 nref = NTAB % 10;
  auto size = [&](int k) { return k < static_cast<int>(ITAB.size()) ? ITAB[static_cast<std::size_t>(k)] : 0; };
  bool written = false;
  bool predefined = false;
  for (const PredefinedGroup& g : PRDG73()) predefined = predefined || (!g.name.empty() && runenv::same_field(g.name, IDGR));
  if (!(formatted && p == 1 && predefined)) {
    std::vector<double> w;
    if (NTAB < 0) {
      w = {static_cast<double>(-1 - nref), static_cast<double>(size(0)), 0, 0};
    } else {
      const int n = std::clamp<I4>(nref, 0, 3);
      const std::size_t L = static_cast<std::size_t>(std::max(n + (p == 2 ? 3 : 2), 4));
      w.assign(L, 0.0);
      w[0] = -static_cast<double>(L);
      w[1] = p == 2 ? NTAB : NTAB % 100;
      for (int k = 0; k < std::max(n, 1); ++k) w[static_cast<std::size_t>(2 + k)] = size(k);
      if (p == 2) w[static_cast<std::size_t>(2 + n)] = 24.16;
    }
    written = write_definition(slot, IDGR, w);
    if (written && p == 2 && NTAB >= 0) {
      if (slot.width <= 16 || slot.width == 24) write_format24(slot);
      slot.width = 24;
    }
  }
  if (rfil73().print_switch >= 2) {
    std::string l = "     Pointer table information stored. IDGR: " + eight(IDGR) + ed::fmt_i(NTAB, 6);
    for (int k = 0; k < 3; ++k) l += ed::fmt_i(size(k), 10);
    print(l);
  }
}

}  // namespace

void PTCL73(std::string_view IDGR, I4& IERR) {
  detail::end_kept_selection();
  RFIL73& f = rfil73();
  if (f.output_kind() != FileKind::direct) return;
  I8 IND = 0;
  I4 NREF = 0, IREC = 0;
  FGRO73(IDGR, IND, NREF, IREC, IERR);
  RDIR73& d = rdir73();
  if (IND <= 0 || d.at(IND, NWALL) >= 0) return;
  if (detail::lacks_table(IDGR, IND)) {
    IERR = -kTableCorrupted;
    print(" *** ERROR FROM PTCL73, ERROR FLAG=" + ed::fmt_i(IERR, 6));
    return;
  }
  const Place scratch{d.at(IND, IATAB), 0};
  const I8 old_ptab = d.at(IND, IPTAB);
  // A completion that fails leaves the temporary table as it was, its entries where they lie in the scratch
  // array: a get reads them there (or answers that the table is temporary), a set's close does not go on
  // without them, and the completion made again lays the table out anew (the space of the one that failed
  // stays taken).
  std::array<I8, RDIR73::WORDS> before{};
  std::copy_n(&d.at(IND, 0), RDIR73::WORDS, before.begin());
  const auto stay_temporary = [&](I4 status) {
    IERR = status;
    std::copy_n(before.begin(), RDIR73::WORDS, &d.at(IND, 0));
  };
  auto fail = [&](I4 status, const std::string& text) {
    print(" *** ERROR FROM PTCL73, ERROR FLAG=" + ed::fmt_i(status, 6));
    print(text);
    stay_temporary(status);
  };
  d.at(IND, IPHED) = d.at(IND, IPTAB) = 0;
  d.at(IND, IFTAB) = f.output_unit();
  const Place file{0, d.at(IND, IFTAB)};
  I4 status = 0;
  if (NREF <= 1) {
    d.at(IND, NWALL) = d.at(IND, NWTAB);
    d.at(IND, IATAB) = 0;
    detail::write_header(IDGR, IND, NREF, status);
    d.at(IND, IATAB) = scratch.array;
    if (status != 0) return stay_temporary(status);
    if (!copy_words(scratch, old_ptab, file, d.at(IND, IPTAB), d.at(IND, NWTAB) + 1))
      return fail(write_status(-kTableWrite), "     Error writing to pointer table.");
  } else {
    const std::array<I8, 3> w{d.at(IND, NWTAB), d.at(IND, NWTB2), NREF == 3 ? d.at(IND, NWTB3) : 1};
    // A list that no record entered (a table line of sizes not given, and none of its records; or the zeros of a
    // table without records asked again as temporary) makes a table of no entries, as one reference's table of
    // no records is: every record entered raises the used extents.
    const bool empty = w[0] == 0 && w[1] == 0 && (NREF == 2 || w[2] == 0);
    if (!empty && (w[0] < 1 || w[1] < 1 || w[2] < 1 || w[0] > max_table / w[1] / w[2]))
      return fail(-kReferenceTooLarge, "     Maximum reference value exceeded. IDGR: " + eight(IDGR));
    d.at(IND, NWALL) = w[0];
    d.at(IND, NWAL2) = w[1];
    if (NREF == 3) d.at(IND, NWAL3) = w[2];
    const I8 keep_array = d.at(IND, IATAB);
    d.at(IND, IATAB) = 0;
    detail::write_header(IDGR, IND, NREF, status);
    d.at(IND, IATAB) = keep_array;
    if (status != 0) return stay_temporary(status);
    const I8 ptab = d.at(IND, IPTAB), words = table_words(NREF, w[0], w[1], w[2]);
    if (!fill_zero(file, ptab, words))
      return fail(write_status(-kTableAllocation), "     Error in allocation of pointer table.");
    // The records are entered in the order they came, through the held table, which goes to the file at the end.
    const auto completed = [&] { return detail::release_held(file.file, ptab, words); };
    const I8 code = d.at(IND, NRTAB);
    const RecordIo io{file.file, code_group_type(code) == 4 ? 1 : code_precision(code), dhs::MDIP02(file.file)};
    const I4 gtype = code_group_type(code);
    const I8 count = d.at(IND, IDSEQ);
    std::array<std::int64_t, piece> list{};
    std::vector<double> rec;
    for (I8 done = 0; done < count; done += piece) {
      const I8 m = std::min(piece, count - done);
      if (!read_words(scratch, old_ptab + 1 + done, m, list))
        return fail(-kTableRead, "     Error reading from pointer table.");
      for (I8 k = 0; k < m; ++k) {
        const I8 pos = list[static_cast<std::size_t>(k)];
        if (pos == 0) continue;
        if (!io.values(pos, std::max<I8>(NREF, gtype) + 1, rec))
          return fail(-kTableRead, "     Error reading from pointer table.");
        std::array<I8, 3> r{detail::nearest(rec[1]), 0, 0};
        r[1] = gtype == 5 && rec.size() > 5 ? detail::nearest(rec[5]) : detail::nearest(rec[2]);
        if (NREF == 3) r[2] = detail::nearest(rec[3]);
        bool inside = true;
        for (int q = 0; q < NREF; ++q) inside = inside && r[static_cast<std::size_t>(q)] >= 1 && r[static_cast<std::size_t>(q)] <= w[static_cast<std::size_t>(q)];
        if (!inside) continue;  // a record outside the extents it set cannot be: nothing to enter
        const I8 at = ptab + offset(NREF, r, w);
        std::array<std::int64_t, 1> entry{};
        if (!detail::held_entry(file.file, ptab, words, at, entry[0], false))
          return fail(-kTableRead, "     Error reading from pointer table.");
        if (entry[0] == 0) {
          entry[0] = pos;
          if (!detail::held_entry(file.file, ptab, words, at, entry[0], true))
            return fail(write_status(-kTableWrite), "     Error writing to pointer table.");
          if (NREF == 2) d.at(IND, IPSEQ) = at;
        } else if (gtype == 5 && NREF == 2) {
          // Behind the last record of the chain; a chain is bounded by the records on the list.
          I8 last = entry[0], next = 0;
          for (I8 steps = 0;; ++steps) {
            if (!io.link(last, next) || steps > count) {
              return fail(-kStructureError, "     Error in chaining of records. IDGR:" + eight(IDGR) +
                                                ed::fmt_i(last, 12) + ed::fmt_i(pos, 12) + ed::fmt_i(gtype, 3) +
                                                ed::fmt_i(NREF, 3) + ed::fmt_i(r[0], 8) + ed::fmt_i(r[1], 8));
            }
            if (next == 0) break;
            last = next;
          }
          if (!io.set_link(last, pos) || !io.set_link(pos, 0))
            return fail(write_status(-kTableWrite), "     Error writing to pointer table.");
          d.at(IND, IPSEQ) = last;
        } else {
          IERR = kAlreadyEstablished;
          if (f.print_switch >= 1)
            print("     Record is already established. IDGR:" + eight(IDGR) + ed::fmt_i(NREF, 3) +
                  ed::fmt_i(r[0], 8) + ed::fmt_i(r[1], 8) + ed::fmt_i(r[2], 8) + ed::fmt_i(IND, 6) +
                  ed::fmt_i(d.at(IND, IATAB), 4) + ed::fmt_i(d.at(IND, IFTAB), 4) + ed::fmt_i(at, 12) +
                  ed::fmt_i(entry[0], 12));
        }
      }
    }
    if (!completed()) return fail(write_status(-kTableWrite), "     Error writing to pointer table.");
  }
  d.at(IND, IDSEQ) = 0;
  if (give_back_array(IND) < 0) {
    IERR = -kScratchNotLocated;
    print(" *** ERROR PTCL73, FLAG=" + ed::fmt_i(IERR, 6) + " Scratch array not available.");
    return;
  }
  rewrite_set_directory(IDGR, IND);
  if (f.print_switch >= 2) print("     Pointer table completed. IDGR: " + eight(IDGR) + ed::fmt_i(d.at(IND, NWTAB), 10));
}

namespace {

// PTAB73 on a results file in phases: the group's entry (kept, or a new one), the table's description,
// its space (a core table of group type 1, a temporary table in a scratch array, or a table with its
// header on the file), the old entries carried over and the old table's space given back.
struct TableCreate {
  std::string_view IDGR;
  std::array<I4, 3> size;  // the sizes asked for; below 1: not given
  I4 NTAB;
  I4& IERR;
  RFIL73& f = rfil73();
  RDIR73& d = rdir73();
  I8 IND = 0;
  I4 NREF = 0, IREC = 0;
  int p = 1;  // precision
  // The description of the table being replaced.
  struct Old {
    bool had = false;
    I8 iatab = 0, iptab = 0, iftab = 0, iphed = 0, idseq = 0, idsq2 = 0, idsq3 = 0, iorder = 0;
    std::array<I8, 3> used{}, alloc{};
  } old{};
  bool given = true;  // every size given
  I4 status_so_far = 0;

  bool fail(I4 status, const std::string& first, const std::string& second) {
    IERR = status;
    print(first);
    if (!second.empty()) print(second);
    return false;
  }
  // The allocation failure, with the data handling system's error word as it stood (the status of a failed
  // transfer, with TRANSFER, may reset it afterwards).
  bool allocation_failed(bool transfer) {
    const std::string first = " *** ERROR PTAB73, FLAG=" + ed::fmt_i(-kTableAllocation, 6) +
                              " DHS ERROR FLAG=" + ed::fmt_i(dhs::dhscom().IERR, 6);
    const I4 status = transfer ? write_status(-kTableAllocation) : -kTableAllocation;
    return fail(status, first, "     Error in allocation of pointer table.");
  }

  // The group's entry: an existing table is kept as it is when the sizes are smaller (7333) or the same (an
  // entry whose table's reservation failed gets it then); otherwise its description is remembered and the
  // table re-created (7310). A new group takes the next entry, its type code from the directory or NTAB.
  bool entry() {
    FGRO73(IDGR, IND, NREF, IREC, IERR);
    return IND > 0 ? existing_entry() : new_entry();
  }
  bool existing_entry() {
    const I8 code = d.at(IND, NRTAB);
    p = code_group_type(code) == 4 ? 1 : code_precision(code);
    if (d.at(IND, NWALL) < 0 && !d.layout_failed(IND)) {
      PTCL73(IDGR, IERR);
      if (IERR < 0) return false;
    }
    old.had = true;
    old.iatab = d.at(IND, IATAB);
    old.iptab = d.at(IND, IPTAB);
    old.iftab = d.at(IND, IFTAB);
    old.iphed = d.at(IND, IPHED);
    old.idseq = d.at(IND, IDSEQ);
    old.idsq2 = d.at(IND, IDSQ2);
    old.idsq3 = d.at(IND, IDSQ3);
    old.iorder = d.at(IND, IORDER);
    old.used = {d.at(IND, NWTAB), d.at(IND, NWTB2), d.at(IND, NWTB3)};
    old.alloc = {d.at(IND, NWALL), d.at(IND, NWAL2), d.at(IND, NWAL3)};
    IERR = kTableExists;
    if (f.print_switch >= 1) print(" Pointer table already exists. IDGR: " + eight(IDGR));
    const int positions = std::max<I4>(NREF, 1);
    for (int k = 0; k < positions && k < 3; ++k)
      if (size[static_cast<std::size_t>(k)] > 0 &&
          size[static_cast<std::size_t>(k)] < old.used[static_cast<std::size_t>(k)]) {
        if (f.print_switch >= 0) {
          print("     WARNING PTAB73, IDGR: " + eight(IDGR));
          print("     Attempt to reduce pointer table size is ignored.");
        }
        IERR = kReductionIgnored;
        return false;
      }
    bool same = true;
    for (int k = 0; k < positions && k < 3; ++k)
      same = same && size[static_cast<std::size_t>(k)] == old.alloc[static_cast<std::size_t>(k)];
    if (same && !d.sizes_without_table(IND)) {
      if (f.print_switch >= 1) print("     Pointer table already has requested size. IDGR: " + eight(IDGR));
      return false;
    }
    return true;
  }
  bool new_entry() {
    if (IERR == kNoTable) {
      p = code_precision(NTAB);
    } else {
      NREF = code_nref(NTAB);
      IREC = code_group_type(NTAB);
      p = code_precision(NTAB);
    }
    if (d.NGROUP >= RDIR73::MAX_GROUPS)
      return fail(-kTooManyHeaders,
                  " *** ERROR PTAB73, ERROR FLAG=" + ed::fmt_i(-kTooManyHeaders, 6) + " NGROUP:" + ed::fmt_i(201, 4),
                  "     Too many pointer tables. IDGR: " + eight(IDGR));
    ++d.NGROUP;
    IND = RDIR73::ind_of(d.NGROUP);
    d.set_name(IND, eight(IDGR));
    d.at(IND, IPDIR) = d.at(IND, IRSET) = 0;
    IERR = 0;
    if (f.print_switch >= 3) {
      print("     Pointer table to be created. IDGR: " + eight(IDGR) + " IND:" + ed::fmt_i(IND, 6));
      print("     NTAB:" + ed::fmt_i(NTAB, 6) + " NREF:" + ed::fmt_i(NREF, 3) + " IREC:" + ed::fmt_i(IREC, 3) +
            " ITAB:" + sizes(size));
    }
    return true;
  }

  // The new description in the entry: the old one cleared, the file, type code and read order set; a
  // table of given sizes must not exceed the largest table.
  bool describe() {
    if (NREF < 0 || NREF > 3)
      return fail(-kTableNotCreated,
                  " *** ERROR PTAB73, FLAG=" + ed::fmt_i(-kTableNotCreated, 6) +
                      " Failure to create pointer table. IDGR: " + eight(IDGR) + ed::fmt_i(NTAB, 6) + sizes(size),
                  "");
    status_so_far = IERR;
    for (int k : {IATAB, IPTAB, NWTAB, NWALL, IDSEQ, IPSEQ, IPHED, NWTB2, NWTB3, NWAL2, NWAL3, IDSQ2, IDSQ3})
      d.at(IND, k) = 0;
    d.at(IND, IFTAB) = f.output_unit();
    d.at(IND, NRTAB) = static_cast<I8>(p) * 100 + IREC * 10 + NREF;
    d.at(IND, IORDER) = f.read_order;
    const int n = std::max<I4>(NREF, 1);
    for (int k = 0; k < n; ++k) given = given && size[static_cast<std::size_t>(k)] >= 1;
    if (NREF >= 2 && given) {
      I8 product = 1;
      for (int k = 0; k < NREF; ++k) {
        product *= size[static_cast<std::size_t>(k)];
        if (product > max_table) break;
      }
      if (product > max_table)
        return fail(-kReferenceTooLarge, " *** ERROR PTAB73, ERROR FLAG=" + ed::fmt_i(-kReferenceTooLarge, 6),
                    "     Maximum reference value exceeded. IDGR: " + eight(IDGR) + " NTAB:" + ed::fmt_i(NTAB, 6) +
                        " ITAB:" + sizes(size));
    }
    return true;
  }

  // Group type 1 without all sizes: a table in the fixed core array, filled with 0.
  bool core_table() {
    I8 product = 1;
    for (int k = 0; k < NREF; ++k) product *= std::max<I4>(size[static_cast<std::size_t>(k)], 0);
    const I8 array = f.type1_array > 0 ? f.type1_array : 7;
    const I8 words = product + 1;
    I8 at = dhs::IACD03(array, words);
    d.at(IND, IATAB) = array;
    d.at(IND, IPTAB) = at;
    dhs::CDAC01(array, at, words, 0);
    if (NREF == 2) {
      d.at(IND, NWALL) = static_cast<I8>(size[0]) * 100000 + size[1];
      d.at(IND, IDSEQ) = 100000;
    } else {
      d.at(IND, NWALL) = size[0];
      d.at(IND, NWAL2) = size[1];
      d.at(IND, NWAL3) = size[2];
    }
    if (dhs_failed()) return allocation_failed(false);
    return true;
  }

  // A scratch array for a temporary table: a pool entry first, then the toolkit's table, where one pass
  // over the arrays that other groups' temporary tables hold completes one and tries again. False: none.
  bool scratch_array(I8& array) {
    for (int k = 0; k < f.pool_count; ++k)
      if (f.pool[static_cast<std::size_t>(k)] > 0) {
        array = f.pool[static_cast<std::size_t>(k)];
        assert(!named_by_another(array, 0));
        f.pool[static_cast<std::size_t>(k)] = static_cast<I4>(-array);
        f.pool_group[static_cast<std::size_t>(k)] = IND;
        return true;
      }
    std::string name = "POINTER TABLE " + eight(IDGR);
    name.resize(50, ' ');
    std::int32_t number = 0, st = 0;
    iftoolkit::UNTGET("PTAB73", name, number, st);
    for (int tries = 0; st != 0 && tries < iftoolkit::ScratchArrayTable::kEntries; ++tries) {
      std::string found = runenv::fit("POINTER TABLE", 50);  // the whole stored name comes back in it
      std::int32_t holder = 0, fs = 0;
      iftoolkit::UNTFND("PTAB73", found, holder, fs);
      if (fs != 0) break;
      I4 cs = 0;
      PTCL73(found.substr(14, 8), cs);
      if (cs < 0) break;
      iftoolkit::UNTGET("PTAB73", name, number, st);
    }
    array = number;
    assert(st != 0 || !named_by_another(array, 0));
    return st == 0;
  }

  // A temporary table in a scratch array, collecting records until it is completed.
  bool temporary_table() {
    I8 array = 0;
    if (!scratch_array(array)) {
      IERR = -kScratchNotLocated;
      print(" *** ERROR PTAB73, FLAG=" + ed::fmt_i(IERR, 6) + " Scratch array not available.");
      return false;
    }
    d.at(IND, IATAB) = array;
    d.at(IND, IPTAB) = dhs::IACD03(array, 0);
    d.at(IND, NWALL) = -1;
    if (NREF <= 1) {
      const std::array<std::int64_t, 1> zero{0};
      I8 pos = d.at(IND, IPTAB);
      dhs::NCDW01(array, pos, 1, zero);
    }
    if (dhs_failed()) return allocation_failed(false);
    return true;
  }

  // A table of the given sizes on the file behind its header, filled with 0; two-reference records of
  // group type 0 in whole-block placement get their chunks.
  bool file_table() {
    d.at(IND, NWALL) = size[0];
    if (NREF >= 2) {
      d.at(IND, NWAL2) = size[1];
      if (NREF == 3) d.at(IND, NWAL3) = size[2];
      if (NREF == 2) d.at(IND, IDSEQ) = 1;
    }
    // A table made anew holds the old one's entries: its header says their extents from the start (a result
    // set closed before finds them through it, also where the set is not closed again).
    if (old.had) {
      d.at(IND, NWTAB) = old.used[0];
      d.at(IND, NWTB2) = old.used[1];
      d.at(IND, NWTB3) = old.used[2];
    }
    I4 status = 0;
    detail::write_header(IDGR, IND, NREF, status);
    if (status != 0) {
      IERR = status;
      return false;
    }
    const I8 unit = f.output_unit();
    const I8 words = table_words(NREF, d.at(IND, NWALL), d.at(IND, NWAL2), d.at(IND, NWAL3));
    if (!fill_zero({0, unit}, d.at(IND, IPTAB), words)) return allocation_failed(true);
    if (NREF == 2 && IREC == 0 && p == 1 && !packed_placement()) {
      I8 ipos = 0;
      CHNK73(IDGR, size[0], 0, unit, ipos, 0, status);
      if (status < 0) {
        IERR = status;
        return false;
      }
    }
    return true;
  }

  bool lay_out() {
    const bool laid = !given && IREC == 1 && NREF >= 2 ? core_table() : !given ? temporary_table() : file_table();
    if (!laid) return false;
    if (f.print_switch >= 2) {
      print("     Pointer table created. IDGR: " + eight(IDGR) + " IND:" + ed::fmt_i(IND, 6));
      print("     NREF:" + ed::fmt_i(NREF, 3) + "ITAB:" + sizes(size));
    }
    return true;
  }

  // The old table's entries in the new one, with the used extents and the walk state.
  bool carry_entries_over() {
    if (!old.had || old.iptab < 1) return true;
    const Place from{old.iatab, old.iftab}, to{d.at(IND, IATAB), d.at(IND, IFTAB)};
    const I8 ptab = d.at(IND, IPTAB);
    bool ok = true;
    if (NREF <= 1) {
      ok = copy_words(from, old.iptab, to, ptab, old.used[0] + 1);
    } else if (given) {
      const std::array<I8, 3> w_old{old.alloc[0], old.alloc[1], NREF == 3 ? old.alloc[2] : 1},
          w_new{d.at(IND, NWALL), d.at(IND, NWAL2), NREF == 3 ? d.at(IND, NWAL3) : 1};
      for (I8 r1 = 1; ok && r1 <= old.used[0]; ++r1) {
        if (NREF == 2) {
          ok = copy_words(from, old.iptab + offset(2, {r1, 1, 0}, w_old), to, ptab + offset(2, {r1, 1, 0}, w_new),
                          old.used[1]);
        } else {
          for (I8 r2 = 1; ok && r2 <= old.used[1]; ++r2)
            ok = copy_words(from, old.iptab + offset(3, {r1, r2, 1}, w_old), to, ptab + offset(3, {r1, r2, 1}, w_new),
                            old.used[2]);
        }
      }
    } else {
      // Into a new temporary list: the old table's entries in table order, zeros included, as list entries 1,
      // 2 ... at IPTAB + 1 on, where the puts add theirs and the completion reads them.
      const I8 count = table_words(NREF, old.alloc[0], old.alloc[1], old.alloc[2]) - 1;
      ok = copy_words(from, old.iptab + 1, to, ptab + 1, count);
      d.at(IND, IDSEQ) = count;
    }
    if (!ok)
      return fail(write_status(-kTableWrite), " *** ERROR PTAB73, ERROR FLAG=" + ed::fmt_i(-kTableWrite, 6),
                  "     Error writing to pointer table.");
    d.at(IND, NWTAB) = old.used[0];
    d.at(IND, NWTB2) = old.used[1];
    d.at(IND, NWTB3) = old.used[2];
    d.at(IND, IDSQ2) = old.idsq2;
    d.at(IND, IDSQ3) = old.idsq3;
    d.at(IND, IORDER) = old.iorder;
    if (given || NREF <= 1) d.at(IND, IDSEQ) = old.idseq;
    return true;
  }

  // The old header and table area go back.
  bool release_old() {
    if (!old.had || old.alloc[0] < 1) return true;
    const I8 words = table_words(std::max<I4>(NREF, 0), old.alloc[0], old.alloc[1], old.alloc[2]);
    if (old.iatab > 0) {
      dhs::RECD03(old.iatab, old.iptab, words);
    } else if (old.iphed > 0 && detail::release_held(old.iftab, old.iphed, old.iptab - old.iphed + words)) {
      dhs::REMI03(old.iftab, old.iphed, old.iptab - old.iphed + words);
    }
    if (dhs_failed())
      return fail(write_status(-kTableNotReleased), " *** ERROR PTAB73, ERROR FLAG=" + ed::fmt_i(-kTableNotReleased, 6),
                  "     Error releasing pointer table.");
    return true;
  }
};

}  // namespace

void PTAB73(std::string_view IDGR, std::span<const I4> ITAB, I4 NTAB, I4& IERR) {
  detail::end_kept_selection();
  RFIL73& f = rfil73();
  if (f.output < 1) return;
  const FileKind kind = f.output_kind();
  if (kind == FileKind::formatted || kind == FileKind::unformatted)
    return sequential_definition(*f.output_slot(), IDGR, ITAB, NTAB);
  if (kind != FileKind::direct) return;
  std::array<I4, 3> size{};
  for (std::size_t k = 0; k < 3 && k < ITAB.size(); ++k) size[k] = ITAB[k];
  TableCreate t{IDGR, size, NTAB, IERR};
  if (!t.entry()) return;
  // A table that cannot be laid out or filled (a full disk) changes nothing that was: a group keeps the table
  // it had, entries and all, and a new group's entry holds its sizes without a table, marked so (IPHED -1),
  // which the same call made again lays out. The space taken for the table that failed stays taken.
  RDIR73& d = rdir73();
  std::array<I8, RDIR73::WORDS> before{};
  std::copy_n(&d.at(t.IND, 0), RDIR73::WORDS, before.begin());
  if (!t.describe() || !t.lay_out() || !t.carry_entries_over()) {
    // A scratch array lent to the new temporary table goes back with it.
    if (d.at(t.IND, NWALL) == -1 && d.at(t.IND, IATAB) > 0 && d.at(t.IND, IATAB) != before[IATAB])
      give_back_array(t.IND);
    if (t.old.had) {
      std::copy_n(before.begin(), RDIR73::WORDS, &d.at(t.IND, 0));
    } else if (d.at(t.IND, IATAB) <= 0 && d.at(t.IND, NWALL) != 0) {
      d.at(t.IND, IPTAB) = 0;
      d.at(t.IND, IPHED) = -1;
    }
    return;
  }
  if (!t.release_old()) return;
  rewrite_set_directory(IDGR, t.IND);
  if (IERR == 0 || IERR == kTableExists) IERR = t.status_so_far;
}

}  // namespace ifrecords

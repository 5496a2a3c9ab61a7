// ifrecords/put_records.cpp: putting one whole record on the current output file (PRES73 from 4-byte
// reals, PRES73_R likewise, PRES73_D from 8-byte reals). On a direct-access results file the record's
// place comes from its group's pointer table (created temporary or widened as needed), its space from the
// file's packed record area (or, one record per block, the MD-file's account or the chunks), and records
// of group type 5 are chained behind the one already under the same identification. One core serves the
// three variants. A table on the file is read and written through the held table (held_table.hpp).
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
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"

namespace ifrecords {

I8 first_not_finite(std::span<const float> V) { return detail::any_not_finite(V) ? detail::place_not_finite(V, false) : 0; }
I8 first_not_finite(std::span<const double> V) {
  return detail::any_not_finite(V, false) ? detail::place_not_finite(V, false) : 0;
}

NotFinite& not_finite() {
  static NotFinite area;
  return area;
}

namespace detail {

template <class Real>
I8 place_not_finite(std::span<const Real> v, bool narrowed) {
  for (std::size_t k = 0; k < v.size(); ++k)
    if (any_not_finite(v.subspan(k, 1), narrowed)) return static_cast<I8>(k + 1);
  return 0;
}
template I8 place_not_finite<float>(std::span<const float>, bool);
template I8 place_not_finite<double>(std::span<const double>, bool);

void refuse_not_finite(std::string_view name, I4 NREF, const std::array<I8, 3>& ref, I8 word, double value, I8 number) {
  NotFinite& n = not_finite();
  n.name = eight(name);
  n.NREF = std::clamp<I4>(NREF, 0, 3);
  std::string refs = n.NREF > 0 ? " IREF:" : number > 0 ? " No.:" + platform::edit::fmt_i(number, 8) : "";
  for (std::size_t k = 0; k < 3; ++k) {
    n.IREF[k] = k < static_cast<std::size_t>(n.NREF) ? static_cast<I4>(std::clamp<I8>(ref[k], INT32_MIN, INT32_MAX)) : 0;
    if (k < static_cast<std::size_t>(n.NREF)) refs += platform::edit::fmt_i(n.IREF[k], 8);
  }
  n.number = n.NREF == 0 ? std::max<I8>(number, 0) : 0;
  n.word = word;
  n.value = value;
  std::string v = platform::edit::fmt_e(value, 16, 8, 1);
  v.erase(0, v.find_first_not_of(' '));
  print("     Value is not a finite number, the record is not written. IDGR: " + eight(name) + refs);
  print("     Word:" + platform::edit::fmt_i(word, 8) + " Value: " + v);
}

}  // namespace detail

namespace {

using detail::dhs_failed;
using detail::eight;
using detail::print;

namespace ed = platform::edit;

constexpr I8 conversion_buffer = 1028;  // words converted per transfer

// Integer value of a record word: rounded to the nearest, halves away from zero (saturating).
template <class Real>
I8 word_int(Real v) {
  const double d = static_cast<double>(v);
  if (!(std::fabs(d) < 9.0e18)) return d < 0 ? INT64_MIN / 2 : INT64_MAX / 2;
  return detail::nearest(d);
}

// The status of a failed data-handling step: the file is read only (-219 write, -319 allocation) gives
// -7319 with the error word reset; otherwise FALLBACK.
I4 dhs_status(I4 fallback) { return detail::read_only_status(fallback); }

const char* status_line(I4 status) {
  switch (status) {
    case -kTableWrite: return "     Error writing to pointer table.";
    case -kAddressableWrite: return "     Error writing to addressable results file.";
    case -kRecordAllocation: return "     Error in allocation of result file record.";
    case -kWriteNotAllowed: return "     Writing is not allowed on this file.";
    case -kTableRead: return "     Error reading from pointer table.";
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
  int precision = 1;  // of the group's records
  I8 NA = 0;          // words of space the record takes
  I8 placed = 0;      // the record's place, when it was entered with its new table entry
  I8 table_units = -1;  // the units of its table on the file as the held table takes them (-1: not yet asked)
  // The table's counters that a put moves.
  static constexpr std::array<int, 5> kCounters{NWTAB, NWTB2, NWTB3, IDSEQ, IPSEQ};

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
    detail::print_error_return_with_dhs("PRES73", status);
    if (f.print_switch >= 0) print("     Pointer table error. IDGR:" + eight(NAME) + ed::fmt_i(NREF, 8) + refs());
  }
  void corrupted() {
    detail::report_corrupted_table(NAME, IND);
    fail(-kTableCorrupted);
  }
  // Widens the table to SIZES; false after a failure (reported).
  bool widen(const std::array<I4, 3>& sizes) {
    I4 s = 0;
    PTAB73(NAME, sizes, NREF, s);
    if (s < 0 || dhs_failed()) {
      fail(s < 0 ? s : -kTableAllocation);
      return false;
    }
    IERR = kOutsideTable;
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
  // The table entry at P: in the CD-array when IATAB is positive, else on the MD-file, through the held table
  // (the table's sizes, which no step of a put changes once it reads its entry, taken once).
  bool entry_io(I8 P, I8& value, bool write) {
    if (d.at(IND, IATAB) <= 0) {
      if (d.at(IND, IFTAB) <= 0) return !dhs_failed();
      if (table_units < 0) table_units = detail::held_words(IND);
      return detail::held_entry(d.at(IND, IFTAB), d.at(IND, IPTAB), table_units, P, value, write);
    }
    std::array<std::int64_t, 1> w{value};
    I8 p = P;
    if (write) dhs::NCDW01(d.at(IND, IATAB), p, 1, w);
    else dhs::NCDR01(d.at(IND, IATAB), p, 1, w);
    value = w[0];
    return !dhs_failed();
  }
  // The link word in front of the record at POS (precision 2: one 8-byte word; else L 4-byte units).
  bool link_io(I8 L, I8 pos, I8& value, bool write) {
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
      const std::span<std::int32_t> values(w.data(), n);
      if (!write) dhs::MARS02(file, p, L, values);
      else if (!dhs::write_held_halves(file, p, values)) dhs::MAWS02(file, p, L, values);
      if (L == 2) std::memcpy(&value, w.data(), 8);
      else value = w[0];
    }
    return !dhs_failed();
  }
  // Space for NA words (and a link word in front when LINKED); returns the record's position, 0 on failure.
  I8 allocate(I8 L, bool linked) {
    const I8 file = d.at(IND, IFTAB);
    if (precision == 2) {
      const I8 at = detail::record_words(file, NA + (linked ? 1 : 0));
      return dhs_failed() ? 0 : at + (linked ? 1 : 0);
    }
    if (!linked && NREF == 2 && !packed_placement()) {
      I8 at = 0;
      I4 s = 0;
      CHNK73(NAME, static_cast<I4>(ref[0]), NREF, file, at, NA, s);
      if (s < 0) {
        IERR = s;
        return -1;
      }
      return dhs_failed() ? 0 : at;
    }
    const I8 at = detail::record_units(file, NA + (linked ? L : 0));
    return dhs_failed() ? 0 : at + (linked ? L : 0);
  }

  // FAIL's lines, and false for the phase that failed.
  bool failed(I4 status) {
    fail(status);
    return false;
  }

  // Puts the record on a direct-access results file: the group's table, the table entry of the record's
  // references, then the record's space and words.
  void direct() {
    detail::last_places().put = {};
    if (!open_table()) return;
    const I8 NW = word_int(word(1));
    read_references();  // the error lines name them, whatever fails
    // An entry of sizes whose table was never laid out (an allocation that failed, a temporary table without
    // its scratch array): no place of an entry can be told. Sizes of 0 are widened to a new table below.
    if (d.sizes_without_table(IND)) return corrupted();
    precision = code_precision(d.at(IND, NRTAB));
    NA = std::max<I8>(NW, NWR);
    // A put that fails after it took its entry gives the entry back: a temporary table's counters as they were
    // (no entry leads to a record whose words were never written), and a group without references its count
    // (no number is left empty); any other table its used extents, which the same put raises again and writes
    // to the header (a failure may have come before its header was written). The same put made again stores
    // the record where it would have gone.
    const bool temporary = d.at(IND, NWALL) == -1;
    std::array<I8, kCounters.size()> counters_before;
    for (std::size_t k = 0; k < kCounters.size(); ++k) counters_before[k] = d.at(IND, kCounters[k]);
    enter_and_write(NW);
    if (IERR >= 0) return;
    const std::size_t restored = temporary ? kCounters.size() : 3;  // all, or the used extents
    for (std::size_t k = 0; k < restored; ++k) d.at(IND, kCounters[k]) = counters_before[k];
    if (!temporary && NREF == 0) d.at(IND, IDSEQ) = counters_before[3];
  }

  // The record's table entry taken, then its space and words (NW its length).
  void enter_and_write(I8 NW) {
    I8 P = 0, entry = 0;
    bool read_entry = true;
    if (NREF == 0) {
      if (!next_sequence_entry(P, read_entry)) return;
    } else {
      if (NW < 0) return;  // a definition record: nothing is written on this kind
      if (!check_references()) return;
      if (NREF == 1 ? !single_reference_entry(P, entry, read_entry) : !multi_reference_entry(P, read_entry)) return;
    }
    if (d.at(IND, NWALL) == -1) {
      d.at(IND, IPSEQ) = P;
    } else if (read_entry) {
      if (!entry_io(P, entry, false)) return fail(-kTableRead);
    }
    place_and_write(P, entry);
  }

  // The group's table on the output. A group without one gets a temporary table of its kind: code NREF
  // for group types 0 and 1, ten times the type for 2, 3 and 5, NREF + 40 for a text group; so does a group
  // whose temporary table could not be made (a put that failed there, made again, stores its record).
  bool open_table() {
    I4 s = 0;
    FGRO73(NAME, IND, NREF, GT, s);
    IERR = 0;
    if (s == kUnknownGroup) NREF = 1;
    const bool table = s != kNoTable && s != kUnknownGroup;
    if (!numbers_finite(table && IND > 0, !(table && IND > 0 && code_precision(d.at(IND, NRTAB)) == 2))) return false;
    const bool again = IND > 0 && d.at(IND, NWALL) == -1 && d.layout_failed(IND);
    if (table && !again) return true;
    I4 code = -1;
    if (GT == 0 || GT == 1) code = NREF;
    else if (GT == 2 || GT == 3 || GT == 5) code = GT * 10;
    else if (GT == 4) code = NREF + 40;
    if (code >= 0) {
      const std::array<I4, 3> temporary{-1, 0, 0};
      I4 t = 0;
      PTAB73(NAME, temporary, code, t);
      if (t < 0) return failed(t);
    }
    FGRO73(NAME, IND, NREF, GT, s);
    if (dhs_failed()) return failed(-kTableAllocation);
    if (IND <= 0) return failed(-kTableNotCreated);  // no table could be made for this group
    return true;
  }

  // The words the put writes hold no number that is not finite (as 4-byte reals where NARROWED); else the
  // record is refused before anything is touched: -7315 as a failed write. Out of line, so that the put's own
  // steps stay as compact as they were.
  [[gnu::noinline]] bool numbers_finite(bool table, bool narrowed) {
    const auto N = static_cast<std::size_t>(std::clamp<I8>(std::min<I8>(NWR, MAXW), 0, static_cast<I8>(RDATA.size())));
    const I8 w = detail::first_not_finite_word(GT, NREF, 1, RDATA.first(N), narrowed);
    return w == 0 || refused(w, table, narrowed);
  }
  // The refusal for word W: a group without references numbers the record as the next of its TABLE (1 without
  // one). False.
  [[gnu::noinline, gnu::cold]] bool refused(I8 w, bool table, bool narrowed) {
    read_references();
    const Real x = RDATA[static_cast<std::size_t>(w - 1)];
    detail::refuse_not_finite(NAME, NREF, ref, w, narrowed ? static_cast<double>(static_cast<float>(x)) : static_cast<double>(x),
                              table ? d.at(IND, NWTAB) + 1 : 1);
    IERR = -kAddressableWrite;
    detail::print_error_return_with_dhs("PRES73", IERR);
    return false;
  }

  // A group without references: the next entry of its sequence, the table widened when it is full.
  bool next_sequence_entry(I8& P, bool& read_entry) {
    if (f.print_switch > 1) print("     PRES73, IDGR: " + eight(NAME));
    const I8 S = d.at(IND, NWTAB) + 1;
    d.at(IND, IDSEQ) = S;
    const I8 nwall = d.at(IND, NWALL);
    if (nwall == 0) {
      corrupted();
      return false;
    }
    if (nwall > 0 && nwall < S) {
      if (S > INT32_MAX) return failed(-kReferenceTooLarge);
      if (!widen({static_cast<I4>(S), 0, 0})) return false;
      if (d.at(IND, NWTAB) < S) {
        d.at(IND, NWTAB) = S;
        if (!header()) return false;
      }
    }
    P = d.table_entry(IND, 1, {S, 0, 0});
    d.at(IND, NWTAB) = std::max(d.at(IND, NWTAB), S);
    if (nwall == -1) read_entry = false;
    return true;
  }

  // The record's references from its words (the third word first for a one-reference group of type 3,
  // the sixth second for a two-reference group of type 5).
  void read_references() {
    if (NREF < 1) return;
    const bool third = GT == 3 && NREF == 1;
    ref[0] = word_int(word(third ? 3 : 2));
    if (NREF >= 2) ref[1] = word_int(word(GT == 5 && NREF == 2 ? 6 : 3));
    if (NREF >= 3) ref[2] = word_int(word(4));
  }
  // The references, each positive and within the table's reach.
  bool check_references() {
    if (f.print_switch > 3) print("     PRES73, IDGR: " + eight(NAME) + refs());
    for (int k = 0; k < std::min<I4>(NREF, 3); ++k)
      if (ref[static_cast<std::size_t>(k)] < 1) {
        print("     Reference is zero or negative. IDGR:" + eight(NAME) + "  NREF:" + ed::fmt_i(NREF, 8) + "  IREF:" +
              refs());
        return failed(-kReferenceNotPositive);
      }
    if (NREF > 3) return failed(-kUnsupportedGroupType);
    for (int k = 0; k < NREF; ++k)
      if (ref[static_cast<std::size_t>(k)] > 2147300000) return failed(-kReferenceTooLarge);
    return true;
  }

  // One reference R: entry R of the table. An open table (NWALL -1) has its new entries up to R set to
  // zero; a table of fixed size is widened to reach R.
  bool single_reference_entry(I8& P, I8& entry, bool& read_entry) {
    const I8 nwall = d.at(IND, NWALL);
    const I8 r = ref[0];
    if (nwall == -1) {
      if (d.at(IND, NWTAB) < r) {
        I8 from = d.table_entry(IND, 1, {d.at(IND, NWTAB) + 1, 0, 0});
        const I8 count = r - d.at(IND, NWTAB);
        if (count != 1 || !enter_new_record(from)) {
          dhs::CDAC01(d.at(IND, IATAB), from, count, 0);
          if (dhs_failed()) return failed(dhs_status(-kTableWrite));
        }
        read_entry = false;
      }
    } else if (nwall >= 0) {
      if (nwall < r && !widen({static_cast<I4>(r), 0, 0})) return false;
      if (d.at(IND, NWTAB) < r) {
        d.at(IND, NWTAB) = r;
        if (!header()) return false;
      }
    }
    P = d.table_entry(IND, 1, ref);
    d.at(IND, NWTAB) = std::max(d.at(IND, NWTAB), r);
    d.at(IND, IDSEQ) = r;
    if (nwall == -1 && read_entry) {
      if (!entry_io(P, entry, false)) return failed(-kTableRead);
      read_entry = false;
    }
    return true;
  }

  // The new entry P of an open table in a CD-array is set to zero, the record's space taken, and the
  // entry set to its place, with nothing able to fail or touch the pool in between when the space comes
  // from the file's current area and the entry's block is in a buffer: then the entry is written once,
  // with the place, leaving the pool as the two writes would. False, with nothing done, otherwise.
  bool enter_new_record(I8 P) {
    if (GT == 5 || precision == 2 || d.at(IND, IATAB) <= 0) return false;
    const I8 file = d.at(IND, IFTAB), at = detail::carved_units(file, NA);
    I8 p = P;
    if (at < 1 || !dhs::write_held_cd_words(d.at(IND, IATAB), p, std::array<std::int64_t, 1>{at})) return false;
    placed = detail::record_units(file, NA);
    return true;
  }

  // Two or three references: an open table takes the next entry of its sequence and raises the highest
  // references used; a fixed one is widened to reach them and gives the entry at their row-major place.
  bool multi_reference_entry(I8& P, bool& read_entry) {
    const I8 nwall = d.at(IND, NWALL);
    if (nwall < 0 && nwall != -1) {
      corrupted();
      return false;
    }
    const int used[3] = {NWTAB, NWTB2, NWTB3};
    if (nwall == -1) {
      const I8 S = d.at(IND, IDSEQ) + 1;
      d.at(IND, IDSEQ) = S;
      P = d.at(IND, IPTAB) + S;
      for (int k = 0; k < NREF; ++k) d.at(IND, used[k]) = std::max(d.at(IND, used[k]), ref[static_cast<std::size_t>(k)]);
      read_entry = false;
      return true;
    }
    const int alloc[3] = {NWALL, NWAL2, NWAL3};
    bool beyond = false;
    std::array<I4, 3> sizes{};
    for (int k = 0; k < NREF; ++k) {
      const I8 dim = d.at(IND, alloc[k]);
      beyond = beyond || ref[static_cast<std::size_t>(k)] > dim;
      sizes[static_cast<std::size_t>(k)] = static_cast<I4>(std::max(dim, ref[static_cast<std::size_t>(k)]));
    }
    if (beyond && !widen(sizes)) return false;
    bool raised = false;
    for (int k = 0; k < NREF; ++k)
      if (ref[static_cast<std::size_t>(k)] > d.at(IND, used[k])) {
        d.at(IND, used[k]) = ref[static_cast<std::size_t>(k)];
        raised = true;
      }
    if (raised && !header()) return false;
    d.at(IND, IDSEQ) = ref[0];
    d.at(IND, IDSQ2) = ref[1];
    if (NREF == 3) d.at(IND, IDSQ3) = ref[2];
    P = d.table_entry(IND, NREF, ref);
    return true;
  }

  // The record's space and words for table entry P holding ENTRY: chained behind the records of its
  // references (group type 5), or new space entered at P; a record already established stays as it is.
  // The words go to the file before the entry or the chain's link that leads to them: a put that fails
  // leaves no way to a record without its words, and the same put made again stores it.
  void place_and_write(I8 P, I8 entry) {
    if (GT == 5) return chain_record(P, entry);
    if (entry > 0) return established(P, entry);
    if (placed > 0 || entry < 0) {
      // Entered with its new entry of a temporary table (a failure gives the entry back), or an entry below
      // 0 taken as the place as it stands.
      const I8 at = placed > 0 ? placed : entry;
      if (write_data(at)) written(at);
      return;
    }
    const I8 at = allocate(0, false);
    if (at < 0) return fail(IERR);
    if (at == 0) return fail(dhs_status(-kRecordAllocation));
    if (!write_data(at)) return;
    I8 pos = at;
    if (!entry_io(P, pos, true)) return fail(dhs_status(-kTableWrite));
    written(at);
  }

  // Group type 5: space for the record with a zero link word in front, entered at P when it is the first
  // of its references, else linked behind the chain's last record.
  void chain_record(I8 P, I8 entry) {
    const I8 L = dhs::MDIP02(d.at(IND, IFTAB));
    const bool first = entry == 0 || (entry < 0 && NREF != 1) || (d.at(IND, NWALL) <= 0 && NREF != 1);
    if (entry < 0 && NREF == 1) return established(P, entry);
    I8 last = 0;
    if (!first) {
      // Follow the chain to its last record; one that comes back to a record it passed is damaged. Its links
      // are read and written through the pool: the held table goes to the file first.
      if (!detail::release_held_file(d.at(IND, IFTAB), false)) return fail(dhs_status(-kTableWrite));
      I8 count = 0;
      if (!detail::walk_chain(d.at(IND, IFTAB), precision, entry, last, count)) {
        if (dhs_failed()) return fail(dhs_status(-kRecordAllocation));
        detail::report_chain_loop(NAME, entry);
        return fail(-kRecordDestroyed);
      }
    }
    const I8 at = allocate(L, true);
    if (at == 0) return fail(dhs_status(-kRecordAllocation));
    I8 zero = 0, pos = at;
    if (!link_io(L, at, zero, true)) return fail(dhs_status(-kTableWrite));
    if (!write_data(at)) return;
    if (first ? !entry_io(P, pos, true) : !link_io(L, last, pos, true)) return fail(dhs_status(-kTableWrite));
    if (!first) d.at(IND, IPSEQ) = P;
    written(at);
  }

  void established(I8 P, I8 entry) {
    IERR = kAlreadyEstablished;
    if (f.print_switch < 0) return;
    print("     Record is already established. IDGR:" + eight(NAME) + ed::fmt_i(NREF, 8) + refs());
    print(std::string(20, ' ') + ed::fmt_i(IND, field) + ed::fmt_i(d.at(IND, IATAB), field) +
          ed::fmt_i(d.at(IND, IFTAB), field) + ed::fmt_i(P, field) + ed::fmt_i(entry, field));
  }

  // M values of 4 bytes from value DONE on written at P in one held write (dhs::write_held_halves): reals of
  // 4 bytes keep their bits, so they are copied straight from the caller's array. False, with nothing
  // done, where the write is not held, and for reals of 8 bytes (they are converted first).
  bool held_bits(I8 file, I8& p, I8 done, I8 m) {
    if constexpr (std::is_same_v<Real, float>)
      return dhs::write_held_halves(
          file, p, std::span<const std::int32_t>(reinterpret_cast<const std::int32_t*>(RDATA.data() + done), static_cast<std::size_t>(m)));
    return false;
  }

  // The record's words at AT; false after a failure (reported).
  bool write_data(I8 at) {
    const I8 N = std::min<I8>(std::min<I8>(NWR, MAXW), static_cast<I8>(RDATA.size()));
    if (MAXW < NWR) IERR = kLongerThanBuffer;
    const I8 file = d.at(IND, IFTAB);
    I8 p = at;
    for (I8 done = 0; done < N; done += conversion_buffer) {
      const I8 m = std::min(conversion_buffer, N - done);
      if (precision == 2) {
        std::array<std::int64_t, conversion_buffer> w;  // only its first M words are set and written
        for (I8 k = 0; k < m; ++k)
          w[static_cast<std::size_t>(k)] = std::bit_cast<std::int64_t>(static_cast<double>(RDATA[static_cast<std::size_t>(done + k)]));
        dhs::MAWT02(file, p, m, std::span<const std::int64_t>(w.data(), static_cast<std::size_t>(m)));
      } else if (!held_bits(file, p, done, m)) {
        std::array<std::int32_t, conversion_buffer> w;
        for (I8 k = 0; k < m; ++k)
          w[static_cast<std::size_t>(k)] = std::bit_cast<std::int32_t>(static_cast<float>(RDATA[static_cast<std::size_t>(done + k)]));
        const std::span<const std::int32_t> values(w.data(), static_cast<std::size_t>(m));
        if (std::is_same_v<Real, float> || !dhs::write_held_halves(file, p, values)) dhs::MAWS02(file, p, m, values);
      }
      if (dhs_failed()) {
        fail(dhs_status(-kAddressableWrite));
        return false;
      }
    }
    return true;
  }
  // The place of the record this put stored, for the partial put that may follow.
  void written(I8 at) { detail::last_places().put = {d.at(IND, IFTAB), at, precision}; }
};

// How the special records (IEND, FORMAT...) of at most four words are written on a formatted file.
enum class Special { F8_2, F16_2, F16_8 };

// The sequential kinds: the record's lines (formatted) or unformatted records, in file order.
template <class Real>
struct SequentialPut {
  std::string_view NAME;
  I4 NWR;
  std::span<const Real> RDATA;
  I4& MAXW;
  I4& IERR;
  Special special;
  bool iend_special;    // the unformatted kind takes IEND as a special name
  bool formatted_file;  // the slot's type is FORMATTED (it stays during the put)
  FileSlot& slot;
  RFIL73& f = rfil73();
  I4 GT = 0, NREF = 0;  // the record's group type and reference count

  bool formatted() const { return formatted_file; }
  int width() const { return slot.width <= 16 ? 16 : slot.width; }
  double word(I8 k) const {
    return k >= 1 && k <= static_cast<I8>(RDATA.size()) ? static_cast<double>(RDATA[static_cast<std::size_t>(k - 1)]) : 0.0;
  }
  bool fail(I4 status, int ios) {
    IERR = status;
    print(status == -kFormattedWrite ? "     Error writing to formatted results file."
                                     : "     Error writing to unformatted results file.");
    print("     Fortran I/O Status value:" + ed::fmt_i(ios, 6));
    detail::print_error_return_with_dhs("PRES73", status);
    return false;
  }
  bool line(std::string_view text) {
    const int ios = platform::recio::write_line(static_cast<int>(slot.unit), text);
    return ios == 0 || fail(-kFormattedWrite, ios);
  }
  bool record(const std::vector<std::byte>& bytes) {
    const int ios = platform::recio::write_record(static_cast<int>(slot.unit), bytes);
    return ios == 0 || fail(-kUnformattedWrite, ios);
  }
  // Formatted: values A..B (words) after a first field FIRST (the name or 8 blanks), four to a line. The
  // lines, each with its end, are laid out in the table's line buffer and written at once.
  bool lines(std::string_view first, I8 a, I8 b, int w) {
    if (w != 16 && w != 24) return true;  // other widths write nothing
    const int d = w == 24 ? 16 : 8;
    const std::size_t head = std::max<std::size_t>(first.size(), 8), wide = static_cast<std::size_t>(w);
    const std::size_t count = b >= a ? static_cast<std::size_t>(b - a + 1) : 0, rows = count == 0 ? 1 : (count + 3) / 4;
    std::string& buffer = f.line_out;
    if (buffer.size() < head + rows * (8 + 4 * wide + 1)) buffer.resize(head + rows * (8 + 4 * wide + 1));
    char* const l = buffer.data();
    std::memcpy(l, first.data(), first.size());
    std::size_t used = first.size();
    const I8 have = static_cast<I8>(RDATA.size());
    bool finite = true;
    for (I8 k = a; k <= b; k += 4) {
      if (k > a) {
        l[used] = '\n';
        std::memset(l + used + 1, ' ', 8);
        used += 9;
      }
      // The line's values straight from the caller's words; words beyond them are written as 0.
      const auto n = static_cast<std::size_t>(std::min<I8>(4, b - k + 1));
      std::span<const Real> row;
      std::array<Real, 4> padded{};
      if (k >= 1 && k - 1 + static_cast<I8>(n) <= have) {
        row = RDATA.subspan(static_cast<std::size_t>(k - 1), n);
      } else {
        for (std::size_t i = 0; i < n; ++i)
          if (const I8 at = k + static_cast<I8>(i); at >= 1 && at <= have) padded[i] = RDATA[static_cast<std::size_t>(at - 1)];
        row = std::span<const Real>(padded.data(), n);
      }
      finite = ed::put_pe_fields(l + used, row, w, d) && finite;
      used += n * wide;
    }
    if (!finite) return refused_among(a, b);  // before its lines are written
    l[used++] = '\n';
    const int ios = platform::recio::write_lines(static_cast<int>(slot.unit), std::string_view(l, used));
    return ios == 0 || fail(-kFormattedWrite, ios);
  }
  // Unformatted: values as 4-byte reals at width 16 or below, 8-byte reals at 24.
  void append_values(std::vector<std::byte>& b, std::span<const double> v, bool wide) const {
    for (double x : v) {
      if (wide) {
        const auto* p = reinterpret_cast<const std::byte*>(&x);
        b.insert(b.end(), p, p + 8);
      } else {
        const float y = static_cast<float>(x);
        const auto* p = reinterpret_cast<const std::byte*>(&y);
        b.insert(b.end(), p, p + 4);
      }
    }
  }
  bool head_record(std::string_view name, std::array<double, 4> v, bool wide) {
    std::vector<std::byte> b(8);
    const std::string n = eight(name);
    std::memcpy(b.data(), n.data(), 8);
    append_values(b, v, wide);
    return record(b);
  }
  std::array<double, 4> four(I8 from) const { return {word(from), word(from + 1), word(from + 2), word(from + 3)}; }

  // Word K (1-based, one the caller gave) as the 4 bytes of packed text it holds: taken from a 4-byte real as it
  // stands, since through a double the pattern of a signaling NaN comes back quieted, another character (bytes
  // 80 to BF before 7F or FF).
  std::int32_t packed_word(I8 k) const {
    const Real x = RDATA[static_cast<std::size_t>(k - 1)];
    if constexpr (std::is_same_v<Real, float>) return std::bit_cast<std::int32_t>(x);
    else return std::bit_cast<std::int32_t>(static_cast<float>(x));
  }
  // The packed text line at word T (1-based): its characters and its packed length in words, or false
  // when the line would end beyond the words available.
  bool text_line(I8 t, I8 available, std::string& text, I8& words) const {
    if (t > available) return false;
    const std::int32_t header = packed_word(t);
    words = header % 256;
    if (words < 1 || t + words - 1 > available) return false;
    std::vector<std::int32_t> packed(static_cast<std::size_t>(words));
    for (I8 k = 0; k < words; ++k) packed[static_cast<std::size_t>(k)] = packed_word(t + k);
    I8 nchar = 0, nw = 0;
    dhs::PKTX00(text, nchar, packed, nw, 2);
    return true;
  }
  // Where a cut text record resumes: the current input's resume state (the table's own without one).
  void resume_at(I8 next_line, I8 count) {
    Resume& r = f.text_resume();
    r.next_line = next_line;
    r.line_count = count;
  }
  // COUNT text lines from word T on: lines of 72 characters, or (BLOCK) lines of CHARS characters behind
  // 8 blanks. Every line is checked against the words the caller gave; false when cut or failed.
  bool text_lines(I8& t, I8 count, bool block, I8 chars) {
    const I8 available = std::min<I8>(std::min<I8>(MAXW, NWR), static_cast<I8>(RDATA.size()));
    const I8 len = block ? std::max<I8>(chars, 0) : 0;
    for (I8 i = 1; i <= count; ++i) {
      std::string text(block ? 64 : 72, ' ');
      I8 words = 0;
      if (!text_line(t, available, text, words)) {
        // The line does not fit what the caller gave: the rest goes to the partial put.
        IERR = kLongerThanBuffer;
        MAXW = static_cast<I4>(t - 1);
        resume_at(i, count);
        return false;
      }
      const std::string chars_out = block ? text.substr(0, static_cast<std::size_t>(std::min<I8>(len, 64))) : text;
      const std::string out = block ? std::string(8, ' ') + chars_out : chars_out;
      const auto* b = reinterpret_cast<const std::byte*>(chars_out.data());
      if (formatted() ? !line(out) : !record(std::vector<std::byte>(b, b + chars_out.size()))) return false;
      if (f.print_switch > 2) print(std::string(8, ' ') + chars_out);
      t += words;
    }
    return true;
  }

  void run() {
    // The name cut or padded to 8 characters, laid out in place (no string is built per record).
    std::uint64_t mask = 0;
    const std::uint64_t name_word = detail::padded_word(NAME, mask);
    char padded[8];
    std::memcpy(padded, &name_word, 8);
    const std::string_view name(padded, 8);
    detail::copy_name(slot.look_ahead, name);
    const bool is_iend = is_field(name, "IEND"), is_format = std::memcmp(padded, "FORMAT", 6) == 0;
    I8 IND = 0;
    I4 s = 0;
    I8 NW = word_int(word(1));
    const bool record_size = !formatted() && runenv::same_field(name, "IRECSIZE");
    if (!formatted() && ((is_iend && iend_special) || is_format)) {
      NW = 4;
    } else if (!record_size) {
      FGRI73(NAME, IND, NREF, GT, s);
    }
    // Formatted lines of numbers are checked as their fields are written (lines), the other layouts here.
    if (!formatted() && !numbers_finite()) return;
    if (record_size) slot.record_size = static_cast<I4>(word_int(word(2)));
    const int w = width();
    bool ok = true;
    if (GT == 0 || GT == 1) {
      ok = formatted() ? counted_formatted(name, NW, is_iend || is_format, w) : counted_unformatted(NW, w);
    } else if (GT == 4 && NREF <= 1) {
      I8 t = NREF == 0 ? 6 : 5;
      if (NREF == 0) {
        ok = formatted() ? lines(name, 2, 5, 16) : head_record(name, four(2), false);
        ok = ok && text_lines(t, word_int(word(4)), false, 0);
      } else {
        // The first value is written as 4; the caller's array is left as it is.
        std::array<double, 4> v = four(1);
        v[0] = formatted() ? 4.0 : v[0];
        if (formatted() && !numbers_finite()) {
          ok = false;
        } else if (formatted()) {
          std::string l(name);
          for (double x : v) l += ed::fmt_e(x, 16, 8, 1);
          ok = line(l);
        } else {
          ok = head_record(name, v, false);
        }
        const I8 c1 = word_int(word(3)), c2 = word_int(word(4));
        ok = ok && text_lines(t, c1 / 100, true, c1 % 100) && text_lines(t, c2 / 100, true, c2 % 100);
      }
    } else if (GT == 4 && formatted()) {
      // A text group with two or three references has no formatted layout: nothing is written.
    } else {
      ok = line_group(name, NW, w);
    }
    if (!ok) return;
    if (is_format) slot.width = static_cast<I4>(std::trunc(word(2)));
    if (is_iend) slot.look_ahead = std::string(8, ' ');
  }

  // The words the put writes hold no number that is not finite (an unformatted file of width 16 takes them
  // as 4-byte reals); else the record is refused before a line of it is written: the kind's write error. Out
  // of line, as the put's own steps were.
  [[gnu::noinline]] bool numbers_finite() {
    const auto N = static_cast<std::size_t>(std::clamp<I8>(std::min<I8>(NWR, MAXW), 0, static_cast<I8>(RDATA.size())));
    const bool narrowed = !formatted() && width() <= 16;
    const I8 w = detail::first_not_finite_word(GT, NREF, 1, RDATA.first(N), narrowed);
    return w == 0 || refused(w, narrowed);
  }
  // The refusal for the first word of A..B, formatted, that is not finite. False.
  [[gnu::noinline, gnu::cold]] bool refused_among(I8 a, I8 b) {
    const I8 have = static_cast<I8>(RDATA.size()), from = std::clamp<I8>(a, 1, have + 1), last = std::min(b, have);
    const auto words = RDATA.subspan(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(std::max<I8>(last - from + 1, 0)));
    return refused(detail::first_not_finite_word(GT, NREF, from, words, false), false);
  }
  // The refusal for word W. False.
  [[gnu::noinline, gnu::cold]] bool refused(I8 w, bool narrowed) {
    std::array<I8, 3> ref{};
    const std::array<I8, 3> at = reference_words(GT, NREF);
    for (std::size_t k = 0; k < static_cast<std::size_t>(std::clamp<I4>(NREF, 0, 3)); ++k) ref[k] = word_int(word(at[k]));
    const double x = word(w);
    detail::refuse_not_finite(NAME, NREF, ref, w, narrowed ? static_cast<double>(static_cast<float>(x)) : x);
    IERR = formatted() ? -kFormattedWrite : -kUnformattedWrite;
    detail::print_error_return_with_dhs("PRES73", IERR);
    return false;
  }

  // NAME is the record's name cut or padded to 8 characters (as run() has it).
  bool counted_formatted(std::string_view name, I8 NW, bool special_name, int w) {
    I8 n = std::min<I8>(NWR, MAXW);
    if (MAXW < NW) {
      n = 4 * (n / 4);
      MAXW = static_cast<I4>(n);
      IERR = kLongerThanBuffer;
    }
    n = std::min<I8>(n, static_cast<I8>(RDATA.size()));
    if (n < 5 && special_name) {
      if (!numbers_finite()) return false;
      std::string l(name);
      for (I8 k = 1; k <= n; ++k)
        l += special == Special::F8_2 ? std::string(8, ' ') + ed::fmt_f(word(k), 8, 2)
                                      : ed::fmt_f(word(k), 16, special == Special::F16_8 ? 8 : 2);
      return line(l);
    }
    return lines(name, 1, n, w);
  }

  bool counted_unformatted(I8 NW, int w) {
    const bool wide = w > 16;
    const I8 size = slot.record_size >= 1 ? slot.record_size : std::max<I8>(NW - 4, 1);
    I8 limit = std::min<I8>(NW, static_cast<I8>(RDATA.size()));
    bool cut = false;
    if (MAXW < NWR && MAXW < NW) {
      // A reader takes the words after the first four in records of the record size: a cut must fall
      // on such a record's end. A rest that is one record can only be written whole.
      if (NW - 4 <= size || MAXW < 4) {
        IERR = -kLongerThanBuffer;
        detail::print_error_return_with_dhs("PRES73", IERR);
        return false;
      }
      limit = std::min<I8>(limit, 4 + (MAXW - 4) / size * size);
      cut = true;
    }
    if (!head_record(NAME, four(1), wide)) return false;
    for (I8 k = 5; k <= limit;) {
      const I8 c = std::min<I8>(limit - k + 1, size);
      std::vector<std::byte> b;
      std::vector<double> v;
      for (I8 j = k; j < k + c; ++j) v.push_back(word(j));
      if (w == 16 || w == 24) append_values(b, v, wide);
      if (!b.empty() && !record(b)) return false;
      if (f.print_switch > 2)
        print("     PRES73, IDGR: " + eight(NAME) + ed::fmt_i(k, 8) + ed::fmt_i(k + c - 1, 8) + ed::fmt_i(c, 8));
      k += c;
    }
    if (cut) {
      MAXW = static_cast<I4>(limit);
      IERR = kLongerThanBuffer;
    }
    return true;
  }

  bool line_group(std::string_view name, I8 NW, int w) {
    I8 n = std::min<I8>(NWR, MAXW);
    if (MAXW < NW) {
      n = n >= 1 ? 4 * ((n - 1) / 4) + 1 : 0;  // the last word 4k + 1 not beyond what the caller gave
      MAXW = static_cast<I4>(n);
      IERR = kLongerThanBuffer;
    }
    n = std::min<I8>(n, static_cast<I8>(RDATA.size()));
    if (formatted()) return lines(name, 2, n, w);
    const bool wide = w > 16;
    if (!head_record(NAME, four(2), wide)) return false;
    slot.look_ahead = std::string(8, ' ');
    for (I8 k = 6; k <= n; k += 4) {
      // The last group is filled up with zeros on the file; the caller's array is not touched.
      std::array<double, 4> v{};
      for (I8 j = 0; j < 4; ++j) v[static_cast<std::size_t>(j)] = k + j <= n ? word(k + j) : 0.0;
      if (!head_record("", v, wide)) return false;
    }
    return true;
  }
};

template <class Real>
void put(std::string_view NAME, I4 NWR, std::span<const Real> RDATA, I4& MAXW, I4& IERR, int field, Special special,
         bool iend_special) {
  IERR = 0;
  detail::end_kept_selection();
  RFIL73& f = rfil73();
  const FileKind kind = f.output_kind();
  // The direct-access state is set up only for the kinds that use it (a sequential put needs none).
  if (kind == FileKind::direct) return Put<Real>{NAME, NWR, RDATA, MAXW, IERR, field}.direct();
  if (kind != FileKind::none) {
    SequentialPut<Real> q{NAME, NWR, RDATA, MAXW, IERR, special, iend_special, kind == FileKind::formatted,
                          *f.output_slot()};
    return q.run();
  }
  print("     Impossible file type.");
  Put<Real>{NAME, NWR, RDATA, MAXW, IERR, field}.fail(-kWrongFileType);
}

}  // namespace

void PRES73(std::string_view NAME, I4 NWR, std::span<const float> RDATA, I4& MAXW, I4& IERR) {
  put<float>(NAME, NWR, RDATA, MAXW, IERR, 16, Special::F16_2, true);
}
void PRES73_R(std::string_view NAME, I4 NWR, std::span<const float> RDATA, I4& MAXW, I4& IERR) {
  put<float>(NAME, NWR, RDATA, MAXW, IERR, 16, Special::F8_2, true);
}
void PRES73_D(std::string_view NAME, I4 NWR, std::span<const double> RDATA, I4& MAXW, I4& IERR) {
  put<double>(NAME, NWR, RDATA, MAXW, IERR, 10, Special::F16_8, false);
}

}  // namespace ifrecords

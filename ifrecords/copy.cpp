// ifrecords/copy.cpp: the whole-file copy MRES73, from the current input to the current output file, each
// of any of the three kinds: a direct-access input group by group (walking each table), a sequential
// input record by record to its end mark; long records in pieces; the 4-byte or the 8-byte set of record
// routines by the data's precision and the output's width.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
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
using detail::error_return;

namespace ed = platform::edit;


bool sequential(const FileSlot& s) { return s.kind() == FileKind::formatted || s.kind() == FileKind::unformatted; }
bool direct(const FileSlot& s) { return s.kind() == FileKind::direct; }

// N (at least 1) times R taken as at least 1, capped at 2^62 (no product of table sizes overflows).
I8 capped_product(I8 n, I8 r) {
  constexpr I8 cap = I8{1} << 62;
  const auto p = static_cast<unsigned __int128>(n) * static_cast<unsigned __int128>(std::max<I8>(r, 1));
  return p > static_cast<unsigned __int128>(cap) ? cap : static_cast<I8>(p);
}

I8 nint(double v) { return detail::nearest(std::clamp(v, -2.0e9, 2.0e9)); }

struct Copy {
  I4 IOPT;
  I4& IERR;
  RFIL73& f = rfil73();
  RDIR73& d = rdir73();
  FileSlot& in = *f.input_slot();
  FileSlot& out = *f.output_slot();
  std::array<float, 1028> a4{};
  std::array<double, 1028> a8{};
  bool wide = false;  // the 8-byte set
  std::map<std::string, I8> dropped{};  // records refused with 7307, per group
  I8 idents = 0;                        // IDENT records a sequential input gave
  const bool sequential_input = sequential(in);  // the slots keep their kinds in a copy

  void error_exit(I4 status) {
    error_return("MRES73", status, IERR);
  }
  // A control record through the 4-byte put.
  bool control(const char* name, std::array<float, 4> v, I4 nwr) {
    I4 maxw = 1028, s = 0;
    PRES73_R(name, nwr, v, maxw, s);
    if (s < 0) {
      error_exit(s);
      return false;
    }
    IERR = s;
    return true;
  }
  bool format16() {
    if (sequential(out) && out.width > 16 && !control("FORMAT16", {2, 16.8f, 0, 0}, 2)) return false;
    out.width = 16;
    return true;
  }
  // Reports the records a copy could not place (a second record under one identification).
  void report_dropped() {
    for (const auto& [name, n] : dropped)
      if (n > 0) print("     WARNING MRES73: " + ed::fmt_i(n, 8) + " records of " + name + " not copied (same identification).");
    dropped.clear();
  }

  // The output's reference count of group NAME (the put's table of an unknown group: 1) into NREF and, when
  // it is 1 to 3, the reference values of the record delivered (NWR words) into R, 0 for one beyond those
  // words, and their words into AT. Returns whether every one of them lies within the words delivered.
  bool output_references(const std::string& name, I4 nwr, I4& NREF, std::array<I8, 3>& r) const {
    std::array<I8, 3> at{};
    return output_references(name, nwr, NREF, r, at);
  }
  bool output_references(const std::string& name, I4 nwr, I4& NREF, std::array<I8, 3>& r, std::array<I8, 3>& at) const {
    I8 IND = 0;
    I4 GT = 0, s = 0;
    FGRO73(name, IND, NREF, GT, s);
    if (s == kUnknownGroup) NREF = 1;
    r = {};
    if (NREF < 1 || NREF > 3) return true;
    at = reference_words(GT, NREF);
    bool within = true;
    for (std::size_t k = 0; k < static_cast<std::size_t>(NREF); ++k) {
      if (at[k] < 1 || at[k] > std::min<I8>(nwr, static_cast<I8>(a4.size()))) {
        within = false;
        continue;
      }
      r[k] = nint(wide ? a8[static_cast<std::size_t>(at[k] - 1)] : a4[static_cast<std::size_t>(at[k] - 1)]);
    }
    return within;
  }

  // Counts a record the output refused as a second one of its identification; the first such record is
  // kept by name and reference values (from the words delivered) for the caller.
  void refused(const std::string& name, I4 nwr) {
    ++dropped[name];
    NotCopied& n = not_copied();
    if (n.count++ > 0) return;
    I4 NREF = 0;
    std::array<I8, 3> r{};
    output_references(name, nwr, NREF, r);
    n.name = detail::eight(name);
    n.NREF = std::clamp<I4>(NREF, 0, 3);
    for (std::size_t k = 0; k < 3; ++k) n.IREF[k] = static_cast<I4>(r[k]);
    if (sequential(in)) {
      n.file = platform::recio::file_of(static_cast<int>(in.unit));
      n.formatted = in.kind() == FileKind::formatted;
      n.line = in.head_at;
    }
  }

  // A record of a sequential input that the put refused for a reference value below 1 (-7336): the record,
  // its line, the word and its value are noted for the copy's callers.
  void reference_refused(const std::string& name, I4 nwr) const {
    if (!sequential(in)) return;
    I4 NREF = 0;
    std::array<I8, 3> r{}, at{};
    output_references(name, nwr, NREF, r, at);
    for (std::size_t k = 0; k < static_cast<std::size_t>(std::clamp<I4>(NREF, 0, 3)); ++k)
      if (r[k] < 1) return detail::reference_below_one(in, at[k], r[k]);
  }

  // Copies the records until the end of the group (true) or the end of the data / a failure (false).
  // Every get moves on in the file or the walk (a chain that comes back on itself is an error), so the
  // loop ends with the input.
  bool records(std::string group, I4 GT) {
    for (;;) {
      std::string name = group;
      I4 nwr = 0, maxw = GT >= 2 && GT <= 5 ? 1025 : 1028, get = 0;
      if (wide) GREC73_D(name, nwr, a8, maxw, get);
      else GREC73_R(name, nwr, a4, maxw, get);
      if (get == kEndOfGroup) return format16();
      if (get == kPrecisionChanged) {
        wide = !wide;
        continue;
      }
      if (get == kEndOfFile || get == kEndOfSuperelement) {
        // The end of a sequential input's data ends the file, its one superelement's end (IEND 1, as the
        // copy writes it) too: nothing after it may be lost.
        if (sequential(in))
          if (const I4 s = detail::after_end_mark(in); s < 0) return error_exit(s), false;
        IERR = get;
        return false;
      }
      if (!(get == 0 || get == kLongerThanBuffer || get == kNoTable || get == kUnknownGroup || get == kMoreRecords ||
            get == kLastRecord)) {
        // A sequential input that ends (or says ENDFILE) before IEND has lost what followed.
        if (get == -kEndOfFile && sequential(in)) detail::no_end_mark(in);
        error_exit(failure(get));
        return false;
      }
      // An IEND that is no end mark (word 1 none of 0, 1, 2, 4), which the get returns as a record of the
      // words its one line holds, would end a sequential output's data where it stands, or become a group of a
      // results file.
      if (nwr < 5 && sequential_input && detail::is_name(name, "IEND    ")) {
        const std::string w1 = ed::fmt_f(wide ? a8[0] : a4[0], 16, 2);
        return error_exit(detail::end_mark_word(in, w1.substr(std::min(w1.find_first_not_of(' '), w1.size())))), false;
      }
      if (!within_limit(name, nwr)) return false;
      I4 put = 0, pmaxw = maxw;
      // A sequential input holds one superelement's records up to its end mark, so one IDENT: a second
      // is refused as a record of the first one's identification (numbered in turn, the output takes any).
      if (sequential_input && detail::is_name(name, "IDENT   ") && idents++ > 0) put = kAlreadyEstablished;
      else if (wide) PRES73_D(name, nwr, std::span<const double>(a8).first(static_cast<std::size_t>(std::max(nwr, 0))), pmaxw, put);
      else PRES73_R(name, nwr, std::span<const float>(a4).first(static_cast<std::size_t>(std::max(nwr, 0))), pmaxw, put);
      if (put == kAlreadyEstablished) refused(name, nwr);
      if (put == -kReferenceNotPositive) reference_refused(name, nwr);
      if (get != kLongerThanBuffer) {
        if (put == 0 || put == kOutsideTable || put == kAlreadyEstablished) {
          IERR = put;
          continue;
        }
        error_exit(failure(put));
        return false;
      }
      if (put < 0) {
        error_exit(put);
        return false;
      }
      if (put != 0 && put != kOutsideTable && put != kAlreadyEstablished && put != kLongerThanBuffer) {
        error_exit(failure(put));
        return false;
      }
      if (!rest(name, nwr, pmaxw, put == kAlreadyEstablished)) return false;
      IERR = put;
    }
    return true;
  }

  // A record from a sequential input going into a results-file table: its references size that table,
  // so they must not need more entries than the input could fill (-7335 otherwise).
  I8 limit = 0;  // set on the first record checked
  const bool sequential_to_direct = sequential(in) && direct(out);  // the slots keep their kinds in a copy
  bool within_limit(const std::string& name, I4 nwr) {
    if (!sequential_to_direct) return true;
    if (limit == 0) limit = detail::table_limit(in.unit);
    I4 NREF = 0;
    std::array<I8, 3> r{};
    // Other counts the put refuses itself; references not in the words delivered, the put reports.
    if (!output_references(name, nwr, NREF, r) || NREF < 1 || NREF > 3) return true;
    I8 entries = 1;
    for (std::size_t k = 0; k < static_cast<std::size_t>(NREF); ++k) entries = capped_product(entries, r[k]);
    if (entries <= limit) return true;
    detail::report_table_limit(name, std::span<const I8>(r).first(static_cast<std::size_t>(NREF)), limit, in);
    error_exit(-kReferenceTooLarge);
    return false;
  }

  // A copy stopped before its end, or a record copied in part, is a failure whatever the routine that
  // stopped it said: callers take a positive status for a completed copy.
  static I4 failure(I4 status) { return status > 0 ? -status : status; }

  // The rest of a record the get cut, in pieces of at most 1024 words from word IPREC. A direct-access side
  // is continued at the record's own place (where the get found it, where the put wrote it): the pointer
  // table the partial routines address leads to the first record of a type-5 chain, not to a record
  // appended behind it. A sequential side continues its file with the partial get or put. A record the
  // output refused (REFUSED, counted as dropped) is read to its end on a sequential input and not written.
  // Every word of the record reaches the output, or the copy ends with a failure status.
  bool rest(const std::string& name, I4 nwr, I4 maxw, bool refused) {
    I4 IPREC = std::min(nwr, maxw) + 1;
    const detail::RecordPlace from = detail::last_places().got, to = detail::last_places().put;
    I8 IND = 0;
    I4 NREF = 0, GT = 0, s = 0;
    FGRI73(name, IND, NREF, GT, s);
    if (s < 0) return error_exit(s), false;
    auto word = [&](I8 k) { return wide ? a8[static_cast<std::size_t>(k - 1)] : static_cast<double>(a4[static_cast<std::size_t>(k - 1)]); };
    std::array<I4, 3> ref{};
    if (s == kUnknownGroup) {
      NREF = 1;
      ref[0] = static_cast<I4>(nint(word(2)));
    } else if (NREF == 0) {
      ref[0] = IND > 0 ? static_cast<I4>(d.at(IND, IDSEQ)) : 0;
    } else {
      const std::array<I8, 3> at = reference_words(GT, NREF);
      for (std::size_t k = 0; k < static_cast<std::size_t>(std::min<I4>(NREF, 3)); ++k)
        ref[k] = at[k] <= std::min(nwr, maxw) ? static_cast<I4>(nint(word(at[k]))) : 0;
    }
    I8 length_in = 0, length_out = 0;  // the records' lengths on direct-access sides
    if (direct(in)) {
      if (from.pointer < 1) return error_exit(-kRecordEmpty), false;
      length_in = detail::nint_length(detail::read_length(from.file, from.precision, from.pointer));
      if (dhs_failed()) return error_exit(-kAddressableRead), false;
    }
    if (direct(out) && !refused) {
      if (to.pointer < 1) return error_exit(-kRecordEmpty), false;
      length_out = detail::nint_length(detail::read_length(to.file, to.precision, to.pointer));
      if (dhs_failed()) return error_exit(-kAddressableRead), false;
    }
    bool by_reference = false;  // a sequential input's record grew beyond the space the put gave it
    for (;;) {
      // The next piece from the input: N words, MORE when the record goes on after them.
      I4 N = 0;
      bool more = false;
      if (direct(in)) {
        if (IPREC > length_in) return true;
        N = static_cast<I4>(std::min<I8>(1024, length_in - IPREC + 1));
        more = IPREC - 1 + N < length_in;
        const bool read = wide ? detail::read_words<double>(from.file, from.precision, from.pointer + IPREC - 1, N, a8)
                               : detail::read_words<float>(from.file, from.precision, from.pointer + IPREC - 1, N, a4);
        if (!read) {
          print("     Error reading from results file. IDGR: " + detail::eight(name) + ed::fmt_i(IPREC, 8) + ed::fmt_i(N, 8));
          return error_exit(-kAddressableRead), false;
        }
      } else {
        I4 NW = 1024, pn = 0, got = 0;
        if (wide) GREM73_D(name, pn, ref, NREF, IPREC, a8, NW, got);
        else GREM73_R(name, pn, ref, NREF, IPREC, a4, NW, got);
        if (got == kPointerOutsideRecord) return true;
        if (got != 0 && got != kLongerThanBuffer && got != kNoTable && got != kUnknownGroup)
          return error_exit(failure(got)), false;
        // A line group counts its words by record word, the other records by the words delivered.
        N = std::clamp<I4>(GT == 2 || GT == 3 || GT == 5 ? pn - (IPREC - 1) : pn, 0, NW);
        more = got == kLongerThanBuffer;
      }
      // The piece to the output: TAKEN words of it.
      I4 taken = N;
      if (refused) {
      } else if (direct(out) && !by_reference && IPREC - 1 + N <= length_out) {
        // The words go to the record's place as PREM73 would put them: none that is not finite.
        const bool narrowed = to.precision != 2;
        const auto n = static_cast<std::size_t>(N);
        if (const I8 w = wide ? detail::first_not_finite_word(GT, NREF, IPREC, std::span<const double>(a8).first(n), narrowed)
                              : detail::first_not_finite_word(GT, NREF, IPREC, std::span<const float>(a4).first(n), narrowed)) {
          const double x = wide ? a8[static_cast<std::size_t>(w - IPREC)] : a4[static_cast<std::size_t>(w - IPREC)];
          detail::refuse_not_finite(name, NREF, {ref[0], ref[1], ref[2]}, w, narrowed ? static_cast<double>(static_cast<float>(x)) : x);
          return error_exit(-kAddressableWrite), false;
        }
        const bool written = wide ? detail::write_words<double>(to.file, to.precision, to.pointer + IPREC - 1, std::span<const double>(a8).first(static_cast<std::size_t>(N)))
                                  : detail::write_words<float>(to.file, to.precision, to.pointer + IPREC - 1, std::span<const float>(a4).first(static_cast<std::size_t>(N)));
        if (!written) {
          print("     Error writing to addressable results file.");
          return error_exit(detail::read_only_status(-kAddressableWrite)), false;
        }
      } else if (direct(out)) {
        // A line group read from a sequential file learns its length only at its end: the record is
        // lengthened where it stands in its table. A record behind another of a type-5 chain has no place
        // there, and a chained record is never moved.
        if (GT == 5) {
          print("     Data group type 5. IDGR: " + detail::eight(name) + " record longer than its first" + ed::fmt_i(IPREC - 1, 8) +
                " words cannot be copied");
          return error_exit(-kNotExtendable), false;
        }
        by_reference = true;
        I4 put = 0, nw = N;
        const I4 total = IPREC - 1 + N;
        if (wide) PREM73_D(name, total, ref, NREF, IPREC, std::span<const double>(a8).first(static_cast<std::size_t>(N)), nw, put);
        else PREM73_R(name, total, ref, NREF, IPREC, std::span<const float>(a4).first(static_cast<std::size_t>(N)), nw, put);
        if (put != 0) return error_exit(failure(put)), false;
      } else {
        I4 put = 0, nw = N;
        if (wide) PREM73_D(name, N, ref, NREF, IPREC, std::span<const double>(a8).first(static_cast<std::size_t>(N)), nw, put);
        else PREM73_R(name, N, ref, NREF, IPREC, std::span<const float>(a4).first(static_cast<std::size_t>(N)), nw, put);
        if (put < 0) return error_exit(put), false;
        taken = put == kLongerThanBuffer ? nw : N;
        // Words of a sequential input that the output did not take are not read again.
        if (taken < N && !direct(in)) return error_exit(-kLongerThanBuffer), false;
      }
      if (!more && taken == N) return true;
      if (taken < 1) return error_exit(-kLongerThanBuffer), false;
      IPREC += taken;
    }
  }

  void run() {
    if (f.print_switch >= 3)
      print("     MRES73 opt" + ed::fmt_i(IOPT, 4) + " from " + in.type + ed::fmt_i(in.unit, 4) + " to " + out.type +
            ed::fmt_i(out.unit, 4));
    if (out.kind() == FileKind::unformatted) {
      out.record_size = 1024;
      if (!control("IRECSIZE", {2, 1024, 0, 0}, 4)) return;
      IERR = 0;
    }
    if (direct(out) && IOPT < 10) {
      I4 s = 0;
      RSEL73(s);
      if (s < 0) return error_exit(s);
    }
    if (((direct(in) && direct(out)) || (sequential(in) && sequential(out))) && in.unit == out.unit) {
      print(" *** Impossible file type for operation.");
      print("     Input  file:" + in.type + " Unit" + ed::fmt_i(in.unit, 4));
      print("     Output file:" + out.type + " Unit" + ed::fmt_i(out.unit, 4));
      return error_exit(kWrongFileType);
    }
    const int option = IOPT % 10;
    if (direct(in)) {
      for (I8 b = 1; b <= d.NGROUP; ++b) {
        const I8 IND = RDIR73::ind_of(b);
        const std::string name = d.name_of(IND);
        if (runenv::trimmed(name).empty()) continue;
        I8 code = d.at(IND, NRTAB);
        const int precision = code_precision(code);
        const I4 GT = code_group_type(code), NREF = code_nref(code);
        if (runenv::same_field(name, "RVNODDIS")) {
          code = static_cast<I8>(precision) * 100 + GT * 10 + NREF;
        } else if (!format16()) {
          return;
        }
        const bool hierarchy = runenv::same_field(name, "HIERARCH") || runenv::same_field(name, "HSUPTRAN");
        if (d.at(IND, IFTAB) != in.unit || (option == 1 && hierarchy) || (option == 2 && !hierarchy) ||
            d.at(IND, NWTAB) == 0)
          continue;
        if (d.at(IND, NWALL) < 0) {
          I4 s = 0;
          PTCL73(name, s);
          if (s < 0) return error_exit(s);
        }
        const std::array<I4, 3> dims{static_cast<I4>(d.at(IND, NWTAB)), NREF >= 2 ? static_cast<I4>(d.at(IND, NWTB2)) : 0,
                                     NREF >= 3 ? static_cast<I4>(d.at(IND, NWTB3)) : 0};
        d.at(IND, IDSEQ) = d.at(IND, IPSEQ) = 0;
        if (NREF >= 2) d.at(IND, IDSQ2) = 0;
        if (NREF >= 3) d.at(IND, IDSQ3) = 0;
        if (direct(out) || NREF != 1 || GT == 4 || precision == 2) {
          I4 s = 0;
          PTAB73(name, dims, static_cast<I4>(code), s);
          if (s < 0) return error_exit(s);
        }
        wide = out.width > 20 || precision == 2;
        if (!records(name, GT)) return report_dropped();
        report_dropped();
      }
    } else {
      wide = out.width > 20;
      records(std::string(8, ' '), 0);
      report_dropped();
      if (IERR < 0 || (IERR != kEndOfFile && IERR != kEndOfSuperelement)) return;
    }
    if (sequential(out)) {
      const I4 end = IERR;
      if (!control("IEND", {1, 0, 0, 0}, 4)) return;
      if (direct(in) || end < 0) return;
    }
  }
};

NotCopied not_copied_area;

}  // namespace

NotCopied& not_copied() { return not_copied_area; }

void MRES73(I4 IOPT, I4& IERR) {
  IERR = 0;
  RFIL73& f = rfil73();
  if (f.input < 1 || f.output < 1) {
    print(" *** Impossible file type for operation.");
    error_return("MRES73", kWrongFileType, IERR);
    return;
  }
  Copy c{IOPT, IERR};
  c.run();
}

}  // namespace ifrecords

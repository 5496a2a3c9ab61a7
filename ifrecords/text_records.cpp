// ifrecords/text_records.cpp: text records (groups of type 4: DATE, TEXT, the TD* name texts) written
// from character lines (PTXT73) and read back into lines (GTXT73). On a results file the lines are packed
// four characters a word into an ordinary record of at most 1024 words; on the sequential files they are
// written as character lines or records.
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

constexpr std::size_t max_words = 1024;

// The packed words of TEXT cut or blank-filled to N characters (at most 80).
std::vector<float> packed(std::string_view text, std::size_t n) {
  std::string t(text.substr(0, std::min(text.size(), n)));
  t.resize(std::min<std::size_t>(n, 80), ' ');
  std::vector<std::int32_t> w(21, 0);
  std::int64_t nchar = static_cast<std::int64_t>(t.size()), nwords = 0;
  dhs::PKTX00(t, nchar, w, nwords, 1);
  std::vector<float> out;
  for (std::int64_t k = 0; k < nwords; ++k) out.push_back(std::bit_cast<float>(w[static_cast<std::size_t>(k)]));
  return out;
}

std::size_t packed_words(std::size_t n) { return n == 0 ? 2 : 2 + (std::min<std::size_t>(n, 80) - 1) / 4; }

// PTXT73 in phases: the file kind, the group on the output, then the record packed for a results file
// (and an unformatted file with one reference) or the lines written on a sequential file.
struct TextPut {
  std::string_view NAME;
  std::span<const I4> IREF;
  I4 ISW;
  std::string_view TNAME;
  I4 NT;
  std::span<const std::string> LINES;
  I4 NLINE;
  I4& IERR;
  RFIL73& f = rfil73();
  FileSlot* out = f.output_slot();
  const std::size_t count = static_cast<std::size_t>(std::clamp<I4>(NLINE, 0, static_cast<I4>(LINES.size())));
  const std::size_t declared = LINES.empty() ? 0 : LINES[0].size();
  const bool direct = f.output_kind() == FileKind::direct;
  const bool formatted = f.output_kind() == FileKind::formatted;
  const bool unformatted = f.output_kind() == FileKind::unformatted;
  I8 IND = 0;
  I4 NREF = 0, GT = 0;
  std::size_t LL = 0, LN = 0, nt = 0;  // line length, name length and name count of a record with a reference

  void error_line(I4 status) { error_return("PTXT73", status, IERR); }
  I4 ref(std::size_t k) const { return k < IREF.size() ? IREF[k] : 0; }
  std::string_view line(std::size_t k) const { return LINES[k]; }

  // A results file or a sequential file of either form.
  bool file_kind_known() {
    if (direct || formatted || unformatted) return true;
    print("     Impossible file type.");
    error_line(-kWrongFileType);
    return false;
  }

  // The group: on a results file created with a temporary table when it is unknown there; on a sequential
  // file looked up, an unknown group taken as a text group with one reference. It must be a text group with
  // at most one reference.
  bool text_group() {
    I4 s = 0;
    if (direct) {
      FGRO73(NAME, IND, NREF, GT, s);
      const std::array<I4, 3> temporary{-1, 0, 0};
      if (s == kUnknownGroup) {
        PTAB73(NAME, temporary, 41, s);
        FGRO73(NAME, IND, NREF, GT, s);
      } else if (s == kNoTable && GT == 4) {
        PTAB73(NAME, temporary, 40 + NREF, s);
        FGRO73(NAME, IND, NREF, GT, s);
      }
    } else {
      FGRI73(NAME, IND, NREF, GT, s);
      if (s == kUnknownGroup) {
        NREF = 1;
        GT = 4;
        IERR = kUnknownGroup;
      } else if (s == kNoTable) {
        IERR = kNoTable;
      }
    }
    if (GT != 4) {
      print("     Impossible data group type.");
      error_line(-kEndOfFile);
      return false;
    }
    if (NREF > 1) {  // text groups have no layout with two or three references
      print("     Impossible data group type. IDGR: " + eight(NAME));
      error_line(-kUnsupportedGroupType);
      return false;
    }
    LL = std::min<std::size_t>(declared, 64);
    LN = std::min<std::size_t>(TNAME.size(), 64);
    if (direct) LN = std::min({std::max<std::size_t>(runenv::trimmed(TNAME).size(), 8), std::size_t{64}, TNAME.size()});
    nt = static_cast<std::size_t>(std::max<I4>(NT, 0));
    return true;
  }

  // The packed record; false when it would need more than one record of 1024 words.
  bool packed_record(std::vector<float>& rec) const {
    std::size_t need =
        NREF == 0 ? 5 + count * packed_words(declared) : 4 + nt * packed_words(LN) + count * packed_words(LL);
    if (need > max_words) return false;
    auto append = [&](std::string_view text, std::size_t n) {
      const auto w = packed(text, n);
      rec.insert(rec.end(), w.begin(), w.end());
    };
    rec.assign(5, 0.0f);
    if (NREF == 0) {
      rec[1] = static_cast<float>(ref(0));
      rec[2] = ISW == 1 ? 0.0f : static_cast<float>(ref(1));
      rec[3] = static_cast<float>(count);
      rec[4] = static_cast<float>(declared);
      for (std::size_t k = 0; k < count; ++k) append(line(k), declared);
    } else {
      rec.resize(4);
      rec[1] = static_cast<float>(ref(0));
      rec[2] = nt > 0 ? static_cast<float>(nt * 100 + LN) : 0.0f;
      rec[3] = count > 0 ? static_cast<float>(count * 100 + LL) : 0.0f;
      for (std::size_t k = 0; k < nt; ++k) append(TNAME, LN);
      for (std::size_t k = 0; k < count; ++k) append(line(k), LL);
    }
    rec[0] = static_cast<float>(rec.size());
    return true;
  }

  // The packed record put as an ordinary record; refused before anything is packed when it is too long.
  void put_packed() {
    std::vector<float> rec;
    if (!packed_record(rec)) {
      print("     Data group longer than buffer. IDGR: " + eight(NAME));
      return error_line(-kLongerThanBuffer);
    }
    I4 maxw = static_cast<I4>(max_words), st = 0;
    PRES73(NAME, static_cast<I4>(rec.size()), rec, maxw, st);
    if (st != 0) IERR = st;
    if (f.print_switch > 2)
      for (std::size_t k = 0; k < count; ++k) print((NREF == 0 ? "" : std::string(8, ' ')) + std::string(line(k)));
  }

  void write_failed(int ios) {
    IERR = formatted ? -kFormattedWrite : -kUnformattedWrite;
    print(formatted ? "     Error writing to formatted results file."
                    : "     Error writing to unformatted results file.");
    print("     Fortran I/O Status value:" + ed::fmt_i(ios, 6));
    error_line(IERR);
  }

  // The four values of the first line or record on a sequential file.
  std::array<double, 4> head() const {
    if (NREF == 0)
      return {static_cast<double>(ref(0)), ISW == 1 ? 0.0 : static_cast<double>(ref(1)), static_cast<double>(count),
              static_cast<double>(declared)};
    const std::size_t ln = std::min<std::size_t>(TNAME.size(), 64);
    return {4.0, static_cast<double>(ref(0)), nt > 0 ? static_cast<double>(nt * 100 + ln) : 0.0,
            count > 0 ? static_cast<double>(count * 100 + LL) : 0.0};
  }

  // Formatted: the first line, then each line (72 columns without a reference; behind 8 blanks with one).
  void write_formatted() {
    const int unit = static_cast<int>(out->unit);
    std::string first = eight(NAME);
    for (double v : head()) first += ed::fmt_e(v, 16, 8, 1);
    if (const int ios = platform::recio::write_line(unit, first); ios != 0) return write_failed(ios);
    std::vector<std::string> body;
    if (NREF == 0) {
      for (std::size_t k = 0; k < count; ++k) {
        std::string l(line(k).substr(0, std::min<std::size_t>(line(k).size(), 72)));
        l.resize(72, ' ');
        body.push_back(l);
      }
    } else {
      for (std::size_t k = 0; k < nt; ++k) body.push_back(std::string(8, ' ') + std::string(TNAME));
      for (std::size_t k = 0; k < count; ++k) body.push_back(std::string(8, ' ') + std::string(line(k)));
    }
    for (const std::string& l : body) {
      if (const int ios = platform::recio::write_line(unit, l); ios != 0) return write_failed(ios);
      if (f.print_switch > 2 && NREF == 1) print(l);
    }
  }

  // Unformatted without reference: the first record, then each line as a record of its own length.
  void write_unformatted() {
    const int unit = static_cast<int>(out->unit);
    std::vector<std::byte> first(8);
    const std::string n8 = eight(NAME);
    std::memcpy(first.data(), n8.data(), 8);
    for (double v : head()) {
      const float x = static_cast<float>(v);
      const auto* q = reinterpret_cast<const std::byte*>(&x);
      first.insert(first.end(), q, q + 4);
    }
    if (const int ios = platform::recio::write_record(unit, first); ios != 0) return write_failed(ios);
    if (f.print_switch > 2) print("     PTXT73, IDGR: " + n8);
    for (std::size_t k = 0; k < count; ++k) {
      const std::string_view l = line(k);
      const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(l.data()), l.size());
      if (const int ios = platform::recio::write_record(unit, bytes); ios != 0) return write_failed(ios);
      if (f.print_switch > 2) print(std::string(8, ' ') + std::string(l));
    }
  }
};

}  // namespace

void PTXT73(std::string_view NAME, std::span<const I4> IREF, I4 ISW, std::string_view TNAME, I4 NT,
            std::span<const std::string> LINES, I4 NLINE, I4& IERR) {
  IERR = 0;
  detail::end_kept_selection();
  TextPut t{NAME, IREF, ISW, TNAME, NT, LINES, NLINE, IERR};
  if (!t.file_kind_known() || !t.text_group()) return;
  if (t.direct || (t.unformatted && t.NREF == 1)) return t.put_packed();
  if (t.formatted) return t.write_formatted();
  t.write_unformatted();
}

void GTXT73(std::string_view NAME, std::span<const I4> IREF, I4 NIREF, std::string& TNAME, I4& NT, I4 MAXL,
            std::span<std::string> LINES, I4& NLINE, I4& IERR) {
  IERR = 0;
  NT = 0;
  NLINE = 0;
  RFIL73& f = rfil73();
  auto error_line = [&](I4 status) {
    error_return("GTXT73", status, IERR);
  };
  if (f.input_kind() != FileKind::direct) {
    print("     Impossible file type for operation." + detail::type_word(f.input_slot()));
    return error_line(-kWrongFileType);
  }
  std::vector<float> rec(max_words);
  I4 nwr = 0, s = 0;
  GRES73(NAME, nwr, IREF, NIREF, rec, static_cast<I4>(max_words), s);
  if (s < 0) return error_line(s);
  if (s == kOutsideTable || s == kRecordEmpty || s == kNoTable) {
    IERR = s;
    return;
  }
  I8 IND = 0;
  I4 NREF = 0, GT = 0;
  if (!detail::find_input_table(NAME, IND, NREF, GT, IERR)) return;
  if (GT != 4) {
    print("     Impossible data group type.");
    return error_line(-kEndOfFile);
  }
  const I8 NW = std::min<I8>(std::llround(static_cast<double>(rec[0])), nwr);
  const std::size_t lines_room = static_cast<std::size_t>(std::clamp<I4>(MAXL, 0, static_cast<I4>(LINES.size())));
  I8 p = 0;  // 0-based position of the next word
  // Unpacks the text at the current position into TARGET (kept at its length), or fails with -7335.
  auto unpack = [&](std::string& target, I8 counter) -> bool {
    const std::int32_t header = p < NW ? std::bit_cast<std::int32_t>(rec[static_cast<std::size_t>(p)]) : 0;
    const I8 w = header % 256;
    const std::size_t len = target.size();
    target.assign(len, ' ');
    if (w >= 2 && p + w <= NW) {
      std::vector<std::int32_t> words(static_cast<std::size_t>(w));
      for (I8 k = 0; k < w; ++k) words[static_cast<std::size_t>(k)] = std::bit_cast<std::int32_t>(rec[static_cast<std::size_t>(p + k)]);
      std::string text(len, ' ');
      I8 nchar = 0, nwords = 0;
      dhs::PKTX00(text, nchar, words, nwords, 2);
      target = text;
    }
    p += std::max<I8>(w, 1);
    if (f.print_switch > 2) print(target);
    if (p > NW + 1 || w < 2) {
      IERR = -kReferenceTooLarge;
      print("     Error decoding Text record, IDGR:" + eight(NAME));
      print("     IPB" + ed::fmt_i(p + 1, 12) + " NWR" + ed::fmt_i(NW, 12) + " TNAME" + TNAME);
      print("     ILINE" + ed::fmt_i(counter, 12) + target);
      error_line(-kReferenceTooLarge);
      return false;
    }
    return true;
  };
  if (NREF == 0) {
    const I8 NL = std::llround(static_cast<double>(rec[3])), LL = std::llround(static_cast<double>(rec[4]));
    if ((!LINES.empty() && LL > static_cast<I8>(LINES[0].size())) || NL > MAXL)
      if (f.print_switch > 2) print("     Data group longer than buffer.");
    NLINE = static_cast<I4>(std::clamp<I8>(NL, 0, static_cast<I8>(lines_room)));
    p = 5;
    for (I4 k = 0; k < NLINE; ++k)
      if (!unpack(LINES[static_cast<std::size_t>(k)], k + 1)) return;
  } else if (NREF == 1) {
    const I8 cn = std::llround(static_cast<double>(rec[2])), cl = std::llround(static_cast<double>(rec[3]));
    const I8 NTN = cn / 100, NTL = cl / 100;
    if (f.print_switch > 2 && (cn % 100 > static_cast<I8>(TNAME.size()) || NTN > 1 || NTL > MAXL))
      print("     Data group longer than buffer.");
    NT = NTN >= 1 ? 1 : static_cast<I4>(std::max<I8>(NTN, 0));
    NLINE = static_cast<I4>(std::clamp<I8>(NTL, 0, static_cast<I8>(lines_room)));
    if (MAXL > 0 && NLINE == 0 && !LINES.empty()) LINES[0].assign(LINES[0].size(), ' ');
    p = 4;
    for (I4 k = 0; k < NT; ++k)
      if (!unpack(TNAME, k + 1)) return;
    for (I8 k = NT; k < NTN; ++k) p += std::max<I8>(std::bit_cast<std::int32_t>(p < NW ? rec[static_cast<std::size_t>(p)] : 0.0f) % 256, 1);
    for (I4 k = 0; k < NLINE; ++k)
      if (!unpack(LINES[static_cast<std::size_t>(k)], k + 1)) return;
  }
  if (dhs::dhscom().IERR < 0) {
    print("     Error reading from results file.");
    error_line(-kAddressableRead);
  }
}

}  // namespace ifrecords

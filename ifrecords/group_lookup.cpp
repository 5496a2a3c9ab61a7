// ifrecords/group_lookup.cpp: the look-ups of a data group for the current input (FGRI73) and output
// (FGRO73) files. Each tries the last entry it found first, comparing the names as 8-byte words, so a run
// of calls for one group costs one comparison; otherwise it passes over the directory, then the
// predefined groups.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "platform/edit.hpp"
#include "runenv/fields.hpp"

namespace ifrecords {

namespace {

using detail::eight;
using detail::padded_word;
using detail::print;

// NREF and group type (IREC) of the code's low 32 bits: its remainder by 10, and by 100 divided by 10,
// worked out in 32 bits ((low % 100) / 10 is (low / 10) % 10 for either sign).
void decode(I8 code, I4& NREF, I4& IREC) {
  const auto low = static_cast<I4>(code);
  const I4 tens = low / 10;
  NREF = low - 10 * tens;
  IREC = tens % 10;
}

// The directory trace (print switch 4 and above), its line built out of line: the look-ups test the switch.
[[gnu::noinline]] void directory_trace(std::string_view IDGR, I8 IND, I4 NREF, I4 IREC) {
  namespace ed = platform::edit;
  print("     Pointer table, IDGR: " + eight(IDGR) + "  IND:" + ed::fmt_i(IND, 4) + "  NREF:" + ed::fmt_i(NREF, 2) +
        "  IREC:" + ed::fmt_i(IREC, 2));
}

void predefined_trace(std::string_view IDGR, I4 NREF, I4 IREC) {
  if (rfil73().print_switch < 4) return;
  namespace ed = platform::edit;
  print("     Predefined data group, IDGR: " + eight(IDGR) + "  NREF:" + ed::fmt_i(NREF, 2) + "  IREC:" +
        ed::fmt_i(IREC, 2));
}

// A code known elsewhere than in the directory for the file (a predefined group's, or the entry of another
// file that lends FGRO73 its code): status 7309, with the predefined-group trace.
void known_elsewhere(I8 code, std::string_view IDGR, I4& NREF, I4& IREC, I4& IERR) {
  decode(code, NREF, IREC);
  predefined_trace(IDGR, NREF, IREC);
  IERR = kNoTable;
}

void unknown_trace(std::string_view IDGR) {
  if (rfil73().print_switch >= 4) print("     Unknown data group type, IDGR: " + eight(IDGR));
}

// The 8 bytes of a name of 8 characters as one word.
std::uint64_t word_of(std::string_view eight_chars) {
  std::uint64_t x = 0;
  std::memcpy(&x, eight_chars.data(), 8);
  return x;
}

// A group name looked for (trailing blanks and NULs dropped), with its 8-character form as one word for
// the usual 8-character entry names: WORD the name blank-padded, MASK its own characters.
struct WantedName {
  std::string_view text;
  bool fits = true;
  std::uint64_t word = 0, mask = 0;
  // The name IDGR looks for. An 8-character field is trimmed and padded as one word: a byte is kept when
  // it is neither blank nor NUL, and the name ends after the last byte kept.
  explicit WantedName(std::string_view IDGR) {
    if constexpr (std::endian::native == std::endian::little) {
      if (IDGR.size() == 8) {
        constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full, blanks = 0x2020202020202020ull;
        const auto zero_bytes = [](std::uint64_t y) { return ~(((y & low7) + low7) | y | low7); };  // 0x80 each
        const std::uint64_t x = word_of(IDGR);
        const std::uint64_t kept = ~(zero_bytes(x) | zero_bytes(x ^ blanks)) & 0x8080808080808080ull;
        const int n = kept == 0 ? 0 : (63 - std::countl_zero(kept)) / 8 + 1;
        mask = n == 8 ? ~0ull : (1ull << (8 * n)) - 1;
        text = IDGR.substr(0, static_cast<std::size_t>(n));
        word = (x & mask) | (blanks & ~mask);
        return;
      }
    }
    text = runenv::trimmed(IDGR);
    fits = text.size() <= 8;
    if (fits) word = padded_word(text, mask);
  }
};

// The first predefined slot whose name is WANT (a blank name: the first empty slot), or nullptr; found by the
// name blank-padded to one word in a map of the slots' names built at the first look-up.
const PredefinedGroup* predefined_slot(const WantedName& want) {
  static const std::unordered_map<std::uint64_t, const PredefinedGroup*> first_of = [] {
    std::unordered_map<std::uint64_t, const PredefinedGroup*> m;
    for (const PredefinedGroup& g : PRDG73()) {
      std::uint64_t mask = 0;
      m.try_emplace(padded_word(g.name, mask), &g);
    }
    return m;
  }();
  if (!want.fits) return nullptr;
  const auto at = first_of.find(want.word);
  return at == first_of.end() ? nullptr : at->second;
}

// Whether entry B's name is the group name WANT: it begins with WANT and only blanks and NULs follow.
[[gnu::always_inline]] inline bool same_trimmed_name(const RDIR73& d, I8 b, const WantedName& want) {
  const std::string& n = d.entry_name(b);
  if (want.fits && n.size() == 8) {
    const std::uint64_t x = word_of(n);
    if (x == want.word) return true;
    if (((x ^ want.word) & want.mask) != 0) return false;
    for (std::size_t i = want.text.size(); i < 8; ++i)
      if (n[i] != ' ' && n[i] != '\0') return false;
    return true;
  }
  return runenv::trimmed(n) == want.text;
}

I8 file_of(const RDIR73& d, I8 b) { return d.at(RDIR73::ind_of(b), IFTAB); }

// Whether entry LAST (0 none) is IDGR's on FILE, told by one comparison of the names as 8-byte words where
// IDGR blank-padded is the entry's name. False says nothing: the trimmed names decide.
bool last_at_once(const RDIR73& d, I8 last, std::string_view IDGR, I8 file) {
  if (last < 1 || last > d.NGROUP || IDGR.size() > 8 || file_of(d, last) != file) return false;
  const std::string& n = d.entry_name(last);
  std::uint64_t mask = 0;
  return n.size() == 8 && word_of(n) == (IDGR.size() == 8 ? word_of(IDGR) : padded_word(IDGR, mask));
}
bool last_named(const RDIR73& d, I8 last, const WantedName& want, I8 file) {
  return last >= 1 && last <= d.NGROUP && file_of(d, last) == file && same_trimmed_name(d, last, want);
}

// The outcome for entry B: it becomes LAST, the side's last entry found; IND, NREF, IREC from its code.
void found(I8& last, I8 b, std::string_view IDGR, I8& IND, I4& NREF, I4& IREC) {
  last = b;
  IND = RDIR73::ind_of(b);
  decode(rdir73().at(IND, NRTAB), NREF, IREC);
  if (rfil73().print_switch >= 4) directory_trace(IDGR, IND, NREF, IREC);
}

// FGRI73 past the entry found last: the same entry by its trimmed name, then the first entry on the input,
// else the first on the output (the file told first: it is one word), then the predefined groups.
[[gnu::noinline]] void input_pass(std::string_view IDGR, I8& IND, I4& NREF, I4& IREC, I4& IERR) {
  RFIL73& f = rfil73();
  const RDIR73& d = rdir73();
  const I8 in = f.input_unit(), out = f.output_unit();
  const WantedName want(IDGR);
  if (last_named(d, f.last_input, want, in)) return found(f.last_input, f.last_input, IDGR, IND, NREF, IREC);
  I8 on_output = 0;
  for (I8 b = 1; b <= d.NGROUP; ++b) {
    const I8 file = file_of(d, b);
    if (file == in) {
      if (same_trimmed_name(d, b, want)) return found(f.last_input, b, IDGR, IND, NREF, IREC);
    } else if (file == out && on_output == 0 && same_trimmed_name(d, b, want)) {
      on_output = b;
    }
  }
  if (on_output > 0) return found(f.last_input, on_output, IDGR, IND, NREF, IREC);
  if (const PredefinedGroup* g = predefined_slot(want)) return known_elsewhere(g->code, IDGR, NREF, IREC, IERR);
  unknown_trace(IDGR);
  IERR = kUnknownGroup;
}

// FGRO73 past the entry found last: the same entry by its trimmed name, then the first entry on the output,
// then the predefined groups, then the last entry of the name on another file, which lends its code.
[[gnu::noinline]] void output_pass(std::string_view IDGR, I8& IND, I4& NREF, I4& IREC, I4& IERR) {
  RFIL73& f = rfil73();
  const RDIR73& d = rdir73();
  const I8 out = f.output_unit();
  const WantedName want(IDGR);
  if (last_named(d, f.last_output, want, out)) return found(f.last_output, f.last_output, IDGR, IND, NREF, IREC);
  I8 noted = 0;
  for (I8 b = 1; b <= d.NGROUP; ++b)
    if (same_trimmed_name(d, b, want)) {
      if (file_of(d, b) == out) return found(f.last_output, b, IDGR, IND, NREF, IREC);
      noted = b;
    }
  // A blank name finds the first empty predefined slot; it is reported whatever the print switch.
  if (want.text.empty()) print("     Data group name is blank, IDGR: " + eight(IDGR));
  if (const PredefinedGroup* g = predefined_slot(want)) return known_elsewhere(g->code, IDGR, NREF, IREC, IERR);
  if (noted > 0) return known_elsewhere(d.at(RDIR73::ind_of(noted), NRTAB), IDGR, NREF, IREC, IERR);
  NREF = IREC = 0;
  unknown_trace(IDGR);
  IERR = kUnknownGroup;
}

}  // namespace

// A run of calls for one group finds it at once: the entry found last, compared as a word.
void FGRI73(std::string_view IDGR, I8& IND, I4& NREF, I4& IREC, I4& IERR) {
  IERR = 0;
  IND = 0;
  NREF = IREC = 0;
  RFIL73& f = rfil73();
  if (last_at_once(rdir73(), f.last_input, IDGR, f.input_unit()))
    return found(f.last_input, f.last_input, IDGR, IND, NREF, IREC);
  input_pass(IDGR, IND, NREF, IREC, IERR);
}

void FGRO73(std::string_view IDGR, I8& IND, I4& NREF, I4& IREC, I4& IERR) {
  IERR = 0;
  IND = 0;
  RFIL73& f = rfil73();
  if (last_at_once(rdir73(), f.last_output, IDGR, f.output_unit()))
    return found(f.last_output, f.last_output, IDGR, IND, NREF, IREC);
  output_pass(IDGR, IND, NREF, IREC, IERR);
}

}  // namespace ifrecords

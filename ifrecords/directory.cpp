// ifrecords/directory.cpp: the data-group directory RDIR73, the predefined-group table PRDG73, the
// results-file table RFIL73 and the look-ups of a group for the current input (FGRI73) and output (FGRO73)
// files. A look-up tries the last entry found first, so a run of calls for one group costs one comparison.
#include <algorithm>
#include <bit>
#include <cstdint>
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

// Slots without a group hold a blank name and code 0.
const std::array<PredefinedGroup, 200> predefined = {{
    {"IDENT", 20}, {"CPDATA", 0}, {"DATE", 40}, {"TEXT", 40}, {"GNODE", 31},  // 1-5
    {"GCOORD", 21}, {"GELMNT1", 31}, {"GELREF1", 21}, {"GELTH", 21}, {"GBEAMG", 20},  // 6-10
    {"GIORH", 20}, {"GUSYI", 20}, {"GCHAN", 20}, {"GBOX", 20}, {"GPIPE", 20},  // 11-15
    {"GBARM", 20}, {"GTONP", 20}, {"MISOSEL", 20}, {"MISOPL", 20}, {"MISOHL", 20},  // 16-20
    {"MISOHNL", 20}, {"MISOEML", 20}, {"MISOAL", 20}, {"MORSMEL", 20}, {"MORSSEL", 20},  // 21-25
    {"MAXSPR", 20}, {"MAXDMP", 20}, {"MGSPRNG", 20}, {"MGDAMP", 20}, {"ADDATA", 21},  // 26-30
    {"AMDSTIFF", 3}, {"AMDMASS", 3}, {"AMDDAMP", 3}, {"AMDLOAD", 3}, {"AME", 22},  // 31-35
    {"BNBCD", 21}, {"BLDEP", 51}, {"BQDP", 21}, {"BNDOF", 21}, {"BNTRCOS", 21},  // 36-40
    {"BNDISPL", 52}, {"BNLOAD", 52}, {"BEUSLO", 52}, {"", 0}, {"BEUVLO", 52},  // 41-45
    {"BELLO2", 52}, {"BELOAD1", 52}, {"BNMASS", 51}, {"GELMNT2", 21}, {"GGELDES", 0},  // 46-50
    {"BSELL", 22}, {"CADATA", 0}, {"GELINT", 21}, {"GCROINT", 21}, {"GECCEN", 21},  // 51-55
    {"GUNIVEC", 21}, {"", 0}, {"GLMASS", 20}, {"GELSTRP", 21}, {"ASTR", 0},  // 56-60
    {"BGRAV", 51}, {"BROT", 20}, {"BEISTE", 52}, {"BELFIX", 21}, {"BNTEMP", 52},  // 61-65
    {"BNINCO", 52}, {"BNACCLO", 52}, {"MORSSOL", 20}, {"MTRSOL", 21}, {"MTRMEL", 21},  // 66-70
    {"MTRSEL", 21}, {"BNWALO", 22}, {"BEWALO1", 22}, {"BEMASS1", 31}, {"ACFD", 20},  // 71-75
    {"BELLAX", 52}, {"BNLOAX", 52}, {"GDOBO", 20}, {"GLSEC", 20}, {"GIORHR", 20},  // 76-80
    {"GCHANR", 20}, {"GLSECR", 20}, {"MSHGLSP", 20}, {"MGLMASS", 20}, {"MGLDAMP", 20},  // 81-85
    {"MGMASS", 20}, {"MCNT", 20}, {"AMATRIX", 1}, {"", 0}, {"GSETMEMB", 3},  // 86-90
    {"TDNODE", 41}, {"TDELEM", 41}, {"TDRESREF", 41}, {"TDSERIES", 41}, {"TDSUPNAM", 41},  // 91-95
    {"TDSETNAM", 41}, {"TDLOAD", 41}, {"TDSECT", 41}, {"TDMATER", 41}, {"TSLAYER", 41},  // 96-100
    {"HIERARCH", 1}, {"HSUPTRAN", 1}, {"HSUPSTAT", 1}, {"GSLAYER", 21}, {"GSLPLATE", 21},  // 101-105
    {"GSLSTIFF", 21}, {"GSEPSPEC", 21}, {"GECC", 21}, {"GSLSOLID", 21}, {"UNITS", 0},  // 106-110
    {"BRIGDI", 21}, {"BRIGVE", 21}, {"BRIGAC", 51}, {"BEDRAG1", 31}, {"BNIEQ", 51},  // 111-115
    {"GPGDOW", 1}, {"GPGBOX", 1}, {"", 0}, {"", 0}, {"", 0},  // 116-120
    {"AMDDISP", 3}, {"AMDACCL", 3}, {"AMDVELO", 3}, {"AMDFREQ", 1}, {"", 0},  // 121-125
    {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0},  // 126-130
    {"TDSCONC", 41}, {"SCONCEPT", 1}, {"SCONMESH", 1}, {"SCONPLIS", 1}, {"SPROSELE", 1},  // 131-135
    {"SPROSECT", 1}, {"SPROMATR", 1}, {"SPROSEGM", 1}, {"SPROHYDR", 1}, {"SPROCODE", 1},  // 136-140
    {"SPROORIE", 1}, {"SPROECCE", 1}, {"SPROPILE", 1}, {"SPROSOIL", 1}, {"", 0},  // 141-145
    {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0},  // 146-150
    {"RSUMLOAD", 1}, {"RSUMREAC", 1}, {"RSUMMASS", 0}, {"", 0}, {"", 0},  // 151-155
    {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0},  // 156-160
    {"WDRESREF", 1}, {"", 0}, {"", 0}, {"", 0}, {"", 0},  // 161-165
    {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0},  // 166-170
    {"W1PANPRE", 3}, {"W1PANEL", 2}, {"W1MOTION", 2}, {"W1VELOCI", 2}, {"W1ACCELE", 2},  // 171-175
    {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0},  // 176-180
    {"RVFATDAM", 2}, {"TDFATDAM", 41}, {"", 0}, {"", 0}, {"", 0},  // 181-185
    {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"TSOILPRF", 41},  // 186-190
    {"RDSOILDI", 2}, {"RVSOILAY", 2}, {"RDSOIPRF", 1}, {"RVSOILPY", 3}, {"RVSOILQZ", 3},  // 191-195
    {"RVSOILTZ", 3}, {"RVSOILBM", 3}, {"RVSOILDM", 3}, {"RVSOILBS", 3}, {"RDSOIDSP", 1},  // 196-200
}};


// code_nref and code_group_type of the code's low 32 bits, worked out in 32 bits: low % 10 and
// low % 100 / 10, which is (low / 10) % 10 for either sign.
void decode(I8 code, I4& NREF, I4& IREC) {
  const auto low = static_cast<I4>(code);
  const I4 tens = low / 10;
  NREF = low - 10 * tens;
  IREC = tens % 10;
}

I8 first_word(I8 b) { return RDIR73::WORDS * (b - 1) + 1; }

bool memo_on = true;

// decode with the last code decoded kept (with the switch on; code 0 decodes to 0 and 0): a run of
// look-ups of one group decodes its code once.
struct Decoded {
  I8 code = 0;
  I4 NREF = 0, IREC = 0;
};
Decoded last_decoded;
void decode_kept(I8 code, I4& NREF, I4& IREC) {
  if (memo_on && code == last_decoded.code) {
    NREF = last_decoded.NREF;
    IREC = last_decoded.IREC;
    return;
  }
  decode(code, NREF, IREC);
  last_decoded = {code, NREF, IREC};
}

void directory_trace_line(std::string_view IDGR, I8 IND, I4 NREF, I4 IREC) {
  namespace ed = platform::edit;
  print("     Pointer table, IDGR: " + eight(IDGR) + "  IND:" + ed::fmt_i(IND, 4) + "  NREF:" + ed::fmt_i(NREF, 2) +
        "  IREC:" + ed::fmt_i(IREC, 2));
}
// The switch is tested where the look-up is; the line is built out of line.
inline void directory_trace(const RFIL73& f, std::string_view IDGR, I8 IND, I4 NREF, I4 IREC) {
  if (f.print_switch >= 4) directory_trace_line(IDGR, IND, NREF, IREC);
}

void predefined_trace(std::string_view IDGR, I4 NREF, I4 IREC) {
  if (rfil73().print_switch < 4) return;
  namespace ed = platform::edit;
  print("     Predefined data group, IDGR: " + eight(IDGR) + "  NREF:" + ed::fmt_i(NREF, 2) + "  IREC:" +
        ed::fmt_i(IREC, 2));
}

void unknown_trace(std::string_view IDGR) {
  if (rfil73().print_switch >= 4) print("     Unknown data group type, IDGR: " + eight(IDGR));
}

// The first predefined slot whose name is IDGR, or nullptr.
const PredefinedGroup* predefined_slot(std::string_view IDGR) {
  for (const PredefinedGroup& g : predefined)
    if (runenv::same_field(g.name, IDGR)) return &g;
  return nullptr;
}

// TEXT (at most 8 characters) as one word, blank-padded, and in MASK its own bytes. Built in registers,
// byte by byte in memory order (a store-and-reload through a byte array stalls, a library copy costs more).
std::uint64_t padded_bytes(std::string_view text, std::uint64_t& mask) {
  std::uint64_t word = 0x2020202020202020ull;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned shift = static_cast<unsigned>(std::endian::native == std::endian::little ? 8 * i : 56 - 8 * i);
    word = (word & ~(0xFFull << shift)) | (std::uint64_t{static_cast<unsigned char>(text[i])} << shift);
    mask |= 0xFFull << shift;
  }
  return word;
}

// A group name looked for (trailing blanks and NULs dropped), with its 8-character form as one word for
// the usual 8-character entry names: WORD the name blank-padded, MASK its own characters.
struct WantedName {
  std::string_view text;
  bool fits = text.size() <= 8;
  std::uint64_t word = 0, mask = 0;
  explicit WantedName(std::string_view trimmed_name) : text(trimmed_name) {
    if (fits) word = padded_bytes(text, mask);
  }
  // The name IDGR looks for. An 8-character field is trimmed and padded as one word: a byte is kept when
  // it is neither blank nor NUL, and the name ends after the last byte kept.
  static WantedName of(std::string_view IDGR) {
    if constexpr (std::endian::native == std::endian::little) {
      if (IDGR.size() == 8) {
        constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full, blanks = 0x2020202020202020ull;
        const auto zero_bytes = [](std::uint64_t y) { return ~(((y & low7) + low7) | y | low7); };  // 0x80 each
        std::uint64_t x = 0;
        std::memcpy(&x, IDGR.data(), 8);
        const std::uint64_t kept = ~(zero_bytes(x) | zero_bytes(x ^ blanks)) & 0x8080808080808080ull;
        const int n = kept == 0 ? 0 : (63 - std::countl_zero(kept)) / 8 + 1;
        const std::uint64_t mask = n == 8 ? ~0ull : (1ull << (8 * n)) - 1;
        return WantedName(IDGR.substr(0, static_cast<std::size_t>(n)), (x & mask) | (blanks & ~mask), mask);
      }
    }
    return WantedName(runenv::trimmed(IDGR));
  }

 private:
  WantedName(std::string_view t, std::uint64_t w, std::uint64_t m) : text(t), word(w), mask(m) {}
};

// Whether entry B's name is the group name WANT: it begins with WANT and only blanks and NULs follow.
bool same_trimmed_name(const RDIR73& d, I8 b, const WantedName& want) {
  const std::string& n = d.entry_name(b);
  if (want.fits && n.size() == 8) {
    std::uint64_t x = 0;
    std::memcpy(&x, n.data(), 8);
    if (x == want.word) return true;
    if (((x ^ want.word) & want.mask) != 0) return false;
    for (std::size_t i = want.text.size(); i < 8; ++i)
      if (n[i] != ' ' && n[i] != '\0') return false;
    return true;
  }
  return runenv::trimmed(n) == want.text;
}
// Whether entry B's name is IDGR itself padded with blanks or NULs to 8 characters: then it is the group
// name IDGR (same_trimmed_name holds) without building the wanted name. False says nothing.
bool padded_name(const RDIR73& d, I8 b, std::string_view IDGR) {
  const std::string& n = d.entry_name(b);
  const std::size_t k = IDGR.size();
  if (n.size() != 8 || k > 8) return false;
  if (k == 8) return std::memcmp(n.data(), IDGR.data(), 8) == 0;
  for (std::size_t i = 0; i < 8; ++i) {
    const char c = n[i];
    if (i < k ? c != IDGR[i] : c != ' ' && c != '\0') return false;
  }
  return true;
}
I8 file_of(const RDIR73& d, I8 b) { return d.words[static_cast<std::size_t>(first_word(b) - 1 + IFTAB)]; }

// The outcome of a look-up's pass over the directory (after its hints failed). OWN: the entry on the
// file looked for (B); OTHER: FGRI73 the entry on the output, FGRO73 the last entry of the name on
// another file (B); PREDEFINED: the slot G; UNKNOWN: nothing.
struct Pass {
  enum Kind : std::uint8_t { OWN, OTHER, PREDEFINED, UNKNOWN } kind = UNKNOWN;
  I8 b = 0;
  const PredefinedGroup* g = nullptr;
};

// The entries of the wanted name a pass met, with their files. Over the same names and NGROUP a pass
// meets the same entries, and its outcome depends on nothing else of the directory but their files.
struct Met {
  static constexpr int KEPT = 4;
  int count = 0;  // beyond KEPT: too many to keep
  std::array<I8, KEPT> entry{}, file{};
  void add(I8 b, I8 f) {
    if (count < KEPT) {
      entry[static_cast<std::size_t>(count)] = b;
      file[static_cast<std::size_t>(count)] = f;
    }
    ++count;
  }
};

// What a kept pass depended on: the directory's name count, NGROUP and the entries it met. While they
// hold, the pass over the same names and files has the same outcome.
struct Basis {
  std::uint64_t changes = 0;
  I8 ngroup = 0;
  Met met;
  static Basis of(const RDIR73& d, const Met& met) { return {RDIR73::name_changes(), d.NGROUP, met}; }
  bool holds(const RDIR73& d) const {
    if (changes != RDIR73::name_changes() || ngroup != d.NGROUP) return false;
    for (int i = 0; i < met.count; ++i)
      if (file_of(d, met.entry[static_cast<std::size_t>(i)]) != met.file[static_cast<std::size_t>(i)]) return false;
    return true;
  }
};

// FGRI73's pass: the first entry on the input, else the first on the output, else the predefined slot.
Pass input_pass(const RDIR73& d, const WantedName& want, std::string_view IDGR, I8 in, I8 out, Met& met) {
  I8 on_output = 0;
  for (I8 b = 1; b <= d.NGROUP; ++b)
    if (same_trimmed_name(d, b, want)) {
      const I8 file = file_of(d, b);
      met.add(b, file);
      if (file == in) return {Pass::OWN, b};
      if (file == out && on_output == 0) on_output = b;
    }
  if (on_output > 0) return {Pass::OTHER, on_output};
  if (const PredefinedGroup* g = predefined_slot(IDGR)) return {Pass::PREDEFINED, 0, g};
  return {};
}

// FGRO73's pass: the first entry on the output, else the predefined slot, else the last entry of the
// name on another file.
Pass output_pass(const RDIR73& d, const WantedName& want, std::string_view IDGR, I8 out, Met& met) {
  I8 noted = 0;
  for (I8 b = 1; b <= d.NGROUP; ++b)
    if (same_trimmed_name(d, b, want)) {
      const I8 file = file_of(d, b);
      met.add(b, file);
      if (file == out) return {Pass::OWN, b};
      noted = b;
    }
  if (const PredefinedGroup* g = predefined_slot(IDGR)) return {Pass::PREDEFINED, 0, g};
  if (noted > 0) return {Pass::OTHER, noted};
  return {};
}

// FGRI73's hint slot for the padded name WORD on UNIT, and for WANT (from its word when it has one).
std::size_t word_hint_slot(std::uint64_t word, I8 unit) {
  const std::uint64_t h = (word ^ (static_cast<std::uint64_t>(unit) * 0xC2B2AE3D27D4EB4Full)) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(h >> 57) % InputHints::SIZE;
}
std::size_t hint_slot(const WantedName& want, I8 unit) {
  return want.fits ? word_hint_slot(want.word, unit) : InputHints::slot(want.text, unit);
}

// The last pass per (wanted name of at most 8 characters, input unit, output unit), one per slot of a
// small hashed table, with what it depended on: the directory's name count, NGROUP and the entries met.
class PassMemo {
 public:
  struct Key {
    std::uint64_t word;
    std::size_t size;
    I8 in, out;
    bool operator==(const Key&) const = default;
  };
  struct Slot {
    bool used = false;
    Basis basis;
    Key key{};
    Pass pass;
  };
  // The slot kept for KEY if the directory has not changed under it, else nullptr.
  const Slot* find(const Key& key, const RDIR73& d) const {
    const Slot& s = slot_[index(key)];
    if (!s.used || !(s.key == key) || !s.basis.holds(d)) return nullptr;
    return &s;
  }
  void keep(const Key& key, const RDIR73& d, const Met& met, const Pass& pass) {
    if (met.count > Met::KEPT) return;
    slot_[index(key)] = Slot{true, Basis::of(d, met), key, pass};
  }

 private:
  static constexpr std::size_t SIZE = 64;
  static std::size_t index(const Key& k) {
    std::uint64_t h = k.word * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(k.in) * 0xC2B2AE3D27D4EB4Full ^ static_cast<std::uint64_t>(k.out) * 0x165667B19E3779F9ull ^
         k.size;
    return static_cast<std::size_t>((h ^ (h >> 29)) % SIZE);
  }
  std::array<Slot, SIZE> slot_{};
};

PassMemo& input_memo() {
  static PassMemo m;
  return m;
}
PassMemo& output_memo() {
  static PassMemo m;
  return m;
}

// The pass kept for WANT on the files IN and OUT while it holds (nullptr when none, or the switch is off);
// RUN makes a new one, kept when the switch is on.
struct MemoUse {
  PassMemo& memo;
  const RDIR73& d;
  const WantedName& want;
  bool on = memo_on && want.fits;
  PassMemo::Key key;
  MemoUse(PassMemo& m, const RDIR73& dir, const WantedName& w, I8 in, I8 out)
      : memo(m), d(dir), want(w), key{w.word, w.text.size(), in, out} {}
  Met met;  // the entries the pass found or kept met
  const Pass* find() {
    const PassMemo::Slot* s = on ? memo.find(key, d) : nullptr;
    if (s == nullptr) return nullptr;
    met = s->basis.met;
    return &s->pass;
  }
  template <class Run>
  Pass run(Run pass) {
    const Pass p = pass(met);
    if (on) memo.keep(key, d, met, p);
    return p;
  }
};

// FGRI73's last look-up whose group was found on the output only: its 8 bytes, files and entry, with what
// that outcome depended on. The group read from a sequential input lives on the output, so each of its
// records is looked up this way.
struct LastOnOutput {
  bool used = false;
  std::uint64_t name = 0;
  I8 in = 0, out = 0, b = 0;
  Basis basis;
  bool holds(std::uint64_t n, I8 i, I8 o, const RDIR73& d) const {
    return used && name == n && in == i && out == o && basis.holds(d);
  }
};
LastOnOutput last_on_output;

// The 8 bytes of a name of 8 characters as one word.
std::uint64_t word_of(std::string_view eight_chars) {
  std::uint64_t x = 0;
  std::memcpy(&x, eight_chars.data(), 8);
  return x;
}
// IDGR padded with blanks to 8 characters as one word, in WORD; false for a longer name. An entry whose
// name is that word is one of the group IDGR names (padded_name holds).
bool padded_word(std::string_view IDGR, std::uint64_t& word) {
  if (IDGR.size() == 8) {
    word = word_of(IDGR);
    return true;
  }
  if (IDGR.size() > 8) return false;
  std::uint64_t mask = 0;
  word = padded_bytes(IDGR, mask);
  return true;
}
// Whether entry B's name is the 8 bytes NAME.
bool entry_is(const RDIR73& d, I8 b, std::uint64_t name) {
  const std::string& n = d.entry_name(b);
  return n.size() == 8 && word_of(n) == name;
}
// Whether entry B (any number) is NAME's entry on FILE.
bool entry_on(const RDIR73& d, I8 b, std::uint64_t name, I8 file) {
  return b > 0 && b <= d.NGROUP && file_of(d, b) == file && entry_is(d, b, name);
}

// A look-up's outcome for entry B: LAST (the table's last input or output entry) becomes B; IND, NREF,
// IREC from its code; the trace line.
void found(const RFIL73& f, const RDIR73& d, I8& last, I8 b, std::string_view IDGR, I8& IND, I4& NREF, I4& IREC) {
  last = b;
  IND = first_word(b);
  decode_kept(d.at(IND, NRTAB), NREF, IREC);
  directory_trace(f, IDGR, IND, NREF, IREC);
}

}  // namespace

void set_group_lookup_memo(bool on) { memo_on = on; }
bool group_lookup_memo() { return memo_on; }

const std::array<PredefinedGroup, 200>& PRDG73() { return predefined; }

void RDIR73::release(I8 IND) {
  for (int k = 0; k < WORDS; ++k) at(IND, k) = 0;
  set_name(IND, "        ");
  while (NGROUP > 0) {
    const I8 last = first_word(NGROUP);
    bool empty = runenv::trimmed(name_of(last)).empty();
    for (int k = 0; k < WORDS && empty; ++k) empty = at(last, k) == 0;
    if (!empty) break;
    --NGROUP;
  }
}

bool RDIR73::consistent() const {
  if (NGROUP < 0 || NGROUP > MAX_GROUPS) return false;
  for (I8 b = 1; b <= NGROUP; ++b) {
    const std::string& name = names_[static_cast<std::size_t>(b - 1)];
    if (name.size() != 8) return false;
    if (!runenv::trimmed(name).empty()) {
      // (3) no second entry of the same name for the same file
      for (I8 c = b + 1; c <= NGROUP; ++c)
        if (runenv::same_field(names_[static_cast<std::size_t>(c - 1)], name) &&
            words[static_cast<std::size_t>(first_word(c) - 1 + IFTAB)] ==
                words[static_cast<std::size_t>(first_word(b) - 1 + IFTAB)])
          return false;
      continue;
    }
    for (int k = 0; k < WORDS; ++k)
      if (words[static_cast<std::size_t>(first_word(b) - 1 + k)] != 0) return false;
  }
  return true;
}

std::size_t InputHints::slot(std::string_view trimmed_name, I8 unit) {
  std::uint64_t h = 1469598103934665603ull ^ static_cast<std::uint64_t>(unit);
  for (const char c : trimmed_name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return static_cast<std::size_t>(h ^ (h >> 29)) % SIZE;
}

RDIR73& first_rdir73() {
  static RDIR73 d;
  the_rdir73 = &d;
  return d;
}
RFIL73& first_rfil73() {
  static RFIL73 r;
  the_rfil73 = &r;
  return r;
}

InputHints& input_hints() {
  static InputHints hints;
  return hints;
}

namespace {

// FGRI73 past its first look at the last entry: the last entry by trimmed name, the hint, the pass.
[[gnu::noinline]] void input_lookup(std::string_view IDGR, I8& IND, I4& NREF, I4& IREC, I4& IERR) {
  RFIL73& f = rfil73();
  const RDIR73& d = rdir73();
  auto hit = [&](I8 b) { found(f, d, f.last_input, b, IDGR, IND, NREF, IREC); };
  const I8 in = f.input_unit();
  // The last entry found, tried first: by its padded name (with the switch on), else by its trimmed name.
  const I8 last = f.last_input;
  const bool last_on_input = last > 0 && last <= d.NGROUP && file_of(d, last) == in;
  if (last_on_input && memo_on && padded_name(d, last, IDGR)) return hit(last);
  const I8 out = f.output_unit();
  const WantedName want = WantedName::of(IDGR);
  if (last_on_input && same_trimmed_name(d, last, want)) return hit(last);
  MemoUse memo(input_memo(), d, want, in, out);
  const Pass* kept = memo.find();
  I8& hint = input_hints().entry[hint_slot(want, in)];
  // A pass that found no entry on the input leaves none for the hint either.
  if (kept == nullptr || kept->kind == Pass::OWN)
    if (const I8 b = hint; b > 0 && b <= d.NGROUP && same_trimmed_name(d, b, want) && file_of(d, b) == in) return hit(b);
  const Pass p = kept ? *kept : memo.run([&](Met& met) { return input_pass(d, want, IDGR, in, out, met); });
  switch (p.kind) {
    case Pass::OWN:
      hint = p.b;
      return hit(p.b);
    case Pass::OTHER:
      if (std::uint64_t name = 0; memo.on && padded_word(IDGR, name) && memo.met.count <= Met::KEPT)
        last_on_output = {true, name, in, out, p.b, Basis::of(d, memo.met)};
      return hit(p.b);
    case Pass::PREDEFINED:
      decode_kept(p.g->code, NREF, IREC);
      predefined_trace(IDGR, NREF, IREC);
      IERR = kNoTable;
      return;
    case Pass::UNKNOWN:
      break;
  }
  unknown_trace(IDGR);
  IERR = kUnknownGroup;
}

// FGRO73 past its first look at the last entry.
[[gnu::noinline]] void output_lookup(std::string_view IDGR, I8& IND, I4& NREF, I4& IREC, I4& IERR) {
  RFIL73& f = rfil73();
  const RDIR73& d = rdir73();
  auto hit = [&](I8 b) { found(f, d, f.last_output, b, IDGR, IND, NREF, IREC); };
  const I8 out = f.output_unit();
  // The last entry found, tried first: by its padded name (with the switch on), else by its trimmed name.
  const I8 last = f.last_output;
  const bool last_on_output = last > 0 && last <= d.NGROUP && file_of(d, last) == out;
  if (last_on_output && memo_on && padded_name(d, last, IDGR)) return hit(last);
  const WantedName want = WantedName::of(IDGR);
  if (last_on_output && same_trimmed_name(d, last, want)) return hit(last);
  MemoUse memo(output_memo(), d, want, 0, out);
  const Pass* kept = memo.find();
  const Pass p = kept ? *kept : memo.run([&](Met& met) { return output_pass(d, want, IDGR, out, met); });
  if (p.kind == Pass::OWN) return hit(p.b);
  // A blank name finds the first empty predefined slot; it is reported whatever the print switch.
  if (want.text.empty()) print("     Data group name is blank, IDGR: " + eight(IDGR));
  switch (p.kind) {
    case Pass::PREDEFINED:
      decode_kept(p.g->code, NREF, IREC);
      predefined_trace(IDGR, NREF, IREC);
      IERR = kNoTable;
      return;
    case Pass::OTHER:
      decode_kept(d.at(first_word(p.b), NRTAB), NREF, IREC);
      predefined_trace(IDGR, NREF, IREC);
      IERR = kNoTable;
      return;
    case Pass::OWN:
    case Pass::UNKNOWN:
      break;
  }
  NREF = IREC = 0;
  unknown_trace(IDGR);
  IERR = kUnknownGroup;
}

}  // namespace

// The usual call names the group of the call before it, or one of the few groups its caller takes in
// turn: its entry is the last one found, the hint, or (FGRI73) the one on the output a sequential input's
// group has, each taken at a word's comparison of the name blank-padded.
void FGRI73(std::string_view IDGR, I8& IND, I4& NREF, I4& IREC, I4& IERR) {
  IERR = 0;
  IND = 0;
  NREF = IREC = 0;
  if (std::uint64_t name = 0; memo_on && padded_word(IDGR, name)) {
    RFIL73& f = rfil73();
    const RDIR73& d = rdir73();
    const I8 in = f.input_unit();
    if (entry_on(d, f.last_input, name, in)) return found(f, d, f.last_input, f.last_input, IDGR, IND, NREF, IREC);
    if (const I8 b = input_hints().entry[word_hint_slot(name, in)]; entry_on(d, b, name, in))
      return found(f, d, f.last_input, b, IDGR, IND, NREF, IREC);
    if (last_on_output.holds(name, in, f.output_unit(), d))
      return found(f, d, f.last_input, last_on_output.b, IDGR, IND, NREF, IREC);
  }
  input_lookup(IDGR, IND, NREF, IREC, IERR);
}

void FGRO73(std::string_view IDGR, I8& IND, I4& NREF, I4& IREC, I4& IERR) {
  IERR = 0;
  IND = 0;
  if (std::uint64_t name = 0; memo_on && padded_word(IDGR, name)) {
    RFIL73& f = rfil73();
    const RDIR73& d = rdir73();
    if (entry_on(d, f.last_output, name, f.output_unit()))
      return found(f, d, f.last_output, f.last_output, IDGR, IND, NREF, IREC);
  }
  output_lookup(IDGR, IND, NREF, IREC, IERR);
}

}  // namespace ifrecords

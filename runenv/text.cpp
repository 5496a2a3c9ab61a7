// runenv/text.cpp: trimmed lengths, upper-casing, keyword matching, tokens, the general text conversion,
// packed characters and the scatter of values by an index list.
#include "runenv/text.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/edit.hpp"
#include "runenv/fields.hpp"
#include "runenv/front_text.hpp"

namespace runenv {

namespace {

// Measures, converts, splits and matches text in fixed-length fields, packs characters into 32-bit
// words and scatters floats by index. Columns are counted from 1 in arguments and results, while
// the code subtracts 1 at each string access. The first and last non-blank positions, found by
// FRSTNB and LENTRM, are the base for keyword matching and for the moves in TXCONV. Nothing is
// kept between calls: results go into the caller's strings and spans, whose sizes limit what is
// written.
bool absent_char(char c) { return c == ' ' || c == '\0'; }
char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
std::int32_t length_of(std::string_view s) { return static_cast<std::int32_t>(s.size()); }

}  // namespace

std::int32_t LENTRM(std::string_view TEXT) { return static_cast<std::int32_t>(trimmed_length(TEXT)); }
std::int32_t TXLAST(std::string_view TEXT) { return LENTRM(TEXT); }

// NUL counts as a blank here. A text of "  AB" gives 3, and an empty or wholly blank one gives -1.
std::int32_t FRSTNB(std::string_view TEXT) {
  const auto it = std::find_if_not(TEXT.begin(), TEXT.end(), absent_char);
  return it == TEXT.end() ? -1 : static_cast<std::int32_t>(it - TEXT.begin()) + 1;
}

// Differs from FRSTNB for a blank text only: it gives the column after the end, so four blanks
// give 5.
std::int32_t TXFRST(std::string_view TEXT) {
  const std::int32_t first = FRSTNB(TEXT);
  return first < 0 ? length_of(TEXT) + 1 : first;
}

void UPCASE(std::string& TEXT) { std::transform(TEXT.begin(), TEXT.end(), TEXT.begin(), upper_ascii); }

// Sets just the first character of OUT and leaves the others as they were; an empty IN supplies a
// blank.
void UPCHAR(std::string& OUT, std::string_view IN) {
  if (!OUT.empty()) OUT[0] = upper_ascii(IN.empty() ? ' ' : IN[0]);
}

namespace {

enum class KeyMatch { None, Abbreviation, Exact };

// WORD against one keyword: positions walk together, upper-cased, a position past a text's end reading
// as a blank. The walk ends with a match as soon as either text is used up, so a word that runs on past
// a whole keyword matches it too. A hyphen of the word skips to the keyword's next hyphen.
KeyMatch match_keyword(std::string_view word, std::int32_t W, std::string_view key) {
  // The keyword's trailing blanks are not part of it, so keywords padded to a common width still
  // match exactly.
  const std::int32_t K = TXLAST(key);
  auto at = [](std::string_view s, std::int32_t n, std::int32_t pos) {
    return upper_ascii(pos <= n ? s[static_cast<std::size_t>(pos - 1)] : ' ');
  };
  // Once a hyphen has skipped part of the keyword, equal lengths no longer prove equal texts, so
  // the result can be an abbreviation at best.
  bool skipped = false;
  std::int32_t l = 1, j = 1;
  while (true) {
    const char cw = at(word, W, l), ck = at(key, K, j);
    if (cw == ck) {
      // PRI against PRINT stops at position 3 with lengths 3 and 5, an abbreviation; PRINT against
      // PRINT stops at 5 with equal lengths and is exact.
      if (l >= W || j >= K) return (W == K && !skipped) ? KeyMatch::Exact : KeyMatch::Abbreviation;
      ++l;
      ++j;
    } else if (cw == '-') {
      // A-B against ALPHA-BETA: the hyphen meets L at position 2, the scan finds the keyword's
      // hyphen at 6, and the walk resumes with B against position 7. A blank met before the next
      // hyphen ends the match, so a skip stays within one blank-free stretch.
      std::int32_t m = j + 1;
      while (m <= K && key[static_cast<std::size_t>(m - 1)] != '-') {
        if (key[static_cast<std::size_t>(m - 1)] == ' ') return KeyMatch::None;
        ++m;
      }
      if (m > K) return KeyMatch::None;
      skipped = true;
      l += 1;
      j = m + 1;
    } else {
      return KeyMatch::None;
    }
  }
}

// One body serves both key types. The result is the 1-based index of the match, 0 for no match, or
// minus the number of matches when several keywords are abbreviated alike.
template <class Key>
std::int32_t keyword_index(std::string_view WORD, std::span<const Key> KEYS, std::int32_t NKEYS) {
  const std::int32_t n = std::min(NKEYS, static_cast<std::int32_t>(KEYS.size()));
  if (n <= 0) return 0;
  const std::int32_t W = TXLAST(WORD);
  std::int32_t matches = 0, last = 0;
  for (std::int32_t k = 1; k <= n; ++k) {
    const KeyMatch m = match_keyword(WORD, W, KEYS[static_cast<std::size_t>(k - 1)]);
    // An exact match wins at once, even after earlier abbreviations: NO in the list NOTE, NO gives
    // 2.
    if (m == KeyMatch::Exact) return k;
    if (m == KeyMatch::Abbreviation) {
      ++matches;
      last = k;
    }
  }
  // S against START and STOP counts two abbreviations and gives -2.
  return matches == 1 ? last : -matches;
}

}  // namespace

std::int32_t TXKEYM(std::string_view WORD, std::span<const std::string> KEYS, std::int32_t NKEYS) {
  return keyword_index(WORD, KEYS, NKEYS);
}
std::int32_t TXKEYM(std::string_view WORD, std::span<const std::string_view> KEYS, std::int32_t NKEYS) {
  return keyword_index(WORD, KEYS, NKEYS);
}
std::int32_t TXSALT(std::string_view WORD, std::span<const std::string> LIST, std::int32_t N) {
  return TXKEYM(WORD, LIST, N);
}
std::int32_t TXSALT(std::string_view WORD, std::span<const std::string_view> LIST, std::int32_t N) {
  return TXKEYM(WORD, LIST, N);
}

void TXTOKN(std::string_view TEXT, std::int32_t N, std::string_view SEP, std::string& WORD, std::int32_t& IERR) {
  WORD.assign(WORD.size(), ' ');
  IERR = 0;
  // An empty separator would match everywhere and advance by nothing, so the skip loop below would
  // not end.
  if (SEP.empty()) SEP = " ";
  // A token starts where the text does not hold the separator; a tail shorter than the separator cannot
  // hold it, so it starts a token as well.
  auto is_sep = [&](std::size_t p) { return TEXT.substr(p, SEP.size()) == SEP; };
  // Runs of separators count as one: "A,,B" split at commas has B as token 2, and asking for token
  // 3 gives IERR -1 with WORD blank.
  std::size_t p = 0;
  for (std::int32_t i = 1;; ++i) {
    while (p < TEXT.size() && is_sep(p)) p += SEP.size();
    if (p >= TEXT.size()) {
      IERR = -1;
      return;
    }
    // The search starts one past the token's first character, which is known not to begin a
    // separator; with no further separator the token runs to the end of the text.
    const std::size_t end = std::min(TEXT.find(SEP, p + 1), TEXT.size());
    if (i == N) assign_field(WORD, TEXT.substr(p, end - p));
    // With N below 1 the walk stops after the first token, leaving WORD blank and IERR 0.
    if (i >= N) return;
    p = end;
  }
}

void TXGWRD(std::string_view LINE, std::int32_t N, std::string_view SEP, std::string& WORD, std::int32_t& IERR) {
  TXTOKN(LINE, N, SEP, WORD, IERR);
}

void TXCONV(std::string& TEXT, std::string_view OPTION) {
  std::string opt = fit(OPTION, 2);
  UPCASE(opt);
  const std::int32_t len = length_of(TEXT);
  const std::int32_t first = FRSTNB(TEXT), last = LENTRM(TEXT);   // 1-based; first -1 for a blank TEXT
  // Leaving out both ends means that -H turns "-A-B-" into "-A B-".
  auto inner = [&](auto change) {   // the characters strictly between the first and the last non-blank
    for (std::int32_t k = first + 1; first > 0 && k < last; ++k) change(TEXT[static_cast<std::size_t>(k - 1)]);
  };
  auto place = [&](std::int32_t column) {   // the non-blank part moved to start in COLUMN
    if (first < 0) return;
    // Copied out before the field is blanked, since the old and new positions may overlap.
    const std::string part = TEXT.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
    TEXT.assign(TEXT.size(), ' ');
    TEXT.replace(static_cast<std::size_t>(column - 1), part.size(), part);
  };
  const std::int32_t size = first > 0 ? last - first + 1 : 0;
  if (opt[0] == 'U') {
    UPCASE(TEXT);
  } else if (opt == "LO") {
    std::transform(TEXT.begin(), TEXT.end(), TEXT.begin(), lower_ascii);
  } else if (opt == "LE") {
    place(1);
  } else if (opt[0] == 'R') {
    place(len - size + 1);
  } else if (opt[0] == 'C') {
    // A part of 3 in a field of 10 leaves 7 blanks and starts in column 4; an L as the seventh
    // character of OPTION puts the odd blank on the left, giving column 5.
    const bool odd_right = (len - size) % 2 == 1 && OPTION.size() >= 7 && upper_ascii(OPTION[6]) == 'L';
    place((len - size) / 2 + 1 + (odd_right ? 1 : 0));
  } else if (opt[0] == 'I') {
    // A text that already holds a lower-case letter is left unchanged. Otherwise each character
    // that follows a non-blank is lowered: TWO WORDS becomes Two Words.
    if (std::any_of(TEXT.begin(), TEXT.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return;
    for (std::size_t k = TEXT.size(); k-- > 1;) {
      if (TEXT[k - 1] != ' ') TEXT[k] = lower_ascii(TEXT[k]);
    }
  } else if (opt == "+H") {
    inner([](char& c) { if (c == ' ') c = '-'; });
  } else if (opt == "-H") {
    inner([](char& c) { if (c == '-') c = ' '; });
  } else if (opt == "X:") {
    // Taken from OPTION as passed, neither cut nor upper-cased, so letter case matters and
    // trailing blanks in OPTION make blanks drop out too.
    const std::string_view drop = OPTION.substr(std::min<std::size_t>(2, OPTION.size()));
    const std::string kept = [&] {
      std::string s;
      for (char c : TEXT) if (drop.find(c) == std::string_view::npos) s += c;
      return s;
    }();
    assign_field(TEXT, kept);
  } else if (opt == "-T") {
    for (std::int32_t k = first; first > 0 && k <= last; ++k) {
      if (TEXT[static_cast<std::size_t>(k - 1)] == '\t') TEXT[static_cast<std::size_t>(k - 1)] = ' ';
    }
  }
}

void TXPINT(std::int32_t IVAL, std::string_view JUST, std::string& TEXT, std::int32_t NWIDTH,
            std::int32_t& NCHARS) {
  // Twenty columns hold any 32-bit integer, whose longest form has 11 characters; the leading
  // blanks are then cut off.
  const std::string field = platform::edit::fmt_i(IVAL, 20);
  const std::string_view number = std::string_view(field).substr(field.find_first_not_of(' '));
  const std::int32_t N = length_of(number);
  const std::int32_t W = std::clamp(NWIDTH, 0, length_of(TEXT));   // never past the field
  const char just = JUST.empty() ? ' ' : JUST[0];
  // The letter is compared in upper case only, and this branch ignores NWIDTH and uses the whole
  // field.
  if (just != 'C' && just != 'R' && just != 'Z') {   // left-justified
    if (N > length_of(TEXT)) {
      TEXT.assign(TEXT.size(), '*');
      NCHARS = length_of(TEXT);
      return;
    }
    assign_field(TEXT, number);
    NCHARS = N;
    return;
  }
  TEXT.assign(TEXT.size(), ' ');
  NCHARS = W;
  if (N > W) {
    // Stars fill just the first W columns; the rest of the field stays blank.
    std::fill_n(TEXT.begin(), W, '*');
    return;
  }
  // Centring 12 in 5 columns gives offset 1, so the odd blank falls on the right.
  const std::int32_t start = just == 'C' ? (W - N) / 2 : W - N;   // 0-based column of the number
  TEXT.replace(static_cast<std::size_t>(start), number.size(), number);
  if (just == 'Z') {
    // Zeros fill the columns before the digits; a minus sign goes to column 1 (-123 in 7: -000123).
    const std::int32_t digits_start = IVAL < 0 ? start + 1 : start;
    // The fill also overwrites the minus sign where the number was placed, so the sign has to be
    // written afterwards.
    std::fill_n(TEXT.begin(), digits_start, '0');
    if (IVAL < 0) TEXT[0] = '-';
  }
}

void INTFLD(std::string& TEXT, std::int32_t IFIRST, std::int32_t ILAST, std::int32_t IVAL) {
  // The column range is inclusive and is cut to the field; if nothing remains, TEXT is left
  // unchanged.
  const std::int32_t first = std::max(IFIRST, 1), last = std::min(ILAST, length_of(TEXT));
  if (first > last) return;
  const std::size_t at = static_cast<std::size_t>(first - 1), width = static_cast<std::size_t>(last - first + 1);
  if (first != IFIRST || last != ILAST) {   // columns outside the field: a write that fails
    TEXT.replace(at, width, width, '*');
    return;
  }
  TEXT.replace(at, width, platform::edit::fmt_i(IVAL, static_cast<int>(width)));
}

void PACKCH(std::span<std::int32_t> IWORDS, std::string_view TEXT, std::int32_t NWORDS) {
  const std::size_t n = std::min(IWORDS.size(), static_cast<std::size_t>(std::max(NWORDS, 0)));
  const auto* t = reinterpret_cast<const unsigned char*>(TEXT.data());
  for (std::size_t j = 0; j < n; ++j) {
    std::uint32_t word = 0;
    // Both branches give the same word for the same characters; the second supplies blanks past
    // the end of the text, so "AB" packs to hex 41422020. The mask clears the top bit of each
    // character.
    if (4 * j + 4 <= TEXT.size()) {  // four characters of the text, the first in the high byte
      const unsigned char* c = t + 4 * j;
      word = (std::uint32_t{c[0]} << 24 | std::uint32_t{c[1]} << 16 | std::uint32_t{c[2]} << 8 | c[3]) & 0x7F7F7F7Fu;
    } else {
      for (std::size_t c = 0; c < 4; ++c) {
        const std::size_t pos = 4 * j + c;
        const unsigned char ch = static_cast<unsigned char>(pos < TEXT.size() ? TEXT[pos] : ' ');
        word = (word << 8) | (ch & 0x7Fu);
      }
    }
    IWORDS[j] = static_cast<std::int32_t>(word);
  }
}

void unpack_chars(std::span<char> OUT, std::span<const std::int32_t> WORDS) {
  const std::size_t n = std::min(OUT.size(), 4 * WORDS.size());
  char* c = OUT.data();
  std::size_t j = 0;
  for (; 4 * j + 4 <= n; ++j, c += 4) {  // a whole word's characters, its high byte first: its big-endian bytes
    std::uint32_t word = static_cast<std::uint32_t>(WORDS[j]);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap32(word);
    std::memcpy(c, &word, 4);
  }
  // The last, partly used word is taken byte by byte from the high end: with n = 6, characters 4
  // and 5 come from word 1 by shifts of 24 and 16.
  for (std::size_t i = 4 * j; i < n; ++i)
    OUT[i] = static_cast<char>((static_cast<std::uint32_t>(WORDS[j]) >> (24 - 8 * (i - 4 * j))) & 0xFFu);
}

void UNPKCH(std::string& TEXT, std::span<const std::int32_t> IWORDS, std::int32_t NWORDS) {
  TEXT.assign(TEXT.size(), ' ');
  // Rounds up to whole words, so 10 characters need 3; the empty case is separate because size
  // minus 1 would wrap around.
  const std::size_t fit_words = TEXT.empty() ? 0 : (TEXT.size() - 1) / 4 + 1;
  const std::size_t n = std::min({IWORDS.size(), fit_words, static_cast<std::size_t>(std::max(NWORDS, 0))});
  unpack_chars(TEXT, IWORDS.first(n));
}

void MAPRES(std::span<const float> VALUES, std::int32_t NVAL, std::int32_t NIDX, std::span<const std::int32_t> INDEX,
            std::int32_t IPAIR, std::int32_t NOUT, std::span<float> OUT, std::int32_t& IERR) {
  if (NVAL <= 0 || NOUT <= 0) {
    IERR = -1;
    return;
  }
  const std::size_t words = IPAIR != 0 ? 2 : 1;   // words per value
  const std::size_t nidx = static_cast<std::size_t>(std::max(NIDX, 0));
  // Sizes are checked before OUT is touched, so errors -1 and -2 leave it as it was.
  if (NIDX > NVAL || INDEX.size() < nidx || VALUES.size() < words * nidx ||
      OUT.size() < words * static_cast<std::size_t>(NOUT)) {
    IERR = -2;
    return;
  }
  std::fill_n(OUT.begin(), words * static_cast<std::size_t>(NOUT), 0.0f);
  for (std::size_t i = 0; i < nidx; ++i) {
    const std::int32_t m = INDEX[i];
    // Stops midway: values placed so far stay in OUT and the other positions hold zero.
    if (m > NOUT) {
      IERR = -3;
      return;
    }
    // An index of zero or less drops its value. When an index occurs twice, the later value
    // replaces the earlier one.
    if (m <= 0) continue;
    // With pairs, index 3 fills OUT[4] and OUT[5].
    for (std::size_t w = 0; w < words; ++w) OUT[words * static_cast<std::size_t>(m - 1) + w] = VALUES[words * i + w];
  }
  IERR = 0;
}

}  // namespace runenv

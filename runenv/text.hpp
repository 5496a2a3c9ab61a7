// runenv/text.hpp: text and number utilities on blank-padded fields: trimmed lengths and first positions,
// upper-casing, keyword matching with abbreviations, tokens of a separated list, numbers read from and
// written into text, a general text conversion, characters packed into integer words, and values
// scattered by an index list. Every routine works only inside the fields and spans it is given.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace runenv {

/// Position of the last character that is neither blank nor NUL; 0 when none.
std::int32_t LENTRM(std::string_view TEXT);
std::int32_t TXLAST(std::string_view TEXT);   // the same as LENTRM
/// Position of the first character that is neither blank nor NUL; -1 when none.
std::int32_t FRSTNB(std::string_view TEXT);
/// The same as FRSTNB, but LEN + 1 when none.
std::int32_t TXFRST(std::string_view TEXT);

void UPCASE(std::string& TEXT);                        // a..z become A..Z
void UPCHAR(std::string& OUT, std::string_view IN);    // OUT(1:1) = IN(1:1) upper-cased

/// Index (1-based) of the keyword among KEYS(1..NKEYS) that WORD names, case-blind: an exact match at
/// once, else the only keyword that WORD abbreviates (a hyphen in WORD may stand for a hyphen-separated
/// part of the keyword) or that WORD runs on past; 0 none, -count when several match.
std::int32_t TXKEYM(std::string_view WORD, std::span<const std::string> KEYS, std::int32_t NKEYS);
std::int32_t TXKEYM(std::string_view WORD, std::span<const std::string_view> KEYS, std::int32_t NKEYS);
/// TXKEYM under the name the input readers use.
std::int32_t TXSALT(std::string_view WORD, std::span<const std::string> LIST, std::int32_t N);
std::int32_t TXSALT(std::string_view WORD, std::span<const std::string_view> LIST, std::int32_t N);

/// WORD = the N-th token of TEXT between separators SEP (runs of SEP count as one), cut or blank-padded.
/// IERR 0, or -1 with a blank WORD when TEXT has fewer tokens; N below 1 gives a blank WORD and IERR 0.
void TXTOKN(std::string_view TEXT, std::int32_t N, std::string_view SEP, std::string& WORD, std::int32_t& IERR);
/// TXTOKN under the name the input readers use.
void TXGWRD(std::string_view LINE, std::int32_t N, std::string_view SEP, std::string& WORD, std::int32_t& IERR);

/// Reals read from TEXT with the real input edit: a blank TEXT gives 0 and IERR 0; a TEXT without a digit
/// 0 and IERR -3; a read error 0 and the run time's error number.
double TXRDBL(std::string_view TEXT, std::int32_t& IERR);
float TXRREA(std::string_view TEXT, std::int32_t& IERR);
/// An integer read through TXRDBL: IERR 0; -2 the value had a fraction (truncated toward zero); -1 beyond
/// +-2147483647 (that bound returned with the sign); -3 no digit; positive a read error (0 returned).
std::int32_t TXRINT(std::string_view TEXT, std::int32_t& IERR);
std::int32_t TXGINT(std::string_view TEXT, std::int32_t& IERR);   // TXRINT under the readers' name
float TXGREA(std::string_view TEXT, std::int32_t& IERR);          // TXRREA under the readers' name

/// IVAL written into TEXT by JUST(1): C centred, R right-justified, Z right-justified with leading zeros
/// (all in NWIDTH columns, NCHARS = NWIDTH), anything else left-justified (NCHARS = its length).
/// A number longer than its columns fills them with "*".
void TXPINT(std::int32_t IVAL, std::string_view JUST, std::string& TEXT, std::int32_t NWIDTH,
            std::int32_t& NCHARS);
/// VALUE written into TEXT: MODE "P..." the pretty form with NDIGIT significant digits (6 for 0), MODE
/// "(..." a format text; placed by JUST(1) as TXPINT. A failed write fills NWIDTH columns with "*".
void TXPREA(float VALUE, std::string_view JUST, std::string_view MODE, std::int32_t NDIGIT, std::string& TEXT,
            std::int32_t NWIDTH, std::int32_t& NLEN);
/// TEXT converted by OPTION(1:2): U upper case, LO lower case, LE left-justify, R right-justify, C centre,
/// I initial capitals, +H blanks to hyphens, -H hyphens to blanks, X: remove characters, -T tabs to blanks.
void TXCONV(std::string& TEXT, std::string_view OPTION);
/// IVAL right-justified into TEXT(IFIRST:ILAST); "*" in those columns when it does not fit.
void INTFLD(std::string& TEXT, std::int32_t IFIRST, std::int32_t ILAST, std::int32_t IVAL);

/// Packs TEXT into NWORDS words, 4 characters of 7 bits each a word, the first in bits 24..30; positions
/// beyond TEXT are blanks. "ABCD" packs to 1094861636.
void PACKCH(std::span<std::int32_t> IWORDS, std::string_view TEXT, std::int32_t NWORDS);
/// Blanks TEXT, then unpacks min(NWORDS, (LEN - 1) / 4 + 1) words into it, never past its end.
void UNPKCH(std::string& TEXT, std::span<const std::int32_t> IWORDS, std::int32_t NWORDS);
/// The first OUT.size() characters of the packed WORDS into OUT (as UNPKCH lays them, the high byte first);
/// at most 4 x WORDS.size() of them, the rest of OUT left as it is.
void unpack_chars(std::span<char> OUT, std::span<const std::int32_t> WORDS);

/// Zeroes OUT(1 .. NOUT x (1 or 2)), then puts VALUES(i) (or the pair i when IPAIR is not 0) at
/// OUT(INDEX(i)) for i = 1..NIDX, skipping positions of 0 or below. IERR 0; -1 NVAL or NOUT below 1;
/// -2 NIDX above NVAL or a span shorter than its count (nothing changed); -3 an index above NOUT (stops
/// there, the values before it placed).
void MAPRES(std::span<const float> VALUES, std::int32_t NVAL, std::int32_t NIDX, std::span<const std::int32_t> INDEX,
            std::int32_t IPAIR, std::int32_t NOUT, std::span<float> OUT, std::int32_t& IERR);

}  // namespace runenv

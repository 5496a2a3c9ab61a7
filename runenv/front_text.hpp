// runenv/front_text.hpp: texts of the front end (command line, registry, ini bridges). The front end works
// in ordinary texts that may be absent; the numeric side in blank-padded fields. The two conversions
// between them are here too.
//
// A text handed in is a TextIn: std::nullopt when absent, else a view ("KELDAR", a std::string, a Text all
// convert to it). A new text handed out is a Text owned by the caller: std::nullopt when absent or when
// memory ran out. No routine here throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runenv {

using Text = std::optional<std::string>;
using TextIn = std::optional<std::string_view>;

/// True for blank, tab, line feed, carriage return, vertical tab and form feed.
bool is_white(char c);
/// a..z upper-cased, every other character unchanged.
char upper_ascii(char c);

Text CopyText(TextIn text);                                  // new copy
Text CopyTextN(TextIn text, std::int32_t n);                 // new text of the first n characters
Text JoinTexts(TextIn first, TextIn second);                 // first then second; a copy of the present one
/// HOLDER becomes JoinTexts(HOLDER, SECOND); nothing happens when SECOND is absent.
void AppendText(Text& holder, TextIn second);
void FreeText(Text& holder);                                 // holder becomes absent
Text UpperText(TextIn text);                                 // new copy, a..z upper-cased
std::int32_t TextLength(TextIn text);                        // 0 for an absent text
std::int32_t IsEmptyText(TextIn text);                       // 1: absent or empty
std::int32_t IsBlankText(TextIn text);                       // 1: empty or only white space; 0 when absent
std::int32_t EqualNoCase(TextIn a, TextIn b);                // 1: both present and equal ignoring case
std::int32_t EqualText(TextIn a, TextIn b);                  // 1: both present and equal
/// 1 when the first N characters of A and B agree ignoring case, or both end together before N.
std::int32_t PrefixNoCase(TextIn a, TextIn b, std::int32_t n);
/// N absent texts; an empty list for N <= 0.
std::vector<Text> AllocPointers(std::int32_t n);

/// The field without its trailing blanks, but never without its first character: a field of blanks gives
/// one blank, a field of length 0 the empty text.
Text FieldToText(std::string_view field);
/// Blanks FIELD (its size is the field length) and copies TEXT into it from the left. 1 when TEXT was cut.
std::int32_t TextToField(TextIn text, std::string& field);

}  // namespace runenv

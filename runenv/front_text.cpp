// runenv/front_text.cpp: the front end's small text routines and the conversions between blank-padded
// fields and front-end texts. Allocation failures come back as absent texts, never as exceptions.
#include "runenv/front_text.hpp"

#include <algorithm>
#include <new>

namespace runenv {

// Builds, compares and converts texts that may be absent, keeping no state between calls. Copies
// go through make_text and joins through JoinTexts, so an absent result means an absent input or
// exhausted memory, and the caller cannot tell which. The equality tests give 0 when either text
// is absent, even when both are.
bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

namespace {

// A new text from a view; absent when memory runs out.
Text make_text(std::string_view s) {
  try {
    return std::string(s);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace

Text CopyText(TextIn text) { return text ? make_text(*text) : std::nullopt; }

Text CopyTextN(TextIn text, std::int32_t n) {
  if (!text) return std::nullopt;
  // A negative n counts as 0 and gives an empty text, not an absent one; an n past the end gives
  // the whole text.
  return make_text(text->substr(0, static_cast<std::size_t>(std::max(n, 0))));
}

Text JoinTexts(TextIn first, TextIn second) {
  if (!first) return CopyText(second);
  if (!second) return CopyText(first);
  try {
    std::string s;
    s.reserve(first->size() + second->size());
    s.append(*first).append(*second);
    return s;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

void AppendText(Text& holder, TextIn second) {
  if (!second) return;
  // The joined text is complete before it replaces the holder, so SECOND may view the holder's own
  // characters. When memory runs out, the holder ends up absent and its old text is lost.
  holder = JoinTexts(holder, second);
}

void FreeText(Text& holder) { holder.reset(); }

Text UpperText(TextIn text) {
  Text out = CopyText(text);
  if (out) std::transform(out->begin(), out->end(), out->begin(), upper_ascii);
  return out;
}

std::int32_t TextLength(TextIn text) { return text ? static_cast<std::int32_t>(text->size()) : 0; }

std::int32_t IsEmptyText(TextIn text) { return (!text || text->empty()) ? 1 : 0; }

std::int32_t IsBlankText(TextIn text) {
  if (!text) return 0;
  return std::all_of(text->begin(), text->end(), is_white) ? 1 : 0;
}

std::int32_t EqualNoCase(TextIn a, TextIn b) {
  // std::equal takes its length from a alone, so unequal sizes have to be turned away first.
  if (!a || !b || a->size() != b->size()) return 0;
  return std::equal(a->begin(), a->end(), b->begin(),
                    [](char x, char y) { return upper_ascii(x) == upper_ascii(y); })
             ? 1
             : 0;
}

std::int32_t EqualText(TextIn a, TextIn b) { return (a && b && *a == *b) ? 1 : 0; }

std::int32_t PrefixNoCase(TextIn a, TextIn b, std::int32_t n) {
  if (!a || !b) return 0;
  const std::size_t len = static_cast<std::size_t>(std::max(n, 0));
  // LINE and LINEx agree for n = 4 but not for n = 5, where 4 characters meet 5.
  return EqualNoCase(a->substr(0, len), b->substr(0, len));
}

std::vector<Text> AllocPointers(std::int32_t n) {
  try {
    return std::vector<Text>(static_cast<std::size_t>(std::max(n, 0)));
  } catch (const std::bad_alloc&) {
    return {};
  }
}

Text FieldToText(std::string_view field) {
  std::size_t n = field.size();
  while (n > 1 && field[n - 1] == ' ') --n;
  return make_text(field.substr(0, n));
}

std::int32_t TextToField(TextIn text, std::string& field) {
  const std::size_t n = field.size();
  // The field is blanked before TEXT is read, so TEXT must not view FIELD.
  field.assign(n, ' ');
  if (!text) return 0;
  field.replace(0, std::min(n, text->size()), text->substr(0, n));
  return text->size() > n ? 1 : 0;
}

}  // namespace runenv

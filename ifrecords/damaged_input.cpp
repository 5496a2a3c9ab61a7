// ifrecords/damaged_input.cpp: a damaged sequential input told in words, the one text that the library's
// message, keldar's listing and vif2vin show.
#include <algorithm>
#include <string>

#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"

namespace ifrecords {

namespace {

// A count read from damaged data can be far out of range, so it is held to ±2.0e9 before it
// becomes a whole number; 3.0e12 is therefore shown as 2000000000.
I8 rounded(double v) { return detail::nearest(std::clamp(v, -2.0e9, 2.0e9)); }

// "its count (word 3: 6) takes" or "its counts (words 3, 4: 108, 1664) take", the verb VERB (its form for
// one count) after them.
std::string counts_do(const CountWords& c, const std::string& verb) {
  // A fixed word count goes first and hides any count words; its verb stays in the plural form.
  if (c.fixed > 0) return "its " + std::to_string(c.fixed) + " words " + verb;
  if (c.n < 1) return "its count " + verb + "s";
  std::string words, values;
  // Word numbers and their values are gathered in step, so the k-th value in the text belongs to
  // the k-th word; c.n must not exceed the entries held.
  for (int k = 0; k < c.n; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (k > 0) {
      words.append(", ");
      values.append(", ");
    }
    words.append(std::to_string(c.word[i]));
    values.append(std::to_string(rounded(c.value[i])));
  }
  return c.n == 1 ? "its count (word " + words + ": " + values + ") " + verb + "s"
                  : "its counts (words " + words + ": " + values + ") " + verb;
}

}  // namespace

// The fault decides which fields are read and what they mean: place is a quantity of numbers for
// kShortLine, a word number for kBadNumber and a column for kPastFields. Whoever fills d must
// follow the case that will print it.
std::string damage_text(const DamagedInput& d) {
  using D = DamagedInput;
  const std::string unit = d.formatted ? "line " : "record ";
  const std::string name(runenv::trimmed(d.name));
  // Built before the fault is known, so it may hold an empty name or a first of 0; the cases where
  // that can happen test for it before using it.
  const std::string record = name + " at " + unit + std::to_string(d.first);
  const std::string at = unit + std::to_string(d.at);
  switch (d.fault) {
    case D::kNone: return "";
    case D::kNoName:
      return (d.formatted ? "Line " : "Record ") + std::to_string(d.at) + " has no record name where a record begins" +
             (d.first > 0 ? " (after " + record + ")" : "");
    case D::kTakesInRecord:
      return record + ": " + counts_do(d.counts, "take") + " in " + at + ", which begins " +
             std::string(runenv::trimmed(d.next));
    case D::kPastEnd: return record + ": " + counts_do(d.counts, "run") + " past the end of the file";
    case D::kBeyondCount: return record + ": " + counts_do(d.counts, "end") + " before " + at + ", which has no record name";
    case D::kReferenceBelowOne:
      return record + ": its reference value (word " + std::to_string(d.reference_word) + ") is " +
             std::to_string(d.reference) + ", below 1";
    case D::kShortLine:
      return record + ": " + counts_do(d.counts, "put") + " " + std::to_string(d.place) + " number" +
             (d.place == 1 ? "" : "s") + " on " + at + ", which holds " + std::to_string(d.held);
    case D::kNumberBeyondCount:
      return record + ": " + counts_do(d.counts, "end") + " before number " + std::to_string(d.place) + " of " + at +
             ", " + d.value;
    case D::kNoEndMark:
      // Here at is the last place reached, and 0 tells an empty file from one that stops early.
      return d.at > 0 ? "The file ends at " + at + " without IEND" : "The file is empty: it has no IEND";
    case D::kBadNumber:
      // The line is named only when it differs from the record's first line, which the opening
      // words already give.
      return record + ": word " + std::to_string(d.place) + (d.at != d.first ? " on " + at : "") +
             (d.ios == platform::recio::IOS_NUMERIC_RANGE ? " is a number out of range, " : " is not a number, ") +
             d.value;
    case D::kTableLine: {
      const std::string word = record + ": word " + std::to_string(d.place) + " of its table line, " + d.value;
      if (d.table_fault == D::kTypeCode) return word + ", is not a type code of a data group";
      if (d.table_fault == D::kSizeBelowZero) return word + ", is a table size below 0";
      // Neither of the two faults above applied, so the word lies past the table line's limit.
      // That limit is worked out again from word 1, taken as 0 when no count was kept.
      const I8 w1 = d.counts.n > 0 ? rounded(d.counts.value[0]) : 0;
      return word + ", lies beyond the " + std::to_string(detail::table_line_words(w1)) + " words its word 1 (" +
             std::to_string(w1) + ") gives it";
    }
    case D::kLengthBelowOne:
      return record + ": its length (word 1, " + d.value + ") is " + std::to_string(d.reference) + ", below 1";
    case D::kPastFields:
      // A line can be at fault before a record name is known; the text then starts with the line
      // itself. The next three cases do the same.
      return (name.empty() ? "Line " : record + ": line ") + std::to_string(d.at) + " holds " + d.value +
             " past column " + std::to_string(d.place);
    case D::kHoldsCr:
      return (name.empty() ? "Line " : record + ": line ") + std::to_string(d.at) + " holds a CR at column " +
             std::to_string(d.place) + ": the file's lines end in CR alone, where LF or CR LF must end them";
    case D::kTabInName:
      return (name.empty() ? "Line " : record + ": line ") + std::to_string(d.at) + " holds a tab at column " +
             std::to_string(d.place) +
             ", in its name field: a tab moves the numbers after it out of their columns; write blanks in its place";
    case D::kStrayByte:
      return (name.empty() ? "Line " : record + ": line ") + std::to_string(d.at) + " holds " + d.value +
             " at column " + std::to_string(d.place) + ": no line of the file holds it; remove it";
    case D::kCountLeavesWords: {
      const auto count = [&](int k) { return d.counts.n > k ? rounded(d.counts.value[static_cast<std::size_t>(k)]) : 0; };
      // Entry 0 of the counts is word 1 and entry 1 the count that disagrees with it. Values 20
      // and 2, with the second in word 3 and reference 16, give "its count (word 3: 2) gives it 16
      // words where its word 1 gives 20".
      return record + ": its count (word " + std::to_string(d.counts.n > 1 ? d.counts.word[1] : 0) + ": " +
             std::to_string(count(1)) + ") gives it " + std::to_string(d.reference) + " words where its word 1 gives " +
             std::to_string(count(0)) + ": word " + std::to_string(d.place) + ", number " + std::to_string(d.held) +
             " of " + at + ", is " + d.value + ", not 0";
    }
    case D::kEndMarkWord:
      return record + ": its word 1 is " + d.value + ", no end mark's value: 0, 2 or 4 ends the file's data, 1 a " +
             "superelement's";
    case D::kAfterEnd:
      // In this case record is the end mark and next is what follows it; a blank next leaves only
      // the line or record number to show.
      return (runenv::trimmed(d.next).empty() ? (d.formatted ? "Line " : "Record ") + std::to_string(d.at)
                                              : std::string(runenv::trimmed(d.next)) + " at " + at) +
             " follows the end mark " + record;
  }
  // Reached only by a fault value that has no case above.
  return "";
}

}  // namespace ifrecords

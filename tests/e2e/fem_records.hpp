// tests/e2e/fem_records.hpp: the records of a formatted interface file read as the format describes them:
// a name in columns 1-8 starts a record, 16-column fields follow, continuation lines have a blank name.
// The text groups DATE and TDLOAD keep no values. Beside them, small changes of such files and of the results
// files made of them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/test_support.hpp"

namespace e2e_test {

inline std::vector<std::pair<std::string, std::vector<double>>> records(const std::string& path) {
  std::vector<std::pair<std::string, std::vector<double>>> out;
  for (const std::string& l : keldar_test::read_lines(path)) {
    const std::string name = l.substr(0, std::min<std::size_t>(8, l.size()));
    if (name.find_first_not_of(' ') != std::string::npos) out.push_back({name.substr(0, name.find(' ')), {}});
    if (out.empty() || out.back().first == "DATE" || out.back().first == "TDLOAD") continue;
    for (std::size_t p = 8; p + 16 <= l.size(); p += 16) out.back().second.push_back(std::stod(l.substr(p, 16)));
  }
  return out;
}

/// The interface file FROM written to TO with the pointer-table definition record of NAME (word 1 -4, word 2
/// the type code 2: two reference values) giving the type code COUNT instead, in the file's 16 columns; false
/// when FROM has no such record.
inline bool with_type_code(const std::string& from, const std::string& to, const std::string& name,
                           const std::string& count) {
  const std::string definition = name + std::string(8 - name.size(), ' ') + " -4.00000000E+00  2.00000000E+00";
  std::string text = keldar_test::read_file(from);
  const std::size_t at = text.find(definition);
  if (at == std::string::npos) return false;
  text.replace(at + definition.size() - count.size(), count.size(), count);
  keldar_test::write_file(to, text);
  return true;
}

/// The interface file PATH without the records of the counted group NAME after the first of each value of
/// word 2 (the second field of a record's first line; a definition record, word 1 negative, stays): what a
/// results file keeps of a group of one reference value, one record of each.
inline void keep_first_of_each(const std::string& path, const std::string& name) {
  std::string text;
  std::vector<double> seen;
  bool skipping = false;
  for (const std::string& l : keldar_test::read_lines(path)) {
    const std::string field = l.substr(0, std::min<std::size_t>(8, l.size()));
    if (field.find_first_not_of(' ') != std::string::npos) {
      skipping = false;
      if (field.substr(0, field.find(' ')) == name && l.size() >= 40 && std::stod(l.substr(8, 16)) > 0) {
        const double ref = std::stod(l.substr(24, 16));
        skipping = std::find(seen.begin(), seen.end(), ref) != seen.end();
        if (!skipping) seen.push_back(ref);
      }
    }
    if (!skipping) text += l + "\n";
  }
  keldar_test::write_file(path, text);
}

/// The interface file PATH with value FIELD (from 1) of line LINE (from 1), a 16-column field after the
/// 8-column name, changed from WAS to NOW. False, the file unchanged, when the line or field is not there
/// or holds another value.
inline bool change_value(const std::string& path, std::size_t line, std::size_t field, double was, double now) {
  std::vector<std::string> lines = keldar_test::read_lines(path);
  if (line < 1 || line > lines.size() || field < 1) return false;
  std::string& l = lines[line - 1];
  const std::size_t at = 8 + 16 * (field - 1);
  if (at + 16 > l.size() || std::stod(l.substr(at, 16)) != was) return false;
  char b[32];
  std::snprintf(b, sizeof b, "%16.8E", now);
  l.replace(at, 16, b);
  std::string text;
  for (const std::string& k : lines) text += k + "\n";
  keldar_test::write_file(path, text);
  return true;
}

/// FILE without its lines FIRST to LAST (from 1), the first of which begins with BEGINS.
inline void drop_lines(const std::string& file, std::size_t first, std::size_t last, const std::string& begins) {
  std::vector<std::string> lines = keldar_test::read_lines(file);
  ASSERT_TRUE(first >= 1 && first <= last && last <= lines.size());
  ASSERT_EQ(lines[first - 1].rfind(begins, 0), 0u) << lines[first - 1];
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first - 1), lines.begin() + static_cast<std::ptrdiff_t>(last));
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  keldar_test::write_file(file, text);
}

/// FILE with its lines FIRST to LAST (from 1) moved to stand before its line BEFORE (from 1, counted before
/// the move; one past the last line: at the end).
inline void move_lines(const std::string& file, std::size_t first, std::size_t last, std::size_t before) {
  std::vector<std::string> lines = keldar_test::read_lines(file);
  ASSERT_TRUE(first >= 1 && first <= last && last <= lines.size() && before <= lines.size() + 1);
  ASSERT_TRUE(before <= first || before > last + 1);
  const std::vector<std::string> moved(lines.begin() + static_cast<std::ptrdiff_t>(first - 1),
                                       lines.begin() + static_cast<std::ptrdiff_t>(last));
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(before - 1), moved.begin(), moved.end());
  const std::size_t shift = before <= first ? moved.size() : 0;
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first - 1 + shift),
              lines.begin() + static_cast<std::ptrdiff_t>(last + shift));
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  keldar_test::write_file(file, text);
}

/// FILE with the text FROM (which it holds) made TO.
inline void replace_text(const std::string& file, const std::string& from, const std::string& to) {
  std::string text = keldar_test::read_file(file);
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos);
  keldar_test::write_file(file, text.replace(at, from.size(), to));
}

/// FILE with its blanks made tabs as an editor's `unexpand -a` makes them: the blanks of a line up to each tab
/// stop (every 8 columns) that they reach one tab.
inline void blanks_to_tabs(const std::string& file) {
  std::string text;
  for (const std::string& l : keldar_test::read_lines(file)) {
    std::size_t pending = 0;
    for (std::size_t c = 0; c < l.size(); ++c) {
      if (l[c] != ' ') {
        text.append(pending, ' ').push_back(l[c]);
        pending = 0;
        continue;
      }
      ++pending;
      if ((c + 1) % 8 == 0) {
        text += '\t';
        pending = 0;
      }
    }
    text.append(pending, ' ') += '\n';
  }
  keldar_test::write_file(file, text);
}

/// The interface file FILE with the lines RECORDS (of record()) added before its end (IEND).
inline void add_before_end(const std::string& file, const std::string& records) {
  std::string text = keldar_test::read_file(file);
  const std::size_t end = text.rfind("IEND");
  ASSERT_NE(end, std::string::npos);
  text.insert(end, records);
  keldar_test::write_file(file, text);
}

/// The results file FILE with the first record whose words WORDS follow one another in it (4-byte reals) given
/// NOW in place of WORDS[K]: a results file damaged in one word, as no interface file could make it.
inline void patch_word(const std::string& file, const std::vector<float>& words, std::size_t k, float now) {
  std::string bytes = keldar_test::read_file(file);
  const std::string pattern(reinterpret_cast<const char*>(words.data()), words.size() * sizeof(float));
  const std::size_t at = bytes.find(pattern);
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(bytes.find(pattern, at + 1), std::string::npos);
  std::memcpy(&bytes[at + k * sizeof(float)], &now, sizeof now);
  std::FILE* f = std::fopen(file.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

/// FILE (an interface file) with every value (words 6 on) of its counted records NAME of result case CASE (word 2)
/// made VALUE: 2.0E+38, finite, sums of which pass the reals.
inline void case_values(const std::string& file, const std::string& name, int result_case, double value) {
  const std::vector<std::string> lines = keldar_test::read_lines(file);
  std::string text;
  int word = 0;  // of the record of CASE a line continues; 0: none
  for (const std::string& l : lines) {
    if (l.rfind(name + std::string(8 - name.size(), ' '), 0) == 0 && l.size() >= 40)
      word = std::stod(l.substr(8, 16)) > 0 && std::lround(std::stod(l.substr(24, 16))) == result_case ? 1 : 0;
    else if (l.rfind("        ", 0) != 0)
      word = 0;
    std::string out = l;
    for (std::size_t at = 8; word > 0 && at + 16 <= l.size(); at += 16, ++word)
      if (word >= 6) {
        char b[32];
        std::snprintf(b, sizeof b, "%16.8E", value);
        out.replace(at, 16, b);
      }
    text += out + "\n";
  }
  keldar_test::write_file(file, text);
}

/// The formatted lines of a record: its values in 16-column fields, four a line; COUNTED puts the record's
/// length first (the results records of a VIF file carry it, the model records do not).
inline std::string record(const std::string& name, std::vector<double> values, bool counted = false) {
  if (counted) values.insert(values.begin(), double(values.size() + 1));
  std::string out = name + std::string(8 - name.size(), ' ');
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (k > 0 && k % 4 == 0) out += "\n        ";
    char b[32];
    std::snprintf(b, sizeof b, "%16.8E", values[k]);
    out += b;
  }
  return out + "\n";
}

/// An analysed sub-model of 3-DOF nodes, as a formatted interface file: coupling node 1 (external 11) of DOF
/// code CODE at the first node of beam 1 (nodes 1, 2), whose forces there in load case 1 are (1068, 1168,
/// 1268) in x, y, z.
inline std::string three_dof_submodel(double code) {
  return record("IDENT", {1, 1, 0, 0}) + record("GNODE", {11, 1, 3, code}) + record("GNODE", {12, 2, 3, 123}) +
         record("GCOORD", {1, 100000, 50000, 0}) + record("GCOORD", {2, 100010, 50000, 0}) +
         record("BNBCD", {1, 3, 2, 2, 2}) + record("GELMNT1", {101, 1, 15, 0, 1, 2}) +
         record("BNDISPL", {1, 1, 0, 0, 1, 3, 1e-3, 2e-3, 3e-3}) + record("RDELNFOR", {1, 3, 1, 2, 3}, true) +
         record("RVELNFOR", {-4, 2, 1, 1}) + record("RVELNFOR", {1, 1, 0, 1, 1068, 1168, 1268, -1068, -1168, -1268}, true) +
         "IEND                0.00            0.00            0.00            0.00\n";
}

/// What becomes of one line of a file: it is deleted, doubled, or swapped with the next.
enum class LineEdit { kDelete, kDouble, kSwap };
/// The file PATH with its line LINE (from 1) edited as HOW says; false, the file unchanged, when it has no
/// such line (for a swap, no line after it).
inline bool edit_line(const std::string& path, std::size_t line, LineEdit how) {
  std::vector<std::string> lines = keldar_test::read_lines(path);
  if (line < 1 || line + (how == LineEdit::kSwap ? 1 : 0) > lines.size()) return false;
  const auto at = lines.begin() + static_cast<std::ptrdiff_t>(line - 1);
  if (how == LineEdit::kDelete) lines.erase(at);
  else if (how == LineEdit::kDouble) lines.insert(at, std::string(*at));
  else std::iter_swap(at, at + 1);
  std::string text;
  for (const std::string& k : lines) text += k + "\n";
  keldar_test::write_file(path, text);
  return true;
}
/// The file PATH without its line LINE (from 1); false, the file unchanged, when it has no such line.
inline bool delete_line(const std::string& path, std::size_t line) { return edit_line(path, line, LineEdit::kDelete); }

/// The file PATH with its lines FROM to TO (from 1) ended by a CR alone, as some writers end them, the others
/// by LF.
inline void cr_line_ends(const std::string& path, std::size_t from = 1, std::size_t to = SIZE_MAX) {
  std::string text;
  std::size_t k = 0;
  for (const std::string& l : keldar_test::read_lines(path)) text += l + (++k >= from && k <= to ? "\r" : "\n");
  keldar_test::write_file(path, text);
}

/// The text of FILE without the lines of its DATE record (its head and the text lines its word 4 counts).
inline std::string without_date(const std::string& file) {
  std::string text;
  std::size_t skip = 0;
  for (const std::string& l : keldar_test::read_lines(file)) {
    if (skip > 0) {
      --skip;
      continue;
    }
    if (l.rfind("DATE    ", 0) == 0) {
      skip = static_cast<std::size_t>(std::stod(l.substr(40, 16)));
      continue;
    }
    text += l + "\n";
  }
  return text;
}

/// How an older writer or a card deck may leave a formatted interface file that the writer wrote: a sequence
/// number in columns 73-80 of every line (columns 105-112 in the E24.16 form), a tab after every line's last
/// character, CR LF line ends, D in place of E in every exponent, or the E24.16 form from a record on.
enum class OlderForm { kSequenceNumbers, kTrailingTabs, kCrLf, kDExponents, kE24_16 };

/// TEXT, a formatted interface file in 16 columns as the writer writes it, in the form HOW; for kE24_16 from
/// the first record named FROM on: a FORMAT24 line before it, every number from there in 24 columns (16
/// digits, a name record's first line too), the IEND and FORMAT lines in their 16-column form and the text
/// lines (DATE, TEXT, and the name and text lines of the TD and TS records) as they stand.
inline std::string in_older_form(const std::string& text, OlderForm how, const std::string& from = "") {
  std::string out;
  std::size_t text_lines = 0, number = 0;  // text lines still to come; cards numbered
  bool wide = false;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    std::string l = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? text.size() : end + 1;
    const std::string name = l.substr(0, std::min<std::size_t>(8, l.size()));
    const std::string trimmed_name = name.substr(0, name.find(' '));
    const bool is_text = text_lines > 0;
    if (is_text) {
      --text_lines;
    } else if (!trimmed_name.empty()) {
      const auto value = [&](std::size_t k) { return l.size() >= 8 + 16 * (k + 1) ? std::stod(l.substr(8 + 16 * k, 16)) : 0.0; };
      if (trimmed_name == "DATE" || trimmed_name == "TEXT") text_lines = static_cast<std::size_t>(std::lround(value(2)));
      else if (trimmed_name.rfind("TD", 0) == 0 || trimmed_name.rfind("TS", 0) == 0)
        text_lines = static_cast<std::size_t>(std::lround(value(2)) / 100 + std::lround(value(3)) / 100);
    }
    const bool control = trimmed_name == "IEND" || trimmed_name.rfind("FORMAT", 0) == 0;
    if (how == OlderForm::kE24_16 && !wide && trimmed_name == from) {
      out += "FORMAT24            2.00           24.16\n";
      wide = true;
    }
    if (how == OlderForm::kE24_16 && wide && !is_text && !control) {
      std::string w = name + std::string(8 - name.size(), ' ');
      for (std::size_t at = 8; at + 16 <= l.size(); at += 16) {
        char b[40];
        std::snprintf(b, sizeof b, "%24.16E", std::stod(l.substr(at, 16)));
        w += b;
      }
      l = w;
    }
    if (how == OlderForm::kDExponents && !is_text)
      for (std::size_t at = 8; (at = l.find('E', at)) != std::string::npos; ++at) l[at] = 'D';
    if (how == OlderForm::kSequenceNumbers) {
      l.resize(wide && !is_text && !control ? 104 : 72, ' ');
      char b[16];
      std::snprintf(b, sizeof b, "%08zu", ++number * 10);
      l += b;
    }
    if (how == OlderForm::kTrailingTabs) l += "\t";
    if (how == OlderForm::kCrLf) l += "\r";
    out += l + "\n";
  }
  return out;
}

}  // namespace e2e_test

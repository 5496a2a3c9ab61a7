// runenv/number_text.cpp: numbers read from text with the real input edit, and reals written into text in
// the pretty form or by a format text.
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"
#include "runenv/front_text.hpp"
#include "runenv/text.hpp"

namespace runenv {

namespace {

namespace ed = platform::edit;

// The run time's status for a format it cannot read: the width of the real input edit is written with two
// digits, so a text longer than 99 characters cannot be read.
constexpr std::int32_t format_syntax_error = 62;

template <class Real>
Real read_real(std::string_view TEXT, std::int32_t& IERR) {
  IERR = 0;
  const std::size_t P = trimmed_length(TEXT);
  if (P == 0) return 0;
  const std::string_view text = TEXT.substr(0, P);
  if (text.find_first_of("0123456789") == std::string_view::npos) {
    IERR = -3;
    return 0;
  }
  if (P > 99) {
    IERR = format_syntax_error;
    return 0;
  }
  Real v = 0;
  const int status = ed::read_f(text, 0, v);
  if (status != 0) {
    IERR = status;
    return 0;
  }
  if (!std::isfinite(v)) {  // "NaN(1)" or "Infinity" in an input text is no number to work with
    IERR = platform::recio::IOS_CONVERSION;
    return 0;
  }
  return v;
}

}  // namespace

double TXRDBL(std::string_view TEXT, std::int32_t& IERR) { return read_real<double>(TEXT, IERR); }
float TXRREA(std::string_view TEXT, std::int32_t& IERR) { return read_real<float>(TEXT, IERR); }
float TXGREA(std::string_view TEXT, std::int32_t& IERR) { return TXRREA(TEXT, IERR); }

std::int32_t TXRINT(std::string_view TEXT, std::int32_t& IERR) {
  const double v = TXRDBL(TEXT, IERR);
  if (IERR != 0) return 0;
  constexpr double bound = 2147483647.0;
  if (std::fabs(v) > bound) {
    IERR = -1;
    return v < 0 ? -2147483647 : 2147483647;
  }
  const double whole = std::trunc(v);
  if (whole != v) IERR = -2;
  return static_cast<std::int32_t>(whole);
}

std::int32_t TXGINT(std::string_view TEXT, std::int32_t& IERR) { return TXRINT(TEXT, IERR); }

namespace {

constexpr std::size_t work_width = 24;   // the work field the number is made in

// The pretty form: the general edit with one digit before the point in the exponent form, then leading
// blanks, trailing zeros of the mantissa (one digit after the point kept) and an exponent E+00 dropped.
std::string pretty(float VALUE, std::int32_t NDIGIT, std::int32_t L) {
  std::int32_t I = std::min(NDIGIT == 0 ? 6 : NDIGIT, 35);
  const double V = std::fabs(static_cast<double>(VALUE));
  const bool negative = VALUE < 0;
  const std::int32_t W = static_cast<std::int32_t>(work_width);
  std::int32_t J = 0;
  auto exponent_branch = [&] {
    J = std::min(L, W);
    I = std::min(I, J - (negative ? 7 : 6));
  };
  if (V > 0 && (V < 0.1 || V > std::pow(10.0, I))) {
    exponent_branch();
  } else {
    const std::int32_t B = negative ? 5 : 4;
    J = std::min(L + B, W);
    if (I > J - B) {
      I = J - B;
      if (V > std::pow(10.0, I)) exponent_branch();
    }
  }
  I = std::max(I, 0);
  if (J <= 0) return {};
  const std::string out = ed::fmt_g(VALUE, J, I, 1);
  const std::size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  std::string s = out.substr(first, out.find_last_not_of(' ') - first + 1);
  // The exponent starts at its letter, or at a sign after the mantissa when it has more than two digits.
  std::size_t e = s.find_first_of("ED");
  if (e == std::string::npos) e = s.find_first_of("+-", 1);
  std::string mantissa = s.substr(0, e), exponent = e == std::string::npos ? "" : s.substr(e);
  const std::size_t point = mantissa.find('.');
  if (point != std::string::npos) {
    while (mantissa.size() > point + 2 && mantissa.back() == '0') mantissa.pop_back();
  }
  if (exponent == "E+00") exponent.clear();
  return mantissa + exponent;
}

// VALUE written with a format text of literals, nX, a scale factor kP and one real edit (F, E, D, G);
// nullopt for what this reader does not know or what does not fit the work field.
std::optional<std::string> formatted(float VALUE, std::string_view MODE) {
  const std::string_view fmt = trimmed(MODE);
  if (fmt.size() < 2 || fmt.front() != '(' || fmt.back() != ')') return std::nullopt;
  const std::string_view items = fmt.substr(1, fmt.size() - 2);
  std::string out;
  std::size_t p = 0;
  int scale = 0;
  bool written = false;
  auto skip_blanks = [&] { while (p < items.size() && items[p] == ' ') ++p; };
  auto number = [&](int& v) {
    skip_blanks();
    const std::size_t start = p;
    v = 0;
    while (p < items.size() && items[p] >= '0' && items[p] <= '9' && v < 1000) v = 10 * v + (items[p++] - '0');
    return p > start;
  };
  while (true) {
    skip_blanks();
    if (p >= items.size()) break;
    if (items[p] == ',') {
      ++p;
      continue;
    }
    if (items[p] == '\'' || items[p] == '"') {
      const char quote = items[p++];
      while (true) {
        if (p >= items.size()) return std::nullopt;
        if (items[p] == quote && !(p + 1 < items.size() && items[p + 1] == quote)) break;
        if (items[p] == quote) ++p;
        out += items[p++];
      }
      ++p;
      continue;
    }
    bool minus = false;
    if (items[p] == '-' || items[p] == '+') minus = items[p++] == '-';
    int count = 1;
    const bool counted = number(count);
    skip_blanks();
    if (p >= items.size()) return std::nullopt;
    const char letter = upper_ascii(items[p++]);
    if (letter == 'P' && counted) {
      scale = minus ? -count : count;
      continue;
    }
    if (minus) return std::nullopt;
    if (letter == 'X') {
      out.append(static_cast<std::size_t>(counted ? count : 1), ' ');
      continue;
    }
    if (letter != 'F' && letter != 'E' && letter != 'D' && letter != 'G') return std::nullopt;
    int w = 0, d = 0, e = 0;
    if (!number(w) || w == 0 || p >= items.size() || items[p++] != '.' || !number(d)) return std::nullopt;
    skip_blanks();
    if (p < items.size() && upper_ascii(items[p]) == 'E') {
      ++p;
      if (letter != 'E' || !number(e)) return std::nullopt;
    }
    if (written) break;   // a second value edit: output stops there
    const double v = VALUE;
    switch (letter) {
      case 'F': {
        // The scale factor multiplies the value; one scaled past the largest real does not fit any field.
        const double scaled = v * std::pow(10.0, scale);
        out += std::isfinite(scaled) || !std::isfinite(v) ? ed::fmt_f(scaled, w, d)
                                                          : std::string(static_cast<std::size_t>(w), '*');
        break;
      }
      case 'E': out += ed::fmt_e(v, w, d, scale, e); break;
      case 'D': out += ed::fmt_d(v, w, d, scale); break;
      default: out += ed::fmt_g(v, w, d, scale); break;
    }
    written = true;
  }
  if (!written || out.size() > work_width) return std::nullopt;
  return out;
}

}  // namespace

void TXPREA(float VALUE, std::string_view JUST, std::string_view MODE, std::int32_t NDIGIT, std::string& TEXT,
            std::int32_t NWIDTH, std::int32_t& NLEN) {
  const std::int32_t L = static_cast<std::int32_t>(TEXT.size());
  const std::int32_t W = std::clamp(NWIDTH, 0, L);   // never past the field
  std::optional<std::string> number;
  if (!MODE.empty() && MODE[0] == 'P') {
    number = pretty(VALUE, NDIGIT, L);
  } else if (!MODE.empty() && MODE[0] == '(') {
    if (const std::optional<std::string> out = formatted(VALUE, MODE)) {
      const std::size_t first = out->find_first_not_of(' ');
      number = first == std::string::npos ? "" : out->substr(first, out->find_last_not_of(' ') - first + 1);
    }
  }
  const char just = JUST.empty() ? ' ' : JUST[0];
  const bool in_columns = just == 'C' || just == 'R';
  const std::int32_t room = in_columns ? W : L;
  if (!number || static_cast<std::int32_t>(number->size()) > room) {   // a failed write
    std::fill_n(TEXT.begin(), W, '*');
    NLEN = W;
    return;
  }
  NLEN = static_cast<std::int32_t>(number->size());
  if (!in_columns) {
    assign_field(TEXT, *number);
    return;
  }
  TEXT.assign(TEXT.size(), ' ');
  const std::int32_t start = just == 'C' ? (W - NLEN) / 2 : W - NLEN;
  TEXT.replace(static_cast<std::size_t>(start), number->size(), *number);
  NLEN = W;
}

}  // namespace runenv

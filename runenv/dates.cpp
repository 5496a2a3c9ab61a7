// runenv/dates.cpp: conversions between the date forms and the day-number calculations.
#include "runenv/dates.hpp"

#include <sstream>

#include <algorithm>
#include <optional>

#include "runenv/fields.hpp"
#include "runenv/front_text.hpp"
#include "runenv/text.hpp"

namespace runenv {

namespace {

struct Ymd {
  int year, month, day;
};

constexpr std::string_view month_names = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";

std::string_view month_name(int month) { return month_names.substr(static_cast<std::size_t>(3 * (month - 1)), 3); }

// Month 1..12 of a three-letter name (exact upper-case match), 0 when it is none.
int month_of(std::string_view name) {
  for (int m = 1; m <= 12; ++m) {
    if (name == month_name(m)) return m;
  }
  return 0;
}

// The value of a field of decimal digits, blanks ignored as an integer read does; nullopt when a
// character is neither or no digit is there.
std::optional<int> digits_value(std::string_view s) {
  int v = 0;
  bool any = false;
  for (char c : s) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') return std::nullopt;
    v = 10 * v + (c - '0');
    any = true;
  }
  return any ? std::optional<int>(v) : std::nullopt;
}

// V with N digits and leading zeros.
std::string digits(int v, int n) {
  std::string s(static_cast<std::size_t>(n), '0');
  for (int k = n - 1; k >= 0 && v > 0; --k, v /= 10) s[static_cast<std::size_t>(k)] = static_cast<char>('0' + v % 10);
  return s;
}
std::string two_digits(int v) { return digits(v, 2); }
std::string compact(const Ymd& d) { return digits(d.year, 4) + two_digits(d.month) + two_digits(d.day); }

// The date's length without trailing blanks and NULs, cut before a blank that follows its first
// (DATCNV) or second (DATCAL) character.
std::size_t date_length(std::string_view date, std::size_t keep) {
  std::size_t n = trimmed_length(date);
  const std::size_t blank = date.find(' ', keep);
  return std::min(n, blank);
}

// The day number of a date: exact from 1900-03-01 to 2100-02-28, where every fourth year is a leap year.
std::int32_t day_number(const Ymd& d) {
  const int Y = d.year, M = d.month, D = d.day;
  return D + (275 * M) / 9 + 367 * Y - (7 * ((M + 9) / 12 + Y)) / 4 + 1721014;
}

// Reads DATE (upper-cased, cut at its first blank after the second character) as DD-MMM-YYYY or YYYYMMDD;
// the first form is rewritten in place as YYYYMMDD. FORM is 2 or 1 for them.
std::optional<Ymd> read_calendar_date(std::string& date, int& form) {
  std::string work = fit(date, 11);
  UPCASE(work);
  work.resize(date_length(work, 2));
  std::optional<int> year, day;
  int month = 0;
  if (work.size() == 11) {
    day = digits_value(work.substr(0, 2));
    month = month_of(work.substr(3, 3));
    year = digits_value(work.substr(7, 4));
    form = 2;
  } else if (work.size() == 8) {
    year = digits_value(work.substr(0, 4));
    month = digits_value(work.substr(4, 2)).value_or(0);
    day = digits_value(work.substr(6, 2));
    form = 1;
  } else {
    return std::nullopt;
  }
  if (!year || !day || *day < 1 || *day > 31 || month < 1 || month > 12) return std::nullopt;
  const Ymd ymd{*year, month, *day};
  if (form == 2) assign_field(date, compact(ymd));
  return ymd;
}

}  // namespace

void DATCNV(std::string_view DATE, std::string& OUT) {
  std::size_t n = trimmed_length(DATE);
  if (n < 2) return;
  n = date_length(DATE, 1);
  const std::string_view d = DATE.substr(0, n);
  const std::size_t out_len = OUT.size();
  if ((n == 6 && out_len > 8) || (n == 8 && out_len > 10)) {
    const std::size_t y = n - 4;   // the month's digits follow the year's
    const std::optional<int> month = digits_value(d.substr(y, 2));
    if (!month || *month < 1 || *month > 12) return;
    assign_field(OUT, std::string(d.substr(y + 2, 2)) + "-" + std::string(month_name(*month)) + "-" +
                          std::string(d.substr(0, y)));
  } else if ((n == 9 && out_len >= 6) || (n == 11 && out_len > 7)) {
    std::string day(d.substr(0, 2));
    if (day[0] == ' ') day[0] = '0';
    assign_field(OUT, std::string(d.substr(7)) + two_digits(month_of(d.substr(3, 3))) + day);
  }
}

void DATCAL(std::string_view OPT, std::string& DATE1, std::string& DATE2, std::int32_t& IOUT) {
  std::string opt = fit(OPT, 20);
  UPCASE(opt);
  const std::string_view option = trimmed(opt);
  int form1 = 0, form2 = 0;
  const std::optional<Ymd> d1 = read_calendar_date(DATE1, form1);
  if (!d1) {
    IOUT = -1;
    return;
  }
  std::optional<Ymd> d2;
  if (option == "DIF") {
    d2 = read_calendar_date(DATE2, form2);
    if (!d2) {
      IOUT = -1;
      return;
    }
  }
  IOUT = 0;
  if (option == "FORMAT") {
    IOUT = form1;
  } else if (option == "LONG") {
    if (DATE2.size() <= 10) {
      IOUT = -1;
      return;
    }
    assign_field(DATE2, two_digits(d1->day) + "-" + std::string(month_name(d1->month)) + "-" + digits(d1->year, 4));
  } else if (option == "SHORT") {
    if (DATE2.size() <= 7) {
      IOUT = -1;
      return;
    }
    assign_field(DATE2, compact(*d1));
  } else if (option == "DIF") {
    IOUT = day_number(*d1) - day_number(*d2);
  } else if (option == "JULIAN") {
    IOUT = day_number(*d1);
  } else {
    IOUT = -1;
  }
}

std::string build_date_text(std::string_view build_date) {
  std::istringstream in{std::string(build_date)};
  std::string month, day, year;
  in >> month >> day >> year;
  UPCASE(month);
  if (day.size() < 2) day.insert(0, 2 - day.size(), '0');
  return day + "-" + month + "-" + year;
}

}  // namespace runenv

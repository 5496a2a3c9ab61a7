// dhs/version.cpp: the library's version record (LBVR00) and identification text (LBID00).
#include "dhs/version.hpp"

#include <sstream>

#include "dhs/dhs.hpp"
#include "platform/os.hpp"
#include "runenv/fields.hpp"
#include "runenv/text.hpp"

namespace dhs {

std::string version_date(std::string_view build_date) {
  std::istringstream in{std::string(build_date)};
  std::string month, day, year;
  in >> month >> day >> year;
  runenv::UPCASE(month);
  if (day.size() < 2) day.insert(0, 2 - day.size(), '0');
  return day + "-" + month + "-" + year;
}

void LBVR00(std::string& IDENT, std::string& TITLE, std::string& VERSION, std::string& UPDATE,
            std::string& NOTES, std::string& DATE) {
  runenv::assign_field(IDENT, "TREMALD");
  runenv::assign_field(TITLE, "General Finite Element Library");
  runenv::assign_field(VERSION, "8.4-02");
  runenv::assign_field(UPDATE, "");
  runenv::assign_field(NOTES, "");
  runenv::assign_field(DATE, version_date(platform::os::build_date()));
}

void LBID00(std::string& TEXT) {
  std::string ident(7, ' '), title(100, ' '), version(7, ' '), update(50, ' '), notes(100, ' '), date(11, ' ');
  LBVR00(ident, title, version, update, notes, date);
  const char* precision = ident == "TREMALS" ? "/SP" : "/DP";
  runenv::assign_field(TEXT, "TREMAL " + version + "/" + date + precision);
}

}  // namespace dhs

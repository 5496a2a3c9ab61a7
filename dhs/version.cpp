// dhs/version.cpp: the library's version record (LBVR00) and identification text (LBID00).
#include "dhs/dhs.hpp"
#include "platform/os.hpp"
#include "runenv/dates.hpp"
#include "runenv/fields.hpp"
#include "runenv/text.hpp"

namespace dhs {

void LBVR00(std::string& IDENT, std::string& TITLE, std::string& VERSION, std::string& UPDATE,
            std::string& NOTES, std::string& DATE) {
  runenv::assign_field(IDENT, "TREMALD");
  runenv::assign_field(TITLE, "General Finite Element Library");
  runenv::assign_field(VERSION, "8.4-02");
  runenv::assign_field(UPDATE, "");
  runenv::assign_field(NOTES, "");
  runenv::assign_field(DATE, runenv::build_date_text(platform::os::build_date()));
}

// LBVR00 fills strings that already have their field widths. Kept at these widths, the text takes
// 7 + 7 + 1 + 11 + 3 = 29 characters, which fits the 30 that OPEN00 passes.
void LBID00(std::string& TEXT) {
  std::string ident(7, ' '), title(100, ' '), version(7, ' '), update(50, ' '), notes(100, ' '), date(11, ' ');
  LBVR00(ident, title, version, update, notes, date);
  // LBVR00 sets the seven-character identifier TREMALD, so the suffix chosen here is /DP.
  const char* precision = ident == "TREMALS" ? "/SP" : "/DP";
  runenv::assign_field(TEXT, "TREMAL " + version + "/" + date + precision);
}

}  // namespace dhs

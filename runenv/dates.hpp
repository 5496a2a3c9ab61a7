// runenv/dates.hpp: today's date and the time of day as text, conversions between the date forms
// YYYYMMDD, YYMMDD, DD-MMM-YYYY and DD-MMM-YY, day numbers and day differences.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace runenv {

void DATYMD(std::string& DATE);   // today as YYYYMMDD, cut or blank-padded
/// Today as DD-MMM-YYYY; DATE stays blank when it has fewer than 11 characters.
void DATTXT(std::string& DATE);
/// The time of day as hh:mm:ss in columns 1..8, the rest blank; a shorter field takes what fits.
void TIMTXT(std::string& TIME);
/// YYMMDD to DD-MMM-YY, YYYYMMDD to DD-MMM-YYYY, DD-MMM-YY to YYMMDD, DD-MMM-YYYY to YYYYMMDD. OUT stays
/// unchanged for any other form, a compact date whose month is not 01..12, or an OUT too short.
void DATCNV(std::string_view DATE, std::string& OUT);
/// Date calculations by OPT: "FORMAT" (IOUT 1 for YYYYMMDD, 2 for DD-MMM-YYYY), "LONG" and "SHORT" (DATE2
/// out in the other form), "DIF" (day number of DATE1 minus that of DATE2), "JULIAN" (day number of
/// DATE1). A date in the form DD-MMM-YYYY is rewritten in place as YYYYMMDD. IOUT -1 for a bad date or OPT.
/// The day-number formula is right from 1900-03-01 to 2100-02-28 (it knows no century rule).
void DATCAL(std::string_view OPT, std::string& DATE1, std::string& DATE2, std::int32_t& IOUT);

/// A build date "Mmm dd yyyy" (or "Mmm  d yyyy") as "DD-MMM-YYYY", the day zero-padded: "Jun  3 2021" gives
/// "03-JUN-2021".
std::string build_date_text(std::string_view build_date);

}  // namespace runenv

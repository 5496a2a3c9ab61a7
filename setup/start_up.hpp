// setup/start_up.hpp: the identification routine KDVERS and the start-up KDINIT.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace setup {

/// Fills the identification fields, each cut or blank-padded to its size: program "KELDAR", the title,
/// version "3.3-01", blank implementation update and special notes, and the release date DD-MMM-YYYY
/// made from the build date ("Jun 30 2021" gives 30-JUN-2021).
void KDVERS(std::string& PGM, std::string& TITLE, std::string& VERS, std::string& IMPL, std::string& NOTES,
            std::string& DATE);

/// The release date DD-MMM-YYYY of a build date "Mmm dd yyyy": characters 5-6, "-", 1-3 upper-cased, "-",
/// 8-11, each taken as it stands ("Jun  3 2021" gives " 3-JUN-2021"; a shorter text reads as blanks).
std::string release_date(std::string_view build_date);

/// Start-up: message module, host facts, the toolkit and the data handling system, the work database
/// KELDAR.MOD (unit 9, directory 1, the standard and the application's tables), the element-library
/// constants. Sets the unit and slot numbers; IERR 0 or -1 (reported by KDSTAT); IDSUNIT 0 when the
/// database file could not be created.
void KDINIT(std::int32_t& IDSUNIT, std::int32_t& IDIR, std::int32_t& IGLOB, std::int32_t& ISUB, std::int32_t& IFEM,
            std::int32_t& IINP, std::int32_t& IERR);

}  // namespace setup

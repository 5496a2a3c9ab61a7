// setup/app_main.hpp: the application's side of the entry: the registration routine KDREGS, the
// identification routine KDVERS and the main routine AppMain with its data area.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "setup/run_parameters.hpp"

namespace setup {

/// Registers KDVERS as the identification routine (VERSION_0) and AppMain under "AppMain".
void KDREGS();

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

/// The main routine: units, time account, identification, start of the run environment with the listing
/// and the banner, the task, then the time report and the closing box. A failed start ends the run with
/// exit code 1; otherwise it returns (and the entry ends the run with exit code 0).
void AppMain();

/// The main routine's data area; its fields are handed by reference to the routines below it.
struct MainData {
  std::int32_t INUNIT = 5, PRUNIT = 6;       // the standard unit pair (IOUNIT)
  double TCLOCK = 0, TCPU = 0, TCHAN = 0;    // time account: the start values, then the time used
  std::string PGM = std::string(11, ' ');    // identification (KDVERS)
  std::string TITLE = std::string(100, ' ');
  std::string VERS = std::string(10, ' ');
  std::string IMPL = std::string(10, ' ');
  std::string NOTES = std::string(100, ' ');
  std::string RDATE = std::string(11, ' ');
  std::int32_t LSTART = 0;                   // logical: the run environment started (PGMINI)
  std::int32_t IERR = 0;                     // 0 success; any other value skips the remaining steps
  float COORD_TOL = 0;                       // coordinate matching tolerance (KDGUIF)
  // File-name triples (KDGUIF): 1 the sub-model FEM file, 2 the global results file, 3 the sub-model
  // results file.
  FileNames FILE_PREFIX{std::string(512, ' '), std::string(512, ' '), std::string(512, ' ')};
  FileNames FILE_NAME{std::string(512, ' '), std::string(512, ' '), std::string(512, ' ')};
  FileNames FILE_EXT{std::string(512, ' '), std::string(512, ' '), std::string(512, ' ')};
  std::string TASK = std::string(8, ' ');    // "DISPLAS" or "FORCES" (KDGUIF)
  std::int32_t IDSUNIT = 0;                  // unit of the work database, 9 (0 when creating it failed)
  std::int32_t IDIR = 0;                     // directory number of the work database, 1
  std::int32_t IGLOB = 0;                    // results-file slot of the global model, 1
  std::int32_t ISUB = 0;                     // results-file slot of the sub-model, 2
  std::int32_t IFEM = 0;                     // unit of the FEM files, 7
  std::int32_t IINP = 0;                     // unit of the input file KELDAR.INP, 22
};
MainData& main_data();

}  // namespace setup

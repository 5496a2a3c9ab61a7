// app/app_main.hpp: the application's side of the entry: the registration routine KDREGS and the main
// routine AppMain with its data area; the task drivers KELDAR (DISPLAS) and KELDBF (FORCES) and the
// clean-up KDCLUP.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "setup/run_parameters.hpp"

namespace app {

using setup::FileNames;

/// Registers setup::KDVERS as the identification routine (VERSION_0) and AppMain under "AppMain".
void KDREGS();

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

// ---- task drivers and clean-up (drivers.cpp) --------------------------------------------------------------

/// Task DISPLAS: every step in order under its box; the first failing step ends the driver. IERR 0 or -1.
void KELDAR(float COORD_TOL, FileNames& FILE_PREFIX, FileNames& FILE_NAME, FileNames& FILE_EXT, std::int32_t IDSUNIT,
            std::int32_t IDIR, std::int32_t IGLOB, std::int32_t ISUB, std::int32_t IFEM, std::int32_t& IERR);
/// Task FORCES on the sub-model results file PREFIX3 NAME3 EXT3 and the FEM file of slot 1. IERR 0 or -1.
void KELDBF(const std::string& PREFIX3, const std::string& NAME3, const std::string& EXT3, FileNames& FILE_PREFIX,
            FileNames& FILE_NAME, FileNames& FILE_EXT, std::int32_t IGLOB, std::int32_t ISUB, std::int32_t IFEM,
            std::int32_t& IERR);
/// Closes and deletes the work database (unit IDSUNIT above 0) and closes the open results files 2 and 1;
/// a failure is reported here and does not reach the driver.
void KDCLUP(std::int32_t IDSUNIT);

}  // namespace app

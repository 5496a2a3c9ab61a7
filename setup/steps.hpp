// setup/steps.hpp: the task drivers (KELDAR for DISPLAS, KELDBF for FORCES), the clean-up KDCLUP, the
// DATE record writer DATINF and the step routines the drivers call, with the data the steps share.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "setup/run_parameters.hpp"

namespace setup {

/// KDSUPL: superelement reference numbers shared by the set-up, the search and the transfer.
using SuperelementList = std::array<std::int32_t, 10000>;
SuperelementList& kdsupl();

// ---- drivers -------------------------------------------------------------------------------------------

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
/// Puts a fresh DATE record into the selected data set of the current output. IERR 0 (7305 too) or the
/// record library's status after the interface-file box.
void DATINF(std::int32_t& IERR);

// ---- steps ---------------------------------------------------------------------------------------------

void KDINP(std::int32_t ISUB, std::int32_t IFEM, FileNames& FILE_PREFIX, FileNames& FILE_NAME, FileNames& FILE_EXT,
           std::int32_t& NCOUPL, std::int32_t& IERR);
void KDCSET(std::int32_t IGLOB, const std::string& PREFIX, const std::string& NAME, const std::string& EXT,
            std::int32_t& IERR);
void KDLST(std::int32_t IPRINT, std::int32_t& IERR);
void KDBNBX(float COORD_TOL, std::int32_t& IERR);
void KDINI_BINSRCH(float COORD_TOL, std::int32_t& IERR);
void KDMTCH(float COORD_TOL, std::int32_t& NMATCH, std::int32_t& NNOMATCH, std::int32_t& IERR);
void KDFTCH(std::int32_t IGLOB, std::int32_t ISUB, std::int32_t NCOUPL, std::int32_t& NRES, std::int32_t& NCOMB,
            std::int32_t& IERR);
void KDOUT(std::int32_t ISUB, std::int32_t IFEM, FileNames& FILE_PREFIX, FileNames& FILE_NAME, FileNames& FILE_EXT,
           std::int32_t& IERR);
void KDREP(std::int32_t IPRINT, std::int32_t& IERR);
void KDCSIN(const std::string& PREFIX, const std::string& NAME, const std::string& EXT, std::int32_t IGLOB,
            std::int32_t ISUB, std::int32_t& IERR);
void KDBCBF(std::int32_t& NCOUPL, std::int32_t& IERR);
void KDNEBC(std::int32_t& IERR);
void KDNFEM(const std::string& PREFIX, std::string& NAME, const std::string& EXTLIST, std::int32_t IUNIT,
            std::int32_t IFIL2, std::int32_t& IERR);

}  // namespace setup

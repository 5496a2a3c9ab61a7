// setup/run_parameters.hpp: the run parameters read from the input file KELDAR.INP by KDGUIF (the task,
// the tolerance and the file-name triples through its arguments, everything else in KDPARM), and the
// settings echo KDPRUI. Written once at start-up, read-only afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace setup {

/// The run-parameter area KDPARM.
struct KDPARM {
  static constexpr int kMostPairs = 1000;   // scope pairs kept
  static constexpr int kMostNewBc = 1000;   // new boundary-condition nodes kept
  std::string MATCH_MODE = std::string(8, ' ');  // "ELEMENT", "NODE" or blank
  std::string SCOPE_MODE = std::string(8, ' ');  // "ALL", "INCLUDE", "EXCLUDE" or blank
  std::int32_t NSCOPE = 0;                       // scope pairs declared (at most kMostPairs stored)
  std::array<std::int32_t, kMostPairs> SCOPE_SUPTYP{}, SCOPE_SUPIDX{};
  std::int32_t NNEWBC = 0;                       // new boundary-condition nodes
  std::array<std::int32_t, kMostNewBc> NEWBC_NDOF{}, NEWBC_CODE{};
  std::array<std::array<float, 3>, kMostNewBc> NEWBC_XYZ{};
  bool BINSRCH_ON = true;
  std::int32_t NBIN_SUBDIV = 5;
  std::int32_t MAX_BIN_CELLS = 2000;
  bool MIX_DOFS = false, SOME_DOFS = false;
  bool SEARCH_BEAMS = true, SEARCH_SHELLS = true, SEARCH_SOLIDS = true;
  bool SKIP_BNDBOX = false, CONT_SEARCH = true;
  float COORD_TOL = 0.001f;  // the coordinate tolerance KDGUIF returns (for the set-up's placement check)
};
KDPARM& kdparm();

using FileNames = std::array<std::string, 3>;  // slots 1..3 (element 0..2), 512 characters each

/// Reads KELDAR.INP on IUNIT into the run parameters. IERR 0, or -1 after a report naming the detailed
/// code (KDSTAT with "user input"); IPRINT is the print unit.
void KDGUIF(float& COORD_TOL, FileNames& FILE_PREFIX, FileNames& FILE_NAME, FileNames& FILE_EXT, std::int32_t IUNIT,
            std::int32_t& IERR, std::string& TASK, std::int32_t IPRINT);
/// FIELD := LINE from the start of word N + 1 to its last non-blank character (inner blanks kept); ISTAT
/// 0, or -1 with a blank FIELD when LINE has no word N + 1. Words are separated by blanks.
void KD_TXGFLN(std::string_view LINE, std::int32_t N, std::string_view SEP, std::string& FIELD, std::int32_t& ISTAT);

/// The settings echo of a DISPLAS run.
void KDPRUI(float COORD_TOL, const FileNames& FILE_PREFIX, const FileNames& FILE_NAME, const FileNames& FILE_EXT);
/// The binary search arrays' size in whole MB for N subdivisions of at most M cells: (2^N)^3 M 8 bytes;
/// 0 for N outside 0..31.
std::int64_t bin_memory_mb(std::int32_t N, std::int32_t M);

}  // namespace setup

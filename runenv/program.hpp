// runenv/program.hpp: program start and stop. PGMINI records the program name, reads the configuration,
// opens the listing file on the print unit and the input file on the input unit, prints the banner and
// stores the installation name; PGMEND closes what PGMINI opened.
#pragma once

#include <cstdint>
#include <string>

namespace runenv {

/// Starts the run environment for the program PGM with its identification fields and banner STYLE
/// (fields of the caller's lengths). OK (a logical) comes back -1, true: a listing or input file that
/// cannot be opened ends the run with exit code 1 before PGMINI returns.
void PGMINI(const std::string& PGM, const std::string& TITLE, const std::string& VERS, const std::string& IMPL,
            const std::string& NOTES, const std::string& DATE, const std::string& STYLE, std::int32_t& OK);

/// Closes the print unit, and the input unit when the keyword INPFILE is set.
void PGMEND(const std::string& PGM);

/// Opens the listing file on IUNIT: PGM + ".MLG" (an older file kept as ".bak"), or the file the keyword
/// OUTNAME names ("NOOPEN": none; a file already open is left as it is). Ends the run with exit code 1 when
/// the open fails.
void OPNMLG(const std::string& PGM, std::int32_t IUNIT);

/// Opens the file the keyword INPNAME names (none when blank) for reading on IUNIT. Ends the run with exit
/// code 1 when the open fails.
void OPNINP(const std::string& PGM, std::int32_t IUNIT);

}  // namespace runenv

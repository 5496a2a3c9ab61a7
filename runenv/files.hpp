// runenv/files.hpp: opening and closing files by a three-part name (prefix, name, extension) with the
// ".bak" backup rule, the I/O status texts, and direct-access records of 4-byte words. Every routine
// returns the record I/O run time's status in IOS: 0 success, -1 end of file, positive an error number
// that IOSTXT knows.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace runenv {

/// Longest file name the open routines accept; a longer joined name is refused with IOS 43.
inline constexpr std::size_t kMaxFileName = 255;

/// FILE = PREFIX + NAME + EXT, each without trailing blanks and NULs, cut to FILE's length.
void FILNAM(std::string_view PREFIX, std::string_view NAME, std::string_view EXT, std::string& FILE);

/// Opens a sequential file. STATUS "OLD", "READ", "APPEND", "NEW", "PRINT" (as NEW), "SCRATCH",
/// "UNKNOWN"; FORM "FORMATTED", "UNFORMATTED" or "IEEE-UNFORMATTED", optionally "=" and a record length.
/// NEW and PRINT first move an existing file to its name + ".bak" (a failed move ends the run with exit
/// code 1). Refused without opening: an unknown status or form word (IOS 45), a name over 255 or with a
/// NUL inside (IOS 43).
void OPENSF(std::int32_t IUNIT, std::string_view PREFIX, std::string_view NAME, std::string_view EXT,
            std::string_view STATUS, std::string_view FORM, std::int32_t& IOS);
/// OPENSF under the name the data structure system and the application's input reader call.
void OPENSQ(std::int32_t IUNIT, std::string_view PREFIX, std::string_view NAME, std::string_view EXT,
            std::string_view STATUS, std::string_view FORM, std::int32_t& IOS);
/// OPENSF with the same status (the application's files).
void OPENFM(std::int32_t IUNIT, std::string_view PREFIX, std::string_view NAME, std::string_view EXT,
            std::string_view STATUS, std::string_view FORM, std::int32_t& IOS);
/// OPENSF with "OLD" taken as "READ" (the toolkit's file readers).
void OPENRD(std::int32_t IUNIT, std::string_view PREFIX, std::string_view NAME, std::string_view EXT,
            std::string_view STATUS, std::string_view FORM, std::int32_t& IOS);
/// A formatted print file through OPENSF: "NEW" taken as "PRINT".
void OPENPR(std::int32_t IUNIT, std::string_view PREFIX, std::string_view NAME, std::string_view EXT,
            std::string_view STATUS, std::int32_t& IOS);
/// Opens a direct-access file with records of RECL 4-byte words (bytes = 4 x RECL when FORM is
/// "UNFORMATTED"). "SCRATCH" unnamed; "NEW" moves an existing file to ".bak" first (its result not looked
/// at); other status words as they stand. Refused: a name over 255 or with a NUL inside (IOS 43), RECL
/// below 1 (IOS 45).
void OPENUF(std::int32_t IUNIT, std::string_view PREFIX, std::string_view NAME, std::string_view EXT,
            std::string_view STATUS, std::int32_t RECL, std::string_view FORM, std::int32_t& IOS);
/// Close IUNIT with the default disposition (a scratch file is deleted, a named one kept).
void CLOSUN(std::int32_t IUNIT, std::int32_t& IOS);
void CLOSFM(std::int32_t IUNIT, std::int32_t& IOS);
void CLOSUF(std::int32_t IUNIT, std::int32_t& IOS);
void CLOSRD(std::int32_t IUNIT, std::int32_t& IOS);
/// File identification hook of the toolkit's readers; does nothing.
void FILIDT(std::string_view OPT, std::string_view KIND, std::string_view PREFIX, std::string_view NAME);
/// Moves FILE to BAK, replacing an older BAK. IOS 0 moved, 1 FILE does not exist, -1 the move (or the
/// removal of the older BAK) failed, -2 a name longer than 255 characters.
void RENBAK(std::string_view FILE, std::string_view BAK, std::int32_t& IOS);
/// TEXT = the 72-character row "nnnnnn:text" of IOS (cut or padded), or "OPERATING SYSTEM MESSAGE NO.:"
/// with IOS in columns 31..36 when the table has no row for it.
void IOSTXT(std::int32_t IOS, std::string& TEXT);
/// OP "R" reads, "W" writes record IREC (1-based) of IUNIT: NWORDS 4-byte words of ARRAY. IOS: the run
/// time's status, -3 reading past the end, -999 another OP, -998 NWORDS larger than ARRAY.
void RWDREC(std::string_view OP, std::int32_t IUNIT, std::int32_t IREC, std::span<std::int32_t> ARRAY,
            std::int32_t NWORDS, std::int32_t& IOS);

/// One line on standard error for a file that could not be opened: "Error opening FILE: <status text>".
/// A batch run shows no message box, so this is where a user learns why the run ended.
void report_open_failure(std::string_view FILE, std::int32_t IOS);

}  // namespace runenv

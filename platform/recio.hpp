// platform/recio.hpp: the record-oriented I/O run time. A table of integer units, each connected to one
// file (formatted or unformatted, sequential or direct access); units 5 and 6 start connected to standard
// input and standard output. Every call returns an I/O status: 0 success, -1 end of file, positive an
// error number from the run environment's I/O status text table (see platform/README.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::recio {

// Status numbers. Positive ones are rows of the I/O status text table (IOSTXT), except 981.
inline constexpr int IOS_OK = 0;
inline constexpr int IOS_EOF = -1;
inline constexpr int IOS_END_OF_RECORD = 67;      // INPUT STATEMENT REQUIRES TOO MUCH DATA
inline constexpr int IOS_BAD_UNIT = 32;           // INVALID LOGICAL UNIT NUMBER
inline constexpr int IOS_NOT_OPEN = 26;           // OPEN OR DEFINE FILE REQUIRED
inline constexpr int IOS_FILE_NOT_FOUND = 29;     // FILE NOT FOUND
inline constexpr int IOS_OPEN_FAILURE = 30;       // OPEN FAILURE
inline constexpr int IOS_UNIT_IN_USE = 34;        // UNIT ALREADY OPEN (connected to another file)
inline constexpr int IOS_RECORD_NOT_FOUND = 36;   // ATTEMPT TO ACCESS NON-EXISTENT RECORD
inline constexpr int IOS_WRITE_ERROR = 38;        // ERROR DURING WRITE
inline constexpr int IOS_READ_ERROR = 39;         // ERROR DURING READ
inline constexpr int IOS_NAME_ERROR = 43;         // FILE NAME SPECIFICATION ERROR
inline constexpr int IOS_BAD_KEYWORD = 45;        // KEYWORD VALUE ERROR IN OPEN STATEMENT
inline constexpr int IOS_READONLY = 47;           // WRITE TO READONLY FILE
inline constexpr int IOS_CONVERSION = 64;         // INPUT CONVERSION ERROR
inline constexpr int IOS_ACCESS_DENIED = 600;     // ACCESS NOT ALLOWED
inline constexpr int IOS_FILE_EXISTS = 601;       // FILE ALREADY EXISTS
inline constexpr int IOS_TOO_MANY_FILES = 603;    // TOO MANY OPEN FILES
inline constexpr int IOS_BAD_UNFORMATTED = 605;   // ILLEGAL STRUCTURE FOR UNFORMATTED FILE
inline constexpr int IOS_READONLY_FS = 607;       // FILE READ-ONLY OR LOCKED AGAINST WRITING
inline constexpr int IOS_NO_SPACE = 608;          // NO SPACE LEFT ON DEVICE
inline constexpr int IOS_NUMERIC_RANGE = 981;     // a number out of range (overflow or underflow) on input
inline constexpr int IOS_RECORD_TOO_LONG = 22;    // INPUT RECORD TOO LONG (a text line over 16 MiB)
inline constexpr int IOS_BACKSPACE = 23;          // BACKSPACE ERROR
inline constexpr int IOS_BAD_RECORD_NUMBER = 25;  // RECORD NUMBER OUTSIDE RANGE (direct record below 1)
inline constexpr int IOS_CLOSE_ERROR = 28;        // CLOSE ERROR
inline constexpr int IOS_MIXED_ACCESS = 31;       // MIXED FILE ACCESS MODE (sequential call on a direct unit ...)
inline constexpr int IOS_ENDFILE = 33;            // ENDFILE ERROR
inline constexpr int IOS_RECORD_TYPE = 44;        // INCONSISTENT RECORD TYPE (text call on an unformatted unit ...)
inline constexpr int IOS_RECORD_OVERFLOW = 66;    // OUTPUT STATEMENT OVERFLOWS RECORD
inline constexpr int IOS_NOT_FOR_READING = 612;   // FILE NOT OPEN FOR READING OR FILE LOCKED

/// A formatted record longer than this is refused (IOS_RECORD_TOO_LONG) instead of filling memory when a
/// file without line ends (an unformatted one, say) is read as text. Every text file reader keeps to it.
inline constexpr std::size_t MAX_TEXT_RECORD = std::size_t{16} << 20;

enum class Status { Old, New, Unknown, Scratch, Replace };
enum class Access { Sequential, Direct };
enum class Form { Formatted, Unformatted };
enum class Action { ReadWrite, Read, Write };
enum class Position { AsIs, Rewind, Append };

struct OpenSpec {
  std::string file;                 // path; ignored for Scratch (a unique name is made)
  Status status = Status::Unknown;
  Access access = Access::Sequential;
  Form form = Form::Formatted;
  Action action = Action::ReadWrite;
  Position position = Position::AsIs;
  std::int64_t recl = 0;            // direct access: record length in bytes (required > 0); kept but not
                                    // enforced on sequential units
};

/// Connects UNIT to a file. A unit already connected to the same file is left as it is (status 0);
/// connected to another file: it is closed first, as Fortran does.
int open(int unit, const OpenSpec& spec);
/// Closes UNIT: a scratch file (or any file with remove = true) is deleted. Closing a free unit is 0.
/// Units 5 and 6 go back to standard input and output when closed, so they are always connected.
int close(int unit, bool remove = false);

bool is_open(int unit);
/// Name of the file on UNIT ("" when not connected or standard input/output).
std::string file_of(int unit);
/// Unit connected to FILE (same file by device and inode), or -1.
int unit_of(std::string_view file);
bool exists(std::string_view file);

int rewind(int unit);
int backspace(int unit);
int endfile(int unit);
int flush(int unit);
void flush_all();

// Formatted sequential: one record per text line, written with LF. Reading accepts LF, CR LF and a missing
// last line end; the line comes back without its end.
int write_line(int unit, std::string_view line);
/// Several lines at once: TEXT holds whole lines, each with its LF; the file gets what write_line of each
/// would give it, in one write.
int write_lines(int unit, std::string_view text);
/// On a regular file the lines come from the unit's read-ahead; the last line without its end, a line
/// longer than the read-ahead and the end of the file from the stream.
int read_line(int unit, std::string& line);

// Unformatted sequential: a 4-byte little-endian byte count before and after each record.
int write_record(int unit, std::span<const std::byte> data);
/// Reads the next record whole into DATA. A record marker that cannot be right gives IOS_BAD_UNFORMATTED.
int read_record(int unit, std::vector<std::byte>& data);

// Direct access: record REC (1-based) starts at byte (REC-1) x recl; no markers. A shorter write is padded
// to recl with zero bytes (blanks on a formatted unit). A read whose bytes are not all inside the file
// (a record never written at or past the end) is IOS_EOF; a record inside the file that was never written
// reads as zero bytes. More bytes than recl: IOS_RECORD_OVERFLOW on writing, IOS_END_OF_RECORD on reading.
int write_direct(int unit, std::int64_t rec, std::span<const std::byte> data);
int read_direct(int unit, std::int64_t rec, std::span<std::byte> data);

/// Flushes and closes every unit (deleting scratch files), then ends the process with CODE.
[[noreturn]] void exit_program(int code);

}  // namespace platform::recio

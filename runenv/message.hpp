// runenv/message.hpp: the message module. A message is composed line by line in the one message buffer
// (MSGPUT, the "$" field fillers, the appenders), then issued as a whole with a severity (MSGUSE); issued
// lines pass the dispatcher MSGDSP on their way to the message print unit (the listing). MSGSYS and a
// fatal misuse end the run with exit code 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace runenv {

/// The message module's data area; one instance for the process (msgcom()).
struct MSGCOM {
  static constexpr int kLines = 24, kWidth = 80, kPositions = kLines * kWidth;
  // Buffer position p (1-based, 1..1920) is buffer[p-1]; line i holds positions 80(i-1)+1 .. 80i.
  // Text beyond the line count is stale text of earlier messages and is never erased.
  std::string buffer = std::string(kPositions, ' ');
  std::int32_t print_unit = 0;        // unit of issued lines; 0 or less prints nothing
  std::int32_t log_switch = 0;        // 0: no line is offered to the log
  std::int32_t max_lines = kLines;
  std::int32_t line_width = kWidth;
  std::int32_t line_count = 0;        // lines in use, 0..24
  std::int32_t field_pos = 1;         // where the next "$"-field search starts
  std::int32_t field_limit = kPositions;
  std::int32_t NSTARS = 0;            // width of the star column
  std::int32_t MSTARU = 0;            // highest level, 0..10
  std::int32_t default_level = 0;     // level for ISEV -1, 99 and illegal negative values
  std::int32_t log_threshold = 0;     // lowest level offered to the log; -1 every level
  std::array<std::int32_t, 11> off_count{};  // per level 0..10; above 0: level switched off
  std::int32_t IWAR = 2;              // lowest level of class warning
  std::int32_t IERR = 4;              // lowest level of class error
  std::int32_t started = 0;           // 1 once MESSAG ran
  bool abort_switch = true;           // MSGERR ends the run unless "NO ABORT" came just before
};
MSGCOM& msgcom();

// ---- module control -------------------------------------------------------------------------------
/// Starts (or restarts) the module on print unit IUNIT. MSTARU above 10 becomes 10 and NSTARS below
/// MSTARU becomes MSTARU, each reported as misuse and written back; a negative MSTARU is taken as 0.
void MESSAG(std::int32_t IUNIT, std::int32_t& NSTARS, std::int32_t& MSTARU);
/// Adds TEXT as one buffer line, or as continuation lines ("... &", "& ...") when longer than 80.
/// A full buffer is reported and emptied first.
void MSGPUT(std::string_view TEXT);
/// Issues the buffer with severity ISEV (0..98 level, 100.. level+100, 99/-1 default, -100 help)
/// and empties it.
void MSGUSE(std::int32_t ISEV);
/// Empties the buffer (line count 0, field position 1); the text stays.
void MSGCLR();
/// IFLAG 0 marks the module started; other values check it and end the run when it was not.
void MSGICK(std::int32_t IFLAG);
/// OPTION "OFF", "ON" or "RESET": switches levels 0..LEVEL off or on (nesting), or resets them. Any
/// other option ends the run. A LEVEL outside 0..10 changes nothing.
void MSGLVL(std::string_view OPTION, std::int32_t LEVEL);
/// Sets the class thresholds when IWAR < IERR; otherwise reports the misuse and keeps them.
void MSGSEV(std::int32_t IERR, std::int32_t IWAR);
/// Takes buffer line 1 out into LINE (cut or padded); LEN its trimmed length, -1 for an empty buffer.
void MSGGET(std::string& LINE, std::int32_t& LEN);
/// Adds a line holding the I/O status text of IOS.
void MSGOPR(std::int32_t IOS);
/// Fatal system error naming routine NAME: the message, then WINDUP, WALK and exit code 1.
[[noreturn]] void MSGSYS(std::string_view NAME);
/// Misuse report on the run environment's print unit. NAME "NO ABORT" makes the next report
/// non-fatal; otherwise the report ends the run (WINDUP, WALK, exit code 1).
void MSGERR(std::string_view NAME, std::string_view TEXT, std::int32_t IVAL);

// ---- "$" fields and appended values ---------------------------------------------------------------
/// Finds the next "$" field from the field position: its LINE and COL (1-based), width NDIG, decimals
/// NDEC and format letter FMT ("I", "F", "E", "G"); FMT blank when none is left (reported).
void FINDLC(std::int32_t& LINE, std::int32_t& COL, std::int32_t& NDIG, std::int32_t& NDEC, std::string& FMT);
/// Fills the next field with IVAL right-justified ("*" when it does not fit), or appends it.
void MSGINT(std::int32_t IVAL);
void MSGIFL(std::int32_t IVAL);
/// Fills the next field with TEXT left-justified ("*" when longer than the field), or appends it.
void MSGSTR(std::string_view TEXT);
/// Fills the next field with VALUE in the field's form (E, F, G), or appends it in the pretty form.
void MSGREA(float VALUE);
/// Appends TEXT to the last line after NBLANK blanks, wrapping at a blank onto a new line.
void MSGTXT(std::int32_t NBLANK, std::string_view TEXT);
/// Appends IVAL's digits through MSGTXT.
void MSGAIN(std::int32_t NBLANK, std::int32_t IVAL);
/// Appends VALUE converted by the real-to-text routine (MODE, NDIGIT; 0 the mode's default) through MSGTXT.
void MSGARE(std::int32_t NBLANK, float VALUE, std::string_view MODE, std::int32_t NDIGIT);

// ---- output and log -------------------------------------------------------------------------------
/// The log writer's state. Nothing in this program opens the log, so lines offered to it are dropped.
struct LOGCOM {
  bool open = false, enabled = false;
  std::int32_t unit = 0;              // -1 after a failure
  std::int32_t count = 0, capacity = 0;
  std::array<std::string, 24> lines;  // buffered lines of 80 characters
};
LOGCOM& logcom();

/// CODE -1: one message line (LOGCODE -1 not logged, 1 or 2 logged); CODE >= 0: the end mark of a
/// message (0..2, 100..102 by class; 102 raises the "Error" box; 110 help); below -1 ignored.
void MSGDSP(std::int32_t CODE, std::int32_t LOGCODE, std::string_view LINE);
/// Writes the lines issued so far to the listing at once (after each warning or error message, and at
/// each step of a run), so that a run killed later leaves them on disk.
void flush_listing();
/// Writes LINE on the message print unit as records " " + segment, split at line feeds.
void PRTMSG(std::string_view LINE);
void LOGPUT(std::int32_t LOGCODE, std::string_view LINE);
void LOGFLS();
void LOGMSG(std::string_view TEXT);
void LOGCLS();

}  // namespace runenv

// dhs/report.hpp (internal to dhs/): lines on the data handling system's print unit and the pieces of the
// file layer's error reports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dhs {

/// Writes LINE as one record on the print unit IW (its low 4 bytes name the unit).
void print(std::string_view line);

/// The lines that open a routine's failure report: BLANKS empty lines, error_head, an empty line when GAP,
/// then error_flag with CODE (and AFTER on the same line). Example, the defaults:
///   "", "", "", " *** ERROR RETURN FROM ALMD03 ***", "     ERROR FLAG = -1"
struct ErrorBox {
  int blanks = 3;      // empty lines before the head
  bool gap = false;    // an empty line between the head and the flag
  int width = 3;       // columns of the code
  bool indent = true;  // the flag line indented by 5 blanks
};
void error_box(std::string_view routine, std::int64_t code, const ErrorBox& box = {}, std::string_view after = {});
/// " *** ERROR RETURN FROM <ROUTINE> ***".
std::string error_head(std::string_view routine);
/// "     ERROR FLAG =" (without the 5 blanks unless INDENT) and CODE in WIDTH columns.
std::string error_flag(std::int64_t code, int width = 3, bool indent = true);

/// Length of the file layer's message line.
inline constexpr std::size_t MESSAGE_LINE = 131;
/// A message line: TEXT blank-padded (or cut) to 131 characters.
std::string message_line(std::string_view text = {});
/// Gives the first N characters of LINE to CMSG00 and then to the print-line writer (which blanks LINE).
/// N 0 gives nothing.
void log_and_print(std::string& LINE, std::size_t N);
/// Puts " *** " into the first five columns of LINE.
void mark_stars(std::string& LINE);
/// Number of characters of LINE before its first NUL (the whole line when it has none).
std::size_t before_nul(const std::string& LINE);
/// Blanks LINE and puts TEXT into its columns 6 to 131.
void put_text_at_column_6(std::string& LINE, std::string_view TEXT);
/// Blanks LINE and puts the raw layer's text of error number ERR into columns 6 to 131 (NUL-filled).
void put_errno_text(std::string& LINE, std::int64_t ERR);
/// Blanks LINE and puts the run time's text of I/O status S into columns 6 to 131.
void put_status_text(std::string& LINE, std::int32_t S);

}  // namespace dhs

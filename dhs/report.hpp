// dhs/report.hpp (internal to dhs/): lines on the data handling system's print unit and the pieces of the
// file layer's error reports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dhs {

/// Writes LINE as one record on the print unit IW (its low 4 bytes name the unit).
void print(std::string_view line);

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

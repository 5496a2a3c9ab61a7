// dhs/file_messages.cpp: the file layer's message routines. CMSG00 announces itself and repeats a line of
// an error report on the print unit; no log file is written. Also the helpers the file layer's reports
// share.
#include <algorithm>

#include "dhs/dhs.hpp"
#include "dhs/raw_file.hpp"
#include "dhs/report.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"
#include "runenv/print_line.hpp"

namespace dhs {

// Builds message lines and writes them to the unit held in the shared IW. Callers compose a line
// of MESSAGE_LINE characters, then pass it with a length to log_and_print, which sends it through
// CMSG00 and on to PRTLIN. CMSG00, MSGA00, MSGW00 and the error box all end in print, so changing
// IW redirects them together.
void print(std::string_view line) {
  platform::recio::write_line(static_cast<std::int32_t>(dhscom().IW), line);
}

std::string error_head(std::string_view routine) { return " *** ERROR RETURN FROM " + std::string(routine) + " ***"; }

std::string error_flag(std::int64_t code, int width, bool indent) {
  return (indent ? "     ERROR FLAG =" : "ERROR FLAG =") + platform::edit::fmt_i(code, width);
}

// The text in after joins the flag line directly, so it must bring its own leading space.
void error_box(std::string_view routine, std::int64_t code, const ErrorBox& box, std::string_view after) {
  for (int i = 0; i < box.blanks; ++i) print("");
  print(error_head(routine));
  if (box.gap) print("");
  print(error_flag(code, box.width, box.indent) + std::string(after));
}

std::string message_line(std::string_view text) { return runenv::fit(text, MESSAGE_LINE); }

// A zero N prints nothing, not even the CMSG00 announcement.
void log_and_print(std::string& LINE, std::size_t N) {
  if (N == 0) return;
  CMSG00(LINE.substr(0, N));
  runenv::PRTLIN(LINE, static_cast<std::int32_t>(N));
}

// Overwrites the first five characters, so a line of at least five keeps its length and the text
// from column 6.
void mark_stars(std::string& LINE) { LINE.replace(0, 5, " *** "); }

// Without a NUL, find gives npos, the largest size_t, so min falls back to the full length.
std::size_t before_nul(const std::string& LINE) { return std::min(LINE.find('\0'), LINE.size()); }

void put_text_at_column_6(std::string& LINE, std::string_view TEXT) {
  LINE.assign(MESSAGE_LINE, ' ');
  LINE.replace(5, MESSAGE_LINE - 5, runenv::fit(TEXT, MESSAGE_LINE - 5));
}

void put_errno_text(std::string& LINE, std::int64_t ERR) {
  std::string text(MESSAGE_LINE - 5, ' ');
  cio_errtext(static_cast<std::int32_t>(ERR), text);
  put_text_at_column_6(LINE, text);
}

void CMSG00(const std::string& TEXT) {
  print(" ROUTINE CMSG00 CALLED:");
  print(" " + TEXT);
}

// N of 9 gives (9 - 1) / 4 = 2 words, hence 8 characters; N below 5 gives a blank line. The span's
// size also caps k, so a large N cannot read past its end.
void CMSG00(std::int64_t N, std::span<const std::int64_t> WORDS) {
  constexpr std::int64_t most_words = 15;
  const std::int64_t words = N < 1 ? 0 : (N - 1) / 4;
  const std::int64_t k = std::min({words, most_words, static_cast<std::int64_t>(WORDS.size())});
  std::string text;
  for (std::int64_t i = 0; i < k; ++i)
    text.append(reinterpret_cast<const char*>(&WORDS[static_cast<std::size_t>(i)]), 4);  // its first 4 bytes
  CMSG00(runenv::fit(text, 120));
}

std::int64_t MSGA00(const std::string& TEXT) {
  print(std::string(" ").append(runenv::fit(TEXT, 120)));
  print(" ROUTINE MSGA00 CALLED:");
  return 0;
}

std::int64_t MSGW00() {
  print(" DUMMY ROUTINE MSGW00 CALLED:");
  return 0;
}

}  // namespace dhs

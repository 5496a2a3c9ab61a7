// runenv/message_output.cpp: the dispatcher of issued message lines (MSGDSP) with its kept lines, the
// print-unit writer PRTMSG and the log writer (LOGPUT, LOGFLS, LOGMSG, LOGCLS). No routine of this program
// opens the log or the message window, so issued lines reach the listing only, and the error box shows
// the message's own lines.
#include <algorithm>
#include <array>
#include <optional>

#include "platform/recio.hpp"
#include "runenv/fields.hpp"
#include "runenv/files.hpp"
#include "runenv/message.hpp"
#include "runenv/windows.hpp"

namespace runenv {

namespace {

/// The dispatcher's state. Rules: the kept lines and the printed text belong to the current message and
/// are emptied by its end mark; the print unit's open state is learned at the first printed line and kept
/// for the run.
struct Dispatcher {
  static constexpr std::size_t kMostPrinted = 2000;  // characters of the printed text kept for the box
  std::array<std::string, 24> kept;   // lines shown in the message window, for the error box
  std::int32_t kept_count = 0;
  std::string printed;                // the message's lines as printed, each without its margin, joined
                                      // by blanks: the error box's text when no window keeps lines
  std::optional<bool> print_unit_open;
};
Dispatcher g_dispatch;

/// Adds LINE, without its leading and trailing blanks, to the printed text of the current message.
void note_printed(std::string_view line) {
  std::string& printed = g_dispatch.printed;
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos || printed.size() >= Dispatcher::kMostPrinted) return;
  const std::string_view text = line.substr(first, trimmed_length(line) - first);
  if (!printed.empty()) printed += ' ';
  printed.append(text.substr(0, Dispatcher::kMostPrinted - std::min(printed.size(), Dispatcher::kMostPrinted)));
}

}  // namespace

LOGCOM& logcom() {
  static LOGCOM area;
  return area;
}

void MSGDSP(std::int32_t CODE, std::int32_t LOGCODE, std::string_view LINE) {
  if (CODE < -1) return;
  if (CODE == -1) {
    const std::size_t N = std::clamp<std::size_t>(trimmed_length(LINE), 1, 127);
    if (LOGCODE >= 0) LOGPUT(LOGCODE, LINE);
    std::int32_t open = 0;
    MSWOPN(open);
    if (open == 1) {
      const std::string_view shown = LINE.substr(0, std::min(N, LINE.size()));
      MSWPUT(shown);
      if (g_dispatch.kept_count < 24) g_dispatch.kept[static_cast<std::size_t>(g_dispatch.kept_count++)] = fit(shown, 80);
    }
    note_printed(LINE);
    PRTMSG(LINE);
    return;
  }
  if (CODE % 100 > 2) {  // help end mark: the kept lines stay
    g_dispatch.printed.clear();
    return;
  }
  if (CODE % 100 >= 1) flush_listing();  // a warning or an error is on disk before the run goes on
  if (CODE >= 102) {
    // The first kept line; with no message window the box says what the message says.
    const std::string_view first =
        g_dispatch.kept_count > 0 ? std::string_view(g_dispatch.kept[0]) : std::string_view(g_dispatch.printed);
    ShowMsgBox(102, first.substr(0, std::max<std::size_t>(trimmed_length(first), 1)));
  }
  g_dispatch.kept_count = 0;
  g_dispatch.printed.clear();
}

void flush_listing() {
  const std::int32_t unit = msgcom().print_unit;
  if (unit > 0 && platform::recio::is_open(unit)) platform::recio::flush(unit);
}

void PRTMSG(std::string_view LINE) {
  const std::int32_t unit = msgcom().print_unit;
  if (unit <= 0) return;
  namespace io = platform::recio;
  if (!g_dispatch.print_unit_open) g_dispatch.print_unit_open = io::is_open(unit);
  if (!*g_dispatch.print_unit_open) return;
  const std::string_view text = LINE.substr(0, trimmed_length(LINE));
  if (text.empty()) {
    io::write_line(unit, " ");
    return;
  }
  // One record per segment between line feeds; a line feed at the very end adds no record.
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t lf = text.find('\n', from);
    const std::size_t to = lf == std::string_view::npos ? text.size() : lf;
    io::write_line(unit, std::string(" ").append(text.substr(from, to - from)));
    if (lf == std::string_view::npos) break;
    from = lf + 1;
  }
}

void LOGPUT(std::int32_t LOGCODE, std::string_view LINE) {
  LOGCOM& log = logcom();
  if (!log.open || !log.enabled) return;
  if (log.count >= std::min<std::int32_t>(log.capacity, static_cast<std::int32_t>(log.lines.size()))) LOGFLS();
  if (log.count >= static_cast<std::int32_t>(log.lines.size())) return;   // capacity 0: nothing can be kept
  const std::string mark = LOGCODE == 2 ? "%% " : "%  ";
  log.lines[static_cast<std::size_t>(log.count++)] = fit(mark + std::string(LINE), 80);
}

void LOGFLS() {
  LOGCOM& log = logcom();
  if (!log.open || !log.enabled || log.count <= 0) return;
  namespace io = platform::recio;
  for (std::int32_t i = 0; i < log.count; ++i) {
    const std::string& line = log.lines[static_cast<std::size_t>(i)];
    const int ios = io::write_line(log.unit, line.substr(0, std::max<std::size_t>(trimmed_length(line), 1)));
    if (ios != 0) {
      LOGMSG("     FAILED TO WRITE ON LOG FILE");
      std::string text(72, ' ');
      IOSTXT(ios, text);
      LOGMSG("     " + text);
      LOGCLS();
      break;
    }
  }
  log.count = 0;
}

void LOGMSG(std::string_view TEXT) {
  MSGDSP(-1, -1, TEXT);
  MSGDSP(0, -1, " ");
}

void LOGCLS() {
  LOGCOM& log = logcom();
  log.open = false;
  log.enabled = false;
  log.unit = -1;
}

}  // namespace runenv

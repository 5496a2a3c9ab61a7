// runenv/message.cpp: the message module's control: MESSAG, MSGPUT, MSGUSE, MSGCLR, MSGICK, MSGLVL,
// MSGSEV, MSGGET, MSGOPR, MSGSYS and the misuse report MSGERR, with the data area MSGCOM.
#include "runenv/message.hpp"

#include <algorithm>

#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"
#include "runenv/files.hpp"
#include "runenv/host.hpp"
#include "runenv/store.hpp"

namespace runenv {

namespace {

// Collects message lines in one shared area, msgcom(), and shows them together under a severity
// level. MESSAG must run first to set limits and thresholds; MSGPUT then adds lines, and MSGUSE
// shows them with one star per level, sends an end code and empties the buffer. MSGGET instead
// takes lines out one at a time, oldest first. Misuse goes to MSGERR, which writes straight to the
// print unit and ends the run unless a NO ABORT call came just before.
constexpr int kWidth = MSGCOM::kWidth;

/// Buffer line I (1-based), 80 characters.
std::string_view buffer_line(const MSGCOM& m, int i) {
  return std::string_view(m.buffer).substr(static_cast<std::size_t>(kWidth * (i - 1)), kWidth);
}

/// Appends TEXT (cut or padded to 80) as the next line; the caller made sure there is room.
void add_line(MSGCOM& m, std::string_view text) {
  ++m.line_count;
  m.buffer.replace(static_cast<std::size_t>(kWidth * (m.line_count - 1)), kWidth, fit(text, kWidth));
}

/// Reports a recoverable misuse: the report does not end the run.
void report_misuse(std::string_view name, std::string_view text, std::int32_t value) {
  // NO ABORT only clears the abort switch, and the next report sets it again, so both calls must
  // stay together in this order.
  MSGERR("NO ABORT", "", 0);
  MSGERR(name, text, value);
}

/// A full buffer is reported under NAME and emptied before a new line goes in.
void make_room(std::string_view name) {
  MSGCOM& m = msgcom();
  if (m.line_count >= m.max_lines) {
    // The report lists the buffer, so it has to come before MSGCLR or the discarded lines would
    // appear nowhere.
    report_misuse(name, "CLEARING BUFFER: TOO MANY LINES IN BUFFER:", m.line_count);
    MSGCLR();
  }
}

/// The text of buffer line I up to its last character that is neither blank nor NUL, at least one.
std::string_view line_text(const MSGCOM& m, int i) {
  const std::string_view line = buffer_line(m, i);
  return line.substr(0, std::max<std::size_t>(trimmed_length(line), 1));
}

std::int32_t message_class(const MSGCOM& m, std::int32_t level) {
  // A level that reaches the error limit also reaches the lower warning limit, so the error limit
  // is tested first. With the limits 4 and 2 set by MESSAG, level 5 gives 2, level 3 gives 1 and
  // level 1 gives 0.
  if (level >= m.IERR) return 2;
  if (level >= m.IWAR) return 1;
  return 0;
}

}  // namespace

MSGCOM& msgcom() {
  static MSGCOM area;
  return area;
}

void MESSAG(std::int32_t IUNIT, std::int32_t& NSTARS, std::int32_t& MSTARU) {
  if (MSTARU > 10) {
    report_misuse("MESSAG", "MSTARU TOO LARGE. MAX VALUE USED:", 10);
    MSTARU = 10;
  }
  if (MSTARU < 0) MSTARU = 0;   // no level below 0 exists
  // MSGUSE pads with NSTARS minus level blanks, so NSTARS may not be below MSTARU. NSTARS 3 and
  // MSTARU 12 both become 10, in the caller's variables too.
  if (NSTARS < MSTARU) {
    report_misuse("MESSAG", "NSTARS AND MSTARU INCOMPATIBLE. USING NSTARS:", MSTARU);
    NSTARS = MSTARU;
  }
  MSGCOM& m = msgcom();
  m.print_unit = IUNIT;
  m.log_switch = 0;
  m.log_threshold = 0;
  m.line_count = 0;
  m.NSTARS = NSTARS;
  m.MSTARU = MSTARU;
  m.default_level = 0;
  m.max_lines = MSGCOM::kLines;
  m.line_width = kWidth;
  m.field_pos = 1;
  m.field_limit = MSGCOM::kPositions;
  MSGLVL("RESET", 0);
  MSGSEV(4, 2);
  MSGICK(0);
}

void MSGICK(std::int32_t IFLAG) {
  MSGCOM& m = msgcom();
  if (IFLAG == 0) {
    m.started = 1;
  } else if (m.started != 1) {
    // No NO ABORT call precedes this report, so it ends the run while the abort switch is on.
    MSGERR("MSGICK", "MESSAG HAS NOT BEEN INITIALISED", 0);
  }
}

void MSGCLR() {
  MSGCOM& m = msgcom();
  m.line_count = 0;
  m.field_pos = 1;
}

void MSGPUT(std::string_view TEXT) {
  MSGICK(1);
  make_room("MSGPUT");
  MSGCOM& m = msgcom();
  const std::size_t N = trimmed_length(TEXT);
  if (N <= kWidth) {
    add_line(m, TEXT);
    return;
  }
  // Split with continuation marks: 78 characters + " &", then "& " + 76 + " &", last "& " + the rest.
  add_line(m, std::string(TEXT.substr(0, 78)) + " &");
  std::size_t P = 78;   // 0-based start of the rest
  // Up to 78 remaining characters fit behind the leading mark in a line of 80. With N = 200 the
  // three lines carry 78, 76 and 46 characters.
  while (N - P > 78) {
    if (m.line_count >= m.max_lines) return;   // the rest is dropped
    add_line(m, "& " + std::string(TEXT.substr(P, 76)) + " &");
    P += 76;
  }
  if (m.line_count >= m.max_lines) return;
  add_line(m, "& " + std::string(TEXT.substr(P, N - P)));
}

void MSGUSE(std::int32_t ISEV) {
  MSGCOM& m = msgcom();
  // ISEV 0 to 98 is the level itself and from 100 on the level plus 100, both capped at MSTARU. -1
  // and 99 take the default level, -100 takes level 0.
  std::int32_t L = 0;
  if (ISEV == -100) {
    L = 0;
  } else if (ISEV == -1 || ISEV == 99) {
    L = m.default_level;
  } else if (ISEV < 0) {
    report_misuse("MSGUSE", "ILLEGAL VALUE OF ISEV=", ISEV);
    L = m.default_level;
  } else if (ISEV <= 98) {
    L = std::min(ISEV, m.MSTARU);
  } else {
    L = std::min(ISEV - 100, m.MSTARU);
  }
  L = std::clamp(L, 0, 10);
  if (m.off_count[static_cast<std::size_t>(L)] > 0) { MSGCLR(); return; }
  if (m.line_count == 0) return;

  std::int32_t logcode = -1;
  if (ISEV != -100 && m.log_switch != 0) logcode = (m.log_threshold == -1 || L >= m.log_threshold) ? 2 : -1;

  const std::size_t stars = static_cast<std::size_t>(std::max(m.NSTARS, 0));
  // The stars end in column NSTARS whatever the level, which keeps the texts aligned: NSTARS 5 and
  // level 2 give three blanks, two stars, one blank and the text.
  std::string first(stars - static_cast<std::size_t>(L), ' ');
  first.append(static_cast<std::size_t>(L), '*').append(" ").append(line_text(m, 1));
  MSGDSP(-1, logcode, fit(first, 100));
  const std::string indent(stars + 1, ' ');
  for (int i = 2; i <= m.line_count; ++i) MSGDSP(-1, logcode, fit(indent + std::string(line_text(m, i)), 100));

  // With limits 4 and 2 and MSTARU at least 3, ISEV 3 is class 1 and gives code 1, while ISEV 103
  // gives 101.
  const std::int32_t code = ISEV == -100 ? 110 : message_class(m, L) + (ISEV >= 99 ? 100 : 0);
  MSGDSP(code, logcode, " ");
  MSGCLR();
}

void MSGLVL(std::string_view OPTION, std::int32_t LEVEL) {
  MSGCOM& m = msgcom();
  const std::string_view option = trimmed(OPTION);
  if (option == "OFF") {
    if (LEVEL < 0 || LEVEL > 10) return;
    // Counting lets OFF calls nest: a level covered by two OFF calls needs two ON calls. From zero
    // counters, OFF 5 followed by ON 3 leaves levels 4 and 5 silent.
    for (int l = 0; l <= LEVEL; ++l) ++m.off_count[static_cast<std::size_t>(l)];
  } else if (option == "ON") {
    if (LEVEL < 0 || LEVEL > 10) return;
    for (int l = 0; l <= LEVEL; ++l) {
      std::int32_t& counter = m.off_count[static_cast<std::size_t>(l)];
      if (counter == 0) {
        report_misuse("MSGLVL", "ILLEGAL \"ON: CALL. LEVEL=", LEVEL);
        return;
      }
      --counter;
    }
  } else if (option == "RESET") {
    for (int l = 0; l < std::min(m.MSTARU, 11); ++l) m.off_count[static_cast<std::size_t>(l)] = 0;
  } else {
    MSGERR("MSGLVL", ("ILLEGAL VALUE OF OPTION = " + std::string(OPTION)).substr(0, 79), 0);
  }
}

void MSGSEV(std::int32_t IERR, std::int32_t IWAR) {
  MSGCOM& m = msgcom();
  if (IWAR < IERR) {
    m.IERR = IERR;
    m.IWAR = IWAR;
  } else {
    report_misuse("MSGSEV", "CALL IGNORED: IWAR MUST BE < IERR. IERR:", IERR);
  }
}

void MSGGET(std::string& LINE, std::int32_t& LEN) {
  MSGCOM& m = msgcom();
  if (m.line_count <= 0) {
    assign_field(LINE, "");
    LEN = -1;
    return;
  }
  const std::string_view first = buffer_line(m, 1);
  assign_field(LINE, first);
  // A blank line gives 0, which keeps it apart from the -1 of an empty buffer.
  LEN = static_cast<std::int32_t>(trimmed_length(first));
  // The remaining lines move up by one; substr copies them first, so the overlap does no harm.
  // With three lines, characters 80 to 239 go to 0 to 159.
  m.buffer.replace(0, static_cast<std::size_t>(kWidth * (m.line_count - 1)),
                   m.buffer.substr(kWidth, static_cast<std::size_t>(kWidth * (m.line_count - 1))));
  --m.line_count;
  m.field_pos = std::max(m.field_pos - kWidth, 1);
}

void MSGOPR(std::int32_t IOS) {
  make_room("MSGOPR");
  std::string text(72, ' ');
  IOSTXT(IOS, text);
  add_line(msgcom(), text);
}

void MSGSYS(std::string_view NAME) {
  MSGCOM& m = msgcom();
  std::int32_t logcode = -1;
  // NSTARS takes the place of a level here, and MSGLVL's counters are not consulted, so silenced
  // levels do not hide this message.
  if (m.log_switch != 0) logcode = (m.log_threshold == -1 || m.NSTARS >= m.log_threshold) ? 2 : -1;
  const std::string stars(static_cast<std::size_t>(std::max(m.NSTARS, 0)), '*');
  MSGDSP(-1, logcode, fit(stars + " SYSTEM ERROR IN ROUTINE: " + std::string(NAME) + " " + stars, 100));
  const std::string indent(stars.size() + 1, ' ');
  for (int i = 1; i <= m.line_count; ++i) MSGDSP(-1, logcode, fit(indent + std::string(line_text(m, i)), 100));
  MSGDSP(-1, logcode, std::string(100, ' '));
  MSGDSP(102, logcode, " ");   // the error end mark raises the "Error" box
  MSGCLR();
  WINDUP();
  WALK();
  EXITRC(1);
}

void MSGERR(std::string_view NAME, std::string_view TEXT, std::int32_t IVAL) {
  MSGCOM& m = msgcom();
  if (trimmed(NAME) == "NO ABORT") {
    m.abort_switch = false;
    return;
  }
  namespace io = platform::recio;
  const std::int32_t unit = untcom().print;
  io::write_line(unit, "***** ILLEGAL USE OF \"MESSAG\" MODULE *****");
  io::write_line(unit, "      SUBROUTINE: " + std::string(trimmed(NAME)));
  io::write_line(unit, "      " + std::string(TEXT) + " " + platform::edit::fmt_i(IVAL, 8));
  if (m.line_count <= 0) {
    io::write_line(unit, "      MESSAGE BUFFER IS EMPTY.");
  } else {
    io::write_line(unit, "      CONTENTS OF MESSAGE BUFFER:");
    // The bound kLines keeps a larger line count from reading past the buffer.
    for (int i = 1; i <= std::min(m.line_count, MSGCOM::kLines); ++i) {
      const std::string_view text = trimmed(buffer_line(m, i));
      io::write_line(unit, text.empty() ? std::string(" ") : "      " + std::string(text));
    }
  }
  io::write_line(unit, " ");
  if (m.abort_switch) {
    WINDUP();
    WALK();
    EXITRC(1);
  }
  m.abort_switch = true;
}

}  // namespace runenv

// runenv/store.cpp: EXITRC, IOUNIT, PGMNAM, KEYVAL, BATCHQ and DEFMSG with their data areas (UNTCOM,
// the program name, KEYCOM, the batch state, DEFBUF).
#include "runenv/store.hpp"

#include <algorithm>

#include "platform/recio.hpp"
#include "runenv/cmdline.hpp"
#include "runenv/fields.hpp"
#include "runenv/text.hpp"

namespace runenv {

namespace {

/// The program's name and batch state. Rules: a blank name never replaces the stored one; the batch state
/// is decided at the first BATCHQ and kept for the run.
struct RunState {
  std::string program_name = std::string(20, ' ');
  std::int32_t batch_state = -1;   // -1 not yet known, 0 interactive, 1 batch
  std::int32_t frame_batch = 1;    // the entry always sets the frame up in batch mode
};
RunState g_run;

/// The command-line argument NAME, upper-cased in a 10-character field, equals WANT.
bool argument_is(std::string_view name, std::string_view want) {
  std::string value(10, ' ');
  std::int32_t status = 0;
  GETARG(name, value, status);
  UPCASE(value);
  return same_field(value, want);
}

}  // namespace

UNTCOM& untcom() {
  static UNTCOM area;
  return area;
}

KEYCOM& keycom() {
  static KEYCOM area;
  return area;
}

DEFBUF& defbuf() {
  static DEFBUF area;
  return area;
}

void EXITRC(std::int32_t ICODE) { platform::recio::exit_program(ICODE); }

void IOUNIT(std::int32_t MODE, std::int32_t& INUNIT, std::int32_t& PRUNIT) {
  UNTCOM& u = untcom();
  if (MODE == 1) {
    u.input = INUNIT;
    u.print = PRUNIT;
  } else if (MODE == 2) {
    INUNIT = u.input;
    PRUNIT = u.print;
  }
}

void PGMNAM(std::string_view OPT, std::string& NAME) {
  if (!OPT.empty() && (OPT[0] == 'P' || OPT[0] == 'p')) {
    if (trimmed_length(NAME) > 0) g_run.program_name = fit(NAME, 20);
  } else {
    assign_field(NAME, g_run.program_name);
  }
}

void KEYVAL(std::string_view OPT, std::string_view NAME, std::string& VALUE) {
  KEYCOM& k = keycom();
  const std::string key = fit(NAME, KEYCOM::kWidth);
  int found = -1;
  for (int i = 0; i < k.count; ++i)
    if (k.names[i] == key) { found = i; break; }
  const std::string_view opt = trimmed(OPT);
  if (opt == "PUT") {
    if (found < 0) {
      if (k.count >= KEYCOM::kEntries) return;
      found = k.count++;
      k.names[found] = key;
    }
    k.values[found] = fit(VALUE, KEYCOM::kWidth);
  } else if (opt == "GET") {
    assign_field(VALUE, "");
    if (found >= 0) assign_field(VALUE, k.values[found]);
  }
}

void set_frame_batch(std::int32_t flag) { g_run.frame_batch = flag; }

bool BATCHQ() {
  if (g_run.batch_state == 0 || g_run.batch_state == 1) return g_run.batch_state == 1;
  g_run.batch_state = 0;
  // Every test is made; any one that holds makes the run a batch run.
  if (g_run.frame_batch == 1) g_run.batch_state = 1;
  if (argument_is("RUN-MODE", "BATCH")) g_run.batch_state = 1;
  if (argument_is("BATCH", "ON")) g_run.batch_state = 1;
  if (argument_is("INTERFACE", "LINE")) g_run.batch_state = 1;
  if (argument_is("INTER", "LINE")) g_run.batch_state = 1;
  std::string value(KEYCOM::kWidth, ' ');
  KEYVAL("GET", "BATCH", value);
  UPCASE(value);
  if (same_field(value, "ON")) g_run.batch_state = 1;
  return g_run.batch_state == 1;
}

void DEFMSG(std::string_view OPT, std::string_view TAG, std::span<std::string> LINES, std::int32_t NLINES,
            std::int32_t& NGOT, std::int32_t& IFLAG) {
  DEFBUF& d = defbuf();
  std::string opt(trimmed(OPT.substr(0, std::min<std::size_t>(OPT.size(), 10))));
  UPCASE(opt);
  const std::string tag = fit(TAG, DEFBUF::kTagWidth);
  const bool all = trimmed_length(tag) == 0;
  const std::int64_t nlines = std::min<std::int64_t>(std::max<std::int32_t>(NLINES, 0),
                                                     static_cast<std::int64_t>(LINES.size()));
  IFLAG = 0;
  if (opt == "CLEAR") {
    int kept = 0;
    for (int i = 0; i < d.count; ++i) {
      if (!all && d.tags[i] != tag) {
        d.tags[kept] = d.tags[i];
        d.texts[kept] = d.texts[i];
        ++kept;
      }
    }
    d.count = kept;
  } else if (opt == "APPEND") {
    if (NLINES > static_cast<std::int64_t>(LINES.size())) IFLAG = -1;
    for (std::int64_t i = 0; i < nlines; ++i) {
      if (d.count >= DEFBUF::kRecords) { IFLAG = -1; break; }
      d.tags[d.count] = tag;
      d.texts[d.count] = fit(LINES[i], DEFBUF::kTextWidth);
      ++d.count;
    }
  } else if (opt == "GET") {
    NGOT = 0;
    for (int i = 0; i < d.count; ++i) {
      if (!all && d.tags[i] != tag) continue;
      if (NGOT >= nlines) { IFLAG = -1; break; }
      assign_field(LINES[NGOT], d.texts[i]);
      ++NGOT;
    }
  } else if (opt == "PRINT") {
    const std::int32_t unit = untcom().print;
    for (int i = 0; i < d.count; ++i) {
      if (!all && d.tags[i] != tag) continue;
      const std::size_t n = std::max<std::size_t>(trimmed_length(d.texts[i]), 1);
      platform::recio::write_line(unit, std::string(" ").append(d.texts[i], 0, n));
    }
  }
}

}  // namespace runenv

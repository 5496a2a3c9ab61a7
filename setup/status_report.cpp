// setup/status_report.cpp: KDSTAT, the error boxes KDERRI, KDERRR, KDERRF, KDPRTL, the allocation-failure
// reports and the error messages of a stop naming a record. Everything goes through the message module with
// severity 0, KDSTAT's two messages with 3, the error messages with 2.
#include "setup/status_report.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <type_traits>

#include "ifrecords/ifrecords.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"
#include "runenv/message.hpp"
#include "runenv/store.hpp"

namespace setup {

namespace {

// The indents equal the widths of the headings: "*** ERROR *** " and "** WARNING ** " take 14
// columns, and KDERRF's start with one more blank. Text under a heading therefore lines up with
// the text beside it; change them together.
const std::string k14(14, ' '), k15(15, ' ');

void issue_line(const std::string& line) {
  // MSGPUT only gathers lines and MSGUSE issues what was gathered, so this is to be called with no
  // message half built.
  runenv::MSGPUT(line);
  runenv::MSGUSE(0);
}

std::string text_of(std::string_view s, std::size_t n) { return runenv::fit(s, n); }

std::int32_t value_lines(std::int32_t count, std::size_t labels, std::size_t values) {
  // The smallest of the four limits wins, so neither list is read past its end: a COUNT of 8 with
  // 7 labels and 5 values gives 5 lines. A negative COUNT gives 0.
  return std::max<std::int32_t>(0, std::min<std::int32_t>({count, 6, static_cast<std::int32_t>(labels),
                                                          static_cast<std::int32_t>(values)}));
}

// Whether a box of status IERR (not 0) is headed in the ERROR forms, as FORM says.
bool headed_error(std::int32_t IERR, BoxForm FORM) { return IERR < 0 || (FORM == BoxForm::kEndsTask && IERR != 0); }

// The head of an error box (ERROR) or warning box: a blank line and the two text lines.
void box_head(std::string_view TEXT1, std::string_view TEXT2, bool error) {
  issue_line(k14);
  runenv::MSGPUT(std::string(error ? "*** ERROR *** " : "** WARNING ** ") + text_of(TEXT1, 60));
  runenv::MSGPUT(k14 + text_of(TEXT2, 60));
  runenv::MSGUSE(0);
}

// The end of a box: the routine lines naming CALLEE (when not blank) and CALLER with IERR, in the fields of
// the integer box (REALS false) or of the real one, in the ERROR forms or the warning ones, and a blank line.
void box_tail(std::string_view CALLEE, std::string_view CALLER, std::int32_t IERR, bool reals, bool error) {
  const std::string routine = reals ? "$$$$$$$" : "$$$$$$$$$$$$$$$";
  const std::string caller = reals ? "$$$$$$" : "$$$$$$$$$$$$$$";
  if (!runenv::trimmed(CALLEE).empty()) {
    runenv::MSGPUT(k14 + (error ? "ERROR" : "WARNING") + " STATUS RETURNED FROM ROUTINE " + routine + ",");
    // Fields are filled in the order they were put, so CALLEE goes in before the line with
    // CALLER's field is added.
    runenv::MSGSTR(CALLEE);
    runenv::MSGPUT(k14 + "CALLED FROM " + caller + " . STATUS FLAG = $$$$$$$$");
  } else {
    runenv::MSGPUT(k14 + (error ? "ERROR" : "WARNING") + " IN ROUTINE " + caller + " . STATUS FLAG = $$$$$$$$");
  }
  // Both branches leave the same two fields open, the caller's name and then the status, so these
  // two calls serve either form.
  runenv::MSGSTR(CALLER);
  runenv::MSGINT(IERR);
  runenv::MSGPUT(k14);
  runenv::MSGUSE(0);
  runenv::flush_listing();
}

// The error box (ERROR) and warning box of integer (REALS false) or real values.
template <class T>
void box(std::string_view CALLEE, std::string_view CALLER, std::string_view TEXT1, std::string_view TEXT2,
         std::span<const std::string> LABELS, std::span<const T> VALUES, std::int32_t COUNT, std::int32_t IERR,
         bool reals, bool error) {
  if (IERR == 0) return;
  box_head(TEXT1, TEXT2, error);
  const std::int32_t n = value_lines(COUNT, LABELS.size(), VALUES.size());
  // With no value to show, the message is skipped altogether, so MSGUSE is not called with nothing
  // put.
  if (COUNT != 0 && n > 0) {
    for (std::int32_t i = 0; i < n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      runenv::MSGPUT(k14 + std::string(runenv::trimmed(LABELS[k])) + (reals ? "$$$$$$G$$$$" : "$$$$$$$$"));
      // The type T picks the call at compile time while REALS picks the field's shape at run time,
      // so the two must agree: KDERRI passes integers with false, KDERRR floats with true.
      if constexpr (std::is_same_v<T, float>) runenv::MSGREA(VALUES[k]);
      else runenv::MSGINT(VALUES[k]);
    }
    runenv::MSGUSE(0);
  }
  box_tail(CALLEE, CALLER, IERR, reals, error);
}

// The four lines of an allocation-failure report after the blank line; IERR made negative.
void allocation(const char* kind, std::string_view ROUTINE, std::string_view ARRAY,
                std::initializer_list<std::int32_t> dims, std::int32_t& IERR) {
  issue_line(k15);
  if (IERR == 0) return;
  runenv::MSGPUT(std::string(" ** ERROR ** MEMORY ALLOCATION OF ") + kind + " ARRAY " +
                 std::string(runenv::trimmed(ARRAY)));
  std::string line = k15 + (dims.size() == 1 ? "WITH DIMENSION " : "WITH DIMENSIONS ");
  // One field for each dimension, to match the MSGINT calls below: dimensions 10, 20, 30 give
  // "WITH DIMENSIONS" and three fields parted by commas, filled in that order.
  for (std::size_t k = 0; k < dims.size(); ++k) line += k == 0 ? "$$$$$$$$" : ", $$$$$$$$";
  runenv::MSGPUT(line + " FAILED.");
  for (std::int32_t d : dims) runenv::MSGINT(d);
  runenv::MSGPUT(k15 + "MEMORY ALLOCATION STATUS RETURNED FROM ROUTINE " + std::string(runenv::trimmed(ROUTINE)));
  runenv::MSGPUT(k15 + "ALLOCATION STATUS = $$$$$$$$");
  runenv::MSGINT(IERR);
  runenv::MSGUSE(0);
  // The sign changes only after the message is issued, so the listing shows the status as the
  // allocation gave it: 5 is printed as 5 and returned as -5, and -5 stays -5.
  IERR = IERR < 0 ? IERR : -IERR;
}

}  // namespace

std::string& topfil() {
  // One blank-filled field for the whole run, made at the first call. Callers get a reference to
  // it, so a name written through one call is seen by the later ones.
  static std::string name(1536, ' ');
  return name;
}

void KDSTAT(std::int32_t IERR, std::string_view CALLEE, std::string_view OWN, std::string_view TASK,
            std::int32_t& IERRO) {
  if (IERR == 0) {
    IERRO = 0;
    return;
  }
  // IERR came in by value, so a caller may pass one variable for both the status and IERRO; the
  // second message still shows the original status.
  IERRO = -1;
  // A task text longer than its field is cut to it rather than shown as stars.
  runenv::MSGPUT("Error occured during $$$$$$$$$$$$$$$$$$$$$$$$$:");
  runenv::MSGSTR(runenv::trimmed(TASK).substr(0, 25));
  runenv::MSGUSE(3);
  runenv::MSGPUT("Routine $$$$$$$$$$$$$$, call to $$$$$$$$$$$$$$, IERR = $$$$$$$");
  runenv::MSGSTR(OWN);
  runenv::MSGSTR(CALLEE);
  runenv::MSGINT(IERR);
  runenv::MSGUSE(3);
}

std::string word_value(float v) {
  // A width of 15 leaves blanks in front of most values: 1.5 is edited as "  1.5000000E+00" and
  // returned as "1.5000000E+00".
  std::string t = platform::edit::fmt_e(v, 15, 7, 1);
  return t.erase(0, t.find_first_not_of(' '));
}

void say_lines(std::span<const std::string_view> lines, std::initializer_list<std::int32_t> values, std::int32_t severity) {
  // All lines are put before the first value, so VALUES run through the fields across the lines:
  // the second value may belong to a field of a later line.
  for (std::string_view l : lines) runenv::MSGPUT(l);
  for (std::int32_t v : values) runenv::MSGINT(v);
  runenv::MSGUSE(severity);
}

bool stop_with_error(StepFrame& step, std::initializer_list<std::string_view> lines,
                     std::initializer_list<std::int32_t> values) {
  say_lines(std::span<const std::string_view>(lines.begin(), lines.size()), values, 2);
  // The blank callee replaces the name of the last call, which did not fail, so KDSTAT's lines do
  // not blame it. The status of -1 then makes the frame's report call KDSTAT.
  step.call(" ");
  step.status = -1;
  return false;
}

void KDERRI(std::string_view CALLEE, std::string_view CALLER, std::string_view TEXT1, std::string_view TEXT2,
            std::span<const std::string> LABELS, std::span<const std::int32_t> VALUES, std::int32_t COUNT,
            std::int32_t IERR, BoxForm FORM) {
  box(CALLEE, CALLER, TEXT1, TEXT2, LABELS, VALUES, COUNT, IERR, false, headed_error(IERR, FORM));
}

void KDERRR(std::string_view CALLEE, std::string_view CALLER, std::string_view TEXT1, std::string_view TEXT2,
            std::span<const std::string> LABELS, std::span<const float> VALUES, std::int32_t COUNT, std::int32_t IERR) {
  box(CALLEE, CALLER, TEXT1, TEXT2, LABELS, VALUES, COUNT, IERR, true, headed_error(IERR, BoxForm::kBySign));
}

void error_box(std::string_view CALLEE, std::string_view CALLER, std::string_view TEXT1, std::string_view TEXT2,
               std::span<const std::string> LINES, std::int32_t IERR, BoxForm FORM) {
  if (IERR == 0) return;
  const bool error = headed_error(IERR, FORM);
  box_head(TEXT1, TEXT2, error);
  if (!LINES.empty()) {
    // These lines go out under the indent as they stand, with no values filled in, and the list is
    // not cut here; the caller keeps it within the limit.
    for (const std::string& line : LINES) runenv::MSGPUT(k14 + line);
    runenv::MSGUSE(0);
  }
  box_tail(CALLEE, CALLER, IERR, false, error);
}

void KDERRF(std::string_view TAGS, std::string_view TEXT1, std::string_view TEXT2, std::span<const std::string> LABELS,
            std::span<const std::int32_t> VALUES, std::int32_t COUNT, std::int32_t IERR, BoxForm FORM) {
  // Filling to 12 characters keeps both substr calls below in range even for short TAGS. "KDOUT
  // OPEN73" splits into caller "KDOUT " and callee "OPEN73".
  const std::string tags = runenv::fit(TAGS, 12);
  issue_line(k15);
  // Unlike the other boxes this one does not return on status 0, which gets the WARNING heading in
  // either form.
  const bool error = headed_error(IERR, FORM);
  runenv::MSGPUT(std::string(error ? " *** ERROR *** " : " ** WARNING ** ") + text_of(TEXT1, 60));
  runenv::MSGPUT(k15 + text_of(TEXT2, 60));
  std::string& top = topfil();
  // The substitute text is stored in the shared field itself, so later readers of topfil() find it
  // too until a name is written there.
  if (runenv::trimmed(top).empty()) runenv::assign_field(top, " NO FILENAME AVAILABLE");
  // KDPRTL ends with MSGUSE, which also issues the heading lines put above. The name gets 73 - 15
  // = 58 columns on the first line and 38 on each further one.
  KDPRTL("TOP LEVEL FILENAME: " + std::string(runenv::trimmed(top)), 15, 20, 73);
  const std::int32_t n = value_lines(COUNT, LABELS.size(), VALUES.size());
  if (COUNT != 0 && n > 0) {
    for (std::int32_t i = 0; i < n; ++i) {
      runenv::MSGPUT(k15 + std::string(runenv::trimmed(LABELS[static_cast<std::size_t>(i)])) + "$$$$$$$$");
      runenv::MSGINT(VALUES[static_cast<std::size_t>(i)]);
    }
    runenv::MSGUSE(0);
  }
  runenv::MSGPUT(k15 + "ERROR/WARNING STATUS RETURNED FROM ROUTINE $$$$$$$,");
  // The callee sits in the second half of TAGS but is printed first, hence the reversed order of
  // the two halves.
  runenv::MSGSTR(tags.substr(6, 6));
  runenv::MSGPUT(k15 + "CALLED FROM $$$$$$$ . STATUS FLAG = $$$$$$$$");
  runenv::MSGSTR(tags.substr(0, 6));
  runenv::MSGINT(IERR);
  if (IERR >= 7300 || IERR <= -7300) {
    std::string text(60, ' ');
    ifrecords::EMSG73(IERR, text);
    runenv::MSGPUT(k15 + std::string(runenv::trimmed(text)));
  }
  runenv::MSGUSE(0);
  issue_line(k15);
  runenv::flush_listing();
}

void KDPRTL(std::string_view TEXT, std::int32_t LFT_MARG, std::int32_t NADD_MARG, std::int32_t NPR_LNG) {
  namespace ed = platform::edit;
  // The line is written straight to unit 6, not through the message module. The checks rely on
  // EXITRC ending the run, since the widths below are unsigned and a negative one would turn huge.
  auto stop = [](const std::string& line) {
    platform::recio::write_line(6, line);
    runenv::EXITRC(1);
  };
  if (LFT_MARG < 0 || LFT_MARG > 79)
    stop(" *** ERROR in KDPRTL, input param. LFT_MARG not in [0,79], LFT_MARG:" + ed::fmt_i(LFT_MARG, 7));
  if (NADD_MARG < 0 || NADD_MARG > 79)
    stop(" *** ERROR in KDPRTL, input param. NADD_MARG not in [0,79], NADD_MARG:" + ed::fmt_i(NADD_MARG, 7));
  // The lower limit leaves at least one column for text on the indented lines, so the loop below
  // moves on at each turn. Margins of 15 and 20 need NPR_LNG of 36 or more.
  const std::int32_t low = LFT_MARG + NADD_MARG + 1;
  if (NPR_LNG < low || NPR_LNG > 80)
    stop(" *** ERROR in KDPRTL, input param. NPR_LNG not in [" + ed::fmt_i(low, 3) + ",80], NPR_LNG:" +
         ed::fmt_i(NPR_LNG, 7));
  const std::string_view text = runenv::trimmed(TEXT);
  const std::size_t n = text.size(), w1 = static_cast<std::size_t>(NPR_LNG - LFT_MARG),
                    w2 = w1 - static_cast<std::size_t>(NADD_MARG);
  // The first line is put even for a blank TEXT, so the message has at least one line. Text is cut
  // by column, not at word ends: 100 characters with widths 58 and 38 give lines of 58, 38 and 4.
  runenv::MSGPUT(std::string(static_cast<std::size_t>(LFT_MARG), ' ') + std::string(text.substr(0, w1)));
  for (std::size_t at = w1; at < n; at += w2)
    runenv::MSGPUT(std::string(static_cast<std::size_t>(LFT_MARG + NADD_MARG), ' ') + std::string(text.substr(at, w2)));
  runenv::MSGUSE(0);
}

void KDALI1(std::string_view ROUTINE, std::string_view ARRAY, std::int32_t D1, std::int32_t& IERR) {
  // The length of the dimension list selects the singular or plural wording. IERR is passed on by
  // reference, so the caller gets the negative status back.
  allocation("INTEGER", ROUTINE, ARRAY, {D1}, IERR);
}
void KDALI2(std::string_view ROUTINE, std::string_view ARRAY, std::int32_t D1, std::int32_t D2, std::int32_t& IERR) {
  allocation("INTEGER", ROUTINE, ARRAY, {D1, D2}, IERR);
}
void KDALI3(std::string_view ROUTINE, std::string_view ARRAY, std::int32_t D1, std::int32_t D2, std::int32_t D3,
            std::int32_t& IERR) {
  allocation("INTEGER", ROUTINE, ARRAY, {D1, D2, D3}, IERR);
}
void KDALI4(std::string_view ROUTINE, std::string_view ARRAY, std::int32_t D1, std::int32_t D2, std::int32_t D3,
            std::int32_t D4, std::int32_t& IERR) {
  allocation("INTEGER", ROUTINE, ARRAY, {D1, D2, D3, D4}, IERR);
}
void KDALR1(std::string_view ROUTINE, std::string_view ARRAY, std::int32_t D1, std::int32_t& IERR) {
  // The REAL reports differ from the INTEGER ones in this word alone; layout and status handling
  // are shared, so a change to allocation reaches both kinds.
  allocation("REAL", ROUTINE, ARRAY, {D1}, IERR);
}
void KDALR2(std::string_view ROUTINE, std::string_view ARRAY, std::int32_t D1, std::int32_t D2, std::int32_t& IERR) {
  allocation("REAL", ROUTINE, ARRAY, {D1, D2}, IERR);
}

}  // namespace setup

// setup/status_report.hpp: how the application reports failures. Every application routine ends through
// KDSTAT with its own tag, the tag of the routine it called last and a task text, so that a failure leaves
// a walk back from the failing call to the driver in the listing. The error boxes say more about a failure
// (integer values, real values, an interface-file status with the top-level file name); KDPRTL prints a
// long text as margin-indented lines; the KDAL* routines report a failed allocation of a work array.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace setup {

/// TOPFIL: the sub-model FEM file's full name (1536 characters), filled by the DISPLAS driver and printed
/// by the interface-file box.
std::string& topfil();

/// IERRO := 0 when IERR is 0; otherwise -1 after two messages: the task text (a field of 25; a longer
/// text is cut to it), then the own tag, the callee tag and IERR.
void KDSTAT(std::int32_t IERR, std::string_view CALLEE, std::string_view OWN, std::string_view TASK,
            std::int32_t& IERRO);
/// The frame of a step routine: the call being made (CALLEE) and the status it gave, reported once by
/// KDSTAT under the routine's own tag and task text when the steps are done or one has failed:
///   StepFrame step("KDOUT", "output");
///   step.run([&] { step.call("OPEN73"); ...; if (step.status != 0) return; ... }, IERR);
struct StepFrame {
  StepFrame(std::string_view own_tag, std::string_view task_text, std::string_view first_call = " ")
      : own(own_tag), task(task_text), callee(first_call) {}
  std::string_view own, task;
  std::string_view callee;  // the routine called last
  std::int32_t status = 0;
  /// Names the call about to be made.
  void call(std::string_view name) { callee = name; }
  /// Runs STEPS (which return at the first failure), then IERR := KDSTAT's word for STATUS.
  template <class Steps>
  void run(Steps&& steps, std::int32_t& IERR) {
    steps();
    report(IERR);
  }
  /// IERR := KDSTAT's word for STATUS, after its lines when STATUS is not 0 (0 at once on success: the steps
  /// of the transfer report millions of times).
  void report(std::int32_t& IERR) const {
    if (status == 0) IERR = 0;
    else KDSTAT(status, callee, own, task, IERR);
  }
};

/// One message of the LINES, their "$" fields filled with VALUES in order, issued with SEVERITY.
void say_lines(std::span<const std::string_view> lines, std::initializer_list<std::int32_t> values, std::int32_t severity);
inline void say_lines(std::initializer_list<std::string_view> lines, std::initializer_list<std::int32_t> values,
                      std::int32_t severity) {
  say_lines(std::span<const std::string_view>(lines.begin(), lines.size()), values, severity);
}
/// A record's word V as a message shows it: 1P,E15.7 (every digit of a 4-byte real; NaN, Inf) without the
/// blanks in front.
std::string word_value(float v);
/// Stops STEP on a fault the program found itself, in a record of a file: the error message (severity 2)
/// of LINES naming the record, their "$" fields filled with VALUES in order, then status -1 with no callee.
/// Returns false (the walk stops).
bool stop_with_error(StepFrame& step, std::initializer_list<std::string_view> lines,
                     std::initializer_list<std::int32_t> values);

/// How a box is headed: by the sign of its status (the ERROR forms below 0, the WARNING forms above), or
/// (kEndsTask) in the ERROR forms whatever the sign, for a failure that ends the task, which a positive
/// status (a record the library did not find) would show as a warning.
enum class BoxForm { kBySign, kEndsTask };
/// Error box with at most 6 labelled integer values (nothing when IERR is 0; the WARNING forms for IERR
/// above 0; the "ERROR IN ROUTINE" form naming CALLER when CALLEE is blank).
void KDERRI(std::string_view CALLEE, std::string_view CALLER, std::string_view TEXT1, std::string_view TEXT2,
            std::span<const std::string> LABELS, std::span<const std::int32_t> VALUES, std::int32_t COUNT,
            std::int32_t IERR, BoxForm FORM = BoxForm::kBySign);
/// The same box with real values.
void KDERRR(std::string_view CALLEE, std::string_view CALLER, std::string_view TEXT1, std::string_view TEXT2,
            std::span<const std::string> LABELS, std::span<const float> VALUES, std::int32_t COUNT, std::int32_t IERR);
/// The box of KDERRI with value lines already written out: each of LINES (at most 24) a label and its value
/// as they are printed, for values the integer and real fields do not show; headed as FORM says.
void error_box(std::string_view CALLEE, std::string_view CALLER, std::string_view TEXT1, std::string_view TEXT2,
               std::span<const std::string> LINES, std::int32_t IERR, BoxForm FORM = BoxForm::kBySign);
/// Interface-file box for every IERR (0 too): TAGS holds the own tag (1-6) and the callee tag (7-12); the
/// top-level file name from TOPFIL; the record library's text for statuses of 7300 and beyond. Headed as an
/// error for IERR below 0, or (FORM kEndsTask) for any IERR but 0.
void KDERRF(std::string_view TAGS, std::string_view TEXT1, std::string_view TEXT2, std::span<const std::string> LABELS,
            std::span<const std::int32_t> VALUES, std::int32_t COUNT, std::int32_t IERR,
            BoxForm FORM = BoxForm::kBySign);
/// TEXT as one message of lines of NPR_LNG columns: the first after LFT_MARG blanks, the others after
/// LFT_MARG + NADD_MARG. Parameters out of range end the run (exit code 1) after one line on unit 6.
void KDPRTL(std::string_view TEXT, std::int32_t LFT_MARG, std::int32_t NADD_MARG, std::int32_t NPR_LNG);

/// Allocation-failure reports: a blank line, and with a nonzero IERR the four lines naming the array, its
/// dimensions, ROUTINE and IERR; IERR then becomes minus its absolute value.
void KDALI1(std::string_view ROUTINE, std::string_view ARRAY, std::int32_t D1, std::int32_t& IERR);
void KDALI2(std::string_view ROUTINE, std::string_view ARRAY, std::int32_t D1, std::int32_t D2, std::int32_t& IERR);
void KDALI3(std::string_view ROUTINE, std::string_view ARRAY, std::int32_t D1, std::int32_t D2, std::int32_t D3,
            std::int32_t& IERR);
void KDALI4(std::string_view ROUTINE, std::string_view ARRAY, std::int32_t D1, std::int32_t D2, std::int32_t D3,
            std::int32_t D4, std::int32_t& IERR);
void KDALR1(std::string_view ROUTINE, std::string_view ARRAY, std::int32_t D1, std::int32_t& IERR);
void KDALR2(std::string_view ROUTINE, std::string_view ARRAY, std::int32_t D1, std::int32_t D2, std::int32_t& IERR);

}  // namespace setup

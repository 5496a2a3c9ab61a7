// app/app_main.cpp: the registration routine KDREGS and the main routine AppMain.
#include "app/app_main.hpp"

#include <array>
#include <string>

#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/message.hpp"
#include "runenv/program.hpp"
#include "runenv/registry.hpp"
#include "runenv/store.hpp"
#include "runenv/time_used.hpp"
#include "setup/run_parameters.hpp"
#include "setup/start_up.hpp"

namespace app {

// Registers the program's entry routines and runs one task from start-up to closing box. KDREGS
// hands over the identification and main routines; AppMain then works in steps that pass their
// results on through the single MainData object, built on the first main_data() call and shared by
// reference. IERR links the steps: a nonzero value skips the later set-up and the task, but not
// the time report or the box.
MainData& main_data() {
  static MainData data;
  return data;
}

void KDREGS() {
  runenv::REGVRS(setup::KDVERS);
  std::int32_t status = 0;
  runenv::RegisterRoutine(AppMain, "AppMain", status);  // the status is not looked at
}

namespace {

void print(std::int32_t unit, const std::string& line) { platform::recio::write_line(unit, line); }

// "TOTAL TIME CONSUMED IN KELDAR:" with the CPU, clock and channel times, directly on the print unit.
void print_time_report(const MainData& m) {
  auto f102 = [](double v) { return platform::edit::fmt_f(v, 10, 2); };
  print(m.PRUNIT, "");
  print(m.PRUNIT, "       TOTAL TIME CONSUMED IN KELDAR:");
  print(m.PRUNIT, "       CPU TIME:" + f102(m.TCPU) + "  CLOCK TIME:" + f102(m.TCLOCK) + "  CHANNEL TIME:" +
                      f102(m.TCHAN));
  print(m.PRUNIT, "");
}

void print_closing_box() {
  runenv::MSGPUT(" ");
  runenv::MSGPUT("+-----------------------------------------------+");
  runenv::MSGPUT("| Finished KELDAR - Sub-Process                 |");
  runenv::MSGPUT("+-----------------------------------------------+");
  runenv::MSGPUT(" ");
  runenv::MSGUSE(0);
}

}  // namespace

void AppMain() {
  MainData& m = main_data();
  m.IERR = 0;
  runenv::IOUNIT(2, m.INUNIT, m.PRUNIT);
  // Mode 0 stores start values in the three time fields; they must stay untouched until the mode 1
  // call below turns them into time used.
  runenv::TIMUSE(m.TCLOCK, m.TCPU, m.TCHAN, 0);
  setup::KDVERS(m.PGM, m.TITLE, m.VERS, m.IMPL, m.NOTES, m.RDATE);
  runenv::PGMINI(m.PGM, m.TITLE, m.VERS, m.IMPL, m.NOTES, m.RDATE, "SHORT", m.LSTART);
  // Only the lowest bit counts as the logical value: 1 and -1 mean started, 0 and 2 do not.
  if ((m.LSTART & 1) == 0) {
    runenv::PGMEND("KELDAR");
    runenv::EXITRC(1);
  }

  setup::KDINIT(m.IDSUNIT, m.IDIR, m.IGLOB, m.ISUB, m.IFEM, m.IINP, m.IERR);
  // Needs the input unit IINP that KDINIT sets, so it runs only after KDINIT succeeded.
  if (m.IERR == 0) setup::KDGUIF(m.COORD_TOL, m.FILE_PREFIX, m.FILE_NAME, m.FILE_EXT, m.IINP, m.IERR, m.TASK, m.PRUNIT);
  if (m.IERR == 0) {
    // The comparison is exact, so TASK must be blank-padded to eight characters: "DISPLAS" without
    // its blank matches nothing. An unmatched task runs no driver and leaves IERR at 0.
    if (m.TASK == "DISPLAS ") {
      KELDAR(m.COORD_TOL, m.FILE_PREFIX, m.FILE_NAME, m.FILE_EXT, m.IDSUNIT, m.IDIR, m.IGLOB, m.ISUB, m.IFEM, m.IERR);
    } else if (m.TASK == "FORCES  ") {
      // Index 2 is the third file triple, the sub-model results file.
      KELDBF(m.FILE_PREFIX[2], m.FILE_NAME[2], m.FILE_EXT[2], m.FILE_PREFIX, m.FILE_NAME, m.FILE_EXT, m.IGLOB, m.ISUB,
             m.IFEM, m.IERR);
    }
  }

  runenv::TIMUSE(m.TCLOCK, m.TCPU, m.TCHAN, 1);
  print_time_report(m);
  print_closing_box();
}

}  // namespace app

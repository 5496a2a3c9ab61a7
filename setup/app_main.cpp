// setup/app_main.cpp: the registration routine KDREGS, the identification routine KDVERS and the main
// routine AppMain.
#include "setup/app_main.hpp"

#include <array>
#include <string>

#include "ds/ds.hpp"
#include "elemgeom/elemgeom.hpp"
#include "iftoolkit/toolkit.hpp"
#include "runenv/install.hpp"
#include "setup/app_tables.hpp"
#include "setup/run_parameters.hpp"
#include "setup/status_report.hpp"
#include "setup/steps.hpp"

#include "platform/edit.hpp"
#include "platform/os.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"
#include "runenv/message.hpp"
#include "runenv/program.hpp"
#include "runenv/registry.hpp"
#include "runenv/store.hpp"
#include "runenv/text.hpp"
#include "runenv/time_used.hpp"

namespace setup {

// Runs the program once from start-up to closing box, on one static data area that is built at the
// first call of main_data and shared by each later one. KDREGS hands KDVERS and AppMain to the run
// environment. AppMain then takes its fields in a fixed order: KDINIT sets the units and slots,
// KDGUIF uses them to fill in the tolerance, file names and task, and one of two task routines
// does the work. IERR carries the outcome from step to step, and a value other than 0 skips the
// steps after it. The clock fields hold start readings until the end of AppMain, where they become
// the time used.
MainData& main_data() {
  static MainData data;
  return data;
}

void KDREGS() {
  runenv::REGVRS(KDVERS);
  std::int32_t status = 0;
  runenv::RegisterRoutine(AppMain, "AppMain", status);  // the status is not looked at
}

void KDVERS(std::string& PGM, std::string& TITLE, std::string& VERS, std::string& IMPL, std::string& NOTES,
            std::string& DATE) {
  runenv::assign_field(PGM, "KELDAR");
  runenv::assign_field(TITLE, "Transfer Displacements from Global Model to Sub-Model");
  runenv::assign_field(VERS, "3.3-01");
  runenv::assign_field(IMPL, "");
  runenv::assign_field(NOTES, "");
  runenv::assign_field(DATE, release_date(platform::os::build_date()));
}

std::string release_date(std::string_view build_date) {
  // FIRST counts from 1, as in the header's description. The test keeps substr from throwing on a
  // short text: for "Jun", part(5, 2) gives two blanks, while for "Jun 30 2021" it gives "30".
  auto part = [&](std::size_t first, std::size_t length) {
    return runenv::fit(first <= build_date.size() ? build_date.substr(first - 1) : std::string_view(), length);
  };
  std::string month = part(1, 3);
  runenv::UPCASE(month);
  return part(5, 2) + "-" + month + "-" + part(8, 4);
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

void KDINIT(std::int32_t& IDSUNIT, std::int32_t& IDIR, std::int32_t& IGLOB, std::int32_t& ISUB, std::int32_t& IFEM,
            std::int32_t& IINP, std::int32_t& IERR) {
  // Holds the name of the step being tried. It is set before each call that returns a status, so
  // an early return leaves the failing routine's name for KDSTAT.
  std::string callee(6, ' ');
  std::int32_t inunit = 0, prunit = 0, status = 0;
  runenv::IOUNIT(2, inunit, prunit);
  // These four are set before any step can fail. IDSUNIT and IDIR are set inside the steps, so a
  // failure in VIFTOL leaves the caller's values in them.
  IFEM = 7;
  IINP = 22;
  IGLOB = 1;
  ISUB = 2;
  std::int32_t nstars = 5, mstaru = 2;
  runenv::MESSAG(prunit, nstars, mstaru);
  std::string install(80, ' '), cpu(80, ' '), os(80, ' ');
  std::int32_t host = 0, lcase = 0;
  runenv::SYSINF(install, cpu, os, host, lcase);
  // A lambda, so that a failing step can return at once and KDSTAT below still runs.
  auto steps = [&]() {
    runenv::assign_field(callee, "VIFTOL");
    status = host;  // the run environment is started already
    std::int64_t ncda = 10;
    const std::array<std::int64_t, 2> mcdfu{10, 21}, mmdfu{12, 13};
    iftoolkit::VIFTOL(prunit, -1, ncda, mcdfu, 2, mmdfu, status);
    if (status != 0) return;
    std::int32_t vers = 0, nbi = 0, nbr = 0, nbd = 0, nch = 0, npg = 0, lpg = 0;
    // DSINIT takes nbi, nbr and nbd from here, so this call must come first.
    runenv::DSMACH(vers, nbi, nbr, nbd, nch, npg, lpg);
    ds::DSINIT(1, nbi, nbr, nbd, 3, prunit, prunit, 8388608);
    const std::string name = runenv::fit("KELDAR.MOD", 80);
    IDSUNIT = 9;
    runenv::assign_field(callee, "DSDBFO");
    std::int32_t mxdir = 1;
    ds::DSDBFO(IDSUNIT, 53, name, mxdir, status);
    if (status != 0) {
      // Tells a database that was never created from a later failure, after which the unit stays
      // 9.
      IDSUNIT = 0;
      return;
    }
    IDIR = 1;
    std::string text = name;
    std::int32_t mxtab = 96, mxfld = 288, msdir = 268435456;
    runenv::assign_field(callee, "DSDIRO");
    ds::DSDIRO(IDSUNIT, IDIR, 55, 0, 51, text, mxtab, mxfld, msdir, status);
    if (status != 0) return;
    runenv::assign_field(callee, "DEDIDT");
    ds::DEDIDT(status);
    if (status != 0) return;
    runenv::assign_field(callee, "DEDYDT");
    ds::DEDYDT(status);
    if (status != 0) return;
    runenv::assign_field(callee, "DEDADM");
    ds::DEDADM(status);
    if (status != 0) return;
    runenv::assign_field(callee, "KDDTAB");
    // KDDTAB has reported its own failing routine by then; the KDSTAT call below names KDDTAB in
    // turn as the step that failed in KDINIT.
    KDDTAB(status);
    if (status != 0) return;
    runenv::assign_field(callee, "DSDIRU");
    ds::DSDIRU(IDSUNIT, IDIR, 0, " ", status);
    if (status != 0) return;
    runenv::assign_field(callee, "DEDCID");
    ds::DEDCID(status);
    elemgeom::CNST30();  // whatever DEDCID returned
  };
  steps();
  KDSTAT(status, callee, "KDINIT", "initialisation", IERR);
}

void AppMain() {
  MainData& m = main_data();
  m.IERR = 0;
  runenv::IOUNIT(2, m.INUNIT, m.PRUNIT);
  // Stores the start readings that mode 1 subtracts from at the end; nothing in between may change
  // these three fields.
  runenv::TIMUSE(m.TCLOCK, m.TCPU, m.TCHAN, 0);
  KDVERS(m.PGM, m.TITLE, m.VERS, m.IMPL, m.NOTES, m.RDATE);
  runenv::PGMINI(m.PGM, m.TITLE, m.VERS, m.IMPL, m.NOTES, m.RDATE, "SHORT", m.LSTART);
  // The lowest bit decides: 1 and -1 count as started, 0 and 2 do not.
  if ((m.LSTART & 1) == 0) {
    runenv::PGMEND("KELDAR");
    runenv::EXITRC(1);
  }

  KDINIT(m.IDSUNIT, m.IDIR, m.IGLOB, m.ISUB, m.IFEM, m.IINP, m.IERR);
  if (m.IERR == 0) KDGUIF(m.COORD_TOL, m.FILE_PREFIX, m.FILE_NAME, m.FILE_EXT, m.IINP, m.IERR, m.TASK, m.PRUNIT);
  if (m.IERR == 0) {
    // The comparison includes the trailing blanks, so TASK must keep its 8 characters. Any other
    // text runs neither task and leaves IERR at 0.
    if (m.TASK == "DISPLAS ") {
      KELDAR(m.COORD_TOL, m.FILE_PREFIX, m.FILE_NAME, m.FILE_EXT, m.IDSUNIT, m.IDIR, m.IGLOB, m.ISUB, m.IFEM, m.IERR);
    } else if (m.TASK == "FORCES  ") {
      // Index 2 is the third file-name triple, the sub-model results file; it is passed on its own
      // ahead of the three full sets.
      KELDBF(m.FILE_PREFIX[2], m.FILE_NAME[2], m.FILE_EXT[2], m.FILE_PREFIX, m.FILE_NAME, m.FILE_EXT, m.IGLOB, m.ISUB,
             m.IFEM, m.IERR);
    }
  }

  // Replaces the start readings by differences, so it must run once and before the report: a start
  // of 100.0 s and a reading of 130.5 s leave 30.5. It runs after a failed step too.
  runenv::TIMUSE(m.TCLOCK, m.TCPU, m.TCHAN, 1);
  print_time_report(m);
  print_closing_box();
}

}  // namespace setup

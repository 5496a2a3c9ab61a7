// setup/app_main.cpp: the registration routine KDREGS, the identification routine KDVERS and the main
// routine AppMain.
#include "setup/app_main.hpp"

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

void AppMain() {
  MainData& m = main_data();
  m.IERR = 0;
  runenv::IOUNIT(2, m.INUNIT, m.PRUNIT);
  runenv::TIMUSE(m.TCLOCK, m.TCPU, m.TCHAN, 0);
  KDVERS(m.PGM, m.TITLE, m.VERS, m.IMPL, m.NOTES, m.RDATE);
  runenv::PGMINI(m.PGM, m.TITLE, m.VERS, m.IMPL, m.NOTES, m.RDATE, "SHORT", m.LSTART);
  if ((m.LSTART & 1) == 0) {
    runenv::PGMEND("KELDAR");
    runenv::EXITRC(1);
  }

  // The task comes here, each step only while m.IERR is 0:
  //   KDINIT  (m.IDSUNIT, m.IDIR, m.IGLOB, m.ISUB, m.IFEM, m.IINP, m.IERR): message module, host facts,
  //           toolkit and data handling system, work database, element-library constants;
  //   KDGUIF  (m.COORD_TOL, m.FILE_PREFIX, m.FILE_NAME, m.FILE_EXT, m.IINP, m.IERR, m.TASK, m.PRUNIT);
  //   m.TASK "DISPLAS": KELDAR, "FORCES": KELDBF, any other word: no driver.
  // Until KDINIT is here, the message module is started here for the closing box, as KDINIT starts it.
  std::int32_t nstars = 5, mstaru = 2;
  runenv::MESSAG(m.PRUNIT, nstars, mstaru);

  runenv::TIMUSE(m.TCLOCK, m.TCPU, m.TCHAN, 1);
  print_time_report(m);
  print_closing_box();
}

}  // namespace setup

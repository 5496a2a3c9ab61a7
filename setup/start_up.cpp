// setup/start_up.cpp: the identification routine KDVERS, the start-up KDINIT (message module, toolkit,
// work database with the application's tables) and the DATE record writer DATINF.
#include "setup/start_up.hpp"

#include <array>
#include <string>
#include <vector>

#include "ds/ds.hpp"
#include "elemgeom/elemgeom.hpp"
#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/toolkit.hpp"
#include "platform/os.hpp"
#include "runenv/banner.hpp"
#include "runenv/fields.hpp"
#include "runenv/install.hpp"
#include "runenv/message.hpp"
#include "runenv/store.hpp"
#include "runenv/text.hpp"
#include "setup/app_tables.hpp"
#include "setup/status_report.hpp"
#include "setup/steps.hpp"

namespace setup {

using I4 = std::int32_t;

// The length each string has on entry is its field size, so a caller must size the strings first,
// as DATINF does.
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
  // first counts from 1. The size test is needed because substr throws when it starts beyond the
  // end; fit then pads a missing or short part to length, so the dashes keep their places.
  auto part = [&](std::size_t first, std::size_t length) {
    return runenv::fit(first <= build_date.size() ? build_date.substr(first - 1) : std::string_view(), length);
  };
  std::string month = part(1, 3);
  runenv::UPCASE(month);
  return part(5, 2) + "-" + month + "-" + part(8, 4);
}

void KDINIT(std::int32_t& IDSUNIT, std::int32_t& IDIR, std::int32_t& IGLOB, std::int32_t& ISUB, std::int32_t& IFEM,
            std::int32_t& IINP, std::int32_t& IERR) {
  StepFrame step("KDINIT", "initialisation");
  std::int32_t inunit = 0, prunit = 0;
  // prunit is set here and handed to the message module, the toolkit and the data handling system,
  // so this call has to come before them.
  runenv::IOUNIT(2, inunit, prunit);
  IFEM = 7;
  IINP = 22;
  IGLOB = 1;
  ISUB = 2;
  std::int32_t nstars = 5, mstaru = 2;
  runenv::MESSAG(prunit, nstars, mstaru);
  std::string install(80, ' '), cpu(80, ' '), os(80, ' ');
  std::int32_t host = 0, lcase = 0;
  runenv::SYSINF(install, cpu, os, host, lcase);
  // Each step.call names the routine about to run, and a non-zero status returns from the lambda,
  // so no later step works on a database that is only partly set up.
  step.run([&] {
    step.call("VIFTOL");
    step.status = host;  // the run environment is started already
    std::int64_t ncda = 10;
    const std::array<std::int64_t, 2> mcdfu{10, 21}, mmdfu{12, 13};
    iftoolkit::VIFTOL(prunit, -1, ncda, mcdfu, 2, mmdfu, step.status);
    if (step.status != 0) return;
    std::int32_t vers = 0, nbi = 0, nbr = 0, nbd = 0, nch = 0, npg = 0, lpg = 0;
    runenv::DSMACH(vers, nbi, nbr, nbd, nch, npg, lpg);
    ds::DSINIT(1, nbi, nbr, nbd, 3, prunit, prunit, 8388608);
    const std::string name = runenv::fit("KELDAR.MOD", 80);
    // Stays 9 if a later step fails; only a failed DSDBFO sets it back to 0. A failure in VIFTOL
    // returns earlier and leaves the caller's value untouched.
    IDSUNIT = 9;
    step.call("DSDBFO");
    std::int32_t mxdir = 1;
    ds::DSDBFO(IDSUNIT, 53, name, mxdir, step.status);
    if (step.status != 0) {
      IDSUNIT = 0;
      return;
    }
    IDIR = 1;
    std::string text = name;
    std::int32_t mxtab = 96, mxfld = 288, msdir = 268435456;
    step.call("DSDIRO");
    ds::DSDIRO(IDSUNIT, IDIR, 55, 0, 51, text, mxtab, mxfld, msdir, step.status);
    if (step.status != 0) return;
    step.call("DEDIDT");
    ds::DEDIDT(step.status);
    if (step.status != 0) return;
    step.call("DEDYDT");
    ds::DEDYDT(step.status);
    if (step.status != 0) return;
    step.call("DEDADM");
    ds::DEDADM(step.status);
    if (step.status != 0) return;
    // The application's tables are defined after the standard ones and before DSDIRU and DEDCID,
    // in the directory that DSDIRO opened.
    step.call("KDDTAB");
    KDDTAB(step.status);
    if (step.status != 0) return;
    step.call("DSDIRU");
    ds::DSDIRU(IDSUNIT, IDIR, 0, " ", step.status);
    if (step.status != 0) return;
    step.call("DEDCID");
    ds::DEDCID(step.status);
    // Reached only when all steps before DEDCID succeeded. DEDCID's own status stays in
    // step.status.
    elemgeom::CNST30();  // whatever DEDCID returned
  }, IERR);
}

void DATINF(I4& IERR) {
  std::string pgm(10, ' '), title(100, ' '), vers(10, ' '), upd(10, ' '), notes(100, ' '), date(11, ' ');
  KDVERS(pgm, title, vers, upd, notes, date);
  // The line count 4 appears again in the calls of RPTHDR and PTXT73 and in the reported NLIN
  // value, so all of them must change together.
  std::vector<std::string> lines(4, std::string(72, ' '));
  runenv::RPTHDR(pgm, vers, date, 4, lines);
  const std::array<I4, 3> ref{1, 0, 0};
  ifrecords::PTXT73("DATE", ref, 0, "", 0, lines, 4, IERR);
  // Must come before the test for 0, so that a dropped record counts as success and raises no
  // report.
  if (IERR == ifrecords::kOutsideTable) IERR = 0;  // the record is dropped
  if (IERR == 0) return;
  const std::vector<std::string> label{"NLIN:"};
  const std::vector<I4> value{4};
  KDERRF("DATINFPTXT73", "NOT ABLE TO WRITE 'DATE' RECORD ON ", "MODIF. INP. INTERFACE FILE ('IIF').", label, value, 1,
         IERR, BoxForm::kEndsTask);
}

}  // namespace setup

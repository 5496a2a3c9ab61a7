// app/drivers.cpp: the task drivers KELDAR (DISPLAS) and KELDBF (FORCES), each step announced by a framed
// box in the listing, and the clean-up KDCLUP.
#include <initializer_list>
#include <string>

#include "app/app_main.hpp"
#include "ds/ds.hpp"
#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/hierarchy.hpp"
#include "runenv/fields.hpp"
#include "runenv/files.hpp"
#include "runenv/message.hpp"
#include "runenv/store.hpp"
#include "setup/run_parameters.hpp"
#include "setup/status_report.hpp"
#include "setup/steps.hpp"
#include "transfer/transfer.hpp"

namespace app {

using I4 = std::int32_t;

namespace {

/// A step box: a blank line, the dash line, the text lines, the dash line and a blank line.
void step_box(std::initializer_list<const char*> lines) {
  const std::string dash = "+-----------------------------------------------+";
  runenv::MSGPUT(" ");
  runenv::MSGPUT(dash);
  for (const char* l : lines) runenv::MSGPUT("| " + runenv::fit(l, 46) + "|");
  runenv::MSGPUT(dash);
  runenv::MSGPUT(" ");
  runenv::MSGUSE(0);
  runenv::flush_listing();
}

void blank_message() {
  runenv::MSGPUT(" ");
  runenv::MSGUSE(0);
}

/// Lists the superelements of the current input file and prints their table. The status of the listing
/// is the listing's own: it never becomes the driver's.
void superelement_table(I4 print_unit) {
  setup::SuperelementList& list = setup::kdsupl();
  I4 n = 0, status = 0;
  iftoolkit::GESLST(1, list, n, status);
  iftoolkit::VIFLST(print_unit, list, n);
}

/// Whether results file (MD-file) N holds a slot of the record library.
bool results_file_open(I4 n) {
  for (const ifrecords::FileSlot& s : ifrecords::rfil73().slot)
    if (s.unit == n && s.type.substr(0, 6) == "TREMAL") return true;
  return false;
}

}  // namespace

void KELDAR(float COORD_TOL, FileNames& FILE_PREFIX, FileNames& FILE_NAME, FileNames& FILE_EXT, I4 IDSUNIT,
            I4 /*IDIR*/, I4 IGLOB, I4 ISUB, I4 IFEM, I4& IERR) {
  const setup::KDPARM& p = setup::kdparm();
  const transfer::Settings settings = transfer::settings(p, COORD_TOL);  // the search's and transfer's
  setup::StepFrame step("KELDAR", "submodelling");
  I4 inunit = 0, prunit = 0, ncoupl = 0, nmatch = 0, nnomatch = 0, nres = 0, ncomb = 0;
  runenv::IOUNIT(2, inunit, prunit);
  step.run([&]() -> bool {
    step_box({"Sub-Modelling Limitat. & Analysis Control Data"});
    setup::KDPRUI(COORD_TOL, FILE_PREFIX, FILE_NAME, FILE_EXT);
    step_box({"Reading Submodel Data"});
    step.call("KDINP");
    setup::KDINP(ISUB, IFEM, FILE_PREFIX, FILE_NAME, FILE_EXT, ncoupl, step.status);
    if (step.status != 0) return false;
    step_box({"Print of Local Model Superelement Table"});
    superelement_table(prunit);
    blank_message();
    runenv::MSGPUT("Number of coupling-nodes .................: $$$$$$");
    runenv::MSGINT(ncoupl);
    runenv::MSGUSE(0);
    if (ncoupl == 0) {
      runenv::MSGPUT("Terminating process");
      runenv::MSGUSE(0);
      KDCLUP(IDSUNIT);
      return true;
    }
    step_box({"Reading Global Model Data"});
    step.call("KDCSET");
    setup::KDCSET(IGLOB, FILE_PREFIX[1], FILE_NAME[1], FILE_EXT[1], step.status);
    if (step.status != 0) return false;
    step_box({"Print of Global Model Superelement Table"});
    superelement_table(prunit);
    blank_message();
    step_box({"Print of Modif. Global Model Superelem. Table"});
    I4 listing = 0;
    setup::KDLST(prunit, listing);  // a listing failure is no failure of the run
    blank_message();
    if (!p.SKIP_BNDBOX) {
      step_box({"Find Selection of Elements in Global Model"});
      step.call("KDBNBX");
      transfer::KDBNBX(COORD_TOL, step.status);
      if (step.status != 0) return false;
      if (p.BINSRCH_ON) {
        step_box({"Initiate Binary Search of Global Elements"});
        step.call("KDINI_BINSRCH");
        transfer::KDINI_BINSRCH(settings, step.status);
        if (step.status != 0) return false;
      }
    }
    if (runenv::same_field(p.MATCH_MODE, "NODE")) step_box({"Matching Nodes to Nodes"});
    else if (runenv::same_field(p.MATCH_MODE, "ELEMENT")) step_box({"Matching Nodes to Elements"});
    else step_box({});
    step.call("KDMTCH");
    transfer::KDMTCH(settings, nmatch, nnomatch, step.status);
    if (step.status != 0) return false;
    runenv::MSGPUT(" ");
    runenv::MSGPUT(" ");
    runenv::MSGPUT("Number of matching coupling-nodes ........: $$$$$$");
    runenv::MSGINT(nmatch);
    runenv::MSGPUT(" ");
    runenv::MSGPUT("Number of non-matching coupling-nodes ....: $$$$$$");
    runenv::MSGINT(nnomatch);
    runenv::MSGPUT(" ");
    runenv::MSGUSE(0);
    step_box({"Fetching Results"});
    runenv::FILNAM(FILE_PREFIX[0], FILE_NAME[0], FILE_EXT[0], setup::topfil());
    step.call("KDFTCH");
    transfer::KDFTCH(settings, IGLOB, ISUB, ncoupl, nres, ncomb, step.status);
    if (step.status != 0) return false;
    step_box({"Writing Submodel Data"});
    step.call("KDOUT");
    transfer::KDOUT(ISUB, IFEM, FILE_PREFIX[0], FILE_NAME[0], FILE_EXT[0], step.status);
    if (step.status != 0) return false;
    step_box({"Writing Reports"});
    step.call("KDREP");
    transfer::KDREP(settings, prunit, step.status);
    if (step.status != 0) return false;
    KDCLUP(IDSUNIT);
    return true;
  }, IERR);
}

void KELDBF(const std::string& PREFIX3, const std::string& NAME3, const std::string& EXT3, FileNames& FILE_PREFIX,
            FileNames& FILE_NAME, FileNames& FILE_EXT, I4 IGLOB, I4 ISUB, I4 IFEM, I4& IERR) {
  setup::StepFrame step("KELDBF", "BF-submodelling");
  I4 ncoupl = 0;
  auto close_results = [&] {
    step.call("CLOS73");
    ifrecords::CLOS73(0, step.status);
  };
  step.run([&]() -> bool {
    step_box({"Creating Scratch-version of Existing VIN-file"});
    step.call("KDCSIN");
    setup::KDCSIN(PREFIX3, NAME3, EXT3, IGLOB, ISUB, step.status);
    if (step.status != 0) return false;
    step_box({"Removing Boundary Conditions", "           and", "Creating Reaction Forces"});
    step.call("KDBCBF");
    setup::KDBCBF(ncoupl, step.status);
    if (step.status != 0) return false;
    if (ncoupl == 0) {
      runenv::MSGPUT(" ");
      runenv::MSGPUT("No coupling-nodes found");
      runenv::MSGPUT("Terminating process");
      runenv::MSGPUT(" ");
      runenv::MSGUSE(0);
      close_results();
      return step.status == 0;
    }
    // After a failure of these two steps the scratch copy is closed (and so removed) all the same.
    auto close_after_failure = [&] {
      I4 s = 0;
      ifrecords::CLOS73(0, s);
      return false;
    };
    step_box({"Imposing New Boundary Conditions"});
    step.call("KDNEBC");
    setup::KDNEBC(step.status);
    if (step.status != 0) return close_after_failure();
    step_box({"Updating Submodel Data on New FEM-file"});
    step.call("KDNFEM");
    setup::KDNFEM(FILE_PREFIX[0], FILE_NAME[0], FILE_EXT[0], IFEM, ISUB, step.status);
    if (step.status != 0) return close_after_failure();
    close_results();
    return step.status == 0;
  }, IERR);
}

void KDCLUP(I4 IDSUNIT) {
  setup::StepFrame step("KDCLUP", "cleanup");
  I4 s = 0;
  if (IDSUNIT > 0) {
    step.call("DSDBFS");
    ds::DSDBFS(IDSUNIT, 5, step.status);
  }
  // The results files are closed even when the work database could not be: each is made current first.
  // The box reports the first close that failed, whatever the other one gave.
  I4 close_status = 0;
  for (I4 file : {2, 1}) {
    if (!results_file_open(file)) continue;
    I4 in = file, out = file;
    ifrecords::SRES73(in, "TREMAL", out, "TREMAL", 0, s);
    ifrecords::CLOS73(0, s);
    if (s != 0 && close_status == 0) close_status = s;
  }
  if (close_status != 0) {
    if (step.status == 0) {
      step.status = close_status;
      step.call("CLOS73");
    }
    setup::KDERRF("KDCLUPCLOS73", "NOT POSSIBLE TO CLOSE GLOBAL RESULT 'VIN' FILE", "AND SUB-MODEL SCRATCH 'VIN' FILE", {},
                  {}, 0, close_status);
  }
  step.report(step.status);  // the failure is reported here and never reaches the driver
}

}  // namespace app

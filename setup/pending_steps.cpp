// setup/pending_steps.cpp: the step routines that this version does not carry yet. Each one says so and
// fails, so that a driver never reports a step it did not run as done.
#include <string>

#include "runenv/message.hpp"
#include "setup/status_report.hpp"
#include "setup/steps.hpp"

namespace setup {

namespace {

void not_built(const char* routine, std::int32_t& IERR) {
  runenv::MSGPUT(std::string("Step ") + routine + " is not part of this version of KELDAR.");
  runenv::MSGUSE(3);
  IERR = -1;
}

}  // namespace

void KDCSIN(const std::string&, const std::string&, const std::string&, std::int32_t, std::int32_t, std::int32_t& IERR) {
  not_built("KDCSIN", IERR);
}
void KDBCBF(std::int32_t& NCOUPL, std::int32_t& IERR) {
  NCOUPL = 0;
  not_built("KDBCBF", IERR);
}
void KDNEBC(std::int32_t& IERR) { not_built("KDNEBC", IERR); }
void KDNFEM(const std::string&, std::string&, const std::string&, std::int32_t, std::int32_t, std::int32_t& IERR) {
  not_built("KDNFEM", IERR);
}

}  // namespace setup

// KDREGS: the registrations the entry makes.
#include <gtest/gtest.h>

#include <string>

#include "app/app_main.hpp"
#include "runenv/registry.hpp"

namespace {

// Once KDREGS has run, GETVRS gives the version blank-padded to its 20-character buffer (6
// characters and 14 blanks), GetIdentText gives it unpadded, and AppMain is found in either case.
TEST(Identification, RegistrationsOfKdregs) {
  app::KDREGS();
  std::string version(20, ' ');
  runenv::GETVRS("VERSION_0", "V", version);
  EXPECT_EQ(version, "3.3-01" + std::string(14, ' '));
  EXPECT_EQ(runenv::GetIdentText("Version_0", "Version"), runenv::Text("3.3-01"));
  EXPECT_EQ(runenv::FindRoutine("AppMain"), runenv::as_routine(app::AppMain));
  EXPECT_EQ(runenv::FindRoutine("APPMAIN"), runenv::as_routine(app::AppMain));
}

}  // namespace

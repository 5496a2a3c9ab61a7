// The example runner behind `make run`: it tells how keldar ended and where the listing went, also when
// the run ends with a fatal stop.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "common/test_support.hpp"

using keldar_test::run_command;
using keldar_test::TempDir;
using keldar_test::write_file;

TEST(ExampleRun, TellsWhereTheListingWentAlsoAfterAFatalStop) {
  std::string root = KELDAR_TEST_DATA;
  // Only the length of the suffix is used, so KELDAR_TEST_DATA must end in exactly these 11
  // characters, with no slash after them.
  root.resize(root.size() - std::string("/tests/data").size());
  TempDir dir;
  ::mkdir("build", 0755);
  // The script writes KELDAR.MLG to its working directory, so the listing path expected below also
  // checks where the runner starts it.
  write_file("build/keldar", "#!/bin/sh\necho ' listing line' > KELDAR.MLG\nexit 1\n");
  ::chmod("build/keldar", 0755);
  const auto r = run_command("bash " + root + "/examples/run.sh build");
  EXPECT_EQ(r.exit_code, 1) << r.err;
  // The whole output is compared, so a forces run after exit code 1 would fail here.
  EXPECT_EQ(r.out, "keldar ended with exit code 1\nlisting: build/example-run/KELDAR.MLG\n listing line\n");
}

TEST(ExampleRun, RunsTheForcesExampleAfterASuccessfulFirstRun) {
  std::string root = KELDAR_TEST_DATA;
  root.resize(root.size() - std::string("/tests/data").size());
  TempDir dir;
  ::mkdir("build", 0755);
  // Echoing the input's KDTASKSW line into the listing shows which input each run received: 1 1
  // first, then 1 2.
  write_file("build/keldar", "#!/bin/sh\necho \" task $(grep KDTASKSW KELDAR.INP)\" > KELDAR.MLG\nexit 0\n");
  ::chmod("build/keldar", 0755);
  const auto r = run_command("bash " + root + "/examples/run.sh build");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "keldar ended with exit code 0\nlisting: build/example-run/KELDAR.MLG\n task KDTASKSW 1 1\n"
                   "keldar ended with exit code 0\nlisting: build/example-forces/KELDAR.MLG\n task KDTASKSW 1 2\n");
}

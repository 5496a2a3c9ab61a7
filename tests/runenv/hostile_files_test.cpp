// The run environment against odd files: a device, a named pipe or a dangling link where a file is
// opened new, a folder that may not be written, an argument file or ini file that never ends, and data
// that never reached the listing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "common/test_support.hpp"
#include "platform/recio.hpp"
#include "platform/window.hpp"
#include "runenv/cmdline.hpp"
#include "runenv/files.hpp"

namespace {

using keldar_test::read_file;
using keldar_test::TempDir;
using keldar_test::write_file;
namespace io = platform::recio;

TEST(HostileFiles, NewOpenBacksUpRegularFilesAndLinksOnly) {
  TempDir dir;
  ASSERT_EQ(::mkfifo("pipe.txt", 0600), 0);
  std::int32_t ios = -9;
  runenv::OPENSF(31, "", "pipe", ".txt", "NEW", "FORMATTED", ios);
  EXPECT_EQ(ios, 0);  // opened as it is
  struct stat st;
  ASSERT_EQ(::lstat("pipe.txt", &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_FALSE(std::filesystem::exists("pipe.txt.bak"));
  io::close(31);

  // a dangling link named like the file: the link goes to .bak, a new file is made
  ASSERT_EQ(::symlink("missing/target", "LIST.MLG"), 0);
  runenv::OPENSF(32, "", "LIST", ".MLG", "PRINT", "FORMATTED", ios);
  EXPECT_EQ(ios, 0);
  ASSERT_EQ(::lstat("LIST.MLG.bak", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::lstat("LIST.MLG", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  io::close(32);
}

TEST(HostileFiles, AFolderThatMayNotBeWrittenGivesAccessNotAllowed) {
  TempDir dir;
  // Root may write anywhere in an ordinary folder; /sys refuses even root.
  std::string folder = dir.path() + "/locked";
  if (::geteuid() == 0) {
    folder = "/sys";
    if (::access("/sys", F_OK) != 0) GTEST_SKIP() << "no folder that refuses root";
  } else {
    ASSERT_EQ(::mkdir("locked", 0500), 0);
  }
  std::int32_t ios = -9;
  runenv::OPENSF(33, folder + "/", "KELDAR", ".MLG", "NEW", "FORMATTED", ios);
  EXPECT_EQ(ios, io::IOS_ACCESS_DENIED);
}

TEST(HostileFiles, EndlessArgumentAndIniFilesAreNotRead) {
  TempDir dir;
  ASSERT_EQ(::mkfifo("args.pipe", 0600), 0);
  for (const char* file : {"/dev/zero", "args.pipe"}) {
    SCOPED_TRACE(file);
    runenv::arg_store() = runenv::ArgStore{};
    const std::string text = std::string("/NOHEADER /NAME=KELDAR /ARGFILE=") + file;
    const runenv::TextIn texts[] = {"KELDAR", text};
    testing::internal::CaptureStdout();
    runenv::ParseArguments("KELDAR", 2, texts);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(runenv::ReadArgFile("KELDAR"), -1);  // not a file to read: as if missing
  }
  // an ini file that is the endless zero device (through a link) gives the default
  ::mkdir("win", 0755);
  ::setenv("WINDIR", (dir.path() + "/win").c_str(), 1);
  ASSERT_EQ(::symlink("/dev/zero", "win/korvatel.ini"), 0);
  EXPECT_EQ(platform::window::profile_string("General", "KORVATEL_HOME", "dflt", "korvatel.ini"), "dflt");
  // a regular ini file with a line beyond the limit: read no further than the limit
  ::unlink("win/korvatel.ini");
  write_file("win/korvatel.ini", "[General]\n" + std::string(io::MAX_TEXT_RECORD + 10, 'x') +
                                     "\nKORVATEL_HOME=/far\n");
  EXPECT_EQ(platform::window::profile_string("General", "KORVATEL_HOME", "dflt", "korvatel.ini"), "dflt");
  ::unsetenv("WINDIR");
}

TEST(HostileFiles, DataThatNeverReachedAFileEndsTheRunWithCodeOne) {
  TempDir dir;
  EXPECT_EXIT(
      {
        io::OpenSpec spec;
        spec.file = "/dev/full";
        spec.status = io::Status::Old;
        io::open(40, spec);
        io::write_line(40, "a line that cannot be stored");
        io::exit_program(0);
      },
      testing::ExitedWithCode(1), "^Unit 40 \\(/dev/full\\) could not be written completely, I/O status 608\n$");
  EXPECT_EXIT(io::exit_program(0), testing::ExitedWithCode(0), "^$");
}

}  // namespace

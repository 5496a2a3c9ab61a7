// Window stand-ins: no window, the message box as one line on standard error, profile strings from ini files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "common/test_support.hpp"
#include "platform/window.hpp"

namespace win = platform::window;
using keldar_test::TempDir;
using keldar_test::write_file;

// Both handles are pinned at 0, so code that passes them on has to work with a zero handle.
TEST(Window, NoWindowIsCreated) {
  EXPECT_EQ(win::create_frame_window("VafMainClass", "KELDAR: Batch mode"), 0);
  EXPECT_EQ(win::instance_handle(), 0);
}

TEST(Window, MessageBoxIsOneLineOnStandardError) {
  struct Case { const char* id; std::string caption, text, want; };
  // Trailing blanks and NULs go, and an empty caption takes its ": " with it. Each CR and each LF
  // turns into one blank, so "first\r\nsecond\r\n" keeps two blanks in the middle and loses the
  // two at the end. The NUL case gives its length, 6, because a plain literal would stop at the
  // first NUL.
  const Case cases[] = {
      {"error", "Error", "Error opening KELDAR.MLG      ", "Error: Error opening KELDAR.MLG\n"},
      {"no-caption", "", "Vafmain: Could not register main window", "Vafmain: Could not register main window\n"},
      {"line-ends", "Warning", "first\r\nsecond\r\n", "Warning: first  second\n"},
      {"nul-padded", "Information", std::string("done\0\0", 6), "Information: done\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Capture starts anew for each case, since fetching the text below also ends it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(win::message_box(c.caption, c.text), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.want);
  }
}

TEST(WindowIni, ProfileStringsFromTheWindowsFolder) {
  TempDir dir;
  ::mkdir("win", 0755);
  ::setenv("WINDIR", (dir.path() + "/win").c_str(), 1);
  const std::string long_value(300, 'L');
  // The same key stands in three places: under another section, then twice under the wanted one.
  // Only the middle line may answer, which shows that the section is respected and the first
  // occurrence wins. The line without an equals sign must not stop the search, as keys after it
  // are still found.
  write_file("win/korvatel.ini",
             "; installation\r\n"
             "[Other]\r\n"
             "KORVATEL_HOME=wrong section\r\n"
             "[ general ]\r\n"
             "  korvatel_home =   /opt/korvatel  \r\n"
             "EMPTY=\r\n"
             "LONG=" + long_value + "\r\n"
             "no equals sign here\r\n"
             "KORVATEL_HOME=second occurrence\r\n"
             "QUOTED = \"/opt/with blanks/\" \r\n"
             "SINGLE='/opt/single'\r\n"
             "HALF=\"/opt/half\r\n"
             "INSIDE=a \"b\"\r\n");
  write_file("win/VELDO.INI", "[Veldo]\nVELDO_HOME=/opt/veldo\n");
  struct Case { const char* id; const char* section; const char* key; std::string file; std::string want; };
  // File names are matched in both directions: an upper-case request finds the lower-case file on
  // disk, and the reverse.
  const Case cases[] = {
      {"case-of-file-section-key", "GENERAL", "KORVATEL_HOME", "KORVATEL.INI", "/opt/korvatel"},
      {"exact-name", "Veldo", "VELDO_HOME", "VELDO.INI", "/opt/veldo"},
      {"other-case-of-name", "veldo", "veldo_home", "veldo.ini", "/opt/veldo"},
      {"empty-value", "General", "EMPTY", "korvatel.ini", ""},
      {"cut-to-254", "General", "LONG", "korvatel.ini", long_value.substr(0, 254)},
      {"missing-key", "General", "KORVATEL_PSW", "korvatel.ini", "notfound"},
      {"missing-section", "Nothing", "KORVATEL_HOME", "korvatel.ini", "notfound"},
      {"missing-file", "General", "KORVATEL_HOME", "absent.ini", "notfound"},
      {"path-given", "Veldo", "VELDO_HOME", dir.path() + "/win/VELDO.INI", "/opt/veldo"},
      {"blank-padded-name", "Veldo", "VELDO_HOME", "VELDO.INI     ", "/opt/veldo"},
      {"double-quotes-dropped", "General", "QUOTED", "korvatel.ini", "/opt/with blanks/"},
      {"single-quotes-dropped", "General", "SINGLE", "korvatel.ini", "/opt/single"},
      {"unpaired-quote-kept", "General", "HALF", "korvatel.ini", "\"/opt/half"},
      {"quotes-inside-kept", "General", "INSIDE", "korvatel.ini", "a \"b\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The default "notfound" tells a missing key from one that is present but empty, which gives
    // "".
    EXPECT_EQ(win::profile_string(c.section, c.key, "notfound", c.file), c.want);
  }
}

TEST(WindowIni, HomeFolderWithoutWindir) {
  TempDir dir;
  ::unsetenv("WINDIR");
  ::setenv("HOME", dir.path().c_str(), 1);
  // The name on disk has neither of the spellings asked for below, so both lookups depend on
  // matching without regard to case.
  write_file("Veldo.ini", "[VELDO]\nVELDO_PSW = /etc/vldcnfg\n");
  EXPECT_EQ(win::profile_string("VELDO", "VELDO_PSW", "notfound", "VELDO.INI"), "/etc/vldcnfg");
  ::setenv("WINDIR", "", 1);  // set but empty counts as unset
  EXPECT_EQ(win::profile_string("VELDO", "VELDO_PSW", "notfound", "veldo.ini"), "/etc/vldcnfg");
}

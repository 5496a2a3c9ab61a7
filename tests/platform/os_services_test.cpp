// Operating-system facts and services, checked against what the system's own tools and files say.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>

#include "common/test_support.hpp"
#include "platform/os.hpp"

namespace os = platform::os;
using keldar_test::read_file;
using keldar_test::run_command;
using keldar_test::TempDir;
using keldar_test::write_file;

namespace {

// With no newline in the text, find returns npos and substr then gives the whole string, so empty
// input stays empty. Command output and /proc or /sys files end in a newline that must go before
// values are compared.
std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

}  // namespace

TEST(OsFacts, HostUserProcessorAndSystem) {
  TempDir dir;
  std::string host = first_line(read_file("/proc/sys/kernel/hostname"));
  // The expected name is cut to 50 characters, so a 64-character Linux host name is compared by
  // its first 50.
  if (host.size() > 50) host.resize(50);
  EXPECT_EQ(os::host_name(), host);
  EXPECT_EQ(os::user_name(), first_line(run_command("id -un").out));
  EXPECT_EQ(os::account_name(), "");
#if defined(__x86_64__)
  EXPECT_EQ(os::processor_type(), 8664);
#endif
  unsigned major = 0, minor = 0, patch = 0;
  // A release such as "5.15.0-91-generic" scans as 5, 15 and 0, with the suffix ignored, and the
  // expected text becomes "Linux 5.15 [0]". The assertion stops the test when fewer than three
  // numbers are found.
  ASSERT_EQ(std::sscanf(run_command("uname -r").out.c_str(), "%u.%u.%u", &major, &minor, &patch), 3);
  EXPECT_EQ(os::os_text(),
            "Linux " + std::to_string(major) + "." + std::to_string(minor) + " [" + std::to_string(patch) + "]");
  EXPECT_EQ(os::process_id(), static_cast<std::int32_t>(::getpid()));
  // The compiler's own date form: a day below 10 is a blank and the digit ("Jun  3 2021").
  EXPECT_TRUE(std::regex_match(std::string(os::build_date()),
                               std::regex("(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) ( [1-9]|[12][0-9]|3[01]) "
                                          "[0-9]{4}")))
      << os::build_date();
}

TEST(OsFacts, AdapterAddressesAreThoseOfTheNonLoopbackAdapters) {
  // The system's own list: every adapter with a 6-byte hardware address whose flags lack loopback (0x8).
  std::vector<std::string> want;
  for (auto& e : std::filesystem::directory_iterator("/sys/class/net")) {
    const std::string addr = first_line(read_file(e.path() / "address"));
    // The flags file holds hexadecimal text. In base 16 strtoul accepts the 0x prefix and stops at
    // the newline, so "0x1003" passes the loopback test below and "0x9" does not.
    const unsigned long flags = std::strtoul(read_file(e.path() / "flags").c_str(), nullptr, 16);
    // Six pairs of hex digits and five colons make 17 characters, so adapters with longer, shorter
    // or empty addresses are left out.
    if (addr.size() == 17 && !(flags & 0x8)) want.push_back(addr);
  }
  std::vector<std::string> got;
  for (const auto& mac : os::adapter_addresses()) {
    // 17 characters and the closing NUL. Lower-case digits match the form the system's address
    // files use.
    char buf[18];
    std::snprintf(buf, sizeof buf, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    got.push_back(buf);
  }
  // Directory iteration has no defined order, so both lists are sorted first. Duplicates are kept:
  // two adapters sharing one address must be reported twice.
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);
}

TEST(OsServices, EnvironmentLookup) {
  // The two names sit on either side of the length limit. Both are set in the environment, yet the
  // lookup finds the one of 79 characters and answers the one of 80 with an empty string.
  const std::string name79(79, 'V'), name80(80, 'V');
  ::setenv(name79.c_str(), "seventy-nine", 1);
  ::setenv(name80.c_str(), "eighty", 1);
  ::setenv("KELDAR_TEST_VALUE", "  padded value ", 1);
  ::setenv("KELDAR_TEST_EMPTY", "", 1);
  ::unsetenv("KELDAR_TEST_UNSET");
  struct Case { const char* id; std::string name; std::string want; };
  // Unset, empty and unacceptable names give the same empty answer. The last name has 17
  // characters, a NUL and an X, 19 in all; the explicit length keeps the part after the NUL, which
  // would otherwise be lost and turn the name into one that is set.
  const Case cases[] = {
      {"set", "KELDAR_TEST_VALUE", "  padded value "},
      {"unset", "KELDAR_TEST_UNSET", ""},
      {"empty", "KELDAR_TEST_EMPTY", ""},
      {"79-characters", name79, "seventy-nine"},
      {"80-characters", name80, ""},
      {"no-name", "", ""},
      {"nul-inside", std::string("KELDAR_TEST_VALUE\0X", 19), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(os::env_value(c.name), c.want);
  }
}

TEST(OsServices, DateClockAndCpuTime) {
  const std::time_t before = std::time(nullptr);
  const os::DateTime t = os::now();
  const std::time_t after = std::time(nullptr);
  // The clock may pass to the next second between the calls, so the reading may agree with the
  // time taken before it or the one taken after it. tm_year counts from 1900 and tm_mon from 0,
  // hence the two additions.
  auto matches = [&](std::time_t s) {
    std::tm l;
    ::localtime_r(&s, &l);
    return t.year == l.tm_year + 1900 && t.month == l.tm_mon + 1 && t.day == l.tm_mday && t.hour == l.tm_hour &&
           t.minute == l.tm_min && t.second == l.tm_sec;
  };
  EXPECT_TRUE(matches(before) || matches(after));
  EXPECT_GE(t.millisecond, 0);
  EXPECT_LE(t.millisecond, 999);
  EXPECT_EQ(os::clock_rate(), 1000000);
  const std::int64_t c1 = os::clock_count();
  const double cpu1 = os::cpu_seconds();
  // Volatile keeps the compiler from removing the loop, so some processor time is spent between
  // the readings. The checks accept equal values, since a coarse clock may not have moved.
  volatile double sink = 0;
  for (int i = 0; i < 2000000; ++i) sink = sink + i;
  EXPECT_GE(os::clock_count(), c1);
  EXPECT_GE(os::cpu_seconds(), cpu1);
  EXPECT_GE(cpu1, 0.0);
}

TEST(OsServices, AnonymousMemory) {
  // 3 shifted left by 20 is 3145728 bytes. Touching the first and last byte shows that the whole
  // length is mapped and starts as zero.
  const std::size_t n = std::size_t{3} << 20;
  auto* p = static_cast<unsigned char*>(os::alloc_memory(n));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[n - 1], 0);
  std::fill(p, p + n, 0xAB);
  EXPECT_EQ(p[n / 2], 0xAB);
  // The size passed here is the one given to alloc_memory.
  os::free_memory(p, n);
  EXPECT_EQ(os::alloc_memory(0), nullptr);
  EXPECT_EQ(os::alloc_memory(std::size_t{1} << 62), nullptr);  // refused: a normal answer
  // Nothing is compared here: the test passes if releasing a null pointer with a nonzero length
  // returns normally.
  os::free_memory(nullptr, 10);
}

TEST(OsServices, RenameRemoveAndExistence) {
  TempDir dir;
  write_file("a.txt", "A");
  write_file("b.txt", "B");
  struct Case { const char* id; int got; int want; };
  // The calls run while this array is being filled, from top to bottom, and the loop below merely
  // compares stored results. The order of rows therefore matters: a.txt is missing for the second
  // rename because the first moved it over b.txt, and the second removal fails because the first
  // succeeded.
  const Case cases[] = {
      {"exists", os::file_exists("a.txt"), 0},
      {"exists-missing", os::file_exists("none.txt"), ENOENT},
      {"rename-over-existing", os::rename_file("a.txt", "b.txt"), 0},
      {"rename-missing", os::rename_file("a.txt", "c.txt"), ENOENT},
      {"remove", os::remove_file("b.txt"), 0},
      {"remove-missing", os::remove_file("b.txt"), ENOENT},
      {"nul-in-name", os::rename_file(std::string("x\0y", 3), "z"), EINVAL},
      {"empty-name", os::remove_file(""), EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.got, c.want);
  }
  EXPECT_EQ(os::file_exists("b.txt"), ENOENT);
}

// The text-file line reader: a CR LF right after the limit still ends the line (its CR kept, as on any
// line); one character more is too long.
TEST(OsServices, LineReaderAtItsLimit) {
  struct Case { const char* id; std::string text; os::LineRead want; std::string line; };
  const Case cases[] = {
      {"lf", "abcd\nnext\n", os::LineRead::Line, "abcd"},
      {"cr-lf", "abcd\r\nnext\n", os::LineRead::Line, "abcd\r"},
      {"cr-at-end", "abcd\r", os::LineRead::Line, "abcd\r"},
      {"one-more", "abcde\nnext\n", os::LineRead::TooLong, "abcd"},
      {"cr-inside", "abcd\rx\n", os::LineRead::TooLong, "abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // fmemopen needs a writable pointer and reads from this buffer directly, so the copy must live
    // until fclose.
    std::string text = c.text;
    std::FILE* f = ::fmemopen(text.data(), text.size(), "r");
    ASSERT_NE(f, nullptr);
    std::string line;
    EXPECT_EQ(os::read_line(f, line, 4), c.want);
    EXPECT_EQ(line, c.line);
    std::fclose(f);
  }
}

// Host facts, the environment lookup, the scratch prefix, installation constants and the message box.
#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/edit.hpp"
#include "platform/os.hpp"
#include "runenv/dates.hpp"
#include "runenv/fields.hpp"
#include "runenv/host.hpp"
#include "runenv/install.hpp"
#include "runenv/windows.hpp"

using namespace runenv;

// Each service fills a string whose length the caller chose: the value is cut at that length or
// padded with blanks. The strings start as question marks where leftovers would otherwise pass
// unnoticed.
TEST(Host, FactsAreReadOnceAndCut) {
  std::string name(80, '?');
  HOSTNM(name);
  const std::string system = platform::os::host_name();
  // The host name counts for at most 50 characters: a 60-character name would give its first 50
  // and then 30 blanks. An empty name gives blanks only.
  EXPECT_EQ(name, fit(system.empty() ? " " : system.substr(0, 50), 80));
  std::string again(10, '?');
  HOSTNM(again);
  EXPECT_EQ(again, name.substr(0, 10));

  std::string cpu(80, ' ');
  CPUTYP(cpu);
  EXPECT_EQ(cpu, fit(std::to_string(platform::os::processor_type()), 80));
  std::string account(8, '?');
  ACCNAM(account);
  EXPECT_EQ(account, std::string(8, ' '));

  std::int32_t host = 0;
  HOSTID(host);
  EXPECT_GT(host, 0);
  // Without an adapter there are no address bytes to build a number from, so the host number is
  // the date text of DATYMD read as an integer.
  if (platform::os::adapter_addresses().empty()) {
    std::string today(8, ' ');
    DATYMD(today);
    EXPECT_EQ(host, std::atoi(today.c_str()));
  }
}

// The host number from adapter bytes 3, 2, 5, 4 with bit 31 cleared; the last adapter counts.
TEST(Host, AdapterNumberFromTheAddressBytes) {
  const auto adapters = platform::os::adapter_addresses();
  if (adapters.empty()) GTEST_SKIP() << "no network adapter";
  const auto number_of = [](const std::array<std::uint8_t, 6>& a) {
    // The sum needs 64 bits, as byte 3 alone can contribute 255 * 16777216 = 4278190080. The
    // remainder drops bit 31: bytes 3, 2, 5, 4 of 129, 0, 0, 1 give 2164260865, which becomes
    // 16777217.
    return (std::int64_t{a[3]} * 16777216 + a[2] * 65536 + a[5] * 256 + a[4]) % 2147483648LL;
  };
  std::int64_t want = number_of(adapters.back());
  // A last adapter that yields zero is replaced by the negated number of the first one.
  if (want == 0) want = -number_of(adapters.front());
  std::int32_t number = 0;
  SysAdapterNumber(number);
  EXPECT_EQ(number, want);
}

TEST(Host, ServicesCopyAtMostTheirCapacity) {
  std::vector<std::int32_t> codes(2, 0);
  // The length works both ways: it goes in as the room offered and comes back as the number of
  // character codes stored, one code per element.
  std::int32_t len = 2;
  SysProcessorType(codes, len);
  EXPECT_EQ(len, 2);
  EXPECT_EQ(codes[0], std::to_string(platform::os::processor_type())[0]);
  len = 50;   // more than the array holds: bounded by the array
  SysWindowsVersion(codes, len);
  EXPECT_EQ(len, 2);
  SysAccountName(codes, len);
  EXPECT_EQ(len, 0);
  std::int32_t pid = 0;
  SysProcessId(pid);
  // The mask keeps the low 31 bits, so the expected number cannot be negative.
  EXPECT_EQ(pid, static_cast<std::int32_t>(::getpid() & 0x7FFFFFFF));
}

TEST(Host, EnvironmentValues) {
  setenv("KELDAR_TEST_VALUE", "twelve chars", 1);
  std::string value(8, '?');
  // Trailing blanks are not part of the variable's name, so this finds the value set above; its 12
  // characters are cut to the 8 of the result.
  ENVVAL("KELDAR_TEST_VALUE   ", value);
  EXPECT_EQ(value, "twelve c");
  ENVVAL("KELDAR_TEST_UNSET", value);
  EXPECT_EQ(value, std::string(8, ' '));
  // An 80-character name is answered with blanks even though the variable exists.
  const std::string long_name(80, 'A');
  setenv(long_name.c_str(), "x", 1);
  ENVVAL(long_name, value);
  EXPECT_EQ(value, std::string(8, ' '));
}

TEST(Install, ScratchPrefixUnderTmpdir) {
  // TMPDIR must be set before the first TMPNAM call, because the folder found then stays in use.
  setenv("TMPDIR", "/scratch/run", 1);
  std::string user(20, ' ');
  USRNAM(user);
  if (trimmed_length(user) == 0) user = "TMP";
  // Ten digits less the first six leave the last four of the process number: 12345 gives 2345.
  const std::string pid = platform::edit::fmt_i(::getpid() & 0x7FFFFFFF, 10, 10).substr(6);
  std::string prefix(80, '?');
  TMPNAM(prefix);
  EXPECT_EQ(prefix, fit("/scratch/run/" + std::string(trimmed(user)) + pid, 80));
  setenv("TMPDIR", "/elsewhere", 1);   // kept for the run
  TMPNAM(prefix);
  EXPECT_EQ(prefix.substr(0, 13), "/scratch/run/");
}

TEST(Install, ScratchPrefixInTheWorkingFolder) {
  // Without TMPDIR, and with one whose 90 characters cannot stand whole in the 80-character prefix, the
  // prefix is the user and the 4 digits alone (the working folder).
  struct Case { const char* id; bool set; std::string dir; };
  const Case cases[] = {{"unset", false, ""}, {"too-long", true, "/" + std::string(89, 'd')}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    if (c.set) setenv("TMPDIR", c.dir.c_str(), 1); else unsetenv("TMPDIR");
    // The chosen folder outlives a call, so each case asks for its prefix in a child process. Exit
    // code 0 means the prefix starts with the user and is exactly 4 characters longer.
    EXPECT_EXIT(
        {
          std::string user(20, ' ');
          USRNAM(user);
          std::string prefix(80, ' ');
          TMPNAM(prefix);
          const std::string who = trimmed_length(user) ? std::string(trimmed(user)) : "TMP";
          const bool ok = prefix.substr(0, who.size()) == who && trimmed_length(prefix) == who.size() + 4;
          std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST(Install, ConstantsAndUserQuery) {
  std::int32_t v[7] = {};
  DSMACH(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  const std::int32_t want[7] = {941101, 4, 4, 8, 80, 512, 4096};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(v[i], want[i]) << i;
  std::string user(20, ' '), account(20, '?');
  std::int32_t batch = 0;
  USRACC(user, account, batch);
  EXPECT_EQ(batch, -1);
  EXPECT_EQ(account, std::string(20, ' '));
}

TEST(MessageBox, OneLineOnStandardErrorByCode) {
  struct Case { std::int32_t code; const char* text; const char* want; };
  const Case cases[] = {
      {102, "Error opening KELDAR.MLG      ", "Error: Error opening KELDAR.MLG\n"},
      {100, "Finished KELDAR - Sub-Process", "Information: Finished KELDAR - Sub-Process\n"},
      {101, "careful", "Warning: careful\n"},
      {110, "help", "Help: help\n"},
      {5, "no caption", "no caption\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    testing::internal::CaptureStderr();
    // The text arrives with trailing blanks and three null characters, and neither may show up in
    // the printed line. Code 5 has no caption, so its text stands alone.
    ShowMsgBox(c.code, std::string(c.text) + std::string(3, '\0'));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.want);
  }
  std::int32_t open = 7;
  MSWOPN(open);
  EXPECT_EQ(open, 0);
  EXPECT_EQ(WriteMsgWindow("line"), 0);
}

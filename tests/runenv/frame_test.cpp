// The frame set-up: the batch decision, the window handles stored as integer arguments, and the entry's
// early return for a previous instance.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "runenv/cmdline.hpp"
#include "runenv/frame.hpp"
#include "runenv/registry.hpp"
#include "runenv/store.hpp"

TEST(FrameDeathTest, BatchDecision) {
  struct Case { const char* id; std::int32_t batch; const char* args; bool want; };
  const Case cases[] = {
      {"entry-flag", 1, "", true},
      {"interactive-without-arguments", 0, "", false},
      {"interface-command", 0, "/INTERFACE=COMMAND", true},
      {"interface-command-abbreviated", 0, "/INTER=COM", true},
      {"interface-windows", 0, "/INTERFACE=WINDOWS", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // A child process each: the argument store and the batch answer are decided once per process.
    EXPECT_EXIT(
        {
          const std::string args = std::string("/NOHEADER /NAME=KELDAR ") + c.args;
          const std::int32_t result = runenv::InitFrame(0, "KELDAR", args, c.batch);
          std::fprintf(stderr, "%d %s", result, runenv::BATCHQ() ? "batch" : "interactive");
          std::exit(0);
        },
        testing::ExitedWithCode(0), testing::Eq(std::string("0 ") + (c.want ? "batch" : "interactive")));
  }
}

TEST(Frame, WindowHandlesStoredAsIntegerArguments) {
  EXPECT_EQ(runenv::InitFrame(0, "KELDAR", "/NOHEADER /NAME=KELDAR", 1), 0);
  for (const char* name : {"HWND", "HINST"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(runenv::IsArgGiven(name), 1);
    std::int32_t status = -1;
    EXPECT_EQ(runenv::GetArgValue(name, status), std::nullopt);
    EXPECT_EQ(status, 1);  // stored without text
    const auto& entries = runenv::arg_store().entries;
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const runenv::ArgEntry& e) { return e.name == name; });
    ASSERT_NE(it, entries.end());
    EXPECT_EQ(it->type, runenv::ARG_INTEGER);
    EXPECT_EQ(it->ival, 0);
  }
  EXPECT_EQ(runenv::Vafmain(0, "KELDAR", 1), std::optional<std::int64_t>(0));
}

TEST(Frame, PreviousInstanceReturnsAtOnce) {
  EXPECT_EQ(runenv::WinMain(0, 7, "/ARGINFO=ALL", 0), 1);
  EXPECT_TRUE(runenv::routine_registry().entries.empty());  // nothing registered, nothing parsed
  EXPECT_TRUE(runenv::arg_store().entries.empty());
}

// PRTLIN: one record of at most 132 characters on unit 6, with the warning block for longer buffers.
#include <gtest/gtest.h>

#include "listing_capture.hpp"
#include "runenv/print_line.hpp"

using keldar_test::TempDir;
using keldar_test::UnitCapture;

namespace {

// Buffer text whose characters differ by position, so a shifted or cut record shows; LEAD before it.
std::string numbered(std::size_t n, const char* lead = "") {
  std::string s = lead;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('A' + i % 26);
  return s;
}

}  // namespace

TEST(PrintLine, RecordsByLength) {
  const std::vector<std::string> warning = {"", "", "", "  ***WARNING*** FROM PRINT MODULE. "};
  struct Case { const char* id; std::string buffer; int n; std::vector<std::string> want; };
  const Case cases[] = {
      {"131", numbered(131), 131, {numbered(131, " ")}},
      {"132-no-warning", numbered(132), 132, {numbered(131, " ")}},
      {"133-warns", numbered(133), 133,
       {"", "", "", "  ***WARNING*** FROM PRINT MODULE. ", " NEXT LINE HAS  133 CHARACTERS - TRUNCATED TO 132",
        numbered(131, " ")}},
      {"140-warns", numbered(140), 140,
       {"", "", "", "  ***WARNING*** FROM PRINT MODULE. ", " NEXT LINE HAS  140 CHARACTERS - TRUNCATED TO 132",
        numbered(131, " ")}},
      {"zero", numbered(10), 0, {" "}},
      {"buffer-shorter-than-n", "ABC", 6, {" ABC   "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TempDir dir;
    UnitCapture out(6);
    ASSERT_EQ(out.open_status(), 0);
    std::string buffer = c.buffer;
    runenv::PRTLIN(buffer, c.n);
    EXPECT_EQ(out.lines(), c.want);
    EXPECT_EQ(buffer, std::string(c.buffer.size(), ' '));  // the whole buffer is blanked
  }
}

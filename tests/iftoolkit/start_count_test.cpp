// The toolkit's start count and re-start flag.
#include <gtest/gtest.h>

#include "iftoolkit/start_count.hpp"

// Needs a process where nothing has raised the count or set the flag yet, since both must first
// read zero.
TEST(StartCount, CountRisesAndFlagIsStored) {
  EXPECT_EQ(iftoolkit::VIFCNT(), 0);
  EXPECT_EQ(iftoolkit::VIFFLG(), 0);
  EXPECT_EQ(iftoolkit::raise_start_count(), 1);
  EXPECT_EQ(iftoolkit::raise_start_count(), 2);
  EXPECT_EQ(iftoolkit::VIFCNT(), 2);
  // 3 differs from the count of 2, so mixing up the two values would show.
  iftoolkit::set_restart_flag(3);
  EXPECT_EQ(iftoolkit::VIFFLG(), 3);
}

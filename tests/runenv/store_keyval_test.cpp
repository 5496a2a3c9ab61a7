// The run-environment store: unit pair, program name, keyword store, batch test, deferred messages and
// the exit with a code.
#include <gtest/gtest.h>

#include "common/test_support.hpp"
#include "platform/recio.hpp"
#include "runenv/cmdline.hpp"
#include "runenv/fields.hpp"
#include "runenv/files.hpp"
#include "runenv/store.hpp"

using namespace runenv;

TEST(Store, UnitPairAndProgramName) {
  std::int32_t in = 0, pr = 0;
  IOUNIT(2, in, pr);
  EXPECT_EQ(in, 5);
  EXPECT_EQ(pr, 6);
  in = 15;
  pr = 16;
  IOUNIT(1, in, pr);
  IOUNIT(3, in, pr);   // another mode does nothing
  in = pr = 0;
  IOUNIT(2, in, pr);
  EXPECT_EQ(in, 15);
  EXPECT_EQ(pr, 16);

  std::string name = "KELDAR";
  PGMNAM("PUT", name);
  std::string blank(8, ' ');
  PGMNAM("p", blank);   // a blank name keeps the old one
  std::string got(10, '?');
  PGMNAM("GET", got);
  EXPECT_EQ(got, "KELDAR    ");
  std::string short_field(3, '?');
  PGMNAM("G", short_field);
  EXPECT_EQ(short_field, "KEL");
}

TEST(Store, KeywordStore) {
  std::string value = "KELDAR.LOG";
  KEYVAL("PUT", "OUTNAME", value);
  std::string got(90, '?');
  KEYVAL("GET", "OUTNAME  ", got);   // trailing blanks do not count
  EXPECT_EQ(got, fit("KELDAR.LOG", 90));
  KEYVAL("GET", "outname", got);     // case counts
  EXPECT_EQ(got, std::string(90, ' '));
  value = "OTHER";
  KEYVAL("PUT", "OUTNAME", value);   // replaces, keeps the position
  EXPECT_EQ(keycom().count, 1);
  KEYVAL("GET", "OUTNAME", got);
  EXPECT_EQ(got, fit("OTHER", 90));
  for (int i = 2; i <= 101; ++i) {
    value = std::string("v").append(std::to_string(i));
    KEYVAL("PUT", std::string("K").append(std::to_string(i)), value);
  }
  EXPECT_EQ(keycom().count, 100);
  KEYVAL("GET", "K100", got);
  EXPECT_EQ(got, fit("v100", 90));
  KEYVAL("GET", "K101", got);        // the 101st name was ignored
  EXPECT_EQ(got, std::string(90, ' '));
  std::string untouched = "keep";
  KEYVAL("DROP", "K2", untouched);   // another option does nothing
  EXPECT_EQ(untouched, "keep");
}

// The frame's batch mode alone makes every run of this program a batch run.
TEST(Store, BatchFromTheFrame) { EXPECT_TRUE(BATCHQ()); }

TEST(Store, BatchDecidedOnceFromArgumentsAndStore) {
  set_frame_batch(0);
  std::string value = "on";
  KEYVAL("PUT", "BATCH", value);
  EXPECT_TRUE(BATCHQ());
  value = "OFF";
  KEYVAL("PUT", "BATCH", value);
  EXPECT_TRUE(BATCHQ());   // decided at the first call
}

TEST(Store, InteractiveWithoutAnyBatchSign) {
  set_frame_batch(0);
  EXPECT_FALSE(BATCHQ());
}

TEST(Store, BatchFromTheCommandLine) {
  set_frame_batch(0);
  const TextIn program = "KELDAR";
  const std::string args = "/NOHEADER /NAME=KELDAR /RUN-MODE=batch";
  const TextIn texts[] = {program, args.c_str()};
  ParseArguments(program, 2, texts);
  EXPECT_TRUE(BATCHQ());
}

TEST(Store, DeferredMessages) {
  std::vector<std::string> lines = {"a1", "a2", "a3"};
  std::int32_t got = 0, flag = 9;
  DEFMSG("APPEND", "A", lines, 3, got, flag);
  EXPECT_EQ(flag, 0);
  std::vector<std::string> b = {"b1"};
  DEFMSG("append", "B", b, 1, got, flag);
  std::vector<std::string> out(10, std::string(4, ' '));
  DEFMSG("GET", "", out, 10, got, flag);
  EXPECT_EQ(got, 4);
  EXPECT_EQ(out[3], "b1  ");
  DEFMSG("GET", "A", out, 2, got, flag);   // more records than room: what fits, IFLAG -1
  EXPECT_EQ(got, 2);
  EXPECT_EQ(flag, -1);
  DEFMSG("CLEAR", "A", out, 0, got, flag);
  DEFMSG("GET", "", out, 10, got, flag);
  EXPECT_EQ(got, 1);
  EXPECT_EQ(out[0], "b1  ");

  std::vector<std::string> many(200, "x");
  DEFMSG("APPEND", "C", many, 118, got, flag);   // 1 + 118 records: the buffer holds 119
  EXPECT_EQ(flag, 0);
  DEFMSG("APPEND", "C", many, 5, got, flag);     // room for 1 more
  EXPECT_EQ(flag, -1);
  EXPECT_EQ(defbuf().count, 120);
  DEFMSG("APPEND", "C", lines, 5, got, flag);    // NLINES beyond the array: refused past its end
  EXPECT_EQ(flag, -1);
  DEFMSG("CLEAR", " ", out, 0, got, flag);
  EXPECT_EQ(defbuf().count, 0);
}

TEST(Store, DeferredMessagesPrintOnThePrintUnit) {
  keldar_test::TempDir dir;
  std::int32_t ios = 0;
  OPENPR(6, "", "P", ".MLG", "NEW", ios);
  std::vector<std::string> lines = {" Configuration file opened: /x", "", "last  "};
  std::int32_t got = 0, flag = 0;
  DEFMSG("APPEND", "CFGFIL", lines, 3, got, flag);
  std::vector<std::string> other = {"not printed"};
  DEFMSG("APPEND", "OTHER", other, 1, got, flag);
  DEFMSG("PRINT", "CFGFIL", lines, 0, got, flag);
  platform::recio::flush(6);
  EXPECT_EQ(keldar_test::read_lines("P.MLG"),
            (std::vector<std::string>{"  Configuration file opened: /x", "  ", " last"}));
}

TEST(Store, ExitClosesUnitsWithTheCode) {
  keldar_test::TempDir dir;
  EXPECT_EXIT(
      {
        std::int32_t ios = 0;
        OPENPR(6, "", "E", ".MLG", "NEW", ios);
        platform::recio::write_line(6, " written before the exit");
        EXITRC(1);
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EQ(keldar_test::read_file("E.MLG"), " written before the exit\n");
}

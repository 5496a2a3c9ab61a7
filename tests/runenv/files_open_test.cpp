// Opening and closing files by three-part names: the ".bak" backup rule, APPEND, status and form words,
// refused names, direct-access records in words, and the I/O status texts.
#include <cstring>

#include <gtest/gtest.h>

#include "common/test_support.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"
#include "runenv/files.hpp"

using namespace runenv;
using keldar_test::read_file;
using keldar_test::TempDir;
using keldar_test::write_file;
namespace io = platform::recio;

// The '?' filling shows that FILNAM overwrites the full field, with blanks after the name.
TEST(FileName, JoinsTrimmedPartsWithoutSeparators) {
  std::string file(20, '?');
  FILNAM("/data/run/   ", "KELDAR  ", ".MLG", file);
  EXPECT_EQ(file, fit("/data/run/KELDAR.MLG", 20));
  FILNAM(std::string("pre\0\0", 5), "multi word ", ".x", file);   // NULs count as absent, inner blanks stay
  EXPECT_EQ(file, fit("premulti word.x", 20));
  // The joined name has 8 characters and the field 6: the tail "gh" is dropped, and FILNAM has no
  // status argument to tell the caller.
  std::string shorter(6, ' ');
  FILNAM("abc", "defgh", "", shorter);
  EXPECT_EQ(shorter, "abcdef");
}

// One generation is kept: "older" is lost, "current" becomes the backup, and the new file starts
// empty.
TEST(OpenSequential, NewMovesTheOldFileToBakReplacingAnOlderBackup) {
  TempDir dir;
  write_file("A.DAT", "current\n");
  write_file("A.DAT.bak", "older\n");
  // Starting from a value that is not 0 keeps an unset status from passing as success.
  std::int32_t ios = -7;
  OPENSF(21, "", "A", ".DAT", "NEW", "FORMATTED", ios);
  ASSERT_EQ(ios, 0);
  io::write_line(21, "fresh");
  CLOSFM(21, ios);
  EXPECT_EQ(ios, 0);
  EXPECT_EQ(read_file("A.DAT"), "fresh\n");
  EXPECT_EQ(read_file("A.DAT.bak"), "current\n");
}

// The first open finds no file and so makes no backup. It leaves an empty LIST.MLG behind, which
// is what the PRINT open then moves, so the order of the two opens matters.
TEST(OpenSequential, PrintBehavesAsNewAndNoBackupWithoutAFile) {
  TempDir dir;
  std::int32_t ios = -7;
  OPENPR(22, "", "LIST", ".MLG", "NEW", ios);
  ASSERT_EQ(ios, 0);
  CLOSUN(22, ios);
  EXPECT_FALSE(io::exists("LIST.MLG.bak"));
  OPENSF(22, "", "LIST", ".MLG", "PRINT", "FORMATTED", ios);
  ASSERT_EQ(ios, 0);
  CLOSUN(22, ios);
  EXPECT_TRUE(io::exists("LIST.MLG.bak"));
}

TEST(OpenSequential, AppendWritesAtTheEndAndOldReadsFromTheStart) {
  TempDir dir;
  write_file("log.txt", "one\ntwo\n");
  std::int32_t ios = -7;
  OPENSF(23, "", "log", ".txt", "APPEND", "FORMATTED", ios);
  ASSERT_EQ(ios, 0);
  io::write_line(23, "three");
  CLOSUN(23, ios);
  EXPECT_EQ(read_file("log.txt"), "one\ntwo\nthree\n");

  // The full name stands in the middle part this time; the parts are simply joined, so it is the
  // same file.
  OPENSF(23, "", "log.txt", "", "OLD", "FORMATTED", ios);
  ASSERT_EQ(ios, 0);
  std::string line;
  // Two reads move the unit past "two", so that a reopen without a rewind could not return "one".
  io::read_line(23, line);
  io::read_line(23, line);
  // The unit is still open at this point; no close is needed before opening the same file on it
  // again.
  OPENSF(23, "", "log.txt", "", "OLD", "FORMATTED", ios);   // the same file again: rewound
  ASSERT_EQ(ios, 0);
  io::read_line(23, line);
  EXPECT_EQ(line, "one");
  CLOSUN(23, ios);
}

// OPENRD turns OLD into a read-only open, seen by the refused write. A missing file under READ
// gives 29 and is not created.
TEST(OpenSequential, ReadIsReadOnlyAndOpenRdTakesOldAsRead) {
  TempDir dir;
  write_file("in.txt", "x\n");
  std::int32_t ios = -7;
  OPENRD(24, "", "in", ".txt", "OLD", "FORMATTED", ios);
  ASSERT_EQ(ios, 0);
  EXPECT_EQ(io::write_line(24, "y"), io::IOS_READONLY);
  CLOSRD(24, ios);
  OPENSQ(24, "", "missing", ".txt", "READ", "FORMATTED", ios);
  EXPECT_EQ(ios, 29);
}

TEST(OpenSequential, UnformattedWithARecordLengthAndScratch) {
  TempDir dir;
  std::int32_t ios = -7;
  // The record length travels inside the form word, after "=". The 4-byte record below is not
  // padded to 512.
  OPENSF(25, "", "u", ".bin", "NEW", "IEEE-UNFORMATTED=512", ios);
  ASSERT_EQ(ios, 0);
  const char data[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(io::write_record(25, std::as_bytes(std::span(data))), 0);
  CLOSUN(25, ios);
  // The explicit length 12 is needed because the text contains NULs: a 4-byte little-endian count,
  // 4 data bytes and the count again.
  EXPECT_EQ(read_file("u.bin"), std::string("\4\0\0\0abcd\4\0\0\0", 12));   // counts before and after

  // A scratch file needs no name, so the three name parts may be empty.
  OPENSF(26, "", "", "", "SCRATCH", "FORMATTED", ios);
  ASSERT_EQ(ios, 0);
  EXPECT_EQ(io::write_line(26, "scratch"), 0);
  CLOSUN(26, ios);
}

// Words that open nothing give a positive status; a caller holding 0 must not see success.
TEST(OpenSequential, RefusedWithoutOpening) {
  TempDir dir;
  // With "dir/" and ".dat" this makes 4 + 250 + 4 = 258 characters. The folder does not exist
  // either, yet the status is 43 and not 29.
  const std::string long_name(250, 'n');
  struct Case { const char* id; std::string prefix, name, status, form; std::int32_t want; };
  const Case cases[] = {
      {"unknown status", "", "f", "MAYBE", "FORMATTED", 45},
      {"lower-case status", "", "f", "new", "FORMATTED", 45},
      {"unknown form", "", "f", "NEW", "BINARY", 45},
      {"record length not a number", "", "f", "NEW", "UNFORMATTED=ab", 45},
      {"name over 255 characters", "dir/", long_name + ".dat", "NEW", "FORMATTED", 43},
      {"NUL inside the name", "", std::string("f\0g", 3), "UNKNOWN", "FORMATTED", 43},   // would open "f"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::int32_t ios = 0;
    OPENSF(27, c.prefix, c.name, "", c.status, c.form, ios);
    EXPECT_EQ(ios, c.want);
    EXPECT_FALSE(io::is_open(27));
  }
  // The rows share one folder, so this single check shows that none of them left a file "f"
  // behind.
  EXPECT_FALSE(io::exists("f"));
}

// An older backup that cannot be removed (a folder with a file in it) makes the move fail.
TEST(OpenSequential, FailedBackupMoveEndsTheRun) {
  TempDir dir;
  write_file("A.DAT", "keep\n");
  // A folder that is not empty cannot be replaced by a rename, which forces the failure without
  // relying on permissions.
  keldar_test::run_command("mkdir A.DAT.bak && touch A.DAT.bak/inside");
  // The statement runs in a child process, which is what exits with code 1. The disk is shared, so
  // the parent can check afterwards that the data file survived.
  EXPECT_EXIT(
      {
        std::int32_t ios = 0;
        OPENSF(28, "", "A", ".DAT", "NEW", "FORMATTED", ios);
      },
      testing::ExitedWithCode(1), "^RENAME FILE as .BAK FAILED: A.DAT\n$");
  EXPECT_EQ(read_file("A.DAT"), "keep\n");
  std::int32_t ios = 0;
  // RENBAK itself just reports -1; ending the run is the decision of OPENSF.
  RENBAK("A.DAT", "A.DAT.bak", ios);
  EXPECT_EQ(ios, -1);
}

// A missing source is the harmless status 1, which lets a first NEW open go on; failures are
// negative, with -2 for a name that is too long.
TEST(RenameBackup, Statuses) {
  TempDir dir;
  std::int32_t ios = 9;
  RENBAK("none", "none.bak", ios);
  EXPECT_EQ(ios, 1);
  write_file("f", "1");
  RENBAK("f", "f.bak", ios);
  EXPECT_EQ(ios, 0);
  EXPECT_EQ(read_file("f.bak"), "1");
  RENBAK(std::string(256, 'x'), "x.bak", ios);
  EXPECT_EQ(ios, -2);
}

TEST(OpenDirect, RecordLengthInWordsAndRecordsPastTheEnd) {
  TempDir dir;
  std::int32_t ios = -7;
  OPENUF(30, "", "d", ".ds", "NEW", 4, "UNFORMATTED", ios);   // 4 words: 16-byte records
  ASSERT_EQ(ios, 0);
  // The last word is stored low byte first, so 0x41424344 appears in the file as "DCBA".
  std::vector<std::int32_t> rec = {1, 2, 3, 0x41424344};
  // Record 2 is written first, at byte (2 - 1) * 16 = 16, which leaves a gap where record 1
  // belongs.
  RWDREC("W", 30, 2, rec, 4, ios);
  ASSERT_EQ(ios, 0);
  std::vector<std::int32_t> back(4, -1);
  RWDREC("R", 30, 2, back, 4, ios);
  EXPECT_EQ(ios, 0);
  EXPECT_EQ(back, rec);
  RWDREC("R", 30, 3, back, 4, ios);
  EXPECT_EQ(ios, -3);
  RWDREC("X", 30, 1, back, 4, ios);
  EXPECT_EQ(ios, -999);
  // The count is checked against the array before the transfer, since reading 5 words into 4 would
  // run past its end.
  RWDREC("R", 30, 1, back, 5, ios);   // more words than the array holds
  EXPECT_EQ(ios, -998);
  CLOSUF(30, ios);
  EXPECT_EQ(ios, 0);
  // Record 2 starts at byte 16; record 1 is zero-filled; words are little-endian.
  const std::string bytes = read_file("d.ds");
  ASSERT_EQ(bytes.size(), 32u);
  EXPECT_EQ(bytes.substr(0, 16), std::string(16, '\0'));
  EXPECT_EQ(bytes.substr(16), std::string("\1\0\0\0\2\0\0\0\3\0\0\0DCBA", 16));

  write_file("d.ds.bak", "old");
  // 1024 words are 4096 bytes. The 32-byte file from above replaces the "old" backup.
  OPENUF(30, "", "d", ".ds", "NEW", 1024, "UNFORMATTED", ios);
  ASSERT_EQ(ios, 0);
  std::vector<std::int32_t> page(1024, 7);
  RWDREC("W", 30, 1, page, 1024, ios);
  CLOSUF(30, ios);
  EXPECT_EQ(read_file("d.ds").size(), 4096u);
  EXPECT_EQ(read_file("d.ds.bak").size(), 32u);

  OPENUF(31, "", "missing", ".ds", "OLD", 4, "UNFORMATTED", ios);
  EXPECT_EQ(ios, 29);
  OPENUF(31, "", "d", ".ds", "OLD", 0, "UNFORMATTED", ios);
  EXPECT_EQ(ios, 45);
  // 4 + 252 = 256 characters, one more than a name may have.
  OPENUF(31, "dir/", std::string(252, 'n'), "", "NEW", 4, "UNFORMATTED", ios);
  EXPECT_EQ(ios, 43);
  OPENUF(31, "", "d", ".ds", "OLD", 4, "BINARY", ios);
  EXPECT_EQ(ios, 45);
  // The refused opens before this left unit 31 free, so it can still be opened.
  OPENUF(31, "", "", "", "SCRATCH", 4, "UNFORMATTED", ios);
  EXPECT_EQ(ios, 0);
  CLOSUF(31, ios);
}

// OPENUF goes on when the move to ".bak" fails: the open itself says that the file is still there.
TEST(OpenDirect, FailedBackupMoveLeavesTheReportToTheOpen) {
  TempDir dir;
  write_file("D.DS", "keep");
  keldar_test::run_command("mkdir D.DS.bak && touch D.DS.bak/inside");
  std::int32_t ios = 0;
  OPENUF(32, "", "D", ".DS", "NEW", 4, "UNFORMATTED", ios);
  EXPECT_EQ(ios, io::IOS_FILE_EXISTS);
  EXPECT_FALSE(io::is_open(32));
  EXPECT_EQ(read_file("D.DS"), "keep");
  // With a file "D" present, an open that stopped at the NUL would succeed, so 43 proves the name
  // was refused beforehand.
  write_file("D", "other");
  OPENUF(32, "", std::string("D\0S", 3), "", "OLD", 4, "UNFORMATTED", ios);   // the system would open "D"
  EXPECT_EQ(ios, 43);
  EXPECT_FALSE(io::is_open(32));
}

// The table has 56 rows: 21 to 68 without 58 and 65, and ten numbers from 600 on; each row starts with
// its number right-justified in 6 columns and a colon.
TEST(IoStatusText, RowNumbers) {
  std::vector<std::int32_t> want;
  // 21 to 68 are 48 numbers; without the two gaps 46 remain, and the ten from 600 on make 56.
  for (std::int32_t n = 21; n <= 68; ++n)
    if (n != 58 && n != 65) want.push_back(n);
  for (std::int32_t n : {600, 601, 602, 603, 605, 607, 608, 612, 613, 616}) want.push_back(n);
  ASSERT_EQ(want.size(), 56u);
  std::vector<std::int32_t> with_row;
  for (std::int32_t ios = -20; ios <= 1000; ++ios) {
    std::string text(72, ' ');
    IOSTXT(ios, text);
    // A number without a row gets the general text, so a missing row is recognised by this prefix.
    // The scan starts below 21 and ends above 616 to catch surplus rows as well.
    if (text.rfind("OPERATING SYSTEM MESSAGE NO.:", 0) == 0) continue;
    with_row.push_back(ios);
    const std::string number = std::to_string(ios);
    EXPECT_EQ(text.substr(0, 7), std::string(6 - number.size(), ' ') + number + ":") << ios;
  }
  EXPECT_EQ(with_row, want);
}

// In the general text the number has six columns after a blank, so the seven digits of 1234567
// turn into six asterisks.
TEST(IoStatusText, Rows) {
  struct Case { std::int32_t ios; const char* want; };
  const Case cases[] = {
      {21, "    21:DUPLICATE FILE SPECIFICATIONS"},
      {29, "    29:FILE NOT FOUND"},
      {45, "    45:KEYWORD VALUE ERROR IN OPEN STATEMENT"},
      {68, "    68:VARIABLE FORMAT EXPRESSION VALUE ERROR"},
      {600, "   600:ACCESS NOT ALLOWED"},
      {616, "   616:INVALID NUMBER IN INPUT"},
      {0, "OPERATING SYSTEM MESSAGE NO.:      0"},
      {58, "OPERATING SYSTEM MESSAGE NO.:     58"},
      {-1, "OPERATING SYSTEM MESSAGE NO.:     -1"},
      {1234567, "OPERATING SYSTEM MESSAGE NO.: ******"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ios);
    std::string text(72, '?');
    IOSTXT(c.ios, text);
    EXPECT_EQ(text, fit(c.want, 72));
  }
  // The general text before the number takes exactly 30 characters, so in this field the number is
  // lost altogether.
  std::string narrow(30, '?');
  IOSTXT(0, narrow);
  EXPECT_EQ(narrow, "OPERATING SYSTEM MESSAGE NO.: ");
  std::string cut(10, '?');
  IOSTXT(29, cut);
  EXPECT_EQ(cut, "    29:FIL");
}

// The name arrives padded to 90 characters and is trimmed in the message. The blanks before 29
// belong to the IOSTXT row and stay; those after the text go.
TEST(OpenFailure, OneLineOnStandardError) {
  testing::internal::CaptureStderr();
  report_open_failure(fit("KELDAR.MLG", 90), 29);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error opening KELDAR.MLG:     29:FILE NOT FOUND\n");
}

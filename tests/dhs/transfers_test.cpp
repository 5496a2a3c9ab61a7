// Transfers through a file packet: sectors, the end-of-data rules of packet word 1, counting, the exact
// error reports; sequential records lightly; direct records through the run time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <numeric>
#include <vector>

#include "dhs/dhs.hpp"
#include "listing_capture.hpp"
#include "platform/edit.hpp"

namespace {

using Lines = std::vector<std::string>;
using keldar_test::read_file;
using keldar_test::write_file;

// Pads a report text to the 131 characters it takes in the listing. The text must not be longer
// than that: the unsigned subtraction would wrap to a huge count.
std::string l131(const std::string& s) { return s + std::string(131 - s.size(), ' '); }
// Words count from 1 and a packet takes 19 of them, so the second packet starts at word 20. The
// reference lets tests plant packet contents as well as read them.
std::int64_t& word(std::int64_t w) { return dhs::dhscom().AREA.word(w); }

// Opens NAME direct with sector size 64 at file index 1 (packet words 1..19) and status ISTAT.
void open_direct(const std::string& name, std::int64_t istat) {
  dhs::dhscom().IPSWMD = -1;
  std::int64_t mx = 0;
  // A failed ASSERT in a helper leaves the helper only; the calling test goes on. The packet words
  // checked by the callers are filled by this call.
  ASSERT_EQ(dhs::ICAT00(1, 64, mx, 11, name, istat, 2), 0);
}

// Connects UNIT through the run time to a new unformatted direct-access file of RECL-byte records.
int open_direct_unit(int unit, const std::string& name, std::int64_t recl) {
  // Goes straight to the run time without ICAT00, so no file packet is filled. A test that needs
  // one must plant its words itself.
  platform::recio::OpenSpec spec;
  spec.file = name;
  spec.status = platform::recio::Status::New;
  spec.access = platform::recio::Access::Direct;
  spec.form = platform::recio::Form::Unformatted;
  spec.recl = recl;
  return platform::recio::open(unit, spec);
}

std::vector<std::int64_t> counting_from(std::int64_t first, std::size_t n) {
  std::vector<std::int64_t> v(n);
  std::iota(v.begin(), v.end(), first);
  return v;
}

// Works in whole 8-byte words; bytes left over at the end of the file are dropped.
std::vector<std::int64_t> file_words(const std::string& name) {
  const std::string s = read_file(name);
  std::vector<std::int64_t> v(s.size() / 8);
  std::memcpy(v.data(), s.data(), v.size() * 8);
  return v;
}

TEST(Transfers, ReadsAreCutAtTheEndOfData) {
  dhs_test::Listing listing;
  const std::vector<std::int64_t> content = counting_from(1, 100);
  write_file("f.dat", std::string(reinterpret_cast<const char*>(content.data()), 800));
  open_direct("f.dat", 2);
  ASSERT_EQ(word(1), 100);
  std::vector<std::int64_t> buf(64, 0);
  // The file holds 100 words and the read starts behind word 64, so 100 - 64 = 36 words are moved.
  // The rest of the buffer stays as it was, as buf[36] shows.
  EXPECT_EQ(dhs::IINP00(1, 64, buf, 64, 1), 36);
  EXPECT_EQ(buf[0], 65);
  EXPECT_EQ(buf[35], 100);
  EXPECT_EQ(buf[36], 0);
  EXPECT_EQ(word(1), 100);
  EXPECT_EQ(dhs::IINP00(1, 64, buf, 128, 1), -3);  // beyond the end: nothing read, no report
  EXPECT_EQ(dhs::IOUT00(-1, 64, buf, 128, 1), -3);  // IOUT00 with a negative index reads
  EXPECT_TRUE(listing.lines().empty());
}

TEST(Transfers, WritesCoverWholeSectorsAndMoveTheEndOfData) {
  dhs_test::Listing listing;
  open_direct("w.dat", 1);
  ASSERT_EQ(word(1), 0);
  const std::vector<std::int64_t> buf = counting_from(1, 128);
  // The transfers get a copy, so the expected file contents below are built from words no transfer
  // has had in its hands.
  std::vector<std::int64_t> data = buf;
  // The count is rounded up to whole sectors, so the buffer must have room for 128 words and not
  // just the 100 asked for. The end of data moves to 64 + 128 = 192.
  EXPECT_EQ(dhs::IOUT00(1, 100, data, 64, 1), 128);  // 100 words raised to two sectors
  EXPECT_EQ(word(1), 192);
  // The first sector was skipped, so the file has 64 zero words in front of the data.
  std::vector<std::int64_t> want(64, 0);
  want.insert(want.end(), buf.begin(), buf.end());
  EXPECT_EQ(file_words("w.dat"), want);
  EXPECT_EQ(dhs::IINP00(-1, 64, data, 0, 1), 64);  // IINP00 with a negative index writes
  EXPECT_EQ(word(1), 192);                          // a write inside the data leaves the end
  EXPECT_TRUE(listing.lines().empty());
}

TEST(Transfers, AnEmptyFileOpenedOldIsNotCut) {
  dhs_test::Listing listing;
  write_file("e.dat", "");
  open_direct("e.dat", 2);
  // An empty file opened as old gets -1 as its end of data, not the 0 of a new file. A negative
  // value means that reads are not cut by it.
  ASSERT_EQ(word(1), -1);
  std::vector<std::int64_t> buf = counting_from(1, 128);
  EXPECT_EQ(dhs::IOUT00(1, 64, buf, 0, 1), 64);
  // The written end is kept with its sign turned: 0 + 64 becomes -64, so later reads still go
  // uncut to the system.
  EXPECT_EQ(word(1), -64);
  std::vector<std::int64_t> in(128, 0);
  EXPECT_EQ(dhs::IINP00(1, 128, in, 0, 1), 64);  // asked for 128: not cut, the file holds 64
  EXPECT_EQ(word(1), -64);
  EXPECT_EQ(in[63], 64);
  // The result is the same -3 as for a read beyond a known end, so callers need not tell the two
  // kinds of file apart.
  EXPECT_EQ(dhs::IINP00(1, 64, in, 64, 1), -3);  // the system read nothing
}

TEST(Transfers, CountingInTheTransferStatusWord) {
  dhs_test::Listing listing;
  open_direct("c.dat", 3);
  word(20 + 5) = 17;  // word 6 of a second packet
  std::vector<std::int64_t> buf(64, 5);
  // The last argument is the first word of the packet that does the counting, which may differ
  // from the file's own packet. Here the count goes to the packet at 20, whose word 6 is 17 + 64 =
  // 81 afterwards.
  EXPECT_EQ(dhs::IOUT00(1, 64, buf, 0, 20), 64);
  EXPECT_EQ(word(25), 17 + 64);                 // counted in the counting packet while it is 0 or more
  EXPECT_EQ(dhs::ICHK00(1, 20), 0);             // the file runs no count (its word 6 is -1)
  EXPECT_EQ(word(25), 81);
  // ISCL00 starts the file's own count by setting word 6 from -1 to 0. From then on ICHK00 returns
  // the words moved and sets the count back to 0.
  EXPECT_EQ(dhs::ISCL00(1), 0);
  EXPECT_EQ(word(6), 0);
  EXPECT_EQ(dhs::IOUT00(1, 64, buf, 64, 1), 64);
  EXPECT_EQ(dhs::ICHK00(1, 1), 64);
  EXPECT_EQ(word(6), 0);
  EXPECT_EQ(dhs::IOUT00(1, 64, buf, 128, 1), 64);
  // The result is the length of the data, 128 + 64 = 192 words, and not the 64 words counted since
  // the last check.
  EXPECT_EQ(dhs::ILEN00(1), 192);               // and the count restarts
  EXPECT_EQ(word(6), 0);
  // The count was just reset, so there are 0 words to report; the -1 left in word 6 ends the
  // counting.
  EXPECT_EQ(dhs::IWAT00(1), 0);
  EXPECT_EQ(word(6), -1);
  EXPECT_EQ(dhs::ICMT00(1), 0);
  EXPECT_EQ(dhs::ICLS00(1), 0);
  EXPECT_EQ(file_words("c.dat").size(), 192u);
}

// With a sector size of 64 neither 10 nor 70 is a valid address. Zero words return 0 and not -1,
// though the report has the same ERROR heading. Index 0 has no sign to turn the direction, and
// both routines report it under the read heading. Index 40 points at words that no open has
// filled, so the sector size found there is 0.
TEST(Transfers, WrongArgumentsGiveTheArgumentReport) {
  dhs_test::Listing listing;
  open_direct("a.dat", 3);
  std::vector<std::int64_t> buf(64, 0);
  const std::string write_head = " ** ERROR ** : Error detected in IOUT00 ";
  const std::string read_head = " ** ERROR ** : Error detected in IOUT00( module IINP00) ";
  struct Case { const char* id; bool write; std::int64_t indu, nw, iadr, result; const char* head; const char* text; };
  const Case cases[] = {
      {"address-not-at-sector", true, 1, 64, 10, -1, write_head.c_str(), "Transfer address not at start of sector :         10"},
      {"address-not-at-sector-read", false, 1, 64, 70, -1, read_head.c_str(), "Transfer address not at start of sector :         70"},
      {"zero-words", true, 1, 0, 0, 0, write_head.c_str(), "Warning: Called with zero words"},
      {"index-0-write", true, 0, 64, 0, -1, read_head.c_str(), "INDU equal 0          0"},
      {"index-0-read", false, 0, 64, 0, -1, read_head.c_str(), "INDU equal 0          0"},
      {"packet-not-opened", false, 40, 64, 0, -1, read_head.c_str(), "NWS less equal 0          0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::int64_t r = c.write ? dhs::IOUT00(c.indu, c.nw, buf, c.iadr, 1) : dhs::IINP00(c.indu, c.nw, buf, c.iadr, 1);
    EXPECT_EQ(r, c.result);
    const std::string text = c.text;
    // CMSG00 writes its text twice, once indented and once behind asterisks, each padded to 131
    // characters after a leading blank.
    EXPECT_EQ(listing.lines(), (Lines{c.head, " ROUTINE CMSG00 CALLED:", std::string(" ").append(l131("     " + text)),
                                      std::string(" ").append(l131(" *** " + text))}));
  }
  // The wrong calls must not have reached the file, which is still empty.
  EXPECT_EQ(read_file("a.dat"), "");
}

TEST(Transfers, FailedSystemTransfersGiveTheTransferReport) {
  dhs_test::Listing listing;
  write_file("r.dat", std::string(512, 'r'));
  open_direct("r.dat", 6);  // read only: a write fails in the system
  // The report prints the system's handle and not unit 11. Its number can differ from run to run,
  // so it is taken from packet word 7.
  const std::int64_t handle = word(7);
  std::vector<std::int64_t> buf(64, 0);
  EXPECT_EQ(dhs::IOUT00(1, 64, buf, 0, 1), -1);
  const std::string line = "Error status from direct access CIO write:   -1 File" + platform::edit::fmt_i(handle, 10) +
                           " Pointer              0 Length        64 Errno:         9";
  // The system's message follows as a second report. Unlike the first one it is not padded, and
  // its two lines are alike.
  const std::string text = "     " + std::string(std::strerror(EBADF));
  EXPECT_EQ(listing.lines(), (Lines{" *** ERROR ***  Error detected in IOUT00 ", " ROUTINE CMSG00 CALLED:",
                                    " " + l131("     " + line), " " + l131(" *** " + line),
                                    " ROUTINE CMSG00 CALLED:", " " + text, " " + text}));
  // An ordinary failed transfer is told by the result -1 alone; the error flag in the control
  // block stays 0.
  EXPECT_EQ(dhs::dhscom().IERR, 0);
  EXPECT_EQ(read_file("r.dat"), std::string(512, 'r'));
}

TEST(Transfers, FailedReadGivesTheReadFormOfTheReport) {
  dhs_test::Listing listing;
  keldar_test::write_file("r.dat", std::string(1024, 'r'));
  open_direct("r.dat", 6);
  // Linux lets a directory be opened for reading, but a read from it fails with EISDIR, error 21.
  // That gives a failing read without a damaged device.
  const int folder = ::open(".", O_RDONLY | O_CLOEXEC);  // a handle that opens but cannot be read
  ASSERT_GE(folder, 0);
  ::close(static_cast<int>(word(7)));
  // The packet's own handle was closed first, because overwriting word 7 loses the one record of
  // it that this test has.
  word(7) = folder;
  // A negative end of data keeps the read from being cut or refused beforehand, so the system call
  // is made and can fail.
  word(1) = -1;
  const std::int64_t handle = word(7);
  std::vector<std::int64_t> buf(64, 0);
  EXPECT_EQ(dhs::IINP00(1, 64, buf, 64, 1), -1);
  // The handle is printed 5 wide in this report, against 10 in the one for writes.
  const std::string line = "Error status from direct access CIO read:   -1 File" + platform::edit::fmt_i(handle, 5) +
                           " Pointer             64 Length        64 Errno:        21";
  const Lines l = listing.lines();
  ASSERT_EQ(l.size(), 7u);
  EXPECT_EQ(l[0], " *** ERROR ***  Error detected in IOUT00( module IINP00) ");
  EXPECT_EQ(l[2], " " + l131("     " + line));
  EXPECT_EQ(l[3], " " + l131(" *** " + line));
  EXPECT_EQ(l[6], "      " + std::string(std::strerror(EISDIR)));
}

TEST(Transfers, NoSpaceLeftSetsTheErrorFlag) {
  dhs_test::Listing listing;
  // /dev/full is a Linux device on which each write fails with ENOSPC, error 28. It exists
  // already, so it is opened as an old file.
  open_direct("/dev/full", 2);
  std::vector<std::int64_t> buf(64, 1);
  // A full disk is singled out from other write errors: the result is -7 instead of -1, and IERR
  // is set to the same value so that the program can notice it later.
  EXPECT_EQ(dhs::IOUT00(1, 64, buf, 0, 1), -7);
  EXPECT_EQ(dhs::dhscom().IERR, -7);
  const Lines l = listing.lines();
  ASSERT_EQ(l.size(), 7u);
  EXPECT_NE(l[2].find("Errno:        28"), std::string::npos);
  EXPECT_EQ(l[6], "      " + std::string(std::strerror(ENOSPC)));
}

TEST(Transfers, SequentialRecords) {
  dhs_test::Listing listing;
  std::int64_t mx = 0, istat = 1;
  ASSERT_EQ(dhs::ICAT00(1, 2, mx, 12, "s.dat", istat, 1), 0);
  std::vector<std::int64_t> rec = {0x0102030405060708, -2, 99};
  // rec has three words, but the record length of 2 given to ICAT00 decides, and the 99 stays out
  // of the file.
  EXPECT_EQ(dhs::ITPO00(1, rec), 2);  // two words: the record length
  rec = {3, 4};
  EXPECT_EQ(dhs::ITPI00(-1, rec), 2);  // ITPI00 with a negative index writes
  // Word 1 is the number of words written, 2 * 2 = 4, and word 2 the next position counted from 1,
  // so 5. Going back one record takes it to 3, and rewinding to 1.
  EXPECT_EQ(word(1), 4);
  EXPECT_EQ(word(2), 5);
  EXPECT_EQ(dhs::ITPB00(1), 0);
  EXPECT_EQ(word(2), 3);
  EXPECT_EQ(dhs::ITPR00(1), 0);
  EXPECT_EQ(word(2), 1);
  EXPECT_EQ(dhs::ITPB00(1), 0);  // at the start it stays at 1
  EXPECT_EQ(word(2), 1);
  std::vector<std::int64_t> in(2, 0);
  EXPECT_EQ(dhs::ITPI00(1, in), 2);
  EXPECT_EQ(in, (std::vector<std::int64_t>{0x0102030405060708, -2}));
  EXPECT_EQ(dhs::ITPO00(-1, in), 2);
  EXPECT_EQ(in, (std::vector<std::int64_t>{3, 4}));
  (void)listing.lines();
  // Failures come back as minus the run time's status. The end of the file has status -1 and so
  // returns 1, while refused positioning returns a negative number; a test for results below 0
  // alone would miss the end.
  EXPECT_EQ(dhs::ITPI00(1, in), 1);  // the end of the file: minus its status -1
  const std::string line = "Error reading on unit:        12. Status is:        -1";
  const std::string text = "     OPERATING SYSTEM MESSAGE NO.:     -1";
  EXPECT_EQ(listing.lines(), (Lines{" *** ERROR ***  Error detected in ITPI00", " ROUTINE CMSG00 CALLED:",
                                    " " + l131("     " + line), " " + l131(" *** " + line),
                                    " ROUTINE CMSG00 CALLED:", " " + text, " " + text}));
  EXPECT_EQ(dhs::ICMT00(1), 0);
  EXPECT_EQ(dhs::ICLS00(1), 0);
  // the file holds unformatted records: a 4-byte byte count before and after each
  const std::string want_head = std::string("\x10\0\0\0", 4);
  const std::string file = read_file("s.dat");
  // Two records of 16 data bytes with 4 bytes of count on either side: 2 * (4 + 16 + 4) = 48. The
  // trailing count of the first record is at byte 20.
  ASSERT_EQ(file.size(), 48u);
  EXPECT_EQ(file.substr(0, 4), want_head);
  EXPECT_EQ(file.substr(4, 8), std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8));
  EXPECT_EQ(file.substr(20, 4), want_head);
}

TEST(Transfers, FailedPositioningIsReported) {
  dhs_test::Listing listing;
  // The unit is opened for direct access on purpose, since the run time refuses to rewind or
  // backspace such a unit with status 31.
  ASSERT_EQ(open_direct_unit(15, "direct.dat", 8), 0);
  // Packet words 2 to 5 are filled by hand because ICAT00 took no part in this open. The 5 is a
  // position that a failed call must leave alone.
  word(2) = 5;
  word(3) = 15;  // a packet whose unit is a direct-access file: positioning it is refused
  word(4) = 2;
  word(5) = 1;
  struct Case { const char* id; std::int64_t (*routine)(std::int64_t); const char* head; std::string line; };
  const std::string text = "     " + std::string("    31:MIXED FILE ACCESS MODE");
  const Case cases[] = {
      {"rewind", dhs::ITPR00, "  ** ERROR **   Error detected in ITPR00",
       " *** Error rewinding unit:        15. Status is:        31"},
      {"backspace", dhs::ITPB00, "  ** ERROR **  Error detected in ITPB00",
       "     Error backspaceing unit:        15. Status is:        31"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The table holds the routines as pointers, so both go through the same checks: status 31
    // comes back as -31.
    EXPECT_EQ(c.routine(1), -31);
    EXPECT_EQ(word(2), 5);
    EXPECT_EQ(listing.lines(), (Lines{c.head, " ROUTINE CMSG00 CALLED:", " " + l131(c.line), " " + l131(c.line),
                                      " ROUTINE CMSG00 CALLED:", " " + l131(text), " " + l131(text)}));
  }
  platform::recio::close(15);
}

TEST(Transfers, DirectRecordsThroughTheRunTime) {
  dhs_test::Listing listing;
  ASSERT_EQ(open_direct_unit(15, "d.dat", 32), 0);
  std::vector<std::int64_t> out = {1, 2, 3, 4}, in(4, 0);
  // Option 1 writes the record and option 2 reads it. The arguments behind the unit are the record
  // number, the buffer and the number of words, here 4 * 8 = 32 bytes, a full record.
  EXPECT_EQ(dhs::IRDW00(1, 15, 2, out, 4), 0);
  EXPECT_EQ(dhs::IRDW00(2, 15, 2, in, 4), 0);
  EXPECT_EQ(in, out);
  // Record 9 was not written and lies beyond the end of the file, which gives -3, the same result
  // the packet reads use there. An unknown option gives -999.
  EXPECT_EQ(dhs::IRDW00(2, 15, 9, in, 4), -3);
  EXPECT_EQ(dhs::IRDW00(3, 15, 2, in, 4), -999);
  platform::recio::close(15);
  // Record 2 starts at byte 32, so the skipped record 1 reads as four zero words. The file is
  // looked at after the close, when it is complete.
  EXPECT_EQ(file_words("d.dat"), (std::vector<std::int64_t>{0, 0, 0, 0, 1, 2, 3, 4}));
}

}  // namespace

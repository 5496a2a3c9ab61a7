// The file layer against odd names and files: NUL bytes in names, one file under two names, named pipes
// and folders, packets never opened, short buffers, address overflow and the largest single transfer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <vector>

#include "common/test_support.hpp"
#include "dhs/dhs.hpp"
#include "dhs/raw_file.hpp"
#include "listing_capture.hpp"

namespace {

using keldar_test::read_file;
using keldar_test::TempDir;
using keldar_test::write_file;

// Each call gets a name whose part before the NUL is a real file. Code that handed the name on as
// a C string would stop at the NUL and open, back up or rename a.dat, so the checks at the end
// look at a.dat and at the names it could have moved to.
TEST(HostileFiles, NamesHoldingANulTouchNoOtherFile) {
  TempDir dir;
  dhs_test::Listing listing;
  dhs::dhscom().IPSWMD = -1;
  write_file("a.dat", "keep me!");
  // The explicit length 7 (five characters, the NUL, the x) keeps the NUL in the string; built
  // from the bare literal it would end at "a.dat".
  const std::string name = std::string("a.dat\0x", 7);
  std::int64_t err = 0, handle = 0, words = 0;
  dhs::cio_open(3, err, handle, words, name);
  EXPECT_EQ(handle, -1);
  EXPECT_EQ(err, EINVAL);
  std::int64_t mx = 0, istat = 3;
  EXPECT_LT(dhs::ICAT00(1, 64, mx, 11, name, istat, 2), 0);
  EXPECT_EQ(dhs::DAOP00(name, 1), -205);
  dhs::cio_rename(name, "b.dat", err, handle);
  EXPECT_EQ(handle, -17);
  // Now the NUL sits in the target: cut there, the call would be a valid rename to b.dat.
  dhs::cio_rename("a.dat", std::string("b.dat\0y", 7), err, handle);
  EXPECT_EQ(handle, -17);
  EXPECT_EQ(read_file("a.dat"), "keep me!");
  EXPECT_FALSE(std::filesystem::exists("a.dat.bak"));
  EXPECT_FALSE(std::filesystem::exists("b.dat"));
}

TEST(HostileFiles, RenameOfAFileOntoItselfKeepsIt) {
  TempDir dir;
  write_file("a.dat", "A");
  ASSERT_EQ(::link("a.dat", "hard.dat"), 0);
  struct Case { const char* id; const char* from; const char* to; };
  // In the first two cases both names lead to one directory entry, so clearing the target before
  // the move would destroy the only copy. The first also needs trailing blanks to be dropped from
  // a name.
  const Case cases[] = {{"same-name", "a.dat", "a.dat   "}, {"dot-path", "a.dat", "./a.dat"},
                        {"hard-link", "hard.dat", "a.dat"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Neither -9 is an expected result, so the zeros below must have been set by the call.
    std::int64_t err = -9, status = -9;
    dhs::cio_rename(c.from, c.to, err, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(read_file("a.dat"), "A");
  }
}

// A plain read-only open of a FIFO waits for a writer, and none ever comes here; a regression
// would therefore show as a hanging test, not as a failed check.
TEST(HostileFiles, PipesAndFoldersAreRefusedAtTheOpenWithoutBlocking) {
  TempDir dir;
  dhs_test::Listing listing;
  dhs::dhscom().IPSWMD = -1;
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  ASSERT_EQ(::mkdir("folder", 0700), 0);
  struct Case { const char* id; const char* name; std::int32_t code; std::int64_t err; };
  const Case cases[] = {{"pipe-old", "pipe", 2, ESPIPE}, {"pipe-read", "pipe", 6, ESPIPE},
                        {"pipe-unknown", "pipe", 3, ESPIPE}, {"folder-read", "folder", 6, EISDIR}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::int64_t err = 0, handle = 0, words = 0;
    dhs::cio_open(c.code, err, handle, words, c.name);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(err, c.err);
    std::int64_t mx = 0, istat = c.code;
    // The same open through a packet reports -1 for pipe and folder alike; the errno value is seen
    // only from cio_open.
    EXPECT_EQ(dhs::ICAT00(1, 64, mx, 11, c.name, istat, 2), -1);
  }
  // a device or pipe is no regular file: DAOP00 leaves it where it is
  EXPECT_EQ(dhs::DAOP00("pipe", 1), 0);
  struct stat st;
  // A return of 0 alone doesn't tell whether the pipe was moved, so its type under the old name
  // and the missing .bak are checked too.
  ASSERT_EQ(::lstat("pipe", &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_FALSE(std::filesystem::exists("pipe.bak"));
}

TEST(HostileFiles, ADanglingLinkIsMovedAsTheLinkItself) {
  TempDir dir;
  ASSERT_EQ(::symlink("nowhere/at/all", "r.dat"), 0);
  EXPECT_EQ(dhs::DAOP00("r.dat", 1), 0);
  struct stat st;
  // lstat is needed because the link's target doesn't exist: stat would follow the link and fail
  // even after a correct move.
  ASSERT_EQ(::lstat("r.dat.bak", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_NE(::lstat("r.dat", &st), 0);
}

TEST(HostileFiles, PacketsNeverOpenedAreNeitherCommittedNorClosed) {
  dhs::dhscom().AREA.word(1 + 4) = 0;  // organisation word of the first packet: never opened
  EXPECT_EQ(dhs::ICMT00(1), 0);
  EXPECT_EQ(dhs::ICLS00(1), 0);
  // F_GETFD fails on a closed descriptor, so this catches a close that took a packet's zero for
  // descriptor 0. It needs a test process started with standard input open.
  EXPECT_NE(::fcntl(0, F_GETFD), -1);  // standard input is still there
}

TEST(HostileFiles, SequentialRecordsNeedABufferOfTheRecordLength) {
  TempDir dir;
  dhs_test::Listing listing;
  std::int64_t mx = 0, istat = 1;
  ASSERT_EQ(dhs::ICAT00(1, 4, mx, 12, "s.dat", istat, 1), 0);
  // Three words, one fewer than the record length 4 given to ICAT00; the value 7 lets the later
  // comparison show that the refused read stored nothing.
  std::vector<std::int64_t> shorter(3, 7);
  EXPECT_EQ(dhs::ITPO00(1, shorter), -1);
  EXPECT_EQ(dhs::ITPI00(1, shorter), -1);
  EXPECT_EQ(shorter, std::vector<std::int64_t>(3, 7));
  EXPECT_EQ(dhs::ICLS00(1), 0);
  EXPECT_EQ(read_file("s.dat"), "");  // no short record written
  EXPECT_FALSE(listing.lines().empty());
}

TEST(HostileFiles, AddressPlusCountBeyondTheLargestWordIsAnArgumentError) {
  TempDir dir;
  dhs_test::Listing listing;
  dhs::dhscom().IPSWMD = -1;
  std::int64_t mx = 0, istat = 1;
  ASSERT_EQ(dhs::ICAT00(1, 64, mx, 11, "d.dat", istat, 2), 0);
  std::vector<std::int64_t> buf(64, 1);
  // The largest multiple of 64 that fits, 2^63 - 64. Adding the count 64 gives 2^63, one more than
  // INT64_MAX, while the address stays on a 64-word boundary.
  const std::int64_t top = INT64_MAX / 64 * 64;
  EXPECT_EQ(dhs::IOUT00(1, 64, buf, top, 1), -1);
  EXPECT_EQ(dhs::IINP00(1, 64, buf, top, 1), -1);
  // Here the address is 0 and the count alone is too large: it exceeds the 64 words of buf, and
  // its size in bytes would not fit in 64 bits.
  EXPECT_EQ(dhs::IOUT00(1, INT64_MAX, buf, 0, 1), -1);
  EXPECT_EQ(dhs::ICLS00(1), 0);
  EXPECT_EQ(read_file("d.dat"), "");
}

TEST(HostileFiles, OneTransferMovesAtMostTheCap) {
  // A reserved mapping that is never touched, written to the null device: the count stops at the cap.
  const std::size_t words = static_cast<std::size_t>(dhs::RAW_TRANSFER_MAX) + 512;
  // MAP_NORESERVE asks for no swap space to back this very large range, and the null device
  // discards a write without reading the pages, so the test needs little real memory.
  void* p = ::mmap(nullptr, words * 8, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(p, MAP_FAILED);
  const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::int64_t err = -9, count = -9;
  dhs::cio_transfer(fd, 1, 0, static_cast<std::int64_t>(words),
                    std::span<std::int64_t>(static_cast<std::int64_t*>(p), words), err, count);
  EXPECT_EQ(err, 0);
  // 512 words more than the cap were asked for, yet err is 0: a capped transfer is a success with
  // a smaller count, so a caller must compare the count with its request.
  EXPECT_EQ(count, dhs::RAW_TRANSFER_MAX);
  ::close(fd);
  ::munmap(p, words * 8);
}

}  // namespace

// The raw file layer: open codes, sizes in words, positioned transfers, byte reversal, names, rename.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/test_support.hpp"
#include "dhs/raw_file.hpp"

namespace {

using keldar_test::read_file;
using keldar_test::TempDir;
using keldar_test::write_file;

struct Opened { std::int64_t err, handle, words; };

// cio_open returns 0 even when the open is refused, so callers judge success by the handle and the
// error number. The -9 start values reveal a result that was not stored.
Opened open_file(std::int32_t code, const std::string& name) {
  Opened o{-9, -9, -9};
  EXPECT_EQ(dhs::cio_open(code, o.err, o.handle, o.words, name), 0);
  return o;
}

// Both results are preset to -9, so a close that reports nothing fails here as well.
void close_handle(std::int64_t handle) {
  std::int64_t err = -9, result = -9;
  dhs::cio_close(handle, err, result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(err, 0);
}

// Each byte equals its position counted from 1, so an expected string shows directly which file
// bytes arrived and in what order.
std::string bytes_1_to(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s.push_back(static_cast<char>(i));
  return s;
}

// Gives the bytes in storage order. The count need not be a multiple of 8, which lets a test look
// at a partly filled last word.
std::string bytes_of(const std::int64_t* words, std::size_t nbytes) {
  return std::string(reinterpret_cast<const char*>(words), nbytes);
}

// The table runs in order in one directory: the first row creates new.dat, whose permissions are
// examined after the loop. old.dat has 20 bytes, which count as 20 / 8 = 2 whole words. Code 3
// opens or creates, while code 5 refuses a name already in use just as code 1 does.
TEST(RawFile, OpenCodesOnMissingAndExistingFiles) {
  TempDir dir;
  write_file("old.dat", std::string(20, 'x'));
  struct Case { const char* id; std::int32_t code; const char* name; bool ok; std::int64_t err, words; };
  const Case cases[] = {
      {"new-missing", 1, "new.dat", true, 0, 0},       {"new-existing", 1, "old.dat", false, EEXIST, 0},
      {"old-existing", 2, "old.dat", true, 0, 2},      {"old-missing", 2, "gone.dat", false, ENOENT, 0},
      {"unknown-existing", 3, "old.dat", true, 0, 2},  {"unknown-missing", 3, "made.dat", true, 0, 0},
      {"read-existing", 6, "old.dat", true, 0, 2},     {"read-missing", 6, "gone.dat", false, ENOENT, 0},
      {"scratch-existing", 5, "old.dat", false, EEXIST, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const Opened o = open_file(c.code, c.name);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.words, c.words);
    if (c.ok) {
      EXPECT_GT(o.handle, 0);
      close_handle(o.handle);
    } else {
      EXPECT_LT(o.handle, 0);
    }
  }
  struct stat st{};
  ASSERT_EQ(stat("new.dat", &st), 0);
  // The mode also carries file type bits, so it is masked with 0777 first. What remains outside
  // 0600 must be zero: no access for group or others, and no execute bit.
  EXPECT_EQ(st.st_mode & 0777 & ~0600, 0u);  // owner read and write at most
  EXPECT_EQ(st.st_mode & 0600, 0600u);
}

TEST(RawFile, InvalidCodesAndLongNamesAreRefusedBeforeAnySystemCall) {
  TempDir dir;
  for (std::int32_t code : {0, 4, 7, -1}) {
    SCOPED_TRACE(code);
    // An error number of 0 beside handle -1 tells a refusal by the layer itself from a failed
    // system call, which would leave its errno.
    const Opened o = open_file(code, "x.dat");
    EXPECT_EQ(o.handle, -1);
    EXPECT_EQ(o.err, 0);
  }
  EXPECT_FALSE(std::filesystem::exists("x.dat"));

  const std::string long_name = std::string(513, 'a');
  // Blanks at the end are not counted, but 513 characters still remain here and the name is
  // refused.
  Opened o = open_file(3, long_name + "   ");
  EXPECT_EQ(o.handle, -1);
  EXPECT_EQ(o.err, 0);
  EXPECT_EQ(o.words, 0);

  // 600 characters whose last 100 are blanks: 500 remain, a name the system accepts as a path
  const std::string path = std::string(200, 'd') + "/" + std::string(200, 'e') + "/" + std::string(98, 'f');
  // The first 401 characters are the two directories, 200 + 1 + 200, which must exist before the
  // open can create the file in them. Splitting the path keeps every part below the 255 bytes
  // Linux allows for one name.
  std::filesystem::create_directories(path.substr(0, 401));
  o = open_file(3, path + std::string(100, ' '));
  EXPECT_GT(o.handle, 0);
  close_handle(o.handle);
  EXPECT_TRUE(std::filesystem::exists(path));

  std::int64_t err = -9, status = -9;
  // Either name being too long gives -17, checked once for the old and once for the new name. The
  // file must still be in place afterwards.
  dhs::cio_rename(long_name, "b.dat", err, status);
  EXPECT_EQ(status, -17);
  dhs::cio_rename(path, long_name, err, status);
  EXPECT_EQ(status, -17);
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(RawFile, ReadAtTheEndCountsWholeWordsAndSwapReversesFourByteGroups) {
  TempDir dir;
  write_file("f.dat", bytes_1_to(20));
  const Opened o = open_file(6, "f.dat");
  ASSERT_GT(o.handle, 0);
  EXPECT_EQ(o.words, 2);

  std::int64_t buf[3] = {0, 0, 0}, err = -9, count = -9;
  // Position 1 is byte 8, so 12 of the 24 bytes asked for exist. The count is 12 / 8 = 1 whole
  // word, yet all 12 bytes are in the buffer; a caller going by the count alone would miss the
  // last four.
  dhs::cio_transfer(o.handle, 2, 1, 3, buf, err, count);
  EXPECT_EQ(count, 1);  // 12 bytes read
  EXPECT_EQ(err, 0);
  EXPECT_EQ(bytes_of(buf, 12), bytes_1_to(20).substr(8, 12));

  dhs::cio_setswap(o.handle, 1);
  std::int64_t swapped[3] = {0, 0, 0};
  dhs::cio_transfer(o.handle, 2, 1, 3, swapped, err, count);
  EXPECT_EQ(count, 1);
  // Reversal works on groups of 4 bytes and not on 8-byte words: 9 10 11 12 becomes 12 11 10 9.
  // The last group is turned too, although it fills half a word.
  EXPECT_EQ(bytes_of(swapped, 12), std::string({12, 11, 10, 9, 16, 15, 14, 13, 20, 19, 18, 17}));

  std::int64_t first = 0;
  dhs::cio_transfer(o.handle, 2, 0, 1, std::span(&first, 1), err, count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(bytes_of(&first, 8), std::string({4, 3, 2, 1, 8, 7, 6, 5}));

  // past the end: nothing moved, not a failure; zero words: buffer untouched
  std::int64_t keep = 77;
  dhs::cio_transfer(o.handle, 2, 5, 1, std::span(&keep, 1), err, count);
  EXPECT_EQ(count, 0);
  dhs::cio_transfer(o.handle, 2, 0, 0, std::span(&keep, 1), err, count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(keep, 77);

  // the next open of a handle starts native
  close_handle(o.handle);
  // The system often gives a reopened file the number just closed, so a swap flag left standing
  // for that number would turn the bytes of an unrelated file.
  const Opened again = open_file(6, "f.dat");
  dhs::cio_transfer(again.handle, 2, 0, 1, std::span(&first, 1), err, count);
  EXPECT_EQ(bytes_of(&first, 8), bytes_1_to(8));
  close_handle(again.handle);
}

TEST(RawFile, WritesAtWordPositionsAndRefusesWritesThroughASwappedHandle) {
  TempDir dir;
  const Opened o = open_file(1, "w.dat");
  ASSERT_GT(o.handle, 0);
  // On a little-endian machine these two literals are stored as the bytes 1 to 16, which is what
  // the comparison with bytes_1_to relies on.
  std::int64_t words[2] = {0x0807060504030201, 0x100f0e0d0c0b0a09}, err = -9, count = -9;
  dhs::cio_transfer(o.handle, 1, 2, 2, words, err, count);
  EXPECT_EQ(count, 2);
  std::int64_t result = -9;
  dhs::cio_commit(o.handle, err, result);
  EXPECT_EQ(result, 0);
  // Writing at word 2 of an empty file leaves a gap of 16 bytes, which reads as zeros.
  EXPECT_EQ(read_file("w.dat"), std::string(16, '\0') + bytes_1_to(16));

  dhs::cio_setswap(o.handle, 1);
  dhs::cio_transfer(o.handle, 1, 0, 1, words, err, count);
  EXPECT_LT(count, 0);
  EXPECT_EQ(err, EPERM);
  // The size stays at 4 * 8 = 32 bytes after the refused write.
  EXPECT_EQ(read_file("w.dat").size(), 32u);
  dhs::cio_transfer(o.handle, 2, -1, 1, words, err, count);  // a negative position moves nothing
  EXPECT_LT(count, 0);
  close_handle(o.handle);
}

TEST(RawFile, CommitsScratchFilesWithoutWaitingAndReportsABadHandle) {
  TempDir dir;
  std::int64_t err = -9, count = -9, result = -9;
  const Opened scratch = open_file(5, "s.tmp");
  ASSERT_GT(scratch.handle, 0);
  EXPECT_FALSE(std::filesystem::exists("s.tmp"));
  std::int64_t word = 0x0102030405060708, back = 0;
  dhs::cio_transfer(scratch.handle, 1, 3, 1, std::span(&word, 1), err, count);
  dhs::cio_commit(scratch.handle, err, result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(err, 0);
  dhs::cio_transfer(scratch.handle, 2, 3, 1, std::span(&back, 1), err, count);
  EXPECT_EQ(back, word);
  close_handle(scratch.handle);

  // Nothing may be opened between the close and this commit, since a new file could take over the
  // number and the commit would then succeed.
  dhs::cio_commit(scratch.handle, err, result);  // closed now
  EXPECT_LT(result, 0);
  EXPECT_EQ(err, EBADF);
}

// Handles are kept open so that the system has to give out ever higher numbers until one reaches
// 130. All are closed at the end. The process must be allowed that many open files.
TEST(RawFile, SwapFlagsExistForHandlesAbove99) {
  TempDir dir;
  write_file("f.dat", bytes_1_to(8));
  std::vector<std::int64_t> handles;
  Opened o{};
  do {
    o = open_file(6, "f.dat");
    ASSERT_GT(o.handle, 0);
    handles.push_back(o.handle);
  } while (o.handle < 130);
  dhs::cio_setswap(o.handle, 1);
  std::int64_t w = 0, err = -9, count = -9;
  dhs::cio_transfer(o.handle, 2, 0, 1, std::span(&w, 1), err, count);
  EXPECT_EQ(bytes_of(&w, 8), std::string({4, 3, 2, 1, 8, 7, 6, 5}));
  for (std::int64_t h : handles) close_handle(h);
}

// The name is gone as soon as the open returns, but on POSIX systems the file lives on until its
// handle is closed. Clearing w before the read makes sure the 42 comes from the file.
TEST(RawFile, ScratchFileIsGoneWhileOpenAndUsable) {
  TempDir dir;
  const Opened o = open_file(5, "SCR0012");
  ASSERT_GT(o.handle, 0);
  EXPECT_FALSE(std::filesystem::exists("SCR0012"));
  std::int64_t w = 42, err = -9, count = -9;
  dhs::cio_transfer(o.handle, 1, 0, 1, std::span(&w, 1), err, count);
  w = 0;
  dhs::cio_transfer(o.handle, 2, 0, 1, std::span(&w, 1), err, count);
  EXPECT_EQ(w, 42);
  close_handle(o.handle);
  EXPECT_TRUE(std::filesystem::is_empty("."));
}

// A missing file gives status 1 with error 0, so it is told apart from a real failure, which has a
// negative status and an errno. The rows run in order, and the first one uses up a.dat.
TEST(RawFile, RenameStatuses) {
  TempDir dir;
  write_file("a.dat", "new");
  write_file("a.dat.bak", "older");
  write_file("plain", "p");
  struct Case { const char* id; const char* from; const char* to; std::int64_t status, err; };
  const Case cases[] = {
      {"replaces-target", "a.dat", "a.dat.bak", 0, 0},
      {"no-such-file", "missing.dat", "missing.dat.bak", 1, 0},
      // the existence test itself fails (a path through a plain file): the file keeps its name
      {"test-fails", "plain/x", "plain.bak", -1, ENOTDIR},
      // a directory of the new name cannot be removed: the file keeps its name
      {"target-not-removable", "plain", "full.dir", -16, EISDIR},
  };
  // Linux answers EISDIR when a directory is unlinked like a file, which is the error the last row
  // expects. The table holds just names, so creating the directory after it is early enough for
  // the loop.
  std::filesystem::create_directory("full.dir");
  write_file("full.dir/inside", "i");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::int64_t err = -9, status = -9;
    dhs::cio_rename(c.from, c.to, err, status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(err, c.err);
  }
  EXPECT_FALSE(std::filesystem::exists("a.dat"));
  EXPECT_EQ(read_file("a.dat.bak"), "new");
  EXPECT_FALSE(std::filesystem::exists("missing.dat.bak"));
  EXPECT_FALSE(std::filesystem::exists("plain.bak"));
  EXPECT_EQ(read_file("plain"), "p");
  EXPECT_EQ(read_file("full.dir/inside"), "i");
}

// The text is filled up with NULs to the length of the field. In a field shorter than the message
// it is cut and no NUL follows, so the field must not be used as a C string.
TEST(RawFile, ErrorTextIsNulFilledBehindTheText) {
  std::string text(126, '?');
  dhs::cio_errtext(2, text);
  const std::string want = std::strerror(2);
  EXPECT_EQ(text.substr(0, want.size()), want);
  EXPECT_EQ(text.substr(want.size()), std::string(126 - want.size(), '\0'));
  std::string short_field(4, '?');
  dhs::cio_errtext(2, short_field);
  EXPECT_EQ(short_field, want.substr(0, 4));
}

}  // namespace

// Record I/O: opening, formatted sequential files, positioning, the standard units and the exit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <random>
#include <span>

#include "common/test_support.hpp"
#include "platform/recio.hpp"

namespace rio = platform::recio;
using keldar_test::read_file;
using keldar_test::TempDir;
using keldar_test::write_file;

namespace {

rio::OpenSpec spec(const std::string& file, rio::Status status, rio::Form form = rio::Form::Formatted) {
  rio::OpenSpec s;
  s.file = file;
  s.status = status;
  s.form = form;
  return s;
}

std::vector<std::string> read_all_lines(int unit, int* end_status = nullptr) {
  std::vector<std::string> lines;
  std::string line;
  int s;
  while ((s = rio::read_line(unit, line)) == rio::IOS_OK) lines.push_back(line);
  if (end_status) *end_status = s;
  return lines;
}

int files_in(const std::string& dir) {
  int n = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file();
  return n;
}

// Lowers the process's limit of open files to LIMIT and opens scratch units until one is refused.
int open_scratch_files_until_refused(rlim_t limit) {
  const struct rlimit few = {limit, limit};
  ::setrlimit(RLIMIT_NOFILE, &few);
  int status = 0;
  for (int unit = 20; unit < 1000 && status == 0; ++unit) status = rio::open(unit, spec("", rio::Status::Scratch));
  return status;
}

}  // namespace

TEST(RecioOpen, StatusesOfOpen) {
  TempDir dir;
  write_file("there.txt", "old\n");
  ::mkdir("folder", 0755);
  rio::OpenSpec direct_no_recl = spec("d.bin", rio::Status::Unknown);
  direct_no_recl.access = rio::Access::Direct;
  rio::OpenSpec direct_append = direct_no_recl;
  direct_append.recl = 8;
  direct_append.position = rio::Position::Append;
  struct Case { const char* id; int unit; rio::OpenSpec s; int want; };
  const Case cases[] = {
      {"old-missing", 10, spec("missing.txt", rio::Status::Old), rio::IOS_FILE_NOT_FOUND},
      {"new-existing", 10, spec("there.txt", rio::Status::New), rio::IOS_FILE_EXISTS},
      {"old-existing", 10, spec("there.txt", rio::Status::Old), rio::IOS_OK},
      {"unknown-missing", 11, spec("made.txt", rio::Status::Unknown), rio::IOS_OK},
      {"new-missing", 12, spec("fresh.txt", rio::Status::New), rio::IOS_OK},
      {"blank-name", 13, spec("   ", rio::Status::Old), rio::IOS_NAME_ERROR},
      {"nul-inside-name", 13, spec(std::string("there.txt\0x", 11), rio::Status::Old), rio::IOS_NAME_ERROR},
      {"folder", 13, spec("folder", rio::Status::Old), rio::IOS_NAME_ERROR},
      {"missing-folder", 13, spec("nowhere/x.txt", rio::Status::New), rio::IOS_FILE_NOT_FOUND},
      {"bad-unit", -1, spec("x.txt", rio::Status::Unknown), rio::IOS_BAD_UNIT},
      {"direct-without-recl", 13, direct_no_recl, rio::IOS_BAD_KEYWORD},
      {"direct-append", 13, direct_append, rio::IOS_BAD_KEYWORD},
      {"same-file-other-unit", 14, spec("there.txt", rio::Status::Old), rio::IOS_UNIT_IN_USE},
      {"same-file-same-unit", 10, spec("there.txt", rio::Status::Old), rio::IOS_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(rio::open(c.unit, c.s), c.want);
  }
  EXPECT_EQ(read_file("there.txt"), "old\n");  // the refused NEW left it alone
  EXPECT_TRUE(rio::exists("made.txt"));
  EXPECT_FALSE(rio::is_open(13));
}

TEST(RecioOpen, InquireByUnitAndByName) {
  TempDir dir;
  ASSERT_EQ(rio::open(20, spec("a.txt  ", rio::Status::New)), 0);
  EXPECT_TRUE(rio::is_open(20));
  EXPECT_EQ(rio::file_of(20), "a.txt");
  EXPECT_EQ(rio::unit_of("a.txt"), 20);
  EXPECT_EQ(rio::unit_of(dir.path() + "/a.txt"), 20);  // the same file by another path
  EXPECT_EQ(rio::unit_of("b.txt"), -1);
  EXPECT_TRUE(rio::is_open(5));
  EXPECT_TRUE(rio::is_open(6));
  EXPECT_EQ(rio::file_of(6), "");
  // Opening the unit on another file closes the first connection.
  ASSERT_EQ(rio::open(20, spec("b.txt", rio::Status::New)), 0);
  EXPECT_EQ(rio::unit_of("a.txt"), -1);
  EXPECT_EQ(rio::unit_of("b.txt"), 20);
  EXPECT_EQ(rio::close(20), 0);
  EXPECT_FALSE(rio::is_open(20));
  EXPECT_EQ(rio::close(20), 0);  // closing a free unit
  EXPECT_EQ(rio::close(-3), rio::IOS_BAD_UNIT);
}

TEST(RecioFormatted, LineEndsOnInput) {
  TempDir dir;
  struct Case { const char* id; std::string bytes; std::vector<std::string> lines; };
  const Case cases[] = {
      {"lf", "A\nBB\n", {"A", "BB"}},
      {"crlf", "A\r\nBB\r\n", {"A", "BB"}},
      {"mixed", "A\r\n\nC\n", {"A", "", "C"}},
      {"no-last-end", "A\nBB", {"A", "BB"}},
      {"crlf-no-last-end", "A\r\nBB\r", {"A", "BB"}},
      {"empty", "", {}},
      {"blank-line", "\n", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    write_file("in.txt", c.bytes);
    ASSERT_EQ(rio::open(10, spec("in.txt", rio::Status::Old)), 0);
    int end = 0;
    EXPECT_EQ(read_all_lines(10, &end), c.lines);
    EXPECT_EQ(end, rio::IOS_EOF);
    std::string line = "x";
    EXPECT_EQ(rio::read_line(10, line), rio::IOS_EOF);  // stays at the end
    EXPECT_EQ(line, "");
    rio::close(10);
  }
}

// Lines of every length around the reader's internal chunk sizes, holding NUL bytes and inner CRs, with
// LF and CR LF ends and with and without a last line end, read back as a plain split of the bytes says.
TEST(RecioFormatted, LinesOfManyLengthsReadAsTheirBytesSay) {
  TempDir dir;
  std::string bytes;
  for (std::size_t n : {0, 1, 125, 126, 127, 128, 129, 254, 255, 256, 257, 509, 510, 511, 512, 513, 1021, 1022, 1023, 1024, 5000}) {
    std::string l;
    for (std::size_t i = 0; i < n; ++i) l.push_back(i % 97 == 5 ? '\0' : i % 89 == 7 ? '\r' : static_cast<char>('a' + i % 26));
    bytes += l + (n % 2 ? "\r\n" : "\n");
  }
  // Interface-file lines that fall across the stream's buffer ends at many offsets.
  for (std::size_t k = 0; k < 300; ++k) bytes += std::string(72, static_cast<char>('A' + k % 26)) + (k % 3 ? "\n" : "\r\n");
  for (const bool last_end : {true, false}) {
    SCOPED_TRACE(last_end ? "last line ended" : "no last line end");
    const std::string text = bytes + std::string(700, 'z') + (last_end ? "\n" : "");
    std::vector<std::string> want;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string l = text.substr(at, end - at);
      if (!l.empty() && l.back() == '\r') l.pop_back();
      want.push_back(l);
      at = end + 1;
    }
    write_file("many.txt", text);
    ASSERT_EQ(rio::open(10, spec("many.txt", rio::Status::Old)), 0);
    int end = 0;
    EXPECT_EQ(read_all_lines(10, &end), want);
    EXPECT_EQ(end, rio::IOS_EOF);
    rio::close(10);
  }
}

// A formatted sequential file as Fortran's rules describe it, on the file's bytes: a read takes the bytes
// up to the next LF (or the end) without one CR before it, or meets the end and stands after the end-file
// mark; a backspace steps over that mark, else back to the start of the line before; a write cuts the file
// at the position (after a read, rewind or backspace) and adds its line; an end-file mark cuts it there.
struct SequentialFileModel {
  std::string bytes;
  std::size_t pos = 0;
  bool after_end = false, cut = true;

  std::string read(int& status) {
    cut = true;
    if (pos >= bytes.size()) {
      after_end = true;
      status = rio::IOS_EOF;
      return "";
    }
    std::size_t end = bytes.find('\n', pos);
    const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
    if (end == std::string::npos) end = bytes.size();
    std::string l = bytes.substr(pos, end - pos);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    pos = next;
    status = 0;
    return l;
  }
  void backspace() {
    if (after_end) {
      after_end = false;
      return;
    }
    std::size_t end = pos;
    if (end > 0 && bytes[end - 1] == '\n') --end;
    const std::size_t lf = end == 0 ? std::string::npos : bytes.rfind('\n', end - 1);
    pos = lf == std::string::npos ? 0 : lf + 1;
    cut = true;
  }
  void rewind() {
    pos = 0;
    after_end = false;
    cut = true;
  }
  void write(const std::string& line) {
    bytes = bytes.substr(0, pos) + line + "\n";
    pos = bytes.size();
    after_end = cut = false;
  }
  void endfile() {
    bytes.resize(pos);
    after_end = true;
    cut = false;
  }
};

class RecioFormattedRounds : public testing::TestWithParam<int> {};

// Formatted reading as the model reads: random files of lines with NUL bytes, CRs, LF and CR LF ends, lines
// longer than the read-ahead and a last line with or without its end, read with backspaces, rewinds, writes
// and end-file marks between the reads. Every call gives the model's status and line, and the files end
// as the model's. Forty files, each from a seed of its own, ten to a test.
TEST_P(RecioFormattedRounds, ReadingFollowsTheSequentialRules) {
  TempDir dir;
  const std::string alphabet = std::string("ab \r\n\n\n", 7) + std::string(1, '\0');
  for (int round = 10 * GetParam(); round < 10 * GetParam() + 10; ++round) {
    SCOPED_TRACE(round);
    std::mt19937_64 gen(20261214 + static_cast<std::uint64_t>(round));
    std::string text;
    const std::size_t lines = gen() % 500;
    for (std::size_t i = 0; i < lines; ++i) {
      const std::size_t n = gen() % 100 == 0 ? 250000 + gen() % 300000 : gen() % 160;
      std::string l(n, 'x');
      for (char& c : l)
        if (gen() % 8 == 0) c = alphabet[gen() % alphabet.size()];
      text += l + (gen() % 3 == 0 ? "\r\n" : "\n");
    }
    if (gen() % 2) text += std::string(gen() % 100, 'z') + (gen() % 2 ? "\r" : "");
    std::vector<int> ops(400);
    for (int& op : ops) op = static_cast<int>(gen() % 100);
    write_file("ra.txt", text);
    ASSERT_EQ(rio::open(10, spec("ra.txt", rio::Status::Old)), 0);
    SequentialFileModel model{text};
    std::string line = "old";
    for (std::size_t k = 0; k < ops.size(); ++k) {
      SCOPED_TRACE(k);
      const int op = ops[k];
      if (op < 85) {
        int want = 0;
        const std::string l = model.read(want);
        ASSERT_EQ(rio::read_line(10, line), want);
        ASSERT_TRUE(line == l);
      } else if (op < 93) {
        model.backspace();
        ASSERT_EQ(rio::backspace(10), 0);
      } else if (op < 96) {
        model.rewind();
        ASSERT_EQ(rio::rewind(10), 0);
      } else if (op < 99) {
        model.write("written");
        ASSERT_EQ(rio::write_line(10, "written"), 0);
      } else {
        model.endfile();
        ASSERT_EQ(rio::endfile(10), 0);
      }
    }
    ASSERT_EQ(rio::close(10), 0);
    EXPECT_TRUE(read_file("ra.txt") == model.bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, RecioFormattedRounds, testing::Range(0, 4));

TEST(RecioFormatted, WritesLinesWithLf) {
  TempDir dir;
  ASSERT_EQ(rio::open(10, spec("out.txt", rio::Status::New)), 0);
  EXPECT_EQ(rio::write_line(10, "first"), 0);
  EXPECT_EQ(rio::write_line(10, ""), 0);
  EXPECT_EQ(rio::write_line(10, "  third  "), 0);
  ASSERT_EQ(rio::close(10), 0);
  EXPECT_EQ(read_file("out.txt"), "first\n\n  third  \n");
}

TEST(RecioFormatted, PositionsOfOldUnknownAndAppend) {
  TempDir dir;
  write_file("f.txt", "one\ntwo\n");
  // APPEND writes after the existing records.
  rio::OpenSpec app = spec("f.txt", rio::Status::Old);
  app.position = rio::Position::Append;
  ASSERT_EQ(rio::open(10, app), 0);
  EXPECT_EQ(rio::write_line(10, "three"), 0);
  rio::close(10);
  EXPECT_EQ(read_file("f.txt"), "one\ntwo\nthree\n");
  // OLD starts at the first record; a write there makes it the last record, as a sequential write does.
  ASSERT_EQ(rio::open(10, spec("f.txt", rio::Status::Old)), 0);
  std::string line;
  EXPECT_EQ(rio::read_line(10, line), 0);
  EXPECT_EQ(line, "one");
  EXPECT_EQ(rio::write_line(10, "TWO"), 0);
  rio::close(10);
  EXPECT_EQ(read_file("f.txt"), "one\nTWO\n");
  // UNKNOWN on an existing file keeps it until written.
  ASSERT_EQ(rio::open(10, spec("f.txt", rio::Status::Unknown)), 0);
  EXPECT_EQ(read_all_lines(10), (std::vector<std::string>{"one", "TWO"}));
  rio::close(10);
  // REPLACE empties it.
  ASSERT_EQ(rio::open(10, spec("f.txt", rio::Status::Replace)), 0);
  rio::close(10);
  EXPECT_EQ(read_file("f.txt"), "");
}

TEST(RecioFormatted, ReadOnlyAndWriteOnlyActions) {
  TempDir dir;
  write_file("r.txt", "data\n");
  rio::OpenSpec r = spec("r.txt", rio::Status::Old);
  r.action = rio::Action::Read;
  ASSERT_EQ(rio::open(10, r), 0);
  EXPECT_EQ(rio::write_line(10, "x"), rio::IOS_READONLY);
  EXPECT_EQ(rio::endfile(10), rio::IOS_READONLY);
  std::string line;
  EXPECT_EQ(rio::read_line(10, line), 0);
  EXPECT_EQ(line, "data");
  rio::close(10);
  rio::OpenSpec w = spec("w.txt", rio::Status::New);
  w.action = rio::Action::Write;
  ASSERT_EQ(rio::open(11, w), 0);
  EXPECT_EQ(rio::read_line(11, line), rio::IOS_NOT_FOR_READING);
  rio::close(11);
  // A file that may not be written opens for reading when no action is asked for.
  ::chmod("r.txt", 0444);
  if (::access("r.txt", W_OK) != 0) {  // not when the tests run as a user who may write anyway
    ASSERT_EQ(rio::open(12, spec("r.txt", rio::Status::Old)), 0);
    EXPECT_EQ(rio::read_line(12, line), 0);
    EXPECT_EQ(rio::write_line(12, "x"), rio::IOS_READONLY);
    rio::close(12);
  }
}

TEST(RecioFormatted, WrongKindOfCallOnAUnit) {
  TempDir dir;
  std::string line;
  std::vector<std::byte> rec;
  EXPECT_EQ(rio::read_line(30, line), rio::IOS_NOT_OPEN);
  EXPECT_EQ(rio::write_line(30, "x"), rio::IOS_NOT_OPEN);
  ASSERT_EQ(rio::open(10, spec("u.bin", rio::Status::New, rio::Form::Unformatted)), 0);
  EXPECT_EQ(rio::write_line(10, "x"), rio::IOS_RECORD_TYPE);
  rio::OpenSpec d = spec("d.bin", rio::Status::New);
  d.access = rio::Access::Direct;
  d.recl = 4;
  ASSERT_EQ(rio::open(11, d), 0);
  EXPECT_EQ(rio::read_line(11, line), rio::IOS_MIXED_ACCESS);
  EXPECT_EQ(rio::read_record(11, rec), rio::IOS_MIXED_ACCESS);
  EXPECT_EQ(rio::rewind(11), rio::IOS_MIXED_ACCESS);
  std::byte four[4]{};
  EXPECT_EQ(rio::write_direct(10, 1, four), rio::IOS_MIXED_ACCESS);
}

// Reads and writes that alternate between units, with a unit closed and its number connected again to
// another file (or left closed) in between, each reach the unit's present connection.
TEST(RecioFormatted, UnitsClosedAndConnectedAgainBetweenReads) {
  TempDir dir;
  write_file("a.txt", "a1\na2\n");
  write_file("b.txt", "b1\nb2\n");
  write_file("c.txt", "c1\nc2\n");
  std::string line;
  ASSERT_EQ(rio::open(40, spec("a.txt", rio::Status::Old)), 0);
  ASSERT_EQ(rio::open(41, spec("b.txt", rio::Status::Old)), 0);
  ASSERT_EQ(rio::read_line(40, line), 0);
  EXPECT_EQ(line, "a1");
  ASSERT_EQ(rio::close(40), 0);
  EXPECT_EQ(rio::read_line(40, line), rio::IOS_NOT_OPEN);
  ASSERT_EQ(rio::read_line(41, line), 0);
  EXPECT_EQ(line, "b1");
  ASSERT_EQ(rio::open(40, spec("c.txt", rio::Status::Old)), 0);
  ASSERT_EQ(rio::read_line(40, line), 0);
  EXPECT_EQ(line, "c1");
  ASSERT_EQ(rio::close(41), 0);
  ASSERT_EQ(rio::open(41, spec("d.txt", rio::Status::New)), 0);
  ASSERT_EQ(rio::write_line(41, "d1"), 0);
  ASSERT_EQ(rio::read_line(40, line), 0);
  EXPECT_EQ(line, "c2");
  ASSERT_EQ(rio::close(41), 0);
  ASSERT_EQ(rio::close(40), 0);
  EXPECT_EQ(rio::write_line(41, "x"), rio::IOS_NOT_OPEN);
  EXPECT_EQ(read_file("d.txt"), "d1\n");
}

TEST(RecioFormatted, RewindBackspaceAndEndfile) {
  TempDir dir;
  ASSERT_EQ(rio::open(10, spec("p.txt", rio::Status::New)), 0);
  for (const char* s : {"r1", "r2", "r3"}) ASSERT_EQ(rio::write_line(10, s), 0);
  std::string line;
  EXPECT_EQ(rio::backspace(10), 0);  // back over the record just written
  EXPECT_EQ(rio::read_line(10, line), 0);
  EXPECT_EQ(line, "r3");
  EXPECT_EQ(rio::rewind(10), 0);
  EXPECT_EQ(read_all_lines(10), (std::vector<std::string>{"r1", "r2", "r3"}));
  // After the end was met, the first backspace steps back over the end-file mark only.
  EXPECT_EQ(rio::backspace(10), 0);
  EXPECT_EQ(rio::read_line(10, line), rio::IOS_EOF);
  EXPECT_EQ(rio::backspace(10), 0);
  EXPECT_EQ(rio::backspace(10), 0);
  EXPECT_EQ(rio::read_line(10, line), 0);
  EXPECT_EQ(line, "r3");
  // ENDFILE after the first record cuts the rest.
  EXPECT_EQ(rio::rewind(10), 0);
  EXPECT_EQ(rio::read_line(10, line), 0);
  EXPECT_EQ(rio::endfile(10), 0);
  EXPECT_EQ(rio::read_line(10, line), rio::IOS_EOF);
  EXPECT_EQ(rio::rewind(10), 0);
  EXPECT_EQ(rio::backspace(10), 0);  // at the first record: nothing to do
  EXPECT_EQ(read_all_lines(10), (std::vector<std::string>{"r1"}));
  rio::close(10);
  EXPECT_EQ(read_file("p.txt"), "r1\n");
  // A last line without its end is one record for backspace too.
  write_file("q.txt", "a\r\nbb");
  ASSERT_EQ(rio::open(11, spec("q.txt", rio::Status::Old)), 0);
  read_all_lines(11);
  EXPECT_EQ(rio::backspace(11), 0);
  EXPECT_EQ(rio::backspace(11), 0);
  EXPECT_EQ(rio::read_line(11, line), 0);
  EXPECT_EQ(line, "bb");
  EXPECT_EQ(rio::backspace(11), 0);
  EXPECT_EQ(rio::backspace(11), 0);
  EXPECT_EQ(rio::read_line(11, line), 0);
  EXPECT_EQ(line, "a");
  rio::close(11);
}

// Backspace after a write and after a read in the middle, on both sequential forms: the record stepped
// back over is read again, and a write there becomes the last record (what followed is cut).
TEST(RecioPositioning, BackspaceAfterWriteAndAfterReadOnBothForms) {
  TempDir dir;
  struct Case { const char* id; rio::Form form; std::string bytes; };
  const Case cases[] = {
      {"formatted", rio::Form::Formatted, "r1\nX\n"},
      {"unformatted", rio::Form::Unformatted, std::string("\x02\0\0\0r1\x02\0\0\0\x01\0\0\0X\x01\0\0\0", 19)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const bool text = c.form == rio::Form::Formatted;
    auto put = [&](std::string_view s) {
      return text ? rio::write_line(10, s) : rio::write_record(10, std::as_bytes(std::span(s.data(), s.size())));
    };
    auto get = [&](std::string& s) {
      if (text) return rio::read_line(10, s);
      std::vector<std::byte> r;
      const int st = rio::read_record(10, r);
      s.assign(reinterpret_cast<const char*>(r.data()), r.size());
      return st;
    };
    std::remove("b.dat");
    ASSERT_EQ(rio::open(10, spec("b.dat", rio::Status::New, c.form)), 0);
    for (const char* s : {"r1", "r2", "r3"}) ASSERT_EQ(put(s), 0);
    std::string got;
    EXPECT_EQ(rio::backspace(10), 0);  // after a write
    EXPECT_EQ(get(got), 0);
    EXPECT_EQ(got, "r3");
    EXPECT_EQ(rio::rewind(10), 0);
    EXPECT_EQ(get(got), 0);
    EXPECT_EQ(get(got), 0);
    EXPECT_EQ(rio::backspace(10), 0);  // after a read in the middle
    EXPECT_EQ(get(got), 0);
    EXPECT_EQ(got, "r2");
    EXPECT_EQ(rio::backspace(10), 0);
    EXPECT_EQ(put("X"), 0);  // takes the place of r2; r3 goes
    EXPECT_EQ(rio::backspace(10), 0);
    EXPECT_EQ(get(got), 0);
    EXPECT_EQ(got, "X");
    EXPECT_EQ(get(got), rio::IOS_EOF);
    ASSERT_EQ(rio::close(10), 0);
    EXPECT_EQ(read_file("b.dat"), c.bytes);
  }
}

// Pipes and devices have nothing to cut before a write and no size to hold a record marker against; a
// line that never ends there is refused at the limit instead of being read for ever. A pipe is used when
// opened as a file that may be created; named as an existing file to read it is refused at once.
TEST(RecioDevices, PipesAndDevicesAreReadAndWritten) {
  TempDir dir;
  ASSERT_EQ(rio::open(10, spec("/dev/null", rio::Status::Old)), 0);
  EXPECT_EQ(rio::write_line(10, "gone"), 0);
  EXPECT_EQ(rio::close(10), 0);

  ASSERT_EQ(::mkfifo("text.pipe", 0600), 0);
  ASSERT_EQ(rio::open(11, spec("text.pipe", rio::Status::Unknown)), 0);  // read and write: opens at once
  EXPECT_EQ(rio::write_line(11, "through the pipe"), 0);
  EXPECT_EQ(rio::flush(11), 0);
  const int reader = ::open("text.pipe", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  char buf[64] = {};
  EXPECT_EQ(::read(reader, buf, sizeof buf - 1), 17);
  EXPECT_STREQ(buf, "through the pipe\n");
  ::close(reader);
  rio::close(11);

  ASSERT_EQ(::mkfifo("records.pipe", 0600), 0);
  ASSERT_EQ(rio::open(12, spec("records.pipe", rio::Status::Unknown, rio::Form::Unformatted)), 0);
  const int writer = ::open("records.pipe", O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  const std::string record("\x04\0\0\0abcd\x04\0\0\0", 12);
  ASSERT_EQ(::write(writer, record.data(), record.size()), 12);
  ::close(writer);
  std::vector<std::byte> got;
  EXPECT_EQ(rio::read_record(12, got), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.data()), got.size()), "abcd");
  rio::close(12);

  for (const rio::Action action : {rio::Action::Read, rio::Action::ReadWrite, rio::Action::Write}) {
    rio::OpenSpec old_pipe = spec("text.pipe", rio::Status::Old);
    old_pipe.action = action;
    EXPECT_EQ(rio::open(14, old_pipe), rio::IOS_NAME_ERROR);
    EXPECT_FALSE(rio::is_open(14));
  }

  ASSERT_EQ(rio::open(13, spec("/dev/zero", rio::Status::Old)), 0);
  std::string line;
  EXPECT_EQ(rio::read_line(13, line), rio::IOS_RECORD_TOO_LONG);
  EXPECT_EQ(line, "");
  rio::close(13);
}

// The system's refusals reach the caller as their status numbers: a device that is always full, and a
// process that may open no more files.
TEST(RecioOpen, NoSpaceLeftAndTooManyOpenFiles) {
  TempDir dir;
  ASSERT_EQ(rio::open(10, spec("/dev/full", rio::Status::Old)), 0);
  EXPECT_EQ(rio::write_line(10, "no room"), 0);  // still in the buffer
  EXPECT_EQ(rio::flush(10), rio::IOS_NO_SPACE);
  rio::close(10);
  rio::OpenSpec d = spec("/dev/full", rio::Status::Old, rio::Form::Unformatted);
  d.access = rio::Access::Direct;
  d.recl = 8;
  ASSERT_EQ(rio::open(11, d), 0);
  const std::byte eight[8]{};
  EXPECT_EQ(rio::write_direct(11, 1, eight), rio::IOS_NO_SPACE);
  rio::close(11);
  EXPECT_EXIT(std::exit(open_scratch_files_until_refused(16) == rio::IOS_TOO_MANY_FILES ? 0 : 1),
              testing::ExitedWithCode(0), "");
}

TEST(RecioFormatted, OverlongLineIsRefusedAndSkipped) {
  TempDir dir;
  write_file("big.txt", std::string((16 << 20) + 5, 'x') + "\nnext\n");
  ASSERT_EQ(rio::open(10, spec("big.txt", rio::Status::Old)), 0);
  std::string line;
  EXPECT_EQ(rio::read_line(10, line), rio::IOS_RECORD_TOO_LONG);
  EXPECT_EQ(rio::read_line(10, line), 0);
  EXPECT_EQ(line, "next");
  rio::close(10);
}

namespace {

// A line of the longest length and what follows it in the file: the status of the first read and whether
// it gives the whole line.
struct LimitCase {
  const char* id;
  const char* tail;
  int status;
  bool whole;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.id; }

class RecioFormatted : public testing::TestWithParam<LimitCase> {};

}  // namespace

// At the limit the line end may be LF, CR LF or a CR that ends the file; one character more is refused
// whatever the line end, and the next line is read after it.
TEST_P(RecioFormatted, LineEndsAtTheLimit) {
  const LimitCase& c = GetParam();
  TempDir dir;
  const std::string full(rio::MAX_TEXT_RECORD, 'x');
  const std::string tail = c.tail;
  write_file("edge.txt", full + tail);
  ASSERT_EQ(rio::open(10, spec("edge.txt", rio::Status::Old)), 0);
  std::string line;
  EXPECT_EQ(rio::read_line(10, line), c.status);
  EXPECT_EQ(line.size(), c.whole ? full.size() : 0u);
  if (tail.size() > 2) {
    EXPECT_EQ(rio::read_line(10, line), 0);
    EXPECT_EQ(line, "next");
  }
  EXPECT_EQ(rio::read_line(10, line), rio::IOS_EOF);
  rio::close(10);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, RecioFormatted,
                         testing::Values(LimitCase{"lf", "\nnext\n", 0, true}, LimitCase{"cr_lf", "\r\nnext\r\n", 0, true},
                                         LimitCase{"cr_at_end", "\r", 0, true},
                                         LimitCase{"one_more_lf", "y\nnext\n", rio::IOS_RECORD_TOO_LONG, false},
                                         LimitCase{"one_more_cr_lf", "y\r\nnext\r\n", rio::IOS_RECORD_TOO_LONG, false},
                                         LimitCase{"cr_inside", "\ry\nnext\n", rio::IOS_RECORD_TOO_LONG, false}),
                         [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.id); });

TEST(RecioScratch, GoneAfterCloseAndAfterExit) {
  TempDir dir;
  ::mkdir("tmp", 0755);
  const std::string tmp = dir.path() + "/tmp";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  rio::OpenSpec s = spec("ignored.txt", rio::Status::Scratch, rio::Form::Unformatted);
  ASSERT_EQ(rio::open(40, s), 0);
  const std::byte b[3]{std::byte{1}, std::byte{2}, std::byte{3}};
  EXPECT_EQ(rio::write_record(40, b), 0);
  EXPECT_EQ(rio::rewind(40), 0);
  std::vector<std::byte> back;
  EXPECT_EQ(rio::read_record(40, back), 0);
  EXPECT_EQ(back.size(), 3u);
  EXPECT_EQ(files_in(tmp), 0);
  EXPECT_EQ(rio::close(40), 0);
  EXPECT_EQ(files_in(tmp), 0);
  EXPECT_FALSE(rio::exists("ignored.txt"));
  EXPECT_EXIT(
      {
        rio::open(41, s);
        rio::write_line(41, "scratch");
        rio::exit_program(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(files_in(tmp), 0);
  EXPECT_EQ(files_in(dir.path()), 0);
}

TEST(RecioExit, FlushesAndClosesEveryUnitThenEndsWithTheCode) {
  TempDir dir;
  EXPECT_EXIT(
      {
        rio::open(6, spec("KELDAR.MLG", rio::Status::New));
        rio::write_line(6, "listing line");
        rio::open(33, spec("other.txt", rio::Status::New));
        rio::write_line(33, "other line");
        rio::exit_program(3);
      },
      testing::ExitedWithCode(3), "");
  EXPECT_EQ(read_file("KELDAR.MLG"), "listing line\n");
  EXPECT_EQ(read_file("other.txt"), "other line\n");
  // A normal end of the process (the return from main ends through exit) writes the units as well.
  EXPECT_EXIT(
      {
        rio::open(34, spec("late.txt", rio::Status::New));
        rio::write_line(34, "written at the end");
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(read_file("late.txt"), "written at the end\n");
}

TEST(RecioStandardUnits, ListingOnUnitSixThenBackToStandardOutput) {
  TempDir dir;
  testing::internal::CaptureStdout();
  EXPECT_EQ(rio::write_line(6, "before"), 0);
  ASSERT_EQ(rio::open(6, spec("KELDAR.MLG", rio::Status::New)), 0);
  EXPECT_EQ(rio::file_of(6), "KELDAR.MLG");
  EXPECT_EQ(rio::write_line(6, "in the listing"), 0);
  EXPECT_EQ(rio::close(6), 0);
  EXPECT_TRUE(rio::is_open(6));
  EXPECT_EQ(rio::write_line(6, "after"), 0);
  rio::flush(6);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "before\nafter\n");
  EXPECT_EQ(read_file("KELDAR.MLG"), "in the listing\n");
  EXPECT_EQ(rio::close(6), 0);  // closing standard output only flushes it
  EXPECT_TRUE(rio::is_open(6));
}

TEST(RecioStandardUnits, UnitFiveReadsStandardInput) {
  TempDir dir;
  write_file("in.txt", "l1\r\nl2\n");
  // Unit 5 reads the process's standard input, here a file put in its place.
  ASSERT_NE(std::freopen("in.txt", "r", stdin), nullptr);
  EXPECT_EQ(read_all_lines(5), (std::vector<std::string>{"l1", "l2"}));
  EXPECT_EQ(rio::write_line(5, "x"), rio::IOS_READONLY);
  // Unit 5 can be opened on a file (the input file) and goes back to standard input when closed.
  write_file("inp.txt", "from file\n");
  ASSERT_EQ(rio::open(5, spec("inp.txt", rio::Status::Old)), 0);
  std::string line;
  EXPECT_EQ(rio::read_line(5, line), 0);
  EXPECT_EQ(line, "from file");
  EXPECT_EQ(rio::close(5), 0);
  EXPECT_TRUE(rio::is_open(5));
  EXPECT_EQ(rio::file_of(5), "");
}

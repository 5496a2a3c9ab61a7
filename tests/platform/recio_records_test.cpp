// Record I/O: unformatted sequential records and direct-access records, their byte layout from the
// description, damaged markers, and files exchanged with a Fortran compiler's own run time.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "platform/recio.hpp"

namespace rio = platform::recio;
using keldar_test::read_file;
using keldar_test::run_command;
using keldar_test::TempDir;
using keldar_test::write_file;

namespace {

// Access and the other fields keep their OpenSpec defaults. The sequential tests use the result as
// it is, and direct() builds on it.
rio::OpenSpec unformatted(const std::string& file, rio::Status status) {
  rio::OpenSpec s;
  s.file = file;
  s.status = status;
  s.form = rio::Form::Unformatted;
  return s;
}

rio::OpenSpec direct(const std::string& file, rio::Status status, std::int64_t recl,
                     rio::Form form = rio::Form::Unformatted) {
  // The form set by unformatted() is overwritten below, so a Formatted argument takes effect. The
  // record length is in bytes.
  rio::OpenSpec s = unformatted(file, status);
  s.access = rio::Access::Direct;
  s.recl = recl;
  s.form = form;
  return s;
}

// A record assembled from 8-character names and 4- or 8-byte reals, as a caller builds it.
struct Record {
  // Items are joined without gaps or alignment: a name and four 4-byte reals give 8 + 16 = 24
  // bytes.
  std::vector<std::byte> bytes;
  // The parameter type accepts just arrays of 9 characters, so a literal that is not exactly 8
  // characters long fails to compile. The closing NUL is not copied.
  Record& text(const char (&s)[9]) { return raw(s, 8); }
  Record& r4(float v) { return raw(&v, 4); }
  Record& r8(double v) { return raw(&v, 8); }
  // Copies n bytes in the machine's own byte order and returns the same object for chaining. A
  // temporary Record lives to the end of the full expression, so its bytes can be passed straight
  // to a write call.
  Record& raw(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::byte*>(p);
    bytes.insert(bytes.end(), b, b + n);
    return *this;
  }
};

// The length comes from the vector, so zero bytes inside a record are kept.
std::string as_text(const std::vector<std::byte>& b) {
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// memcpy avoids an unaligned access, as pos need not be a multiple of 4. The caller must make sure
// that pos + 4 does not exceed the size, which is why the tests assert the record size first.
float r4_at(const std::vector<std::byte>& b, std::size_t pos) {
  float v;
  std::memcpy(&v, b.data() + pos, 4);
  return v;
}

// Needs 8 bytes from pos onward, under the same conditions as r4_at.
double r8_at(const std::vector<std::byte>& b, std::size_t pos) {
  double v;
  std::memcpy(&v, b.data() + pos, 8);
  return v;
}

// Zero-filled upper-case digits, as the Fortran Z8.8 and Z16.16 formats print them: 1.5f has the
// bits 3FC00000. The buffer holds the 16 digits of a 64-bit value and the NUL.
std::string hex(std::uint64_t v, int digits) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(v));
  return buf;
}

}  // namespace

TEST(RecioUnformatted, ByteLayoutOfRecords) {
  TempDir dir;
  ASSERT_EQ(rio::open(10, unformatted("u.bin", rio::Status::New)), 0);
  EXPECT_EQ(rio::write_record(10, Record().text("ABCDEFGH").bytes), 0);
  EXPECT_EQ(rio::write_record(10, {}), 0);  // an empty record is two markers
  std::vector<std::byte> big(300, std::byte{0x5A});
  EXPECT_EQ(rio::write_record(10, big), 0);
  ASSERT_EQ(rio::close(10), 0);
  // Each record stands between two copies of its byte count, 4 bytes each with the lowest byte
  // first: 300 is 0x12C, stored as 2C 01 00 00. The byte 0x5A is the letter Z. The file is 16 + 8
  // + 308 = 332 bytes long, and the explicit lengths keep the NULs in the literals.
  const std::string want = std::string("\x08\0\0\0ABCDEFGH\x08\0\0\0", 16) + std::string(8, '\0') +
                           std::string("\x2C\x01\0\0", 4) + std::string(300, 'Z') + std::string("\x2C\x01\0\0", 4);
  EXPECT_EQ(read_file("u.bin"), want);
  ASSERT_EQ(rio::open(10, unformatted("u.bin", rio::Status::Old)), 0);
  std::vector<std::byte> rec;
  EXPECT_EQ(rio::read_record(10, rec), 0);
  EXPECT_EQ(as_text(rec), "ABCDEFGH");
  EXPECT_EQ(rio::read_record(10, rec), 0);
  // An empty record is a successful read with no bytes, distinct from the end of the file, which
  // has its own code.
  EXPECT_TRUE(rec.empty());
  EXPECT_EQ(rio::read_record(10, rec), 0);
  EXPECT_EQ(rec, big);
  EXPECT_EQ(rio::read_record(10, rec), rio::IOS_EOF);
  // Backspace: first over the end-file mark, then one record at a time.
  EXPECT_EQ(rio::backspace(10), 0);
  // This step goes back over the 300-byte record and the next over the empty one, so the reads
  // that follow return the empty record and then the big one.
  EXPECT_EQ(rio::backspace(10), 0);
  EXPECT_EQ(rio::backspace(10), 0);
  EXPECT_EQ(rio::read_record(10, rec), 0);
  EXPECT_TRUE(rec.empty());
  EXPECT_EQ(rio::read_record(10, rec), 0);
  EXPECT_EQ(rec, big);
  rio::close(10);
}

TEST(RecioUnformatted, MarkerThatCannotBeRightIsAnErrorNotTheEnd) {
  TempDir dir;
  // A sound record comes first in each file, so opening and the first read must succeed and the
  // damage is met at the second read.
  const std::string good = std::string("\x04\0\0\0abcd\x04\0\0\0", 12);
  struct Case { const char* id; std::string bytes; };
  // Read as a count, the letters GNOD give 0x444F4E47, over a thousand million bytes. FC FF FF FF
  // is -4 as a signed number, and FF FF FF 7F is 2147483647. Where an escape is followed by "abcd"
  // the literal is split, because a to d are hex digits and would be taken into the escape.
  const Case cases[] = {
      {"text-file", "GNODE      1.00000000E+00\n"},
      {"short-marker", std::string("\x04\0", 2)},
      {"count-past-end", std::string("\x10\0\0\0abcd\x10\0\0\0", 12)},
      {"closing-marker-differs", std::string("\x04\0\0\0abcd\x05\0\0\0", 12)},
      {"closing-marker-missing", std::string("\x04\0\0\0abcd", 8)},
      {"negative-count", std::string("\xFC\xFF\xFF\xFF" "abcd\xFC\xFF\xFF\xFF", 12)},
      {"huge-count", std::string("\xFF\xFF\xFF\x7F" "abcd", 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    write_file("bad.bin", good + c.bytes);
    ASSERT_EQ(rio::open(10, unformatted("bad.bin", rio::Status::Old)), 0);
    std::vector<std::byte> rec;
    EXPECT_EQ(rio::read_record(10, rec), 0);
    EXPECT_EQ(as_text(rec), "abcd");
    EXPECT_EQ(rio::read_record(10, rec), rio::IOS_BAD_UNFORMATTED);
    // The vector still held "abcd" from the first read, so a failed read must clear it rather than
    // leave old data behind.
    EXPECT_TRUE(rec.empty());
    rio::close(10);
  }
}

TEST(RecioDirect, RecordPlacementAndPadding) {
  TempDir dir;
  ASSERT_EQ(rio::open(10, direct("d.bin", rio::Status::New, 8)), 0);
  // Record n starts at byte (n - 1) * 8, so record 3 goes to byte 16. Writing it first leaves a
  // gap where records 1 and 2 belong.
  EXPECT_EQ(rio::write_direct(10, 3, Record().text("THIRD...").bytes), 0);
  EXPECT_EQ(rio::write_direct(10, 1, Record().raw("ab", 2).bytes), 0);  // padded with zero bytes
  EXPECT_EQ(read_file("d.bin"), std::string("ab\0\0\0\0\0\0", 8) + std::string(8, '\0') + "THIRD...");
  std::vector<std::byte> buf(8);
  EXPECT_EQ(rio::read_direct(10, 3, buf), 0);
  EXPECT_EQ(as_text(buf), "THIRD...");
  EXPECT_EQ(rio::read_direct(10, 2, buf), 0);  // inside the file, never written
  EXPECT_EQ(buf, std::vector<std::byte>(8));
  std::vector<std::byte> part(3);
  EXPECT_EQ(rio::read_direct(10, 3, part), 0);  // fewer bytes than the record holds
  EXPECT_EQ(as_text(part), "THI");
  struct Case { const char* id; std::int64_t rec; std::size_t n; bool write; int want; };
  // The file holds 24 / 8 = 3 records, so record 4 is the first one past the end. For record 2^61
  // the offset (2^61 - 1) * 8 does not fit in a signed 64-bit integer, and the number is refused
  // before anything is written.
  const Case cases[] = {
      {"read-past-end", 4, 8, false, rio::IOS_EOF},
      {"read-far-past-end", 1000, 8, false, rio::IOS_EOF},
      {"record-zero", 0, 8, false, rio::IOS_BAD_RECORD_NUMBER},
      {"record-negative", -2, 8, true, rio::IOS_BAD_RECORD_NUMBER},
      {"record-overflowing-offset", std::int64_t{1} << 61, 8, true, rio::IOS_BAD_RECORD_NUMBER},
      {"read-longer-than-recl", 1, 9, false, rio::IOS_END_OF_RECORD},
      {"write-longer-than-recl", 1, 9, true, rio::IOS_RECORD_OVERFLOW},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<std::byte> b(c.n);
    EXPECT_EQ(c.write ? rio::write_direct(10, c.rec, b) : rio::read_direct(10, c.rec, b), c.want);
  }
  rio::close(10);
  // The refused writes must not have changed the length: still three records of 8 bytes.
  EXPECT_EQ(read_file("d.bin").size(), 24u);
  // A file whose length is not a whole number of records: the short last record reads as the end.
  write_file("short.bin", std::string(12, 'x'));
  ASSERT_EQ(rio::open(11, direct("short.bin", rio::Status::Old, 8)), 0);
  EXPECT_EQ(rio::read_direct(11, 2, buf), rio::IOS_EOF);
  // Record 2 starts at byte 8 and has 4 bytes left. A request for 8 met the end of the file, but
  // this one needs just 3 and succeeds.
  EXPECT_EQ(rio::read_direct(11, 2, part), 0);
  rio::close(11);
  // A formatted direct file pads with blanks.
  ASSERT_EQ(rio::open(12, direct("f.txt", rio::Status::New, 6, rio::Form::Formatted)), 0);
  EXPECT_EQ(rio::write_direct(12, 2, Record().raw("ab", 2).bytes), 0);
  rio::close(12);
  // Blanks fill up the record that was written; the skipped record 1 still holds zero bytes, even
  // in a formatted file.
  EXPECT_EQ(read_file("f.txt"), std::string(6, '\0') + "ab    ");
  // A record far past the end: the file grows to hold it, and the records before it read as zero bytes.
  ASSERT_EQ(rio::open(13, direct("far.bin", rio::Status::New, 8)), 0);
  // Record 1000 starts at byte 999 * 8 = 7992, which makes the file 8000 bytes long. Record 1001
  // would start exactly at the end.
  EXPECT_EQ(rio::write_direct(13, 1000, Record().text("FAR-AWAY").bytes), 0);
  EXPECT_EQ(rio::read_direct(13, 1000, buf), 0);
  EXPECT_EQ(as_text(buf), "FAR-AWAY");
  EXPECT_EQ(rio::read_direct(13, 500, buf), 0);
  EXPECT_EQ(buf, std::vector<std::byte>(8));
  EXPECT_EQ(rio::read_direct(13, 1001, buf), rio::IOS_EOF);
  rio::close(13);
  EXPECT_EQ(read_file("far.bin").size(), 8000u);
}

TEST(RecioDirect, ReadOnlyUnit) {
  TempDir dir;
  write_file("r.bin", std::string(8, 'r'));
  // A length of 4 divides the 8 bytes into two records, so the read of record 2 is valid.
  rio::OpenSpec s = direct("r.bin", rio::Status::Old, 4);
  s.action = rio::Action::Read;
  ASSERT_EQ(rio::open(10, s), 0);
  std::vector<std::byte> b(4);
  EXPECT_EQ(rio::read_direct(10, 2, b), 0);
  // The record number and the length are both acceptable here, so the refusal comes from the
  // unit's read-only action.
  EXPECT_EQ(rio::write_direct(10, 1, b), rio::IOS_READONLY);
  rio::close(10);
}

// Files exchanged with a Fortran program built at test time by the Fortran compiler: it reads the
// unformatted and direct-access files we wrote and prints their values as bit patterns, and writes files
// of its own that we read back.
TEST(RecioFortran, RecordsExchangedWithAFortranProgram) {
  const std::string fc = KELDAR_GFORTRAN;
  // GTEST_SKIP returns from the test, so nothing below runs with an empty compiler command.
  if (fc.empty()) GTEST_SKIP() << "no Fortran compiler found: the exchange with a Fortran run time is not tested";
  TempDir dir;
  // One Fortran write statement makes one record, and one read consumes a whole record even when
  // its list is shorter. The direct files use recl=12: a name of 8 bytes and one 4-byte real.
  // Unlike the others, the fifth read has iostat, so reaching the end gives a negative value and
  // prints T instead of stopping the program.
  write_file("exchange.f90", R"(program exchange
  implicit none
  character(len=8) :: name
  real(4) :: a(4), b(2), c
  real(8) :: d(2)
  integer :: ios, i
  open(10, file='us.bin', form='unformatted', access='sequential', status='old')
  read(10) name, a
  write(*, '(A8,4(1X,Z8.8))') name, (transfer(a(i), 0), i = 1, 4)
  read(10) name, d
  write(*, '(A8,2(1X,Z16.16))') name, (transfer(d(i), 0_8), i = 1, 2)
  read(10) b
  write(*, '(2(1X,Z8.8))') (transfer(b(i), 0), i = 1, 2)
  read(10) name, c
  write(*, '(A8,1X,Z8.8)') name, transfer(c, 0)
  read(10, iostat=ios) name
  write(*, '(A,L1)') 'end ', ios < 0
  close(10)
  open(11, file='us.dir', form='unformatted', access='direct', recl=12, status='old')
  read(11, rec=3) name, c
  write(*, '(A8,1X,Z8.8)') name, transfer(c, 0)
  read(11, rec=1) name, c
  write(*, '(A8,1X,Z8.8)') name, transfer(c, 0)
  close(11)
  open(12, file='them.bin', form='unformatted', access='sequential', status='replace')
  write(12) 'BNDISPL ', 1.5, -2.25, 1.0e10, 0.125
  write(12) 'DPREC   ', 0.1d0, -1.0d300
  write(12) (real(i), i = 1, 6)
  write(12) 'TAIL    '
  close(12)
  open(13, file='them.dir', form='unformatted', access='direct', recl=12, status='replace')
  write(13, rec=2) 'SECOND  ', 2.5
  close(13)
end program exchange
)");
  auto built = run_command(fc + " -o exchange exchange.f90");
  ASSERT_EQ(built.exit_code, 0) << built.err;

  // Our side writes first.
  ASSERT_EQ(rio::open(10, unformatted("us.bin", rio::Status::New)), 0);
  EXPECT_EQ(rio::write_record(10, Record().text("GNODE   ").r4(1.5f).r4(-2.25f).r4(1.0e10f).r4(0.125f).bytes), 0);
  EXPECT_EQ(rio::write_record(10, Record().text("HIGHPREC").r8(0.1).r8(-1.0e300).bytes), 0);
  Record six;
  // Quarters from 0.25 to 1.5 are exact in binary, so the first two can be expected as 0.25 and
  // 0.5 without rounding.
  for (int i = 1; i <= 6; ++i) six.r4(float(i) / 4);
  EXPECT_EQ(rio::write_record(10, six.bytes), 0);  // the Fortran side reads two values of six
  EXPECT_EQ(rio::write_record(10, Record().text("LAST    ").r4(42.0f).bytes), 0);
  ASSERT_EQ(rio::close(10), 0);
  ASSERT_EQ(rio::open(11, direct("us.dir", rio::Status::New, 12)), 0);
  // The records are written out of order and record 2 is left out. The Fortran side also reads 3
  // before 1, so each record must be found by its number.
  EXPECT_EQ(rio::write_direct(11, 3, Record().text("RECORD3 ").r4(3.0f).bytes), 0);
  EXPECT_EQ(rio::write_direct(11, 1, Record().text("RECORD1 ").r4(-1.0f).bytes), 0);
  ASSERT_EQ(rio::close(11), 0);

  // Both units are closed by now, because the program opens the same files from another process.
  // It also creates the two files read further down, so it has to run before them.
  auto ran = run_command("./exchange");
  ASSERT_EQ(ran.exit_code, 0) << ran.err;
  // The leading blank stands for the 1X in the Fortran formats. Comparing bit patterns shows a
  // difference that rounded decimal output could hide.
  auto b4 = [](float v) { return std::string(" ").append(hex(std::bit_cast<std::uint32_t>(v), 8)); };
  auto b8 = [](double v) { return std::string(" ").append(hex(std::bit_cast<std::uint64_t>(v), 16)); };
  // One line for each write statement, in program order. The third has no name in front, as that
  // record holds just reals.
  const std::string want = "GNODE   " + b4(1.5f) + b4(-2.25f) + b4(1.0e10f) + b4(0.125f) + "\n" +
                           "HIGHPREC" + b8(0.1) + b8(-1.0e300) + "\n" + b4(0.25f) + b4(0.5f) + "\n" +
                           "LAST    " + b4(42.0f) + "\n" + "end T\n" + "RECORD3 " + b4(3.0f) + "\n" +
                           "RECORD1 " + b4(-1.0f) + "\n";
  EXPECT_EQ(ran.out, want);

  // The Fortran side's records read by us.
  ASSERT_EQ(rio::open(12, unformatted("them.bin", rio::Status::Old)), 0);
  std::vector<std::byte> rec;
  ASSERT_EQ(rio::read_record(12, rec), 0);
  // 8 + 4 * 4 = 24 bytes. The same size fits the next two records as well: 8 + 2 * 8, and 6 * 4.
  // The assertion keeps the reads at fixed offsets inside the vector.
  ASSERT_EQ(rec.size(), 24u);
  EXPECT_EQ(as_text(rec).substr(0, 8), "BNDISPL ");
  EXPECT_EQ(r4_at(rec, 8), 1.5f);
  EXPECT_EQ(r4_at(rec, 12), -2.25f);
  EXPECT_EQ(r4_at(rec, 16), 1.0e10f);
  EXPECT_EQ(r4_at(rec, 20), 0.125f);
  ASSERT_EQ(rio::read_record(12, rec), 0);
  ASSERT_EQ(rec.size(), 24u);
  EXPECT_EQ(as_text(rec).substr(0, 8), "DPREC   ");
  // Exact comparison works because both sides store 0.1 as the same nearest 8-byte value.
  EXPECT_EQ(r8_at(rec, 8), 0.1);
  EXPECT_EQ(r8_at(rec, 16), -1.0e300);
  ASSERT_EQ(rio::read_record(12, rec), 0);  // the caller takes two values of six; the next read goes on
  ASSERT_EQ(rec.size(), 24u);
  // The Fortran program writes the whole numbers 1 to 6 here, not the quarters sent the other way.
  EXPECT_EQ(r4_at(rec, 0), 1.0f);
  EXPECT_EQ(r4_at(rec, 4), 2.0f);
  ASSERT_EQ(rio::read_record(12, rec), 0);
  EXPECT_EQ(as_text(rec), "TAIL    ");
  EXPECT_EQ(rio::read_record(12, rec), rio::IOS_EOF);
  rio::close(12);
  ASSERT_EQ(rio::open(13, direct("them.dir", rio::Status::Old, 12)), 0);
  std::vector<std::byte> slot(12);
  ASSERT_EQ(rio::read_direct(13, 2, slot), 0);
  EXPECT_EQ(as_text(slot).substr(0, 8), "SECOND  ");
  EXPECT_EQ(r4_at(slot, 8), 2.5f);
  // Record 2 was the last one written, so the file ends at byte 24, where record 3 would start.
  EXPECT_EQ(rio::read_direct(13, 3, slot), rio::IOS_EOF);
  rio::close(13);
}

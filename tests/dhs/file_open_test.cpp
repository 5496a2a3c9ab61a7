// Opening files of the data handling system (ICAT00, DAOP00): statuses, packet words, scratch names,
// refused names, the byte-order test of results files and the exact error reports.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "dhs/dhs.hpp"
#include "iftoolkit/start_count.hpp"
#include "listing_capture.hpp"
#include "platform/edit.hpp"
#include "platform/os.hpp"

namespace {

using Lines = std::vector<std::string>;
using keldar_test::read_file;
using keldar_test::write_file;

// The MXPHYS values expected back from ICAT00: the first for direct files (IORG 2), the second for
// sequential ones (IORG 1).
constexpr std::int64_t MAX_DIRECT = 137438952960, MAX_SEQUENTIAL = 1000000000;

// Pads a message to 131 characters; with the leading blank the printed line is 132 wide. S must
// not be longer than 131, or the unsigned difference wraps round and the string constructor
// throws.
std::string l131(const std::string& s) { return s + std::string(131 - s.size(), ' '); }

// Packet words 1 to 7 from start index INDU.
std::array<std::int64_t, 7> packet(std::int64_t indu) {
  std::array<std::int64_t, 7> w{};
  for (std::int64_t i = 0; i < 7; ++i) w[static_cast<std::size_t>(i)] = dhs::dhscom().AREA.word(indu + i);
  return w;
}

// What one call of ICAT00 gives back: its return code, ISTAT as the call left it and MXPHYS.
struct Open { std::int64_t code, istat, mxphys; };

// Opens through the general form, where the caller chooses the start index INDU and the status.
// ISTAT goes in and comes back changed, so the result carries the new value; MXPHYS starts at -9
// so that a value never set shows up. IORG is 2 for direct and 1 for sequential files.
Open open_general(std::int64_t indu, const std::string& name, std::int64_t istat, std::int64_t iorg = 2,
                  std::int64_t unit = 12, std::int64_t nws = 64) {
  Open o{0, istat, -9};
  o.code = dhs::ICAT00(indu, nws, o.mxphys, unit, name, o.istat, iorg);
  return o;
}

// Builds the string byte by byte because the contents hold zero bytes, at which a plain C string
// would end.
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(static_cast<char>(c));
  return s;
}

// ISTAT comes back as what was found: 0 for an existing empty file, 3 for one with data, 4 for a
// file just made, 5 for a scratch file. Packet word 1 holds the end of data in words of 8 bytes,
// so 8000 bytes give 1000; an existing empty file gives -1 and a new one 0.
TEST(FileOpen, StatusesOfDirectFiles) {
  dhs_test::Listing listing;
  // With this switch at -1 a successful open prints nothing, which the check for an empty listing
  // at the end relies on.
  dhs::dhscom().IPSWMD = -1;
  write_file("empty.dat", "");
  write_file("full.dat", std::string(8000, 'x'));
  struct Case { const char* id; const char* name; std::int64_t istat; std::int64_t want_istat, w1; };
  const Case cases[] = {
      {"read-empty", "empty.dat", 6, 0, -1},   {"read-8000-bytes", "full.dat", 6, 3, 1000},
      {"old-empty", "empty.dat", 2, 0, -1},    {"old-8000-bytes", "full.dat", 2, 3, 1000},
      {"unknown-existing", "full.dat", 3, 3, 1000}, {"unknown-new", "made.dat", 3, 4, 0},
      {"new", "brand.dat", 1, 4, 0},           {"scratch-with-path", "./scr.dat", 5, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const Open o = open_general(20, c.name, c.istat);
    ASSERT_EQ(o.code, 0);
    EXPECT_EQ(o.istat, c.want_istat);
    EXPECT_EQ(o.mxphys, MAX_DIRECT);
    const auto w = packet(20);
    EXPECT_EQ(w[0], c.w1);
    EXPECT_EQ(w[1], 1);
    EXPECT_EQ(w[2], 12);
    EXPECT_EQ(w[3], 64);
    EXPECT_EQ(w[4], 2);
    EXPECT_EQ(w[5], -1);
    // Only the sign is checked for a direct file, as the value is not known beforehand; for
    // sequential files the tests expect the unit number in this word.
    EXPECT_GT(w[6], 0);
    EXPECT_EQ(dhs::ICLS00(20), 0);
  }
  EXPECT_TRUE(std::filesystem::exists("brand.dat"));
  EXPECT_FALSE(std::filesystem::exists("./scr.dat"));  // removed when closed, no prefix before a path
  EXPECT_TRUE(listing.lines().empty());
}

// Arguments are tested before anything is touched: ISTAT keeps its value, no file appears and the
// packet words stay zero. Each kind of argument has its own code, from -1 for INDU to -5 for the
// unit.
TEST(FileOpen, WrongArgumentsAreReportedAndOpenNothing) {
  dhs_test::Listing listing;
  struct Case { const char* id; std::int64_t indu, nws, unit, istat, iorg, code; const char* text; };
  // INDU 999990 is refused although it lies inside the area of 1000000 words: a packet takes 19
  // words, so it would end at 1000008.
  const Case cases[] = {
      {"istat-4", 1, 64, 12, 4, 2, -3, "     Illegal ISTAT :         4"},
      {"istat-7", 1, 64, 12, 7, 2, -3, "     Illegal ISTAT :         7"},
      {"iorg-3", 1, 64, 12, 3, 3, -4, "     Illegal IORG :          3"},
      {"indu-0", 0, 64, 12, 3, 2, -1, "     INDU less equal 0          0"},
      {"indu-beyond-area", 999990, 64, 12, 3, 2, -1, "     INDU beyond buffer area     999990"},
      {"nws-0", 1, 0, 12, 3, 2, -2, "     NWS less equal 0          0"},
      {"negative-unit", 1, 64, -3, 3, 2, -5, "     Negative unit number :        -3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::int64_t istat = c.istat, mx = -9;
    EXPECT_EQ(dhs::ICAT00(c.indu, c.nws, mx, c.unit, "x.dat", istat, c.iorg), c.code);
    EXPECT_EQ(istat, c.istat);
    // The text is expected twice, once under the CMSG00 heading and once more by itself.
    EXPECT_EQ(listing.lines(), (Lines{"  ** ERROR **, ICAT00 has detected an error ", " ROUTINE CMSG00 CALLED:",
                                      std::string(" ").append(l131(c.text)), std::string(" ").append(l131(c.text))}));
  }
  EXPECT_FALSE(std::filesystem::exists("x.dat"));
  EXPECT_EQ(packet(1), (std::array<std::int64_t, 7>{}));
}

TEST(FileOpen, FailedDirectOpenReportsTheSystemText) {
  dhs_test::Listing listing;
  write_file("there.dat", "12345678");
  // A direct open as NEW does not move an existing file aside, as the sequential open does; it
  // fails with the system's EEXIST text. DAOP00 is the call that makes room first.
  const Open o = open_general(1, "there.dat", 1);  // NEW on an existing file
  EXPECT_EQ(o.code, -1);
  const std::string head = "     Direct access CIO OPEN failed, IOSTAT =         -1";
  const std::string text = "     " + std::string(std::strerror(EEXIST));
  EXPECT_EQ(listing.lines(), (Lines{" *** ERROR ***, ICAT00 has detected CIO I/O  error:", " ROUTINE CMSG00 CALLED:",
                                    " " + l131(head), " " + l131(head), " ROUTINE CMSG00 CALLED:", " " + text,
                                    " " + text}));
  EXPECT_EQ(packet(1), (std::array<std::int64_t, 7>{}));  // a failed open leaves the packet alone
  EXPECT_EQ(read_file("there.dat"), "12345678");
}

// The name field takes 260 characters. Were a longer name cut to fit, the open would succeed on a
// different file, so that very file is put in place with contents that can be checked afterwards.
TEST(FileOpen, NamesLongerThanTheFieldAreRefusedNotCut) {
  dhs_test::Listing listing;
  dhs::dhscom().IPSWMD = -1;
  // a file whose name is the first 260 characters of the name asked for
  const std::string dir(200, 'd'), cut = dir + "/" + std::string(59, 'n');
  ASSERT_EQ(cut.size(), 260u);
  std::filesystem::create_directory(dir);
  write_file(cut, "other file");
  // OLD, UNKNOWN and READ are the statuses that would open the existing file if the name were cut.
  for (std::int64_t istat : {2, 3, 6}) {
    SCOPED_TRACE(istat);
    const Open o = open_general(1, cut + "X", istat);
    EXPECT_EQ(o.code, -1);
    const Lines l = listing.lines();
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[0], " *** ERROR ***, ICAT00 has detected CIO I/O  error:");
    EXPECT_EQ(l[5], "      " + std::string(std::strerror(ENAMETOOLONG)));
  }
  const Open seq = open_general(1, cut + "X", 3, 1);
  // For a sequential file the return code is the negative of the run time's error number, here 43.
  EXPECT_EQ(seq.code, -43);  // FILE NAME SPECIFICATION ERROR
  EXPECT_EQ(listing.lines()[0], " *** ERROR *** ICAT00 has detected Quillet I/O  error:");
  EXPECT_EQ(read_file(cut), "other file");
  EXPECT_FALSE(std::filesystem::exists(cut + "X"));
  // 260 characters are accepted
  EXPECT_EQ(open_general(1, cut, 2).code, 0);
  // "other file" has 10 bytes, which hold one whole word of 8; the two bytes left over do not
  // count.
  EXPECT_EQ(packet(1)[0], 1);
}

// Rebuilds the start of a scratch name: directory, user name (TMP when there is none) and the last
// four digits of the process number padded to ten. Process 1234567 becomes 0001234567 and gives
// 4567.
std::string expected_prefix(const std::string& tmpdir) {
  std::string user = platform::os::user_name();
  if (user.empty()) user = "TMP";
  char digits[16];
  std::snprintf(digits, sizeof digits, "%010d", static_cast<int>(getpid()));
  return tmpdir + "/" + user + std::string(digits).substr(6, 4);
}

TEST(FileOpen, ScratchFileNamedFromTmpdirUserAndProcessGoneAfterClose) {
  dhs_test::Listing listing;
  // A directory of its own lets the last check ask for it to be empty, so that a leftover under
  // any name would be seen.
  const std::string tmp = listing.path() + "/tmp";
  std::filesystem::create_directory(tmp);
  setenv("TMPDIR", tmp.c_str(), 1);
  // The form without a start index puts its packet at NEXT, so setting NEXT fixes the index that
  // comes back.
  dhs::dhscom().AREA.NEXT = 58;
  // UNIT works both ways: the unit number goes in and the file index comes out. Later calls take
  // the index, not the unit.
  std::int64_t unit = 12, mx = -9;
  ASSERT_EQ(dhs::ICAT00(unit, 64, mx), 0);
  EXPECT_EQ(unit, 58);  // the file index
  EXPECT_EQ(mx, MAX_DIRECT);
  const auto w = packet(58);
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(w[2], 12);
  EXPECT_EQ(w[4], 2);
  const std::string name = expected_prefix(tmp) + "SCR0012";
  // Word 7 is taken from the packet as its value cannot be known beforehand. The MXPHYS column is
  // expected as 0 in a field of 20, though the call returns MAX_DIRECT.
  EXPECT_EQ(listing.lines(), (Lines{" Direct file opened: " + name,
                                    " (IUINP,NWS,IUIDNT,MXPHYS,STATUS) :          12        64" +
                                        platform::edit::fmt_i(w[6], 6) + std::string(19, ' ') + "0   SCRATCH ",
                                    " File is native"}));
  std::int64_t data[64] = {7};
  EXPECT_EQ(dhs::IOUT00(58, 64, data, 0, 58), 64);
  EXPECT_EQ(dhs::ICLS00(58), 0);
  EXPECT_FALSE(std::filesystem::exists(name));
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

// Two raises bring the start count to 2, and with the restart flag set this digit follows the
// unit: SCR0012 becomes SCR00122. The flag and the count must be set before the open, which builds
// the name.
TEST(FileOpen, RestartFlagAppendsTheStartCount) {
  dhs_test::Listing listing;
  setenv("TMPDIR", listing.path().c_str(), 1);
  iftoolkit::raise_start_count();
  iftoolkit::raise_start_count();
  iftoolkit::set_restart_flag(1);
  dhs::dhscom().AREA.NEXT = 1;
  std::int64_t unit = 12, mx = -9;
  ASSERT_EQ(dhs::ICAT00(unit, 64, mx), 0);
  EXPECT_EQ(listing.lines()[0], " Direct file opened: " + expected_prefix(listing.path()) + "SCR00122");
  dhs::ICLS00(1);
}

TEST(FileOpen, SequentialScratchAndNamedFiles) {
  dhs_test::Listing listing;
  setenv("TMPDIR", listing.path().c_str(), 1);
  dhs::dhscom().AREA.NEXT = 20;
  // A negative unit asks for a sequential file in this form; the packet holds the unit without its
  // sign.
  std::int64_t unit = -12, mx = -9;
  ASSERT_EQ(dhs::ICAT00(unit, 4, mx), 0);
  EXPECT_EQ(unit, 20);
  EXPECT_EQ(mx, MAX_SEQUENTIAL);
  EXPECT_EQ(packet(20), (std::array<std::int64_t, 7>{0, 1, 12, 4, 1, -1, 12}));
  // the run time's scratch file has no name; the line shows the name built for it
  EXPECT_EQ(listing.lines(), (Lines{" Sequential file opened (CNAME,IU,NWS,STATUS) : " + expected_prefix(listing.path()) +
                                        "SCR0012     12         4   SCRATCH ",
                                    " File is native"}));
  EXPECT_EQ(dhs::ICLS00(20), 0);

  // NEW moves an existing file aside; OLD and READ start with end of data -1
  write_file("seq.dat", "old content");
  // An older backup is put there to show that the move replaces it.
  write_file("seq.dat.bak", "older");
  Open o = open_general(39, "seq.dat", 1, 1, 13, 2);
  ASSERT_EQ(o.code, 0);
  // A new sequential file comes back with status 0, where a new direct file gives 4.
  EXPECT_EQ(o.istat, 0);
  EXPECT_EQ(read_file("seq.dat.bak"), "old content");
  EXPECT_EQ(packet(39)[0], 0);
  dhs::ICLS00(39);
  o = open_general(39, "seq.dat", 6, 1, 13, 2);
  ASSERT_EQ(o.code, 0);
  EXPECT_EQ(o.istat, 0);
  EXPECT_EQ(packet(39)[0], -1);
  dhs::ICLS00(39);
  (void)listing.lines();
  o = open_general(39, "nothing.dat", 2, 1, 13, 2);
  EXPECT_EQ(o.code, -29);  // FILE NOT FOUND
  const std::string head = "    Seq. QUILLET OPEN failed, IOSTAT =         29";
  const std::string text = "         29:FILE NOT FOUND";
  EXPECT_EQ(listing.lines(), (Lines{" *** ERROR *** ICAT00 has detected Quillet I/O  error:", " ROUTINE CMSG00 CALLED:",
                                    " " + l131(head), " " + l131(head), " ROUTINE CMSG00 CALLED:",
                                    " " + l131(text), " " + l131(text)}));
}

// A results file written in the other byte order, in the two layouts the test knows, and native ones.
TEST(FileOpen, ResultsFilesOfTheOtherByteOrderAreReadReversed) {
  // The swap marks belong to file numbers, not indexes: with packets of 19 words, index 20 starts
  // the second packet, so SWST00 is asked about file 2 throughout.
  dhs_test::Listing listing;
  // first word 2051 with its 8 bytes reversed, then "TREM" and four blanks
  const std::string described = bytes({0, 0, 0, 0, 0, 0, 8, 3}) + "TREM    " + bytes({0, 0, 0, 1, 0, 0, 0, 2});
  // half-words 2051, "TREM", "AL  ", 7 as the other order writes them
  const std::string written = bytes({0, 0, 8, 3}) + "TREMAL  " + bytes({0, 0, 0, 7}) + bytes({0, 0, 0, 1, 0, 0, 0, 2});
  // 2051 is 8 * 256 + 3, so its bytes are 3, 8 and zeros in native order and end in 8, 3 in the
  // other. The letters stand in reading order in both.
  const std::string native_described = bytes({3, 8, 0, 0, 0, 0, 0, 0}) + "TREM    ";
  const std::string native_written = bytes({3, 8, 0, 0}) + "TREMAL  " + bytes({7, 0, 0, 0});
  // A swapped file opened OLD comes back as 6, read only, while one opened READ comes back as 3.
  // The name counts in upper or lower case; another ending, or status UNKNOWN, leaves the file
  // taken as native.
  struct Case { const char* id; std::string content; const char* name; std::int64_t istat, want_istat; bool swapped; };
  const Case cases[] = {
      {"described-old", described, "model.vin", 2, 6, true},
      {"described-read", described, "model.vin", 6, 3, true},
      {"written-old", written, "model.vin", 2, 6, true},
      {"written-read", written, "MODEL.VIN", 6, 3, true},
      {"native-described", native_described, "MODEL.VIN", 2, 3, false},
      {"native-written", native_written, "model.vin", 6, 3, false},
      {"not-a-results-name", described, "model.dat", 2, 3, false},
      {"unknown-status", described, "model.vin", 3, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    write_file(c.name, c.content);
    const Open o = open_general(20, c.name, c.istat);
    ASSERT_EQ(o.code, 0);
    EXPECT_EQ(o.istat, c.want_istat);
    EXPECT_EQ(dhs::SWST00(0, 2), c.swapped ? 2 : -2);
    const Lines l = listing.lines();
    // Asserted rather than expected, since the lines below index into the list.
    ASSERT_GE(l.size(), 3u);
    const bool read_only_line = c.swapped && c.istat == 2;
    EXPECT_EQ(l.size(), read_only_line ? 4u : 3u);
    if (read_only_line) {
      EXPECT_EQ(l[2], " File is swapped, only read access is allowed.");
    }
    EXPECT_EQ(l.back(), c.swapped ? " File is swapped (autodetect)" : " File is native");
    std::int64_t words[3] = {};
    // Three words are asked for, but the native files hold only 16 bytes, so two words are
    // expected from them and three from the others.
    EXPECT_EQ(dhs::IINP00(20, 3, words, 0, 20), static_cast<std::int64_t>(c.content.size() / 8));
    std::string got(reinterpret_cast<const char*>(words), c.content.size() / 8 * 8);
    std::string want = c.content.substr(0, got.size());
    // The reversal works on groups of four bytes, not on whole words: 0 0 0 0 0 0 8 3 is read as 0
    // 0 0 0 3 8 0 0, and TREM as MERT.
    if (c.swapped)
      for (std::size_t g = 0; g < want.size(); g += 4) std::reverse(want.begin() + g, want.begin() + g + 4);
    EXPECT_EQ(got, want);
    dhs::ICLS00(20);
    // Puts the mark of file 2 back to native, so that no case starts with the one before it.
    dhs::SWST00(-2, 2);
  }
  // a file found swapped is tested again when its file number is opened again
  write_file("model.vin", described);
  // No reset stands between this open and the next one: the second open itself has to turn the
  // mark from 2 to -2.
  ASSERT_EQ(open_general(20, "model.vin", 6).code, 0);
  EXPECT_EQ(dhs::SWST00(0, 2), 2);
  dhs::ICLS00(20);
  write_file("model.vin", native_described);
  ASSERT_EQ(open_general(20, "model.vin", 6).code, 0);
  EXPECT_EQ(dhs::SWST00(0, 2), -2);
  dhs::ICLS00(20);
}

// A blank name becomes DHS and the unit in four digits, or SCR behind the scratch prefix for
// status 5. Unit 12345 does not fit four digits and gives asterisks. A scratch name holding a
// colon or backslash counts as having a path and gets no prefix; a plain one gets it put directly
// in front.
TEST(FileOpen, NamesBuiltForBlankAndScratchNames) {
  dhs_test::Listing listing;
  setenv("TMPDIR", listing.path().c_str(), 1);
  const std::string prefix = expected_prefix(listing.path());
  struct Case { const char* id; const char* name; std::int64_t istat, unit; std::string opened; bool stays; };
  const Case cases[] = {
      {"blank-unknown", "   ", 3, 12, "DHS0012", true},
      {"blank-new-unit-above-9999", "", 1, 12345, "DHS****", true},
      {"blank-scratch-unit-above-9999", "", 5, 12345, prefix + "SCR****", false},
      {"scratch-plain-name", "work.dat", 5, 12, prefix + "work.dat", false},
      {"scratch-colon", "c:work.dat", 5, 12, "c:work.dat", false},
      {"scratch-backslash", "c\\work.dat", 5, 12, "c\\work.dat", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_EQ(open_general(20, c.name, c.istat, 2, c.unit).code, 0);
    EXPECT_EQ(listing.lines().at(0), " Direct file opened: " + c.opened);
    dhs::ICLS00(20);
    // Files under built names stay after closing unless they were opened as scratch.
    EXPECT_EQ(std::filesystem::exists(c.opened), c.stays);
  }
}

TEST(FileOpen, UnknownFormOpensAtNextAndReturnsTheFileIndex) {
  dhs_test::Listing listing;
  dhs::dhscom().AREA.NEXT = 39;
  write_file("u.dat", std::string(16, 'u'));
  std::int64_t unit = 13, mx = -9;
  // With a name but no status the file is opened if it exists and made if not. The positive unit
  // 13 asks for a direct file, and the 16 bytes in it give an end of data of 2 words.
  ASSERT_EQ(dhs::ICAT00(unit, 64, mx, "u.dat"), 0);
  EXPECT_EQ(unit, 39);
  EXPECT_EQ(mx, MAX_DIRECT);
  auto w = packet(39);
  EXPECT_EQ((std::array<std::int64_t, 6>{w[0], w[1], w[2], w[3], w[4], w[5]}),
            (std::array<std::int64_t, 6>{2, 1, 13, 64, 2, -1}));  // word 1 keeps the end of data
  EXPECT_GT(w[6], 0);
  dhs::ICLS00(39);

  unit = -13;  // sequential, created when missing
  ASSERT_EQ(dhs::ICAT00(unit, 4, mx, "s.dat"), 0);
  EXPECT_EQ(unit, 39);
  EXPECT_EQ(mx, MAX_SEQUENTIAL);
  EXPECT_EQ(packet(39), (std::array<std::int64_t, 7>{0, 1, 13, 4, 1, -1, 13}));
  dhs::ICLS00(39);
  EXPECT_TRUE(std::filesystem::exists("s.dat"));
  (void)listing.lines();

  unit = 14;  // a failed open still returns the file index
  // The unit is overwritten even on failure, so a caller has to judge by the return code and keep
  // its own copy of the unit number for another try.
  EXPECT_LT(dhs::ICAT00(unit, 64, mx, "no/such/dir/x.dat"), 0);
  EXPECT_EQ(unit, 39);
  EXPECT_EQ(listing.lines().at(0), " *** ERROR ***, ICAT00 has detected CIO I/O  error:");
}

TEST(FileOpen, SwappedFileOpenedOldIsReadOnlyAndSaysSoWhateverTheTraceSwitch) {
  dhs_test::Listing listing;
  // This silences the usual lines of an open, yet the read-only notice must still appear because
  // the status asked for was changed.
  dhs::dhscom().IPSWMD = -1;
  const std::string written = bytes({0, 0, 8, 3}) + "TREMAL  " + bytes({0, 0, 0, 7}) + std::string(504, 'z');
  write_file("model.vin", written);
  const Open o = open_general(20, "model.vin", 2);
  ASSERT_EQ(o.code, 0);
  EXPECT_EQ(o.istat, 6);
  EXPECT_EQ(listing.lines(), (Lines{" File is swapped, only read access is allowed."}));
  // The file has 4 + 8 + 4 + 504 = 520 bytes, or 65 words, so a write of 64 words from the start
  // would land on existing data and show in the comparison below.
  std::vector<std::int64_t> buf(64, 0);
  EXPECT_LT(dhs::IOUT00(20, 64, buf, 0, 20), 0);  // a write is refused
  EXPECT_EQ(read_file("model.vin"), written);
  dhs::ICLS00(20);
}

// Only status 1 moves a file, to its name with .bak added; other calls here return 0 and leave
// things as they are. Blanks behind the name are dropped before the backup name is built.
TEST(FileOpen, BackupMoveBeforeANewDirectFile) {
  dhs_test::Listing listing;
  EXPECT_EQ(dhs::DAOP00("a.dat", 2), 0);
  EXPECT_EQ(dhs::DAOP00("a.dat", 1), 0);  // no such file
  EXPECT_EQ(dhs::DAOP00("   ", 1), 0);
  write_file("a.dat", "A");
  EXPECT_EQ(dhs::DAOP00("a.dat", 2), 0);
  EXPECT_TRUE(std::filesystem::exists("a.dat"));
  EXPECT_EQ(dhs::DAOP00("a.dat    ", 1), 0);
  EXPECT_EQ(read_file("a.dat.bak"), "A");
  EXPECT_FALSE(std::filesystem::exists("a.dat"));
  EXPECT_TRUE(listing.lines().empty());
  // a name whose existence cannot be tested (a path through a plain file) is a failed move
  write_file("plain", "p");
  // The system answers ENOTDIR here, not that the file is missing. A missing file counts as
  // nothing to move and returns 0, so the two answers must be kept apart.
  EXPECT_EQ(dhs::DAOP00("plain/x.dat", 1), -205);
  const std::string head = " *** ERROR ***, DAOP00 has detected CIO Rename  error:";
  const std::string text = "     " + std::string(std::strerror(ENOTDIR));
  // Unlike the reports of ICAT00, the heading itself goes through CMSG00 here, so it is padded and
  // stands twice as well.
  EXPECT_EQ(listing.lines(), (Lines{" ROUTINE CMSG00 CALLED:", " " + l131(head), " " + l131(head),
                                    " ROUTINE CMSG00 CALLED:", " " + text, " " + text}));
}

}  // namespace

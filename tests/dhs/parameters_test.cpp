// Run parameters by name (IDHS00): every parameter set and read, the confirmation and trace lines, the
// refusals; and the word copier.
#include <gtest/gtest.h>

#include "dhs/dhs.hpp"
#include "listing_capture.hpp"

namespace {

using Lines = std::vector<std::string>;

// The start value -12345 is one that no test expects, so a read that stores nothing in v shows up
// as a failed comparison.
std::int64_t get(const std::string& name) {
  std::int64_t v = -12345;
  dhs::IDHS00(name, v, 2);
  return v;
}

// The value is taken by copy because IDHS00 uses the same argument to hand results back; this lets
// the tests pass plain literals.
void set(const std::string& name, std::int64_t value) { dhs::IDHS00(name, value, 1); }

const Lines NO_LINES;

// Each row is set with option 1 and read back with option 2 in one running state, so a row sees
// what the rows before it left. The IPSWAL row uses 2, the highest value that still gives no trace
// lines; a 3 there would add lines to the rows behind it.
TEST(Parameters, EverySettableParameterIsSetAndReadBack) {
  dhs_test::Listing listing;
  struct Case { const char* name; std::int64_t value; Lines lines; };
  const Case cases[] = {
      {"IERR", -7, {"     Error Flag:        IERR = -7"}},
      {"MAXSUB", 48, {"     Submatrix size:    MAXSUB =    48"}},
      {"NWORK", 2000000, {"     Real work area:    NWORK  = 2000000"}},
      {"NIWORK", 123, {"     Integer work area: NIWORK =     123"}},
      {"LENGT", 500000, {"     Buffer area:       LENGT  =      500000"}},
      {"DIRTRA", 20000, {"     Direct transfer:   IDRTRA = 20000"}},
      {"NWR", 2048, NO_LINES},  // its line only while IPSWAL is above 2
      {"LENEXT", 134217728, NO_LINES},
      {"NWS", 32, NO_LINES},   {"NIPRL", 2, NO_LINES}, {"NBYIN", 4, NO_LINES}, {"IZERO", 9, NO_LINES},
      {"FSAVE", 1, NO_LINES},  {"MEMA", 11, NO_LINES}, {"MEMH", 12, NO_LINES}, {"MEMR", 13, NO_LINES},
      {"MEMP", 14, NO_LINES},  {"MEMV", 15, NO_LINES},
      {"IPSW01", 1, NO_LINES}, {"IPSW02", 2, NO_LINES}, {"IPSW03", 3, NO_LINES}, {"IPSW04", 4, NO_LINES},
      {"IPSW05", 5, NO_LINES}, {"IPSW06", 6, NO_LINES}, {"IPSW07", 7, NO_LINES}, {"IPSW08", 8, NO_LINES},
      {"IPSW09", 9, NO_LINES}, {"IPSWCD", -1, NO_LINES}, {"IPSWMD", -1, NO_LINES}, {"IPSWAL", 2, NO_LINES},
      {"IPSWSA", -1, NO_LINES},
      {"LMASY", 1, NO_LINES},  {"LASY", 1, NO_LINES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set(c.name, c.value);
    // lines() hands over what was written since its last call. This call takes the confirmation of
    // the set, and the one after get() must find nothing, which shows that reading a parameter is
    // silent.
    EXPECT_EQ(listing.lines(), c.lines);
    EXPECT_EQ(get(c.name), c.value);
    EXPECT_EQ(listing.lines(), NO_LINES);
  }
  // the sets reached the control block's own words
  const dhs::DHSCOM& b = dhs::dhscom();
  EXPECT_EQ(b.IERR, -7);
  EXPECT_EQ(b.AREA.LENGT, 500000);
  EXPECT_EQ(b.AREA.NWR, 2048);
  // The switches count from 1 in their names and from 0 in the array, so IPSW09 is element 8.
  EXPECT_EQ(b.IPSW[8], 9);
  EXPECT_EQ(b.IPSWSA, -1);
  EXPECT_EQ(b.LMASY, -1);  // logical true is all bits set
  EXPECT_EQ(b.IZERO, 9);
}

// A value other than 0 or 1 is dropped without a report: LZERO stays at 1 after a set to 2, and
// LASY still reads 0 after a set to 7. A stored true is -1 but reads back as 1.
TEST(Parameters, LogicalWordsTakeOnlyZeroOrOne) {
  dhs_test::Listing listing;
  EXPECT_EQ(get("LZERO"), 1);
  set("LZERO", 2);  // changes nothing, writes nothing
  EXPECT_EQ(listing.lines(), NO_LINES);
  EXPECT_EQ(get("LZERO"), 1);
  set("LZERO", 0);
  EXPECT_EQ(listing.lines(), (Lines{"     Files Not cleared: LZERO  =       F"}));
  EXPECT_EQ(get("LZERO"), 0);
  set("IZERO", 5);
  set("LZERO", 1);
  // IZERO is set before LZERO is turned on again, and this single line covers both calls. It shows
  // the zeroing value 5, where turning LZERO off gave the "Not cleared" form instead.
  EXPECT_EQ(listing.lines(), (Lines{"     Zeroing of files:  IZERO  =     5"}));
  EXPECT_EQ(dhs::dhscom().LZERO, -1);
  set("LASY", 7);
  EXPECT_EQ(get("LASY"), 0);
}

TEST(Parameters, CountsAreReadOnlyAndReadFromTheBufferAreaCopies) {
  dhs_test::Listing listing;
  // The counts must start at 0 here, or the numbers planted next would prove nothing. NMDF and NSF
  // are planted in AREA, NCDA in the control block itself.
  for (const char* name : {"NMDF", "NSF", "NCDF", "NCDA"}) EXPECT_EQ(get(name), 0) << name;
  dhs::dhscom().AREA.NMDF = 2;
  dhs::dhscom().AREA.NSF = 1;
  dhs::dhscom().NCDA = 30;
  EXPECT_EQ(get("NMDF"), 2);
  EXPECT_EQ(get("NSF"), 1);
  EXPECT_EQ(get("NCDA"), 30);
  (void)listing.lines();
  set("NMDF", 5);
  EXPECT_EQ(listing.lines(),
            (Lines{"", "     Not allowed to change parameter: NMDF", "", "", " *** ERROR return from IDHS00 ***"}));
  EXPECT_EQ(get("NMDF"), 2);
  // A refusal is seen in the listing alone; the error flag keeps its value, so a caller cannot
  // detect it through IERR.
  EXPECT_EQ(dhs::dhscom().IERR, 0);
}

// The same unknown name gives different reports: reading says it is not recognized, setting says
// it may not be changed. The read report prints the name with the trailing blanks it was passed.
// An unknown option gets two lines, without the closing ERROR line.
TEST(Parameters, UnknownNamesAndOptions) {
  dhs_test::Listing listing;
  std::int64_t v = 77;
  dhs::IDHS00("NOSUCH  ", v, 2);
  EXPECT_EQ(v, 77);
  EXPECT_EQ(listing.lines(),
            (Lines{"", "     Parameter name not recognized :NOSUCH  ", "", "", " *** ERROR return from IDHS00 ***"}));
  dhs::IDHS00("NOSUCH", v, 1);
  EXPECT_EQ(listing.lines(),
            (Lines{"", "     Not allowed to change parameter: NOSUCH", "", "", " *** ERROR return from IDHS00 ***"}));
  dhs::IDHS00("IERR", v, 3);
  EXPECT_EQ(listing.lines(), (Lines{"", "     Option value not recognized :         3"}));
  EXPECT_EQ(dhs::dhscom().IERR, 0);
  // trailing blanks in a longer field do not count
  set("LENEXT", 64);
  EXPECT_EQ(get("LENEXT" + std::string(10, ' ')), 64);
}

// The limit is inclusive: 1000001 words are refused and the length stays at 1000000, while setting
// exactly 1000000 is confirmed.
TEST(Parameters, BufferAreaLengthBeyondItsStorageIsRefused) {
  dhs_test::Listing listing;
  set("LENGT", 1000001);
  EXPECT_EQ(listing.lines(),
            (Lines{"", "     Not allowed to change parameter: LENGT", "", "", " *** ERROR return from IDHS00 ***"}));
  EXPECT_EQ(get("LENGT"), 1000000);
  set("LENGT", 1000000);
  EXPECT_EQ(listing.lines(), (Lines{"     Buffer area:       LENGT  =     1000000"}));
}

TEST(Parameters, PrintUnitSevenGetsItsOwnConfirmation) {
  dhs_test::Listing listing;
  // Unit 7 must be connected to a file before IW points to it, because the confirmation of this
  // set already goes to the new unit and not to the listing.
  const std::string unit7 = listing.connect_unit(7, "unit7.txt");
  ASSERT_FALSE(unit7.empty());
  set("IW", 7);
  EXPECT_EQ(get("IW"), 7);
  // The unit is closed before its file is read back, so that the file is complete by then.
  platform::recio::close(7);
  EXPECT_EQ(keldar_test::read_lines(unit7), (Lines{"     Print unit:        IW     =     7"}));
  EXPECT_EQ(listing.lines(), NO_LINES);
}

// The entering line depends on IPSWAL before the call and the leaving line on its value after it.
// Raising it to 3 therefore gives just a leaving line, and lowering it to -1 at the end just an
// entering line.
TEST(Parameters, TraceLinesAboveTwo) {
  dhs_test::Listing listing;
  set("IPSWAL", 3);  // decides the leaving line of this very call
  EXPECT_EQ(listing.lines(), (Lines{"     Leaving IDHS00: CPAR=IPSWAL IPAR=         3 IOP=   1"}));
  set("NWR", 1024);
  EXPECT_EQ(listing.lines(), (Lines{"", "     Entering IDHS00: CPAR=NWR IPAR=      1024 IOP=   1",
                                    "     Buffer size:       NWR    =  1024",
                                    "     Leaving IDHS00: CPAR=NWR IPAR=      1024 IOP=   1"}));
  set("LENEXT", 134217728);  // 2^27 words: 1 GB
  // The size is worked out from 8-byte numbers: 134217728 * 8 = 1073741824 bytes, printed as 1.00
  // GB.
  EXPECT_EQ(listing.lines(), (Lines{"", "     Entering IDHS00: CPAR=LENEXT IPAR= 134217728 IOP=   1",
                                    "     Extended buffer:   LENEXT =   134217728 Numbers    1.00 GB",
                                    "     Leaving IDHS00: CPAR=LENEXT IPAR= 134217728 IOP=   1"}));
  set("IPSW10", 4);  // begins with IPSW, matches no switch: accepted, nothing changes
  EXPECT_EQ(listing.lines(), (Lines{"", "     Entering IDHS00: CPAR=IPSW10 IPAR=         4 IOP=   1",
                                    "     Leaving IDHS00: CPAR=IPSW10 IPAR=         4 IOP=   1"}));
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(dhs::dhscom().IPSW[i], 0);
  set("XYZ", 1);  // a refusal returns before the leaving line
  const Lines refused = listing.lines();
  // Seven lines are the blank and entering lines of the trace plus the five lines of a refusal; a
  // leaving line would make eight.
  ASSERT_EQ(refused.size(), 7u);
  EXPECT_EQ(refused.back(), " *** ERROR return from IDHS00 ***");
  set("IPSWAL", -1);
  EXPECT_EQ(listing.lines(), (Lines{"", "     Entering IDHS00: CPAR=IPSWAL IPAR=        -1 IOP=   1"}));
}

TEST(WordCopy, IncreasingOrderAndNothingForCountsBelowOne) {
  std::int64_t w[6] = {1, 2, 3, 4, 5, 6};
  dhs::CPWD00(std::span<const std::int64_t>(w, 4), std::span<std::int64_t>(w + 1, 5), 4);  // overlapping, forward
  // Source and target overlap by one word, so each step reads what the step before wrote: w[1]
  // takes w[0], w[2] takes the new w[1], and the 1 spreads through w[4]. A copy that guards
  // against overlap would give 1, 1, 2, 3, 4, 6.
  EXPECT_EQ(std::vector<std::int64_t>(w, w + 6), (std::vector<std::int64_t>{1, 1, 1, 1, 1, 6}));
  std::int64_t to[2] = {9, 9};
  dhs::CPWD00(w, to, 0);
  dhs::CPWD00(w, to, -3);
  EXPECT_EQ(to[0], 9);
  // Six words are asked for but the target holds two, so the copy stops after to[1], which takes
  // the 1 in w[1].
  dhs::CPWD00(w, to, 6);  // never beyond the target
  EXPECT_EQ(to[1], 1);
}

}  // namespace

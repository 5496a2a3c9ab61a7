// Pointer-table headers on an MD-file: written and rewritten by PHED73, read back from the file's bytes
// by a reader written from the layout (not by the library's own reader); the form boundaries; failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "dhs/dhs.hpp"
#include "dhs/listing_capture.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/results_fixture.hpp"

namespace {

using namespace ifrecords;
using Lines = std::vector<std::string>;

// The data handling system started as the toolkit does, MD-file 3 ("f3.vin") opened NEW, and the
// results-file table with that file as the current input and output (a direct-access results file).
void start(const std::string& dir) {
  ifrecords_test::start_md_file(dir + "/f3.vin");
  // A fatal assertion inside start_md_file leaves only that helper, so the flag is checked here
  // before the tables are touched.
  if (::testing::Test::HasFatalFailure()) return;
  rdir73() = RDIR73{};
  RFIL73& f = rfil73();
  f = RFIL73{};
  f.slot[0].unit = 3;
  f.slot[0].type = "TREMAL     ";
  // Input and output count slots from 1, so 1 names slot[0], filled in above.
  f.input = f.output = 1;
}

I8 add_group(const std::string& name, I8 code, I8 nwtab, I8 nwall, I8 nwtb2 = 0, I8 nwal2 = 0, I8 nwtb3 = 0,
             I8 nwal3 = 0) {
  RDIR73& d = rdir73();
  ++d.NGROUP;
  // Directory entries are 18 words each and indexed from 1, so the first three groups start at 1,
  // 19 and 37.
  const I8 ind = 18 * (d.NGROUP - 1) + 1;
  // NAME may have at most 8 characters: the pad length is unsigned and would wrap for a longer
  // one. W1PANPRE takes no padding.
  d.set_name(ind, name + std::string(8 - name.size(), ' '));
  d.at(ind, IFTAB) = 3;
  d.at(ind, NRTAB) = code;
  d.at(ind, NWTAB) = nwtab;
  d.at(ind, NWALL) = nwall;
  d.at(ind, NWTB2) = nwtb2;
  d.at(ind, NWAL2) = nwal2;
  d.at(ind, NWTB3) = nwtb3;
  d.at(ind, NWAL3) = nwal3;
  return ind;
}

// The header read from the file's bytes: integer units of 4 or 8 bytes (little-endian), unit p at byte
// offset size (p - 1).
struct Header {
  std::string name;
  std::vector<std::int64_t> units;  // units 1 .. 3 + L
  // Stays true with 4-byte units, where no such gap exists.
  bool name_tail_zero = true;       // bytes 12..23 of a header with 8-byte units
};

Header read_header(const std::string& path, I8 iphed, int unit_bytes) {
  const std::string bytes = keldar_test::read_file(path);
  const std::size_t at = static_cast<std::size_t>(unit_bytes * (iphed - 1));
  Header h;
  auto int32_at = [&](std::size_t off) {
    std::int32_t v = 0;
    std::memcpy(&v, bytes.data() + at + off, 4);
    return v;
  };
  EXPECT_EQ(int32_at(0), 8 * 256 + 3);
  // The name is at bytes 4..11 whatever the unit size. With 4-byte units it fills units 2 and 3
  // and unit 4 follows at byte 12; with 8-byte units unit 4 starts at byte 24, which leaves bytes
  // 12..23 to be checked for zeros.
  h.name = bytes.substr(at + 4, 8);
  for (std::size_t b = 12; unit_bytes == 8 && b < 24; ++b) h.name_tail_zero = h.name_tail_zero && bytes[at + b] == 0;
  auto unit = [&](int p) {  // 1-based unit of the header
    const std::size_t off = static_cast<std::size_t>(unit_bytes * (p - 1));
    if (unit_bytes == 4) return static_cast<std::int64_t>(int32_at(off));
    std::int64_t v = 0;
    std::memcpy(&v, bytes.data() + at + off, 8);
    return v;
  };
  // L counts itself: a header with L = 5 ends at unit 8. Units 1 to 3 hold the leading word and
  // the name, so the tests compare from unit 4 on.
  const std::int64_t L = unit(4);
  for (int p = 1; p <= 3 + L; ++p) h.units.push_back(unit(p));
  return h;
}

int unit_bytes() { return dhs::MDIP02(3) == 2 ? 8 : 4; }

TEST(PointerTableHeader, WrittenAndRewrittenOnTheFile) {
  dhs_test::Listing listing;
  start(listing.path());
  const I8 one = add_group("GCOORD", 121, 7, 100);
  const I8 two = add_group("BNDISPL", 52, 3, 10, 4, 20);
  const I8 expanded2 = add_group("BNLOAD", 52, 5, 21474, 1, 1);
  const I8 three = add_group("W1PANPRE", 253, 1, 2148, 1, 1, 1, 1);
  // Starts nonzero so that a first call which never sets it fails the assertion.
  I4 ierr = 9;
  for (const auto& [ind, nref] : {std::pair{one, 1}, std::pair{two, 2}, std::pair{expanded2, 2}, std::pair{three, 3}}) {
    PHED73(rdir73().name_of(ind), ind, nref, ierr);
    ASSERT_EQ(ierr, 0) << ind;
    // The table follows its header directly: L of 5, 7 or 9 puts it 8, 10 or 12 units past IPHED,
    // the pointers expected in the bytes below.
    EXPECT_EQ(rdir73().at(ind, IPTAB), rdir73().at(ind, IPHED) + 3 + header_form(nref, rdir73().at(ind, NWALL),
                                                                                  rdir73().at(ind, NWAL2),
                                                                                  rdir73().at(ind, NWAL3)).L);
  }
  // The used extents grow: the rewrite touches only their words.
  rdir73().at(one, NWTAB) = 42;
  PHED73("GCOORD", one, 1, ierr);
  EXPECT_EQ(ierr, 0);
  rdir73().at(expanded2, NWTAB) = 21000;
  rdir73().at(expanded2, NWTB2) = 1;
  PHED73("BNLOAD", expanded2, 2, ierr);
  EXPECT_EQ(ierr, 0);
  rdir73().at(two, NWTAB) = 9;
  rdir73().at(two, NWTB2) = 17;
  PHED73("BNDISPL", two, 2, ierr);
  EXPECT_EQ(ierr, 0);
  // A stored header of another group at IPHED is never overwritten.
  const I8 wrong = add_group("GNODE", 31, 1, 5);
  // GNODE's entry now points at GCOORD's header, which differs in name and code; the bytes read
  // for GCOORD below show that it survived.
  rdir73().at(wrong, IPHED) = rdir73().at(one, IPHED);
  // Takes away what earlier calls listed, so that the ten lines counted below come from the
  // refused call alone.
  Lines l = listing.lines();
  PHED73("GNODE", wrong, 1, ierr);
  EXPECT_EQ(ierr, -kTableCorrupted);
  l = listing.lines();
  ASSERT_EQ(l.size(), 10u);
  EXPECT_EQ(l[0], "     Pointer table is empty or corrupted, IDGR:GNODE   ");
  EXPECT_EQ(l[9], " *** ERROR RETURN FROM PHED73, ERROR FLAG = -7337");

  // The unit size and the header pointers are taken before MACL02(3); after it the test reads the
  // file by its path.
  const int ub = unit_bytes();
  const I8 p1 = rdir73().at(one, IPHED), p2 = rdir73().at(two, IPHED), p3 = rdir73().at(expanded2, IPHED),
           p4 = rdir73().at(three, IPHED);
  dhs::MACL02(3);
  ASSERT_EQ(dhs::dhscom().IERR, 0);
  const std::string path = listing.path() + "/f3.vin";
  const Header h1 = read_header(path, p1, ub);
  EXPECT_EQ(h1.name, "GCOORD  ");
  EXPECT_TRUE(h1.name_tail_zero);
  EXPECT_EQ(std::vector<std::int64_t>(h1.units.begin() + 3, h1.units.end()),
            (std::vector<std::int64_t>{5, 21, p1 + 8, 42, 100}));
  const Header h2 = read_header(path, p2, ub);
  // The compatible form packs two extents in one unit, first x 100000 + second: used 9 and 17 give
  // 900017, allocated 10 and 20 give 1000020.
  EXPECT_EQ(std::vector<std::int64_t>(h2.units.begin() + 3, h2.units.end()),
            (std::vector<std::int64_t>{5, 52, p2 + 8, 9 * 100000 + 17, 10 * 100000 + 20}));
  const Header h3 = read_header(path, p3, ub);
  EXPECT_EQ(h3.name, "BNLOAD  ");
  // The expanded form gives each extent its own unit, used then allocated for each reference
  // value, hence L = 7.
  EXPECT_EQ(std::vector<std::int64_t>(h3.units.begin() + 3, h3.units.end()),
            (std::vector<std::int64_t>{7, 52, p3 + 10, 21000, 21474, 1, 1}));
  const Header h4 = read_header(path, p4, ub);
  EXPECT_EQ(std::vector<std::int64_t>(h4.units.begin() + 3, h4.units.end()),
            (std::vector<std::int64_t>{9, 253, p4 + 12, 1, 2148, 1, 1, 1, 1}));
}

TEST(PointerTableHeader, FormBoundaries) {
  // A first extent of 21473 packed with the largest second, 99999, gives 2147399999, which fits a
  // signed 32-bit integer; 21474 with 99999 would give 2147499999, which does not. The form
  // depends on the limits of the extents, so 21474 with a second extent of 1 is expanded too.
  EXPECT_TRUE(header_form(2, 21473, 99999, 0).compatible);
  EXPECT_EQ(header_form(2, 21473, 100000, 0).L, 7);
  EXPECT_EQ(header_form(2, 21474, 1, 0).L, 7);
  EXPECT_TRUE(header_form(3, 2147, 999, 999).compatible);
  EXPECT_EQ(header_form(3, 2148, 1, 1).L, 9);
  EXPECT_EQ(header_form(3, 1, 1000, 1).L, 9);
  // A single extent needs no packing, so its size never lengthens the header.
  EXPECT_EQ(header_form(1, 1000000000, 0, 0).L, 5);
  EXPECT_EQ(table_words(0, 4, 0, 0), 5);
  EXPECT_EQ(table_words(2, 3, 4, 0), 13);
  // The product of the extents and one unit more: 2 x 3 x 4 + 1 = 25.
  EXPECT_EQ(table_words(3, 2, 3, 4), 25);
}

TEST(PointerTableHeader, Refusals) {
  dhs_test::Listing listing;
  start(listing.path());
  I4 ierr = 0;
  // The stored name is eight blanks while the extents are usable, so the name is what gets
  // refused.
  const I8 blank = add_group("", 21, 0, 5);
  PHED73("", blank, 1, ierr);
  EXPECT_EQ(ierr, -kTableCorrupted);
  const I8 negative = add_group("BNLOAD", 52, 0, -1);
  PHED73("BNLOAD", negative, 2, ierr);
  EXPECT_EQ(ierr, -kTableCorrupted);
  const I8 four = add_group("GFOUR", 24, 0, 5);
  PHED73("GFOUR", four, 4, ierr);
  // Not an error: the call succeeds and IPHED keeps the zero of a fresh entry.
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(rdir73().at(four, IPHED), 0);  // more than 3 reference values: nothing written
  listing.lines();
  rfil73().slot[0].type = "FORMATTED  ";
  // The same entry with one reference value could have a header, so only the changed file type can
  // cause this failure.
  PHED73("GFOUR", four, 1, ierr);
  EXPECT_EQ(ierr, -kWrongFileType);
  EXPECT_EQ(listing.lines(),
            (Lines{"     Impossible file type.", " *** ERROR RETURN FROM PHED73, ERROR FLAG = -7308"}));
}

}  // namespace

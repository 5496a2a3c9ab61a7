// The 9-column matrix prints on the data handling system's print unit, and the trace styles (element
// style, subroutine style, entry routines) at the print switches that turn them on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/test_support.hpp"
#include "dhs/dhs.hpp"
#include "elemgeom/elemgeom.hpp"
#include "elemgeom_fixtures.hpp"
#include "platform/recio.hpp"

namespace {

using namespace elemgeom;
using Lines = std::vector<std::string>;
using elemgeom_test::printed;

// N must not be negative: the cast would turn -1 into a huge length and the string constructor
// would throw.
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Builds the expected lines piece by piece, so that the column widths can be read from the
// blanks() calls.
TEST(MatrixPrints, NineColumnBlocks) {
  // 1 x 10: a block of columns 1 to 9, then one with column 10.
  std::vector<double> a(10);
  // Each value equals its column number, so a value printed under the wrong heading shows up.
  for (int k = 0; k < 10; ++k) a[k] = k + 1;
  // The heading starts after 5 blanks, the row after a 6-wide row number and 3 blanks, so headings
  // end 4 places left of their values: "1" stands in place 18, while 1.00000E+00 fills places 12
  // to 22.
  std::string head = blanks(5), row = "     1" + blanks(3);
  const char* v[9] = {"1.00000E+00", "2.00000E+00", "3.00000E+00", "4.00000E+00", "5.00000E+00",
                      "6.00000E+00", "7.00000E+00", "8.00000E+00", "9.00000E+00"};
  for (int c = 1; c <= 9; ++c) {
    // Each column is 13 wide: 12 blanks and one digit here, 2 blanks and 11 characters in the row.
    // Column 10 has two digits and so gets 11 blanks below.
    head += blanks(12) + std::to_string(c);
    row += blanks(2) + v[c - 1];
  }
  EXPECT_EQ(printed([&] { PRMT30(a, 1, 10, 3); }),
            (Lines{"    MATRIX NUMBER       3", "0", head, row, "0", blanks(5) + blanks(11) + "10",
                   "     1" + blanks(3) + "  1.00000E+01"}));
  // With no columns there is no block at all, so not even the "0" separator follows the title.
  EXPECT_EQ(printed([&] { PRMT30(a, 1, 0, 3); }), (Lines{"    MATRIX NUMBER       3"}));
  // No rows: per block the separator and the heading only.
  EXPECT_EQ(printed([&] { PRMT30(a, 0, 2, 1); }),
            (Lines{"    MATRIX NUMBER       1", "0", blanks(5) + blanks(12) + "1" + blanks(12) + "2"}));
  // The named form: an empty line first, the name right-aligned in 6 columns, a blank line per block.
  const double m[2] = {-0.5, 250};
  EXPECT_EQ(printed([&] { PRMN30(m, 1, 2, "RN", 4); }),
            (Lines{"", "    MATRIX:       RN   NUMBER:     4", " ", blanks(5) + blanks(12) + "1" + blanks(12) + "2",
                   "     1" + blanks(3) + " -5.00000E-01  2.50000E+02"}));
  // The trailing blank of the name is dropped before it is aligned: RNMAT ends in the same column
  // as RN above.
  EXPECT_EQ(printed([&] { PRMN30(m, 0, 0, "RNMAT ", 4); }), (Lines{"", "    MATRIX:    RNMAT   NUMBER:     4"}));
}

TEST(MatrixPrints, NineColumnPrintsFollowTheDataHandlingPrintUnit) {
  // Must come before the open: the file is opened by its bare name and read back under dir.path().
  keldar_test::TempDir dir;
  namespace io = platform::recio;
  io::OpenSpec spec;
  spec.file = "dhs.lst";
  spec.status = io::Status::Replace;
  ASSERT_EQ(io::open(31, spec), 0);
  // PRMT30 has no unit argument; it takes the unit from this shared field, so the field must be
  // set before the call.
  dhs::dhscom().IW = 31;
  const double a[1] = {2};
  const Lines on6 = printed([&] { PRMT30(a, 1, 1, 1); });
  // Closed before the file is read back, so that all its lines are there.
  io::close(31);
  EXPECT_TRUE(on6.empty());
  EXPECT_EQ(keldar_test::read_lines(dir.path() + "/dhs.lst"),
            (Lines{"    MATRIX NUMBER       1", "0", blanks(17) + "1", "     1" + blanks(5) + "2.00000E+00"}));
}

// The point follows from the flat triangle: the third area coordinate is 1 - 0.25 - 0.25 = 0.5,
// which gives X = 0.25 and Y = 0.5, and ZE = 1 lifts it by half the thickness, 0.5 / 2 = 0.25, in
// Z.
TEST(Traces, ElementStyle) {
  const std::vector<double> x{0, 1, 0}, y{0, 0, 1}, z{0, 0, 0}, thick(3, 0.5);
  double px, py, pz;
  I4 ierr = 0;
  // The values are passed as text 10 wide, with a leading blank in the place of the sign.
  auto node = [](int k, const char* a, const char* b, const char* c) {
    return blanks(8) + "    " + std::to_string(k) + blanks(10) + a + " " + b + " " + c;
  };
  const Lines want = {"", "", "", " ENTERING XYZ203 FOR ELEMENT NO:  12", "", "     NODAL POINT COORDINATES:",
                      "            NODE         XG         YG         ZG    ",
                      node(1, " 0.000E+00", " 0.000E+00", " 0.000E+00"),
                      node(2, " 1.000E+00", " 0.000E+00", " 0.000E+00"),
                      node(3, " 0.000E+00", " 1.000E+00", " 0.000E+00"), "",
                      "     NORMALIZED COORDINATES: L1=  2.5000E-01   L2=  2.5000E-01   ZE=  1.0000E+00", "",
                      "     IEL=  12   IW=   6   IPSW=   3", "",
                      "     THE GLOBAL COORDINATES IN THE POINT:  X= 2.500E-01   Y= 5.000E-01   Z= 2.500E-01", "",
                      " LEAVING XYZ203 FOR ELEMENT NO:  12"};
  EXPECT_EQ(printed([&] { XYZ203(px, py, pz, x, y, z, 0.25, 0.25, 1.0, thick, 12, 6, 3, ierr); }), want);
  // The same call with the print switch at 2 instead of 3 prints nothing, which fixes the
  // threshold for this routine.
  EXPECT_TRUE(printed([&] { XYZ203(px, py, pz, x, y, z, 0.25, 0.25, 1.0, thick, 12, 6, 2, ierr); }).empty());
}

TEST(Traces, SubroutineStyle) {
  const std::vector<double> x{0, 1, 0, 0}, y{0, 0, 1, 0}, z{0, 0, 0, 1};
  double px, py, pz;
  // Two number styles meet here: the nodal coordinates have a mantissa below 1 (1 prints as
  // 0.1000E+01), the point and its RL values one digit before the decimal point (2.500E-01).
  const Lines want = {"", " " + std::string(100, '-'), " ENTERING SUBROUTINE XYZ04", "     WITH INPUT PARAMETERS:",
                      "     RL1=  2.500E-01 RL2=  2.500E-01 RL3=  2.500E-01", "",
                      "     X-COORD     : 0.0000E+00    0.1000E+01    0.0000E+00    0.0000E+00    ",
                      "     Y-COORD     : 0.0000E+00    0.0000E+00    0.1000E+01    0.0000E+00    ",
                      "     Z-COORD     : 0.0000E+00    0.0000E+00    0.0000E+00    0.1000E+01    ",
                      "     IELNO       :    12", "     IW          :     6", "     IPSW        :     3", "",
                      " LEAVING SUBROUTINE XYZ04", "     WITH OUTPUT PARAMETERS:", "     COORDINATES OF THE POINT : ",
                      "     XGP=  2.500E-01 YGP=  2.500E-01 ZGP=  2.500E-01"};
  EXPECT_EQ(printed([&] { XYZ04(px, py, pz, x, y, z, 0.25, 0.25, 0.25, 12, 6, 3); }), want);
}

// The coordinates are not negative and add up to 0.75, below 1, so the point lies inside the
// tetrahedron and LMATCH is printed as -1. This trace already starts at print switch 2, where
// XYZ203 is still silent.
TEST(Traces, InsideTest) {
  I4 lmatch = 0, ierr = 0;
  const Lines want = {"", "", "", " ENTERING CHCK30 FOR ELEMENT NO:      12", "",
                      "     NORMALIZED COORDINATES: XI=  5.0000E-01   ET=  2.5000E-01   ZE=  0.0000E+00", "",
                      "      EPSPND=  1.0000E-01   IELTYP=  33   IEL=      12    IW=   6    IPSW=   2", "",
                      " LEAVING CHCK30 FOR (SOLID) ELEMENT NO:      12 OF TYPE:  33", "", "      LMATCH= -1"};
  EXPECT_EQ(printed([&] { CHCK30(lmatch, 0.5, 0.25, 0.0, 0.1, 33, 12, 6, 2, ierr); }), want);
  EXPECT_TRUE(printed([&] { CHCK30(lmatch, 0.5, 0.25, 0.0, 0.1, 33, 12, 6, 1, ierr); }).empty());
}

}  // namespace

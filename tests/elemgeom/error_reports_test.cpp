// The error reports and warnings that real runs print (print switch 0), line by line as the library's
// description lays them out, with the blocks they embed.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom/location_report.hpp"
#include "platform/edit.hpp"
#include "elemgeom_fixtures.hpp"

namespace {

using namespace elemgeom;
using Lines = std::vector<std::string>;
using elemgeom_test::printed;

// Builds the text DIRC30 is expected to write when the axes of a flat element fail. Both cases end
// with flag -3 and differ just in the cause lines. Other tests put this block in front of the
// caller's own report, so a change here also shifts what they expect from XYZ204, XHZ03 and
// DIST30.
Lines dirc30_report(bool x_case) {
  Lines l = {"", "  *** ERROR *** Bad element shape "};
  if (x_case) {
    // The trailing blank belongs to the expected text, since lines are compared character by
    // character.
    l.push_back("                Local X-axis cannot be defined ");
    l.push_back("                Coinciding nodes ");
  } else {
    l.push_back("                Local Z-axis cannot be defined ");
    l.push_back("                Coinciding nodes or three a nodes on a straight line");
  }
  l.insert(l.end(), {"", " *** ERROR RETURN FROM DIRC30 ", "     ERROR FLAG =   -3"});
  return l;
}

// Each call passes unit 6 because that is the unit printed() connects to its temporary file;
// output on another unit would not reach the comparison. The argument after it is the print
// switch.
TEST(ErrorReports, FlatShellAxes) {
  double t[9];
  I4 ierr = 0;
  // Nodes 1 and 2 have the same y and z and differ by 5e-7 in x. The distance is not zero, yet the
  // report must treat them as coinciding, so this pins a tolerance and not an exact comparison.
  EXPECT_EQ(printed([&] { DIRC30(t, std::vector<double>{0, 5e-7, 1}, std::vector<double>{0, 0, 1},
                                 std::vector<double>{0, 0, 0}, 6, 0, ierr); }),
            dirc30_report(true));
  EXPECT_EQ(ierr, -3);
  // The nodes (0,0,0), (1,1,1) and (2,2,2) are distinct, so a direction from node 1 to node 2
  // exists, but they span no plane and the normal is undefined. That selects the Z-axis text.
  EXPECT_EQ(printed([&] { DIRC30(t, std::vector<double>{0, 1, 2}, std::vector<double>{0, 1, 2},
                                 std::vector<double>{0, 1, 2}, 6, 0, ierr); }),
            dirc30_report(false));
  // The same collinear nodes with print switch -1 must leave the file empty, so the switch
  // silences the error report itself and not just traces.
  EXPECT_TRUE(printed([&] { DIRC30(t, std::vector<double>{0, 1, 2}, std::vector<double>{0, 1, 2},
                                   std::vector<double>{0, 1, 2}, 6, -1, ierr); })
                  .empty());

  // The flat shell's point routine: the axes report, then its own, with the point as passed.
  const std::vector<double> thick(4, 0.1);
  // Three different nonzero values make it visible that the report shows the point as it came in;
  // a routine that cleared its outputs first would print zeros.
  double x = 7, y = 8, z = 9;
  Lines want = dirc30_report(true);
  want.insert(want.end(), {"", " *** ERROR RETURN FROM XYZ204", "     ERROR FLAG =   -3", "",
                           "     THE GLOBAL COORDINATES IN THE POINT:  X= 7.000E+00   Y= 8.000E+00   Z= 9.000E+00",
                           "", " LEAVING XYZ204 FOR ELEMENT NO:  12"});
  // Nodes 1 and 2 both lie at (0,0,0), so DIRC30 fails on the X-axis. Its block comes first, then
  // XYZ204 adds its own with the same flag -3.
  EXPECT_EQ(printed([&] {
              XYZ204(x, y, z, std::vector<double>{0, 0, 1, 0}, std::vector<double>{0, 0, 1, 1},
                     std::vector<double>(4, 0.0), 0, 0, 0, thick, 12, 6, 0, ierr);
            }),
            want);

  // The triangle solver returns at once after the axes report.
  double r1 = 0, r2 = 0, r3 = 0, ze = 0;
  // The nodes (0,0,0), (1,1,0) and (2,2,0) lie on one line, which gives the Z-axis text. The
  // expected lines hold no XHZ03 block, so an added trailer there would fail this check.
  EXPECT_EQ(printed([&] {
              XHZ03(r1, r2, r3, ze, std::vector<double>{0, 1, 2}, std::vector<double>{0, 1, 2},
                    std::vector<double>{0, 0, 0}, std::vector<double>(3, 0.5), 0, 0, 0, 12, 6, 0, ierr);
            }),
            dirc30_report(false));
}

// Both nodes sit at (1,2,0). The first derivatives are -1 and 1, so the tangent sums cancel: x
// gives -1*1 + 1*1 = 0 and y gives -1*2 + 1*2 = 0. The second derivatives are all zero, so neither
// tangent has a length and no normal can be formed.
TEST(ErrorReports, CurvedShellNodeAxes) {
  const std::vector<double> xg{1, 1}, yg{2, 2}, zg{0, 0}, d1{-1, 1}, d2{0, 0}, v{0.5, 0.5};
  // Starting from zeros lets the loop at the end notice any nonzero direction cosine written
  // before the failure was found.
  double dcos[18] = {};
  I4 ierr = 0;
  const Lines want = {"", "", "", " *** ERROR RETURN FROM RCOS30 ***", "", "     ERROR FLAG = -1",
                      "", "", "",
                      "     XG1  =  1.00000E+00", "     YG1  =  2.00000E+00", "     ZG1  =  0.00000E+00",
                      "     XG2  =  1.00000E+00", "     YG2  =  2.00000E+00", "     ZG2  =  0.00000E+00",
                      "", "", "",
                      "  DNDL11  = -1.00000E+00", "  DNDL21  =  0.00000E+00", "  NL1L21  =  5.00000E-01",
                      "  DNDL12  =  1.00000E+00", "  DNDL22  =  0.00000E+00", "  NL1L22  =  5.00000E-01",
                      "", "     ELEMENT    12   IN ERROR", "", " LEAVING RCOS30 FOR ELEMENT    12"};
  EXPECT_EQ(printed([&] { RCOS30(xg, yg, zg, d1, d2, v, dcos, 12, 2, 2, 0, 6, 0, ierr); }), want);
  EXPECT_EQ(ierr, -1);
  for (double c : dcos) EXPECT_EQ(c, 0.0);  // the node's row is not written
}

// One LNCB31 block, kept apart because the beam test expects it several times in a row.
const Lines lncb31_report = {"", "", "", " *** ERROR RETURN FROM LNCB31 ***", "     ERROR FLAG = -3"};

TEST(ErrorReports, BeamAxes) {
  // A straight beam whose guiding points lie on its line: every node fails, the axes routine reports once,
  // and the 2-node beam's point routine reports with X = Y = Z = 0.
  const std::vector<double> xg{0, 1}, yg{0, 0}, zg{0, 0}, telm{1, 0, 0, 1, 0, 0}, th{0.1, 0.1};
  // The point starts at 5, 5, 5 while the expected report shows zeros, so XYZ102 has to clear its
  // outputs before it reports. XYZ204 differs here: it prints the values passed in.
  double lamb[27], x = 5, y = 5, z = 5;
  I4 ierr = 0;
  // Three LNCB31 blocks are expected although the beam has two nodes. They precede a single DCOS31
  // block, and the XYZ102 block closes the chain, so the innermost routine prints first.
  Lines want = lncb31_report;
  elemgeom_test::append(want, lncb31_report);
  elemgeom_test::append(want, lncb31_report);
  want.insert(want.end(), {"", "", "", " *** ERROR RETURN FROM DCOS31 ***", "", "     ERROR FLAG= -3", "",
                           "     ELEMENT    12   IN ERROR", "", " LEAVING DCOS31 FOR ELEMENT    12"});
  want.insert(want.end(), {"", " *** ERROR RETURN FROM XYZ102", "     ERROR FLAG =   -3", "",
                           "     THE GLOBAL COORDINATES IN THE POINT:  X= 0.000E+00   Y= 0.000E+00   Z= 0.000E+00",
                           "", " LEAVING XYZ102 FOR ELEMENT NO:  12"});
  EXPECT_EQ(printed([&] { XYZ102(x, y, z, lamb, xg, yg, zg, telm, 0, 0, 0, th, th, 12, 6, 0, ierr); }), want);
  EXPECT_EQ(ierr, -3);
}

// The nodes lie on the x axis one unit apart and the guiding points 5 above them in z, so the axes
// as such are well defined. The eccentricities jump between 0 and -2, twice the node spacing, and
// this keeps the iteration from settling.
TEST(ErrorReports, BeamAxesNotSettling) {
  const double ang[3] = {270, 270, 270}, pos[9] = {0, 0, 0, 1, 0, 0, 2, 0, 0}, guide[9] = {0, 0, 5, 1, 0, 5, 2, 0, 5};
  const double ecc[6] = {0, 0, -2, -2, -2, -2};
  double lamb[27];
  I4 ierr = 0;
  const Lines want = {"", "", " *** WARNING ***  ELEMENT NO:   12   (BEAM) HAS NOT CORRECT LOCAL COORDINATE",
                      "                  SYSTEM IN THE NODES EVEN AFTER 10 ITERATONS. TRY A BEAM",
                      "                  WITH LESS VARIATION OF THE NODAL ECCENTRICITIES."};
  EXPECT_EQ(printed([&] { DCOS31(ang, guide, pos, lamb, ecc, 6, 0, 12, ierr); }), want);
  EXPECT_EQ(ierr, 0);  // a warning only
}

TEST(ErrorReports, Jacobians) {
  {
    SCOPED_TRACE("JACB31");
    // The node coordinates have no y or z part, and the direction and section arrays are all zero.
    // Nothing can therefore contribute to the y and z columns of the Jacobian, and its determinant
    // is zero.
    const double coord[9] = {0, 0, 0, 1, 0, 0, 2, 0, 0}, xiv[3] = {}, zero6[6] = {}, tdir[27] = {};
    double aj[9], ajinv[9], detj;
    I4 ierr = 0;
    EXPECT_EQ(printed([&] { JACB31(aj, ajinv, detj, coord, xiv, tdir, zero6, zero6, 12, 6, 0, ierr); }),
              (Lines{"", "", "", " *** ERROR RETURN FROM JACB31 ***", "", "     ERROR FLAG = -3", "",
                     "     ELEMENT    12   IN ERROR", "", " LEAVING JACB31 FOR ELEMENT    12"}));
  }
  {
    SCOPED_TRACE("JACO30");
    // A single node with all coordinates and directions zero makes each product with them zero,
    // whatever the arrays of ones stand for, so the Jacobian is singular.
    const std::vector<double> one{1}, zero{0};
    const std::vector<double> vdir(9, 0.0);
    double aj[9], ajinv[9], detj;
    I4 ierr = 0;
    EXPECT_EQ(printed([&] {
                JACO30(aj, ajinv, detj, one, one, one, one, zero, zero, zero, vdir, 0, 12, 1, 6, 0, ierr);
              }),
              (Lines{"", "", "", " *** ERROR RETURN FROM JACO30 ***", "", "     ERROR FLAG = -3", "",
                     "     ELEMENT    12   IN ERROR", "", " LEAVING JACO30 FOR ELEMENT    12"}));
  }
  {
    SCOPED_TRACE("JACI31: its entry trace first");
    // Node 1 at the origin, the others along the axes: the Jacobian is diagonal (2e-14, 1, 1).
    const std::vector<double> d1{-1, 1, 0, 0}, d2{-1, 0, 1, 0}, d3{-1, 0, 0, 1}, xg{0, 2e-14, 0, 0},
        yg{0, 0, 1, 0}, zg{0, 0, 0, 1};
    double aj[9], ajinv[9], detj;
    I4 ierr = 0;
    // Each number takes 21 characters, the same as one column of the heading, so the expected rows
    // can be put together by joining these strings in node order.
    const std::string one = "  1.0000000000000E+00", nil = "  0.0000000000000E+00";
    const std::string minus = " -1.0000000000000E+00";
    const std::string head = "                    1                    2                    3                    4";
    const Lines want = {
        "", "", "", "  *ENTERING*JACI31  FOR ELEMENT    12 :", "", "",
        "     NODAL POINT COORDINATES:",
        "         NODE         XG         YG         ZG    ",
        "            1  0.000E+00  0.000E+00  0.000E+00",
        "            2  2.000E-14  0.000E+00  0.000E+00",
        "            3  0.000E+00  1.000E+00  0.000E+00",
        "            4  0.000E+00  0.000E+00  1.000E+00",
        "", "     THE DERIVATIVES OF THE SHAPE FUNCTION WITH RESPECT TO XI (DNXI):", "", head,
        "    1" + minus + one + nil + nil,
        "", "     THE DERIVATIVES OF THE SHAPE FUNCTION WITH RESPECT TO ETTA (DNET):", "", head,
        "    1" + minus + nil + one + nil,
        "", "     THE DERIVATIVES OF THE SHAPE FUNCTION WITH RESPECT TO ZETA (DNZE):", "", head,
        "    1" + minus + nil + nil + one,
        "", "", "     NUMBER OF NODES (MEK):    4  PRINT SWITCH (IPSW):    0",
        "", "", "", " *** ERROR RETURN FROM JACI31 *** - THE DETERMINANT IS NUMERICALLY ZERO", "",
        "     ERROR FLAG= -1", "", "     ELEMENT    12   IN ERROR", "",
        "     THE DETERMINANT HAS THE VALUE (DETJ):    2.000000E-14", "", "",
        "  *LEAVING*JACI31* FOR ELEMENT:   12"};
    // The determinant is 2e-14 * 1 * 1 = 2e-14. It is not exactly zero but must still be refused
    // as numerically zero, and the report has to show the value itself.
    EXPECT_EQ(printed([&] { JACI31(aj, ajinv, detj, d1, d2, d3, xg, yg, zg, 12, 4, 6, 0, ierr); }), want);
    EXPECT_EQ(ierr, -1);
  }
  {
    SCOPED_TRACE("TPJA30: its input block follows");
    double der[18] = {};  // node 1 at the origin, the Jacobian diagonal (-1, 1, 1)
    der[0] = der[6] = der[12] = -1;
    // The array holds six nodes for each of three directions, one direction after the other. Index
    // 1 is node 2 in direction 1, index 8 = 6 + 2 is node 3 in direction 2, and index 15 = 12 + 3
    // is node 4 in direction 3.
    der[1] = der[8] = der[15] = 1;
    const std::vector<double> xg{0, -1, 0, 0, 0, 0}, yg{0, 0, 1, 0, 0, 0}, zg{0, 0, 0, 1, 0, 0};
    double ajinv[9], detj;
    I4 ierr = 0;
    const std::string one = "  1.0000000000000E+00", nil = "  0.0000000000000E+00", minus = " -1.0000000000000E+00";
    // In the echoed coordinates -1 appears as -.1000E+01: the sign takes the place of the leading
    // zero, so the number keeps its ten characters and the columns stay aligned.
    const Lines want = {
        "", " *** ERROR RETURN FROM TPJA30", "     ERROR FLAG =  -1", "     WITH INPUT PARAMETERS:",
        "     X-COORD   : 0.0000E+00    -.1000E+01    0.0000E+00    0.0000E+00    0.0000E+00    0.0000E+00    ",
        "     Y-COORD   : 0.0000E+00    0.0000E+00    0.1000E+01    0.0000E+00    0.0000E+00    0.0000E+00    ",
        "     Z-COORD   : 0.0000E+00    0.0000E+00    0.0000E+00    0.1000E+01    0.0000E+00    0.0000E+00    ",
        "     DERIVATIVES OF THE SHAPE FUNCTIONS : ", "",
        "                    1                    2                    3",
        "    1" + minus + minus + minus, "    2" + one + nil + nil, "    3" + nil + one + nil,
        "    4" + nil + nil + one, "    5" + nil + nil + nil, "    6" + nil + nil + nil,
        "     IOPT      :     1", "     ID        :    12", "     IWR       :     6", "     IPSW      :     0"};
    EXPECT_EQ(printed([&] { TPJA30(xg, yg, zg, der, 1, detj, ajinv, 12, 6, 0, ierr); }), want);
    EXPECT_EQ(ierr, -1);
    // The determinant is (-1) * 1 * 1 = -1. A negative value is an error here and not just a zero
    // one, and it is still handed back to the caller.
    EXPECT_EQ(detj, -1);
  }
}

TEST(ErrorReports, DirectLocation) {
  I4 ierr = 0;
  {
    SCOPED_TRACE("XHZ02");
    double xi, et, ze;
    // The report echoes the point and the three coordinate triples, but not the two arrays of two
    // values passed between them. The point (1.5, 0, 0) lies between the first two coordinate
    // points, (0,0,0) and (2,0,0).
    const Lines want = {"", " *** ERROR RETURN FROM XHZ02", "     ERROR FLAG =  -2", "     WITH INPUT PARAMETERS:",
                        " XGP, YGP, ZGP: 0.1500E+01    0.0000E+00    0.0000E+00    ",
                        "     X-COORD  : 0.0000E+00    0.2000E+01    0.0000E+00    ",
                        "     Y-COORD  : 0.0000E+00    0.0000E+00    0.1000E+01    ",
                        "     Z-COORD  : 0.0000E+00    0.0000E+00    0.0000E+00    ",
                        "     IEL      :    12", "     IW       :     6", "     IPSW     :     0", "",
                        " LEAVING SUBROUTINE XHZ02"};
    EXPECT_EQ(printed([&] {
                XHZ02(xi, et, ze, std::vector<double>{0, 2, 0}, std::vector<double>{0, 0, 1},
                      std::vector<double>{0, 0, 0}, std::vector<double>(2, 0.004), std::vector<double>(2, 0.0), 1.5,
                      0, 0, 12, 6, 0, ierr);
              }),
              want);
  }
  const std::vector<double> tx{0, 1, 0, 0}, ty{0, 0, 1, 0}, tz{0, 0, 0, 1};
  // Shared by the two XHZ04 reports below. The Z-COORD line has index 4 in this block, and the
  // flat case relies on that position.
  const Lines tet_inputs = {"     WITH INPUT PARAMETERS:", " XGP, YGP, ZGP: 0.2500E+00    0.2500E+00    0.2500E+00    ",
                            "     X-COORD  : 0.0000E+00    0.1000E+01    0.0000E+00    0.0000E+00    ",
                            "     Y-COORD  : 0.0000E+00    0.0000E+00    0.1000E+01    0.0000E+00    ",
                            "     Z-COORD  : 0.0000E+00    0.0000E+00    0.0000E+00    0.1000E+01    ",
                            "     IEL      :    12", "     IW       :     6", "     IPSW     :     0"};
  {
    SCOPED_TRACE("XHZ04, right-handed: solved, then the warning");
    double r[4];
    // The LEAVING line comes before the echoed inputs here, because the warning is written after
    // the solution is finished. In the error report of the flat case it comes last.
    Lines want = {"", " LEAVING SUBROUTINE XHZ04"};
    elemgeom_test::append(want, tet_inputs);
    want.insert(want.end(), {"", " *** WARNING FROM XHZ04 - ABOVE 'GLOBAL' BASIS 4-NODED TETRAHEDRON ELEMENT IS",
                             "                          DEFINED RIGHT-HANDED. THE CORRECT IS LEFT-HANDED. THIS",
                             "                          MAY BE A PROBLEM. IT MAY BE MORE ELEMENTS AS WELL.", "", ""});
    EXPECT_EQ(printed([&] { XHZ04(r[0], r[1], r[2], r[3], tx, ty, tz, 0.25, 0.25, 0.25, 12, 6, 0, ierr); }), want);
    EXPECT_EQ(ierr, 0);
    // Left-handed: nothing printed.
    EXPECT_TRUE(printed([&] {
                  // Passing ty as x and tx as y mirrors the element. The triple product of the
                  // edges from node 1 changes from +1 to -1, which is the orientation accepted
                  // without a warning.
                  XHZ04(r[0], r[1], r[2], r[3], ty, tx, tz, 0.25, 0.25, 0.25, 12, 6, 0, ierr);
                }).empty());
  }
  {
    SCOPED_TRACE("XHZ04, flat: -2 without the handedness test");
    double r[4];
    const std::vector<double> fz{0, 0, 0, 0};
    Lines want = {"", " *** ERROR RETURN FROM XHZ04", "     ERROR FLAG =  -2"};
    elemgeom_test::append(want, tet_inputs);
    // Three header lines come before the shared block, so its Z-COORD line, index 4 there, is
    // index 3 + 4 = 7 here. Adding a header line would require a new index.
    want[7] = "     Z-COORD  : 0.0000E+00    0.0000E+00    0.0000E+00    0.0000E+00    ";
    want.insert(want.end(), {"", " LEAVING SUBROUTINE XHZ04"});
    EXPECT_EQ(printed([&] { XHZ04(r[0], r[1], r[2], r[3], tx, ty, fz, 0.25, 0.25, 0.25, 12, 6, 0, ierr); }), want);
    EXPECT_EQ(ierr, -2);
  }
  {
    SCOPED_TRACE("CHLR30, flat");
    // Starts at 0 so that the -1 checked below must have been written by CHLR30. The returned
    // value differs from the flag -2 in the printed report, so the two must not be mixed up.
    I4 left = 0;
    const Lines want = {"", " *** ERROR RETURN FROM CHLR30", "     ERROR FLAG =  -2  SCALAR PRODUCT: 0.0000E+00",
                        "     WITH INPUT PARAMETERS:",
                        "     X-COORD  : 0.0000E+00    0.1000E+01    0.0000E+00    0.0000E+00    ",
                        "     Y-COORD  : 0.0000E+00    0.0000E+00    0.1000E+01    0.0000E+00    ",
                        "     Z-COORD  : 0.0000E+00    0.0000E+00    0.0000E+00    0.0000E+00    ",
                        "     IEL      :    12", "     IW       :     6", "     IPSW     :     0", "",
                        " LEAVING SUBROUTINE CHLR30"};
    EXPECT_EQ(printed([&] { CHLR30(tx, ty, std::vector<double>(4, 0.0), 12, 6, 0, left); }), want);
    EXPECT_EQ(left, -1);
  }
}

TEST(ErrorReports, InsideTestAndDistance) {
  // The flag goes in as 5, while the expected report shows LMATCH=  0. The inside and smaller
  // flags of DIST30 below follow the same pattern.
  I4 flag = 5, ierr = 0;
  EXPECT_EQ(printed([&] { CHCK30(flag, 0, 0, 0, 0.1, 27, 12, 6, 0, ierr); }),
            (Lines{"", "", "", " *** ERROR RETURN FROM CHCK30 ***", "", "     ERROR FLAG =  -1", "",
                   " LEAVING CHCK30 FOR (SOLID) ELEMENT NO:      12 OF TYPE:  27", "", "      LMATCH=  0"}));
  I4 inside = 5, smaller = 5;
  double dmin = 1;
  const std::vector<double> v(8, 0.0);
  EXPECT_EQ(printed([&] {
              DIST30(inside, smaller, 0, 0, 0, 2, 0, 0, v, v, v, v, v, v, v, dmin, 0.01, 29, 12, 6, 0, ierr);
            }),
            (Lines{"", "", "", " *** ERROR RETURN FROM DIST30 ***", "", "     ERROR FLAG =  -1", "",
                   " LEAVING DIST30 FOR (SOLID) ELEMENT NO:      12 OF TYPE:  29", "",
                   "      INSIDE, SMALLER =  0  0"}));
  // A failing coordinate routine: its report, then the distance report with its status.
  const std::vector<double> qx{0, 0, 1, 0}, qy{0, 0, 1, 1}, thick(4, 0.1);
  // Holds the distance known before the call. It has to survive a failure unchanged, since a
  // caller searching for the nearest element would otherwise compare later ones with a meaningless
  // value.
  double keep = 3;
  // Three nested reports are expected: DIRC30 finds nodes 1 and 2 coinciding, XYZ204 passes the
  // status on, and DIST30 prints the same -3 instead of a code of its own.
  Lines want = dirc30_report(true);
  want.insert(want.end(), {"", " *** ERROR RETURN FROM XYZ204", "     ERROR FLAG =   -3", "",
                           "     THE GLOBAL COORDINATES IN THE POINT:  X= 0.000E+00   Y= 0.000E+00   Z= 0.000E+00",
                           "", " LEAVING XYZ204 FOR ELEMENT NO:  12",
                           "", "", "", " *** ERROR RETURN FROM DIST30 ***", "", "     ERROR FLAG =  -3", "",
                           " LEAVING DIST30 FOR (SOLID) ELEMENT NO:      12 OF TYPE:  24", "",
                           "      INSIDE, SMALLER =  0  0"});
  EXPECT_EQ(printed([&] {
              DIST30(inside, smaller, 0, 0, 0, 2, 0, 0, qx, qy, v, v, v, v, thick, keep, 0.01, 24, 12, 6, 0, ierr);
            }),
            want);
  EXPECT_EQ(keep, 3);
}

}  // namespace

// The location routines' failure report built in one buffer gives the text of the line-by-line builder,
// for every family and for random, special and out-of-range values: NaN, infinities, huge and tiny
// values, signed zeros, numbers that round up to the next decade, flags too wide for their fields.
// The failure report of the Newton location for random values, special ones among them (NaN, infinite,
// the largest, denormal, values that round across a power of ten): the lines laid out from the
// description, the numbers by the edit descriptors.
TEST(ErrorReports, LocationReportLayout) {
  namespace ed = platform::edit;
  using detail::Family;
  // The fixed seed makes a failing round repeatable. The values depend on the order of the draws,
  // so adding or moving a call to value() or integer() changes all later rounds.
  std::mt19937_64 rng(11);
  // Several entries sit just below a power of ten. For example, 9.999995e99 rounded to five digits
  // becomes 1.0000e100, so the rounding also lengthens the exponent from two digits to three.
  const double specials[] = {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::max(), -std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::min(), 0.0, -0.0, 9.999995e99, 9.99995e-100, 0.999995,
                             -9.99995, 1e100, 1e-100, 123456.789};
  // Draws about equally from three sources: the special list, arbitrary 64-bit patterns read as
  // doubles, which reach the whole exponent range, and ordinary numbers between -1000 and 1000.
  auto value = [&] {
    switch (rng() % 3) {
      case 0: return specials[rng() % std::size(specials)];
      case 1: return std::bit_cast<double>(rng());
      default: return std::uniform_real_distribution<double>(-1e3, 1e3)(rng);
    }
  };
  auto integer = [&] {
    const std::int64_t v[] = {0, -1, 7, -100, 9999, -99999, 123456789, INT32_MIN, INT32_MAX};
    // The remainder is 0 to 2000, so this half gives -1000 to 1000. The cast comes before the
    // subtraction because the generator's result is unsigned: 5 - 1000 would wrap around instead
    // of giving -995.
    return rng() % 2 ? static_cast<I4>(v[rng() % std::size(v)]) : static_cast<I4>(rng() % 2001) - 1000;
  };
  auto e14 = [](double a, double b, double c) { return "    " + ed::fmt_e(a, 14, 5) + ed::fmt_e(b, 14, 5) + ed::fmt_e(c, 14, 5); };
  auto p12 = [](double v) { return ed::fmt_e(v, 12, 4, 1); };
  const std::vector<double> none;
  // The three arrays are parallel and indexed by the same f, so their order must agree. The branch
  // on f == 2 further down also relies on the solid being last.
  const Family families[] = {Family::Beam, Family::Shell, Family::Solid};
  const char* names[] = {"XHZ130", "XHZ230", "XHZ330"};
  const char* kinds[] = {"BEAM", "SHELL", "SOLID"};
  const char* causes[] = {"DETERMINANT= ZERO.", "NODE OUTSIDE ELEMENT?", "VALUES NOT CONVERGING."};
  for (int round = 0; round < 300; ++round) {
    const std::size_t f = round % 3;
    const std::array<double, 3> q{value(), value(), value()}, glb{value(), value(), value()};
    const I4 ieltyp = integer(), iel = integer();
    // The node arrays are empty and the count is zero, since the report needs no element data. The
    // value drawn after the global point does not occur in the expected text. Braces evaluate
    // their entries from left to right, which keeps the draws in a fixed order.
    const detail::Locate L{families[f], names[f], none, none, none, 0, none, none, {q[0], q[1], q[2]},
                           {glb[0], glb[1], glb[2]}, value(), ieltyp, iel, 6, 0};
    const I4 status = integer();
    const char* cause = causes[rng() % 3];
    const int steps = integer();
    const double r = value();
    const std::array<double, 3> x{value(), value(), value()};
    // Every family reports the point's global coordinates (XHZ330 without them gives its point as such).
    const std::array<double, 3>& point = glb;
    const std::string leaving = std::string(" LEAVING ") + names[f] + " FOR (" + kinds[f] + ") ELEMENT NO:" +
                                ed::fmt_i(iel, 8) + " OF TYPE:" + ed::fmt_i(ieltyp, 4);
    // This part is common to the three families. The flag has a field of four characters, so drawn
    // values such as -99999 do not fit, and the expected text takes whatever the edit routine
    // gives for them.
    Lines want = {"", "", "", std::string(" *** ERROR RETURN FROM ") + names[f] + " ***", "",
                  "     ERROR FLAG =" + ed::fmt_i(status, 4),
                  std::string("    NOT POSSIBLE TO FIND XI, ET AND ZE. ") + cause + " XI,ET,ZE:", e14(x[0], x[1], x[2]),
                  "    FOR POINT WITH COORDINATES X,Y AND Z:", e14(point[0], point[1], point[2]), "",
                  "    IF NODE IS FOUND LATER IN ANOTHER ELEMENT, DISREGARD THIS ERROR MESSAGE.", ""};
    // The solid's report ends with the LEAVING line. Beams and shells first print the point q,
    // then the LEAVING line, and after it the iteration count, the residual and the last natural
    // coordinates.
    if (f == 2) {
      want.push_back(leaving);
    } else {
      // The same text, made from q, appears under both headings of the tail, while the upper part
      // of the report shows glb. Using glb under the second heading would break the comparison.
      const std::string xyz = "X=" + p12(q[0]) + "   Y=" + p12(q[1]) + "   Z=" + p12(q[2]);
      const Lines tail = {"     1ST LEVEL COORDINATES: " + xyz, "", "     THE GLOBAL COORD. IN THE POINT:  " + xyz, "",
                          leaving, "    NUMBER OF ITERATIONS:" + ed::fmt_i(steps, 5) + "  EPSQ:" + p12(r),
                          "    XI, ET AND ZE:   " + p12(x[0]) + "   " + p12(x[1]) + "   " + p12(x[2])};
      want.insert(want.end(), tail.begin(), tail.end());
    }
    // Comparing printed text lets rounds with NaN pass, which a comparison of the numbers could
    // not do because NaN never equals itself. ASSERT stops at the first differing round, and its
    // number modulo 3 tells the family.
    ASSERT_EQ(printed([&] { L.report(status, cause, steps, r, x); }), want) << "round " << round;
  }
}

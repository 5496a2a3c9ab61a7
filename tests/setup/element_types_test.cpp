// The element type table: every code from -5 to 200 against the table as the model files define it, the
// node counts of the general hexahedra, and the codes with a geometry in the element library.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

#include "elemgeom/geometries.hpp"
#include "setup/element_types.hpp"

namespace {

struct Type { const char* name; std::int32_t nodes, cls; };

const std::map<std::int32_t, Type> defined = {
    {2, {"BEPS", 2, 0}},   {3, {"CSTA", 3, 1}},   {5, {"RPBQ", 4, 0}},   {6, {"ILST", 6, 1}},
    {8, {"IQQE", 8, 1}},   {9, {"LQUA", 4, 1}},   {10, {"TESS", 2, 8}},  {11, {"GMAS", 1, 10}},
    {12, {"GLMA", 2, 10}}, {13, {"GLDA", 2, 12}}, {15, {"BEAS", 2, 9}},  {16, {"AXIS", 2, 0}},
    {17, {"AXDA", 2, 0}},  {18, {"GSPR", 1, 11}}, {19, {"GDAM", 1, 12}}, {20, {"IHEX", 20, 5}},
    {21, {"LHEX", 8, 5}},  {22, {"  22", 0, 0}},  {23, {"SECB", 3, 9}},  {24, {"FQUS", 4, 2}},
    {25, {"FTRS", 3, 2}},  {26, {"SCTS", 6, 2}},  {27, {"MCTS", 6, 3}},  {28, {"SCQS", 8, 2}},
    {29, {"MCQS", 8, 3}},  {30, {"IPRI", 15, 5}}, {31, {"ITET", 10, 5}}, {32, {"TPRI", 6, 5}},
    {33, {"TETR", 4, 5}},  {34, {"LCTS", 6, 13}}, {35, {"LCQS", 8, 13}}, {36, {"TRS1", 18, 4}},
    {37, {"TRS2", 15, 4}}, {38, {"TRS3", 12, 4}}, {40, {"GLSH", 2, 11}}, {41, {"AXCS", 3, 7}},
    {42, {"AXLQ", 4, 7}},  {43, {"AXLS", 6, 7}},  {44, {"AXQQ", 8, 7}},  {45, {"PILS", 1, 0}},
    {46, {"PCAB", 2, 0}},  {47, {"PSPR", 1, 0}},  {51, {"CTPL", 2, 0}},  {52, {"CTLL", 4, 0}},
    {55, {"CTAQ", 6, 6}},  {56, {"CTLQ", 8, 6}},  {57, {"CTCQ", 16, 6}}, {58, {"CTMQ", 18, 6}},
    {59, {"FTAS", 3, 2}},  {60, {"FQAS", 4, 2}},  {61, {"HCQS", 9, 2}},  {70, {"MATR", -1, 14}},
};

TEST(ElementTypes, EveryCodeFromMinus5To200) {
  for (std::int32_t code = -5; code <= 200; ++code) {
    SCOPED_TRACE(code);
    std::int32_t index = -9, st = -9, nodes = -9, cls = -9, st2 = -9, st3 = -9, st4 = -9;
    std::string name(6, '#');
    setup::ELBCHK(code, index, st);
    setup::ELBNNE(code, nodes, st2);
    setup::ELBCLS(code, cls, st3);
    setup::ELBNAM(code, name, st4);
    EXPECT_EQ(st, st2);
    EXPECT_EQ(st, st3);
    EXPECT_EQ(st, st4);
    if (const auto it = defined.find(code); it != defined.end()) {
      EXPECT_EQ(st, 0);
      EXPECT_EQ(index, code);
      EXPECT_EQ(nodes, it->second.nodes);
      EXPECT_EQ(cls, it->second.cls);
      EXPECT_EQ(name, std::string(it->second.name) + "  ");
    } else if (code >= 100 && code <= 163) {
      // the general hexahedra: 21 nodes plus one for each bit set in code - 100
      EXPECT_EQ(st, 0);
      EXPECT_EQ(index, 71);
      EXPECT_EQ(nodes, 21 + __builtin_popcount(static_cast<unsigned>(code - 100)));
      EXPECT_EQ(cls, 5);
      EXPECT_EQ(name, "GHEX  ");
    } else {
      EXPECT_EQ(st, -1);
      EXPECT_EQ(index, code >= 1 && code <= 70 ? code : -9);  // set for numbers inside 1..70 only
      EXPECT_EQ(nodes, 0);
      EXPECT_EQ(cls, 0);
      EXPECT_EQ(name, "NONE  ");
    }
  }
  std::int32_t nodes = 0, st = 0;
  setup::ELBNNE(107, nodes, st);
  EXPECT_EQ(nodes, 24);
  std::string short_name(2, ' ');
  setup::ELBNAM(15, short_name, st);
  EXPECT_EQ(short_name, "BE");
}

TEST(ElementTypes, TheElementLibrarysGeometriesAgreeWithTheTable) {
  // Every code with a geometry in the element library is a searched type of the table with the same nodes.
  int with_geometry = 0;
  for (std::int32_t code = 1; code <= 200; ++code) {
    const elemgeom::ElementType* g = elemgeom::element_type(code);
    if (!g || code == 22) continue;  // 22 has a geometry but no nodes in the table: never searched
    SCOPED_TRACE(code);
    ++with_geometry;
    std::int32_t nodes = 0, cls = 0, st = 0;
    setup::ELBNNE(code, nodes, st);
    EXPECT_EQ(nodes, g->nodes);
    setup::ELBCLS(code, cls, st);
    EXPECT_TRUE(cls == 9 || cls == 2 || cls == 13 || cls == 5) << cls;
  }
  EXPECT_EQ(with_geometry, 16);
}

}  // namespace

// ifrecords/element_types.cpp: the element type table of the model files (71 entries: types 1 to 70,
// entry 71 the general hexahedra 100 to 163), and a type's table index and node count. It lives with the
// record library, which counts a GELMNT1's words by its type's nodes; the application's look-ups (setup's
// ELB* routines) and the toolkit's element references read it here.
#include <array>

#include "ifrecords/ifrecords.hpp"

namespace ifrecords {

namespace {

constexpr ElementType none{0, "    ", 0, 0};

constexpr std::array<ElementType, 71> table = {{
    none,                    {1, "BEPS", 2, 0},   {1, "CSTA", 3, 1},   none,                // 1-4
    {1, "RPBQ", 4, 0},       {1, "ILST", 6, 1},   none,                {1, "IQQE", 8, 1},   // 5-8
    {1, "LQUA", 4, 1},       {1, "TESS", 2, 8},   {1, "GMAS", 1, 10},  {1, "GLMA", 2, 10},  // 9-12
    {1, "GLDA", 2, 12},      none,                {1, "BEAS", 2, 9},   {1, "AXIS", 2, 0},   // 13-16
    {1, "AXDA", 2, 0},       {1, "GSPR", 1, 11},  {1, "GDAM", 1, 12},  {1, "IHEX", 20, 5},  // 17-20
    {1, "LHEX", 8, 5},       {1, "  22", 0, 0},   {1, "SECB", 3, 9},   {1, "FQUS", 4, 2},   // 21-24
    {1, "FTRS", 3, 2},       {1, "SCTS", 6, 2},   {1, "MCTS", 6, 3},   {1, "SCQS", 8, 2},   // 25-28
    {1, "MCQS", 8, 3},       {1, "IPRI", 15, 5},  {1, "ITET", 10, 5},  {1, "TPRI", 6, 5},   // 29-32
    {1, "TETR", 4, 5},       {1, "LCTS", 6, 13},  {1, "LCQS", 8, 13},  {1, "TRS1", 18, 4},  // 33-36
    {1, "TRS2", 15, 4},      {1, "TRS3", 12, 4},  none,                {1, "GLSH", 2, 11},  // 37-40
    {1, "AXCS", 3, 7},       {1, "AXLQ", 4, 7},   {1, "AXLS", 6, 7},   {1, "AXQQ", 8, 7},   // 41-44
    {1, "PILS", 1, 0},       {1, "PCAB", 2, 0},   {1, "PSPR", 1, 0},   none,                // 45-48
    none,                    none,                {1, "CTPL", 2, 0},   {1, "CTLL", 4, 0},   // 49-52
    none,                    none,                {1, "CTAQ", 6, 6},   {1, "CTLQ", 8, 6},   // 53-56
    {1, "CTCQ", 16, 6},      {1, "CTMQ", 18, 6},  {1, "FTAS", 3, 2},   {1, "FQAS", 4, 2},   // 57-60
    {1, "HCQS", 9, 2},       none,                none,                none,                // 61-64
    none,                    none,                none,                none,                // 65-68
    none,                    {1, "MATR", -1, 14}, {1, "GHEX", -2, 5},                       // 69-71
}};

}  // namespace

I4 element_type_index(I4 IELTYP, I4& index) {
  if (IELTYP >= 1 && IELTYP <= 70) {
    index = IELTYP;
    return table[static_cast<std::size_t>(IELTYP - 1)].defined == 1 ? 0 : -1;
  }
  if (IELTYP >= 100 && IELTYP <= 163) {
    index = 71;
    return 0;
  }
  return -1;
}

const ElementType& element_type_entry(I4 index) {
  return index >= 1 && index <= 71 ? table[static_cast<std::size_t>(index - 1)] : none;
}

I4 element_nodes(I4 IELTYP, I4& nodes) {
  I4 index = 0;
  if (element_type_index(IELTYP, index) != 0) {
    nodes = 0;
    return -1;
  }
  const I4 n = table[static_cast<std::size_t>(index - 1)].nodes;
  if (n != -2) {
    nodes = n;
    return 0;
  }
  // 21 plus the one-bits of IELTYP - 100, by successive division as the model files count them.
  I4 rest = IELTYP - 100, bits = 0;
  for (I4 d : {32, 16, 8, 4, 2, 1}) {
    bits += rest / d;
    rest %= d;
  }
  nodes = 21 + bits;
  return 0;
}

}  // namespace ifrecords

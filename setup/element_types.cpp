// setup/element_types.cpp: the element type table (71 entries: types 1 to 70, entry 71 the general
// hexahedra 100 to 163) and its four look-ups. Numbers 1 to 70 without a type have the defined flag 0.
#include "setup/element_types.hpp"

#include <array>

#include "runenv/fields.hpp"

namespace setup {

namespace {

struct Entry {
  std::int32_t defined;  // 1 a type, 0 a number that is no type
  const char* name;      // four characters
  std::int32_t nodes;    // -1 variable, -2 computed from the code (entry 71)
  std::int32_t cls;      // class code 0..14
};

constexpr Entry none{0, "    ", 0, 0};

constexpr std::array<Entry, 71> table = {{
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

void ELBCHK(std::int32_t IELTYP, std::int32_t& INDEX, std::int32_t& STATUS) {
  if (IELTYP >= 1 && IELTYP <= 70) {
    INDEX = IELTYP;
    STATUS = table[static_cast<std::size_t>(IELTYP - 1)].defined == 1 ? 0 : -1;
  } else if (IELTYP >= 100 && IELTYP <= 163) {
    INDEX = 71;
    STATUS = 0;
  } else {
    STATUS = -1;
  }
}

void ELBNNE(std::int32_t IELTYP, std::int32_t& NODES, std::int32_t& STATUS) {
  std::int32_t index = 0;
  ELBCHK(IELTYP, index, STATUS);
  if (STATUS != 0) {
    NODES = 0;
    return;
  }
  const std::int32_t n = table[static_cast<std::size_t>(index - 1)].nodes;
  if (n != -2) {
    NODES = n;
    return;
  }
  // 21 plus the one-bits of IELTYP - 100, by successive division as the model files count them.
  std::int32_t rest = IELTYP - 100, bits = 0;
  for (std::int32_t d : {32, 16, 8, 4, 2, 1}) {
    bits += rest / d;
    rest %= d;
  }
  NODES = 21 + bits;
}

void ELBCLS(std::int32_t IELTYP, std::int32_t& CLASS, std::int32_t& STATUS) {
  std::int32_t index = 0;
  ELBCHK(IELTYP, index, STATUS);
  CLASS = STATUS == 0 ? table[static_cast<std::size_t>(index - 1)].cls : 0;
}

void ELBNAM(std::int32_t IELTYP, std::string& NAME, std::int32_t& STATUS) {
  std::int32_t index = 0;
  ELBCHK(IELTYP, index, STATUS);
  // The name's four characters as they stand (type 22: two blanks and "22"), blank-padded.
  const std::string name = STATUS == 0 ? table[static_cast<std::size_t>(index - 1)].name : "NONE";
  NAME.assign(NAME.size(), ' ');
  NAME.replace(0, std::min(NAME.size(), name.size()), name.substr(0, std::min(NAME.size(), name.size())));
}

}  // namespace setup

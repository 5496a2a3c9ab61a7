// setup/element_types.cpp: the four look-ups of the element type table (ELBCHK, ELBNNE, ELBCLS, ELBNAM).
// The table itself is the record library's (ifrecords/element_types.cpp), which counts a GELMNT1's words
// by it.
#include "setup/element_types.hpp"

#include <algorithm>

#include "ifrecords/ifrecords.hpp"

namespace setup {

void ELBCHK(std::int32_t IELTYP, std::int32_t& INDEX, std::int32_t& STATUS) {
  STATUS = ifrecords::element_type_index(IELTYP, INDEX);
}

void ELBNNE(std::int32_t IELTYP, std::int32_t& NODES, std::int32_t& STATUS) {
  STATUS = ifrecords::element_nodes(IELTYP, NODES);
}

void ELBCLS(std::int32_t IELTYP, std::int32_t& CLASS, std::int32_t& STATUS) {
  std::int32_t index = 0;
  ELBCHK(IELTYP, index, STATUS);
  CLASS = STATUS == 0 ? ifrecords::element_type_entry(index).cls : 0;
}

void ELBNAM(std::int32_t IELTYP, std::string& NAME, std::int32_t& STATUS) {
  std::int32_t index = 0;
  ELBCHK(IELTYP, index, STATUS);
  // The name's four characters as they stand (type 22: two blanks and "22"), blank-padded.
  const std::string name = STATUS == 0 ? ifrecords::element_type_entry(index).name : "NONE";
  NAME.assign(NAME.size(), ' ');
  NAME.replace(0, std::min(NAME.size(), name.size()), name.substr(0, std::min(NAME.size(), name.size())));
}

}  // namespace setup

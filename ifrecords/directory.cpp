// ifrecords/directory.cpp: the data areas of the record library: the data-group directory RDIR73 and the
// results-file table RFIL73, one instance each, constant-initialised so that they are there before any
// code runs.
#include <string>

#include "ifrecords/ifrecords.hpp"
#include "runenv/fields.hpp"

namespace ifrecords {

constinit RDIR73 the_rdir73;
constinit RFIL73 the_rfil73;

void RDIR73::release(I8 IND) {
  for (int k = 0; k < WORDS; ++k) at(IND, k) = 0;
  set_name(IND, "        ");
  while (NGROUP > 0) {
    const I8 last = ind_of(NGROUP);
    bool empty = runenv::trimmed(name_of(last)).empty();
    for (int k = 0; k < WORDS && empty; ++k) empty = at(last, k) == 0;
    if (!empty) break;
    --NGROUP;
  }
}

bool RDIR73::consistent() const {
  if (NGROUP < 0 || NGROUP > MAX_GROUPS) return false;
  for (I8 b = 1; b <= NGROUP; ++b) {
    const std::string& name = entry_name(b);
    if (name.size() != 8) return false;
    if (!runenv::trimmed(name).empty()) {
      // (3) no second entry of the same name for the same file
      for (I8 c = b + 1; c <= NGROUP; ++c)
        if (runenv::same_field(entry_name(c), name) && at(ind_of(c), IFTAB) == at(ind_of(b), IFTAB)) return false;
      continue;
    }
    // (2) released: no table of any file
    for (int k : {IATAB, IPTAB, IFTAB})
      if (at(ind_of(b), k) != 0) return false;
  }
  return true;
}

}  // namespace ifrecords

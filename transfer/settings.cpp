// transfer/settings.cpp: the settings of the search and the transfer, taken from the run parameters once.
#include "runenv/fields.hpp"
#include "setup/run_parameters.hpp"
#include "transfer/transfer.hpp"

namespace transfer {

Settings settings(const setup::KDPARM& P, float COORD_TOL) {
  Settings S;
  S.TOL = COORD_TOL;
  S.MATCH_NODE = runenv::same_field(P.MATCH_MODE, "NODE");
  S.MATCH_ELEMENT = runenv::same_field(P.MATCH_MODE, "ELEMENT");
  S.SKIP_BNDBOX = P.SKIP_BNDBOX;
  S.BINSRCH_ON = P.BINSRCH_ON;
  S.CONT_SEARCH = P.CONT_SEARCH;
  S.SEARCH_BEAMS = P.SEARCH_BEAMS;
  S.SEARCH_SHELLS = P.SEARCH_SHELLS;
  S.SEARCH_SOLIDS = P.SEARCH_SOLIDS;
  S.NBIN_SUBDIV = P.NBIN_SUBDIV;
  S.MAX_BIN_CELLS = P.MAX_BIN_CELLS;
  S.MIX_DOFS = P.MIX_DOFS;
  S.SOME_DOFS = P.SOME_DOFS;
  return S;
}

}  // namespace transfer

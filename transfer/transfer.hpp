// transfer/transfer.hpp: the DISPLAS steps after the set-up: the bounding box of the coupling nodes and
// the tagging of the global elements near them (KDBNBX), the bin grid over the tagged elements
// (KDINI_BINSRCH, KDFBOX_BINSRCH), the matching driver (KDMTCH) with node-to-node (KDFNEL) and node-in-
// element matching (KDFELM, KDFELM_BINSRCH, KDBEST), the layered-shell stack (THILAY) and the elasticity
// matrix of the 8-node solid (KDDMAT); the transfer of every result case (KDFTCH, with KDPTAB, KDWRNM and
// KDWBND), the new sub-model FEM files (KDOUT) and the report (KDREP).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace setup {
struct KDPARM;
}

namespace transfer {

using I4 = std::int32_t;

/// The run parameters that the search and the transfer go by, with the coordinate tolerance: formed once
/// from KDPARM by the driver and handed to each step that reads them.
struct Settings {
  float TOL = 0;                      // COORD_TOL
  bool MATCH_NODE = false;            // MATCH_MODE "NODE": node-to-node matching
  bool MATCH_ELEMENT = false;         // MATCH_MODE "ELEMENT": node-in-element matching (neither: no search)
  bool SKIP_BNDBOX = false, BINSRCH_ON = true, CONT_SEARCH = true;
  bool SEARCH_BEAMS = true, SEARCH_SHELLS = true, SEARCH_SOLIDS = true;
  I4 NBIN_SUBDIV = 5, MAX_BIN_CELLS = 2000;
  bool MIX_DOFS = false, SOME_DOFS = false;
};
/// The settings of the run parameters P with the tolerance COORD_TOL.
Settings settings(const setup::KDPARM& P, float COORD_TOL);

/// KDBBOX: the grown box of the coupling nodes: upper corner x, y, z, then lower corner x, y, z.
std::array<double, 6>& kdbbox();

/// Tags (ELE.TAG 1) every global element with a node inside the grown box of the coupling nodes.
void KDBNBX(float TOL, I4& IERR);

/// The bin grid over the tagged elements of the searched classes (S: the tolerance, subdivisions, cells
/// and searched classes). IERR 0 or -1.
void KDINI_BINSRCH(const Settings& S, I4& IERR);
/// The candidate list of P's bin: IELM_CELL (count at 0, internal element numbers from 1) and
/// IHIER_CELL (superelement references from 1).
void KDFBOX_BINSRCH(std::span<const float> P);
struct BinCell {
  std::vector<I4> IELM_CELL{0};  // [0] the count
  std::vector<I4> IHIER_CELL{0};  // [0] unused
};
const BinCell& bin_cell();
/// Section (1..nb) of coordinate C among the boundaries S(1..nb-1) of one axis, N halving steps.
I4 halving_search(double C, std::span<const double> S, I4 N);

/// The match result of one coupling node.
struct Match {
  I4 IHREF = 0, IELX = 0, IEL = 0, IELTYP = 0, NN = 0;
  std::array<float, 27> RN{};
  std::array<float, 972> RNMAT{};
  I4 NWDOF = 1;
  std::array<I4, 27> IENOD{};
  std::array<float, 16> TRAN{};
  float DIST = 0;
};

/// Every coupling node matched to a global node or element (S: the tolerance, the mode, the box, bins and
/// continued search, the searched classes); NMATCH and NNOMAT the counts. IERR 0 or -1.
void KDMTCH(const Settings& S, I4& NMATCH, I4& NNOMAT, I4& IERR);
/// What the searches have done since KDBNBX (for benchmarks): nodes searched in elements, candidates
/// evaluated, and the 8-node solids' condensations taken from the matching's slots and computed.
struct SearchCounts {
  std::uint64_t nodes = 0, candidates = 0, condensations_kept = 0, condensations_computed = 0;
  /// Combinations read ahead: their groups, the blocks of nodes they were read in, the most bytes a pass counted.
  std::uint64_t combination_groups = 0, combination_blocks = 0, largest_pass = 0;
};
const SearchCounts& search_counts();
/// Node-to-node: the first element node (table order, then node order) within S.TOL of XYZ.
void KDFNEL(const Settings& S, std::span<const float> XYZ, I4 MAXN, I4& IHREF, I4& IELX, I4& IEL, I4& IELTYP, I4& NN,
            std::span<float> RWENOD, std::span<I4> IENOD, std::span<float> TRAN, I4& IERR);
/// Node-in-element over the candidates of the ELE walk (KDFELM) or of the node's bin (KDFELM_BINSRCH).
void KDFELM(const Settings& S, I4 NODEX, std::span<float> XYZ, Match& M, I4& IERR);
void KDFELM_BINSRCH(const Settings& S, I4 NODEX, std::span<float> XYZ, Match& M, I4& IERR);

/// Every global result case written onto the sub-model's data sets of results file IFIL2: TDLOAD texts and
/// BNDISPL records (S: the DOF settings); NRCASE and NCCASE the cases and combined cases done. IERR 0 or -1.
void KDFTCH(const Settings& S, I4 IFIL1, I4 IFIL2, I4 NCOUP, I4& NRCASE, I4& NCCASE, I4& IERR);
/// The TDLOAD and BNDISPL pointer tables of the sub-model's data sets, for NRES cases in each instance's
/// block. Before anything is written it stops (IERR -1) on an instance whose load cases would not be exact
/// (setup::load_cases_exact).
void KDPTAB(const Settings& S, I4 IFIL1, I4 IFIL2, I4 NCOUP, I4 NRES, I4& IERR);
/// TDLOAD of a result case in data set IREF for local superelement JSUP: the load case (k - 1) x NRES + IRES
/// of instance k, IRES being the case's place among the NRES cases transferred (its number when they are
/// numbered 1, 2, ... without gaps).
void KDWRNM(I4 IFIL1, I4 IFIL2, I4 JSUP, I4 IREF, I4 ICUR, I4 IRES, I4 NRES, const std::string& NAME, I4& NLNAME,
            const std::string& TEXT, I4& NLTEXT, I4& IERR);
void KDWBND(I4 IFIL1, I4 IFIL2, I4 IREF, I4 ICUR, I4 MAXW, std::span<const float> RECORD, I4& IERR);
/// One new FEM file T<type> (PREFIX, EXTLIST) per local superelement type with coupling nodes. IERR 0 or -1.
void KDOUT(I4 IFIL2, I4 IUNIT, const std::string& PREFIX, std::string& NAME, const std::string& EXTLIST, I4& IERR);
/// The matched and non-matched coupling nodes on IUNIT (S: whether the distance column is filled). IERR 0
/// or -1.
void KDREP(const Settings& S, I4 IUNIT, I4& IERR);

/// The stack of a layered shell at its nodes: total thickness THK, middle offset ECZ and that offset along
/// the nodal normal ECC (3 per node); IECC NN when any layer has an eccentricity. XYZ holds three lists of
/// 27 coordinates. IERR 0 or -1.
void THILAY(I4 IEXTNO, I4 IINTNO, I4 IELTYP, I4 IGEONO, I4 ISUPREF, I4 NN, std::span<const double> XYZ, I4& IECC,
            std::span<double> THK, std::span<double> ECZ, std::span<double> ECC, I4& IERR);
/// The 6 x 6 elasticity matrix D (by columns) of the 8-node solid IEL. IERR 0 or -1.
void KDDMAT(std::span<double> D, I4 IHREF, I4 IELX, I4 IEL, I4 IELTYP, I4& IERR);

}  // namespace transfer

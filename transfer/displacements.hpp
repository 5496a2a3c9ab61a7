// transfer/displacements.hpp (internal to the transfer): the displacement of a coupled coupling node.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "transfer/transfer.hpp"

namespace transfer {

using I4 = std::int32_t;

/// VALUES (NDIM 12: NDOF real parts, then NDOF imaginary parts) := the matched element's nodal
/// displacements of case IRES (or of the combination COMB of NCOMB basic cases) summed with the weights,
/// rotated into the node's local superelement axes (S: whether the DOF counts may differ, whether only some
/// DOFs are prescribed). NDOFG the global components, NDOF and MASK the node's. IERR 0 or -1.
void KDGDIS(const Settings& S, I4 IADDR, I4 IRES, std::span<const float> COMB, I4 NCOMB, I4 ICPLX, I4 NDIM,
            std::span<float> VALUES, I4& NDOFG, I4& NDOF, I4& MASK, I4& IERR);
/// What KDGDIS reads of a coupling node and works out from it before the displacements: read on the
/// first call with READ false, then taken as kept while the work database's coupling nodes stay the same.
struct CoupledNode {
  bool read = false;
  std::array<I4, 4> gel{};
  std::array<I4, 2> lno{}, dof{};
  std::array<I4, 3> nod{};
  I4 NN = 0, ima = 1;
  std::array<float, 32> ws{};
  std::vector<float> wm;  // IMA x IMA blocks of the NN nodes (IMA 3 or 6)
  std::array<I4, 27> eno{};
  std::array<float, 16> T{}, R{};
  bool identity = true;  // T's diagonal 1 within the machine precision
};
/// KDGDIS for coupling node IADDR whose data NODE keeps (read and filled when NODE.read is false): the
/// same values, statuses and messages.
void KDGDIS(const Settings& S, I4 IADDR, I4 IRES, std::span<const float> COMB, I4 NCOMB, I4 ICPLX, I4 NDIM,
            std::span<float> VALUES, I4& NDOFG, I4& NDOF, I4& MASK, I4& IERR, CoupledNode& node);
/// The weighted sum over the NN element NODES, in the global axes (scalar weights WS for IMA 1, blocks of
/// IMA x IMA in WM otherwise). IERR 0 or -1.
void KDCDIS(I4 NN, std::span<const I4> NODES, std::span<const float> WS, std::span<const float> WM, I4 IMA, I4 IRES,
            std::span<const float> COMB, I4 NCOMB, I4 ICPLX, I4 NDOF, I4 NDIM, std::span<float> VALUES, I4& NDOFG,
            I4& IERR);
/// The components COMPS of NODE, stored in the node's own system, turned into the global axes.
void TRNDIS(I4 NODE, I4 ICPLX, std::span<const I4> CODES, I4 NCOMP, std::span<float> COMPS);
/// Starts reading the displacements of case IRES (the combination of the NCOMB basic cases in COMB, three
/// words each) of global superelement SUPERELEMENT: every node's record is read once while these stay
/// the same.
void start_case(I4 superelement, I4 ires, std::span<const float> COMB, I4 NCOMB);
/// A basic result case as the transfer reads it ahead: its number and its complex flag.
struct BasicCase {
  I4 ires = 0, icplx = 0;
};
/// A combined result case as the transfer reads it ahead: its number, its complex flag and its combination
/// words (per basic case its number, factor and phase in radians).
struct CombinedCase {
  I4 ires = 0, icplx = 0;
  std::vector<float> comb;
};
/// Gives the I-th combination (0 the first) after the one started into C; false when there is none, or it cannot
/// be formed (it is then read when it comes).
using NextCombination = std::function<bool(std::size_t I, CombinedCase& C)>;
/// Whether the combinations read ahead hold combination IRES of complex flag ICPLX: its words then copied into COMB
/// (the first such row's, from the row after the one found last on).
bool combination_read_ahead(I4 IRES, I4 ICPLX, std::vector<float>& COMB);
/// Starts case IRES (combination COMB) of SUPERELEMENT, whose result set is selected, and reads the
/// displacements of NODES (ascending) ahead, quietly: the records are then read in file order. A basic case
/// is read together with the basic cases NEXT that follow it, as many as a fixed memory budget holds (at least
/// itself alone), all their records in the order the file holds them, unless an earlier call read it so; a
/// combination likewise with the combinations NEXT_COMBINED gives, each basic case that any of them names read
/// once for all of them. A node stored in its own system, and every node of a basic case from its first failing
/// read on, is left to be read where it is needed, so that each failure is met and reported where the node-by-node
/// reading meets it; the failing read is read again when its case starts here, so that what it says is said
/// then, as a read of that case alone would say it. A combination's nodes left so are read when it starts here, in
/// the file's order of its first basic case, up to the first that fails.
void prefetch_case(I4 superelement, I4 IRES, std::span<const float> COMB, I4 NCOMB, I4 ICPLX, std::span<const I4> NODES,
                   std::span<const BasicCase> NEXT = {}, const NextCombination& NEXT_COMBINED = {});

}  // namespace transfer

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
/// A global superelement's nodes whose displacements the transfer reads ahead, ascending.
struct GlobalNodes {
  I4 superelement = 0;
  std::vector<I4> nodes;
};
/// Selects global superelement S's result set, saying nothing; false when it cannot be (its nodes are then read where
/// they are needed, after the selection there that says why it fails).
using SelectSet = std::function<bool(I4 S)>;
/// Starts case IRES (combination COMB) of every global superelement of PARTS (in the order of their file references),
/// and reads the displacements of each one's nodes ahead, quietly, one superelement after another, each selected by
/// SELECT: the records are then read in each file's order. A basic case is read together with the basic cases NEXT
/// that follow it, as many as a fixed memory budget holds for the nodes of every part (at least itself alone; as many
/// as the first part's file holds among the records before them), all their records in the order the file holds them,
/// unless an earlier call read it so; a combination likewise with the combinations NEXT_COMBINED gives, each basic
/// case that any of them names read once for all of them. A node stored in its own system, and every node of a basic
/// case from its first failing read on, is left to be read where it is needed, so that each failure is met and
/// reported where the node-by-node reading meets it; the failing read is read again when its case starts here, so
/// that what it says is said then, as a read of that case alone would say it. A part's nodes that the read ahead left
/// out of a case (its places or its combination's records could not be read) are read when the case starts here, in
/// the file's order of the case (of a combination's first basic case), up to the first that fails.
void prefetch_case(std::span<const GlobalNodes> PARTS, const SelectSet& SELECT, I4 IRES, std::span<const float> COMB,
                   I4 NCOMB, I4 ICPLX, std::span<const BasicCase> NEXT = {}, const NextCombination& NEXT_COMBINED = {});
/// prefetch_case of the one SUPERELEMENT, whose result set is selected, and its NODES.
void prefetch_case(I4 superelement, I4 IRES, std::span<const float> COMB, I4 NCOMB, I4 ICPLX, std::span<const I4> NODES,
                   std::span<const BasicCase> NEXT = {}, const NextCombination& NEXT_COMBINED = {});
/// Whether the case started holds the values of every node of NODES in the superelement started: a coupled node
/// whose weighed nodes they are then needs no read, and no result set selected.
bool case_holds(std::span<const I4> NODES);

}  // namespace transfer

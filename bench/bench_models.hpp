// bench/bench_models.hpp: the generated models of keldar_bench: a global block of n x n x n 8-node hexahedra (size 10,
// far from the origin) with linear displacement fields in R1.VIN or R1.VIF, its combinations, a sub-model of coupling
// nodes at random points inside it, and the check of a new T1.FEM against the fields.
#pragma once

#include <array>
#include <utility>
#include <vector>

namespace bench {

/// The global block's corner (its nodes lie at X0 + 10 i, Y0 + 10 j, 10 k).
inline constexpr double X0 = 100000.0, Y0 = 50000.0;

/// Puts record NAME (REC, word 1 its length) on the current output through the record library; a failure ends the
/// program.
void put(const char* name, const std::vector<float>& rec);

/// How a global model is written: node positions moved off the regular grid (interior nodes only), and
/// the external node and element numbers (index: internal number - 1; empty: the internal numbers).
struct GlobalShape {
  bool distort = false;
  std::vector<int> node_numbers, element_numbers;
  int first_case = 1;  // the number of the first basic case; the others and the combinations follow it
  int dofs = 6;          // DOFs of a node and components of its displacements (3: translations alone)
  int combinations = 2;  // the combined cases after the basic ones (1 or 2)
  /// In their place these combinations (combined_terms), when there are any.
  std::vector<std::vector<std::pair<int, float>>> terms;
  bool vif = false;  // R1.VIF, a formatted interface file, in place of R1.VIN
  /// The order of the displacement records: case after case (each case's nodes in turn), node after node
  /// (each node's cases in turn), or case after case with each case's nodes in a shuffled order.
  enum class Order { by_case, by_node, shuffled } order = Order::by_case;
};

/// The generated displacement field of basic case C at top-level point P (rotations 0).
std::array<double, 3> field(int c, const std::array<double, 3>& p);

/// The basic cases (first, last) of each mean of GlobalShape::means: consecutive runs of as equal a length as
/// hold all CASES with at most 1000 each, the most a combination takes (320 and 640: one, 1280: two of 640).
std::vector<std::pair<int, int>> mean_groups(int cases);

/// A combined case's terms: its basic cases (1, 2, ...) with their factors, in the order it lists them.
using Terms = std::vector<std::pair<int, float>>;

/// The combinations of many_cases. K 0: the means of mean_groups (each case with the factor 1/n, ascending). Else K
/// combinations of min(1000, CASES) cases each, the most a combination takes: combination j the cyclic run of cases
/// from the j-th K-th of them on, listed every q-th (q the first odd number from 7 on prime to the count), backwards
/// for odd j, with the factors 1/n, 2/n and -1/(2n) in turn; so they share cases and list them in another order than
/// the file holds them.
std::vector<Terms> combined_terms(int cases, int k);

/// R1.VIN (or R1.VIF): the block of N^3 hexahedra with CASES basic linear displacement cases and two combinations
/// (or those of SHAPE).
void global_model(int n, int cases, const GlobalShape& shape = {});

/// The field of case C of CASES basic ones and the combinations: the two of the first and last (1.5 L1 - 0.5 Ln,
/// 0.5 L1 + 2 Ln), or those of TERMS, each the sum of its terms' fields. SPREAD gets what such a sum may be off by
/// in 4-byte reals: n + 2 times 2^-24 of the sum of its terms' magnitudes, per component; 0 for the others.
std::array<double, 3> case_field(int c, int cases, const std::vector<Terms>& terms, const std::array<double, 3>& p,
                                 std::array<double, 3>& spread);

/// What check_output found: the largest difference of a value from the field (of the combinations of TERMS apart),
/// relative to the value beyond 1, the number of records, and whether every value of such a combination lies within
/// its sum's spread of the field (and 1e-6).
struct Checked {
  double worst = 0, worst_mean = 0;
  long records = 0;
  bool means_within = true;
};

/// The BNDISPL values of the new T1.FEM against the field at their nodes, read from the formatted lines
/// (8-character name, values in 16-column fields).
Checked check_output(const std::vector<std::array<double, 3>>& points, int cases, const std::vector<Terms>& terms = {});

/// T1.FEM: COUNT coupling nodes inside the block (on global nodes in node mode), of DOFS DOFs (6 or 3) all
/// prescribed; their points.
std::vector<std::array<double, 3>> submodel(int n, int count, bool on_nodes, int dofs = 6);

}  // namespace bench

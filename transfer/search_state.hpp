// transfer/search_state.hpp (internal): all that transfer/ keeps between calls, in one place: the box of
// the coupling nodes and the bin grid with its candidate list, the matching's indexes and what they
// remember of the elements (the 8-node solids' elasticity and condensation among it), the node
// coordinates read, the nodal displacements of the current result case, the field ids of the transfer and
// the counts for benchmarks. KDBNBX forgets everything (reset()), KDMTCH what belongs to a matching
// (reset_indexes()); each part is rebuilt on first use after.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "elemgeom/elemgeom.hpp"
#include "transfer/displacements.hpp"
#include "transfer/element_data.hpp"
#include "transfer/transfer.hpp"

namespace transfer::detail {

using I4 = std::int32_t;

/// Key of a (superelement, number) pair: the numbers come from the file, so they size nothing.
inline std::uint64_t pair_key(I4 superelement, I4 number) {
  return (std::uint64_t{static_cast<std::uint32_t>(superelement)} << 32) | static_cast<std::uint32_t>(number);
}

/// Values by a number read from the file (a node number): a dense index over the numbers up to a bound
/// that follows what is held (so that its size never follows the numbers alone), a hash for any other.
template <class T>
class NumberTable {
 public:
  /// Makes room for COUNT values numbered up to TOP (ascending reads ahead); the dense index covers them
  /// when TOP is not far beyond the count.
  void reserve(I4 top, std::size_t count) {
    if (top >= 0 && static_cast<std::size_t>(top) <= 8 * count + kSpan && static_cast<std::size_t>(top) >= slot_.size())
      grow(static_cast<std::size_t>(top) + 1);
    values_.reserve(count);
  }
  const T* find(I4 n) const {
    if (n >= 0 && static_cast<std::size_t>(n) < slot_.size()) {
      const I4 k = slot_[static_cast<std::size_t>(n)];
      return k > 0 ? &values_[static_cast<std::size_t>(k - 1)] : nullptr;
    }
    const auto hit = other_.find(n);
    return hit != other_.end() ? &hit->second : nullptr;
  }
  /// The value of N, made (T{}) when there is none.
  T& at(I4 n) {
    if (n >= 0 && static_cast<std::size_t>(n) >= slot_.size() && static_cast<std::size_t>(n) < 4 * size() + kSpan)
      grow(std::max(static_cast<std::size_t>(n) + 1, 2 * slot_.size()));
    if (n >= 0 && static_cast<std::size_t>(n) < slot_.size()) {
      I4& k = slot_[static_cast<std::size_t>(n)];
      if (k == 0) {
        values_.emplace_back();
        k = static_cast<I4>(values_.size());
      }
      return values_[static_cast<std::size_t>(k - 1)];
    }
    return other_[n];
  }
  /// find for a caller that finds many numbers while the table stays as it is: the dense index's places taken once,
  /// a number beyond it found by the table.
  class Finder {
   public:
    explicit Finder(const NumberTable& t) : table_(&t), slot_(t.slot_.data()), size_(t.slot_.size()), values_(t.values_.data()) {}
    const T* find(I4 n) const {
      if (static_cast<std::size_t>(n) >= size_) return table_->find(n);  // a negative number too
      const I4 k = slot_[static_cast<std::size_t>(n)];
      return k > 0 ? values_ + (k - 1) : nullptr;
    }

   private:
    const NumberTable* table_;
    const I4* slot_;
    std::size_t size_;
    const T* values_;
  };
  /// Stores V for N unless N has a value already (the first stays).
  void insert(I4 n, const T& v) {
    if (find(n) == nullptr) at(n) = v;
  }
  std::size_t size() const { return values_.size() + other_.size(); }

 private:
  static constexpr std::size_t kSpan = 4096;  // numbers indexed beyond what the counts alone allow
  /// Indexes the numbers below SIZE, taking over the values the hash held of them.
  void grow(std::size_t size) {
    slot_.resize(size, 0);
    for (auto it = other_.begin(); it != other_.end();) {
      if (it->first < 0 || static_cast<std::size_t>(it->first) >= size) {
        ++it;
        continue;
      }
      values_.push_back(std::move(it->second));
      slot_[static_cast<std::size_t>(it->first)] = static_cast<I4>(values_.size());
      it = other_.erase(it);
    }
  }
  std::vector<I4> slot_;  // number -> 1-based place in values_, 0 none
  std::vector<T> values_;
  std::unordered_map<I4, T> other_;
};
/// What the preparation of a binned element decided: not yet prepared, dropped, or ready with its
/// pre-check box. Kept per superelement by internal element number while the search indexes stand.
struct KnownBox {
  enum State : std::uint8_t { kUnknown, kDropped, kReady };
  State state = kUnknown;
  float lo[3] = {}, hi[3] = {};
  I4 slot = -1;  // its slot among the prepared solids, while the slot still holds it
};

/// A candidate element prepared for the node-independent part of the search: its data, the searches that
/// take it, its pre-check box (unwidened) and the size of that box.
struct Prepared {
  ElementData D;
  Searched S;
  float lo[3] = {}, hi[3] = {};
  float size = 0;
  /// Back to the value-initialised state after a preparation (only the words it wrote).
  void clear() {
    clear_prepared(D, S);
    S = {};
    std::fill_n(lo, 3, 0.0f);
    std::fill_n(hi, 3, 0.0f);
    size = 0;
  }
};

/// The solids the binned search prepared last, in a ring of slots: the nodes of one region meet the same
/// few elements, and a solid's preparation reads the same records and says nothing each time, so a node
/// takes the element as it was prepared. The oldest slot is reused.
struct PreparedSolids {
  static constexpr std::size_t kSlots = 256;
  struct Slot {
    std::uint64_t key = 0;  // pair_key of the element held
    bool used = false;
    ElementData D;
    Searched S;
    float size = 0;
  };
  std::vector<Slot> slots;
  std::size_t next = 0;
  /// The slot of KEY when it is held.
  const Slot* find(I4 slot, std::uint64_t key) const {
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots.size()) return nullptr;
    const Slot& s = slots[static_cast<std::size_t>(slot)];
    return s.used && s.key == key ? &s : nullptr;
  }
  /// Keeps D, S and SIZE under KEY; the slot's number.
  I4 keep(std::uint64_t key, const ElementData& D, const Searched& S, float size) {
    if (slots.empty()) slots.resize(kSlots);
    const std::size_t at = next;
    next = (next + 1) % kSlots;
    Slot& s = slots[at];
    s.key = key, s.used = true, s.D = D, s.S = S, s.size = size;
    return static_cast<I4>(at);
  }
};
/// A uniform grid of boxes: each entry goes into every cell its box meets (very large boxes into a list of
/// their own); a point's entries are those whose box holds it, in entry order.
struct BoxGrid {
  struct Box {
    float lo[3], hi[3];
  };
  std::vector<Box> boxes;
  double cell = 1.0;
  std::array<double, 3> origin{};
  std::unordered_map<std::uint64_t, std::vector<I4>> cells;
  std::vector<I4> large;

  static std::uint64_t key(std::int64_t i, std::int64_t j, std::int64_t k) {
    const auto f = [](std::int64_t v) { return static_cast<std::uint64_t>(v + (1 << 20)) & 0x1FFFFF; };
    return (f(i) << 42) | (f(j) << 21) | f(k);
  }
  /// The cell of coordinate V along axis C (a coordinate that is not a number, from a damaged file, falls
  /// into cell 0, where no box holds it).
  std::int64_t at(double v, int c) const {
    const double k = std::floor((v - origin[static_cast<std::size_t>(c)]) / cell);
    return std::isnan(k) ? 0 : static_cast<std::int64_t>(std::clamp(k, -1.0e6, 1.0e6));
  }
  /// Fills the cells from the boxes.
  void build();
  /// The entries whose box holds P, in entry order.
  std::vector<I4> holding(const float* P) const;
};

/// The elements of the ELE walk (tag 1, or every element when the box is skipped) indexed by their
/// pre-check boxes grown as the search grows them. The walk visits, in ELE order, only the elements whose
/// box holds the node, and the first element whose preparation fails (which ends the walk) when it gets
/// there; every other element would be dropped by the box test without a trace.
struct WalkIndex {
  bool built = false;
  I4 tag = 0;
  float tol = 0;
  struct Item {
    I4 IHREF, IELX, IEL;
  };
  std::vector<Item> items;
  BoxGrid grid;
  bool stops = false;  // an element that ends the walk comes after the indexed ones
  Item stop{};
};

/// The global nodes of the node-to-node walk, hashed by position: each entry an element node in ELE and
/// node order, with its top-level point as the walk computes it. A node's match is the entry within TOL
/// that comes first in walk order; an element that ends the walk (a failed read, too many nodes) is met
/// exactly where the walk would meet it.
struct NodeIndex {
  bool built = false;
  I4 tag = 0, capacity = 0;
  float tol = 0;
  struct Element {
    I4 IHREF, IELX, IEL, IELTYP, NN;
    std::array<I4, 27> nodes;
    std::array<float, 16> Rinv;
  };
  struct Entry {
    I4 element, l;
    float p[3];
  };
  std::vector<Element> elements;
  std::vector<Entry> entries;
  double cell = 1.0;
  std::unordered_map<std::uint64_t, std::vector<I4>> cells;
  bool stops = false;

  /// The cell of coordinate V (not a number: cell 0, where no node lies within the tolerance of it).
  std::int64_t at(double v) const {
    const double k = std::floor(v / cell);
    return std::isnan(k) ? 0 : static_cast<std::int64_t>(std::clamp(k, -1.0e12, 1.0e12));
  }
  static std::uint64_t key(std::int64_t i, std::int64_t j, std::int64_t k) {
    std::uint64_t h = static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(j) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(k) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return h;
  }
};

/// A global node's GCOORD coordinates in its superelement's axes, and brought to the top level by the
/// superelement's placement.
struct KnownNode {
  float x[3] = {0, 0, 0};
  float top[3] = {0, 0, 0};
  bool known = false;
};

/// The known nodes of every superelement, by superelement and node number.
class KnownNodes {
 public:
  KnownNode& at(I4 superelement, I4 node) {
    if (last_ >= tables_.size() || tables_[last_].first != superelement) {
      last_ = 0;
      while (last_ < tables_.size() && tables_[last_].first != superelement) ++last_;
      if (last_ == tables_.size()) tables_.emplace_back(superelement, NumberTable<KnownNode>{});
    }
    return tables_[last_].second.at(node);
  }
  std::size_t size() const {
    std::size_t n = 0;
    for (const auto& t : tables_) n += t.second.size();
    return n;
  }
  bool empty() const { return size() == 0; }
  void clear() { tables_.clear(), last_ = 0; }

 private:
  std::vector<std::pair<I4, NumberTable<KnownNode>>> tables_;
  std::size_t last_ = 0;  // the table used last
};

/// A node's displacements read in the current result case.
struct NodeValues {
  I4 ndofg = 0;
  std::array<float, 12> U{};
};

/// A node's values where they are held (none: U null): the count of its global components and its U, the values by
/// DOF position (a (real, imaginary) pair each in a complex case).
struct NodeView {
  I4 ndofg = 0;
  const float* U = nullptr;
  explicit operator bool() const { return U != nullptr; }
};

using NodeTable = NumberTable<NodeValues>;

/// Result cases read ahead together, basic ones or combinations, a row per case, for the nodes of one or more global
/// superelements (a part each, in the order of their file references): the values of the same nodes in each case,
/// each part's records of all the rows read in the order its file holds them. A node's values take the words of its U
/// that its row can fill: 6 where every row is real, else 12.
struct CaseBatch {
  /// A case: its number, complex flag and combination words (none for a basic case), held once for every part.
  struct Row {
    I4 ires = 0, icplx = 0;
    std::vector<float> comb;
  };
  /// A global superelement's nodes in the batch: their values in the rows it read (HELD, from the first), and per
  /// row whether a read failed: a basic case's failing read (of its FAILED_NODE) is read again when the case comes,
  /// so that what it says is said then; a combination's nodes that are not held are read then.
  struct Part {
    I4 superelement = INT32_MIN;
    std::vector<I4> nodes;             // the nodes read, ascending, a column each
    NumberTable<I4> column;            // node -> 1-based column
    std::size_t held = 0;              // the rows read
    std::size_t stride = 0;            // the words of a node's values: 6, or 12 where a row is complex
    std::unique_ptr<float[]> words;    // rows x nodes x stride, row by row; set where COUNTS says a node was read
    std::vector<std::int8_t> counts;   // rows x nodes: a node's components, 0 where nothing was read
    std::vector<std::uint8_t> failed;  // per row
    std::vector<I4> failed_node;       // per row
    /// V (1 to 6 components) as the values of the node in column COLUMN of row ROW.
    void put(std::size_t row, std::size_t column_, const NodeValues& v) {
      const std::size_t at = row * nodes.size() + column_;
      counts[at] = static_cast<std::int8_t>(v.ndofg);
      std::copy_n(v.U.begin(), stride, words.get() + at * stride);
    }
    /// Forgets the values of the node in column COLUMN of row ROW.
    void drop(std::size_t row, std::size_t column_) { counts[row * nodes.size() + column_] = 0; }
    /// Whether row ROW holds the values of the node in column COLUMN.
    bool has(std::size_t row, std::size_t column_) const { return counts[row * nodes.size() + column_] > 0; }
    /// Whether row ROW was read whole, none of its reads failing.
    bool whole(std::size_t row) const { return row < held && failed[row] == 0; }
    /// Row ROW failing first at NODE (a basic case), or not held whole (a combination: NODE 0).
    void fail(std::size_t row, I4 node) { failed[row] = 1, failed_node[row] = node; }
  };
  std::vector<Row> rows;
  std::vector<Part> parts;
  std::size_t next = 0;  // the row after the one found last: the cases come in the order of the rows
  /// The bytes of a node's values in a row, where ANY_COMPLEX says whether a row is complex.
  static constexpr std::size_t value_bytes(bool any_complex) { return (any_complex ? 12 : 6) * sizeof(float) + 1; }
  /// Whether the parts are those of PARTS (in their order), their nodes the same.
  bool same_parts(std::span<const GlobalNodes> PARTS) const {
    return std::ranges::equal(parts, PARTS, [](const Part& p, const GlobalNodes& g) {
      return p.superelement == g.superelement && std::ranges::equal(p.nodes, g.nodes);
    });
  }
  /// Empty rows for the nodes of PARTS (each ascending; the parts in the order of their superelements): the columns
  /// kept where the parts are the same.
  void start(std::span<const GlobalNodes> PARTS) {
    if (!same_parts(PARTS)) {
      *this = CaseBatch{};
      for (const GlobalNodes& g : PARTS) {
        Part& p = parts.emplace_back();
        p.superelement = g.superelement;
        p.nodes = g.nodes;
        p.column.reserve(g.nodes.empty() ? 0 : g.nodes.back(), g.nodes.size());
        for (std::size_t k = 0; k < g.nodes.size(); ++k) p.column.insert(g.nodes[k], static_cast<I4>(k + 1));
      }
    }
    rows = {};
    for (Part& p : parts) {
      p.held = 0;
      p.words.reset();  // their memory too: the next rows' budget counts their values alone
      p.counts = {};
      p.failed = {};
      p.failed_node = {};
    }
    next = 0;
  }
  /// Room for the values of every row's nodes in every part, none read yet.
  void hold() {
    const std::size_t stride = std::ranges::any_of(rows, [](const Row& r) { return r.icplx == 1; }) ? 12 : 6;
    for (Part& p : parts) {
      p.stride = stride;
      p.words.reset();
      p.words = std::make_unique_for_overwrite<float[]>(rows.size() * p.nodes.size() * stride);
      p.counts.assign(rows.size() * p.nodes.size(), 0);
      p.failed.assign(rows.size(), 0);
      p.failed_node.assign(rows.size(), 0);
    }
  }
  /// The part of superelement S, or none.
  const Part* part_of(I4 s) const {
    if (!parts.empty() && parts.front().superelement == s) return &parts.front();  // one superelement, as most models
    const auto at = std::ranges::lower_bound(parts, s, {}, &Part::superelement);
    return at != parts.end() && at->superelement == s ? &*at : nullptr;
  }
  /// The row of case IRES (complex flag ICPLX, combination words COMB); -1 when the batch does not hold it. Each
  /// case is in one row at most.
  std::int64_t row_of(I4 ires, I4 icplx, std::span<const float> comb = {}) {
    const auto is = [&](std::size_t r) {
      return rows[r].ires == ires && rows[r].icplx == icplx && std::ranges::equal(rows[r].comb, comb);
    };
    std::size_t r = next < rows.size() && is(next) ? next : 0;
    while (r < rows.size() && !is(r)) ++r;
    if (r == rows.size()) return -1;
    next = r + 1;
    return static_cast<std::int64_t>(r);
  }
  /// The values of row ROW by node of superelement S, found for many nodes while the batch stays as it is (none found
  /// for a row below 0, or one the part does not hold): the row's places worked out once.
  class RowFinder {
   public:
    RowFinder(const CaseBatch& b, std::int64_t row, I4 s) : RowFinder(held_part(b, row, s), static_cast<std::size_t>(row)) {}
    /// NODE's values in the row, or none.
    NodeView find(I4 node) const {
      if (counts_ == nullptr) return {};
      const I4* c = column_.find(node);
      if (c == nullptr) return {};
      const auto k = static_cast<std::size_t>(*c - 1);
      if (counts_[k] == 0) return {};  // a value read has 1 to 6 components
      return {counts_[k], words_ + k * stride_};
    }

   private:
    /// Row ROW of part P, which holds it (none: P null).
    RowFinder(const Part* p, std::size_t row)
        : column_(p ? p->column : kNoColumns),
          counts_(p ? p->counts.data() + row * p->nodes.size() : nullptr),
          words_(p ? p->words.get() + row * p->nodes.size() * p->stride : nullptr),
          stride_(p ? p->stride : 0) {}
    /// The part of superelement S where it holds row ROW, else none.
    static const Part* held_part(const CaseBatch& b, std::int64_t row, I4 s) {
      const Part* p = row >= 0 ? b.part_of(s) : nullptr;
      return p != nullptr && static_cast<std::size_t>(row) < p->held ? p : nullptr;
    }
    static inline const NumberTable<I4> kNoColumns{};
    NumberTable<I4>::Finder column_;
    const std::int8_t* counts_;
    const float* words_;
    std::size_t stride_;
  };
  /// NODE's values in row ROW of superelement S (the first part's where S is none), or none.
  NodeView find(std::size_t row, I4 node, I4 s = INT32_MIN) const {
    if (s == INT32_MIN && !parts.empty()) s = parts.front().superelement;
    return RowFinder(*this, static_cast<std::int64_t>(row), s).find(node);
  }
};

/// The displacements read in one result case: case IRES and the combination's words (basic case, factor, phase per
/// basic case; none for a basic case), of superelement SUPERELEMENT now. NODES holds what was read of that
/// superelement's nodes where they were needed, PARKED what was read so of the case's other superelements, AHEAD the
/// basic cases read ahead, COMBINED the combinations read ahead, ROW this case's row in one of them (-1 none).
struct CaseValues {
  I4 superelement = INT32_MIN, ires = 0;
  std::vector<float> combination;
  NodeTable nodes;
  std::unordered_map<I4, NodeTable> parked;
  CaseBatch ahead, combined;
  std::int64_t row = -1;
  /// Whether these are the values of case R, the combination COMB: the same words, bit for bit (COMB being these
  /// words themselves, as the transfer passes them, they are).
  bool same_case(I4 r, std::span<const float> comb) const {
    return ires == r && combination.size() == comb.size() &&
           (comb.empty() || comb.data() == combination.data() ||
            std::memcmp(combination.data(), comb.data(), comb.size_bytes()) == 0);
  }
  /// Whether these are the values of that case in superelement S.
  bool holds(I4 s, I4 r, std::span<const float> comb) const { return superelement == s && same_case(r, comb); }
  /// The values of this case by node, found for many nodes while the case stays (its row of a batch as it is; the
  /// nodes read meanwhile are found too).
  class Finder {
   public:
    explicit Finder(const CaseValues& v)
        : row_(v.combination.empty() ? v.ahead : v.combined, v.row, v.superelement), nodes_(&v.nodes) {}
    /// NODE's values in the case, or none.
    NodeView find(I4 node) const {
      if (const NodeView v = row_.find(node)) return v;
      if (const NodeValues* v = nodes_->find(node)) return {v->ndofg, v->U.data()};
      return {};
    }

   private:
    CaseBatch::RowFinder row_;
    const NodeTable* nodes_;
  };
  /// NODE's values in this case, or none.
  NodeView find(I4 node) const { return Finder(*this).find(node); }
};

/// The result set the searches' placements selected last, with its matrices. Kept only while KDMTCH runs:
/// then nothing but the placements selects a set, so a node's search takes the set over without selecting
/// it again.
struct SelectedSet {
  bool kept = false;           // KDMTCH is running
  I4 ref = INT32_MIN;          // the set selected last by a placement; INT32_MIN none (or a failed selection)
  std::array<float, 16> R{}, Rinv{};
};

/// The bin grid of KDINI_BINSRCH, kept compressed: the cells' elements ordered by bin, in entry order
/// within a bin. A grid counted in an array (up to kDenseSubdivisions) finds a bin's elements from START
/// (one offset per bin and one past the last); a larger one from BINS, each item's bin.
struct BinGrid {
  static constexpr I4 kDenseSubdivisions = 7;
  struct Item {
    I4 element, superelement;
  };
  bool built = false;
  I4 n = 0;           // subdivisions
  std::int64_t nb = 0;  // sections per axis
  std::array<std::vector<double>, 3> sections;  // X_BIN_SECT, Y_BIN_SECT, Z_BIN_SECT
  std::vector<Item> items;
  std::vector<std::size_t> start;
  std::vector<std::uint64_t> bins;
};

/// The condensations of the 8-node solids that the matching met lately, by superelement and element: a
/// table of slots allocated on first use, each taken over by the element its key's hash chooses. The
/// element's nodes and elasticity do not change while a matching runs.
struct KeptCondensations {
  static constexpr std::size_t kSlots = 2048;
  struct Slot {
    std::uint64_t key = 0;
    bool used = false;
    elemgeom::Hex8Modes modes;  // its A1 is written when first held: a page is touched when a slot is used
  };
  std::unique_ptr<Slot[]> slots;
  /// The slot of element KEY: its condensation when the slot holds that element, else emptied for it.
  elemgeom::Hex8Modes& at(std::uint64_t key) {
    if (!slots) slots.reset(new Slot[kSlots]);
    Slot& s = slots[static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 53) % kSlots];
    if (!s.used || s.key != key) s.key = key, s.used = true, s.modes.held = false;
    return s.modes;
  }
};

/// The most bytes a pass over combinations read ahead together holds (PASS): the values, words and terms of its group
/// of combinations and a block of nodes' records of the basic cases they name, every copy and padding counted (and,
/// while the combination after the group is weighed, its words); a group grows while it leaves the block at least
/// BLOCK bytes (and what a block of the least nodes takes). Tests lower them to reach many groups of combinations and
/// blocks of nodes on a small model.
struct ReadAheadBytes {
  std::size_t pass = std::size_t{96} << 20, block = std::size_t{32} << 20;
};

/// The field ids KDGDIS reads of the coupling nodes and their weights, looked up on its first call.
struct CouplingFields {
  I4 lgc = 0, lgw = 0;  // the tables LGC and LGW; 0 before the look-up
  I4 gel = 0, lno = 0, nod = 0, dof = 0, ima = 0, nwa = 0, eno = 0, trn = 0, nwe = 0;
};

/// The state of the searches and the transfer between calls.
struct SearchState {
  std::array<double, 6> KDBBOX{};  // the coupling nodes' grown box (KDBNBX)
  BinGrid grid;                    // the bin grid (KDINI_BINSRCH)
  BinCell cell;                    // the candidate list of the last look-up (KDFBOX_BINSRCH)
  SearchCounts counts;
  CouplingFields coupling_fields;
  Prepared scratch;                // the one element a candidate is prepared in, cleared after use
  SelectedSet selected;
  /// By (superelement, element): what a binned element's preparation decided.
  std::unordered_map<std::uint64_t, KnownBox> known_boxes;
  PreparedSolids prepared_solids;
  /// By (superelement, element): the elasticity KDDMAT gave an 8-node solid (successes only). The records
  /// it reads do not change while a matching runs.
  std::unordered_map<std::uint64_t, std::array<double, 36>> solid_elasticity;
  /// By (superelement, element): the condensation WGT330 gave an 8-node solid (successes only).
  KeptCondensations condensations;
  WalkIndex walk_index;
  NodeIndex node_index;
  /// By (superelement, node): the GCOORD coordinates read so far.
  KnownNodes known_nodes;
  CaseValues case_values;
  ReadAheadBytes read_ahead;
  /// Forgets the indexes and what they remember of the elements (a new matching run, whose settings may
  /// differ).
  void reset_indexes() {
    known_boxes.clear();
    prepared_solids = PreparedSolids{};
    solid_elasticity.clear();
    condensations = KeptCondensations{};
    walk_index = WalkIndex{};
    node_index = NodeIndex{};
    selected = SelectedSet{};
  }
  /// Forgets everything kept (a new model or new tags).
  void reset() { *this = SearchState{}; }
};
/// The one search state of transfer/, the only state it keeps (constructed before main: its parts are
/// empty until used).
inline SearchState the_search_state;
inline SearchState& search_state() { return the_search_state; }

}  // namespace transfer::detail

// ds/key_mirror.hpp (internal to ds/): the in-memory copies of key indexes that make moving a record in
// its index cost O(log n) instead of a shift over the blocks.
//
// A key index is a dense array of record addresses held in blocks of LBLCK entries; a record that moves
// from position t to o shifts every entry in between. Once a move crosses a leaf, the index's entries are
// copied into an EntryRope (a counted B-tree, positional insert and erase in O(log n)) and from then on the
// rope holds the index: moves change only the rope, and the leaves whose entries may differ from it lie in
// the range [dirty_first, dirty_last]. Each element also carries the record's key words, kept equal to the
// record's own (a key changes only through DSIKYX, whose caller then writes the new value, and through the
// initial value of DSIKYN), so that a search compares without paging the records in. A leaf in that range is written from the rope when DSIKYP hands it
// out and when its directory is saved, so the blocks, the file and every look-up are those of the shifted
// array. The rope's size is the table's record count at every call boundary.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace ds {

/// A dense array of elements of `width` 32-bit words with insertion and removal at any position in
/// O(log n).
class EntryRope {
 public:
  explicit EntryRope(std::int32_t width = 1);
  ~EntryRope();
  EntryRope(EntryRope&&) noexcept;
  EntryRope& operator=(EntryRope&&) noexcept;

  std::int32_t size() const;
  std::int32_t width() const { return static_cast<std::int32_t>(width_); }
  /// Element i (0-based, below size()): its `width` words.
  std::int32_t* at(std::int32_t i);
  const std::int32_t* at(std::int32_t i) const;
  /// Inserts element E before element i (0 <= i <= size()).
  void insert(std::int32_t i, std::span<const std::int32_t> e);
  /// Removes element i, copying its words to OUT.
  void erase(std::int32_t i, std::span<std::int32_t> out);
  /// Checks the counts and fills of the tree (tests).
  bool consistent() const;

 private:
  struct Node;
  std::size_t width_;
  std::unique_ptr<Node> root_;
  mutable const Node* last_leaf_ = nullptr;  // the leaf found or inserted into last, and its first position
  mutable std::int32_t last_first_ = 0;
};

/// The key indexes held in ropes, by directory slot, key field and order.
struct KeyMirrors {
  struct Index {
    std::int32_t dir = 0, field = 0;
    bool dollar = false;
    EntryRope entries;  // position p is entries.at(p - 1): the record address, then its key words
    std::int32_t dirty_first = 1, dirty_last = 0;  // positions whose leaves may differ from the rope
  };
  std::vector<Index> held;
  bool enabled = true;  // false: every move shifts the blocks entry by entry (the reference the tests use)

  Index* find(std::int32_t dir, std::int32_t field, bool dollar);
  void reset() { held.clear(); }
};
KeyMirrors& key_mirrors();

/// Writes every leaf of directory slot D's held indexes whose entries differ from the rope (D current).
void write_key_indexes(std::int32_t d);
/// Forgets the held indexes of directory slot D (closed).
void drop_key_indexes(std::int32_t d);

}  // namespace ds

// ds/key_mirror.hpp (internal to ds/): the in-memory copies of key indexes that make moving a record in
// its index cost O(log n) instead of a shift over the blocks.
//
// A key index is a dense array of record addresses held in blocks of LBLCK entries; a record that moves
// from position t to o shifts every entry in between. Once a move crosses a leaf, the index's entries are
// copied into an EntryRope (a counted B-tree, positional insert and erase in O(log n)) and from then on the
// rope holds the index: moves change only the rope, and the leaves whose entries may differ from it lie in
// the range [dirty_first, dirty_last]. Each element also carries the record's key words, kept equal to the
// record's own (a key changes only through DSIKYX, whose caller then writes the new value, and through the
// initial value of DSIKYN), so that a search compares without paging the records in. A leaf in that range
// is written from the rope when DSIKYP hands it out and when its directory is saved, so the blocks, the
// file and every look-up are those of the shifted array. The rope's size is the table's record count at
// every call boundary.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace ds {

/// -1, 0 or 1 as KEY is below, equal to or above the N key words at OTHER, compared as signed integers
/// from the first word to the last (REVERSE: from the last to the first); words KEY lacks count as 0.
inline int compare_key(std::span<const std::int32_t> key, const std::int32_t* other, std::int32_t n, bool reverse) {
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t j = reverse ? n - 1 - i : i;
    const std::int32_t a = static_cast<std::size_t>(j) < key.size() ? key[static_cast<std::size_t>(j)] : 0;
    if (a != other[j]) return a < other[j] ? -1 : 1;
  }
  return 0;
}

/// A dense array of elements of `width` 32-bit words with insertion and removal at any position in
/// O(log n).
class EntryRope {
 public:
  explicit EntryRope(std::int32_t width = 1);
  ~EntryRope();
  EntryRope(EntryRope&&) noexcept;
  EntryRope& operator=(EntryRope&&) noexcept;

  std::int32_t size() const { return size_; }
  std::int32_t width() const { return static_cast<std::int32_t>(width_); }
  /// Element i (0-based, below size()): its `width` words.
  const std::int32_t* at(std::int32_t i) const {
    // The leaf found last serves again while nothing changed: a bisection ends inside one leaf.
    if (i >= last_first_ && i < last_end_) return last_data_ + width_ * static_cast<std::size_t>(i - last_first_);
    return find_leaf(i);
  }
  /// Inserts element E before element i (0 <= i <= size()).
  void insert(std::int32_t i, std::span<const std::int32_t> e);
  /// Removes element i, copying its words to OUT.
  void erase(std::int32_t i, std::span<std::int32_t> out);
  /// Replaces element i (below size()) by E.
  void assign(std::int32_t i, std::span<const std::int32_t> e);
  /// Checks the counts and fills of the tree (tests).
  bool consistent() const;

 private:
  struct Node;
  // at() for an element outside the leaf found last: finds its leaf and makes it the one found last.
  const std::int32_t* find_leaf(std::int32_t i) const;
  // Forgets the leaf found last (its words may move).
  void forget_leaf() const { last_first_ = last_end_ = 0; }
  // Makes leaf N, whose first element is element FIRST, the leaf found last.
  void remember_leaf(const Node* n, std::int32_t first) const;
  std::size_t width_;
  std::int32_t size_ = 0;  // the elements held
  std::unique_ptr<Node> root_;
  // The leaf found or inserted into last: its elements first .. end - 1 (none: first == end), their words.
  mutable std::int32_t last_first_ = 0, last_end_ = 0;
  mutable const std::int32_t* last_data_ = nullptr;
};

/// The key indexes held in ropes, by directory slot, key field and order, and the work areas of the key
/// routines (reused from call to call, so that storing a key allocates nothing once they have grown; no
/// key routine runs inside another that uses the same area).
struct KeyMirrors {
  struct Index {
    std::int32_t dir = 0, field = 0;
    bool dollar = false;
    EntryRope entries;  // position p is entries.at(p - 1): the record address, then its key words
    std::int32_t dirty_first = 1, dirty_last = 0;  // positions whose leaves may differ from the rope
    // Keys stored on the index's last record and not yet placed (keys.cpp, defer_store): the elements,
    // `width` words each, in the order they came, and the position each record had then; the index is
    // the rope's first size() - tail elements merged with them (equal keys: the rope's first, then by
    // arrival), followed by the rope's last `tail` elements (records made since).
    std::vector<std::int32_t> pending, pending_from;
    std::int32_t tail = 0;
    std::int32_t count() const { return entries.size() + static_cast<std::int32_t>(pending_from.size()); }
  };
  std::vector<std::unique_ptr<Index>> held;  // each stays where it is while held
  std::vector<std::int32_t> old_key;  // DSIKYX: the record's key before the store
  std::vector<std::int32_t> element;  // an element of a held index on its way in or out
  std::vector<std::int32_t> fields;   // DSIKYN: the table's key fields
  std::vector<std::pair<std::int32_t, bool>> entered;  // DSIKYN: (key field, order) entered, undone on a failure
  // settle: the rope's tail set aside, the deferred keys in key order, the rope's keys below each, a
  // Fenwick tree over key order, the key order of each arrival.
  std::vector<std::int32_t> tail, order, below, fenwick, rank_of;

  Index* find(std::int32_t dir, std::int32_t field, bool dollar);
  void reset() { held.clear(); }
};
extern KeyMirrors the_key_mirrors;  // defined in key_mirror.cpp
inline KeyMirrors& key_mirrors() { return the_key_mirrors; }

/// Writes every leaf of directory slot D's held indexes whose entries differ from the rope (D current).
void write_key_indexes(std::int32_t d);
/// Forgets the held indexes of directory slot D (closed).
void drop_key_indexes(std::int32_t d);

}  // namespace ds

// ds/key_mirror.cpp: the counted B-tree behind the held key indexes, and their registry. Leaves hold up to
// kLeafMax elements of `width` words, inner nodes up to kInnerMax children and the entry count of each; a
// full node splits in halves, an emptied node goes, and a root with one child gives way to it. Positions
// are found by walking the running totals of the children's counts (a halving search in each inner node),
// so every operation visits O(log n) nodes.
#include "ds/key_mirror.hpp"

#include <algorithm>
#include <cassert>
#include <utility>

namespace ds {

namespace {
constexpr std::size_t kLeafMax = 512, kInnerMax = 64;
}  // namespace

struct EntryRope::Node {
  bool leaf = true;
  std::int32_t count = 0;                   // elements under the node
  std::vector<std::int32_t> entries;        // a leaf's elements, `width` words each
  std::vector<std::unique_ptr<Node>> kids;  // an inner node's children
  std::vector<std::int32_t> ends;           // and the running totals of their element counts

  // The child holding 0-based position i (i < count, or i == count to append: the last child), i made
  // relative to it.
  std::size_t child_of(std::int32_t& i) const {
    const auto c = static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end() - 1, i) - ends.begin());
    if (c > 0) i -= ends[c - 1];
    return c;
  }
  // The running totals from the children's counts.
  void total() {
    ends.resize(kids.size());
    std::int32_t sum = 0;
    for (std::size_t c = 0; c < kids.size(); ++c) ends[c] = sum += kids[c]->count;
  }
  // One element more (D 1) or less (D -1) under child C.
  void add(std::size_t c, std::int32_t d) {
    for (std::size_t k = c; k < ends.size(); ++k) ends[k] += d;
  }

  // Splits off the upper half of an overfull node.
  std::unique_ptr<Node> split(std::size_t width) {
    auto right = std::make_unique<Node>();
    right->leaf = leaf;
    if (leaf) {
      const auto half = entries.begin() + static_cast<std::ptrdiff_t>(width * static_cast<std::size_t>(count / 2));
      right->entries.assign(half, entries.end());
      entries.erase(half, entries.end());
      right->count = static_cast<std::int32_t>(right->entries.size() / width);
    } else {
      const std::ptrdiff_t half = static_cast<std::ptrdiff_t>(kids.size() / 2);
      std::move(kids.begin() + half, kids.end(), std::back_inserter(right->kids));
      kids.erase(kids.begin() + half, kids.end());
      total();
      right->total();
      right->count = right->ends.back();
    }
    count -= right->count;
    return right;
  }

  // Inserts element e before position i; returns the new right sibling when the node split. LANDED is
  // the leaf the element went to and OFFSET its place there.
  std::unique_ptr<Node> insert(std::int32_t i, const std::int32_t* e, std::size_t width, const Node*& landed,
                               std::int32_t& offset) {
    ++count;
    if (leaf) {
      entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(width * static_cast<std::size_t>(i)), e, e + width);
      landed = this;
      offset = i;
      if (static_cast<std::size_t>(count) <= kLeafMax) return nullptr;
      auto right = split(width);
      if (i >= count) {
        landed = right.get();
        offset = i - count;
      }
      return right;
    }
    const std::size_t c = child_of(i);
    auto sibling = kids[c]->insert(i, e, width, landed, offset);
    if (sibling) {
      kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(c) + 1, std::move(sibling));
      total();
      if (kids.size() > kInnerMax) return split(width);
    } else {
      add(c, 1);
    }
    return nullptr;
  }

  // Removes element i, copying it to out.
  void erase(std::int32_t i, std::int32_t* out, std::size_t width) {
    --count;
    if (leaf) {
      const auto at = entries.begin() + static_cast<std::ptrdiff_t>(width * static_cast<std::size_t>(i));
      std::copy(at, at + static_cast<std::ptrdiff_t>(width), out);
      entries.erase(at, at + static_cast<std::ptrdiff_t>(width));
      return;
    }
    const std::size_t c = child_of(i);
    kids[c]->erase(i, out, width);
    add(c, -1);
    if (kids[c]->count == 0) {
      kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(c));
      ends.erase(ends.begin() + static_cast<std::ptrdiff_t>(c));
    }
  }

  // Replaces element i by e.
  void assign(std::int32_t i, const std::int32_t* e, std::size_t width) {
    if (leaf) {
      std::copy_n(e, width, entries.begin() + static_cast<std::ptrdiff_t>(width * static_cast<std::size_t>(i)));
      return;
    }
    kids[child_of(i)]->assign(i, e, width);
  }

  bool consistent(std::size_t width) const {
    if (leaf)
      return entries.size() == width * static_cast<std::size_t>(count) && static_cast<std::size_t>(count) <= kLeafMax;
    std::int32_t sum = 0;
    if (ends.size() != kids.size() || kids.empty() || kids.size() > kInnerMax) return false;
    for (std::size_t c = 0; c < kids.size(); ++c) {
      if (!kids[c] || kids[c]->count == 0 || !kids[c]->consistent(width)) return false;
      sum += kids[c]->count;
      if (ends[c] != sum) return false;
    }
    return sum == count;
  }
};

EntryRope::EntryRope(std::int32_t width) : width_(static_cast<std::size_t>(std::max(width, 1))) {}
EntryRope::~EntryRope() = default;
EntryRope::EntryRope(EntryRope&&) noexcept = default;
EntryRope& EntryRope::operator=(EntryRope&&) noexcept = default;

const std::int32_t* EntryRope::find_leaf(std::int32_t i) const {
  assert(i >= 0 && i < size());
  const Node* n = root_.get();
  std::int32_t k = i;
  while (!n->leaf) n = n->kids[n->child_of(k)].get();
  remember_leaf(n, i - k);
  return n->entries.data() + width_ * static_cast<std::size_t>(k);
}

void EntryRope::remember_leaf(const Node* n, std::int32_t first) const {
  last_first_ = first;
  last_end_ = first + n->count;
  last_data_ = n->entries.data();
}

void EntryRope::insert(std::int32_t i, std::span<const std::int32_t> e) {
  assert(i >= 0 && i <= size() && e.size() == width_);
  // The leaf the element goes to becomes the leaf found last: the caller writes it next.
  if (!root_) root_ = std::make_unique<Node>();
  std::int32_t offset = 0;
  const Node* landed = nullptr;
  auto sibling = root_->insert(i, e.data(), width_, landed, offset);
  remember_leaf(landed, i - offset);
  if (sibling) {
    auto root = std::make_unique<Node>();
    root->leaf = false;
    root->count = root_->count + sibling->count;
    root->kids.push_back(std::move(root_));
    root->kids.push_back(std::move(sibling));
    root->total();
    root_ = std::move(root);
  }
  ++size_;
}

void EntryRope::assign(std::int32_t i, std::span<const std::int32_t> e) {
  assert(i >= 0 && i < size() && e.size() == width_);
  root_->assign(i, e.data(), width_);
}

void EntryRope::erase(std::int32_t i, std::span<std::int32_t> out) {
  assert(i >= 0 && i < size() && out.size() == width_);
  forget_leaf();
  root_->erase(i, out.data(), width_);
  while (root_ && !root_->leaf && root_->kids.size() == 1) root_ = std::move(root_->kids.front());
  if (root_ && root_->count == 0) root_.reset();
  --size_;
}

bool EntryRope::consistent() const { return root_ ? root_->count == size_ && root_->consistent(width_) : size_ == 0; }

KeyMirrors::Index* KeyMirrors::find(std::int32_t dir, std::int32_t field, bool dollar) {
  for (const std::unique_ptr<Index>& x : held)
    if (x->dir == dir && x->field == field && x->dollar == dollar) return x.get();
  return nullptr;
}

constinit KeyMirrors the_key_mirrors;

void drop_key_indexes(std::int32_t d) {
  auto& held = key_mirrors().held;
  held.erase(std::remove_if(held.begin(), held.end(), [&](const std::unique_ptr<KeyMirrors::Index>& x) { return x->dir == d; }),
             held.end());
}

}  // namespace ds

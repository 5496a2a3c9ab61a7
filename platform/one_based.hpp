// platform/one_based.hpp: a view that indexes a span from 1, so word positions counted from 1 read as
// described. Example: OneBased<double> w(buf); w[1] is buf[0].
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

template <class T>
class OneBased {
 public:
  OneBased() = default;
  explicit OneBased(std::span<T> s) : s_(s) {}
  T& operator[](std::int64_t i) const {
    assert(i >= 1 && static_cast<std::size_t>(i) <= s_.size());
    return s_[static_cast<std::size_t>(i - 1)];
  }
  std::int64_t size() const { return static_cast<std::int64_t>(s_.size()); }
  bool holds(std::int64_t i) const { return i >= 1 && i <= size(); }
  std::span<T> span() const { return s_; }
  /// The N elements from 1-based position FIRST on.
  std::span<T> sub(std::int64_t first, std::int64_t n) const {
    assert(first >= 1 && n >= 0 && first - 1 + n <= size());
    return s_.subspan(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(n));
  }
 private:
  std::span<T> s_;
};

}  // namespace platform

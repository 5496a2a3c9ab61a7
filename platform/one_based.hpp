// platform/one_based.hpp: a view that indexes a span from 1, so word positions counted from 1 read as
// described. Example: OneBased<double> w(buf); w[1] is buf[0].
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace platform {

template <class T>
class OneBased {
 public:
  OneBased() = default;
  explicit OneBased(std::span<T> s) : s_(s) {}
  /// An index outside 1..size() is our own fault: asserted, and in every build a scratch element stands in
  /// for it, so that no word outside the span is read or written.
  T& operator[](std::int64_t i) const {
    if (!holds(i)) {
      assert(!"one-based index outside the span");
      static thread_local std::remove_const_t<T> scratch{};
      scratch = {};
      return scratch;
    }
    return s_[static_cast<std::size_t>(i - 1)];
  }
  std::int64_t size() const { return static_cast<std::int64_t>(s_.size()); }
  bool holds(std::int64_t i) const { return i >= 1 && i <= size(); }
  std::span<T> span() const { return s_; }
  /// The N elements from 1-based position FIRST on.
  /// Outside the span: asserted, and an empty span in every build.
  std::span<T> sub(std::int64_t first, std::int64_t n) const {
    if (!(first >= 1 && n >= 0 && first - 1 + n <= size())) {
      assert(!"one-based range outside the span");
      return {};
    }
    return s_.subspan(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(n));
  }
 private:
  std::span<T> s_;
};

}  // namespace platform

// transfer/global_elements.hpp (internal): reading the global model's elements for the searches: the
// current superelement's placement (RSUPTRAN and its inverse), an element's GELMNT1 record and its nodes
// brought to the top level, and the messages the searches share.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

namespace transfer::detail {

using I4 = std::int32_t;

/// The superelement whose result set is selected, with R (its RSUPTRAN matrix, by columns; the identity
/// when it has none) and Rinv.
struct Placement {
  I4 ref = INT_MIN;  // none yet
  std::array<float, 16> R{}, Rinv{};
  /// Selects superelement REF's result set when it is not the current one and sets R and Rinv. The status
  /// of the failing selection or inversion (0 when done); CALLEE names it.
  I4 select(I4 reference, std::string_view& callee);
};

/// GELMNT1 of internal element IEL: its type (value 3) and node numbers (values 5 on) from KDRBUF. The read
/// status (0 or 7304 found).
I4 read_element(I4 IEL, I4& IELTYP);
/// Internal node number L (1-based) of the element in KDRBUF.
I4 element_node(int L);
/// The external element number (value 1) of the element in KDRBUF.
I4 element_external();
/// GCOORD of internal node NODE of P's superelement: its coordinates in the superelement's axes into LOCAL
/// and Rinv times (x, y, z, 1) into TOP, in single precision. The read status; each record is read, and
/// its point turned, once until the search state is reset.
I4 node_coordinates(I4 NODE, const Placement& P, std::array<float, 3>& local, std::array<float, 3>& top);

/// One message of the LINES, their "$" fields filled with VALUES in order, issued with SEVERITY.
void say_lines(std::span<const std::string_view> lines, std::initializer_list<I4> values, I4 severity);
inline void say_lines(std::initializer_list<std::string_view> lines, std::initializer_list<I4> values, I4 severity) {
  say_lines(std::span<const std::string_view>(lines.begin(), lines.size()), values, severity);
}
/// "<NAME> to small: $$$$$, required size $$$$$" (severity 2).
void too_many_nodes(std::string_view name, I4 capacity, I4 nn);
/// The four labelled values of the element data boxes, with TEXT1 and TEXT2 and STATUS.
void element_box(std::string_view text1, std::string_view text2, I4 IELX, I4 IEL, I4 IELTYP, I4 IHREF, I4 status,
                 std::string_view routine);

}  // namespace transfer::detail

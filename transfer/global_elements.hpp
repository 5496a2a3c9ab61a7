// transfer/global_elements.hpp (internal): reading the global model's records for the searches: a record
// checked to hold the words its reader takes, the current superelement's placement (RSUPTRAN and its
// inverse), an element's GELMNT1 record and its nodes brought to the top level, and the messages the
// searches share.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "setup/status_report.hpp"
#include "setup/steps.hpp"

namespace transfer::detail {

using I4 = std::int32_t;

/// Reads the one-reference record NAME(REF) of the selected result set into KDRBUF and checks that it
/// holds words 1 to LAST (setup::read_record): 0 (a record longer than the buffer too), the read's status,
/// or setup::kRecordTooShort. NWR: the words it holds, for words whose place the record's own counts give
/// (setup::words_held).
I4 read_record(std::string_view name, I4 ref, I4 last, I4& nwr);
I4 read_record(std::string_view name, I4 ref, I4 last);
/// The same for the first record of NAME whose value 1 is KEY (VIFGIF).
I4 find_record(std::string_view name, I4 key, I4 last);

/// The superelement whose result set is selected, with R (its RSUPTRAN matrix, by columns; the identity
/// when it has none) and Rinv.
struct Placement {
  I4 ref = INT_MIN;  // none yet
  std::array<float, 16> R{}, Rinv{};
  /// Selects superelement REF's result set when it is not the current one and sets R and Rinv. The status
  /// of the failing selection or inversion (0 when done); CALLEE names it.
  I4 select(I4 reference, std::string_view& callee);
};

/// GELMNT1 of internal element IEL into KDRBUF: its type (value 3), checked to hold the node numbers of the
/// type (values 5 on). The read status (0 found; setup::kRecordTooShort for a record that ends before them).
I4 read_element(I4 IEL, I4& IELTYP);
/// The status a search ends with after its element-definition message, for a GELMNT1 read of status S: a
/// record too short keeps its status, any other failure is -1.
inline I4 element_failure(I4 s) { return s == setup::kRecordTooShort ? s : -1; }
/// The message of a GELMNT1 the box tagging and the node matching cannot read: its "$" fields the
/// superelement, the external and the internal element.
inline constexpr std::string_view kElementNotFound[] = {"ERROR: Could not find element definition",
                                                        "       Superelement: $$$$$$, Ext.Element: $$$$$$",
                                                        "    Internal Element no.: $$$$$$"};
/// read_element for a search that stops where the element cannot be taken, after its message: a GELMNT1
/// that ends before the node numbers of its type named with the superelement IHREF, the element, its type,
/// its words and the words its type takes; any other failure told by NOT_FOUND, its "$" fields filled with
/// IHREF, IELX (WITH_EXTERNAL) and IEL. The status the search ends with (element_failure), 0 when read.
I4 element_definition(I4 IHREF, I4 IELX, I4 IEL, I4& IELTYP, std::span<const std::string_view> not_found,
                      bool with_external);
/// Internal node number L (1-based) of the element in KDRBUF.
I4 element_node(int L);
/// The external element number (value 1) of the element in KDRBUF.
I4 element_external();
/// GCOORD of internal node NODE of P's superelement: its coordinates in the superelement's axes into LOCAL
/// and Rinv times (x, y, z, 1) into TOP, in single precision. The read status; each record is read, and
/// its point turned, once until the search state is reset.
I4 node_coordinates(I4 NODE, const Placement& P, std::array<float, 3>& local, std::array<float, 3>& top);

/// node_coordinates for node NODE, the L-th (from 1) of global element IEL (external IELX) of P's
/// superelement. A node without a GCOORD record stops the search: a message naming the superelement, the
/// element, the place and the node, CALLEE blank and -1; any other failure its status.
I4 element_node_coordinates(I4 IELX, I4 IEL, I4 L, I4 NODE, const Placement& P, std::array<float, 3>& local,
                            std::array<float, 3>& top, std::string_view& callee);

/// One message of the LINES, their "$" fields filled with VALUES in order, issued with SEVERITY.
using setup::say_lines;
/// "<NAME> to small: $$$$$, required size $$$$$" (severity 2).
void too_many_nodes(std::string_view name, I4 capacity, I4 nn);
/// The element data box of a failure that ends the task: the four labelled values, TEXT1, TEXT2 and STATUS.
void element_box(std::string_view text1, std::string_view text2, I4 IELX, I4 IEL, I4 IELTYP, I4 IHREF, I4 status,
                 std::string_view routine);

}  // namespace transfer::detail

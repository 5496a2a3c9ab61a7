// transfer/global_elements.cpp: the global model's superelement placements, element records and node
// coordinates as the coupling searches read them, and their shared messages.
#include "transfer/global_elements.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/lookups.hpp"
#include "iftoolkit/matrix.hpp"
#include "iftoolkit/record_words.hpp"
#include "runenv/message.hpp"
#include "setup/element_types.hpp"
#include "setup/status_report.hpp"
#include "setup/steps.hpp"
#include "transfer/search_state.hpp"

namespace transfer::detail {

// Each read goes into the one shared buffer setup::kdrbuf(), so whatever is needed from a record
// must be taken out before the next read overwrites it.
I4 read_record(std::string_view name, I4 ref, I4 last, I4& nwr) {
  return setup::read_record(name, std::array{ref}, last, setup::kdrbuf(), nwr);
}

I4 read_record(std::string_view name, I4 ref, I4 last) {
  I4 nwr = 0;
  return read_record(name, ref, last, nwr);
}

// The buffer's 10000 words bound the read. The length is checked only once the lookup has
// succeeded; otherwise the lookup's own status is returned.
I4 find_record(std::string_view name, I4 key, I4 last) {
  I4 nwr = 0, irec = 0, s = 0;
  iftoolkit::VIFGIF(name, nwr, std::array{key}, 1, setup::kdrbuf(), 10000, irec, s);
  return s == 0 ? setup::words_held(nwr, last) : s;
}

// Tries the cheapest answer first: this object's own placement, then the one kept in the search
// state, and only then a selection, a read and an inversion. CALLEE is left as it was on the first
// two ways.
I4 Placement::select(I4 reference, std::string_view& callee) {
  if (reference == ref) return 0;
  SelectedSet& last = search_state().selected;
  if (last.kept && last.ref == reference) {
    R = last.R, Rinv = last.Rinv;
    ref = reference;
    return 0;
  }
  // A failure below leaves this mark in place, so a later call cannot take the kept matrices for a
  // result set that is no longer the selected one.
  last.ref = INT32_MIN;  // until this selection is complete
  callee = "CSEL73";
  I4 r = reference, s = 0;
  ifrecords::CSEL73(r, s);
  if (s != 0) return s;
  // Both matrices start as the identity because a superelement without RSUPTRAN skips the block
  // that fills them.
  iftoolkit::MTXIDN(R, 4, 4);
  iftoolkit::MTXIDN(Rinv, 4, 4);
  callee = "GRES73";
  s = setup::read_placement("RSUPTRAN", 1, setup::kdrbuf(), [&] { return setup::global_superelement_line(reference); });
  if (s < 0) return s;  // absent is the identity; a record that cannot be read is not
  if (s == 0) {
    // Words 3 to 18 are the zero-based places 2 to 17 of the buffer.
    std::copy_n(setup::kdrbuf().begin() + 2, 16, R.begin());
    std::array<float, 24> w{};
    std::array<I4, 4> ipvt{};
    callee = "MTXINV";
    iftoolkit::MTXINV(R, 4, Rinv, w, ipvt, s);
    if (s != 0) {
      // A placement without an inverse brings none of the superelement's nodes to the top level.
      const std::array<I4, 2> ti = setup::global_type_index(reference);
      say_lines({"ERROR: RSUPTRAN of a global superelement has no inverse (words 3 to 18)",
                 "Global superelement: type $$$$$$, index $$$$$$, file ref. $$$$$$"},
                {ti[0], ti[1], reference}, 2);
      return s;
    }
  }
  ref = reference;
  // KDMTCH turns keeping on for its run. Each element search starts with a new Placement, which
  // this copy spares the repeated read and inversion.
  if (last.kept) last.ref = reference, last.R = R, last.Rinv = Rinv;
  return 0;
}

namespace {

// GELMNT1 of internal element IEL into KDRBUF, checked to hold its type (value 3): the read status, IELTYP
// its type, NWR the words it holds and TAKES the words its type takes (0 for a type of no fixed number of
// nodes).
I4 read_element_record(I4 IEL, I4& IELTYP, I4& nwr, std::int64_t& takes) {
  const I4 s = read_record("GELMNT1", IEL, 4, nwr);
  IELTYP = 0;
  takes = 0;
  if (s != 0) return s;
  iftoolkit::record_word_int(setup::kdrbuf(), 4, IELTYP);
  I4 nn = 0, t = 0;
  setup::ELBNNE(IELTYP, nn, t);
  // Node numbers start at word 6, so a type with 8 nodes takes 5 + 8 = 13 words. The sum is formed
  // in 64 bits so that a large count cannot overflow.
  if (t == 0 && nn > 0) takes = 5 + std::int64_t{nn};
  return 0;
}

}  // namespace

// Issues no message itself, which lets build_node_index note a failing element and leave the
// reporting to the later walk.
I4 read_element(I4 IEL, I4& IELTYP) {
  I4 nwr = 0;
  std::int64_t takes = 0;
  const I4 s = read_element_record(IEL, IELTYP, nwr, takes);
  return s != 0 ? s : setup::words_held(nwr, takes);
}

I4 element_definition(I4 IHREF, I4 IELX, I4 IEL, I4& IELTYP, std::span<const std::string_view> not_found,
                      bool with_external) {
  I4 nwr = 0;
  std::int64_t takes = 0;
  const I4 s = read_element_record(IEL, IELTYP, nwr, takes);
  if (s == 0 && setup::words_held(nwr, takes) != 0) {
    // The external number comes from the record still in the buffer, not from IELX, which the
    // binned search passes as 0.
    say_lines({"ERROR: GELMNT1 ends before the nodes of its element type",
               "Superelement: $$$$$$$$, Int. Elem.: $$$$$$$$, Ext. Elem.: $$$$$$$$",
               "Element type: $$$$$$$$, Words: $$$$$$$$, Its type takes: $$$$$$$$"},
              {IHREF, IEL, element_external(), IELTYP, nwr, static_cast<I4>(takes)}, 2);
    return setup::kRecordTooShort;
  }
  if (s == 0) return 0;
  // Values fill the fields in order, so WITH_EXTERNAL must agree with the fields in NOT_FOUND:
  // kElementNotFound has three and needs true.
  if (with_external) say_lines(not_found, {IHREF, IELX, IEL}, 2);
  else say_lines(not_found, {IHREF, IEL}, 2);
  return element_failure(s);
}

// Node 1 is word 6. Copy all the node numbers before reading coordinates, since a GCOORD read
// replaces the element record.
I4 element_node(int L) {
  I4 v = 0;
  iftoolkit::record_word_int(setup::kdrbuf(), 5 + L, v);
  return v;
}

I4 element_external() {
  I4 v = 0;
  iftoolkit::record_word_int(setup::kdrbuf(), 2, v);
  return v;
}

// P's result set must be the selected one, because GCOORD is read from it while the point is kept
// under P.ref and NODE.
I4 node_coordinates(I4 NODE, const Placement& P, std::array<float, 3>& local, std::array<float, 3>& top) {
  KnownNode* known = &search_state().known_nodes.at(P.ref, NODE);
  if (!known->known) {
    if (const I4 s = read_record("GCOORD", NODE, 5); s != 0) return s;
    const std::array<float, 10000>& b = setup::kdrbuf();
    known->x[0] = b[2], known->x[1] = b[3], known->x[2] = b[4];
    // A superelement's placement is the same for every search, so the top-level point is kept too.
    const std::array<float, 4> x{known->x[0], known->x[1], known->x[2], 1.0f};
    std::array<float, 4> p{};
    // The fourth component 1 brings in the translation. R goes the other way, from the top level
    // to the superelement's axes, as the element search uses it.
    iftoolkit::MTXMUL(P.Rinv, x, p, 4, 4, 1);
    known->top[0] = p[0], known->top[1] = p[1], known->top[2] = p[2];
    // Set last, so a node whose read failed is tried again at the next call.
    known->known = true;
  }
  local = {known->x[0], known->x[1], known->x[2]};
  top = {known->top[0], known->top[1], known->top[2]};
  return 0;
}

I4 element_node_coordinates(I4 IELX, I4 IEL, I4 L, I4 NODE, const Placement& P, std::array<float, 3>& local,
                            std::array<float, 3>& top, std::string_view& callee) {
  const I4 s = node_coordinates(NODE, P, local, top);
  // Only the three statuses that mean an absent record go on to the message; success and other
  // failures return here unchanged.
  if (s != ifrecords::kOutsideTable && s != ifrecords::kRecordEmpty && s != ifrecords::kNoTable) return s;
  say_lines({"ERROR: Node of GELMNT1 is not a node of the global model",
             "Superelement: $$$$$$$$, Int. Elem.: $$$$$$$$, Ext. Elem.: $$$$$$$$", "Element node: $$$$$$$$, Node: $$$$$$$$"},
            {P.ref, IEL, IELX, L, NODE}, 2);
  callee = " ";
  return -1;
}

void too_many_nodes(std::string_view name, I4 capacity, I4 nn) {
  runenv::MSGPUT(std::string(name) + " to small: $$$$$, required size $$$$$");
  // The capacity must come before the required size, as the fields are filled in that order.
  runenv::MSGINT(capacity);
  runenv::MSGINT(nn);
  runenv::MSGUSE(2);
}

void element_box(std::string_view text1, std::string_view text2, I4 IELX, I4 IEL, I4 IELTYP, I4 IHREF, I4 status,
                 std::string_view routine) {
  const std::vector<std::string> labels{"EXTERNAL ELEMENT NO.:", "INTERNAL ELEMENT NO.:", "ELEMENT TYPE:",
                                        "SUPERELEMENT REF. TO SUPEREL. IN GLOB. MODEL.:"};
  // Values pair with the labels by position, and the 4 passed below is their count; change all
  // three together.
  const std::vector<I4> values{IELX, IEL, IELTYP, IHREF};
  setup::KDERRI(" ", routine, text1, text2, labels, values, 4, status, setup::BoxForm::kEndsTask);
}

}  // namespace transfer::detail

// transfer/displacements.cpp: the displacement of one coupled coupling node for one result case: the
// weighted sum of the matched element's nodal displacements (KDCDIS, with TRNDIS for nodes whose results
// are stored in their own system) rotated into the node's local superelement axes (KDGDIS).
#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "dhs/dhs.hpp"
#include "ds/ds.hpp"
#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/lookups.hpp"
#include "iftoolkit/matrix.hpp"
#include "iftoolkit/record_words.hpp"
#include "runenv/message.hpp"
#include "runenv/text.hpp"
#include "setup/element_types.hpp"
#include "setup/status_report.hpp"
#include "setup/steps.hpp"
#include "transfer/displacements.hpp"
#include "transfer/global_elements.hpp"
#include "transfer/read_ahead.hpp"
#include "transfer/search_state.hpp"
#include "transfer/transfer.hpp"

namespace transfer {

using namespace detail;

namespace {

I4 word(int k) {
  I4 v = 0;
  iftoolkit::record_word_int(setup::kdrbuf(), k, v);
  return v;
}



/// read_values' word for a displacement record that cannot be used: destroyed, ending before the words
/// it takes, or carrying another case or node than the one asked for.
constexpr I4 kUnusableRecord = 2;
/// read_values' word for a component description (RDNODRES) that cannot be read, or does not give its 1 to
/// 6 components the DOFs 1 to their number, each once: a component would be dropped or put in the place of
/// another. Description::fault says which.
constexpr I4 kUnusableDescription = 3;

/// Whether the NCOMP component codes CODES place each component at a DOF of its own, 1 to NCOMP (at most
/// 6); else the first component that does not into FAULT (0 when the count is wrong).
bool components_placed(I4 ncomp, std::span<const I4> codes, Description::Fault& fault) {
  fault.ncomp = ncomp;
  fault.component = fault.code = 0;
  if (ncomp < 1 || ncomp > 6) return false;
  fault.component = setup::first_misplaced(codes, ncomp, ncomp);
  if (fault.component == 0) return true;
  fault.code = codes[static_cast<std::size_t>(fault.component - 1)];
  return false;
}

/// Stops STEP on the description fault F met with node NODE's displacements in case IRES: the message
/// naming the RDNODRES record, then GCOMPS's status, or -1 for a description read but not usable.
void stop_on_description(const Description::Fault& f, I4 node, I4 IRES, setup::StepFrame& step) {
  if (f.status != 0) {
    detail::say_lines({"ERROR: Component description RDNODRES of nodal displacements could not be read",
                       "RDNODRES: $$$$$$$$, Node: $$$$$$$$, Result Case No.: $$$$$$$$"},
                      {f.number, node, IRES}, 2);
    step.status = f.status;
  } else if (f.component == 0) {
    setup::stop_with_error(step, {"ERROR: Number of components of RDNODRES is not 1 to 6",
                                  "RDNODRES: $$$$$$$$, No. of components: $$$$$$$$"},
                           {f.number, f.ncomp});
  } else {
    setup::stop_with_error(step, {"ERROR: DOF code of RDNODRES is not 1 to its number of components, each once",
                                  "RDNODRES: $$$$$$$$, No. of components: $$$$$$$$",
                                  "Component: $$$$$$$$, DOF code: $$$$$$$$"},
                           {f.number, f.ncomp, f.component, f.code});
  }
}


/// read_values' word for a node whose values are in its own axes without the BNDOF or BNTRCOS record that
/// gives them: AxesFault says which.
constexpr I4 kNoNodeAxes = 4;
/// read_values' word for a record whose displacements hold a value that is not finite (NaN or Inf, as an analysis
/// that diverged writes them, or a sum of a combination beyond the reals): interpolated, it would be written as a
/// prescribed displacement. The record stays in KDRBUF for the message.
constexpr I4 kNotFiniteValue = 5;

/// The first word from word 6 of the NW words of the record in KDRBUF that is not finite (0: none).
I4 first_not_finite(I4 nw) {
  const float* w = setup::kdrbuf().data();
  for (I4 i = 5; i < nw; ++i)
    if (!std::isfinite(w[i])) return i + 1;
  return 0;
}

/// The rows of NODE's own axes, from its BNDOF record (word 3 its transformation) and that transformation's
/// BNTRCOS record (words 3 to 11, three rows of three direction cosines), into Q by columns. 0, or the
/// status of the read that failed with FAULT naming its record.
I4 node_axes(I4 NODE, std::array<float, 9>& Q, AxesFault& fault) {
  std::array<float, 100> own{};
  I4 nwr = 0;
  fault = {"BNDOF", NODE, 0};
  if ((fault.status = setup::read_record("BNDOF", std::array{NODE}, 3, own, nwr)) != 0) return fault.status;
  I4 t = 0;
  iftoolkit::record_word_int(own, 3, t);
  fault = {"BNTRCOS", t, 0};
  if ((fault.status = setup::read_record("BNTRCOS", std::array{t}, 11, own, nwr)) != 0) return fault.status;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) Q[static_cast<std::size_t>(3 * c + r)] = own[static_cast<std::size_t>(2 + 3 * r + c)];
  return 0;
}

/// COMPS (NCOMP components with CODES, real or ICPLX 1 complex pairs) turned by the 3 x 3 matrix Q: the
/// translations (codes 1 to 3) and the rotations (4 to 6) each as one vector.
void turn_components(const std::array<float, 9>& Q, I4 ICPLX, std::span<const I4> CODES, I4 NCOMP, std::span<float> COMPS) {
  const int parts = ICPLX == 1 ? 2 : 1;
  const I4 n = std::clamp<I4>(NCOMP, 0, static_cast<I4>(std::min<std::size_t>(CODES.size(), COMPS.size() / parts)));
  for (int part = 0; part < parts; ++part) {
    std::array<float, 3> t3{}, r3{}, qt{}, qr{};
    for (I4 e = 0; e < n; ++e) {
      const I4 code = CODES[static_cast<std::size_t>(e)];
      const float v = COMPS[static_cast<std::size_t>(parts * e + part)];
      if (code >= 1 && code <= 3) t3[static_cast<std::size_t>(code - 1)] = v;
      if (code >= 4 && code <= 6) r3[static_cast<std::size_t>(code - 4)] = v;
    }
    iftoolkit::MTXMUL(Q, t3, qt, 3, 3, 1);
    iftoolkit::MTXMUL(Q, r3, qr, 3, 3, 1);
    for (I4 e = 0; e < n; ++e) {
      const I4 code = CODES[static_cast<std::size_t>(e)];
      float& v = COMPS[static_cast<std::size_t>(parts * e + part)];
      if (code >= 1 && code <= 3) v = qt[static_cast<std::size_t>(code - 1)];
      if (code >= 4 && code <= 6) v = qr[static_cast<std::size_t>(code - 4)];
    }
  }
}

/// The line of KDCDIS's messages naming the global superelement of the records read.
constexpr std::string_view kSuperelementLine = "Global superelement: type $$$$$$, index $$$$$$, file ref. $$$$$$";

}  // namespace

namespace detail {

/// Where RVNODDIS records carry their result case and node.
const iftoolkit::ReferenceLayout& displacement_references() {
  static const iftoolkit::ReferenceLayout layout = iftoolkit::reference_layout("RVNODDIS");
  return layout;
}

/// The values of node NODE's displacements of case IRES (or a combination: NCOMB above 0) from the record that a
/// read with status S left in KDRBUF (NW words), as read_values gives them.
I4 take_record(I4 s, I4 nw, I4 node, I4 IRES, I4 NCOMB, I4 ICPLX, bool turn, Description& d, I4& NDOFG,
               detail::NodeValues& values, std::string_view& callee, AxesFault& axes) {
  const std::array<I4, 2> ref{IRES, node};
  // No record there: none at the node, none of its node or case number, or none of the group at all.
  if (s == ifrecords::kRecordEmpty || s == ifrecords::kOutsideTable || s == ifrecords::kNoTable) return ifrecords::kRecordEmpty;
  if (s == setup::kRecordTooShort) return kUnusableRecord;
  if (s != 0 && s != ifrecords::kLongerThanBuffer && s != ifrecords::kLastRecord) return s;
  const std::string_view reader = callee;
  // A combined record carries its first basic case: GRESCB checks each basic case's record itself.
  if (NCOMB < 1 && iftoolkit::check_record_references(displacement_references(), setup::kdrbuf(), nw, ref) != 0)
    return kUnusableRecord;
  if (setup::words_held(nw, 5) != 0) return kUnusableRecord;
  const I4 irno = word(4), itrans = word(5);
  // 1: the values are in the node's own axes; any other flag: in the global axes.
  if (itrans == 1 && !turn) return 1;
  if (irno != d.number) {
    callee = "GCOMPS";
    // Room for every code a description can hold, so that a count beyond 6 is told as such.
    std::array<I4, 1000> codes{};
    I4 ref = irno, ncomp = 0;
    iftoolkit::GCOMPS("RDNODRES", ref, static_cast<I4>(codes.size()), codes, ncomp, s);
    d.fault = {irno, s};
    if (s != 0 || !components_placed(ncomp, codes, d.fault)) return kUnusableDescription;
    std::copy_n(codes.begin(), d.codes.size(), d.codes.begin());
    d.ncomp = ncomp;
    d.number = irno;
  }
  // The node's count of values is its own description's, whatever the node taken before it held.
  NDOFG = d.ncomp;
  // The components from word 6: one word each, or a (real, imaginary) pair.
  if (setup::words_held(nw, 5 + std::int64_t{std::max(NDOFG, 0)} * (ICPLX == 1 ? 2 : 1)) != 0) {
    callee = reader;
    return kUnusableRecord;
  }
  if (first_not_finite(5 + NDOFG * (ICPLX == 1 ? 2 : 1)) != 0) return kNotFiniteValue;
  values.ndofg = NDOFG;
  std::span<float> comps(setup::kdrbuf().data() + 5, 10000 - 5);
  if (itrans == 1) {
    std::array<float, 9> Q{};
    callee = "GRES73";
    if (node_axes(node, Q, axes) != 0) return kNoNodeAxes;
    turn_components(Q, ICPLX, d.codes, NDOFG, comps);
  }
  callee = "MAPRES";
  runenv::MAPRES(comps, NDOFG, NDOFG, d.codes, ICPLX, std::max(NDOFG, 1), values.U, s);
  return s;
}

}  // namespace detail

namespace {

/// Node NODE's displacements of case IRES (or the combination COMB) into VALUES, mapped to the global
/// components; NDOFG this node's count of values, its description's. A node
/// stored in its own axes is turned by them, and only when TURN (else 1 is returned and nothing kept). The
/// status of the failing read (7306 when no record is there, kUnusableRecord when it cannot be used),
/// kUnusableDescription, kNoNodeAxes (AXES says which record), or MAPRES's; CALLEE names the routine.
I4 read_values(I4 node, I4 IRES, std::span<const float> COMB, I4 NCOMB, I4 ICPLX, bool turn, Description& d, I4& NDOFG,
               detail::NodeValues& values, std::string_view& callee, AxesFault& axes) {
  I4 nw = 0, s = 0;
  if (NCOMB < 1) {
    callee = "GRES73";
    ifrecords::GRES73("RVNODDIS", nw, std::array<I4, 2>{IRES, node}, 2, setup::kdrbuf(), 10000, s);
  } else {
    callee = "GRESCB";
    iftoolkit::GRESCB("RVNODDIS", nw, node, COMB, NCOMB, ICPLX, setup::kdrbuf(), 10000, s);
  }
  return take_record(s, nw, node, IRES, NCOMB, ICPLX, turn, d, NDOFG, values, callee, axes);
}

/// Reads NODES' displacements of case IRES (or the combination COMB) in that order into the case's table,
/// up to the first read that fails; a node stored in its own system is passed over.
void read_in_order(I4 IRES, std::span<const float> COMB, I4 NCOMB, I4 ICPLX, std::span<const I4> NODES) {
  detail::CaseValues& cache = detail::search_state().case_values;
  if (!NODES.empty()) cache.nodes.reserve(*std::max_element(NODES.begin(), NODES.end()), NODES.size());
  Description description;
  I4 ndofg = 0;
  std::string_view callee;
  for (I4 node : NODES) {
    if (cache.find(node)) continue;
    detail::NodeValues values;
    AxesFault axes;
    const I4 s = read_values(node, IRES, COMB, NCOMB, ICPLX, false, description, ndofg, values, callee, axes);
    if (s == 1) continue;  // in the node's own system: read where it is needed
    if (s != 0) return;    // the failure is met, and reported, where the node is needed
    cache.nodes.insert(node, values);
  }
}

}  // namespace

namespace detail {

/// Puts O's reads (made row after row, each row's in column order) in the order of their places. A file written case
/// after case holds them in that order already, one written node after node column after column (each place after
/// the last, no place twice), taken so where they are; any other order is sorted by the place's bytes (a stable
/// sort, as many passes as the largest place needs).
void order_by_place(BatchOrder& o) {
  std::vector<BatchRead>& reads = o.reads;
  const auto by_place = [](const BatchRead& x, const BatchRead& y) { return x.place < y.place; };
  if (std::is_sorted(reads.begin(), reads.end(), by_place)) return;
  const std::size_t n = reads.size();
  if (o.rows > 1 && o.rows * o.width == n) {
    o.by_columns = true;
    ifrecords::I8 last = 0;
    o.each([&](const BatchRead& read) { o.by_columns = o.by_columns && read.place > last, last = read.place; });
    if (o.by_columns) return;
  }
  ifrecords::I8 top = 0;  // the largest place: kNoPlace sorts as the one after it
  for (const BatchRead& r : reads)
    if (r.place != kNoPlace) top = std::max(top, r.place);
  const auto key = [top](const BatchRead& r) { return static_cast<std::uint64_t>(r.place == kNoPlace ? top + 1 : r.place); };
  const auto other = std::make_unique_for_overwrite<BatchRead[]>(n);
  BatchRead *from = reads.data(), *to = other.get();
  std::array<std::size_t, 257> start{};
  const int bits = static_cast<int>(std::bit_width(static_cast<std::uint64_t>(top) + 1));
  for (int shift = 0; shift < bits; shift += 8) {
    start.fill(0);
    for (std::size_t k = 0; k < n; ++k) ++start[((key(from[k]) >> shift) & 255) + 1];
    for (std::size_t b = 1; b <= 256; ++b) start[b] += start[b - 1];
    for (std::size_t k = 0; k < n; ++k) to[start[(key(from[k]) >> shift) & 255]++] = from[k];
    std::swap(from, to);
  }
  if (from != reads.data()) std::copy_n(from, n, reads.data());
}

}  // namespace detail

namespace {

/// The reads of NODES' records of the basic cases CASES, in the order the file holds the records, within a
/// case its own file order with the nodes without a record last: the first case, and each next one while its
/// records lie among those of the cases before it (else reading case by case reads the file in its order
/// already; only where BY_FILE), its number is not one of theirs and MOST cases are not reached; ROWS cases. A
/// case whose places cannot be read ends the cases before it; none are taken when the first one's cannot, after
/// what row_places says of it unless QUIET (it says nothing of the later ones').
BatchOrder batch_order(std::span<const BasicCase> CASES, std::span<const I4> NODES, std::size_t MOST, std::size_t& ROWS,
                       bool quiet = false, bool by_file = true) {
  const std::size_t width = NODES.size();
  BatchOrder o;
  std::vector<BatchRead>& reads = o.reads;
  reads.reserve(width * std::min(CASES.size(), std::max<std::size_t>(MOST, 1)));
  std::vector<ifrecords::I8> places(width);
  ifrecords::I8 last = 0;  // the last record of the cases taken
  std::unordered_set<I4> taken;
  ROWS = 0;
  for (std::size_t r = 0; r < CASES.size() && r < std::max<std::size_t>(MOST, 1); ++r) {
    const I4 ires = CASES[r].ires;
    if (!taken.insert(ires).second) break;
    I4 s = 0;
    if (r == 0 && !quiet) {
      ifrecords::row_places("RVNODDIS", ires, NODES, places, s);
    } else {
      QuietReads silent;
      ifrecords::row_places("RVNODDIS", ires, NODES, places, s);
    }
    if (s != 0) break;
    ifrecords::I8 first = kNoPlace, end = 0;
    for (const ifrecords::I8 p : places)
      if (p > 0) first = std::min(first, p), end = std::max(end, p);
    if (by_file && r > 0 && first > last) break;
    last = std::max(last, end);
    ROWS = r + 1;
    for (std::size_t k = 0; k < width; ++k)
      reads.push_back({places[k] > 0 ? places[k] : kNoPlace, static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(k)});
  }
  o.rows = ROWS;
  o.width = width;
  order_by_place(o);
#ifndef NDEBUG
  const BatchRead* before = nullptr;
  o.each([&](const BatchRead& read) {
    assert(!before || (before->place != read.place ? before->place < read.place
                       : before->row != read.row   ? before->row < read.row
                                                   : before->column < read.column));
    before = &read;
  });
#endif
  return o;
}

/// NODES (ascending) in the order the file holds their RVNODDIS records of case IRES: a file larger than the
/// buffer pool is then read about once per case, not once per record. Nodes without a record come last; where
/// the places cannot be read, NODES as they are.
std::vector<I4> in_file_order(I4 IRES, std::span<const I4> NODES) {
  std::size_t rows = 0;
  const BatchOrder order = batch_order(std::array{BasicCase{IRES, 0}}, NODES, 1, rows);
  if (rows == 0) return {NODES.begin(), NODES.end()};
  std::vector<I4> nodes;
  nodes.reserve(order.reads.size());
  order.each([&](const BatchRead& read) { nodes.push_back(NODES[read.column]); });
  return nodes;
}

/// The most bytes the values of a batch of basic cases read ahead take, with their reads' order: a node-major
/// file of 1331 nodes then takes about 370 cases a pass; 10^6 nodes take one case at a time.
constexpr std::size_t kBatchBytes = std::size_t{32} << 20;
constexpr std::size_t kPairBytes = sizeof(detail::NodeValues) + sizeof(BatchRead);

}  // namespace

namespace detail {

I4 read_at(ifrecords::RecordsAt& reader, const BatchRead& read, I4 node, I4 IRES, std::span<float> into, I4& nw) {
  I4 s = ifrecords::kRecordEmpty;
  nw = 0;
  if (read.place != kNoPlace)
    reader.get(read.place, std::array<I4, 2>{IRES, node}, into, static_cast<I4>(into.size()), nw, s);
  return s;
}

}  // namespace detail

namespace {

/// Reads the displacements of the nodes of PARTS (each ascending) of the basic cases CASES ahead together, one part
/// after another, each selected by SELECT: the records of a part in the order its file holds them (batch_order), as
/// many cases as kBatchBytes holds for the nodes of every part and as the first part read takes, at the places it
/// found. False when no part's first case has places that can be read. Each case's reads stop at its first failing
/// one; a node stored in its own system is passed over. Nothing is said and nothing kept of a failure: all reads are
/// quiet.
bool read_batch(std::span<const GlobalNodes> PARTS, const SelectSet& SELECT, std::span<const BasicCase> CASES) {
  detail::CaseBatch& b = detail::search_state().case_values.ahead;
  b.start(PARTS);
  std::size_t width = 0;
  for (const GlobalNodes& g : PARTS) width += g.nodes.size();
  const std::size_t most = kBatchBytes / std::max<std::size_t>(1, width * kPairBytes);
  std::string_view callee;
  QuietReads quiet;
  for (detail::CaseBatch::Part& part : b.parts) {
    const bool first = b.rows.empty();
    if (!SELECT(part.superelement)) continue;
    quiet.after_read();
    std::size_t rows = 0;
    const std::span<const BasicCase> cases = first ? CASES : CASES.first(b.rows.size());
    const BatchOrder order = batch_order(cases, part.nodes, first ? most : cases.size(), rows, true, first);
    if (rows == 0) continue;
    if (first) {
      for (std::size_t r = 0; r < rows; ++r) b.rows.push_back({CASES[r].ires, CASES[r].icplx, {}});
      b.hold();
    }
    part.held = rows;
    std::vector<Description> descriptions(rows);
    ifrecords::RecordsAt reader("RVNODDIS");
    order.each([&](const BatchRead& read) {
      if (part.failed[read.row]) return;
      const I4 node = part.nodes[read.column], ires = b.rows[read.row].ires;
      detail::NodeValues values;
      AxesFault axes;
      I4 nw = 0, ndofg = 0;
      I4 s = read_at(reader, read, node, ires, setup::kdrbuf(), nw);
      s = take_record(s, nw, node, ires, 0, b.rows[read.row].icplx, false, descriptions[read.row], ndofg, values, callee, axes);
      if (s == 0) return part.put(read.row, read.column, values);
      if (s == 1) return;  // in the node's own system: read where it is needed
      part.fail(read.row, node);  // the failure is met, and reported, where the node is needed
    });
  }
  return !b.rows.empty();
}

}  // namespace

void prefetch_case(std::span<const GlobalNodes> PARTS, const SelectSet& SELECT, I4 IRES, std::span<const float> COMB,
                   I4 NCOMB, I4 ICPLX, std::span<const BasicCase> NEXT, const NextCombination& NEXT_COMBINED) {
  if (PARTS.empty()) return;
  start_case(PARTS.front().superelement, IRES, COMB, NCOMB);
  // A read here that fails says what it says, but leaves the data handling system's error flag as it was found:
  // the node's read where it is needed fails again and names its record, and no other read or write fails for it.
  const KeptErrorFlag kept;
  detail::CaseValues& cache = detail::search_state().case_values;
  const bool combined = NCOMB >= 1;
  detail::CaseBatch& b = combined ? cache.combined : cache.ahead;
  const std::span<const float> comb(cache.combination);
  cache.row = b.same_parts(PARTS) ? b.row_of(IRES, ICPLX, comb) : -1;
  if (cache.row < 0) {
    if (combined) {
      read_combinations_ahead(PARTS, SELECT, IRES, comb, ICPLX, NEXT_COMBINED);
    } else {
      std::vector<BasicCase> cases{{IRES, ICPLX}};
      cases.insert(cases.end(), NEXT.begin(), NEXT.end());
      read_batch(PARTS, SELECT, cases);
    }
    cache.row = b.row_of(IRES, ICPLX, comb);
  }
  // Each part that the read ahead left without the case whole, its reads now that the case has come, as reading the
  // case alone reads them: what they say goes into the listing here.
  for (const detail::CaseBatch::Part& part : b.parts) {
    const bool held = cache.row >= 0 && static_cast<std::size_t>(cache.row) < part.held;
    if (held && part.whole(static_cast<std::size_t>(cache.row))) continue;
    if (!SELECT(part.superelement)) continue;
    start_case(part.superelement, IRES, COMB, NCOMB);
    if (combined) {
      // Node by node, in the file's order of the first basic case, up to the read that fails.
      read_in_order(IRES, COMB, NCOMB, ICPLX, in_file_order(static_cast<I4>(COMB[0]), part.nodes));
    } else if (!held) {
      read_in_order(IRES, COMB, NCOMB, ICPLX, in_file_order(IRES, part.nodes));
    } else {
      // The failing read once more.
      Description description;
      I4 ndofg = 0;
      detail::NodeValues values;
      std::string_view callee;
      AxesFault axes;
      read_values(part.failed_node[static_cast<std::size_t>(cache.row)], IRES, {}, 0, ICPLX, false, description, ndofg,
                  values, callee, axes);
    }
  }
}

void prefetch_case(I4 superelement, I4 IRES, std::span<const float> COMB, I4 NCOMB, I4 ICPLX, std::span<const I4> NODES,
                   std::span<const BasicCase> NEXT, const NextCombination& NEXT_COMBINED) {
  const std::array<GlobalNodes, 1> parts{GlobalNodes{superelement, {NODES.begin(), NODES.end()}}};
  prefetch_case(parts, [](I4) { return true; }, IRES, COMB, NCOMB, ICPLX, NEXT, NEXT_COMBINED);
}

bool case_holds(std::span<const I4> NODES) {
  const detail::CaseValues::Finder held(detail::search_state().case_values);
  return std::ranges::all_of(NODES, [&](I4 node) { return static_cast<bool>(held.find(node)); });
}

void TRNDIS(I4 NODE, I4 ICPLX, std::span<const I4> CODES, I4 NCOMP, std::span<float> COMPS) {
  std::array<float, 9> Q{};  // by columns: rows (c1 c2 c3), (c4 c5 c6), (c7 c8 c9)
  AxesFault fault;
  if (node_axes(NODE, Q, fault) != 0) runenv::MSGSYS("TRNDIS");
  turn_components(Q, ICPLX, CODES, NCOMP, COMPS);
}

void start_case(I4 superelement, I4 ires, std::span<const float> COMB, I4 NCOMB) {
  const std::span<const float> comb = COMB.first(std::clamp<std::size_t>(3 * static_cast<std::size_t>(std::max(NCOMB, 0)), 0, COMB.size()));
  detail::CaseValues& cache = detail::search_state().case_values;
  if (cache.holds(superelement, ires, comb)) return;
  if (cache.superelement != INT32_MIN && cache.same_case(ires, comb)) {
    // Another superelement of the case: what was read of this one's nodes is kept for its turn.
    if (cache.nodes.size() > 0) {
      cache.parked[cache.superelement] = std::move(cache.nodes);
      cache.nodes = {};
    }
    if (const auto at = cache.parked.find(superelement); at != cache.parked.end()) {
      cache.nodes = std::move(at->second);
      cache.parked.erase(at);
    }
    cache.superelement = superelement;
    return;
  }
  // The combination's words taken before the reset, which may free the words COMB views; the cases read ahead
  // stay for their turn.
  std::vector<float> words(comb.begin(), comb.end());
  detail::CaseBatch ahead = std::move(cache.ahead), combined = std::move(cache.combined);
  cache = detail::CaseValues{};
  cache.ahead = std::move(ahead);
  cache.combined = std::move(combined);
  cache.superelement = superelement;
  cache.ires = ires;
  cache.combination = std::move(words);
}

namespace {

/// Node NODE's displacements of case IRES (or the combination COMB), which the case's table does not hold, read
/// where KDCDIS needs them and kept in the table: their view there, or none after STEP was stopped with the
/// message naming node, case and record. D the description of the call's reads, made on its first. Kept out of
/// KDCDIS's loop, which takes it for few nodes.
[[gnu::noinline]] detail::NodeView read_needed(I4 node, I4 IRES, std::span<const float> COMB, I4 NCOMB, I4 ICPLX,
                                               std::optional<Description>& d, setup::StepFrame& step) {
  detail::CaseValues& cache = detail::search_state().case_values;
  const std::size_t parts = ICPLX == 1 ? 2 : 1;
  if (!d) d.emplace();
  detail::NodeValues read;
  I4 ndofg = 0;
  AxesFault axes;
  const I4 s = read_values(node, IRES, COMB, NCOMB, ICPLX, true, *d, ndofg, read, step.callee, axes);
  // The global superelement whose records were read, as the superelement tables list it.
  const std::array<I4, 2> ti = setup::global_type_index(cache.superelement);
  if (s == ifrecords::kRecordEmpty || s == kUnusableRecord) {
    if (NCOMB < 1) {
      detail::say_lines({"ERROR: Could not find nodal displacements", "Node: $$$$$$", "Result Case No.: $$$$$$",
                         kSuperelementLine},
                        {node, IRES, ti[0], ti[1], cache.superelement}, 2);
    } else {
      detail::say_lines({"ERROR: Could not find comb. nodal displacements", "Node: $$$$$$", "Result Case No.: $$$$$$",
                         "Comb. from No. of Basic Resultcases: $$$$$$", kSuperelementLine},
                        {node, IRES, NCOMB, ti[0], ti[1], cache.superelement}, 2);
    }
    step.status = s == kUnusableRecord ? setup::kRecordTooShort : -1;
    return {};
  }
  if (s == kNoNodeAxes) {
    // Values in the node's own axes (RVNODDIS word 5 = 1) without the records that give those axes.
    detail::say_lines({std::string("ERROR: RVNODDIS in the node's own axes (word 5 = 1), but no ") + axes.record +
                           (axes.record == std::string_view("BNDOF") ? " of the node" : " of its BNDOF"),
                       "Node: $$$$$$, Result Case No.: $$$$$$, " + std::string(axes.record) + ": $$$$$$",
                       kSuperelementLine},
                      {node, IRES, axes.reference, ti[0], ti[1], cache.superelement}, 2);
    step.status = axes.status;
    return {};
  }
  if (s == kUnusableDescription) {
    stop_on_description(d->fault, node, IRES, step);
    return {};
  }
  if (s == kNotFiniteValue) {
    const I4 at = first_not_finite(5 + ndofg * static_cast<I4>(parts));
    const std::string value = "Word: $$$$$$$$, Value: " + setup::word_value(setup::kdrbuf()[static_cast<std::size_t>(at - 1)]);
    if (NCOMB < 1) {
      setup::stop_with_error(step, {"ERROR: Nodal displacement of RVNODDIS is not a finite number",
                                    "Node: $$$$$$, Result Case No.: $$$$$$", value, kSuperelementLine},
                             {node, IRES, at, ti[0], ti[1], cache.superelement});
    } else {
      setup::stop_with_error(step, {"ERROR: Comb. nodal displacement is not a finite number",
                                    "Node: $$$$$$, Result Case No.: $$$$$$",
                                    "Comb. from No. of Basic Resultcases: $$$$$$", value, kSuperelementLine},
                             {node, IRES, NCOMB, at, ti[0], ti[1], cache.superelement});
    }
    return {};
  }
  if (s != 0) {
    // The reader's own lines (GRESCB's for a combination) said what; these say which node and case.
    detail::say_lines({"ERROR: Nodal displacements could not be read", "Node: $$$$$$", "Result Case No.: $$$$$$",
                       "Comb. from No. of Basic Resultcases: $$$$$$", kSuperelementLine},
                      {node, IRES, std::max<I4>(NCOMB, 0), ti[0], ti[1], cache.superelement}, 2);
    step.status = s;
    return {};
  }
  cache.nodes.insert(node, read);
  const detail::NodeValues* kept = cache.nodes.find(node);
  return {kept->ndofg, kept->U.data()};
}

}  // namespace

void KDCDIS(I4 NN, std::span<const I4> NODES, std::span<const float> WS, std::span<const float> WM, I4 IMA, I4 IRES,
            std::span<const float> COMB, I4 NCOMB, I4 ICPLX, I4 NDOF, I4 NDIM, std::span<float> VALUES, I4& NDOFG,
            I4& IERR) {
  setup::StepFrame step("KDCDIS", "displacement calculation");
  const detail::CaseValues& cache = detail::search_state().case_values;
  start_case(cache.superelement, IRES, COMB, NCOMB);
  const std::size_t parts = ICPLX == 1 ? 2 : 1;
  std::fill_n(VALUES.begin(), std::min<std::size_t>(VALUES.size(), std::min<std::size_t>(6 * parts, std::size_t(std::max(NDIM, 0)))), 0.0f);
  // The value array holds NDOF real parts, then NDOF imaginary parts: NDOF was checked at loading. The sums are
  // formed in VALUES where it holds all 12 words they may reach, else in a copy of it that VALUES takes at the end,
  // whatever ends the step; NDOFG takes the count of the last node's values.
  const I4 ndof = std::clamp<I4>(NDOF, 0, 6);
  std::array<float, 12> copy{};
  const bool in_place = VALUES.size() >= copy.size();
  if (!in_place) std::copy(VALUES.begin(), VALUES.end(), copy.begin());
  float* const sum = in_place ? VALUES.data() : copy.data();
  I4 ndofg = 0;
  step.run([&] {
    const float eps = IMA == 1 ? iftoolkit::RMACON(4) : 0.0f;
    std::optional<Description> description;  // of the nodes read here, made on the first
    const detail::CaseValues::Finder held(cache);
    // Weight blocks in a real case of a node of three DOFs at least: the nodes whose values make KN and JN (below)
    // both 3, as a solid's do, are added unrolled.
    const bool solid = (IMA == 3 || IMA == 6) && parts == 1 && ndof >= 3;
    const I4 nn = std::min(NN, static_cast<I4>(NODES.size()));
    for (I4 l = 0; l < nn; ++l) {
      const auto li = static_cast<std::size_t>(l);
      if (IMA == 1 && std::fabs(WS[li]) <= eps) continue;
      const I4 node = NODES[li];
      detail::NodeView values = held.find(node);
      if (!values && !(values = read_needed(node, IRES, COMB, NCOMB, ICPLX, description, step))) return;
      ndofg = values.ndofg;
      if (solid && (IMA == 3 ? ndofg >= 3 : ndofg == 3)) {
        // Each value takes its three terms in the order of k.
        const float* w = WM.data() + static_cast<std::size_t>(IMA * IMA) * li;
        const auto m = static_cast<std::size_t>(IMA);
        const float r1 = values.U[0], r2 = values.U[1], r3 = values.U[2];
        for (std::size_t j = 0; j < 3; ++j) sum[j] = ((sum[j] + w[j] * r1) + w[m + j] * r2) + w[2 * m + j] * r3;
        continue;
      }
      const I4 nend = std::min(ndofg, ndof);
      auto re = [&](I4 k) { return values.U[parts * static_cast<std::size_t>(k - 1)]; };
      auto im = [&](I4 k) { return values.U[parts * static_cast<std::size_t>(k - 1) + 1]; };
      if (IMA == 3 || IMA == 6) {
        // Each weight block has IMA x IMA entries: components beyond IMA have no weights. Each value
        // takes its terms in the order of k.
        const std::size_t block = static_cast<std::size_t>(IMA * IMA) * li;
        const I4 kn = std::min(ndofg, IMA), jn = std::min(nend, IMA);
        // SUM[AT + J] += W[J] R for J below JN: a column of the block times its component.
        const auto add_column = [&](std::size_t at, const float* w, float r) {
          for (I4 j = 0; j < jn; ++j) sum[at + static_cast<std::size_t>(j)] += w[j] * r;
        };
        for (I4 k = 1; k <= kn; ++k) {
          const float* w = WM.data() + block + static_cast<std::size_t>((k - 1) * IMA);
          add_column(0, w, re(k));
          if (parts == 2) add_column(static_cast<std::size_t>(ndof), w, im(k));
        }
      } else {
        for (I4 j = 1; j <= nend; ++j) {
          sum[static_cast<std::size_t>(j - 1)] += WS[li] * re(j);
          if (parts == 2) sum[static_cast<std::size_t>(ndof + j - 1)] += WS[li] * im(j);
        }
      }
    }
  }, IERR);
  NDOFG = ndofg;
  if (!in_place) std::copy_n(copy.begin(), VALUES.size(), VALUES.begin());
}

void KDGDIS(const Settings& S, I4 IADDR, I4 IRES, std::span<const float> COMB, I4 NCOMB, I4 ICPLX, I4 NDIM,
            std::span<float> VALUES, I4& NDOFG, I4& NDOF, I4& MASK, I4& IERR) {
  CoupledNode node;
  KDGDIS(S, IADDR, IRES, COMB, NCOMB, ICPLX, NDIM, VALUES, NDOFG, NDOF, MASK, IERR, node);
}

void KDGDIS(const Settings& S, I4 IADDR, I4 IRES, std::span<const float> COMB, I4 NCOMB, I4 ICPLX, I4 NDIM,
            std::span<float> VALUES, I4& NDOFG, I4& NDOF, I4& MASK, I4& IERR, CoupledNode& c) {
  detail::CouplingFields& F = detail::search_state().coupling_fields;
  setup::StepFrame step("KDGDIS", "displacement fetching", "DEGID");
  step.run([&] {
    if (F.lgc == 0) {
      const char* names[] = {"LGC.LNO", "LGC.NOD", "LGC.DOF", "LGC.GEL", "LGC.IMA", "LGC.NWA", "LGC.ENO", "LGC.TRN"};
      I4* ids[] = {&F.lno, &F.nod, &F.dof, &F.gel, &F.ima, &F.nwa, &F.eno, &F.trn};
      I4 kind = 0, lgc = 0;
      for (int k = 0; k < 8; ++k) {
        ds::DEGID(names[k], lgc, *ids[k], kind, step.status);
        if (step.status != 0) return;
      }
      ds::DEGID("LGW.NWE", F.lgw, F.nwe, kind, step.status);
      if (step.status != 0) return;
      F.lgc = lgc;
    }
    const I4 lgc = F.lgc, lgw = F.lgw, fgel = F.gel, flno = F.lno, fnod = F.nod, fdof = F.dof, fima = F.ima,
             fnwa = F.nwa, feno = F.eno, ftrn = F.trn, fnwe = F.nwe;
    const bool kept = c.read;
    if (!kept) {
      I4 n = 4;
      ds::DSXIA1(ds::JGET, lgc, IADDR, fgel, c.gel, 4, n);
      n = 2;
      ds::DSXIA1(ds::JGET, lgc, IADDR, flno, c.lno, 2, n);
      n = 3;
      ds::DSXIA1(ds::JGET, lgc, IADDR, fnod, c.nod, 3, n);
      if (c.gel[0] == -1) {
        detail::say_lines({"ERROR: Internal error.", "       Fetching from uncoupled coupling-node"}, {}, 2);
        step.status = -1;
        return;
      }
      step.call("ELBNNE");
      setup::ELBNNE(c.gel[3], c.NN, step.status);
      if (step.status != 0) return;
      c.NN = std::clamp<I4>(c.NN, 0, 27);
      I4 nwa = -1;
      c.ima = 1;
      ds::DSXIV1(ds::JGET, lgc, IADDR, fima, c.ima);
      ds::DSXIV1(ds::JGET, lgc, IADDR, fnwa, nwa);
      if (c.ima == 3 || c.ima == 6) {
        n = c.ima * c.ima * c.NN;
        c.wm.assign(static_cast<std::size_t>(n), 0.0f);  // what the field does not hold stays 0
        ds::DSXRA1(ds::JGET, lgw, nwa, fnwe, c.wm, c.ima * c.ima * c.NN, n);
      } else {
        n = c.NN;
        ds::DSXRA1(ds::JGET, lgw, nwa, fnwe, c.ws, c.NN, n);
      }
      n = c.NN;
      ds::DSXIA1(ds::JGET, lgc, IADDR, feno, c.eno, 27, n);
      n = 2;
      ds::DSXIA1(ds::JGET, lgc, IADDR, fdof, c.dof, 2, n);
    }
    const std::array<I4, 4>& gel = c.gel;
    const std::array<I4, 2>& lno = c.lno;
    const std::array<I4, 3>& nod = c.nod;
    NDOF = c.dof[0];
    MASK = c.dof[1];
    step.call("KDCDIS");
    KDCDIS(c.NN, c.eno, c.ws, c.wm, c.ima, IRES, COMB, NCOMB, ICPLX, NDOF, NDIM, VALUES, NDOFG, step.status);
    if (step.status != 0) return;
    if (NDOFG != NDOF && !S.MIX_DOFS) {
      step.call("      ");
      detail::say_lines({"ERROR: Number of DOFs in coupl. node is different from no. of DOFs",
                         "       in matching element/node in global model.",
                         "       Number of DOFs in local coupling-node:.. $$$$$$$$",
                         "       Number of DOFs in global element:....... $$$$$$$$",
                         "       External node no. in local model:....... $$$$$$$$",
                         "       Element no. in global superelement:..... $$$$$$$$",
                         "       Element type in global superelement:.... $$$$$$$$",
                         "       File reference of local superelement:... $$$$$$$$",
                         "       File reference of global superelement:.. $$$$$$$$"},
                        {NDOF, NDOFG, nod[2], gel[1], gel[3], lno[0], gel[0]}, 2);
      step.status = -1;
      return;
    }
    if (!kept) {
      I4 n = 16;
      ds::DSXRA1(ds::JGET, lgc, IADDR, ftrn, c.T, 16, n);
      std::array<float, 9> block{}, work{};
      std::array<I4, 3> ipvt{};
      I4 s = 0;
      iftoolkit::MTXEXT(c.T, block, 4, 4, 3, 3, 1, 1, s);
      float det = 0;
      iftoolkit::MTXDET(block, 3, work, ipvt, det);
      iftoolkit::MTXCOP(c.T, c.R, 4, 4);
      if (det < 0)
        for (float& v : c.R) v = -v;  // rotations are axial vectors
      const float eps = iftoolkit::RMACON(4);
      c.identity = true;
      for (int i = 0; i < 3 && c.identity; ++i) c.identity = std::fabs(c.T[static_cast<std::size_t>(5 * i)] - 1.0f) <= eps;
      c.read = true;
    }
    const std::array<float, 16>& T = c.T;
    const std::array<float, 16>& R = c.R;
    if (S.SOME_DOFS && !c.identity) {
      const bool pass = (NDOF == 3 && MASK == 111) || (NDOF == 6 && (MASK == 111000 || MASK == 111 || MASK == 111111));
      if (!pass) {
        step.call("      ");
        detail::say_lines({"ERROR: DOFs in coupl. node are not all translations, all rotations or both",
                           "       Therefore not possible to transform displ. from Global to Sub-Model",
                           "       Number of DOFs in local coupling-node:... $$$$$$$$",
                           "       Degree of freedom mask for coupling-node: $$$$$$$$",
                           "       External node no. in local model:........ $$$$$$$$",
                           "       Element no. in global superelement:...... $$$$$$$$",
                           "       Element type in global superelement:..... $$$$$$$$",
                           "       File reference of local superelement:.... $$$$$$$$",
                           "       File reference of global superelement:... $$$$$$$$"},
                          {NDOF, MASK, nod[2], gel[1], gel[3], lno[0], gel[0]}, 2);
        step.status = -2;
        return;
      }
    }
    const I4 ndof = std::clamp<I4>(NDOF, 0, 6);
    // VALUES(AT to AT + 2) := the first three rows of M (4 x 4, by columns) times (VALUES(AT to AT + 2), 0), each
    // row's sum formed as MTXMUL forms it: from 0, its four terms in the order of the columns.
    auto turn = [&](const std::array<float, 16>& M, std::size_t at) {
      if (at + 3 > VALUES.size()) return;
      const std::array<float, 4> v{VALUES[at], VALUES[at + 1], VALUES[at + 2], 0.0f};
      std::array<float, 3> out;
      for (std::size_t i = 0; i < 3; ++i) {
        float s = 0.0f;
        for (std::size_t l = 0; l < 4; ++l) s += M[4 * l + i] * v[l];
        out[i] = s;
      }
      std::copy_n(out.begin(), 3, VALUES.begin() + static_cast<std::ptrdiff_t>(at));
    };
    if (ndof >= 3) turn(T, 0);
    if (ndof == 6) turn(R, 3);
    if (ICPLX == 1) {
      if (ndof >= 3) turn(T, static_cast<std::size_t>(ndof));
      if (ndof == 6) turn(R, 9);
    }
  }, IERR);
}

}  // namespace transfer

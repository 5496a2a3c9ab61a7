// transfer/displacements.cpp: the displacement of one coupled coupling node for one result case: the
// weighted sum of the matched element's nodal displacements (KDCDIS, with TRNDIS for nodes whose results
// are stored in their own system) rotated into the node's local superelement axes (KDGDIS).
#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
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
#include "transfer/search_state.hpp"
#include "transfer/transfer.hpp"

namespace transfer {

namespace {

I4 word(int k) {
  I4 v = 0;
  iftoolkit::record_word_int(setup::kdrbuf(), k, v);
  return v;
}


/// The result description last looked up (GCOMPS) and its component codes; what was wrong with the one
/// that could not be used.
struct Description {
  I4 number = INT32_MIN;
  std::array<I4, 6> codes{};
  struct Fault {
    I4 number = 0, status = 0;  // the RDNODRES record, GCOMPS's status (0: read, but not usable)
    I4 ncomp = 0, component = 0, code = 0;  // its count, and the first component without a DOF of its own
  } fault;
};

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

/// What read_values found missing of a node whose values are in its own axes: the record (BNDOF, or the
/// BNTRCOS its BNDOF names), its reference and the read's status.
struct AxesFault {
  const char* record = "";
  I4 reference = 0, status = 0;
};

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
    NDOFG = ncomp;
    d.number = irno;
  }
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

/// Node NODE's displacements of case IRES (or the combination COMB) into VALUES, mapped to the global
/// components; NDOFG comes in as the count of the last description and goes out as this node's. A node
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
    if (cache.find(node) != nullptr) continue;
    detail::NodeValues values;
    AxesFault axes;
    const I4 s = read_values(node, IRES, COMB, NCOMB, ICPLX, false, description, ndofg, values, callee, axes);
    if (s == 1) continue;  // in the node's own system: read where it is needed
    if (s != 0) return;    // the failure is met, and reported, where the node is needed
    cache.nodes.insert(node, values);
  }
}

/// While it lives, the data handling system's error flag is as it was found after each read (after_read) and at
/// its end: a failed read fails no read or write after it.
class KeptErrorFlag {
 public:
  KeptErrorFlag() : flag_(dhs::dhscom().IERR) {}
  ~KeptErrorFlag() { after_read(); }
  KeptErrorFlag(const KeptErrorFlag&) = delete;
  KeptErrorFlag& operator=(const KeptErrorFlag&) = delete;
  /// The error flag as it was found.
  void after_read() const { dhs::dhscom().IERR = flag_; }

 private:
  std::int64_t flag_;
};

/// While it lives, the record library and the data handling system write no line (their print unit is none), and
/// the error flag is kept: the reads ahead say nothing and change nothing, and a case's failing read is read again
/// when the case comes.
class QuietReads : public KeptErrorFlag {
 public:
  QuietReads() : unit_(dhs::dhscom().IW) { dhs::dhscom().IW = -1; }
  ~QuietReads() { dhs::dhscom().IW = unit_; }

 private:
  std::int64_t unit_;
};

/// A read of a batch: the record's place on the file (kNoPlace: none), the case's row and the node's column.
struct BatchRead {
  ifrecords::I8 place;
  std::uint32_t row, column;
};
constexpr ifrecords::I8 kNoPlace = INT64_MAX;

/// The reads of a batch in the order the file holds their records (the order of their places, kNoPlace last, reads
/// of one place row after row, then column after column): READS as they stand, or, where a file written node after
/// node holds them so, READS made row after row taken column after column (ROWS rows of WIDTH reads each).
struct BatchOrder {
  std::vector<BatchRead> reads;
  std::size_t rows = 0, width = 0;
  bool by_columns = false;
  /// F(read) for every read in the order of their places.
  template <class F>
  void each(F&& f) const {
    if (!by_columns) {
      for (const BatchRead& read : reads) f(read);
      return;
    }
    for (std::size_t c = 0; c < width; ++c)
      for (std::size_t r = 0; r < rows; ++r) f(reads[r * width + c]);
  }
};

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

/// The reads of NODES' records of the basic cases CASES, in the order the file holds the records, within a
/// case its own file order with the nodes without a record last: the first case, and each next one while its
/// records lie among those of the cases before it (else reading case by case reads the file in its order
/// already), its number is not one of theirs and MOST cases are not reached; ROWS cases. A case whose places
/// cannot be read ends the cases before it; none are taken when the first one's cannot, after what row_places
/// says of it unless QUIET (it says nothing of the later ones').
BatchOrder batch_order(std::span<const BasicCase> CASES, std::span<const I4> NODES, std::size_t MOST, std::size_t& ROWS,
                       bool quiet = false) {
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
    if (r > 0 && first > last) break;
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

/// Reads the record of READ (a place, or none) of node NODE in basic case IRES into KDRBUF: GRES73's status
/// and words, the place read from the batch's reads instead of the pointer table; 7306 without a place.
I4 read_at(const BatchRead& read, I4 node, I4 IRES, std::span<float> into, I4& nw) {
  I4 s = ifrecords::kRecordEmpty;
  nw = 0;
  if (read.place != kNoPlace)
    ifrecords::get_record_at("RVNODDIS", read.place, std::array<I4, 2>{IRES, node}, into, static_cast<I4>(into.size()), nw, s);
  return s;
}

/// Reads NODES' displacements (ascending) of the basic cases CASES ahead together, the records of them all
/// in the order the file holds them (batch_order, as many cases as kBatchBytes holds) at the places it found.
/// False when the first case's places cannot be read. Each case's reads stop at its first failing one; a node
/// stored in its own system is passed over. Nothing is said and nothing kept of a failure: all reads are quiet.
bool read_batch(I4 superelement, std::span<const BasicCase> CASES, std::span<const I4> NODES) {
  detail::CaseBatch& b = detail::search_state().case_values.ahead;
  const std::size_t width = NODES.size();
  b.start(INT32_MIN, NODES);
  const std::size_t most = kBatchBytes / std::max<std::size_t>(1, width * kPairBytes);
  std::size_t rows = 0;
  const BatchOrder order = batch_order(CASES, NODES, most, rows);
  if (rows == 0) return false;
  b.superelement = superelement;
  for (std::size_t r = 0; r < rows; ++r) b.rows.push_back({CASES[r].ires, CASES[r].icplx, {}});
  b.values.assign(b.rows.size() * width, detail::NodeValues{});
  std::vector<Description> descriptions(b.rows.size());
  std::vector<I4> ndofg(b.rows.size(), 0);
  std::string_view callee;
  QuietReads quiet;
  order.each([&](const BatchRead& read) {
    detail::CaseBatch::Row& row = b.rows[read.row];
    if (row.failed) return;
    const I4 node = NODES[read.column];
    detail::NodeValues& values = b.values[read.row * width + read.column];
    AxesFault axes;
    I4 nw = 0;
    I4 s = read_at(read, node, row.ires, setup::kdrbuf(), nw);
    s = take_record(s, nw, node, row.ires, 0, row.icplx, false, descriptions[read.row], ndofg[read.row], values, callee, axes);
    if (s == 0) return;
    values = detail::NodeValues{};  // nothing read
    if (s == 1) return;  // in the node's own system: read where it is needed
    row.failed = true;   // the failure is met, and reported, where the node is needed
    row.failed_node = node;
  });
  return true;
}

/// The most words of a basic case's record that a combination read ahead takes: the head and six components, each
/// a complex pair at most (a longer record is left to GRESCB).
constexpr std::size_t kBasicWords = 17;

/// The nodes whose sums are formed together: the records of every basic case for so few nodes stay in the caches
/// while each combination takes its cases in its own order.
constexpr std::size_t kTile = 16;

/// The basic cases' records of a block of nodes, held for the combinations that name them: a row per case, a column
/// per node. Each record's head (its components, -1 for a record the sums do not take here; its words 4 and 5 rounded,
/// 0 where no whole number, and as read) and its component words, tile by tile of kTile columns: word I of a row's
/// records of a tile together, so that a case's components for a tile of nodes lie together and adding them reads
/// nothing else.
struct HeldRecords {
  struct Head {
    I4 ncomp = -1, w4 = 0, w5 = 0;
    float word4 = 0, word5 = 0;
  };
  std::size_t rows = 0, width = 0, planes = 0;  // component words a record holds: 6, or 12 where a case is complex
  std::vector<Head> heads;                      // row by row
  std::vector<float> words;                     // tile by tile, row by row, word by word
  Head& head(std::size_t r, std::size_t c) { return heads[r * width + c]; }
  const Head& head(std::size_t r, std::size_t c) const { return heads[r * width + c]; }
  /// Word I of row R's records of tile T, a word per column of the tile.
  float* tile_words(std::size_t r, std::size_t t, std::size_t i) { return words.data() + ((t * rows + r) * planes + i) * kTile; }
  const float* tile_words(std::size_t r, std::size_t t, std::size_t i) const {
    return words.data() + ((t * rows + r) * planes + i) * kTile;
  }
  /// Makes room for ROWS_ rows of WIDTH_ records of PLANES_ component words.
  void hold(std::size_t rows_, std::size_t width_, std::size_t planes_) {
    rows = rows_, width = width_, planes = planes_;
    heads.assign(rows * width, Head{});
    words.resize((width + kTile - 1) / kTile * rows * planes * kTile);
  }
  /// Record (R, C) from word 4 on, its form Q: words 4 and 5, then its component words.
  std::array<float, kBasicWords - 3> from4(std::size_t r, std::size_t c, I4 Q) const {
    std::array<float, kBasicWords - 3> w{};
    const Head& h = head(r, c);
    w[0] = h.word4, w[1] = h.word5;
    for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(h.ncomp, 0) * (Q + 1)); ++i)
      w[2 + i] = tile_words(r, c / kTile, i)[c % kTile];
    return w;
  }
};
/// The bytes of a record held, with PLANES component words.
constexpr std::size_t held_pair_bytes(std::size_t planes) {
  return sizeof(HeldRecords::Head) + planes * sizeof(float) + 2 * sizeof(BatchRead);
}
/// The fewest nodes a block holds the records of, where the basic cases of combinations taken together are many: a
/// block of fewer nodes would read the file in pieces smaller than its buffers.
constexpr std::size_t kLeastBlock = 64;

/// A combination read ahead: its basic cases (their rows in a block's records) with their terms, in its own order.
struct CombinationTerms {
  std::vector<std::pair<std::size_t, iftoolkit::CaseTerm>> terms;
  bool usable = true;  // every basic case is one GRESCB combines, and its records' places could be read
};

/// A row's records for a tile of nodes when they are alike (as most are): their components (-1 they are not alike,
/// or one is not a record the sums take), their words 4 rounded, and whether word 5 is 1 in all.
struct TileRecords {
  I4 ncomp = -1, w4 = 0;
  bool own = false;
};

/// TileRecords of row R's records in columns C0 to C0 + N - 1.
TileRecords tile_records(const HeldRecords& held, std::size_t r, std::size_t c0, std::size_t n) {
  const HeldRecords::Head& first = held.head(r, c0);
  TileRecords t{first.ncomp, first.w4, first.w5 == 1};
  for (std::size_t c = c0 + 1; c < c0 + n && t.ncomp >= 0; ++c) {
    const HeldRecords::Head& h = held.head(r, c);
    if (h.ncomp != t.ncomp || h.w4 != t.w4 || (h.w5 == 1) != t.own) t.ncomp = -1;
  }
  return t;
}

/// The sums of the combinations COMBINED (those of TERMS usable) for the NODES of a block (HELD.width columns from
/// column C0 of the batch), from the records HELD of the block (TILES the TileRecords of each row's tiles; FORMS each
/// row's form), formed as GRESCB forms each node's record: the cases in the combination's order. Each combination's
/// values kept in its row of VALUES (NODES.size() each); a node whose records GRESCB would not combine is left out.
void sum_block(std::span<const CombinedCase> COMBINED, std::span<const CombinationTerms> TERMS, std::span<const I4> NODES,
               std::size_t c0, const HeldRecords& HELD, std::span<const TileRecords> TILES, std::span<const I4> FORMS,
               std::span<detail::NodeValues> VALUES, Description& description, I4& ndofg, const KeptErrorFlag& quiet) {
  std::array<iftoolkit::CombinationSums, kTile> sums;
  std::array<std::array<float, kBasicWords>, kTile> formed{};
  std::array<std::array<float, kTile>, kBasicWords - 5> acc;
  std::array<char, kTile> left;
  std::string_view callee;
  const std::size_t width = HELD.width, tiles = (width + kTile - 1) / kTile;
  for (std::size_t t = 0; t < tiles; ++t) {
    const std::size_t t0 = t * kTile, n = std::min(kTile, width - t0);
    for (std::size_t g = 0; g < COMBINED.size(); ++g) {
      if (!TERMS[g].usable) continue;
      const I4 icplx = COMBINED[g].icplx;
      sums.fill({});
      left.fill(0);
      // Every node of the tile still summed, with the same head and N components, all of them set: a case whose
      // records for the tile are alike and fit adds their components alone, word by word across the tile (ACC
      // holds the components' words then, word W of node C in ACC[W][C]).
      bool alike = false;
      TileRecords head;
      std::size_t words = 0;
      // The components' words from the records formed into ACC (INTO), or back.
      const auto to_acc = [&](bool into) {
        for (std::size_t c = 0; c < n; ++c)
          for (std::size_t w = 0; w < words; ++w) {
            if (into) acc[w][c] = formed[c][5 + w];
            else formed[c][5 + w] = acc[w][c];
          }
      };
      for (const auto& [r, term] : TERMS[g].terms) {
        const TileRecords& these = TILES[r * tiles + t];
        if (alike && these.ncomp == head.ncomp && these.w4 == head.w4 && these.own == head.own) {
          iftoolkit::add_components(head.ncomp, head.ncomp, HELD.tile_words(r, t, 0), kTile, term, icplx, acc[0].data(), kTile,
                                    n);
          for (std::size_t c = 0; c < n; ++c) ++sums[c].cases;
          continue;
        }
        if (alike) to_acc(false);
        for (std::size_t c = 0; c < n; ++c) {
          if (left[c]) continue;
          const HeldRecords::Head& h = HELD.head(r, t0 + c);
          left[c] = h.ncomp < 0 || iftoolkit::add_basic_record(sums[c], h.ncomp, h.w4, h.w5, HELD.from4(r, t0 + c, FORMS[r]).data(),
                                                               term, icplx, formed[c], 10000) != 0;
        }
        head = {sums[0].ncomp, sums[0].head4, sums[0].head5 == 1};
        alike = true;
        for (std::size_t c = 0; c < n && alike; ++c)
          alike = !left[c] && sums[c].ncomp == head.ncomp && sums[c].filled == head.ncomp && sums[c].head4 == head.w4 &&
                  (sums[c].head5 == 1) == head.own;
        words = static_cast<std::size_t>(head.ncomp * (icplx + 1));
        if (alike) to_acc(true);
      }
      if (alike) to_acc(false);
      const I4 ires = COMBINED[g].ires, ncomb = static_cast<I4>(COMBINED[g].comb.size() / 3);
      for (std::size_t c = 0; c < n; ++c) {
        if (left[c]) continue;
        const I4 nw = iftoolkit::combined_length(sums[c], icplx, formed[c]);
        std::copy_n(formed[c].begin(), nw, setup::kdrbuf().begin());
        detail::NodeValues values;
        AxesFault axes;
        const std::size_t column = c0 + t0 + c;
        const I4 s = take_record(0, nw, NODES[column], ires, ncomb, icplx, false, description, ndofg, values, callee, axes);
        quiet.after_read();
        if (s == 0) VALUES[g * NODES.size() + column] = values;
      }
    }
  }
}

/// Forms NODES' records (ascending) of the combinations COMBINED (all of superelement SUPERELEMENT, whose result set
/// is selected) as GRESCB forms each, into the batch of combinations, a row each: every basic case that one of them
/// names read once for all of them, for a block of nodes at a time (as many as the budget's HELD holds the records of),
/// the records of the block in the order the file holds them, and each node's sums taking the cases in its
/// combination's order. A node of a combination is left to be read where it is needed (GRESCB) when any of its
/// records cannot be read, holds more than six components or less than its head, or is not what GRESCB combines, or
/// when its values are in its own system; every node of it when one of its basic cases cannot be (its row then marked
/// failed, as a row that lacks a node). Nothing is said and nothing kept of a failure: all reads are quiet.
void read_combinations(I4 superelement, std::span<const CombinedCase> COMBINED, std::span<const I4> NODES) {
  detail::CaseBatch& b = detail::search_state().case_values.combined;
  const std::size_t width = NODES.size();
  b.start(superelement, NODES);
  b.values.assign(COMBINED.size() * width, detail::NodeValues{});
  QuietReads quiet;
  // The basic cases that the combinations name, each once (ascending), and each one's form (-1 not yet read; -2 it
  // cannot be read, or GRESCB does not combine it), read the first time a combination names it.
  std::vector<I4> cases;
  for (const CombinedCase& g : COMBINED)
    for (std::size_t k = 0; k + 2 < g.comb.size(); k += 3) {
      I4 ib = 0;
      if (iftoolkit::round_word(g.comb[k], ib)) cases.push_back(ib);
    }
  std::ranges::sort(cases);
  cases.erase(std::unique(cases.begin(), cases.end()), cases.end());
  std::vector<I4> forms(cases.size(), -1);
  std::vector<CombinationTerms> terms(COMBINED.size());
  for (std::size_t g = 0; g < COMBINED.size(); ++g) {
    const CombinedCase& c = COMBINED[g];
    CombinationTerms& t = terms[g];
    b.rows.push_back({c.ires, c.icplx, c.comb});
    t.usable = width > 0 && c.comb.size() >= 3 && (c.icplx == 0 || c.icplx == 1);
    for (std::size_t k = 0; t.usable && k + 2 < c.comb.size(); k += 3) {
      I4 ib = 0;
      if (!(t.usable = iftoolkit::round_word(c.comb[k], ib))) break;
      const std::size_t u = static_cast<std::size_t>(std::ranges::lower_bound(cases, ib) - cases.begin());
      if (forms[u] == -1) {
        I4 q = -1;
        const I4 s = iftoolkit::basic_case_form(ib, q);
        quiet.after_read();
        forms[u] = s != 0 || q < 0 ? -2 : q;
      }
      if (!(t.usable = forms[u] >= 0)) break;
      t.terms.push_back({u, iftoolkit::case_term(forms[u], c.comb[k + 1], c.comb[k + 2])});
    }
  }
  // The cases of the combinations read ahead, a row each in a block's records.
  constexpr std::size_t kNone = SIZE_MAX;
  std::vector<std::size_t> row_of(cases.size(), kNone);
  for (const CombinationTerms& t : terms)
    for (const auto& [u, term] : t.terms)
      if (t.usable) row_of[u] = 0;
  std::vector<I4> read, read_form;
  for (std::size_t u = 0; u < cases.size(); ++u)
    if (row_of[u] != kNone) row_of[u] = read.size(), read.push_back(cases[u]), read_form.push_back(forms[u]);
  for (CombinationTerms& t : terms)
    for (auto& [u, term] : t.terms) u = row_of[u];
  if (!read.empty()) {
    const std::size_t planes = std::ranges::count(read_form, 1) > 0 ? 12 : 6;
    const std::size_t most = detail::search_state().read_ahead.held;
    const std::size_t block = std::min(width, std::max<std::size_t>(1, most / (read.size() * held_pair_bytes(planes))));
    HeldRecords held;
    std::vector<TileRecords> tile;
    std::vector<ifrecords::I8> places(block);
    Description description;
    I4 ndofg = 0;
    const iftoolkit::ReferenceLayout& layout = displacement_references();
    for (std::size_t c0 = 0; c0 < width; c0 += block) {
      const std::size_t n = std::min(block, width - c0);
      const std::span<const I4> nodes = NODES.subspan(c0, n);
      held.hold(read.size(), n, planes);
      // The reads of the block, a row per basic case; a case whose places cannot be read leaves its combinations.
      BatchOrder order;
      order.reads.reserve(read.size() * n);
      for (std::size_t r = 0; r < read.size(); ++r) {
        I4 s = 0;
        ifrecords::row_places("RVNODDIS", read[r], nodes, std::span(places).first(n), s);
        quiet.after_read();
        if (s != 0) {
          for (CombinationTerms& t : terms)
            if (std::ranges::any_of(t.terms, [&](const auto& term) { return term.first == r; })) t.usable = false;
          continue;
        }
        for (std::size_t k = 0; k < n; ++k)
          order.reads.push_back({places[k] > 0 ? places[k] : kNoPlace, static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(k)});
      }
      order.rows = order.reads.size() / n;
      order.width = n;
      order_by_place(order);
      order.each([&](const BatchRead& r) {
        const I4 node = nodes[r.column], ib = read[r.row], form = read_form[r.row];
        std::array<float, kBasicWords> words{};
        I4 nw = 0;
        I4 s = read_at(r, node, ib, words, nw);
        quiet.after_read();
        if (s == 0) s = iftoolkit::check_record_references(layout, words, nw, std::array<I4, 2>{ib, node});
        const I4 ncomp = iftoolkit::basic_components(nw, form);
        if (s != 0 || nw < 5 || ncomp > 6) return;  // the head's -1: not a record the sums take
        HeldRecords::Head& h = held.head(r.row, r.column);
        h.ncomp = ncomp;
        iftoolkit::record_word_int(words, 4, h.w4);
        iftoolkit::record_word_int(words, 5, h.w5);
        h.word4 = words[3], h.word5 = words[4];
        for (std::size_t i = 0; i < static_cast<std::size_t>(ncomp * (form + 1)); ++i)
          held.tile_words(r.row, r.column / kTile, i)[r.column % kTile] = words[5 + i];
      });
      const std::size_t tiles = (n + kTile - 1) / kTile;
      tile.resize(read.size() * tiles);
      for (std::size_t r = 0; r < read.size(); ++r)
        for (std::size_t t = 0; t < tiles; ++t) tile[r * tiles + t] = tile_records(held, r, t * kTile, std::min(kTile, n - t * kTile));
      sum_block(COMBINED, terms, NODES, c0, held, tile, read_form, b.values, description, ndofg, quiet);
    }
  }
  // A combination with a node left is read node by node where it comes; one that cannot be read ahead keeps nothing.
  for (std::size_t g = 0; g < COMBINED.size(); ++g) {
    const std::span<detail::NodeValues> row = std::span(b.values).subspan(g * width, width);
    if (!terms[g].usable) std::ranges::fill(row, detail::NodeValues{});
    b.rows[g].failed = std::ranges::any_of(row, [](const detail::NodeValues& v) { return v.ndofg == 0; });
  }
}

}  // namespace

void prefetch_case(I4 superelement, I4 IRES, std::span<const float> COMB, I4 NCOMB, I4 ICPLX, std::span<const I4> NODES,
                   std::span<const BasicCase> NEXT, const NextCombination& NEXT_COMBINED) {
  start_case(superelement, IRES, COMB, NCOMB);
  // A read here that fails says what it says, but leaves the data handling system's error flag as it was found:
  // the node's read where it is needed fails again and names its record, and no other read or write fails for it.
  const KeptErrorFlag kept;
  detail::CaseValues& cache = detail::search_state().case_values;
  if (NCOMB >= 1) {
    const std::span<const float> comb(cache.combination);
    cache.row = cache.combined.row_of(superelement, IRES, ICPLX, comb);
    if (cache.row < 0) {
      // This combination and those that follow it, as many as the batch holds the values of (a row each) and as
      // name few enough basic cases that a block of the least nodes holds their records.
      std::vector<CombinedCase> group{{IRES, ICPLX, {comb.begin(), comb.end()}}};
      std::unordered_set<std::uint32_t> cases;  // the words naming them
      std::size_t words = 0;
      const std::size_t width = NODES.size();
      const detail::ReadAheadBytes& most = detail::search_state().read_ahead;
      for (CombinedCase next; NEXT_COMBINED && (group.size() + 1) * width * sizeof(detail::NodeValues) <= most.combined &&
                              NEXT_COMBINED(group.size() - 1, next);) {
        if (group.size() == 1)
          for (std::size_t k = 0; k < comb.size(); k += 3) cases.insert(std::bit_cast<std::uint32_t>(comb[k]));
        for (std::size_t k = 0; k < next.comb.size(); k += 3) cases.insert(std::bit_cast<std::uint32_t>(next.comb[k]));
        words += next.comb.size();
        if (cases.size() * std::min(width, kLeastBlock) * held_pair_bytes(12) > most.held || words * sizeof(float) > most.combined)
          break;
        group.push_back(std::move(next));
      }
      read_combinations(superelement, group, NODES);
      cache.row = cache.combined.row_of(superelement, IRES, ICPLX, comb);
    }
    // What the read ahead left is read node by node, in the file's order of the first basic case, up to the first
    // read that fails: what that read says is said here.
    if (cache.row < 0 || cache.combined.rows[static_cast<std::size_t>(cache.row)].failed)
      read_in_order(IRES, COMB, NCOMB, ICPLX, in_file_order(static_cast<I4>(COMB[0]), NODES));
    return;
  }
  cache.row = cache.ahead.row_of(superelement, IRES, ICPLX);
  if (cache.row < 0) {
    std::vector<BasicCase> cases{{IRES, ICPLX}};
    cases.insert(cases.end(), NEXT.begin(), NEXT.end());
    if (!read_batch(superelement, cases, NODES)) return read_in_order(IRES, COMB, NCOMB, ICPLX, NODES);
    cache.row = 0;
  }
  const detail::CaseBatch::Row& r = cache.ahead.rows[static_cast<std::size_t>(cache.row)];
  if (!r.failed) return;
  // The failing read once more, now that its case has come: what it says goes into the listing here.
  Description description;
  I4 ndofg = 0;
  detail::NodeValues values;
  std::string_view callee;
  AxesFault axes;
  read_values(r.failed_node, IRES, {}, 0, ICPLX, false, description, ndofg, values, callee, axes);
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
  // The cases read ahead stay for their turn.
  detail::CaseBatch ahead = std::move(cache.ahead), combined = std::move(cache.combined);
  cache = detail::CaseValues{};
  cache.ahead = std::move(ahead);
  cache.combined = std::move(combined);
  cache.superelement = superelement;
  cache.ires = ires;
  cache.combination.assign(comb.begin(), comb.end());
}

void KDCDIS(I4 NN, std::span<const I4> NODES, std::span<const float> WS, std::span<const float> WM, I4 IMA, I4 IRES,
            std::span<const float> COMB, I4 NCOMB, I4 ICPLX, I4 NDOF, I4 NDIM, std::span<float> VALUES, I4& NDOFG,
            I4& IERR) {
  const float eps = iftoolkit::RMACON(4);
  setup::StepFrame step("KDCDIS", "displacement calculation");
  detail::CaseValues& cache = detail::search_state().case_values;
  start_case(cache.superelement, IRES, COMB, NCOMB);
  const std::size_t parts = ICPLX == 1 ? 2 : 1;
  std::fill_n(VALUES.begin(), std::min<std::size_t>(VALUES.size(), std::min<std::size_t>(6 * parts, std::size_t(std::max(NDIM, 0)))), 0.0f);
  // The value array holds NDOF real parts, then NDOF imaginary parts: NDOF was checked at loading.
  const I4 ndof = std::clamp<I4>(NDOF, 0, 6);
  step.run([&] {
    Description description;
    NDOFG = 0;
    detail::NodeValues read;
    for (I4 l = 0; l < NN && l < static_cast<I4>(NODES.size()); ++l) {
      const auto li = static_cast<std::size_t>(l);
      if (IMA == 1 && std::fabs(WS[li]) <= eps) continue;
      const I4 node = NODES[li];
      const detail::NodeValues* hit = cache.find(node);
      if (hit == nullptr) {
        detail::NodeValues& values = read;
        values = detail::NodeValues{};
        I4 ndofg = NDOFG;
        AxesFault axes;
        const I4 s = read_values(node, IRES, COMB, NCOMB, ICPLX, true, description, ndofg, values, step.callee, axes);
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
          return;
        }
        if (s == kNoNodeAxes) {
          // Values in the node's own axes (RVNODDIS word 5 = 1) without the records that give those axes.
          detail::say_lines({std::string("ERROR: RVNODDIS in the node's own axes (word 5 = 1), but no ") + axes.record +
                                 (axes.record == std::string_view("BNDOF") ? " of the node" : " of its BNDOF"),
                             "Node: $$$$$$, Result Case No.: $$$$$$, " + std::string(axes.record) + ": $$$$$$",
                             kSuperelementLine},
                            {node, IRES, axes.reference, ti[0], ti[1], cache.superelement}, 2);
          step.status = axes.status;
          return;
        }
        if (s == kUnusableDescription) return stop_on_description(description.fault, node, IRES, step);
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
          return;
        }
        if (s != 0) {
          // The reader's own lines (GRESCB's for a combination) said what; these say which node and case.
          detail::say_lines({"ERROR: Nodal displacements could not be read", "Node: $$$$$$", "Result Case No.: $$$$$$",
                             "Comb. from No. of Basic Resultcases: $$$$$$", kSuperelementLine},
                            {node, IRES, std::max<I4>(NCOMB, 0), ti[0], ti[1], cache.superelement}, 2);
          step.status = s;
          return;
        }
        cache.nodes.insert(node, values);
        hit = &read;
      }
      const detail::NodeValues& values = *hit;
      NDOFG = values.ndofg;
      const I4 nend = std::min(NDOFG, ndof);
      auto re = [&](I4 k) { return values.U[parts * static_cast<std::size_t>(k - 1)]; };
      auto im = [&](I4 k) { return values.U[parts * static_cast<std::size_t>(k - 1) + 1]; };
      if (IMA == 3 || IMA == 6) {
        // Each weight block has IMA x IMA entries: components beyond IMA have no weights. Each value
        // takes its terms in the order of k.
        const std::size_t block = static_cast<std::size_t>(IMA * IMA) * li;
        const I4 kn = std::min(NDOFG, IMA), jn = std::min(nend, IMA);
        for (I4 k = 1; k <= kn; ++k) {
          const float* w = WM.data() + block + static_cast<std::size_t>((k - 1) * IMA);
          const float r = re(k);
          float* v = VALUES.data();
          for (I4 j = 0; j < jn; ++j) v[j] += w[j] * r;
          if (parts == 2) {
            const float i = im(k);
            float* vi = v + ndof;
            for (I4 j = 0; j < jn; ++j) vi[j] += w[j] * i;
          }
        }
      } else {
        for (I4 j = 1; j <= nend; ++j) {
          VALUES[static_cast<std::size_t>(j - 1)] += WS[li] * re(j);
          if (parts == 2) VALUES[static_cast<std::size_t>(ndof + j - 1)] += WS[li] * im(j);
        }
      }
    }
  }, IERR);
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
  const float eps = iftoolkit::RMACON(4);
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
    auto turn = [&](const std::array<float, 16>& M, std::size_t at) {
      if (at + 3 > VALUES.size()) return;
      const std::array<float, 4> v{VALUES[at], VALUES[at + 1], VALUES[at + 2], 0.0f};
      std::array<float, 4> out{};
      iftoolkit::MTXMUL(M, v, out, 4, 4, 1);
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

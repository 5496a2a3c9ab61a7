// setup/global_model.cpp: the global model's results file opened and its first-level superelements
// described (KDCSET): the SUP table with missing indices numbered (KDCSUP), the superelement scope of the
// input file (KDSCOP), the placements of the superelements in scope checked against their HSUPTRAN records,
// and the printed table of the superelements in scope (KDLST).
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "ds/ds.hpp"
#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/hierarchy.hpp"
#include "iftoolkit/matrix.hpp"
#include "iftoolkit/record_words.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"
#include "runenv/files.hpp"
#include "runenv/message.hpp"
#include "runenv/text.hpp"
#include "setup/run_parameters.hpp"
#include "setup/status_report.hpp"
#include "setup/steps.hpp"

namespace setup {

using I4 = std::int32_t;
using ifrecords::select_result_set;

I4 count_of(std::string_view group) {
  I4 n = 0, nref = 0, s = 0;
  std::array<I4, 3> ranges{};
  ifrecords::GNRC73(group, n, ranges, nref, s);
  return s == 0 ? n : 0;
}

namespace {

struct SupFields {
  I4 table = 0, idx = 0, hie = 0, tag = 0, text = 0;
  I4 look_up(bool with_text) {
    I4 s = 0, kind = 0;
    ds::DEGID("SUP.IDX", table, idx, kind, s);
    if (s == 0) ds::DEGID("SUP.HIE", table, hie, kind, s);
    if (s == 0) ds::DEGID("SUP.TAG", table, tag, kind, s);
    if (s == 0 && with_text) ds::DEGID("SUP.TEXT", table, text, kind, s);
    return s;
  }
  std::array<I4, 2> type_index(I4 rec) const {
    std::array<I4, 2> v{};
    I4 n = 2;
    ds::DSXIA1(ds::JGET, table, rec, idx, v, 2, n);
    return v;
  }
  void set_type_index(I4 rec, std::array<I4, 2> v) const {
    I4 n = 2;
    ds::DSXIA1(ds::JPUT, table, rec, idx, v, 2, n);
  }
  I4 by_reference(I4 ref) const {
    I4 pos = 0, rec = -1;
    ds::DSKIV1(table, hie, ref, pos, rec);
    return rec;
  }
};

GlobalModel global;

using M4 = std::array<double, 16>;  // a 4 x 4 matrix by columns
using V4 = std::array<double, 4>;

const M4& identity() {
  static const M4 one{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  return one;
}
M4 product(const M4& A, const M4& B) {
  M4 P{};
  for (std::size_t j = 0; j < 4; ++j)
    for (std::size_t k = 0; k < 4; ++k)
      for (std::size_t i = 0; i < 4; ++i) P[4 * j + i] += A[4 * k + i] * B[4 * j + k];
  return P;
}
V4 times(const M4& A, const V4& v) {
  V4 w{};
  for (std::size_t k = 0; k < 4; ++k)
    for (std::size_t i = 0; i < 4; ++i) w[i] += A[4 * k + i] * v[k];
  return w;
}
/// X := A^-1 by Gauss-Jordan elimination with row pivoting; false when A is singular or a word is no number.
bool inverse(const M4& A, M4& X) {
  M4 a = A;
  X = identity();
  for (std::size_t c = 0; c < 4; ++c) {
    std::size_t p = c;
    for (std::size_t r = c + 1; r < 4; ++r)
      if (std::fabs(a[4 * c + r]) > std::fabs(a[4 * c + p])) p = r;
    const double pivot = a[4 * c + p];
    if (!(std::fabs(pivot) > 0) || !std::isfinite(pivot)) return false;
    for (std::size_t j = 0; j < 4; ++j) {
      std::swap(a[4 * j + c], a[4 * j + p]);
      std::swap(X[4 * j + c], X[4 * j + p]);
    }
    for (std::size_t j = 0; j < 4; ++j) {
      a[4 * j + c] /= pivot;
      X[4 * j + c] /= pivot;
    }
    for (std::size_t r = 0; r < 4; ++r) {
      if (r == c) continue;
      const double f = a[4 * c + r];
      for (std::size_t j = 0; j < 4; ++j) {
        a[4 * j + r] -= f * a[4 * j + c];
        X[4 * j + r] -= f * X[4 * j + c];
      }
    }
  }
  return std::all_of(X.begin(), X.end(), [](double v) { return std::isfinite(v); });
}

/// The scope's warning box for a pair that names no superelement of the global model.
void pair_not_found(const char* verb, I4 type, I4 index) {
  const std::vector<std::string> labels{"Type no. of Global Super-element......:", "Index no. of Global Super-element.....:"};
  const std::vector<I4> values{type, index};
  KDERRI(" ", "KDSCOP", "The specified super-elem. Type and Index of global model to",
         std::string("be ") + verb + ", was not found in result file of Global Model.", labels, values, 2, 1);
}

/// The scope's warning box for a pair that names a superelement an earlier pair named: it is passed over.
void pair_named_again(const char* verb, I4 type, I4 index) {
  const std::vector<std::string> labels{"Type no. of Global Super-element......:", "Index no. of Global Super-element.....:"};
  const std::vector<I4> values{type, index};
  KDERRI(" ", "KDSCOP", "The specified super-elem. Type and Index of global model to",
         std::string("be ") + verb + ", is named in KDSSCOPE before: passed over.", labels, values, 2, 1);
}

/// The box of the nodes of the selected result set in its own axes into LO, HI (LO above HI without nodes;
/// a coordinate that is no number is passed over); the status of a read that failed, else 0.
I4 node_box(std::array<double, 3>& lo, std::array<double, 3>& hi) {
  lo.fill(std::numeric_limits<double>::infinity());
  hi.fill(-std::numeric_limits<double>::infinity());
  I4 s = 0;
  ifrecords::SFIR73("GCOORD", 0, s);
  if (s == ifrecords::kNoTable || s == ifrecords::kEndOfGroup) return 0;
  if (s != 0) return s;
  std::array<float, 10000>& b = kdrbuf();
  for (;;) {
    I4 nwr = 0, maxw = 10000;
    ifrecords::GREC73(std::string_view("GCOORD"), nwr, b, maxw, s);
    if (s >= ifrecords::kEndOfFile && s <= ifrecords::kEndOfGroup) return 0;
    if (s != 0 || (s = words_held(nwr, 5)) != 0) return s;
    for (std::size_t k = 0; k < 3; ++k)
      if (std::isfinite(b[k + 2])) {
        lo[k] = std::min(lo[k], static_cast<double>(b[k + 2]));
        hi[k] = std::max(hi[k], static_cast<double>(b[k + 2]));
      }
  }
}

const std::string kTypeLabel = "Type no. of Global Super-element......:", kIndexLabel = "Index no. of Global Super-element.....:",
                  kReferenceLabel = "File ref. of Global Super-element.....:";

/// A value line of a box: LABEL and V in the integer field of KDERRI, or in 1PE16.8 as the files hold it.
std::string value_line(const std::string& label, I4 v) { return label + platform::edit::fmt_i(v, 8); }
std::string value_line(const std::string& label, double v) { return label + platform::edit::fmt_e(v, 16, 8, 1); }

/// The lines of a box that name superelement REF of the global model: its type, its index (from SUP where
/// the set-up numbered it), its file reference; the first result set is selected and its HIERARCH record
/// left in KDHBUF.
std::vector<std::string> superelement_lines(I4 ref) {
  select_result_set(0);
  I4 type = 0, index = 0, parent = 0;
  superelement_type_index(ref, kdhbuf(), type, index, parent);
  SupFields f;
  if (f.look_up(false) == 0)
    if (const I4 rec = f.by_reference(ref); rec != -1) index = f.type_index(rec)[1];
  return {value_line(kTypeLabel, type), value_line(kIndexLabel, index), value_line(kReferenceLabel, ref)};
}

/// A label of a box's value line: TEXT filled with dots to the 39 columns of the other labels.
std::string label(const std::string& text) {
  return text + std::string(text.size() < 38 ? 38 - text.size() : 0, '.') + ":";
}

/// The lines of the placement box that name placement record NAME of reference REF, words 3 to 18 in M, when
/// its matrix has no inverse: the record, then its first word that is no number, else its first word of the
/// last row (6, 10, 14, 18) that differs from a placement's (0, 0, 0, 1), the one a word lost or shifted
/// breaks, else that its turn has no inverse. Empty when the matrix has an inverse.
std::vector<std::string> without_inverse(const std::string& name, I4 ref, std::span<const float> M) {
  M4 m{}, unused{};
  std::copy_n(M.begin(), 16, m.begin());
  if (inverse(m, unused)) return {};
  std::vector<std::string> lines{value_line(label(name + " without an inverse, reference"), ref)};
  for (std::size_t k = 0; k < 16; ++k)
    if (!std::isfinite(m[k])) {
      lines.push_back(value_line(label("Its word " + std::to_string(k + 3) + ", no number"), m[k]));
      return lines;
    }
  for (std::size_t j = 0; j < 4; ++j)
    if (m[4 * j + 3] != (j == 3 ? 1.0 : 0.0)) {
      lines.push_back(value_line(label("Its word " + std::to_string(4 * j + 6) + ", " + (j == 3 ? "1" : "0") +
                                       " in every placement"),
                                 m[4 * j + 3]));
      return lines;
    }
  lines.push_back("Its words 3 to 14 (its turn) have no inverse");
  return lines;
}

/// The node box LO, HI of a flat superelement (a plate in its own x-y plane) made as deep as it is wide in
/// each direction thinner than TOL: its nodes alone cannot tell two placements that differ in how they turn
/// that direction (a mirror about the plate's plane), and such placements still turn its displacements and
/// rotations and the points through its thickness apart. A box without nodes, or flat in all three, stays.
void widen_flat_directions(std::array<double, 3>& lo, std::array<double, 3>& hi, float tol) {
  double widest = 0;
  for (std::size_t k = 0; k < 3; ++k) widest = std::max(widest, hi[k] - lo[k]);
  if (!(widest > tol)) return;
  for (std::size_t k = 0; k < 3; ++k)
    if (hi[k] - lo[k] < tol) {
      const double middle = 0.5 * (lo[k] + hi[k]);
      lo[k] = middle - 0.5 * widest;
      hi[k] = middle + 0.5 * widest;
    }
}

/// A superelement of the access list below the top whose own HSUPTRAN record is on the file must lie where
/// its RSUPTRAN record (the identity without one) places it, since the searches take RSUPTRAN alone: the
/// HSUPTRAN records of it and of the superelements between it and the top give its placement too. The two
/// agree when they put the box of its nodes no farther apart than half the coordinate tolerance, or than the
/// rounding of their words to single precision can (placement_gap). STEP: 0, or -1 after the box naming the
/// first superelement placed otherwise with the word that differs most and the distance, or the failing
/// call's status (after a box when its chain of HSUPTRAN records cannot be followed to the top).
void check_placements(StepFrame& step, I4 n, std::span<const I4> list) {
  std::array<float, 10000>& b = kdrbuf();
  const float tol = kdparm().COORD_TOL;
  for (I4 i = 0; i < n && step.status == 0; ++i) {
    const I4 ref = list[static_cast<std::size_t>(i)];
    if (ref == 1) continue;  // the top: no parent to be placed in
    step.call("CSEL73");
    if ((step.status = select_result_set(0)) != 0) return;
    step.call("GRES73");
    const I4 own = placed_by_hsuptran(ref, b, [&] { return global_superelement_line(ref); });
    if (own == 0) continue;  // placed by RSUPTRAN alone
    if (own < 0) {
      step.status = own;
      return;
    }
    // VIFTRN's walk up to the top, each matrix kept with its reference: their product is taken in double
    // precision.
    std::vector<std::array<float, 16>> chain;
    std::vector<I4> chain_refs;
    step.call("VIFTRN");
    step.status = iftoolkit::each_placement(ref, 1, [&](std::span<const float> h, I4 reference) {
      chain.emplace_back();
      std::copy_n(h.begin(), 16, chain.back().begin());
      chain_refs.push_back(reference);
    });
    if (step.status != 0) {
      error_box("VIFTRN", "KDCSET", "HSUPTRAN records of a global superelement cannot be followed",
                "to the top superelement:", superelement_lines(ref), step.status);
      return;
    }
    if (select_result_set(ref) != 0) continue;  // not retracked: none of its elements is searched
    std::array<float, 16> R{};
    iftoolkit::MTXIDN(R, 4, 4);
    step.call("GRES73");
    const I4 placed = read_placement("RSUPTRAN", 1, b, [&] { return global_superelement_line(ref); });
    if (placed < 0) {
      step.status = placed;
      return;
    }
    if (placed == 0) std::copy_n(b.begin() + 2, 16, R.begin());
    std::array<double, 3> lo{}, hi{};
    step.call("GREC73");
    if ((step.status = node_box(lo, hi)) != 0) return;
    widen_flat_directions(lo, hi, tol);
    const PlacementGap gap = placement_gap(R, chain, lo, hi);
    if (!gap.agree(tol)) {
      std::vector<std::string> lines = superelement_lines(ref);
      lines.push_back(value_line("Word of RSUPTRAN that differs most....:", gap.word));
      lines.push_back(value_line("Its value in RSUPTRAN.................:", gap.in_rsuptran));
      lines.push_back(value_line("Its value by the HSUPTRAN records.....:", gap.by_hsuptran));
      // A placement without an inverse places no node: its record and the word that breaks it, not a distance.
      std::vector<std::string> singular = without_inverse("RSUPTRAN", 1, R);
      for (std::size_t k = 0; singular.empty() && k < chain.size(); ++k)
        singular = without_inverse("HSUPTRAN", chain_refs[k], chain[k]);
      if (singular.empty()) singular.push_back(value_line("Its nodes placed apart by up to.......:", gap.distance));
      lines.insert(lines.end(), singular.begin(), singular.end());
      lines.push_back(value_line(gap.rounding > 0.5 * tol ? "Allowed: single-precision rounding....:"
                                                          : "Allowed: half of KDCOOTOL.............:",
                                 gap.allowed(tol)));
      error_box(" ", "KDCSET", "HSUPTRAN records place a global superelement otherwise",
                "than its RSUPTRAN (the top's axes when it has none):", lines, -1);
      step.call(" ");
      step.status = -1;
    }
  }
  select_result_set(0);
}

/// A superelement that is not of level 1 (one with children, the top of an assembly) may hold elements of
/// its own: the searches take the first-level superelements alone (VIFGLS "FIRST-LEVEL"), so its elements
/// are never searched. Each one that holds elements is named in a warning box with their number. The first
/// result set is selected afterwards.
void warn_of_elements_not_searched(std::span<const I4> first_level) {
  std::vector<I4> searched(first_level.begin(), first_level.end());
  std::sort(searched.begin(), searched.end());
  // Every superelement has its HIERARCH record: the list holds them all.
  std::vector<I4> all(static_cast<std::size_t>(std::max(count_of("HIERARCH"), 1)));
  I4 n = 0, s = 0;
  iftoolkit::VIFGLS(1, "ALL", static_cast<I4>(all.size()), all, n, s);
  for (I4 i = 0; i < n; ++i) {
    const I4 ref = all[static_cast<std::size_t>(i)];
    if (std::binary_search(searched.begin(), searched.end(), ref)) continue;
    if (select_result_set(ref) != 0) continue;  // not retracked: no elements on the file
    const I4 elements = count_of("GELMNT1");
    if (elements < 1) continue;
    std::vector<std::string> lines = superelement_lines(ref);
    I4 level = 0;
    if (!iftoolkit::record_word_int(kdhbuf(), 5, level)) level = 0;
    lines.push_back(value_line("Level of Global Super-element.........:", level));
    lines.push_back(value_line("No. of its elements not searched......:", elements));
    error_box(" ", "KDCSET", "Elements of a global superelement that is not of level 1",
              "(one with children) are not searched:", lines, 1);
  }
  select_result_set(0);
}

/// First-level superelements of the access list LIST whose result sets the global results file lacks (a
/// file left out of its conversion): their elements are never searched, and a coupling node in them only is
/// non-matched. One warning box names the first ten by type, index and file reference with their number;
/// the superelement table marks each with "-". The first result set is selected afterwards.
void warn_of_superelements_without_data(std::span<const I4> list) {
  constexpr std::size_t kNamed = 10;
  std::vector<std::string> lines;
  I4 without = 0;
  for (const I4 ref : list) {
    if (global_type_index(ref)[0] < 1 || select_result_set(ref) == 0) continue;  // no SUP record: ignored before
    if (++without <= static_cast<I4>(kNamed)) lines.push_back(global_superelement_line(ref));
  }
  select_result_set(0);
  if (without == 0) return;
  lines.push_back(value_line("No. of superelements without data.....:", without));
  if (without > static_cast<I4>(kNamed)) lines.push_back("The others: '-' before their route in the table below.");
  error_box(" ", "KDCSET", "Global superelements in scope have no data on the results",
            "file (not converted): their elements are not searched:", lines, 1);
}

}  // namespace

GlobalModel& global_model() { return global; }

std::array<I4, 2> global_type_index(I4 ref) {
  SupFields f;
  if (f.look_up(false) != 0) return {0, 0};
  const I4 rec = f.by_reference(ref);
  return rec == -1 ? std::array<I4, 2>{0, 0} : f.type_index(rec);
}

std::string global_superelement_line(I4 ref) {
  const std::array<I4, 2> ti = global_type_index(ref);
  namespace ed = platform::edit;
  return "Global superelement: type " + ed::fmt_i(ti[0], 6) + ", index " + ed::fmt_i(ti[1], 6) + ", file ref. " +
         ed::fmt_i(ref, 6);
}

PlacementGap placement_gap(std::span<const float> R, std::span<const std::array<float, 16>> CHAIN,
                           const std::array<double, 3>& LO, const std::array<double, 3>& HI) {
  PlacementGap gap;
  if (R.size() < 16) {  // no placement to compare: never taken for one that agrees
    gap.distance = std::numeric_limits<double>::infinity();
    return gap;
  }
  if (!(LO[0] <= HI[0] && LO[1] <= HI[1] && LO[2] <= HI[2])) return gap;  // no nodes
  M4 r{}, h = identity();
  std::copy_n(R.begin(), 16, r.begin());
  std::vector<M4> matrices;  // the chain's
  for (const std::array<float, 16>& m : CHAIN) {
    matrices.emplace_back();
    std::copy(m.begin(), m.end(), matrices.back().begin());
    h = product(h, matrices.back());
  }
  std::vector<V4> corners;
  for (int c = 0; c < 8; ++c)
    corners.push_back({(c & 1) ? HI[0] : LO[0], (c & 2) ? HI[1] : LO[1], (c & 4) ? HI[2] : LO[2], 1.0});
  M4 r_inverse{}, h_inverse{};
  const bool r_inverted = inverse(r, r_inverse), h_inverted = inverse(h, h_inverse);
  gap.distance = std::numeric_limits<double>::infinity();
  if (r_inverted && h_inverted) {
    // Rounding word (i, j) of a matrix M of the product L M T to single precision moves it by up to 2^-24
    // |M_ij|, and the place of a corner by that times the norm of column i of P^-1 L and |(T p)_j|, p the
    // corner's top-level place (first order; P the product, R or H). Such moves are independent: their
    // root-sum-square, three times, bounds what the rounding of any sound file gives.
    const std::size_t levels = matrices.size();
    std::vector<M4> lefts, suffixes(levels, identity());
    for (std::size_t l = levels; l-- > 1;) suffixes[l - 1] = product(matrices[l], suffixes[l]);
    lefts.push_back(h_inverse);
    for (std::size_t l = 1; l < levels; ++l) lefts.push_back(product(lefts.back(), matrices[l - 1]));
    const auto squares = [](const M4& left, const M4& M, const V4& p) {
      double sum = 0;
      for (std::size_t i = 0; i < 4; ++i) {
        const double along = std::hypot(left[4 * i], left[4 * i + 1], left[4 * i + 2]);
        for (std::size_t j = 0; j < 4; ++j) {
          const double move = along * M[4 * j + i] * p[j];
          sum += move * move;
        }
      }
      return sum;
    };
    double distance = 0, rounding = 0;
    for (const V4& c : corners) {
      const V4 x = times(r_inverse, c), y = times(h_inverse, c);
      distance = std::max(distance, std::hypot(x[0] - y[0], x[1] - y[1], x[2] - y[2]));
      double sum = squares(r_inverse, r, x);
      for (std::size_t l = 0; l < levels; ++l) sum += squares(lefts[l], matrices[l], times(suffixes[l], y));
      rounding = std::max(rounding, std::sqrt(sum));
    }
    if (std::isfinite(distance)) gap.distance = distance;
    gap.rounding = 3 * std::ldexp(rounding, -24);
  }
  // The word whose difference alone moves the corners most: the difference of row i, column j moves a corner
  // at top-level point x by its size times |x_j| along column i of the inverse.
  const M4& to_top = r_inverted ? r_inverse : h_inverted ? h_inverse : identity();
  V4 reach{};
  for (const V4& c : corners) {
    const V4 x = times(to_top, c);
    for (std::size_t j = 0; j < 4; ++j) reach[j] = std::max(reach[j], std::fabs(x[j]));
  }
  double most = 0;
  for (std::size_t j = 0; j < 4; ++j)
    for (std::size_t i = 0; i < 4; ++i) {
      const std::size_t k = 4 * j + i;
      if (h[k] == r[k]) continue;
      const double along = std::hypot(to_top[4 * i], to_top[4 * i + 1], to_top[4 * i + 2]);
      double moves = std::fabs(h[k] - r[k]) * along * reach[j];
      if (!(moves <= std::numeric_limits<double>::max())) moves = std::numeric_limits<double>::infinity();  // no number
      if (gap.word == 0 || moves > most) {
        most = moves;
        gap.word = static_cast<I4>(k) + 3;
        gap.in_rsuptran = r[k];
        gap.by_hsuptran = h[k];
      }
    }
  return gap;
}

I4 placed_by_hsuptran(I4 ref, std::span<float> buf, const std::function<std::string()>& who) {
  I4 nwr = 0;
  const I4 hierarchy = read_record("HIERARCH", std::array{ref}, 6, buf, nwr);
  if (hierarchy > 0) return 0;  // a file without hierarchy: one superelement
  if (hierarchy < 0) return hierarchy;
  I4 href = 0;
  if (!iftoolkit::record_word_int(buf, 6, href)) return kRecordTooShort;
  const I4 own = read_placement("HSUPTRAN", href, buf, who);
  return own > 0 ? 0 : own < 0 ? own : 1;
}

void stop_on_global_record(std::string_view routine, std::string_view record, I4 ref, I4 status) {
  runenv::MSGPUT("Record $$$$$$$$ $$$$$$$ of the global results file could not be read:");
  runenv::MSGSTR(record);
  runenv::MSGINT(ref);
  runenv::MSGPUT(global.file.empty() ? std::string("(its name is not known)") : global.file);
  std::string text(60, ' ');
  if (status <= -7300 || status >= 7300) ifrecords::EMSG73(status, text);
  runenv::MSGPUT("Status $$$$$$$ " + std::string(runenv::trimmed(text)));
  runenv::MSGINT(status);
  runenv::MSGSYS(routine);
}

void KDCSET(I4 IGLOB, const std::string& PREFIX, const std::string& NAME, const std::string& EXT, I4& IERR) {
  StepFrame step("KDCSET", "element elasticity");
  I4 n = 0;
  std::vector<I4>& list = global.superelements;
  step.run([&] {
    step.call("RSEL73");
    ifrecords::RSEL73(step.status);
    if (step.status != 0) return;
    step.call("OPEN73");
    std::string word = "READ    ";  // only read: opened read-only, so nothing is written to it
    std::string full(512, ' ');
    runenv::FILNAM(PREFIX, NAME, EXT, full);
    global.file = runenv::trimmed(full);
    ifrecords::OPEN73(IGLOB, PREFIX, NAME, EXT, word);
    if (word.substr(0, 7) != "RESULTS") {
      step.status = -1;
      return;
    }
    step.call("SRES73");
    I4 in = IGLOB, out = IGLOB;
    ifrecords::SRES73(in, "TREMAL", out, "TREMAL", 0, step.status);
    if (step.status != 0) return;
    step.call("CSEL73");
    I4 first = 0;
    ifrecords::CSEL73(first, step.status);
    if (step.status != 0) return;
    // Each HIERARCH record must fit the toolkit's buffer; the list has room for every superelement.
    if (!hierarchy_records_fit(step)) return;
    list.assign(static_cast<std::size_t>(std::max(count_of("HIERARCH"), 1)), 0);
    step.call("VIFGLS");
    iftoolkit::VIFGLS(1, "FIRST-LEVEL", static_cast<I4>(list.size()), list, n, step.status);
    if (step.status == 1) {
      // A superelement listed as a child of more than one: the walk meets more than there are.
      stop_with_error(step, {"ERROR: More first-level superelements listed than HIERARCH records",
                             "No. of HIERARCH records: $$$$$$$$"},
                      {static_cast<I4>(list.size())});
      return;
    }
    if (step.status != 0) return;
    if (n == 0 && count_of("HIERARCH") > 0) {
      // HIERARCH records whose walk from the top meets no superelement of level 1: none to search.
      stop_with_error(step, {"ERROR: No superelement of level 1 below the global model's top",
                             "HIERARCH: word 5 the level, word 9 on the children (0: left out)"},
                      {});
      return;
    }
    if (n == 0) {
      // A results file without hierarchy is one top-level superelement: its first result set.
      n = 1;
      list[0] = first;
    }
    global.ONE_GLOBAL_SUP = n == 1;
    const std::span<I4> listed(list.data(), list.size());
    step.call("KDCSUP");
    KDCSUP(n, listed.first(static_cast<std::size_t>(n)), step.status);
    if (step.status != 0) return;
    warn_of_elements_not_searched(listed.first(static_cast<std::size_t>(n)));
    step.call("KDSCOP");
    KDSCOP(n, listed, step.status);
    if (step.status != 0) return;
    list.resize(static_cast<std::size_t>(n));  // the access list
    warn_of_superelements_without_data(list);
    check_placements(step, n, list);
    if (step.status != 0) return;
    step.call("PWCELE");
    PWCELE(n, list, step.status);
    if (step.status != 0) return;
    step.call("PWCRES");
    PWCRES(n, list, 10000, kdrbuf(), step.status);
  }, IERR);
}

void KDCSUP(I4 N, std::span<const I4> KDSUPL, I4& IERR) {
  IERR = 0;
  SupFields f;
  if (f.look_up(true) != 0) {
    IERR = -2;
    return;
  }
  I4 existing = 0;
  ds::DSNREC(f.table, existing);
  if (existing > 0) return;
  runenv::MSGPUT("Reading superelement hierarchy");
  runenv::MSGUSE(0);
  select_result_set(0);
  const I4 n = std::clamp<I4>(N, 0, static_cast<I4>(KDSUPL.size()));
  for (I4 i = 0; i < n; ++i) {
    const I4 ref = KDSUPL[static_cast<std::size_t>(i)];
    I4 type = 0, index = 0, parent = 0;
    if (superelement_type_index(ref, kdhbuf(), type, index, parent) != 0) {
      IERR = -1;
      return;
    }
    if (type < 1) {
      runenv::MSGPUT("WARNING: Illegal superelement type $$$$$$, index $$ is ignored.");
      runenv::MSGINT(type);
      runenv::MSGINT(index);
      runenv::MSGUSE(1);
      continue;
    }
    std::string text;
    if (select_result_set(ref) == 0) {
      namespace ed = platform::edit;
      text = "Elements: " + ed::fmt_i(count_of("GELMNT1"), 4) + ",    Nodes: " + ed::fmt_i(count_of("GNODE"), 4);
    } else {
      select_result_set(0);
      text = "* Superelement is not retracked";
    }
    I4 rec = -1, s = 0;
    ds::DSRECN(f.table, rec, s);
    if (s != 0) {
      IERR = -2;
      return;
    }
    I4 hie = ref, tag = 0;
    ds::DSXIV1(ds::JPUT, f.table, rec, f.hie, hie);
    f.set_type_index(rec, {type, index});
    ds::DSXIV1(ds::JPUT, f.table, rec, f.tag, tag);
    I4 len = runenv::LENTRM(text);
    ds::DSXCV1(ds::JPUT, f.table, rec, f.text, text, len);
  }
  select_result_set(0);
  // Superelements without an index get 1, and the later ones of their type the following indices.
  for (I4 i = 0; i < n; ++i) {
    const I4 first = f.by_reference(KDSUPL[static_cast<std::size_t>(i)]);
    if (first == -1) continue;
    const std::array<I4, 2> ti = f.type_index(first);
    if (ti[1] != 0) continue;
    const I4 t = ti[0];
    I4 last = 1;
    f.set_type_index(first, {t, 1});
    for (I4 rec = first;;) {
      ds::DSADAD(f.table, 11, rec);
      if (rec == -1) break;
      const std::array<I4, 2> other = f.type_index(rec);
      if (other[0] == t) f.set_type_index(rec, {t, ++last});
    }
    if (last == 1) {
      runenv::MSGPUT("NOTE:  $ new superelement index   was  imposed for s.el. type: $$$$$$");
      runenv::MSGINT(1);
    } else {
      runenv::MSGPUT("NOTE: $$ new superelement indices were imposed for s.el. type: $$$$$$");
      runenv::MSGINT(last);
    }
    runenv::MSGINT(t);
    runenv::MSGUSE(1);
  }
}

void KDSCOP(I4& N, std::span<I4> KDSUPL, I4& IERR) {
  StepFrame step("KDSCOP", "super-elem. access list");
  const KDPARM& p = kdparm();
  step.run([&] {
    if (p.NSCOPE > KDPARM::kMostPairs) {
      const std::vector<std::string> labels{"No. of input pairs in DEFINE SCOPE SUP...........:",
                                            "Max. No. of input pairs in DEFINE SCOPE SUP......:"};
      const std::vector<I4> values{p.NSCOPE, KDPARM::kMostPairs};
      KDERRI(" ", "KDSCOP", "Maximum limits exceeded:", " ", labels, values, 2, -1);
      step.status = -1;
      return;
    }
    SupFields f;
    step.call("DEGID");
    if ((step.status = f.look_up(false)) != 0) return;
    const I4 n = std::clamp<I4>(N, 0, static_cast<I4>(KDSUPL.size()));
    const bool include = runenv::same_field(p.SCOPE_MODE, "INCLUDE");
    const bool exclude = runenv::same_field(p.SCOPE_MODE, "EXCLUDE");
    std::vector<I4> access;
    if (include || exclude) {
      access.assign(KDSUPL.begin(), KDSUPL.begin() + n);
      std::vector<I4> included, named;
      for (I4 i = 0; i < std::max(p.NSCOPE, 0); ++i) {
        const I4 type = p.SCOPE_SUPTYP[static_cast<std::size_t>(i)], index = p.SCOPE_SUPIDX[static_cast<std::size_t>(i)];
        const std::array<I4, 2> key{type, index};
        I4 pos = 0, rec = -1;
        ds::DSKIA1(f.table, f.idx, -2, key, 2, pos, rec);
        if (rec < 0) {
          pair_not_found(include ? "INCLUDED" : "EXCLUDED", type, index);
          continue;
        }
        I4 hie = 0;
        ds::DSXIV1(ds::JGET, f.table, rec, f.hie, hie);
        // A pair named again would put its superelement's elements into the search once more.
        if (const auto at = std::lower_bound(named.begin(), named.end(), hie); at != named.end() && *at == hie) {
          pair_named_again(include ? "INCLUDED" : "EXCLUDED", type, index);
          continue;
        } else {
          named.insert(at, hie);
        }
        for (I4& a : access)
          if (a == hie) {
            if (include) included.push_back(hie);
            else a = 0;
          }
      }
      if (include) access = included;
      else access.erase(std::remove(access.begin(), access.end(), 0), access.end());
      const std::size_t length = std::min(access.size(), KDSUPL.size());
      for (std::size_t i = 0; i < std::max(length, static_cast<std::size_t>(n)); ++i) KDSUPL[i] = i < length ? access[i] : 0;
      N = static_cast<I4>(length);
    }
    for (I4 i = 0; i < N; ++i) {
      const I4 rec = f.by_reference(KDSUPL[static_cast<std::size_t>(i)]);
      if (rec == -1) continue;  // a superelement of an illegal type stays out of the scope
      I4 one = 1;
      ds::DSXIV1(ds::JPUT, f.table, rec, f.tag, one);
    }
  }, IERR);
}

void KDLST(I4 IPRINT, I4& IERR) {
  const std::array<std::string, 4> header = iftoolkit::superelement_table_header();
  auto write = [&](const std::string& line) { platform::recio::write_line(IPRINT, line); };
  for (const std::string& h : header) write(h);
  SupFields f;
  I4 status = f.look_up(false);
  struct Listed { I4 ref, type, index; };
  std::vector<Listed> listed;
  if (status == 0) {
    for (I4 rec = -1;;) {
      ds::DSADAD(f.table, 11, rec);
      if (rec == -1) break;
      I4 tag = 0, hie = 0;
      ds::DSXIV1(ds::JGET, f.table, rec, f.tag, tag);
      if (tag != 1) continue;
      ds::DSXIV1(ds::JGET, f.table, rec, f.hie, hie);
      const std::array<I4, 2> ti = f.type_index(rec);
      listed.push_back({hie, ti[0], ti[1]});
    }
  }
  for (std::size_t j = 1; j <= listed.size(); ++j) {
    const Listed& s = listed[j - 1];
    I4 type = 0, index = 0, parent = 0;
    if (const I4 st = superelement_type_index(s.ref, kdhbuf(), type, index, parent); st != 0) {
      runenv::MSGPUT("GRES73 : IERR = $$$$$$ ");
      runenv::MSGINT(st);
      runenv::MSGUSE(0);
      stop_on_global_record("KDLST", "HIERARCH", s.ref, st);
    }
    if (index == 0) index = s.index;
    if (j % 22 == 0)
      for (const std::string& h : header) write(h);
    write(iftoolkit::superelement_row(static_cast<I4>(j), type, index, s.ref, parent, "KDLST", "CSEL73 : IERR"));
  }
  write(header[0]);
  KDSTAT(status, "DEGID", "KDLST", "printing mod. sup. table", IERR);
}

}  // namespace setup

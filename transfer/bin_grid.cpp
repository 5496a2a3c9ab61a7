// transfer/bin_grid.cpp: the bin grid over the tagged global elements. The coupling nodes' box is cut into
// 2^n sections per axis; each tagged element of a searched class is entered, in ELE order, into every bin
// its grown element box meets. The grid is kept compressed: one entry per (bin, element), sorted by bin
// with the entry order kept, so memory grows with the entries and not with 2^3n x m. Membership, order per
// bin, the largest count and the overflow decision are those of a dense grid of m cells per bin.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runenv/message.hpp"
#include "setup/status_report.hpp"
#include "setup/steps.hpp"
#include "transfer/element_data.hpp"
#include "transfer/search_state.hpp"
#include "transfer/transfer.hpp"

namespace transfer {

namespace {

struct Entry {
  std::uint64_t bin;
  I4 element, superelement;
};

using Item = detail::BinGrid::Item;

/// An entered element and the bins its grown box meets, FIRST to LAST per axis.
struct Span {
  std::array<I4, 3> first, last;
  Item item;
};

/// The most grid entries this machine's memory holds: each costs its entry and its bin's count.
std::int64_t entry_limit() {
  static const std::int64_t limit = [] {
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
    const double bytes = pages > 0 && size > 0 ? double(pages) * double(size) : 4e9;
    return static_cast<std::int64_t>(bytes / 2 / double(sizeof(Entry) + 48));
  }();
  return limit;
}

std::uint64_t bin_of(std::int64_t i, std::int64_t j, std::int64_t k, std::int64_t nb) {
  return static_cast<std::uint64_t>(((k - 1) * nb + (j - 1)) * nb + (i - 1));
}

/// F(bin) for every bin of SPAN, in the order the elements are entered.
template <class F>
void for_each_bin(const Span& span, std::int64_t nb, F&& f) {
  for (I4 k = span.first[2]; k <= span.last[2]; ++k)
    for (I4 j = span.first[1]; j <= span.last[1]; ++j)
      for (I4 i = span.first[0]; i <= span.last[0]; ++i) f(bin_of(i, j, k, nb));
}

/// The grid's items from the entered SPANS, TOTAL in all. COUNTS (one per bin, when not empty) gives each
/// bin's room and the items go straight to their places; else (bin, item) entries are merge-sorted by bin.
void order_by_bin(detail::BinGrid& grid, const std::vector<Span>& spans, const std::vector<I4>& counts,
                  std::size_t total) {
  grid.items.resize(total);
  if (!counts.empty()) {
    grid.start.assign(counts.size() + 1, 0);
    for (std::size_t b = 0; b < counts.size(); ++b) grid.start[b + 1] = grid.start[b] + static_cast<std::size_t>(counts[b]);
    std::vector<std::size_t> next(grid.start.begin(), grid.start.end() - 1);
    for (const Span& span : spans) for_each_bin(span, grid.nb, [&](std::uint64_t bin) { grid.items[next[bin]++] = span.item; });
    return;
  }
  std::vector<Entry> entries;
  entries.reserve(total);
  for (const Span& span : spans)
    for_each_bin(span, grid.nb, [&](std::uint64_t bin) { entries.push_back({bin, span.item.element, span.item.superelement}); });
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.bin < b.bin; });
  grid.bins.resize(total);
  for (std::size_t e = 0; e < total; ++e) {
    grid.items[e] = {entries[e].element, entries[e].superelement};
    grid.bins[e] = entries[e].bin;
  }
}

void overflow_message(I4 m, I4 n, float TOL, std::int64_t nb) {
  runenv::MSGPUT(" ");
  runenv::MSGUSE(0);
  const char* lines[] = {"ERROR: Number of cells in each binary subdivision in the",
                         "       Binary Search in the Global Model are to few. The ",
                         "       coordinate tolerance may also be too large.",
                         "       Increase number of cells, decrease coordinate",
                         "       tolerance or turn OFF the Binary Search. If the",
                         "       size of the Binary Search arrays becomes too large,",
                         "       decrease number of binary subdivisions. A reduction",
                         "       of one (1) will give a decrease in the size of the",
                         "       Binary Search arrays with a factor of eight (8)"};
  for (const char* l : lines) runenv::MSGPUT(l);
  runenv::MSGPUT("       Number of cells used................:    $$$$$$$$");
  runenv::MSGINT(m);
  runenv::MSGPUT("       Number of Binary Subdivisions used..:    $$$$$$$$");
  runenv::MSGINT(n);
  runenv::MSGPUT("       Coordinate matching tolerance.......: $$$$$E$$$$$");
  runenv::MSGREA(TOL);
  runenv::MSGPUT("       Size of in core Binary Search arrays: $$$$$$$$ MB");
  const double mb = double(nb) * double(nb) * double(nb) * double(m) * 8.0 / 1048576.0;
  runenv::MSGINT(static_cast<I4>(std::min(std::floor(mb), 2147483647.0)));
  runenv::MSGUSE(2);
  runenv::MSGPUT(" ");
  runenv::MSGUSE(0);
}

}  // namespace

const BinCell& bin_cell() { return detail::search_state().cell; }

I4 halving_search(double C, std::span<const double> S, I4 N) {
  if (N < 1 || S.empty()) return 1;
  std::int64_t k = std::int64_t{1} << (N - 1), section = 1;
  for (I4 step = 1; step <= N; ++step) {
    const std::int64_t size = step < N ? std::int64_t{1} << (N - 1 - step) : 0;
    const std::int64_t at = std::clamp<std::int64_t>(k, 1, static_cast<std::int64_t>(S.size()));
    // Below the boundary: section k, step down; else section k + 1, step up (no branch on the data).
    const std::int64_t below = S[static_cast<std::size_t>(at - 1)] > C ? 1 : 0;
    section = k + 1 - below;
    k += size - 2 * size * below;
  }
  return static_cast<I4>(section);
}

void KDINI_BINSRCH(const Settings& S, I4& IERR) {
  const float TOL = S.TOL;
  const I4 n = S.NBIN_SUBDIV, m = S.MAX_BIN_CELLS;
  detail::BinGrid& grid = detail::search_state().grid;
  setup::StepFrame step("KDINI_BINSRCH", "Initiating Binary Search");
  I4 largest = 0;
  bool walked = false;
  // Entries per bin: an array where the grid has few bins (then each element goes straight to its places
  // in the ordered grid), else a hash of the bins met. The walk keeps each element's bin ranges.
  const bool dense = n >= 1 && n <= detail::BinGrid::kDenseSubdivisions;
  const std::int64_t bins = dense ? std::int64_t{1} << (3 * n) : 0;
  std::vector<I4> dense_counts;
  std::unordered_map<std::uint64_t, I4> counts;
  std::vector<Span> spans;
  std::int64_t entered = 0;
  auto run = [&]() {
    // The input reader stores the parameters as read: the grid needs at least one subdivision, no
    // negative cell count, and bin numbers that fit 64 bits.
    if (n < 1 || n > 20 || m < 0) {
      const std::vector<std::string> labels{"Number of Binary subdivisions (1 to 20):", "Max number of cells (0 or more):"};
      const std::vector<I4> values{n, m};
      setup::KDERRI(" ", "KDINI_BINSRCH", "Binary Search parameters of the input file KELDAR.INP", "are out of range.",
                    labels, values, 2, -1);
      step.status = -1;
      return;
    }
    grid = detail::BinGrid{};
    grid.n = n;
    grid.nb = std::int64_t{1} << n;
    const std::array<double, 6>& box = kdbbox();
    for (int a = 0; a < 3; ++a) {
      std::vector<double>& s = grid.sections[static_cast<std::size_t>(a)];
      s.assign(static_cast<std::size_t>(grid.nb - 1), 0.0);
      const float w = float((box[static_cast<std::size_t>(a)] - box[static_cast<std::size_t>(a + 3)]) / double(grid.nb));
      for (std::size_t i = 0; i < s.size(); ++i) s[i] = (i == 0 ? box[static_cast<std::size_t>(a + 3)] : s[i - 1]) + double(w);
    }
    if (dense) dense_counts.assign(static_cast<std::size_t>(bins), 0);
    detail::Placement place;
    detail::AreaMemo memo;
    I4 cursor = -1;
    detail::ElementData D;  // one element at a time, cleared after each
    for (;;) {
      step.call("GNXELX");
      setup::GNXELX(cursor, 1, D.IHREF, D.IELX, D.IEL, step.status);
      if (cursor == -1 || step.status != 0) {
        walked = true;
        return;
      }
      static constexpr std::string_view kNotFound[] = {"ERROR: Could not find element definition",
                                                       "  Global Superelement ref: $$$$$$, Ext.Element: $$$$$$",
                                                       "  Internal Element no.: $$$$$$"};
      const detail::PrepareTexts texts{"KDINI_BINSRCH", kNotFound, true, "RWENOD", false};
      detail::Searched searched;
      if ((step.status = detail::prepare_element(S, D.IHREF, D.IELX, D.IEL, texts, place, memo, step.callee, D, searched)) != 0)
        return;
      // The element's box, widened by half the thickness or radius and grown by a twentieth and the tolerance.
      float box_lo[3], box_hi[3], lo[3], hi[3];
      detail::element_box(D, searched, 0.5f, box_lo, box_hi);
      detail::grow_box(box_lo, box_hi, 0.05f, TOL, lo, hi);
      std::array<I4, 3> first{}, last{};
      for (int c = 0; c < 3; ++c) {
        first[static_cast<std::size_t>(c)] = halving_search(lo[c], grid.sections[static_cast<std::size_t>(c)], n);
        last[static_cast<std::size_t>(c)] = halving_search(hi[c], grid.sections[static_cast<std::size_t>(c)], n);
      }
      // An element over more bins than memory holds fails as the grid's allocation would (and does not
      // spin through them first).
      std::int64_t spanned = 1;
      for (int c = 0; c < 3; ++c) spanned *= std::max<std::int64_t>(0, std::int64_t{last[static_cast<std::size_t>(c)]} - first[static_cast<std::size_t>(c)] + 1);
      if (spanned > entry_limit() - entered) throw std::bad_alloc();
      if (spanned > 0) {
        const Span span{first, last, {D.IEL, D.IHREF}};
        bool over = false;
        for_each_bin(span, grid.nb, [&](std::uint64_t bin) {
          if (over) return;
          const I4 c = dense ? ++dense_counts[bin] : ++counts[bin];
          if (c > m) {
            over = true;
            return;
          }
          ++entered;
          largest = std::max(largest, c);
        });
        if (over) {
          overflow_message(m, n, TOL, grid.nb);
          step.status = -1;
          return;
        }
        spans.push_back(span);
      }
      detail::clear_prepared(D, searched);
    }
  };
  try {
    run();
    if (walked && step.status == 0) order_by_bin(grid, spans, dense_counts, static_cast<std::size_t>(entered));
  } catch (const std::bad_alloc&) {
    I4 s = 1;
    const I4 cells = m < std::numeric_limits<I4>::max() ? m + 1 : m;  // the largest count stays as it is
    setup::KDALI4("KDINI_BINSRCH", "IELM_BOX", static_cast<I4>(grid.nb), static_cast<I4>(grid.nb), static_cast<I4>(grid.nb),
                  cells, s);
    step.status = s;
  }
  grid.built = step.status == 0;
  if (walked) {
    runenv::MSGPUT(" ");
    runenv::MSGUSE(0);
    runenv::MSGPUT("Max number of cells used to store global element");
    runenv::MSGPUT("numbers in a binary subdivision:........... $$$$$$");
    runenv::MSGINT(largest);
    runenv::MSGUSE(0);
    runenv::MSGPUT(" ");
    runenv::MSGUSE(0);
  }
  step.report(IERR);
}

void KDFBOX_BINSRCH(std::span<const float> P) {
  const detail::BinGrid& grid = detail::search_state().grid;
  BinCell& cell = detail::search_state().cell;
  cell.IELM_CELL.assign(1, 0);
  cell.IHIER_CELL.assign(1, 0);
  if (!grid.built || P.size() < 3) return;
  I4 s[3];
  for (int c = 0; c < 3; ++c) s[c] = halving_search(P[static_cast<std::size_t>(c)], grid.sections[static_cast<std::size_t>(c)], grid.n);
  const std::uint64_t bin = bin_of(s[0], s[1], s[2], grid.nb);
  std::size_t from = 0, to = 0;
  if (!grid.start.empty()) {
    from = grid.start[bin], to = grid.start[bin + 1];
  } else {
    const auto range = std::equal_range(grid.bins.begin(), grid.bins.end(), bin);
    from = static_cast<std::size_t>(range.first - grid.bins.begin()), to = static_cast<std::size_t>(range.second - grid.bins.begin());
  }
  for (std::size_t e = from; e < to; ++e) {
    cell.IELM_CELL.push_back(grid.items[e].element);
    cell.IHIER_CELL.push_back(grid.items[e].superelement);
  }
  cell.IELM_CELL[0] = static_cast<I4>(cell.IELM_CELL.size() - 1);
}

}  // namespace transfer

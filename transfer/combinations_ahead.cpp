// transfer/combinations_ahead.cpp: combinations read ahead together: each basic case that any of them names read
// once for them all, a block of nodes at a time in the file's order, and each node's record formed as GRESCB forms
// it, 16 nodes at a time.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/lookups.hpp"
#include "iftoolkit/record_words.hpp"
#include "setup/steps.hpp"
#include "transfer/displacements.hpp"
#include "transfer/read_ahead.hpp"
#include "transfer/search_state.hpp"

namespace transfer::detail {

namespace {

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

void read_combinations_ahead(I4 superelement, I4 IRES, std::span<const float> comb, I4 ICPLX, std::span<const I4> NODES,
                             const NextCombination& NEXT_COMBINED) {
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
}

}  // namespace transfer::detail

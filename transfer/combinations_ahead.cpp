// transfer/combinations_ahead.cpp: combinations read ahead together: each basic case that any of them names read
// once for them all, a block of nodes at a time in the file's order, and each node's record formed as GRESCB forms
// it, 16 nodes at a time.
#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>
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
  /// Makes room for ROWS_ rows of WIDTH_ records of PLANES_ component words, the columns of the last tile past WIDTH_
  /// 0 (the sums add whole tiles).
  void hold(std::size_t rows_, std::size_t width_, std::size_t planes_) {
    rows = rows_, width = width_, planes = planes_;
    heads.assign(rows * width, Head{});
    const std::size_t tiles = (width + kTile - 1) / kTile, used = width - (tiles - 1) * kTile;
    words.resize(tiles * rows * planes * kTile);
    if (used < kTile)
      for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t i = 0; i < planes; ++i) std::fill_n(tile_words(r, tiles - 1, i) + used, kTile - used, 0.0f);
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
/// The fewest nodes a block holds the records of, where the basic cases of combinations taken together are many: a
/// block of fewer nodes would read the file in pieces smaller than its buffers.
constexpr std::size_t kLeastBlock = 64;

/// A basic case's term in a combination read ahead: its row in a block's records and how GRESCB takes it.
struct Term {
  std::uint32_t row;
  iftoolkit::CaseTerm term;
};

/// A combination read ahead: its basic cases' terms, in its own order.
struct CombinationTerms {
  /// A term of a real combination of real cases where a tile's sums stream it: its row and F C, what a real component
  /// x gives (F C x).
  struct Real {
    std::uint32_t row;
    float fc;
  };
  std::vector<Term> terms;
  std::vector<Real> real_terms;  // the terms again, where the combination and every basic case it names are real
  bool usable = true;  // every basic case is one GRESCB combines, and its records' places could be read
};

/// A row's records for a tile of nodes when they are alike (as most are): their components (-1 they are not alike,
/// or one is not a record the sums take), their words 4 rounded, and whether word 5 is 1 in all.
struct TileRecords {
  I4 ncomp = -1, w4 = 0;
  bool own = false;
  /// Whether records of these heads are summed alike: the same components, word 4 and axes (GRESCB's check).
  bool alike(const TileRecords& o) const { return ncomp == o.ncomp && w4 == o.w4 && own == o.own; }
  /// The heads of records A and B both (ncomp -1 where they are not alike).
  TileRecords with(const TileRecords& o) const { return alike(o) ? *this : TileRecords{}; }
};

/// A held record's head as TileRecords.
TileRecords head_of(const HeldRecords::Head& h) { return {h.ncomp, h.w4, h.w5 == 1}; }

/// TileRecords of row R's records in columns C0 to C0 + N - 1.
TileRecords tile_records(const HeldRecords& held, std::size_t r, std::size_t c0, std::size_t n) {
  TileRecords t = head_of(held.head(r, c0));
  for (std::size_t c = c0 + 1; c < c0 + n && t.ncomp >= 0; ++c) t = t.with(head_of(held.head(r, c)));
  return t;
}

/// The bytes a block of B nodes holds of the records of CASES basic cases of PLANES component words (6, or 12 where a
/// case is complex): each record's head and its words, tile by tile of kTile nodes (the last tile's padding with
/// them), the reads of its records and their copy while they are put in the file's order, each row's TileRecords of
/// every tile and of them all, and the places of a row's records.
constexpr std::size_t block_bytes(std::size_t cases, std::size_t B, std::size_t planes) {
  const std::size_t tiles = (B + kTile - 1) / kTile;
  return cases * (B * (sizeof(HeldRecords::Head) + 2 * sizeof(BatchRead)) +
                  tiles * (kTile * planes * sizeof(float) + sizeof(TileRecords)) + sizeof(TileRecords)) +
         B * sizeof(ifrecords::I8);
}

/// The most nodes a block holds the records of CASES basic cases of PLANES component words in BYTES (block_bytes), at
/// most WIDTH: whole tiles where one fits, else as many nodes of one tile as fit; at least one node.
std::size_t block_nodes(std::size_t cases, std::size_t width, std::size_t planes, std::size_t bytes) {
  const std::size_t tiles = bytes / std::max<std::size_t>(block_bytes(cases, kTile, planes), 1);
  if (tiles > 0) return std::min(width, tiles * kTile);
  std::size_t n = std::min(width, kTile - 1);
  while (n > 1 && block_bytes(cases, n, planes) > bytes) --n;
  return std::max<std::size_t>(n, 1);
}

/// The bytes a group of combinations holds for WIDTH nodes beside its basic cases' records: per combination its values
/// at every node (the larger where ANY_COMPLEX: a combination is complex), its row of the batch (twice, the list of rows
/// growing), its terms' list and the TileRecords its terms share; per term its three words (kept once, in its row), its
/// Term and, where real, its Real; per basic case named its number (twice while they are merged), its form, its row
/// and, where read, its number and form again.
constexpr std::size_t group_bytes(std::size_t combinations, std::size_t width, bool any_complex, std::size_t terms,
                                  std::size_t cases) {
  return combinations * (width * CaseBatch::value_bytes(any_complex) + 2 * sizeof(CaseBatch::Row) +
                         sizeof(CombinationTerms) + sizeof(TileRecords)) +
         terms * (3 * sizeof(float) + sizeof(Term) + sizeof(CombinationTerms::Real)) +
         cases * (5 * sizeof(I4) + sizeof(std::uint32_t));
}

/// The sums ACC of a tile's lanes (word W of lane L in ACC[W][L]) of NC real components, with the real terms
/// TERMS[FROM, TO) added, their records' words at WORDS + the row's STRIDE (a tile's words of a record together):
/// each word of each lane takes the terms in order, F C x each, as add_components adds one. Built also for
/// processors with 8-lane and 16-lane vectors (chosen when the program starts; a tile's word is one 16-lane vector):
/// a product and a sum per lane as before, never fused, so every processor forms the same sums.
template <std::size_t NC>
[[gnu::target_clones("avx512f", "avx2", "default")]] void add_real_terms(std::span<const CombinationTerms::Real> TERMS,
                                                              std::size_t from, std::size_t to, const float* words,
                                                              std::size_t stride,
                                                              std::array<std::array<float, kTile>, kBasicWords - 5>& acc) {
  std::array<std::array<float, kTile>, NC> a;
  for (std::size_t w = 0; w < NC; ++w) a[w] = acc[w];
  for (std::size_t j = from; j < to; ++j) {
    const float fc = TERMS[j].fc;
    const float* x = words + TERMS[j].row * stride;
    for (std::size_t w = 0; w < NC; ++w)
      for (std::size_t l = 0; l < kTile; ++l) a[w][l] = a[w][l] + fc * x[w * kTile + l];
  }
  for (std::size_t w = 0; w < NC; ++w) acc[w] = a[w];
}

/// Adds the terms [FROM, TO) of combination TERMS, of complex flag ICPLX, to the sums ACC of tile T's lanes (word W of
/// lane L in ACC[W][L]), each term's records for the tile alike, of NCOMP components, as add_components adds one
/// term's: a real combination of real cases with every word of every lane at once.
void add_terms(const CombinationTerms& TERMS, std::size_t from, std::size_t to, std::size_t t, std::size_t ncomp, I4 icplx,
               const HeldRecords& HELD, std::array<std::array<float, kTile>, kBasicWords - 5>& acc, std::size_t lanes) {
  const std::span<const Term> terms = TERMS.terms;
  if (TERMS.real_terms.empty()) {
    for (; from < to; ++from)
      iftoolkit::add_components(static_cast<I4>(ncomp), static_cast<I4>(ncomp), HELD.tile_words(terms[from].row, t, 0), kTile,
                                terms[from].term, icplx, acc[0].data(), kTile, lanes);
    return;
  }
  const std::span<const CombinationTerms::Real> real = TERMS.real_terms;
  const float* words = HELD.tile_words(0, t, 0);
  const std::size_t stride = HELD.planes * kTile;
  switch (ncomp) {  // at most 6: a record of more is not held
    case 0: break;
    case 1: add_real_terms<1>(real, from, to, words, stride, acc); break;
    case 2: add_real_terms<2>(real, from, to, words, stride, acc); break;
    case 3: add_real_terms<3>(real, from, to, words, stride, acc); break;
    case 4: add_real_terms<4>(real, from, to, words, stride, acc); break;
    case 5: add_real_terms<5>(real, from, to, words, stride, acc); break;
    default: add_real_terms<6>(real, from, to, words, stride, acc); break;
  }
}

/// The sums of the combinations in ROWS (those of TERMS usable) for the NODES of a block (HELD.width columns from
/// column C0 of the batch), from the records HELD of the block (TILES the TileRecords of every row, tile after tile;
/// EVERY_TILE each row's where they are the same in every tile, else ncomp -1; FORMS each row's form), formed as GRESCB
/// forms each node's record: the cases in the combination's order. Each combination's values kept in its row of the
/// batch's part VALUES; a node whose records GRESCB would not combine is left out.
void sum_block(std::span<const CaseBatch::Row> ROWS, std::span<const CombinationTerms> TERMS, std::span<const I4> NODES,
               std::size_t c0, const HeldRecords& HELD, std::span<const TileRecords> TILES,
               std::span<const TileRecords> EVERY_TILE, std::span<const I4> FORMS, CaseBatch::Part& VALUES,
               Description& description, I4& ndofg, const KeptErrorFlag& quiet) {
  std::array<iftoolkit::CombinationSums, kTile> sums;
  std::array<std::array<float, kBasicWords>, kTile> formed{};
  std::array<std::array<float, kTile>, kBasicWords - 5> acc{};
  std::array<char, kTile> left;
  std::string_view callee;
  const std::size_t width = HELD.width, tiles = (width + kTile - 1) / kTile;
  // Per combination, the TileRecords that all its terms' records have in every tile, if they have the same (ncomp -1
  // else): its sums then take every term after the first at once wherever the first leaves them alike.
  std::vector<TileRecords> same(ROWS.size());
  for (std::size_t g = 0; g < ROWS.size(); ++g) {
    const std::span<const Term> terms = TERMS[g].terms;
    if (!TERMS[g].usable || terms.empty()) continue;
    TileRecords& u = same[g];
    u = EVERY_TILE[terms[0].row];
    for (std::size_t k = 1; k < terms.size() && u.ncomp >= 0; ++k) u = u.with(EVERY_TILE[terms[k].row]);
  }
  for (std::size_t t = 0; t < tiles; ++t) {
    const std::size_t t0 = t * kTile, n = std::min(kTile, width - t0);
    for (std::size_t g = 0; g < ROWS.size(); ++g) {
      if (!TERMS[g].usable) continue;
      const I4 icplx = ROWS[g].icplx;
      const std::span<const Term> terms = TERMS[g].terms;
      sums.fill({});
      left.fill(0);
      // Every node of the tile still summed, with the same head and N components, all of them set: the cases whose
      // records for the tile are alike and fit add their components alone, word by word across the tile (ACC holds
      // the components' words then, word W of node C in ACC[W][C]).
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
      for (std::size_t k = 0; k < terms.size();) {
        if (alike) {
          // The terms from K on whose records for the tile are alike the sums' head: all of them where every term's
          // records are the head's in every tile.
          const TileRecords& u = same[g];
          const bool all = u.ncomp >= 0 && u.alike(head);
          std::size_t end = all ? terms.size() : k;
          for (; end < terms.size(); ++end) {
            const TileRecords& these = TILES[t * HELD.rows + terms[end].row];
            if (!these.alike(head)) break;
          }
          if (end > k) {
            add_terms(TERMS[g], k, end, t, static_cast<std::size_t>(head.ncomp), icplx, HELD, acc, n);
            for (std::size_t c = 0; c < n; ++c) sums[c].cases += static_cast<I4>(end - k);
            k = end;
            continue;
          }
          to_acc(false);
        }
        const Term& x = terms[k++];
        for (std::size_t c = 0; c < n; ++c) {
          if (left[c]) continue;
          const HeldRecords::Head& h = HELD.head(x.row, t0 + c);
          left[c] = h.ncomp < 0 || iftoolkit::add_basic_record(sums[c], h.ncomp, h.w4, h.w5,
                                                               HELD.from4(x.row, t0 + c, FORMS[x.row]).data(), x.term, icplx,
                                                               formed[c], 10000) != 0;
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
      const I4 ires = ROWS[g].ires, ncomb = static_cast<I4>(ROWS[g].comb.size() / 3);
      for (std::size_t c = 0; c < n; ++c) {
        if (left[c]) continue;
        const I4 nw = iftoolkit::combined_length(sums[c], icplx, formed[c]);
        std::copy_n(formed[c].begin(), nw, setup::kdrbuf().begin());
        NodeValues values;
        AxesFault axes;
        const std::size_t column = c0 + t0 + c;
        const I4 s = take_record(0, nw, NODES[column], ires, ncomb, icplx, false, description, ndofg, values, callee, axes);
        quiet.after_read();
        if (s == 0) VALUES.put(g, column, values);
      }
    }
  }
}

/// Forms the records of the nodes of PART (ascending, its superelement's result set selected) of the combinations in
/// the rows of the batch B (GROUP bytes, group_bytes) as GRESCB forms each: every basic case that one of them names
/// (CASES, ascending) read once for all of them, for a block of nodes at a time (as many as BLOCK bytes hold the
/// records of, block_bytes), the records of the block in the order the file holds them, and each node's sums taking
/// the cases in its combination's order. A node of a combination is left to be read where it is needed (GRESCB) when any of its
/// records cannot be read, holds more than six components or less than its head, or is not what GRESCB combines, or
/// when its values are in its own system; every node of it when one of its basic cases cannot be (its row then marked
/// failed, as a row that lacks a node). Nothing is said and nothing kept of a failure: all reads are quiet.
void read_combinations(const CaseBatch& b, CaseBatch::Part& PART, std::span<const I4> CASES, std::size_t BLOCK,
                       std::size_t GROUP) {
  const std::span<const I4> NODES = PART.nodes;
  const std::size_t width = NODES.size();
  QuietReads quiet;
  // Each basic case's form (-1 not yet read; -2 it cannot be read, or GRESCB does not combine it), read the first time
  // a combination names it.
  std::vector<I4> forms(CASES.size(), -1);
  std::vector<CombinationTerms> terms(b.rows.size());
  for (std::size_t g = 0; g < b.rows.size(); ++g) {
    const CaseBatch::Row& c = b.rows[g];
    CombinationTerms& t = terms[g];
    t.usable = width > 0 && c.comb.size() >= 3 && (c.icplx == 0 || c.icplx == 1);
    if (t.usable) t.terms.reserve(c.comb.size() / 3);
    for (std::size_t k = 0; t.usable && k + 2 < c.comb.size(); k += 3) {
      I4 ib = 0;
      if (!(t.usable = iftoolkit::round_word(c.comb[k], ib))) break;
      const auto u = static_cast<std::uint32_t>(std::ranges::lower_bound(CASES, ib) - CASES.begin());
      if (forms[u] == -1) {
        I4 q = -1;
        const I4 s = iftoolkit::basic_case_form(ib, q);
        quiet.after_read();
        forms[u] = s != 0 || q < 0 ? -2 : q;
      }
      if (!(t.usable = forms[u] >= 0)) break;
      t.terms.push_back({u, iftoolkit::case_term(forms[u], c.comb[k + 1], c.comb[k + 2])});
    }
    if (!t.usable) t.terms = {};
  }
  // The cases of the combinations read ahead, a row each in a block's records.
  constexpr std::uint32_t kNone = UINT32_MAX;
  std::vector<std::uint32_t> row_of(CASES.size(), kNone);
  for (const CombinationTerms& t : terms)
    for (const Term& x : t.terms) row_of[x.row] = 0;
  std::vector<I4> read, read_form;
  for (std::size_t u = 0; u < CASES.size(); ++u)
    if (row_of[u] != kNone)
      row_of[u] = static_cast<std::uint32_t>(read.size()), read.push_back(CASES[u]), read_form.push_back(forms[u]);
  for (CombinationTerms& t : terms)
    for (Term& x : t.terms) x.row = row_of[x.row];
  // A real combination of real cases: its terms again as a tile's sums stream them.
  for (std::size_t g = 0; g < b.rows.size(); ++g) {
    CombinationTerms& t = terms[g];
    if (b.rows[g].icplx != 0 || std::ranges::any_of(t.terms, [](const Term& x) { return x.term.Q != 0; })) continue;
    t.real_terms.reserve(t.terms.size());
    for (const Term& x : t.terms) t.real_terms.push_back({x.row, x.term.F * x.term.C});
  }
  if (!read.empty()) {
    const std::size_t planes = std::ranges::count(read_form, 1) > 0 ? 12 : 6;
    const std::size_t block = block_nodes(read.size(), width, planes, BLOCK);
    SearchCounts& counts = search_state().counts;
    ++counts.combination_groups;
    counts.combination_blocks += (width + block - 1) / block;
    counts.largest_pass = std::max<std::uint64_t>(counts.largest_pass, GROUP + block_bytes(read.size(), block, planes));
    HeldRecords held;
    std::vector<TileRecords> tile, every_tile;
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
            if (std::ranges::any_of(t.terms, [&](const Term& x) { return x.row == r; })) t.usable = false;
          continue;
        }
        for (std::size_t k = 0; k < n; ++k)
          order.reads.push_back({places[k] > 0 ? places[k] : kNoPlace, static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(k)});
      }
      order.rows = order.reads.size() / n;
      order.width = n;
      order_by_place(order);
      ifrecords::RecordsAt reader("RVNODDIS");
      order.each([&](const BatchRead& r) {
        const I4 node = nodes[r.column], ib = read[r.row], form = read_form[r.row];
        std::array<float, kBasicWords> words{};
        I4 nw = 0;
        I4 s = read_at(reader, r, node, ib, words, nw);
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
      every_tile.resize(read.size());
      for (std::size_t r = 0; r < read.size(); ++r) {
        TileRecords& every = every_tile[r];
        for (std::size_t t = 0; t < tiles; ++t) {
          const TileRecords& these = tile[t * read.size() + r] = tile_records(held, r, t * kTile, std::min(kTile, n - t * kTile));
          if (t == 0) every = these;
          else every = every.with(these);
        }
      }
      sum_block(b.rows, terms, NODES, c0, held, tile, every_tile, read_form, PART, description, ndofg, quiet);
    }
  }
  // A combination with a node left is read node by node where it comes; one that cannot be read ahead keeps nothing.
  PART.held = b.rows.size();
  for (std::size_t g = 0; g < b.rows.size(); ++g) {
    bool failed = false;
    for (std::size_t c = 0; c < width; ++c) {
      if (!terms[g].usable) PART.drop(g, c);
      failed = failed || !PART.has(g, c);
    }
    if (failed) PART.fail(g, 0);
  }
}

/// The basic cases that combination words COMB name (whole numbers rounded; the words of others are no case) merged
/// into CASES (ascending, each once) as INTO.
void merge_cases(std::span<const I4> CASES, std::span<const float> COMB, std::vector<I4>& into) {
  std::vector<I4> named;
  named.reserve(COMB.size() / 3);
  for (std::size_t k = 0; k + 2 < COMB.size(); k += 3)
    if (I4 ib = 0; iftoolkit::round_word(COMB[k], ib)) named.push_back(ib);
  std::ranges::sort(named);
  into.clear();
  into.reserve(CASES.size() + named.size());
  std::ranges::set_union(CASES, named, std::back_inserter(into));
  into.erase(std::unique(into.begin(), into.end()), into.end());
}

}  // namespace

void read_combinations_ahead(std::span<const GlobalNodes> PARTS, const SelectSet& SELECT, I4 IRES,
                             std::span<const float> COMB, I4 ICPLX, const NextCombination& NEXT_COMBINED) {
  CaseBatch& b = search_state().case_values.combined;
  const ReadAheadBytes& most = search_state().read_ahead;
  std::size_t width = 0, widest = 0;
  for (const GlobalNodes& g : PARTS) width += g.nodes.size(), widest = std::max(widest, g.nodes.size());
  const std::size_t least = std::min(widest, kLeastBlock);
  b.start(PARTS);
  // This combination and those that follow it, a row each, as long as the group's values at the nodes of every part
  // leave the pass's block at least MOST.block bytes and what a block of the least nodes takes of their basic cases'
  // records (complex, their forms not yet known). A combination weighed that does not fit is dropped (it is read when
  // it comes): beyond the pass only its words and cases are held while it is weighed.
  b.rows.push_back({IRES, ICPLX, {COMB.begin(), COMB.end()}});
  std::vector<I4> cases, merged;
  merge_cases({}, COMB, cases);
  std::size_t terms = COMB.size() / 3;
  bool any_complex = ICPLX == 1;
  const auto pass = [&](std::size_t combinations, bool complex, std::size_t terms_, std::size_t cases_) {
    return group_bytes(combinations, width, complex, terms_, cases_) + std::max(most.block, block_bytes(cases_, least, 12));
  };
  for (CombinedCase next; NEXT_COMBINED && NEXT_COMBINED(b.rows.size() - 1, next);) {
    merge_cases(cases, next.comb, merged);
    const bool complex = any_complex || next.icplx == 1;
    if (pass(b.rows.size() + 1, complex, terms + next.comb.size() / 3, merged.size()) > most.pass) break;
    std::swap(cases, merged);
    any_complex = complex;
    terms += next.comb.size() / 3;
    b.rows.push_back({next.ires, next.icplx, std::move(next.comb)});
  }
  merged = {};
  const std::size_t group = group_bytes(b.rows.size(), width, any_complex, terms, cases.size());
  b.hold();
  // One superelement after another, each block of its nodes read while its result set is selected.
  for (CaseBatch::Part& part : b.parts)
    if (SELECT(part.superelement)) read_combinations(b, part, cases, most.pass - std::min(most.pass, group), group);
}

}  // namespace transfer::detail

namespace transfer {

bool combination_read_ahead(I4 IRES, I4 ICPLX, std::vector<float>& COMB) {
  const detail::CaseBatch& b = detail::search_state().case_values.combined;
  const auto is = [&](std::size_t r) { return b.rows[r].ires == IRES && b.rows[r].icplx == ICPLX; };
  std::size_t r = b.next < b.rows.size() && is(b.next) ? b.next : 0;
  while (r < b.rows.size() && !is(r)) ++r;
  if (r == b.rows.size()) return false;
  COMB = b.rows[r].comb;
  return true;
}

}  // namespace transfer

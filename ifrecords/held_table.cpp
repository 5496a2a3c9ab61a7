// ifrecords/held_table.cpp: the held table (held_table.hpp): a pointer table on the file read and written
// entry by entry for the puts and PTCL73, in pieces held whole while places last, beyond them known zero in
// bits, and beyond the places zero outside two runs, with the entries written waiting in a list that is applied
// to the file in place order.
#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "dhs/dhs.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"

namespace ifrecords {

namespace detail {

HeldTable the_held_table;

namespace {

using Held = HeldTable::Held;
using Known = HeldTable::Known;
using Piece = HeldTable::Piece;
using Bits = HeldTable::Bits;
using Entry = HeldTable::Entry;
constexpr I8 kPiece = HeldTable::kPiece;
constexpr std::uint32_t kKnownPlace = HeldTable::kKnownPlace;
constexpr std::uint32_t kDead = HeldTable::kDead;

// The units of piece K that the table has: [from, to).
std::pair<I8, I8> units_of(const HeldTable& h, I8 k) {
  return {std::max(h.first, kPiece * k + 1), std::min(h.first + h.words, kPiece * (k + 1) + 1)};
}

// The table's last piece.
I8 last_piece(const HeldTable& h) { return (h.first + h.words - 2) / kPiece; }

Piece& piece_of(HeldTable& h, I8 k) { return h.pieces[static_cast<std::size_t>(k - h.base)]; }
std::uint32_t& place_of(HeldTable& h, I8 k) { return h.place[static_cast<std::size_t>(k - h.base)]; }

// The most pieces known, and entries waiting, at once: at least 1.
std::size_t most_known(const HeldTable& h) { return std::max<std::size_t>(h.known_limit, 1); }
std::size_t most_waiting(const HeldTable& h) { return std::max<std::size_t>(h.limit, 1); }

// Whether a piece last written at TOUCHED has gone cold for a tier of LIMIT places: not written while the
// table took half as many writes as the tier's places hold units. Case after case, the oldest place's piece
// has then gone cold when the places are full; node after node, each piece is written once a node.
bool gone_cold(const HeldTable& h, std::uint64_t touched, std::size_t limit) {
  return h.clock - touched > static_cast<std::uint64_t>(limit) * kPiece / 2;
}

// Whether a write of unit P lies a piece or more past the unit written last.
bool past_a_piece(const HeldTable& h, I8 P) { return h.last > 0 && P - h.last >= kPiece; }

// Unit P written: the last, and whether the puts go on in strides of a piece or more.
void wrote(HeldTable& h, I8 P) {
  h.striding = past_a_piece(h, P);
  h.last = P;
}

// Bit J of BITS.
bool bit_of(const Bits& b, I8 j) { return (b[static_cast<std::size_t>(j / 64)] >> (j % 64) & 1) != 0; }
void set_bit(Bits& b, I8 j) { b[static_cast<std::size_t>(j / 64)] |= std::uint64_t{1} << (j % 64); }

// The bits of the units W that are not 0, W's first at place SKIP of its piece, set in B.
void set_bits(Bits& b, std::span<const std::int64_t> w, std::size_t skip) {
  for (std::size_t n = 0; n < w.size(); ++n)
    b[(skip + n) / 64] |= std::uint64_t{w[n] != 0} << ((skip + n) % 64);
}

// Whether unit J of piece P, which has no place, may not be 0 (lies in its runs).
bool in_runs(const Piece& p, I8 j) {
  return (j >= p.runs[0] && j < p.runs[1]) || (j >= p.runs[2] && j < p.runs[3]);
}

// The runs of piece P made to cover the set bits of B: from the first to the last, less the longest stretch of
// clear bits between them.
void runs_of(Piece& p, const Bits& b) {
  I8 first = -1, prior = -1, gap_from = 0, gap_to = 0;
  for (std::size_t w = 0; w < b.size(); ++w)
    for (std::uint64_t x = b[w]; x != 0; x &= x - 1) {
      const I8 j = static_cast<I8>(64 * w) + std::countr_zero(x);
      if (first < 0) first = j;
      else if (j - prior - 1 > gap_to - gap_from) gap_from = prior + 1, gap_to = j;
      prior = j;
    }
  const auto u = [](I8 j) { return static_cast<std::uint16_t>(j); };
  if (first < 0) p.runs = {0, 0, 0, 0};
  else if (gap_to == gap_from) p.runs = {u(first), u(prior + 1), 0, 0};
  else p.runs = {u(first), u(gap_from), u(gap_to), u(prior + 1)};
}

// Unit J of piece P, which has no place, written: its runs made to cover it, taking in as few units more as they
// can (a run it adjoins grown, else a new run where one is free, else the run nearest grown to it).
void cover(Piece& p, I8 j) {
  if (in_runs(p, j)) return;
  std::array<std::uint16_t, 4>& r = p.runs;
  const auto empty = [&](std::size_t n) { return r[2 * n] == r[2 * n + 1]; };
  const auto growth = [&](std::size_t n) {
    return empty(n) ? 2 * kPiece : j < r[2 * n] ? r[2 * n] - j : j + 1 - r[2 * n + 1];
  };
  const std::size_t n = growth(0) <= growth(1) ? 0 : 1;
  const auto u = static_cast<std::uint16_t>(j);
  if (growth(n) > 1 && (empty(0) || empty(1))) {
    const std::size_t free = empty(0) ? 0 : 1;
    r[2 * free] = u;
    r[2 * free + 1] = static_cast<std::uint16_t>(j + 1);
    return;
  }
  r[2 * n] = std::min(r[2 * n], u);
  r[2 * n + 1] = std::max(r[2 * n + 1], static_cast<std::uint16_t>(j + 1));
  if (!empty(0) && !empty(1) && r[0] <= r[3] && r[2] <= r[1])
    r = {std::min(r[0], r[2]), std::max(r[1], r[3]), 0, 0};
}

// Piece K left without a place, its runs made from B (its units that may not be 0, or wait).
void unplace(HeldTable& h, I8 k, const Bits& b) {
  Piece& p = piece_of(h, k);
  place_of(h, k) = 0;
  runs_of(p, b);
  if (!p.summed) h.summed.push_back(static_cast<std::uint32_t>(k - h.base));
  p.summed = true;
}

// The piece of waiting entry AT (its unit first + AT).
I8 piece_of_entry(const HeldTable& h, std::uint32_t at) { return (h.first - 1 + static_cast<I8>(at)) / kPiece; }

// N units from unit FROM of the held table's file into W, or W written there (WRITE), in transfers of at most
// 1024 units on a file of 4-byte integers (the most the data handling system converts at once). False on a
// failed transfer.
bool move_units(const HeldTable& h, I8 from, std::span<std::int64_t> w, bool write) {
  const auto most = static_cast<std::size_t>(dhs::MDIP02(h.file) == 1 ? 1024 : w.size());
  for (std::size_t done = 0; done < w.size() && !dhs_failed(); done += most) {
    const std::span<std::int64_t> part = w.subspan(done, std::min(most, w.size() - done));
    I8 p = from + static_cast<I8>(done);
    if (write) dhs::MAWI02(h.file, p, static_cast<I8>(part.size()), part);
    else dhs::MARI02(h.file, p, static_cast<I8>(part.size()), part);
  }
  return !dhs_failed();
}

// Unit P of MD-file FILE read into VALUE, or VALUE written there, through the pool; false on a failed transfer.
bool unit_io(I8 file, I8 P, I8& value, bool write) {
  std::array<std::int64_t, 1> w{value};
  I8 at = P;
  if (write) dhs::MAWI02(file, at, 1, w);
  else dhs::MARI02(file, at, 1, w);
  value = w[0];
  return !dhs_failed();
}

// The changed range of held place I written to the file; false on a failed transfer (it stays changed).
bool write_back_piece(HeldTable& h, std::size_t i) {
  Held& p = h.held[i];
  if (p.lo == 0) return true;
  const std::span<std::int64_t> w = std::span<std::int64_t>(h.held_words[i]).subspan(
      static_cast<std::size_t>(p.lo - 1 - kPiece * p.k), static_cast<std::size_t>(p.hi - p.lo + 1));
  if (!move_units(h, p.lo, w, true)) return false;
  p.lo = p.hi = 0;
  return true;
}

// Every held piece's changed range written to the file, in place order; false on a failed transfer (the
// ranges not written stay changed).
bool write_back_changed(HeldTable& h) {
  std::ranges::sort(h.changed, {}, [&](std::uint32_t i) { return h.held[i].k; });
  for (std::size_t n = 0; n < h.changed.size(); ++n)
    if (!write_back_piece(h, h.changed[n])) {
      h.changed.erase(h.changed.begin(), h.changed.begin() + static_cast<std::ptrdiff_t>(n));
      return false;
    }
  h.changed.clear();
  return true;
}

// Held place I about to be changed: listed in `changed` where it is not (the list cut to the places changed
// when it has grown to twice the places held, as places written back alone stay on it).
void mark_changed(HeldTable& h, std::size_t i) {
  if (h.changed.size() >= 2 * h.held.size()) {
    std::erase_if(h.changed, [&](std::uint32_t c) { return h.held[c].lo == 0; });
    std::ranges::sort(h.changed);
    h.changed.erase(std::ranges::unique(h.changed).begin(), h.changed.end());
  }
  h.changed.push_back(static_cast<std::uint32_t>(i));
}

// The waiting entry of unit AT in piece P's chain, or null.
Entry* waiting_entry(HeldTable& h, const Piece& p, std::uint32_t at) {
  for (std::uint32_t e = p.head; e != 0; e = h.waiting[e - 1].prior)
    if (h.waiting[e - 1].at == at) return &h.waiting[e - 1];
  return nullptr;
}

// Piece P's waiting entries set in W, the units from unit FROM.
void set_entries(const HeldTable& h, const Piece& p, I8 from, std::span<std::int64_t> w) {
  for (std::uint32_t e = p.head; e != 0; e = h.waiting[e - 1].prior)
    w[static_cast<std::size_t>(h.first + h.waiting[e - 1].at - from)] = h.waiting[e - 1].value;
}

// Piece P's waiting entries dead on the list, its chain empty.
void drop_entries(HeldTable& h, Piece& p) {
  for (std::uint32_t e = p.head; e != 0;) {
    Entry& x = h.waiting[e - 1];
    e = x.prior;
    x = {kDead, 0, 0};
  }
  h.live -= p.waiting;
  p.head = p.waiting = 0;
}

// Piece K's waiting entries written to the file alone: its piece read, its entries set and written back, the
// entries dead on the list. False on a failed transfer (they stay waiting).
bool flush_piece(HeldTable& h, I8 k) {
  Piece& p = piece_of(h, k);
  if (p.waiting == 0) return true;
  const auto [from, to] = units_of(h, k);
  h.span.resize(static_cast<std::size_t>(to - from));
  const std::span<std::int64_t> w(h.span);
  // A piece that cannot be read is not written (its failure stops every transfer after it), and its entries
  // stay waiting, as where the write fails.
  if (move_units(h, from, w, false)) set_entries(h, p, from, w);
  if (dhs_failed() || !move_units(h, from, w, true)) return false;
  drop_entries(h, p);
  assert(h.consistent());
  return true;
}

// The chains and counts of the pieces made again from the list after a whole flush that failed wrote its first
// FLUSHED entries (in place order), which leave it.
void relink(HeldTable& h, std::size_t flushed) {
  for (const Entry& e : h.waiting) {
    Piece& p = piece_of(h, piece_of_entry(h, e.at));
    p.head = p.waiting = 0;
  }
  h.waiting.erase(h.waiting.begin(), h.waiting.begin() + static_cast<std::ptrdiff_t>(flushed));
  h.live = h.waiting.size();
  for (std::size_t i = 0; i < h.waiting.size(); ++i) {
    Entry& e = h.waiting[i];
    Piece& p = piece_of(h, piece_of_entry(h, e.at));
    e.prior = p.head;
    p.head = static_cast<std::uint32_t>(i + 1);
    ++p.waiting;
  }
}

// The pieces K1..K2 of a run that hold waiting entries, read into W (which starts at unit FROM) or written
// from it: one transfer for each row of such pieces. False on a failed transfer.
bool move_waiting_pieces(HeldTable& h, I8 k1, I8 k2, I8 from, std::span<std::int64_t> w, bool write) {
  const auto waits = [&](I8 k) { return piece_of(h, k).waiting > 0; };
  for (I8 k = k1; k <= k2; ++k) {
    if (!waits(k)) continue;
    I8 end = k;
    while (end < k2 && waits(end + 1)) ++end;
    const I8 a = units_of(h, k).first, b = units_of(h, end).second;
    if (!move_units(h, a, w.subspan(static_cast<std::size_t>(a - from), static_cast<std::size_t>(b - a)), write))
      return false;
    k = end;
  }
  return true;
}

// The waiting entries written to the file, in place order: grouped by runs of kRun pieces (an in-place bucket
// sort), each run's pieces that hold entries read, their entries set, and written back. Where a transfer
// fails, that run's entries and those of the runs after it stay waiting.
bool flush(HeldTable& h) {
  if (h.live < h.waiting.size()) std::erase_if(h.waiting, [](const Entry& e) { return e.at == kDead; });
  if (h.waiting.empty()) return true;
  const I8 base = h.base;
  const auto run_of = [&](std::uint32_t at) {
    return static_cast<std::size_t>((piece_of_entry(h, at) - base) / HeldTable::kRun);
  };
  const std::size_t runs = static_cast<std::size_t>((last_piece(h) - base) / HeldTable::kRun + 1);
  h.start.assign(runs + 1, 0);
  for (const Entry& e : h.waiting) ++h.start[run_of(e.at) + 1];
  for (std::size_t r = 0; r < runs; ++r) h.start[r + 1] += h.start[r];
  h.next.assign(h.start.begin(), h.start.end() - 1);
  for (std::size_t r = 0; r < runs; ++r)
    while (h.next[r] < h.start[r + 1]) {
      const std::size_t i = h.next[r], t = run_of(h.waiting[i].at);
      if (t == r) {
        ++h.next[r];
        continue;
      }
      std::swap(h.waiting[i], h.waiting[h.next[t]]);
      ++h.next[t];
    }
  h.span.resize(static_cast<std::size_t>(HeldTable::kRun * kPiece));
  for (std::size_t r = 0; r < runs; ++r) {
    if (h.start[r] == h.start[r + 1]) continue;
    const I8 k1 = base + static_cast<I8>(r) * HeldTable::kRun, k2 = std::min(last_piece(h), k1 + HeldTable::kRun - 1);
    const I8 from = units_of(h, k1).first;
    const std::span<std::int64_t> w(h.span);
    if (move_waiting_pieces(h, k1, k2, from, w, false))
      for (std::size_t i = h.start[r]; i < h.start[r + 1]; ++i)
        w[static_cast<std::size_t>(h.first + h.waiting[i].at - from)] = h.waiting[i].value;
    if (dhs_failed() || !move_waiting_pieces(h, k1, k2, from, w, true)) {
      // This run and the ones after it wait for the next flush.
      relink(h, h.start[r]);
      assert(h.consistent());
      return false;
    }
  }
  // The chains emptied: through the table's pieces where they are fewer than the entries.
  if (runs * HeldTable::kRun < h.waiting.size()) {
    for (I8 k = base; k <= last_piece(h); ++k) piece_of(h, k).head = piece_of(h, k).waiting = 0;
  } else {
    for (const Entry& e : h.waiting) {
      Piece& p = piece_of(h, piece_of_entry(h, e.at));
      p.head = p.waiting = 0;
    }
  }
  h.waiting.clear();
  h.live = 0;
  assert(h.consistent());
  return true;
}

// Piece K's waiting entries moved into its held place I's words, its changed range grown to them.
void settle(HeldTable& h, std::size_t i, I8 k) {
  Piece& p = piece_of(h, k);
  if (p.waiting == 0) return;
  Held& q = h.held[i];
  if (q.lo == 0) mark_changed(h, i);
  for (std::uint32_t e = p.head; e != 0; e = h.waiting[e - 1].prior) {
    const I8 P = h.first + h.waiting[e - 1].at;
    h.held_words[i][static_cast<std::size_t>(P - 1 - kPiece * k)] = h.waiting[e - 1].value;
    q.lo = q.lo == 0 ? P : std::min(q.lo, P);
    q.hi = std::max(q.hi, P);
  }
  drop_entries(h, p);
}

// The units of held place I that the table has, as bits of those that are not 0.
Bits bits_of_held(const HeldTable& h, std::size_t i) {
  const I8 k = h.held[i].k;
  const auto [from, to] = units_of(h, k);
  const auto skip = static_cast<std::size_t>(from - 1 - kPiece * k);
  Bits b{};
  set_bits(b, std::span<const std::int64_t>(h.held_words[i]).subspan(skip, static_cast<std::size_t>(to - from)), skip);
  return b;
}

// Piece K given held place I (from UNITS, its units as the file holds them, and its entries waiting), the place's
// former piece written back first and left with its runs; false on a failed transfer, with nothing changed.
bool hold_in(HeldTable& h, std::size_t i, I8 k, std::span<const std::int64_t> units) {
  if (!write_back_piece(h, i)) return false;
  unplace(h, h.held[i].k, bits_of_held(h, i));
  h.held[i] = {k, 0, 0, h.clock};
  std::ranges::copy(units, h.held_words[i].begin() + (units_of(h, k).first - 1 - kPiece * k));
  place_of(h, k) = static_cast<std::uint32_t>(i + 1);
  settle(h, i, k);
  return true;
}

// Piece K given known place I (a new one where I is the tier's size) from UNITS (its units as the file holds
// them; its entries stay waiting), the place's former piece left with its runs and its entries.
void know_in(HeldTable& h, std::size_t i, I8 k, std::span<const std::int64_t> units) {
  if (i == h.known.size()) h.known.emplace_back();
  else unplace(h, h.known[i].k, h.known[i].bits);
  Known& p = h.known[i];
  p = {k, h.clock, {}};
  set_bits(p.bits, units, static_cast<std::size_t>(units_of(h, k).first - 1 - kPiece * k));
  for (std::uint32_t e = piece_of(h, k).head; e != 0; e = h.waiting[e - 1].prior)
    set_bit(p.bits, h.first - 1 + h.waiting[e - 1].at - kPiece * k);
  place_of(h, k) = static_cast<std::uint32_t>(kKnownPlace + i + 1);
}

// The place piece K may take (held_table.hpp (5)): a free place or one whose piece has gone cold, of the held
// tier first, of the known tier first where the puts go on in strides of a piece or more (STRIDE). HELD tells
// the tier; none (false) where every place is in use.
bool place_for(HeldTable& h, bool stride, bool& held, std::size_t& i) {
  for (const bool tier : {!stride, stride}) {
    const std::size_t size = tier ? h.held.size() : h.known.size(), most = tier ? h.held_limit : most_known(h);
    held = tier;
    i = size;
    if (size < most) return true;
    if (size == 0) continue;
    std::size_t& hand = tier ? h.held_hand : h.known_hand;
    i = hand;
    hand = (i + 1) % size;
    if (gone_cold(h, tier ? h.held[i].touched : h.known[i].touched, most)) return true;
  }
  return false;
}

// Piece K, neither held nor known, given a place (held_table.hpp (5)) where one is free or cold: its units read
// first, then the place's piece written (STRIDE: the known tier first). False after a failed transfer, with
// nothing changed; true with no place where every one is in use.
bool take(HeldTable& h, I8 k, bool stride) {
  bool held = false;
  std::size_t i = 0;
  if (!place_for(h, stride, held, i)) return true;
  const auto [from, to] = units_of(h, k);
  if (held && i == h.held.size()) {
    // A free place: the units read straight into it.
    const std::span<std::int64_t> w = std::span<std::int64_t>(h.held_words.emplace_back())
                                          .subspan(static_cast<std::size_t>(from - 1 - kPiece * k), static_cast<std::size_t>(to - from));
    if (!move_units(h, from, w, false)) {
      h.held_words.pop_back();
      return false;
    }
    h.held.push_back({k, 0, 0, h.clock});
    place_of(h, k) = static_cast<std::uint32_t>(h.held.size());
    settle(h, i, k);
    return true;
  }
  h.taken.resize(static_cast<std::size_t>(to - from));
  if (!move_units(h, from, h.taken, false)) return false;
  if (held) return hold_in(h, i, k, h.taken);
  know_in(h, i, k, h.taken);
  return true;
}

// Piece K, which has no place and was never summarised, read and summarised: its runs cover its units that are
// not 0. False on a failed transfer, with nothing changed.
bool summarise(HeldTable& h, I8 k) {
  const auto [from, to] = units_of(h, k);
  h.taken.resize(static_cast<std::size_t>(to - from));
  if (!move_units(h, from, h.taken, false)) return false;
  Bits b{};
  set_bits(b, h.taken, static_cast<std::size_t>(from - 1 - kPiece * k));
  unplace(h, k, b);
  return true;
}

// The puts go on in a stride (a row a put node after node, a unit case after case): the entry after unit P
// is fetched ahead (inlined: a put's own cost).
[[gnu::always_inline]] inline void fetch_ahead(HeldTable& h, I8 P) {
  const I8 next = 2 * P - h.last;
  wrote(h, P);
  if (next < h.first || next >= h.first + h.words) return;
  const std::uint32_t q = place_of(h, (next - 1) / kPiece);
  const auto j = static_cast<std::size_t>((next - 1) % kPiece);
  if (q == 0) return;
  if (q < kKnownPlace) __builtin_prefetch(&h.held_words[q - 1][j]);
  else __builtin_prefetch(&h.known[q - kKnownPlace - 1].bits[j / 64]);
}

// Unit P (its place J in piece K, whose chain and runs are at PIECE) of a piece whose entries wait in the list,
// read into VALUE or VALUE written there: of KNOWN, told by its bits (BITS), or of a piece without a place, told by
// its runs. Inlined: a put's own cost.
template <bool BITS>
[[gnu::always_inline]] inline bool waiting_unit(HeldTable& h, Piece& piece, Known* known, I8 k, I8 P, I8 j, I8& value,
                                                bool write) {
  bool set = false;
  if constexpr (BITS) set = bit_of(known->bits, j);
  else set = in_runs(piece, j);
  const auto at = static_cast<std::uint32_t>(P - h.first);
  Entry* e = nullptr;
  if (set && piece.waiting > 0) {
    if (piece.waiting > HeldTable::kWalk && !flush_piece(h, k)) return false;
    e = waiting_entry(h, piece, at);
  }
  if (!write) {
    if (!set || e != nullptr) {
      value = set ? e->value : 0;
      return true;
    }
    return unit_io(h.file, P, value, false);
  }
  ++h.clock;
  if constexpr (BITS) known->touched = h.clock;
  if (e != nullptr) {
    e->value = value;
    wrote(h, P);
    return true;
  }
  if (h.waiting.size() >= most_waiting(h) && !flush(h)) return false;
  h.waiting.push_back({at, piece.head, value});
  piece.head = static_cast<std::uint32_t>(h.waiting.size());
  ++piece.waiting;
  ++h.live;
  if constexpr (BITS) set_bit(known->bits, j);
  else cover(piece, j);
  fetch_ahead(h, P);
  return true;
}

// Unit P (its place J in its piece) of held place I read into VALUE, or VALUE written there. Inlined: a put's own
// cost.
[[gnu::always_inline]] inline bool held_unit(HeldTable& h, std::size_t i, I8 P, I8 j, I8& value, bool write) {
  std::int64_t& w = h.held_words[i][static_cast<std::size_t>(j)];
  if (!write) {
    value = w;
    return true;
  }
  Held& p = h.held[i];
  p.touched = ++h.clock;
  wrote(h, P);
  if (p.lo == 0) mark_changed(h, i);
  w = value;
  p.lo = p.lo == 0 ? P : std::min(p.lo, P);
  p.hi = std::max(p.hi, P);
  return true;
}

// Unit P (its place J in piece K) of a piece without a place read into VALUE or VALUE written there: the piece
// given a place where one is free or cold, else told by its runs (read and summarised first where it never was),
// its entries waiting in the list as a known piece's. Out of held_entry's way: node after node, the pieces
// beyond the places are a sweep's, and every piece has a place at the build's limits.
[[gnu::noinline]] bool placeless_unit(HeldTable& h, I8 k, I8 P, I8 j, I8& value, bool write) {
  // A put that goes on in strides of a piece or more (node after node) waits in the list.
  if (!take(h, k, h.striding && past_a_piece(h, P))) return false;
  const std::uint32_t q = place_of(h, k);
  if (q >= kKnownPlace)
    return waiting_unit<true>(h, piece_of(h, k), &h.known[q - kKnownPlace - 1], k, P, j, value, write);
  if (q > 0) return held_unit(h, q - 1, P, j, value, write);
  if (!piece_of(h, k).summed && !summarise(h, k)) return false;
  return waiting_unit<false>(h, piece_of(h, k), nullptr, k, P, j, value, write);
}

// The table [FIRST, FIRST + WORDS) of FILE held, nothing of it held, known or waiting.
void hold(HeldTable& h, I8 file, I8 first, I8 words) {
  h.file = file;
  h.first = first;
  h.words = words;
  h.base = (first - 1) / kPiece;
  const auto reach = static_cast<std::size_t>(last_piece(h) - h.base + 1);
  if (h.place.size() < reach) h.place.resize(reach);
  if (h.pieces.size() < reach) h.pieces.resize(reach);
  // Room for every place the table can take, so that none moves.
  h.held.reserve(std::min(h.held_limit, reach));
  h.held_words.reserve(std::min(h.held_limit, reach));
  h.known.reserve(std::min(most_known(h), reach));
  h.waiting.reserve(std::min(most_waiting(h), static_cast<std::size_t>(words)));
}
}  // namespace

void HeldTable::reset() {
  for (const Held& p : held) place[static_cast<std::size_t>(p.k - base)] = 0;
  for (const Known& p : known) place[static_cast<std::size_t>(p.k - base)] = 0;
  for (const Known& p : known) pieces[static_cast<std::size_t>(p.k - base)] = {};
  for (const std::uint32_t n : summed) pieces[n] = {};
  summed = {};
  held = {};
  held_words = {};
  changed = {};
  known = {};
  waiting = {};
  start = {};
  next = {};
  span = {};
  taken = {};
  live = 0;
  clock = 0;
  held_hand = known_hand = 0;
  file = first = words = base = last = 0;
  striding = false;
}

bool HeldTable::consistent() const {
  const auto blank = [](const Piece& p) {
    return p.head == 0 && p.waiting == 0 && !p.summed && p.runs == std::array<std::uint16_t, 4>{};
  };
  if (file <= 0)
    return first == 0 && words == 0 && held.empty() && known.empty() && waiting.empty() && changed.empty() &&
           summed.empty() && live == 0 && std::ranges::all_of(place, [](std::uint32_t q) { return q == 0; }) &&
           std::ranges::all_of(pieces, blank);
  if (first < 1 || words < 1 || base != (first - 1) / kPiece || held.size() > held_limit ||
      held_words.size() != held.size() || known.size() > most_known(*this) || waiting.size() > most_waiting(*this) ||
      (!held.empty() && held_hand >= held.size()) || (!known.empty() && known_hand >= known.size()))
    return false;
  const I8 last = last_piece(*this);
  if (static_cast<I8>(place.size()) < last - base + 1 || pieces.size() < place.size()) return false;
  // (1): each place of a piece of the table, and the pieces' places theirs; beyond the table's pieces nothing.
  std::size_t placed = 0;
  for (std::size_t n = 0; n < pieces.size(); ++n) {
    const std::uint32_t q = n < place.size() ? place[n] : 0;
    const I8 k = base + static_cast<I8>(n);
    if (k > last && (q != 0 || !blank(pieces[n]))) return false;
    if (q == 0) continue;
    ++placed;
    const bool is_held = q < kKnownPlace;
    const std::size_t i = is_held ? q - 1 : q - kKnownPlace - 1;
    if (is_held ? i >= held.size() || held[i].k != k : i >= known.size() || known[i].k != k) return false;
  }
  if (placed != held.size() + known.size()) return false;
  // (2): a changed range inside the table and its piece, and listed (the list at most twice the places).
  if (changed.size() > 2 * held.size()) return false;
  std::vector<bool> listed(held.size(), false);
  for (const std::uint32_t i : changed) {
    if (i >= held.size()) return false;
    listed[i] = true;
  }
  for (std::size_t i = 0; i < held.size(); ++i) {
    const auto [from, to] = units_of(*this, held[i].k);
    if (held[i].lo != 0 && (held[i].lo < from || held[i].hi < held[i].lo || held[i].hi >= to || !listed[i]))
      return false;
  }
  // (3): no bit beyond the table's units.
  for (const Known& p : known) {
    const auto [from, to] = units_of(*this, p.k);
    for (I8 j = 0; j < kPiece; j += (p.k == base || p.k == last) ? 1 : kPiece) {
      const I8 unit = kPiece * p.k + 1 + j;
      if ((unit < from || unit >= to) && bit_of(p.bits, j)) return false;
    }
  }
  // (3): each piece summarised listed once; one without a place and never summarised has no runs and no chain,
  // a summarised one's runs lie in order among its units.
  std::vector<bool> in_list(pieces.size(), false);
  for (const std::uint32_t n : summed) {
    if (n >= pieces.size() || in_list[n] || !pieces[n].summed) return false;
    in_list[n] = true;
  }
  for (std::size_t n = 0; n < pieces.size(); ++n) {
    const Piece& p = pieces[n];
    if (p.summed != in_list[n]) return false;
    if (n < place.size() && place[n] != 0) continue;
    if (!p.summed && !blank(p)) return false;
    const auto [from, to] = units_of(*this, base + static_cast<I8>(n));
    const I8 lo = from - 1 - kPiece * (base + static_cast<I8>(n)), hi = to - 1 - kPiece * (base + static_cast<I8>(n));
    for (std::size_t r = 0; r < 4; r += 2)
      if (p.runs[r] > p.runs[r + 1] || (p.runs[r] < p.runs[r + 1] && (p.runs[r] < lo || p.runs[r + 1] > hi)))
        return false;
  }
  // (4): each live entry a unit of the table, no unit twice, in a known piece with its bit set or in a summarised
  // piece without a place within its runs; each piece's chain links its live entries alone.
  std::vector<std::uint64_t> seen(static_cast<std::size_t>(words / 64 + 1), 0);
  std::vector<std::uint32_t> count(pieces.size(), 0);
  std::size_t alive = 0;
  for (const Entry& e : waiting) {
    if (e.at == kDead) continue;
    ++alive;
    if (static_cast<I8>(e.at) >= words || (seen[e.at / 64] >> (e.at % 64) & 1) != 0) return false;
    seen[e.at / 64] |= std::uint64_t{1} << (e.at % 64);
    const I8 k = piece_of_entry(*this, e.at), j = first - 1 + static_cast<I8>(e.at) - kPiece * k;
    const Piece& p = pieces[static_cast<std::size_t>(k - base)];
    const std::uint32_t q = place[static_cast<std::size_t>(k - base)];
    if (q == 0 ? !p.summed || !in_runs(p, j) : q < kKnownPlace || !bit_of(known[q - kKnownPlace - 1].bits, j))
      return false;
    ++count[static_cast<std::size_t>(k - base)];
  }
  if (alive != live) return false;
  for (std::size_t n = 0; n < pieces.size(); ++n) {
    if (pieces[n].waiting != count[n]) return false;
    std::uint32_t links = 0;
    for (std::uint32_t e = pieces[n].head; e != 0; e = waiting[e - 1].prior, ++links)
      if (links >= count[n] || e > waiting.size() || waiting[e - 1].at == kDead ||
          piece_of_entry(*this, waiting[e - 1].at) != base + static_cast<I8>(n))
        return false;
    if (links != count[n]) return false;
  }
  return true;
}

bool HeldTable::knows_the_file() const {
  const auto read = [&](I8 k, std::vector<std::int64_t>& w) {
    const auto [from, to] = units_of(*this, k);
    w.assign(static_cast<std::size_t>(to - from), 0);
    I8 p = from;
    dhs::MARI02(file, p, to - from, w);
    return !dhs_failed();
  };
  std::vector<std::int64_t> w;
  for (std::size_t i = 0; i < held.size(); ++i) {
    if (!read(held[i].k, w)) return false;
    const I8 from = units_of(*this, held[i].k).first;
    for (std::size_t n = 0; n < w.size(); ++n) {
      const I8 unit = from + static_cast<I8>(n);
      const bool changed_here = held[i].lo != 0 && unit >= held[i].lo && unit <= held[i].hi;
      if (!changed_here && held_words[i][static_cast<std::size_t>(unit - 1 - kPiece * held[i].k)] != w[n]) return false;
    }
  }
  std::vector<std::uint32_t> units;
  for (const Entry& e : waiting)
    if (e.at != kDead) units.push_back(e.at);
  std::ranges::sort(units);
  // A unit of a known piece whose bit is 0, or of a summarised piece without a place outside its runs: 0 on the
  // file, and not waiting.
  const auto told_zero = [&](I8 k, const std::function<bool(I8)>& zero) {
    if (!read(k, w)) return false;
    const I8 from = units_of(*this, k).first;
    for (std::size_t n = 0; n < w.size(); ++n) {
      const I8 unit = from + static_cast<I8>(n);
      if (zero(unit - 1 - kPiece * k) &&
          (w[n] != 0 || std::ranges::binary_search(units, static_cast<std::uint32_t>(unit - first))))
        return false;
    }
    return true;
  };
  for (const Known& p : known)
    if (!told_zero(p.k, [&](I8 j) { return !bit_of(p.bits, j); })) return false;
  for (const std::uint32_t n : summed) {
    const Piece& p = pieces[n];
    if (place[n] == 0 && !told_zero(base + static_cast<I8>(n), [&](I8 j) { return !in_runs(p, j); })) return false;
  }
  return true;
}

I8 held_words(I8 IND) {
  const RDIR73& d = rdir73();
  // The units of the sizes asked for last, at hand: every put asks for its table's.
  static struct {
    std::array<I8, 4> asked{-1, 0, 0, 0};  // the type code and the three sizes
    I8 words = 0;
  } last;
  const std::array<I8, 4> asked{d.at(IND, NRTAB), d.at(IND, NWALL), d.at(IND, NWAL2), d.at(IND, NWAL3)};
  if (asked == last.asked) return last.words;
  const I4 nref = code_nref(asked[0]);
  const std::array<I8, 3> size{asked[1], nref >= 2 ? asked[2] : 1, nref >= 3 ? asked[3] : 1};
  const auto words = [&]() -> I8 {
    I8 product = 1;
    for (const I8 n : size) {
      if (n < 1 || n > 2147300000 / product) return 0;
      product *= n;
    }
    return table_words(nref, size[0], size[1], size[2]);
  };
  last = {asked, words()};
  return last.words;
}

bool held_entry(I8 file, I8 first, I8 words, I8 P, I8& value, bool write) {
  if (dhs_failed()) return false;
  HeldTable& h = held_table();
  if (P < first || P >= first + words) {
    // No entry of the table (a directory that says otherwise): straight through the pool.
    return release_held(file, P, 1) && unit_io(file, P, value, write);
  }
  assert(first >= 1);  // the puts and PTCL73 hold no table that does not lie on the file
  if (h.file != file || h.first != first || h.words != words) {
    if (h.file > 0 && !release_held_table(false)) return false;
    hold(h, file, first, words);
  }
  const I8 k = (P - 1) / kPiece, j = P - 1 - kPiece * k;
  const std::uint32_t q = place_of(h, k);
  if (q == 0) return placeless_unit(h, k, P, j, value, write);
  if (q >= kKnownPlace)
    return waiting_unit<true>(h, piece_of(h, k), &h.known[q - kKnownPlace - 1], k, P, j, value, write);
  return held_unit(h, q - 1, P, j, value, write);
}

bool write_back_held_table() {
  HeldTable& h = held_table();
  const bool ok = h.file <= 0 || (write_back_changed(h) && flush(h));
  assert(h.consistent());
  return ok;
}

bool release_held_table(bool forget) {
  HeldTable& h = held_table();
  const bool ok = h.file <= 0 || (write_back_changed(h) && flush(h));
  if (ok || forget) h.reset();
  assert(h.consistent());
  return ok;
}

}  // namespace detail

}  // namespace ifrecords

// ifrecords/held_table.cpp: the held table (held_table.hpp): a pointer table on the file read and written
// entry by entry for the puts and PTCL73, its entries known zero in bits and those written waiting in a list
// that is applied to the file in place order.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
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

using Piece = HeldTable::Piece;
using Bits = HeldTable::Bits;
constexpr I8 kPiece = HeldTable::kPiece;

// The units of piece K that the table has: [from, to).
std::pair<I8, I8> units_of(const HeldTable& h, I8 k) {
  return {std::max(h.first, kPiece * k + 1), std::min(h.first + h.words, kPiece * (k + 1) + 1)};
}

// The table's last piece.
I8 last_piece(const HeldTable& h) { return (h.first + h.words - 2) / kPiece; }

Piece& piece_of(HeldTable& h, I8 k) { return h.pieces[static_cast<std::size_t>(k - h.base())]; }

// The pieces that may be known at once: known_limit, from 1 to the most a piece's place can count.
std::size_t most_known(const HeldTable& h) { return std::clamp<std::size_t>(h.known_limit, 1, HeldTable::kKnown); }

// Bit J of the bits B.
bool bit_of(const Bits& b, I8 j) { return (b.w[static_cast<std::size_t>(j / 64)] >> (j % 64) & 1) != 0; }

// The piece of waiting entry U (its unit first + U).
I8 piece_of_unit(const HeldTable& h, std::uint32_t u) { return (h.first - 1 + static_cast<I8>(u)) / kPiece; }

// Piece K known from WORDS, the units [from, to) of units_of as the file holds them, when there is room.
void learn_from(HeldTable& h, I8 k, std::span<const std::int64_t> words) {
  Piece& p = piece_of(h, k);
  if (p.known > 0 || h.bits.size() >= most_known(h)) return;
  Bits& b = h.bits.emplace_back();
  b.k = k;
  const I8 from = units_of(h, k).first, skip = from - 1 - kPiece * k;
  for (std::size_t i = 0; i < words.size(); ++i)
    if (words[i] != 0) {
      const auto j = static_cast<std::size_t>(skip) + i;
      b.w[j / 64] |= std::uint64_t{1} << (j % 64);
    }
  p.known = static_cast<std::uint16_t>(h.bits.size());
}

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

// The waiting entries written to the file, in place order: grouped by runs of kRun pieces (an in-place bucket
// sort), each run's span of pieces read, its entries set, and written back; every piece of a span is known
// after it. Where a transfer fails, that run's entries and those of the runs after it stay waiting.
bool flush(HeldTable& h) {
  if (h.at.empty()) return true;
  const I8 base = h.base();
  const auto run_of = [&](std::uint32_t u) { return static_cast<std::size_t>((piece_of_unit(h, u) - base) / HeldTable::kRun); };
  static std::vector<std::size_t> start, next;  // scratch, kept for its capacity
  const std::size_t runs = static_cast<std::size_t>((last_piece(h) - base) / HeldTable::kRun + 1);
  start.assign(runs + 1, 0);
  for (const std::uint32_t u : h.at) ++start[run_of(u) + 1];
  for (std::size_t r = 0; r < runs; ++r) start[r + 1] += start[r];
  next.assign(start.begin(), start.end() - 1);
  for (std::size_t r = 0; r < runs; ++r)
    while (next[r] < start[r + 1]) {
      const std::size_t i = next[r], t = run_of(h.at[i]);
      if (t == r) {
        ++next[r];
        continue;
      }
      std::swap(h.at[i], h.at[next[t]]);
      std::swap(h.value[i], h.value[next[t]]);
      ++next[t];
    }
  static std::vector<std::int64_t> span;  // a run's units
  span.resize(static_cast<std::size_t>(HeldTable::kRun * kPiece));
  for (std::size_t r = 0; r < runs; ++r) {
    if (start[r] == start[r + 1]) continue;
    std::uint32_t lo = h.at[start[r]], hi = lo;
    for (std::size_t i = start[r]; i < start[r + 1]; ++i) lo = std::min(lo, h.at[i]), hi = std::max(hi, h.at[i]);
    const I8 k1 = piece_of_unit(h, lo), k2 = piece_of_unit(h, hi);
    const I8 from = units_of(h, k1).first, n = units_of(h, k2).second - from;
    const std::span<std::int64_t> w(span.data(), static_cast<std::size_t>(n));
    if (move_units(h, from, w, false))
      for (std::size_t i = start[r]; i < start[r + 1]; ++i) w[static_cast<std::size_t>(h.first + h.at[i] - from)] = h.value[i];
    if (dhs_failed() || !move_units(h, from, w, true)) {
      // This run and the ones after it wait for the next flush.
      const auto rest = static_cast<std::ptrdiff_t>(start[r]);
      h.at.erase(h.at.begin(), h.at.begin() + rest);
      h.value.erase(h.value.begin(), h.value.begin() + rest);
      return false;
    }
    for (I8 k = k1; k <= k2; ++k) {
      piece_of(h, k).waiting = 0;
      const auto [a, b] = units_of(h, k);
      learn_from(h, k, w.subspan(static_cast<std::size_t>(a - from), static_cast<std::size_t>(b - a)));
    }
  }
  h.at.clear();
  h.value.clear();
  assert(h.consistent());
  return true;
}

// Piece K known: read from the file, its waiting entries flushed first (which may make it known), all the
// pieces known forgotten first when as many are known as may be. False after a failed transfer.
bool learn(HeldTable& h, I8 k) {
  if (piece_of(h, k).known > 0) return true;
  if (piece_of(h, k).waiting > 0) {
    if (!flush(h)) return false;
    if (piece_of(h, k).known > 0) return true;
  }
  if (h.bits.size() >= most_known(h)) h.forget_known();
  static std::array<std::int64_t, kPiece> words;  // scratch
  const auto [from, to] = units_of(h, k);
  const std::span<std::int64_t> w(words.data(), static_cast<std::size_t>(to - from));
  if (!move_units(h, from, w, false)) return false;
  learn_from(h, k, w);
  return true;
}

// The table [FIRST, FIRST + WORDS) of FILE held, nothing of it known or waiting.
void hold(HeldTable& h, I8 file, I8 first, I8 words) {
  h.file = file;
  h.first = first;
  h.words = words;
  const auto reach = static_cast<std::size_t>(last_piece(h) - h.base() + 1);
  if (h.pieces.size() < reach) h.pieces.resize(reach);
  const auto most = static_cast<std::size_t>(std::min<I8>(words, static_cast<I8>(std::max<std::size_t>(h.limit, 1))));
  h.at.reserve(most);
  h.value.reserve(most);
}

}  // namespace

bool HeldTable::consistent() const {
  const auto nothing = [](const Piece& p) { return p.known == 0 && p.waiting == 0; };
  if (file <= 0)
    return first == 0 && words == 0 && at.empty() && value.empty() && bits.empty() && std::ranges::all_of(pieces, nothing);
  if (first < 1 || words < 1 || at.size() != value.size() || at.size() > std::max<std::size_t>(limit, 1) ||
      bits.size() > most_known(*this))
    return false;
  const I8 last = last_piece(*this) - base();
  if (static_cast<I8>(pieces.size()) < last + 1) return false;
  // (2): each waiting entry a unit of the table, no unit twice, each piece's count; (3): its bit set where its
  // piece is known.
  std::vector<std::uint64_t> seen(static_cast<std::size_t>(words / 64 + 1), 0);
  std::vector<std::size_t> waiting(pieces.size(), 0);
  for (const std::uint32_t u : at) {
    if (static_cast<I8>(u) >= words || (seen[u / 64] >> (u % 64) & 1) != 0) return false;
    seen[u / 64] |= std::uint64_t{1} << (u % 64);
    const I8 k = piece_of_unit(*this, u);
    const Piece& p = pieces[static_cast<std::size_t>(k - base())];
    ++waiting[static_cast<std::size_t>(k - base())];
    if (p.known > 0 && (p.known > bits.size() || !bit_of(bits[p.known - 1U], first - 1 + static_cast<I8>(u) - kPiece * k)))
      return false;
  }
  std::size_t known = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    if (p.waiting != waiting[i] || (static_cast<I8>(i) > last && !nothing(p))) return false;
    if (p.known == 0) continue;
    ++known;
    if (p.known > bits.size() || bits[p.known - 1U].k - base() != static_cast<I8>(i)) return false;
  }
  if (known != bits.size()) return false;
  // No bit lies beyond the table's units (in its first or last piece).
  for (const Bits& b : bits) {
    const auto [from, to] = units_of(*this, b.k);
    for (I8 j = 0; j < kPiece; j += (b.k == base() || b.k == last + base()) ? 1 : kPiece) {
      const I8 unit = kPiece * b.k + 1 + j;
      if ((unit < from || unit >= to) && bit_of(b, j)) return false;
    }
  }
  return true;
}

bool HeldTable::knows_the_file() const {
  std::vector<std::uint32_t> units(at);
  std::ranges::sort(units);
  for (const Bits& b : bits) {
    const auto [from, to] = units_of(*this, b.k);
    std::vector<std::int64_t> w(static_cast<std::size_t>(to - from));
    I8 p = from;
    dhs::MARI02(file, p, to - from, w);
    if (dhs_failed()) return false;
    for (I8 unit = from; unit < to; ++unit) {
      if (!bit_of(b, unit - 1 - kPiece * b.k) && (w[static_cast<std::size_t>(unit - from)] != 0 ||
                   std::ranges::binary_search(units, static_cast<std::uint32_t>(unit - first))))
        return false;
    }
  }
  return true;
}

I8 held_words(I8 IND) {
  const RDIR73& d = rdir73();
  const I4 nref = code_nref(d.at(IND, NRTAB));
  const std::array<I8, 3> size{d.at(IND, NWALL), nref >= 2 ? d.at(IND, NWAL2) : 1, nref >= 3 ? d.at(IND, NWAL3) : 1};
  I8 product = 1;
  for (const I8 n : size) {
    if (n < 1 || n > 2147300000 / product) return 0;
    product *= n;
  }
  return table_words(nref, size[0], size[1], size[2]);
}

bool held_entry(I8 file, I8 first, I8 words, I8 P, I8& value, bool write) {
  if (dhs_failed()) return false;
  HeldTable& h = held_table();
  if (P < first || P >= first + words) {
    // No entry of the table (a directory that says otherwise): straight through the pool.
    if (!release_held(file, P, 1)) return false;
    std::array<std::int64_t, 1> w{value};
    I8 at = P;
    if (write) dhs::MAWI02(file, at, 1, w);
    else dhs::MARI02(file, at, 1, w);
    value = w[0];
    return !dhs_failed();
  }
  assert(first >= 1);  // the puts and PTCL73 hold no table that does not lie on the file
  if (h.file != file || h.first != first || h.words != words) {
    if (h.file > 0 && !release_held_table(false)) return false;
    hold(h, file, first, words);
  }
  const I8 k = (P - 1) / kPiece;
  if (!learn(h, k)) return false;
  const I8 j = P - 1 - kPiece * k;
  const auto set = [&] { return bit_of(h.bits[piece_of(h, k).known - 1U], j); };
  assert(piece_of(h, k).known > 0 && h.bits[piece_of(h, k).known - 1U].k == k);
  if (!write) {
    if (!set()) {
      value = 0;
      return true;
    }
    if (piece_of(h, k).waiting > 0 && !flush(h)) return false;
    std::array<std::int64_t, 1> w{};
    I8 at = P;
    dhs::MARI02(file, at, 1, w);
    value = w[0];
    return !dhs_failed();
  }
  // One entry a unit waits: a unit that may wait already is flushed first.
  if ((set() && piece_of(h, k).waiting > 0) || h.at.size() >= std::max<std::size_t>(h.limit, 1))
    if (!flush(h)) return false;
  h.at.push_back(static_cast<std::uint32_t>(P - first));
  h.value.push_back(value);
  h.bits[piece_of(h, k).known - 1U].w[static_cast<std::size_t>(j / 64)] |= std::uint64_t{1} << (j % 64);
  ++piece_of(h, k).waiting;
  // The puts go on in a stride (a row a put node after node, a unit case after case): the next entry's bits
  // are fetched ahead.
  const I8 next = 2 * P - h.last;
  h.last = P;
  if (next >= first && next < first + words) {
    const Piece& q = piece_of(h, (next - 1) / kPiece);
    if (q.known > 0) __builtin_prefetch(&h.bits[q.known - 1U].w[static_cast<std::size_t>((next - 1) % kPiece / 64)]);
  }
  return true;
}

bool write_back_held_table() {
  HeldTable& h = held_table();
  const bool ok = h.file <= 0 || flush(h);
  assert(h.consistent());
  return ok;
}

bool release_held_table(bool forget) {
  HeldTable& h = held_table();
  const bool ok = h.file <= 0 || flush(h);
  if (ok || forget) h.reset();
  assert(h.consistent());
  return ok;
}

}  // namespace detail

}  // namespace ifrecords

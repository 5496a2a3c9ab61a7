// ds/keys.cpp: key indexes. The index of a key field is a dense array of record addresses in key order,
// positions 1 to NOREC, held in blocks of LBLCK entries (records of the field's key table) arranged in a
// level tree whose positions are mapped arithmetically: at a level whose subtrees hold K = LBLCK^(level-1)
// positions, position p lies in child (p - 1) / K. Entry i of a block is its word 5 + i.
// Example: LBLCK 2, five records: three levels; position 5 is root entry 2, then entry 1, then entry 1.
// Keys compare word by word as signed integers ('#': first to last, '$': last to first); equal keys keep
// the order in which they reached the key.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ds/internal.hpp"
#include "ds/key_mirror.hpp"
#include "runenv/fields.hpp"
#include "runenv/text.hpp"

namespace ds {

namespace {

// Entries per block raised to a power, in 64 bits, saturated far above any position.
std::int64_t capacity(std::int32_t lb, std::int32_t levels) {
  std::int64_t c = 1;
  for (std::int32_t i = 0; i < levels; ++i) {
    c *= lb;
    if (c > (std::int64_t{1} << 40)) return std::int64_t{1} << 40;
  }
  return c;
}

bool is_dollar(std::int32_t jksign) { return jksign == JDOLLAR; }

// The key field F's view: its key table, block length, kind, key words and where the key lies (all 0, as
// IA reads words outside the block, when its entry does not lie in the block).
struct KeyField {
  std::int32_t f, kt = 0, lb = 0, kind = 0, words = 0, offset = 0;
  explicit KeyField(std::int32_t fld) : f(fld) {
    const std::int64_t at = CT(OFFLD) + 31LL * fld - 1;  // w[k] below is IA(at + k), word k of the entry
    if (!dscomn().holds(at + fw::KDFLD) || !dscomn().holds(at + fw::LBLCK)) return;
    const std::int32_t* w = dscomn().first + (at - 1);
    kt = w[fw::IKTAB];
    lb = w[fw::LBLCK];
    kind = w[fw::KDFLD];
    words = kind == 105 || kind == 112 ? 1 : kind == 127 ? (w[fw::LSFLD] - 1) / 4 + 1 : w[fw::LAFLD];
    offset = w[fw::IOFLD];
  }
  std::int32_t& root(bool dollar) const { return RCA(kt, dollar ? aw::IATB2 : aw::IATBL); }
  std::int32_t& levels() const { return RCA(kt, aw::NLEVL); }
};

// The index held in a rope for the current directory, or null; its deferred keys not placed (defer_store).
KeyMirrors::Index* held_as_is(const KeyField& kf, bool dollar) {
  KeyMirrors& m = key_mirrors();
  return m.held.empty() ? nullptr : m.find(CT(CCDIR), kf.f, dollar);
}

void settle(KeyMirrors::Index& m);

// The index held in a rope for the current directory, or null; its deferred keys placed.
KeyMirrors::Index* held(const KeyField& kf, bool dollar) {
  KeyMirrors::Index* m = held_as_is(kf, dollar);
  if (m != nullptr && !m->pending_from.empty()) settle(*m);
  return m;
}

// The leaf block holding position p of an index: its address, its first and last positions, and the DSCOMN
// index BASE with the entry of position p at BASE + p (DSIKYP without writing a held index's leaf).
struct Leaf {
  std::int32_t first = 0, last = 0, base = 0, block = -1;
};
Leaf leaf_of(const KeyField& kf, bool dollar, std::int32_t p) {
  Leaf leaf;
  std::int32_t block = kf.root(dollar), q = p;
  for (std::int32_t level = kf.levels(); level >= 2; --level) {
    const std::int64_t K = capacity(kf.lb, level - 1);
    const std::int32_t child = static_cast<std::int32_t>((q - 1) / K);
    if (block <= 0 || child < 0 || child >= kf.lb) {
      fatal(-2, "DSIKYP", {});
      return leaf;
    }
    block = IA(locate(block) + 5 + child);
    q -= static_cast<std::int32_t>(K * child);
  }
  if (block <= 0) {
    fatal(-2, "DSIKYP", {});
    return leaf;
  }
  leaf.first = p - (q - 1);
  leaf.last = leaf.first + kf.lb - 1;
  leaf.block = block;
  leaf.base = locate(block) - leaf.first + 5;
  return leaf;
}

// The leaf a search stands on: its block and the positions it holds. A probe inside it locates that block
// alone (a block keeps its address; its place in the cache may change between probes), one outside it
// descends from the root to the leaf that holds the probe.
struct LeafCursor {
  std::int32_t block = -1, first = 0, last = -1;
};

// The entry of position p: from the rope when the index is held there (M), else from its leaf, located
// afresh through the search's cursor C.
std::int32_t entry(const KeyField& kf, bool dollar, std::int32_t p, const KeyMirrors::Index* m, LeafCursor& c) {
  if (m != nullptr) {
    if (p < 1 || p > m->entries.size()) {
      fatal(-2, "DSIKYP", {});
      return -1;
    }
    return m->entries.at(p - 1)[0];
  }
  if (c.block > 0 && p >= c.first && p <= c.last) return IA(locate(c.block) + 4 + (p - c.first + 1));
  const Leaf leaf = leaf_of(kf, dollar, p);
  c = {leaf.block, leaf.first, leaf.last};
  return IA(leaf.base + p);
}

// Writes the entry of position p into its leaf (the blocks only).
void set_entry(const KeyField& kf, bool dollar, std::int32_t p, std::int32_t value) {
  const Leaf leaf = leaf_of(kf, dollar, p);
  IA(leaf.base + p) = value;
  DSPAGE(44, leaf.block);
}

// The key words of record ADDRESS, into V (its storage reused).
void key_of(const KeyField& kf, std::int32_t address, std::vector<std::int32_t>& v) {
  const std::int32_t k = locate(address);
  v.resize(static_cast<std::size_t>(std::max(kf.words, 0)));
  for (std::int32_t i = 0; i < kf.words; ++i) v[static_cast<std::size_t>(i)] = IA(k + kf.offset + i);
}

// Copies the key words of record ADDRESS into the key part of a held element.
void copy_key(const KeyField& kf, std::int32_t address, std::span<std::int32_t> element) {
  const std::int32_t k = locate(address) + kf.offset;
  for (std::int32_t i = 0; i < kf.words; ++i) element[static_cast<std::size_t>(1 + i)] = IA(k + i);
}

// Copies the index's entries 1..NOREC from its leaves into a rope and holds it there.
KeyMirrors::Index& hold_index(const KeyField& kf, bool dollar) {
  auto held = std::make_unique<KeyMirrors::Index>();
  KeyMirrors::Index& x = *held;
  x.dir = CT(CCDIR);
  x.field = kf.f;
  x.dollar = dollar;
  x.entries = EntryRope(1 + std::max(kf.words, 0));
  std::vector<std::int32_t>& element = key_mirrors().element;
  element.resize(static_cast<std::size_t>(x.entries.width()));
  const std::int32_t norec = RCA(FLD(kf.f, fw::IDTBF), aw::NOREC);
  for (std::int32_t p = 1; p <= norec;) {
    const Leaf leaf = leaf_of(kf, dollar, p);
    if (leaf.last < p) break;  // reported
    for (; p <= std::min(leaf.last, norec); ++p) {
      element[0] = IA(leaf.base + p);
      copy_key(kf, element[0], element);
      x.entries.insert(x.entries.size(), element);
    }
  }
  key_mirrors().held.push_back(std::move(held));
  return x;
}

// Whether the held copies of the field's indexes (if any) hold N entries, as the table's record count says;
// a difference is an internal error, reported.
bool held_count_ok(const KeyField& kf, std::int32_t n, const char* routine) {
  for (bool dollar : {false, true}) {
    const KeyMirrors::Index* m = held_as_is(kf, dollar);
    if (m != nullptr && m->count() != n) {
      fatal(-2, routine, {});
      return false;
    }
  }
  return true;
}

// Takes the last element off a held index (its record leaves the index).
void drop_last(KeyMirrors::Index& m) {
  std::vector<std::int32_t>& element = key_mirrors().element;
  element.resize(static_cast<std::size_t>(m.entries.width()));
  m.entries.erase(m.entries.size() - 1, element);
  m.dirty_last = std::min(m.dirty_last, m.entries.size());
}

// Writes the leaf FIRST..LAST (entry p at BASE + p) from the rope where it may differ from it, and narrows
// the range of such leaves when the leaf lies at one of its ends.
void write_leaf(KeyMirrors::Index& m, const Leaf& leaf) {
  const std::int32_t from = std::max(leaf.first, m.dirty_first), to = std::min({leaf.last, m.dirty_last, m.entries.size()});
  if (from > to) return;
  for (std::int32_t p = from; p <= to; ++p) IA(leaf.base + p) = m.entries.at(p - 1)[0];
  DSPAGE(44, leaf.block);
  if (leaf.first <= m.dirty_first) m.dirty_first = leaf.last + 1;
  else if (leaf.last >= m.dirty_last) m.dirty_last = leaf.first - 1;
}

// A new block of the key table: all entries -1; its address.
std::int32_t new_block(const KeyField& kf, std::int32_t& ierr) {
  std::int32_t size = kf.lb + 6, k = 0, address = -1;
  DSIDAL(kf.kt, size, k, address, ierr);
  if (ierr != 0) return -1;
  DSIRCA(kf.kt, size, k, address);
  k = locate(address);
  for (std::int32_t i = 1; i <= kf.lb; ++i) IA(k + 4 + i) = -1;
  DSPAGE(44, address);
  return address;
}

void release_block(const KeyField& kf, std::int32_t address) {
  if (address <= 0) return;
  DSIRCD(kf.kt, 0, address);
  DSIDLB(locate(address), address);
}

// The key fields of table T in field order, into V (its storage reused).
void key_fields(std::int32_t t, std::int32_t nokey, std::vector<std::int32_t>& v) {
  v.clear();
  for (std::int32_t f = TAB(t, tw::IFKEY), steps = 0; f > 0 && static_cast<std::int32_t>(v.size()) < nokey &&
                                                      steps++ <= DCT(dw::MXFLD);
       f = FLD(f, fw::INFLD))
    if (key_kind(FLD(f, fw::KDFLD))) v.push_back(f);
}

bool order_ok(const KeyField& kf, bool dollar) {
  const std::int32_t s = RCA(kf.kt, aw::ISKEY);
  return dollar ? (s == 2 || s == 3) : (s == 1 || s == 3);
}

// Extends the range of positions whose leaves may differ from the rope by a move from FROM to TO, as
// DSIKYM does.
void note_move(KeyMirrors::Index& m, std::int32_t FROM, std::int32_t TO) {
  if (m.dirty_first > m.dirty_last) {
    m.dirty_first = std::min(FROM, TO);
    m.dirty_last = std::max(FROM, TO);
  } else {
    m.dirty_first = std::min({m.dirty_first, FROM, TO});
    m.dirty_last = std::max({m.dirty_last, FROM, TO});
  }
}

// The elements of the rope (in key order) whose keys are not above KEY, by a halving search.
std::int32_t not_above(const EntryRope& rope, std::span<const std::int32_t> key, std::int32_t words, bool reverse) {
  std::int32_t lo = 0, hi = rope.size();  // the first element above KEY lies in [lo, hi]
  while (lo < hi) {
    const std::int32_t mid = lo + (hi - lo) / 2;
    if (compare_key(key, rope.at(mid) + 1, words, reverse) >= 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// DSIKYX for a key stored on the record that is last in a held index ordered by '#' alone (keys arriving in
// any order, each on a new record, as a table is filled): the key is kept and placed with the others of
// its kind when the index is next used (settle), which gives the entries and the range of changed leaves
// of placing each at once. The record's page is fixed, looked up for its old key and released changed, as
// for a search; false, with nothing done, for any other store.
bool defer_store(const KeyField& kf, std::int32_t IAREC, std::int32_t NWORDS, std::span<const std::int32_t> NEWKEY,
                 std::int32_t norec) {
  if (two_order_kind(kf.kind) || !order_ok(kf, false) || kf.words < 1 || NWORDS != kf.words ||
      static_cast<std::int32_t>(NEWKEY.size()) < kf.words)
    return false;
  KeyMirrors::Index* m = held_as_is(kf, false);
  if (m == nullptr || m->entries.size() < 1 || m->count() != norec) return false;
  if (!m->pending_from.empty() && m->tail != 1) return false;
  const std::int32_t last = m->entries.size() - 1;
  if (m->entries.at(last)[0] != IAREC) return false;
  DSPAGE(41, IAREC);
  (void)locate(IAREC);  // the record's old key is read here
  std::vector<std::int32_t>& element = key_mirrors().element;
  element.resize(static_cast<std::size_t>(m->entries.width()));
  m->entries.erase(last, element);
  std::copy_n(NEWKEY.begin(), kf.words, element.begin() + 1);
  m->pending.insert(m->pending.end(), element.begin(), element.end());
  m->pending_from.push_back(norec);
  m->tail = 0;
  DSPAGE(43, IAREC);
  return true;
}

// Places the deferred keys of a held index: each record goes where its store would have moved it, and the
// range of changed leaves grows as those moves would have grown it, in the order they came.
void settle(KeyMirrors::Index& m) {
  KeyMirrors& km = key_mirrors();
  std::vector<std::int32_t>&tail = km.tail, &order = km.order, &below = km.below, &fenwick = km.fenwick,
                                  &rank_of = km.rank_of, &element = km.element;
  const std::size_t w = static_cast<std::size_t>(m.entries.width());
  const std::int32_t n = static_cast<std::int32_t>(m.pending_from.size());
  const bool reverse = m.dollar;
  // The tail goes aside; what stays is in key order.
  tail.resize(w * static_cast<std::size_t>(m.tail));
  element.resize(w);
  for (std::int32_t i = m.tail - 1; i >= 0; --i) {
    m.entries.erase(m.entries.size() - 1, element);
    std::copy(element.begin(), element.end(), tail.begin() + static_cast<std::ptrdiff_t>(w * static_cast<std::size_t>(i)));
  }
  const auto key = [&](std::int32_t i) {
    return std::span<const std::int32_t>(m.pending.data() + w * static_cast<std::size_t>(i) + 1, w - 1);
  };
  const auto words = static_cast<std::int32_t>(w) - 1;
  // The deferred keys in key order, equal keys by arrival.
  order.resize(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
    return compare_key(key(a), key(b).data(), words, reverse) < 0;
  });
  // For each, the elements of the rope not above its key: one walk along the rope when many, else a halving
  // search each.
  below.resize(static_cast<std::size_t>(n));
  const std::int32_t S = m.entries.size();
  const bool walk = static_cast<std::int64_t>(n) * 8 >= S;
  for (std::int32_t k = 0, r = 0; k < n; ++k) {
    const std::int32_t i = order[static_cast<std::size_t>(k)];
    if (walk) {
      while (r < S && compare_key(key(i), m.entries.at(r) + 1, words, reverse) >= 0) ++r;
      below[static_cast<std::size_t>(i)] = r;
    } else {
      below[static_cast<std::size_t>(i)] = not_above(m.entries, key(i), words, reverse);
    }
  }
  // The moves in arrival order: record i went from its position then to the place after the rope's keys
  // and the earlier deferred keys not above its own (a count over key order by a Fenwick tree).
  fenwick.assign(static_cast<std::size_t>(n) + 1, 0);
  rank_of.resize(static_cast<std::size_t>(n));
  for (std::int32_t k = 0; k < n; ++k) rank_of[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] = k;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t k = rank_of[static_cast<std::size_t>(i)];
    std::int32_t earlier = 0;
    for (std::int32_t j = k; j > 0; j -= j & -j) earlier += fenwick[static_cast<std::size_t>(j)];
    for (std::int32_t j = k + 1; j <= n; j += j & -j) ++fenwick[static_cast<std::size_t>(j)];
    const std::int32_t to = below[static_cast<std::size_t>(i)] + earlier + 1, from = m.pending_from[static_cast<std::size_t>(i)];
    if (to != from) note_move(m, from, to);
  }
  // The entries: merged in one pass when many, else each inserted at its place.
  const auto pending = [&](std::int32_t i) {
    return std::span<const std::int32_t>(m.pending.data() + w * static_cast<std::size_t>(i), w);
  };
  if (walk) {
    EntryRope merged(static_cast<std::int32_t>(w));
    for (std::int32_t k = 0, r = 0; k <= n; ++k) {
      const std::int32_t upto = k < n ? below[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] : S;
      for (; r < upto; ++r) merged.insert(merged.size(), std::span<const std::int32_t>(m.entries.at(r), w));
      if (k < n) merged.insert(merged.size(), pending(order[static_cast<std::size_t>(k)]));
    }
    m.entries = std::move(merged);
  } else {
    for (std::int32_t k = 0; k < n; ++k) {
      const std::int32_t i = order[static_cast<std::size_t>(k)];
      m.entries.insert(below[static_cast<std::size_t>(i)] + k, pending(i));
    }
  }
  for (std::int32_t i = 0; i < m.tail; ++i)
    m.entries.insert(m.entries.size(), std::span<const std::int32_t>(tail.data() + w * static_cast<std::size_t>(i), w));
  m.pending.clear();
  m.pending_from.clear();
  m.tail = 0;
}

// DSIFND for the key field KF in one order, M the index held in a rope (or null): the search of mode JSRCH
// over positions 1..NOREC, its probes of the blocks through CURSOR.
void find(std::int32_t JSRCH, const KeyField& kf, bool dollar, const KeyMirrors::Index* m, std::int32_t NOREC,
          std::span<const std::int32_t> KEY, std::int32_t& IAREC, std::int32_t& IXKEY, LeafCursor& cursor) {
  const std::int32_t given = IAREC;
  if (NOREC < 1) {
    IAREC = -1;
    IXKEY = JSRCH == 3 ? 0 : 1;
    return;
  }
  if (!order_ok(kf, dollar)) return fatal(-2, "DSIFND", {});
  // KEY against the key at position p, whose record goes to REC.
  const auto cmp_at = [&](std::int32_t p, std::int32_t& rec) {
    if (m != nullptr && p >= 1 && p <= m->entries.size()) {
      const std::int32_t* e = m->entries.at(p - 1);
      rec = e[0];
      return compare_key(KEY, e + 1, kf.words, dollar);
    }
    rec = entry(kf, dollar, p, m, cursor);
    return compare_key(KEY, &IA(locate(rec) + kf.offset), kf.words, dollar);
  };
  // The record given (mode 3) among the equal keys from position FROM down.
  const auto backward = [&](std::int32_t from) {
    for (std::int32_t p = from; p >= 1; --p) {
      std::int32_t r = -1;
      if (cmp_at(p, r) != 0) break;
      if (r == given) {
        IXKEY = p;
        IAREC = r;
        return;
      }
    }
    IXKEY = 0;
    IAREC = -1;
  };
  // First probe.
  std::int32_t rec = -1;
  const int c = cmp_at(JSRCH == 1 ? 1 : NOREC, rec);
  if (JSRCH == 1) {
    if (c <= 0) {
      IAREC = c == 0 ? rec : -1;
      IXKEY = 1;
      return;
    }
  } else if (JSRCH == 2) {
    if (c >= 0) {
      IAREC = c == 0 ? rec : -1;
      IXKEY = c == 0 ? NOREC : NOREC + 1;
      return;
    }
  } else if (c > 0) {
    IAREC = -1;
    IXKEY = 0;
    return;
  } else if (c == 0) {
    if (rec == given) {
      IAREC = rec;
      IXKEY = NOREC;
    } else {
      backward(NOREC - 1);
    }
    return;
  }
  // Bisection.
  std::int32_t lo = 0, hi = NOREC + 1, found = -1;
  while (lo + 1 < hi) {
    const std::int32_t mid = lo + (hi - lo) / 2;
    const int cm = cmp_at(mid, rec);
    if (cm > 0) {
      lo = mid;
    } else if (cm < 0) {
      hi = mid;
    } else {
      found = rec;
      if (JSRCH == 1) hi = mid;
      else lo = mid;
    }
  }
  if (JSRCH == 1) {
    IXKEY = hi;
    IAREC = found;
  } else if (JSRCH == 2) {
    IXKEY = found != -1 ? lo : lo + 1;
    IAREC = found != -1 ? entry(kf, dollar, lo, m, cursor) : -1;
  } else if (found == -1) {
    IXKEY = 0;
    IAREC = -1;
  } else {
    IXKEY = lo;
    IAREC = entry(kf, dollar, lo, m, cursor);
    if (IAREC != given) backward(lo - 1);
  }
}

}  // namespace

void DSIKYP(std::int32_t IDFLD, std::int32_t JKSIGN, std::int32_t IXKEY, std::int32_t& FIRST, std::int32_t& LAST,
            std::int32_t& BASE, std::int32_t& LEAF) {
  const KeyField kf(IDFLD);
  const bool dollar = is_dollar(JKSIGN);
  const Leaf leaf = leaf_of(kf, dollar, IXKEY);
  if (leaf.block <= 0) return;  // reported
  FIRST = leaf.first;
  LAST = leaf.last;
  LEAF = leaf.block;
  BASE = leaf.base;
  if (KeyMirrors::Index* m = held(kf, dollar)) write_leaf(*m, leaf);
}

namespace {

// DSIKYM for the key field KF in one order, M its held index (or null); returns the index as held after the
// move (a move across leaves holds it). A held element moved takes the key words KEY on its way (DSIKYX's
// new value, which its caller then writes into the record).
KeyMirrors::Index* move_entry(const KeyField& kf, bool dollar, KeyMirrors::Index* m, std::int32_t FROM, std::int32_t TO,
                              std::span<const std::int32_t> key = {}) {
  if (FROM == TO) return m;
  if (m == nullptr) {
    const Leaf leaf = leaf_of(kf, dollar, FROM);
    if (TO >= leaf.first && TO <= leaf.last) {
      // Within one leaf: one shift.
      std::int32_t* e = &IA(leaf.base + leaf.first);  // e[p - first] is the entry of position p
      const std::int32_t saved = e[FROM - leaf.first];
      if (TO < FROM) std::memmove(e + (TO - leaf.first) + 1, e + (TO - leaf.first), 4 * static_cast<std::size_t>(FROM - TO));
      else std::memmove(e + (FROM - leaf.first), e + (FROM - leaf.first) + 1, 4 * static_cast<std::size_t>(TO - FROM));
      e[TO - leaf.first] = saved;
      DSPAGE(44, leaf.block);
      return nullptr;
    }
    m = &hold_index(kf, dollar);
  }
  const std::int32_t n = m->entries.size();
  if (FROM < 1 || FROM > n || TO < 1 || TO > n) {
    fatal(-2, "DSIKYM", {});
    return m;
  }
  std::vector<std::int32_t>& element = key_mirrors().element;
  element.resize(static_cast<std::size_t>(m->entries.width()));
  m->entries.erase(FROM - 1, element);
  std::copy(key.begin(), key.end(), element.begin() + 1);
  m->entries.insert(TO - 1, element);
  note_move(*m, FROM, TO);
  return m;
}

}  // namespace

void DSIKYM(std::int32_t IDFLD, std::int32_t JKSIGN, std::int32_t FROM, std::int32_t TO) {
  const KeyField kf(IDFLD);
  const bool dollar = is_dollar(JKSIGN);
  move_entry(kf, dollar, held(kf, dollar), FROM, TO);
}

void DSIFND(std::int32_t JSRCH, std::int32_t IDTAB, std::int32_t IDFLD, std::int32_t JKSIGN, std::int32_t NOREC,
            std::int32_t NWORDS, std::span<const std::int32_t> KEY, std::int32_t& IAREC, std::int32_t& IXKEY) {
  (void)IDTAB;
  (void)NWORDS;
  if (NOREC < 1) {
    IAREC = -1;
    IXKEY = JSRCH == 3 ? 0 : 1;
    return;
  }
  const KeyField kf(IDFLD);
  const bool dollar = is_dollar(JKSIGN);
  LeafCursor cursor;
  find(JSRCH, kf, dollar, held(kf, dollar), NOREC, KEY, IAREC, IXKEY, cursor);
}

void DSIKYN(std::int32_t NOKEY, std::int32_t IDTAB, std::int32_t NOREC, std::int32_t IADDR, std::int32_t IAREC,
            std::int32_t& IERR) {
  (void)IADDR;
  IERR = 0;
  DSPAGE(41, IAREC);
  KeyMirrors& mirrors = key_mirrors();
  std::vector<std::int32_t>& element = mirrors.element;
  key_fields(IDTAB, NOKEY, mirrors.fields);
  mirrors.entered.clear();
  for (std::int32_t f : mirrors.fields) {
    const KeyField kf(f);
    if (!held_count_ok(kf, NOREC - 1, "DSIKYN")) return;
    const bool grew = kf.levels() == 0 || NOREC > capacity(kf.lb, kf.levels());
    if (grew) ++kf.levels();
    for (bool dollar : {false, true}) {
      if (dollar && !two_order_kind(kf.kind)) break;
      if (grew && NOREC % kf.lb == 1 % kf.lb) {
        const std::int32_t root = new_block(kf, IERR);
        if (IERR != 0) break;
        IA(locate(root) + 5) = kf.root(dollar);
        DSPAGE(44, root);
        kf.root(dollar) = root;
      }
      // Down from the root to the leaf of position NOREC, making missing blocks.
      std::int32_t block = kf.root(dollar), q = NOREC;
      for (std::int32_t level = kf.levels(); level >= 2 && IERR == 0; --level) {
        const std::int64_t K = capacity(kf.lb, level - 1);
        const std::int32_t child = static_cast<std::int32_t>((q - 1) / K);
        std::int32_t next = IA(locate(block) + 5 + child);
        if (next <= 0) {
          next = new_block(kf, IERR);
          if (IERR != 0) break;
          IA(locate(block) + 5 + child) = next;
          DSPAGE(44, block);
        }
        block = next;
        q -= static_cast<std::int32_t>(K * child);
      }
      if (IERR != 0) break;
      IA(locate(block) + 4 + q) = IAREC;
      DSPAGE(44, block);
      if (KeyMirrors::Index* m = held_as_is(kf, dollar)) {
        element.assign(static_cast<std::size_t>(m->entries.width()), 0);
        element[0] = IAREC;
        m->entries.insert(m->entries.size(), element);  // its key words follow below
        if (!m->pending_from.empty()) ++m->tail;
      }
      mirrors.entered.emplace_back(f, dollar);
    }
    if (IERR != 0) {
      // The entries made for this record go again, so that the creation can be undone.
      for (const auto& [g, dollar] : mirrors.entered) {
        const KeyField kg(g);
        if (KeyMirrors::Index* m = held(kg, dollar)) drop_last(*m);
        set_entry(kg, dollar, NOREC, -1);
      }
      DSPAGE(42, IAREC);
      return;
    }
    // The initial key sorts after every existing one.
    const std::int32_t k = locate(IAREC);
    if (kf.kind == 105 || kf.kind == 112) {
      std::int64_t v = 1;
      if (NOREC > 1) {
        LeafCursor leaf;
        const KeyMirrors::Index* m = held(kf, false);
        v = static_cast<std::int64_t>(m != nullptr ? m->entries.at(NOREC - 2)[1]
                                                   : IA(locate(entry(kf, false, NOREC - 1, nullptr, leaf)) + kf.offset)) + 1;
      }
      IA(locate(IAREC) + kf.offset) = static_cast<std::int32_t>(std::min<std::int64_t>(v, JMXINT));
    } else if (kf.kind == 127) {
      runenv::PACKCH(block().subspan(static_cast<std::size_t>(k + kf.offset - 1), static_cast<std::size_t>(kf.words)),
                     std::string(static_cast<std::size_t>(4 * kf.words), '~'), kf.words);
    } else {
      for (std::int32_t i = 0; i < kf.words; ++i) IA(k + kf.offset + i) = JMXINT;
    }
    for (bool dollar : {false, true}) {
      if (KeyMirrors::Index* m = held_as_is(kf, dollar)) {
        const std::int32_t last = m->entries.size() - 1;
        element.assign(m->entries.at(last), m->entries.at(last) + m->entries.width());
        copy_key(kf, IAREC, element);
        m->entries.assign(last, element);
      }
    }
  }
  DSPAGE(43, IAREC);
}

void DSIKYX(std::int32_t IDTAB, std::int32_t IAREC, std::int32_t KADDR, std::int32_t IDFLD, std::int32_t NWORDS,
            std::span<const std::int32_t> NEWKEY, bool UNIQUE, std::int32_t& OUT) {
  (void)KADDR;
  OUT = 1;
  const KeyField kf(IDFLD);
  const std::int32_t norec = RCA(IDTAB, aw::NOREC);
  if (!held_count_ok(kf, norec, "DSIKYX")) return;
  if (!UNIQUE && defer_store(kf, IAREC, NWORDS, NEWKEY, norec)) return;
  KeyMirrors::Index* m[2] = {held(kf, false), held(kf, true)};  // by order, '$' second
  DSPAGE(41, IAREC);
  std::vector<std::int32_t>& old = key_mirrors().old_key;
  const std::span<const std::int32_t> taken =
      NEWKEY.first(static_cast<std::size_t>(std::max(std::min({kf.words, NWORDS, static_cast<std::int32_t>(NEWKEY.size())}), 0)));
  for (bool dollar : {false, true}) {
    if (dollar && !two_order_kind(kf.kind)) break;
    if (!order_ok(kf, dollar)) continue;
    key_of(kf, IAREC, old);
    std::int32_t rec = IAREC, t = 0;
    LeafCursor cursor;  // both searches stand on the record's leaf first
    find(3, kf, dollar, m[dollar], norec, old, rec, t, cursor);
    if (rec != IAREC || t < 1) {
      DSPAGE(42, IAREC);
      return fatal(-2, "DSIKYX", {});
    }
    std::int32_t o = 0, other = -1;
    find(2, kf, dollar, m[dollar], t == norec ? norec - 1 : norec, NEWKEY, other, o, cursor);
    if (other != -1 && UNIQUE) {
      OUT = 0;
      DSPAGE(42, IAREC);
      return;
    }
    if (other != -1) ++o;  // after the last equal key
    if (t < o) --o;
    // The caller writes the new value into the record next: a held copy takes it now, on its way when the
    // record moves in the rope.
    m[dollar] = move_entry(kf, dollar, m[dollar], t, o, taken);
    if (m[dollar] != nullptr && t == o) {
      std::vector<std::int32_t>& element = key_mirrors().element;
      EntryRope& rope = m[dollar]->entries;
      element.assign(rope.at(o - 1), rope.at(o - 1) + rope.width());
      std::copy(taken.begin(), taken.end(), element.begin() + 1);
      rope.assign(o - 1, element);
    }
  }
  DSPAGE(43, IAREC);
}

void DSIKYD(bool SEARCH, std::int32_t NOKEY, std::int32_t IDTAB, std::int32_t NOREC, std::int32_t IAREC) {
  std::vector<std::int32_t> fields, key;
  key_fields(IDTAB, NOKEY, fields);
  for (std::int32_t f : fields) {
    const KeyField kf(f);
    const std::int32_t want = two_order_kind(kf.kind) ? 3 : 1;
    if (RCA(kf.kt, aw::ISKEY) != want) return fatal(-98, "DSIKYD", {f});
    if (!held_count_ok(kf, NOREC, "DSIKYD")) return;
    key_of(kf, IAREC, key);
    const bool shrink = NOREC == 1 || (kf.levels() > 1 && NOREC - 1 <= capacity(kf.lb, kf.levels() - 1));
    for (bool dollar : {false, true}) {
      if (dollar && !two_order_kind(kf.kind)) break;
      if (SEARCH) {
        std::int32_t rec = IAREC, t = 0;
        LeafCursor cursor;
        find(3, kf, dollar, held(kf, dollar), NOREC, key, rec, t, cursor);
        if (rec != IAREC || t < 1) return fatal(-2, "DSIKYD", {});
        move_entry(kf, dollar, held(kf, dollar), t, NOREC);
      }
      if (KeyMirrors::Index* m = held(kf, dollar)) {
        // The leaf of the last position is written from the rope (it may be released below with the
        // entry in it), then the entry leaves the rope.
        write_leaf(*m, leaf_of(kf, dollar, NOREC));
        drop_last(*m);
      }
      std::int32_t& root = kf.root(dollar);
      if (shrink) {
        // The old root's first child becomes the root; the path under its second entry held only the entry.
        const std::int32_t old_root = root;
        const std::int32_t rk = locate(old_root);
        const std::int32_t first_child = kf.levels() > 1 ? IA(rk + 5) : -1;
        std::int32_t second = kf.levels() > 1 ? IA(rk + 6) : -1;
        release_block(kf, old_root);
        for (std::int32_t level = kf.levels() - 1; level >= 1 && second > 0; --level) {
          const std::int32_t below = level > 1 ? IA(locate(second) + 5) : -1;
          release_block(kf, second);
          second = below;
        }
        root = first_child;
      } else if (NOREC % kf.lb == 1 % kf.lb) {
        // The last entry alone in its leaf: the blocks on its path that hold nothing else go.
        std::int32_t block = root, q = NOREC, parent = -1, parent_child = 0;
        std::vector<std::pair<std::int32_t, std::int32_t>> path;  // (block, child taken)
        for (std::int32_t level = kf.levels(); level >= 2; --level) {
          const std::int64_t K = capacity(kf.lb, level - 1);
          const std::int32_t child = static_cast<std::int32_t>((q - 1) / K);
          path.emplace_back(block, child);
          block = IA(locate(block) + 5 + child);
          q -= static_cast<std::int32_t>(K * child);
        }
        // Walk up while the block's only entry is on the path (its child index 0).
        std::int32_t highest = block;
        parent = path.empty() ? -1 : path.back().first;
        parent_child = path.empty() ? 0 : path.back().second;
        release_block(kf, block);
        while (!path.empty() && path.back().second == 0 && path.size() > 1) {
          highest = path.back().first;
          path.pop_back();
          release_block(kf, highest);
          parent = path.back().first;
          parent_child = path.back().second;
        }
        if (parent > 0) {
          IA(locate(parent) + 5 + parent_child) = -1;
          DSPAGE(44, parent);
        }
      } else {
        set_entry(kf, dollar, NOREC, -1);
      }
    }
    if (shrink) --kf.levels();
  }
}

void write_key_indexes(std::int32_t d) {
  for (const std::unique_ptr<KeyMirrors::Index>& held : key_mirrors().held) {
    KeyMirrors::Index& m = *held;
    if (m.dir != d) continue;
    if (!m.pending_from.empty()) settle(m);
    m.dirty_last = std::min(m.dirty_last, m.entries.size());
    while (m.dirty_first <= m.dirty_last) {
      const std::int32_t before = m.dirty_first;
      std::int32_t first = 0, last = 0, base = 0, leaf = 0;
      DSIKYP(m.field, m.dollar ? JDOLLAR : -2, m.dirty_first, first, last, base, leaf);
      if (m.dirty_first == before) break;  // the descent failed (reported)
    }
  }
}

// ---- finders ------------------------------------------------------------------------------------------

void DSKIV1(std::int32_t IDTAB, std::int32_t IDFLD, std::int32_t KEY, std::int32_t& IXKEY, std::int32_t& IAREC) {
  std::int32_t ierr = 0;
  if (CT(ICHCK) == 5) DSICKY(IDTAB, IDFLD, 1, true, 1, ierr);
  if (IDFLD < 1 || IDFLD > DCT(dw::MXFLD) || IDTAB < 1 || IDTAB > DCT(dw::MXTAB)) return fatal(-2, "DSKIV1", {});
  const std::int32_t key[1] = {KEY};
  DSIFND(1, IDTAB, IDFLD, -2, RCA(IDTAB, aw::NOREC), 1, key, IAREC, IXKEY);
}

void DSKCV1(std::int32_t IDTAB, std::int32_t IDFLD, const std::string& KEY, std::int32_t& IXKEY, std::int32_t& IAREC) {
  std::int32_t ierr = 0;
  if (CT(ICHCK) == 5) DSICKY(IDTAB, IDFLD, 2, true, static_cast<std::int32_t>(KEY.size()), ierr);
  if (IDFLD < 1 || IDFLD > DCT(dw::MXFLD) || IDTAB < 1 || IDTAB > DCT(dw::MXTAB)) return fatal(-2, "DSKCV1", {});
  const std::int32_t n = (FLD(IDFLD, fw::LSFLD) - 1) / 4 + 1;
  std::vector<std::int32_t> key(static_cast<std::size_t>(std::max(n, 1)));
  runenv::PACKCH(key, KEY, n);
  DSIFND(1, IDTAB, IDFLD, -2, RCA(IDTAB, aw::NOREC), n, key, IAREC, IXKEY);
}

void DSKIA1(std::int32_t IDTAB, std::int32_t IDFLD, std::int32_t JKSIGN, std::span<const std::int32_t> KEY, std::int32_t NKEY,
            std::int32_t& IXKEY, std::int32_t& IAREC) {
  std::int32_t ierr = 0;
  if (CT(ICHCK) == 5) {
    DSICKY(IDTAB, IDFLD, 3, true, NKEY, ierr);
    const bool two = two_order_kind(FLD(IDFLD, fw::KDFLD));
    if (two ? (JKSIGN != JHASH && JKSIGN != JDOLLAR) : JKSIGN != -2) return fatal(-90, "DSKIA1", {JKSIGN});
  }
  if (IDFLD < 1 || IDFLD > DCT(dw::MXFLD) || IDTAB < 1 || IDTAB > DCT(dw::MXTAB)) return fatal(-2, "DSKIA1", {});
  const std::int32_t n = FLD(IDFLD, fw::LAFLD);
  if (static_cast<std::int32_t>(KEY.size()) < n) return fatal(-97, "DSKIA1", {static_cast<std::int32_t>(KEY.size()), n, IDTAB, IDFLD});
  DSIFND(1, IDTAB, IDFLD, JKSIGN, RCA(IDTAB, aw::NOREC), n, KEY.first(static_cast<std::size_t>(n)), IAREC, IXKEY);
}

void DSADIX(std::int32_t IDTAB, std::int32_t IDFLD, std::int32_t JKSIGN, std::int32_t IXKEY, std::int32_t& IAREC) {
  std::int32_t ierr = 0;
  const std::int32_t level = CT(ICHCK);
  if (level < 1 || level > 5) fatal(-2, "DSADIX", {});
  if (level == 5 || level < 1 || level > 5) {
    DSICKY(IDTAB, IDFLD, 0, true, 0, ierr);
    const bool two = two_order_kind(FLD(IDFLD, fw::KDFLD));
    if (two ? (JKSIGN != JHASH && JKSIGN != JDOLLAR) : JKSIGN != -2) return fatal(-90, "DSADIX", {JKSIGN});
  }
  if (IDTAB < 1 || IDTAB > DCT(dw::MXTAB)) return fatal(-2, "DSADIX", {});
  const std::int32_t norec = RCA(IDTAB, aw::NOREC);
  // The position guards every index read: it is checked at every level.
  if (IXKEY < 1 || IXKEY > norec) return fatal(-91, "DSADIX", {IXKEY, norec, IDTAB});
  const KeyField kf(IDFLD);
  std::int32_t first = 0, last = 0, base = 0, leaf = 0;
  DSIKYP(IDFLD, JKSIGN, IXKEY, first, last, base, leaf);
  IAREC = IA(base + IXKEY);
  DSPAGE(45, leaf);
  (void)kf;
}

}  // namespace ds

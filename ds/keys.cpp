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
#include <numeric>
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

// The key field F's view: its key table, block length, kind, key words and where the key lies.
struct KeyField {
  std::int32_t f, kt, lb, kind, words, offset;
  explicit KeyField(std::int32_t fld)
      : f(fld), kt(FLD(fld, fw::IKTAB)), lb(FLD(fld, fw::LBLCK)), kind(FLD(fld, fw::KDFLD)),
        words(kind == 105 || kind == 112 ? 1 : kind == 127 ? (FLD(fld, fw::LSFLD) - 1) / 4 + 1 : FLD(fld, fw::LAFLD)),
        offset(FLD(fld, fw::IOFLD)) {}
  std::int32_t& root(bool dollar) const { return RCA(kt, dollar ? aw::IATB2 : aw::IATBL); }
  std::int32_t& levels() const { return RCA(kt, aw::NLEVL); }
};

// The DSCOMN index of the entry of position p (located afresh: blocks may have moved in the cache).
std::int32_t entry_index(const KeyField& kf, bool dollar, std::int32_t p) {
  std::int32_t first = 0, last = 0, base = 0, leaf = 0;
  DSIKYP(kf.f, dollar ? JDOLLAR : -2, p, first, last, base, leaf);
  return base + p;
}

// The index held in a rope for the current directory, or null; its deferred keys not placed (see
// defer_store).
KeyMirrors::Index* held_as_is(const KeyField& kf, bool dollar) {
  KeyMirrors& m = key_mirrors();
  return m.held.empty() ? nullptr : m.find(CT(CCDIR), kf.f, dollar);
}

void settle(KeyMirrors::Index& m);

// The index held in a rope for the current directory, or null; its deferred keys placed.
KeyMirrors::Index* held_index(const KeyField& kf, bool dollar) {
  KeyMirrors::Index* m = held_as_is(kf, dollar);
  if (m != nullptr && !m->pending_from.empty()) settle(*m);
  return m;
}

// The entry of position p: from the rope when the index is held there, else from its leaf.
std::int32_t entry(const KeyField& kf, bool dollar, std::int32_t p) {
  if (const KeyMirrors::Index* m = held_index(kf, dollar)) {
    if (p < 1 || p > m->entries.size()) {
      fatal(-2, "DSIKYP", {});
      return -1;
    }
    return m->entries.at(p - 1)[0];
  }
  return IA(entry_index(kf, dollar, p));
}

// Writes the entry of position p into its leaf (the blocks only).
void set_entry(const KeyField& kf, bool dollar, std::int32_t p, std::int32_t value) {
  std::int32_t first = 0, last = 0, base = 0, leaf = 0;
  DSIKYP(kf.f, dollar ? JDOLLAR : -2, p, first, last, base, leaf);
  IA(base + p) = value;
  DSPAGE(44, leaf);
}

// The key words of record ADDRESS, into V (its storage reused).
void key_of(const KeyField& kf, std::int32_t address, std::vector<std::int32_t>& v) {
  const std::int32_t k = locate(address);
  v.resize(static_cast<std::size_t>(std::max(kf.words, 0)));
  for (std::int32_t i = 0; i < kf.words; ++i) v[static_cast<std::size_t>(i)] = IA(k + kf.offset + i);
}
std::vector<std::int32_t> key_of(const KeyField& kf, std::int32_t address) {
  std::vector<std::int32_t> v;
  key_of(kf, address, v);
  return v;
}

// Copies the key words of record ADDRESS into the key part of a held element.
void copy_key(const KeyField& kf, std::int32_t address, std::span<std::int32_t> element) {
  const std::int32_t k = locate(address) + kf.offset;
  for (std::int32_t i = 0; i < kf.words; ++i) element[static_cast<std::size_t>(1 + i)] = IA(k + i);
}

// Copies the index's entries 1..NOREC from its leaves into a rope and holds it there.
KeyMirrors::Index& hold_index(const KeyField& kf, bool dollar) {
  KeyMirrors::Index x;
  x.dir = CT(CCDIR);
  x.field = kf.f;
  x.dollar = dollar;
  x.entries = EntryRope(1 + std::max(kf.words, 0), dollar);
  std::vector<std::int32_t> element(static_cast<std::size_t>(x.entries.width()));
  const std::int32_t norec = RCA(FLD(kf.f, fw::IDTBF), aw::NOREC);
  for (std::int32_t p = 1; p <= norec;) {
    std::int32_t first = 0, last = 0, base = 0, leaf = 0;
    DSIKYP(kf.f, dollar ? JDOLLAR : -2, p, first, last, base, leaf);
    if (last < p) break;  // reported
    for (; p <= std::min(last, norec); ++p) {
      element[0] = IA(base + p);
      copy_key(kf, element[0], element);
      x.entries.insert(x.entries.size(), element);
    }
  }
  key_mirrors().held.push_back(std::move(x));
  return key_mirrors().held.back();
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
  std::vector<std::int32_t> element(static_cast<std::size_t>(m.entries.width()));
  m.entries.erase(m.entries.size() - 1, element);
  m.dirty_last = std::min(m.dirty_last, m.entries.size());
}

// Writes the leaf FIRST..LAST (entry p at BASE + p) from the rope where it may differ from it, and narrows
// the range of such leaves when the leaf lies at one of its ends.
void write_leaf(KeyMirrors::Index& m, std::int32_t first, std::int32_t last, std::int32_t base, std::int32_t leaf) {
  const std::int32_t from = std::max(first, m.dirty_first), to = std::min({last, m.dirty_last, m.entries.size()});
  if (from > to) return;
  for (std::int32_t p = from; p <= to; ++p) IA(base + p) = m.entries.at(p - 1)[0];
  DSPAGE(44, leaf);
  if (first <= m.dirty_first) m.dirty_first = last + 1;
  else if (last >= m.dirty_last) m.dirty_last = first - 1;
}

// The shift of the entries between FROM and TO one at a time through the blocks, each entry located from
// the root: the reference for the held indexes.
void shift_entry_by_entry(const KeyField& kf, bool dollar, std::int32_t FROM, std::int32_t TO) {
  const std::int32_t saved = entry(kf, dollar, FROM);
  if (TO < FROM) {
    for (std::int32_t p = FROM; p > TO; --p) set_entry(kf, dollar, p, entry(kf, dollar, p - 1));
  } else {
    for (std::int32_t p = FROM; p < TO; ++p) set_entry(kf, dollar, p, entry(kf, dollar, p + 1));
  }
  set_entry(kf, dollar, TO, saved);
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
std::vector<std::int32_t> key_fields(std::int32_t t, std::int32_t nokey) {
  std::vector<std::int32_t> v;
  key_fields(t, nokey, v);
  return v;
}

bool order_ok(const KeyField& kf, bool dollar) {
  const std::int32_t s = RCA(kf.kt, aw::ISKEY);
  return dollar ? (s == 2 || s == 3) : (s == 1 || s == 3);
}

// The DSCOMN index of the area at address X when its page is in the block and the N words from it lie in
// the block (0 otherwise); counts nothing.
std::int32_t peek(std::int32_t x, std::int32_t n = 1) {
  std::int32_t k = 0, page_entry = 0;
  if (!resident_at(x, k, page_entry) || !dscomn().holds(k) || !dscomn().holds(static_cast<std::int64_t>(k) + n - 1)) return 0;
  return k;
}

// The DSCOMN index of the entry of position p of an index in its leaf, found as DSIKYP finds it but with no
// effect: 0 when a block on the way is not in the block or a check of the descent fails (the general
// routine then takes the step and reports). The descent looks up kf.levels() blocks. LEAF_POSITION, when
// given, takes p's position in its leaf (at 2 or more, position p - 1 is the entry before it in that leaf).
std::int32_t peek_entry(const KeyField& kf, bool dollar, std::int32_t p, std::int32_t* leaf_position = nullptr) {
  std::int32_t block = kf.root(dollar), q = p;
  for (std::int32_t level = kf.levels(); level >= 2; --level) {
    const std::int64_t K = capacity(kf.lb, level - 1);
    const std::int64_t child = (q - 1) / K;
    if (block <= 0 || child < 0 || child >= kf.lb) return 0;
    const std::int32_t k = peek(block, 6 + static_cast<std::int32_t>(child));
    if (k == 0) return 0;
    block = IA(k + 5 + child);
    q -= static_cast<std::int32_t>(K * child);
  }
  if (block <= 0) return 0;
  const std::int32_t k = peek(block, 5 + q);
  if (leaf_position != nullptr) *leaf_position = q;
  return k == 0 ? 0 : k + 4 + q;
}

// DSIKYX's short path for a key stored on a record that sorts last and stays there (the new key is not
// below the key of the record before it: keys arriving in ascending order, or the first store after a
// creation of a record whose key then sorts last). It does what the general path does then: fixes and
// releases the record's page, counts the page look-ups of its two searches, and moves nothing. False (and
// nothing done) for any other case, which the general path takes: two orders, a held index, a page not in
// the block, a move.
bool stays_last(const KeyField& kf, std::int32_t IAREC, std::span<const std::int32_t> NEWKEY, std::int32_t norec) {
  if (!fast_paths || norec < 1 || two_order_kind(kf.kind) || !order_ok(kf, false)) return false;
  if (held_as_is(kf, false) != nullptr || held_as_is(kf, true) != nullptr) return false;
  if (peek(IAREC) == 0) return false;
  std::int32_t q = 0;
  const std::int32_t at_last = peek_entry(kf, false, norec, &q);
  if (at_last == 0 || IA(at_last) != IAREC) return false;
  // The search for the record's own key finds it at its first probe: its leaf's look-ups and the record's.
  std::int32_t lookups = 1 + kf.levels() + 1;
  if (norec >= 2) {
    // Below its leaf's second entry the descent to the one before takes the same blocks.
    const std::int32_t at_before = q >= 2 ? at_last - 1 : peek_entry(kf, false, norec - 1);
    if (at_before == 0) return false;
    const std::int32_t before = peek(IA(at_before), kf.offset + std::max(kf.words, 1));
    if (before == 0 || compare_key(NEWKEY, &IA(before + kf.offset), kf.words, false) < 0) return false;
    lookups += kf.levels() + 1;  // the search for the new place stops at its first probe
  }
  // Fixing the record's page and releasing it changed, with nothing paged between, leaves what marking it
  // changed leaves.
  CT(ACPAG) += lookups;
  DSPAGE(44, IAREC);
  return true;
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

// DSIKYX's short path for a key stored on the record that is last in a held index in key order (keys
// arriving in any order, each on a new record): the search would put the record after every key not above
// the new one and move it there. The key is kept instead and placed with the others of its kind when the
// index is next used (settle), which gives the same entries and the same range of changed leaves. It
// stamps and counts the record's page as the general path does (whose searches count nothing on a held
// index). False (nothing done) for any other case.
bool defer_store(const KeyField& kf, std::int32_t IAREC, std::int32_t NWORDS, std::span<const std::int32_t> NEWKEY,
                 std::int32_t norec) {
  if (!fast_paths || two_order_kind(kf.kind) || !order_ok(kf, false) || kf.words < 1 || NWORDS != kf.words ||
      static_cast<std::int32_t>(NEWKEY.size()) < kf.words)
    return false;
  KeyMirrors::Index* m = held_as_is(kf, false);
  if (m == nullptr || !m->entries.sorted() || m->entries.size() < 1 || m->count() != norec) return false;
  if (!m->pending_from.empty() && m->tail != 1) return false;
  const std::int32_t last = m->entries.size() - 1;
  if (m->entries.at(last)[0] != IAREC) return false;
  DSPAGE(41, IAREC);
  (void)locate(IAREC);  // the general path reads the record's old key here, a counted look-up
  static std::vector<std::int32_t> element;  // kept from call to call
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
  const std::size_t w = static_cast<std::size_t>(m.entries.width());
  const std::int32_t n = static_cast<std::int32_t>(m.pending_from.size());
  const bool reverse = m.dollar;
  static std::vector<std::int32_t> tail, order, below, fenwick, element;  // kept from call to call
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
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
    return compare_key(key(a), key(b).data(), words, reverse) < 0;
  });
  // For each, the elements of the rope not above its key.
  below.resize(static_cast<std::size_t>(n));
  const std::int32_t S = m.entries.size();
  const bool walk = static_cast<std::int64_t>(n) * 8 >= S;
  for (std::int32_t k = 0, r = 0; k < n; ++k) {
    const std::int32_t i = order[static_cast<std::size_t>(k)];
    if (walk) {
      while (r < S && compare_key(key(i), m.entries.at(r) + 1, words, reverse) >= 0) ++r;
      below[static_cast<std::size_t>(i)] = r;
    } else {
      below[static_cast<std::size_t>(i)] = m.entries.rank(key(i), true);
    }
  }
  // The moves in arrival order: record i went from its position then to the place after the rope's keys
  // and the earlier deferred keys not above its own (a count over key order by a Fenwick tree).
  fenwick.assign(static_cast<std::size_t>(n) + 1, 0);
  std::vector<std::int32_t>& rank_of = element;  // reused: position in key order of arrival i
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
  if (walk) {
    EntryRope merged(static_cast<std::int32_t>(w), reverse);
    for (std::int32_t k = 0, r = 0; k <= n; ++k) {
      const std::int32_t upto = k < n ? below[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] : S;
      for (; r < upto; ++r) merged.insert(merged.size(), std::span<const std::int32_t>(m.entries.at(r), w));
      if (k < n)
        merged.insert(merged.size(), std::span<const std::int32_t>(m.pending.data() + w * static_cast<std::size_t>(order[static_cast<std::size_t>(k)]), w));
    }
    m.entries = std::move(merged);
  } else {
    for (std::int32_t k = 0; k < n; ++k) {
      const std::int32_t i = order[static_cast<std::size_t>(k)];
      m.entries.insert(below[static_cast<std::size_t>(i)] + k, std::span<const std::int32_t>(m.pending.data() + w * static_cast<std::size_t>(i), w));
    }
  }
  for (std::int32_t i = 0; i < m.tail; ++i)
    m.entries.insert(m.entries.size(), std::span<const std::int32_t>(tail.data() + w * static_cast<std::size_t>(i), w));
  m.pending.clear();
  m.pending_from.clear();
  m.tail = 0;
}

}  // namespace

void DSIKYP(std::int32_t IDFLD, std::int32_t JKSIGN, std::int32_t IXKEY, std::int32_t& FIRST, std::int32_t& LAST,
            std::int32_t& BASE, std::int32_t& LEAF) {
  const KeyField kf(IDFLD);
  const bool dollar = is_dollar(JKSIGN);
  std::int32_t block = kf.root(dollar), q = IXKEY;
  const std::int32_t L = kf.levels();
  for (std::int32_t level = L; level >= 2; --level) {
    const std::int64_t K = capacity(kf.lb, level - 1);
    const std::int32_t child = static_cast<std::int32_t>((q - 1) / K);
    if (block <= 0 || child < 0 || child >= kf.lb) return fatal(-2, "DSIKYP", {});
    block = IA(locate(block) + 5 + child);
    q -= static_cast<std::int32_t>(K * child);
  }
  if (block <= 0) return fatal(-2, "DSIKYP", {});
  FIRST = IXKEY - (q - 1);
  LAST = FIRST + kf.lb - 1;
  LEAF = block;
  BASE = locate(block) - FIRST + 5;
  if (KeyMirrors::Index* m = held_index(kf, dollar)) write_leaf(*m, FIRST, LAST, BASE, LEAF);
}

void DSIKYM(std::int32_t IDFLD, std::int32_t JKSIGN, std::int32_t FROM, std::int32_t TO) {
  if (FROM == TO) return;
  const KeyField kf(IDFLD);
  const bool dollar = is_dollar(JKSIGN);
  if (!key_mirrors().enabled) return shift_entry_by_entry(kf, dollar, FROM, TO);
  KeyMirrors::Index* m = held_index(kf, dollar);
  if (m == nullptr) {
    std::int32_t first = 0, last = 0, base = 0, leaf = 0;
    DSIKYP(IDFLD, JKSIGN, FROM, first, last, base, leaf);
    if (TO >= first && TO <= last) {
      // Within one leaf: one shift.
      std::int32_t* e = &IA(base + first);  // e[p - first] is the entry of position p
      const std::int32_t saved = e[FROM - first];
      if (TO < FROM) std::memmove(e + (TO - first) + 1, e + (TO - first), 4 * static_cast<std::size_t>(FROM - TO));
      else std::memmove(e + (FROM - first), e + (FROM - first) + 1, 4 * static_cast<std::size_t>(TO - FROM));
      e[TO - first] = saved;
      DSPAGE(44, leaf);
      return;
    }
    m = &hold_index(kf, dollar);
  }
  const std::int32_t n = m->entries.size();
  if (FROM < 1 || FROM > n || TO < 1 || TO > n) return fatal(-2, "DSIKYM", {});
  static std::vector<std::int32_t> element;  // kept from call to call; DSIKYM never runs inside itself
  element.resize(static_cast<std::size_t>(m->entries.width()));
  m->entries.erase(FROM - 1, element);
  m->entries.insert(TO - 1, element);
  note_move(*m, FROM, TO);
}

void DSIFND(std::int32_t JSRCH, std::int32_t IDTAB, std::int32_t IDFLD, std::int32_t JKSIGN, std::int32_t NOREC,
            std::int32_t NWORDS, std::span<const std::int32_t> KEY, std::int32_t& IAREC, std::int32_t& IXKEY) {
  (void)IDTAB;
  (void)NWORDS;
  const std::int32_t given = IAREC;
  if (NOREC < 1) {
    IAREC = -1;
    IXKEY = JSRCH == 3 ? 0 : 1;
    return;
  }
  const KeyField kf(IDFLD);
  const bool dollar = is_dollar(JKSIGN);
  if (!order_ok(kf, dollar)) return fatal(-2, "DSIFND", {});
  const KeyMirrors::Index* held = held_index(kf, dollar);
  const auto cmp_at = [&](std::int32_t p, std::int32_t& rec) {
    if (held != nullptr && p >= 1 && p <= held->entries.size()) {
      const std::int32_t* e = held->entries.at(p - 1);
      rec = e[0];
      return compare_key(KEY, e + 1, kf.words, dollar);
    }
    rec = entry(kf, dollar, p);
    return compare_key(KEY, &IA(locate(rec) + kf.offset), kf.words, dollar);
  };
  std::int32_t rec = -1;
  // First probe.
  const std::int32_t probe = JSRCH == 1 ? 1 : NOREC;
  const int c = cmp_at(probe, rec);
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
  if (JSRCH == 1) {
    if (c < 0) {
      IAREC = -1;
      IXKEY = 1;
      return;
    }
    if (c == 0) {
      IAREC = rec;
      IXKEY = 1;
      return;
    }
  } else if (JSRCH == 2) {
    if (c > 0) {
      IAREC = -1;
      IXKEY = NOREC + 1;
      return;
    }
    if (c == 0) {
      IAREC = rec;
      IXKEY = NOREC;
      return;
    }
  } else {
    if (c > 0) {
      IAREC = -1;
      IXKEY = 0;
      return;
    }
    if (c == 0) {
      if (rec == given) {
        IAREC = rec;
        IXKEY = NOREC;
      } else {
        backward(NOREC - 1);
      }
      return;
    }
  }
  // Bisection; a held index in key order gives its outcome by one descent.
  std::int32_t lo = 0, hi = NOREC + 1, found = -1;
  if (fast_paths && held != nullptr && held->entries.sorted() && NOREC <= held->entries.size()) {
    const std::int32_t n = std::min(held->entries.rank(KEY, JSRCH != 1), NOREC);
    const std::int32_t at = JSRCH == 1 ? n + 1 : n;  // where the bisection ends, and its last equal probe if any
    lo = JSRCH == 1 ? at - 1 : at;
    hi = lo + 1;
    if (at >= 1 && at <= NOREC && cmp_at(at, rec) == 0) found = rec;
  }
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
    if (found != -1) {
      IXKEY = lo;
      IAREC = entry(kf, dollar, lo);
    } else {
      IXKEY = lo + 1;
      IAREC = -1;
    }
  } else {
    if (found == -1) {
      IXKEY = 0;
      IAREC = -1;
      return;
    }
    IXKEY = lo;
    IAREC = entry(kf, dollar, lo);
    if (IAREC != given) backward(lo - 1);
  }
}

void DSIKYN(std::int32_t NOKEY, std::int32_t IDTAB, std::int32_t NOREC, std::int32_t IADDR, std::int32_t IAREC,
            std::int32_t& IERR) {
  (void)IADDR;
  IERR = 0;
  DSPAGE(41, IAREC);
  // Buffers kept from call to call (a record creation makes no heap allocation here once they have grown);
  // DSIKYN never runs inside itself.
  static std::vector<std::int32_t> fields, element;
  static std::vector<std::pair<std::int32_t, bool>> entered;  // (key field, order) entered, undone on a failure
  key_fields(IDTAB, NOKEY, fields);
  entered.clear();
  for (std::int32_t f : fields) {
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
      entered.emplace_back(f, dollar);
    }
    if (IERR != 0) {
      // The entries made for this record go again, so that the creation can be undone.
      for (const auto& [g, dollar] : entered) {
        const KeyField kg(g);
        if (KeyMirrors::Index* m = held_index(kg, dollar)) drop_last(*m);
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
        const KeyMirrors::Index* m = held_index(kf, false);
        v = static_cast<std::int64_t>(m != nullptr ? m->entries.at(NOREC - 2)[1] : key_of(kf, entry(kf, false, NOREC - 1))[0]) + 1;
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
  std::int32_t moved_to[2] = {0, 0};  // the record's new position in each order
  // Buffers kept from call to call; DSIKYX never runs inside itself.
  static std::vector<std::int32_t> old, element;
  if (!UNIQUE && stays_last(kf, IAREC, NEWKEY, norec)) return;
  if (!held_count_ok(kf, norec, "DSIKYX")) return;
  if (!UNIQUE && defer_store(kf, IAREC, NWORDS, NEWKEY, norec)) return;
  DSPAGE(41, IAREC);
  for (bool dollar : {false, true}) {
    if (dollar && !two_order_kind(kf.kind)) break;
    if (!order_ok(kf, dollar)) continue;
    key_of(kf, IAREC, old);
    std::int32_t rec = IAREC, t = 0;
    DSIFND(3, IDTAB, IDFLD, dollar ? JDOLLAR : -2, norec, NWORDS, old, rec, t);
    if (rec != IAREC || t < 1) {
      DSPAGE(42, IAREC);
      return fatal(-2, "DSIKYX", {});
    }
    std::int32_t o = 0, other = -1;
    DSIFND(2, IDTAB, IDFLD, dollar ? JDOLLAR : -2, t == norec ? norec - 1 : norec, NWORDS, NEWKEY, other, o);
    if (other != -1 && UNIQUE) {
      OUT = 0;
      DSPAGE(42, IAREC);
      return;
    }
    if (other != -1) ++o;  // after the last equal key
    if (t < o) --o;
    if (t != o) DSIKYM(IDFLD, dollar ? JDOLLAR : -2, t, o);
    moved_to[dollar ? 1 : 0] = o;
  }
  // The caller writes the new value into the record next: the held copies take it now.
  for (bool dollar : {false, true}) {
    KeyMirrors::Index* m = held_index(kf, dollar);
    if (m == nullptr || moved_to[dollar ? 1 : 0] < 1) continue;
    const std::int32_t i = moved_to[dollar ? 1 : 0] - 1;
    element.assign(m->entries.at(i), m->entries.at(i) + m->entries.width());
    const std::int32_t n = std::min({kf.words, NWORDS, static_cast<std::int32_t>(NEWKEY.size())});
    std::copy_n(NEWKEY.begin(), std::max(n, 0), element.begin() + 1);
    m->entries.assign(i, element);
  }
  DSPAGE(43, IAREC);
}

void DSIKYD(bool SEARCH, std::int32_t NOKEY, std::int32_t IDTAB, std::int32_t NOREC, std::int32_t IAREC) {
  for (std::int32_t f : key_fields(IDTAB, NOKEY)) {
    const KeyField kf(f);
    const std::int32_t want = two_order_kind(kf.kind) ? 3 : 1;
    if (RCA(kf.kt, aw::ISKEY) != want) return fatal(-98, "DSIKYD", {f});
    if (!held_count_ok(kf, NOREC, "DSIKYD")) return;
    const std::vector<std::int32_t> key = key_of(kf, IAREC);
    const bool shrink = NOREC == 1 || (kf.levels() > 1 && NOREC - 1 <= capacity(kf.lb, kf.levels() - 1));
    for (bool dollar : {false, true}) {
      if (dollar && !two_order_kind(kf.kind)) break;
      if (SEARCH) {
        std::int32_t rec = IAREC, t = 0;
        DSIFND(3, IDTAB, f, dollar ? JDOLLAR : -2, NOREC, kf.words, key, rec, t);
        if (rec != IAREC || t < 1) return fatal(-2, "DSIKYD", {});
        DSIKYM(f, dollar ? JDOLLAR : -2, t, NOREC);
      }
      if (KeyMirrors::Index* m = held_index(kf, dollar)) {
        // The leaf of the last position is written from the rope (it may be released below with the
        // entry in it), then the entry leaves the rope.
        std::int32_t first = 0, last = 0, base = 0, leaf = 0;
        DSIKYP(f, dollar ? JDOLLAR : -2, NOREC, first, last, base, leaf);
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
  for (KeyMirrors::Index& m : key_mirrors().held) {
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

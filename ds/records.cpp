// ds/records.cpp: records of the current directory: creation, deletion, the table's record chain, and the
// allocation of data areas in the directory's virtual space with its deleted-area list.
//
// Record layout (words): 1 IAREC (its own address; minus it once deleted), 2 previous record, 3 next record,
// 4 IDTAB, 5 size in words (header and tail included), 6.. the fixed part, then variable data, last word
// IAREC again. An address is 8 x (first word) + generation 1..7; a reused area gets the next generation.
// A deleted area: word 1 and tail minus its address, words 2 and 3 the previous and next deleted area of
// the circular list whose head is IADEL.
// Example: a fixed part of 32 bytes gives (32 - 1) / 4 + 2 = 9 words, made 10 by the allocator.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ds/internal.hpp"

namespace ds {

namespace {

std::int32_t next_generation(std::int32_t address) {
  const std::int32_t g = address % 8;
  return g >= 7 ? 1 : g + 1;
}

std::int32_t word_of(std::int32_t address) { return address / 8; }

// Owner of new data pages: the directory slot, or minus it for a directory without a file (never evicted).
std::int32_t page_owner() {
  const std::int32_t d = CT(CCDIR);
  return UNDIR(d) > 0 ? d : -d;
}

// Removes deleted area A (its DSCOMN index K) from the list.
void unlist(std::int32_t a, std::int32_t k) {
  const std::int32_t prev = IA(k + 1), next = IA(k + 2);
  if (next == a) {
    DCT(dw::IADEL) = -1;
    return;
  }
  IA(locate(prev) + 2) = next;
  DSPAGE(44, prev);
  IA(locate(next) + 1) = prev;
  DSPAGE(44, next);
  if (DCT(dw::IADEL) == a) DCT(dw::IADEL) = next;
}

}  // namespace

void DSICAD(std::int32_t IDTAB, std::int32_t IAREC, std::int32_t& IERR) {
  IERR = 0;
  if (CT(CCDIR) <= 0) {
    IERR = -71;
    return fatal(-71, "DSICAD", {});
  }
  const std::int32_t k = IAREC > 0 ? translate(IAREC, 1) : JNONE;
  if (k == JNONE || k >= CT(SIZIA)) {
    IERR = -75;
    return fatal(-75, "DSICAD", {IDTAB, IAREC});
  }
  if (IA(k) == IAREC) return;
  fatal(IA(k) == -IAREC ? -74 : -75, "DSICAD", {IDTAB, IAREC});
}

void DSIDAL(std::int32_t, std::int32_t& SIZE, std::int32_t& IADDR, std::int32_t& IAREC, std::int32_t& IERR) {
  IERR = 0;
  IADDR = JNONE;
  IAREC = -1;
  if (SIZE < 6) SIZE = 6;
  if (SIZE % 2 != 0) ++SIZE;
  if (SIZE > JLNPAG) SIZE = (SIZE + JLNPAG - 1) / JLNPAG * JLNPAG;
  // Reuse of a deleted area.
  if (DCT(dw::IADEL) != -1 && SIZE <= DCT(dw::MXDEL)) {
    std::int32_t a = DCT(dw::IADEL), largest = 0, steps = 0;
    const std::int32_t head = a;
    while (steps++ <= DCT(dw::NDDIR) + 1) {
      std::int32_t k = locate(a);
      const std::int32_t t = IA(k + 4);
      if (t >= SIZE && (t <= JLNPAG || SIZE > JLNPAG)) {
        if (IA(k) > 0) return fatal(-3, "DSIDAL", {a, IA(k)});
        const std::int32_t d = t - SIZE;
        const std::int32_t w = word_of(a);
        if (d >= DCT(dw::SZMIN) && d >= SIZE) {
          // Split: the area keeps its first d words and becomes the head; the record takes the rest.
          if (d >= JLNPAG && (w + d) % JLNPAG != 0) return fatal(-3, "DSIDAL", {a, d});
          IA(k + 4) = d;
          IA(k + d - 1) = -a;
          DSPAGE(44, a);
          DCT(dw::IADEL) = a;
          DCT(dw::SDDIR) -= SIZE;
          IAREC = 8 * (w + d) + next_generation(a);
          if (d >= JLNPAG) {
            // The record begins a page of its own inside the old area: the cache learns its first page.
            const std::int32_t vp = (w + d) / JLNPAG;
            IA(CT(OFCMA) + vp) = k + d;
            IA(CT(OFTMP) + page_of(k + d)) = CT(TIMEC);
          }
          IADDR = k + d;
        } else {
          unlist(a, k);
          k = locate(a);
          if (DCT(dw::IADEL) == -1) {
            DCT(dw::SDDIR) = DCT(dw::NDDIR) = DCT(dw::MXDEL) = 0;
          } else {
            DCT(dw::SDDIR) -= t;
            DCT(dw::NDDIR) -= 1;
          }
          SIZE = t;
          IAREC = 8 * w + next_generation(a);
          IADDR = k;
        }
        return;
      }
      largest = std::max(largest, t);
      a = IA(k + 2);
      if (a == head) break;
    }
    DCT(dw::MXDEL) = largest;
  }
  // New space at the end of the used space.
  std::int32_t at = DCT(dw::SZDIR);
  if (at % 2 != 0) return fatal(-3, "DSIDAL", {at, 0});
  const bool fits = SIZE <= JLNPAG && at % JLNPAG != 0 && at / JLNPAG == (at + SIZE - 1) / JLNPAG;
  std::int32_t k = JNONE;
  if (!fits) {
    const std::int32_t rest = at % JLNPAG != 0 ? JLNPAG - at % JLNPAG : 0;
    if (rest > 0) {
      // The rest of the current page becomes a deleted area.
      const std::int32_t a = 8 * at + 1;
      const std::int32_t r = locate(-(8 * (at / JLNPAG * JLNPAG) + 1)) + at % JLNPAG;
      IA(r) = a;
      IA(r + 4) = rest;
      IA(r + rest - 1) = a;
      DSIDLB(r, a);
      at += rest;
      DCT(dw::SZDIR) = at;
    }
    if (static_cast<std::int64_t>(at) + SIZE - 1 >= MSDIRW(CT(CCDIR))) {
      return fail(IERR, -9, "DSIDAL", {SIZE, MSDIRW(CT(CCDIR))});
    }
    const std::int32_t n = (SIZE - 1) / JLNPAG + 1, vp = at / JLNPAG;
    std::int32_t start = 0;
    DSIPAL(1, n, page_owner(), -1, vp, start, IERR);
    if (IERR != 0) return;
    std::fill(block().begin() + (start - 1), block().begin() + (start - 1 + n * JLNPAG), JNONE);
    const std::int32_t unit = UNDIR(CT(CCDIR));
    if (unit > 0) {
      std::int32_t first = 0;
      DSIFAL(unit, n, CT(FAMOD) == 0 ? 1 : 0, first, IERR);
      if (IERR != 0) {
        DSIPRL(n, 0, start);
        return;
      }
      for (std::int32_t i = 0; i < n; ++i) IA(CT(OFDBA) + vp + i) = first + i;
    }
    IA(CT(OFCMA) + vp) = start;
    k = start;
  } else {
    k = locate(-(8 * (at / JLNPAG * JLNPAG) + 1)) + at % JLNPAG;
  }
  if (SIZE <= JLNPAG) {
    const std::int32_t left = (at / JLNPAG + 1) * JLNPAG - (at + SIZE);
    if (left > 0 && (left < DCT(dw::SZMIN) || left < SIZE)) SIZE += left;
  }
  DCT(dw::SZDIR) = at + SIZE;
  IAREC = 8 * at + 1;
  IADDR = k;
}

void DSIRCA(std::int32_t IDTAB, std::int32_t SIZE, std::int32_t IADDR, std::int32_t IAREC) {
  const std::int32_t last = RCA(IDTAB, aw::IALST);
  IA(IADDR) = IAREC;
  IA(IADDR + 1) = last;
  IA(IADDR + 2) = -1;
  IA(IADDR + 3) = IDTAB;
  IA(IADDR + 4) = SIZE;
  IA(IADDR + SIZE - 1) = IAREC;
  DSPAGE(44, IAREC);
  if (last != -1) {
    DSPAGE(41, IAREC);  // the new record stays in the block while the old last one is brought in
    IA(locate(last) + 2) = IAREC;
    DSPAGE(44, last);
    DSPAGE(42, IAREC);
  }
  RCA(IDTAB, aw::IALST) = IAREC;
  if (RCA(IDTAB, aw::NOREC) == 0) RCA(IDTAB, aw::IAFST) = IAREC;
  RCA(IDTAB, aw::NOREC) += 1;
  RCA(IDTAB, aw::SZREC) += SIZE;
}

void DSIRCD(std::int32_t IDTAB, std::int32_t IADDR, std::int32_t IAREC) {
  (void)IADDR;
  std::int32_t k = locate(IAREC);
  if (IA(k + 3) != IDTAB) return fatal(-76, "DSIRCD", {IDTAB, IAREC, IA(k + 3)});
  const std::int32_t prev = IA(k + 1), next = IA(k + 2), size = IA(k + 4);
  RCA(IDTAB, aw::NOREC) -= 1;
  RCA(IDTAB, aw::SZREC) -= size;
  RCA(IDTAB, aw::NDREC) += 1;
  if (prev == -1 && next == -1) {
    RCA(IDTAB, aw::IAFST) = RCA(IDTAB, aw::IALST) = -1;
    return;
  }
  if (RCA(IDTAB, aw::IAFST) == IAREC) RCA(IDTAB, aw::IAFST) = next;
  if (RCA(IDTAB, aw::IALST) == IAREC) RCA(IDTAB, aw::IALST) = prev;
  DSPAGE(41, IAREC);
  if (prev != -1) {
    IA(locate(prev) + 2) = next;
    DSPAGE(44, prev);
  }
  if (next != -1) {
    IA(locate(next) + 1) = prev;
    DSPAGE(44, next);
  }
  DSPAGE(42, IAREC);
}

void DSIDLB(std::int32_t IADDR, std::int32_t IAREC) {
  (void)IADDR;
  DSPAGE(41, IAREC);
  std::int32_t k = locate(IAREC);
  const std::int32_t h = IA(k + 4);
  std::int32_t a = IAREC, size = h, merged = 0;
  std::int32_t w = word_of(a);
  if (h <= JLNPAG) {
    if (w % JLNPAG != 0) {
      const std::int32_t tail = IA(k - 1);
      const std::int32_t pw = word_of(std::abs(tail));
      const std::int32_t pk = k - (w - pw);
      if (tail == 0 || pw >= w || w - pw > w % JLNPAG || IA(pk) != tail) {
        DSPAGE(42, IAREC);
        return fatal(-3, "DSIDLB", {IAREC, tail});
      }
      if (tail < 0) {
        const std::int32_t pa = -tail;
        unlist(pa, pk);
        a = pa;
        w = pw;
        k = pk;
        size += IA(pk + 4);
        ++merged;
      }
    }
    const std::int32_t end = w + size;
    if (end % JLNPAG != 0 && end != DCT(dw::SZDIR)) {
      const std::int32_t nk = k + size;
      const std::int32_t head = IA(nk);
      if (head == 0 || word_of(std::abs(head)) != end) {
        DSPAGE(42, IAREC);
        return fatal(-3, "DSIDLB", {IAREC, head});
      }
      if (head < 0) {
        unlist(-head, nk);
        size += IA(nk + 4);
        ++merged;
      }
    }
  }
  IA(k + 4) = size;
  IA(k) = -a;
  IA(k + size - 1) = -a;
  const std::int32_t old = DCT(dw::IADEL);
  if (old == -1) {
    IA(k + 1) = IA(k + 2) = a;
  } else {
    const std::int32_t ok = locate(old);
    const std::int32_t succ = IA(ok + 2);
    IA(k + 1) = old;
    IA(k + 2) = succ;
    IA(ok + 2) = a;
    DSPAGE(44, old);
    IA(locate(succ) + 1) = a;
    DSPAGE(44, succ);
  }
  DCT(dw::IADEL) = a;
  DCT(dw::SDDIR) += h;
  DCT(dw::NDDIR) += 1 - merged;
  DCT(dw::MXDEL) = std::max(DCT(dw::MXDEL), size);
  DSPAGE(43, IAREC);
}

void DSIRCI(std::int32_t IDTAB, std::int32_t IADDR) {
  for (std::int32_t f = TAB(IDTAB, tw::IFFLD), steps = 0; f > 0 && steps++ < DCT(dw::MXFLD);) {
    const FieldWords fd = field_words(f);
    const std::int32_t off = fd.io;
    if (fd.kind == 108) {
      IA(IADDR + off) = -1;
    } else if (fd.kind == 109) {
      for (std::int32_t i = 0; i < fd.la; ++i) IA(IADDR + off + i) = -1;
    } else if (fd.kind == 110) {
      const std::int32_t n = IA(IADDR + off), dist = IA(IADDR + off + 2);
      for (std::int32_t i = 0; i < n; ++i) IA(IADDR + off + dist + i) = -1;
    }
    f = fd.next;
  }
}

namespace {

// Bytes of the data of a variable-length field of KIND and length N (CHARS words a string of kind 126).
std::int64_t data_bytes(std::int32_t kind, std::int32_t n, std::int32_t chars) {
  return kind == 121 ? 8LL * n : kind == 124 ? std::max<std::int64_t>(4, 4LL * ((n + 3) / 4)) :
         kind == 126 ? 4LL * n * chars : 4LL * n;
}

// Zeroes words 6 .. SIZE - 1 of a new record of an initialised table.
void clear_fixed_part(std::int32_t IDTAB, std::int32_t k, std::int32_t size, std::int32_t address) {
  if (TAB(IDTAB, tw::INIST) != 21) return;
  std::fill(block().begin() + (k + 5 - 1), block().begin() + (k + size - 1 - 1), 0);
  DSPAGE(44, address);
}

// Enters a new record into its key indexes; on failure the creation is undone.
void enter_keys(std::int32_t IDTAB, std::int32_t k, std::int32_t& IAREC, std::int32_t& IERR) {
  if (TAB(IDTAB, tw::NOKEY) <= 0) return;
  DSIKYN(TAB(IDTAB, tw::NOKEY), IDTAB, RCA(IDTAB, aw::NOREC), k, IAREC, IERR);
  if (IERR != 0) {
    DSIRCD(IDTAB, k, IAREC);
    DSIDLB(locate(IAREC), IAREC);
    IAREC = -1;
  }
}

}  // namespace

void DSRECN(std::int32_t IDTAB, std::int32_t& IAREC, std::int32_t& IERR) {
  IAREC = -1;
  IERR = 0;
  if (CT(ICHCK) == 5) {
    if (IDTAB >= 1 && IDTAB <= DCT(dw::MXTAB) && TAB(IDTAB, tw::ILTAB) <= 0) return fatal(-81, "DSRECN", {IDTAB});
    DSICTB(1, IDTAB, IERR);
  }
  if (CT(CCDIR) <= 0) return fatal(-71, "DSRECN", {});
  if (IDTAB < 1 || IDTAB > DCT(dw::MXTAB)) return fatal(-36, "DSRECN", {IDTAB, DCT(dw::MXTAB)});
  std::int32_t size = (std::abs(TAB(IDTAB, tw::ILTAB)) - 1) / 4 + 2, k = 0;
  DSIDAL(IDTAB, size, k, IAREC, IERR);
  if (IERR != 0) return;
  DSIRCA(IDTAB, size, k, IAREC);
  k = locate(IAREC);
  if (TAB(IDTAB, tw::INIST) == 21) {
    clear_fixed_part(IDTAB, k, size, IAREC);
    DSIRCI(IDTAB, k);
    DSPAGE(44, IAREC);
  }
  enter_keys(IDTAB, k, IAREC, IERR);
}

void DSRECV(std::int32_t IDTAB, std::int32_t NVFLD, std::span<const std::int32_t> ASZFLD, std::span<const std::int32_t> AIDFLD,
            std::int32_t& IAREC, std::int32_t& IERR) {
  IAREC = -1;
  IERR = 0;
  if (CT(CCDIR) <= 0) return fatal(-71, "DSRECV", {});
  if (IDTAB < 1 || IDTAB > DCT(dw::MXTAB)) return fatal(-36, "DSRECV", {IDTAB, DCT(dw::MXTAB)});
  const std::int32_t nv = std::min<std::int32_t>({NVFLD, static_cast<std::int32_t>(ASZFLD.size()),
                                                  static_cast<std::int32_t>(AIDFLD.size())});
  if (CT(ICHCK) == 5) {
    if (TAB(IDTAB, tw::ILTAB) > 0) return fatal(-82, "DSRECV", {IDTAB});
    DSICTB(1, IDTAB, IERR);
    for (std::int32_t j = 0; j < nv; ++j) {
      const std::int32_t f = AIDFLD[static_cast<std::size_t>(j)];
      DSICFL(1, f, IERR);
      if (!variable_kind(FLD(f, fw::KDFLD))) return fatal(-83, "DSRECV", {f});
      if (FLD(f, fw::IDTBF) != IDTAB) return fatal(-84, "DSRECV", {f, IDTAB});
      if (ASZFLD[static_cast<std::size_t>(j)] < 0) return fatal(-85, "DSRECV", {j + 1, ASZFLD[static_cast<std::size_t>(j)], f});
    }
    if (NVFLD != TAB(IDTAB, tw::IVFLD)) return fatal(-86, "DSRECV", {NVFLD, TAB(IDTAB, tw::IVFLD)});
    for (std::int32_t i = 0; i < nv; ++i)
      for (std::int32_t j = i + 1; j < nv; ++j)
        if (AIDFLD[static_cast<std::size_t>(i)] == AIDFLD[static_cast<std::size_t>(j)])
          return fatal(-87, "DSRECV", {AIDFLD[static_cast<std::size_t>(i)], i + 1, j + 1});
  }
  // Fields outside the fields table or of a fixed kind cannot be placed: never an index from them. Each
  // field's description is read once for the size and once where its descriptor is written.
  const std::int64_t fixed = std::abs(TAB(IDTAB, tw::ILTAB));  // bytes of the fixed part
  std::int64_t size = (fixed - 1) / 4 + 2, q = fixed;             // q: bytes from the record start
  for (std::int32_t j = 0; j < nv; ++j) {
    const std::int32_t f = AIDFLD[static_cast<std::size_t>(j)], n = ASZFLD[static_cast<std::size_t>(j)];
    if (f < 1 || f > DCT(dw::MXFLD)) return fatal(-2, "DSRECV", {});
    const FieldWords fd = field_words(f);
    const std::int32_t chars = (fd.ls - 1) / 4 + 1;
    if (n < 0) return fatal(-2, "DSRECV", {});
    switch (fd.kind) {
      case 103: case 110: size += n; break;
      case 117: size += n == 0 ? 1 : n; break;
      case 121:
        size += n == 0 ? 1 : 2LL * n;
        if ((q + 7) / 8 * 8 != q) size += 1;
        break;
      case 124: size += n == 0 ? 1 : (n + 3) / 4; break;
      case 126: size += static_cast<std::int64_t>(n) * chars; break;
      default: return fatal(-2, "DSRECV", {});
    }
    q += data_bytes(fd.kind, n, chars);
  }
  if (size > MSDIRW(CT(CCDIR))) {
    return fail(IERR, -9, "DSRECV", {static_cast<std::int32_t>(std::min<std::int64_t>(size, JMXINT)), MSDIRW(CT(CCDIR))});
  }
  std::int32_t sz = static_cast<std::int32_t>(size), k = 0;
  DSIDAL(IDTAB, sz, k, IAREC, IERR);
  if (IERR != 0) return;
  DSIRCA(IDTAB, sz, k, IAREC);
  k = locate(IAREC);
  clear_fixed_part(IDTAB, k, sz, IAREC);
  // Descriptors and data places, in the given order.
  std::int64_t Q = fixed;
  for (std::int32_t j = 0; j < nv; ++j) {
    const std::int32_t n = ASZFLD[static_cast<std::size_t>(j)];
    const FieldWords fd = field_words(AIDFLD[static_cast<std::size_t>(j)]);
    const std::int32_t kind = fd.kind, off = fd.io, chars = (fd.ls - 1) / 4 + 1;
    const std::int32_t vs = kind == 121 ? 8 : 4;
    Q = (Q + vs - 1) / vs * vs;
    const std::int32_t dist = static_cast<std::int32_t>(Q / vs) - off;
    if (kind == 117) {
      const float v[3] = {static_cast<float>(n), -1.0f, static_cast<float>(dist)};
      std::memcpy(&IA(k + off), v, 12);
    } else if (kind == 121) {
      const double v[3] = {static_cast<double>(n), -1.0, static_cast<double>(dist)};
      std::memcpy(&IA(k + 2 * off), v, 24);
    } else {
      IA(k + off) = n;
      IA(k + off + 1) = -1;
      IA(k + off + 2) = dist;
    }
    Q += data_bytes(kind, n, chars);
  }
  if (TAB(IDTAB, tw::INIST) == 21) {
    DSIRCI(IDTAB, k);
    DSPAGE(44, IAREC);
  }
  DSPAGE(44, IAREC);
  enter_keys(IDTAB, k, IAREC, IERR);
}

void DSRECD(std::int32_t IDTAB, std::int32_t IAREC) {
  std::int32_t ierr = 0;
  const std::int32_t level = CT(ICHCK);
  if (level < 1 || level > 5) fatal(-2, "DSRECD", {});
  if (level == 5 || level < 1 || level > 5) DSICTB(1, IDTAB, ierr);
  if (level >= 2) DSICAD(IDTAB, IAREC, ierr);
  if (IDTAB < 1 || IDTAB > DCT(dw::MXTAB)) return fatal(-36, "DSRECD", {IDTAB, DCT(dw::MXTAB)});
  locate(IAREC);
  DSPAGE(41, IAREC);
  if (TAB(IDTAB, tw::NOKEY) > 0) DSIKYD(true, TAB(IDTAB, tw::NOKEY), IDTAB, RCA(IDTAB, aw::NOREC), IAREC);
  DSIRCD(IDTAB, 0, IAREC);
  DSPAGE(42, IAREC);
  DSIDLB(locate(IAREC), IAREC);
}

void DSADAD(std::int32_t IDTAB, std::int32_t JDIRCT, std::int32_t& IAREC) {
  std::int32_t ierr = 0;
  const std::int32_t level = CT(ICHCK);
  if (level < 1 || level > 5) fatal(-2, "DSADAD", {});
  if (level == 5 || level < 1 || level > 5) DSICTB(1, IDTAB, ierr);
  if (level >= 2 && IAREC != -1) DSICAD(IDTAB, IAREC, ierr);
  if (IDTAB < 1 || IDTAB > DCT(dw::MXTAB)) return fatal(-36, "DSADAD", {IDTAB, DCT(dw::MXTAB)});
  if (JDIRCT != 11 && JDIRCT != 12) return fatal(-89, "DSADAD", {JDIRCT});
  if (IAREC == -1) {
    IAREC = RCA(IDTAB, JDIRCT == 11 ? aw::IAFST : aw::IALST);
    return;
  }
  IAREC = IA(locate(IAREC) + (JDIRCT == 11 ? 2 : 1));  // paged in before its words are read
}

void DSNREC(std::int32_t IDTAB, std::int32_t& NOREC) {
  std::int32_t ierr = 0;
  if (CT(ICHCK) == 5) DSICTB(1, IDTAB, ierr);
  if (IDTAB < 1 || IDTAB > DCT(dw::MXTAB)) return fatal(-36, "DSNREC", {IDTAB, DCT(dw::MXTAB)});
  NOREC = RCA(IDTAB, aw::NOREC);
}

}  // namespace ds

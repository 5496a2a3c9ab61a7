// ds/typed_access.cpp: the common routine of the typed field access. It checks a call by the check level,
// finds the record in the page cache and moves each field's values between the caller and the record:
// numbers word by word, strings packed 4 characters a word; a changed key moves the record in its index.
//
// Variable-length fields hold a descriptor of three values of their own type: allocated length, used
// length (-1 until the first store) and the distance from the descriptor to the data in value units.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ds/internal.hpp"
#include "ds/typed_access.hpp"
#include "runenv/fields.hpp"
#include "runenv/text.hpp"

namespace ds {

namespace {

// The value class of a field kind (0: none of the entries' classes).
int class_of(std::int32_t kind) {
  switch (kind) {
    case 101: case 105: case 108: case 112: return 1;
    case 102: case 103: case 106: case 107: case 109: case 110: case 113: case 114: return 2;
    case 104: case 111: return 3;
    case 115: return 4;
    case 116: case 117: return 5;
    case 118: return 6;
    case 119: return 7;
    case 120: case 121: return 8;
    case 122: return 9;
    case 123: case 124: case 127: return 10;
    case 125: case 126: return 11;
    default: return 0;
  }
}

std::int32_t words_for(std::int32_t chars) { return (chars - 1) / 4 + 1; }

// The descriptor of a variable-length field at int index D (doubles for 121, reals for 117).
struct Descriptor {
  std::int32_t allocated = 0, used = 0, distance = 0;
};
Descriptor read_descriptor(std::int32_t kind, std::int32_t d) {
  Descriptor r;
  if (kind == 117) {
    float v[3];
    std::memcpy(v, &IA(d), 12);
    r = {static_cast<std::int32_t>(std::lround(v[0])), static_cast<std::int32_t>(std::lround(v[1])),
         static_cast<std::int32_t>(std::lround(v[2]))};
  } else if (kind == 121) {
    double v[3];
    std::memcpy(v, &IA(d), 24);
    r = {static_cast<std::int32_t>(std::lround(v[0])), static_cast<std::int32_t>(std::lround(v[1])),
         static_cast<std::int32_t>(std::lround(v[2]))};
  } else {
    r = {IA(d), IA(d + 1), IA(d + 2)};
  }
  return r;
}

void write_used(std::int32_t kind, std::int32_t d, std::int32_t used) {
  if (kind == 117) {
    const float v = static_cast<float>(used);
    std::memcpy(&IA(d + 1), &v, 4);
  } else if (kind == 121) {
    const double v = used;
    std::memcpy(&IA(d + 2), &v, 8);
  } else {
    IA(d + 1) = used;
  }
}

std::int32_t current_length(const Descriptor& d) { return d.used >= 0 ? d.used : d.allocated; }

// Reads a string of LENGTH characters from int index K into TEXT: blanks first, then no more characters
// than TEXT holds (the words from K on lie in the record for the LENGTH characters).
void unpack_into(std::string& text, std::int32_t k, std::int32_t length) {
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(std::max(length, 0)));
  std::fill(text.begin(), text.end(), ' ');
  if (n == 0) return;
  runenv::unpack_chars(std::span<char>(text.data(), n), block().subspan(static_cast<std::size_t>(k - 1), (n - 1) / 4 + 1));
}

}  // namespace

template <int CLS, typename T>
bool DSXONE(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD, T* VALUES, std::int32_t HAVE,
            std::int32_t NDIM, std::int32_t* NLEN) {
  constexpr bool array = CLS == 2 || CLS == 5 || CLS == 8;
  constexpr std::int64_t esize = CLS == 7 || CLS == 8 ? 2 : 1;  // int words per value
  static_assert(CLS == 10 ? std::is_same_v<T, std::string> : sizeof(T) == 4 * esize);
  // The calls the common routine takes: check levels 5 (argument checks) and outside 1..5, a record not in
  // the block or whose head word does not hold its address, a field of another class, of variable length
  // (a number) or a key (a string), a field not inside the record, and the length errors of a store.
  const std::int32_t level = CT(ICHCK);
  if (level < 1 || level > 4 || CT(CCDIR) <= 0) return false;
  if (IDTAB < 1 || IDTAB > DCT(dw::MXTAB) || IDFLD < 1 || IDFLD > DCT(dw::MXFLD)) return false;
  const std::int32_t entry = map_entry(IAREC);
  if (entry == JNONE) return false;
  const DSCOMN& m = dscomn();
  const std::int64_t k = static_cast<std::int64_t>(entry) + IAREC / 8 % JLNPAG;
  if (!m.holds(k) || !m.holds(k + 4) || (level >= 2 && !(k < CT(SIZIA) && IA(k) == IAREC))) return false;
  const FieldWords fd = field_words(IDFLD);
  const bool store = JXXX == 1;
  // The common routine's counts for the call, through the same routines and in its order: the call (level
  // 4), the look-ups of the record (DSICAD's from level 2, its own), the use of its page.
  const auto count_call = [&] {
    if (level >= 4) ++RCA(IDTAB, aw::NAREC);
    count_lookups(level >= 2 ? 2 : 1);
    stamp_page(entry / JLNPAG, store);
  };
  if constexpr (CLS == 10) {
    // A string of LSFLD characters (123) or of the length its descriptor holds (124), packed 4 a word.
    if (fd.kind != 123 && fd.kind != 124) return false;
    const std::int64_t w = k + fd.io, end = k + IA(k + 4);
    std::int64_t data = w;
    std::int32_t room = fd.ls, n = fd.ls;  // characters the field has room for and holds
    if (fd.kind == 124) {
      if (w < k || w + 3 > end || !m.holds(w + 2)) return false;
      const Descriptor d = read_descriptor(fd.kind, static_cast<std::int32_t>(w));
      data = w + d.distance;
      room = std::abs(d.allocated);
      n = current_length(d);
    }
    const std::int64_t words = words_for(std::max(room, 0));
    if (data < k || data + words > end || !m.holds(data + words - 1)) return false;
    if (store && (*NLEN < (fd.kind == 124 ? 0 : 1) || *NLEN > room)) return false;
    count_call();
    if (!store) {
      unpack_into(*VALUES, static_cast<std::int32_t>(data), std::min(n, room));
      *NLEN = n;
      return true;
    }
    if (fd.kind == 124) write_used(fd.kind, static_cast<std::int32_t>(w), *NLEN);
    runenv::PACKCH(std::span<std::int32_t>(m.first + (data - 1), static_cast<std::size_t>(words_for(*NLEN))),
                   std::string_view(*VALUES).substr(0, static_cast<std::size_t>(std::max(*NLEN, 0))), words_for(*NLEN));
    return true;
  } else {
    if (class_of(fd.kind) != CLS || variable_kind(fd.kind)) return false;
    const std::int64_t w = k + esize * fd.io;
    const std::int64_t words = (array ? static_cast<std::int64_t>(fd.la) : 1) * esize;
    if (w < k || words < 0 || w + words > k + IA(k + 4) || (words > 0 && !m.holds(w + words - 1))) return false;
    std::int32_t* field = m.first + (w - 1);  // read and written only when words > 0
    // A stored key whose table is sorted moves its record in its index when it changes (DSIKYX), before the
    // value is written where the record then lies.
    const bool sorted = key_kind(fd.kind) && fd.ikt >= 1 && fd.ikt <= DCT(dw::MXTAB) && RCA(fd.ikt, aw::ISKEY) > 0;
    const std::int32_t ndim = std::min(NDIM, HAVE);
    bool write = store, moves = false;
    if constexpr (CLS == 1) {
      if (store && (fd.kind == 105 || fd.kind == 112)) {
        moves = sorted && *VALUES != *field;
        write = !sorted || moves;
      }
    } else if constexpr (array) {
      if (store) {
        if (*NLEN < 1 || *NLEN > fd.la) return false;
        if (key_kind(fd.kind)) {
          if (HAVE < fd.la) return false;
          write = !std::equal(field, field + fd.la, VALUES);
          moves = write && sorted;
        }
      }
    }
    count_call();
    if constexpr (CLS == 1 || CLS == 2) {
      if (moves) {
        const std::int32_t nkey = CLS == 1 ? 1 : fd.la;
        std::int32_t out = 0;
        DSIKYX(IDTAB, IAREC, static_cast<std::int32_t>(w), IDFLD, nkey,
               std::span<const std::int32_t>(VALUES, static_cast<std::size_t>(nkey)), false, out);
        field = &IA(static_cast<std::int64_t>(locate(IAREC)) + fd.io);
      }
    }
    if constexpr (!array) {
      if (write) std::memcpy(field, VALUES, sizeof(T));
      else if (!store) std::memcpy(VALUES, field, sizeof(T));
    } else if (!store) {
      const std::int32_t n = std::min(ndim, std::max(fd.la, 0));
      if (n > 0) std::memcpy(VALUES, field, static_cast<std::size_t>(n) * sizeof(T));
      *NLEN = fd.la;
    } else if (write) {
      const std::int32_t n = key_kind(fd.kind) ? fd.la : std::min(ndim, *NLEN);
      if (n > 0) std::memcpy(field, VALUES, static_cast<std::size_t>(n) * sizeof(T));
    }
    return true;
  }
}

template bool DSXONE<1>(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t*, std::int32_t, std::int32_t, std::int32_t*);
template bool DSXONE<2>(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t*, std::int32_t, std::int32_t, std::int32_t*);
template bool DSXONE<4>(std::int32_t, std::int32_t, std::int32_t, std::int32_t, float*, std::int32_t, std::int32_t, std::int32_t*);
template bool DSXONE<5>(std::int32_t, std::int32_t, std::int32_t, std::int32_t, float*, std::int32_t, std::int32_t, std::int32_t*);
template bool DSXONE<7>(std::int32_t, std::int32_t, std::int32_t, std::int32_t, double*, std::int32_t, std::int32_t, std::int32_t*);
template bool DSXONE<8>(std::int32_t, std::int32_t, std::int32_t, std::int32_t, double*, std::int32_t, std::int32_t, std::int32_t*);
template bool DSXONE<10>(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::string*, std::int32_t, std::int32_t, std::int32_t*);

void DSXXXX(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t ENTRY, std::span<const FieldArg> FIELDS) {
  const char* name = "DSXXXX";
  const std::int32_t level = CT(ICHCK);
  std::int32_t ierr = 0;
  const bool check5 = level == 5 || level < 1 || level > 5;
  if (level < 1 || level > 5) fatal(-2, name, {});
  if (check5) {
    const bool fetch_ok = JXXX == 2 || ((JXXX == 3 || JXXX == 4) && (ENTRY == 10 || ENTRY == 20 || ENTRY == 40));
    if (JXXX != 1 && !fetch_ok) return fatal(-102, name, {ENTRY, JXXX});
    DSICTB(1, IDTAB, ierr);
    for (const FieldArg& a : FIELDS) {
      if (a.idfld == -2) continue;
      if (a.idfld < 1 || a.idfld > DCT(dw::MXFLD)) return fatal(-41, name, {a.idfld, DCT(dw::MXFLD)});
      const std::int32_t kind = FLD(a.idfld, fw::KDFLD);
      if (kind < 101 || kind > 127) return fatal(-42, name, {a.idfld});
      if (class_of(kind) != a.cls) return fatal(-103, name, {ENTRY, a.idfld});
      if (FLD(a.idfld, fw::IDTBF) != IDTAB) return fatal(-84, name, {a.idfld, IDTAB});
    }
  }
  if (CT(CCDIR) <= 0) return fatal(-71, name, {});
  if (IDTAB < 1 || IDTAB > DCT(dw::MXTAB)) return fatal(-36, name, {IDTAB, DCT(dw::MXTAB)});
  if (level >= 4) RCA(IDTAB, aw::NAREC) += 1;
  const bool store = JXXX == 1;
  if (level >= 2) DSICAD(IDTAB, IAREC, ierr);
  // The record is found once; a key move, which may page other areas in, finds it again.
  std::int32_t k = locate(IAREC);
  DSPAGE(store ? 44 : 45, IAREC);
  for (const FieldArg& a : FIELDS) {
    if (a.idfld == -2) continue;
    // Identifiers and lengths guard the block: they are checked at every level.
    if (a.idfld < 1 || a.idfld > DCT(dw::MXFLD)) return fatal(-41, name, {a.idfld, DCT(dw::MXFLD)});
    const FieldWords fd = field_words(a.idfld);
    const std::int32_t kind = fd.kind;
    const int cls = class_of(kind);
    if (cls == 3 || cls == 6 || cls == 9) return fatal(-110, name, {kind, a.idfld});
    if (cls != a.cls) return fatal(-103, name, {ENTRY, a.idfld});
    const std::int32_t size = IA(k + 4);
    const std::int32_t off = fd.io, la = fd.la, ls = fd.ls;
    const bool eight = kind >= 119 && kind <= 121;
    const std::int32_t w = eight ? k + 2 * off : k + off;  // int index of the field's first word
    const bool variable = variable_kind(kind);
    Descriptor d;
    std::int32_t data = w;
    if (variable) {
      d = read_descriptor(kind, w);
      data = w + (eight ? 2 : 1) * d.distance;
    }
    const auto inside = [&](std::int64_t first, std::int64_t words) {
      return first >= k && words >= 0 && first + words <= static_cast<std::int64_t>(k) + size;
    };
    // A stored key moves its record in the index when the key's table is sorted (asked only for a store).
    const auto sorted = [&] { return key_kind(kind) && fd.ikt >= 1 && fd.ikt <= DCT(dw::MXTAB) && RCA(fd.ikt, aw::ISKEY) > 0; };
    switch (cls) {
      case 1:
        if (!inside(w, 1)) return fatal(-2, name, {});
        if (!store) {
          *a.ival = IA(w);
        } else if ((kind == 105 || kind == 112) && sorted()) {
          if (*a.ival != IA(w)) {
            std::int32_t out = 0;
            const std::int32_t key[1] = {*a.ival};
            DSIKYX(IDTAB, IAREC, w, a.idfld, 1, key, false, out);
            k = locate(IAREC);
            IA(k + off) = *a.ival;
          }
        } else {
          IA(w) = *a.ival;
        }
        break;
      case 4:
        if (!inside(w, 1)) return fatal(-2, name, {});
        if (store) std::memcpy(&IA(w), a.rval, 4);
        else std::memcpy(a.rval, &IA(w), 4);
        break;
      case 7:
        if (!inside(w, 2)) return fatal(-2, name, {});
        if (store) std::memcpy(&IA(w), a.dval, 8);
        else std::memcpy(a.dval, &IA(w), 8);
        break;
      case 2: case 5: case 8: {
        const std::int32_t esize = cls == 8 ? 2 : 1;  // int words per element
        const std::int32_t have = cls == 2 ? static_cast<std::int32_t>(a.iarr.size())
                                  : cls == 5 ? static_cast<std::int32_t>(a.rarr.size())
                                             : static_cast<std::int32_t>(a.darr.size());
        const std::int32_t ndim = std::min(a.ndim, have);
        const std::int32_t room = variable ? d.allocated : la;
        if (!inside(data, static_cast<std::int64_t>(room) * esize)) return fatal(-2, name, {});
        const auto copy_out = [&](std::int32_t n) {
          if (n <= 0) return;
          if (cls == 2) std::memcpy(a.iarr.data(), &IA(data), static_cast<std::size_t>(n) * 4);
          else if (cls == 5) std::memcpy(a.rarr.data(), &IA(data), static_cast<std::size_t>(n) * 4);
          else std::memcpy(a.darr.data(), &IA(data), static_cast<std::size_t>(n) * 8);
        };
        if (!store) {
          const std::int32_t n = variable ? current_length(d) : la;
          copy_out(std::min(ndim, std::max(n, 0)));
          *a.nlen = n;
          break;
        }
        const std::int32_t nlen = *a.nlen;
        const std::int32_t lo = variable ? 0 : 1;
        if (nlen < lo || nlen > room) return fatal(-104, name, {nlen, lo, room, IDTAB, a.idfld});
        if (variable) write_used(kind, w, nlen);
        if (key_kind(kind)) {
          if (have < la) return fatal(-97, name, {have, la, IDTAB, a.idfld});
          const std::span<const std::int32_t> key = a.iarr.first(static_cast<std::size_t>(la));
          if (!std::equal(key.begin(), key.end(), &IA(w))) {
            if (sorted()) {
              std::int32_t out = 0;
              DSIKYX(IDTAB, IAREC, w, a.idfld, la, key, false, out);
                k = locate(IAREC);
              data = k + off;
            }
            std::memcpy(&IA(data), key.data(), static_cast<std::size_t>(la) * 4);
          }
          break;
        }
        const std::int32_t n = std::min(ndim, nlen);
        if (n > 0) {
          if (cls == 2) std::memcpy(&IA(data), a.iarr.data(), static_cast<std::size_t>(n) * 4);
          else if (cls == 5) std::memcpy(&IA(data), a.rarr.data(), static_cast<std::size_t>(n) * 4);
          else std::memcpy(&IA(data), a.darr.data(), static_cast<std::size_t>(n) * 8);
        }
        break;
      }
      case 10: {
        const std::int32_t room = kind == 124 ? std::abs(d.allocated) : ls;
        if (!inside(data, words_for(std::max(room, 0)))) return fatal(-2, name, {});
        if (!store) {
          const std::int32_t n = kind == 124 ? current_length(d) : ls;
          unpack_into(*a.cval, data, std::min(n, room));
          *a.nlen = n;
          break;
        }
        const std::int32_t nlen = *a.nlen;
        const std::int32_t lo = kind == 124 ? 0 : 1;
        if (nlen < lo || nlen > room) return fatal(-106, name, {nlen, lo, room, IDTAB, a.idfld});
        if (kind == 124) write_used(kind, w, nlen);
        const std::int32_t L = std::max(nlen, 0);
        const std::string& text = *a.cval;
        if (kind == 127) {
          const std::string work = runenv::fit(text, 80).substr(0, static_cast<std::size_t>(std::min(L, 80)));
          const std::int32_t nw = words_for(ls);
          std::vector<std::int32_t> packed(static_cast<std::size_t>(nw));
          runenv::PACKCH(packed, work, nw);
          if (!std::equal(packed.begin(), packed.end(), &IA(w))) {
            if (sorted()) {
              std::int32_t out = 0;
              DSIKYX(IDTAB, IAREC, w, a.idfld, nw, packed, false, out);
                k = locate(IAREC);
              data = k + off;
            }
            std::copy(packed.begin(), packed.end(), &IA(data));
          }
          break;
        }
        const std::int32_t nw = words_for(nlen);
        runenv::PACKCH(block().subspan(static_cast<std::size_t>(data - 1), static_cast<std::size_t>(nw)),
                       std::string_view(text).substr(0, static_cast<std::size_t>(L)), nw);
        break;
      }
      case 11: {
        const std::int32_t per = words_for(ls);
        const std::int32_t room = kind == 126 ? std::abs(d.allocated) : la;
        if (!inside(data, static_cast<std::int64_t>(room) * per)) return fatal(-2, name, {});
        const std::int32_t ndim = std::min(a.ndim, static_cast<std::int32_t>(a.carr.size()));
        if (!store) {
          const std::int32_t n = kind == 126 ? current_length(d) : la;
          for (std::int32_t i = 0; i < std::min(ndim, std::min(n, room)); ++i)
            unpack_into(a.carr[static_cast<std::size_t>(i)], data + i * per, ls);
          *a.lstr = ls;
          *a.nlen = n;
          break;
        }
        const std::int32_t lstr = *a.lstr, nlen = *a.nlen;
        if (lstr < 1 || lstr > ls) return fatal(-106, name, {lstr, 1, ls, IDTAB, a.idfld});
        const std::int32_t lo = kind == 126 ? 0 : 1;
        if (nlen < lo || nlen > room) return fatal(-104, name, {nlen, lo, room, IDTAB, a.idfld});
        if (kind == 126) write_used(kind, w, nlen);
        for (std::int32_t i = 0; i < std::min(ndim, nlen); ++i) {
          const std::string& s = a.carr[static_cast<std::size_t>(i)];
          const std::int32_t nw = words_for(lstr);
          runenv::PACKCH(block().subspan(static_cast<std::size_t>(data + i * per - 1), static_cast<std::size_t>(nw)),
                         std::string_view(s).substr(0, static_cast<std::size_t>(lstr)), nw);
        }
        break;
      }
      default:
        return fatal(-2, name, {});
    }
  }
}

}  // namespace ds

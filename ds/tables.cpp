// ds/tables.cpp: tables and fields of a directory: DSTAB and DSFLD define them (or re-state them in verify
// mode), the checks DSICTB, DSICFL and DSICKY that every routine uses, and DSFLDL, a field's lengths in one
// record.
//
// A field's offset IOFLD counts units of its value size Z (4 bytes, 8 for kinds 119-121) from the record's
// first word; ILTAB is the fixed part's length in bytes, negative once the table has a variable field.
// Example: a table of a 101 and a 119 field: the integer at IOFLD 5 (byte 20), the double at IOFLD 3 (byte
// 24), ILTAB 32.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ds/internal.hpp"
#include "runenv/fields.hpp"
#include "runenv/text.hpp"

namespace ds {

namespace {

// Alignment unit of a field: DSFLD rounds the table's length up to a multiple of it, so the
// division that gives IOFLD is exact. Kinds 104, 111, 118 and 122 take 8 bytes in fixed_size but
// still align to 4.
std::int32_t value_size(std::int32_t kind) { return kind >= 119 && kind <= 121 ? 8 : 4; }

// The field's size in bytes in the fixed part; negative for the variable kinds (their descriptor).
std::int32_t fixed_size(std::int32_t kind, std::int32_t la, std::int32_t ls) {
  // Character lengths are rounded up to whole words: LS 5 gives 4 * (4 / 4 + 1) = 8 bytes, LS 4
  // gives 4.
  const std::int32_t chars = 4 * ((ls - 1) / 4 + 1);
  switch (kind) {
    case 101: case 105: case 108: case 112: case 115: return 4;
    case 102: case 106: case 107: case 109: case 113: case 114: case 116: return 4 * la;
    case 104: case 111: case 118: case 122: return 8;
    case 119: return 8;
    case 120: return 8 * la;
    case 123: case 127: return chars;
    case 125: return la * chars;
    // Three descriptor values of 4 bytes, which DSRECV fills with the length, -1 and the distance
    // to the data; kind 121 holds them as three doubles, hence 24. The minus sign makes DSFLD turn
    // ILTAB negative.
    case 103: case 110: case 117: case 124: case 126: return -12;
    case 121: return -24;
    default: return 0;
  }
}

// AT is a DSCOMN index counted from 1, while the span counts from 0, hence AT - 1. Each word
// yields four characters.
std::string unpacked(std::int32_t at, std::int32_t words) {
  std::string s(static_cast<std::size_t>(4 * words), ' ');
  runenv::UNPKCH(s, block().subspan(static_cast<std::size_t>(at - 1), static_cast<std::size_t>(words)), words);
  return s;
}

// The text goes through fit with the width of its place, 16 characters for a name of 4 words and
// 72 for a text of 18, so that only the given words are written.
void pack(std::int32_t at, const std::string& text, std::int32_t words) {
  runenv::PACKCH(block().subspan(static_cast<std::size_t>(at - 1), static_cast<std::size_t>(words)),
                 runenv::fit(text, static_cast<std::size_t>(4 * words)), words);
}

// The name sought passes through the same 16-character fit that pack applied when the name was
// stored; otherwise a name of another length would not match its own entry.
bool same_name(std::int32_t at, const std::string& name) { return unpacked(at, 4) == runenv::fit(name, 16); }

// One counter per directory slot, returned by reference so that DSTAB and DSFLD can raise it and
// carry on with the description.
std::int32_t& description_errors() { return IA(CT(OFNED) + CT(CCDIR)); }

// The check level of identifiers in mode 52, from the directory's status.
std::int32_t level_of_status() {
  // Level 4 asks for a free identifier, 2 for a defined one; 3 checks a table number's range only,
  // and for a field also that a table is current. 0 marks an unexpected status, which DSTAB and
  // DSFLD treat as fatal -2.
  switch (IA(CT(OFDOS) + CT(CCDIR))) {
    case 55: return 4;
    case 56: return 3;
    case 57: return 2;
    default: return 0;
  }
}

// Slot search by name over 1..N (name at word W of an entry): a slot whose name matches (verify) or the
// first free one; 0 when neither exists.
struct Slot { std::int32_t id = 0; bool verify = false; };
// The search runs to the end even after a free slot is found, because the name may stand further
// on. With slot 1 = A, 2 free and 3 = B, looking for B gives {3, true} and looking for C gives {2,
// false}.
template <class Used, class NameAt>
Slot find_slot(std::int32_t n, const std::string& name, Used used, NameAt name_at) {
  Slot s;
  std::int32_t free = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    if (used(i)) {
      if (same_name(name_at(i), name)) return {i, true};
    } else if (free == 0) {
      free = i;
    }
  }
  s.id = free;
  return s;
}

}  // namespace

// Makes a table current for the DSFLD calls that follow. Outside mode 52 an IDTAB of 0 is resolved
// by name and handed back; otherwise the caller's number is used. An entry already in use is
// verified rather than redefined, and most mismatches are counted without stopping.
void DSTAB(std::int32_t& IDTAB, const std::string& NMTAB, std::int32_t INIST, const std::string& TXTAB) {
  if (CT(CCDIR) <= 0) return fatal(-71, "DSTAB ", {});
  const bool mode52 = IA(CT(OFPMD) + CT(CCDIR)) == 52;
  const std::int32_t mxtab = DCT(dw::MXTAB);
  if (CT(ICHCK) == 5) {
    if (mode52) {
      std::int32_t ierr = 0;
      const std::int32_t level = level_of_status();
      if (level == 0) return fatal(-2, "DSTAB ", {});
      DSICTB(level, IDTAB, ierr);
      if (ierr != 0) ++description_errors();
    }
    if (INIST != 21 && INIST != -2) {
      static_cast<void>(report(-34, "DSTAB ", {INIST, IDTAB}));  // counted
      ++description_errors();
    }
  }
  bool verify = false;
  if (mode52 || IDTAB != 0) {
    if (IDTAB < 1 || IDTAB > mxtab) {  // never an index outside the tables table
      static_cast<void>(report(-31, "DSTAB ", {IDTAB, mxtab}));  // counted
      ++description_errors();
      return;
    }
    // A nonzero ICODE marks the entry as taken. Even under a different name it is then only
    // verified, so the stored name, length and record chain are not overwritten.
    if (TAB(IDTAB, tw::ICODE) != 0) {
      if (same_name(CT(OFTAB) + 29 * IDTAB + tw::NMTAB - 1, NMTAB)) {
        verify = true;
      } else {
        static_cast<void>(report(-35, "DSTAB ", {0, 0, IDTAB}, "NMTAB"));  // counted
        ++description_errors();
        verify = true;
      }
    }
  } else {
    const Slot s = find_slot(
        mxtab, NMTAB, [](std::int32_t t) { return TAB(t, tw::ICODE) != 0; },
        [](std::int32_t t) { return CT(OFTAB) + 29 * t + tw::NMTAB - 1; });
    if (s.id == 0) {
      static_cast<void>(report(-31, "DSTAB ", {mxtab + 1, mxtab}));  // counted
      ++description_errors();
      return;
    }
    IDTAB = s.id;
    verify = s.verify;
  }
  // SZMIN takes in the table defined before this one.
  const std::int32_t before = DCT(dw::IDTBC);
  if (before == 0) {
    DCT(dw::SZMIN) = 6;
  } else {
    // The previous table's length is final only now that its fields have been given, so SZMIN lags
    // one table behind. ILTAB 32 gives 31 / 4 + 2 = 9 words, made 10 because DSIDAL allocates even
    // sizes. The sign, set by variable fields, is dropped first.
    const std::int32_t n = std::abs(TAB(before, tw::ILTAB));
    std::int32_t w = (n - 1) / 4 + 2;
    if (w % 2 != 0) ++w;
    // The starting value 6 is replaced outright; after that the smallest size wins, so 10 followed
    // by 8 leaves 8. DSIDAL does not split off a remainder smaller than this.
    DCT(dw::SZMIN) = DCT(dw::SZMIN) == 6 ? w : std::min(DCT(dw::SZMIN), w);
  }
  DCT(dw::IDTBC) = IDTAB;
  if (!verify) {
    // With no current field, the first DSFLD of this table starts a chain of its own instead of
    // linking to the previous table's last field.
    DCT(dw::IDFLC) = 0;
    // The five header words of a record take 20 bytes, so a first field of 4-byte values gets
    // IOFLD 5.
    TAB(IDTAB, tw::ILTAB) = 20;
    TAB(IDTAB, tw::INIST) = INIST;
    TAB(IDTAB, tw::ICODE) = 22;
    pack(CT(OFTAB) + 29 * IDTAB + tw::NMTAB - 1, NMTAB, 4);
  } else {
    if (INIST != TAB(IDTAB, tw::INIST)) {
      static_cast<void>(report(-34, "DSTAB ", {INIST, IDTAB}));  // counted
      ++description_errors();
    }
    if (TAB(IDTAB, tw::ICODE) != 22) {
      static_cast<void>(report(-35, "DSTAB ", {22, TAB(IDTAB, tw::ICODE), IDTAB}, "ICODE"));  // counted
      ++description_errors();
    }
  }
  // The descriptive text is stored again in verify mode too; it is not compared.
  pack(CT(OFTAB) + 29 * IDTAB + tw::TXTAB - 1, TXTAB, 18);
  if (!verify) {
    // -1 means no record. This is limited to new tables, since resetting these words in verify
    // mode would cut off the existing records.
    RCA(IDTAB, aw::IAFST) = RCA(IDTAB, aw::IALST) = RCA(IDTAB, aw::ISKEY) = -1;
    RCA(IDTAB, aw::IATBL) = RCA(IDTAB, aw::IATB2) = -1;
  }
}

// Adds a field to the table of the latest DSTAB: it finds the slot, links it into the field chain,
// gives it an offset and lengthens the fixed part. The order of calls therefore fixes the record
// layout. A field already defined is only compared with its stored description.
void DSFLD(std::int32_t& IDFLD, const std::string& NMFLD, std::int32_t KDFLD, std::int32_t& IKTAB, std::int32_t LBLCK,
           std::int32_t LAFLD, std::int32_t LSFLD, const std::string& TXFLD) {
  if (CT(CCDIR) <= 0) return fatal(-71, "DSFLD ", {});
  const bool mode52 = IA(CT(OFPMD) + CT(CCDIR)) == 52;
  const std::int32_t mxfld = DCT(dw::MXFLD), mxtab = DCT(dw::MXTAB);
  const bool keyed = key_kind(KDFLD) || dynamic_kind(KDFLD);
  // Counts the error but does not stop by itself; where the definition cannot go on, the caller
  // writes return error(...).
  const auto error = [&](std::int32_t code, std::initializer_list<std::int32_t> v, const std::string& text = " ") {
    static_cast<void>(report(code, "DSFLD ", v, text));  // counted: DSDIRU reports them as -60
    ++description_errors();
  };
  if (CT(ICHCK) == 5) {
    std::int32_t ierr = 0;
    if (mode52) {
      const std::int32_t level = level_of_status();
      if (level == 0) return fatal(-2, "DSFLD ", {});
      DSICFL(level, IDFLD, ierr);
      if (ierr != 0) ++description_errors();
    }
    if (KDFLD < 101 || KDFLD > 127) error(-45, {KDFLD, IDFLD});
    if (keyed) {
      if (mode52) {
        DSICTB(level_of_status(), IKTAB, ierr);
        if (ierr != 0) ++description_errors();
      }
      if (LBLCK < 2) error(-46, {LBLCK, IDFLD});
    } else {
      if (IKTAB != -2) error(-47, {IKTAB, IDFLD});
      if (LBLCK != -2) error(-48, {LBLCK, IDFLD});
    }
    // -2 is the required entry for a length that does not apply: a kind without an array must give
    // exactly -2, an array kind at least 1. The character length below follows the same rule.
    if (array_kind(KDFLD) ? LAFLD < 1 : LAFLD != -2) error(array_kind(KDFLD) ? -49 : -50, {LAFLD, IDFLD});
    if (KDFLD == 127 && (LSFLD < 1 || LSFLD > JMXCKY)) error(-51, {LSFLD, JMXCKY, IDFLD});
    if (character_kind(KDFLD) ? LSFLD < 1 : LSFLD != -2) error(character_kind(KDFLD) ? -52 : -53, {LSFLD, IDFLD});
  }
  // Without the checks (below level 5) a caller's lengths are still kept within what the record can hold.
  const std::int32_t T = DCT(dw::IDTBC);
  if (T < 1 || T > mxtab) return static_cast<void>(report(-44, "DSFLD ", {}));
  bool verify = false;
  if (mode52 || IDFLD != 0) {
    if (IDFLD < 1 || IDFLD > mxfld) return error(-55, {IDFLD, mxfld});
    if (FLD(IDFLD, fw::KDFLD) != 0) {
      verify = true;
      if (!same_name(CT(OFFLD) + 31 * IDFLD + fw::NMFLD - 1, NMFLD)) error(-54, {0, 0, IDFLD}, "NMFLD of IDFLD");
    }
  } else {
    const Slot s = find_slot(
        mxfld, NMFLD, [](std::int32_t f) { return FLD(f, fw::KDFLD) != 0; },
        [](std::int32_t f) { return CT(OFFLD) + 31 * f + fw::NMFLD - 1; });
    if (s.id == 0) return error(-55, {mxfld + 1, mxfld});
    IDFLD = s.id;
    verify = s.verify;
  }
  // Record routines such as DSIRCI walk a table's fields from IFFLD, so the first field given must
  // be entered here.
  if (TAB(T, tw::IFFLD) == 0) TAB(T, tw::IFFLD) = IDFLD;
  const std::int32_t C = DCT(dw::IDFLC);
  if (!verify) {
    FLD(IDFLD, fw::KDFLD) = KDFLD;
    FLD(IDFLD, fw::IPFLD) = C;
    // Inserts the field after the current one, C, and keeps whatever followed C. If field 7 comes
    // after field 4 at the end of the chain, 7 gets previous 4 and next 0, and 4 gets next 7.
    const std::int32_t next = C > 0 ? FLD(C, fw::INFLD) : 0;
    FLD(IDFLD, fw::INFLD) = next;
    if (C > 0) FLD(C, fw::INFLD) = IDFLD;
    if (next > 0) FLD(next, fw::IPFLD) = IDFLD;
  } else if (FLD(IDFLD, fw::KDFLD) != KDFLD) {
    error(-54, {KDFLD, FLD(IDFLD, fw::KDFLD), IDFLD}, "KDFLD");
  }
  // Moved on in verify mode as well, so the next field given is placed after this one.
  DCT(dw::IDFLC) = IDFLD;
  if (verify) {
    if (FLD(IDFLD, fw::IDTBF) != T) error(-54, {T, FLD(IDFLD, fw::IDTBF), IDFLD}, "IDTBC");
    if (FLD(IDFLD, fw::LAFLD) != LAFLD) error(-54, {LAFLD, FLD(IDFLD, fw::LAFLD), IDFLD}, "LAFLD");
    if (FLD(IDFLD, fw::LSFLD) != LSFLD) error(-54, {LSFLD, FLD(IDFLD, fw::LSFLD), IDFLD}, "LSFLD");
    if (keyed) {
      // A caller that leaves IKTAB 0 receives the stored number, which also lets the IKTAB
      // comparison below succeed.
      if (!mode52 && IKTAB == 0) IKTAB = FLD(IDFLD, fw::IKTAB);
      const std::int32_t kt = FLD(IDFLD, fw::IKTAB);
      if (kt >= 1 && kt <= mxtab && !same_name(CT(OFTAB) + 29 * kt + tw::NMTAB - 1, NMFLD))
        error(-54, {0, 0, IDFLD}, "NMTAB of IKTAB");
    }
    if (IKTAB != FLD(IDFLD, fw::IKTAB)) error(-54, {IKTAB, FLD(IDFLD, fw::IKTAB), IDFLD}, "IKTAB");
    if (LBLCK != FLD(IDFLD, fw::LBLCK)) error(-54, {LBLCK, FLD(IDFLD, fw::LBLCK), IDFLD}, "LBLCK");
    // Leaving here keeps a verified field from being added to the table's length and field counts
    // a second time.
    return;
  }
  FLD(IDFLD, fw::IDTBF) = T;
  FLD(IDFLD, fw::LAFLD) = LAFLD;
  FLD(IDFLD, fw::LSFLD) = LSFLD;
  if (keyed) {
    if (mode52 || IKTAB != 0) {
      if (IKTAB < 1 || IKTAB > mxtab) return error(-31, {IKTAB, mxtab});
      if (TAB(IKTAB, tw::ICODE) != 0) error(-32, {IKTAB});
    } else {
      // A key table bears the name of its field. If that name is already taken, IKTAB stays 0 and
      // the range test at the end skips the key table's setup.
      const Slot s = find_slot(
          mxtab, NMFLD, [](std::int32_t t) { return TAB(t, tw::ICODE) != 0; },
          [](std::int32_t t) { return CT(OFTAB) + 29 * t + tw::NMTAB - 1; });
      if (s.verify) {
        error(-54, {0, 0, IDFLD}, "NMTAB of IKTAB");
      } else if (s.id == 0) {
        return error(-31, {mxtab + 1, mxtab});
      } else {
        IKTAB = s.id;
      }
    }
  }
  FLD(IDFLD, fw::IKTAB) = keyed ? IKTAB : -2;
  FLD(IDFLD, fw::LBLCK) = LBLCK;
  pack(CT(OFFLD) + 31 * IDFLD + fw::NMFLD - 1, NMFLD, 4);
  pack(CT(OFFLD) + 31 * IDFLD + fw::TXFLD - 1, TXFLD, 18);
  // Offset and the fixed part's new length.
  const std::int32_t Z = value_size(KDFLD);
  std::int32_t L = TAB(T, tw::ILTAB);
  const std::int32_t a = std::abs(L);
  // Pads the length to the field's unit and keeps its sign. From 28 bytes a kind 119 field moves
  // to 32 and gets IOFLD 4; from -28 the length becomes -32.
  if (a % Z != 0) {
    const std::int32_t up = a + (Z - a % Z);
    L = L < 0 ? -up : up;
  }
  FLD(IDFLD, fw::IOFLD) = std::abs(L) / Z;
  const std::int32_t S = fixed_size(KDFLD, LAFLD, LSFLD);
  // Once negative, the length stays negative while its magnitude grows: 24 with a kind 103 field
  // becomes -36, and a 101 field after it gives -40.
  TAB(T, tw::ILTAB) = L > 0 && S > 0 ? L + S : -(std::abs(L) + std::abs(S));
  if (variable_kind(KDFLD)) ++TAB(T, tw::IVFLD);
  // The count goes up for every key field, but only the one that brings it to 1 is entered as the
  // table's first key.
  if (key_kind(KDFLD) && ++TAB(T, tw::NOKEY) == 1) TAB(T, tw::IFKEY) = IDFLD;
  // Sets up the key table as an entry of its own. Its ICODE holds the field's kind instead of the
  // 22 of an ordinary table, and its positive ISKEY is what DSICKY looks for when SORTED is asked.
  if (keyed && IKTAB >= 1 && IKTAB <= mxtab) {
    TAB(IKTAB, tw::INIST) = -2;
    TAB(IKTAB, tw::ICODE) = KDFLD;
    TAB(IKTAB, tw::ILTAB) = 20;
    TAB(IKTAB, tw::IFFLD) = IDFLD;
    pack(CT(OFTAB) + 29 * IKTAB + tw::NMTAB - 1, NMFLD, 4);
    RCA(IKTAB, aw::ISKEY) = two_order_kind(KDFLD) ? 3 : 1;
    RCA(IKTAB, aw::IAFST) = RCA(IKTAB, aw::IALST) = RCA(IKTAB, aw::IATBL) = RCA(IKTAB, aw::IATB2) = -1;
  }
}

// Levels 1 and 2 require a defined table, 4 a free number, 3 only a number in range. Level 1
// reports its own codes, -36 and -37, where level 2 gives -31 and -33.
void DSICTB(std::int32_t LEVEL, std::int32_t IDTAB, std::int32_t& IERR) {
  IERR = 0;
  if (CT(CCDIR) <= 0) {
    IERR = -71;
    return fatal(-71, "DSICTB", {});
  }
  const std::int32_t mxtab = DCT(dw::MXTAB);
  const auto fail = [&](std::int32_t code, std::initializer_list<std::int32_t> v) {
    IERR = report(code, "DSICTB", v);
  };
  // The range comes first because the level tests index the tables table with IDTAB.
  if (IDTAB < 1 || IDTAB > mxtab) return fail(LEVEL == 1 ? -36 : -31, {IDTAB, mxtab});
  switch (LEVEL) {
    case 1: case 2:
      if (TAB(IDTAB, tw::ICODE) == 0) fail(LEVEL == 1 ? -37 : -33, {IDTAB});
      break;
    case 3: break;
    case 4:
      if (TAB(IDTAB, tw::ICODE) != 0) fail(-32, {IDTAB});
      break;
    default: fail(-2, {});
  }
}

// Works like DSICTB for field numbers, except that levels 3 and 4 also require a current table,
// because a new field has to belong to one.
void DSICFL(std::int32_t LEVEL, std::int32_t IDFLD, std::int32_t& IERR) {
  IERR = 0;
  if (CT(CCDIR) <= 0) {
    IERR = -71;
    return fatal(-71, "DSICFL", {});
  }
  const std::int32_t mxfld = DCT(dw::MXFLD);
  const auto fail = [&](std::int32_t code, std::initializer_list<std::int32_t> v) {
    IERR = report(code, "DSICFL", v);
  };
  if (IDFLD < 1 || IDFLD > mxfld) return fail(LEVEL == 1 ? -41 : -55, {IDFLD, mxfld});
  switch (LEVEL) {
    case 1: case 2:
      if (FLD(IDFLD, fw::KDFLD) == 0) fail(LEVEL == 1 ? -42 : -57, {IDFLD});
      break;
    case 3:
      if (DCT(dw::IDTBC) == 0) fail(-44, {});
      break;
    case 4:
      if (FLD(IDFLD, fw::KDFLD) != 0) fail(-56, {IDFLD});
      else if (DCT(dw::IDTBC) == 0) fail(-44, {});
      break;
    default: fail(-2, {});
  }
}

// Checks that a field can serve as the key a caller expects. KTYPE 0 accepts any key kind, 1 kinds
// 105 and 112, 2 kind 127, 3 kinds 106, 107, 113 and 114. For 2 and 3 LENGTH must be at least the
// field's defined length.
void DSICKY(std::int32_t IDTAB, std::int32_t IDFLD, std::int32_t KTYPE, bool SORTED, std::int32_t LENGTH, std::int32_t& IERR) {
  IERR = 0;
  DSICTB(1, IDTAB, IERR);
  if (IERR != 0) return;
  DSICFL(1, IDFLD, IERR);
  if (IERR != 0) return;
  const auto fail = [&](std::int32_t code, std::initializer_list<std::int32_t> v) {
    IERR = report(code, "DSICKY", v);
  };
  // Both numbers may be valid on their own and still not belong together.
  if (FLD(IDFLD, fw::IDTBF) != IDTAB) return fail(-84, {IDFLD, IDTAB});
  const std::int32_t k = FLD(IDFLD, fw::KDFLD);
  switch (KTYPE) {
    case 0:
      if (!key_kind(k)) return fail(-92, {IDFLD});
      break;
    case 1:
      if (k != 105 && k != 112) return fail(-93, {IDFLD});
      break;
    case 2:
      if (k != 127) return fail(-94, {IDFLD});
      if (LENGTH < FLD(IDFLD, fw::LSFLD)) return fail(-96, {LENGTH, FLD(IDFLD, fw::LSFLD), IDTAB, IDFLD});
      break;
    case 3:
      if (k != 106 && k != 107 && k != 113 && k != 114) return fail(-95, {IDFLD});
      if (LENGTH < FLD(IDFLD, fw::LAFLD)) return fail(-97, {LENGTH, FLD(IDFLD, fw::LAFLD), IDTAB, IDFLD});
      break;
    default:
      fail(-2, {});
      if (!key_kind(k)) return fail(-92, {IDFLD});
  }
  if (SORTED) {
    const std::int32_t kt = FLD(IDFLD, fw::IKTAB);
    // The range tests stand before RCA so that a bad key table number is not used as an index.
    if (kt < 1 || kt > DCT(dw::MXTAB) || RCA(kt, aw::ISKEY) <= 0) fail(-98, {IDFLD});
  }
}

// Gives a field's lengths in one record, with -2 for each that does not apply. Fixed kinds are
// answered from the field's description; variable kinds need the record's descriptor.
void DSFLDL(std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD, std::int32_t& LA1, std::int32_t& LA2,
            std::int32_t& LS1, std::int32_t& LS2) {
  LA1 = LA2 = LS1 = LS2 = -2;
  std::int32_t ierr = 0;
  const std::int32_t level = CT(ICHCK);
  if (level < 1 || level > 5) fatal(-2, "DSFLDL", {});
  // Should fatal return for a level outside 1 to 5, the identifiers are still checked as at level
  // 5.
  if (level == 5 || level < 1 || level > 5) {
    DSICTB(1, IDTAB, ierr);
    DSICFL(1, IDFLD, ierr);
  }
  if (level >= 2) DSICAD(IDTAB, IAREC, ierr);
  if (IDFLD < 1 || IDFLD > DCT(dw::MXFLD)) return;  // never an index outside the fields table
  const FieldWords fd = field_words(IDFLD);
  const std::int32_t k = fd.kind, la = fd.la, ls = fd.ls, off = fd.io;
  // The descriptor's first two values, read in the record after it is paged in.
  const auto descriptor = [&](std::int32_t& d1, std::int32_t& d2) {
    const std::int32_t r = locate(IAREC);
    if (k == 117) {
      float a, b;
      // Kind 117 keeps its descriptor as floats, as DSRECV writes it, so the bits are copied out
      // and rounded back to integers.
      std::memcpy(&a, &IA(r + off), 4);
      std::memcpy(&b, &IA(r + off + 1), 4);
      d1 = static_cast<std::int32_t>(std::lround(a));
      d2 = static_cast<std::int32_t>(std::lround(b));
    } else if (k == 121) {
      double a, b;
      // IOFLD counts 8-byte units here, so it is doubled to get words: with IOFLD 3 the two values
      // lie at r + 6 and r + 8.
      std::memcpy(&a, &IA(r + 2 * off), 8);
      std::memcpy(&b, &IA(r + 2 * off + 2), 8);
      d1 = static_cast<std::int32_t>(std::lround(a));
      d2 = static_cast<std::int32_t>(std::lround(b));
    } else {
      d1 = IA(r + off);
      d2 = IA(r + off + 1);
    }
  };
  std::int32_t d1 = -2, d2 = -2;
  switch (k) {
    case 101: case 105: case 108: case 112: case 115: case 119: break;
    // A fixed array has one length, given in both results; for the variable kinds the two come
    // from the descriptor and can differ, the second being -1 in a record just made by DSRECV.
    case 102: case 106: case 107: case 109: case 113: case 114: case 116: case 120: LA1 = LA2 = la; break;
    case 103: case 110: case 117: case 121: descriptor(d1, d2); LA1 = d1; LA2 = d2; break;
    case 123: case 127: LS1 = LS2 = ls; break;
    case 124: descriptor(d1, d2); LS1 = d1; LS2 = d2; break;
    case 125: LA1 = LA2 = la; LS1 = LS2 = ls; break;
    case 126: descriptor(d1, d2); LA1 = d1; LA2 = d2; LS1 = LS2 = ls; break;
    case 104: case 111: case 118: case 122: fatal(-110, "DSFLDL", {k, IDFLD}); break;
    default: fatal(-2, "DSFLDL", {});
  }
}

}  // namespace ds

// ifrecords/result_sets.cpp: result sets on a direct-access results file. A set is found by its reference
// through a "RESULTS " entry of the file key table, which points to the header of the set's directory
// group "PTAB    "; that group's table lists the header positions of the set's groups. PSEL73 closes the
// set being written, CSEL73 selects a set on the input and restores its groups into the directory,
// RSEL73 releases the groups of the current files.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dhs/dhs.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "iftoolkit/toolkit.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"

namespace ifrecords {

namespace {

using detail::dhs_failed;
using detail::eight;
using detail::print;
using detail::error_return;
using detail::KeyEntry;
using detail::read_key;

namespace ed = platform::edit;




std::string unpack(I8 F, std::vector<std::int32_t> words) {
  dhs::SWPK00(F, std::span<std::int32_t>(words).first(3));
  std::string k(8, ' ');
  I8 nchar = 0, nwords = 0;
  dhs::PKTX00(k, nchar, std::span<std::int32_t>(words).first(3), nwords, 2);
  return k;
}

std::array<std::int32_t, 3> pack(const std::string& key) {
  std::array<std::int32_t, 3> w{};
  std::string k = eight(key);
  I8 nchar = 8, nwords = 0;
  dhs::PKTX00(k, nchar, std::span<std::int32_t>(w), nwords, 1);
  return w;
}

void write_key(I8 F, I8 pos, const std::string& key, const std::array<std::int32_t, 4>& d) {
  const std::array<std::int32_t, 3> k = pack(key);
  const std::array<std::int32_t, 8> w{k[0], k[1], k[2], 5, d[0], d[1], d[2], d[3]};
  I8 p = pos;
  dhs::MAWS02(F, p, 8, w);
}

// N integer positions from H of MD-file F.
bool read_units(I8 F, I8 h, I8 n, std::vector<std::int64_t>& out) {
  out.assign(static_cast<std::size_t>(std::max<I8>(n, 0)), 0);
  if (n <= 0) return true;
  I8 p = h;
  for (I8 done = 0; done < n; done += 1024) {
    const I8 m = std::min<I8>(1024, n - done);
    dhs::MARI02(F, p, m, std::span<std::int64_t>(out).subspan(static_cast<std::size_t>(done), static_cast<std::size_t>(m)));
    if (dhs_failed()) return false;
  }
  return true;
}

// The packed group name of a header from its first three units.
std::string header_name(I8 F, const std::vector<std::int64_t>& u, bool wide) {
  std::vector<std::int32_t> w(3, 0);
  if (wide) {
    std::memcpy(w.data(), u.data(), 12);
  } else {
    for (std::size_t k = 0; k < 3; ++k) w[k] = static_cast<std::int32_t>(u[k]);
  }
  return unpack(F, w);
}

}  // namespace

namespace {

// The words of key-table entry K from its count word on (H[0] = n, H[k] = dk; n alone when outside 1..100).
bool entry_words(const dhs::KeyTableEntry& k, KeyEntry& e) {
  e.key = k.key;
  const I8 n = k.n();
  if (n < 1 || n > 100) {
    e.h.assign(1, static_cast<std::int32_t>(n));
    return true;
  }
  e.h.assign(static_cast<std::size_t>(n), 0);
  return k.read(e.h);
}

}  // namespace

bool detail::read_key(I8 F, I8 pos, KeyEntry& e) {
  dhs::KeyTableEntry k;
  return dhs::read_key_entry(F, pos, k) && entry_words(k, e);
}

detail::ResultSetIndex& detail::result_set_index() {
  static ResultSetIndex index;
  return index;
}

namespace {

using Index = detail::ResultSetIndex;

// The set a search looks for: reference REF; with ANY_FOR_ZERO a reference of 0 takes the first set.
// TO_END: the walk goes on to "IEND" whatever it passes.
struct Wanted {
  I4 ref = 0;
  bool any_for_zero = false;
  bool to_end = false;
  bool takes(I4 d1) const { return !to_end && (d1 == ref || (any_for_zero && ref == 0)); }
};

// How a search of a key table for a result set ended: the set's entry and its words read from the file,
// no set of that reference up to "IEND", or where and how the walk broke (the key of the entry it broke
// at, when that entry was read).
struct SetSearch {
  enum Outcome { FOUND, NOT_FOUND, UNREADABLE, BACKWARD, ENDLESS } outcome = NOT_FOUND;
  std::size_t entry = Index::NONE;
  KeyEntry words{};
  I8 pos = 0;
  std::string broke{};
};

bool is_key(const std::string& key, const char* eight_characters) { return key == eight_characters; }

// Walks file F's key table on from where X left off, committing each entry it passes (invariant (1)-(3)),
// to the first "RESULTS " entry that W takes, "IEND" or a break (4).
SetSearch walk_on(I8 F, Index::File& x, const Wanted& W) {
  SetSearch s;
  if (!x.entries.empty() && x.next <= x.entries.back().pos) {  // the last entry leads nowhere further on
    s.outcome = SetSearch::ENDLESS;
    return s;
  }
  bool unreadable = false;
  const dhs::KeyTableWalk w = dhs::walk_key_table(
      F,
      [&](const dhs::KeyTableEntry& k) -> I8 {
        KeyEntry e;
        if (!entry_words(k, e)) return unreadable = true, 0;
        I8 itype = x.itype, limit = x.limit, next = k.after();
        bool stop = false, other = false;
        if (is_key(e.key, "TREMAL  ") || is_key(e.key, "SCRATCH ")) {
          itype = e.n() > 3 ? e.data(3) : 1;
        } else if (is_key(e.key, "ALLOCATE")) {
        } else if (is_key(e.key, "RESULTS ")) {
          stop = W.takes(e.data(1));
        } else if (is_key(e.key, "IEXT    ")) {
          next = e.position(x.itype);
          if (next <= k.pos) {
            s.outcome = SetSearch::BACKWARD, s.pos = k.pos, s.broke = e.key;
            return 0;
          }
          limit = next + (x.itype == 2 ? e.data(4) : e.data(3)) - 1;
        } else if (is_key(e.key, "IEND    ")) {
          stop = true;
        } else {
          other = true;
          if (x.other + 1 >= 1000 || e.n() > 100) next = k.pos;  // no way on
        }
        if (!stop && next <= k.pos) {
          s.broke = e.key;
          return k.pos;
        }
        const std::size_t idx = x.entries.size();
        x.entries.push_back({e.key, k.pos, x.itype});
        if (is_key(e.key, "ALLOCATE")) x.allocate.push_back(idx);
        if (is_key(e.key, "RESULTS ")) {
          x.sets.try_emplace(e.data(1), idx);
          if (x.first == Index::NONE) x.first = idx;
        }
        if (other) ++x.other;
        x.itype = itype, x.limit = limit, x.next = next;
        if (!stop) return next;
        if (is_key(e.key, "IEND    ")) {
          x.ended = true;
        } else {
          s.outcome = SetSearch::FOUND, s.entry = idx, s.words = std::move(e);
        }
        return 0;
      },
      x.next, static_cast<int>(x.entries.size()));
  if (unreadable || w.end == dhs::KeyTableWalk::UNREADABLE) {
    s.outcome = SetSearch::UNREADABLE, s.pos = w.pos;
  } else if (w.end == dhs::KeyTableWalk::ENDLESS) {
    s.outcome = SetSearch::ENDLESS;
  }
  return s;
}

// The result set W wants on direct-access file F: found through the index where it knows the entry (read
// back from the file to confirm it, (5)), else by walking the key table on from where the index left off.
SetSearch search_sets(I8 F, const Wanted& W) {
  if (dhs_failed()) {  // no transfer goes through: the walk fails at its first entry
    SetSearch s;
    s.outcome = SetSearch::UNREADABLE, s.pos = 1;
    return s;
  }
  Index::File& x = detail::result_set_index().files[F];
  const std::size_t most = dhs::KEY_TABLE_MOST;  // entries beyond it lie beyond every walk
  for (int fresh = 0; fresh < 2; ++fresh) {
    std::size_t j = Index::NONE;
    if (W.any_for_zero && W.ref == 0) j = x.first;
    else if (const auto at = x.sets.find(W.ref); at != x.sets.end()) j = at->second;
    if (j != Index::NONE && j < most) {
      SetSearch s;
      s.outcome = SetSearch::FOUND, s.entry = j;
      if (!detail::read_key(F, x.entries[j].pos, s.words)) {
        s.outcome = SetSearch::UNREADABLE, s.pos = x.entries[j].pos;
        return s;
      }
      if (is_key(s.words.key, "RESULTS ") && W.takes(s.words.data(1))) return s;
    } else if (x.ended && x.entries.size() > most) {
      SetSearch s;
      s.outcome = SetSearch::ENDLESS;
      return s;
    } else if (x.ended) {
      KeyEntry e;
      if (!detail::read_key(F, x.entries.back().pos, e)) {
        SetSearch s;
        s.outcome = SetSearch::UNREADABLE, s.pos = x.entries.back().pos;
        return s;
      }
      if (is_key(e.key, "IEND    ")) return SetSearch{};
    } else {
      return walk_on(F, x, W);
    }
    x = Index::File{};  // the file says otherwise: its table is walked again
  }
  return walk_on(F, x, W);
}

}  // namespace

bool detail::ResultSetIndex::consistent() const {
  for (const auto& [F, x] : files) {
    File fresh;
    Wanted all;
    all.to_end = true;
    walk_on(F, fresh, all);
    const std::size_t n = x.entries.size();
    if (n > fresh.entries.size() || (x.ended && (!fresh.ended || n != fresh.entries.size()))) return false;
    std::unordered_map<I4, std::size_t> sets;
    std::size_t first = NONE;
    std::vector<std::size_t> allocate;
    for (std::size_t k = 0; k < n; ++k) {
      const Entry &a = x.entries[k], &b = fresh.entries[k];
      if (a.key != b.key || a.pos != b.pos || a.itype != b.itype) return false;
      if (is_key(a.key, "ALLOCATE")) allocate.push_back(k);
      KeyEntry e;
      if (!is_key(a.key, "RESULTS ") || !read_key(F, a.pos, e)) continue;
      sets.try_emplace(e.data(1), k);
      if (first == NONE) first = k;
    }
    if (sets != x.sets || first != x.first || allocate != x.allocate) return false;
    if (x.ended && (x.next != fresh.next || x.itype != fresh.itype || x.limit != fresh.limit)) return false;
  }
  return true;
}

namespace {

// PSEL73 in phases: the set's directory ("PTAB") created with its reference and group count, every group's
// header saved with its word in that directory, and the directory entered in the file key table.
struct SetClose {
  I4 IREF;
  I4& IERR;
  RFIL73& f = rfil73();
  RDIR73& d = rdir73();
  const I8 F = f.output_unit();
  const I8 before = d.NGROUP;  // the groups the directory has a word for
  bool wide = false;           // 8-byte file units
  I8 pind = 0;                 // the directory's entry
  I8 ptab = 0;                 // its table on the file

  bool error_line(I4 status) {
    error_return("PSEL73", status, IERR);
    return false;
  }
  bool write_unit(I8 pos, std::int64_t v) {
    const std::array<std::int64_t, 1> w{v};
    I8 p = pos;
    dhs::MAWI02(F, p, 1, w);
    return !dhs_failed();
  }
  void write_failed(const std::string& name, I8 file, I8 pointer, I8 n) {
    print("     Error writing to pointer table.IDGR: " + eight(name));
    print(std::string(5, ' ') + " FILE:" + ed::fmt_i(file, 4) + " POINTER:" + ed::fmt_i(pointer, 12) + " SIZE:" +
          ed::fmt_i(n, 12));
  }
  std::array<std::int32_t, 4> results_entry(I8 directory, I8 itype) const {
    return {IREF, static_cast<std::int32_t>(directory & 0xffffffff),
            itype == 2 ? static_cast<std::int32_t>(directory >> 32) : 0, 0};
  }

  // The set's directory: a table of one word per group, completed at once, with the set's reference in
  // word 0 and the group count in front of it.
  bool create_directory() {
    const std::array<I4, 3> size{static_cast<I4>(std::max<I8>(before, 1)), 0, 0};
    I4 s = 0;
    PTAB73("PTAB", size, 1, s);
    if (s < 0) return error_line(s);
    I4 nref = 0, irec = 0;
    FGRI73("PTAB", pind, nref, irec, s);
    f.last_input = 0;
    if (pind <= 0) return error_line(-kTableWrite);
    if (d.at(pind, NWALL) == -1) {
      PTCL73("PTAB", s);
      if (s < 0) return error_line(s);
    }
    wide = dhs::MDIP02(F) == 2;
    ptab = d.at(pind, IPTAB);
    if (d.at(pind, IFTAB) > 0 && ptab > 2) {
      if (!write_unit(ptab, IREF) || !write_unit(ptab - 2, wide ? before + (I8{1} << 32) : before)) {
        write_failed("PTAB", F, ptab, before);
        return error_line(-kTableWrite);
      }
    }
    return true;
  }

  // Every group of this set on the file: its temporary table completed, its header written, and the
  // header's position in the group's word of the directory (0 for the other groups and empty slots).
  bool save_headers() {
    for (I8 t = d.NGROUP; t >= 1; --t) {
      const I8 ind = RDIR73::ind_of(t);
      const std::string& name = d.name_of(ind);
      I8 slot = 0;
      bool write_slot = true;
      if (runenv::same_field(name, "PTAB")) {
        d.set_name(ind, std::string(8, ' '));
        if (t == d.NGROUP) --d.NGROUP;
        write_slot = t <= before;
      } else if (runenv::trimmed(name).empty()) {
        write_slot = t <= before;
      } else {
        if (d.at(ind, IRSET) == 0 && d.at(ind, IFTAB) == F) d.at(ind, IRSET) = IREF;
        if (d.at(ind, IFTAB) == F && d.at(ind, IRSET) == IREF) {
          if (!save_header(t, ind)) return false;
          slot = d.at(ind, IFTAB) > 0 ? std::max<I8>(d.at(ind, IPHED), 0) : 0;
        }
      }
      if (write_slot && t <= before && ptab > 2 && !write_unit(ptab + t, slot)) {
        write_failed(name, F, ptab + t, slot);
        return error_line(-kTableWrite);
      }
    }
    return true;
  }
  bool save_header(I8 t, I8 ind) {
    const std::string& name = d.name_of(ind);
    const I4 gref = code_nref(d.at(ind, NRTAB));
    I4 s = 0;
    // A group whose table could not be laid out has nothing to complete or save: its slot stays 0.
    if (d.at(ind, NWALL) == -1 && !d.layout_failed(ind)) {
      PTCL73(name, s);
      if (s < 0) return error_line(s);
    }
    if (d.at(ind, IFTAB) > 0 && d.at(ind, IPTAB) > 2) {
      PHED73(name, ind, gref, s);
      if (s < 0) return error_line(-kTableWrite);
    } else {
      write_failed(name, d.at(ind, IFTAB), d.at(ind, IPTAB), d.at(ind, NWTAB));
    }
    d.at(ind, IPDIR) = ptab + t;
    if (f.print_switch > 2)
      print("     PSEL73, Data group header saved, IDGR: " + eight(name) + " NREF:" + ed::fmt_i(gref, 4) +
            " IND:" + ed::fmt_i(ind, 4) + " NWALL:" + ed::fmt_i(d.at(ind, NWALL), 10));
    return true;
  }

  // The key table: replace the entry of this reference, or add one where "IEND" stands.
  bool enter_in_key_table() {
    Wanted W;
    W.ref = IREF;
    const SetSearch s = search_sets(F, W);
    Index::File& x = detail::result_set_index().files[F];
    switch (s.outcome) {
      case SetSearch::FOUND:
        return replace_entry(x.entries[s.entry].pos, s.words, x.entries[s.entry].itype);
      case SetSearch::NOT_FOUND:
        return append_entry(x);
      case SetSearch::BACKWARD:
        return error_line(-kKeyTableUpdate);
      case SetSearch::UNREADABLE:
        return error_line(-kAddressableRead);
      case SetSearch::ENDLESS:
        break;
    }
    print("     Impossible to update file key table.");
    return error_line(-kKeyTableUpdate);
  }

  // A set of the same reference: its entry points to the new directory (7342), the old directory's header
  // and table go back to the account.
  bool replace_entry(I8 pos, const KeyEntry& e, I8 itype) {
    const I8 old = e.position(itype);
    write_key(F, pos, "RESULTS ", results_entry(d.at(pind, IPHED), itype));
    IERR = kSetReplaced;
    dhs::FLSH02(F);
    if (dhs_failed()) {
      print("     Error writing to addressable results file.CTEXT: RESULTS  FILE:" + ed::fmt_i(F, 4));
      return error_line(-kAddressableWrite);
    }
    std::vector<std::int64_t> u;
    if (old > 0 && read_units(F, old, 7, u)) {
      if (header_name(F, u, wide) == "PTAB    " && u[3] >= 5 && u[3] <= 9) {
        const I8 count = (u[6] & ((I8{1} << 30) - 1));
        dhs::REMI03(F, old, 3 + u[3] + count + 1);
        if (dhs::dhscom().IERR > 0) dhs::dhscom().IERR = 0;  // a warning only
      }
    } else if (dhs_failed()) {
      print("     Error reading pointer table.");
      return error_line(-kTableRead);
    }
    if (f.print_switch > 1)
      print("     Superelement reference already exists, IDGR: PTAB     IREF:" + ed::fmt_i(IREF, 8) +
            ed::fmt_i(IREF, 8));
    return true;
  }

  // A new entry where "IEND" stands (the last entry of X, whose table is known to its end), the area
  // extended through "IEXT" when it is full, and "IEND" behind it; the index follows what is written.
  bool append_entry(Index::File& x) {
    const I8 iend = x.entries.back().pos, itype = x.itype;
    I8 pos = iend;
    I8 area = 0, extension = 512;
    if (pos + 16 >= x.limit) {
      // The file's first block, as the "ALLOCATE" entry holds it now, gives the size of the new area.
      for (const std::size_t k : x.allocate) {
        KeyEntry e;
        if (!detail::read_key(F, x.entries[k].pos, e)) break;
        const I8 v = x.entries[k].itype == 2 ? e.data(15) - 1 : e.data(7) - 1;
        if (v > 0) extension = v;
      }
      I8 file = F;
      area = dhs::IAMS03(file, extension);
      if (dhs_failed() || area <= 0) {
        print("     Error in allocation of result file record.");
        return error_line(-kRecordAllocation);
      }
      if (area > 2147483640) print("     Large extension pointer" + ed::fmt_i(area, 15));
      // The new area is written whole, as a pointer table is when it is laid out: the file then holds
      // every area it has handed out, whatever the key table later puts there.
      const std::vector<std::int32_t> zeros(static_cast<std::size_t>(std::min<I8>(extension, 1024)), 0);
      for (I8 at = area, left = extension; left > 0 && !dhs_failed();) {
        const I8 n = std::min<I8>(left, 1024);
        dhs::MAWS02(F, at, n, std::span<const std::int32_t>(zeros).first(static_cast<std::size_t>(n)));
        left -= n;
      }
      if (itype == 2)
        write_key(F, pos, "IEXT    ",
                  {0, static_cast<std::int32_t>(area & 0xffffffff), static_cast<std::int32_t>(area >> 32),
                   static_cast<std::int32_t>(extension)});
      else write_key(F, pos, "IEXT    ", {0, static_cast<std::int32_t>(area), static_cast<std::int32_t>(extension), 0});
      pos = area;
    }
    write_key(F, pos, "RESULTS ", results_entry(d.at(pind, IPHED), itype));
    write_key(F, pos + 8, "IEND    ", {0, 0, 0, 0});
    dhs::FLSH02(F);
    if (dhs_failed()) {
      print("     Error writing to addressable results file.CTEXT: IEND     FILE:" + ed::fmt_i(F, 4));
      return error_line(-kAddressableWrite);
    }
    x.entries.pop_back();
    if (area > 0) {
      x.entries.push_back({"IEXT    ", iend, itype});
      x.limit = area + extension - 1;
    }
    x.sets.try_emplace(IREF, x.entries.size());
    if (x.first == Index::NONE) x.first = x.entries.size();
    x.entries.push_back({"RESULTS ", pos, itype});
    x.entries.push_back({"IEND    ", pos + 8, itype});
    x.next = pos + 16;
    return true;
  }
};

}  // namespace

void PSEL73(I4 IREF, I4& IERR) {
  IERR = 0;
  detail::end_kept_selection();
  RFIL73& f = rfil73();
  if (f.output_kind() != FileKind::direct) return;
  if (IREF == 0) {
    print("  ** Superelement reference" + ed::fmt_i(IREF, 4) + " should not be used.");
    print("     it may not be uniquely restored.");
  }
  SetClose c{IREF, IERR};
  // The set goes to the file whole: the held table first.
  if (!detail::release_held_file(c.F, false)) {
    print("     Error writing to pointer table.");
    c.error_line(-kTableWrite);
    return;
  }
  if (!c.create_directory() || !c.save_headers() || !c.enter_in_key_table()) return;
  c.d.at(c.pind, IFTAB) = 0;
  c.d.at(c.pind, IPTAB) = 0;
}

namespace {

// Words of a stored pointer-table header from its fourth unit (h + 3): L, the type code, the table's
// position, the used and allocated extents, and in the expanded form those of references 2 and 3.
enum StoredHeader : std::size_t { L_UNIT = 0, CODE, TABLE, USED, ALLOCATED, USED2, ALLOCATED2, USED3, ALLOCATED3 };

// The extents of a stored table, unpacked from the compatible form where it is used.
struct Extents {
  I8 nwtab = 0, nwall = 0, nwtb2 = 0, nwal2 = 0, nwtb3 = 0, nwal3 = 0;
};

// CSEL73 in phases: the input's groups forgotten, the set found in the file key table, its directory
// read, and each group restored from its stored header.
struct SetSelect {
  I4& IREF;
  I4& IERR;
  RFIL73& f = rfil73();
  RDIR73& d = rdir73();
  const I8 F = f.input_unit();
  bool wide = false;                  // 8-byte file units
  I8 directory = 0;                   // the set's directory header
  std::string key{};                  // its name
  std::vector<std::int64_t> u{};      // its first units
  I8 NG = 0, ptab = 0;                // its group count and table
  std::vector<std::int64_t> slots{};  // the groups' header positions, from slot 1
  I8 last_used = 0;                   // the directory entry restored last
  I4 damaged = 0;                     // -7337 once a group was skipped for a damaged header
  detail::KeptSelection& kept = detail::kept_selection();  // its entries restored, kept when it ends with 0

  bool error_line(I4 status) {
    error_return("CSEL73", status, IERR);
    return false;
  }
  void destroyed(I8 at, const std::string& name, const std::vector<std::int64_t>& v) const {
    print(" *** Pointer table header is empty or destroyed.");
    print("     File:" + ed::fmt_i(F, 4) + " Pointer:" + ed::fmt_i(at, 12) + " Text:" + name);
    std::string l = "     Header:";
    for (std::size_t k = 0; k < 6 && k < v.size(); ++k) l += ed::fmt_i(v[k], 10);
    print(l);
  }
  bool table_read_failed(I8 at) {
    print("     Error reading pointer table.");
    print("     File:" + ed::fmt_i(F, 4) + " Pointer:" + ed::fmt_i(at, 12));
    return error_line(-kTableRead);
  }

  // Forget the input file's groups (the hierarchy groups with records stay).
  void forget_input_groups() {
    for (I8 b = d.NGROUP; b >= 1; --b) {
      const I8 ind = RDIR73::ind_of(b);
      const std::string name = d.name_of(ind);
      bool clear = false;
      if (runenv::trimmed(name).empty()) {
      } else if (d.at(ind, IFTAB) != F) {
      } else if (d.at(ind, NWTAB) == 0) {
        clear = true;
      } else if (runenv::same_field(name, "HIERARCH") || runenv::same_field(name, "HSUPTRAN") ||
                 runenv::same_field(name, "HSUPSTAT")) {
      } else {
        const I4 nref = code_nref(d.at(ind, NRTAB));
        I8 size = d.at(ind, NWALL);
        if (nref == 2) size *= d.at(ind, NWAL2);
        if (nref == 3) size *= d.at(ind, NWAL2) * d.at(ind, NWAL3);
        if (d.at(ind, IATAB) > 0 && d.at(ind, NWALL) != -1 && size >= 0)
          dhs::RECD03(d.at(ind, IATAB), d.at(ind, IPTAB), size + 1);
        clear = true;
      }
      const bool last = b == d.NGROUP;
      if (clear && d.at(ind, NWALL) == -1 && d.at(ind, IATAB) > 0)
        detail::release_scratch_array(d.at(ind, IATAB));  // a temporary table's array goes with its entry
      if (clear) {
        for (int k = 0; k < RDIR73::WORDS; ++k) d.at(ind, k) = 0;
        d.set_name(ind, std::string(8, ' '));
      }
      if (last && (clear || runenv::trimmed(name).empty())) --d.NGROUP;
    }
    f.last_input = 0;
  }

  // The set's directory from the file key table: the entry of IREF (0: the first, its reference returned).
  // False with 7345 when the table ends without it, or with an error.
  bool find_set() {
    wide = dhs::MDIP02(F) == 2;
    Wanted W;
    W.ref = IREF, W.any_for_zero = true;
    const SetSearch s = search_sets(F, W);
    if (f.print_switch > 2) trace(s);
    switch (s.outcome) {
      case SetSearch::FOUND: {
        const Index::File& x = detail::result_set_index().files[F];
        IREF = s.words.data(1);
        directory = s.words.position(x.entries[s.entry].itype);
        return true;
      }
      case SetSearch::NOT_FOUND:
        IERR = kSetNotFound;
        dhs::dhscom().IERR = 0;
        if (f.print_switch > 0) print("     Specified Reference not found. IREF:" + ed::fmt_i(IREF, 8));
        return false;
      case SetSearch::BACKWARD:
        return error_line(-kResultNotFound);
      case SetSearch::UNREADABLE:
        print("     Error reading addressable result file.");
        print("     File:" + ed::fmt_i(F, 4) + " Pointer:" + ed::fmt_i(s.pos, 12));
        return error_line(-kAddressableRead);
      case SetSearch::ENDLESS:
        break;
    }
    dhs::dhscom().IERR = 0;
    if (f.print_switch > 0) print("     Superelement result data not found. IREF:" + ed::fmt_i(IREF, 8));
    return error_line(-kResultNotFound);
  }
  // The walk's trace: a line for each entry of the key table from its start to where the search ended.
  // (Positions grow along the walk: an unreadable entry ends the lines before it.)
  void trace(const SetSearch& s) const {
    const auto at = detail::result_set_index().files.find(F);
    if (at == detail::result_set_index().files.end()) return;
    const std::vector<Index::Entry>& entries = at->second.entries;
    std::size_t last = std::min<std::size_t>(entries.size(), dhs::KEY_TABLE_MOST);
    if (s.outcome == SetSearch::FOUND) last = s.entry + 1;
    if (s.outcome == SetSearch::UNREADABLE)
      while (last > 0 && entries[last - 1].pos >= s.pos) --last;
    for (std::size_t k = 0; k < last; ++k) print("     CSEL73, Text: " + entries[k].key + " Record:");
    if (!s.broke.empty()) print("     CSEL73, Text: " + s.broke + " Record:");
  }

  // The directory's header ("PTAB", compatible form) and its table of group header positions.
  bool read_directory() {
    if (directory <= 0 || !read_units(F, directory, 6, u)) return table_read_failed(directory);
    key = header_name(F, u, wide);
    const I8 J = u[3];
    if (key != "PTAB    " || J != 5) {
      destroyed(directory, key, u);
      return error_line(-kTableCorrupted);
    }
    std::vector<std::int64_t> head;
    if (!read_units(F, directory + 3, J + 1, head)) return error_line(-kTableRead);
    NG = head[USED] % 8192;
    ptab = head[TABLE];
    // The directory's table must hold its groups, and lie after its header.
    if (NG < 0 || NG > RDIR73::MAX_GROUPS || ptab != directory + 8 || !read_units(F, ptab, NG + 1, slots)) {
      if (dhs_failed()) return table_read_failed(ptab);
      destroyed(directory, key, u);
      return error_line(-kTableCorrupted);
    }
    return true;
  }

  // The entry for group NAME: the input's own, else the next free one after the last restored; 0 when
  // the directory is full.
  I8 entry_for(const std::string& name) {
    I8 IND = 0;
    I4 nref = 0, irec = 0, s = 0;
    FGRI73(name, IND, nref, irec, s);
    if (IND > 0 && d.at(IND, IFTAB) == F) return RDIR73::number_of(IND);
    for (I8 c = last_used + 1; c <= RDIR73::MAX_GROUPS; ++c) {
      const I8 ci = RDIR73::ind_of(c);
      if ((runenv::same_field(d.name_of(ci), name) && d.at(ci, IFTAB) == F) ||
          (runenv::trimmed(d.name_of(ci)).empty() && d.at(ci, IFTAB) == 0))
        return c;
    }
    return 0;
  }

  // The extents of header W (N words), expanded in memory from the compatible form.
  Extents extents(const std::string& name, const std::vector<std::int64_t>& w, I8 n) const {
    const I8 used = w[USED], alloc = w[ALLOCATED];
    Extents x;
    x.nwtab = used, x.nwall = alloc;
    const I4 gref = code_nref(w[CODE]);
    if (n > 5) {
      x.nwtb2 = w[USED2], x.nwal2 = w[ALLOCATED2];
      if (n > 7) x.nwtb3 = w[USED3], x.nwal3 = w[ALLOCATED3];
      if (f.print_switch > 2) print("     Expanded pointer table header " + name + " read from file.");
    } else if (gref == 2) {
      x.nwtb2 = used % 100000, x.nwtab = used / 100000, x.nwal2 = alloc % 100000, x.nwall = alloc / 100000;
      if (f.print_switch > 0) print("     Pointer table header " + name + " expanded in memory.");
    } else if (gref == 3) {
      x.nwtb3 = used % 1000, x.nwtb2 = (used % 1000000) / 1000, x.nwtab = used / 1000000;
      x.nwal3 = alloc % 1000, x.nwal2 = (alloc % 1000000) / 1000, x.nwall = alloc / 1000000;
      if (f.print_switch > 0) print("     Pointer table header " + name + " expanded in memory.");
    }
    return x;
  }

  // Whether the table a stored header describes can be taken: extents of a table that fits (used within
  // allocated, nothing negative), a type code of at most three references, and the table's last entry on
  // the file (a table is never sized from a file by numbers the file cannot hold).
  bool usable(const std::vector<std::int64_t>& w, I8 h, const Extents& x) const {
    const I8 code = w[CODE];
    const I4 gref = code_nref(code);
    const bool sane = x.nwall >= 0 && x.nwtab >= 0 && x.nwtab <= x.nwall && x.nwtb2 >= 0 && x.nwal2 >= 0 &&
                      x.nwtb3 >= 0 && x.nwal3 >= 0 && (gref < 2 || x.nwtb2 <= x.nwal2) &&
                      (gref < 3 || x.nwtb3 <= x.nwal3) && w[TABLE] > h && x.nwall <= 2147300000 &&
                      (gref < 2 || x.nwal2 == 0 || x.nwall <= 2147300000 / std::max<I8>(x.nwal2, 1));
    const bool coded = valid_type_code(code);
    bool on_file = false;
    if (sane && coded) {
      const I8 words = table_words(gref, x.nwall, x.nwal2, x.nwal3);
      std::vector<std::int64_t> end;
      on_file = words >= 1 && read_units(F, w[TABLE] + words - 1, 1, end);
      if (dhs_failed()) dhs::dhscom().IERR = 0;
    }
    return sane && coded && on_file;
  }

  // Group I of the directory restored from its header; a damaged header skips the group. False when the
  // selection stops.
  bool restore_group(I8 i) {
    const I8 h = slots[static_cast<std::size_t>(i)];
    if (h <= 0) return true;
    std::vector<std::int64_t> g;
    if (!read_units(F, h, 6, g)) return error_line(-kTableRead);
    if (g[0] == 0) {
      destroyed(h, "", g);
      IERR = kTableCorrupted;
      return true;
    }
    const std::string name = header_name(F, g, wide);
    if (runenv::trimmed(name).empty()) {
      destroyed(h, name, g);
      return error_line(-kTableCorrupted);
    }
    const I8 n = g[3];
    std::vector<std::int64_t> w;
    if (n != 5 && n != 7 && n != 9) {  // counts from a damaged file are not used as sizes
      destroyed(h, name, g);
      damaged = -kTableCorrupted;
      return true;
    }
    if (!read_units(F, h + 3, n, w)) return error_line(-kTableRead);
    const I8 b = entry_for(name);
    if (b == 0) {
      print("     Maximum number of Pointer tables exceeded.");
      return error_line(-kTooManyHeaders);
    }
    last_used = b;
    const I8 ind = RDIR73::ind_of(b);
    d.NGROUP = std::max(d.NGROUP, b);
    d.set_name(ind, name);
    const Extents x = extents(name, w, n);
    if (!usable(w, h, x)) {
      destroyed(h, name, g);
      for (int k = 0; k < RDIR73::WORDS; ++k) d.at(ind, k) = 0;
      d.set_name(ind, std::string(8, ' '));
      damaged = -kTableCorrupted;
      return true;
    }
    d.at(ind, IPHED) = h;
    d.at(ind, NRTAB) = w[CODE];
    d.at(ind, NWTAB) = x.nwtab;
    d.at(ind, IFTAB) = F;
    d.at(ind, IPTAB) = w[TABLE];
    d.at(ind, NWALL) = x.nwall;
    d.at(ind, NWTB2) = x.nwtb2;
    d.at(ind, NWAL2) = x.nwal2;
    d.at(ind, NWTB3) = x.nwtb3;
    d.at(ind, NWAL3) = x.nwal3;
    d.at(ind, IDSQ2) = d.at(ind, IDSQ3) = 0;
    d.at(ind, IATAB) = d.at(ind, IDSEQ) = d.at(ind, IPSEQ) = 0;
    d.at(ind, Entry::IORDER) = f.read_order;
    d.at(ind, IPDIR) = ptab + i;
    d.at(ind, IRSET) = IREF;
    kept.entries.push_back(ind);
    if (f.print_switch > 2)
      print("     CSEL73, Data group restored, IDGR: " + name + ed::fmt_i(ind, 8) + ed::fmt_i(w[CODE], 8) +
            ed::fmt_i(x.nwtab, 8));
    return true;
  }
};

// Keeps selection C, which ended with status 0 (1).
void keep(const SetSelect& c, I4 asked) {
  detail::KeptSelection& k = c.kept;
  k.kept = true;
  k.file = c.F;
  k.asked = asked;
  k.ref = c.IREF;
  k.ngroup = rdir73().NGROUP;
}

// The selection of IREF on the current input from the one kept, where it may be used (1): its groups' entries
// as a selection restores them, their walks at their start and the walking order in force (gets move nothing
// else); IREF the set's reference. False otherwise.
bool select_kept(I4& IREF) {
  const detail::KeptSelection& k = detail::kept_selection();
  RFIL73& f = rfil73();
  RDIR73& d = rdir73();
  if (!k.kept || k.file != f.input_unit() || f.print_switch > 0 || dhs_failed() || d.NGROUP != k.ngroup) return false;
  if (IREF != k.ref && (IREF != 0 || k.asked != 0)) return false;
  for (const I8 ind : k.entries) {
    d.at(ind, IATAB) = d.at(ind, IDSEQ) = d.at(ind, IPSEQ) = d.at(ind, IDSQ2) = d.at(ind, IDSQ3) = 0;
    d.at(ind, Entry::IORDER) = f.read_order;
  }
  f.last_input = 0;
  IREF = k.ref;
  return true;
}

}  // namespace

detail::KeptSelection& detail::kept_selection() {
  static KeptSelection k;
  return k;
}

void detail::end_kept_selection() { kept_selection().kept = false; }

void CSEL73(I4& IREF, I4& IERR) {
  IERR = 0;
  RFIL73& f = rfil73();
  if (f.input_kind() != FileKind::direct) {
    if (dhs_failed()) error_return("CSEL73", -kAddressableRead, IERR);
    return;
  }
  if (select_kept(IREF)) return;
  const I4 asked = IREF;
  SetSelect c{IREF, IERR};
  c.kept.kept = false;
  c.kept.entries.clear();
  c.forget_input_groups();
  if (!c.find_set() || !c.read_directory()) return;
  for (I8 i = 1; i <= c.NG; ++i)
    if (!c.restore_group(i)) return;
  if (c.damaged < 0) c.error_line(c.damaged);
  else if (IERR == 0) keep(c, asked);
}

void RSEL73(I4& IERR) {
  IERR = 0;
  detail::end_kept_selection();
  RFIL73& f = rfil73();
  RDIR73& d = rdir73();
  if (f.output_kind() != FileKind::direct) return;
  I8 mode = 0;
  const bool split = RMOD73("GET", "SPLIT", mode);
  for (I8 b = d.NGROUP; b >= 1; --b) {
    const I8 ind = RDIR73::ind_of(b);
    const std::string name = d.name_of(ind);
    if (runenv::trimmed(name).empty()) continue;
    if (d.at(ind, IFTAB) != f.input_unit() && d.at(ind, IFTAB) != f.output_unit()) continue;
    if ((runenv::same_field(name, "HIERARCH") || runenv::same_field(name, "HSUPTRAN")) && !split) continue;
    if (f.print_switch > 2)
      print("     RSEL73, Release of data group, IDGR: " + name + ed::fmt_i(code_nref(d.at(ind, NRTAB)), 8) +
            ed::fmt_i(ind, 8) + ed::fmt_i(d.at(ind, NWALL), 8));
    if (d.at(ind, NWALL) < 0 && d.at(ind, IATAB) > 0) {
      if (detail::release_scratch_array(d.at(ind, IATAB)) < 0) {
        IERR = -kScratchNotLocated;
        print(" *** ERROR RSEL73, FLAG=" + ed::fmt_i(IERR, 6) + " Scratch array not located.");
        return;
      }
    }
    for (int k = 0; k <= IRSET; ++k) d.at(ind, k) = 0;
    d.set_name(ind, std::string(8, ' '));
    if (b == d.NGROUP) --d.NGROUP;
    f.last_input = 0;
  }
}

}  // namespace ifrecords

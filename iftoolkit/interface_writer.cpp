// iftoolkit/interface_writer.cpp: VIFMOV, a result set of the data base written out as an interface
// file, data type by data type in the record-type dictionary's order (then the groups of names no type
// has), closed by IEND. Records longer than
// one transfer move in pieces through the partial-record routines.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/model_files.hpp"
#include "iftoolkit/record_words.hpp"
#include "iftoolkit/toolkit.hpp"
#include "runenv/fields.hpp"
#include "runenv/message.hpp"

namespace iftoolkit {

using I4 = std::int32_t;
using I8 = std::int64_t;

namespace {

/// The reference values of the record in BUF (word 1 its length) of a data type of NREF reference values and
/// group type GT, where the record's layout puts them; INSTANCE for a type without reference values.
std::array<I4, 3> reference_values(std::span<const float> buf, I4 NREF, I4 GT, I4 instance) {
  std::array<I4, 3> ref{};
  auto word = [&](int k) {
    I4 v = 0;
    if (static_cast<std::size_t>(k) <= buf.size()) record_word_int(buf, k, v);
    return v;
  };
  if (NREF == 0) ref[0] = instance;
  for (int k = 0; k < std::min<I4>(NREF, 3); ++k) ref[static_cast<std::size_t>(k)] = word(k + 2);
  if (GT == 3) ref[0] = word(3);
  if (GT == 5 && NREF == 2) ref[1] = word(6);
  return ref;
}

struct Writer {
  std::span<const std::string> classes;
  I4 ISTART;
  I4& IERR;
  const HeldRecords* held = nullptr;
  std::array<float, 1152> buf{};
  std::string tag;
  std::size_t next_held = 0;  // the first held record not yet written

  bool fail(const char* routine, I4 status) {
    tag = routine;
    IERR = status;
    return false;
  }

  bool wanted(const std::string& cls) const {
    if (classes.empty() || runenv::same_field(cls, "GENE")) return true;
    for (const std::string& c : classes)
      if (runenv::fit(c, 4) == runenv::fit(cls, 4)) return true;
    return false;
  }

  /// The rest of a record that one transfer could not hold, from word IPREC on.
  bool rest(const std::string& name, I4 nwr, I4 limit, I4 instance) {
    I4 IPREC = std::min(nwr, limit) + 1;
    I8 IND = 0;
    I4 NREF = 0, GT = 0, s = 0;
    ifrecords::FGRI73(name, IND, NREF, GT, s);
    if (s == ifrecords::kUnknownGroup) NREF = 1;
    const std::array<I4, 3> ref = reference_values(buf, NREF, GT, instance);
    for (;;) {
      I4 got = 0, put = 0, pn = 0, NW = 1024;
      ifrecords::GREM73(name, pn, ref, NREF, IPREC, buf, NW, got);
      if (got == ifrecords::kPointerOutsideRecord) return true;
      if (got != 0 && got != ifrecords::kLongerThanBuffer) return fail("GREM73", got);
      I4 nw = std::clamp(pn, 0, NW);
      ifrecords::PREM73(name, nw, ref, NREF, IPREC, std::span<const float>(buf).first(static_cast<std::size_t>(nw)), nw,
                        put);
      if (got != ifrecords::kLongerThanBuffer && put != ifrecords::kLongerThanBuffer)
        return put == 0 ? true : fail("PREM73", put);
      if (pn <= 0) return fail("GREM73", got);  // no progress: a damaged record
      IPREC += std::min(limit, pn);
    }
  }

  /// Writes the held records of data type NAME whose reference values come before BEFORE (null: all that
  /// are left), counting them in INSTANCES. False after a put failed.
  bool held_before(const std::string& name, I4 NREF, I4 GT, const std::array<I4, 3>* before, I4& instances) {
    for (; next_held < held->records.size(); ++next_held) {
      const std::vector<float>& r = *held->records[next_held];
      if (before && !(reference_values(r, NREF, GT, 0) < *before)) return true;
      I4 put = 0, n = static_cast<I4>(r.size()), maxw = n;
      ifrecords::PRES73(name, n, r, maxw, put);
      if (put != 0 && put != ifrecords::kOutsideTable && put != ifrecords::kAlreadyEstablished) return fail("PRES73", put);
      ++instances;
    }
    return true;
  }

  void say_instances(const std::string& name, I4 instances) {
    runenv::MSGPUT("Data type $$$$$$$$ has $$$$$$$$ instances");
    runenv::MSGSTR(name);
    runenv::MSGINT(instances);
    runenv::MSGUSE(0);
  }

  /// Writes the records of one data type of the dictionary, when its class CLS is wanted. False when the
  /// writing ends (END set at the end of the data).
  bool data_type(const std::string& name, const std::string& cls, bool& end) {
    if (wanted(cls)) return records_of(name, end);
    if (!runenv::same_field(cls, "RESU") && !runenv::same_field(cls, "HIER")) say_not_written(name, cls);
    return true;
  }

  /// A warning for the records of data type NAME, of a class CLS not asked for, that the set holds: a model's
  /// records (matrix elements, soil or hydrodynamic data, ...) that the new file goes without, or results of a
  /// name the dictionary lacks, which only their name tells apart from a model's own. The dictionary's results
  /// and the hierarchy are left out without a word: the new file is one superelement's model for a new analysis.
  static void say_not_written(const std::string& name, const std::string& cls) {
    I4 nrec = 0, nref = 0, s = 0;
    std::array<I4, 3> ranges{};
    ifrecords::GNRC73(name, nrec, ranges, nref, s);
    if (s != 0 || nrec < 1) return;
    runenv::MSGPUT("WARNING: Data type $$$$$$$$ (class $$$$) is not written into the new file");
    runenv::MSGSTR(name);
    runenv::MSGSTR(cls);
    runenv::MSGPUT("Records left out: $$$$$$$$");
    runenv::MSGINT(nrec);
    runenv::MSGUSE(2);
  }

  /// Writes the records of data group NAME. False when the writing ends (END set at the end of the data).
  bool records_of(const std::string& name, bool& end) {
    const bool holds = held && !held->records.empty() && runenv::same_field(name, held->name);
    I4 nrec = 0, nref = 0, s = 0;
    std::array<I4, 3> ranges{};
    ifrecords::GNRC73(name, nrec, ranges, nref, s);
    if (s > 0 && !holds) return true;
    if (s < 0) return fail("GNRC73", s);
    I8 IND = 0;
    I4 NREF = 0, GT = 0;
    ifrecords::FGRI73(name, IND, NREF, GT, s);
    if ((nref == 2 || nref == 3) && GT == 0) {
      ifrecords::PTAB73(name, ranges, nref, s);
      if (s < 0) return fail("PTAB73", s);
    }
    I4 instances = 0;
    if (nrec == 0) {  // no records of the set's own (or no table): the held ones alone
      if (!holds) return true;
      if (!held_before(name, NREF, GT, nullptr, instances)) return false;
      say_instances(name, instances);
      return true;
    }
    ifrecords::SFIR73(name, ISTART, s);
    if (s != 0) return fail("SFIR73", s);
    const I4 limit = GT >= 2 && GT <= 5 ? 1025 : 1024;
    for (;;) {
      I4 nwr = 0, maxw = limit, got = 0;
      ifrecords::GREC73(std::string_view(name), nwr, buf, maxw, got);
      if (got == ifrecords::kEndOfFile || got == ifrecords::kEndOfSuperelement) {
        if (holds && !held_before(name, NREF, GT, nullptr, instances)) return false;
        end = true;
        return false;
      }
      if (got == ifrecords::kEndOfGroup) {
        if (holds && !held_before(name, NREF, GT, nullptr, instances)) return false;
        say_instances(name, instances);
        return true;
      }
      if (got != 0 && got != ifrecords::kLongerThanBuffer && got != ifrecords::kNoTable &&
          got != ifrecords::kUnknownGroup && got != ifrecords::kMoreRecords && got != ifrecords::kLastRecord)
        return fail("GREC73", got);
      if (holds) {
        const std::array<I4, 3> key = reference_values(std::span<const float>(buf).first(static_cast<std::size_t>(std::clamp(nwr, 0, limit))), NREF, GT, 0);
        if (!held_before(name, NREF, GT, &key, instances)) return false;
      }
      ++instances;
      I4 put = 0, pmaxw = limit;
      const I4 n = std::clamp(nwr, 0, limit);
      ifrecords::PRES73(name, nwr, std::span<const float>(buf).first(static_cast<std::size_t>(n)), pmaxw, put);
      if (got != ifrecords::kLongerThanBuffer) {
        if (put != 0 && put != ifrecords::kOutsideTable && put != ifrecords::kAlreadyEstablished)
          return fail("PRES73", put);
        continue;
      }
      if (put != 0 && put != ifrecords::kLongerThanBuffer && put != ifrecords::kOutsideTable &&
          put != ifrecords::kAlreadyEstablished)
        return fail("PRES73", put);
      if (!rest(name, nwr, limit, instances)) return false;
    }
  }
};

/// Whether NAME, a name the dictionary does not hold, names a result record by the format's naming: result
/// records begin with R (RD descriptions, RV values, RS sums, RB combinations, as RDTRANS, RDRESREF,
/// RVNODDIS, RSUPTRAN), their name records with TDRES (TDRESREF). Such a record is a result, not a model's
/// record of its own: it goes with the class RESU.
bool names_results(std::string_view name) { return name.starts_with('R') || name.starts_with("TDRES"); }

/// A data group of the current input that the dictionary does not hold: its name, and whether the record
/// library predefines it.
struct GroupOfNoType {
  std::string name;
  bool predefined;
};

/// The data groups of the current input that the dictionary does not hold, in the order of the directory:
/// a model's records of a name of its own, which the writer copies as they were read after the dictionary's
/// types, where they would otherwise be lost from the new file; results of a name the dictionary lacks
/// (names_results); groups the record library predefines outside the dictionary.
std::vector<GroupOfNoType> groups_of_no_type() {
  const ifrecords::RDIR73& d = ifrecords::rdir73();
  const I8 unit = ifrecords::rfil73().input_unit();
  std::vector<GroupOfNoType> groups;
  for (I8 b = 1; b <= d.NGROUP; ++b) {
    const std::string& name = d.entry_name(b);
    if (runenv::trimmed(name).empty() || d.at(ifrecords::RDIR73::ind_of(b), ifrecords::IFTAB) != unit) continue;
    std::string n = name, cls(4, ' '), descr(50, ' ');
    I4 A = 0, T = 0, B = 0, K = 0, R = 0, F = 0, s = 0;
    std::array<std::string, 10> kcls, rcls;
    std::array<I4, 10> kpos{}, kknd{}, rpos{}, rknd{};
    VIFTYP(0, n, cls, descr, A, T, B, K, R, F, kcls, kpos, kknd, rcls, rpos, rknd, s);
    if (s != -4) continue;
    bool predefined = false;
    for (const ifrecords::PredefinedGroup& g : ifrecords::PRDG73())
      predefined = predefined || runenv::same_field(g.name, name);
    groups.push_back({name, predefined});
  }
  return groups;
}

void three_lines(std::string_view middle) {
  runenv::MSGPUT(" ");
  runenv::MSGPUT(middle);
  runenv::MSGPUT(" ");
  runenv::MSGUSE(0);
}

}  // namespace

void VIFMOV(I4 IOPT, std::span<const std::string> CLASSES, I4 NCLASS, std::string_view BLANK, I4 IFIVE, I4 ISIX,
            I4 ISTART, I4& IERR) {
  VIFMOV(IOPT, CLASSES, NCLASS, BLANK, IFIVE, ISIX, ISTART, HeldRecords{}, IERR);
}

void VIFMOV(I4 /*IOPT*/, std::span<const std::string> CLASSES, I4 NCLASS, std::string_view /*BLANK*/, I4 /*IFIVE*/,
            I4 /*ISIX*/, I4 ISTART, const HeldRecords& HELD, I4& IERR) {
  IERR = 0;
  ifrecords::not_finite() = {};
  three_lines("Begin writing the VELDO interface file ");
  const std::size_t nclass = NCLASS <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(NCLASS), CLASSES.size());
  Writer w{CLASSES.first(nclass), ISTART, IERR, &HELD, {}, {}, 0};
  std::string name(8, ' '), cls(4, ' '), descr(50, ' ');
  I4 A = 0, T = 0, B = 0, K = 0, R = 0, F = 0, s = 0;
  std::array<std::string, 10> kcls, rcls;
  std::array<I4, 10> kpos{}, kknd{}, rpos{}, rknd{};
  bool end = false;  // the input's end mark was met
  for (I4 mode = 1;; mode = 2) {
    VIFTYP(mode, name, cls, descr, A, T, B, K, R, F, kcls, kpos, kknd, rcls, rpos, rknd, s);
    if (s == 1) break;
    if (s != 0) {
      w.fail("VIFTYP", s);
      break;
    }
    if (runenv::trimmed(name).empty()) continue;
    if (!w.data_type(name, cls, end)) {
      if (end) IERR = 0, w.tag.clear();
      break;
    }
  }
  // The groups of no type of the dictionary follow its types: a model's own whatever the classes, results
  // where the class RESU is asked for; others are named as left out, a group the record library predefines
  // outside the dictionary with no class (it has no place in the file the dictionary orders).
  if (w.tag.empty() && !end)
    for (const GroupOfNoType& group : groups_of_no_type()) {
      const bool results = names_results(group.name);
      if (results ? !w.wanted("RESU") : group.predefined) {
        Writer::say_not_written(group.name, results ? "RESU" : "none");
        continue;
      }
      if (!w.records_of(group.name, end)) {
        if (end) IERR = 0, w.tag.clear();
        break;
      }
    }
  if (w.tag.empty()) {
    const std::array<float, 4> zeros{};
    I4 maxw = 1028;
    ifrecords::PRES73("IEND", 4, zeros, maxw, s);
    if (s == 0) return three_lines("End writing the VELDO interface file ");
    w.fail("PRES73", s);
  }
  runenv::MSGPUT("ERROR RETURN FROM $$$$$$ WITH STATUS $$$$");
  runenv::MSGSTR(w.tag);
  runenv::MSGINT(IERR);
  // A record the put refused for a value that is not a finite number: which, and the word.
  if (const ifrecords::NotFinite& n = ifrecords::not_finite(); n.word > 0) {
    runenv::MSGPUT(n.NREF > 0 ? "RECORD $$$$$$$$ REFERENCE VALUES:" : "RECORD $$$$$$$$");
    runenv::MSGSTR(n.name);
    for (I4 k = 0; k < n.NREF; ++k) runenv::MSGAIN(1, n.IREF[static_cast<std::size_t>(k)]);
    runenv::MSGPUT("WORD $$$$$$$$ IS NOT A FINITE NUMBER");
    runenv::MSGINT(static_cast<I4>(std::min<I8>(n.word, INT32_MAX)));
  }
  runenv::MSGUSE(5);
}

}  // namespace iftoolkit

// iftoolkit/lookups.cpp: element reference data (VIFGF1), records by leading key values (VIFGIF),
// combined result cases (GRESCB) and result component codes (GCOMPS), on the current input file.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <string>

#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/hierarchy.hpp"
#include "iftoolkit/lookups.hpp"
#include "iftoolkit/record_words.hpp"
#include "runenv/fields.hpp"
#include "runenv/message.hpp"
#include "runenv/text.hpp"

namespace iftoolkit {

using I4 = std::int32_t;

namespace {

/// A span's size as a 4-byte count.
template <class T>
I4 size_of(std::span<T> s) {
  return static_cast<I4>(std::min<std::size_t>(s.size(), INT_MAX));
}

// VIFGF1's memory between calls: the last GELREF1 record read and its element's node count.
struct ElementReference {
  // Room for one record; VIFGF1 passes it as the read limit and also clamps the held word count to
  // it.
  static constexpr int kWords = 420;
  std::array<float, kWords> record{};
  I4 words = 0;          // words of the record held (its length word, at most kWords)
  I4 element = 0;        // element number of the record
  I4 nodes = 0;          // its node count, 0 until asked for
  bool attempted = false;  // a record read has been tried
  bool held = false;       // the last read succeeded
};
// Shared by every VIFGF1 call in the process, so a call with IELNO 0 depends on which call came
// before it.
ElementReference kept;

// The order matters: position k selects record word k + 2 (MATNO word 3, TRANSNO word 13), and
// positions 8 to 11 are the options that may hold one number per node.
constexpr std::array<std::string_view, 11> kOptions = {"MATNO   ", "ADDNO   ", "INTNO   ", "MINTNO  ",
                                                       "STRANO  ", "STRENO  ", "STREPONO", "GEONO   ",
                                                       "FIXNO   ", "ECCNO   ", "TRANSNO "};

/// The record NAME(REF) into OUT (at most MAXW words; NWR read), checked to carry REF; the status.
I4 read_one_ref(std::string_view name, I4 ref, std::span<float> out, I4 maxw, I4& nwr) {
  return read_record_by_references(name, std::array<I4, 1>{ref}, out, maxw, nwr);
}

void mxval_message(I4 MXVAL) {
  runenv::MSGPUT("VIFGF1 called with illegal value of MXVAL: $$$$$$$");
  runenv::MSGINT(MXVAL);
  runenv::MSGTXT(0, ". The value must be positive.");
  runenv::MSGUSE(5);
}

}  // namespace

void VIFGF1(std::string_view OPTION, I4 IELNO, I4 MXVAL, I4& NVAL, std::span<I4> IVAL, I4& IERR) {
  IERR = 0;
  // Every negative status leaves through here, so NVAL is 0 whenever IERR is below 0.
  auto fail = [&](I4 status) {
    IERR = status;
    NVAL = 0;
  };
  // The record is replaced before OPTION is looked at, so a call that ends with -2 for its option
  // has still changed the element that later IELNO 0 calls work on.
  if (IELNO != 0) {
    kept.attempted = true;
    // Cleared before the read, so that a failure cannot leave the previous element's record in
    // use; later calls with IELNO 0 then get -1.
    kept.held = false;
    I4 nwr = 0;
    if (read_one_ref("GELREF1", IELNO, kept.record, ElementReference::kWords, nwr) != 0) return fail(-1);
    I4 length = 0;
    if (!record_word_int(kept.record, 1, length)) return fail(-1);
    // The smallest of the length word, the words read and the buffer size, and never negative,
    // since it becomes the size of a span below.
    kept.words = std::clamp(std::min(length, nwr), 0, ElementReference::kWords);
    kept.element = IELNO;
    // The count belongs to the previous element; 0 makes the next node list look it up again.
    kept.nodes = 0;
    kept.held = true;
  } else if (!kept.attempted) {
    runenv::MSGPUT("VIFGF1 called with IELNO = 0, but no data has");
    runenv::MSGTXT(1, "been read. Call VIFGF1 with a positive element");
    runenv::MSGTXT(1, "number first.");
    runenv::MSGUSE(5);
    return fail(-3);
  } else if (!kept.held) {
    return fail(-1);  // the last read failed: there is no record to work on
  }
  const I4 k = runenv::TXSALT(OPTION, kOptions, 11);
  if (k < 1) {
    runenv::MSGPUT("VIFGF1 called with illegal OPTION:");
    runenv::MSGTXT(1, OPTION);
    runenv::MSGUSE(5);
    return fail(-2);
  }
  const std::span<const float> rec(kept.record.data(), static_cast<std::size_t>(kept.words));
  I4 v = 0;
  if (!record_word_int(rec, k + 2, v)) return fail(-1);
  const I4 capacity = std::min(MXVAL, size_of(IVAL));
  // For options 8 to 11 the word's sign chooses the case: 0 no value, positive the single number
  // itself, negative a list with one number per node. Having no value is a success, and it is
  // decided before MXVAL is tested.
  if (k >= 8 && v == 0) {
    NVAL = 0;
    return;
  }
  // Options 1 to 7 return their word whatever its sign, 0 included.
  if (k < 8 || v > 0) {
    if (MXVAL < 1 || capacity < 1) {
      mxval_message(MXVAL);
      return fail(-6);
    }
    NVAL = 1;
    IVAL[0] = v;
    return;
  }
  // One number per element node: the lists of the negative options 8..k-1 come first.
  if (kept.nodes == 0) {
    // One word is all that is wanted, so the status for a record longer than the buffer counts as
    // success below.
    std::array<float, 1> type_word{};
    const std::array<I4, 3> iref{kept.element, 0, 0};
    I4 nwr = 0, nw = 1, s = 0, type = 0;
    ifrecords::GREM73("GELMNT1", nwr, iref, 1, 4, type_word, nw, s);
    if ((s != 0 && s != ifrecords::kLongerThanBuffer) || !round_word(type_word[0], type)) return fail(-4);
    I4 nodes = 0;
    s = ifrecords::element_nodes(type, nodes);
    if (s != 0 || nodes < 1) return fail(-5);
    // Stored only after both steps succeed, so a failed look-up is tried again by the next call
    // that needs a list.
    kept.nodes = nodes;
  }
  const I4 nnod = kept.nodes;
  // The lists follow the eleven option words, from word 14 on, and only options with a negative
  // word have one. With 4 nodes, GEONO negative, FIXNO 0 and ECCNO negative, ECCNO's list starts
  // at 14 + 4 = 18 and ends at word 21.
  std::int64_t start = 14;
  for (I4 j = 8; j < k; ++j) {
    I4 w = 0;
    if (!record_word_int(rec, j + 2, w)) return fail(-1);
    if (w < 0) start += nnod;
  }
  if (start + nnod - 1 > kept.words) return fail(-1);  // the list would run past the record
  if (MXVAL < 1 || capacity < 1) {
    mxval_message(MXVAL);
    return fail(-6);
  }
  // A short IVAL gets the first values only: with 8 nodes and room for 6, NVAL is 6 and IERR 1.
  const I4 n = std::min(capacity, nnod);
  for (I4 i = 0; i < n; ++i)
    if (!record_word_int(rec, start + i, IVAL[static_cast<std::size_t>(i)])) return fail(-1);
  NVAL = n;
  if (n != nnod) IERR = 1;
}

void VIFGIF(std::string_view NAME, I4& NWR, std::span<const I4> IKEY, I4 NKEY, std::span<float> RDATA, I4 MAXW,
            I4& IRECNO, I4& IERR) {
  IRECNO = 0;
  I4 nrec = 0, nref = 0;
  std::array<I4, 3> ranges{};
  ifrecords::GNRC73(NAME, nrec, ranges, nref, IERR);
  if (IERR != 0) return;
  // With no keys the comparison loop does not run, and the first record read is taken as the
  // match.
  const I4 nkey = std::min(NKEY, size_of(IKEY));
  for (I4 i = 1; i <= nrec; ++i) {
    // The running number serves as the reference value, so a number whose record cannot be read
    // ends the search with that read's status. RDATA is overwritten by each record tried.
    if ((IERR = read_one_ref(NAME, i, RDATA, MAXW, NWR)) != 0) return;
    const std::span<const float> rec(RDATA.data(), static_cast<std::size_t>(std::clamp(NWR, 0, size_of(RDATA))));
    bool same = true;
    for (I4 j = 1; j <= nkey && same; ++j) {
      I4 v = 0;
      same = record_word_int(rec, j + 1, v) && v == IKEY[static_cast<std::size_t>(j - 1)];
    }
    if (same) {
      IRECNO = i;
      IERR = 0;
      return;
    }
  }
  IERR = ifrecords::kRecordEmpty;
}

I4 basic_case_form(I4 IB, I4& Q) {
  Q = -1;
  // This is the same HIERBF storage that GRESCB reads result records into, so calling this
  // destroys whatever record is there.
  std::span<float> buf(hierbf().words);
  I4 nwr = 0;
  if (I4 s = read_one_ref("RDRESREF", IB, buf, 1000, nwr); s != 0) return s;
  // The form of the case's records: 0 real, 1 complex; anything else cannot be combined.
  if (nwr < 6 || !record_word_int(buf, 6, Q) || (Q != 0 && Q != 1)) Q = -1;
  return 0;
}

I4 add_basic_case(CombinationSums& S, std::span<const float> BUF, I4 NWR, I4 Q, float F, float PHASE, I4 ICPLX,
                  std::span<float> RDATA, I4 CAPACITY) {
  I4 w4 = 0, w5 = 0;
  record_word_int(BUF, 4, w4);
  record_word_int(BUF, 5, w5);
  // Taken before the call, because add_basic_record raises S.cases.
  const bool first = S.cases == 0;
  // Q must be 0 or 1 here: basic_components divides by Q + 1, which is 0 for Q = -1. A complex
  // record of 17 words gives (17 - 5) / 2 = 6 components.
  const I4 s = add_basic_record(S, basic_components(NWR, Q), w4, w5, BUF.data() + 3, case_term(Q, F, PHASE), ICPLX, RDATA, CAPACITY);
  // Success means that at least 5 words fit RDATA, so these three do as well.
  if (s == 0 && first) std::copy_n(BUF.begin(), 3, RDATA.begin());
  return s;
}

I4 combined_length(const CombinationSums& S, I4 ICPLX, std::span<float> RDATA) {
  // Components of earlier cases beyond the last case's count are not part of the record.
  const I4 NWR = (ICPLX + 1) * S.ncomp + 5;
  RDATA[0] = static_cast<float>(NWR);
  return NWR;
}

void GRESCB(std::string_view NAME, I4& NWR, I4 INODE, std::span<const float> COMB, I4 NCOMB, I4 ICPLX,
            std::span<float> RDATA, I4 MAXW, I4& IERR) {
  IERR = 0;
  std::span<float> buf(hierbf().words);
  const I4 capacity = std::min(MAXW, size_of(RDATA));
  // COMB holds three words per case; an incomplete last triple is not used.
  const I4 ncomb = std::min<I4>(NCOMB, size_of(COMB) / 3);
  auto case_lines = [](std::string_view last, I4 value) {
    runenv::MSGPUT("ERROR IN \"GRESCB\"");
    runenv::MSGPUT("UNABLE TO READ RESULTCASE DESCRIPTION FOR");
    runenv::MSGPUT(last);
    runenv::MSGINT(value);
    runenv::MSGUSE(2);
  };
  auto combination_lines = [&](std::string_view line3, std::string_view line4) {
    runenv::MSGPUT("ERROR IN \"GRESCB\"");
    runenv::MSGPUT("UNABLE TO CALCULATE COMBINED RESULTS.");
    runenv::MSGPUT(line3);
    runenv::MSGSTR(NAME);
    if (!line4.empty()) runenv::MSGPUT(line4);
    runenv::MSGUSE(2);
  };
  // Tested first because ICPLX + 1 is the number of words per component in every length computed
  // later.
  if (ICPLX != 0 && ICPLX != 1) {
    combination_lines("OUTPUT FORM OF $$$$$$$$ IS NEITHER REAL NOR COMPLEX.", "");
    IERR = -3;
    return;
  }
  CombinationSums sums;
  const ReferenceLayout layout = reference_layout(NAME);
  for (I4 k = 1; k <= ncomb; ++k) {
    // Case 2 starts at index 3: reference COMB[3], factor COMB[4], phase COMB[5].
    const std::size_t at = static_cast<std::size_t>(3 * (k - 1));
    I4 IB = 0, nwr = 0, Q = -1;
    if (!round_word(COMB[at], IB)) {
      case_lines("BASIC RESULTCASE WITH REFERENCE = $$$$$$$ ", 0);
      IERR = -3;
      return;
    }
    // Must come before the result record is read, as both use the same buffer.
    if (I4 s = basic_case_form(IB, Q); s != 0) {
      case_lines("BASIC RESULTCASE WITH REFERENCE = $$$$$$$ ", IB);
      IERR = s;
      return;
    }
    if (Q < 0) {
      case_lines("BASIC RESULTCASE WITH REFERENCE = $$$$$$$ (FORM NOT 0 OR 1)", IB);
      IERR = -3;
      return;
    }
    const std::array<I4, 2> refs{IB, INODE};
    ifrecords::GRES73(NAME, nwr, refs, 2, buf, 1000, IERR);
    if (IERR == 0) IERR = check_record_references(layout, buf, nwr, refs);
    if (IERR != 0) return;
    // Sums build up directly in RDATA, so an error in a later case leaves the sum of the earlier
    // ones there, with NWR not set.
    IERR = add_basic_case(sums, buf, nwr, Q, COMB[at + 1], COMB[at + 2], ICPLX, RDATA, capacity);
    if (IERR == -1 || IERR == -2) {
      combination_lines(IERR == -1 ? "VALUE NUMBER 4 ON CARD $$$$$$$$ IS NOT" : "VALUE NUMBER 5 ON CARD $$$$$$$$ IS NOT",
                        "CONSTANT FOR ALL BASIC RESULTS IN COMBINATION.");
      return;
    }
    if (IERR == -4) return combination_lines("COMBINED RECORD OF $$$$$$$$ DOES NOT FIT THE BUFFER.", "");
  }
  // Without a case nothing was written: RDATA and NWR stay as the caller passed them, with IERR 0.
  if (ncomb < 1) return;
  NWR = combined_length(sums, ICPLX, RDATA);
}

void GCOMPS(std::string_view NAME, I4& IREF, I4 MAXC, std::span<I4> KCOMP, I4& NCOMP, I4& IERR) {
  IERR = 0;
  if (!runenv::same_field(NAME, "RDNODRES") && !runenv::same_field(NAME, "RDSTRESS") &&
      !runenv::same_field(NAME, "RDSTRAIN") && !runenv::same_field(NAME, "RDFORCES")) {
    IERR = -1;
    return;
  }
  std::span<float> buf(hierbf().words);
  I4 nwr = 0;
  if (IREF > 0) {
    IERR = read_one_ref(NAME, IREF, buf, 1000, nwr);
  } else {
    // Positions on the group's first record, which GREC73 then reads; IREF is taken from word 2 of
    // that record.
    ifrecords::SFIR73(NAME, 0, IERR);
    I4 maxw = 1000;
    if (IERR == 0) ifrecords::GREC73(NAME, nwr, buf, maxw, IERR);
    if (IERR == 0 && !record_word_int(buf, 2, IREF)) IERR = -3;
  }
  if (IERR != 0) return;
  const std::span<const float> rec(buf.data(), static_cast<std::size_t>(std::clamp(nwr, 0, 1000)));
  I4 n = 0;
  if (!record_word_int(rec, 3, n)) {
    IERR = -3;
    return;
  }
  // Refused as a whole, before any code is stored. Word 3 is the count and the codes follow: 3
  // components lie in words 4 to 6.
  if (n > std::min(MAXC, size_of(KCOMP))) {
    IERR = -2;
    return;
  }
  for (I4 i = 1; i <= n; ++i)
    if (!record_word_int(rec, 3 + i, KCOMP[static_cast<std::size_t>(i - 1)])) {
      IERR = -3;
      return;
    }
  // A negative count skips the loop and is reported as 0 components.
  NCOMP = std::max(n, 0);
}

std::int32_t references_held(std::string_view NAME, std::vector<std::int32_t>& REFS, std::vector<std::int64_t>* PLACES) {
  REFS.clear();
  if (PLACES) PLACES->clear();
  const ifrecords::RFIL73& f = ifrecords::rfil73();
  if (f.input_kind() != ifrecords::FileKind::direct) return -ifrecords::kWrongFileType;
  std::int64_t IND = 0;
  I4 NREF = 0, GT = 0, s = 0;
  ifrecords::FGRI73(NAME, IND, NREF, GT, s);
  if (IND <= 0) return 0;
  if (NREF != 1) return ifrecords::kWrongReferenceCount;
  const ifrecords::RDIR73& d = ifrecords::rdir73();
  // The table is indexed by reference value, so reading starts at the entry of reference 1 and
  // covers the entries in use.
  const std::int64_t used = d.at(IND, ifrecords::NWTAB), start = d.table_entry(IND, 1, {1, 0, 0});
  // The entries lie one after another, a record's position or 0: read in runs.
  std::array<std::int64_t, 1024> w{};
  for (std::int64_t done = 0; done < used; done += static_cast<std::int64_t>(w.size())) {
    // The last run may be shorter: 2500 entries are read as 1024, 1024 and 452. If a run fails,
    // REFS keeps the references found in the runs before it.
    const std::int64_t m = std::min<std::int64_t>(static_cast<std::int64_t>(w.size()), used - done);
    if (!ifrecords::read_table_entries(IND, start + done, std::span<std::int64_t>(w.data(), static_cast<std::size_t>(m))))
      return -ifrecords::kTableRead;
    for (std::int64_t k = 0; k < m; ++k)
      if (const std::int64_t place = w[static_cast<std::size_t>(k)]; place > 0) {
        // An entry's position gives its reference value, counted from 1: k = 5 in the second run
        // is 1024 + 5 + 1 = 1030. Walking the table in order makes REFS ascending.
        REFS.push_back(static_cast<std::int32_t>(done + k + 1));
        if (PLACES) PLACES->push_back(place);
      }
  }
  return 0;
}

}  // namespace iftoolkit

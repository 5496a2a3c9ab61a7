// iftoolkit/hierarchy_records.cpp: creating the HIERARCH, HSUPTRAN and RSUPTRAN records of a results
// database, numbering superelements by type (UPDHIR) and the accumulated placement of a superelement up
// to an ancestor (VIFTRN).
#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <string>

#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/hierarchy.hpp"
#include "iftoolkit/matrix.hpp"
#include "iftoolkit/record_words.hpp"
#include "iftoolkit/say.hpp"
#include "platform/one_based.hpp"
#include "runenv/fields.hpp"
#include "runenv/message.hpp"

namespace iftoolkit {

using I4 = std::int32_t;
using detail::say;

namespace {

// Shared work record: UPDHIR reads HIERARCH records into it and VIFVIN reaches the same words
// through hierbf(), so its contents do not outlast a call of UPDHIR.
HIERBF buffer;

// The longest parent chain followed: deeper chains are taken for a cycle in a damaged file.
constexpr int kMostLevels = 100;


I4 release_sets() {
  I4 ierr = 0;
  ifrecords::RSEL73(ierr);
  return ierr;
}

// The length handed to PRES73 is the size of RECORD; callers must also have put that same count
// into word 1 of the record.
I4 put_record(std::string_view name, std::span<const float> record, I4 limit) {
  I4 ierr = 0, maxw = limit;
  ifrecords::PRES73(name, static_cast<I4>(record.size()), record, maxw, ierr);
  return ierr;
}

/// Closes the selected result set IREF (0: the first) after writing into it.
I4 close_set(I4 ref) {
  I4 ierr = 0;
  ifrecords::PSEL73(ref, ierr);
  return ierr;
}

// A record longer than the buffer counts as read, because the callers ask only for its leading
// words.
bool piece_read(I4 status) { return status == 0 || status == ifrecords::kLongerThanBuffer; }

/// The words of the one-reference record NAME(REF) from word FIRST into OUT (at most to word 18). The
/// record is read from word 1, so that it is checked to carry REF; 7332 when it ends before word FIRST.
I4 get_piece(std::string_view name, I4 ref, I4 first, std::span<float> out) {
  // With FIRST 6 and two words wanted, words 1 to 7 are read and words 6 and 7 copied. If the
  // record ends at word 6, the second word of OUT stays 0 and the call still succeeds.
  std::array<float, 18> rec{};
  const std::size_t from = static_cast<std::size_t>(first - 1);
  std::fill(out.begin(), out.end(), 0.0f);
  if (first < 1 || from + out.size() > rec.size()) return ifrecords::kPointerOutsideRecord;
  I4 nwr = 0;
  const I4 s = read_record_by_references(name, std::array<I4, 1>{ref}, rec, static_cast<I4>(from + out.size()), nwr);
  if (!piece_read(s)) return s;
  if (nwr < first) return ifrecords::kPointerOutsideRecord;
  std::copy(rec.begin() + static_cast<std::ptrdiff_t>(from), rec.begin() + nwr, out.begin());
  return s;
}

}  // namespace

HIERBF& hierbf() { return buffer; }

void CREHIR(I4 IPARENT, I4 IREF, I4 ISTART, I4& N, I4 NBUF, std::span<float> RBUF, I4& IERR) {
  IERR = 0;
  N = 0;
  const I4 size = std::min<I4>(NBUF, static_cast<I4>(std::min<std::size_t>(RBUF.size(), 0x7fffffff)));
  auto fail = [&](std::string_view text, I4 status) {
    say(text, status, -1);
    IERR = -1;
  };
  // Eight words are the fixed part of a HIERARCH record, needed even without children.
  if (size < 8) return fail("ERROR FROM CREHIR, SIZE OF RBUF TOO SMALL.", 0);
  release_sets();
  I4 s = ifrecords::select_result_set(IREF);
  if (s != 0) return fail("ERROR FROM CSEL73, IERR= $$$$$", s);
  std::array<float, 5> ident{};
  I4 nwr = 0, maxw = 5;
  ifrecords::GREC73(std::string_view("IDENT"), nwr, ident, maxw, s);
  if (s != 0 && s != ifrecords::kLongerThanBuffer) return fail("ERROR FROM GREC73, IERR= $$$$$", s);
  I4 level = 0;
  if (!round_word(ident[1], level)) return fail("ERROR FROM CREHIR, IDENT LEVEL IS NOT A NUMBER.", 0);
  I4 n = 0;
  // Here IERR 1 is a notice, not a failure: nothing is written, N stays 0, and VIFHIR ends quietly
  // on it.
  if (level == 1 && IREF == 0) {
    IERR = 1;
    return;
  }
  // Only a set of level 2 or more has its GELMNT2 records counted as children; otherwise n stays 0
  // and the record is 8 words long.
  if (level >= 2) {
    std::array<I4, 3> ranges{};
    I4 nref = 0;
    ifrecords::GNRC73("GELMNT2", n, ranges, nref, s);
    if (s == ifrecords::kNoTable)
      return fail("IDENT WORD 2 (LEVEL) $$$$$$$$$$ ABOVE 1: NO HIERARCH OR GELMNT2 RECORDS", level);
    if (s != 0) return fail("ERROR FROM GNRC73, IERR= $$$$$", s);
    if (size < n + 8) {
      // More children than the record holds: say how many GELMNT2 records and how many fit.
      runenv::MSGPUT("ERROR FROM CREHIR, SIZE OF RBUF TOO SMALL.");
      runenv::MSGPUT("GELMNT2 RECORDS (CHILDREN): $$$$$$$$$$");
      runenv::MSGINT(n);
      runenv::MSGPUT("A HIERARCH RECORD OF $$$$$$$$$$ WORDS HOLDS AT MOST 8 + ITS CHILDREN");
      runenv::MSGINT(size);
      runenv::MSGUSE(-1);
      IERR = -1;
      return;
    }
  }
  platform::OneBased<float> w(RBUF);
  w[1] = static_cast<float>(n + 8);
  // IREF 0 and 1 both mean the top and are stored as 1. Word 6 repeats this number as the
  // reference of the HSUPTRAN record, which each_placement looks up; word 7 is the parent it
  // climbs to.
  w[2] = static_cast<float>(IREF < 2 ? 1 : IREF);
  w[3] = ident[2];
  // Word 4, the number within the type, stays 0 until UPDHIR assigns one.
  w[4] = 0.0f;
  w[5] = ident[1];
  w[6] = w[2];
  w[7] = static_cast<float>(IPARENT);
  w[8] = static_cast<float>(n);
  // Children get consecutive indices: ISTART 5 with three children puts 5, 6 and 7 into words 9 to
  // 11. The caller must advance its next free index by N, or two parents would share children.
  for (I4 i = 1; i <= n; ++i) w[8 + i] = static_cast<float>(ISTART + i - 1);
  N = n;
  release_sets();
  // The HIERARCH record goes into set 1 whichever superelement it describes; IREF is selected
  // again at the end so that the caller goes on in its own set.
  if ((s = ifrecords::select_result_set(1)) < 0) return fail("ERROR FROM CSEL73, IERR= $$$$$", s);
  if ((s = put_record("HIERARCH", w.sub(1, n + 8), size)) < 0) return fail("ERROR FROM PRES73, IERR= $$$$$", s);
  if ((s = close_set(1)) < 0) return fail("ERROR FROM PSEL73, IERR= $$$$$", s);
  release_sets();
  if ((s = ifrecords::select_result_set(IREF)) < 0) return fail("ERROR FROM CSEL73, IERR= $$$$$", s);
}

void CREHSU(I4 IPARENT, I4 INDEX, I4 ITYPE, I4 IPOS, I4& IERR) {
  IERR = 0;
  auto fail = [&](std::string_view text, I4 status) {
    say(text, status, -1);
    IERR = -1;
  };
  std::array<float, 18> h{};
  // These words complete the fourth row of the 4 by 4 matrix, stored by columns from word 3: 0, 0,
  // 0, 1. GELMNT2 supplies only the other three rows.
  h[5] = h[9] = h[13] = 0.0f;
  h[17] = 1.0f;
  release_sets();
  I4 s = ifrecords::select_result_set(IPARENT == 1 ? 0 : IPARENT);
  if (s != 0) return fail("ERROR FROM CREHSU, RESULT SET OF PARENT NOT SELECTED, IERR= $$$$$", s);
  ifrecords::SFIR73("GELMNT2", 0, s);
  if (s != 0) return fail("ERROR FROM CREHSU, GELMNT2 RECORDS NOT READ, IERR= $$$$$", s);
  std::array<float, 18> g{};
  for (;;) {
    // Cleared for each record, so that a short one does not keep words of the one before.
    g.fill(0.0f);
    I4 nwr = 0, maxw = 18;
    ifrecords::GREC73(std::string_view("GELMNT2"), nwr, g, maxw, s);
    if (!piece_read(s)) return fail("ERROR FROM GREC73, IERR= $$$$$", s);
    I4 position = 0;
    if (!record_word_int(g, 2, position)) return fail("ERROR FROM CREHSU, GELMNT2 POSITION IS NOT A NUMBER.", 0);
    // The search relies on ascending positions in word 2: once IPOS is passed, the child is taken
    // as absent and -1 is returned without a message.
    if (position > IPOS) {
      IERR = -1;
      return;
    }
    if (position == IPOS) break;
  }
  I4 type = 0;
  if (!record_word_int(g, 4, type) || type != ITYPE) {
    runenv::MSGPUT("ERROR FROM CREHSU");  // issued with the caller's next message
    IERR = -1;
    return;
  }
  // Columns (6, 7, 8, 0), (9, 10, 11, 0), (12, 13, 14, 0), (15, 16, 17, 1).
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 3; ++r) h[static_cast<std::size_t>(2 + 4 * c + r)] = g[static_cast<std::size_t>(5 + 3 * c + r)];
  h[0] = 18.0f;
  h[1] = static_cast<float>(INDEX);
  release_sets();
  I4 first = 0;
  ifrecords::CSEL73(first, s);
  if (s < 0) return fail("ERROR FROM CSEL73, IERR= $$$$$", s);
  if ((s = put_record("HSUPTRAN", h, 18)) < 0) return fail("ERROR FROM PRES73, IERR= $$$$$", s);
  close_set(first);
  release_sets();
  // Leaves the child's own set selected; VIFHIR reads that set's GELMNT2 records straight
  // afterwards.
  if ((s = ifrecords::select_result_set(INDEX)) < 0) return fail("ERROR FROM CSEL73, IERR= $$$$$", s);
}

void CRERSU(I4 INDEX, std::string_view MODE, I4& IERR) {
  IERR = 0;
  I4 s = ifrecords::select_result_set(INDEX);
  if (s != 0 && s != ifrecords::kSetNotFound) {
    IERR = -1;
    return;
  }
  const bool exists = s == 0;
  // IFDATA skips a set that does not exist and IFEMPTY one that does, both with IERR 0. Another
  // mode, such as ALWAYS, goes on in either case.
  if ((runenv::same_field(MODE, "IFDATA") && !exists) || (runenv::same_field(MODE, "IFEMPTY") && exists)) return;
  I4 nrec = 0, nref = 0;
  std::array<I4, 3> ranges{};
  ifrecords::GNRC73("RSUPTRAN", nrec, ranges, nref, s);
  // An RSUPTRAN record already there is kept, so a repeated call changes nothing.
  if (s == 0 && nrec >= 1) return;
  if (s != 0 && s != ifrecords::kNoTable && s != ifrecords::kUnknownGroup) {
    IERR = -1;
    return;
  }
  std::array<float, 18> r{};
  // The matrix goes straight into words 3 to 18. VIFTRN selects set 0 on its way, which is why
  // INDEX has to be selected again before anything is written.
  VIFTRN(INDEX, 1, std::span<float>(r).subspan(2), s);
  if (s != 0) {
    // The cut-short status is passed on unchanged because its message has already been issued;
    // VIFVIN then leaves out its own explanation.
    IERR = s == kPlacementCutShort ? s : -1;
    return;
  }
  if (!exists) {
    std::array<float, 3> h{};
    if (!piece_read(get_piece("HIERARCH", INDEX, 3, h))) {
      IERR = -1;
      return;
    }
    s = ifrecords::select_result_set(INDEX);
    if (s != 0 && s != ifrecords::kSetNotFound) {
      IERR = -1;
      return;
    }
    // Reverses what CREHIR does: HIERARCH word 5 (level) becomes IDENT word 2, and HIERARCH word 3
    // (type) becomes IDENT word 3.
    const std::array<float, 4> ident{4.0f, h[2], h[0], 0.0f};
    if (put_record("IDENT", ident, 4) != 0) {
      IERR = -1;
      return;
    }
  } else {
    s = ifrecords::select_result_set(INDEX);
    if (s != 0 && s != ifrecords::kSetNotFound) {
      IERR = -1;
      return;
    }
  }
  r[0] = 18.0f;
  r[1] = 1.0f;
  s = put_record("RSUPTRAN", r, 18);
  if ((s != 0 && s != ifrecords::kOutsideTable) || close_set(INDEX) < 0 || release_sets() != 0) IERR = -1;
}

void UPDHIR(I4 INDEX, I4& ITYPIX, I4& IERR) {
  IERR = 0;
  std::span<float> rec(buffer.words);
  const std::array<I4, 1> ref{INDEX};
  I4 nwr = 0;
  if ((IERR = ifrecords::select_result_set(0)) != 0) return;
  if ((IERR = read_record_by_references("HIERARCH", ref, rec, 1000, nwr)) != 0) return;
  I4 type = 0, own = 0;
  if (!record_word_int(rec, 3, type) || !record_word_int(rec, 4, own)) {
    IERR = -1;
    return;
  }
  // A number already assigned is returned as it is, so updating twice does not renumber.
  if (own >= 1) {
    ITYPIX = own;
    return;
  }
  ifrecords::SFIR73("HIERARCH", 0, IERR);
  if (IERR != 0) return;
  I4 largest = 0;
  for (;;) {
    I4 maxw = 1000;
    ifrecords::GREC73(std::string_view("HIERARCH"), nwr, rec, maxw, IERR);
    if (IERR == ifrecords::kEndOfGroup) break;
    if (IERR != 0) return;
    I4 index = 0, t = 0, x = 0;
    if (!record_word_int(rec, 2, index) || !record_word_int(rec, 3, t) || !record_word_int(rec, 4, x)) {
      IERR = -1;
      return;
    }
    // The new number is one above the largest among the other records of the type: with 1 and 3 in
    // use it becomes 4, and gaps are not filled.
    if (index != INDEX && t == type) largest = std::max(largest, x);
  }
  IERR = 0;
  ITYPIX = largest + 1;
  // The scan has overwritten the shared buffer, so the record of INDEX must be read again before
  // word 4 is changed.
  I4 s = read_record_by_references("HIERARCH", ref, rec, 1000, nwr);
  if (s < 0) {
    IERR = s;
    return;
  }
  rec[3] = static_cast<float>(ITYPIX);
  I4 nw = 8;
  // Only words 1 to 8 are put back; the list of children from word 9 on is not part of this write.
  ifrecords::PREM73("HIERARCH", 8, ref, 1, 1, rec.first(8), nw, s);
  if (s < 0) IERR = s;
}

// Calls TAKE for INDEX first and then for each superelement up the chain. The caller must have
// selected the set holding the HIERARCH and HSUPTRAN records. TAKE may already have run for lower
// levels when a failure is returned.
I4 each_placement(I4 INDEX, I4 IANCES, const std::function<void(std::span<const float>, I4)>& take) {
  std::set<I4> met;
  for (I4 a = INDEX;;) {
    // Meeting an index twice, or needing more than 100 levels, ends the climb with -3 instead of
    // looping forever.
    if (!met.insert(a).second || static_cast<int>(met.size()) > kMostLevels) return -3;
    std::array<float, 2> link{};
    std::array<float, 16> h{};
    if (!piece_read(get_piece("HIERARCH", a, 6, link))) return -1;
    I4 href = 0, parent = 0;
    if (!round_word(link[0], href) || !round_word(link[1], parent)) return -1;
    std::array<float, 18> rec{};
    I4 nwr = 0;
    if (!piece_read(read_record_by_references("HSUPTRAN", std::array<I4, 1>{href}, rec, 18, nwr))) return -1;
    if (nwr < 18) {
      // A word left out where the record was written: the missing ones would be taken for 0.
      runenv::MSGPUT("ERROR: HSUPTRAN ends before word 18, the last of its matrix");
      runenv::MSGPUT("Reference: $$$$$$$$, Words: $$$$$$$$");
      runenv::MSGINT(href);
      runenv::MSGINT(nwr);
      runenv::MSGPUT("Superelement: $$$$$$$$");
      runenv::MSGINT(a);
      runenv::MSGUSE(2);
      return kPlacementCutShort;
    }
    std::copy(rec.begin() + 2, rec.end(), h.begin());
    take(h, href);
    // IANCES is compared with the parent before the test for the top, so IANCES 1 ends with 0,
    // while an ancestor that is not on the chain gives -2.
    if (parent == IANCES) return 0;
    if (parent == 1) return -2;
    a = parent;
  }
}

void VIFTRN(I4 INDEX, I4 IANCES, std::span<float> TMAT, I4& IERR) {
  IERR = 0;
  if (TMAT.size() < 16) {
    IERR = -1;
    return;
  }
  if (ifrecords::select_result_set(0) != 0) {
    IERR = -1;
    return;
  }
  MTXIDN(TMAT, 4, 4);
  // Starting from the identity, each placement is the second operand to the product so far: for 7
  // under 3 under 1, that of 7 enters first, then that of 3. After a failure TMAT may hold a
  // partial product, so IERR must be tested before it is used.
  IERR = each_placement(INDEX, IANCES, [&](std::span<const float> h, I4) {
    std::array<float, 16> product{};
    MTXMUL(TMAT.first(16), h, product, 4, 4, 4);
    MTXCOP(product, TMAT, 4, 4);
  });
}

}  // namespace iftoolkit

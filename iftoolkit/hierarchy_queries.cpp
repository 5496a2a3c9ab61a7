// iftoolkit/hierarchy_queries.cpp: walks over the superelement tree of a results database (GESLST,
// VIFGLS), the retracking route of a superelement (VIFRTR), the printed superelement table (VIFLST) and
// the integer stack the walks use. Every routine reads the HIERARCH record it looks at into HIERBF.
#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/hierarchy.hpp"
#include "iftoolkit/record_words.hpp"
#include "iftoolkit/say.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"
#include "runenv/message.hpp"

namespace iftoolkit {

using I4 = std::int32_t;
namespace ed = platform::edit;

namespace {

// The walk stack: two entries (child counter, superelement) per level below the start.
struct Stack {
  static constexpr int kSize = 200;
  std::array<I4, kSize> value{};
  int depth = 0;
};
Stack stack;

// A status for a HIERARCH record whose words do not describe a tree node (damaged file).
constexpr I4 kDamagedRecord = -1;
// The walk's own status for a superelement it meets a second time (listed as a child twice, or on its own
// chain of parents): a damaged file too, reported as kDamagedRecord.
constexpr I4 kMetTwice = -6;
// The longest parent chain followed by VIFRTR: deeper chains are taken for a cycle.
constexpr int kMostLevels = 100;

/// Reads the HIERARCH record of superelement INDEX into HIERBF; its child count into N. The record must
/// carry the index and the count fit the record: the children it counts within its words, and no child
/// listed after them (a word not 0 there), which the walks would leave out.
I4 read_node(I4 index, I4& n) {
  std::span<float> rec(hierbf().words);
  I4 nwr = 0;
  n = 0;
  if (I4 ierr = read_record_by_references("HIERARCH", std::array<I4, 1>{index}, rec, 1000, nwr); ierr != 0)
    return ierr;
  if (!record_word_int(rec, 8, n) || n < 0 || 8 + static_cast<std::int64_t>(n) > std::min<std::int64_t>(nwr, 1000) ||
      word_beyond_count(rec, nwr, 8 + static_cast<std::int64_t>(n)) != 0) {
    n = 0;
    return kDamagedRecord;
  }
  return 0;
}

I4 word_of_buffer(int k) {
  I4 v = 0;
  record_word_int(hierbf().words, k, v);
  return v;
}

/// Depth-first walk from START, children in record order, index 0 passed over. VISIT(index) sees each
/// superelement with its record in HIERBF and returns nonzero to stop the walk with that status. A read
/// failure returns its status with the superelement in AT.
I4 walk(I4 start, I4& at, const std::function<I4(I4)>& visit) {
  IPINIT();
  I4 current = start, n = 0, k = 0;
  std::set<I4> met;  // a tree meets each superelement once
  for (;;) {
    at = current;
    if (!met.insert(current).second) return kMetTwice;
    if (I4 s = read_node(current, n); s != 0) return s;
    if (I4 s = visit(current); s != 0) return s;
    k = 0;
    for (;;) {
      ++k;
      while (k <= n && word_of_buffer(8 + k) == 0) ++k;
      if (k <= n) break;
      if (IPEMPT() != 0) return 0;
      IPOP(current);
      IPOP(k);
      at = current;
      if (I4 s = read_node(current, n); s != 0) return s;
    }
    IPUSH(k);
    IPUSH(current);
    current = word_of_buffer(8 + k);
  }
}

I4 count_hierarchy(I4& nrec) {
  std::array<I4, 3> ranges{};
  I4 nref = 0, ierr = 0;
  ifrecords::GNRC73("HIERARCH", nrec, ranges, nref, ierr);
  return ierr;
}

/// The 80-character table row: I, type T, type index X, INDEX and TEXT; T below 1 marks columns 12, 20.
std::string table_row(I4 i, I4 t, I4 x, I4 index, const std::string& text) {
  std::string r = std::string(" ").append(ed::fmt_i(i, 4)) + " !" + ed::fmt_i(t, 5) + " ! " + ed::fmt_i(x, 5) + " !" +
                  ed::fmt_i(index, 5) + " ! " + text;
  r.resize(80, ' ');
  if (t < 1) r[11] = r[19] = '?';
  return r;
}

void stack_error(std::string_view text, I4 flag, std::string_view routine) {
  detail::say(text, flag, 2);
  runenv::MSGSYS(routine);
}

}  // namespace

void IPINIT() { stack.depth = 0; }

void IPUSH(I4 VALUE) {
  if (stack.depth >= Stack::kSize) stack_error("ERROR RETURN FROM IPUSH, ERROR FLAG= $$$$$", -2, "IPUSH");
  if (stack.depth < 0) stack_error("ERROR RETURN FROM IPUSH, ERROR FLAG= $$$$$", -1, "IPUSH");
  stack.value[static_cast<std::size_t>(stack.depth++)] = VALUE;
}

I4 IPEMPT() { return stack.depth <= 0 ? -1 : 0; }

void IPOP(I4& VALUE) {
  if (stack.depth > Stack::kSize) stack_error("ERROR RETURN FROM IPOP, ERROR FLAG= $$$$$ ", -2, "IPOP");
  if (stack.depth < 1) stack_error("ERROR RETURN FROM IPOP, ERROR FLAG= $$$$$ ", -1, "IPOP");
  VALUE = stack.value[static_cast<std::size_t>(--stack.depth)];
}

namespace {

/// The end of a list walk with status S: 1 (the list is full) is IERR 1; another failure issues LINE with
/// the superelement AT being visited and a line naming its HIERARCH record (not read, or its children not
/// held by its words), empties the list and is IERR.
void end_of_list(I4 s, std::string_view line, I4 at, I4& N, I4& IERR) {
  if (s == 1) {
    IERR = 1;
  } else if (s != 0) {
    runenv::MSGPUT(line);
    runenv::MSGINT(at);
    runenv::MSGPUT("HIERARCH of superelement");
    runenv::MSGAIN(1, at);
    if (s == kMetTwice) {
      runenv::MSGTXT(0, ": it is met twice from the top,");
      runenv::MSGPUT("listed as a child (word 9 on) more than once, or below itself");
      s = kDamagedRecord;
    } else if (s == kDamagedRecord) {
      std::span<float> rec(hierbf().words);
      I4 nwr = 0;
      read_record_by_references("HIERARCH", std::array<I4, 1>{at}, rec, 1000, nwr);
      runenv::MSGTXT(0, ": word 8, its number of children, does not fit its");
      runenv::MSGAIN(1, std::min<I4>(nwr, 1000));
      runenv::MSGTXT(1, "words; word 8:");
      runenv::MSGTXT(1, runenv::trimmed(ed::fmt_e(nwr >= 8 ? rec[7] : 0.0f, 16, 8, 1)));
    } else {
      std::string text(60, ' ');
      ifrecords::EMSG73(s, text);
      runenv::MSGTXT(1, "could not be read:");
      runenv::MSGTXT(1, runenv::trimmed(text));
    }
    runenv::MSGUSE(2);
    N = 0;
    IERR = s;
  }
}

}  // namespace

void GESLST(I4 ISTART, std::span<I4> LIST, I4& N, I4& IERR) {
  IERR = 0;
  N = 0;
  I4 nrec = 0;
  if (count_hierarchy(nrec) != 0) return;
  if (nrec <= 1) {
    if (LIST.empty()) {
      IERR = nrec == 1 ? 1 : 0;
      return;
    }
    N = nrec;
    LIST[0] = 1;
    return;
  }
  I4 at = ISTART;
  const I4 s = walk(ISTART, at, [&](I4 index) -> I4 {
    if (word_of_buffer(5) != 1) return 0;
    if (N >= static_cast<I4>(LIST.size())) return 1;
    LIST[static_cast<std::size_t>(N++)] = index;
    return 0;
  });
  end_of_list(s, "ERROR RETURN FROM GESLST, IHA = $$$$$$$ ", at, N, IERR);
}

void VIFGLS(I4 ISTART, std::string_view OPTION, I4 MAXN, std::span<I4> LIST, I4& N, I4& IERR) {
  IERR = 0;
  N = 0;
  const bool first = runenv::same_field(OPTION, "FIRST-LEVEL");
  const bool higher = runenv::same_field(OPTION, "HIGHER-LEVEL");
  const bool all = runenv::same_field(OPTION, "ALL");
  const I4 most = std::min<I4>(MAXN, static_cast<I4>(std::min<std::size_t>(LIST.size(), 0x7fffffff)));
  auto append = [&](I4 index) -> I4 {
    if (N >= most) return 1;
    LIST[static_cast<std::size_t>(N++)] = index;
    return 0;
  };
  I4 at = ISTART, nrec = 0, n = 0;
  I4 s = count_hierarchy(nrec);
  if (s > 0) return;
  if (s == 0) s = read_node(ISTART, n);
  if (s == 0 && ((first && n == 0) || (higher && n > 0) || all)) s = append(ISTART);
  if (s == 0 && n > 0) {
    s = walk(ISTART, at, [&](I4 index) -> I4 {
      if (index == ISTART) return 0;
      const I4 level = word_of_buffer(5);
      if ((first && level == 1) || (higher && level > 1) || all) return append(index);
      return 0;
    });
  }
  end_of_list(s, "ERROR RETURN FROM VIFGLS, IHA = $$$$$$$ ", at, N, IERR);
}

void VIFRTR(I4 INDEX, I4 IPAR, I4 MODE, std::span<I4> ROUTE, I4& N, I4& IERR) {
  N = 0;
  IERR = 0;
  if (INDEX == 1) return;
  I4 a = INDEX, b = IPAR, n = 0;
  if (b == 0) {
    if ((IERR = read_node(a, n)) != 0) return;
    b = word_of_buffer(7);
  }
  std::set<I4> met{a};
  for (;;) {
    if (!met.insert(b).second || static_cast<int>(met.size()) > kMostLevels) {
      N = 0;
      IERR = -3;
      return;
    }
    if ((IERR = read_node(b, n)) != 0) {
      N = 0;
      return;
    }
    I4 k = 0;
    for (I4 j = 1; j <= n && k == 0; ++j)
      if (word_of_buffer(8 + j) == a) k = j;
    if (k == 0) break;
    if (N >= static_cast<I4>(ROUTE.size())) {
      N = 0;
      IERR = -3;
      return;
    }
    ROUTE[static_cast<std::size_t>(N++)] = MODE == 0 ? k : a;
    if (b == 1) break;
    a = b;
    b = word_of_buffer(7);
  }
  std::reverse(ROUTE.begin(), ROUTE.begin() + N);
}

std::array<std::string, 4> superelement_table_header() {
  const std::string separator = " " + std::string(75, '-');
  return {separator, "    SUPERELEMENT     ! FILE ! RETRACKING ROUTE OR", "  KEY ! TYPE ! INDEX ! REF. ! DESCRIPTIVE TEXT    ",
          separator};
}

std::string superelement_row(I4 I, I4 T, I4 X, I4 INDEX, I4 PARENT, std::string_view ROUTINE, std::string_view LABEL) {
  std::array<I4, kMostLevels> route{};
  I4 nroute = 0, s = 0;
  VIFRTR(INDEX, PARENT, 0, route, nroute, s);
  std::string text;
  if (s == 0) {
    // At most 16 levels fit the 50-character field; a deeper route shows its first 16.
    for (I4 k = 0; k < std::min<I4>(nroute, 16); ++k) text += ed::fmt_i(route[static_cast<std::size_t>(k)], 3);
    text.resize(50, ' ');
    I4 own = INDEX, st = 0;
    ifrecords::CSEL73(own, st);
    text[0] = st == 0 ? '+' : '-';
    I4 first = 0;
    ifrecords::CSEL73(first, st);
    if (st != 0) {
      detail::say(std::string(LABEL) + " = $$$$$$ ", st, 0);
      runenv::MSGPUT("The first result set of the current results file could not be selected again.");
      runenv::MSGSYS(ROUTINE);
    }
  } else {
    text = " RETRACK ERROR = " + ed::fmt_i(s, 5);
  }
  return table_row(I, T, X, INDEX, text);
}

void VIFLST(I4 IUNIT, std::span<const I4> LIST, I4 N) {
  const std::array<std::string, 4> header = superelement_table_header();
  const std::string& separator = header[0];
  // Unit 0 is no file: the whole table then goes into messages, as for a negative unit.
  const bool to_unit = IUNIT >= 1;
  auto line = [&](const std::string& text) { platform::recio::write_line(IUNIT, text); };
  auto fatal = [&](std::string_view text, I4 status) {
    detail::say(text, status, 0);
    runenv::MSGSYS("VIFLST");
  };
  if (to_unit) {
    for (const std::string& h : header) line(h);
  } else {
    runenv::MSGPUT(" ");
    runenv::MSGUSE(0);
    for (const std::string& h : header) runenv::MSGPUT(h);
    runenv::MSGUSE(0);
  }
  const I4 rows = std::min<I4>(N, static_cast<I4>(std::min<std::size_t>(LIST.size(), 0x7fffffff)));
  for (I4 i = 1; i <= rows; ++i) {
    const I4 index = LIST[static_cast<std::size_t>(i - 1)];
    I4 n = 0;
    if (I4 s = read_node(index, n); s != 0 && s != kDamagedRecord) fatal("GRES73 : ISTAT = $$$$$$ ", s);
    const I4 t = word_of_buffer(3), x = word_of_buffer(4), parent = word_of_buffer(7);
    const std::string r = superelement_row(i, t, x, index, parent, "VIFLST", "CSEL73 : ISTAT");
    if (to_unit && i % 22 == 0) line(separator);
    if (to_unit) {
      line(r);
    } else {
      runenv::MSGPUT(r);
      runenv::MSGUSE(0);
    }
  }
  std::string only;
  if (rows <= 0) {
    std::array<float, 5> ident{};
    const std::array<I4, 3> ref{1, 0, 0};
    I4 nwr = 0, s = 0;
    ifrecords::GRES73("IDENT", nwr, ref, 1, ident, 5, s);
    if (s != 0 && s != ifrecords::kLongerThanBuffer) fatal("GRES73 : ISTAT = $$$$$$ ", s);
    I4 t = 0;
    round_word(ident[2], t);
    only = table_row(1, t, 0, 0, "INPUT FILE OR DIRECT ANALYSIS");
    only[19] = '?';
    only[26] = '-';
    if (to_unit) line(only);
  }
  if (to_unit) {
    line(separator);
  } else {
    if (!only.empty()) runenv::MSGPUT(only);
    runenv::MSGPUT(separator);
    runenv::MSGUSE(0);
  }
}

}  // namespace iftoolkit

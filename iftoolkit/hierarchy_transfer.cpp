// iftoolkit/hierarchy_transfer.cpp: a superelement model brought into the data base from its FEM files.
// VIFHIR reads the top-level file and follows the GELMNT2 records down the tree breadth first, numbering
// the superelements and creating their hierarchy records; VIFVIN reads the files of listed superelements
// of a model whose top-level file brought its own HIERARCH records.
#include <algorithm>
#include <array>
#include <cassert>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/hierarchy.hpp"
#include "iftoolkit/model_files.hpp"
#include "iftoolkit/record_words.hpp"
#include "iftoolkit/say.hpp"
#include "runenv/fields.hpp"
#include "runenv/message.hpp"

namespace iftoolkit {

using I4 = std::int32_t;

namespace {

void say_with(std::string_view text, I4 value) {
  runenv::MSGPUT(text);
  runenv::MSGAIN(1, value);
  runenv::MSGUSE(-1);
}


/// The number of HIERARCH records; the status of the count.
I4 count_hierarchy(I4& nrec) {
  std::array<I4, 3> ranges{};
  I4 nref = 0, ierr = 0;
  nrec = 0;
  ifrecords::GNRC73("HIERARCH", nrec, ranges, nref, ierr);
  return ierr;
}

/// Whether result set SET, read from the model file FILE, holds its IDENT record, the record that makes
/// it a superelement; otherwise the message naming the file (the set stays selected).
bool ident_held(I4 set, std::string_view file) {
  ifrecords::select_result_set(set);
  std::array<I4, 3> ranges{};
  I4 nrec = 0, nref = 0, s = 0;
  ifrecords::GNRC73("IDENT", nrec, ranges, nref, s);
  if (s != ifrecords::kNoTable && (s != 0 || nrec >= 1)) return true;  // another failure: the reader tells it
  runenv::MSGPUT("ERROR: Model file has no IDENT record");
  runenv::MSGPUT("File:");
  runenv::MSGTXT(1, runenv::trimmed(file));
  runenv::MSGUSE(2);
  return false;
}

// One sub-superelement waiting to be read: its parent, its index and its type.
struct Pending {
  I4 parent, index, type;
};

}  // namespace

void VIFHIR(std::string_view /*FIRST*/, std::string_view /*SECOND*/, std::string_view UPDOPT, std::string_view PREFIX,
            std::string_view NAME, I4 NUMBER, std::string_view LFORM, I4 IDBU, I4 IUNIT, I4 IPRINT, I4& IERR) {
  IERR = 0;
  std::deque<Pending> pending;
  I4 next = 2, s = 0;
  auto transfer_failed = [&] {
    say_with("ERROR FROM TRANSFERRING SUPERELEMENT", NUMBER);
    IERR = -1;
  };
  VIFREH(PREFIX, NAME, NUMBER, "FEM", LFORM, IDBU, IUNIT, IPRINT, s);
  if (s != 0) return transfer_failed();
  I4 nrec = 0;
  ifrecords::select_result_set(1);
  if (count_hierarchy(nrec) == 0 && nrec >= 1) {
    IERR = 1;
    return;
  }
  std::vector<float> buf(1024);
  I4 n = 0;
  const std::string file = fem_file_name(PREFIX, NUMBER > 0 ? "T" : NAME, std::max(NUMBER, 0));
  if (!ident_held(1, file)) {
    IERR = -1;
    return;
  }
  CREHIR(1, 1, next, n, 1024, buf, s);
  if (s == 1) return;
  if (s != 0) {
    runenv::MSGPUT("ERROR CREATING TOP LEVEL HIERARCH CARD");
    runenv::MSGPUT("File:");
    runenv::MSGTXT(1, runenv::trimmed(file));
    runenv::MSGUSE(-1);
    IERR = -1;
    return;
  }
  // Parent and type of every index handed out (index 1 is the top, read from its HIERARCH record), so that
  // a sub-superelement whose type already lies on its parent chain is refused before its file is read:
  // such a hierarchy would never end.
  std::vector<std::array<I4, 2>> chain(2, {1, 0});
  if (!record_word_int(buf, 3, chain[1][1])) chain[1][1] = 0;
  auto add_child = [&](I4 parent, I4 index, I4 type) {
    if (type > 0) {
      for (I4 up = parent;; up = chain[static_cast<std::size_t>(up)][0]) {
        if (chain[static_cast<std::size_t>(up)][1] == type) {
          say_with("ERROR: SUPERELEMENT HIERARCHY IS CYCLIC, TYPE", type);
          return false;
        }
        if (up == 1) break;
      }
    }
    assert(chain.size() == static_cast<std::size_t>(index));
    chain.push_back({parent, type});
    pending.push_back({parent, index, type});
    return true;
  };
  ifrecords::select_result_set(1);
  for (I4 i = 1; i <= n; ++i) {
    std::array<float, 18> g{};
    const std::array<I4, 3> ref{i, 0, 0};
    I4 nwr = 0, nw = 18;
    ifrecords::GREM73("GELMNT2", nwr, ref, 1, 1, g, nw, s);
    if (s != 0 && s != ifrecords::kLongerThanBuffer) {
      say_with("ERROR FROM GREM73, IERR =", s);
      IERR = -1;
      return;
    }
    I4 type = 0;
    record_word_int(g, 4, type);
    if (!add_child(1, next + i - 1, type)) return transfer_failed();
  }
  next += n;
  // The superelements that got a HIERARCH record, the top first.
  std::vector<I4> created{1};
  I4 last_parent = 0, position = 0;
  while (!pending.empty()) {
    const Pending e = pending.front();
    pending.pop_front();
    position = e.parent == last_parent ? position + 1 : 1;
    last_parent = e.parent;
    if (e.type <= 0) {
      // Not read and not recorded: its place in the parent's list of children becomes 0.
      const std::array<I4, 3> ref{e.parent, 0, 0};
      const std::array<float, 1> zero{0.0f};
      I4 nw = 1;
      ifrecords::PREM73("HIERARCH", 8 + position, ref, 1, 8 + position, zero, nw, s);
      if (s < 0) return transfer_failed();
      continue;
    }
    VIFRET(PREFIX, e.index, e.type, "FEM", IDBU, IUNIT, IPRINT, s);
    if (s != 0) {
      say_with("ERROR FROM READING SUPERELEMENT", e.type);
      IERR = -1;
      return;
    }
    if (!ident_held(e.index, fem_file_name(PREFIX, "T", e.type))) return transfer_failed();
    CREHIR(e.parent, e.index, next, n, 1024, buf, s);
    if (s != 0) return transfer_failed();
    CREHSU(e.parent, e.index, e.type, position, s);
    if (s != 0) return transfer_failed();
    created.push_back(e.index);
    if (n > 0) {
      ifrecords::SFIR73("GELMNT2", 0, s);
      for (I4 i = 1; i <= n; ++i) {
        std::array<float, 4> g{};
        for (I4 at = 0; at != i;) {
          I4 nwr = 0, maxw = 4;
          ifrecords::GREC73(std::string_view("GELMNT2"), nwr, g, maxw, s);
          if (s != 0 && s != ifrecords::kLongerThanBuffer) return transfer_failed();
          if (!record_word_int(g, 2, at)) return transfer_failed();
        }
        I4 type = 0;
        record_word_int(g, 4, type);
        if (!add_child(e.index, next + i - 1, type)) return transfer_failed();
      }
      next += n;
    }
  }
  ifrecords::select_result_set(1);
  if (count_hierarchy(nrec) != 0 || nrec == 0) return;
  for (const I4 index : created) {
    if (index == 1) continue;
    CRERSU(index, "ALWAYS", s);
    if (s != 0) return transfer_failed();
  }
  if (!runenv::same_field(UPDOPT, "UPDATE")) return;
  ifrecords::select_result_set(1);
  std::vector<I4> list(static_cast<std::size_t>(std::max<I4>(1024, nrec)));
  I4 nlist = 0;
  VIFGLS(1, "ALL", static_cast<I4>(list.size()), list, nlist, s);
  if (s != 0) {
    say_with("ERROR FROM UPDATING SUPERELEMENT INDICES, I =", 1);
    IERR = -1;
    return;
  }
  for (I4 i = 0; i < nlist; ++i) {
    I4 x = 0;
    UPDHIR(list[static_cast<std::size_t>(i)], x, s);
    if (s != 0) {
      say_with("ERROR FROM UPDATING SUPERELEMENT INDICES, I =", i + 1);
      IERR = -1;
      return;
    }
  }
}

void VIFVIN(std::span<const I4> LIST, I4 N, std::string_view SELECT, std::string_view RSUMOD, std::string_view UPDOPT,
            std::string_view PREFIX, std::string_view FILTYP, std::string_view LFORM, I4 IDBU, I4 IUNIT, I4 IPRINT,
            I4& IERR) {
  IERR = 0;
  const I4 n = std::min<I4>(N, static_cast<I4>(std::min<std::size_t>(LIST.size(), 0x7fffffff)));
  if (n < 1) return;
  constexpr std::size_t kMostTypes = 1000;
  std::set<I4> types;
  const bool one = runenv::same_field(SELECT, "ONE");
  std::array<float, 1000>& rec = hierbf().words;
  auto hierarchy_record = [&](I4 index, I4 maxw) {
    I4 nwr = 0;
    return read_record_by_references("HIERARCH", std::array<I4, 1>{index}, rec, maxw, nwr);
  };
  I4 s = 0;
  if (one) {
    if ((s = ifrecords::select_result_set(0)) != 0) {
      IERR = s;
      return;
    }
    for (I4 i = 0; i < n; ++i) {
      if ((s = hierarchy_record(LIST[static_cast<std::size_t>(i)], 4)) < 0) {
        IERR = s;
        return;
      }
      I4 t = 0, own = 0;
      record_word_int(rec, 3, t);
      record_word_int(rec, 2, own);
      if (types.count(t) != 0) continue;
      // A type whose data already stand in the data base is not read again.
      ifrecords::select_result_set(own);
      std::array<float, 1> w{};
      I4 nwr = 0, maxw = 1;
      ifrecords::SFIR73("GNODE", 0, s);
      if (s == 0) ifrecords::GREC73(std::string_view("GNODE"), nwr, w, maxw, s);
      if ((s == 0 || s == ifrecords::kLongerThanBuffer) && types.size() < kMostTypes) types.insert(t);
      if ((s = ifrecords::select_result_set(0)) != 0) {
        IERR = s;
        return;
      }
    }
  }
  const std::string mode = runenv::same_field(RSUMOD, "ALL") ? "ALWAYS" : std::string(runenv::trimmed(RSUMOD));
  for (I4 i = 0; i < n; ++i) {
    const I4 index = LIST[static_cast<std::size_t>(i)];
    bool read = true;
    I4 t = 0;
    if (one) {
      ifrecords::select_result_set(0);
      hierarchy_record(index, 1000);
      record_word_int(rec, 3, t);
      if (types.count(t) != 0) read = false;
      else if (types.size() < kMostTypes) types.insert(t);
    }
    if (read) {
      VIFRET(PREFIX, index, one ? t : 0, FILTYP, IDBU, IUNIT, IPRINT, s);
      if (s != 0) continue;
      const std::string kind = runenv::fit(FILTYP.substr(0, std::min<std::size_t>(3, FILTYP.size())), 3);
      if (!runenv::same_field(LFORM, "NONE") && kind == "FEM") {
        VIFRDL(PREFIX, index, LFORM, IDBU, IUNIT, -IPRINT, s);
        if (s < 0) continue;
      }
    }
    if (!runenv::same_field(RSUMOD, "NONE")) {
      CRERSU(index, mode, s);
      if (s != 0) {
        // Without its own RSUPTRAN a superelement is placed by the chain of HSUPTRAN records up to the top; one
        // of them cut short has been named.
        runenv::MSGPUT("ERROR RETURN FROM VIFVIN, IHA = $$$$$$$ ");
        runenv::MSGINT(index);
        if (s != kPlacementCutShort) {
          runenv::MSGPUT("Superelement $$$$$$$ has no RSUPTRAN, and no HSUPTRAN records place it:");
          runenv::MSGINT(index);
          runenv::MSGPUT("its own or one of a superelement between it and the top is missing");
        }
        runenv::MSGUSE(2);
        IERR = -3;
        return;
      }
    }
  }
  if (!runenv::same_field(UPDOPT, "UPDATE")) return;
  for (I4 i = 0; i < n; ++i) {
    I4 x = 0;
    UPDHIR(LIST[static_cast<std::size_t>(i)], x, s);
    if (s != 0) {
      IERR = -2;
      return;
    }
  }
}

}  // namespace iftoolkit

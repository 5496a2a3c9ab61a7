// ifrecords/files.cpp: the results-file table: assigning the current input and output files (SRES73),
// opening a direct-access results file (OPEN73) and closing the current files (CLOS73).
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
#include "runenv/files.hpp"
#include "runenv/program.hpp"

namespace ifrecords {

namespace {

using detail::dhs_failed;
using detail::eight;
using detail::print;

namespace ed = platform::edit;


// N bytes (at most 11) from FROM to TO in moves of a fixed size, the second overlapping the first where N is
// not 4 or 8: SRES73 builds two type words on every call, and a copy of a variable size is a library call.
void copy_short(char* to, const char* from, std::size_t n) {
  if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

/// A type word as the slots hold it: the first 11 characters, blank-padded after the last one that is
/// neither a blank nor a NUL. Built in place: SRES73 compares it with the slots on every call.
struct Word11 {
  std::array<char, 11> c;
  explicit Word11(std::string_view type) {
    const std::size_t n = runenv::trimmed_length(type.substr(0, std::min<std::size_t>(type.size(), 11)));
    c.fill(' ');
    copy_short(c.data(), type.data(), n);
  }
  std::string_view view() const { return {c.data(), c.size()}; }
  /// Whether slot type STORED is this word.
  bool in(const std::string& stored) const { return stored.size() == 11 && std::memcmp(stored.data(), c.data(), 11) == 0; }
};

std::string word11(std::string_view type) { return std::string(Word11(type).view()); }

bool is(std::string_view type, std::string_view word) { return runenv::same_field(type, word); }

FileSlot& slot(int k) { return rfil73().slot[static_cast<std::size_t>(k - 1)]; }

void free_slot(int k) {
  FileSlot& s = slot(k);
  s.unit = 0;
  s.type = std::string(11, ' ');
  s.start_reading();
}

bool slot_is_free(int k) { return slot(k).unit == 0 && runenv::trimmed(slot(k).type).empty(); }

// The first TREMAL assignment of the run: an empty directory and the scratch arrays for temporary tables.
void set_up_pointer_arrays() {
  RFIL73& f = rfil73();
  rdir73() = RDIR73{};
  detail::result_set_index().reset();
  detail::kept_selection().reset();
  detail::forget_record_space();
  f.last_input = f.last_output = 0;
  f.read_order = 1;
  f.pool_group.fill(0);
  if (dhs::dhscom().NCDA >= 50) {
    f.pool_count = 5;
    f.pool = {46, 47, 48, 49, 50};
    f.type1_array = 45;
  } else {
    f.pool_count = 2;
    f.pool = {8, 9, 0, 0, 0};
    f.type1_array = 7;
  }
}

// Walks the key table of MD-file F to its result-set entry. Returns 7341 (input side) when there is none.
I4 scan_key_table(I8 F, bool input_side) {
  RFIL73& f = rfil73();
  dhs::DHSCOM& d = dhs::dhscom();
  auto empty = [&] {
    if (f.print_switch > 0) print("     MD-file:" + ed::fmt_i(F, 5) + " is empty.");
    return input_side ? I4{kNoResultBase} : I4{0};
  };
  I8 pos = 1, itype = 1;
  for (int guard = 0; guard < 100000; ++guard) {
    detail::KeyEntry e;
    if (!detail::read_key(F, pos, e) || e.n() < 1 || e.n() > 100) {
      d.IERR = 0;
      return empty();
    }
    const std::string& key = e.key;
    const I8 n = e.n();
    if (key == "TREMAL  ") {
      itype = n > 3 ? e.data(3) : 1;
    } else if (key == "SCRATCH " || key == "ALLOCATE" || key == "FILENAME" || key == "EXTEND  ") {
    } else if (key == "IEXT    ") {
      const I8 next = e.position(itype);
      if (next <= pos) return empty();  // a continuation must lie further on
      pos = next;
      continue;
    } else if (key == "RESULTS ") {
      if (f.print_switch > 0) print("     MD-file:" + ed::fmt_i(F, 5) + " is direct access Results file.");
      return 0;
    } else {
      return empty();
    }
    pos += 3 + n;
  }
  return empty();
}

// The first group from B on, up to GROUPS, whose table is temporary (NWALL below 0); GROUPS + 1 when none.
// Two groups a test: the words ORed are below 0 where either is.
I8 next_temporary(const RDIR73& d, I8 b, I8 groups) {
  const auto nwall = [&](I8 g) { return d.at(RDIR73::ind_of(g), NWALL); };
  for (; b < groups; b += 2)
    if ((nwall(b) | nwall(b + 1)) < 0) return nwall(b) < 0 ? b : b + 1;
  return b == groups && nwall(b) < 0 ? b : groups + 1;
}

// Completes the temporary tables of the groups of file UNIT (and those held in pool arrays when POOL), up to
// the first completion that fails: its status (0 when none fails). A group whose temporary table could not be
// made holds nothing to complete.
I4 complete_temporary_tables(I8 unit, bool pool) {
  RFIL73& f = rfil73();
  RDIR73& d = rdir73();
  I4 status = 0;
  if (pool)
    for (int k = 0; k < f.pool_count && status >= 0; ++k)
      if (f.pool[static_cast<std::size_t>(k)] <= 0 && f.pool_group[static_cast<std::size_t>(k)] > 0)
        PTCL73(d.name_of(f.pool_group[static_cast<std::size_t>(k)]), status);
  // The output switches on every record a caller writes between two files: the pass over the directory
  // looks for temporary tables two groups a test, the count of groups read again only after a completion.
  for (I8 b = next_temporary(d, 1, d.NGROUP), groups = d.NGROUP; b <= groups && status >= 0;
       b = next_temporary(d, b + 1, groups)) {
    const I8 ind = RDIR73::ind_of(b);
    if (d.at(ind, IFTAB) != unit || d.layout_failed(ind)) continue;
    PTCL73(d.name_of(ind), status);
    groups = d.NGROUP;
  }
  return std::min(status, I4{0});
}

// The directory's groups of MD-file UNIT, whose file closes: released, a temporary table's scratch array given
// back (a file opened on the slot after it takes none of them for its own).
void forget_groups(I8 unit) {
  RFIL73& f = rfil73();
  RDIR73& d = rdir73();
  for (I8 b = d.NGROUP; b >= 1; --b) {
    const I8 ind = RDIR73::ind_of(b);
    if (d.at(ind, IFTAB) != unit || runenv::trimmed(d.name_of(ind)).empty()) continue;
    if (d.at(ind, NWALL) == -1 && d.at(ind, IATAB) > 0) detail::release_scratch_array(d.at(ind, IATAB));
    d.release(ind);
  }
  f.last_input = f.last_output = 0;
}

// A completion's status S, when it failed, as SRES73's status IERR (the first failure kept).
void completion_failed(I4 s, I4& IERR) {
  if (s < 0 && IERR >= 0) IERR = s;
}

struct Side {
  bool input;
  int& current() const { return input ? rfil73().input : rfil73().output; }
  const char* label() const { return input ? "Input " : "Output"; }
};

// One side of SRES73 where no slot holds the file (TYPE the side's type word): a free slot taken for a file
// type, DEFAULT, CURRENT or another word. Returns false when the call ends here (IERR set). Out of line: a
// caller that switches between its files finds them in their slots.
[[gnu::noinline]] bool assign_free_slot(const Side& side, I4& NUMBER, const Word11& type, I4& IERR) {
  RFIL73& f = rfil73();
  int& cur = side.current();
  int free_at = 0;
  for (int k = 1; k <= RFIL73::SLOTS && free_at == 0; ++k)
    if (slot_is_free(k)) free_at = k;
  const FileKind kind = file_kind(type.view());
  const bool file_type = kind != FileKind::none;
  // A release of a file that no slot holds leaves the table as it is.
  if (NUMBER < 0 && file_type) return true;
  if (free_at == 0) {
    if (f.print_switch > 0) print("     MD-file:" + ed::fmt_i(NUMBER, 5) + " is empty.");
    if (IERR >= 0) IERR = kNoFreeSlot;
    return false;
  }
  if (is(type.view(), "DEFAULT")) return true;
  if (is(type.view(), "CURRENT")) {
    NUMBER = cur > 0 ? static_cast<I4>(slot(cur).unit) : 0;
    return true;
  }
  if (!file_type) {
    if (cur > 0) {
      detail::end_kept_selection();
      slot(cur).unit = 0;
      slot(cur).type = std::string(11, ' ');
    }
    return true;
  }
  if (!side.input) completion_failed(complete_temporary_tables(f.output_unit(), false), IERR);
  detail::end_kept_selection();
  cur = free_at;
  FileSlot& s = slot(cur);
  s.unit = NUMBER;
  s.type.assign(type.view());
  if (side.input) s.start_reading();
  if (kind == FileKind::unformatted) s.record_size = 1024;
  if (kind == FileKind::direct) {
    const bool first = !f.started;
    if (first) {
      f.started = true;
      set_up_pointer_arrays();
      const I4 scan = scan_key_table(NUMBER, side.input);
      if (scan != 0) IERR = scan;
    }
    if (f.print_switch > 0)
      print(std::string("     ") + side.label() + " result file is " + std::string(type.view()) + " MD-file" + ed::fmt_i(NUMBER, 4));
  } else if (f.print_switch > 0) {
    print(std::string("     ") + side.label() + " interface file is " + std::string(type.view()) + " unit" + ed::fmt_i(NUMBER, 4));
  }
  return true;
}

// One side of SRES73. Returns false when the call ends here (IERR set). A change of a slot or of the current
// file ends the selection kept; an assignment that changes nothing leaves it. A completion of a temporary table
// that fails gives IERR its status; the assignment is made all the same.
bool assign(const Side& side, I4& NUMBER, std::string_view TYPE, I4& IERR) {
  RFIL73& f = rfil73();
  const Word11 type(TYPE);
  int& cur = side.current();
  if (cur > 0 && slot(cur).unit == NUMBER && type.in(slot(cur).type)) return true;
  // The first slot holding the file; the first free slot only matters when none does.
  int found = 0;
  const I8 unit = std::abs(static_cast<I8>(NUMBER));
  if (unit != 0)
    for (int k = 1; k <= RFIL73::SLOTS && found == 0; ++k)
      if (slot(k).unit == unit && type.in(slot(k).type)) found = k;
  if (found == 0) return assign_free_slot(side, NUMBER, type, IERR);
  const auto complete = [&](I8 unit, bool pool) { completion_failed(complete_temporary_tables(unit, pool), IERR); };
  if (NUMBER < 0) {
    if (!side.input) complete(f.output_unit(), false);
    detail::end_kept_selection();
    free_slot(found);
    if (cur == found) cur = 0;
    return true;
  }
  if (!side.input && cur != found) complete(f.output_unit(), false);
  if (cur != found) detail::end_kept_selection();
  cur = found;
  if (side.input && f.output > 0 && slot(f.output).unit == NUMBER && type.in(slot(f.output).type))
    complete(NUMBER, true);
  return true;
}

}  // namespace

void SRES73(I4& IN, std::string_view INTYPE, I4& OUT, std::string_view OUTTYPE, I4 IPSW, I4& IERR) {
  IERR = 0;
  RFIL73& f = rfil73();
  f.print_switch = IPSW;
  if (IPSW > 2) {
    print("     SRES73, print unit:" + ed::fmt_i(dhs::dhscom().IW, 5) + " print switch:" + ed::fmt_i(IPSW, 5));
    print("     SRES73, input : " + word11(INTYPE) + ed::fmt_i(IN, 8));
    print("     SRES73, output: " + word11(OUTTYPE) + ed::fmt_i(OUT, 8));
  }
  // A completion that fails is this call's status (the only one below 0), the data handling system's error word
  // left as it left it.
  const auto failed = [&] {
    if (IERR < 0) detail::print_error_return("SRES73", IERR);
  };
  if (!assign({true}, IN, INTYPE, IERR)) return failed();
  const I4 input_status = IERR;
  if (!assign({false}, OUT, OUTTYPE, IERR)) return failed();
  if (IERR == 0 || input_status < 0) IERR = input_status;
  failed();
}

void OPEN73(I4 IFILE, std::string_view PREFIX, std::string_view NAME, std::string_view EXT, std::string& STATUS) {
  std::string full(512, ' ');
  runenv::FILNAM(PREFIX, NAME, EXT, full);
  const std::string shown(runenv::trimmed(full));
  dhs::DHSCOM& d = dhs::dhscom();
  auto could_not = [&] {
    print(" Error from OPEN73: Could not open file.");
    print(" File name: " + shown);
  };
  if (IFILE < 1 || IFILE > iftoolkit::md_files().count) {
    could_not();
    print(" Illegal MD-file number=" + ed::fmt_i(IFILE, 5));
    STATUS = runenv::fit("ERROR", STATUS.size());
    return;
  }
  // The file open on the slot closes: the held table goes to it first. Where that fails, the file is closed
  // all the same (nothing of it is left to be written by a later close), the failed close is reported, and
  // the file is not opened.
  const bool held = detail::release_held_file(IFILE, true);
  const I8 failed = held ? 0 : d.IERR;
  if (!held) d.IERR = 0;
  dhs::MACL02(IFILE);
  if (d.IERR > 0) d.IERR = 0;
  if (failed < 0) {
    print(" Error from OPEN73: Could not close file.");
    print(" MD-file number=" + ed::fmt_i(IFILE, 5));
    if (d.IERR == 0) d.IERR = failed;
  }
  detail::forget_record_area(IFILE);
  detail::result_set_index().forget(IFILE);
  detail::end_kept_selection();
  forget_groups(IFILE);
  const std::string kept = runenv::fit(STATUS.substr(0, std::min<std::size_t>(STATUS.size(), 7)), 7);
  std::string status = STATUS;
  I8 nws = 1;
  std::string name = full;
  dhs::MAOP02(IFILE, nws, iftoolkit::md_files().unit[static_cast<std::size_t>(IFILE - 1)], name, status);
  if (d.IERR < 0) {
    STATUS = runenv::fit("ERROR", STATUS.size());
    could_not();
    d.IERR = 0;
    return;
  }
  STATUS = status;
  const bool reading = is(kept, "OLD") || is(kept, "READ");
  if (reading && is(status, "EMPTY")) {
    print(" Warning from OPEN73: Old file is empty.");
    print(" File name: " + shown);
  }
  I4 in = IFILE, out = IFILE, ierr = 0;
  if (reading) {
    out = 0;
    SRES73(in, "TREMAL", out, "DEFAULT", 0, ierr);
    STATUS = runenv::fit("RESULTS", STATUS.size());
  } else {
    in = 0;
    SRES73(in, "DEFAULT", out, "TREMAL", 0, ierr);
  }
}

void CLOS73(I4 IFLAG, I4& IERR) {
  IERR = 0;
  detail::end_kept_selection();
  RFIL73& f = rfil73();
  RDIR73& d = rdir73();
  const bool out_tremal = f.output > 0 && is(slot(f.output).type, "TREMAL");
  const bool in_tremal = f.input > 0 && is(slot(f.input).type, "TREMAL");
  if (out_tremal || in_tremal) {
    I8 pos = 0;
    CHNK73("", 0, 0, 0, pos, 0, IERR);
    for (I8 b = d.NGROUP; b >= 1; --b) {
      const I8 ind = RDIR73::WORDS * (b - 1) + 1;
      if (f.print_switch > 2)
        print("     CLOS73, Release of data group, IDGR: " + d.name_of(ind) + ed::fmt_i(code_nref(d.at(ind, NRTAB)), 8) +
              ed::fmt_i(ind, 8) + ed::fmt_i(d.at(ind, NWALL), 8));
      if (d.at(ind, NWALL) < 0 && d.at(ind, IATAB) > 0) {
        if (detail::release_scratch_array(d.at(ind, IATAB)) < 0) {
          IERR = -kScratchNotLocated;
          print(" *** ERROR CLOS73, FLAG=" + ed::fmt_i(IERR, 6) + " Scratch array not located.");
          return;
        }
      }
      for (int k = 0; k < RDIR73::WORDS; ++k)
        if (k != IPDIR && k != IRSET) d.at(ind, k) = 0;
      d.set_name(ind, std::string(8, ' '));
      --d.NGROUP;
      f.last_input = f.last_output = 0;
    }
    // Each MD-file is closed whatever failed before: a failure left in the data handling system's error
    // word would make MACL02 do nothing and keep the file and its slot taken. Any failure becomes this
    // call's status, and the error word is left clear for the next open.
    dhs::DHSCOM& dh = dhs::dhscom();
    bool failed = false;
    const auto close_file = [&](int k) {
      failed |= dh.IERR < 0;
      if (dh.IERR < 0) dh.IERR = 0;
      failed |= !detail::release_held_file(slot(k).unit, true);
      if (dh.IERR < 0) dh.IERR = 0;
      dhs::MACL02(slot(k).unit);
      detail::result_set_index().forget(slot(k).unit);
      failed |= dh.IERR < 0;
      if (dh.IERR < 0) dh.IERR = 0;
      free_slot(k);
    };
    if (out_tremal && in_tremal && slot(f.output).unit == slot(f.input).unit) {
      const bool two = f.input != f.output;
      close_file(f.output);
      if (two) free_slot(f.input);
    } else {
      if (out_tremal) close_file(f.output);
      if (in_tremal) close_file(f.input);
    }
    if (IERR < 0 || failed) {
      IERR = -kCloseFailed;
      print(" *** ERROR CLOS73, FLAG=" + ed::fmt_i(IERR, 6) + " Error closing result file.");
      return;
    }
  }
  for (int k : {f.output, f.input})
    if (k > 0 && is(slot(k).type, "FORMATTED")) {
      platform::recio::close(static_cast<int>(slot(k).unit));
      free_slot(k);
    }
  if (IFLAG < 0) {
    std::string ident(7, ' '), title(100, ' '), version(10, ' '), update(10, ' '), notes(100, ' '), date(11, ' ');
    iftoolkit::VIFVER(ident, title, version, update, notes, date);
    runenv::PGMEND(ident.substr(0, 7));
  }
}

}  // namespace ifrecords

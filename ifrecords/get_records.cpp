// ifrecords/get_records.cpp: the record gets (GREC73 into 4-byte reals, GREC73_R likewise, GREC73_D into
// 8-byte reals): on the direct-access input file the next record of a data group by walking its pointer
// table, the records of a type-5 chain one by one; on the sequential kinds the next record of the file
// (sequential_heads.cpp, sequential_records.cpp). The reset of a group's walk (SFIR73), a record by its
// references (GRES73), a group's records counted (GNRC73) and a row's first record (first_in_row).
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "dhs/dhs.hpp"
#include "ifrecords/ifrecords.hpp"
#include "ifrecords/record_io.hpp"
#include "ifrecords/sequential_get.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"

namespace ifrecords {

namespace {

using detail::dhs_failed;
using detail::eight;
using detail::print;
using detail::report_chain_loop;
using detail::walk_chain;
namespace ed = platform::edit;
}  // namespace

namespace detail {

ReadBlocks& read_blocks() {
  static ReadBlocks blocks;
  return blocks;
}

constexpr I8 conversion_buffer = 1028;  // words converted per transfer

// The chain link in front of the record at POINTER (precision 2: one 8-byte word; else one file integer).
I8 read_link(I8 file, int precision, I8 pointer) {
  if (precision == 2) {
    std::array<std::int64_t, 1> w{};
    I8 p = pointer - 1;
    dhs::MARD02(file, p, 1, w);
    return w[0];
  }
  const I8 L = dhs::MDIP02(file);
  // In a buffered block: in one look (a 4-byte link, or an 8-byte one on a word of its own), the block of the link
  // read before kept (a chain's links and the records read after them mostly lie in one).
  if (I8 link = 0; (L == 1 || (L == 2 && pointer % 2 == 1)) &&
                   dhs::read_held_integers(file, L == 1 ? pointer - 1 : (pointer - 1) / 2, 1, link,
                                           read_blocks().link) == 1)
    return link;
  std::array<std::int32_t, 2> w{};
  I8 p = pointer - L;
  dhs::MARS02(file, p, L, std::span<std::int32_t>(w.data(), static_cast<std::size_t>(L)));
  I8 link = 0;
  if (L == 2) std::memcpy(&link, w.data(), 8);
  else link = w[0];
  return link;
}

// Word 1 of the record at POINTER as a real.
double read_length(I8 file, int precision, I8 pointer) {
  I8 p = pointer;
  if (precision == 2) {
    std::array<std::int64_t, 1> w{};
    dhs::MARD02(file, p, 1, w);
    return std::bit_cast<double>(w[0]);
  }
  std::array<std::int32_t, 1> w{};
  dhs::MARS02(file, p, 1, w);
  return std::bit_cast<float>(w[0]);
}

I8 nint_length(double v) {
  return std::fabs(v) < 2.0e9 ? nearest(v) : 0;
}

// N words of the record at POINTER into OUT, converted from the file's precision in pieces of the buffer.
template <class Real>
bool read_words(I8 file, int precision, I8 pointer, I8 n, std::span<Real> out) {
  I8 p = pointer;
  for (I8 done = 0; done < n; done += conversion_buffer) {
    const I8 m = std::min(conversion_buffer, n - done);
    if (precision == 2) {
      std::array<std::int64_t, conversion_buffer> w;  // only the M words used are set
      std::fill_n(w.begin(), m, 0);
      dhs::MARD02(file, p, m, std::span<std::int64_t>(w.data(), static_cast<std::size_t>(m)));
      for (I8 k = 0; k < m; ++k)
        out[static_cast<std::size_t>(done + k)] = static_cast<Real>(std::bit_cast<double>(w[static_cast<std::size_t>(k)]));
    } else if constexpr (std::is_same_v<Real, float>) {
      // The values keep their bits: read straight into the caller's reals (zeros where a failed read stops).
      float* const to = out.data() + done;
      std::memset(to, 0, static_cast<std::size_t>(m) * sizeof(float));
      dhs::MARS02(file, p, m, std::span<std::int32_t>(reinterpret_cast<std::int32_t*>(to), static_cast<std::size_t>(m)));
    } else {
      std::array<std::int32_t, conversion_buffer> w;  // only the M words used are set
      std::fill_n(w.begin(), m, 0);
      dhs::MARS02(file, p, m, std::span<std::int32_t>(w.data(), static_cast<std::size_t>(m)));
      for (I8 k = 0; k < m; ++k)
        out[static_cast<std::size_t>(done + k)] = static_cast<Real>(std::bit_cast<float>(w[static_cast<std::size_t>(k)]));
    }
    if (dhs_failed()) return false;
  }
  return true;
}

// The record of 4-byte values at POINTER in one look at the buffer pool, when its block is held and
// nothing is traced (dhs::read_counted_halves): NW its length, N the values put into OUT, at most ROOM,
// as read_length and read_words would give them. False, with nothing read, otherwise (among others a
// length below 1 or values beyond one conversion buffer).
bool read_held_record(I8 file, I8 pointer, I8 room, std::span<float> out, I8& NW, I8& n) {
  struct Lengths {
    I8 room, NW;
  } lengths{std::max<I8>(room, 0), 0};
  const auto count = [](std::int32_t first, void* context) -> std::int64_t {
    Lengths& l = *static_cast<Lengths*>(context);
    l.NW = nint_length(std::bit_cast<float>(first));
    const I8 m = std::min(l.NW, l.room);
    return l.NW < 1 || m > conversion_buffer ? -1 : m;
  };
  // The values keep their bits: they are copied, not converted, into the caller's reals.
  const std::span<std::int32_t> halves(reinterpret_cast<std::int32_t*>(out.data()), out.size());
  // The block of the record read before is kept: records are mostly read one after another, many in one block.
  n = dhs::read_counted_halves(file, pointer, halves, count, &lengths, read_blocks().record);
  NW = lengths.NW;
  return n >= 0;
}

// The table entry at P of group IND: from its CD-array, else its MD-file. False on a failed read.
bool read_entry(I8 IND, I8 P, I8& value) {
  RDIR73& d = rdir73();
  std::array<std::int64_t, 1> w{};
  I8 p = P;
  if (d.at(IND, IATAB) >= 1) dhs::NCDR01(d.at(IND, IATAB), p, 1, w);
  else if (d.at(IND, IFTAB) > 0 && write_back_held(d.at(IND, IFTAB), p, 1) &&
           dhs::read_held_integers(d.at(IND, IFTAB), p, 1, w[0], read_blocks().entry) == 0)
    dhs::MARI02(d.at(IND, IFTAB), p, 1, w);
  value = w[0];
  return !dhs_failed();
}

bool walk_chain(I8 file, int precision, I8 first, I8& last, I8& count, I8* first_link) {
  // Brent's test: the position SAVED is renewed after 1, 2, 4 ... steps; a chain that comes back to a
  // record it passed meets SAVED again within twice its length, so the walk ends on any damage.
  last = first;
  count = first > 0 ? 1 : 0;
  I8 saved = first, power = 1, steps = 0;
  for (I8 at = first; at > 0;) {
    const I8 next = read_link(file, precision, at);
    if (dhs_failed()) return false;
    if (first_link && at == first) *first_link = next;
    if (next <= 0) return true;
    if (next == saved) return false;
    if (++steps == power) saved = next, power *= 2, steps = 0;
    last = at = next;
    ++count;
  }
  return true;
}

void report_chain_loop(std::string_view name, I8 pointer) {
  print("     Record is empty or destroyed. IDGR:" + eight(name));
  print("     Record chain comes back to a record already passed. POINTER:" + ed::fmt_i(pointer, 12));
}

template bool read_words<float>(I8, int, I8, I8, std::span<float>);
template bool read_words<double>(I8, int, I8, I8, std::span<double>);

void give_back_whole_blocks(I8 file, I8 p, I8 n) {
  const I8 block = std::abs(dhs::NWSI02(file));  // words
  if (block < 1 || n < 1) return;
  const I8 words_before = (p / 2 + block - 1) / block * block;
  const I8 start = 2 * words_before + 1;
  const I8 whole = (p + n - start) / (2 * block) * (2 * block);
  if (whole > 0) dhs::REMS03(file, start, whole);
}

}  // namespace detail

bool read_table_entries(I8 IND, I8 P, std::span<std::int64_t> OUT) {
  const RDIR73& d = rdir73();
  I8 p = P;
  const I8 n = static_cast<I8>(OUT.size());
  if (d.at(IND, IATAB) >= 1) dhs::NCDR01(d.at(IND, IATAB), p, n, OUT);
  else if (detail::write_back_held(d.at(IND, IFTAB), P, n)) dhs::MARI02(d.at(IND, IFTAB), p, n, OUT);
  return !detail::dhs_failed();
}

using namespace detail;

namespace {

bool direct_input() { return rfil73().input_kind() == FileKind::direct; }

// The link in front of the record at POINTER after walk_chain walked COUNT records from it (0: no walk).
// A chain of one record: the walk's read of that link (FIRST_LINK) serves, the block it read the one used
// last. Behind a longer chain, whose walk used other blocks since, the link is read again.
I8 link_after_walk(I8 file, int precision, I8 pointer, I8 count, I8 first_link) {
  return count == 1 ? first_link : read_link(file, precision, pointer);
}

// One step of a walk over a table of extents D (1-based indices X, 0 before the start); false at the end.
// Order 1: the last index fastest; 2: for two references the first fastest, for three the third, then
// the first, then the second; 3: first, then second, then third. Any other order ends the walk.
bool step(I4 nref, I8 order, const std::array<I8, 3>& D, std::array<I8, 3>& x) {
  I8 &i = x[0], &j = x[1], &k = x[2];
  if (nref == 2) {
    if (order == 1) {
      if (i == 0) i = j = 1;
      else if (j < D[1]) ++j;
      else if (i < D[0]) ++i, j = 1;
      else return i = 1, j = 0, false;
      return true;
    }
    if (order == 2) {
      if (j == 0) i = j = 1;
      else if (i < D[0]) ++i;
      else if (j < D[1]) ++j, i = 1;
      else return i = 0, j = 1, false;
      return true;
    }
    return i = j = 0, false;
  }
  const bool start = order == 1 ? i == 0 : j == 0;
  if (start && (order >= 1 && order <= 3)) {
    i = j = k = 1;
    return true;
  }
  switch (order) {
    case 1:
      if (k < D[2]) ++k;
      else if (j < D[1]) ++j, k = 1;
      else if (i < D[0]) ++i, j = k = 1;
      else break;
      return true;
    case 2:
      if (k < D[2]) ++k;
      else if (i < D[0]) ++i, k = 1;
      else if (j < D[1]) ++j, i = k = 1;
      else break;
      return true;
    case 3:
      if (i < D[0]) ++i;
      else if (j < D[1]) ++j, i = 1;
      else if (k < D[2]) ++k, i = j = 1;
      else break;
      return true;
    default: break;
  }
  i = j = k = 0;
  return false;
}

template <class Real>
struct Get {
  std::string_view NAME;
  I4& NWR;
  std::span<Real> RDATA;
  I4& MAXW;
  I4& IERR;
  std::string_view routine;  // "GREC73_R" or "GREC73"
  int trace_blanks;

  RDIR73& d = rdir73();
  RFIL73& f = rfil73();
  I8 IND = 0;
  I4 NREF = 0, GT = 0;

  void error_line(I4 status) { detail::error_return(routine, status, IERR); }
  std::array<I8, 3> indices() const { return {d.at(IND, IDSEQ), d.at(IND, IDSQ2), d.at(IND, IDSQ3)}; }

  void direct() {
    if (f.print_switch > 3) print("     " + std::string(routine) + ", IDGR: " + eight(NAME));
    detail::last_places().got = {};
    I4 s = 0;
    FGRI73(NAME, IND, NREF, GT, s);
    IERR = 0;
    if (IND <= 0) {
      IERR = kNoTable;
      if (f.print_switch > 0) print("     Pointer table does not exist. IDGR: " + eight(NAME));
      return;
    }
    if (detail::lacks_table(NAME, IND)) return error_line(-kTableCorrupted);
    const I8 code = d.at(IND, NRTAB);
    const int precision = code_precision(code);
    const I8 file = d.at(IND, IFTAB);
    I8 pointer = 0;
    if (GT == 5 && d.at(IND, IPSEQ) >= 1) {
      pointer = d.at(IND, IPSEQ);
    } else {
      for (;;) {
        I8 P = 0;
        if (NREF <= 1) {
          const I8 i = d.at(IND, IDSEQ) + 1;
          if (i > d.at(IND, NWTAB)) return end_of_group(0, {0, 0, 0});
          P = d.table_entry(IND, NREF, {i, 0, 0});
          if (d.at(IND, IATAB) < 1 && d.at(IND, IFTAB) > 0) {
            // The entries up to the next record, as far as one buffered block holds them, in one look.
            I8 value = 0;
            if (const I8 k = write_back_held(d.at(IND, IFTAB), P, d.at(IND, NWTAB) - i + 1)
                                 ? dhs::read_held_integers(d.at(IND, IFTAB), P, d.at(IND, NWTAB) - i + 1, value,
                                                           detail::read_blocks().walk)
                                 : 0;
                k > 0) {
              d.at(IND, IDSEQ) = i + k - 1;
              if (value > 0) {
                pointer = value;
                break;
              }
              continue;
            }
          }
          d.at(IND, IDSEQ) = i;
        } else {
          if (d.at(IND, NWALL) < 1) {
            IERR = kTableTemporary;
            if (f.print_switch > 0) print("     Pointer table is temporary and not completed. IDGR: " + eight(NAME));
            return;
          }
          const std::array<I8, 3> D{d.at(IND, NWALL), d.at(IND, NWAL2), NREF == 3 ? d.at(IND, NWAL3) : 1};
          std::array<I8, 3> x = indices();
          const bool more = step(NREF, d.at(IND, IORDER), D, x);
          d.at(IND, IDSEQ) = x[0];
          d.at(IND, IDSQ2) = x[1];
          if (NREF == 3) d.at(IND, IDSQ3) = x[2];
          if (!more) return end_of_group(0, x);
          P = d.table_entry(IND, NREF, x);
          // Where the last index runs fastest, the entries to the end of its row lie one after another: those
          // up to the next record, as far as one buffered block holds them, in one look.
          const std::size_t last = NREF == 2 ? 1 : 2;
          const I8 order = d.at(IND, IORDER);
          if ((order == 1 || (NREF == 3 && order == 2)) && d.at(IND, IATAB) < 1 && d.at(IND, IFTAB) > 0 &&
              x[last] >= 1 && x[last] <= D[last]) {
            I8 value = 0;
            if (const I8 k = write_back_held(d.at(IND, IFTAB), P, D[last] - x[last] + 1)
                                 ? dhs::read_held_integers(d.at(IND, IFTAB), P, D[last] - x[last] + 1, value,
                                                           detail::read_blocks().walk)
                                 : 0;
                k > 0) {
              x[last] += k - 1;
              d.at(IND, NREF == 2 ? IDSQ2 : IDSQ3) = x[last];
              if (value > 0) {
                pointer = value;
                break;
              }
              continue;
            }
          }
        }
        I8 value = 0;
        if (!read_entry(IND, P, value)) {
          print("     Error reading pointer table.");
          return error_line(-kTableRead);
        }
        if (value > 0) {
          pointer = value;
          break;
        }
      }
    }
    if (GT == 5) {
      // A chain is checked once, from its first record: the calls that follow it then end.
      I8 last = 0, count = 0, first_link = 0;
      if (d.at(IND, IPSEQ) < 1 && !walk_chain(file, precision, pointer, last, count, &first_link)) {
        if (dhs_failed()) return read_failure();
        report_chain_loop(NAME, pointer);
        return error_line(-kRecordDestroyed);
      }
      const I8 link = link_after_walk(file, precision, pointer, count, first_link);
      d.at(IND, IPSEQ) = link;
      IERR = link > 0 ? kMoreRecords : kLastRecord;
    }
    detail::last_places().got = {file, pointer, precision};
    read_record(precision, file, pointer);
  }

  void end_of_group(int, const std::array<I8, 3>&) {
    IERR = kEndOfGroup;
    if (f.print_switch > 0) print("     End of data group type. IDGR: " + eight(NAME));
  }

  void read_record(int precision, I8 file, I8 pointer) {
    const I8 room = std::min<I8>(MAXW, static_cast<I8>(RDATA.size()));
    if constexpr (std::is_same_v<Real, float>) {
      I8 NW = 0, n = 0;
      if (precision != 2 && read_held_record(file, pointer, room, RDATA, NW, n)) {
        if (NW > room) IERR = kLongerThanBuffer;
        NWR = static_cast<I4>(n);
        return record_read(file, n);
      }
    }
    const double first = read_length(file, precision, pointer);
    if (dhs_failed()) return read_failure();
    const I8 NW = nint_length(first);
    if (NW < 1) {
      NWR = static_cast<I4>(NW);
      const std::array<I8, 3> x = indices();
      print("     Record is empty or destroyed. IDGR:" + eight(NAME));
      print("     POINTER:" + ed::fmt_i(pointer, 12) + " NWG:" + ed::fmt_i(NW, 8));
      print("     NREF:" + ed::fmt_i(NREF, 4) + " IREF:" + ed::fmt_i(x[0], 8) + ed::fmt_i(x[1], 8) + ed::fmt_i(x[2], 8));
      return error_line(-kRecordDestroyed);
    }
    I8 n = NW;
    if (NW > room) {
      IERR = kLongerThanBuffer;
      n = std::max<I8>(room, 0);
    }
    NWR = static_cast<I4>(n);
    if (!read_words(file, precision, pointer, n, RDATA)) return read_failure();
    record_read(file, n);
  }

  // The N values of a record read: texts turned back, the trace line.
  void record_read(I8 file, I8 n) {
    // Text records of a file whose 4-byte units were turned are put back (a query first: most files are not).
    if constexpr (std::is_same_v<Real, float>)
      if (dhs::SWST00(0, file) > 0) dhs::SWTX00(eight(NAME), file, RDATA, n);
    if (f.print_switch > 3) {
      std::string l = std::string(static_cast<std::size_t>(trace_blanks), ' ') + eight(NAME);
      for (I8 k = 0; k < 4 && k < n; ++k) l += ed::fmt_e(RDATA[static_cast<std::size_t>(k)], 16, 8);
      print(l);
    }
  }

  void read_failure() {
    print("     Error reading addressable results file. IDGR:" + eight(NAME) + ed::fmt_i(NREF, 8) + ed::fmt_i(GT, 8) +
          ed::fmt_i(IND, 8) + ed::fmt_i(d.at(IND, IDSEQ), 8));
    error_line(-kAddressableRead);
  }
};

template <class Real>
void get(std::string_view NAME, I4& NWR, std::span<Real> RDATA, I4& MAXW, I4& IERR, std::string_view routine, int blanks,
         std::string* name_out) {
  IERR = 0;
  RFIL73& f = rfil73();
  const FileKind kind = f.input_kind();
  if (kind == FileKind::direct) return Get<Real>{NAME, NWR, RDATA, MAXW, IERR, routine, blanks}.direct();
  if (kind != FileKind::none) {
    detail::SequentialGet<Real> q{name_out, NWR, RDATA, MAXW, IERR, routine, std::is_same_v<Real, double>,
                          kind == FileKind::formatted, *f.input_slot()};
    return q.run();
  }
  print("     Impossible file type for operation. " + detail::type_word(f.input_slot()));
  Get<Real>{NAME, NWR, RDATA, MAXW, IERR, routine, blanks}.error_line(-kWrongFileType);
}

}  // namespace

void GREC73(std::string& NAME, I4& NWR, std::span<float> RDATA, I4& MAXW, I4& IERR) {
  get<float>(NAME, NWR, RDATA, MAXW, IERR, "GREC73", 19, &NAME);
}
void GREC73_R(std::string& NAME, I4& NWR, std::span<float> RDATA, I4& MAXW, I4& IERR) {
  get<float>(NAME, NWR, RDATA, MAXW, IERR, "GREC73_R", 21, &NAME);
}
void GREC73_D(std::string& NAME, I4& NWR, std::span<double> RDATA, I4& MAXW, I4& IERR) {
  get<double>(NAME, NWR, RDATA, MAXW, IERR, "GREC73", 19, &NAME);
}
// The name of a record read from a sequential file is not handed back through a string_view.
void GREC73(std::string_view NAME, I4& NWR, std::span<float> RDATA, I4& MAXW, I4& IERR) {
  get<float>(NAME, NWR, RDATA, MAXW, IERR, "GREC73", 19, nullptr);
}
void GREC73_D(std::string_view NAME, I4& NWR, std::span<double> RDATA, I4& MAXW, I4& IERR) {
  get<double>(NAME, NWR, RDATA, MAXW, IERR, "GREC73", 19, nullptr);
}

namespace {

// The reference values R as GRES73's lines give them: N of them (at least one, at most three), each in 8 columns.
std::string reference_text(const std::array<I8, 3>& r, I4 n) {
  std::string t;
  for (int k = 0; k < std::max<I4>(n, 1) && k < 3; ++k) t += ed::fmt_i(r[static_cast<std::size_t>(k)], 8);
  return t;
}

// A get by reference values: the group's entry IND in the input's directory, its reference count NREF and group
// type GT, and the first three reference values R asked for (0 past those given).
struct ByReferences {
  I8 IND = 0;
  I4 NREF = 0, GT = 0;
  std::array<I8, 3> r{};
};

// The start of a get of group IDGR by the reference values IREF (NIREF of them given) into G: NWR and IERR 0, the
// trace, then the input's table. False with IERR set (and its lines) when the input is not direct access, holds
// no table of it, or the group has more reference values than a table.
bool start_get(std::string_view IDGR, std::span<const I4> IREF, I4 NIREF, ByReferences& g, I4& NWR, I4& IERR) {
  IERR = 0;
  NWR = 0;
  for (std::size_t k = 0; k < 3 && k < IREF.size(); ++k) g.r[k] = IREF[k];
  if (!direct_input()) {
    print("     Impossible file type for operation." + detail::type_word(rfil73().input_slot()));
    detail::error_return("GRES73", -kWrongFileType, IERR);
    return false;
  }
  if (rfil73().print_switch > 3) print("     GRES73, IDGR: " + eight(IDGR) + reference_text(g.r, NIREF));
  I4 s = 0;
  FGRI73(IDGR, g.IND, g.NREF, g.GT, s);
  if (g.IND <= 0) {
    IERR = kNoTable;
    if (rfil73().print_switch > 0) print("     Pointer table does not exist, IDGR:" + eight(IDGR));
    return false;
  }
  if (detail::lacks_table(IDGR, g.IND)) {
    detail::error_return("GRES73", -kTableCorrupted, IERR);
    return false;
  }
  if (NIREF != g.NREF && g.NREF > 0)
    print("     Wrong number of Reference values. IDGR:" + eight(IDGR) + " NIREF:" + ed::fmt_i(NIREF, 4) + " NREF:" +
          ed::fmt_i(g.NREF, 4));
  if (g.NREF > 3) {  // the tables hold at most three reference values
    IERR = kOutsideTable;
    return false;
  }
  return true;
}

// GRES73 from the record's place on: the record of group IDGR (as G found it) at POINTER, read into RDATA and its
// reference words checked against those asked for.
void get_at(std::string_view IDGR, const ByReferences& g, I8 pointer, std::span<float> RDATA, I4 MAXW, I4& NWR,
            I4& IERR) {
  const I8 IND = g.IND;
  const I4 NREF = g.NREF, GT = g.GT;
  const std::array<I8, 3>& r = g.r;
  auto error_line = [&](I4 status) { detail::error_return("GRES73", status, IERR); };
  const RFIL73& f = rfil73();
  if (pointer < 1) {
    IERR = kRecordEmpty;
    if (f.print_switch > 0)
      print("     Record does not exist. IDGR:" + eight(IDGR) + " NREF:" + ed::fmt_i(NREF, 4) + " IREF:" + reference_text(r, NREF));
    return;
  }
  RDIR73& d = rdir73();
  const int precision = code_precision(d.at(IND, NRTAB));
  const I8 file = d.at(IND, IFTAB);
  if (GT == 5) {
    // The walk may go on along the chain from here: it must end.
    I8 last = 0, count = 0, first_link = 0;
    if (!walk_chain(file, precision, pointer, last, count, &first_link)) {
      if (dhs_failed()) {
        print("     Error reading from results file.");
        return error_line(-kAddressableRead);
      }
      report_chain_loop(IDGR, pointer);
      return error_line(-kRecordDestroyed);
    }
    const I8 link = link_after_walk(file, precision, pointer, count, first_link);
    d.at(IND, IPSEQ) = link;
    IERR = link > 0 ? kMoreRecords : kLastRecord;
  }
  // The length and values in one look at the pool where a buffered block holds them, else read in turn.
  const I8 room = std::min<I8>(MAXW, static_cast<I8>(RDATA.size()));
  I8 L = 0, n = 0;
  const bool held = precision != 2 && read_held_record(file, pointer, room, RDATA, L, n);
  if (!held) L = nint_length(read_length(file, precision, pointer));
  auto destroyed = [&](I8 n) {
    print("     Record is empty or destroyed. IDGR:" + eight(IDGR));
    print("     POINTER:" + ed::fmt_i(pointer, 12) + " NWG:" + ed::fmt_i(L, 8));
    print("     NREF:" + ed::fmt_i(NREF, 4) + " IREF:" + reference_text(r, NREF));
    std::string line = "     RECORD:";
    for (I8 k = 0; k < std::min<I8>(n, 6); ++k) {
      if (k == 5) {
        print(line);
        line = "            ";
      }
      line += ed::fmt_e(RDATA[static_cast<std::size_t>(k)], 12, 4, 1);
    }
    print(line);
    error_line(-kRecordDestroyed);
  };
  if (dhs_failed()) {
    print("     Error reading from results file.");
    return error_line(-kAddressableRead);
  }
  if (L < 1 || room < 1) return destroyed(0);
  n = L;
  if (room < L) {
    n = room;
    IERR = kLongerThanBuffer;
  }
  if (!held && !read_words(file, precision, pointer, n, RDATA)) {
    print("     Error reading from results file.");
    return error_line(-kAddressableRead);
  }
  // The references the record carries, read from the file when the caller's array did not take them.
  const std::array<I8, 3> at = reference_words(GT, NREF);
  for (int k = 0; k < NREF; ++k) {
    const I8 w = at[static_cast<std::size_t>(k)];
    if (w > L) return destroyed(n);  // too short to hold its references
    float v = 0;
    if (w <= n) {
      v = RDATA[static_cast<std::size_t>(w - 1)];
    } else {
      std::array<float, 1> one{};
      if (!read_words(file, precision, pointer + (w - 1) * 1, 1, std::span<float>(one))) {
        print("     Error reading from results file.");
        return error_line(-kAddressableRead);
      }
      v = one[0];
    }
    if (nearest(static_cast<double>(v)) != r[static_cast<std::size_t>(k)]) return destroyed(n);
  }
  // Text records of a file whose 4-byte units were turned are put back (a query first: most files are not).
  if (dhs::SWST00(0, file) > 0) dhs::SWTX00(eight(IDGR), file, RDATA, n);
  if (f.print_switch > 2) {
    std::string line = std::string(19, ' ') + eight(IDGR);
    for (I8 k = 0; k < 4 && k < n; ++k) line += ed::fmt_e(RDATA[static_cast<std::size_t>(k)], 16, 8, 1);
    print(line);
  }
  NWR = static_cast<I4>(n);
}

}  // namespace

void GRES73(std::string_view IDGR, I4& NWR, std::span<const I4> IREF, I4 NIREF, std::span<float> RDATA, I4 MAXW,
            I4& IERR) {
  ByReferences g;
  if (!start_get(IDGR, IREF, NIREF, g, NWR, IERR)) return;
  const I8 IND = g.IND;
  const I4 NREF = g.NREF;
  const std::array<I8, 3>& r = g.r;
  RDIR73& d = rdir73();
  const I8 D1 = d.at(IND, NWALL), D2 = d.at(IND, NWAL2), D3 = d.at(IND, NWAL3);
  bool inside = true;
  if (NREF <= 1) inside = d.at(IND, NWTAB) != 0 && r[0] >= 1 && r[0] <= d.at(IND, NWTAB);
  else if (NREF == 2) inside = D1 >= 1 && r[0] >= 1 && r[0] <= D1 && r[1] >= 1 && r[1] <= D2;
  else inside = D1 >= 1 && r[0] >= 1 && r[0] <= D1 && r[1] >= 1 && r[1] <= D2 && r[2] >= 1 && r[2] <= D3;
  const I8 P = d.table_entry(IND, NREF, r);
  if (!inside) {
    IERR = kOutsideTable;
    if (rfil73().print_switch > 0)
      print("     Reference outside pointer table. IDGR:" + eight(IDGR) + " NREF:" + ed::fmt_i(NREF, 4) + " IREF:" +
            reference_text(r, NREF));
    return;
  }
  d.at(IND, IDSEQ) = r[0];
  if (NREF >= 2) d.at(IND, IDSQ2) = r[1];
  if (NREF >= 3) d.at(IND, IDSQ3) = r[2];
  I8 pointer = 0;
  if (!read_entry(IND, P, pointer)) {
    print("     Error reading from pointer table.");
    return detail::error_return("GRES73", -kTableRead, IERR);
  }
  get_at(IDGR, g, pointer, RDATA, MAXW, NWR, IERR);
}

void get_record_at(std::string_view IDGR, I8 PLACE, std::span<const I4> IREF, std::span<float> RDATA, I4 MAXW, I4& NWR,
                   I4& IERR) {
  ByReferences g;
  if (start_get(IDGR, IREF, static_cast<I4>(std::min<std::size_t>(IREF.size(), 3)), g, NWR, IERR))
    get_at(IDGR, g, PLACE, RDATA, MAXW, NWR, IERR);
}

void RecordsAt::get(I8 PLACE, std::span<const I4> IREF, std::span<float> RDATA, I4 MAXW, I4& NWR, I4& IERR) {
  const I4 niref = static_cast<I4>(std::min<std::size_t>(IREF.size(), 3));
  ByReferences g;
  // The first read finds the group as get_record_at does; one that fails, a trace and another count of reference
  // values take get_record_at's way, whose lines they have.
  if (ind_ < 0) {
    const bool found = start_get(name_, IREF, niref, g, NWR, IERR);
    ind_ = found ? g.IND : 0;
    nref_ = g.NREF, gt_ = g.GT;
    if (found) get_at(name_, g, PLACE, RDATA, MAXW, NWR, IERR);
    return;
  }
  if (ind_ == 0 || rfil73().print_switch > 3 || (niref != nref_ && nref_ > 0))
    return get_record_at(name_, PLACE, IREF, RDATA, MAXW, NWR, IERR);
  IERR = 0;
  NWR = 0;
  g.IND = ind_, g.NREF = nref_, g.GT = gt_;
  for (std::size_t k = 0; k < 3 && k < IREF.size(); ++k) g.r[k] = IREF[k];
  get_at(name_, g, PLACE, RDATA, MAXW, NWR, IERR);
}

void GNRC73(std::string_view IDGR, I4& NREC, std::span<I4> RANGES, I4& NREF, I4& IERR) {
  IERR = 0;
  NREC = 0;
  RFIL73& f = rfil73();
  auto range = [&](std::size_t k, I8 v) {
    if (k < RANGES.size()) RANGES[k] = static_cast<I4>(v);
  };
  if (!direct_input()) {
    IERR = -kWrongFileType;
    print(" *** ERROR GNRC73, FLAG=" + ed::fmt_i(IERR, 6) + " Impossible file type for operation.");
    return;
  }
  I8 IND = 0;
  I4 GT = 0, s = 0;
  FGRI73(IDGR, IND, NREF, GT, s);
  if (IND <= 0) {
    IERR = s;
    if (s == kNoTable) {
      if (f.print_switch > 0) print(" No records of type " + eight(IDGR));
      for (std::size_t k = 0; k < static_cast<std::size_t>(std::clamp<I4>(NREF, 1, 3)); ++k) range(k, 0);
    } else if (s == kUnknownGroup) {
      if (f.print_switch > 0) print(" Unknown data group type " + eight(IDGR));
      range(0, 0);
    }
    return;
  }
  if (detail::lacks_table(IDGR, IND)) {
    IERR = -kTableCorrupted;
    print(" *** ERROR GNRC73, FLAG=" + ed::fmt_i(IERR, 6) + "     Pointer table is empty or corrupted.");
    return;
  }
  RDIR73& d = rdir73();
  const I8 used[3] = {d.at(IND, NWTAB), d.at(IND, NWTB2), d.at(IND, NWTB3)};
  const int precision = code_precision(d.at(IND, NRTAB));
  bool looped = false;  // a damaged chain, not a failed read, ended the count
  // Counts the positive entries of N consecutive slots from P (in runs of 300), following type-5 chains.
  auto count = [&](I8 P, I8 n) {
    std::array<std::int64_t, 300> w{};
    for (I8 done = 0; done < n; done += 300) {
      const I8 m = std::min<I8>(300, n - done);
      if (!read_table_entries(IND, P + done, std::span<std::int64_t>(w.data(), static_cast<std::size_t>(m)))) return false;
      for (I8 k = 0; k < m; ++k) {
        I8 pos = w[static_cast<std::size_t>(k)];
        if (pos <= 0) continue;
        ++NREC;
        if (GT == 5 && NREF == 2) {
          I8 last = 0, n = 0;
          if (!walk_chain(d.at(IND, IFTAB), precision, pos, last, n)) {
            looped = !dhs_failed();
            if (looped) report_chain_loop(IDGR, pos);
            return false;
          }
          if (NREC + n - 1 > 2147483647) return looped = true, false;  // more records than a count holds
          NREC += static_cast<I4>(n - 1);
        }
      }
    }
    return true;
  };
  bool ok = true;
  if (NREF == 0) {
    range(0, used[0]);
    NREC = static_cast<I4>(used[0]);
  } else if (NREF == 1) {
    range(0, used[0]);
    ok = count(d.table_entry(IND, 1, {1, 0, 0}), used[0]);
  } else if (NREF == 2) {
    range(0, used[0]);
    range(1, used[1]);
    if (used[0] && used[1] && d.at(IND, NWALL) && d.at(IND, NWAL2))
      for (I8 i = 1; ok && i <= used[0]; ++i) ok = count(d.table_entry(IND, 2, {i, 1, 0}), used[1]);
  } else if (NREF == 3) {
    for (std::size_t k = 0; k < 3; ++k) range(k, used[k]);
    if (used[0] && used[1] && used[2] && d.at(IND, NWALL) && d.at(IND, NWAL2) && d.at(IND, NWAL3))
      for (I8 i = 1; ok && i <= used[0]; ++i)
        for (I8 j = 1; ok && j <= used[1]; ++j) ok = count(d.table_entry(IND, 3, {i, j, 1}), used[2]);
  }
  if (!ok && looped) {
    IERR = -kRecordDestroyed;
    print(" *** ERROR GNRC73, FLAG=" + ed::fmt_i(IERR, 6) + "     Record is empty or destroyed.");
    return;
  }
  if (!ok) {
    IERR = -kTableRead;
    print(" *** ERROR GNRC73, FLAG=" + ed::fmt_i(IERR, 6) + "     Error reading pointer table.");
    return;
  }
  if (f.print_switch > 3) {
    std::string l = "     GNRC73, IDGR: " + eight(IDGR) + " NREC:" + ed::fmt_i(NREC, 8) + " IREF:";
    for (int k = 0; k < std::clamp<I4>(NREF, 1, 3); ++k) l += ed::fmt_i(used[k], 8);
    print(l);
  }
}

void first_in_row(std::string_view IDGR, I4 FIRST, I4& SECOND, I4& IERR) {
  IERR = 0;
  SECOND = 0;
  I8 IND = 0;
  if (!detail::find_two_reference_group("first_in_row", IDGR, IND, IERR)) return;
  RDIR73& d = rdir73();
  if (FIRST < 1 || FIRST > d.at(IND, NWTAB)) {
    IERR = kOutsideTable;
    return;
  }
  const I8 columns = d.at(IND, NWTB2);
  if (columns < 1 || d.at(IND, NWALL) < 1 || d.at(IND, NWAL2) < 1) return;
  // The row's entries lie one after another: read in runs, as GNRC73 counts them.
  const I8 P = d.table_entry(IND, 2, {FIRST, 1, 0});
  std::array<std::int64_t, 1024> w{};
  for (I8 done = 0; done < columns; done += static_cast<I8>(w.size())) {
    const I8 m = std::min<I8>(static_cast<I8>(w.size()), columns - done);
    if (!read_table_entries(IND, P + done, std::span<std::int64_t>(w.data(), static_cast<std::size_t>(m)))) {
      IERR = -kTableRead;
      print(" *** ERROR first_in_row, FLAG=" + ed::fmt_i(IERR, 6) + "     Error reading pointer table.");
      return;
    }
    for (I8 k = 0; k < m; ++k)
      if (w[static_cast<std::size_t>(k)] > 0) {
        SECOND = static_cast<I4>(done + k + 1);
        return;
      }
  }
}

void SFIR73(std::string_view IDGR, I4 IORDER, I4& IERR) {
  IERR = 0;
  if (!direct_input()) return;
  RFIL73& f = rfil73();
  if (IORDER != 0) f.read_order = IORDER;
  I8 IND = 0;
  I4 NREF = 0, GT = 0, s = 0;
  FGRI73(IDGR, IND, NREF, GT, s);
  if (IND <= 0) {
    IERR = kNoTable;
    if (f.print_switch > 0) print("     Pointer table does not exist, IDGR: " + eight(IDGR));
    return;
  }
  RDIR73& d = rdir73();
  if (IORDER != 0) d.at(IND, Entry::IORDER) = IORDER;
  if (d.at(IND, NWTAB) == 0) {
    IERR = kEndOfGroup;
    if (f.print_switch > 0) print("     End of data group type. IDGR: " + eight(IDGR));
    return;
  }
  d.at(IND, IDSEQ) = 0;
  d.at(IND, IPSEQ) = 0;
  if (NREF >= 2) d.at(IND, IDSQ2) = 0;
  if (NREF >= 3) d.at(IND, IDSQ3) = 0;
}

}  // namespace ifrecords

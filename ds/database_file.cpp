// ds/database_file.cpp: DATABASE files (direct access, records of 4096 words) and the directories on them.
//
// Header of record 1 (words 1..28), then MXDIR directory slots of 23 words from word 29:
//   1 -13579  2 version 941101  3 28  4 23  5 times opened  6 times closed  7 4096  8..10 0
//   11..16 4 4 8 2 3 4096  17 30  18 16  19 72  20 29  21 16  22 72  23 31  24 10  25 5  26 1
//   27 MXDIR  28 last record in use
//   slot i: DBDIR (first record of the stored description), SZDDT, MSDIR, 20 words of text
// Example: KELDAR.MOD with one directory of 96 tables, 288 fields, 268435456 words: header record 1,
// description and disc address map in records 2..21.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ds/internal.hpp"
#include "ds/key_mirror.hpp"
#include "platform/recio.hpp"
#include "runenv/dates.hpp"
#include "runenv/fields.hpp"
#include "runenv/files.hpp"
#include "runenv/text.hpp"

namespace ds {

namespace {

constexpr std::int32_t JLIMIT_MSDIR = 1 << (8 * JNBYIN - JNGBTS - 1);  // 2**28

// Records of the header of a file with MXDIR directory slots.
std::int64_t header_records(std::int64_t mxdir) { return (23 * mxdir + 27) / 4096 + 1; }

// Header words 1..28 of the file on UNIT.
std::int32_t read_header(std::int32_t unit, std::vector<std::int32_t>& h) {
  h.assign(29, 0);  // h[k] is word k
  std::int32_t ierr = 0;
  DSIFRR(unit, JLNFRC, 1, 1, 1, WDBCT, std::span<std::int32_t>(h).subspan(1), ierr);
  return ierr;
}

std::int32_t write_header(std::int32_t unit, std::vector<std::int32_t>& h) {
  std::int32_t ierr = 0;
  DSIFWR(unit, JLNFRC, 1, 1, 1, WDBCT, std::span<std::int32_t>(h).subspan(1), ierr);
  return ierr;
}

bool connected(std::int32_t unit) { return platform::recio::is_open(unit); }

// Whether record REC (1-based) of the file on UNIT can be read: the file holds at least REC records.
bool record_readable(std::int32_t unit, std::int32_t rec) {
  if (rec < 1) return false;
  std::vector<std::int32_t> probe(JLNFRC);
  std::int32_t ios = 0;
  runenv::RWDREC("R", unit, rec, probe, JLNFRC, ios);
  return ios == 0;
}

// Whether the header words that place reads and writes in the file and that grow by one are sound: at least
// one directory slot, a control part of 28 words and slots of 23 words, the lengths the header records are
// counted for (slots placed by other lengths lie on words no directory was written to), and counts of
// openings and closings that can still grow. The last record in use is checked against the file once it is
// known (header_records_in_file).
bool header_words_sound(const std::vector<std::int32_t>& h) {
  if (h[27] < 1 || h[3] != WDBCT || h[4] != WDBDR) return false;
  return h[5] >= 0 && h[5] < JMXINT && h[6] >= 0 && h[6] < JMXINT;
}

// Whether the last record in use (word 28) covers the header records and lies in the file, and every
// directory slot keeps its description behind the header (a slot written later lands in the header) or is
// empty: DBDIR, SZDDT and MSDIR 0, as created and as a removed directory leaves it. A slot of a negative
// record, or of no record but with sizes, is neither.
bool header_records_in_file(std::int32_t unit, const std::vector<std::int32_t>& h) {
  const std::int64_t nh = header_records(h[27]);
  if (h[28] < nh || !record_readable(unit, h[28])) return false;
  std::vector<std::int32_t> record(JLNFRC);
  std::int64_t in_record = 0;  // the record held in RECORD
  // Word K (0-based) of the file into VALUE; false when its record cannot be read.
  const auto file_word = [&](std::int64_t k, std::int32_t& value) {
    const std::int64_t rec = k / JLNFRC + 1;
    if (rec != in_record) {
      std::int32_t ios = 0;
      runenv::RWDREC("R", unit, static_cast<std::int32_t>(rec), record, JLNFRC, ios);
      if (ios != 0) return false;
      in_record = rec;
    }
    value = record[static_cast<std::size_t>(k % JLNFRC)];
    return true;
  };
  for (std::int64_t i = 1; i <= h[27]; ++i) {
    const std::int64_t at = h[3] + (i - 1) * h[4];  // 0-based: slot i's DBDIR, SZDDT, MSDIR
    std::int32_t dbdir = 0, szddt = 0, msdir = 0;
    if (!file_word(at, dbdir) || !file_word(at + 1, szddt) || !file_word(at + 2, msdir)) return false;
    if (dbdir < 0 || (dbdir > 0 && dbdir <= nh) || (dbdir == 0 && (szddt != 0 || msdir != 0))) return false;
  }
  return true;
}

// An 18-character time stamp (date, blank, time) with two trailing blanks, packed in 5 words at IA(at).
void stamp_time(std::int32_t at) {
  std::string date(9, ' '), time(8, ' ');
  DSIDAT(date);
  DSITIM(time);
  runenv::PACKCH(block().subspan(static_cast<std::size_t>(at - 1), 5), date + " " + time + "  ", 5);
}

void blank_time(std::int32_t at) { runenv::PACKCH(block().subspan(static_cast<std::size_t>(at - 1), 5), std::string(20, ' '), 5); }

// Writes n consecutive words of the block from index k to the file, ARRAY(k) being word 1 of record irec.
std::int32_t write_words(std::int32_t unit, std::int32_t irec, std::int32_t k, std::int32_t n) {
  std::int32_t ierr = 0;
  DSIFWR(unit, JLNFRC, irec, k, k, k + n - 1, block(), ierr);
  return ierr;
}

std::int32_t read_words(std::int32_t unit, std::int32_t irec, std::int32_t k, std::int32_t n) {
  std::int32_t ierr = 0;
  DSIFRR(unit, JLNFRC, irec, k, k, k + n - 1, block(), ierr);
  return ierr;
}

}  // namespace

std::string unit_file_name(std::int32_t u) { return platform::recio::file_of(u); }

// ---- file services ---------------------------------------------------------------------------------

void DSIFOP(std::int32_t DBUNI, const std::string& STATUS, std::int32_t NRECL, const std::string& FNAME, std::int32_t& IERR) {
  std::int32_t ios = 0;
  runenv::OPENUF(DBUNI, "", FNAME, "", STATUS, NRECL, "UNFORMATTED", ios);
  IERR = ios;
  if (DBUNI >= 1 && DBUNI <= 99 && CT(OFUNT) > 0) IA(CT(OFUNT) + DBUNI) = 0;
}

void DSIFCL(std::int32_t DBUNI, std::int32_t, std::int32_t, const std::string& DISP, std::int32_t& IERR) {
  const std::string name = unit_file_name(DBUNI);
  const bool remove = runenv::trimmed(DISP) == "delete" || runenv::trimmed(DISP) == "DELETE";
  const int ios = platform::recio::close(DBUNI, remove);
  IERR = 0;
  if (ios != 0) {
    IERR = -1;
    fail(IERR, -15, "DSIFCL", {ios}, name.empty() ? "unit " + std::to_string(DBUNI) : name);
  }
}

void DSIFA1(std::int32_t DBUNI, std::int32_t NW, std::int32_t IFIRST, std::int32_t NREC, std::int32_t& IERR) {
  std::vector<std::int32_t> zeros(static_cast<std::size_t>(std::max(NW, 0)), 0);
  IERR = 0;
  for (std::int32_t r = 0; r < NREC && IERR == 0; ++r) runenv::RWDREC("W", DBUNI, IFIRST + r, zeros, NW, IERR);
}

namespace {

// The last record in use on the file of UNIT: LSTRC of an open directory of the file, else header word 28;
// IERR the status of reading the header.
std::int32_t last_record(std::int32_t unit, std::int32_t& ierr) {
  ierr = 0;
  for (std::int32_t d = 1; d <= CT(MCDIR); ++d)
    if (IDDIRW(d) != 0 && UNDIR(d) == unit) return LSTRC(d);
  std::vector<std::int32_t> h;
  return (ierr = read_header(unit, h)) == 0 ? h[28] : 0;
}

}  // namespace

void DSIFAL(std::int32_t DBUNI, std::int32_t NREC, std::int32_t IFLAG, std::int32_t& IFIRST, std::int32_t& IERR) {
  const std::int32_t last = last_record(DBUNI, IERR);
  if (IERR != 0) return;
  std::vector<std::int32_t> h;
  IFIRST = last + 1;
  if (IFLAG % 2 != 0) {
    DSIFA1(DBUNI, JLNFRC, IFIRST, NREC, IERR);
    if (IERR != 0) {
      fail(IERR, -12, "DSIFAL", {IERR}, unit_file_name(DBUNI));
      IFIRST = 0;
      return;
    }
  }
  const std::int32_t new_last = IFIRST + NREC - 1;
  bool any = false;
  for (std::int32_t d = 1; d <= CT(MCDIR); ++d)
    if (IDDIRW(d) != 0 && UNDIR(d) == DBUNI) {
      LSTRC(d) = new_last;
      any = true;
    }
  if (!any) {
    if ((IERR = read_header(DBUNI, h)) != 0) return;
    h[28] = new_last;
    IERR = write_header(DBUNI, h);
  }
}

namespace {

// Whether every key and dynamic field of a stored description (first word START) has a block length of at
// least 2 whose block (LBLCK + 6 words) fits in the space, and a key table among the MXTAB tables: the key
// index divides by the block length and sizes its blocks by it.
bool key_blocks_fit(std::int32_t start, std::int32_t mxtab, std::int32_t msdir) {
  const std::int32_t mxfld = IA(start + 1);
  for (std::int32_t f = 1; f <= mxfld; ++f) {
    const std::int32_t at = start + 30 + 29 * mxtab + 31 * (f - 1);
    const std::int32_t kind = IA(at + fw::KDFLD - 1), lblck = IA(at + fw::LBLCK - 1), iktab = IA(at + fw::IKTAB - 1);
    if (!key_kind(kind) && !dynamic_kind(kind)) continue;
    if (lblck < 2 || lblck > msdir - 6 || iktab < 1 || iktab > mxtab) return false;
  }
  return true;
}

void record_transfer(bool write, std::int32_t DBUNI, std::int32_t NW, std::int32_t IREC, std::int32_t NREC, std::int32_t IPOS,
                     std::span<std::int32_t> ARRAY, std::int32_t& IERR) {
  IERR = 0;
  if (IPOS < 1 || NW < 0 || NREC < 0 || static_cast<std::int64_t>(IPOS) - 1 + static_cast<std::int64_t>(NREC) * NW >
                                             static_cast<std::int64_t>(ARRAY.size())) {
    IERR = -998;  // the array does not hold the records
    return;
  }
  for (std::int32_t r = 0; r < NREC; ++r) {
    std::span<std::int32_t> part = ARRAY.subspan(static_cast<std::size_t>(IPOS - 1 + r * NW), static_cast<std::size_t>(NW));
    runenv::RWDREC(write ? "W" : "R", DBUNI, IREC + r, part, NW, IERR);
    if (IERR != 0) return;
  }
}

void range_transfer(bool write, std::int32_t DBUNI, std::int32_t NW, std::int32_t IREC, std::int32_t IBASE, std::int32_t IFROM,
                    std::int32_t ITO, std::span<std::int32_t> ARRAY, std::int32_t& IERR) {
  IERR = 0;
  if (ITO < IFROM) return;
  if (IFROM < 1 || static_cast<std::size_t>(ITO) > ARRAY.size() || NW < 1) {
    IERR = -998;
    return;
  }
  // ARRAY(k) is file word (IREC - 1) NW + k - IBASE + 1.
  const std::int64_t first_word = static_cast<std::int64_t>(IREC - 1) * NW + IFROM - IBASE + 1;
  const std::int64_t last_word = static_cast<std::int64_t>(IREC - 1) * NW + ITO - IBASE + 1;
  if (first_word < 1) {
    IERR = -998;
    return;
  }
  std::vector<std::int32_t> buffer(static_cast<std::size_t>(NW));
  for (std::int64_t rec = (first_word - 1) / NW + 1; rec <= (last_word - 1) / NW + 1; ++rec) {
    const std::int64_t rec_first = (rec - 1) * NW + 1, rec_last = rec * NW;
    const std::int64_t lo = std::max(rec_first, first_word), hi = std::min(rec_last, last_word);
    const std::int64_t k_lo = lo - first_word + IFROM;  // ARRAY index of word lo
    std::span<std::int32_t> part = ARRAY.subspan(static_cast<std::size_t>(k_lo - 1), static_cast<std::size_t>(hi - lo + 1));
    if (lo == rec_first && hi == rec_last) {
      runenv::RWDREC(write ? "W" : "R", DBUNI, static_cast<std::int32_t>(rec), part, NW, IERR);
    } else {
      runenv::RWDREC("R", DBUNI, static_cast<std::int32_t>(rec), buffer, NW, IERR);
      if (IERR == -3 && write) {
        std::fill(buffer.begin(), buffer.end(), 0);  // a record past the end is written new
        IERR = 0;
      }
      if (IERR != 0) return;
      const auto at = buffer.begin() + (lo - rec_first);
      if (write) {
        std::copy(part.begin(), part.end(), at);
        runenv::RWDREC("W", DBUNI, static_cast<std::int32_t>(rec), buffer, NW, IERR);
      } else {
        std::copy(at, at + static_cast<std::ptrdiff_t>(part.size()), part.begin());
      }
    }
    if (IERR != 0) return;
  }
}

}  // namespace

void DSIFRD(std::int32_t DBUNI, std::int32_t NW, std::int32_t IREC, std::int32_t NREC, std::int32_t IPOS,
            std::span<std::int32_t> ARRAY, std::int32_t& IERR) {
  record_transfer(false, DBUNI, NW, IREC, NREC, IPOS, ARRAY, IERR);
}

void DSIFWT(std::int32_t DBUNI, std::int32_t NW, std::int32_t IREC, std::int32_t NREC, std::int32_t IPOS,
            std::span<std::int32_t> ARRAY, std::int32_t& IERR) {
  record_transfer(true, DBUNI, NW, IREC, NREC, IPOS, ARRAY, IERR);
}

void DSIFRR(std::int32_t DBUNI, std::int32_t NW, std::int32_t IREC, std::int32_t IBASE, std::int32_t IFROM,
            std::int32_t ITO, std::span<std::int32_t> ARRAY, std::int32_t& IERR) {
  range_transfer(false, DBUNI, NW, IREC, IBASE, IFROM, ITO, ARRAY, IERR);
}

void DSIFWR(std::int32_t DBUNI, std::int32_t NW, std::int32_t IREC, std::int32_t IBASE, std::int32_t IFROM,
            std::int32_t ITO, std::span<std::int32_t> ARRAY, std::int32_t& IERR) {
  range_transfer(true, DBUNI, NW, IREC, IBASE, IFROM, ITO, ARRAY, IERR);
}

void DSIDAT(std::string& TEXT) {
  std::string d(11, ' ');
  runenv::DATTXT(d);
  runenv::assign_field(TEXT, d.substr(0, 7) + d.substr(9, 2));
}

void DSITIM(std::string& TEXT) {
  std::string t(8, ' ');
  runenv::TIMTXT(t);
  runenv::assign_field(TEXT, t);
}

void DSINOP(std::int32_t, std::int32_t, std::int32_t) {}

// ---- the directory list -----------------------------------------------------------------------------

void DSIDCU(std::int32_t ISLOT) {
  if (ISLOT <= 0 || ISLOT > CT(MCDIR) || IDDIRW(ISLOT) == 0) {
    CT(CCDIR) = 0;
    for (ControlWord w : {OFDCT, OFTAB, OFFLD, OFRCA, OFDBA, OFCMA}) CT(w) = JNONE;
    return;
  }
  const std::int32_t a = CMDIR(ISLOT);
  const std::int32_t mxtab = IA(a), mxfld = IA(a + 1);
  CT(CCDIR) = ISLOT;
  CT(OFDCT) = a;
  CT(OFTAB) = a + 1;
  CT(OFFLD) = a + 29 * mxtab - 1;
  CT(OFRCA) = CT(OFFLD) + 31 * mxfld + 21;
  CT(OFDBA) = CT(OFRCA) + 10 * mxtab + 10;
  CT(OFCMA) = CT(OFDBA) + szpav(MSDIRW(ISLOT));
}

void DSICDR(std::int32_t& DBUNI, std::int32_t& IDDIR) {
  const std::int32_t d = CT(CCDIR);
  DBUNI = d > 0 ? UNDIR(d) : 0;
  IDDIR = d > 0 ? IDDIRW(d) : 0;
}

void DSIDSL(std::int32_t MODE, std::int32_t DBUNI, std::int32_t IDDIR, std::string& TEXT, std::int32_t& DBDIR,
            std::int32_t& SZDDT, std::int32_t& MSDIR, std::int32_t& IERR) {
  std::vector<std::int32_t> h;
  if ((IERR = read_header(DBUNI, h)) != 0) return;
  if (IDDIR <= 0 || IDDIR > h[27]) {
    IERR = -62;
    return;
  }
  const std::int32_t start = h[3] + (IDDIR - 1) * h[4] + 1;
  std::vector<std::int32_t> slot(23, 0);
  if (MODE == 1) {
    DSIFRR(DBUNI, JLNFRC, 1, 2 - start, 1, 23, slot, IERR);
    if (IERR != 0) return;
    DBDIR = slot[0];
    SZDDT = slot[1];
    MSDIR = slot[2];
    std::string t(80, ' ');
    runenv::UNPKCH(t, std::span<const std::int32_t>(slot).subspan(3), 20);
    runenv::assign_field(TEXT, t);
  } else {
    slot[0] = DBDIR;
    slot[1] = SZDDT;
    slot[2] = MSDIR;
    runenv::PACKCH(std::span<std::int32_t>(slot).subspan(3), runenv::fit(TEXT, 80), 20);
    DSIFWR(DBUNI, JLNFRC, 1, 2 - start, 1, 23, slot, IERR);
  }
}

void DSIDRL(std::int32_t MODE, std::int32_t DBUNI, std::int32_t IDDIR, std::int32_t& ISLOT, std::int32_t& IERR) {
  IERR = 0;
  ISLOT = 0;
  const std::int32_t M = CT(MCDIR), open = CT(NODIR);
  if (MODE != 0 && open >= M) return fatal(-64, "DSIDRL", {DBUNI, IDDIR, M});
  if (MODE == 0 && open <= 0) return fatal(-67, "DSIDRL", {DBUNI, IDDIR});
  std::int32_t first_free = 0, seen = 0, d = 1;
  for (; d <= M && seen < open; ++d) {
    if (IDDIRW(d) == 0) {
      if (first_free == 0) first_free = d;
      continue;
    }
    ++seen;
    if (UNDIR(d) == DBUNI && IDDIRW(d) == IDDIR) {
      if (MODE != 0) return fatal(-66, "DSIDRL", {DBUNI, IDDIR});
      ISLOT = d;
      return;
    }
  }
  if (MODE == 0) return fatal(-67, "DSIDRL", {DBUNI, IDDIR});
  ISLOT = -(first_free != 0 ? first_free : seen + 1);
  if (DBUNI > 0) {
    std::string text(80, ' ');
    std::int32_t dbdir = 0, szddt = 0, msdir = 0;
    DSIDSL(1, DBUNI, IDDIR, text, dbdir, szddt, msdir, IERR);
    if (IERR == -62) {
      std::vector<std::int32_t> h;
      read_header(DBUNI, h);
      return fatal(-62, "DSIDRL", {DBUNI, IDDIR, IDDIR, h[27]});
    }
    if (IERR != 0) return;
    if (dbdir > 0 && MODE == 55) return fatal(-61, "DSIDRL", {DBUNI, IDDIR});
    if (dbdir <= 0 && (MODE == 56 || MODE == 57)) return fatal(-63, "DSIDRL", {DBUNI, IDDIR});
  }
}

// ---- opening and closing -------------------------------------------------------------------------------

void DSDBFO(std::int32_t DBUNI, std::int32_t ISTAT, const std::string& FNAME, std::int32_t& MXDIR, std::int32_t& IERR) {
  IERR = 0;
  if (DBUNI <= 0) return fatal(-28, "DSDBFO", {DBUNI});
  if (connected(DBUNI)) return fatal(-29, "DSDBFO", {DBUNI});
  const std::string name(runenv::trimmed(FNAME));
  if (ISTAT == 53 || ISTAT == 58) {
    if (ISTAT == 53 && MXDIR <= 0) return fatal(-26, "DSDBFO", {MXDIR});
    DSIFOP(DBUNI, ISTAT == 53 ? "NEW" : "SCRATCH", JLNFRC, FNAME, IERR);
    if (IERR != 0) return fail(IERR, -11, "DSDBFO", {IERR}, name);
    const std::int32_t nh = static_cast<std::int32_t>(header_records(std::max(MXDIR, 1)));
    DSIFA1(DBUNI, JLNFRC, 1, nh, IERR);
    if (IERR != 0) return fail(IERR, -12, "DSDBFO", {IERR}, name);
    std::vector<std::int32_t> h(29, 0);
    const std::int32_t words[] = {JCODEW, JDSVNO, WDBCT, WDBDR, 1, 0, JLNFRC, 0, 0, 0, JNBYIN, JNBYRE, JNBYDP, JNALLO,
                                  JNGBTS, JLNPAG, WDDCT, 16, 72, WWTAB, 16, 72, WWFLD, WWRCA, WWHED, WWTAL, MXDIR, nh};
    std::copy(std::begin(words), std::end(words), h.begin() + 1);
    if ((IERR = write_header(DBUNI, h)) != 0) {
      std::int32_t ignored = 0;
      DSIFCL(DBUNI, 0, 0, "delete", ignored);
      fail(IERR, -14, "DSDBFO", {IERR}, name);
    }
    return;
  }
  if (ISTAT != 54) return fatal(-27, "DSDBFO", {ISTAT});
  MXDIR = 0;
  DSIFOP(DBUNI, "OLD", JLNFRC, FNAME, IERR);
  if (IERR != 0) return fail(IERR, -11, "DSDBFO", {IERR}, name);
  std::vector<std::int32_t> h;
  std::int32_t ignored = 0;
  if ((IERR = read_header(DBUNI, h)) != 0) {
    fail(IERR, -13, "DSDBFO", {IERR}, name);
    DSIFCL(DBUNI, 0, 0, "keep", ignored);
    return;
  }
  if (h[1] != JCODEW) {
    IERR = -16;
  } else if (h[2] < 870123) {
    IERR = -17;
  } else if (h[11] != JNBYIN || h[12] != JNBYRE || h[13] != JNBYDP || h[14] != JNALLO || h[15] != JNGBTS || h[16] != JLNPAG) {
    IERR = -18;
  }
  if (IERR == -16) fail(IERR, -16, "DSDBFO", {}, name);
  if (IERR == -17) fail(IERR, -17, "DSDBFO", {h[2], JDSVNO}, name);
  if (IERR == -18)
    fail(IERR, -18, "DSDBFO", {h[11], h[12], h[13], h[14], h[15], h[16], JNBYIN, JNBYRE, JNBYDP, JNALLO, JNGBTS, JLNPAG}, name);
  // A header whose slots, counts or last record cannot be used as they stand: refused as incomplete, kept.
  const auto refuse_damaged = [&] {
    fail(IERR, -13, "DSDBFO", {-1}, name);
    DSIFCL(DBUNI, 0, 0, "keep", ignored);
  };
  if (IERR == 0 && !header_words_sound(h)) return refuse_damaged();
  if (IERR != 0) {
    DSIFCL(DBUNI, 0, 0, "keep", ignored);
    return;
  }
  if (h[5] != h[6]) {
    static_cast<void>(report(-19, "DSDBFO", {h[5], h[6]}, name));  // a warning: the open goes on
    // Not closed properly: the real end is the last record that can still be read.
    std::int32_t last = std::max(h[28], 0);
    while (last < JMXINT && record_readable(DBUNI, last + 1)) ++last;
    h[28] = last;
  }
  if (!header_records_in_file(DBUNI, h)) return refuse_damaged();
  h[5] += 1;
  if ((IERR = write_header(DBUNI, h)) != 0) {
    fail(IERR, -14, "DSDBFO", {IERR}, name);
    DSIFCL(DBUNI, 0, 0, "keep", ignored);
    return;
  }
  MXDIR = h[27];
}

namespace {

// What a directory slot of the block holds while the directory is open.
struct SlotWords {
  std::int32_t unit = 0, id = 0, dosta = 0, xxuni = 0, param = 0;
  const std::string* text = nullptr;
  std::int32_t cmdir = 0, dbdir = 0, szddt = 0, msdir = 0, last = 0;
};

// Takes directory slot d for a directory created or opened.
void fill_slot(std::int32_t d, const SlotWords& s) {
  ++CT(NODIR);
  UNDIR(d) = s.unit;
  IDDIRW(d) = s.id;
  DOSTAW(d) = s.dosta;
  XXUNIW(d) = s.xxuni;
  PMDIR(d) = s.param;
  runenv::PACKCH(block().subspan(static_cast<std::size_t>(TXDIR_at(d) - 1), 20), runenv::fit(*s.text, 80), 20);
  CMDIR(d) = s.cmdir;
  DBDIRW(d) = s.dbdir;
  SZDDTW(d) = s.szddt;
  MSDIRW(d) = s.msdir;
  LSTRC(d) = s.last;
  NEDIR(d) = 0;
}

// Whether each of the PAV disc addresses of a stored directory from index MAP is none or a record behind
// the header of MXDIR slots outside the description's NREC records from DBDIR: a page read from one of
// them is written back there.
bool disc_map_sound(std::int32_t map, std::int32_t pav, std::int32_t mxdir, std::int32_t dbdir, std::int64_t nrec) {
  const std::int64_t header = header_records(mxdir);
  for (std::int32_t vp = 0; vp < pav; ++vp) {
    const std::int32_t r = IA(map + vp);
    if (r != JNONE && r >= 1 && (r <= header || (r >= dbdir && r < dbdir + nrec))) return false;
  }
  return true;
}

}  // namespace

void DSDIRO(std::int32_t DBUNI, std::int32_t IDDIR, std::int32_t DOSTA, std::int32_t XXUNI, std::int32_t PARAM,
            std::string& TXDIR, std::int32_t& MXTAB, std::int32_t& MXFLD, std::int32_t& MSDIR, std::int32_t& IERR) {
  IERR = 0;
  if (DBUNI < 0) return fatal(-28, "DSDIRO", {DBUNI});
  if ((DOSTA != 55 && DOSTA != 56 && DOSTA != 57) || (DOSTA != 55 && DBUNI == 0)) return fatal(-27, "DSDIRO", {DOSTA});
  if (XXUNI < 0) return fatal(-28, "DSDIRO", {XXUNI});
  if (XXUNI > 0 && connected(XXUNI)) return fatal(-29, "DSDIRO", {XXUNI});
  if (PARAM != 51 && PARAM != 52) return fatal(-30, "DSDIRO", {PARAM});
  const std::string file = unit_file_name(DBUNI);
  std::int32_t slot = 0;
  if (DOSTA == 55) {
    if (MSDIR > JLIMIT_MSDIR) return fatal(-39, "DSDIRO", {MSDIR, JNBYIN, JNGBTS});
    DSIDRL(55, DBUNI, IDDIR, slot, IERR);
    if (IERR != 0) return;
    const std::int32_t d = std::abs(slot);
    if (MXTAB <= 0) MXTAB = 48;
    if (MXFLD <= 0) MXFLD = 144;
    MSDIR = MSDIR <= 0 ? 16777216 : (MSDIR + JLNPAG - 1) / JLNPAG * JLNPAG;
    const std::int32_t pav = szpav(MSDIR);
    const std::int32_t szddt = 30 + 39 * MXTAB + 31 * MXFLD;
    const std::int32_t pages = (szddt + 2 * pav - 1) / JLNPAG + 1;
    std::int32_t start = 0;
    DSIPAL(1, pages, -d, -1, -1, start, IERR);
    if (IERR != 0) return;
    std::int32_t first = 0, last = 0;
    if (DBUNI > 0) {
      const std::int32_t nrec = (szddt + pav - 1) / JLNFRC + 1;
      DSIFAL(DBUNI, nrec, 1, first, IERR);  // the file's other open directories take the new last record
      if (IERR != 0) {
        DSIPRL(pages, d, start);
        return;
      }
      last = first + nrec - 1;
    }
    fill_slot(d, {.unit = DBUNI, .id = IDDIR, .dosta = DOSTA, .xxuni = XXUNI, .param = PARAM, .text = &TXDIR,
                  .cmdir = start, .dbdir = first, .szddt = szddt, .msdir = MSDIR, .last = last});
    std::fill(block().begin() + (start - 1), block().begin() + (start - 1 + szddt), 0);
    IA(start) = MXTAB;
    IA(start + 1) = MXFLD;
    DSIDCU(d);
    for (std::int32_t vp = 0; vp < pav; ++vp) IA(CT(OFDBA) + vp) = IA(CT(OFCMA) + vp) = JNONE;
    IA(CT(OFDCT) + 5) = -1;  // IADEL: no deleted area
    if (DBUNI > 0) {
      stamp_time(start + 10);
      blank_time(start + 15);
      blank_time(start + 20);
      blank_time(start + 25);
      if ((IERR = write_words(DBUNI, first, start, szddt + pav)) != 0) return fail(IERR, -14, "DSDIRO", {IERR}, file);
      DSIDSL(2, DBUNI, IDDIR, TXDIR, first, SZDDTW(d), MSDIR, IERR);
      if (IERR != 0) return fail(IERR, -14, "DSDIRO", {IERR}, file);
    }
    return;
  }
  // Open a directory stored on the file.
  runenv::assign_field(TXDIR, "");
  MXTAB = MXFLD = MSDIR = 0;
  DSIDRL(DOSTA, DBUNI, IDDIR, slot, IERR);
  if (IERR != 0) return;
  const std::int32_t d = std::abs(slot);
  std::int32_t dbdir = 0, szddt = 0, msdir = 0;
  DSIDSL(1, DBUNI, IDDIR, TXDIR, dbdir, szddt, msdir, IERR);
  if (IERR != 0) return fail(IERR, -13, "DSDIRO", {IERR}, file);
  if (msdir < 1 || msdir > JLIMIT_MSDIR || szddt < 30 || dbdir < 1) return fail(IERR, -13, "DSDIRO", {-1}, file);
  const std::int32_t pav = szpav(msdir);
  // The description and both maps must fit in the block's pages (counted in 64 bits: SZDDT comes from the file).
  if ((std::int64_t{szddt} + 2LL * pav - 1) / JLNPAG + 1 > CT(MXPAG)) return fail(IERR, -13, "DSDIRO", {-1}, file);
  const std::int32_t pages = (szddt + 2 * pav - 1) / JLNPAG + 1;
  // The description's records must lie behind the header and within the records in use.
  std::vector<std::int32_t> h;
  const std::int32_t last = last_record(DBUNI, IERR);
  if (IERR == 0) IERR = read_header(DBUNI, h);
  if (IERR != 0) return fail(IERR, -13, "DSDIRO", {IERR}, file);
  const std::int64_t nrec = (std::int64_t{szddt} + pav - 1) / JLNFRC + 1;
  if (dbdir <= header_records(h[27]) || dbdir + nrec - 1 > last) return fail(IERR, -13, "DSDIRO", {-1}, file);
  std::int32_t start = 0;
  DSIPAL(1, pages, -d, 1, -1, start, IERR);
  if (IERR != 0) return;
  if ((IERR = read_words(DBUNI, dbdir, start, szddt + pav)) != 0) {
    DSIPRL(pages, d, start);
    return fail(IERR, -13, "DSDIRO", {IERR}, file);
  }
  const std::int32_t mxtab = IA(start), mxfld = IA(start + 1);
  if (mxtab < 1 || mxfld < 1 || 30 + 39LL * mxtab + 31LL * mxfld != szddt ||  // the stored sizes must agree
      !key_blocks_fit(start, mxtab, msdir) ||
      !disc_map_sound(start + szddt, pav, h[27], dbdir, nrec)) {
    DSIPRL(pages, d, start);
    return fail(IERR, -13, "DSDIRO", {-1}, file);
  }
  for (std::int32_t vp = 0; vp < pav; ++vp) IA(start + szddt + pav + vp) = JNONE;
  fill_slot(d, {.unit = DBUNI, .id = IDDIR, .dosta = DOSTA, .xxuni = XXUNI, .param = PARAM, .text = &TXDIR,
                .cmdir = start, .dbdir = dbdir, .szddt = szddt, .msdir = msdir, .last = last});
  DSIDCU(d);
  stamp_time(start + 25);
  if ((IERR = write_words(DBUNI, dbdir, start, 30)) != 0) return fail(IERR, -14, "DSDIRO", {IERR}, file);
  MXTAB = mxtab;
  MXFLD = mxfld;
  MSDIR = msdir;
}

void DSDIRU(std::int32_t DBUNI, std::int32_t IDDIR, std::int32_t ISTAT, const std::string&, std::int32_t& IERR) {
  IERR = 0;
  if (DBUNI < 0) return fatal(-28, "DSDIRU", {DBUNI});
  if (ISTAT != 0) return fatal(-27, "DSDIRU", {ISTAT});
  std::int32_t slot = 0;
  DSIDRL(0, DBUNI, IDDIR, slot, IERR);
  if (IERR != 0) return;
  if (NEDIR(slot) > 0) {
    IERR = report(-60, "DSDIRU", {NEDIR(slot), DBUNI, IDDIR});
    std::int32_t u = DBUNI, id = IDDIR, ignored = 0;
    const std::int32_t current = CT(CCDIR);
    DSDIRS(u, id, 3, ignored);
    if (current != slot) DSIDCU(current);
  }
}

void DSDIRS(std::int32_t& DBUNI, std::int32_t& IDDIR, std::int32_t ISTAT, std::int32_t& IERR) {
  IERR = 0;
  if (ISTAT == 4 || ISTAT < 0 || ISTAT > 5) return fatal(-27, "DSDIRS", {ISTAT});
  if (DBUNI < 0 || (DBUNI == 0 && ISTAT < 3)) return fatal(-28, "DSDIRS", {DBUNI});
  const std::int32_t remembered = CT(CCDIR);
  std::int32_t d = 0;
  DSIDRL(0, DBUNI, IDDIR, d, IERR);
  if (IERR != 0) return;
  DSIDCU(d);
  DBUNI = UNDIR(d);
  IDDIR = IDDIRW(d);
  const bool save = ISTAT <= 2, close = ISTAT != 2;
  const std::string file = unit_file_name(DBUNI);
  if (save) write_key_indexes(d);  // key indexes held in memory go into their blocks first
  if (close) drop_key_indexes(d);
  for (std::int32_t j = 0; j < CT(MXPAG); ++j) {
    if (ALPAG(j) != d || TMPAG(j) <= 0) continue;
    const PageArea a = area_of_page(d, j);
    if (!a.ok) continue;  // a page with no area head: nothing of it is mapped
    if (save && CDPAG(j) == -1) {
      const std::int32_t n = std::min((a.size - 1) / JLNPAG + 1, CT(MXPAG) - j);
      DSIFWT(DBUNI, JLNFRC, IA(CT(OFDBA) + a.vp), n, page_start(j), block(), IERR);
      if (IERR != 0) {
        fail(IERR, -14, "DSDIRS", {IERR}, file);
        DSIDCU(remembered);
        return;
      }
    }
    if (close) IA(CT(OFCMA) + a.vp) = JNONE;
  }
  if (save && DBUNI > 0) {
    stamp_time(CMDIR(d) + 20);
    if ((IERR = write_words(DBUNI, DBDIRW(d), CMDIR(d), SZDDTW(d) + szpav(MSDIRW(d)))) != 0) {
      fail(IERR, -14, "DSDIRS", {IERR}, file);
      DSIDCU(remembered);
      return;
    }
    std::string text(80, ' ');
    runenv::UNPKCH(text, block().subspan(static_cast<std::size_t>(TXDIR_at(d) - 1), 20), 20);
    std::int32_t dbdir = DBDIRW(d), szddt = SZDDTW(d), msdir = MSDIRW(d);
    DSIDSL(2, DBUNI, IDDIR, text, dbdir, szddt, msdir, IERR);
    std::vector<std::int32_t> h;
    if (IERR == 0 && (IERR = read_header(DBUNI, h)) == 0) {
      h[28] = LSTRC(d);
      IERR = write_header(DBUNI, h);
    }
    if (IERR != 0) {
      fail(IERR, -14, "DSDIRS", {IERR}, file);
      DSIDCU(remembered);
      return;
    }
  }
  if (close) {
    IDDIRW(d) = 0;
    CMDIR(d) = DBDIRW(d) = SZDDTW(d) = MSDIRW(d) = LSTRC(d) = 0;
    if (ISTAT != 0) UNDIR(d) = 0;
    --CT(NODIR);
    DSIDCU(0);
    DSIPRL(0, d, 0);
    if (ISTAT == 5 && DBUNI > 0) {
      std::string blank(80, ' ');
      std::int32_t zero1 = 0, zero2 = 0, zero3 = 0;
      DSIDSL(2, DBUNI, IDDIR, blank, zero1, zero2, zero3, IERR);
    }
  }
  if (remembered > 0 && remembered <= CT(MCDIR) && IDDIRW(remembered) != 0) DSIDCU(remembered);
}

void DSDBFS(std::int32_t DBUNI, std::int32_t ISTAT, std::int32_t& IERR) {
  IERR = 0;
  if (ISTAT == 4 || ISTAT < 0 || ISTAT > 5) return fatal(-27, "DSDBFS", {ISTAT});
  if (DBUNI < 0 || (DBUNI == 0 && ISTAT != 0)) return fatal(-28, "DSDBFS", {DBUNI});
  if (dscomn().size() < WCBCT || CT(MCDIR) < 1) return;  // nothing was ever started
  const std::int32_t open = CT(NODIR);
  std::int32_t handled = 0;
  for (std::int32_t d = 1; d <= CT(MCDIR) && handled < open; ++d) {
    if (IDDIRW(d) == 0) continue;
    if (ISTAT != 0 && UNDIR(d) != DBUNI) continue;
    std::int32_t u = UNDIR(d), id = IDDIRW(d);
    DSDIRS(u, id, ISTAT == 0 && u == 0 ? 3 : ISTAT, IERR);
    ++handled;
    if (IERR != 0) return;
  }
  if (ISTAT != 0 && handled == 0) return fatal(-65, "DSDBFS", {DBUNI});
  std::vector<std::int32_t> h;
  const auto count_close = [&](std::int32_t unit) {
    if ((IERR = read_header(unit, h)) != 0) return false;
    h[6] += 1;
    return (IERR = write_header(unit, h)) == 0;
  };
  if (ISTAT == 1 || ISTAT == 3) {
    if (count_close(DBUNI)) DSIFCL(DBUNI, 0, 0, "keep", IERR);
  } else if (ISTAT == 5) {
    DSIFCL(DBUNI, 0, 0, "delete", IERR);
  } else if (ISTAT == 0) {
    for (std::int32_t d = 1; d <= CT(MCDIR); ++d) {
      const std::int32_t u = UNDIR(d);
      if (u == 0) continue;
      if (!count_close(u)) return;
      DSIFCL(u, 0, 0, "keep", IERR);
      if (IERR != 0) return;
      for (std::int32_t e = d; e <= CT(MCDIR); ++e)
        if (UNDIR(e) == u) UNDIR(e) = 0;
    }
  }
}

}  // namespace ds

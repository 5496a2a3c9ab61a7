// ds/dump.cpp: the DS dump, a readable text file "dsdump.dmp" of the data structure system's state: the
// parameters, the control table, the pages, the directories and, per directory, its control words,
// tables, fields, record access and key information, data areas and names. Every line starts with a blank.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "ds/internal.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"
#include "runenv/files.hpp"
#include "runenv/text.hpp"

namespace ds {

namespace {

using platform::edit::fmt_i;

std::string I(std::int64_t v, int w) { return fmt_i(v, w); }
std::string A(const std::string& s, std::size_t n) { return runenv::fit(s, n); }

// A write failed: the section ends (and the error unit is told once per section).
struct Writer {
  std::int32_t unit;
  // Once set it stays set for the life of the Writer, so the loops of the sections test it to stop
  // early instead of formatting rows nobody will get.
  bool failed = false;
  void line(const std::string& s) {
    if (failed) return;
    const int ios = platform::recio::write_line(unit, " " + s);
    // Only a positive status counts as a failure. The flag is set before the report, and the
    // report goes to the error unit directly through write_line, so a failure there cannot bring
    // the code back in here.
    if (ios > 0) {
      failed = true;
      std::string text(70, ' ');
      runenv::IOSTXT(ios, text);
      const std::int32_t e = CT(IEUNI);
      platform::recio::write_line(e, "%DS--------INFORMATION");
      platform::recio::write_line(e, "           Failed to write to DSDUMP file");
      platform::recio::write_line(e, std::string(11, ' ') + text);
    }
  }
  void spacer() { line(""); }
  // Writes a line of length zero, without the blank that line() puts in front. Its status is not
  // looked at, so a failure is noticed at the next line() or spacer().
  void empty() {
    if (!failed) platform::recio::write_line(unit, "");
  }
};

// at is a 1-based index into the block, hence the minus 1 for the span; each word gives four
// characters. With at = 11 and words = 4 the words at offsets 10 to 13 become a text of 16
// characters.
std::string name_at(std::int32_t at, std::int32_t words) {
  std::string s(static_cast<std::size_t>(4 * words), ' ');
  runenv::UNPKCH(s, block().subspan(static_cast<std::size_t>(at - 1), static_cast<std::size_t>(words)), words);
  return s;
}
// A table's row is 29 words long and a field's 31, and the row of number n starts n row lengths
// after the base offset. Names take 4 words (16 characters) and texts 18 words (72 characters).
// These sizes are repeated in DEDCID and must change together with the table layout.
std::string table_name(std::int32_t t) { return name_at(CT(OFTAB) + 29 * t + tw::NMTAB - 1, 4); }
std::string table_text(std::int32_t t) { return name_at(CT(OFTAB) + 29 * t + tw::TXTAB - 1, 18); }
std::string field_name(std::int32_t f) { return name_at(CT(OFFLD) + 31 * f + fw::NMFLD - 1, 4); }
std::string field_text(std::int32_t f) { return name_at(CT(OFFLD) + 31 * f + fw::TXFLD - 1, 18); }

// Labels with I12 values, three to a line, separated by five blanks.
void labelled(Writer& w, std::initializer_list<std::pair<const char*, std::int64_t>> items) {
  std::string line;
  for (const auto& [label, value] : items) {
    // The separator goes in front of each item but the first, so no line ends in blanks.
    if (!line.empty()) line += "     ";
    line += std::string(label) + I(value, 12);
  }
  w.line(line);
}

// Needs no current directory: it reads the compiled parameters and the control table, then walks
// the page and directory slots of the common block.
void section1(Writer& w) {
  std::string date(9, ' '), time(8, ' ');
  DSIDAT(date);
  DSITIM(time);
  w.spacer();
  w.empty();
  w.line("DATA STRUCTURE SYSTEM (DS)   " + date + " " + time);
  w.line("###############################################");
  w.empty();
  w.empty();
  w.line("FORTRAN PARAMETERS");
  w.line("******************");
  w.empty();
  w.line("JMXINT=" + I(JMXINT, 34));
  w.line("JNBYIN=" + I(JNBYIN, 11) + "     JNBYRE=" + I(JNBYRE, 11) + "     JNBYDP=" + I(JNBYDP, 11));
  w.line("JNALLO=" + I(JNALLO, 11) + "     JNGBTS=" + I(JNGBTS, 11) + "     JMXCKY=" + I(JMXCKY, 11));
  w.line("JCODEW=" + I(JCODEW, 11) + "     JDSVNO=" + I(JDSVNO, 11));
  w.line("JMXPAG=" + I(JMXPAG, 11) + "     JLNPAG=" + I(JLNPAG, 11) + "     JLNFRC=" + I(JLNFRC, 11));
  w.line("JSIZIA=" + I(JSIZIA, 11) + "     JSIZRA=" + I(JSIZRA, 11) + "     JSIZDA=" + I(JSIZDA, 11));
  w.line("MTDIR =" + I(MTDIR, 11) + "     WDBCT =" + I(WDBCT, 11) + "     WDBDR =" + I(WDBDR, 11));
  w.line("WCBCT =" + I(WCBCT, 11) + "     WDDCT =" + I(WDDCT, 11));
  w.line("WWTAB =" + I(WWTAB, 11) + "     WWFLD =" + I(WWFLD, 11) + "     WWRCA =" + I(WWRCA, 11));
  w.line("WWHED =" + I(WWHED, 11) + "     WWTAL =" + I(WWTAL, 11));
  w.empty();
  w.empty();
  w.line("COMMON BLOCK CONTROL TABLE");
  w.line("**************************");
  w.empty();
  w.line("SIZIA=" + I(CT(SIZIA), 12));
  labelled(w, {{"MXPAG=", CT(MXPAG)}, {"NOPAG=", CT(NOPAG)}, {"RBPAG=", CT(RBPAG)}});
  labelled(w, {{"ACPAG=", CT(ACPAG)}, {"FLPAG=", CT(FLPAG)}, {"TIMEC=", CT(TIMEC)}});
  labelled(w, {{"ICHCK=", CT(ICHCK)}, {"IEUNI=", CT(IEUNI)}, {"IDUNI=", CT(IDUNI)}});
  labelled(w, {{"MCDIR=", CT(MCDIR)}, {"NODIR=", CT(NODIR)}, {"CCDIR=", CT(CCDIR)}});
  labelled(w, {{"OFDCT=", CT(OFDCT)}, {"OFTAB=", CT(OFTAB)}, {"OFFLD=", CT(OFFLD)}});
  labelled(w, {{"OFRCA=", CT(OFRCA)}, {"OFDBA=", CT(OFDBA)}, {"OFCMA=", CT(OFCMA)}});
  w.spacer();
  w.line("PAGES IN COMMON BLOCK");
  w.line("=====================");
  w.empty();
  w.line("IDPAG  ALPAG                   CDPAG        FXPAG  TMPAG      ");
  w.line("-----  ----------------------  -----------  -----  ------------");
  const std::int32_t P = CT(MXPAG), M = CT(MCDIR);
  for (std::int32_t p = 0; p < P && !w.failed; ++p) {
    // The sign and size of ALPAG tell who owns a page. With M = 10, 3 is a data page of directory
    // 3, -3 an administration page of directory 3, -11 the common administration, 0 a free page,
    // and -12 or less a scratch page.
    std::int32_t owner = ALPAG(p), number = 0;
    std::string text;
    bool row = true;
    if (owner > 0) {
      text = "DATA ICDIR=";
      number = owner;
    } else if (owner < 0 && owner >= -M) {
      text = "ADM. ICDIR=";
      number = -owner;
    } else if (owner == -(M + 1)) {
      text = "ADM. COMMON";
      number = M + 1;
    } else {
      text = owner == 0 ? "FREE" : "SCRATCH";
      // A scratch page is shown with owner 0, not with its stored ALPAG value.
      owner = 0;
      // Free and scratch pages are left out, except when one is the last page of the block, so
      // that the list still shows how far the block reaches.
      row = p == P - 1;
    }
    if (!row) continue;
    // The sign of CDPAG gives the state: positive is clean, negative dirty, zero free. The number
    // itself is printed beside the word.
    const std::int32_t cd = CDPAG(p);
    w.line(I(p, 5) + I(owner, 7) + " " + A(text, 11) + I(number, 5) + I(cd, 7) + " " +
           A(cd > 0 ? "CLEAN" : cd < 0 ? "DIRTY" : "FREE", 5) + I(FXPAG(p), 7) + I(TMPAG(p), 14));
  }
  w.spacer();
  w.line("DIRECTORIES IN COMMON BLOCK");
  w.line("===========================");
  w.empty();
  w.line("ICDIR UNDIR IDDIR   CMDIR  DBDIR SZDDT SZPAV   MSDIR  TXDIR");
  w.line("----- ----- ----- -------- ----- ----- ----- -------- ------------------------");
  for (std::int32_t d = 1; d <= M && !w.failed; ++d) {
    // An IDDIR of 0 marks a slot without a directory. Slots may be empty between used ones, so the
    // loop goes on to M.
    if (IDDIRW(d) == 0) continue;
    w.line(I(d, 5) + I(UNDIR(d), 6) + I(IDDIRW(d), 6) + I(CMDIR(d), 9) + I(DBDIRW(d), 6) + I(SZDDTW(d), 6) +
           I(szpav(MSDIRW(d)), 6) + I(MSDIRW(d), 9) + " " + A(name_at(TXDIR_at(d), 20), 24));
  }
}

// Mixes two sources: the arrays indexed by slot d in the common block, and the control words of
// the current directory, read through DCT and OFDCT. Both describe the same directory only because
// d is CCDIR.
void section2(Writer& w) {
  const std::int32_t d = CT(CCDIR);
  w.spacer();
  w.empty();
  w.line("DIRECTORY");
  w.line("*********");
  w.empty();
  labelled(w, {{"ICDIR=", d}, {"UNDIR=", UNDIR(d)}, {"IDDIR=", IDDIRW(d)}});
  labelled(w, {{"DOSTA=", DOSTAW(d)}, {"XXUNI=", XXUNIW(d)}, {"PMDIR=", PMDIR(d)}});
  labelled(w, {{"NEDIR=", NEDIR(d)}, {"CMDIR=", CMDIR(d)}, {"DBDIR=", DBDIRW(d)}});
  labelled(w, {{"SZDDT=", SZDDTW(d)}, {"MSDIR=", MSDIRW(d)}, {"LSTRC=", LSTRC(d)}});
  w.line("TXDIR= " + name_at(TXDIR_at(d), 20));
  const std::int32_t a = CT(OFDCT);
  // The four time stamps lie 5 words apart from word 10 on. Five words unpack to 20 characters, of
  // which the first 18 are shown.
  w.line("ITIME= " + name_at(a + 10, 5).substr(0, 18));
  w.line("CTIME= " + name_at(a + 15, 5).substr(0, 18));
  w.line("WTIME= " + name_at(a + 20, 5).substr(0, 18));
  w.line("RTIME= " + name_at(a + 25, 5).substr(0, 18));
  labelled(w, {{"MXTAB=", DCT(dw::MXTAB)}, {"MXFLD=", DCT(dw::MXFLD)}});
  labelled(w, {{"IDTBC=", DCT(dw::IDTBC)}, {"IDFLC=", DCT(dw::IDFLC)}});
  labelled(w, {{"SZDIR=", DCT(dw::SZDIR)}, {"SDDIR=", DCT(dw::SDDIR)}, {"NDDIR=", DCT(dw::NDDIR)}});
  labelled(w, {{"SZMIN=", DCT(dw::SZMIN)}, {"MXDEL=", DCT(dw::MXDEL)}, {"IADEL=", DCT(dw::IADEL)}});
}

void section3(Writer& w) {
  w.spacer();
  w.empty();
  w.line("TABLES TABLE");
  w.line("============");
  w.empty();
  w.line("IDTAB NMTAB        INIST ICODE ILTAB IFFLD IVFLD NOKEY IFKEY");
  w.line("----- ------------ ----- ----- ----- ----- ----- ----- -----");
  for (std::int32_t t = 1; t <= DCT(dw::MXTAB) && !w.failed; ++t) {
    // A row with INIST 0 holds no table; numbers may have gaps, so the loop runs to MXTAB and does
    // not stop at the first empty row. Section 5 uses the same test.
    if (TAB(t, tw::INIST) == 0) continue;
    std::string row = I(t, 5) + " " + A(table_name(t), 12);
    // The order of this list is the order of the heading, and the width of 6 is one blank plus the
    // five dashes of a column.
    for (int k : {tw::INIST, tw::ICODE, tw::ILTAB, tw::IFFLD, tw::IVFLD, tw::NOKEY, tw::IFKEY}) row += I(TAB(t, k), 6);
    w.line(row);
  }
}

void section4(Writer& w) {
  w.spacer();
  w.empty();
  w.line("FIELDS TABLE");
  w.line("============");
  w.empty();
  w.line("IDFLD NMFLD        KDFLD IOFLD IPFLD INFLD IDTBF LAFLD LSFLD IKTAB LBLCK");
  w.line("----- ------------ ----- ----- ----- ----- ----- ----- ----- ----- -----");
  for (std::int32_t f = 1; f <= DCT(dw::MXFLD) && !w.failed; ++f) {
    // Only 0 means an unused row here; a field with a negative KDFLD is still listed, though
    // DEDCID would leave it out of the ID table.
    if (FLD(f, fw::KDFLD) == 0) continue;
    std::string row = I(f, 5) + " " + A(field_name(f), 12);
    // Runs over consecutive word numbers, so the nine columns match the heading only while the
    // constants from KDFLD to LBLCK keep this order without gaps.
    for (int k = fw::KDFLD; k <= fw::LBLCK; ++k) row += I(FLD(f, k), 6);
    w.line(row);
  }
}

// Goes through the tables twice: first the record counts and addresses of each table in use, then
// the key words, where tables with ISKEY -1 are passed over.
void section5(Writer& w) {
  w.spacer();
  w.empty();
  w.line("RECORD ACCESS TABLE");
  w.line("===================");
  w.empty();
  w.line("IDTAB   NMTAB         NOREC    IAFST     IALST     SZREC     NDREC     NAREC");
  w.line("-----  ------------  ------  --------  --------  --------  --------  --------");
  for (std::int32_t t = 1; t <= DCT(dw::MXTAB) && !w.failed; ++t) {
    if (TAB(t, tw::INIST) == 0) continue;
    w.line(I(t, 5) + "  " + A(table_name(t), 12) + I(RCA(t, aw::NOREC), 8) + I(RCA(t, aw::IAFST), 10) +
           I(RCA(t, aw::IALST), 10) + I(RCA(t, aw::SZREC), 10) + I(RCA(t, aw::NDREC), 10) + I(RCA(t, aw::NAREC), 10));
  }
  w.spacer();
  w.empty();
  w.line("RECORD ACCESS TABLE  -  KEY INFORMATION");
  w.line("=======================================");
  w.empty();
  w.line("IDTAB   NMTAB         ISKEY   NLEVL    IATBL     IATB2 ");
  w.line("-----  ------------  ------  ------  --------  --------");
  for (std::int32_t t = 1; t <= DCT(dw::MXTAB) && !w.failed; ++t) {
    if (TAB(t, tw::INIST) == 0 || RCA(t, aw::ISKEY) == -1) continue;
    w.line(I(t, 5) + "  " + A(table_name(t), 12) + I(RCA(t, aw::ISKEY), 8) + I(RCA(t, aw::NLEVL), 8) +
           I(RCA(t, aw::IATBL), 10) + I(RCA(t, aw::IATB2), 10));
  }
}

// The error text of an area at index k with head h and length L ("" when sound).
std::string area_error(std::int32_t k, std::int32_t h, std::int32_t L, std::int32_t page_end) {
  const std::int32_t x = std::abs(h);
  const std::int32_t w = x / 8;
  const std::int32_t vp = w / JLNPAG;
  // The page number is compared with the size of the page map before the map is read; the order of
  // these tests keeps a damaged head from indexing outside it.
  const bool mapped = x > 0 && vp < szpav(MSDIRW(CT(CCDIR))) && IA(CT(OFCMA) + vp) != JNONE &&
                      IA(CT(OFCMA) + vp) + w % JLNPAG == k;
  if (!mapped) return "HEAD-ADR";
  // The tail is read only when it lies inside the block and inside the pages the area was brought into.
  if (L < 6 || static_cast<std::int64_t>(k) + L - 1 > page_end || !dscomn().holds(static_cast<std::int64_t>(k) + L - 1))
    return "ALLO-LEN";
  // The last word of an area repeats its head word, sign included. With five words in front (head,
  // previous, next, table, length) and this one behind, 6 is the smallest length an area can have.
  if (IA(k + L - 1) != h) return "TAIL-ADR";
  return "";
}

// Walks the virtual array of the current directory from word 0, going from area to area by the
// allocated length in each head. It sees only pages that are in memory now; it brings none in.
void section6(Writer& w) {
  w.spacer();
  w.empty();
  w.line("VIRTUAL DATA ARRAY");
  w.line("==================");
  w.empty();
  w.line("VIRTUAL   IARR                  ALLOC.            PREV.     NEXT      ERROR");
  w.line("INDEX     INDEX     ADDRESS  G  LENGTH    TABLE   ADDRESS   ADDRESS   TEXT");
  w.line("--------  --------  -------- -  --------  ------  --------  --------  --------");
  const std::int32_t d = CT(CCDIR);
  // V is a 0-based virtual word address, kept in 64 bits so that adding a length or rounding up to
  // a page cannot overflow.
  for (std::int64_t V = 0; V < static_cast<std::int64_t>(DCT(dw::SZDIR)) - 1 && !w.failed;) {
    const std::int32_t vp = static_cast<std::int32_t>(V / JLNPAG);
    const std::int32_t entry = vp < szpav(MSDIRW(d)) ? IA(CT(OFCMA) + vp) : JNONE;
    // A virtual page that is not in memory cannot be followed through its lengths, so the walk
    // takes up again at the first word of the next virtual page.
    if (entry == JNONE || entry <= 0) {
      V = (static_cast<std::int64_t>(vp) + 1) * JLNPAG;
      continue;
    }
    const std::int32_t k = entry + static_cast<std::int32_t>(V % JLNPAG);
    // The pages of this virtual page's area run while they belong to the directory and follow it.
    std::int32_t last_page = page_of(entry);
    while (last_page + 1 < CT(MXPAG) && TMPAG(last_page + 1) < 0 && ALPAG(last_page + 1) == ALPAG(page_of(entry))) ++last_page;
    // Pages count from 0 and block indices from 1, so page p ends at index JLNPAG * (p + 1). An
    // area may not reach beyond the last page of the run.
    const std::int32_t page_end = JLNPAG * (last_page + 1);
    // The five head words must lie inside the block before they are read.
    if (!dscomn().holds(static_cast<std::int64_t>(k) + 4)) break;
    const std::int32_t h = IA(k), L = IA(k + 4), t = IA(k + 3);
    const std::string error = area_error(k, h, L, page_end);
    // A negative table number prints as hashes, a valid one as the first six characters of the
    // name, and 0 or a number above MXTAB as blanks.
    const std::string table = t < 0 ? "######" : t >= 1 && t <= DCT(dw::MXTAB) ? A(table_name(t), 6) : "      ";
    w.line(I(V, 8) + I(k, 10) + I(std::abs(h), 10) + I(std::abs(h) % 8, 2) + I(L, 10) + "  " + table +
           I(IA(k + 1), 10) + I(IA(k + 2), 10) + "  " + A(error, 8));
    // A length of 0 would keep V where it is and the loop would not end. A wrong head or tail
    // address alone does not stop the walk.
    if (L < 6 || error == "ALLO-LEN") break;  // a length that cannot be right ends the walk
    V += L;
  }
}

// Follows the successor addresses from IADEL round the ring of deleted areas until the first one
// comes up again.
void section7(Writer& w) {
  w.spacer();
  w.empty();
  w.line("DELETED AREA LIST");
  w.line("=================");
  w.empty();
  w.line("IADEL=" + I(DCT(dw::IADEL), 12) + "     SDDIR=" + I(DCT(dw::SDDIR), 12) + "     NDDIR=" + I(DCT(dw::NDDIR), 12));
  w.line("MXDEL=" + I(DCT(dw::MXDEL), 12));
  w.empty();
  w.line("HEAD      PREC.     SUCC.     TABLE         ALLOC.    TAIL      ERROR");
  w.line("ADDRESS   ADDRESS   ADDRESS   IDENT.        LENGTH    ADDRESS   TEXT ");
  w.line("--------  --------  --------  ------------  --------  --------  --------");
  const std::int32_t head = DCT(dw::IADEL);
  // An IADEL of -1 means an empty list; only the headings are written.
  if (head == -1) return;
  std::int32_t x = head, rows = 0;
  // Bounds the walk when damaged links never lead back to the head. With NDDIR = 3 at most three
  // rows come out, as the counter is raised after each row and then compared.
  const std::int32_t most = DCT(dw::NDDIR) > 0 ? DCT(dw::NDDIR) : 100000;
  do {
    std::int32_t address = x;
    // The list holds virtual addresses, so each area is turned into a block index first; if that
    // gives JNONE the section ends.
    const std::int32_t k = DSIPGI(address, 1, 0);
    if (k == JNONE) return;
    const std::int32_t L = IA(k + 4), t = IA(k + 3);
    const std::string table = t <= 0 || t > DCT(dw::MXTAB) ? "######" : A(table_name(t), 12);
    const bool tail_ok = L >= 6 && dscomn().holds(static_cast<std::int64_t>(k) + L - 1);
    // The page end passed is the area's own end, so the page test always holds here, and the
    // length is judged by the minimum of 6 and the size of the block.
    const std::string error = area_error(k, IA(k), L, k + L - 1);
    w.line(I(IA(k), 8) + I(IA(k + 1), 10) + I(IA(k + 2), 10) + "  " + A(table, 12) + I(L, 10) +
           I(tail_ok ? IA(k + L - 1) : 0, 10) + "  " + A(error, 8));
    // Address words may carry a sign, so it is dropped before the comparison with the head and
    // before the next step.
    x = std::abs(IA(k + 2));
  } while (x != head && ++rows < most && !w.failed);
}

void section8(Writer& w) {
  w.spacer();
  w.empty();
  w.line("NAME and DESCRIPTION ");
  w.line("============");
  w.empty();
  w.line("NMTAB            TXTAB ");
  w.line("    NMFLD        TXFLD ");
  w.line("--- ------------ -----------------------------------------------------");
  // A table line is written each time IDTBF differs from that of the field before. Fields of one
  // table that are not adjacent therefore get their table line again.
  std::int32_t previous = 0;
  const auto row = [](const std::string& name, const std::string& text) {
    std::string line = A(name, 16);
    line.resize(17, ' ');  // the text from column 19 of the line (the blank in column 1 included)
    return line + text;
  };
  for (std::int32_t f = 1; f <= DCT(dw::MXFLD) && !w.failed; ++f) {
    if (FLD(f, fw::KDFLD) == 0) continue;
    const std::int32_t t = FLD(f, fw::IDTBF);
    if (t != previous) {
      w.spacer();
      // A field whose table number is out of range is still listed, below a blank line but without
      // a table line.
      if (t >= 1 && t <= DCT(dw::MXTAB)) w.line(row(table_name(t), table_text(t)));
      previous = t;
    }
    w.line(row(field_name(f), field_text(f)));
  }
}

}  // namespace

// Writes one section to a unit that is already connected. Sections 2 to 8 describe the current
// directory and write nothing without one, and so does an unknown section number. Each call has a
// Writer of its own, so a failure in one section does not silence the next.
void DSIDMP(std::int32_t IUNIT, std::int32_t ISECT) {
  Writer w{IUNIT};
  const bool directory = CT(CCDIR) > 0;
  switch (ISECT) {
    case 1: section1(w); break;
    case 2: if (directory) section2(w); break;
    case 3: if (directory) section3(w); break;
    case 4: if (directory) section4(w); break;
    case 5: if (directory) section5(w); break;
    case 6: if (directory) section6(w); break;
    case 7: if (directory) section7(w); break;
    case 8: if (directory) section8(w); break;
    default: break;
  }
}

// A positive IUNIT asks for a dump file of its own, opened and closed here; a negative one means
// the unit -IUNIT is already connected and is left open. ISECT from 1 up selects one section,
// anything lower the whole dump.
void DSDUMP(std::int32_t IUNIT, std::int32_t ISECT) {
  if (dscomn().size() < WCBCT) return;  // nothing started: nothing to dump
  std::int32_t unit = IUNIT < 0 ? -IUNIT : IUNIT;
  if (IUNIT > 0) {
    // A unit of its own: the unit given may be the listing, which must stay connected.
    if (platform::recio::is_open(unit)) {
      // Looks for a free unit from 98 downwards, stopping at 10 at the latest: with 98 and 97 in
      // use, 96 is taken.
      unit = 98;
      while (unit > 10 && platform::recio::is_open(unit)) --unit;
    }
    std::int32_t ios = 0;
    runenv::OPENSQ(unit, "", "dsdump", ".dmp", "NEW", "FORMATTED", ios);
    // If the file cannot be opened the unit is released again and the dump is dropped without a
    // message.
    if (ios != 0) {
      std::int32_t ignored = 0;
      runenv::CLOSUN(unit, ignored);
      return;
    }
  }
  if (ISECT >= 1) {
    DSIDMP(unit, ISECT);
  } else {
    DSIDMP(unit, 1);
    // The loop below changes the current directory, so the one set on entry is kept and put back
    // at the end.
    const std::int32_t entry = CT(CCDIR);
    std::int32_t written = 0;
    // Stops as soon as NODIR directories have been written, so the empty slots behind the last one
    // are not visited.
    for (std::int32_t d = 1; d <= CT(MCDIR) && written < CT(NODIR); ++d) {
      if (IDDIRW(d) == 0) continue;
      // The sections find their directory through CCDIR, so it has to be made current before they
      // run.
      DSIDCU(d);
      // Section 7 is not part of the whole dump; it is written only when ISECT asks for it.
      for (std::int32_t s : {2, 3, 4, 5, 6, 8}) DSIDMP(unit, s);
      ++written;
    }
    if (entry > 0) DSIDCU(entry);
  }
  if (IUNIT > 0) {
    std::int32_t ignored = 0;
    runenv::CLOSUN(unit, ignored);
  }
}

}  // namespace ds

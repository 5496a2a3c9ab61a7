// ds/dynamic.cpp: the dynamic data layer. Every directory gets the standard tables ID (a name directory of
// its tables and fields), VAR (pieces of dynamic arrays) and ADM; a dynamic field is a six-word descriptor
// (kind, first piece, VAR, data field, length, last piece) whose data lie in a chain of VAR records:
// one string a piece, or up to 5000 reals a piece.
#include <algorithm>
#include <array>
#include <vector>

#include "ds/internal.hpp"
#include "runenv/fields.hpp"
#include "runenv/message.hpp"
#include "runenv/store.hpp"
#include "runenv/text.hpp"

namespace ds {

namespace {


// MOST_FIELDS and MOST_TABLES size arrays indexed directly by field and table number. PIECE is
// both the longest piece of reals and the size of the work buffer, so the two must stay equal.
constexpr std::int32_t MOST_FIELDS = 576, PIECE = 5000, MOST_TABLES = 256;

// State shared by all routines here. The identifiers and the record index belong to one directory
// at a time; each group remembers its IDDIR and is looked up again when the current directory is
// another one.
struct Layer {
  std::int32_t id = 0, id_key = 0, id_key_table = 0, id_block = 100, id_tbl = 0;
  std::array<std::int32_t, MOST_FIELDS + 1> dynamic_kind{};  // by IDFLD; -1 none
  // identifiers found by name, for the directory IDDIR they were found in
  std::int32_t var_dir = -1, var = 0, var_point = 0, var_int = 0, var_rea = 0, var_dbl = 0, var_chr = 0;
  std::int32_t id_dir = -1;
  // The directory that first_record was built for, and the highest table number entered in it,
  // which is where DEGIDR starts its search for tables above MOST_TABLES.
  std::int32_t index_dir = -1, highest = 0;
  std::array<std::int32_t, MOST_TABLES + 1> first_record{};
  // Holds one whole piece while DEDYAR changes or reads a part of it. It is shared, so its
  // contents last only until the next fetch.
  std::vector<float> work = std::vector<float>(PIECE);
};
Layer layer;

// Being void, it can stand in a return statement. For DEDYAC and DEDYAR this message is the only
// sign of an error, as they have no error argument.
void say(const std::string& text) {
  runenv::MSGPUT(text);
  runenv::MSGUSE(2);
}

std::int32_t current_iddir() {
  std::int32_t unit = 0, id = 0;
  DSICDR(unit, id);
  return id;
}

// Identifiers of ID and ID.TBL for the current directory.
void id_identifiers() {
  if (layer.id_dir == current_iddir()) return;
  std::int32_t t = 0, f = 0, k = 0, ierr = 0;
  DEGID("ID.TBL", t, f, k, ierr);
  if (ierr == 0) {
    layer.id = t;
    layer.id_tbl = f;
  }
  layer.id_dir = current_iddir();
}

// Identifiers of VAR and its fields for the current directory.
void var_identifiers() {
  if (layer.var_dir == current_iddir()) return;
  std::int32_t t = 0, k = 0, ierr = 0;
  DEGID("VAR.INT", t, layer.var_int, k, ierr);
  DEGID("VAR.REA", t, layer.var_rea, k, ierr);
  DEGID("VAR.DBL", t, layer.var_dbl, k, ierr);
  DEGID("VAR.CHR", t, layer.var_chr, k, ierr);
  DEGID("VAR.POINT", layer.var, layer.var_point, k, ierr);
  layer.var_dir = current_iddir();
}

// Gives the VAR field that holds data of this kind, or -1 for a kind without one. The numbers are
// those of the directory last handled by var_identifiers.
std::int32_t data_field(std::int32_t kind) {
  switch (kind) {
    case JIARD: return layer.var_int;
    case JRARD: return layer.var_rea;
    case JDARD: return layer.var_dbl;
    case JCARD: return layer.var_chr;
    default: return -1;
  }
}

void define_field(const std::string& name, std::int32_t kind, std::int32_t lblck, std::int32_t la, std::int32_t ls,
                  const std::string& text, std::int32_t* id = nullptr, std::int32_t* ikt = nullptr) {
  // With lblck -2 the key argument goes in as -2, otherwise as 0, and what DSFLD leaves in it is
  // handed back through ikt. ID.KEY, defined with lblck 100, gets its key table number this way.
  std::int32_t f = 0, k = lblck == -2 ? -2 : 0;
  DSFLD(f, name, kind, k, lblck, la, ls, text);
  if (id) *id = f;
  if (ikt) *ikt = k;
}

// The descriptor of a dynamic field.
using Descriptor = std::array<std::int32_t, 6>;
// Starts from zeros, so a read that delivers nothing gives kind 0 and length 0, not leftover
// values.
Descriptor get_descriptor(std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD) {
  Descriptor d{};
  std::int32_t n = 0;
  DSXIA1(JGET, IDTAB, IAREC, IDFLD, d, 6, n);
  return d;
}
void put_descriptor(std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD, Descriptor d) {
  std::int32_t n = 6;
  DSXIA1(JPUT, IDTAB, IAREC, IDFLD, d, 6, n);
}

// The result is preset to -1, the mark for the end of a chain.
std::int32_t next_piece(std::int32_t piece) {
  std::int32_t next = -1;
  DSXIV1(JGET, layer.var, piece, layer.var_point, next);
  return next;
}

void link_piece(std::int32_t piece, std::int32_t next) { DSXIV1(JPUT, layer.var, piece, layer.var_point, next); }

// A new VAR record with data field FIELD of length N (the other three 0); -1 on failure.
std::int32_t new_piece(std::int32_t field, std::int32_t n) {
  const std::int32_t ids[4] = {layer.var_int, layer.var_rea, layer.var_dbl, layer.var_chr};
  std::int32_t sizes[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i)
    if (ids[i] == field) sizes[i] = n;
  std::int32_t rec = -1, ierr = 0;
  DSRECV(layer.var, 4, sizes, ids, rec, ierr);
  return ierr == 0 ? rec : -1;
}

// Appends PIECE to the chain of descriptor D.
void append_piece(Descriptor& d, std::int32_t piece) {
  if (d[1] == -1) d[1] = piece;
  else link_piece(d[5], piece);
  d[5] = piece;
}

}  // namespace

// Defines the ID table and keeps its numbers in the layer, where DEDCID and DEGID need them.
// ID.KEY is the 16-character name; ID.TBL holds three integers: table, field and dynamic kind.
void DEDIDT(std::int32_t& IERR) {
  IERR = 0;
  layer.id = 0;
  DSTAB(layer.id, "ID", 21, " ");
  define_field("ID.KEY", 127, 100, -2, 16, " ", &layer.id_key, &layer.id_key_table);
  define_field("ID.TBL", 102, -2, 3, -2, " ", &layer.id_tbl);
  layer.id_block = 100;
}

void DEDYDT(std::int32_t& IERR) {
  IERR = 0;
  // Field numbers index dynamic_kind, so a directory with room for more fields than that is
  // refused at once.
  if (DCT(dw::MXFLD) > MOST_FIELDS) {
    say(" ERROR from dedydf, to many fields");
    runenv::EXITRC(1);
    return;
  }
  // Forgets all dynamic kinds noted so far, so this must come before the DEDYDF calls of the same
  // directory.
  layer.dynamic_kind.fill(-1);
  std::int32_t t = 0;
  // VAR records are the links of the chains: POINT leads to the next piece, and one of the four
  // data fields holds the contents. Their lengths are left open here and fixed for each record in
  // new_piece.
  DSTAB(t, "VAR", 21, " ");
  define_field("VAR.POINT", 108, -2, -2, -2, " ");
  define_field("VAR.INT", 103, -2, -2, -2, " ");
  define_field("VAR.REA", 117, -2, -2, -2, " ");
  define_field("VAR.DBL", 121, -2, -2, -2, " ");
  define_field("VAR.CHR", 124, -2, -2, -2, " ");
}

// Only defines the table; the field numbers are not kept, so ADM fields are reached by name.
void DEDADM(std::int32_t& IERR) {
  IERR = 0;
  std::int32_t t = 0;
  DSTAB(t, "ADM", 21, "Data Base Administration");
  define_field("ADM.APN", 127, 100, -2, 16, "Application name");
  define_field("ADM.DBV", 101, -2, -2, -2, "Application data structure version");
  define_field("ADM.APV", 123, -2, -2, 16, "Application version identification");
  define_field("ADM.DSV", 123, -2, -2, 16, "Version id of file handling system (DS)");
  define_field("ADM.USR", 125, -2, 2, 72, "User names");
  define_field("ADM.DTE", 125, -2, 2, 24, "Database dates");
  define_field("ADM.TTL", 123, -2, -2, 72, "Database title");
  define_field("ADM.GRD", 125, -2, 3, 16, "Default graphics device");
}

// Fills the ID table from the table and field definitions, so it belongs after all of them. A name
// that is already there is left as it is, which makes a second call harmless but also means that
// changed numbers are not updated. IERR is -1 as soon as one record cannot be created.
void DEDCID(std::int32_t& IERR) {
  IERR = 0;
  const auto enter = [&](const std::string& name, std::array<std::int32_t, 3> words) {
    std::int32_t ix = 0, rec = -1;
    // Searching first keeps each name unique; a record number of -1 means the name is not there
    // yet.
    DSKCV1(layer.id, layer.id_key, name, ix, rec);
    if (rec != -1) return true;
    std::int32_t ierr = 0;
    DSRECN(layer.id, rec, ierr);
    if (ierr != 0) return false;
    std::string key = name;
    std::int32_t n = 16;
    DSXCV1(JPUT, layer.id, rec, layer.id_key, key, n);
    n = 3;
    DSXIA1(JPUT, layer.id, rec, layer.id_tbl, words, 3, n);
    return true;
  };
  const auto name_at = [](std::int32_t at) {
    std::string s(16, ' ');
    runenv::UNPKCH(s, block().subspan(static_cast<std::size_t>(at - 1), 4), 4);
    return s;
  };
  for (std::int32_t t = 1; t <= DCT(dw::MXTAB); ++t) {
    if (TAB(t, tw::ICODE) != 22) continue;
    // A table's own entry has -1 in place of the field number, which is how DEGIDR tells it from
    // the entries of its fields.
    if (!enter(name_at(CT(OFTAB) + 29 * t + tw::NMTAB - 1), {t, -1, 0})) {
      IERR = -1;
      return;
    }
  }
  // Fields are entered after the tables and in order of their number. DEDYRN reads on from a
  // table's first field entry until the table number changes, so the entries of one table have to
  // follow each other.
  for (std::int32_t f = 1; f <= DCT(dw::MXFLD); ++f) {
    if (FLD(f, fw::KDFLD) <= 0) continue;
    const std::int32_t kind = f <= MOST_FIELDS ? layer.dynamic_kind[static_cast<std::size_t>(f)] : -1;
    // A field 12 of table 3 declared through DEDYDF with JRARD is entered as 3, 12, JRARD; an
    // ordinary field there as 3, 12, -1.
    if (!enter(name_at(CT(OFFLD) + 31 * f + fw::NMFLD - 1), {FLD(f, fw::IDTBF), f, kind})) {
      IERR = -1;
      return;
    }
  }
}

// Turns a name such as VAR.INT into its numbers. The name is filled with blanks or cut to the 16
// characters of the key. If it is unknown, IERR is -1 and the three results keep what the caller
// had in them; for a table name IDFLD comes back as -1.
void DEGID(const std::string& NAME, std::int32_t& IDTAB, std::int32_t& IDFLD, std::int32_t& KIND, std::int32_t& IERR) {
  IERR = 0;
  const std::string name = runenv::fit(NAME, 80);
  std::int32_t ix = 0, rec = -1;
  DSKCV1(layer.id, layer.id_key, name.substr(0, 16), ix, rec);
  if (rec == -1) {
    IERR = -1;
    return;
  }
  std::array<std::int32_t, 3> w{};
  std::int32_t n = 0;
  DSXIA1(JGET, layer.id, rec, layer.id_tbl, w, 3, n);
  IDTAB = w[0];
  IDFLD = w[1];
  KIND = w[2];
}

// To the data structure system a dynamic field is an ordinary field of six integers, the
// descriptor. Its kind is only noted in memory until DEDCID writes it to ID.TBL, so the order is
// DEDYDT, DEDYDF, DEDCID.
void DEDYDF(std::int32_t& IDFLD, const std::string& NMFLD, std::int32_t KDYN, const std::string& TXFLD) {
  IDFLD = 0;
  std::int32_t ikt = -2;
  DSFLD(IDFLD, NMFLD, 102, ikt, -2, 6, -2, TXFLD);
  if (IDFLD >= 1 && IDFLD <= MOST_FIELDS) layer.dynamic_kind[static_cast<std::size_t>(IDFLD)] = KDYN;
}

// Gives the ID record of the table's first field, or -1 if there is none. The first call for a
// directory reads the whole ID table into an index; entries added later are not seen while the
// same directory stays current, so ID must be complete by then.
void DEGIDR(std::int32_t IDTAB, std::int32_t& IAREC) {
  const std::int32_t dir = current_iddir();
  if (layer.index_dir != dir) {
    std::int32_t t = 0, f = 0, k = 0, ierr = 0;
    DEGID("ID.TBL", t, f, k, ierr);
    layer.id = t;
    layer.id_tbl = f;
    layer.first_record.fill(-1);
    layer.highest = 0;
    std::int32_t rec = -1;
    for (DSADAD(layer.id, 11, rec); rec != -1; DSADAD(layer.id, 11, rec)) {
      std::array<std::int32_t, 3> w{};
      std::int32_t n = 0;
      DSXIA1(JGET, layer.id, rec, layer.id_tbl, w, 3, n);
      // Keeps the first field entry met for each table; the entry of the table itself, with field
      // -1, is skipped.
      if (w[0] >= 1 && w[0] <= MOST_TABLES && layer.first_record[static_cast<std::size_t>(w[0])] == -1 && w[1] >= 0) {
        layer.first_record[static_cast<std::size_t>(w[0])] = rec;
        layer.highest = std::max(layer.highest, w[0]);
      }
    }
    layer.index_dir = dir;
  }
  if (IDTAB < 1) {
    IAREC = -1;
  } else if (IDTAB <= MOST_TABLES) {
    IAREC = layer.first_record[static_cast<std::size_t>(IDTAB)];
  } else {
    // Tables above MOST_TABLES are not indexed. The search starts at the first field entry of the
    // highest indexed table and reads forward: for table 300 with 256 as the highest, from the
    // first entry of 256 on.
    IAREC = layer.highest > 0 ? layer.first_record[static_cast<std::size_t>(layer.highest)] : -1;
    while (IAREC != -1) {
      std::array<std::int32_t, 3> w{};
      std::int32_t n = 0;
      DSXIA1(JGET, layer.id, IAREC, layer.id_tbl, w, 3, n);
      if (w[0] == IDTAB) return;
      DSADAD(layer.id, 11, IAREC);
    }
  }
}

// Writes the descriptor of an empty field: no pieces, length 0. It does not release pieces already
// there, so it is meant for a new record; a field with contents is emptied by DEDYFF.
void DEDYIF(std::int32_t IDTAB, std::int32_t IDFLD, std::int32_t IAREC, std::int32_t KDYN) {
  var_identifiers();
  const std::int32_t field = data_field(KDYN);
  if (field == -1) say("DEDYIF only implements JIARD,JRARD,JDARD,JCARD");
  put_descriptor(IDTAB, IAREC, IDFLD, {KDYN, -1, layer.var, field, 0, -1});
}

// Creates a record and gives each of its dynamic fields an empty descriptor. DEDYAC and DEDYAR
// check the kind in the descriptor, so a record made without this step would be refused by them.
void DEDYRN(std::int32_t IDTAB, std::int32_t& IAREC, std::int32_t& IERR) {
  id_identifiers();
  IERR = 0;
  DSRECN(IDTAB, IAREC, IERR);
  if (IERR != 0 || IAREC == -1) return;  // nothing to describe without a record
  std::int32_t rec = -1;
  DEGIDR(IDTAB, rec);
  while (rec != -1) {
    std::array<std::int32_t, 3> w{};
    std::int32_t n = 0;
    DSXIA1(JGET, layer.id, rec, layer.id_tbl, w, 3, n);
    // The entries of a table lie together, so the first one of another table ends the search.
    if (w[0] != IDTAB) break;
    // Ordinary fields carry the kind -1 and are passed over.
    if (w[2] == JIARD || w[2] == JRARD || w[2] == JDARD || w[2] == JCARD) DEDYIF(IDTAB, w[1], IAREC, w[2]);
    DSADAD(layer.id, 11, rec);
  }
}

// Deletes the pieces and leaves an empty field. Kind, VAR table and data field stay in the
// descriptor, so new data can be appended at once.
void DEDYFF(std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD) {
  var_identifiers();
  Descriptor d = get_descriptor(IDTAB, IAREC, IDFLD);
  // The step limit ends the loop should a damaged chain run in a circle.
  for (std::int32_t piece = d[1], steps = 0; piece != -1 && steps++ < 100000000;) {
    // The link is part of the record, so it must be read before the record is deleted.
    const std::int32_t next = next_piece(piece);
    DSRECD(layer.var, piece);
    piece = next;
  }
  d[1] = -1;
  d[4] = 0;
  d[5] = -1;
  put_descriptor(IDTAB, IAREC, IDFLD, d);
}

// Counts strings for a character field and reals for a real field, not pieces or bytes.
std::int32_t dynamic_length(std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD) {
  return get_descriptor(IDTAB, IAREC, IDFLD)[4];
}

// JXXX selects the action: 1 overwrites existing elements, 2 reads, 5 empties the field and then
// appends, 6 appends. Each string is a VAR record of its own, so position IPOS is reached by
// following IPOS - 1 links. On reading, N comes back as the number of strings.
void DEDYAC(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD, std::int32_t IPOS,
            std::int32_t& N, std::span<std::string> CHRARR) {
  var_identifiers();
  if (JXXX == 5) {
    DEDYFF(IDTAB, IAREC, IDFLD);
    JXXX = 6;
  }
  if (JXXX == 1 && N <= 0) return say("ERROR: JPUT, N is ZERO");
  // Read after the release above, so that with 5 the append starts from the emptied chain.
  Descriptor d = get_descriptor(IDTAB, IAREC, IDFLD);
  if (d[0] != JCARD) return say("ERROR: DEDYAC can only access Character fields");
  if (JXXX == 2 && (d[1] == -1 || d[4] <= 0)) {
    N = 0;
    return;
  }
  // Overwriting a field that has no pieces yet turns into an append, which makes sense only from
  // position 1.
  if (JXXX == 1 && d[1] == -1) {
    if (IPOS != 1) return say("ERROR: JPUT, Creating a new record with wrong IPOS");
    JXXX = 6;
  }
  const auto element_length = [&](std::int32_t i) {
    return static_cast<std::int32_t>(static_cast<std::size_t>(i) < CHRARR.size() ? CHRARR[static_cast<std::size_t>(i)].size() : 0);
  };
  const std::int32_t count = std::min<std::int32_t>(N, static_cast<std::int32_t>(CHRARR.size()));
  std::string s;  // an element's characters, its room kept from element to element
  if (JXXX == 6) {
    if (count <= 0) return;  // nothing to append: the chain stays as it is
    // The descriptor and the end of the chain are stored once, after the last piece, and also where a piece
    // cannot be created: the pieces appended until then stay in the chain, none is left outside it.
    const Descriptor before = d;
    const auto end_chain = [&] {
      // Without a new piece the stored descriptor and the old end of the chain are still right,
      // and for an empty chain d[5] would be -1, no record to link.
      if (d == before) return;
      put_descriptor(IDTAB, IAREC, IDFLD, d);
      link_piece(d[5], -1);
    };
    for (std::int32_t i = 0; i < count; ++i) {
      const std::int32_t len = element_length(i);
      // The record is made exactly as long as the string, blanks included; this length also limits
      // what a later overwrite can put there.
      const std::int32_t piece = new_piece(layer.var_chr, len);
      if (piece == -1) {
        end_chain();
        return say("ERROR: from DSRECV");
      }
      d[4] += 1;
      append_piece(d, piece);
      s = CHRARR[static_cast<std::size_t>(i)];
      std::int32_t n = len;
      DSXCV1(JPUT, layer.var, piece, layer.var_chr, s, n);
    }
    end_chain();
    return;
  }
  // Moves piece forward by the given number of links and fails if the chain ends before that.
  const auto walk = [&](std::int32_t pieces, std::int32_t& piece) {
    for (std::int32_t i = 0; i < pieces && piece != -1; ++i) piece = next_piece(piece);
    return piece != -1;
  };
  if (JXXX == 1) {
    // Overwriting never lengthens the field. With 10 strings stored, IPOS 8 and N 3 end at 10 and
    // are accepted; N 4 would end at 11 and is refused.
    if (IPOS < 1 || IPOS + N - 1 > d[4]) return say("ERROR: JPUT, Storing beyond the allocated area");
    std::int32_t piece = d[1];
    if (!walk(IPOS - 1, piece)) return say("ERROR: REQUESTED LENGTH OF DATA IS TO BIG");
    for (std::int32_t i = 0; i < count; ++i) {
      if (piece == -1) return say("ERROR: REQUESTED LENGTH OF DATA IS TO BIG");
      std::int32_t la1, la2, ls1, ls2;
      DSFLDL(layer.var, piece, layer.var_chr, la1, la2, ls1, ls2);
      // A string longer than the record is refused, a shorter one is filled with blanks to the
      // record's length. Strings handled before the refused one are already stored.
      if (ls1 < element_length(i)) return say("ERROR: JPUT, An entry in the array has wrong length");
      s = runenv::fit(CHRARR[static_cast<std::size_t>(i)], static_cast<std::size_t>(std::max(ls1, 0)));
      std::int32_t n = ls1;
      DSXCV1(JPUT, layer.var, piece, layer.var_chr, s, n);
      piece = next_piece(piece);
    }
    return;
  }
  if (JXXX == 2) {
    const std::int32_t T = d[4];
    std::int32_t from = IPOS;
    // IPOS 0 reads everything and N 0 reads from IPOS to the end; a larger N is cut to what is
    // there. With T = 10 and IPOS 4, both N = 0 and N = 9 become 7.
    if (IPOS == 0) {
      N = T;
      from = 1;
    } else if (N == 0) {
      N = T - IPOS + 1;
    }
    if (from + N - 1 > T) N = T - from + 1;
    std::int32_t piece = d[1];
    if (from < 1 || !walk(from - 1, piece)) return say("ERROR: REQUESTED LENGTH OF DATA IS TO BIG");
    for (std::int32_t i = 0; i < N; ++i) {
      if (piece == -1 || static_cast<std::size_t>(i) >= CHRARR.size()) return say("ERROR: REQUESTED LENGTH OF DATA IS TO BIG");
      std::int32_t la1, la2, ls1, ls2;
      DSFLDL(layer.var, piece, layer.var_chr, la1, la2, ls1, ls2);
      const std::int32_t h = ls1;
      // The caller's strings must already have the room: each needs at least the stored length, as
      // they are never enlarged here.
      if (h > element_length(i)) return say("ERROR: JGET, An entry in the array is too short");
      s.assign(static_cast<std::size_t>(std::max(h, 0)), ' ');
      std::int32_t n = 0;
      DSXCV1(JGET, layer.var, piece, layer.var_chr, s, n);
      CHRARR[static_cast<std::size_t>(i)].replace(0, s.size(), s);  // characters after h keep their contents
      piece = next_piece(piece);
    }
  }
}

// The same actions as in DEDYAC, for reals. A piece holds up to 5000 of them, so a position has to
// be found by adding up piece lengths, and a request may begin and end in the middle of a piece.
void DEDYAR(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD, std::int32_t IPOS,
            std::int32_t& N, std::span<float> REAARR) {
  var_identifiers();
  if (JXXX == 5) {
    DEDYFF(IDTAB, IAREC, IDFLD);
    JXXX = 6;
  }
  Descriptor d = get_descriptor(IDTAB, IAREC, IDFLD);
  if (d[0] != JRARD) return say("ERROR: DEDYAR can only access REAL fields");
  if (JXXX == 2 && (d[1] == -1 || d[4] <= 0)) {
    N = 0;
    return;
  }
  const std::int32_t given = std::min<std::int32_t>(N, static_cast<std::int32_t>(REAARR.size()));
  const auto piece_length = [&](std::int32_t piece) {
    std::int32_t la1, la2, ls1, ls2;
    DSFLDL(layer.var, piece, layer.var_rea, la1, la2, ls1, ls2);
    // The second length is used when it is there, that is not negative, otherwise the first.
    return la2 >= 0 ? la2 : la1;
  };
  const auto fetch = [&](std::int32_t piece, std::span<float> into) {
    std::int32_t n = 0;
    DSXRA1(JGET, layer.var, piece, layer.var_rea, into, static_cast<std::int32_t>(into.size()), n);
  };
  const auto put = [&](std::int32_t piece, std::span<float> from, std::int32_t n) {
    DSXRA1(JPUT, layer.var, piece, layer.var_rea, from, n, n);
  };
  if (JXXX == 1 && d[1] == -1) {
    if (IPOS != 1) return say("ERROR: JPUT, Creating a new record with wrong IPOS");
    JXXX = 6;
  }
  if (JXXX == 6) {
    for (std::int32_t s = 0; s < given;) {
      // An append always starts a new piece and does not fill up the last one. 12000 reals become
      // pieces of 5000, 5000 and 2000.
      const std::int32_t c = std::min(given - s, PIECE);
      const std::int32_t piece = new_piece(layer.var_rea, c);
      if (piece == -1) return say("ERROR: from DSRECV");
      d[4] += c;
      append_piece(d, piece);
      put_descriptor(IDTAB, IAREC, IDFLD, d);  // stored after each piece: a failure leaves no orphans
      // append_piece has linked the old end to this piece; the new end still needs its own end
      // mark.
      link_piece(piece, -1);
      put(piece, REAARR.subspan(static_cast<std::size_t>(s), static_cast<std::size_t>(c)), c);
      s += c;
    }
    return;
  }
  // The piece holding position IPOS, and IPOS's place in it (0-based).
  const auto find = [&](std::int32_t pos, std::int32_t& piece, std::int32_t& at) {
    piece = d[1];
    std::int32_t before = 0;
    while (piece != -1) {
      const std::int32_t len = piece_length(piece);
      // With pieces of 5000 and 2000, position 5003 is not within the first 5000; in the second
      // piece it is within 7000, so at becomes 5003 - 5000 - 1 = 2.
      if (pos <= before + len) {
        at = pos - before - 1;
        return true;
      }
      before += len;
      piece = next_piece(piece);
    }
    return false;
  };
  if (JXXX == 1) {
    if (IPOS < 1 || IPOS + N - 1 > d[4]) return say("ERROR: JPUT, Storing beyond the allocated area");
    std::int32_t piece = -1, at = 0;
    if (!find(IPOS, piece, at)) return say("ERROR: REQUESTED LENGTH OF DATA IS TOO BIG");
    std::int32_t len = piece_length(piece);
    // The buffer has room for PIECE reals, which is enough because the append makes no longer
    // piece.
    std::span<float> work(layer.work.data(), static_cast<std::size_t>(len));
    // A piece is written back whole, so its old contents are read first to keep the reals outside
    // the requested range. With pieces of 5000, 5000 and 2000, storing 7000 reals from position
    // 4001 changes the last 1000 of the first piece, all of the second and the first 1000 of the
    // third.
    fetch(piece, work);
    std::int32_t done = std::min(given, len - at);
    std::copy_n(REAARR.begin(), done, work.begin() + at);
    put(piece, work, len);
    while (done < given) {
      piece = next_piece(piece);
      if (piece == -1) return say("ERROR: REQUESTED LENGTH OF DATA IS TOO BIG");
      len = piece_length(piece);
      const std::int32_t rest = given - done;
      // A piece that is covered completely is written straight from the caller's array, without
      // being read.
      if (rest >= len) {
        put(piece, REAARR.subspan(static_cast<std::size_t>(done), static_cast<std::size_t>(len)), len);
        done += len;
      } else {
        std::span<float> w2(layer.work.data(), static_cast<std::size_t>(len));
        fetch(piece, w2);
        std::copy_n(REAARR.begin() + done, rest, w2.begin());
        put(piece, w2, len);
        return;
      }
    }
    return;
  }
  if (JXXX == 2) {
    std::int32_t from = IPOS;
    if (IPOS == 0) {
      N = d[4];
      from = 1;
    } else if (N == 0) {
      N = d[4] - IPOS + 1;
    }
    // N is limited by the field's whole length and the caller's array, not by what lies behind
    // IPOS. The caller must keep IPOS + N - 1 within the length: with 12000 reals, IPOS 11001 and
    // N 5000 would copy 1000 and then end with the message.
    const std::int32_t want = std::min<std::int32_t>({N, d[4], static_cast<std::int32_t>(REAARR.size())});
    std::int32_t piece = -1, at = 0;
    if (from < 1 || !find(from, piece, at)) return say("ERROR: REQUESTED LENGTH OF DATA IS TOO BIG");
    std::int32_t len = piece_length(piece);
    std::span<float> work(layer.work.data(), static_cast<std::size_t>(len));
    fetch(piece, work);
    std::int32_t done = std::min(std::max(want, 0), len - at);
    std::copy_n(work.begin() + at, done, REAARR.begin());
    while (done < want) {
      piece = next_piece(piece);
      if (piece == -1) return say("ERROR: REQUESTED LENGTH OF DATA IS TOO BIG");
      len = piece_length(piece);
      const std::int32_t c = std::min(want - done, len);
      std::span<float> into = REAARR.subspan(static_cast<std::size_t>(done), static_cast<std::size_t>(c));
      // The last piece may be needed only in part, so it is read whole into a buffer of its own
      // and the first c reals are passed on.
      std::vector<float> all(static_cast<std::size_t>(len));
      fetch(piece, all);
      std::copy_n(all.begin(), c, into.begin());
      done += c;
    }
    // Set only when the read has come through: the number of reals delivered, which is smaller
    // than the N asked for when the array or the field is shorter.
    N = done;
  }
}

}  // namespace ds

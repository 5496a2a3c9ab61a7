// dhs/parameters.cpp: IDHS00, the run parameters of the control block set and read by name, with the
// confirmation lines of a set; and the small routines CPWD00 and ERHK00.
#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "dhs/dhs.hpp"
#include "dhs/report.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"

namespace dhs {

namespace {

using platform::edit::fmt_i;

// Parameters that IDHS00 keeps in storage of its own; no other routine reads them.
struct OwnParameters {
  double LENEXT_GB = 0;  // the extended area in gigabytes
  // These six words have no effect inside IDHS00 itself: silent_word hands out their addresses, so
  // they can be set and read back by name like the words of the control block.
  std::int64_t FSAVE = 0, MEMA = 0, MEMH = 0, MEMR = 0, MEMP = 0, MEMV = 0;
};
OwnParameters own;

// The order is part of the code: a name's place here is the index given to switch_word, so places
// 0 to 8 select IPSW[0] to IPSW[8] and places 9 to 12 the four named words, in the same order as
// the list there.
constexpr std::array<std::string_view, 13> SWITCH_NAMES = {
    "IPSW01", "IPSW02", "IPSW03", "IPSW04", "IPSW05", "IPSW06", "IPSW07",
    "IPSW08", "IPSW09", "IPSWCD", "IPSWMD", "IPSWAL", "IPSWSA"};

std::int64_t* switch_word(DHSCOM& b, std::size_t i) {
  if (i < 9) return &b.IPSW[i];
  std::int64_t* named[] = {&b.IPSWCD, &b.IPSWMD, &b.IPSWAL, &b.IPSWSA};
  return named[i - 9];
}

// Plain words settable and readable without a confirmation line.
std::int64_t* silent_word(DHSCOM& b, std::string_view name) {
  struct Entry { std::string_view name; std::int64_t* word; };
  const Entry table[] = {{"NWS", &b.NWS},       {"NIPRL", &b.NIPRL}, {"NBYIN", &b.NBYIN},
                         {"IZERO", &b.IZERO},   {"FSAVE", &own.FSAVE}, {"MEMA", &own.MEMA},
                         {"MEMH", &own.MEMH},   {"MEMR", &own.MEMR}, {"MEMP", &own.MEMP},
                         {"MEMV", &own.MEMV}};
  for (const Entry& e : table)
    if (e.name == name) return e.word;
  return nullptr;
}

// Words with a confirmation line written on every set: the line's text and the value's width.
struct Confirmed { std::string_view name; std::int64_t* word; std::string_view text; int width; };

// The table is built at each call because it holds addresses inside B. The entry goes back as a
// copy, whose texts are literals and so outlive the table.
std::optional<Confirmed> confirmed_word(DHSCOM& b, std::string_view name) {
  const Confirmed table[] = {
      {"IERR", &b.IERR, "     Error Flag:        IERR =", 3},
      {"MAXSUB", &b.MAXSUB, "     Submatrix size:    MAXSUB =", 6},
      {"NWORK", &b.NWORK, "     Real work area:    NWORK  =", 8},
      {"NIWORK", &b.NIWORK, "     Integer work area: NIWORK =", 8},
      {"LENGT", &b.AREA.LENGT, "     Buffer area:       LENGT  =", 12},
      {"DIRTRA", &b.DIRTRA, "     Direct transfer:   IDRTRA =", 6}};
  for (const Confirmed& c : table)
    if (c.name == name) return c;
  return std::nullopt;
}

// These words hold -1 for true and 0 for false, while callers pass and receive 1 and 0; they stay
// apart from silent_word so that both directions convert.
std::int64_t* logical_word(DHSCOM& b, std::string_view name) {
  if (name == "LMASY") return &b.LMASY;
  if (name == "LASY") return &b.LASY;
  if (name == "LZERO") return &b.LZERO;
  return nullptr;
}

void trace_line(std::string_view what, const std::string& CPAR, std::int64_t IPAR, std::int64_t IOP) {
  print("     " + std::string(what) + " IDHS00: CPAR=" + CPAR + " IPAR=" + fmt_i(IPAR, 10) + " IOP=" + fmt_i(IOP, 4));
}

void report_unknown(bool set, const std::string& CPAR) {
  print("");
  print(set ? "     Not allowed to change parameter: " + CPAR : "     Parameter name not recognized :" + CPAR);
  print("");
  print("");
  print(" *** ERROR return from IDHS00 ***");
}

// Unknown leads to the error report, and ReturnAtOnce ends IDHS00 without its leaving line.
enum class Outcome { Done, Unknown, ReturnAtOnce };

Outcome set_parameter(DHSCOM& b, std::string_view name, std::int64_t IPAR) {
  if (name.starts_with("IPSW")) {
    for (std::size_t i = 0; i < SWITCH_NAMES.size(); ++i)
      if (name == SWITCH_NAMES[i]) *switch_word(b, i) = IPAR;
    return Outcome::Done;  // another IPSW name is accepted and changes nothing
  }
  if (const std::optional<Confirmed> c = confirmed_word(b, name)) {
    // The test comes before the store, so a refused length leaves the old one in force; a length
    // equal to STORAGE is still accepted. The caller sees the same "Not allowed to change" report
    // as for an unknown name.
    if (c->word == &b.AREA.LENGT && IPAR > BufferArea::STORAGE) return Outcome::Unknown;  // beyond the storage
    *c->word = IPAR;
    print(std::string(c->text) + fmt_i(IPAR, c->width));
    return Outcome::Done;
  }
  if (std::int64_t* w = silent_word(b, name)) {
    *w = IPAR;
    return Outcome::Done;
  }
  if (name == "IW") {
    b.IW = IPAR;
    print("     Print unit:        IW     =" + fmt_i(IPAR, 6));  // on the new unit
    return Outcome::Done;
  }
  if (name == "NWR") {
    // The pool's data() and held_block() read this word at every use, so a new size counts from
    // the next access on, also for buffers already laid out.
    b.AREA.NWR = IPAR;
    if (b.IPSWAL <= 2) return Outcome::ReturnAtOnce;
    print("     Buffer size:       NWR    =" + fmt_i(IPAR, 6));
    return Outcome::Done;
  }
  if (name == "LENEXT") {
    b.LENEXT = IPAR;
    // A word has 8 bytes, so words x 2^3 / 2^30 is words x 2^-27: 67108864 words show as 0.50 GB.
    // Single precision may round a large count, but only for this display; LENEXT keeps the exact
    // number.
    const float gb = static_cast<float>(IPAR) * 0x1p-27f;
    own.LENEXT_GB = gb;
    if (b.IPSWAL <= 2) return Outcome::ReturnAtOnce;
    print("     Extended buffer:   LENEXT =" + fmt_i(IPAR, 12) + " Numbers" + platform::edit::fmt_f(gb, 8, 2) + " GB");
    return Outcome::Done;
  }
  if (std::int64_t* w = logical_word(b, name)) {
    // A value other than 0 or 1 leaves the word as it was, with no message and no error return.
    if (IPAR != 0 && IPAR != 1) return Outcome::Done;
    *w = IPAR == 1 ? -1 : 0;
    // Of the three logical words only LZERO confirms a set. Its line for 1 shows IZERO as it
    // stands now, so IZERO has to be set first to appear there.
    if (w == &b.LZERO) {
      print(IPAR == 0 ? "     Files Not cleared: LZERO  =" + platform::edit::fmt_l(false, 8)
                      : "     Zeroing of files:  IZERO  =" + fmt_i(b.IZERO, 6));
    }
    return Outcome::Done;
  }
  return Outcome::Unknown;  // read-only copies and names that are not parameters
}

// IPAR is written only when a name matches; otherwise the caller's value stays in it.
Outcome get_parameter(DHSCOM& b, std::string_view name, std::int64_t& IPAR) {
  if (name.starts_with("IPSW")) {
    for (std::size_t i = 0; i < SWITCH_NAMES.size(); ++i)
      if (name == SWITCH_NAMES[i]) IPAR = *switch_word(b, i);
    return Outcome::Done;
  }
  if (const std::optional<Confirmed> c = confirmed_word(b, name)) {
    IPAR = *c->word;
  } else if (std::int64_t* w = silent_word(b, name)) {
    IPAR = *w;
  } else if (std::int64_t* l = logical_word(b, name)) {
    // Turns the stored form back into the caller's: a set of 1 is stored as -1 and read here as 1.
    IPAR = is_true(*l) ? 1 : 0;
  } else if (name == "IW") {
    IPAR = b.IW;
  } else if (name == "NWR") {
    IPAR = b.AREA.NWR;
  } else if (name == "LENEXT") {
    IPAR = b.LENEXT;
  } else if (name == "NMDF") {
    IPAR = b.AREA.NMDF;  // the copies at the head of the buffer area
  } else if (name == "NSF") {
    IPAR = b.AREA.NSF;
  } else if (name == "NCDF") {
    IPAR = b.AREA.NCDF;
  } else if (name == "NCDA") {
    IPAR = b.NCDA;
  } else {
    return Outcome::Unknown;
  }
  return Outcome::Done;
}

}  // namespace

void IDHS00(const std::string& CPAR, std::int64_t& IPAR, std::int64_t IOP) {
  DHSCOM& b = dhscom();
  // IPSWAL is tested again at the end, after the set may have changed it: raising it from 0 to 3
  // by name writes a leaving line without an entering one.
  if (b.IPSWAL > 2) {
    print("");
    trace_line("Entering", CPAR, IPAR, IOP);
  }
  const std::string_view name = runenv::trimmed(CPAR);
  Outcome outcome = Outcome::Done;
  if (IOP == 1) {
    outcome = set_parameter(b, name, IPAR);
  } else if (IOP == 2) {
    outcome = get_parameter(b, name, IPAR);
  } else {
    print("");
    print("     Option value not recognized :" + fmt_i(IOP, 10));
  }
  if (outcome == Outcome::Unknown) {
    report_unknown(IOP == 1, CPAR);
    return;
  }
  if (outcome == Outcome::ReturnAtOnce) return;
  if (b.IPSWAL > 2) trace_line("Leaving", CPAR, IPAR, IOP);
}

void CPWD00(std::span<const std::int64_t> FROM, std::span<std::int64_t> TO, std::int64_t N) {
  // The sizes are made signed so that a negative N stays the smallest and copies nothing. Words
  // are copied upwards, so if TO begins one word after FROM in the same storage, the first value
  // spreads through all of TO.
  const std::int64_t n = std::min({N, static_cast<std::int64_t>(FROM.size()), static_cast<std::int64_t>(TO.size())});
  for (std::int64_t i = 0; i < n; ++i) TO[static_cast<std::size_t>(i)] = FROM[static_cast<std::size_t>(i)];
}

void ERHK00() {}

}  // namespace dhs

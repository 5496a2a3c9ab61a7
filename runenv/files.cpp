// runenv/files.cpp: FILNAM, the OPEN*/CLOS* routines with the ".bak" backup rule, RENBAK, IOSTXT,
// RWDREC and FILIDT, on the platform's record I/O run time.
#include "runenv/files.hpp"

#include <array>
#include <cstring>

#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/char_codes.hpp"
#include "runenv/fields.hpp"
#include "runenv/host.hpp"
#include "runenv/store.hpp"
#include "runenv/text.hpp"
#include "runenv/windows.hpp"

namespace runenv {

namespace io = platform::recio;

namespace {

// This is the length FILNAM would need before its cut to the field, so callers can tell an uncut
// name from a shortened one.
std::size_t joined_length(std::string_view a, std::string_view b, std::string_view c) {
  return trimmed_length(a) + trimmed_length(b) + trimmed_length(c);
}

/// The joined name FILE can be handed on whole: at most 255 characters (FILNAM would cut it) and no NUL
/// inside (the system would end the name there). Either way another file would be opened.
bool whole_name(std::string_view PREFIX, std::string_view NAME, std::string_view EXT, std::string_view FILE) {
  // The length is summed from the parts because FILE has already been cut to its field: parts of
  // 200, 60 and 4 characters make 264, yet FILE itself shows 255. Trailing NULs are trimmed as
  // padding first, so only a NUL with text after it refuses the name.
  return joined_length(PREFIX, NAME, EXT) <= kMaxFileName && trimmed(FILE).find('\0') == std::string_view::npos;
}

/// The form word of OPENSF: "FORMATTED", "UNFORMATTED" or "IEEE-UNFORMATTED", read in a 20-character
/// field, optionally followed by "=" and a record length in the next 4 characters.
struct SequentialForm {
  // When false, OPENSF refuses the call with the bad-keyword status before it touches a file.
  bool ok = true;
  io::Form form = io::Form::Formatted;
  // Stays 0 when the form word carries no "=", and is handed to the run time as it stands.
  std::int64_t recl = 0;
};

// Splits the field at "=": for "UNFORMATTED=512" eq is 11, the length text is "512 " and the word
// left is "UNFORMATTED". Errors are only marked in ok, so the caller decides when to refuse.
SequentialForm parse_sequential_form(std::string_view FORM) {
  SequentialForm out;
  std::string field = fit(FORM, 20);
  const std::size_t eq = field.find('=');
  if (eq != std::string::npos) {
    // An "=" in column 20 makes eq + 1 equal the field size, which substr accepts and answers with
    // an empty string.
    const std::string digits = field.substr(eq + 1, 4);
    std::int64_t recl = 0;
    // A length that does not read as a positive integer is a bad keyword value, as the run time says.
    if (platform::edit::read_i(digits, recl) != 0 || recl < 1) out.ok = false;
    out.recl = recl;
    // Blanks everything from "=" on, so that the trim below leaves the form word alone.
    field.replace(eq, std::string::npos, field.size() - eq, ' ');
  }
  std::string word(trimmed(field));
  UPCASE(word);
  if (word == "UNFORMATTED" || word == "IEEE-UNFORMATTED") {
    out.form = io::Form::Unformatted;
  } else if (word != "FORMATTED" && !word.empty()) {
    // An empty word is let through and keeps the Formatted default, so a blank FORM opens a
    // formatted file.
    out.ok = false;
  }
  return out;
}

/// Moves an existing FILE to FILE.bak before it is opened new; a failed move ends the run.
void backup_before_new(const std::string& FILE, bool batch) {
  // A blank name has nothing to move; the open that follows decides what to do with it.
  if (trimmed_length(FILE) == 0) return;
  const std::string bak = std::string(trimmed(FILE)) + ".bak";
  std::int32_t ios = 0;
  RENBAK(FILE, bak, ios);
  // Only -1, a move that failed, ends the run. The usual first-time case, 1 for no such file,
  // returns here and lets the open go on.
  if (ios != -1) return;
  const std::string text = "RENAME FILE as .BAK FAILED: " + std::string(trimmed(fit(FILE, 90)));
  if (!batch)
    ShowMsgBox(102, text);
  else
    write_error_line(text);   // a batch run shows no box, but must still say why it ends
  EXITRC(1);
}

struct IosRow { std::int32_t number; const char* text; };
// The array size must equal the number of rows. More rows do not compile; fewer would leave a zero
// row with a null text, which IOSTXT would match for status 0 and try to append. Row order is free
// because the search is linear, and numbers without a row, such as 58, get the general text.
constexpr std::array<IosRow, 56> kIosRows{{
    {21, "DUPLICATE FILE SPECIFICATIONS"}, {22, "INPUT RECORD TOO LONG"}, {23, "BACKSPACE ERROR"},
    {24, "END-OF-FILE DURING READ"}, {25, "RECORD NUMBER OUTSIDE RANGE"}, {26, "OPEN OR DEFINE FILE REQUIRED"},
    {27, "TOO MANY RECORDS IN I/O STATEMEMT"}, {28, "CLOSE ERROR"}, {29, "FILE NOT FOUND"},
    {30, "OPEN FAILURE"}, {31, "MIXED FILE ACCESS MODE"}, {32, "INVALID LOGICAL UNIT NUMBER"},
    {33, "ENDFILE ERROR"}, {34, "UNIT ALREADY OPEN"}, {35, "SEGMENTED RECORD FORMAT ERROR"},
    {36, "ATTEMPT TO ACCESS NON-EXISTENT RECORD"}, {37, "INCONSISTENT RECORD LENGTH"},
    {38, "ERROR DURING WRITE"}, {39, "ERROR DURING READ"}, {40, "RECURSIVE I/O OPERATION"},
    {41, "INSUFFICIENT VIRTUAL MEMORY"}, {42, "NO SUCH DEVICE"}, {43, "FILE NAME SPECIFICATION ERROR"},
    {44, "INCONSISTENT RECORD TYPE"}, {45, "KEYWORD VALUE ERROR IN OPEN STATEMENT"},
    {46, "INCONSISTENT OPEN/CLOSE PARAMETERS"}, {47, "WRITE TO READONLY FILE"},
    {48, "INVALID ARGUMENT TO QUILLET RUN-TIME LIBRARY"}, {49, "INVALID KEY SPECIFICATION"},
    {50, "INCONSISTENT KEY CHANGE OR DUPLICATE KEY"}, {51, "INCONSISTENT FILE ORGANIZATION"},
    {52, "SPECIFIED RECORD LOCKED"}, {53, "NO CURRENT RECORD"}, {54, "REWRITE ERROR"}, {55, "DELETE ERROR"},
    {56, "UNLOCK ERROR"}, {57, "FIND ERROR"}, {59, "LIST-DIRECTED I/O SYNTAX ERROR"},
    {60, "INFINITE FORMAT LOOP"}, {61, "FORMAT/VARIABLE-TYPE MISMATCH"}, {62, "SYNTAX ERROR IN FORMAT"},
    {63, "OUTPUT CONVERSION ERROR"}, {64, "INPUT CONVERSION ERROR"}, {66, "OUTPUT STATEMENT OVERFLOWS RECORD"},
    {67, "INPUT STATEMENT REQUIRES TOO MUCH DATA"}, {68, "VARIABLE FORMAT EXPRESSION VALUE ERROR"},
    {600, "ACCESS NOT ALLOWED"}, {601, "FILE ALREADY EXISTS"}, {602, "FILE NOT FOUND"},
    {603, "TOO MANY OPEN FILES"}, {605, "ILLEGAL STRUCTURE FOR UNFORMATTED FILE"},
    {607, "FILE READ-ONLY OR LOCKED AGAINST WRITING"}, {608, "NO SPACE LEFT ON DEVICE"},
    {612, "FILE NOT OPEN FOR READING OR FILE LOCKED"}, {613, "END OF FILE ENCOUNTERED"},
    {616, "INVALID NUMBER IN INPUT"},
}};

}  // namespace

// FILE's size on entry is the field length and does not change. Only trailing blanks and NULs are
// dropped from the parts, so "ab  ", "run" and ".dat" give "abrun.dat", while leading blanks stay
// in the name.
void FILNAM(std::string_view PREFIX, std::string_view NAME, std::string_view EXT, std::string& FILE) {
  std::string joined;
  joined.reserve(joined_length(PREFIX, NAME, EXT));
  joined.append(trimmed(PREFIX)).append(trimmed(NAME)).append(trimmed(EXT));
  assign_field(FILE, joined);
}

// Translates the status word into an open specification, then checks form and name, backs up, and
// opens. STATUS is compared as written, in upper case, whereas the form word is upper-cased first.
void OPENSF(std::int32_t IUNIT, std::string_view PREFIX, std::string_view NAME, std::string_view EXT,
            std::string_view STATUS, std::string_view FORM, std::int32_t& IOS) {
  std::string FILE(kMaxFileName, ' ');
  FILNAM(PREFIX, NAME, EXT, FILE);
  const SequentialForm form = parse_sequential_form(FORM);
  const bool batch = BATCHQ();

  io::OpenSpec spec;
  spec.file = std::string(trimmed(FILE));
  spec.access = io::Access::Sequential;
  spec.form = form.form;
  spec.recl = form.recl;
  const std::string_view status = trimmed(STATUS);
  const bool is_new = status == "NEW" || status == "PRINT";
  if (status == "OLD") {
    spec.status = io::Status::Old;
  } else if (status == "READ") {
    spec.status = io::Status::Old;
    // "READ" is "OLD" with the action limited to reading, so the file must exist.
    spec.action = io::Action::Read;
  } else if (status == "APPEND") {
    spec.status = io::Status::Old;
    // Appending also asks for an existing file; it does not create one.
    spec.position = io::Position::Append;
  } else if (is_new) {
    spec.status = io::Status::New;
  } else if (status == "SCRATCH") {
    spec.status = io::Status::Scratch;
  } else if (status == "UNKNOWN") {
    spec.status = io::Status::Unknown;
  } else {
    IOS = io::IOS_BAD_KEYWORD;   // nothing opened: never let a caller holding 0 take this for success
    return;
  }
  // Every refusal has to come before the backup below, or a call that opens nothing would still
  // have moved the user's file to ".bak".
  if (!form.ok) { IOS = io::IOS_BAD_KEYWORD; return; }
  if (spec.status != io::Status::Scratch && !whole_name(PREFIX, NAME, EXT, FILE)) {
    IOS = io::IOS_NAME_ERROR;    // a cut name would open another file
    return;
  }
  if (is_new) backup_before_new(FILE, batch);
  IOS = io::open(IUNIT, spec);
  // A rewind after "APPEND" would lose the position at the end of the file, and the next write
  // would start at the beginning. The rewind's own result does not reach IOS.
  if (IOS == 0 && status != "APPEND") io::rewind(IUNIT);
}

void OPENSQ(std::int32_t IUNIT, std::string_view PREFIX, std::string_view NAME, std::string_view EXT,
            std::string_view STATUS, std::string_view FORM, std::int32_t& IOS) {
  OPENSF(IUNIT, PREFIX, NAME, EXT, STATUS, FORM, IOS);
}

void OPENFM(std::int32_t IUNIT, std::string_view PREFIX, std::string_view NAME, std::string_view EXT,
            std::string_view STATUS, std::string_view FORM, std::int32_t& IOS) {
  OPENSF(IUNIT, PREFIX, NAME, EXT, STATUS, FORM, IOS);
}

void OPENRD(std::int32_t IUNIT, std::string_view PREFIX, std::string_view NAME, std::string_view EXT,
            std::string_view STATUS, std::string_view FORM, std::int32_t& IOS) {
  // Statuses other than "OLD" pass through unchanged, so "NEW" here still makes the ".bak" and
  // creates a file.
  OPENSF(IUNIT, PREFIX, NAME, EXT, same_field(STATUS, "OLD") ? "READ" : STATUS, FORM, IOS);
}

void OPENPR(std::int32_t IUNIT, std::string_view PREFIX, std::string_view NAME, std::string_view EXT,
            std::string_view STATUS, std::int32_t& IOS) {
  // OPENSF treats "PRINT" and "NEW" alike, backup included; the form is fixed, with no record
  // length.
  OPENSF(IUNIT, PREFIX, NAME, EXT, same_field(STATUS, "NEW") ? "PRINT" : STATUS, "FORMATTED", IOS);
}

// Does not go through OPENSF and differs from it: a blank FORM is refused, "REPLACE" is accepted,
// "READ", "APPEND" and "PRINT" are not, and a failed backup does not end the run. There is no
// rewind, as records are addressed by number.
void OPENUF(std::int32_t IUNIT, std::string_view PREFIX, std::string_view NAME, std::string_view EXT,
            std::string_view STATUS, std::int32_t RECL, std::string_view FORM, std::int32_t& IOS) {
  std::string FILE(kMaxFileName, ' ');
  FILNAM(PREFIX, NAME, EXT, FILE);
  io::OpenSpec spec;
  spec.file = std::string(trimmed(FILE));
  spec.access = io::Access::Direct;
  std::string form(trimmed(FORM));
  UPCASE(form);
  if (form == "UNFORMATTED") {
    spec.form = io::Form::Unformatted;
    // RECL counts 4-byte words, so 128 becomes 512 bytes. Widening before the multiplication
    // matters: 600000000 words are 2400000000 bytes, more than 32 signed bits hold.
    spec.recl = 4 * static_cast<std::int64_t>(RECL);
  } else if (form == "FORMATTED") {
    spec.form = io::Form::Formatted;
    spec.recl = RECL;
  } else {
    IOS = io::IOS_BAD_KEYWORD;
    return;
  }
  const std::string_view status = trimmed(STATUS);
  if (status == "SCRATCH") spec.status = io::Status::Scratch;
  else if (status == "NEW") spec.status = io::Status::New;
  else if (status == "OLD") spec.status = io::Status::Old;
  else if (status == "UNKNOWN") spec.status = io::Status::Unknown;
  else if (status == "REPLACE") spec.status = io::Status::Replace;
  else { IOS = io::IOS_BAD_KEYWORD; return; }
  // Like the name check below, this stands ahead of the backup so that a refused call leaves the
  // existing file in place.
  if (RECL < 1) { IOS = io::IOS_BAD_KEYWORD; return; }
  if (spec.status != io::Status::Scratch && !whole_name(PREFIX, NAME, EXT, FILE)) {
    IOS = io::IOS_NAME_ERROR;
    return;
  }
  if (spec.status == io::Status::New && trimmed_length(FILE) > 0) {
    std::int32_t ignored = 0;   // a failed move lets the open below report its own status
    RENBAK(FILE, std::string(trimmed(FILE)) + ".bak", ignored);
  }
  IOS = io::open(IUNIT, spec);
}

// The other three close routines all end here, so the name used to close a unit makes no
// difference.
void CLOSUN(std::int32_t IUNIT, std::int32_t& IOS) { IOS = io::close(IUNIT); }
void CLOSFM(std::int32_t IUNIT, std::int32_t& IOS) { CLOSUN(IUNIT, IOS); }
void CLOSUF(std::int32_t IUNIT, std::int32_t& IOS) { CLOSUN(IUNIT, IOS); }
void CLOSRD(std::int32_t IUNIT, std::int32_t& IOS) { CLOSUN(IUNIT, IOS); }

void FILIDT(std::string_view, std::string_view, std::string_view, std::string_view) {}

void RENBAK(std::string_view FILE, std::string_view BAK, std::int32_t& IOS) {
  const std::string_view file = trimmed(FILE), bak = trimmed(BAK);
  // Lengths are taken after trimming, and exactly 255 is still accepted. The added ".bak" counts
  // too: a 252-character FILE gives a 256-character BAK and -2, with nothing moved.
  if (file.size() > kMaxFileName || bak.size() > kMaxFileName) { IOS = -2; return; }
  // The system routine takes each name as character codes plus a count, so the trimmed length is
  // passed explicitly.
  const std::vector<std::int32_t> fcodes = to_codes(file), bcodes = to_codes(bak);
  SysRenameBackup(fcodes, static_cast<std::int32_t>(fcodes.size()), bcodes,
                  static_cast<std::int32_t>(bcodes.size()), IOS);
}

void IOSTXT(std::int32_t IOS, std::string& TEXT) {
  assign_field(TEXT, "");
  for (const IosRow& row : kIosRows) {
    if (row.number == IOS) {
      assign_field(TEXT, platform::edit::fmt_i(row.number, 6) + ":" + row.text);
      return;
    }
  }
  // The text has 29 characters; padding it to 30 puts the number in columns 31 to 36. Status 0 and
  // negative ones such as -1 also come here, since the table has no rows for them.
  std::string text = fit("OPERATING SYSTEM MESSAGE NO.:", 30);
  // A field under 36 characters gets the text without the number, rather than a number cut short
  // that would read as another one.
  if (TEXT.size() >= 36) text += platform::edit::fmt_i(IOS, 6);
  assign_field(TEXT, text);
}

void RWDREC(std::string_view OP, std::int32_t IUNIT, std::int32_t IREC, std::span<std::int32_t> ARRAY,
            std::int32_t NWORDS, std::int32_t& IOS) {
  const std::string_view op = trimmed(OP);
  if (op != "R" && op != "W") { IOS = -999; return; }
  // Zero or a negative NWORDS becomes an empty transfer that is still passed to the run time.
  const std::size_t nwords = NWORDS > 0 ? static_cast<std::size_t>(NWORDS) : 0;
  // This check must precede first(), whose behaviour is undefined for a count beyond the span.
  if (nwords > ARRAY.size()) { IOS = -998; return; }
  const std::span<std::int32_t> words = ARRAY.first(nwords);
  if (op == "W") {
    IOS = io::write_direct(IUNIT, IREC, std::as_bytes(words));
  } else {
    IOS = io::read_direct(IUNIT, IREC, std::as_writable_bytes(words));
    // Only reads translate the end-of-file status to -3; other run-time statuses are returned
    // unchanged.
    if (IOS == io::IOS_EOF) IOS = -3;
  }
}

void report_open_failure(std::string_view FILE, std::int32_t IOS) {
  // IOSTXT fills the field it is given, so the size is set beforehand: 72 columns leave room for
  // the number even when the status has no row.
  std::string text(72, ' ');
  IOSTXT(IOS, text);
  write_error_line("Error opening " + std::string(trimmed(FILE)) + ": " + std::string(trimmed(text)));
}

}  // namespace runenv

// ds/errors.cpp: the DS error reporter. A DS error number becomes up to seven text lines with the
// caller's values in their "$" fields and a header naming the class and the routine; classes 4 and 5 are
// fatal: dump, lines, every DATABASE file closed, walk-back banner, exit code 1.
#include <algorithm>
#include <cassert>
#include <array>
#include <string>
#include <vector>

#include "ds/internal.hpp"
#include "runenv/fields.hpp"
#include "runenv/files.hpp"
#include "runenv/host.hpp"
#include "runenv/message.hpp"
#include "runenv/store.hpp"
#include "runenv/text.hpp"

namespace ds {

namespace {

// Columns count from 1, so the text area is columns 19 to 79, which is 61 characters. Columns 1 to
// 18 stay free for the 16 characters of the class 1 header, which shares its line with the first
// text.
constexpr int kLines = 7, kWidth = 79, kTextColumn = 19;

// Parts of a line taken from the call.
constexpr const char* FROM_TEXT = "\x01";     // the caller's TEXT (a file name)
// A marker works only when it is the whole entry of a line: DSIERR compares the complete string
// with it, so a marker inside a longer text would be printed as it stands.
constexpr const char* IOS_TEXT = "\x02";      // the I/O status text of VALUES(1)
constexpr const char* ILLEGAL_TEXT = "\x03";  // "Illegal value of " + TEXT

// One row of the error table. The class selects the header, decides whether the texts share the
// header's line, and from 4 upwards ends the run.
struct Entry {
  std::int32_t number, cls;
  std::vector<const char*> lines;
  // Number of "$" runs that receive a value, counted over all lines of the entry. It must match
  // the texts: runs beyond this count stay as dollar signs, and with 0 the lines are not scanned
  // at all.
  int fields;
};

// Lookups search from the front by number, so the order of the rows is free, but of two rows with
// the same number only the first would be found.
const std::vector<Entry>& table() {
  // Built once, on the first call, and constant afterwards, so references and iterators into it
  // stay valid for the rest of the run.
  static const std::vector<Entry> t = {
      {-2, 5, {"Incorrect computed goto branching or", "other error which should not occur"}, 0},
      {-3, 5, {"Addressing error  $$$$$$$$$$$$  $$$$$$$$$$$$"}, 2},
      {-4, 5, {"Illegal value of parameter JNALLO = $$$$", "JNALLO*JNBYIN is not divisible by JNBYRE and JNBYDP",
               "JNBYIN = $$$$    JNBYRE = $$$$    JNBYDP = $$$$"}, 4},
      {-6, 5, {"JLNPAG has to be dividable by JLNFRC", "JLNPAG = $$$$$$$$ and JLNFRC = $$$$$$$$"}, 2},
      {-9, 1, {"Failed to ALLOCATE space", "Requested RECORD size = $$$$$$$$$$$$ would exceed",
               "max. DIRECTORY size MSDIR = $$$$$$$$$$$$ integer words"}, 2},
      {-10, 1, {"Failed to ALLOCATE space", "Insufficient contiguous FREE PAGES in DS COMMON block",
                "Size of requested area = $$$$$$$$$$$$ integer words"}, 1},
      {-11, 1, {"Failed to OPEN DATABASE file", FROM_TEXT, IOS_TEXT}, 0},
      {-12, 1, {"Failed to ALLOCATE DISC SPACE for DATABASE file", FROM_TEXT, IOS_TEXT}, 0},
      {-13, 1, {"Failed to READ from DATABASE file", FROM_TEXT, IOS_TEXT}, 0},
      {-14, 1, {"Failed to WRITE to DATABASE file", FROM_TEXT, IOS_TEXT}, 0},
      {-15, 1, {"Failed to CLOSE DATABASE file", FROM_TEXT, IOS_TEXT}, 0},
      {-16, 1, {"Failed to OPEN DATABASE file", FROM_TEXT, "File is not a DATABASE file created by DS"}, 0},
      {-17, 1, {"Failed to OPEN DATABASE file", FROM_TEXT, "DATABASE file has to be converted",
                "DATABASE file version = $$$$$$  DS version = $$$$$$"}, 2},
      {-18, 1, {"Failed to OPEN DATABASE file", FROM_TEXT, "Illegal parameter value in DATABASE file",
                "Parameter:  NBYIN  NBYRE  NBYDP  NALLO  NGBTS  LNPAG",
                "DATABASE:   $$$$$  $$$$$  $$$$$  $$$$$  $$$$$  $$$$$",
                "Required:   $$$$$  $$$$$  $$$$$  $$$$$  $$$$$  $$$$$"}, 12},
      {-19, 1, {"DATABASE file", FROM_TEXT, "has previously NOT BEEN CLOSED properly",
                "DATABASE file may be incorrect or incomplete", "No. times opened = $$$$$$ and closed = $$$$$$"}, 2},
      {-21, 4, {"Number of bytes per INTEGER do not correspond", "Initialization value = $$$$ and compiled value = $$$$"}, 2},
      {-22, 4, {"Number of bytes per REAL do not correspond", "Initialization value = $$$$ and compiled value = $$$$"}, 2},
      {-23, 4, {"Number of bytes per DOUBLE PRECISION do not correspond",
                "Initialization value = $$$$ and compiled value = $$$$"}, 2},
      {-24, 4, {"MCDIR = $$$$$$$$ has to be positive"}, 1},
      {-25, 4, {"MCDIR = $$$$$$$$ is too large", "Size of DS COMMON block control table = $$$$$$$$$$$$",
                "would exceeds size of DS COMMON block = $$$$$$$$$$$$"}, 3},
      {-26, 4, {"MXDIR = $$$$$$$$ has to be positive"}, 1},
      {-27, 4, {"Illegal value of xxSTAT = $$$$"}, 1},
      {-28, 4, {"DBUNI = $$$$$$$$ has to be positive"}, 1},
      {-29, 4, {"DBUNI = $$$$$$$$ is already in use"}, 1},
      {-30, 4, {"Illegal value of PARAM = $$$$"}, 1},
      {-31, 2, {"IDTAB = $$$$$$$$ is out of range 1 to $$$$$$$$"}, 2},
      {-32, 2, {"IDTAB = $$$$$$$$ has already been defined"}, 1},
      {-33, 2, {"IDTAB = $$$$$$$$ is undefined"}, 1},
      {-34, 2, {"Illegal value of INIST = $$$$$$$$", "IDTAB = $$$$$$$$"}, 2},
      {-35, 2, {ILLEGAL_TEXT, "New value $$$$$$$$ =/ $$$$$$$$ Old value", "IDTAB = $$$$$$$$"}, 3},
      {-36, 4, {"IDTAB = $$$$$$$$ is out of range 1 to $$$$$$$$"}, 2},
      {-37, 4, {"IDTAB = $$$$$$$$ is undefined"}, 1},
      {-38, 4, {"Illegal value of JSORT = $$$$$$$$"}, 1},
      {-39, 4, {"Illegal value of MSDIR = $$$$$$$$$$$$", "is greater than 2**(8*JNBYIN-JNGBTS-1)",
                "JNBYIN = $$$$    JNGBTS = $$$$"}, 3},
      {-40, 4, {"Record $$$$$$$$$$ Page $$$$$$$$ is not available"}, 2},
      {-41, 4, {"IDFLD = $$$$$$$$ is out of range 1 to $$$$$$$$"}, 2},
      {-42, 4, {"IDFLD = $$$$$$$$ is undefined"}, 1},
      {-44, 3, {"\"CALL DSTAB\" before \"CALL DSFLD\""}, 0},
      {-45, 3, {"Illegal value of KDFLD = $$$$$$$$", "IDFLD = $$$$$$$$"}, 2},
      {-46, 3, {"Illegal value of LBLCK = $$$$$$$$ < 2", "IDFLD = $$$$$$$$ is \"KEY\" or \"dynamic\" kind"}, 2},
      {-47, 3, {"Illegal value of IKTAB = $$$$$$$$ =/ JNONE", "IDFLD = $$$$$$$$ is not \"KEY\" or \"dynamic\" kind"}, 2},
      {-48, 3, {"Illegal value of LBLCK = $$$$$$$$ =/ JNONE", "IDFLD = $$$$$$$$ is not \"KEY\" or \"dynamic\" kind"}, 2},
      {-49, 3, {"Illegal value of LAFLD = $$$$$$$$ < 1", "IDFLD = $$$$$$$$ is \"fixed length array\" kind"}, 2},
      {-50, 3, {"Illegal value of LAFLD = $$$$$$$$ =/ JNONE", "IDFLD = $$$$$$$$ is not \"fixed length array\" kind"}, 2},
      {-51, 3, {"LSFLD = $$$$$$$$ is out of range 1 to $$$$$$$$", "IDFLD = $$$$$$$$ is \"character string KEY\" kind"}, 3},
      {-52, 3, {"Illegal value of LSFLD = $$$$$$$$ < 1", "IDFLD = $$$$$$$$ is \"fixed length character\" kind"}, 2},
      {-53, 3, {"Illegal value of LSFLD = $$$$$$$$ =/ JNONE",
                "IDFLD = $$$$$$$$ is not \"fixed length character\" kind"}, 2},
      {-54, 3, {ILLEGAL_TEXT, "New value $$$$$$$$ =/ $$$$$$$$ Old value", "IDFLD = $$$$$$$$"}, 3},
      {-55, 3, {"IDFLD = $$$$$$$$ is out of range 1 to $$$$$$$$"}, 2},
      {-56, 3, {"IDFLD = $$$$$$$$ has already been defined"}, 1},
      {-57, 3, {"IDFLD = $$$$$$$$ is undefined"}, 1},
      {-59, 3, {"Variable length FIELD must be last in TABLE", "Detected at IDFLD = $$$$$$$$"}, 1},
      {-60, 1, {"$$$$$$ TABLE and FIELD description errors detected",
                "DIRECTORY DBUNI = $$$$$$$$ and IDDIR = $$$$$$$$ CLOSED"}, 3},
      {-61, 4, {"DIRECTORY DBUNI = $$$$$$$$ and IDDIR = $$$$$$$$", "DIRECTORY ALREADY defined on DATABASE file"}, 2},
      {-62, 4, {"DIRECTORY DBUNI = $$$$$$$$ and IDDIR = $$$$$$$$", "IDDIR = $$$$$$$$ is out of range 1 to $$$$$$$$"}, 4},
      {-63, 4, {"DIRECTORY DBUNI = $$$$$$$$ and IDDIR = $$$$$$$$", "DIRECTORY NOT defined on DATABASE file"}, 2},
      {-64, 4, {"Creating DIRECTORY DBUNI = $$$$$$$$ and IDDIR = $$$$$$$$",
                "Too many DIRECTORIES in COMMON maximum is $$$$$$$$"}, 3},
      {-65, 4, {"No DIRECTORY to be processed", "on DATABASE file DBUNI = $$$$$$$$"}, 1},
      {-66, 4, {"DIRECTORY DBUNI = $$$$$$$$ and IDDIR = $$$$$$$$", "DIRECTORY is already OPEN"}, 2},
      {-67, 4, {"DIRECTORY DBUNI = $$$$$$$$ and IDDIR = $$$$$$$$", "DIRECTORY is NOT OPEN"}, 2},
      {-69, 4, {"Sorry - DIRECTORY copying not implemented"}, 0},
      {-71, 4, {"No current DIRECTORY", "Use \"CALL DSDIRO\" or \"CALL DSDIRC\" first"}, 0},
      {-72, 4, {"IAREC = $$$$$$$$$$$$$$$$ is out of range"}, 1},
      {-74, 4, {"Attempt to access deleted RECORD", "IDTAB = $$$$$$$$ and IAREC = $$$$$$$$$$$$"}, 2},
      {-75, 4, {"No RECORD with this address", "IDTAB = $$$$$$$$ and IAREC = $$$$$$$$$$$$"}, 2},
      {-76, 4, {"IDTAB = $$$$$$$$ and IAREC = $$$$$$$$$$$$ mismatch", "RECORD at given address has IDTAB = $$$$$$$$"}, 3},
      {-81, 4, {"Use \"CALL DSRECV\"", "IDTAB = $$$$$$$$ is \"variable length\" kind"}, 1},
      {-82, 4, {"Use \"CALL DSRECN\"", "IDTAB = $$$$$$$$ is \"fixed length\" kind"}, 1},
      {-83, 4, {"IDFLD = $$$$$$$$ is not \"variable length\" kind"}, 1},
      {-84, 4, {"IDFLD = $$$$$$$$ does not belong to IDTAB = $$$$$$"}, 2},
      {-85, 4, {"Illegal value of ASZFLD($$) = $$$$$$$$", "IDFLD = $$$$$$$$"}, 3},
      {-86, 4, {"$$$$ is incorrect value of NVFLD - should be $$$$"}, 2},
      {-87, 4, {"IDFLD = $$$$$$$$ is repeated", "in location $$ and $$ of AIDFLD array"}, 3},
      {-89, 4, {"Illegal value of JDIRCT = $$$$$$$$"}, 1},
      {-90, 4, {"Illegal value of JKSIGN = $$$$$$$$"}, 1},
      {-91, 4, {"IXKEY = $$$$$$$$ is out of range 1 to $$$$$$$$", "IDTAB = $$$$$$$$"}, 3},
      {-92, 4, {"IDFLD = $$$$$$$$ is not a KEY"}, 1},
      {-93, 4, {"IDFLD = $$$$$$$$ is not an integer KEY"}, 1},
      {-94, 4, {"IDFLD = $$$$$$$$ is not a character KEY"}, 1},
      {-95, 4, {"IDFLD = $$$$$$$$ is not an integer array KEY"}, 1},
      {-96, 4, {"Length of used character KEY variable = $$$$$$$$",
                "is less than declared character KEY length = $$$$$$$$", "IDTAB = $$$$$$$$ and IDFLD = $$$$$$$$"}, 4},
      {-97, 4, {"Length of used integer KEY array = $$$$$$$$ is",
                "less than declared integer KEY array length = $$$$$$$$", "IDTAB = $$$$$$$$ and IDFLD = $$$$$$$$"}, 4},
      {-98, 4, {"KEY IDFLD = $$$$$$$$ is not sorted"}, 1},
      {-101, 4, {"\"CALL DSXXXX\" is illegal"}, 0},
      {-102, 4, {"Entry point $$$$", "Illegal value of JXXX = $$$$$$$$"}, 2},
      {-103, 4, {"Argument of entry point = $$$$ is of wrong kind", "IDFLD = $$$$$$$$ cannot be accessed"}, 2},
      {-104, 4, {"Illegal array length", "Input length = $$$$$$$$ is out of range $ to $$$$$$$$",
                 "IDTAB = $$$$$$$$ and IDFLD = $$$$$$$$"}, 5},
      {-106, 4, {"Illegal character string length", "Input length = $$$$$$$$ is out of range $ to $$$$$$$$",
                 "IDTAB = $$$$$$$$ and IDFLD = $$$$$$$$"}, 5},
      {-110, 4, {"FIELD kind = $$$$$$$$ is not implemented", "IDFLD = $$$$$$$$ cannot be accessed"}, 2},
  };
  return t;
}

const char* header_of(std::int32_t cls) {
  switch (cls) {
    // The only header that does not end in "detected in": DSIERR appends no routine name for class
    // 1.
    case 1: return "%DS--------INFO:";
    case 2: return "%DS--------ERROR: TABLE description ERROR detected in ";
    case 3: return "%DS--------ERROR: FIELD description ERROR detected in ";
    case 4: return "%DS--------FATAL: PROGRAMMING ERROR detected in ";
    // Takes class 5, including the entry DSIERR makes up for a number that is not in the table.
    default: return "%DS--------FATAL: INTERNAL DS ERROR detected in ";
  }
}

// DSIERR and DSERRO share this flag. Once it is set, a further fatal report from either one takes
// the recursive branch of DSERRO, which neither dumps nor closes files.
bool fatal_under_way = false;  // the guard: set by the first fatal report, never cleared

// The lines of a fatal report, then every DATABASE file closed, the walk-back banner and exit code 1.
void issue_and_end(std::int32_t nlines, std::span<const std::string> lines) {
  // Bounded by the count and by the span, so a count that is too large cannot read past the lines
  // and a count of zero or less issues nothing.
  for (std::int32_t i = 0; i < nlines && static_cast<std::size_t>(i) < lines.size(); ++i) {
    runenv::MSGPUT(lines[static_cast<std::size_t>(i)]);
    runenv::MSGUSE(0);
  }
  // The status is not looked at afterwards: the run ends with the walk-back and exit code 1
  // whatever closing the files reports. The lines go out first, so the message does not depend on
  // the close.
  std::int32_t ierr = 0;
  DSDBFS(0, 0, ierr);
  runenv::WALK();
  runenv::EXITRC(1);
}

// Overwrites the line from column 19 on and keeps its width of 79. A text of 70 characters loses
// its last 9, and an empty text leaves the line blank. The line must already have its full width,
// since replace needs an existing position.
void put_text(std::string& line, const std::string& text) {
  const std::string t = text.substr(0, static_cast<std::size_t>(kWidth - kTextColumn + 1));
  line.replace(kTextColumn - 1, t.size(), t);
}

}  // namespace

// Reports the error and hands the same number back, so that a caller can report and set its status
// in one expression. The vector owns the values during the call, as DSIERR receives only a view of
// them.
std::int32_t report(std::int32_t code, const char* routine, std::initializer_list<std::int32_t> values, const std::string& text) {
  const std::vector<std::int32_t> v(values);
  DSIERR(code, routine, static_cast<std::int32_t>(v.size()), v, text);
  return code;
}

void fatal(std::int32_t code, const char* routine, std::initializer_list<std::int32_t> values, const std::string& text) {
  const auto& t = table();
  // An unknown number passes the assertion because DSIERR treats it as class 5, which is fatal
  // too. With assertions switched off the lookup result has no reader, hence the attribute.
  [[maybe_unused]] const auto it = std::find_if(t.begin(), t.end(), [&](const Entry& e) { return e.number == code; });
  assert(it == t.end() || it->cls >= 4);  // a report that returns must give its number to a status
  static_cast<void>(report(code, routine, values, text));
}

// Builds all lines in memory first, in the order texts, values, header, and only then issues them.
// The third parameter is unnamed because the number of values comes from the span itself.
void DSIERR(std::int32_t IERR, const std::string& NAME, std::int32_t, std::span<const std::int32_t> VALUES,
            const std::string& TEXT) {
  std::array<std::string, kLines> lines;
  lines.fill(std::string(kWidth, ' '));
  const auto& t = table();
  const auto it = std::find_if(t.begin(), t.end(), [&](const Entry& e) { return e.number == IERR; });
  // A copy, because the caller's values are read-only and an unknown error number has to be put in
  // first place.
  std::vector<std::int32_t> values(VALUES.begin(), VALUES.end());
  // Stand-by entry for a number without a row. A call with -5, for example, prints "Illegal error
  // number" with -5 in the field, under the class 5 header, and ends the run.
  Entry illegal{IERR, 5, {"Illegal error number = $$$$"}, 1};
  const Entry& e = it != t.end() ? *it : illegal;
  if (it == t.end()) {
    if (values.empty()) values.push_back(0);
    values[0] = IERR;
  }
  const int first = e.cls == 1 ? 0 : 1;  // class 1 texts begin on line 1, behind the header
  // Must not exceed kLines, as the line index below is not checked: a class 1 entry can hold seven
  // texts, the others six. The longest row, -18, has six texts in class 1 and so needs six lines.
  const int nlines = static_cast<int>(e.lines.size()) + first;
  for (std::size_t i = 0; i < e.lines.size(); ++i) {
    std::string& line = lines[static_cast<std::size_t>(first) + i];
    const std::string part = e.lines[i];
    if (part == FROM_TEXT) {
      put_text(line, std::string(runenv::trimmed(TEXT)));
    } else if (part == IOS_TEXT) {
      // The entries with this marker have no "$" fields, so the first value serves here as the I/O
      // status. Without values the status is taken as 0.
      const std::int32_t ios = values.empty() ? 0 : values[0];
      std::string s(72, ' ');
      // Status -1 gets its own wording only for a failed read; with the other error numbers -1
      // goes to IOSTXT like any other status.
      if (IERR == -13 && ios == -1) s = "DATABASE file is empty or incomplete";
      else runenv::IOSTXT(ios, s);
      put_text(line, std::string(runenv::trimmed(s)));
    } else if (part == ILLEGAL_TEXT) {
      put_text(line, "Illegal value of " + std::string(runenv::trimmed(TEXT)));
    } else {
      put_text(line, part);
    }
  }
  // The k-th run of "$" from line 1, column 1 on receives VALUES(k).
  int k = 0;
  for (int l = 0; l < kLines && k < e.fields; ++l) {
    std::string& line = lines[static_cast<std::size_t>(l)];
    for (std::size_t c = 0; c < line.size() && k < e.fields;) {
      if (line[c] != '$') {
        ++c;
        continue;
      }
      std::size_t end = c;
      while (end < line.size() && line[end] == '$') ++end;
      // A field for which the caller gave no value shows 0; surplus values are ignored.
      const std::int32_t v = static_cast<std::size_t>(k) < values.size() ? values[static_cast<std::size_t>(k)] : 0;
      // INTFLD is given 1-based columns, both inclusive. The index c is 0-based, hence c + 1,
      // while end already points one past the run and so equals its last column.
      runenv::INTFLD(line, static_cast<std::int32_t>(c + 1), static_cast<std::int32_t>(end), v);
      ++k;
      // Continues behind the field just written, so its new contents are not scanned again.
      c = end;
    }
  }
  // Put in after the "$" scan, so that no character of the routine name can be taken for a value
  // field.
  const std::string head = std::string(header_of(e.cls)) + (e.cls == 1 ? "" : runenv::fit(NAME, 6));
  lines[0].replace(0, head.size(), head);
  const bool fatal = e.cls >= 4;
  const std::span<const std::string> issued(lines.data(), static_cast<std::size_t>(nlines));
  // Classes 1 to 3 are issued and control returns to the caller. Only the first fatal report goes
  // on to the dump below.
  if (!fatal || fatal_under_way) {
    DSERRO(fatal ? -1 : 0, nlines, issued);  // a fatal one here is recursive: it ends the run at once
    return;
  }
  // The guard is set before the dump, so that a fatal error inside the dump does not start it again.
  fatal_under_way = true;
  // The size test comes before CT(IDUNI) is read: while the common area is smaller than WCBCT, the
  // dump is left out and the error is still reported. The lines are already complete here, so the
  // dump cannot change what they say.
  if (dscomn().size() >= WCBCT) DSDUMP(CT(IDUNI), 0);
  issue_and_end(nlines, issued);
}

// Issues ready-made lines. Only an IFATAL of exactly -1 is fatal; every other value prints the
// lines and returns. A first fatal call made directly here ends the run without a dump, unlike one
// through DSIERR.
void DSERRO(std::int32_t IFATAL, std::int32_t NLINES, std::span<const std::string> LINES) {
  const bool fatal = IFATAL == -1;
  const auto issue = [&] {
    for (std::int32_t i = 0; i < NLINES && static_cast<std::size_t>(i) < LINES.size(); ++i) {
      runenv::MSGPUT(LINES[static_cast<std::size_t>(i)]);
      runenv::MSGUSE(0);
    }
  };
  // Reached when a fatal error occurs while another is being handled, for example during the dump
  // or the closing of the files. DSDBFS is not called here, since an error raised by the close
  // itself would otherwise lead back into it.
  if (fatal && fatal_under_way) {
    runenv::MSGPUT("%DS--------FATAL: Recursive CALL DSERRO");
    runenv::MSGUSE(5);
    issue();
    runenv::WALK();
    runenv::EXITRC(1);
    return;
  }
  if (!fatal) {
    issue();
    return;
  }
  // Set before issue_and_end, because closing the DATABASE files may itself report a fatal error,
  // which must then find the guard up.
  fatal_under_way = true;
  issue_and_end(NLINES, LINES);
}

}  // namespace ds

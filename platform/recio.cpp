// platform/recio.cpp: the record-oriented I/O run time. A table of units, each holding one connection:
// a buffered stream for sequential files (formatted: text lines; unformatted: records framed by 4-byte
// little-endian byte counts) or a plain descriptor for direct-access files (fixed-length records, no
// markers). Units 5 and 6 start on standard input and output and go back to them when closed.
//
// Positioning follows the sequential-file rules of Fortran: a write makes its record the last one (the
// file is cut after it), a read that meets the end leaves the unit after the end-file mark, and a
// backspace from there steps back over that mark only. Formatted reading on a regular file takes its lines
// from a read-ahead of the unit; other operations first put the stream back at the unit's position.
#include "platform/recio.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>

namespace platform::recio {
namespace {


enum class LastOp { None, Read, Write };

struct Unit {
  std::FILE* fp = nullptr;        // sequential files and the standard streams
  int fd = -1;                    // the file's descriptor (direct access: the only handle)
  bool standard = false;          // standard input or output: never closed, only flushed
  bool regular = false;           // a regular file (not a pipe or device): it can be cut and has a size
  bool scratch = false;           // unnamed scratch file (its name is removed at once)
  std::string name;               // the name it was opened with ("" for scratch and standard streams)
  Access access = Access::Sequential;
  Form form = Form::Formatted;
  bool can_read = true, can_write = true;
  std::int64_t recl = 0;          // direct access: record length in bytes
  dev_t dev = 0;
  ino_t ino = 0;
  LastOp last = LastOp::None;
  bool after_endfile = false;     // a read met the end of the file, or ENDFILE was written
  bool cut_on_write = false;      // positioned before data that a sequential write must remove
  int lost = IOS_OK;              // status of the first failed write or flush: data did not reach the file
  std::unique_ptr<char[]> buffer; // the stream's buffer on a regular file (released after its fclose)
  // Formatted reading on a regular file: bytes read from the file (pread at AHEAD_AT, the stream left where
  // it stood) ahead of the lines handed out. While AHEAD_ON, AHEAD[AHEAD_NEXT, AHEAD_END) are the bytes
  // before file offset AHEAD_AT, and every other operation on the unit first puts the stream at the unit's
  // position (give_back).
  std::unique_ptr<char[]> ahead;  // READ_AHEAD_BYTES, from the first use on
  bool ahead_on = false;
  off_t ahead_at = 0;
  std::size_t ahead_next = 0, ahead_end = 0;
  std::size_t ahead_piece = 0;    // bytes of the next read: small after a start, doubled on each read
};

// Stream buffer of a sequential unit on a regular file: large, so that a file of many short lines
// takes few system calls.
constexpr std::size_t FILE_BUFFER_BYTES = 256 * 1024;
// Read-ahead of formatted reading on a regular file: a line costs one search for its end and one copy.
// Its reads start small (a unit moved back and read again after each line reads little) and grow to
// the whole size.
constexpr std::size_t READ_AHEAD_BYTES = 256 * 1024;
constexpr std::size_t FIRST_READ_AHEAD = 8 * 1024;
static_assert(READ_AHEAD_BYTES < MAX_TEXT_RECORD, "a line served from the read-ahead is never too long");

Unit standard_unit(int unit) {
  Unit u;
  u.standard = true;
  u.fp = unit == 5 ? stdin : stdout;
  u.fd = unit == 5 ? STDIN_FILENO : STDOUT_FILENO;
  u.can_read = unit == 5;
  u.can_write = unit != 5;
  return u;
}

void close_all();

// The unit found last: a record read or written per call finds its unit without a walk of the table.
// A table entry stays where it is until it is erased, and every erase forgets it.
struct LastFound {
  int unit = 0;
  Unit* u = nullptr;
};

// The first unit of the run whose written data did not all reach its file (status 0: none so far).
struct LostData { int unit = 0; int status = IOS_OK; std::string name; };

// The unit table with the unit found last and the first loss of written data. Rules: units 5 and 6 are
// there from the start; the last found is forgotten whenever an entry is erased; the first loss is set
// once.
struct UnitTable {
  std::map<int, Unit> map;
  LastFound last;
  LostData first_loss;
};

UnitTable& unit_table() {
  // Never destroyed: the exit handler below closes the units, and handlers of other layers registered
  // later may still write on unit 6 while the process ends.
  static UnitTable* table = [] {
    auto* t = new UnitTable;
    t->map[5] = standard_unit(5);
    t->map[6] = standard_unit(6);
    std::atexit(close_all);
    return t;
  }();
  return *table;
}

std::map<int, Unit>& units() { return unit_table().map; }
LastFound& last_found() { return unit_table().last; }

Unit* find(int unit) {
  LastFound& last = last_found();
  if (last.u && last.unit == unit) return last.u;
  auto& t = units();
  auto it = t.find(unit);
  if (it == t.end()) return nullptr;
  last = {unit, &it->second};
  return last.u;
}

std::string trimmed_name(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  return std::string(s.substr(0, n));
}

int open_status_of(int err) {
  switch (err) {
    case ENOENT: return IOS_FILE_NOT_FOUND;
    case EEXIST: return IOS_FILE_EXISTS;
    case EACCES: case EPERM: return IOS_ACCESS_DENIED;
    case EMFILE: case ENFILE: return IOS_TOO_MANY_FILES;
    case ENOSPC: case EDQUOT: return IOS_NO_SPACE;
    case EROFS: return IOS_READONLY_FS;
    case ENAMETOOLONG: case ENOTDIR: case EISDIR: case ELOOP: case EINVAL: return IOS_NAME_ERROR;
    default: return IOS_OPEN_FAILURE;
  }
}

int write_status_of(int err) {
  if (err == ENOSPC || err == EDQUOT) return IOS_NO_SPACE;
  if (err == EROFS) return IOS_READONLY_FS;
  return IOS_WRITE_ERROR;
}

bool seekable(const Unit& u) { return !u.standard; }

int flush_status(Unit& u) {
  if (std::fflush(u.fp) == 0) return IOS_OK;
  const int s = write_status_of(errno);
  if (u.lost == IOS_OK) u.lost = s;
  return s;
}

// Puts the stream at the unit's position when the read-ahead stood in for it, and ends the read-ahead.
int give_back(Unit& u) {
  if (!u.ahead_on) return IOS_OK;
  u.ahead_on = false;
  const off_t at = u.ahead_at - static_cast<off_t>(u.ahead_end - u.ahead_next);
  return fseeko(u.fp, at, SEEK_SET) == 0 ? IOS_OK : IOS_READ_ERROR;
}

// The byte count of an unformatted record marker (4 bytes, little-endian, signed).
std::int64_t marker_value(const unsigned char* m) {
  return std::int32_t(m[0] | m[1] << 8 | m[2] << 16 | std::uint32_t(m[3]) << 24);
}

// The unit of a REWIND, BACKSPACE or ENDFILE: U is nullptr when UNIT is not connected.
int positioning_target(int unit, Unit*& u) {
  u = nullptr;
  if (unit < 0) return IOS_BAD_UNIT;
  u = find(unit);
  return u && u->access == Access::Direct ? IOS_MIXED_ACCESS : IOS_OK;
}

// A stream that is read and written must be repositioned between the two directions.
void switch_to(Unit& u, LastOp op) {
  if (u.last != op && u.last != LastOp::None && seekable(u)) std::fseek(u.fp, 0, SEEK_CUR);
  u.last = op;
}

int check_sequential(const Unit* u, Form form) {
  if (!u) return IOS_NOT_OPEN;
  if (u->access != Access::Sequential) return IOS_MIXED_ACCESS;
  if (u->form != form && !u->standard) return IOS_RECORD_TYPE;
  return IOS_OK;
}

// Before a sequential write: the written record becomes the last one, so what follows is cut off.
int prepare_write(Unit& u) {
  if (!u.can_write) return IOS_READONLY;
  if (int s = give_back(u)) return s;
  switch_to(u, LastOp::Write);
  u.after_endfile = false;
  if (u.cut_on_write && u.regular) {  // a pipe or device has nothing after the position to cut
    off_t pos = ftello(u.fp);
    if (pos < 0 || ftruncate(u.fd, pos) != 0) return write_status_of(errno);
  }
  u.cut_on_write = false;
  return IOS_OK;
}

int prepare_read(Unit& u) {
  if (!u.can_read) return IOS_NOT_FOR_READING;
  switch_to(u, LastOp::Read);
  u.cut_on_write = true;
  return IOS_OK;
}

int write_bytes(Unit& u, const void* p, std::size_t n) {
  if (n > 0 && fwrite_unlocked(p, 1, n, u.fp) != n) {
    int err = errno;
    std::clearerr(u.fp);
    if (u.lost == IOS_OK) u.lost = write_status_of(err);
    return write_status_of(err);
  }
  return IOS_OK;
}

// Closes the connection held by U (the table entry is left to the caller).
int close_connection(Unit& u, bool remove) {
  if (u.standard) return flush_status(u);
  int status = IOS_OK;
  if (u.fp) {
    if (std::fclose(u.fp) != 0) status = errno == ENOSPC || errno == EDQUOT ? IOS_NO_SPACE : IOS_CLOSE_ERROR;
  } else if (u.fd >= 0 && ::close(u.fd) != 0) {
    status = IOS_CLOSE_ERROR;
  }
  if (remove && !u.scratch && !u.name.empty() && ::unlink(u.name.c_str()) != 0 && status == IOS_OK)
    status = IOS_CLOSE_ERROR;
  return status;
}

// Closes the connection of UNIT and notes a loss of written data.
int close_noting_loss(int unit, Unit& u, bool remove) {
  const int s = close_connection(u, remove);
  const int lost = u.lost != IOS_OK ? u.lost : s;
  LostData& first = unit_table().first_loss;
  if (lost != IOS_OK && u.can_write && first.status == IOS_OK) first = {unit, lost, u.name};
  return s;
}

void close_all() {
  auto& t = units();
  for (auto it = t.begin(); it != t.end();) {
    close_noting_loss(it->first, it->second, false);
    if (it->first == 5 || it->first == 6) {
      if (!it->second.standard) it->second = standard_unit(it->first);
      ++it;
    } else {
      last_found() = {};
      it = t.erase(it);
    }
  }
  std::fflush(stdout);
  std::fflush(stderr);
}

bool same_file(const Unit& u, const struct stat& st) {
  return !u.standard && !u.scratch && u.dev == st.st_dev && u.ino == st.st_ino;
}

// Creates an unnamed scratch file in TMPDIR (else /tmp); its name is removed at once, so it is gone
// when its unit is closed or the process ends in any way.
int open_scratch(int& fd) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = (dir && *dir) ? dir : "/tmp";
  path += "/keldar-scratch-XXXXXX";
  fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return open_status_of(errno);
  ::unlink(path.c_str());
  return IOS_OK;
}

int open_named(const std::string& name, const OpenSpec& spec, int& fd, bool& can_read, bool& can_write) {
  int flags = O_CLOEXEC;
  switch (spec.status) {
    case Status::Old: break;
    case Status::New: {
      // A device or pipe at the name is opened as it is; only files are created new.
      struct stat st;
      const bool special = ::lstat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode);
      if (!special) flags |= O_CREAT | O_EXCL;
      break;
    }
    case Status::Unknown: flags |= O_CREAT; break;
    case Status::Replace: flags |= O_CREAT | O_TRUNC; break;
    case Status::Scratch: break;
  }
  can_read = spec.action != Action::Write;
  can_write = spec.action != Action::Read;
  // An existing file is opened without blocking, so that a named pipe cannot hold the open; a pipe or
  // socket named as an existing file is refused, since reading it could wait for ever.
  const bool existing = spec.status == Status::Old;
  if (existing) flags |= O_NONBLOCK;
  int mode = can_read && can_write ? O_RDWR : can_write ? O_WRONLY : O_RDONLY;
  fd = ::open(name.c_str(), flags | mode, 0666);
  const int first_error = fd < 0 ? errno : 0;
  if (fd < 0 && spec.action == Action::ReadWrite && (errno == EACCES || errno == EROFS)) {
    // No action asked for: a file that may not be written is opened for reading only.
    fd = ::open(name.c_str(), (flags & ~(O_CREAT | O_TRUNC)) | O_RDONLY, 0666);
    can_write = false;
  }
  if (fd < 0) return existing && first_error == ENXIO ? IOS_NAME_ERROR : open_status_of(first_error);
  struct stat st;
  const bool refused = ::fstat(fd, &st) == 0 &&
                       (S_ISDIR(st.st_mode) || (existing && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))));
  if (refused || (existing && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)) {
    ::close(fd);
    return IOS_NAME_ERROR;
  }
  return IOS_OK;
}

}  // namespace

int open(int unit, const OpenSpec& spec) {
  if (unit < 0) return IOS_BAD_UNIT;
  if (spec.access == Access::Direct && (spec.recl <= 0 || spec.position == Position::Append))
    return IOS_BAD_KEYWORD;
  if (spec.status == Status::Scratch && spec.action == Action::Read) return IOS_BAD_KEYWORD;
  const std::string name = trimmed_name(spec.file);
  // The system takes names up to a NUL byte: a name holding one inside would open another file.
  if (spec.status != Status::Scratch && (name.empty() || name.find('\0') != std::string::npos))
    return IOS_NAME_ERROR;

  struct stat st;
  const bool exists_now = spec.status != Status::Scratch && ::stat(name.c_str(), &st) == 0;
  if (exists_now) {
    for (auto& [other, u] : units()) {
      if (!same_file(u, st)) continue;
      if (other == unit) return IOS_OK;  // already connected to this file: left as it is
      return IOS_UNIT_IN_USE;
    }
  }
  close(unit);  // a connection to another file is closed first

  Unit u;
  u.access = spec.access;
  u.form = spec.form;
  u.recl = spec.recl;
  int fd = -1;
  int status;
  if (spec.status == Status::Scratch) {
    status = open_scratch(fd);
    u.scratch = true;
    u.can_write = spec.action != Action::Read;
    u.can_read = spec.action != Action::Write;
  } else {
    status = open_named(name, spec, fd, u.can_read, u.can_write);
    u.name = name;
  }
  if (status != IOS_OK) return status;
  u.fd = fd;
  if (::fstat(fd, &st) == 0) {
    u.dev = st.st_dev;
    u.ino = st.st_ino;
    u.regular = S_ISREG(st.st_mode);
  }
  if (spec.access == Access::Sequential) {
    const char* mode = u.can_read && u.can_write ? "r+" : u.can_write ? "w" : "r";
    u.fp = ::fdopen(fd, mode);
    if (!u.fp) {
      int err = errno;
      ::close(fd);
      return open_status_of(err);
    }
    if (u.regular) {
      u.buffer = std::make_unique_for_overwrite<char[]>(FILE_BUFFER_BYTES);
      std::setvbuf(u.fp, u.buffer.get(), _IOFBF, FILE_BUFFER_BYTES);
    }
    if (spec.position == Position::Append) {
      std::fseek(u.fp, 0, SEEK_END);
    } else {
      u.cut_on_write = true;
    }
  }
  if (unit == 5 || unit == 6) std::fflush(unit == 5 ? stdin : stdout);
  units()[unit] = std::move(u);
  return IOS_OK;
}

int close(int unit, bool remove) {
  if (unit < 0) return IOS_BAD_UNIT;
  Unit* u = find(unit);
  if (!u) return IOS_OK;
  int status = close_noting_loss(unit, *u, remove);
  if (unit == 5 || unit == 6) {
    // Back on the standard stream, so that later lines are not lost.
    if (!u->standard) *u = standard_unit(unit);
  } else {
    last_found() = {};
    units().erase(unit);
  }
  return status;
}

bool is_open(int unit) { return find(unit) != nullptr; }

std::string file_of(int unit) {
  const Unit* u = find(unit);
  return u ? u->name : std::string();
}

int unit_of(std::string_view file) {
  struct stat st;
  if (::stat(trimmed_name(file).c_str(), &st) != 0) return -1;
  for (auto& [unit, u] : units())
    if (same_file(u, st)) return unit;
  return -1;
}

bool exists(std::string_view file) {
  struct stat st;
  std::string name = trimmed_name(file);
  return !name.empty() && ::stat(name.c_str(), &st) == 0;
}

int rewind(int unit) {
  Unit* u;
  if (int s = positioning_target(unit, u)) return s;
  if (!u) return IOS_OK;
  if (u->standard) return flush_status(*u);
  u->ahead_on = false;  // the stream goes to the start in any case
  if (std::fseek(u->fp, 0, SEEK_SET) != 0) return write_status_of(errno);
  u->last = LastOp::None;
  u->after_endfile = false;
  u->cut_on_write = true;
  return IOS_OK;
}

int backspace(int unit) {
  Unit* u;
  if (int s = positioning_target(unit, u)) return s;
  if (!u) return IOS_OK;
  if (u->standard) return IOS_BACKSPACE;
  if (u->after_endfile) {  // only the end-file mark is stepped over
    u->after_endfile = false;
    return IOS_OK;
  }
  if (give_back(*u) != IOS_OK) return IOS_BACKSPACE;
  if (int s = flush_status(*u)) return s;
  const off_t pos = ftello(u->fp);
  if (pos < 0) return IOS_BACKSPACE;
  off_t back = 0;
  if (u->form == Form::Unformatted) {
    if (pos == 0) return IOS_OK;
    unsigned char m[4];
    if (pos < 8 || ::pread(u->fd, m, 4, pos - 4) != 4) return IOS_BAD_UNFORMATTED;
    const std::int64_t n = marker_value(m);
    if (n < 0 || n + 8 > pos) return IOS_BAD_UNFORMATTED;
    back = pos - 8 - n;
  } else {
    // The record before POS starts after the line end that precedes its own line end.
    off_t end = pos;
    char c;
    if (end > 0 && ::pread(u->fd, &c, 1, end - 1) == 1 && c == '\n') --end;
    char buf[4096];
    back = 0;
    while (end > 0) {
      const off_t from = end > off_t(sizeof buf) ? end - off_t(sizeof buf) : 0;
      const ssize_t got = ::pread(u->fd, buf, std::size_t(end - from), from);
      if (got != end - from) return IOS_BACKSPACE;
      const void* nl = ::memrchr(buf, '\n', std::size_t(got));
      if (nl) {
        back = from + (static_cast<const char*>(nl) - buf) + 1;
        break;
      }
      end = from;
    }
  }
  if (fseeko(u->fp, back, SEEK_SET) != 0) return IOS_BACKSPACE;
  u->last = LastOp::None;
  u->cut_on_write = true;
  return IOS_OK;
}

int endfile(int unit) {
  Unit* u;
  if (int s = positioning_target(unit, u)) return s;
  if (!u) return IOS_NOT_OPEN;
  if (u->standard) return flush_status(*u);
  if (!u->can_write) return IOS_READONLY;
  if (give_back(*u) != IOS_OK) return IOS_ENDFILE;
  if (int s = flush_status(*u)) return s;
  const off_t pos = ftello(u->fp);
  if (pos < 0 || ftruncate(u->fd, pos) != 0) return IOS_ENDFILE;
  u->after_endfile = true;
  u->cut_on_write = false;
  return IOS_OK;
}

int flush(int unit) {
  if (unit < 0) return IOS_BAD_UNIT;
  Unit* u = find(unit);
  if (!u || !u->fp) return IOS_OK;
  return flush_status(*u);
}

void flush_all() {
  for (auto& [unit, u] : units())
    if (u.fp) std::fflush(u.fp);
}

int write_line(int unit, std::string_view line) {
  if (unit < 0) return IOS_BAD_UNIT;
  Unit* u = find(unit);
  if (int s = check_sequential(u, Form::Formatted)) return s;
  if (int s = prepare_write(*u)) return s;
  if (line.size() < 256) {  // a short line goes with its end in one write
    char text[256];
    std::memcpy(text, line.data(), line.size());
    text[line.size()] = '\n';
    return write_bytes(*u, text, line.size() + 1);
  }
  if (int s = write_bytes(*u, line.data(), line.size())) return s;
  return write_bytes(*u, "\n", 1);
}

int write_lines(int unit, std::string_view text) {
  if (unit < 0) return IOS_BAD_UNIT;
  Unit* u = find(unit);
  if (int s = check_sequential(u, Form::Formatted)) return s;
  if (int s = prepare_write(*u)) return s;
  return write_bytes(*u, text.data(), text.size());
}

namespace {

/// After a CR: true when the line ends there (an LF, taken, or the end of the file); otherwise the
/// character read is put back.
bool ends_line_after_cr(std::FILE* fp) {
  const int next = getc_unlocked(fp);
  if (next == '\n' || next == EOF) return true;
  std::ungetc(next, fp);
  return false;
}

/// The next line from U's read-ahead: true when the file holds it whole up to its LF within the
/// read-ahead's size (far below the limit), its CR before the LF dropped as the general path drops it.
/// False, with LINE untouched, where the general path must read it: the last line without its LF, the end
/// of the file, a longer line, a failed read.
bool line_from_ahead(Unit& u, std::string& line) {
  if (!u.ahead_on) {
    const off_t at = ftello(u.fp);
    if (at < 0) return false;
    if (!u.ahead) u.ahead = std::make_unique_for_overwrite<char[]>(READ_AHEAD_BYTES);
    u.ahead_on = true;
    u.ahead_at = at;
    u.ahead_next = u.ahead_end = 0;
    u.ahead_piece = FIRST_READ_AHEAD;
  }
  char* const buf = u.ahead.get();
  for (;;) {
    const char* const from = buf + u.ahead_next;
    const std::size_t have = u.ahead_end - u.ahead_next;
    if (const void* lf = std::memchr(from, '\n', have)) {
      const std::size_t n = static_cast<std::size_t>(static_cast<const char*>(lf) - from);
      line.assign(from, n > 0 && from[n - 1] == '\r' ? n - 1 : n);
      u.ahead_next += n + 1;
      return true;
    }
    if (have == READ_AHEAD_BYTES) return false;
    // The part of a line at the end moves to the front, and the file fills the room behind it.
    std::memmove(buf, from, have);
    u.ahead_next = 0;
    u.ahead_end = have;
    const std::size_t want = std::min(READ_AHEAD_BYTES - have, u.ahead_piece);
    u.ahead_piece = std::min(READ_AHEAD_BYTES, 2 * u.ahead_piece);
    ssize_t got = 0;
    do got = ::pread(u.fd, buf + have, want, u.ahead_at);
    while (got < 0 && errno == EINTR);
    if (got <= 0) return false;
    u.ahead_end += static_cast<std::size_t>(got);
    u.ahead_at += got;
  }
}

}  // namespace

int read_line(int unit, std::string& line) {
  if (unit < 0) return line.clear(), IOS_BAD_UNIT;
  Unit* u = find(unit);
  if (int s = check_sequential(u, Form::Formatted)) return line.clear(), s;
  if (int s = prepare_read(*u)) return line.clear(), s;
  if (u->regular && line_from_ahead(*u, line)) return IOS_OK;
  line.clear();
  if (give_back(*u) != IOS_OK) return IOS_READ_ERROR;
  std::FILE* fp = u->fp;
  // Fast path: the stream's own buffer is scanned for the line end a chunk at a time, as long as a whole
  // chunk still fits under the limit; the character loop below takes over near the limit, where CR and
  // overlong lines need their one-by-one rules. The chunk is filled with LF first, so the last NUL in it
  // is the one fgets stored: the count stays right for lines holding NUL bytes.
  // 128 characters hold an interface-file line of either width; the fill and the scan stay short.
  // The chunk is read straight into LINE's room behind what it holds, and LINE cut back to what came.
  char chunk[128];
  while (line.size() + sizeof chunk - 1 <= MAX_TEXT_RECORD) {
    const std::size_t held = line.size();
    line.resize(held + sizeof chunk, '\n');
    char* const room = line.data() + held;
    const bool got = fgets_unlocked(room, static_cast<int>(sizeof chunk), fp) != nullptr;
    if (!got || ferror_unlocked(fp)) {
      line.resize(held);
      if (ferror_unlocked(fp)) {
        std::clearerr(fp);
        return IOS_READ_ERROR;
      }
      break;  // nothing more: the end of the file (the loop below sees it again)
    }
    const auto* nul = static_cast<const char*>(::memrchr(room, '\0', sizeof chunk));
    const std::size_t n = static_cast<std::size_t>(nul - room);
    if (n > 0 && room[n - 1] == '\n') {
      line.resize(held + n - 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return IOS_OK;
    }
    line.resize(held + n);
    if (n < sizeof chunk - 1) break;  // the end of the file within the chunk
  }
  int c = getc_unlocked(fp);
  if (c == EOF && line.empty()) {
    if (ferror_unlocked(fp)) {
      std::clearerr(fp);
      return IOS_READ_ERROR;
    }
    u->after_endfile = true;
    return IOS_EOF;
  }
  bool too_long = false;
  // Characters gather in CHUNK and go to LINE a chunk at a time.
  std::size_t held = 0;
  for (; c != EOF && c != '\n'; c = getc_unlocked(fp)) {
    if (line.size() + held < MAX_TEXT_RECORD) {
      chunk[held++] = static_cast<char>(c);
      if (held == sizeof chunk) {
        line.append(chunk, held);
        held = 0;
      }
      continue;
    }
    line.append(chunk, held);
    held = 0;
    if (c == '\r' && ends_line_after_cr(fp)) {
      line.push_back('\r');  // a CR LF at the limit is the line end, as an LF there is
      break;
    }
    too_long = true;
    if (!u->regular) {  // a pipe or device may never end the line: the rest is the next record
      std::ungetc(c, fp);
      break;
    }
  }
  line.append(chunk, held);
  if (c == EOF && ferror_unlocked(fp)) {
    std::clearerr(fp);
    return IOS_READ_ERROR;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (too_long) {
    line.clear();
    return IOS_RECORD_TOO_LONG;
  }
  return IOS_OK;
}

int write_record(int unit, std::span<const std::byte> data) {
  if (unit < 0) return IOS_BAD_UNIT;
  Unit* u = find(unit);
  if (int s = check_sequential(u, Form::Unformatted)) return s;
  if (data.size() > std::size_t(std::numeric_limits<std::int32_t>::max())) return IOS_RECORD_OVERFLOW;
  if (int s = prepare_write(*u)) return s;
  const auto n = static_cast<std::uint32_t>(data.size());
  const unsigned char marker[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                   static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
  if (int s = write_bytes(*u, marker, 4)) return s;
  if (int s = write_bytes(*u, data.data(), data.size())) return s;
  return write_bytes(*u, marker, 4);
}

int read_record(int unit, std::vector<std::byte>& data) {
  data.clear();
  if (unit < 0) return IOS_BAD_UNIT;
  Unit* u = find(unit);
  if (int s = check_sequential(u, Form::Unformatted)) return s;
  if (int s = prepare_read(*u)) return s;
  std::FILE* fp = u->fp;
  unsigned char m[4];
  const std::size_t got = std::fread(m, 1, 4, fp);
  if (got == 0 && std::feof(fp)) {
    u->after_endfile = true;
    return IOS_EOF;
  }
  if (got != 4) return ferror_unlocked(fp) ? (std::clearerr(fp), IOS_READ_ERROR) : IOS_BAD_UNFORMATTED;
  const std::int64_t n = marker_value(m);
  if (n < 0) return IOS_BAD_UNFORMATTED;
  if (u->regular) {  // the record and its closing marker must lie inside the file
    struct stat st;
    const off_t pos = ftello(fp);
    if (pos < 0 || ::fstat(u->fd, &st) != 0) return IOS_READ_ERROR;
    if (n + 4 > st.st_size - pos) return IOS_BAD_UNFORMATTED;
  }
  // Read in pieces so that a damaged count on a stream sizes no allocation beyond the data present.
  constexpr std::int64_t piece = std::int64_t{1} << 20;
  for (std::int64_t done = 0; done < n;) {
    const std::int64_t k = std::min(piece, n - done);
    data.resize(std::size_t(done + k));
    if (std::fread(data.data() + done, 1, std::size_t(k), fp) != std::size_t(k)) {
      data.clear();
      return ferror_unlocked(fp) ? (std::clearerr(fp), IOS_READ_ERROR) : IOS_BAD_UNFORMATTED;
    }
    done += k;
  }
  unsigned char t[4];
  if (std::fread(t, 1, 4, fp) != 4 || std::memcmp(m, t, 4) != 0) {
    data.clear();
    return IOS_BAD_UNFORMATTED;
  }
  return IOS_OK;
}

namespace {

int check_direct(const Unit* u, std::int64_t rec, std::size_t n, bool writing) {
  if (!u) return IOS_NOT_OPEN;
  if (u->access != Access::Direct) return IOS_MIXED_ACCESS;
  if (writing ? !u->can_write : !u->can_read) return writing ? IOS_READONLY : IOS_NOT_FOR_READING;
  if (rec < 1 || rec - 1 > std::numeric_limits<off_t>::max() / u->recl - 1) return IOS_BAD_RECORD_NUMBER;
  if (n > std::uint64_t(u->recl)) return writing ? IOS_RECORD_OVERFLOW : IOS_END_OF_RECORD;
  return IOS_OK;
}

}  // namespace

int write_direct(int unit, std::int64_t rec, std::span<const std::byte> data) {
  if (unit < 0) return IOS_BAD_UNIT;
  const Unit* u = find(unit);
  if (int s = check_direct(u, rec, data.size(), true)) return s;
  // A full record goes out as it is; a shorter one is padded in a copy.
  std::vector<std::byte> padded;
  std::span<const std::byte> record = data;
  if (data.size() < std::size_t(u->recl)) {
    padded.assign(std::size_t(u->recl), std::byte(u->form == Form::Formatted ? ' ' : 0));
    std::copy(data.begin(), data.end(), padded.begin());
    record = padded;
  }
  off_t at = off_t(rec - 1) * u->recl;
  for (std::size_t done = 0; done < record.size();) {
    const ssize_t k = ::pwrite(u->fd, record.data() + done, record.size() - done, at + off_t(done));
    if (k < 0) {
      if (errno == EINTR) continue;
      return write_status_of(errno);
    }
    if (k == 0) return IOS_WRITE_ERROR;
    done += std::size_t(k);
  }
  return IOS_OK;
}

int read_direct(int unit, std::int64_t rec, std::span<std::byte> data) {
  if (unit < 0) return IOS_BAD_UNIT;
  const Unit* u = find(unit);
  if (int s = check_direct(u, rec, data.size(), false)) return s;
  const off_t at = off_t(rec - 1) * u->recl;
  struct stat st;
  if (::fstat(u->fd, &st) != 0) return IOS_READ_ERROR;
  if (at >= st.st_size || at + off_t(data.size()) > st.st_size) return IOS_EOF;
  for (std::size_t done = 0; done < data.size();) {
    const ssize_t k = ::pread(u->fd, data.data() + done, data.size() - done, at + off_t(done));
    if (k < 0) {
      if (errno == EINTR) continue;
      return IOS_READ_ERROR;
    }
    if (k == 0) return IOS_EOF;
    done += std::size_t(k);
  }
  return IOS_OK;
}

void exit_program(int code) {
  close_all();
  const LostData& failed = unit_table().first_loss;
  if (failed.status != IOS_OK) {
    // A listing or file cut short by a full disk must not pass for a good run.
    std::fprintf(stderr, "Unit %d%s%s%s could not be written completely, I/O status %d\n", failed.unit,
                 failed.name.empty() ? "" : " (", failed.name.c_str(), failed.name.empty() ? "" : ")", failed.status);
    std::fflush(stderr);
    if (code == 0) code = 1;
  }
  std::exit(code);
}

}  // namespace platform::recio

// runenv/config.cpp: the configuration file: CFGRED (locate, read, include, echo), CFGGET, CFGFLD,
// MEMSIZ, and the ini lookups GetIniValue, GetInstallHome, GETINI and GETHOM.
//
// Record layout of the file: column 1 a mark ("." drops the record), column 2 unused, columns 3..72 the
// 70-character line. A stored line beginning with "@" includes the file named by its characters 2..70.
#include "runenv/config.hpp"

#include <algorithm>
#include <vector>

#include "platform/edit.hpp"
#include "platform/os.hpp"
#include "platform/recio.hpp"
#include "platform/window.hpp"
#include "runenv/fields.hpp"
#include "runenv/files.hpp"
#include "runenv/host.hpp"
#include "runenv/store.hpp"
#include "runenv/text.hpp"

namespace runenv {

namespace io = platform::recio;

namespace {

constexpr std::size_t kWidth = CFGCOM::kWidth;
constexpr std::size_t kDirWidth = 80;

/// "MSIZE-" lines of these sibling programs of the product family are kept besides the program's own.
constexpr std::string_view kSiblingPrograms[] = {"TOLMAR", "TREMAL", "VELDO"};

/// One candidate of the configuration file: directory (80), name (30), extension (4). A directory that
/// came longer than its field is refused rather than cut.
struct Candidate {
  std::string dir = std::string(kDirWidth, ' '), name = std::string(30, ' '), ext = std::string(4, ' ');
  bool too_long = false;
};

/// State of one reading call.
struct Reading {
  std::string program;       // trimmed program name
  bool print = false, readall = false, last_stored = false;
};

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

/// Sets the switches of a CONFIG-OPTIONS line: blank-delimited words in characters 16..70.
void read_options(std::string_view line, Reading& r) {
  const std::string_view words = line.substr(15);
  if (words.find(" PRINT ") != std::string_view::npos) r.print = true;
  if (words.find(" NOPRINT ") != std::string_view::npos) r.print = false;
  if (words.find(" READALL ") != std::string_view::npos) r.readall = true;
  if (words.find(" NOREADALL ") != std::string_view::npos) r.readall = false;
}

/// Whether a judged line is kept: everything but the "MSIZE-" lines of other programs.
bool keep_judged(std::string_view line, const Reading& r) {
  if (!starts_with(line, "MSIZE-")) return true;
  if (starts_with(line.substr(6), r.program)) return true;
  return std::any_of(std::begin(kSiblingPrograms), std::end(kSiblingPrograms),
                     [&](std::string_view sib) { return starts_with(line.substr(6), sib); });
}

/// Reads the records of the file open on UNIT and appends the lines to keep; closes the unit.
void read_lines(std::int32_t unit, Reading& r) {
  CFGCOM& c = cfgcom();
  std::string record;
  while (c.count < CFGCOM::kLines && io::read_line(unit, record) == 0) {
    if (!record.empty() && record[0] == '.') continue;
    const std::string line = fit(record.size() > 2 ? std::string_view(record).substr(2) : std::string_view(), kWidth);
    if (starts_with(line, "CONFIG-OPTIONS")) read_options(line, r);
    bool store = false;
    if (r.readall) {
      store = true;
    } else if (line[0] == ' ') {
      store = r.last_stored;
    } else {
      store = keep_judged(line, r);
      r.last_stored = store;
    }
    if (store) c.lines[static_cast<std::size_t>(c.count++)] = line;
  }
  std::int32_t ios = 0;
  CLOSUN(unit, ios);
}

std::vector<Candidate> candidates() {
  std::vector<Candidate> list;
  std::optional<std::string> named = GetIniValue("GENERAL", "KORVATEL_PSW", "KORVATEL.INI");
  if (!named || trimmed_length(*named) == 0) named = GetIniValue("VELDO", "VELDO_PSW", "VELDO.INI");
  if (named && trimmed_length(*named) > 0) {
    // The value names the file itself: the only candidate is entry 1 with blank name and extension.
    list.resize(2);
    list[1].dir = fit(*named, kDirWidth);
    list[1].too_long = trimmed_length(*named) > kDirWidth;   // entry 0 stays blank: not tried
    return list;
  }
  std::string home(platform::os::DEFAULT_HOME);
  bool home_too_long = false;
  if (const std::optional<std::string> h = GetInstallHome(); h && trimmed_length(*h) > 0) {
    home = std::string(trimmed(*h));
    home_too_long = home.size() > kDirWidth;
  }
  list.resize(3);
  for (int i = 0; i < 3; ++i) {
    Candidate& e = list[static_cast<std::size_t>(i)];
    e.dir = fit(i < 2 ? home : std::string(platform::os::DEFAULT_HOME), kDirWidth);
    e.too_long = i < 2 && home_too_long;
    e.name = fit(i == 0 ? "/etc/lconfig" : "/etc/vldcnfg", 30);
    e.ext = fit(i == 0 ? ".cfg" : "", 4);
  }
  return list;
}

void defer(std::string_view text, std::string_view file) {
  std::vector<std::string> line{fit(std::string(text) + fit(file, 84), DEFBUF::kTextWidth)};
  std::int32_t got = 0, flag = 0;
  DEFMSG("APPEND", "CFGFIL", line, 1, got, flag);
}

/// Writes config.dbg in the working folder: the directories, the line count and every stored line.
void write_echo(std::int32_t unit, const Candidate& entry0, const Candidate& opened) {
  std::int32_t ios = 0;
  OPENSF(unit, "", "config", ".dbg", "NEW", "FORMATTED", ios);
  if (ios != 0) return;
  const CFGCOM& c = cfgcom();
  if (trimmed_length(entry0.dir) > 0) io::write_line(unit, " Private directory: " + entry0.dir);
  io::write_line(unit, " Config directory : " + opened.dir);
  io::write_line(unit, " No of lines      : " + platform::edit::fmt_i(c.count, 10));
  for (std::int32_t i = 0; i < c.count; ++i) io::write_line(unit, "     " + c.lines[static_cast<std::size_t>(i)]);
  CLOSUN(unit, ios);
}

/// Tabs, line feeds and carriage returns in the stored lines become blanks.
void blank_controls() {
  CFGCOM& c = cfgcom();
  for (std::int32_t i = 0; i < c.count; ++i)
    for (char& ch : c.lines[static_cast<std::size_t>(i)])
      if (ch == '\t' || ch == '\n' || ch == '\r') ch = ' ';
}

}  // namespace

CFGCOM& cfgcom() {
  static CFGCOM area;
  return area;
}

void CFGRED(std::int32_t IUNIT, std::string_view REQUEST, std::int32_t& ISTAT) {
  if (same_field(REQUEST, "GET-STATUS")) {
    ISTAT = cfgcom().read_called ? 1 : -1;
    blank_controls();
    return;
  }
  cfgcom().read_called = true;
  Reading r;
  r.program = std::string(trimmed(REQUEST));
  CFGCOM& c = cfgcom();
  c.count = 0;

  const std::vector<Candidate> list = candidates();
  const std::size_t first = list.size() == 2 ? 1 : 0;
  std::int32_t ios = 0;
  const Candidate* opened = nullptr;
  for (std::size_t i = first; i < list.size(); ++i) {
    const Candidate& e = list[i];
    std::string full(kMaxFileName, ' ');
    FILNAM(e.dir, e.name, e.ext, full);
    if (e.too_long)
      ios = io::IOS_NAME_ERROR;   // a cut directory would name another file
    else
      OPENSF(IUNIT, e.dir, e.name, e.ext, "READ", "FORMATTED", ios);
    if (ios == 0) {
      defer(" Configuration file opened: ", full);
      opened = &e;
      break;
    }
    if (i != 0) defer(" Configuration file failed: ", full);
  }
  if (!opened) {
    ISTAT = -std::abs(ios);
    blank_controls();
    return;
  }
  ISTAT = 0;
  read_lines(IUNIT, r);
  // Include lines: each stored "@" line not yet examined, in order; included lines are appended and
  // examined in their turn. A file that does not open is skipped silently.
  for (std::int32_t i = 0; i < c.count; ++i) {
    const std::string& line = c.lines[static_cast<std::size_t>(i)];
    if (line[0] != '@') continue;
    OPENSF(IUNIT, "", std::string_view(line).substr(1), "", "READ", "FORMATTED", ios);
    if (ios == 0) read_lines(IUNIT, r);
  }
  if (r.print) write_echo(IUNIT, list[0], *opened);
  blank_controls();
}

void CFGFLD(std::string_view MODE, std::string& LINE, std::int32_t N, std::string& TEXT) {
  // Start and end of each blank-separated word of LINE.
  std::vector<std::pair<std::size_t, std::size_t>> words;
  for (std::size_t pos = 0; pos < LINE.size();) {
    if (LINE[pos] == ' ') { ++pos; continue; }
    const std::size_t end = std::min(LINE.find(' ', pos), LINE.size());
    words.emplace_back(pos, end);
    pos = end;
  }
  const std::size_t n = static_cast<std::size_t>(std::max(N, 0));
  const std::string_view mode = trimmed(MODE);
  if (mode == "GET") {
    assign_field(TEXT, "");
    if (n < words.size()) assign_field(TEXT, std::string_view(LINE).substr(words[n].first, words[n].second - words[n].first));
  } else if (mode == "PUT") {
    std::size_t pos = 0;
    std::string tail;
    if (n < words.size()) {
      pos = words[n].first;
    } else {
      pos = words.empty() ? 0 : words.back().second + 1;
      for (std::size_t w = words.size(); w < n; ++w) tail += ", ";
    }
    tail += trimmed(TEXT);
    if (pos < LINE.size()) LINE.replace(pos, std::string::npos, fit(tail, LINE.size() - pos));
  }
}

void CFGGET(std::string_view REQUEST, std::string_view KEY, std::span<std::string> VALUES, std::int32_t N,
            std::int32_t& NFOUND) {
  const std::size_t nvalues = std::min<std::size_t>(static_cast<std::size_t>(std::max(N, 0)), VALUES.size());
  for (std::size_t i = 0; i < nvalues; ++i) assign_field(VALUES[i], "");
  NFOUND = 0;
  const std::string_view request = trimmed(REQUEST);
  std::string search(trimmed(KEY));
  if (request == "GET") search += ' ';
  else if (request == "GET-TAIL") search += ':';
  const CFGCOM& c = cfgcom();
  const auto matches = [&](std::int32_t i) { return starts_with(c.lines[static_cast<std::size_t>(i)], search); };

  if (request == "IDENTS") {
    for (std::int32_t i = 0; i < c.count && static_cast<std::size_t>(NFOUND) < nvalues; ++i) {
      if (!matches(i)) continue;
      const std::string& line = c.lines[static_cast<std::size_t>(i)];
      assign_field(VALUES[static_cast<std::size_t>(NFOUND++)], line.substr(0, line.find(' ')));
    }
  } else if (request == "GET-TAIL") {
    for (std::int32_t i = 0; i < c.count && nvalues > 0; ++i) {
      if (!matches(i)) continue;
      const std::string& line = c.lines[static_cast<std::size_t>(i)];
      const std::size_t colon = line.find(':');
      if (colon + 1 >= line.size()) continue;   // a ":" in the last column gives no value
      const std::size_t from = colon + 1;
      const std::size_t to = line[from] == ' ' ? line.size() : std::min(line.find(' ', from), line.size());
      assign_field(VALUES[0], std::string_view(line).substr(from, to - from));
      NFOUND = 1;
      break;
    }
  } else if (request == "GET") {
    for (std::int32_t i = 0; i < c.count; ++i) {
      if (!matches(i)) continue;
      // The key line's words after the key, then the words of its continuation lines.
      std::int32_t next = 0;   // values filled so far, by position
      std::int32_t first_word = 1;
      for (std::int32_t j = i; j < c.count; ++j) {
        if (j > i && c.lines[static_cast<std::size_t>(j)][0] != ' ') break;
        std::string line = c.lines[static_cast<std::size_t>(j)];
        for (std::int32_t w = first_word; static_cast<std::size_t>(next) < nvalues; ++w) {
          std::string& value = VALUES[static_cast<std::size_t>(next)];
          CFGFLD("GET", line, w, value);
          if (trimmed_length(value) == 0) break;
          NFOUND = ++next;
        }
        first_word = 0;
      }
      break;
    }
  }
  for (std::size_t i = 0; i < nvalues; ++i)
    if (trimmed_length(VALUES[i]) == 0) assign_field(VALUES[i], ",");
}

void MEMSIZ(std::string_view ITEM, std::int32_t& SIZE) {
  std::string program(20, ' '), computer(80, ' ');
  PGMNAM("GET", program);
  HOSTNM(computer);
  const std::string prog(trimmed(program));
  const std::string host_key = std::string(trimmed(computer)) + "=";
  std::vector<std::string> keys;
  if (trimmed_length(ITEM) > 0) keys.push_back("MSIZE-" + prog + "-" + std::string(trimmed(ITEM)));
  keys.push_back("MSIZE-" + prog);
  keys.push_back("MSIZE");
  const auto read_int = [](std::string_view text) {
    std::int32_t ierr = 0;
    const std::int32_t v = TXRINT(text, ierr);
    return ierr == 0 ? v : 0;
  };
  SIZE = 0;
  for (const std::string& key : keys) {
    std::vector<std::string> values(30, std::string(50, ' '));
    std::int32_t found = 0;
    CFGGET("GET", key, values, 30, found);
    if (found <= 0) continue;
    const std::int32_t plain = read_int(values[0]);
    std::int32_t on_computer = 0;
    for (const std::string& v : values)
      if (starts_with(v, host_key)) on_computer = read_int(std::string_view(v).substr(host_key.size()));
    if (on_computer != 0) { SIZE = on_computer; return; }
    if (plain != 0) { SIZE = plain; return; }
  }
}

std::optional<std::string> GetIniValue(std::string_view section, std::string_view key, std::string_view file) {
  std::string value = platform::window::profile_string(section, key, "notfound", file);
  if (value == "notfound") return std::nullopt;
  if (value.size() > 254) value.resize(254);
  return value;
}

std::optional<std::string> GetInstallHome() {
  std::optional<std::string> home = GetIniValue("General", "KORVATEL_HOME", "korvatel.ini");
  if (!home) home = GetIniValue("Veldo", "VELDO_HOME", "veldo.ini");
  return home;
}

void GETINI(std::string_view SECTION, std::string_view KEY, std::string_view FILE, std::string& VALUE) {
  const std::optional<std::string> v = GetIniValue(trimmed(SECTION), trimmed(KEY), trimmed(FILE));
  assign_field(VALUE, v ? *v : std::string());
}

void GETHOM(std::string& VALUE) {
  const std::optional<std::string> v = GetInstallHome();
  assign_field(VALUE, v ? *v : std::string());
}

}  // namespace runenv

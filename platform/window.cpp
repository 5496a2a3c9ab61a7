// platform/window.cpp: the window, message box and profile (ini) string stand-ins. No window exists: its
// handles are 0. A message box is one line on standard error. Profile strings are read from ini files of
// "[section]" lines and "key=value" lines; sections and keys match ignoring case, ";" starts a comment line,
// and a value in a pair of quotes is given without them.
#include "platform/window.hpp"

#include "platform/os.hpp"
#include "platform/recio.hpp"

#include <dirent.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace platform::window {
namespace {

constexpr std::size_t MAX_PROFILE_VALUE = 254;  // the callers' buffer of 255 with its NUL

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string_view trim(std::string_view s, std::string_view blanks = " \t\r\n") {
  const std::size_t b = s.find_first_not_of(blanks);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

std::string home_folder() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  struct passwd pw, *found = nullptr;
  char buf[4096];
  if (::getpwuid_r(::geteuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir) return found->pw_dir;
  return {};
}

// A bare name is looked for in WINDIR, else in the home folder, its name matched ignoring case (an exact
// match first). A name with a folder in it is taken as it stands. "" when there is no such file.
std::string ini_path(std::string_view file) {
  const std::string name(trim(file, std::string_view(" \t\r\n\0", 5)));
  if (name.empty() || name.find('\0') != std::string::npos) return {};
  if (name.find('/') != std::string::npos) return name;
  const char* windir = std::getenv("WINDIR");
  const std::string folder = windir && *windir ? std::string(windir) : home_folder();
  if (folder.empty()) return {};
  if (::access((folder + "/" + name).c_str(), R_OK) == 0) return folder + "/" + name;
  std::string found;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const struct dirent* e = ::readdir(d)) {
      if (same_ignoring_case(e->d_name, name)) {
        found = folder + "/" + e->d_name;
        break;
      }
    }
    ::closedir(d);
  }
  return found;
}

std::string cut(std::string_view s) { return std::string(s.substr(0, MAX_PROFILE_VALUE)); }

// A value enclosed in a pair of double or single quotes is given without them (a path with blanks).
std::string_view unquoted(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

}  // namespace

std::int64_t create_frame_window(std::string_view, std::string_view) { return 0; }

std::int64_t instance_handle() { return 0; }

int message_box(std::string_view caption, std::string_view text) {
  std::string line(caption);
  if (!line.empty()) line += ": ";
  const std::size_t start = line.size();
  line += trim(text, std::string_view(" \t\r\n\0", 5));
  for (std::size_t i = start; i < line.size(); ++i)
    if (line[i] == '\r' || line[i] == '\n') line[i] = ' ';  // one line, whatever the text holds
  line += '\n';
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  return 1;
}

std::string profile_string(std::string_view section, std::string_view key, std::string_view default_value,
                           std::string_view file) {
  const std::string path = ini_path(file);
  if (path.empty()) return cut(default_value);
  // Only a regular file, line by line within the record I/O layer's line limit.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(os::open_regular_for_reading(path), &std::fclose);
  if (!in) return cut(default_value);
  const std::string_view want_section = trim(section), want_key = trim(key);
  bool in_section = false;
  std::string line;
  while (os::read_line(in.get(), line, recio::MAX_TEXT_RECORD) == os::LineRead::Line) {
    const std::string_view l = trim(line);
    if (l.empty() || l.front() == ';') continue;
    if (l.front() == '[') {
      const std::size_t close = l.find(']');
      in_section = close != std::string_view::npos && same_ignoring_case(trim(l.substr(1, close - 1)), want_section);
      continue;
    }
    if (!in_section) continue;
    const std::size_t eq = l.find('=');
    if (eq != std::string_view::npos && same_ignoring_case(trim(l.substr(0, eq)), want_key))
      return cut(unquoted(trim(l.substr(eq + 1))));
  }
  return cut(default_value);
}

}  // namespace platform::window

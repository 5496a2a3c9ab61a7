// platform/os.cpp: operating-system facts and services on Linux: host, user, processor and system texts,
// the network adapters' hardware addresses, process id, environment, clocks, CPU time, anonymous memory,
// rename and remove. Queries that fail give an empty answer; nothing here reports or stops.
#include "platform/os.hpp"

#include <fcntl.h>
#include <malloc.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#ifndef KELDAR_BUILD_DATE
#define KELDAR_BUILD_DATE __DATE__
#endif

namespace platform::os {
namespace {

// The system calls take NUL-ended names: a name holding a NUL byte would name another file.
bool usable_path(std::string_view p) { return !p.empty() && p.find('\0') == std::string_view::npos; }

}  // namespace

std::string host_name() {
  char buf[256] = {};
  if (::gethostname(buf, sizeof buf - 1) != 0) return {};
  std::string s(buf);
  if (s.size() > 50) s.resize(50);
  return s;
}

std::string user_name() {
  // From the account database only: the name goes into scratch-file names, and an environment variable
  // could put a path separator there.
  struct passwd pw, *found = nullptr;
  char buf[4096];
  if (::getpwuid_r(::geteuid(), &pw, buf, sizeof buf, &found) != 0 || !found || !found->pw_name) return {};
  return found->pw_name;
}

std::string account_name() { return {}; }

int processor_type() {
#if defined(__x86_64__)
  return 8664;
#elif defined(__i386__)
  return 386;
#elif defined(__aarch64__)
  return 64;
#else
  return 0;
#endif
}

std::string os_text() {
  struct utsname u;
  unsigned major = 0, minor = 0, patch = 0;
  if (::uname(&u) == 0) std::sscanf(u.release, "%u.%u.%u", &major, &minor, &patch);
  char buf[64];
  std::snprintf(buf, sizeof buf, "Linux %u.%u [%u]", major, minor, patch);
  return buf;
}

std::vector<std::array<std::uint8_t, 6>> adapter_addresses() {
  std::vector<std::array<std::uint8_t, 6>> out;
  struct ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return out;
  for (const struct ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET || (a->ifa_flags & IFF_LOOPBACK)) continue;
    const auto* ll = reinterpret_cast<const struct sockaddr_ll*>(a->ifa_addr);
    if (ll->sll_halen != 6) continue;  // tunnels and the like have no 6-byte hardware address
    std::array<std::uint8_t, 6> mac;
    std::memcpy(mac.data(), ll->sll_addr, 6);
    out.push_back(mac);
  }
  ::freeifaddrs(list);
  return out;
}

std::int32_t process_id() { return static_cast<std::int32_t>(::getpid() & 0x7FFFFFFF); }

std::string env_value(std::string_view name) {
  if (name.size() > 79 || !usable_path(name)) return {};
  const char* v = std::getenv(std::string(name).c_str());
  return v ? std::string(v) : std::string();
}

DateTime now() {
  struct timespec ts;
  ::clock_gettime(CLOCK_REALTIME, &ts);
  struct tm t;
  ::localtime_r(&ts.tv_sec, &t);
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
          static_cast<int>(ts.tv_nsec / 1000000)};
}

std::int64_t clock_count() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t{ts.tv_sec} * 1000000 + ts.tv_nsec / 1000;
}

std::int64_t clock_rate() { return 1000000; }

double cpu_seconds() {
  struct timespec ts;
  if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return 0.0;
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void keep_freed_memory() {
  // Blocks up to 1 GB come from the heap, and the heap's top is given back only above 2 GB free.
  ::mallopt(M_MMAP_THRESHOLD, 1 << 30);
  ::mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
}

void* alloc_memory(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void free_memory(void* p, std::size_t bytes) {
  if (p && bytes > 0) ::munmap(p, bytes);
}

int rename_file(std::string_view from, std::string_view to) {
  if (!usable_path(from) || !usable_path(to)) return EINVAL;
  return std::rename(std::string(from).c_str(), std::string(to).c_str()) == 0 ? 0 : errno;
}

int remove_file(std::string_view path) {
  if (!usable_path(path)) return EINVAL;
  return std::remove(std::string(path).c_str()) == 0 ? 0 : errno;
}

int file_exists(std::string_view path) {
  if (!usable_path(path)) return ENOENT;
  struct stat st;
  return ::stat(std::string(path).c_str(), &st) == 0 ? 0 : errno;
}

PathKind path_kind(std::string_view path) {
  if (!usable_path(path)) return PathKind::Missing;
  struct stat st;
  if (::lstat(std::string(path).c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? PathKind::Missing : PathKind::Unknown;
  if (S_ISLNK(st.st_mode)) return PathKind::Link;
  return S_ISREG(st.st_mode) ? PathKind::Regular : PathKind::Other;
}

std::FILE* open_regular_for_reading(std::string_view path) {
  if (!usable_path(path)) return nullptr;
  const int fd = ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, "r");
  if (!f) ::close(fd);
  return f;
}

FolderLock lock_working_folder() {
  // The folder itself is locked: no lock file is left behind, and the lock goes with the process.
  const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FolderLock::Unsupported;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return FolderLock::Held;
  const int error = errno;
  ::close(fd);
  return error == EWOULDBLOCK ? FolderLock::Busy : FolderLock::Unsupported;
}

LineRead read_line(std::FILE* f, std::string& line, std::size_t limit) {
  line.clear();
  int c = std::fgetc(f);
  if (c == EOF) return LineRead::End;
  for (; c != EOF && c != '\n'; c = std::fgetc(f)) {
    if (line.size() >= limit && c == '\r') {
      // A CR LF at the limit is the line end, as an LF there is (the CR is kept).
      const int next = std::fgetc(f);
      if (next == '\n' || next == EOF) {
        line.push_back('\r');
        return LineRead::Line;
      }
      std::ungetc(next, f);
      return LineRead::TooLong;
    }
    if (line.size() >= limit) {
      std::ungetc(c, f);
      return LineRead::TooLong;
    }
    line.push_back(static_cast<char>(c));
  }
  return LineRead::Line;
}

const char* build_date() { return KELDAR_BUILD_DATE; }

}  // namespace platform::os

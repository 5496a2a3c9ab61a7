// dhs/raw_file.cpp: the raw file layer on POSIX calls: open, positioned word transfers, commit, close,
// error texts and rename. The swap flag table keeps one flag for every handle the layer has returned.
#include "dhs/raw_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace dhs {

namespace {

std::vector<std::int32_t> swap_flags(100, 0);  // indexed by handle; grows with the handles returned

bool swapped(std::int64_t handle) {
  return handle >= 0 && static_cast<std::size_t>(handle) < swap_flags.size() &&
         swap_flags[static_cast<std::size_t>(handle)] != 0;
}

/// The name without trailing blanks and NULs (never below one character), or nothing when over 512
/// characters or holding a NUL byte inside (the system would take the name only up to it: another file).
std::optional<std::string> system_name(const std::string& name) {
  std::size_t n = name.size();
  while (n > 1 && (name[n - 1] == ' ' || name[n - 1] == '\0')) --n;
  if (n > RAW_NAME_MAX || name.find('\0') < n) return std::nullopt;
  return name.substr(0, n);
}

bool holds_nul(const std::string& name) {
  const std::size_t last = name.find_last_not_of(std::string(" \0", 2));
  return last != std::string::npos && name.find('\0') < last;
}

int open_flags(std::int32_t code) {
  switch (code) {
    case 1: return O_RDWR | O_CREAT | O_EXCL;  // NEW
    case 2: return O_RDWR;                     // OLD
    case 3: return O_RDWR | O_CREAT;           // UNKNOWN
    case 5: return O_RDWR | O_CREAT | O_EXCL;  // SCRATCH
    case 6: return O_RDONLY;                   // READ
    default: return -1;
  }
}

// Reverses every 4-byte group of the first BYTES bytes (a trailing part counts as a group).
void reverse_groups(std::span<std::int64_t> buffer, std::size_t bytes) {
  auto* p = reinterpret_cast<unsigned char*>(buffer.data());
  const std::size_t groups = (bytes + 3) / 4;
  for (std::size_t g = 0; g < groups; ++g) std::reverse(p + 4 * g, p + 4 * g + 4);
}

}  // namespace

int cio_open(std::int32_t code, std::int64_t& err, std::int64_t& handle, std::int64_t& words,
             const std::string& name) {
  err = 0;
  handle = 0;
  words = 0;
  const std::optional<std::string> path = system_name(name);
  const int flags = open_flags(code);
  if (!path || flags < 0) {
    handle = -1;
    if (holds_nul(name)) err = EINVAL;
    return 0;
  }
  // Without blocking, so that a named pipe cannot hold the open; a pipe, socket or folder is refused.
  int fd = ::open(path->c_str(), flags | O_CLOEXEC | O_NONBLOCK, S_IRUSR | S_IWUSR);
  if (fd >= 0) {
    struct stat st;
    const int kind = ::fstat(fd, &st) != 0            ? errno
                     : S_ISDIR(st.st_mode)               ? EISDIR
                     : S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) ? ESPIPE
                                                         : 0;
    if (kind != 0 || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
      err = kind != 0 ? kind : errno;
      ::close(fd);
      handle = -1;
      return 0;
    }
  }
  if (fd == 0) {  // handles are above 0: move it off standard input
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 1);
    ::close(fd);
    fd = moved;
  }
  if (fd < 0) {
    err = errno;
    handle = fd;
    return 0;
  }
  if (code == 5) ::unlink(path->c_str());  // a scratch file goes when its handle is closed
  const off_t end = ::lseek(fd, 0, SEEK_END);
  words = end > 0 ? static_cast<std::int64_t>(end) / 8 : 0;
  if (static_cast<std::size_t>(fd) >= swap_flags.size()) swap_flags.resize(static_cast<std::size_t>(fd) + 1, 0);
  swap_flags[static_cast<std::size_t>(fd)] = 0;
  handle = fd;
  return 0;
}

void cio_setswap(std::int64_t handle, std::int32_t flag) {
  if (handle < 0 || handle > INT32_MAX) return;
  if (static_cast<std::size_t>(handle) >= swap_flags.size()) swap_flags.resize(static_cast<std::size_t>(handle) + 1, 0);
  swap_flags[static_cast<std::size_t>(handle)] = flag;
}

void cio_transfer(std::int64_t handle, std::int64_t direction, std::int64_t position, std::int64_t nw,
                  std::span<std::int64_t> buffer, std::int64_t& err, std::int64_t& count) {
  err = 0;
  const int fd = static_cast<int>(static_cast<std::int32_t>(handle));  // the handle's low 4 bytes
  const bool write = direction == 1;
  if (nw < 0 || position < 0 || position > INT64_MAX / 8) {
    err = EINVAL;
    count = -1;
    return;
  }
  if (write && swapped(fd)) {  // a file of the other byte order is only read
    err = EPERM;
    count = -1;
    return;
  }
  const std::int64_t words = std::min({nw, RAW_TRANSFER_MAX, static_cast<std::int64_t>(buffer.size())});
  const std::size_t bytes = static_cast<std::size_t>(8 * words);
  auto* p = reinterpret_cast<char*>(buffer.data());
  std::size_t done = 0;
  int fail = 0;
  while (done < bytes) {
    const off_t at = static_cast<off_t>(8 * position) + static_cast<off_t>(done);
    const ssize_t r = write ? ::pwrite(fd, p + done, bytes - done, at) : ::pread(fd, p + done, bytes - done, at);
    if (r < 0) {
      if (errno == EINTR) continue;
      fail = errno;
      break;
    }
    if (r == 0) break;  // end of file (read) or nothing more accepted (write)
    done += static_cast<std::size_t>(r);
  }
  if (!write && done > 0 && swapped(fd)) reverse_groups(buffer, done);
  if (fail != 0 && done == 0) {
    err = fail;
    count = -1;
    return;
  }
  err = fail;
  count = static_cast<std::int64_t>(done / 8);
}

void cio_commit(std::int64_t handle, std::int64_t& err, std::int64_t& result) {
  err = 0;
  const int fd = static_cast<int>(static_cast<std::int32_t>(handle));
  // A file without a name (a scratch file loses its name at the open) is read by nobody once its handle
  // is closed, nor after a crash: there is nothing to force to the device, and forcing it costs a wait
  // for the disk that grows with the file.
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0) {
    result = 0;
    return;
  }
  result = ::fsync(fd);
  if (result < 0) err = errno;
}

void cio_close(std::int64_t handle, std::int64_t& err, std::int64_t& result) {
  err = 0;
  result = ::close(static_cast<int>(static_cast<std::int32_t>(handle)));
  if (result < 0) err = errno;
}

void cio_errtext(std::int32_t errnum, std::string& text) {
  const char* message = std::strerror(errnum);
  const std::size_t n = std::min(std::strlen(message), text.size());
  std::fill(text.begin(), text.end(), '\0');
  std::copy(message, message + n, text.begin());
}

void cio_rename(const std::string& old_name, const std::string& new_name, std::int64_t& err,
                std::int64_t& status) {
  err = 0;
  const std::optional<std::string> from = system_name(old_name), to = system_name(new_name);
  if (!from || !to) {
    status = -17;
    return;
  }
  // One file under two names: moving it onto itself would remove it.
  struct stat a, b;
  if (*from == *to || (::lstat(from->c_str(), &a) == 0 && ::lstat(to->c_str(), &b) == 0 && a.st_dev == b.st_dev &&
                       a.st_ino == b.st_ino)) {
    status = 0;
    return;
  }
  if (::faccessat(AT_FDCWD, from->c_str(), F_OK, AT_SYMLINK_NOFOLLOW) != 0) {
    // No such file: nothing to move. Any other failure of the test leaves the name unknown: a failure.
    if (errno == ENOENT) {
      status = 1;
    } else {
      err = errno;
      status = -1;
    }
    return;
  }
  struct stat self;
  if (::lstat(from->c_str(), &self) == 0 && !S_ISLNK(self.st_mode) && ::access(from->c_str(), W_OK) != 0) {
    err = errno;
    status = -18;
    return;
  }
  if (::faccessat(AT_FDCWD, to->c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0 && ::unlink(to->c_str()) != 0) {
    err = errno;
    status = -16;
    return;
  }
  if (::rename(from->c_str(), to->c_str()) != 0) {
    err = errno;
    status = -1;
    return;
  }
  status = 0;
}

}  // namespace dhs

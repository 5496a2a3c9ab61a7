// tests/common/test_support.cpp: temporary folders, file reading and command running for tests.
#include "common/test_support.hpp"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace keldar_test {

namespace {

/// A fresh folder "keldar-test-XXXXXX" in the temporary folder (TMPDIR, else /tmp).
std::string fresh_folder() {
  // mkdtemp needs the six X at the end and overwrites them in place, so templ holds the real name
  // afterwards.
  std::string templ = (std::filesystem::temp_directory_path() / "keldar-test-XXXXXX").string();
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return templ;
}

}  // namespace

TempDir::TempDir() : path_(fresh_folder()) {
  // Must be read before the change of folder, or the destructor would have nowhere to go back to.
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  // The error_code overloads report failures without throwing, as a destructor must not throw
  // here.
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

ChildTempRoot::ChildTempRoot() : path_(fresh_folder()) {
  // Copied at once, since setenv may invalidate the pointer getenv returned. The flag tells an
  // unset TMPDIR from an empty one.
  if (const char* before = std::getenv("TMPDIR")) {
    previous_ = before;
    had_previous_ = true;
  }
  setenv("TMPDIR", path_.c_str(), 1);
}

ChildTempRoot::~ChildTempRoot() {
  if (had_previous_) setenv("TMPDIR", previous_.c_str(), 1);
  else unsetenv("TMPDIR");
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  // A file that cannot be opened yields an empty string, not an error.
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

void write_file(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

CommandResult run_command(const std::string& command) {
  const std::string out_file = "cmd-out.txt", err_file = "cmd-err.txt";
  // The parentheses make the redirections cover a compound command such as "a; b" as a whole.
  const std::string full = "(" + command + ") >" + out_file + " 2>" + err_file;
  const int raw = std::system(full.c_str());
  // An exit code of -1 means the shell did not end by a normal exit.
  CommandResult r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(out_file), read_file(err_file)};
  std::remove(out_file.c_str());
  std::remove(err_file.c_str());
  return r;
}

CommandResult run_command_with_file_limit(const std::string& command, std::uint64_t bytes) {
  rlimit before{};
  if (::getrlimit(RLIMIT_FSIZE, &before) != 0) return {-1, "", "getrlimit failed"};
  rlimit limit = before;
  // Only the soft limit is lowered; the hard limit stays, so an unprivileged process can raise it
  // again afterwards.
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  // An ignored signal stays ignored across fork and exec, so the command sees a failed write
  // instead of being killed. The limit also holds for the two capture files.
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  CommandResult r{-1, "", "setrlimit failed"};
  if (::setrlimit(RLIMIT_FSIZE, &limit) == 0) {
    r = run_command(command);  // the command inherits both
    ::setrlimit(RLIMIT_FSIZE, &before);
  }
  std::signal(SIGXFSZ, handler);
  return r;
}

}  // namespace keldar_test

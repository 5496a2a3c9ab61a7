// tests/common/test_support.hpp: helpers shared by the test binaries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace keldar_test {

/// A fresh folder under the system's temporary folder; the constructor makes it the working folder,
/// the destructor goes back and removes it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
 private:
  std::string path_, previous_;
};

/// For a test whose child process ends the run before its own folders are removed (a death test, a forked
/// child): a fresh folder, made and removed by the parent, that is TMPDIR while it lives, so that every
/// temporary folder and scratch file of the child lies in it. The destructor sets TMPDIR back and removes
/// the folder with whatever the child left there.
class ChildTempRoot {
 public:
  ChildTempRoot();
  ~ChildTempRoot();
  ChildTempRoot(const ChildTempRoot&) = delete;
  ChildTempRoot& operator=(const ChildTempRoot&) = delete;
  const std::string& path() const { return path_; }
 private:
  std::string path_, previous_;
  bool had_previous_ = false;
};

std::string read_file(const std::string& path);
std::vector<std::string> read_lines(const std::string& path);
void write_file(const std::string& path, const std::string& content);

struct CommandResult { int exit_code; std::string out, err; };
/// Runs COMMAND with /bin/sh in the working folder and captures its standard output and error.
CommandResult run_command(const std::string& command);
/// The same with each file the command writes limited to BYTES, as a full disk ends it: a write past the
/// limit fails (EFBIG, its signal ignored) and the command goes on.
CommandResult run_command_with_file_limit(const std::string& command, std::uint64_t bytes);

}  // namespace keldar_test

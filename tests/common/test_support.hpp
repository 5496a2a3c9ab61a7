// tests/common/test_support.hpp: helpers shared by the test binaries.
#pragma once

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

std::string read_file(const std::string& path);
std::vector<std::string> read_lines(const std::string& path);
void write_file(const std::string& path, const std::string& content);

struct CommandResult { int exit_code; std::string out, err; };
/// Runs COMMAND with /bin/sh in the working folder and captures its standard output and error.
CommandResult run_command(const std::string& command);

}  // namespace keldar_test

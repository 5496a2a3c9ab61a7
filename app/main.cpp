// app/main.cpp: the process entry. Hands the process arguments to the front end as one command line,
// each argument's value as the user typed it.
#include <cstdio>
#include <string>

#include "platform/os.hpp"
#include "platform/window.hpp"
#include "runenv/frame.hpp"

namespace {

// The shell has already removed the user's quotes: a value holding a blank or a "/" is quoted again, so
// that the front end reads it whole ("/PREFIX=/data/run1/" stays one value).
std::string joined_argument(const std::string& arg) {
  const std::size_t eq = arg.find('=');
  if (arg.empty() || arg[0] != '/' || eq == std::string::npos || eq + 1 >= arg.size()) return arg;
  const std::string value = arg.substr(eq + 1);
  if (value[0] == '\'' || value[0] == '"' || value.find_first_of(" \t/") == std::string::npos) return arg;
  const char quote = value.find('\'') == std::string::npos ? '\'' : '"';
  return arg.substr(0, eq + 1) + quote + value + quote;
}

}  // namespace

int main(int argc, char** argv) {
  // Two runs in one folder would move each other's listing, work database and sub-model aside: a second
  // run stops here, before it touches any file.
  if (platform::os::lock_working_folder() == platform::os::FolderLock::Busy) {
    std::fputs("KELDAR: another run is going on in this folder; this run stops and changes nothing.\n", stderr);
    return 1;
  }
  platform::os::keep_freed_memory();
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += joined_argument(argv[i]);
  }
  const runenv::TextIn text = argc > 1 ? runenv::TextIn(command_line) : std::nullopt;
  return runenv::WinMain(platform::window::instance_handle(), 0, text, 0);
}

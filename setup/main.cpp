// setup/main.cpp: the process entry. Hands the process arguments, joined with single blanks, to the
// front end as the command line.
#include <string>

#include "platform/window.hpp"
#include "runenv/frame.hpp"

int main(int argc, char** argv) {
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }
  const runenv::TextIn text = argc > 1 ? runenv::TextIn(command_line) : std::nullopt;
  return runenv::WinMain(platform::window::instance_handle(), 0, text, 0);
}

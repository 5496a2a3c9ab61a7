// runenv/cmdline_output.hpp: output of the command-line parser, shared by its files (not a public header).
#pragma once

#include <string>
#include <string_view>

namespace runenv {

/// Writes S on the process's standard output at once.
void print_arg_text(std::string_view s);
/// Makes MESSAGE the pending parser message, cut to the pending text's capacity (its line end kept).
void set_arg_message(std::string message);

}  // namespace runenv

// runenv/argfile.cpp: the argument file named by ARGFILE. Only lines in sections named like the program or
// VELDO apply; each is read as arguments, and values already stored are never replaced by the file.
#include <cstdio>
#include <new>

#include "platform/os.hpp"
#include "runenv/cmdline.hpp"
#include "runenv/cmdline_output.hpp"

namespace runenv {

namespace {

// Lines are read in chunks of at most 255 characters; the rest of a longer line is a further line.
constexpr std::size_t line_capacity = 255;

// Next chunk of a line, its line end included when it fits; false at the end of the file.
bool read_chunk(std::FILE* f, std::string& chunk) {
  chunk.clear();
  int c = 0;
  while (chunk.size() < line_capacity && (c = std::fgetc(f)) != EOF) {
    chunk += static_cast<char>(c);
    if (c == '\n') break;
  }
  const std::size_t nul = chunk.find('\0');   // a line is a NUL-terminated text
  if (nul != std::string::npos) chunk.resize(nul);
  return !(chunk.empty() && c == EOF);
}

}  // namespace

std::int32_t ReadArgFile(TextIn program) {
  std::int32_t status = 0;
  const Text file = GetArgValue("ARGFILE", status);
  if (status == -99) return -99;
  if (!file) return -1;
  ArgStore& st = arg_store();
  // Only a regular file: a device could feed the reader for ever, a named pipe hold the open.
  std::FILE* f = platform::os::open_regular_for_reading(*file);
  try {
    if (!f) {
      if (st.arginfo > 1) print_arg_text("Arg. file :  " + *file + " not found\n");
      return -1;
    }
    if (st.arginfo > 1) print_arg_text("Reading arg. file:  " + *file + " \n");
    st.replace = 0;
    std::int32_t total = 0;
    bool applies = false;
    std::string chunk;
    while (read_chunk(f, chunk)) {
      std::size_t p = 0;
      while (p < chunk.size() && is_white(chunk[p])) ++p;
      if (p == chunk.size()) continue;
      const std::string_view line = std::string_view(chunk).substr(p);
      if (line[0] == '[') {
        // The section name runs to "]", else to the end of the chunk with its line end.
        const std::size_t close = line.find(']');
        const std::string_view section = line.substr(1, close == std::string_view::npos ? line.npos : close - 1);
        applies = EqualNoCase(section, program) || EqualNoCase(section, "VELDO");
        continue;
      }
      if (!applies) continue;
      const std::int32_t errors = TokenizeArgs(line[0] == '/' ? std::string(line) : std::string("/").append(line));
      if (errors == -99) {
        st.replace = 1;
        std::fclose(f);
        return -99;
      }
      if (errors > 0) total += errors;
      if (errors != 0 && st.arginfo > 0) {
        set_arg_message("Cannot interpret: " + std::string(line) + "\n");
        FlushArgMessage();
      }
    }
    std::fclose(f);
    st.replace = 1;
    return total;
  } catch (const std::bad_alloc&) {
    if (f) std::fclose(f);
    st.replace = 1;
    return -99;
  }
}

}  // namespace runenv

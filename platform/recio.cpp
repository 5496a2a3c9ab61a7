// platform/recio.cpp: the record-oriented I/O run time (first cut: units 5 and 6 only).
#include "platform/recio.hpp"

#include <cstdio>
#include <cstdlib>

namespace platform::recio {

int write_line(int unit, std::string_view line) {
  if (unit != 6) return IOS_NOT_OPEN;
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  return IOS_OK;
}

void exit_program(int code) {
  std::fflush(nullptr);
  std::exit(code);
}

}  // namespace platform::recio

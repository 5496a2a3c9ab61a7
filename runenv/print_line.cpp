// runenv/print_line.cpp: PRTLIN, one listing line of at most 132 characters on unit 6.
#include "runenv/print_line.hpp"

#include <algorithm>

#include "platform/edit.hpp"
#include "platform/recio.hpp"

namespace runenv {

void PRTLIN(std::string& LINE, std::int32_t N) {
  constexpr int unit = 6;
  namespace io = platform::recio;
  namespace ed = platform::edit;
  if (N > 132) {
    for (int i = 0; i < 3; ++i) io::write_line(unit, "");
    io::write_line(unit, "  ***WARNING*** FROM PRINT MODULE. ");
    io::write_line(unit, " NEXT LINE HAS " + ed::fmt_i(N, 4) + " CHARACTERS - TRUNCATED TO" + ed::fmt_i(132, 4));
  }
  // The leading blank counts toward the 132-character record, so at most 131 characters of LINE go
  // in: N = 200 gives 131. A negative N becomes 0 and writes a lone blank.
  const std::size_t n = static_cast<std::size_t>(std::clamp<std::int32_t>(N, 0, 131));
  std::string record(1, ' ');
  record += LINE.substr(0, std::min(n, LINE.size()));
  // Pads when LINE is shorter than n: N = 10 with 4 characters still gives 11.
  record.resize(1 + n, ' ');
  io::write_line(unit, record);
  // Overwrites in place, so LINE keeps its length for the caller.
  std::fill(LINE.begin(), LINE.end(), ' ');
}

}  // namespace runenv

// runenv/print_line.hpp: the print-line writer of the data handling system and the element library.
#pragma once

#include <cstdint>
#include <string>

namespace runenv {

/// Writes one record on unit 6: a blank and the first min(N, 131) characters of LINE (blank-padded when
/// LINE is shorter); with N above 132 a warning block comes first. Then blanks the whole of LINE.
void PRTLIN(std::string& LINE, std::int32_t N);

}  // namespace runenv

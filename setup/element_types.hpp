// setup/element_types.hpp: the element type table of the model files. Codes 1 to 70 and the general
// hexahedra 100 to 163; each defined type has a four-letter name, a node count and a class (9 beams,
// 2 and 3 shells, 13 layered shells, 5 solids; the other classes are not searched).
#pragma once

#include <cstdint>
#include <string>

namespace setup {

/// Table index of type IELTYP (1..70 itself, 71 for 100..163); status 0 for a defined type, else -1.
void ELBCHK(std::int32_t IELTYP, std::int32_t& INDEX, std::int32_t& STATUS);
/// Number of nodes (-1 variable; 21 plus the one-bits of IELTYP - 100 for the general hexahedra); 0 and
/// status -1 for an invalid type.
void ELBNNE(std::int32_t IELTYP, std::int32_t& NODES, std::int32_t& STATUS);
/// Class code 0..14; 0 and status -1 for an invalid type.
void ELBCLS(std::int32_t IELTYP, std::int32_t& CLASS, std::int32_t& STATUS);
/// The four-letter name, blank-padded to NAME's length; "NONE" and status -1 for an invalid type.
void ELBNAM(std::int32_t IELTYP, std::string& NAME, std::int32_t& STATUS);

}  // namespace setup

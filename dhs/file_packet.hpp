// dhs/file_packet.hpp (internal to dhs/): the file layer's view of a file packet. A packet is 19 words of
// the buffer area's word area from its start index; the file layer owns words 1 to 7:
//   w1 end of data in words (negative: the highest word end seen so far, reads not cut)
//   w2 next word position of a sequential file, from 1      w3 unit number
//   w4 sector size (direct) or record length (sequential) in words
//   w5 organisation: 1 sequential, 2 direct                 w6 transfer status word (-1: no count running)
//   w7 raw handle (direct) or unit (sequential)
// Example: MD-file 2 starts at index 20; its w7 is word 26 of the word area.
#pragma once

#include <cstdint>
#include <optional>

#include "dhs/dhs.hpp"
#include "platform/one_based.hpp"

namespace dhs {

using Packet = platform::OneBased<std::int64_t>;

/// The packet that starts at word INDEX, or nothing when its 19 words do not lie in the word area.
inline std::optional<Packet> packet_at(std::int64_t index) {
  if (index < 1 || index > BufferArea::STORAGE - BufferArea::PACKET + 1) return std::nullopt;
  return Packet(std::span<std::int64_t>(dhscom().AREA.W).subspan(static_cast<std::size_t>(index - 1),
                                                                 BufferArea::PACKET));
}

/// Packet index -> file number: the packet's 19-word slot, counted from 1.
inline std::int64_t file_number(std::int64_t index) { return (index + BufferArea::PACKET - 1) / BufferArea::PACKET; }

/// |V|, with the most negative value kept out of range instead of overflowing.
inline std::int64_t magnitude(std::int64_t v) { return v == INT64_MIN ? INT64_MAX : (v < 0 ? -v : v); }

}  // namespace dhs

// The control block: word-for-word layout and initial values.
#include <gtest/gtest.h>

#include <cstring>

#include "dhs/dhs.hpp"

namespace {

// Word n (1-based) of the control block as laid out word for word.
std::int64_t block_word(std::int64_t n) {
  std::int64_t w;
  std::memcpy(&w, reinterpret_cast<const char*>(&dhs::dhscom()) + 8 * (n - 1), 8);
  return w;
}

TEST(ControlBlock, InitialWordsInOrder) {
  // IERR IW MAXSUB NWORK NCDA NMDF NSF NIWORK, nine general switches, four trace switches
  const std::int64_t head[] = {0, 6, 36, 1000000, 0, 0, 0, 1000000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (std::int64_t i = 0; i < 21; ++i) EXPECT_EQ(block_word(i + 1), head[i]) << "word " << i + 1;
  // buffer area: LENGT NEXT chain-head NWR buffers NMDF NSF NCDF packet-length, then the word area
  const std::int64_t area[] = {1000000, 0, 0, 1024, 0, 0, 0, 0, 19};
  for (std::int64_t i = 0; i < 9; ++i) EXPECT_EQ(block_word(22 + i), area[i]) << "area word " << i + 1;
  const std::int64_t after = 22 + 9 + 1000000;  // first word behind the word area
  for (std::int64_t i = 0; i < 8; ++i) EXPECT_EQ(block_word(after + i), 0) << "working word " << i + 1;
  // NWS DIRTRA LENEXT NBYIN NIPRL LMASY LASY LZERO IZERO
  const std::int64_t tail[] = {64, 16000, 0, 8, 1, 0, 0, -1, 0};
  for (std::int64_t i = 0; i < 9; ++i) EXPECT_EQ(block_word(after + 8 + i), tail[i]) << "parameter " << i + 1;
}

}  // namespace

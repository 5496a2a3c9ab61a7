// runenv/store.hpp: exit, the standard unit pair, the program name, the keyword store, the batch-run
// test and the deferred message buffer: small process-wide services of the run environment.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace runenv {

/// The standard unit pair: input unit 5 and print unit 6 at load.
struct UNTCOM {
  std::int32_t input = 5;
  std::int32_t print = 6;
};
UNTCOM& untcom();

/// The keyword store: up to 100 pairs of 90-character name and value; entries are never removed.
struct KEYCOM {
  static constexpr int kEntries = 100, kWidth = 90;
  std::array<std::string, kEntries> names, values;
  std::int32_t count = 0;
};
KEYCOM& keycom();

/// The deferred message buffer: 120 records of an 8-character tag and a 132-character text, in order.
struct DEFBUF {
  static constexpr int kRecords = 120, kTagWidth = 8, kTextWidth = 132;
  std::array<std::string, kRecords> tags, texts;
  std::int32_t count = 0;
};
DEFBUF& defbuf();

/// Ends the process with exit code ICODE after every open unit is written and closed.
[[noreturn]] void EXITRC(std::int32_t ICODE);
/// MODE 1 stores the unit pair, MODE 2 fetches it; other modes do nothing.
void IOUNIT(std::int32_t MODE, std::int32_t& INUNIT, std::int32_t& PRUNIT);
/// OPT beginning with P or p stores NAME (20 characters; a blank NAME changes nothing); any other OPT
/// fetches the stored name into NAME (cut or padded).
void PGMNAM(std::string_view OPT, std::string& NAME);
/// OPT "PUT" stores VALUE under NAME (a 101st name is ignored); "GET" fetches it (blank when absent).
void KEYVAL(std::string_view OPT, std::string_view NAME, std::string& VALUE);
/// True when the run is a batch run: the frame's batch mode, RUN-MODE=BATCH, BATCH=ON, INTERFACE or
/// INTER = LINE on the command line, or BATCH ON in the keyword store. Decided once, at the first call.
bool BATCHQ();
/// The frame's batch flag (1 at load: this program's entry always runs in batch mode); the frame set-up
/// passes its flag here before anything asks BATCHQ.
void set_frame_batch(std::int32_t flag);
/// Deferred lines under a tag. OPT "CLEAR" (blank TAG: all), "APPEND" NLINES of LINES, "GET" up to
/// NLINES into LINES (NGOT found), "PRINT" on the print unit. IFLAG -1 when the buffer or LINES was too
/// small; LINES is never read or written beyond its size.
void DEFMSG(std::string_view OPT, std::string_view TAG, std::span<std::string> LINES, std::int32_t NLINES,
            std::int32_t& NGOT, std::int32_t& IFLAG);

}  // namespace runenv

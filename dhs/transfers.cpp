// dhs/transfers.cpp: transfers of an opened file through its packet. Direct files move whole sectors of
// words at a word address through the raw layer (IOUT00 / IINP00); sequential files move records of
// NWS words through the record I/O run time (ITPO00 / ITPI00, ITPR00, ITPB00). Also the transfer status
// word, commit, close, the file length and direct-access records through the run time (IRDW00).
#include <algorithm>
#include <cerrno>
#include <vector>

#include "dhs/dhs.hpp"
#include "dhs/file_packet.hpp"
#include "dhs/raw_file.hpp"
#include "dhs/report.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"
#include "runenv/files.hpp"
#include "runenv/print_line.hpp"

namespace dhs {

namespace {

using platform::edit::fmt_i;
namespace recio = platform::recio;

constexpr std::int64_t WRITE = 1, READ = 2;        // directions of the raw layer
constexpr std::int64_t SEQUENTIAL = 1, DIRECT = 2;  // packet word 5

std::int64_t write_failure = 0;  // the system's error number of the last direct write or commit that failed

std::span<std::byte> bytes_of(std::span<std::int64_t> words, std::int64_t n) {
  const auto k = static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, static_cast<std::int64_t>(words.size())));
  return std::as_writable_bytes(words.first(k));
}

// Report of a wrong argument: header, the line to CMSG00, then with " *** " to the print-line writer.
std::int64_t argument_report(bool write, const std::string& text, std::int64_t code) {
  print(write ? " ** ERROR ** : Error detected in IOUT00 " : " ** ERROR ** : Error detected in IOUT00( module IINP00) ");
  std::string line = message_line(text);
  CMSG00(line);
  mark_stars(line);
  runenv::PRTLIN(line, static_cast<std::int32_t>(MESSAGE_LINE));
  return code;
}

// IOUT00 and IINP00: INDU negative writes, otherwise reads.
std::int64_t direct_transfer(std::int64_t INDU, std::int64_t NW, std::span<std::int64_t> buffer, std::int64_t IADR,
                             std::int64_t IX) {
  const std::int64_t k = magnitude(INDU);
  if (k < 1) return argument_report(false, "     INDU equal 0 " + fmt_i(k, 10), -1);
  const bool write = INDU < 0;
  const std::optional<Packet> p = packet_at(k);
  if (!p) return argument_report(write, "     INDU beyond buffer area " + fmt_i(k, 10), -1);
  Packet w = *p;
  const std::int64_t NWS = w[4];
  if (NWS < 1) return argument_report(write, "     NWS less equal 0 " + fmt_i(NWS, 10), -1);
  if (IADR % NWS != 0) return argument_report(write, "     Transfer address not at start of sector : " + fmt_i(IADR, 10), -1);
  if (NW == 0) return argument_report(write, "     Warning: Called with zero words", 0);
  if (NW < 0) return argument_report(write, "     NW less than 0 " + fmt_i(NW, 10), -1);
  // Address plus count (rounded up to whole sectors) must stay a word address.
  if (NW > INT64_MAX - NWS || IADR > INT64_MAX - NWS - NW)
    return argument_report(write, "     Address plus length too large " + fmt_i(IADR, 20) + fmt_i(NW, 20), -1);

  std::int64_t count = NW;
  if (write) {
    if (NW % NWS != 0) count = NW + (NWS - NW % NWS);  // whole sectors
  } else if (w[1] >= 0 && IADR + NW > w[1]) {
    count = w[1] - IADR;  // up to the end of data
    if (count <= 0) return -3;
  }
  std::int64_t err = 0, c = 0;
  cio_transfer(w[7], write ? WRITE : READ, IADR, count, buffer, err, c);
  if (write && err != 0) write_failure = err;

  if (c > 0) {
    if (const std::optional<Packet> counting = packet_at(IX); counting && (*counting)[6] >= 0) (*counting)[6] += c;
    const std::int64_t e = w[1];
    if (e < 0 && IADR + c > -e) w[1] = -(IADR + c);
    if (e >= 0 && write && IADR + c > e) w[1] = IADR + c;
    return c;
  }
  if (!write && c == 0) return -3;

  std::int64_t result = write && c == 0 ? -100 : c;
  std::string line = message_line(
      (write ? "     Error status from direct access CIO write:" + fmt_i(c, 5) + " File" + fmt_i(w[7], 10)
             : "     Error status from direct access CIO read:" + fmt_i(c, 5) + " File" + fmt_i(w[7], 5)) +
      " Pointer" + fmt_i(IADR, 15) + " Length" + fmt_i(count, 10) + " Errno:" + fmt_i(err, 10));
  print(write ? " *** ERROR ***  Error detected in IOUT00 " : " *** ERROR ***  Error detected in IOUT00( module IINP00) ");
  CMSG00(line);
  mark_stars(line);
  runenv::PRTLIN(line, static_cast<std::int32_t>(MESSAGE_LINE));
  put_errno_text(line, err);
  log_and_print(line, before_nul(line));
  if (err == ENOSPC) {
    result = -7;
    dhscom().IERR = -7;
  }
  return result;
}

// ITPO00 and ITPI00: INDU negative writes, otherwise reads one record of NWS words.
std::int64_t sequential_record(std::int64_t INDU, std::span<std::int64_t> buffer) {
  const bool write = INDU < 0;
  const std::optional<Packet> p = packet_at(magnitude(INDU));
  if (!p) return -1;
  Packet w = *p;
  const auto unit = static_cast<std::int32_t>(w[3]);
  const std::int64_t NWS = w[4];
  if (NWS < 1 || static_cast<std::uint64_t>(NWS) > buffer.size()) {
    // A short buffer would give a short record while the full length is reported.
    print(write ? " *** ERROR ***  Error detected in ITPO00" : " *** ERROR ***  Error detected in ITPI00");
    std::string line = message_line("     Buffer of" + fmt_i(static_cast<std::int64_t>(buffer.size()), 12) +
                                    " words for records of" + fmt_i(NWS, 12) + " words");
    log_and_print(line, MESSAGE_LINE);
    return -1;
  }
  int s;
  if (write) {
    s = recio::write_record(unit, bytes_of(buffer, NWS));
  } else {
    std::vector<std::byte> record;
    s = recio::read_record(unit, record);
    const std::span<std::byte> into = bytes_of(buffer, NWS);
    if (s == recio::IOS_OK) {
      if (record.size() < into.size()) s = recio::IOS_END_OF_RECORD;  // the record is shorter than NWS words
      else std::copy_n(record.begin(), into.size(), into.begin());
    }
  }
  if (s == recio::IOS_OK) {
    if (w[6] >= 0) w[6] += NWS;
    const std::int64_t end = w[2] + NWS - 1;
    if (write) w[1] = end;
    else if (w[1] < 0 && end > -w[1]) w[1] = -end;
    w[2] += NWS;
    return NWS;
  }
  std::string line = message_line(write ? "     Error writing on unit : " + fmt_i(unit, 10) + ". Status is :" + fmt_i(s, 10)
                                        : "     Error reading on unit:" + fmt_i(unit, 10) + ". Status is:" + fmt_i(s, 10));
  print(write ? " *** ERROR ***  Error detected in ITPO00" : " *** ERROR ***  Error detected in ITPI00");
  CMSG00(line);
  mark_stars(line);
  runenv::PRTLIN(line, static_cast<std::int32_t>(MESSAGE_LINE));
  put_status_text(line, s);
  log_and_print(line, runenv::trimmed_length(line));
  return -s;
}

}  // namespace

void put_status_text(std::string& LINE, std::int32_t S) {
  std::string text(MESSAGE_LINE - 5, ' ');
  runenv::IOSTXT(S, text);
  put_text_at_column_6(LINE, text);
}

std::int64_t IINP00(std::int64_t INDU, std::int64_t NW, std::span<std::int64_t> BUFFER, std::int64_t IADR, std::int64_t IX) {
  return direct_transfer(INDU, NW, BUFFER, IADR, IX);
}

std::int64_t IOUT00(std::int64_t INDU, std::int64_t NW, std::span<std::int64_t> BUFFER, std::int64_t IADR, std::int64_t IX) {
  return direct_transfer(INDU == INT64_MIN ? INT64_MAX : -INDU, NW, BUFFER, IADR, IX);
}

std::int64_t ITPI00(std::int64_t INDU, std::span<std::int64_t> BUFFER) { return sequential_record(INDU, BUFFER); }

std::int64_t ITPO00(std::int64_t INDU, std::span<std::int64_t> BUFFER) {
  return sequential_record(INDU == INT64_MIN ? INT64_MAX : -INDU, BUFFER);
}

namespace {

// Rewind (true) or backspace (false) of a sequential file, with the report of a failure.
std::int64_t position_sequential(std::int64_t INDU, bool rewind) {
  const std::optional<Packet> p = packet_at(magnitude(INDU));
  if (!p) return -1;
  Packet w = *p;
  const auto unit = static_cast<std::int32_t>(w[3]);
  const int s = rewind ? recio::rewind(unit) : recio::backspace(unit);
  if (s == recio::IOS_OK) {
    w[2] = rewind ? 1 : std::max<std::int64_t>(1, w[2] - w[4]);
    return 0;
  }
  std::string line = message_line((rewind ? "     Error rewinding unit:" : "     Error backspaceing unit:") +
                                  fmt_i(unit, 10) + ". Status is:" + fmt_i(s, 10));
  print(rewind ? "  ** ERROR **   Error detected in ITPR00" : "  ** ERROR **  Error detected in ITPB00");
  if (rewind) mark_stars(line);
  log_and_print(line, MESSAGE_LINE);
  put_status_text(line, s);
  log_and_print(line, MESSAGE_LINE);
  return -s;
}

}  // namespace

std::int64_t ITPR00(std::int64_t INDU) { return position_sequential(INDU, true); }

std::int64_t ITPB00(std::int64_t INDU) { return position_sequential(INDU, false); }

std::int64_t ISCL00(std::int64_t IX) {
  if (const std::optional<Packet> p = packet_at(IX)) (*p)[6] = 0;
  return 0;
}

std::int64_t IWAT00(std::int64_t IX) {
  if (const std::optional<Packet> p = packet_at(IX)) (*p)[6] = -1;
  return 0;
}

std::int64_t ICHK00(std::int64_t INDU, std::int64_t IX) {
  const std::optional<Packet> file = packet_at(magnitude(INDU));
  if (!file || (*file)[6] < 0) return 0;
  const std::optional<Packet> counting = packet_at(IX);
  if (!counting) return 0;
  const std::int64_t n = (*counting)[6];
  (*counting)[6] = 0;
  return n;
}

std::int64_t ILEN00(std::int64_t INDU) {
  const std::optional<Packet> p = packet_at(magnitude(INDU));
  if (!p) return 0;
  if ((*p)[6] >= 0) (*p)[6] = 0;
  return magnitude((*p)[1]);
}

std::int64_t ICMT00(std::int64_t INDU) {
  const std::optional<Packet> p = packet_at(magnitude(INDU));
  if (!p || (*p)[5] != DIRECT) return 0;  // sequential, or a packet never opened: nothing to commit
  std::int64_t err = 0, result = 0;
  cio_commit((*p)[7], err, result);
  if (err != 0) write_failure = err;
  return result;
}

std::int64_t last_write_failure() { return write_failure; }

std::int64_t ICLS00(std::int64_t INDU) {
  const std::optional<Packet> p = packet_at(magnitude(INDU));
  if (!p) return 0;
  if ((*p)[5] == SEQUENTIAL) {
    recio::close(static_cast<std::int32_t>((*p)[7]));  // a scratch file goes, a named one stays
  } else if ((*p)[5] == DIRECT) {  // a packet never opened holds no handle (0 would be standard input)
    std::int64_t err = 0, result = 0;
    cio_close((*p)[7], err, result);
  }
  return 0;
}

std::int64_t IRDW00(std::int64_t OP, std::int32_t IUNIT, std::int64_t IREC, std::span<std::int64_t> BUFFER, std::int64_t NW) {
  int s;
  if (OP == 1) s = recio::write_direct(IUNIT, IREC, bytes_of(BUFFER, NW));
  else if (OP == 2) s = recio::read_direct(IUNIT, IREC, bytes_of(BUFFER, NW));
  else return -999;
  if (s == recio::IOS_EOF || s == recio::IOS_RECORD_NOT_FOUND) return -3;
  return s;
}

}  // namespace dhs

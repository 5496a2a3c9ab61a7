// dhs/file_open.cpp: ICAT00 opens every file of the data handling system, sequential through the record
// I/O run time or direct through the raw layer; it names scratch files, recognises results files of the
// other byte order and fills words 1 to 7 of the file packet. DAOP00 moves a file aside to ".bak".
#include <cerrno>
#include <cstring>

#include "dhs/dhs.hpp"
#include "dhs/file_packet.hpp"
#include "dhs/raw_file.hpp"
#include "dhs/report.hpp"
#include "iftoolkit/start_count.hpp"
#include "platform/edit.hpp"
#include "platform/os.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"
#include "runenv/files.hpp"
#include "runenv/install.hpp"
#include "runenv/text.hpp"

namespace dhs {

namespace {

using platform::edit::fmt_i;
namespace recio = platform::recio;

constexpr std::size_t NAME_FIELD = 260;  // longest file name the layer opens
constexpr std::int64_t SEQUENTIAL = 1, DIRECT = 2;
constexpr std::int64_t MAX_SEQUENTIAL = 1000000000;      // callers take it as the mark of a sequential file
constexpr std::int64_t MAX_DIRECT = 137438952960;        // 2^37 - 512 words

enum class Form { General, Scratch, Unknown };

struct Request {
  Form form;
  std::int64_t indu, nws, unit, istat, iorg;
  std::string name;  // as given
};

std::string status_text(std::int64_t istat) {
  switch (istat) {
    case 1: return "NEW     ";
    case 2: return "OLD     ";
    case 3: return "UNKNOWN ";
    case 5: return "SCRATCH ";
    case 6: return "READ    ";
    default: return "";
  }
}

std::int64_t argument_failure(const std::string& text, std::int64_t code) {
  std::string line = message_line(text);
  print("  ** ERROR **, ICAT00 has detected an error ");
  log_and_print(line, MESSAGE_LINE);
  return code;
}

// The name to open, before it is fitted to the name field: a blank name gets SCR/DHS and the unit; a
// scratch file whose given name holds no path goes behind the scratch prefix.
std::string file_name(const Request& r, bool scratch) {
  std::string name = r.name;
  if (runenv::trimmed_length(name) == 0) name = (scratch ? "SCR" : "DHS") + fmt_i(r.unit, 4, 4);
  const bool has_path = r.name.find_first_of("/\\:") != std::string::npos;
  if (!scratch || has_path) return name;
  std::string prefix(80, ' ');
  runenv::TMPNAM(prefix);
  if ((iftoolkit::VIFFLG() & 1) != 0) {
    const auto both_trimmed = [](const std::string& s) {
      const std::size_t first = s.find_first_not_of(' ');
      return first == std::string::npos ? std::string() : std::string(runenv::trimmed(s.substr(first)));
    };
    return both_trimmed(prefix) + both_trimmed(name) + both_trimmed(fmt_i(iftoolkit::VIFCNT(), 10));
  }
  return std::string(runenv::trimmed(prefix)) + runenv::fit(name, NAME_FIELD);
}

// Sequential open through the run time; returns its I/O status. STATUS may turn from READ into OLD.
int open_sequential(const Request& r, const std::string& name, bool too_long, std::string& status) {
  recio::OpenSpec spec;
  spec.form = recio::Form::Unformatted;
  spec.file = std::string(runenv::trimmed(name));
  if (status == "SCRATCH ") {
    spec.status = recio::Status::Scratch;
    spec.file.clear();
    return recio::open(static_cast<std::int32_t>(r.unit), spec);
  }
  if (status == "READ    ") {
    status = "OLD     ";
    spec.action = recio::Action::Read;
  }
  if (too_long) return recio::IOS_NAME_ERROR;
  if (status == "NEW     " && !spec.file.empty()) {
    std::int32_t ios = 0;
    runenv::RENBAK(spec.file, spec.file + ".bak", ios);  // its result is not looked at
  }
  spec.status = status == "NEW     " ? recio::Status::New : status == "OLD     " ? recio::Status::Old : recio::Status::Unknown;
  return recio::open(static_cast<std::int32_t>(r.unit), spec);
}

// The byte-order test of a results file: its first two words as read natively.
bool written_in_other_order(const std::int64_t words[2]) {
  std::int64_t tag;
  std::memcpy(&tag, "TREM    ", 8);
  if (words[1] == tag && words[0] > 65535) return true;
  // The MD-file routines of this system start a results file with the half-words 2051, "TREM", "AL  ":
  // in the other order the first half-word reads 0x03080000.
  std::int32_t first;
  std::memcpy(&first, words, 4);
  return first == 0x03080000 && std::memcmp(reinterpret_cast<const char*>(words) + 4, "TREMAL  ", 8) == 0;
}

// Opens the file of a checked request sequentially; returns 0 or the failure's code.
std::int64_t open_sequential_file(Request& r, const std::string& name, bool too_long, std::string& status,
                                  std::int64_t& end_of_data, std::int64_t& MXPHYS) {
  const int ios = open_sequential(r, name, too_long, status);
  r.istat = status == "SCRATCH " ? 5 : 0;
  if (ios != recio::IOS_OK) {
    std::string line = message_line("    Seq. QUILLET OPEN failed, IOSTAT = " + fmt_i(ios, 10));
    print(" *** ERROR *** ICAT00 has detected Quillet I/O  error:");
    log_and_print(line, MESSAGE_LINE);
    put_status_text(line, ios);
    log_and_print(line, MESSAGE_LINE);
    return -ios;
  }
  end_of_data = status == "OLD     " ? -1 : 0;
  MXPHYS = MAX_SEQUENTIAL;
  if (dhscom().IPSWSA >= 0)
    print(" Sequential file opened (CNAME,IU,NWS,STATUS) : " + std::string(runenv::trimmed(name)) + " " +
          fmt_i(r.unit, 6) + fmt_i(r.nws, 10) + "   " + status);
  return 0;
}

// Opens the file of a checked request through the raw layer; returns 0 or the negative handle.
std::int64_t open_direct_file(Request& r, std::int64_t code, const std::string& name, bool too_long,
                              const std::string& status, std::int64_t& handle, std::int64_t& end_of_data,
                              std::int64_t& MXPHYS) {
  std::int64_t err = 0, size = 0;
  if (too_long) {
    handle = -1;
    err = ENAMETOOLONG;
  } else {
    cio_open(static_cast<std::int32_t>(code), err, handle, size, name);
  }
  if (handle < 0) {
    std::string line = message_line("     Direct access CIO OPEN failed, IOSTAT = " + fmt_i(handle, 10));
    print(" *** ERROR ***, ICAT00 has detected CIO I/O  error:");
    log_and_print(line, MESSAGE_LINE);
    put_errno_text(line, err);
    log_and_print(line, before_nul(line));
    return handle;
  }
  cio_setswap(handle, 0);
  end_of_data = size;
  if (code != 5) {
    r.istat = size >= 1 ? 3 : 4;
    if ((status == "OLD     " || status == "READ    ") && size == 0) {
      r.istat = 0;
      end_of_data = -1;
    }
  }
  MXPHYS = MAX_DIRECT;
  if (dhscom().IPSWMD >= 0) {
    print(" Direct file opened: " + std::string(runenv::trimmed(name)));
    print(" (IUINP,NWS,IUIDNT,MXPHYS,STATUS) :  " + fmt_i(r.unit, 10) + fmt_i(r.nws, 10) + fmt_i(handle, 6) +
          fmt_i(end_of_data, 20) + "   " + status);
  }
  return 0;
}

// Byte-order test of a results file (a name ending in ".VIN") opened OLD or READ whose file number F is
// to be tested: a file of the other order is read with its 4-byte groups reversed from now on.
void test_byte_order(Request& r, const std::string& name, const std::string& status, std::int64_t handle,
                     std::int64_t f) {
  if (status != "OLD     " && status != "READ    ") return;
  std::string upper = name;
  runenv::UPCASE(upper);
  const std::size_t n = runenv::trimmed_length(upper);
  if (n < 5 || upper.compare(n - 4, 4, ".VIN") != 0 || SWST00(0, f) != -2) return;
  std::int64_t words[2] = {0, 0}, err = 0, count = 0;
  cio_transfer(handle, 2, 0, 2, words, err, count);
  if (!written_in_other_order(words)) return;
  SWST00(2, f);
  cio_setswap(handle, 1);
  if (status == "OLD     ") {
    r.istat = 6;
    print(" File is swapped, only read access is allowed.");
  }
}

std::int64_t open_file(Request& r, std::int64_t& MXPHYS) {
  const std::int64_t code = r.form == Form::Scratch ? 5 : r.form == Form::Unknown ? 3 : r.istat;
  if (r.indu < 1) return argument_failure("     INDU less equal 0 " + fmt_i(r.indu, 10), -1);
  if (!packet_at(r.indu)) return argument_failure("     INDU beyond buffer area " + fmt_i(r.indu, 10), -1);
  if (r.nws < 1) return argument_failure("     NWS less equal 0 " + fmt_i(r.nws, 10), -2);
  std::string status = status_text(code);
  if (r.form == Form::General) {
    if (status.empty()) return argument_failure("     Illegal ISTAT :" + fmt_i(r.istat, 10), -3);
    if (r.iorg != SEQUENTIAL && r.iorg != DIRECT) return argument_failure("     Illegal IORG : " + fmt_i(r.iorg, 10), -4);
  }
  if (r.unit < 0) return argument_failure("     Negative unit number :" + fmt_i(r.unit, 10), -5);

  const std::string full = file_name(r, code == 5);
  const bool too_long = runenv::trimmed_length(full) > NAME_FIELD;  // refused: a cut name may be another file
  const std::string name = runenv::fit(full, NAME_FIELD);
  std::int64_t end_of_data = 0, handle = r.unit;
  const std::int64_t failed =
      r.iorg == SEQUENTIAL ? open_sequential_file(r, name, too_long, status, end_of_data, MXPHYS)
                           : open_direct_file(r, code, name, too_long, status, handle, end_of_data, MXPHYS);
  if (failed != 0) return failed;

  const std::int64_t f = file_number(r.indu);
  if (SWST00(0, f) == 2) SWST00(-2, f);  // found swapped by an earlier opening: test again
  if (r.iorg == DIRECT) test_byte_order(r, name, status, handle, f);
  if (dhscom().IPSWMD >= 0) {
    const std::int64_t state = SWST00(0, f);
    if (state == 1) print(" File is swapped (forced)");
    else if (state == 2) print(" File is swapped (autodetect)");
    else if (state < 0) print(" File is native");
  }
  Packet w = *packet_at(r.indu);
  w[1] = end_of_data;
  w[2] = 1;
  w[3] = r.unit;
  w[4] = r.nws;
  w[5] = r.iorg;
  w[6] = -1;
  w[7] = handle;
  return 0;
}

}  // namespace

std::int64_t ICAT00(std::int64_t INDU, std::int64_t NWS, std::int64_t& MXPHYS, std::int64_t IUINP,
                    const std::string& CNAME, std::int64_t& ISTAT, std::int64_t IORG) {
  Request r{Form::General, INDU, NWS, IUINP, ISTAT, IORG, CNAME};
  const std::int64_t code = open_file(r, MXPHYS);
  ISTAT = r.istat;
  return code;
}

std::int64_t ICAT00(std::int64_t& IUINP, std::int64_t NWS, std::int64_t& MXPHYS) {
  Request r{Form::Scratch, dhscom().AREA.NEXT, NWS, magnitude(IUINP), 5, IUINP < 0 ? SEQUENTIAL : DIRECT, ""};
  const std::int64_t code = open_file(r, MXPHYS);
  IUINP = r.indu;
  return code;
}

std::int64_t ICAT00(std::int64_t& IUINP, std::int64_t NWS, std::int64_t& MXPHYS, const std::string& CNAME) {
  Request r{Form::Unknown, dhscom().AREA.NEXT, NWS, magnitude(IUINP), 3, IUINP < 0 ? SEQUENTIAL : DIRECT, CNAME};
  const std::int64_t code = open_file(r, MXPHYS);
  IUINP = r.indu;
  return code;
}

std::int64_t DAOP00(const std::string& CNAME, std::int64_t ISTAT) {
  if (ISTAT != 1) return 0;
  const std::string name(runenv::trimmed(CNAME));
  if (name.empty()) return 0;
  // Only a regular file (or a link) is moved aside; a device or pipe of that name is opened as it is.
  if (platform::os::path_kind(name) == platform::os::PathKind::Other) return 0;
  std::int64_t err = 0, status = 0;
  cio_rename(name, name + ".bak", err, status);
  if (status >= 0) return 0;
  std::string line = message_line(" *** ERROR ***, DAOP00 has detected CIO Rename  error:");
  log_and_print(line, MESSAGE_LINE);
  put_errno_text(line, err);
  log_and_print(line, before_nul(line));
  return -205;
}

}  // namespace dhs

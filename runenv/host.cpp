// runenv/host.cpp: host facts read once and cached, ENVVAL, WINDUP and WALK, and the system services
// on the platform's OS layer.
#include "runenv/host.hpp"

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/os.hpp"
#include "platform/recio.hpp"
#include "runenv/char_codes.hpp"
#include "runenv/dates.hpp"
#include "runenv/fields.hpp"
#include "runenv/store.hpp"

namespace runenv {

namespace os = platform::os;

namespace {

using Service = void (*)(std::span<std::int32_t>, std::int32_t&);

/// A text read once through SERVICE into a blank field of WIDTH characters, then kept for the run.
struct CachedText {
  std::optional<std::string> text;
  const std::string& get(Service service, std::int32_t width) {
    if (!text) {
      std::vector<std::int32_t> codes(static_cast<std::size_t>(width), ' ');
      std::int32_t len = width;
      service(codes, len);
      text = fit(from_codes(codes, len), static_cast<std::size_t>(width));
    }
    return *text;
  }
};

/// The host facts. Rule: each is read from the system at its first use and kept for the run, so later
/// changes on the machine are not seen.
struct HostFacts {
  CachedText computer, processor, os, user, account;
  std::optional<std::int32_t> host_number;
};
HostFacts g_host;

void write_print_unit(std::string_view line) {
  platform::recio::write_line(untcom().print, line);
}

}  // namespace

void HOSTNM(std::string& NAME) { assign_field(NAME, g_host.computer.get(SysComputerName, 80)); }
void CPUTYP(std::string& TEXT) { assign_field(TEXT, g_host.processor.get(SysProcessorType, 80)); }
void OSNAME(std::string& TEXT) { assign_field(TEXT, g_host.os.get(SysWindowsVersion, 80)); }
void USRNAM(std::string& NAME) { assign_field(NAME, g_host.user.get(SysUserName, 20)); }
void ACCNAM(std::string& NAME) { assign_field(NAME, g_host.account.get(SysAccountName, 80)); }

void HOSTID(std::int32_t& HOSTNO) {
  if (!g_host.host_number) {
    std::int32_t number = 0;
    SysAdapterNumber(number);
    number = std::abs(number);   // bit 31 is cleared, so the value is never the most negative one
    if (number == 0) {
      std::string today(8, ' ');
      DATYMD(today);
      number = std::atoi(today.c_str());
    }
    g_host.host_number = number;
  }
  HOSTNO = *g_host.host_number;
}

void ENVVAL(std::string_view NAME, std::string& VALUE) {
  assign_field(VALUE, "");
  const std::string_view name = trimmed(NAME).substr(0, 255);
  const std::vector<std::int32_t> ncodes = to_codes(name);
  std::vector<std::int32_t> vcodes(std::min<std::size_t>(VALUE.size(), 255), ' ');
  std::int32_t len = static_cast<std::int32_t>(vcodes.size());
  SysEnvValue(ncodes, static_cast<std::int32_t>(ncodes.size()), vcodes, len);
  assign_field(VALUE, from_codes(vcodes, len));
}

void WINDUP() { write_print_unit(" ***** WINDUP DUMMY ROUTINE CALLED"); }

void WALK() {
  const std::string blank8(8, ' ');
  write_print_unit(blank8);
  write_print_unit(blank8);
  write_print_unit(" %PROGRAM WALKBACK BY ROVEZI:WALK:");
  write_print_unit(" _________________________________");
  write_print_unit(blank8);
  write_print_unit(" %NOT IMPLEMENTED");
}

void SysComputerName(std::span<std::int32_t> CODES, std::int32_t& LEN) {
  std::string name = os::host_name().substr(0, 50);
  if (name.empty()) name.push_back(' ');
  put_codes(name, CODES, LEN);
}

void SysProcessorType(std::span<std::int32_t> CODES, std::int32_t& LEN) {
  put_codes(std::to_string(os::processor_type()), CODES, LEN);
}

void SysWindowsVersion(std::span<std::int32_t> CODES, std::int32_t& LEN) { put_codes(os::os_text(), CODES, LEN); }

void SysUserName(std::span<std::int32_t> CODES, std::int32_t& LEN) {
  std::string name = os::user_name().substr(0, 256);
  if (name.empty()) name.push_back(' ');
  put_codes(name, CODES, LEN);
}

void SysAccountName(std::span<std::int32_t>, std::int32_t& LEN) { LEN = 0; }

void SysProcessId(std::int32_t& PID) { PID = os::process_id() & 0x7FFFFFFF; }

void SysEnvValue(std::span<const std::int32_t> NAME, std::int32_t NLEN, std::span<std::int32_t> VALUE,
                 std::int32_t& LEN) {
  const std::string name = from_codes(NAME, NLEN);
  if (name.size() > 79) { LEN = 0; return; }
  put_codes(os::env_value(name), VALUE, LEN);
}

void SysAdapterNumber(std::int32_t& NUMBER) {
  NUMBER = 0;
  std::int32_t first = 0;
  bool answered = false;
  // Every adapter that the OS lists answers its status query; the number comes from address bytes
  // 3, 2, 5, 4 (counted from 0), bit 31 cleared.
  for (const auto& a : os::adapter_addresses()) {
    const std::uint32_t n = (std::uint32_t{a[3]} << 24) | (std::uint32_t{a[2]} << 16) |
                            (std::uint32_t{a[5]} << 8) | std::uint32_t{a[4]};
    NUMBER = static_cast<std::int32_t>(n & 0x7FFFFFFFu);
    if (!answered) { first = NUMBER; answered = true; }
  }
  if (NUMBER <= 0 && answered) NUMBER = -first;
}

void SysRenameBackup(std::span<const std::int32_t> FILE, std::int32_t FLEN, std::span<const std::int32_t> BAK,
                     std::int32_t BLEN, std::int32_t& STATUS) {
  const std::string file = from_codes(FILE, FLEN), bak = from_codes(BAK, BLEN);
  // The name itself is tested (a dangling link is moved too); a device or pipe is left to be opened as it is.
  const os::PathKind kind = os::path_kind(file);
  if (kind == os::PathKind::Missing || kind == os::PathKind::Other) { STATUS = 1; return; }
  if (kind == os::PathKind::Unknown) { STATUS = 0; return; }
  if (os::path_kind(bak) != os::PathKind::Missing && os::remove_file(bak) != 0) { STATUS = -1; return; }
  STATUS = os::rename_file(file, bak) == 0 ? 0 : -1;
}

}  // namespace runenv

// runenv/config.hpp: the installation's configuration file (up to 2000 lines of 70 characters, read once
// by CFGRED), keyword questions on it (CFGGET, CFGFLD), memory sizes from the "MSIZE" keys (MEMSIZ), and
// the ini lookups that locate it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace runenv {

/// The configuration lines, in reading order (included files appended).
struct CFGCOM {
  static constexpr int kLines = 2000, kWidth = 70;
  std::int32_t count = 0;
  std::array<std::string, kLines> lines;
  bool read_called = false;  // CFGRED's "read" flag: a reading call has started in this process
};
CFGCOM& cfgcom();

/// REQUEST "GET-STATUS": ISTAT 1 when a reading call was made in this process, else -1. Any other
/// REQUEST is the program name: finds the configuration file (ini keys, else the installation home),
/// reads it and its include files on IUNIT; ISTAT 0 when a file was read, minus the last open status when
/// none could be opened.
void CFGRED(std::int32_t IUNIT, std::string_view REQUEST, std::int32_t& ISTAT);
/// REQUEST "GET" (the words after KEY, continuation lines included), "GET-TAIL" (the text after "KEY:")
/// or "IDENTS" (the first word of every line beginning with KEY): up to N values into VALUES, whose
/// elements are fields of the caller's length; NFOUND the number found; blank positions read ",".
void CFGGET(std::string_view REQUEST, std::string_view KEY, std::span<std::string> VALUES, std::int32_t N,
            std::int32_t& NFOUND);
/// MODE "GET": TEXT = word N (0 the first) of LINE, blank when LINE has fewer words. "PUT": TEXT in place
/// of word N and everything after it.
void CFGFLD(std::string_view MODE, std::string& LINE, std::int32_t N, std::string& TEXT);
/// The configured size for ITEM (may be blank) on this program and computer; 0 when none is configured.
void MEMSIZ(std::string_view ITEM, std::int32_t& SIZE);

/// KEY of SECTION in the ini file FILE (at most 254 characters), or none when absent.
std::optional<std::string> GetIniValue(std::string_view section, std::string_view key, std::string_view file);
/// The installation home from korvatel.ini [General] KORVATEL_HOME, else veldo.ini [Veldo] VELDO_HOME.
std::optional<std::string> GetInstallHome();
/// GetIniValue into a field (blank when absent, cut to the field).
void GETINI(std::string_view SECTION, std::string_view KEY, std::string_view FILE, std::string& VALUE);
/// GetInstallHome into a field (blank when absent, cut to the field).
void GETHOM(std::string& VALUE);

}  // namespace runenv

// runenv/host.hpp: host facts read once and cached (computer, processor, operating system, host number,
// user, account), the environment lookup, the wind-up and walkback lines of a fatal stop, and the system
// services, which exchange texts as arrays of character codes (one per 4-byte word) with a length that is
// the capacity on entry and the count on return.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace runenv {

void HOSTNM(std::string& NAME);          // computer name (80 characters cached)
void CPUTYP(std::string& TEXT);          // processor type number as text
void HOSTID(std::int32_t& HOSTNO);       // host number from the adapters, else today's YYYYMMDD
void OSNAME(std::string& TEXT);          // operating system text
void USRNAM(std::string& NAME);          // user name (20 characters cached)
void ACCNAM(std::string& NAME);          // account name: blank
/// VALUE = the environment variable NAME (blank when unset or NAME is over 79 characters).
void ENVVAL(std::string_view NAME, std::string& VALUE);
/// " ***** WINDUP DUMMY ROUTINE CALLED" on the print unit.
void WINDUP();
/// The six walkback-banner records on the print unit; no walkback is made.
void WALK();

// System services. Each copies at most LEN characters (and never more than CODES holds) and returns the
// number copied in LEN.
void SysComputerName(std::span<std::int32_t> CODES, std::int32_t& LEN);
void SysProcessorType(std::span<std::int32_t> CODES, std::int32_t& LEN);
void SysAdapterNumber(std::int32_t& NUMBER);
void SysWindowsVersion(std::span<std::int32_t> CODES, std::int32_t& LEN);
/// Moves FILE to BAK: STATUS 1 FILE does not exist, 0 moved (or the existence test failed for another
/// reason), -1 the move or the removal of an older BAK failed.
void SysRenameBackup(std::span<const std::int32_t> FILE, std::int32_t FLEN, std::span<const std::int32_t> BAK,
                     std::int32_t BLEN, std::int32_t& STATUS);
void SysUserName(std::span<std::int32_t> CODES, std::int32_t& LEN);
void SysAccountName(std::span<std::int32_t> CODES, std::int32_t& LEN);
void SysProcessId(std::int32_t& PID);
void SysEnvValue(std::span<const std::int32_t> NAME, std::int32_t NLEN, std::span<std::int32_t> VALUE,
                 std::int32_t& LEN);

}  // namespace runenv

// runenv/install.cpp: SYSINF, LCUPPR, USRACC, TMPNAM and DSMACH. The installation information and the
// scratch prefix are built once and kept for the run.
#include "runenv/install.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "ds/page_cache_info.hpp"
#include "platform/edit.hpp"
#include "runenv/config.hpp"
#include "runenv/fields.hpp"
#include "runenv/files.hpp"
#include "runenv/host.hpp"
#include "runenv/store.hpp"

namespace runenv {

namespace {

struct InstallInfo {
  std::string install, cpu, os;   // 50 characters each
  std::int32_t host_number = 0;
  std::int32_t lcase = 0;         // logical: -1 true
};
/// The installation facts. Rule: each is built at its first use and kept for the run.
struct InstallFacts {
  std::optional<InstallInfo> info;          // SYSINF's values
  std::optional<std::string> scratch_prefix;  // TMPNAM's prefix (80 characters)
};
InstallFacts g_install;

/// The first value of KEY in a field of WIDTH characters; blank when the key is missing (",").
std::string first_config_value(std::string_view key, std::size_t width) {
  std::vector<std::string> values(1, std::string(width, ' '));
  std::int32_t found = 0;
  CFGGET("GET", key, values, 1, found);
  return same_field(values[0], ",") ? std::string(width, ' ') : values[0];
}

}  // namespace

void SYSINF(std::string& INSTALL, std::string& CPU, std::string& OS, std::int32_t& HOSTNO, std::int32_t& LCASE) {
  if (!g_install.info) {
    InstallInfo info;
    info.install = first_config_value("INSTALLATION", 50);
    const std::size_t used = trimmed_length(info.install);
    if (used + 2 <= 50) {
      std::string computer(80, ' ');
      HOSTNM(computer);
      info.install = fit(info.install.substr(0, used + 1) + computer, 50);
    }
    std::string text(80, ' ');
    CPUTYP(text);
    info.cpu = fit(text, 50);
    HOSTID(info.host_number);
    OSNAME(text);
    info.os = fit(text, 50);
    info.lcase = LCUPPR() ? -1 : 0;
    g_install.info = info;
  }
  assign_field(INSTALL, g_install.info->install);
  assign_field(CPU, g_install.info->cpu);
  assign_field(OS, g_install.info->os);
  HOSTNO = g_install.info->host_number;
  LCASE = g_install.info->lcase;
}

bool LCUPPR() { return same_field(first_config_value("LETTER-CASE", 15), "UPPER"); }

void USRACC(std::string& USER, std::string& ACCOUNT, std::int32_t& BATCH) {
  USRNAM(USER);
  ACCNAM(ACCOUNT);
  BATCH = BATCHQ() ? -1 : 0;
}

void TMPNAM(std::string& PREFIX) {
  if (!g_install.scratch_prefix) {
    std::string dir(255, ' ');
    ENVVAL("TMPDIR", dir);
    std::string user(20, ' ');
    USRNAM(user);
    if (trimmed_length(user) == 0) assign_field(user, "TMP");
    // A folder whose prefix would not fit the 80 characters whole is not used: a cut name would put the
    // scratch files into another folder. They go into the working folder instead.
    const std::size_t n = trimmed_length(dir);
    if (n > 0 && n + 1 + trimmed_length(user) + 4 <= 80) {
      dir[n] = '/';
    } else {
      dir.assign(1, ' ');
    }
    std::int32_t pid = 0;
    SysProcessId(pid);
    const std::string digits = platform::edit::fmt_i(pid, 10, 10).substr(6, 4);
    std::string prefix(80, ' ');
    FILNAM(dir, user, digits, prefix);
    g_install.scratch_prefix = prefix;
  }
  assign_field(PREFIX, *g_install.scratch_prefix);
}

void DSMACH(std::int32_t& IVERS, std::int32_t& NBYTI, std::int32_t& NBYTR, std::int32_t& NBYTD,
            std::int32_t& NCHLIN, std::int32_t& NPAGES, std::int32_t& LPAGE) {
  IVERS = 941101;
  NBYTI = 4;
  NBYTR = 4;
  NBYTD = 8;
  NCHLIN = 80;
  NPAGES = std::max<std::int32_t>(512, ds::page_cache_pages());
  LPAGE = 4096;
}

}  // namespace runenv

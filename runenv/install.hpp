// runenv/install.hpp: installation information (installation text, host values, letter case), the user
// and account query of the banner, the scratch-file prefix and the data structure system's constants.
#pragma once

#include <cstdint>
#include <string>

namespace runenv {

/// INSTALL: the configuration's first INSTALLATION value, one blank and the computer name; CPU and OS:
/// the host texts (50 characters); HOSTNO the host number; LCASE -1 when LETTER-CASE is UPPER, else 0.
/// Read once and cached; texts cut or padded to the callers' fields.
void SYSINF(std::string& INSTALL, std::string& CPU, std::string& OS, std::int32_t& HOSTNO, std::int32_t& LCASE);
/// True when the configuration's LETTER-CASE is UPPER.
bool LCUPPR();
/// User name, account name (blank) and the batch flag (-1 batch, 0 not).
void USRACC(std::string& USER, std::string& ACCOUNT, std::int32_t& BATCH);
/// The scratch-file prefix: TMPDIR + "/" (when set), the user name ("TMP" when blank) and the last four
/// of the ten-digit process id, e.g. /scratch/user13456. Built once, 80 characters.
void TMPNAM(std::string& PREFIX);
/// The data structure system's installation constants: 941101, 4, 4, 8, 80, max(512, pages of the DS
/// page cache), 4096.
void DSMACH(std::int32_t& IVERS, std::int32_t& NBYTI, std::int32_t& NBYTR, std::int32_t& NBYTD,
            std::int32_t& NCHLIN, std::int32_t& NPAGES, std::int32_t& LPAGE);

}  // namespace runenv

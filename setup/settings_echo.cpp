// setup/settings_echo.cpp: KDPRUI, the analysis control data of a DISPLAS run echoed into the listing,
// with the memory estimate of the binary search.
#include <algorithm>
#include <cstdint>
#include <string>

#include "runenv/fields.hpp"
#include "runenv/files.hpp"
#include "runenv/message.hpp"
#include "setup/run_parameters.hpp"
#include "setup/status_report.hpp"

namespace setup {

namespace {

void issue(const std::string& line) {
  runenv::MSGPUT(line);
  runenv::MSGUSE(0);
}

// slot counts from 0, so 0 is the first of the three name slots. The buffer of 1536 characters has
// room for three parts of 512 each; the blanks left over are trimmed before the name is returned.
std::string full_name(const FileNames& prefix, const FileNames& name, const FileNames& ext, int slot) {
  std::string full(1536, ' ');
  runenv::FILNAM(prefix[static_cast<std::size_t>(slot)], name[static_cast<std::size_t>(slot)],
                 ext[static_cast<std::size_t>(slot)], full);
  return std::string(runenv::trimmed(full));
}

}  // namespace

// With the default settings N = 5 and M = 2000, shift is 15 + 3 - 20 = -2 and the result is 2000
// >> 2 = 500 MB. One subdivision more gives shift 1 and 4000 MB.
std::int64_t bin_memory_mb(std::int32_t N, std::int32_t M) {
  if (N < 0 || N > 31) return 0;
  // (2^N)^3 cells of M entries of 8 bytes, in MB (2^20 bytes): 2^(3N + 3 - 20) M, without overflow.
  const int shift = 3 * N + 3 - 20;
  const std::int64_t m = M;
  // Reached for N up to 5. Whole MB are cut towards zero: a negative M is shifted as a magnitude,
  // because a right shift of the negative value itself would round away from zero.
  if (shift < 0) return m >= 0 ? (m >> -shift) : -((-m) >> -shift);
  // Zero has to leave here, since the saturation test below would turn it into INT64_MIN for a
  // large N.
  if (m == 0) return 0;
  const std::int64_t magnitude = m < 0 ? -m : m;
  // shift reaches 76 at N = 31. The test against 62 comes first, so that INT64_MAX is never
  // shifted by 64 bits or more; the second test ensures that the product below fits.
  if (shift >= 62 || magnitude > (INT64_MAX >> shift)) return m > 0 ? INT64_MAX : INT64_MIN;  // saturated
  return m * (std::int64_t{1} << shift);
}

// Takes the tolerance and the names from its arguments and all other settings from KDPARM, so
// KDGUIF must have run before, or the defaults are echoed.
void KDPRUI(float COORD_TOL, const FileNames& FILE_PREFIX, const FileNames& FILE_NAME, const FileNames& FILE_EXT) {
  const KDPARM& p = kdparm();
  auto limit = [](const char* text, std::int32_t value) {
    runenv::MSGPUT(text);
    runenv::MSGINT(value);
    runenv::MSGUSE(0);
  };
  // These three limits are literals, so a change to an array size such as kMostPairs does not show
  // here by itself.
  limit("Max number of combinations in a combined resultcase.....: $$$$$$", 1000);
  limit("Max number of layers in layered elements in global model: $$$$$$", 100);
  limit("Max number of superelem. in the GLOBAL SUPERLEMENT SCOPE: $$$$$$", 1000);
  runenv::MSGPUT(" ");
  issue("- Task 'Boundary Displacements' chosen");
  KDPRTL("- Global Top Superelement: " + full_name(FILE_PREFIX, FILE_NAME, FILE_EXT, 1), 0, 7, 80);
  runenv::MSGPUT("- GLOBAL SUPERELEMENT SCOPE -   $$$$$$$:");
  runenv::MSGSTR(p.SCOPE_MODE);
  runenv::MSGUSE(0);
  if (p.NSCOPE != 0) {
    issue("  Superelement       Number     Index");
    // The table holds at most its size; a larger declared scope shows what it holds.
    const int n = std::clamp(p.NSCOPE, 0, KDPARM::kMostPairs);
    for (int i = 0; i < n; ++i) {
      runenv::MSGPUT("                  $$$$$$$   $$$$$$$");
      runenv::MSGINT(p.SCOPE_SUPTYP[static_cast<std::size_t>(i)]);
      runenv::MSGINT(p.SCOPE_SUPIDX[static_cast<std::size_t>(i)]);
      // Rows are issued in blocks of 24 and the MSGUSE after the loop issues the remainder: 50
      // pairs go out as 24, 24 and 2.
      if ((i + 1) % 24 == 0) runenv::MSGUSE(0);
    }
  }
  runenv::MSGUSE(0);
  KDPRTL("- Local Top Superelement.: " + full_name(FILE_PREFIX, FILE_NAME, FILE_EXT, 0), 0, 7, 80);
  runenv::MSGPUT("- Matching nodes to $$$$$$$");
  runenv::MSGSTR(p.MATCH_MODE);
  runenv::MSGUSE(0);
  // Decides both the list of element classes and the note on the normalised tolerance; any other
  // match mode leaves out both.
  const bool element = runenv::same_field(p.MATCH_MODE, "ELEMENT");
  if (element) {
    issue("    Search in Element Classes:");
    if (p.SEARCH_BEAMS) issue("                               BEAM");
    if (p.SEARCH_SHELLS) issue("                               SHELL");
    if (p.SEARCH_SOLIDS) issue("                               SOLID");
  }
  issue(p.MIX_DOFS ? "- Mixing of 3 and 6 DOFs is ON" : "- Mixing of 3 and 6 DOFs is OFF");
  issue(p.SOME_DOFS ? "- Only some of the DOFs in the 'coupling' nodes to be 'prescribed/driven'"
                    : "- All the DOFs in the 'coupling' nodes must be prescribed/'driven'");
  runenv::MSGPUT("- Coordinate matching tolerance            : $$$$$E$$$$$");
  if (element) {
    runenv::MSGPUT("    This coordinate tolerance is normalised before checking");
    runenv::MSGPUT("    normalised local element coordinate tolerance => much smaller");
    runenv::MSGPUT("    tolerance in element thickness direction than in surface");
    runenv::MSGPUT("    direction.");
  }
  // The value belongs to the field in the first line of this message. The explanatory lines put in
  // between hold no $ field, so the order still fits.
  runenv::MSGREA(COORD_TOL);
  runenv::MSGUSE(0);
  issue(p.SKIP_BNDBOX ? "- Search optimisation by Bound. Box in Global Model is OFF"
                      : "- Search optimisation by Bound. Box in Global Model is ON");
  // Worked out ahead of the branches because both the echo of the binary search and the warning
  // further down use it.
  const std::int64_t mb = bin_memory_mb(p.NBIN_SUBDIV, p.MAX_BIN_CELLS);
  // An estimate beyond the 4-byte integers shows as the largest one (its field then shows stars).
  const std::int32_t shown = static_cast<std::int32_t>(std::clamp<std::int64_t>(mb, INT32_MIN, INT32_MAX));
  if (!p.SKIP_BNDBOX && p.BINSRCH_ON) {
    runenv::MSGPUT("- Binary Search in Global Model is ON");
    runenv::MSGPUT("    Number of Binary subdivisions used     : $$$$$$$");
    runenv::MSGPUT("    Max Number of Cells in each subdivision: $$$$$$$");
    runenv::MSGPUT("    => Binary Search arrays in Core of     : $$$$$$$ MB");
    // The three values must follow the order of the three fields put above: subdivisions, cells,
    // MB.
    runenv::MSGINT(p.NBIN_SUBDIV);
    runenv::MSGINT(p.MAX_BIN_CELLS);
    runenv::MSGINT(shown);
  } else if (p.BINSRCH_ON) {
    runenv::MSGPUT("- Binary Search in Global Model is ON, But NO Binary Search per-");
    runenv::MSGPUT("  formed when Bound. Box Optimisation is OFF");
  } else {
    runenv::MSGPUT("- Binary Search in Global Model is OFF");
  }
  runenv::MSGUSE(0);
  // Tests the unclamped estimate, and only when the search will really be performed. The limit is
  // exclusive: 5 subdivisions with 4000 cells give exactly 1000 MB and no warning, while 6 with
  // 2000 give 4000 MB and do warn.
  if (mb > 1000 && !p.SKIP_BNDBOX && p.BINSRCH_ON) {
    issue(" ");
    runenv::MSGPUT("WARNING: The size of the Binary Search Arrays in core is:$$$$$$$$ MB");
    runenv::MSGINT(shown);
    runenv::MSGPUT("         This is larger than:                                1000 MB");
    runenv::MSGPUT("         It may lead to Access Violation or other memory problems in");
    runenv::MSGPUT("         the Binary Search Algorithm.");
    runenv::MSGPUT("         If this leads to problems, decrease number of binary sub-");
    runenv::MSGPUT("         divisions, decreas max number of cells in each subdivision");
    runenv::MSGPUT("         or turn OFF the Binary Search.");
    runenv::MSGPUT("         A reduction of one (1) in the binary subdivisions will give");
    runenv::MSGPUT("         a decrease in the size of the Binary Search Arrays with a ");
    runenv::MSGPUT("         factor of eight (8).");
    runenv::MSGUSE(2);
    issue(" ");
  }
  issue(p.CONT_SEARCH ? "- Continue Searching after match outside element has been specified"
                      : "- Continue Searching after match outside element has NOT been specified");
}

}  // namespace setup

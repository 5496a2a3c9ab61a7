// runenv/program.cpp: program start and stop (PGMINI, PGMEND) and the two opening steps of the start,
// the listing file (OPNMLG) and the input file (OPNINP).
#include "runenv/program.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/recio.hpp"
#include "runenv/banner.hpp"
#include "runenv/config.hpp"
#include "runenv/fields.hpp"
#include "runenv/files.hpp"
#include "runenv/store.hpp"
#include "runenv/windows.hpp"

namespace runenv {
namespace {

// A listing or input file that cannot be opened ends the run. Outside a batch run two "Error" boxes say
// which file and why; a batch run shows no box, so one line on standard error says it instead.
[[noreturn]] void open_failed(std::string_view name, std::size_t width, std::int32_t IOS) {
  if (BATCHQ()) {
    report_open_failure(trimmed(name), IOS);
  } else {
    std::string text = fit("Error opening " + std::string(trimmed(name)), width);
    ShowMsgBox(102, text);
    IOSTXT(IOS, text);
    ShowMsgBox(102, text);
  }
  EXITRC(1);
}

// The INSTALLATION values joined with single blanks into 80 characters: a value that would start beyond
// column 80 is skipped, one that starts inside is cut there.
std::string join_installation(std::span<const std::string> values, std::int32_t found) {
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(found, 1)), values.size());
  std::string text(trimmed(values[0]));
  text = text.substr(0, std::min<std::size_t>(text.size(), 80));
  for (std::size_t i = 1; i < n; ++i) {
    const std::size_t used = trimmed_length(text);
    if (used + 2 > 80) continue;
    text = text.substr(0, used) + " " + std::string(trimmed(values[i]));
    text.resize(std::min<std::size_t>(text.size(), 80));
  }
  return text;
}

}  // namespace

void OPNMLG(const std::string& PGM, std::int32_t IUNIT) {
  std::int32_t IOS = 0;
  std::string outname(90, ' ');
  KEYVAL("GET", "OUTNAME", outname);
  std::string name(90, ' ');
  if (trimmed(outname).empty()) {
    OPENPR(IUNIT, "", PGM, ".MLG", "NEW", IOS);
    FILNAM("", PGM, ".MLG", name);
  } else if (trimmed(outname) == "NOOPEN") {
    return;
  } else {
    name = outname;
    if (platform::recio::unit_of(trimmed(outname)) < 0) OPENPR(IUNIT, "", outname, "", "NEW", IOS);
  }
  if (IOS != 0) open_failed(name, 90, IOS);
}

void OPNINP(const std::string& PGM, std::int32_t IUNIT) {
  (void)PGM;
  std::int32_t IOS = 0;
  std::string inpname(256, ' ');
  KEYVAL("GET", "INPNAME", inpname);
  if (trimmed(inpname).empty()) return;
  OPENSF(IUNIT, "", inpname, "", "READ", "FORMATTED", IOS);
  if (IOS != 0) open_failed(inpname, 256, IOS);
}

void PGMINI(const std::string& PGM, const std::string& TITLE, const std::string& VERS, const std::string& IMPL,
            const std::string& NOTES, const std::string& DATE, const std::string& STYLE, std::int32_t& OK) {
  std::int32_t input = 0, print = 0;
  IOUNIT(2, input, print);
  std::string name = PGM;
  PGMNAM("PUT", name);
  std::int32_t status = 0;
  CFGRED(99, PGM, status);  // without a configuration file the run goes on with no lines
  OPNMLG(PGM, print);
  OPNINP(PGM, input);
  PGMBAN(print, PGM, TITLE, VERS, IMPL, NOTES, DATE, STYLE);

  std::vector<std::string> values(40, std::string(132, ' '));
  std::int32_t found = 0;
  CFGGET("GET", "INSTALLATION", values, 40, found);
  std::string installation = join_installation(values, found);
  if (installation != ",") KEYVAL("PUT", "INSTALLATION", installation);
  OK = -1;
}

void PGMEND(const std::string& PGM) {
  (void)PGM;
  std::int32_t input = 0, print = 0, IOS = 0;
  IOUNIT(2, input, print);
  CLOSUN(print, IOS);
  std::string inpfile(90, ' ');
  KEYVAL("GET", "INPFILE", inpfile);
  if (!trimmed(inpfile).empty()) CLOSUN(input, IOS);
}

}  // namespace runenv

// tools/vif2vin.cpp: turns a model's interface file (formatted VIF, or unformatted VIU with -u) into a
// results file (VIN) through the record library's whole-file copy: every record of the file goes into
// result set REFERENCE (1 unless given). The analysis program writes a user's VIN; this makes one for the
// tests and the example.
//
//   vif2vin [-u] INPUT OUTPUT [REFERENCE [INPUT REFERENCE ...]]
//
// Further pairs copy further interface files into result sets of their own, in the order given (a model
// of several superelements: the hierarchy records go with the first).
//
// Exit code 0 when every record was copied, 1 with a line on standard error otherwise (also when a record
// was left out because an earlier one has its identification). Every input is checked for reading before
// OUTPUT is touched; an OUTPUT that was created but could not be completed is removed (an older file of its
// name stays as OUTPUT.bak, and the line says so), a failed write named by its cause as the system words it.
// The record library's own messages go to standard output.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "dhs/dhs.hpp"
#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/toolkit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"
#include "runenv/files.hpp"
#include "runenv/install.hpp"
#include "runenv/message.hpp"

namespace {

int fail(const std::string& text) {
  std::fprintf(stderr, "vif2vin: %s\n", text.c_str());
  platform::recio::flush_all();
  return 1;
}

/// Why INPUT cannot be read, or empty when it can.
std::string unreadable(const std::string& input) {
  std::error_code ec;
  if (std::filesystem::is_directory(input, ec)) return "it is a folder";
  std::ifstream f(input, std::ios::binary);
  return f ? std::string() : std::string(std::strerror(errno));
}

/// Whether NAME is a file that opening it NEW moves aside to NAME.bak: a regular file or a link.
bool moved_aside_when_new(const std::string& name) {
  std::error_code ec;
  const std::filesystem::file_type t = std::filesystem::symlink_status(name, ec).type();
  return t == std::filesystem::file_type::regular || t == std::filesystem::file_type::symlink;
}

/// The cause of a failed write as the system words it (" (a write failed: No space left on device)"), or
/// nothing when no write failed.
std::string write_cause() {
  const std::int64_t e = dhs::last_write_failure();
  return e == 0 ? std::string() : std::string(" (a write failed: ") + std::strerror(static_cast<int>(e)) + ")";
}

/// Where the data handling system's scratch files go (TMPDIR, else the working folder), why they could not be
/// made there when no write failed (a folder that is not one, or that this user cannot write), and what to do.
std::string scratch_folder() {
  std::string prefix(80, ' ');
  runenv::TMPNAM(prefix);
  const std::string path(runenv::trimmed(prefix));
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, std::max<std::size_t>(slash, 1));
  std::string text = ": its scratch files go into " + (dir == "." ? "the working folder" : dir + " (TMPDIR)");
  if (dhs::last_write_failure() != 0) return text + "; make room there or set TMPDIR to a folder with room";
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) text += ", which is no folder";
  else if (::access(dir.c_str(), W_OK | X_OK) != 0) text += std::string(", which cannot be written: ") + std::strerror(errno);
  return text + "; set TMPDIR to a folder where they can be written";
}

/// Closes the files and removes OUTPUT, which this run created and could not complete, then fails with TEXT,
/// the cause of a failed write and where an older OUTPUT went (BACKUP, when one was moved aside).
int fail_and_remove(const std::string& output, const std::string& backup, const std::string& text) {
  const std::string cause = write_cause();
  std::int32_t ierr = 0;
  ifrecords::CLOS73(0, ierr);
  std::error_code ec;
  const bool regular = std::filesystem::symlink_status(output, ec).type() == std::filesystem::file_type::regular;
  const std::string older = backup.empty() ? std::string() : ", the older " + output + " is " + backup;
  if (regular && std::filesystem::remove(output, ec)) return fail(text + cause + "; " + output + " removed" + older);
  return fail(text + cause + "; " + output + " is incomplete" + older);
}

/// A record by its group and reference values and its place in its file, as "GELMNT1 (1) at line 61" or
/// "BNDISPL (1, 27) at record 9" (an unformatted file).
std::string record_named(const ifrecords::NotCopied& r) {
  std::string text(r.name.substr(0, r.name.find_last_not_of(' ') + 1));
  for (std::int32_t k = 0; k < r.NREF; ++k)
    text += (k == 0 ? " (" : ", ") + std::to_string(r.IREF[static_cast<std::size_t>(k)]);
  if (r.NREF > 0) text += ")";
  if (r.line > 0) text += (r.formatted ? " at line " : " at record ") + std::to_string(r.line);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  int a = 1;
  const bool unformatted = argc > 1 && std::string(argv[1]) == "-u";
  if (unformatted) ++a;
  if (argc - a < 2 || (argc - a > 3 && (argc - a) % 2 != 1))
    return fail("usage: vif2vin [-u] INPUT OUTPUT [REFERENCE [INPUT REFERENCE ...]]");
  const std::string output = argv[a + 1];
  std::vector<std::pair<std::string, std::int32_t>> sets{{argv[a], argc - a >= 3 ? std::atoi(argv[a + 2]) : 1}};
  for (int k = a + 3; k + 1 < argc; k += 2) sets.push_back({argv[k], std::atoi(argv[k + 1])});
  for (const auto& [input, reference] : sets)
    if (reference < 1) return fail("the reference must be a whole number of at least 1");
  for (const auto& [input, reference] : sets)
    if (const std::string why = unreadable(input); !why.empty()) return fail("cannot read " + input + ": " + why);

  std::int32_t nstars = 5, mstaru = 2;
  runenv::MESSAG(6, nstars, mstaru);
  std::string install(80, ' '), cpu(80, ' '), os(80, ' ');
  std::int32_t host = 0, lcase = 0, status = 0;
  runenv::SYSINF(install, cpu, os, host, lcase);
  status = host;  // the run environment is this program's own
  std::int64_t ncda = 10;
  const std::array<std::int64_t, 2> mcdfu{10, 21}, mmdfu{12, 13};
  iftoolkit::VIFTOL(6, -1, ncda, mcdfu, 2, mmdfu, status);
  if (status != 0) return fail("the data handling system could not be started" + write_cause() + scratch_folder());

  const char* form = unformatted ? "UNFORMATTED" : "FORMATTED";
  const bool older = moved_aside_when_new(output);
  std::string word = "NEW     ";
  ifrecords::OPEN73(1, "", output, "", word);
  if (word.substr(0, 5) == "ERROR") return fail("cannot write " + output);
  const std::string backup = older && moved_aside_when_new(output + ".bak") ? output + ".bak" : std::string();
  const auto stop = [&](const std::string& text) { return fail_and_remove(output, backup, text); };
  std::int32_t ierr = 0;
  for (const auto& [input, reference] : sets) {
    std::int32_t ios = 0;
    runenv::OPENRD(8, "", input, "", "OLD", form, ios);
    if (ios != 0) return stop("cannot read " + input);
    std::int32_t in = 8, out = 1;
    ifrecords::SRES73(in, form, out, "TREMAL", 0, ierr);
    ifrecords::not_copied() = {};
    ifrecords::MRES73(0, ierr);
    if (const ifrecords::DamagedInput& d = ifrecords::not_copied().damaged; d.fault != ifrecords::DamagedInput::kNone)
      return stop("the copy of " + input + " failed: " + ifrecords::damage_text(d));
    // A table the input's records ask for that it could not fill: the record and its line, as the listing.
    if (const std::string& beyond = ifrecords::not_copied().beyond_table_limit; ierr < 0 && !beyond.empty())
      return stop("the copy of " + input + " failed: " + beyond);
    if (ierr < 0) return stop("the copy of " + input + " failed with status " + std::to_string(ierr));
    if (const ifrecords::NotCopied& left = ifrecords::not_copied(); left.count > 0)
      return stop("the copy of " + input + " failed: " + std::to_string(left.count) +
                  " record(s) not copied (same identification as an earlier one), the first " + record_named(left));
    ifrecords::PSEL73(reference, ierr);
    if (ierr < 0) return stop("the result set could not be closed, status " + std::to_string(ierr));
    runenv::CLOSRD(8, ios);
    // The slot goes with the file: the next input starts with nothing read ahead, at 16 columns.
    in = -8;
    out = 0;
    ifrecords::SRES73(in, form, out, "DEFAULT", 0, ierr);
  }
  ifrecords::CLOS73(0, ierr);
  if (ierr != 0) return stop("closing " + output + " gave status " + std::to_string(ierr));
  platform::recio::flush_all();
  return 0;
}

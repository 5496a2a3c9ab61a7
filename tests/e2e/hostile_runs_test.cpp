// Runs of the built keldar against hostile surroundings: named pipes where its inputs belong, a second
// run in a folder where one is going on, and a run killed while it writes its output.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/test_support.hpp"
#include "e2e/programs.hpp"
#include "platform/os.hpp"

extern char** environ;

using keldar_test::read_file;
using keldar_test::read_lines;
using keldar_test::run_command;
using keldar_test::TempDir;
using keldar_test::write_file;

namespace {

using e2e::kExe;
using e2e::kConverter;
using e2e::kInput;

bool contains(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

bool is_fifo(const char* name) {
  struct stat st;
  return ::lstat(name, &st) == 0 && S_ISFIFO(st.st_mode);
}

/// The example's inputs in the working folder, its global model converted to a results file.
void example_inputs() {
  for (const char* f : {"KELDAR.INP", "T1.FEM", "R1.VIF"}) std::filesystem::copy_file(kInput / f, f);
  const auto converted = run_command(kConverter + " R1.VIF R1.VIN");
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
}

/// The lines of the listing that are step-box titles ("       | ... |").
std::vector<std::string> box_titles(const std::vector<std::string>& lines) {
  std::vector<std::string> titles;
  for (const std::string& l : lines)
    if (l.rfind("       | ", 0) == 0 && l.size() > 9 && l.back() == '|') titles.push_back(l);
  return titles;
}

}  // namespace

// A named pipe in place of the input file or the sub-model is refused at once; it stays as it was.
TEST(HostileRuns, NamedPipesForInputsAreRefusedPromptly) {
  struct Case { const char* id; const char* pipe; std::string input; std::vector<std::string> says; };
  const Case cases[] = {
      {"input file", "KELDAR.INP", "", {"KDGUIF was not able to open User Input", "FILE NAME SPECIFICATION ERROR"}},
      {"sub-model", "T1.FEM", "KDTASKSW 1 1\nKDSUBNAM 1 T1\n",
       {"43:FILE NAME SPECIFICATION ERROR", "Cannot read T1.FEM", "call to VIFHIR"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TempDir dir;
    if (!c.input.empty()) write_file("KELDAR.INP", c.input);
    ASSERT_EQ(::mkfifo(c.pipe, 0600), 0);
    const auto r = run_command("timeout 60 " + kExe);
    EXPECT_EQ(r.exit_code, 0) << r.err;  // a failed step: reported, the run ends normally
    const std::vector<std::string> lines = read_lines("KELDAR.MLG");
    for (const std::string& text : c.says) EXPECT_TRUE(contains(lines, text)) << text;
    EXPECT_TRUE(is_fifo(c.pipe));
    EXPECT_FALSE(std::filesystem::exists(std::string(c.pipe) + ".bak"));
  }
}

// While a run holds the folder, another one stops before it touches anything.
TEST(HostileRuns, ARunInABusyFolderChangesNothing) {
  TempDir dir;
  example_inputs();
  write_file("KELDAR.MLG", "the listing of the run going on\n");
  ASSERT_EQ(platform::os::lock_working_folder(), platform::os::FolderLock::Held);  // as a run going on
  const auto before = std::filesystem::directory_iterator(".");
  std::vector<std::string> names;
  for (const auto& e : before) names.push_back(e.path().filename().string());
  const auto r = run_command(kExe);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "KELDAR: another run is going on in this folder; this run stops and changes nothing.\n");
  std::vector<std::string> after;
  for (const auto& e : std::filesystem::directory_iterator(".")) after.push_back(e.path().filename().string());
  EXPECT_EQ(after, names);
  EXPECT_EQ(read_file("KELDAR.MLG"), "the listing of the run going on\n");
  EXPECT_EQ(read_file("T1.FEM"), read_file((kInput / "T1.FEM").string()));
}

// Two runs started together: one is refused, the other completes and keeps the original sub-model.
TEST(HostileRuns, TwoRunsStartedTogether) {
  TempDir dir;
  example_inputs();
  const auto r = run_command("(" + kExe + " >o1 2>e1 & p1=$!; " + kExe + " >o2 2>e2 & p2=$!; wait $p1; r1=$?; wait $p2; "
                             "echo $r1 $?)");
  const std::string codes = r.out;
  EXPECT_TRUE(codes == "0 1\n" || codes == "1 0\n") << codes;
  EXPECT_EQ(read_file("e1") + read_file("e2"),
            "KELDAR: another run is going on in this folder; this run stops and changes nothing.\n");
  EXPECT_EQ(read_file("T1.FEM.bak"), read_file((kInput / "T1.FEM").string()));
  EXPECT_NE(read_file("T1.FEM"), read_file("T1.FEM.bak"));
  EXPECT_FALSE(std::filesystem::exists("KELDAR.MLG.bak"));
  const std::vector<std::string> titles = box_titles(read_lines("KELDAR.MLG"));
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(titles.back(), "       | Finished KELDAR - Sub-Process                 |");
}

// The new sub-model goes into a named pipe that nobody reads, so the run stays in its output step until it
// is killed: the listing on disk then ends with that step's box.
TEST(HostileRuns, ARunKilledInItsOutputStepLeavesThatStepInTheListing) {
  TempDir dir;
  example_inputs();
  write_file("KELDAR.INP", "KDTASKSW 1 1\nKDSUBNAM 1 SUB\nKDGLONAM 1 R1\nKDCOOTOL 1 0.01\nKDMATELN 1 1\n");
  // The example's sub-model (type 1) under another name, with nodes enough that its copy fills the pipe.
  std::string model = read_file("T1.FEM");
  const std::size_t end = model.rfind("IEND");
  ASSERT_NE(end, std::string::npos);
  std::string more;
  char line[100];
  for (int k = 1; k <= 1500; ++k) {
    std::snprintf(line, sizeof line, "GNODE   %16.8E%16.8E%16.8E%16.8E\n", 9000.0 + k, 27.0 + k, 6.0, 123456.0);
    more += line;
    std::snprintf(line, sizeof line, "GCOORD  %16.8E%16.8E%16.8E%16.8E\n", 27.0 + k, 0.5, 0.5, 0.5);
    more += line;
  }
  model.insert(end, more);
  write_file("SUB.FEM", model);
  std::filesystem::remove("T1.FEM");
  ASSERT_EQ(::mkfifo("T1.FEM", 0600), 0);

  pid_t pid = 0;
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(kExe.c_str()), nullptr};
  ASSERT_EQ(posix_spawn(&pid, kExe.c_str(), &files, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&files);
  const std::string output_box = "       | Writing Submodel Data                         |";
  bool seen = false;
  for (int k = 0; k < 6000 && !seen; ++k) {  // at most a minute
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    seen = std::filesystem::exists("KELDAR.MLG") && contains(read_lines("KELDAR.MLG"), output_box);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  int status = 0;
  const bool still_running = ::waitpid(pid, &status, WNOHANG) == 0;
  ::kill(pid, SIGKILL);
  if (still_running) ::waitpid(pid, &status, 0);
  ASSERT_TRUE(seen);
  EXPECT_TRUE(still_running);  // held by the pipe in its output step
  const std::vector<std::string> titles = box_titles(read_lines("KELDAR.MLG"));
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(titles.back(), output_box);
}

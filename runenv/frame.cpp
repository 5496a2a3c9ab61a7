// runenv/frame.cpp: the entry (WinMain) and the frame set-up (InitFrame, Vafmain, MainWndProc,
// EndProcess). The program always runs as a batch job: the frame takes batch mode, no message loop
// exists and the main window, on this platform a stand-in with handle 0, is never serviced.
#include "runenv/frame.hpp"

#include <array>

#include "platform/recio.hpp"
#include "platform/window.hpp"
#include "runenv/cmdline.hpp"
#include "runenv/registry.hpp"
#include "runenv/store.hpp"
#include "runenv/windows.hpp"
#include "app/app_main.hpp"

namespace runenv {
namespace {

// The low 32 bits of a handle as a 4-byte signed integer.
std::int32_t low32(std::int64_t handle) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(handle)); }

// True when the stored argument NAME is given and its value matches WORD (the value taken as the full
// name, so "LINE" matches the values LINE and LINEx).
bool arg_matches(std::string_view name, std::string_view word) {
  if (IsArgGiven(name) != 1) return false;
  std::int32_t status = 0;
  const Text value = GetArgValue(name, status);
  return MatchAbbrev(value, word) != 0;
}

}  // namespace

int WinMain(std::int64_t hInstance, std::int64_t hPrevInstance, TextIn CMDLINE, int nCmdShow) {
  (void)nCmdShow;
  const Text program = CopyText("KELDAR");
  if (hPrevInstance != 0) return 1;
  app::KDREGS();
  std::int32_t code = 0;
  Text args = JoinTexts("/NOHEADER /NAME=", program);
  if (CMDLINE) AppendText(args, CMDLINE);
  if (InitFrame(hInstance, program, args, 1) != 0) {
    code = 1;
  } else {
    app::AppMain();
  }
  FreeText(args);
  EXITRC(code);
}

std::int32_t InitFrame(std::int64_t hInstance, TextIn PGM, TextIn ARGS, std::int32_t BATCH) {
  const std::array<TextIn, 2> texts{PGM, ARGS};
  ParseArguments(PGM, 2, texts);

  // The arguments can only switch batch mode on.
  std::int32_t batch = BATCH;
  if ((arg_matches("INTERFACE", "LINE") && IsArgGiven("FORCED-EXIT") == 1) || arg_matches("INTERFACE", "COMMAND"))
    batch = 1;
  if (arg_matches("RUN-MODE", "BATCH")) batch = 1;
  set_frame_batch(batch);

  const std::optional<std::int64_t> window = Vafmain(hInstance, PGM, batch);
  if (!window) return 0;
  StoreIntArg("HWND", low32(*window));
  StoreIntArg("HINST", low32(hInstance));
  set_text_window_instance(hInstance);
  if (batch != 0) return 0;

  Text title = JoinTexts(PGM, "  ");
  AppendText(title, GetIdentText("Version_0", "Version"));
  OpenMessageWindow(title.value_or(""), *window);
  OpenPrintWindow(title.value_or(""), *window);
  ArrangeTextWindows();
  return 0;
}

std::optional<std::int64_t> Vafmain(std::int64_t hInstance, TextIn PGM, std::int32_t BATCH) {
  (void)hInstance;
  // The platform has no icons, cursors or window geometry; it registers the class VafMainClass and
  // stands in for the window (batch: 500 x 100 at the top left, minimised without activation; otherwise
  // 100 x 500 at the bottom left, shown normally). Its class registration cannot fail.
  Text title = CopyText(PGM.value_or(""));
  AppendText(title, BATCH != 0 ? ": Batch mode" : ": System window");
  return platform::window::create_frame_window("VafMainClass", title.value_or(""));
}

std::int64_t MainWndProc(std::int64_t hWnd, std::uint32_t message, std::int64_t wParam, std::int64_t lParam) {
  (void)hWnd, (void)message, (void)wParam, (void)lParam;
  // The destroy message would post the quit message; with no window and no message loop nothing arrives,
  // and every other message has no default handling to go to.
  return 0;
}

void EndProcess(std::int32_t& CODE) { platform::recio::exit_program(CODE); }

}  // namespace runenv

// runenv/frame.hpp: the executable's entry and frame. WinMain has the application register its routines,
// builds the argument text "/NOHEADER /NAME=" + program name + command line, sets up the frame (arguments,
// argument file, batch decision, the one main window, never serviced) and runs the application's main
// routine; the run then ends through EXITRC with exit code 0.
#pragma once

#include <cstdint>
#include <optional>

#include "runenv/front_text.hpp"

namespace runenv {

/// The entry. CMDLINE: the process command line after the executable's own name, or absent. Returns 1
/// at once when a previous instance is given; otherwise it does not return.
int WinMain(std::int64_t hInstance, std::int64_t hPrevInstance, TextIn CMDLINE, int nCmdShow);

/// Parses the arguments and the argument file for PGM, takes batch mode (BATCH 1, or switched on by the
/// arguments), creates the main window and stores its handle and the instance handle as the integer
/// arguments HWND and HINST. Outside batch mode it opens the message and print windows. Always 0.
std::int32_t InitFrame(std::int64_t hInstance, TextIn PGM, TextIn ARGS, std::int32_t BATCH);

/// Registers the main window class and creates the main window, titled "%s: Batch mode" with PGM in batch
/// mode (500 x 100 at the top left, minimised without activation). The window's handle (0 here: no window
/// is created on this platform), or none when the class cannot be registered.
std::optional<std::int64_t> Vafmain(std::int64_t hInstance, TextIn PGM, std::int32_t BATCH);

/// The main window's procedure. No window exists here, so it is never called by a message loop.
std::int64_t MainWndProc(std::int64_t hWnd, std::uint32_t message, std::int64_t wParam, std::int64_t lParam);

/// Ends the process with CODE: every unit is written and closed, standard streams are flushed.
[[noreturn]] void EndProcess(std::int32_t& CODE);

}  // namespace runenv

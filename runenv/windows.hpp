// runenv/windows.hpp: the message box and the text-window bridges. This program always runs in batch
// mode: no text window is ever created, so the message window reports closed and writing to it does
// nothing; a message box writes one line on standard error and never waits.
#pragma once

#include <cstdint>
#include <string_view>

namespace runenv {

/// Message box of kind CODE: 100 "Information", 101 "Warning", 102 "Error", 110 "Help", others no
/// caption. TEXT without trailing white space and NULs.
void ShowMsgBox(std::int32_t code, std::string_view text);
/// FLAG 1 when the message window exists; always 0 here.
void MSWOPN(std::int32_t& FLAG);
/// Writes TEXT as one line to the message window (nothing without one).
void MSWPUT(std::string_view TEXT);
/// 1 written, 0 no message window.
int WriteMsgWindow(std::string_view text);
/// The text windows are never opened in batch mode; these create nothing here.
void OpenMessageWindow(std::string_view title, std::int64_t main_window);
void OpenPrintWindow(std::string_view title, std::int64_t main_window);
void ArrangeTextWindows();
struct DesktopRect { std::int32_t left = 0, top = 0, right = 1024, bottom = 768; };
/// The desktop rectangle: 0, 0, 1024, 768 (there is no desktop to read).
void GetDesktopRect(DesktopRect& rect);
/// The instance handle that the frame hands to the text windows.
void set_text_window_instance(std::int64_t instance);

/// One line on standard error, for what a batch run must still tell its user.
void write_error_line(std::string_view text);

}  // namespace runenv

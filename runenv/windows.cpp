// runenv/windows.cpp: the message box and the bridges of the message window. No text window is ever
// created in this program (it always runs in batch mode), so the bridges report the window closed.
#include "runenv/windows.hpp"

#include <cstdio>
#include <string>

#include "platform/window.hpp"

namespace runenv {

namespace {

std::int64_t g_instance = 0;   // handed over by the frame set-up; kept for the text windows

std::string_view without_trailing_space(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0' || s.back() == '\t' || s.back() == '\r' ||
                        s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

void ShowMsgBox(std::int32_t code, std::string_view text) {
  const char* caption = "";
  switch (code) {
    case 100: caption = "Information"; break;
    case 101: caption = "Warning"; break;
    case 102: caption = "Error"; break;   // the beep has no stand-in: a batch run makes no sound
    case 110: caption = "Help"; break;
    default: break;
  }
  platform::window::message_box(caption, without_trailing_space(text));
}

void MSWOPN(std::int32_t& FLAG) { FLAG = 0; }

void MSWPUT(std::string_view TEXT) {
  std::string line(without_trailing_space(TEXT));
  line += "\r\n";
  WriteMsgWindow(line);
}

int WriteMsgWindow(std::string_view) { return 0; }

void OpenMessageWindow(std::string_view, std::int64_t) {}
void OpenPrintWindow(std::string_view, std::int64_t) {}
void ArrangeTextWindows() {}

void GetDesktopRect(DesktopRect& rect) { rect = DesktopRect{}; }

void set_text_window_instance(std::int64_t instance) { g_instance = instance; }

void write_error_line(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace runenv

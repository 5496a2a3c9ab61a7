// platform/window.hpp: the window, message box and profile (ini) string stand-ins. No window is ever
// created (its handles are 0); a message box writes one line on standard error and never waits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::window {

/// Registers a window class and creates the one frame window: nothing is created, the handle is 0.
std::int64_t create_frame_window(std::string_view class_name, std::string_view title);
std::int64_t instance_handle();          // 0

/// Writes "Caption: text" as one line on standard error; returns at once (the "OK" answer, 1).
int message_box(std::string_view caption, std::string_view text);

/// Looks up KEY in SECTION of the ini file FILE (section and key matched ignoring case); the value is
/// trimmed and cut to at most 254 characters; DEFAULT_VALUE ("notfound" by the callers) when absent.
/// A bare file name is looked up in the folder named by WINDIR, else in the home folder, its name
/// matched ignoring case.
std::string profile_string(std::string_view section, std::string_view key, std::string_view default_value,
                           std::string_view file);

}  // namespace platform::window

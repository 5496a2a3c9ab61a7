// iftoolkit/say.hpp (internal): the toolkit's one-line messages.
#pragma once

#include <cstdint>
#include <string_view>

#include "runenv/message.hpp"

namespace iftoolkit::detail {

/// Issues TEXT as one message of severity ISEV, its "$" field (if it has one) filled with VALUE.
inline void say(std::string_view text, std::int32_t value, std::int32_t isev) {
  runenv::MSGPUT(text);
  if (text.find('$') != std::string_view::npos) runenv::MSGINT(value);
  runenv::MSGUSE(isev);
}

}  // namespace iftoolkit::detail

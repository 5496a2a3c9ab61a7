// dhs/version.hpp (internal to dhs/): the library's build date in the form its version record shows.
#pragma once

#include <string>
#include <string_view>

namespace dhs {

/// "Feb 19 2021" (or "Feb  9 2021") as "19-FEB-2021" (or "09-FEB-2021").
std::string version_date(std::string_view build_date);

}  // namespace dhs

// tests/e2e/programs.hpp: where the end-to-end tests find the built programs and the example's input files.
#pragma once

#include <filesystem>
#include <string>

namespace e2e {

inline const std::string kExe = KELDAR_EXE;
inline const std::string kConverter = (std::filesystem::path(KELDAR_EXE).parent_path() / "vif2vin").string();
inline const std::filesystem::path kInput =
    std::filesystem::path(KELDAR_TEST_DATA).parent_path().parent_path() / "examples" / "input";

}  // namespace e2e

// platform/os.hpp: operating-system facts and services: host, user, processor and system texts, the
// hardware addresses for the host number, process id, environment, dates and clocks, CPU time, anonymous
// memory, rename and remove.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform::os {

std::string host_name();                 // at most 50 characters; "" when the query fails
std::string user_name();                 // "" when the query fails
std::string account_name();              // always ""
int processor_type();                    // a fixed number per architecture (x86-64: 8664)
std::string os_text();                   // "Linux %u.%u [%u]" from the kernel release
/// Hardware addresses of the non-loopback network adapters, in the system's order.
std::vector<std::array<std::uint8_t, 6>> adapter_addresses();
std::int32_t process_id();               // masked to 31 bits
/// Value of an environment variable; "" for a name over 79 characters or an unset variable.
std::string env_value(std::string_view name);

struct DateTime { int year, month, day, hour, minute, second, millisecond; };
DateTime now();                          // local date and time
std::int64_t clock_count();              // a monotonic tick count
std::int64_t clock_rate();               // ticks per second
double cpu_seconds();                    // processor time of this process

/// Makes the heap keep large blocks and freed memory for reuse (called once at the start of a run): the
/// run allocates and frees many large arrays, and each page fresh from the system costs a fault.
void keep_freed_memory();
/// Anonymous read-write memory of BYTES; nullptr when refused (a normal answer).
void* alloc_memory(std::size_t bytes);
void free_memory(void* p, std::size_t bytes);

/// 0 on success, else the system's error number.
int rename_file(std::string_view from, std::string_view to);
int remove_file(std::string_view path);
/// 0 the file exists, else the system's error number (ENOENT when it does not).
int file_exists(std::string_view path);
/// What the name itself stands for, a symbolic link not followed.
enum class PathKind { Missing, Regular, Link, Other, Unknown };
PathKind path_kind(std::string_view path);

/// Opens PATH for reading as text when it is a regular file (a link to one is followed); a device, a
/// named pipe or a folder gives nullptr without blocking, as does a missing file.
std::FILE* open_regular_for_reading(std::string_view path);
/// An exclusive lock on the working folder, held until the process ends in any way (its descriptor is
/// never closed). Busy: another process holds it; Unsupported: the file system refuses such locks.
enum class FolderLock { Held, Busy, Unsupported };
FolderLock lock_working_folder();
enum class LineRead { Line, End, TooLong };
/// Reads the next line of F into LINE without its LF (a CR before it is kept). A line over LIMIT
/// characters gives TooLong with LINE cut there and the rest of it left unread; a CR LF right after LIMIT
/// characters still ends the line.
LineRead read_line(std::FILE* f, std::string& line, std::size_t limit);

/// The build date in the "Mmm dd yyyy" form, fixed by the build.
const char* build_date();
/// The default installation home.
inline constexpr const char* DEFAULT_HOME = "/opt/keldar";

}  // namespace platform::os

// dhs/raw_file.hpp (internal to dhs/): the raw file layer. Files of 8-byte words through the system's
// unbuffered file handles: sizes, positions and counts in words, byte offsets 8 x position in 64 bits.
// Reads through a handle marked swapped arrive with every 4-byte group reversed. Nothing is printed;
// failures come back in the output arguments.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace dhs {

/// Longest file name (after trailing blanks are dropped) that the raw layer accepts.
inline constexpr std::size_t RAW_NAME_MAX = 512;
/// Most words moved by one transfer (just below 2^31 bytes).
inline constexpr std::int64_t RAW_TRANSFER_MAX = 268431360;

/// Opens NAME by CODE (1 NEW, 2 OLD, 3 UNKNOWN, 5 SCRATCH: removed when closed, 6 READ: read only).
/// HANDLE > 0 and WORDS = the file's size in words on success; HANDLE <= 0 on failure with ERRNO (a name
/// over 512 characters or an invalid code: HANDLE -1, ERRNO 0; a name holding a NUL: HANDLE -1, ERRNO
/// EINVAL; a folder: EISDIR, a named pipe or socket: ESPIPE, both refused without blocking). New files get owner read and write.
/// Returns 0.
int cio_open(std::int32_t code, std::int64_t& err, std::int64_t& handle, std::int64_t& words,
             const std::string& name);
/// Marks HANDLE swapped (FLAG not 0) or native (0).
void cio_setswap(std::int64_t handle, std::int32_t flag);
/// Direction 1 writes NW words of BUFFER at word POSITION (0-based); any other direction reads them.
/// COUNT = whole words moved (fewer at the end of the file, at most RAW_TRANSFER_MAX), or negative on
/// failure with ERRNO. A write through a swapped handle is refused (-1, EPERM).
void cio_transfer(std::int64_t handle, std::int64_t direction, std::int64_t position, std::int64_t nw,
                  std::span<std::int64_t> buffer, std::int64_t& err, std::int64_t& count);
/// Forces the written data of HANDLE to the device; RESULT 0, or negative with ERRNO.
void cio_commit(std::int64_t handle, std::int64_t& err, std::int64_t& result);
/// Closes HANDLE; RESULT 0, or negative with ERRNO.
void cio_close(std::int64_t handle, std::int64_t& err, std::int64_t& result);
/// The system's text for error number ERRNUM, NUL-filled behind it when shorter than TEXT.
void cio_errtext(std::int32_t errnum, std::string& text);
/// Moves OLD to NEW, replacing a file NEW; OLD and NEW naming one file is a move done (status 0). STATUS:
/// 1 no file OLD (nothing done), 0 moved, -1 failed (also when OLD's existence cannot be tested), -16 NEW
/// could not be removed, -17 a name over 512 characters or holding a NUL, -18 OLD not writable; ERRNO
/// with the failures. A symbolic link is moved as the link itself.
void cio_rename(const std::string& old_name, const std::string& new_name, std::int64_t& err,
                std::int64_t& status);

}  // namespace dhs

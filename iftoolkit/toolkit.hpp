// iftoolkit/toolkit.hpp: the interface file toolkit's public routines: start-up (VIFTOL), the scratch-array
// table (UNTGET, UNTREL, UNTFND), the MD-file list, the version record (VIFVER) and the record-type
// dictionary (VIFTYP, types_keyed_by). The matrix routines are in iftoolkit/matrix.hpp, the start count in
// iftoolkit/start_count.hpp.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "iftoolkit/start_count.hpp"

namespace iftoolkit {

/// The scratch-array table: one entry per CD-array number 1..99.
/// Invariant: status -2 not available, 0 free, 1 taken, 2 internal; a free entry has owner "<NONE>" and
/// name "FREE"; the last hit of UNTFND is 0..99.
struct ScratchArrayTable {
  static constexpr int kEntries = 99;
  struct Entry {
    std::int32_t status = -2;
    std::string owner = std::string(6, ' ');   // 6 characters
    std::string name = std::string(50, ' ');   // 50 characters
  };
  std::array<Entry, kEntries> entries{};       // entry n is entries[n - 1]
  std::int32_t last_hit = 0;
};
ScratchArrayTable& scratch_arrays();

/// The MD-files known to the toolkit: their count and units (entry n is unit[n - 1]).
struct MdFileList {
  static constexpr int kMost = 99;
  std::int32_t count = 0;
  std::array<std::int64_t, kMost> unit{};
};
MdFileList& md_files();

/// Starts the toolkit and the data handling system (once per run). STATUS: on entry the caller's
/// hand-shake value (the host number when the run environment is already started), on return 0, -1
/// (100 or more MD-files) or the data handling system's error word. NCDA 10 becomes 30.
void VIFTOL(std::int32_t IPRINT, std::int32_t IDHSPR, std::int64_t& NCDA, std::span<const std::int64_t> MCDFU,
            std::int32_t NMD, std::span<const std::int64_t> MMDFU, std::int32_t& STATUS);
/// Takes the lowest free entry for OWNER and NAME: NUMBER and status 0, or status -1 when none is free.
void UNTGET(const std::string& OWNER, const std::string& NAME, std::int32_t& NUMBER, std::int32_t& STATUS);
/// Releases entry NUMBER (status 0 taken, 1 was free or not available, -1 outside 1..99, -2 internal);
/// NUMBER -1 releases every taken entry (status 0).
void UNTREL(std::int32_t NUMBER, std::int32_t& STATUS);
/// Finds a taken entry of OWNER whose name begins with NAME (trimmed; blank matches any): NUMBER, the
/// whole stored name in NAME, status 0; status 1 when none matches.
void UNTFND(const std::string& OWNER, std::string& NAME, std::int32_t& NUMBER, std::int32_t& STATUS);
/// The toolkit's version record, each field cut or blank-padded to the caller's length.
void VIFVER(std::string& IDENT, std::string& TITLE, std::string& VERSION, std::string& UPDATE, std::string& NOTES,
            std::string& DATE);
/// Writes the numeric model of the real and integer kinds on UNIT (nothing calls it).
void VIFNUM(std::int32_t UNIT);

/// One row of the record-type dictionary's descriptors: class (4 characters), word position, kind.
struct FieldDescriptor {
  const char* cls;
  std::int32_t position;
  std::int32_t kind;
};
/// Looks up or hands out record types (MODE 0 by NAME, 1 first, 2 next, negative the last slot again).
/// The six integers come back in the order A, T, B, K, R, F; STATUS 0, 1 (IEND), -1 (repeated), -4.
void VIFTYP(std::int32_t MODE, std::string& NAME, std::string& CLASS, std::string& DESCR, std::int32_t& A,
            std::int32_t& T, std::int32_t& B, std::int32_t& K, std::int32_t& R, std::int32_t& F,
            std::span<std::string> KEYCLS, std::span<std::int32_t> KEYPOS, std::span<std::int32_t> KEYKND,
            std::span<std::string> REFCLS, std::span<std::int32_t> REFPOS, std::span<std::int32_t> REFKND,
            std::int32_t& STATUS);
/// A type of the record-type dictionary: its name (trimmed) and whether it carries text (the T column).
struct DictionaryType {
  std::string_view name;
  bool text;
};
/// The dictionary's types, in slot order, of which a key descriptor (a reference value or a further key) is
/// of class CLS (4 characters, blank-padded or trimmed) at word POSITION: the record groups that a number of
/// that class given at that word identifies (materials: "MATE" at word 2). Reads the table alone; VIFTYP's
/// walk is left as it was.
std::vector<DictionaryType> types_keyed_by(std::string_view CLS, std::int32_t POSITION);

}  // namespace iftoolkit

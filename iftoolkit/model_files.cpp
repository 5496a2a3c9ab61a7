// iftoolkit/model_files.cpp: naming and opening model files (VIFEXT, VIFFNM, VIFOPF) and copying them
// into a superelement's result set of the data base (VIFREH, VIFRET, VIFRDL).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dhs/dhs.hpp"
#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/model_files.hpp"
#include "iftoolkit/record_words.hpp"
#include "iftoolkit/say.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"
#include "runenv/files.hpp"
#include "runenv/message.hpp"
#include "runenv/text.hpp"

namespace iftoolkit {

using I4 = std::int32_t;

namespace {

// The extensions of FEM, VIF, VIU and VIN files, 20 characters each.
std::array<std::string, 4> extensions = {".FEM                ", ".VIF                ", ".VIU                ",
                                         ".VIN                "};
constexpr std::array<std::string_view, 4> kTypes = {"FEM", "VIF", "VIU", "VIN"};

std::string digits(I4 value) {
  std::string text(12, ' ');
  I4 n = 0;
  runenv::TXPINT(value, "Left", text, 12, n);
  return std::string(runenv::trimmed(text));
}

/// The file kind of FILTYP by its first three characters: 0 FEM, 1 VIF, 2 VIU, -1 another.
int kind_of(std::string_view FILTYP) {
  const std::string three = runenv::fit(FILTYP.substr(0, std::min<std::size_t>(3, FILTYP.size())), 3);
  for (int k = 0; k < 3; ++k)
    if (three == kTypes[static_cast<std::size_t>(k)]) return k;
  return -1;
}

std::string extension_of(std::string_view type) {
  std::string ext(20, ' ');
  VIFEXT(type, ext);
  return std::string(runenv::trimmed(ext));
}

/// The stem of FEM file NAME[NUMBER]: NAME, NUMBER's digits appended when it is 1 or more.
std::string fem_stem(std::string_view NAME, I4 NUMBER) {
  std::string stem(runenv::trimmed(NAME));
  if (NUMBER >= 1) stem += digits(NUMBER);
  return stem;
}

std::string other_form(const std::string& form) {
  return runenv::same_field(form, "FORMATTED") ? "UNFORMATTED" : "FORMATTED";
}

/// Whether C is a control byte that no text holds: any but a tab and a carriage return, and (STRAY) a byte a
/// text file is left with too: a NUL of padding, a ^Z, a form feed.
bool control_byte(char c, bool stray) {
  const auto b = static_cast<unsigned char>(c);
  if (c == '\t' || c == '\r' || (stray && (c == '\0' || c == '\x1A' || c == '\f'))) return false;
  return b < 0x20 || b == 0x7F;
}

/// Whether LINE is text as a formatted file holds it: no control character but tabs and a carriage return.
/// An unformatted file begins with a record's length in binary, whose bytes are not.
bool plain_text(std::string_view line) {
  return std::none_of(line.begin(), line.end(), [](char c) { return control_byte(c, false); });
}

/// Whether the name field (columns 1-8) of LINE holds text, or bytes a text file is left with: no other
/// control byte, as the byte count an unformatted file begins with has.
bool text_name_field(std::string_view line) {
  const std::string_view field = line.substr(0, std::min<std::size_t>(8, line.size()));
  return std::none_of(field.begin(), field.end(), [](char c) { return control_byte(c, true); });
}

/// Whether the file on IUNIT begins as an unformatted sequential file does: its first record framed by its
/// byte count (4 bytes, little-endian, not 0) before and after it. Only a regular file is opened again (a
/// second reader of a pipe would wait for ever).
bool framed_as_unformatted(I4 IUNIT) {
  const std::string file = platform::recio::file_of(IUNIT);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  std::ifstream f(file, std::ios::binary);
  std::array<unsigned char, 4> head{}, tail{};
  if (!f.read(reinterpret_cast<char*>(head.data()), 4)) return false;
  const std::uint32_t n = head[0] | head[1] << 8 | static_cast<std::uint32_t>(head[2]) << 16 |
                          static_cast<std::uint32_t>(head[3]) << 24;
  if (n == 0 || !f.seekg(4 + static_cast<std::streamoff>(n))) return false;
  return f.read(reinterpret_cast<char*>(tail.data()), 4) && tail == head;
}

/// Reads the first record of the file on IUNIT in FORM: an 8-character name and four values. A line whose
/// numbers do not read is taken as read where it is plain text, or where its name field is text and the file
/// does not begin as an unformatted one (a NUL of padding, a ^Z in the line): the file is formatted, and its
/// reading names the damaged word or the byte at its line, where the other form would only find that the file
/// is not unformatted.
int read_first_record(I4 IUNIT, const std::string& form) {
  if (runenv::same_field(form, "FORMATTED")) {
    std::string line;
    const int ios = platform::recio::read_line(IUNIT, line);
    if (ios != 0) return ios;
    std::array<float, 4> v{};
    const int parsed = platform::edit::parse_fields(line, 8, 16, std::span<float>(v));
    return parsed > 0 && (plain_text(line) || (text_name_field(line) && !framed_as_unformatted(IUNIT))) ? 0 : parsed;
  }
  std::vector<std::byte> record;
  const int ios = platform::recio::read_record(IUNIT, record);
  if (ios != 0) return ios;
  return record.size() < 8 + 4 * sizeof(float) ? platform::recio::IOS_END_OF_RECORD : 0;
}

void cannot_read(I4 ios, const std::string& full) {
  runenv::MSGOPR(ios);
  runenv::MSGPUT("Cannot read");
  runenv::MSGTXT(1, runenv::trimmed(full));
  runenv::MSGUSE(2);
}

void illegal_type(std::string_view routine, std::string_view FILTYP) {
  runenv::MSGPUT(std::string(routine) + " called with illegal FILTYP:");
  runenv::MSGTXT(1, FILTYP);
  runenv::MSGTXT(0, ". It must be FEM, VIF or VIU.");
  runenv::MSGUSE(5);
}

I4 library_switch(I4 IPRINT) { return IPRINT - 2 < 1 ? 0 : IPRINT - 2; }

/// A model file being read: its kind (0 FEM, 1 VIF, 2 VIU), form and full name.
struct ModelFile {
  int kind = 0;
  std::string form;
  std::string full = std::string(512, ' ');
  I4 unit = 0;
  bool open = false;

  /// Opens the FEM file NAME[NUMBER] (with the form fall-back) or the VIF/VIU file STEM. 0, or -1 after
  /// the "Cannot read" message.
  I4 open_file(std::string_view PREFIX, std::string_view NAME, I4 NUMBER, const std::string& stem, I4 IUNIT) {
    unit = IUNIT;
    I4 ios = 0;
    if (kind == 0) {
      form = "FORMATTED  ";
      VIFOPF(PREFIX, NAME, NUMBER, form, IUNIT, 0, full, ios);
    } else {
      form = kind == 1 ? "FORMATTED" : "UNFORMATTED";
      const std::string ext = extension_of(kTypes[static_cast<std::size_t>(kind)]);
      runenv::FILNAM(PREFIX, stem, ext, full);
      runenv::OPENRD(IUNIT, PREFIX, stem, ext, "OLD", form, ios);
    }
    open = platform::recio::is_open(IUNIT);
    if (ios == 0) return 0;
    cannot_read(ios, full);
    close();
    return -1;
  }
  /// Closes the file (a close error reported) and gives its slot in the record library back.
  void close() {
    if (!open) return;
    open = false;
    I4 ios = 0;
    if (kind == 0) {
      runenv::CLOSFM(unit, ios);
      if (ios != 0) {
        runenv::MSGOPR(ios);
        runenv::MSGUSE(1);
      }
    } else {
      runenv::CLOSRD(unit, ios);
    }
    I4 in = -unit, out = 0, ierr = 0;
    ifrecords::SRES73(in, runenv::trimmed(form), out, "DEFAULT", rfil_switch(), ierr);
  }
  static I4 rfil_switch() { return ifrecords::rfil73().print_switch; }
  /// Copies the file's records (MRES73 option IOPT) into result set SET of the data base, which is the
  /// output. False after a failure (reported as "Cannot read").
  bool copy_into(I4 IDBU, I4 IOPT, I4 SET, I4 psw, bool announce) {
    I4 in = unit, out = IDBU, ierr = 0;
    const std::int64_t data_base_flag = dhs::dhscom().IERR;
    ifrecords::SRES73(in, runenv::trimmed(form), out, "TREMAL", psw, ierr);
    if (ierr < 0 || ierr == ifrecords::kNoFreeSlot) return false;
    if (announce) {
      runenv::MSGPUT("Reading");
      runenv::MSGTXT(1, runenv::trimmed(full));
      runenv::MSGUSE(0);
    }
    ifrecords::MRES73(IOPT, ierr);
    bool done = ierr >= 0;
    if (done) {
      ifrecords::PSEL73(SET, ierr);
      done = ierr >= 0;
    }
    if (!done) {
      // A cut or damaged file: the library has said where; the file is named here. A transfer of the data
      // base that failed (a full disk) is told apart: then the copy could not be written.
      const bool write_failed = data_base_flag >= 0 && dhs::dhscom().IERR < 0;
      runenv::MSGPUT(write_failed ? "Cannot write the scratch copy of" : "Cannot read");
      runenv::MSGTXT(1, runenv::trimmed(full));
      runenv::MSGUSE(2);
    }
    return done;
  }
};

/// Makes the data base the current input and output. False when the library refuses.
bool data_base_current(I4 IDBU, I4 psw) {
  I4 in = IDBU, out = IDBU, ierr = 0;
  ifrecords::SRES73(in, "TREMAL", out, "TREMAL", psw, ierr);
  return ierr >= 0 && ierr != ifrecords::kNoFreeSlot;
}

/// Words 1..3 of the one-reference record NAME(REF) into W, checked to carry REF; the read status.
I4 three_words(std::string_view name, I4 ref, std::array<float, 3>& w) {
  I4 nwr = 0;
  w.fill(0.0f);
  return read_record_by_references(name, std::array<I4, 1>{ref}, w, 3, nwr);
}

}  // namespace

void VIFEXT(std::string_view FILTYP, std::string& EXT) {
  const std::string three = runenv::fit(FILTYP.substr(0, std::min<std::size_t>(3, FILTYP.size())), 3);
  for (std::size_t k = 0; k < kTypes.size(); ++k) {
    if (three == kTypes[k]) {
      runenv::assign_field(EXT, extensions[k]);
      return;
    }
    if (runenv::same_field(FILTYP, "SET-" + std::string(kTypes[k]))) {
      extensions[k] = runenv::fit(EXT.substr(0, std::min<std::size_t>(20, EXT.size())), 20);
      return;
    }
  }
  runenv::MSGPUT("VIFEXT called with unknown file type:");
  runenv::MSGTXT(1, FILTYP);
  runenv::MSGUSE(5);
  EXT.assign(EXT.size(), ' ');
}

void VIFFNM(I4 INDEX, I4 NUMBER, std::string& NAME, I4& IERR) {
  NAME.assign(NAME.size(), ' ');
  IERR = 0;
  if (INDEX <= 0) {
    IERR = -2;
    return;
  }
  if (NUMBER <= 0) {
    IERR = -3;
    return;
  }
  const std::string number = digits(NUMBER), index = digits(INDEX);
  std::string stem = INDEX == 1 ? "R" + number : "R" + number + "H" + index;
  if (stem.size() > NAME.size() && INDEX != 1) stem = "H" + index;
  if (stem.size() > NAME.size()) {
    IERR = -1;
    return;
  }
  runenv::assign_field(NAME, stem);
}

std::string fem_file_name(std::string_view PREFIX, std::string_view NAME, I4 NUMBER) {
  std::string full(512, ' ');
  runenv::FILNAM(PREFIX, fem_stem(NAME, NUMBER), extension_of("FEM"), full);
  return full;
}

void VIFOPF(std::string_view PREFIX, std::string_view NAME, I4 NUMBER, std::string& FORM, I4 IUNIT, I4 MSGSW,
            std::string& FULL, I4& IERR) {
  const std::string stem = fem_stem(NAME, NUMBER);
  const std::string ext = extension_of("FEM");
  FULL = fem_file_name(PREFIX, NAME, NUMBER);
  const std::string asked(runenv::trimmed(FORM));
  std::string form = asked.empty() ? "FORMATTED" : asked;
  for (;;) {
    runenv::OPENFM(IUNIT, PREFIX, stem, ext, "OLD", form, IERR);
    if (IERR != 0) return;
    IERR = read_first_record(IUNIT, form);
    if (IERR <= 0) {
      platform::recio::rewind(IUNIT);
      runenv::assign_field(FORM, form);
      return;
    }
    if (form != asked) {
      // Neither form reads the file: it is not kept open for nothing.
      I4 ios = 0;
      runenv::CLOSFM(IUNIT, ios);
      return;
    }
    if (MSGSW > 0) {
      runenv::MSGPUT(runenv::trimmed(FULL));
      runenv::MSGTXT(1, "is not a");
      runenv::MSGTXT(1, form);
      runenv::MSGTXT(1, "file.");
      runenv::MSGPUT("Trying");
      runenv::MSGTXT(1, other_form(form));
      runenv::MSGTXT(1, "read instead.");
      runenv::MSGUSE(0);
    }
    form = other_form(form);
    I4 ios = 0;
    runenv::CLOSFM(IUNIT, ios);
  }
}

std::int64_t record_line(std::string_view PREFIX, std::string_view NAME, I4 NUMBER, I4 IUNIT, I4 IDBU,
                         std::string_view RECORD, I4 WORD, I4 VALUE, bool& FORMATTED) {
  FORMATTED = true;
  ModelFile file;
  file.kind = 0;
  if (file.open_file(PREFIX, NAME, NUMBER, "", IUNIT) != 0) {
    data_base_current(IDBU, 0);
    return 0;
  }
  FORMATTED = runenv::same_field(file.form, "FORMATTED");
  std::int64_t line = 0;
  I4 in = IUNIT, out = IDBU, s = 0;
  ifrecords::SRES73(in, runenv::trimmed(file.form), out, "TREMAL", 0, s);
  // The records in turn, as the copy read them: each one's first line is where the slot took its head.
  std::vector<float> a4(1028);
  std::vector<double> a8(1028);
  bool wide = false;
  while (s >= 0 && s != ifrecords::kNoFreeSlot && line == 0) {
    std::string name(8, ' ');
    I4 nwr = 0, maxw = 1028, got = 0;
    if (wide) ifrecords::GREC73_D(name, nwr, a8, maxw, got);
    else ifrecords::GREC73_R(name, nwr, a4, maxw, got);
    if (got == ifrecords::kPrecisionChanged) {
      wide = !wide;
      continue;
    }
    if (got != 0 && got != ifrecords::kLongerThanBuffer && got != ifrecords::kNoTable &&
        got != ifrecords::kUnknownGroup && got != ifrecords::kMoreRecords && got != ifrecords::kLastRecord)
      break;
    const std::int64_t held = std::min<std::int64_t>(nwr, 1028);
    if (runenv::same_field(name, RECORD) && WORD >= 1 && WORD <= held) {
      const double w = wide ? a8[static_cast<std::size_t>(WORD - 1)] : a4[static_cast<std::size_t>(WORD - 1)];
      if (std::isfinite(w) && std::llround(w) == VALUE) line = ifrecords::rfil73().input_slot()->head_at;
    }
    // The rest of a record longer than the buffer, to reach the next one.
    for (I4 IPREC = static_cast<I4>(held) + 1; got == ifrecords::kLongerThanBuffer && line == 0;) {
      I4 pn = 0, NW = 1024;
      const std::array<I4, 3> none{};
      if (wide) ifrecords::GREM73_D(name, pn, none, 1, IPREC, a8, NW, got);
      else ifrecords::GREM73_R(name, pn, none, 1, IPREC, a4, NW, got);
      if (got != ifrecords::kLongerThanBuffer) break;
      if (pn < 1) {  // no progress: leave the file
        s = -1;
        break;
      }
      IPREC += std::min(pn, 1024);
    }
  }
  file.close();
  data_base_current(IDBU, 0);
  return line;
}

void VIFREH(std::string_view PREFIX, std::string_view NAME, I4 NUMBER, std::string_view FILTYP,
            std::string_view LFORM, I4 IDBU, I4 IUNIT, I4 IPRINT, I4& IERR) {
  IERR = -1;
  ModelFile file;
  file.kind = kind_of(FILTYP);
  if (file.kind < 0) return illegal_type("VIFREH", FILTYP);
  const I4 psw = library_switch(IPRINT);
  std::string stem(runenv::trimmed(NAME));
  if (file.kind > 0 && NUMBER > 0) {
    stem.assign(64, ' ');
    I4 s = 0;
    VIFFNM(1, NUMBER, stem, s);
    if (s != 0) return;
    stem = std::string(runenv::trimmed(stem));
  }
  if (file.open_file(PREFIX, NUMBER > 0 ? "T" : NAME, std::max(NUMBER, 0), stem, IUNIT) != 0) return;
  if (!file.copy_into(IDBU, 2, 1, psw, IPRINT == 1)) return file.close();
  if (file.kind == 0) {
    file.close();
    if (runenv::same_field(LFORM, "NONE")) {
      if (data_base_current(IDBU, psw)) IERR = 0;
      return;
    }
    I4 s = 0;
    VIFRDL(PREFIX, 1, LFORM, IDBU, IUNIT, -IPRINT, s);
    IERR = s < 0 ? -1 : 0;
    return;
  }
  if (!data_base_current(IDBU, psw)) return file.close();
  I4 nrec = 0, nref = 0, s = 0;
  std::array<I4, 3> ranges{};
  ifrecords::GNRC73("HIERARCH", nrec, ranges, nref, s);
  if (s != 0 && s != ifrecords::kNoTable) return file.close();
  if (s == 0 && nrec == 1) {
    // A hierarchy of one record: the superelement's own records follow in the file.
    if (!file.copy_into(IDBU, 1, 1, psw, false)) return file.close();
    ifrecords::RSEL73(s);
    if (!data_base_current(IDBU, psw)) return file.close();
  }
  file.close();
  if (data_base_current(IDBU, psw)) IERR = 0;
}

void VIFRET(std::string_view PREFIX, I4 INDEX, I4 ITYPE, std::string_view FILTYP, I4 IDBU, I4 IUNIT, I4 IPRINT,
            I4& IERR) {
  IERR = -1;
  const I4 psw = library_switch(IPRINT);
  if (!data_base_current(IDBU, psw)) return;
  I4 type = ITYPE;
  if (type < 1) {
    I4 first = 0, s = 0;
    ifrecords::CSEL73(first, s);
    std::array<float, 3> w{};
    s = three_words("HIERARCH", INDEX, w);
    if (s == ifrecords::kOutsideTable || s == ifrecords::kRecordEmpty || s == ifrecords::kNoTable) {
      if (INDEX == 1) {
        s = three_words("IDENT", 1, w);
        if (s != 0 && s != ifrecords::kLongerThanBuffer) return;
        if (!round_word(w[2], type)) return;
      }
    } else if (s == 0 || s == ifrecords::kLongerThanBuffer) {
      if (!round_word(w[2], type)) return;
    } else {
      return;
    }
  }
  ModelFile file;
  file.kind = kind_of(FILTYP);
  if (file.kind < 0) return illegal_type("VIFRET", FILTYP);
  std::string stem(64, ' ');
  if (file.kind > 0) {
    I4 s = 0;
    VIFFNM(INDEX, type, stem, s);
    if (s != 0) return;
  }
  if (file.open_file(PREFIX, "T", type, std::string(runenv::trimmed(stem)), IUNIT) != 0) return;
  if (!file.copy_into(IDBU, 1, INDEX, psw, IPRINT > 0)) return file.close();
  I4 s = 0;
  ifrecords::RSEL73(s);
  file.close();
  if (data_base_current(IDBU, psw)) IERR = 0;
}

void VIFRDL(std::string_view PREFIX, I4 INDEX, std::string_view LFORM, I4 IDBU, I4 IUNIT, I4 IPRINT, I4& IERR) {
  IERR = -1;
  const I4 psw = library_switch(IPRINT);
  if (!data_base_current(IDBU, psw)) return;
  I4 first = 0, s = 0;
  ifrecords::CSEL73(first, s);
  if (s != 0) return;
  std::array<float, 3> w{};
  I4 type = 0;
  s = three_words("HIERARCH", INDEX, w);
  if (s == ifrecords::kOutsideTable || s == ifrecords::kRecordEmpty || s == ifrecords::kNoTable) {
    s = three_words("IDENT", 1, w);
    if (s == ifrecords::kNoTable) {
      type = INDEX;
      if (IPRINT != 0) detail::say("IDENT record not found", 0, 2);
    } else if ((s != 0 && s != ifrecords::kLongerThanBuffer) || !round_word(w[2], type)) {
      return;
    }
  } else if (s != 0 && s != ifrecords::kLongerThanBuffer) {
    return;
  } else if (!round_word(w[2], type)) {
    return;
  }
  ModelFile file;
  file.kind = 0;
  file.unit = IUNIT;
  file.form = runenv::fit(LFORM, 11);
  VIFOPF(PREFIX, "L", type, file.form, IUNIT, IPRINT < 0 ? -IPRINT : IPRINT, file.full, s);
  file.open = platform::recio::is_open(IUNIT);
  if (s != 0) {
    if (IPRINT >= 0) cannot_read(s, file.full);
    file.close();
    IERR = 1;
    return;
  }
  if (INDEX != 0) {
    I4 set = INDEX;
    ifrecords::CSEL73(set, s);
  }
  if (!file.copy_into(IDBU, 11, INDEX, psw, IPRINT != 0)) return file.close();
  ifrecords::RSEL73(s);
  file.close();
  if (data_base_current(IDBU, psw)) IERR = 0;
}

}  // namespace iftoolkit

// dhs/md_transfer.cpp: words between a caller's array and an open MD-file. Positions count file units
// (MAWT02/MARD02: unit factor f words each), half-words (MAWS02/MARS02: half-word 2k-1 is the first 4
// bytes of word k) or integer positions (MAWI02/MARI02: half-words on a file of integer type 1, units
// otherwise). A file with a positive block size goes through the buffer pool; a negative one moves whole
// blocks straight through the file layer.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dhs/dhs.hpp"
#include "dhs/pool.hpp"
#include "dhs/report.hpp"
#include "platform/edit.hpp"

namespace dhs {

namespace {

using platform::edit::fmt_i;
using namespace pool;

constexpr std::int64_t READ_DIRECTION = 2;

DHSCOM& d() { return dhscom(); }

enum class Kind { MAWT, MARD, MAWS, MARS, MAWI, MARI };

const char* name_of(Kind k) {
  switch (k) {
    case Kind::MAWT: return "MAWT02";
    case Kind::MARD: return "MARD02";
    case Kind::MAWS: return "MAWS02";
    case Kind::MARS: return "MARS02";
    case Kind::MAWI: return "MAWI02";
    case Kind::MARI: return "MARI02";
  }
  return "";
}

bool is_read(Kind k) { return k == Kind::MARD || k == Kind::MARS || k == Kind::MARI; }

struct Call {
  Kind kind;
  std::int64_t IFILE, IPT, NW;
  std::int64_t P() const { return 19 * IFILE; }
  std::int64_t mrc() const { return IFILE >= 1 && IFILE <= d().NMDF ? length_word(P()) : 0; }
};

std::string entering_line(const Call& c) {
  const std::string n = name_of(c.kind);
  switch (c.kind) {
    case Kind::MAWT: return "     ENTERING MAWT02: IFILE=" + fmt_i(c.IFILE, 4) + "  IPT=" + fmt_i(c.IPT, 12) + "  NW=" + fmt_i(c.NW, 12) + "  MRC=";
    case Kind::MAWI: return "     ENTERING MAWI02: IFILE=" + fmt_i(c.IFILE, 4) + "  IPT=" + fmt_i(c.IPT, 12) + "  NW=" + fmt_i(c.NW, 10);
    case Kind::MAWS: return "     ENTERING MAWS02 : IFILE=" + fmt_i(c.IFILE, 4) + " IPT=" + fmt_i(c.IPT, 15) + " NW=" + fmt_i(c.NW, 10);
    default: return "     ENTERING " + n + " : IFILE=" + fmt_i(c.IFILE, 4) + " IPT=" + fmt_i(c.IPT, 15) + " NW=" + fmt_i(c.NW, 8);
  }
}

int entering_threshold(Kind k) { return k == Kind::MAWT || k == Kind::MAWI ? 2 : 1; }

void leaving(const Call& c, std::int64_t IPT) {
  switch (c.kind) {
    case Kind::MAWT: print("     LEAVING MAWT02 : IPT=" + fmt_i(IPT, 12)); break;
    case Kind::MAWI: print("     LEAVING MAWI02 : IPT=" + fmt_i(IPT, 12)); break;
    case Kind::MAWS:
      print("");
      print("     LEAVING MAWS02 : IPT=" + fmt_i(IPT, 15) + " IPV=" + fmt_i(0, 15));
      break;
    default:
      print("");
      print(std::string("     LEAVING ") + name_of(c.kind) + " : IPT=" + fmt_i(IPT, 15));
  }
}

void trace_leaving(const Call& c, std::int64_t IPT) {
  if (d().IPSWMD >= entering_threshold(c.kind)) leaving(c, IPT);
}

std::string message_of(const Call& c, std::int64_t code, std::int64_t status) {
  const bool wide = c.kind == Kind::MAWT;
  switch (code) {
    case -2: return "Error in input argument.";
    case -3: return "Attempt to read outside written data.";
    case -4: return "Attempt to write outside file limit.";
    case -5: return "Pointer is not a sector boundary on direct transfer.";
    case -6: return "Error status from direct transfer routine." + fmt_i(status, wide ? 12 : 8);
    case -8: return "Error in file control information.";
    case -9: return "Unable to convert integer data.";
    case -218: return "File is not open. IFILE" + fmt_i(c.IFILE, 4);
    case -219: return "File is protected against writing. IFILE=" + fmt_i(c.IFILE, 4);
    case -7: {
      if (is_read(c.kind)) return "Error status from direct transfer routine." + fmt_i(status, 8);
      const bool narrow = c.kind == Kind::MAWI;
      const std::int64_t P = c.P();
      return "Unable to increase file size. IST=" + fmt_i(status, narrow ? 8 : 12) + " INDF=" +
             fmt_i(file_index_word(P), narrow ? 5 : 12) + " MRC=" + fmt_i(length_word(P), 12) +
             "KMAX=" + fmt_i(max_length_word(P), 12);
    }
    default: return "";
  }
}

std::string argument_line(const Call& c) {
  switch (c.kind) {
    case Kind::MAWT:
    case Kind::MAWI:
      return "     Input arguments: IFILE=" + fmt_i(c.IFILE, 4) + "  IPT=" + fmt_i(c.IPT, 12) + "  NW=" +
             fmt_i(c.NW, c.kind == Kind::MAWT ? 12 : 10) + "  MRC=" + fmt_i(c.mrc(), 12);
    case Kind::MAWS: return entering_line(c) + fmt_i(c.mrc(), 15);
    default: return entering_line(c);
  }
}

// The failure report of a transfer routine, and IERR set to CODE.
void report(const Call& c, std::int64_t code, std::int64_t status = 0) {
  DHSCOM& b = d();
  b.IERR = code;
  const std::string head = error_head(name_of(c.kind));
  const std::string message = "     " + message_of(c, code, status);
  const auto trace = [&] {
    b.INDXTR = c.P();
    TRST02(3);
  };
  if (c.kind == Kind::MAWT || c.kind == Kind::MAWI) {
    const std::string flag = error_flag(code);
    print("");
    print("");
    print(head);
    if (code == -219) {
      print(flag);
      print(message);
      ERHK00();
      if (b.IPSWMD >= 2) leaving(c, c.IPT);
      return;
    }
    if (code == -7) {
      print(flag);
      print(message);
      print(argument_line(c));
      leaving(c, c.IPT);
      return;
    }
    if (code == -218) print("");
    print(message);
    print(flag);
    print(argument_line(c));
    if (b.IPSWMD > 0) trace();
    ERHK00();
    leaving(c, c.IPT);
    return;
  }
  // MAWS02 and the read routines: three empty lines, an empty line before the message and the flag.
  const std::string flag = error_flag(code, c.kind == Kind::MAWS ? 5 : 3);
  if (c.kind == Kind::MARS) {
    print("");
    print(message);
  }
  print("");
  print("");
  print("");
  print(head);
  if (c.kind != Kind::MARS) {
    print("");
    print(message);
  }
  print("");
  print(flag);
  print(argument_line(c));
  if (c.kind == Kind::MAWS || b.IPSWMD > 0) trace();
  ERHK00();
  if (b.IPSWMD > 0) leaving(c, c.IPT);
}

// Checks shared by the six transfer routines; false when the call ends here (NW 0 or a failure).
bool checked(const Call& c, std::int64_t& IPT, std::int64_t available) {
  DHSCOM& b = d();
  if (c.IFILE < 1 || c.IFILE > b.NMDF || c.NW < 0) {
    report(c, -2);
    return false;
  }
  if (c.NW == 0) {
    trace_leaving(c, IPT);
    return false;
  }
  if (IPT < 1 || available < c.NW) {  // an array shorter than the count would be read or filled past its end
    report(c, -2);
    return false;
  }
  return true;
}

std::int64_t unit_factor(std::int64_t P) { return packet_word(P, 13) % 1000; }

// Direct transfer of H words between ARRAY and the file from word offset L (a block start), in pieces
// as the file layer takes them. WORDS_DONE receives the word offset after the last piece.
std::int64_t direct_words(bool write, std::int64_t P, std::int64_t L, std::int64_t h, std::span<std::int64_t> array,
                          std::int64_t& offset_after, std::int64_t& status) {
  const std::int64_t B = std::abs(block_size_word(P));
  const std::int64_t index = file_index_word(P), start = P - 18;
  std::int64_t offset = L, done = 0, remaining = h;
  packet_word(P, 11) = h;
  while (remaining > 0) {
    d().INDXTR = P;
    if (d().IPSWMD != 0) TRST02(write ? 4 : 5);
    std::int64_t c;
    if (write) {
      // Whole blocks from the array; a last partial block from a zero-filled copy.
      const std::int64_t whole = remaining - remaining % B;
      if (whole > 0) {
        c = IOUT00(index, whole, array.subspan(static_cast<std::size_t>(done), static_cast<std::size_t>(whole)), offset, start);
      } else {
        std::vector<std::int64_t> last_block(static_cast<std::size_t>(B), 0);
        std::copy_n(array.begin() + done, remaining, last_block.begin());
        c = IOUT00(index, B, last_block, offset, start);
      }
    } else {
      c = IINP00(index, remaining, array.subspan(static_cast<std::size_t>(done), static_cast<std::size_t>(remaining)), offset, start);
    }
    if (c <= 0) {
      status = c;
      return c == -7 ? -7 : -6;
    }
    done += std::min(c, remaining);
    offset += c;
    remaining -= std::min(c, remaining);
    length_word(P) = std::max(length_word(P), offset);
    packet_word(P, 11) = remaining;
  }
  packet_word(P, 11) = 0;
  offset_after = offset;
  return 0;
}

// Next block start (1-based word) after the last word W written or read, for blocks of B words.
std::int64_t next_block_start(std::int64_t w, std::int64_t B) { return B * ((w + B - 1) / B) + 1; }

void word_transfer(Kind kind, std::int64_t IFILE, std::int64_t& IPT, std::int64_t NW, std::span<std::int64_t> array) {
  DHSCOM& b = d();
  if (b.IERR < 0) return;
  const Call c{kind, IFILE, IPT, NW};
  const bool write = !is_read(kind);
  if (b.IPSWMD >= entering_threshold(kind)) {
    print("");
    print(entering_line(c));
  }
  if (write && b.IPSWMD >= 1 && NW > 9999) {
    print("");
    print(std::string("     Large MD transfer:  IFILE=") + fmt_i(IFILE, 4) + "  IPT=" + fmt_i(IPT, 12) + "  NW=" +
          fmt_i(NW, kind == Kind::MAWI ? 10 : 12));
    ERHK00();
  }
  b.IDIRCD = READ_DIRECTION;
  const std::int64_t f = IFILE >= 1 && IFILE <= b.NMDF ? unit_factor(19 * IFILE) : 0;
  const auto size = static_cast<std::int64_t>(array.size());
  if (!checked(c, IPT, f > 1 ? size / f : size)) return;  // the usual factor 1 needs no division
  const std::int64_t P = 19 * IFILE;
  if (f < 1) {
    report(c, write ? -8 : -2);
    return;
  }
  const std::int64_t most = f == 1 ? INT64_MAX / 2 : INT64_MAX / f / 2;
  if (IPT - 1 > most || NW > most) {
    report(c, write ? -4 : -3);
    return;
  }
  const std::int64_t L = (IPT - 1) * f, h = NW * f;
  const std::int64_t limit = max_length_word(P);
  if (write && L + h > limit) {
    report(c, kind == Kind::MAWI ? -4 : limit < 0 ? -219 : limit == 0 ? -218 : -4);
    return;
  }
  if (!write && L + h > length_word(P)) {
    report(c, -3);
    return;
  }
  const std::int64_t bs = block_size_word(P);
  if (bs > 0) {
    std::int64_t ip = L + 1;
    const std::int64_t r = write ? IBWT02(P, h, array, ip) : IBRD02(P, h, array, ip);
    if (r < 0) {
      report(c, write ? (r == -7 || b.IERR == -7 ? -7 : -1) : (b.IERR < 0 ? b.IERR : -1), r);
      return;
    }
    IPT += NW;
  } else {
    const std::int64_t B = -bs;
    if (L % B != 0) {
      report(c, -5);
      return;
    }
    std::int64_t after = 0, status = 0;
    const std::int64_t r = direct_words(write, P, L, h, array.first(static_cast<std::size_t>(h)), after, status);
    if (r != 0) {
      report(c, r, status);
      return;
    }
    IPT = (next_block_start(write ? after : L + h, B) - 1) / f + 1;
  }
  trace_leaving(c, IPT);
}

// Half-word transfers: NW 4-byte values at half-word IPT.
std::int32_t low_half(std::int64_t w) {
  std::int32_t v;
  std::memcpy(&v, &w, 4);
  return v;
}
std::int32_t high_half(std::int64_t w) {
  std::int32_t v;
  std::memcpy(&v, reinterpret_cast<const char*>(&w) + 4, 4);
  return v;
}
std::int64_t halves(std::int32_t first, std::int32_t second) {
  std::int64_t w;
  std::memcpy(&w, &first, 4);
  std::memcpy(reinterpret_cast<char*>(&w) + 4, &second, 4);
  return w;
}

// The words that NW values from half-word IPT lie in: K1 .. K2, of the first only its high half when IPT
// is even, of the last only its low half when the values end there, the whole words between.
struct HalfSpan {
  std::int64_t k1, k2;
  bool first_half, last_half;
  HalfSpan(std::int64_t IPT, std::int64_t NW)
      : k1((IPT - 1) / 2 + 1), k2((IPT + NW - 2) / 2 + 1), first_half(IPT % 2 == 0),
        last_half((IPT + NW) % 2 == 0 && (first_half ? 1 : 0) < NW) {}
  std::int64_t whole() const { return (last_half ? k2 - 1 : k2) - (first_half ? k1 + 1 : k1) + 1; }
  /// The block reads half_transfer makes for them: a first half, the whole words, a last half.
  std::int64_t reads() const { return (first_half ? 1 : 0) + (whole() > 0 ? 1 : 0) + (last_half ? 1 : 0); }
  /// The block transfers of a write by half_transfer into a file of LENGTH words: an edge half read when
  /// its word lies in the file, and written; the whole words.
  std::int64_t writes(std::int64_t length) const {
    return (first_half ? (k1 <= length ? 2 : 1) : 0) + (whole() > 0 ? 1 : 0) + (last_half ? (k2 <= length ? 2 : 1) : 0);
  }
};

// N words for the whole words of a half-word transfer: on the stack for the usual few, else on the heap.
class WordScratch {
 public:
  explicit WordScratch(std::int64_t n) {
    if (n > static_cast<std::int64_t>(few_.size())) many_.resize(static_cast<std::size_t>(n));
    words_ = many_.empty() ? std::span<std::int64_t>(few_).first(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)))
                           : std::span<std::int64_t>(many_);
  }
  WordScratch(const WordScratch&) = delete;
  WordScratch& operator=(const WordScratch&) = delete;
  std::span<std::int64_t> words() const { return words_; }

 private:
  std::array<std::int64_t, 128> few_;
  std::vector<std::int64_t> many_;
  std::span<std::int64_t> words_;
};

void half_transfer(Kind kind, std::int64_t IFILE, std::int64_t& IPT, std::int64_t NW, std::span<std::int32_t> values) {
  DHSCOM& b = d();
  if (b.IERR < 0) return;
  const Call c{kind, IFILE, IPT, NW};
  const bool write = kind == Kind::MAWS;
  if (b.IPSWMD >= 1) {
    print("");
    print(entering_line(c));
  }
  b.IDIRCD = READ_DIRECTION;
  if (!checked(c, IPT, static_cast<std::int64_t>(values.size()))) return;
  const std::int64_t P = 19 * IFILE;
  if (IPT > INT64_MAX / 4 || NW > INT64_MAX / 4) {
    report(c, write ? -4 : -3);
    return;
  }
  const HalfSpan hs(IPT, NW);
  const std::int64_t k1 = hs.k1, k2 = hs.k2;
  if (write) {
    const std::int64_t limit = max_length_word(P);
    if (limit < 0) {
      report(c, -219);
      return;
    }
    if (k2 > limit) {
      report(c, limit == 0 ? -218 : -4);
      return;
    }
  } else if (k2 > length_word(P)) {
    report(c, -3);
    return;
  }
  const std::int64_t bs = block_size_word(P);
  std::size_t v = 0;  // next value
  if (bs > 0) {
    const auto one = [&](std::int64_t k, std::int64_t& w, bool store) {
      std::int64_t ip = k;
      return store ? IBWT02(P, 1, std::span<const std::int64_t>(&w, 1), ip) : IBRD02(P, 1, std::span<std::int64_t>(&w, 1), ip);
    };
    if (hs.first_half) {
      std::int64_t w = 0;
      if (!write || k1 <= length_word(P)) {
        if (one(k1, w, false) < 0) return report(c, -1);
      }
      if (write) {
        w = halves(low_half(w), values[0]);
        if (one(k1, w, true) < 0) return report(c, -1);
      } else {
        values[0] = high_half(w);
      }
      v = 1;
    }
    const std::int64_t k = hs.first_half ? k1 + 1 : k1, n = hs.whole();  // the words moved whole
    if (n > 0) {
      const WordScratch scratch(n);
      const std::span<std::int64_t> ws = scratch.words();
      std::int64_t ip = k;
      if (write) {
        for (std::int64_t i = 0; i < n; ++i) ws[static_cast<std::size_t>(i)] = halves(values[v + 2 * i], values[v + 2 * i + 1]);
        if (IBWT02(P, n, ws, ip) < 0) return report(c, -1);
      } else {
        if (IBRD02(P, n, ws, ip) < 0) return report(c, -1);
        for (std::int64_t i = 0; i < n; ++i) {
          values[v + 2 * i] = low_half(ws[static_cast<std::size_t>(i)]);
          values[v + 2 * i + 1] = high_half(ws[static_cast<std::size_t>(i)]);
        }
      }
      v += static_cast<std::size_t>(2 * n);
    }
    if (hs.last_half) {
      std::int64_t w = 0;
      if (!write || k2 <= length_word(P)) {
        if (one(k2, w, false) < 0) return report(c, -1);
      }
      if (write) {
        w = halves(values[v], write && k2 <= length_word(P) ? high_half(w) : 0);
        if (one(k2, w, true) < 0) return report(c, -1);
      } else {
        values[v] = low_half(w);
      }
    }
    IPT += NW;
  } else {
    const std::int64_t B = -bs;
    if ((IPT - 1) % (2 * B) != 0) return report(c, -5);
    const std::int64_t nwords = (NW + 1) / 2, L = k1 - 1;
    const WordScratch scratch(nwords);
    const std::span<std::int64_t> ws = scratch.words();
    if (write)
      for (std::int64_t i = 0; i < nwords; ++i)
        ws[static_cast<std::size_t>(i)] = halves(values[2 * i], 2 * i + 1 < NW ? values[2 * i + 1] : 0);
    std::int64_t after = 0, status = 0;
    const std::int64_t r = direct_words(write, P, L, nwords, ws, after, status);
    if (r != 0) return report(c, r, status);
    if (!write)
      for (std::int64_t i = 0; i < NW; ++i)
        values[static_cast<std::size_t>(i)] = i % 2 == 0 ? low_half(ws[static_cast<std::size_t>(i / 2)]) : high_half(ws[static_cast<std::size_t>(i / 2)]);
    IPT = 2 * next_block_start(write ? after : L + nwords, B) - 1;
  }
  trace_leaving(c, IPT);
}

// Report tail of an integer routine after its half-word routine failed.
void integer_tail(Kind kind, std::int64_t IFILE, std::int64_t IPT, std::int64_t NW) {
  const Call c{kind, IFILE, IPT, NW};
  error_box(name_of(kind), d().IERR, {.blanks = 0});
  print(argument_line(c));
  ERHK00();
}

void integer_transfer(Kind kind, std::int64_t IFILE, std::int64_t& IPT, std::int64_t NW, std::span<std::int64_t> ints) {
  DHSCOM& b = d();
  if (b.IERR < 0) return;
  const bool type1 = IFILE >= 1 && IFILE <= b.NMDF && packet_word(19 * IFILE, 13) / 1000 == 1;
  if (!type1) {
    word_transfer(kind, IFILE, IPT, NW, ints);
    return;
  }
  if (NW > 1024) {
    report(Call{kind, IFILE, IPT, NW}, -9);
    return;
  }
  std::array<std::int32_t, 1024> scratch;
  const std::size_t n = static_cast<std::size_t>(std::clamp<std::int64_t>(NW, 0, 1024));
  if (static_cast<std::int64_t>(ints.size()) < NW) {
    report(Call{kind, IFILE, IPT, NW}, -2);
    return;
  }
  const std::int64_t IPT0 = IPT;
  if (kind == Kind::MAWI) {
    for (std::size_t i = 0; i < n; ++i) scratch[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(ints[i]));
    half_transfer(Kind::MAWS, IFILE, IPT, NW, std::span<std::int32_t>(scratch.data(), n));
  } else {
    half_transfer(Kind::MARS, IFILE, IPT, NW, std::span<std::int32_t>(scratch.data(), n));
    if (b.IERR >= 0)
      for (std::size_t i = 0; i < n; ++i) ints[i] = scratch[i];
  }
  if (b.IERR != 0) integer_tail(kind, IFILE, IPT0, NW);
}

std::int64_t query_failure(const char* name, std::int64_t IFILE) {
  DHSCOM& b = d();
  b.IERR = -1;
  error_box(name, -1, {.gap = true});
  if (std::string(name) == "NWSI02") {
    print("");
    print("      IFILE=" + fmt_i(IFILE, 5));
  }
  ERHK00();
  return 0;
}

template <class T>
std::span<T> unconst(std::span<const T> s) { return std::span<T>(const_cast<T*>(s.data()), s.size()); }

}  // namespace

// The write routines only read the caller's array; one routine serves both directions.
void MAWT02(std::int64_t IFILE, std::int64_t& IPT, std::int64_t NW, std::span<const std::int64_t> ARRAY) {
  word_transfer(Kind::MAWT, IFILE, IPT, NW, unconst(ARRAY));
}
void MARD02(std::int64_t IFILE, std::int64_t& IPT, std::int64_t NW, std::span<std::int64_t> ARRAY) {
  word_transfer(Kind::MARD, IFILE, IPT, NW, ARRAY);
}
void MAWS02(std::int64_t IFILE, std::int64_t& IPT, std::int64_t NW, std::span<const std::int32_t> ARRAY) {
  half_transfer(Kind::MAWS, IFILE, IPT, NW, unconst(ARRAY));
}
void MARS02(std::int64_t IFILE, std::int64_t& IPT, std::int64_t NW, std::span<std::int32_t> ARRAY) {
  half_transfer(Kind::MARS, IFILE, IPT, NW, ARRAY);
}
void MAWI02(std::int64_t IFILE, std::int64_t& IPT, std::int64_t NW, std::span<const std::int64_t> ARRAY) {
  integer_transfer(Kind::MAWI, IFILE, IPT, NW, unconst(ARRAY));
}
void MARI02(std::int64_t IFILE, std::int64_t& IPT, std::int64_t NW, std::span<std::int64_t> ARRAY) {
  integer_transfer(Kind::MARI, IFILE, IPT, NW, ARRAY);
}

namespace {

// The buffer holding block U of owner P (packet words K), taken from HELD while it still holds it, else looked
// up (HELD renewed); 0 where the pool does not hold it, or a table that IBTS02 would report as unusable. N gets
// the buffer's link words.
[[gnu::noinline]] std::int64_t look_up_block(std::int64_t P, std::int64_t u, HeldBlock& held, std::int64_t*& N) {
  const std::int64_t n = held_block(P, u, 1);
  held = n > 0 ? HeldBlock{P, u, n, pool::detail::pool_own.opening} : HeldBlock{};
  N = n > 0 ? link_words(n) : nullptr;
  return N ? n : 0;
}
[[gnu::always_inline]] inline std::int64_t kept_block(std::int64_t P, std::int64_t u, HeldBlock& held, std::int64_t*& N) {
  const BufferArea& A = d().AREA;
  if (held.owner == P && held.address == u && held.buffer > 0 && held.opening == pool::detail::pool_own.opening &&
      A.IXHASH >= 1 && hash_size() >= 1)
    if (N = link_words(held.buffer); N != nullptr && N[ADDRESS] == u && std::abs(N[OWNER]) == P) return held.buffer;
  return look_up_block(P, u, held, N);
}

// The block of the last held write: records are mostly written one after another, many in one block. Kept
// for the pool's opening it was found in (HeldBlock).
HeldBlock written;

}  // namespace

bool write_held_halves(std::int64_t IFILE, std::int64_t& IPT, std::span<const std::int32_t> ARRAY) {
  DHSCOM& b = d();
  const auto NW = static_cast<std::int64_t>(ARRAY.size());
  // The checks of half_transfer that end a call before its transfers; any of them leaves it to MAWS02.
  if (b.IERR < 0 || b.IPSWMD >= 1 || IFILE < 1 || IFILE > b.NMDF || NW < 1 || IPT < 1 || IPT > INT64_MAX / 4 ||
      NW > INT64_MAX / 4)
    return false;
  const HalfSpan hs(IPT, NW);
  const std::int64_t P = 19 * IFILE;
  std::int64_t* const K = packet_words(P);
  if (!K) return false;
  std::int64_t& length = K[LENGTH_WORD];
  const std::int64_t limit = K[MAX_LENGTH_WORD], nwr = b.AREA.NWR;
  if (limit < 1 || hs.k2 > limit || K[BLOCK_SIZE_WORD] <= 0 || nwr < 1) return false;
  // The words K1 .. K2 when they lie in one buffered block.
  const std::int64_t a = hs.k1 - 1, e = place_in_block(a, nwr), nw = hs.k2 - hs.k1 + 1;
  if (e + nw > nwr) return false;
  std::int64_t* N = nullptr;
  const std::int64_t n = kept_block(P, a - e, written, N);
  if (n <= 0) return false;
  const std::span<std::int64_t> block = data(n);
  if (block.empty()) return false;
  // The pool as the block transfers of MAWS02 leave it: the buffer first in its chain, stamped once a transfer,
  // changed, the file's length raised to the last word written.
  const std::int64_t before = length;
  note_hit(P, n, hs.writes(before), K + 16, N);
  N[OWNER] = P;
  length = std::max(before, hs.k2);
  // Half-word 2k-1 is the first 4 bytes of word k: the values go in as one run of bytes. An edge word's
  // other half (beside the first value at an even half-word, beside the last at an odd one) keeps its
  // value inside the file's length and is zero beyond it, as half_transfer leaves it.
  char* bytes = reinterpret_cast<char*>(block.data() + e);
  if (hs.first_half && hs.k1 > before) std::memset(bytes, 0, 4);
  if ((IPT + NW - 1) % 2 == 1 && hs.k2 > before) std::memset(bytes + 8 * (nw - 1) + 4, 0, 4);
  std::memcpy(bytes + (hs.first_half ? 4 : 0), ARRAY.data(), static_cast<std::size_t>(NW) * 4);
  IPT += NW;
  b.IDIRCD = READ_DIRECTION;
  return true;
}

std::int64_t read_counted_halves(std::int64_t IFILE, std::int64_t IPT, std::span<std::int32_t> ARRAY,
                                 std::int64_t (*count)(std::int32_t first, void* context), void* context) {
  HeldBlock none;
  return read_counted_halves(IFILE, IPT, ARRAY, count, context, none);
}

std::int64_t read_counted_halves(std::int64_t IFILE, std::int64_t IPT, std::span<std::int32_t> ARRAY,
                                 std::int64_t (*count)(std::int32_t first, void* context), void* context,
                                 HeldBlock& held) {
  DHSCOM& b = d();
  if (b.IERR < 0 || b.IPSWMD >= 1 || IFILE < 1 || IFILE > b.NMDF || IPT < 1 || IPT > INT64_MAX / 4) return -1;
  const std::int64_t P = 19 * IFILE, k1 = (IPT - 1) / 2 + 1;
  std::int64_t* const K = packet_words(P);
  const std::int64_t nwr = b.AREA.NWR;
  if (!K || K[BLOCK_SIZE_WORD] <= 0 || k1 > K[LENGTH_WORD] || nwr < 1) return -1;
  const std::int64_t e = place_in_block(k1 - 1, nwr);  // the first word's place in the block
  std::int64_t* N = nullptr;
  const std::int64_t n = kept_block(P, k1 - 1 - e, held, N);
  if (n <= 0) return -1;
  const std::span<const std::int64_t> block = data(n);
  if (block.empty()) return -1;
  // Half-word IPT is the first 4 bytes of word k1 when IPT is odd, its last 4 when even: the record's values lie
  // in memory in their order from there.
  const char* const bytes = reinterpret_cast<const char*>(block.data() + e) + (IPT % 2 == 0 ? 4 : 0);
  std::int32_t first = 0;
  std::memcpy(&first, bytes, 4);
  const std::int64_t NW = count(first, context);
  if (NW < 0 || NW > static_cast<std::int64_t>(ARRAY.size())) return -1;
  std::int64_t calls = 1;
  if (NW > 0) {
    const std::int64_t k2 = (IPT + NW - 2) / 2 + 1;
    if (k2 > K[LENGTH_WORD] || e + (k2 - k1) >= nwr) return -1;
    std::memcpy(ARRAY.data(), bytes, static_cast<std::size_t>(NW) * 4);
    calls += HalfSpan(IPT, NW).reads();
  }
  b.IDIRCD = READ_DIRECTION;
  note_hit(P, n, calls, K + 16, N);
  return NW;
}

std::int64_t read_held_integers(std::int64_t IFILE, std::int64_t IPT, std::int64_t limit, std::int64_t& value) {
  HeldBlock none;
  return read_held_integers(IFILE, IPT, limit, value, none);
}

std::int64_t read_held_integers(std::int64_t IFILE, std::int64_t IPT, std::int64_t limit, std::int64_t& value,
                                HeldBlock& held) {
  DHSCOM& b = d();
  if (b.IERR != 0 || b.IPSWMD >= 1 || IFILE < 1 || IFILE > b.NMDF || IPT < 1 || IPT > INT64_MAX / 4 || limit < 1)
    return 0;
  const std::int64_t P = 19 * IFILE;
  std::int64_t* const K = packet_words(P);
  if (!K || K[BLOCK_SIZE_WORD] <= 0) return 0;
  const std::int64_t code = K[TYPE_WORD], length = K[LENGTH_WORD], nwr = b.AREA.NWR;
  // 4-byte integers (type 1): half-word IPT of word (IPT - 1) / 2 + 1; 8-byte ones of this library's files
  // (2001) or of another unit factor 1: word IPT; a word of another size is left to the transfer.
  const bool halves = code / 1000 == 1;
  if (!halves && code != 2001 && code % 1000 != 1) return 0;
  const std::int64_t k1 = halves ? (IPT - 1) / 2 + 1 : IPT;
  if (k1 > length || nwr < 1) return 0;
  const std::int64_t e = place_in_block(k1 - 1, nwr);  // the first word's place in the block
  std::int64_t* N = nullptr;
  const std::int64_t n = kept_block(P, k1 - 1 - e, held, N);
  if (n <= 0) return 0;
  const std::span<const std::int64_t> block = data(n);
  if (block.empty()) return 0;
  // Up to LIMIT integers, up to the first positive one, of the words from k1 on in the block and the file (at
  // least one): 8-byte words, or the 4-byte halves from half-word IPT on (IPT odd: the first 4 bytes of word k1).
  const std::int64_t room = std::min(length - k1 + 1, nwr - e);
  std::int64_t count = 0, v = 0;
  if (!halves) {
    const std::int64_t* const w = block.data() + e;
    const std::int64_t most = std::min(limit, room);
    do v = w[count++];
    while (count < most && v <= 0);
  } else {
    const std::int64_t skip = (IPT - 1) % 2;
    const char* const bytes = reinterpret_cast<const char*>(block.data() + e) + 4 * skip;
    const std::int64_t most = std::min(limit, 2 * room - skip);
    do {
      std::int32_t h = 0;
      std::memcpy(&h, bytes + 4 * count++, 4);
      v = h;
    } while (count < most && v <= 0);
  }
  value = v;
  b.IDIRCD = READ_DIRECTION;
  note_hit(P, n, count, K + 16, N);  // one block read per integer, of either size
  return count;
}

std::int64_t dhs::detail::MDIP02_rest(std::int64_t IFILE) {
  if (d().IERR < 0) return 0;
  if (IFILE < 1 || IFILE > d().NMDF) return query_failure("MDIP02", IFILE);
  return packet_word(19 * IFILE, 13) / 1000;
}

std::int64_t MDPR02(std::int64_t IFILE) {
  if (d().IERR < 0) return 0;
  if (IFILE < 1 || IFILE > d().NMDF) return query_failure("MDPR02", IFILE);
  return packet_word(19 * IFILE, 13) % 1000;
}

std::int64_t NWSI02(std::int64_t IFILE) {
  if (d().IERR < 0) return 0;
  if (IFILE < 1 || IFILE > d().NMDF) return query_failure("NWSI02", IFILE);
  const std::int64_t P = 19 * IFILE;
  if (max_length_word(P) == 0) return 0;
  const std::int64_t f = packet_word(P, 13) % 1000;
  const std::int64_t q = block_size_word(P) / (f == 0 ? 1 : f);  // a factor of 0 counts as 1
  return q == 0 ? 1 : q;
}

}  // namespace dhs

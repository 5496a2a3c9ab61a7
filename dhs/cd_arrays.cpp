// dhs/cd_arrays.cpp: the CD-arrays. Growable arrays of words kept in blocks on the scratch CD-file, found
// through an index per array on the master file, paged through the buffer pool with the CD-file as the
// blocks' owner. A block of NWR words holds its first position, the addresses of the array's previous
// and next block, and NWR - 3 positions.
//
// The addresses of the blocks met so far are kept in memory by (array, block number), so that a block
// already in a buffer is found through the hashing table and an address already known needs no reading of
// the index; which buffers are used never shows in the files.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdlib>
#include <vector>

#include "dhs/dhs.hpp"
#include "dhs/pool.hpp"
#include "dhs/report.hpp"
#include "platform/edit.hpp"

namespace dhs {

namespace {

using platform::edit::fmt_i;
using namespace pool;

constexpr std::int64_t READ = 2, WRITE = 1;  // values of the CD transfer direction word
constexpr std::int64_t TAPE_MARK = 1000000000;

struct CdState {
  std::int64_t master = 0;        // packet index of the master file (0: no CD files)
  std::int64_t cd = 0;            // packet index of the CD-file: the directory base
  std::int64_t data_blocks = 0;   // data blocks created on the CD-file
  std::int64_t master_blocks = 0; // blocks of the master file (one per array at the start, then index blocks)
  std::int64_t read_failures = 0; // running count of failed CD-file reads (IWRB01)
  std::vector<std::vector<std::int64_t>> address;  // [array - 1][block number]: 1-based CD-file address, 0 unknown
  std::int64_t held_block = 0, held_block_size = 0;  // the block number of the last held write, for blocks of that size
};
CdState cd;

DHSCOM& d() { return dhscom(); }
std::int64_t NWR() { return d().AREA.NWR; }
std::int64_t per_block() { return NWR() - 3; }

std::int64_t& written_length(std::int64_t j) { return word(cd_chain(j)); }

std::int64_t known_address(std::int64_t j, std::int64_t m) {
  const auto& v = cd.address[static_cast<std::size_t>(j - 1)];
  return m < static_cast<std::int64_t>(v.size()) ? v[static_cast<std::size_t>(m)] : 0;
}

void remember_address(std::int64_t j, std::int64_t m, std::int64_t a) {
  auto& v = cd.address[static_cast<std::size_t>(j - 1)];
  if (m >= static_cast<std::int64_t>(v.size())) v.resize(static_cast<std::size_t>(m + 1), 0);
  v[static_cast<std::size_t>(m)] = a;
}

// Moves every buffer of chain FROM to the (empty) chain TO, keeping their order.
void splice(std::int64_t from, std::int64_t to) {
  if (chain_empty(from)) return;
  const std::int64_t first = fwd(from), last = back(from);
  fwd(to) = first;
  back(first) = to;
  back(to) = last;
  fwd(last) = to;
  fwd(from) = back(from) = from;
}

// One word of a file through the pool (owner packet P, 1-based word W).
std::int64_t read_word(std::int64_t P, std::int64_t w, std::int64_t& value) {
  std::int64_t ip = w, v = 0;
  const std::int64_t r = IBRD02(P, 1, std::span<std::int64_t>(&v, 1), ip);
  value = v;
  return r;
}

std::int64_t write_word(std::int64_t P, std::int64_t w, std::int64_t value) {
  std::int64_t ip = w;
  return IBWT02(P, 1, std::span<const std::int64_t>(&value, 1), ip);
}

// The buffer that holds the block at CD-file address A (1-based), when it is in the pool.
std::int64_t buffered_block(std::int64_t A) { return buffer_holding(cd.cd, A - 1); }

// The entry of block M in array J's index on the master file: its word address there, following (and,
// when ALLOCATE, appending) index blocks. Returns 0 and sets CODE on failure.
std::int64_t index_entry(std::int64_t j, std::int64_t m, bool allocate, std::int64_t& code) {
  const std::int64_t nwr = NWR(), k = m / per_block();
  std::int64_t block = nwr * (j - 1) + 1;  // the array's first index block
  for (std::int64_t i = 0; i < k; ++i) {
    std::int64_t next = 0;
    if (read_word(cd.master, block + 2, next) < 0) {
      code = -3;
      return 0;
    }
    if (next == 0) {
      if (!allocate) return 0;
      next = nwr * cd.master_blocks + 1;
      const std::vector<std::int64_t> header = {0, block, 0};
      std::int64_t ip = next;
      if (IBWT02(cd.master, 3, header, ip) < 0 || write_word(cd.master, block + 2, next) < 0) {
        code = -4;
        return 0;
      }
      // The rest of the new index block reads as zeros (IZERO fills a new block beyond the file's end).
      ++cd.master_blocks;
    }
    block = next;
  }
  return block + 3 + m % per_block();
}

// The address of array J's block M (0: not created), from memory or from the index.
std::int64_t block_address(std::int64_t j, std::int64_t m, std::int64_t& code) {
  if (const std::int64_t a = known_address(j, m); a > 0) return a;
  const std::int64_t e = index_entry(j, m, false, code);
  if (e == 0) return 0;
  std::int64_t a = 0;
  if (read_word(cd.master, e, a) < 0) {
    code = -3;
    return 0;
  }
  if (a > 0) remember_address(j, m, a);
  return a;
}

// Creates array J's blocks from the nearest existing one before M up to M; returns M's address.
std::int64_t create_blocks(std::int64_t j, std::int64_t m, std::int64_t& code) {
  std::int64_t prev = m - 1, prev_address = 0;
  for (; prev >= 0; --prev) {
    prev_address = block_address(j, prev, code);
    if (code != 0) return 0;
    if (prev_address > 0) break;
  }
  std::int64_t prev_first = 0;
  if (prev_address > 0 && read_word(cd.cd, prev_address, prev_first) < 0) {
    code = -2;
    return 0;
  }
  std::int64_t a = 0;
  for (std::int64_t b = prev + 1; b <= m; ++b) {
    a = NWR() * cd.data_blocks + 1;
    const std::int64_t first = prev_address > 0 ? prev_first + per_block() : 1;
    const std::vector<std::int64_t> header = {first, prev_address, 0};
    std::int64_t ip = a;
    if (IBWT02(cd.cd, 3, header, ip) < 0) {
      code = -4;
      return 0;
    }
    ++cd.data_blocks;
    if (prev_address > 0 && write_word(cd.cd, prev_address + 2, a) < 0) {
      code = -4;
      return 0;
    }
    const std::int64_t e = index_entry(j, b, true, code);
    if (e == 0 || write_word(cd.master, e, a) < 0) {
      if (code == 0) code = -4;
      return 0;
    }
    remember_address(j, b, a);
    prev_address = a;
    prev_first = first;
  }
  return a;
}

void iwrb01_report(std::int64_t code, std::int64_t IA, std::int64_t p, std::int64_t INDI) {
  error_box("IWRB01", code);
  print("     INPUT ARGUMENTS : IA=" + fmt_i(IA, 4) + " JJ=" + fmt_i(p, 8) + " INDI=" + fmt_i(INDI, 5));
  ERHK00();
}

// Finds or brings in the block of array J holding position P; returns its buffer, or a code -1 .. -4.
std::int64_t block_buffer(std::int64_t j, std::int64_t p, std::int64_t& offset) {
  const std::int64_t m = (p - 1) / per_block();
  if (const std::int64_t a = known_address(j, m); a > 0) {
    if (const std::int64_t n = buffered_block(a); n > 0) {
      offset = p - data(n)[0];
      if (offset < 0 || offset > NWR() - 4) return -1;  // a header that cannot be right
      to_front(cd_chain(j), n);
      return n;
    }
  }
  const std::int64_t r = IWRB01(j, p, cd_chain(j));
  if (r < 0) return r;
  offset = r;
  return d().IBTR;
}

void cd_entering(const char* name, std::int64_t IA, std::int64_t IP, std::int64_t NW, int wp, int wn) {
  print("");
  print(std::string("     ENTERING ") + name + " : IA=" + fmt_i(IA, 4) + " IP=" + fmt_i(IP, wp) + " NW=" + fmt_i(NW, wn));
}

}  // namespace

namespace pool {
std::int64_t master_packet() { return cd.master; }
std::int64_t cd_packet() { return cd.cd; }
void forget_cd_files() { cd = CdState{}; }
}  // namespace pool

// ---- opening ---------------------------------------------------------------------------------------

void CDOP00(std::int64_t& NCDA, std::int64_t NWRARG, std::span<const std::int64_t> MCDFU) {
  DHSCOM& b = d();
  BufferArea& A = b.AREA;
  if (b.IERR < 0) return;
  const bool restart = NCDA < 0;
  if (restart) NCDA = -NCDA;
  const std::int64_t u1 = MCDFU.size() > 0 ? MCDFU[0] : 0, u2 = MCDFU.size() > 1 ? MCDFU[1] : 0;
  std::int64_t code = 0;
  const auto fail = [&](std::int64_t c) {
    b.IERR = c;
    error_box("CDOP00", c);
    print("     MASTER-FILE AND CD-FILE OPENED ON UNITS" + fmt_i(u1, 4) + " AND" + fmt_i(u2, 4) + " FOR" +
          fmt_i(NCDA, 5) + " CD-ARRAYS WITH BLOCKSIZE " + fmt_i(NWRARG, 6));
    ERHK00();
  };
  if (A.NEXT < 0) return fail(-1);
  if (A.NEXT > 0) {
    A.NEXT = (A.NMDF + A.NSF) * 19 + 1;
  } else {
    A.NEXT = 1;
    std::fill(A.W.begin(), A.W.end(), 0);
  }
  cd = CdState{};
  cd.address.assign(static_cast<std::size_t>(std::max<std::int64_t>(NCDA, 0)), {});
  if (u1 == 0 || u2 == 0) {
    A.NCDF = 0;
    A.NEXT += 38 + 4 * NCDA;
    return;
  }
  A.NCDF = 2;
  const std::int64_t nwr = A.NWR;
  std::int64_t mx[2] = {0, 0};
  for (int f = 0; f < 2; ++f) {
    std::int64_t unit = f == 0 ? u1 : u2;
    if (ICAT00(unit, nwr, mx[f]) != 0) return fail(-1);
    const std::int64_t P = unit + 18;  // the scratch form returns the packet's start index
    block_size_word(P) = nwr;
    max_length_word(P) = mx[f];
    file_index_word(P) = unit;
    packet_word(P, 11) = 0;
    fwd(P) = back(P) = P;
    length_word(P) = restart ? std::abs(packet_word(P, 1)) : 0;
    A.NEXT += 19;
    if (mx[f] == TAPE_MARK) return fail(-4);
    (f == 0 ? cd.master : cd.cd) = P;
  }
  for (std::int64_t j = 1; j <= NCDA; ++j) {
    const std::int64_t c = cd_chain(j);
    word(c - 3) = file_index_word(cd.cd);
    back(c) = fwd(c) = c;
    word(c) = 0;
    if (b.IPSWCD > 0) print("     CD-ARRAY" + fmt_i(j, 4) + " INDX=" + fmt_i(c, 8));
  }
  A.NEXT = cd.cd + 4 * NCDA + 1;
  if (mx[0] < NCDA * nwr) return fail(-3);
  if (restart) {
    cd.master_blocks = length_word(cd.master) / nwr;
    cd.data_blocks = (length_word(cd.cd) + nwr - 1) / nwr;
  } else {
    std::vector<std::int64_t> zero(static_cast<std::size_t>(nwr), 0);
    for (std::int64_t j = 0; j < NCDA; ++j)
      if (IOUT00(file_index_word(cd.master), nwr, zero, j * nwr, file_index_word(cd.master)) != nwr) return fail(-7);
    length_word(cd.master) = NCDA * nwr;
    cd.master_blocks = NCDA;
  }
  if ((A.LENGT - A.NEXT + 1) / (nwr + 5) <= 2) return fail(-2);
  if (b.IPSWCD >= 0) {
    print("     MASTER-FILE AND CD-FILE OPENED ON UNITS" + fmt_i(u1, 4) + " AND" + fmt_i(u2, 4) + " FOR" +
          fmt_i(NCDA, 5) + " CD-ARRAYS WITH BLOCKSIZE " + fmt_i(nwr, 6));
    print("");
  }
  (void)code;
}

// ---- bringing a block in ---------------------------------------------------------------------------

std::int64_t IWRB01(std::int64_t IA, std::int64_t IP, std::int64_t INDI) {
  DHSCOM& b = d();
  if (cd.cd == 0 || IA < 1 || IA > b.NCDA || IP < 1) {
    print("     A buffer pointer has an impossible value. INDX=" + fmt_i(cd.cd, 8) + " INDI=" + fmt_i(INDI, 8) +
          " LAD =" + fmt_i(IP, 8));
    iwrb01_report(-1, IA, IP, INDI);
    return -1;
  }
  const std::int64_t j = IA, m = (IP - 1) / per_block();
  // The array's buffers are lent to the CD-file while its blocks are read through the pool.
  splice(cd_chain(j), cd.cd);
  std::int64_t code = 0;
  std::int64_t a = block_address(j, m, code);
  if (code == 0 && a == 0) a = create_blocks(j, m, code);
  std::int64_t n = 0;
  if (code == 0) {
    std::int64_t first = 0;
    std::int64_t ip = a;
    for (;;) {
      const std::int64_t r = IBRD02(cd.cd, 1, std::span<std::int64_t>(&first, 1), ip);
      if (r >= 0) break;
      if (r != -20) {
        code = -1;
        break;
      }
      // A read beyond the end of the CD-file: reported, then tried again a bounded number of times.
      b.IERR = 0;
      cd.read_failures -= 20;
      print("     Error reading from CD-file. ISTUS=" + fmt_i(cd.read_failures, 8));
      print(" *** WARNING FROM IWRB01 ***");
      print("     FLAG =" + fmt_i(cd.read_failures, 8));
      print("     INPUT ARGUMENTS : IA=" + fmt_i(IA, 4) + " JJ=" + fmt_i(IP, 8) + " INDI=" + fmt_i(INDI, 5));
      if (cd.read_failures < -1000) {
        code = -2;
        break;
      }
      ip = a;
    }
    if (code == 0) {
      n = fwd(cd.cd);  // the buffer just used is at the front of the CD-file's chain
      if (address(n) != a - 1 || IP - first < 0 || IP - first > NWR() - 4) code = -1;
    }
  }
  splice(cd.cd, cd_chain(j));
  if (code != 0) {
    if (code == -1)
      print("     A buffer pointer has an impossible value. INDX=" + fmt_i(cd.cd, 8) + " INDI=" + fmt_i(INDI, 8) +
            " LAD =" + fmt_i(a, 8));
    if (code == -3) print("     Error reading from Master-file. ISTUS=" + fmt_i(-3, 8));
    iwrb01_report(code, IA, IP, INDI);
    return code;
  }
  b.IBTR = n;
  return IP - data(n)[0];
}

// ---- reading and writing runs of words ----------------------------------------------------------------

namespace {

std::int64_t cd_transfer(bool write, std::int64_t IA, std::int64_t& IP, std::int64_t NW, std::span<std::int64_t> array) {
  DHSCOM& b = d();
  const std::int64_t IP0 = IP;
  const auto report = [&](std::int64_t code) {
    b.IERR = code;
    error_box("NCDR01", code, {.blanks = 0});
    print("     ENTERING NCDR01 : IA=" + fmt_i(IA, 4) + " IP=" + fmt_i(IP0, 8) + " NW=" + fmt_i(NW, 20));
    ERHK00();
    if (write) {
      print("");
      print("");
      print("");
      print(error_head("NCDW01"));
    }
    return code;
  };
  if (IA < 1 || IA > b.NCDA || IP < 1 || NW < 0 || cd.cd == 0) {
    print("");
    print(" *** Input argument in error.");
    return report(-2);
  }
  if (NW == 0) return 0;
  if (static_cast<std::int64_t>(array.size()) < NW) {
    print("");
    print(" *** Input argument in error.");
    return report(-2);
  }
  if (!write && IP + NW - 1 > written_length(IA)) {
    print("");
    print(" *** Attempt to read outside written data.");
    return report(-3);
  }
  std::int64_t p = IP, done = 0;
  while (done < NW) {
    std::int64_t offset = 0;
    const std::int64_t n = block_buffer(IA, p, offset);
    if (n < 0) {
      if (n == -4) print(" *** Attempt to write outside file limit.");
      return report(n == -4 ? -4 : -1);
    }
    const std::int64_t k = std::min(NW - done, per_block() - offset);
    std::span<std::int64_t> buf = data(n).subspan(static_cast<std::size_t>(3 + offset), static_cast<std::size_t>(k));
    if (write) {
      std::copy_n(array.begin() + done, k, buf.begin());
      owner(n) = cd.cd;
    } else {
      std::copy_n(buf.begin(), k, array.begin() + done);
    }
    to_front(cd_chain(IA), n);
    touch(n);
    assert(hit_in_place(cd_chain(IA), cd.cd, n));
    done += k;
    p += k;
  }
  IP = p;
  written_length(IA) = std::max(written_length(IA), IP - 1);
  return 0;
}

// A write of NW words of array IA from position IP that lie in one block already in a buffer, with no
// trace to print and no error pending: the words put straight into the buffer, with the chain, the use
// counter, the written length and the direction word left as the block-by-block transfer leaves them.
// False, with nothing done, otherwise.
bool write_held_block(std::int64_t IA, std::int64_t& IP, std::int64_t NW, std::span<const std::int64_t> array) {
  DHSCOM& b = d();
  if (b.IERR != 0 || b.IPSWCD > 1 || cd.cd == 0 || IA < 1 || IA > b.NCDA || IP < 1 || NW < 1 ||
      static_cast<std::int64_t>(array.size()) < NW)
    return false;
  // The block of IP: the last one found again while IP stays in it (writes go on word by word).
  const std::int64_t pb = per_block(), w = IP - 1;
  std::int64_t& block = cd.held_block;
  if (pb != cd.held_block_size || w < block * pb || w >= (block + 1) * pb) {
    if (pb < 1) return false;
    cd.held_block_size = pb;
    block = w / pb;
  }
  const std::int64_t a = known_address(IA, block);
  const std::int64_t n = a > 0 ? buffered_block(a) : 0;
  if (n <= 0) return false;
  std::int64_t* const N = link_words(n);
  const std::span<std::int64_t> block_words = data(n);
  if (!N || block_words.empty()) return false;
  const std::int64_t offset = IP - block_words[0];
  if (offset < 0 || offset + NW > pb) return false;  // a second block, or a header left to report
  std::copy_n(array.begin(), NW, block_words.begin() + 3 + offset);
  N[OWNER] = cd.cd;
  to_front(cd_chain(IA), n);  // as the block transfer leaves it
  touch(n);
  assert(hit_in_place(cd_chain(IA), cd.cd, n));
  IP += NW;
  written_length(IA) = std::max(written_length(IA), IP - 1);
  b.IDIRCD = READ;
  return true;
}

}  // namespace

void NCDR01(std::int64_t IA, std::int64_t& IP, std::int64_t NW, std::span<std::int64_t> ARRAY) {
  DHSCOM& b = d();
  if (b.IERR < 0) return;
  const bool write = b.IDIRCD == WRITE;
  if (b.IERR != 0 || b.IPSWCD > 1) cd_entering("NCDR01", IA, IP, NW, 8, 20);
  cd_transfer(write, IA, IP, NW, ARRAY);
  b.IDIRCD = READ;
  if (b.IPSWCD > 1) {
    print("");
    print("     LEAVING NCDR01 : IP=" + fmt_i(IP, 8));
    if (b.IPSWCD > 2 && NW < 50 && b.IERR >= 0) {
      for (std::int64_t i = 0; i < NW; i += 10) {
        std::string line(25, ' ');
        for (std::int64_t k = i; k < std::min(NW, i + 10); ++k) line += fmt_i(ARRAY[static_cast<std::size_t>(k)], 8);
        print(line);
      }
    }
  }
}

void NCDW01(std::int64_t IA, std::int64_t& IP, std::int64_t NW, std::span<const std::int64_t> ARRAY) {
  DHSCOM& b = d();
  if (b.IERR < 0 || write_held_block(IA, IP, NW, ARRAY)) return;
  if (b.IPSWCD > 1) cd_entering("NCDW01", IA, IP, NW, 7, 6);
  b.IDIRCD = WRITE;
  // The write path only reads the array.
  NCDR01(IA, IP, NW, std::span<std::int64_t>(const_cast<std::int64_t*>(ARRAY.data()), ARRAY.size()));
  if (b.IPSWCD > 1 || b.IERR > 0) print("     LEAVING NCDW01 : IP=" + fmt_i(IP, 7));
}

bool write_held_cd_words(std::int64_t IA, std::int64_t& IP, std::span<const std::int64_t> ARRAY) {
  // No CDAC01 trace either: its entering line would come first.
  if (d().IPSWCD > 0) return false;
  return write_held_block(IA, IP, static_cast<std::int64_t>(ARRAY.size()), ARRAY);
}

std::int64_t ICDR00(std::int64_t IA, std::int64_t IP) {
  DHSCOM& b = d();
  if (b.IERR < 0) return 0;
  if (b.IPSWCD > 0) {
    print("");
    print("     ENTERING ICDR00 : IA=" + fmt_i(IA, 4) + " IP=" + fmt_i(IP, 15));
  }
  const auto fail = [&](std::int64_t code) {
    b.IERR = code;
    error_box("ICDR00", code);
    ERHK00();
    return std::int64_t{0};
  };
  if (IA < 1 || IA > b.NCDA || IP < 1 || cd.cd == 0) return fail(-2);
  if (IP > written_length(IA)) return fail(-3);
  std::int64_t offset = 0;
  const std::int64_t n = block_buffer(IA, IP, offset);
  if (n < 0) return fail(-1);
  touch(n);
  const std::int64_t v = data(n)[static_cast<std::size_t>(3 + offset)];
  if (b.IPSWCD > 0) print("     LEAVING ICDR00 : ICDR00=" + fmt_i(v, 8));
  return v;
}

void CDAC01(std::int64_t IARR, std::int64_t& IP, std::int64_t NW, std::int64_t ICD) {
  DHSCOM& b = d();
  if (b.IERR < 0) return;
  if (b.IPSWCD > 0)
    print("     ENTERING CDAC01 : IARR=" + fmt_i(IARR, 6) + " IP=" + fmt_i(IP, 6) + " NW=" + fmt_i(NW, 6) +
          " ICD=" + fmt_i(ICD, 6));
  // Pieces of at most 300 words; only the words a piece takes are filled.
  std::array<std::int64_t, 300> work;
  const std::span<const std::int64_t> piece(work.data(), static_cast<std::size_t>(std::clamp<std::int64_t>(NW, 0, 300)));
  std::fill(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(piece.size()), ICD);
  if (NW <= 300) {
    NCDW01(IARR, IP, NW, piece);
  } else {
    for (std::int64_t k = 0; k < NW / 300; ++k) NCDW01(IARR, IP, 300, piece);
    NCDW01(IARR, IP, NW % 300, piece);
  }
  if (b.IERR < 0) {
    b.IERR = -1;
    error_box("CDAC01", -1, {.blanks = 0});
    ERHK00();
  }
  if (b.IPSWCD > 0) print("     LEAVING CDAC01 : IP=" + fmt_i(IP, 6));
}

// ---- space at the end of a CD-array -----------------------------------------------------------------

namespace {

// The position in CD-array 10 of array IARR's first-free pointer (0 after a failure).
std::int64_t pointer_position(std::int64_t IARR) {
  const std::int64_t q = ICDR00(10, 10);
  return d().IERR < 0 ? 0 : q + IARR - 1;
}

}  // namespace

std::int64_t CDRM03(std::int64_t IARR, std::int64_t IP) {
  if (cd.cd == 0 || IARR < 1 || IARR > d().NCDA) return 0;
  return (max_length_word(cd.cd) - length_word(cd.cd) - 1) / NWR() * per_block() + written_length(IARR) - IP + 1;
}

std::int64_t IACD03(std::int64_t IARR, std::int64_t NW) {
  DHSCOM& b = d();
  if (b.IERR < 0) return 0;
  if (b.IPSWAL > 2) print("     ENTERING IACD03 : IARR=" + fmt_i(IARR, 6) + " NW=" + fmt_i(NW, 6));
  const auto fail = [&](std::int64_t code) {
    b.IERR = code;
    error_box("IACD03", code, {.blanks = 0});
    ERHK00();
    return std::int64_t{0};
  };
  if (IARR < 1 || IARR > b.NCDA || NW < 0) return fail(-2);
  const std::int64_t at = pointer_position(IARR);
  std::int64_t IP = at > 0 ? ICDR00(10, at) : 0;
  if (b.IERR < 0 || at < 1) return fail(-1);
  if (NW == 0) return IP;
  if (IP < 1) {
    print("     ENTERING IACD03 : IARR=" + fmt_i(IARR, 6) + " NW=" + fmt_i(NW, 6));
    print("");
    print("");
    print("");
    print(" *** WARNING FROM IACD03 *** FLAG =" + fmt_i(2, 3) + " ALLOCATION POINTER IS NEGATIVE. IP=" + fmt_i(IP, 8));
    print("     LEAVING IACD03 : IP=" + fmt_i(1, 6));
    IP = 1;
  }
  if (CDRM03(IARR, IP) < NW) return fail(-3);
  std::int64_t pos = at;
  const std::int64_t next = IP + NW;
  NCDW01(10, pos, 1, std::span<const std::int64_t>(&next, 1));
  if (b.IERR < 0) return fail(-1);
  if (b.IPSWAL > 2) print("     LEAVING IACD03 : IP=" + fmt_i(IP, 6));
  return IP;
}

void RECD03(std::int64_t IARR, std::int64_t IP, std::int64_t NW) {
  DHSCOM& b = d();
  if (b.IERR < 0) return;
  if (b.IPSWAL > 2)
    print("     ENTERING RECD03 : IARR=" + fmt_i(IARR, 6) + " IP=" + fmt_i(IP, 6) + " NW=" + fmt_i(NW, 6));
  const auto fail = [&](std::int64_t code) {
    b.IERR = code;
    error_box("RECD03", code, {.blanks = 0});
    ERHK00();
  };
  if (IARR < 1 || IARR > b.NCDA || IP < 1 || NW < 1) return fail(-2);
  const std::int64_t at = pointer_position(IARR);
  const std::int64_t h = at > 0 ? ICDR00(10, at) : 0;
  if (b.IERR < 0 || at < 1) return fail(-1);
  if (IP + NW == h) {
    std::int64_t pos = at;
    NCDW01(10, pos, 1, std::span<const std::int64_t>(&IP, 1));
    if (b.IERR < 0) return fail(-1);
  } else if (IP + NW > h) {
    fail(-3);
    print("     FIRST FREE ELEMENT IN CD-ARRAY:" + fmt_i(h, 10));
    return;
  }
  if (b.IPSWAL > 2) print("     LEAVING RECD03");
}

bool cd_consistent() {
  if (cd.cd == 0) return true;
  // Every remembered address names a block inside the CD-file whose buffered copy (if any) starts at the
  // first position of its block number.
  for (std::size_t j = 0; j < cd.address.size(); ++j) {
    for (std::size_t m = 0; m < cd.address[j].size(); ++m) {
      const std::int64_t a = cd.address[j][m];
      if (a == 0) continue;
      if ((a - 1) % NWR() != 0 || (a - 1) / NWR() >= cd.data_blocks) return false;
      const std::int64_t n = buffered_block(a);
      if (n > 0 && data(n)[0] != static_cast<std::int64_t>(m) * per_block() + 1) return false;
    }
  }
  return true;
}

}  // namespace dhs

// dhs/buffer_pool.cpp: the buffer pool. Maps (owner, block) to a buffer of NWR words through a hashing
// table, reads a block on a miss, writes changed buffers back when their buffer is taken and when the
// pool is emptied; large aligned transfers go straight to the file. Every transfer is synchronous.
//
/* THE BUFFER POOL
** (1) A buffer is free (owner 0, on the free chain), clean (owner negative) or changed (owner positive);
**     a clean or changed buffer hangs on the chain of its owner (a file packet or, for CD blocks, the
**     chain of its CD-array), most recently used first.
** (2) No (owner, block) is held by two buffers. A slot of the hashing table holds 0, the one buffer that
**     maps to it, or -k for the k >= 2 buffers mapping to it (never -1: a slot left with one buffer by
**     a buffer taken out holds the one left); a slot holding a buffer holds one of that slot.
** (3) A changed buffer is written back before its buffer is taken for another block; CLOS02 writes
**     every changed buffer back and empties the pool.
** (4) Every buffer is on exactly one chain: free + held = number of buffers.
** (5) Runs: a miss that continues a sequential walk of a file reads the following blocks of the file,
**     none of them buffered, into clean buffers with the missed block in one transfer (read-ahead); a
**     changed buffer is written back in one transfer with the changed buffers of the blocks next to it,
**     which become clean. Both move what block-by-block transfers would: the same words, file bytes.
** (6) Each slot keeps its buffers (pool_own.slot_first, slot_next): exactly the held buffers mapping to
**     it, each once, entered by enter and taken out by leave_slot. A block is found, or found missing,
**     among its slot's buffers alone, never by a walk of its owner's chain: the cost of a look-up does
**     not grow with the pool.
** free -> clean [IBRD02 reads a block]   free -> changed [IBWT02]   clean -> changed [IBWT02]
** changed -> free [IBGT02 takes it, after the write-back; CLOS02]   clean -> free [IBGT02, CLOS02]
** A hit, IBTS02's and the held-block reads' and writes' alike, moves its buffer to the front through
** to_front and stamps it through stamp (pool.hpp). pool_consistent() checks (1), (2), (4) and (6); the
** test build asserts it where a buffer changed its chain or its identity (a miss, a direct write, a close,
** CLOS02, BUOP01) and checks each hit in place (hit_in_place).
*/
#include <sys/sysinfo.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <vector>

#include "dhs/dhs.hpp"
#include "dhs/pool.hpp"
#include "dhs/report.hpp"
#include "platform/edit.hpp"
#include "platform/os.hpp"
#include "runenv/config.hpp"
#include "runenv/print_line.hpp"

namespace dhs {

namespace {

using platform::edit::fmt_f;
using platform::edit::fmt_i;
using namespace pool;

constexpr std::int64_t FIRST_EXTENDED_WORD = BufferArea::STORAGE + 1;

pool::detail::PoolOwn& own() { return pool::detail::pool_own; }
DHSCOM& d() { return dhscom(); }
std::int64_t NWR() { return d().AREA.NWR; }

const char* const trace_texts[9] = {"IBWT", "IBRD", "IERR", "MAWT", "MARD", "FLSH", "IAWT", "IARD", "ICHK"};

// The zero-filled block written for skipped blocks.
std::vector<std::int64_t>& fill_block() {
  std::vector<std::int64_t>& block = own().zeros;
  if (static_cast<std::int64_t>(block.size()) != NWR() || (NWR() > 0 && block[0] != d().IZERO))
    block.assign(static_cast<std::size_t>(std::max<std::int64_t>(NWR(), 0)), d().IZERO);
  return block;
}

// Scratch words for the transfers of a run.
std::vector<std::int64_t>& run_words(std::int64_t n) {
  std::vector<std::int64_t>& words = own().run;
  if (static_cast<std::int64_t>(words.size()) < n) words.resize(static_cast<std::size_t>(n));
  return words;
}

}  // namespace

namespace pool {

namespace detail {
PoolOwn pool_own;

std::span<std::int64_t> stray_words() {
  assert(false && "words outside the buffer area");
  return {};
}

std::int64_t& stray_word() {
  assert(false && "word outside the buffer area");
  pool_own.stray = 0;
  return pool_own.stray;
}
}  // namespace detail


void unlink(std::int64_t n) {
  const std::int64_t b = back(n), f = fwd(n);
  fwd(b) = f;
  back(f) = b;
}

void push_front(std::int64_t head, std::int64_t n) {
  const std::int64_t first = fwd(head);
  fwd(n) = first;
  back(n) = head;
  back(first) = n;
  fwd(head) = n;
}

void push_back(std::int64_t head, std::int64_t n) {
  const std::int64_t last = back(head);
  back(n) = last;
  fwd(n) = head;
  fwd(last) = n;
  back(head) = n;
}

/// The buffer holding block U of owner P when the hashing table shows it at once; 0 when no buffer does
/// or the slot counts several (the chain is not walked: a run simply ends there).
std::int64_t held(std::int64_t P, std::int64_t u) {
  if (u < 0) return 0;
  const std::int64_t s = slot_word(P, u);
  return s > 0 && address(s) == u && std::abs(owner(s)) == P ? s : 0;
}

namespace detail {

std::int64_t found_in_slot(std::int64_t INDX, std::int64_t u, std::int64_t slot, std::int64_t s) {
  if (s > -2) return 0;
  const PoolOwn& o = own();
  std::int64_t k = 0;  // the place of buffer n; a slot's buffers are at most all of them
  for (std::int64_t n = o.slot_first[static_cast<std::size_t>(slot)], steps = 0; n != 0 && steps < -s;
       n = o.slot_next[static_cast<std::size_t>(k)], ++steps) {
    if (address(n) == u && std::abs(owner(n)) == INDX) return n;
    if ((k = buffer_place(n)) < 0) break;
  }
  return 0;
}

std::int64_t buffer_of_slot(std::int64_t INDX, std::int64_t u, std::int64_t s) {
  return address(s) == u && std::abs(owner(s)) == INDX ? s : 0;
}

void to_front_by_words(std::int64_t head, std::int64_t n) {
  if (fwd(head) == n) return;
  unlink(n);
  push_front(head, n);
}

}  // namespace detail

bool hit_in_place(std::int64_t head, std::int64_t INDX, std::int64_t n) {
  if (fwd(head) != n || back(n) != head || back(fwd(n)) != n || std::abs(owner(n)) != INDX) return false;
  const std::int64_t s = slot_word(INDX, address(n));
  return s == n || s < -1;
}

std::int64_t buffer_place(std::int64_t n) {
  const BufferArea& A = d().AREA;
  const std::int64_t stride = A.NWR + 5, extended = own().count, stat = A.NRBUF - extended;
  if (stride < 6) return -1;
  if (n >= A.NEXT && (n - A.NEXT) % stride == 0 && (n - A.NEXT) / stride < stat) return (n - A.NEXT) / stride;
  const std::int64_t f = own().first;
  if (extended > 0 && n >= f && (n - f) % stride == 0 && (n - f) / stride < extended) return stat + (n - f) / stride;
  return -1;
}

std::int64_t buffer_holding(std::int64_t P, std::int64_t u) {
  const std::int64_t m = hash_size();
  if (u < 0 || m < 1) return 0;
  const std::int64_t slot = slot_index(u + P, m), s = word(d().AREA.IXHASH + 3 + slot);
  return s > 0 ? detail::buffer_of_slot(P, u, s) : detail::found_in_slot(P, u, slot, s);
}

/// Whether block U of owner P may be in a buffer (a slot counting several buffers: perhaps).
bool maybe_held(std::int64_t P, std::int64_t u) {
  const std::int64_t s = slot_word(P, u);
  return s < 0 || (s > 0 && address(s) == u && std::abs(owner(s)) == P);
}

std::int64_t write_back(std::int64_t n) {
  const std::int64_t P = std::abs(owner(n)), nwr = NWR();
  // The changed buffers of the blocks before and after N's, as far as they go unbroken.
  std::int64_t lo = address(n), hi = address(n) + nwr;
  while ((hi - lo) / nwr < own().run_limit) {
    const std::int64_t m = held(P, lo - nwr);
    if (m == 0 || owner(m) <= 0) break;
    lo -= nwr;
  }
  while ((hi - lo) / nwr < own().run_limit) {
    const std::int64_t m = held(P, hi);
    if (m == 0 || owner(m) <= 0) break;
    hi += nwr;
  }
  ++own().counts.writes;
  if (hi - lo == nwr) return IOUT00(file_index_word(P), nwr, data(n), address(n), file_index_word(P));
  std::vector<std::int64_t>& run = run_words(hi - lo);
  for (std::int64_t u = lo; u < hi; u += nwr) std::ranges::copy(data(u == address(n) ? n : held(P, u)), run.begin() + (u - lo));
  const std::int64_t c = IOUT00(file_index_word(P), hi - lo, run, lo, file_index_word(P));
  if (c != hi - lo) return c < 0 ? c : -1;
  for (std::int64_t u = lo; u < hi; u += nwr)
    if (const std::int64_t m = held(P, u); m != n) owner(m) = -P;
  return nwr;
}

namespace {

// The slot of buffer N's identity: its index and its word.
std::int64_t slot_of(std::int64_t n) { return slot_index(address(n) + std::abs(owner(n)), hash_size()); }
std::int64_t& slot_word_at(std::int64_t slot) { return word(d().AREA.IXHASH + 3 + slot); }
std::int64_t& next_in_slot(std::int64_t n) {
  const std::int64_t k = buffer_place(n);
  if (k < 0) return pool::detail::stray_word();  // a slot holds buffers only: our own fault, asserted
  return own().slot_next[static_cast<std::size_t>(k)];
}

}  // namespace

bool leave_slot(std::int64_t n) {
  const std::int64_t slot = slot_of(n);
  std::int64_t& s = slot_word_at(slot);
  if (s != n && s > -2) return false;
  std::int64_t* link = &own().slot_first[static_cast<std::size_t>(slot)];
  for (std::int64_t steps = 0; *link != 0 && *link != n && steps < d().AREA.NRBUF; ++steps) link = &next_in_slot(*link);
  if (*link != n) return false;
  *link = next_in_slot(n);
  next_in_slot(n) = 0;
  // What is left: none, the one buffer (the slot holds it), or the count of several.
  const std::int64_t first = own().slot_first[static_cast<std::size_t>(slot)];
  s = s == n ? 0 : s == -2 ? first : s + 1;
  return true;
}

std::int64_t forget(std::int64_t n, const char* who) {
  if (leave_slot(n)) return 0;
  const std::int64_t slot = slot_of(n);
  print(std::string(" ") + who + " Undetected error in hashing table." + fmt_i(slot_word_at(slot), 6) + fmt_i(n, 6) +
        fmt_i(slot, 6) + fmt_i(d().AREA.IXHASH, 6));
  ERHK00();
  HCHK02();
  return -255;
}

void enter(std::int64_t n) {
  const std::int64_t slot = slot_of(n);
  std::int64_t& s = slot_word_at(slot);
  std::int64_t& first = own().slot_first[static_cast<std::size_t>(slot)];
  next_in_slot(n) = first;
  first = n;
  s = s == 0 ? n : s > 0 ? -2 : s - 1;
}

std::string gigabytes(std::int64_t address) {
  const float gb = static_cast<float>(((address + NWR()) / 1024 + 1) * d().NBYIN) / 1048576.0f;
  return fmt_f(gb, 8, 3);
}

}  // namespace pool

namespace {

// Error lines of a failed write-back (IBGT02 step 6 and the transfer routines).
void report_write_failure(std::int64_t P, std::int64_t address, std::int64_t count) {
  std::string line = " Error writing to file" + fmt_i(P / 19, 2) + " at pointer" + fmt_i(address, 20) + " length" +
                     fmt_i(count, 10) + " file size" + gigabytes(address) + "GB";
  std::string padded = "    " + line;
  runenv::PRTLIN(padded, static_cast<std::int32_t>(padded.size()));
}

// The chain heads whose last buffer may be stolen, in the order IBGT02 compares them.
template <class F>
void for_each_candidate_chain(F f) {
  DHSCOM& b = d();
  for (std::int64_t i = 1; i <= b.AREA.NMDF; ++i)
    if (block_size_word(19 * i) >= 0) f(19 * i);
  if (master_packet() > 0) f(master_packet());
  if (cd_packet() > 0)
    for (std::int64_t j = 1; j <= b.NCDA; ++j) f(cd_chain(j));
}

// The buffer to steal: the least recently used of the first static buffer and the chains' last buffers
// (0: none).
std::int64_t victim() {
  DHSCOM& b = d();
  std::int64_t best = 0;
  if (owner(b.AREA.NEXT) != 0) best = b.AREA.NEXT;
  for_each_candidate_chain([&](std::int64_t c) {
    if (chain_empty(c)) return;
    const std::int64_t tail = back(c);
    if (best == 0 || last_use(tail) < last_use(best)) best = tail;
  });
  return best;
}

std::int64_t take_buffer(std::int64_t INDX, std::int64_t given) {
  DHSCOM& b = d();
  const std::int64_t h = b.AREA.IXHASH;
  std::int64_t n = given;
  if (n == 0 && !chain_empty(h)) {
    n = fwd(h);
    if (b.IPSWMD < -3)
      print(" IBGT02 FREE BUFFER: I=" + fmt_i(INDX, 6) + " K=" + fmt_i(n, 6) + " LAD=" + fmt_i(back(n), 6) +
            fmt_i(fwd(n), 6) + fmt_i(address(n), 6));
  } else if (n == 0) {
    n = victim();
    if (n == 0) return -6;
    if (b.IPSWMD < -3)
      print(" IBGT02 STOLEN BUFFER: I=" + fmt_i(INDX, 6) + " K=" + fmt_i(n, 6) + " LAD=" + fmt_i(back(n), 6) +
            fmt_i(fwd(n), 6) + fmt_i(address(n), 6));
  }
  if (owner(n) > 0) {  // written back while still on its chain: a failure leaves it where it was
    const std::int64_t count = write_back(n);
    if (count != NWR()) {
      const std::int64_t st = count;
      print(" *** ERROR FROM IBGT02 *** ERROR WRITING BUFFER TO FILE" + fmt_i(st, 10) + fmt_i(address(n), 10) +
            fmt_i(NWR(), 10));
      const std::int64_t saved = b.IPSWMD;
      b.IPSWMD = 3;
      TRST02(3);
      b.IPSWMD = saved == 3 ? 0 : saved;
      ERHK00();
      if (st == -7) b.IERR = -7;
      report_write_failure(owner(n), address(n), NWR());
      return -std::abs(st == 0 ? 1 : st);
    }
  }
  unlink(n);
  if (owner(n) != 0) {
    const std::int64_t f = forget(n, "IBGT02");
    if (f != 0) return f;
  }
  address(n) = 0;
  owner(n) = 0;
  last_use(n) = 0;
  push_front(INDX, n);
  return n;
}

// A failed lookup check of IBTS02: the hashing table or NWR is unusable.
bool table_unusable() {
  DHSCOM& b = d();
  bool bad = false;
  if (b.AREA.IXHASH < 1 || hash_size() < 1) {
    print(" *** ERROR Hashing table is corrupted. IXHASH:" + fmt_i(b.IERR, 8) + " NWHASH:" + fmt_i(b.AREA.IXHASH, 8));
    ERHK00();
    bad = true;
  }
  if (b.AREA.NWR < 1) {
    print(" *** ERROR NWR is wrong: " + fmt_i(b.IERR, 8));
    print(" *** ERROR NWR is wrong: " + fmt_i(b.AREA.NWR, 8));
    ERHK00();
    bad = true;
  }
  if (bad) b.IERR = -255;
  return bad;
}

}  // namespace

// ---- layout ----------------------------------------------------------------------------------------

void BUOP01() {
  DHSCOM& b = d();
  BufferArea& A = b.AREA;
  if (b.IPSWAL > 1) {
    print("");
    print("     ENTERING BUOP01");
  }
  b.IUSE = 1;
  ++own().opening;  // buffers of another layout: no block kept from before is one of them
  if (!own().asked) {
    own().asked = true;
    std::int32_t s = 0;
    runenv::MEMSIZ("DHSBUF", s);
    if (s > 0) b.LENEXT = b.LENEXT <= 0 ? s / b.NBYIN : std::max<std::int64_t>(s / b.NBYIN, b.LENEXT);
    if (b.LENEXT > A.NWR) {
      const std::int64_t request = b.LENEXT * b.NBYIN;
      std::int64_t base = 0, offset = 0;
      VMAL00(request, base, offset);
      if (offset > 0) {
        const std::int64_t first = offset / b.NBYIN + 3, last = (offset + request) / b.NBYIN - 1;
        if ((last - first) / (A.NWR + 5) <= 0) {
          print("   * WARNING FROM BUOP01 * EXTENDED BUFFER AREA NOT ALLOCATED.");
          print("     REQUESTED BYTES:" + fmt_i(request, 10) + "  GRANTED BYTES:" + fmt_i(own().words * b.NBYIN, 10));
        } else {
          own().first = first;
          own().count = (last - first + 1) / (A.NWR + 5);
        }
      } else if (offset < 0) {
        VMFR00(base, offset);
        print("   * WARNING FROM BUOP01 * EXTENDED BUFFER AREA NOT ALLOCATED.");
        print("     OFFSET IS NEGATIVE.");
      }
    }
  }
  const std::int64_t E = own().count;
  const std::int64_t B0 = (A.LENGT - A.NEXT - 3 - 3 * E - 199) / (A.NWR + 8);
  if (B0 < 3) {
    b.IERR = -5;
    A.NEXT += 3;
    A.NRBUF = B0;
    print("");
    print("");
    print("");
    print(error_head("BUOP01") + " ERROR FLAG =" + fmt_i(-5, 3));
    print("");
    print("     Insufficient buffer area: LENGTH=" + fmt_i(A.LENGT, 6) + " NEXT=" + fmt_i(A.NEXT, 5) +
          " LNGTBF=" + fmt_i(A.NWR + 5, 5));
    print("     BUFFER AREA=" + fmt_i(A.LENGT - A.NEXT - 3, 8) + " BUFFER SIZE=" + fmt_i(A.NWR, 6) +
          " NUMBER OF BUFFERS=" + fmt_i(B0, 5));
    print("LEAVING BUOP01");
    ERHK00();
    return;
  }
  // Hashing table size: the smallest number above t = 3 (B0 + E) (made odd) that no odd d in 3..r+1
  // divides, r the square root rounded in single precision.
  std::int64_t t = 3 * (B0 + E);
  if (t % 2 == 0) t += 1;
  std::int64_t P = t + 2;
  for (;; P += 2) {
    const std::int64_t r = std::llround(std::sqrt(static_cast<float>(P)));
    bool prime = true;
    for (std::int64_t dv = 3; dv <= r + 1; dv += 2)
      if (P % dv == 0) {
        prime = false;
        break;
      }
    if (prime) break;
  }
  const std::int64_t h = A.NEXT + 2;
  A.IXHASH = h;
  back(h) = h;
  fwd(h) = h;
  word(h) = own().count >= 3 ? own().first : 0;
  word(h + 1) = P;
  for (std::int64_t s = 0; s < P; ++s) word(h + 3 + s) = 0;
  own().slot_first.assign(static_cast<std::size_t>(P), 0);
  if (b.IPSWAL >= 0) print("     HASHING TABLE WITH " + fmt_i(P, 6) + " ENTRIES AT INDEX" + fmt_i(h, 5));
  const std::int64_t B = (A.LENGT - (A.NEXT + P + 5) - 199) / (A.NWR + 5);
  A.NEXT = A.NEXT + P + 7;
  for (std::int64_t k = 0; k < B; ++k) {
    const std::int64_t n = A.NEXT + k * (A.NWR + 5);
    address(n) = 0;
    owner(n) = 0;
    last_use(n) = 0;
    push_back(h, n);
  }
  if (b.IPSWAL >= 0)
    print("     BUFFER AREA=" + fmt_i(A.LENGT - A.NEXT, 8) + " BUFFER SIZE=" + fmt_i(A.NWR, 6) +
          " NUMBER OF BUFFERS=" + fmt_i(B, 5));
  A.NRBUF = B;
  if (E >= 3) {
    for (std::int64_t k = 0; k < E; ++k) {
      const std::int64_t n = own().first + k * (A.NWR + 5);
      address(n) = 0;
      owner(n) = 0;
      last_use(n) = 0;
      push_back(h, n);
    }
    if (b.IPSWAL >= 0) {
      print("     EXTENDED BUFFER AREA=" + fmt_i(own().words, 12) + " BUFFER SIZE=" + fmt_i(A.NWR, 6) +
            " NUMBER OF BUFFERS=" + fmt_i(E, 5));
      print("");
    }
    A.NRBUF = B + E;
  } else {
    own().count = 0;
    own().first = 0;
  }
  own().slot_next.assign(static_cast<std::size_t>(A.NRBUF), 0);
  check_pool();
  if (b.IPSWAL > 1) {
    print("");
    print("     LEAVING BUOP01");
  }
}

// ---- lookup and obtaining buffers ---------------------------------------------------------------------

std::int64_t IBTS02(std::int64_t INDX, std::int64_t ADDR, std::int64_t, std::int64_t& M) {
  DHSCOM& b = d();
  if ((b.AREA.IXHASH < 1 || hash_size() < 1 || b.AREA.NWR < 1) && table_unusable()) return 0;
  const std::int64_t nwr = b.AREA.NWR;
  const std::int64_t e = ADDR >= 0 ? place_in_block(ADDR, nwr) : ADDR % nwr, u = ADDR - e;
  if (const std::int64_t n = buffer_holding(INDX, u); n > 0) {
    to_front(INDX, n);
    assert(hit_in_place(INDX, INDX, n));
    M = 0;
    return n;
  }
  // The nearest later block of the range that a buffer holds, each found as the block itself is (6).
  for (std::int64_t k = 1; k * nwr < e + M; ++k) {
    if (const std::int64_t n = buffer_holding(INDX, u + k * nwr); n > 0) {
      M = (u + k * nwr) - ADDR;
      return -n;
    }
  }
  return 0;
}

std::int64_t IBGT02(std::int64_t INDX, std::int64_t, std::int64_t IBUF, std::span<std::int64_t>) {
  const std::int64_t n = take_buffer(INDX, IBUF);
  if (n > 0) check_pool();
  return n;
}

std::int64_t TCPG02(std::int64_t INDX) {
  // Transfers are synchronous in this system: a packet is taken only from a free slot at the top of the
  // word area, never by giving up a buffer (that would move NEXT below the buffers).
  BufferArea& A = d().AREA;
  for (std::int64_t top = A.LENGT; top - 18 >= A.NEXT; top -= 19) {
    const std::int64_t s = top - 18;
    if (word(s + 10) != 0 || word(s + 16) != 0 || word(s + 17) != 0) continue;
    for (int k = 0; k < 19; ++k) word(s + k) = word(INDX - 18 + k);
    word(s + 10) = 0;
    push_front(INDX, top);  // its words 17 and 18 are its links, as a file packet's
    return top;
  }
  return 0;
}

// ---- transfers ---------------------------------------------------------------------------------------

namespace {

struct Transfer {
  bool write;
  std::int64_t INDX, NW, IP;
};

void transfer_report(const Transfer& t, std::int64_t code) {
  if (t.write) {
    error_box("IBWT02", code, {.blanks = 2});
    print("     Input arguments: INDX=" + fmt_i(t.INDX, 12) + " NW=" + fmt_i(t.NW, 12) + " IP=" + fmt_i(t.IP, 12));
  } else {
    error_box("IBRD02", code, {.blanks = 2});
    print("");
    print("     INPUT ARGUMENTS : INDX=" + fmt_i(t.INDX, 4) + " NW=" + fmt_i(t.NW, 5) + " IP=" + fmt_i(t.IP, 15));
  }
  ERHK00();
}

// Takes buffered copies of the blocks overlapping [from, from + n) of owner INDX out of the pool; a
// changed copy is written back first when KEEP_CHANGED (its words outside the range stay in the file).
std::int64_t drop_buffered(std::int64_t INDX, std::int64_t from, std::int64_t n) {
  const std::int64_t nwr = NWR();
  for (std::int64_t u = from - from % nwr; u < from + n; u += nwr) {
    const std::int64_t found = buffer_holding(INDX, u);
    if (found == 0) continue;
    if (owner(found) > 0 && (u < from || u + nwr > from + n)) {
      const std::int64_t c = write_back(found);
      if (c != nwr) return c < 0 ? c : -1;
    }
    if (forget(found, "IBWT02") != 0) {
      print("     Undetected error in hashing table." + fmt_i(slot_word(INDX, u), 8) + fmt_i(found, 8) + fmt_i(u, 8) +
            fmt_i(INDX, 8));
      return -255;
    }
    unlink(found);
    address(found) = 0;
    owner(found) = 0;
    last_use(found) = 0;
    push_back(d().AREA.IXHASH, found);
  }
  return 0;
}

// Writes the blocks from X (the file's end rounded up to a block) up to block U filled with IZERO.
std::int64_t clear_gap(std::int64_t INDX, std::int64_t X, std::int64_t u) {
  std::vector<std::int64_t>& zero = fill_block();
  for (std::int64_t at = X; at < u; at += NWR()) {
    const std::int64_t c = IOUT00(file_index_word(INDX), NWR(), zero, at, file_index_word(INDX));
    if (c != NWR()) {
      print("     Error clearing a block on file. IST=" + fmt_i(c, 12) + " INDF=" + fmt_i(file_index_word(INDX), 12) +
            " L=" + fmt_i(at, 12) + " NWR=" + fmt_i(NWR(), 12));
      return -2;
    }
    length_word(INDX) = std::max(length_word(INDX), at + NWR());
  }
  return 0;
}

// Gives buffer N back to the free chain after a failed transfer left it without valid data.
void release(std::int64_t n) {
  if (owner(n) != 0) forget(n, "IBWT02");
  unlink(n);
  address(n) = 0;
  owner(n) = 0;
  last_use(n) = 0;
  push_back(d().AREA.IXHASH, n);
}

// Sequential walks (pool_own.streams): a few streams, each the owner, the block after the last run it read
// and that run's length; a miss of exactly that block continues the stream with a run twice as long. (A walk
// that skips blocks is left to single reads: reading the skipped blocks too would move more bytes than it
// saves.)

// Read-ahead serves the MD-files; CD blocks are placed by their arrays' indexes and lent between chains.
bool md_file(std::int64_t INDX) { return INDX % 19 == 0 && INDX >= 19 && INDX <= 19 * d().AREA.NMDF; }

// The stream that a miss of block U of MD-file INDX continues (its run doubled, up to the run limit and a
// quarter of the pool), or a new stream of runs of one block in place of the least recently used one.
pool::detail::Stream& stream_of_miss(std::int64_t INDX, std::int64_t u) {
  pool::detail::PoolOwn& o = own();
  const std::int64_t most = std::clamp<std::int64_t>(std::min(o.run_limit, d().AREA.NRBUF / 4), 1, pool::RUN_BLOCKS);
  pool::detail::Stream* oldest = &o.streams[0];
  for (pool::detail::Stream& s : o.streams) {
    if (s.owner == INDX && u == s.next) {
      s.run = std::min(2 * s.run, most);
      s.used = ++o.stream_clock;
      return s;
    }
    if (s.used < oldest->used) oldest = &s;
  }
  *oldest = pool::detail::Stream{INDX, -1, 1, ++o.stream_clock};
  return *oldest;
}

// Fills buffer N (block U of owner INDX, entered and stamped) from the file, words the file does not hold
// with IZERO. On a sequential walk of an MD-file the run goes on over the following blocks below X that no
// buffer holds, read into buffers that need no write-back (free or clean), in one transfer. Returns 0, -3
// (the read failed) or -6 (no buffer).
std::int64_t fill_from_file(std::int64_t INDX, std::int64_t n, std::int64_t u, std::int64_t X) {
  const std::int64_t nwr = NWR();
  pool::detail::Stream* stream = md_file(INDX) ? &stream_of_miss(INDX, u) : nullptr;
  const std::int64_t want = stream ? stream->run : 1;
  std::array<std::int64_t, pool::RUN_BLOCKS> run{n};
  std::int64_t count = 1;
  const auto release_run = [&] {
    for (std::int64_t k = 1; k < count; ++k) release(run[static_cast<std::size_t>(k)]);
  };
  for (std::int64_t a = u + nwr; count < want && a < X && !maybe_held(INDX, a); a += nwr) {
    std::int64_t v = 0;  // a buffer to steal, chosen once; none while the free chain has one
    if (chain_empty(d().AREA.IXHASH) && ((v = victim()) == 0 || owner(v) > 0)) break;
    const std::int64_t m = take_buffer(INDX, v);
    if (m < 0) {  // only a broken hashing table refuses a free or clean buffer
      release_run();
      return -6;
    }
    address(m) = a;
    owner(m) = -INDX;
    enter(m);
    stamp(m);
    run[static_cast<std::size_t>(count++)] = m;
  }
  const std::int64_t total = nwr * count;
  std::span<std::int64_t> into = count == 1 ? data(n) : std::span<std::int64_t>(run_words(total)).first(static_cast<std::size_t>(total));
  ++own().counts.reads;
  const std::int64_t got = IINP00(file_index_word(INDX), total, into, u, file_index_word(INDX));
  if (got > total || (got < 0 && got != -3)) {
    release_run();
    return -3;
  }
  const std::int64_t have = got < 0 ? 0 : got;
  std::fill(into.begin() + have, into.end(), d().IZERO);
  for (std::int64_t k = 0; count > 1 && k < count; ++k)
    std::ranges::copy(into.subspan(static_cast<std::size_t>(k * nwr), static_cast<std::size_t>(nwr)), data(run[static_cast<std::size_t>(k)]).begin());
  if (stream) stream->next = u + total;
  return 0;
}

std::int64_t block_transfer(bool write, std::int64_t INDX, std::int64_t NW, std::span<std::int64_t> array,
                            std::int64_t& IP) {
  DHSCOM& b = d();
  const Transfer t{write, INDX, NW, IP};
  const auto fail = [&](std::int64_t code) {
    transfer_report(t, code);
    return code;
  };
  if (NW < 0) return fail(-4);
  if (NW == 0) return 0;
  if (static_cast<std::int64_t>(array.size()) < NW || IP < 1) return fail(-4);
  const std::int64_t nwr = b.AREA.NWR;
  bool moved = false;  // a buffer changed its chain or its identity: the pool is checked at the end
  if (!write && IP - 1 + NW > length_word(INDX) + 1) return fail(-20);
  std::int64_t a = IP - 1, done = 0;
  while (done < NW) {
    const std::int64_t rest = NW - done;
    const std::int64_t e = place_in_block(a, nwr), u = a - e;
    std::int64_t m = std::min(nwr - e, rest);  // this block alone: a later buffered one changes nothing here
    const std::int64_t flag = b.IERR;
    const std::int64_t n = IBTS02(INDX, a, 0, m);
    if (b.IERR != flag && b.IERR < 0) return fail(b.IERR);  // the table is broken
    if (n > 0) {
      const std::int64_t k = std::min(nwr - e, rest);
      std::span<std::int64_t> buf = data(n);
      if (write) {
        std::copy_n(array.begin() + done, k, buf.begin() + e);
        owner(n) = INDX;
      } else {
        std::copy_n(buf.begin() + e, k, array.begin() + done);
      }
      stamp(n);
      done += k;
      a += k;
      if (write) length_word(INDX) = std::max(length_word(INDX), a);
      continue;
    }
    const std::int64_t L = length_word(INDX);
    if (L < 0) return fail(-9);
    const std::int64_t X = L == 0 ? 0 : nwr * ((L - 1) / nwr + 1);
    const std::int64_t bs = block_size_word(INDX);
    const std::int64_t align = bs >= 2 ? bs : nwr;
    const bool zero_gap = is_true(b.LZERO) && X < u;
    const bool direct_ok = write || b.DIRTRA >= 0;
    // Direct: whole blocks straight between the array and the file.
    const std::int64_t span_words = rest;
    if (direct_ok && span_words >= b.DIRTRA && span_words >= nwr && a % align == 0 && !zero_gap) {
      const std::int64_t whole = span_words - span_words % align;
      std::span<std::int64_t> part = array.subspan(static_cast<std::size_t>(done), static_cast<std::size_t>(whole));
      if (write) {
        moved = true;
        if (const std::int64_t c = drop_buffered(INDX, a, whole); c != 0) return fail(c == -255 ? -255 : -1);
        const std::int64_t c = IOUT00(file_index_word(INDX), whole, part, a, file_index_word(INDX));
        if (c != whole) {
          print("     Error from direct transfer. IST=" + fmt_i(c, 12) + " INDF=" + fmt_i(file_index_word(INDX), 12) +
                " IP=" + fmt_i(a, 12) + " NO=" + fmt_i(whole, 12));
          return fail(c == -7 ? -7 : -1);
        }
      } else {
        const std::int64_t c = IINP00(file_index_word(INDX), whole, part, a, file_index_word(INDX));
        const std::int64_t have = c < 0 ? (c == -3 ? 0 : -1) : c;
        if (have < 0) {
          print("     Error from direct transfer. IST=" + fmt_i(c, 12) + " INDF=" + fmt_i(file_index_word(INDX), 12) +
                " IP=" + fmt_i(a, 12) + " NO=" + fmt_i(whole, 12));
          return fail(-1);
        }
        std::fill(part.begin() + have, part.end(), b.IZERO);
        // Changed buffered data of the range is newer than the file.
        for (std::int64_t v = a - place_in_block(a, nwr); v < a + whole; v += nwr) {
          const std::int64_t k = buffer_holding(INDX, v);
          if (k == 0 || owner(k) <= 0) continue;
          const std::int64_t lo = std::max(v, a), hi = std::min(v + nwr, a + whole);
          std::copy(data(k).begin() + (lo - v), data(k).begin() + (hi - v), part.begin() + (lo - a));
        }
      }
      done += whole;
      a += whole;
      if (write) length_word(INDX) = std::max(length_word(INDX), a);
      continue;
    }
    // Through a new buffer.
    moved = true;
    const std::int64_t nb = take_buffer(INDX, 0);
    if (nb < 0) return fail(b.IERR == -7 ? -7 : -6);
    address(nb) = u;
    owner(nb) = -INDX;
    enter(nb);
    const std::int64_t k = std::min(nwr - e, rest);
    if (write && zero_gap && clear_gap(INDX, X, u) != 0) {
      release(nb);
      return fail(-2);
    }
    if (u < X && (!write || e != 0 || k < nwr)) {
      stamp(nb);  // newer than every buffer a read-ahead may steal
      if (const std::int64_t c = fill_from_file(INDX, nb, u, X); c != 0) {
        release(nb);
        return fail(c);
      }
    } else if (!write || e != 0 || k < nwr) {
      std::fill(data(nb).begin(), data(nb).end(), b.IZERO);
    }
    std::span<std::int64_t> buf = data(nb);
    if (write) {
      std::copy_n(array.begin() + done, k, buf.begin() + e);
      owner(nb) = INDX;
    } else {
      std::copy_n(buf.begin() + e, k, array.begin() + done);
    }
    stamp(nb);
    done += k;
    a += k;
    if (write) length_word(INDX) = std::max(length_word(INDX), a);
  }
  IP += NW;
  if (moved) check_pool();
  return NW;
}

}  // namespace

std::int64_t IBWT02(std::int64_t INDX, std::int64_t NW, std::span<const std::int64_t> ARRAY, std::int64_t& IP) {
  // The write path only reads the array; one routine serves both directions.
  return block_transfer(true, INDX, NW, std::span<std::int64_t>(const_cast<std::int64_t*>(ARRAY.data()), ARRAY.size()), IP);
}

std::int64_t IBRD02(std::int64_t INDX, std::int64_t NW, std::span<std::int64_t> ARRAY, std::int64_t& IP) {
  return block_transfer(false, INDX, NW, ARRAY, IP);
}

// ---- emptying, checking, tracing -------------------------------------------------------------------

void CLOS02() {
  DHSCOM& b = d();
  BufferArea& A = b.AREA;
  const bool talk = b.IPSWCD > 0 || b.IPSWMD > 0;
  if (talk) {
    print("");
    print("     ENTERING CLOS02");
  }
  if (A.IXHASH < 1) return;  // never laid out
  const std::int64_t h = A.IXHASH;
  std::vector<std::int64_t> all;
  const std::int64_t stat = A.NRBUF - own().count;
  for (std::int64_t k = 0; k < stat; ++k) all.push_back(A.NEXT + k * (A.NWR + 5));
  for (std::int64_t k = 0; k < own().count; ++k) all.push_back(own().first + k * (A.NWR + 5));
  // Every buffer leaves its chain; the chains (file packets, CD-arrays) are left empty.
  for (std::int64_t n : all) {
    if (owner(n) > 0 && write_back(n) != A.NWR) {
      b.IERR = -1;
      error_box("CLOS02", -1, {.blanks = 0});
    }
  }
  for (std::int64_t i = 1; i <= A.NMDF + A.NSF; ++i) fwd(19 * i) = back(19 * i) = 19 * i;
  if (master_packet() > 0) fwd(master_packet()) = back(master_packet()) = master_packet();
  if (cd_packet() > 0) {
    fwd(cd_packet()) = back(cd_packet()) = cd_packet();
    for (std::int64_t j = 1; j <= b.NCDA; ++j) fwd(cd_chain(j)) = back(cd_chain(j)) = cd_chain(j);
  }
  fwd(h) = back(h) = h;
  for (std::int64_t n : all) {
    address(n) = 0;
    owner(n) = 0;
    last_use(n) = 0;
    std::fill(data(n).begin(), data(n).end(), 0);
    push_back(h, n);
  }
  b.IUSE = 1;
  own().streams = {};
  for (std::int64_t s = 0; s < hash_size(); ++s) word(h + 3 + s) = 0;
  std::ranges::fill(own().slot_first, 0);
  std::ranges::fill(own().slot_next, 0);
  check_pool();
  if (talk) print("     LEAVING CLOS02");
}

void HCHK02() {
  DHSCOM& b = d();
  BufferArea& A = b.AREA;
  if (A.IXHASH < 1) return;
  const std::int64_t P = hash_size();
  std::int64_t active = 0, previous = 0, collisions = 0, unused = 0;
  for (std::int64_t s = 0; s < P; ++s) {
    const std::int64_t v = word(A.IXHASH + 3 + s);
    if (v > 0) {
      ++active;
      if ((std::abs(owner(v)) + address(v)) % P != s)
        print(" HCHK02 Undetected error in hashing table." + fmt_i(s, 8) + fmt_i(v, 8) + fmt_i(owner(v), 8) +
              fmt_i(address(v), 12));
    } else if (v == -1) {
      ++previous;
    } else if (v < -1) {
      collisions += -v;
    } else {
      ++unused;
    }
  }
  print("     Hashing table size" + fmt_i(P, 6));
  print("     Active entries    " + fmt_i(active, 6));
  print("     Previous collision" + fmt_i(previous, 6));
  print("     Collision entries " + fmt_i(collisions, 6));
  print("     Unused entries    " + fmt_i(unused, 6));
  print("     Free Buffers      " + fmt_i(A.NRBUF - active - previous - collisions, 6));
  if (active + previous + collisions > A.NRBUF) print(" ERROR  HCHK02 Number of Entries exceed Buffers.");
  if (b.IPSWMD > 2) print("ENTERING HCHK02 : IFILE=" + fmt_i(1, 6));
  std::int64_t code = 0;
  const auto check_chain = [&](std::int64_t c) {
    std::int64_t steps = 0;
    for (std::int64_t n = fwd(c); n != c; n = fwd(n)) {
      if (++steps > A.NRBUF) {
        code = -204;
        print("CHAIN OF BUFFERS IS LINKED IN LOOP. N:" + fmt_i(steps, 8));
        return;
      }
      const std::int64_t owner_index = cd_packet() > 0 && c > cd_packet() && c <= cd_packet() + 4 * b.NCDA ? cd_packet() : c;
      std::int64_t& s = slot_word(owner_index, address(n));
      if (s == n || s < -1) continue;
      if (s == -1) {
        s = n;
        continue;
      }
      code = -255;
      print(" HCHK02 Undetected error in hashing table.");
      print("        Hash value        " + fmt_i((owner_index + address(n)) % P, 12));
      print("        Hash table index  " + fmt_i(&s - &word(A.IXHASH + 3), 12));
      print("        Hash table entry L" + fmt_i(s, 12));
      print("        Buffer index   LAD" + fmt_i(n, 12));
      print("        NRBUF             " + fmt_i(A.NRBUF, 12));
      print("        Record Address    " + fmt_i(address(n), 12));
      print("     Hashing table");
      for (std::int64_t s0 = 0; s0 < P; s0 += 10) {
        std::string line;
        for (std::int64_t k = s0; k < std::min(P, s0 + 10); ++k) line += fmt_i(word(A.IXHASH + 3 + k), 8);
        print(line);
      }
    }
  };
  for (std::int64_t i = 1; i <= A.NMDF + A.NSF; ++i) check_chain(19 * i);
  if (master_packet() > 0) check_chain(master_packet());
  if (cd_packet() > 0) {
    check_chain(cd_packet());
    for (std::int64_t j = 1; j <= b.NCDA; ++j) check_chain(cd_chain(j));
  }
  if (code != 0) {
    b.IERR = code;
    error_box("HCHK02", code, {.blanks = 0, .width = 5, .indent = false});
    ERHK00();
  }
  if (b.IPSWMD >= 1) print("LEAVING HCHK02 : NW=" + fmt_i(0, 6));
}

void TRST02(std::int64_t IOP) {
  DHSCOM& b = d();
  if (std::max(std::abs(b.IPSWCD), std::abs(b.IPSWMD)) < 3) return;
  const std::int64_t P = b.INDXTR;
  if (b.NLINTR % 25 == 0)
    print(" TEXT OP UNIT INDX    N      IP   IA    INDI    IST       MRC     INDE    IPF    IPB     IPOS NWTR      NWSI");
  ++b.NLINTR;
  const char* text = IOP >= 1 && IOP <= 9 ? trace_texts[IOP - 1] : "????";
  const bool packet = P >= 19 && P <= BufferArea::STORAGE;
  print(std::string(" ") + text + fmt_i(IOP, 3) + fmt_i(packet ? packet_word(P, 3) : 0, 5) + fmt_i(P, 5) +
        fmt_i(b.NWTR, 5) + fmt_i(b.IPTR, 8) + fmt_i(b.IBTR, 5) + fmt_i(packet ? file_index_word(P) : 0, 8) +
        fmt_i(b.ISTTR, 6) + fmt_i(packet ? length_word(P) : 0, 10) + fmt_i(packet ? packet_word(P, 1) : 0, 9) +
        fmt_i(packet ? fwd(P) : 0, 7) + fmt_i(packet ? back(P) : 0, 7));
  if (std::max(std::abs(b.IPSWCD), std::abs(b.IPSWMD)) >= 4 && packet) {
    std::int64_t steps = 0;
    for (std::int64_t n = fwd(P); n != P && steps++ <= b.AREA.NRBUF; n = fwd(n))
      print("      BUFFER" + fmt_i(n, 8) + " ADDRESS" + fmt_i(address(n), 12) + " OWNER" + fmt_i(owner(n), 8) +
            " USE" + fmt_i(last_use(n), 10));
  }
}

void BUOW02(std::int64_t, std::int64_t, std::int64_t) {}  // per-owner counts are reported by nothing

// ---- the extended area and the memory report --------------------------------------------------------

void VMAL00(std::int64_t BYTES, std::int64_t& BASE, std::int64_t& OFFSET) {
  OFFSET = 0;
  BASE = 0;
  if (BYTES <= 0 || own().base) return;
  const std::size_t n = static_cast<std::size_t>(BYTES);
  void* p = platform::os::alloc_memory(n);
  if (!p) return;
  own().base = static_cast<std::int64_t*>(p);
  own().words = BYTES / 8;
  OFFSET = (FIRST_EXTENDED_WORD - 1) * d().NBYIN;  // word numbers continue above the static area
}

std::int64_t VMFR00(std::int64_t, std::int64_t) {
  if (!own().base) return 0;
  platform::os::free_memory(own().base, static_cast<std::size_t>(own().words * 8));
  own().base = nullptr;  // no word is reached in the block given back, and a later VMAL00 may ask again
  own().words = own().first = own().count = 0;
  return 1;
}

void MMRP00(std::int64_t& AVAIL, std::int64_t& TOTAL, std::int64_t& PAGEFILE, std::int64_t& SPACE, std::int64_t& ISTAT) {
  struct sysinfo si {};
  if (::sysinfo(&si) != 0) {
    print(" *** ERROR GlobalMemoryStatus failed ***");
    ISTAT = -1;
    return;
  }
  const std::int64_t unit = static_cast<std::int64_t>(si.mem_unit), nb = d().NBYIN;
  AVAIL = static_cast<std::int64_t>(si.freeram) * unit / nb;
  TOTAL = static_cast<std::int64_t>(si.totalram) * unit / nb;
  PAGEFILE = static_cast<std::int64_t>(si.totalswap) * unit / nb;
  SPACE = (std::int64_t{1} << 47) / nb;
  ISTAT = 0;
  if (d().IPSWCD >= 0) {
    const auto gb = [](std::int64_t w) { return fmt_f(static_cast<double>(w + 1) / 134217728.0, 8, 2); };
    print("     Total physical memory     =" + fmt_i(TOTAL, 12) + " Numbers" + gb(TOTAL) + " GB");
    print("     Physical memory available =" + fmt_i(AVAIL, 12) + "   \"    " + gb(AVAIL) + " GB");
    print("     Pagefile size             =" + fmt_i(PAGEFILE, 12) + "   \"    " + gb(PAGEFILE) + " GB");
    print("     Address space available =" + fmt_i(SPACE, 14) + "   \"    " + gb(SPACE) + " GB");
  }
}

bool pool_consistent() {
  const BufferArea& A = d().AREA;
  if (A.IXHASH < 1) return true;
  const std::int64_t P = hash_size();
  if (P < 1 || A.NRBUF - own().count < 0) return false;
  const auto nrbuf = static_cast<std::size_t>(A.NRBUF);
  // (1)/(4) every buffer on exactly one chain, its links mutual and its owner the chain's
  std::vector<std::int64_t> buffer(nrbuf, 0);  // by place: the buffer found there on a chain
  std::size_t found = 0;
  const auto walk = [&](std::int64_t c, std::int64_t want_owner) {
    std::int64_t steps = 0;
    for (std::int64_t n = fwd(c); n != c; n = fwd(n)) {
      const std::int64_t k = buffer_place(n);
      if (++steps > A.NRBUF || k < 0 || buffer[static_cast<std::size_t>(k)] != 0 || back(fwd(n)) != n) return false;
      if (want_owner == 0 ? owner(n) != 0 : std::abs(owner(n)) != want_owner) return false;
      buffer[static_cast<std::size_t>(k)] = n;
      ++found;
    }
    return true;
  };
  if (!walk(A.IXHASH, 0)) return false;
  for (std::int64_t i = 1; i <= A.NMDF + A.NSF; ++i)
    if (!walk(19 * i, 19 * i)) return false;
  if (master_packet() > 0 && !walk(master_packet(), master_packet())) return false;
  if (cd_packet() > 0) {
    if (!walk(cd_packet(), cd_packet())) return false;
    for (std::int64_t j = 1; j <= d().NCDA; ++j)
      if (!walk(cd_chain(j), cd_packet())) return false;
  }
  if (found != nrbuf) return false;
  // (2) one buffer per identity (two of one identity would share a slot); every slot holds its one
  // buffer or the count of its buffers. (6) each slot's buffers are exactly those mapping to it, each once.
  const pool::detail::PoolOwn& o = own();
  if (o.slot_first.size() != static_cast<std::size_t>(P) || o.slot_next.size() != nrbuf) return false;
  std::vector<char> listed(nrbuf, 0);  // by place: met on its slot's buffers
  for (std::int64_t s = 0; s < P; ++s) {
    const std::int64_t v = word(A.IXHASH + 3 + s);
    std::int64_t c = 0;
    for (std::int64_t n = o.slot_first[static_cast<std::size_t>(s)]; n != 0; n = o.slot_next[static_cast<std::size_t>(buffer_place(n))]) {
      const std::int64_t k = buffer_place(n);
      if (k < 0 || listed[static_cast<std::size_t>(k)] || owner(n) == 0 || address(n) % A.NWR != 0) return false;
      if ((std::abs(owner(n)) + address(n)) % P != s) return false;
      for (std::int64_t m = o.slot_first[static_cast<std::size_t>(s)]; m != n; m = o.slot_next[static_cast<std::size_t>(buffer_place(m))])
        if (address(m) == address(n) && std::abs(owner(m)) == std::abs(owner(n))) return false;
      listed[static_cast<std::size_t>(k)] = 1;
      ++c;
    }
    if (v > 0 && (c != 1 || o.slot_first[static_cast<std::size_t>(s)] != v)) return false;
    if (v == 0 && c != 0) return false;
    if (v < 0 && (c < 2 || -v != c)) return false;
  }
  for (std::size_t k = 0; k < nrbuf; ++k)
    if ((owner(buffer[k]) != 0) != (listed[k] != 0)) return false;
  for (std::size_t k = 0; k < nrbuf; ++k)
    if (listed[k] == 0 && o.slot_next[k] != 0) return false;
  return true;
}

}  // namespace dhs

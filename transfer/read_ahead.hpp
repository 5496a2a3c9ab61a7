// transfer/read_ahead.hpp (internal to the transfer): what the reads ahead of the basic cases
// (displacements.cpp) and of the combinations (combinations_ahead.cpp) share: a displacement record taken
// as a node's values, quiet reads that keep the error flag (the driver's selections for them too), and the
// reads of a batch in the file's order.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "dhs/dhs.hpp"
#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/record_words.hpp"
#include "transfer/displacements.hpp"
#include "transfer/search_state.hpp"

namespace transfer::detail {

/// The result description last looked up (GCOMPS), its count of components and their codes; what was wrong with
/// the one that could not be used.
struct Description {
  I4 number = INT32_MIN, ncomp = 0;
  std::array<I4, 6> codes{};
  struct Fault {
    I4 number = 0, status = 0;  // the RDNODRES record, GCOMPS's status (0: read, but not usable)
    I4 ncomp = 0, component = 0, code = 0;  // its count, and the first component without a DOF of its own
  } fault;
};

/// What read_values found missing of a node whose values are in its own axes: the record (BNDOF, or the
/// BNTRCOS its BNDOF names), its reference and the read's status.
struct AxesFault {
  const char* record = "";
  I4 reference = 0, status = 0;
};

/// Where RVNODDIS records carry their result case and node.
const iftoolkit::ReferenceLayout& displacement_references();

/// The values of node NODE's displacements of case IRES (or a combination: NCOMB above 0) from the record that a
/// read with status S left in KDRBUF (NW words): 0 with VALUES (D the description last looked up, NDOFG its
/// components), 1 for values in the node's own axes when not TURN, or why the record cannot be taken (CALLEE names
/// the routine, AXES the record a node's own axes lack).
I4 take_record(I4 s, I4 nw, I4 node, I4 IRES, I4 NCOMB, I4 ICPLX, bool turn, Description& d, I4& NDOFG,
               NodeValues& values, std::string_view& callee, AxesFault& axes);

/// While it lives, the data handling system's error flag is as it was found after each read (after_read) and at
/// its end: a failed read fails no read or write after it.
class KeptErrorFlag {
 public:
  KeptErrorFlag() : flag_(dhs::dhscom().IERR) {}
  ~KeptErrorFlag() { after_read(); }
  KeptErrorFlag(const KeptErrorFlag&) = delete;
  KeptErrorFlag& operator=(const KeptErrorFlag&) = delete;
  /// The error flag as it was found.
  void after_read() const { dhs::dhscom().IERR = flag_; }

 private:
  std::int64_t flag_;
};

/// While it lives, the record library and the data handling system write no line (their print unit is none), and
/// the error flag is kept: the reads ahead say nothing and change nothing, and a case's failing read is read again
/// when the case comes.
class QuietReads : public KeptErrorFlag {
 public:
  QuietReads() : unit_(dhs::dhscom().IW) { dhs::dhscom().IW = -1; }
  ~QuietReads() { dhs::dhscom().IW = unit_; }

 private:
  std::int64_t unit_;
};

/// A read of a batch: the record's place on the file (kNoPlace: none), the case's row and the node's column.
struct BatchRead {
  ifrecords::I8 place;
  std::uint32_t row, column;
};
constexpr ifrecords::I8 kNoPlace = INT64_MAX;

/// The reads of a batch in the order the file holds their records (the order of their places, kNoPlace last, reads
/// of one place row after row, then column after column): READS as they stand, or, where a file written node after
/// node holds them so, READS made row after row taken column after column (ROWS rows of WIDTH reads each).
struct BatchOrder {
  std::vector<BatchRead> reads;
  std::size_t rows = 0, width = 0;
  bool by_columns = false;
  /// F(read) for every read in the order of their places.
  template <class F>
  void each(F&& f) const {
    if (!by_columns) {
      for (const BatchRead& read : reads) f(read);
      return;
    }
    for (std::size_t c = 0; c < width; ++c)
      for (std::size_t r = 0; r < rows; ++r) f(reads[r * width + c]);
  }
};

/// Puts O's reads (made row after row, each row's in column order) in the order of their places.
void order_by_place(BatchOrder& o);

/// Reads the record of READ (a place, or none) of node NODE in basic case IRES into INTO by READER (the reads of one
/// walk of places): GRES73's status and words NW, the place read from the batch's reads instead of the pointer table;
/// 7306 without a place.
I4 read_at(ifrecords::RecordsAt& reader, const BatchRead& read, I4 node, I4 IRES, std::span<float> into, I4& nw);

/// Reads combination IRES (words COMB, complex flag ICPLX) ahead with the combinations NEXT_COMBINED gives after it, as
/// many as the budget holds for the nodes of every part of PARTS, into the batch of combinations: one superelement
/// after another, each selected by SELECT (combinations_ahead.cpp).
void read_combinations_ahead(std::span<const GlobalNodes> PARTS, const SelectSet& SELECT, I4 IRES,
                             std::span<const float> COMB, I4 ICPLX, const NextCombination& NEXT_COMBINED);

}  // namespace transfer::detail

// iftoolkit/lookups.hpp: look-ups on the current input of the record library (a result set selected
// beforehand): an element's reference data (VIFGF1), the first record of a data type with given leading
// values (VIFGIF), the result record of a combined result case (GRESCB) and the component codes of a
// result kind (GCOMPS). Whole numbers stored in records are rounded halves away from zero. A record read by
// its reference values must carry them (check_record_references): one that does not is a failed read,
// with the status -7356 of a record empty or destroyed.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace iftoolkit {

/// The values of OPTION ("MATNO", "ADDNO", "INTNO", "MINTNO", "STRANO", "STRENO", "STREPONO", "GEONO",
/// "FIXNO", "ECCNO", "TRANSNO"; abbreviations as the keyword matcher allows) of element IELNO (0: the
/// element of the last call with a nonzero number) from its GELREF1 record: none (NVAL 0), one, or one per
/// element node. At most MXVAL (and IVAL's size) values. IERR 0; 1 cut to MXVAL; -1 GELREF1 record not
/// obtained (or its words are no whole numbers, or a node list runs past the record); -2 unknown option;
/// -3 IELNO 0 before any read; -4 GELMNT1 record not obtained; -5 element type unknown; -6 MXVAL below 1.
void VIFGF1(std::string_view OPTION, std::int32_t IELNO, std::int32_t MXVAL, std::int32_t& NVAL,
            std::span<std::int32_t> IVAL, std::int32_t& IERR);
/// The first record (running numbers 1, 2, ...) of data type NAME whose rounded words 2..NKEY+1 equal
/// IKEY, read into RDATA (at most MAXW words; NWR read) with its number IRECNO (0 when none). IERR 0, 7306
/// (none matches) or the record library's nonzero status.
void VIFGIF(std::string_view NAME, std::int32_t& NWR, std::span<const std::int32_t> IKEY, std::int32_t NKEY,
            std::span<float> RDATA, std::int32_t MAXW, std::int32_t& IRECNO, std::int32_t& IERR);
/// The record NAME of node INODE for the combination COMB (per basic case: reference, factor, phase in
/// radians) of NCOMB basic cases, real (ICPLX 0) or complex (1), into RDATA (at most MAXW words; NWR its
/// length). IERR 0; -1 word 4 differs between cases; -2 word 5 differs; -3 a result form or ICPLX other
/// than 0 and 1, or a reference that is no whole number; -4 the record does not fit MAXW; otherwise the
/// failing read's status.
void GRESCB(std::string_view NAME, std::int32_t& NWR, std::int32_t INODE, std::span<const float> COMB,
            std::int32_t NCOMB, std::int32_t ICPLX, std::span<float> RDATA, std::int32_t MAXW, std::int32_t& IERR);
/// A combined record as GRESCB forms it, basic case after basic case: the first case's words 4 and 5, the
/// component count of the last case and the most components the cases so far had.
struct CombinationSums {
  std::int32_t cases = 0;  // basic cases added
  std::int32_t head4 = 0, head5 = 0, ncomp = 0, filled = 0;
};
/// The form Q of basic case IB's result records, word 6 of its RDRESREF: 0 real, 1 complex, -1 neither (or a
/// record too short to say). 0, or the status of the RDRESREF read that failed. Reads into HIERBF; says nothing.
std::int32_t basic_case_form(std::int32_t IB, std::int32_t& Q);
/// A basic case's term in a combination as GRESCB takes it: the form Q of its records (0 real, 1 complex), its factor
/// F and the cosine C and sine S of its phase, in single precision.
struct CaseTerm {
  std::int32_t Q = 0;
  float F = 0, C = 1, S = 0;
};
/// The term of a basic case of form Q with factor F and phase PHASE (radians).
inline CaseTerm case_term(std::int32_t Q, float F, float PHASE) { return {Q, F, std::cos(PHASE), std::sin(PHASE)}; }
/// The components of a basic case's record of NWR words and form Q (0 real, 1 complex): (NWR - 5) / (Q + 1), at least 0.
inline std::int32_t basic_components(std::int32_t NWR, std::int32_t Q) { return std::max(0, (NWR - 5) / (Q + 1)); }
/// Adds the NCOMP components of LANES basic cases' records with their term T to the components of as many combined
/// records, real (ICPLX 0) or complex (1), as GRESCB adds them: the first ADDED components added, the others set. Word
/// W of the components of record L is X[W STRIDE + L]; component word W of combined record L is OUT[W OSTRIDE + L].
/// (One record, its words in a row: strides 1, one lane.)
inline void add_components(std::int32_t ncomp, std::int32_t added, const float* x, std::size_t stride, const CaseTerm& T,
                           std::int32_t ICPLX, float* out, std::size_t ostride = 1, std::size_t lanes = 1) {
  const float fc = T.F * T.C, fs = T.F * T.S;  // a real component x gives F C x and F S x
  for (std::int32_t i = 0; i < ncomp; ++i) {
    const bool add = i < added;
    const std::size_t w = static_cast<std::size_t>(i);
    if (T.Q == 0 && ICPLX == 0) {
      const float* xi = x + w * stride;
      float* o = out + w * ostride;
      for (std::size_t l = 0; l < lanes; ++l) {
        const float a = fc * xi[l];
        o[l] = add ? o[l] + a : a;
      }
      continue;
    }
    float* ore = out + (ICPLX == 0 ? w : 2 * w) * ostride;
    float* oim = ore + ostride;
    for (std::size_t l = 0; l < lanes; ++l) {
      float a = 0.0f, b = 0.0f;
      if (T.Q == 0) {
        const float xv = x[w * stride + l];
        a = fc * xv;
        b = fs * xv;
      } else {
        const float re = x[2 * w * stride + l], im = x[(2 * w + 1) * stride + l];
        a = T.F * (T.C * re - T.S * im);
        b = T.F * (T.S * re + T.C * im);
      }
      ore[l] = add ? ore[l] + a : a;
      if (ICPLX == 1) oim[l] = add ? oim[l] + b : b;
    }
  }
}
/// Adds the next basic case's record, of NCOMP components (basic_components), to the combined record RDATA of S, real
/// (ICPLX 0) or complex (1), as GRESCB adds each case: W4 and W5 its words 4 and 5 rounded (0 where no whole number),
/// FROM4 its words from word 4 on (words 4 and 5, then the components), T its term. The first case sets RDATA's words
/// 4 and 5 (its caller words 1 to 3) and its components, the others add theirs in turn. 0; -1 (word 4) or -2 (word 5)
/// other than the first case's; -4 the combined record would not fit CAPACITY words (or RDATA). Says nothing.
inline std::int32_t add_basic_record(CombinationSums& S, std::int32_t ncomp, std::int32_t W4, std::int32_t W5,
                                     const float* FROM4, const CaseTerm& T, std::int32_t ICPLX, std::span<float> RDATA,
                                     std::int32_t CAPACITY) {
  // Word 5 tells the axes of the values: 1 the node's own, any other value the global ones.
  const bool own_axes = W5 == 1;
  if (S.cases == 0) {
    S.head4 = W4;
    S.head5 = W5;
  } else if (W4 != S.head4 || own_axes != (S.head5 == 1)) {
    return W4 != S.head4 ? -1 : -2;
  }
  const std::int64_t words = 5 + static_cast<std::int64_t>(ICPLX + 1) * ncomp;
  if (words > CAPACITY || words > static_cast<std::int64_t>(RDATA.size())) return -4;
  if (S.cases == 0) RDATA[3] = FROM4[0], RDATA[4] = FROM4[1];
  add_components(ncomp, std::min(S.filled, ncomp), FROM4 + 2, 1, T, ICPLX, RDATA.data() + 5);
  S.filled = std::max(S.filled, ncomp);
  S.ncomp = ncomp;
  ++S.cases;
  return 0;
}
/// Adds the next basic case's record BUF (NWR words, form Q, words 4 and 5 its head) with factor F and phase
/// PHASE (radians) to the combined record RDATA of S as add_basic_record adds it; the first case sets RDATA's words
/// 1 to 5. 0, -1, -2 or -4 as add_basic_record. Says nothing.
std::int32_t add_basic_case(CombinationSums& S, std::span<const float> BUF, std::int32_t NWR, std::int32_t Q, float F,
                            float PHASE, std::int32_t ICPLX, std::span<float> RDATA, std::int32_t CAPACITY);
/// The length of the combined record of S (word 1 of RDATA set to it): its head and the last case's components.
std::int32_t combined_length(const CombinationSums& S, std::int32_t ICPLX, std::span<float> RDATA);
/// The component codes KCOMP (NCOMP of them) of descriptor record NAME ("RDNODRES", "RDSTRESS",
/// "RDSTRAIN", "RDFORCES") with reference IREF (0 or less: the group's first record, IREF then set to its
/// reference). IERR 0; -1 another name; -2 more components than MAXC (and KCOMP's size); -3 a record too
/// short or whose words are no whole numbers; otherwise the read's status.
void GCOMPS(std::string_view NAME, std::int32_t& IREF, std::int32_t MAXC, std::span<std::int32_t> KCOMP,
            std::int32_t& NCOMP, std::int32_t& IERR);
/// The reference values of the records that the one-reference group NAME holds in the selected result set of
/// the current direct-access input, ascending, into REFS: read from its pointer table alone, no record, so
/// that a group's records stored in any order cost a walk of its table. The status: 0 (a group without a
/// table holds none), 7338 a group of another number of reference values, -7308 another kind of input,
/// -7324 the table could not be read. PLACES, when given, takes beside each reference its record's place on
/// the file (ifrecords::get_record_at reads it there), so that a caller can read them in the file's order.
std::int32_t references_held(std::string_view NAME, std::vector<std::int32_t>& REFS,
                             std::vector<std::int64_t>* PLACES = nullptr);

}  // namespace iftoolkit

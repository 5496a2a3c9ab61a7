// ifrecords/record_io.hpp: record words on a direct-access results file, shared by the record routines
// (internal): the chain link in front of a record, its length word, its words in the file's precision
// converted in pieces of 1028, and a pointer-table entry.
#pragma once

#include <span>

#include "ifrecords/ifrecords.hpp"

namespace ifrecords::detail {

bool dhs_failed();
/// The chain link in front of the record at POINTER (precision 2: one 8-byte word; else one file integer).
I8 read_link(I8 file, int precision, I8 pointer);
/// Word 1 of the record at POINTER, as a real.
double read_length(I8 file, int precision, I8 pointer);
/// A length word rounded to the nearest integer (0 when it is no length at all).
I8 nint_length(double v);
/// N words of the record at POINTER into OUT; false on a failed transfer.
template <class Real>
bool read_words(I8 file, int precision, I8 pointer, I8 n, std::span<Real> out);
/// The entry at P of the table of group IND (its CD-array, else its MD-file); false on a failed read.
bool read_entry(I8 IND, I8 P, I8& value);

/// Gives back to FILE's account the whole blocks of the single-precision units [P, P + N), from the first
/// block start at or after P: the allocator takes only whole blocks, the rest of a block stays reserved.
void give_back_whole_blocks(I8 file, I8 p, I8 n);

}  // namespace ifrecords::detail

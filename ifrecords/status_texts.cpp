// ifrecords/status_texts.cpp: the texts of the record library's status codes 7301 to 7356 (EMSG73).
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "ifrecords/ifrecords.hpp"
#include "platform/edit.hpp"

namespace ifrecords {

namespace {

// The nine $ signs stand in columns 28 to 36, where EMSG73 writes the code over them. They also
// mark this text as the one that takes a code, so no other text may hold a $, and a change to the
// words before them must keep the columns.
constexpr std::string_view fallback = "ERROR MESSAGE NOT DEFINED, $$$$$$$$$";

// Row k holds the text of code 7300 + k.
constexpr std::array<std::string_view, 56> texts = {
    "End of result file.",
    "End of superelement.",
    "End of data group type.",
    "Data group longer than buffer.",
    "Reference outside pointer table.",
    "Record is empty or not established.",
    "Record is already established with same reference.",
    "Impossible file type for operation.",
    "Pointer table is not established.",
    "Pointer table already exists.",
    "Scratch array not located.",
    "Failure to create pointer table.",
    "Error in allocation of pointer table.",
    "Error writing to pointer table.",
    "Error writing to addressable results file.",
    "Error writing to formatted results file.",
    "Error writing to unformatted results file.",
    "Error in allocation of result file record.",
    "Writing is not allowed on this file.",
    fallback,
    "Pointer table is temporary and not completed.",
    "Failure to release pointer table.",
    fallback,
    "Error reading pointer table.",
    "Error reading addressable result file.",
    "Error reading from formatted results file.",
    "Error reading from unformatted results file.",
    "Failure to release record.",
    fallback,
    fallback,
    "Unknown data group type.",
    "Pointer is outside record size.",
    "Attempt to reduce pointer table size is ignored.",
    "Maximum number of pointer table headers exceeded.",
    "Maximum reference value exceeded.",
    "Reference value is zero or negative.",
    "Pointer table is empty or corrupted.",
    "Wrong number of Reference values.",
    "Unsupported data group type.",
    fallback,
    "File does not contain result data base.",
    "Result data with same reference already exists.",
    fallback,
    "Impossible to update file key table.",
    "Specified Reference not found.",
    "Result data not found.",
    "Result data with same reference already exists.",
    fallback,
    "Error closing direct access results file.",
    fallback,
    "More records with same identification.",
    "Last record with this identification.",
    "Record type 5 cannot be extended by PREM73.",
    "Data precision has changed.",
    fallback,
    "Record is empty or destroyed.",
};

}  // namespace

// Fills STATXT at the length the caller gave it: a longer field ends in blanks, a shorter one cuts
// the text, and an empty string stays empty. The sign of ISTAT does not matter in choosing the
// text.
void EMSG73(I4 ISTAT, std::string& STATXT) {
  // Widened before the sign is turned, since the lowest I4 has no positive counterpart in I4.
  const long long c = ISTAT < 0 ? -static_cast<long long>(ISTAT) : ISTAT;
  // 7345 gives h = 7300 and k = 45, so row 45, at index 44; 7300 itself gives k = 0 and takes the
  // fallback.
  const long long h = (c / 100) * 100, k = c - h;
  std::string source(h == 7300 && k >= 1 && k <= 56 ? texts[static_cast<std::size_t>(k - 1)] : fallback);
  // The copy below reads up to 60 characters, so the shorter texts are padded first.
  source.resize(60, ' ');
  const std::size_t n = STATXT.size();
  for (std::size_t i = 0; i < n; ++i) STATXT[i] = i < 60 ? source[i] : ' ';
  // A field of 27 characters or fewer has lost every $ and ends here without a code.
  if (STATXT.find('$') == std::string::npos) return;
  // The code as I9 over columns 28 to 36, never past the end of the field.
  const std::string code = platform::edit::fmt_i(ISTAT, 9);
  // The code keeps its sign and sits at the right of its nine columns: -7320 becomes four blanks
  // and -7320. A field of 30 characters takes only the first three of the nine.
  for (std::size_t i = 0; i < 9 && 27 + i < n; ++i) STATXT[27 + i] = code[i];
}

}  // namespace ifrecords

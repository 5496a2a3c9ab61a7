// runenv/message_fields.cpp: "$" fields of the message buffer (FINDLC and the fillers MSGINT, MSGIFL,
// MSGSTR, MSGREA) and the appenders MSGTXT, MSGAIN and MSGARE.
//
// Field syntax: a run of n "$" (width n, integer style); n "$", a mark and d "$" (width n+1+d, d
// decimals); a mark directly followed by d "$" (width 1+d). Marks: "." (F), "E", "F", "G". The search runs
// from the field position over all 1920 buffer positions, whatever the line count.
#include <algorithm>
#include <cstdint>

#include "platform/edit.hpp"
#include "runenv/fields.hpp"
#include "runenv/message.hpp"
#include "runenv/text.hpp"

namespace runenv {

namespace {

bool is_mark(char c) { return c == '.' || c == 'E' || c == 'F' || c == 'G'; }

/// Character at buffer position P (1-based); blank beyond the buffer.
char at(const MSGCOM& m, std::int64_t P) {
  return P >= 1 && P <= MSGCOM::kPositions ? m.buffer[static_cast<std::size_t>(P - 1)] : ' ';
}

/// Writes TEXT (exactly NDIG characters) into the field found at LINE, COL.
void fill_field(std::int32_t LINE, std::int32_t COL, std::string_view text) {
  MSGCOM& m = msgcom();
  const std::size_t start = static_cast<std::size_t>(MSGCOM::kWidth * (LINE - 1) + COL - 1);
  const std::size_t n = std::min(text.size(), m.buffer.size() - start);   // the field lies in the buffer
  m.buffer.replace(start, n, text.substr(0, n));
}

}  // namespace

void FINDLC(std::int32_t& LINE, std::int32_t& COL, std::int32_t& NDIG, std::int32_t& NDEC, std::string& FMT) {
  MSGCOM& m = msgcom();
  const std::int64_t limit = m.field_limit;
  std::int64_t P = std::max(m.field_pos, 1);
  bool found = false;
  for (; P <= limit; ++P) {
    const char c = at(m, P);
    if (c == '$') { found = true; break; }
    if (is_mark(c)) {
      if (P == limit) break;
      if (at(m, P + 1) == '$') { found = true; break; }
    }
  }
  if (!found) {
    m.field_pos = static_cast<std::int32_t>(limit + 1);
    MSGERR("NO ABORT", "", 0);
    MSGERR("FINDLC", "$$ FIELD NOT FOUND, J=", m.field_pos);
    assign_field(FMT, "");
    return;
  }
  LINE = static_cast<std::int32_t>((P - 1) / MSGCOM::kWidth + 1);
  COL = static_cast<std::int32_t>(P - MSGCOM::kWidth * (LINE - 1));
  std::int64_t n = 0, Q = P;
  while (Q <= MSGCOM::kPositions && at(m, Q) == '$') { ++n; ++Q; }
  if (!is_mark(at(m, Q)) || Q > MSGCOM::kPositions) {
    NDIG = static_cast<std::int32_t>(n);
    NDEC = 0;
    assign_field(FMT, "I");
    m.field_pos = static_cast<std::int32_t>(Q);
    return;
  }
  const char mark = at(m, Q);
  assign_field(FMT, mark == '.' ? "F" : std::string(1, mark));
  ++Q;
  std::int64_t d = 0;
  while (Q <= MSGCOM::kPositions && at(m, Q) == '$') { ++d; ++Q; }
  NDIG = static_cast<std::int32_t>(n + 1 + d);
  NDEC = static_cast<std::int32_t>(d);
  m.field_pos = static_cast<std::int32_t>(Q);
  if (Q <= MSGCOM::kPositions && is_mark(at(m, Q))) MSGERR("FINDLC", "$$ FIELD MAY NOT END WITH . E F G", 0);
}

void MSGINT(std::int32_t IVAL) { MSGIFL(IVAL); }

void MSGIFL(std::int32_t IVAL) {
  std::int32_t LINE = 0, COL = 0, NDIG = 0, NDEC = 0;
  std::string FMT(1, ' ');
  FINDLC(LINE, COL, NDIG, NDEC, FMT);
  if (trimmed_length(FMT) == 0) { MSGAIN(1, IVAL); return; }
  // The edit is built from NDIG in two columns: a width above 99 cannot be written and shows asterisks.
  const std::string text = NDIG <= 99 ? platform::edit::fmt_i(IVAL, NDIG) : std::string(NDIG, '*');
  fill_field(LINE, COL, text);
}

void MSGSTR(std::string_view TEXT) {
  std::int32_t LINE = 0, COL = 0, NDIG = 0, NDEC = 0;
  std::string FMT(1, ' ');
  FINDLC(LINE, COL, NDIG, NDEC, FMT);
  if (trimmed_length(FMT) == 0) { MSGTXT(1, TEXT); return; }
  const std::size_t width = static_cast<std::size_t>(NDIG);
  fill_field(LINE, COL, trimmed_length(TEXT) <= width ? fit(TEXT, width) : std::string(width, '*'));
}

void MSGREA(float VALUE) {
  std::int32_t LINE = 0, COL = 0, NDIG = 0, NDEC = 0;
  std::string FMT(1, ' ');
  FINDLC(LINE, COL, NDIG, NDEC, FMT);
  if (trimmed_length(FMT) == 0) { MSGARE(1, VALUE, "Pretty", 0); return; }
  namespace ed = platform::edit;
  const double v = VALUE;   // exact: the conversion works from the 4-byte value itself
  std::string text(static_cast<std::size_t>(NDIG), '*');
  // A real under the integer edit is a write failure of the run time: the field shows asterisks.
  if (NDIG <= 99 && NDEC <= 99) {
    if (FMT[0] == 'E') text = ed::fmt_e(v, NDIG, NDEC, 1);
    else if (FMT[0] == 'F') text = ed::fmt_f(v, NDIG, NDEC);
    else if (FMT[0] == 'G') text = ed::fmt_g(v, NDIG, NDEC);
  }
  fill_field(LINE, COL, text);
}

void MSGTXT(std::int32_t NBLANK, std::string_view TEXT) {
  MSGICK(1);
  MSGCOM& m = msgcom();
  std::int64_t B = 0;
  if (m.line_count == 0) {
    m.line_count = 1;
    m.buffer.replace(0, MSGCOM::kWidth, std::string(MSGCOM::kWidth, ' '));
  } else {
    const std::size_t start = static_cast<std::size_t>(MSGCOM::kWidth * (m.line_count - 1));
    B = static_cast<std::int64_t>(trimmed_length(std::string_view(m.buffer).substr(start, MSGCOM::kWidth)));
  }
  const std::int64_t N = static_cast<std::int64_t>(trimmed_length(TEXT));
  if (N == 0) return;
  const std::int64_t D = std::max(NBLANK, 0);
  const std::int64_t S = B + D + 1;
  const std::int64_t E = std::min(78 - m.NSTARS, 80);
  const std::size_t line_start = static_cast<std::size_t>(MSGCOM::kWidth * (m.line_count - 1));
  if (B + D + N <= E) {
    m.buffer.replace(line_start + static_cast<std::size_t>(S - 1), static_cast<std::size_t>(N), TEXT.substr(0, N));
    return;
  }
  if (S <= E) {
    const std::size_t A = static_cast<std::size_t>(E - S + 1);
    const std::size_t K = TEXT.substr(0, A).find_last_of(' ');
    if (K != std::string_view::npos) {
      m.buffer.replace(line_start + static_cast<std::size_t>(S - 1), K + 1, TEXT.substr(0, K + 1));
      MSGPUT(TEXT.substr(K + 1, static_cast<std::size_t>(N) - (K + 1)));
      return;
    }
  }
  MSGPUT(TEXT.substr(0, static_cast<std::size_t>(N)));
}

void MSGAIN(std::int32_t NBLANK, std::int32_t IVAL) {
  MSGICK(1);
  const std::string digits = platform::edit::fmt_i(IVAL, 20);
  MSGTXT(NBLANK, std::string_view(digits).substr(digits.find_first_not_of(' ')));
}

void MSGARE(std::int32_t NBLANK, float VALUE, std::string_view MODE, std::int32_t NDIGIT) {
  MSGICK(1);
  std::string text(30, ' ');
  std::int32_t NLEN = 0;
  TXPREA(VALUE, "Left", MODE, NDIGIT, text, 30, NLEN);
  MSGTXT(NBLANK, std::string_view(text).substr(0, static_cast<std::size_t>(std::clamp(NLEN, 0, 30))));
}

}  // namespace runenv

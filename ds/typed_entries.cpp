// ds/typed_entries.cpp: the 73 typed entry points; each hands its fields to the one common routine.
#include "ds/ds.hpp"
#include "ds/typed_access.hpp"

namespace ds {

// The one-field shortcut DSXONE is tried first, and a field table is built for DSXXXX only when
// the shortcut returns false. Entries with two or more fields have no such step and go straight to
// DSXXXX. JXXX, IDTAB and IAREC are handed on without being looked at, so this layer neither
// checks them nor decides whether INTVAL1 is read or written.
void DSXIV1(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::int32_t& INTVAL1) {
  // A true result is taken as the request being finished, so DSXXXX must not run after it. The 1,
  // 1 pair fills the slots where DSXIA1 passes its span size and NDIM1, so a scalar goes in like
  // an array of one element. The nullptr stands in the length slot, because a plain integer has no
  // length variable.
  if (DSXONE<1>(JXXX, IDTAB, IAREC, IDFLD1, &INTVAL1, 1, 1, nullptr)) return;
  // The table is a local array, valid only until DSXXXX returns. IDFLD1 and INTVAL1 are both
  // std::int32_t, so the compiler may well accept them in the wrong order; keep IDFLD1 first.
  const FieldArg fields[] = {field_int(IDFLD1, INTVAL1)};
  // The fourth argument is this entry's own number, and no separate field count is passed beside
  // it. Each number from 1 to 73 is used by one entry, so it goes with exactly one sequence of
  // value kinds. Changing the table without the number, or the number without the table, breaks
  // that match.
  DSXXXX(JXXX, IDTAB, IAREC, 1, fields);
}

// DSXONE has room for a single field and a single value pointer, so it can't serve this call. Both
// pairs go to DSXXXX in one table, in parameter order.
void DSXIV2(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::int32_t& INTVAL1, std::int32_t IDFLD2, std::int32_t& INTVAL2) {
  const FieldArg fields[] = {field_int(IDFLD1, INTVAL1), field_int(IDFLD2, INTVAL2)};
  DSXXXX(JXXX, IDTAB, IAREC, 2, fields);
}

// In this family the number equals the count of fields, three pairs and number 3. That holds for
// DSXIV1 to DSXIV6 only, since DSXIA1 already has number 7 for one field.
void DSXIV3(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::int32_t& INTVAL1, std::int32_t IDFLD2, std::int32_t& INTVAL2, std::int32_t IDFLD3, std::int32_t& INTVAL3) {
  const FieldArg fields[] = {field_int(IDFLD1, INTVAL1), field_int(IDFLD2, INTVAL2), field_int(IDFLD3, INTVAL3)};
  DSXXXX(JXXX, IDTAB, IAREC, 3, fields);
}

// Each IDFLD must stay with the INTVAL of the same suffix. All eight arguments are std::int32_t,
// so a crossed pair such as IDFLD3 with INTVAL4 still compiles and ties the wrong variable to the
// field.
void DSXIV4(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::int32_t& INTVAL1, std::int32_t IDFLD2, std::int32_t& INTVAL2, std::int32_t IDFLD3, std::int32_t& INTVAL3, std::int32_t IDFLD4, std::int32_t& INTVAL4) {
  const FieldArg fields[] = {field_int(IDFLD1, INTVAL1), field_int(IDFLD2, INTVAL2), field_int(IDFLD3, INTVAL3), field_int(IDFLD4, INTVAL4)};
  DSXXXX(JXXX, IDTAB, IAREC, 4, fields);
}

// The values are taken by non-const reference, so each must be a modifiable std::int32_t variable
// at the call. A literal or an expression such as n + 1 does not compile.
void DSXIV5(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::int32_t& INTVAL1, std::int32_t IDFLD2, std::int32_t& INTVAL2, std::int32_t IDFLD3, std::int32_t& INTVAL3, std::int32_t IDFLD4, std::int32_t& INTVAL4, std::int32_t IDFLD5, std::int32_t& INTVAL5) {
  const FieldArg fields[] = {field_int(IDFLD1, INTVAL1), field_int(IDFLD2, INTVAL2), field_int(IDFLD3, INTVAL3), field_int(IDFLD4, INTVAL4), field_int(IDFLD5, INTVAL5)};
  DSXXXX(JXXX, IDTAB, IAREC, 5, fields);
}

// Six fields are the most that an entry here accepts. Seven integers have to be split over two
// calls, for example six through this entry and one through DSXIV1.
void DSXIV6(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::int32_t& INTVAL1, std::int32_t IDFLD2, std::int32_t& INTVAL2, std::int32_t IDFLD3, std::int32_t& INTVAL3, std::int32_t IDFLD4, std::int32_t& INTVAL4, std::int32_t IDFLD5, std::int32_t& INTVAL5, std::int32_t IDFLD6, std::int32_t& INTVAL6) {
  const FieldArg fields[] = {field_int(IDFLD1, INTVAL1), field_int(IDFLD2, INTVAL2), field_int(IDFLD3, INTVAL3), field_int(IDFLD4, INTVAL4), field_int(IDFLD5, INTVAL5), field_int(IDFLD6, INTVAL6)};
  DSXXXX(JXXX, IDTAB, IAREC, 6, fields);
}

// The integer array form of the shortcut-then-table pattern. A span is a view, so only a pointer
// and a size are copied on the way in, and the elements remain the caller's. NDIM1 travels beside
// the span's own size, and the two are not compared here.
void DSXIA1(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<std::int32_t> INTARR1, std::int32_t NDIM1, std::int32_t& NLEN1) {
  // DSXONE gets the span taken apart into pointer and element count, whereas field_iarr below
  // receives it whole. The cast narrows std::size_t, so the count is kept only up to 2147483647
  // elements. With a span of 10 elements and NDIM1 of 4, the values passed are 10 and 4, which
  // leaves the actual and the stated extent separate.
  if (DSXONE<2>(JXXX, IDTAB, IAREC, IDFLD1, INTARR1.data(), static_cast<std::int32_t>(INTARR1.size()), NDIM1, &NLEN1)) return;
  const FieldArg fields[] = {field_iarr(IDFLD1, INTARR1, NDIM1, NLEN1)};
  // Each family with a single value kind owns six consecutive numbers. The number is therefore six
  // times the count of families before it plus the count of fields, here 6 * 1 + 1 = 7.
  DSXXXX(JXXX, IDTAB, IAREC, 7, fields);
}

// Each array has its own NDIM and NLEN, so the two may differ in extent and length. NDIM comes in
// by value and NLEN by reference, always in that order; both are std::int32_t, so a swap of the
// two may get past the compiler.
void DSXIA2(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<std::int32_t> INTARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t IDFLD2, std::span<std::int32_t> INTARR2, std::int32_t NDIM2, std::int32_t& NLEN2) {
  const FieldArg fields[] = {field_iarr(IDFLD1, INTARR1, NDIM1, NLEN1), field_iarr(IDFLD2, INTARR2, NDIM2, NLEN2)};
  DSXXXX(JXXX, IDTAB, IAREC, 8, fields);
}

// An array field takes four arguments: IDFLD, span, NDIM and NLEN. Three arrays make 12, and with
// the leading JXXX, IDTAB and IAREC the call has 15, a useful count when a long call does not
// compile.
void DSXIA3(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<std::int32_t> INTARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t IDFLD2, std::span<std::int32_t> INTARR2, std::int32_t NDIM2, std::int32_t& NLEN2, std::int32_t IDFLD3, std::span<std::int32_t> INTARR3, std::int32_t NDIM3, std::int32_t& NLEN3) {
  const FieldArg fields[] = {field_iarr(IDFLD1, INTARR1, NDIM1, NLEN1), field_iarr(IDFLD2, INTARR2, NDIM2, NLEN2), field_iarr(IDFLD3, INTARR3, NDIM3, NLEN3)};
  DSXXXX(JXXX, IDTAB, IAREC, 9, fields);
}

// The table index is one less than the parameter suffix, so INTARR4 sits in fields[3]. Keep this
// order, because number 10 goes with exactly this row of four integer arrays.
void DSXIA4(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<std::int32_t> INTARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t IDFLD2, std::span<std::int32_t> INTARR2, std::int32_t NDIM2, std::int32_t& NLEN2, std::int32_t IDFLD3, std::span<std::int32_t> INTARR3, std::int32_t NDIM3, std::int32_t& NLEN3, std::int32_t IDFLD4, std::span<std::int32_t> INTARR4, std::int32_t NDIM4, std::int32_t& NLEN4) {
  const FieldArg fields[] = {field_iarr(IDFLD1, INTARR1, NDIM1, NLEN1), field_iarr(IDFLD2, INTARR2, NDIM2, NLEN2), field_iarr(IDFLD3, INTARR3, NDIM3, NLEN3), field_iarr(IDFLD4, INTARR4, NDIM4, NLEN4)};
  DSXXXX(JXXX, IDTAB, IAREC, 10, fields);
}

// A std::vector<std::int32_t> variable converts to the span at the call, with its size taken at
// that moment. An empty vector gives size 0, which is passed on without a test in this layer.
void DSXIA5(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<std::int32_t> INTARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t IDFLD2, std::span<std::int32_t> INTARR2, std::int32_t NDIM2, std::int32_t& NLEN2, std::int32_t IDFLD3, std::span<std::int32_t> INTARR3, std::int32_t NDIM3, std::int32_t& NLEN3, std::int32_t IDFLD4, std::span<std::int32_t> INTARR4, std::int32_t NDIM4, std::int32_t& NLEN4, std::int32_t IDFLD5, std::span<std::int32_t> INTARR5, std::int32_t NDIM5, std::int32_t& NLEN5) {
  const FieldArg fields[] = {field_iarr(IDFLD1, INTARR1, NDIM1, NLEN1), field_iarr(IDFLD2, INTARR2, NDIM2, NLEN2), field_iarr(IDFLD3, INTARR3, NDIM3, NLEN3), field_iarr(IDFLD4, INTARR4, NDIM4, NLEN4), field_iarr(IDFLD5, INTARR5, NDIM5, NLEN5)};
  DSXXXX(JXXX, IDTAB, IAREC, 11, fields);
}

// The integer arrays end here at number 12. The next number, 13, belongs to DSXRV1, so a further
// array entry could not simply carry on the sequence.
void DSXIA6(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<std::int32_t> INTARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t IDFLD2, std::span<std::int32_t> INTARR2, std::int32_t NDIM2, std::int32_t& NLEN2, std::int32_t IDFLD3, std::span<std::int32_t> INTARR3, std::int32_t NDIM3, std::int32_t& NLEN3, std::int32_t IDFLD4, std::span<std::int32_t> INTARR4, std::int32_t NDIM4, std::int32_t& NLEN4, std::int32_t IDFLD5, std::span<std::int32_t> INTARR5, std::int32_t NDIM5, std::int32_t& NLEN5, std::int32_t IDFLD6, std::span<std::int32_t> INTARR6, std::int32_t NDIM6, std::int32_t& NLEN6) {
  const FieldArg fields[] = {field_iarr(IDFLD1, INTARR1, NDIM1, NLEN1), field_iarr(IDFLD2, INTARR2, NDIM2, NLEN2), field_iarr(IDFLD3, INTARR3, NDIM3, NLEN3), field_iarr(IDFLD4, INTARR4, NDIM4, NLEN4), field_iarr(IDFLD5, INTARR5, NDIM5, NLEN5), field_iarr(IDFLD6, INTARR6, NDIM6, NLEN6)};
  DSXXXX(JXXX, IDTAB, IAREC, 12, fields);
}

// The same two stages as DSXIV1, for a float. A double variable can't bind to float&, so doubles
// have to go through DSXDV1 and no precision is lost unnoticed at this boundary.
void DSXRV1(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, float& REAVAL1) {
  // Each value kind that has a shortcut uses its own template argument: 4 goes with float, 1 with
  // the integer and 7 with the double. When copying this line for another kind, change the
  // argument together with the pointer type.
  if (DSXONE<4>(JXXX, IDTAB, IAREC, IDFLD1, &REAVAL1, 1, 1, nullptr)) return;
  const FieldArg fields[] = {field_real(IDFLD1, REAVAL1)};
  DSXXXX(JXXX, IDTAB, IAREC, 13, fields);
}

// Float scalars follow two blocks of six, so two fields give 6 * 2 + 2 = 14. As with the integers,
// more than one field means the table route only.
void DSXRV2(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, float& REAVAL1, std::int32_t IDFLD2, float& REAVAL2) {
  const FieldArg fields[] = {field_real(IDFLD1, REAVAL1), field_real(IDFLD2, REAVAL2)};
  DSXXXX(JXXX, IDTAB, IAREC, 14, fields);
}

// REAVAL1 to REAVAL3 share one type and so do IDFLD1 to IDFLD3, so the compiler can't tell whether
// they are paired correctly. The suffix is the only guide.
void DSXRV3(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, float& REAVAL1, std::int32_t IDFLD2, float& REAVAL2, std::int32_t IDFLD3, float& REAVAL3) {
  const FieldArg fields[] = {field_real(IDFLD1, REAVAL1), field_real(IDFLD2, REAVAL2), field_real(IDFLD3, REAVAL3)};
  DSXXXX(JXXX, IDTAB, IAREC, 15, fields);
}

// The four floats are separate variables and need not be neighbours in memory. DSXRA1 is the
// opposite case, with a whole run of floats under one IDFLD.
void DSXRV4(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, float& REAVAL1, std::int32_t IDFLD2, float& REAVAL2, std::int32_t IDFLD3, float& REAVAL3, std::int32_t IDFLD4, float& REAVAL4) {
  const FieldArg fields[] = {field_real(IDFLD1, REAVAL1), field_real(IDFLD2, REAVAL2), field_real(IDFLD3, REAVAL3), field_real(IDFLD4, REAVAL4)};
  DSXXXX(JXXX, IDTAB, IAREC, 16, fields);
}

// Every pair is put in the table without a test, and this layer has no way to mark a pair as
// unused. With fewer than five values, call the smaller entry instead.
void DSXRV5(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, float& REAVAL1, std::int32_t IDFLD2, float& REAVAL2, std::int32_t IDFLD3, float& REAVAL3, std::int32_t IDFLD4, float& REAVAL4, std::int32_t IDFLD5, float& REAVAL5) {
  const FieldArg fields[] = {field_real(IDFLD1, REAVAL1), field_real(IDFLD2, REAVAL2), field_real(IDFLD3, REAVAL3), field_real(IDFLD4, REAVAL4), field_real(IDFLD5, REAVAL5)};
  DSXXXX(JXXX, IDTAB, IAREC, 17, fields);
}

// The last float scalar entry, number 6 * 2 + 6 = 18. The float arrays take over at 19.
void DSXRV6(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, float& REAVAL1, std::int32_t IDFLD2, float& REAVAL2, std::int32_t IDFLD3, float& REAVAL3, std::int32_t IDFLD4, float& REAVAL4, std::int32_t IDFLD5, float& REAVAL5, std::int32_t IDFLD6, float& REAVAL6) {
  const FieldArg fields[] = {field_real(IDFLD1, REAVAL1), field_real(IDFLD2, REAVAL2), field_real(IDFLD3, REAVAL3), field_real(IDFLD4, REAVAL4), field_real(IDFLD5, REAVAL5), field_real(IDFLD6, REAVAL6)};
  DSXXXX(JXXX, IDTAB, IAREC, 18, fields);
}

// Runs through the same steps as DSXIA1 with float elements. A change to the way an array entry
// calls the shortcut belongs in DSXIA1, DSXRA1 and DSXDA1 alike.
void DSXRA1(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<float> REAARR1, std::int32_t NDIM1, std::int32_t& NLEN1) {
  // DSXONE is given the address of the caller's own NLEN1. If it returns false, the same span,
  // NDIM1 and NLEN1 are used again for the table, so DSXXXX starts from whatever the shortcut left
  // in them.
  if (DSXONE<5>(JXXX, IDTAB, IAREC, IDFLD1, REAARR1.data(), static_cast<std::int32_t>(REAARR1.size()), NDIM1, &NLEN1)) return;
  const FieldArg fields[] = {field_rarr(IDFLD1, REAARR1, NDIM1, NLEN1)};
  DSXXXX(JXXX, IDTAB, IAREC, 19, fields);
}

// Pass two different variables for NLEN1 and NLEN2 if both lengths matter after the call. One
// variable given twice can hold only one of them.
void DSXRA2(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<float> REAARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t IDFLD2, std::span<float> REAARR2, std::int32_t NDIM2, std::int32_t& NLEN2) {
  const FieldArg fields[] = {field_rarr(IDFLD1, REAARR1, NDIM1, NLEN1), field_rarr(IDFLD2, REAARR2, NDIM2, NLEN2)};
  DSXXXX(JXXX, IDTAB, IAREC, 20, fields);
}

// A std::span<float> can't be made from const data. The arrays must therefore be modifiable, even
// when the caller only means to hand values over.
void DSXRA3(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<float> REAARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t IDFLD2, std::span<float> REAARR2, std::int32_t NDIM2, std::int32_t& NLEN2, std::int32_t IDFLD3, std::span<float> REAARR3, std::int32_t NDIM3, std::int32_t& NLEN3) {
  const FieldArg fields[] = {field_rarr(IDFLD1, REAARR1, NDIM1, NLEN1), field_rarr(IDFLD2, REAARR2, NDIM2, NLEN2), field_rarr(IDFLD3, REAARR3, NDIM3, NLEN3)};
  DSXXXX(JXXX, IDTAB, IAREC, 21, fields);
}

// Float arrays are the fourth block of six, so four fields give 6 * 3 + 4 = 22.
void DSXRA4(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<float> REAARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t IDFLD2, std::span<float> REAARR2, std::int32_t NDIM2, std::int32_t& NLEN2, std::int32_t IDFLD3, std::span<float> REAARR3, std::int32_t NDIM3, std::int32_t& NLEN3, std::int32_t IDFLD4, std::span<float> REAARR4, std::int32_t NDIM4, std::int32_t& NLEN4) {
  const FieldArg fields[] = {field_rarr(IDFLD1, REAARR1, NDIM1, NLEN1), field_rarr(IDFLD2, REAARR2, NDIM2, NLEN2), field_rarr(IDFLD3, REAARR3, NDIM3, NLEN3), field_rarr(IDFLD4, REAARR4, NDIM4, NLEN4)};
  DSXXXX(JXXX, IDTAB, IAREC, 22, fields);
}

// Arrays of quite different sizes can share one call, say 3, 100 and 1 elements among the five.
// Each span carries its own size and is put in the table with its own NDIM and NLEN.
void DSXRA5(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<float> REAARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t IDFLD2, std::span<float> REAARR2, std::int32_t NDIM2, std::int32_t& NLEN2, std::int32_t IDFLD3, std::span<float> REAARR3, std::int32_t NDIM3, std::int32_t& NLEN3, std::int32_t IDFLD4, std::span<float> REAARR4, std::int32_t NDIM4, std::int32_t& NLEN4, std::int32_t IDFLD5, std::span<float> REAARR5, std::int32_t NDIM5, std::int32_t& NLEN5) {
  const FieldArg fields[] = {field_rarr(IDFLD1, REAARR1, NDIM1, NLEN1), field_rarr(IDFLD2, REAARR2, NDIM2, NLEN2), field_rarr(IDFLD3, REAARR3, NDIM3, NLEN3), field_rarr(IDFLD4, REAARR4, NDIM4, NLEN4), field_rarr(IDFLD5, REAARR5, NDIM5, NLEN5)};
  DSXXXX(JXXX, IDTAB, IAREC, 23, fields);
}

// At six arrays the call has 3 + 6 * 4 = 27 arguments. The suffix has to agree within each group
// of four, as NDIM5 in the place of NDIM6 would still compile.
void DSXRA6(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<float> REAARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t IDFLD2, std::span<float> REAARR2, std::int32_t NDIM2, std::int32_t& NLEN2, std::int32_t IDFLD3, std::span<float> REAARR3, std::int32_t NDIM3, std::int32_t& NLEN3, std::int32_t IDFLD4, std::span<float> REAARR4, std::int32_t NDIM4, std::int32_t& NLEN4, std::int32_t IDFLD5, std::span<float> REAARR5, std::int32_t NDIM5, std::int32_t& NLEN5, std::int32_t IDFLD6, std::span<float> REAARR6, std::int32_t NDIM6, std::int32_t& NLEN6) {
  const FieldArg fields[] = {field_rarr(IDFLD1, REAARR1, NDIM1, NLEN1), field_rarr(IDFLD2, REAARR2, NDIM2, NLEN2), field_rarr(IDFLD3, REAARR3, NDIM3, NLEN3), field_rarr(IDFLD4, REAARR4, NDIM4, NLEN4), field_rarr(IDFLD5, REAARR5, NDIM5, NLEN5), field_rarr(IDFLD6, REAARR6, NDIM6, NLEN6)};
  DSXXXX(JXXX, IDTAB, IAREC, 24, fields);
}

// A string field carries a separate length, NLEN1, beside the std::string. Nothing here sets NLEN1
// from CHRVAL1.size() or compares the two, so a caller must not assume that this layer keeps them
// equal.
void DSXCV1(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::string& CHRVAL1, std::int32_t& NLEN1) {
  // Unlike the integer, float and double scalars, this call fills the last slot with a real
  // pointer, &NLEN1. The 1, 1 pair counts std::string objects and not characters, so a text of 20
  // characters still goes in as 1, 1.
  if (DSXONE<10>(JXXX, IDTAB, IAREC, IDFLD1, &CHRVAL1, 1, 1, &NLEN1)) return;
  const FieldArg fields[] = {field_chr(IDFLD1, CHRVAL1, NLEN1)};
  DSXXXX(JXXX, IDTAB, IAREC, 25, fields);
}

// Three arguments per string field, IDFLD, text and NLEN, give 3 + 2 * 3 = 9 in all. There is no
// NDIM, because each field is a single string.
void DSXCV2(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::string& CHRVAL1, std::int32_t& NLEN1, std::int32_t IDFLD2, std::string& CHRVAL2, std::int32_t& NLEN2) {
  const FieldArg fields[] = {field_chr(IDFLD1, CHRVAL1, NLEN1), field_chr(IDFLD2, CHRVAL2, NLEN2)};
  DSXXXX(JXXX, IDTAB, IAREC, 26, fields);
}

// The texts are taken as non-const std::string&, so a string literal can't be passed directly. Put
// it in a std::string variable first.
void DSXCV3(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::string& CHRVAL1, std::int32_t& NLEN1, std::int32_t IDFLD2, std::string& CHRVAL2, std::int32_t& NLEN2, std::int32_t IDFLD3, std::string& CHRVAL3, std::int32_t& NLEN3) {
  const FieldArg fields[] = {field_chr(IDFLD1, CHRVAL1, NLEN1), field_chr(IDFLD2, CHRVAL2, NLEN2), field_chr(IDFLD3, CHRVAL3, NLEN3)};
  DSXXXX(JXXX, IDTAB, IAREC, 27, fields);
}

// Strings are the fifth block of six, so four fields give 6 * 4 + 4 = 28.
void DSXCV4(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::string& CHRVAL1, std::int32_t& NLEN1, std::int32_t IDFLD2, std::string& CHRVAL2, std::int32_t& NLEN2, std::int32_t IDFLD3, std::string& CHRVAL3, std::int32_t& NLEN3, std::int32_t IDFLD4, std::string& CHRVAL4, std::int32_t& NLEN4) {
  const FieldArg fields[] = {field_chr(IDFLD1, CHRVAL1, NLEN1), field_chr(IDFLD2, CHRVAL2, NLEN2), field_chr(IDFLD3, CHRVAL3, NLEN3), field_chr(IDFLD4, CHRVAL4, NLEN4)};
  DSXXXX(JXXX, IDTAB, IAREC, 28, fields);
}

// IDFLD and NLEN are both std::int32_t and stand on either side of the text. In a long call, count
// in threes to check that neither has slipped into the place of the other.
void DSXCV5(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::string& CHRVAL1, std::int32_t& NLEN1, std::int32_t IDFLD2, std::string& CHRVAL2, std::int32_t& NLEN2, std::int32_t IDFLD3, std::string& CHRVAL3, std::int32_t& NLEN3, std::int32_t IDFLD4, std::string& CHRVAL4, std::int32_t& NLEN4, std::int32_t IDFLD5, std::string& CHRVAL5, std::int32_t& NLEN5) {
  const FieldArg fields[] = {field_chr(IDFLD1, CHRVAL1, NLEN1), field_chr(IDFLD2, CHRVAL2, NLEN2), field_chr(IDFLD3, CHRVAL3, NLEN3), field_chr(IDFLD4, CHRVAL4, NLEN4), field_chr(IDFLD5, CHRVAL5, NLEN5)};
  DSXXXX(JXXX, IDTAB, IAREC, 29, fields);
}

// The single strings end at number 30. Entry numbers follow the order of the blocks in this source
// and not that of the DSXONE arguments: doubles come later, from 37, although their shortcut
// argument 7 is lower than the 10 used for strings.
void DSXCV6(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::string& CHRVAL1, std::int32_t& NLEN1, std::int32_t IDFLD2, std::string& CHRVAL2, std::int32_t& NLEN2, std::int32_t IDFLD3, std::string& CHRVAL3, std::int32_t& NLEN3, std::int32_t IDFLD4, std::string& CHRVAL4, std::int32_t& NLEN4, std::int32_t IDFLD5, std::string& CHRVAL5, std::int32_t& NLEN5, std::int32_t IDFLD6, std::string& CHRVAL6, std::int32_t& NLEN6) {
  const FieldArg fields[] = {field_chr(IDFLD1, CHRVAL1, NLEN1), field_chr(IDFLD2, CHRVAL2, NLEN2), field_chr(IDFLD3, CHRVAL3, NLEN3), field_chr(IDFLD4, CHRVAL4, NLEN4), field_chr(IDFLD5, CHRVAL5, NLEN5), field_chr(IDFLD6, CHRVAL6, NLEN6)};
  DSXXXX(JXXX, IDTAB, IAREC, 30, fields);
}

// The one single-field entry that makes no DSXONE attempt, so a string array takes the table route
// even when it is alone. It also has two length references, NLEN1 and LSTR1, while the shortcut
// calls in the other entries pass just one length pointer.
void DSXCA1(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<std::string> CHRARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t& LSTR1) {
  // The order is IDFLD, array, NDIM, NLEN, LSTR, the same in all six string array entries. The
  // last three are all std::int32_t, so the compiler gives little help if two of them change
  // places.
  const FieldArg fields[] = {field_carr(IDFLD1, CHRARR1, NDIM1, NLEN1, LSTR1)};
  DSXXXX(JXXX, IDTAB, IAREC, 31, fields);
}

// NLEN and LSTR exist once per field and not once per string. A span of 50 strings still has a
// single LSTR, so this layer has no place for a length of each element.
void DSXCA2(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<std::string> CHRARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t& LSTR1, std::int32_t IDFLD2, std::span<std::string> CHRARR2, std::int32_t NDIM2, std::int32_t& NLEN2, std::int32_t& LSTR2) {
  const FieldArg fields[] = {field_carr(IDFLD1, CHRARR1, NDIM1, NLEN1, LSTR1), field_carr(IDFLD2, CHRARR2, NDIM2, NLEN2, LSTR2)};
  DSXXXX(JXXX, IDTAB, IAREC, 32, fields);
}

// The spans must view actual std::string objects. An array of character pointers does not convert,
// so such data has to be copied into strings before the call.
void DSXCA3(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<std::string> CHRARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t& LSTR1, std::int32_t IDFLD2, std::span<std::string> CHRARR2, std::int32_t NDIM2, std::int32_t& NLEN2, std::int32_t& LSTR2, std::int32_t IDFLD3, std::span<std::string> CHRARR3, std::int32_t NDIM3, std::int32_t& NLEN3, std::int32_t& LSTR3) {
  const FieldArg fields[] = {field_carr(IDFLD1, CHRARR1, NDIM1, NLEN1, LSTR1), field_carr(IDFLD2, CHRARR2, NDIM2, NLEN2, LSTR2), field_carr(IDFLD3, CHRARR3, NDIM3, NLEN3, LSTR3)};
  DSXXXX(JXXX, IDTAB, IAREC, 33, fields);
}

// String arrays are the sixth block of six, so four fields give 6 * 5 + 4 = 34.
void DSXCA4(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<std::string> CHRARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t& LSTR1, std::int32_t IDFLD2, std::span<std::string> CHRARR2, std::int32_t NDIM2, std::int32_t& NLEN2, std::int32_t& LSTR2, std::int32_t IDFLD3, std::span<std::string> CHRARR3, std::int32_t NDIM3, std::int32_t& NLEN3, std::int32_t& LSTR3, std::int32_t IDFLD4, std::span<std::string> CHRARR4, std::int32_t NDIM4, std::int32_t& NLEN4, std::int32_t& LSTR4) {
  const FieldArg fields[] = {field_carr(IDFLD1, CHRARR1, NDIM1, NLEN1, LSTR1), field_carr(IDFLD2, CHRARR2, NDIM2, NLEN2, LSTR2), field_carr(IDFLD3, CHRARR3, NDIM3, NLEN3, LSTR3), field_carr(IDFLD4, CHRARR4, NDIM4, NLEN4, LSTR4)};
  DSXXXX(JXXX, IDTAB, IAREC, 34, fields);
}

// Taking the spans by value copies no strings at this level, only five pairs of pointer and size.
// The caller's strings must stay in place until the call returns.
void DSXCA5(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<std::string> CHRARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t& LSTR1, std::int32_t IDFLD2, std::span<std::string> CHRARR2, std::int32_t NDIM2, std::int32_t& NLEN2, std::int32_t& LSTR2, std::int32_t IDFLD3, std::span<std::string> CHRARR3, std::int32_t NDIM3, std::int32_t& NLEN3, std::int32_t& LSTR3, std::int32_t IDFLD4, std::span<std::string> CHRARR4, std::int32_t NDIM4, std::int32_t& NLEN4, std::int32_t& LSTR4, std::int32_t IDFLD5, std::span<std::string> CHRARR5, std::int32_t NDIM5, std::int32_t& NLEN5, std::int32_t& LSTR5) {
  const FieldArg fields[] = {field_carr(IDFLD1, CHRARR1, NDIM1, NLEN1, LSTR1), field_carr(IDFLD2, CHRARR2, NDIM2, NLEN2, LSTR2), field_carr(IDFLD3, CHRARR3, NDIM3, NLEN3, LSTR3), field_carr(IDFLD4, CHRARR4, NDIM4, NLEN4, LSTR4), field_carr(IDFLD5, CHRARR5, NDIM5, NLEN5, LSTR5)};
  DSXXXX(JXXX, IDTAB, IAREC, 35, fields);
}

// The longest parameter list of all, with 3 + 6 * 5 = 33 arguments. Eighteen of them are the NDIM,
// NLEN and LSTR values, which share one type, so check the suffixes group by group when editing.
void DSXCA6(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<std::string> CHRARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t& LSTR1, std::int32_t IDFLD2, std::span<std::string> CHRARR2, std::int32_t NDIM2, std::int32_t& NLEN2, std::int32_t& LSTR2, std::int32_t IDFLD3, std::span<std::string> CHRARR3, std::int32_t NDIM3, std::int32_t& NLEN3, std::int32_t& LSTR3, std::int32_t IDFLD4, std::span<std::string> CHRARR4, std::int32_t NDIM4, std::int32_t& NLEN4, std::int32_t& LSTR4, std::int32_t IDFLD5, std::span<std::string> CHRARR5, std::int32_t NDIM5, std::int32_t& NLEN5, std::int32_t& LSTR5, std::int32_t IDFLD6, std::span<std::string> CHRARR6, std::int32_t NDIM6, std::int32_t& NLEN6, std::int32_t& LSTR6) {
  const FieldArg fields[] = {field_carr(IDFLD1, CHRARR1, NDIM1, NLEN1, LSTR1), field_carr(IDFLD2, CHRARR2, NDIM2, NLEN2, LSTR2), field_carr(IDFLD3, CHRARR3, NDIM3, NLEN3, LSTR3), field_carr(IDFLD4, CHRARR4, NDIM4, NLEN4, LSTR4), field_carr(IDFLD5, CHRARR5, NDIM5, NLEN5, LSTR5), field_carr(IDFLD6, CHRARR6, NDIM6, NLEN6, LSTR6)};
  DSXXXX(JXXX, IDTAB, IAREC, 36, fields);
}

// Doubles are kept apart from floats along the whole path, with their own shortcut argument, their
// own builder field_dbl and their own numbers. Six blocks come before them, so this is 6 * 6 + 1 =
// 37.
void DSXDV1(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, double& DBLVAL1) {
  // The table below is built on the false path only. When the shortcut succeeds, a one-field call
  // costs nothing beyond DSXONE itself.
  if (DSXONE<7>(JXXX, IDTAB, IAREC, IDFLD1, &DBLVAL1, 1, 1, nullptr)) return;
  const FieldArg fields[] = {field_dbl(IDFLD1, DBLVAL1)};
  DSXXXX(JXXX, IDTAB, IAREC, 37, fields);
}

// Doubles occur only in the twelve entries numbered 37 to 48, and no mixed entry from 49 on
// accepts one. A caller with an integer and a double needs two calls, for example DSXIV1 and
// DSXDV1.
void DSXDV2(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, double& DBLVAL1, std::int32_t IDFLD2, double& DBLVAL2) {
  const FieldArg fields[] = {field_dbl(IDFLD1, DBLVAL1), field_dbl(IDFLD2, DBLVAL2)};
  DSXXXX(JXXX, IDTAB, IAREC, 38, fields);
}

void DSXDV3(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, double& DBLVAL1, std::int32_t IDFLD2, double& DBLVAL2, std::int32_t IDFLD3, double& DBLVAL3) {
  const FieldArg fields[] = {field_dbl(IDFLD1, DBLVAL1), field_dbl(IDFLD2, DBLVAL2), field_dbl(IDFLD3, DBLVAL3)};
  DSXXXX(JXXX, IDTAB, IAREC, 39, fields);
}

// A float variable can't bind to double&. To use one here, copy it into a double first, and copy
// it back afterwards if the changed value is wanted.
void DSXDV4(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, double& DBLVAL1, std::int32_t IDFLD2, double& DBLVAL2, std::int32_t IDFLD3, double& DBLVAL3, std::int32_t IDFLD4, double& DBLVAL4) {
  const FieldArg fields[] = {field_dbl(IDFLD1, DBLVAL1), field_dbl(IDFLD2, DBLVAL2), field_dbl(IDFLD3, DBLVAL3), field_dbl(IDFLD4, DBLVAL4)};
  DSXXXX(JXXX, IDTAB, IAREC, 40, fields);
}

// Five doubles give 6 * 6 + 5 = 41. The field count alone does not settle the number, since DSXIV5
// with the same count has 5.
void DSXDV5(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, double& DBLVAL1, std::int32_t IDFLD2, double& DBLVAL2, std::int32_t IDFLD3, double& DBLVAL3, std::int32_t IDFLD4, double& DBLVAL4, std::int32_t IDFLD5, double& DBLVAL5) {
  const FieldArg fields[] = {field_dbl(IDFLD1, DBLVAL1), field_dbl(IDFLD2, DBLVAL2), field_dbl(IDFLD3, DBLVAL3), field_dbl(IDFLD4, DBLVAL4), field_dbl(IDFLD5, DBLVAL5)};
  DSXXXX(JXXX, IDTAB, IAREC, 41, fields);
}

void DSXDV6(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, double& DBLVAL1, std::int32_t IDFLD2, double& DBLVAL2, std::int32_t IDFLD3, double& DBLVAL3, std::int32_t IDFLD4, double& DBLVAL4, std::int32_t IDFLD5, double& DBLVAL5, std::int32_t IDFLD6, double& DBLVAL6) {
  const FieldArg fields[] = {field_dbl(IDFLD1, DBLVAL1), field_dbl(IDFLD2, DBLVAL2), field_dbl(IDFLD3, DBLVAL3), field_dbl(IDFLD4, DBLVAL4), field_dbl(IDFLD5, DBLVAL5), field_dbl(IDFLD6, DBLVAL6)};
  DSXXXX(JXXX, IDTAB, IAREC, 42, fields);
}

// The third array entry with a shortcut, after DSXIA1 and DSXRA1. From two arrays upward the
// double family uses the table alone, as the others do.
void DSXDA1(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<double> DBLARR1, std::int32_t NDIM1, std::int32_t& NLEN1) {
  // Template argument 8 goes with double elements, as 2 does with std::int32_t and 5 with float.
  // The count is in elements and not in bytes, so a span of 6 doubles passes 6.
  if (DSXONE<8>(JXXX, IDTAB, IAREC, IDFLD1, DBLARR1.data(), static_cast<std::int32_t>(DBLARR1.size()), NDIM1, &NLEN1)) return;
  const FieldArg fields[] = {field_darr(IDFLD1, DBLARR1, NDIM1, NLEN1)};
  DSXXXX(JXXX, IDTAB, IAREC, 43, fields);
}

// Both arrays must hold doubles. One float array and one double array can't share a call, because
// no entry mixes the two types.
void DSXDA2(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<double> DBLARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t IDFLD2, std::span<double> DBLARR2, std::int32_t NDIM2, std::int32_t& NLEN2) {
  const FieldArg fields[] = {field_darr(IDFLD1, DBLARR1, NDIM1, NLEN1), field_darr(IDFLD2, DBLARR2, NDIM2, NLEN2)};
  DSXXXX(JXXX, IDTAB, IAREC, 44, fields);
}

void DSXDA3(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<double> DBLARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t IDFLD2, std::span<double> DBLARR2, std::int32_t NDIM2, std::int32_t& NLEN2, std::int32_t IDFLD3, std::span<double> DBLARR3, std::int32_t NDIM3, std::int32_t& NLEN3) {
  const FieldArg fields[] = {field_darr(IDFLD1, DBLARR1, NDIM1, NLEN1), field_darr(IDFLD2, DBLARR2, NDIM2, NLEN2), field_darr(IDFLD3, DBLARR3, NDIM3, NLEN3)};
  DSXXXX(JXXX, IDTAB, IAREC, 45, fields);
}

// Double arrays are the eighth and last block of six, so four fields give 6 * 7 + 4 = 46.
void DSXDA4(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<double> DBLARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t IDFLD2, std::span<double> DBLARR2, std::int32_t NDIM2, std::int32_t& NLEN2, std::int32_t IDFLD3, std::span<double> DBLARR3, std::int32_t NDIM3, std::int32_t& NLEN3, std::int32_t IDFLD4, std::span<double> DBLARR4, std::int32_t NDIM4, std::int32_t& NLEN4) {
  const FieldArg fields[] = {field_darr(IDFLD1, DBLARR1, NDIM1, NLEN1), field_darr(IDFLD2, DBLARR2, NDIM2, NLEN2), field_darr(IDFLD3, DBLARR3, NDIM3, NLEN3), field_darr(IDFLD4, DBLARR4, NDIM4, NLEN4)};
  DSXXXX(JXXX, IDTAB, IAREC, 46, fields);
}

void DSXDA5(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<double> DBLARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t IDFLD2, std::span<double> DBLARR2, std::int32_t NDIM2, std::int32_t& NLEN2, std::int32_t IDFLD3, std::span<double> DBLARR3, std::int32_t NDIM3, std::int32_t& NLEN3, std::int32_t IDFLD4, std::span<double> DBLARR4, std::int32_t NDIM4, std::int32_t& NLEN4, std::int32_t IDFLD5, std::span<double> DBLARR5, std::int32_t NDIM5, std::int32_t& NLEN5) {
  const FieldArg fields[] = {field_darr(IDFLD1, DBLARR1, NDIM1, NLEN1), field_darr(IDFLD2, DBLARR2, NDIM2, NLEN2), field_darr(IDFLD3, DBLARR3, NDIM3, NLEN3), field_darr(IDFLD4, DBLARR4, NDIM4, NLEN4), field_darr(IDFLD5, DBLARR5, NDIM5, NLEN5)};
  DSXXXX(JXXX, IDTAB, IAREC, 47, fields);
}

// Number 48 completes the regular part, eight blocks of six entries. The rule of six times the
// block plus the field count stops here and does not apply from 49 on.
void DSXDA6(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<double> DBLARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t IDFLD2, std::span<double> DBLARR2, std::int32_t NDIM2, std::int32_t& NLEN2, std::int32_t IDFLD3, std::span<double> DBLARR3, std::int32_t NDIM3, std::int32_t& NLEN3, std::int32_t IDFLD4, std::span<double> DBLARR4, std::int32_t NDIM4, std::int32_t& NLEN4, std::int32_t IDFLD5, std::span<double> DBLARR5, std::int32_t NDIM5, std::int32_t& NLEN5, std::int32_t IDFLD6, std::span<double> DBLARR6, std::int32_t NDIM6, std::int32_t& NLEN6) {
  const FieldArg fields[] = {field_darr(IDFLD1, DBLARR1, NDIM1, NLEN1), field_darr(IDFLD2, DBLARR2, NDIM2, NLEN2), field_darr(IDFLD3, DBLARR3, NDIM3, NLEN3), field_darr(IDFLD4, DBLARR4, NDIM4, NLEN4), field_darr(IDFLD5, DBLARR5, NDIM5, NLEN5), field_darr(IDFLD6, DBLARR6, NDIM6, NLEN6)};
  DSXXXX(JXXX, IDTAB, IAREC, 48, fields);
}

// The first of 25 entries that mix kinds. They draw on five kinds in a fixed order: integer,
// integer array, float, float array, string. Every choice of two, three or four kinds has one
// number: ten pairs (49 to 58), ten triples (59 to 68) and five quadruples (69 to 73). Double and
// string array take no part.
void DSXM49(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::int32_t& INTVAL1, std::int32_t IDFLD2, std::int32_t& INTVAL2, std::int32_t IDFLD3, std::int32_t& INTVAL3, std::int32_t IDFLD4, std::span<std::int32_t> INTARR4, std::int32_t NDIM4, std::int32_t& NLEN4) {
  // In the pairs, integers and floats come in threes, strings in twos and arrays singly, so this
  // table has 3 + 1 = 4 elements. Suffixes count positions across all kinds, which is why the only
  // array is INTARR4.
  const FieldArg fields[] = {field_int(IDFLD1, INTVAL1), field_int(IDFLD2, INTVAL2), field_int(IDFLD3, INTVAL3), field_iarr(IDFLD4, INTARR4, NDIM4, NLEN4)};
  DSXXXX(JXXX, IDTAB, IAREC, 49, fields);
}

// The only mixed entry with six fields, three integers and then three floats. The floats are
// numbered from REAVAL4 on because the suffix gives the place in the table.
void DSXM50(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::int32_t& INTVAL1, std::int32_t IDFLD2, std::int32_t& INTVAL2, std::int32_t IDFLD3, std::int32_t& INTVAL3, std::int32_t IDFLD4, float& REAVAL4, std::int32_t IDFLD5, float& REAVAL5, std::int32_t IDFLD6, float& REAVAL6) {
  const FieldArg fields[] = {field_int(IDFLD1, INTVAL1), field_int(IDFLD2, INTVAL2), field_int(IDFLD3, INTVAL3), field_real(IDFLD4, REAVAL4), field_real(IDFLD5, REAVAL5), field_real(IDFLD6, REAVAL6)};
  DSXXXX(JXXX, IDTAB, IAREC, 50, fields);
}

// Differs from DSXM49 only in the element type of the span. The compiler therefore rejects an
// integer array sent here by mistake, but a wrong number in the DSXXXX call would go unnoticed.
void DSXM51(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::int32_t& INTVAL1, std::int32_t IDFLD2, std::int32_t& INTVAL2, std::int32_t IDFLD3, std::int32_t& INTVAL3, std::int32_t IDFLD4, std::span<float> REAARR4, std::int32_t NDIM4, std::int32_t& NLEN4) {
  const FieldArg fields[] = {field_int(IDFLD1, INTVAL1), field_int(IDFLD2, INTVAL2), field_int(IDFLD3, INTVAL3), field_rarr(IDFLD4, REAARR4, NDIM4, NLEN4)};
  DSXXXX(JXXX, IDTAB, IAREC, 51, fields);
}

// Strings come last in every mixed entry that has them. The call has 3 + 3 * 2 + 2 * 3 = 15
// arguments, since an integer takes two and a string three.
void DSXM52(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::int32_t& INTVAL1, std::int32_t IDFLD2, std::int32_t& INTVAL2, std::int32_t IDFLD3, std::int32_t& INTVAL3, std::int32_t IDFLD4, std::string& CHRVAL4, std::int32_t& NLEN4, std::int32_t IDFLD5, std::string& CHRVAL5, std::int32_t& NLEN5) {
  const FieldArg fields[] = {field_int(IDFLD1, INTVAL1), field_int(IDFLD2, INTVAL2), field_int(IDFLD3, INTVAL3), field_chr(IDFLD4, CHRVAL4, NLEN4), field_chr(IDFLD5, CHRVAL5, NLEN5)};
  DSXXXX(JXXX, IDTAB, IAREC, 52, fields);
}

// The array leads because integer arrays rank before floats in the kind order. INTARR1 is
// fields[0], and the floats follow in fields[1] to fields[3].
void DSXM53(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<std::int32_t> INTARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t IDFLD2, float& REAVAL2, std::int32_t IDFLD3, float& REAVAL3, std::int32_t IDFLD4, float& REAVAL4) {
  const FieldArg fields[] = {field_iarr(IDFLD1, INTARR1, NDIM1, NLEN1), field_real(IDFLD2, REAVAL2), field_real(IDFLD3, REAVAL3), field_real(IDFLD4, REAVAL4)};
  DSXXXX(JXXX, IDTAB, IAREC, 53, fields);
}

// The smallest mixed table, with just two fields. Both arrays bring their own NDIM and NLEN, so
// they need not match in length.
void DSXM54(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<std::int32_t> INTARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t IDFLD2, std::span<float> REAARR2, std::int32_t NDIM2, std::int32_t& NLEN2) {
  const FieldArg fields[] = {field_iarr(IDFLD1, INTARR1, NDIM1, NLEN1), field_rarr(IDFLD2, REAARR2, NDIM2, NLEN2)};
  DSXXXX(JXXX, IDTAB, IAREC, 54, fields);
}

// NLEN1 belongs to an array, NLEN2 and NLEN3 to strings, though all three look alike in the
// parameter list. Only NLEN1 has an NDIM beside it.
void DSXM55(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<std::int32_t> INTARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t IDFLD2, std::string& CHRVAL2, std::int32_t& NLEN2, std::int32_t IDFLD3, std::string& CHRVAL3, std::int32_t& NLEN3) {
  const FieldArg fields[] = {field_iarr(IDFLD1, INTARR1, NDIM1, NLEN1), field_chr(IDFLD2, CHRVAL2, NLEN2), field_chr(IDFLD3, CHRVAL3, NLEN3)};
  DSXXXX(JXXX, IDTAB, IAREC, 55, fields);
}

// The float counterpart of DSXM49: three scalars and one array of the same element type. All data
// here is float, yet it counts as two kinds because scalars and arrays are described separately.
void DSXM56(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, float& REAVAL1, std::int32_t IDFLD2, float& REAVAL2, std::int32_t IDFLD3, float& REAVAL3, std::int32_t IDFLD4, std::span<float> REAARR4, std::int32_t NDIM4, std::int32_t& NLEN4) {
  const FieldArg fields[] = {field_real(IDFLD1, REAVAL1), field_real(IDFLD2, REAVAL2), field_real(IDFLD3, REAVAL3), field_rarr(IDFLD4, REAARR4, NDIM4, NLEN4)};
  DSXXXX(JXXX, IDTAB, IAREC, 56, fields);
}

// The same shape as DSXM52 with floats in place of the integers. Number 57 against 52 marks the
// difference, so it must change along with the field_ builders if one body is copied to the other.
void DSXM57(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, float& REAVAL1, std::int32_t IDFLD2, float& REAVAL2, std::int32_t IDFLD3, float& REAVAL3, std::int32_t IDFLD4, std::string& CHRVAL4, std::int32_t& NLEN4, std::int32_t IDFLD5, std::string& CHRVAL5, std::int32_t& NLEN5) {
  const FieldArg fields[] = {field_real(IDFLD1, REAVAL1), field_real(IDFLD2, REAVAL2), field_real(IDFLD3, REAVAL3), field_chr(IDFLD4, CHRVAL4, NLEN4), field_chr(IDFLD5, CHRVAL5, NLEN5)};
  DSXXXX(JXXX, IDTAB, IAREC, 57, fields);
}

// The last of the ten pairs. Their order is integer with each later kind (49 to 52), integer array
// with each later kind (53 to 55), float with each later kind (56 and 57), and then this one.
void DSXM58(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<float> REAARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t IDFLD2, std::string& CHRVAL2, std::int32_t& NLEN2, std::int32_t IDFLD3, std::string& CHRVAL3, std::int32_t& NLEN3) {
  const FieldArg fields[] = {field_rarr(IDFLD1, REAARR1, NDIM1, NLEN1), field_chr(IDFLD2, CHRVAL2, NLEN2), field_chr(IDFLD3, CHRVAL3, NLEN3)};
  DSXXXX(JXXX, IDTAB, IAREC, 58, fields);
}

// The triples begin here with smaller counts: two integers, one float, one string, and still one
// of each array. A triple with plain integers therefore has four fields, and one without them has
// three.
void DSXM59(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::int32_t& INTVAL1, std::int32_t IDFLD2, std::int32_t& INTVAL2, std::int32_t IDFLD3, std::span<std::int32_t> INTARR3, std::int32_t NDIM3, std::int32_t& NLEN3, std::int32_t IDFLD4, float& REAVAL4) {
  const FieldArg fields[] = {field_int(IDFLD1, INTVAL1), field_int(IDFLD2, INTVAL2), field_iarr(IDFLD3, INTARR3, NDIM3, NLEN3), field_real(IDFLD4, REAVAL4)};
  DSXXXX(JXXX, IDTAB, IAREC, 59, fields);
}

void DSXM60(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::int32_t& INTVAL1, std::int32_t IDFLD2, std::int32_t& INTVAL2, std::int32_t IDFLD3, std::span<std::int32_t> INTARR3, std::int32_t NDIM3, std::int32_t& NLEN3, std::int32_t IDFLD4, std::span<float> REAARR4, std::int32_t NDIM4, std::int32_t& NLEN4) {
  const FieldArg fields[] = {field_int(IDFLD1, INTVAL1), field_int(IDFLD2, INTVAL2), field_iarr(IDFLD3, INTARR3, NDIM3, NLEN3), field_rarr(IDFLD4, REAARR4, NDIM4, NLEN4)};
  DSXXXX(JXXX, IDTAB, IAREC, 60, fields);
}

// With integer and integer array fixed, the third kind runs through float (59), float array (60)
// and string (61). The first two table elements are thus the same kinds in all three entries.
void DSXM61(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::int32_t& INTVAL1, std::int32_t IDFLD2, std::int32_t& INTVAL2, std::int32_t IDFLD3, std::span<std::int32_t> INTARR3, std::int32_t NDIM3, std::int32_t& NLEN3, std::int32_t IDFLD4, std::string& CHRVAL4, std::int32_t& NLEN4) {
  const FieldArg fields[] = {field_int(IDFLD1, INTVAL1), field_int(IDFLD2, INTVAL2), field_iarr(IDFLD3, INTARR3, NDIM3, NLEN3), field_chr(IDFLD4, CHRVAL4, NLEN4)};
  DSXXXX(JXXX, IDTAB, IAREC, 61, fields);
}

// The integer array drops out for 62 to 64, so the float moves up to the third place. Here it is
// REAVAL3, while in DSXM59 it is REAVAL4.
void DSXM62(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::int32_t& INTVAL1, std::int32_t IDFLD2, std::int32_t& INTVAL2, std::int32_t IDFLD3, float& REAVAL3, std::int32_t IDFLD4, std::span<float> REAARR4, std::int32_t NDIM4, std::int32_t& NLEN4) {
  const FieldArg fields[] = {field_int(IDFLD1, INTVAL1), field_int(IDFLD2, INTVAL2), field_real(IDFLD3, REAVAL3), field_rarr(IDFLD4, REAARR4, NDIM4, NLEN4)};
  DSXXXX(JXXX, IDTAB, IAREC, 62, fields);
}

void DSXM63(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::int32_t& INTVAL1, std::int32_t IDFLD2, std::int32_t& INTVAL2, std::int32_t IDFLD3, float& REAVAL3, std::int32_t IDFLD4, std::string& CHRVAL4, std::int32_t& NLEN4) {
  const FieldArg fields[] = {field_int(IDFLD1, INTVAL1), field_int(IDFLD2, INTVAL2), field_real(IDFLD3, REAVAL3), field_chr(IDFLD4, CHRVAL4, NLEN4)};
  DSXXXX(JXXX, IDTAB, IAREC, 63, fields);
}

// The last triple with plain integers. NDIM3 applies to the float array only, and the string after
// it has just NLEN4.
void DSXM64(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::int32_t& INTVAL1, std::int32_t IDFLD2, std::int32_t& INTVAL2, std::int32_t IDFLD3, std::span<float> REAARR3, std::int32_t NDIM3, std::int32_t& NLEN3, std::int32_t IDFLD4, std::string& CHRVAL4, std::int32_t& NLEN4) {
  const FieldArg fields[] = {field_int(IDFLD1, INTVAL1), field_int(IDFLD2, INTVAL2), field_rarr(IDFLD3, REAARR3, NDIM3, NLEN3), field_chr(IDFLD4, CHRVAL4, NLEN4)};
  DSXXXX(JXXX, IDTAB, IAREC, 64, fields);
}

// The first triple without plain integers, hence three fields. The float array is REAARR3 here but
// REAARR4 in DSXM60 and DSXM62, because the place decides the suffix and not the kind.
void DSXM65(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<std::int32_t> INTARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t IDFLD2, float& REAVAL2, std::int32_t IDFLD3, std::span<float> REAARR3, std::int32_t NDIM3, std::int32_t& NLEN3) {
  const FieldArg fields[] = {field_iarr(IDFLD1, INTARR1, NDIM1, NLEN1), field_real(IDFLD2, REAVAL2), field_rarr(IDFLD3, REAARR3, NDIM3, NLEN3)};
  DSXXXX(JXXX, IDTAB, IAREC, 65, fields);
}

void DSXM66(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<std::int32_t> INTARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t IDFLD2, float& REAVAL2, std::int32_t IDFLD3, std::string& CHRVAL3, std::int32_t& NLEN3) {
  const FieldArg fields[] = {field_iarr(IDFLD1, INTARR1, NDIM1, NLEN1), field_real(IDFLD2, REAVAL2), field_chr(IDFLD3, CHRVAL3, NLEN3)};
  DSXXXX(JXXX, IDTAB, IAREC, 66, fields);
}

// Two arrays and one string bring three NLEN references but only two NDIM values. The arguments
// number 3 + 4 + 4 + 3 = 14.
void DSXM67(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<std::int32_t> INTARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t IDFLD2, std::span<float> REAARR2, std::int32_t NDIM2, std::int32_t& NLEN2, std::int32_t IDFLD3, std::string& CHRVAL3, std::int32_t& NLEN3) {
  const FieldArg fields[] = {field_iarr(IDFLD1, INTARR1, NDIM1, NLEN1), field_rarr(IDFLD2, REAARR2, NDIM2, NLEN2), field_chr(IDFLD3, CHRVAL3, NLEN3)};
  DSXXXX(JXXX, IDTAB, IAREC, 67, fields);
}

// The one triple with no integer data, scalar or array. It ends the run of triples at 68.
void DSXM68(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, float& REAVAL1, std::int32_t IDFLD2, std::span<float> REAARR2, std::int32_t NDIM2, std::int32_t& NLEN2, std::int32_t IDFLD3, std::string& CHRVAL3, std::int32_t& NLEN3) {
  const FieldArg fields[] = {field_real(IDFLD1, REAVAL1), field_rarr(IDFLD2, REAARR2, NDIM2, NLEN2), field_chr(IDFLD3, CHRVAL3, NLEN3)};
  DSXXXX(JXXX, IDTAB, IAREC, 68, fields);
}

// The quadruples have one field of each kind present, so all five have four fields and differ only
// in the kind left out. In this entry that is the string.
void DSXM69(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::int32_t& INTVAL1, std::int32_t IDFLD2, std::span<std::int32_t> INTARR2, std::int32_t NDIM2, std::int32_t& NLEN2, std::int32_t IDFLD3, float& REAVAL3, std::int32_t IDFLD4, std::span<float> REAARR4, std::int32_t NDIM4, std::int32_t& NLEN4) {
  const FieldArg fields[] = {field_int(IDFLD1, INTVAL1), field_iarr(IDFLD2, INTARR2, NDIM2, NLEN2), field_real(IDFLD3, REAVAL3), field_rarr(IDFLD4, REAARR4, NDIM4, NLEN4)};
  DSXXXX(JXXX, IDTAB, IAREC, 69, fields);
}

// Leaves out the float array. The first three elements match DSXM69, and only the last one and the
// number differ.
void DSXM70(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::int32_t& INTVAL1, std::int32_t IDFLD2, std::span<std::int32_t> INTARR2, std::int32_t NDIM2, std::int32_t& NLEN2, std::int32_t IDFLD3, float& REAVAL3, std::int32_t IDFLD4, std::string& CHRVAL4, std::int32_t& NLEN4) {
  const FieldArg fields[] = {field_int(IDFLD1, INTVAL1), field_iarr(IDFLD2, INTARR2, NDIM2, NLEN2), field_real(IDFLD3, REAVAL3), field_chr(IDFLD4, CHRVAL4, NLEN4)};
  DSXXXX(JXXX, IDTAB, IAREC, 70, fields);
}

// Leaves out the float scalar, so the third place goes to REAARR3 where DSXM69 and DSXM70 have
// REAVAL3.
void DSXM71(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::int32_t& INTVAL1, std::int32_t IDFLD2, std::span<std::int32_t> INTARR2, std::int32_t NDIM2, std::int32_t& NLEN2, std::int32_t IDFLD3, std::span<float> REAARR3, std::int32_t NDIM3, std::int32_t& NLEN3, std::int32_t IDFLD4, std::string& CHRVAL4, std::int32_t& NLEN4) {
  const FieldArg fields[] = {field_int(IDFLD1, INTVAL1), field_iarr(IDFLD2, INTARR2, NDIM2, NLEN2), field_rarr(IDFLD3, REAARR3, NDIM3, NLEN3), field_chr(IDFLD4, CHRVAL4, NLEN4)};
  DSXXXX(JXXX, IDTAB, IAREC, 71, fields);
}

// Leaves out the integer array. The plain integer still comes first and the string last, as the
// kind order requires.
void DSXM72(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::int32_t& INTVAL1, std::int32_t IDFLD2, float& REAVAL2, std::int32_t IDFLD3, std::span<float> REAARR3, std::int32_t NDIM3, std::int32_t& NLEN3, std::int32_t IDFLD4, std::string& CHRVAL4, std::int32_t& NLEN4) {
  const FieldArg fields[] = {field_int(IDFLD1, INTVAL1), field_real(IDFLD2, REAVAL2), field_rarr(IDFLD3, REAARR3, NDIM3, NLEN3), field_chr(IDFLD4, CHRVAL4, NLEN4)};
  DSXXXX(JXXX, IDTAB, IAREC, 72, fields);
}

// Leaves out the plain integer. No entry takes all five kinds at once, so such a request needs at
// least two calls, for example this one and DSXIV1.
void DSXM73(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD1, std::span<std::int32_t> INTARR1, std::int32_t NDIM1, std::int32_t& NLEN1, std::int32_t IDFLD2, float& REAVAL2, std::int32_t IDFLD3, std::span<float> REAARR3, std::int32_t NDIM3, std::int32_t& NLEN3, std::int32_t IDFLD4, std::string& CHRVAL4, std::int32_t& NLEN4) {
  const FieldArg fields[] = {field_iarr(IDFLD1, INTARR1, NDIM1, NLEN1), field_real(IDFLD2, REAVAL2), field_rarr(IDFLD3, REAARR3, NDIM3, NLEN3), field_chr(IDFLD4, CHRVAL4, NLEN4)};
  // Numbers 1 to 73 are all taken, each by one entry. A new combination of fields therefore needs
  // a number above this one and can't borrow a free one in between.
  DSXXXX(JXXX, IDTAB, IAREC, 73, fields);
}

}  // namespace ds

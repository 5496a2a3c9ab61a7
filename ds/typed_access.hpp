// ds/typed_access.hpp (internal to ds/): one field of a typed access call as the entries hand it to the
// common routine: its identifier, its class and references to the caller's arguments of that class.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ds {

struct FieldArg {
  std::int32_t idfld = -2;
  int cls = 0;                         // value class 1, 2, 4, 5, 7, 8, 10 or 11
  std::int32_t* ival = nullptr;        // class 1
  float* rval = nullptr;               // class 4
  double* dval = nullptr;              // class 7
  std::span<std::int32_t> iarr;        // class 2
  std::span<float> rarr;               // class 5
  std::span<double> darr;              // class 8
  std::string* cval = nullptr;         // class 10
  std::span<std::string> carr;         // class 11
  std::int32_t ndim = 1;               // arrays: elements the caller's array holds
  std::int32_t* nlen = nullptr;        // arrays and strings: length stored or fetched
  std::int32_t* lstr = nullptr;        // class 11: characters per element
};

inline FieldArg field_int(std::int32_t f, std::int32_t& v) { FieldArg a; a.idfld = f; a.cls = 1; a.ival = &v; return a; }
inline FieldArg field_real(std::int32_t f, float& v) { FieldArg a; a.idfld = f; a.cls = 4; a.rval = &v; return a; }
inline FieldArg field_dbl(std::int32_t f, double& v) { FieldArg a; a.idfld = f; a.cls = 7; a.dval = &v; return a; }
inline FieldArg field_iarr(std::int32_t f, std::span<std::int32_t> v, std::int32_t ndim, std::int32_t& nlen) {
  FieldArg a; a.idfld = f; a.cls = 2; a.iarr = v; a.ndim = ndim; a.nlen = &nlen; return a;
}
inline FieldArg field_rarr(std::int32_t f, std::span<float> v, std::int32_t ndim, std::int32_t& nlen) {
  FieldArg a; a.idfld = f; a.cls = 5; a.rarr = v; a.ndim = ndim; a.nlen = &nlen; return a;
}
inline FieldArg field_darr(std::int32_t f, std::span<double> v, std::int32_t ndim, std::int32_t& nlen) {
  FieldArg a; a.idfld = f; a.cls = 8; a.darr = v; a.ndim = ndim; a.nlen = &nlen; return a;
}
inline FieldArg field_chr(std::int32_t f, std::string& v, std::int32_t& nlen) {
  FieldArg a; a.idfld = f; a.cls = 10; a.cval = &v; a.nlen = &nlen; return a;
}
inline FieldArg field_carr(std::int32_t f, std::span<std::string> v, std::int32_t ndim, std::int32_t& nlen, std::int32_t& lstr) {
  FieldArg a; a.idfld = f; a.cls = 11; a.carr = v; a.ndim = ndim; a.nlen = &nlen; a.lstr = &lstr; return a;
}

/// The common routine for an entry with one field of class CLS (1, 2, 4, 5, 7 or 8: an int, real or double
/// value or array of fixed length, VALUES the caller's HAVE values; 10: a string of kind 123 or 124, VALUES
/// the caller's string), its class fixed at compile time:
/// at check levels 1 to 4, for a record in the block and a field inside it, it takes DSXXXX's steps through
/// the same routines (NAREC, the look-ups, DSPAGE, DSIKYX for a changed key of a sorted table). False, with
/// nothing done, for any call whose checks could fail, which DSXXXX then takes and reports.
template <int CLS, typename T>
bool DSXONE(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t IDFLD, T* VALUES, std::int32_t HAVE,
            std::int32_t NDIM, std::int32_t* NLEN);

/// The common routine of the 73 entries: JXXX 1 stores, other values fetch, the fields of entry ENTRY.
void DSXXXX(std::int32_t JXXX, std::int32_t IDTAB, std::int32_t IAREC, std::int32_t ENTRY, std::span<const FieldArg> FIELDS);

}  // namespace ds

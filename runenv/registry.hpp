// runenv/registry.hpp: the registry of named routines, and the identification side that files
// identification routines in it under "VERSION_" plus a count and reads their fields by name.
//
// Routines are kept untyped (AnyRoutine); whoever looks a routine up knows its argument list and casts it
// back. Routines registered from the numeric side take their texts as blank-padded fields; an
// identification routine takes six fields whose sizes are their lengths.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "runenv/front_text.hpp"

namespace runenv {

using AnyRoutine = void (*)();
/// An identification routine: program name, title, version, implementation update, special notes and
/// release date, each filled cut or blank-padded to its field's size.
using IdentRoutine = void (*)(std::string& P, std::string& S, std::string& V, std::string& I, std::string& R,
                              std::string& D);

/// Any routine as an untyped reference; the caller of the looked-up routine casts it back to its type.
template <class R, class... A>
AnyRoutine as_routine(R (*routine)(A...)) {
  return reinterpret_cast<AnyRoutine>(routine);
}

struct RoutineEntry {
  std::string name;              // as first registered, in that letter case
  std::int32_t flag = 0;         // 1: also found ignoring letter case (first 95 characters)
  AnyRoutine routine = nullptr;
};
/// Entries in registration order; never removed (a deque keeps their addresses).
struct RoutineRegistry {
  std::deque<RoutineEntry> entries;
};
RoutineRegistry& routine_registry();   // the one instance

/// 0 added or replaced (an existing entry keeps its name and takes ROUTINE and FLAG), 1 name absent or
/// empty, -99 out of memory.
std::int32_t AddRoutine(AnyRoutine routine, TextIn name, std::int32_t flag);
/// Registers ROUTINE case-insensitively under the field NAME (trailing blanks dropped). STATUS as AddRoutine.
void RegisterRoutine(AnyRoutine routine, std::string_view NAME, std::int32_t& STATUS);
template <class R, class... A>
void RegisterRoutine(R (*routine)(A...), std::string_view NAME, std::int32_t& STATUS) {
  RegisterRoutine(as_routine(routine), NAME, STATUS);
}
/// The first entry whose name equals NAME, or that ignores case and agrees in its first 95 characters
/// upper-cased; nullptr when none.
RoutineEntry* FindRoutineEntry(TextIn name);
AnyRoutine FindRoutine(TextIn name);   // nullptr when none
/// SLOT = the routine under the field NAME (nullptr when none); STATUS 0 found, 1 not, -99 out of memory.
void LookupRoutine(std::string_view NAME, AnyRoutine& SLOT, std::int32_t& STATUS);
/// Calls the identification routine in SLOT with the six fields; the call status word (VRSSTA) becomes 0,
/// or 1 when SLOT is empty and nothing was called.
void CallRoutineWithTexts(AnyRoutine SLOT, std::string& P, std::string& S, std::string& V, std::string& I,
                          std::string& R, std::string& D);
/// The field that GETVRS gives for ROUTINE and LETTERS (a 255-character field, trailing blanks dropped);
/// absent when an argument is absent or no routine is registered under the name.
Text GetIdentText(TextIn routine, TextIn letters);

// Identification side.

/// Registers ROUTINE under "VERSION_" and the registration count (0 for the first); the count grows when
/// the registration succeeds.
void REGVRS(IdentRoutine ROUTINE);
/// Calls the routine registered under NAME to fill the six fields; blanks them when none is registered.
void CALVRS(std::string_view NAME, std::string& P, std::string& S, std::string& V, std::string& I,
            std::string& R, std::string& D);
/// OUT = one field of the identification record of the routine under NAME, chosen by LETTER(1): P program
/// name, S title, V version, I implementation update, R special notes, D release date; any other letter
/// gives "Error in GETVRS".
void GETVRS(std::string_view NAME, std::string_view LETTER, std::string& OUT);
/// MODE 1 reads the call status word into STATUS (0 called, 1 no routine), MODE 2 stores STATUS.
void VRSSTA(std::int32_t MODE, std::int32_t& STATUS);

}  // namespace runenv

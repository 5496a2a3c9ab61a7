// runenv/ident.cpp: the identification side of the registry. Identification routines are registered as
// "VERSION_0", "VERSION_1", ... and called back by name to read one field of their record.
#include <string>

#include "runenv/fields.hpp"
#include "runenv/registry.hpp"

namespace runenv {

namespace {

struct IdentState {
  std::int32_t count = 0;    // identification routines registered so far
  std::int32_t status = 0;   // status of the last identification call: 0 called, 1 no routine
};

IdentState& ident_state() {
  static IdentState state;
  return state;
}

}  // namespace

void REGVRS(IdentRoutine ROUTINE) {
  IdentState& state = ident_state();
  const std::string name = fit("VERSION_" + std::to_string(state.count), 20);
  std::int32_t status = 0;
  RegisterRoutine(as_routine(ROUTINE), name, status);
  if (status == 0) ++state.count;
}

void CALVRS(std::string_view NAME, std::string& P, std::string& S, std::string& V, std::string& I,
            std::string& R, std::string& D) {
  AnyRoutine slot = nullptr;
  std::int32_t status = 0;
  LookupRoutine(NAME, slot, status);
  if (status == 0) {
    CallRoutineWithTexts(slot, P, S, V, I, R, D);
    return;
  }
  status = 1;
  VRSSTA(2, status);
  for (std::string* field : {&P, &S, &V, &I, &R, &D}) field->assign(field->size(), ' ');
}

void GETVRS(std::string_view NAME, std::string_view LETTER, std::string& OUT) {
  std::string p(20, ' '), s(255, ' '), v(20, ' '), i(20, ' '), r(100, ' '), d(20, ' ');
  CALVRS(NAME, p, s, v, i, r, d);
  const char letter = LETTER.empty() ? ' ' : LETTER[0];
  switch (letter) {
    case 'P': assign_field(OUT, p); break;
    case 'S': assign_field(OUT, s); break;
    case 'V': assign_field(OUT, v); break;
    case 'I': assign_field(OUT, i); break;
    case 'R': assign_field(OUT, r); break;
    case 'D': assign_field(OUT, d); break;
    default: assign_field(OUT, "Error in GETVRS"); break;
  }
}

void VRSSTA(std::int32_t MODE, std::int32_t& STATUS) {
  if (MODE == 1) STATUS = ident_state().status;
  if (MODE == 2) ident_state().status = STATUS;
}

}  // namespace runenv

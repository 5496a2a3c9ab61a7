// runenv/registry.cpp: the registry of named routines. Entries are kept in registration order and never
// removed; a case-insensitive entry is also found by a name that agrees with it upper-cased in its first
// 95 characters.
#include "runenv/registry.hpp"

#include <algorithm>
#include <new>

namespace runenv {

// Keeps named, untyped function pointers in one process-wide list and hands them back by name.
// Adding, looking up and the check before fetching an identification text all search through
// FindRoutineEntry, so adding under a name that matches an existing entry overwrites that entry.
// The field-based calls first turn their name field into a text and give status -99 when that
// yields nothing.
RoutineRegistry& routine_registry() {
  static RoutineRegistry registry;
  return registry;
}

namespace {

constexpr std::size_t case_blind_length = 95;

std::string case_blind_key(std::string_view name) {
  std::string key(name.substr(0, case_blind_length));
  std::transform(key.begin(), key.end(), key.begin(), upper_ascii);
  return key;
}

}  // namespace

RoutineEntry* FindRoutineEntry(TextIn name) {
  if (!name) return nullptr;
  try {
    const std::string key = case_blind_key(*name);
    // Registration order decides, not the closer match: an earlier flag 1 entry that agrees
    // ignoring case is returned before a later entry spelled exactly like NAME.
    for (RoutineEntry& entry : routine_registry().entries) {
      if (entry.name == *name) return &entry;
      if (entry.flag == 1 && case_blind_key(entry.name) == key) return &entry;
    }
  } catch (const std::bad_alloc&) {
  }
  return nullptr;
}

AnyRoutine FindRoutine(TextIn name) {
  const RoutineEntry* entry = FindRoutineEntry(name);
  return entry ? entry->routine : nullptr;
}

std::int32_t AddRoutine(AnyRoutine routine, TextIn name, std::int32_t flag) {
  if (IsEmptyText(name)) return 1;
  if (RoutineEntry* entry = FindRoutineEntry(name)) {
    entry->routine = routine;
    // Adding again with flag 0 also ends the case-insensitive match for this entry.
    entry->flag = flag;
    return 0;
  }
  try {
    routine_registry().entries.push_back(RoutineEntry{std::string(*name), flag, routine});
  } catch (const std::bad_alloc&) {
    return -99;
  }
  return 0;
}

void RegisterRoutine(AnyRoutine routine, std::string_view NAME, std::int32_t& STATUS) {
  const Text name = FieldToText(NAME);
  STATUS = name ? AddRoutine(routine, name, 1) : -99;
}

void LookupRoutine(std::string_view NAME, AnyRoutine& SLOT, std::int32_t& STATUS) {
  const Text name = FieldToText(NAME);
  if (!name) {
    SLOT = nullptr;
    STATUS = -99;
    return;
  }
  SLOT = FindRoutine(name);
  // An entry that holds a null routine reports 1 as well, the same as no entry.
  STATUS = SLOT ? 0 : 1;
}

void CallRoutineWithTexts(AnyRoutine SLOT, std::string& P, std::string& S, std::string& V, std::string& I,
                          std::string& R, std::string& D) {
  std::int32_t status = 1;
  if (SLOT) {
    std::string* fields[] = {&P, &S, &V, &I, &R, &D};
    std::size_t sizes[6];
    // Sizes are taken before the call because the routine receives the strings by reference and
    // may resize them.
    for (int k = 0; k < 6; ++k) sizes[k] = fields[k]->size();
    reinterpret_cast<IdentRoutine>(SLOT)(P, S, V, I, R, D);
    for (int k = 0; k < 6; ++k) fields[k]->resize(sizes[k], ' ');   // the fields keep their lengths
    status = 0;
  }
  VRSSTA(2, status);
}

Text GetIdentText(TextIn routine, TextIn letters) {
  // Tested first so that an unregistered name comes back absent instead of as a field of blanks.
  if (!routine || !letters || !FindRoutine(routine)) return std::nullopt;
  try {
    std::string out(255, ' ');
    GETVRS(*routine, *letters, out);
    return FieldToText(out);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace runenv

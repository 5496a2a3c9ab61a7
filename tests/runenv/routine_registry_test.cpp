// The registry of named routines, its field conversions, and the identification routines filed in it.
#include <gtest/gtest.h>

#include <string>

#include "runenv/fields.hpp"
#include "runenv/registry.hpp"

namespace {

using runenv::AnyRoutine;

// Routines are filed by name in one registry shared by the whole process, then found, replaced and
// called through it; the identification routines are registered and called by name on top of the
// same registry. Tests that count entries, or expect the names VERSION_0 and VERSION_1, need a
// registry that is empty when they start. The status read with VRSSTA is shared too, so it must be
// read before another call changes it. The counter here grows by 1 or by 10, which shows which of
// the two plain routines ran.
int calls = 0;
void first() { ++calls; }
void second() { calls += 10; }

void ident_a(std::string& P, std::string& S, std::string& V, std::string& I, std::string& R, std::string& D) {
  runenv::assign_field(P, "KELDAR");
  runenv::assign_field(S, "Transfer Displacements from Global Model to Sub-Model");
  runenv::assign_field(V, "3.3-01");
  runenv::assign_field(I, "");
  runenv::assign_field(R, "notes");
  runenv::assign_field(D, "30-JUN-2021");
}

// Sets only two of its six texts and leaves the others as they came.
void ident_b(std::string& P, std::string&, std::string& V, std::string&, std::string&, std::string&) {
  runenv::assign_field(P, "OTHER");
  runenv::assign_field(V, "9.9");
}

std::size_t entries() { return runenv::routine_registry().entries.size(); }

TEST(RoutineRegistry, NamesFoundByCaseAndLength) {
  std::int32_t status = -5;
  // The trailing blanks are not part of the name: the entry is filed as "VERSION_0".
  runenv::RegisterRoutine(first, "VERSION_0           ", status);   // a numeric-side field
  EXPECT_EQ(status, 0);
  EXPECT_EQ(runenv::FindRoutine("Version_0"), runenv::as_routine(first));
  EXPECT_EQ(runenv::FindRoutineEntry("version_0")->name, "VERSION_0");

  // With a last argument of 0 the name is matched in its exact case, unlike names filed by
  // RegisterRoutine.
  EXPECT_EQ(runenv::AddRoutine(runenv::as_routine(second), "ABC", 0), 0);
  EXPECT_EQ(runenv::FindRoutine("abc"), nullptr);
  EXPECT_EQ(runenv::FindRoutine("ABC"), runenv::as_routine(second));

  // Case-insensitive names agree in their first 95 characters only.
  const std::string long_name = std::string(95, 'n') + "TAIL";
  runenv::RegisterRoutine(first, long_name, status);
  EXPECT_EQ(runenv::FindRoutine(std::string(95, 'N') + "other"), runenv::as_routine(first));
  // One character short of the 95 that are compared, so the names differ.
  EXPECT_EQ(runenv::FindRoutine(std::string(94, 'N')), nullptr);
  EXPECT_EQ(runenv::FindRoutine(std::nullopt), nullptr);
}

TEST(RoutineRegistry, RegisteringAgainReplacesTheRoutine) {
  std::int32_t status = -5;
  runenv::RegisterRoutine(first, "AppMain", status);
  // Matches the entry "AppMain" without regard to case, so the routine is replaced in place and
  // the first spelling stays.
  runenv::RegisterRoutine(second, "APPMAIN", status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(entries(), 1u);
  EXPECT_EQ(runenv::routine_registry().entries[0].name, "AppMain");
  // The entry still ignores case when this call looks for it, so "appmain" finds it; from then on
  // only the exact "AppMain" does.
  EXPECT_EQ(runenv::AddRoutine(runenv::as_routine(first), "appmain", 0), 0);   // flag taken over too
  EXPECT_EQ(entries(), 1u);
  EXPECT_EQ(runenv::FindRoutine("APPMAIN"), nullptr);

  // A blank field registers one blank; an empty field or name nothing.
  runenv::RegisterRoutine(first, "    ", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(runenv::FindRoutine(" "), runenv::as_routine(first));
  runenv::RegisterRoutine(first, "", status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(runenv::AddRoutine(runenv::as_routine(first), std::nullopt, 1), 1);
  // The two entries are "AppMain" and the single blank.
  EXPECT_EQ(entries(), 2u);

  AnyRoutine slot = nullptr;
  runenv::LookupRoutine("AppMain   ", slot, status);
  EXPECT_EQ(status, 0);
  calls = 0;
  // The slot holds a generic pointer, which must be cast back to the routine's real signature
  // before the call. A count of 1 shows that the last routine filed is the one found; the replaced
  // one would give 10.
  reinterpret_cast<void (*)()>(slot)();
  EXPECT_EQ(calls, 1);
  runenv::LookupRoutine("nothing", slot, status);
  EXPECT_EQ(status, 1);
  // A failed lookup clears the slot, so the earlier routine cannot be called by mistake.
  EXPECT_EQ(slot, nullptr);
}

TEST(RoutineRegistry, FieldConversions) {
  const struct {
    const char* id;
    std::string field;
    std::string text;
  } to_text[] = {
      {"trailing-blanks", "AB  ", "AB"}, {"inner-blanks", "A B ", "A B"}, {"blanks", "   ", " "}, {"empty", "", ""},
  };
  for (const auto& c : to_text) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(runenv::FieldToText(c.field), c.text);
  }
  std::string field(4, '#');
  // Returns 1 when the text is cut to fit the field, 0 when it fits; a missing text blanks the
  // field.
  EXPECT_EQ(runenv::TextToField("ABCDEF", field), 1);
  EXPECT_EQ(field, "ABCD");
  EXPECT_EQ(runenv::TextToField("AB", field), 0);
  EXPECT_EQ(field, "AB  ");
  EXPECT_EQ(runenv::TextToField(std::nullopt, field), 0);
  EXPECT_EQ(field, "    ");
}

TEST(RoutineRegistry, IdentificationRoutinesCalledByName) {
  // Names are given in order of registration, so swapping these two calls would swap VERSION_0 and
  // VERSION_1.
  runenv::REGVRS(ident_a);
  runenv::REGVRS(ident_b);
  EXPECT_EQ(runenv::FindRoutineEntry("VERSION_0")->name, "VERSION_0");
  EXPECT_EQ(runenv::FindRoutineEntry("VERSION_1")->name, "VERSION_1");

  const struct {
    const char* id;
    // Only the first character of the letter counts, and it must be a capital: "Version" works as
    // V, "v" does not.
    std::string name, letter;
    std::size_t field;
    std::string want;
    // Tells only whether the named routine was found. A bad letter therefore leaves 0 and puts the
    // error text into the field.
    std::int32_t status;
  } cases[] = {
      {"version", "VERSION_0", "V", 8, "3.3-01  ", 0},
      {"any-case-name", "Version_0", "Version", 6, "3.3-01", 0},
      {"program-cut", "VERSION_0", "P", 3, "KEL", 0},
      {"title", "VERSION_0", "S", 8, "Transfer", 0},
      {"blank-update", "VERSION_0", "I", 4, "    ", 0},
      {"notes", "VERSION_0", "R", 6, "notes ", 0},
      {"date", "VERSION_0", "D", 11, "30-JUN-2021", 0},
      {"second-routine", "VERSION_1", "V", 4, "9.9 ", 0},
      {"bad-letter", "VERSION_0", "X", 20, "Error in GETVRS     ", 0},
      {"lower-letter", "VERSION_0", "v", 15, "Error in GETVRS", 0},
      {"not-registered", "VERSION_2", "V", 5, "     ", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    std::string out(c.field, '#');
    runenv::GETVRS(c.name, c.letter, out);
    EXPECT_EQ(out, c.want);
    std::int32_t status = -5;
    runenv::VRSSTA(1, status);
    EXPECT_EQ(status, c.status);
  }

  EXPECT_EQ(runenv::GetIdentText("Version_0", "Version"), "3.3-01");
  EXPECT_EQ(runenv::GetIdentText("Version_9", "Version"), std::nullopt);
  EXPECT_EQ(runenv::GetIdentText("Version_0", std::nullopt), std::nullopt);

  std::string p(2, 'x'), s(2, 'x'), v(2, 'x'), i(2, 'x'), r(2, 'x'), d(2, 'x');
  // An unregistered name blanks all six texts, whereas the empty slot in the next test leaves them
  // alone.
  runenv::CALVRS("NONE", p, s, v, i, r, d);
  EXPECT_EQ(p + s + v + i + r + d, std::string(12, ' '));
}

TEST(RoutineRegistry, CallWithAnEmptySlot) {
  std::int32_t status = 0;
  // Mode 2 stores the status and mode 1 reads it back. Storing 0 first means that the 1 read later
  // comes from the call with the empty slot.
  runenv::VRSSTA(2, status);
  std::string p(2, 'x'), s(2, 'x'), v(2, 'x'), i(2, 'x'), r(2, 'x'), d(2, 'x');
  runenv::CallRoutineWithTexts(nullptr, p, s, v, i, r, d);
  runenv::VRSSTA(1, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(p, "xx");
  status = 7;
  runenv::VRSSTA(3, status);   // another mode does nothing
  runenv::VRSSTA(1, status);
  EXPECT_EQ(status, 1);
}

}  // namespace

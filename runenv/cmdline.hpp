// runenv/cmdline.hpp: the command line and the argument file. The argument text of the run is split into
// named arguments; the 34 known ones are checked by type, any other name is kept as a text argument. The
// rest of the program reads them by name (abbreviations allowed), the numeric side through GETARG.
// Parser problems are printed as "Cmd.Line: ..." lines on the standard output, by the ARGINFO level, and
// never stop the run.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runenv/front_text.hpp"

namespace runenv {

// Argument types.
inline constexpr std::int32_t ARG_SWITCH = 1, ARG_KEYWORD = 2, ARG_FILE = 3, ARG_TEXT = 4, ARG_INTEGER = 5,
                              ARG_REAL = 6;

struct KnownArg {
  std::string_view name;                   // full name, upper case
  std::int32_t no_form;                    // 1: "NO" + name is accepted and negates the argument
  std::int32_t type;                       // ARG_SWITCH .. ARG_REAL
  std::span<const std::string_view> keys;  // accepted keyword values (ARG_KEYWORD only)
};
inline constexpr std::int32_t KNOWN_ARGS = 34;
inline constexpr std::int32_t ARGINFO_ROW = 20;
/// The table of known arguments in its fixed order (rows 0..33).
std::span<const KnownArg> known_args();

struct ArgEntry {
  std::string name;         // as first stored: the full name of a known argument, else as written
  std::int32_t type = 0;    // ARG_* of a known argument; ARG_TEXT for any other name
  std::int32_t ival = 0;
  double rval = 0.0;        // ARG_REAL only
  Text text;                // the value as text, or absent
};
inline constexpr std::size_t MAX_ARGS = 100;
/// The argument store, entries in order of first storing, and the parser's process-wide state.
struct ArgStore {
  std::vector<ArgEntry> entries;
  std::int32_t arginfo = 1;     // 0 NONE, 1 ERROR (messages), 2 ALL (also the file's lines, stored values)
  std::int32_t replace = 1;     // 0 while the argument file is read: stored values are kept
  std::int32_t positional = 0;  // positional words seen so far, across the command line and the file
  std::string pending;          // at most one pending parser message
  // The name list: the 34 known names, then "NO" + each negatable one, with the table row of each.
  std::vector<std::string> names;
  std::vector<std::string_view> name_views;
  std::vector<std::int32_t> name_rows;
};
ArgStore& arg_store();   // the one instance

/// Stores EXECUTABLE = PROGRAM, splits and stores TEXTS[1..] (the argument text), then reads the argument
/// file for PROGRAM. Errors of the command line and the file; -99 out of memory.
std::int32_t ParseArguments(TextIn program, std::int32_t count, std::span<const TextIn> texts);
/// Joins " " and each of the COUNT texts followed by " ", and splits that. Error count; -1 no argument;
/// -99 out of memory.
std::int32_t ParseCmdLine(std::int32_t count, std::span<const TextIn> args);
/// Reads the file named by ARGFILE: its lines in sections named like PROGRAM or VELDO. Error count; -1 no
/// file named or not readable; -99 out of memory.
std::int32_t ReadArgFile(TextIn program);
/// Splits one text into switches (-L, -LINE), named arguments (/NAME[=VALUE]) and positional words.
/// Error count; -1 when the text is absent or blank.
std::int32_t TokenizeArgs(TextIn text);
/// Stores one argument: a known name (abbreviated, "NO" negated) through SetKnownArg, any other as text.
/// 0 or the store index when stored; -1 ambiguous or refused; -2 store full; -99 out of memory.
std::int32_t DispatchArg(TextIn name, TextIn value);
/// Checks VALUE by the type of known argument ROW and stores it. 0 stored, -1 refused, -2 store full,
/// -99 out of memory.
std::int32_t SetKnownArg(std::int32_t row, std::int32_t negated, TextIn value);
/// Store index of the new or changed entry; 0 when an existing entry was kept; -2 store full.
std::int32_t StoreArg(TextIn name, std::int32_t type, std::int32_t ival, double rval, TextIn text);
std::int32_t StoreIntArg(TextIn name, std::int32_t value);   // type ARG_INTEGER, no text
/// 1 when the name (or an abbreviation of a stored one) is stored, 0 when not or ambiguous, -99.
std::int32_t IsArgGiven(TextIn name);
/// A copy of the stored text; STATUS 0 value, 1 not given or no text, 2 ambiguous, -99 out of memory.
Text GetArgValue(TextIn name, std::int32_t& status);
/// Numeric-side bridge: VALUE (blank field) receives the value of the argument named by the field NAME.
/// STATUS as GetArgValue, -4 when the value was cut to the field, -99 when the name cannot be made.
void GETARG(std::string_view NAME, std::string& VALUE, std::int32_t& STATUS);

/// 0 no match, -1 full match, else the length of FULL (WRITTEN abbreviates it; EXIT only in full).
std::int32_t MatchAbbrev(TextIn full, TextIn written);
/// Position (0-based) of WRITTEN among NAMES(0..COUNT-1): a full match wins, else the only abbreviation;
/// -1 ambiguous, -2 none.
std::int32_t LookupName(std::span<const std::string_view> names, std::int32_t count, TextIn written);
std::int32_t ParseReal(TextIn text, double& value);            // 1 valid, 0 not
std::int32_t ParseInteger(TextIn text, std::int32_t& value);   // 1 valid, 0 not
std::int32_t InitKnownArgs();                                  // 1 ready, 0 out of memory
void FlushArgMessage();   // prints the pending message (ARGINFO above 0) and clears it

}  // namespace runenv

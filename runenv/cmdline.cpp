// runenv/cmdline.cpp: the argument store and the parser of the argument text. Names are matched with
// abbreviations; each problem becomes one pending message that is printed as "Cmd.Line: ..." on the
// standard output (by the ARGINFO level) and counted, and the offending argument is left out.
#include "runenv/cmdline.hpp"

#include "runenv/cmdline_output.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>

namespace runenv {

namespace {

// The position of a word in its list is the number stored for the argument, and the first word is
// what a negated keyword receives. /NOHEADER therefore stores NONE with 0, and /ARGINFO=ALL stores
// 2. Reordering a list changes both.
constexpr std::string_view header_keys[] = {"NONE", "SHORT"};
constexpr std::string_view status_keys[] = {"OLD", "NEW", "UNKNOWN"};
constexpr std::string_view interface_keys[] = {"LINE", "WINDOWS", "PICK", "COMMAND"};
constexpr std::string_view device_keys[] = {
    "3279",     "APOLLO",   "CDC-721",         "DUMMY", "EGA",   "SVGA-600x800", "SVGA-1024x768",
    "TDV-2200", "TPAZ-MONO", "TPAZ-COLOUR",    "TX4014-15-16-54", "TX4105", "TX4107-09-13-15",
    "VT125",    "VT240",    "VT340",           "VGA",   "WESTWARD-3219", "WESTWARD-3220", "X-WINDOW"};
constexpr std::string_view on_off_keys[] = {"ON", "OFF"};
constexpr std::string_view plot_colour_keys[] = {"ON", "OFF", "GREYSCALE"};
constexpr std::string_view plot_format_keys[] = {"CGM-BINARY", "HPGL-2",     "HPGL-7470",     "HPGL-7550",
                                                 "LN03-PLUS",  "POSTSCRIPT", "VELDO-NEUTRAL", "WINDOWS-PRINTER"};
constexpr std::string_view page_keys[] = {"A0", "A1", "A2", "A3", "A4", "A5"};
constexpr std::string_view orientation_keys[] = {"PORTRAIT", "LANDSCAPE"};
constexpr std::string_view arginfo_keys[] = {"NONE", "ERROR", "ALL"};
constexpr std::string_view formfeed_keys[] = {"ASCII", "QUILLET"};

// Rows are addressed by number: ARGINFO has to stay at row 20 to agree with ARGINFO_ROW, and
// InitKnownArgs numbers the names by row. A row inserted above it shifts both.
constexpr KnownArg known_table[KNOWN_ARGS] = {
    {"EXECUTABLE", 0, ARG_FILE, {}},
    {"HEADER", 1, ARG_KEYWORD, header_keys},
    {"PREFIX", 0, ARG_FILE, {}},
    {"NAME", 0, ARG_FILE, {}},
    {"STATUS", 0, ARG_KEYWORD, status_keys},
    {"ARGFILE", 1, ARG_FILE, {}},
    {"INTERFACE", 0, ARG_KEYWORD, interface_keys},
    {"COMPANY-NAME", 1, ARG_TEXT, {}},
    {"DISPLAY-DEVICE", 0, ARG_KEYWORD, device_keys},
    {"DISPLAY-COLOUR", 0, ARG_KEYWORD, on_off_keys},
    {"PLOT-COLOUR", 0, ARG_KEYWORD, plot_colour_keys},
    {"PLOT-FORMAT", 0, ARG_KEYWORD, plot_format_keys},
    {"PLOT-PAGE-SIZE", 0, ARG_KEYWORD, page_keys},
    {"PLOT-ORIENTATION", 0, ARG_KEYWORD, orientation_keys},
    {"READ-SUPERELEMENT", 1, ARG_INTEGER, {}},
    {"WRITE-SUPERELEMENT", 1, ARG_INTEGER, {}},
    {"COMMAND-FILE", 1, ARG_FILE, {}},
    {"FORCED-EXIT", 1, ARG_SWITCH, {}},
    {"MENUFILE", 1, ARG_FILE, {}},
    {"HELPFILE", 1, ARG_FILE, {}},
    {"ARGINFO", 1, ARG_KEYWORD, arginfo_keys},
    {"STRUCTURE-TYPE", 0, ARG_TEXT, {}},
    {"EYEDIR-X", 0, ARG_REAL, {}},
    {"EYEDIR-Y", 0, ARG_REAL, {}},
    {"EYEDIR-Z", 0, ARG_REAL, {}},
    {"PROGRAM", 1, ARG_TEXT, {}},
    {"VERSION", 1, ARG_TEXT, {}},
    {"MODE", 1, ARG_TEXT, {}},
    {"PARENT-NETADDR", 0, ARG_INTEGER, {}},
    {"PARENT-NODE", 0, ARG_TEXT, {}},
    {"NETDEBUG", 1, ARG_SWITCH, {}},
    {"WINDOW-SIZE", 0, ARG_INTEGER, {}},
    {"PRINT-FORMFEED", 0, ARG_KEYWORD, formfeed_keys},
    {"INPUT-FILE", 1, ARG_FILE, {}},
};

// The pending message holds the longest message with a 255-character argument-file line in it; a longer
// one is cut, keeping its line end.
constexpr std::size_t pending_capacity = 512;

// "/NAME(=VALUE) must have KIND value." for a refused number, without "(=VALUE)" when none was written.
std::string must_have(const std::string& name, TextIn value, std::string_view kind) {
  // An absent value and an empty one differ here: /WINDOW-SIZE="" is reported with "(=)", while
  // /WINDOW-SIZE alone shows no parentheses.
  const std::string written = value ? "(=" + std::string(*value) + ")" : "";
  return "/" + name + written + " must have " + std::string(kind) + " value.\n";
}

// Running out of memory ends the parse, whereas the other negative results only drop one argument,
// so callers test for -99 separately.
bool lacks_memory(std::int32_t status) { return status == -99; }

}  // namespace

// Parser output goes to the process's standard output, whatever the print unit is connected to later.
void print_arg_text(std::string_view s) {
  // The length is passed explicitly because a string_view need not end in a null character.
  std::fwrite(s.data(), 1, s.size(), stdout);
  std::fflush(stdout);
}

// There is one slot, so a second message set before FlushArgMessage replaces the first.
void set_arg_message(std::string message) {
  // A message of 600 characters becomes its first 511 plus a line end, 512 in all; one of exactly
  // 512 stays whole.
  if (message.size() > pending_capacity) {
    message.resize(pending_capacity - 1);
    message += '\n';
  }
  arg_store().pending = std::move(message);
}

std::span<const KnownArg> known_args() { return known_table; }

ArgStore& arg_store() {
  // Built on the first call and kept until the process ends. Later access is not synchronised
  // between threads.
  static ArgStore store;
  return store;
}

std::int32_t InitKnownArgs() {
  ArgStore& st = arg_store();
  // A filled name list marks the work as done, so repeated calls cost nothing. This is also why
  // the failure path has to empty all three lists: a half-built one would pass for complete.
  if (!st.names.empty()) return 1;
  try {
    for (std::int32_t row = 0; row < KNOWN_ARGS; ++row) {
      st.names.emplace_back(known_table[row].name);
      st.name_rows.push_back(row);
    }
    // The negated forms go in only after all plain names, so a position of KNOWN_ARGS or more
    // means negation. NOHEADER, the first of them, lands at position 34 with row 1.
    for (std::int32_t row = 0; row < KNOWN_ARGS; ++row) {
      if (known_table[row].no_form != 1) continue;
      st.names.push_back("NO" + std::string(known_table[row].name));
      st.name_rows.push_back(row);
    }
    // The views point into the strings of names, so they are taken after the last push_back;
    // growth of that vector could move the characters and leave them dangling.
    st.name_views.assign(st.names.begin(), st.names.end());
  } catch (const std::bad_alloc&) {
    st.names.clear();
    st.name_views.clear();
    st.name_rows.clear();
    return 0;
  }
  return 1;
}

// The message is cleared even when ARGINFO suppresses the printing. Otherwise TokenizeArgs would
// find it again after the next argument and count it twice.
void FlushArgMessage() {
  ArgStore& st = arg_store();
  if (!st.pending.empty() && st.arginfo > 0) {
    print_arg_text("Cmd.Line: ");
    print_arg_text(st.pending);
  }
  st.pending.clear();
}

// Walks both texts in step, ignoring case. "P-F" against "PLOT-FORMAT" matches P, lets the hyphen
// skip "LOT-", matches F and returns 11. It fits "PRINT-FORMFEED" equally well, returning 14, so
// LookupName reports it as ambiguous.
std::int32_t MatchAbbrev(TextIn full, TextIn written) {
  if (!full || !written || written->empty()) return 0;
  const std::string_view n = *full, w = *written;
  const bool is_exit = EqualNoCase(n, "EXIT") == 1;
  const bool has_blank = n.find(' ') != std::string_view::npos;
  std::size_t i = 0, j = 0;
  while (j < w.size()) {
    if (i >= n.size()) return 0;
    if (upper_ascii(n[i]) == upper_ascii(w[j])) {
      ++i;
      ++j;
      continue;
    }
    // A hyphen of the written name stands for the rest of a hyphen-separated part of the full name.
    if (j > 0 && w[j] == '-' && !has_blank) {
      const std::size_t hyphen = n.find('-', i);
      if (hyphen == std::string_view::npos) return 0;
      i = hyphen + 1;
      ++j;
      continue;
    }
    return 0;
  }
  // Equal lengths prove a full match: each hyphen skip consumes more of the full name than of the
  // written one, so a name matched with skips is always shorter.
  if (w.size() == n.size()) return -1;
  if (is_exit) return 0;
  return static_cast<std::int32_t>(n.size());
}

std::int32_t LookupName(std::span<const std::string_view> names, std::int32_t count, TextIn written) {
  if (names.empty() || !written || count <= 0) return -2;
  // The count is limited to the size of the span, so a larger count cannot read past it.
  const std::size_t n = std::min(names.size(), static_cast<std::size_t>(count));
  std::int32_t full = -1, abbrev = -1, abbrevs = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const std::int32_t m = MatchAbbrev(names[k], written);
    if (m == -1) {
      // Two full matches are ambiguous whatever else follows. Abbreviations are only counted until
      // the loop ends, because a later full match still beats them.
      if (full >= 0) return -1;
      full = static_cast<std::int32_t>(k);
    } else if (m > 0) {
      ++abbrevs;
      abbrev = static_cast<std::int32_t>(k);
    }
  }
  if (full >= 0) return full;
  // With the known names, "PRE" fits only PREFIX and is accepted, while "ARG" fits both ARGFILE
  // and ARGINFO and gives -1.
  if (abbrevs == 1) return abbrev;
  return abbrevs > 1 ? -1 : -2;
}

// Leaves value untouched unless the whole text is a finite number, so callers keep their default
// after a refusal.
std::int32_t ParseReal(TextIn text, double& value) {
  if (!text || IsBlankText(text)) return 0;
  // The first character must belong to a number, which refuses leading blanks and words such as
  // "inf" or "nan" that from_chars would accept.
  if (std::string_view("0123456789.+-").find((*text)[0]) == std::string_view::npos) return 0;
  std::string s;
  try {
    s = *text;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // Fortran-style exponents are accepted by rewriting the letter: "1.5D3" becomes "1.5e3" and
  // gives 1500.
  for (char& c : s) {
    if (c == 'D' || c == 'd') c = 'e';
  }
  std::size_t start = 0;
  // from_chars does not take a leading plus, so it is stepped over. The second character is
  // checked first, or "+-5" would be read as -5.
  if (s[0] == '+') {
    if (s.size() < 2 || s[1] == '+' || s[1] == '-') return 0;
    start = 1;
  }
  double v = 0.0;
  const char* first = s.data() + start;
  const char* last = s.data() + s.size();
  auto [end, ec] = std::from_chars(first, last, v, std::chars_format::general);
  if (ec == std::errc::invalid_argument) return 0;
  // from_chars leaves v unchanged when out of range, so strtod supplies the value: an infinity for
  // a huge number, refused below, or a tiny or zero result, which is accepted.
  if (ec == std::errc::result_out_of_range) v = std::strtod(first, nullptr);   // huge, or tiny towards 0
  // Only white space may follow the number: "12 " passes and "12abc" does not.
  for (const char* p = end; p != last; ++p) {
    if (!is_white(*p)) return 0;
  }
  const double big = std::numeric_limits<double>::max();
  // Written as a negated range test so that NaN, for which both comparisons are false, is refused
  // along with the infinities; "-inf" gets past the first-character test and stops here.
  if (!(v > -big && v < big)) return 0;
  value = v;
  return 1;
}

std::int32_t ParseInteger(TextIn text, std::int32_t& value) {
  double v = 0.0;
  if (!ParseReal(text, v)) return 0;
  // Whole numbers in real notation pass, so "1E3" gives 1000 and "2.5" is refused. The range is
  // tested before the cast, which would be undefined for a value that does not fit; the accepted
  // range is -2147483646 to 2147483646.
  if (v != std::trunc(v) || v <= -2147483647.0 || v >= 2147483647.0) return 0;
  value = static_cast<std::int32_t>(v);
  return 1;
}

std::int32_t StoreArg(TextIn name, std::int32_t type, std::int32_t ival, double rval, TextIn text) {
  if (!name) return -1;
  ArgStore& st = arg_store();
  try {
    std::size_t k = 0;
    while (k < st.entries.size() && !EqualNoCase(st.entries[k].name, name)) ++k;
    // The limit applies to new names only; with 100 entries stored, an existing one can still be
    // changed.
    if (k == st.entries.size()) {
      if (st.entries.size() >= MAX_ARGS) {
        set_arg_message("Too many command line arguments. Max " + std::to_string(MAX_ARGS) + " allowed.\n");
        return -2;
      }
      st.entries.push_back(ArgEntry{std::string(*name), 0, 0, 0.0, std::nullopt});
    } else if (st.replace == 0) {
      return 0;
    }
    ArgEntry& entry = st.entries[k];
    entry.type = type;
    entry.ival = ival;
    entry.rval = rval;
    entry.text = text ? Text(std::string(*text)) : std::nullopt;
    if (st.arginfo > 1) {
      print_arg_text("     /" + std::string(*name) + " = ");
      print_arg_text(text ? std::string(*text) + "\n" : std::string("(Not specified)\n"));
    }
    // The index is returned counting from 1, which leaves 0 free to mean that an existing entry
    // was kept.
    return static_cast<std::int32_t>(k + 1);
  } catch (const std::bad_alloc&) {
    return -99;
  }
}

std::int32_t StoreIntArg(TextIn name, std::int32_t value) {
  return StoreArg(name, ARG_INTEGER, value, 0.0, std::nullopt);
}

std::int32_t SetKnownArg(std::int32_t row, std::int32_t negated, TextIn value) {
  if (!InitKnownArgs()) return -99;
  try {
    if (row < 0 || row >= KNOWN_ARGS) {
      set_arg_message("SetKnownArg called with illegal index: " + std::to_string(row) + "\n");
      return -1;
    }
    const KnownArg& arg = known_table[row];
    const std::string name(arg.name);
    if (negated && arg.no_form != 1) {
      set_arg_message("Negation (/NO" + name + ") of /" + name + " is not allowed.\n");
      return -1;
    }
    std::int32_t ival = 0;
    double rval = 0.0;
    TextIn text = std::nullopt;
    switch (arg.type) {
      case ARG_SWITCH:
        text = negated ? "OFF" : "ON";
        ival = negated ? 0 : 1;
        break;
      case ARG_KEYWORD:
        if (negated) {
          text = arg.keys[0];
          break;
        }
        if (!value) {
          set_arg_message("/" + name + " must have a value.\n");
          return -1;
        }
        // The keyword may be abbreviated as well: /INTERFACE=W finds WINDOWS and sets ival to 1.
        ival = LookupName(arg.keys, static_cast<std::int32_t>(arg.keys.size()), value);
        if (ival == -1) return -1;
        // A recognised word is stored in its full spelling. An unknown one (-2 from LookupName) is
        // not refused but kept as written, with ival -1 to tell it from a listed keyword.
        if (ival >= 0) {
          text = arg.keys[static_cast<std::size_t>(ival)];
        } else {
          text = value;
          ival = -1;
        }
        break;
      case ARG_FILE:
      case ARG_TEXT:
        if (!negated) text = value;
        break;
      case ARG_INTEGER:
        // A negated number is stored as 0 without text, so IsArgGiven finds it while GetArgValue
        // returns status 1.
        if (negated) break;
        if (!ParseInteger(value, ival)) {
          set_arg_message(must_have(name, value, "an integer"));
          return -1;
        }
        text = value;
        break;
      case ARG_REAL:
        if (negated) break;
        if (!ParseReal(value, rval)) {
          set_arg_message(must_have(name, value, "a numerical"));
          return -1;
        }
        text = value;
        break;
      default:
        set_arg_message("Illegal argument type for: /" + name + "\n");
        return -1;
    }
    // The table's name is stored rather than the written one, so different abbreviations of an
    // argument reach the same entry.
    const std::int32_t stored = StoreArg(arg.name, arg.type, ival, rval, text);
    if (stored < 0) return stored;
    if (row == ARGINFO_ROW) arg_store().arginfo = ival;
    return 0;
  } catch (const std::bad_alloc&) {
    return -99;
  }
}

std::int32_t DispatchArg(TextIn name, TextIn value) {
  if (!name) return 0;
  if (!InitKnownArgs()) return -99;
  const ArgStore& st = arg_store();
  const std::int32_t pos = LookupName(st.name_views, static_cast<std::int32_t>(st.name_views.size()), name);
  if (pos == -1) {
    try {
      set_arg_message("Ambiguous match: /" + std::string(*name) + " has been ignored.\n");
    } catch (const std::bad_alloc&) {
      return -99;
    }
    return -1;
  }
  // An unknown name is no error: it is stored as written, and the result may then be a positive
  // store index.
  if (pos == -2) return StoreArg(name, ARG_TEXT, 0, 0.0, value);
  // "NOHEADER" is found at position 34, which maps to row 1 and, being at least KNOWN_ARGS, sets
  // the negation.
  return SetKnownArg(st.name_rows[static_cast<std::size_t>(pos)], pos >= KNOWN_ARGS ? 1 : 0, value);
}

std::int32_t TokenizeArgs(TextIn text) {
  if (!text) return -1;
  ArgStore& st = arg_store();
  // A message left from earlier would otherwise be counted as an error of the first argument here.
  st.pending.clear();
  if (IsBlankText(text)) return -1;
  const std::string_view t = *text;
  const std::size_t end = t.size();
  // Reading past the end yields a null character, so the look-ahead for "-LINE" and "=" needs no
  // bounds checks of its own.
  auto at = [&](std::size_t p) { return p < end ? t[p] : '\0'; };
  auto ends_word = [&](std::size_t p) { return p >= end || is_white(t[p]); };
  auto upper_at = [&](std::size_t p) { return upper_ascii(at(p)); };
  std::int32_t errors = 0;
  std::size_t p = 0;
  try {
    while (true) {
      while (p < end && is_white(t[p])) ++p;
      if (p >= end) return errors;
      std::int32_t dispatched = 0;
      if (t[p] == '-' && upper_at(p + 1) == 'L') {
        // Switch form: "-L" or "-LINE" standing alone.
        const bool line = upper_at(p + 2) == 'I' && upper_at(p + 3) == 'N' && upper_at(p + 4) == 'E';
        const std::size_t len = line ? 5 : 2;
        // "-LINEX" is reported as "-LINE" and "-LX" as "-L"; the whole word is then skipped up to
        // the next white space.
        if (ends_word(p + len)) {
          dispatched = DispatchArg("INTERFACE", "LINE");
        } else {
          set_arg_message(std::string(t.substr(p, len)) + " must stand by itself.\n");
        }
        while (p < end && !is_white(t[p])) ++p;
      } else if (t[p] == '/') {
        // Named form: /NAME, /NAME=VALUE, /NAME="VALUE".
        ++p;
        const std::size_t name_start = p;
        while (p < end && !is_white(t[p]) && t[p] != '=' && t[p] != '/') ++p;
        // A slash ends a name as well, so "/A/B" is two arguments, and "//A" reports a missing
        // name and then reads A.
        const std::string_view name = t.substr(name_start, p - name_start);
        if (name.empty()) {
          set_arg_message("Missing command line argument after / \n");
        } else {
          while (p < end && is_white(t[p])) ++p;
          TextIn value = std::nullopt;
          if (at(p) == '=') {
            ++p;
            while (p < end && is_white(t[p])) ++p;
            const char quote = at(p);
            // Quotes let a value hold blanks and slashes. Without a closing quote the value runs
            // to the end of the text, and "" gives a value that is present but empty.
            if (quote == '\'' || quote == '"') {
              const std::size_t value_start = ++p;
              while (p < end && t[p] != quote) ++p;
              value = t.substr(value_start, p - value_start);
              if (p < end) ++p;
            } else {
              // An unquoted value stops at a slash: /INPUT-FILE=a/b stores "a" and then starts an
              // argument named b.
              const std::size_t value_start = p;
              while (p < end && !is_white(t[p]) && t[p] != '/') ++p;
              // Nothing stands between "=" and the end of the text or the next slash. Parsing
              // stops here, so the message is flushed and counted on the spot and the remaining
              // text is not read.
              if (p == value_start) {
                set_arg_message("Missing value after /" + std::string(name) + "= \n");
                FlushArgMessage();
                return errors + 1;
              }
              value = t.substr(value_start, p - value_start);
            }
          }
          dispatched = DispatchArg(name, value);
        }
      } else {
        // Positional form: the first three words of the run become ARG1 .. ARG3.
        const std::size_t word_start = p;
        while (p < end && !is_white(t[p]) && t[p] != '/') ++p;
        // The counter lives in the store and goes on over later calls. Words after the third are
        // counted but dropped without a message.
        if (++st.positional <= 3) {
          dispatched = DispatchArg("ARG" + std::to_string(st.positional), t.substr(word_start, p - word_start));
        }
      }
      if (lacks_memory(dispatched)) return -99;
      // Errors are recognised by the pending message, not by the result of DispatchArg, so a
      // refusal counts only if it has set one.
      if (!st.pending.empty()) {
        FlushArgMessage();
        ++errors;
      }
    }
  } catch (const std::bad_alloc&) {
    return -99;
  }
}

std::int32_t ParseCmdLine(std::int32_t count, std::span<const TextIn> args) {
  std::string joined;
  try {
    joined = " ";
    const std::size_t n = std::min(args.size(), static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t k = 0; k < n; ++k) {
      // Since the texts are joined with blanks, "/NAME=" followed by "VALUE" as a separate text
      // still forms one argument, while a text with blanks inside is split unless it carries its
      // own quotes.
      if (args[k]) joined.append(*args[k]).append(" ");
    }
  } catch (const std::bad_alloc&) {
    print_arg_text("OUT OF MEMORY\n");
    return -99;
  }
  const std::int32_t errors = TokenizeArgs(joined);
  // TokenizeArgs has flushed its own messages by now, so the summary does not overwrite one. A
  // result of -1 or -99 gets no summary.
  if (errors == 1) set_arg_message("1 error in parsing of command line arguments.\n");
  if (errors > 1) set_arg_message(std::to_string(errors) + " errors in parsing of command line arguments.\n");
  FlushArgMessage();
  return errors;
}

std::int32_t ParseArguments(TextIn program, std::int32_t count, std::span<const TextIn> texts) {
  if (lacks_memory(DispatchArg("EXECUTABLE", program))) return -99;
  std::int32_t errors = 0;
  if (count > 1 && texts.size() > 1) {
    // The first text is skipped in both the count and the span, keeping the two in step.
    const std::int32_t e = ParseCmdLine(count - 1, texts.subspan(1));
    if (lacks_memory(e)) return -99;
    // A result of -1 means there was nothing to parse, so it adds no error.
    errors += std::max(e, 0);
  }
  if (program) {
    const std::int32_t e = ReadArgFile(program);
    if (lacks_memory(e)) return -99;
    errors += std::max(e, 0);
  }
  return errors;
}

namespace {

// Position of NAME among the stored names (abbreviations of them allowed), as LookupName.
std::int32_t find_stored(TextIn name) {
  // The views borrow the names of the entries and are rebuilt for each lookup, since the store may
  // have changed. They keep the store's order, so the position found is also the index of the
  // entry.
  std::vector<std::string_view> stored;
  for (const ArgEntry& e : arg_store().entries) stored.emplace_back(e.name);
  return LookupName(stored, static_cast<std::int32_t>(stored.size()), name);
}

}  // namespace

std::int32_t IsArgGiven(TextIn name) {
  if (!name || arg_store().entries.empty()) return 0;
  try {
    return find_stored(name) >= 0 ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return -99;
  }
}

Text GetArgValue(TextIn name, std::int32_t& status) {
  status = 1;
  const ArgStore& st = arg_store();
  if (!name || st.entries.empty()) return std::nullopt;
  try {
    const std::int32_t pos = find_stored(name);
    if (pos == -1) status = 2;
    if (pos < 0) return std::nullopt;
    const Text& text = st.entries[static_cast<std::size_t>(pos)].text;
    if (!text) return std::nullopt;
    // The copy is made before status becomes 0, so a failed allocation cannot report success.
    std::string copy = *text;
    status = 0;
    return copy;
  } catch (const std::bad_alloc&) {
    status = -99;
    return std::nullopt;
  }
}

void GETARG(std::string_view NAME, std::string& VALUE, std::int32_t& STATUS) {
  // The caller sets the field length by the size VALUE has on entry; an empty string leaves no
  // room for a value.
  VALUE.assign(VALUE.size(), ' ');
  const Text name = FieldToText(NAME);
  if (!name) {
    STATUS = -99;
    return;
  }
  const Text value = GetArgValue(name, STATUS);
  // A cut value replaces the status from GetArgValue, and the part that fits remains in the field.
  if (TextToField(value, VALUE) == 1) STATUS = -4;
}

}  // namespace runenv

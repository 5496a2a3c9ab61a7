// runenv/banner.hpp: the program banner at the top of the listing, the block letters of the wide banner
// and the four report header lines of the DATE record.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace runenv {

/// Prints the banner in style STYLE on unit IUNIT ("NONE", "SHORT", "SHORT/SMALL", "NARROW",
/// "NARROW/SMALL", "LONG", "WIDE"; anything else is "LONG" in a batch run, else "SHORT"). The six
/// identification fields are blank-padded fields of the caller's lengths. On the print unit the lines go
/// through BANLIN.
void PGMBAN(std::int32_t IUNIT, const std::string& PGM, const std::string& TITLE, const std::string& VERS,
            const std::string& IMPL, const std::string& NOTES, const std::string& DATE, const std::string& STYLE);

/// Draws TEXT (upper-cased, trailing blanks dropped) in 7-row block letters of the character FILL into
/// the seven fields LINES, each n characters long (the shortest of the seven), glyph by glyph from column 1
/// with 2 blank columns between glyphs; a glyph that would pass column n ends the drawing and characters
/// outside the font take no room. NWIDTH: the column where the last glyph drawn ends (0 for none).
void BIGLTR(std::string_view TEXT, char FILL, std::span<std::string, 7> LINES, std::int32_t& NWIDTH);

/// Writes LINE unchanged as one record on the print unit when ISW is 0.
void BANLIN(std::int32_t ISW, const std::string& LINE);

/// Fills the first four of the NLINES fields LINES (each at least 72 characters) with the upper-cased
/// report header: date and time, program and version, computer and installation, user and account.
/// Every line is blanked first; with fewer than 4 lines or lines shorter than 72 they stay blank.
void RPTHDR(const std::string& PGM, const std::string& VERS, const std::string& DATE, std::int32_t NLINES,
            std::span<std::string> LINES);

/// What the banner and the report header tell of the machine and the run.
struct HostFacts {
  std::string user, account;                 // user id, account name (blank when none)
  std::string installation;                  // the installation name followed by the computer name
  std::string processor, os_text;            // processor type text, operating-system text
  std::int32_t host_number = -9999;          // the host number ("CPU id")
  bool upper_case = false;                   // LETTER-CASE UPPER in the configuration
  bool batch = false;                        // the run is a batch run
  std::string date, time;                    // today, DD-MMM-YYYY and hh:mm:ss
  std::vector<std::string> local_addresses;  // the LOCAL-ADDRESSES values found
};

/// The facts of this run, from the host, installation, date and configuration services.
HostFacts host_facts();

/// The banner records PGMBAN writes for FACTS: each without trailing blanks but at least one character,
/// at most 79 characters (narrow) or 131 (wide). Empty for the style "NONE".
std::vector<std::string> banner_lines(const std::string& PGM, const std::string& TITLE, const std::string& VERS,
                                      const std::string& IMPL, const std::string& NOTES, const std::string& DATE,
                                      const std::string& STYLE, const HostFacts& facts);

/// RPTHDR on given facts.
void fill_report_header(const std::string& PGM, const std::string& VERS, const std::string& DATE,
                        std::int32_t NLINES, std::span<std::string> LINES, const HostFacts& facts);

}  // namespace runenv

// platform/edit.hpp: Fortran edit descriptors as plain functions, with a Fortran run time's exact output
// rules (asterisks for a field too narrow, the optional leading zero dropped when there is no room, an
// exponent beyond 99 written without its letter, correctly rounded conversion) and its input rules (blanks,
// implied decimal point, D exponents). Every writer returns exactly W characters.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform::edit {

std::string fmt_i(std::int64_t v, int w, int m = -1);          // Iw, Iw.m
std::string fmt_f(double v, int w, int d);                      // Fw.d
/// Ew.d with scale factor K (kP); E is the exponent digit count of Ew.dEe (0: the default form).
std::string fmt_e(double v, int w, int d, int k = 0, int e = 0);
std::string fmt_d(double v, int w, int d, int k = 0);           // Dw.d (letter D)
/// Gw.d with scale factor K: the F form followed by 4 blanks when the rounded value lies in range,
/// else the E form (where K counts).
std::string fmt_g(double v, int w, int d, int k = 0);
std::string fmt_a(std::string_view s, int w);                   // Aw: right part cut, or blanks in front
std::string fmt_l(bool v, int w);                               // Lw
inline std::string fmt_x(int n) { return std::string(static_cast<std::size_t>(n), ' '); }  // nX

// Input with Fortran's rules. Status: 0, recio::IOS_CONVERSION for characters that are no number,
// recio::IOS_NUMERIC_RANGE for a value out of range. An all-blank field reads as 0. Blanks inside the
// field are ignored. On a failure V is 0.
int read_i(std::string_view field, std::int64_t& v);
/// Reals: without a decimal point the digits are scaled by 10^-D; E, D, Q and sign-only exponents
/// ("1.5+3"); a sign alone reads as 0. Out of range means beyond the type's largest value, or nonzero
/// digits that round to 0 (subnormal values are kept). The float form converts the text directly.
int read_f(std::string_view field, int d, double& v);
int read_f(std::string_view field, int d, float& v);

// Interface-file line shapes. WIDTH is 16 (1PE16.8) or 24 (1PE24.16).
/// Appends the 8-character NAME (cut or blank-padded) and the values, at most four.
void append_vif_first(std::string& out, std::string_view name, std::span<const double> v, int width);
void append_vif_first(std::string& out, std::string_view name, std::span<const float> v, int width);
/// Appends 8 blanks and the values, at most four.
void append_vif_cont(std::string& out, std::span<const double> v, int width);
void append_vif_cont(std::string& out, std::span<const float> v, int width);
/// Appends one 1PEw.d field fast (the same text fmt_e(v, w, d, 1) gives).
void append_pe(std::string& out, double v, int w, int d);
/// Writes that field's W characters at OUT.
void put_pe(char* out, double v, int w, int d);
/// The same field of a 4-byte real (the text put_pe gives it widened), its 1PE16.8 from the float's bits.
void put_pe(char* out, float v, int w, int d);
/// The fields of V one after another from OUT, W characters each, as put_pe writes them. Whether every value
/// is finite (NaN and the infinities are written as their texts; the caller may refuse them).
bool put_pe_fields(char* out, std::span<const double> v, int w, int d);
bool put_pe_fields(char* out, std::span<const float> v, int w, int d);
/// Appends one Fw.d field (the same text fmt_f(v, w, d) gives): the F16.2 and F8.2 fields.
void append_f(std::string& out, double v, int w, int d);
/// Parses up to N fields of width WIDTH starting at column POS (0-based) of LINE; a short line reads as
/// blank-padded. Fields read as E16.8 (WIDTH 16) or E24.16 (WIDTH 24) would: without a decimal point the
/// digits are scaled by 10^-8 or 10^-16. Every field is read (a failed one gives 0); the status is the
/// first failure's, as read_f.
int parse_fields(std::string_view line, std::size_t pos, int width, std::span<double> v);
/// The same into 4-byte reals, each converted from the text directly (no double rounding).
int parse_fields(std::string_view line, std::size_t pos, int width, std::span<float> v);
/// The four 1PE16.8 fields from column POS of LINE in one pass, when every one has the shape the writer
/// gives it with a two-digit exponent: true, with V as parse_fields(line, pos, 16, V) gives it (status
/// 0). Each value so read lies within 1e-22 and 1e31 in magnitude, or is 0: finite as a 4-byte real too.
/// False (V unspecified) for any other line, which parse_fields then reads.
bool parse_pe16_fields(std::string_view line, std::size_t pos, std::span<double, 4> v);

}  // namespace platform::edit

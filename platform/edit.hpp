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
// recio::IOS_NUMERIC_RANGE for a value out of range. An all-blank field reads as 0.
int read_i(std::string_view field, std::int64_t& v);
/// Reals: without a decimal point the digits are scaled by 10^-D; E, D, and sign-only exponents.
int read_f(std::string_view field, int d, double& v);
int read_f(std::string_view field, int d, float& v);

// Interface-file line shapes. WIDTH is 16 (1PE16.8) or 24 (1PE24.16).
/// Appends the 8-character NAME (cut or blank-padded) and the values, at most four.
void append_vif_first(std::string& out, std::string_view name, std::span<const double> v, int width);
/// Appends 8 blanks and the values, at most four.
void append_vif_cont(std::string& out, std::span<const double> v, int width);
/// Appends one 1PEw.d field fast (the same text fmt_e(v, w, d, 1) gives).
void append_pe(std::string& out, double v, int w, int d);
/// Parses up to N fields of width WIDTH starting at column POS (0-based) of LINE; a short line reads as
/// blank-padded. Status as read_f.
int parse_fields(std::string_view line, std::size_t pos, int width, std::span<double> v);

}  // namespace platform::edit

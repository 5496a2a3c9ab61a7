// elemgeom/vec3.hpp: the small 3-vector algebra of the library (internal). Lengths are the square root of
// the sum of the squared components, in x, y, z order.
#pragma once

#include <cmath>
#include <cstddef>
#include <span>

namespace elemgeom {

struct V3 {
  double x = 0, y = 0, z = 0;
  double operator[](std::size_t i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

inline V3 operator-(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator+(const V3& a, const V3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator*(double s, const V3& a) { return {s * a.x, s * a.y, s * a.z}; }
inline V3 operator/(const V3& a, double s) { return {a.x / s, a.y / s, a.z / s}; }
inline V3 cross(const V3& a, const V3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double norm(const V3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

/// Node K (0-based) of three coordinate arrays.
inline V3 node(std::span<const double> x, std::span<const double> y, std::span<const double> z, std::size_t k) {
  return {x[k], y[k], z[k]};
}
/// The size of an element of N nodes: the largest distance of a node from node 1.
inline double element_size(std::span<const double> x, std::span<const double> y, std::span<const double> z,
                           std::size_t n) {
  double s = 0;
  for (std::size_t k = 1; k < n; ++k) s = std::fmax(s, norm(node(x, y, z, k) - node(x, y, z, 0)));
  return s;
}

/// A determinant of dimension length cubed counts as zero when its magnitude is not above BOUND times the
/// cube of the element's SIZE: rounding leaves a flat element of size h a determinant of the order of the
/// machine epsilon times h cubed, and a sound element of size h has one of the order of h cubed, in metres
/// or millimetres, large or small. An element of unit size has the plain bound. NaN counts as zero.
inline bool volume_is_zero(double det, double bound, double size) {
  return !(std::fabs(det) > bound * size * size * size);
}

/// The 3-vector stored from word K (0-based) of A.
inline V3 at3(std::span<const double> a, std::size_t k) { return {a[k], a[k + 1], a[k + 2]}; }
inline void put3(std::span<double> a, std::size_t k, const V3& v) {
  a[k] = v.x;
  a[k + 1] = v.y;
  a[k + 2] = v.z;
}
/// Rows of a 3 x 3 column-major matrix: row I (0-based) := V.
inline void put_row(std::span<double> t, std::size_t i, const V3& v) {
  t[i] = v.x;
  t[i + 3] = v.y;
  t[i + 6] = v.z;
}

}  // namespace elemgeom

// Location in small elements and far from the origin: every located type at offsets 0, 1e5 and 1e6 and
// sizes 1e-5 to 10, with 8-byte and with 4-byte inputs, points inside, on a face, just outside within the
// tolerance and far outside; and degenerate elements, which fail the same way at every offset.
//
// The element is built near the origin and moved by the offset exactly (its coordinates snapped to the
// spacing of the numbers at the offset), so the moved element is the same element. Its point is mapped
// near the origin and snapped as well; the expected natural coordinates are those of the snapped point,
// found near the origin by a Newton iteration on finite differences of the point routines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "location_fixtures.hpp"

namespace {

using namespace elemgeom_test;

constexpr double band = 0.01;  // the matching's tolerance in natural units for these cases

// V rounded so that V + OFFSET is exact in the input's precision (4-byte inputs: a 4-byte real).
double snap(double v, double offset, bool four) {
  if (offset == 0) return four ? double(float(v)) : v;
  const double spacing = std::ldexp(1.0, std::ilogb(offset) - (four ? 23 : 52));
  return std::nearbyint(v / spacing) * spacing;
}

Elem snapped(Elem e, double offset, bool four) {
  for (auto* v : {&e.n.x, &e.n.y, &e.n.z})
    for (double& c : *v) c = snap(c, offset, four);
  for (auto* v : {&e.th1, &e.th2})
    for (double& t : *v) t = four ? double(float(t)) : t;
  return e;
}

Elem moved(Elem e, double offset) {
  for (auto* v : {&e.n.x, &e.n.y, &e.n.z})
    for (double& c : *v) c += offset;
  return e;
}

// The natural coordinates of Q in E, from START: Newton steps with central differences of the mapping.
P3 reference(const Elem& e, const P3& q, P3 c) {
  for (int step = 0; step < 30; ++step) {
    const P3 p = forward(e, c);
    double j[3][3];  // j[i][k] = d x_i / d c_k
    const double h = 1e-6;
    for (std::size_t k = 0; k < 3; ++k) {
      P3 a = c, b = c;
      a[k] += h;
      b[k] -= h;
      const P3 pa = forward(e, a), pb = forward(e, b);
      for (std::size_t i = 0; i < 3; ++i) j[i][k] = (pa[i] - pb[i]) / (2 * h);
    }
    const double r[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
    auto det = [](const double m[3][3]) {
      return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
             m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double d = det(j);
    double delta[3], size = 0;
    for (std::size_t k = 0; k < 3; ++k) {  // Cramer's rule
      double m[3][3];
      for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t l = 0; l < 3; ++l) m[i][l] = l == k ? r[i] : j[i][l];
      delta[k] = det(m) / d;
      size += delta[k] * delta[k];
    }
    for (std::size_t k = 0; k < 3; ++k) c[k] -= delta[k];
    if (std::sqrt(size) < 1e-15) break;
  }
  return c;
}

enum class Kind { Inside, Face, JustOutside, FarOutside };

struct Point {
  Kind kind;
  P3 c;
};

std::vector<Point> points(Region region) {
  const double e = band;
  switch (region) {
    case Region::Beam:  // the matching accepts only points within 2e of the axis
      return {{Kind::Inside, {0.3, 0.5, -0.4}},       {Kind::Inside, {-0.6, -0.2, 0.7}},
              {Kind::Face, {1, 0.3, 0.3}},            {Kind::Face, {0.2, 1, -1}},
              {Kind::JustOutside, {1 + e, e / 2, 0}}, {Kind::FarOutside, {1.8, 0, 0}}};
    case Region::Box:
      return {{Kind::Inside, {0.3, -0.4, 0.2}},        {Kind::Inside, {-0.7, 0.6, -0.5}},
              {Kind::Face, {1, 0.2, -0.3}},            {Kind::Face, {0.1, -0.2, 1}},
              {Kind::JustOutside, {1 + e, -0.3, 0.4}}, {Kind::FarOutside, {1.8, 0.1, 0.1}}};
    case Region::Wedge:
      return {{Kind::Inside, {0.2, 0.3, 0.4}},              {Kind::Inside, {0.6, 0.1, -0.7}},
              {Kind::Face, {0.5, 0.5, 0.1}},                {Kind::Face, {0.3, 0.3, -1}},
              {Kind::JustOutside, {-e / 2, 0.4, 0.2}},      {Kind::JustOutside, {0.5 + e / 4, 0.5 + e / 4, 0}},
              {Kind::FarOutside, {1.6, 0.3, 0}}};
    default:
      return {{Kind::Inside, {0.2, 0.3, 0.1}},         {Kind::Inside, {0.1, 0.1, 0.6}},
              {Kind::Face, {0.3, 0.3, 0.4}},           {Kind::Face, {0, 0.4, 0.3}},
              {Kind::JustOutside, {-e / 2, 0.3, 0.3}}, {Kind::FarOutside, {1.5, 0.3, 0.2}}};
  }
}

bool in_band(I4 type, const P3& c) {
  I4 match = 0, s = 0;
  CHCK30(match, c[0], c[1], c[2], band, type, 1, 6, -1, s);
  return match != 0;
}

bool accepted(const Elem& e, const Located& r) { return r.ierr == 0 && in_band(e.type, r.c); }

TEST(LocationAccuracy, EveryTypeAtEveryOffsetAndSize) {
  for (const bool four : {false, true}) {
    const double tol = four ? 1e-6 : 1e-8, limit = four ? 1e6 : 1e8;
    for (const double offset : {0.0, 1e5, 1e6})
      for (const double size : {1e-5, 1e-4, 1e-3, 1e-2, 1.0, 10.0}) {
        const bool exact = offset / size <= limit;
        if (four && !exact) continue;  // the element is not representable in 4-byte reals there
        for (const Elem& built : every_type(size, 0)) {
          const Elem near = snapped(built, offset, four), far = moved(near, offset);
          for (const Point& pt : points(near.region)) {
            P3 q0 = forward(near, pt.c);
            for (double& v : q0) v = snap(v, offset, four);
            const Located r = locate(far, {q0[0] + offset, q0[1] + offset, q0[2] + offset});
            SCOPED_TRACE("type " + std::to_string(near.type) + (four ? " 4-byte" : " 8-byte") + " offset " +
                         std::to_string(offset) + " size " + std::to_string(size) + " at " +
                         std::to_string(pt.c[0]) + ", " + std::to_string(pt.c[1]) + ", " + std::to_string(pt.c[2]));
            if (pt.kind == Kind::FarOutside) {
              EXPECT_FALSE(accepted(far, r));
              continue;
            }
            if (!exact) continue;
            const P3 want = reference(near, q0, pt.c);
            EXPECT_EQ(r.ierr, 0);
            if (r.ierr != 0) continue;
            for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(r.c[i], want[i], tol);
            // Snapping to 4-byte reals may carry a point just outside beyond the band.
            if (pt.kind == Kind::JustOutside && in_band(near.type, want)) {
              EXPECT_TRUE(accepted(far, r));
            }
          }
        }
      }
  }
}

// Degenerate elements: zero section or thickness, flat or collapsed shapes. The coordinates that make
// them degenerate are equal, so the moved element is exactly as degenerate.
TEST(LocationAccuracy, DegenerateElementsFailAtEveryOffset) {
  struct Case {
    const char* id;
    I4 type;
    void (*spoil)(Elem&);
    I4 want;
  };
  auto no_section = [](Elem& e) { e.th1.assign(e.th1.size(), 0.0); e.th2.assign(e.th2.size(), 0.0); };
  auto flat = [](Elem& e) { e.n.z.assign(e.n.z.size(), e.n.z[0]); };
  auto on_a_line = [](Elem& e) {
    e.n.y.assign(e.n.y.size(), e.n.y[0]);
    e.n.z.assign(e.n.z.size(), e.n.z[0]);
  };
  auto collapsed = [](Elem& e) {
    e.n.x.assign(e.n.x.size(), e.n.x[0]);
    e.n.y.assign(e.n.y.size(), e.n.y[0]);
    e.n.z.assign(e.n.z.size(), e.n.z[0]);
  };
  const Case cases[] = {
      {"beam2 no section", 15, no_section, -2},    {"beam3 no section", 22, no_section, -3},
      {"quad4 no thickness", 24, no_section, -3},  {"tri3 no thickness", 25, no_section, -2},
      {"tri3 on a line", 25, on_a_line, -3},       {"tri6 no thickness", 26, no_section, -3},
      {"quad8 no thickness", 28, no_section, -3},  {"hex20 flat", 20, flat, -1},
      {"hex8 flat", 21, flat, -2},                 {"hex8 collapsed", 21, collapsed, -2},
      {"prism15 zero height", 30, flat, -1},       {"tet10 flat", 31, flat, -1},
      {"prism6 zero height", 32, flat, -1},        {"tet4 flat", 33, flat, -2},
      {"tet4 collapsed", 33, collapsed, -2},
  };
  for (const Case& c : cases)
    for (const double offset : {0.0, 1e5, 1e6})
      for (const double size : {1e-5, 1e-4, 1e-3, 1e-2, 1.0, 10.0}) {
        SCOPED_TRACE(std::string(c.id) + " offset " + std::to_string(offset) + " size " + std::to_string(size));
        for (Elem e : every_type(size, 0)) {
          if (e.type != c.type) continue;
          e = snapped(e, offset, false);
          c.spoil(e);
          const Elem far = moved(e, offset);
          const P3 q{far.n.x[0] + 0.1 * size, far.n.y[0] + 0.1 * size, far.n.z[0]};
          EXPECT_EQ(locate(far, q).ierr, c.want);
        }
      }
}

// A point with a NaN or infinite coordinate lies in no element: every located type, the direct ones
// included, reports an error rather than coordinates.
TEST(LocationAccuracy, APointNotFiniteIsAnError) {
  for (Elem e : every_type(1.0, 0)) {
    for (const P3& q : {P3{std::nan(""), 0.1, 0.1}, P3{0.1, HUGE_VAL, 0.1}, P3{0.1, 0.1, -HUGE_VAL}}) {
      SCOPED_TRACE("type " + std::to_string(e.type) + " at " + std::to_string(q[0]) + ", " + std::to_string(q[1]) +
                   ", " + std::to_string(q[2]));
      EXPECT_NE(locate(e, q).ierr, 0);
      if (e.type == 25) {  // the other flat triangle code
        Elem tri = e;
        tri.type = 59;
        EXPECT_NE(locate(tri, q).ierr, 0);
      }
    }
  }
}

// A beam 1e-4 long with a section of 1e-5, 3-node and 2-node, near and far from the origin: both are
// located on their axis (the 3-node one's Jacobian determinant is about 1e-15).
TEST(LocationAccuracy, ASmallSlenderBeamIsLocatedAtEveryOffset) {
  for (const double offset : {0.0, 1e5, 1e6})
    for (const I4 type : {22, 15}) {
      SCOPED_TRACE("type " + std::to_string(type) + " offset " + std::to_string(offset));
      Elem e{type, {}, {}, {}, {0, 0, 1, 0, 0, 1, 0, 0, 1}, Region::Beam};
      const double step = 2 * snap(2.5e-5, offset, false);  // steps and their halves exact at the offset
      e.n.x = {offset, offset + step, offset + 2 * step};
      e.n.y = {offset, offset, offset};
      e.n.z = {offset, offset, offset};
      if (type == 15) {  // nodes 1 and 2 at the ends, the orientation point above node 1
        e.n.x = {offset, offset + 2 * step, offset};
        e.n.z[2] = offset + 1e-3;
      }
      e.th1.assign(3, 1e-5);
      e.th2.assign(3, 1e-5);
      const Located r = locate(e, {offset + 1.5 * step, offset, offset});
      EXPECT_EQ(r.ierr, 0);
      EXPECT_NEAR(r.c[0], 0.5, 1e-6);
      EXPECT_NEAR(r.c[1], 0.0, 1e-6);
      EXPECT_NEAR(r.c[2], 0.0, 1e-6);
    }
}

}  // namespace

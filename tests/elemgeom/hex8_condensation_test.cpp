// The 8-node hexahedron's condensation A1 that the solid weights take, on random distorted hexahedra near
// and far from the origin, small and large, with isotropic and coupled materials in N/m2 and N/mm2 and
// damaged inputs: against a reference computation of the described algorithm in long double, as LHEX31
// gives it (the same words, so that the weights do not depend on whether LHEX31 traces), with its
// statuses and error lines; and a condensation kept by the caller gives the same weights.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom/geometries.hpp"
#include "elemgeom_fixtures.hpp"

namespace {

using namespace elemgeom;
using V = std::vector<double>;
using Lines = std::vector<std::string>;
using elemgeom_test::Nodes;
using elemgeom_test::printed;
using elemgeom_test::random_hex;
using LD = long double;

std::vector<std::uint64_t> bits(const V& v) {
  std::vector<std::uint64_t> b;
  for (double d : v) b.push_back(std::bit_cast<std::uint64_t>(d));
  return b;
}

// A symmetric elasticity matrix: isotropic, or with random coupling terms, in N/m2 or N/mm2.
V random_emat(std::mt19937_64& rng, bool coupled) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const double E = u(rng) < 0.5 ? 2.1e11 : 2.1e5, nu = 0.2 + 0.15 * u(rng);
  const double d1 = ((1 - nu) * E / (1 + nu)) / (1 - 2 * nu), d2 = nu * d1 / (1 - nu), g = 0.5 * E / (1 + nu);
  V m(36, 0.0);
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) m[i + 6 * j] = i == j ? d1 : d2;
  for (std::size_t i = 3; i < 6; ++i) m[7 * i] = g;
  if (coupled)
    for (std::size_t i = 0; i < 6; ++i)
      for (std::size_t j = 0; j < i; ++j) m[i + 6 * j] = m[j + 6 * i] = (u(rng) - 0.5) * 0.4 * g;
  return m;
}

// ---- the reference: the described algorithm, written out plainly in long double ----

// The Jacobian J(i, c) = dx_c / dxi_i of the trilinear map at (XI, ET, ZE), its determinant and inverse.
struct Jac {
  LD inv[3][3];  // inv[c][i] = dxi_i / dx_c
  LD det;
};
Jac jacobian(const Nodes& n, LD xi, LD et, LD ze) {
  LD j[3][3] = {};
  const V* xyz[3] = {&n.x, &n.y, &n.z};
  for (std::size_t k = 0; k < 8; ++k) {
    const LD a = Hex8::xi_sign[k], b = Hex8::et_sign[k], c = Hex8::ze_sign[k];
    const LD dn[3] = {a * (1 + b * et) * (1 + c * ze) / 8, b * (1 + a * xi) * (1 + c * ze) / 8,
                      c * (1 + a * xi) * (1 + b * et) / 8};
    for (int i = 0; i < 3; ++i)
      for (int cc = 0; cc < 3; ++cc) j[i][cc] += dn[i] * (*xyz[cc])[k];
  }
  Jac r{};
  r.det = j[0][0] * (j[1][1] * j[2][2] - j[1][2] * j[2][1]) - j[0][1] * (j[1][0] * j[2][2] - j[1][2] * j[2][0]) +
          j[0][2] * (j[1][0] * j[2][1] - j[1][1] * j[2][0]);
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) {
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
      r.inv[c][i] = (j[i1][c1] * j[i2][c2] - j[i1][c2] * j[i2][c1]) / r.det;  // cofactor (i, c) over det
    }
  return r;
}

// Reference A1 (24 x 9) and whether K_aa is positive definite: 2 x 2 x 2 Gauss points, strain rows xx, yy,
// zz, xy, yz, zx with EMAT as given, the modes' derivatives and determinant taken at the centre.
bool reference_a1(const Nodes& n, const V& emat, std::vector<LD>& a1) {
  const LD g = 1 / std::sqrt(3.0L);
  const Jac centre = jacobian(n, 0, 0, 0);
  LD k[33][33] = {};
  for (LD ze : {-g, g})
    for (LD et : {-g, g})
      for (LD xi : {-g, g}) {
        const Jac jp = jacobian(n, xi, et, ze);
        LD cd[11][3] = {};  // Cartesian derivatives of the 8 nodal and 3 mode functions
        for (std::size_t f = 0; f < 8; ++f) {
          const LD a = Hex8::xi_sign[f], b = Hex8::et_sign[f], c = Hex8::ze_sign[f];
          const LD dn[3] = {a * (1 + b * et) * (1 + c * ze) / 8, b * (1 + a * xi) * (1 + c * ze) / 8,
                            c * (1 + a * xi) * (1 + b * et) / 8};
          for (int cc = 0; cc < 3; ++cc)
            for (int i = 0; i < 3; ++i) cd[f][cc] += jp.inv[cc][i] * dn[i];
        }
        const LD dm[3] = {-2 * xi, -2 * et, -2 * ze};
        for (int m = 0; m < 3; ++m)
          for (int cc = 0; cc < 3; ++cc) cd[8 + m][cc] = centre.inv[cc][m] * dm[m];
        LD B[6][33] = {};
        for (std::size_t f = 0; f < 11; ++f) {
          const LD* d = cd[f];
          const std::size_t u = 3 * f;
          B[0][u] = d[0], B[3][u] = d[1], B[5][u] = d[2];
          B[1][u + 1] = d[1], B[3][u + 1] = d[0], B[4][u + 1] = d[2];
          B[2][u + 2] = d[2], B[4][u + 2] = d[1], B[5][u + 2] = d[0];
        }
        // K(r, s) += B_r^T E B_s times the determinant of the function of the later column: E B is
        // formed with the determinant of its own function (a mode's is the centre's).
        for (std::size_t r = 0; r < 33; ++r)
          for (std::size_t s = 0; s < 33; ++s) {
            LD v = 0;
            for (std::size_t i = 0; i < 6; ++i)
              for (std::size_t j = 0; j < 6; ++j) v += B[i][r] * emat[i + 6 * j] * B[j][s];
            k[r][s] += v * (std::max(r, s) < 24 ? jp.det : centre.det);
          }
      }
  // A1 = K_ua K_aa^-1 by Cholesky of K_aa.
  LD l[9][9] = {};
  for (std::size_t i = 0; i < 9; ++i)
    for (std::size_t j = 0; j <= i; ++j) {
      LD v = k[24 + i][24 + j];
      for (std::size_t p = 0; p < j; ++p) v -= l[i][p] * l[j][p];
      if (i == j) {
        if (!(v > 0)) return false;
        l[i][i] = std::sqrt(v);
      } else {
        l[i][j] = v / l[j][j];
      }
    }
  a1.assign(216, 0);
  for (std::size_t r = 0; r < 24; ++r) {
    LD y[9], x[9];
    for (std::size_t i = 0; i < 9; ++i) {  // L y = K_au(:, r)
      y[i] = k[24 + i][r];
      for (std::size_t p = 0; p < i; ++p) y[i] -= l[i][p] * y[p];
      y[i] /= l[i][i];
    }
    for (std::size_t i = 9; i-- > 0;) {  // L^T x = y
      x[i] = y[i];
      for (std::size_t p = i + 1; p < 9; ++p) x[i] -= l[p][i] * x[p];
      x[i] /= l[i][i];
    }
    for (std::size_t m = 0; m < 9; ++m) a1[r + 24 * m] = x[m];
  }
  return true;
}

struct Condensed {
  V a1 = V(216, -5);
  I4 ierr = 99;
  Lines lines;
};

Condensed condensation(const Nodes& n, const V& emat, I4 ipsw = 0) {
  Condensed c;
  std::array<double, 216> a1{};
  a1.fill(-5);
  c.lines = printed([&] { hex8_condensation(a1, emat, n.x, n.y, n.z, 3, 6, ipsw, c.ierr); });
  c.a1.assign(a1.begin(), a1.end());
  return c;
}

Condensed lhex31(const Nodes& n, const V& emat, I4 ipsw = 0) {
  Condensed c;
  V sk(576), a2(81), kf(33 * 33), eb(6 * 33);
  c.lines = printed([&] { LHEX31(sk, c.a1, a2, emat, n.x, n.y, n.z, 2, 1, kf, eb, 3, 6, ipsw, c.ierr); });
  return c;
}

// Random elements and materials, a -0 for a +0 in the material, one a bit apart, and a box with a -0
// coupling term.
std::vector<std::pair<Nodes, V>> sound_inputs() {
  std::mt19937_64 rng(20210630);
  std::vector<std::pair<Nodes, V>> inputs;
  for (double offset : {0.0, 1e5})
    for (double size : {1e-3, 1.0, 1e3})
      for (int k = 0; k < 4; ++k) inputs.push_back({random_hex(rng, offset, size, k < 2 ? 0.1 : 0.25), random_emat(rng, k % 2 == 1)});
  std::pair<Nodes, V> signed_zero = inputs[0], one_bit = inputs[0];
  signed_zero.second[1 + 6 * 4] = -0.0;
  one_bit.second[0] = std::nextafter(one_bit.second[0], 1e300);
  inputs.push_back(signed_zero);
  inputs.push_back(one_bit);
  Nodes box;
  for (std::size_t k = 0; k < 8; ++k) {
    box.x.push_back(1e5 + Hex8::xi_sign[k]);
    box.y.push_back(1e5 + 0.5 * Hex8::et_sign[k]);
    box.z.push_back(-1e5 + 2.0 * Hex8::ze_sign[k]);
  }
  V zeros = random_emat(rng, false);
  zeros[3 + 6 * 0] = -0.0;
  inputs.push_back({box, zeros});
  return inputs;
}

TEST(Hex8Condensation, AgreesWithTheReferenceAndIsLhex31sWords) {
  for (const auto& [n, emat] : sound_inputs()) {
    const Condensed got = condensation(n, emat), general = lhex31(n, emat);
    std::vector<LD> want;
    ASSERT_TRUE(reference_a1(n, emat, want));
    EXPECT_EQ(got.ierr, 0);
    EXPECT_TRUE(got.lines.empty());
    LD scale = 0;
    for (LD v : want) scale = std::max(scale, std::fabs(v));
    for (std::size_t k = 0; k < 216; ++k) EXPECT_NEAR(got.a1[k], double(want[k]), double(1e-9L * scale)) << k;
    EXPECT_EQ(general.ierr, 0);
    EXPECT_EQ(bits(got.a1), bits(general.a1));
  }
}

// Elements and materials that have no condensation: statuses and error lines are LHEX31's.
TEST(Hex8Condensation, FailuresAreLhex31s) {
  const std::vector<std::pair<Nodes, V>> sound = sound_inputs();
  struct Case {
    const char* id;
    std::pair<Nodes, V> input;
    I4 want;  // 0: -2 or -3
  };
  std::vector<Case> cases;
  auto spoiled = [&](const char* id, std::size_t from, I4 want, auto spoil) {
    std::pair<Nodes, V> in = sound[from];
    spoil(in.first, in.second);
    cases.push_back({id, in, want});
  };
  spoiled("mirrored", 3, -2, [](Nodes& n, V&) { std::swap(n.x, n.y); });
  spoiled("negative material", 4, -3, [](Nodes&, V& e) { for (double& v : e) v = -v; });
  spoiled("node pulled through the opposite face", 1, -2, [](Nodes& n, V&) {
    n.x[6] = 2 * n.x[0] - n.x[6], n.y[6] = 2 * n.y[0] - n.y[6], n.z[6] = 2 * n.z[0] - n.z[6];
  });
  spoiled("flat", 2, -3, [](Nodes& n, V&) { for (double& v : n.z) v = 7; });
  spoiled("NaN in the material", 5, 0, [](Nodes&, V& e) { e[2 + 6 * 1] = std::numeric_limits<double>::quiet_NaN(); });
  spoiled("infinite material entry", 6, 0, [](Nodes&, V& e) { e[5 + 6 * 5] = std::numeric_limits<double>::infinity(); });
  spoiled("material whose E B overflows", 7, 0, [](Nodes&, V& e) { for (double& v : e) v *= 1e305; });
  spoiled("NaN coordinate", 8, 0, [](Nodes& n, V&) { n.y[3] = std::numeric_limits<double>::quiet_NaN(); });
  spoiled("infinite coordinate", 9, 0, [](Nodes& n, V&) { n.z[5] = -std::numeric_limits<double>::infinity(); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const Condensed got = condensation(c.input.first, c.input.second), general = lhex31(c.input.first, c.input.second);
    if (c.want != 0) {
      EXPECT_EQ(got.ierr, c.want);
    }
    EXPECT_TRUE(got.ierr == -2 || got.ierr == -3) << got.ierr;
    EXPECT_EQ(got.ierr, general.ierr);
    EXPECT_EQ(got.lines, general.lines);
    EXPECT_FALSE(got.lines.empty());
  }
}

// The solid weights with the caller's kept condensation: computed and kept on the first call, taken on
// the others, the same words as without; a failing element is never kept and prints its lines each time.
TEST(Hex8Condensation, KeptCondensationGivesTheSameWeights) {
  struct Weights {
    V rn = V(11, -5), rnmat = V(72, -5);
    I4 nwdof = 0, ierr = 99;
    Lines lines;
    bool operator==(const Weights& o) const {
      return bits(rn) == bits(o.rn) && bits(rnmat) == bits(o.rnmat) && nwdof == o.nwdof && ierr == o.ierr && lines == o.lines;
    }
  };
  auto wgt330 = [](const Nodes& n, const V& emat, const std::array<double, 3>& p, I4 ipsw, Hex8Modes* kept) {
    Weights w;
    w.lines = printed([&] {
      if (kept)
        WGT330(w.rn, w.rnmat, w.nwdof, emat, p[0], p[1], p[2], n.x, n.y, n.z, -1, 7, 21, 12, 8, 6, ipsw, w.ierr, *kept);
      else
        WGT330(w.rn, w.rnmat, w.nwdof, emat, p[0], p[1], p[2], n.x, n.y, n.z, -1, 7, 21, 12, 8, 6, ipsw, w.ierr);
    });
    return w;
  };
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> nat(-1.0, 1.0);
  const std::vector<std::pair<Nodes, V>> inputs = sound_inputs();
  for (const auto& [n, emat] : inputs) {
    Hex8Modes kept;
    for (int k = 0; k < 3; ++k) {
      const std::array<double, 3> p{nat(rng), nat(rng), nat(rng)};
      const Weights plain = wgt330(n, emat, p, 0, nullptr);
      EXPECT_EQ(wgt330(n, emat, p, 0, &kept), plain);
      EXPECT_TRUE(kept.held);
    }
  }
  Nodes mirrored = inputs[3].first;
  std::swap(mirrored.x, mirrored.y);
  const V emat = inputs[3].second;
  Hex8Modes kept;
  for (int k = 0; k < 2; ++k) {
    const Weights plain = wgt330(mirrored, emat, {0.1, 0.2, 0.3}, 0, nullptr), got = wgt330(mirrored, emat, {0.1, 0.2, 0.3}, 0, &kept);
    EXPECT_EQ(got, plain);
    EXPECT_EQ(got.ierr, -2);
    EXPECT_FALSE(got.lines.empty());
    EXPECT_FALSE(kept.held);
  }
  // Traced: without a kept condensation LHEX31's trace is inside WGT330's; a held one is taken untraced.
  const auto& [n, m] = inputs[0];
  Hex8Modes held;
  const Weights first = wgt330(n, m, {0.2, -0.4, 0.6}, 2, &held), again = wgt330(n, m, {0.2, -0.4, 0.6}, 2, &held);
  const auto has = [](const Lines& l, const std::string& text) { return std::find(l.begin(), l.end(), text) != l.end(); };
  EXPECT_TRUE(has(first.lines, " ENTERING SUBROUTINE LHEX31"));
  EXPECT_FALSE(has(again.lines, " ENTERING SUBROUTINE LHEX31"));
  EXPECT_EQ(bits(again.rnmat), bits(first.rnmat));
}

}  // namespace

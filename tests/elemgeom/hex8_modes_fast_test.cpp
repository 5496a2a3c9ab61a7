// The fast ways of the 8-node hexahedron with internal modes give the words of the plain computation: the
// condensation cache that WGT330 keeps and LHEX31's products over the strain matrix's nonzero rows, on
// random distorted hexahedra near and far from the origin, small and large, compared bit for bit, with
// the error lines and the traces unchanged.
#include <gtest/gtest.h>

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

std::vector<std::uint64_t> bits(const V& v) {
  std::vector<std::uint64_t> b;
  for (double d : v) b.push_back(std::bit_cast<std::uint64_t>(d));
  return b;
}

// Every fast way on or off; the slots and counts stay.
void set_fast(bool on) {
  modes_cache().enabled = on;
  modes_cache().sparse = on;
  modes_cache().direct = on;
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

struct Weights {
  V rn = V(11, -5), rnmat = V(72, -5);
  I4 nwdof = 0, ierr = 99;
};

Weights wgt330(const Nodes& n, const V& emat, const std::array<double, 3>& p, I4 ipsw = -1) {
  Weights w;
  WGT330(w.rn, w.rnmat, w.nwdof, emat, p[0], p[1], p[2], n.x, n.y, n.z, -1, 7, 21, 12, 8, 6, ipsw, w.ierr);
  return w;
}

void expect_same(const Weights& a, const Weights& b) {
  EXPECT_EQ(a.ierr, b.ierr);
  EXPECT_EQ(a.nwdof, b.nwdof);
  EXPECT_EQ(bits(a.rn), bits(b.rn));
  EXPECT_EQ(bits(a.rnmat), bits(b.rnmat));
}

TEST(Hex8ModesFast, CachedWeightsAreThePlainWords) {
  std::mt19937_64 rng(20210630);
  std::uniform_real_distribution<double> nat(-1.0, 1.0);
  struct Element {
    Nodes n;
    V emat;
  };
  std::vector<Element> elements;
  for (double offset : {0.0, 1e5})
    for (double size : {1e-3, 1.0, 1e3})
      for (int k = 0; k < 6; ++k) elements.push_back({random_hex(rng, offset, size), random_emat(rng, k % 2 == 1)});
  // The same nodes with -0 for +0 in one word and a material one bit apart: keys that must not match.
  Element signed_zero = elements[0];
  signed_zero.emat[1 + 6 * 4] = -0.0;
  elements.push_back(signed_zero);
  Element one_bit = elements[0];
  one_bit.emat[0] = std::nextafter(one_bit.emat[0], 1e300);
  elements.push_back(one_bit);
  // Failures are computed again every time: a mirrored element (-2) and a negative material (-3).
  Element mirrored = elements[3];
  std::swap(mirrored.n.x, mirrored.n.y);
  elements.push_back(mirrored);
  Element negative = elements[4];
  for (double& v : negative.emat) v = -v;
  elements.push_back(negative);
  // Damaged: a NaN in the material, and in a node coordinate.
  Element nan_material = elements[5], nan_node = elements[6];
  nan_material.emat[2 + 6 * 2] = std::numeric_limits<double>::quiet_NaN();
  nan_node.n.z[6] = std::numeric_limits<double>::quiet_NaN();
  elements.push_back(nan_material);
  elements.push_back(nan_node);
  // Each element visited in turn, then revisited in random order, several points each: hits, misses and
  // slots taken over.
  std::vector<std::size_t> order;
  for (std::size_t e = 0; e < elements.size(); ++e) order.push_back(e);
  for (int k = 0; k < 300; ++k) order.push_back(std::uniform_int_distribution<std::size_t>(0, elements.size() - 1)(rng));
  std::set<I4> statuses;
  for (std::size_t e : order) {
    SCOPED_TRACE(e);
    for (int k = 0; k < 3; ++k) {
      const std::array<double, 3> p{nat(rng), nat(rng), nat(rng)};
      set_fast(false);
      const Weights plain = wgt330(elements[e].n, elements[e].emat, p);
      set_fast(true);
      const Weights fast = wgt330(elements[e].n, elements[e].emat, p);
      expect_same(fast, plain);
      statuses.insert(plain.ierr);
    }
  }
  EXPECT_GT(modes_cache().hits, 0u);
  EXPECT_EQ(statuses, (std::set<I4>{-3, -2, 0}));
}

TEST(Hex8ModesFast, CacheKeepsItsSlotsOnlyForTheExactInputs) {
  std::mt19937_64 rng(7);
  const Nodes n = random_hex(rng, 1e5, 2.0);
  const V emat = random_emat(rng, false);
  const Weights first = wgt330(n, emat, {0.1, 0.2, 0.3});
  const Weights again = wgt330(n, emat, {0.1, 0.2, 0.3});
  expect_same(again, first);
  EXPECT_EQ(modes_cache().hits, 1u);
  EXPECT_EQ(modes_cache().misses, 1u);
  Nodes moved = n;
  moved.z[7] = std::nextafter(moved.z[7], 0.0);
  wgt330(moved, emat, {0.1, 0.2, 0.3});
  EXPECT_EQ(modes_cache().misses, 2u);
  modes_cache().reset();
  wgt330(n, emat, {0.1, 0.2, 0.3});
  EXPECT_EQ(modes_cache().hits, 0u);
  EXPECT_EQ(modes_cache().misses, 1u);
}

TEST(Hex8ModesFast, ErrorLinesAndTracesAsWithoutTheCache) {
  std::mt19937_64 rng(11);
  Nodes inverted = random_hex(rng, 1e5, 1.0);
  std::swap(inverted.x, inverted.y);  // a mirrored element: negative determinants
  const Nodes good = random_hex(rng, 1e5, 1.0);
  const V emat = random_emat(rng, false);
  struct Case {
    const char* id;
    const Nodes& n;
    I4 ipsw;
  };
  const Case cases[] = {{"error, print 0", inverted, 0}, {"trace 2", good, 2}, {"trace 4", good, 4}, {"quiet", good, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    modes_cache().reset();
    set_fast(false);
    Weights plain, fast1, fast2;
    const Lines want = printed([&] { plain = wgt330(c.n, emat, {0.2, -0.4, 0.6}, c.ipsw); });
    set_fast(true);
    const Lines got1 = printed([&] { fast1 = wgt330(c.n, emat, {0.2, -0.4, 0.6}, c.ipsw); });
    const Lines got2 = printed([&] { fast2 = wgt330(c.n, emat, {0.2, -0.4, 0.6}, c.ipsw); });
    EXPECT_EQ(got1, want);
    EXPECT_EQ(got2, want);
    expect_same(fast1, plain);
    expect_same(fast2, plain);
    EXPECT_EQ(modes_cache().hits, c.ipsw < 2 && plain.ierr == 0 ? 1u : 0u);
  }
}

// LHEX31's own words with and without the products over the zero rows: every integration order and mode
// option, exact zeros of a box (structural and cancelled), signed zeros and non-finite materials.
std::vector<std::pair<Nodes, V>> awkward_inputs() {
  std::mt19937_64 rng(3);
  std::vector<std::pair<Nodes, V>> inputs;
  for (double offset : {0.0, 1e5})
    for (double size : {1e-3, 1.0, 1e3}) inputs.push_back({random_hex(rng, offset, size), random_emat(rng, true)});
  Nodes box;
  for (std::size_t k = 0; k < 8; ++k) {
    box.x.push_back(1e5 + Hex8::xi_sign[k]);
    box.y.push_back(1e5 + 0.5 * Hex8::et_sign[k]);
    box.z.push_back(-1e5 + 2.0 * Hex8::ze_sign[k]);
  }
  V zeros = random_emat(rng, false);
  zeros[3 + 6 * 0] = -0.0;
  V infinite = random_emat(rng, false);
  infinite[5 + 6 * 5] = std::numeric_limits<double>::infinity();
  V nan = random_emat(rng, true);
  nan[2 + 6 * 1] = std::numeric_limits<double>::quiet_NaN();
  V huge = random_emat(rng, true);
  for (double& v : huge) v *= 1e305;  // finite, but E B overflows
  for (const V& m : {zeros, infinite, nan, huge}) inputs.push_back({box, m});
  inputs.push_back({box, zeros});
  return inputs;
}

TEST(Hex8ModesFast, StiffnessOverNonzeroRowsIsThePlainWords) {
  const std::vector<std::pair<Nodes, V>> inputs = awkward_inputs();
  for (std::size_t i = 0; i < inputs.size(); ++i)
    for (I4 nip : {2, 3})
      for (I4 iop : {0, 1}) {
        SCOPED_TRACE(std::to_string(i) + " nip " + std::to_string(nip) + " iop " + std::to_string(iop));
        auto run = [&](bool sparse) {
          modes_cache().sparse = sparse;
          V sk(576, -5), a1(216, -5), a2(81, -5), kf(33 * 33, -5), eb(6 * 33, -5);
          I4 ierr = 99;
          LHEX31(sk, a1, a2, inputs[i].second, inputs[i].first.x, inputs[i].first.y, inputs[i].first.z, nip, iop, kf,
                 eb, 3, 6, -1, ierr);
          V all = sk;
          for (const V* v : {&a1, &a2, &kf, &eb}) all.insert(all.end(), v->begin(), v->end());
          all.push_back(ierr);
          return bits(all);
        };
        EXPECT_EQ(run(true), run(false));
      }
}

// A cache miss computes A1 without SK (no K_uu block, no E B of the displacements), or from the entries
// the condensation reads alone (direct): the words, status and lines of LHEX31 with two points and the
// modes, sparse and plain, on the awkward inputs, a mirrored element (-2) and a negative material (-3).
TEST(Hex8ModesFast, CondensationWithoutStiffnessIsLhex31sA1) {
  std::vector<std::pair<Nodes, V>> inputs = awkward_inputs();
  std::pair<Nodes, V> mirrored = inputs[1], negative = inputs[2];
  std::swap(mirrored.first.x, mirrored.first.y);
  for (double& v : negative.second) v = -v;
  inputs.push_back(mirrored);
  inputs.push_back(negative);
  // Damaged geometry: one node pulled through the opposite face (negative at that corner alone), a NaN
  // and an infinite coordinate, a flat element (zero determinants everywhere).
  std::pair<Nodes, V> pulled = inputs[1], nan_node = inputs[3], inf_node = inputs[4], flat = inputs[2];
  pulled.first.x[6] = 2 * pulled.first.x[0] - pulled.first.x[6];
  pulled.first.y[6] = 2 * pulled.first.y[0] - pulled.first.y[6];
  pulled.first.z[6] = 2 * pulled.first.z[0] - pulled.first.z[6];
  nan_node.first.y[3] = std::numeric_limits<double>::quiet_NaN();
  inf_node.first.z[5] = -std::numeric_limits<double>::infinity();
  for (double& v : flat.first.z) v = 7;
  for (const auto& d : {pulled, nan_node, inf_node, flat}) inputs.push_back(d);
  std::set<I4> statuses;
  for (std::size_t i = 0; i < inputs.size(); ++i)
    for (int way = 0; way < 3; ++way) {
      const bool sparse = way > 0, direct = way > 1;
      SCOPED_TRACE(std::to_string(i) + (direct ? " direct" : sparse ? " sparse" : " plain"));
      const Nodes& n = inputs[i].first;
      const V& emat = inputs[i].second;
      modes_cache().sparse = sparse;
      modes_cache().direct = direct;
      V sk(576, -5), a1(216, -5), a2(81, -5), kf(33 * 33, -5), eb(6 * 33, -5);
      I4 want_ierr = 99;
      const Lines want = printed([&] { LHEX31(sk, a1, a2, emat, n.x, n.y, n.z, 2, 1, kf, eb, 3, 6, 0, want_ierr); });
      modes_cache().reset();
      std::array<double, 216> got{};
      got.fill(-5);
      I4 ierr = 99;
      const Lines lines = printed([&] { hex8_condensation(got, emat, n.x, n.y, n.z, 3, 6, 0, ierr); });
      EXPECT_EQ(modes_cache().misses, 1u);
      EXPECT_EQ(ierr, want_ierr);
      EXPECT_EQ(lines, want);
      if (ierr == 0) {
        EXPECT_EQ(bits(V(got.begin(), got.end())), bits(a1));
      }
      statuses.insert(ierr);
    }
  set_fast(true);
  EXPECT_EQ(statuses, (std::set<I4>{-3, -2, 0}));
}

}  // namespace

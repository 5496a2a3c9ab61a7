// elemgeom/hex8_modes.cpp: stiffness of the 8-node hexahedron (LHEX31), optionally with three
// incompatible bending modes per direction condensed out. The modes' derivatives use the Jacobian at the
// element centre and their contributions the centre determinant, so a constant-strain field excites none.
// The condensation WGT330 needs (A1 alone) is summed from the few entries of the stiffness it reads, with
// LHEX31's words; LHEX31 itself serves where that declines and where its trace is printed.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "elemgeom/elemgeom.hpp"
#include "elemgeom/geometries.hpp"
#include "elemgeom/hex8_jacobian.hpp"
#include "elemgeom/listing.hpp"
#include "elemgeom/spans.hpp"
#include "platform/blas_lapack.hpp"

namespace elemgeom {

namespace {

using namespace listing;

constexpr std::size_t LD = 33;  // leading dimension of KF whatever the degrees of freedom used

// The elasticity matrix with rows and columns 5 and 6 exchanged: strain order xx, yy, zz, xy, zx, yz.
std::array<double, 36> reorder(Reals EMAT) {
  constexpr std::size_t p[6] = {0, 1, 2, 3, 5, 4};
  std::array<double, 36> e{};
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 0; j < 6; ++j) e[i + 6 * j] = EMAT[p[i] + 6 * p[j]];
  return e;
}

// Column of the strain-displacement matrix for translation DIR (0 x, 1 y, 2 z) of a function with
// Cartesian derivatives D, rows xx, yy, zz, xy, zx, yz.
std::array<double, 6> b_column(const std::array<double, 3>& d, std::size_t dir) {
  const double a = d[0], b = d[1], c = d[2];
  switch (dir) {
    case 0: return {a, 0, 0, b, c, 0};
    case 1: return {0, b, 0, a, 0, c};
    default: return {0, 0, c, 0, a, b};
  }
}

// The nonzero rows K (ascending) of b_column(D, DIR) and their values V. A product with one of its zero
// rows is +0 or -0 while the other factor is finite, and adding a zero to a sum that starts at +0 leaves
// every partial sum as it was (such a sum is never -0): the sums over the nonzero rows alone are the same
// words as LHEX31's full ones whenever the other factors are finite.
struct NonZeros {
  std::size_t k[3];
  double v[3];
};
constexpr NonZeros b_nonzeros(const std::array<double, 3>& d, std::size_t dir) {
  switch (dir) {
    case 0: return {{0, 3, 4}, {d[0], d[1], d[2]}};
    case 1: return {{1, 3, 5}, {d[1], d[0], d[2]}};
    default: return {{2, 4, 5}, {d[2], d[0], d[1]}};
  }
}

bool all_finite(const double* v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// Cartesian derivatives from natural ones: d/dx_c = sum_i AJINV(c, i) d/dxi_i.
std::array<double, 3> cartesian(const std::array<double, 9>& ajinv, const std::array<double, 3>& dn) {
  std::array<double, 3> d{};
  for (std::size_t c = 0; c < 3; ++c)
    for (std::size_t i = 0; i < 3; ++i) d[c] += ajinv[c + 3 * i] * dn[i];
  return d;
}

struct Report {
  Out o;
  Reals XG, YG, ZG;
  I4 NIP, IOP, IDE, IW, IPSW;

  void parameters() const {
    o.blank();
    coordinate_lines(o, XG, YG, ZG, 8, 2);
    o.line("     NIP      : " + iw(NIP, 5));
    o.line("     IOP      : " + iw(IOP, 5));
    o.line("     IDE      : " + iw(IDE, 5));
    o.line("     IW       : " + iw(IW, 5));
    o.line("     IPSW     : " + iw(IPSW, 5));
  }
  void error(I4 ierr, const std::array<double, 36>& e) const {
    if (IPSW < 0) return;
    o.blank();
    o.line(" *** ERROR RETURN FROM LHEX31");
    o.line("     ERROR FLAG = " + iw(ierr, 3));
    o.line("     WITH INPUT PARAMETERS:");
    o.line("     ELASTICITY MATRIX ");
    PRMS30(e, 6, 6, IW);
    parameters();
    o.blank();
    o.line(" LEAVING SUBROUTINE LHEX31");
  }
};

}  // namespace

void LHEX31(RealsOut SK, RealsOut A1, RealsOut A2, Reals EMAT, Reals XG, Reals YG, Reals ZG, I4 NIP, I4 IOP,
            RealsOut KF, RealsOut EB, I4 IDE, I4 IW, I4 IPSW, I4& IERR) {
  const bool modes = IOP >= 1;
  if (!all_hold(576, {SK.size()}) || !all_hold(36, {EMAT.size()}) || !all_hold(8, {XG.size(), YG.size(), ZG.size()}) ||
      !all_hold(LD * LD, {KF.size()}) || !all_hold(6 * LD, {EB.size()}) ||
      (modes && (!all_hold(216, {A1.size()}) || !all_hold(81, {A2.size()})))) {
    IERR = SHORT_ARRAY;
    return;
  }
  const std::array<double, 36> e = reorder(EMAT);
  const Report rep{Out(IW), XG, YG, ZG, NIP, IOP, IDE, IW, IPSW};
  if (IPSW >= 2) {
    rep.o.blank();
    rep.o.line(rule());
    rep.o.line(" ENTERING SUBROUTINE LHEX31");
    rep.o.line("     WITH INPUT PARAMETERS:");
    rep.o.line("     ELASTICITY MATRIX ");
    PRMS30(EMAT, 6, 6, IW);
    PRMS30(e, 6, 6, IW);
    rep.parameters();
  }
  if (NIP != 2 && NIP != 3) {
    IERR = -1;
    rep.error(IERR, e);
    return;
  }
  IERR = 0;
  if (inverted_corner(21, XG, YG, ZG) != 0) {
    IERR = -2;
    rep.error(IERR, e);
    return;
  }
  double gx[3] = {}, gw[3] = {};
  GAUS30(gx, gw, NIP);
  std::array<double, 9> j0inv{};
  double d0 = 0;
  if (modes) LHJA30(j0inv, XG, YG, ZG, 0, 0, 0, d0, 1);
  const std::size_t nf = modes ? 11 : 8, ndof = 3 * nf;
  for (std::size_t s = 0; s < ndof; ++s) std::fill_n(KF.begin() + static_cast<std::ptrdiff_t>(LD * s), ndof, 0.0);
  const auto n = static_cast<std::size_t>(NIP);
  for (std::size_t kz = 0; kz < n; ++kz)
    for (std::size_t ky = 0; ky < n; ++ky)
      for (std::size_t kx = 0; kx < n; ++kx) {
        const double xi = gx[kx], et = gx[ky], ze = gx[kz], w = gw[kx] * gw[ky] * gw[kz];
        std::array<double, 9> jinv{};
        double d = 0;
        LHJA30(jinv, XG, YG, ZG, xi, et, ze, d, 1);
        // Cartesian derivatives of the 11 functions and the determinant each is integrated with.
        std::array<std::array<double, 3>, 11> cd{};
        std::array<double, 11> scale{};
        const Hex8::Derivs dn = Hex8::dshape({xi, et, ze});
        for (std::size_t f = 0; f < 8; ++f) {
          cd[f] = cartesian(jinv, dn[f]);
          scale[f] = d;
        }
        if (modes) {
          cd[8] = cartesian(j0inv, {-2 * xi, 0, 0});
          cd[9] = cartesian(j0inv, {0, -2 * et, 0});
          cd[10] = cartesian(j0inv, {0, 0, -2 * ze});
          scale[8] = scale[9] = scale[10] = d0;
        }
        // EB = E B (times the function's determinant), one column per degree of freedom.
        for (std::size_t f = 0; f < nf; ++f)
          for (std::size_t dir = 0; dir < 3; ++dir) {
            double* out = &EB[6 * (3 * f + dir)];
            const std::array<double, 6> b = b_column(cd[f], dir);
            for (std::size_t r = 0; r < 6; ++r) {
              double v = 0;
              for (std::size_t k = 0; k < 6; ++k) v += e[r + 6 * k] * b[k];
              out[r] = v * scale[f];
            }
          }
        // KF += B^T EB w for the blocks on and above the block diagonal, summed into the mirror entry
        // KF(s, r), s >= r, so that the innermost loop runs along a column.
        for (std::size_t fr = 0; fr < nf; ++fr)
          for (std::size_t dr = 0; dr < 3; ++dr) {
            const std::size_t r = 3 * fr + dr;
            double* column = &KF[LD * r];
            const std::array<double, 6> b = b_column(cd[fr], dr);
            for (std::size_t s = 3 * fr; s < ndof; ++s) {
              double v = 0;
              for (std::size_t k = 0; k < 6; ++k) v += b[k] * EB[k + 6 * s];
              column[s] += v * w;
            }
          }
      }
  for (std::size_t s = 0; s < ndof; ++s)
    for (std::size_t r = 0; r < s; ++r) KF[r + LD * s] = KF[s + LD * r];

  if (!modes) {
    for (std::size_t s = 0; s < 24; ++s)
      for (std::size_t r = 0; r < 24; ++r) SK[r + 24 * s] = KF[r + LD * s];
  } else {
    // Static condensation: A2 = K_aa^-1 by a Cholesky solve, A1 = K_ua A2, SK = K_uu - A1 K_au.
    std::array<double, 81> kaa{};
    for (std::size_t s = 0; s < 9; ++s) {
      for (std::size_t r = 0; r < 9; ++r) {
        kaa[r + 9 * s] = KF[24 + r + LD * (24 + s)];
        A2[r + 9 * s] = r == s ? 1.0 : 0.0;
      }
    }
    const int nine = 9;
    int info = 0;
    dposv_("L", &nine, &nine, kaa.data(), &nine, A2.data(), &nine, &info, 1);
    if (info != 0) {
      IERR = -3;
      rep.error(IERR, e);
      return;
    }
    for (std::size_t k = 0; k < 9; ++k)
      for (std::size_t r = 0; r < 24; ++r) {
        double v = 0;
        for (std::size_t m = 0; m < 9; ++m) v += KF[r + LD * (24 + m)] * A2[m + 9 * k];
        A1[r + 24 * k] = v;
      }
    for (std::size_t s = 0; s < 24; ++s)
      for (std::size_t r = 0; r <= s; ++r) {
        double v = KF[r + LD * s];
        for (std::size_t k = 0; k < 9; ++k) v -= A1[r + 24 * k] * KF[24 + k + LD * s];
        SK[r + 24 * s] = v;
        SK[s + 24 * r] = v;
      }
  }
  if (IPSW >= 2) {
    rep.o.blank();
    rep.o.line(" LEAVING SUBROUTINE LHEX31");
  }
  if (IPSW >= 3) {
    rep.o.line("     WITH OUTPUT PARAMETERS:");
    rep.o.line("     IERR   = " + iw(IERR, 6));
    rep.o.line("     ELEMENT STIFFNESS MATRIX : ");
    PRMS30(SK, 24, 24, IW);
  }
  if (IPSW >= 4 && modes) {
    rep.o.blank();
    rep.o.line("     A1 AND A2 MATRIX: ");
    PRMS30(A1, 24, 9, IW);
    PRMS30(A2, 9, 9, IW);
  }
}

namespace {

// OUT[m] += (b_nonzeros(D, DIR) . rows of EM) W for the ten lanes m: the sums condensed_a1 adds to a row of
// K_ua, with the direction's nonzero rows fixed.
template <std::size_t Dir>
inline void add_row(const std::array<double, 3>& d, const double (&em)[6][10], double w, double* out) {
  constexpr NonZeros rows = b_nonzeros({0, 0, 0}, Dir);
  const NonZeros b = b_nonzeros(d, Dir);
  const double *e0 = em[rows.k[0]], *e1 = em[rows.k[1]], *e2 = em[rows.k[2]];
  for (std::size_t m = 0; m < 10; ++m) {
    double v = 0;
    v += b.v[0] * e0[m];
    v += b.v[1] * e1[m];
    v += b.v[2] * e2[m];
    out[m] += v * w;
  }
}

// A1 of LHEX31 (NIP 2, IOP 1) from the entries of KF that the condensation reads: K_ua (the mode rows of
// the displacement columns, mirrored into A1's product) and the lower triangle of K_aa (the Cholesky solve
// reads no other). Each is the sum, point by point, of the terms LHEX31 adds to it, over the strain
// matrix's nonzero rows (the same words while every factor is finite); the entries LHEX31 computes beside
// them are never read for A1. False (A1 then undefined) wherever the words could differ or LHEX31 fails: a
// material or E B not finite, a negative determinant at a node, K_aa not positive definite; the caller
// then runs LHEX31.
bool condensed_a1(std::span<double, 216> A1, Reals EMAT, Reals XG, Reals YG, Reals ZG) {
  const std::array<double, 36> e = reorder(EMAT);
  if (!all_finite(e.data(), e.size())) return false;
  // The Jacobians (LHJA30's words) from the element's edges, taken once.
  const Hex8Edges edges(XG.data(), YG.data(), ZG.data());
  if (edges.inverted_corner() != 0) return false;
  double gx[3] = {}, gw[3] = {};
  GAUS30(gx, gw, 2);
  M3 j0inv{};
  double d0 = 0;
  edges.inverse(0, 0, 0, j0inv, d0);
  // kua[r][m]: KF(24 + m, r) for displacement r; kaa_lower[j][i]: KF(24 + i, 24 + j), i >= j. em[k][m]: row
  // k of the E B column of mode degree of freedom m at the current point. Column 10 of kua and em is a
  // spare lane (zero), never read.
  double kua[24][10] = {}, kaa_lower[9][9] = {}, em[6][10] = {};
  for (std::size_t kz = 0; kz < 2; ++kz)
    for (std::size_t ky = 0; ky < 2; ++ky)
      for (std::size_t kx = 0; kx < 2; ++kx) {
        const double xi = gx[kx], et = gx[ky], ze = gx[kz], w = gw[kx] * gw[ky] * gw[kz];
        M3 jinv{};
        double d = 0;
        edges.inverse(xi, et, ze, jinv, d);
        std::array<std::array<double, 3>, 11> cd{};
        const Hex8::Derivs dn = Hex8::dshape({xi, et, ze});
        for (std::size_t f = 0; f < 8; ++f) cd[f] = cartesian(jinv, dn[f]);
        cd[8] = cartesian(j0inv, {-2 * xi, 0, 0});
        cd[9] = cartesian(j0inv, {0, -2 * et, 0});
        cd[10] = cartesian(j0inv, {0, 0, -2 * ze});
        double finite = 0;  // x - x summed: 0 while every E B word is finite
        for (std::size_t f = 8; f < 11; ++f)
          for (std::size_t dir = 0; dir < 3; ++dir) {
            const NonZeros b = b_nonzeros(cd[f], dir);
            const std::size_t m = 3 * (f - 8) + dir;
            for (std::size_t r = 0; r < 6; ++r) {
              double v = 0;
              v += e[r + 6 * b.k[0]] * b.v[0];
              v += e[r + 6 * b.k[1]] * b.v[1];
              v += e[r + 6 * b.k[2]] * b.v[2];
              em[r][m] = v * d0;
              finite += em[r][m] - em[r][m];
            }
          }
        if (!(finite == 0)) return false;
        // K_ua: all ten lanes (the tenth a spare) in one fixed-length loop, the three directions of a
        // function with their nonzero rows known.
        for (std::size_t fr = 0; fr < 8; ++fr) {
          add_row<0>(cd[fr], em, w, kua[3 * fr]);
          add_row<1>(cd[fr], em, w, kua[3 * fr + 1]);
          add_row<2>(cd[fr], em, w, kua[3 * fr + 2]);
        }
        for (std::size_t fr = 8; fr < 11; ++fr)
          for (std::size_t dr = 0; dr < 3; ++dr) {
            const NonZeros b = b_nonzeros(cd[fr], dr);
            const double *e0 = em[b.k[0]], *e1 = em[b.k[1]], *e2 = em[b.k[2]];
            const std::size_t r = 3 * fr + dr;
            for (std::size_t m = r - 24; m < 9; ++m) {
              double v = 0;
              v += b.v[0] * e0[m];
              v += b.v[1] * e1[m];
              v += b.v[2] * e2[m];
              kaa_lower[r - 24][m] += v * w;
            }
          }
      }
  std::array<double, 81> kaa{}, a2{};
  for (std::size_t j = 0; j < 9; ++j)
    for (std::size_t i = j; i < 9; ++i) kaa[i + 9 * j] = kaa[j + 9 * i] = kaa_lower[j][i];
  for (std::size_t k = 0; k < 9; ++k) a2[k + 9 * k] = 1.0;
  const int nine = 9;
  int info = 0;
  dposv_("L", &nine, &nine, kaa.data(), &nine, a2.data(), &nine, &info, 1);
  if (info != 0) return false;
  // A1 = K_ua A2, each entry summed over m in order; by columns of K_ua so that the rows run side by side.
  double kau[9][24];
  for (std::size_t m = 0; m < 9; ++m)
    for (std::size_t r = 0; r < 24; ++r) kau[m][r] = kua[r][m];
  for (std::size_t k = 0; k < 9; ++k) {
    double v[24] = {};
    for (std::size_t m = 0; m < 9; ++m)
      for (std::size_t r = 0; r < 24; ++r) v[r] += kau[m][r] * a2[m + 9 * k];
    std::copy_n(v, 24, A1.begin() + static_cast<std::ptrdiff_t>(24 * k));
  }
  return true;
}

}  // namespace

void hex8_condensation(std::span<double, 216> A1, Reals EMAT, Reals XG, Reals YG, Reals ZG, I4 IDE, I4 IW, I4 IPSW,
                       I4& IERR) {
  if (IPSW < 2 && EMAT.size() >= 36 && XG.size() >= 8 && YG.size() >= 8 && ZG.size() >= 8 &&
      condensed_a1(A1, EMAT, XG, YG, ZG)) {
    IERR = 0;
    return;
  }
  // LHEX31's work arrays, for the element where the short sums decline (it then fails, or takes a
  // material or product that is not finite) and for its trace.
  struct Work {
    std::array<double, 576> sk;
    std::array<double, 81> a2;
    std::array<double, LD * LD> kf;
    std::array<double, 6 * LD> eb;
  };
  Work w{};
  LHEX31(w.sk, A1, w.a2, EMAT, XG, YG, ZG, 2, 1, w.kf, w.eb, IDE, IW, IPSW, IERR);
}

}  // namespace elemgeom

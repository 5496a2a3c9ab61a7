// tests/transfer/displacement_fixture.hpp: coupled nodes on a global hexahedron's nodes and five basic cases of
// its nodes' displacements (each value a linear field of node, case and component), written case after case or
// node after node; for the tests of the displacements read where needed and read ahead.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dhs/dhs.hpp"
#include "ifrecords/record_io.hpp"
#include "search_fixture.hpp"
#include "setup/app_fixture.hpp"

namespace transfer_test {

constexpr double X0 = 100000.0, Y0 = 50000.0;

/// A coupled node with scalar weights W (IMA 1) on the element's nodes 1..8, NDOF and the transformation T.
inline I4 coupled(const std::array<float, 8>& w, I4 ndof, const std::array<float, 16>& T) {
  I4 t = 0, tw = 0;
  const I4 gel = setup_test::field("LGC.GEL", t), ima = setup_test::field("LGC.IMA", t), nwa = setup_test::field("LGC.NWA", t),
           eno = setup_test::field("LGC.ENO", t), dof = setup_test::field("LGC.DOF", t), trn = setup_test::field("LGC.TRN", t),
           nwe = setup_test::field("LGW.NWE", tw);
  coupling_node({float(X0 + 1), float(Y0 + 1), 1}, 7);
  const I4 rec = setup_test::records("LGC").back();
  I4 weights = -1, s = 0, n = 8, one = 1;
  const std::array<I4, 1> lengths{8}, fields{nwe};
  ds::DSRECV(tw, 1, lengths, fields, weights, s);
  std::array<float, 8> wv = w;
  ds::DSXRA1(ds::JPUT, tw, weights, nwe, wv, 8, n);
  std::array<I4, 4> g{1, 1001, 1, 21};
  std::array<I4, 27> nodes{1, 2, 3, 4, 5, 6, 7, 8};
  std::array<I4, 2> d{ndof, ndof == 6 ? 111111 : 111};
  std::array<float, 16> tm = T;
  n = 4;
  ds::DSXIA1(ds::JPUT, t, rec, gel, g, 4, n);
  ds::DSXIV1(ds::JPUT, t, rec, ima, one);
  ds::DSXIV1(ds::JPUT, t, rec, nwa, weights);
  n = 8;
  ds::DSXIA1(ds::JPUT, t, rec, eno, nodes, 27, n);
  n = 2;
  ds::DSXIA1(ds::JPUT, t, rec, dof, d, 2, n);
  n = 16;
  ds::DSXRA1(ds::JPUT, t, rec, trn, tm, 16, n);
  return rec;
}

inline const std::array<float, 16> kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

/// A coupled node on each of the hexahedron's nodes 1..8 alone (weight 1), with 6 DOFs in the global axes.
inline std::vector<I4> on_each_node() {
  std::vector<I4> recs;
  for (int k = 1; k <= 8; ++k) {
    std::array<float, 8> w{};
    w[static_cast<std::size_t>(k - 1)] = 1;
    recs.push_back(coupled(w, 6, kIdentity));
  }
  return recs;
}

// Five basic cases of one hexahedron, each value a linear field of node, case and component.
inline float case_field(int k, int r, int c) { return float(k + 10 * r) + 0.125f * float(c); }

/// R1.VIN of the five cases' records, written node after node or case after case, without the records MISSING
/// leaves out; the pointer table entry of the record (BEYOND case, node) holds a place far beyond the file's end.
/// Result set 1 selected, with the print switch PRINT.
template <class Missing>
void five_cases(bool by_node, Missing missing, std::array<int, 2> beyond = {0, 0}, I4 print = 1) {
  std::vector<std::array<double, 3>> corners;
  std::vector<Element> elements{hexahedron(corners, X0, Y0, 0, 10)};
  global_model(corners, elements, [&] {
    for (int r = 2; r <= 5; ++r) put("RDRESREF", F{6, float(r), 1, float(r), 0, 0});
    I4 ierr = 0;
    put("RDNODRES", F{9, 1, 6, 1, 2, 3, 4, 5, 6});
    ifrecords::PTAB73("RVNODDIS", std::array<I4, 3>{5, 8, 0}, 2, ierr);
    for (int a = 1; a <= (by_node ? 8 : 5); ++a)
      for (int b = 1; b <= (by_node ? 5 : 8); ++b) {
        const int k = by_node ? a : b, r = by_node ? b : a;
        if (missing(k, r)) continue;
        F rec{11, float(r), float(k), 1, 0};
        for (int c = 0; c < 6; ++c) rec.push_back(case_field(k, r, c));
        put("RVNODDIS", rec);
      }
    if (beyond[0] > 0) {
      ifrecords::I8 ind = 0;
      I4 nref = 0, gt = 0;
      ifrecords::FGRO73("RVNODDIS", ind, nref, gt, ierr);
      ifrecords::I8 entry = ifrecords::rdir73().table_entry(ind, 2, {beyond[0], beyond[1], 0});
      const ifrecords::I8 file = ifrecords::rdir73().at(ind, ifrecords::IFTAB);
      // The entry is damaged on the file behind the library's back: the table the puts hold goes there first.
      ASSERT_TRUE(ifrecords::detail::release_held(file, entry, 1));
      dhs::MAWI02(file, entry, 1, std::array<std::int64_t, 1>{std::int64_t{1} << 32});
      ASSERT_EQ(dhs::dhscom().IERR, 0);
    }
  });
  I4 one = 1, ierr = 0;
  ifrecords::CSEL73(one, ierr);
  ifrecords::rfil73().print_switch = print;
}


/// R1.VIN of SETS result sets 1, 2, ..., each a hexahedron of eight nodes (set s's at X0 + 10 (s - 1)) of material 1
/// with the RDRESREF record of case 1, and the records EXTRA(s) puts; then the global set-up of a run.
template <class Extra>
void global_sets(int sets, Extra extra) {
  std::string word = "NEW     ";
  ifrecords::OPEN73(1, "", "R1", ".VIN", word);
  ASSERT_NE(word.substr(0, 5), "ERROR");
  I4 ierr = 0;
  for (int s = 1; s <= sets; ++s) {
    std::vector<std::array<double, 3>> corners;
    const Element e = hexahedron(corners, X0 + 10.0 * (s - 1), Y0, 0, 10);
    put("IDENT", F{5, 1, 1, 0, 0});
    for (std::size_t n = 0; n < corners.size(); ++n) {
      put("GNODE", F{5, float(100 + n + 1), float(n + 1), 6, 123456});
      put("GCOORD", F{5, float(n + 1), float(corners[n][0]), float(corners[n][1]), float(corners[n][2])});
    }
    F element{0, 1001, 1, float(e.type), 0};
    for (const int n : e.nodes) element.push_back(float(n));
    element[0] = float(element.size());
    put("GELMNT1", element);
    put("GELREF1", F{13, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    put("MISOSEL", F{5, 1, 2.1e11f, 0.3f, 7850});
    put("RDRESREF", F{6, 1, 1, 1, 0, 0});
    extra(s);
    ifrecords::PSEL73(s, ierr);
    ASSERT_EQ(ierr, 0);
    ifrecords::RSEL73(ierr);
  }
  ifrecords::CLOS73(0, ierr);
  setup::KDCSET(1, runenv::fit("", 512), runenv::fit("R1", 512), runenv::fit(".VIN", 512), ierr);
  ASSERT_EQ(ierr, 0);
}

}  // namespace transfer_test

// tests/transfer/search_fixture.hpp: a global model written into R1.VIN (one superelement, its elements,
// nodes and materials), set up as a DISPLAS run sets it up, and coupling nodes entered into LGC.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ds/ds.hpp"
#include "ifrecords/ifrecords.hpp"
#include "setup/app_fixture.hpp"
#include "setup/run_parameters.hpp"
#include "setup/steps.hpp"
#include "transfer/transfer.hpp"

namespace transfer_test {

using setup_test::I4;
using F = std::vector<float>;

/// The search's and transfer's settings of the run parameters as the test set them, with tolerance TOL.
inline transfer::Settings settings(float tol = 0) { return transfer::settings(setup::kdparm(), tol); }

inline void put(const char* name, const F& rec) {
  I4 ierr = 0, maxw = static_cast<I4>(rec.size());
  ifrecords::PRES73(name, maxw, rec, maxw, ierr);
  ASSERT_GE(ierr, 0) << name;
}

/// Passes every record whole.
struct Whole {
  const F& operator()(const char*, const F& rec) const { return rec; }
};

struct Element {
  int type;
  std::vector<int> nodes;
  std::vector<float> reference{};  // its GELREF1 record when not the plain one of material 1
};

/// R1.VIN with the nodes (internal numbers 1, 2, ...) and elements given, every element of material 1
/// (isotropic, E 2.1e11, nu 0.3) unless its GELREF1 record is given; EXTRA adds records of the caller.
/// Every record passes through WRITTEN (as it is, or cut short) on its way. Then the global set-up of a run.
template <class Extra, class Written = Whole>
void global_model(const std::vector<std::array<double, 3>>& nodes, const std::vector<Element>& elements, Extra extra,
                  Written written = {}) {
  std::string word = "NEW     ";
  ifrecords::OPEN73(1, "", "R1", ".VIN", word);
  ASSERT_NE(word.substr(0, 5), "ERROR");
  auto put = [&](const char* name, const F& rec) { transfer_test::put(name, written(name, rec)); };
  put("IDENT", F{5, 1, 1, 0, 0});
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    put("GNODE", F{5, float(100 + n + 1), float(n + 1), 6, 123456});
    put("GCOORD", F{5, float(n + 1), float(nodes[n][0]), float(nodes[n][1]), float(nodes[n][2])});
  }
  for (std::size_t e = 0; e < elements.size(); ++e) {
    F rec{0, float(1000 + e + 1), float(e + 1), float(elements[e].type), 0};
    for (int n : elements[e].nodes) rec.push_back(float(n));
    rec[0] = float(rec.size());
    put("GELMNT1", rec);
    put("GELREF1", elements[e].reference.empty() ? F{13, float(e + 1), 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}
                                                 : F(elements[e].reference.begin(), elements[e].reference.end()));
  }
  put("MISOSEL", F{5, 1, 2.1e11f, 0.3f, 7850});
  put("RDRESREF", F{6, 1, 1, 1, 0, 0});
  extra();
  I4 ierr = 0;
  ifrecords::PSEL73(1, ierr);
  ifrecords::RSEL73(ierr);
  ifrecords::CLOS73(0, ierr);
  setup::KDCSET(1, runenv::fit("", 512), runenv::fit("R1", 512), runenv::fit(".VIN", 512), ierr);
  ASSERT_EQ(ierr, 0);
}

inline void global_model(const std::vector<std::array<double, 3>>& nodes, const std::vector<Element>& elements) {
  global_model(nodes, elements, [] {});
}

/// A coupling node at P (top-level coordinates) with external number EXT.
inline void coupling_node(const std::array<float, 3>& p, I4 ext) {
  I4 t = 0;
  const I4 xyz = setup_test::field("LGC.XYZ", t), nod = setup_test::field("LGC.NOD", t),
           trn = setup_test::field("LGC.TRN", t), gel = setup_test::field("LGC.GEL", t);
  I4 rec = -1, s = 0;
  ds::DSRECN(t, rec, s);
  ASSERT_EQ(s, 0);
  std::array<float, 3> x = p;
  std::array<I4, 3> n{1, 1, ext};
  std::array<float, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::array<I4, 4> none{-1, 0, 0, 0};
  I4 len = 3;
  ds::DSXRA1(ds::JPUT, t, rec, xyz, x, 3, len);
  len = 3;
  ds::DSXIA1(ds::JPUT, t, rec, nod, n, 3, len);
  len = 16;
  ds::DSXRA1(ds::JPUT, t, rec, trn, identity, 16, len);
  len = 4;
  ds::DSXIA1(ds::JPUT, t, rec, gel, none, 4, len);
}

/// An 8-node hexahedron's corners (LHEX order) of the box [x0, x0 + a] x [y0, y0 + a] x [z0, z0 + a]; the
/// node numbers are FIRST .. FIRST + 7 in NODES.
inline Element hexahedron(std::vector<std::array<double, 3>>& nodes, double x0, double y0, double z0, double a) {
  const int corner[8][3] = {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
  Element e{21, {}};
  for (const auto& c : corner) {
    nodes.push_back({x0 + a * c[0], y0 + a * c[1], z0 + a * c[2]});
    e.nodes.push_back(static_cast<int>(nodes.size()));
  }
  return e;
}

}  // namespace transfer_test

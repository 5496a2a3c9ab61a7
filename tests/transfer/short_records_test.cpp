// Records of the global results file that end before the last word their reader takes: each is refused
// as a read that failed, with the reader's box for that record and the record library's status for a
// record too short (-7356), instead of words that an earlier record left in the buffer.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "search_fixture.hpp"
#include "common/test_support.hpp"
#include "setup/cut_records.hpp"
#include "setup/run_parameters.hpp"
#include "transfer/displacements.hpp"
#include "transfer/transfer.hpp"

namespace {

using namespace transfer_test;
using setup_test::AppRun;

constexpr double X0 = 100000.0, Y0 = 50000.0;

enum class Reader {
  kMaterial,       // KDDMAT of element SUBJECT
  kLayers,         // THILAY of layer set 5
  kMatching,       // KDMTCH over a beam and a shell (KDFELM)
  kBox,            // KDBNBX over one hexahedron
  kDisplacements,  // KDCDIS of node SUBJECT, case 1
  kNodeSystem,     // TRNDIS of node SUBJECT: a stop of the run
};

struct Row {
  const char* id;
  Reader reader;
  int subject;
  setup_test::CutRecord cut;      // the record kind cut, before the last word its reader takes
  std::vector<std::string> says;  // what the listing says of the failure, besides -7356
};

/// R1.VIN of the NODES and ELEMENTS with the records of EXTRA, each as CUT leaves it, set up as a run sets
/// it up; superelement 1 selected.
template <class Extra>
void model(const setup_test::CutRecord& cut, const std::vector<std::array<double, 3>>& nodes,
           const std::vector<Element>& elements, Extra extra) {
  global_model(nodes, elements, extra, cut);
  I4 one = 1, ierr = 0;
  ifrecords::CSEL73(one, ierr);
}

/// Puts a record as CUT leaves it.
auto writer(const setup_test::CutRecord& cut) {
  return [&cut](const char* name, const F& rec) { put(name, cut(name, rec)); };
}

/// An anisotropic material MATNO (its matrix orthotropic) in the common system ITRAN1.
F anisotropic(float matno, float itran1) {
  return F{31, matno, 0, 4, 0.5f, 2, 0, 0, 1, 0, 0, 0, 0.4f, 0, 0, 0, 0, 0.3f, 0, 0, 0, 0, 0, 0.2f, 0, 0, 0, 0, 0, 0, itran1};
}

// Elements 1 to 5 (8-node solids) of materials 2 (isotropic), 5, 4 (in system 7), 5 with MTRSOL naming no
// record of its own, and 5 with MTRSOL naming system 9. Each material record is found after a longer one of
// its group.
I4 material(const setup_test::CutRecord& cut, int element, std::array<double, 36>& D) {
  const auto w = writer(cut);
  std::vector<std::array<double, 3>> nodes;
  std::vector<Element> elements;
  const float matno[5] = {2, 5, 4, 5, 5};
  for (int e = 0; e < 5; ++e) {
    elements.push_back(hexahedron(nodes, X0 + 10 * e, Y0, 0, 10));
    elements.back().reference = {13, float(e + 1), matno[e], 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  }
  model(cut, nodes, elements, [&] {
    w("MISOSEL", F{5, 2, 13, 0.3f, 0});
    w("MORSSOL", anisotropic(4, 7));
    w("MORSSOL", anisotropic(5, 0));
    w("BNTRCOS", F{11, 7, 0, 1, 0, -1, 0, 0, 0, 0, 1});
    w("BNTRCOS", F{11, 9, 0, 1, 0, -1, 0, 0, 0, 0, 1});
    w("MTRSOL", F{3, 4, 0});
    w("MTRSOL", F{3, 5, 9});
  });
  I4 ierr = 9;
  transfer::KDDMAT(D, 1, 1000 + element, element, 21, ierr);
  return ierr;
}

// Layer set 5 of an 8-node layered shell: plate layers 11 and 12 (the second 1.5 above the nodal surface)
// and stiffener 13 of cross-section 41.
I4 layers(const setup_test::CutRecord& cut) {
  const auto w = writer(cut);
  model(cut, {}, {}, [&] {
    w("GSLAYER", F{6, 5, 3, 11, 12, 13});
    w("GSLPLATE", F{8, 11, 0, 0, 1, 0, 1, 31});
    w("GSLPLATE", F{8, 12, 0, 0, 1, 21, 1, 32});
    w("GSLSTIFF", F{8, 13, 0, 0, 1, 0, 1, 41});
    w("GELTH", F{3, 31, 2});
    w("GELTH", F{3, 32, 1});
    w("GBARM", F{5, 41, 0.5f, 0.2f, 0});
    w("GECC", F{4, 21, 1, 1.5f});
  });
  const double xi[8] = {-1, 0, 1, 1, 1, 0, -1, -1}, et[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
  std::vector<double> xyz(81, 0.0);
  for (std::size_t a = 0; a < 8; ++a) {
    xyz[a] = X0 + 5 * (1 + xi[a]);
    xyz[27 + a] = Y0 + 5 * (1 + et[a]);
  }
  I4 iecc = 0, ierr = 9;
  std::array<double, 8> thk{}, ecz{};
  std::array<double, 24> ecc{};
  transfer::THILAY(1001, 1, 35, 5, 1, 8, xyz, iecc, thk, ecz, ecc, ierr);
  return ierr;
}

// A beam (element 1: cross-section 10, unit vector 30, eccentricity 50) and a 4-node shell (element 2:
// thickness 20, eccentricity 60), both read by the walk over every element.
I4 matching(const setup_test::CutRecord& cut) {
  const auto w = writer(cut);
  const std::vector<std::array<double, 3>> nodes{{X0, Y0, 0},      {X0 + 10, Y0, 0},      {X0, Y0 + 20, 0},
                                                 {X0 + 10, Y0 + 20, 0}, {X0 + 10, Y0 + 30, 0}, {X0, Y0 + 30, 0}};
  std::vector<Element> elements{{15, {1, 2}, {13, 1, 1, 0, 0, 0, 0, 0, 0, 10, 0, 50, 30}},
                                {24, {3, 4, 5, 6}, {13, 2, 1, 0, 0, 0, 0, 0, 0, 20, 0, 60, 0}}};
  model(cut, nodes, elements, [&] {
    w("GBEAMG", F{4, 10, 0, 1e-4f});
    w("GUNIVEC", F{5, 30, 0, 0, 1});
    w("GECCEN", F{5, 50, 0, 0, 0.1f});
    w("GELTH", F{3, 20, 0.1f});
    w("GECCEN", F{5, 60, 0, 0, 0.05f});
  });
  coupling_node({float(X0 + 5), float(Y0 + 25), 0}, 1);
  setup::kdparm().SKIP_BNDBOX = true;
  I4 ierr = 9, nmatch = 0, nnomat = 0;
  transfer::KDMTCH(settings(0.5f), nmatch, nnomat, ierr);
  return ierr;
}

// One hexahedron in a superelement placed by RSUPTRAN, and a coupling node inside it.
I4 box(const setup_test::CutRecord& cut) {
  const auto w = writer(cut);
  std::vector<std::array<double, 3>> nodes;
  const std::vector<Element> elements{hexahedron(nodes, X0, Y0, 0, 10)};
  model(cut, nodes, elements, [&] { w("RSUPTRAN", F{18, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}); });
  coupling_node({float(X0 + 5), float(Y0 + 5), 5}, 1);
  I4 ierr = 9;
  transfer::KDBNBX(0.5f, ierr);
  return ierr;
}

// The displacements of case 1 at the nodes of one hexahedron, node 3's in its own system; node SUBJECT
// weighs 1, the node before it 0.5 (so that its longer record is read first).
void displacement_records(const setup_test::CutRecord& cut, std::vector<std::array<double, 3>>& nodes) {
  const auto w = writer(cut);
  const std::vector<Element> elements{hexahedron(nodes, X0, Y0, 0, 10)};
  model(cut, nodes, elements, [&] {
    w("RDNODRES", F{9, 1, 6, 1, 2, 3, 4, 5, 6});
    I4 ierr = 0;
    const std::array<I4, 3> dims{1, 8, 0};
    ifrecords::PTAB73("RVNODDIS", dims, 2, ierr);
    for (int k = 1; k <= 8; ++k) w("RVNODDIS", F{11, 1, float(k), 1, k == 3 ? 1.0f : 0.0f, 1, 2, 3, 4, 5, 6});
    w("BNDOF", F{4, 3, 9, 0});
    w("BNTRCOS", F{11, 9, 0, -1, 0, 1, 0, 0, 0, 0, 1});
  });
}

I4 displacements(const setup_test::CutRecord& cut, int node) {
  std::vector<std::array<double, 3>> nodes;
  displacement_records(cut, nodes);
  const std::vector<I4> element{1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<float> ws(8, 0.0f), wm(36 * 8, 0.0f);
  ws[static_cast<std::size_t>(node - 2)] = 0.5f;
  ws[static_cast<std::size_t>(node - 1)] = 1.0f;
  std::array<float, 12> v{};
  I4 ndofg = 0, ierr = 9;
  transfer::KDCDIS(8, element, ws, wm, 1, 1, {}, 0, 0, 6, 12, v, ndofg, ierr);
  return ierr;
}

void node_system(const setup_test::CutRecord& cut, int node) {
  std::vector<std::array<double, 3>> nodes;
  displacement_records(cut, nodes);
  const std::array<I4, 6> codes{1, 2, 3, 4, 5, 6};
  std::array<float, 6> comps{1, 2, 3, 4, 5, 6};
  transfer::TRNDIS(node, 0, codes, 6, comps);
}

const char* kMaterialBox = "Could not find material matrix for 8-noded solid element in";
const char* kLayerBox = "Could not find element record for layered shell element";

const Row kRows[] = {
    {"MISOSEL", Reader::kMaterial, 1, {"MISOSEL", {2}, 4}, {kMaterialBox, "RECORD TYPE:MISOSEL"}},
    {"MORSSOL", Reader::kMaterial, 2, {"MORSSOL", {5}, 31}, {kMaterialBox, "RECORD TYPE:MORSSOL"}},
    {"BNTRCOS_common", Reader::kMaterial, 3, {"BNTRCOS", {7}, 11},
     {"Common anisotropic coordinate system for 8-noded solid", "RECORD TYPE:BNTRCOS , WITH REF. NO. (ITRAN1):"}},
    {"MTRSOL", Reader::kMaterial, 4, {"MTRSOL", {4}, 3},
     {"Local anisotropic coordinate system for 8-noded solid", "RECORD TYPE:MTRSOL"}},
    {"BNTRCOS_local", Reader::kMaterial, 5, {"BNTRCOS", {9}, 11},
     {"Local anisotropic coordinate system for 8-noded solid", "RECORD TYPE:BNTRCOS , WITH REFERENCE NO.:"}},
    {"GSLAYER", Reader::kLayers, 0, {"GSLAYER", {5}, 6}, {kLayerBox, "RECORD TYPE:GSLAYER"}},
    {"GSLPLATE", Reader::kLayers, 0, {"GSLPLATE", {12}, 8}, {kLayerBox, "RECORD TYPE:GSLPLATE"}},
    {"GSLSTIFF", Reader::kLayers, 0, {"GSLSTIFF", {13}, 8}, {kLayerBox, "RECORD TYPE:GSLSTIFF"}},
    {"GELTH_layer", Reader::kLayers, 0, {"GELTH", {32}, 3}, {kLayerBox, "RECORD TYPE:GELTH"}},
    {"GBARM", Reader::kLayers, 0, {"GBARM", {41}, 3}, {kLayerBox, "RECORD TYPE:GBARM"}},
    {"GECC", Reader::kLayers, 0, {"GECC", {21}, 4}, {kLayerBox, "RECORD TYPE:GECC"}},
    {"GBEAMG", Reader::kMatching, 0, {"GBEAMG", {10}, 4}, {"Could not find nodal cross section areas for beam"}},
    {"GUNIVEC", Reader::kMatching, 0, {"GUNIVEC", {30}, 5}, {"Could not find unit vector for 2-noded beam element"}},
    {"GECCEN_beam", Reader::kMatching, 0, {"GECCEN", {50}, 5}, {"Could not find nodal eccentricities for beam element"}},
    {"GELTH_shell", Reader::kMatching, 0, {"GELTH", {20}, 3}, {"Could not find nodal thicknesses for shell element"}},
    {"GECCEN_shell", Reader::kMatching, 0, {"GECCEN", {60}, 5}, {"Could not find nodal eccentricities for shell element"}},
    {"RSUPTRAN", Reader::kBox, 0, {"RSUPTRAN", {1}, 18}, {"call to GRES73"}},
    {"GELMNT1", Reader::kBox, 0, {"GELMNT1", {1001}, 13},
     {"ERROR: GELMNT1 ends before the nodes of its element type", "Words:       12, Its type takes:       13"}},
    {"GCOORD", Reader::kBox, 0, {"GCOORD", {3}, 5}, {"call to GRES73"}},
    {"RVNODDIS", Reader::kDisplacements, 2, {"RVNODDIS", {1, 2}, 11},
     {"ERROR: Could not find nodal displacements", "Node:      2", "call to GRES73"}},
    // KDCDIS checks a node's own axes itself: the task stops naming the node, the case and the record.
    {"BNDOF_displacements", Reader::kDisplacements, 3, {"BNDOF", {3}, 3},
     {"ERROR: RVNODDIS in the node's own axes (word 5 = 1), but no BNDOF of the node",
      "Node:      3, Result Case No.:      1, BNDOF:      3", "call to GRES73"}},
    {"BNTRCOS_displacements", Reader::kDisplacements, 3, {"BNTRCOS", {9}, 11},
     {"ERROR: RVNODDIS in the node's own axes (word 5 = 1), but no BNTRCOS of its BNDOF",
      "Node:      3, Result Case No.:      1, BNTRCOS:      9"}},
    {"BNDOF", Reader::kNodeSystem, 3, {"BNDOF", {3}, 3}, {}},
    {"BNTRCOS_node", Reader::kNodeSystem, 3, {"BNTRCOS", {9}, 11}, {}},
};

/// Runs ROW's reader on its model (D: the material matrix of KDDMAT); its status.
I4 run(const Row& row, std::array<double, 36>& D) {
  switch (row.reader) {
    case Reader::kMaterial: return material(row.cut, row.subject, D);
    case Reader::kLayers: return layers(row.cut);
    case Reader::kMatching: return matching(row.cut);
    case Reader::kBox: return box(row.cut);
    case Reader::kDisplacements: return displacements(row.cut, row.subject);
    case Reader::kNodeSystem: node_system(row.cut, row.subject); return 0;
  }
  return 9;
}

void PrintTo(const Row& row, std::ostream* os) { *os << row.id; }

bool said(const std::vector<std::string>& listing, const std::string& text) {
  for (const std::string& l : listing)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

class ShortRecords : public testing::TestWithParam<Row> {};

TEST_P(ShortRecords, AreRefusedWithTheReadersBoxAndTheStatusOfATooShortRecord) {
  const Row& row = GetParam();
  std::array<double, 36> D{};
  if (row.reader == Reader::kNodeSystem) {
    // Results in a node's own system that cannot be turned stop the run.
    keldar_test::ChildTempRoot children;  // the child's folder, which its stop leaves behind
    EXPECT_EXIT(
        {
          AppRun app;
          run(row, D);
        },
        testing::ExitedWithCode(1), "SYSTEM ERROR IN ROUTINE: TRNDIS");
    return;
  }
  AppRun app;
  // Read past its end, the anisotropic record of material 5 takes the common system of material 4's: the
  // matrix comes out turned (D(1,1) 2 in place of its record's 4).
  const I4 ierr = run(row, D);
  if (row.reader == Reader::kMaterial) EXPECT_EQ(ierr, -1) << "D(1,1) " << D[0] << ", D(2,2) " << D[7];
  else EXPECT_EQ(ierr, -1);
  const std::vector<std::string> listing = app.lines();
  for (const std::string& text : row.says) EXPECT_TRUE(said(listing, text)) << text;
  EXPECT_TRUE(said(listing, "-7356"));
}

INSTANTIATE_TEST_SUITE_P(Table, ShortRecords, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.id); });

// The same models with every record whole: each reader succeeds; element 2's matrix is its record's.
const Row kWhole[] = {
    {"material", Reader::kMaterial, 2, {}, {}},      {"layers", Reader::kLayers, 0, {}, {}},
    {"matching", Reader::kMatching, 0, {}, {}},      {"box", Reader::kBox, 0, {}, {}},
    {"displacements", Reader::kDisplacements, 2, {}, {}}, {"node_system", Reader::kNodeSystem, 3, {}, {}},
};

class WholeRecords : public testing::TestWithParam<Row> {};

TEST_P(WholeRecords, AreRead) {
  AppRun app;
  std::array<double, 36> D{};
  EXPECT_EQ(run(GetParam(), D), 0);
  EXPECT_FALSE(said(app.lines(), "-7356"));
  if (GetParam().reader == Reader::kMaterial) {
    EXPECT_EQ(D[0], 4.0);
    EXPECT_EQ(D[7], 2.0);
    EXPECT_EQ(D[6], 0.5);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, WholeRecords, testing::ValuesIn(kWhole),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.id); });

}  // namespace

// transfer/layered_shells.cpp: THILAY, the layer stack of a layered shell reduced at each node to its
// total thickness, the offset of its middle from the nodal surface, and that offset along the nodal normal.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "elemgeom/elemgeom.hpp"
#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/lookups.hpp"
#include "iftoolkit/record_words.hpp"
#include "runenv/fields.hpp"
#include "runenv/store.hpp"
#include "setup/status_report.hpp"
#include "setup/steps.hpp"
#include "transfer/global_elements.hpp"
#include "transfer/transfer.hpp"

namespace transfer {

namespace {

constexpr int kMostLayers = 100;

I4 word(int k) {
  I4 v = 0;
  iftoolkit::record_word_int(setup::kdrbuf(), k, v);
  return v;
}

/// One layered shell's stack as THILAY builds it, phase by phase; a phase that fails fills the error box
/// (texts, labels, values, status) and returns false.
struct LayerStack {
  LayerStack(I4 iextno, I4 iintno, I4 ieltyp, I4 igeono, I4 isupref, I4 nodes)
      : IEXTNO(iextno), IINTNO(iintno), IELTYP(ieltyp), IGEONO(igeono), ISUPREF(isupref), NN(nodes),
        nn(std::clamp<I4>(nodes, 0, 8)) {}
  I4 IEXTNO, IINTNO, IELTYP, IGEONO, ISUPREF, NN;
  int nn;  // the nodes taken, at most 8
  std::string text1, text2;
  std::vector<std::string> labels;
  std::vector<I4> values;
  setup::StepFrame step{"THILAY", "layered elem. thickn./ecc"};  // no callee: the box names the failure
  std::array<double, 8 * 9> D{};                                 // nodal direction cosines
  std::vector<I4> layers;                                        // GSLAYER's layer numbers
  std::array<std::array<double, kMostLayers>, 8> TH{}, LE{};     // thickness and offset by node and layer
  I4 IECC = 0;

  bool fail(const char* t1, const char* t2, I4 s, std::vector<std::string> more, std::vector<I4> vals, bool all) {
    text1 = t1;
    text2 = t2;
    step.status = s;
    labels = all ? std::vector<std::string>{}
                 : std::vector<std::string>{"EXTERNAL ELEMENT NO.:", "INTERNAL ELEMENT NO.:", "ELEMENT TYPE:",
                                            "SUPERELEMENT REF. TO SUPEREL. IN GLOB. MODEL.:"};
    values = all ? std::vector<I4>{} : std::vector<I4>{IEXTNO, IINTNO, IELTYP, ISUPREF};
    labels.insert(labels.end(), more.begin(), more.end());
    values.insert(values.end(), vals.begin(), vals.end());
    return false;
  }
  bool missing(const char* record, I4 ref, I4 layer, I4 s) {
    return fail("Could not find element record for layered shell element", "on Results File for global model.", s,
                {std::string("RECORD TYPE:") + runenv::fit(record, 8) + ", WITH REFERENCE NO.:", "LAYER NO.:"},
                {ref, layer}, false);
  }

  /// The direction cosines of the nodal surface at each node of the 6- and 8-node shells (XYZ: 27 x, 27 y,
  /// 27 z).
  bool direction_cosines(std::span<const double> XYZ) {
    I4 inunit = 0, prunit = 0;
    runenv::IOUNIT(2, inunit, prunit);
    if (IELTYP != 34 && IELTYP != 35) return true;
    static const double l1[6] = {1, 0, 0, 0.5, 0, 0.5}, l2[6] = {0, 1, 0, 0.5, 0.5, 0};
    static const double xi[8] = {-1, 0, 1, 1, 1, 0, -1, -1}, et[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
    const std::span<const double> xg = XYZ.subspan(0, 27), yg = XYZ.subspan(27, 27), zg = XYZ.subspan(54, 27);
    for (int a = 0; a < nn; ++a) {
      std::array<double, 8> d1{}, d2{}, n{};
      if (IELTYP == 34) elemgeom::SHTR30(d1, d2, n, l1[a], l2[a]);
      else elemgeom::SHQU30(d1, d2, n, xi[a], et[a], xi, et);
      I4 s = 0;
      elemgeom::RCOS30(xg, yg, zg, d1, d2, n, std::span<double>(D).first(static_cast<std::size_t>(9 * nn)), IINTNO, a + 1,
                       nn, 0, prunit, 0, s);
      if (s != 0)
        return fail("Not possible to calc. nodal direction cosines in nodal",
                    "surface of layered shell element in global model", s, {}, {}, false);
    }
    return true;
  }

  /// The layer numbers of GSLAYER (at most kMostLayers).
  bool layer_list() {
    I4 nwr = 0;
    if (const I4 s = detail::read_record("GSLAYER", IGEONO, 3, nwr); s != 0) return missing("GSLAYER", IGEONO, 0, s);
    const I4 nlay = word(3);
    if (nlay > kMostLayers)
      return fail("No. of layers in a layered shell element in the global model",
                  "is greater than max no. of layers in layered elements.", -1,
                  {"EXTERNAL ELEMENT NO.:", "ELEMENT TYPE:", "SUPERELEMENT REF. TO SUPEREL. IN GLOB. MODEL.:",
                   "RECORD TYPE:GSLAYER , WITH REF. NO.:", "NO. OF LAYERS:", "MAX. NO. OF LAYERS:"},
                  {IEXTNO, IELTYP, ISUPREF, IGEONO, nlay, kMostLayers}, true);
    if (const I4 s = setup::words_held(nwr, 3 + std::max(nlay, 0)); s != 0) return missing("GSLAYER", IGEONO, 0, s);
    for (I4 L = 1; L <= nlay; ++L) layers.push_back(word(3 + L));
    return true;
  }

  /// Layer L (1-based): its record (GSLPLATE, or GSLSTIFF for a stiffener), its thickness and its offset
  /// at each node.
  bool layer(I4 L) {
    const I4 number = layers[static_cast<std::size_t>(L - 1)];
    bool plate = true;
    const char* record = "GSLPLATE";
    I4 nwr = 0;
    I4 s = detail::read_record(record, number, 5, nwr);
    if (s == ifrecords::kOutsideTable || s == ifrecords::kRecordEmpty) {
      plate = false;
      record = "GSLSTIFF";
      s = detail::read_record(record, number, 5, nwr);
    }
    // Word 5 says how many eccentricity numbers follow; the word after them how many thickness numbers (a
    // stiffener: cross-sections) follow.
    const I4 ne = s == 0 ? word(5) : 0;
    if (s == 0) s = setup::words_held(nwr, 6 + std::int64_t{ne});
    if (s != 0) return missing(record, number, L, s);
    const I4 count = word(6 + ne);
    if (plate && count != 1 && count != NN)
      return fail("No. of thickn. for a layer in a layered shell element in",
                  "the global model is not 1 or number ofelem. nodes.", -1,
                  {"EXTERNAL ELEMENT NO.:", "ELEMENT TYPE:", "SUPERELEMENT REF. TO SUPEREL. IN GLOB. MODEL.:",
                   "LAYER NO.:", "NO. OF THICKNESSES:", "NO. OF ELEM. NODES:"},
                  {IEXTNO, IELTYP, ISUPREF, L, count, NN}, true);
    if (!plate && count != 1)
      return fail("Only one cross sect. allowed for stiffener of layered",
                  "shell elem. Problem in the global model Results File.", -1, {"LAYER NO.:", "NO. OF CROSS SECTIONS:"},
                  {L, count}, false);
    if (ne != 1 && ne != NN)
      return fail("No. of eccentr. for a layer in a layered shell element in",
                  "the global model is not 1 or number ofelem. nodes.", -1,
                  {"EXTERNAL ELEMENT NO.:", "ELEMENT TYPE:", "SUPERELEMENT REF. TO SUPEREL. IN GLOB. MODEL.:",
                   "LAYER NO.:", "NO. OF ECCENTRICITIES:", "NO. OF ELEM. NODES:"},
                  {IEXTNO, IELTYP, ISUPREF, L, ne, NN}, true);
    if ((s = setup::words_held(nwr, 6 + ne + (plate ? count : 1))) != 0) return missing(record, number, L, s);
    std::vector<I4> ecc_numbers, numbers;
    for (I4 j = 1; j <= ne; ++j) ecc_numbers.push_back(word(5 + j));
    for (I4 j = 1; j <= count; ++j) numbers.push_back(word(6 + ne + j));
    for (I4 e : ecc_numbers)
      if (e != 0) IECC = NN;
    return thicknesses(L, plate, count, numbers) && offsets(L, ne, ecc_numbers);
  }

  /// Layer L's thickness at each node: from GELTH (one for all nodes or one per node) for a plate, from
  /// GBARM for a stiffener.
  bool thicknesses(I4 L, bool plate, I4 count, const std::vector<I4>& numbers) {
    const auto l = static_cast<std::size_t>(L - 1);
    I4 s = 0;
    if (plate) {
      for (int j = 0; j < count; ++j) {
        if ((s = detail::read_record("GELTH", numbers[static_cast<std::size_t>(j)], 3)) != 0)
          return missing("GELTH", numbers[static_cast<std::size_t>(j)], L, s);
        TH[static_cast<std::size_t>(j)][l] = setup::kdrbuf()[2];
      }
      if (count == 1)
        for (int a = 1; a < nn; ++a) TH[static_cast<std::size_t>(a)][l] = TH[0][l];
      return true;
    }
    if ((s = detail::find_record("GBARM", numbers[0], 3)) != 0) return missing("GBARM", numbers[0], L, s);
    for (int a = 0; a < nn; ++a) TH[static_cast<std::size_t>(a)][l] = setup::kdrbuf()[2];
    return true;
  }

  /// Layer L's offset at each node along the local Z axis, from its GECC records (NE: one for all nodes or
  /// one per node; number 0: none).
  bool offsets(I4 L, I4 ne, const std::vector<I4>& ecc_numbers) {
    const auto l = static_cast<std::size_t>(L - 1);
    for (int a = 0; a < nn; ++a) LE[static_cast<std::size_t>(a)][l] = 0.0;
    for (I4 j = 0; j < ne && j < static_cast<I4>(ecc_numbers.size()); ++j) {
      const I4 e = ecc_numbers[static_cast<std::size_t>(j)];
      if (e == 0) continue;
      // The kind, value 2; the offset along local z, value 3, for kind 1.
      I4 nwr = 0;
      if (const I4 s = detail::read_record("GECC", e, 3, nwr); s != 0) return missing("GECC", e, L, s);
      const I4 kind = word(3);
      if (const I4 s = kind == 1 ? setup::words_held(nwr, 4) : 0; s != 0) return missing("GECC", e, L, s);
      if (kind == 2)
        return fail("Eccentricities only in local Z-dir. impl. for layered",
                    "shell elem. Problem in the global model Results File.", -1, {"NO. OF LAYERS:", "LAYER NO.:"},
                    {static_cast<I4>(layers.size()), L}, false);
      if (kind == 1 && j < 8) LE[static_cast<std::size_t>(j)][l] = setup::kdrbuf()[3];
    }
    if (ne == 1)
      for (int a = 1; a < nn; ++a) LE[static_cast<std::size_t>(a)][l] = LE[0][l];
    return true;
  }

  /// At each node: the stack's total thickness THK, the offset ECZ of its middle, and that offset along
  /// the nodal normal ECC (zero but for the 6- and 8-node shells).
  void reduce(std::span<double> THK, std::span<double> ECZ, std::span<double> ECC) const {
    std::array<double, 8> zmin{}, zmax{};
    zmin.fill(1e30);
    zmax.fill(-1e30);
    for (std::size_t L = 0; L < layers.size(); ++L)
      for (int a = 0; a < nn; ++a) {
        const auto k = static_cast<std::size_t>(a);
        zmin[k] = std::min(zmin[k], LE[k][L] - TH[k][L] / 2);
        zmax[k] = std::max(zmax[k], LE[k][L] + TH[k][L] / 2);
      }
    for (int a = 0; a < nn; ++a) {
      const auto k = static_cast<std::size_t>(a);
      THK[k] = zmax[k] - zmin[k];
      ECZ[k] = (zmax[k] + zmin[k]) / 2;
      for (int c = 0; c < 3; ++c)
        ECC[3 * k + static_cast<std::size_t>(c)] =
            (IELTYP == 34 || IELTYP == 35) ? ECZ[k] * D[static_cast<std::size_t>((3 * c + 2) * nn + a)] : 0.0;
    }
  }
};

}  // namespace

void THILAY(I4 IEXTNO, I4 IINTNO, I4 IELTYP, I4 IGEONO, I4 ISUPREF, I4 NN, std::span<const double> XYZ, I4& IECC,
            std::span<double> THK, std::span<double> ECZ, std::span<double> ECC, I4& IERR) {
  LayerStack stack(IEXTNO, IINTNO, IELTYP, IGEONO, ISUPREF, NN);
  IECC = 0;
  for (int a = 0; a < std::min<int>(static_cast<int>(THK.size()), NN); ++a) THK[static_cast<std::size_t>(a)] = 0.0;
  auto build = [&] {
    if (NN > 8 || NN < 1 || XYZ.size() < 81 || THK.size() < static_cast<std::size_t>(NN) ||
        ECZ.size() < static_cast<std::size_t>(NN) || ECC.size() < 3 * static_cast<std::size_t>(NN))
      return stack.fail("Not possible to calc. nodal direction cosines in nodal",
                        "surface of layered shell element in global model", -1, {}, {}, true);
    if (!stack.direction_cosines(XYZ) || !stack.layer_list()) return false;
    for (I4 L = 1; L <= static_cast<I4>(stack.layers.size()); ++L) {
      const bool read = stack.layer(L);
      IECC = stack.IECC;
      if (!read) return false;
    }
    stack.reduce(THK, ECZ, ECC);
    return true;
  };
  build();
  setup::KDERRI(" ", "THILAY", stack.text1, stack.text2, stack.labels, stack.values, static_cast<I4>(stack.values.size()),
                stack.step.status, setup::BoxForm::kEndsTask);
  stack.step.report(IERR);
}

}  // namespace transfer

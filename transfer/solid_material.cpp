// transfer/solid_material.cpp: KDDMAT, the 6 x 6 elasticity matrix of an 8-node solid of the global model:
// from E and nu of an isotropic material, or from the stored matrix of an anisotropic one turned into the
// element's axes when the material or the element names a coordinate system.
#include <array>
#include <string>
#include <vector>

#include "elemgeom/elemgeom.hpp"
#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/lookups.hpp"
#include "iftoolkit/matrix.hpp"
#include "iftoolkit/record_words.hpp"
#include "runenv/fields.hpp"
#include "setup/status_report.hpp"
#include "setup/steps.hpp"
#include "transfer/transfer.hpp"

namespace transfer {

namespace {

I4 read_one(const char* name, I4 ref) {
  const std::array<I4, 3> iref{ref, 0, 0};
  I4 nwr = 0, s = 0;
  ifrecords::GRES73(name, nwr, iref, 1, setup::kdrbuf(), 10000, s);
  return s == ifrecords::kLongerThanBuffer ? 0 : s;
}

/// The 3 x 3 direction cosines of BNTRCOS values 2 to 10 (by columns).
void direction_cosines(std::array<double, 9>& T) {
  for (std::size_t k = 0; k < 9; ++k) T[k] = setup::kdrbuf()[2 + k];
}

}  // namespace

void KDDMAT(std::span<double> D, I4 IHREF, I4 IELX, I4 IEL, I4 IELTYP, I4& IERR) {
  setup::StepFrame step("KDDMAT", "element elasticity");
  std::string text1, text2, fifth;
  I4 reference = 0;
  auto fail = [&](const char* t1, const char* t2, const char* record, const char* ref_text, I4 ref, I4 s) {
    text1 = t1;
    text2 = t2;
    fifth = std::string("RECORD TYPE:") + runenv::fit(record, 8) + ref_text;
    reference = ref;
    step.status = s;
  };
  const char* kMaterial1 = "Could not find material matrix for 8-noded solid element in";
  const char* kMaterial2 = "global model. Internal modes to be taken into account.";
  auto run = [&]() {
    if (D.size() < 36) {
      step.status = -1;
      return;
    }
    iftoolkit::MTDZER(D, 6, 6);
    std::array<double, 9> T{};
    iftoolkit::MTDIDN(T, 3, 3);
    std::array<I4, 8> list{};
    I4 n = 0, s = 0;
    iftoolkit::VIFGF1("MATNO", IEL, 8, n, list, s);
    if (s != 0 || n < 1) return fail(kMaterial1, kMaterial2, "GELREF1", ", WITH REFERENCE NO.:", IEL, s != 0 ? s : -1);
    const I4 matno = list[0];
    I4 nwr = 0, irec = 0;
    const std::array<I4, 1> key{matno};
    iftoolkit::VIFGIF("MISOSEL", nwr, key, 1, setup::kdrbuf(), 10000, irec, s);
    std::array<float, 10000>& b = setup::kdrbuf();
    if (s == 0) {
      const double E = b[2], nu = b[3];
      const double d1 = ((1 - nu) * E / (1 + nu)) / (1 - 2 * nu), d2 = nu * d1 / (1 - nu), g = 0.5 * E / (1 + nu);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) D[static_cast<std::size_t>(6 * j + i)] = i == j ? d1 : d2;
      for (int i = 3; i < 6; ++i) D[static_cast<std::size_t>(7 * i)] = g;
      return;
    }
    // The anisotropic group is tried when the isotropic one does not hold the material (no such group: 7309).
    if (s != ifrecords::kOutsideTable && s != ifrecords::kRecordEmpty && s != ifrecords::kNoTable)
      return fail(kMaterial1, kMaterial2, "MISOSEL", ", WITH REFERENCE NO.:", matno, s);
    iftoolkit::VIFGIF("MORSSOL", nwr, key, 1, b, 10000, irec, s);
    if (s != 0) return fail(kMaterial1, kMaterial2, "MORSSOL", ", WITH REFERENCE NO.:", matno, s);
    std::size_t v = 3;  // value 3 is word 4
    for (int j = 0; j < 6; ++j)
      for (int i = 0; i <= j; ++i, ++v)
        D[static_cast<std::size_t>(6 * j + i)] = D[static_cast<std::size_t>(6 * i + j)] = b[v];
    I4 itran1 = 0, itran2 = 0;
    iftoolkit::detail::record_int(b, 31, itran1);
    bool turned = false;
    if (itran1 > 0) {
      if ((s = read_one("BNTRCOS", itran1)) != 0)
        return fail("Common anisotropic coordinate system for 8-noded solid", "element not found on global result file.",
                    "BNTRCOS", ", WITH REF. NO. (ITRAN1):", itran1, s);
      direction_cosines(T);
      turned = true;
    }
    s = read_one("MTRSOL", IEL);
    if (s < 0)
      return fail("Local anisotropic coordinate system for 8-noded solid", "element not found on global result file.",
                  "MTRSOL", ", WITH REFERENCE NO.:", IEL, s);
    if (s == 0) {
      iftoolkit::detail::record_int(b, 3, itran2);
      if (itran2 > 0) {
        if ((s = read_one("BNTRCOS", itran2)) != 0)
          return fail("Local anisotropic coordinate system for 8-noded solid",
                      "element not found on global result file.", "BNTRCOS", ", WITH REFERENCE NO.:", itran2, s);
        std::array<double, 9> T2{}, copy = T;
        direction_cosines(T2);
        iftoolkit::MTDMUL(T2, 3, 3, 3, copy, 3, 3, T, 3, 1);
        turned = true;
      }
    }
    if (turned) {
      std::array<double, 36> Ts{}, copy{}, work{};
      elemgeom::TRSS30(T, Ts);
      iftoolkit::MTDCOP(D.first(36), copy, 6, 6);
      iftoolkit::MTDTRN(Ts, 6);
      iftoolkit::MTDTRP(Ts, 6, 6, 6, copy, 6, std::span<double>(work).first(6), D.first(36), 6, 1);
    }
  };
  run();
  if (step.status != 0) {  // the box prints nothing for status 0
    const std::vector<std::string> labels{"EXTERNAL ELEMENT NO.:", "INTERNAL ELEMENT NO.:", "ELEMENT TYPE:",
                                          "SUPERELEMENT REF. TO SUPEREL. IN GLOB. MODEL.:", fifth};
    const std::vector<I4> values{IELX, IEL, IELTYP, IHREF, reference};
    setup::KDERRI(" ", "KDDMAT", text1, text2, labels, values, 5, step.status);
  }
  step.report(IERR);
}

}  // namespace transfer

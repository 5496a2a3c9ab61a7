// transfer/solid_material.cpp: KDDMAT, the 6 x 6 elasticity matrix of an 8-node solid of the global model:
// from E and nu of an isotropic material, or from the stored matrix of an anisotropic one turned into the
// element's axes when the material or the element names a coordinate system.
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "elemgeom/elemgeom.hpp"
#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/lookups.hpp"
#include "iftoolkit/matrix.hpp"
#include "iftoolkit/record_words.hpp"
#include "platform/edit.hpp"
#include "runenv/fields.hpp"
#include "setup/status_report.hpp"
#include "setup/steps.hpp"
#include "transfer/global_elements.hpp"
#include "transfer/transfer.hpp"

namespace transfer {

namespace {

/// Reads BNTRCOS(REF) and takes its 3 x 3 direction cosines, values 2 to 10 (by columns), into T. The read
/// status.
I4 direction_cosines(I4 ref, std::array<double, 9>& T) {
  const I4 s = detail::read_record("BNTRCOS", ref, 11);
  if (s == 0)
    for (std::size_t k = 0; k < 9; ++k) T[k] = setup::kdrbuf()[2 + k];
  return s;
}

/// Whether the symmetric 6 x 6 matrix D (by columns) is positive definite: every pivot of its Cholesky
/// factorisation positive and finite. An elastic material's matrix is; an isotropic one's exactly when E > 0
/// and -1 < nu < 0.5.
bool positive_definite(std::span<const double> D) {
  std::array<double, 36> L{};
  for (std::size_t j = 0; j < 6; ++j) {
    double d = D[7 * j];
    for (std::size_t k = 0; k < j; ++k) d -= L[6 * k + j] * L[6 * k + j];
    if (!(d > 0) || !std::isfinite(d)) return false;
    L[7 * j] = std::sqrt(d);
    for (std::size_t i = j + 1; i < 6; ++i) {
      double v = D[6 * j + i];
      for (std::size_t k = 0; k < j; ++k) v -= L[6 * k + i] * L[6 * k + j];
      L[6 * j + i] = v / L[7 * j];
    }
  }
  return true;
}

}  // namespace

void KDDMAT(std::span<double> D, I4 IHREF, I4 IELX, I4 IEL, I4 IELTYP, I4& IERR) {
  setup::StepFrame step("KDDMAT", "element elasticity");
  std::string text1, text2, fifth;
  I4 reference = 0;
  // Words of the record named, shown below the box's values: an isotropic material that is not elastic, its
  // E and nu; an axes word that is no whole number, its value.
  std::vector<std::pair<const char*, float>> shown;
  auto fail = [&](const char* t1, const char* t2, const char* record, const char* ref_text, I4 ref, I4 s) {
    text1 = t1;
    text2 = t2;
    fifth = std::string("RECORD TYPE:") + runenv::fit(record, 8) + ref_text;
    reference = ref;
    step.status = s;
  };
  const char* kMaterial1 = "Could not find material matrix for 8-noded solid element in";
  const char* kMaterial2 = "global model. Internal modes to be taken into account.";
  const char* kNoWholeAxes = "element: its axes word is no whole number.";
  // A material whose matrix is not elastic would give the internal modes weights of another model.
  auto not_elastic = [&](const char* record, I4 matno) {
    fail("Material matrix of 8-noded solid element in global model", "is not positive definite (MISOSEL: E > 0, -1 < nu < 0.5).",
         record, ", WITH REFERENCE NO.:", matno, -1);
  };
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
    s = detail::find_record("MISOSEL", matno, 4);  // E and nu, values 2 and 3
    std::array<float, 10000>& b = setup::kdrbuf();
    if (s == 0) {
      const double E = b[2], nu = b[3];
      const double d1 = ((1 - nu) * E / (1 + nu)) / (1 - 2 * nu), d2 = nu * d1 / (1 - nu), g = 0.5 * E / (1 + nu);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) D[static_cast<std::size_t>(6 * j + i)] = i == j ? d1 : d2;
      for (int i = 3; i < 6; ++i) D[static_cast<std::size_t>(7 * i)] = g;
      if (!positive_definite(D)) {
        not_elastic("MISOSEL", matno);
        shown = {{"E (WORD 3):", b[2]}, {"NU (WORD 4):", b[3]}};
      }
      return;
    }
    // The anisotropic group is tried when the isotropic one does not hold the material (no such group: 7309).
    if (s != ifrecords::kOutsideTable && s != ifrecords::kRecordEmpty && s != ifrecords::kNoTable)
      return fail(kMaterial1, kMaterial2, "MISOSEL", ", WITH REFERENCE NO.:", matno, s);
    // The upper triangle of D, values 3 to 23, and ITRAN1, value 30.
    if ((s = detail::find_record("MORSSOL", matno, 31)) != 0)
      return fail(kMaterial1, kMaterial2, "MORSSOL", ", WITH REFERENCE NO.:", matno, s);
    std::size_t v = 3;  // value 3 is word 4
    for (int j = 0; j < 6; ++j)
      for (int i = 0; i <= j; ++i, ++v)
        D[static_cast<std::size_t>(6 * j + i)] = D[static_cast<std::size_t>(6 * i + j)] = b[v];
    if (!positive_definite(D)) return not_elastic("MORSSOL", matno);
    // An axes word that is no whole number a word holds exactly (0.5, 3.00000000E+09, NaN) names no axes:
    // rounded it would name other axes, or none, and the material would not be turned as the model says.
    I4 itran1 = 0, itran2 = 0;
    if (!iftoolkit::record_word_whole(b, 31, itran1)) {
      shown = {{"ITRAN1 (WORD 31):", b[30]}};
      return fail("Common anisotropic coordinate system for 8-noded solid", kNoWholeAxes, "MORSSOL",
                  ", WITH REFERENCE NO.:", matno, -1);
    }
    bool turned = false;
    if (itran1 > 0) {
      if ((s = direction_cosines(itran1, T)) != 0)
        return fail("Common anisotropic coordinate system for 8-noded solid", "element not found on global result file.",
                    "BNTRCOS", ", WITH REF. NO. (ITRAN1):", itran1, s);
      turned = true;
    }
    s = detail::read_record("MTRSOL", IEL, 3);  // ITRAN2, value 2
    if (s < 0)
      return fail("Local anisotropic coordinate system for 8-noded solid", "element not found on global result file.",
                  "MTRSOL", ", WITH REFERENCE NO.:", IEL, s);
    if (s == 0) {
      if (!iftoolkit::record_word_whole(b, 3, itran2)) {
        shown = {{"ITRAN2 (WORD 3):", b[2]}};
        return fail("Local anisotropic coordinate system for 8-noded solid", kNoWholeAxes, "MTRSOL",
                    ", WITH REFERENCE NO.:", IEL, -1);
      }
      if (itran2 > 0) {
        std::array<double, 9> T2{}, copy = T;
        if ((s = direction_cosines(itran2, T2)) != 0)
          return fail("Local anisotropic coordinate system for 8-noded solid",
                      "element not found on global result file.", "BNTRCOS", ", WITH REFERENCE NO.:", itran2, s);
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
    const std::array<I4, 5> values{IELX, IEL, IELTYP, IHREF, reference};
    // KDERRI's integer lines, then the record's words shown in 1P,E15.7, which shows every digit of a 4-byte
    // real.
    std::vector<std::string> lines;
    for (std::size_t k = 0; k < values.size(); ++k) lines.push_back(labels[k] + platform::edit::fmt_i(values[k], 8));
    for (const auto& [label, value] : shown) lines.push_back(label + platform::edit::fmt_e(value, 15, 7, 1));
    setup::error_box(" ", "KDDMAT", text1, text2, lines, step.status, setup::BoxForm::kEndsTask);
  }
  step.report(IERR);
}

}  // namespace transfer

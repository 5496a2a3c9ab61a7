// transfer/output.cpp: KDOUT, one new formatted FEM file per local superelement type with coupling nodes,
// T<type> with the sub-model's prefix and extension, headed by a fresh DATE record and holding the
// type's MODL and LOAD records (with the TDLOAD and BNDISPL records of the transfer).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ds/ds.hpp"
#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/model_files.hpp"
#include "platform/recio.hpp"
#include "runenv/fields.hpp"
#include "runenv/files.hpp"
#include "runenv/text.hpp"
#include "setup/status_report.hpp"
#include "setup/steps.hpp"
#include "transfer/transfer.hpp"

namespace transfer {

void KDOUT(I4 IFIL2, I4 IUNIT, const std::string& PREFIX, std::string& NAME, const std::string& EXTLIST, I4& IERR) {
  setup::StepFrame step("KDOUT", "output", "DEGID");
  step.run([&] {
    I4 lgc = 0, fsup = 0, kind = 0, n = 0;
    ds::DEGID("LGC.SUP", lgc, fsup, kind, step.status);
    if (step.status != 0) return;
    ds::DSNREC(lgc, n);
    I4 last_type = INT32_MIN;  // none yet
    for (I4 f = 1; f <= n; ++f) {
      I4 rec = -1;
      ds::DSADIX(lgc, fsup, -2, f, rec);
      if (rec == -2 || rec < 0) {
        step.status = -1;
        return;
      }
      std::array<I4, 3> sup{};
      I4 len = 3;
      ds::DSXIA1(ds::JGET, lgc, rec, fsup, sup, 3, len);
      if (sup[0] == last_type) continue;
      std::string digits(12, ' ');
      I4 nd = 0;
      runenv::TXPINT(sup[0], "Left", digits, 12, nd);
      runenv::assign_field(NAME, std::string("T").append(runenv::trimmed(digits)));
      step.call("OPENFM");
      runenv::OPENFM(IUNIT, PREFIX, NAME, EXTLIST, "NEW", "FORMATTED", step.status);
      if (step.status != 0) return;
      auto close = [&] {
        I4 ios = 0;
        runenv::CLOSFM(IUNIT, ios);
        return ios;
      };
      I4 in = IFIL2, out = IFIL2;
      step.call("SRES73");
      ifrecords::SRES73(in, "TREMAL", out, "TREMAL", 0, step.status);
      if (step.status != 0) return void(close());
      step.call("CSEL73");
      I4 set = sup[2];
      ifrecords::CSEL73(set, step.status);
      if (step.status != 0) return void(close());
      step.call("DATINF");
      setup::DATINF(step.status);
      if (step.status != 0) return void(close());
      in = IFIL2;
      out = IUNIT;
      step.call("SRES73");
      ifrecords::SRES73(in, "TREMAL", out, "FORMATTED", 0, step.status);
      if (step.status != 0) return void(close());
      const std::vector<std::string> classes{"MODL    ", "LOAD    "};
      step.call("VIFMOV");
      iftoolkit::VIFMOV(1, classes, 2, "        ", 1, 0, 1, step.status);
      if (step.status != 0) return void(close());
      // The file is complete only once closed: a later failure leaves it whole.
      I4 gone = -IUNIT, keep = 0;
      ifrecords::SRES73(gone, "FORMATTED", keep, "DEFAULT", 0, step.status);
      step.call("CLOSFM");
      if ((step.status = close()) != 0) return;
      last_type = sup[0];
    }
  }, IERR);
}

}  // namespace transfer

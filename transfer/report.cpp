// transfer/report.cpp: KDREP, the matched and the non-matched coupling nodes in the listing, superelement
// by superelement in the key order of LGC.NOD.
#include <array>
#include <string>

#include "ds/ds.hpp"
#include "platform/edit.hpp"
#include "platform/recio.hpp"
#include "setup/element_types.hpp"
#include "setup/status_report.hpp"
#include "transfer/transfer.hpp"

namespace transfer {

// Walks the LGC records twice, once for each table, and writes each line to IUNIT as it goes. A
// failed lookup sets the step's status and leaves the walk at once, so the lines written before it
// have already gone out.
void KDREP(const Settings& S, I4 IUNIT, I4& IERR) {
  namespace ed = platform::edit;
  setup::StepFrame step("KDREP", "reporting", "DEGID");
  auto line = [&](const std::string& text) { platform::recio::write_line(IUNIT, text); };
  const std::string b7(7, ' ');
  const bool cont = S.CONT_SEARCH;
  step.run([&] {
    I4 lgc = 0, kind = 0, flno = 0, fnod = 0, fgel = 0, fdof = 0, fntd = 0, n = 0;
    const char* names[] = {"LGC.LNO", "LGC.NOD", "LGC.GEL", "LGC.DOF", "LGC.NTD"};
    I4* ids[] = {&flno, &fnod, &fgel, &fdof, &fntd};
    // The five fields belong to one relation, so each call sets lgc again and only the field
    // number differs. The comma expression tests the status after each lookup, and the first
    // failure ends the step.
    for (int k = 0; k < 5; ++k)
      if (ds::DEGID(names[k], lgc, *ids[k], kind, step.status), step.status != 0) return;
    ds::DSNREC(lgc, n);
    for (int table = 1; table <= 2; ++table) {
      if (table == 2) line("");
      line(b7 + "+-----------------------------------------------+");
      line(b7 + (table == 1 ? "| Matched coupling-nodes                        |" : "| Non-matched coupling-nodes                    |"));
      line(b7 + "+-----------------------------------------------+");
      int rows = 0;
      // Starts afresh for each table, so the second one prints its superelement headings again
      // even where the first ended on the same type and index.
      std::array<I4, 2> last{-1, -1};
      bool any = false;
      for (I4 f = 1; f <= n; ++f) {
        I4 rec = -1;
        // Takes the f-th record in key order. As f stays within the record count, a negative
        // record number is an error here and not the end of the walk.
        ds::DSADIX(lgc, fnod, -2, f, rec);
        if (rec < 0) {
          step.status = -1;
          return;
        }
        std::array<I4, 3> nod{};
        std::array<I4, 2> dof{};
        std::array<I4, 4> gel{};
        I4 len = 3;
        ds::DSXIA1(ds::JGET, lgc, rec, fnod, nod, 3, len);
        len = 2;
        ds::DSXIA1(ds::JGET, lgc, rec, fdof, dof, 2, len);
        len = 4;
        ds::DSXIA1(ds::JGET, lgc, rec, fgel, gel, 4, len);
        std::string type_name(4, ' ');
        I4 s = 0;
        // The status goes to a local that is not tested, so a failed name lookup does not stop the
        // report; four blanks stand ready as the name.
        setup::ELBNAM(gel[3], type_name, s);
        float dist = 0;
        if (cont) ds::DSXRV1(ds::JGET, lgc, rec, fntd, dist);
        const bool matched = gel[0] != -1;
        // Puts each node in exactly one table: with gel[0] = -1 matched is false, so table 1 skips
        // the node and table 2 takes it.
        if (matched != (table == 1)) continue;
        any = true;
        // A heading comes only when type or index changes from the node before. This relies on the
        // key order keeping the nodes of one superelement together; in another order headings
        // would repeat.
        if (nod[0] != last[0] || nod[1] != last[1]) {
          line("");
          line("");
          line(b7 + "Submodel Superelement Type" + ed::fmt_i(nod[0], 6) + ", Index" + ed::fmt_i(nod[1], 4) + ":");
          line(b7 + "--------------------------------------------");
          line("");
          if (table == 1) {
            line(b7 + "Ext.Node     ---->   Global    " + "Element  Element  Node to Elem.");
            line(b7 + "      NDOF DOF-Mask  File Ref. Number" + "   " + "Type     Approx. Dist.");
          } else {
            line(b7 + "External Node Number");
            line(b7 + "      NDOF DOF-Mask");
          }
          line("");
          last = {nod[0], nod[1]};
        }
        ++rows;
        // The last argument follows the node's DOF count: 3 for a node with 3 DOFs, 6 for any
        // other.
        const std::string mask = ed::fmt_i(dof[1], 8, dof[0] == 3 ? 3 : 6);
        if (table == 1) {
          if (dof[0] != 3 && dof[0] != 6) continue;
          std::string row = std::string(6, ' ') + ed::fmt_i(nod[2], 7) + ed::fmt_i(dof[0], 3) + mask + ed::fmt_i(gel[0], 8) +
                            ed::fmt_i(gel[1], 12) + std::string(4, ' ') + type_name.substr(0, 4);
          // The distance was read from LGC.NTD only under the same condition; without it dist is
          // still 0 and the column is left out.
          if (cont) row += ed::fmt_e(dist, 14, 2, 1);
          line(row);
        } else {
          line(std::string(6, ' ') + ed::fmt_i(nod[2], 7) + ed::fmt_i(dof[0], 3) + mask);
        }
      }
      if (!any || rows == 0) {
        line(" ");
        line("         - None -");
        line(" ");
      }
    }
  }, IERR);
}

}  // namespace transfer

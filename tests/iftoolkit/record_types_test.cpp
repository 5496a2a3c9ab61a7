// The record-type dictionary: the types handed out in slot order with their classes, look-ups by name
// with the rows the program relies on, the empty slot, the end and the statuses.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "iftoolkit/toolkit.hpp"

namespace {

struct Out {
  std::string name = std::string(8, ' '), cls = std::string(4, ' '), descr = std::string(50, ' ');
  std::int32_t A = -9, T = -9, B = -9, K = -9, R = -9, F = -9, status = -9;
  std::vector<std::string> kcls = std::vector<std::string>(3, std::string(4, '#')), rcls = std::vector<std::string>(5, std::string(4, '#'));
  std::vector<std::int32_t> kpos = std::vector<std::int32_t>(3, -9), kknd = std::vector<std::int32_t>(3, -9);
  std::vector<std::int32_t> rpos = std::vector<std::int32_t>(5, -9), rknd = std::vector<std::int32_t>(5, -9);
};

Out call(std::int32_t mode, const std::string& name = "") {
  Out o;
  if (!name.empty()) o.name = name + std::string(8 - name.size(), ' ');
  iftoolkit::VIFTYP(mode, o.name, o.cls, o.descr, o.A, o.T, o.B, o.K, o.R, o.F, o.kcls, o.kpos, o.kknd, o.rcls, o.rpos,
                    o.rknd, o.status);
  return o;
}

std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> v;
  for (std::string w; in >> w;) v.push_back(w);
  return v;
}

// The types that a key of a class at a word identifies, in slot order, a type that carries text marked *:
// every type keyed by a material's number at word 2 (its name record, the material records, and MTEMP, whose
// temperature is a second key), every type keyed by a section's, every type keyed by an element's internal
// number (MTRSOL, MTRMEL and MTRSEL among them: an element's material axes, no material), and none for a class
// that only a reference field of GELREF1 names at its word (MATE at 3) or that no type has.
TEST(RecordTypes, TypesKeyedByAClassAtAWord) {
  const auto names = [](const char* cls, std::int32_t position) {
    std::string out;
    for (const iftoolkit::DictionaryType& t : iftoolkit::types_keyed_by(cls, position)) {
      if (!out.empty()) out += ' ';
      out += t.name;
      if (t.text) out += '*';
    }
    return out;
  };
  EXPECT_EQ(names("MATE", 2),
            "TDMATER* MISOSEL MISOPL MISOHL MISOHNL MISOEML MISOAL MORSMEL MORSSEL MORSSOL MAXSPR MAXDMP MGSPRNG "
            "MGDAMP MSHGLSP MGLMASS MGLDAMP MGMASS MISTEL MTENONL MTEMP");
  EXPECT_EQ(names("ELEM", 2), "GELINT TDELEM* GELMNT1 GELMNT2 GELREF1 MTRSOL MTRMEL MTRSEL BEMASS1 BEDRAG1");
  EXPECT_EQ(names("SECT   ", 2),
            "TDSECT* GELTH GBEAMG GIORH GUSYI GCHAN GBOX GPIPE GBARM GTONP GDOBO GLSEC GIORHR GCHANR GLSECR GPGDOW "
            "GPGBOX TSLAYER* GSLAYER GSLPLATE GSLSTIFF GSEPSPEC");
  EXPECT_EQ(names("TEMP", 3), "MTEMP");
  EXPECT_EQ(names("MATE", 3), "");
  EXPECT_EQ(names("XXXX", 2), "");
}

TEST(RecordTypes, EverySlotInOrder) {
  const struct { const char* cls; const char* names; } groups[] = {
      {"GENE", "IDENT TEXT DATE UNITS"},
      {"HIER", "TDSUPNAM HIERARCH HSUPTRAN HSUPSTAT"},
      {"MODL", "TDMATER MISOSEL MISOPL MISOHL MISOHNL MISOEML MISOAL MORSMEL MORSSEL MORSSOL MAXSPR MAXDMP "
               "MGSPRNG MGDAMP MSHGLSP MGLMASS MGLDAMP MGMASS MISTEL MTENONL TDSECT GELTH GBEAMG GIORH GUSYI "
               "GCHAN GBOX GPIPE GBARM GTONP GDOBO GLSEC GIORHR GCHANR GLSECR GPGDOW GPGBOX TSLAYER GSLAYER "
               "GSLPLATE GSLSTIFF GSEPSPEC GECC TDSCONC SCONCEPT SCONMESH SCONPLIS - SPROSELE SPROSECT SPROMATR "
               "SPROSEGM SPROHYDR SPROCODE SPROORIE SPROECCE SPROPILE SPROSOIL BNTRCOS GUNIVEC GECCEN GELINT "
               "BELFIX MTEMP TDNODE GNODE GCOORD BNBCD BNIEQ BLDEP BQDP BNDOF BNMASS TDELEM GELMNT1 GELMNT2 "
               "GELREF1 MTRSOL MTRMEL MTRSEL BEMASS1 BEDRAG1 TDSETNAM GSETMEMB"},
      {"LOAD", "TDLOAD BGRAV BNLOAD BNDISPL BRIGAC BRIGVE BRIGDI BNTEMP BNACCLO BNWALO BNLOAX BEUSLO BEUVLO "
               "BELLO2 BELOAD1 BEWALO1 BELLAX BEISTE BSELL BNINCO"},
      {"RESU", "TDRESREF RDRESREF RDRESCMB RBLODCMB RDMLFACT RDNODRES RDNODREA RDNODBOC RDSTRESS RDSTRAIN "
               "RDFORCES RDELNFOR RDPOINTS RDIELCOR RSUPTRAN RVNODDIS RVNODVEL RVNODACC RVNODREA RVSTRESS "
               "RVSTRAIN RVFORCES RVELNFOR RVFATDAM"},
      {"SERI", "TDSERIES"},
      {"RESU", "RSUMLOAD RSUMREAC RSUMMASS"},
      {"SERI", "RDSERIES RVORDINA RVABSCIS"},
      {"WHYD", "W1EXFORC W1MOTION W1VELOCI W1ACCELE W1SFORCE W2EXFDIF W2EXFSUM W2FLUDIF W2FLUSUM W2HDRIFT "
               "W2MDRIFT WBODY WDRESREF WFKPOINT WFLUIDKN WGLOBDEF WGRESPON WSECTION TDBODNAM TDRSPNAM TDSCATTE "
               "WBODCON WSCATTER W1MATRIX W1PANPRE W1PANEL"},
      {"MELE", "AMATRIX AMDACCL AMDDAMP AMDDISP AMDFREQ AMDLOAD AMDMASS AMDSTIFF AMDVELO"},
      {"WHYD", "W2MOTDIF W2MOTSUM"},
      {"SOIL", "TSOILPRF RDSOILDI RVSOILAY RDSOIPRF RVSOILPY RVSOILQZ RVSOILTZ RVSOILBM RVSOILDM RVSOILBS RDSOIDSP"},
      {"GENE", "IEND"},
  };
  int slot = 0;
  int A = 0, T = 0;
  for (const auto& g : groups) {
    for (const std::string& want : words(g.names)) {
      ++slot;
      SCOPED_TRACE(slot);
      const Out o = call(slot == 1 ? 1 : 2);
      if (want == "-") {  // the empty slot: NUL characters, all numbers 0
        EXPECT_EQ(o.name, std::string(8, '\0'));
        EXPECT_EQ(o.cls, std::string(4, '\0'));
        EXPECT_EQ(o.descr, std::string(50, '\0'));
        EXPECT_EQ(o.A + o.T + o.B + o.K + o.R + o.F, 0);
        EXPECT_EQ(o.status, 0);
        continue;
      }
      EXPECT_EQ(o.name, want + std::string(8 - want.size(), ' '));
      EXPECT_EQ(o.cls, g.cls);
      EXPECT_EQ(o.status, slot == 192 ? 1 : 0);
      EXPECT_LE(o.R + o.K, 3);
      A += o.A;
      T += o.T;
      if (slot == 20) {  // a look-up by name does not move the sequence
        (void)call(0, "GNODE");
      }
    }
  }
  EXPECT_EQ(slot, 192);
  EXPECT_EQ(A, 72);
  EXPECT_EQ(T, 16);
  for (int k = 193; k <= 200; ++k) EXPECT_EQ(call(2).name, std::string(8, '\0')) << k;
  const Out past = call(2);
  EXPECT_EQ(past.name, "????????");
  EXPECT_EQ(past.status, 0);
  EXPECT_EQ(call(7).name, "????????");
}

TEST(RecordTypes, LookUpsByName) {
  Out o = call(0, "HIERARCH");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.name, "HIERARCH");
  EXPECT_EQ(o.cls, "HIER");
  EXPECT_EQ(o.descr, "Superelement - hierarchy definition" + std::string(15, ' '));
  EXPECT_EQ((std::vector<std::int32_t>{o.A, o.T, o.B, o.K, o.R, o.F}), (std::vector<std::int32_t>{0, 0, 0, 1, 1, 3}));
  EXPECT_EQ(o.kcls, (std::vector<std::string>{"HIER", "SUPE", "####"}));
  EXPECT_EQ(o.kpos, (std::vector<std::int32_t>{2, 3, -9}));
  EXPECT_EQ(o.kknd, (std::vector<std::int32_t>{1, 2, -9}));
  EXPECT_EQ(o.rcls, (std::vector<std::string>{"HTRN", "HIER", "HIER", "####", "####"}));
  EXPECT_EQ(o.rpos, (std::vector<std::int32_t>{6, 7, -1, -9, -9}));
  o = call(0, "GELMNT2");  // a counted but empty second key
  EXPECT_EQ(o.kcls[1], std::string(4, '\0'));
  EXPECT_EQ(o.kpos[1], 0);
  o = call(0, "BNDISPL");
  EXPECT_EQ((std::vector<std::int32_t>{o.A, o.T, o.B, o.K, o.R, o.F}), (std::vector<std::int32_t>{0, 0, 1, 0, 2, 0}));
  EXPECT_EQ(o.kcls, (std::vector<std::string>{"LOAD", "NODE", "####"}));
  EXPECT_EQ(o.kpos, (std::vector<std::int32_t>{2, 6, -9}));
  o = call(-1);  // the slot of the last call again
  EXPECT_EQ(o.status, -1);
  EXPECT_EQ(o.cls, "LOAD");
  o = call(0, "NOSUCH");
  EXPECT_EQ(o.status, -4);
  EXPECT_EQ(o.cls, "    ");
  o = call(-1);  // after a name not found there is no slot to repeat: -1, nothing filled
  EXPECT_EQ(o.status, -1);
  EXPECT_EQ(o.cls, "    ");
}

}  // namespace

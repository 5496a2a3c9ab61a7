// setup/app_tables.hpp: the application's tables in the work database: LGC and LGW (coupling nodes and
// their weights), SUP (global superelements), ELE (global elements), RES (global result cases).
#pragma once

#include <cstdint>

namespace setup {

/// Defines the five tables (LGC, LGW, SUP, ELE, RES in this order); IERR 0 or -1 (reported by KDSTAT).
void KDDTAB(std::int32_t& IERR);
void KDDLGC();
void KDDSUP();
void PWDELE(std::int32_t& IERR);
void PWDRES(std::int32_t& IERR);

}  // namespace setup

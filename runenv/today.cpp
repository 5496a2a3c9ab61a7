// runenv/today.cpp: today's date and the time of day as text, from the platform's clock.
#include <cstdio>

#include "platform/os.hpp"
#include "runenv/dates.hpp"
#include "runenv/fields.hpp"

namespace runenv {

void DATYMD(std::string& DATE) {
  const platform::os::DateTime now = platform::os::now();
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", now.year % 10000, now.month % 100, now.day % 100);
  assign_field(DATE, text);
}

void DATTXT(std::string& DATE) {
  DATE.assign(DATE.size(), ' ');
  if (DATE.size() <= 10) return;
  std::string today(8, ' ');
  DATYMD(today);
  DATCNV(today, DATE);
}

void TIMTXT(std::string& TIME) {
  const platform::os::DateTime now = platform::os::now();
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour % 100, now.minute % 100, now.second % 100);
  assign_field(TIME, text);
}

}  // namespace runenv

// tests/ifrecords/full_disk.hpp: the disk of the record library's tests (of the results files and the scratch
// files alike), which fills up on request. Every transfer of the data handling system's file layer writes through
// pwrite, which test_ifrecords wraps (-Wl,--wrap=pwrite, tests/CMakeLists.txt; the wrapper stands in
// failure_paths_test.cpp): while COUNTING its writes are counted, and from write FULL_FROM on (0: never) each
// fails with ENOSPC.
#pragma once

namespace ifrecords_test {

struct Disk {
  bool counting = false;
  long writes = 0;
  long full_from = 0;
  bool met_full = false;
};
inline Disk disk;

}  // namespace ifrecords_test

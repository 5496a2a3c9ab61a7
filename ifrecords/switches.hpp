// ifrecords/switches.hpp: the record library's one run-time switch (ifrecords/README.md has its test and
// figure). Every other routine of the library has one way through it.
#pragma once

namespace ifrecords {

/// Placement of records on the direct-access results files written from now on: packed (the default;
/// records share blocks, carved out of one current area per file) or, with false, each record in whole
/// blocks of its own as other programs write them (and two-reference records in chunks), for readers'
/// tests and the benchmark. Readers take both; the free whole blocks of the areas go back with the
/// chunks (CHNK73 with file 0).
void set_packed_placement(bool packed);
bool packed_placement();

}  // namespace ifrecords

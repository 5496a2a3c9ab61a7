// dhs/control_block.cpp: the control block DHSCOM, the one instance of the process.
#include "dhs/dhs.hpp"

namespace dhs {

namespace {
DHSCOM block;  // static: present with its initial values before any routine runs
}  // namespace

DHSCOM& dhscom() { return block; }

}  // namespace dhs

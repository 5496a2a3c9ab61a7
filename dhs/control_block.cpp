// dhs/control_block.cpp: the control block DHSCOM, the one instance of the process.
#include "dhs/dhs.hpp"

namespace dhs {

namespace detail {
DHSCOM control_block;  // static: present with its initial values before any routine runs
}  // namespace detail

}  // namespace dhs

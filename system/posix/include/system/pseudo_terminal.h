#pragma once
// A new pseudo-terminal: what the console host runs commands on, what the simulated
// Vandrel offers as its serial port, and what tests and benchmarks map COM numbers to.

#include "system/unique_fd.h"

#include <string>

namespace sys {

struct PseudoTerminal {
    UniqueFd master;       // closed on exec
    std::string slavePath; // what the other side opens, such as /dev/pts/3
    int error = 0;         // why there is none; 0 when master is open
};

PseudoTerminal OpenPseudoTerminal();

} // namespace sys

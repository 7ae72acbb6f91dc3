#pragma once
// The number in a COM port's name, on every platform: "COM3" in the COM map, in Windows's
// lists of ports, on the command line.

#include <string>

namespace sys {

// "COM3" (any case) gives 3; anything else, "COM0" and "COM03" among them, 0. Four digits
// at most.
int ComNumberFromName(const std::string& name);

} // namespace sys

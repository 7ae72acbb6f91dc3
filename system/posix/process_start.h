#pragma once
// What starting a program takes on this platform: its environment, its words as the
// system wants them, and how its end is reported.

#include <map>
#include <string>
#include <vector>

namespace sys::posix {

// This process's environment with the overrides in place of the variables they name.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& overrides);
// Pointers to the words, ended by a null pointer, as exec and spawn take them.
std::vector<char*> WordPointers(std::vector<std::string>& words);
// A wait status as an exit status: the program's own, or 128 + the signal that ended it.
int ExitStatusOf(int waitStatus);

} // namespace sys::posix

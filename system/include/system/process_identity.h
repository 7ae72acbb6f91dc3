#pragma once
// Where the running program and its user's files are.

#include <string>

namespace sys {

// The running executable's path, as the system reports it; empty if it cannot tell.
std::string ExecutablePath();
// The first element of the process's argument list, as its starter gave it; empty if none.
std::string FirstArgument();
// $XDG_CONFIG_HOME when it is an absolute path, else the home folder's .config.
std::string UserConfigHome();

} // namespace sys

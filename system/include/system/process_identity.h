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
// Where the programs keep per-user state that outlives a run (the flash utility's run
// log): $XDG_STATE_HOME/vdflash when XDG_STATE_HOME is an absolute path, else the home
// folder's .local/state/vdflash; on Windows VDFlash in the user's local application data.
// Empty when the system names no such place.
std::string UserStateFolder();
// The machine's name on the network, and the name of the user the process runs as; each
// empty when the system cannot tell.
std::string HostName();
std::string UserName();

} // namespace sys

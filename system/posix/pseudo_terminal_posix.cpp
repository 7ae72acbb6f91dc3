/*
 * Opens a pseudo-terminal master, grants and unlocks its slave and records the slave's path; on
 * any failure the master is closed and error keeps errno, or EIO when errno is zero.
 */
#include "system/pseudo_terminal.h"

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>

namespace sys {

PseudoTerminal OpenPseudoTerminal()
{
    PseudoTerminal terminal;
    terminal.master = UniqueFd(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    char slaveName[128] = {};
    if (!terminal.master.IsOpen() || ::grantpt(terminal.master.Get()) != 0 || ::unlockpt(terminal.master.Get()) != 0 ||
        ::ptsname_r(terminal.master.Get(), slaveName, sizeof slaveName) != 0) {
        terminal.error = errno != 0 ? errno : EIO;
        terminal.master.Reset();
        return terminal;
    }
    terminal.slavePath = slaveName;
    return terminal;
}

} // namespace sys

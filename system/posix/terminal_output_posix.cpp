/*
 * Reports whether a standard stream draws on a terminal: it must be a TTY, and TERM must be set,
 * non-empty and not "dumb".
 */
#include "system/terminal_output.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace sys {

bool DrawsOnTerminal(StandardStream stream)
{
    const char* term = std::getenv("TERM");
    return ::isatty(stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO) == 1 && term &&
           term[0] != '\0' && std::strcmp(term, "dumb") != 0;
}

} // namespace sys

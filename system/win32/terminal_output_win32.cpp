/*
 * Tells whether a standard stream is a console that draws escape sequences, turning virtual
 * terminal processing on when it is off. It is false when the console refuses that mode.
 */
#include "system/terminal_output.h"

#include <windows.h>

namespace sys {

bool DrawsOnTerminal(StandardStream stream)
{
    const HANDLE handle = ::GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !::GetConsoleMode(handle, &mode))
        return false; // a file or a pipe
    constexpr DWORD kVirtualTerminal = 0x0004; // ENABLE_VIRTUAL_TERMINAL_PROCESSING
    return (mode & kVirtualTerminal) != 0 || ::SetConsoleMode(handle, mode | kVirtualTerminal) != 0;
}

} // namespace sys

/*
 * Gives back the handle behind the descriptor once, returning the Windows error code on failure.
 */
#include "system/unique_fd.h"

#include "handle_value.h"

namespace sys {

int UniqueFd::Close()
{
    if (m_fd < 0)
        return 0;
    const int fd = std::exchange(m_fd, -1);
    return ::CloseHandle(HandleOf(fd)) ? 0 : static_cast<int>(::GetLastError());
}

} // namespace sys

// The flock that OpenLocked took belongs to the open file description, so a duplicate of
// the descriptor keeps it after the writer's descriptor closes; readers take no lock.

#include "system/file_hold.h"

#include <cerrno>
#include <fcntl.h>

namespace sys {

HoldResult CloseKeepingHold(UniqueFd& fd, const std::string&)
{
    HoldResult result;
    result.hold = UniqueFd(::fcntl(fd.Get(), F_DUPFD_CLOEXEC, 0));
    const int dupError = result.hold.IsOpen() ? 0 : errno;
    result.error = fd.Close();
    if (result.error == 0)
        result.error = dupError;
    if (result.error != 0)
        result.hold.Reset();
    return result;
}

} // namespace sys

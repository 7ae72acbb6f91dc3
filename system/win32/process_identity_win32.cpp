/*
 * Answers questions about the running process, its computer and its user from Windows calls and
 * environment variables. Each function returns an empty string when the answer cannot be had.
 */
#include "system/process_identity.h"

#include "handle_value.h"

#include <cstdlib>
#include <vector>

namespace sys {

std::string ExecutablePath()
{
    std::vector<char> path(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        // GetModuleFileNameA returns the full buffer size when it cuts the path short, so only a
        // shorter length is a whole path. For example, a 300-character path in 260 chars gives
        // 260, the buffer grows to 520, and the next call gives 300.
        if (length < path.size())
            return std::string(path.data(), length);
        path.resize(path.size() * 2); // cut short: again, with room for more
    }
}

std::string FirstArgument() { return __argc > 0 && __argv && __argv[0] ? __argv[0] : std::string(); }

std::string UserConfigHome()
{
    const char* appData = std::getenv("APPDATA");
    return appData ? appData : std::string();
}

std::string UserStateFolder()
{
    const char* local = std::getenv("LOCALAPPDATA");
    // An empty LOCALAPPDATA counts as unset, so the result is never a bare "\VDFlash".
    return local && local[0] != '\0' ? std::string(local) + "\\VDFlash" : std::string();
}

std::string HostName()
{
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = sizeof name;
    return ::GetComputerNameA(name, &length) ? std::string(name, length) : std::string();
}

std::string UserName()
{
    char name[257] = {}; // the longest user name and its end
    DWORD length = sizeof name;
    // length counts the end as well.
    return ::GetUserNameA(name, &length) && length > 0 ? std::string(name, length - 1) : std::string();
}

} // namespace sys

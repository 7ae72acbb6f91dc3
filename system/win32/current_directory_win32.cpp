// <windows.h> first: it renames SetCurrentDirectory to SetCurrentDirectoryA, and so it does
// in every file of the framework that calls this one.
#include "handle_value.h"

#include "system/current_directory.h"

#include <vector>

namespace sys {

std::string CurrentDirectory()
{
    // As long as the directory is: no fixed limit of MAX_PATH characters.
    for (DWORD size = MAX_PATH;;) {
        std::vector<char> path(size);
        const DWORD length = ::GetCurrentDirectoryA(size, path.data());
        if (length == 0)
            return {};
        if (length < size)
            return std::string(path.data(), length);
        size = length; // the room it needs, its NUL included
    }
}

int SetCurrentDirectory(const std::string& path)
{
    return ::SetCurrentDirectoryA(path.c_str()) ? 0 : static_cast<int>(::GetLastError());
}

} // namespace sys

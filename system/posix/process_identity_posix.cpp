#include "system/process_identity.h"

#include "system/files.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace sys {

std::string ExecutablePath()
{
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string FirstArgument()
{
    // The arguments as the kernel keeps them, each ended by a NUL; readable at any time,
    // before main as well.
    std::string arguments;
    if (!ReadWholeFile("/proc/self/cmdline", arguments))
        return {};
    return arguments.substr(0, arguments.find('\0'));
}

std::string UserConfigHome()
{
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0') {
        const passwd* user = ::getpwuid(::getuid());
        home = user ? user->pw_dir : "/";
    }
    return std::string(home) + "/.config";
}

} // namespace sys

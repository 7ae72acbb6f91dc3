#include "system/process_identity.h"

#include "system/files.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace sys {

namespace {

// The folder an XDG variable names when it is an absolute path, else the one below the
// home folder.
std::string XdgFolder(const char* variable, const char* belowHome)
{
    if (const char* xdg = std::getenv(variable); xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0') {
        const passwd* user = ::getpwuid(::getuid());
        home = user ? user->pw_dir : "/";
    }
    return std::string(home) + belowHome;
}

} // namespace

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

std::string UserConfigHome() { return XdgFolder("XDG_CONFIG_HOME", "/.config"); }

std::string UserStateFolder() { return XdgFolder("XDG_STATE_HOME", "/.local/state") + "/vdflash"; }

std::string HostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

std::string UserName()
{
    // The account the process runs as, not what the environment claims.
    if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_name)
        return user->pw_name;
    return {};
}

} // namespace sys

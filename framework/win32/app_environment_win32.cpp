#include "framework/app_environment.h"

#include "framework/window_types.h"

#include <vector>

namespace {

std::string ModuleFileName()
{
    std::vector<char> path(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size())
            return std::string(path.data(), length);
        path.resize(path.size() * 2); // cut short: try again with room for more
    }
}

} // namespace

// The settings live in the user's registry: there is no configuration folder to name.
AppEnvironment CurrentAppEnvironment()
{
    return {ModuleFileName(), std::string(), {LaunchCommand::Form::CommandLine, ::GetCommandLineA()}};
}

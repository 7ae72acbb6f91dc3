#include "framework/app_environment.h"

#include "framework/window_types.h"
#include "system/process_identity.h"

// The settings live in the user's registry: there is no configuration folder to name.
AppEnvironment CurrentAppEnvironment()
{
    return {sys::ExecutablePath(), std::string(), {LaunchCommand::Form::CommandLine, ::GetCommandLineA()}};
}

/*
 * Gathers the executable path, the user's configuration folder and the first argument, and always
 * describes the launch as an argument list.
 */
#include "framework/app_environment.h"

#include "system/process_identity.h"

AppEnvironment CurrentAppEnvironment()
{
    return {sys::ExecutablePath(), sys::UserConfigHome(), {LaunchCommand::Form::ArgumentList, sys::FirstArgument()}};
}

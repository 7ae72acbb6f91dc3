#include "framework/app_services.h"
#include "framework/command_interpreter_runner.h"

// Assembles the Windows services: message boxes, serial ports and the command interpreter runner.
AppServices MakeSystemServices(const AppEnvironment& environment)
{
    return {MakeToolkitMessageBoxes(), MakeSystemComPorts(environment.configHome), MakeCommandInterpreterRunner()};
}

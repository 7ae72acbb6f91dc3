/*
 * Builds the services of this platform: toolkit message boxes, COM ports mapped under the user's
 * configuration folder, and scripts run through the console host.
 */
#include "framework/app_services.h"
#include "framework/console_host_runner.h"

#include <filesystem>

AppServices MakeSystemServices(const AppEnvironment& environment)
{
    // The console host is looked for in the same folder as the running executable.
    const std::filesystem::path consoleHost =
        std::filesystem::path(environment.executablePath).parent_path() / "vdflash-console";
    return {MakeToolkitMessageBoxes(), MakeSystemComPorts(environment.configHome),
            MakeConsoleHostRunner(consoleHost.string())};
}

// The installed VDFlash, started by the vdflash command as its user would, updates a
// simulated Vandrel on a virtual X server. Run by the package stage, as an ordinary user
// in the dialout group after the package is installed:
//   installed_update_tests    (VDFLASH_COMMAND and VANDREL_SIM_COMMAND name other copies)

#include "desktop_session.h"
#include "one_update.h"
#include "simulated_vandrel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string Setting(const char* variable, const char* otherwise)
{
    const char* value = std::getenv(variable);
    return value && *value ? value : otherwise;
}

unsigned Mode(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST(InstalledVDFlash, UpdatesTheSimulatedVandrelFromTheUsersOwnProgramFolder)
{
    ASSERT_NE(::geteuid(), 0U) << "run this as an ordinary user";
    const std::string home = Setting("HOME", "");
    ASSERT_FALSE(home.empty());
    const std::string folder = Setting("XDG_DATA_HOME", (home + "/.local/share").c_str()) + "/vdflash";
    const std::string settings = Setting("XDG_CONFIG_HOME", (home + "/.config").c_str()) + "/Korventa Systems/VDFlash.ini";
    const std::string runLog = Setting("XDG_STATE_HOME", (home + "/.local/state").c_str()) + "/vdflash/clRFU.log";

    VirtualDisplay display;
    TempDir work;
    SimulatedVandrel simulator(Setting("VANDREL_SIM_COMMAND", "/usr/bin/vandrel-sim"), work.Path().string(),
                               {"--model", "VD4-NW", "--unpaced"});
    ASSERT_FALSE(simulator.Device().empty());
    const std::string map = work.Write("comports.ini", "[Ports]\nCOM3=" + simulator.Device() + "\n");

    ::setenv("DISPLAY", display.Name().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("VDFLASH_COM_MAP", map.c_str(), 1);
    int error = 0;
    sys::ChildProcess vdflash = sys::ChildProcess::Start(Setting("VDFLASH_COMMAND", "/usr/bin/vdflash"), {}, error);
    ASSERT_EQ(error, 0);
    EXPECT_TRUE(DriveOneUpdate(display, vdflash));

    simulator.Stop();
    EXPECT_NE(simulator.Log().find("Vandrel4 Network booted firmware 1.06\n"), std::string::npos) << simulator.Log();
    EXPECT_EQ(Mode(folder), 0700U);
    EXPECT_EQ(Mode(folder + "/bin"), 0700U);
    EXPECT_EQ(fs::read_symlink(folder + "/bin/clRFU"), fs::path("/usr/lib/vdflash/bin/clRFU"));
    EXPECT_FALSE(fs::exists(folder + "/bin/VDFlash.bat"));
    EXPECT_EQ(ReadFile(settings), "[Settings]\nComPort=3\nBaud=57600\n");
    // The installed clRFU logged the update for this user alone.
    EXPECT_NE(ReadFile(runLog).find("\nResult: exit status 0, update successful\n"), std::string::npos) << ReadFile(runLog);
    EXPECT_EQ(Mode(runLog), 0600U);
}

} // namespace

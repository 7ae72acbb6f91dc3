// The installed VDFlash updates the simulated Vandrel on COM3: the installer runs silently,
// the installed program is driven through one update, and its own clRFU.exe writes the
// new firmware through the system's serial port. The simulator (Linux's vandrel-sim on a
// pseudo-terminal linked as COM3) is started by with-vandrel-sim, which names its log in
// VANDREL_SIM_LOG.

#include "program_under_test.h"
#include "resources/resource.h"
#include "win32_test_app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

std::string SimulatorLog()
{
    const char* log = std::getenv("VANDREL_SIM_LOG");
    return log ? ReadFile(WinePath(log)) : std::string();
}

TEST(InstalledUpdate, TheSimulatedVandrelBootsTheNewFirmware)
{
    ASSERT_NE(SimulatorLog().find("Vandrel4 Network booted firmware 1.00"), std::string::npos) << SimulatorLog();
    ClearSettings();
    ASSERT_EQ(RunCapturing("\"" + WinePath(VDFLASH_INSTALLER) + "\" /S").exitCode, 0);
    const fs::path folder = fs::path(std::getenv("LOCALAPPDATA")) / "Programs" / "VDFlash";
    ASSERT_TRUE(fs::exists(folder / "bin" / "clRFU.exe"));

    StartedProgram program;
    ASSERT_TRUE(program.Start((folder / "VDFlash.exe").string()));
    HWND main = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (main = VisibleWindow("VDFlash Utility for Vandrel Firmware Ver 1.06")) != nullptr; }));
    HWND com3 = ::GetDlgItem(main, IDC_COM1 + 2);
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(com3) != FALSE; }));

    UpdateRun run{IDC_MODEL_FIRST + 3, IDC_COM1 + 2, IDC_BAUD_57600, "Vandrel4 Network Update",
                  [] { return SimulatorLog().find("Vandrel4 Network booted firmware 1.06") != std::string::npos; }};
    ASSERT_TRUE(run.Drive(main)) << SimulatorLog();
    ::PostMessageA(main, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(WaitUntil([&] { return program.Ended(); }));

    EXPECT_FALSE(fs::exists(folder / "bin" / "VDFlash.bat"));
    const std::string settings = ListedSettings();
    EXPECT_NE(settings.find("ComPort    REG_DWORD    0x3"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Baud    REG_DWORD    0xe100"), std::string::npos) << settings;
    ClearSettings();
}

} // namespace

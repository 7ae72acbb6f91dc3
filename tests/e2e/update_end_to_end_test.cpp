// The built VDFlash and console host, started for real on a virtual X server and driven
// with the keyboard through one update; a small command stands in for the flash utility.

#include "desktop_session.h"
#include "one_update.h"
#include "pseudo_terminal.h"
#include "simulated_vandrel.h"
#include "update/update_script.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

::testing::AssertionResult DriveOneUpdate(const VirtualDisplay& display, const ProgramCopy& copy, const std::string& map)
{
    // Starts the copied program with the given port map and then runs the shared keyboard
    // sequence; a failed start is reported before any window is awaited.
    int error = 0;
    sys::ChildProcess vdflash = copy.StartVDFlash(display, map, error);
    if (error != 0)
        return ::testing::AssertionFailure() << "VDFlash did not start";
    return DriveOneUpdate(display, vdflash);
}

TEST(EndToEnd, OneUpdateWithAStandInForTheFlashUtility)
{
    VirtualDisplay display;
    ProgramCopy copy;
    PseudoTerminal com3;
    const std::string map = copy.root.Write("comports.ini", "[Ports]\nCOM3=" + com3.Path() + "\n");
    const std::string tool = copy.root.Write("program/bin/clRFU", "#!/bin/sh\n"
                                                                  "echo \"$*\" > ran-with.txt\n"
                                                                  "cat VDFlash.bat > script-seen.bat\n"
                                                                  "pwd > ran-in.txt\n"
                                                                  "printf 'Writing  50%%\\rWriting 100%%\\n'\n");
    fs::permissions(tool, fs::perms::owner_all);

    ASSERT_TRUE(DriveOneUpdate(display, copy, map));

    EXPECT_EQ(ReadFile(copy.root / "config/Korventa Systems/VDFlash.ini"), "[Settings]\nComPort=3\nBaud=57600\n");
    EXPECT_EQ(ReadFile(copy.Bin() + "/script-seen.bat"), UpdateScriptBytes("Vandrel4 Network", "VD4-NW", 3, 57600).Str());
    EXPECT_EQ(ReadFile(copy.Bin() + "/ran-with.txt"), "VD4-NW.bin -v -s 3:57600 -cl coldload.bin -pb pilot.bin\n");
    // Only the first Bin().size() characters are compared, which drops the newline that pwd adds.
    EXPECT_EQ(fs::path(ReadFile(copy.Bin() + "/ran-in.txt").substr(0, copy.Bin().size())), fs::path(copy.Bin()));
    EXPECT_FALSE(fs::exists(copy.Bin() + "/VDFlash.bat"));
}

TEST(EndToEnd, TheSimulatedVandrelBootsTheNewFirmware)
{
    VirtualDisplay display;
    ProgramCopy copy;
    SimulatedVandrel simulator(VANDREL_SIM, copy.root.Path().string(), {"--model", "VD4-NW", "--unpaced", "--serial", "VD4-000123"});
    ASSERT_FALSE(simulator.Device().empty());
    const std::string map = copy.root.Write("comports.ini", "[Ports]\nCOM3=" + simulator.Device() + "\n");

    EXPECT_TRUE(DriveOneUpdate(display, copy, map));

    simulator.Stop();
    const std::string log = simulator.Log();
    // The log must show the old firmware booting and then the new one, which shows that one update
    // took place.
    EXPECT_NE(log.find("Vandrel4 Network booted firmware 1.00\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Vandrel4 Network booted firmware 1.06\n"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(copy.Bin() + "/VDFlash.bat"));
    // The outcome outlives the console window.
    const std::string runs = ReadFile(copy.root / "state/vdflash/clRFU.log");
    // The log lies under state because StartVDFlash sets XDG_STATE_HOME to root/state.
    EXPECT_NE(runs.find("\nDevice: Vandrel4 Network, serial number VD4-000123, firmware 1.00 before, 1.06 after\n"
                        "Result: exit status 0, update "
                        "successful\n"),
              std::string::npos)
        << runs;
}

} // namespace

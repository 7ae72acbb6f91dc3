// clRFU.exe alone against the simulated Vandrel on COM3, with the faults that the
// simulator's options make (with-vandrel-sim starts it so, one fault per run of this
// program): each run ends with the new image verified or the old one bootable, and a
// second run mends what the first left.

#include "program_under_test.h"

#include <gtest/gtest.h>

namespace {

// clRFU.exe in the built bin folder, as line 10 of the update script runs it.
Ran Flash(const char* image)
{
    const std::string bin = WinePath(VDFLASH_PROGRAM_DIR) + "\\bin";
    std::string commandLine = "\"" + bin + "\\clRFU.exe\"   ";
    commandLine.append(image).append("  -v  -s 3:115200  -cl coldload.bin  -pb pilot.bin");
    return RunCapturing(commandLine, bin.c_str());
}

bool Says(const Ran& run, const std::string& text) { return run.output.find(text) != std::string::npos; }

TEST(FlashUtility, AFaultEndsWithTheNewImageOrTheOldOneBootable)
{
    const Ran first = Flash("VD4-NW.bin");
    const Ran second = Flash("VD4-NW.bin");
    // What the device runs when the second run finds it is what the first one left.
    EXPECT_TRUE(Says(second, first.exitCode == 0 ? "running firmware 1.06" : "running firmware 1.00"))
        << first.exitCode << "\n" << first.output << "\n" << second.output;
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_TRUE(Says(second, "Update successful: the Vandrel4 Network now has firmware 1.06.")) << second.output;
}

TEST(FlashUtility, FirmwareForAnotherModelIsRefusedAndNothingIsWritten)
{
    // The simulator is a Vandrel3 Plus.
    const Ran run = Flash("VD4-NW.bin");
    EXPECT_EQ(run.exitCode, 7) << run.output;
    EXPECT_TRUE(Says(run, "but the device is a Vandrel3 Plus; nothing was written")) << run.output;
    EXPECT_TRUE(Says(Flash("VD4-NW.bin"), "running firmware 1.00"));
}

} // namespace

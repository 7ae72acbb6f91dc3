// One whole update through the built VDFlash.exe, driven from this process by its windows:
// the About item of its system menu, the two confirmations, the script run by the
// system's command interpreter in a console window, a stand-in flash utility that records
// what it was given, the notice, and what stays behind in the registry and the bin folder.

#include "program_under_test.h"
#include "resources/resource.h"
#include "update/update_script.h"
#include "update/update_texts.h"
#include "win32_test_app.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class UpdateEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearSettings();
        StoreSetting("ComPort", 4); // COM1 is whatever the host's first serial port is
    }
    void TearDown() override { ClearSettings(); }

    ProgramFolderCopy folder{WinePath(VDFLASH_PROGRAM_DIR), WinePath(STAND_IN_FLASH)};
    StartedProgram program;
};

TEST_F(UpdateEndToEnd, RunsTheScriptInAConsoleAndCleansUpAfterIt)
{
    ASSERT_TRUE(program.Start(folder.Executable()));
    HWND main = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (main = VisibleWindow("VDFlash Utility for Vandrel Firmware Ver 1.06")) != nullptr; }));
    HWND com4 = ::GetDlgItem(main, IDC_COM1 + 3);
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(com4) && ::SendMessageA(com4, BM_GETCHECK, 0, 0) == BST_CHECKED; }));

    // The system menu's About item, from this second process.
    ::PostMessageA(main, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    HWND about = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (about = VisibleWindow("About VDFlash")) != nullptr; }));
    ::PostMessageA(about, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(about); }));

    const std::string record = folder.Bin() + "\\flash-record.txt";
    UpdateRun run{IDC_MODEL_FIRST + 3, IDC_COM1 + 3, IDC_BAUD_57600, "Vandrel4 Network Update",
                  [&] { return std::filesystem::exists(record); }};
    ASSERT_TRUE(run.Drive(main));
    EXPECT_TRUE(run.dialogHiddenWhileRunning);
    EXPECT_EQ(run.boxTexts, (std::vector<std::string>{FirstConfirmationText("Vandrel4 Network", "1.06", 4, 57600).Str(),
                                                      SecondConfirmationText("Vandrel4 Network").Str(),
                                                      CompletionNoticeText().Str()}));
    EXPECT_FALSE(std::filesystem::exists(folder.Bin() + "\\VDFlash.bat"));

    ::PostMessageA(main, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(WaitUntil([&] { return program.Ended(); }));

    // What the flash utility was given: its line of the script, run in the bin folder,
    // and the script's bytes as they stood while it ran.
    const std::string seen = ReadFile(record);
    const std::size_t lineEnd = seen.find('\n');
    EXPECT_NE(seen.substr(0, lineEnd).find("VD4-NW.bin  -v  -s 4:57600  -cl coldload.bin  -pb pilot.bin"), std::string::npos)
        << seen.substr(0, lineEnd);
    EXPECT_EQ(seen.substr(lineEnd + 1), UpdateScriptBytes("Vandrel4 Network", "VD4-NW", 4, 57600).Str());

    const std::string settings = ListedSettings();
    EXPECT_NE(settings.find("ComPort    REG_DWORD    0x4"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Baud    REG_DWORD    0xe100"), std::string::npos) << settings;
}

} // namespace

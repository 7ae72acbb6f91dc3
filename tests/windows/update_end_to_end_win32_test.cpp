// One whole update through the built VDFlash.exe, driven from this process by its windows:
// the two confirmations, the script run by the system's command interpreter in a console
// window, a stand-in flash utility that records what it was given, the notice, and what
// stays behind in the registry and the bin folder.

#include "program_under_test.h"
#include "resources/resource.h"
#include "update/update_script.h"
#include "update/update_texts.h"
#include "win32_test_app.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const std::string kMainCaption = "VDFlash Utility for Vandrel Firmware Ver 1.06";
const std::string kUpdateCaption = "Vandrel4 Network Update";

// The output of a command-line program, run to its end.
std::string OutputOf(std::string commandLine)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return {};
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process {};
    const BOOL started = ::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                          nullptr, &startup, &process);
    ::CloseHandle(writeEnd);
    std::string output;
    char buffer[512];
    DWORD got = 0;
    while (started && ::ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
        output.append(buffer, got);
    ::CloseHandle(readEnd);
    if (started) {
        ::WaitForSingleObject(process.hProcess, INFINITE);
        ::CloseHandle(process.hProcess);
        ::CloseHandle(process.hThread);
    }
    return output;
}

class UpdateEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearSettings();
        StoreSetting("ComPort", 4); // COM1 is whatever the host's first serial port is
    }
    void TearDown() override { ClearSettings(); }

    ProgramUnderTest program{WinePath(VDFLASH_PROGRAM_DIR), WinePath(STAND_IN_FLASH)};

    // Waits for a message box of the update run and answers it with the button given.
    std::string Answer(int button)
    {
        HWND box = nullptr;
        EXPECT_TRUE(WaitUntil([&] { return (box = VisibleWindow(kUpdateCaption)) != nullptr; }));
        if (!box)
            return {};
        const std::string text = MessageBoxText(box);
        ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(box); }));
        return text;
    }
};

TEST_F(UpdateEndToEnd, RunsTheScriptInAConsoleAndCleansUpAfterIt)
{
    ASSERT_TRUE(program.Start());
    HWND main = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (main = VisibleWindow(kMainCaption)) != nullptr; }));
    HWND com4 = ::GetDlgItem(main, IDC_COM1 + 3);
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(com4) && ::SendMessageA(com4, BM_GETCHECK, 0, 0) == BST_CHECKED; }));

    // The system menu's About item, from this second process.
    ::PostMessageA(main, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    HWND about = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (about = VisibleWindow("About VDFlash")) != nullptr; }));
    ::PostMessageA(about, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(about); }));

    ::PostMessageA(::GetDlgItem(main, IDC_MODEL_FIRST + 3), BM_CLICK, 0, 0);
    ::PostMessageA(::GetDlgItem(main, IDC_BAUD_57600), BM_CLICK, 0, 0);
    HWND update = ::GetDlgItem(main, IDC_UPDATE);
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(update) != FALSE; }));
    ::PostMessageA(update, BM_CLICK, 0, 0);

    EXPECT_EQ(Answer(IDYES), FirstConfirmationText("Vandrel4 Network", "1.06", 4, 57600).Str());
    EXPECT_EQ(Answer(IDYES), SecondConfirmationText("Vandrel4 Network").Str());

    // The script runs in a console window of its own while the dialog is hidden.
    HWND console = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (console = VisibleWindow("VDFlash.bat", true)) != nullptr; }));
    EXPECT_FALSE(::IsWindowVisible(main));
    const std::string record = program.Bin() + "\\flash-record.txt";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(record); }));
    // The flash utility has run; the script waits at its pause for a key.
    ::PostMessageA(console, WM_KEYDOWN, VK_SPACE, 0x00390001);
    ::PostMessageA(console, WM_CHAR, ' ', 0x00390001);
    ::PostMessageA(console, WM_KEYUP, VK_SPACE, 0xC0390001);

    EXPECT_EQ(Answer(IDOK), CompletionNoticeText().Str());
    EXPECT_TRUE(::IsWindowVisible(main));
    EXPECT_FALSE(std::filesystem::exists(program.Bin() + "\\VDFlash.bat"));

    ::PostMessageA(main, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(WaitUntil([&] { return program.Ended(); }));

    // What the flash utility was given: its line of the script, run in the bin folder,
    // and the script's bytes as they stood while it ran.
    const std::string seen = ReadFile(record);
    const std::size_t lineEnd = seen.find('\n');
    EXPECT_NE(seen.substr(0, lineEnd).find("VD4-NW.bin  -v  -s 4:57600  -cl coldload.bin  -pb pilot.bin"), std::string::npos)
        << seen.substr(0, lineEnd);
    EXPECT_EQ(seen.substr(lineEnd + 1), UpdateScriptBytes("Vandrel4 Network", "VD4-NW", 4, 57600).Str());

    const std::string settings = OutputOf("reg query \"HKCU\\software\\Korventa Systems\\VDFlash\\Settings\"");
    EXPECT_NE(settings.find("ComPort    REG_DWORD    0x4"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Baud    REG_DWORD    0xe100"), std::string::npos) << settings;
}

} // namespace

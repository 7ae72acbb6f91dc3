// clRFU.exe alone against the simulated Vandrel on COM3, with the faults that the
// simulator's options make (with-vandrel-sim starts it so, one fault per run of this
// program): each run ends with the new image verified or the old one bootable, and a
// second run mends what the first left. Every run is logged where Windows keeps the
// user's local data.

#include "program_under_test.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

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

// The run log in the user's local application data.
std::string RunLog()
{
    const char* local = std::getenv("LOCALAPPDATA");
    return local ? std::string(local) + "\\VDFlash\\clRFU.log" : std::string();
}

// Its records, each as it stands in the log; what follows the last whole one apart.
std::vector<std::string> Records(std::string& rest)
{
    std::vector<std::string> records;
    rest = ReadFile(RunLog());
    for (std::size_t end; (end = rest.find("\n\n")) != std::string::npos; rest.erase(0, end + 2))
        records.push_back(rest.substr(0, end + 2));
    return records;
}

std::string WithoutCarriageReturns(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

TEST(FlashUtility, AnUpdateIsLoggedInTheUsersLocalApplicationData)
{
    std::string rest;
    const std::size_t before = Records(rest).size();
    const Ran run = Flash("VD4-NW.bin");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Says(run, "This run is logged in " + RunLog() + "\r\n")) << run.output;

    const std::vector<std::string> records = Records(rest);
    ASSERT_EQ(records.size(), before + 1);
    EXPECT_EQ(rest, "");
    const std::string& record = records.back();
    const std::string bin = WinePath(VDFLASH_PROGRAM_DIR) + "\\bin";
    for (const std::string& line : {"\nImage: " + bin + "\\VD4-NW.bin, Vandrel4 Network firmware 1.06\n",
                                   std::string("\nPort: COM3 (\\\\.\\COM3) at 115200 bit/s\n"),
                                   std::string("\nRun by: "),
                                   std::string("\nDevice: Vandrel4 Network, serial number SIM-"), // of its flash file
                                   std::string(", firmware 1.00 before, 1.06 after\n"),
                                   std::string("\nRetries: 0 frames sent again, 0 answers waited for again\n"),
                                   std::string("\nResult: exit status 0, update successful\n")})
        EXPECT_NE(record.find(line), std::string::npos) << line << record;

    const Ran shown = RunCapturing("\"" + bin + "\\clRFU.exe\" --log 1");
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_NE(WithoutCarriageReturns(shown.output).find(" recorded in " + RunLog() + ":\n\n" + record), std::string::npos)
        << shown.output;
}

// Two command interpreters, each running clRFU.exe ten times on a port that is not there,
// at once.
TEST(RunLog, TwoRunsAtOnceEachAppendAWholeRecord)
{
    std::string rest;
    const std::size_t before = Records(rest).size();
    const std::string bin = WinePath(VDFLASH_PROGRAM_DIR) + "\\bin";
    std::vector<PROCESS_INFORMATION> loops(2);
    for (PROCESS_INFORMATION& loop : loops) {
        std::string commandLine =
            "cmd /c \"for /l %i in (1,1,10) do clRFU.exe VD4-NW.bin -s 200:9600 -cl coldload.bin -pb pilot.bin\"";
        STARTUPINFOA startup {};
        startup.cb = sizeof startup;
        ASSERT_TRUE(::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                     bin.c_str(), &startup, &loop));
    }
    for (PROCESS_INFORMATION& loop : loops) {
        ::WaitForSingleObject(loop.hProcess, INFINITE);
        ::CloseHandle(loop.hProcess);
        ::CloseHandle(loop.hThread);
    }
    const std::vector<std::string> records = Records(rest);
    EXPECT_EQ(rest, "");
    ASSERT_EQ(records.size(), before + 20);
    for (std::size_t at = before; at < records.size(); ++at) {
        EXPECT_EQ(std::count(records[at].begin(), records[at].end(), '\n'), 9) << records[at]; // eight lines and the empty one
        EXPECT_NE(records[at].find("\nResult: exit status 3, COM200 ("), std::string::npos) << records[at];
    }
}

// Refused at once from what it is, before the port is looked at.
TEST(FlashUtility, AFolderAsTheImageIsRefusedSayingWhatItIs)
{
    const std::string bin = WinePath(VDFLASH_PROGRAM_DIR) + "\\bin";
    const Ran run = RunCapturing("\"" + bin + "\\clRFU.exe\" C:\\windows -s 3:9600 -cl coldload.bin -pb pilot.bin",
                                 bin.c_str());
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_TRUE(Says(run, "clRFU: the firmware image C:\\windows is a folder, not an image file; nothing was written"))
        << run.output;
}

TEST(FlashUtility, AFaultEndsWithTheNewImageOrTheOldOneBootable)
{
    const Ran first = Flash("VD4-NW.bin");
    const Ran second = Flash("VD4-NW.bin");
    // What the device runs when the second run finds it is what the first one left.
    EXPECT_TRUE(Says(second, first.exitCode == 0 ? "running firmware 1.06" : "running firmware 1.00"))
        << first.exitCode << "\n" << first.output << "\n" << second.output;
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_TRUE(Says(second, "Update successful: the Vandrel4 Network now runs firmware 1.06.")) << second.output;
}

// The simulator's new firmware never confirms itself (--new-firmware-fails).
TEST(FlashUtility, AFirmwareThatNeverStartsLeavesTheOldOneWithStatusNineLogged)
{
    const Ran run = Flash("VD4-NW.bin");
    EXPECT_EQ(run.exitCode, 9) << run.output;
    EXPECT_TRUE(Says(run, "clRFU: firmware 1.06 did not start; the device went back to 1.00")) << run.output;
    std::string rest;
    const std::vector<std::string> records = Records(rest);
    ASSERT_FALSE(records.empty());
    EXPECT_NE(records.back().find(", firmware 1.00 before, 1.00 after\n"), std::string::npos) << records.back();
    EXPECT_NE(records.back().find("\nResult: exit status 9, firmware 1.06 did not start; the device went back to 1.00\n"),
              std::string::npos)
        << records.back();
    // What the simulator did: the new firmware hung, the watchdog restarted it, and it went back.
    const char* simulatorLog = std::getenv("VANDREL_SIM_LOG");
    ASSERT_NE(simulatorLog, nullptr);
    const std::string said = ReadFile(WinePath(simulatorLog));
    for (const char* step : {"firmware 1.06 hangs at start\n", "the watchdog restarts the device\n",
                             "firmware 1.06 never confirmed itself: Vandrel4 Network goes back to the image before\n"})
        EXPECT_NE(said.find(step), std::string::npos) << said;
    EXPECT_TRUE(Says(Flash("VD4-NW.bin"), "running firmware 1.00")); // and it can be updated again at once
}

// Images changed after signing, written beside the real ones: refused before the port opens.
TEST(FlashUtility, ForgedImagesAreRefusedNamingWhyAndNothingIsSent)
{
    const std::string image = ReadFile(WinePath(VDFLASH_PROGRAM_DIR) + "\\bin\\VD4-NW.bin");
    ASSERT_GT(image.size(), 80u);
    TempDir dir;
    std::string altered = image, unknownKey = image;
    altered.back() ^= 1;                   // a byte of the signature
    unknownKey[image.size() - 80 + 8] ^= 1; // a byte of the key id
    const struct {
        std::string bytes;
        const char* reason;
    } forgeries[] = {{altered, "altered after signing"},
                     {unknownKey, "signed by an unknown key"},
                     {image.substr(0, image.size() - 80), "not signed by the maker"}};
    for (const auto& forgery : forgeries) {
        const std::string file = dir.Write("forged.bin", forgery.bytes);
        const Ran run = Flash(("\"" + file + "\"").c_str());
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_TRUE(Says(run, std::string("is not authentic: ") + forgery.reason + "; nothing was written")) << run.output;
        EXPECT_FALSE(Says(run, "Port COM3")) << run.output;
    }
    EXPECT_TRUE(Says(Flash("VD4-NW.bin"), "running firmware 1.00"));
}

TEST(FlashUtility, FirmwareForAnotherModelIsRefusedAndNothingIsWritten)
{
    // The simulator is a Vandrel3 Plus.
    const Ran run = Flash("VD4-NW.bin");
    EXPECT_EQ(run.exitCode, 7) << run.output;
    EXPECT_TRUE(Says(run, "but the device is a Vandrel3 Plus; nothing was written")) << run.output;
    EXPECT_TRUE(Says(Flash("VD4-NW.bin"), "running firmware 1.00"));
}

// The text of another process's console screen, read through that console.
std::string ConsoleText(DWORD processId)
{
    ::FreeConsole();
    if (!::AttachConsole(processId))
        return {};
    HANDLE screen = ::CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    std::string text(80 * 50, ' ');
    DWORD got = 0;
    if (screen != INVALID_HANDLE_VALUE) {
        ::ReadConsoleOutputCharacterA(screen, text.data(), static_cast<DWORD>(text.size()), COORD{0, 0}, &got);
        ::CloseHandle(screen);
    }
    ::FreeConsole();
    text.resize(got);
    return text;
}

// clRFU.exe in a console window of its own, at 9,600 bit/s (the image takes long enough to
// stop it in the middle), once it writes the image.
class FlashInItsConsole {
public:
    FlashInItsConsole()
    {
        std::string commandLine = "\"" + m_bin + "\\clRFU.exe\" VD4-NW.bin -v -s 3:9600 -cl coldload.bin -pb pilot.bin";
        STARTUPINFOA startup {};
        startup.cb = sizeof startup;
        m_started = ::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                                     CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP, nullptr, m_bin.c_str(), &startup,
                                     &m_process) != FALSE;
        m_writing = m_started && WaitUntil([&] {
            return ConsoleText(m_process.dwProcessId).find("Writing VD4-NW.bin") != std::string::npos;
        });
    }
    ~FlashInItsConsole()
    {
        if (m_started) {
            ::TerminateProcess(m_process.hProcess, 1);
            ::WaitForSingleObject(m_process.hProcess, INFINITE);
            ::CloseHandle(m_process.hProcess);
            ::CloseHandle(m_process.hThread);
        }
    }
    FlashInItsConsole(const FlashInItsConsole&) = delete;
    FlashInItsConsole& operator=(const FlashInItsConsole&) = delete;

    bool Writing() const { return m_writing; }
    DWORD ExitStatus() const
    {
        ::WaitForSingleObject(m_process.hProcess, INFINITE);
        DWORD status = 0;
        ::GetExitCodeProcess(m_process.hProcess, &status);
        return status;
    }

private:
    std::string m_bin = WinePath(VDFLASH_PROGRAM_DIR) + "\\bin";
    PROCESS_INFORMATION m_process {};
    bool m_started = false;
    bool m_writing = false;
};

TEST(FlashUtility, ClosingItsConsoleWindowLeavesTheOldFirmwareBootable)
{
    FlashInItsConsole flash;
    ASSERT_TRUE(flash.Writing());
    HWND console = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (console = VisibleWindow("clRFU.exe", true)) != nullptr; }));
    ::PostMessageA(console, WM_SYSCOMMAND, SC_CLOSE, 0);
    // Wine ends the window's processes itself, without a close event: the status is not
    // clRFU's, and it leaves no record. That a stop ends the run within the few seconds the
    // system gives a closed window's process is tested through the flasher's clock.
    flash.ExitStatus();
    EXPECT_TRUE(Says(Flash("VD4-NW.bin"), "running firmware 1.00"));
}

} // namespace

#pragma once
// The built VDFlash.exe, copied with its bin folder into a folder of one test, started as
// a process of its own and driven from this one as a user would: by its windows.

#include "dialog_keys.h"
#include "system/win32_owner.h"
#include "temp_dir.h"

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// A path of the build (a Unix path) as Windows programs under Wine reach it.
inline std::string WinePath(std::string unixPath)
{
    for (char& ch : unixPath)
        if (ch == '/')
            ch = '\\';
    return "Z:" + unixPath;
}

// Waits until the condition holds; false if it does not within a minute, which only a
// broken program takes.
inline bool WaitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The visible top-level window with this caption (or whose caption ends with it), else null.
inline HWND VisibleWindow(const std::string& caption, bool endsWith = false)
{
    struct Search {
        const std::string& caption;
        bool endsWith;
        HWND found;
    } search{caption, endsWith, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            const std::string text = TextOf(window);
            const bool matches = s.endsWith ? text.size() >= s.caption.size() &&
                                                  text.compare(text.size() - s.caption.size(), s.caption.size(), s.caption) == 0
                                            : text == s.caption;
            if (matches && ::IsWindowVisible(window)) {
                s.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The text of a message box: its static text control.
inline std::string MessageBoxText(HWND box) { return TextOf(::GetDlgItem(box, 0xFFFF)); }

// VDFlash.exe started as a user's double click starts it: its full path, in quotes, and no
// console of the starter's. Ended by force if the test does not end it.
class StartedProgram {
public:
    StartedProgram() = default;
    ~StartedProgram()
    {
        if (m_processHandle.IsSet()) {
            ::TerminateProcess(m_processHandle.Get(), 1);
            ::WaitForSingleObject(m_processHandle.Get(), INFINITE);
        }
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    bool Start(const std::string& executable)
    {
        std::string commandLine(1, '"');
        commandLine.append(executable).push_back('"');
        STARTUPINFOA startup {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process {};
        if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                              &startup, &process))
            return false;
        m_processHandle = sys::UniqueHandle(process.hProcess);
        m_thread = sys::UniqueHandle(process.hThread);
        return true;
    }
    // True when the program has ended by itself.
    bool Ended() const { return ::WaitForSingleObject(m_processHandle.Get(), 0) == WAIT_OBJECT_0; }

private:
    sys::UniqueHandle m_thread;
    sys::UniqueHandle m_processHandle;
};

// The built program folder, copied for one test, with a flash utility of the test's own.
class ProgramFolderCopy {
public:
    ProgramFolderCopy(const std::string& builtProgramDir, const std::string& flashUtility)
    {
        namespace fs = std::filesystem;
        fs::copy_file(fs::path(builtProgramDir) / "VDFlash.exe", m_folder.Path() / "VDFlash.exe");
        fs::create_directories(m_folder.Path() / "bin");
        fs::copy_file(fs::path(builtProgramDir) / "bin" / "Version.txt", m_folder.Path() / "bin" / "Version.txt");
        fs::copy_file(flashUtility, m_folder.Path() / "bin" / "clRFU.exe");
    }
    std::string Executable() const { return m_folder / "VDFlash.exe"; }
    std::string Bin() const { return m_folder / "bin"; }

private:
    TempDir m_folder;
};

// One update driven through the windows of a running VDFlash, as a user would: the
// choices, Update, Yes twice; then flashed() is waited for while the script's console
// window shows, a key answers its pause, and the notice is answered.
struct UpdateRun {
    UpdateRun(int model, int port, int baud, std::string boxCaption, std::function<bool()> flashDone)
        : modelRadio(model), portRadio(port), baudRadio(baud), caption(std::move(boxCaption)), flashed(std::move(flashDone))
    {
    }

    int modelRadio, portRadio, baudRadio;
    std::string caption; // of the run's message boxes
    std::function<bool()> flashed;

    std::vector<std::string> boxTexts; // the confirmations and the notice, in order
    bool dialogHiddenWhileRunning = false;

    // Waits for a message box of the run and answers it with the button given.
    bool Answer(int button)
    {
        HWND box = nullptr;
        if (!WaitUntil([&] { return (box = VisibleWindow(caption)) != nullptr; }))
            return false;
        boxTexts.push_back(MessageBoxText(box));
        ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        return WaitUntil([&] { return !::IsWindow(box); });
    }

    // True when the run got through to the notice and the dialog is back.
    bool Drive(HWND main)
    {
        for (int radio : {modelRadio, portRadio, baudRadio})
            ::PostMessageA(::GetDlgItem(main, radio), BM_CLICK, 0, 0);
        HWND update = ::GetDlgItem(main, 1020);
        if (!WaitUntil([&] {
                return ::IsWindowEnabled(update) && ::SendMessageA(::GetDlgItem(main, portRadio), BM_GETCHECK, 0, 0) == BST_CHECKED &&
                       ::SendMessageA(::GetDlgItem(main, baudRadio), BM_GETCHECK, 0, 0) == BST_CHECKED;
            }))
            return false;
        ::PostMessageA(update, BM_CLICK, 0, 0);
        if (!Answer(IDYES) || !Answer(IDYES))
            return false;
        HWND console = nullptr;
        if (!WaitUntil([&] { return (console = VisibleWindow("VDFlash.bat", true)) != nullptr; }))
            return false;
        dialogHiddenWhileRunning = !::IsWindowVisible(main);
        if (!WaitUntil(flashed))
            return false;
        // The script now waits at its pause for a key.
        ::PostMessageA(console, WM_KEYDOWN, VK_SPACE, 0x00390001);
        ::PostMessageA(console, WM_CHAR, ' ', 0x00390001);
        ::PostMessageA(console, WM_KEYUP, VK_SPACE, 0xC0390001);
        return Answer(IDOK) && ::IsWindowVisible(main);
    }
};

// A command-line program run to its end, in directory (null: this one's), with what it
// printed and its exit code (-1 if it could not start).
struct Ran {
    long exitCode = -1;
    std::string output;
};

inline Ran RunCapturing(std::string commandLine, const char* directory = nullptr)
{
    Ran ran;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    sys::UniqueHandle readEnd, writeEnd;
    if (!::CreatePipe(readEnd.Receive(), writeEnd.Receive(), &inherit, 0))
        return ran;
    ::SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd.Get();
    startup.hStdError = writeEnd.Get();
    PROCESS_INFORMATION process {};
    const BOOL started = ::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                          directory, &startup, &process);
    const sys::UniqueHandle processHandle(started ? process.hProcess : nullptr), thread(started ? process.hThread : nullptr);
    writeEnd.Reset(); // the pipe ends once the program's own copy of this end closes
    char buffer[512];
    DWORD got = 0;
    while (started && ::ReadFile(readEnd.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
        ran.output.append(buffer, got);
    if (started) {
        ::WaitForSingleObject(processHandle.Get(), INFINITE);
        DWORD code = 0;
        ::GetExitCodeProcess(processHandle.Get(), &code);
        ran.exitCode = static_cast<long>(code);
    }
    return ran;
}

// The program's settings as `reg query` lists them.
inline std::string ListedSettings() { return RunCapturing("reg query \"HKCU\\software\\Korventa Systems\\VDFlash\\Settings\"").output; }

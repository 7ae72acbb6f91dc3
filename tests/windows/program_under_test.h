#pragma once
// The built VDFlash.exe, copied with its bin folder into a folder of one test, started as
// a process of its own and driven from this one as a user would: by its windows.

#include "dialog_keys.h"
#include "temp_dir.h"

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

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

class ProgramUnderTest {
public:
    ProgramUnderTest(const std::string& builtProgramDir, const std::string& flashUtility)
    {
        namespace fs = std::filesystem;
        fs::copy_file(fs::path(builtProgramDir) / "VDFlash.exe", m_folder.Path() / "VDFlash.exe");
        fs::create_directories(m_folder.Path() / "bin");
        fs::copy_file(fs::path(builtProgramDir) / "bin" / "Version.txt", m_folder.Path() / "bin" / "Version.txt");
        fs::copy_file(flashUtility, m_folder.Path() / "bin" / "clRFU.exe");
    }
    ~ProgramUnderTest()
    {
        if (m_process.hProcess) {
            ::TerminateProcess(m_process.hProcess, 1);
            ::WaitForSingleObject(m_process.hProcess, INFINITE);
            ::CloseHandle(m_process.hProcess);
            ::CloseHandle(m_process.hThread);
        }
    }
    ProgramUnderTest(const ProgramUnderTest&) = delete;
    ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

    std::string Folder() const { return m_folder.String(); }
    std::string Bin() const { return m_folder / "bin"; }

    // Starts the program as a user's double click does: its full path, in quotes, and no
    // console of this process's.
    bool Start()
    {
        std::string commandLine(1, '"');
        commandLine.append(m_folder / "VDFlash.exe").push_back('"');
        STARTUPINFOA startup {};
        startup.cb = sizeof startup;
        return ::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &startup,
                                &m_process) != FALSE;
    }
    // True when the program has ended by itself.
    bool Ended() const { return ::WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0; }

private:
    TempDir m_folder;
    PROCESS_INFORMATION m_process {};
};

/*
 * Helpers for end-to-end tests on a virtual X display. VirtualDisplay starts an Xvfb server on the
 * first free display number and stops it when destroyed. The free functions find windows, type
 * into them and close them by running xdotool through Xdo. ProgramCopy copies the built program
 * into a temporary tree and starts it with its display, settings folder, state folder and port map
 * set in the environment. The waiting functions poll until a deadline, because windows appear and
 * disappear asynchronously.
 */
#include "desktop_session.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

VirtualDisplay::VirtualDisplay()
{
    // Starts at :90 and moves past any number whose socket or lock file exists, so that sessions
    // running at the same time pick different displays.
    int number = 90;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) || fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
        ++number;
    m_name = ":" + std::to_string(number);
    int error = 0;
    // -noreset: the server must not reset between two programs' connections.
    m_server = sys::ChildProcess::Start("/usr/bin/Xvfb", {m_name, "-noreset", "-nolisten", "tcp", "-screen", "0", "1024x768x24"}, error);
    if (error != 0)
        throw std::runtime_error("cannot start Xvfb");
    // Waits up to 500 × 10 ms, about five seconds, for the server's socket. If the socket never
    // appears, the constructor still returns and later xdotool calls simply find no windows.
    for (int wait = 0; wait < 500 && !fs::exists("/tmp/.X11-unix/X" + std::to_string(number)); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

VirtualDisplay::~VirtualDisplay()
{
    if (m_server.IsRunning()) {
        ::kill(m_server.Pid(), SIGTERM);
        m_server.Wait();
    }
}

std::string Xdo(const VirtualDisplay& display, const std::string& words)
{
    // Standard error is discarded, so a failed command yields empty output, which callers read as
    // no window.
    const std::string command = "DISPLAY=" + display.Name() + " xdotool " + words + " 2>/dev/null";
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
    std::string output;
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()))
        output += buffer;
    // Trailing newlines and spaces are dropped and only the first line is kept, so a search that
    // matches several windows returns only the first id.
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    return output.substr(0, output.find('\n'));
}

std::string WaitForOtherWindow(const VirtualDisplay& display, const std::string& title, const std::string& previous,
                               int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // Returns only a window id that differs from previous, so a caller can wait for a second
        // box with the same title while the first may still be listed.
        if (std::string window = Xdo(display, "search --onlyvisible --name '" + title + "'");
            !window.empty() && window != previous)
            return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
}

std::string WaitForWindow(const VirtualDisplay& display, const std::string& title, int timeoutMs)
{
    return WaitForOtherWindow(display, title, "", timeoutMs);
}

bool WaitForNoWindow(const VirtualDisplay& display, const std::string& title, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Xdo(display, "search --onlyvisible --name '" + title + "'").empty())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void SendKeys(const VirtualDisplay& display, const std::string& window, const std::string& keys)
{
    // --sync waits until the window has the focus before the keys are typed.
    Xdo(display, "windowfocus --sync " + window);
    Xdo(display, "key --delay 20 " + keys);
}

bool PressUntilClosed(const VirtualDisplay& display, const std::string& window, const std::string& key, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // Sent to that window alone, so that nothing else gets the key once it has gone.
        Xdo(display, "key --window " + window + " " + key);
        // After each key, polls up to 30 times at 10 ms intervals; getwindowname prints nothing
        // once the window no longer exists.
        for (int wait = 0; wait < 30; ++wait) {
            if (Xdo(display, "getwindowname " + window).empty()) // the window no longer exists
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return false;
}

ProgramCopy::ProgramCopy()
{
    // Tests write into the copy's bin folder, so the source folder stays untouched.
    fs::copy(VDFLASH_PROGRAM_DIR, program, fs::copy_options::recursive);
}

sys::ChildProcess ProgramCopy::StartVDFlash(const VirtualDisplay& display, const std::string& mappingFile, int& error) const
{
    // XDG_CONFIG_HOME and XDG_STATE_HOME put the settings and logs under the copy's root, where
    // the tests read them; VDFLASH_COM_MAP names the file that maps COM numbers to devices.
    return sys::ChildProcess::Start(program + "/VDFlash", {}, error,
                                    {{"DISPLAY", display.Name()},
                                     {"QT_QPA_PLATFORM", "xcb"},
                                     {"XDG_CONFIG_HOME", root / "config"},
                                     {"XDG_STATE_HOME", root / "state"},
                                     {"VDFLASH_COM_MAP", mappingFile}});
}

// Times launch to main dialog shown, for VDFlash.exe and for a minimal Win32 program that
// shows the same template, in pairs of runs, and prints the medians and the median of the
// pairs' ratios. Which program starts first alternates from pair to pair, since the second
// start of a pair finds more of Wine warm than the first does.
//   startup_timer RUNS VDFLASH_EXE MINIMAL_EXE

#include "system/win32_owner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// The visible top-level dialog of the process, once it is there.
HWND DialogOf(DWORD processId)
{
    struct Search {
        DWORD processId;
        HWND found;
    } search{processId, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            char name[16] = {};
            ::GetClassNameA(window, name, sizeof name);
            if (owner == s.processId && ::IsWindowVisible(window) && std::string(name) == "#32770") {
                s.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Milliseconds from CreateProcess to the dialog shown; the program is closed afterwards.
double TimeOneStart(const std::string& program)
{
    std::string commandLine = "\"" + program + "\"";
    STARTUPINFOA startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    const auto start = std::chrono::steady_clock::now();
    if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                          &startup, &process)) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        std::exit(1);
    }
    const sys::UniqueHandle processHandle(process.hProcess), thread(process.hThread);
    HWND dialog = nullptr;
    while (!(dialog = DialogOf(process.dwProcessId)))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ::WaitForSingleObject(processHandle.Get(), INFINITE);
    return milliseconds;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s RUNS VDFLASH_EXE MINIMAL_EXE\n", argv[0]);
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    std::vector<double> program, minimal;
    TimeOneStart(argv[2]); // the first start of each pays for loading from disk
    TimeOneStart(argv[3]);
    std::vector<double> ratios;
    for (int run = 0; run < runs; ++run) {
        if (run % 2 == 0) {
            program.push_back(TimeOneStart(argv[2]));
            minimal.push_back(TimeOneStart(argv[3]));
        } else {
            minimal.push_back(TimeOneStart(argv[3]));
            program.push_back(TimeOneStart(argv[2]));
        }
        ratios.push_back(program.back() / minimal.back());
    }
    if (std::getenv("STARTUP_TIMER_SAMPLES"))
        for (int run = 0; run < runs; ++run)
            std::printf("%8.1f %8.1f\n", program[static_cast<std::size_t>(run)], minimal[static_cast<std::size_t>(run)]);
    const double a = Median(program), b = Median(minimal);
    std::printf("launch to main dialog shown, median of %d pairs of runs under Wine, each order in half of them:\n",
                runs);
    std::printf("  VDFlash.exe            %8.1f ms\n", a);
    std::printf("  minimal Win32 dialog   %8.1f ms\n", b);
    std::printf("  ratio of the medians   %8.3f\n", a / b);
    std::printf("  median ratio of pairs  %8.3f (goal: within 1.10)\n", Median(ratios));
    return 0;
}

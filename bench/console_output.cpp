// Time the console window takes to show output of several shapes, from the start of the
// script to its end: a 128 KiB echo line, a command that prints 1 MiB without a line
// break, 10 MiB of 80-column lines, and 10 MiB of progress lines that overwrite themselves.
//   console_output [RUNS]

#include "console_window.h"
#include "median.h"
#include "system/current_directory.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Shape {
    const char* what;
    double mebibytes;
    std::string script;
};

void Tool(const fs::path& folder, const std::string& name, const std::string& body)
{
    std::ofstream(folder / name) << "#!/bin/sh\n" << body;
    fs::permissions(folder / name, fs::perms::owner_all);
}

// Seconds from the start of the script to its end, run by the event loop as the host runs
// it.
double SecondsToRun(const std::string& script)
{
    ConsoleWindow window("console_output", script);
    QEventLoop loop;
    window.onFinished = [&loop](int) { loop.quit(); };
    window.show();
    const auto start = std::chrono::steady_clock::now();
    QTimer::singleShot(0, &window, [&window] { window.Start(); });
    loop.exec();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication toolkit(argc, argv);
    char folder[] = "/tmp/vdflash-console-bench-XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    const fs::path tools = folder;
    const std::string before = sys::CurrentDirectory();
    sys::SetCurrentDirectory(tools.string());

    Tool(tools, "one-line", "head -c 1048576 /dev/zero | tr '\\0' x\n");
    Tool(tools, "lines", "yes 'Writing block of the image, the same text each time, until it is 80 columns' "
                         "| head -c 10485760\n");
    Tool(tools, "progress", "yes 'Writing 1234 of 5678 blocks  21%' | tr '\\n' '\\r' | head -c 10485760\n");
    const std::vector<Shape> shapes{
        {"echo line of 128 KiB", 0.125, "@echo " + std::string(128 * 1024, 'e') + "\r\n"},
        {"command, 1 MiB line", 1, "@one-line\r\n"},
        {"command, 10 MiB of lines", 10, "@lines\r\n"},
        {"command, 10 MiB of progress (CR)", 10, "@progress\r\n"},
    };
    std::printf("%-34s %10s %10s\n", "output", "seconds", "MiB/s");
    for (const Shape& shape : shapes) {
        std::vector<double> seconds;
        for (int run = 0; run < runs; ++run)
            seconds.push_back(SecondsToRun(shape.script));
        const double median = Median(seconds);
        std::printf("%-34s %10.3f %10.1f\n", shape.what, median, shape.mebibytes / median);
    }
    std::printf("(median of %d runs, offscreen, 80 columns, %zu rows of scroll-back)\n", runs,
                ConsoleWindow::kScrollbackRows);
    sys::SetCurrentDirectory(before);
    fs::remove_all(tools);
    return 0;
}

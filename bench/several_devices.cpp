// Time of one clRFU updating one, two and three simulated Vandrels at once, each paced as
// a real serial port at 115,200 bit/s: the whole process, the update script's line with
// one -s PORT:BAUD for each device, and the same with --no-compress (a longer transfer).
// Rounds take the cases in turn; the median of each is printed with its ratio to one
// device.
//   several_devices [ROUNDS]

#include "median.h"
#include "simulated_vandrel.h"
#include "temp_dir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

constexpr int kDevices = 3;

// The wall time of one whole clRFU run in seconds; status: its exit status.
double TimedRun(const std::string& command, int& status)
{
    const auto start = std::chrono::steady_clock::now();
    const int waited = std::system(command.c_str());
    status = WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    TempDir dir;
    std::vector<std::unique_ptr<SimulatedVandrel>> devices;
    std::string map = "[Ports]\n";
    for (int at = 0; at < kDevices; ++at) {
        const std::string folder = dir / ("device" + std::to_string(at));
        std::filesystem::create_directories(folder);
        devices.push_back(std::make_unique<SimulatedVandrel>(
            VANDREL_SIM, folder, std::vector<std::string>{"--model", "VD4-NW", "--serial", "BENCH-" + std::to_string(at)}));
        if (devices.back()->Device().empty()) {
            std::fprintf(stderr, "several_devices: a simulator did not start\n");
            return 1;
        }
        map += "COM" + std::to_string(at + 1) + "=" + devices.back()->Device() + "\n";
    }
    const std::string mapFile = dir.Write("map.ini", map);
    const char* const kCases[] = {"", " --no-compress"};
    std::vector<std::vector<double>> samples(2 * kDevices);
    int failed = 0;
    for (int round = 0; round < rounds; ++round)
        for (std::size_t way = 0; way < 2; ++way)
            for (int count = 1; count <= kDevices; ++count) {
                std::string ports;
                for (int at = 1; at <= count; ++at)
                    ports += " -s " + std::to_string(at) + ":115200";
                const std::string command = "cd '" VDFLASH_PROGRAM_DIR "/bin' && VDFLASH_COM_MAP='" + mapFile +
                                            "' XDG_STATE_HOME='" + (dir / "state") + "' ./clRFU VD4-NW.bin -v" + ports +
                                            kCases[way] + " -cl coldload.bin -pb pilot.bin >/dev/null 2>&1";
                int status = 0;
                samples[way * kDevices + static_cast<std::size_t>(count - 1)].push_back(TimedRun(command, status));
                failed += status != 0;
            }
    std::printf("clRFU updating simulated Vandrels paced at 115200 bit/s, median of %d runs (whole process):\n", rounds);
    for (std::size_t way = 0; way < 2; ++way) {
        std::printf("%s\n", way == 0 ? "as the update script runs it (-v):" : "with --no-compress (-v):");
        const double one = Median(samples[way * kDevices]);
        for (int count = 1; count <= kDevices; ++count) {
            const double seconds = Median(samples[way * kDevices + static_cast<std::size_t>(count - 1)]);
            std::printf("  %d device%s %.3f s  (%.2fx one device)\n", count, count == 1 ? ": " : "s:", seconds,
                        seconds / one);
        }
    }
    if (failed > 0) {
        std::fprintf(stderr, "several_devices: %d runs did not succeed\n", failed);
        return 1;
    }
    return 0;
}

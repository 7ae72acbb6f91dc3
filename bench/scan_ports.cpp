// Time of clRFU --scan over ten COM numbers: ten simulated Vandrels, five of them and five
// silent pseudo-terminals, and ten silent ones (every port waited for to the end).
//   scan_ports [ROUNDS]

#include "median.h"
#include "pseudo_terminal.h"
#include "simulated_vandrel.h"
#include "temp_dir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// The median wall time of a whole clRFU --scan, in seconds, and its last exit status.
double MedianScanSeconds(const std::string& mapFile, int rounds, int& status)
{
    const std::string command = "VDFLASH_COM_MAP='" + mapFile + "' '" VDFLASH_PROGRAM_DIR "/bin/clRFU' --scan >/dev/null 2>&1";
    std::vector<double> samples;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        status = std::system(command.c_str());
        samples.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return Median(samples);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    TempDir dir;
    std::vector<std::unique_ptr<SimulatedVandrel>> devices;
    std::vector<std::unique_ptr<PseudoTerminal>> silent;
    for (int at = 0; at < 10; ++at) {
        const std::string folder = dir / ("device" + std::to_string(at));
        std::filesystem::create_directories(folder);
        devices.push_back(std::make_unique<SimulatedVandrel>(VANDREL_SIM, folder, std::vector<std::string>{"--model", "VD4-NW"}));
        silent.push_back(std::make_unique<PseudoTerminal>());
        if (devices.back()->Device().empty()) {
            std::fprintf(stderr, "scan_ports: a simulator did not start\n");
            return 1;
        }
    }
    struct Case {
        const char* name;
        int vandrels; // the rest silent
    };
    std::printf("clRFU --scan of ten COM numbers, median of %d runs (whole process):\n", rounds);
    for (const Case& c : {Case{"10 Vandrels", 10}, Case{"5 Vandrels, 5 silent", 5}, Case{"10 silent", 0}}) {
        std::string map = "[Ports]\n";
        for (int at = 0; at < 10; ++at)
            map += "COM" + std::to_string(at + 1) + "=" + (at < c.vandrels ? devices[at]->Device() : silent[at]->Path()) + "\n";
        const std::string file = dir.Write("map-" + std::to_string(c.vandrels) + ".ini", map);
        int status = 0;
        const double seconds = MedianScanSeconds(file, rounds, status);
        std::printf("  %-22s %.3f s (exit status %d)\n", c.name, seconds, WEXITSTATUS(status));
    }
    return 0;
}

// Time of the port probe's ten exclusive opens, against pseudo-terminals (all usable) and
// against missing devices (none usable).
//   probe_ports [ROUNDS]

#include "framework/fixed_com_ports.h"
#include "system/pseudo_terminal.h"
#include "system/unique_fd.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each round times one CheckPort on COM1 through COM10 in turn, with the results discarded. It
// returns the middle sample after sorting, which is the upper middle one for an even count.
double MedianMicroseconds(const ComPorts& ports, int rounds)
{
    std::vector<double> samples;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int port = 1; port <= 10; ++port)
            (void)ports.CheckPort(("COM" + std::to_string(port)).c_str());
        samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    char folder[] = "/tmp/vdflash-probe-XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    const std::string ptyMap = std::string(folder) + "/pty.ini", missingMap = std::string(folder) + "/missing.ini";
    // Holding every master open keeps the matching slave paths usable while the probes open them.
    std::vector<sys::UniqueFd> masters;
    {
        // These streams close at the end of the block, so both maps are written before
        // MakeFixedComPorts reads them.
        std::ofstream pty(ptyMap), missing(missingMap);
        pty << "[Ports]\n";
        missing << "[Ports]\n";
        for (int port = 1; port <= 10; ++port) {
            sys::PseudoTerminal terminal = sys::OpenPseudoTerminal();
            pty << "COM" << port << "=" << terminal.slavePath << "\n";
            masters.push_back(std::move(terminal.master));
            // These device paths make up the none-usable case.
            missing << "COM" << port << "=/dev/ttyUSB9" << port << "\n";
        }
    }
    std::printf("probe of 10 ports, median of %d rounds\n", rounds);
    std::printf("  10 free pseudo-terminals: %8.1f us\n", MedianMicroseconds(*MakeFixedComPorts(ptyMap), rounds));
    std::printf("  10 missing devices:       %8.1f us\n", MedianMicroseconds(*MakeFixedComPorts(missingMap), rounds));
    // Closes the pseudo-terminals before the map files and the folder are removed.
    masters.clear();
    std::remove(ptyMap.c_str());
    std::remove(missingMap.c_str());
    ::rmdir(folder);
    return 0;
}

#pragma once
// The command line of vandrel-sim:
//   vandrel-sim --model STEM|0..7 [--flash FILE] [--flash-size BYTES] [--factory-version V]
//               [--serial TEXT] [--link FILE] [--unpaced] [--latency-ms N] [--trust PUBKEYFILE]... [--new-firmware-fails] [faults...]
// or vandrel-sim --help, vandrel-sim --version.

#include "fault_injector.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SimulatorSettings {
    int model = -1;
    std::string flashFile, linkFile, factoryVersion = "1.00";
    std::string serial;          // derived from the flash file's path when not given
    std::uint32_t flashSize = 0; // the model's
    bool paced = true;
    std::vector<std::string> trustFiles; // public keys the boot ROM trusts beside the build's
    bool newFirmwareFails = false;
    int stallMs = 3000;
    int latencyMs = 0; // each way, as through a USB serial adapter
    std::vector<flash::Fault> faults;
    bool help = false;
    bool version = false;
};

// Nothing, with why, when the command line is wrong.
std::optional<SimulatorSettings> ParseSimulatorOptions(int argc, const char* const* argv, std::string& error);
const char* SimulatorUsage();

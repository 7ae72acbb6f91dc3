#pragma once
// A simulated Vandrel with its flash in a folder of its own, on a fake clock, and clRFU's
// flasher updating it over the simulated wire: what the flash tests run an update on.

#include "device.h"
#include "fault_injector.h"
#include "flash_store.h"
#include "flasher.h"
#include "simulated_wire.h"
#include "temp_dir.h"

#include <optional>
#include <string>
#include <vector>

// Firmware for the model with its payload, the cold loader, a pilot with its payload;
// named VD4-NW.bin, verified, at 115,200 bit/s.
flash::FlashJob SignedJob(const std::string& version, const std::string& firmware, const std::string& pilot,
                          std::uint8_t model = 3);

struct UpdateBench {
    // flashPath: a flash file made before (the factory version then does not count).
    UpdateBench(std::uint8_t model, const std::string& factoryVersion, const std::string& flashPath = {},
                bool newFirmwareFails = false);

    // faults at bytes of what the host sends; the line cut at byte cutAt (-1: never); a stop
    // requested once the flasher has asked stopAfterAsks times (-1: never).
    int Update(std::vector<flash::Fault> faults = {}, long long cutAt = -1, int stopAfterAsks = -1);
    // The version of the image the device boots, or "none".
    std::string Boots() const;

    TempDir dir;
    std::string error;
    std::optional<flash::FlashStore> store;
    FakeClock clock;
    flash::Device device;
    flash::FlashJob job;
    // Of the last update.
    std::string log; // what clRFU printed
    long long sent = 0;
    std::vector<SimulatedWire::Written> frames;
    flash::DeviceReport report;
};

// A COM map as a user may have edited it: whatever its text, each device found gets a
// number, and a device that is here keeps the number it had.

#include "system/com_port_map.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::map<int, std::string> known = sys::ComPortMap::FromText(text).Entries();
    for (const auto& [number, device] : known)
        if (number <= 0 || device.empty())
            std::abort();

    const std::vector<std::string> found{"/dev/ttyS0", "/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI-if00-port0"};
    const std::map<int, std::string> assigned = sys::AssignComNumbers({known, {}}, {}, found, "2026-12-12").ports;
    for (const auto& [number, device] : known)
        if (std::find(found.begin(), found.end(), device) != found.end() && assigned.at(number) != device)
            std::abort();
    std::multiset<std::string> devices;
    for (const auto& [number, device] : assigned)
        devices.insert(device);
    for (const std::string& device : found)
        if (devices.count(device) == 0)
            std::abort();
    return 0;
}

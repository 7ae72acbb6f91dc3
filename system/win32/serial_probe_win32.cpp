// A serial port is usable when it opens for reading and writing with no sharing: one that
// does not exist, that another program holds, or that refuses access does not.

#include "system/serial_probe.h"

#include "system/win32_owner.h"

namespace sys {

PortState ProbeSerialDevice(const std::string& devicePath, const ProbePlaces&)
{
    const UniqueHandle port(
        ::CreateFileA(devicePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!port.IsSet()) {
        switch (::GetLastError()) {
        case ERROR_SHARING_VIOLATION:
        case ERROR_ACCESS_DENIED: return PortState::Busy; // how a port that is held open refuses
        default: return PortState::Missing;
        }
    }
    return PortState::Available;
}

} // namespace sys

// The serial port on Windows: COMn is \\.\COMn, claimed by the system's serial line.

#include "port_claim.h"

#include "claimed_line.h"
#include "system/serial_line.h"
#include "system/serial_probe.h"
#include "system_com_lists.h"

#include <memory>

namespace flash {

namespace {

// The highest COM number looked for among the ports that the system does not list.
constexpr int kHighestUnlisted = 256;

std::string DevicePath(int port) { return "\\\\.\\COM" + std::to_string(port); }

} // namespace

PortClaim ClaimPort(int port, int baud)
{
    PortClaim claim;
    claim.device = DevicePath(port);
    sys::SerialLine line = sys::SerialLine::ClaimProbed(claim.device, baud, claim.error);
    if (line.IsOpen())
        claim.line = std::make_unique<ClaimedLine>(std::move(line));
    return claim;
}

bool IsSupportedRate(int baud) { return sys::SerialLine::IsSupportedRate(baud); }

std::vector<NumberedClaim> ClaimEveryPort(int baud)
{
    // The device that the system names for a port is shown in its place: it tells a
    // built-in port from a USB adapter.
    std::map<int, std::string> ports = SystemListedComPorts();
    // A port can open although no list names it: Wine lists none of the ports linked by
    // hand in its dosdevices folder. What does not open as a port is no port here.
    for (int number = 1; number <= kHighestUnlisted; ++number)
        if (ports.count(number) == 0 && sys::ProbeSerialDevice(DevicePath(number)) != sys::PortState::Missing)
            ports.emplace(number, std::string());
    std::vector<NumberedClaim> claims;
    for (const auto& [number, device] : ports) {
        PortClaim claim = ClaimPort(number, baud);
        if (!device.empty())
            claim.device = device;
        claims.push_back({number, std::move(claim)});
    }
    return claims;
}

} // namespace flash

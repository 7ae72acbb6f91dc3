// The serial port on Windows: COMn is \\.\COMn, claimed by the system's serial line.

#include "port_claim.h"

#include "claimed_line.h"
#include "system/serial_line.h"

#include <memory>

namespace flash {

PortClaim ClaimPort(int port, int baud)
{
    PortClaim claim;
    claim.device = "\\\\.\\COM" + std::to_string(port);
    sys::SerialLine line = sys::SerialLine::ClaimProbed(claim.device, baud, claim.error);
    if (line.IsOpen())
        claim.line = std::make_unique<ClaimedLine>(std::move(line));
    return claim;
}

bool IsSupportedRate(int baud) { return sys::SerialLine::IsSupportedRate(baud); }

std::vector<NumberedClaim> ClaimEveryPort(int) { return {}; }

} // namespace flash

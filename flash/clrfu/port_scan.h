#pragma once
// clRFU --scan: which COM numbers have a Vandrel behind them. Every usable port is asked
// at once (a Sync on each, asked again once), and the answers are awaited together, so
// that a scan takes about one wait however many ports there are; a port where nothing
// answers is given up when that wait is over.

#include "clock.h"
#include "flasher.h"
#include "port_claim.h"
#include "protocol.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace flash {

// How long a scan waits for the answers, from its first Sync, and when it asks again.
inline constexpr std::chrono::milliseconds kScanWait{500};
inline constexpr std::chrono::milliseconds kScanAskAgain{250};

struct ScannedPort {
    int number = 0;
    std::string device; // behind the COM number; empty when it stands for none
    std::string error;  // why the port cannot be used; empty when it can
    std::optional<Ident> ident; // the Vandrel's answer; none when nothing answered
};

// Asks every claimed port at once; the lines are let go as the scan ends.
std::vector<ScannedPort> ScanPorts(std::vector<NumberedClaim> claims, const Clock& clock);

// The scan as lines for people: one per port, by COM number.
std::string ScanText(const std::vector<ScannedPort>& ports, int baud);

} // namespace flash

// The serial port and the terminal on POSIX systems: COMn is the device the COM map names,
// claimed with exclusive mode, an flock and a lock file; SIGINT, SIGTERM and SIGHUP (the
// console window closed) are stop requests.

#include "port_claim.h"

#include "claimed_line.h"
#include "system/com_port_map.h"
#include "system/process_identity.h"
#include "system/serial_line.h"
#include "system/serial_port_probe.h"

#include <atomic>
#include <csignal>

namespace flash {

namespace {

// Set in a signal handler, read by every device's thread: a lock-free atomic is both
// safe to set there and free of a data race between the threads.
std::atomic<bool> g_stopRequested {false};
static_assert(std::atomic<bool>::is_always_lock_free);

void RequestStop(int) { g_stopRequested.store(true); }

// Why a port cannot be used, with what the user can do about it, in the words of the
// port's tool tip in VDFlash.
std::string Reason(const sys::PortProbe& probe)
{
    switch (probe.state) {
    case sys::PortState::Available: break;
    case sys::PortState::Missing: return "no device behind this COM number (an adapter unplugged?)";
    case sys::PortState::NotATerminal:
    case sys::PortState::NoUart: return "not a serial port";
    case sys::PortState::Console: return "the system console";
    case sys::PortState::Denied:
        return probe.group.empty() ? "permission denied"
                                   : "permission denied: join the " + probe.group + " group, then log in again";
    case sys::PortState::Busy: {
        const std::string pid = std::to_string(probe.holder.pid);
        if (probe.holder.pid == 0)
            return "in use by another program";
        if (probe.holder.program.empty())
            return "in use by process " + pid;
        return "in use by " + probe.holder.program + " (process " + pid + ")";
    }
    }
    return sys::PortStateName(probe.state);
}

// The device behind a COM number, claimed; device empty when the number stands for none.
PortClaim ClaimDevice(std::string device, int baud)
{
    PortClaim claim;
    claim.device = std::move(device);
    if (claim.device.empty()) {
        claim.error = "stands for no serial device here";
        return claim;
    }
    if (const sys::PortProbe probe = sys::ProbeSerialPort(claim.device); probe.state != sys::PortState::Available) {
        claim.error = Reason(probe);
        return claim;
    }
    sys::SerialLine line = sys::SerialLine::ClaimProbed(claim.device, baud, claim.error);
    if (line.IsOpen())
        claim.line = std::make_unique<ClaimedLine>(std::move(line));
    return claim;
}

} // namespace

bool IsSupportedRate(int baud) { return sys::SerialLine::IsSupportedRate(baud); }

PortClaim ClaimPort(int port, int baud)
{
    return ClaimDevice(sys::ComPortMapOfThisProcess(sys::UserConfigHome()).DevicePath(port), baud);
}

std::vector<NumberedClaim> ClaimEveryPort(int baud)
{
    // The map is read (and brought up to date) once for all of them.
    std::vector<NumberedClaim> claims;
    const sys::ComPortMap map = sys::ComPortMapOfThisProcess(sys::UserConfigHome());
    for (const auto& entry : map.Entries())
        claims.push_back({entry.first, ClaimDevice(entry.second, baud)});
    return claims;
}

std::function<bool()> CatchStopRequests()
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, RequestStop);
    std::signal(SIGPIPE, SIG_IGN);
    return [] { return g_stopRequested.load(); };
}

bool StopRequested() { return g_stopRequested.load(); }

void StoppedSafely(int) {}

} // namespace flash

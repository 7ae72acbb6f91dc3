#pragma once
// What clRFU needs of the platform: the serial port of COMn claimed for the update as the
// line to the device, and the user's requests to stop (Ctrl+C, closing the console
// window, a hang-up), which the flasher answers between frames by stopping where the
// device's old firmware still boots.

#include "flasher.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace flash {

struct PortClaim {
    std::unique_ptr<Line> line; // null when the port cannot be used
    std::string device;         // the device behind COMn, to name in messages
    std::string error;          // why it cannot be used ("in use by another program", ...)
};

struct NumberedClaim {
    int number = 0;
    PortClaim claim;
};

// Every COM number of the user's map (on Windows, of the system), each claimed as
// ClaimPort does, by number; empty where there is none.
std::vector<NumberedClaim> ClaimEveryPort(int baud);

// A rate the serial ports of this platform take.
bool IsSupportedRate(int baud);

// Exclusive, 8N1 at baud, no flow control; the port's settings are given back when the
// line goes.
PortClaim ClaimPort(int port, int baud);

// From now on, stop requests are noted instead of ending the process; the result tells
// whether one came. StoppedSafely() is called with the exit status once the update has
// ended, so that a console window closed meanwhile ends the process only then, with it.
std::function<bool()> CatchStopRequests();
// A stop was asked for since CatchStopRequests().
bool StopRequested();
void StoppedSafely(int exitStatus);

} // namespace flash

#pragma once
// Whether a serial device can be used for real work now. The device is opened and closed
// again; nothing is read, written or configured.

#include <string>

namespace sys {

enum class PortState {
    Available,
    Missing,      // no such device, or it went away
    NotATerminal, // opens, but has no line settings
    NoUart,       // a serial device node without a UART behind it
    Busy,         // another program holds it
    Denied,       // no permission to open it for reading and writing
    Console,      // the system console: never used
};

// Where the system keeps what tells that a device is held or is the console (POSIX).
struct ProbePlaces {
    std::string lockDir = "/run/lock";                           // LCK..name files of holders
    std::string consoleList = "/sys/class/tty/console/active"; // devices of the system console
};

// Whether the device can be used now.
PortState ProbeSerialDevice(const std::string& devicePath, const ProbePlaces& places = {});

} // namespace sys

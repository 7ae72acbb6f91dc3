#pragma once
// The COM numbers of this machine's serial devices, shared by every program that names a
// port "COMn". Kept per user in an INI file:
//
//   [Ports]      kept by the programs: each serial device found takes a number and keeps
//                it, by its stable name (/dev/serial/by-id/...) where it has one.
//   COM1=/dev/ttyS1
//   COM2=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A9KX3-if00-port0
//   [Seen]       kept by the programs: the day each number's device was last found.
//   COM1=2024-05-17
//   [Override]   the user's own lines; each names the device for a COM number and wins
//   COM5=/dev/ttyUSB3   over [Ports]. Such a number is never given to another device.
//
// A fixed mapping (a file that tests and tools write) is used as it stands: nothing is
// looked for, and nothing is written.

#include "system/com_number.h"

#include <map>
#include <string>
#include <vector>

namespace sys {

// The serial devices that exist now: built-in UARTs with a UART behind them first, then
// USB adapters; each by its stable name.
std::vector<std::string> DiscoverSerialDevices();

// The local date as "YYYY-MM-DD".
std::string Today();

// The numbers of the devices, and the day ("YYYY-MM-DD") each number's device was last found.
struct ComNumbering {
    std::map<int, std::string> ports;
    std::map<int, std::string> lastSeen;
    bool operator==(const ComNumbering&) const = default;
};

// Gives each device found that has no number yet the lowest free one from 1 to 10; when
// none is free, the number from 1 to 10 whose device is away and has not been seen for the
// longest time (the lowest of equals); only when every one of them is here, the lowest free
// number above 10 (the dialog offers COM1 to COM10 alone). A number named in overrides is
// never handed out, and a device named there takes no number of its own. Every device
// found is marked as seen today.
ComNumbering AssignComNumbers(ComNumbering numbering, const std::map<int, std::string>& overrides,
                              const std::vector<std::string>& devices, const std::string& today);

class ComPortMap {
public:
    // The user's mapping file, brought up to date with the devices found today.
    static ComPortMap ForUser(const std::string& mappingFile, const std::vector<std::string>& devicesFound,
                              const std::string& today = Today());
    // A mapping used as it stands.
    static ComPortMap Fixed(const std::string& mappingFile);
    // The mapping that a mapping file's text gives.
    static ComPortMap FromText(const std::string& text);

    // The device behind COMn; empty if n is not mapped.
    std::string DevicePath(int number) const;
    const std::map<int, std::string>& Entries() const { return m_devices; }
    // Why the user's mapping file could not be brought up to date; empty when it was.
    const std::string& SaveProblem() const { return m_saveProblem; }

private:
    std::map<int, std::string> m_devices;
    std::string m_saveProblem;
};

// Where a user's mapping is kept, below the user's configuration folder.
std::string UserComPortMapFile(const std::string& configHome);

// The mapping that this process goes by, for every program that names ports: the file
// that VDFLASH_COM_MAP names, as it stands, or else the user's own below configHome,
// brought up to date with the devices found; when it cannot be, standard error says why.
ComPortMap ComPortMapOfThisProcess(const std::string& configHome);

} // namespace sys

#pragma once
// The serial ports as the program names them ("COM1" to "COM10"), each standing for one
// of the machine's serial devices.

#include "framework/cstring.h"

#include <memory>
#include <string>

// What opening a port exclusively for reading and writing found. The port is closed again
// at once; only Available means that it can be used for real work now.
struct PortCheck {
    enum class Result {
        Available,
        NoDevice,  // nothing behind the port's number now, or no serial hardware behind its device
        NotSerial, // the device opens, but is no serial port
        Denied,    // this user may not open it for reading and writing
        Busy,      // another program holds it
        Console,   // the system console, never offered
    };
    Result result = Result::NoDevice;
    CString group;         // Denied: the group whose members may use the device; empty if none
    CString holder;        // Busy: the program that holds it; empty where the system does not tell
    unsigned long pid = 0; // Busy: that program's process id; 0 where the system does not tell
};

class ComPorts {
public:
    virtual ~ComPorts() = default;
    // Opens the port exclusively for reading and writing and closes it again at once.
    virtual PortCheck CheckPort(const char* portName) const = 0;
    // The device behind the port, to show beside its name; empty if the port has none.
    virtual CString DeviceOf(const char* portName) const = 0;
};

// The user's own mapping, brought up to date with the devices found, or the fixed mapping
// file that VDFLASH_COM_MAP names.
std::unique_ptr<ComPorts> MakeSystemComPorts(const std::string& configHome);

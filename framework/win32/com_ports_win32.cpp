// The serial ports as the system names them: COMn is the device \\.\COMn, a name that
// reaches COM10 and above too (the bare names are reserved for COM1 to COM9 only).

#include "framework/com_ports.h"

#include "system/serial_probe.h"

namespace {

PortCheck::Result ResultOf(sys::PortState state)
{
    switch (state) {
    case sys::PortState::Available: return PortCheck::Result::Available;
    case sys::PortState::Busy: return PortCheck::Result::Busy;
    case sys::PortState::Denied: return PortCheck::Result::Denied;
    case sys::PortState::NotATerminal: return PortCheck::Result::NotSerial;
    case sys::PortState::Console: return PortCheck::Result::Console;
    case sys::PortState::Missing:
    case sys::PortState::NoUart: break;
    }
    return PortCheck::Result::NoDevice;
}

class SystemComPorts final : public ComPorts {
public:
    // The system tells neither who holds a port nor which group may use it.
    PortCheck CheckPort(const char* portName) const override
    {
        PortCheck check;
        check.result = ResultOf(sys::ProbeSerialDevice(std::string("\\\\.\\") + portName));
        return check;
    }
    // The port's name is its device.
    CString DeviceOf(const char*) const override { return {}; }
};

} // namespace

std::unique_ptr<ComPorts> MakeSystemComPorts(const std::string&) { return std::make_unique<SystemComPorts>(); }

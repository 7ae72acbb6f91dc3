// The serial ports as the system names them: COMn is the device \\.\COMn, a name that
// reaches COM10 and above too (the bare names are reserved for COM1 to COM9 only).

#include "framework/com_ports.h"
#include "port_check_result.h"

#include "system/serial_probe.h"

namespace {

class SystemComPorts final : public ComPorts {
public:
    // The system tells neither who holds a port nor which group may use it.
    PortCheck CheckPort(const char* portName) const override
    {
        PortCheck check;
        check.result = PortCheckResultOf(sys::ProbeSerialDevice(std::string("\\\\.\\") + portName));
        return check;
    }
    // The port's name is its device.
    CString DeviceOf(const char*) const override { return {}; }
};

} // namespace

std::unique_ptr<ComPorts> MakeSystemComPorts(const std::string&) { return std::make_unique<SystemComPorts>(); }

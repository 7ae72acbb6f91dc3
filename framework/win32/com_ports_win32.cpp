// The serial ports as the system names them: COMn is the device \\.\COMn, a name that
// reaches COM10 and above too (the bare names are reserved for COM1 to COM9 only).

#include "framework/com_ports.h"

#include "system/serial_probe.h"

namespace {

class SystemComPorts final : public ComPorts {
public:
    bool CanOpenExclusive(const char* portName) const override
    {
        return sys::ProbeSerialDevice(std::string("\\\\.\\") + portName) == sys::PortState::Available;
    }
    CString DeviceOf(const char*) const override { return {}; }
};

} // namespace

std::unique_ptr<ComPorts> MakeSystemComPorts(const std::string&) { return std::make_unique<SystemComPorts>(); }

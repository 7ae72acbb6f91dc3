/*
 * Resolves a COM name to a device through a port map that is loaded on first use, then probes that
 * device and turns the probe into a PortCheck. The same class serves both the user's mapping,
 * built from the configuration folder, and a fixed mapping file; only the loader differs.
 */
#include "framework/fixed_com_ports.h"
#include "port_check_result.h"

#include "system/com_port_map.h"
#include "system/serial_port_probe.h"

#include <functional>
#include <optional>

namespace {

class SystemComPorts final : public ComPorts {
public:
    explicit SystemComPorts(std::function<sys::ComPortMap()> load) : m_load(std::move(load)) {}

    PortCheck CheckPort(const char* portName) const override
    {
        const std::string device = Device(portName);
        // A port with no device behind it gives the default check: NoDevice, with no group, no
        // holder and pid 0.
        if (device.empty())
            return {};
        const sys::PortProbe probe = sys::ProbeSerialPort(device);
        // The group, the holder program and the pid come straight from the probe; the pid is
        // widened to unsigned long.
        return {PortCheckResultOf(probe.state), CString(probe.group), CString(probe.holder.program),
                static_cast<unsigned long>(probe.holder.pid)};
    }

    CString DeviceOf(const char* portName) const override { return CString(Device(portName)); }

private:
    // Looked up once, when the ports are first asked about.
    std::string Device(const char* portName) const
    {
        // The map sits in a mutable member so that const lookups can load it once and keep it.
        if (!m_map)
            m_map = m_load();
        // An empty path here means the port has no device, and both CheckPort and DeviceOf rely on
        // that.
        return m_map->DevicePath(sys::ComNumberFromName(portName));
    }

    std::function<sys::ComPortMap()> m_load;
    mutable std::optional<sys::ComPortMap> m_map;
};

} // namespace

std::unique_ptr<ComPorts> MakeSystemComPorts(const std::string& configHome)
{
    // configHome is captured by value, so the loader stays valid after the caller's string is
    // gone.
    return std::make_unique<SystemComPorts>([configHome] { return sys::ComPortMapOfThisProcess(configHome); });
}

std::unique_ptr<ComPorts> MakeFixedComPorts(const std::string& mappingFile)
{
    return std::make_unique<SystemComPorts>([mappingFile] { return sys::ComPortMap::Fixed(mappingFile); });
}

#pragma once
// Serial ports where exactly the given COM numbers are usable and every other number
// stands for nothing, whatever the machine has.

#include "framework/com_ports.h"

#include <cstdlib>
#include <cstring>
#include <set>

class OfferedPorts final : public ComPorts {
public:
    explicit OfferedPorts(std::set<int> usable) : m_usable(std::move(usable)) {}

    PortCheck CheckPort(const char* portName) const override
    {
        PortCheck check;
        if (m_usable.contains(NumberOf(portName)))
            check.result = PortCheck::Result::Available;
        return check;
    }
    CString DeviceOf(const char* portName) const override
    {
        return m_usable.contains(NumberOf(portName)) ? CString(portName) : CString();
    }

private:
    static int NumberOf(const char* portName)
    {
        return std::strncmp(portName, "COM", 3) == 0 ? std::atoi(portName + 3) : 0;
    }

    std::set<int> m_usable;
};

/*
 * Maps the system's probe state onto the port check's result.
 */
#include "port_check_result.h"

PortCheck::Result PortCheckResultOf(sys::PortState state)
{
    switch (state) {
    case sys::PortState::Available: return PortCheck::Result::Available;
    case sys::PortState::NotATerminal: return PortCheck::Result::NotSerial;
    case sys::PortState::Busy: return PortCheck::Result::Busy;
    case sys::PortState::Denied: return PortCheck::Result::Denied;
    case sys::PortState::Console: return PortCheck::Result::Console;
    // A missing device, one with no UART, and any value the switch does not name all give
    // NoDevice.
    case sys::PortState::Missing:
    case sys::PortState::NoUart: break;
    }
    return PortCheck::Result::NoDevice;
}

#pragma once
// What the system's probe of a serial device says, as the program's port check names it.

#include "framework/com_ports.h"
#include "system/serial_probe.h"

PortCheck::Result PortCheckResultOf(sys::PortState state);

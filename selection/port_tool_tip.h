#pragma once
// What a port radio's tool tip says: the device behind the port and, for a port that is
// not offered, why, with what the user can do about it.

#include "framework/com_ports.h"
#include "framework/cstring.h"

CString PortToolTip(const CString& device, const PortCheck& check);

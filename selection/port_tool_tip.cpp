/*
 * Builds a port radio's tool tip. Reason turns a check result into a sentence, empty for an
 * available port. PortToolTip puts the device on the first line and the reason below it, dropping
 * whichever part is empty.
 */
#include "selection/port_tool_tip.h"

namespace {

CString Reason(const PortCheck& check)
{
    CString reason;
    switch (check.result) {
    case PortCheck::Result::Available: break;
    case PortCheck::Result::NoDevice: reason = "No device behind this COM number"; break;
    case PortCheck::Result::NotSerial: reason = "Not a serial port"; break;
    case PortCheck::Result::Console: reason = "The system console"; break;
    case PortCheck::Result::Denied:
        if (check.group.IsEmpty())
            reason = "Permission denied";
        else
            reason.Format("Permission denied: join the %s group, then log in again", check.group.GetString());
        break;
    case PortCheck::Result::Busy:
        // The holder's name is shown only with a process number. A holder with pid 0 falls through
        // to "In use by another program".
        if (!check.holder.IsEmpty() && check.pid != 0)
            reason.Format("In use by %s (process %lu)", check.holder.GetString(), check.pid);
        else if (check.pid != 0)
            reason.Format("In use by process %lu", check.pid);
        else
            reason = "In use by another program";
        break;
    }
    return reason;
}

} // namespace

CString PortToolTip(const CString& device, const PortCheck& check)
{
    const CString reason = Reason(check);
    if (reason.IsEmpty())
        return device;
    if (device.IsEmpty())
        return reason;
    // Example: device d, busy with pid 42 and no holder, gives "d\nIn use by process 42". An
    // available port with an empty device gives an empty tip.
    return device + "\n" + reason;
}

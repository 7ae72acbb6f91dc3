#include "one_update.h"

::testing::AssertionResult DriveOneUpdate(const VirtualDisplay& display, sys::ChildProcess& vdflash)
{
    const std::string main = WaitForWindow(display, "VDFlash Utility for Vandrel Firmware Ver 1.06");
    if (main.empty())
        return ::testing::AssertionFailure() << "no main dialog";
    // Close has the focus: Tab to the models, down to Vandrel4 Network, Tab over the port
    // (COM3, the only one), up from 115,200 to 57,600, then Tab over About and
    // Instructions to Update.
    SendKeys(display, main, "Tab Down Down Down Tab Tab Up Tab Tab Tab space");
    const std::string first = WaitForWindow(display, "Vandrel4 Network Update");
    if (first.empty())
        return ::testing::AssertionFailure() << "no first confirmation";
    SendKeys(display, first, "shift+Tab space"); // No has the focus: go to Yes
    const std::string second = WaitForOtherWindow(display, "Vandrel4 Network Update", first);
    if (second.empty())
        return ::testing::AssertionFailure() << "no second confirmation";
    SendKeys(display, second, "shift+Tab space");

    const std::string console = WaitForWindow(display, "VDFlash.bat");
    if (console.empty())
        return ::testing::AssertionFailure() << "no console window";
    if (!Xdo(display, "search --onlyvisible --name 'VDFlash Utility'").empty())
        return ::testing::AssertionFailure() << "the main dialog did not hide";
    if (!PressUntilClosed(display, console, "space")) // answers the pause
        return ::testing::AssertionFailure() << "the console window did not close";

    const std::string notice = WaitForOtherWindow(display, "Vandrel4 Network Update", second);
    if (notice.empty())
        return ::testing::AssertionFailure() << "no completion notice";
    SendKeys(display, notice, "Return");
    const std::string again = WaitForWindow(display, "VDFlash Utility");
    if (again.empty())
        return ::testing::AssertionFailure() << "the main dialog did not come back";
    SendKeys(display, again, "Escape");
    if (vdflash.Wait() != 0)
        return ::testing::AssertionFailure() << "VDFlash did not end cleanly";
    return ::testing::AssertionSuccess();
}

/*
 * Tests PortToolTip, which turns a device path and a PortCheck into the tool tip for a COM number.
 * An available port shows just its path; otherwise a second line gives the reason it is not
 * offered. That reason depends on the result and on the check's other fields: the group a denied
 * user could join, or the program name and process id of a busy holder.
 */
#include "selection/port_tool_tip.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Result = PortCheck::Result;

// check holds the result, then the group, the program name and the process id, as the expected
// texts below show.
struct ToolTipCase {
    const char* name;
    const char* device;
    PortCheck check;
    const char* toolTip;
};

void PrintTo(const ToolTipCase& c, std::ostream* out) { *out << c.name; }

class PortToolTips : public ::testing::TestWithParam<ToolTipCase> {};

TEST_P(PortToolTips, ShowTheDeviceAndWhyItIsNotOffered)
{
    EXPECT_EQ(PortToolTip(GetParam().device, GetParam().check).Str(), GetParam().toolTip);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortToolTips,
    ::testing::Values(
        ToolTipCase{"Available", "/dev/ttyUSB0", {Result::Available, "", "", 0}, "/dev/ttyUSB0"},
        ToolTipCase{"Unmapped", "", {Result::NoDevice, "", "", 0}, "No device behind this COM number"},
        ToolTipCase{"Unplugged", "/dev/serial/by-id/usb-A", {Result::NoDevice, "", "", 0},
                    "/dev/serial/by-id/usb-A\nNo device behind this COM number"},
        ToolTipCase{"NotSerial", "/dev/null", {Result::NotSerial, "", "", 0}, "/dev/null\nNot a serial port"},
        ToolTipCase{"DeniedWithGroup", "/dev/ttyUSB0", {Result::Denied, "dialout", "", 0},
                    "/dev/ttyUSB0\nPermission denied: join the dialout group, then log in again"},
        ToolTipCase{"DeniedToEveryone", "/dev/ttyS4", {Result::Denied, "", "", 0}, "/dev/ttyS4\nPermission denied"},
        ToolTipCase{"BusyNamed", "/dev/ttyUSB1", {Result::Busy, "", "minicom", 4242},
                    "/dev/ttyUSB1\nIn use by minicom (process 4242)"},
        ToolTipCase{"BusyPidOnly", "/dev/ttyUSB1", {Result::Busy, "", "", 4242}, "/dev/ttyUSB1\nIn use by process 4242"},
        ToolTipCase{"BusyUnknown", "/dev/ttyUSB1", {Result::Busy, "", "", 0}, "/dev/ttyUSB1\nIn use by another program"},
        ToolTipCase{"Console", "/dev/ttyS0", {Result::Console, "", "", 0}, "/dev/ttyS0\nThe system console"}));

} // namespace

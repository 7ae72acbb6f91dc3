// The COM ports of Windows's two lists, read together: what a real system's drivers enter
// there, which Wine's own ports do not show.

#include "listed_com_ports.h"

#include <gtest/gtest.h>

namespace {

using flash::ComPortNumber;
using flash::ListedComPorts;

TEST(ListedComPorts, EitherListNamesAPortAndTheDosNamesDeviceComesFirst)
{
    const std::vector<flash::NamePair> dosDevices = {
        {"COM1", "\\Device\\Serial0"},
        {"C:", "\\Device\\HarddiskVolume3"},
        {"COM12", "\\Device\\VCP0"},
        {"COM3", ""}, // its device could not be read
        {"GLOBALROOT", ""},
    };
    const std::vector<flash::NamePair> serialMap = {
        {"\\Device\\Serial0", "COM1"},
        {"\\Device\\USBSER000", "COM5"},      // a driver that makes no DOS name of its own
        {"\\Device\\ProlificSerial0", "COM3"}, // tells the device the DOS name left out
        {"\\Device\\VCP0", std::string("COM12\0", 6)},
        {"\\Device\\BthModem0", "  com7 "},
        {"\\Device\\Odd", "LPT1"},
    };
    const std::map<int, std::string> expected = {
        {1, "\\Device\\Serial0"},        {3, "\\Device\\ProlificSerial0"}, {5, "\\Device\\USBSER000"},
        {7, "\\Device\\BthModem0"},      {12, "\\Device\\VCP0"},
    };
    EXPECT_EQ(ListedComPorts(dosDevices, serialMap), expected);
    EXPECT_TRUE(ListedComPorts({}, {}).empty());
}

TEST(ListedComPorts, OnlyComWithANumberFromOneIsAPortName)
{
    const std::vector<std::pair<std::string, int>> cases = {
        {"COM1", 1},   {"com10", 10}, {"Com256", 256}, {" COM4\t", 4}, {"COM9999", 9999},
        {"COM0", 0},   {"COM01", 0},  {"COM", 0},      {"COM3A", 0},   {"COM-1", 0},
        {"COMX1", 0},  {"XCOM1", 0},  {"COM12345", 0}, {"", 0},       {"LPT1", 0},
    };
    for (const auto& [name, number] : cases)
        EXPECT_EQ(ComPortNumber(name), number) << '"' << name << '"';
}

} // namespace

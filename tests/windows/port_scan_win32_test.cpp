// clRFU.exe --scan in the Wine session, among the ports that with-scan-ports sets up: two
// simulated Vandrels and a silent pseudo-terminal linked by hand, which Wine lists nowhere,
// a silent one in the place of a port that the system lists, one that refuses to open
// (as a port that another program holds refuses) and one that is no serial port. Then
// clRFU.exe -s all among them.

#include "program_under_test.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

namespace {

std::string WithoutCarriageReturns(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// The device that the system lists for a port, else the port's own path: what the scan
// names beside it.
std::string DeviceShownFor(const std::string& port)
{
    char device[512] = {};
    return ::QueryDosDeviceA(port.c_str(), device, sizeof device) ? std::string(device) : "\\\\.\\" + port;
}

TEST(PortScan, ListsEveryPortWithItsVandrelOrWhyNoneAnswers)
{
    const std::string bin = WinePath(VDFLASH_PROGRAM_DIR) + "\\bin";

    const Ran scan = RunCapturing("\"" + bin + "\\clRFU.exe\" --scan", bin.c_str());
    EXPECT_EQ(scan.exitCode, 0) << scan.output;
    EXPECT_EQ(WithoutCarriageReturns(scan.output),
              "COM1 (" + DeviceShownFor("COM1") + "): no Vandrel answers at 115200 bit/s\n"
              "COM3 (\\\\.\\COM3): Vandrel4 Network, boot ROM, firmware 1.00, serial number SCAN-3\n"
              "COM4 (\\\\.\\COM4): no Vandrel answers at 115200 bit/s\n"
              "COM8 (\\\\.\\COM8) cannot be used: in use by another program\n"
              "COM9 (\\\\.\\COM9) cannot be used: not a serial port\n"
              "COM10 (\\\\.\\COM10): no Vandrel answers at 115200 bit/s\n"
              "COM12 (\\\\.\\COM12): Vandrel6 Plus, boot ROM, firmware 1.00, serial number SCAN-12\n");

    const Ran json = RunCapturing("\"" + bin + "\\clRFU.exe\" --scan -s 57600 --json", bin.c_str());
    EXPECT_EQ(json.exitCode, 0) << json.output;
    std::vector<nlohmann::json> ports;
    std::istringstream lines(json.output);
    for (std::string line; std::getline(lines, line);)
        ports.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(ports.size(), 7u) << json.output;
    const std::vector<int> numbers = {1, 3, 4, 8, 9, 10, 12};
    for (std::size_t at = 0; at < ports.size(); ++at) {
        EXPECT_EQ(ports[at]["event"], "port");
        EXPECT_EQ(ports[at]["port"], numbers[at]);
    }
    EXPECT_EQ(ports[0]["port_device"], DeviceShownFor("COM1"));
    EXPECT_EQ(ports[0]["error"], "");
    EXPECT_TRUE(ports[0]["vandrel"].is_null());
    EXPECT_EQ(ports[1]["vandrel"]["model"], "Vandrel4 Network");
    EXPECT_EQ(ports[1]["vandrel"]["serial"], "SCAN-3");
    EXPECT_EQ(ports[3]["error"], "in use by another program");
    EXPECT_EQ(ports[4]["port_device"], "\\\\.\\COM9");
    EXPECT_EQ(ports[4]["error"], "not a serial port");
    EXPECT_EQ(ports[6]["vandrel"]["stage"], "boot ROM");
    EXPECT_EQ(ports[6]["vandrel"]["serial"], "SCAN-12");
}

// After the scan: -s all updates the Vandrels it finds, each on its own line, and ends
// with the worst of their results. COM12's Vandrel6 Plus refuses a Vandrel4's image.
TEST(SeveralDevices, AllUpdatesEveryPortWhereAVandrelAnswers)
{
    const std::string bin = WinePath(VDFLASH_PROGRAM_DIR) + "\\bin";
    const Ran run = RunCapturing("\"" + bin + "\\clRFU.exe\" VD4-NW.bin -v -s all:115200 -cl coldload.bin -pb pilot.bin --json",
                                 bin.c_str());
    EXPECT_EQ(run.exitCode, 7) << run.output;
    std::istringstream lines(run.output);
    nlohmann::json summary;
    // What people read comes along: standard error is captured with standard output.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("{", 0) == 0)
            if (const nlohmann::json event = nlohmann::json::parse(line); event["event"] == "summary")
                summary = event;
    ASSERT_TRUE(summary.is_object()) << run.output;
    EXPECT_EQ(summary["exit_status"], 7);
    ASSERT_EQ(summary["devices"].size(), 2u) << summary.dump();
    EXPECT_EQ(summary["devices"][0]["port"], 3);
    EXPECT_EQ(summary["devices"][0]["exit_status"], 0);
    EXPECT_EQ(summary["devices"][1]["port"], 12);
    EXPECT_EQ(summary["devices"][1]["exit_status"], 7);
}

} // namespace

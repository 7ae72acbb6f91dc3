// Several devices in one run, in one process: the command line that names them, the board
// that gives each device its line (drawn again on a terminal, printed whole elsewhere,
// whole even when the devices' threads write at once) and the table that ends the run.

#include "options.h"
#include "progress_board.h"
#include "run_summary.h"
#include "simulated_wire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <thread>

namespace {

using namespace flash;

// One command line's -s words and what parsing must give: the port and rate pairs in their order,
// whether all ports were meant, and the exact error, which is empty just when parsing must
// succeed.
struct PortsCase {
    std::vector<const char*> ports; // the words after the image and loaders
    std::vector<std::pair<int, int>> expected;
    bool all = false;
    const char* error = ""; // empty when the line is good
};

// Names a failing case in the test output by its -s words.
void PrintTo(const PortsCase& c, std::ostream* out)
{
    for (const char* word : c.ports)
        *out << word << " ";
}

class SeveralPorts : public ::testing::TestWithParam<PortsCase> {};

TEST_P(SeveralPorts, AreEachNamedOnceOrAllAlone)
{
    // The image and loaders come first, so the cases differ only in the -s words appended after
    // them.
    std::vector<const char*> argv{"clRFU", "VD4-NW.bin", "-cl", "coldload.bin", "-pb", "pilot.bin"};
    argv.insert(argv.end(), GetParam().ports.begin(), GetParam().ports.end());
    std::string error;
    const auto options = ParseOptions(static_cast<int>(argv.size()), argv.data(), error);
    EXPECT_EQ(error, GetParam().error);
    // A refused line has no options to check; its error was compared above.
    if (!options)
        return;
    std::vector<std::pair<int, int>> ports;
    for (const PortRate& port : options->ports)
        ports.emplace_back(port.port, port.baud);
    EXPECT_EQ(ports, GetParam().expected);
    EXPECT_EQ(options->allPorts, GetParam().all);
    // One port alone is not several, while all counts as several with no port listed.
    EXPECT_EQ(UpdatesSeveral(*options), GetParam().all || ports.size() > 1);
}

// In order: one port, three ports kept as given, all alone, a port named twice, all before or
// after a port, all without a rate, an unsupported rate, a port that is neither a number nor all,
// a bare rate mixed with ports, and port 0.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, SeveralPorts,
    ::testing::Values(
        PortsCase{{"-s", "3:57600"}, {{3, 57600}}},
        PortsCase{{"-s", "3:115200", "-s", "12:9600", "-v", "-s", "4:115200"}, {{3, 115200}, {12, 9600}, {4, 115200}}},
        PortsCase{{"-s", "all:115200"}, {}, true},
        PortsCase{{"-s", "3:115200", "-s", "3:9600"}, {}, false, "COM3 is given twice (-s 3:9600)"},
        PortsCase{{"-s", "all:115200", "-s", "3:9600"}, {}, false,
                  "-s all:BAUD stands for every port where a Vandrel answers: it comes alone, without another -s"},
        PortsCase{{"-s", "3:9600", "-s", "all:115200"}, {}, false,
                  "-s all:BAUD stands for every port where a Vandrel answers: it comes alone, without another -s"},
        PortsCase{{"-s", "all"}, {}, false, "-s all wants a rate: -s all:BAUD, such as all:115200"},
        PortsCase{{"-s", "all:12345"}, {}, false, "12345 bit/s is not a rate this utility can set"},
        PortsCase{{"-s", "every:115200"}, {}, false, "-s wants PORT:BAUD, such as 3:57600, not every:115200"},
        PortsCase{{"-s", "3:9600", "-s", "9600"}, {}, false,
                  "-s comes once with a rate alone (--scan), or once for each port as PORT:BAUD"},
        PortsCase{{"-s", "3:9600", "-s", "0:9600"}, {}, false, "-s wants PORT:BAUD, such as 3:57600, not 0:9600"}));

// With --scan, -s all:BAUD is refused and the usage line is given as the error.
TEST(SeveralPortsScan, TakesNoPortsAndNotAll)
{
    std::string error;
    const std::vector<const char*> argv{"clRFU", "--scan", "-s", "all:115200"};
    EXPECT_FALSE(ParseOptions(static_cast<int>(argv.size()), argv.data(), error));
    EXPECT_EQ(error, "--scan takes only -s BAUD and --json: clRFU --scan [-s BAUD] [--json]");
}

class Board : public ::testing::Test {
protected:
    // The fake clock starts an hour past its zero, before any board is made.
    Board() { clock.Advance(std::chrono::hours(1)); }
    FakeClock clock;
    std::ostringstream out;
    std::ostringstream errors;
};

// Text waits for its newline and gets its port's label, padded to the width of COM12, with
// trailing spaces dropped. The first progress shows at once, the one 999 ms later is dropped and
// the one a full second later shows. A line already ended is not ended twice, and progress left
// unfinished is printed at Close.
TEST_F(Board, ElsewhereThanOnATerminalPrintsWholeLinesAndProgressOnceASecond)
{
    ProgressBoard board(out, errors, BoardStyle::Lines, clock, {3, 12});
    board.Out(0) << "Looking for the Vandrel ... ";
    board.Out(0).flush();
    EXPECT_EQ(out.str(), "") << "half a line waits for its end";
    board.Out(0) << "found it\n";
    board.Out(1) << "Loaded\n" << "\rWriting  10%   " << std::flush; // the first progress at once
    clock.Advance(std::chrono::milliseconds(999));
    board.Out(1) << "\rWriting  20%   " << std::flush;
    clock.Advance(std::chrono::milliseconds(1));
    board.Out(1) << "\rWriting  30%   " << std::flush;
    board.Out(1) << "\rWriting 100%   \n" << std::flush;
    board.Out(1) << "\n"; // a failure ends a progress line that is ended already
    board.Errors(0) << "clRFU: the line broke" << "\n";
    board.Out(0) << "\rWriting   5%" << std::flush; // stopped before it was shown
    board.Close();
    EXPECT_EQ(out.str(), "COM3:  Looking for the Vandrel ... found it\n"
                         "COM12: Loaded\n"
                         "COM12: Writing  10%\n"
                         "COM12: Writing  30%\n"
                         "COM12: Writing 100%\n"
                         "COM3:  Writing   5%\n");
    // Errors go to their own stream with the same padded label.
    EXPECT_EQ(errors.str(), "COM3:  clRFU: the line broke\n");
}

// The board is drawn four times: after COM3's line, when COM4's progress comes, after the error is
// printed above it, and at Close. The error then stands as COM3's line, and the repeated progress
// adds no draw.
TEST_F(Board, OnATerminalDrawsOneLinePerDeviceAgainAndPrintsErrorsAboveIt)
{
    // A terminal shows both streams in one.
    ProgressBoard board(out, out, BoardStyle::Redrawn, clock, {3, 4});
    board.Out(0) << "found it\n";
    board.Out(1) << "\rWriting 10% " << std::flush;
    board.Out(1) << "\rWriting 10% " << std::flush; // the same again: nothing to draw
    board.Errors(0) << "clRFU: refused\n";
    board.Close();
    // COM3's line as drawn until the error takes its place.
    const std::string block3 = "\r\x1b[2KCOM3: found it\n";
    EXPECT_EQ(out.str(), "\x1b[?7l" + block3 + "\r\x1b[2KCOM4: \n\x1b[?7h"
                         "\x1b[2F\x1b[?7l" + block3 + "\r\x1b[2KCOM4: Writing 10% \n\x1b[?7h"
                         "\x1b[2F\x1b[J" "COM3: clRFU: refused\n"
                         "\x1b[?7l\r\x1b[2KCOM3: clRFU: refused\n\r\x1b[2KCOM4: Writing 10% \n\x1b[?7h"
                         "\x1b[2F\x1b[?7l\r\x1b[2KCOM3: clRFU: refused\n\r\x1b[2KCOM4: Writing 10% \n\x1b[?7h");
}

TEST_F(Board, LinesOfDevicesWritingAtOnceArriveWholeAndInTheirOrder)
{
    constexpr int kDevices = 4;
    constexpr int kLines = 300;
    ProgressBoard board(out, errors, BoardStyle::Lines, clock, {1, 2, 3, 4});
    {
        // The jthreads join as this block ends, so Close runs after every thread has written.
        std::vector<std::jthread> devices;
        for (int device = 0; device < kDevices; ++device)
            devices.emplace_back([&board, device] {
                for (int line = 0; line < kLines; ++line) {
                    board.Out(static_cast<std::size_t>(device)) << "line " << line << " of " << device << "\n";
                    board.Errors(static_cast<std::size_t>(device)) << "error " << line << "\n";
                }
            });
    }
    board.Close();
    std::vector<int> next(kDevices, 0);
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        // Ports 1 to 4 are one digit each, so index 3 of "COMn: " is that digit, and COM1 is
        // device 0.
        const int device = line[3] - '1';
        ASSERT_TRUE(device >= 0 && device < kDevices) << line;
        // Each line must arrive whole and in its device's order; next holds the number each device
        // owes next.
        EXPECT_EQ(line, "COM" + std::to_string(device + 1) + ": line " + std::to_string(next[device]++) + " of " +
                            std::to_string(device));
    }
    EXPECT_EQ(next, std::vector<int>(kDevices, kLines));
    const std::string errorLines = errors.str();
    // Error lines are only counted: one newline for each of the 1200 written.
    EXPECT_EQ(std::count(errorLines.begin(), errorLines.end(), '\n'), kDevices * kLines);
}

// An empty model means the device was never asked. The version after is 1.06 only on status 0, and
// the serial is built from the port, so port 3 gives VD4-000123.
RunRecord Device(int port, int status, const std::string& result, const std::string& model, double seconds)
{
    RunRecord record;
    record.port = port;
    record.exitStatus = status;
    record.result = result;
    record.deviceAsked = !model.empty();
    record.device = {model, "1.00", status == 0 ? "1.06" : "1.00", result, model.empty() ? "" : "VD4-00012" + std::to_string(port)};
    record.seconds = seconds;
    return record;
}

TEST(Summary, IsATableOfTheDevicesAndTheRunEndsWithTheWorstStatus)
{
    const std::vector<RunRecord> devices{
        Device(3, 0, "update successful", "Vandrel4 Network", 41.24),
        Device(4, 9, "firmware 1.06 did not start; the device went back to 1.00", "Vandrel4 Network", 52.5),
        Device(12, 3, "COM12 stands for no serial device here", "", 0),
    };
    // Columns line up, a device never asked shows dashes, each result is led by its exit status,
    // and seconds keep one decimal, so 41.24 shows as 41.2.
    EXPECT_EQ(SummaryTable(devices),
              "Port   Serial      Model             Before  After  Result                                                                    Seconds\n"
              "COM3   VD4-000123  Vandrel4 Network  1.00    1.06   exit status 0, update successful                                             41.2\n"
              "COM4   VD4-000124  Vandrel4 Network  1.00    1.00   exit status 9, firmware 1.06 did not start; the device went back to 1.00     52.5\n"
              "COM12  -           -                 -       -      exit status 3, COM12 stands for no serial device here                         0.0\n");
    // Of statuses 0, 9 and 3 the run ends with 9; 0 alone gives 0, and 0 with 3 gives 3.
    EXPECT_EQ(WorstExitStatus(devices), 9);
    EXPECT_EQ(WorstExitStatus({devices[0]}), 0);
    EXPECT_EQ(WorstExitStatus({devices[0], devices[2]}), 3);
}

} // namespace

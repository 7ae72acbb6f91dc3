// clRFU updating several simulated Vandrels at once, each vandrel-sim a process on its own
// pseudo-terminal: one device failing leaves the others alone, each device gets its line,
// its record and its row, and the run ends with the worst status. The tests wait for
// what the processes say, never for a time.

#include "flash_store.h"
#include "models.h"
#include "pseudo_terminal.h"
#include "simulated_vandrel.h"
#include "system/files.h"
#include "system/pty_child.h"
#include "temp_dir.h"
#include "watched_command.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>
#include <filesystem>
#include <map>
#include <memory>

namespace {

// One simulated device to start: its COM number, its model and serial for the simulator, and any
// more options given to it.
struct Started {
    int port;
    const char* model;
    const char* serial;
    std::vector<std::string> options;
};

class SeveralDevices : public ::testing::Test {
protected:
    TempDir dir;
    std::string bin = VDFLASH_PROGRAM_DIR "/bin";
    // The log goes under the temporary folder, at the path that log names, since XDG_STATE_HOME is
    // set there for every run.
    sys::ChildProcess::Environment environment{{"XDG_STATE_HOME", dir / "state"}};
    std::string log = dir / "state/vdflash/clRFU.log";
    // Each simulated device by its COM number; clearing the map stops them.
    std::map<int, std::unique_ptr<SimulatedVandrel>> devices; // by COM number
    // The model number Bootable hands to FlashStore for each port, chosen in Start from the model
    // name.
    std::map<int, std::uint8_t> models;

    // The devices, and beside them in the COM map the ports given (a silent one, one that
    // stands for nothing).
    void Start(const std::vector<Started>& started, const std::string& otherPorts = {})
    {
        // The COM map starts with the ports given by the caller, each a line of its own, before
        // the devices' lines are added.
        std::string map = "[Ports]\n" + otherPorts;
        for (const Started& each : started) {
            // Each device keeps its files in a folder of its own named after its port, such as
            // COM3.
            const std::string folder = dir / ("COM" + std::to_string(each.port));
            std::filesystem::create_directories(folder);
            std::vector<std::string> options{"--model", each.model, "--serial", each.serial};
            options.insert(options.end(), each.options.begin(), each.options.end());
            devices[each.port] = std::make_unique<SimulatedVandrel>(VANDREL_SIM, folder, options);
            ASSERT_FALSE(devices[each.port]->Device().empty());
            // VD5-Plus is given 4 and every other model 3.
            models[each.port] = std::string(each.model) == "VD5-Plus" ? 4 : 3;
            // Each device's port is mapped to the device path its simulator reports, as "COM3="
            // followed by that path.
            map += "COM" + std::to_string(each.port) + "=" + devices[each.port]->Device() + "\n";
        }
        // The map is written to a file, and that file's path is what each run is given in
        // VDFLASH_COM_MAP.
        environment["VDFLASH_COM_MAP"] = dir.Write("map.ini", map);
    }

    std::string Command(const std::string& ports, const std::string& extra = {}) const
    {
        // exec puts clRFU in place of the shell, so the watched process is clRFU itself; extra is
        // appended as it is, so it must begin with a space.
        return "cd '" + bin + "' && exec ./clRFU VD4-NW.bin -v " + ports + " -cl coldload.bin -pb pilot.bin" + extra;
    }

    std::string Bootable(int port) const
    {
        // Reads the device's flash file as clRFU would and gives the version of the image it would
        // boot, or "none" when the store cannot be opened or holds no bootable image.
        std::string error;
        const auto store = flash::FlashStore::Open(devices.at(port)->FlashFile(), models.at(port),
                                                   flash::FlashSizeOf(models.at(port)), "1.00", error);
        const auto image = store ? store->Bootable() : std::nullopt;
        return image ? image->header.version : "none";
    }

    std::string Log() const
    {
        std::string contents;
        sys::ReadWholeFile(log, contents);
        return contents;
    }

    // Each record's port line and the lines after it but the duration, by COM number.
    std::map<std::string, std::vector<std::string>> RecordsByPort() const
    {
        std::map<std::string, std::vector<std::string>> byPort;
        for (std::vector<std::string> run : RunsIn(Log())) {
            EXPECT_EQ(run.size(), 7u) << ::testing::PrintToString(run);
            // A run of any other length is reported above and skipped, so the indexes below stay
            // inside it.
            if (run.size() != 7u)
                continue;
            // The COM name runs from just after "Port: " to the next space: "Port: COM3 (…" gives
            // "COM3".
            const std::string port = run[2].substr(6, run[2].find(' ', 6) - 6); // "Port: COM3 ..."
            // Each port may have only one record in a test's log.
            EXPECT_EQ(byPort.count(port), 0u) << "two records of " << port;
            byPort[port] = {run[2], run[3], run[4], run[5]};
        }
        return byPort;
    }
};

// COM3 should end updated, COM4's new firmware fails to start, and COM5 is a Vandrel5 Plus, which
// the Vandrel4 image does not fit.
const std::vector<Started> kThreeWithTwoFailing{
    {3, "VD4-NW", "LINE-3", {"--unpaced"}},
    {4, "VD4-NW", "LINE-4", {"--unpaced", "--new-firmware-fails"}},
    {5, "VD5-Plus", "LINE-5", {"--unpaced"}},
};

TEST_F(SeveralDevices, ThreeAtOnceEachEndAsItWouldAloneWithARecordAndARowAndTheWorstStatus)
{
    Start(kThreeWithTwoFailing);
    WatchedCommand run(Command("-s 3:115200 -s 4:57600 -s 5:115200"), environment);
    // The run ends with the worst of the three statuses: 0, 9 and 7 give 9.
    EXPECT_EQ(run.Finish(), 9) << run.Printed();
    const std::string& printed = run.Printed();
    // Each device ends as it would alone: COM3 boots the new firmware, COM4 went back to the old,
    // COM5 was never written.
    EXPECT_EQ(Bootable(3), "1.06");
    EXPECT_EQ(Bootable(4), "1.00");
    EXPECT_EQ(Bootable(5), "1.00");

    // Every line of a device's course is its own, headed by its port.
    for (const char* line : {"COM3: Port COM3 (", "COM3: Update successful: the Vandrel4 Network now runs firmware 1.06.\n",
                             "COM4: Port COM4 (", ") at 57600 bit/s, 8N1\n", "COM4: Writing VD4-NW.bin 100%",
                             "COM4: clRFU: firmware 1.06 did not start; the device went back to 1.00\n",
                             "COM5: clRFU: VD4-NW.bin is firmware for a Vandrel4 Network, but the device is a Vandrel5 "
                             "Plus; nothing was written\n"})
        EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
    // The output goes to a pipe, so progress is never redrawn with a carriage return.
    EXPECT_EQ(printed.find('\r'), std::string::npos) << "progress to a pipe comes in whole lines";
    EXPECT_EQ(printed.rfind("Image VD4-NW.bin: Vandrel4 Network firmware 1.06, ", 0), 0u) << printed;

    // The table, a row for each device in the order given, then the log named.
    const std::size_t table = printed.find("\nPort  Serial  Model             Before  After  Result ");
    ASSERT_NE(table, std::string::npos) << printed;
    std::istringstream rows(printed.substr(table + 1));
    std::vector<std::string> lines;
    for (std::string line; std::getline(rows, line);)
        lines.push_back(line);
    // Five lines: the header, a row for each of the three devices, and the line naming the log.
    ASSERT_EQ(lines.size(), 5u) << printed;
    EXPECT_EQ(lines[1].rfind("COM3  LINE-3  Vandrel4 Network  1.00    1.06   exit status 0, update successful ", 0), 0u)
        << lines[1];
    EXPECT_EQ(lines[2].rfind("COM4  LINE-4  Vandrel4 Network  1.00    1.00   exit status 9, firmware 1.06 did not start", 0), 0u)
        << lines[2];
    EXPECT_EQ(lines[3].rfind("COM5  LINE-5  Vandrel5 Plus     1.00    1.00   exit status 7, VD4-NW.bin is firmware", 0), 0u)
        << lines[3];
    EXPECT_EQ(lines[4], "These runs are logged in " + log);

    const auto records = RecordsByPort();
    ASSERT_EQ(records.size(), 3u) << Log();
    EXPECT_EQ(records.at("COM3"), (std::vector<std::string>{
                                      "Port: COM3 (" + devices[3]->Device() + ") at 115200 bit/s",
                                      "Device: Vandrel4 Network, serial number LINE-3, firmware 1.00 before, 1.06 after",
                                      "Result: exit status 0, update successful",
                                      "Retries: 0 frames sent again, 0 answers waited for again"}));
    EXPECT_EQ(records.at("COM4")[0], "Port: COM4 (" + devices[4]->Device() + ") at 57600 bit/s");
    EXPECT_EQ(records.at("COM4")[2], "Result: exit status 9, firmware 1.06 did not start; the device went back to 1.00");
    EXPECT_EQ(records.at("COM5")[1], "Device: Vandrel5 Plus, serial number LINE-5, firmware 1.00 before, 1.00 after");
}

TEST_F(SeveralDevices, JsonLinesNameTheirPortAndASummaryEndsThem)
{
    Start(kThreeWithTwoFailing);
    const std::string json = dir / "out.json";
    // JSON goes to its own file, leaving the printed text apart from it.
    WatchedCommand run("{ " + Command("-s 3:115200 -s 4:115200 -s 12:115200", " --json >'" + json + "'") + "; }",
                       environment);
    EXPECT_EQ(run.Finish(), 9) << run.Printed();
    std::string text;
    sys::ReadWholeFile(json, text);
    const std::vector<nlohmann::json> lines = JsonLinesOf(text);
    ASSERT_FALSE(lines.empty());
    std::map<int, std::vector<std::string>> events; // by port
    // Every line but the last is an event carrying its port; they are grouped by port to check
    // each device's own order.
    for (std::size_t at = 0; at + 1 < lines.size(); ++at)
        events[lines[at]["port"].get<int>()].push_back(lines[at]["event"]);
    for (const int port : {3, 4}) {
        ASSERT_GE(events[port].size(), 3u) << text;
        EXPECT_EQ(events[port].front(), "found");
        EXPECT_EQ(events[port][1], "progress");
        EXPECT_EQ(events[port].back(), "result");
    }
    // COM12 is not in the map, so its only event is the result.
    EXPECT_EQ(events[12], std::vector<std::string>{"result"});

    const nlohmann::json& summary = lines.back();
    EXPECT_EQ(summary["event"], "summary");
    EXPECT_EQ(summary["exit_status"], 9);
    ASSERT_EQ(summary["devices"].size(), 3u) << summary;
    EXPECT_EQ(summary["devices"][0]["port"], 3);
    EXPECT_EQ(summary["devices"][0]["exit_status"], 0);
    EXPECT_EQ(summary["devices"][0]["device"]["serial"], "LINE-3");
    EXPECT_EQ(summary["devices"][0]["device"]["firmware_after"], "1.06");
    EXPECT_EQ(summary["devices"][1]["exit_status"], 9);
    // The summary lists the devices in the order given, COM12 with status 3 and a null device,
    // since none was reached.
    EXPECT_EQ(summary["devices"][2]["port"], 12);
    EXPECT_EQ(summary["devices"][2]["exit_status"], 3);
    EXPECT_EQ(summary["devices"][2]["result"], "COM12 stands for no serial device here");
    EXPECT_TRUE(summary["devices"][2]["device"].is_null());
    EXPECT_EQ(RecordsByPort().size(), 3u) << Log();
}

TEST_F(SeveralDevices, AllUpdatesExactlyThePortsWhereAVandrelAnswers)
{
    // COM4 is a terminal where nothing answers and COM5 a path where nothing exists; neither may
    // be updated or given a line.
    PseudoTerminal silent;
    Start({{3, "VD4-NW", "LINE-3", {"--unpaced"}}, {6, "VD4-NW", "LINE-6", {"--unpaced"}}},
          "COM4=" + silent.Path() + "\nCOM5=" + (dir / "nothing") + "\n");
    WatchedCommand run(Command("-s all:115200"), environment);
    EXPECT_EQ(run.Finish(), 0) << run.Printed();
    EXPECT_NE(run.Printed().find("A Vandrel answers on COM3, COM6 at 115200 bit/s\n"), std::string::npos) << run.Printed();
    EXPECT_EQ(run.Printed().find("COM4:"), std::string::npos) << run.Printed();
    EXPECT_EQ(run.Printed().find("COM5:"), std::string::npos) << run.Printed();
    EXPECT_EQ(Bootable(3), "1.06");
    EXPECT_EQ(Bootable(6), "1.06");
    const auto records = RecordsByPort();
    // Only the ports that answered get a record.
    EXPECT_EQ(records.size(), 2u) << Log();
    EXPECT_EQ(records.count("COM3") + records.count("COM6"), 2u) << Log();

    // Where none answers, nothing is written, and the run says so.
    devices.clear();
    environment["VDFLASH_COM_MAP"] = dir.Write("map.ini", "[Ports]\nCOM4=" + silent.Path() + "\n");
    WatchedCommand none(Command("-s all:9600"), environment);
    EXPECT_EQ(none.Finish(), 4);
    EXPECT_NE(none.Printed().find("clRFU: no Vandrel answers at 9600 bit/s on any port of the COM map; nothing was written\n"),
              std::string::npos)
        << none.Printed();
    // Two records from the first run and one from this run, whose port line says "all".
    ASSERT_EQ(RunsIn(Log()).size(), 3u) << Log();
    EXPECT_EQ(RunsIn(Log())[2][2], "Port: all at 9600 bit/s");
}

TEST_F(SeveralDevices, AStopRequestStopsEveryDeviceWhereItsOldFirmwareStillBoots)
{
    // Paced: the image takes seconds on the line, and the stop comes while both write.
    Start({{3, "VD4-NW", "LINE-3", {}}, {4, "VD4-NW", "LINE-4", {}}});
    // --no-compress keeps the image long on the paced line, so the stop comes while both devices
    // are still writing.
    WatchedCommand run(Command("-s 3:115200 -s 4:115200", " --no-compress"), environment);
    ASSERT_TRUE(run.WaitFor("COM3: Writing VD4-NW.bin")) << run.Printed();
    ASSERT_TRUE(run.WaitFor("COM4: Writing VD4-NW.bin")) << run.Printed();
    ::kill(run.Process().Pid(), SIGINT);
    // Both devices are stopped, and the run ends with status 8.
    EXPECT_EQ(run.Finish(), 8) << run.Printed();
    EXPECT_EQ(Bootable(3), "1.00");
    EXPECT_EQ(Bootable(4), "1.00");
    const auto records = RecordsByPort();
    ASSERT_EQ(records.size(), 2u) << Log();
    for (const char* port : {"COM3", "COM4"})
        EXPECT_EQ(records.at(port)[2], "Result: exit status 8, stopped; the device keeps its old firmware") << Log();
    // A run that was stopped still names its log.
    EXPECT_NE(run.Printed().find("These runs are logged in " + log), std::string::npos) << run.Printed();
}

// All that a program on a terminal of its own prints, up to its end.
std::string OnATerminal(const std::string& command)
{
    int error = 0;
    // sh runs the command on a pseudo-terminal of its own, so clRFU sees a terminal rather than a
    // pipe.
    sys::PtyChild child = sys::PtyChild::Start("/bin/sh", {"-c", command}, 200, 24, error);
    EXPECT_EQ(error, 0);
    std::string shown;
    for (;;) {
        pollfd ready{child.Master(), POLLIN, 0};
        // A wait broken by a signal is waited again; any other error ends the reading.
        if (::poll(&ready, 1, -1) < 0 && errno != EINTR)
            break;
        char buffer[4096];
        const ssize_t got = ::read(child.Master(), buffer, sizeof buffer);
        if (got > 0)
            shown.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EAGAIN)
            break; // the terminal hung up: the program ended
    }
    return shown;
}

TEST_F(SeveralDevices, OnATerminalTheDevicesLinesStandAsABlockDrawnAgain)
{
    Start({{3, "VD4-NW", "LINE-3", {"--unpaced"}}, {4, "VD4-NW", "LINE-4", {"--unpaced"}}});
    // The environment is given in the command itself, since OnATerminal takes no environment; the
    // TERM value follows in each call.
    const std::string command = "cd '" + bin + "' && VDFLASH_COM_MAP='" + environment["VDFLASH_COM_MAP"] +
                                "' XDG_STATE_HOME='" + environment["XDG_STATE_HOME"] + "' TERM=";
    const std::string ports = " exec ./clRFU VD4-NW.bin -s 3:115200 -s 4:115200 -cl coldload.bin -pb pilot.bin";
    const std::string drawn = OnATerminal(command + "xterm" + ports);
    // On xterm the cursor moves up two lines to the top of the two devices' block, line wrap is
    // turned off, and each line is cleared before it is drawn again.
    EXPECT_NE(drawn.find("\x1b[2F\x1b[?7l\r\x1b[2KCOM3: "), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("\r\x1b[2KCOM4: Update successful: the Vandrel4 Network now runs firmware 1.06."), std::string::npos)
        << drawn;
    EXPECT_NE(drawn.find("COM4  LINE-4  Vandrel4 Network  1.00    1.06   exit status 0, update successful"), std::string::npos)
        << drawn;
    // A terminal that cannot move its cursor gets whole lines.
    const std::string dumb = OnATerminal(command + "dumb" + ports);
    EXPECT_EQ(dumb.find('\x1b'), std::string::npos) << dumb;
    EXPECT_NE(dumb.find("COM4: Update successful: the Vandrel4 Network now runs firmware 1.06.\r\n"), std::string::npos)
        << dumb;
    // Both runs log a record for each of the two devices.
    EXPECT_EQ(RunsIn(Log()).size(), 4u) << Log();
}

TEST_F(SeveralDevices, APortNamedTwiceIsAWrongCommandLineAndNothingIsLogged)
{
    Start({{3, "VD4-NW", "LINE-3", {"--unpaced"}}});
    WatchedCommand run(Command("-s 3:115200 -s 3:9600"), environment);
    EXPECT_EQ(run.Finish(), 1);
    // The second -s of the same port is named in the message, the run ends with status 1, and no
    // log file is made.
    EXPECT_EQ(run.Printed(), "clRFU: COM3 is given twice (-s 3:9600)\nTry 'clRFU --help'.\n");
    EXPECT_FALSE(std::filesystem::exists(log));
}

} // namespace

// clRFU, vandrel-sim and vdfw-wrap as the processes they are, on a pseudo-terminal. Each
// process gets its COM map through its own environment; the tests wait for what the
// processes say, never for a time.

#include "crc32.h"
#include "flash_store.h"
#include "forgeries.h"
#include "image_file.h"
#include "key_file.h"
#include "pseudo_terminal.h"
#include "run_log.h"
#include "simulated_vandrel.h"
#include "system/child_process.h"
#include "system/files.h"
#include "system/process_identity.h"
#include "system/record_log.h"
#include "system/serial_probe.h"
#include "system/unique_fd.h"
#include "temp_dir.h"
#include "watched_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Fixture for tests that run the real programs as child processes. Each test gets a temporary
// folder for the simulator's files, the COM map and clRFU's state, plus an environment that every
// clRFU it starts inherits. StartSimulator must run before Flash or Bootable, because it fills
// simulator and points COM3 at the simulator's device.
class FlashProcesses : public ::testing::Test {
protected:
    TempDir dir;
    // The folder the built programs and their image and key files are run from. Commands cd into
    // it, so names such as coldload.bin and VD4-NW.bin resolve there.
    std::string bin = VDFLASH_PROGRAM_DIR "/bin";
    // Empty until StartSimulator runs. Emplacing again destroys the previous simulator before the
    // next one is made.
    std::optional<SimulatedVandrel> simulator;
    // The run log of every clRFU of the test goes below its own folder.
    sys::ChildProcess::Environment environment{{"XDG_STATE_HOME", dir / "state"}};
    // Where the tests expect clRFU's run log, given that XDG_STATE_HOME is dir/state.
    std::string log = dir / "state/vdflash/clRFU.log";

    // With the serial number VD4-000123, unless it is to keep the one of its flash file.
    void StartSimulator(std::vector<std::string> options = {}, bool serialOfItsFlash = false)
    {
        // The serial and model options are put in front of the caller's, so the final order is
        // --model VD4-NW --serial VD4-000123 followed by what was passed.
        if (!serialOfItsFlash)
            options.insert(options.begin(), {"--serial", "VD4-000123"});
        options.insert(options.begin(), {"--model", "VD4-NW"});
        // The simulator runs in the test's folder, so a restarted simulator finds the flash file
        // the previous one left behind.
        simulator.emplace(VANDREL_SIM, dir.Path().string(), options);
        // An empty device path means no pseudo-terminal was made, and nothing after this could
        // reach the device.
        ASSERT_FALSE(simulator->Device().empty());
        // The map ties COM3 to this simulator's pseudo-terminal. Storing the map in the
        // environment makes every clRFU started afterwards resolve -s 3 to it.
        environment["VDFLASH_COM_MAP"] = dir.Write("map.ini", "[Ports]\nCOM3=" + simulator->Device() + "\n");
    }

    std::string FlashCommand(const std::string& image, int baud, const std::string& extra = {}) const
    {
        // exec replaces the shell with clRFU, so the process a test watches or signals is clRFU
        // itself. Port 3 is the map's COM3, and the loaders are the ones in bin.
        return "cd '" + bin + "' && exec ./clRFU " + image + " -v -s 3:" + std::to_string(baud) +
               " -cl coldload.bin -pb pilot.bin" + extra;
    }

    // clRFU's exit status; what it printed lands in Printed().
    int Flash(const std::string& image, int baud = 115200)
    {
        // Waits for the process to end before taking what it printed, so Printed holds the whole
        // output.
        WatchedCommand flasher(FlashCommand(image, baud), environment);
        const int status = flasher.Finish();
        m_printed = flasher.Printed();
        return status;
    }

    const std::string& Printed() const { return m_printed; }

    // The log as it stands, whole records or not.
    std::string Log() const
    {
        std::string contents;
        sys::ReadWholeFile(log, contents);
        return contents;
    }

    std::string Bootable() const
    {
        std::string error;
        // Opens the simulator's flash file from outside as a model-3 device with that model's
        // flash size. It reports the version of the image the device would boot, or none when the
        // store does not open or holds no bootable image.
        const auto store = flash::FlashStore::Open(simulator->FlashFile(), 3, flash::FlashSizeOf(3), "1.00", error);
        const auto image = store ? store->Bootable() : std::nullopt;
        return image ? image->header.version : "none";
    }

private:
    std::string m_printed;
};

TEST_F(FlashProcesses, AnUpdateWritesVerifiesAndBootsTheNewFirmwareAndIsLogged)
{
    // Unpaced, unlike the paced run of the kill test, so the update does not take seconds.
    StartSimulator({"--unpaced"});
    EXPECT_EQ(Flash("VD4-NW.bin"), 0) << Printed();
    EXPECT_NE(Printed().find("Update successful: the Vandrel4 Network now runs firmware 1.06."), std::string::npos);
    EXPECT_NE(Printed().find("the image on the device matches"), std::string::npos);
    EXPECT_NE(Printed().find("100%"), std::string::npos);
    EXPECT_EQ(Bootable(), "1.06");
    // The last line names the log.
    const std::string lastLine = "This run is logged in " + log + "\n";
    // Compares the tail of the output. min keeps substr in range when the output is shorter than
    // the wanted line.
    EXPECT_EQ(Printed().substr(Printed().size() - std::min(Printed().size(), lastLine.size())), lastLine) << Printed();
    // The record's lines in order. The test reads user, host and version from the same sources
    // clRFU uses, so they must match exactly.
    const std::vector<std::string> update = {
        "Run by: " + sys::UserName() + " on " + sys::HostName() + ", clRFU " + VDFLASH_VERSION,
        "Image: " + bin + "/VD4-NW.bin, Vandrel4 Network firmware 1.06",
        "Port: COM3 (" + simulator->Device() + ") at 115200 bit/s",
        "Device: Vandrel4 Network, serial number VD4-000123, firmware 1.00 before, 1.06 after",
        "Result: exit status 0, update successful",
        "Retries: 0 frames sent again, 0 answers waited for again",
    };
    // RunsIn splits the log into runs of lines, and exactly one run must be there so far.
    std::vector<std::vector<std::string>> runs = RunsIn(Log());
    ASSERT_EQ(runs.size(), 1u) << Log();
    // Six fixed lines plus a Duration line. Duration differs from run to run, so only its prefix
    // is checked before it is dropped for the whole comparison.
    ASSERT_EQ(runs[0].size(), 7u) << Log();
    EXPECT_EQ(runs[0].back().rfind("Duration: ", 0), 0u);
    runs[0].pop_back();
    EXPECT_EQ(runs[0], update);

    // A run that is refused is logged after it.
    EXPECT_EQ(Flash("VD5-Plus.bin"), 7);
    // --log with no count prints every record after a heading that says how many there are and
    // where. The output must start with that heading followed by the log exactly as it is on disk.
    WatchedCommand shown("cd '" + bin + "' && exec ./clRFU --log", environment);
    EXPECT_EQ(shown.Finish(), 0);
    EXPECT_EQ(shown.Printed().rfind("All 2 runs recorded in " + log + ":\n\n" + Log(), 0), 0u) << shown.Printed();
    // The refused run starts from 1.06, the firmware the first run left, and ends on it with
    // nothing written.
    EXPECT_NE(Log().find("Device: Vandrel4 Network, serial number VD4-000123, firmware 1.06 before, 1.06 after\nResult: exit status 7, VD5-Plus.bin "
                         "is firmware for a Vandrel5 Plus, but the device is a Vandrel4 Network; nothing was written\n"),
              std::string::npos)
        << Log();
    WatchedCommand last("cd '" + bin + "' && exec ./clRFU --log 1", environment);
    EXPECT_EQ(last.Finish(), 0);
    // Records are separated by a blank line. Skipping past the first blank line leaves exactly the
    // second record, which --log 1 must print after its heading.
    EXPECT_EQ(last.Printed(), "The last 1 of 2 runs recorded in " + log + ":\n\n" + Log().substr(Log().find("\n\n") + 2));
}

TEST_F(FlashProcesses, JsonLinesAloneOnStandardOutputTellTheDeviceTheProgressAndTheResult)
{
    StartSimulator({"--unpaced"});
    const std::string json = dir / "out.json";
    const std::string people = dir / "people.txt";
    // Standard output goes to out.json and standard error to people.txt, so each stream can be
    // checked on its own. The JSON lines must stand alone on standard output, and the human text
    // on standard error.
    WatchedCommand update("{ " + FlashCommand("VD4-NW.bin", 115200, " --json >'" + json + "' 2>'" + people + "'") + "; }",
                          environment);
    ASSERT_EQ(update.Finish(), 0);
    std::string said;
    sys::ReadWholeFile(people, said);
    EXPECT_NE(said.find("Update successful: the Vandrel4 Network now runs firmware 1.06."), std::string::npos) << said;
    EXPECT_NE(said.find("This run is logged in " + log), std::string::npos) << said;
    std::string text;
    sys::ReadWholeFile(json, text);
    // At least the found line, one progress line and the result line.
    const std::vector<nlohmann::json> lines = JsonLinesOf(text);
    ASSERT_GE(lines.size(), 3u) << text;

    const nlohmann::json& found = lines.front();
    EXPECT_EQ(found["event"], "found");
    EXPECT_EQ(found["model"], "Vandrel4 Network");
    EXPECT_EQ(found["serial"], "VD4-000123");
    EXPECT_EQ(found["stage"], "boot ROM");
    EXPECT_EQ(found["firmware"], "1.00");
    // 256 * 1024 = 262144 bytes, the flash size the other tests give for this model.
    EXPECT_EQ(found["flash_bytes"], 256 * 1024);

    std::size_t done = 0;
    // Every line between the first and the last is a progress line, and done_bytes never goes
    // down.
    for (std::size_t at = 1; at + 1 < lines.size(); ++at) {
        EXPECT_EQ(lines[at]["event"], "progress") << lines[at];
        EXPECT_EQ(lines[at]["image"], "VD4-NW.bin");
        EXPECT_GE(lines[at]["done_bytes"].get<std::size_t>(), done) << "progress went back";
        done = lines[at]["done_bytes"].get<std::size_t>();
    }
    // The last progress line must report the whole image done.
    EXPECT_EQ(lines[lines.size() - 2]["done_bytes"], lines[lines.size() - 2]["total_bytes"]);

    const nlohmann::json& result = lines.back();
    EXPECT_EQ(result["event"], "result");
    EXPECT_EQ(result["exit_status"], 0);
    EXPECT_EQ(result["result"], "update successful");
    EXPECT_EQ(result["image_version"], "1.06");
    EXPECT_EQ(result["port"], 3);
    EXPECT_EQ(result["port_device"], simulator->Device());
    EXPECT_EQ(result["device"]["serial"], "VD4-000123");
    EXPECT_EQ(result["device"]["firmware_before"], "1.00");
    EXPECT_EQ(result["device"]["firmware_after"], "1.06");
    EXPECT_EQ(result["frames_sent_again"], 0);
    EXPECT_EQ(result["answers_waited_for_again"], 0);
    EXPECT_GT(result["seconds"].get<double>(), 0.0);
    EXPECT_EQ(result["clrfu"], std::string("clRFU ") + VDFLASH_VERSION);
    EXPECT_EQ(result["user"], sys::UserName());
    EXPECT_EQ(result["host"], sys::HostName());
}

TEST_F(FlashProcesses, JsonOfARunThatReachesNoDeviceIsItsResultAlone)
{
    // An empty map, so port 4 names nothing and clRFU stops before finding any device.
    environment["VDFLASH_COM_MAP"] = dir.Write("map.ini", "[Ports]\n");
    WatchedCommand update("{ cd '" + bin + "' && ./clRFU VD4-NW.bin -s 4:9600 -cl coldload.bin -pb pilot.bin --json 2>/dev/null; }",
                          environment);
    const int status = update.Finish();
    EXPECT_EQ(status, 3);
    // Only the result line is printed, because no found or progress event took place, and its
    // device is null.
    const std::vector<nlohmann::json> lines = JsonLinesOf(update.Printed());
    ASSERT_EQ(lines.size(), 1u) << update.Printed();
    EXPECT_EQ(lines[0]["event"], "result");
    EXPECT_EQ(lines[0]["exit_status"], 3);
    EXPECT_EQ(lines[0]["result"], "COM4 stands for no serial device here");
    EXPECT_TRUE(lines[0]["device"].is_null());
}

TEST_F(FlashProcesses, AScanListsTheVandrelsOfTheMapAndThePortsThatCannotBeUsed)
{
    std::filesystem::create_directories(dir / "first");
    // Each simulator gets its own folder so their flash files stay apart. Different models and
    // serials tell them apart in the output.
    SimulatedVandrel first(VANDREL_SIM, dir.Path().string() + "/first", {"--model", "VD4-NW", "--serial", "LINE-1"});
    std::filesystem::create_directories(dir / "second");
    SimulatedVandrel second(VANDREL_SIM, dir.Path().string() + "/second", {"--model", "VD6-Plus", "--serial", "LINE-2"});
    ASSERT_FALSE(first.Device().empty());
    ASSERT_FALSE(second.Device().empty());
    // A pseudo-terminal that nothing answers on, standing for a port with no Vandrel behind it.
    PseudoTerminal silent;
    // COM9 points at a path that does not exist, the case of an unplugged adapter.
    environment["VDFLASH_COM_MAP"] = dir.Write("map.ini", "[Ports]\nCOM1=" + first.Device() + "\nCOM2=" + silent.Path() +
                                                              "\nCOM4=" + second.Device() + "\nCOM9=" + (dir / "unplugged") + "\n");
    WatchedCommand scan("cd '" + bin + "' && exec ./clRFU --scan", environment);
    EXPECT_EQ(scan.Finish(), 0);
    // Each port gets one line, in the map's order. The silent port is probed at the default 115200
    // bit/s, and COM9 is reported as unusable rather than as silent.
    EXPECT_EQ(scan.Printed(), "COM1 (" + first.Device() + "): Vandrel4 Network, boot ROM, firmware 1.00, serial number LINE-1\n"
                              "COM2 (" + silent.Path() + "): no Vandrel answers at 115200 bit/s\n"
                              "COM4 (" + second.Device() + "): Vandrel6 Plus, boot ROM, firmware 1.00, serial number LINE-2\n"
                              "COM9 (" + (dir / "unplugged") + ") cannot be used: no device behind this COM number (an adapter unplugged?)\n");

    // At 57600 with --json there is one line per port, four in all. The silent port has a null
    // vandrel and an empty error, which sets it apart from the unusable COM9.
    WatchedCommand json("{ cd '" + bin + "' && ./clRFU --scan -s 57600 --json 2>/dev/null; }", environment);
    EXPECT_EQ(json.Finish(), 0);
    const std::vector<nlohmann::json> lines = JsonLinesOf(json.Printed());
    ASSERT_EQ(lines.size(), 4u) << json.Printed();
    EXPECT_EQ(lines[0]["event"], "port");
    EXPECT_EQ(lines[0]["port"], 1);
    EXPECT_EQ(lines[0]["vandrel"]["serial"], "LINE-1");
    EXPECT_EQ(lines[0]["vandrel"]["model"], "Vandrel4 Network");
    EXPECT_TRUE(lines[1]["vandrel"].is_null());
    EXPECT_EQ(lines[1]["error"], "");
    EXPECT_EQ(lines[2]["vandrel"]["stage"], "boot ROM");
    EXPECT_EQ(lines[3]["error"], "no device behind this COM number (an adapter unplugged?)");

    // With only the silent port mapped no Vandrel is found, and the scan ends with status 4
    // instead of 0.
    environment["VDFLASH_COM_MAP"] = dir.Write("map.ini", "[Ports]\nCOM2=" + silent.Path() + "\n");
    WatchedCommand none("cd '" + bin + "' && exec ./clRFU --scan", environment);
    EXPECT_EQ(none.Finish(), 4);
}

// A log that points at another file: the run's result stands, standard error says why
// it was not logged, and the other file keeps every byte.
TEST_F(FlashProcesses, TheDeviceGivesTheSerialNumberItIsGivenOrOneOfItsFlashFile)
{
    // The given serial contains a space and must be reported exactly as given.
    StartSimulator({"--unpaced", "--serial", "LINE7 0042"});
    EXPECT_EQ(Flash("VD4-NW.bin"), 0) << Printed();
    EXPECT_NE(Printed().find("found Vandrel4 Network, serial number LINE7 0042, running firmware 1.00"), std::string::npos)
        << Printed();

    // Without --serial the simulator names itself after its flash file. That file is the one the
    // first run updated, so the device now runs firmware 1.06.
    StartSimulator({"--unpaced"}, true); // the same flash file, so the same serial number each time
    EXPECT_EQ(Flash("VD4-NW.bin"), 0) << Printed();
    const std::string path = std::filesystem::absolute(simulator->FlashFile()).lexically_normal().string();
    char serial[16];
    // The expected serial is SIM- followed by eight upper-case hex digits of the CRC-32 of the
    // flash file's absolute, normalised path. Its 4 + 8 characters and the terminator fit in 16
    // bytes.
    std::snprintf(serial, sizeof serial, "SIM-%08X", static_cast<unsigned>(flash::Crc32(path.data(), path.size())));
    EXPECT_NE(Printed().find("found Vandrel4 Network, serial number " + std::string(serial) + ", running firmware 1.06"),
              std::string::npos)
        << Printed();
}

TEST_F(FlashProcesses, ALinkedLogIsLeftAloneAndTheRunStillEndsAsItWould)
{
    // No port is mapped, so the run fails with status 3 whatever happens to the log, and only the
    // logging is under test.
    environment["VDFLASH_COM_MAP"] = dir.Write("map.ini", "[Ports]\n");
    const std::string thesis = dir.Write("thesis.txt", "Chapter one\n");
    std::filesystem::create_directories(dir / "state/vdflash");
    // The log path is a symbolic link to another file, and clRFU must not append through it.
    std::filesystem::create_symlink(thesis, log);
    WatchedCommand run("cd '" + bin + "' && exec ./clRFU VD4-NW.bin -s 4:9600 -cl coldload.bin -pb pilot.bin", environment);
    // The refusal to log does not change the run's own exit status.
    EXPECT_EQ(run.Finish(), 3);
    EXPECT_NE(run.Printed().find("clRFU: this run is not logged: " + log + " is a symbolic link\n"), std::string::npos)
        << run.Printed();
    // The link's target keeps every one of its bytes.
    EXPECT_EQ(ReadFile(thesis), "Chapter one\n");
}

TEST_F(FlashProcesses, TwoRunsAtOnceEachAppendAWholeRecord)
{
    environment["VDFLASH_COM_MAP"] = dir.Write("map.ini", "[Ports]\n"); // COM4 stands for nothing: each run ends at once
    // Two shells each run clRFU 40 times while the other does the same, so records from both can
    // be appended at the same moment.
    const std::string runs = "cd '" + bin + "' && for run in $(seq 40); do ./clRFU VD4-NW.bin -s 4:9600 -cl coldload.bin "
                                            "-pb pilot.bin; done";
    WatchedCommand first(runs, environment), second(runs, environment);
    first.Finish();
    second.Finish();
    sys::LogTail tail;
    // Reads every record, since npos sets no limit. An empty string means the log parsed without
    // error, and the total must be the 80 runs.
    ASSERT_EQ(sys::ReadLastRecords(log, flash::kRunLogFormat, std::string::npos, tail), "");
    EXPECT_EQ(tail.total, 80u);
    // RecordsOf keeps the Time line, so each record here has eight lines against the seven RunsIn
    // gives. A torn or interleaved record would break either the count or the prefixes.
    const auto records = RecordsOf(Log());
    EXPECT_EQ(records.size(), 80u);
    for (const std::vector<std::string>& lines : records) {
        ASSERT_EQ(lines.size(), 8u) << ::testing::PrintToString(lines);
        // Checks each line's prefix in order. The index lives in the loop's own init-statement, so
        // it starts again at 0 for each record.
        for (std::size_t at = 0; const char* name : {"Time: ", "Run by: ", "Image: ", "Port: COM4 at 9600", "Device: not reached",
                                                     "Result: exit status 3, COM4 stands for no serial device here",
                                                     "Retries: 0 frames sent again, 0 answers waited for again",
                                                     "Duration: "})
            EXPECT_EQ(lines[at++].rfind(name, 0), 0u) << ::testing::PrintToString(lines);
    }
}

TEST_F(FlashProcesses, BadImagesAndWrongModelsAreRefusedBeforeAnythingIsWritten)
{
    StartSimulator({"--unpaced"});
    // Status 7: the image is sound but made for another model, which shows only once the device
    // has answered.
    EXPECT_EQ(Flash("VD5-Plus.bin"), 7);
    EXPECT_NE(Printed().find("VD5-Plus.bin is firmware for a Vandrel5 Plus, but the device is a Vandrel4 Network; nothing was written"),
              std::string::npos)
        << Printed();
    std::string image;
    sys::ReadWholeFile(bin + "/VD4-NW.bin", image);
    // Half the real image: the header still reads but the payload is short, so the load fails with
    // status 2 and nothing is written.
    const std::string truncated = dir.Write("short.bin", image.substr(0, image.size() / 2));
    EXPECT_EQ(Flash(truncated), 2);
    EXPECT_NE(Printed().find("clRFU: the firmware image " + truncated + " is truncated"), std::string::npos) << Printed();
    // Flips one bit in the middle of the file, so its checksum no longer matches.
    image[image.size() / 2] ^= 1;
    EXPECT_EQ(Flash(dir.Write("damaged.bin", image)), 2);
    EXPECT_NE(Printed().find("is corrupted (checksum mismatch); nothing was written"), std::string::npos) << Printed();
    // A loader given where firmware is wanted is refused by its kind.
    EXPECT_EQ(Flash("pilot.bin"), 2);
    EXPECT_NE(Printed().find("pilot.bin is the pilot loader, not a firmware image; nothing was written"), std::string::npos)
        << Printed();
    // After these refused runs the device still boots its original 1.00.
    EXPECT_EQ(Bootable(), "1.00");
}

TEST_F(FlashProcesses, AFifoOrAFolderGivenAsAFileEndsTheRunAtOnceSayingWhatItIs)
{
    // A FIFO with no writer, so opening it to read would block. clRFU must look at the path's kind
    // before opening it.
    ASSERT_EQ(::mkfifo((dir / "pilot.fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "image-folder");
    // An empty map: if the files got past their checks, the run would fail at the port with status
    // 3 instead of 2.
    environment["VDFLASH_COM_MAP"] = dir.Write("map.ini", "[Ports]\n");
    WatchedCommand fifo("cd '" + bin + "' && exec ./clRFU VD4-NW.bin -s 3:9600 -cl coldload.bin -pb '" + (dir / "pilot.fifo") + "'",
                        environment);
    EXPECT_EQ(fifo.Finish(), 2); // never waits for a writer
    EXPECT_NE(fifo.Printed().find("clRFU: the pilot loader " + (dir / "pilot.fifo") +
                                  " is a FIFO (named pipe), not an image file; nothing was written\n"),
              std::string::npos)
        << fifo.Printed();
    WatchedCommand folder("cd '" + bin + "' && exec ./clRFU '" + (dir / "image-folder") +
                              "' -s 3:9600 -cl coldload.bin -pb pilot.bin",
                          environment);
    EXPECT_EQ(folder.Finish(), 2);
    EXPECT_NE(folder.Printed().find("clRFU: the firmware image " + (dir / "image-folder") +
                                    " is a folder, not an image file; nothing was written\n"),
              std::string::npos)
        << folder.Printed();
}

TEST_F(FlashProcesses, AFolderMappedAsThePortIsNoSerialPort)
{
    std::filesystem::create_directory(dir / "port-folder");
    // COM3 maps to a folder, which exists but is not a serial port, and status 3 is the one for an
    // unusable port.
    environment["VDFLASH_COM_MAP"] = dir.Write("map.ini", "[Ports]\nCOM3=" + (dir / "port-folder") + "\n");
    EXPECT_EQ(Flash("VD4-NW.bin"), 3);
    EXPECT_NE(Printed().find("clRFU: COM3 (" + (dir / "port-folder") + ") cannot be used: not a serial port\n"),
              std::string::npos)
        << Printed();
}

TEST_F(FlashProcesses, APortHeldByAnotherProgramIsRefusedNamingIt)
{
    StartSimulator({"--unpaced"});
    // The test process itself takes a flock on the simulator's device. clRFU finds the device held
    // and names the holder by this process's name and pid.
    DeviceHolder otherProgram(simulator->Device(), DeviceHolder::How::Flock); // this program holds it
    EXPECT_EQ(Flash("VD4-NW.bin"), 3);
    EXPECT_NE(Printed().find("cannot be used: in use by flash_tests (process " + std::to_string(::getpid()) + ")"),
              std::string::npos)
        << Printed();
}

// A user outside the group of the device, as the tool tip of its port tells one. As root,
// clRFU runs as nobody on a device of group dialout; as an ordinary user, the device's
// owner is barred.
TEST_F(FlashProcesses, APortTheUserMayNotOpenNamesTheRemedy)
{
    PseudoTerminal port;
    // As root, permission bits would not stop clRFU, so the run is made as nobody with no
    // supplementary groups, against a device of group dialout with mode 0660. As an ordinary user,
    // mode 0060 bars the owner, who is that user, while the group could still open it.
    const bool root = ::geteuid() == 0;
    if (root) {
        const group* dialout = ::getgrnam("dialout");
        ASSERT_NE(dialout, nullptr);
        ASSERT_EQ(::chown(port.Path().c_str(), 0, dialout->gr_gid), 0);
    }
    ASSERT_EQ(::chmod(port.Path().c_str(), root ? 0660 : 0060), 0);
    struct stat device {};
    ASSERT_EQ(::stat(port.Path().c_str(), &device), 0);
    // The message must name the device's actual group, read back after the changes.
    const group* deviceGroup = ::getgrgid(device.st_gid);
    ASSERT_NE(deviceGroup, nullptr);
    // The utility and its files where nobody may read them.
    ::chmod(dir.Path().c_str(), 0755);
    // The programs and files are copied into the test folder, made 0755 just before, so that a run
    // as nobody can reach them.
    for (const char* file : {"clRFU", "maker-keys", "VD4-NW.bin", "coldload.bin", "pilot.bin"})
        std::filesystem::copy_file(bin + "/" + file, dir / file);
    environment["VDFLASH_COM_MAP"] = dir.Write("map.ini", "[Ports]\nCOM3=" + port.Path() + "\n");
    // setpriv switches to nobody and nogroup and clears the supplementary groups, so no group
    // membership can open the device.
    const std::string user = root ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";
    WatchedCommand flasher("cd '" + dir.String() + "' && exec " + user + "./clRFU VD4-NW.bin -s 3:115200 -cl coldload.bin "
                           "-pb pilot.bin", environment);
    EXPECT_EQ(flasher.Finish(), 3);
    EXPECT_NE(flasher.Printed().find("clRFU: COM3 (" + port.Path() + ") cannot be used: permission denied: join the " +
                                     deviceGroup->gr_name + " group, then log in again\n"),
              std::string::npos)
        << flasher.Printed();
}

TEST_F(FlashProcesses, KilledOrHungUpMidWriteLeavesTheOldFirmwareWholeRecordsAndARerunSucceeds)
{
    StartSimulator(); // paced: the image takes seconds as it is, and the kill comes as it starts
    for (const int signal : {SIGKILL, SIGHUP}) {
        // --no-compress sends the image without packing, so the write is still under way when the
        // signal arrives.
        WatchedCommand flasher(FlashCommand("VD4-NW.bin", 115200, " --no-compress"), environment);
        // Waits for the line that says writing has begun, not for a set time. Only then is clRFU
        // signalled.
        ASSERT_TRUE(flasher.WaitFor("Writing VD4-NW.bin")) << flasher.Printed();
        ::kill(flasher.Process().Pid(), signal);
        // Either signal ends clRFU with a non-zero status.
        EXPECT_NE(flasher.Process().Wait(), 0);
        // The old firmware must still be the bootable one. The loop after this probes the port up
        // to 200 times, 20 ms apart (about 4 s), until it is available again for the next run.
        EXPECT_EQ(Bootable(), "1.00") << "after signal " << signal;
        // The device still takes in what the killed host had sent; then the port is free.
        for (int wait = 0; wait < 200 && sys::ProbeSerialDevice(simulator->Device()) != sys::PortState::Available; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Killed, clRFU logs nothing; hung up (its window closed), it stops and logs that.
    ASSERT_EQ(RunsIn(Log()).size(), 1u) << Log();
    // The one record's Device line: the stopped run left the device as it was, so before and after
    // are both 1.00.
    EXPECT_EQ(RunsIn(Log())[0][3], "Device: Vandrel4 Network, serial number VD4-000123, firmware 1.00 before, 1.00 after");
    EXPECT_EQ(RunsIn(Log())[0][4], "Result: exit status 8, stopped; the device keeps its old firmware");

    // A plain rerun on the same simulator then completes the update and adds the second record.
    EXPECT_EQ(Flash("VD4-NW.bin"), 0) << Printed();
    EXPECT_EQ(Bootable(), "1.06");
    ASSERT_EQ(RunsIn(Log()).size(), 2u) << Log();
    EXPECT_EQ(RunsIn(Log())[1][4], "Result: exit status 0, update successful");
}

TEST_F(FlashProcesses, ARawBinaryWrappedForTheModelUpdatesTheDevice)
{
    StartSimulator({"--unpaced"});
    std::mt19937 random(5);
    // 100000 bytes of values 0 to 15, fixed by the seed, forming a raw binary with no header.
    std::string raw(100000, '\0');
    for (char& byte : raw)
        byte = static_cast<char>(random() % 16);
    const std::string rawFile = dir.Write("firmware.raw", raw);
    std::string said;
    const auto wrap = [&](const std::string& words) {
        // vdfw-wrap is given no entries of the fixture's environment.
        WatchedCommand tool("exec '" VDFW_WRAP "' " + words, {});
        const int status = tool.Finish();
        said = tool.Printed();
        return status;
    };
    EXPECT_EQ(wrap("--model VD4-NW --version 2.00 '" + rawFile + "' '" + (dir / "VD4-NW-2.00.bin") + "'"), 0) << said;
    // Without --sign the wrap succeeds but warns that the device will refuse the image, and clRFU
    // refuses it as well, with status 2.
    EXPECT_NE(said.find("unsigned (a Vandrel refuses it)"), std::string::npos) << said;
    EXPECT_EQ(Flash(dir / "VD4-NW-2.00.bin"), 2) << Printed();
    // Signed with the maker's key, the same raw binary updates the device to 2.00.
    EXPECT_EQ(wrap("--model VD4-NW --version 2.00 --sign '" SIGNING_KEY "' '" + rawFile + "' '" + (dir / "VD4-NW-2.00.bin") +
                   "'"),
              0)
        << said;
    EXPECT_EQ(Flash(dir / "VD4-NW-2.00.bin"), 0) << Printed();
    EXPECT_EQ(Bootable(), "2.00");

    dir.Write("large.raw", std::string(300000, 'x'));
    // 300000 bytes exceed the model's 262144-byte flash, so the wrap ends with status 1.
    EXPECT_EQ(wrap("--model VD4-NW --version 2.01 '" + (dir / "large.raw") + "' '" + (dir / "large.bin") + "'"), 1);
    EXPECT_NE(said.find("has 300000 bytes, more than the 262144 bytes that a Vandrel4 Network's flash may have"),
              std::string::npos)
        << said;
}

TEST_F(FlashProcesses, ForgedImagesAndLoadersAreRefusedBeforeThePortOpensNamingWhy)
{
    StartSimulator({"--unpaced"});
    // The maker's private key, read so that the forgeries can be made with it.
    flash::KeyPair maker;
    std::string error;
    ASSERT_TRUE(flash::ReadPrivateKeyFile(SIGNING_KEY, maker, error)) << error;
    // Each forgery must fail the authenticity check with status 2 and its own reason, before the
    // port is opened.
    for (const Forgery& forgery : Forgeries(maker)) {
        const std::string file = dir.Write(std::string(forgery.name) + ".bin", flash::ImageFileBytes(forgery.image));
        EXPECT_EQ(Flash(file), 2) << forgery.name << "\n" << Printed();
        EXPECT_NE(Printed().find("clRFU: the firmware image " + file + " is not authentic: " + forgery.reason +
                                 "; nothing was written"),
                  std::string::npos)
            << forgery.name << "\n" << Printed();
        EXPECT_EQ(Printed().find("Port COM3"), std::string::npos) << forgery.name; // the port was never opened
    }
    flash::Image pilot;
    ASSERT_TRUE(flash::LoadImageFile(bin + "/pilot.bin", flash::ImageKind::PilotLoader, pilot, error)) << error;
    // Changes one payload byte of the genuine pilot loader and recomputes the payload CRC. The
    // file then passes the checksum, and only the signature can reveal the change.
    pilot.payload[7] ^= 1;
    pilot.header.payloadCrc = flash::Crc32(pilot.payload.data(), pilot.payload.size());
    const std::string forgedPilot = dir.Write("pilot.bin", flash::ImageFileBytes(pilot));
    WatchedCommand flasher("cd '" + bin + "' && exec ./clRFU VD4-NW.bin -s 3:115200 -cl coldload.bin -pb " + forgedPilot,
                           environment);
    EXPECT_EQ(flasher.Finish(), 2);
    EXPECT_NE(flasher.Printed().find("the pilot loader " + forgedPilot + " is not authentic: altered after signing"),
              std::string::npos)
        << flasher.Printed();
    EXPECT_EQ(Bootable(), "1.00");
}

TEST_F(FlashProcesses, AnotherMakersImageNeedsItsKeyTrustedByBothClrfuAndTheDevice)
{
    // A firmware image signed with a key other than the maker's.
    const flash::Image image = SignedImage(flash::ImageKind::Firmware, 3, "3.00", std::string(5000, 'o'), OtherKey());
    const std::string file = dir.Write("other.bin", flash::ImageFileBytes(image));
    const std::string key = dir.Write("other.pub", flash::PublicKeyText(OtherKey().publicKey, "other"));
    StartSimulator({"--unpaced"});
    // clRFU knows only the maker's keys, so it refuses the image itself.
    EXPECT_EQ(Flash(file), 2);
    EXPECT_NE(Printed().find("is not authentic: signed by an unknown key; nothing was written"), std::string::npos) << Printed();
    // --trust adds the other key to clRFU's keys, so the image reaches the device. The device
    // trusts only its own keys and refuses it, giving status 7.
    WatchedCommand trusting(FlashCommand(file, 115200, " --trust " + key), environment);
    EXPECT_EQ(trusting.Finish(), 7) << trusting.Printed(); // the device does not trust it
    EXPECT_NE(trusting.Printed().find("the device refuses " + file + ": not authentic: signed by an unknown key"),
              std::string::npos)
        << trusting.Printed();
    // The simulator is destroyed and dir/link removed, so a new one can start in the same folder
    // on the same flash, this time also trusting the key.
    simulator.reset();
    std::filesystem::remove(dir / "link");
    StartSimulator({"--unpaced", "--trust", key});
    WatchedCommand both(FlashCommand(file, 115200, " --trust " + key), environment);
    EXPECT_EQ(both.Finish(), 0) << both.Printed();
    EXPECT_EQ(Bootable(), "3.00");
}

TEST_F(FlashProcesses, AClrfuWithoutTheMakersKeysTrustsNoImageAndSaysWhy)
{
    // Copies the programs and images without maker-keys, so the copied clRFU has no key to trust.
    for (const char* file : {"clRFU", "VD4-NW.bin", "coldload.bin", "pilot.bin"})
        std::filesystem::copy_file(bin + "/" + file, dir / file);
    WatchedCommand flasher("cd '" + dir.String() + "' && exec ./clRFU VD4-NW.bin -s 3:115200 -cl coldload.bin -pb pilot.bin",
                           environment);
    EXPECT_EQ(flasher.Finish(), 2);
    EXPECT_NE(flasher.Printed().find("clRFU: the firmware image VD4-NW.bin is not authentic: signed by an unknown key (clRFU "
                                     "trusts no key: there is no maker-keys beside it); nothing was written"),
              std::string::npos)
        << flasher.Printed();
}

TEST_F(FlashProcesses, AFirmwareThatNeverStartsIsRevertedReportedWithStatusNineAndLogged)
{
    // With --new-firmware-fails the run must end with status 9 and the device back on 1.00.
    StartSimulator({"--unpaced", "--new-firmware-fails"});
    EXPECT_EQ(Flash("VD4-NW.bin"), 9) << Printed();
    EXPECT_NE(Printed().find("clRFU: firmware 1.06 did not start; the device went back to 1.00"), std::string::npos)
        << Printed();
    EXPECT_EQ(Bootable(), "1.00");
    const auto runs = RunsIn(Log());
    ASSERT_EQ(runs.size(), 1u) << Log();
    EXPECT_EQ(runs[0][3], "Device: Vandrel4 Network, serial number VD4-000123, firmware 1.00 before, 1.00 after");
    EXPECT_EQ(runs[0][4], "Result: exit status 9, firmware 1.06 did not start; the device went back to 1.00");
    // The simulator is stopped before its log is read, so the log is complete.
    simulator->Stop();
    EXPECT_NE(simulator->Log().find("the watchdog restarts the device\n"), std::string::npos) << simulator->Log();

    simulator.reset(); // the same flash, a firmware that starts: updated again at once
    // dir/link is removed before the restart, as in the key test above.
    std::filesystem::remove(dir / "link");
    StartSimulator({"--unpaced"});
    EXPECT_EQ(Flash("VD4-NW.bin"), 0) << Printed();
    EXPECT_NE(Printed().find("Update successful: the Vandrel4 Network now runs firmware 1.06."), std::string::npos);
    EXPECT_EQ(Bootable(), "1.06");
}

TEST_F(FlashProcesses, ANewKeyPairIsTheOwnersAloneSignsImagesAndIsNeverOverwritten)
{
    // Runs vdfw-wrap, returns its status and hands back what it printed through said.
    const auto wrap = [&](const std::string& words, std::string& said) {
        WatchedCommand tool("exec '" VDFW_WRAP "' " + words, {});
        const int status = tool.Finish();
        said = tool.Printed();
        return status;
    };
    std::string said;
    ASSERT_EQ(wrap("--new-key '" + (dir / "acme") + "'", said), 0) << said;
    struct stat secret {};
    ASSERT_EQ(::stat((dir / "acme.key").c_str(), &secret), 0);
    // Only the owner may read or write the private key file.
    EXPECT_EQ(secret.st_mode & 0777, 0600u);
    std::string key, pub;
    sys::ReadWholeFile(dir / "acme.key", key);
    sys::ReadWholeFile(dir / "acme.pub", pub);
    // A second --new-key with the same name fails with status 1 and leaves the key file's bytes
    // unchanged.
    EXPECT_EQ(wrap("--new-key '" + (dir / "acme") + "'", said), 1);
    EXPECT_NE(said.find("acme.key is there already; a key file is never overwritten"), std::string::npos) << said;
    std::string again;
    sys::ReadWholeFile(dir / "acme.key", again);
    EXPECT_EQ(again, key);

    flash::KeyPair pair;
    std::vector<std::string> trusted;
    std::string error;
    ASSERT_TRUE(flash::ParsePrivateKey(key, pair, error)) << error;
    ASSERT_TRUE(flash::ParsePublicKeys(pub, trusted, error)) << error;
    // The public file holds exactly one key, the one matching the private key.
    EXPECT_EQ(trusted, std::vector<std::string>{pair.publicKey});
    const std::string raw = dir.Write("raw", std::string(3000, 'r'));
    ASSERT_EQ(wrap("--model VD4-NW --version 4.00 --sign '" + (dir / "acme.key") + "' '" + raw + "' '" + (dir / "acme.bin") + "'",
                   said),
              0)
        << said;
    flash::Image image;
    ASSERT_TRUE(flash::LoadImageFile(dir / "acme.bin", flash::ImageKind::Firmware, image, error)) << error;
    flash::TrustedKeys keys;
    keys.Add(pair.publicKey);
    // A key set holding only the new public key must find the signed image genuine.
    EXPECT_EQ(flash::CheckImage(keys, image), flash::Authenticity::Genuine);
}

// The manners of the three tools' command lines: --help and --version on standard output,
// errors with their reason on standard error, and the exit status that --help names.
struct CommandCase {
    const char* name;
    std::string command; // run in the bin folder
    int exit;
    const char* output; // what standard output shows; empty: nothing at all
    const char* errors; // the same of standard error
};

void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

class CommandLine : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandLine, AnswersAsItsHelpSays)
{
    TempDir dir;
    // Each row runs with its own state folder and an empty COM map, so no real port is touched and
    // any run a row logs stays in its temporary folder.
    const std::string command = "cd '" VDFLASH_PROGRAM_DIR "/bin' && exec " + GetParam().command;
    int error = 0;
    // The shell writes the two streams to separate files so each can be compared on its own.
    sys::ChildProcess tool = sys::ChildProcess::Start(
        "/bin/sh", {"-c", command + " >'" + (dir / "out") + "' 2>'" + (dir / "errors") + "'"}, error,
        {{"XDG_STATE_HOME", dir / "state"}, {"VDFLASH_COM_MAP", dir.Write("map.ini", "[Ports]\n")}});
    EXPECT_EQ(tool.Wait(), GetParam().exit);
    // An empty expectation demands an empty stream. Otherwise the expected text only has to appear
    // somewhere in it.
    for (const auto& [stream, expected] : {std::pair{ReadFile(dir / "out"), GetParam().output},
                                           {ReadFile(dir / "errors"), GetParam().errors}})
        if (std::string(expected).empty())
            EXPECT_EQ(stream, "");
        else
            EXPECT_NE(stream.find(expected), std::string::npos) << stream;
}

// Single-quoted program paths followed by a space, ready for the options each row appends.
const std::string kSim = "'" VANDREL_SIM "' ";
const std::string kWrap = "'" VDFW_WRAP "' ";

INSTANTIATE_TEST_SUITE_P(
    Tools, CommandLine,
    ::testing::Values(
        CommandCase{"FlashVersion", "./clRFU --version", 0, "clRFU 1.", ""},
        CommandCase{"FlashHelp", "./clRFU --help", 0, "  8  stopped (Ctrl+C, or the window closed)", ""},
        CommandCase{"FlashMalformedRate", "./clRFU VD4-NW.bin -s 3:abc -cl coldload.bin -pb pilot.bin", 1, "",
                    "clRFU: -s wants PORT:BAUD, such as 3:57600, not 3:abc\nTry 'clRFU --help'.\n"},
        CommandCase{"FlashMalformedLogCount", "./clRFU --log 1x", 1, "",
                    "clRFU: --log wants a count of records from 1 to 100000, not 1x\n"},
        CommandCase{"FlashLogWithOthers", "./clRFU VD4-NW.bin --log", 1, "", "clRFU: --log comes alone"},
        CommandCase{"FlashNoLogYet", "./clRFU --log", 0, "No run is recorded in ", ""},
        CommandCase{"FlashWrongFile", "./clRFU VD4-NW.bin -s 3:9600 -cl coldload.bin -pb VD4-NW.bin", 2,
                    "This run is logged in ",
                    "clRFU: the pilot loader VD4-NW.bin is a firmware image, not the pilot loader; nothing was written\n"},
        CommandCase{"SimulatorVersion", kSim + "--version", 0, "vandrel-sim 1.", ""},
        CommandCase{"SimulatorHelp", kSim + "--help", 0, "  2  the flash file or the pseudo-terminal cannot be made", ""},
        CommandCase{"SimulatorMalformedNumber", kSim + "--model VD4-NW --drop-at abc", 1, "",
                    "vandrel-sim: --drop-at wants a byte count from 0 to 999999999999, not abc\n"},
        CommandCase{"SimulatorNoSuchSize", kSim + "--model VD4-NW --flash-size 0", 1, "",
                    "vandrel-sim: --flash-size wants a size in bytes from 1 to 1073741824, not 0\n"},
        CommandCase{"SimulatorUnknownModel", kSim + "--model VD9", 1, "",
                    "vandrel-sim: no Vandrel model is called VD9; the models are VD3-Plus, VD3-NW, VD4-Plus, VD4-NW, "
                    "VD5-Plus, VD5-NW, VD6-Plus, VD6-NW, or their numbers 0 to 7\n"},
        CommandCase{"SimulatorNoModel", kSim + "--unpaced", 1, "", "vandrel-sim: name the model: --model STEM"},
        CommandCase{"SimulatorUnknownOption", kSim + "--bogus", 1, "", "vandrel-sim: unknown option --bogus\n"},
        CommandCase{"SimulatorUnknownOptionAmongOthers", kSim + "--model VD4-NW --bogus 3", 1, "",
                    "vandrel-sim: unknown option --bogus\n"},
        CommandCase{"SimulatorLatencyTooLong", kSim + "--model VD4-NW --latency-ms 5000", 1, "",
                    "vandrel-sim: --latency-ms wants milliseconds from 0 to 1000, not 5000\n"},
        CommandCase{"SimulatorMissingValue", kSim + "--model VD4-NW --stall-at", 1, "", "vandrel-sim: --stall-at needs a value\n"},
        CommandCase{"SimulatorFlashFileCannotBeMade", kSim + "--model VD4-NW --flash /nonexistent/flash", 2, "",
                    "vandrel-sim: "},
        CommandCase{"WrapVersion", kWrap + "--version", 0, "vdfw-wrap 1.", ""},
        CommandCase{"WrapHelp", kWrap + "--help", 0, "Exit status:", ""},
        CommandCase{"WrapUnknownModel", kWrap + "--model VD9 --version 1 a b", 1, "",
                    "vdfw-wrap: no Vandrel model is called VD9; the models are VD3-Plus,"},
        CommandCase{"WrapMissingValue", kWrap + "--model VD4-NW --version", 1, "", "vdfw-wrap: --version needs a value\n"},
        CommandCase{"FlashHelpNamesStatusNine", "./clRFU --help", 0,
                    "  9  the new firmware did not start; the device went back to its old firmware", ""},
        CommandCase{"FlashTrustFileMissing",
                    "./clRFU VD4-NW.bin -s 3:9600 -cl coldload.bin -pb pilot.bin --trust /nonexistent/other.pub", 2,
                    "This run is logged in ",
                    "clRFU: --trust: /nonexistent/other.pub cannot be read: No such file or directory; nothing was written\n"},
        CommandCase{"FlashTrustFileNotAKey", "./clRFU VD4-NW.bin -s 3:9600 -cl coldload.bin -pb pilot.bin --trust VD4-NW.bin",
                    2, "This run is logged in ", "clRFU: --trust: VD4-NW.bin line 1 is not a public key; nothing was written\n"},
        CommandCase{"SimulatorTrustFileMissing", kSim + "--model VD4-NW --trust /nonexistent/other.pub", 1, "",
                    "vandrel-sim: --trust: /nonexistent/other.pub cannot be read: No such file or directory\n"},
        CommandCase{"WrapSignWithAPublicKey", kWrap + "--model VD4-NW --version 1 --sign maker-keys VD4-NW.bin /nonexistent/x",
                    1, "", "vdfw-wrap: maker-keys is not a private key made by vdfw-wrap --new-key\n"},
        CommandCase{"WrapNewKeyWithOthers", kWrap + "--new-key a --model VD4-NW", 1, "",
                    "vdfw-wrap: --new-key comes alone: vdfw-wrap --new-key NAME\n"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace

namespace {

struct SimulatorFault {
    const char* option;
};

void PrintTo(const SimulatorFault& fault, std::ostream* out) { *out << fault.option; }

// The fixture's helpers, with one simulator fault option for each instance.
class SimulatorFaults : public FlashProcesses, public ::testing::WithParamInterface<SimulatorFault> {};

TEST_P(SimulatorFaults, EndWithANewOrTheOldBootableImageAndARerunSucceeds)
{
    // Byte 4000 lies inside the image's data, after both loaders.
    StartSimulator({"--unpaced", "--stall-ms", "400", GetParam().option, "4000"});
    // The fault at byte 4000 may make the first run fail. Whatever it returns, the device must
    // boot 1.06 on success or the old 1.00 otherwise, and nothing else.
    const int first = Flash("VD4-NW.bin");
    const std::string after = Bootable();
    EXPECT_TRUE(first == 0 ? after == "1.06" : after == "1.00") << first << " " << after << "\n" << Printed();
    // A second run against the same simulator must then succeed and leave 1.06.
    EXPECT_EQ(Flash("VD4-NW.bin"), 0) << Printed();
    EXPECT_EQ(Bootable(), "1.06");
}

TEST_F(FlashProcesses, ThroughAnAdapterThatHoldsWhatPassesAnUpdateStillSucceedsAndRecoversAFault)
{
    // A 16 ms latency plus a corruption at byte 4000: the update must still end with status 0 and
    // 1.06.
    StartSimulator({"--unpaced", "--latency-ms", "16", "--corrupt-at", "4000"});
    EXPECT_EQ(Flash("VD4-NW.bin"), 0) << Printed();
    EXPECT_EQ(Bootable(), "1.06");
}

INSTANTIATE_TEST_SUITE_P(Options, SimulatorFaults,
                         ::testing::Values(SimulatorFault{"--drop-at"}, SimulatorFault{"--corrupt-at"},
                                           SimulatorFault{"--duplicate-at"}, SimulatorFault{"--stall-at"},
                                           SimulatorFault{"--reset-at"}),
                         [](const ::testing::TestParamInfo<SimulatorFault>& row) {
                             // Test names are the option without its leading two dashes and
                             // without its one inner hyphen, so --drop-at becomes dropat.
                             std::string name = row.param.option + 2;
                             name.erase(name.find('-'), 1);
                             return name;
                         });

} // namespace

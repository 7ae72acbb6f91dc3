// clRFU, vandrel-sim and vdfw-wrap as the processes they are, on a pseudo-terminal. Each
// process gets its COM map through its own environment; the tests wait for what the
// processes say, never for a time.

#include "flash_store.h"
#include "pseudo_terminal.h"
#include "simulated_vandrel.h"
#include "system/child_process.h"
#include "system/files.h"
#include "system/serial_probe.h"
#include "system/unique_fd.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <ostream>
#include <random>
#include <thread>
#include <unistd.h>

namespace {

// A command of the shell whose output comes to the test on a pipe, as it is printed.
class WatchedCommand {
public:
    WatchedCommand(const std::string& command, const sys::ChildProcess::Environment& environment)
    {
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe");
        m_output = sys::UniqueFd(ends[0]);
        sys::UniqueFd writeEnd(::fcntl(ends[1], F_DUPFD, 10)); // without close-on-exec: the child's output
        ::close(ends[1]);
        int error = 0;
        m_process = sys::ChildProcess::Start("/bin/sh", {"-c", command + " >/dev/fd/" + std::to_string(writeEnd.Get()) + " 2>&1"},
                                             error, environment);
    }

    // Reads until text has been printed; false if the command ended first.
    bool WaitFor(const std::string& text)
    {
        char buffer[512];
        while (m_printed.find(text) == std::string::npos) {
            const ssize_t got = ::read(m_output.Get(), buffer, sizeof buffer);
            if (got <= 0)
                return false;
            m_printed.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    }
    // Reads all the command prints, and waits for it to end: its exit status.
    int Finish()
    {
        WaitFor(std::string(1, '\0')); // no output holds one: up to the end
        return m_process.Wait();
    }
    const std::string& Printed() const { return m_printed; }
    sys::ChildProcess& Process() { return m_process; }

private:
    sys::UniqueFd m_output;
    sys::ChildProcess m_process;
    std::string m_printed;
};

class FlashProcesses : public ::testing::Test {
protected:
    TempDir dir;
    std::string bin = VDFLASH_PROGRAM_DIR "/bin";
    std::optional<SimulatedVandrel> simulator;
    sys::ChildProcess::Environment environment;

    void StartSimulator(std::vector<std::string> options = {})
    {
        options.insert(options.begin(), {"--model", "VD4-NW"});
        simulator.emplace(VANDREL_SIM, dir.Path().string(), options);
        ASSERT_FALSE(simulator->Device().empty());
        environment["VDFLASH_COM_MAP"] = dir.Write("map.ini", "[Ports]\nCOM3=" + simulator->Device() + "\n");
    }

    std::string FlashCommand(const std::string& image, int baud, const std::string& extra = {}) const
    {
        return "cd '" + bin + "' && exec ./clRFU " + image + " -v -s 3:" + std::to_string(baud) +
               " -cl coldload.bin -pb pilot.bin" + extra;
    }

    // clRFU's exit status; what it printed lands in Printed().
    int Flash(const std::string& image, int baud = 115200)
    {
        WatchedCommand flasher(FlashCommand(image, baud), environment);
        const int status = flasher.Finish();
        m_printed = flasher.Printed();
        return status;
    }

    const std::string& Printed() const { return m_printed; }

    std::string Bootable() const
    {
        std::string error;
        const auto store = flash::FlashStore::Open(simulator->FlashFile(), 3, flash::FlashSizeOf(3), "1.00", error);
        const auto image = store ? store->Bootable() : std::nullopt;
        return image ? image->header.version : "none";
    }

private:
    std::string m_printed;
};

TEST_F(FlashProcesses, AnUpdateWritesVerifiesAndBootsTheNewFirmware)
{
    StartSimulator({"--unpaced"});
    EXPECT_EQ(Flash("VD4-NW.bin"), 0) << Printed();
    EXPECT_NE(Printed().find("Update successful: the Vandrel4 Network now has firmware 1.06."), std::string::npos);
    EXPECT_NE(Printed().find("the image on the device matches"), std::string::npos);
    EXPECT_NE(Printed().find("100%"), std::string::npos);
    EXPECT_EQ(Bootable(), "1.06");
}

TEST_F(FlashProcesses, BadImagesAndWrongModelsAreRefusedBeforeAnythingIsWritten)
{
    StartSimulator({"--unpaced"});
    EXPECT_EQ(Flash("VD5-Plus.bin"), 7);
    EXPECT_NE(Printed().find("VD5-Plus.bin is firmware for a Vandrel5 Plus, but the device is a Vandrel4 Network; nothing was written"),
              std::string::npos)
        << Printed();
    std::string image;
    sys::ReadWholeFile(bin + "/VD4-NW.bin", image);
    const std::string truncated = dir.Write("short.bin", image.substr(0, image.size() / 2));
    EXPECT_EQ(Flash(truncated), 2);
    EXPECT_NE(Printed().find("clRFU: the firmware image " + truncated + " is truncated"), std::string::npos) << Printed();
    image[image.size() / 2] ^= 1;
    EXPECT_EQ(Flash(dir.Write("damaged.bin", image)), 2);
    EXPECT_NE(Printed().find("is corrupted (checksum mismatch); nothing was written"), std::string::npos) << Printed();
    EXPECT_EQ(Flash("pilot.bin"), 2);
    EXPECT_NE(Printed().find("pilot.bin is the pilot loader, not a firmware image; nothing was written"), std::string::npos)
        << Printed();
    EXPECT_EQ(Bootable(), "1.00");
}

TEST_F(FlashProcesses, APortHeldByAnotherProgramIsRefusedWithAMessage)
{
    StartSimulator({"--unpaced"});
    DeviceHolder otherProgram(simulator->Device(), DeviceHolder::How::Flock);
    EXPECT_EQ(Flash("VD4-NW.bin"), 3);
    EXPECT_NE(Printed().find("cannot be used: in use by another program"), std::string::npos) << Printed();
}

TEST_F(FlashProcesses, KilledOrHungUpMidWriteLeavesTheOldFirmwareAndARerunSucceeds)
{
    StartSimulator(); // paced: the image takes seconds as it is, and the kill comes as it starts
    for (const int signal : {SIGKILL, SIGHUP}) {
        WatchedCommand flasher(FlashCommand("VD4-NW.bin", 115200, " --no-compress"), environment);
        ASSERT_TRUE(flasher.WaitFor("Writing VD4-NW.bin")) << flasher.Printed();
        ::kill(flasher.Process().Pid(), signal);
        EXPECT_NE(flasher.Process().Wait(), 0);
        EXPECT_EQ(Bootable(), "1.00") << "after signal " << signal;
        // The device still takes in what the killed host had sent; then the port is free.
        for (int wait = 0; wait < 200 && sys::ProbeSerialDevice(simulator->Device()) != sys::PortState::Available; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(Flash("VD4-NW.bin"), 0) << Printed();
    EXPECT_EQ(Bootable(), "1.06");
}

TEST_F(FlashProcesses, ARawBinaryWrappedForTheModelUpdatesTheDevice)
{
    StartSimulator({"--unpaced"});
    std::mt19937 random(5);
    std::string raw(100000, '\0');
    for (char& byte : raw)
        byte = static_cast<char>(random() % 16);
    const std::string rawFile = dir.Write("firmware.raw", raw);
    std::string said;
    const auto wrap = [&](const std::string& words) {
        WatchedCommand tool("exec '" VDFW_WRAP "' " + words, {});
        const int status = tool.Finish();
        said = tool.Printed();
        return status;
    };
    EXPECT_EQ(wrap("--model VD4-NW --version 2.00 '" + rawFile + "' '" + (dir / "VD4-NW-2.00.bin") + "'"), 0) << said;
    EXPECT_EQ(Flash(dir / "VD4-NW-2.00.bin"), 0) << Printed();
    EXPECT_EQ(Bootable(), "2.00");

    dir.Write("large.raw", std::string(300000, 'x'));
    EXPECT_EQ(wrap("--model VD4-NW --version 2.01 '" + (dir / "large.raw") + "' '" + (dir / "large.bin") + "'"), 1);
    EXPECT_NE(said.find("has 300000 bytes, more than the 262144 bytes that a Vandrel4 Network's flash may have"),
              std::string::npos)
        << said;
    EXPECT_EQ(wrap("--model VD9 --version 1 a b"), 1);
    EXPECT_NE(said.find("no Vandrel model is called VD9"), std::string::npos) << said;
}

} // namespace

namespace {

struct SimulatorFault {
    const char* option;
};

void PrintTo(const SimulatorFault& fault, std::ostream* out) { *out << fault.option; }

class SimulatorFaults : public FlashProcesses, public ::testing::WithParamInterface<SimulatorFault> {};

TEST_P(SimulatorFaults, EndWithANewOrTheOldBootableImageAndARerunSucceeds)
{
    // Byte 4000 lies inside the image's data, after both loaders.
    StartSimulator({"--unpaced", "--stall-ms", "400", GetParam().option, "4000"});
    const int first = Flash("VD4-NW.bin");
    const std::string after = Bootable();
    EXPECT_TRUE(first == 0 ? after == "1.06" : after == "1.00") << first << " " << after << "\n" << Printed();
    EXPECT_EQ(Flash("VD4-NW.bin"), 0) << Printed();
    EXPECT_EQ(Bootable(), "1.06");
}

INSTANTIATE_TEST_SUITE_P(Options, SimulatorFaults,
                         ::testing::Values(SimulatorFault{"--drop-at"}, SimulatorFault{"--corrupt-at"},
                                           SimulatorFault{"--duplicate-at"}, SimulatorFault{"--stall-at"},
                                           SimulatorFault{"--reset-at"}),
                         [](const ::testing::TestParamInfo<SimulatorFault>& row) {
                             std::string name = row.param.option + 2;
                             name.erase(name.find('-'), 1);
                             return name;
                         });

} // namespace

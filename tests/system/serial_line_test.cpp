/*
 * Checks how a serial line is claimed on a pseudo-terminal. Claim takes the line raw at the given
 * rate, in exclusive mode and with a lock file, and gives all of that back when the line is
 * destroyed. ClaimProbed, used after the probe found the port free, must refuse a port that
 * another program took in between by flock, exclusive mode or lock file, and leave it as that
 * program set it. An observer descriptor opened before any claim reads the terminal's settings and
 * exclusive state from outside.
 */
#include "pseudo_terminal.h"
#include "system/serial_line.h"
#include "system/serial_port_probe.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A look at the port from the side, through a descriptor opened before any claim.
class SerialLineClaim : public ::testing::Test {
protected:
    TempDir locks;
    PseudoTerminal pty;
    // Opened in the initializer, before the test claims anything, so an exclusive claim does not
    // keep it out.
    sys::UniqueFd observer{::open(pty.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)};
    std::string lockFile = locks / sys::LockFileName(pty.Path());

    void SetUp() override
    {
        ASSERT_TRUE(observer.IsOpen());
        // Another program's line: 9,600 bit/s, canonical input.
        termios line = Settings();
        ::cfsetispeed(&line, B9600);
        ::cfsetospeed(&line, B9600);
        // A speed and a canonical mode unlike a claim's, so that a restore is visible.
        line.c_lflag |= ICANON;
        ASSERT_EQ(::tcsetattr(observer.Get(), TCSANOW, &line), 0);
    }

    termios Settings() const
    {
        termios line {};
        ::tcgetattr(observer.Get(), &line);
        return line;
    }
    speed_t Speed() const
    {
        const termios line = Settings();
        return ::cfgetospeed(&line);
    }
    bool Exclusive() const
    {
        int exclusive = 0;
        ::ioctl(observer.Get(), TIOCGEXCL, &exclusive);
        return exclusive != 0;
    }
};

TEST_F(SerialLineClaim, TakesTheLineRawAtTheRateAndGivesItBackAsItWas)
{
    {
        // The line lives only in this block, so the checks after it see what its destruction gave
        // back.
        std::string error;
        sys::SerialLine line = sys::SerialLine::Claim(pty.Path(), 57600, error, locks.Path().string());
        ASSERT_TRUE(line.IsOpen()) << error;
        EXPECT_EQ(Speed(), B57600);
        EXPECT_EQ(Settings().c_lflag & ICANON, 0U);
        EXPECT_TRUE(Exclusive());
        EXPECT_TRUE(sys::LockFileHeldByLiveProcess(lockFile));
    }
    EXPECT_EQ(Speed(), B9600);
    EXPECT_NE(Settings().c_lflag & ICANON, 0U);
    EXPECT_FALSE(Exclusive());
    EXPECT_FALSE(fs::exists(lockFile));
}

struct Taker {
    const char* name;
    // Takes the port as another program does, after the probe found it free.
    std::function<std::shared_ptr<void>(const std::string& device, const std::string& lockFile)> take;
};

// Lets gtest print the parameter by its name.
void PrintTo(const Taker& taker, std::ostream* out) { *out << taker.name; }

class PortTakenAfterTheProbe : public SerialLineClaim, public ::testing::WithParamInterface<Taker> {};

TEST_P(PortTakenAfterTheProbe, IsRefusedAndLeftExactlyAsTheOtherProgramHasIt)
{
    ASSERT_EQ(sys::ProbeSerialDevice(pty.Path(), {locks.Path().string(), "/nonexistent"}), sys::PortState::Available);
    const std::shared_ptr<void> holder = GetParam().take(pty.Path(), lockFile);
    // Exclusive mode as the other program left it, to show that the refused claim does not clear
    // it.
    const bool exclusiveBefore = Exclusive();

    std::string error;
    sys::SerialLine line = sys::SerialLine::ClaimProbed(pty.Path(), 115200, error, locks.Path().string());
    EXPECT_FALSE(line.IsOpen());
    EXPECT_EQ(error, "in use by another program");
    EXPECT_EQ(Speed(), B9600);
    EXPECT_NE(Settings().c_lflag & ICANON, 0U);
    EXPECT_EQ(Exclusive(), exclusiveBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Holders, PortTakenAfterTheProbe,
    ::testing::Values(Taker{"Flock",
                            [](const std::string& device, const std::string&) {
                                return std::make_shared<DeviceHolder>(device, DeviceHolder::How::Flock);
                            }},
                      Taker{"ExclusiveMode",
                            [](const std::string& device, const std::string&) {
                                return std::make_shared<DeviceHolder>(device, DeviceHolder::How::Exclusive);
                            }},
                      Taker{"LockFile",
                            [](const std::string&, const std::string& lockFile) {
                                // The parent process is alive and is not this one, so the file
                                // reads as another program's lock; the number is written with
                                // leading spaces.
                                const std::string pid = "      " + std::to_string(::getppid()) + "\n";
                                sys::UniqueFd fd(::open(lockFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
                                (void)!::write(fd.Get(), pid.data(), pid.size());
                                // There is no holder to keep: the lock file alone holds the port.
                                return std::shared_ptr<void>();
                            }}),
    [](const ::testing::TestParamInfo<Taker>& row) { return std::string(row.param.name); });

TEST_F(SerialLineClaim, AnotherProgramsLockFileStays)
{
    // An unpadded lock file naming a live process other than this one.
    const std::string pid = std::to_string(::getppid()) + "\n";
    sys::UniqueFd fd(::open(lockFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ASSERT_EQ(::write(fd.Get(), pid.data(), pid.size()), static_cast<ssize_t>(pid.size()));
    std::string error;
    EXPECT_FALSE(sys::SerialLine::ClaimProbed(pty.Path(), 115200, error, locks.Path().string()).IsOpen());
    EXPECT_TRUE(fs::exists(lockFile));
}

} // namespace

#include "pseudo_terminal.h"
#include "system/child_process.h"
#include "system/serial_port_probe.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using sys::PortState;

std::string ProgramName(pid_t pid)
{
    std::string name = ReadFile("/proc/" + std::to_string(pid) + "/comm");
    if (!name.empty())
        name.pop_back();
    return name;
}

class SerialProbe : public ::testing::Test {
protected:
    TempDir places;
    sys::ProbePlaces where{places / "lock", places / "console"};
    PseudoTerminal pty;

    PortState Probe(const std::string& path) const { return sys::ProbeSerialDevice(path, where); }
    void WriteLock(const std::string& contents) const { places.Write("lock/" + sys::LockFileName(pty.Path()), contents); }
};

TEST_F(SerialProbe, AFreePseudoTerminalIsAvailableAndStaysFree)
{
    EXPECT_EQ(Probe(pty.Path()), PortState::Available);
    EXPECT_EQ(Probe(pty.Path()), PortState::Available); // nothing was left open or locked
}

TEST_F(SerialProbe, AHolderMakesItBusy)
{
    {
        DeviceHolder holder(pty.Path(), DeviceHolder::How::Flock);
        EXPECT_EQ(Probe(pty.Path()), PortState::Busy);
        EXPECT_EQ(sys::ProbeSerialPort(pty.Path(), where).holder.pid, ::getpid()); // from the kernel's list of locks
    }
    {
        DeviceHolder holder(pty.Path(), DeviceHolder::How::Exclusive);
        EXPECT_EQ(Probe(pty.Path()), PortState::Busy);
    }
    EXPECT_EQ(Probe(pty.Path()), PortState::Available);
}

TEST_F(SerialProbe, ALockFileCountsWhileItsProcessLives)
{
    WriteLock("      " + std::to_string(::getpid()) + "\n");
    const sys::PortProbe probe = sys::ProbeSerialPort(pty.Path(), where);
    EXPECT_EQ(probe.state, PortState::Busy);
    EXPECT_EQ(probe.holder.pid, ::getpid());
    EXPECT_EQ(probe.holder.program, ProgramName(::getpid()));

    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    WriteLock(std::to_string(child) + "\n"); // stale: its process is gone
    EXPECT_EQ(Probe(pty.Path()), PortState::Available);

    WriteLock("garbage");
    EXPECT_EQ(Probe(pty.Path()), PortState::Available);
}

TEST_F(SerialProbe, AnotherProgramHoldingItIsNamed)
{
    // flock(1) takes the lock and runs its command in the same process.
    int error = 0;
    sys::ChildProcess flock = sys::ChildProcess::Start("/usr/bin/flock", {"--no-fork", pty.Path(), "sleep", "60"}, error);
    ASSERT_EQ(error, 0);
    sys::PortProbe probe;
    while ((probe = sys::ProbeSerialPort(pty.Path(), where)).state != PortState::Busy)
        std::this_thread::yield();
    EXPECT_EQ(probe.holder.pid, flock.Pid());
    ::kill(flock.Pid(), SIGKILL);
    flock.Wait();

    // In exclusive mode, the holder is found among the processes with the device open.
    const std::string device = pty.Path();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
        ::ioctl(fd, TIOCEXCL);
        (void)!::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    probe = sys::ProbeSerialPort(pty.Path(), where);
    EXPECT_EQ(probe.state, PortState::Busy);
    EXPECT_EQ(probe.holder.pid, holder);
    EXPECT_EQ(probe.holder.program, ProgramName(::getpid())); // a fork of this program
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

// The probe as an ordinary user would make it: as this one, or when the tests run as root,
// as "nobody" for the time of the probe.
sys::PortProbe ProbeAsOrdinaryUser(const std::string& path, const sys::ProbePlaces& where)
{
    const bool root = ::geteuid() == 0;
    if (root) {
        EXPECT_EQ(::seteuid(65534), 0);
    }
    const sys::PortProbe probe = sys::ProbeSerialPort(path, where);
    if (root) {
        EXPECT_EQ(::seteuid(0), 0);
    }
    return probe;
}

// The device's group may use it, but the user is not in it. As an ordinary user that
// needs a device whose owner is barred; as root, a device of group dialout, as a USB
// adapter's is.
TEST_F(SerialProbe, NoPermissionNamesTheGroupThatMayUseIt)
{
    const bool root = ::geteuid() == 0;
    if (root) {
        const group* dialout = ::getgrnam("dialout");
        ASSERT_NE(dialout, nullptr);
        ASSERT_EQ(::chown(pty.Path().c_str(), 0, dialout->gr_gid), 0);
    }
    ASSERT_EQ(::chmod(pty.Path().c_str(), root ? 0660 : 0060), 0);
    struct stat status {};
    ASSERT_EQ(::stat(pty.Path().c_str(), &status), 0);
    const group* deviceGroup = ::getgrgid(status.st_gid);
    ASSERT_NE(deviceGroup, nullptr);
    const std::string groupName = deviceGroup->gr_name;

    const sys::PortProbe probe = ProbeAsOrdinaryUser(pty.Path(), where);
    EXPECT_EQ(probe.state, PortState::Denied);
    EXPECT_EQ(probe.group, groupName);

    ASSERT_EQ(::chmod(pty.Path().c_str(), root ? 0600 : 0000), 0); // no group may use it either
    const sys::PortProbe noGroup = ProbeAsOrdinaryUser(pty.Path(), where);
    EXPECT_EQ(noGroup.state, PortState::Denied);
    EXPECT_EQ(noGroup.group, "");
}

TEST_F(SerialProbe, TheSystemConsoleIsNeverOpened)
{
    places.Write("console", "tty0 " + pty.Path().substr(5) + "\n");
    EXPECT_EQ(Probe(pty.Path()), PortState::Console);
    EXPECT_EQ(Probe("/dev/console"), PortState::Console);
}

TEST_F(SerialProbe, WhatIsNoSerialPortIsUnusable)
{
    EXPECT_EQ(Probe(places / "missing"), PortState::Missing);
    EXPECT_EQ(Probe("/dev/null"), PortState::NotATerminal);
    EXPECT_EQ(Probe(places.Write("plain", "x")), PortState::NotATerminal);
    std::filesystem::create_directory(places / "folder");
    EXPECT_EQ(Probe(places / "folder"), PortState::NotATerminal);
}

TEST(LockFiles, GiveTheirPidInEachForm)
{
    const int binary = 4242;
    const struct {
        std::string contents;
        long pid;
    } forms[] = {
        {"      4242\n", 4242},
        {"4242\n", 4242},
        {"123\n", 123}, // as long as the binary form, and text all the same
        {std::string(reinterpret_cast<const char*>(&binary), sizeof binary), 4242},
        {"garbage", 0},
        {"", 0},
    };
    for (const auto& form : forms)
        EXPECT_EQ(sys::PidInLockFile(form.contents), form.pid) << '"' << form.contents << '"';
}

TEST(LockFiles, NameTheDeviceBelowDev)
{
    EXPECT_EQ(sys::LockFileName("/dev/ttyUSB0"), "LCK..ttyUSB0");
    EXPECT_EQ(sys::LockFileName("/dev/pts/3"), "LCK..pts_3");
}

} // namespace

#include "system/serial_port_probe.h"

#include "system/files.h"
#include "system/unique_fd.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <linux/serial.h>
#include <sstream>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace sys {

namespace {

namespace fs = std::filesystem;

bool IsConsole(const fs::path& device, const std::string& consoleList)
{
    if (device == "/dev/console" || device == "/dev/tty")
        return true;
    std::string names;
    if (!ReadWholeFile(consoleList, names))
        return false;
    std::istringstream list(names);
    for (std::string name; list >> name;)
        if (device == fs::path("/dev") / name)
            return true;
    return false;
}

bool ProcessRuns(long pid)
{
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

long LockFilePid(const std::string& lockFile)
{
    std::string contents;
    if (!ReadWholeFile(lockFile, contents))
        return 0;
    const long pid = PidInLockFile(contents);
    return ProcessRuns(pid) ? pid : 0;
}

PortHolder HolderOf(long pid)
{
    std::string name;
    if (ReadWholeFile("/proc/" + std::to_string(pid) + "/comm", name) && !name.empty() && name.back() == '\n')
        name.pop_back();
    return {pid, name};
}

// The process holding an flock on the device, from the kernel's list of locks: lines such
// as "1: FLOCK  ADVISORY  WRITE 4242 00:05:87 0 EOF" (pid, then the file system's device
// numbers in hex and the inode); a line with "->" waits for a lock and holds none.
long FlockHolderPid(const struct stat& device)
{
    std::string locks;
    if (!ReadWholeFile("/proc/locks", locks))
        return 0;
    std::istringstream lines(locks);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("->") != std::string::npos)
            continue;
        std::istringstream words(line);
        std::string number, kind, advisory, mode, file;
        long pid = 0;
        if (!(words >> number >> kind >> advisory >> mode >> pid >> file) || kind != "FLOCK")
            continue;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(file.c_str(), "%x:%x:%llu", &major, &minor, &inode) == 3 && major == ::major(device.st_dev) &&
            minor == ::minor(device.st_dev) && inode == device.st_ino)
            return pid;
    }
    return 0;
}

// A process other than this one with the device open, as far as /proc lets this user see.
long OpenerPid(const fs::path& device)
{
    std::error_code error;
    const std::string self = std::to_string(::getpid());
    for (const auto& process : fs::directory_iterator("/proc", error)) {
        const std::string pid = process.path().filename().string();
        if (pid == self || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code unreadable;
        for (const auto& fd : fs::directory_iterator(process.path() / "fd", unreadable))
            if (fs::read_symlink(fd.path(), unreadable) == device)
                return std::strtol(pid.c_str(), nullptr, 10);
    }
    return 0;
}

PortHolder FindHolder(const fs::path& device)
{
    struct stat status {};
    long pid = ::stat(device.c_str(), &status) == 0 ? FlockHolderPid(status) : 0;
    if (pid == 0)
        pid = OpenerPid(device);
    return pid == 0 ? PortHolder {} : HolderOf(pid);
}

// The group whose members may read and write the device, when it has one.
std::string GroupAllowedToUse(const fs::path& device)
{
    struct stat status {};
    if (::stat(device.c_str(), &status) != 0 || (status.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
        return {};
    std::vector<char> buffer(16384);
    group entry {};
    group* found = nullptr;
    if (::getgrgid_r(status.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return found->gr_name;
}

// Opens the device as a holder would and gives it up again at once.
PortState TryDevice(const fs::path& device)
{
    UniqueFd fd(::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.IsOpen()) {
        switch (errno) {
        case EBUSY: return PortState::Busy;
        case EACCES:
        case EPERM: return PortState::Denied;
        case EIO: return PortState::NoUart;
        case EISDIR: return PortState::NotATerminal; // a folder where a device should be
        default: return PortState::Missing;
        }
    }
    termios settings {};
    if (::tcgetattr(fd.Get(), &settings) != 0)
        return PortState::NotATerminal;
    serial_struct serial {};
    if (::ioctl(fd.Get(), TIOCGSERIAL, &serial) == 0 && serial.type == PORT_UNKNOWN)
        return PortState::NoUart;
    // Exclusive mode does not keep a privileged opener out, so ask for it.
    int exclusive = 0;
    if (::ioctl(fd.Get(), TIOCGEXCL, &exclusive) == 0 && exclusive != 0)
        return PortState::Busy;
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? PortState::Busy : PortState::Missing;
    return PortState::Available;
}

} // namespace

const char* PortStateName(PortState state)
{
    switch (state) {
    case PortState::Available: return "available";
    case PortState::Missing: return "missing";
    case PortState::NotATerminal: return "not a terminal";
    case PortState::NoUart: return "no UART";
    case PortState::Busy: return "in use by another program";
    case PortState::Denied: return "permission denied";
    case PortState::Console: return "system console";
    }
    return "unknown";
}

std::string LockFileName(const std::string& devicePath)
{
    std::string name = devicePath.rfind("/dev/", 0) == 0 ? devicePath.substr(5) : fs::path(devicePath).filename().string();
    for (char& ch : name)
        if (ch == '/')
            ch = '_';
    return "LCK.." + name;
}

long PidInLockFile(const std::string& contents)
{
    // Text always ends in its newline; four binary bytes end in the pid's top byte, which
    // is never a newline's code for the pids a system hands out. So "123\n" is text.
    if (contents.size() == sizeof(int) && contents.back() != '\n') {
        int binary = 0;
        std::memcpy(&binary, contents.data(), sizeof binary);
        return binary;
    }
    return std::strtol(contents.c_str(), nullptr, 10);
}

bool LockFileHeldByLiveProcess(const std::string& lockFile) { return LockFilePid(lockFile) != 0; }

PortProbe ProbeSerialPort(const std::string& devicePath, const ProbePlaces& places)
{
    std::error_code error;
    const fs::path device = fs::canonical(devicePath, error);
    if (error)
        return {PortState::Missing, {}, {}};
    if (IsConsole(device, places.consoleList))
        return {PortState::Console, {}, {}};
    for (const std::string& named : {device.string(), devicePath})
        if (const long pid = LockFilePid((fs::path(places.lockDir) / LockFileName(named)).string()); pid != 0)
            return {PortState::Busy, HolderOf(pid), {}};

    // Who holds it is looked for once the probe's own descriptor is closed again.
    switch (const PortState state = TryDevice(device)) {
    case PortState::Busy: return {state, FindHolder(device), {}};
    case PortState::Denied: return {state, {}, GroupAllowedToUse(device)};
    default: return {state, {}, {}};
    }
}

PortState ProbeSerialDevice(const std::string& devicePath, const ProbePlaces& places)
{
    return ProbeSerialPort(devicePath, places).state;
}

} // namespace sys

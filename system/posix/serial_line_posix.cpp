#include "system/serial_line.h"

#include "system/line_rates.h"
#include "system/serial_port_probe.h"
#include "system/unique_fd.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace sys {

namespace {

// The lock file of a claim, with this process's id; removed again unless the claim keeps it.
class LockFile {
public:
    explicit LockFile(std::string path) : m_path(std::move(path)) {}
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    ~LockFile()
    {
        if (m_taken)
            ::unlink(m_path.c_str());
    }

    // False if a live process holds one already.
    bool Take()
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            UniqueFd fd(::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
            if (fd.IsOpen()) {
                m_taken = true;
                char text[16];
                const int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
                return ::write(fd.Get(), text, static_cast<std::size_t>(length)) == length;
            }
            if (errno != EEXIST)
                return true; // no lock directory to write to: the other two claims still hold
            if (LockFileHeldByLiveProcess(m_path))
                return false;
            ::unlink(m_path.c_str()); // stale
        }
        return false;
    }

    // The claim keeps the file; it is removed when the claim ends.
    std::string Keep()
    {
        m_taken = false;
        return m_path;
    }

private:
    std::string m_path;
    bool m_taken = false;
};

// Exclusive mode set by this claim, cleared again unless the claim keeps it.
class ExclusiveMode {
public:
    explicit ExclusiveMode(int fd) : m_fd(fd) {}
    ExclusiveMode(const ExclusiveMode&) = delete;
    ExclusiveMode& operator=(const ExclusiveMode&) = delete;
    ~ExclusiveMode()
    {
        if (m_set)
            ::ioctl(m_fd, TIOCNXCL);
    }

    bool Set()
    {
        m_set = ::ioctl(m_fd, TIOCEXCL) == 0;
        return m_set;
    }
    void Keep() { m_set = false; }

private:
    int m_fd;
    bool m_set = false;
};

const char* BusyText() { return PortStateName(PortState::Busy); }

const char* OpenFailureText(int error)
{
    switch (error) {
    case EBUSY: return BusyText();
    case EACCES:
    case EPERM: return PortStateName(PortState::Denied);
    case ENOENT:
    case ENXIO:
    case ENODEV: return PortStateName(PortState::Missing);
    default: return "cannot be opened";
    }
}

} // namespace

// The claimed device, its settings as they were and the lock file; all given back at the end.
struct SerialLine::Port {
    Port(UniqueFd claimed, const termios& settings, std::string lock)
        : fd(std::move(claimed)), saved(settings), lockFile(std::move(lock))
    {
    }
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;
    ~Port()
    {
        ::tcdrain(fd.Get());
        ::tcsetattr(fd.Get(), TCSANOW, &saved);
        ::ioctl(fd.Get(), TIOCNXCL); // the flock goes with the descriptor, after this
        if (!lockFile.empty())
            ::unlink(lockFile.c_str());
    }

    UniqueFd fd;
    termios saved {};
    std::string lockFile;
};

SerialLine::SerialLine() = default;
SerialLine::SerialLine(std::unique_ptr<Port> port) : m_port(std::move(port)) {}
SerialLine::SerialLine(SerialLine&& other) noexcept = default;
SerialLine::~SerialLine() = default;

bool SerialLine::IsSupportedRate(int baud) { return SpeedOfRate(baud) != B0; }

SerialLine SerialLine::Claim(const std::string& device, int baud, std::string& error, const std::string& lockDir)
{
    const PortState state = ProbeSerialDevice(device, {lockDir, "/sys/class/tty/console/active"});
    if (state != PortState::Available) {
        error = PortStateName(state);
        return {};
    }
    return ClaimProbed(device, baud, error, lockDir);
}

SerialLine SerialLine::ClaimProbed(const std::string& device, int baud, std::string& error, const std::string& lockDir)
{
    if (!IsSupportedRate(baud)) {
        error = std::to_string(baud) + " bit/s is not a rate the port can be set to";
        return {};
    }
    // Each step is undone by its own object if a later one fails; nothing of the port's
    // settings changes before they are saved.
    LockFile lock((std::filesystem::path(lockDir) / LockFileName(device)).string());
    if (!lock.Take()) {
        error = BusyText();
        return {};
    }
    UniqueFd fd(::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.IsOpen()) {
        error = OpenFailureText(errno);
        return {};
    }
    // The flock before exclusive mode, so that whoever sees exclusive mode without a lock
    // knows that its owner has gone. Exclusive mode that another holder set does not keep a
    // privileged opener out, so it is asked for first.
    int exclusive = 0;
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 ||
        (::ioctl(fd.Get(), TIOCGEXCL, &exclusive) == 0 && exclusive != 0)) {
        error = BusyText();
        return {};
    }
    ExclusiveMode exclusiveMode(fd.Get());
    termios saved {};
    if (!exclusiveMode.Set() || ::tcgetattr(fd.Get(), &saved) != 0) {
        error = "cannot be opened";
        return {};
    }
    termios raw = saved;
    ::cfmakeraw(&raw);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS);
    raw.c_cflag |= CS8 | CLOCAL | CREAD;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    ::cfsetispeed(&raw, SpeedOfRate(baud));
    ::cfsetospeed(&raw, SpeedOfRate(baud));
    if (::tcsetattr(fd.Get(), TCSANOW, &raw) != 0) {
        ::tcsetattr(fd.Get(), TCSANOW, &saved); // a partly taken change
        error = "does not take the line settings";
        return {};
    }
    ::tcflush(fd.Get(), TCIOFLUSH);
    exclusiveMode.Keep();
    return SerialLine(std::make_unique<Port>(std::move(fd), saved, lock.Keep()));
}

bool SerialLine::Write(const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(m_port->fd.Get(), bytes.data() + done, bytes.size() - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd room{m_port->fd.Get(), POLLOUT, 0};
        const int ready = ::poll(&room, 1, 5000);
        if (ready < 0 && errno == EINTR)
            continue; // a signal, such as a stop request, is no failure of the line
        if (ready <= 0)
            return false; // the line has not taken a byte in five seconds
    }
    return true;
}

std::string SerialLine::Read(int timeoutMs, bool& failed)
{
    failed = false;
    pollfd ready{m_port->fd.Get(), POLLIN, 0};
    const int got = ::poll(&ready, 1, timeoutMs);
    if (got <= 0)
        return {};
    char buffer[4096];
    const ssize_t size = ::read(m_port->fd.Get(), buffer, sizeof buffer);
    if (size < 0 && errno != EAGAIN && errno != EINTR)
        failed = true;
    return size > 0 ? std::string(buffer, static_cast<std::size_t>(size)) : std::string();
}

void SerialLine::DropQueued(std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    int queued = 0;
    while (::ioctl(m_port->fd.Get(), TIOCOUTQ, &queued) == 0 && queued > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::tcflush(m_port->fd.Get(), TCOFLUSH);
}

} // namespace sys
